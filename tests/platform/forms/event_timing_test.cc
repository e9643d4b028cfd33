// The forms library's event timing: which events code and a person raise, in which order,
// and what the user-action surface refuses.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/excel/ui_services.h"
#include "platform/forms/check_box.h"
#include "platform/forms/combo_box.h"
#include "platform/forms/list_box.h"
#include "platform/forms/multi_page.h"
#include "platform/forms/static_controls.h"
#include "platform/forms/tab_strip.h"
#include "platform/forms/text_box.h"
#include "platform/forms/user_actions.h"

namespace platform::forms {
namespace {

// A small form with one control of every kind; every event of every control is logged as
// "Name.Event", with the value the handler sees where it matters.
class Fixture {
 public:
  // Opt1 and Opt2 share the frame "Group", and InnerBox sits on page P0. Each list control gets
  // rows a, b and c, and the strip gets two tabs. Handlers are attached only after all this setup,
  // so the log starts empty.
  Fixture() : form("F"), act(form) {
    box = &form.Add<TextBox>("Box");
    other_box = &form.Add<TextBox>("Other");
    check = &form.Add<CheckBox>("Check");
    Frame& frame = form.Add<Frame>("Group");
    opt1 = &frame.Add<OptionButton>("Opt1");
    opt2 = &frame.Add<OptionButton>("Opt2");
    button = &form.Add<CommandButton>("Button");
    list = &form.Add<ListBox>("List");
    multi = &form.Add<ListBox>("Multi");
    // Multi and Extended differ from List only in selection mode.
    multi->SetMultiSelect(MultiSelect::Multi);
    extended = &form.Add<ListBox>("Extended");
    extended->SetMultiSelect(MultiSelect::Extended);
    combo = &form.Add<ComboBox>("Combo");
    strip = &form.Add<TabStrip>("Strip");
    pages = &form.Add<MultiPage>("Pages");
    Page& first = pages->AddPage("P0", "Первая");
    pages->AddPage("P1", "Вторая");
    inner_box = &first.Add<TextBox>("InnerBox");
    for (ListControl* l : std::vector<ListControl*>{list, multi, extended, combo}) {
      l->AddItem("a");
      l->AddItem("b");
      l->AddItem("c");
    }
    strip->AddTab("t0");
    strip->AddTab("t1");
    // Each value lambda reads its control when the handler runs, so the log shows the value the
    // handler sees at that moment.
    Log(*box, [this] { return box->Text(); });
    Log(*other_box, [this] { return other_box->Text(); });
    Log(*check, [this] { return check->Value() ? "1" : "0"; });
    Log(*opt1, [this] { return opt1->Value() ? "1" : "0"; });
    Log(*opt2, [this] { return opt2->Value() ? "1" : "0"; });
    Log(*button, [] { return ""; });
    Log(*list, [this] { return std::to_string(list->ListIndex()); });
    Log(*multi, [this] { return std::to_string(multi->ListIndex()); });
    Log(*extended, [this] { return std::to_string(extended->ListIndex()); });
    Log(*combo, [this] { return combo->Text(); });
    Log(*strip, [this] { return std::to_string(strip->Value()); });
    Log(*pages, [this] { return std::to_string(pages->Value()); });
    // Show leaves the form hidden when it returns, as the session test below asserts, so
    // SetVisible(true) puts it back on screen for the actions.
    form.Show(ui);  // the scripted UI returns at once; the form stays usable for the tests
    form.SetVisible(true);
  }

  // Registers one handler for each of the four Event values 0 to 3, in the order of kNames.
  // "=value" is appended only when the value is non-empty, so a button logs "Button.Click" and an
  // emptied box logs "Box.Change".
  void Log(Control& control, std::function<std::string()> value) {
    static const char* const kNames[] = {"Change", "Click", "AfterUpdate", "Activate"};
    for (int e = 0; e < 4; ++e) {
      // value is captured by copy because the parameter ends when Log returns.
      control.On(static_cast<Event>(e), [this, &control, value, e] {
        std::string v = value();
        log.push_back(control.Name() + "." + kNames[e] + (v.empty() ? "" : "=" + v));
      });
    }
  }

