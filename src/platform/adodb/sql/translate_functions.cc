// Translation of function calls: the dialect's aggregates (SUM, COUNT, AVG, MIN, MAX, FIRST,
// LAST) and its functions (IIf, Nz, text, conversion, number and date functions, Format),
// each with its argument count and the type of its result.
#include <functional>
#include <map>
#include <string_view>

#include "platform/adodb/sql/host_functions.h"
#include "platform/adodb/sql/translation.h"
#include "platform/excel/unicode.h"

namespace platform::adodb {
namespace {

using Args = std::vector<Typed>;

// Inclusive bounds on the argument count, checked in Translator::Call before translate runs, and
// the builder of SQL from arguments that are already translated.
struct FunctionRule {
  size_t min_args;
  size_t max_args;
  std::function<Typed(const Args&)> translate;
};

// Views into the arguments' sql strings, valid only while `args` lives.
std::vector<std::string_view> Sql(const Args& args) {
  std::vector<std::string_view> sql;
  for (const Typed& arg : args) sql.push_back(arg.sql);
  return sql;
}

// The SQLite text of a call of a host function on arguments of any count the catalogue
// allows (checked by HostCall for the fixed counts the rules below pass).
std::string CallOn(std::string_view name, const Args& args) {
  // HostCall takes a list of fixed length, so each count gets its own call; the default case
  // passes the first three arguments.
  std::vector<std::string_view> sql = Sql(args);
  switch (sql.size()) {
    case 0:
      return HostCall(name, {});
    case 1:
      return HostCall(name, {sql[0]});
    case 2:
      return HostCall(name, {sql[0], sql[1]});
    default:
      return HostCall(name, {sql[0], sql[1], sql[2]});
  }
}

// A call of a host function taking the arguments as they are: the dialect's function has the
// host function's arity and result type.
FunctionRule Host(std::string_view name) {
  // Arity and result type come from the host function's catalogue entry, looked up once when the
  // rule is built.
  const HostFunction& function = FindHostFunction(name);
  return {static_cast<size_t>(function.min_args), static_cast<size_t>(function.max_args),
          [name, result = function.result](const Args& args) {
            return Typed{CallOn(name, args), result};
          }};
}

// A host function whose first argument is text (numbers and dates are written as text
// first).
FunctionRule TextHost(std::string_view name) {
  FunctionRule rule = Host(name);
  // Only the first argument is converted: Left(123, 1) passes jet_text(123, 'n') as its text.
  return {rule.min_args, rule.max_args, [name](const Args& args) {
            Args converted = args;
            converted[0] = Typed{Translator::AsText(args[0]), ValueType::Text};
            return Typed{CallOn(name, converted), FindHostFunction(name).result};
          }};
}

// A date part: the date argument may be a date, a serial number or a date text.
FunctionRule DatePart(const char* interval) {
  // Takes one argument and supplies the interval itself: Year(x) becomes jet_datepart('yyyy', x).
  return {1, 1, [interval](const Args& args) {
            return Typed{HostCall("jet_datepart", {Translator::Quote(interval), args[0].sql}),
                         FindHostFunction("jet_datepart").result};
          }};
}

// Int and Fix: a date stays a date (its day), anything else becomes a number.
FunctionRule WholePart(std::string_view name) {
  // Int applied to a Date stays typed Date, while Int(2.7) takes the host function's result type.
  return {1, 1, [name](const Args& a) {
            return Typed{HostCall(name, {a[0].sql}), a[0].type == ValueType::Date
                                                         ? ValueType::Date
                                                         : FindHostFunction(name).result};
          }};
}

// Built once, on first use, as a function-local static; the keys are upper case because Call
// upper-cases the name before the lookup.
const std::map<std::string, FunctionRule>& Rules() {
  static const std::map<std::string, FunctionRule> rules = [] {
    std::map<std::string, FunctionRule> r;
    // Choice and Null handling.
    r["IIF"] = {3, 3, [](const Args& a) {
                  // The two branches' types are merged: IIf(c, 1, 2.5) is Double and IIf(c, 'a',
                  // 1) is Variant.
                  return Typed{"(CASE WHEN " + a[0].sql + " THEN " + a[1].sql + " ELSE " +
                                   a[2].sql + " END)",
                               Translator::Merge(a[1].type, a[2].type)};
                }};
    r["NZ"] = {1, 2, [](const Args& a) {
                 // With a fallback, the result is the COALESCE of the two, with their types
                 // merged.
                 if (a.size() == 2) {
                   return Typed{"COALESCE(" + a[0].sql + ", " + a[1].sql + ")",
                                Translator::Merge(a[0].type, a[1].type)};
                 }
                 // Without a fallback, Null becomes '' for text and 0 otherwise; an argument typed
                 // Null is then typed Integer, since the result can only be 0.
                 bool text = a[0].type == ValueType::Text;
                 return Typed{"COALESCE(" + a[0].sql + (text ? ", '')" : ", 0)"),
                              a[0].type == ValueType::Null ? ValueType::Integer : a[0].type};
               }};
    r["SWITCH"] = {2, 64, [](const Args& a) {
                     // Switch(condition1, value1, ...): the value of the first true condition.
                     std::string sql = "(CASE";
                     ValueType type = ValueType::Null;
                     // Pairs are read only while both members exist, so an odd last argument is
                     // ignored; the CASE has no ELSE, so it yields NULL when no condition is true,
                     // and the type starts as Null so the first value sets it.
                     for (size_t i = 0; i + 1 < a.size(); i += 2) {
                       sql += " WHEN " + a[i].sql + " THEN " + a[i + 1].sql;
                       type = Translator::Merge(type, a[i + 1].type);
                     }
                     return Typed{sql + " END)", type};
                   }};
    r["CHOOSE"] = {2, 64, [](const Args& a) {
                     // Choose(index, value1, value2, ...): the index-th value (1-based).
                     std::string sql = "(CASE CAST(" + a[0].sql + " AS INTEGER)";
                     ValueType type = ValueType::Null;
                     for (size_t i = 1; i < a.size(); ++i) {
                       sql += " WHEN " + std::to_string(i) + " THEN " + a[i].sql;
                       type = Translator::Merge(type, a[i].type);
                     }
                     return Typed{sql + " END)", type};
                   }};
    r["ISNULL"] = {1, 1, [](const Args& a) {
                     return Typed{"(" + a[0].sql + " IS NULL)", ValueType::Boolean};
                   }};
    // Text.
    r["LEFT"] = TextHost("jet_left");
    r["RIGHT"] = TextHost("jet_right");
    r["MID"] = TextHost("jet_mid");
    // The argument is made text first, so SQLite's length counts its characters.
    r["LEN"] = {1, 1, [](const Args& a) {
                  return Typed{"length(" + Translator::AsText(a[0]) + ")", ValueType::Integer};
                }};
    r["UCASE"] = TextHost("jet_upper");
    r["LCASE"] = TextHost("jet_lower");
    // With ' ' as the second argument only spaces are trimmed, not tabs or newlines; LTRIM and
    // RTRIM below do the same.
    r["TRIM"] = {1, 1, [](const Args& a) {
                   return Typed{"trim(" + Translator::AsText(a[0]) + ", ' ')", ValueType::Text};
                 }};
    r["LTRIM"] = {1, 1, [](const Args& a) {
                    return Typed{"ltrim(" + Translator::AsText(a[0]) + ", ' ')", ValueType::Text};
                  }};
    r["RTRIM"] = {1, 1, [](const Args& a) {
                    return Typed{"rtrim(" + Translator::AsText(a[0]) + ", ' ')", ValueType::Text};
                  }};
    r["INSTR"] = {2, 3, [](const Args& a) {
                    // InStr([start,] text, part)
                    const bool start = a.size() == 3;
                    // Without a start the search begins at 1; with three arguments the first is
                    // the start, and the next two are the text and the part.
                    return Typed{HostCall("jet_instr", {start ? a[0].sql : "1",
                                                        Translator::AsText(a[start ? 1 : 0]),
                                                        Translator::AsText(a[start ? 2 : 1])}),
                                 FindHostFunction("jet_instr").result};
                  }};
    r["REPLACE"] = {
        3, 3, [](const Args& a) {
          return Typed{HostCall("jet_replace", {Translator::AsText(a[0]), Translator::AsText(a[1]),
                                                Translator::AsText(a[2])}),
                       FindHostFunction("jet_replace").result};
        }};
    r["SPACE"] = Host("jet_space");
    r["STRCOMP"] = {2, 3, [](const Args& a) {
                      // The third argument (the comparison mode) changes nothing: text
                      // compares without regard to case in every mode.
                      return Typed{HostCall("jet_strcomp",
                                            {Translator::AsText(a[0]), Translator::AsText(a[1])}),
                                   FindHostFunction("jet_strcomp").result};
                    }};
    // Uses SQLite's char, and Asc below uses SQLite's unicode, which gives the code point of the
    // first character.
    r["CHR"] = {1, 1, [](const Args& a) {
                  return Typed{"char(" + a[0].sql + ")", ValueType::Text};
                }};
    r["ASC"] = {1, 1, [](const Args& a) {
                  return Typed{"unicode(" + Translator::AsText(a[0]) + ")", ValueType::Integer};
                }};
    // Conversions.
    r["VAL"] = TextHost("jet_val");
    r["CSTR"] = {1, 1, [](const Args& a) {
                   return Typed{Translator::AsText(a[0]), ValueType::Text};
                 }};
    r["CDBL"] = Host("jet_cdbl");
    // CSng and CCur share CDbl's conversion, as CVDate below shares CDate's.
    r["CSNG"] = Host("jet_cdbl");
    r["CCUR"] = Host("jet_cdbl");
    r["CLNG"] = Host("jet_clng");
    r["CINT"] = Host("jet_cint");
    r["CBOOL"] = Host("jet_cbool");
    r["CDATE"] = Host("jet_cdate");
    r["CVDATE"] = Host("jet_cdate");
    // Numbers.
    r["INT"] = WholePart("jet_int");
    r["FIX"] = WholePart("jet_fix");
    r["ROUND"] = Host("jet_round");
    // Abs keeps an Integer argument's type and is Double otherwise.
    r["ABS"] = {1, 1, [](const Args& a) {
                  return Typed{"abs(" + a[0].sql + ")", a[0].type == ValueType::Integer
                                                            ? ValueType::Integer
                                                            : ValueType::Double};
                }};
    r["SGN"] = Host("jet_sgn");
    r["SQR"] = Host("jet_sqr");
    // Dates.
    r["DATE"] = Host("jet_date");
    r["NOW"] = Host("jet_now");
    r["TIME"] = Host("jet_time");
    r["YEAR"] = DatePart("yyyy");
    r["MONTH"] = DatePart("m");
    r["DAY"] = DatePart("d");
    r["HOUR"] = DatePart("h");
    r["MINUTE"] = DatePart("n");
    r["SECOND"] = DatePart("s");
    r["WEEKDAY"] = DatePart("w");
    r["DATEPART"] = Host("jet_datepart");
    r["DATESERIAL"] = Host("jet_dateserial");
    r["DATEVALUE"] = Host("jet_datevalue");
    r["DATEADD"] = Host("jet_dateadd");
    r["DATEDIFF"] = Host("jet_datediff");
    r["FORMAT"] = {
        1, 2, [](const Args& a) {
          // Without a format, the host function receives NULL; the third argument passes the type
          // code of the value as the translator typed it.
          std::string format = a.size() > 1 ? Translator::AsText(a[1]) : "NULL";
          return Typed{HostCall("jet_format", {a[0].sql, format, Translator::TypeCode(a[0].type)}),
                       FindHostFunction("jet_format").result};
        }};
    return r;
  }();
  return rules;
}

}  // namespace

// True for COUNT(*) and for calls of the nine aggregate names in any letter case; the arguments
// are not examined.
bool IsAggregate(const Expr& expr) {
  if (expr.kind == ExprKind::CountStar) return true;
  if (expr.kind != ExprKind::Call) return false;
  static constexpr std::string_view kAggregates[] = {"SUM",   "AVG",  "MIN",   "MAX", "COUNT",
                                                     "FIRST", "LAST", "STDEV", "VAR"};
  for (std::string_view name : kAggregates) {
    if (excel::EqualsIgnoreCase(expr.name, name)) return true;
  }
  return false;
}

// Recurses through arguments only, never into a subquery.
bool ContainsAggregate(const Expr& expr) {
  if (IsAggregate(expr)) return true;
  for (const ExprPtr& arg : expr.args) {
    if (ContainsAggregate(*arg)) return true;
  }
  return false;  // a subquery's aggregates are its own
}

// Finds a subquery of the expression itself or of an argument at any depth.
static bool ContainsSubquery(const Expr& expr) {
  if (expr.subquery) return true;
  for (const ExprPtr& arg : expr.args) {
    if (ContainsSubquery(*arg)) return true;
  }
  return false;
}

void Translator::CheckGrouped(const Expr& expr, const Scope& scope,
                              const std::vector<std::string>& grouped) {
  // Aggregates and subqueries stand in a grouped query as they are.
  if (IsAggregate(expr) || expr.subquery) return;
  // An expression holding a subquery is not translated as a whole; only its parts are checked
  // below.
  if (!ContainsSubquery(expr)) {
    // An expression the query groups by, as a whole (Year(Дата) grouped by Year(Дата)).
    std::string sql = Expression(expr, scope).sql;
    for (const std::string& group : grouped) {
      // A grouping entry may carry a collation after the expression, so "x" also matches "x
      // COLLATE TEXT_CI".
      if (group == sql || group.rfind(sql + " COLLATE", 0) == 0) return;
    }
  }
  if (expr.kind == ExprKind::Column) {
    std::string sql = Expression(expr, scope).sql;
    // Only this scope's own sources are searched, not those of its parent.
    for (const ScopeSource& source : scope.sources) {
      for (const ScopeColumn& column : source.columns) {
        if (column.sql != sql) continue;
        std::string written;
        for (const std::string& part : expr.names) written += (written.empty() ? "" : ".") + part;
        Fail(expr, "Your query does not include the specified expression '" + written +
                       "' as part of an aggregate function");
      }
    }
    return;  // a field of an enclosing query: constant within this one
  }
  // Any other expression passes when all its arguments do: grouped by Year(x), Year(x) + 1 passes
  // through its parts, since Year(x) matches and the number has no arguments.
  for (const ExprPtr& arg : expr.args) CheckGrouped(*arg, scope, grouped);
}

Typed Translator::Call(const Expr& expr, const Scope& scope) {
  // Arguments are translated before the name is checked, so an unknown field inside is reported
  // before an unknown function.
  const std::string name = excel::UpperCase(expr.name);
  Args args;
  for (const ExprPtr& arg : expr.args) args.push_back(Expression(*arg, scope));

  // Aggregates.
  if (name == "SUM" || name == "AVG" || name == "MIN" || name == "MAX" || name == "COUNT" ||
      name == "FIRST" || name == "LAST" || name == "STDEV" || name == "VAR") {
    // Every aggregate takes exactly one argument.
    if (args.size() != 1) Fail(expr, "The function '" + expr.name + "' takes 1 argument");
    const Typed& arg = args[0];
    std::string distinct = expr.distinct ? "DISTINCT " : "";
    // COUNT is always Integer and AVG always Double; SUM is Integer only over an Integer argument.
    if (name == "COUNT") return Typed{"COUNT(" + distinct + arg.sql + ")", ValueType::Integer};
    if (name == "AVG") return Typed{"AVG(" + distinct + arg.sql + ")", ValueType::Double};
    if (name == "SUM") {
      return Typed{"SUM(" + distinct + arg.sql + ")",
                   arg.type == ValueType::Integer ? ValueType::Integer : ValueType::Double};
    }
    if (name == "MIN" || name == "MAX") {
      // MIN and MAX keep the argument's type and compare text with the collation, so MAX over a
      // text field x becomes MAX(x COLLATE TEXT_CI).
      return Typed{name + "(" + distinct + Collated(arg) + ")", arg.type};
    }
    // STDEV, VAR, FIRST and LAST are host functions; FIRST and LAST keep their argument's type.
    const std::string host = "jet_" + excel::LowerCase(name);
    const ValueType result = FindHostFunction(host).result;
    // Last(x) becomes jet_last(x); when the catalogue types the host result Variant, the
    // argument's type is used instead.
    return Typed{HostCall(host, {arg.sql}), result == ValueType::Variant ? arg.type : result};
  }
  // DISTINCT outside the aggregates above is refused.
  if (expr.distinct) Fail(expr, "DISTINCT can only stand in an aggregate function");

  auto rule = Rules().find(name);
  if (rule == Rules().end()) Fail(expr, "Unknown function '" + expr.name + "'");
  const FunctionRule& function = rule->second;
  // The message gives the allowed count, such as "takes 1 argument", "takes 2 to 3 arguments" or
  // "takes 3 arguments".
  if (args.size() < function.min_args || args.size() > function.max_args) {
    std::string count =
        function.min_args == function.max_args
            ? std::to_string(function.min_args)
            : std::to_string(function.min_args) + " to " + std::to_string(function.max_args);
    Fail(expr, "The function '" + expr.name + "' takes " + count +
                   (function.max_args == 1 && function.min_args == 1 ? " argument" : " arguments"));
  }
  return function.translate(args);
}

}  // namespace platform::adodb
