// Expression part of the SQL parser: operators by the dialect's precedence (lowest first:
// Imp, Eqv, Xor, Or, And, Not, comparisons, &, + -, Mod, \, * /, unary -, ^), literals,
// names, function calls and subqueries.
#include <charconv>
#include <cmath>

#include "platform/adodb/ado_error.h"
#include "platform/adodb/sql/parser.h"
#include "platform/excel/conversions.h"
#include "platform/excel/unicode.h"

namespace platform::adodb {
namespace {

ExprPtr MakeBinary(std::string op, ExprPtr left, ExprPtr right) {
  auto expr = std::make_unique<Expr>();
  expr->kind = ExprKind::Binary;
  expr->line = left->line;
  expr->column = left->column;
  expr->op = std::move(op);
  expr->args.push_back(std::move(left));
  expr->args.push_back(std::move(right));
  return expr;
}

// Chains up to this many operands stay left-deep, exactly as written; a longer one (generated
// SQL: thousands of OR terms or additions) is regrouped into a balanced tree, which gives the
// same result for these operators and keeps the depth of the tree, of the recursion over it
// and of the SQL handed to SQLite logarithmic. (A long chain mixing texts and numbers under
// "+" could group differently from left to right; no such chain has been seen in practice.)
constexpr size_t kLeftDeepChain = 16;

bool Associative(const std::string& op) {
  return op == "OR" || op == "AND" || op == "XOR" || op == "EQV" || op == "&" || op == "+" ||
         op == "*";
}

// The operands first..last joined by their operators, ops[i] standing before operands[i + 1],
// split in the middle at every level. Under "+" and "-" the right half is a group of its own:
// a - b - c + d becomes (a - b) - (c - d), the signs inside a subtracted group reversed
// (`negated`), so that the value stays the same.
ExprPtr Balanced(std::vector<ExprPtr>& operands, const std::vector<std::string>& ops,
                 bool additive, size_t first, size_t last, bool negated) {
  if (first == last) return std::move(operands[first]);
  size_t middle = first + (last - first) / 2;
  ExprPtr left = Balanced(operands, ops, additive, first, middle, negated);
  const std::string& joining = ops[middle];
  if (!additive) {
    return MakeBinary(joining, std::move(left),
                      Balanced(operands, ops, additive, middle + 1, last, false));
  }
  bool minus = joining == "-";
  ExprPtr right = Balanced(operands, ops, additive, middle + 1, last, minus);
  return MakeBinary(minus != negated ? "-" : "+", std::move(left), std::move(right));
}

bool ReadInt(std::string_view text, int* out) {
  if (text.empty() || text.size() > 4) return false;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), *out);
  return ec == std::errc() && ptr == text.data() + text.size();
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// Splits "a<sep>b<sep>c" into three integers.
bool ReadTriple(std::string_view text, char sep, int* a, int* b, int* c) {
  size_t p1 = text.find(sep);
  if (p1 == std::string_view::npos) return false;
  size_t p2 = text.find(sep, p1 + 1);
  if (p2 == std::string_view::npos) return false;
  return ReadInt(text.substr(0, p1), a) && ReadInt(text.substr(p1 + 1, p2 - p1 - 1), b) &&
         ReadInt(text.substr(p2 + 1), c);
}

bool ValidDate(int year, int month, int day) {
  if (month < 1 || month > 12 || day < 1) return false;
  int y, m, d;
  excel::YmdFromSerial(excel::SerialFromYmd(year, month, day), &y, &m, &d);
  return m == month && d == day;
}

int FullYear(int year, size_t digits) {
  if (digits > 2) return year;
  return year < 30 ? 2000 + year : 1900 + year;
}

// "hh:mm[:ss] [AM|PM]" as a fraction of a day.
bool ReadTime(std::string_view text, double* fraction) {
  text = TrimBlanks(text);
  int add_hours = 0;
  bool twelve_hour = false;
  if (text.size() >= 2) {
    std::string tail = excel::UpperCase(text.substr(text.size() - 2));
    if (tail == "AM" || tail == "PM") {
      twelve_hour = true;
      add_hours = tail == "PM" ? 12 : 0;
      text = TrimBlanks(text.substr(0, text.size() - 2));
    }
  }
  size_t c1 = text.find(':');
  if (c1 == std::string_view::npos) return false;
  size_t c2 = text.find(':', c1 + 1);
  int hh, mm, ss = 0;
  if (!ReadInt(text.substr(0, c1), &hh)) return false;
  if (c2 == std::string_view::npos) {
    if (!ReadInt(text.substr(c1 + 1), &mm)) return false;
  } else if (!ReadInt(text.substr(c1 + 1, c2 - c1 - 1), &mm) ||
             !ReadInt(text.substr(c2 + 1), &ss)) {
    return false;
  }
  if (twelve_hour) {
    if (hh < 1 || hh > 12) return false;
    hh = hh % 12 + add_hours;
  }
  if (hh > 23 || mm > 59 || ss > 59) return false;
  *fraction = (hh * 3600 + mm * 60 + ss) / 86400.0;
  return true;
}

}  // namespace

