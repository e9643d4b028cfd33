// The tokenizer of the workbook provider's SQL dialect: names plain or in [brackets],
// 'text' and "text", numbers, #date# literals and operators, each with its position.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/adodb/ado_error.h"

namespace platform::adodb {

enum class TokenKind {
  Name,        // a plain name or keyword: letters of any alphabet, digits, "_", "$"
  QuotedName,  // [name]: text holds the name without brackets
  Text,        // 'text' or "text": text holds the value, doubled quotes undone
  Number,      // text holds the digits as written
  Date,        // #...#: text holds what stands between the "#" signs
  Symbol,      // an operator or punctuation: = <> < > <= >= + - * / \ ^ & ( ) , . ! ;
  End,
};

struct Token {
  TokenKind kind = TokenKind::End;
  std::string text;
  int line = 1;    // 1-based
  int column = 1;  // 1-based, counted in characters
};

// Splits `sql` into tokens ending with an End token. Throws AdoError with the position for
// an unterminated quote, bracket or date literal, and for a character the dialect does not
// use.
std::vector<Token> Tokenize(std::string_view sql);

// The kind of literal a position of SQL text lies in.
enum class LiteralKind {
  None,          // outside any literal
  SingleQuoted,  // 'text'
  DoubleQuoted,  // "text"
  Bracketed,     // [name]
  Date,          // #date#
};

// Tells, for increasing offsets of one SQL text, which literal each lies in, by the rules
// Tokenize follows ("[" to "]", quotes with doubled quotes inside, "#" to "#" on one line).
// Text the dialect would refuse (macro parameters in braces) is passed over, never an error.
class LiteralScanner {
 public:
  explicit LiteralScanner(std::string_view sql) : sql_(sql) {}
  // The literal the character at `offset` lies in; offsets must not decrease from one call to
  // the next, and a position inside a doubled quote is taken as its second quote.
  LiteralKind At(size_t offset);

 private:
  std::string_view sql_;
  size_t pos_ = 0;
  LiteralKind state_ = LiteralKind::None;
};

// The error for a fault of the text at `line` and `column`, every syntax error of the dialect
// worded alike: "Syntax error at line L, column C: " + `what` + ".".
AdoError SyntaxError(int line, int column, const std::string& what);

// What a token looks like in a message: "'FROM'", or "the end of the statement".
std::string Describe(const Token& token);

}  // namespace platform::adodb
