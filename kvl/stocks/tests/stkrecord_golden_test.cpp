// One stock record laid out by hand, byte by byte, from the record's
// documented layout: read through the loader with every field checked, and
// each part written back through its field list to the same bytes. The
// reader, the writer and the stock file builder share one field list per
// part, so only bytes made without those lists can catch a field in the
// wrong place.
#include <cstring>
#include <vector>

#include "stktest.h"
#include "stocks/layoutgeom.h"

using namespace stktest;

namespace {

// Appends little-endian values, nothing else.
struct Bytes {
  std::vector<uint8_t> b;
  Bytes& u8(uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    return *this;
  }
  Bytes& u16(uint32_t v) { return u8(v).u8(v >> 8); }
  Bytes& u32(uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
  Bytes& w(const char16_t* s) {  // UTF-16, terminated
    for (; *s; ++s) u16(*s);
    return u16(0);
  }
};

// Pool offsets of the strings below (UTF-16, two bytes a character).
constexpr uint32_t kName = 2, kBlock = 6, kType = 10, kFront = 14, kBack = 18, kDesc = 22, kPoolBytes = 26;
// Where each part starts within the tables, and the tables' size.
constexpr uint32_t kAppearHead = 0, kAppearPart = 16, kSheet = 24, kPart = 46, kOffset = 92, kHole = 100,
                   kSideNames = 108, kChain = 112, kTables = 140;
// Sheet flags: UTF-16, offsets, holes, side names, already normalised (so
// the loader changes nothing), landscape.
constexpr uint32_t kSheetFlags = 0x800 | 0x4 | 0x400 | 0x1000 | 0x2000 | 0x4000 | 0x1;

// One appearance, one part with one chained item; every field gets a value
// of its own so that a field read at a neighbour's place shows.
std::vector<uint8_t> HandMadeRecord() {
  Bytes r;
  // Head: A, P, I, pool bytes, body bytes.
  r.u16(1).u16(1).u16(2).u16(kPoolBytes).u32(kTables + kPoolBytes);
  // Appearance header: name, reserved, value, sheet artwork, blue, green,
  // red, reserved.
  r.u16(kName).u16(0).u32(0xFFFFFFFC).u32(0x01000456).u8(0x11).u8(0x22).u8(0x33).u8(0);
  // Appearance part entry: blue, green, red, reserved, artwork.
  r.u8(0x44).u8(0x55).u8(0x66).u8(0).u32(0x01000789);
  // Sheet header: description, width, height, sheets, sides, front, back,
  // flags.
  r.u16(kDesc).u32(10200).u32(13200).u16(3).u16(2).u16(kFront).u16(kBack).u32(kSheetFlags);
  // Part item: block, type, columns, rows, origin x/y, step x/y, margin
  // x/y, width, height, first chained item, flags (mode 1, disc, two-sided,
  // kind 2).
  r.u16(kBlock).u16(kType).u16(4).u16(5).u32(101).u32(102).u32(103).u32(104);
  r.u32(105).u32(106).u32(2400).u32(3600).u16(1).u32(0x1 | 0x4 | 0x80 | 0x200);
  // Offset entry x, y; centre-hole entry size, bleed; side names front, back.
  r.u32(7).u32(0xFFFFFFF8);
  r.u32(480).u32(24);
  r.u16(kFront).u16(kBack);
  // Chained item: flags, columns, rows, origin x/y, step x/y, next, owner.
  r.u32(0x2 | 0x20).u16(6).u16(7).u32(201).u32(202).u32(203).u32(204).u16(0).u16(0);
  // Pool.
  r.u16(0).w(u"S").w(u"B").w(u"T").w(u"F").w(u"K").w(u"D");
  return r.b;
}

class StockRecordGolden : public ::testing::Test {
 protected:
  void SetUp() override {
    bytes_ = HandMadeRecord();
    ASSERT_EQ(bytes_.size(), 12u + kTables + kPoolBytes);
    GXFILE f = gxOpenMem(bytes_.data(), static_cast<uint32_t>(bytes_.size()));
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(stkLoadStockFrom(f, &s_), 1);
    gxClose(f);
  }
  void TearDown() override { stkFreeStock(&s_); }
  const uint8_t* Tables() const { return bytes_.data() + 12; }

