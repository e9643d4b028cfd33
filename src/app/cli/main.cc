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

  FormOptions form;
  auto* form_cmd = cli.add_subcommand(
      "form", "Open the configuration form headless, replay a script of a person's actions, save.");
  form_cmd->add_option("book", form.book, "The workbook (.xlsx)")->required();
  form_cmd->add_option("--script,-s", form.script, "The actions, one a line (- reads standard input)");
  form_cmd->add_option("--output,-o", form.output, "Where to save (default: the workbook itself)");
  form_cmd->add_flag("--dump", form.dump, "Print the form's controls and their state at the end");
  form_cmd->add_flag("--keep-partial", form.keep_partial, "Save even after an error");

  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return cli.exit(e) == 0 ? kExitOk : kExitUsage;
  }
  if (*refresh_cmd) return RunRefresh(refresh);
  if (*form_cmd) return RunForm(form);
  if (*preview_cmd) {
    ParseOutputFormat(preview_format, &preview.format);
    return RunPreview(preview);
  }
  if (*tables_cmd) return RunTables(tables_book);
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