bool ParseDateLiteral(std::string_view text, double* serial, bool* has_time) {
  text = TrimBlanks(text);
  std::string_view date = text, time;
  if (size_t blank = text.find(' '); blank != std::string_view::npos) {
    date = text.substr(0, blank);
    time = text.substr(blank + 1);
  }
  double fraction = 0;
  *has_time = false;
  if (date.find(':') != std::string_view::npos) {  // a time alone
    if (!ReadTime(text, &fraction)) return false;
    *serial = fraction;
    *has_time = true;
    return true;
  }
  int a, b, c, year, month, day;
  if (ReadTriple(date, '/', &a, &b, &c)) {  // m/d/yyyy
    month = a;
    day = b;
    year = FullYear(c, date.size() - date.rfind('/') - 1);
  } else if (ReadTriple(date, '-', &a, &b, &c)) {  // yyyy-mm-dd
    year = a;
    month = b;
    day = c;
  } else if (ReadTriple(date, '.', &a, &b, &c)) {  // dd.mm.yyyy
    day = a;
    month = b;
    year = FullYear(c, date.size() - date.rfind('.') - 1);
  } else {
    return false;
  }
  if (!ValidDate(year, month, day)) return false;
  if (!time.empty()) {
    if (!ReadTime(time, &fraction)) return false;
    *has_time = true;
  }
  *serial = excel::SerialFromYmd(year, month, day) + fraction;
  return true;
}

Parser::Nesting::Nesting(Parser& parser, const Token& at) : parser_(parser) {
  if (++parser_.depth_ > kMaxNesting) {
    --parser_.depth_;
    parser_.FailNesting(at);
  }
}

void Parser::FailNesting(const Token& at) const {
  throw AdoError("Syntax error at line " + std::to_string(at.line) + ", column " +
                     std::to_string(at.column) + ": the statement is nested more than " +
                     std::to_string(kMaxNesting) + " levels deep.",
                 at.line, at.column);
}

ExprPtr Parser::MakeChain(std::vector<ExprPtr> operands, std::vector<std::string> ops,
                          const Token& at) {
  if (operands.size() <= kLeftDeepChain) {
    ExprPtr left = std::move(operands[0]);
    for (size_t i = 1; i < operands.size(); ++i) {
      left = MakeBinary(std::move(ops[i - 1]), std::move(left), std::move(operands[i]));
    }
    return left;
  }
  bool same = true, additive = true;
  for (const std::string& op : ops) {
    same = same && op == ops.front();
    additive = additive && (op == "+" || op == "-");
  }
  if (!additive && !(same && Associative(ops.front()))) FailNesting(at);
  return Balanced(operands, ops, additive, 0, operands.size() - 1, false);
}

ExprPtr Parser::ParseLevel(ExprPtr (Parser::*operand)(),
                           std::initializer_list<std::string_view> keywords,
                           std::initializer_list<std::string_view> symbols) {
  const Token at = Peek();
  std::vector<ExprPtr> operands;
  std::vector<std::string> ops;
  operands.push_back((this->*operand)());
  while (true) {
    std::string op;
    for (std::string_view keyword : keywords) {
      if (PeekKeyword(keyword)) op = keyword;
    }
    for (std::string_view symbol : symbols) {
      if (PeekSymbol(symbol)) op = symbol;
    }
    if (op.empty()) break;
    Next();
    ops.push_back(std::move(op));
    operands.push_back((this->*operand)());
  }
  if (operands.size() == 1) return std::move(operands[0]);
  return MakeChain(std::move(operands), std::move(ops), at);
}

ExprPtr Parser::ParseExpression() {
  Nesting nesting(*this, Peek());
  return ParseLevel(&Parser::ParseEqv, {"IMP"}, {});
}

