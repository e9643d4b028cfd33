// The add-in in the window: its "[Lumora]" pop-up drawn in the menu bar beside the host's own
// menus, and the example's interactive tables driven by a person's selections and edits:
// a data menu, an active area and a table menu.
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>

#include "platform/excel/names.h"
#include "platform/excel/workbook.h"
#include "tests/app/desktop/desktop_fixture.h"
#include "tests/platform/excel/variant_printer.h"

namespace app::desktop::testing {
namespace {

namespace excel = platform::excel;

QStringList MenuTitles(QMenuBar& bar) {
  QStringList titles;
  for (QAction* action : bar.actions()) titles << action->text();
  return titles;
}

QAction* FindItem(QMenuBar& bar, const QString& menu, const QString& item) {
  return FindMenuItem(bar, menu, item);
}

TEST_F(DesktopTest, TheAddInsMenuIsDrawnBesideTheHostsAndAnswersClicks) {
  OpenExample();
  Settle();
  QMenuBar& bar = *window_->menuBar();
  EXPECT_EQ(MenuTitles(bar), (QStringList{"&Файл", "&Правка", "&Вставка", "&Сервис", "[Lumora]"}));
  // The example's configuration sheet asks for the configuration item (E1 is True).
  QAction* version = FindItem(bar, "[Lumora]", "Версия");
  ASSERT_NE(version, nullptr);
  EXPECT_NE(FindItem(bar, "[Lumora]", "Конфигурация"), nullptr);
  version->trigger();
  Settle();
  ASSERT_EQ(script_->messages.size(), 1u);
  EXPECT_EQ(script_->messages[0].rfind("[Lumora]: Версия Lumora 0.5 beta\n\n", 0), 0u);

  // The host's own items run through the same bar: Вставка > Имя > Присвоить... opens dialog 61.
  bool shown = false;
  script_->QueueAction([&](QWidget& dialog) {
    shown = dialog.objectName() == "defineNameDialog";
    dialog.close();
  });
  QAction* insert = nullptr;
  for (QAction* action : bar.actions()) {
    if (action->text() == "&Вставка") insert = action;
  }
  ASSERT_NE(insert, nullptr);
  insert->menu()->actions().at(0)->menu()->actions().at(0)->trigger();
  Settle();
  EXPECT_TRUE(shown);

  // Disconnecting at close leaves no second pop-up on a reconnection.
  window_->ConnectAddIn();
  Settle();
  EXPECT_EQ(MenuTitles(bar).count("[Lumora]"), 1);
}

TEST_F(DesktopTest, InteractiveTablesAnswerSelectionsAndEdits) {
  OpenExample();
  auto jump = [&](const char* name) {
    window_->NameBox().setEditText(QString::fromUtf8(name));
    QTest::keyClick(window_->NameBox().lineEdit(), Qt::Key_Return);
    Settle();
  };
  auto choose = [&](const QString& entry) {
    ASSERT_TRUE(window_->Grid().ValidationButton().isVisible());
    QTest::mouseClick(&window_->Grid().ValidationButton(), Qt::LeftButton);
    Settle();
    ValidationPopup& popup = window_->Grid().Popup();
    ASSERT_TRUE(popup.isVisible());
    QStringList entries;
    for (int i = 0; i < popup.count(); ++i) entries << popup.item(i)->text();
    ASSERT_TRUE(entries.contains(entry)) << entries.join(",").toStdString();
    popup.setCurrentRow(static_cast<int>(entries.indexOf(entry)));
    QTest::keyClick(&popup, Qt::Key_Return);
    Settle();
  };
  excel::Names& names = window_->App().ActiveWorkbook()->GetNames();

  // Selecting the city cell refreshes the city list and offers it (a data menu); choosing a
  // city types it into the active area of "Продажи города", which is refreshed for it.
  jump("ВыбранныйГород");
  EXPECT_EQ(Sheet().Cells(3, 2).GetValidation().Formula1(), "=СписокГородов");
  choose("Казань");
  EXPECT_EQ(Sheet().Cells(3, 2).Value(), excel::Variant("Казань"));
  excel::Range sales = names.Item("ПродажиГорода").RefersToRange();
  EXPECT_GT(sales.RowsCount(), 2);
  EXPECT_EQ(sales.Cells(1, 1).Value(), excel::Variant("Дата"));

  // The table menu on B24 offers two tables; the one chosen is written two rows below.
  jump("ВыборОтчёта");
  choose("Товары города");
  EXPECT_EQ(Sheet().Cells(26, 2).Value(), excel::Variant("Товар"));
  EXPECT_FALSE(Sheet().Cells(27, 2).Value().IsEmpty());
  // The grid shows what the tables wrote.
  EXPECT_EQ(window_->Grid().Model().DisplayText(26, 2), "Товар");
  EXPECT_GE(window_->Grid().Model().rowCount(), 27);
}

}  // namespace
}  // namespace app::desktop::testing
