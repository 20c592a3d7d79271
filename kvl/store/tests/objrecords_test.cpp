// Object records: golden bytes, round trips, record sizes by body version,
// colour marks and damaged records.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "canvas/effect.h"
#include "canvas/objects.h"
#include "canvas/objtypes.h"
#include "doc/objmarks.h"
#include "gxmemman/fvb.h"
#include "gxmemman/pool.h"
#include "gxmemman/stream.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "text/fmttables.h"
#include "store/frameattrs.h"
#include "store/objrecords.h"
#include "store/tests/storetest.h"
#include "text/charfmt.h"
#include "text/framestore.h"
#include "text/tablegrid.h"
#include "text/textstore.h"
#include "gxwin/ole.h"
#include "doc/document.h"

extern const GXRESTABLE gxres_kvl;

namespace {

using storetest::Bytes;
using storetest::Contents;
using storetest::Put16;

class ObjRecords : public ::testing::Test {
 protected:
  void SetUp() override {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    gxScriptClear();
    doc_.pools[0] = vpCreatePool(0, 0, 4096, 1024, 1);
    // Twelve colours, all marked free as a body write begins; three cell
    // borders, marked free.
    auto* colours = static_cast<GXCOLORTAB*>(vpAlloc(doc_.pools[0], 12 * sizeof(GXCOLORTAB)));
    for (int i = 0; i < 12; ++i) colours[i].flags = 0x21;
    doc_.colours.entries = colours;
    doc_.colours.count = 12;
    auto* borders = static_cast<CELLBORDERSTR*>(vpAlloc(doc_.pools[0], 3 * sizeof(CELLBORDERSTR)));
    for (int i = 0; i < 3; ++i) borders[i].freeWord = 1;
    doc_.cellBorders.entries = borders;
    doc_.cellBorders.count = 3;
    // Texts are read with one character and one paragraph format, and a
    // font, in the tables.
    doc_.charFormats.entries = static_cast<CHARFMTSTR*>(vpAlloc(doc_.pools[0], sizeof(CHARFMTSTR)));
    doc_.charFormats.count = 1;
    doc_.paraFormats.entries = static_cast<PARAFMTSTR*>(vpAlloc(doc_.pools[0], sizeof(PARAFMTSTR)));
    doc_.paraFormats.count = 1;
    doc_.fonts.entries = static_cast<DOCFONTSTR*>(vpAlloc(doc_.pools[0], 2 * sizeof(DOCFONTSTR)));
    doc_.fonts.count = 2;
    doc_.bodyEncoding = 1;
    SetVersion(8, 3);
  }
  void TearDown() override {
    vpFreePool(doc_.pools[0]);
  }

  // The body version being read, as the body reader holds it.
  void SetVersion(int32_t major, int32_t minor) {
    doc_.bodyMajor = major;
    doc_.bodyMinor = minor;
  }

  GXCOLORTAB* Colours() { return static_cast<GXCOLORTAB*>(doc_.colours.entries); }
  CELLBORDERSTR* Borders() { return static_cast<CELLBORDERSTR*>(doc_.cellBorders.entries); }
  // Colour indexes whose free mark was taken away.
  std::string UsedColours() {
    std::string s;
    for (int i = 0; i < doc_.colours.count; ++i)
      if (Colours()[i].flags == 0x2) s += std::to_string(i) + " ";
    return s;
  }

  Bytes Write(OBJECTSTR* object) {
    GXFILE mem = gxOpen(nullptr, "wm");
    EXPECT_EQ(docWriteObject(&doc_, object, mem), 1);
    Bytes b = Contents(mem);
    gxClose(mem);
    return b;
  }
  // Reads one object; *consumed receives the bytes read.
  OBJECTSTR* Read(const Bytes& b, size_t* consumed = nullptr) {
    GXFILE mem = gxOpenMem(b.data(), static_cast<uint32_t>(b.size()));
    OBJECTSTR* o = docReadObject(&doc_, mem, u"/tmp/doc.kvd");
    if (consumed) *consumed = static_cast<size_t>(gxTell(mem));
    gxClose(mem);
    return o;
  }
  // A read that must fail with a message box (answered by the script).
  void ExpectRefused(const Bytes& b, const char* box) {
    gxScriptClear();
    gxScriptAdd((std::string("box ") + box + " -> 1").c_str());
    EXPECT_EQ(Read(b), nullptr);
    EXPECT_EQ(gxScriptPending(), 0u) << "no message " << box;
    gxScriptClear();
  }

  OBJECTSTR* Make(uint8_t type) { return objAllocate(&doc_, type); }

  // Writes with a versioned data block behind the record; *blockAt is
  // where the block starts.
  Bytes WriteWithBlock(OBJECTSTR* object, size_t* blockAt) {
    GXFILE mem = gxOpen(nullptr, "wm");
    EXPECT_EQ(gxFVBCreate(mem, OBJ_FVB_ID, 4), 1);
    EXPECT_EQ(docWriteObject(&doc_, object, mem), 1);
    *blockAt = static_cast<size_t>(gxTell(mem));
    EXPECT_GT(gxFVBWriteHeader(mem, OBJ_FVB_ID), 0);
    Bytes b = Contents(mem);
    gxClose(mem);
    return b;
  }
  // Reads an object written by WriteWithBlock, with or without its block.
  OBJECTSTR* ReadWithBlock(const Bytes& b, size_t blockAt, bool withBlock) {
    GXFILE mem = gxOpenMem(b.data(), static_cast<uint32_t>(b.size()));
    if (withBlock) {
      gxSeek(mem, static_cast<int64_t>(blockAt), SEEK_SET);
      EXPECT_EQ(gxFVBReadHeader(mem, OBJ_FVB_ID, 4), 1);
      gxSeek(mem, 0, SEEK_SET);
    }
    OBJECTSTR* o = docReadObject(&doc_, mem, u"/tmp/doc.kvd");
    if (o) {
      EXPECT_EQ(static_cast<size_t>(gxTell(mem)), blockAt);
    }
    gxFVBCloseHeaders(mem, OBJ_FVB_ID);
    gxClose(mem);
    return o;
  }

  char16_t* Text(const char16_t* s) {
    size_t n = std::char_traits<char16_t>::length(s);
    auto* t = static_cast<char16_t*>(vpAlloc(doc_.pools[0], static_cast<uint32_t>(n + 1) * 2));
    std::memcpy(t, s, n * 2);
    return t;
  }

  OBJECTSTR* MakeTextFrame() {
    auto* f = static_cast<TEXTFRAMESTR*>(Make(OBJ_TEXTFRAME));
    f->x = 100;
    f->width = 2000;
    f->height = 900;
    f->marginLeft = 20;
    f->marginTop = 30;
    for (int i = 0; i < 4; ++i) f->insets[i] = static_cast<int16_t>(40 + i);
    f->border.sides[0] = BORDERLINESTR{1, 1, {17, 0, 0}};
    f->border.sides[3] = BORDERLINESTR{1, 2, {17, 0, 0}};
    f->border.shade = SHADESTR{0, 2, 100, 100, 3, 4};
    f->widthMode = 1;
    f->heightMode = 3;
    for (int i = 0; i < 5; ++i) f->attrWords[i] = -(i + 1);
    f->rotation = 27000;
    f->content = OBJROTRECT{20, 30, 1960, 840};
    f->wordA = 0x1234;
    f->wordB = 0x8765;
    f->attrs.flags = 1;
    f->attrs.shade1 = SHADESTR{0, 3, 100, 100, 5, 6};
    f->attrs.shade2 = SHADESTR{0, 0, 100, 100, 0, 7};
    f->attrs.values[0] = 8;
    f->attrs.values[1] = 17;
    f->attrs.trailing[0] = 17;
    f->attrs.trailing[1] = 128;
    auto* store = static_cast<TEXTSTORESTR*>(vpAlloc(doc_.pools[0], sizeof(TEXTSTORESTR)));
    const RECT rect{0, 0, 1960, 840};
    EXPECT_EQ(txtInitStore(&doc_, store, TS_KIND_FRAME, &rect, 1, f, 0), 1);
    store->spare = 0x01020304;
    f->store = store;
    return f;
  }

