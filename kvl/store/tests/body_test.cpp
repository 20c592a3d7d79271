// The document body: slots and write order (20 and 28 entries), the read
// passes, the small records in bytes and back, old and ANSI bodies, and
// damaged bodies. The records of the format tables, the text and the merge
// and playlist data are replaced by recording stand-ins that write and
// check a two-byte marker, so that the body's own work is seen alone.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "gxmemman/fvb.h"
#include "gxmemman/pool.h"
#include "gxwin/gxres.h"
#include "gxwin/gxwin.h"
#include "gxwin/gxtest.h"
#include "doc/layoutset.h"
#include "store/body.h"
#include "store/frameattrs.h"
#include "store/tests/storetest.h"
#include "doc/document.h"

extern const GXRESTABLE gxres_kvl;

namespace {

using storetest::Bytes;
using storetest::Contents;
using storetest::Get16;
using storetest::Get32;
using storetest::Put16;
using storetest::Put32;

std::vector<uint16_t> g_writes;
std::vector<uint16_t> g_reads;
int32_t g_result[DOCREC_TYPE_COUNT];
uint16_t g_stateSeen;

template <uint16_t T>
int32_t FakeWrite(DOCUMENTSTR*, GXFILE s) {
  g_writes.push_back(T);
  const uint8_t b[2] = {static_cast<uint8_t>(T), static_cast<uint8_t>(T >> 8)};
  return docWriteBytes(s, b, 2) ? g_result[T] : 0;
}

template <uint16_t T>
int32_t FakeRead(DOCUMENTSTR* d, GXFILE s, const DOCDIRENTRYSTR* e, GXCSTR) {
  g_reads.push_back(T);
  g_stateSeen = d->state;
  if (e->length == 0) return 1;  // an empty record (slot 0 as fonts) reads nothing
  uint8_t b[2];
  if (!docReadBytes(s, b, 2)) return 0;
  // The marker must be the record's own, and the length the writer's.
  return (b[0] | (b[1] << 8)) == T && e->length == static_cast<uint16_t>(g_result[T]);
}

// Record types whose modules are not the body's.
const std::vector<uint16_t> kForeign = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 23, 27, 34, 38, 40, 41};

template <uint16_t... T>
void InstallFakes(const std::vector<uint16_t>& types, std::integer_sequence<uint16_t, T...>) {
  auto one = [&](uint16_t t, DOCRECORDWRITER w, DOCRECORDREADER r) {
    bool wanted = false;
    for (uint16_t x : types) wanted |= x == t;
    DOCBODYRECORDIO* io = docBodyRecordIO(t);
    // Types without a writer (35, 36) keep their own readers.
    if (!wanted || !io || !io->write) return;
    io->write = w;
    io->read = r;
  };
  (one(T, FakeWrite<T>, FakeRead<T>), ...);
}

void InstallFakes(const std::vector<uint16_t>& types) {
  InstallFakes(types, std::make_integer_sequence<uint16_t, DOCREC_TYPE_COUNT>{});
}

std::vector<uint16_t> AllTypes() {
  std::vector<uint16_t> v;
  for (uint16_t t = 0; t < DOCREC_TYPE_COUNT; ++t) v.push_back(t);
  return v;
}

// A document with its own pool; nothing else is set.
struct Doc {
  DOCUMENTSTR d{};
  LAYOUTSETSTR layoutSet{};
  Doc() { d.pools[0] = vpCreatePool(0, 0, 4096, 1024, 1); }
  ~Doc() { vpFreePool(d.pools[0]); }
  // Every optional record present.
  void AllOptional() {
    layoutSet.flags = 0x0A05;
    d.layoutSet = &layoutSet;
    std::u16string name = u"BCDDataPlayList 7";
    for (size_t i = 0; i < name.size(); ++i) d.playlistName[i] = name[i];
    d.playlistCount = 1;
    static char16_t source[] = u"C:\\data\\addresses.csv";
    d.mergeSourceName = source;
    d.counterCount = 2;
    d.lastExportTime = {0x89ABCDEF, 0x01D9A000};
  }
};

constexpr uint32_t kBodyAt = 368;  // where the tests put the body in the stream

