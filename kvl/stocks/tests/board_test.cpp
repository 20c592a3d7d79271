// Artwork drawing, centre holes and the board around a label document's
// designs, checked by pixels of contexts at 1200 pixels per inch (one
// design unit per pixel).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "doc/document.h"
#include "doc/services.h"
#include "doc/view.h"
#include "gxmemman/pool.h"
#include "gxwin/gdi.h"
#include "gxwin/gxres.h"
#include "gxwin/gxwin.h"
#include "stktest.h"
#include "stocks/board.h"
#include "stocks/layoutgeom.h"

extern const GXRESTABLE gxres_kvl;

namespace {

constexpr COLORREF kWhite = 0xFFFFFF, kRed = 0x0000FF, kBlue = 0xFF0000, kGrey = 0xC0C0C0, kBlack = 0;
constexpr COLORREF kDesk = 0x808080;

HDC Surface(int32_t w, int32_t h, COLORREF fill) {
  HDC dc = gxGetDIBDC(w, h);
  gxSetDCLogPixels(dc, 1200, 1200);
  gxSetMapMode(dc, GX_MM_TEXT);
  HBRUSH b = gxCreateSolidBrush(fill);
  const RECT all{0, 0, w, h};
  gxFillRect(dc, &all, b);
  gxDeleteBrush(b);
  return dc;
}

// Whether the colour lies within two pixels above or below (x, y): an
// outline's pixel row depends on how its stroke meets the pixel grid.
bool Near(HDC dc, int32_t x, int32_t y, COLORREF colour) {
  for (int32_t dy = -2; dy <= 2; ++dy)
    if (gxGetPixel(dc, x, y + dy) == colour) return true;
  return false;
}

// An artwork block in the fixed form, built record by record.
struct Art {
  std::vector<uint8_t> bytes = std::vector<uint8_t>(6, 0);
  uint16_t count = 0;
  void Put16(uint16_t v) {
    bytes.push_back(static_cast<uint8_t>(v));
    bytes.push_back(static_cast<uint8_t>(v >> 8));
  }
  void Put32(int32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
  }
  void Colour(uint8_t mode, COLORREF c) {
    bytes.push_back(mode);
    bytes.push_back(static_cast<uint8_t>(c));
    bytes.push_back(static_cast<uint8_t>(c >> 8));
    bytes.push_back(static_cast<uint8_t>(c >> 16));
  }
  void Head(uint16_t kind, uint16_t flags, int32_t x, int32_t y, int32_t a, int32_t b) {
    Put16(kind);
    Put16(flags);
    Put32(x);
    Put32(y);
    Put32(a);
    Put32(b);
    ++count;
  }
  void Rect(int32_t x, int32_t y, int32_t w, int32_t h, uint8_t fillMode, COLORREF fill, uint8_t frameMode,
            COLORREF frame, uint16_t flags = 0) {
    Head(2, flags, x, y, w, h);
    Colour(fillMode, fill);
    Colour(frameMode, frame);
  }
  void Arc(uint16_t kind, int32_t x, int32_t y, int32_t a, int32_t b, uint16_t quadrant) {
    Head(kind, 0, x, y, a, b);
    Colour(0, kBlack);
    Put16(0);
    Put16(quadrant);
  }
  LABELARTREFSTR Ref(uint16_t flags = 0) {
    const uint16_t n = static_cast<uint16_t>(bytes.size() - 6);
    bytes[0] = static_cast<uint8_t>(n);
    bytes[1] = static_cast<uint8_t>(n >> 8);
    bytes[2] = static_cast<uint8_t>(flags);
    bytes[3] = static_cast<uint8_t>(flags >> 8);
    bytes[4] = static_cast<uint8_t>(count);
    bytes[5] = static_cast<uint8_t>(count >> 8);
    LABELARTREFSTR r{};
    r.data = bytes.data();
    return r;
  }
};

TEST(ArtDrawing, ColoursPointsAndQuadrants) {
  struct ColourCase {
    uint8_t spec[4];
    int32_t result;
    COLORREF colour;
  } colours[] = {
      {{0, 1, 2, 3}, 0, 0x030201}, {{1, 1, 2, 3}, -1, 0x123456}, {{2, 0, 0, 0}, 0, 0xABCDEF}, {{7, 9, 9, 9}, 0, 0}};
  for (const auto& k : colours) {
    COLORREF out = 0x123456;
    EXPECT_EQ(stkArtColour(k.spec, 0xABCDEF, &out), k.result) << int(k.spec[0]);
    EXPECT_EQ(out, k.colour) << int(k.spec[0]);
  }
  const uint8_t none[4] = {1, 0, 0, 0};
  EXPECT_EQ(stkArtBrush(none, 0), nullptr);
  EXPECT_EQ(stkArtPen(none, 0), nullptr);
  struct PointCase {
    int32_t x1, x2, y1, y2;
    bool apart;
  } points[] = {{10, 11, 20, 21, false}, {10, 12, 20, 20, true}, {10, 10, 20, 18, true},
                {-5555, 10, 20, 20, true}, {10, 10, 20, -5555, true}, {-1, 0, 0, -1, false}};
  for (const auto& k : points) EXPECT_EQ(stkPointsApart(k.x1, k.x2, k.y1, k.y2), k.apart) << k.x1 << " " << k.y2;
  struct QuadrantCase {
    int32_t code, angle, turned;
  } quadrants[] = {{0, 0, 0}, {0, 90, 1}, {1, 90, 3}, {3, 90, 2}, {2, 90, 0}, {0, 270, 2}, {0, 360, 0}, {5, 90, 5}};
  for (const auto& k : quadrants) EXPECT_EQ(stkRotateQuadrant(k.code, k.angle), k.turned) << k.code << " " << k.angle;
}

// A rectangle with both a fill and a frame shows only its fill; a block in
// ten-thousandths covers the same share of any label; a record of an
// unknown kind ends the drawing there.
TEST(ArtDrawing, RectanglesScalingAndUnknownKinds) {
  {
    Art art;
    art.Rect(100, 100, 300, 300, 0, kRed, 0, kBlue);
    const LABELARTREFSTR ref = art.Ref();
    HDC dc = Surface(1000, 1000, kWhite);
    const RECT target{0, 0, 1000, 1000};
    EXPECT_EQ(stkDrawArt(&ref, dc, &target, SIZE{1000, 1000}, -1, -1, -1, 0, 0), 1);
    EXPECT_EQ(gxGetPixel(dc, 100, 100), kRed);  // the frame's place holds the fill
    EXPECT_EQ(gxGetPixel(dc, 250, 250), kRed);
    EXPECT_EQ(gxGetPixel(dc, 99, 250), kWhite);
    gxDeleteDC(dc);
  }
  {
    Art art;
    art.Rect(5000, 0, 5000, 10000, 0, kRed, 1, 0);
    const LABELARTREFSTR ref = art.Ref(0x2000);
    HDC dc = Surface(600, 300, kWhite);
    const RECT target{0, 0, 600, 300};
    EXPECT_EQ(stkDrawArt(&ref, dc, &target, SIZE{1234, 999}, -1, -1, -1, 0, 0), 1);
    EXPECT_EQ(gxGetPixel(dc, 301, 150), kRed);
    EXPECT_EQ(gxGetPixel(dc, 298, 150), kWhite);
    gxDeleteDC(dc);
  }
  {
    Art art;
    art.Head(9, 0, 0, 0, 10, 10);
    art.Rect(0, 0, 100, 100, 0, kRed, 1, 0);
    const LABELARTREFSTR ref = art.Ref();
    HDC dc = Surface(200, 200, kWhite);
    const RECT target{0, 0, 200, 200};
    EXPECT_EQ(stkDrawArt(&ref, dc, &target, SIZE{200, 200}, -1, -1, -1, 0, 0), 0);
    EXPECT_EQ(gxGetPixel(dc, 50, 50), kWhite);
    gxDeleteDC(dc);
  }
  // Filters: the side and the overlay bit choose records.
  {
    Art art;
    art.Rect(0, 0, 100, 100, 0, kRed, 1, 0, 0x8);     // back side
    art.Rect(100, 0, 100, 100, 0, kBlue, 1, 0, 0x4);  // overlay, front
    const LABELARTREFSTR ref = art.Ref();
    HDC dc = Surface(200, 100, kWhite);
    const RECT target{0, 0, 200, 100};
    EXPECT_EQ(stkDrawArt(&ref, dc, &target, SIZE{200, 100}, -1, 4, 0, 0, 0), 1);
    EXPECT_EQ(gxGetPixel(dc, 50, 50), kWhite);
    EXPECT_EQ(gxGetPixel(dc, 150, 50), kBlue);
    gxDeleteDC(dc);
  }
}

// The variable form: each record is preceded by its kind data's byte count,
// pictures and text carry their numbers first and their strings after them.
// A record whose count runs past the block ends the walk.
TEST(ArtDrawing, VariableFormWalk) {
  Art art;
  auto record = [&](uint16_t dataBytes, uint16_t kind, int32_t x, int32_t w) {
    art.Put16(dataBytes);
    art.Head(kind, 0, x, 0, w, 100);
  };
  record(8, 2, 0, 100);  // rectangle: fill red, no frame
  art.Colour(0, kRed);
  art.Colour(1, 0);
  record(10 + 1 + 3, 6, 100, 100);  // text: no face name, text "AB"
  art.Colour(0, kBlue);
  art.Put16(20);  // height
  art.Put16(0);   // orientation
  art.Put16(1);   // text flags
  for (const char c : std::string("\0AB\0", 4)) art.bytes.push_back(static_cast<uint8_t>(c));
  record(10 + 6, 1, 200, 100);  // picture: own file "a.png"
  art.Put16(0x1);
  art.Put32(0);
  art.Put32(0);
  for (const char c : std::string("a.png\0", 6)) art.bytes.push_back(static_cast<uint8_t>(c));
  record(8, 2, 300, 100);  // a last rectangle with half its data in the block
  art.Colour(0, kBlue);
  const LABELARTREFSTR ref = art.Ref(0x80);

  ARTWALKSTR w{};
  w.ref = ref;
  w.role = w.overlay = w.side = w.outline = -1;
  w.target = RECT{0, 0, 400, 100};
  w.extentX = 400;
  w.extentY = 100;
  ASSERT_EQ(stkArtWalkBegin(&w), 0);
  struct Seen {
    uint16_t kind;
    uint32_t dataBytes;
    int32_t left, right;
  };
  const Seen want[] = {{2, 8, 0, 100}, {6, 14, 100, 200}, {1, 16, 200, 300}};
  for (const Seen& k : want) {
    ASSERT_EQ(stkArtWalkNext(&w), 1) << k.kind;
    EXPECT_EQ(w.kind, k.kind);
    EXPECT_EQ(w.dataBytes, k.dataBytes) << k.kind;
    EXPECT_EQ(w.rect.left, k.left) << k.kind;
    EXPECT_EQ(w.rect.right, k.right) << k.kind;
  }
  EXPECT_EQ(stkArtWalkNext(&w), 0);
  stkArtWalkEnd(&w);

  HDC dc = Surface(400, 100, kWhite);
  const RECT target{0, 0, 400, 100};
  EXPECT_EQ(stkDrawArt(&ref, dc, &target, SIZE{400, 100}, -1, -1, -1, 0, 0), 1);
  EXPECT_EQ(gxGetPixel(dc, 50, 50), kRed);
  EXPECT_EQ(gxGetPixel(dc, 350, 50), kWhite);
  gxDeleteDC(dc);
}

// A kind-7 arc in a box 1,000 wide and 2,000 high, quadrant 0, runs from
// the box's top-left corner down to its bottom-left corner through the
// middle of its right edge.
TEST(ArtDrawing, ArcInABox) {
  Art art;
  art.Arc(7, 0, 0, 1000, 2000, 0);
  const LABELARTREFSTR ref = art.Ref();
  HDC dc = Surface(1100, 2100, kWhite);
  const RECT target{0, 0, 1000, 2000};
  EXPECT_EQ(stkDrawArt(&ref, dc, &target, SIZE{1000, 2000}, -1, -1, -1, 0, 0), 1);
  auto inkInRow = [&](int32_t y, int32_t from, int32_t to) {
    for (int32_t x = from; x < to; ++x)
      if (gxGetPixel(dc, x, y) != kWhite) return x;
    return -1;
  };
  EXPECT_GE(inkInRow(1000, 980, 1005), 980);  // the right edge's middle
  EXPECT_EQ(inkInRow(1000, 0, 900), -1);      // nothing across the middle
  EXPECT_GE(inkInRow(1, 0, 60), 0);           // leaves the top-left corner
  EXPECT_GE(inkInRow(1998, 0, 60), 0);        // arrives at the bottom-left one
  gxDeleteDC(dc);
}

TEST(CentreHoles, SizeBleedAndTurn) {
  struct Case {
    const char* name;
    RECT rect;
    SIZE extent;
    int32_t hole, bleed, lessBleed, angle;
    bool has;
    RECT out;
  } cases[] = {
      {"bleed cut to half the hole", {0, 0, 4800, 4800}, {4800, 4800}, 1800, 1000, 1, 0, true, {2400, 2400, 2400, 2400}},
      {"whole ignores the bleed", {0, 0, 4800, 4800}, {4800, 4800}, 1800, 1000, 0, 0, true, {1500, 1500, 3300, 3300}},
      {"scaled to the rectangle", {100, 100, 2500, 2500}, {4800, 4800}, 1200, 100, 1, 0, true, {1050, 1050, 1550, 1550}},
      {"turned label", {0, 0, 2400, 4800}, {4800, 2400}, 1200, 0, 1, 90, true, {600, 1800, 1800, 3000}},
      {"as wide as the label", {0, 0, 1200, 1200}, {1200, 2400}, 1200, 0, 1, 0, false, {}},
      {"no hole", {0, 0, 1200, 1200}, {1200, 1200}, 0, 0, 1, 0, false, {}},
  };
  for (const auto& k : cases) {
    RECT out{};
    ASSERT_EQ(stkCentreHoleRect(&k.rect, k.extent, k.hole, k.bleed, k.lessBleed, k.angle, &out), k.has) << k.name;
    if (!k.has) continue;
    EXPECT_EQ(out.left, k.out.left) << k.name;
    EXPECT_EQ(out.top, k.out.top) << k.name;
    EXPECT_EQ(out.right, k.out.right) << k.name;
    EXPECT_EQ(out.bottom, k.out.bottom) << k.name;
  }
  // Clipping the hole away keeps paint out of it.
  HDC dc = Surface(1200, 1200, kWhite);
  const RECT label{0, 0, 1200, 1200};
  stkClipCentreHole(dc, &label, SIZE{1200, 1200}, 400, 0, 1, 1, 0, 1);
  HBRUSH red = gxCreateSolidBrush(kRed);
  gxFillRect(dc, &label, red);
  gxDeleteBrush(red);
  EXPECT_EQ(gxGetPixel(dc, 600, 600), kWhite);
  EXPECT_EQ(gxGetPixel(dc, 600, 350), kRed);
  gxDeleteDC(dc);
}

// A sheet of 2,400 x 1,200 units with a disc label (hole 300) and a
// rectangular one, and a second layout whose one label is the whole page.
class Board : public ::testing::Test {
 protected:
  void SetUp() override {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    for (auto& p : doc_.pools) p = vpCreatePool(0, 0, 4096, 1024, 1);
    doc_.documentKind = DOCKIND_LABEL;
    doc_.paperColour = kWhite;
    const std::string folder = kvtest::NewTempDir();
    const char* sheets[] = {R"(
stock Board
  id 7300
  page 2400 1200
part Disc
  size 1000 1000
  origin 100 100
  disc
  hole 300
part Card
  size 800 600
  origin 1400 100
)",
                            R"(
stock Whole
  id 7301
  page 2400 1200
part Page
  size 2400 1200
)"};
    for (int32_t n = 0; n < 2; ++n) {
      const stktest::Built b = stktest::Build(sheets[n]);
      const std::string path = stktest::Save(b.bytes, folder, "s" + std::to_string(n) + ".dbx");
      set_ = stkNewLayoutSet(set_, &doc_, n);
      ASSERT_NE(set_, nullptr);
      ASSERT_EQ(stkApplyStockFile(nullptr, set_, stktest::U(path).c_str(), b.layout.recordOffsets[0], n), 1);
    }
    doc_.layoutSet = set_;
    view_.document = &doc_;
    view_.layout = 0;
    view_.block = view_.design = -1;
  }
  void TearDown() override {
    stkBoardDisplayFlags = BOARD_CLIP_TO_LABEL | BOARD_BLEND_BACKGROUND | BOARD_PREVIEW_BORDERS;
    doc_.layoutSet = nullptr;
    if (set_) stkFreeLayoutSet(set_);
    for (auto& p : doc_.pools) vpFreePool(p);
  }
  DOCUMENTSTR doc_{};
  VIEWSTR view_{};
  LAYOUTSETSTR* set_ = nullptr;
};

