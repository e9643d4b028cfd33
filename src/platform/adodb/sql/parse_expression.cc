// Expression part of the SQL parser: operators by the dialect's precedence (lowest first:
// Imp, Eqv, Xor, Or, And, Not, comparisons, &, + -, Mod, \, * /, unary -, ^), literals,
// names, function calls and subqueries.
#include <cmath>

#include "platform/adodb/ado_error.h"
#include "platform/adodb/sql/date_text.h"
#include "platform/adodb/sql/parser.h"
#include "platform/excel/unicode.h"

namespace platform::adodb {
namespace {

// The node takes its line and column from the left operand, so every node of a chain points at the
// chain's first operand.
ExprPtr MakeBinary(BinaryOp op, ExprPtr left, ExprPtr right) {
  auto expr = std::make_unique<Expr>();
  expr->kind = ExprKind::Binary;
  expr->line = left->line;
  expr->column = left->column;
  expr->binary_op = op;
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

// Consulted only for chains longer than kLeftDeepChain that use a single operator. A long chain of
// any other single operator is refused as too deeply nested.
bool Associative(BinaryOp op) {
  return op == BinaryOp::Or || op == BinaryOp::And || op == BinaryOp::Xor || op == BinaryOp::Eqv ||
         op == BinaryOp::Concat || op == BinaryOp::Add || op == BinaryOp::Multiply;
}

bool Additive(BinaryOp op) { return op == BinaryOp::Add || op == BinaryOp::Subtract; }

// The comparison a symbol stands for; "!=" is another spelling of "<>".
bool ComparisonOp(const Token& token, BinaryOp* op) {
  // Anything but a symbol is no comparison. When nothing matches, *op is left untouched and the
  // caller goes on to the keyword forms.
  if (token.kind != TokenKind::Symbol) return false;
  static constexpr std::pair<std::string_view, BinaryOp> kComparisons[] = {
      {"=", BinaryOp::Equal},        {"<>", BinaryOp::NotEqual}, {"!=", BinaryOp::NotEqual},
      {"<", BinaryOp::Less},         {">", BinaryOp::Greater},   {"<=", BinaryOp::LessEqual},
      {">=", BinaryOp::GreaterEqual}};
  for (const auto& [text, comparison] : kComparisons) {
    if (token.text == text) {
      *op = comparison;
      return true;
    }
  }
  return false;
}

// The operands first..last joined by their operators, ops[i] standing before operands[i + 1],
// split in the middle at every level. Under "+" and "-" the right half is a group of its own:
// a - b - c + d becomes (a - b) - (c - d), the signs inside a subtracted group reversed
// (`negated`), so that the value stays the same.
ExprPtr Balanced(std::vector<ExprPtr>& operands, const std::vector<BinaryOp>& ops, bool additive,
                 size_t first, size_t last, bool negated) {
  // A single operand is moved out as it stands. Each operand is moved exactly once, since the
  // halves first..middle and middle+1..last do not overlap.
  if (first == last) return std::move(operands[first]);
  // Take a - b - c + d (operands 0..3, ops -, -, +). Middle 1 splits a, b from c, d, and ops[1] is
  // the minus joining them, so the right half is built negated. Inside it ops[2] is +, which
  // becomes minus under negation, giving (a - b) - (c - d).
  size_t middle = first + (last - first) / 2;
  ExprPtr left = Balanced(operands, ops, additive, first, middle, negated);
  const BinaryOp joining = ops[middle];
  // Outside + and -, every operator of the chain is the same associative one (MakeChain makes sure
  // of it), so the halves join with ops[middle] and no sign changes.
  if (!additive) {
    return MakeBinary(joining, std::move(left),
                      Balanced(operands, ops, additive, middle + 1, last, false));
  }
  bool minus = joining == BinaryOp::Subtract;
  ExprPtr right = Balanced(operands, ops, additive, middle + 1, last, minus);
  // The joining sign becomes minus when exactly one of two things holds: the operator before the
  // right half is a minus, or this whole group is itself subtracted.
  return MakeBinary(minus != negated ? BinaryOp::Subtract : BinaryOp::Add, std::move(left),
                    std::move(right));
}

}  // namespace

Parser::Nesting::Nesting(Parser& parser, const Token& at) : parser_(parser) {
  // A constructor that throws runs no destructor, so the count is undone here before failing;
  // otherwise depth_ would stay one too high.
  if (++parser_.depth_ > kMaxNesting) {
    --parser_.depth_;
    parser_.FailNesting(at);
  }
}

void Parser::FailNesting(const Token& at) const {
  throw SyntaxError(
      at.line, at.column,
      "the statement is nested more than " + std::to_string(kMaxNesting) + " levels deep");
}

ExprPtr Parser::MakeChain(std::vector<ExprPtr> operands, std::vector<BinaryOp> ops,
                          const Token& at) {
  // With up to 16 operands the chain is folded to the left, so a + b + c becomes (a + b) + c, in
  // the order written. ops has one entry fewer than operands.
  if (operands.size() <= kLeftDeepChain) {
    ExprPtr left = std::move(operands[0]);
    for (size_t i = 1; i < operands.size(); ++i) {
      left = MakeBinary(ops[i - 1], std::move(left), std::move(operands[i]));
    }
    return left;
  }
  // A longer chain may be balanced only when all its operators are + or - (mixed freely), or all
  // are the same associative operator. Twenty terms mixing * and / therefore fail as too deep.
  bool same = true, additive = true;
  for (BinaryOp op : ops) {
    same = same && op == ops.front();
    additive = additive && Additive(op);
  }
  if (!additive && !(same && Associative(ops.front()))) FailNesting(at);
  return Balanced(operands, ops, additive, 0, operands.size() - 1, false);
}

// Reads an operand, then, while one of the spellings follows, the operator and another operand.
// The operands are collected flat rather than by recursion, so a long chain costs no parser depth.
ExprPtr Parser::ParseLevel(ExprPtr (Parser::*operand)(),
                           std::initializer_list<Spelling> spellings) {
  // Copied before any token is consumed, as the error position for MakeChain.
  const Token at = Peek();
  std::vector<ExprPtr> operands;
  std::vector<BinaryOp> ops;
  operands.push_back((this->*operand)());
  while (true) {
    const Spelling* found = nullptr;
    for (const Spelling& spelling : spellings) {
      // A spelling that starts with an uppercase ASCII letter (OR, MOD) is matched as a
      // case-insensitive keyword; the others (+, \, ^) are matched as symbol tokens.
      const bool keyword = spelling.text.front() >= 'A' && spelling.text.front() <= 'Z';
      if (keyword ? PeekKeyword(spelling.text) : PeekSymbol(spelling.text)) found = &spelling;
    }
    if (found == nullptr) break;
    Next();
    ops.push_back(found->op);
    operands.push_back((this->*operand)());
  }
  // A lone operand is passed up without a Binary node around it.
  if (operands.size() == 1) return std::move(operands[0]);
  return MakeChain(std::move(operands), std::move(ops), at);
}

ExprPtr Parser::ParseExpression() {
  // Each call holds one nesting level while it parses, so every parenthesized expression, call
  // argument and IN list item counts against kMaxNesting. The precedence levels it descends
  // through do not count.
  Nesting nesting(*this, Peek());
  return ParseLevel(&Parser::ParseEqv, {{"IMP", BinaryOp::Imp}});
}

ExprPtr Parser::ParseEqv() { return ParseLevel(&Parser::ParseXor, {{"EQV", BinaryOp::Eqv}}); }

ExprPtr Parser::ParseXor() { return ParseLevel(&Parser::ParseOr, {{"XOR", BinaryOp::Xor}}); }

ExprPtr Parser::ParseOr() { return ParseLevel(&Parser::ParseAnd, {{"OR", BinaryOp::Or}}); }

ExprPtr Parser::ParseAnd() { return ParseLevel(&Parser::ParseNot, {{"AND", BinaryOp::And}}); }

ExprPtr Parser::ParseNot() {
  // Each NOT recurses and counts a nesting level. Its operand is parsed again at NOT's level, so
  // NOT binds looser than comparisons: NOT a = b is NOT (a = b).
  if (PeekKeyword("NOT")) {
    Token at = Next();
    Nesting nesting(*this, at);
    ExprPtr expr = MakeExpr(ExprKind::Unary, at);
    expr->unary_op = UnaryOp::Not;
    expr->args.push_back(ParseNot());
    return expr;
  }
  return ParseComparison();
}

ExprPtr Parser::ParseComparison() {
  ExprPtr left = ParseConcat();
  // Comparisons are chained in this loop, not by recursion. Up to kMaxNesting comparison operators
  // are accepted in one chain, and the next one is refused.
  for (int chained = 1;; ++chained) {
    const Token& at = Peek();
    // a = b = c ... nests to the left; the check waits for a following operator.
    if (chained > kMaxNesting && at.kind != TokenKind::End) {
      // A symbol beginning with =, <, > or !, or a keyword that could start another comparison,
      // counts as a following operator.
      const bool more = (at.kind == TokenKind::Symbol && at.text.find_first_of("=<>!") == 0) ||
                        PeekKeyword("LIKE") || PeekKeyword("IN") || PeekKeyword("BETWEEN") ||
                        PeekKeyword("IS") || PeekKeyword("NOT");
      if (more) FailNesting(at);
    }
    BinaryOp comparison;
    if (ComparisonOp(at, &comparison)) {
      Next();
      left = MakeBinary(comparison, std::move(left), ParseConcat());
      continue;
    }
    bool negated = false;
    size_t keyword_at = 0;
    // NOT is taken as part of the operator only when LIKE, IN or BETWEEN follows it. keyword_at
    // then points one token ahead, and pos_ skips both tokens at once.
    if (PeekKeyword("NOT") &&
        (PeekKeyword("LIKE", 1) || PeekKeyword("IN", 1) || PeekKeyword("BETWEEN", 1))) {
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
      // The bounds are read at concatenation level, below AND, so the AND between them is taken as
      // BETWEEN's own and not as a logical And.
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
      // IN holds either a subquery or a list. In the list form, args[0] is the tested value and
      // args[1..] are the listed items, each a full expression.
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
      // Any other token ends the comparison, including a NOT not followed by LIKE, IN or BETWEEN,
      // which is left for the caller.
      return left;
    }
  }
}

ExprPtr Parser::ParseConcat() {
  return ParseLevel(&Parser::ParseAdditive, {{"&", BinaryOp::Concat}});
}

ExprPtr Parser::ParseAdditive() {
  return ParseLevel(&Parser::ParseMod, {{"+", BinaryOp::Add}, {"-", BinaryOp::Subtract}});
}

ExprPtr Parser::ParseMod() { return ParseLevel(&Parser::ParseIntDiv, {{"MOD", BinaryOp::Mod}}); }

ExprPtr Parser::ParseIntDiv() {
  return ParseLevel(&Parser::ParseMultiplicative, {{"\\", BinaryOp::IntDivide}});
}

ExprPtr Parser::ParseMultiplicative() {
  return ParseLevel(&Parser::ParseUnary, {{"*", BinaryOp::Multiply}, {"/", BinaryOp::Divide}});
}

ExprPtr Parser::ParseUnary() {
  // A sign recurses, so - - x nests. Its operand comes from ParsePower, so ^ binds tighter than
  // the sign: -2 ^ 2 is -(2 ^ 2).
  if (PeekSymbol("-") || PeekSymbol("+")) {
    Token at = Next();
    Nesting nesting(*this, at);
    ExprPtr expr = MakeExpr(ExprKind::Unary, at);
    expr->unary_op = at.text == "-" ? UnaryOp::Minus : UnaryOp::Plus;
    expr->args.push_back(ParseUnary());
    return expr;
  }
  return ParsePower();
}

ExprPtr Parser::ParsePower() { return ParseLevel(&Parser::ParsePrimary, {{"^", BinaryOp::Power}}); }

ExprPtr Parser::ParsePrimary() {
  const Token at = Peek();
  switch (at.kind) {
    case TokenKind::Number: {
      Next();
      ExprPtr expr = MakeExpr(ExprKind::Number, at);
      expr->text = at.text;
      // The literal keeps its spelling in text beside its value as a double.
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
      // The date text is checked before Next(), so a bad literal is reported at its own token.
      if (!ParseDateText(at.text, &expr->number, &expr->has_time)) {
        Fail(at, "a date such as #12/31/2013#, #2013-12-31# or #31.12.2013#");
      }
      Next();
      return expr;
    }
    case TokenKind::QuotedName:
      // A quoted name is never taken as a keyword or a call, even when it spells one.
      Next();
      return ParseNameReference(at.text, at);
    case TokenKind::Name: {
      // NULL, TRUE, FALSE and EXISTS are recognised before the check for a call.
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
      // Any other name followed by ( is a function call; the name is consumed here and ParseCall
      // reads the parentheses.
      if (PeekSymbol("(", 1)) {
        Next();
        return ParseCall(at);
      }
      // A reserved word cannot stand as a bare column name.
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
        // A parenthesized expression adds no node of its own; its nesting level is counted by
        // ParseExpression.
        ExprPtr inner = ParseExpression();
        ExpectSymbol(")");
        return inner;
      }
      break;
    default:
      break;
  }
  // Fail never returns, so no value is needed after it.
  Fail(at, "an expression");
}

ExprPtr Parser::ParseNameReference(std::string first, const Token& at) {
  ExprPtr expr = MakeExpr(ExprKind::Column, at);
  expr->names.push_back(std::move(first));
  // Names join with . or ! (a.b or a!b). A trailing .* turns the reference into a Star whose names
  // are its qualifier: t.* keeps names {t}.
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
    // The first Next() skips the separator, and the second yields the name.
    Next();
    expr->names.push_back(Next().text);
  }
  return expr;
}

ExprPtr Parser::ParseCall(const Token& name) {
  ExprPtr expr = MakeExpr(ExprKind::Call, name);
  expr->name = name.text;
  ExpectSymbol("(");
  // COUNT(*), in any letter case, becomes CountStar with no arguments.
  if (excel::EqualsIgnoreCase(name.text, "COUNT") && PeekSymbol("*") && PeekSymbol(")", 1)) {
    Next();
    Next();
    expr->kind = ExprKind::CountStar;
    return expr;
  }
  // Empty parentheses give a call with no arguments. DISTINCT is accepted only before the first
  // argument.
  if (AcceptSymbol(")")) return expr;
  if (AcceptKeyword("DISTINCT")) expr->distinct = true;
  do {
    expr->args.push_back(ParseExpression());
  } while (AcceptSymbol(","));
  ExpectSymbol(")");
  return expr;
}

}  // namespace platform::adodb