class Body : public ::testing::Test {
 protected:
  void SetUp() override {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    gxScriptClear();
    docResetBodyRecordIO();
    for (int32_t t = 0; t < DOCREC_TYPE_COUNT; ++t) g_result[t] = 1000 + t;
    g_writes.clear();
    g_reads.clear();
  }
  void TearDown() override {
    docResetBodyRecordIO();
    EXPECT_EQ(gxScriptUnscripted(), 0);
    EXPECT_EQ(gxScriptPending(), 0u);
  }

  // Writes the document's body at kBodyAt and returns the whole stream.
  Bytes Write(Doc& doc, int32_t expect = 1) {
    GXFILE mem = gxOpen(nullptr, "wm");
    EXPECT_EQ(gxSeek(mem, kBodyAt, SEEK_SET), 0);
    EXPECT_EQ(docWriteBody(&doc.d, mem, 0), expect);
    Bytes b = Contents(mem);
    gxClose(mem);
    return b;
  }

  int32_t Read(Doc& doc, const Bytes& b, size_t at = kBodyAt) {
    GXFILE mem = gxOpenMem(b.data(), static_cast<uint32_t>(b.size()));
    gxSeek(mem, static_cast<int64_t>(at), SEEK_SET);
    int32_t r = docReadBody(&doc.d, mem, u"/tmp/x.kvd", 0, 1, 0);
    gxClose(mem);
    return r;
  }
};

// The directory of a written body: (type, length, offset) per slot.
std::vector<DOCDIRENTRYSTR> Directory(const Bytes& b) {
  std::vector<DOCDIRENTRYSTR> dir;
  uint16_t n = Get16(b, kBodyAt + 8);
  for (uint16_t i = 0; i < n; ++i) {
    size_t at = kBodyAt + 16 + 8 * i;
    dir.push_back({Get16(b, at), Get16(b, at + 2), Get32(b, at + 4)});
  }
  return dir;
}

const std::vector<uint16_t> kFixedSlots = {0, 27, 0, 1, 2, 3, 5, 6, 7, 8, 23, 12, 10, 11, 4, 13, 31, 14, 15, 19};
const std::vector<uint16_t> kWriteOrderHead = {31, 3, 5, 10, 11, 4, 13, 14, 15};
const std::vector<uint16_t> kWriteOrderTail = {2, 7, 1, 0, 6, 8, 23, 12, 19, 27};

TEST_F(Body, TwentyEntriesWithoutOptionalRecords) {
  InstallFakes(AllTypes());
  Doc doc;
  Bytes b = Write(doc);
  // Head: magic, 8.3, n = 20, UTF-16, reserved 0.
  EXPECT_EQ(Get32(b, kBodyAt), 0x3141592Du);
  EXPECT_EQ(Get16(b, kBodyAt + 4), 8);
  EXPECT_EQ(Get16(b, kBodyAt + 6), 3);
  EXPECT_EQ(Get16(b, kBodyAt + 8), 20);
  EXPECT_EQ(Get16(b, kBodyAt + 10), 1);
  EXPECT_EQ(Get32(b, kBodyAt + 12), 0u);
  std::vector<uint16_t> order = kWriteOrderHead;
  order.insert(order.end(), kWriteOrderTail.begin(), kWriteOrderTail.end());
  EXPECT_EQ(g_writes, order);

  std::vector<DOCDIRENTRYSTR> dir = Directory(b);
  ASSERT_EQ(dir.size(), 20u);
  // Slot 0 all zero; the records begin behind the directory and 4 reserved
  // bytes; every entry's offset holds its record.
  EXPECT_EQ(dir[0].type | dir[0].length | dir[0].offset, 0u);
  EXPECT_EQ(dir[16].offset, kBodyAt + 16 + 8 * 20 + 4);
  for (size_t i = 1; i < dir.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(dir[i].type, kFixedSlots[i]);
    EXPECT_EQ(dir[i].length, 1000 + dir[i].type);
    EXPECT_EQ(Get16(b, dir[i].offset), dir[i].type);
  }
  EXPECT_EQ(b.size(), dir[16].offset + 2 * 19);
}

