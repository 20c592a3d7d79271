// Object records against bytes laid out by hand from the record tables:
// every field of a type record gets a value of its own, so a writer that
// puts two fields in each other's place (and a reader that does the same)
// no longer passes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "canvas/objects.h"
#include "canvas/objtypes.h"
#include "canvas/paint.h"
#include "gxmemman/fvb.h"
#include "gxmemman/pool.h"
#include "gxmemman/stream.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "gxwin/picture.h"
#include "store/fmtrecords.h"
#include "text/fmttables.h"
#include "store/objrecords.h"
#include "store/tests/storetest.h"
#include "text/framestore.h"
#include "text/layout.h"
#include "text/tablegrid.h"
#include "text/textstore.h"
#include "doc/document.h"
#include "doc/view.h"

extern const GXRESTABLE gxres_kvl;

namespace {

using storetest::Bytes;
using storetest::Contents;

// Little-endian bytes, field by field.
struct Golden {
  Bytes b;
  Golden& u8(uint8_t v) {
    b.push_back(v);
    return *this;
  }
  Golden& u16(uint16_t v) {
    storetest::Put16(b, v);
    return *this;
  }
  Golden& i16(int16_t v) { return u16(static_cast<uint16_t>(v)); }
  Golden& u32(uint32_t v) {
    storetest::Put32(b, v);
    return *this;
  }
  Golden& i32(int32_t v) { return u32(static_cast<uint32_t>(v)); }
  Golden& text(std::u16string_view s) {
    for (char16_t c : s) u16(c);
    return *this;
  }
  Golden& shade(const SHADESTR& s) { return u8(s.reserved).u8(s.kind).u8(s.value1).u8(s.value2).u8(s.color1).u8(s.color2); }
  Golden& line(const BORDERLINESTR& l) { return u8(l.kind).u8(l.color).u16(l.width[0]).u16(l.width[1]).u16(l.width[2]); }
  // Four side lines, the border word, the shade: 40 bytes.
  Golden& cellBorder(const CELLBORDERSTR& c) {
    for (const BORDERLINESTR& l : c.sides) line(l);
    return u16(c.freeWord).shade(c.shade);
  }
  // The marker and the 24-byte head of an object at (10, 20), 3000 x 1500,
  // on no page, with no design, block or layout.
  Golden& head(uint16_t type, uint16_t flags) {
    u8(0).u16(type).u16(flags).i16(10).i16(20).i16(3000).i16(1500).i16(-1).i16(0);
    return u16(0).u16(0).u16(0).u16(0);
  }
  Golden& margins() { return i16(1).i16(2).i16(3).i16(4); }
  Golden& borderWidths() { return i16(5).i16(6).i16(7).i16(8); }
};

class ObjGolden : public ::testing::Test {
 protected:
  void SetUp() override {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    gxScriptClear();
    doc_.pools[0] = vpCreatePool(0, 0, 4096, 1024, 1);
    auto* colours = static_cast<GXCOLORTAB*>(vpAlloc(doc_.pools[0], 12 * sizeof(GXCOLORTAB)));
    for (int i = 0; i < 12; ++i) colours[i].flags = 0x21;
    doc_.colours.entries = colours;
    doc_.colours.count = 12;
    auto* borders = static_cast<CELLBORDERSTR*>(vpAlloc(doc_.pools[0], 3 * sizeof(CELLBORDERSTR)));
    for (int i = 0; i < 3; ++i) borders[i].freeWord = 1;
    doc_.cellBorders.entries = borders;
    doc_.cellBorders.count = 3;
    doc_.charFormats.entries = static_cast<CHARFMTSTR*>(vpAlloc(doc_.pools[0], 3 * sizeof(CHARFMTSTR)));
    doc_.charFormats.count = 3;
    doc_.paraFormats.entries = static_cast<PARAFMTSTR*>(vpAlloc(doc_.pools[0], sizeof(PARAFMTSTR)));
    doc_.paraFormats.count = 1;
    doc_.fonts.entries = static_cast<DOCFONTSTR*>(vpAlloc(doc_.pools[0], 2 * sizeof(DOCFONTSTR)));
    doc_.fonts.count = 2;
    doc_.bodyEncoding = 1;
    doc_.bodyMajor = 8;
    doc_.bodyMinor = 3;
  }
  void TearDown() override { vpFreePool(doc_.pools[0]); }

