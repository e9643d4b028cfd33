// Statement part of the SQL parser: SELECT, FROM with joins, WHERE, GROUP BY, HAVING,
// UNION and ORDER BY; and the parser's token helpers.
#include "platform/adodb/ado_error.h"
#include "platform/adodb/sql/parser.h"
#include "platform/excel/unicode.h"

namespace platform::adodb {

// A fresh Parser is used for each statement; its constructor tokenizes the whole text before
// parsing starts.
std::unique_ptr<SelectStatement> ParseSelect(std::string_view sql) {
  Parser parser(sql);
  return parser.ParseStatement();
}

std::unique_ptr<SelectStatement> Parser::ParseStatement() {
  // The statement must start with SELECT and may be followed by at most one ";" before the end.
  // Otherwise the error points at the first leftover token.
  if (!PeekKeyword("SELECT")) Fail(Peek(), "SELECT");
  auto statement = ParseSelectStatement();
  AcceptSymbol(";");
  if (Peek().kind != TokenKind::End) Fail(Peek(), "the end of the statement");
  return statement;
}

std::unique_ptr<SelectStatement> Parser::ParseSelectStatement() {
  auto statement = std::make_unique<SelectStatement>();
  statement->cores.push_back(ParseCore());
  // union_all gets one flag per UNION, so it has one entry fewer than cores: union_all[i] says
  // whether cores[i + 1] was joined with ALL.
  while (AcceptKeyword("UNION")) {
    statement->union_all.push_back(AcceptKeyword("ALL"));
    if (!PeekKeyword("SELECT")) Fail(Peek(), "SELECT after UNION");
    statement->cores.push_back(ParseCore());
  }
  // ORDER BY is read after the last core, so it orders the whole union. An item without DESC is
  // ascending.
  if (AcceptKeyword("ORDER")) {
    ExpectKeyword("BY");
    do {
      OrderItem item;
      item.expr = ParseExpression();
      if (AcceptKeyword("DESC")) {
        item.descending = true;
      } else {
        AcceptKeyword("ASC");
      }
      statement->order_by.push_back(std::move(item));
    } while (AcceptSymbol(","));
  }
  return statement;
}

SelectCore Parser::ParseCore() {
  SelectCore core;
  // The position is taken before SELECT is consumed, so it points at the keyword.
  core.line = Peek().line;
  core.column = Peek().column;
  ExpectKeyword("SELECT");
  // DISTINCTROW is read as DISTINCT. An explicit ALL is the default and sets nothing.
  if (AcceptKeyword("DISTINCT") || AcceptKeyword("DISTINCTROW")) {
    core.distinct = true;
  } else {
    AcceptKeyword("ALL");
  }
  if (AcceptKeyword("TOP")) {
    const Token& count = Peek();
    // TOP takes only a number token, read with std::stod; PERCENT after it marks the count as a
    // percentage.
    if (count.kind != TokenKind::Number) Fail(count, "a number after TOP");
    core.top = std::stod(Next().text);
    if (AcceptKeyword("PERCENT")) core.top_percent = true;
  }
  ParseSelectList(core);
  // Each comma-separated FROM item may be a whole chain of joins.
  if (AcceptKeyword("FROM")) {
    do {
      core.from.push_back(ParseFromItem());
    } while (AcceptSymbol(","));
  }
  if (AcceptKeyword("WHERE")) core.where = ParseExpression();
  if (AcceptKeyword("GROUP")) {
    ExpectKeyword("BY");
    do {
      core.group_by.push_back(ParseExpression());
    } while (AcceptSymbol(","));
  }
  if (AcceptKeyword("HAVING")) core.having = ParseExpression();
  return core;
}

void Parser::ParseSelectList(SelectCore& core) {
  do {
    SelectItem item;
    const Token& at = Peek();
    // A bare * is an item of its own with no alias; a qualified t.* arrives through
    // ParseExpression as a Star.
    if (PeekSymbol("*")) {
      Next();
      item.expr = MakeExpr(ExprKind::Star, at);
    } else {
      item.expr = ParseExpression();
      // Select items need AS before an alias, so in SELECT a b the b is left unread and the
      // statement then fails at it.
      item.alias = ParseAlias(/*require_as=*/true);
    }
    core.items.push_back(std::move(item));
  } while (AcceptSymbol(","));
}

std::string Parser::ParseAlias(bool require_as) {
  // The candidates are a quoted name, an unreserved name, or, after AS only, a text literal as in
  // AS 'Total'. Without AS, a name is taken only where require_as is false (FROM t x) and is
  // otherwise left unread.
  bool has_as = AcceptKeyword("AS");
  const Token& token = Peek();
  if (token.kind == TokenKind::QuotedName ||
      (token.kind == TokenKind::Name && !IsReserved(token)) ||
      (has_as && token.kind == TokenKind::Text)) {
    if (!has_as && (require_as || token.kind == TokenKind::Text)) return "";
    return Next().text;
  }
  // AS followed by anything else is an error.
  if (has_as) Fail(token, "a name after AS");
  return "";
}

TableRefPtr Parser::ParseFromItem() {
  TableRefPtr left = ParseTablePrimary();
  // Joins fold to the left: a JOIN b ON p JOIN c ON q becomes ((a JOIN b) JOIN c), each earlier
  // join becoming the left side of the next.
  for (int joins = 1;; ++joins) {
    const Token& at = Peek();
    JoinType type;
    if (AcceptKeyword("INNER")) {
      type = JoinType::Inner;
    } else if (AcceptKeyword("LEFT")) {
      type = JoinType::Left;
      AcceptKeyword("OUTER");
    } else if (AcceptKeyword("RIGHT")) {
      type = JoinType::Right;
      AcceptKeyword("OUTER");
    } else if (AcceptKeyword("FULL")) {
      type = JoinType::Full;
      AcceptKeyword("OUTER");
    } else if (AcceptKeyword("OUTER")) {
      type = JoinType::Full;  // a lone OUTER JOIN keeps the rows of both sides
    } else if (PeekKeyword("JOIN")) {
      type = JoinType::Inner;
    } else {
      return left;
    }
    // The check comes after the type word is consumed but reports at that word. Every join
    // requires an ON condition.
    if (joins > kMaxNesting) FailNesting(at);  // each join nests the joins before it
    ExpectKeyword("JOIN");
    auto join = std::make_unique<TableRef>();
    join->kind = TableRef::Kind::Join;
    join->line = at.line;
    join->column = at.column;
    join->join = type;
    join->left = std::move(left);
    join->right = ParseTablePrimary();
    ExpectKeyword("ON");
    join->on = ParseExpression();
    left = std::move(join);
  }
}

TableRefPtr Parser::ParseTablePrimary() {
  const Token& at = Peek();
  Nesting nesting(*this, at);
  auto ref = std::make_unique<TableRef>();
  ref->line = at.line;
  ref->column = at.column;
  // Inside parentheses, a SELECT is a derived table whose alias needs no AS. Anything else is a
  // table or join chain in parentheses, returned itself with its parenthesized flag set, and the
  // TableRef made above is dropped.
  if (PeekSymbol("(")) {
    Next();
    if (PeekKeyword("SELECT")) {
      ref->kind = TableRef::Kind::Subquery;
      ref->subquery = ParseSelectStatement();
      ExpectSymbol(")");
      ref->alias = ParseAlias(/*require_as=*/false);
      return ref;
    }
    TableRefPtr inner = ParseFromItem();
    ExpectSymbol(")");
    inner->parenthesized = true;
    return inner;
  }
  // A quoted name may spell a reserved word; a bare one may not.
  if (at.kind == TokenKind::QuotedName || (at.kind == TokenKind::Name && !IsReserved(at))) {
    ref->kind = TableRef::Kind::Named;
    ref->name = Next().text;
    ref->alias = ParseAlias(/*require_as=*/false);
    return ref;
  }
  Fail(at, "a table name");
}

const Token& Parser::Peek(size_t ahead) const {
  // Lookahead past the end is clamped to the last token, so peeking never leaves the vector.
  size_t index = std::min(pos_ + ahead, tokens_.size() - 1);
  return tokens_[index];
}

// Returns a copy and never moves past the last token, so repeated Next() at the end keeps yielding
// it.
Token Parser::Next() {
  Token token = Peek();
  if (pos_ < tokens_.size() - 1) ++pos_;
  return token;
}

bool Parser::IsKeyword(const Token& token, std::string_view keyword) {
  // Only bare names match, in any letter case; a quoted name never counts as a keyword.
  return token.kind == TokenKind::Name && excel::EqualsIgnoreCase(token.text, keyword);
}

bool Parser::IsReserved(const Token& token) {
  // These words may not be a bare table, column or alias name. TRUE and FALSE are not among them;
  // ParsePrimary recognises them first.
  static constexpr std::string_view kReserved[] = {
      "SELECT", "FROM",    "WHERE",    "GROUP",       "BY",   "HAVING",  "ORDER", "UNION", "ALL",
      "AS",     "ON",      "JOIN",     "INNER",       "LEFT", "RIGHT",   "OUTER", "FULL",  "AND",
      "OR",     "NOT",     "XOR",      "EQV",         "IMP",  "MOD",     "LIKE",  "IN",    "IS",
      "NULL",   "BETWEEN", "DISTINCT", "DISTINCTROW", "TOP",  "PERCENT", "ASC",   "DESC",  "EXISTS",
  };
  if (token.kind != TokenKind::Name) return false;
  for (std::string_view keyword : kReserved) {
    if (IsKeyword(token, keyword)) return true;
  }
  return false;
}

bool Parser::AcceptKeyword(std::string_view keyword) {
  if (!PeekKeyword(keyword)) return false;
  Next();
  return true;
}

void Parser::ExpectKeyword(std::string_view keyword) {
  if (!AcceptKeyword(keyword)) Fail(Peek(), std::string(keyword));
}

bool Parser::PeekSymbol(std::string_view symbol, size_t ahead) const {
  const Token& token = Peek(ahead);
  return token.kind == TokenKind::Symbol && token.text == symbol;
}

bool Parser::AcceptSymbol(std::string_view symbol) {
  if (!PeekSymbol(symbol)) return false;
  Next();
  return true;
}

void Parser::ExpectSymbol(std::string_view symbol) {
  if (!AcceptSymbol(symbol)) Fail(Peek(), "'" + std::string(symbol) + "'");
}

// Every syntax error reads "expected X but found Y", at the token's line and column.
void Parser::Fail(const Token& at, const std::string& expected) const {
  throw SyntaxError(at.line, at.column, "expected " + expected + " but found " + Describe(at));
}

// Only the kind and position are set; the caller fills in the rest.
ExprPtr Parser::MakeExpr(ExprKind kind, const Token& at) {
  auto expr = std::make_unique<Expr>();
  expr->kind = kind;
  expr->line = at.line;
  expr->column = at.column;
  return expr;
}

}  // namespace platform::adodb
