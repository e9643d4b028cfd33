// Writing and reading tab-separated clipboard text.
#include "app/desktop/tsv.h"

namespace app::desktop {

// Fields without a tab, line break, carriage return or quote are copied bare; any other field is
// wrapped in quotes with each inner quote doubled, so a"b becomes "a""b". Each row, the last one
// included, ends with "\n", and an empty grid gives "".
std::string WriteTsv(const TextGrid& rows) {
  std::string out;
  for (const auto& row : rows) {
    for (size_t i = 0; i < row.size(); ++i) {
      if (i > 0) out += '\t';
      const std::string& field = row[i];
      if (field.find_first_of("\t\n\r\"") == std::string::npos) {
        out += field;
        continue;
      }
      out += '"';
      for (char c : field) {
        if (c == '"') out += '"';
        out += c;
      }
      out += '"';
    }
    out += '\n';
  }
  return out;
}

// A single pass over the text: `field` collects the current field, `row` the finished fields of
// the current row, and `field_started` records whether the row has pending text, so that a final
// line end does not add an empty row.
TextGrid ReadTsv(std::string_view text) {
  TextGrid rows;
  std::vector<std::string> row;
  std::string field;
  size_t i = 0;
  bool field_started = false;
  auto end_row = [&] {
    row.push_back(std::move(field));
    field.clear();
    rows.push_back(std::move(row));
    row.clear();
    field_started = false;
  };
  while (i < text.size()) {
    char c = text[i];
    // A quote opens a quoted field only at the very start of a field; a quote later in a field is
    // kept as an ordinary character.
    if (c == '"' && !field_started) {
      // A quoted field runs to the next lone quote.
      ++i;
      while (i < text.size()) {
        if (text[i] == '"') {
          if (i + 1 < text.size() && text[i + 1] == '"') {
            field += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        field += text[i++];
      }
      // Characters after the closing quote and before the next tab or line end are added to the
      // same field, so "a"b reads as ab.
      field_started = true;
      continue;
    }
    if (c == '\t') {
      row.push_back(std::move(field));
      field.clear();
      field_started = false;
    } else if (c == '\n' || (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
      if (c == '\r') ++i;
      end_row();
    } else {
      field += c;
      field_started = true;
    }
    ++i;
  }
  // Ends the last row only when something is pending, so "a\n" gives one row ["a"], "a\t" gives
  // ["a", ""] and an empty text gives no rows.
  if (field_started || !row.empty()) end_row();
  return rows;
}

}  // namespace app::desktop
