// Translation of statements: SELECT lists and their field names, FROM with joins and
// subqueries, WHERE, GROUP BY, HAVING, UNION, ORDER BY and TOP (ties included, as the
// dialect returns them).
#include <cmath>

#include "platform/adodb/ado_error.h"
#include "platform/adodb/sql/parser.h"
#include "platform/adodb/sql/sql_names.h"
#include "platform/adodb/sql/translation.h"
#include "platform/excel/conversions.h"
#include "platform/excel/unicode.h"

namespace platform::adodb {
namespace {

// Any number literal counts as a position, never as a constant sort key. It must be a whole number
// from 1 to `columns`, or Fail throws. For example, with 3 result fields, ORDER BY 2 gives
// position 1, while ORDER BY 4 or ORDER BY 1.5 fails.
bool IsPositionLiteral(const Expr& expr, size_t columns, size_t* position) {
  if (expr.kind != ExprKind::Number) return false;
  double n = expr.number;
  if (n != std::floor(n) || n < 1 || n > static_cast<double>(columns)) {
    Translator::Fail(expr, "ORDER BY position " + expr.text + " is not a field of the result");
  }
  *position = static_cast<size_t>(n) - 1;
  return true;
}

// Ascending adds nothing because SQLite sorts ascending by default.
std::string Direction(const OrderItem& item) { return item.descending ? " DESC" : ""; }

}  // namespace

// Each statement gets a fresh Translator, so table aliases start again at "t1" and unnamed fields
// at "Expr1000".
Translation TranslateSql(std::string_view sql, TableResolver& resolver) {
  std::unique_ptr<SelectStatement> statement = ParseSelect(sql);
  Translator translator(resolver);
  return translator.TranslateStatement(*statement);
}

Translation Translator::TranslateStatement(const SelectStatement& statement) {
  return TranslateNested(statement, nullptr);
}

// The counter is pre-incremented, so the first alias is "t1". It is shared by every subquery of
// the translation, which keeps each alias unique within the emitted SQL.
std::string Translator::NewTableAlias() { return "\"t" + std::to_string(++next_table_) + "\""; }

// A single core gets the statement's ORDER BY, so it can sort by any expression over its sources.
// UNION parts get none, and the sort is applied to the whole UNION further down.
Translation Translator::TranslateNested(const SelectStatement& statement, const Scope* parent) {
  Translation result;
  if (statement.cores.size() == 1) {
    CoreResult core = TranslateCore(statement.cores[0], parent, &statement.order_by);
    result.sql = std::move(core.sql);
    result.columns = std::move(core.columns);
    return result;
  }
  // A UNION: each part on its own, then ORDER BY over the output fields.
  for (size_t i = 0; i < statement.cores.size(); ++i) {
    // Parts are translated in order, so the Expr names of unnamed fields keep counting across the
    // parts.
    CoreResult core = TranslateCore(statement.cores[i], parent, nullptr);
    // A part with TOP carries LIMIT or ORDER BY, which SQLite allows only on the whole UNION.
    if (statement.cores[i].top) core.sql = "SELECT * FROM (" + core.sql + ")";
    // Only the first part names the UNION's fields; later parts contribute only their types.
    if (i == 0) {
      result.columns = std::move(core.columns);
    } else {
      // For example, parts of 2 and 3 fields report "(2 and 3)".
      if (core.columns.size() != result.columns.size()) {
        throw AdoError("The SELECT statements of the UNION return different numbers of fields (" +
                       std::to_string(result.columns.size()) + " and " +
                       std::to_string(core.columns.size()) + ").");
      }
      for (size_t c = 0; c < core.columns.size(); ++c) {
        // Types are combined column by column, so the first part's type is merged with each later
        // part's type at the same position.
        result.columns[c].type = Merge(result.columns[c].type, core.columns[c].type);
      }
      // There is one flag per junction: union_all[0] joins parts 0 and 1.
      result.sql += statement.union_all[i - 1] ? " UNION ALL " : " UNION ";
    }
    result.sql += core.sql;
  }
  if (!statement.order_by.empty()) {
    std::string order;
    for (const OrderItem& item : statement.order_by) {
      size_t position = 0;
      // A sort key is resolved first as a position, then as a column name. Only the name's last
      // part is compared, ignoring case, so ORDER BY t.Name matches the output field "Name".
      bool found = IsPositionLiteral(*item.expr, result.columns.size(), &position);
      if (!found && item.expr->kind == ExprKind::Column) {
        for (size_t c = 0; c < result.columns.size() && !found; ++c) {
          if (excel::EqualsIgnoreCase(result.columns[c].name, item.expr->names.back())) {
            position = c;
            found = true;
          }
        }
      }
      if (!found) {
        // Any other expression is refused, because only the output fields exist outside the parts.
        Fail(*item.expr, "ORDER BY of a UNION can only name fields of the result");
      }
      // The key refers to the field by its positional alias and its merged type, so Collated can
      // add TEXT_CI to a text key.
      Typed key{QuotedColumnName(position), result.columns[position].type};
      order += (order.empty() ? "" : ", ") + Collated(key) + Direction(item);
    }
    result.sql += " ORDER BY " + order;
  }
  return result;
}

Translator::CoreResult Translator::TranslateCore(const SelectCore& core, const Scope* parent,
                                                 const std::vector<OrderItem>* order_by) {
  // The scope links to the parent, so expressions at this level can also resolve names from
  // enclosing statements.
  Scope scope;
  scope.parent = parent;
  std::string from;
  // FROM items are translated first because they fill `scope.sources`, which the select list,
  // conditions and ORDER BY all resolve names against.
  for (const TableRefPtr& ref : core.from) {
    if (!from.empty()) from += ", ";
    from += TranslateFrom(*ref, scope);
  }
  SelectList list = TranslateSelectList(core, scope);
  std::string tail = from.empty() ? "" : " FROM " + from;
  tail += TranslateConditions(core, scope);
  OrderKeys order;
  // ORDER BY comes after the select list because it matches keys against the list's items and
  // output names.
  if (order_by != nullptr) order = TranslateOrderBy(*order_by, core, scope, list);

  std::string sql = core.distinct ? "SELECT DISTINCT " : "SELECT ";
  for (size_t i = 0; i < list.items.size(); ++i) {
    // Every field is aliased by its position, not its dialect name; the names travel separately in
    // `list.columns`.
    sql += (i ? ", " : "") + list.items[i] + " AS " + QuotedColumnName(i);
  }
  // Hidden sort keys follow the visible fields, so WrapTop can rank by them and then drop them.
  for (const std::string& key : order.hidden) sql += ", " + key;
  sql += tail;

  // For example, TOP 5 with no ORDER BY becomes "LIMIT 5". A percentage or a sort order needs
  // WrapTop, which counts rows and keeps ties. A fractional TOP count is truncated here.
  if (core.top) {
    if (!core.top_percent && order.keys.empty()) {
      sql += " LIMIT " + std::to_string(static_cast<long long>(*core.top));
    } else {
      sql = WrapTop(sql, list.items.size(), order.keys, *core.top, core.top_percent);
    }
  } else if (!order.keys.empty()) {
    sql += " ORDER BY " + order.keys;
  }
  return CoreResult{std::move(sql), std::move(list.columns)};
}

Translator::SelectList Translator::TranslateSelectList(const SelectCore& core, const Scope& scope) {
  // The field names as the dialect gives them.
  SelectList list;
  std::vector<std::string> qualified;  // "alias.field" for fields named after their source
  for (const SelectItem& item : core.items) {
    // An unqualified * expands every source; a qualified one expands only the source whose alias
    // matches, ignoring case.
    if (item.expr->kind == ExprKind::Star) {
      bool any = false;
      for (const ScopeSource& source : scope.sources) {
        if (!item.expr->names.empty() &&
            !excel::EqualsIgnoreCase(source.alias, item.expr->names.front())) {
          continue;
        }
        any = true;
        for (const ScopeColumn& column : source.columns) {
          list.items.push_back(column.sql);
          list.columns.push_back({column.name, column.type});
          qualified.push_back(source.alias + "." + column.name);
        }
      }
      if (!any) {
        Fail(*item.expr, item.expr->names.empty()
                             ? std::string("SELECT * needs a table in FROM")
                             : "Unknown table or alias '" + item.expr->names.front() + "' in '" +
                                   item.expr->names.front() + ".*'");
      }
      continue;
    }
    Typed value = Expression(*item.expr, scope);
    std::string name;
    std::string qualified_name;
    // The name is chosen in this order: the alias, then the field's own name, then "ExprN" from
    // the translator-wide counter.
    if (!item.alias.empty()) {
      name = item.alias;
    } else if (value.is_column) {
      name = value.field_name;
      qualified_name = value.source_alias + "." + value.field_name;
    } else {
      name = "Expr" + std::to_string(next_expr_name_++);
    }
    // Plain columns keep their SQL as it is, while other expressions go through Collated.
    list.items.push_back(value.is_column ? value.sql : Collated(value));
    list.columns.push_back({name, value.type});
    qualified.push_back(qualified_name);
  }
  // Fields of the same name from different sources are told apart by their source.
  std::vector<OutputColumn> named = list.columns;
  for (size_t i = 0; i < named.size(); ++i) {
    // Aliased and Expr names are never qualified, even when they repeat.
    if (qualified[i].empty()) continue;
    for (size_t j = 0; j < named.size(); ++j) {
      if (i != j && excel::EqualsIgnoreCase(named[i].name, named[j].name)) {
        list.columns[i].name = qualified[i];
        break;
      }
    }
  }
  return list;
}

std::string Translator::TranslateConditions(const SelectCore& core, const Scope& scope) {
  std::string tail;
  if (core.where) tail += " WHERE " + Expression(*core.where, scope).sql;
  // A HAVING without an aggregate and without GROUP BY does not make the query aggregated.
  bool aggregated = !core.group_by.empty() || (core.having && ContainsAggregate(*core.having));
  for (const SelectItem& item : core.items)
    aggregated = aggregated || ContainsAggregate(*item.expr);
  if (aggregated) {
    // SQLite would answer a field that is neither grouped nor aggregated from an arbitrary
    // record; the host's provider refuses the query.
    std::vector<std::string> grouped;
    // Items are collated exactly as the GROUP BY clause below writes them, so CheckGrouped
    // compares the same text.
    for (const ExprPtr& expr : core.group_by) grouped.push_back(Collated(Expression(*expr, scope)));
    for (const SelectItem& item : core.items) {
      if (item.expr->kind != ExprKind::Star) CheckGrouped(*item.expr, scope, grouped);
    }
    if (core.having) CheckGrouped(*core.having, scope, grouped);
  }
  if (!core.group_by.empty()) {
    std::string group;
    for (const ExprPtr& expr : core.group_by) {
      // Collation makes text values that differ only in case fall into one group.
      group += (group.empty() ? "" : ", ") + Collated(Expression(*expr, scope));
    }
    tail += " GROUP BY " + group;
  }
  if (core.having) tail += " HAVING " + Expression(*core.having, scope).sql;
  return tail;
}

Translator::OrderKeys Translator::TranslateOrderBy(const std::vector<OrderItem>& order_by,
                                                   const SelectCore& core, Scope& scope,
                                                   const SelectList& list) {
  // By position, by a select item, or by any expression over the sources (as a hidden key
  // when TOP needs the keys outside).
  OrderKeys order;
  // `scope.output` is set so that Expression can resolve output field names. It points into
  // `list`, which lives only inside TranslateCore, and it is cleared again below.
  scope.output = &list.columns;
  for (const OrderItem& item : order_by) {
    size_t position = 0;
    Typed value;
    if (IsPositionLiteral(*item.expr, list.columns.size(), &position)) {
      value = Typed{QuotedColumnName(position), list.columns[position].type};
    } else {
      value = Expression(*item.expr, scope);
      // Expression returns a positional alias when the key named an output field.
      bool selected = IsQuotedColumnName(value.sql);  // an output field named in ORDER BY
      for (size_t i = 0; i < list.items.size() && !selected; ++i) {
        // Select items hold columns uncollated and other expressions collated, so both forms are
        // tried.
        if (list.items[i] == value.sql || list.items[i] == Collated(value)) {
          value = Typed{QuotedColumnName(i), list.columns[i].type};
          selected = true;
        }
      }
      // Under TOP, the keys are evaluated in WrapTop outside the inner SELECT, where only its
      // output columns exist. An unselected key is therefore added as a hidden column "k1", "k2",
      // and so on.
      if (core.top && !selected) {
        std::string alias = "\"k" + std::to_string(order.hidden.size() + 1) + "\"";
        order.hidden.push_back(value.sql + " AS " + alias);
        value.sql = alias;
        // The alias no longer names a source column.
        value.is_column = false;
      }
    }
    order.keys += (order.keys.empty() ? "" : ", ") + Collated(value) + Direction(item);
  }
  scope.output = nullptr;
  return order;
}

std::string Translator::WrapTop(const std::string& inner, size_t columns, const std::string& order,
                                double top, bool percent) {
  // RANK keeps the records that tie with the last one, as the dialect's TOP does.
  std::string rank =
      order.empty() ? "ROW_NUMBER() OVER ()" : "RANK() OVER (ORDER BY " + order + ")";
  // A record is kept while its rank minus 1 is below count × top / 100. For example, 10 rows at
  // TOP 25 PERCENT give 2.5, so ranks 1 to 3 pass.
  std::string condition =
      percent ? "\"_rank\" - 1 < \"_count\" * " + excel::FormatNumber(top) + " / 100.0"
              : "\"_rank\" <= " + std::to_string(static_cast<long long>(top));
  std::string sql = "SELECT ";
  // Only the visible fields are listed, which drops the hidden keys, "_rank" and "_count".
  for (size_t i = 0; i < columns; ++i) sql += (i ? ", " : "") + QuotedColumnName(i);
  // ORDER BY "_rank" restores the requested order after the window functions.
  sql += " FROM (SELECT *, " + rank + " AS \"_rank\", COUNT(*) OVER () AS \"_count\" FROM (" +
         inner + ")) WHERE " + condition + " ORDER BY \"_rank\"";
  return sql;
}

std::string Translator::TranslateFrom(const TableRef& ref, Scope& scope) {
  switch (ref.kind) {
    case TableRef::Kind::Named: {
      // Resolve throws AdoError for an unknown table. The statement refers to the source by its
      // alias, or by the table name as written, while the SQL uses a fresh "tN" alias and
      // positional columns.
      const SourceTable& table = resolver_.Resolve(ref.name);
      std::string alias = NewTableAlias();
      ScopeSource source;
      source.alias = ref.alias.empty() ? ref.name : ref.alias;
      for (size_t i = 0; i < table.field_names.size(); ++i) {
        source.columns.push_back(
            {table.field_names[i], table.field_types[i], alias + "." + QuotedColumnName(i)});
      }
      scope.sources.push_back(std::move(source));
      return "\"" + table.sql_name + "\" AS " + alias;
    }
    case TableRef::Kind::Subquery: {
      // A derived table sees the enclosing statements' scopes through `scope.parent`, but not the
      // sibling sources of this FROM.
      Translation inner = TranslateNested(*ref.subquery, scope.parent);
      std::string alias = NewTableAlias();
      ScopeSource source;
      source.alias = ref.alias;
      for (size_t i = 0; i < inner.columns.size(); ++i) {
        source.columns.push_back(
            {inner.columns[i].name, inner.columns[i].type, alias + "." + QuotedColumnName(i)});
      }
      scope.sources.push_back(std::move(source));
      return "(" + inner.sql + ") AS " + alias;
    }
    case TableRef::Kind::Join: {
      // The left side is translated before the right, so sources enter the scope in statement
      // order. ON is translated after both sides, so it can name either side as well as earlier
      // FROM items.
      std::string left = TranslateFrom(*ref.left, scope);
      std::string right = TranslateFrom(*ref.right, scope);
      std::string on = Expression(*ref.on, scope).sql;
      static constexpr const char* kKeywords[] = {" INNER JOIN ", " LEFT JOIN ", " RIGHT JOIN ",
                                                  " FULL OUTER JOIN "};
      // The keyword is picked by the numeric value of `ref.join`, so the array must follow that
      // enum's order.
      std::string sql = left + kKeywords[static_cast<int>(ref.join)] + right + " ON " + on;
      return ref.parenthesized ? "(" + sql + ")" : sql;
    }
  }
  // Reached only for a kind the switch does not list; such a source contributes no text.
  return "";
}

}  // namespace platform::adodb
