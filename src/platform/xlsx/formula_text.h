// Formula texts the file layer translates: list validation formulas between the file's form
// and the model's, and the relative references of shared formulas.
#pragma once

#include <string>
#include <string_view>

namespace platform::xlsx {

// A list in the file is a quoted text of entries joined by "," ("\"a,b\""); the model joins the
// entries by ";" ("a;b") and writes a reference or name with a leading "=".
std::string ListFormulaToModel(std::string_view file_text);
std::string ListFormulaToFile(std::string_view model_text);

// Moves the relative references of a shared formula's text by a dependent cell's offset from
// the master cell, as the host does ("A1+$B$1" moved one row down is "A2+$B$1"). A reference
// moved off the sheet becomes #REF!. Texts in quotes, sheet names and names stay.
std::string ShiftSharedFormula(std::string_view formula, int rows, int columns);

}  // namespace platform::xlsx
