// TEXT_CI's order: the weight table and CompareText against the order of ICU's own sort keys,
// over texts of every alphabet, case, accents, blanks, digits, dates and broken UTF-8.
#include "platform/adodb/sql/functions/text_order.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/adodb/sql/functions/functions.h"

namespace platform::adodb {
namespace {

int Sign(int n) { return n < 0 ? -1 : n > 0 ? 1 : 0; }

std::string Utf8(char32_t c) {
  std::string s;
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | (c >> 6));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    s += static_cast<char>(0xE0 | (c >> 12));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
  return s;
}

// Compares every ordered pair of `texts` both ways: the weight table (where it answers) and
// CompareText must give the order of the keys.
void ExpectIcuOrder(const std::vector<std::string>& texts) {
  std::vector<std::string> keys;
  for (const std::string& text : texts) keys.push_back(TextOrderKey(text));
  for (size_t i = 0; i < texts.size(); ++i) {
    for (size_t j = 0; j < texts.size(); ++j) {
      const std::string& a = texts[i];
      const std::string& b = texts[j];
      const int expected = Sign(keys[i].compare(keys[j]));  // the order ICU gives
      if (std::optional<int> fast = CompareByWeights(a, b)) {
        EXPECT_EQ(*fast, expected) << "'" << a << "' against '" << b << "'";
      }
      EXPECT_EQ(Sign(CompareText(a.data(), static_cast<int>(a.size()), b.data(),
                                 static_cast<int>(b.size()))),
                expected)
          << "'" << a << "' against '" << b << "'";
    }
  }
}

// Cell texts as workbooks hold them; equal and unequal neighbours side by side.
const std::vector<std::string> kCellTexts = {
    // Cyrillic in every case, е and ё, и and й, decomposed forms.
    "Москва", "москва", "МОСКВА", "Москва ", "Моск", "Тверь", "Тула", "Казань", "Омск", "ёлка",
    "Ёлка", "елка", "Елка", "ель", "Ель", "е\u0308лка", "Й", "й", "И\u0306", "и", "Ъ", "ъ", "Я",
    "К0", "К1", "К10", "К2", "К999", "к1", "Товар 1", "Товар 10", "товар 2", "Г1",
    // Latin: case, accents, ligatures and sharp s, contractions with the middle dot.
    "abc", "ABC", "Abc", "ab", "abcd", "ab cd", "a b", "café", "cafe", "CAFÉ", "resume", "résumé",
    "naïve", "naive", "straße", "strasse", "STRASSE", "æ", "ae", "øre", "ore", "L·l", "Ll", "l·",
    "Kм", "K", "К",  // Latin K and Cyrillic К are different letters
    // Greek.
    "αβγ", "ΑΒΓ", "άλφα", "αλφα", "Ω", "ω",
    // Empty, blanks, controls, ignorable characters.
    "", " ", "  ", "\t", "a\u00ADb", "a\u200Bb",
    // Numbers and dates as the host writes them into text.
    "0", "1", "10", "2", "-1", "1.5", "1,5", "007", "1E+20", "True", "False", "25.12.2013",
    "12/25/2013", "2013-12-25", "01.01.2014 10:00:00", "8-900-1",
    // Punctuation and symbols.
    "a-b", "a_b", "a'b", "a.b", "(x)", "[x]", "{1}", "#1#", "a&b", "50%", "€", "№1",
    // Other scripts and broken UTF-8.
    "東京", "日本", "😀", "\xff", "\xd0", "\xd0\x9a\xff", "a\xc3"};

TEST(TextOrderTest, CellTextsOrderAsIcuOrdersThem) {
  // "x\0y" holds a zero byte: std::string from a literal stops at it, so it is built here.
  std::vector<std::string> texts = kCellTexts;
  texts.push_back(std::string("x\0y", 3));
  ExpectIcuOrder(texts);
}

TEST(TextOrderTest, EveryCharacterOfTheTableAloneAndInPairs) {
  std::vector<std::string> singles;
  for (char32_t c = 0; c < 0x500; ++c) singles.push_back(Utf8(c));
  ExpectIcuOrder(singles);

  // Pairs of characters, so that the weight of the second decides after equal first ones.
  const char32_t sample[] = {U'a', U'A', U'z', U'0', U'9', U' ', U'-', U'\'', U'К',  U'к',
                             U'Я', U'ё', U'е', U'é', U'ß', U'α', U'Ω', U'·',  0x306, 0x308};
  std::vector<std::string> pairs;
  for (char32_t first : sample) {
    pairs.push_back(Utf8(first));
    for (char32_t second : sample) pairs.push_back(Utf8(first) + Utf8(second));
  }
  ExpectIcuOrder(pairs);
}

TEST(TextOrderTest, WeightTableHoldsTheCommonAlphabetsOnly) {
  // The table answers for the texts most cells hold; a text with a character it does not
  // weigh alone (an accent of its own, a combining mark, another script) goes to ICU.
  struct Case {
    const char* a;
    const char* b;
    std::optional<int> order;
  };
  const Case cases[] = {
      {"Москва", "МОСКВА", 0},
      {"К10", "К2", -1},
      {"Товар 1", "товар 1", 0},
      {"abc", "ABD", -1},
      {"8-900-1", "8-900-10", -1},
      {"Kм", "Км", -1},  // Latin K before Cyrillic К
      {"ab", "a b", 1},
      {"ёлка", "елка", std::nullopt},
      {"café", "cafe", std::nullopt},
      {"И\u0306", "Й", std::nullopt},
      {"東京", "東京", std::nullopt},
      {"\xd0", "a", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " against " + c.b);
    EXPECT_EQ(CompareByWeights(c.a, c.b), c.order);
  }
}

}  // namespace
}  // namespace platform::adodb
