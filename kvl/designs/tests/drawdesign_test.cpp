// Drawing designs onto labels: the label clip as a clip path and as a
// region, the outline mask of the rectangle clip, the turn of a label
// that lies turned on its sheet, the progress of a design's drawing and
// the backgrounds of design sides in their placement modes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "canvas/objects.h"
#include "canvas/objtypes.h"
#include "canvas/piccache.h"
#include "canvas/picturecreate.h"
#include "designs/bgpreview.h"
#include "designs/drawing.h"
#include "designs/tests/designtest.h"
#include "doc/objtypes.h"
#include "doc/pages.h"
#include "doc/tablegrid.h"
#include "doc/textstore.h"
#include "gxwin/colortab.h"
#include "kvpictures.h"
#include "kvtest.h"

namespace {

using designtest::ShippedRef;

constexpr COLORREF kGrey = 0x808080, kBlack = 0;

bool Reddish(COLORREF c) { return (c & 0xFF) > 0xC0 && ((c >> 8) & 0xFF) < 0x50 && ((c >> 16) & 0xFF) < 0x50; }
bool Greenish(COLORREF c) { return (c & 0xFF) < 0x50 && ((c >> 8) & 0xFF) > 0x90 && ((c >> 16) & 0xFF) < 0x50; }

// A context of w x h pixels, one design unit a pixel, filled grey.
HDC Surface(int32_t w, int32_t h) {
  HDC dc = gxGetDIBDC(w, h);
  gxSetDCLogPixels(dc, 1200, 1200);
  gxSetMapMode(dc, GX_MM_TEXT);
  HBRUSH b = gxCreateSolidBrush(kGrey);
  const RECT all{0, 0, w, h};
  gxFillRect(dc, &all, b);
  gxDeleteBrush(b);
  return dc;
}

// A document with a layout of the full-face disc sheet (two discs with
// centre holes), its block's design rows and the pages of its designs.
class DrawDesign : public ::testing::Test {
 protected:
  void SetUp() override {
    for (auto& p : doc_.pools) p = vpCreatePool(0, 0, 4096, 1024, 1);
    ASSERT_EQ(mfAddPages(&doc_, 1), 1);
    set_ = stkNewLayoutSet(nullptr, &doc_, 0);
    ASSERT_NE(set_, nullptr);
    ASSERT_EQ(stkApplyStockRef(nullptr, set_, ShippedRef("KV-FF2-A4").c_str(), 0, 0), 1);
    doc_.layoutSet = set_;
    doc_.documentKind = DOCKIND_LABEL;
    colours_[0].rgb = 0;
    colours_[1].rgb = 0xFF0000;  // blue
    doc_.colours.entries = colours_;
    doc_.colours.count = 2;
    block_ = mfBlock(set_, 0, 0);
    ASSERT_EQ(mfSetDefaultRows(&doc_, block_, 2), 1);
    page_ = stkDesignPageIndex(set_, 0, 0, 5, 0);
    if (page_ >= doc_.pageCount) { ASSERT_EQ(mfAddPages(&doc_, page_ + 1 - doc_.pageCount), 1); }
    view_.document = &doc_;
    ASSERT_TRUE(stkLabelRect(set_, 0, 0, 1, 0, &label_, &angle_, 0));
    ASSERT_TRUE(stkLabelRect(set_, 0, 0, 5, 0, &onPage_, &angle_, 0));
    stkBlockExtent(set_, 0, &nominal_, 0x4 | 0x8, 0);
  }
  void TearDown() override {
    for (OBJECTSTR* o : objects_) {
      objUnlinkFromPage(&doc_, o);
      objFree(&doc_, o);
    }
    mfFreeBlockRows(&doc_, block_);
    doc_.layoutSet = nullptr;
    stkFreeLayoutSet(set_);
    vmFree(doc_.pages);
    for (auto& p : doc_.pools) vpFreePool(p);
  }
  // A sheet context: the sheet at `dpi`.
  HDC Sheet(int32_t dpi) {
    SIZE s{0, 0};
    stkLayoutPageSize(set_, &s, 0x4, 0);
    HDC dc = gxGetDIBDC(s.cx * dpi / 1200 + 1, s.cy * dpi / 1200 + 1);
    gxSetDCLogPixels(dc, dpi, dpi);
    HBRUSH b = gxCreateSolidBrush(kGrey);
    const RECT all{0, 0, s.cx, s.cy};
    gxFillRect(dc, &all, b);
    gxDeleteBrush(b);
    return dc;
  }
  COLORREF At(HDC dc, int32_t dpi, int32_t x, int32_t y) { return gxGetPixel(dc, x * dpi / 1200, y * dpi / 1200); }