  std::vector<uint8_t> bytes_;
  LABELSTOCKSTR s_{};
};

TEST_F(StockRecordGolden, LoaderReadsEachFieldAtItsPlace) {
  EXPECT_EQ(s_.appearances, 1);
  EXPECT_EQ(s_.parts, 1);
  EXPECT_EQ(s_.items, 2);
  EXPECT_EQ(s_.poolBytes, kPoolBytes);
  EXPECT_EQ(s_.bodyBytes, kTables + kPoolBytes);
  EXPECT_EQ(s_.tableBytes, kTables);
  // Each table pointer lands where the hand layout put its part.
  EXPECT_EQ(s_.appearance, s_.tables + kAppearHead);
  EXPECT_EQ(s_.appearanceParts, s_.tables + kAppearPart);
  EXPECT_EQ(s_.sheet, s_.tables + kSheet);
  EXPECT_EQ(s_.partItems, s_.tables + kPart);
  EXPECT_EQ(s_.offsets, s_.tables + kOffset);
  EXPECT_EQ(s_.holes, s_.tables + kHole);
  EXPECT_EQ(s_.sideNames, s_.tables + kSideNames);
  EXPECT_EQ(s_.chained, s_.tables + kChain);

  // Appearance header and part entry.
  EXPECT_EQ(A(stkAppearanceName(&s_, 0)), "S");
  const STKAPPEARHEAD ah = stkReadAppearHead(s_.appearance);
  EXPECT_EQ(ah.name, kName);
  EXPECT_EQ(ah.value, 0xFFFFFFFCu);
  EXPECT_EQ(ah.art, 0x01000456u);
  EXPECT_EQ(ah.blue, 0x11);
  EXPECT_EQ(ah.green, 0x22);
  EXPECT_EQ(ah.red, 0x33);
  const STKAPPEARPART ap = stkReadAppearPart(s_.appearanceParts);
  EXPECT_EQ(ap.blue, 0x44);
  EXPECT_EQ(ap.green, 0x55);
  EXPECT_EQ(ap.red, 0x66);
  EXPECT_EQ(ap.art, 0x01000789u);
  EXPECT_EQ(stkStockPartColour(&s_, 0, 0), 0x665544u);

  // Sheet header, through the accessors and whole.
  EXPECT_EQ(stkPageWidth(&s_), 10200u);
  EXPECT_EQ(stkPageHeight(&s_), 13200u);
  EXPECT_EQ(stkSidesPerLabel(&s_), 2);
  EXPECT_EQ(stkSheetFlags(&s_), kSheetFlags);
  const STKSHEETHEAD sh = stkReadSheetHead(s_.sheet);
  EXPECT_EQ(sh.description, kDesc);
  EXPECT_EQ(sh.sheets, 3);
  EXPECT_EQ(sh.front, kFront);
  EXPECT_EQ(sh.back, kBack);
  EXPECT_EQ(A(stkGetString(&s_, sh.description)), "D");

  // Part item.
  EXPECT_EQ(A(stkPartBlockName(&s_, 0)), "B");
  EXPECT_EQ(A(stkPartTypeName(&s_, 0)), "T");
  EXPECT_EQ(stkPartFlags(&s_, 0), 0x1u | 0x4 | 0x80 | 0x200);
  const STKPARTITEM pi = stkReadPartItem(s_.partItems);
  EXPECT_EQ(pi.columns, 4);
  EXPECT_EQ(pi.rows, 5);
  EXPECT_EQ(pi.originX, 101u);
  EXPECT_EQ(pi.originY, 102u);
  EXPECT_EQ(pi.stepX, 103u);
  EXPECT_EQ(pi.stepY, 104u);
  EXPECT_EQ(pi.marginX, 105u);
  EXPECT_EQ(pi.marginY, 106u);
  EXPECT_EQ(pi.width, 2400u);
  EXPECT_EQ(pi.height, 3600u);
  EXPECT_EQ(pi.chain, 1);

  // Offset, centre-hole and side-name entries.
  const STKPAIR32 oe = stkReadPair32(s_.offsets);
  EXPECT_EQ(oe.a, 7u);
  EXPECT_EQ(static_cast<int32_t>(oe.b), -8);
  int32_t size = 0, bleed = 0;
  stkStockCentreHole(&s_, 0, &size, &bleed);
  EXPECT_EQ(size, 480);
  EXPECT_EQ(bleed, 24);
  const STKSIDENAMES sn = stkReadSideNames(s_.sideNames);
  EXPECT_EQ(A(stkGetString(&s_, sn.front)), "F");
  EXPECT_EQ(A(stkGetString(&s_, sn.back)), "K");

  // Chained item.
  const STKCHAINITEM ci = stkReadChainItem(s_.chained);
  EXPECT_EQ(ci.flags, 0x2u | 0x20);
  EXPECT_EQ(ci.columns, 6);
  EXPECT_EQ(ci.rows, 7);
  EXPECT_EQ(ci.originX, 201u);
  EXPECT_EQ(ci.originY, 202u);
  EXPECT_EQ(ci.stepX, 203u);
  EXPECT_EQ(ci.stepY, 204u);
  EXPECT_EQ(ci.next, 0);
  EXPECT_EQ(ci.owner, 0);
}

// Each part, read and written back through its field list, gives the hand
// laid bytes again (reserved bytes included).
template <typename R>
std::vector<uint8_t> Rewrite(const uint8_t* p, uint32_t bytes, void (*read)(gxle::Reader&, R&),
                             void (*write)(gxle::Writer&, const R&)) {
  R r{};
  gxle::Reader in(p, bytes);
  read(in, r);
  std::vector<uint8_t> out(bytes, 0xCD);
  gxle::Writer w(out.data(), out.size());
  write(w, r);
  return out;
}

TEST_F(StockRecordGolden, WriterGivesTheSameBytes) {
  struct Case {
    const char* part;
    uint32_t at, bytes;
    std::vector<uint8_t> (*rewrite)(const uint8_t*);
  };
  const Case cases[] = {
      {"record head", 0, 12,
       [](const uint8_t* p) {
         return Rewrite<STKRECORDHEAD>(p, STK_HEAD_BYTES, &stkRecordHeadFields<gxle::Reader, STKRECORDHEAD>,
                                       &stkRecordHeadFields<gxle::Writer, const STKRECORDHEAD>);
       }},
      {"appearance header", 12 + kAppearHead, 16,
       [](const uint8_t* p) {
         return Rewrite<STKAPPEARHEAD>(p, STK_APPEAR_HEAD_BYTES, &stkAppearHeadFields<gxle::Reader, STKAPPEARHEAD>,
                                       &stkAppearHeadFields<gxle::Writer, const STKAPPEARHEAD>);
       }},
      {"appearance part entry", 12 + kAppearPart, 8,
       [](const uint8_t* p) {
         return Rewrite<STKAPPEARPART>(p, STK_APPEAR_PART_BYTES, &stkAppearPartFields<gxle::Reader, STKAPPEARPART>,
                                       &stkAppearPartFields<gxle::Writer, const STKAPPEARPART>);
       }},
      {"sheet header", 12 + kSheet, 22,
       [](const uint8_t* p) {
         return Rewrite<STKSHEETHEAD>(p, STK_SHEET_BYTES, &stkSheetHeadFields<gxle::Reader, STKSHEETHEAD>,
                                      &stkSheetHeadFields<gxle::Writer, const STKSHEETHEAD>);
       }},
      {"part item", 12 + kPart, 46,
       [](const uint8_t* p) {
         return Rewrite<STKPARTITEM>(p, STK_PART_BYTES, &stkPartItemFields<gxle::Reader, STKPARTITEM>,
                                     &stkPartItemFields<gxle::Writer, const STKPARTITEM>);
       }},
      {"offset entry", 12 + kOffset, 8,
       [](const uint8_t* p) {
         return Rewrite<STKPAIR32>(p, STK_OFFSET_BYTES, &stkPair32Fields<gxle::Reader, STKPAIR32>,
                                   &stkPair32Fields<gxle::Writer, const STKPAIR32>);
       }},
      {"centre-hole entry", 12 + kHole, 8,
       [](const uint8_t* p) {
         return Rewrite<STKPAIR32>(p, STK_HOLE_BYTES, &stkPair32Fields<gxle::Reader, STKPAIR32>,
                                   &stkPair32Fields<gxle::Writer, const STKPAIR32>);
       }},
      {"side names", 12 + kSideNames, 4,
       [](const uint8_t* p) {
         return Rewrite<STKSIDENAMES>(p, STK_SIDENAME_BYTES, &stkSideNameFields<gxle::Reader, STKSIDENAMES>,
                                      &stkSideNameFields<gxle::Writer, const STKSIDENAMES>);
       }},
      {"chained item", 12 + kChain, 28,
       [](const uint8_t* p) {
         return Rewrite<STKCHAINITEM>(p, STK_CHAIN_BYTES, &stkChainItemFields<gxle::Reader, STKCHAINITEM>,
                                      &stkChainItemFields<gxle::Writer, const STKCHAINITEM>);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.part);
    const std::vector<uint8_t> want(bytes_.begin() + c.at, bytes_.begin() + c.at + c.bytes);
    EXPECT_EQ(c.rewrite(bytes_.data() + c.at), want);
  }
}

}  // namespace
