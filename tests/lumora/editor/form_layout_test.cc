// The control trees of FormLumora and FormQueryData against their checked-in listings, and
// the layout rules a listing cannot show at a glance.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "lumora/editor/form_lumora_layout.h"
#include "platform/forms/control_listing.h"
#include "platform/forms/multi_page.h"

namespace lumora::editor {
namespace {

namespace forms = platform::forms;

std::string GoldenPath(const std::string& name) {
  return std::string(LUMORA_SOURCE_DIR) + "/tests/lumora/editor/golden/" + name;
}

// Compares with the golden file; LUMORA_UPDATE_GOLDEN=1 rewrites it instead.
void ExpectGolden(const std::string& listing, const std::string& name) {
  if (std::getenv("LUMORA_UPDATE_GOLDEN") != nullptr) {
    std::ofstream(GoldenPath(name), std::ios::binary) << listing;
    return;
  }
  std::ifstream in(GoldenPath(name), std::ios::binary);
  ASSERT_TRUE(in) << "missing " << GoldenPath(name);
  std::stringstream golden;
  golden << in.rdbuf();
  EXPECT_EQ(listing, golden.str());
}

TEST(FormLayout, FormLumoraMatchesItsListing) {
  forms::UserForm form("FormLumora");
  BuildFormLumoraLayout(form);
  ExpectGolden(forms::ListControls(form, false), "form_lumora_controls.txt");
}

TEST(FormLayout, FormQueryDataMatchesItsListing) {
  forms::UserForm form("FormQueryData");
  BuildFormQueryDataLayout(form);
  ExpectGolden(forms::ListControls(form, false), "form_query_data_controls.txt");
}

// Every control lies inside its container's client area (a page's area is its multi-page
// less the tab row), names are unique, and every control has the form's font.
void CheckTree(const forms::Control& control, double client_width, double client_height,
               std::set<std::string>& names) {
  SCOPED_TRACE(control.Name());
  EXPECT_TRUE(names.insert(control.Name()).second) << "duplicate name";
  EXPECT_EQ(control.GetFont().name, "Tahoma");
  EXPECT_EQ(control.GetFont().size, 8.25);
  EXPECT_EQ(control.GetFont().charset, 204);
  double width = control.Width();
  double height = control.Height();
  if (control.Kind() == forms::ControlKind::Page) {
    width = client_width;
    height = client_height;
  } else if (control.Parent() != nullptr) {
    EXPECT_GE(control.Left(), 0);
    EXPECT_GE(control.Top(), 0);
    EXPECT_LE(control.Left() + width, client_width);
    EXPECT_LE(control.Top() + height, client_height);
  }
  // Inner sizes: a multi-page loses its tab row (18) and border, a frame its caption (12).
  double inner_width = width - (control.Kind() == forms::ControlKind::MultiPage ? 4 : 0);
  double inner_height = height;
  if (control.Kind() == forms::ControlKind::MultiPage) inner_height -= 22;
  if (control.Kind() == forms::ControlKind::Frame) inner_height -= 12;
  for (const auto& child : control.Children()) CheckTree(*child, inner_width, inner_height, names);
}

TEST(FormLayout, ControlsFitTheirContainersWithUniqueNamesAndOneFont) {
  forms::UserForm form("FormLumora");
  BuildFormLumoraLayout(form);
  std::set<std::string> names;
  CheckTree(form, form.Width(), form.Height(), names);
  EXPECT_EQ(form.Caption(), "Lumora v0.5 beta");
  EXPECT_EQ(form.Width(), 557);
  EXPECT_EQ(form.Height(), 293);
  EXPECT_EQ(form.Get<forms::MultiPage>("MultiPageMain").Value(), 1);
}

// Tooltips whose blanks are easy to lose.
TEST(FormLayout, TooltipsKeepTheirBlanks) {
  forms::UserForm form("FormLumora");
  BuildFormLumoraLayout(form);
  const struct {
    const char* control;
    const char* tip;
  } cases[] = {
      {"ListBoxTableActivePopup",
       "В выбранных областях будет создано меню с  выбором текущей таблицы. При ее выборе "
       "таблица будет обновлена."},
      {"CommandButtonQueryClear", "Очистить текущий запрос "},
      {"CommandButtonQueryCopy", "Скопировать текущий запрос "},
      {"CommandButtonQueryExecute", "Выполнить текущий запрос "},
      {"CheckBoxQueryHeader",
       "Имена полей таблиц создаются из первой строки именованного диаппазона"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.control);
    EXPECT_EQ(form.Find(c.control)->ControlTipText(), c.tip);
  }
}

}  // namespace
}  // namespace lumora::editor
