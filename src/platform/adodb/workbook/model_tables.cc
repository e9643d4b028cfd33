// Choosing between the object model's cells and the saved file's, table by table.
#include "platform/adodb/workbook/model_tables.h"

#include "platform/excel/application.h"
#include "platform/xlsx/loaded_file.h"

namespace platform::adodb {

ModelTables::ModelTables(const excel::Workbook& model, std::shared_ptr<const SavedWorkbook> file)
    : model_(&model),
      model_lifetime_(model.Lifetime()),
      model_tables_(nullptr, model),
      file_(std::move(file)) {}

bool ModelTables::SheetsAsLoaded() const {
  // A closed workbook leaves its connections to the file.
  return !model_lifetime_.expired() && model_->SheetsAsLoaded();
}

std::vector<TableEntry> ModelTables::ListTables() const {
  if (SheetsAsLoaded() && model_->GetNames().AllAsLoaded()) return model_tables_.ListTables();
  return file_->ListTables();
}

std::unique_ptr<TableData> ModelTables::OpenTable(std::string_view name) const {
  if (SheetsAsLoaded()) {
    if (std::optional<std::unique_ptr<TableData>> data = model_tables_.OpenAsLoaded(name)) {
      return std::move(*data);
    }
  }
  return file_->OpenTable(name);
}

std::shared_ptr<const TableSource> WorkbookSource(const WorkbookFile& file, const std::string& path,
                                                  const excel::Workbooks* open_workbooks) {
  for (int i = 1; open_workbooks != nullptr && i <= open_workbooks->Count(); ++i) {
    const excel::Workbook& book = open_workbooks->Item(i);
    if (xlsx::HoldsLoadedFile(book, path)) return std::make_shared<ModelTables>(book, file.tables);
  }
  file.tables->Parse();
  return file.tables;
}

}  // namespace platform::adodb
