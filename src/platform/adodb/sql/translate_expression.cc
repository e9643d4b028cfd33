// Translation of expressions: literals, field names (resolved without regard to case),
// operators with the dialect's typing rules, LIKE, IN, BETWEEN, IS NULL and subqueries.
#include <cmath>

#include "platform/adodb/ado_error.h"
#include "platform/adodb/sql/translation.h"
#include "platform/excel/conversions.h"
#include "platform/excel/unicode.h"

namespace platform::adodb {
namespace {

std::string Position(const Expr& at) {
  return "line " + std::to_string(at.line) + ", column " + std::to_string(at.column);
}

// Joins the parts of a dotted name as written: names {"T", "Amount"} give "T.Amount".
std::string WrittenName(const Expr& expr) {
  std::string name;
  for (const std::string& part : expr.names) name += (name.empty() ? "" : ".") + part;
  return name;
}

}  // namespace

void Translator::Fail(const Expr& at, const std::string& message) {
  throw AdoError(message + " (" + Position(at) + ").", at.line, at.column);
}

// Wraps the text in single quotes and doubles each quote inside: it's becomes 'it''s'.
std::string Translator::Quote(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    out += c;
    if (c == '\'') out += '\'';
  }
  return out + "'";
}

// Only text values get the TEXT_CI collation; other types keep SQLite's own ordering.
std::string Translator::Collated(const Typed& value) {
  if (value.type != ValueType::Text) return value.sql;
  return value.sql + " COLLATE TEXT_CI";
}

// The one-letter code jet_text receives: integers and doubles share "n", Null and Variant share
// "v"; the trailing return covers values outside the enumeration.
char Translator::KindCode(ValueType type) {
  switch (type) {
    case ValueType::Text:
      return 't';
    case ValueType::Double:
    case ValueType::Integer:
      return 'n';
    case ValueType::Boolean:
      return 'b';
    case ValueType::Date:
      return 'd';
    case ValueType::Null:
    case ValueType::Variant:
      return 'v';
  }
  return 'v';
}

// Text passes through and Null stays the NULL literal; any other type is converted as the query
// runs, for example an Integer 5 gives jet_text(5, 'n').
std::string Translator::AsText(const Typed& value) {
  if (value.type == ValueType::Text) return value.sql;
  if (value.type == ValueType::Null) return "NULL";
  return "jet_text(" + value.sql + ", '" + KindCode(value.type) + "')";
}

// The type of a value that may come from either side: Null yields to the other type, Integer with
// Double widens to Double, and any other pair of different types, such as Text with Date, becomes
// Variant.
ValueType Translator::Merge(ValueType a, ValueType b) {
  if (a == b) return a;
  if (a == ValueType::Null) return b;
  if (b == ValueType::Null) return a;
  if ((a == ValueType::Integer && b == ValueType::Double) ||
      (a == ValueType::Double && b == ValueType::Integer)) {
    return ValueType::Double;
  }
  return ValueType::Variant;
}