// A sheet preview outlines every label and centre hole after the designs
// (with its borders on); the sheet alone (block -1) draws no label; a
// label as large as the page gets no outline unless it is a disc.
TEST_F(Board, PreviewOutlinesLabelsAndHoles) {
  struct Case {
    const char* name;
    int32_t layout, block;
    uint32_t display;
    int32_t x, y;
    COLORREF colour;
  } cases[] = {
      {"disc's edge", 0, -2, BOARD_PREVIEW_BORDERS, 600, 100, kGrey},
      {"hole's edge", 0, -2, BOARD_PREVIEW_BORDERS, 600, 450, kGrey},
      {"inside the disc", 0, -2, BOARD_PREVIEW_BORDERS, 300, 600, kWhite},
      {"card's frame", 0, -2, BOARD_PREVIEW_BORDERS, 1400, 300, kGrey},
      {"card's block alone", 0, 1, BOARD_PREVIEW_BORDERS, 1400, 300, kGrey},
      {"disc, card's block alone", 0, 1, BOARD_PREVIEW_BORDERS, 600, 100, kWhite},
      {"the sheet alone", 0, -1, BOARD_PREVIEW_BORDERS, 600, 100, kWhite},
      {"borders off", 0, -2, 0, 600, 100, kWhite},
      {"whole page", 1, -2, BOARD_PREVIEW_BORDERS, 0, 600, kWhite},
  };
  for (const auto& k : cases) {
    stkBoardDisplayFlags = k.display;
    view_.layout = k.layout;
    HDC dc = Surface(2400, 1200, kWhite);
    HDC used = dc;
    EXPECT_EQ(stkRenderBoard(BOARD_PREVIEW_AFTER, &doc_, &view_, &used, 0, 1, 0, k.block, nullptr), 0);
    EXPECT_EQ(used, dc);
    EXPECT_EQ(Near(dc, k.x, k.y, kGrey), k.colour == kGrey) << k.name;
    gxDeleteDC(dc);
  }
  // The whole page as a disc is outlined.
  stkBlockGeometry(set_, 0, 1)->flags |= GEO_DISC;
  view_.layout = 1;
  HDC dc = Surface(2400, 1200, kWhite);
  stkRenderBoard(BOARD_PREVIEW_AFTER, &doc_, &view_, &dc, 0, 1, 0, -2, nullptr);
  EXPECT_TRUE(Near(dc, 1200, 2, kGrey));
  gxDeleteDC(dc);
}

