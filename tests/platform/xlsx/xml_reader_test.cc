// The two XML readers against each other: on every XML part of the corpus and on hand-made
// documents, the purpose-built scanner reports exactly the events expat reports, whatever the
// chunking; documents either refuses, both refuse.
#include "platform/xlsx/xml_reader.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/xlsx/fast_xml_reader.h"
#include "platform/xlsx/package.h"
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
      ++parts;
    }
  }
  EXPECT_GT(parts, 1000u);
}

}  // namespace
}  // namespace platform::xlsx