  // Members are built in declaration order: ui before form, and form before act, whose initialiser
  // takes the form.
  excel::ScriptedUi ui;
  UserForm form;
  UserActions act;
  TextBox* box;
  TextBox* other_box;
  TextBox* inner_box;
  CheckBox* check;
  OptionButton* opt1;
  OptionButton* opt2;
  CommandButton* button;
  ListBox* list;
  ListBox* multi;
  ListBox* extended;
  ComboBox* combo;
  TabStrip* strip;
  MultiPage* pages;
  std::vector<std::string> log;
};

// One scenario: a trace label, the steps run on a fresh Fixture, and the exact log expected.
struct Case {
  const char* what;
  std::function<void(Fixture&)> run;
  std::vector<std::string> events;
};

// Changes from code raise Change, plus Click for check boxes, options, list and combo rows, and
// tabs, but never AfterUpdate. Setting an equal value raises nothing.
TEST(FormsEventTiming, CodeAndPersonRaiseTheHostsEvents) {
  const Case cases[] = {
      // Code: Change on every value change, never AfterUpdate.
      {"code sets a text", [](Fixture& f) { f.box->SetText("x"); }, {"Box.Change=x"}},
      {"code sets the same text", [](Fixture& f) { f.box->SetText(""); }, {}},
      {"code sets a locked box",
       [](Fixture& f) {
         // Locked only blocks a person; code still changes the text and raises Change.
         f.box->SetLocked(true);
         f.box->SetText("y");
       },
       {"Box.Change=y"}},
      {"code ticks a check box",
       [](Fixture& f) { f.check->SetValue(true); },
       {"Check.Change=1", "Check.Click=1"}},
      {"code turns an option on: the other goes off first",
       [](Fixture& f) {
         f.opt1->SetValue(true);
         f.log.clear();
         // The log is cleared after the setup step, so only the second action's events are
         // compared. The option being turned off logs first, with value 0.
         f.opt2->SetValue(true);
       },
       {"Opt1.Change=0", "Opt1.Click=0", "Opt2.Change=1", "Opt2.Click=1"}},
      {"code selects a list row",
       [](Fixture& f) { f.list->SetListIndex(1); },
       {"List.Change=1", "List.Click=1"}},
      {"code clears a list with a selection",
       [](Fixture& f) {
         f.list->SetListIndex(1);
         f.log.clear();
         // Clearing a list with a selection raises Change with ListIndex -1 but no Click. Clearing
         // a list with nothing selected raises nothing.
         f.list->Clear();
       },
       {"List.Change=-1"}},
      {"code clears a list without a selection", [](Fixture& f) { f.list->Clear(); }, {}},
      {"code selects in a multi-selection list",
       [](Fixture& f) { f.multi->SetSelected(2, true); },
       {"Multi.Change=-1"}},
      {"code moves a multi-selection list's focus row",
       [](Fixture& f) { f.multi->SetListIndex(2); },
       {}},
      {"code chooses a combo row",
       [](Fixture& f) { f.combo->SetListIndex(2); },
       {"Combo.Change=c", "Combo.Click=c"}},
      {"code sets a combo text matching a row",
       [](Fixture& f) { f.combo->SetText("b"); },
       {"Combo.Change=b"}},
      {"code chooses a tab",
       [](Fixture& f) { f.strip->SetValue(1); },
       {"Strip.Change=1", "Strip.Click=1"}},
      {"code removes every tab",
       [](Fixture& f) {
         f.strip->SetValue(0);
         f.log.clear();
         // Removing every tab leaves Value -1, raising both Change and Click.
         f.strip->ClearTabs();
       },
       {"Strip.Change=-1", "Strip.Click=-1"}},
      {"code shows a page", [](Fixture& f) { f.pages->SetValue(1); }, {"Pages.Change=1"}},
      // A person: the same events, then AfterUpdate where a value was committed.
      {"person types and commits",
       [](Fixture& f) { f.act.TypeAndCommit("Box", "abc"); },
       {"Box.Change=abc", "Box.AfterUpdate=abc"}},
      {"person types the text the box had",
       [](Fixture& f) {
         f.box->SetText("same");
         f.log.clear();
         // Retyping the current text raises nothing, not even AfterUpdate.
         f.act.TypeAndCommit("Box", "same");
       },
       {}},
      {"person types twice, one commit",
       [](Fixture& f) {
         f.act.Type("Box", "a");
         f.act.Type("Box", "ab");
         // Each Type raises Change. The single Commit raises one AfterUpdate with the final text.
         f.act.Commit();
       },
       {"Box.Change=a", "Box.Change=ab", "Box.AfterUpdate=ab"}},
      {"typing back to the old text commits nothing",
       [](Fixture& f) {
         f.act.Type("Box", "a");
         f.act.Type("Box", "");
         // Back at the starting text, the second Change logs bare because the text is empty, and
         // Commit raises no AfterUpdate.
         f.act.Commit();
       },
       {"Box.Change=a", "Box.Change"}},
      {"leaving a box for a button commits it first",
       [](Fixture& f) {
         f.act.Type("Box", "q");
         // Clicking another control commits the pending edit first, so AfterUpdate comes before
         // Button.Click.
         f.act.Click("Button");
       },
       {"Box.Change=q", "Box.AfterUpdate=q", "Button.Click"}},
      {"person ticks a check box",
       [](Fixture& f) { f.act.Click("Check"); },
       {"Check.Change=1", "Check.Click=1", "Check.AfterUpdate=1"}},
      {"person clicks an option that is on",
       [](Fixture& f) {
         f.opt1->SetValue(true);
         f.log.clear();
         // Clicking an option that is already on changes nothing and raises nothing.
         f.act.Click("Opt1");
       },
       {}},
      {"person selects a list row",
       [](Fixture& f) { f.act.SelectItem("List", 2); },
       {"List.Change=2", "List.Click=2", "List.AfterUpdate=2"}},
      {"person ticks a multi-selection row: focus first, then Change",
       [](Fixture& f) { f.act.Tick("Multi", 1, true); },
       {"Multi.Change=1", "Multi.AfterUpdate=1"}},
      {"person clicks a row of an extended list: it alone is selected",
       [](Fixture& f) {
         f.extended->SetSelected(0, true);
         f.extended->SetSelected(2, true);
         f.log.clear();
         // Rows 0 and 2 were selected. A click on row 1 leaves it alone selected and raises a
         // single Change.
         f.act.SelectItem("Extended", 1);
       },
       {"Extended.Change=1", "Extended.AfterUpdate=1"}},
      {"person chooses a combo entry",
       [](Fixture& f) { f.act.SelectItem("Combo", 0); },
       {"Combo.Change=a", "Combo.Click=a", "Combo.AfterUpdate=a"}},
      {"person types into an editable combo",
       [](Fixture& f) { f.act.TypeAndCommit("Combo", "zz"); },
       {"Combo.Change=zz", "Combo.AfterUpdate=zz"}},
      {"person chooses a tab",
       [](Fixture& f) { f.act.ChooseTab("Strip", 1); },
       {"Strip.Change=1", "Strip.Click=1"}},
      {"person chooses a page",
       [](Fixture& f) { f.act.ChooseTab("Pages", 1); },
       {"Pages.Change=1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh Fixture per case keeps earlier logs and values from leaking between cases.
    Fixture f;
    c.run(f);
    EXPECT_EQ(f.log, c.events);
  }
}

// Each refused action throws UserActionError and must log nothing: disabled, hidden or locked
// targets, controls on a page not shown or in a disabled container, rows out of range, and actions
// that do not fit the control.
TEST(FormsEventTiming, ThePersonCannotDoWhatTheFormDoesNotOffer) {
  const Case refusals[] = {
      {"a disabled button",
       [](Fixture& f) {
         f.button->SetEnabled(false);
         f.act.Click("Button");
       },
       {}},
      {"a hidden box",
       [](Fixture& f) {
         f.box->SetVisible(false);
         f.act.TypeAndCommit("Box", "x");
       },
       {}},
      {"a locked box",
       [](Fixture& f) {
         f.box->SetLocked(true);
         f.act.TypeAndCommit("Box", "x");
       },
       {}},
      {"a box on a page not shown",
       [](Fixture& f) {
         f.pages->SetValue(1);
         f.log.clear();
         // Showing page 1 hides P0, where InnerBox sits. Clearing drops the Pages.Change that
         // SetValue logged.
         f.act.TypeAndCommit("InnerBox", "x");
       },
       {}},
      {"a control inside a disabled container",
       [](Fixture& f) {
         f.pages->SetEnabled(false);
         f.act.TypeAndCommit("InnerBox", "x");
       },
       {}},
      {"a row outside the list", [](Fixture& f) { f.act.SelectItem("List", 3); }, {}},
      {"typing into a list", [](Fixture& f) { f.act.Type("List", "x"); }, {}},
      {"ticking a single-selection list", [](Fixture& f) { f.act.Tick("List", 0, true); }, {}},
      {"a hidden page",
       [](Fixture& f) {
         // A hidden page cannot be chosen even though its index exists.
         f.pages->Pages(1).SetVisible(false);
         f.act.ChooseTab("Pages", 1);
       },
       {}},
      {"a control that does not exist", [](Fixture& f) { f.act.Click("Nothing"); }, {}},
  };
  for (const Case& c : refusals) {
    SCOPED_TRACE(c.what);
    Fixture f;
    EXPECT_THROW(c.run(f), UserActionError);
    // Checking the log after the throw shows the refusal raised no event before it threw.
    EXPECT_EQ(f.log, c.events);
  }
}

TEST(FormsEventTiming, ShowingAgainInsideTheSessionActivatesWithoutANewSession) {
  excel::ScriptedUi ui;
  UserForm form("F");
  std::vector<std::string> log;
  int activations = 0;
  // During the first activation the form hides and shows again. The inner Show raises Activate a
  // second time without opening another modal session. The check on activations == 1 keeps that
  // second activation from hiding and showing again.
  form.On(Event::Activate, [&] {
    ++activations;
    if (activations == 1) {
      // As the name editor does: hide around a dialog and show again.
      form.Hide();
      form.Show(ui);
      log.push_back(form.Visible() ? "visible" : "hidden");
    }
  });
  form.Show(ui);
  EXPECT_EQ(activations, 2);
  EXPECT_EQ(log, std::vector<std::string>{"visible"});
  EXPECT_EQ(ui.Forms(), std::vector<std::string>{"F"});  // one modal session
  // Once the outer Show returns, the form is hidden and out of its modal session.
  EXPECT_FALSE(form.Visible());
  EXPECT_FALSE(form.InModalSession());
}

TEST(FormsLists, RowsColumnsAndSelectionFollowEdits) {
  ListBox list("L");
  list.SetColumnCount(2);
  list.SetMultiSelect(MultiSelect::Multi);
  for (const char* t : {"a", "b", "c"}) list.AddItem(t);
  list.SetList(1, 1, "b2");
  list.SetSelected(2, true);
  // Removing row 0 shifts the rows up and carries the selection with them: "c", selected at row 2,
  // is now row 1.
  list.RemoveItem(0);
  EXPECT_EQ(list.List(0, 1), "b2");
  // A column past the column count reads as "", whereas a row past the end throws FormsError.
  EXPECT_EQ(list.List(0, 5), "");
  EXPECT_TRUE(list.Selected(1));
  EXPECT_FALSE(list.Selected(0));
  EXPECT_THROW(list.List(2, 0), FormsError);
  // StateText lists each row's columns joined by "|", ListIndex, and the indices of the selected
  // rows.
  EXPECT_EQ(list.StateText(), R"(rows=["b"|"b2", "c"|""] listindex=-1 selected=[1])");
}

}  // namespace
}  // namespace platform::forms
