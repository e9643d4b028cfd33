// The host's command bars: building a menu, finding, deleting, clicking, notification, faults.
#include "platform/excel/command_bars.h"

#include <gtest/gtest.h>

#include "platform/excel/application.h"
#include "platform/excel/host_error.h"

namespace platform::excel {
namespace {

// Keeps each clicked control's caption in order and checks that the host passes cancel_default as
// false. It runs on_click only after logging, so a handler that deletes the control still leaves
// its click in the log.
class ClickLog : public CommandBarButtonEvents {
 public:
  void Click(CommandBarControl& control, bool& cancel_default) override {
    clicks.push_back(control.Caption());
    EXPECT_FALSE(cancel_default);
    if (on_click) on_click(control);
  }
  std::vector<std::string> clicks;
  std::function<void(CommandBarControl&)> on_click;
};

// Adds one for every change notification, so tests can set the total against the adds, property
// sets and deletes they made.
class ChangeCounter : public CommandBarsObserver {
 public:
  void CommandBarsChanged() override { ++changes; }
  int changes = 0;
};

class CommandBarsTest : public ::testing::Test {
 public:
  // Looks the bar up by name on each call, so every call goes through the GetBar operation and can
  // be stopped by an injected fault.
  CommandBarControls& MenuBar() {
    return app_.GetCommandBars().Item("Worksheet Menu Bar").Controls();
  }
  // A pop-up "Menu" with the buttons "One" and "Two".
  std::shared_ptr<CommandBarControl> AddMenu() {
    // Both the pop-up and its buttons are added as temporary, which is what DiscardTemporary later
    // removes.
    auto popup = MenuBar().Add(control_type::kPopup, true);
    popup->SetCaption("Menu");
    for (const char* caption : {"One", "Two"}) {
      popup->Controls().Add(control_type::kButton, true)->SetCaption(caption);
    }
    return popup;
  }
  Application app_;
};

TEST_F(CommandBarsTest, BuildsAMenuWithItsProperties) {
  EXPECT_EQ(app_.GetCommandBars().Count(), 1);
  // Bar lookup ignores case: both spellings give the same object.
  EXPECT_EQ(&app_.GetCommandBars().Item("worksheet menu bar"),
            &app_.GetCommandBars().Item("Worksheet Menu Bar"));
  auto popup = AddMenu();
  auto& button = popup->Controls().Item(1);
  button.SetBeginGroup(true);
  button.SetOnAction("!<Lumora.AddInLumora>");
  button.SetFaceId(548);
  button.SetEnabled(false);
  EXPECT_EQ(popup->Type(), control_type::kPopup);
  EXPECT_TRUE(popup->Temporary());
  EXPECT_EQ(button.Type(), control_type::kButton);
  EXPECT_EQ(button.Caption(), "One");
  EXPECT_TRUE(button.BeginGroup());
  EXPECT_FALSE(button.Enabled());
  EXPECT_EQ(button.OnAction(), "!<Lumora.AddInLumora>");
  EXPECT_EQ(button.FaceId(), 548);
  EXPECT_EQ(popup->Controls().Item(2).FaceId(), 0);
  // Controls on a button throws instead of giving an empty collection.
  EXPECT_THROW(button.Controls(), HostError);  // a button has no items
  // Add refuses this control type with a HostError.
  EXPECT_THROW(MenuBar().Add(3, false), HostError);
  // The host starts with only the one bar (Count is 1), so any other bar name throws.
  EXPECT_THROW(app_.GetCommandBars().Item("Cell"), HostError);
}

TEST_F(CommandBarsTest, FindsControlsByExactCaption) {
  AddMenu();
  EXPECT_NE(MenuBar().Find("Menu"), nullptr);
  // Find compares captions exactly, so a case difference or a trailing space misses. A miss gives
  // null, while Item throws on a miss.
  EXPECT_EQ(MenuBar().Find("menu"), nullptr);
  EXPECT_EQ(MenuBar().Find("Menu "), nullptr);
  EXPECT_EQ(&MenuBar().Item("Menu"), MenuBar().Find("Menu").get());
  EXPECT_THROW(MenuBar().Item("Nothing"), HostError);
  EXPECT_EQ(MenuBar().Item("Menu").Controls().Find("Two"),
            MenuBar().Item("Menu").Controls().All()[1]);
}

TEST_F(CommandBarsTest, DeletedControlsLeaveTheBarAndRefuseUse) {
  auto popup = AddMenu();
  auto first = popup->Controls().All()[0];
  ClickLog log;
  first->AddClickSink(&log);
  // Deleting the pop-up deletes its buttons too and empties the bar. Any later use throws,
  // including a second Delete.
  popup->Delete();
  EXPECT_EQ(MenuBar().Count(), 0);
  EXPECT_TRUE(popup->Deleted());
  EXPECT_TRUE(first->Deleted());
  EXPECT_THROW(popup->Caption(), HostError);
  EXPECT_THROW(first->SetCaption("x"), HostError);
  EXPECT_THROW(popup->Delete(), HostError);
  // A click on a deleted control reaches no sink and does not throw.
  first->UserClick();
  EXPECT_TRUE(log.clicks.empty());
}

TEST_F(CommandBarsTest, UserClickReachesEverySinkOfAnEnabledButton) {
  auto popup = AddMenu();
  auto one = popup->Controls().All()[0];
  ClickLog a, b;
  one->AddClickSink(&a);
  one->AddClickSink(&b);
  // A second registration of the same sink is ignored, so a logs one click, not two.
  one->AddClickSink(&a);  // registered once
  one->UserClick();
  EXPECT_EQ(a.clicks, std::vector<std::string>{"One"});
  EXPECT_EQ(b.clicks, std::vector<std::string>{"One"});

  one->RemoveClickSink(&b);
  one->SetEnabled(false);
  // Neither the disabled button nor the pop-up calls a sink, so a and b each keep their single
  // click.
  one->UserClick();
  popup->AddClickSink(&a);
  popup->UserClick();  // a pop-up only opens
  EXPECT_EQ(a.clicks.size(), 1u);
  EXPECT_EQ(b.clicks.size(), 1u);

  // A handler may delete the very button it was clicked on.
  one->SetEnabled(true);
  a.on_click = [](CommandBarControl& control) { control.Delete(); };
  // The handler deletes the button during its own click. The click completes, and the pop-up is
  // left with one control.
  one->UserClick();
  EXPECT_TRUE(one->Deleted());
  EXPECT_EQ(popup->Controls().Count(), 1);
}

TEST_F(CommandBarsTest, ObserversHearEveryChange) {
  ChangeCounter counter;
  app_.GetCommandBars().AddObserver(&counter);
  // Worked count: one pop-up plus two buttons is 3 adds, and setting their captions is 3 more,
  // giving 6. The enable change and the delete bring it to 8. The add and caption of "Kept" bring
  // it to 10. DiscardTemporary counts once, giving 11, even though it removes the pop-up and its
  // remaining button.
  auto popup = AddMenu();  // 3 adds, 3 captions
  EXPECT_EQ(counter.changes, 6);
  popup->Controls().Item(1).SetEnabled(false);
  popup->Controls().Item(2).Delete();
  EXPECT_EQ(counter.changes, 8);
  MenuBar().Add(control_type::kButton, false)->SetCaption("Kept");
  app_.GetCommandBars().DiscardTemporary();
  EXPECT_EQ(counter.changes, 11);
  // Only the non-temporary "Kept" button survives the discard.
  ASSERT_EQ(MenuBar().Count(), 1);
  EXPECT_EQ(MenuBar().Item(1).Caption(), "Kept");
  EXPECT_TRUE(popup->Deleted());
  app_.GetCommandBars().RemoveObserver(&counter);
  MenuBar().Item(1).Delete();
  // After RemoveObserver, deleting a control no longer reaches the counter.
  EXPECT_EQ(counter.changes, 11);
}

TEST_F(CommandBarsTest, InjectedFailuresStopOnlyTheirOperation) {
  // Pairs an operation with a call that performs exactly that operation on a fresh menu.
  struct Case {
    CommandBarOperation operation;
    std::function<void(CommandBarsTest&, std::shared_ptr<CommandBarControl>&)> call;
  };
  const Case cases[] = {
      {CommandBarOperation::GetBar,
       [](auto& t, auto&) { t.app_.GetCommandBars().Item("Worksheet Menu Bar"); }},
      {CommandBarOperation::FindControl, [](auto& t, auto&) { t.MenuBar().Find("Menu"); }},
      {CommandBarOperation::AddControl,
       [](auto&, auto& p) { p->Controls().Add(control_type::kButton, true); }},
      {CommandBarOperation::SetProperty, [](auto&, auto& p) { p->SetCaption("Other"); }},
      {CommandBarOperation::DeleteControl, [](auto&, auto& p) { p->Delete(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.operation));
    auto popup = AddMenu();
    // The fault predicate fails only the operation of this case. After faults are cleared, the
    // caption, the child count and the bar count show that the failed call left the menu
    // unchanged.
    app_.GetCommandBars().SetFaults([&](CommandBarOperation op) { return op == c.operation; });
    EXPECT_THROW(c.call(*this, popup), HostError);
    app_.GetCommandBars().SetFaults(nullptr);
    EXPECT_EQ(popup->Caption(), "Menu");
    EXPECT_EQ(popup->Controls().Count(), 2);
    EXPECT_EQ(MenuBar().Count(), 1);
    // The pop-up is removed so the next case starts from an empty bar, which the MenuBar().Count()
    // check relies on.
    popup->Delete();
  }
}

TEST(CommandBarsLifetime, ReferencesOutliveTheHost) {
  std::shared_ptr<CommandBarControl> kept;
  {
    Application app;
    // The shared pointer keeps the control object alive after the Application is destroyed.
    kept =
        app.GetCommandBars().Item("Worksheet Menu Bar").Controls().Add(control_type::kButton, true);
  }
  // Destroying the host marks controls that are still held as deleted, so using them throws
  // instead of touching a host that is gone.
  EXPECT_TRUE(kept->Deleted());
  EXPECT_THROW(kept->Caption(), HostError);
}

}  // namespace
}  // namespace platform::excel
