// System functions, package items, announcements and the package updater
// (downloads come from a local HTTP server over a folder the test writes).
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <fstream>
#include <string>
#include <vector>

#include "bcbcc/announcement.h"
#include "bcbcc/bcsystem.h"
#include "bcbcc/package.h"
#include "bcbcc/updater.h"
#include "gxmemman/xml.h"
#include "gxwin/gxwin.h"
#include "kvhttpserver.h"
#include "kvos/utf.h"

namespace {

std::string Temp(const std::string& name) {
  const char* dir = std::getenv("TMPDIR");
  return std::string(dir ? dir : "/tmp") + "/" + name;
}

std::u16string W(const std::string& s) { return kvos::ToUtf16(s); }

// Creates the folders on the way first, passing the path up to and including its last slash so
// that the file's own name is not part of it. The stream is a temporary, so the bytes are written
// out when the function returns.
void WriteFile(const std::string& path, const std::string& bytes) {
  const size_t slash = path.rfind('/');
  if (slash != std::string::npos) bcSystem::CreateEachDirectory(W(path.substr(0, slash + 1)).c_str());
  std::ofstream(path, std::ios::binary) << bytes;
}

// A missing file reads as an empty string, so comparing it with expected bytes fails the check
// instead of stopping the test.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// stat follows links, so a link whose target is gone counts as missing.
bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// Returns the digest as 64 lower-case hex digits, the form the test manifests carry in their
// SHA256 element.
std::string Sha256(const std::string& bytes) {
  unsigned char d[32];
  unsigned int n = 0;
  EVP_Digest(bytes.data(), bytes.size(), d, &n, EVP_sha256(), nullptr);
  std::string hex;
  for (unsigned i = 0; i < n; ++i) {
    // Two digits and the terminator that snprintf writes.
    char b[3];
    std::snprintf(b, 3, "%02x", d[i]);
    hex += b;
  }
  return hex;
}

}  // namespace

// Checks both what the parser accepts and what it refuses. The afternoon marker adds 12 to the
// hour, so 3:04:05 pm is read as 15:04:05, and the marker may be in lower case.
TEST(System, DateTimeTextTable) {
  struct Case {
    const char16_t* text;
    bool ok;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  };
  const Case cases[] = {
      {u"1/2/2014 3:04:05 pm", true, 2014, 1, 2, 15, 4, 5},
      {u"12/31/2014 11:59:59 PM", true, 2014, 12, 31, 23, 59, 59},
      {u"1/2/2014 3:4:5 AM", true, 2014, 1, 2, 3, 4, 5},
      {u"1/2/2014 13:00:00 PM", false},   // hour above 12
      {u"1/2/ 3:00:00 PM", false},        // empty year
      {u"1/2/2014 3:004:05 PM", false},   // three-digit minute
      {u"1/2/2014 3:04:05 XM", false},
      {u"1/2/2014", false},
      {u"01/02/2014 03:04:05 PM ", false},  // 23 characters
  };
  for (const Case& c : cases) {
    SYSTEMTIME t;
    EXPECT_EQ(bcSystem::ParseDateTime(c.text, &t), c.ok ? 1 : 0) << kvos::ToUtf8(c.text);
    // A refused text promises nothing about the time structure, so its fields are not looked at.
    if (!c.ok) continue;
    EXPECT_EQ(t.wYear, c.year);
    EXPECT_EQ(t.wMonth, c.month);
    EXPECT_EQ(t.wDay, c.day);
    EXPECT_EQ(t.wHour, c.hour);
    EXPECT_EQ(t.wMinute, c.minute);
    EXPECT_EQ(t.wSecond, c.second);
  }
  // 12 PM becomes hour 24, which no file time holds.
  SYSTEMTIME noon, later;
  // 12 and the 12 added for PM make 24. The parser lets that pass, but the conversion to Unix time
  // refuses it.
  ASSERT_EQ(bcSystem::ParseDateTime(u"1/2/2014 12:00:00 PM", &noon), 1);
  int64_t seconds = 0;
  EXPECT_FALSE(bcSystem::ToUnixTime(&noon, &seconds));
  ASSERT_EQ(bcSystem::ParseDateTime(u"1/2/2014 11:00:00 PM", &later), 1);
  // The comparison still accepts hour 24, so 11 PM, hour 23, sorts before it.
  EXPECT_LT(bcSystem::CompareSystemTimes(&later, &noon), 0);
}

TEST(System, NamesAndSuffixes) {
  struct Case {
    const char16_t* name;
    int32_t n;
    const char16_t* want;
  };
  // The number goes in front of the last dot only, so "a.b.txt" becomes "a.b[2].txt". A name
  // without a dot gets it at the end, and an empty name stays empty.
  for (const Case& c : {Case{u"a.b.txt", 2, u"a.b[2].txt"}, Case{u"readme", 2, u"readme[2]"}, Case{u"", 2, u""}}) {
    char16_t buffer[64] = {};
    // copy writes no terminator; the zeroed buffer and the limit of 63 supply it.
    std::u16string(c.name).copy(buffer, 63);
    bcSystem::MakeCopyName(buffer, 64, c.n);
    EXPECT_EQ(std::u16string(buffer), c.want);
  }
  // The last argument decides whether case matters: with 0 ".JPG" matches ".jpg", with 1 it does
  // not.
  EXPECT_EQ(bcSystem::CompareSuffix(u"Picture.JPG", u".jpg", 0), 1);
  EXPECT_EQ(bcSystem::CompareSuffix(u"Picture.JPG", u".jpg", 1), 0);
  EXPECT_EQ(bcSystem::CompareSuffix(u"g", u".jpg", 0), 0);
  char16_t text[32] = u"name.txt";
  // The number counts characters at the end to be replaced: the three of "txt" give way to "ini".
  // Asking for 30 out of 8 characters is refused and leaves the text as it is.
  EXPECT_EQ(bcSystem::ReplaceSuffix(text, 3, u"ini"), 1);
  EXPECT_EQ(std::u16string(text), u"name.ini");
  EXPECT_EQ(bcSystem::ReplaceSuffix(text, 30, u"x"), 0);
  // Removes each character that occurs in the set, wherever it stands, so "name.ini" loses its n's
  // and i's and "ame." remains.
  bcSystem::StripChars(text, u"ni");
  EXPECT_EQ(std::u16string(text), u"ame.");
  EXPECT_EQ(bcSystem::TrailingSlash(u"a\\"), 1);
  EXPECT_EQ(bcSystem::LeadingSlash(nullptr), 0);
}