TEST_F(Body, OptionalRecordsTakeSlotsFromTheTopDown) {
  struct Case {
    const char* name;
    void (*set)(Doc&);
    std::vector<uint16_t> slots20up;  // types of slots 20 .. n - 1
    std::vector<uint16_t> written;    // optional types in write order
  } cases[] = {
      {"all", [](Doc& d) { d.AllOptional(); }, {39, 38, 41, 40, 9, 34, 33, 35}, {33, 34, 9, 40, 41, 38, 39}},
      {"counters and time", [](Doc& d) {
         d.d.counterCount = 1;
         d.d.lastExportTime.dwHighDateTime = 1;
       }, {39, 38, 41}, {41, 38, 39}},
      {"layout set only", [](Doc& d) {
         d.layoutSet.flags = 0x0800;
         d.d.layoutSet = &d.layoutSet;
       }, {35}, {}},
      {"merge source and playlists", [](Doc& d) {
         static char16_t src[] = u"x";
         d.d.mergeSourceName = src;
         d.d.playlistCount = 3;
       }, {40, 9, 34}, {34, 9, 40}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InstallFakes(AllTypes());
    g_writes.clear();
    Doc doc;
    c.set(doc);
    const int32_t n = 20 + static_cast<int32_t>(c.slots20up.size());
    EXPECT_EQ(docBodyEntryCount(&doc.d), n);
    Bytes b = Write(doc);
    std::vector<DOCDIRENTRYSTR> dir = Directory(b);
    ASSERT_EQ(dir.size(), static_cast<size_t>(n));
    for (size_t i = 1; i < 20; ++i) EXPECT_EQ(dir[i].type, kFixedSlots[i]);
    for (size_t i = 0; i < c.slots20up.size(); ++i) {
      const DOCDIRENTRYSTR& e = dir[20 + i];
      EXPECT_EQ(e.type, c.slots20up[i]) << "slot " << 20 + i;
      if (e.type == 35) {
        // The flag word in the offset field, bit 0x800 cleared; no data.
        EXPECT_EQ(e.length, 0);
        EXPECT_EQ(e.offset, static_cast<uint32_t>(doc.layoutSet.flags & ~0x800));
      } else {
        EXPECT_EQ(Get16(b, e.offset), e.type);
      }
    }
    std::vector<uint16_t> order = kWriteOrderHead;
    order.insert(order.end(), c.written.begin(), c.written.end());
    order.insert(order.end(), kWriteOrderTail.begin(), kWriteOrderTail.end());
    EXPECT_EQ(g_writes, order);
  }
}

TEST_F(Body, ReadPassesRunInSlotOrder) {
  InstallFakes(AllTypes());
  Doc doc;
  doc.AllOptional();
  doc.layoutSet.flags = 0x0A05;
  Bytes b = Write(doc);

  Doc back;
  back.d.layoutSet = &back.layoutSet;
  back.d.flags = 0x4000;  // cleared by the read
  ASSERT_EQ(Read(back, b), 1);
  // Pre-pass: 9 and 33; then every slot upwards without them, slot 0
  // reading as an empty font record. Type 35 has no data.
  const std::vector<uint16_t> expect = {9,  33, 0,  27, 0,  1,  2,  3,  5,  6,  7,  8,  23, 12,
                                        10, 11, 4,  13, 31, 14, 15, 19, 39, 38, 41, 40, 34};
  EXPECT_EQ(g_reads, expect);
  EXPECT_EQ(back.layoutSet.flags, 0x0A05);  // bit 0x800 set again
  EXPECT_EQ(back.d.state & 0x8000, 0);       // loading mark cleared at the end
}

// The small records of the body in bytes, and back.
TEST_F(Body, SmallRecordsGoldenBytesAndBack) {
  InstallFakes(kForeign);
  Doc doc;
  std::u16string path = u"/home/u/a.kvd";
  for (size_t i = 0; i < path.size(); ++i) doc.d.path[i] = path[i];
  doc.d.flags = 0x1234;
  doc.d.state = 0x0007;
  doc.d.gridStepX = 300 << 16;
  doc.d.gridStepY = 150 << 16;
  doc.d.gridSnap = 1;
  doc.d.viewFlags = 3;
  doc.d.gridDistance = 5;
  doc.d.frameMargins[0] = 1;
  doc.d.frameMargins[1] = -2;
  doc.d.frameInsets[0] = 0x00010000;
  doc.d.frameInsets[1] = 0x20;
  BORDERLINESTR lines[4] = {{1, 2, {17, 33, 50}}, {2, 3, {4, 5, 6}}, {0, 0, {17, 33, 50}}, {1, 7, {10, 0, 0}}};
  for (int i = 0; i < 4; ++i) doc.d.frameSideLines[i] = &lines[i];
  doc.d.frameSideWord = 0xBEEF;
  SHADESTR shade = {0, 241, 40, 100, 3, 7};  // a blend: no conversion
  doc.d.frameShade = &shade;
  for (int i = 0; i < 8; ++i) doc.d.frameWords[i] = static_cast<uint16_t>(i + 1);
  FRAMEATTRSTR attrs = {128, {0, 0, 100, 100, 0, 7}, {0, 2, 50, 60, 4, 5}, {17, 17, 17, 9}, {3, 4}};
  doc.d.frameAttributes = &attrs;
  doc.d.lastExportTime = {0x01020304, 0x05060708};
  std::u16string list = u"BCDAudioPlayList";
  for (size_t i = 0; i < list.size(); ++i) doc.d.playlistName[i] = list[i];

  Bytes b = Write(doc);
  std::vector<DOCDIRENTRYSTR> dir = Directory(b);
  ASSERT_EQ(dir.size(), 22u);
  auto record = [&](uint16_t type) {
    for (size_t i = 1; i < dir.size(); ++i) {
      if (dir[i].type == type) return std::make_pair(dir[i], Bytes(b.begin() + dir[i].offset, b.end()));
    }
    ADD_FAILURE() << "no record " << type;
    return std::make_pair(DOCDIRENTRYSTR{}, Bytes(200, 0));
  };
  auto head = [](const Bytes& r, size_t n) { return Bytes(r.begin(), r.begin() + static_cast<std::ptrdiff_t>(n)); };

  auto [pathE, pathR] = record(31);
  EXPECT_EQ(pathE.length, 14);  // 13 characters and the terminator
  Bytes pathBytes;
  for (char16_t c : path) Put16(pathBytes, c);
  Put16(pathBytes, 0);
  EXPECT_EQ(head(pathR, 28), pathBytes);

  auto [flagsE, flagsR] = record(13);
  EXPECT_EQ(flagsE.length, 4);
  EXPECT_EQ(head(flagsR, 4), (Bytes{0x34, 0x12, 0x07, 0x00}));

  auto [gridE, gridR] = record(14);
  EXPECT_EQ(gridE.length, 12);
  EXPECT_EQ(head(gridR, 12), (Bytes{0, 0, 0x2C, 0x01, 0, 0, 0x96, 0, 1, 3, 5, 0}));

  auto [printerE, printerR] = record(15);
  EXPECT_EQ(printerE.length, 8);  // "Display" and the terminator: no printer is current
  EXPECT_EQ(head(printerR, 16), (Bytes{'D', 0, 'i', 0, 's', 0, 'p', 0, 'l', 0, 'a', 0, 'y', 0, 0, 0}));
  // With a printer current, its name is the record.
  gxSetCurrentPrinter(u"Lab 2");
  Bytes withPrinter = Write(doc);
  gxSetCurrentPrinter(nullptr);
  bool found = false;
  for (const DOCDIRENTRYSTR& e : Directory(withPrinter)) {
    if (e.type != 15) continue;
    found = true;
    EXPECT_EQ(e.length, 6);
    EXPECT_EQ(Bytes(withPrinter.begin() + e.offset, withPrinter.begin() + e.offset + 12),
              (Bytes{'L', 0, 'a', 0, 'b', 0, ' ', 0, '2', 0, 0, 0}));
  }
  EXPECT_TRUE(found);

  auto [frameE, frameR] = record(19);
  EXPECT_EQ(frameE.length, 94);
  const Bytes frame = {
      1, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 0, 0, 1, 0, 0x20, 0, 0, 0,  // four frame values
      1, 2, 17, 0, 33, 0, 50, 0,                                      // side lines
      2, 3, 4, 0, 5, 0, 6, 0,                                         //
      0, 0, 17, 0, 33, 0, 50, 0,                                      //
      1, 7, 10, 0, 0, 0, 0, 0,                                        //
      0xEF, 0xBE,                                                     // border word at 48
      0, 241, 40, 100, 3, 7,                                          // shade at 50
      1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 8, 0,                 // frame words at 56
      128, 0, 0, 0, 100, 100, 0, 7, 0, 2, 50, 60, 4, 5,               // frame attributes at 72
      17, 0, 17, 0, 17, 0, 9, 0,                                      //
  };
  ASSERT_EQ(frame.size(), 94u);
  EXPECT_EQ(head(frameR, 94), frame);

  auto [timeE, timeR] = record(39);
  EXPECT_EQ(timeE.length, 8);
  EXPECT_EQ(head(timeR, 8), (Bytes{4, 3, 2, 1, 8, 7, 6, 5}));

  auto [listE, listR] = record(33);
  EXPECT_EQ(listE.length, 16);  // characters, no terminator
  EXPECT_EQ(Get16(listR, 30), 't');

  // Back into a fresh document.
  Doc back;
  ASSERT_EQ(Read(back, b), 1);
  EXPECT_EQ(std::u16string(back.d.path), path);
  EXPECT_EQ(back.d.flags, 0x1214u);  // 0x20 cleared, reformat stays clear
  EXPECT_EQ(back.d.state, 0x0003);   // bit 2 cleared, loading mark gone
  EXPECT_EQ(back.d.gridStepX, 300 << 16);
  EXPECT_EQ(back.d.gridStepY, 150 << 16);
  EXPECT_EQ(back.d.gridSnap, 1);
  EXPECT_EQ(back.d.viewFlags, 3);
  EXPECT_EQ(back.d.gridDistance, 5);
  EXPECT_EQ(back.d.frameMargins[1], -2);
  EXPECT_EQ(back.d.frameInsets[0], 0x00010000);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(back.d.frameSideLines[i]->kind, lines[i].kind);
    EXPECT_EQ(back.d.frameSideLines[i]->width[2], lines[i].width[2]);
  }
  EXPECT_EQ(back.d.frameSideWord, 0xBEEF);
  EXPECT_EQ(back.d.frameShade->value1, 40);
  EXPECT_EQ(back.d.frameWords[7], 8);
  EXPECT_EQ(back.d.frameAttributes->shade2.value2, 60);
  EXPECT_EQ(back.d.frameAttributes->values[3], 9);
  // No versioned data block here: the trailing words take 0 and 255.
  EXPECT_EQ(back.d.frameAttributes->trailing[0], 0);
  EXPECT_EQ(back.d.frameAttributes->trailing[1], 255);
  EXPECT_EQ(back.d.lastExportTime.dwLowDateTime, 0x01020304u);
  EXPECT_EQ(back.d.lastExportTime.dwHighDateTime, 0x05060708u);
  EXPECT_EQ(std::u16string(back.d.playlistName), list);
  EXPECT_EQ(back.d.playlistKind, 2);
  EXPECT_EQ(back.d.bodyMajor, 8);
  EXPECT_EQ(back.d.bodyMinor, 3);
  EXPECT_EQ(back.d.bodyEncoding, 1);

  // Written again: only the flags record differs (reading cleared flag
  // 0x20 and state bit 2); from then on the bytes stay the same.
  Bytes again = Write(back);
  ASSERT_EQ(again.size(), b.size());
  for (size_t i = 0; i < b.size(); ++i) {
    if (i < flagsE.offset || i >= flagsE.offset + 4) {
      EXPECT_EQ(again[i], b[i]) << i;
    }
  }
  Doc third;
  ASSERT_EQ(Read(third, again), 1);
  EXPECT_EQ(Write(third), again);
}

