// The functions and the collation that translated SQL calls on a SQLite connection: the
// dialect's text, conversion, number and date functions (jet_*), FIRST/LAST, LIKE with both
// wildcard sets, and TEXT_CI, the case-insensitive text order for every alphabet.
#pragma once

#include <span>
#include <string>
#include <vector>

struct sqlite3;

namespace platform::adodb {

struct HostFunction;
struct Implementation;

// Installs the collation and every host function of the catalogue on `db`. Throws AdoError
// when SQLite refuses a registration, or when the implementations do not match the
// catalogue (see CheckImplementations).
void RegisterHostFunctions(sqlite3* db);

// Compares two UTF-8 texts as TEXT_CI does: <0, 0 or >0. Case is ignored by full Unicode
// rules; accents and letters of other alphabets still differ.
int CompareText(const char* a, int a_length, const char* b, int b_length);

// What keeps `implementations` from matching `catalogue` one to one: a catalogue entry
// without an implementation or with two, an implementation of no entry, an aggregate
// implemented as a scalar function or the other way round. One sentence per fault; empty
// when they match.
std::vector<std::string> CheckImplementations(std::span<const HostFunction> catalogue,
                                              std::span<const Implementation> implementations);

// The implementations of every category together, as RegisterHostFunctions installs them.
std::span<const Implementation> AllImplementations();

}  // namespace platform::adodb