  DOCUMENTSTR doc_{};
};

// ---------------------------------------------------------------------------

TEST_F(ObjRecords, LineGoldenBytesAndTheHeadsSignAndZeroExtension) {
  auto* line = static_cast<LINEOBJSTR*>(Make(OBJ_LINE));
  line->flags = 0x12345 | 0x30;  // only the low word is stored; 0x10, 0x20 dropped on read
  line->x = -50;
  line->y = 4464;
  line->width = 300;
  line->height = 2;
  line->page = -1;
  line->fieldNumber = -3;
  line->design = 40000;
  line->block = 7;
  line->designFlags = OBJMARK_GENERATED | OBJMARK_BOUND;  // the bound mark is not stored
  line->layout = 65535;
  line->colour = 5;
  line->word = 0xBEEF;
  const Bytes b = Write(line);
  const Bytes golden = {0x00,                                      // marker
                        0x04, 0x00, 0x75, 0x23, 0xCE, 0xFF,        // type, flags, x
                        0x70, 0x11, 0x2C, 0x01, 0x02, 0x00,        // y, width, height
                        0xFF, 0xFF, 0xFD, 0xFF, 0x40, 0x9C,        // page, field, design
                        0x07, 0x00, 0x01, 0x00, 0xFF, 0xFF,        // block, flags 2, layout
                        0x05, 0x00, 0xEF, 0xBE};                   // colour, 0, word
  EXPECT_EQ(b, golden);
  EXPECT_EQ(UsedColours(), "5 ");

  size_t consumed = 0;
  auto* back = static_cast<LINEOBJSTR*>(Read(b, &consumed));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(consumed, b.size());
  EXPECT_EQ(back->type, OBJ_LINE);
  EXPECT_EQ(back->flags, 0x2345u);
  EXPECT_EQ(back->x, -50);
  EXPECT_EQ(back->y, 4464);
  EXPECT_EQ(back->page, -1);
  EXPECT_EQ(back->fieldNumber, -3);
  EXPECT_EQ(back->design, 40000);
  EXPECT_EQ(back->designFlags, OBJMARK_GENERATED | OBJMARK_BOUND) << "field -3 is a part: bound again";
  EXPECT_EQ(back->layout, 65535);
  EXPECT_EQ(back->colour, 5);
  EXPECT_EQ(back->word, 0xBEEF);
  objFree(&doc_, back);
  objFree(&doc_, line);
}

// The design marks through a write and a read: the stored word keeps the
// generated and playlist marks as they are; the bound mark is left out
// and comes back on every object that names a part.
TEST_F(ObjRecords, DesignMarksStoredAndTheBoundMarkGivenBackByThePart) {
  struct Case {
    const char* what;
    int32_t part;
    uint32_t marks;
    uint8_t stored;  // low byte of the stored second flags word
    uint32_t after;
  } cases[] = {
      {"generated field object", 2, OBJMARK_GENERATED | OBJMARK_BOUND, 0x01, OBJMARK_GENERATED | OBJMARK_BOUND},
      {"moved field object", 2, OBJMARK_BOUND, 0x00, OBJMARK_BOUND},
      {"hidden attached item", -7, OBJMARK_GENERATED | OBJMARK_BOUND, 0x01, OBJMARK_GENERATED | OBJMARK_BOUND},
      {"generated decoration", 0, OBJMARK_GENERATED, 0x01, OBJMARK_GENERATED},
      {"playlist frame", 0, OBJMARK_GENERATED | OBJMARK_PLAYLIST, 0x03, OBJMARK_GENERATED | OBJMARK_PLAYLIST},
      {"file of an older writer: part, generated", 3, OBJMARK_GENERATED, 0x01, OBJMARK_GENERATED | OBJMARK_BOUND},
      {"plain object", 0, 0, 0x00, 0},
  };
  for (const Case& c : cases) {
    auto* line = static_cast<LINEOBJSTR*>(Make(OBJ_LINE));
    line->fieldNumber = c.part;
    line->designFlags = c.marks;
    const Bytes b = Write(line);
    ASSERT_GE(b.size(), 25u) << c.what;
    EXPECT_EQ(b[21], c.stored) << c.what;
    EXPECT_EQ(b[22], 0) << c.what << ": nothing above the stored word";
    auto* back = Read(b);
    ASSERT_NE(back, nullptr) << c.what;
    EXPECT_EQ(back->designFlags, c.after) << c.what;
    EXPECT_EQ(Write(back), b) << c.what << ": saved again the same";
    objFree(&doc_, back);
    objFree(&doc_, line);
  }
}

TEST_F(ObjRecords, RectanglesAndEllipsesRoundTripAndMarkTheirColours) {
  for (uint8_t type : {OBJ_RECTANGLE, OBJ_ELLIPSE}) {
    SCOPED_TRACE(int(type));
    for (int i = 0; i < 12; ++i) Colours()[i].flags = 0x21;
    auto* s = static_cast<SHAPEOBJSTR*>(Make(type));
    s->marginLeft = 120;
    s->marginBottom = -4;
    s->fill = SHADESTR{0, 2, 100, 100, 3, 4};
    s->outline = BORDERLINESTR{1, 6, {17, 33, 50}};
    s->radiusX = type == OBJ_RECTANGLE ? 40 : 0;
    s->radiusY = type == OBJ_RECTANGLE ? 41 : 0;
    s->wordA = 128;
    s->wordB = 9;
    const Bytes b = Write(s);
    ASSERT_EQ(b.size(), 25u + (type == OBJ_RECTANGLE ? 32 : 28));
    EXPECT_EQ(b[25], 120);  // margins at the start of the type record
    EXPECT_EQ(b[25 + 10 + 1], 2);  // shade kind at 10
    EXPECT_EQ(b[25 + 16 + 1], 6);  // outline colour at 16
    EXPECT_EQ(UsedColours(), "3 4 6 ");
    auto* back = static_cast<SHAPEOBJSTR*>(Read(b));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->marginBottom, -4);
    EXPECT_EQ(std::memcmp(&back->fill, &s->fill, sizeof(SHADESTR)), 0);
    EXPECT_EQ(std::memcmp(&back->outline, &s->outline, sizeof(BORDERLINESTR)), 0);
    EXPECT_EQ(back->radiusY, s->radiusY);
    EXPECT_EQ(back->wordA, 128);
    EXPECT_EQ(back->wordB, 9);
    EXPECT_EQ(Write(back), b);
    objFree(&doc_, back);
    objFree(&doc_, s);
  }
}

// ---------------------------------------------------------------------------
// Record sizes by body version.

TEST_F(ObjRecords, RecordSizesByBodyVersion) {
  struct Case {
    int32_t major, minor;
    bool marker;
    uint32_t head, table, rect, ellipse, group;
  };
  const Case cases[] = {
      {9, 0, true, 24, 16, 32, 28, 24},  {8, 3, true, 24, 16, 32, 28, 24},
      {8, 2, true, 24, 14, 30, 26, 22},  {8, 1, true, 24, 14, 30, 26, 22},
      {8, 0, true, 24, 12, 28, 24, 20},  {6, 1, true, 24, 12, 28, 24, 20},
      {5, 3, true, 22, 12, 28, 24, 20},  {5, 2, true, 24, 12, 28, 24, 20},
      {5, 1, true, 22, 12, 28, 24, 20},  {5, 0, true, 22, 12, 28, 24, 20},
      {4, 1, true, 22, 12, 28, 24, 20},  {4, 0, true, 22, 10, 28, 24, 20},
      {3, 0, true, 22, 10, 28, 24, 20},  {2, 76, true, 22, 10, 28, 24, 20},
      {2, 81, true, 20, 10, 28, 24, 20}, {2, 86, true, 20, 10, 26, 22, 20},
      {2, 87, false, 20, 10, 26, 22, 20}, {2, 90, false, 18, 10, 26, 22, 20},
      {2, 96, false, 18, 10, 26, 22, 18}, {2, 98, false, 18, 10, 24, 20, 18},
      {1, 70, false, 18, 10, 24, 20, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.major) + "." + std::to_string(c.minor));
    EXPECT_EQ(docObjReadsMarker(c.major, c.minor), c.marker);
    EXPECT_EQ(docObjHeadSize(c.major, c.minor), c.head);
    EXPECT_EQ(docObjRecordSize(OBJ_TABLE, c.major, c.minor), c.table);
    EXPECT_EQ(docObjRecordSize(OBJ_LINE, c.major, c.minor), 4u);
    EXPECT_EQ(docObjRecordSize(OBJ_RECTANGLE, c.major, c.minor), c.rect);
    EXPECT_EQ(docObjRecordSize(OBJ_ELLIPSE, c.major, c.minor), c.ellipse);
    EXPECT_EQ(docObjRecordSize(OBJ_GROUP, c.major, c.minor), c.group);
  }
}

