// DataType: the host's field type codes, as recordset fields report them in Type.
#pragma once

namespace platform::adodb {

enum class DataType : int {
  Integer = 3,     // adInteger: counts, CLng/CInt results, integer literals
  Double = 5,      // adDouble: numbers
  Date = 7,        // adDate: dates (values are Variant dates, serial days)
  Boolean = 11,    // adBoolean
  VarWChar = 202,  // adVarWChar: text
};

}  // namespace platform::adodb
