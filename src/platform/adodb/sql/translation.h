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
  // translate_select.cc
  Translation TranslateNested(const SelectStatement& statement, const Scope* parent);
  struct CoreResult {
    std::string sql;
    std::vector<OutputColumn> columns;
  };
  CoreResult TranslateCore(const SelectCore& core, const Scope* parent,
                           const std::vector<OrderItem>* order_by);
  // The steps of TranslateCore, in the order they run (the names Expr1000... and the table
  // aliases are numbered in that order).
  struct SelectList {
    std::vector<std::string> items;  // SQLite text of each output column
    std::vector<OutputColumn> columns;
  };
  SelectList TranslateSelectList(const SelectCore& core, const Scope& scope);
  // WHERE, GROUP BY and HAVING, after checking that a grouped query names no other field.
  std::string TranslateConditions(const SelectCore& core, const Scope& scope);
  struct OrderKeys {
    std::string keys;                 // the ORDER BY list
    std::vector<std::string> hidden;  // keys selected as extra columns, for TOP to rank by
  };
  OrderKeys TranslateOrderBy(const std::vector<OrderItem>& order_by, const SelectCore& core,
                             Scope& scope, const SelectList& list);
  std::string WrapTop(const std::string& inner, size_t columns, const std::string& order,
                      double top, bool percent);
  std::string TranslateFrom(const TableRef& ref, Scope& scope);
  std::string NewTableAlias();

  // translate_expression.cc
  Typed Expression(const Expr& expr, const Scope& scope);
  Typed Unary(const Expr& expr, const Scope& scope);
  Typed Binary(const Expr& expr, const Scope& scope);
  Typed Comparison(BinaryOp op, Typed left, Typed right);
  // + - * /: in SQLite where both operands are known numbers (or dates), checked by the host
  // function jet_arith as the query runs otherwise.
  Typed Arithmetic(BinaryOp op, Typed left, Typed right);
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
  static std::string TypeCode(ValueType type);      // the type as the host functions read it
  static ValueType Merge(ValueType a, ValueType b);
  static std::string Quote(std::string_view text);  // a SQLite text literal
  [[noreturn]] static void Fail(const Expr& at, const std::string& message);

 private:
  TableResolver& resolver_;
  int next_table_ = 0;
  int next_expr_name_ = 1000;
};

}  // namespace platform::adodb
