// The lumora command: refresh a workbook's tables, preview a query, list the tables, or run
// SQL on a workbook, headless.
#include <CLI/CLI.hpp>

#include <cstdlib>
#include <exception>
#include <iostream>
#include <new>

#include "app/cli/commands.h"

namespace {

CLI::Validator FormatValidator() {
  return CLI::IsMember({"table", "csv", "json"});
}

// The --select and --set arguments in the order they were given: CLI11 keeps every
// occurrence of an option in parse order, and each option's values in the same order.
std::vector<std::pair<app::cli::EditAction::Kind, std::string>> EditArguments(
    const CLI::App& edit, const CLI::Option* select, const CLI::Option* set) {
  using Kind = app::cli::EditAction::Kind;
  std::vector<std::pair<Kind, std::string>> args;
  size_t next_select = 0, next_set = 0;
  for (const CLI::Option* option : edit.parse_order()) {
    if (option == select && next_select < select->results().size()) {
      args.emplace_back(Kind::Select, select->results()[next_select++]);
    } else if (option == set && next_set < set->results().size()) {
      args.emplace_back(Kind::Set, set->results()[next_set++]);
    }
  }
  return args;
}

// An error that escapes a subcommand ends the program with a message and a status, never
// with an abort: a scheduled run's mail then says what happened.
[[noreturn]] void Terminated() {
  std::cerr << "lumora: stopped by an internal error; nothing was saved\n";
  std::_Exit(app::cli::kExitReported);
}

int Run(int argc, char** argv) {
  using namespace app::cli;
  CLI::App cli{"Lumora: refresh the SQL-fed tables that a workbook defines, headless."};
  cli.require_subcommand(1);
  cli.set_version_flag("--version", "lumora 0.5");

  RefreshOptions refresh;
  auto* refresh_cmd = cli.add_subcommand(
      "refresh", "Refresh the workbook's tables (all of them, or those named) and save it.");
  refresh_cmd->add_option("book", refresh.book, "The workbook (.xlsx)")->required();
  refresh_cmd->add_option("--table,-t", refresh.tables,
                          "A table to refresh, by number or name (repeatable; default: all)");
  refresh_cmd->add_option("--output,-o", refresh.output,
                          "Where to save the result (default: the workbook itself)");
  refresh_cmd->add_flag("--keep-partial", refresh.keep_partial,
                        "Save even when a table reported an error");

  PreviewOptions preview;
  std::string preview_format = "table";
  auto* preview_cmd = cli.add_subcommand(
      "preview", "Show the header and the first 29 records of one query of a table.");
  preview_cmd->add_option("book", preview.book, "The workbook (.xlsx)")->required();
  preview_cmd->add_option("--table,-t", preview.table, "The table, by number or name")->required();
  preview_cmd->add_option("--query,-q", preview.query, "The query, by number (1-16) or name")
      ->required();
  preview_cmd->add_option("--format,-f", preview_format, "table, csv or json")
      ->check(FormatValidator());

  std::string tables_book;
  auto* tables_cmd = cli.add_subcommand("tables", "List the workbook's tables and their queries.");
  tables_cmd->add_option("book", tables_book, "The workbook (.xlsx)")->required();

  SqlOptions sql;
  std::string sql_format = "table";
  auto* sql_cmd = cli.add_subcommand(
      "sql", "Run SQL on the workbook's sheets and names (first row as field names).");
  sql_cmd->add_option("book", sql.book, "The workbook (.xlsx)")->required();
  sql_cmd->add_option("query", sql.sql, "The SELECT statement")->required();
  sql_cmd->add_option("--format,-f", sql_format, "table, csv or json")->check(FormatValidator());

  EditOptions edit;
  std::vector<std::string> edit_selects, edit_sets;
  auto* edit_cmd = cli.add_subcommand(
      "edit", "Replay a user's selections and typing in the workbook, with the add-in's "
              "interactive tables and menus reacting, and save it.");
  edit_cmd->add_option("book", edit.book, "The workbook (.xlsx)")->required();
  auto* edit_select = edit_cmd->add_option(
      "--select", edit_selects,
      "Select REF (B2, Лист1!B2, 'Лист 1'!B2:C3 or a name): raises the selection event and "
      "prints the drop-down entries it leaves on the cell");
  auto* edit_set = edit_cmd->add_option(
      "--set", edit_sets,
      "Type VALUE into REF, given as REF=VALUE (numbers, dd.mm.yyyy dates, texts): raises the "
      "change event");
  for (auto* option : {edit_select, edit_set}) {
    option->expected(1)->allow_extra_args(false)->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  }
  edit_cmd->add_option("--output,-o", edit.output,
                       "Where to save the result (default: the workbook itself)");
  edit_cmd->add_flag("--keep-partial", edit.keep_partial,
                     "Save even when a refresh reported an error");
  edit_cmd->footer(
      "Actions run in the order given. Example:\n"
      "  lumora edit report.xlsx --select Отчёт!B3 --set Отчёт!B3=Казань -o kazan.xlsx");

  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return cli.exit(e) == 0 ? kExitOk : kExitUsage;
  }
  if (*refresh_cmd) return RunRefresh(refresh);
  if (*preview_cmd) {
    ParseOutputFormat(preview_format, &preview.format);
    return RunPreview(preview);
  }
  if (*tables_cmd) return RunTables(tables_book);
  if (*edit_cmd) {
    if (!ParseEditActions(EditArguments(*edit_cmd, edit_select, edit_set), &edit.actions)) {
      return kExitUsage;
    }
    return RunEdit(edit);
  }
  ParseOutputFormat(sql_format, &sql.format);
  return RunSql(sql);
}

}  // namespace

int main(int argc, char** argv) {
  std::set_terminate(Terminated);
  try {
    return Run(argc, argv);
  } catch (const std::bad_alloc&) {
    std::cerr << "lumora: stopped: not enough memory\n";
  } catch (const std::exception& e) {
    std::cerr << "lumora: stopped: " << e.what() << "\n";
  } catch (...) {
    std::cerr << "lumora: stopped by an unknown error\n";
  }
  return app::cli::kExitReported;
}
