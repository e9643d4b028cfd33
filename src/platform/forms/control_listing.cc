// Control tree listings.
#include "platform/forms/control_listing.h"

#include <sstream>

#include "platform/forms/combo_box.h"
#include "platform/forms/list_box.h"
#include "platform/forms/state_text.h"
#include "platform/forms/tab_strip.h"
#include "platform/forms/text_box.h"

namespace platform::forms {
namespace {

// Builds the suffix for the kinds that have shape properties; each part starts with a space, and
// every other kind gives an empty string.
std::string Shape(const Control& control) {
  std::string out;
  if (const auto* box = dynamic_cast<const TextBox*>(&control)) {
    if (box->MultiLine()) out += " multiline";
    if (box->GetScrollBars() != ScrollBars::None) {
      // The scroll-bar mode is written as the enum's integer value.
      out += " scrollbars=" + std::to_string(static_cast<int>(box->GetScrollBars()));
    }
  } else if (const auto* list = dynamic_cast<const ListBox*>(&control)) {
    // A one-column list prints no columns part; three columns give " columns=3".
    if (list->ColumnCount() > 1) out += " columns=" + std::to_string(list->ColumnCount());
    if (list->GetMultiSelect() != MultiSelect::Single) {
      out += " multiselect=" + std::to_string(static_cast<int>(list->GetMultiSelect()));
    }
    if (list->GetListStyle() == ListStyle::Option) out += " checkboxes";
  } else if (const auto* combo = dynamic_cast<const ComboBox*>(&control)) {
    // A combo always gets exactly one of the two words.
    out += combo->Style() == ComboStyle::DropDownList ? " dropdownlist" : " editable";
  } else if (const auto* strip = dynamic_cast<const TabStrip*>(&control)) {
    if (strip->Style() == TabStyle::Buttons) out += " buttons";
    // The word is written when MultiRow is off, so a multi-row strip adds nothing here.
    if (!strip->MultiRow()) out += " singlerow";
  }
  return out;
}

void ListOne(const Control& control, int depth, bool with_state, std::string& out) {
  const Font& font = control.GetFont();
  // Two spaces a level: a child of the root starts with two, a grandchild with four.
  out += std::string(static_cast<size_t>(depth) * 2, ' ');
  std::ostringstream line;
  // The stream formats the doubles, so whole values print without decimals, giving text such as
  // 12/6/72/18 and a font size of 8.25.
  line << KindName(control.Kind()) << ' ' << control.Name()
       << " caption=" << Quoted(control.Caption()) << " tip=" << Quoted(control.ControlTipText())
       << " at=" << control.Left() << '/' << control.Top() << '/' << control.Width() << '/'
       << control.Height() << " font=" << font.name << '/' << font.size << '/' << font.charset
       << Shape(control);
  out += line.str();
  // Flags and state appear only with with_state, so a listing without it shows layout alone and no
  // values.
  if (with_state) {
    if (!control.Enabled()) out += " disabled";
    if (!control.Visible()) out += " hidden";
    std::string state = control.StateText();
    if (!state.empty()) out += " " + state;
  }
  out += "\n";
  // Children follow their parent in the order added, one level deeper, so the text is a preorder
  // walk of the tree.
  for (const auto& child : control.Children()) ListOne(*child, depth + 1, with_state, out);
}

}  // namespace

std::string ListControls(const Control& root, bool with_state) {
  std::string out;
  // Starting at depth 0 leaves the root's line unindented.
  ListOne(root, 0, with_state, out);
  return out;
}

}  // namespace platform::forms