Typed Translator::Column(const Expr& expr, const Scope& scope) {
  // Names have at most two parts, a table or alias and a field; longer names are refused.
  if (expr.names.size() > 2) Fail(expr, "Unknown field '" + WrittenName(expr) + "'");
  const std::string& field = expr.names.back();
  auto make = [](const ScopeColumn& column, const ScopeSource& source) {
    Typed typed(column.sql, column.type);
    typed.is_column = true;
    typed.field_name = column.name;
    typed.source_alias = source.alias;
    return typed;
  };
  // A qualified name searches scopes from the innermost outward for the first source with that
  // alias; once the alias matches, a missing field fails at once and outer scopes are not tried.
  if (expr.names.size() == 2) {
    const std::string& qualifier = expr.names.front();
    for (const Scope* level = &scope; level != nullptr; level = level->parent) {
      for (const ScopeSource& source : level->sources) {
        if (!excel::EqualsIgnoreCase(source.alias, qualifier)) continue;
        for (const ScopeColumn& column : source.columns) {
          if (excel::EqualsIgnoreCase(column.name, field)) return make(column, source);
        }
        Fail(expr, "Unknown field '" + field + "' in table '" + source.alias + "'");
      }
    }
    Fail(expr, "Unknown table or alias '" + qualifier + "' in '" + WrittenName(expr) + "'");
  }
  // An unqualified name is looked up level by level, so a field of an inner query hides a field of
  // the same name in an enclosing one.
  for (const Scope* level = &scope; level != nullptr; level = level->parent) {
    const ScopeColumn* found = nullptr;
    const ScopeSource* found_in = nullptr;
    for (const ScopeSource& source : level->sources) {
      for (const ScopeColumn& column : source.columns) {
        if (!excel::EqualsIgnoreCase(column.name, field)) continue;
        // The field in two sources of one level is ambiguous; a second match within the same
        // source keeps the first.
        if (found != nullptr && found_in != &source) {
          Fail(expr, "The field '" + field + "' is ambiguous: both '" + found_in->alias +
                         "' and '" + source.alias + "' have it");
        }
        if (found == nullptr) {
          found = &column;
          found_in = &source;
        }
      }
    }
    if (found != nullptr) return make(*found, *found_in);
    // When no source has the field, the level's result columns are tried by name before moving
    // outward, giving the translator's column name: the second output column yields "c2" in double
    // quotes.
    if (level->output != nullptr) {
      for (size_t i = 0; i < level->output->size(); ++i) {
        if (excel::EqualsIgnoreCase((*level->output)[i].name, field)) {
          return Typed{"\"c" + std::to_string(i + 1) + "\"", (*level->output)[i].type};
        }
      }
    }
  }
  Fail(expr, "Unknown field '" + field + "'");
}

Typed Translator::Comparison(const std::string& op, Typed left, Typed right) {
  // A date compared with a text reads the text as a date, as the dialect does.
  if (left.type == ValueType::Date && right.type == ValueType::Text) {
    right = Typed{"jet_cdate(" + right.sql + ")", ValueType::Date};
  } else if (right.type == ValueType::Date && left.type == ValueType::Text) {
    left = Typed{"jet_cdate(" + left.sql + ")", ValueType::Date};
  }
  // The collation goes on the left operand only, and SQLite applies an explicit collation of
  // either operand to the comparison; after the date conversion above, a Date against a text no
  // longer counts as text, so no collation is added.
  std::string lhs = left.sql;
  if (left.type == ValueType::Text || right.type == ValueType::Text) {
    lhs += " COLLATE TEXT_CI";
  }
  return Typed{"(" + lhs + " " + op + " " + right.sql + ")", ValueType::Boolean};
}