// On screen, before a page's objects, a label shown alone on its design
// page gets paper only inside its shape less its centre hole (clip to
// label on).
TEST_F(Board, ScreenPaperFillsTheLabelShape) {
  set_->viewMode = 2;
  view_.block = 0;
  view_.design = 0;
  struct Case {
    uint32_t display;
    int32_t x, y;
    COLORREF colour;
  } cases[] = {
      {BOARD_CLIP_TO_LABEL, 300, 600, kWhite},  // in the disc
      {BOARD_CLIP_TO_LABEL, 600, 600, kDesk},   // in its hole
      {BOARD_CLIP_TO_LABEL, 105, 105, kDesk},   // outside the round
  };
  for (const auto& k : cases) {
    stkBoardDisplayFlags = k.display;
    HDC dc = Surface(1200, 1200, kDesk);
    // The design page's label corner (6600, 6600) at (100, 100).
    gxSetWindowOrg(dc, STK_DESIGN_ORIGIN - 100, STK_DESIGN_ORIGIN - 100, nullptr);
    stkBoardPageHook(BOARD_SCREEN_BEFORE, &doc_, &view_, &dc, 0, 1, 0);
    stkBoardPageHook(BOARD_SCREEN_AFTER, &doc_, &view_, &dc, 0, 1, 0);
    gxSetWindowOrg(dc, 0, 0, nullptr);
    EXPECT_EQ(gxGetPixel(dc, k.x, k.y), k.colour) << k.display << " " << k.x;
    // After the objects the disc is outlined in grey.
    EXPECT_TRUE(Near(dc, 600, 100, kGrey)) << k.display;
    gxDeleteDC(dc);
  }
}

