// Query pages benchmark: a workbook with a 100,000-row x 10-column data sheet and two
// smaller sheets, one table whose query 2 reads all three (two joins, columns, criteria,
// a group and a sort), saved and loaded again. Through the user-action surface, in fresh
// forms: switching to that query (every page reloaded, the field lists of the three sources
// built with nothing remembered by the form), filling the value box of a text field with its
// 1,000 distinct values ("Получить значения"), and switching to each page of the query.
// Prints the median and the worst of each beside the target of one 60 Hz frame (16 ms);
// the first form's figures, which read the file, are shown apart.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bench/common/measure.h"
#include "lumora/config/config_layout.h"
#include "lumora/data/ado.h"
#include "lumora/data/criteria_values.h"
#include "lumora/editor/form_lumora.h"
#include "platform/excel/application.h"
#include "platform/forms/combo_box.h"
#include "platform/forms/user_actions.h"
#include "platform/xlsx/workbook_loader.h"
#include "platform/xlsx/workbook_saver.h"

namespace {

namespace excel = platform::excel;
namespace forms = platform::forms;
using lumora::config::BlockCell;
using lumora::config::QueryColumn;

constexpr int kRows = 100000;
// Only the forms after the first feed the median and worst; with 21 forms, that is 20 runs of each
// action.
constexpr int kForms = 21;  // the first reads the file; the others are measured
constexpr double kFrameMs = 16.0;
const char* const kCities[] = {"Москва", "Тверь", "Тула", "Казань", "Омск"};

// The same rows as peer_sqlite.py makes.
void BuildBook(excel::Workbook& book) {
  // Sheets are created in order: data, clients, goods, report, then the config sheet appended
  // last.
  excel::Worksheet& data = *book.ActiveSheet();
  data.SetName("Данные");
  std::vector<std::vector<excel::Variant>> rows;
  rows.push_back({"Ключ", "Город", "Товар", "Менеджер", "Количество", "Цена", "Сумма", "Код",
                  "Отдел", "Примечание"});
  for (int i = 0; i < kRows; ++i) {
    rows.push_back({"К" + std::to_string(i % 1000), kCities[i % 5],
                    "Товар " + std::to_string(i % 40), "М" + std::to_string(i % 30),
                    double(1 + i % 17), double(10 + i % 90), double((1 + i % 17) * (10 + i % 90)),
                    double(i), "О" + std::to_string(i % 7), "п"});
  }
  data.Cells(1, 1).SetValues(rows);
  rows.clear();
  excel::Worksheet& clients = book.GetWorksheets().Add();
  clients.SetName("Клиенты");
  rows.push_back({"Ключ", "Имя", "Город", "Телефон", "Скидка"});
  // Client keys К0..К999 are all distinct and equal the data keys i % 1000, so every data row has
  // exactly one client row with its key.
  for (int i = 0; i < 1000; ++i) {
    rows.push_back({"К" + std::to_string(i), "Клиент " + std::to_string(i), kCities[i % 5],
                    "8-900-" + std::to_string(i), double(i % 10)});
  }
  clients.Cells(1, 1).SetValues(rows);
  rows.clear();
  excel::Worksheet& goods = book.GetWorksheets().Add();
  goods.SetName("Товары");
  rows.push_back({"Товар", "Цена", "Группа", "Код"});
  // Goods names "Товар 0".."Товар 39" match the data column's i % 40, so every data row has
  // exactly one goods row.
  for (int i = 0; i < 40; ++i) {
    rows.push_back(
        {"Товар " + std::to_string(i), double(10 + i), "Г" + std::to_string(i % 4), double(i)});
  }
  goods.Cells(1, 1).SetValues(rows);
  excel::Worksheet& report = book.GetWorksheets().Add();
  report.SetName("Отчёт");
  book.GetNames().Add("Город", "=Отчёт!$B$2");
  book.GetNames().Add("Итоги", "=Отчёт!$D$2:$F$40");

  excel::Worksheet& config = book.GetWorksheets().Append("_Config_");
  config.SetVisible(excel::SheetVisibility::VeryHidden);
  // Only one table row is written, at row 2. Query 1 is only marked active; every other cell
  // filled here belongs to query 2.
  std::vector<excel::Variant> row(QueryColumn(16, 12), excel::Variant());
  row[0] = "Отчёт";
  row[1] = "Итоги";
  row[2] = true;
  row[3] = false;
  row[4] = 1.0;
  auto at = [&](int q, BlockCell k) -> excel::Variant& { return row[QueryColumn(q, k) - 1]; };
  at(1, BlockCell::QueryActive) = true;
  at(2, BlockCell::Sources) = "[Данные$],Д;[Клиенты$],К;[Товары$],Т";
  at(2, BlockCell::Join) = ",Д,,К,Ключ,=,Ключ,;все,Д,,Т,Товар,=,Товар,";
  at(2, BlockCell::Columns) = "Д.Город,Город;К.Имя,Клиент;Т.Группа,Группа;Д.Сумма,Сумма";
  at(2, BlockCell::Criteria) = "Д.Сумма > 100;И К.Скидка < 5";
  at(2, BlockCell::GroupFields) = "Д.Город;К.Имя;Т.Группа";
  at(2, BlockCell::GroupFieldsFunc) = "Д.Сумма,Сумма";
  at(2, BlockCell::SortFields) = "Сумма(Д.Сумма),Убывание";
  at(2, BlockCell::QueryActive) = true;
  at(2, BlockCell::QueryOptions) = ";;;;;;;True";
  config.Cells(2, 1).SetValues({row});
  report.Activate();
}

// `text` padded with blanks to `width` characters (not bytes: the captions are Cyrillic).
std::string Padded(const std::string& text, size_t width) {
  size_t chars = 0;
  // UTF-8 continuation bytes have the form 10xxxxxx and are not counted. For example, "page Связи"
  // is 15 bytes but 10 characters, so padding to 34 adds 24 blanks, not 19.
  for (unsigned char c : text) chars += (c & 0xC0) != 0x80;
  // Text wider than `width` is returned unchanged, neither padded nor cut.
  return text + std::string(width > chars ? width - chars : 0, ' ');
}

}  // namespace

