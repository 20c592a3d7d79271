/*
 * Exercises the XML wrapper through real files, memory text, streams and a local HTTP server, and
 * checks what comes back as well as what is written. Small helpers encode input as UTF-16, turn
 * node text into UTF-8 and judge line ends. Most cases load a document, reach a node by path or
 * name, then read, edit or save it. Calls of the wrapper report success as 1 and failure as 0, and
 * much of the checking is on the failures: malformed text, empty handles, null arguments, short
 * buffers. Later groups cover shared ownership of one document, downloads and a limit on nesting.
 */
#include "gxmemman/xml.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "kvos/utf.h"
#include "kvtest.h"

namespace {

// The result is a temporary, so a c_str() taken from it holds only until the end of the full
// expression; the tests use it inside the call itself.
std::u16string W(const std::string& s) { return kvos::ToUtf16(s); }

std::string Text(TiXmlNode* node) {
  GXCHAR buf[256];
  if (!bcXML::GetText(node, buf, 256)) return "<none>";
  return kvos::ToUtf8(buf);
}

// Every LF of the saved bytes has its CR and no CR stands alone.
bool AllCrLf(const std::string& s) {
  for (size_t i = 0; i < s.size(); ++i) {
    // The checks on i at both ends keep s[i - 1] and s[i + 1] inside the string. For "\r\r\n" the
    // first CR already fails, since its neighbour is not an LF.
    if (s[i] == '\n' && (i == 0 || s[i - 1] != '\r')) return false;
    if (s[i] == '\r' && (i + 1 == s.size() || s[i + 1] != '\n')) return false;
  }
  return true;
}

// Writes each unit low byte first, so U+20AC becomes AC 20. Units are not checked: a surrogate
// pair goes out as two units, and a lone surrogate passes unchanged, which the tests of bad input
// depend on.
std::string Utf16Le(const std::u16string& s, bool bom) {
  std::string out = bom ? std::string("\xFF\xFE", 2) : std::string();
  for (char16_t c : s) {
    out += static_cast<char>(c & 0xFF);
    out += static_cast<char>(c >> 8);
  }
  return out;
}

// High byte first, so U+20AC becomes 20 AC. The mark is not optional here, unlike in the
// little-endian helper.
std::string Utf16Be(const std::u16string& s) {
  std::string out("\xFE\xFF", 2);
  for (char16_t c : s) {
    out += static_cast<char>(c >> 8);
    out += static_cast<char>(c & 0xFF);
  }
  return out;
}

const char kBom[] = "\xEF\xBB\xBF";

// Files as the system meets them: the text of <cfg><name> must read back the
// same from each, and a UTF-8 byte-order mark must survive a save.
TEST(XmlFiles, LoadSaveRoundTrips) {
  // The name holds characters of two, three and four UTF-8 bytes, and the last is a surrogate pair
  // in UTF-16. The second element mixes CR LF, a lone CR and a lone LF. The declaration says UTF-8
  // in the UTF-16 cases too, so there the byte-order mark has to win over it.
  const std::u16string body =
      u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<cfg>\r\n  <name>caf\u00e9 \u20ac \U0001F600</name>\r\n"
      u"  <multi>one\r\ntwo\rthree\nfour</multi>\r\n</cfg>\r\n";
  const std::string utf8 = kvos::ToUtf8(body);
  struct Case {
    const char* what;
    std::string bytes;
    // True only for the UTF-8 mark: UTF-16 input is saved without one.
    bool bomKept;
  } cases[] = {
      {"utf-8 with crlf", utf8, false},
      {"utf-8 with bom", kBom + utf8, true},
      {"utf-16le with bom", Utf16Le(body, true), false},
      {"utf-16be with bom", Utf16Be(body), false},
  };
  std::string dir = kvtest::NewTempDir("xml");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string in = dir + "/in.xml", out = dir + "/out.xml";
    ASSERT_TRUE(kvtest::WriteFile(in, c.bytes));
    bcXML x;
    ASSERT_EQ(x.Read(W(in).c_str()), 1);
    bcXMLElement e;
    ASSERT_EQ(x.FindPath(u"cfg\\name", e), 1);
    EXPECT_EQ(Text(e.Node()), "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80");
    ASSERT_EQ(x.FindPath(u"cfg\\multi", e), 1);
    // All three kinds of line end read back as a single LF.
    EXPECT_EQ(Text(e.Node()), "one\ntwo\nthree\nfour");

    ASSERT_EQ(x.Write(W(out).c_str()), 1);
    std::string saved = kvtest::ReadFile(out);
    // rfind with position 0 can match only at the start, so this asks whether the file begins with
    // the mark.
    EXPECT_EQ(saved.rfind(kBom, 0) == 0, c.bomKept);
    EXPECT_TRUE(AllCrLf(saved)) << saved;

    // Loading the saved file and saving it again must give the same bytes. If loading kept the CRs
    // that saving puts in, text with several lines would change with each round.
    bcXML again;
    ASSERT_EQ(again.Read(W(out).c_str()), 1);
    ASSERT_EQ(again.FindPath(u"cfg\\multi", e), 1);
    EXPECT_EQ(Text(e.Node()), "one\ntwo\nthree\nfour");
    std::string out2 = dir + "/out2.xml";
    ASSERT_EQ(again.Write(W(out2).c_str()), 1);
    EXPECT_EQ(kvtest::ReadFile(out2), saved);
  }
}