// A body built by hand: head (16 or 10 bytes), directory, 4 reserved
// bytes, then the records' bytes; offsets are filled in from the record
// order.
struct HandBody {
  uint16_t major = 8, minor = 3, encoding = 1;
  uint32_t magic = 0x3141592D;
  std::vector<std::pair<DOCDIRENTRYSTR, Bytes>> records;

  Bytes Build() const {
    const size_t headSize = major >= 8 ? 16 : 10;
    Bytes b(kBodyAt, 0);
    Put32(b, magic);
    Put16(b, major);
    Put16(b, minor);
    Put16(b, static_cast<uint16_t>(records.size()));
    if (major >= 8) {
      Put16(b, encoding);
      Put32(b, 0);
    }
    uint32_t at = static_cast<uint32_t>(kBodyAt + headSize + 8 * records.size() + 4);
    for (const auto& [e, data] : records) {
      Put16(b, e.type);
      Put16(b, e.length);
      Put32(b, data.empty() ? e.offset : at);
      at += static_cast<uint32_t>(data.size());
    }
    Put32(b, 0);
    for (const auto& r : records) b.insert(b.end(), r.second.begin(), r.second.end());
    return b;
  }
};

TEST_F(Body, HandBuiltBodiesOfOtherWriters) {
  InstallFakes(kForeign);
  InstallFakes({DOCREC_GRID});
  // Unknown types are skipped; record 36 carries its value in the length;
  // a 2-byte record 13 leaves the state word at exactly 0x8000 while
  // reading; an ANSI path is read as bytes.
  HandBody h;
  h.encoding = 0;
  h.records = {
      {{16, 5, 0}, {9, 9, 9, 9, 9}},
      {{45, 2, 0}, {7, 7}},
      {{36, 77, 0}, {}},
      {{13, 2, 0}, {0x34, 0x12}},
      {{14, 1014, 0}, {14, 0}},  // the stand-in reader records the state it sees
      {{31, 5, 0}, {'a', '.', 'k', 'v', 'd'}},
  };
  Doc doc;
  doc.d.state = 0x0044;
  ASSERT_EQ(Read(doc, h.Build()), 1);
  EXPECT_EQ(g_reads, (std::vector<uint16_t>{14}));
  EXPECT_EQ(g_stateSeen, 0x8000);
  EXPECT_EQ(doc.d.bodyRecord36, 77);
  EXPECT_EQ(doc.d.flags & 0xFFFF, 0x4000u | 0x1214u);  // an ANSI body is marked for reformatting
  EXPECT_EQ(doc.d.state, 0);
  EXPECT_EQ(std::u16string(doc.d.path), u"a.kvd");
  EXPECT_EQ(doc.d.bodyEncoding, 0);

  // An old body with its 10-byte head reads with encoding 0.
  HandBody old;
  old.major = 5;
  old.minor = 10;
  old.records = {{{31, 3, 0}, {'x', 'y', 'z'}}};
  Doc o;
  ASSERT_EQ(Read(o, old.Build()), 1);
  EXPECT_EQ(std::u16string(o.d.path), u"xyz");
  EXPECT_EQ(o.d.bodyMajor, 5);
  EXPECT_NE(o.d.flags & 0x4000, 0u);

  // A body of major 9 and a wrong magic are refused without a message.
  HandBody newer;
  newer.major = 9;
  Doc n;
  EXPECT_EQ(Read(n, newer.Build()), 0);
  HandBody magic;
  magic.magic = 0x3141592E;
  EXPECT_EQ(Read(n, magic.Build()), 0);
  EXPECT_EQ(n.d.state & 0x8000, 0);
}

