// Probing sectioned files for a stock of their own.
#include "store/docprobe.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gxmemman/stream.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "store/container.h"

namespace {

struct Section {
  uint16_t type;
  std::vector<uint8_t> bytes;
};

// The count is of UTF-16 units, not bytes, and goes low byte first like the units: u"Custom CD"
// gives 09 00, then 18 bytes of text.
std::vector<uint8_t> CountedName(const std::u16string& name) {
  std::vector<uint8_t> b;
  const uint16_t n = static_cast<uint16_t>(name.size());
  b.push_back(static_cast<uint8_t>(n));
  b.push_back(static_cast<uint8_t>(n >> 8));
  for (char16_t c : name) {
    b.push_back(static_cast<uint8_t>(c));
    b.push_back(static_cast<uint8_t>(c >> 8));
  }
  return b;
}

// Writes a container of the document kind holding the given sections.
std::u16string WriteContainer(const std::string& file, const std::vector<Section>& sections) {
  const std::u16string path = kvos::ToUtf16(kvtest::NewTempDir("probe") + "/" + file);
  GXFILE s = gxOpen(path.c_str(), "wb");
  EXPECT_TRUE(s);
  std::vector<DOCDIRENTRYSTR> dir;
  // The sections go in first, from DOC_FIRST_SECTION on; the head and directory are written last,
  // because the directory needs each section's offset.
  uint32_t at = DOC_FIRST_SECTION;
  EXPECT_EQ(gxSeek(s, static_cast<int32_t>(at), SEEK_SET), 0);
  for (const Section& sec : sections) {
    // The directory keeps a section's length in 16 bits, so a test section must stay below 65,536
    // bytes to be listed with its true length.
    dir.push_back({sec.type, static_cast<uint16_t>(sec.bytes.size()), at});
    if (!sec.bytes.empty()) {
      EXPECT_EQ(gxWrite(sec.bytes.data(), 1, static_cast<int32_t>(sec.bytes.size()), s),
                static_cast<int32_t>(sec.bytes.size()));
    }
    at += static_cast<uint32_t>(sec.bytes.size());
  }
  EXPECT_EQ(docWriteFileHeader(s, DOC_KIND_DOCUMENT, 8, 94, 1, dir.data(), static_cast<uint16_t>(dir.size())), 1);
  gxClose(s);
  return path;
}

TEST(DocProbe, OnlyFilesWithAStockAndNoDocumentSectionsAreStockFiles) {
  const std::vector<uint8_t> stock(40, 0x5A);
  // Both damaged names leave the file a stock file with an empty name. Count bytes 05 01 read as
  // 0x0105 = 261 units, which with a terminator would overrun the 261-unit buffer below; count 9
  // is followed by a single unit.
  struct Case {
    const char* what;
    std::vector<Section> sections;
    BOOL isStock;
    std::u16string name;
  } cases[] = {
      {"stock and name", {{19, stock}, {18, CountedName(u"Custom CD")}}, TRUE, u"Custom CD"},
      {"stock without name", {{19, stock}}, TRUE, u""},
      {"stock beside a body", {{11, {1, 2, 3, 4}}, {19, stock}}, FALSE, u""},
      {"stock beside layouts", {{19, stock}, {12, {1, 2}}}, FALSE, u""},
      {"no stock", {{18, CountedName(u"Name only")}}, FALSE, u"Name only"},
      {"name count too large", {{19, stock}, {18, {0x05, 0x01, 'a', 0}}}, TRUE, u""},
      {"name cut short", {{19, stock}, {18, {0x09, 0x00, 'a', 0}}}, TRUE, u""},
  };
  for (const Case& c : cases) {
    const std::u16string path = WriteContainer("f.kvt", c.sections);
    // Stale values show that the probe sets both outputs itself, also for a file it turns down.
    uint32_t offset = 99;
    GXCHAR name[261] = u"stale";
    EXPECT_EQ(docProbeStockFile(path.c_str(), &offset, name), c.isStock) << c.what;
    EXPECT_EQ(std::u16string(name), c.name) << c.what;
    bool hasStock = false;
    for (const Section& s : c.sections) hasStock |= s.type == 19;
    // The offset is expected even where a body or layout section makes the answer FALSE. When the
    // stock is not first, the 4-byte body precedes it, hence DOC_FIRST_SECTION + 4.
    if (hasStock) EXPECT_EQ(offset, DOC_FIRST_SECTION + (c.sections[0].type == 19 ? 0u : 4u)) << c.what;
    else EXPECT_EQ(offset, 0u) << c.what;
  }
}

TEST(DocProbe, MissingAndForeignFilesAreNoStockFiles) {
  uint32_t offset = 7;
  GXCHAR name[261] = u"x";
  // A file that cannot be opened must still clear both outputs.
  EXPECT_EQ(docProbeStockFile(u"/nonexistent/file.kvt", &offset, name), FALSE);
  EXPECT_EQ(offset, 0u);
  EXPECT_EQ(name[0], 0);
  const std::string dir = kvtest::NewTempDir("foreign");
  ASSERT_TRUE(kvtest::WriteFile(dir + "/a.txt", "not a sectioned file at all, just text"));
  // Both output pointers may be null when only the answer is wanted.
  EXPECT_EQ(docProbeStockFile(kvos::ToUtf16(dir + "/a.txt").c_str(), nullptr, nullptr), FALSE);
}

}  // namespace
