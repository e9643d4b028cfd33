// The 18 table autoformats as cell styles by role.
#include "platform/excel/autoformat.h"

#include <array>
#include <optional>
#include <unordered_map>

#include "platform/excel/host_error.h"
#include "platform/excel/style.h"
#include "platform/excel/workbook.h"
#include "platform/excel/worksheet.h"

namespace platform::excel {
namespace {

// The look of one role (header row, body, first column, total row) of a format.
struct Look {
  // Each flag below is applied only when set: ApplyLook sets bold, never clears it, so false here
  // leaves the cell's bold unset after ApplyAutoFormat resets it.
  bool bold = false;
  bool italic = false;
  // Unset means the role keeps whatever fill the cell's style has after the reset in
  // ApplyAutoFormat, which is none.
  std::optional<uint32_t> fill;
  std::optional<uint32_t> font;
  LineStyle top = LineStyle::None;     // line above the role's cells
  LineStyle bottom = LineStyle::None;  // line below them
  // Static format string or nullptr; a null value leaves the cell's number format unset.
  const char* number_format = nullptr;

  // Each builder returns a changed copy and leaves *this alone, so chains such as
  // Look().Bold().Fill(kNavy) build a whole look in one expression.
  Look Bold() const {
    Look l = *this;
    l.bold = true;
    return l;
  }
  Look Italic() const {
    Look l = *this;
    l.italic = true;
    return l;
  }
  Look Fill(uint32_t rgb) const {
    Look l = *this;
    l.fill = rgb;
    return l;
  }
  Look Font(uint32_t rgb) const {
    Look l = *this;
    l.font = rgb;
    return l;
  }
  Look Top(LineStyle s) const {
    Look l = *this;
    l.top = s;
    return l;
  }
  Look Bottom(LineStyle s) const {
    Look l = *this;
    l.bottom = s;
    return l;
  }
  Look Format(const char* f) const {
    Look l = *this;
    l.number_format = f;
    return l;
  }
};

// The header look is used for the whole first row, the total look for the last row of areas with
// more than two rows, the first-column look for the first cell of other rows, and the body look
// everywhere else.
struct AutoFormatLook {
  Look header, body, first_column, total;
  bool outline = false;  // a thin line around the whole table
};

// Colours as 0xRRGGBB; for example kTeal 0x008080 has no red and half-intensity green and blue.
constexpr uint32_t kNavy = 0x000080, kWhite = 0xFFFFFF, kSilver = 0xC0C0C0, kGray = 0x808080,
                   kTeal = 0x008080, kMaroon = 0x800000, kPaleBlue = 0xCCFFFF,
                   kLightYellow = 0xFFFFCC, kLightGreen = 0xCCFFCC, kPurple = 0x800080,
                   kLavender = 0xCC99FF, kBlack = 0x000000;
constexpr const char* kAccounting = "#,##0.00";
constexpr const char* kCurrency = "#,##0.00 \"р.\"";

// Built once, on first use, by a function-local static whose initialisation C++ runs only once
// even across threads; entry i is autoformat i + 1.
const std::array<AutoFormatLook, 18>& Looks() {
  static const std::array<AutoFormatLook, 18> looks = [] {
    // Value-initialised so that every look starts with no flags, no colours and no lines before
    // the entries overwrite them.
    std::array<AutoFormatLook, 18> l{};
    const LineStyle thin = LineStyle::Continuous, dbl = LineStyle::Double;
    // 1-3: Classic.
    l[0] = {Look().Bold().Bottom(thin), Look(), Look().Bold(), Look().Bold().Top(thin), false};
    l[1] = {Look().Bold().Fill(kPurple).Font(kWhite), Look(), Look().Bold().Fill(kSilver),
            Look().Bold().Top(thin), false};
    l[2] = {Look().Bold().Italic().Fill(kNavy).Font(kWhite), Look().Fill(kSilver),
            Look().Bold().Fill(kSilver), Look().Bold().Top(dbl), true};
    // 4-6: Accounting.
    l[3] = {Look().Bold().Bottom(thin), Look().Format(kAccounting), Look(),
            Look().Bold().Top(thin).Bottom(dbl).Format(kAccounting), false};
    l[4] = {Look().Bold().Top(thin).Bottom(thin), Look().Format(kAccounting), Look(),
            Look().Top(thin).Bottom(dbl).Format(kAccounting), false};
    l[5] = {Look().Bold().Italic().Bottom(dbl), Look().Format(kCurrency), Look().Italic(),
            Look().Bold().Top(thin).Bottom(dbl).Format(kCurrency), false};
    // 7-9: Colorful.
    l[6] = {Look().Bold().Fill(kNavy).Font(kWhite), Look().Fill(kPaleBlue),
            Look().Bold().Fill(kTeal).Font(kWhite), Look().Bold().Fill(kNavy).Font(kWhite), false};
    l[7] = {Look().Bold().Fill(kMaroon).Font(kWhite), Look().Fill(kLightYellow),
            Look().Bold().Fill(kLightYellow), Look().Bold().Top(thin), true};
    l[8] = {Look().Bold().Fill(kBlack).Font(kWhite), Look().Fill(kTeal).Font(kWhite),
            Look().Bold().Fill(kTeal).Font(kWhite), Look().Bold().Fill(kBlack).Font(kWhite), false};
    // 10-12: List.
    l[9] = {Look().Bold().Fill(kNavy).Font(kWhite), Look().Fill(kLightGreen), Look(),
            Look().Bold().Top(thin), false};
    l[10] = {Look().Bold().Fill(kGray).Font(kWhite), Look().Fill(kSilver), Look(),
             Look().Bold().Top(dbl), false};
    l[11] = {Look().Bold().Bottom(thin), Look().Fill(kLightYellow), Look(), Look().Bold().Top(thin),
             true};
    // 13-14: 3D Effects.
    l[12] = {Look().Bold().Fill(kSilver).Top(thin).Bottom(thin), Look().Fill(kSilver),
             Look().Bold().Fill(kSilver), Look().Bold().Fill(kSilver).Top(thin), true};
    l[13] = {Look().Bold().Fill(kGray).Font(kWhite).Bottom(thin), Look().Fill(kSilver),
             Look().Bold().Fill(kGray).Font(kWhite), Look().Bold().Fill(kGray).Font(kWhite), true};
    // 15-16: Local formats, 17: Accounting 4, 18: Local format 3.
    l[14] = {Look().Bold().Fill(kLavender), Look(), Look().Bold(), Look().Bold().Top(thin), true};
    l[15] = {Look().Bold().Bottom(dbl), Look().Fill(kPaleBlue), Look().Bold(),
             Look().Bold().Top(dbl), false};
    l[16] = {Look().Bold().Top(thin).Bottom(thin), Look().Format(kCurrency), Look(),
             Look().Bold().Top(dbl).Format(kCurrency), false};
    l[17] = {Look().Bold().Fill(kTeal).Font(kWhite), Look().Fill(kLightGreen),
             Look().Bold().Fill(kLightGreen), Look().Bold().Top(thin).Bottom(thin), true};
    return l;
  }();
  return looks;
}

// Layers a look onto a style: only fields the look sets are written, so calling it twice, body
// then first column, lets the second override only what it names. Lines always get thin weight;
// only their style (continuous or double) comes from the look.
void ApplyLook(const Look& look, CellStyle& style) {
  if (look.bold) style.bold = true;
  if (look.italic) style.italic = true;
  if (look.fill) style.fill_rgb = *look.fill;
  if (look.font) style.font_rgb = *look.font;
  if (look.top != LineStyle::None) style.top = BorderLine{look.top, BorderWeight::Thin};
  if (look.bottom != LineStyle::None) style.bottom = BorderLine{look.bottom, BorderWeight::Thin};
  if (look.number_format) style.number_format = look.number_format;
}

}  // namespace

// Every cell of the area ends up stored, because Upsert creates empty cells, and gets a new style
// index; values are left alone.
void ApplyAutoFormat(Worksheet& sheet, const Area& area, int format) {
  // Accepts only 1 to 18, matching the 18 entries of Looks().
  if (format < 1 || format > 18) {
    throw HostError(HostErrorCode::ApplicationDefined,
                    "AutoFormat " + std::to_string(format) + " does not exist: use 1 to 18");
  }
  const AutoFormatLook& look = Looks()[format - 1];
  StyleTable& styles = sheet.Parent().Styles();
  CellStore& store = sheet.Store();
  // The same role applied to the same style gives the same result: remember it.
  std::unordered_map<uint64_t, uint32_t> cache;
  for (int r = area.first_row; r <= area.last_row; ++r) {
    bool header = r == area.first_row;
    // A two-row area has a header and one body row but no total row: with rows 1 and 2, row 2 is
    // the last row, yet Rows() is 2, so it takes the body or first-column look.
    bool total = !header && r == area.last_row && area.Rows() > 2;
    for (int c = area.first_column; c <= area.last_column; ++c) {
      // The header and total rows win over the first column: the first cell of the header row gets
      // role 0, not 2.
      int role = header ? 0 : total ? 3 : (c == area.first_column ? 2 : 1);
      bool left = c == area.first_column, right = c == area.last_column;
      bool top = header, bottom = r == area.last_row;
      // Bit 0 left, bit 1 right, bit 2 top, bit 3 bottom; formats without an outline use 0, so
      // edge cells share their cache entry with inner cells.
      int edges = look.outline ? (left | right << 1 | top << 2 | bottom << 3) : 0;
      Cell& cell = store.Upsert(r, c);
      // The key packs the cell's current style with role and edges; role takes bits 4 and 5 and
      // edges bits 0 to 3. For style 5, role 2 and edges 9 (left and bottom), the key is 1280 + 32
      // + 9 = 1321.
      uint64_t key = (static_cast<uint64_t>(cell.Style()) << 8) | (role << 4) | edges;
      auto it = cache.find(key);
      if (it == cache.end()) {
        CellStyle style = styles.Get(cell.Style());
        // The format replaces what an earlier autoformat set.
        style.bold.reset();
        style.italic.reset();
        style.fill_rgb.reset();
        style.font_rgb.reset();
        style.number_format.reset();
        const Look* role_look[] = {&look.header, &look.body, &look.first_column, &look.total};
        // The first column is drawn as a body cell first, so it takes the body fill and number
        // format unless its own look sets other ones.
        if (role == 2) ApplyLook(look.body, style);
        ApplyLook(*role_look[role], style);
        BorderLine thin{LineStyle::Continuous, BorderWeight::Thin};
        if (edges & 1) style.left = thin;
        if (edges & 2) style.right = thin;
        // The outline never replaces a line the look already put there, so a double line above a
        // total row stays double.
        if ((edges & 4) && !style.top) style.top = thin;
        if ((edges & 8) && !style.bottom) style.bottom = thin;
        // The cache holds the index Intern returns, so later cells with the same key reuse it
        // without building the style again.
        it = cache.emplace(key, styles.Intern(style)).first;
      }
      cell.SetStyle(it->second);
    }
  }
}

}  // namespace platform::excel