// A record of an older body is a prefix of the current one: the fields
// behind its end read 0, and the reader takes exactly its bytes.
TEST_F(ObjRecords, OlderRecordsArePrefixesWhoseMissingFieldsReadZero) {
  auto* s = static_cast<SHAPEOBJSTR*>(Make(OBJ_RECTANGLE));
  s->marginLeft = 11;
  s->radiusX = 5;
  s->radiusY = 6;
  s->wordA = 7;
  s->wordB = 8;
  s->layout = 9;
  s->block = 3;
  const Bytes current = Write(s);
  struct Case {
    int32_t major, minor;
    uint16_t wordA, wordB;
    int32_t layout;  // the head's last field: absent below 5.x's full head
  };
  const Case cases[] = {{8, 3, 7, 8, 9}, {8, 1, 7, 0, 9}, {7, 0, 0, 0, 9}, {5, 1, 0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.major) + "." + std::to_string(c.minor));
    SetVersion(c.major, c.minor);
    const uint32_t head = docObjHeadSize(c.major, c.minor);
    const uint32_t record = docObjRecordSize(OBJ_RECTANGLE, c.major, c.minor);
    Bytes old(current.begin(), current.begin() + 1 + head);
    old.insert(old.end(), current.begin() + 25, current.begin() + 25 + record);
    old.push_back(0xAA);  // the next record's first byte stays unread
    size_t consumed = 0;
    auto* back = static_cast<SHAPEOBJSTR*>(Read(old, &consumed));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(consumed, old.size() - 1);
    EXPECT_EQ(back->marginLeft, 11);
    EXPECT_EQ(back->block, 3);
    EXPECT_EQ(back->layout, c.layout);
    EXPECT_EQ(back->radiusX, 5);
    EXPECT_EQ(back->wordA, c.wordA);
    EXPECT_EQ(back->wordB, c.wordB);
    objFree(&doc_, back);
  }
  objFree(&doc_, s);
}

TEST_F(ObjRecords, FirstGenerationHeadsAndPackedShades) {
  // Body 2.85: marker, 20-byte head whose design number carries the
  // generated mark in bit 15, then a 26-byte rectangle with a packed shade.
  SetVersion(2, 85);
  Bytes b = {0};
  for (uint16_t v : {5, 0x31, 10, 20, 30, 40, 2, 0, 0x8005, 4}) Put16(b, v);
  for (uint16_t v : {1, 2, 3, 4}) Put16(b, v);  // margins
  b.push_back(0xE3);                            // colours 3 and 14 (254)
  b.push_back(0);                               // no shade
  for (int i = 0; i < 8; ++i) b.push_back(0);   // outline
  for (int i = 0; i < 8; ++i) b.push_back(0);   // radii and words
  ASSERT_EQ(b.size(), 1u + 20 + 26);
  size_t consumed = 0;
  auto* back = static_cast<SHAPEOBJSTR*>(Read(b, &consumed));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(consumed, b.size());
  EXPECT_EQ(back->flags, 0x01u);
  EXPECT_EQ(back->design, 5);
  EXPECT_EQ(back->designFlags, 1u);
  EXPECT_EQ(back->block, 4);
  EXPECT_EQ(back->layout, 0);
  EXPECT_EQ(back->marginBottom, 4);
  EXPECT_EQ(back->fill.kind, 0);
  EXPECT_EQ(back->fill.color1, 3);
  EXPECT_EQ(back->fill.color2, 254);
  objFree(&doc_, back);
}

// ---------------------------------------------------------------------------
// Tables.

// A 2 x 2 table whose last cell holds a 1 x 1 nested grid.
OBJECTSTR* MakeTable(DOCUMENTSTR* doc) {
  auto* t = static_cast<TABLEOBJSTR*>(objAllocate(doc, OBJ_TABLE));
  t->x = 1000;
  t->width = 5000;
  t->marginLeft = t->marginRight = 120;
  t->wordA = 3;
  t->wordB = 4;
  t->grid = txtAllocTableGrid(doc, 2, 4);
  t->grid->ownerKind = TG_OWNER_TABLE;
  t->grid->owner = t;
  t->grid->width = 4760;
  for (int r = 0; r < 2; ++r) {
    TABLEROWSTR& row = t->grid->rowArray[r];
    row.cellCount = 2;
    row.minHeight = 360;
    row.top = static_cast<int16_t>(r * 400);
    row.left = 1;
    row.height = 400;
    row.options = 4;
    row.layoutEntry = 0;
    row.topBorder = 17;
    row.bottomBorder = 33;
  }
  docLinkTableRows(t->grid);
  for (int c = 0; c < 4; ++c) {
    TABLECELLSTR& cell = t->grid->cellArray[c];
    cell.border = static_cast<int16_t>(c % 2 + 1);
    cell.x = static_cast<int16_t>((c % 2) * 2380);
    cell.width = 2380;
    cell.contentHeight = 360;
    for (int k = 0; k < 4; ++k) cell.margins[k] = static_cast<int16_t>(10 + k);
    cell.flags = 0x10;
  }
  TABLECELLSTR& last = t->grid->cellArray[3];
  TABLEGRIDSTR* nested = txtAllocTableGrid(doc, 1, 1);
  nested->ownerKind = TG_OWNER_GRID;
  nested->owner = t->grid;
  nested->width = 2380;  // a nested grid is as wide as its cell
  nested->rowArray[0].cellCount = 1;
  nested->cellArray[0].width = 2000;
  nested->cellArray[0].border = 1;
  nested->cellArray[0].flags = 0x40;
  last.content = nested;
  last.flags = TCF_GRID | 0x8000;  // the reformat mark is not stored
  return t;
}

TEST_F(ObjRecords, TablesWithNestedGridsRoundTripByteForByte) {
  OBJECTSTR* table = MakeTable(&doc_);
  const Bytes b = Write(table);
  // marker, head, 16-byte record, grid head, 2 rows, 4 cells, nested grid.
  ASSERT_EQ(b.size(), 25u + 16 + 6 + 2 * 18 + 4 * 18 + (6 + 18 + 18));
  EXPECT_EQ(Borders()[1].freeWord, 0);
  EXPECT_EQ(Borders()[2].freeWord, 0);
  EXPECT_EQ(Borders()[0].freeWord, 1);
  // The nested grid stands directly behind the cell record that owns it.
  const size_t lastCell = 25 + 16 + 6 + 2 * 18 + 3 * 18;
  EXPECT_EQ(b[lastCell], TCF_GRID);
  EXPECT_EQ(b[lastCell + 1], 0);  // bit 15 cleared
  EXPECT_EQ(b[lastCell + 18], 1);  // nested grid: one row

  size_t consumed = 0;
  auto* back = static_cast<TABLEOBJSTR*>(Read(b, &consumed));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(consumed, b.size());
  ASSERT_NE(back->grid, nullptr);
  EXPECT_EQ(back->secondGrid, nullptr);
  EXPECT_EQ(back->grid->left, 1120);  // x + left margin
  EXPECT_EQ(back->grid->width, 4760);
  EXPECT_EQ(back->grid->owner, back);
  EXPECT_EQ(back->grid->rowArray[1].firstCell, back->grid->cellArray + 2);
  EXPECT_EQ(back->grid->rowArray[1].top, 400);
  EXPECT_EQ(back->grid->rowArray[1].options, 4);
  const TABLECELLSTR& cell = back->grid->cellArray[3];
  EXPECT_EQ(cell.flags, TCF_GRID);
  auto* nested = static_cast<TABLEGRIDSTR*>(cell.content);
  ASSERT_NE(nested, nullptr);
  EXPECT_EQ(nested->ownerKind, TG_OWNER_GRID);
  EXPECT_EQ(nested->owner, back->grid);
  EXPECT_EQ(nested->left, cell.x);
  EXPECT_EQ(nested->width, cell.width);
  EXPECT_EQ(nested->cellArray[0].flags, 0x40);
  EXPECT_EQ(Write(back), b);
  objFree(&doc_, back);
  objFree(&doc_, table);
}

TEST_F(ObjRecords, ASecondGridIsReadFromBodiesOf43On) {
  auto* table = static_cast<TABLEOBJSTR*>(MakeTable(&doc_));
  table->secondGrid = txtAllocTableGrid(&doc_, 1, 1);
  table->secondGrid->rowArray[0].cellCount = 1;
  table->secondGrid->width = 4760;
  const Bytes both = Write(table);
  auto* back = static_cast<TABLEOBJSTR*>(Read(both));
  ASSERT_NE(back, nullptr);
  ASSERT_NE(back->secondGrid, nullptr);
  EXPECT_EQ(Write(back), both);
  objFree(&doc_, back);

  // A 4.2 body ignores the flag: the record has only its first grid.
  SetVersion(4, 2);
  const Bytes first = Write(table);  // written in the current form
  Bytes old(first.begin(), first.begin() + 1 + 22);
  old.insert(old.end(), first.begin() + 25, first.begin() + 25 + 12);
  const size_t gridAt = 25 + 16;
  const size_t gridBytes = 6 + 2 * 18 + 4 * 18 + (6 + 18 + 18);
  old.insert(old.end(), first.begin() + gridAt, first.begin() + gridAt + gridBytes);
  ASSERT_EQ(old[1 + 22 + 8], 1);  // the flag is there
  size_t consumed = 0;
  back = static_cast<TABLEOBJSTR*>(Read(old, &consumed));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(consumed, old.size());
  EXPECT_EQ(back->secondGrid, nullptr);
  objFree(&doc_, back);
  objFree(&doc_, table);
}