TEST(System, FoldersCountAndDelete) {
  const std::string root = Temp("tree");
  WriteFile(root + "/top.txt", "1");
  for (const char* f : {"/sub/a", "/sub/b", "/sub/c"}) WriteFile(root + f, "x");
  // CountFiles goes down into subfolders and finds four files. FileCount looks at the top level
  // only, where top.txt and the folder sub make two entries.
  EXPECT_EQ(bcSystem::CountFiles(W(root).c_str()), 4);
  EXPECT_EQ(bcSystem::FileCount(W(root).c_str()), 2);
  struct Stop {
    // A nonzero answer from the callback stops the deletion, here once two files are gone.
    static int32_t AtSecond(BCCDELETEDIRINFO* info, void*) { return info->deleted == 2 ? 1 : 0; }
  };
  // A stopped deletion reports 0 and does not restore what it already removed: two of the four
  // files remain, and so does the root.
  EXPECT_EQ(bcSystem::DeleteDirectory(W(root).c_str(), 1, Stop::AtSecond, nullptr), 0);
  EXPECT_EQ(bcSystem::CountFiles(W(root).c_str()), 2);
  EXPECT_TRUE(Exists(root));
  EXPECT_EQ(bcSystem::DeleteDirectory(W(root).c_str(), 0), 1);
  EXPECT_FALSE(Exists(root));
}

TEST(System, ProfileStringsOfSectionBCC) {
  const std::u16string ini = W(Temp("profile.ini"));
  char16_t buffer[16] = u"untouched";
  // The ini file does not exist yet. The call returns 0 and does not touch the buffer, so a caller
  // can put its default there beforehand.
  EXPECT_EQ(bcSystem::GetProfileStringW(u"UpdateGUID", buffer, 16, ini.c_str()), 0);
  EXPECT_EQ(std::u16string(buffer), u"untouched");
  EXPECT_EQ(bcSystem::GetCurrentSwitch(ini.c_str()), 0);
  // The same key under another section must stay as it is, and the section is spelled in lower
  // case to show that its name is matched regardless of case.
  WriteFile(kvos::ToUtf8(ini), "[Other]\nUpdateSwitch=7\n[bcc]\nUpdateVersion=3\n");
  ASSERT_EQ(bcSystem::WriteProfileStringW(u"UpdateSwitch", u"1", ini.c_str()), 1);
  ASSERT_EQ(bcSystem::WriteProfileStringW(u"updateversion", u"4", ini.c_str()), 1);
  EXPECT_EQ(bcSystem::GetCurrentSwitch(ini.c_str()), 1);
  EXPECT_EQ(bcSystem::GetProfileInt(u"UpdateVersion", 0, ini.c_str()), 4);
  // An existing key is replaced in its place and takes the spelling of the write; a new key is
  // added at the end of the section.
  EXPECT_EQ(ReadFile(kvos::ToUtf8(ini)), "[Other]\nUpdateSwitch=7\n[bcc]\nupdateversion=4\nUpdateSwitch=1\n");
}

// The key may be given as a narrow or a wide string while the value stays UTF-16. Writing with one
// form and reading with both shows that they reach the same entry. The result 3 is the length of
// "{1}".
TEST(System, NarrowKeysReadAndWriteTheSameProfileEntry) {
  const std::u16string ini = W(Temp("narrow.ini"));
  WriteFile(kvos::ToUtf8(ini), "[BCC]\n");
  ASSERT_EQ(bcSystem::WriteProfileStringW("UpdateGUID", u"{1}", ini.c_str()), 1);
  char16_t buffer[8] = {};
  EXPECT_EQ(bcSystem::GetProfileStringW(u"UpdateGUID", buffer, 8, ini.c_str()), 3);
  EXPECT_EQ(std::u16string(buffer), u"{1}");
  char16_t narrow[8] = {};
  EXPECT_EQ(bcSystem::GetProfileStringW("UpdateGUID", narrow, 8, ini.c_str()), 3);
  EXPECT_EQ(std::u16string(narrow), u"{1}");
}

TEST(System, RegistryIntegers) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Test\\BCC", 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                            nullptr),
            ERROR_SUCCESS);
  // Only the key's existence matters here. The functions under test are given the path and open
  // the key themselves.
  RegCloseKey(key);
  const std::u16string text = u"not a number";
  struct Case {
    const char16_t* subkey;
    const char16_t* name;
    int32_t write;   // result of writing -7
    int32_t read;    // result of reading back
    int32_t value;   // the out value afterwards (started at 42)
  };
  // Both functions return 0 for success and 1 for failure. With the missing key the write creates
  // nothing, so the read fails as well and the 42 set beforehand survives.
  const Case cases[] = {
      {u"Software\\Test\\BCC", u"Count", 0, 0, -7},
      {u"Software\\Test\\Missing", u"Count", 1, 1, 42},  // the key must exist already
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(kvos::ToUtf8(c.subkey));
    EXPECT_EQ(bcSystem::WriteRegistryInt(HKEY_CURRENT_USER, c.subkey, c.name, -7), c.write);
    int32_t out = 42;
    EXPECT_EQ(bcSystem::GetRegistryInt(HKEY_CURRENT_USER, c.subkey, c.name, &out), c.read);
    EXPECT_EQ(out, c.value);
  }
  // A value that is not four bytes leaves the out value alone.
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Test\\BCC", 0, KEY_WRITE, &key), ERROR_SUCCESS);
  // The registry counts bytes, not characters: 12 characters and the terminator make 26 bytes, far
  // from the four an integer has.
  RegSetValueExW(key, u"Text", 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                 DWORD((text.size() + 1) * 2));
  RegCloseKey(key);
  int32_t out = 42;
  EXPECT_EQ(bcSystem::GetRegistryInt(HKEY_CURRENT_USER, u"Software\\Test\\BCC", u"Text", &out), 1);
  EXPECT_EQ(out, 42);
  EXPECT_EQ(bcSystem::GetRegistryInt(HKEY_CURRENT_USER, u"Software\\Test\\BCC", u"Absent", &out), 1);
  EXPECT_EQ(out, 42);
}

