// The style sheet writer: the whole sheet for a theme, byte for byte, its
// three fonts, and the files it refuses to write.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "bcbcc/bitmap.h"
#include "../../bcbcc/tests/testpics.h"
#include "bcpictool/pictool.h"
#include "kvos/utf.h"

namespace {

// A file that cannot be opened reads as empty, the same as an empty one. Binary mode and appending
// by count keep the zero bytes of UTF-16 text and the \r\n pairs exactly as written.
std::string Read(const std::u16string& path) {
  std::string bytes;
  FILE* f = std::fopen(kvos::ToUtf8(path).c_str(), "rb");
  if (!f) return bytes;
  char b[4096];
  size_t n;
  while ((n = std::fread(b, 1, sizeof b, f)) > 0) bytes.append(b, n);
  std::fclose(f);
  return bytes;
}

// UTF-16 little-endian bytes of an ASCII text.
std::string Wide(const std::string& text) {
  std::string out;
  for (char c : text) {
    // Low byte first, so 'B' becomes 42 00. This holds for ASCII only, where the high byte is
    // zero.
    out.push_back(c);
    out.push_back('\0');
  }
  return out;
}

// Weight 1 comes out as normal in the sheet and 2 as bold; size is written as given for the plain
// font.
BCTHEMEINFO Theme(int32_t weight, int32_t size) {
  BCTHEMEINFO t{};
  // Colours hold red in the lowest byte, so 0x00332211 must be written as #112233, the bytes in
  // reverse order.
  t.background = 0x00332211;        // red 0x11, green 0x22, blue 0x33
  t.hover = 0x000000FF;             // red
  t.text = 0x00F0E0D0;
  t.windowBackground = 0x00FFFFFF;  // white
  t.windowText = 0x00010203;
  const char16_t face[] = u"Tahoma";
  // The count includes the terminating zero, so seven units are copied for the six letters.
  for (size_t i = 0; i < sizeof face / sizeof face[0]; ++i) t.font.face[i] = face[i];
  t.font.weight = weight;
  t.font.size = size;
  return t;
}

TEST(StyleSheet, WritesTheWholeSheetAsUtf16WithoutAMark) {
  const std::u16string path = bctest::TempPath("pictool_style.css");
  unlink(kvos::ToUtf8(path).c_str());
  const BCTHEMEINFO theme = Theme(1, 10);
  ASSERT_EQ(gxWriteStyle(path.c_str(), &theme), 1);
  // With weight 1 and size 10, the links and cells outside the window class take the theme font as
  // it is, the window rules take it bold and two sizes larger (12), and the header takes it bold
  // at its own size.
  const std::string font = "    font-family : Tahoma;\r\n    font-size : 10;\r\n    font-weight : normal;";
  const std::string window = "    font-family : Tahoma;\r\n    font-size : 12;\r\n    font-weight : bold;";
  const std::string header = "    font-family : Tahoma;\r\n    font-size : 10;\r\n    font-weight : bold;";
  const std::string expected =
      "BODY {\r\n    background-color : #112233;\r\n}\r\n\r\n"
      "BODY.window {\r\n    background-color : #ffffff;\r\n}\r\n\r\n"
      "TD.window {\r\n    color : #030201;\r\n" + window + "\r\n}\r\n\r\n"
      "A.window {\r\n    color : #030201;\r\n" + window + "\r\n}\r\n\r\n"
      "A:HOVER.window {\r\n    color : #030201;\r\n" + window + "\r\n}\r\n\r\n"
      "A:LINK.window {\r\n    color : #030201;\r\n" + window + "\r\n}\r\n\r\n"
      "A {\r\n    text-decoration : none;\r\n    color : #d0e0f0;\r\n" + font + "\r\n}\r\n\r\n"
      "A:HOVER {\r\n    color : #ff0000;\r\n    font-weight : normal;\r\n    text-decoration : underline;\r\n}\r\n\r\n"
      "A:LINK {\r\n    color : #d0e0f0;\r\n}\r\n\r\n"
      "TD\r\n{\r\n    color : #d0e0f0;\r\n" + font + "\r\n}\r\n\r\n"
      "TD.header\r\n{\r\n    color : #d0e0f0;\r\n" + header + "\r\n}";
  EXPECT_EQ(Read(path), Wide(expected));

  // A bold theme font: bold everywhere, and the hover rule says so; a
  // second write replaces the first whole.
  const BCTHEMEINFO bold = Theme(2, 8);
  ASSERT_EQ(gxWriteStyle(path.c_str(), &bold), 1);
  const std::string sheet = Read(path);
  EXPECT_EQ(sheet.find(Wide("font-weight : normal")), std::string::npos);
  EXPECT_NE(sheet.find(Wide("A:HOVER {\r\n    color : #ff0000;\r\n    font-weight : bold;")), std::string::npos);
  // Size 8 gives the window font 8 + 2 = 10, so this finds the window rules and not the header,
  // which stays at 8.
  EXPECT_NE(sheet.find(Wide("font-size : 10;\r\n    font-weight : bold;")), std::string::npos);
  EXPECT_EQ(sheet.substr(sheet.size() - 4), Wide("\n}"));
  // The sheet opens directly with the B of BODY; a byte order mark would stand before it.
  EXPECT_EQ(sheet.compare(0, 2, Wide("B")), 0);
  unlink(kvos::ToUtf8(path).c_str());
}

TEST(StyleSheet, RefusesLinksReadOnlyFilesAndMissingFolders) {
  const BCTHEMEINFO theme = Theme(1, 10);
  const std::u16string target = bctest::TempPath("pictool_style_target.css");
  const std::u16string link = bctest::TempPath("pictool_style_link.css");
  const std::string t = kvos::ToUtf8(target), l = kvos::ToUtf8(link);
  // symlink fails if its name already exists, so leftovers of an earlier run must go first.
  unlink(t.c_str());
  unlink(l.c_str());
  FILE* f = std::fopen(t.c_str(), "wb");
  ASSERT_TRUE(f);
  std::fputs("keep", f);
  std::fclose(f);
  // The target is still writable here, so the link itself is the reason for the refusal.
  ASSERT_EQ(symlink(t.c_str(), l.c_str()), 0);
  EXPECT_EQ(gxWriteStyle(link.c_str(), &theme), 0);
  EXPECT_EQ(Read(target), "keep");

  ASSERT_EQ(chmod(t.c_str(), 0444), 0);
  EXPECT_EQ(gxWriteStyle(target.c_str(), &theme), 0);
  EXPECT_EQ(Read(target), "keep");
  // Writable again, so that the null theme below is the only reason left to refuse this path.
  chmod(t.c_str(), 0644);

  const std::u16string nowhere = bctest::TempPath("pictool_no_such_folder/style.css");
  EXPECT_EQ(gxWriteStyle(nowhere.c_str(), &theme), 0);
  EXPECT_EQ(gxWriteStyle(nullptr, &theme), 0);
  EXPECT_EQ(gxWriteStyle(target.c_str(), nullptr), 0);
  // unlink removes the link and not what it points to, so the target needs its own call.
  unlink(l.c_str());
  unlink(t.c_str());
}

}  // namespace