// In sheet view the screen paints every label of the sheet, each on its
// design page at the same corner, and every one of them takes the one
// paper colour the sheet's labels give: the first label (in block order)
// that has a colour chooses it; a block of kind 2 or more cancels the
// choice when designs are not blended into the paper, and a later block
// with a colour may choose again; without a choice the document's paper.
// Points of the disc that the card does not cover and of the card that
// the disc does not cover show which colour each label got.
TEST_F(Board, SheetViewLabelsShareThePaperTheirBlocksChoose) {
  constexpr COLORREF kA = 0x40C0F0, kB = 0xF0C040;
  struct Block {
    int32_t colourSet;
    COLORREF colour;
    int32_t kind;
  };
  struct Case {
    const char* name;
    Block disc, card;
    uint32_t blend;
    COLORREF paper;
  } cases[] = {
      {"the first block's colour", {1, kA, 0}, {1, kB, 0}, 0, kA},
      {"a later colour when the first has none", {0, 0, 0}, {1, kB, 0}, 0, kB},
      {"white as no colour", {1, kWhite, 0}, {1, kB, 0}, 0, kWhite},
      {"cancelled by a later kind 2", {1, kA, 0}, {1, kB, 2}, 0, kWhite},
      {"kind 2 kept while blended", {1, kA, 0}, {1, kB, 2}, BOARD_BLEND_BACKGROUND, kA},
      {"cancelled, then chosen again", {1, kA, 3}, {1, kB, 0}, 0, kB},
      {"kind 1 does not cancel", {1, kA, 0}, {1, kB, 1}, 0, kA},
  };
  set_->viewMode = 1;
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    const Block* blocks[] = {&k.disc, &k.card};
    for (int32_t b = 0; b < 2; ++b) {
      BLOCKDEFSTR* def = stkBlockDef(set_, b, 0);
      ASSERT_NE(def, nullptr);
      def->colourSet = blocks[b]->colourSet;
      def->red = static_cast<uint8_t>(blocks[b]->colour & 0xFF);
      def->green = static_cast<uint8_t>((blocks[b]->colour >> 8) & 0xFF);
      def->blue = static_cast<uint8_t>((blocks[b]->colour >> 16) & 0xFF);
      def->kind = blocks[b]->kind;
    }
    stkBoardDisplayFlags = BOARD_CLIP_TO_LABEL | k.blend;
    HDC dc = Surface(1200, 1200, kDesk);
    gxSetWindowOrg(dc, STK_DESIGN_ORIGIN - 100, STK_DESIGN_ORIGIN - 100, nullptr);
    stkBoardPageHook(BOARD_SCREEN_BEFORE, &doc_, &view_, &dc, 0, 1, 0);
    stkBoardPageHook(BOARD_SCREEN_AFTER, &doc_, &view_, &dc, 0, 1, 0);
    gxSetWindowOrg(dc, 0, 0, nullptr);
    EXPECT_EQ(gxGetPixel(dc, 100 + 300, 100 + 900), k.paper) << "the disc below the card";
    EXPECT_EQ(gxGetPixel(dc, 100 + 760, 100 + 40), k.paper) << "the card's corner beside the disc";
    gxDeleteDC(dc);
  }
}