// Damaged grids: byte offsets inside the written table above.
TEST_F(ObjRecords, DamagedGridsAreRefused) {
  OBJECTSTR* table = MakeTable(&doc_);
  const Bytes good = Write(table);
  objFree(&doc_, table);
  const size_t grid = 25 + 16, row0 = grid + 6, cell0 = row0 + 36, cell3 = cell0 + 54;
  const size_t nested = cell3 + 18;
  struct Case {
    const char* what;
    size_t at;
    uint16_t value;
  };
  const Case cases[] = {
      {"negative rows", grid, 0xFFFF},
      {"negative cells", grid + 2, 0x8000},
      {"cells beyond the rows' counts", grid + 2, 5},
      {"rows' counts beyond the cells", row0, 3},
      {"negative row count", row0 + 18, 0xFFFE},
      {"invalid content kind", cell0, 3},
      {"negative cell border", cell0 + 2, 0xFFFF},
      {"cell border outside the table", cell0 + 2, 3},
      {"nested negative rows", nested, 0xFFFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes b = good;
    b[c.at] = static_cast<uint8_t>(c.value);
    b[c.at + 1] = static_cast<uint8_t>(c.value >> 8);
    ExpectRefused(b, "2094");
  }
  // Truncated at every offset: a short read, and nothing read so far leaks.
  for (size_t n = 1; n < good.size(); ++n) {
    SCOPED_TRACE(n);
    ExpectRefused(Bytes(good.begin(), good.begin() + n), "2093");
  }
}

TEST_F(ObjRecords, GridsNestedTooDeeplyAreRefused) {
  // A grid of one cell holding a grid of one cell ... one level too deep.
  Bytes b = {0};
  for (uint16_t v : {2, 0, 0, 0, 100, 100, 0, 0, 0, 0, 0, 0}) Put16(b, v);
  for (int i = 0; i < 16; ++i) b.push_back(0);
  for (int level = 0; level <= OBJ_MAX_GRID_NESTING; ++level) {
    for (uint16_t v : {1, 1, 100}) Put16(b, v);                // grid head
    for (uint16_t v : {1, 0, 0, 100, 100, 0, 0, 0, 0}) Put16(b, v);  // row
    const uint16_t kind = level < OBJ_MAX_GRID_NESTING ? TCF_GRID : TCF_EMPTY;
    for (uint16_t v : {int(kind), 0, 0, 100, 0, 0, 0, 0, 0}) Put16(b, static_cast<uint16_t>(v));  // cell
  }
  ExpectRefused(b, "2094");
}

// ---------------------------------------------------------------------------
// Groups.

OBJECTSTR* MakeGroup(DOCUMENTSTR* doc) {
  auto* g = static_cast<GROUPSTR*>(objAllocate(doc, OBJ_GROUP));
  g->x = 100;
  g->y = 200;
  g->marginLeft = 10;
  g->marginTop = 20;
  g->byteA = 2;
  g->byteB = 0x83;
  g->valueC = 5;
  g->valueD = 6000;
  g->valueE = -1;
  g->wordF = 128;
  g->wordG = 1;
  OBJECTSTR* last = nullptr;
  for (uint8_t type : {OBJ_LINE, OBJ_RECTANGLE, OBJ_ELLIPSE}) {
    OBJECTSTR* m = objAllocate(doc, type);
    m->x = type;
    m->flags = OF_GROUP_MEMBER;
    m->previous = g;
    if (last) last->next = m; else g->firstMember = m;
    last = m;
    ++g->memberCount;
  }
  // Rules in an order that differs from the chain's.
  g->anchors = static_cast<GROUPANCHORSTR*>(vpAlloc(doc->pools[0], 3 * sizeof(GROUPANCHORSTR)));
  OBJECTSTR* members[3] = {g->firstMember, g->firstMember->next, g->firstMember->next->next};
  const int order[3] = {2, 0, 1};
  for (int i = 0; i < 3; ++i) {
    g->anchors[i].member = members[order[i]];
    for (int e = 0; e < 4; ++e) {
      g->anchors[i].rules[e][0] = e;
      g->anchors[i].rules[e][1] = (i + e) % 3;
      g->anchors[i].rules[e][2] = -10 * e;
    }
  }
  return g;
}

TEST_F(ObjRecords, GroupsWriteTheirRulesWithOrdinalsAndBindThemOnReading) {
  auto* g = static_cast<GROUPSTR*>(MakeGroup(&doc_));
  const Bytes b = Write(g);
  const size_t rules = 25 + 24;
  EXPECT_EQ(b[25 + 8], 3);   // members
  EXPECT_EQ(b[25 + 10], 3);  // rules
  // Ordinals are the chain positions of the rules' members; reset after.
  EXPECT_EQ(b[rules], 2);
  EXPECT_EQ(b[rules + 26], 0);
  EXPECT_EQ(b[rules + 52], 1);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(g->anchors[i].done, 0);

  auto* back = static_cast<GROUPSTR*>(Read(b));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->memberCount, 3);
  EXPECT_EQ(back->originX, 110);
  EXPECT_EQ(back->originY, 220);
  EXPECT_EQ(back->byteB, 0x83);
  EXPECT_EQ(back->valueE, -1);
  OBJECTSTR* members[3] = {back->firstMember, back->firstMember->next,
                           back->firstMember->next->next};
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(members[k]->flags & OF_GROUP_MEMBER, OF_GROUP_MEMBER);
    EXPECT_EQ(members[k]->previous, back);
  }
  EXPECT_EQ(members[2]->next, nullptr);
  EXPECT_EQ(back->anchors[0].member, members[2]);
  EXPECT_EQ(back->anchors[1].member, members[0]);
  EXPECT_EQ(back->anchors[2].member, members[1]);
  EXPECT_EQ(back->anchors[2].rules[3][2], -30);
  EXPECT_EQ(back->anchors[0].done, 0);
  EXPECT_EQ(Write(back), b);
  objFree(&doc_, back);
  objFree(&doc_, g);
}