ExprPtr Parser::ParseEqv() { return ParseLevel(&Parser::ParseXor, {"EQV"}, {}); }

ExprPtr Parser::ParseXor() { return ParseLevel(&Parser::ParseOr, {"XOR"}, {}); }

ExprPtr Parser::ParseOr() { return ParseLevel(&Parser::ParseAnd, {"OR"}, {}); }

ExprPtr Parser::ParseAnd() { return ParseLevel(&Parser::ParseNot, {"AND"}, {}); }

ExprPtr Parser::ParseNot() {
  if (PeekKeyword("NOT")) {
    Token at = Next();
    Nesting nesting(*this, at);
    ExprPtr expr = MakeExpr(ExprKind::Unary, at);
    expr->op = "NOT";
    expr->args.push_back(ParseNot());
    return expr;
  }
  return ParseComparison();
}

ExprPtr Parser::ParseComparison() {
  ExprPtr left = ParseConcat();
  for (int chained = 1;; ++chained) {
    const Token& at = Peek();
    // a = b = c ... nests to the left; the check waits for a following operator.
    if (chained > kMaxNesting && at.kind != TokenKind::End) {
      const bool more = (at.kind == TokenKind::Symbol && at.text.find_first_of("=<>!") == 0) ||
                        PeekKeyword("LIKE") || PeekKeyword("IN") || PeekKeyword("BETWEEN") ||
                        PeekKeyword("IS") || PeekKeyword("NOT");
      if (more) FailNesting(at);
    }
    if (at.kind == TokenKind::Symbol &&
        (at.text == "=" || at.text == "<>" || at.text == "!=" || at.text == "<" ||
         at.text == ">" || at.text == "<=" || at.text == ">=")) {
      std::string op = Next().text;
      if (op == "!=") op = "<>";
      left = MakeBinary(op, std::move(left), ParseConcat());
      continue;
    }
    bool negated = false;
    size_t keyword_at = 0;
    if (PeekKeyword("NOT") && (PeekKeyword("LIKE", 1) || PeekKeyword("IN", 1) ||
                               PeekKeyword("BETWEEN", 1))) {
      negated = true;
      keyword_at = 1;
    }
    if (PeekKeyword("LIKE", keyword_at)) {
      Token op_token = Peek(keyword_at);
      pos_ += keyword_at + 1;
      ExprPtr expr = MakeExpr(ExprKind::Like, op_token);
      expr->negated = negated;
      expr->args.push_back(std::move(left));
      expr->args.push_back(ParseConcat());
      left = std::move(expr);
    } else if (PeekKeyword("BETWEEN", keyword_at)) {
      Token op_token = Peek(keyword_at);
      pos_ += keyword_at + 1;
      ExprPtr expr = MakeExpr(ExprKind::Between, op_token);
      expr->negated = negated;
      expr->args.push_back(std::move(left));
      expr->args.push_back(ParseConcat());
      ExpectKeyword("AND");
      expr->args.push_back(ParseConcat());
      left = std::move(expr);
    } else if (PeekKeyword("IN", keyword_at)) {
      Token op_token = Peek(keyword_at);
      pos_ += keyword_at + 1;
      ExprPtr expr = MakeExpr(ExprKind::In, op_token);
      expr->negated = negated;
      expr->args.push_back(std::move(left));
      ExpectSymbol("(");
      if (PeekKeyword("SELECT")) {
        expr->subquery = ParseSelectStatement();
      } else {
        do {
          expr->args.push_back(ParseExpression());
        } while (AcceptSymbol(","));
      }
      ExpectSymbol(")");
      left = std::move(expr);
    } else if (PeekKeyword("IS")) {
      Token op_token = Next();
      ExprPtr expr = MakeExpr(ExprKind::IsNull, op_token);
      expr->negated = AcceptKeyword("NOT");
      ExpectKeyword("NULL");
      expr->args.push_back(std::move(left));
      left = std::move(expr);
    } else {
      return left;
    }
  }
}

ExprPtr Parser::ParseConcat() { return ParseLevel(&Parser::ParseAdditive, {}, {"&"}); }

ExprPtr Parser::ParseAdditive() { return ParseLevel(&Parser::ParseMod, {}, {"+", "-"}); }

ExprPtr Parser::ParseMod() { return ParseLevel(&Parser::ParseIntDiv, {"MOD"}, {}); }

ExprPtr Parser::ParseIntDiv() { return ParseLevel(&Parser::ParseMultiplicative, {}, {"\\"}); }

