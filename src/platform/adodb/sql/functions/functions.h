// The functions and the collation that translated SQL calls on a SQLite connection: the
// dialect's text, conversion, number and date functions (jet_*), FIRST/LAST, LIKE with both
// wildcard sets, and TEXT_CI, the case-insensitive text order for every alphabet.
#pragma once

struct sqlite3;

namespace platform::adodb {

// Installs everything on `db`. Throws AdoError when SQLite refuses a registration.
void RegisterHostFunctions(sqlite3* db);

// Compares two UTF-8 texts as TEXT_CI does: <0, 0 or >0. Case is ignored by full Unicode
// rules; accents and letters of other alphabets still differ.
int CompareText(const char* a, int a_length, const char* b, int b_length);

}  // namespace platform::adodb
