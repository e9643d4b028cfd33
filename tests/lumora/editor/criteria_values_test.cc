// "Получить значения" on saved workbooks: the name entries and the distinct values of the
// chosen field, each written for the field's type; values that would break the SQL they are
// pasted into come out as sound literals (checked by running the query built from them);
// bad sources and connections leave entries out and never show a message.
#include "lumora/data/criteria_values.h"

#include <string>
#include <vector>

#include "tests/lumora/editor/criteria_fixture.h"

namespace lumora::editor::testing {
namespace {

using config::BlockCell;
using data::CriteriaFieldType;
using Texts = std::vector<std::string>;

excel::Variant Date(int year, int month, int day, double fraction = 0) {
  return excel::Variant(excel::DateSerial{excel::SerialFromYmd(year, month, day) + fraction});
}

class CriteriaValuesTest : public CriteriaTest {
 protected:
  CriteriaValuesTest() {
    excel::Worksheet& values = book_->GetWorksheets().Add();
    values.SetName("Значения");
    const excel::Variant none;
    values.Cells(1, 1).SetValues({
        {"Город", "Дата", "Число"},
        {"Москва", Date(2013, 12, 25), 1.5},
        {"Тула", Date(2014, 2, 1), 2.0},
        {none, none, none},
        {"O'Brien", Date(2013, 12, 25), -3.0},
        {"a;b{Ввод}", Date(2013, 12, 25, 0.4375), 2.0},
        {"  ", none, none},
        {"Москва", none, none},
    });
    book_->GetNames().Add("Порог", "=Отчёт!$C$2");
    book_->GetNames().Add("Строка", "=Отчёт!$A$5:$C$5");
    book_->GetNames().Add("Две", "=Отчёт!$A$7:$A$8");
    book_->GetNames().Add("Константа", "=5");
    book_->GetNames().Add("Отчёт!_Фильтр", "=Отчёт!$A$1");
    report_->Activate();
    SetQuery(BlockCell::Sources, "[Значения$],К");
    SetQuery(BlockCell::Columns, "К.Город,Город;К.Число,Число");
    SetQuery(BlockCell::QueryActive, true);
    SetQuery(BlockCell::QueryOptions, ";;;;;;;True");
  }
  // Chooses the field (when the list offers it), asks for the values; the box's entries.
  static Texts Lookup(FormLumora& form, forms::UserActions& act, const std::string& field) {
    auto& fields = Get<forms::ComboBox>(form, "ComboBoxCriteriaField");
    if (fields.FindRow(field) >= 0) act.SelectItem("ComboBoxCriteriaField", fields.FindRow(field));
    act.Click("CommandButtonCriteriaGetValues");
    Texts out;
    auto& box = Get<forms::ComboBox>(form, "ComboBoxCriteriaValue");
    for (int i = 0; i < box.ListCount(); ++i) out.push_back(box.List(i, 0));
    if (!out.empty()) {
      EXPECT_EQ(box.Text(), out.front());
    }
    return out;
  }
};

// The single-row names, in the workbook's order: Ввод, Порог, Строка (Итоги and Две have
// several rows, Константа no range, Отчёт!_Фильтр is a system name).
Texts NameEntries(const char* before, const char* after) {
  Texts out;
  for (const char* name : {"Ввод", "Порог", "Строка"}) {
    out.push_back(std::string(before) + "{" + name + "}" + after);
  }
  return out;
}

Texts Join(Texts a, const Texts& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST_F(CriteriaValuesTest, EntriesFollowTheFieldsType) {
  Save();
  struct Case {
    const char* field;
    Texts expected;
  };
  const Case cases[] = {
      {"К.Город",
       Join(NameEntries("'", "'"), {"'Москва'", "'Тула'", "'O''Brien'",
                                    "'a' & Chr(59) & 'b' & Chr(123) & 'Ввод' & Chr(125)"})},
      {"К.Дата",
       Join(NameEntries("#", "#"), {"#12/25/2013#", "#02/01/2014#", "#12/25/2013 10:30:00#"})},
      {"К.Число", Join(NameEntries("0", ""), {"1.5", "2", "-3"})},
  };
  Session([&](FormLumora& form, forms::UserActions& act) {
    OpenCriteria(act);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.field);
      EXPECT_EQ(Lookup(form, act, c.field), c.expected);
    }
  });
  EXPECT_TRUE(ui_.Messages().empty());
}

// Each entry, pasted into a criterion, makes a query that runs and finds its rows: quotes,
// list separators and braces in a value do not break the SQL or turn into macro parameters.
TEST_F(CriteriaValuesTest, AValueEntryIsALiteralTheQueryAccepts) {
  Save();
  struct Case {
    const char* field;
    const char* entry;
    std::vector<Texts> rows;
  };
  const Case cases[] = {
      {"К.Город", "'O''Brien'", {{"Город", "Число"}, {"O'Brien", "-3"}}},
      {"К.Город",
       "'a' & Chr(59) & 'b' & Chr(123) & 'Ввод' & Chr(125)",
       {{"Город", "Число"}, {"a;b{Ввод}", "2"}}},
      {"К.Дата", "#12/25/2013#", {{"Город", "Число"}, {"Москва", "1.5"}, {"O'Brien", "-3"}}},
      {"К.Дата", "#12/25/2013 10:30:00#", {{"Город", "Число"}, {"a;b{Ввод}", "2"}}},
      {"К.Число", "-3", {{"Город", "Число"}, {"O'Brien", "-3"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    SetQuery(BlockCell::Criteria, "");
    Save();
    Session([&](FormLumora& form, forms::UserActions& act) {
      OpenCriteria(act);
      Texts entries = Lookup(form, act, c.field);
      int row = Get<forms::ComboBox>(form, "ComboBoxCriteriaValue").FindRow(c.entry);
      ASSERT_GE(row, 0);
      act.SelectItem("ComboBoxCriteriaValue", row);
      act.Click("CommandButtonCriteriaAdd");
      EXPECT_EQ(Stored(BlockCell::Criteria), std::string(c.field) + " = " + c.entry);
      act.Click("CommandButtonQueryExecute");
      EXPECT_EQ(form.LastPreview(), c.rows);
    });
    EXPECT_TRUE(ui_.Messages().empty());
  }
}

TEST_F(CriteriaValuesTest, ARenamedAliasReadsTheSourceItStandsFor) {
  SetQuery(BlockCell::Sources, "[Данные$],Д;[Значения$],[Новое имя]");
  SetQuery(BlockCell::Join, ",Д,,[Новое имя],Город,=,Город,");
  Save();
  Session([&](FormLumora& form, forms::UserActions& act) {
    OpenCriteria(act);
    EXPECT_EQ(Lookup(form, act, "[Новое имя].Число"),
              Join(NameEntries("0", ""), {"1.5", "2", "-3"}));
    EXPECT_EQ(Lookup(form, act, "Д.Сумма"), Join(NameEntries("0", ""), {"10", "20"}));
  });
  EXPECT_TRUE(ui_.Messages().empty());
}

// The values read from the workbook are those of the file as last saved: asked again after
// another save, the lookup reads them afresh.
TEST_F(CriteriaValuesTest, ValuesFollowTheSavedFile) {
  Save();
  Session([&](FormLumora& form, forms::UserActions& act) {
    OpenCriteria(act);
    EXPECT_EQ(Lookup(form, act, "К.Число"), Join(NameEntries("0", ""), {"1.5", "2", "-3"}));
    book_->GetWorksheets().Item("Значения").Cells(3, 3).SetValues({{7.0}});
    EXPECT_EQ(Lookup(form, act, "К.Число"), Join(NameEntries("0", ""), {"1.5", "2", "-3"}));
    Save();
    EXPECT_EQ(Lookup(form, act, "К.Число"), Join(NameEntries("0", ""), {"1.5", "7", "-3", "2"}));
  });
}

// What cannot be read leaves its entries out: an alias no source has, a field the source
// lacks, a connection gone from the list, a data source that cannot be opened.
TEST_F(CriteriaValuesTest, WhatCannotBeReadLeavesItsEntriesOutSilently) {
  SetRow(0,
         {excel::Variant(), excel::Variant(), "Сломанный^Driver={Нет такого драйвера};Database=x"});
  SetRow(1, {"Т", "Итоги", true, false, 1, "", "", 0});
  Save();
  struct Case {
    const char* options;  // QueryOptions: the connection is field 7
    const char* field;
    Texts expected;
  };
  const Case cases[] = {
      {";;;;;;;True", "x.Город", NameEntries("0", "")},
      {";;;;;;;True", "К.Нет", NameEntries("0", "")},
      {";;;;;;;True", "К", NameEntries("0", "")},
      {";;;;;;Сломанный;True", "К.Город", NameEntries("0", "")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.options) + " " + c.field);
    SetQuery(BlockCell::QueryOptions, c.options);
    Save();
    Session([&](FormLumora& form, forms::UserActions& act) {
      OpenCriteria(act);
      size_t shown = ui_.Messages().size();
      act.TypeAndCommit("ComboBoxCriteriaValue", "5");
      Get<forms::ComboBox>(form, "ComboBoxCriteriaField").SetText(c.field);
      EXPECT_EQ(Lookup(form, act, c.field), c.expected);
      EXPECT_EQ(ui_.Messages().size(), shown);
      form.ClearLastIgnoredFailure();  // the sources page noted the connection it could not open
    });
  }
  // A connection name that is gone: the query, like every query, runs on the workbook itself.
  SetQuery(BlockCell::QueryOptions, ";;;;;;Пропавший;True");
  Save();
  Session([&](FormLumora& form, forms::UserActions& act) {
    OpenCriteria(act);
    size_t shown = ui_.Messages().size();
    Get<forms::ComboBox>(form, "ComboBoxCriteriaField").SetText("К.Число");
    EXPECT_EQ(Lookup(form, act, "К.Число"), Join(NameEntries("0", ""), {"1.5", "2", "-3"}));
    EXPECT_EQ(ui_.Messages().size(), shown);
  });
  EXPECT_EQ(Stored(BlockCell::QueryOptions), ";;;;;;Пропавший;True");
}

TEST(CriteriaValueEntryTest, LiteralsByTypeAndDialect) {
  struct Case {
    excel::Variant value;
    CriteriaFieldType type;
    bool workbook;
    std::optional<std::string> entry;
  };
  const Case cases[] = {
      {"Москва", CriteriaFieldType::Text, true, "'Москва'"},
      {"д'Артаньян '", CriteriaFieldType::Text, false, "'д''Артаньян '''"},
      {"a;b", CriteriaFieldType::Text, true, "'a' & Chr(59) & 'b'"},
      {";", CriteriaFieldType::Text, true, "Chr(59)"},
      {"a;b", CriteriaFieldType::Text, false, std::nullopt},
      {"{Город}", CriteriaFieldType::Text, false, std::nullopt},
      {"   ", CriteriaFieldType::Text, true, std::nullopt},
      {"", CriteriaFieldType::Text, true, std::nullopt},
      {excel::Variant::Null(), CriteriaFieldType::Other, true, std::nullopt},
      {12.5, CriteriaFieldType::Text, true, "'12.5'"},
      {12.5, CriteriaFieldType::Other, true, "12.5"},
      {true, CriteriaFieldType::Other, true, "True"},
      {Date(2013, 12, 25), CriteriaFieldType::Date, true, "#12/25/2013#"},
      {Date(2013, 12, 25), CriteriaFieldType::Other, false, "#12/25/2013#"},
      // Text where the type probe failed: quoted, never pasted bare.
      {"1 OR 1=1", CriteriaFieldType::Other, false, "'1 OR 1=1'"},
      {"Тула", CriteriaFieldType::Date, true, "'Тула'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(excel::ToText(c.value));
    EXPECT_EQ(data::ValueEntry(c.value, c.type, c.workbook), c.entry);
  }
  EXPECT_EQ(data::NameEntry("Порог", CriteriaFieldType::Other), "0{Порог}");
  EXPECT_EQ(data::NameEntry("Порог", CriteriaFieldType::Text), "'{Порог}'");
  EXPECT_EQ(data::NameEntry("Д", CriteriaFieldType::Date), "#{Д}#");
}

}  // namespace
}  // namespace lumora::editor::testing