ExprPtr Parser::ParseMultiplicative() {
  return ParseLevel(&Parser::ParseUnary, {}, {"*", "/"});
}

ExprPtr Parser::ParseUnary() {
  if (PeekSymbol("-") || PeekSymbol("+")) {
    Token at = Next();
    Nesting nesting(*this, at);
    ExprPtr expr = MakeExpr(ExprKind::Unary, at);
    expr->op = at.text;
    expr->args.push_back(ParseUnary());
    return expr;
  }
  return ParsePower();
}

ExprPtr Parser::ParsePower() { return ParseLevel(&Parser::ParsePrimary, {}, {"^"}); }

ExprPtr Parser::ParsePrimary() {
  const Token at = Peek();
  switch (at.kind) {
    case TokenKind::Number: {
      Next();
      ExprPtr expr = MakeExpr(ExprKind::Number, at);
      expr->text = at.text;
      expr->number = std::stod(at.text);
      return expr;
    }
    case TokenKind::Text: {
      Next();
      ExprPtr expr = MakeExpr(ExprKind::Text, at);
      expr->text = at.text;
      return expr;
    }
    case TokenKind::Date: {
      ExprPtr expr = MakeExpr(ExprKind::Date, at);
      if (!ParseDateLiteral(at.text, &expr->number, &expr->has_time)) {
        Fail(at, "a date such as #12/31/2013#, #2013-12-31# or #31.12.2013#");
      }
      Next();
      return expr;
    }
    case TokenKind::QuotedName:
      Next();
      return ParseNameReference(at.text, at);
    case TokenKind::Name: {
      if (PeekKeyword("NULL")) {
        Next();
        return MakeExpr(ExprKind::Null, at);
      }
      if (PeekKeyword("TRUE") || PeekKeyword("FALSE")) {
        Next();
        ExprPtr expr = MakeExpr(ExprKind::Boolean, at);
        expr->boolean = IsKeyword(at, "TRUE");
        return expr;
      }
      if (PeekKeyword("EXISTS")) {
        Next();
        ExprPtr expr = MakeExpr(ExprKind::Exists, at);
        ExpectSymbol("(");
        if (!PeekKeyword("SELECT")) Fail(Peek(), "SELECT");
        expr->subquery = ParseSelectStatement();
        ExpectSymbol(")");
        return expr;
      }
      if (PeekSymbol("(", 1)) {
        Next();
        return ParseCall(at);
      }
      if (IsReserved(at)) Fail(at, "an expression");
      Next();
      return ParseNameReference(at.text, at);
    }
    case TokenKind::Symbol:
      if (at.text == "(") {
        Next();
        if (PeekKeyword("SELECT")) {
          ExprPtr expr = MakeExpr(ExprKind::Subquery, at);
          expr->subquery = ParseSelectStatement();
          ExpectSymbol(")");
          return expr;
        }
        ExprPtr inner = ParseExpression();
        ExpectSymbol(")");
        return inner;
      }
      break;
    default:
      break;
  }
  Fail(at, "an expression");
}

ExprPtr Parser::ParseNameReference(std::string first, const Token& at) {
  ExprPtr expr = MakeExpr(ExprKind::Column, at);
  expr->names.push_back(std::move(first));
  while ((PeekSymbol(".") || PeekSymbol("!"))) {
    const Token& next = Peek(1);
    if (next.kind == TokenKind::Symbol && next.text == "*") {
      Next();
      Next();
      expr->kind = ExprKind::Star;
      return expr;
    }
    if (next.kind != TokenKind::Name && next.kind != TokenKind::QuotedName) {
      Next();
      Fail(next, "a field name");
    }
    Next();
    expr->names.push_back(Next().text);
  }
  return expr;
}

ExprPtr Parser::ParseCall(const Token& name) {
  ExprPtr expr = MakeExpr(ExprKind::Call, name);
  expr->name = name.text;
  ExpectSymbol("(");
  if (excel::EqualsIgnoreCase(name.text, "COUNT") && PeekSymbol("*") && PeekSymbol(")", 1)) {
    Next();
    Next();
    expr->kind = ExprKind::CountStar;
    return expr;
  }
  if (AcceptSymbol(")")) return expr;
  if (AcceptKeyword("DISTINCT")) expr->distinct = true;
  do {
    expr->args.push_back(ParseExpression());
  } while (AcceptSymbol(","));
  ExpectSymbol(")");
  return expr;
}

}  // namespace platform::adodb
