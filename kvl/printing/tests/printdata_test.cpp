// The print-data block: a kind-33 block compared byte for byte with one
// built by hand from the block's layout, and the reader's acceptance rules
// on blocks made the same way.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "printing/printdata.h"

namespace {

// Little-endian pieces, written out by hand.
struct Bytes {
  std::vector<uint8_t> b;
  // The low byte goes first whatever the host's byte order, so an expected block never depends on
  // the machine that runs the test.
  Bytes& u16(uint16_t v) {
    b.push_back(v & 0xFF);
    b.push_back(v >> 8);
    return *this;
  }
  // Low half first: 0xFF004342 comes out as 42 43 00 FF, the magic spelled out as bytes in the
  // first test.
  Bytes& u32(uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
  // Writes exactly the given number of units and fills with zeros past the end of the text.
  // Passing size() leaves the terminator out, and size() + 1 adds it.
  Bytes& text(const std::u16string& t, size_t units) {
    for (size_t i = 0; i < units; ++i) u16(i < t.size() ? t[i] : 0);
    return *this;
  }
  Bytes& zeros(size_t n) {
    b.insert(b.end(), n, 0);
    return *this;
  }
  // Overwrites bytes that are already there and never grows the vector, so the four bytes from the
  // offset must have been appended before. This is how fields are set in a zeroed record and how
  // the directory offset is filled in late.
  void at32(size_t offset, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[offset + i] = static_cast<uint8_t>(v >> (8 * i));
  }
  void at16(size_t offset, uint16_t v) {
    b[offset] = v & 0xFF;
    b[offset + 1] = v >> 8;
  }
};

// Job settings in which most of the set fields differ from zero and from their neighbours, so that
// a field written to the wrong offset changes the expected bytes.
std::unique_ptr<PRINTSETSTR> Settings() {
  auto s = std::make_unique<PRINTSETSTR>();
  *s = PRINTSETSTR{};
  s->taken = 1;
  std::u16string ref = u"CD-123";
  // copy() writes no terminator. The text ends properly because the whole structure was zeroed
  // first, which also holds for the three texts copied below.
  ref.copy(s->blockStockRef, ref.size());
  s->layoutIndex = 2;
  s->quantity = 7;
  s->requestedCopies = 3;
  s->usePrintManager = 1;
  s->labelMarks = 2;
  s->mergeMode = 3;
  s->printFlags = 0xC200;
  s->printFlags2 = 0x00021801;
  s->startPositions[0] = 4;
  // Index 9 is the last of the ten slots the record carries.
  s->startPositions[9] = 9;
  s->startPositions[10] = 55;  // not carried
  s->copiesPerDesign[1] = 6;
  s->firstSide = 1;
  s->endSide = 2;
  s->sideFlags = 5;
  s->designRange = {1, 2, 3, 4, 2, 8};
  s->outputKind = PRN_OUT_PLAIN_PAPER;
  s->printToFile = 1;
  std::u16string out = u"/tmp/o.prn", name = u"Summer", path = u"/home/u/Summer.kvd";
  out.copy(s->outputFile, out.size());
  name.copy(s->documentName, name.size());
  path.copy(s->documentPath, path.size());
  s->deviceShareCount = 3;
  s->deviceShareIndex = 2;
  return s;
}

TEST(PrintData, WritesTheBlockByteForByte) {
  const std::u16string copy = u"/run/kv/doc1";
  const uint8_t devmode[6] = {1, 2, 3, 4, 5, 6};
  std::vector<uint8_t> written;
  // The temporary settings live until the end of this full expression, so the pointer from get()
  // is valid for the whole call. The 1 and the 4 are the layout and the block, expected at record
  // offsets 728 and 732.
  ASSERT_EQ(prnWritePrintData(Settings().get(), 1, 4, copy.c_str(), devmode, 6, &written), 1);

  Bytes e;
  e.b = {0x42, 0x43, 0x00, 0xFF};  // magic
  e.u16(12).u16(33).u16(0).u16(1);
  // The directory offset sits at byte 14, after the 12-byte head and the 16-bit entry count. It
  // stays 0 until the entries are in place and their total size is known.
  e.u16(4).u32(0);  // index head: four entries, directory offset (below)
  const size_t r = e.b.size();
  ASSERT_EQ(r, 18u);
  // The record starts as zeros and the lines below only overwrite parts of it. A field the writer
  // fills without being listed here therefore shows up as a difference.
  e.zeros(3068);
  e.at32(r + 0, 1);
  for (size_t i = 0; i < 6; ++i) e.at16(r + 4 + 2 * i, u"CD-123"[i]);
  e.at32(r + 528, 2);
  e.at32(r + 532, 7);
  e.at32(r + 536, 3);
  e.at32(r + 540, 1);
  e.at32(r + 548, 2);
  e.at32(r + 576, 1);
  e.at32(r + 588, 1);  // plain paper
  e.at32(r + 592, 3);
  e.at16(r + 600, 0xC200);
  e.at32(r + 602, 0x00021801);
  e.at32(r + 626, 4);
  // Slot 9 ends at offset 666, where copiesPerDesign begins. A start position for slot 10 would
  // land on copiesPerDesign[0], which is expected to stay 0, so a stray 55 would be noticed.
  e.at32(r + 626 + 36, 9);
  e.at32(r + 666 + 4, 6);
  e.at32(r + 710, 1);
  e.at32(r + 714, 2);
  e.at16(r + 718, 5);
  e.at32(r + 728, 1);
  e.at32(r + 732, 4);
  const uint32_t range[6] = {1, 2, 3, 4, 2, 8};
  for (int i = 0; i < 6; ++i) e.at32(r + 736 + 4 * i, range[i]);
  for (size_t i = 0; i < 6; ++i) e.at16(r + 760 + 2 * i, u"Summer"[i]);
  const std::u16string path = u"/home/u/Summer.kvd";
  for (size_t i = 0; i < path.size(); ++i) e.at16(r + 1282 + 2 * i, path[i]);
  e.at32(r + 3060, 2);
  e.at32(r + 3064, 3);
  // The entries follow the record without padding. The path starts at 18 + 3068 = 3086 and takes
  // 12 units, the device settings start at 3110 with 6 bytes, and the file name starts at 3116
  // with 11 units. The directory then begins at 3138.
  const uint32_t entry1 = static_cast<uint32_t>(e.b.size());
  e.text(copy, copy.size());  // no terminator
  const uint32_t entry2 = static_cast<uint32_t>(e.b.size());
  e.b.insert(e.b.end(), devmode, devmode + 6);
  const uint32_t entry3 = static_cast<uint32_t>(e.b.size());
  e.text(u"/tmp/o.prn", 11);  // with its terminator
  const uint32_t directory = static_cast<uint32_t>(e.b.size());
  // A directory entry is type, length and offset, 8 bytes in all. The length counts bytes for
  // types 0 and 2 but 16-bit units for the texts of types 1 and 3.
  e.u16(0).u16(3068).u32(18);
  e.u16(1).u16(static_cast<uint16_t>(copy.size())).u32(entry1);
  e.u16(2).u16(6).u32(entry2);
  e.u16(3).u16(11).u32(entry3);
  // Fills in the offset left at 0 in the index head.
  e.at32(14, directory);
  EXPECT_EQ(written, e.b);
}

TEST(PrintData, ReadsWhatWasWritten) {
  const std::u16string copy = u"/run/kv/doc1";
  std::vector<uint8_t> bytes;
  // Null device settings of length 0 are passed here, which is why the block read back must report
  // none.
  ASSERT_EQ(prnWritePrintData(Settings().get(), 1, 4, copy.c_str(), nullptr, 0, &bytes), 1);
  auto block = std::make_unique<PRNDATABLOCK>();
  ASSERT_EQ(prnReadPrintData(bytes.data(), bytes.size(), block.get()), 1);
  const PRINTSETSTR& s = block->settings;
  EXPECT_EQ(block->kind, 33);
  EXPECT_EQ(std::u16string(block->path), copy);
  EXPECT_EQ(block->layout, 1);
  EXPECT_EQ(block->block, 4);
  EXPECT_EQ(std::u16string(s.blockStockRef), u"CD-123");
  EXPECT_EQ(s.quantity, 7);
  EXPECT_EQ(s.outputKind, PRN_OUT_PLAIN_PAPER);
  EXPECT_EQ(s.printFlags2, 0x00021801u);
  EXPECT_EQ(s.startPositions[9], 9);
  EXPECT_EQ(s.startPositions[10], 0);  // only ten blocks travel
  EXPECT_EQ(s.designRange.count, 8);
  EXPECT_EQ(std::u16string(s.outputFile), u"/tmp/o.prn");
  EXPECT_EQ(std::u16string(s.documentPath), u"/home/u/Summer.kvd");
  EXPECT_EQ(s.deviceShareCount, 3);
  EXPECT_EQ(s.deviceShareIndex, 2);
  EXPECT_EQ(block->hasDeviceSettings, 0);
}

// Blocks made by hand: a head, an index head, entries and a directory.
std::vector<uint8_t> Block(uint32_t magic, uint16_t minor, const std::vector<std::pair<uint16_t, std::vector<uint8_t>>>& entries,
                           const std::vector<uint16_t>& lengths) {
  Bytes b;
  // Entry count and a zero directory offset close the 18 bytes of heads; the offset is filled in
  // once the entries are appended.
  b.u32(magic).u16(12).u16(33).u16(minor).u16(1).u16(static_cast<uint16_t>(entries.size())).u32(0);
  std::vector<uint32_t> offsets;
  for (const auto& e : entries) {
    offsets.push_back(static_cast<uint32_t>(b.b.size()));
    b.b.insert(b.b.end(), e.second.begin(), e.second.end());
  }
  b.at32(14, static_cast<uint32_t>(b.b.size()));
  // The length comes from the caller and not from the entry's bytes, so a case can claim 200 units
  // for a path that holds 3. The list of lengths needs at least one element per entry.
  for (size_t i = 0; i < entries.size(); ++i) b.u16(entries[i].first).u16(lengths[i]).u32(offsets[i]);
  return b.b;
}
std::vector<uint8_t> Units(size_t n, bool terminated) {
  Bytes b;
  // The letters run from a to z and start again, so no unit is 0 and a text cannot seem to end
  // early.
  for (size_t i = 0; i < n; ++i) b.u16('a' + i % 26);
  // The terminator comes on top of the n units. The case that uses it still gives 5 as the length,
  // so the 0 lies outside the counted path.
  if (terminated) b.u16(0);
  return b.b;
}

TEST(PrintData, AcceptanceRules) {
  // An all-zero record is enough here: the accepted cases show that the reader does not refuse it
  // for its content.
  const std::vector<uint8_t> record(3068, 0);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    int32_t accepted;
    // Compared only for accepted blocks; the 0 in the refused cases is a filler.
    size_t pathUnits;
  } cases[] = {
      {"a path of 260 units", Block(PRN_DATA_MAGIC, 0, {{0, record}, {1, Units(260, false)}}, {3068, 260}), 1, 260},
      {"a path of 261 units", Block(PRN_DATA_MAGIC, 0, {{0, record}, {1, Units(261, false)}}, {3068, 261}), 0, 0},
      {"a path with its terminator", Block(PRN_DATA_MAGIC, 0, {{0, record}, {1, Units(5, true)}}, {3068, 5}), 1, 5},
      {"no path entry", Block(PRN_DATA_MAGIC, 0, {{0, record}}, {3068}), 0, 0},
      {"an empty path", Block(PRN_DATA_MAGIC, 0, {{0, record}, {1, {}}}, {3068, 0}), 0, 0},
      {"version 0.1 with the other magic", Block(0xFF014342u, 1, {{0, record}, {1, Units(5, false)}}, {3068, 5}), 0, 0},
      {"version 0.1", Block(PRN_DATA_MAGIC, 1, {{0, record}, {1, Units(5, false)}}, {3068, 5}), 0, 0},
      {"entry types 4 and above skipped",
       Block(PRN_DATA_MAGIC, 0, {{0, record}, {7, {1, 2}}, {1, Units(3, false)}, {4, {}}}, {3068, 2, 3, 60000}), 1, 3},
      {"a record of another length", Block(PRN_DATA_MAGIC, 0, {{0, record}, {1, Units(3, false)}}, {3000, 3}), 0, 0},
      {"a path longer than the bytes", Block(PRN_DATA_MAGIC, 0, {{0, record}, {1, Units(3, false)}}, {3068, 200}), 0, 0},
      {"a file name without its terminator",
       Block(PRN_DATA_MAGIC, 0, {{0, record}, {1, Units(3, false)}, {3, Units(4, false)}}, {3068, 3, 4}), 1, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new block for each case, so a path left by an earlier case cannot satisfy the length
    // check.
    auto block = std::make_unique<PRNDATABLOCK>();
    EXPECT_EQ(prnReadPrintData(c.bytes.data(), c.bytes.size(), block.get()), c.accepted);
    // The string is built up to the first 0, so the 260-unit case also needs a terminator after
    // the last unit in the block's path.
    if (c.accepted) { EXPECT_EQ(std::u16string(block->path).size(), c.pathUnits); }
  }
  // A record cut short, and a directory past the end.
  std::vector<uint8_t> good = Block(PRN_DATA_MAGIC, 0, {{0, record}, {1, Units(3, false)}}, {3068, 3});
  auto block = std::make_unique<PRNDATABLOCK>();
  // The cuts fall inside the 12-byte head, one byte before the end of the index head, inside the
  // record, and one byte before the end of the directory, which is the last thing in the block.
  for (size_t cut : {size_t(11), size_t(17), size_t(100), good.size() - 1}) {
    std::vector<uint8_t> shorter(good.begin(), good.begin() + cut);
    EXPECT_EQ(prnReadPrintData(shorter.data(), shorter.size(), block.get()), 0) << cut;
  }
}

// A block built by hand, every field of the job record holding a value of
// its own (so a field read from a neighbour's offset shows), the entries
// after the directory's order and more bytes after the directory than the
// block needs: each field lands where the record's layout puts it.
TEST(PrintData, ReadsEveryFieldFromItsOffset) {
  Bytes e;
  e.u32(0xFF004342u).u16(12).u16(33).u16(0).u16(1).u16(5).u32(0);
  const size_t r = e.b.size();
  e.zeros(3068);
  // Each 32-bit field at offset o holds 100000 + o.
  const uint32_t ints[] = {0,   528, 532, 536, 540, 544, 548, 552, 556, 560, 564, 568, 572, 576, 580,
                           584, 592, 596, 606, 610, 614, 618, 622, 706, 710, 714, 720, 724, 728, 732};
  for (uint32_t o : ints) e.at32(r + o, 100000 + o);
  // The output kind gets a real value in place of the 100000 pattern, and is checked by itself
  // below.
  e.at32(r + 588, 1);  // plain paper
  e.at16(r + 600, 0xBEEF);
  e.at32(r + 602, 0xDEADBEEF);  // a 32-bit field off the 4-byte grid
  // Two arrays of ten 32-bit values lie back to back, 626 to 665 and 666 to 705. The 200s and 300s
  // tell them apart.
  for (uint32_t i = 0; i < 10; ++i) {
    e.at32(r + 626 + 4 * i, 200 + i);
    e.at32(r + 666 + 4 * i, 300 + i);
  }
  // The top bit is set, so the signed 16-bit field must come back negative, as -32767.
  e.at16(r + 718, 0x8001);
  for (uint32_t i = 0; i < 6; ++i) e.at32(r + 736 + 4 * i, 400 + i);
  const std::u16string ref = u"AV-Stock", name = u"Winter", path = u"/home/u/Winter.kvd";
  for (size_t i = 0; i < ref.size(); ++i) e.at16(r + 4 + 2 * i, ref[i]);
  for (size_t i = 0; i < name.size(); ++i) e.at16(r + 760 + 2 * i, name[i]);
  for (size_t i = 0; i < path.size(); ++i) e.at16(r + 1282 + 2 * i, path[i]);
  e.at32(r + 3060, 1);
  e.at32(r + 3064, 2);
  const std::u16string copy = u"/run/kv/job7", file = u"/tmp/w.prn";
  const uint32_t entry3 = static_cast<uint32_t>(e.b.size());
  e.text(file, file.size() + 1);
  const uint32_t entry1 = static_cast<uint32_t>(e.b.size());
  e.text(copy, copy.size());
  const uint32_t entry2 = static_cast<uint32_t>(e.b.size());
  // Three little-endian units give the bytes 0B 0A 0D 0C 0F 0E. The device settings must come back
  // as these bytes in this order.
  e.u16(0x0A0B).u16(0x0C0D).u16(0x0E0F);
  const uint32_t directory = static_cast<uint32_t>(e.b.size());
  e.u16(0).u16(3068).u32(static_cast<uint32_t>(r));
  // Both the length and the offset point past the data, so the block is accepted only if the type
  // is looked at before the bounds.
  e.u16(9).u16(0xFFFF).u32(0xFFFFFFFFu);  // a later type: skipped
  e.u16(1).u16(static_cast<uint16_t>(copy.size())).u32(entry1);
  e.u16(2).u16(6).u32(entry2);
  e.u16(3).u16(static_cast<uint16_t>(file.size() + 1)).u32(entry3);
  e.at32(14, directory);
  e.u32(0x12345678).u32(0x9ABCDEF0);  // the carrier is longer than the block

  auto block = std::make_unique<PRNDATABLOCK>();
  ASSERT_EQ(prnReadPrintData(e.b.data(), e.b.size(), block.get()), 1);
  const PRINTSETSTR& s = block->settings;
  EXPECT_EQ(block->kind, 33);
  // Listed in the order of the offsets above, since the loop pairs the two arrays by index: the
  // third, quantity, belongs to offset 532 and must read 100532. The static_assert compares the
  // counts only, so a swapped pair shows up when the test runs.
  const int32_t read[] = {s.taken,          s.layoutIndex,       s.quantity,
                          s.requestedCopies, s.usePrintManager,  s.printOrigin,
                          s.labelMarks,     s.printBackgrounds,  s.sheets,
                          s.leadingPartial, s.wholeSheets,       s.trailingPartial,
                          s.checkOverflow,  s.printToFile,       s.documentPrintFlag,
                          s.feedCorrection, s.mergeMode,         s.mergeModeCompanion,
                          s.recordBase,     s.firstMergeRecord,  s.lastMergeRecord,
                          s.mergeRecords,   s.recordsInSource,   s.firstSheetSlot,
                          s.firstSide,      s.endSide,           s.requestedFirstRecord,
                          s.requestedLastRecord, block->layout,  block->block};
  static_assert(sizeof read / sizeof read[0] == sizeof ints / sizeof ints[0]);
  for (size_t i = 0; i < sizeof ints / sizeof ints[0]; ++i)
    EXPECT_EQ(read[i], static_cast<int32_t>(100000 + ints[i])) << "offset " << ints[i];
  EXPECT_EQ(s.outputKind, PRN_OUT_PLAIN_PAPER);
  EXPECT_EQ(s.printFlags, 0xBEEF);
  EXPECT_EQ(s.printFlags2, 0xDEADBEEFu);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(s.startPositions[i], 200 + i) << i;
    EXPECT_EQ(s.copiesPerDesign[i], 300 + i) << i;
  }
  // The OR is 0 only when both values are 0, so one check covers both arrays.
  for (int i = 10; i < PRN_MAX_BLOCKS; ++i) EXPECT_EQ(s.startPositions[i] | s.copiesPerDesign[i], 0) << i;
  EXPECT_EQ(s.sideFlags, static_cast<int16_t>(0x8001));
  const PRNDESIGNRANGE range = {400, 401, 402, 403, 404, 405};
  EXPECT_EQ(std::memcmp(&s.designRange, &range, sizeof range), 0);
  EXPECT_EQ(std::u16string(s.blockStockRef), ref);
  EXPECT_EQ(std::u16string(s.documentName), name);
  EXPECT_EQ(std::u16string(s.documentPath), path);
  EXPECT_EQ(s.deviceShareIndex, 1);
  EXPECT_EQ(s.deviceShareCount, 2);
  EXPECT_EQ(std::u16string(block->path), copy);
  EXPECT_EQ(std::u16string(s.outputFile), file);
  EXPECT_EQ(block->hasDeviceSettings, 1);
  EXPECT_EQ(block->deviceSettings, (std::vector<uint8_t>{0x0B, 0x0A, 0x0D, 0x0C, 0x0F, 0x0E}));