TEST(XmlFiles, NewDocumentIsWrittenWithCrLfAndNoBom) {
  bcXML x;
  // A new document starts without a declaration. The first AddText creates the missing job element
  // and the second one finds and reuses it, so the output has one job with two children.
  ASSERT_EQ(x.CreateDoc(), 1);
  ASSERT_EQ(x.AddText(u"job\\copies", u"2"), 1);
  ASSERT_EQ(x.AddText(u"job\\title", u"a < b"), 1);
  std::string path = kvtest::NewTempDir("xml") + "/new.xml";
  ASSERT_EQ(x.Write(W(path).c_str()), 1);
  EXPECT_EQ(kvtest::ReadFile(path),
            "<job>\r\n    <copies>2</copies>\r\n    <title>a &lt; b</title>\r\n</job>\r\n");
}

TEST(XmlFiles, BadInputIsRefused) {
  std::string dir = kvtest::NewTempDir("xml");
  // Each entry breaks one rule of the markup or of the encoding. In the cut UTF-16 case, 8 units
  // and the mark make 18 bytes, and the added "<" makes 19, leaving half a unit at the end.
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty file", ""},
      {"not xml", "hello"},
      {"unclosed element", "<a><b>x</b>"},
      {"wrong end tag", "<a></b>"},
      {"attribute twice", "<a x='1' x='2'/>"},
      {"utf-16 mark only", "\xFF\xFE"},
      {"utf-16be mark only", "\xFE\xFF"},
      {"utf-16le cut inside a unit", Utf16Le(u"<a>x</a>", true) + "<"},
      {"utf-16be, a high surrogate alone", Utf16Be(u"<a>\xD83D</a>")},
      {"utf-16le, a low surrogate alone", Utf16Le(u"<a>\xDE00</a>", true)},
      {"utf-8 mark, then a sequence cut off", "\xEF\xBB\xBF<a>\xF0"},
      {"utf-8 mark, then an invalid byte", "\xEF\xBB\xBF<a>\xFF</a>"},
      {"utf-8 mark, then a surrogate", "\xEF\xBB\xBF<a>\xED\xA0\x80</a>"},
      {"declared utf-8, sequence cut off", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>\xF0"},
      {"declared utf-8, Latin-1 bytes", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>\xE6\xF8\xE5.pdf</a>"},
      {"no declaration, a Latin-1 byte", "<a>caf\xE9</a>"},
      {"no declaration, a surrogate", "<a>\xED\xA0\x80</a>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string path = dir + "/bad.xml";
    ASSERT_TRUE(kvtest::WriteFile(path, c.bytes));
    bcXML x;
    EXPECT_EQ(x.Read(W(path).c_str()), 0);
    // The same bytes go through the memory reader, which gets a bare pointer and no length.
    EXPECT_EQ(x.ReadFromMemory(c.bytes.c_str()), 0);
    bcXMLElement root;
    // After a refused read nothing of the partly parsed text may be reachable, not even an opening
    // <a> that was well formed.
    EXPECT_EQ(x.FindPath(u"a", root), 0);
  }
  bcXML x;
  EXPECT_EQ(x.Read(W(dir + "/missing.xml").c_str()), 0);
  EXPECT_EQ(x.Read(W(dir).c_str()), 0);  // a folder is no file
  EXPECT_EQ(x.ReadFromMemory(nullptr), 0);
}

// A file declared in another encoding than UTF-8 reads as its author
// wrote it: its bytes are decoded by the declared encoding (entities are
// characters either way), and it saves as UTF-8 declared as such.
TEST(XmlFiles, DeclaredEncodingsAreDecoded) {
  // All four entries spell the same text. Latin-1 has no euro sign, so it is written as the
  // reference 8364, which is 0x20AC; windows-1252 has it as byte 0x80, and UTF-8 as E2 82 AC.
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"ISO-8859-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<a k=\"\xE6\">\xE6\xF8\xE5.pdf &#8364;</a>"},
      {"lower case, single quotes", "<?xml version='1.0' encoding='iso-8859-1' standalone='yes'?><a k='\xE6'>\xE6\xF8\xE5.pdf &#8364;</a>"},
      {"windows-1252", "<?xml version=\"1.0\" encoding = \"windows-1252\"?><a k=\"\xE6\">\xE6\xF8\xE5.pdf \x80</a>"},
      {"UTF-8 as it stands", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a k=\"\xC3\xA6\">\xC3\xA6\xC3\xB8\xC3\xA5.pdf \xE2\x82\xAC</a>"},
  };
  const std::string dir = kvtest::NewTempDir("xml");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir + "/in.xml", out = dir + "/out.xml";
    ASSERT_TRUE(kvtest::WriteFile(path, c.bytes));
    bcXML x;
    ASSERT_EQ(x.Read(W(path).c_str()), 1);
    TiXmlElement* a = x.FindElement(u"a");
    EXPECT_EQ(Text(a), "\xC3\xA6\xC3\xB8\xC3\xA5.pdf \xE2\x82\xAC");
    GXCHAR buf[8];
    // Attribute values have to be decoded as well as element text: byte E6 becomes U+00E6.
    ASSERT_EQ(bcXML::GetAttrText(a, u"k", buf, 8), 1);
    EXPECT_EQ(std::u16string(buf), u"\u00e6");
    ASSERT_EQ(x.Write(W(out).c_str()), 1);
    const std::string saved = kvtest::ReadFile(out);
    // The declaration must change along with the bytes. Saving UTF-8 under the old encoding name
    // would make the next load decode it wrongly.
    EXPECT_NE(saved.find("encoding=\"UTF-8\""), std::string::npos) << saved;
    EXPECT_NE(saved.find("\xC3\xA6\xC3\xB8\xC3\xA5.pdf"), std::string::npos) << saved;
    bcXML memory;
    ASSERT_EQ(memory.ReadFromMemory(c.bytes.c_str()), 1);
    EXPECT_EQ(Text(memory.FindElement(u"a")), "\xC3\xA6\xC3\xB8\xC3\xA5.pdf \xE2\x82\xAC");
  }
  // An encoding nobody knows, or bytes that are no text in the declared
  // one, are refused rather than read as something else.
  for (const std::string bad : {"<?xml version=\"1.0\" encoding=\"x-no-such-set\"?><a>\xE6</a>",
                                "<?xml version=\"1.0\" encoding=\"\"?><a>x</a>",
                                "<?xml version=\"1.0\" encoding=\"windows-1252\"?><a>\x81</a>"}) {
    // In the last entry the encoding is a known one, but windows-1252 assigns no character to
    // 0x81, so it is the text that fails.
    SCOPED_TRACE(bad);
    bcXML x;
    EXPECT_EQ(x.ReadFromMemory(bad.c_str()), 0);
  }
}