  DOCUMENTSTR doc_{};
  GXCOLORTAB colours_[2]{};
  LAYOUTSETSTR* set_ = nullptr;
  BLOCKSTR* block_ = nullptr;
  int32_t page_ = 0, angle_ = 0;
  RECT label_{}, onPage_{};
  SIZE nominal_{};
  VIEWSTR view_{};
  std::vector<OBJECTSTR*> objects_;
};

// Both forms of the clip give the same pixels: the disc in mode 2, the
// rectangle in mode 1 with the corners outside the disc painted white when
// the clip ends.
TEST_F(DrawDesign, ClipPathAndRegionAgree) {
  const int32_t dpi = 100;
  const int32_t w = label_.right - label_.left, h = label_.bottom - label_.top;
  const POINT centre{label_.left + w / 2, label_.top + h / 2};
  const POINT corner{label_.left + w / 20, label_.top + h / 20};
  const POINT ring{label_.left + w / 8, centre.y};
  struct Case {
    int32_t mode, path;
    COLORREF corner;
  } cases[] = {{2, 1, kGrey}, {2, 0, kGrey}, {1, 1, 0xFFFFFF}, {1, 0, 0xFFFFFF}};
  for (const Case& c : cases) {
    HDC dc = Sheet(dpi);
    LABELCLIPSTR clip{};
    mfBeginDesignClip(dc, nullptr, set_, 0, 0, POINT{label_.left, label_.top}, &clip, c.mode,
                      stkBlockArtRef(set_, 0, 0), c.path, angle_, nominal_);
    EXPECT_EQ(clip.clip == -1, c.path == 0) << c.mode << "/" << c.path;
    const RECT all{0, 0, 20000, 20000};
    gxFillRect(dc, &all, gxGetStockBrush(16));
    mfEndDesignClip(dc, &clip);
    EXPECT_EQ(clip.clip, 0);
    EXPECT_EQ(At(dc, dpi, ring.x, ring.y), kBlack) << c.mode << "/" << c.path;
    EXPECT_EQ(At(dc, dpi, corner.x, corner.y), c.corner) << c.mode << "/" << c.path;
    EXPECT_EQ(At(dc, dpi, label_.right + 200, centre.y), kGrey) << c.mode << "/" << c.path;
    // The clip is gone: the whole sheet can be painted again.
    gxFillRect(dc, &all, gxGetStockBrush(16));
    EXPECT_EQ(At(dc, dpi, label_.right + 200, centre.y), kBlack);
    gxDeleteDC(dc);
  }
  // Mode 0 clips nothing.
  HDC dc = Sheet(dpi);
  LABELCLIPSTR none{};
  mfBeginDesignClip(dc, nullptr, set_, 0, 0, POINT{label_.left, label_.top}, &none, 0, nullptr, 1, 0, nominal_);
  EXPECT_EQ(none.clip, 0);
  mfEndDesignClip(dc, &none);
  gxDeleteDC(dc);
}

// A label turned by 90 degrees: the design's top-left corner lands at the
// turned label's top-right corner, its bottom-left at the top-left.
TEST_F(DrawDesign, TurnedLabelsTurnAboutTheirCentre) {
  HDC dc = Surface(400, 400);
  const RECT design{1000, 1000, 1300, 1100};  // 300 wide, 100 high on its page
  const SIZE nominal{300, 100};
  const POINT offset{50 - 1000, 50 - 1000};  // the label lies at (50, 50) on the output, 100 x 300
  GXROTATEPARAMS saved{};
  mfRotateDesignDC(dc, 90, &design, nominal, &offset, &saved, 1);
  const RECT topLeft{1000, 1000, 1020, 1020}, bottomLeft{1000, 1080, 1020, 1100};
  gxFillRect(dc, &topLeft, gxGetStockBrush(16));
  HBRUSH white = gxGetStockBrush(4);
  gxFillRect(dc, &bottomLeft, white);
  mfRotateDesignDC(dc, 90, &design, nominal, &offset, &saved, 0);
  EXPECT_EQ(gxGetPixel(dc, 140, 60), kBlack);
  EXPECT_EQ(gxGetPixel(dc, 60, 60), 0xFFFFFF);
  EXPECT_EQ(gxGetPixel(dc, 60, 340), kGrey);
  // The context is back: origin and rotation as before.
  POINT origin{};
  gxGetWindowOrg(dc, &origin);
  EXPECT_EQ(origin.x, 0);
  GXROTATEPARAMS now{};
  gxGetDCRotateParams(dc, &now);
  EXPECT_EQ(now.angle, 0);
  gxDeleteDC(dc);
}

// Progress runs 5, 15, one step per object visit of the three passes, 95
// and 100, whether or not the objects belong to the design drawn.
TEST_F(DrawDesign, ProgressCountsEveryVisit) {
  struct Case {
    int32_t objects;
    std::vector<int32_t> expected;
  } cases[] = {
      {0, {5, 15, 95, 100}},
      {4, {5, 15, 15, 21, 28, 35, 41, 48, 55, 61, 68, 75, 81, 88, 95, 100}},
  };
  for (const Case& c : cases) {
    for (int32_t i = 0; i < c.objects; ++i) {
      OBJECTSTR* o = objAllocate(&doc_, OBJ_RECTANGLE);
      ASSERT_NE(o, nullptr);
      o->layout = 0;
      o->block = 0;
      o->design = 1;  // another design's object
      o->page = page_;
      o->next = doc_.pages[page_].firstObject;
      if (o->next) o->next->previous = o;
      doc_.pages[page_].firstObject = o;
      objects_.push_back(o);
    }
    std::vector<int32_t> seen;
    auto record = [](int32_t value, int32_t total, void* data) {
      EXPECT_EQ(total, 100);
      static_cast<std::vector<int32_t>*>(data)->push_back(value);
    };
    HDC dc = Sheet(20);
    EXPECT_EQ(mfDrawDesign(dc, nullptr, &view_, set_, nullptr, 0, page_, 0, 0, angle_, 1, 0, &label_, &onPage_,
                           record, &seen, 1),
              1);
    EXPECT_EQ(seen, c.expected) << c.objects;
    gxDeleteDC(dc);
  }
}

// Which objects draw alike on every label of a print (a print keeps those
// as stamps, drawn once): anything a record, counter, field or playlist
// entry could change counts as changing, as does anything not looked into.
TEST_F(DrawDesign, ObjectsThatDrawAlikeOnEveryLabel) {
  auto make = [&](uint8_t type) {
    OBJECTSTR* o = objAllocate(&doc_, type);
    EXPECT_NE(o, nullptr);
    if (o) objects_.push_back(o);
    return o;
  };
  // A story of one paragraph.
  std::u16string plain = u"Summer mix", field = u"To ";
  field += std::u16string{TC_FIELD, 7, 0, 6, 0, 1, 0, 0, 0, 0, 255, 7, TC_FIELD};
  // Format codes (1, selector, value, cached format, 1) whose values are
  // the marks of an object and a field, and one cut short.
  std::u16string formatted = u"Summer";
  formatted += std::u16string{TC_FORMAT, 0, TC_OBJECT, TC_FIELD, TC_FORMAT};
  formatted += u" bold";
  std::u16string cut = u"Summer";
  cut += std::u16string{TC_FORMAT, 0, 2};
  PARAGRAPHSTR paragraph{};
  TEXTSTORESTR story{};
  story.first = &paragraph;
  auto frame = [&] {
    auto* f = static_cast<TEXTFRAMESTR*>(make(OBJ_TEXTFRAME));
    f->store = &story;
    return f;
  };
  // A merge field code (short form: 1, kind 5 + 32, column 0 + 32, 1).
  std::u16string code = u"For ";
  code += std::u16string{1, 37, 32, 1};
  auto circular = [&](const std::u16string& text) {
    auto* c = static_cast<CIRCTEXTSTR*>(make(OBJ_CIRCTEXT));
    c->text = gxCloneString(doc_.pools[0], text.c_str());
    return c;
  };
  auto picture = [&](const char16_t* mergeName, int32_t field) {
    auto* p = static_cast<PICTURESTR*>(make(OBJ_PICTURE));
    if (mergeName) p->mergeName = gxCloneString(doc_.pools[0], mergeName);
    p->fieldNumber = field;
    return p;
  };
  auto group = [&](std::vector<OBJECTSTR*> members) {
    auto* g = static_cast<GROUPSTR*>(make(OBJ_GROUP));
    for (size_t i = 0; i + 1 < members.size(); ++i) members[i]->next = members[i + 1];
    g->firstMember = members.front();
    g->memberCount = static_cast<int32_t>(members.size());
    return g;
  };
  // Tables of one row of two cells: a plain story and a second cell
  // holding a story, or a nested grid of one cell holding one.
  struct Cell {
    std::u16string text;
    PARAGRAPHSTR paragraph{};
    TEXTSTORESTR store{};
  };
  struct Grid {
    TABLECELLSTR cells[2]{};
    TABLEROWSTR row{};
    TABLEGRIDSTR grid{};
  };
  std::vector<std::unique_ptr<Cell>> cells;
  std::vector<std::unique_ptr<Grid>> grids;
  auto cellStory = [&](const std::u16string& text, uint16_t flags = 0) {
    cells.push_back(std::make_unique<Cell>());
    Cell& c = *cells.back();
    c.text = text;
    c.paragraph.text = c.text.data();
    c.paragraph.length = static_cast<uint16_t>(c.text.size());
    c.paragraph.flags = flags;
    c.store.first = &c.paragraph;
    return &c.store;
  };
  auto grid = [&](void* second, uint16_t kind) {
    grids.push_back(std::make_unique<Grid>());
    Grid& g = *grids.back();
    g.cells[0].content = cellStory(plain);
    g.cells[0].flags = TCF_STORE;
    g.cells[1].content = second;
    g.cells[1].flags = kind;
    g.row.cellCount = second ? 2 : 1;
    g.row.firstCell = g.cells;
    g.grid.rows = 1;
    g.grid.cells = g.row.cellCount;
    g.grid.rowArray = &g.row;
    g.grid.cellArray = g.cells;
    return &g.grid;
  };
  auto table = [&](TABLEGRIDSTR* g) {
    auto* t = static_cast<TABLEOBJSTR*>(make(OBJ_TABLE));
    t->grid = g;
    return t;
  };
  TABLEGRIDSTR* deepest = grid(cellStory(plain), TCF_STORE);
  for (int32_t depth = 0; depth < OBJ_MAX_GRID_NESTING; ++depth) deepest = grid(deepest, TCF_GRID);
  OBJECTSTR* inlineShape = make(OBJ_ELLIPSE);
  inlineShape->flags |= OF_INLINE;
  struct Case {
    const char* name;
    OBJECTSTR* object;
    int32_t wrapMoves, alike;
    const std::u16string* story = nullptr;  // a frame's paragraph
    uint16_t paragraphFlags = 0;
  };
  const Case cases[] = {
      {"rectangle", make(OBJ_RECTANGLE), 0, 1},
      {"line", make(OBJ_LINE), 0, 1},
      {"picture", picture(nullptr, 0), 0, 1},
      {"picture from a merge file name", picture(u"{Photo}", 0), 0, 0},
      {"picture of a design field", picture(nullptr, 2), 0, 0},
      {"frame of plain text", frame(), 0, 1, &plain},
      {"frame of plain text among moving obstacles", frame(), 1, 0, &plain},
      {"frame with a field", frame(), 0, 0, &field},
      {"frame whose format values look like marks", frame(), 0, 1, &formatted},
      {"frame with a format code cut short", frame(), 0, 0, &cut},
      {"frame with an automatic number", frame(), 0, 0, &plain, PF_NUMBER_FIELD},
      {"circular text", circular(u"Around the disc"), 0, 1},
      {"circular text with a merge code", circular(code), 0, 0},
      {"group of shapes", group({make(OBJ_RECTANGLE), make(OBJ_ELLIPSE)}), 0, 1},
      {"group holding a merged picture", group({make(OBJ_RECTANGLE), picture(u"{Photo}", 0)}), 0, 0},
      {"table without a grid", make(OBJ_TABLE), 0, 0},
      {"table of plain cells", table(grid(cellStory(plain), TCF_STORE)), 0, 1},
      {"table with an empty cell", table(grid(nullptr, TCF_EMPTY)), 0, 1},
      {"table of plain cells among moving obstacles", table(grid(cellStory(plain), TCF_STORE)), 1, 0},
      {"table with a field in a cell", table(grid(cellStory(field), TCF_STORE)), 0, 0},
      {"table with an automatic number in a cell", table(grid(cellStory(plain, PF_NUMBER_FIELD), TCF_STORE)), 0, 0},
      {"table with a nested grid of plain cells", table(grid(grid(cellStory(plain), TCF_STORE), TCF_GRID)), 0, 1},
      {"table with a field in a nested grid", table(grid(grid(cellStory(field), TCF_STORE), TCF_GRID)), 0, 0},
      {"table nested deeper than a document holds", table(deepest), 0, 0},
      {"table with a cell of an unknown kind", table(grid(cellStory(plain), 7)), 0, 0},
      {"barcode without text", make(OBJ_BARCODE), 0, 1},
      {"inline object", inlineShape, 0, 0},
  };
  for (const Case& c : cases) {
    if (c.story) {
      paragraph.text = const_cast<GXCHAR*>(c.story->c_str());
      paragraph.length = static_cast<uint16_t>(c.story->size());
      paragraph.flags = c.paragraphFlags;
    }
    EXPECT_EQ(mfObjectDrawsAlike(&doc_, c.object, c.wrapMoves), c.alike) << c.name;
  }
  // The stories and grids are the test's: the frames and tables let go of
  // them before they go.
  for (OBJECTSTR* o : objects_) {
    if (o->type == OBJ_TEXTFRAME) static_cast<TEXTFRAMESTR*>(o)->store = nullptr;
    if (o->type == OBJ_TABLE) static_cast<TABLEOBJSTR*>(o)->grid = nullptr;
  }
  for (OBJECTSTR* o : objects_) {
    o->next = nullptr;
    if (o->type == OBJ_GROUP) {
      static_cast<GROUPSTR*>(o)->firstMember = nullptr;
      static_cast<GROUPSTR*>(o)->memberCount = 0;
    }
  }
}

// Text wraps round a barcode's frame, which no record moves or resizes:
// a barcode of a merge field leaves the text beside it alike on every label,
// unless a design field or an empty field can hide it (or it sits in the
// text), and a group is as steady as its least steady member.
TEST_F(DrawDesign, ObstaclesWhoseOutlineStaysOnEveryLabel) {
  auto make = [&](uint8_t type) {
    OBJECTSTR* o = objAllocate(&doc_, type);
    EXPECT_NE(o, nullptr);
    if (o) objects_.push_back(o);
    return o;
  };
  auto barcode = [&](int32_t field, int32_t empty, uint32_t flags) {
    OBJECTSTR* b = make(OBJ_BARCODE);
    b->fieldNumber = field;
    b->emptyField = empty;
    b->flags |= flags;
    return b;
  };
  auto merged = [&] {
    auto* p = static_cast<PICTURESTR*>(make(OBJ_PICTURE));
    p->mergeName = gxCloneString(doc_.pools[0], u"{Photo}");
    return p;
  };
  auto group = [&](std::vector<OBJECTSTR*> members) {
    auto* g = static_cast<GROUPSTR*>(make(OBJ_GROUP));
    for (size_t i = 0; i + 1 < members.size(); ++i) members[i]->next = members[i + 1];
    g->firstMember = members.front();
    g->memberCount = static_cast<int32_t>(members.size());
    return g;
  };
  const struct {
    const char* name;
    OBJECTSTR* object;
    int32_t outline;
  } cases[] = {
      {"rectangle", make(OBJ_RECTANGLE), 1},
      {"picture from a merge file name", merged(), 0},
      {"barcode", barcode(0, 0, 0), 1},
      {"barcode of a design field", barcode(2, 0, 0), 0},
      {"barcode hidden for an empty field", barcode(0, 1, 0), 0},
      {"barcode in the text", barcode(0, 0, OF_INLINE), 0},
      {"group of a barcode and a rectangle", group({barcode(0, 0, 0), make(OBJ_RECTANGLE)}), 1},
      {"group of a barcode and a merged picture", group({barcode(0, 0, 0), merged()}), 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(mfObjectOutlineAlike(&doc_, c.object), c.outline) << c.name;
  }
  // Its bars are drawn again for every label only when a field is in its
  // text (the field in its stored form: unit 1, merge kind + 32, column +
  // 32, unit 1).
  const std::u16string fixed = u"12345", field{1, 5 + 32, 0 + 32, 1};
  for (const std::u16string* text : {&fixed, &field}) {
    auto* b = static_cast<BARCODESTR*>(barcode(0, 0, 0));
    b->text = gxCloneString(doc_.pools[0], text->c_str());
    EXPECT_EQ(mfObjectDrawsAlike(&doc_, b, 0), text == &fixed ? 1 : 0);
  }
  for (OBJECTSTR* o : objects_) {
    o->next = nullptr;
    if (o->type == OBJ_GROUP) {
      static_cast<GROUPSTR*>(o)->firstMember = nullptr;
      static_cast<GROUPSTR*>(o)->memberCount = 0;
    }
  }
}

// Backgrounds: a picture of 50 x 25 pixels at 300 dpi is 200 x 100 design
// units; the label below is 400 x 200.
class Backgrounds : public DrawDesign {
 protected:
  void SetUp() override {
    DrawDesign::SetUp();
    const std::string folder = kvtest::NewTempDir("backgrounds");
    picture_ = folder + "/half.png";
    // Left half red, right half green, 50 x 25 pixels at 300 pixels per
    // inch (the resolution a PNG without one is read at).
    HDC img = gxGetDIBDC(50, 25);
    gxSetDCLogPixels(img, 300, 300);
    gxSetMapMode(img, GX_MM_TEXT);
    HBRUSH red = gxCreateSolidBrush(0x0000FF), green = gxCreateSolidBrush(0x00C000);
    const RECT left{0, 0, 25, 25}, right{25, 0, 50, 25};
    gxFillRect(img, &left, red);
    gxFillRect(img, &right, green);
    gxDeleteBrush(red);
    gxDeleteBrush(green);
    ASSERT_TRUE(gxSaveDCToPng(img, picture_.c_str()));
    gxDeleteDC(img);
    broken_ = folder + "/broken.jpg";
    kvtest::WriteFile(broken_, "\xFF\xD8\xFF\xE0 not a picture at all");
  }
  LABELSIDESTR& Side(const std::string& file, uint16_t mode) {
    LABELSIDESTR& s = block_->rows[0].sides[0];
    s.flags = MFSIDE_PICTURE;
    s.placement = mode;
    s.scale = s.zoom = 100;
    s.offset[0] = s.offset[1] = 0;
    s.picture = GXPICSTR{};
    gxSetPictureName(&s.picture, kvos::ToUtf16(file).c_str(), 0, 0, 0);
    return s;
  }
  std::string picture_, broken_;
};

TEST_F(Backgrounds, PlacementModes) {
  const RECT label{0, 0, 400, 200};
  struct Case {
    const char* name;
    uint16_t mode;
    int32_t zoom, scale, ox, oy;
    RECT expected;
  } cases[] = {
      {"layout-defined", 0, 100, 100, 0, 0, {0, 0, 400, 200}},
      {"zoom 50 about the centre", 0, 50, 100, 0, 0, {100, 50, 300, 150}},
      {"centred at natural size", 1, 100, 100, 0, 0, {100, 50, 300, 150}},
      {"centred, offset", 1, 100, 100, 10, -20, {110, 30, 310, 130}},
      {"centred, scale 200", 1, 100, 200, 0, 0, {0, 0, 400, 200}},
      {"covering a wider label", 4, 100, 100, 0, 0, {0, 0, 400, 200}},
      {"covering, scale 150", 4, 100, 150, 0, 0, {-100, -50, 500, 250}},
      {"an unknown mode as layout-defined", 7, 100, 100, 5, 5, {5, 5, 405, 205}},
  };
  for (const Case& c : cases) {
    LABELSIDESTR& s = Side(picture_, c.mode);
    s.zoom = c.zoom;
    s.scale = c.scale;
    s.offset[0] = c.ox;
    s.offset[1] = c.oy;
    ASSERT_EQ(mfLoadBackgroundSize(&s), 1) << c.name;
    EXPECT_EQ(s.naturalWidth, 200 * c.scale / 100) << c.name;
    RECT p = label;
    mfPlaceBackgroundRect(&s, &p, s.offset);
    EXPECT_EQ(p.left, c.expected.left) << c.name;
    EXPECT_EQ(p.top, c.expected.top) << c.name;
    EXPECT_EQ(p.right, c.expected.right) << c.name;
    EXPECT_EQ(p.bottom, c.expected.bottom) << c.name;
  }
  // A picture larger than the label is cut to it by crop fractions that
  // hide exactly the overhang; the side's record keeps its own.
  RECT big{-100, -50, 500, 250};
  int32_t crop[4] = {0, 0, 0, 0};
  mfCropToLabel(&big, &label, crop);
  EXPECT_EQ(crop[0], 1666);
  EXPECT_EQ(crop[2], 1666);
  EXPECT_EQ(crop[1], 1666);
  EXPECT_EQ(crop[3], 1666);
  EXPECT_EQ(big.left, 0);
  EXPECT_EQ(big.right, 400);
  EXPECT_EQ(big.bottom, 200);
}

TEST_F(Backgrounds, PaintingFillsTilesAndBrokenPictures) {
  const RECT label{100, 100, 500, 300};
  const uint8_t blue[6] = {0, 1, 100, 0, 1, 1};
  struct Case {
    const char* name;
    bool broken;
    uint16_t mode;
    int32_t ox;
    bool fill;
    POINT red, green, blueAt, grey;
  } cases[] = {
      // Centred: the picture at 200..400, the fill only around it.
      {"centred over a fill", false, 1, 0, true, {250, 200}, {350, 200}, {150, 200}, {50, 50}},
      // Tiles from the label's left edge; an offset of 100 moves the first
      // tile 100 to the left, so the label starts in its green half.
      {"tiled", false, 2, 0, false, {150, 150}, {250, 150}, {-1, -1}, {50, 50}},
      {"tiled, offset 100", false, 2, 100, false, {250, 150}, {150, 150}, {-1, -1}, {50, 50}},
      // Offset 50: the first tile starts 150 left of the label's edge.
      {"tiled, offset 50", false, 2, 50, false, {200, 150}, {120, 150}, {-1, -1}, {50, 50}},
      // A picture that does not decode is painted as none: the fill shows.
      {"broken picture", true, 1, 0, true, {-1, -1}, {-1, -1}, {250, 200}, {50, 50}},
  };
  for (const Case& c : cases) {
    LABELSIDESTR& s = Side(c.broken ? broken_ : picture_, c.mode);
    s.offset[0] = c.ox;
    if (c.fill) {
      s.flags |= MFSIDE_FILL;
      std::memcpy(s.colourFill, blue, 6);
    }
    HDC dc = Surface(600, 400);
    EXPECT_EQ(mfDrawBackground(dc, &doc_, nullptr, &s, nullptr, nullptr, &label, 1, 0, 1, 0, 0, nullptr, SIZE{}), 0);
    if (c.red.x >= 0) { EXPECT_TRUE(Reddish(gxGetPixel(dc, c.red.x, c.red.y))) << c.name; }
    if (c.green.x >= 0) { EXPECT_TRUE(Greenish(gxGetPixel(dc, c.green.x, c.green.y))) << c.name; }
    if (c.blueAt.x >= 0) { EXPECT_EQ(gxGetPixel(dc, c.blueAt.x, c.blueAt.y), 0xFF0000u) << c.name; }
    EXPECT_EQ(gxGetPixel(dc, c.grey.x, c.grey.y), kGrey) << c.name;
    // The side keeps its picture, loaded or not, for the next save.
    EXPECT_NE(s.flags & MFSIDE_PICTURE, 0) << c.name;
    gxDeleteDC(dc);
  }
  // A label of no size paints nothing.
  LABELSIDESTR& s = Side(picture_, 0);
  HDC dc = Surface(100, 100);
  const RECT empty{50, 50, 50, 90};
  mfDrawBackground(dc, &doc_, nullptr, &s, nullptr, nullptr, &empty, 1, 0, 1, 0, 0, nullptr, SIZE{});
  EXPECT_EQ(gxGetPixel(dc, 50, 60), kGrey);
  gxDeleteDC(dc);
}

// Tiles over random labels, scales and offsets, against the tiling rule
// written out once more: tiles of the natural size (40 x 40 pixels at 300
// dpi is 160 units, times the scale), the first one moved left by the
// width less the offset (modulo the width) for a positive offset, else by
// the offset; the same downwards. The picture has four coloured quarters,
// so every sampled pixel tells where in its tile it lies. Small scales give
// labels of well over 64 tiles a side, which keep the natural size too.
TEST_F(Backgrounds, TilesFollowTheOffsetRuleOverRandomSizes) {
  const std::string file = kvtest::NewTempDir("tiles") + "/quarters.png";
  ASSERT_TRUE(kvtest::WriteFile(file, kvtest::MakePng(40, 40, [](uint32_t x, uint32_t y) {
    return x < 20 ? (y < 20 ? 0xFFFF0000u : 0xFF0000FFu) : (y < 20 ? 0xFF00FF00u : 0xFFFFFFFFu);
  }, 300)));
  // The quarter a pixel shows (0 top left, 1 top right, 2 bottom left, 3
  // bottom right), or -1 for a colour that is none of them.
  auto quarter = [](COLORREF c) {
    const int r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
    if (r > 200 && g < 60 && b < 60) return 0;
    if (g > 200 && r < 60 && b < 60) return 1;
    if (b > 200 && r < 60 && g < 60) return 2;
    if (r > 200 && g > 200 && b > 200) return 3;
    return -1;
  };
  const uint32_t fresh = std::random_device{}();
  std::printf("fresh seed %u\n", fresh);
  for (uint32_t seed : {11u, 12u, fresh}) {
    std::mt19937 rng(seed);
    auto in = [&](int64_t a, int64_t b) { return std::uniform_int_distribution<int64_t>(a, b)(rng); };
    for (int round = 0; round < 30; ++round) {
      // Every third label takes more than 64 of its tiles in each direction.
      const bool many = round % 3 == 0;
      const int32_t w = static_cast<int32_t>(in(many ? 1100 : 60, 1200));
      const int32_t h = static_cast<int32_t>(in(many ? 1100 : 60, 1200));
      const RECT label{static_cast<int32_t>(in(0, 100)), static_cast<int32_t>(in(0, 100)), 0, 0};
      const RECT R{label.left, label.top, label.left + w, label.top + h};
      LABELSIDESTR& s = Side(file, 2);
      s.scale = static_cast<int32_t>(many ? in(10, 10) : in(10, 200));
      s.offset[0] = static_cast<int32_t>(in(-3000, 3000));
      s.offset[1] = static_cast<int32_t>(in(-3000, 3000));
      const int64_t tw = (160 * int64_t{s.scale} + 50) / 100, th = tw;
      const int64_t x0 = R.left - (s.offset[0] > 0 ? tw - s.offset[0] % tw : -int64_t{s.offset[0]});
      const int64_t y0 = R.top - (s.offset[1] > 0 ? th - s.offset[1] % th : -int64_t{s.offset[1]});
      HDC dc = Surface(1400, 1400);
      mfDrawBackground(dc, &doc_, nullptr, &s, nullptr, nullptr, &R, 1, 0, 1, 0, 0, nullptr, SIZE{});
      const std::string what = "seed " + std::to_string(seed) + " round " + std::to_string(round) + " label " +
                               std::to_string(w) + " x " + std::to_string(h) + " tile " + std::to_string(tw) +
                               " offset " + std::to_string(s.offset[0]) + ", " + std::to_string(s.offset[1]);
      EXPECT_EQ(s.naturalWidth, tw) << what;
      // Pixels well inside a quarter of their tile: the colour the rule
      // gives; outside the label: untouched.
      const double margin = 2.0 + 1.5 * double(tw) / 40;
      int32_t checked = 0;
      for (int k = 0; k < 400 && checked < 150; ++k) {
        const int64_t x = in(R.left + 1, R.right - 2), y = in(R.top + 1, R.bottom - 2);
        const double u = std::fmod(double(x - x0) + 0.5, double(tw)), v = std::fmod(double(y - y0) + 0.5, double(th));
        const double uu = u < 0 ? u + double(tw) : u, vv = v < 0 ? v + double(th) : v;
        auto clear = [&](double a, double size) {
          return a > margin && std::fabs(a - size / 2) > margin && size - a > margin;
        };
        if (!clear(uu, double(tw)) || !clear(vv, double(th))) continue;
        const int want = (uu < double(tw) / 2 ? 0 : 1) + (vv < double(th) / 2 ? 0 : 2);
        ASSERT_EQ(quarter(gxGetPixel(dc, static_cast<int32_t>(x), static_cast<int32_t>(y))), want)
            << what << " at " << x << ", " << y;
        ++checked;
      }
      EXPECT_EQ(gxGetPixel(dc, R.right + 2, R.bottom + 2), kGrey) << what;
      gxDeleteDC(dc);
    }
  }
}

// The background positioning mode paints the picture uncut from a reduced
// preview, as a quick draft (nearest pixels: no blended colours where red
// meets green) while it is dragged or just wheeled; the side's own record
// keeps its flags, and the preview goes with the first paint outside the
// mode.
TEST_F(Backgrounds, PositioningModePaintsADraftWhileMoved) {
  const RECT label{100, 100, 500, 300};
  VIEWSTR view{};
  doc_.firstView = &view;
  struct Case {
    const char* name;
    int32_t tool;
    bool dragging, draft;
    bool blended;
  } cases[] = {
      {"pointer tool", 5, false, false, true},
      {"positioning, at rest", 23, false, false, true},
      {"positioning, dragged", 23, true, true, false},
      {"positioning, after a wheel step", 23, false, true, false},
      {"pointer tool again", 5, false, false, true},
  };
  for (const Case& c : cases) {
    view.toolMode = c.tool;
    mfSetBackgroundDrag(c.dragging);
    mfSetBackgroundDraft(c.draft);
    // Centred at natural size: the picture covers 200..400 across, red
    // up to 300, four pixels a picture pixel.
    LABELSIDESTR& s = Side(picture_, 1);
    const uint16_t flags = s.picture.displayFlags;
    HDC dc = Surface(600, 400);
    mfDrawBackground(dc, &doc_, nullptr, &s, nullptr, nullptr, &label, 1, 0, 1, 0, 0, nullptr, SIZE{});
    int32_t mixed = 0;
    for (int32_t x = 204; x < 396; ++x) {
      const COLORREF p = gxGetPixel(dc, x, 200);
      if (!Reddish(p) && !Greenish(p)) ++mixed;
    }
    EXPECT_TRUE(Reddish(gxGetPixel(dc, 250, 200))) << c.name;
    EXPECT_TRUE(Greenish(gxGetPixel(dc, 350, 200))) << c.name;
    EXPECT_EQ(mixed > 0, c.blended) << c.name << ": " << mixed << " blended pixels";
    EXPECT_EQ(s.picture.displayFlags, flags) << c.name;
    EXPECT_EQ(mfBackgroundPreviewHeld(), c.tool == 23 ? 1 : 0) << c.name;
    gxDeleteDC(dc);
  }
  mfSetBackgroundDrag(0);
  mfSetBackgroundDraft(0);
  doc_.firstView = nullptr;
}

// The side's brightness adjustment is painted with its picture, placed,
// tiled or from the positioning mode's preview: the red half (255, 0, 0)
// and the green half (0, 192, 0) at the levels worked out by hand.
TEST_F(Backgrounds, TheSidesBrightnessIsPaintedWithItsPicture) {
  const RECT label{100, 100, 500, 300};
  VIEWSTR view{};
  doc_.firstView = &view;
  struct Level {
    int16_t brightness;
    COLORREF red, green;  // 0x00BBGGRR
  } levels[] = {
      {0, 0x0000FF, 0x00C000},
      {250, 0x3F3FFF, 0x3FFF3F},     // + 63
      {-400, 0x000099, 0x005A00},    // - 102
      {-1, 0x0000FF, 0x00C000},      // - 0.255: none
      {1500, 0xFFFFFF, 0xFFFFFF},    // beyond white
      {-1000, 0x000000, 0x000000},
  };
  struct Way {
    const char* name;
    uint16_t mode;
    int32_t tool;
    POINT red, green;
  } ways[] = {
      {"centred", 1, 5, {250, 200}, {350, 200}},
      {"tiled", 2, 5, {150, 150}, {250, 150}},
      {"positioning preview", 1, 23, {250, 200}, {350, 200}},
  };
  for (const Way& w : ways)
    for (const Level& l : levels) {
      SCOPED_TRACE(std::string(w.name) + ", brightness " + std::to_string(l.brightness));
      view.toolMode = w.tool;
      LABELSIDESTR& s = Side(picture_, w.mode);
      s.brightness = l.brightness;
      HDC dc = Surface(600, 400);
      mfDrawBackground(dc, &doc_, nullptr, &s, nullptr, nullptr, &label, 1, 0, 1, 0, 0, nullptr, SIZE{});
      EXPECT_EQ(gxGetPixel(dc, w.red.x, w.red.y), l.red);
      EXPECT_EQ(gxGetPixel(dc, w.green.x, w.green.y), l.green);
      EXPECT_EQ(gxGetPixel(dc, 50, 50), kGrey) << "outside the label";
      EXPECT_EQ(s.picture.brightness, 0) << "the side's own record is left as it was";
      gxDeleteDC(dc);
    }
  // Painted once outside the positioning mode: its preview goes.
  view.toolMode = 5;
  LABELSIDESTR& s = Side(picture_, 1);
  s.brightness = 0;
  HDC dc = Surface(600, 400);
  mfDrawBackground(dc, &doc_, nullptr, &s, nullptr, nullptr, &label, 1, 0, 1, 0, 0, nullptr, SIZE{});
  gxDeleteDC(dc);
  doc_.firstView = nullptr;
}

// The colour fill goes under the whole label before a picture that lets it
// show through, and before every picture of a kind other than 0 (one
// without a resolution of its own, whose paint need not cover its place).
// A picture whose natural size is known but whose file went away is no
// picture at all, of whatever kind: the fill covers its place too.
TEST_F(Backgrounds, AFillGoesUnderEveryPictureOfANonZeroKind) {
  const RECT label{100, 100, 500, 300};
  const uint8_t blue[6] = {0, 1, 100, 0, 1, 1};
  struct Case {
    const char* name;
    int16_t kind;
    COLORREF atThePicture;  // the middle of the place the picture takes
  } cases[] = {
      {"kind 0", 0, 0xFF0000},
      {"kind 1: the fill under the picture", 1, 0xFF0000},
      {"kind -1", -1, 0xFF0000},
  };
  for (const Case& c : cases) {
    LABELSIDESTR& s = Side(picture_ + ".gone.png", 1);
    s.picture.secondColourTop = c.kind;
    s.placement |= MFPLACE_NATURAL;
    s.naturalWidth = 200;
    s.naturalHeight = 100;
    s.flags |= MFSIDE_FILL;
    std::memcpy(s.colourFill, blue, 6);
    HDC dc = Surface(600, 400);
    mfDrawBackground(dc, &doc_, nullptr, &s, nullptr, nullptr, &label, 1, 0, 1, 0, 0, nullptr, SIZE{});
    EXPECT_EQ(gxGetPixel(dc, 300, 200), c.atThePicture) << c.name;
    EXPECT_EQ(gxGetPixel(dc, 150, 120), 0xFF0000u) << c.name << ": around the picture";
    EXPECT_EQ(gxGetPixel(dc, 50, 50), kGrey) << c.name << ": outside the label";
    gxDeleteDC(dc);
  }
}

// What a side's background is, as the commands read it: the kind 4 for no
// picture, else the picture's own kind; a picture of kind 1 has no
// brightness adjustment.
TEST_F(Backgrounds, SideInfoGivesThePicturesKind) {
  struct Case {
    const char* name;
    bool picture;
    int16_t kind;
    int32_t expectedKind, expectedBrightness;
  } cases[] = {
      {"no picture", false, 0, 4, 30},
      {"a bitmap", true, 0, 0, 30},
      {"a picture without a resolution", true, 1, 1, 0},
      {"another kind", true, 2, 2, 30},
  };
  for (const Case& c : cases) {
    LABELSIDESTR& s = Side(picture_, 1);
    if (!c.picture) s.flags = 0;
    s.picture.secondColourTop = c.kind;
    s.brightness = 30;
    int32_t kind = -9, brightness = -9, scale = 0, zoom = 0;
    uint16_t placement = 0;
    ASSERT_EQ(mfSideBackgroundInfo(nullptr, 0, &block_->rows[0], 0, nullptr, &placement, &scale, &zoom, nullptr,
                                   &brightness, nullptr, &kind),
              1);
    EXPECT_EQ(kind, c.expectedKind) << c.name;
    EXPECT_EQ(brightness, c.expectedBrightness) << c.name;
  }
}

// The region a background makes opaque: the whole label under a fill, the
// placed picture cut to the label otherwise, none without a picture.
TEST_F(Backgrounds, OpaqueRegion) {
  HDC dc = Surface(600, 400);
  const RECT label{100, 100, 500, 300};
  LABELSIDESTR& s = Side(picture_, 1);
  HRGN r = mfBackgroundRegion(dc, &doc_, nullptr, &s, nullptr, nullptr, &label);
  ASSERT_NE(r, nullptr);
  RECT box{};
  gxGetRgnBox(r, &box);
  EXPECT_EQ(box.left, 200);
  EXPECT_EQ(box.top, 150);
  EXPECT_EQ(box.right, 399);
  EXPECT_EQ(box.bottom, 249);
  gxDeleteRgn(r);
  s.flags |= MFSIDE_FILL;
  s.colourFill[1] = 1;
  r = mfBackgroundRegion(dc, &doc_, nullptr, &s, nullptr, nullptr, &label);
  gxGetRgnBox(r, &box);
  EXPECT_EQ(box.left, 100);
  EXPECT_EQ(box.right, 500);
  gxDeleteRgn(r);
  s.flags = 0;
  EXPECT_EQ(mfBackgroundRegion(dc, &doc_, nullptr, &s, nullptr, nullptr, &label), nullptr);
  gxDeleteDC(dc);
}

// The opaque region over random placements, against the placement rules
// written out once more: the label less the inset, the picture placed by
// its mode (centred at its natural size, covering the label in its own
// proportions, tiled or any other mode over the label, zoomed about the
// centre), shrunk by the margins in mode 3 or with placement bit 0x200,
// offset, and cut to the label (right and bottom exclusive). The picture
// is 50 x 25 pixels at 300 dpi: 200 x 100 design units at scale 100.
TEST_F(Backgrounds, RegionAgreesWithAModelOverRandomPlacements) {
  struct Rect {
    int64_t l, t, r, b;
  };
  auto model = [](Rect R, int32_t mode, bool insetBit, int32_t scale, int32_t zoom, int32_t ox, int32_t oy,
                  const int32_t* margins, const int32_t* inset) {
    int32_t E[2] = {margins ? margins[0] : 0, margins ? margins[1] : 0};
    for (int k = 0; inset && k < 2; ++k)
      if (inset[k]) E[k] = -inset[k];
    Rect P = R;
    if (inset) {
      R = Rect{R.l + inset[0], R.t + inset[1], R.r - inset[0], R.b - inset[1]};
      P = R;
    }
    if ((margins || inset) && (mode == 3 || insetBit)) {
      if (E[0] > 0) P.l += E[0], P.r -= E[0];
      if (E[1] > 0) P.t += E[1], P.b -= E[1];
    }
    const int64_t nw = 200 * scale / 100, nh = 100 * scale / 100;
    const int64_t w = P.r - P.l, h = P.b - P.t;
    if (mode == 1) {
      P.l = (P.l + P.r - nw) / 2;
      P.t = (P.t + P.b - nh) / 2;
      P = Rect{P.l + ox, P.t + oy, P.l + nw + ox, P.t + nh + oy};
    } else if (mode == 4) {
      const int64_t c = h * 50 / 25;
      const int64_t W = (c < w ? w : c) * scale / 100, H = (c < w ? w * 25 / 50 : h) * scale / 100;
      const int64_t l = P.l - (W - w) / 2, t = P.t - (H - h) / 2;
      P = Rect{l + ox, t + oy, l + W + ox, t + H + oy};
    } else if (mode != 2 && mode <= 4) {
      const int64_t cx = P.l + w / 2, cy = P.t + h / 2, zw = w * zoom / 100, zh = h * zoom / 100;
      P = Rect{cx - zw / 2 + ox, cy - zh / 2 + oy, cx - zw / 2 + zw + ox, cy - zh / 2 + zh + oy};
    }
    return Rect{std::max(P.l, R.l), std::max(P.t, R.t), std::min(P.r, R.r) - 1, std::min(P.b, R.b) - 1};
  };
  const uint32_t fresh = std::random_device{}();
  std::printf("fresh seed %u\n", fresh);
  HDC dc = Surface(1600, 1200);
  for (uint32_t seed : {1u, 2u, 3u, fresh}) {
    std::mt19937 rng(seed);
    auto in = [&](int32_t a, int32_t b) { return std::uniform_int_distribution<int32_t>(a, b)(rng); };
    for (int32_t round = 0; round < 400; ++round) {
      const int32_t w = in(80, 800), h = in(80, 600);
      const Rect R{in(0, 300), in(0, 300), 0, 0};
      const RECT label{static_cast<int32_t>(R.l), static_cast<int32_t>(R.t), static_cast<int32_t>(R.l) + w,
                       static_cast<int32_t>(R.t) + h};
      const int32_t mode = in(0, 15);
      const bool insetBit = in(0, 3) == 0;
      LABELSIDESTR& s = Side(picture_, static_cast<uint16_t>(mode | (insetBit ? MFPLACE_INSET : 0)));
      s.scale = in(10, 400);
      s.zoom = in(10, 300);
      s.offset[0] = in(-w / 8, w / 8);
      s.offset[1] = in(-h / 8, h / 8);
      const int32_t margins[2] = {in(0, 20), in(0, 20)}, inset[2] = {in(0, 1) * in(1, 20), in(0, 1) * in(1, 20)};
      const bool withMargins = in(0, 1), withInset = in(0, 1);
      HRGN r = mfBackgroundRegion(dc, &doc_, nullptr, &s, withMargins ? margins : nullptr,
                                  withInset ? inset : nullptr, &label);
      const Rect want = model(Rect{label.left, label.top, label.right, label.bottom}, mode, insetBit, s.scale, s.zoom,
                              s.offset[0], s.offset[1], withMargins ? margins : nullptr, withInset ? inset : nullptr);
      const std::string what = "seed " + std::to_string(seed) + " round " + std::to_string(round) + " mode " +
                               std::to_string(mode) + " scale " + std::to_string(s.scale) + " zoom " +
                               std::to_string(s.zoom);
      ASSERT_NE(r, nullptr) << what;
      RECT box{};
      gxGetRgnBox(r, &box);
      gxDeleteRgn(r);
      if (want.r <= want.l || want.b <= want.t) continue;  // nothing of the picture on the label
      EXPECT_EQ(box.left, want.l) << what;
      EXPECT_EQ(box.top, want.t) << what;
      EXPECT_EQ(box.right, want.r) << what;
      EXPECT_EQ(box.bottom, want.b) << what;
      if (HasFailure()) break;
    }
  }
  gxDeleteDC(dc);
}

// A background picture cut at every length, and one whose head claims
// 65,535 x 65,535 pixels over no data, in every placement mode: painted as
// none (the fill shows, the side keeps its picture), no opaque region, no
// preview; only the whole file paints.
TEST_F(Backgrounds, CutAndLyingPicturesPaintAsNone) {
  const std::string whole =
      kvtest::MakePng(24, 12, [](uint32_t x, uint32_t) { return x < 12 ? 0xFFFF0000u : 0xFF00C000u; }, 300);
  const std::string cut = picture_ + ".cut.png";
  std::vector<std::string> files;
  for (size_t n = 0; n <= whole.size(); ++n) files.push_back(whole.substr(0, n));
  // A head that claims 65,535 x 65,535 pixels, and nothing after it.
  std::string lying("\x89PNG\r\n\x1a\n", 8), head;
  kvtest::PutBe32(head, 65535);
  kvtest::PutBe32(head, 65535);
  head += std::string("\x08\x06\x00\x00\x00", 5);
  kvtest::PngChunk(lying, "IHDR", head);
  files.push_back(lying);
  const RECT label{100, 100, 500, 300};
  const uint8_t blue[6] = {0, 1, 100, 0, 1, 1};
  ARTPREVIEWSTR shape;
  shape.labelWidth = 400;
  shape.labelHeight = 200;
  for (size_t k = 0; k < files.size(); ++k) {
    ASSERT_TRUE(kvtest::WriteFile(cut, files[k]));
    // What the loader makes of it (a file cut only in its closing chunk
    // may still read); the whole file must.
    GXPICSTR probe{};
    gxSetPictureName(&probe, kvos::ToUtf16(cut).c_str(), 0, 0, 0);
    const bool complete = gxLoadPicture(nullptr, &probe) == 0;
    if (k == whole.size()) ASSERT_TRUE(complete);
    if (k < whole.size() / 2 || k > whole.size()) ASSERT_FALSE(complete) << files[k].size();
    artForgetThumbnails();
    for (uint16_t mode = 0; mode <= 4; ++mode) {
      const std::string what = "length " + std::to_string(files[k].size()) + " mode " + std::to_string(mode);
      LABELSIDESTR& s = Side(cut, mode);
      s.flags |= MFSIDE_FILL;
      std::memcpy(s.colourFill, blue, 6);
      HDC dc = Surface(600, 400);
      mfDrawBackground(dc, &doc_, nullptr, &s, nullptr, nullptr, &label, 1, 0, 1, 0, 0, nullptr, SIZE{});
      EXPECT_NE(s.flags & MFSIDE_PICTURE, 0) << what;
      if (!complete) {
        EXPECT_EQ(gxGetPixel(dc, 300, 200), 0xFF0000u) << what << ": the fill shows";
        s.flags &= static_cast<uint16_t>(~MFSIDE_FILL);
        EXPECT_EQ(mfBackgroundRegion(dc, &doc_, nullptr, &s, nullptr, nullptr, &label), nullptr) << what;
      } else {
        EXPECT_NE(gxGetPixel(dc, 300, 200), 0xFF0000u) << what << ": the picture shows";
      }
      gxDeleteDC(dc);
    }
    HDC cell = Surface(100, 100);
    const RECT box{0, 0, 100, 100};
    EXPECT_EQ(artDrawBackgroundPreview(cell, &box, kvos::ToUtf16(cut).c_str(), &shape), complete ? 1 : 0)
        << "length " << files[k].size();
    gxDeleteDC(cell);
  }
  artForgetThumbnails();
}

}  // namespace

namespace {

// A picture that read when it was chosen and cannot be read now (damaged
// or removed since): the side paints as having none, its fill showing, as
// the region says too. Standard error names the file and why, once however
// often the side is painted; nothing is said while the picture reads.
TEST_F(Backgrounds, APictureThatNoLongerReadsPaintsAsNone) {
  const RECT label{100, 100, 500, 300};
  const uint8_t blue[6] = {0, 1, 100, 0, 1, 1};
  const struct {
    const char* what;
    const char* name;  // the picture's file beside the chosen one
    bool removed;
    std::string damaged;  // the file's bytes afterwards
    const char* why;      // as standard error says it
  } cases[] = {{"damaged PNG", ".later.png", false, std::string("\x89PNG\r\n\x1a\n damaged"), "not a picture it can read"},
               {"damaged JPEG", ".later.jpg", false, std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00 damaged", 19),
                "not a picture it can read"},
               {"removed", ".later.png", true, "", "no such file"}};
  for (const auto& c : cases) {
    objStartMergePictureNotes();
    const std::string file = picture_ + c.name;
    ASSERT_TRUE(kvtest::WriteFile(file, kvtest::ReadFile(picture_)));
    LABELSIDESTR& s = Side(file, 0);
    s.flags |= MFSIDE_FILL;
    std::memcpy(s.colourFill, blue, 6);
    HDC dc = Surface(600, 400);
    testing::internal::CaptureStderr();
    mfDrawBackground(dc, &doc_, nullptr, &s, nullptr, nullptr, &label, 1, 0, 1, 0, 0, nullptr, SIZE{});
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.what << ": a picture that reads";
    ASSERT_TRUE(Reddish(gxGetPixel(dc, 150, 200))) << c.what << ": the picture shows while it reads";
    gxDeleteDC(dc);
    if (c.removed) std::remove(file.c_str());
    else ASSERT_TRUE(kvtest::WriteFile(file, c.damaged));
    objForgetAllPictures();
    dc = Surface(600, 400);
    // Painted twice, said once.
    testing::internal::CaptureStderr();
    for (int paint = 0; paint < 2; ++paint)
      mfDrawBackground(dc, &doc_, nullptr, &s, nullptr, nullptr, &label, 1, 0, 1, 0, 0, nullptr, SIZE{});
    const std::string said = testing::internal::GetCapturedStderr();
    const std::string note =
        "the picture file \"" + file + "\" cannot be read (" + c.why + "): its picture is left out\n";
    const size_t noted = said.find(note);
    EXPECT_NE(noted, std::string::npos) << c.what << "\n" << said;
    if (noted != std::string::npos) {
      EXPECT_EQ(said.find(note, noted + 1), std::string::npos) << c.what << ": said twice";
    }
    for (const POINT at : {POINT{150, 200}, POINT{450, 200}})
      EXPECT_EQ(gxGetPixel(dc, at.x, at.y), 0xFF0000u) << c.what << ": the fill shows at " << at.x;
    gxDeleteDC(dc);
    s.flags &= static_cast<uint16_t>(~MFSIDE_FILL);
    dc = Surface(600, 400);
    EXPECT_EQ(mfBackgroundRegion(dc, &doc_, nullptr, &s, nullptr, nullptr, &label), nullptr) << c.what;
    gxDeleteDC(dc);
  }
}

}  // namespace
