// The add-in's connection object: connecting and disconnecting, the "[Lumora]" menu with its
// failure rule, and the two commands clicked as a user clicks them.
#include "lumora/host/add_in_lumora.h"

#include <gtest/gtest.h>

#include "lumora/config/config_layout.h"
#include "lumora/triggers/host_application.h"
#include "platform/excel/host_error.h"

namespace lumora::host {
namespace {

namespace excel = platform::excel;
using excel::Variant;

// Fixture that owns the scripted UI, an application bound to it, and the add-in under test.
// Members are built in declaration order, so ui_ exists before app_ takes its address.
class AddInLumoraTest : public ::testing::Test {
 public:
  // app_ gets ui_'s address, so the message boxes and forms the add-in shows are recorded in ui_,
  // where the tests read Messages() and Forms().
  AddInLumoraTest() : app_(&ui_) {}

  excel::CommandBarControls& MenuBar() { return app_.GetCommandBars().Item(kMenuBar).Controls(); }
  // Captions of the "[Lumora]" pop-ups' items, one pop-up per line.
  std::vector<std::string> Menus() {
    // Controls whose caption is not kMenuCaption are skipped, and each matching pop-up gives one
    // string of bracketed item captions. For example, items "Конфигурация" and "Версия" give
    // "[Конфигурация][Версия]". A pop-up without a caption is not counted, which the SetProperty
    // failure case relies on.
    std::vector<std::string> menus;
    for (const auto& control : MenuBar().All()) {
      if (control->Caption() != kMenuCaption) continue;
      std::string items;
      for (const auto& item : control->Controls().All()) items += "[" + item->Caption() + "]";
      menus.push_back(items);
    }
    return menus;
  }
  // A workbook with a _Config_ sheet whose E1 holds `flag`.
  excel::Workbook& BookWithConfig(const Variant& flag) {
    // The new workbook is the one the add-in reads at connection. The flag goes into row 1 of the
    // sheet named config::kConfigSheetName, in column config::kMenuConfigColumn.
    excel::Workbook& book = app_.GetWorkbooks().Add();
    excel::Worksheet& config = book.GetWorksheets().Add();
    config.SetName(std::string(config::kConfigSheetName));
    config.Cells(1, config::kMenuConfigColumn).SetValues({{flag}});
    return book;
  }

