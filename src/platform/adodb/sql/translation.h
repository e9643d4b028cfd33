// Translator: the state and the methods of one translation, shared by the files that handle
// its cases: translate_select.cc (statements, FROM, TOP, UNION, ORDER BY),
// translate_expression.cc (operators, literals, names) and translate_functions.cc (calls).
#pragma once

#include <string>
#include <vector>

#include "platform/adodb/sql/ast.h"
#include "platform/adodb/sql/translator.h"

namespace platform::adodb {

// True for a call of an aggregate function (SUM, COUNT(*), FIRST...).
bool IsAggregate(const Expr& expr);
// True when `expr` holds an aggregate outside any subquery.
bool ContainsAggregate(const Expr& expr);

// An expression in SQLite text with the type the dialect gives it.
struct Typed {
  Typed() = default;
  Typed(std::string sql_text, ValueType value_type) : sql(std::move(sql_text)), type(value_type) {}

  std::string sql;
  ValueType type = ValueType::Variant;
  bool is_column = false;  // a plain column reference (keeps its declared collation)
  std::string field_name;  // for a column reference: the field's name and its source's
  std::string source_alias;
};

class Translator {
 public:
  explicit Translator(TableResolver& resolver) : resolver_(resolver) {}

  Translation TranslateStatement(const SelectStatement& statement);

  // A field as one source of a scope offers it.
  struct ScopeColumn {
    std::string name;
    ValueType type;
    std::string sql;
  };
  struct ScopeSource {
    std::string alias;  // the name the statement refers to it by
    std::vector<ScopeColumn> columns;
  };
  // The sources visible at one level of a statement; subqueries see their parents' scopes.
  struct Scope {
    std::vector<ScopeSource> sources;
    const Scope* parent = nullptr;
    // Output columns usable by name in ORDER BY when no field has the name.
    const std::vector<OutputColumn>* output = nullptr;
  };

 private:
  friend class ExpressionTranslator;

  // translate_select.cc
  Translation TranslateNested(const SelectStatement& statement, const Scope* parent);
  struct CoreResult {
    std::string sql;
    std::vector<OutputColumn> columns;
  };
  CoreResult TranslateCore(const SelectCore& core, const Scope* parent,
                           const std::vector<OrderItem>* order_by);
  std::string WrapTop(const std::string& inner, size_t columns, const std::string& order,
                      double top, bool percent);
  std::string TranslateFrom(const TableRef& ref, Scope& scope);
  std::string NewTableAlias();

  // translate_expression.cc
  Typed Expression(const Expr& expr, const Scope& scope);
  Typed Comparison(const std::string& op, Typed left, Typed right);
  Typed Column(const Expr& expr, const Scope& scope);

  // translate_functions.cc
  Typed Call(const Expr& expr, const Scope& scope);
  // Fails, as the host's provider does, at the first field of `expr` that a grouped query
  // neither groups by (`grouped`: the translated GROUP BY items) nor aggregates.
  void CheckGrouped(const Expr& expr, const Scope& scope, const std::vector<std::string>& grouped);

 public:
  // Helpers used across the files.
  static std::string Collated(const Typed& value);  // adds COLLATE TEXT_CI to text
  static std::string AsText(const Typed& value);    // the value converted to text
  static char KindCode(ValueType type);             // type code for the host functions
  static ValueType Merge(ValueType a, ValueType b);
  static std::string Quote(std::string_view text);  // a SQLite text literal
  [[noreturn]] static void Fail(const Expr& at, const std::string& message);

 private:
  TableResolver& resolver_;
  int next_table_ = 0;
  int next_expr_name_ = 1000;
};

}  // namespace platform::adodb