TEST(System, FileTimesTextWritesAndColours) {
  const std::string path = Temp("times.txt");
  WriteFile(path, "");
  // The text is taken as UTC: the expected value below is built from the same clock time with no
  // zone offset.
  bcSystem::SetFileTimestamp(W(path).c_str(), u"12/31/2014 11:59:59 PM");
  FILETIME created{1, 1}, accessed{}, written{};
  ASSERT_NE(bcSystem::GetFileTimes(W(path).c_str(), &created, &accessed, &written), 0);
  // 2014-12-31 23:59:59 UTC in 100 ns steps from 1601.
  const uint64_t expected = (1420070399ull + 11644473600ull) * 10000000ull;
  EXPECT_EQ((uint64_t(written.dwHighDateTime) << 32) | written.dwLowDateTime, expected);
  EXPECT_EQ((uint64_t(accessed.dwHighDateTime) << 32) | accessed.dwLowDateTime, expected);
  // Arbitrary values that must survive the failed call, since a missing file leaves the out
  // parameters alone.
  FILETIME untouched{5, 6};
  EXPECT_EQ(bcSystem::GetFileTimes(W(Temp("no-such-file")).c_str(), &untouched, nullptr, nullptr), 0);
  EXPECT_EQ(untouched.dwLowDateTime, 5u);
  EXPECT_EQ(untouched.dwHighDateTime, 6u);

  const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(bcSystem::WriteString(fd, u"a\u00e9"), 1);
  EXPECT_EQ(bcSystem::WriteInt(fd, -12), 1);
  EXPECT_EQ(bcSystem::WriteString(-1, u"x"), 0);
  ::close(fd);
  // Text is written as UTF-16 with the low byte first and without a mark or terminator: four bytes
  // for the two letters and six for "-12". The literal is split because "\0" followed by "1" would
  // be read as one octal escape, and its length is given because it contains zero bytes.
  EXPECT_EQ(ReadFile(path), std::string("a\0\xe9\0-\0" "1\0" "2\0", 10));
  const int readOnly = ::open(path.c_str(), O_RDONLY);
  EXPECT_EQ(bcSystem::WriteString(readOnly, u"x"), 0);
  ::close(readOnly);

  char16_t colour[8] = {};
  // The low byte 0x99 is red, 0x66 green and 0x33 blue, and the HTML form puts red first.
  bcSystem::RGBtoHTML(0x00336699, colour, 8);  // red in the low byte
  EXPECT_EQ(std::u16string(colour), u"#996633");
}

// Loads six items that differ in one condition each and asks them a table of queries. A query
// matches only if its type is equal, including case, and no condition of the item speaks against
// it.
TEST(PackageItems, MatchingTable) {
  bcXML xml;
  ASSERT_TRUE(xml.ReadFromMemory(
      "<PACKAGE><PACKAGEITEMS>"
      "<I><BILLBOARD_TYPE>ANNOUNCEMENT</BILLBOARD_TYPE></I>"
      "<I><BILLBOARD_TYPE>ANNOUNCEMENT</BILLBOARD_TYPE><BILLBOARD_SUBTYPE>X</BILLBOARD_SUBTYPE></I>"
      "<I><BILLBOARD_TYPE>ANNOUNCEMENT</BILLBOARD_TYPE><START_DAY>5</START_DAY></I>"
      "<I><BILLBOARD_TYPE>ANNOUNCEMENT</BILLBOARD_TYPE><PRODUCT_TYPE>3</PRODUCT_TYPE></I>"
      "<I><BILLBOARD_TYPE>ANNOUNCEMENT</BILLBOARD_TYPE><END_TIME>1/1/2001 1:00:00 AM</END_TIME></I>"
      "<I><BILLBOARD_TYPE>ANNOUNCEMENT</BILLBOARD_TYPE><START_TIME>1/1/2001 1:00:00 AM and more text</START_TIME>"
      "<HAS_CLOSE>7</HAS_CLOSE><WIDTH>12x</WIDTH></I>"
      "</PACKAGEITEMS></PACKAGE>"));
  std::vector<bcPackageItem> items(6);
  bcXMLElement package, list, child;
  // The names are found although their case differs from the document's.
  ASSERT_TRUE(xml.FindElement(u"package", package) && package.Find(u"PackageItems", list));
  // GetNextChild walks the list with a position kept in the element, so the walk is set to the
  // start before the loop.
  list.ResetChildren();
  for (bcPackageItem& item : items) {
    ASSERT_TRUE(list.GetNextChild(child));
    item.SetData(child);
  }
  struct Case {
    int item;
    const char16_t* type;
    const char16_t* subtype;
    uint32_t day, product;
    int32_t want;
  };
  // An empty query subtype accepts an item that has one, and product 0 accepts an item made for
  // product 3. The day has no such exception: an item starting on day 5 refuses days 0 and 4 and
  // accepts 5.
  const Case cases[] = {
      {0, u"ANNOUNCEMENT", u"", 0, 0, 1}, {0, u"ABOUT", u"", 0, 0, 0},    {0, u"announcement", u"", 0, 0, 0},
      {1, u"ANNOUNCEMENT", u"", 0, 0, 1}, {1, u"ANNOUNCEMENT", u"Y", 0, 0, 0}, {1, u"ANNOUNCEMENT", u"X", 0, 0, 1},
      {2, u"ANNOUNCEMENT", u"", 0, 0, 0}, {2, u"ANNOUNCEMENT", u"", 4, 0, 0},  {2, u"ANNOUNCEMENT", u"", 5, 0, 1},
      {3, u"ANNOUNCEMENT", u"", 0, 0, 1}, {3, u"ANNOUNCEMENT", u"", 0, 3, 1},  {3, u"ANNOUNCEMENT", u"", 0, 2, 0},
      {4, u"ANNOUNCEMENT", u"", 0, 0, 0},  // ended long ago
      {5, u"ANNOUNCEMENT", u"", 0, 0, 1},  // a start of 31 characters or more is unset
  };
  for (const Case& c : cases) {
    // The zeroed query supplies the terminators that copy does not write.
    BCANNOUNCEMENTQUERY q{};
    std::u16string(c.type).copy(q.type, 31);
    std::u16string(c.subtype).copy(q.subtype, 31);
    q.dayNumber = c.day;
    q.productType = c.product;
    EXPECT_EQ(items[size_t(c.item)].Match(&q), c.want) << c.item << " " << kvos::ToUtf8(c.type);
  }
  EXPECT_EQ(items[1].MatchSubType(u"X"), 1);
  // MatchSubType does not let an empty subtype pass, unlike Match, so it can tell a real subtype
  // hit from a query that did not ask for one.
  EXPECT_EQ(items[1].MatchSubType(u""), 0);
  // Any nonzero number counts as yes and is reported as 1; the width below keeps the digits in
  // front of the first other character.
  EXPECT_EQ(items[5].GetHasClose(), 1);
  EXPECT_EQ(items[5].GetWidth(), 12u);
  SYSTEMTIME now;
  bcSystem::GetSystemTimeUTC(&now);
  EXPECT_EQ(items[4].MatchTime(&now), 0);  // only one bound set
}

