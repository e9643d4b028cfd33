// Field and Fields: the columns of a recordset's current record, as the host names them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/adodb/data_type.h"
#include "platform/excel/variant.h"

namespace platform::adodb {

class Recordset;

// One column of a recordset. Value reads the current record; it is Null for a missing value.
class Field {
 public:
  Field(const Recordset& recordset, int index) : recordset_(&recordset), index_(index) {}
  const std::string& Name() const;
  DataType Type() const;
  // The field's value in the current record. Throws AdoError at BOF or EOF, or when the
  // recordset is closed.
  excel::Variant Value() const;

 private:
  const Recordset* recordset_;
  int index_;
};

// The fields of a recordset, in the order of the query's select list.
class Fields {
 public:
  explicit Fields(const Recordset& recordset) : recordset_(&recordset) {}
  int Count() const;
  // 0-based, as the host's Fields(i). Throws AdoError outside 0..Count-1.
  Field Item(int index) const;
  // By name without regard to case. Throws AdoError naming the field when there is none.
  Field Item(std::string_view name) const;

 private:
  const Recordset* recordset_;
};

}  // namespace platform::adodb