TEST_F(Body, PathAndPrinterRecordsAreCut) {
  // A path of 300 characters is read as its first 260; a playlist name
  // longer than its buffer is cut the same way.
  HandBody h;
  Bytes longText;
  for (int i = 0; i < 300; ++i) Put16(longText, static_cast<uint16_t>('a' + i % 26));
  h.records = {{{31, 300, 0}, longText}, {{33, 300, 0}, longText}, {{15, 300, 0}, longText}};
  Doc doc;
  ASSERT_EQ(Read(doc, h.Build()), 1);
  EXPECT_EQ(std::u16string(doc.d.path).size(), 260u);
  EXPECT_EQ(std::u16string(doc.d.playlistName).size(), 260u);
  EXPECT_EQ(doc.d.path[259], 'a' + 259 % 26);
}

TEST_F(Body, DamagedBodiesAreRefusedCleanly) {
  InstallFakes(kForeign);
  Doc doc;
  doc.AllOptional();
  doc.d.layoutSet = nullptr;
  static char16_t path[] = u"/x/y.kvd";
  std::copy(path, path + 9, doc.d.path);
  Bytes full = Write(doc);
  {
    Doc whole;
    ASSERT_EQ(Read(whole, full), 1);
  }
  // Every truncation of the body fails with one message 2093: every byte
  // behind the head belongs to some record except the 4 reserved ones.
  const size_t dirEnd = kBodyAt + 16 + 8 * Directory(full).size();
  for (size_t n = kBodyAt; n < full.size(); ++n) {
    if (n >= dirEnd && n < dirEnd + 4) continue;
    SCOPED_TRACE(n);
    gxScriptAdd("box 2093 -> 1");
    Doc cut;
    EXPECT_EQ(Read(cut, Bytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n))), 0);
    EXPECT_EQ(cut.d.state & 0x8000, 0);
    EXPECT_EQ(gxScriptPending(), 0u);
  }
  // Corrupted directories: an offset past the end, a count larger than
  // the directory.
  Bytes far = full;
  far[kBodyAt + 16 + 8 * 16 + 4] = 0xFF;  // slot 16 (path) offset
  far[kBodyAt + 16 + 8 * 16 + 7] = 0x7F;
  gxScriptAdd("box 2093 -> 1");
  Doc d1;
  EXPECT_EQ(Read(d1, far), 0);
  Bytes many = full;
  many[kBodyAt + 8] = 0xFF;
  many[kBodyAt + 9] = 0xFF;
  gxScriptAdd("box 2093 -> 1");
  Doc d2;
  EXPECT_EQ(Read(d2, many), 0);
}