TEST_F(ObjRecords, DamagedGroupsAreRefused) {
  OBJECTSTR* g = MakeGroup(&doc_);
  const Bytes good = Write(g);
  objFree(&doc_, g);
  const size_t rules = 25 + 24;
  struct Case {
    const char* what;
    size_t at;
    uint16_t value;
    const char* box;
  };
  const Case cases[] = {
      {"negative member count", 25 + 8, 0xFFFF, "2093"},
      {"rule count that is not the member count", 25 + 10, 2, "2093"},
      {"rule ordinal outside the group", rules, 3, "2093"},
      {"rule reference outside the group", rules + 2 + 2, 3, "2093"},
      {"negative rule reference", rules + 26 + 4, 0xFFFF, "2093"},
      {"more members than the record holds", 25 + 8, 4, "2093"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes b = good;
    b[c.at] = static_cast<uint8_t>(c.value);
    b[c.at + 1] = static_cast<uint8_t>(c.value >> 8);
    if (c.at == 25 + 8 && c.value == 4) b[25 + 10] = 4;
    ExpectRefused(b, c.box);
  }
  for (size_t n = 1; n < good.size(); n += 5) {
    SCOPED_TRACE(n);
    ExpectRefused(Bytes(good.begin(), good.begin() + n), "2093");
  }
}

TEST_F(ObjRecords, GroupsNestedTooDeeplyAreRefused) {
  Bytes b;
  for (int level = 0; level <= OBJ_MAX_NESTING; ++level) {
    b.push_back(0);
    for (uint16_t v : {7, 0, 0, 0, 10, 10, 0, 0, 0, 0, 0, 0}) Put16(b, v);
    for (uint16_t v : {0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}) Put16(b, v);
  }
  // The innermost member: a line, which would complete the record.
  b.push_back(0);
  for (uint16_t v : {4, 0, 0, 0, 10, 10, 0, 0, 0, 0, 0, 0, 0, 0}) Put16(b, v);
  ExpectRefused(b, "2093");
}

TEST_F(ObjRecords, UnknownTypesFailWithoutAMessage) {
  for (uint16_t type : {0, 9, 13, 0x104}) {
    SCOPED_TRACE(type);
    Bytes b = {0};
    Put16(b, type);
    for (int i = 0; i < 22 + 32; ++i) b.push_back(0);
    gxScriptClear();
    const int32_t before = gxScriptUnscripted();
    EXPECT_EQ(Read(b), nullptr);
    EXPECT_EQ(gxScriptUnscripted(), before);
  }
}

TEST_F(ObjRecords, PageObjectsAreAppendedAtTheEndOfThePage) {
  OBJECTSTR* line = Make(OBJ_LINE);
  const Bytes one = Write(line);
  objFree(&doc_, line);
  Bytes three = one;
  three.insert(three.end(), one.begin(), one.end());
  three.insert(three.end(), one.begin(), one.end());
  PAGESTR page{};
  GXFILE mem = gxOpenMem(three.data(), static_cast<uint32_t>(three.size()));
  OBJECTSTR* read[3];
  for (auto& o : read) o = docReadPageObject(&doc_, &page, mem, u"/tmp/doc.kvd");
  gxClose(mem);
  EXPECT_EQ(page.firstObject, read[0]);
  EXPECT_EQ(read[0]->previous, nullptr);
  EXPECT_EQ(read[0]->next, read[1]);
  EXPECT_EQ(read[2]->previous, read[1]);
  EXPECT_EQ(read[2]->next, nullptr);
  txtFreeObjectChain(&doc_, page.firstObject);
}

TEST_F(ObjRecords, FailedWritesReportTheWriteError) {
  OBJECTSTR* table = MakeTable(&doc_);
  const Bytes good = Write(table);
  for (size_t room : {size_t{0}, size_t{10}, size_t{30}, good.size() - 1}) {
    SCOPED_TRACE(room);
    std::vector<uint8_t> buffer(room + 1);
    GXFILE ro = gxOpenMem(buffer.data(), static_cast<uint32_t>(room));
    gxScriptClear();
    gxScriptAdd("box 2001 -> 1");
    EXPECT_EQ(docWriteObject(&doc_, table, ro), 0);
    gxClose(ro);
    EXPECT_EQ(gxScriptPending(), 0u);
  }
  gxScriptClear();
  objFree(&doc_, table);
}

// ---------------------------------------------------------------------------
// Text frames, text effects, barcodes and circular text.

TEST_F(ObjRecords, TextFramesRoundTripWithTheirExtraWords) {
  auto* f = static_cast<TEXTFRAMESTR*>(MakeTextFrame());
  size_t blockAt = 0;
  const Bytes b = WriteWithBlock(f, &blockAt);
  ASSERT_GT(b.size(), 25u + 118);
  EXPECT_EQ(b[25 + 56], 1);  // width mode
  EXPECT_EQ(b[25 + 57], 3);  // height mode
  EXPECT_EQ(b[25 + 84], 0);  // the no-text switch is never written
  EXPECT_EQ(b[25 + 88], 4);  // the store's value, low byte first
  EXPECT_EQ(UsedColours(), "0 1 2 3 4 5 6 7 8 ");

  auto* back = static_cast<TEXTFRAMESTR*>(ReadWithBlock(b, blockAt, true));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->marginTop, 30);
  EXPECT_EQ(back->insets[3], 43);
  EXPECT_EQ(std::memcmp(&back->border, &f->border, sizeof(CELLBORDERSTR)), 0);
  EXPECT_EQ(back->widthMode, 1);
  EXPECT_EQ(back->heightMode, 3);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(back->attrWords[i], -(i + 1));
  EXPECT_EQ(back->rotation, 27000);
  EXPECT_EQ(back->content.width, 1960);
  EXPECT_EQ(back->wordB, 0x8765);
  EXPECT_EQ(back->fitStartSize, 0x7FFFFFFF);
  EXPECT_EQ(back->fitStartPos, 0x7FFFFFFF);
  EXPECT_EQ(std::memcmp(&back->attrs, &f->attrs, sizeof(FRAMEATTRSTR)), 0);
  ASSERT_NE(back->store, nullptr);
  EXPECT_EQ(back->store->spare, 0x01020304);
  EXPECT_EQ(back->store->owner, back);
  size_t again = 0;
  EXPECT_EQ(WriteWithBlock(back, &again), b);
  objFree(&doc_, back);

  // Without the block the trailing words keep the reader's defaults.
  back = static_cast<TEXTFRAMESTR*>(ReadWithBlock(b, blockAt, false));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->attrs.trailing[0], 0);
  EXPECT_EQ(back->attrs.trailing[1], 255);
  objFree(&doc_, back);
  objFree(&doc_, f);
}

TEST_F(ObjRecords, TextFramesOfOlderBodiesTakeTheDefaultFrameAttributes) {
  auto* f = static_cast<TEXTFRAMESTR*>(MakeTextFrame());
  size_t blockAt = 0;
  const Bytes b = WriteWithBlock(f, &blockAt);
  FRAMEATTRSTR defaults;
  winInitFrameSpec(&defaults);
  struct Case {
    int32_t major, minor;
    bool modified;
    int32_t contentX;
  };
  // 5.1 resets an unpacked record and marks the document changed; 3.x
  // takes the defaults and moves the content origin by the margins.
  const Case cases[] = {{5, 1, true, 20}, {3, 5, false, 40}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.major) + "." + std::to_string(c.minor));
    doc_.modified = 0;
    SetVersion(c.major, c.minor);
    const uint32_t head = docObjHeadSize(c.major, c.minor);
    const uint32_t record = docObjRecordSize(OBJ_TEXTFRAME, c.major, c.minor);
    Bytes old(b.begin(), b.begin() + 1 + head);
    old.insert(old.end(), b.begin() + 25, b.begin() + 25 + record);
    // The store record in the form of that body is not what the current
    // writer wrote: give the frame no text instead.
    old[1 + head + 84] = 1;
    auto* back = static_cast<TEXTFRAMESTR*>(ReadWithBlock(old, old.size(), false));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(std::memcmp(&back->attrs, &defaults, sizeof(FRAMEATTRSTR)), 0);
    EXPECT_EQ(doc_.modified != 0, c.modified);
    EXPECT_EQ(back->content.x, c.contentX);
    ASSERT_NE(back->store, nullptr);
    EXPECT_EQ(back->store->entryCount, 1);
    objFree(&doc_, back);
  }
  objFree(&doc_, f);
}

TEST_F(ObjRecords, TextEffectsKeepTwoTextsTheirEnvelopesAndExtraWords) {
  auto* e = static_cast<TEXTEFFECTSTR*>(Make(OBJ_TEXTEFFECT));
  e->text = Text(u"Disc");
  e->secondText = Text(u"{Title}");
  e->font = 1;
  e->lineColour = 9;
  e->appearance.outlineColour = 10;
  e->backFill = SHADESTR{0, 2, 100, 100, 11, 0};
  e->content.x = 70;
  e->rotation = 35000;  // beyond the signed 16-bit range
  e->legacyEffect = 5;
  e->appearance.shadowValue = 31;
  e->appearance.shadowOpacity = 127;
  e->envelope = static_cast<GXENVELOPE*>(vpAlloc(doc_.pools[0], 2 * sizeof(GXENVELOPE)));
  e->envelopeCount = 2;
  e->envelope[1].values[8] = -7;
  auto* fonts = static_cast<DOCFONTSTR*>(doc_.fonts.entries);
  fonts[1].flags = 0x80;
  size_t blockAt = 0;
  const Bytes b = WriteWithBlock(e, &blockAt);
  EXPECT_EQ(b[25 + 108], 4 + 1 + 7);  // L counts both texts and the 0 between
  EXPECT_EQ(b[25 + 72], 0);           // the legacy number is not written
  EXPECT_EQ(b[25 + 112], 2);
  EXPECT_EQ(b[25 + 120 + 8], 0);      // the 0 unit between the texts
  EXPECT_EQ(fonts[1].flags & 0x80, 0);
  EXPECT_EQ(UsedColours(), "0 9 10 11 ");

  doc_.showPlaylistValues = 0;
  auto* back = static_cast<TEXTEFFECTSTR*>(ReadWithBlock(b, blockAt, true));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(std::u16string(back->text), u"Disc");
  ASSERT_NE(back->secondText, nullptr);
  EXPECT_EQ(std::u16string(back->secondText), u"{Title}");
  EXPECT_EQ(doc_.showPlaylistValues, 1);
  EXPECT_EQ(back->envelopeCount, 2);
  EXPECT_EQ(back->envelope[1].values[8], -7);
  EXPECT_EQ(back->content.x, 70);
  EXPECT_EQ(back->rotation, 35000);
  EXPECT_EQ(back->appearance.shadowValue, 31);
  EXPECT_EQ(back->appearance.shadowOpacity, 127);
  size_t again = 0;
  EXPECT_EQ(WriteWithBlock(back, &again), b);
  objFree(&doc_, back);

  back = static_cast<TEXTEFFECTSTR*>(ReadWithBlock(b, blockAt, false));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->appearance.shadowValue, 30);
  EXPECT_EQ(back->appearance.shadowOpacity, 128);
  objFree(&doc_, back);
  objFree(&doc_, e);
}

