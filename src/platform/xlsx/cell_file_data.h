// CellFileData: what the file layer attaches to a loaded cell whose markup the object model
// cannot hold (a formula's attributes and cached value, rich or inline text, ISO dates, extra
// attributes). It travels in CellExtra::file_data and is dropped by the model when the program
// writes the cell, so a cell that still has it is written back exactly as it was read.
#pragma once

#include <string>
#include <string_view>

namespace platform::xlsx {

struct CellFileData {
  std::string attributes;  // markup of attributes other than r, s and t (" cm=\"1\"")
  std::string type;        // the t attribute to write ("" for none)
  std::string inner;       // the cell's inner markup as read (<f>, <v>, <is>...); "" when the
                           // value is written from the model
  std::string rich;        // inner markup of the rich shared text the cell refers to
  int shared_group = -1;   // the shared formula group of a dependent cell

  bool Empty() const {
    return attributes.empty() && type.empty() && inner.empty() && rich.empty() && shared_group < 0;
  }
  // Fields joined by NUL characters, which XML text never holds.
  std::string Encode() const;
  static CellFileData Decode(std::string_view data);
};

}  // namespace platform::xlsx
