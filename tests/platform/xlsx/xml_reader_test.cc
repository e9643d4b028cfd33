// The two XML readers against each other: on every XML part of the corpus and on hand-made
// documents, the purpose-built scanner reports exactly the events expat reports, whatever the
// chunking; documents either refuses, both refuse.
#include "platform/xlsx/xml_reader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/xlsx/fast_xml_reader.h"
#include "platform/xlsx/package.h"
#include "platform/xlsx/utf8_check.h"
#include "platform/xlsx/xlsx_error.h"
#include "tests/platform/xlsx/xlsx_test_support.h"

namespace platform::xlsx {
namespace {

// Records events as text; adjacent text pieces are joined (readers may split text anywhere).
class Recorder : public XmlHandler {
 public:
  void StartElement(std::string_view name, const char** attributes) override {
    Flush();
    out += "<" + std::string(name);
    for (const char** a = attributes; *a != nullptr; a += 2)
      out += " " + std::string(a[0]) + "=[" + a[1] + "]";
    out += ">";
  }
  void EndElement(std::string_view name) override {
    Flush();
    out += "</" + std::string(name) + ">";
  }
  void Text(const char* data, size_t length) override { text.append(data, length); }
  void Flush() {
    if (!text.empty()) out += "{" + text + "}";
    text.clear();
  }
  std::string out, text;
};

// Events, or "error: <reason without position>".
template <class Reader>
std::string Events(const std::string& document, size_t chunk) {
  Recorder recorder;
  try {
    Reader reader(recorder, "doc.xml");
    for (size_t at = 0; at < document.size(); at += chunk) {
      reader.Feed(document.data() + at, std::min(chunk, document.size() - at), false);
    }
    reader.Feed(nullptr, 0, true);
  } catch (const PartError&) {
    return "error";
  }
  recorder.Flush();
  return recorder.out;
}

// The scanner's events, or its error with the position, fed as a large part is: each chunk's
// UTF-8 checked ahead (as the thread that inflates the part checks it), or not.
std::string FastEvents(const std::string& document, size_t chunk, bool checked_ahead) {
  Recorder recorder;
  Utf8Checker checker;
  try {
    FastXmlReader reader(recorder, "doc.xml");
    for (size_t at = 0; at < document.size(); at += chunk) {
      size_t n = std::min(chunk, document.size() - at);
      reader.Feed(document.data() + at, n, false,
                  checked_ahead ? checker.Check(document.data() + at, n) : 0);
    }
    reader.Feed(nullptr, 0, true);
  } catch (const PartError& e) {
    return std::string("error: ") + e.what();
  }
  recorder.Flush();
  return recorder.out;
}

// Checking ahead changes no event and no error, nor where an error is reported, wherever the
// chunks cut the multi-byte sequences and wherever a fault lies.
TEST(XmlReaders, Utf8CheckedAheadChangesNothing) {
  std::string texts;
  for (int i = 0; i < 700; ++i) texts += "\xD0\x96\xE2\x82\xAC\xF0\x9D\x84\x9Ex";  // Ж € 𝄞 x
  const std::string body =
      "<a>" + texts + "<b c=\"" + texts.substr(0, 90) + "\"/>" + texts + "</a>";
  std::vector<std::string> documents = {body, "<a>Кириллица и 𐐷</a>", "<a>\xC3\x28</a>"};
  // Faults far into the document: a lone continuation byte, a cut sequence, an overlong form,
  // a surrogate, a code point beyond U+10FFFF, and a sequence cut by the document's end.
  for (size_t at : {size_t{5000}, size_t{9001}, size_t{15002}}) {
    for (std::string fault :
         {"\x80", "\xE2\x82x", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80"}) {
      std::string document = body;
      document.insert(document.find('x', at) + 1, fault);
      documents.push_back(document);
    }
  }
  documents.push_back(body + "\xE2\x82");
  for (size_t d = 0; d < documents.size(); ++d) {
    const std::string& document = documents[d];
    SCOPED_TRACE("document " + std::to_string(d));
    for (size_t chunk : {size_t{1}, size_t{2}, size_t{3}, size_t{7}, size_t{4093}, size_t{5003},
                         document.size() + 1}) {
      EXPECT_EQ(FastEvents(document, chunk, true), FastEvents(document, chunk, false))
          << "chunk " << chunk;
    }
  }
}

// What the checker vouches for, chunk by chunk: never a byte of a sequence still cut, nothing
// from the first fault on (a sequence cut by one chunk and spoilt by the next included).
TEST(Utf8Checker, VouchesOnlyForWholeValidSequences) {
  struct Case {
    std::vector<std::string> chunks;
    std::vector<size_t> vouched;
  };
  const Case cases[] = {
      {{"ab", "cd"}, {2, 2}},
      {{"a\xE2\x82", "\xAC b"}, {1, 3}},
      {{"a\xF0\x9D", "\x84\x9E", "z"}, {1, 2, 1}},
      {{"a\xF0", "\x9D", "\x84\x9E", "z"}, {1, 0, 0, 0}},  // over three chunks: left to the reader
      {{"a\xE2\x82", "xb", "ok"}, {1, 0, 0}},
      {{"a\xE2", "\x82"}, {1, 0}},  // the sequence is still cut: the reader judges it at the end
      {{"a\xC0\xAF", "ok"}, {0, 0}},
      {{"a\xED\xA0\x80", "ok"}, {0, 0}},
  };
  for (const Case& c : cases) {
    Utf8Checker checker;
    for (size_t i = 0; i < c.chunks.size(); ++i) {
      SCOPED_TRACE(::testing::PrintToString(c.chunks) + " chunk " + std::to_string(i));
      EXPECT_EQ(checker.Check(c.chunks[i].data(), c.chunks[i].size()), c.vouched[i]);
    }
  }
}

// Where the check stops, with a fault at every place of a long text (before, inside and across
// the 32-byte blocks the fast check takes at once) and with a sequence cut at the very end.
TEST(Utf8Checker, FindsEachFaultWhereItLies) {
  const std::vector<std::string> letters = {"Ж", "a", "€", "𝄞", " ", "ы", "7", "\xEF\xBF\xBF"};
  std::vector<size_t> boundaries;  // where a sequence may start
  std::string text;
  for (size_t i = 0; text.size() < 300; ++i) {
    boundaries.push_back(text.size());
    text += letters[(i * 5 + i / 3) % letters.size()];
  }
  auto check = [](const std::string& data, bool last) {
    const char* bad = nullptr;
    const char* stop = ValidateUtf8(data.data(), data.data() + data.size(), last, &bad);
    return stop != nullptr ? "stops at " + std::to_string(stop - data.data())
                           : "fault at " + std::to_string(bad - data.data());
  };
  EXPECT_EQ(check(text, true), "stops at " + std::to_string(text.size()));
  const std::string faults[] = {"\x80",
                                "\xBF\xBF",
                                "\xE2\x82x",
                                "\xC0\xAF",
                                "\xC1\xBF",
                                "\xE0\x9F\xBF",
                                "\xED\xA0\x80",
                                "\xF0\x8F\xBF\xBF",
                                "\xF4\x90\x80\x80",
                                "\xF5\x80\x80\x80",
                                "\xFF",
                                "\xD0"
                                "a"};
  for (size_t at : boundaries) {
    for (const std::string& fault : faults) {
      std::string data = text;
      data.insert(at, fault);
      EXPECT_EQ(check(data, false), "fault at " + std::to_string(at))
          << ::testing::PrintToString(fault) << " at " << at;
    }
    // Cut by the end of the data: left for the next chunk, or a fault when nothing follows.
    std::string cut = text.substr(0, at) + "\xF0\x9D\x84";
    EXPECT_EQ(check(cut, false), "stops at " + std::to_string(at));
    EXPECT_EQ(check(cut, true), "fault at " + std::to_string(at));
  }
}

TEST(XmlReaders, AgreeOnHandMadeDocuments) {
  const std::string documents[] = {
      "<a/>",
      "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<a x='1' y=\"2\">t</a>",
      "<a>&lt;&gt;&amp;&quot;&apos;&#65;&#x42;&#x10437;</a>",
      "<a v=\"tab\there&#9;kept\nline\r\nend\">x\r\ny\rz</a>",
      "<a><!-- comment --><?pi data?><![CDATA[<raw> & \r\n]]>tail</a>",
      "<x:a xmlns:x=\"urn:x\"><x:b x:c=\"d\"/></x:a>",
      "<a>Кириллица и 𐐷</a>",
      "<a>  <b/>  </a>  ",
      // Refused or malformed: both must fail.
      "<a>",
      "<a></b>",
      "<a x=1/>",
      "<a>&unknown;</a>",
      "<a>&#0;</a>",
      "<a x=\"<\"/>",
      "<a/><b/>",
      "text<a/>",
      "<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>",
      "<a>\xC3\x28</a>",
      "<a>\xED\xA0\x80</a>",
      "",
      "<a b=\"1\" b=\"2\"/>",
  };
  for (const std::string& document : documents) {
    SCOPED_TRACE(document);
    std::string expected = Events<XmlReader>(document, document.size() + 1);
    for (size_t chunk : {size_t{1}, size_t{3}, size_t{7}, document.size() + 1}) {
      EXPECT_EQ(Events<FastXmlReader>(document, chunk), expected) << "chunk " << chunk;
    }
  }
}

TEST(XmlReaders, AgreeOnEveryCorpusPart) {
  std::ifstream manifest(std::string(LUMORA_CORPUS_DIR) + "/MANIFEST.tsv");
  std::string line;
  std::getline(manifest, line);
  size_t parts = 0;
  while (std::getline(manifest, line)) {
    std::string file = line.substr(0, line.find('\t'));
    if (file.empty() || file.rfind("_malformed/", 0) == 0) continue;
    Package package(std::make_shared<const std::string>(
        testing::ReadWhole(std::string(LUMORA_CORPUS_DIR) + "/" + file)));
    for (const auto& name : package.PartNames()) {
      if (name.size() < 4 ||
          (name.substr(name.size() - 4) != ".xml" && name.substr(name.size() - 5) != ".rels")) {
        continue;
      }
      SCOPED_TRACE(file + " " + name);
      std::string document = package.Read(name);
      std::string expected = Events<XmlReader>(document, document.size() + 1);
      // Chunks smaller and larger than the start of a chunk that completes an element the
      // last one cut, so that parts are parsed both from the buffer and where they lie.
      for (size_t chunk : {size_t{4093}, size_t{5003}, size_t{1} << 16})
        EXPECT_EQ(Events<FastXmlReader>(document, chunk), expected) << "chunk " << chunk;
      EXPECT_EQ(FastEvents(document, 5003, true), expected) << "checked ahead";
      ++parts;
    }
  }
  EXPECT_GT(parts, 1000u);
}

}  // namespace
}  // namespace platform::xlsx