namespace {

// The user's web-board folder with a manifest of items (type, file, extra
// elements) in the content folder or "program", each page written.
struct Board {
  // Lies under the folder the announcement code itself reports. Ask passes no folder, so pages
  // written anywhere else would not be found.
  std::string root = kvos::ToUtf8(bcAnnouncement::UserFolder()) + "/webboard";
  // The id identifies the package. Writing the same items under a new id is how a test presents a
  // new package.
  void Manifest(const std::string& folder, uint32_t id, const std::vector<std::string>& items) {
    std::string xml = "<PACKAGE><ID>" + std::to_string(id) + "</ID><PACKAGEITEMS>";
    for (const std::string& item : items) xml += "<ITEM>" + item + "</ITEM>";
    xml += "</PACKAGEITEMS></PACKAGE>";
    WriteFile(root + "/" + folder + "/manifest.xml", xml);
  }
  void Page(const std::string& folder, const std::string& name) { WriteFile(root + "/" + folder + "/" + name, "<p>"); }
};

// Returns the bare file name of the page chosen, or an empty string when there is none. Asking has
// effects: it moves the rotation on and marks an announcement as shown, so the order and number of
// calls in a test matter.
std::string Ask(const char16_t* type, int32_t showAgain = 0, const char16_t* subtype = u"") {
  BCANNOUNCEMENTQUERY q{};
  std::u16string(type).copy(q.type, 31);
  std::u16string(subtype).copy(q.subtype, 31);
  q.showAgain = showAgain;
  char16_t path[261];
  // The path buffer is not initialised, so it may be read only after a successful answer.
  if (!bcGetAnnouncement(&q, path, 261)) return "";
  const std::string p = kvos::ToUtf8(path);
  return p.substr(p.rfind('/') + 1);
}

std::string Item(const std::string& type, const std::string& file, const std::string& extra = "") {
  return "<BILLBOARD_TYPE>" + type + "</BILLBOARD_TYPE><FILENAME>" + file + "</FILENAME>" + extra;
}

class Announcements : public ::testing::Test {
 protected:
  // The settings have to be open before a test asks for pages, since values such as CurrentUse are
  // kept there. The board folder is emptied so that pages and manifests of an earlier test cannot
  // answer.
  void SetUp() override {
    gxCfgOpen(u"AnnouncementTest");
    bcSystem::DeleteDirectory(W(board.root).c_str(), 1);
  }
  void TearDown() override { gxCfgClose(0); }
  Board board;
};

}  // namespace

// Each ask takes the next of three items and wraps round after the last. Before the new package
// arrives s1 has been shown for the second time, so s2 would be next; getting s1 again shows that
// the new id resets the rotation.
TEST_F(Announcements, StartupItemsRotateAndANewPackageStartsAgain) {
  board.Manifest("program", 1,
                 {Item("STARTUP", "s1.html"), Item("STARTUP", "s2.html"), Item("STARTUP", "s3.html")});
  for (const char* p : {"s1.html", "s2.html", "s3.html"}) board.Page("program", p);
  EXPECT_EQ(Ask(u"STARTUP"), "s1.html");
  EXPECT_EQ(Ask(u"STARTUP"), "s2.html");
  EXPECT_EQ(Ask(u"STARTUP"), "s3.html");
  EXPECT_EQ(Ask(u"STARTUP"), "s1.html");
  board.Manifest("program", 2,
                 {Item("STARTUP", "s1.html"), Item("STARTUP", "s2.html"), Item("STARTUP", "s3.html")});
  EXPECT_EQ(Ask(u"STARTUP"), "s1.html");
}

TEST_F(Announcements, SubtypeMatchWinsOverTheRotation) {
  board.Manifest("program", 1, {Item("ABOUT", "a1.html"), Item("ABOUT", "a2.html", "<BILLBOARD_SUBTYPE>K</BILLBOARD_SUBTYPE>")});
  board.Page("program", "a1.html");
  board.Page("program", "a2.html");
  // Three asks in a row give the same page; rotating between the two ABOUT items would have
  // brought up a1.html.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Ask(u"ABOUT", 0, u"K"), "a2.html");
}

// Tests the steps of the choice on their own. Of the four items, 0 and 3 carry subtype K, item 2
// has a time window from 2001 to 2199, and item 1 has neither.
TEST(AnnouncementSteps, ExclusiveMatchesGoRoundTheCandidatesFromTheRotation) {
  bcXML xml;
  ASSERT_TRUE(xml.ReadFromMemory(
      "<PACKAGE><PACKAGEITEMS>"
      "<I><BILLBOARD_TYPE>ABOUT</BILLBOARD_TYPE><BILLBOARD_SUBTYPE>K</BILLBOARD_SUBTYPE></I>"
      "<I><BILLBOARD_TYPE>ABOUT</BILLBOARD_TYPE></I>"
      "<I><BILLBOARD_TYPE>ABOUT</BILLBOARD_TYPE><START_TIME>1/1/2001 1:00:00 AM</START_TIME>"
      "<END_TIME>1/1/2199 1:00:00 AM</END_TIME></I>"
      "<I><BILLBOARD_TYPE>ABOUT</BILLBOARD_TYPE><BILLBOARD_SUBTYPE>K</BILLBOARD_SUBTYPE></I>"
      "</PACKAGEITEMS></PACKAGE>"));
  BCANNOUNCEMENTQUERY q{};
  std::u16string(u"ABOUT").copy(q.type, 31);
  std::u16string(u"K").copy(q.subtype, 31);
  // The returned list belongs to the caller.
  std::unique_ptr<bcLinkedList> items(bcAnnouncement::GetPackageItems(&q, xml));
  ASSERT_TRUE(items);
  ASSERT_EQ(items->GetSize(), 4);
  SYSTEMTIME now;
  bcSystem::GetSystemTimeUTC(&now);
  EXPECT_EQ(bcAnnouncement::HasSubTypeMatch(items.get(), u"K"), 1);
  EXPECT_EQ(bcAnnouncement::HasSubTypeMatch(items.get(), u""), 0);
  EXPECT_EQ(bcAnnouncement::HasTimeMatch(items.get(), &now), 1);
  EXPECT_EQ(bcAnnouncement::HasTimeMatch(nullptr, &now), 0);
  struct Case {
    int32_t mode;
    uint32_t start;
    int32_t found;
    uint32_t position;  // 99: untouched
  };
  // Mode 1 looks for the subtype and mode 2 for the time window, starting at the given position
  // and going round at the end. From 1 the next K is item 3; from 3 the time search wraps to item
  // 2. Modes 0 and 3 find nothing and leave the position alone.
  const Case cases[] = {{1, 0, 1, 0}, {1, 1, 1, 3}, {1, 3, 1, 3}, {2, 3, 1, 2}, {2, 0, 1, 2}, {0, 0, 0, 99}, {3, 1, 0, 99}};
  for (const Case& c : cases) {
    uint32_t position = 99;
    EXPECT_EQ(bcAnnouncement::HasExclusiveMatch(items.get(), c.mode, &q, &now, c.start, &position), c.found)
        << c.mode << " from " << c.start;
    EXPECT_EQ(position, c.position) << c.mode << " from " << c.start;
  }
}