// Between the calls before and after a screen page's objects, what the
// objects draw stays inside the label's shape less its centre hole; the
// call after them gives the whole context back.
TEST_F(Board, ScreenObjectsAreClippedToTheLabel) {
  set_->viewMode = 2;
  view_.block = 0;
  view_.design = 0;
  HDC dc = Surface(1200, 1200, kDesk);
  gxSetWindowOrg(dc, STK_DESIGN_ORIGIN - 100, STK_DESIGN_ORIGIN - 100, nullptr);
  HBRUSH red = gxCreateSolidBrush(kRed);
  const RECT page{0, 0, STK_DESIGN_PAGE, STK_DESIGN_PAGE};
  stkBoardPageHook(BOARD_SCREEN_BEFORE, &doc_, &view_, &dc, 0, 1, 0);
  gxFillRect(dc, &page, red);  // an object as large as the page
  stkBoardPageHook(BOARD_SCREEN_AFTER, &doc_, &view_, &dc, 0, 1, 0);
  gxSetWindowOrg(dc, 0, 0, nullptr);
  EXPECT_EQ(gxGetPixel(dc, 300, 600), kRed);
  EXPECT_EQ(gxGetPixel(dc, 600, 600), kDesk);  // the hole
  EXPECT_EQ(gxGetPixel(dc, 105, 105), kDesk);  // outside the round
  const RECT corner{0, 0, 10, 10};
  gxFillRect(dc, &corner, red);
  EXPECT_EQ(gxGetPixel(dc, 5, 5), kRed);
  // An aborted page ends the clip as well.
  stkBoardPageHook(BOARD_SCREEN_BEFORE, &doc_, &view_, &dc, 0, 1, 0);
  stkBoardPageHook(BOARD_SCREEN_AFTER, &doc_, &view_, &dc, 0, 1, 1);
  const RECT other{20, 0, 30, 10};
  gxFillRect(dc, &other, red);
  EXPECT_EQ(gxGetPixel(dc, 25, 5), kRed);
  gxDeleteBrush(red);
  gxDeleteDC(dc);
}

