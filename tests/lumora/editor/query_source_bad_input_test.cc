// Queries whose data source is a connection gone from the list or one that cannot be
// opened: every page still opens and shows what it can, no failure ends the form, the value
// lookup says nothing, and nothing the person did not touch is rewritten.
#include <string>
#include <vector>

#include "tests/lumora/editor/criteria_fixture.h"

namespace lumora::editor::testing {
namespace {

using config::BlockCell;

class QuerySourceBadInputTest : public CriteriaTest {
 protected:
  QuerySourceBadInputTest() {
    SetRow(0, {excel::Variant(), excel::Variant(),
               "Сломанный^Driver={Нет такого драйвера};Database=x"});
    SetRow(1, {"Т", "Итоги", true, false, 1, "", "", 0});
    for (int q : {1, 2}) {
      auto set = [&](BlockCell cell, const excel::Variant& value) {
        Config().Cells(2, config::QueryColumn(q, cell)).SetValues({{value}});
      };
      set(BlockCell::Sources, "[Данные$],Д;[Данные$],Д2");
      set(BlockCell::QueryName, q == 1 ? "Пропавший" : "Сломанный");
      set(BlockCell::Columns, "Д.Город,Город;Д2.Сумма,Сумма");
      set(BlockCell::Criteria, "Д.Сумма > 5;ИЛИ Д.Город = 'Тула'");
      set(BlockCell::Join, ",Д,,Д2,Город,=,Город,");
      set(BlockCell::SortFields, "Д.Город,Убывание");
      set(BlockCell::GroupFields, "Д.Город");
      set(BlockCell::QueryActive, true);
      set(BlockCell::QueryOptions,
          std::string(";;;;;;") + (q == 1 ? "Пропавший" : "Сломанный") + ";True");
    }
  }
  // The texts of the table's row, the SQL cells left out (the builder remakes them).
  std::vector<std::string> RowWithoutSql() {
    std::vector<std::string> out;
    for (int column = 1; column <= config::QueryColumn(16, BlockCell::QueryOptions); ++column) {
      bool sql = false;
      for (int q = 1; q <= 16; ++q) sql = sql || column == config::QueryColumn(q, BlockCell::Query);
      if (!sql) out.push_back(Cell(2, column));
    }
    return out;
  }
};

TEST_F(QuerySourceBadInputTest, EveryPageOpensAndNothingUntouchedIsRewritten) {
  Save();
  Session([&](FormLumora& form, forms::UserActions&) { form.ClearLastIgnoredFailure(); });
  const std::vector<std::string> opened = RowWithoutSql();
  ui_.Clear();
  Session([&](FormLumora& form, forms::UserActions& act) {
    act.SelectItem("ListBoxTables", 0);
    act.ChooseTab("MultiPageMain", 0);
    for (int tab : {0, 1}) {
      SCOPED_TRACE(tab);
      act.ChooseTab("TabStripQueries", tab);
      EXPECT_EQ(Get<forms::ComboBox>(form, "ComboBoxQuerySource").Text(),
                tab == 0 ? "Пропавший" : "Сломанный");
      for (const char* page : {"Источники", "Связи", "Колонки", "Условия", "Группировки",
                               "Сортировки", "Запрос", "Настройки", "Условия"}) {
        act.ChooseTab("MultiPageConfig", act.ItemIndex("MultiPageConfig", page));
      }
      // The stored definition is shown whatever its source can offer.
      EXPECT_EQ(Get<forms::ListBox>(form, "ListBoxCriteria").ListCount(), 2);
      EXPECT_EQ(Get<forms::ListBox>(form, "ListBoxSources").ListCount(), 2);
      size_t shown = ui_.Messages().size();
      act.Click("CommandButtonCriteriaGetValues");
      EXPECT_EQ(ui_.Messages().size(), shown);
      // A connection gone from the list reads the workbook itself, as every query does; one
      // that cannot be opened offers the workbook names alone.
      auto& values = Get<forms::ComboBox>(form, "ComboBoxCriteriaValue");
      ASSERT_GE(values.ListCount(), 1);
      EXPECT_EQ(values.List(values.ListCount() - 1, 0), tab == 0 ? "'Тула'" : "0{Ввод}");
    }
    form.ClearLastIgnoredFailure();
  });
  EXPECT_EQ(RowWithoutSql(), opened);
  // The only messages: a source whose header the broken connection could not give.
  for (const auto& message : ui_.Messages()) {
    EXPECT_EQ(message.prompt.rfind("Заголовок таблицы [Данные$] не задан", 0), 0u)
        << message.prompt;
  }
}

}  // namespace
}  // namespace lumora::editor::testing
