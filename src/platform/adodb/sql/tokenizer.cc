// Tokenizer of the SQL dialect; see tokenizer.h.
#include "platform/adodb/sql/tokenizer.h"

#include "platform/adodb/ado_error.h"
#include "platform/excel/unicode.h"

namespace platform::adodb {
namespace {

// Walks the SQL text one character at a time, where a character is a whole UTF-8 sequence, and
// keeps the 1-based line and column of the current position for token positions and error
// messages.
class Scanner {
 public:
  explicit Scanner(std::string_view text) : text_(text) {}

  bool AtEnd() const { return pos_ >= text_.size(); }
  // Looks `ahead` bytes past the position; past the end it answers '\0', which no test in Tokenize
  // accepts, so loops that peek stop there without a separate end check.
  char Peek(size_t ahead = 0) const {
    return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : '\0';
  }
  int Line() const { return line_; }
  int Column() const { return column_; }

  // Advances one character (a whole UTF-8 sequence), keeping line and column.
  void Advance() {
    unsigned char c = static_cast<unsigned char>(text_[pos_]);
    // The lead byte gives the sequence length: 110xxxxx is 2, 1110xxxx is 3, 11110xxx is 4; a
    // stray continuation byte or any other invalid lead steps one byte, so scanning always moves
    // forward.
    size_t length = c < 0x80           ? 1
                    : (c >> 5) == 0x6  ? 2
                    : (c >> 4) == 0xE  ? 3
                    : (c >> 3) == 0x1E ? 4
                                       : 1;
    // A carriage return moves neither line nor column, so "\r\n" counts as one line break, as a
    // lone "\n" does.
    if (c == '\n') {
      ++line_;
      column_ = 1;
    } else if (c != '\r') {
      ++column_;
    }
    // Clamped so that a sequence cut short at the end of the text leaves pos_ at the end rather
    // than past it.
    pos_ = std::min(text_.size(), pos_ + length);
  }
  // The current character as a code point (U+FFFD for a broken sequence).
  char32_t CodePoint() const {
    // Takes the lead byte and every continuation byte after it and decodes them; when decoding
    // yields no code point, U+FFFD is returned.
    size_t end = pos_ + 1;
    while (end < text_.size() && (static_cast<unsigned char>(text_[end]) & 0xC0) == 0x80) ++end;
    std::u32string cps = excel::DecodeUtf8(text_.substr(pos_, end - pos_));
    return cps.empty() ? U'\uFFFD' : cps.front();
  }
  std::string_view CurrentChar() const {
    size_t end = pos_ + 1;
    while (end < text_.size() && (static_cast<unsigned char>(text_[end]) & 0xC0) == 0x80) ++end;
    return text_.substr(pos_, end - pos_);
  }
  size_t Offset() const { return pos_; }
  std::string_view Slice(size_t from) const { return text_.substr(from, pos_ - from); }