TEST_F(Body, FailedWritesEndTheSave) {
  InstallFakes(AllTypes());
  // A writer's 0, or -1 from the writers that report that way, ends the
  // save at once.
  for (int32_t bad : {0, -1, 0x10000}) {
    SCOPED_TRACE(bad);
    g_writes.clear();
    g_result[DOCREC_PARASTYLES] = bad;
    Doc doc;
    Write(doc, 0);
    EXPECT_EQ(g_writes, (std::vector<uint16_t>{31, 3, 5}));
  }
  g_result[DOCREC_PARASTYLES] = 1005;
  // A stream that cannot be written: message 2001.
  const uint8_t buffer[4] = {};
  GXFILE ro = gxOpenMem(buffer, 4);
  gxScriptAdd("box 2001 -> 1");
  Doc doc;
  EXPECT_EQ(docWriteBody(&doc.d, ro, 0), 0);
  gxClose(ro);
}

TEST_F(Body, WordListsAndBackupNames) {
  Doc doc;
  const Bytes words = {1, 0, 0xFF, 0xFF, 0x34, 0x12};
  GXFILE s = gxOpenMem(words.data(), 6);
  uint16_t* list = docReadWordList(&doc.d, 3, s);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list[0], 3);
  EXPECT_EQ(list[1], 1);
  EXPECT_EQ(list[2], 0xFFFF);
  EXPECT_EQ(list[3], 0x1234);
  gxSeek(s, 0, SEEK_SET);
  gxScriptAdd("box 2093 -> 1");
  EXPECT_EQ(docReadWordList(&doc.d, 4, s), nullptr);
  gxClose(s);

  GXCHAR backup[261];
  docBackupName(backup, u"/home/u/labels/cd.kvd");
  EXPECT_EQ(std::u16string(backup), u"/home/u/labels/cd.BAK");
}

