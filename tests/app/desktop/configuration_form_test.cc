// The configuration form in the window: opened from the "[Lumora]" menu over the workbook, a
// person adds a name through "Редактор имен" (the form hides around the host's dialog), adds a
// table, builds a two-source query with its join by clicks and outputs the table.
#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeView>
#include <QTreeWidget>

#include "app/desktop/form_dialog.h"
#include "lumora/config/config_layout.h"
#include "lumora/config/table_settings.h"
#include "platform/excel/conversions.h"
#include "platform/excel/names.h"
#include "platform/excel/workbook.h"
#include "platform/forms/combo_box.h"
#include "platform/forms/list_box.h"
#include "platform/forms/text_box.h"
#include "tests/app/desktop/desktop_fixture.h"

namespace app::desktop::testing {
namespace {

namespace excel = platform::excel;
namespace forms = platform::forms;

// A person at the form: clicks, keys and tabs on its widgets, found by their controls' names.
class Person {
 public:
  explicit Person(FormDialog& form) : form_(form) {}

  template <class W>
  W* Widget(const char* name) {
    auto* widget = qobject_cast<W*>(form_.WidgetOf(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }
  void Click(const char* button) { QTest::mouseClick(Widget<QPushButton>(button), Qt::LeftButton); }
  void Tick(const char* check_box) {
    auto* box = Widget<QAbstractButton>(check_box);
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(6, box->height() / 2));
  }
  void ChoosePage(const char* pages, const QString& caption) {
    QTabBar* bar = Widget<QTabWidget>(pages)->tabBar();
    for (int i = 0; i < bar->count(); ++i) {
      if (bar->tabText(i) == caption && bar->isTabVisible(i)) {
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(i).center());
        return;
      }
    }
    ADD_FAILURE() << "no tab " << caption.toStdString();
  }
  // Clicks the list row whose first column is `text`.
  void ClickRow(const char* list, const QString& text) {
    auto* view = Widget<QTreeView>(list);
    for (int r = 0; r < view->model()->rowCount(); ++r) {
      QModelIndex index = view->model()->index(r, 0);
      if (index.data().toString() != text) continue;
      view->scrollTo(index);
      QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                        view->visualRect(index).center());
      return;
    }
    ADD_FAILURE() << list << " has no row " << text.toStdString();
  }
  // Chooses a combo box's entry with the keyboard, as a person going down the list does.
  void Choose(const char* combo, const QString& text) {
    auto* box = Widget<QComboBox>(combo);
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Home);
    for (int i = 0; i < box->count() && box->currentText() != text; ++i)
      QTest::keyClick(box, Qt::Key_Down);
    EXPECT_EQ(box->currentText(), text) << combo;
  }
  // Types text as key events carrying it (QTest's own helpers send ASCII only).
  static void Type(QWidget* widget, const QString& text) {
    for (QChar c : text) {
      QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
      QApplication::sendEvent(widget, &press);
    }
  }

 private:
  FormDialog& form_;
};