TEST_F(Announcements, AnAnnouncementIsShownOnceUnlessAskedAgain) {
  board.Manifest("a", 1, {Item("ANNOUNCEMENT", "news.html", "<ID>9</ID><HAS_CLOSE>1</HAS_CLOSE>")});
  board.Page("a", "news.html");
  EXPECT_EQ(Ask(u"ANNOUNCEMENT"), "news.html");
  EXPECT_EQ(Ask(u"ANNOUNCEMENT"), "");
  // Asking with showAgain passes over the mark that the first showing left.
  EXPECT_EQ(Ask(u"ANNOUNCEMENT", 1), "news.html");
  // The switch names folder "b", which holds nothing.
  WriteFile(board.root + "/webboard.ini", "[BCC]\nUpdateSwitch=1\n");
  EXPECT_EQ(Ask(u"ANNOUNCEMENT", 1), "");
}

TEST_F(Announcements, DefaultsWithoutAManifest) {
  EXPECT_EQ(Ask(u"STARTUP"), "");  // no default page installed
  board.Page("program", "splash.html");
  EXPECT_EQ(Ask(u"STARTUP"), "splash.html");
  board.Manifest("program", 1, {});
  EXPECT_EQ(Ask(u"STARTUP"), "splash.html");
  EXPECT_EQ(Ask(u"ADVANCED"), "");
}

// The use count is set by hand in place of real program starts. At 3, the item's interval, an
// alternate page is due, and showing it puts the count back to 0.
TEST_F(Announcements, AlternateSplashEveryIntervalStarts) {
  board.Manifest("program", 1,
                 {Item("STARTUP", "main.html", "<ALT_INTERVAL>3</ALT_INTERVAL>"), Item("ALT_STARTUP", "alt1.html"),
                  Item("ALT_STARTUP", "alt2.html")});
  // The alternate pages are looked up by their own type, which lives in
  // the content folder.
  board.Page("program", "main.html");
  for (const char* p : {"alt1.html", "alt2.html"}) board.Page("a", p);
  gxWriteCfgInt(u"Webboard", u"CurrentUse", 3);
  EXPECT_EQ(Ask(u"STARTUP"), "alt1.html");
  EXPECT_EQ(gxGetCfgInt(u"Webboard", u"CurrentUse", -1), 0);
  EXPECT_EQ(Ask(u"STARTUP"), "main.html");  // uses 0: no alternate
  // 6 makes an alternate due again. The alternates keep a rotation of their own, so this time it
  // is the second one.
  gxWriteCfgInt(u"Webboard", u"CurrentUse", 6);
  EXPECT_EQ(Ask(u"STARTUP"), "alt2.html");
}

TEST_F(Announcements, FirstStartCopiesTheDefaultsAndRecordsTheVersion) {
  // No default pages beside the test program: nothing is copied, but the
  // version is kept so that the next start does not try again.
  EXPECT_EQ(bcAnnouncement::Initialize(nullptr, 0, u"1.0.0.1"), 1);
  char16_t ini[261];
  // Asks the code itself for the ini file's place, so the test reads the file Initialize wrote.
  ASSERT_EQ(bcAnnouncement::GetIniFile(ini, 261), 1);
  char16_t version[32] = {};
  EXPECT_GT(bcSystem::GetProfileStringW(u"SoftwareVersion", version, 32, ini), 0);
  EXPECT_EQ(std::u16string(version), u"1.0.0.1");
}

TEST_F(Announcements, TheDailyUpdateRunsTheUpdaterOncePerDay) {
  // A stand-in updater that counts its runs in a file.
  const std::string counter = Temp("updater-runs"), script = Temp("fake-updater.sh");
  // Appends one line per run, so the file's content tells how often the program was started. The
  // URL passed below is never contacted, as the script ignores its arguments.
  WriteFile(script, "#!/bin/sh\necho run >> " + counter + "\n");
  chmod(script.c_str(), 0700);
  bcAnnouncement::SetUpdaterProgram(W(script));
  EXPECT_EQ(bcAnnouncement::Initialize(u"http://127.0.0.1:1/m.xml", 1, u"1"), 1);
  // The second call on the same day still reports success, but it starts nothing: the counter
  // holds a single line.
  EXPECT_EQ(bcAnnouncement::Initialize(u"http://127.0.0.1:1/m.xml", 1, u"1"), 1);
  EXPECT_EQ(ReadFile(counter), "run\n");
  bcAnnouncement::SetUpdaterProgram(W(Temp("no-such-updater")));
  // Resets the day of the last update. Otherwise the update would count as done for today and the
  // missing program would not be tried at all.
  gxWriteCfgString(u"Webboard", u"LastUpdate", u"");
  EXPECT_EQ(bcAnnouncement::Initialize(u"http://127.0.0.1:1/m.xml", 1, u"1"), 0);
  EXPECT_EQ(gxGetCfgInt(u"Webboard", u"LastUpdate", 0), 0);  // not counted as done
  // The program path is static and would carry over into later tests, so it is put back.
  bcAnnouncement::SetUpdaterProgram(u"");
}