int main() {
  std::filesystem::path dir = std::filesystem::temp_directory_path() /
                              ("lumora-query-pages-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::string path = (dir / "book.xlsx").string();
  {
    excel::Application builder;
    BuildBook(builder.GetWorkbooks().Add());
    platform::xlsx::SaveWorkbook(*builder.ActiveWorkbook(), path);
  }
  excel::ScriptedUi ui;
  excel::Application app(&ui);
  auto load_start = std::chrono::steady_clock::now();
  platform::xlsx::LoadWorkbook(path, app);
  double load_ms = bench::MillisecondsSince(load_start);

  std::map<std::string, std::vector<double>> timings;
  std::map<std::string, double> first;
  int values_offered = 0;
  std::string failure;
  // Each opening builds a new form on the same loaded workbook. The modal-session callback
  // captures this form and `opening` by reference, so it is valid only while form.Show() of this
  // iteration runs.
  for (int opening = 0; opening < kForms; ++opening) {
    lumora::editor::FormLumora form(app);
    ui.SetModalSession([&](excel::ModalForm& shown) {
      // Any other modal form shown during the session returns at once, so the steps run only for
      // this form.
      if (&shown != &form.Form()) return;
      forms::UserActions act(form.Form());
      auto time = [&](const std::string& what, const std::function<void()>& action) {
        auto t0 = std::chrono::steady_clock::now();
        action();
        double ms = bench::MillisecondsSince(t0);
        // The first form's figures are kept apart. emplace keeps only the first value per label,
        // while later forms append to `timings`.
        if (opening == 0) {
          first.emplace(what, ms);
        } else {
          timings[what].push_back(ms);
        }
      };
      act.ChooseTab("MultiPageMain", 0);
      time("switch to the 3-source query", [&] { act.ChooseTab("TabStripQueries", 1); });
      // Pages are found by caption, so the steps do not depend on the page order.
      act.ChooseTab("MultiPageConfig", act.ItemIndex("MultiPageConfig", "Условия"));
      act.SelectItem("ComboBoxCriteriaField", act.ItemIndex("ComboBoxCriteriaField", "Д.Ключ"));
      // Clearing the remembered values makes the first click do the full lookup, and the second
      // click, right after, measures the remembered case.
      lumora::data::ForgetCriteriaValues();
      time("fill values, field not asked yet",
           [&] { act.Click("CommandButtonCriteriaGetValues"); });
      time("fill values, field asked before", [&] { act.Click("CommandButtonCriteriaGetValues"); });
      // Overwritten by each form, so the printed count is that of the last form.
      values_offered = form.Form().Get<forms::ComboBox>("ComboBoxCriteriaValue").ListCount();
      // The "Условия" page is already current from the setup above, so its timed switch chooses
      // the page already shown.
      for (const char* page : {"Источники", "Связи", "Колонки", "Условия", "Группировки",
                               "Сортировки", "Запрос", "Настройки"}) {
        time(std::string("page ") + page,
             [&] { act.ChooseTab("MultiPageConfig", act.ItemIndex("MultiPageConfig", page)); });
      }
      // Only the last non-empty ignored failure across all forms is kept and printed.
      if (!form.LastIgnoredFailure().empty()) failure = form.LastIgnoredFailure();
    });
    form.Show();
  }
  std::printf("workbook: %d x 10 data sheet, 1,000 and 40-row sheets; loaded in %.0f ms\n", kRows,
              load_ms);
  std::printf("value box after the lookup: %d entries (names and values)\n", values_offered);
  std::printf(
      "(a field not asked yet: the type probe and the distinct query run; asked before:\n"
      " the values kept for the saved file answer)\n");
  if (!failure.empty()) std::printf("ignored failure: %s\n", failure.c_str());
  // Only the first message the scripted UI collected is shown.
  if (!ui.Messages().empty()) std::printf("message: %s\n", ui.Messages().front().prompt.c_str());
  std::printf("%-34s %9s %9s %9s %5s   target\n", "operation", "first", "median", "worst", "runs");
  for (auto& [what, ms] : timings) {
    std::sort(ms.begin(), ms.end());
    // With 20 runs, index 10 is the 11th smallest value, the upper of the two middle ones.
    double median = ms[ms.size() / 2];
    double worst = ms.back();
    // first[what] inserts 0 for a label the first form never timed, so such a row shows 0.00 as
    // its first figure.
    std::printf("%s %6.2f ms %6.2f ms %6.2f ms %5zu   <= %.0f ms %s\n", Padded(what, 34).c_str(),
                first[what], median, worst, ms.size(), kFrameMs, worst <= kFrameMs ? "ok" : "OVER");
  }
  lumora::data::ReleaseSharedAdo();
  std::filesystem::remove_all(dir);
  return 0;
}