 private:
  std::string_view text_;
  size_t pos_ = 0;
  int line_ = 1;
  int column_ = 1;
};

// ASCII letters, digits, "_" and "$" are name characters; a byte of 0x80 or more is judged by the
// code point it starts, so letters of any alphabet qualify while other non-ASCII symbols do not.
bool IsNameChar(const Scanner& s) {
  char c = s.Peek();
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
      c == '$') {
    return true;
  }
  if (static_cast<unsigned char>(c) < 0x80) return false;
  return excel::IsLetter(s.CodePoint());
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

[[noreturn]] void Fail(const std::string& what, int line, int column) {
  throw SyntaxError(line, column, what);
}

}  // namespace

AdoError SyntaxError(int line, int column, const std::string& what) {
  return AdoError("Syntax error at line " + std::to_string(line) + ", column " +
                      std::to_string(column) + ": " + what + ".",
                  line, column);
}

std::vector<Token> Tokenize(std::string_view sql) {
  std::vector<Token> tokens;
  Scanner s(sql);
  while (true) {
    // Only space, tab, CR and LF separate tokens; other control characters reach the symbol branch
    // and are refused there.
    while (!s.AtEnd() &&
           (s.Peek() == ' ' || s.Peek() == '\t' || s.Peek() == '\r' || s.Peek() == '\n')) {
      s.Advance();
    }
    Token token;
    // The position is taken after the whitespace, so every token, End included, carries the line
    // and column of its first character.
    token.line = s.Line();
    token.column = s.Column();
    if (s.AtEnd()) {
      tokens.push_back(token);
      return tokens;
    }
    char c = s.Peek();
    if (c == '[') {
      s.Advance();
      size_t start = s.Offset();
      while (!s.AtEnd() && s.Peek() != ']') s.Advance();
      if (s.AtEnd()) Fail("the name in brackets is not closed", token.line, token.column);
      token.kind = TokenKind::QuotedName;
      token.text = std::string(s.Slice(start));
      s.Advance();
    } else if (c == '\'' || c == '"') {
      const char quote = c;
      s.Advance();
      token.kind = TokenKind::Text;
      while (true) {
        if (s.AtEnd()) Fail("the text literal is not closed", token.line, token.column);
        if (s.Peek() == quote) {
          // A doubled quote stands for one quote inside the text: 'it''s' yields it's.
          if (s.Peek(1) == quote) {
            token.text += quote;
            s.Advance();
            s.Advance();
            continue;
          }
          s.Advance();
          break;
        }
        // Copies the whole UTF-8 sequence, so multibyte characters stay intact in the value.
        token.text += s.CurrentChar();
        s.Advance();
      }
    } else if (c == '#') {
      s.Advance();
      size_t start = s.Offset();
      while (!s.AtEnd() && s.Peek() != '#' && s.Peek() != '\n') s.Advance();
      // The date must close on the same line; stopping at a newline, or at the end where Peek
      // gives '\0', fails here.
      if (s.Peek() != '#') Fail("the date literal is not closed", token.line, token.column);
      token.kind = TokenKind::Date;
      token.text = std::string(s.Slice(start));
      s.Advance();
    } else if (IsDigit(c) || (c == '.' && IsDigit(s.Peek(1)))) {
      size_t start = s.Offset();
      while (IsDigit(s.Peek())) s.Advance();
      // The fraction is taken only when a digit follows the point: "3.x" gives the number 3, then
      // the symbol ".".
      if (s.Peek() == '.' && IsDigit(s.Peek(1))) {
        s.Advance();
        while (IsDigit(s.Peek())) s.Advance();
      }
      // An exponent needs a digit after "e", optionally after a sign: "1e5" and "2E-3" are single
      // numbers, while "1e" ends the number at 1 and then fails below.
      if ((s.Peek() == 'e' || s.Peek() == 'E') &&
          (IsDigit(s.Peek(1)) || ((s.Peek(1) == '+' || s.Peek(1) == '-') && IsDigit(s.Peek(2))))) {
        s.Advance();
        if (s.Peek() == '+' || s.Peek() == '-') s.Advance();
        while (IsDigit(s.Peek())) s.Advance();
      }
      token.kind = TokenKind::Number;
      token.text = std::string(s.Slice(start));
      // A name character right after the digits, as in "12abc" or "1e", is refused rather than
      // split into a number and a name.
      if (IsNameChar(s)) Fail("a name cannot start with a digit", token.line, token.column);
    } else if (IsNameChar(s)) {
      size_t start = s.Offset();
      while (!s.AtEnd() && IsNameChar(s)) s.Advance();
      token.kind = TokenKind::Name;
      token.text = std::string(s.Slice(start));
    } else {
      static constexpr std::string_view kTwo[] = {"<>", "<=", ">=", "!="};
      token.kind = TokenKind::Symbol;
      for (std::string_view two : kTwo) {
        // At most one pair can match, since none of the pairs share both characters; a match is
        // taken before the one-character symbols are tried.
        if (c == two[0] && s.Peek(1) == two[1]) token.text = std::string(two);
      }
      if (token.text.empty()) {
        static constexpr std::string_view kOne = "=<>+-*/\\^&(),.!;";
        if (kOne.find(c) == std::string_view::npos) {
          Fail("unexpected character '" + std::string(s.CurrentChar()) + "'", token.line,
               token.column);
        }
        token.text = std::string(1, c);
      }
      // Symbols are ASCII, one byte each, so one Advance per byte of the token text moves past the
      // symbol.
      for (size_t i = 0; i < token.text.size(); ++i) s.Advance();
    }
    tokens.push_back(std::move(token));
  }
}

// Resumes where the previous call stopped and consumes only the bytes before `offset`, so the
// state describes the character at `offset` itself: an opening "[" or quote reports None, and its
// closing one still reports the literal.
LiteralKind LiteralScanner::At(size_t offset) {
  for (; pos_ < offset && pos_ < sql_.size(); ++pos_) {
    const char c = sql_[pos_];
    switch (state_) {
      case LiteralKind::None:
        // Bytes are examined one at a time; UTF-8 multibyte sequences never contain these ASCII
        // bytes, so no decoding is needed.
        state_ = c == '['    ? LiteralKind::Bracketed
                 : c == '\'' ? LiteralKind::SingleQuoted
                 : c == '"'  ? LiteralKind::DoubleQuoted
                 : c == '#'  ? LiteralKind::Date
                             : LiteralKind::None;
        break;
      case LiteralKind::SingleQuoted:
      case LiteralKind::DoubleQuoted: {
        const char quote = state_ == LiteralKind::SingleQuoted ? '\'' : '"';
        if (c != quote) break;
        // Skips the second quote of a pair and keeps the state, so an offset at that second quote
        // reports the literal.
        if (pos_ + 1 < sql_.size() && sql_[pos_ + 1] == quote) {
          ++pos_;  // a doubled quote stays inside
        } else {
          state_ = LiteralKind::None;
        }
        break;
      }
      case LiteralKind::Bracketed:
        if (c == ']') state_ = LiteralKind::None;
        break;
      case LiteralKind::Date:
        // A newline also ends a date, the point where Tokenize refuses it; here the date is simply
        // left.
        if (c == '#' || c == '\n') state_ = LiteralKind::None;
        break;
    }
  }
  return state_;
}

// Text shows in single quotes whichever quote it was written with, and its doubled quotes are not
// restored.
std::string Describe(const Token& token) {
  switch (token.kind) {
    case TokenKind::End:
      return "the end of the statement";
    case TokenKind::QuotedName:
      return "'[" + token.text + "]'";
    case TokenKind::Text:
      return "the text '" + token.text + "'";
    case TokenKind::Date:
      return "'#" + token.text + "#'";
    default:
      return "'" + token.text + "'";
  }
}

}  // namespace platform::adodb