TEST(XmlFiles, WriteNeedsADocumentAndAWritableFile) {
  // A handle that has neither read nor created a document has nothing to write.
  bcXML none;
  std::string dir = kvtest::NewTempDir("xml");
  EXPECT_EQ(none.Write(W(dir + "/x.xml").c_str()), 0);
  bcXML x;
  ASSERT_EQ(x.ReadFromMemory("<a/>"), 1);
  // Write does not create missing parent folders; it reports 0.
  EXPECT_EQ(x.Write(W(dir + "/no/such/folder/x.xml").c_str()), 0);
}

// ---------------------------------------------------------------------------
// Element paths

class XmlPaths : public ::testing::Test {
 protected:
  void SetUp() override {
    // B and b differ only in case, and E has three children: text, comment, text. The declaration
    // and the comment stand before A, so the first node of the document is not its root element.
    // gtest makes a new fixture for each test, so edits in one are not seen by another, and a
    // failed load here skips the test body.
    ASSERT_EQ(x.ReadFromMemory("<?xml version=\"1.0\"?><!-- head --><A><B>1</B><b>2</b>"
                               "<C><D>3</D></C><E>e<!-- c -->f</E></A>"),
              1);
  }
  std::string At(const char16_t* path) {
    bcXMLElement e;
    return x.FindPath(path, e) ? Text(e.Node()) : "<missing>";
  }
  bcXML x;
};