TEST_F(DesktopTest, ConfigurationFormSessionBuildsAndOutputsATwoSourceQuery) {
  OpenExample();
  FormDialog* shown = nullptr;
  bool hidden_around_names = false;
  bool names_over_window = false;
  std::string address_stored;
  std::vector<std::string> sources_rows, join_rows;
  script_->QueueAction([&](QWidget& dialog) {
    shown = qobject_cast<FormDialog*>(&dialog);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->windowTitle(), "Lumora v0.5 beta");
    EXPECT_EQ(shown->parentWidget(), window_.get());
    EXPECT_TRUE(shown->isModal());
    // A message box now would go over the form.
    EXPECT_EQ(window_->Ui().TopWindow(), shown);
    Person person(*shown);
    auto& form = shown->Form();

    // A name for the output, through the host's Define Name dialog.
    person.ChoosePage("MultiPageMain", "Запросы");
    person.ChoosePage("MultiPageConfig", "Источники");
    person.Click("CommandButtonNameAdd");
    EXPECT_TRUE(shown->isVisible());
    // Shown again, the form was opened anew: the new name is in the hidden-names list.
    QAbstractItemModel* names = person.Widget<QTreeView>("ListBoxHideNames")->model();
    EXPECT_EQ(names->match(names->index(0, 0), Qt::DisplayRole, "Vyvod").size(), 1);

    person.Click("CommandButtonAddTable");
    auto& tables = form.Get<forms::ListBox>("ListBoxTables");
    ASSERT_GE(tables.ListIndex(), 0);
    EXPECT_EQ(tables.List(tables.ListIndex()), "Лум1");

    person.ChoosePage("MultiPageMain", "Таблица");
    person.ChoosePage("MultiPageTableParameters", "Общие");
    QLineEdit* address = person.Widget<QComboBox>("ComboBoxAddress")->lineEdit();
    address->selectAll();
    QTest::keyClicks(address, "Vyvod");
    QTest::keyClick(address, Qt::Key_Return);
    address_stored = excel::ToText(lumora::config::ReadSetting(
        window_->App(), excel::Variant("Лум1"), lumora::config::kAddressColumn));

    // Two sources and their join, by clicks.
    person.ChoosePage("MultiPageMain", "Запросы");
    person.ChoosePage("MultiPageConfig", "Источники");
    EXPECT_FALSE(person.Widget<QTabWidget>("MultiPageConfig")->isTabVisible(1));
    // The sheets' first rows name the fields.
    person.ChoosePage("MultiPageConfig", "Настройки");
    person.Tick("CheckBoxQueryHeader");
    person.ChoosePage("MultiPageConfig", "Источники");
    person.ClickRow("ListBoxNames", "Продажи$");
    person.Click("CommandButtonSourceAdd");
    person.ClickRow("ListBoxNames", "Справочник$");
    person.Click("CommandButtonSourceAdd");
    EXPECT_TRUE(person.Widget<QTabWidget>("MultiPageConfig")->isTabVisible(1));
    for (const auto& row : form.Get<forms::ListBox>("ListBoxSources").Rows())
      sources_rows.push_back(row[0]);
    person.ChoosePage("MultiPageConfig", "Связи");
    person.Choose("ComboBoxJoinTable1", "[Продажи$]");
    person.Choose("ComboBoxJoinField1", "Город");
    person.Choose("ComboBoxJoinTable2", "[Справочник$]");
    person.Choose("ComboBoxJoinField2", "Город");
    person.Choose("ComboBoxJoinOperator", "=");
    person.Click("CommandButtonJoinAdd");
    for (const auto& row : form.Get<forms::ListBox>("ListBoxJoin").Rows())
      join_rows.push_back(row[1] + "|" + row[3]);

    // The output columns, typed as a manual query over the same two sources.
    person.ChoosePage("MultiPageConfig", "Запрос");
    auto* sql = person.Widget<QPlainTextEdit>("TextBoxQuery");
    EXPECT_TRUE(sql->isReadOnly());
    person.Tick("CheckBoxManualQuery");
    EXPECT_FALSE(sql->isReadOnly());
    sql->setFocus();
    sql->selectAll();
    Person::Type(sql,
                 "SELECT s.Регион, SUM(p.Сумма) AS Итого FROM [Продажи$] AS p INNER JOIN "
                 "[Справочник$] AS s ON p.Город = s.Город GROUP BY s.Регион ORDER BY s.Регион");
    EXPECT_EQ(form.Get<forms::TextBox>("TextBoxQuery").Text().rfind("SELECT s.Регион", 0), 0u);

    person.Click("CommandButtonTableRefresh");
    shown->close();
  });
  // While the form is hidden the Define Name dialog stands over the workbook window.
  script_->QueueAction([&](QWidget& dialog) {
    hidden_around_names = shown != nullptr && !shown->isVisible();
    names_over_window = dialog.parentWidget() == window_.get();
    dialog.findChild<QLineEdit*>("nameEdit")->setText("Vyvod");
    dialog.findChild<QLineEdit*>("refersToEdit")->setText("=Товары!$A$1:$B$2");
    dialog.findChild<QPushButton*>("addButton")->click();
    dialog.findChild<QPushButton*>("closeButton")->click();
  });
  QAction* configuration = FindMenuItem(*window_->menuBar(), "[Lumora]", "Конфигурация");
  ASSERT_NE(configuration, nullptr);
  configuration->trigger();
  Settle();

  ASSERT_NE(shown, nullptr);
  EXPECT_TRUE(hidden_around_names);
  EXPECT_TRUE(names_over_window);
  EXPECT_EQ(address_stored, "Vyvod");
  EXPECT_EQ(sources_rows, (std::vector<std::string>{"[Продажи$]", "[Справочник$]"}));
  EXPECT_EQ(join_rows, (std::vector<std::string>{"[Продажи$]|[Справочник$]"}));
  EXPECT_EQ(script_->messages, std::vector<std::string>{});
  // The table's rows in the workbook: a header and one row per region.
  excel::Range out = window_->App().GetRange("Vyvod");
  EXPECT_EQ(excel::ToText(out.Cells(1, 1).Value()), "Регион");
  EXPECT_EQ(excel::ToText(out.Cells(1, 2).Value()), "Итого");
  EXPECT_NE(excel::ToText(out.Cells(2, 1).Value()), "");
}

}  // namespace
}  // namespace app::desktop::testing
