// The syntax tree of one statement of the SQL dialect, as the parser builds it and the
// translator reads it. Every node keeps where it was written, for messages.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::adodb {

struct SelectStatement;

// The operators of the dialect, read once by the parser.
enum class UnaryOp { Not, Plus, Minus };
enum class BinaryOp {
  Imp,
  Eqv,
  Xor,
  Or,
  And,  // logical, on -1/0 values
  Equal,
  NotEqual,
  Less,
  Greater,
  LessEqual,
  GreaterEqual,  // comparisons
  Concat,        // &
  Add,
  Subtract,
  Multiply,
  Divide,
  IntDivide,
  Mod,
  Power,  // arithmetic: + - * / \ MOD ^
};

// The operator as the dialect writes it ("<>", "MOD"); the same text in SQLite for the
// comparisons, AND, OR and + - * /.
constexpr std::string_view OperatorText(BinaryOp op) {
  switch (op) {
    case BinaryOp::Imp:
      return "IMP";
    case BinaryOp::Eqv:
      return "EQV";
    case BinaryOp::Xor:
      return "XOR";
    case BinaryOp::Or:
      return "OR";
    case BinaryOp::And:
      return "AND";
    case BinaryOp::Equal:
      return "=";
    case BinaryOp::NotEqual:
      return "<>";
    case BinaryOp::Less:
      return "<";
    case BinaryOp::Greater:
      return ">";
    case BinaryOp::LessEqual:
      return "<=";
    case BinaryOp::GreaterEqual:
      return ">=";
    case BinaryOp::Concat:
      return "&";
    case BinaryOp::Add:
      return "+";
    case BinaryOp::Subtract:
      return "-";
    case BinaryOp::Multiply:
      return "*";
    case BinaryOp::Divide:
      return "/";
    case BinaryOp::IntDivide:
      return "\\";
    case BinaryOp::Mod:
      return "MOD";
    case BinaryOp::Power:
      return "^";
  }
  return "?";
}

enum class ExprKind {
  Null,       // Null
  Number,     // text: the digits as written
  Text,       // text: the value
  Boolean,    // boolean
  Date,       // number: the serial day the literal stands for
  Column,     // names: optional qualifier, then the field name
  Star,       // names: empty for "*", the qualifier for "t.*"
  Unary,      // unary_op; args[0]
  Binary,     // binary_op; args[0], args[1]
  Call,       // name: the function name as written; args; distinct for COUNT(DISTINCT x)
  CountStar,  // COUNT(*)
  In,         // args[0] IN (args[1..]) or IN (subquery); negated
  Between,    // args[0] BETWEEN args[1] AND args[2]; negated
  Like,       // args[0] LIKE args[1]; negated
  IsNull,     // args[0] IS NULL; negated for IS NOT NULL
  Subquery,   // (SELECT ...) as a value
  Exists,     // EXISTS (SELECT ...); negated
};

struct Expr {
  ExprKind kind = ExprKind::Null;
  int line = 1;
  int column = 1;
  UnaryOp unary_op = UnaryOp::Not;     // of Unary
  BinaryOp binary_op = BinaryOp::And;  // of Binary
  std::string name;                    // function name of Call
  std::string text;                    // literal text of Number and Text
  double number = 0;
  bool boolean = false;
  bool negated = false;
  bool distinct = false;
  bool has_time = false;  // Date literal with a time part
  std::vector<std::string> names;
  std::vector<std::unique_ptr<Expr>> args;
  std::unique_ptr<SelectStatement> subquery;
};
using ExprPtr = std::unique_ptr<Expr>;

enum class JoinType { Inner, Left, Right, Full };

// An item of FROM: a named table, a subquery in parentheses, or a join of two items.
struct TableRef {
  enum class Kind { Named, Subquery, Join } kind = Kind::Named;
  int line = 1;
  int column = 1;
  std::string name;   // Named: the table name as written
  std::string alias;  // empty when none was given
  std::unique_ptr<SelectStatement> subquery;
  JoinType join = JoinType::Inner;
  std::unique_ptr<TableRef> left, right;
  ExprPtr on;
  bool parenthesized = false;
};
using TableRefPtr = std::unique_ptr<TableRef>;

struct SelectItem {
  ExprPtr expr;
  std::string alias;  // empty when none was given
};

struct SelectCore {
  int line = 1;
  int column = 1;
  bool distinct = false;
  std::optional<double> top;
  bool top_percent = false;
  std::vector<SelectItem> items;
  std::vector<TableRefPtr> from;  // comma-separated items
  ExprPtr where;
  std::vector<ExprPtr> group_by;
  ExprPtr having;
};

struct OrderItem {
  ExprPtr expr;
  bool descending = false;
};

// SELECT ... [UNION [ALL] SELECT ...]... [ORDER BY ...]
struct SelectStatement {
  std::vector<SelectCore> cores;
  std::vector<bool> union_all;  // between cores[i] and cores[i + 1]
  std::vector<OrderItem> order_by;
};

}  // namespace platform::adodb
