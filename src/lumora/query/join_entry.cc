// Reading and writing join entries.
#include "lumora/query/join_entry.h"

#include "lumora/query/definition_list.h"

namespace lumora::query {

JoinEntry JoinEntry::Parse(std::string_view entry) {
  // Fields 1 to 7 fill the members in stored order, and the eighth, always empty field is not
  // read.
  return JoinEntry{EntryField(entry, 1), EntryField(entry, 2), EntryField(entry, 3),
                   EntryField(entry, 4), EntryField(entry, 5), EntryField(entry, 6),
                   EntryField(entry, 7)};
}

std::string JoinEntry::Format() const {
  // The trailing "" makes the join end with ",", for example ",a,все,b,id,=,id,".
  return JoinEntryFields({first_all_rows, first_alias, second_all_rows, second_alias, first_field,
                          op, second_field, ""});
}

}  // namespace lumora::query
