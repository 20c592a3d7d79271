// The sectioned container: the version table, the head and directory in
// bytes, damaged heads, and the messages of the byte operations.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "gxmemman/pool.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "store/container.h"
#include "store/tests/storetest.h"

extern const GXRESTABLE gxres_kvl;

namespace {

using storetest::Bytes;
using storetest::Contents;
using storetest::Put16;
using storetest::Put32;

// A document head by hand: kind, version, and the directory entries
// (type, length, offset). Files of major 8 and above get the 12-byte
// version header, older ones the 6-byte one.
Bytes Head(uint16_t major, uint16_t minor, std::vector<DOCDIRENTRYSTR> dir = {}, uint16_t kind = 18,
           uint32_t magic = 0xFF004342u) {
  Bytes b;
  Put32(b, magic);
  Put16(b, 12);
  Put16(b, kind);
  Put16(b, minor);
  Put16(b, major);
  Put16(b, major);
  Put16(b, minor);
  Put16(b, static_cast<uint16_t>(dir.size()));
  if (major >= 8) {
    Put16(b, 1);
    Put32(b, 0);
  }
  for (const DOCDIRENTRYSTR& e : dir) {
    Put16(b, e.type);
    Put16(b, e.length);
    Put32(b, e.offset);
  }
  return b;
}

class Container : public ::testing::Test {
 protected:
  void SetUp() override {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    gxScriptClear();
    gxTraceCapture(true);
  }
  void TearDown() override {
    EXPECT_EQ(gxScriptUnscripted(), 0);
    EXPECT_EQ(gxScriptPending(), 0u);
    gxTraceCapture(false);
  }

  // Reads a head from bytes; the box id expected, or 0 for none.
  int32_t Read(const Bytes& bytes, uint32_t box, DOCVERSIONSTR* vh = nullptr, DOCDIRENTRYSTR** dirOut = nullptr,
               int32_t quiet = 0) {
    if (box) gxScriptAdd(("box " + std::to_string(box) + " -> 1").c_str());
    GXFILE s = gxOpenMem(bytes.data(), static_cast<uint32_t>(bytes.size()));
    DOCVERSIONSTR local = {};
    DOCDIRENTRYSTR* dir = reinterpret_cast<DOCDIRENTRYSTR*>(1);
    int32_t r = docReadFileHeader(s, &dir, vh ? vh : &local, quiet);
    gxClose(s);
    if (!r) {
      EXPECT_EQ(dir, nullptr);
    }
    if (dirOut) {
      *dirOut = dir;
    } else {
      vmFree(dir);
    }
    return r;
  }
};

TEST_F(Container, VersionTableOfTheHead) {
  struct Case {
    uint16_t major, minor;
    uint32_t box;  // 0 accepted, 1625 newer, 1434 too old
  } cases[] = {
      {8, 94, 0},    {8, 93, 1625}, {9, 0, 1625},  {8, 0, 1625}, {9, 94, 1625}, {8, 95, 0},
      {8, 100, 0},   {8, 99, 0},    {1, 71, 1434}, {1, 70, 0},  {1, 69, 0},    {1, 0, 1434},
      {0, 50, 1434}, {7, 120, 0},   {2, 197, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.major) + "." + std::to_string(c.minor));
    int32_t r = Read(Head(c.major, c.minor), c.box);
    EXPECT_EQ(r, c.box == 0 ? 1 : 0);
    if (c.box == 0) {
      // The loaded version: the minor mapped (0 reads as 100).
      int32_t major, minor;
      docGetLoadedVersion(&major, &minor);
      EXPECT_EQ(major, c.major);
      EXPECT_EQ(minor, c.minor);
    }
  }
  // Quiet reading refuses the same files without a box.
  EXPECT_EQ(Read(Head(8, 93), 0, nullptr, nullptr, 1), 0);
  EXPECT_EQ(Read(Head(1, 71), 0, nullptr, nullptr, 1), 0);
}

