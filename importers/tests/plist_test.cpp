// The property list's XML reader against TinyXML, the reader the library
// was read with before: both trees are written out (element names, the
// version attribute, the text of each element) and must agree, over
// hand-written cases and random library-like documents (a fresh seed each
// run, printed). Damaged XML keeps what was read before the fault.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <random>
#include <string>

#include "plist.h"

namespace {

template <typename E>
void Dump(const E* e, int depth, std::string* out) {
  for (; e; e = e->NextSiblingElement()) {
    out->append(size_t(depth) * 2, ' ');
    *out += e->Value();
    if (const char* v = e->Attribute("version")) *out += std::string(" version=") + v;
    if (const char* t = e->GetText()) *out += std::string(" [") + t + "]";
    *out += '\n';
    Dump(e->FirstChildElement(), depth + 1, out);
  }
}

std::string Ours(const std::string& xml, bool* ok = nullptr) {
  itunes::PlistDocument doc;
  const bool read = doc.Parse(xml.data(), xml.size());
  if (ok) *ok = read;
  std::string out;
  Dump(doc.FirstChildElement(), 0, &out);
  return out;
}

std::string Theirs(const std::string& xml) {
  TiXmlDocument doc;
  doc.Parse(xml.c_str(), nullptr, TIXML_ENCODING_UTF8);
  std::string out;
  Dump(doc.FirstChildElement(), 0, &out);
  return out;
}

TEST(PlistReader, AgreesWithTinyXml) {
  const char* const kCases[] = {
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC \"-//x//DTD PLIST 1.0//EN\" \"x.dtd\">\n"
      "<plist version=\"1.0\"><dict><key>Name</key><string>One</string></dict></plist>",
      "\xEF\xBB\xBF<plist version='1.0'><dict/></plist>",
      // Entities, named and numbered.
      "<plist><string>a &amp; b &lt;c&gt; &quot;d&quot; &apos;e&apos; &#233;&#x263A;</string></plist>",
      // White space condensed and trimmed; white space alone is no text.
      "<plist><string>  two   words\n\tand\r\nmore  </string><string>   </string><string></string></plist>",
      "<plist><string><![CDATA[ a <b>  c ]]></string></plist>",
      // Text after a comment or an element is not the element's text.
      "<plist><string><!-- c -->x</string><dict><key>k</key>tail</dict></plist>",
      "<plist version=\"1.0\" other=\"2\"><true/><false /><integer>-42</integer><date>2001-01-01T00:00:00Z</date></plist>",
      "<a><b><c><d>deep</d></c></b></a><second/>",
  };
  for (const char* c : kCases) {
    SCOPED_TRACE(c);
    bool ok = false;
    EXPECT_EQ(Ours(c, &ok), Theirs(c));
    EXPECT_TRUE(ok);
  }
  // An ampersand that starts no entity stands for itself (TinyXML drops it).
  EXPECT_EQ(Ours("<plist><string>Rock & Roll &#;</string></plist>"), "plist\n  string [Rock & Roll &#;]\n");
}

TEST(PlistReader, DamagedXmlKeepsWhatWasRead) {
  struct Case {
    std::string xml, tree;
  } cases[] = {
      {"<plist><dict><key>a</key><string>b</string></dict></plst>", "plist\n  dict\n    key [a]\n    string [b]\n"},
      {"<plist><dict><key>a</key><string>cut", "plist\n  dict\n    key [a]\n    string [cut]\n"},
      {"<plist><dict><key>a</key><!-- open", "plist\n  dict\n    key [a]\n"},
      {"<plist><string x=\"1>b</string></plist>", "plist\n  string\n"},
      {"</plist>", ""},
      {"<>", ""},
      {std::string("<plist><string>a\0b</string></plist>", 36), "plist\n  string [a]\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xml);
    bool ok = true;
    EXPECT_EQ(Ours(c.xml, &ok), c.tree);
    EXPECT_FALSE(ok);
  }
  // Nesting as deep as the text allows costs no stack.
  std::string deep;
  for (int i = 0; i < 200000; ++i) deep += "<dict>";
  itunes::PlistDocument doc;
  EXPECT_FALSE(doc.Parse(deep.data(), deep.size()));
  EXPECT_NE(doc.FirstChildElement("dict"), nullptr);
}

// Every element of a damaged file may carry a name of its own. Each must
// come back as written, also when names repeat between new ones; a reader
// that compares each name with all those seen before needs minutes for
// this document instead of a moment.
TEST(PlistReader, ManyDistinctNamesReadBack) {
  constexpr int kNames = 300000;
  std::string xml = "<plist version=\"1.0\"><dict>";
  std::string expected = "plist version=1.0\n  dict\n";
  for (int i = 0; i < kNames; ++i) {
    const std::string name = "n" + std::to_string(i);
    xml += "<" + name + "/>";
    expected += "    " + name + "\n";
    if (i % 1000 == 0) {
      xml += "<key>k</key><n0/>";
      expected += "    key [k]\n    n0\n";
    }
  }
  xml += "</dict></plist>";
  bool ok = false;
  EXPECT_EQ(Ours(xml, &ok), expected);
  EXPECT_TRUE(ok);
}

TEST(PlistReader, RandomLibrariesAgreeWithTinyXml) {
  static const char* const kTexts[] = {"Sun", "a &amp; b", " spaced  out ", "caf\xC3\xA9", "&#x41;&#66;", "<![CDATA[x<y]]>",
                                       "", "  ", "1&lt;2"};
  const uint32_t fresh = std::random_device{}();
  for (uint32_t seed : {5u, fresh}) {
    std::printf("property list seed %u\n", seed);
    std::mt19937 rng(seed);
    std::string xml = "<?xml version=\"1.0\"?>\n<plist version=\"1.0\">\n<dict>\n<key>Tracks</key>\n<dict>\n";
    for (int t = 0; t < 200; ++t) {
      xml += "<key>" + std::to_string(t) + "</key>\n<dict>\n";
      for (int k = rng() % 8; k > 0; --k) {
        xml += "\t<key>" + std::string(kTexts[rng() % 9]) + "</key>";
        switch (rng() % 5) {
          case 0: xml += "<integer>" + std::to_string(int(rng() % 100000) - 50) + "</integer>"; break;
          case 1: xml += rng() % 2 ? "<true/>" : "<false />"; break;
          case 2: xml += "<array><dict><key>Track ID</key><integer>1</integer></dict></array>"; break;
          case 3: xml += "<!-- note -->"; break;
          default: xml += "<string>" + std::string(kTexts[rng() % 9]) + "</string>"; break;
        }
        xml += rng() % 2 ? "\n" : "\r\n";
      }
      xml += "</dict>\n";
    }
    xml += "</dict>\n</dict>\n</plist>\n";
    EXPECT_EQ(Ours(xml), Theirs(xml)) << "seed " << seed;
  }
}

}  // namespace