// In sheet view the page's objects are the current design's: they are
// clipped to the current label's own shape, whichever label of the sheet
// is drawn first or last, with or without a blended layer; with no current
// label the last label's clip holds. The disc (hole 300) and the card share
// the corner (100, 100); afterwards the whole context is given back, also
// after an aborted page.
TEST_F(Board, SheetViewClipsObjectsToTheCurrentLabel) {
  struct Point {
    const char* name;
    int32_t x, y;
  } points[] = {{"disc below the card", 600, 1000},
                {"card corner beside the disc", 150, 150},
                {"disc hole inside the card", 600, 600},
                {"disc and card", 300, 400}};
  struct Case {
    const char* name;
    int32_t block;
    uint32_t display;
    int32_t kind;
    bool red[4];  // per point
  } cases[] = {
      {"disc current", 0, BOARD_CLIP_TO_LABEL, 0, {true, false, false, true}},
      {"card current", 1, BOARD_CLIP_TO_LABEL, 0, {false, true, true, true}},
      {"disc current, blended", 0, BOARD_CLIP_TO_LABEL | BOARD_BLEND_BACKGROUND, 1, {true, false, false, true}},
      {"card current, blended", 1, BOARD_CLIP_TO_LABEL | BOARD_BLEND_BACKGROUND, 1, {false, true, true, true}},
      {"no current label", -1, BOARD_CLIP_TO_LABEL | BOARD_BLEND_BACKGROUND, 1, {false, true, true, true}},
      {"clip to label off", 0, BOARD_BLEND_BACKGROUND, 1, {true, true, true, true}},
  };
  set_->viewMode = 1;
  HBRUSH red = gxCreateSolidBrush(kRed);
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    for (int32_t b = 0; b < 2; ++b) stkBlockDef(set_, b, 0)->kind = k.kind;
    stkBoardDisplayFlags = k.display;
    view_.block = k.block;
    view_.design = k.block >= 0 ? 0 : -1;
    for (int32_t aborted = 0; aborted < 2; ++aborted) {
      HDC dc = Surface(1200, 1200, kDesk);
      gxSetWindowOrg(dc, STK_DESIGN_ORIGIN - 100, STK_DESIGN_ORIGIN - 100, nullptr);
      const RECT page{0, 0, STK_DESIGN_PAGE, STK_DESIGN_PAGE};
      stkBoardPageHook(BOARD_SCREEN_BEFORE, &doc_, &view_, &dc, 0, 1, 0);
      gxFillRect(dc, &page, red);  // an object as large as the page
      stkBoardPageHook(BOARD_SCREEN_AFTER, &doc_, &view_, &dc, 0, 1, aborted);
      gxSetWindowOrg(dc, 0, 0, nullptr);
      // An aborted page drops its blended layer unpainted. A layer of kind 1
      // multiplies the red into what lies below: a painted point keeps no
      // green and no blue, whatever it was painted over.
      const bool dropped = aborted && k.kind != 0 && (k.display & BOARD_BLEND_BACKGROUND);
      const auto painted = [](COLORREF c) { return (c & 0xFFFF00) == 0 && (c & 0xFF) != 0; };
      for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(painted(gxGetPixel(dc, points[i].x, points[i].y)), k.red[i] && !dropped)
            << points[i].name << " " << aborted;
      const RECT corner{0, 0, 10, 10};
      gxFillRect(dc, &corner, red);
      EXPECT_EQ(gxGetPixel(dc, 5, 5), kRed) << "the context given back " << aborted;
      gxDeleteDC(dc);
    }
  }
  gxDeleteBrush(red);
}

// A label's white artwork (role 1, here a filled rectangle in the middle
// of the card) is a hole in its paper and in its design clip: neither the
// paper nor the page's objects reach it, and it is not drawn itself. A
// role-1 area of the back side leaves the front alone.
TEST_F(Board, WhiteArtworkAreasStayFreeOfPaperAndObjects) {
  set_->viewMode = 2;
  view_.block = 1;
  view_.design = 0;
  stkBoardDisplayFlags = BOARD_CLIP_TO_LABEL;
  struct Case {
    const char* name;
    uint16_t recordFlags;
    bool objects;  // an object as large as the page between the calls
    int32_t x, y;
    COLORREF colour;
  } cases[] = {
      {"paper beside the white area", 0x1, false, 150, 150, kWhite},
      {"paper in the white area", 0x1, false, 500, 400, kDesk},
      {"object beside the white area", 0x1, true, 150, 150, kRed},
      {"object in the white area", 0x1, true, 500, 400, kDesk},
      {"object outside the card", 0x1, true, 950, 400, kDesk},
      {"back side's white area, paper", 0x1 | 0x8, false, 500, 400, kWhite},
      {"back side's white area, object", 0x1 | 0x8, true, 500, 400, kRed},
  };
  for (const auto& k : cases) {
    Art art;
    // The card is 800 x 600: the white area covers (300, 250)-(700, 550)
    // on the surface, whose label corner lies at (100, 100).
    art.Rect(200, 150, 400, 300, 0, kBlue, 1, 0, k.recordFlags);
    *stkBlockArtRef(set_, 1, 0) = art.Ref();
    HDC dc = Surface(1000, 800, kDesk);
    gxSetWindowOrg(dc, STK_DESIGN_ORIGIN - 100, STK_DESIGN_ORIGIN - 100, nullptr);
    stkBoardPageHook(BOARD_SCREEN_BEFORE, &doc_, &view_, &dc, 0, 1, 0);
    if (k.objects) {
      HBRUSH red = gxCreateSolidBrush(kRed);
      const RECT page{0, 0, STK_DESIGN_PAGE, STK_DESIGN_PAGE};
      gxFillRect(dc, &page, red);
      gxDeleteBrush(red);
    }
    stkBoardPageHook(BOARD_SCREEN_AFTER, &doc_, &view_, &dc, 0, 1, 0);
    gxSetWindowOrg(dc, 0, 0, nullptr);
    EXPECT_EQ(gxGetPixel(dc, k.x, k.y), k.colour) << k.name;
    gxDeleteDC(dc);
    *stkBlockArtRef(set_, 1, 0) = LABELARTREFSTR{};
  }
}