Typed Translator::Expression(const Expr& expr, const Scope& scope) {
  switch (expr.kind) {
    case ExprKind::Null:
      return Typed{"NULL", ValueType::Null};
    case ExprKind::Number: {
      // A number is an Integer only when written without point or exponent and within the 32-bit
      // signed range: "42" stays as written, while "3000000000" and "1e3" become Double text
      // through FormatNumber.
      bool integral = expr.text.find_first_of(".eE") == std::string::npos &&
                      std::fabs(expr.number) <= 2147483647.0;
      return Typed{integral ? expr.text : excel::FormatNumber(expr.number),
                   integral ? ValueType::Integer : ValueType::Double};
    }
    case ExprKind::Text:
      return Typed{Quote(expr.text), ValueType::Text};
    case ExprKind::Boolean:
      // True is written as -1 and False as 0; XOR, EQV and IMP below treat any nonzero value as
      // true.
      return Typed{expr.boolean ? "-1" : "0", ValueType::Boolean};
    case ExprKind::Date: {
      // The date literal arrives as a serial number in expr.number and is emitted as that number,
      // typed Date.
      std::string serial = excel::FormatNumber(expr.number);
      if (serial.find('.') == std::string::npos) serial += ".0";  // keep it a real number
      return Typed{serial, ValueType::Date};
    }
    case ExprKind::Column:
      return Column(expr, scope);
    case ExprKind::Star:
      // Fail throws, so this case never falls through to the next.
      Fail(expr, "'*' can only stand in the SELECT list or in COUNT(*)");
    case ExprKind::CountStar:
      return Typed{"COUNT(*)", ValueType::Integer};
    case ExprKind::Unary: {
      Typed operand = Expression(*expr.args[0], scope);
      if (expr.op == "NOT") return Typed{"(NOT " + operand.sql + ")", ValueType::Boolean};
      // Unary plus returns the operand unchanged, its type included.
      if (expr.op == "+") return operand;
      // Negation keeps Integer and otherwise gives Double, so a negated Date or Text is typed
      // Double.
      ValueType type = operand.type == ValueType::Integer ? ValueType::Integer : ValueType::Double;
      return Typed{"(-" + operand.sql + ")", type};
    }
    case ExprKind::Binary: {
      Typed left = Expression(*expr.args[0], scope);
      Typed right = Expression(*expr.args[1], scope);
      const std::string& op = expr.op;
      if (op == "AND" || op == "OR") {
        return Typed{"(" + left.sql + " " + op + " " + right.sql + ")", ValueType::Boolean};
      }
      if (op == "XOR") {
        // Each side is first reduced to a truth value with "<> 0": -1 XOR 0 becomes ((-1 <> 0) <>
        // (0 <> 0)), that is (1 <> 0), true.
        return Typed{"((" + left.sql + " <> 0) <> (" + right.sql + " <> 0))", ValueType::Boolean};
      }
      if (op == "EQV") {
        return Typed{"((" + left.sql + " <> 0) = (" + right.sql + " <> 0))", ValueType::Boolean};
      }
      if (op == "IMP") {
        // A IMP B is (NOT A) OR B, with NOT A written as A = 0.
        return Typed{"((" + left.sql + " = 0) OR (" + right.sql + " <> 0))", ValueType::Boolean};
      }
      if (op == "=" || op == "<>" || op == "<" || op == ">" || op == "<=" || op == ">=") {
        return Comparison(op, std::move(left), std::move(right));
      }
      if (op == "&") {
        // Null counts as an empty text; numbers and dates are written as text first.
        return Typed{"(COALESCE(" + AsText(left) + ", '') || COALESCE(" + AsText(right) + ", ''))",
                     ValueType::Text};
      }
      // Two texts joined with "+" are concatenated; "+" with only one text side goes to jet_arith
      // below.
      if (op == "+" && left.type == ValueType::Text && right.type == ValueType::Text) {
        return Typed{"(" + left.sql + " || " + right.sql + ")", ValueType::Text};
      }
      // Null, Boolean, Date, Integer and Double count as numbers here; Text and Variant do not.
      auto known_number = [](ValueType type) {
        return type != ValueType::Text && type != ValueType::Variant;
      };
      const bool arithmetic_op = op == "+" || op == "-" || op == "*" || op == "/";
      // For example 'a' + 1 and 7 / 2 both go to jet_arith, while 7 * 2 stays plain SQL.
      if (arithmetic_op && (op == "/" || !known_number(left.type) || !known_number(right.type))) {
        // Checked as the query runs: a text that is no number, or a division by zero, is an
        // error, as the host's provider reports it, where SQLite would answer 0 or Null.
        ValueType type = ValueType::Double;
        // Only "+" with a Variant side is typed Variant; every other checked operation is typed
        // Double.
        if (op == "+" && (left.type == ValueType::Variant || right.type == ValueType::Variant)) {
          type = ValueType::Variant;
        }
        return Typed{"jet_arith('" + op + "', " + left.sql + ", " + right.sql + ")", type};
      }
      // Here both sides are known numbers: two Integers give Integer, as in 7 * 2, and any Double,
      // Date, Boolean or Null side gives Double.
      bool both_integer = left.type == ValueType::Integer && right.type == ValueType::Integer;
      ValueType arithmetic = both_integer ? ValueType::Integer : ValueType::Double;
      if (op == "+") {
        ValueType type = arithmetic;
        // A date plus a number, in either order, stays a date.
        if (left.type == ValueType::Date || right.type == ValueType::Date) type = ValueType::Date;
        return Typed{"(" + left.sql + " + " + right.sql + ")", type};
      }
      if (op == "-") {
        ValueType type = arithmetic;
        // A date minus a number is a date; a date minus a date is a plain Double.
        if (left.type == ValueType::Date && right.type != ValueType::Date) type = ValueType::Date;
        return Typed{"(" + left.sql + " - " + right.sql + ")", type};
      }
      if (op == "*") return Typed{"(" + left.sql + " * " + right.sql + ")", arithmetic};
      // "\\" and MOD go to host functions typed Integer, and "^" to one typed Double.
      if (op == "\\") {
        return Typed{"jet_intdiv(" + left.sql + ", " + right.sql + ")", ValueType::Integer};
      }
      if (op == "MOD") {
        return Typed{"jet_mod(" + left.sql + ", " + right.sql + ")", ValueType::Integer};
      }
      if (op == "^") {
        return Typed{"jet_pow(" + left.sql + ", " + right.sql + ")", ValueType::Double};
      }
      Fail(expr, "Unknown operator '" + op + "'");
    }
    case ExprKind::Like: {
      Typed value = Expression(*expr.args[0], scope);
      Typed pattern = Expression(*expr.args[1], scope);
      // jet_like takes the pattern first and then the value, both as text.
      std::string sql = "jet_like(" + AsText(pattern) + ", " + AsText(value) + ")";
      return Typed{expr.negated ? "(NOT " + sql + ")" : sql, ValueType::Boolean};
    }
    case ExprKind::Between: {
      Typed value = Expression(*expr.args[0], scope);
      Typed low = Expression(*expr.args[1], scope);
      Typed high = Expression(*expr.args[2], scope);
      // As in Comparison, text bounds against a date value are read as dates.
      if (value.type == ValueType::Date) {
        if (low.type == ValueType::Text) low = Typed{"jet_cdate(" + low.sql + ")", ValueType::Date};
        if (high.type == ValueType::Text) {
          high = Typed{"jet_cdate(" + high.sql + ")", ValueType::Date};
        }
      }
      // One text among the three puts the collation on the value, and through it on both range
      // comparisons.
      bool text = value.type == ValueType::Text || low.type == ValueType::Text ||
                  high.type == ValueType::Text;
      return Typed{"(" + value.sql + (text ? " COLLATE TEXT_CI" : "") +
                       (expr.negated ? " NOT BETWEEN " : " BETWEEN ") + low.sql + " AND " +
                       high.sql + ")",
                   ValueType::Boolean};
    }
    case ExprKind::In: {
      Typed value = Expression(*expr.args[0], scope);
      std::string list;
      bool text = value.type == ValueType::Text;
      if (expr.subquery) {
        // The subquery is translated with this scope as its parent, so it may name fields of the
        // enclosing query.
        Translation inner = TranslateNested(*expr.subquery, &scope);
        if (inner.columns.size() != 1) Fail(expr, "The subquery of IN must return one field");
        text = text || inner.columns[0].type == ValueType::Text;
        // The subquery's SQL fills the parentheses directly: x IN (SELECT ...).
        list = inner.sql;
      } else {
        for (size_t i = 1; i < expr.args.size(); ++i) {
          Typed item = Expression(*expr.args[i], scope);
          // Text items in a list matched against a date are read as dates, each on its own.
          if (value.type == ValueType::Date && item.type == ValueType::Text) {
            item = Typed{"jet_cdate(" + item.sql + ")", ValueType::Date};
          }
          text = text || item.type == ValueType::Text;
          // x IN (1, 2, 3) collects the list "1, 2, 3".
          list += (i > 1 ? ", " : "") + item.sql;
        }
      }
      return Typed{"(" + value.sql + (text ? " COLLATE TEXT_CI" : "") +
                       (expr.negated ? " NOT IN (" : " IN (") + list + "))",
                   ValueType::Boolean};
    }
    case ExprKind::IsNull: {
      Typed value = Expression(*expr.args[0], scope);
      return Typed{"(" + value.sql + (expr.negated ? " IS NOT NULL)" : " IS NULL)"),
                   ValueType::Boolean};
    }
    case ExprKind::Subquery: {
      Translation inner = TranslateNested(*expr.subquery, &scope);
      // A subquery used as a value must yield one column, and its type is that column's type.
      if (inner.columns.size() != 1) Fail(expr, "A subquery used as a value must return one field");
      return Typed{"(" + inner.sql + ")", inner.columns[0].type};
    }
    case ExprKind::Exists: {
      // EXISTS accepts a subquery with any number of columns.
      Translation inner = TranslateNested(*expr.subquery, &scope);
      return Typed{std::string(expr.negated ? "(NOT EXISTS (" : "(EXISTS (") + inner.sql + "))",
                   ValueType::Boolean};
    }
    case ExprKind::Call:
      return Call(expr, scope);
  }
  // Reached only for a kind value outside the cases above.
  Fail(expr, "Unsupported expression");
}

}  // namespace platform::adodb