namespace {

// A package on the local server: files with their bytes, and the manifest
// naming them with size and digest (or other elements given).
struct ServedPackage {
  std::string folder = Temp("served");
  int port = 0;
  uint32_t version = 1;
  std::string guid = "G1";
  std::vector<std::string> items;
  // Writes the file where the server finds it and adds its item with size and digest taken from
  // these bytes. The port goes into the item as text, so it must be set before the first call.
  // Overwriting the file afterwards leaves a manifest that no longer fits it.
  void AddFile(const std::string& name, const std::string& bytes, const std::string& localPath = "",
               const std::string& date = "1/2/2020 3:04:05 PM", const std::string& extra = "") {
    WriteFile(folder + "/files/" + name, bytes);
    items.push_back("<FILENAME>" + name + "</FILENAME><SERVER>127.0.0.1</SERVER><PORT>" + std::to_string(port) +
                    "</PORT><SERVERPATH>/files/</SERVERPATH><LOCALPATH>" + localPath + "</LOCALPATH><FILEDATE>" +
                    date + "</FILEDATE><FILESIZE>" + std::to_string(bytes.size()) + "</FILESIZE><SHA256>" +
                    Sha256(bytes) + "</SHA256>" + extra);
  }
  // Writes the manifest from the current version, GUID and items. Changes to those fields reach
  // the server only with the next call.
  void Publish() {
    std::string xml = "<PACKAGE><ID>1</ID><VERSION>" + std::to_string(version) + "</VERSION><GUID>" + guid +
                      "</GUID><PACKAGEITEMS>";
    for (const std::string& i : items) xml += "<ITEM>" + i + "</ITEM>";
    WriteFile(folder + "/manifest.xml", xml + "</PACKAGEITEMS></PACKAGE>");
  }
  std::u16string Url() const { return W("http://127.0.0.1:" + std::to_string(port) + "/manifest.xml"); }
};

// Counts notifications: code 1 reports the end of an update, code 2 its progress. Answering 1 to a
// progress notification cancels the update. The counts are plain integers, so tests read them only
// after Join.
struct Recorder {
  int finished = 0, progress = 0;
  int32_t cancelAt = 0;  // cancel at this progress notification (0: never)
  static int32_t Proc(int32_t, BCUPDATENOTIFY* n, void* user) {
    auto* r = static_cast<Recorder*>(user);
    if (n->code == 1) ++r->finished;
    // The count is raised before it is compared, so it is at least 1 here and a cancelAt of 0
    // never matches.
    if (n->code == 2) return ++r->progress == r->cancelAt ? 1 : 0;
    return 0;
  }
};

class Updater : public ::testing::Test {
 protected:
  // The folder names are the same in each test, so leftovers are removed first. The server needs
  // its folder to exist, and the package needs the server's port before files are added to it.
  void SetUp() override {
    bcSystem::DeleteDirectory(W(package.folder).c_str(), 1);
    bcSystem::DeleteDirectory(W(local).c_str(), 1);
    bcSystem::CheckDirectory(W(package.folder).c_str(), 1);
    bcSystem::CheckDirectory(W(local).c_str(), 1);
    server = std::make_unique<bctest::LocalHttpServer>(package.folder);
    package.port = server->Port();
    ASSERT_GT(package.port, 0);
  }
  // Runs one complete update with a fresh updater and returns its error value. All settings are
  // made before the thread starts, and results are read only after Join. Whatever the outcome, the
  // finish must be notified exactly once.
  int32_t Run(Recorder* recorder = nullptr, BCUPDATEMODE mode = BCUPDATE_SAFE, std::string* failure = nullptr) {
    bcFileUpdater u;
    Recorder own;
    u.SetID(1);
    u.SetMode(mode);
    u.SetURL(package.Url().c_str());
    u.SetLocalPath(W(local).c_str());
    // Given without a suffix; the updater adds ".ini", which makes it the path that Ini() returns.
    u.SetIniFile(W(local + "/webboard").c_str());
    u.SetNotifyProc(Recorder::Proc, recorder ? recorder : &own);
    EXPECT_TRUE(u.UpdateFilesThreaded());
    u.Join();
    EXPECT_EQ((recorder ? recorder : &own)->finished, 1);
    if (failure) *failure = u.GetFailure();
    return u.GetError();
  }
  std::string Ini() { return local + "/webboard.ini"; }
  // 1 means folder "b" is in use and 0 means "a". A missing file also reads as 0, which is why the
  // first safe update goes to "b".
  int32_t Switch() { return bcSystem::GetCurrentSwitch(W(Ini()).c_str()); }

  ServedPackage package;
  std::string local = Temp("content");
  std::unique_ptr<bctest::LocalHttpServer> server;
};

}  // namespace

TEST_F(Updater, SafeUpdatesAlternateFoldersAndSkipAnUnchangedPackage) {
  package.AddFile("page.html", "<p>one</p>", "pages", "1/2/2020 3:04:05 PM", "<DESTINATION>ANNOUNCEMENT</DESTINATION>");
  package.AddFile("splash.html", "<p>splash</p>", "", "1/2/2020 3:04:05 PM", "<DESTINATION>SPLASH</DESTINATION>");
  package.Publish();
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(ReadFile(local + "/b/pages/page.html"), "<p>one</p>");
  EXPECT_TRUE(Exists(local + "/b/manifest.xml"));
  EXPECT_EQ(Switch(), 1);
  char16_t text[64];
  bcSystem::GetProfileStringW(u"UpdateAnnouncement", text, 64, W(Ini()).c_str());
  EXPECT_EQ(std::u16string(text), u"pagespage.html");
  // The local file carries the date from the manifest, which a later update relies on to recognise
  // a copy it can reuse.
  EXPECT_EQ(bcSystem::MatchFileTime(W(local + "/b/pages/page.html").c_str(), u"1/2/2020 3:04:05 PM"), 1);

  // The same version and GUID: nothing is fetched, the finish still comes.
  Recorder same;
  EXPECT_EQ(Run(&same), 0);
  EXPECT_EQ(same.progress, 0);
  EXPECT_EQ(Switch(), 1);

  // A new version lands in "a"; the unchanged page is copied from "b",
  // not downloaded (removed from the server to show it).
  package.version = 2;
  package.Publish();
  // The manifest still lists the page with the same date, size and digest. Only the bytes on the
  // server are gone, so an attempt to download it would fail the update.
  std::remove((package.folder + "/files/page.html").c_str());
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Switch(), 0);
  EXPECT_EQ(ReadFile(local + "/a/pages/page.html"), "<p>one</p>");
}