// A path starts at the top level, so "b" alone finds nothing. One trailing backslash is allowed,
// but an empty name anywhere else, as in "\a" or "a\\b", matches no element. Exact case gets no
// preference: "a\b" gives "1" from B although a later element is spelled b.
TEST_F(XmlPaths, NamesAreMatchedIgnoringAsciiCaseFirstMatchWins) {
  const struct {
    const char16_t* path;
    const char* want;
  } cases[] = {
      {u"a\\b", "1"},          {u"A\\B", "1"},       {u"a\\c\\d", "3"},
      {u"a\\c\\d\\", "3"},     {u"", "<missing>"},   {u"\\", "<missing>"},
      {u"a\\x", "<missing>"},  {u"b", "<missing>"},  {u"a\\\\b", "<missing>"},
      {u"\\a\\b", "<missing>"}, {u"a\\c\\d\\\\", "<missing>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(kvos::ToUtf8(c.path));
    EXPECT_EQ(At(c.path), c.want);
  }
  EXPECT_EQ(x.Document()->FindPath(nullptr, FALSE), nullptr);
}

TEST_F(XmlPaths, AddTextCreatesReplacesAndRemoves) {
  EXPECT_EQ(x.AddText(u"a\\b", u"one"), 1);  // replaces the first B's text
  EXPECT_EQ(At(u"a\\b"), "one");
  // Both missing levels, new and deep, are created on the way to the text.
  EXPECT_EQ(x.AddText(u"a\\new\\deep", u"x"), 1);
  EXPECT_EQ(At(u"A\\NEW\\DEEP"), "x");
  // E's first text child is replaced even though a comment follows it.
  EXPECT_EQ(x.AddText(u"a\\e", u"g"), 1);
  bcXMLElement e;
  ASSERT_EQ(x.FindPath(u"a\\e", e), 1);
  // Still three children: the new text took the place of "e", and the comment and "f" were left
  // alone.
  EXPECT_EQ(e.GetChildCount(), 3);
  EXPECT_EQ(Text(e.Node()), "g");

  EXPECT_EQ(x.AddText(u"a\\c", nullptr), 1);  // a null text removes the element
  EXPECT_EQ(At(u"a\\c\\d"), "<missing>");
  // The element is already gone, so a second removal reports 0.
  EXPECT_EQ(x.RemoveSection(u"a\\c"), 0);
  EXPECT_EQ(x.AddText(u"", u"x"), 0);
}

// Saves before and after the call and compares the files. A null text has nothing to add, so the
// walk must not create nope on the way to finding that out; such a leftover would show in the
// second file.
TEST_F(XmlPaths, NullTextOnMissingPathChangesNothing) {
  std::string dir = kvtest::NewTempDir("xml");
  ASSERT_EQ(x.Write(W(dir + "/before.xml").c_str()), 1);
  EXPECT_EQ(x.AddText(u"a\\nope\\deeper", nullptr), 0);
  ASSERT_EQ(x.Write(W(dir + "/after.xml").c_str()), 1);
  EXPECT_EQ(kvtest::ReadFile(dir + "/after.xml"), kvtest::ReadFile(dir + "/before.xml"));
  // Without a document AddText fails and does not make one; CreateDoc or a read has to come first.
  bcXML empty;
  EXPECT_EQ(empty.AddText(u"a", u"x"), 0);
  EXPECT_EQ(empty.RemoveSection(u"a"), 0);
}

TEST_F(XmlPaths, RootAndTopLevelLookups) {
  bcXMLElement e;
  // GetRoot returns the first node of the document, whatever its kind. To get the outermost
  // element, look it up by name.
  ASSERT_EQ(x.GetRoot(e), 1);
  EXPECT_NE(e.Node()->ToDeclaration(), nullptr);  // the declaration comes first
  ASSERT_EQ(x.FindElement(u"a", e), 1);
  EXPECT_EQ(e.IsElementNamed(u"A"), 1);
  // The index counts from 0 among matching elements, and there is only one A, so 1 is past the
  // end.
  EXPECT_EQ(x.FindElementIndexed(u"a", e, 1), 0);
  EXPECT_EQ(x.FindElement(u"head"), nullptr);  // a comment is no element

  // Child elements by name and index, ignoring case.
  TiXmlElement* a = x.FindElement(u"a");
  // B and b count as the same name, so B has index 0, b has index 1, and 2 finds nothing.
  EXPECT_EQ(Text(bcXML::FindIndexed(a, u"b", 1)), "2");
  EXPECT_EQ(bcXML::FindIndexed(a, u"b", 2), nullptr);
  EXPECT_EQ(bcXML::Find(x.Document()->Doc(), u"a"), nullptr);  // only below elements
  // The document-level look-up takes children of any kind.
  TiXmlElement* ee = bcXML::Find(a, u"e");
  // This look-up compares the value of a node, which in TinyXML is the content of a text or
  // comment node. So "F" finds the text "f", and the comment is found only with its blanks in the
  // name.
  TiXmlNode* f = bcXMLDocument::Find(ee, u"F");
  ASSERT_NE(f, nullptr);
  EXPECT_NE(f->ToText(), nullptr);
  EXPECT_NE(bcXMLDocument::Find(ee, u" C "), nullptr);  // the comment
  EXPECT_EQ(bcXMLDocument::FindIndexed(ee, u"f", 1), nullptr);
}

// ---------------------------------------------------------------------------
// Values

TEST(XmlValues, TypedReads) {
  // Reading is decimal: it skips blanks, takes a sign and stops at the first other character, so
  // "0x1F" gives 0. The unsigned 32-bit reader limits the magnitude first and negates afterwards:
  // -99999999999 becomes 4294967295, then 0 - 4294967295 = 1. The signed reader stops at its
  // nearest limit. In 64 bits the value fits and is negated modulo 2^64.
  const struct {
    const char* text;
    uint32_t u;
    int32_t l;
    uint64_t u64;
  } cases[] = {
      {"42abc", 42, 42, 42},
      {"0x1F", 0, 0, 0},
      {"  -7", 4294967289u, -7, 18446744073709551609ull},
      {"+15", 15, 15, 15},
      {"4294967295", 4294967295u, INT32_MAX, 4294967295ull},
      {"-99999999999", 0 - 4294967295u, INT32_MIN, 0ull - 99999999999ull},
      {"18446744073709551615", UINT32_MAX, INT32_MAX, UINT64_MAX},
      {"abc", 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    bcXML x;
    ASSERT_EQ(x.ReadFromMemory((std::string("<v>") + c.text + "</v>").c_str()), 1);
    TiXmlElement* v = x.FindElement(u"v");
    // The variables start at 1 so that an expected 0 must really have been stored by the reader.
    uint32_t u = 1;
    int32_t l = 1;
    uint64_t u64 = 1;
    // The result says that there was text, not that it was a number: "abc" also returns 1, with
    // the value 0.
    EXPECT_EQ(bcXML::GetUInt(v, &u), 1);
    EXPECT_EQ(bcXML::GetLong(v, &l), 1);
    EXPECT_EQ(bcXML::GetUInt64(v, &u64), 1);
    EXPECT_EQ(u, c.u);
    EXPECT_EQ(l, c.l);
    EXPECT_EQ(u64, c.u64);
  }
  bcXML x;
  // Only a text that is the first child counts, so the comment in front of the 5 makes the read
  // fail.
  ASSERT_EQ(x.ReadFromMemory("<v><!-- c -->5</v>"), 1);
  uint32_t u = 9;
  EXPECT_EQ(bcXML::GetUInt(x.FindElement(u"v"), &u), 0);
  EXPECT_EQ(bcXML::GetUInt(nullptr, &u), 0);
}

TEST(XmlValues, TextNamesAndAttributes) {
  bcXML x;
  // c begins with a comment and r begins with an element, so both have text that the readers do
  // not return.
  ASSERT_EQ(x.ReadFromMemory("<r k=\"v&amp;w\"><c><!--x-->t</c><t>  spaced \n</t>abc</r>"), 1);
  TiXmlElement* r = x.FindElement(u"r");
  GXCHAR buf[8];
  // The first child must be the text.
  EXPECT_EQ(bcXML::GetText(bcXML::Find(r, u"c"), buf, 8), 0);
  // A failed read still leaves an empty string in the buffer, which was not initialised before.
  EXPECT_EQ(buf[0], 0);
  EXPECT_EQ(Text(bcXML::Find(r, u"t")), "  spaced \n");  // blanks are kept
  EXPECT_EQ(bcXML::GetText(r, buf, 3), 0);  // r starts with an element, not its text

  EXPECT_EQ(bcXML::GetTagText(r, buf, 8), 1);
  EXPECT_EQ(std::u16string(buf), u"r");
  EXPECT_EQ(bcXML::GetTagText(r->LastChild(), buf, 8), 0);  // a text node has no tag
  EXPECT_EQ(bcXML::GetAttrText(r, u"K", buf, 8), 0);        // attribute names are exact
  EXPECT_EQ(bcXML::GetAttrText(r, u"k", buf, 8), 1);
  EXPECT_EQ(std::u16string(buf), u"v&w");
  // The size includes the terminator, so 3 leaves room for "v&". The result is still 1: a caller
  // cannot tell from it that the value was cut.
  EXPECT_EQ(bcXML::GetAttrText(r, u"k", buf, 3), 1);  // cut at size - 1
  EXPECT_EQ(std::u16string(buf), u"v&");

  // Copies in a pool.
  GXSTR copy = bcXML::GetText(bcXML::Find(r, u"t"), nullptr);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(std::u16string(copy), u"  spaced \n");
  vmFree(copy);
  copy = bcXML::GetTagText(r, nullptr);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(std::u16string(copy), u"r");
  vmFree(copy);
  EXPECT_EQ(bcXML::GetText(bcXML::Find(r, u"c"), nullptr), nullptr);
  EXPECT_EQ(bcXML::GetTagText(r->LastChild(), nullptr), nullptr);

  bcXMLElement t;
  ASSERT_EQ(x.FindPath(u"r\\t", t), 1);
  EXPECT_EQ(t.SetText(u"new"), 1);
  EXPECT_EQ(t.GetText(buf, 8), 1);
  EXPECT_EQ(std::u16string(buf), u"new");
  // A handle that points at no node answers 0 to reads and writes alike.
  bcXMLElement none;
  EXPECT_EQ(none.GetText(buf, 8), 0);
  EXPECT_EQ(none.SetText(u"x"), 0);
  EXPECT_EQ(none.GetTagText(buf, 8), 0);
}

TEST(XmlValues, CutNeverSplitsASurrogatePair) {
  bcXML x;
  ASSERT_EQ(x.ReadFromMemory("<v>a\xF0\x9F\x98\x80</v>"), 1);
  // The text takes three units, "a" and a surrogate pair, and needs a fourth for the terminator. A
  // buffer of 3 has room for half the pair only, so the whole character is dropped.
  GXCHAR buf[3];
  EXPECT_EQ(bcXML::GetText(x.FindElement(u"v"), buf, 3), 1);
  EXPECT_EQ(std::u16string(buf), u"a");
}

TEST(XmlValues, ElementNamesIgnoreCaseBeyondAscii) {
  bcXML x;
  ASSERT_EQ(x.ReadFromMemory("<\xC3\x89t\xC3\xA9/>"), 1);  // <Été/>
  EXPECT_EQ(bcXML::IsElementNamed(x.FindElement(u"\u00e9T\u00c9"), u"\u00e9t\u00e9"), 1);
  // Only case is ignored, not accents, so "ete" is a different name.
  EXPECT_EQ(bcXML::IsElementNamed(x.Document()->FirstChild(), u"ete"), 0);
}

// ---------------------------------------------------------------------------
// Building elements

TEST(XmlBuild, ElementsTextAndAttributes) {
  bcXML x;
  ASSERT_EQ(x.ReadFromMemory("<r/>"), 1);
  bcXMLElement r;
  r = x.FindElement(u"r");

  bcXMLElement item(u"item");
  EXPECT_EQ(item.AddAttrText(u"id", u"1"), 1);
  EXPECT_EQ(item.AddAttrText(u"id", u"2"), 1);  // replaced
  EXPECT_EQ(item.AddAttrInt(u"n", -5), 1);
  item.AddTextInt(-12);
  // AddChild returns 0 here although the child is added, as the printed text below shows, so 0
  // must not be read as a failure. It adds a copy and leaves item as a separate element.
  EXPECT_EQ(r.AddChild(item), 0);
  item.AddTextHex(0xBEEF);  // the copy in r is not changed
  // Both a null and an empty text create the element. The numbers added below are then all that is
  // printed inside hex and big.
  r.AddChildText(u"hex", nullptr);
  r.AddChildText(u"big", u"");
  bcXMLElement big;
  // Find, unlike AddChild, makes the handle refer to the node in the tree, so text added through
  // it appears in the document.
  ASSERT_EQ(r.Find(u"big", big), 1);
  big.AddTextUINT64(18446744073709551615ull);
  bcXMLElement hex;
  ASSERT_EQ(r.Find(u"HEX", hex), 1);
  hex.AddTextHex(0x1F);

  // Stream printing leaves out indentation and line breaks, so the whole tree can be compared as
  // one string.
  TiXmlPrinter p;
  p.SetStreamPrinting();
  x.Document()->Doc()->Accept(&p);
  EXPECT_EQ(std::string(p.CStr()),
            "<r><item id=\"2\" n=\"-5\">-12</item><hex>0x1F</hex>"
            "<big>18446744073709551615</big></r>");
  uint32_t u = 7;
  EXPECT_EQ(hex.GetUInt(&u), 1);
  EXPECT_EQ(u, 0u);  // hexadecimal text has no reader

  bcXMLElement text;
  text = r.Node()->FirstChild()->FirstChild();  // the text node "-12"
  // Only elements carry attributes, so adding one to a text node reports 0.
  EXPECT_EQ(text.AddAttrText(u"a", u"b"), 0);
  bcXMLElement none;
  EXPECT_EQ(none.AddText(u"x"), 0);
  EXPECT_EQ(none.GetChildCount(), 0);
}

TEST(XmlBuild, FormattedText) {
  bcXMLElement e(u"v");
  // Dates are written year, month, day without leading zeros, and the fourth field is not printed.
  // Times pad minutes and seconds but not hours.
  e.AddTextDate(GXDATE{3, 15, 2024, 5});
  e.AddTextTime(GXTIME{9, 5, 7});
  e.AddTextFormatted(u"%s=%I64u", u"n\u00e9", static_cast<uint64_t>(1) << 40);
  std::u16string longText(3000, u'y');
  // One formatted text holds at most 2047 characters, so 3000 are cut to that length.
  e.AddTextFormatted(u"%s", longText.c_str());
  const std::string want[] = {"2024/3/15", "9:05:07", "n\xC3\xA9=1099511627776",
                              std::string(2047, 'y')};
  bcXMLElement c;
  for (const std::string& w : want) {
    // Each AddText call appended its own text node, so the children come back one by one in the
    // order of the calls.
    ASSERT_EQ(e.GetNextChild(c), 1);
    EXPECT_EQ(c.Node()->Value(), w);
  }
  EXPECT_EQ(e.GetNextChild(c), 0);
}

TEST(XmlBuild, ChildEnumerationReturnsEveryKind) {
  bcXML x;
  ASSERT_EQ(x.ReadFromMemory("<r>text<!-- c --><a/><b/></r>"), 1);
  bcXMLElement r, c;
  ASSERT_EQ(x.FindElement(u"r", r), 1);
  EXPECT_EQ(r.GetChildCount(), 4);
  int seen = 0;
  while (r.GetNextChild(c)) ++seen;
  EXPECT_EQ(seen, 4);
  // Running past the end clears the output handle as well as returning 0, so it does not keep the
  // last child.
  EXPECT_EQ(c.Node(), nullptr);
  r.AddChildText(u"later", u"x");
  EXPECT_EQ(r.GetNextChild(c), 0);  // stays at the end until a reset
  EXPECT_EQ(r.GetChildCount(), 4);  // the count is kept
  EXPECT_EQ(r.ResetChildren(), 1);
  ASSERT_EQ(r.GetNextChild(c), 1);
  EXPECT_NE(c.Node()->ToText(), nullptr);
  // A new node for the handle starts a new enumeration.
  r = x.FindElement(u"r");
  // Assigning a node, even the same one, drops the kept count: the four first children and later
  // make five.
  EXPECT_EQ(r.GetChildCount(), 5);

  bcXMLEnumChild en;
  TiXmlNode* n = x.Document()->FirstChild();
  EXPECT_EQ(en.SetRoot(nullptr), 0);
  // n starts out as a real node, so the null below shows that the failed call cleared it.
  EXPECT_EQ(en.GetNextElement(&n), 0);
  EXPECT_EQ(n, nullptr);
}

TEST(XmlBuild, HandlesShareTheDocument) {
  bcXML a;
  a.CreateDoc();
  bcXMLDocument* doc = a.Document();
  {
    bcXML b;
    b = a;
    bcXML c;
    c = &b;
    // The handles a, b and c each hold one reference, so AddRef returns 4. AddRef followed by
    // Release serves to read the count and leaves it as it was.
    EXPECT_EQ(doc->AddRef(), 4);
    EXPECT_EQ(doc->Release(), 3);
    EXPECT_EQ(c.AddText(u"r\\v", u"1"), 1);
  }
  bcXMLElement v;
  EXPECT_EQ(a.FindPath(u"r\\v", v), 1);
  // b and c gave up their references at the end of the block and a holds the last one, so AddRef
  // gives 2. The element added through c is still there.
  EXPECT_EQ(doc->AddRef(), 2);
  EXPECT_EQ(doc->Release(), 1);
  // Self-assignment must not release the only reference before taking a new one, or the document
  // would be gone.
  a = a;
  EXPECT_EQ(a.FindPath(u"r\\v", v), 1);
}

// ---------------------------------------------------------------------------
// Streams and formatted values

TEST(XmlStreams, LoadAndSaveThroughMemoryStreams) {
  // Laid out exactly as the writer would do it, with four blanks of indentation, CR LF and the
  // mark, so that the saved bytes can be compared with the input.
  const std::string text = std::string(kBom) + "<r>\r\n    <v>1</v>\r\n</r>\r\n";
  GXFILE in = gxOpenMem(text.data(), static_cast<uint32_t>(text.size()));
  ASSERT_NE(in, nullptr);
  bcXML x;
  // Reading does not close the stream; the caller does that afterwards.
  EXPECT_EQ(x.ReadFromFp(in), 1);
  gxClose(in);
  bcXMLElement v;
  ASSERT_EQ(x.FindPath(u"r\\v", v), 1);

  GXFILE out = gxOpen(nullptr, "wm");
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(x.WriteFp(out), 1);
  // The length has to be taken before the stream is closed, since gxCloseMem returns only a
  // pointer. That memory then belongs to the caller and is released with vmFree.
  int32_t n = gxTell(out);
  void* mem = gxCloseMem(out);
  ASSERT_NE(mem, nullptr);
  std::string saved(static_cast<const char*>(mem), static_cast<size_t>(n));
  vmFree(mem);
  EXPECT_EQ(saved, text);  // the mark is kept, the line ends are CR LF

  bcXML none;
  GXFILE out2 = gxOpen(nullptr, "wm");
  EXPECT_EQ(none.WriteFp(out2), 0);
  gxClose(out2);
}

TEST(XmlStreams, HelperPrintfPutsCrBeforeLf) {
  std::string path = kvtest::NewTempDir("xml") + "/p.txt";
  GXFILE fp = gxOpen(W(path).c_str(), "wb");
  ASSERT_NE(fp, nullptr);
  // The count includes the CRs put in: the formatted text has 7 characters, two of its three LFs
  // lack a CR, and 9 bytes are written. The LF that already has one does not get a second.
  EXPECT_EQ(BcTinyXmlHelper::fprintf(fp, "a\n%s\r\n%d\n", "b", 7), 9);
  std::string big(3000, 'x');
  EXPECT_EQ(BcTinyXmlHelper::fprintf(fp, "%s", big.c_str()), 2047);  // one piece at most
  gxClose(fp);
  EXPECT_EQ(kvtest::ReadFile(path), "a\r\nb\r\n7\r\n" + big.substr(0, 2047));
}


// ---------------------------------------------------------------------------
// Documents read from an "http://" address

// Regular files below the test's temporary folder, but for the list in
// which a process notes its temporary files (made with its first one).
int CountTempFiles() {
  int n = 0;
  // With an error code, a folder that cannot be opened or walked ends the loop instead of
  // throwing. TMPDIR has to be set, because its value is used as a path directly.
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(std::getenv("TMPDIR"), ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (it->is_regular_file() && it->path().filename().string().rfind(".bcdtemps-", 0) != 0) ++n;
  }
  return n;
}

// Answers one request on 127.0.0.1 with the given response bytes.
class OneShotServer {
 public:
  // The port is left at 0, so the system picks a free one and getsockname reads it back. The
  // thread starts only after listen has succeeded, so a client may connect before accept is
  // reached and simply waits in the queue.
  explicit OneShotServer(std::string response) : m_response(std::move(response)) {
    m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(m_fd, 1) != 0 ||
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
      // A gtest ASSERT cannot be used in a constructor. The thread is not started in this case, so
      // the destructor has nothing to join.
      ADD_FAILURE() << "no test server";
      return;
    }
    m_port = ntohs(a.sin_port);
    m_thread = std::thread([this] {
      int c = ::accept(m_fd, nullptr, nullptr);
      if (c < 0) return;
      char buf[4096];
      std::string req;
      // A request may arrive in several pieces, so it is collected until the blank line that ends
      // the headers, or until the client closes.
      while (req.find("\r\n\r\n") == std::string::npos) {
        ssize_t r = ::recv(c, buf, sizeof buf, 0);
        if (r <= 0) break;
        req.append(buf, static_cast<size_t>(r));
      }
      m_request = req;
      ::send(c, m_response.data(), m_response.size(), MSG_NOSIGNAL);
      ::close(c);
    });
  }
  // Joins before closing the socket the thread uses. The thread waits in accept until a client
  // comes, so each server that starts needs one connection or this waits too.
  ~OneShotServer() {
    if (m_thread.joinable()) m_thread.join();
    ::close(m_fd);
  }
  int Port() const { return m_port; }
  // Joining first makes sure the thread has finished writing m_request before it is read. Once
  // joined, the thread is no longer joinable, so repeated calls and the destructor skip that step.
  std::string Request() {
    if (m_thread.joinable()) m_thread.join();
    return m_request;
  }

 private:
  int m_fd = -1;
  int m_port = 0;
  std::string m_response;
  std::string m_request;
  std::thread m_thread;
};

TEST(XmlHttp, ReadDownloadsParsesAndDeletesTheTemporaryFile) {
  const std::string body = "<news><item>first</item></news>";
  OneShotServer server("HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
                       "\r\n\r\n" + body);
  int before = CountTempFiles();
  bcXML x;
  // The upper-case scheme checks that an address is recognised whatever its case.
  std::string url = "HTTP://127.0.0.1:" + std::to_string(server.Port()) + "/feed/news.xml";
  ASSERT_EQ(x.Read(W(url).c_str()), 1);
  bcXMLElement item;
  ASSERT_EQ(x.FindPath(u"news\\item", item), 1);
  EXPECT_EQ(Text(item.Node()), "first");
  EXPECT_EQ(server.Request().rfind("GET /feed/news.xml HTTP/1.0\r\n", 0), 0u);
  EXPECT_EQ(CountTempFiles(), before);
}

TEST(XmlHttp, FailedDownloadsGiveZeroAndLeaveNoFile) {
  int before = CountTempFiles();
  {
    OneShotServer server("HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n");
    bcXML x;
    std::string url = "http://127.0.0.1:" + std::to_string(server.Port()) + "/missing.xml";
    EXPECT_EQ(x.Read(W(url).c_str()), 0);
  }
  {
    // Four bytes are announced but three are sent, and those are an unclosed element. The read
    // must fail and still remove what it downloaded.
    OneShotServer server("HTTP/1.0 200 OK\r\nContent-Length: 4\r\n\r\n<a>");
    bcXML x;
    std::string url = "http://127.0.0.1:" + std::to_string(server.Port()) + "/bad.xml";
    EXPECT_EQ(x.Read(W(url).c_str()), 0);
  }
  bcXML x;
  EXPECT_EQ(x.Read(u"http://"), 0);
  // A port nobody listens on: the connection is refused.
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  // The socket is bound but never listens, and it stays open during the read so that no other
  // program can take the port and answer.
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len), 0);
  std::string url = "http://127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + "/x.xml";
  EXPECT_EQ(x.Read(W(url).c_str()), 0);
  ::close(fd);
  EXPECT_EQ(CountTempFiles(), before);
}

