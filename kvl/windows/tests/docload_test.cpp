// Opening documents that older writers made: a single-sided 7.x project
// laid out byte by byte here (8-bit texts, a body of major 7, one page per
// design), which must open as a two-sided project with the objects of
// design d moved from page d to page 2d.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "canvas/objects.h"
#include "canvas/objtypes.h"
#include "doc/designfile.h"
#include "doc/newdocreq.h"
#include "doc/objtypes.h"
#include "store/designfiles.h"
#include "gxmemman/pool.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "kvtest.h"
#include "sampleproject.h"
#include "windows/docstore.h"
#include "windows/layoutsetup.h"

#include "../../store/tests/designfixture.h"

extern const GXRESTABLE gxres_kvl;

namespace {

using Bytes = std::vector<uint8_t>;

void U8(Bytes& b, uint32_t v) { b.push_back(static_cast<uint8_t>(v)); }
void U16(Bytes& b, uint32_t v) {
  U8(b, v & 0xFF);
  U8(b, (v >> 8) & 0xFF);
}
void U32(Bytes& b, uint32_t v) {
  U16(b, v & 0xFFFF);
  U16(b, v >> 16);
}
void Zeros(Bytes& b, size_t n) { b.insert(b.end(), n, 0); }
void Put32At(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// One design object of the fixture: a rectangle or a line on design d of
// layout 0, block 0.
struct Shape {
  uint16_t type;  // 5 rectangle, 4 line
  int16_t x, y, width, height;
  int32_t design;
  int16_t radius;  // rectangles: corner radius x and y
  uint8_t colour;  // lines: colour index
};

// An object record of a major-7 body: marker byte, the 24-byte head, then
// the type record (28 bytes for rectangles in bodies of major 3 to 8.0, 4
// for lines).
void ObjectRecord(Bytes& b, const Shape& s) {
  U8(b, 0);
  U16(b, s.type);
  U16(b, 0);  // flags
  U16(b, static_cast<uint16_t>(s.x));
  U16(b, static_cast<uint16_t>(s.y));
  U16(b, static_cast<uint16_t>(s.width));
  U16(b, static_cast<uint16_t>(s.height));
  U16(b, static_cast<uint16_t>(s.design));  // page index: one page per design
  U16(b, 0);                                // value after the previous link
  U16(b, static_cast<uint16_t>(s.design));  // design
  U16(b, 0);                                // block
  U16(b, 0);                                // second flag word
  U16(b, 0);                                // layout
  if (s.type == 4) {
    U8(b, s.colour);
    U8(b, 0);
    U16(b, 0);
    return;
  }
  Zeros(b, 8);   // margins
  U16(b, 0);
  U8(b, 0);      // fill: no shade
  Zeros(b, 5);
  U8(b, 1);      // outline: kind 1, colour 0, widths 17
  U8(b, 0);
  U16(b, 17);
  U16(b, 17);
  U16(b, 17);
  U16(b, static_cast<uint16_t>(s.radius));
  U16(b, static_cast<uint16_t>(s.radius));
}

// The body: a 10-byte head (major 7, minor 1, one entry) and one pages
// record of `pages` pages, each a 12-byte page head and its objects.
Bytes Body(uint32_t at, int32_t pages, const std::vector<Shape>& shapes) {
  Bytes b;
  U32(b, 0x3141592D);
  U16(b, 7);
  U16(b, 1);
  U16(b, 1);
  const uint32_t record = at + 10 + 8 + 4;
  U16(b, 11);
  U16(b, static_cast<uint32_t>(pages));
  U32(b, record);
  Zeros(b, 4);  // reserved
  for (int32_t p = 0; p < pages; ++p) {
    uint16_t k = 0;
    for (const Shape& s : shapes) k = static_cast<uint16_t>(k + (s.design == p));
    U32(b, static_cast<uint32_t>(p) * 15840);  // top in the continuous layout
    U16(b, k);
    U16(b, 0);  // guides
    U16(b, 0);
    U16(b, 0);  // page value
    for (const Shape& s : shapes)
      if (s.design == p) ObjectRecord(b, s);
  }
  return b;
}

// One design row of a 7.x file without an adaptive design: five empty
// choice names, the 32-byte head, no object links and no overrides on
// either side, then the front side (8-bit form: a 158-byte side block) and
// the field values `fields` (their count and entries; none when empty).
// There is no back side: the file has no versioned-block store.
void Row(Bytes& b, uint16_t sideFlags, const Bytes& fields) {
  for (int i = 0; i < 5; ++i) U16(b, 0);
  for (int i = 0; i < 5; ++i) U16(b, 0);  // choices
  U16(b, 0x0002);                          // row flags
  Zeros(b, 10);
  U16(b, 0);       // value A
  U16(b, 0);       // N
  U16(b, 0xFFFF);  // no playlist
  U16(b, 120);     // safe margin
  U16(b, 1);       // value B
  U16(b, 0);       // object links, front
  U16(b, 0);       // and back
  Zeros(b, 24);    // override terminators of both sides
  U16(b, 0);       // picture text
  U16(b, 0);       // name list
  U16(b, 0);       // value lists
  U16(b, 0);
  U16(b, 0);  // third count
  U16(b, sideFlags);
  U16(b, 1);  // placement: centred
  Zeros(b, 128);
  U16(b, 100);  // scale
  Zeros(b, 6);  // colour pair
  Zeros(b, 4 + 2 + 4 + 4 + 4);
  Zeros(b, 16);  // picture source
  U16(b, 0);     // colour-scheme names
  U16(b, 0);
  if (fields.empty()) U16(b, 0);  // no field values
  b.insert(b.end(), fields.begin(), fields.end());
}

// Section 12 of a 7.x file: one layout on `ref` with one block of `rows`
// design rows, one part of 1 x 2 labels.
Bytes Layouts(const std::string& ref, int32_t rows, const Bytes& fields) {
  Bytes b;
  U16(b, 1);
  U16(b, static_cast<uint32_t>(ref.size()));
  b.insert(b.end(), ref.begin(), ref.end());
  // Layout head: blocks 1, paper colour value 0.
  U16(b, 0);
  U16(b, 0);
  U16(b, 0);
  U16(b, 1);
  U16(b, 0);
  U16(b, 0);
  // Sheet record: one side per label, one sheet, A4.
  U16(b, 1);
  U16(b, 1);
  for (uint32_t v : {50, 100, 150, 200, 300}) U16(b, v);
  U32(b, 9921);
  U32(b, 14031);
  U16(b, 0);
  U16(b, 1);
  U16(b, 1);
  // The part record of an 8-bit file before 8.98: eleven geometry values,
  // a 128-byte design-file name, chain, block index, leading value and the
  // two printer offsets.
  for (int16_t v : {0, 1, 2, 1110, 591, 5244, 5244, 0, 7606, 0, 0}) U16(b, static_cast<uint16_t>(v));
  Zeros(b, 128);
  U16(b, 0);
  U16(b, 0);
  U16(b, static_cast<uint32_t>(rows));
  U16(b, 0);
  U16(b, 0);
  U16(b, 1);  // no adaptive design
  U16(b, 0);  // no saved fields
  U16(b, static_cast<uint32_t>(rows));
  for (int32_t r = 0; r < rows; ++r) Row(b, 2, fields);
  return b;
}

// The whole file: head of version 7.90, the 6-byte version header, three
// directory entries (name, body, layouts) at offset 18.
Bytes LegacyFile(const std::string& ref, int32_t rows, const std::vector<Shape>& shapes,
                 const Bytes& fields = {}) {
  Bytes f;
  U32(f, 0xFF004342);
  U16(f, 12);
  U16(f, 18);
  U16(f, 90);
  U16(f, 7);
  U16(f, 7);
  U16(f, 90);
  U16(f, 3);
  const size_t dir = f.size();
  Zeros(f, 3 * 8);
  auto entry = [&](int i, uint16_t type, uint16_t length, uint32_t offset) {
    f[dir + 8 * i] = static_cast<uint8_t>(type);
    f[dir + 8 * i + 2] = static_cast<uint8_t>(length & 0xFF);
    f[dir + 8 * i + 3] = static_cast<uint8_t>(length >> 8);
    Put32At(f, dir + 8 * i + 4, offset);
  };
  const std::string name = "Old project";
  entry(0, 18, 0, static_cast<uint32_t>(f.size()));
  U16(f, static_cast<uint32_t>(name.size()));
  f.insert(f.end(), name.begin(), name.end());
  const uint32_t body = static_cast<uint32_t>(f.size());
  const Bytes b = Body(body, rows, shapes);
  entry(1, 11, static_cast<uint16_t>(b.size()), body);
  f.insert(f.end(), b.begin(), b.end());
  const uint32_t layouts = static_cast<uint32_t>(f.size());
  const Bytes l = Layouts(ref, rows, fields);
  entry(2, 12, static_cast<uint16_t>(l.size()), layouts);
  f.insert(f.end(), l.begin(), l.end());
  return f;
}

class LegacyProject : public ::testing::Test {
 protected:
  void SetUp() override {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    gxScriptClear();
    dir_ = kvtest::NewTempDir("legacy");
    ref_ = kvos::ToUtf8(sampleproject::ShippedRef("KV-FF2-A4"));
    ASSERT_FALSE(ref_.empty());
  }
  void TearDown() override {
    if (view_) winFreeLoadedDocument(view_);
  }
  VIEWSTR* Open(const Bytes& bytes) {
    const std::string path = dir_ + "/old.kvd";
    EXPECT_TRUE(kvtest::WriteFile(path, std::string(bytes.begin(), bytes.end())));
    view_ = winLoadDocument(kvos::ToUtf16(path).c_str());
    return view_;
  }
  std::string dir_, ref_;
  VIEWSTR* view_ = nullptr;
};

TEST_F(LegacyProject, SingleSidedDesignsOpenTwoSidedWithTheirObjectsOnEvenPages) {
  // Three designs; design 0 has a rectangle and a line, design 1 two
  // rectangles, design 2 one line.
  const std::vector<Shape> shapes = {
      {5, 100, 200, 3000, 1500, 0, 60, 0},  {4, 400, 500, 2000, 0, 0, 0, 3},
      {5, 700, 800, 1200, 900, 1, 0, 0},    {5, 1000, 1100, 600, 600, 1, 120, 0},
      {4, 1300, 1400, 0, 2400, 2, 0, 5},
  };
  VIEWSTR* v = Open(LegacyFile(ref_, 3, shapes));
  ASSERT_NE(v, nullptr);
  DOCUMENTSTR* d = v->document;
  LAYOUTSETSTR* set = d->layoutSet;
  ASSERT_NE(set, nullptr);
  ASSERT_EQ(set->layoutCount, 1);
  EXPECT_EQ(std::u16string(set->name), u"Old project");
  EXPECT_EQ(set->layouts[0].sheet[0].sides, 2u);
  EXPECT_EQ(set->layouts[0].sheet[1].sides, 2u);
  ASSERT_EQ(stkBlockCount(set, 0), 1);
  const BLOCKSTR* block = mfBlock(set, 0, 0);
  ASSERT_NE(block, nullptr);
  ASSERT_EQ(block->designCount, 3);
  const LABELPARTSTR& g = stkBlockDef(set, 0, 0)->geometry[0];
  EXPECT_EQ(g.columns, 1);
  EXPECT_EQ(g.rows, 2);
  EXPECT_EQ(g.originX, 1110);
  EXPECT_EQ(g.originY, 591);
  EXPECT_EQ(g.width, 5244);
  EXPECT_EQ(g.stepY, 7606);
  // Pages 0, 2 and 4 hold designs 0, 1 and 2 in their order; the odd
  // pages (the new back sides) and the old pages 1 and 3 are empty.
  ASSERT_GE(d->pageCount, 6);
  for (int32_t p : {1, 3, 5}) EXPECT_EQ(d->pages[p].firstObject, nullptr) << p;
  for (int32_t design = 0; design < 3; ++design) {
    SCOPED_TRACE(design);
    std::vector<const Shape*> want;
    for (const Shape& s : shapes)
      if (s.design == design) want.push_back(&s);
    size_t k = 0;
    for (OBJECTSTR* o = d->pages[2 * design].firstObject; o; o = o->next, ++k) {
      ASSERT_LT(k, want.size());
      const Shape& s = *want[k];
      EXPECT_EQ(o->type, s.type);
      EXPECT_EQ(o->page, 2 * design);
      EXPECT_EQ(o->x, s.x);
      EXPECT_EQ(o->y, s.y);
      EXPECT_EQ(o->width, s.width);
      EXPECT_EQ(o->height, s.height);
      EXPECT_EQ(o->design, design);
      EXPECT_EQ(o->block, 0);
      EXPECT_EQ(o->layout, 0);
      if (s.type == 5) {
        const auto* r = static_cast<const SHAPEOBJSTR*>(o);
        EXPECT_EQ(r->radiusX, s.radius);
        EXPECT_EQ(r->radiusY, s.radius);
        EXPECT_EQ(r->outline.width[0], 17);
      } else {
        EXPECT_EQ(static_cast<const LINEOBJSTR*>(o)->colour, s.colour);
      }
    }
    EXPECT_EQ(k, want.size());
  }
  // No block names an adaptive design and the file embeds no stock: the
  // layout's own geometry became the document's "Legacy Template" stock,
  // listed among its own stocks, and the block refers to it.
  EXPECT_EQ(std::u16string(stkBlockDef(set, 0, 0)->typeName), u"Unique_Block_1");
  ASSERT_TRUE(stkHasEmbeddedStock(set, block->stockRef)) << kvos::ToUtf8(block->stockRef);
  GXCHAR name[384] = {};
  stkStockName(set, block->stockRef, name, 384);
  EXPECT_EQ(std::u16string(name), u"Legacy Template");
  const EMBEDDEDSTOCKSTR* embedded = stkFindEmbeddedStock(set, block->stockRef);
  ASSERT_NE(embedded, nullptr);
  EXPECT_EQ(embedded->custom, 1);
  // Without a back side in the file, each row's back side takes the
  // defaults; the front side is as read.
  for (int32_t r = 0; r < 3; ++r) {
    SCOPED_TRACE(r);
    const LABELDESIGNSTR& row = block->rows[r];
    EXPECT_EQ(row.sides[0].flags, 2u);
    EXPECT_EQ(row.sides[0].placement & 0x0F, 1u);
  }
}

// A 7.x file whose layout already has two sides per label: nothing moves,
// and every block definition is marked as using both sides.
TEST_F(LegacyProject, TwoSidedLayoutsKeepTheirPages) {
  const std::vector<Shape> shapes = {{5, 100, 200, 300, 400, 0, 0, 0}, {5, 500, 600, 700, 800, 1, 0, 0}};
  Bytes f = LegacyFile(ref_, 2, shapes);
  // The sheet record's sides-per-label value follows the stock reference
  // and the 12-byte layout head.
  size_t layouts = 0;
  for (int i = 0; i < 3; ++i)
    if (f[18 + 8 * i] == 12) layouts = f[18 + 8 * i + 4] | (f[18 + 8 * i + 5] << 8) | (f[18 + 8 * i + 6] << 16);
  ASSERT_NE(layouts, 0u);
  f[layouts + 2 + 2 + ref_.size() + 12] = 2;
  VIEWSTR* v = Open(f);
  ASSERT_NE(v, nullptr);
  DOCUMENTSTR* d = v->document;
  ASSERT_GE(d->pageCount, 2);
  ASSERT_NE(d->pages[1].firstObject, nullptr);
  EXPECT_EQ(d->pages[1].firstObject->x, 500);
  EXPECT_EQ(d->layoutSet->layouts[0].sheet[0].sides, 2u);
  EXPECT_EQ(stkBlockDef(d->layoutSet, 0, 0)->geometry[0].flags & 0x70, 0x70);
}

// A field-value entry of an 8-bit file: the 17-byte head (the name's count
// in one byte), the name as bytes, and for a text value two counted 8-bit
// texts. `size` overrides the entry's size field when not 0.
void EightBitField(Bytes& b, uint16_t kind, const std::string& name, const char* value, uint32_t size = 0) {
  Bytes e;
  U16(e, kind);
  U16(e, 1);                    // first value
  U16(e, value ? 0 : 0xFFFF);   // a value follows or not
  U32(e, 0);                    // size, set below
  U16(e, 300);                  // frame width
  U16(e, 40);                   // frame height
  U16(e, 0xFFFF);               // no format
  U8(e, static_cast<uint32_t>(name.size() + 1));
  e.insert(e.end(), name.begin(), name.end());
  U8(e, 0);
  if (value) {
    const std::string v = value;
    U16(e, static_cast<uint32_t>(v.size() + 1));
    e.insert(e.end(), v.begin(), v.end());
    U8(e, 0);
    U16(e, 0);  // no second value
  }
  Put32At(e, 6, size ? size : static_cast<uint32_t>(e.size()));
  b.insert(b.end(), e.begin(), e.end());
}

TEST_F(LegacyProject, EightBitFieldValuesReadWithTheirNamesAndTexts) {
  Bytes fields;
  U16(fields, 2);
  EightBitField(fields, 2, "Title", "Summer Mix");
  EightBitField(fields, 16, "Artist", nullptr);
  VIEWSTR* v = Open(LegacyFile(ref_, 1, {}, fields));
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(gxScriptUnscripted(), 0);
  const BLOCKSTR* block = mfBlock(v->document->layoutSet, 0, 0);
  ASSERT_NE(block, nullptr);
  ASSERT_EQ(block->designCount, 1);
  const LABELDESIGNSTR& row = block->rows[0];
  ASSERT_EQ(row.fieldCount, 2);
  const MFFIELDSTR& title = row.fields[0];
  EXPECT_EQ(title.kind, 2);
  EXPECT_EQ(title.flags, 1u);
  EXPECT_EQ(title.frameWidth, 300);
  EXPECT_EQ(title.frameHeight, 40);
  EXPECT_EQ(title.formatIndex, -1);
  EXPECT_EQ(std::u16string(title.name), u"Title");
  ASSERT_NE(title.value, nullptr);
  EXPECT_EQ(std::u16string(static_cast<const char16_t*>(title.value)), u"Summer Mix");
  EXPECT_EQ(title.secondValue, nullptr);
  EXPECT_EQ(std::u16string(row.fields[1].name), u"Artist");
  EXPECT_EQ(row.fields[1].value, nullptr);
}

TEST_F(LegacyProject, DamagedEightBitFieldValuesRefuseTheFile) {
  struct Case {
    const char* name;
    uint32_t count;  // entries claimed
    uint32_t size;   // the entry's size field (0: its true size)
  } cases[] = {
      {"size shorter than the head and name", 1, 20},
      {"size beyond the section", 1, 100000},
      {"more entries than the section holds", 40, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes fields;
    U16(fields, c.count);
    EightBitField(fields, 2, "Title", "Summer Mix", c.size);
    gxScriptClear();
    gxScriptAdd("box 2093 -> 1");
    EXPECT_EQ(Open(LegacyFile(ref_, 1, {}, fields)), nullptr);
    view_ = nullptr;
    // One read-error message, nothing else asked.
    EXPECT_EQ(gxScriptPending(), 0u);
    EXPECT_EQ(gxScriptUnscripted(), 0);
  }
}

// Field links after a document is read: the objects of a block with an
// adaptive design follow their fields from the list saved with the
// document (or the design's ".dsf" list) to the design's current fields.
class FieldLinks : public ::testing::Test {
 protected:
  void SetUp() override {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    dir_ = kvtest::NewTempDir("links");
    const std::string image = dir_ + "/cover.png";
    ASSERT_TRUE(kvtest::WriteFile(image, std::string(std::begin(sampleproject::kCoverPng),
                                                     std::end(sampleproject::kCoverPng))));
    view_ = winLoadDocument(nullptr);
    ASSERT_NE(view_, nullptr);
    ASSERT_TRUE(sampleproject::Build(view_, kvos::ToUtf16(image)));
    const designfixture::Bytes design = designfixture::SampleDesign();
    ASSERT_TRUE(kvtest::WriteFile(dir_ + "/party.DST", std::string(design.begin(), design.end())));
    ASSERT_TRUE(kvtest::WriteFile(dir_ + "/party.dsf", designfixture::SampleCompanion()));
    // The design's fields: 1 "Title" (plain text), 2 "Contents list"
    // (formatted text).
    design_ = docOpenDesignFile(kvos::ToUtf16(dir_ + "/party.DST").c_str(), nullptr, 1);
    ASSERT_NE(design_, nullptr);
    set_ = view_->document->layoutSet;
    set_->designs[0][0] = design_;
  }
  void TearDown() override {
    if (set_) set_->designs[0][0] = nullptr;
    docReleaseDesignFile(design_);
    if (view_) winFreeLoadedDocument(view_);
  }
  // An object of layout 0 on page 0 bound to `link`.
  OBJECTSTR* Add(uint8_t type, int32_t block, int32_t link) {
    DOCUMENTSTR* d = view_->document;
    OBJECTSTR* o = objAllocate(d, type);
    EXPECT_NE(o, nullptr);
    o->layout = 0;
    o->block = block;
    o->fieldNumber = link;
    o->flags |= 1;
    objLinkToPage(d, o, nullptr, 0, 0);
    return o;
  }
  std::string dir_;
  VIEWSTR* view_ = nullptr;
  LAYOUTSETSTR* set_ = nullptr;
  MFDESIGNSTR* design_ = nullptr;
};

TEST_F(FieldLinks, LinksFollowTheirFieldsByKindAndName) {
  // Saved when the design's fields were: 1 "CONTENTS LIST" (formatted), 2
  // "Title" (plain), 3 "Gone" (plain).
  const int32_t kinds[] = {1, 2, 2};
  const GXCHAR* names[] = {u"CONTENTS LIST", u"Title", u"Gone"};
  ASSERT_EQ(docKeepSavedFields(set_, 0, 0, kinds, names, 3), 1);
  struct Case {
    const char* name;
    uint8_t type;
    int32_t block;
    int32_t link;
    int32_t after;
  } cases[] = {
      {"saved field 1 is now field 2", OBJ_RECTANGLE, 0, 1, 2},
      {"saved field 2 is now field 1", OBJ_LINE, 0, 2, 1},
      {"a field that is gone", OBJ_RECTANGLE, 0, 3, 0},
      {"a link beyond the saved list", OBJ_RECTANGLE, 0, 9, 0},
      {"a fixed shape keeps its negative number", OBJ_RECTANGLE, 0, -10, -10},
      {"a text frame loses a negative link", OBJ_TEXTFRAME, 0, -3, 0},
      {"another block is left alone", OBJ_RECTANGLE, 1, 1, 1},
  };
  std::vector<OBJECTSTR*> objects;
  for (const Case& c : cases) objects.push_back(Add(c.type, c.block, c.link));
  // A group member follows its field too.
  auto* group = static_cast<GROUPSTR*>(Add(OBJ_GROUP, 0, 0));
  OBJECTSTR* member = objAllocate(view_->document, OBJ_RECTANGLE);
  member->fieldNumber = 2;
  group->firstMember = member;
  // The objects a row keeps for another variation follow their fields on
  // either side as the page objects do.
  BLOCKSTR* block = mfBlock(set_, 0, 0);
  ASSERT_NE(block, nullptr);
  ASSERT_GT(block->designCount, 0);
  LABELDESIGNSTR& row = block->rows[0];
  ASSERT_EQ(row.variationCount, 0);
  row.variations = static_cast<MFVARIATIONSTR*>(vmAlloc(sizeof(MFVARIATIONSTR), 1));
  ASSERT_NE(row.variations, nullptr);
  row.variationCount = 1;
  auto keep = [&](uint8_t type, int32_t link) {
    OBJECTSTR* o = objAllocate(view_->document, type);
    o->fieldNumber = link;
    o->flags |= 1;
    return o;
  };
  OBJECTSTR* keptFront = keep(OBJ_RECTANGLE, 1);
  OBJECTSTR* keptBack = keep(OBJ_TEXTFRAME, 3);
  auto* keptGroup = static_cast<GROUPSTR*>(keep(OBJ_GROUP, 0));
  OBJECTSTR* keptMember = keep(OBJ_LINE, 2);
  keptGroup->firstMember = keptMember;
  keptBack->next = keptGroup;
  row.variations[0].frontObjects = keptFront;
  row.variations[0].backObjects = keptBack;
  docRemapFieldLinks(set_, -1, view_->document);
  for (size_t i = 0; i < objects.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(objects[i]->fieldNumber, cases[i].after);
    EXPECT_EQ(objects[i]->flags & 1u, cases[i].after == 0 ? 0u : 1u);
  }
  EXPECT_EQ(member->fieldNumber, 1);
  EXPECT_EQ(keptFront->fieldNumber, 2);
  EXPECT_EQ(keptBack->fieldNumber, 0);
  EXPECT_EQ(keptBack->flags & 1u, 0u);
  EXPECT_EQ(keptMember->fieldNumber, 1);
  group->firstMember = nullptr;
  // The saved list is dropped: a second pass maps through the ".dsf" list,
  // which matches the design (links stay, link 3 is beyond it).
  objects[0]->fieldNumber = 2;
  objects[2]->fieldNumber = 3;
  docRemapFieldLinks(set_, -1, view_->document);
  EXPECT_EQ(objects[0]->fieldNumber, 2);
  EXPECT_EQ(objects[2]->fieldNumber, 0);
}

// A document saved with a design writes the design's file name into the
// part record and its fields into the block entry; read back, the saved
// list is what the links are re-mapped against.
TEST_F(FieldLinks, TheSavedListTravelsWithTheDocument) {
  const std::u16string path = kvos::ToUtf16(dir_ + "/with-design.kvd");
  DOCUMENTSTR* d = view_->document;
  gxCopyString(d->path, path.c_str(), 261);
  ASSERT_EQ(docSaveFile(nullptr, d, set_, path.c_str(), 0, nullptr, 0), 1);
  const std::string bytes = kvtest::ReadFile(kvos::ToUtf8(path));
  std::u16string file = u"party.DST";
  std::string wide;
  for (char16_t c : file) wide += {static_cast<char>(c), '\0'};
  EXPECT_NE(bytes.find(wide), std::string::npos);
  std::string saved;
  for (char16_t c : std::u16string(u"Contents list")) saved += {static_cast<char>(c), '\0'};
  EXPECT_NE(bytes.find(saved), std::string::npos);
}

// A block holds its adaptive design by a reference into the design cache:
// freeing the document, renewing it or setting its layout up again gives
// the reference back, and the cache is left as it was.
TEST_F(FieldLinks, DesignReferencesAreGivenBackWithTheLayouts) {
  const std::u16string path = kvos::ToUtf16(dir_ + "/with-design.kvd");
  DOCUMENTSTR* d = view_->document;
  gxCopyString(d->path, path.c_str(), 261);
  ASSERT_EQ(docSaveFile(nullptr, d, set_, path.c_str(), 0, nullptr, 0), 1);
  // A design file of its own, so that the cache's count shows it.
  const designfixture::Bytes design = designfixture::SampleDesign();
  const std::u16string solo = kvos::ToUtf16(dir_ + "/solo.DST");
  ASSERT_TRUE(kvtest::WriteFile(kvos::ToUtf8(solo), std::string(design.begin(), design.end())));
  enum Action { kFree, kRenew, kSetUpAgain };
  struct Case {
    const char* name;
    Action action;
  } cases[] = {{"the document freed", kFree}, {"the document renewed", kRenew},
               {"layout 0 set up again", kSetUpAgain}};
  const std::u16string stock = sampleproject::ShippedRef("KV-DVD-A4");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int32_t start = docCachedDesignCount();
    VIEWSTR* w = winLoadDocument(path.c_str());
    ASSERT_NE(w, nullptr);
    LAYOUTSETSTR* set = w->document->layoutSet;
    ASSERT_NE(set, nullptr);
    // The loader opened the design the document names, beside it; the
    // block takes another one here.
    ASSERT_NE(set->designs[0][0], nullptr);
    docReleaseDesignFile(set->designs[0][0]);
    set->designs[0][0] = docOpenDesignFile(solo.c_str(), nullptr, 0);
    ASSERT_NE(set->designs[0][0], nullptr);
    EXPECT_EQ(docCachedDesignCount(), start + 1);
    if (c.action == kRenew) {
      NEWDOCREQSTR request{};
      request.layoutCount = 1;
      gxCopyString(request.layouts[0].stockReference, stock.c_str(), NEWDOC_REF_CHARS);
      request.layouts[0].paperChoice = -1;
      w->document->modified = 0;
      EXPECT_EQ(winRenewDocument(w->document, w, &request), 1);
      EXPECT_EQ(docCachedDesignCount(), start);
    } else if (c.action == kSetUpAgain) {
      EXPECT_EQ(winSetupLayoutSet(nullptr, nullptr, w->document, w, stock.c_str(), -1, 0, 1, nullptr, nullptr, nullptr,
                                  0, 0, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, set, 0, 0),
                set);
      EXPECT_EQ(docCachedDesignCount(), start);
    }
    winFreeLoadedDocument(w);
    EXPECT_EQ(docCachedDesignCount(), start);
  }
}

// The rows of a block with an adaptive design choose its entries by the
// names saved with them; the indexes as read stay in the other two sets.
TEST_F(FieldLinks, RowChoicesFollowTheSavedNames) {
  struct Case {
    const char* name;
    const char16_t* names[5];
    MFSELECTIONSTR read, chosen;
  } cases[] = {
      {"names in any case", {u"wide", u"BOLD", u"Sans", nullptr, u"blue"}, {1, 5, 0, 1, 9}, {0, 0, 2, 0, 1}},
      {"a size kept by index", {u"Wide", nullptr, u"Serif", nullptr, nullptr}, {0, 0, 0, 1, 1}, {0, 0, 1, 1, 1}},
      {"indexes out of range", {u"Wide", nullptr, nullptr, nullptr, nullptr}, {0, 4, 7, 0, 3}, {0, 0, 0, 0, 0}},
      // Colour choices count from 1 and a row names the entry at its index:
      // the last of the layout's two colours is saved without a name.
      {"the last colour, kept by index", {u"Wide", nullptr, nullptr, nullptr, nullptr}, {0, 0, 0, 0, 2},
       {0, 0, 0, 0, 2}},
      {"the second layout", {u"Tall", u"Bold", nullptr, nullptr, nullptr}, {0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}},
      {"a layout named by the companion", {nullptr, nullptr, nullptr, nullptr, nullptr}, {1, 0, 0, 0, 0},
       {1, 0, 0, 0, 0}},
      {"a layout that is gone", {u"Gone", u"Bold", nullptr, nullptr, nullptr}, {1, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
  };
  DOCUMENTSTR* d = view_->document;
  BLOCKSTR* block = mfBlock(set_, 0, 0);
  ASSERT_NE(block, nullptr);
  ASSERT_TRUE(mfSetDefaultRows(d, block, static_cast<int32_t>(std::size(cases))));
  for (size_t i = 0; i < std::size(cases); ++i) {
    LABELDESIGNSTR& row = block->rows[i];
    for (int k = 0; k < 5; ++k) {
      vmFree(row.entryNames[k]);
      row.entryNames[k] = cases[i].names[k] ? mfDupText(d, cases[i].names[k]) : nullptr;
    }
    row.chosen = cases[i].read;
  }
  docResolveRowChoices(set_, -1, d);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    const LABELDESIGNSTR& row = block->rows[i];
    const MFSELECTIONSTR& want = cases[i].chosen;
    EXPECT_EQ(row.chosen.layout, want.layout);
    EXPECT_EQ(row.chosen.accent, want.accent);
    EXPECT_EQ(row.chosen.font, want.font);
    EXPECT_EQ(row.chosen.size, want.size);
    EXPECT_EQ(row.chosen.colour, want.colour);
    EXPECT_EQ(row.generated.font, cases[i].read.font);
    EXPECT_EQ(row.proposed.colour, cases[i].read.colour);
  }
}

}  // namespace