// A good package first fills "b" and makes it current. Each damaged one is then aimed at "a" and
// must end in an error while the switch and the page in "b" stay as they were.
TEST_F(Updater, DamagedPackagesAreRefusedAndTheFolderInUseStays) {
  package.AddFile("page.html", "<p>good</p>");
  package.Publish();
  ASSERT_EQ(Run(), 0);
  ASSERT_EQ(Switch(), 1);

  struct Case {
    const char* what;
    // Runs after the good page was added and before the manifest is written, so it can change the
    // served bytes or add a bad item.
    std::function<void(ServedPackage&)> damage;
  };
  // In the first case the bytes have the same length as the original, so only the digest can tell
  // them apart. The second is longer and exceeds the size the manifest gives.
  const Case cases[] = {
      {"bytes changed after the digest was taken",
       [](ServedPackage& p) { WriteFile(p.folder + "/files/page.html", "<p>evil</p>"); }},
      {"longer than its size",
       [](ServedPackage& p) { WriteFile(p.folder + "/files/page.html", "<p>good</p> and a tail"); }},
      {"a path leaving the folder",
       [](ServedPackage& p) { p.AddFile("escape.html", "x", "../../"); }},
      {"an absolute path", [](ServedPackage& p) { p.AddFile("abs.html", "x", "/tmp/"); }},
      {"an item without a date", [](ServedPackage& p) { p.items.push_back("<FILENAME>n.html</FILENAME>"); }},
      {"a file missing on the server", [](ServedPackage& p) { std::remove((p.folder + "/files/page.html").c_str()); }},
      {"an item giving neither its size nor its digest",
       [](ServedPackage& p) {
         WriteFile(p.folder + "/files/plain.html", "<p>unchecked</p>");
         p.items.push_back("<FILENAME>plain.html</FILENAME><SERVER>127.0.0.1</SERVER><PORT>" + std::to_string(p.port) +
                           "</PORT><SERVERPATH>/files/</SERVERPATH><FILEDATE>1/2/2020 3:04:05 PM</FILEDATE>");
       }},
  };
  // Raised for each case, because a package with a known version and GUID would be skipped and end
  // without an error.
  uint32_t version = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    package.items.clear();
    // A new date each time, so that no copy already present is reused.
    package.AddFile("page.html", "<p>good</p>", "", "1/3/2020 3:04:" + std::to_string(version % 60) + " PM");
    c.damage(package);
    package.version = ++version;
    package.Publish();
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(Switch(), 1);
    EXPECT_EQ(ReadFile(local + "/b/page.html"), "<p>good</p>");
    EXPECT_FALSE(Exists(local + "/escape.html"));
    // From the folder "a" the item's path leads two levels up, which is beside the content folder.
    EXPECT_FALSE(Exists(Temp("escape.html")));
    EXPECT_FALSE(Exists(local + "/a/plain.html"));
  }
}

// A manifest that cannot be used ends the update without an error: the finish is still notified,
// but neither the keys' file nor a content folder appears. The last text holds a well-formed
// package behind so many spaces that it exceeds the size limit.
TEST_F(Updater, BadManifestsChangeNothing) {
  const std::vector<std::string> manifests = {
      "not xml at all <",
      "<PACKAGE><VERSION>1</VERSION></PACKAGE>",  // no GUID
      "<OTHER/>",
      std::string(kBcMaxManifestBytes + 10, ' ') + "<PACKAGE><VERSION>1</VERSION><GUID>x</GUID></PACKAGE>",
  };
  for (const std::string& m : manifests) {
    WriteFile(package.folder + "/manifest.xml", m);
    EXPECT_EQ(Run(), 0);
    EXPECT_FALSE(Exists(Ini()));
    EXPECT_FALSE(Exists(local + "/b"));
  }
}

TEST_F(Updater, ACancelFromTheWindowEndsWithoutAnError) {
  package.AddFile("big.bin", std::string(300000, 'z'));
  package.AddFile("next.bin", "n");
  package.Publish();
  Recorder r;
  // The first progress notification already cancels, so the count stays at 1 and the second file
  // is never stored.
  r.cancelAt = 1;
  EXPECT_EQ(Run(&r), 0);
  EXPECT_EQ(r.progress, 1);
  EXPECT_FALSE(Exists(local + "/b/next.bin"));
  EXPECT_FALSE(Exists(Ini()));
}

// Two arrangements that a temporary name next to the target would run into: an item already called
// note.txt.part, listed before note.txt, and a link called page.html.part. Both items and the
// linked file must keep their own bytes.
TEST_F(Updater, AFileArrivingBesideItsTargetNeitherReplacesAnItemNorWritesThroughALink) {
  // The basic mode keeps what the folder holds; a link left there under
  // the name a download might use points at a file outside it.
  const std::string outside = Temp("outside-victim.txt");
  WriteFile(outside, "precious");
  ASSERT_EQ(::symlink(outside.c_str(), (local + "/page.html.part").c_str()), 0);
  package.AddFile("note.txt.part", "an item of its own");
  package.AddFile("note.txt", "the note");
  package.AddFile("page.html", "<p>page</p>");
  package.Publish();
  EXPECT_EQ(Run(nullptr, BCUPDATE_BASIC), 0);
  EXPECT_EQ(ReadFile(local + "/note.txt.part"), "an item of its own");
  EXPECT_EQ(ReadFile(local + "/note.txt"), "the note");
  EXPECT_EQ(ReadFile(local + "/page.html"), "<p>page</p>");
  EXPECT_EQ(ReadFile(outside), "precious");
  // Lies outside the folders that SetUp empties, so the test removes it itself.
  std::remove(outside.c_str());
}