  OBJECTSTR* Make(uint8_t type) {
    OBJECTSTR* o = objAllocate(&doc_, type);
    o->x = 10;
    o->y = 20;
    o->width = 3000;
    o->height = 1500;
    return o;
  }
  static void Common(OBJECTSTR* o) {
    o->marginLeft = 1;
    o->marginTop = 2;
    o->marginRight = 3;
    o->marginBottom = 4;
  }
  static void Widths(int16_t* insets) {
    for (int i = 0; i < 4; ++i) insets[i] = static_cast<int16_t>(5 + i);
  }
  static CELLBORDERSTR Border() {
    CELLBORDERSTR c{};
    for (int k = 0; k < 4; ++k)
      c.sides[k] = BORDERLINESTR{1, static_cast<uint8_t>(k + 1),
                                 {static_cast<uint16_t>(10 + k), static_cast<uint16_t>(20 + k), static_cast<uint16_t>(30 + k)}};
    c.freeWord = 0x0102;
    c.shade = SHADESTR{0, 2, 100, 90, 5, 6};
    return c;
  }
  char16_t* Text(std::u16string_view s) {
    auto* t = static_cast<char16_t*>(vpAlloc(doc_.pools[0], static_cast<uint32_t>(s.size() + 1) * 2));
    std::memcpy(t, s.data(), s.size() * 2);
    return t;
  }

  // Writes with a versioned data block behind everything; *blockAt is
  // where the block starts (the stream bytes end there).
  Bytes Write(OBJECTSTR* object, size_t* blockAt) {
    GXFILE mem = gxOpen(nullptr, "wm");
    EXPECT_EQ(gxFVBCreate(mem, OBJ_FVB_ID, 4), 1);
    EXPECT_EQ(docWriteObject(&doc_, object, mem), 1);
    *blockAt = static_cast<size_t>(gxTell(mem));
    EXPECT_GT(gxFVBWriteHeader(mem, OBJ_FVB_ID), 0);
    Bytes b = Contents(mem);
    gxClose(mem);
    return b;
  }
  // The data of one version that the block keeps for a stream position.
  static Bytes BlockData(const Bytes& written, size_t blockAt, size_t at, uint32_t n, int32_t version) {
    Bytes copy(written);
    GXFILE mem = gxOpenMem(copy.data(), static_cast<uint32_t>(copy.size()));
    gxSeek(mem, static_cast<int64_t>(blockAt), SEEK_SET);
    EXPECT_EQ(gxFVBReadHeader(mem, OBJ_FVB_ID, 4), 1);
    gxSeek(mem, static_cast<int64_t>(at), SEEK_SET);
    Bytes out(n, 0xEE);
    EXPECT_GT(gxFVBRead(out.data(), n, 1, mem, OBJ_FVB_ID, version), 0);
    gxFVBCloseHeaders(mem, OBJ_FVB_ID);
    gxClose(mem);
    return out;
  }
  static Bytes Slice(const Bytes& b, size_t from, size_t to) {
    return to <= b.size() && from <= to ? Bytes(b.begin() + from, b.begin() + to) : Bytes{};
  }