TEST_F(Container, VersionArithmeticMinorCountsDown) {
  struct Case {
    int32_t major, minor, testMajor, testMinor, atLeast;
  } cases[] = {
      {8, 93, 8, 94, 1},  {8, 94, 8, 94, 1},  {8, 99, 8, 94, 0},  {8, 100, 8, 94, 0}, {9, 200, 8, 1, 1},
      {2, 78, 2, 82, 1},  {2, 90, 2, 82, 0},  {3, 186, 2, 0, 1},  {4, 200, 4, 200, 1}, {4, 201, 4, 200, 0},
      {5, 99, 5, -1, 1},  {6, 100, 5, -1, 1}, {4, 1, 5, -1, 0},   {1, 70, 1, 70, 1},  {1, 71, 1, 70, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.major) + "." + std::to_string(c.minor) + " vs " + std::to_string(c.testMajor) +
                 "." + std::to_string(c.testMinor));
    EXPECT_EQ(docVersionAtLeast(c.major, c.minor, c.testMajor, c.testMinor), c.atLeast);
    docSetLoadedVersion(c.major, c.minor);
    EXPECT_EQ(docLoadedVersionTest(c.testMajor, c.testMinor, 1), c.atLeast);
    EXPECT_EQ(docLoadedVersionTest(c.testMajor, c.testMinor, 0), !c.atLeast);
  }
  EXPECT_EQ(docMapMinor(0), 100);
  EXPECT_EQ(docMapMinor(94), 94);
  docSetLoadedVersion(8, 0);
  EXPECT_EQ(docLoadedVersionTest(8, 99, 0), 1);  // 8.100 is older than 8.99
}

TEST_F(Container, ReadsDirectoryOfEitherHeaderSize) {
  // Entries out of file order; the same section type twice.
  std::vector<DOCDIRENTRYSTR> dir = {{11, 0x1234, 900}, {19, 0, 368}, {19, 0, 500}, {32, 8, 0x10000}};
  for (uint16_t major : {8, 7}) {
    SCOPED_TRACE(major);
    Bytes b = Head(major, major == 8 ? 94 : 10, dir);
    EXPECT_EQ(b.size(), (major == 8 ? 24u : 18u) + 8 * dir.size());
    DOCVERSIONSTR vh = {};
    DOCDIRENTRYSTR* got = nullptr;
    ASSERT_EQ(Read(b, 0, &vh, &got), 1);
    EXPECT_EQ(vh.major, major);
    EXPECT_EQ(vh.count, dir.size());
    EXPECT_EQ(vh.encoding, major == 8 ? 1 : 0);
    for (size_t i = 0; i < dir.size(); ++i) {
      EXPECT_EQ(got[i].type, dir[i].type);
      EXPECT_EQ(got[i].length, dir[i].length);
      EXPECT_EQ(got[i].offset, dir[i].offset);
    }
    vmFree(got);
  }
  // n = 0: accepted with no directory.
  DOCDIRENTRYSTR* none = reinterpret_cast<DOCDIRENTRYSTR*>(1);
  EXPECT_EQ(Read(Head(8, 94), 0, nullptr, &none), 1);
  EXPECT_EQ(none, nullptr);
}

TEST_F(Container, RefusesDamagedHeadsCleanly) {
  // Wrong magic or kind: silent.
  EXPECT_EQ(Read(Head(8, 94, {}, 18, 0xFF004343u), 0), 0);
  for (uint16_t kind : {0, 20, 33, 34, 36}) EXPECT_EQ(Read(Head(8, 94, {}, kind), 0), 0);
  // Every truncation: silent while the 12-byte head is short, message 2093
  // once the version header or the directory is cut.
  Bytes full = Head(8, 94, {{11, 100, 368}, {12, 50, 468}});
  for (size_t n = 0; n < full.size(); ++n) {
    SCOPED_TRACE(n);
    Bytes cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n));
    EXPECT_EQ(Read(cut, n < 12 ? 0 : 2093), 0);
  }
  // A version-header offset past the end, and a count that claims more
  // entries than the file holds.
  Bytes far = Head(8, 94);
  far[4] = 0xF0;
  far[5] = 0xFF;
  EXPECT_EQ(Read(far, 2093), 0);
  Bytes many = Head(8, 94, {{11, 1, 368}});
  many[16] = 0xFF;
  many[17] = 0xFF;
  EXPECT_EQ(Read(many, 2093), 0);
}

