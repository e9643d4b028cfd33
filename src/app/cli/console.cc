// The console: stderr with verbosity, where-prefixes and a progress line that any other
// output clears first.
#include "app/cli/console.h"

#include <unistd.h>

#include <iostream>

namespace app::cli {

// Sits in front of std::cerr's own buffer and clears the progress line before passing on
// anything written there, also by code that writes to std::cerr directly.
class ProgressClearingBuffer : public std::streambuf {
 public:
  ProgressClearingBuffer(Console& console, std::streambuf* inner)
      : console_(console), inner_(inner) {}
  // A static, destroyed at exit before the standard streams are flushed for the last time:
  // std::cerr gets its own buffer back, or that flush would call into a destroyed object.
  ~ProgressClearingBuffer() override {
    if (std::cerr.rdbuf() == this) std::cerr.rdbuf(inner_);
  }

 protected:
  int overflow(int c) override {
    if (c == traits_type::eof()) return traits_type::not_eof(c);
    console_.ClearProgress();
    return inner_->sputc(static_cast<char>(c));
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    console_.ClearProgress();
    return inner_->sputn(s, n);
  }
  int sync() override { return inner_->pubsync(); }

 private:
  Console& console_;
  std::streambuf* inner_;
};

namespace {

// What the C++ library names its own failures, and what they mean to a user. An exception
// that escapes the layers that know what they were doing is named by its what(), which says
// nothing to the person reading the message.
struct LibraryText {
  const char* text;
  const char* meaning;
};
constexpr LibraryText kLibraryTexts[] = {
    {"std::bad_alloc", "there is not enough memory to go on"},
    {"std::bad_array_new_length", "there is not enough memory to go on"},
    {"basic_string::_M_create", "a text grew larger than memory can hold"},
    {"basic_string::_M_replace_aux", "a text grew larger than memory can hold"},
    {"vector::_M_realloc_insert", "a list grew larger than memory can hold"},
    {"vector::reserve", "a list grew larger than memory can hold"},
    {"cannot create std::vector larger than max_size()", "a list grew larger than memory can hold"},
    {"stoi", "a setting that should hold a number holds something else"},
    {"stol", "a setting that should hold a number holds something else"},
    {"stod", "a setting that should hold a number holds something else"},
    {"std::exception", "an internal error without a description"},
};

}  // namespace

std::string InUserTerms(const std::string& line) {
  for (const LibraryText& known : kLibraryTexts) {
    const std::string text = known.text;
    if (line == text) return known.meaning;
    // "cannot save book.xlsx: std::bad_alloc"
    const std::string tail = ": " + text;
    if (line.size() > tail.size() &&
        line.compare(line.size() - tail.size(), tail.size(), tail) == 0) {
      return line.substr(0, line.size() - text.size()) + known.meaning;
    }
  }
  return line;
}

std::string ErrorPlace::Text() const {
  std::string text;
  auto add = [&text](const std::string& part) {
    if (part.empty()) return;
    text += (text.empty() ? "" : ", ") + part;
  };
  if (table != 0) add("table " + std::to_string(table) + " \"" + table_name + "\"");
  if (query != 0) add("query " + std::to_string(query) + " \"" + query_name + "\"");
  add(setting);
  return text;
}

Console& Console::Get() {
  static Console console;
  static ProgressClearingBuffer buffer(console, console.stderr_buffer_);
  static bool installed = (std::cerr.rdbuf(&buffer), true);
  (void)installed;
  return console;
}

Console::Console() : terminal_(isatty(STDERR_FILENO) == 1), stderr_buffer_(std::cerr.rdbuf()) {}

bool Console::ShowsProgress() const { return terminal_ && verbosity_ != Verbosity::Quiet; }

void Console::ClearProgress() {
  if (!progress_shown_) return;
  progress_shown_ = false;
  stderr_buffer_->sputn("\r\033[K", 4);
}

void Console::Write(const std::string& prefix, const std::string& text) {
  // One line per line of the message (the host's messages break lines with CR); the blank
  // lines between their parts carry nothing in a log.
  std::string out = prefix;
  bool first = true;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    std::string line = InUserTerms(text.substr(start, end - start));
    if (first || !line.empty()) {
      out += (first ? "" : "\n  ") + line;
      first = false;
    }
    start = end + 1;
  }
  std::cerr << out << "\n" << std::flush;
}

void Console::Error(const std::string& text, const ErrorPlace& where) {
  ++errors_;
  std::string place = where.Text();
  Write("lumora: " + (place.empty() ? "" : place + ": "), text);
}

void Console::Note(const std::string& text) {
  if (verbosity_ != Verbosity::Quiet) Write("lumora: ", text);
}

void Console::Detail(const std::string& text) {
  if (verbosity_ == Verbosity::Verbose) Write("lumora: ", text);
}

void Console::Progress(const std::string& text) {
  if (!ShowsProgress()) return;
  ClearProgress();
  std::string line = "lumora: " + text;
  stderr_buffer_->sputn(line.data(), static_cast<std::streamsize>(line.size()));
  stderr_buffer_->pubsync();
  progress_shown_ = true;
}

void Console::EndProgress() { ClearProgress(); }

}  // namespace app::cli