// A sheet drawn whole with the unprintable band: the label artwork's white
// (role 1) areas stay free of the band, as they stay free of the design on
// the board. A card of 800 x 600 at (100, 100) with offsets of 120 and a
// white area over its left edge from (100, 250) to (400, 550).
TEST(SheetBands, WhiteArtworkAreasStayFreeOfTheBand) {
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  DOCUMENTSTR doc{};
  for (auto& p : doc.pools) p = vpCreatePool(0, 0, 4096, 1024, 1);
  doc.documentKind = DOCKIND_LABEL;
  doc.paperColour = kWhite;
  const stktest::Built b = stktest::Build(R"(
stock Banded
  id 7302
  page 1000 800
part Card
  size 800 600
  origin 100 100
  offset 120 120
)");
  const std::string path = stktest::Save(b.bytes, kvtest::NewTempDir(), "banded.dbx");
  LAYOUTSETSTR* set = stkNewLayoutSet(nullptr, &doc, 0);
  ASSERT_NE(set, nullptr);
  ASSERT_EQ(stkApplyStockFile(nullptr, set, stktest::U(path).c_str(), b.layout.recordOffsets[0], 0), 1);
  doc.layoutSet = set;
  // The offsets as they stand, the printer reaching nowhere.
  const auto kept = docServices.printerOffsetBounds;
  docServices.printerOffsetBounds = [](LAYOUTSETSTR*, int32_t, int32_t, int32_t* crossing, int32_t* inset) {
    crossing[0] = crossing[2] = -inset[0];
    crossing[1] = crossing[3] = -inset[1];
  };
  const uint32_t flags = stkBoardDisplayFlags;
  stkBoardDisplayFlags = BOARD_CLIP_TO_LABEL;
  Art art;
  art.Rect(0, 150, 300, 300, 0, kBlue, 1, 0, 0x1);
  *stkBlockArtRef(set, 0, 0) = art.Ref();
  HDC dc = Surface(1000, 800, kBlack);
  EXPECT_EQ(stkPaintSheetBands(dc, set, 0, 0, 0), 1);
  struct Probe {
    const char* where;
    int32_t x, y;
    bool band;
  } probes[] = {
      {"left band above the white area", 150, 180, true},
      {"left band in the white area", 150, 400, false},
      {"top band", 500, 150, true},
      {"the printable part", 500, 400, false},
  };
  for (const Probe& p : probes) {
    const COLORREF c = gxGetPixel(dc, p.x, p.y);
    EXPECT_EQ((c & 0xFF) >= 200, p.band) << p.where << ": " << std::hex << c;
  }
  gxDeleteDC(dc);
  *stkBlockArtRef(set, 0, 0) = LABELARTREFSTR{};
  stkBoardDisplayFlags = flags;
  docServices.printerOffsetBounds = kept;
  doc.layoutSet = nullptr;
  stkFreeLayoutSet(set);
  for (auto& p : doc.pools) vpFreePool(p);
}

