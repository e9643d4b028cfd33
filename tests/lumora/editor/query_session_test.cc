// One long session: a person builds a three-source query with joins, criteria (one value
// taken from the lookup), grouping and a sort from an empty query through the form's controls,
// outputs the table, and the workbook holds the SQL text and the cells the definition stands for.
#include <string>
#include <vector>

#include "tests/lumora/editor/query_page_fixture.h"

namespace lumora::editor::testing {
namespace {

using config::BlockCell;

// Adds three related sheets for query 1 of table Т and empties its options cell, so the whole
// definition is built through the form.
class QuerySessionTest : public QueryPageTest {
 protected:
  QuerySessionTest() {
    SetQuery(BlockCell::QueryOptions, "");  // the query starts empty: no header option either
    // Sales rows are client, product and amount. Their codes point into the Клиенты and Товары
    // sheets.
    AddSheet("Продажи", {{"Клиент", "Товар", "Сумма"},
                         {1.0, 1.0, 10.0},
                         {1.0, 2.0, 5.0},
                         {2.0, 1.0, 7.0},
                         {3.0, 2.0, 4.0},
                         {2.0, 2.0, 1.0}});
    AddSheet("Клиенты", {{"Код", "Город"}, {1.0, "Москва"}, {2.0, "Тула"}, {3.0, "Москва"}});
    AddSheet("Товары", {{"Код", "Группа"}, {1.0, "Еда"}, {2.0, "Книги"}});
    report_->Activate();
    // Saved after the sheets exist, so the editor's queries can read their fields.
    Save();
  }
  void AddSheet(const char* name, const std::vector<std::vector<excel::Variant>>& rows) {
    excel::Worksheet& sheet = book_->GetWorksheets().Add();
    sheet.SetName(name);
    sheet.Cells(1, 1).SetValues(rows);
  }
  // Selects the row whose displayed text is item, as a person picks by name.
  static void Choose(forms::UserActions& act, const char* control, const char* item) {
    act.SelectItem(control, act.ItemIndex(control, item));
  }
  // Adds source table `table` and gives it the alias `alias`.
  static void AddSource(forms::UserActions& act, const char* table, const char* alias) {
    Choose(act, "ListBoxNames", table);
    act.Click("CommandButtonSourceAdd");
    // The source list shows the added sheet in brackets, so its row is found by [table] before the
    // alias is typed.
    auto row = act.ItemIndex("ListBoxSources", std::string("[") + table + "]");
    act.SelectItem("ListBoxSources", row);
    act.TypeAndCommit("TextBoxTableAlias", alias);
  }
  static void AddJoin(forms::UserActions& act, const char* table1, const char* field1,
                      const char* table2, const char* field2) {
    Choose(act, "ComboBoxJoinTable1", table1);
    Choose(act, "ComboBoxJoinTable2", table2);
    Choose(act, "ComboBoxJoinField1", field1);
    Choose(act, "ComboBoxJoinField2", field2);
    Choose(act, "ComboBoxJoinOperator", "=");
    act.Click("CommandButtonJoinAdd");
  }
  std::string Report(const char* address) {
    return excel::ToText(report_->GetRange(address).Value());
  }
};

TEST_F(QuerySessionTest, AThreeSourceFilteredGroupedQueryBuiltFromNothingOutputsItsRows) {
  Session([&](FormLumora&, forms::UserActions& act) {
    Open(act, "Настройки");
    // The options cell starts empty, so the header option is turned on first. Field names such as
    // Клиент then come from the first row, as the check box's tooltip says.
    act.Click("CheckBoxQueryHeader");

    ChoosePage(act, "Источники");
    AddSource(act, "Продажи$", "П");
    AddSource(act, "Клиенты$", "К");
    AddSource(act, "Товары$", "Т");

    ChoosePage(act, "Связи");
    AddJoin(act, "П", "Клиент", "К", "Код");
    AddJoin(act, "П", "Товар", "Т", "Код");

    ChoosePage(act, "Колонки");
    for (const char* field : {"К.Город", "Т.Группа", "П.Сумма"}) {
      Choose(act, "ListBoxFields", field);
      act.Click("CommandButtonColumnAddField");
    }
    // Row 2 of the columns is П.Сумма. Its alias becomes Итого, which then names the SUM in the
    // SQL.
    act.SelectItem("ListBoxColumns", 2);
    act.TypeAndCommit("TextBoxColumnAlias", "Итого");

    ChoosePage(act, "Условия");
    Choose(act, "ComboBoxCriteriaField", "К.Город");
    // Getting values fills the value box from К.Город, where the text Москва is offered in quotes.
    act.Click("CommandButtonCriteriaGetValues");
    Choose(act, "ComboBoxCriteriaValue", "'Москва'");
    Choose(act, "ComboBoxCriteriaOperator", "=");
    act.Click("CommandButtonCriteriaAdd");
    // The joining word is chosen before the second criterion is added. It is stored as И and
    // written as AND.
    Choose(act, "ComboBoxCriteriaANDOR", "И");
    Choose(act, "ComboBoxCriteriaField", "П.Сумма");
    Choose(act, "ComboBoxCriteriaOperator", ">");
    act.TypeAndCommit("ComboBoxCriteriaValue", "1");
    act.Click("CommandButtonCriteriaAdd");

    ChoosePage(act, "Группировки");
    Choose(act, "ListBoxFieldsForGroup", "К.Город");
    act.Click("CommandButtonGroupAdd");
    Choose(act, "ListBoxFieldsForGroup", "Т.Группа");
    act.Click("CommandButtonGroupAdd");
    Choose(act, "ListBoxFieldsForGroup", "П.Сумма");
    // П.Сумма goes to the aggregates with the default word Сумма, which the SQL writes as SUM.
    act.Click("CommandButtonGroupFuncAdd");

    ChoosePage(act, "Сортировки");
    // The sort list offers the aggregate as Сумма(П.Сумма). Once added, its row is selected and
    // set to Убывание. К.Город keeps the default Возрастание, so it gets no DESC.
    Choose(act, "ListBoxFieldsForSort", "Сумма(П.Сумма)");
    act.Click("CommandButtonSortAdd");
    act.SelectItem("ListBoxSortFields", 0);
    Choose(act, "ComboBoxSortMode", "Убывание");
    Choose(act, "ListBoxFieldsForSort", "К.Город");
    act.Click("CommandButtonSortAdd");

    act.Click("CommandButtonTableRefresh");
  });
  EXPECT_TRUE(ui_.Messages().empty());
  EXPECT_EQ(Stored(BlockCell::Sources), "[Продажи$],П;[Клиенты$],К;[Товары$],Т");
  EXPECT_EQ(Stored(BlockCell::Join), ",П,,К,Клиент,=,Код,;,П,,Т,Товар,=,Код,");
  EXPECT_EQ(Stored(BlockCell::Columns), "К.Город,Город;Т.Группа,Группа;П.Сумма,Итого");
  EXPECT_EQ(Stored(BlockCell::Criteria), "К.Город = 'Москва';И П.Сумма > 1");
  EXPECT_EQ(Stored(BlockCell::GroupFields), "К.Город;Т.Группа");
  EXPECT_EQ(Stored(BlockCell::GroupFieldsFunc), "П.Сумма,Сумма");
  EXPECT_EQ(Stored(BlockCell::SortFields), "Сумма(П.Сумма),Убывание;К.Город,Возрастание");
  // WHERE lists the criteria first and then the joins, after a separate AND.
  EXPECT_EQ(Stored(BlockCell::Query),
            "SELECT \r\n"
            "К.Город AS Город,\r\n"
            "Т.Группа AS Группа,\r\n"
            "SUM(П.Сумма) AS Итого\n"
            "FROM \r\n"
            "[Продажи$] AS П,[Клиенты$] AS К,[Товары$] AS Т\r\n"
            "WHERE\r\n"
            "К.Город = 'Москва'\r\n"
            "AND П.Сумма > 1\r\n"
            "AND \r\n"
            "П.Клиент=К.Код AND \r\n"
            "П.Товар=Т.Код\r\n"
            "GROUP BY \r\n"
            "К.Город,\r\n"
            "Т.Группа\r\n"
            "ORDER BY \r\n"
            "SUM(П.Сумма) DESC,\r\n"
            "К.Город");
  // Moscow is clients 1 and 3. Their sales are 10 of food and 5 plus 4 of books, all above 1. That
  // gives two rows, Еда 10 and Книги 9, sorted by sum descending; the row after them stays empty.
  const std::vector<std::vector<std::string>> expected = {{"Город", "Группа", "Итого"},
                                                          {"Москва", "Еда", "10"},
                                                          {"Москва", "Книги", "9"},
                                                          {"", "", ""}};
  const char* columns[] = {"D", "E", "F"};
  for (size_t r = 0; r < expected.size(); ++r) {
    for (size_t c = 0; c < 3; ++c) {
      // Row r + 2 puts the header in row 2, the first row of Итоги.
      std::string address = columns[c] + std::to_string(r + 2);
      EXPECT_EQ(Report(address.c_str()), expected[r][c]) << address;
    }
  }
}

}  // namespace
}  // namespace lumora::editor::testing