  // Without a device count the share index is not taken.
  e.at32(r + 3064, 0);
  // The record still holds share index 1, and the block still holds 1 and 2 from the first read.
  // Both must come back as 0, so the reader has to overwrite the old values.
  ASSERT_EQ(prnReadPrintData(e.b.data(), e.b.size(), block.get()), 1);
  EXPECT_EQ(block->settings.deviceShareIndex, 0);
  EXPECT_EQ(block->settings.deviceShareCount, 0);
}

TEST(PrintData, ArgumentLists) {
  std::vector<uint8_t> bytes;
  prnWriteArgumentData({u"-q:a.kvd:Lab", u"-o:0,2"}, &bytes);
  auto block = std::make_unique<PRNDATABLOCK>();
  ASSERT_EQ(prnReadPrintData(bytes.data(), bytes.size(), block.get()), 1);
  EXPECT_EQ(block->kind, 34);
  EXPECT_EQ(block->arguments, (std::vector<std::u16string>{u"-q:a.kvd:Lab", u"-o:0,2"}));
  // A last argument without its 0 ends at the end of the data.
  bytes.resize(bytes.size() - 2);
  // The count is in 16-bit units, so dropping the two bytes of the last 0 lowers it by one. Only
  // its low byte is changed, which works as long as that byte is not 0.
  bytes[12] = static_cast<uint8_t>(bytes[12] - 1);
  ASSERT_EQ(prnReadPrintData(bytes.data(), bytes.size(), block.get()), 1);
  EXPECT_EQ(block->arguments.back(), u"-o:0,2");
  // A count past the data is refused.
  bytes[12] = 0xFF;
  EXPECT_EQ(prnReadPrintData(bytes.data(), bytes.size(), block.get()), 0);
}

}  // namespace