// ---------------------------------------------------------------------------
// Text conversion helpers

TEST(XmlHelper, Utf8AndWideConversions) {
  const char16_t* w = u"\u00e9\U0001F600";
  // A length of -1 means up to the terminator, which is then counted: 2 + 4 + 1 = 7 bytes. With an
  // explicit length of 1 only the first character is measured, without a terminator, giving 2.
  EXPECT_EQ(BcTinyXmlHelper::getUTF8StringLength(w, -1), 7);
  EXPECT_EQ(BcTinyXmlHelper::getUTF8StringLength(w, 1), 2);
  char out[8];
  EXPECT_EQ(BcTinyXmlHelper::getUTF8String(w, -1, out, 6), 0);  // no room for the terminator
  EXPECT_EQ(BcTinyXmlHelper::getUTF8String(w, -1, out, 7), 7);
  EXPECT_STREQ(out, "\xC3\xA9\xF0\x9F\x98\x80");
  // Back in UTF-16 this is one unit, a surrogate pair and the terminator, 4 in all, which just
  // fills the buffer below.
  EXPECT_EQ(BcTinyXmlHelper::getWideStringLength(out, -1), 4);
  GXCHAR back[4];
  EXPECT_EQ(BcTinyXmlHelper::getWideString(out, -1, back, 4), 4);
  EXPECT_EQ(std::u16string(back), w);

  // Each allocating function has its own matching free function. A null input gives null back.
  char* a = BcTinyXmlHelper::allocUTF8String(w);
  ASSERT_NE(a, nullptr);
  EXPECT_STREQ(a, out);
  BcTinyXmlHelper::allocUTF8String_free(a);
  EXPECT_EQ(BcTinyXmlHelper::allocUTF8String(nullptr), nullptr);
  GXSTR b = BcTinyXmlHelper::allocWideString("x");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(std::u16string(b), u"x");
  BcTinyXmlHelper::allocWideString_free(b);
  BcTinyXmlHelper::allocWideString_free(nullptr);

  BcTinyXmlStr s(u"t\u00e9");
  EXPECT_STREQ(s.get_cstr(), "t\xC3\xA9");
  EXPECT_EQ(BcTinyXmlStr().get_cstr(), nullptr);
}

}  // namespace

