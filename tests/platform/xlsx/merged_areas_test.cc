// Adding merged areas in bulk (as loading does) accepts and refuses exactly what adding them
// one by one does, on random layouts.
#include <gtest/gtest.h>

#include <random>

#include "platform/excel/application.h"
#include "platform/excel/host_error.h"

namespace platform::xlsx {
namespace {

// Layouts often overlap, so many rounds are refused; both ways of adding must throw together, and
// a refused bulk add must leave no merged area at all.
TEST(MergedAreas, BulkAddAgreesWithOneByOne) {
  // The fixed seed gives the same 2000 layouts on every run, so a failing round number can be
  // reproduced.
  std::mt19937 random(7);
  for (int round = 0; round < 2000; ++round) {
    std::vector<excel::Area> areas;
    // Each layout has 0 to 11 areas; corners lie in rows and columns 1 to 10 and each area spans 1
    // to 4 rows and columns, so overlaps are frequent.
    int count = static_cast<int>(random() % 12);
    for (int i = 0; i < count; ++i) {
      int row = static_cast<int>(random() % 10) + 1, column = static_cast<int>(random() % 10) + 1;
      areas.push_back({row, column, row + static_cast<int>(random() % 4),
                       column + static_cast<int>(random() % 4)});
    }
    excel::Application one_app, bulk_app;
    excel::Worksheet& one = *one_app.GetWorkbooks().Add().ActiveSheet();
    excel::Worksheet& bulk = *bulk_app.GetWorkbooks().Add().ActiveSheet();
    bool one_ok = true, bulk_ok = true;
    try {
      for (const auto& area : areas) one.AddMergedArea(area);
    } catch (const excel::HostError&) {
      one_ok = false;
    }
    try {
      bulk.AddMergedAreas(areas);
    } catch (const excel::HostError&) {
      bulk_ok = false;
    }
    ASSERT_EQ(one_ok, bulk_ok) << "round " << round;
    if (bulk_ok) {
      EXPECT_EQ(one.MergedAreas(), bulk.MergedAreas());
    } else {
      EXPECT_TRUE(bulk.MergedAreas().empty());
    }
  }
}

}  // namespace
}  // namespace platform::xlsx