TEST_F(Container, WritesHeadAndDirectoryGoldenBytes) {
  GXFILE mem = gxOpen(nullptr, "wm");
  ASSERT_NE(mem, nullptr);
  // The sections first, behind the reserved room, then the head.
  ASSERT_EQ(gxSeek(mem, DOC_FIRST_SECTION, SEEK_SET), 0);
  const uint8_t body[5] = {1, 2, 3, 4, 5};
  ASSERT_EQ(docWriteBytes(mem, body, 5), 1);
  const DOCDIRENTRYSTR dir[2] = {{11, 5, 368}, {29, 0, 0x12345678}};
  ASSERT_EQ(docWriteFileHeader(mem, DOC_KIND_DOCUMENT, 8, 94, 1, dir, 2), 1);
  EXPECT_EQ(gxTell(mem), 373);
  Bytes got = Contents(mem);
  gxClose(mem);
  const Bytes golden = {
      0x42, 0x43, 0x00, 0xFF, 0x0C, 0x00, 0x12, 0x00, 0x5E, 0x00, 0x08, 0x00,  // head
      0x08, 0x00, 0x5E, 0x00, 0x02, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00,  // version header
      0x0B, 0x00, 0x05, 0x00, 0x70, 0x01, 0x00, 0x00,                          // body at 368
      0x1D, 0x00, 0x00, 0x00, 0x78, 0x56, 0x34, 0x12,                          // header block
  };
  ASSERT_EQ(got.size(), 373u);
  EXPECT_EQ(Bytes(got.begin(), got.begin() + 40), golden);
  EXPECT_EQ(Bytes(got.begin() + 40, got.begin() + 368), Bytes(328, 0));  // the rest of the room
  EXPECT_EQ(Bytes(got.begin() + 368, got.end()), Bytes(body, body + 5));
  // And it reads back.
  DOCVERSIONSTR vh = {};
  DOCDIRENTRYSTR* back = nullptr;
  ASSERT_EQ(Read(got, 0, &vh, &back), 1);
  EXPECT_EQ(back[1].offset, 0x12345678u);
  vmFree(back);
  // More entries than the reserved room holds are refused.
  std::vector<DOCDIRENTRYSTR> tooMany(44, DOCDIRENTRYSTR{19, 0, 368});
  GXFILE m2 = gxOpen(nullptr, "wm");
  EXPECT_EQ(docWriteFileHeader(m2, 18, 8, 94, 1, tooMany.data(), 44), 0);
  gxClose(m2);
}

TEST_F(Container, CountedStringCountsItsTerminator) {
  GXFILE mem = gxOpen(nullptr, "wm");
  ASSERT_EQ(docWriteCountedString(mem, u"Ab\u00e9"), 1);
  ASSERT_EQ(docWriteCountedString(mem, nullptr), 1);
  ASSERT_EQ(docWriteCountedString(mem, u""), 1);
  EXPECT_EQ(Contents(mem), (Bytes{4, 0, 'A', 0, 'b', 0, 0xE9, 0, 0, 0, 0, 0, 1, 0, 0, 0}));
  gxClose(mem);
}

TEST_F(Container, ByteOperationsShowTheirMessages) {
  // A short read shows 2093 "Error reading file" under the title "Error".
  const uint8_t three[3] = {1, 2, 3};
  GXFILE s = gxOpenMem(three, 3);
  uint8_t buf[8] = {};
  EXPECT_EQ(docReadBytes(s, buf, 0), 1);  // nothing read, no box
  gxScriptAdd("box 2093 -> 1");
  EXPECT_EQ(docReadBytes(s, buf, 4), 0);
  EXPECT_EQ(docReadBytesQuiet(s, buf, 4), 0);  // no box
  gxClose(s);
  std::vector<std::string> trace = gxTraceLines();
  bool shown = false;
  for (const std::string& l : trace) {
    if (l.find("box 2093") != std::string::npos) {
      EXPECT_NE(l.find("\"Error\""), std::string::npos) << l;
      EXPECT_NE(l.find("\"Error reading file\""), std::string::npos) << l;
      shown = true;
    }
  }
  EXPECT_TRUE(shown);

  // A failed write shows 2001 "Write error, Disk Full?" (a caller's buffer
  // opened as a stream is read-only).
  GXFILE ro = gxOpenMem(three, 3);
  ASSERT_NE(ro, nullptr);
  EXPECT_EQ(docWriteBytes(ro, buf, 0), 1);
  gxScriptAdd("box 2001 -> 1");
  EXPECT_EQ(docWriteBytes(ro, buf, 4), 0);
  gxClose(ro);
  shown = false;
  for (const std::string& l : gxTraceLines()) {
    if (l.find("box 2001") != std::string::npos) {
      EXPECT_NE(l.find("\"Write error, Disk Full?\""), std::string::npos) << l;
      shown = true;
    }
  }
  EXPECT_TRUE(shown);
}

}  // namespace