TEST_F(Updater, LinksInTheContentFolderNeverLeadOutOfIt) {
  const std::string outside = Temp("outside-folder");
  bcSystem::DeleteDirectory(W(outside).c_str(), 1);
  ASSERT_TRUE(bcSystem::CheckDirectory(W(outside).c_str(), 1));
  WriteFile(outside + "/user.txt", "mine");
  package.AddFile("page.html", "<p>page</p>");
  package.AddFile("deep.html", "<p>deep</p>", "pages");
  package.Publish();

  // The folder a safe update empties and fills is a link: the link goes,
  // a folder of its own takes its place, what it named is left alone.
  ASSERT_EQ(::symlink(outside.c_str(), (local + "/b").c_str()), 0);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(ReadFile(outside + "/user.txt"), "mine");
  // One entry, user.txt: nothing was added beside it through the link.
  EXPECT_EQ(bcSystem::FileCount(W(outside).c_str()), 1);
  struct stat st;
  // lstat looks at the entry itself. stat would follow a link and report a folder in either case.
  ASSERT_EQ(::lstat((local + "/b").c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(ReadFile(local + "/b/pages/deep.html"), "<p>deep</p>");

  // A folder on an item's way in the basic mode is a link: the item is
  // refused, saying why, and nothing is written where the link leads.
  bcSystem::DeleteDirectory(W(local).c_str(), 1);
  // Starting over with an empty folder also drops the keys of the first run, so this package is
  // not taken for one already installed.
  ASSERT_TRUE(bcSystem::CheckDirectory(W(local).c_str(), 1));
  ASSERT_EQ(::symlink(outside.c_str(), (local + "/pages").c_str()), 0);
  std::string why;
  EXPECT_EQ(Run(nullptr, BCUPDATE_BASIC, &why), 1);
  EXPECT_NE(why.find("symbolic link"), std::string::npos) << why;
  EXPECT_EQ(bcSystem::FileCount(W(outside).c_str()), 1);
  EXPECT_EQ(ReadFile(outside + "/user.txt"), "mine");
  bcSystem::DeleteDirectory(W(outside).c_str(), 1);
}

// Sets the updater up by hand because Run always puts the keys' file directly in the content
// folder.
TEST_F(Updater, KeysThatCannotBeWrittenFailTheUpdate) {
  // The keys' file lies below a plain file: it can be read as missing but
  // never written, so the new folder is never made current.
  package.AddFile("page.html", "<p>one</p>");
  package.Publish();
  // With a plain file in the middle of its path, the keys' file can be neither opened nor created.
  WriteFile(local + "/plain", "a file, not a folder");
  bcFileUpdater u;
  Recorder r;
  u.SetID(1);
  u.SetMode(BCUPDATE_SAFE);
  u.SetURL(package.Url().c_str());
  u.SetLocalPath(W(local).c_str());
  u.SetIniFile(W(local + "/plain/webboard").c_str());
  u.SetNotifyProc(Recorder::Proc, &r);
  ASSERT_TRUE(u.UpdateFilesThreaded());
  u.Join();
  EXPECT_EQ(r.finished, 1);
  EXPECT_EQ(u.GetError(), 1);
}

TEST(UpdaterSettings, IniFileAndLocalPathForms) {
  bcFileUpdater u;
  // A name already ending in ".ini", in any case, is kept as given; others get it appended. A bare
  // ".ini" has nothing in front of the suffix and so counts as a name without one.
  u.SetIniFile(u"/x/webboard.INI");
  EXPECT_EQ(u.GetIniFile(), u"/x/webboard.INI");
  u.SetIniFile(u"/x/notes.txt");
  EXPECT_EQ(u.GetIniFile(), u"/x/notes.txt.ini");
  u.SetIniFile(u".ini");
  EXPECT_EQ(u.GetIniFile(), u".ini.ini");
  // The file's name, with ".ini", is one name on disk: 255 bytes at most.
  u.SetIniFile((u"/x/" + std::u16string(251, u'n')).c_str());
  EXPECT_EQ(u.GetIniFile(), u"/x/" + std::u16string(251, u'n') + u".ini");
  // Sets a known value first, so that a refused name shows as no change. 252 letters and ".ini"
  // make 256 bytes, one too many.
  u.SetIniFile(u"/x/webboard.INI");
  u.SetIniFile((u"/x/" + std::u16string(252, u'n')).c_str());
  EXPECT_EQ(u.GetIniFile(), u"/x/webboard.INI");
  // The limit counts bytes on disk: 90 characters of three bytes each are too long although 90
  // letters would fit.
  u.SetIniFile((u"/x/" + std::u16string(90, u'\u20ac')).c_str());  // 270 bytes as UTF-8
  EXPECT_EQ(u.GetIniFile(), u"/x/webboard.INI");
  u.SetLocalPath(u"/c/board");
  EXPECT_EQ(u.GetLocalPath(), u"/c/board/");
  u.SetLocalPath(std::u16string(260, u'x').c_str());  // no room for the separator
  EXPECT_EQ(u.GetLocalPath(), u"/c/board/");
  struct Place {
    const char* item;
    int32_t ok;
    const char16_t* path;
  };
  // Backslashes become slashes and a missing separator is added. A path that climbs out, an
  // absolute one and an item without a file name are refused with an empty result.
  const Place places[] = {
      {"<FILENAME>p.html</FILENAME>", 1, u"/c/board/p.html"},
      {"<LOCALPATH>pages\\</LOCALPATH><FILENAME>p.html</FILENAME>", 1, u"/c/board/pages/p.html"},
      {"<LOCALPATH>pages</LOCALPATH><FILENAME>p.html</FILENAME>", 1, u"/c/board/pages/p.html"},
      {"<LOCALPATH>..\\</LOCALPATH><FILENAME>p.html</FILENAME>", 0, u""},
      {"<LOCALPATH>/etc/</LOCALPATH><FILENAME>p.html</FILENAME>", 0, u""},
      {"<LOCALPATH>pages</LOCALPATH>", 0, u""},
  };
  for (const Place& p : places) {
    bcXML one;
    ASSERT_TRUE(one.ReadFromMemory((std::string("<I>") + p.item + "</I>").c_str()));
    bcXMLElement item;
    ASSERT_TRUE(one.FindElement(u"I", item));
    std::u16string path;
    EXPECT_EQ(bcFileUpdater::GetLocalPath(u"/c/board/", item, &path), p.ok) << p.item;
    EXPECT_EQ(path, p.path) << p.item;
  }
  bcXML xml;
  ASSERT_TRUE(xml.ReadFromMemory("<PACKAGE><PACKAGEITEMS><I><FILESIZE>5</FILESIZE></I><I/></PACKAGEITEMS></PACKAGE>"));
  // Both start at -1 to show that a failed call sets them to 0. The second item has no size, so
  // the total is given up and the 5 bytes of the first are not reported.
  int32_t files = -1, bytes = -1;
  EXPECT_EQ(bcFileUpdater::CalculateSize(xml, &files, &bytes), 0);
  EXPECT_EQ(files, 0);
  EXPECT_EQ(bytes, 0);
}