TEST_F(ObjRecords, AnEffectNotYetDrawnIsSavedWithTheEnvelopeOfItsNumber) {
  auto* fonts = static_cast<DOCFONTSTR*>(doc_.fonts.entries);
  fonts[1].flags = 0;
  struct Case {
    const char* what;
    bool files;       // the effect files can be read
    int32_t storedNumber;
    int32_t count, id;  // what the read gives
  } cases[] = {
      // Entry 60 is taken as 42: the last bottom arc.
      {"files present", true, 0, 1, 704},
      // Written without envelopes and with its number; read where the files are.
      {"files missing", false, 60, 1, 704},
  };
  const std::string empty = kvtest::NewTempDir();
  for (const Case& c : cases) {
    auto* e = static_cast<TEXTEFFECTSTR*>(Make(OBJ_TEXTEFFECT));
    e->text = Text(u"Arc");
    e->font = 1;
    e->legacyEffect = 60;
    objSetEffectFolder(c.files ? nullptr : kvos::ToUtf16(empty).c_str());
    size_t blockAt = 0;
    const Bytes b = WriteWithBlock(e, &blockAt);
    objSetEffectFolder(nullptr);
    EXPECT_EQ(b[25 + 72], c.storedNumber) << c.what;
    EXPECT_EQ(b[25 + 112], c.files ? 1 : 0) << c.what;
    auto* back = static_cast<TEXTEFFECTSTR*>(ReadWithBlock(b, blockAt, true));
    ASSERT_NE(back, nullptr) << c.what;
    EXPECT_EQ(back->envelopeCount, c.count) << c.what;
    EXPECT_EQ(back->envelopeId, c.id) << c.what;
    EXPECT_EQ(std::u16string(back->text), u"Arc") << c.what;
    objFree(&doc_, back);
    objFree(&doc_, e);
  }
}

TEST_F(ObjRecords, BarcodesWithoutTheirBlockCoverTheWholeObject) {
  auto* bc = static_cast<BARCODESTR*>(Make(OBJ_BARCODE));
  bc->width = 3000;
  bc->height = 1200;
  bc->marginLeft = 120;
  bc->text = Text(u"4006381333931");
  for (int i = 0; i < 12; ++i) bc->settings[i] = static_cast<int16_t>(i + 1);
  for (int i = 0; i < 6; ++i) bc->values[i] = 100000 * (i + 1);
  bc->shade = SHADESTR{0, 1, 100, 0, 7, 0};
  // The angle and the content rectangle the canvas keeps are saved in
  // value 5 and in the barcode area.
  bc->rotation = 9000;
  bc->content = OBJROTRECT{10, 20, 2000, 800};
  size_t blockAt = 0;
  const Bytes b = WriteWithBlock(bc, &blockAt);
  EXPECT_EQ(blockAt, 25u + 46 + 2 * 13);
  EXPECT_EQ(b[25 + 34], 13);
  EXPECT_EQ(UsedColours(), "0 7 ");

  auto* back = static_cast<BARCODESTR*>(ReadWithBlock(b, blockAt, true));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(std::u16string(back->text), u"4006381333931");
  EXPECT_EQ(back->settings[11], 12);
  EXPECT_EQ(back->values[5], 600000);
  EXPECT_EQ(back->marginLeft, 120);
  EXPECT_EQ(back->areaWidth, 2000);
  EXPECT_EQ(back->values[4], 9000);
  EXPECT_EQ(back->rotation, 9000);
  EXPECT_EQ(back->content.x, 10);
  EXPECT_EQ(back->content.y, 20);
  EXPECT_EQ(back->content.width, 2000);
  EXPECT_EQ(back->content.height, 800);
  EXPECT_EQ(back->shade.color1, 7);
  objFree(&doc_, back);

  back = static_cast<BARCODESTR*>(ReadWithBlock(b, blockAt, false));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->areaLeft, 0);
  EXPECT_EQ(back->areaTop, 0);
  EXPECT_EQ(back->areaWidth, 3000);
  EXPECT_EQ(back->areaHeight, 1200);
  EXPECT_EQ(back->content.width, 3000);
  EXPECT_EQ(back->marginLeft, 0);
  objFree(&doc_, back);
  objFree(&doc_, bc);
}

TEST_F(ObjRecords, CircularTextWritesNoLegacyTextAndDropsOneWhenReading) {
  auto* c = static_cast<CIRCTEXTSTR*>(Make(OBJ_CIRCTEXT));
  c->text = Text(u"Around");
  c->secondText = Text(u"and");
  c->thirdText = Text(u"old");
  c->charFormat = 0;
  c->line = BORDERLINESTR{1, 3, {17, 0, 0}};
  c->shade = SHADESTR{0, 2, 100, 100, 4, 5};
  c->attrs.shade1 = SHADESTR{0, 2, 100, 100, 6, 0};
  c->attrs.values[0] = 1;
  c->attrs.trailing[0] = 9;
  c->attrs.trailing[1] = 10;
  for (int i = 0; i < 7; ++i) c->settings[i] = static_cast<int16_t>(-i);
  size_t blockAt = 0;
  const Bytes b = WriteWithBlock(c, &blockAt);
  EXPECT_EQ(b[25 + 28], 6);
  EXPECT_EQ(b[25 + 30], 3);
  EXPECT_EQ(b[25 + 32], 0);  // legacy length
  EXPECT_EQ(b[25 + 34], 3);
  // Every colour the circular text uses is marked: its line's, its
  // shade's and its frame attributes' as well.
  EXPECT_EQ(UsedColours(), "0 1 3 4 5 6 ");

  auto* back = static_cast<CIRCTEXTSTR*>(ReadWithBlock(b, blockAt, true));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(std::u16string(back->text), u"Around");
  EXPECT_EQ(std::u16string(back->secondText), u"and");
  EXPECT_EQ(std::u16string(back->thirdText), u"old");
  EXPECT_EQ(back->attrs.trailing[0], 9);
  EXPECT_EQ(back->settings[6], -6);
  size_t again = 0;
  EXPECT_EQ(WriteWithBlock(back, &again), b);
  objFree(&doc_, back);

  // A record of an older writer with a legacy text: read and dropped.
  Bytes legacy(b.begin(), b.begin() + 25 + 80 + 12 + 6);
  legacy[25 + 32] = 2;
  legacy.push_back('x');
  legacy.push_back(0);
  legacy.push_back('y');
  legacy.push_back(0);
  legacy.insert(legacy.end(), b.begin() + 25 + 80 + 18, b.begin() + 25 + 80 + 24);
  back = static_cast<CIRCTEXTSTR*>(ReadWithBlock(legacy, legacy.size(), false));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(std::u16string(back->secondText), u"and");
  EXPECT_EQ(std::u16string(back->thirdText), u"old");
  objFree(&doc_, back);
  objFree(&doc_, c);
}

TEST_F(ObjRecords, OleObjectsKeepTheirBytesUnchanged) {
  auto* o = static_cast<OLEOBJSTR*>(Make(OBJ_OLE));
  o->width = 1000;
  o->height = 800;
  o->marginLeft = o->marginRight = 100;
  o->insets[0] = o->insets[2] = 10;
  o->border.shade = SHADESTR{0, 2, 100, 100, 2, 3};
  o->wordA = 1;
  o->wordB = 2;
  const uint8_t data[] = {0xD0, 0xCF, 0x11, 0xE0, 0, 1, 2, 3, 0xFF};
  o->oleObject = gxOleObjCreate(data, sizeof(data));
  const Bytes b = Write(o);
  ASSERT_EQ(b.size(), 25u + 60 + 4 + sizeof(data));
  EXPECT_EQ(UsedColours(), "0 2 3 ");
  auto* back = static_cast<OLEOBJSTR*>(Read(b));
  ASSERT_NE(back, nullptr);
  auto* held = static_cast<GXOLEOBJECT*>(back->oleObject);
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(held->owner, back);
  EXPECT_EQ(Bytes(held->data, held->data + held->length), Bytes(data, data + sizeof(data)));
  EXPECT_EQ(back->contentWidth, 1000 - 200 - 20);
  EXPECT_EQ(Write(back), b);
  objFree(&doc_, back);
  // Data that cannot be loaded fails the read.
  Bytes cut = b;
  cut[25 + 60 + 3] = 0x7F;  // a length far beyond the stream
  ExpectRefused(cut, "2093");
  objFree(&doc_, o);
}