  DOCUMENTSTR doc_{};
};

TEST_F(ObjGolden, Table) {
  auto* t = static_cast<TABLEOBJSTR*>(Make(OBJ_TABLE));
  Common(t);
  t->word = 0x77;
  t->wordA = 0x1234;
  t->wordB = 0x5678;
  t->grid = txtAllocTableGrid(&doc_, 1, 1);
  ASSERT_NE(t->grid, nullptr);
  t->grid->ownerKind = TG_OWNER_TABLE;
  t->grid->owner = t;
  t->grid->width = 2800;
  TABLEROWSTR& row = t->grid->rowArray[0];
  row.cellCount = 1;
  row.minHeight = 8;     // row word 1
  row.top = 5;           // row word 2
  row.spare = 99;        // row word 3: not stored
  row.layoutEntry = 10;
  row.left = 6;
  row.height = 7;        // row word 4
  row.options = 9;       // row word 5
  row.topBorder = 11;    // row word 6
  row.bottomBorder = 12; // row word 7
  docLinkTableRows(t->grid);
  TABLECELLSTR& cell = t->grid->cellArray[0];
  cell.flags = 0x8010;  // bit 15 is not stored; kind 0: nothing follows
  cell.border = 1;
  cell.x = 13;
  cell.width = 14;
  cell.contentHeight = 15;
  for (int k = 0; k < 4; ++k) cell.margins[k] = static_cast<int16_t>(16 + k);

  size_t blockAt = 0;
  const Bytes b = Write(t, &blockAt);
  Golden g;
  g.head(OBJ_TABLE, 0).margins().u16(0).u16(0x77).u16(0x1234).u16(0x5678);
  g.i16(1).i16(1).i16(2800);                                               // grid head: rows, cells, width
  g.i16(1).i16(5).i16(6).i16(7).i16(8).i16(9).i16(10).i16(11).i16(12);    // row
  g.u16(0x0010).i16(1).i16(13).i16(14).i16(15).i16(16).i16(17).i16(18).i16(19);  // cell: extents as two i32
  EXPECT_EQ(Slice(b, 0, blockAt), g.b);
  objFree(&doc_, t);
}

// A table taller than the head's i16 height: the head holds 0x7FFF, the
// largest it can; the rest of the record is as for any table.
TEST_F(ObjGolden, TableTallerThanItsHead) {
  auto* t = static_cast<TABLEOBJSTR*>(Make(OBJ_TABLE));
  Common(t);
  t->height = 40006;
  t->grid = txtAllocTableGrid(&doc_, 2, 2);
  ASSERT_NE(t->grid, nullptr);
  t->grid->ownerKind = TG_OWNER_TABLE;
  t->grid->owner = t;
  t->grid->width = 2800;
  for (int r = 0; r < 2; ++r) {
    TABLEROWSTR& row = t->grid->rowArray[r];
    row.cellCount = 1;
    row.minHeight = 360;
    row.top = static_cast<int16_t>(r * 20000);
    row.height = 20000;
  }
  docLinkTableRows(t->grid);
  for (int c = 0; c < 2; ++c) {
    t->grid->cellArray[c].border = 1;
    t->grid->cellArray[c].width = 2800;
  }
  size_t blockAt = 0;
  const Bytes b = Write(t, &blockAt);
  Golden g;
  g.u8(0).u16(OBJ_TABLE).u16(0).i16(10).i16(20).i16(3000).i16(0x7FFF).i16(-1).i16(0);
  g.u16(0).u16(0).u16(0).u16(0);
  g.margins().u16(0).u16(0).u16(0).u16(0);
  g.i16(2).i16(2).i16(2800);
  for (int r = 0; r < 2; ++r) g.i16(1).i16(static_cast<int16_t>(r * 20000)).i16(0).i16(20000).i16(360).i16(0).i16(0).i16(0).i16(0);
  for (int c = 0; c < 2; ++c) g.u16(0).i16(1).i16(0).i16(2800).i16(0).i16(0).i16(0).i16(0).i16(0);
  EXPECT_EQ(Slice(b, 0, blockAt), g.b);
  objFree(&doc_, t);
}

TEST_F(ObjGolden, GroupWithItsRuleAndMember) {
  auto* grp = static_cast<GROUPSTR*>(Make(OBJ_GROUP));
  Common(grp);
  grp->byteA = 0x11;
  grp->byteB = 0x22;
  grp->valueC = 0x0333;
  grp->valueD = 0x0444;
  grp->valueE = -5;
  grp->wordF = 0x0666;
  grp->wordG = 0x0777;
  auto* line = static_cast<LINEOBJSTR*>(Make(OBJ_LINE));
  line->colour = 3;
  line->word = 0xABCD;
  line->previous = grp;
  grp->firstMember = line;
  grp->memberCount = 1;
  grp->anchors = static_cast<GROUPANCHORSTR*>(vpAlloc(doc_.pools[0], sizeof(GROUPANCHORSTR)));
  grp->anchors[0].member = line;
  for (int e = 0; e < 4; ++e) {
    grp->anchors[0].rules[e][0] = 40 + e;  // mode
    grp->anchors[0].rules[e][1] = 50 + e;  // reference member
    grp->anchors[0].rules[e][2] = 60 + e;  // value
  }

  size_t blockAt = 0;
  const Bytes b = Write(grp, &blockAt);
  Golden g;
  g.head(OBJ_GROUP, 0).margins().i16(1).i16(1).u8(0x11).u8(0x22).i16(0x0333).i16(0x0444).i16(-5);
  g.u16(0x0666).u16(0x0777);
  g.i16(0);  // the rule's member: the first of the chain
  for (int e = 0; e < 4; ++e) g.i16(static_cast<int16_t>(40 + e)).i16(static_cast<int16_t>(50 + e)).i16(static_cast<int16_t>(60 + e));
  g.head(OBJ_LINE, 0).u8(3).u8(0).u16(0xABCD);
  EXPECT_EQ(Slice(b, 0, blockAt), g.b);
  objFree(&doc_, grp);
}

// A line that design fitting left at the far corner of the page range (a
// design whose objects lie beyond its extent): the head's place and size at
// the ends of the 16-bit range, as they stand.
TEST_F(ObjGolden, LineAtTheEndsOfThePageRange) {
  auto* line = static_cast<LINEOBJSTR*>(Make(OBJ_LINE));
  line->x = INT16_MAX;
  line->y = INT16_MIN;
  line->width = INT16_MAX;
  line->height = 0;
  line->colour = 2;
  line->word = 5;
  size_t blockAt = 0;
  const Bytes b = Write(line, &blockAt);
  Golden g;
  g.u8(0).u16(OBJ_LINE).u16(0).u16(0x7FFF).u16(0x8000).u16(0x7FFF).u16(0).i16(-1).i16(0);
  g.u16(0).u16(0).u16(0).u16(0);
  g.u8(2).u8(0).u16(5);
  EXPECT_EQ(Slice(b, 0, blockAt), g.b);
  objFree(&doc_, line);
}

TEST_F(ObjGolden, TextFrame) {
  auto* f = static_cast<TEXTFRAMESTR*>(Make(OBJ_TEXTFRAME));
  Common(f);
  Widths(f->insets);
  f->border = Border();
  f->widthMode = 1;
  f->heightMode = 3;
  for (int i = 0; i < 5; ++i) f->attrWords[i] = 101 + i;
  f->rotation = 27000;
  f->content = OBJROTRECT{201, 202, 203, 204};
  f->wordA = 0x1234;
  f->wordB = 0x8765;
  f->attrs.flags = 0x0021;
  f->attrs.shade1 = SHADESTR{0, 3, 100, 80, 7, 8};
  f->attrs.shade2 = SHADESTR{0, 1, 70, 60, 9, 10};
  for (int i = 0; i < 4; ++i) f->attrs.values[i] = static_cast<uint16_t>(0x31 + i);
  f->attrs.trailing[0] = 0x1111;
  f->attrs.trailing[1] = 0x2222;
  auto* store = static_cast<TEXTSTORESTR*>(vpAlloc(doc_.pools[0], sizeof(TEXTSTORESTR)));
  const RECT rect{0, 0, 2000, 1000};
  ASSERT_EQ(txtInitStore(&doc_, store, TS_KIND_FRAME, &rect, 1, f, 0), 1);
  store->spare = 0x01020304;
  f->store = store;

  size_t blockAt = 0;
  const Bytes b = Write(f, &blockAt);
  Golden g;
  g.head(OBJ_TEXTFRAME, 0).margins().borderWidths().cellBorder(Border());
  g.u16(0x0301);                        // 56: width mode, height mode
  g.i16(102).i16(104).i16(101);         // 58: attribute words 2, 4, 1
  g.u16(27000);                         // 64: rotation
  g.i16(201).i16(202).i16(203).i16(204);  // 66: content rectangle
  g.i16(0);                             // 74: layout entry
  g.i16(103).i16(105);                  // 76: attribute words 3, 5
  g.u16(0).u16(0).u16(0).u16(0);        // 80: reserved; the no-text switch clear
  g.i32(0x01020304);                    // 88: the store's value
  g.u16(0x0021).shade(f->attrs.shade1).shade(f->attrs.shade2);  // 92: frame attributes
  g.u16(0x31).u16(0x32).u16(0x33).u16(0x34);
  g.u16(0x1234).u16(0x8765);            // 114: frame words A and B
  ASSERT_EQ(g.b.size(), 25u + 118);
  EXPECT_EQ(Slice(b, 0, g.b.size()), g.b);  // the text store record follows
  EXPECT_EQ(BlockData(b, blockAt, g.b.size(), 4, 0), (Golden{}.u16(0x1111).u16(0x2222).b));
  objFree(&doc_, f);
}

// A frame read from a record laid out by hand takes the alignment of its
// paragraphs of alignment 4 (fitting bits 3-4), the clipping of its text
// (width fit mode 4) and its outline style (fitting bits 14-15) from the
// 16-bit fitting word at offset 56, never from the navigation number at
// offset 62: each case puts into the other field the bits that would ask
// for something else.
TEST_F(ObjGolden, TextFrameFittingWordDrivesAlignmentClipAndOutline) {
  struct Case {
    const char* name;
    uint16_t fitting;
    int16_t navigation;
    int32_t alignment, clipped;
    COLORREF outside;  // the pixel just left of the content rectangle
  } cases[] = {
      // width mode 4 and alignment 1 (right) in the low byte, outline
      // style 2 (three-dimensional) in the top bits; the navigation number
      // 0x13 would read as centre, mode 3 and style 0.
      {"fitting word asks", 0x800C, 0x13, 1, 1, 0x000000},
      // All zero in the fitting word; the navigation number 0x800C would
      // read as right, mode 4 and style 2.
      {"navigation number only", 0x0000, static_cast<int16_t>(0x800C), 0, 0, 0xC0C0C0},
      {"height fitting beside style 0", 0x0102, static_cast<int16_t>(0xC01C), 0, 0, 0xC0C0C0},
  };
  doc_.paraFormats.entries[0].flags = 4;  // alignment by frame
  for (const Case& k : cases) {
    Golden g;
    // Head: marker, type, flags, at (100, 100), 400 x 200, on no page.
    g.u8(0).u16(OBJ_TEXTFRAME).u16(0).i16(100).i16(100).i16(400).i16(200).i16(-1).i16(0);
    g.u16(0).u16(0).u16(0).u16(0);
    g.i16(0).i16(0).i16(0).i16(0);        // 0: margins
    g.i16(0).i16(0).i16(0).i16(0);        // 8: border widths
    g.cellBorder(CELLBORDERSTR{});        // 16: no side lines, no fill
    g.u16(k.fitting);                     // 56: width mode, height mode
    g.i16(0).i16(0).i16(k.navigation);    // 58: attribute words 2, 4, 1
    g.u16(0);                             // 64: rotation
    g.i16(0).i16(0).i16(400).i16(200);    // 66: content rectangle
    g.i16(0);                             // 74: layout entry
    g.i16(0).i16(0);                      // 76: attribute words 3, 5
    g.u16(0).u16(0).u16(1).u16(0);        // 80: reserved; the no-text switch set
    g.i32(0);                             // 88: the store's value
    g.u16(1).shade(SHADESTR{}).shade(SHADESTR{}).u16(0).u16(0).i16(0).i16(0);  // 92: frame attributes
    g.u16(0).u16(0);                      // 114: frame words A and B
    ASSERT_EQ(g.b.size(), 25u + 118);
    GXFILE mem = gxOpenMem(g.b.data(), static_cast<uint32_t>(g.b.size()));
    auto* f = static_cast<TEXTFRAMESTR*>(docReadObject(&doc_, mem, u""));
    gxClose(mem);
    ASSERT_NE(f, nullptr) << k.name;
    ASSERT_NE(f->store, nullptr) << k.name;
    EXPECT_EQ(f->attrWords[0], k.navigation) << k.name;

    EXPECT_EQ(txtEffectiveAlignment(&doc_, f->store, f->store->first, 0, 0), k.alignment) << k.name;
    RECT clip{};
    EXPECT_EQ(viewGetEntryClipRect(f->store, &clip, 0, 1), k.clipped) << k.name;

    // Drawn on screen with frame outlines shown, one design unit a pixel:
    // style 0 puts a silver pixel just outside the content, style 2 the
    // black inner edge of the three-dimensional border.
    VIEWSTR view{};
    view.document = &doc_;
    view.optionFlags = VIEWF_FRAME_BOUNDS_A;
    HDC dc = gxGetDIBDC(600, 400);
    gxSetDCLogPixels(dc, 1200, 1200);
    gxSetMapMode(dc, GX_MM_TEXT);
    EXPECT_EQ(objDrawFrameBackground(&doc_, f, &view, dc, 0), 1) << k.name;
    EXPECT_EQ(gxGetPixel(dc, 99, 200), k.outside) << k.name;
    EXPECT_EQ(gxGetPixel(dc, 200, 200), 0xFFFFFFu) << k.name;  // inside stays paper
    gxDeleteDC(dc);
    objFree(&doc_, f);
  }
  objFreeDrawCaches();
}

TEST_F(ObjGolden, TextEffect) {
  auto* e = static_cast<TEXTEFFECTSTR*>(Make(OBJ_TEXTEFFECT));
  Common(e);
  Widths(e->insets);
  e->border = Border();
  e->rotation = 301;
  e->content = OBJROTRECT{302, 303, 304, 305};
  e->font = 1;
  e->size = 0x0A0A;
  e->mode = 0x0B;
  e->alignment = 0x0C;
  e->legacyEffect = 9;  // written 0: the effect holds its envelopes
  e->style = 0x0D0D;
  e->lineColour = 3;
  e->appearance.outlineColour = 4;
  e->appearance.outlineWidth = 0x0E0E;
  e->appearance.flags = 0x0F;
  e->spare = 0x10;
  e->appearance.textFill = SHADESTR{0, 1, 11, 12, 1, 2};
  e->appearance.shadowFill = SHADESTR{0, 2, 21, 22, 3, 4};
  e->backFill = SHADESTR{0, 3, 31, 32, 5, 6};
  e->appearance.shadowDx = 0x11223344;
  e->appearance.shadowDy = -2;
  e->envelopeId = 0x1414;
  e->lineWidth = 0x1515;
  e->alpha[0] = 0x1616;
  e->alpha[1] = 0x1717;
  e->text = Text(u"Disc");
  e->secondText = Text(u"Two");
  e->envelope = static_cast<GXENVELOPE*>(vpAlloc(doc_.pools[0], sizeof(GXENVELOPE)));
  e->envelopeCount = 1;

  size_t blockAt = 0;
  const Bytes b = Write(e, &blockAt);
  Golden g;
  g.head(OBJ_TEXTEFFECT, 0).margins().borderWidths().cellBorder(Border());
  g.i16(301).i16(302).i16(303).i16(304).i16(305);  // 56: rotation and frame
  g.u16(1).u16(0x0A0A).u8(0x0B).u8(0x0C);          // 66: font, size, mode, alignment
  g.u16(0).u16(0x0D0D).u8(3).u8(4).u16(0x0E0E);    // 72: legacy number, style, pen and outline colours, outline width
  g.u8(0x0F).u8(0x10).shade(e->appearance.textFill).shade(e->appearance.shadowFill).shade(e->backFill);
  g.i32(0x11223344).i32(-2);                       // 100: shadow offsets
  g.u16(4 + 1 + 3).u16(0x1414).u8(1).u8(0);        // 108: length, envelope id, envelope count, 0
  g.u16(0x1515).u16(0x1616).u16(0x1717);           // 114: pen width, transparencies
  ASSERT_EQ(g.b.size(), 25u + 120);
  g.text(u"Disc").u16(0).text(u"Two");
  g.u16(18);                                       // the envelope: entry size, one entry
  for (int k = 0; k < 9; ++k) g.u16(0);
  EXPECT_EQ(Slice(b, 0, g.b.size()), g.b);
  objFree(&doc_, e);
}

TEST_F(ObjGolden, Barcode) {
  auto* bc = static_cast<BARCODESTR*>(Make(OBJ_BARCODE));
  Common(bc);
  Widths(bc->insets);
  for (int i = 0; i < 12; ++i) bc->settings[i] = static_cast<int16_t>(0x101 + i);
  for (int i = 0; i < 6; ++i) bc->values[i] = 0x01010101 * (i + 1);
  bc->shade = SHADESTR{0, 2, 100, 50, 3, 4};
  bc->word = 0x4242;
  // Value 5 holds the angle and the area the content rectangle.
  bc->rotation = 0x05050505;
  bc->content = OBJROTRECT{71, 72, 73, 74};
  bc->text = Text(u"12345");

  size_t blockAt = 0;
  const Bytes b = Write(bc, &blockAt);
  Golden g;
  g.head(OBJ_BARCODE, 0);
  for (int i = 0; i < 5; ++i) g.i16(static_cast<int16_t>(0x101 + i));  // 0: settings 1 to 5
  g.i32(0x01010101).i32(0x02020202);                                  // 10: values 1 and 2
  g.i16(0x106).i16(0x107);                                            // 18: settings 6 and 7
  g.i32(0x03030303).i32(0x04040404).i32(0x05050505);                  // 22: values 3 to 5
  g.u16(5).i16(0x108).i32(0x06060606).i16(0x109).i16(0x10A);          // 34: length, setting 8, value 6, settings 9, 10
  ASSERT_EQ(g.b.size(), 25u + 46);
  g.text(u"12345");
  EXPECT_EQ(Slice(b, 0, blockAt), g.b);
  Golden extra;
  extra.margins().borderWidths().shade(bc->shade).u16(0x4242).i16(0x10B).i16(0x10C);
  extra.i16(71).i16(72).i16(73).i16(74);
  ASSERT_EQ(extra.b.size(), 36u);
  EXPECT_EQ(BlockData(b, blockAt, g.b.size(), 36, 4), extra.b);
  objFree(&doc_, bc);
}

TEST_F(ObjGolden, CircularText) {
  auto* c = static_cast<CIRCTEXTSTR*>(Make(OBJ_CIRCTEXT));
  Common(c);
  Widths(c->insets);
  c->valueA = 0x0A0B0C0D;
  for (int i = 0; i < 7; ++i) c->settings[i] = static_cast<int16_t>(0x201 + i);
  c->charFormat = 2;
  c->line = BORDERLINESTR{1, 2, {17, 33, 50}};
  c->shade = SHADESTR{0, 2, 90, 80, 3, 4};
  c->attrs.flags = 0x0021;
  c->attrs.shade1 = SHADESTR{0, 1, 100, 100, 5, 6};
  c->attrs.shade2 = SHADESTR{0, 0, 100, 100, 0, 7};
  for (int i = 0; i < 4; ++i) c->attrs.values[i] = static_cast<uint16_t>(0x41 + i);
  c->attrs.trailing[0] = 0x3333;
  c->attrs.trailing[1] = 0x4444;
  c->text = Text(u"Round");
  c->secondText = Text(u"Two");
  c->thirdText = Text(u"Third");

  size_t blockAt = 0;
  const Bytes b = Write(c, &blockAt);
  Golden g;
  g.head(OBJ_CIRCTEXT, 0).margins().borderWidths();
  g.i32(0x0A0B0C0D).i16(0x201).i16(0x202).u16(2).i16(0x203);  // 16: value A, settings 1, 2, format, setting 3
  g.u16(5).u16(3).u16(0).u16(5);                             // 28: lengths: text, second, legacy, third
  g.line(c->line).shade(c->shade);                           // 36: line, 44: shade
  g.u16(0x0021).shade(c->attrs.shade1).shade(c->attrs.shade2);  // 50: frame attributes
  g.u16(0x41).u16(0x42).u16(0x43).u16(0x44);
  g.i16(0x204).i16(0x205).i16(0x206).i16(0x207);             // 72: settings 4 to 7
  ASSERT_EQ(g.b.size(), 25u + 80);
  g.text(u"Round").text(u"Two").text(u"Third");
  EXPECT_EQ(Slice(b, 0, blockAt), g.b);
  EXPECT_EQ(BlockData(b, blockAt, g.b.size(), 4, 0), (Golden{}.u16(0x3333).u16(0x4444).b));
  objFree(&doc_, c);
}

TEST_F(ObjGolden, LinkedPicture) {
  auto* p = static_cast<PICTURESTR*>(Make(OBJ_PICTURE));
  Common(p);
  Widths(p->insets);
  p->border = Border();
  p->picture = static_cast<GXPICSTR*>(vpAlloc(doc_.pools[0], sizeof(GXPICSTR)));
  GXPICSTR* pic = p->picture;
  const std::u16string path = u"/nowhere/art.png";
  std::memcpy(pic->fileName, path.c_str(), (path.size() + 1) * 2);
  pic->flags = 0x0002;
  for (int i = 0; i < 4; ++i) pic->crop[i] = 601 + i;
  pic->naturalWidth = 640;
  pic->naturalHeight = 480;
  pic->colour2 = 0x00123456;
  pic->displayFlags = 0x01F7;  // only 0x70 is stored
  p->missingFile = 1;
  p->byteA = 0x51;
  p->byteB = 0x52;
  p->colour1 = 3;
  p->colour2 = 5;
  p->pictureX = 701;
  p->pictureY = 702;
  p->pictureWidth = 703;
  p->pictureHeight = 704;
  p->rotation = 900;
  p->wordA = 0x0A01;
  p->wordB = 0x0B01;
  p->wordD = 0x0D01;
  p->wordE = 0x0E01;
  p->wordF = 0x0F01;
  p->options = 0xF7FF;  // only 0x7000 is stored

  size_t blockAt = 0;
  const Bytes b = Write(p, &blockAt);
  Golden g;
  g.head(OBJ_PICTURE, 0x1000).margins().borderWidths().cellBorder(Border());
  g.u16(0x0002 | 0x1000 | 0x0400 | 0x4000);             // 56: flag word, missing file
  g.u8(0x51).u8(0x52).u8(3).u8(5);                       // 58: bytes A, B, colours
  g.i16(601).i16(602).i16(603).i16(604);                 // 62: picture values 1 to 4
  g.i32(static_cast<int32_t>(path.size() + 1));          // 70: path units with the terminator
  g.i16(701).i16(702).i16(703).i16(704);                 // 74: placement
  g.u16(900).u16(0x0A01).u16(640).u16(480).u16(0x0B01);  // 82: rotation, word A, natural size, word B
  g.u32(0x00123456).u16(0x70).u16(0x0D01);               // 92: second colour, word C, word D
  g.u16(0x7000).u16(0x0E01).u16(0x0F01);                 // 100: object flags, words E and F
  ASSERT_EQ(g.b.size(), 25u + 106);
  g.text(path).u16(0);
  EXPECT_EQ(Slice(b, 0, blockAt), g.b);
  objFree(&doc_, p);
}

}  // namespace
