// The parser of the workbook provider's SQL dialect: turns SELECT text into a syntax tree.
// Statements are parsed in parse_select.cc, expressions and literals in parse_expression.cc.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/adodb/sql/ast.h"
#include "platform/adodb/sql/tokenizer.h"

namespace platform::adodb {

// How deep a statement may nest: parentheses, function calls, subqueries, NOT and signs, and
// joins each count one level. The bound keeps the parser's own recursion and the SQL it hands
// to SQLite (whose parser has a fixed stack) within reach; the host's provider refuses deeply
// nested expressions as "too complex" too.
inline constexpr int kMaxNesting = 32;

// Parses one SELECT statement (an optional trailing ";" is allowed). Throws AdoError
// "Syntax error at line L, column C: ..." naming what was expected and what was found, or
// "... the statement is nested more than 32 levels deep." Long flat chains of one operator
// (thousands of OR terms or additions) are no nesting: they become balanced trees.
std::unique_ptr<SelectStatement> ParseSelect(std::string_view sql);

// Reads the text between the "#" signs of a date literal: m/d/yyyy, yyyy-mm-dd or
// dd.mm.yyyy, each with an optional time hh:mm[:ss] [AM|PM], or a time alone. Returns
// false when the text is no date.
bool ParseDateLiteral(std::string_view text, double* serial, bool* has_time);

// The recursive-descent parser behind ParseSelect; its methods are split between the
// statement file and the expression file.
class Parser {
 public:
  explicit Parser(std::string_view sql) : tokens_(Tokenize(sql)) {}
  std::unique_ptr<SelectStatement> ParseStatement();

 private:
  // Statements (parse_select.cc).
  std::unique_ptr<SelectStatement> ParseSelectStatement();
  SelectCore ParseCore();
  void ParseSelectList(SelectCore& core);
  TableRefPtr ParseFromItem();
  TableRefPtr ParseTablePrimary();
  std::string ParseAlias(bool require_as);

  // Expressions (parse_expression.cc), lowest precedence first.
  ExprPtr ParseExpression();
  ExprPtr ParseEqv();
  ExprPtr ParseXor();
  ExprPtr ParseOr();
  ExprPtr ParseAnd();
  ExprPtr ParseNot();
  ExprPtr ParseComparison();
  ExprPtr ParseConcat();
  ExprPtr ParseAdditive();
  ExprPtr ParseMod();
  ExprPtr ParseIntDiv();
  ExprPtr ParseMultiplicative();
  ExprPtr ParseUnary();
  ExprPtr ParsePower();
  ExprPtr ParsePrimary();
  ExprPtr ParseNameReference(std::string first, const Token& at);
  ExprPtr ParseCall(const Token& name);
  // Joins the operands of one precedence level, op[i] standing before operands[i + 1]. A
  // short chain stays left-deep (evaluated left to right, as written); a long one becomes a
  // tree of logarithmic depth (see parse_expression.cc). Fails at `at` when the chain can
  // be neither.
  ExprPtr MakeChain(std::vector<ExprPtr> operands, std::vector<std::string> ops, const Token& at);

  // One precedence level: operands read by `operand`, joined by the given keywords and
  // symbols, made into a chain.
  ExprPtr ParseLevel(ExprPtr (Parser::*operand)(), std::initializer_list<std::string_view> keywords,
                     std::initializer_list<std::string_view> symbols);
  // Counts one level of nesting while it lives; fails past kMaxNesting.
  class Nesting {
   public:
    Nesting(Parser& parser, const Token& at);
    ~Nesting() { --parser_.depth_; }
    Nesting(const Nesting&) = delete;
    Nesting& operator=(const Nesting&) = delete;

   private:
    Parser& parser_;
  };
  [[noreturn]] void FailNesting(const Token& at) const;

  // Token helpers.
  const Token& Peek(size_t ahead = 0) const;
  Token Next();
  static bool IsKeyword(const Token& token, std::string_view keyword);
  static bool IsReserved(const Token& token);
  bool PeekKeyword(std::string_view keyword, size_t ahead = 0) const {
    return IsKeyword(Peek(ahead), keyword);
  }
  bool AcceptKeyword(std::string_view keyword);
  void ExpectKeyword(std::string_view keyword);
  bool PeekSymbol(std::string_view symbol, size_t ahead = 0) const;
  bool AcceptSymbol(std::string_view symbol);
  void ExpectSymbol(std::string_view symbol);
  [[noreturn]] void Fail(const Token& at, const std::string& expected) const;
  static ExprPtr MakeExpr(ExprKind kind, const Token& at);

  std::vector<Token> tokens_;
  size_t pos_ = 0;
  int depth_ = 0;
};

}  // namespace platform::adodb