TEST_F(ObjRecords, TextObjectRecordSizesByBodyVersion) {
  struct Case {
    int32_t major, minor;
    uint32_t frame, effect, circ, picture;
  };
  const Case cases[] = {
      {8, 3, 118, 120, 80, 106}, {8, 2, 116, 118, 78, 104}, {8, 0, 114, 116, 76, 102},
      {6, 1, 114, 116, 76, 102}, {6, 0, 114, 116, 76, 100}, {5, 3, 92, 116, 72, 102},
      {5, 2, 114, 116, 72, 100}, {4, 0, 92, 116, 72, 100},  {3, 6, 92, 116, 72, 100},
      {3, 5, 92, 116, 72, 98},   {3, 0, 92, 114, 72, 96},   {2, 80, 92, 110, 72, 84},
      {2, 85, 90, 102, 72, 82},  {2, 90, 86, 102, 72, 82},  {2, 93, 72, 102, 72, 82},
      {2, 95, 62, 102, 72, 72},  {2, 97, 60, 100, 72, 72},  {2, 99, 58, 100, 72, 70},
      {2, 74, 92, 110, 72, 94},  {2, 70, 92, 110, 72, 92},  {1, 70, 52, 110, 72, 70},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.major) + "." + std::to_string(c.minor));
    EXPECT_EQ(docObjRecordSize(OBJ_TEXTFRAME, c.major, c.minor), c.frame);
    EXPECT_EQ(docObjRecordSize(OBJ_TEXTEFFECT, c.major, c.minor), c.effect);
    EXPECT_EQ(docObjRecordSize(OBJ_CIRCTEXT, c.major, c.minor), c.circ);
    EXPECT_EQ(docObjRecordSize(OBJ_PICTURE, c.major, c.minor), c.picture);
    EXPECT_EQ(docObjRecordSize(OBJ_BARCODE, c.major, c.minor), 46u);
    EXPECT_EQ(docObjRecordSize(OBJ_OLE, c.major, c.minor), 60u);
  }
}

TEST_F(ObjRecords, DamagedTextObjectsAreRefused) {
  auto* e = static_cast<TEXTEFFECTSTR*>(Make(OBJ_TEXTEFFECT));
  e->text = Text(u"Effect");
  e->envelope = static_cast<GXENVELOPE*>(vpAlloc(doc_.pools[0], sizeof(GXENVELOPE)));
  e->envelopeCount = 1;
  auto* c = static_cast<CIRCTEXTSTR*>(Make(OBJ_CIRCTEXT));
  c->text = Text(u"Ring");
  auto* bc = static_cast<BARCODESTR*>(Make(OBJ_BARCODE));
  bc->text = Text(u"123");
  OBJECTSTR* frame = MakeTextFrame();
  for (OBJECTSTR* o : {static_cast<OBJECTSTR*>(e), static_cast<OBJECTSTR*>(c),
                       static_cast<OBJECTSTR*>(bc), frame}) {
    SCOPED_TRACE(int(o->type));
    const Bytes good = Write(o);
    // Cut at every offset: each early return frees what was read so far.
    for (size_t n = 1; n < good.size(); ++n) {
      SCOPED_TRACE(n);
      ExpectRefused(Bytes(good.begin(), good.begin() + n), "2093");
    }
    // Text lengths beyond the stream.
    if (o->type == OBJ_TEXTEFFECT || o->type == OBJ_BARCODE) {
      Bytes b = good;
      b[25 + (o->type == OBJ_BARCODE ? 34 : 108) + 1] = 0xFF;
      ExpectRefused(b, "2093");
    }
    objFree(&doc_, o);
  }
  // An effect whose envelopes cannot be read, and one without envelopes
  // whose legacy effect gives none.
  // (No effect files: the writer cannot give it its envelope either.)
  auto* e2 = static_cast<TEXTEFFECTSTR*>(Make(OBJ_TEXTEFFECT));
  e2->text = Text(u"E");
  objSetEffectFolder(kvos::ToUtf16(kvtest::NewTempDir()).c_str());
  const Bytes noEnvelopes = Write(e2);
  gxScriptClear();
  EXPECT_EQ(Read(noEnvelopes), nullptr);
  objSetEffectFolder(nullptr);
  objFree(&doc_, e2);
}

TEST_F(ObjRecords, OldFieldReferencesAreRewrittenInTextsOfOlderBodies) {
  struct Case {
    const char16_t* text;
    const char16_t* expected;
  };
  const Case cases[] = {
      {u"Dear %Name% and co", u"Dear {User Information?Name} and co"},
      {u"{Side} A", u"{Playlist?Side} A"},
      {u"50% off", u"50% off"},                      // no closing mark
      {u"%a%%b%", u"{User Information?a}{User Information?b}"},
      {u"{x", u"{x"},
      {u"", u""},
  };
  for (const Case& c : cases) {
    char16_t* text = Text(c.text);
    char16_t* out = docConvertLegacyFieldMarks(&doc_, text);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(std::u16string(out), c.expected);
    vmFree(out);
  }
  // A circular text of a body of major 6 is read with its reference
  // rewritten; one of 7.0 is left alone.
  auto* circ = static_cast<CIRCTEXTSTR*>(Make(OBJ_CIRCTEXT));
  circ->text = Text(u"To %Name%!");
  const Bytes b = Write(circ);
  for (int32_t major : {6, 7}) {
    SetVersion(major, 0);
    Bytes old(b.begin(), b.begin() + 1 + docObjHeadSize(major, 0));
    old.insert(old.end(), b.begin() + 25, b.begin() + 25 + docObjRecordSize(OBJ_CIRCTEXT, major, 0));
    old.insert(old.end(), b.begin() + 25 + 80, b.end());
    auto* back = static_cast<CIRCTEXTSTR*>(Read(old));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(std::u16string(back->text),
              major == 6 ? u"To {User Information?Name}!" : u"To %Name%!");
    objFree(&doc_, back);
  }
  objFree(&doc_, circ);
}

}  // namespace

namespace {

// ---------------------------------------------------------------------------
// Indexes into the document's tables, values the records cannot hold, and
// the frame borders of OLE objects in older bodies.

// Writes a 16-bit value into a record's bytes.
Bytes With16(Bytes b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
  return b;
}

}  // namespace

