// Choosing between the object model's cells and the saved file's, table by table.
#include "platform/adodb/workbook/model_tables.h"

#include <mutex>

#include "platform/excel/application.h"
#include "platform/xlsx/loaded_file.h"

namespace platform::adodb {
namespace {

// The WorkbookTables of `model` for `contents` (what the model's file holds, as the model
// knows it), made at the first request. A save replaces the contents, so the tables made
// before it, with the sheet bounds they found, go with the old contents.
std::shared_ptr<const WorkbookTables> SharedTables(
    const excel::Workbook& model, const std::shared_ptr<const xlsx::FileContents>& contents) {
  struct Entry {
    std::weak_ptr<const xlsx::FileContents> contents;  // owned by the workbook's file state
    std::shared_ptr<const WorkbookTables> tables;
  };
  static std::mutex mutex;
  static std::vector<Entry> entries;
  std::lock_guard<std::mutex> lock(mutex);
  std::erase_if(entries, [](const Entry& entry) { return entry.contents.expired(); });
  for (const Entry& entry : entries) {
    if (entry.contents.lock() == contents) return entry.tables;
  }
  entries.push_back({contents, std::make_shared<const WorkbookTables>(nullptr, model)});
  return entries.back().tables;
}

}  // namespace

ModelTables::ModelTables(const excel::Workbook& model, std::string path,
                         std::shared_ptr<const SavedWorkbook> file)
    : model_(&model),
      model_lifetime_(model.Lifetime()),
      path_(std::move(path)),
      file_(std::move(file)) {}

std::shared_ptr<const WorkbookTables> ModelTables::AsInFile() const {
  // A closed workbook leaves its connections to the file.
  if (model_lifetime_.expired() || !model_->SheetsAsLoaded()) return nullptr;
  std::shared_ptr<const xlsx::FileContents> contents = xlsx::KnownContents(*model_);
  if (contents == nullptr || !contents->HeldBy(path_)) return nullptr;
  return SharedTables(*model_, contents);
}

std::vector<TableEntry> ModelTables::ListTables() const {
  std::shared_ptr<const WorkbookTables> model = AsInFile();
  if (model != nullptr && model_->GetNames().AllAsLoaded()) return model->ListTables();
  return file_->ListTables();
}

std::unique_ptr<TableData> ModelTables::OpenTable(std::string_view name) const {
  if (std::shared_ptr<const WorkbookTables> model = AsInFile()) {
    if (std::optional<std::unique_ptr<TableData>> data = model->OpenAsLoaded(name)) {
      return std::move(*data);
    }
  }
  return file_->OpenTable(name);
}

std::shared_ptr<const TableSource> WorkbookSource(const WorkbookFile& file, const std::string& path,
                                                  const excel::Workbooks* open_workbooks) {
  for (int i = 1; open_workbooks != nullptr && i <= open_workbooks->Count(); ++i) {
    const excel::Workbook& book = open_workbooks->Item(i);
    if (xlsx::HoldsWorkbookFile(book, path)) {
      return std::make_shared<ModelTables>(book, path, file.tables);
    }
  }
  file.tables->Parse();
  return file.tables;
}

}  // namespace platform::adodb