// A sheet of three coloured blocks gets one paper over all its labels.
// The rule in a few lines: the first block with a colour chooses it; a
// block of kind 2 or more while blending is off cancels what was chosen so
// far (its own colour too); a later block may choose again; with nothing
// chosen (or white chosen) the document's paper shows.
class SheetPaper : public ::testing::Test {
 protected:
  struct Blk {
    bool coloured;
    COLORREF colour;
    int32_t kind;
  };
  static COLORREF Model(const std::vector<Blk>& blocks, bool blend, COLORREF docPaper) {
    bool chosen = false;
    COLORREF paper = kWhite;
    for (const Blk& b : blocks) {
      if (b.coloured && !chosen) chosen = true, paper = b.colour;
      if (b.kind >= 2 && !blend) chosen = false, paper = kWhite;
    }
    return chosen && paper != kWhite ? paper : docPaper;
  }
  void SetUp() override {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    for (auto& p : doc_.pools) p = vpCreatePool(0, 0, 4096, 1024, 1);
    doc_.documentKind = DOCKIND_LABEL;
    doc_.paperColour = kDocPaper;
    const stktest::Built b = stktest::Build(R"(
stock Three
  id 7400
  page 3600 1200
part A
  size 1000 1000
  origin 100 100
part B
  size 600 600
  origin 1300 100
part C
  size 300 300
  origin 2500 100
)");
    const std::string path = stktest::Save(b.bytes, kvtest::NewTempDir(), "three.dbx");
    set_ = stkNewLayoutSet(set_, &doc_, 0);
    ASSERT_NE(set_, nullptr);
    ASSERT_EQ(stkApplyStockFile(nullptr, set_, stktest::U(path).c_str(), b.layout.recordOffsets[0], 0), 1);
    doc_.layoutSet = set_;
    view_.document = &doc_;
    view_.layout = 0;
    view_.block = view_.design = -1;
  }
  void TearDown() override {
    stkBoardDisplayFlags = BOARD_CLIP_TO_LABEL | BOARD_BLEND_BACKGROUND | BOARD_PREVIEW_BORDERS;
    doc_.layoutSet = nullptr;
    if (set_) stkFreeLayoutSet(set_);
    for (auto& p : doc_.pools) vpFreePool(p);
  }
  // Paints the sheet's blocks as given and compares each label's paper
  // with the model; a description of the first difference, empty if none.
  std::string Check(const std::vector<Blk>& blocks, bool blend) {
    for (int32_t i = 0; i < 3; ++i) {
      BLOCKDEFSTR* d = stkBlockDef(set_, i, 0);
      d->colourSet = blocks[i].coloured;
      d->red = blocks[i].colour & 0xFF;
      d->green = (blocks[i].colour >> 8) & 0xFF;
      d->blue = (blocks[i].colour >> 16) & 0xFF;
      d->kind = blocks[i].kind;
    }
    stkBoardDisplayFlags = BOARD_CLIP_TO_LABEL | (blend ? uint32_t{BOARD_BLEND_BACKGROUND} : 0u);
    HDC dc = Surface(1200, 1200, kDesk);
    // Every label of the page stands at the design page's corner, here
    // (100, 100): A alone at 900, B over A at 575, C over both at 250.
    gxSetWindowOrg(dc, STK_DESIGN_ORIGIN - 100, STK_DESIGN_ORIGIN - 100, nullptr);
    stkBoardPageHook(BOARD_SCREEN_BEFORE, &doc_, &view_, &dc, 0, 1, 0);
    stkBoardPageHook(BOARD_SCREEN_AFTER, &doc_, &view_, &dc, 0, 1, 0);
    gxSetWindowOrg(dc, 0, 0, nullptr);
    const COLORREF want = Model(blocks, blend, kDocPaper);
    std::string got;
    bool bad = false;
    for (int32_t i = 0; i < 3; ++i) {
      const COLORREF px = gxGetPixel(dc, 900 - 325 * i, 900 - 325 * i);
      char buf[16];
      std::snprintf(buf, sizeof buf, " %06X", px);
      got += buf;
      bad = bad || px != want;
    }
    gxDeleteDC(dc);
    if (!bad) return {};
    std::string out = "blend " + std::to_string(blend);
    for (const Blk& b : blocks) {
      char buf[48];
      std::snprintf(buf, sizeof buf, " [%s%06X k%d]", b.coloured ? "" : "no ", b.colour, b.kind);
      out += buf;
    }
    char buf[24];
    std::snprintf(buf, sizeof buf, ": model %06X", want);
    return out + buf + ", labels" + got;
  }
  static constexpr COLORREF kDocPaper = 0xEEEEEE;
  DOCUMENTSTR doc_{};
  VIEWSTR view_{};
  LAYOUTSETSTR* set_ = nullptr;
};

// Orders where a colour chosen early and one chosen after a cancel differ.
TEST_F(SheetPaper, OneColourIsDecidedBeforeTheLabelsAreFilled) {
  ASSERT_EQ(stkBlockCount(set_, 0), 3);
  const struct {
    std::vector<Blk> blocks;
    bool blend;
  } cases[] = {
      {{{true, kRed, 0}, {true, kBlue, 0}, {false, 0, 0}}, false},   // the first colour holds
      {{{true, kRed, 0}, {false, 0, 3}, {true, kBlue, 0}}, false},   // cancelled, then chosen again
      {{{true, kRed, 0}, {false, 0, 0}, {false, 0, 2}}, false},      // cancelled at the end
      {{{true, kRed, 0}, {false, 0, 2}, {false, 0, 0}}, true},       // blending cancels nothing
      {{{false, 0, 0}, {true, kWhite, 0}, {true, kBlue, 0}}, false}, // white chosen: the document's
  };
  for (const auto& k : cases) EXPECT_EQ(Check(k.blocks, k.blend), "");
}

// Random block lists against the model: fixed seeds (one of them found a
// difference once) and a fresh one each run, printed to be kept.
TEST_F(SheetPaper, RandomBlocksMatchTheModel) {
  ASSERT_EQ(stkBlockCount(set_, 0), 3);
  const uint32_t fresh = std::random_device{}();
  std::printf("SheetPaper seed %u\n", fresh);
  for (uint32_t seed : {1u, 2u, 3u, 1550514221u, fresh}) {
    std::mt19937 rng(seed);
    int32_t reported = 0;
    for (int32_t round = 0; round < 60; ++round) {
      std::vector<Blk> blocks(3);
      const COLORREF palette[] = {kRed, 0x00FF00, kBlue, kWhite};
      for (Blk& b : blocks) b = Blk{rng() % 4 != 0, palette[rng() % 4], static_cast<int32_t>(rng() % 5)};
      const bool blend = rng() % 2;
      const std::string fault = Check(blocks, blend);
      if (!fault.empty() && ++reported <= 4) ADD_FAILURE() << "seed " << seed << " " << fault;
    }
  }
}

}  // namespace
