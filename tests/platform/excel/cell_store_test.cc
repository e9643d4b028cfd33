// Cells borrowing their text from a block their store keeps alive: read as their own, never
// freed by the cell, copied into a block of its own by every copy.
#include "platform/excel/cell_store.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace platform::excel {
namespace {

// Texts in the cell's record layout, back to back, as a loaded table of shared texts has them.
std::shared_ptr<const std::string> Records(std::initializer_list<std::string_view> texts) {
  auto block = std::make_shared<std::string>();
  for (std::string_view text : texts) {
    uint32_t length = static_cast<uint32_t>(text.size());
    block->append(reinterpret_cast<const char*>(&length), sizeof length);
    block->append(text);
  }
  return block;
}

TEST(CellStore, BorrowedTextLivesAsLongAsTheStore) {
  Cell copy;
  {
    CellStore store;
    {
      auto block = Records({"Категория 7", ""});
      store.KeepAlive(block);
      store.KeepAlive(block);  // held once
      EXPECT_EQ(block.use_count(), 2);
      store.Upsert(1, 1).SetBorrowedText(block->data());
      store.Upsert(1, 2).SetBorrowedText(block->data() + 4 + std::strlen("Категория 7"));
      store.Upsert(2, 1).SetBorrowedText(block->data());
    }
    EXPECT_EQ(store.Find(1, 1)->TextView(), "Категория 7");
    EXPECT_EQ(store.Find(1, 2)->Kind(), VariantKind::Text);
    EXPECT_EQ(store.Find(1, 2)->TextView(), "");
    EXPECT_EQ(store.Find(1, 1)->Value().AsText(), "Категория 7");
    copy = *store.Find(1, 1);
    // Writing over a borrowed text leaves the block alone; the cell owns its new text.
    store.Find(2, 1)->SetText("own");
    store.Find(1, 2)->SetNumber(3);
    EXPECT_EQ(store.Find(2, 1)->TextView(), "own");
    store.DeleteRows(1, 1);
    EXPECT_EQ(store.Find(1, 1)->TextView(), "own");
  }
  EXPECT_EQ(copy.TextView(), "Категория 7");  // the store and the block are gone
}

}  // namespace
}  // namespace platform::excel