// Nesting deep enough to run the parser out of stack is refused before it
// is parsed; ordinary depths, and markup that only looks like opening tags
// inside comments, CDATA and attribute values, still load.
TEST(XmlFiles, DeepNestingIsRefused) {
  // Each opening tag gets its end tag, so the text is well formed at any depth and only the depth
  // can be the reason for a refusal.
  auto nested = [](int depth, const std::string& inner) {
    std::string t;
    for (int i = 0; i < depth; ++i) t += "<a>";
    t += inner;
    for (int i = 0; i < depth; ++i) t += "</a>";
    return t;
  };
  // Holds 6000 things that look like opening tags but only one real element, d. A check that
  // merely counted "<" and a letter would refuse it.
  std::string lookalikes = "<!--";
  for (int i = 0; i < 3000; ++i) lookalikes += "<b>";
  lookalikes += "--><![CDATA[";
  for (int i = 0; i < 3000; ++i) lookalikes += "<c>";
  lookalikes += "]]><d v=\"<e>\"/>";
  // The limit lies between 1000 levels, which load, and 1025, which do not. The last entry is
  // about 700,000 bytes long.
  const struct {
    std::string text;
    BOOL loads;
  } cases[] = {
      {nested(1, "x"), 1},
      {nested(1000, "x"), 1},
      {nested(1, lookalikes), 1},
      {nested(1025, "x"), 0},
      {nested(100000, "x"), 0},
  };
  for (const auto& c : cases) {
    bcXMLDocument doc;
    // On a failure only the length is printed, as the text itself would flood the log.
    EXPECT_EQ(doc.LoadXML(c.text.c_str()), c.loads) << c.text.size();
  }
}