// Record 19: the trailing words through the versioned data block, the old
// 68-byte form with its packed shade, and the bodies whose frame-attribute
// record takes the defaults.
TEST_F(Body, FrameDefaultsAcrossVersions) {
  InstallFakes(kForeign);
  // With the block: the trailing words come back.
  {
    Doc doc;
    FRAMEATTRSTR attrs;
    winInitFrameSpec(&attrs);
    attrs.trailing[0] = 0x1234;
    attrs.trailing[1] = 7;
    doc.d.frameAttributes = &attrs;
    GXFILE mem = gxOpen(nullptr, "wm");
    ASSERT_EQ(gxFVBCreate(mem, 4097, 0), 1);
    gxSeek(mem, kBodyAt, SEEK_SET);
    ASSERT_EQ(docWriteBody(&doc.d, mem, 0), 1);
    const int32_t blockAt = gxTell(mem);
    ASSERT_GT(gxFVBWriteHeader(mem, 4097), 0);
    Bytes b = Contents(mem);
    gxClose(mem);

    GXFILE in = gxOpenMem(b.data(), static_cast<uint32_t>(b.size()));
    gxSeek(in, blockAt, SEEK_SET);
    ASSERT_EQ(gxFVBReadHeader(in, 4097, 0), 1);
    gxSeek(in, kBodyAt, SEEK_SET);
    Doc back;
    ASSERT_EQ(docReadBody(&back.d, in, u"", 0, 1, 0), 1);
    gxFVBCloseHeaders(in, 4097);
    gxClose(in);
    EXPECT_EQ(back.d.frameAttributes->trailing[0], 0x1234);
    EXPECT_EQ(back.d.frameAttributes->trailing[1], 7);
  }
  // The 68-byte form of bodies up to 2.82: the packed shade's nibbles give
  // the colours (14 stands for 254), and the shade is converted (a solid
  // shade of 0 percent is its second colour at full strength); the eighth
  // frame word keeps its value.
  {
    Bytes old;
    for (int32_t v : {5, 6, 7, 8}) Put32(old, static_cast<uint32_t>(v));
    for (int i = 0; i < 4; ++i) old.insert(old.end(), {1, 2, 17, 0, 33, 0, 50, 0});
    Put16(old, 0x0102);
    old.insert(old.end(), {0xE3, 1, 0, 60});  // colours 3 and 254, solid at 0 percent
    for (uint16_t w = 1; w <= 7; ++w) Put16(old, w);
    ASSERT_EQ(old.size(), 68u);
    HandBody h;
    h.major = 2;
    h.minor = 90;
    h.records = {{{19, 68, 0}, old}};
    Doc doc;
    doc.d.frameWords[7] = 99;
    ASSERT_EQ(Read(doc, h.Build()), 1);
    EXPECT_EQ(doc.d.frameInsets[1], 8);
    EXPECT_EQ(doc.d.frameSideWord, 0x0102);
    const SHADESTR& sh = *doc.d.frameShade;
    EXPECT_EQ(sh.kind, 1);
    EXPECT_EQ(sh.value1, 100);
    EXPECT_EQ(sh.value2, 0);
    EXPECT_EQ(sh.color1, 254);
    EXPECT_EQ(sh.color2, 0);
    EXPECT_EQ(doc.d.frameWords[6], 7);
    EXPECT_EQ(doc.d.frameWords[7], 99);
    EXPECT_NE(doc.d.flags & 0x4000, 0u);  // 2.90 is older than 2.88: reformat
  }
  // Bodies before 5.x, 5.3 and 5.2 or less take the default frame record;
  // 5.2 also marks the document as modified; 6.1 reads it.
  struct Case {
    uint16_t major, minor;
    bool defaults, modified;
  } cases[] = {{4, 1, true, false}, {5, 3, true, false}, {5, 2, true, true}, {5, 4, false, false}, {6, 1, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.major) + "." + std::to_string(c.minor));
    Bytes rec(94, 0);
    rec[72] = 0x21;  // frame-attribute flags 0x0021
    rec[86] = 5;     // first of its four values
    HandBody h;
    h.major = c.major;
    h.minor = c.minor;
    h.records = {{{19, 94, 0}, rec}};
    Doc doc;
    ASSERT_EQ(Read(doc, h.Build()), 1);
    const FRAMEATTRSTR& a = *doc.d.frameAttributes;
    EXPECT_EQ(a.flags, c.defaults ? 1 : 0x21);
    EXPECT_EQ(a.values[0], c.defaults ? 0 : 5);
    EXPECT_EQ(a.values[2], c.defaults ? 17 : 0);
    EXPECT_EQ(a.trailing[1], c.defaults ? 128 : 255);  // no block: the defaults' own words, else 255
    EXPECT_EQ(doc.d.modified, c.modified ? 1 : 0);
  }
}

}  // namespace