  excel::ScriptedUi ui_;
  excel::Application app_;
  AddInLumora addin_;
};

// Across the cases only a boolean false, an empty cell or the text "FALSE" hide the configuration
// item. No workbook, no configuration sheet, true, or any other text keep it.
TEST_F(AddInLumoraTest, TheMenuOffersConfigurationUnlessTheWorkbookSaysFalse) {
  struct Case {
    const char* what;
    std::function<void(AddInLumoraTest&)> book;
    const char* items;
  } cases[] = {
      {"no workbook", [](auto&) {}, "[Конфигурация][Версия]"},
      {"no _Config_", [](auto& t) { t.app_.GetWorkbooks().Add(); }, "[Конфигурация][Версия]"},
      {"E1 True", [](auto& t) { t.BookWithConfig(Variant(true)); }, "[Конфигурация][Версия]"},
      {"E1 False", [](auto& t) { t.BookWithConfig(Variant(false)); }, "[Версия]"},
      {"E1 empty", [](auto& t) { t.BookWithConfig(Variant()); }, "[Версия]"},
      {"E1 the text FALSE", [](auto& t) { t.BookWithConfig(Variant("FALSE")); }, "[Версия]"},
      {"E1 a text", [](auto& t) { t.BookWithConfig(Variant("да")); }, "[Конфигурация][Версия]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    while (app_.GetWorkbooks().Count() > 0) app_.GetWorkbooks().Close(app_.GetWorkbooks().Item(1));
    c.book(*this);
    // Each case connects again without disconnecting, and Menus() must still hold exactly one
    // line, so reconnecting replaces the previous pop-up rather than adding a second one.
    addin_.AddinInstance_OnConnection(app_);
    EXPECT_EQ(Menus(), std::vector<std::string>{c.items});
  }
}

TEST_F(AddInLumoraTest, ConnectionKeepsTheHostMakesTheSinkAndBuildsTheButtons) {
  addin_.AddinInstance_OnConnection(app_, 1);
  // Connection publishes app_ as the process-wide host that triggers::HostApplication() returns,
  // and creates the event sink bound to the same application.
  EXPECT_EQ(triggers::HostApplication(), &app_);
  // ASSERT rather than EXPECT, because the next line dereferences the sink.
  ASSERT_NE(EventSink(), nullptr);
  EXPECT_EQ(EventSink()->oExcel(), &app_);
  auto& popup = MenuBar().Item(kMenuCaption);
  EXPECT_EQ(popup.Type(), excel::control_type::kPopup);
  // The pop-up is temporary, so the host's DiscardTemporary removes it; the disconnection test
  // relies on this.
  EXPECT_TRUE(popup.Temporary());
  struct Expected {
    excel::CommandBarControl* button;
    const char* caption;
    int face_id;
  } expected[] = {{addin_.cbbConfig(), "Конфигурация", 548}, {addin_.cbbVer(), "Версия", 0}};
  for (const auto& e : expected) {
    SCOPED_TRACE(e.caption);
    ASSERT_NE(e.button, nullptr);
    EXPECT_EQ(e.button->Type(), excel::control_type::kButton);
    EXPECT_EQ(e.button->Caption(), e.caption);
    EXPECT_TRUE(e.button->BeginGroup());
    EXPECT_TRUE(e.button->Enabled());
    EXPECT_TRUE(e.button->Temporary());
    EXPECT_EQ(e.button->OnAction(), "!<Lumora.AddInLumora>");
    EXPECT_EQ(e.button->FaceId(), e.face_id);
  }
}

// The configuration flag is read only at connection, from the workbook active at that moment;
// adding a workbook later does not rebuild the menu.
TEST_F(AddInLumoraTest, TheMenuIsBuiltOnceFromTheWorkbookActiveAtConnection) {
  BookWithConfig(Variant(false));
  addin_.AddinInstance_OnConnection(app_);
  app_.GetWorkbooks().Add();  // another workbook becomes active: the menu stays as built
  EXPECT_EQ(Menus(), std::vector<std::string>{"[Версия]"});
  // The active workbook is now the one without a configuration sheet, so the rebuilt menu offers
  // both items.
  addin_.AddinInstance_OnConnection(app_);  // reconnecting rebuilds it, once
  EXPECT_EQ(Menus(), std::vector<std::string>{"[Конфигурация][Версия]"});
}

TEST_F(AddInLumoraTest, DisconnectionReleasesEverythingButThePopup) {
  addin_.AddinInstance_OnConnection(app_);
  // The control is fetched before disconnection, because afterwards the add-in's own button
  // pointers are null.
  auto version = MenuBar().Item(kMenuCaption).Controls().Find("Версия");
  addin_.AddinInstance_OnDisconnection(1);
  EXPECT_EQ(triggers::HostApplication(), nullptr);
  EXPECT_EQ(EventSink(), nullptr);
  EXPECT_EQ(addin_.cbbConfig(), nullptr);
  EXPECT_EQ(addin_.cbbVer(), nullptr);
  EXPECT_EQ(Menus().size(), 1u);
  // After disconnection the click shows no message, so the click handler no longer reaches the
  // add-in even though the control still exists.
  version->UserClick();  // no longer reaches the add-in
  EXPECT_TRUE(ui_.Messages().empty());
  app_.GetCommandBars().DiscardTemporary();  // the host closes
  EXPECT_TRUE(Menus().empty());
}

// Each case clears the faults and the bar, makes one sound connection, then reconnects with a
// single operation failing. With GetBar failing, the old menu stays. With FindControl or
// DeleteControl failing, the old menu survives next to the new one. With AddControl failing, the
// old menu is removed and no new one appears.
TEST_F(AddInLumoraTest, MenuFailuresAreIgnoredAndTheAddInStillConnects) {
  struct Case {
    excel::CommandBarOperation failing;
    std::vector<std::string> menus;  // after a first, sound connection and a failing second
  } cases[] = {
      {excel::CommandBarOperation::GetBar, {"[Конфигурация][Версия]"}},
      {excel::CommandBarOperation::FindControl,
       {"[Конфигурация][Версия]", "[Конфигурация][Версия]"}},
      {excel::CommandBarOperation::AddControl, {}},
      {excel::CommandBarOperation::SetProperty, {"[Конфигурация][Версия]"}},
      {excel::CommandBarOperation::DeleteControl,
       {"[Конфигурация][Версия]", "[Конфигурация][Версия]"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.failing));
    app_.GetCommandBars().SetFaults(nullptr);
    // The loop walks a copy of the control list while deleting from the bar.
    for (auto& control : std::vector(MenuBar().All())) control->Delete();
    addin_.AddinInstance_OnConnection(app_);
    app_.GetCommandBars().SetFaults([&](excel::CommandBarOperation op) { return op == c.failing; });
    // A failing menu operation must not escape OnConnection, and the host and the sink are still
    // set afterwards.
    EXPECT_NO_THROW(addin_.AddinInstance_OnConnection(app_));
    app_.GetCommandBars().SetFaults(nullptr);
    EXPECT_EQ(triggers::HostApplication(), &app_);
    EXPECT_NE(EventSink(), nullptr);
    if (c.failing == excel::CommandBarOperation::SetProperty) {
      // The new pop-up has no caption; its buttons exist without texts.
      ASSERT_EQ(MenuBar().Count(), 1);
      EXPECT_EQ(MenuBar().Item(1).Caption(), "");
      EXPECT_EQ(MenuBar().Item(1).Controls().Count(), 2);
      EXPECT_TRUE(Menus().empty());
      continue;
    }
    EXPECT_EQ(Menus(), c.menus);
  }
}

// With no workbook, and with a workbook that has no full name, the click shows the same
// information message and opens no form.
TEST_F(AddInLumoraTest, ConfigurationOpensTheFormOnlyForASavedWorkbook) {
  addin_.AddinInstance_OnConnection(app_);  // no workbook open yet
  auto click = [&] { addin_.cbbConfig()->UserClick(); };
  click();
  excel::Workbook& book = app_.GetWorkbooks().Add();
  click();
  ASSERT_EQ(ui_.Messages().size(), 2u);
  for (const auto& m : ui_.Messages()) {
    EXPECT_EQ(m.prompt, "Сохраните книгу перед тем как работать");
    EXPECT_EQ(m.style, excel::msgbox::kInformation);
    EXPECT_EQ(m.title, "[Lumora]");
  }
  EXPECT_TRUE(ui_.Forms().empty());
  EXPECT_EQ(book.GetWorksheets().Find("_Config_"), nullptr);
  // Only a full name is set here; the test writes no file.
  book.SetFullName("/tmp/отчёт.xlsx");
  click();
  EXPECT_EQ(ui_.Forms(), std::vector<std::string>{"FormLumora"});
  // The real form opened: opening it gives a new workbook its configuration sheet.
  EXPECT_NE(book.GetWorksheets().Find("_Config_"), nullptr);
  EXPECT_EQ(ui_.Messages().size(), 2u);
}

// The prompt starts with the version line followed by an empty line. Three carriage returns with
// no line feed split it into four lines.
TEST_F(AddInLumoraTest, VersionShowsFourLinesJoinedByCarriageReturns) {
  addin_.AddinInstance_OnConnection(app_);
  addin_.cbbVer()->UserClick();
  ASSERT_EQ(ui_.Messages().size(), 1u);
  const auto& m = ui_.Messages()[0];
  EXPECT_EQ(m.title, "[Lumora]");
  EXPECT_EQ(m.style, excel::msgbox::kInformation);
  EXPECT_EQ(m.prompt.rfind("Версия Lumora 0.5 beta\r\r", 0), 0u) << m.prompt;
  EXPECT_EQ(std::count(m.prompt.begin(), m.prompt.end(), '\r'), 3);
  EXPECT_EQ(m.prompt.find('\n'), std::string::npos);
}

}  // namespace
}  // namespace lumora::host
