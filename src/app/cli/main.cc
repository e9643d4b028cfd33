// The lumora command: refresh a workbook's tables, preview a query, list the tables, or run
// SQL on a workbook, headless.
#include <CLI/CLI.hpp>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <map>
#include <new>
#include <vector>

#include "app/cli/commands.h"
#include "app/cli/console.h"
#include "app/cli/form_script.h"

namespace {

// An option whose words stand for values: the value of the word given; any other word is
// an argument error that lists the words.
template <typename T>
CLI::Option* AddChoice(CLI::App* command, const std::string& name, T* value,
                       const std::map<std::string, T>& words, const std::string& help) {
  // The accepted words are the map's keys in sorted order, and IsMember rejects any other word
  // before the callback runs, so words.at never throws; the lambda copies the map because the
  // caller passes a temporary.
  std::vector<std::string> names;
  for (const auto& word : words) names.push_back(word.first);
  return command
      ->add_option_function<std::string>(
          name, [value, words](const std::string& word) { *value = words.at(word); }, help)
      ->check(CLI::IsMember(names));
}

// The --format and --dates options of a subcommand that prints records.
void AddRecordOptions(CLI::App* command, app::cli::OutputFormat* format,
                      app::cli::DateStyle* dates) {
  using app::cli::DateStyle;
  using app::cli::OutputFormat;
  // The values are written through the pointers during parsing, so each field keeps whatever value
  // it held when its option is absent.
  AddChoice<OutputFormat>(command, "--format,-f", format,
                          {{"table", OutputFormat::Table},
                           {"csv", OutputFormat::Csv},
                           {"json", OutputFormat::Json},
                           {"jsonl", OutputFormat::Jsonl}},
                          "table, csv, json (an array of objects) or jsonl (an object a line)");
  AddChoice<DateStyle>(command, "--dates", dates,
                       {{"iso", DateStyle::Iso}, {"host", DateStyle::Host}},
                       "iso (2024-01-05, the default) or host (05.01.2024)");
}

// The --select and --set arguments in the order they were given: CLI11 keeps every
// occurrence of an option in parse order, and each option's values in the same order.
std::vector<std::pair<app::cli::EditAction::Kind, std::string>> EditArguments(
    const CLI::App& edit, const CLI::Option* select, const CLI::Option* set) {
  using Kind = app::cli::EditAction::Kind;
  std::vector<std::pair<Kind, std::string>> args;
  size_t next_select = 0, next_set = 0;
  // parse_order lists an option once for every time it appeared, so counting occurrences takes
  // each value in turn: --select A --set B=1 --select C gives Select A, Set B=1, Select C; the
  // guards stop at the end of results.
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
  // Runs as the terminate handler, for an exception that cannot be caught normally, such as one
  // leaving a destructor during unwinding; _Exit ends at once with status 1, running no
  // destructors or atexit handlers.
  std::cerr << "lumora: stopped by an internal error\n";
  std::_Exit(app::cli::kExitReported);
}

// Help and version exit 0; every argument error exits 2 with a message that names what was
// wrong (an unknown subcommand by its name).
int ParseFailure(CLI::App& cli, const CLI::ParseError& e) {
  using namespace app::cli;
  // Help and version arrive as a ParseError with code 0; cli.exit prints them, and its result 0
  // maps to kExitOk, anything else to kExitUsage.
  if (e.get_exit_code() == 0) return cli.exit(e) == 0 ? kExitOk : kExitUsage;
  const std::vector<std::string> rest = cli.remaining();
  // No subcommand was recognised and the first leftover word does not start with a dash, so it is
  // named as an unknown subcommand; rfind at position 0 is a prefix test.
  if (cli.get_subcommands().empty() && !rest.empty() && rest.front().rfind("-", 0) != 0) {
    ReportError("unknown subcommand " + rest.front() +
                " (one of: refresh, preview, tables, sql, check, form, edit; see lumora --help)");
    return kExitUsage;
  }
  // Every other parse error, a missing book or an unknown option among them, exits 2 with CLI11's
  // own text.
  ReportError(e.what() + std::string(" (see lumora --help)"));
  return kExitUsage;
}

int Run(int argc, char** argv) {
  using namespace app::cli;
  CLI::App cli{"Lumora: refresh the SQL-fed tables that a workbook defines, headless."};
  // Exactly one subcommand must be given; without one the parse fails and ParseFailure reports it.
  cli.require_subcommand(1);
  cli.set_version_flag("--version", "lumora 0.5");
  cli.footer(std::string("\n") + kExitStatusHelp);
  // The verbosity options may stand before or after the subcommand.
  cli.fallthrough();
  bool quiet = false, verbose = false;
  // -Q and -v exclude each other, and the choice only reaches Console after a successful parse.
  auto* quiet_flag = cli.add_flag("--quiet,-Q", quiet, "Say nothing but errors on stderr");
  cli.add_flag("--verbose,-v", verbose, "Say more: each table's time, what was skipped")
      ->excludes(quiet_flag);

  // Each subcommand fills its own options struct, and only the struct of the parsed subcommand is
  // passed on.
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
  refresh_cmd->add_flag("--dry-run,-n", refresh.dry_run,
                        "Run the queries and report where rows would land, which names would "
                        "be redefined and which cells overwritten; write nothing");

  PreviewOptions preview;
  auto* preview_cmd = cli.add_subcommand(
      "preview", "Show the header and the first 29 records of one query of a table.");
  preview_cmd->add_option("book", preview.book, "The workbook (.xlsx)")->required();
  preview_cmd->add_option("--table,-t", preview.table, "The table, by number or name")->required();
  preview_cmd->add_option("--query,-q", preview.query, "The query, by number (1-16) or name")
      ->required();
  AddRecordOptions(preview_cmd, &preview.format, &preview.dates);
  preview_cmd->add_option("--sql", preview.sql_file,
                          "Run the SQL in this file (- for standard input) in the query's place, "
                          "on its connection and with its macro parameters");

  TablesOptions tables;
  auto* tables_cmd = cli.add_subcommand(
      "tables", "List the workbook's tables and their queries with the options that matter.");
  tables_cmd->add_option("book", tables.book, "The workbook (.xlsx)")->required();
  AddChoice<OutputFormat>(tables_cmd, "--format,-f", &tables.format,
                          {{"table", OutputFormat::Table}, {"json", OutputFormat::Json}},
                          "table (a listing) or json");

  SqlOptions sql;
  auto* sql_cmd = cli.add_subcommand(
      "sql", "Run SQL on the workbook's sheets and names (first row as field names).");
  sql_cmd->add_option("book", sql.book, "The workbook (.xlsx)")->required();
  // The parser requires neither the positional query nor --file; choosing between them is left to
  // RunSql.
  sql_cmd->add_option("query", sql.sql, "The SELECT statement (- reads it from standard input)");
  sql_cmd->add_option("--file,-F", sql.sql_file,
                      "Read the statement from this file (- for standard input)");
  AddRecordOptions(sql_cmd, &sql.format, &sql.dates);

  CheckOptions check;
  auto* check_cmd = cli.add_subcommand(
      "check", "Report every problem of the configuration a refresh would meet; writes nothing.");
  check_cmd->add_option("book", check.book, "The workbook (.xlsx)")->required();
  check_cmd->add_flag("--connect", check.connect,
                      "Also open every connection a query uses and prepare its queries there");
  AddChoice<OutputFormat>(check_cmd, "--format,-f", &check.format,
                          {{"table", OutputFormat::Table}, {"json", OutputFormat::Json}},
                          "table (a line a problem) or json");

  FormOptions form;
  auto* form_cmd = cli.add_subcommand(
      "form", "Open the configuration form headless, replay a script of a person's actions, save.");
  form_cmd->add_option("book", form.book, "The workbook (.xlsx)")->required();
  form_cmd->add_option("--script,-s", form.script,
                       "The actions, one a line (- reads standard input)");
  form_cmd->add_option("--output,-o", form.output, "Where to save (default: the workbook itself)");
  form_cmd->add_flag("--dump", form.dump, "Print the form's controls and their state at the end");
  form_cmd->add_flag("--keep-partial", form.keep_partial, "Save even after an error");
  form_cmd->footer(app::cli::kFormScriptHelp);

  EditOptions edit;
  std::vector<std::string> edit_selects, edit_sets;
  auto* edit_cmd =
      cli.add_subcommand("edit",
                         "Replay a user's selections and typing in the workbook, with the add-in's "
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
  // expected(1) with allow_extra_args(false) makes each --select or --set take exactly one word,
  // so the words after it are not swallowed, and TakeAll keeps every occurrence instead of only
  // the last.
  for (auto* option : {edit_select, edit_set}) {
    option->expected(1)->allow_extra_args(false)->multi_option_policy(
        CLI::MultiOptionPolicy::TakeAll);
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
    return ParseFailure(cli, e);
  }
  // Verbosity is set after parsing and before any subcommand runs, so help, version and argument
  // errors are printed whatever -Q or -v say.
  Console::Get().SetVerbosity(quiet     ? Verbosity::Quiet
                              : verbose ? Verbosity::Verbose
                                        : Verbosity::Normal);
  // A subcommand object tests true only when it was the one parsed; since exactly one is required,
  // reaching the end means sql was given.
  if (*refresh_cmd) return RunRefresh(refresh);
  if (*form_cmd) return RunForm(form);
  if (*preview_cmd) return RunPreview(preview);
  if (*tables_cmd) return RunTables(tables);
  if (*check_cmd) return RunCheck(check);
  if (*edit_cmd) {
    // EditArguments restores the interleaved order of --select and --set before ParseEditActions
    // turns them into actions; false ends the run with status 2 without calling RunEdit.
    if (!ParseEditActions(EditArguments(*edit_cmd, edit_select, edit_set), &edit.actions)) {
      return kExitUsage;
    }
    return RunEdit(edit);
  }
  return RunSql(sql);
}

}  // namespace

int main(int argc, char** argv) {
  // Installed before anything else runs, so a terminate from any later point prints a message and
  // exits 1 instead of aborting.
  std::set_terminate(Terminated);
  try {
    return Run(argc, argv);
  } catch (const std::bad_alloc&) {
    std::cerr << "lumora: stopped: not enough memory\n";
  } catch (const std::exception& e) {
    // Any other standard exception that escapes a subcommand prints its what() through
    // InUserTerms.
    std::cerr << "lumora: stopped: " << app::cli::InUserTerms(e.what()) << "\n";
  } catch (...) {
    std::cerr << "lumora: stopped by an unknown error\n";
  }
  // Reached only after one of the catches, since a normal result returns from inside the try;
  // every such end is status 1.
  return app::cli::kExitReported;
}