// A font, character format or cell border that the document's tables do
// not hold refuses the record.
TEST_F(ObjRecords, IndexesIntoTheDocumentsTablesAreChecked) {
  auto* e = static_cast<TEXTEFFECTSTR*>(Make(OBJ_TEXTEFFECT));
  e->text = Text(u"Effect");
  e->envelope = static_cast<GXENVELOPE*>(vpAlloc(doc_.pools[0], sizeof(GXENVELOPE)));
  e->envelopeCount = 1;
  e->font = 1;  // the last of the fixture's two fonts
  auto* c = static_cast<CIRCTEXTSTR*>(Make(OBJ_CIRCTEXT));
  c->text = Text(u"Ring");
  OBJECTSTR* table = MakeTable(&doc_);
  struct Case {
    const char* what;
    OBJECTSTR* object;
    size_t at;       // offset of the index in the written bytes
    uint16_t value;  // the first value beyond the table
    const char* box;
  } cases[] = {
      {"text effect font", e, 25 + 66, 2, "2093"},
      {"circular text character format", c, 25 + 24, 1, "2093"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const Bytes good = Write(k.object);
    OBJECTSTR* back = Read(good);
    ASSERT_NE(back, nullptr);
    objFree(&doc_, back);
    ExpectRefused(With16(good, k.at, k.value), k.box);
  }
  // A cell border names an entry of the cell-border table, also when that
  // table is empty.
  const Bytes grid = Write(table);
  doc_.cellBorders.count = 0;
  ExpectRefused(grid, "2094");
  doc_.cellBorders.count = 3;
  objFree(&doc_, table);
  objFree(&doc_, c);
  objFree(&doc_, e);
}

// Writes an object that its record cannot hold: the write fails before a
// byte is written and says why (the out-of-range message, never the write
// error).
void ExpectOutOfRange(DOCUMENTSTR* doc, OBJECTSTR* object) {
  gxScriptClear();
  gxTraceCapture(true);
  GXFILE mem = gxOpen(nullptr, "wm");
  EXPECT_EQ(docWriteObject(doc, object, mem), 0);
  EXPECT_EQ(gxTell(mem), 0);
  gxClose(mem);
  const std::vector<std::string> trace = gxTraceLines();
  gxTraceCapture(false);
  int32_t outOfRange = 0, writeError = 0;
  for (const std::string& l : trace) {
    if (l.rfind("box 2003 ", 0) == 0) ++outOfRange;
    if (l.rfind("box 2001 ", 0) == 0) ++writeError;
  }
  EXPECT_EQ(outOfRange, 1) << "the refusal names its cause once";
  EXPECT_EQ(writeError, 0) << "nothing failed to be written";
}

// Counts and widths that the 16-bit fields cannot hold fail the write
// before anything is written, instead of being cut.
TEST_F(ObjRecords, ValuesBeyondTheirFieldsFailTheWrite) {
  auto* t = static_cast<TABLEOBJSTR*>(MakeTable(&doc_));
  TABLEGRIDSTR* grid = t->grid;
  const TABLEGRIDSTR kept = *grid;
  struct Case {
    const char* what;
    void (*set)(TABLEGRIDSTR*);
  } cases[] = {
      {"rows", [](TABLEGRIDSTR* g) { g->rows = 0x8000; }},
      {"cells", [](TABLEGRIDSTR* g) { g->cells = 0x8000; }},
      {"width", [](TABLEGRIDSTR* g) { g->width = 40000; }},
      {"negative width", [](TABLEGRIDSTR* g) { g->width = -40000; }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    k.set(grid);
    ExpectOutOfRange(&doc_, t);
    *grid = kept;
  }
  objFree(&doc_, t);

  // The head's position and size are i16: x 40,000 would read back as
  // -25,536. Each fails the write before a byte of the record is written,
  // also for a member of a group.
  struct HeadCase {
    const char* what;
    void (*set)(OBJECTSTR*);
  } heads[] = {
      {"x", [](OBJECTSTR* o) { o->x = 40000; }},
      {"y", [](OBJECTSTR* o) { o->y = -40000; }},
      {"width", [](OBJECTSTR* o) { o->width = 32768; }},
      {"height", [](OBJECTSTR* o) { o->height = 70000; }},
  };
  for (const HeadCase& k : heads) {
    SCOPED_TRACE(k.what);
    OBJECTSTR* line = Make(OBJ_LINE);
    k.set(line);
    ExpectOutOfRange(&doc_, line);
    auto* group = static_cast<GROUPSTR*>(Make(OBJ_GROUP));
    OBJECTSTR* fine = Make(OBJ_LINE);
    fine->next = line;
    group->firstMember = fine;
    ExpectOutOfRange(&doc_, group);
    group->firstMember = nullptr;
    objFree(&doc_, group);
    objFree(&doc_, fine);
    objFree(&doc_, line);
  }
  // The largest values the fields hold are written and read back.
  OBJECTSTR* edge = Make(OBJ_LINE);
  edge->x = INT16_MAX;
  edge->y = INT16_MIN;
  edge->width = INT16_MAX;
  edge->height = 0;
  OBJECTSTR* back = Read(Write(edge));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->x, INT16_MAX);
  EXPECT_EQ(back->y, INT16_MIN);
  EXPECT_EQ(back->width, INT16_MAX);
  objFree(&doc_, back);
  objFree(&doc_, edge);

  // A group of 0x8000 members: its i16 member count cannot hold them.
  auto* g = static_cast<GROUPSTR*>(Make(OBJ_GROUP));
  std::vector<OBJECTSTR> members(0x8000);
  for (size_t i = 0; i + 1 < members.size(); ++i) members[i].next = &members[i + 1];
  g->firstMember = &members[0];
  ExpectOutOfRange(&doc_, g);
  g->firstMember = nullptr;
  objFree(&doc_, g);

  // A table may be taller than the head holds (its height is then taken
  // from its rows), but not negative beyond it.
  auto* low = static_cast<TABLEOBJSTR*>(MakeTable(&doc_));
  low->height = -40000;
  ExpectOutOfRange(&doc_, low);
  objFree(&doc_, low);
}

// A table taller than the head's 16 bits (an inline table of 92 rows and
// more, as the new-table dialog makes them) is written with the largest
// height the head holds and read back with the height of its rows; the
// second write gives the same bytes. A head holding that largest height
// over rows that add up to less reads as it did before.
TEST_F(ObjRecords, TablesTallerThanTheHeadHoldsRoundTrip) {
  struct Case {
    const char* what;
    int32_t rows, rowHeight, height, readHeight;
  } cases[] = {
      {"1,000 rows of 360", 1000, 360, 1000 * 360 + 9, 1000 * 360 + 9},
      {"92 rows of 360", 92, 360, 92 * 360, 92 * 360 + 9},
      {"just above", 2, 16380, 32768, 32769},
      {"the largest height, short rows", 2, 400, 0x7FFF, 0x7FFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* t = static_cast<TABLEOBJSTR*>(objAllocate(&doc_, OBJ_TABLE));
    t->flags = OF_INLINE;
    t->width = 3000;
    t->marginTop = 4;
    t->marginBottom = 5;
    t->height = c.height;
    t->grid = txtAllocTableGrid(&doc_, c.rows, c.rows);
    ASSERT_NE(t->grid, nullptr);
    t->grid->ownerKind = TG_OWNER_TABLE;
    t->grid->owner = t;
    t->grid->width = 3000;
    for (int32_t r = 0; r < c.rows; ++r) {
      TABLEROWSTR& row = t->grid->rowArray[r];
      row.cellCount = 1;
      row.minHeight = 360;
      row.height = static_cast<int16_t>(c.rowHeight);
      row.top = static_cast<int16_t>(r % 20 * 360);
      row.layoutEntry = static_cast<int16_t>(r / 20);
    }
    docLinkTableRows(t->grid);
    for (int32_t i = 0; i < c.rows; ++i) {
      t->grid->cellArray[i].border = 1;
      t->grid->cellArray[i].width = 3000;
    }
    const Bytes b = Write(t);
    ASSERT_GT(b.size(), 25u);
    EXPECT_EQ(b[1 + 10], 0xFF);  // the head's height: 0x7FFF
    EXPECT_EQ(b[1 + 11], 0x7F);
    auto* back = static_cast<TABLEOBJSTR*>(Read(b));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->height, c.readHeight);
    EXPECT_EQ(back->grid->rows, c.rows);
    EXPECT_EQ(Write(back), b);
    objFree(&doc_, back);
    objFree(&doc_, t);
  }
}

// The frame border of an OLE object read from a body of major below 2, or
// major 2 with minor above 77, is converted like a paragraph border's
// sides: above 2.83 the sides take the colour in the low byte of the word
// after them, and double first and third sides swap their outer widths.
TEST_F(ObjRecords, OleFrameBordersOfOldBodiesAreConverted) {
  auto* o = static_cast<OLEOBJSTR*>(Make(OBJ_OLE));
  o->border.sides[0] = BORDERLINESTR{2, 1, {10, 20, 30}};
  o->border.sides[1] = BORDERLINESTR{2, 1, {40, 50, 60}};
  o->border.sides[2] = BORDERLINESTR{2, 2, {1, 2, 3}};
  o->border.sides[3] = BORDERLINESTR{1, 3, {7, 0, 0}};
  o->border.freeWord = 0x0305;
  const uint8_t data[] = {1, 2, 3};
  o->oleObject = gxOleObjCreate(data, sizeof(data));
  const Bytes written = Write(o);  // marker, 24-byte head, record, data
  objFree(&doc_, o);
  struct Case {
    int32_t major, minor;
    bool colours, swapped;
  } cases[] = {
      {8, 3, false, false}, {3, 0, false, false}, {2, 77, false, false}, {2, 78, false, true},
      {2, 83, false, true}, {2, 84, true, true},  {2, 99, true, true},   {1, 70, true, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.major) + "." + std::to_string(k.minor));
    SetVersion(k.major, k.minor);
    // The head of this body version is the first part of the current one.
    Bytes b;
    if (docObjReadsMarker(k.major, k.minor)) b.push_back(0);
    b.insert(b.end(), written.begin() + 1, written.begin() + 1 + docObjHeadSize(k.major, k.minor));
    b.insert(b.end(), written.begin() + 25, written.end());
    auto* back = static_cast<OLEOBJSTR*>(Read(b));
    ASSERT_NE(back, nullptr);
    const CELLBORDERSTR& r = back->border;
    EXPECT_EQ(r.sides[0].color, k.colours ? 5 : 1);
    EXPECT_EQ(r.sides[2].color, k.colours ? 5 : 2);
    EXPECT_EQ(r.sides[3].color, k.colours ? 5 : 3);
    EXPECT_EQ(r.freeWord, k.colours ? 0x0300 : 0x0305);
    EXPECT_EQ(r.sides[0].width[0], k.swapped ? 30 : 10);
    EXPECT_EQ(r.sides[0].width[2], k.swapped ? 10 : 30);
    EXPECT_EQ(r.sides[2].width[0], k.swapped ? 3 : 1);
    EXPECT_EQ(r.sides[1].width[0], 40);  // only the first and third sides
    EXPECT_EQ(r.sides[3].width[0], 7);
    objFree(&doc_, back);
  }
}
