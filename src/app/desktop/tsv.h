// Tab-separated text, the clipboard format spreadsheet programs exchange cells in: fields
// holding a tab, line break or quote are quoted, quotes doubled.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace app::desktop {

using TextGrid = std::vector<std::vector<std::string>>;

// Rows end with "\n" (a trailing one after the last row too, as spreadsheet programs write).
std::string WriteTsv(const TextGrid& rows);
// Accepts "\n" and "\r\n" line ends; a final line end adds no empty row. Quoted fields may
// hold tabs and line breaks; an unclosed quote runs to the end of the text.
TextGrid ReadTsv(std::string_view text);

}  // namespace app::desktop
