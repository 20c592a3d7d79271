// Label outlines: outline objects of rectangles, discs and point lists
// inset or grown by a wrap margin, and the chain a text frame of a label
// wraps inside (the disc inset by the margin, the centre hole grown by
// it), cached per block and margin. Where text may go is read from the
// bands by a small interval model of its own: a line at y keeps what no
// band covering y takes away.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "designs/designs.h"
#include "designs/docservices.h"
#include "designtest.h"
#include "doc/textstore.h"
#include "canvas/objtypes.h"
#include "text/layout.h"
#include "gxwin/gdi.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"
#include "doc/view.h"

extern const GXRESTABLE gxres_kvl;

namespace {

using designtest::ShippedRef;

// What is left of [left, right) at height y (page units) once every band
// of the outline chain that covers y is taken away.
std::vector<std::pair<int32_t, int32_t>> FreeAt(const OBJECTSTR* chain, int32_t y, int32_t left, int32_t right) {
  std::vector<std::pair<int32_t, int32_t>> free{{left, right}};
  for (const OBJECTSTR* o = chain; o; o = o->next) {
    const auto* s = static_cast<const TXTWRAPSHAPE*>(o->wrapOutline);
    if (!s) continue;
    for (int32_t i = 0; i < s->count; ++i) {
      const TXTBAND& b = s->bands[i];
      if (y < o->y + b.top || y >= o->y + b.bottom) continue;
      const int32_t bl = o->x + b.left, br = o->x + b.right;
      std::vector<std::pair<int32_t, int32_t>> next;
      for (auto [l, r] : free) {
        if (br <= l || bl >= r) {
          next.push_back({l, r});
          continue;
        }
        if (bl > l) next.push_back({l, bl});
        if (br < r) next.push_back({br, r});
      }
      free = next;
    }
  }
  return free;
}

int32_t Length(const OBJECTSTR* chain) {
  int32_t n = 0;
  for (; chain; chain = chain->next) ++n;
  return n;
}

class Outlines : public ::testing::Test {
 protected:
  void SetUp() override { pool_ = vpCreatePool(0, 0, 4096, 1024, 1); }
  void TearDown() override { vpFreePool(pool_); }
  GXPOOL* pool_ = nullptr;
};

// One outline object by itself: where text may go around it at chosen
// heights, relative to a 1000 x 600 rectangle at (1000, 2000).
TEST_F(Outlines, RectanglesDiscsAndPointListsInsetOrGrown) {
  const RECT r{1000, 2000, 2000, 2600};
  const POINT diamond[] = {{1500, 2000}, {2000, 2300}, {1500, 2600}, {1000, 2300}, {1500, 2000}};
  using Span = std::vector<std::pair<int32_t, int32_t>>;
  struct Case {
    const char* name;
    int32_t disc, inset, margin;
    const POINT* points;
    int32_t count;
    int32_t y;
    Span free;  // of [0, 5000) at y
    int32_t tolerance;
  } cases[] = {
      // Text inside the rectangle less the margin; nothing above or below.
      {"rectangle inset, middle", 0, 1, 100, nullptr, 0, 2300, {{1100, 1900}}, 0},
      {"rectangle inset, inside the margin", 0, 1, 100, nullptr, 0, 2050, {}, 0},
      {"rectangle inset, above", 0, 1, 100, nullptr, 0, 1500, {}, 0},
      // Grown: the rectangle and the margin around it are taken away.
      {"rectangle grown, middle", 0, 0, 100, nullptr, 0, 2300, {{0, 900}, {2100, 5000}}, 0},
      {"rectangle grown, in the margin above", 0, 0, 100, nullptr, 0, 1950, {{0, 900}, {2100, 5000}}, 0},
      {"rectangle grown, above it", 0, 0, 100, nullptr, 0, 1850, {{0, 5000}}, 0},
      // A disc inset: at its centre row the ellipse's width less the margin;
      // near the top only a narrow part; nothing at its very top.
      {"disc inset, centre", 1, 1, 0, nullptr, 0, 2290, {{1000, 2000}}, 20},
      {"disc inset by 100, centre", 1, 1, 100, nullptr, 0, 2290, {{1100, 1900}}, 20},
      {"disc grown, centre", 1, 0, 0, nullptr, 0, 2290, {{0, 1000}, {2000, 5000}}, 0},
      {"disc grown, outside", 1, 0, 0, nullptr, 0, 2700, {{0, 5000}}, 0},
      // A point list: its bounding box is taken; inset moves the points
      // toward the box's centre.
      {"diamond inset, middle", 0, 1, 0, diamond, 5, 2290, {{1100, 1900}}, 0},
      {"diamond inset by 100, middle", 0, 1, 100, diamond, 5, 2290, {{1180, 1820}}, 0},
      {"diamond grown, middle", 0, 0, 0, diamond, 5, 2290, {{0, 1045}, {1955, 5000}}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OBJECTSTR* o = mf::NewOutline(pool_, nullptr, c.points ? nullptr : &r, c.disc, c.inset, c.points, c.count,
                                  c.margin);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->type, 0);
    EXPECT_EQ(o->flags & OF_WRAP_MASK, 3u);
    const Span got = FreeAt(o, c.y, 0, 5000);
    // Bands are whole rows of 60 units; inset rows keep only what the
    // shape holds over the whole row, grown rows take what it covers
    // anywhere in the row.
    ASSERT_EQ(got.size(), c.free.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i].first, c.free[i].first, c.tolerance) << "span " << i;
      EXPECT_NEAR(got[i].second, c.free[i].second, c.tolerance) << "span " << i;
    }
    vmFree(o->wrapOutline);
    vmFree(o);
  }
}

TEST_F(Outlines, NothingLeftAndLinking) {
  const RECT small{0, 0, 200, 200};
  // A margin that leaves a negative size makes no outline.
  EXPECT_EQ(mf::NewOutline(pool_, nullptr, &small, 0, 1, nullptr, 0, 101), nullptr);
  EXPECT_EQ(mf::NewOutline(pool_, nullptr, &small, 1, 1, nullptr, 0, 101), nullptr);
  // A disc lower than one band of 60 has no bands: left out.
  const RECT flat{0, 0, 200, 50};
  EXPECT_EQ(mf::NewOutline(pool_, nullptr, &flat, 1, 1, nullptr, 0, 0), nullptr);
  // Too few points, no rectangle.
  const POINT two[] = {{0, 0}, {10, 10}};
  EXPECT_EQ(mf::NewOutline(pool_, nullptr, nullptr, 0, 1, two, 2, 0), nullptr);
  EXPECT_EQ(mf::NewOutline(pool_, nullptr, nullptr, 0, 1, nullptr, 0, 0), nullptr);

  // A new outline goes after the one given, before what followed it.
  OBJECTSTR* a = mf::NewOutline(pool_, nullptr, &small, 0, 1, nullptr, 0, 0);
  OBJECTSTR* c = mf::NewOutline(pool_, a, &small, 0, 0, nullptr, 0, 0);
  OBJECTSTR* b = mf::NewOutline(pool_, a, &small, 1, 0, nullptr, 0, 0);
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(a->next, b);
  EXPECT_EQ(b->next, c);
  EXPECT_EQ(c->previous, b);
  EXPECT_EQ(b->previous, a);

  MFOUTLINECACHESTR cache{};
  EXPECT_EQ(mfCacheOutline(pool_, &cache, 0, 120, a), 0);
  EXPECT_EQ(mfFindCachedOutline(&cache, 0, 120), a);
  EXPECT_EQ(mfFindCachedOutline(&cache, 0, 200), nullptr);
  OBJECTSTR* d = mf::NewOutline(pool_, nullptr, &small, 0, 1, nullptr, 0, 0);
  EXPECT_EQ(mfCacheOutline(pool_, &cache, 0, 120, d), 1) << "an entry's chain is replaced";
  EXPECT_EQ(mfFindCachedOutline(&cache, 0, 120), d);
  EXPECT_EQ(cache.count, 1);
  mfFreeObjectRefs(nullptr, &cache);
  EXPECT_EQ(cache.count, 0);
  EXPECT_EQ(cache.entries, nullptr);
}

TEST(OutlinePoints, ShiftTowardTheCentre) {
  struct Case {
    int32_t value, centre, inset, distance, expected;
  } cases[] = {
      {10, 50, 1, 5, 15}, {90, 50, 1, 5, 85}, {50, 50, 1, 5, 50},
      {10, 50, 0, 5, 5},  {90, 50, 0, 5, 95}, {50, 50, 0, 5, 50},
  };
  for (const Case& c : cases)
    EXPECT_EQ(mfShiftToward(c.value, c.centre, c.inset, c.distance), c.expected)
        << c.value << " toward " << c.centre << " inset " << c.inset;
  POINT pts[] = {{110, 220}, {310, 220}, {210, 420}};
  RECT box{};
  EXPECT_EQ(mfPointsBounds(&box, pts, 3), 0);
  EXPECT_EQ(box.left, 110);
  EXPECT_EQ(box.top, 220);
  EXPECT_EQ(box.right, 310);
  EXPECT_EQ(box.bottom, 420);
  EXPECT_EQ(pts[2].x, 100);
  EXPECT_EQ(pts[2].y, 200);
  EXPECT_EQ(mfPointsBounds(&box, pts, 0), 0);
}

// A document on the full-face disc sheet (discs with centre holes) and a
// text frame of its first design.
class LabelOutline : public ::testing::Test {
 protected:
  void SetUp() override {
    for (auto& p : doc_.pools) p = vpCreatePool(0, 0, 4096, 1024, 1);
    set_ = stkNewLayoutSet(nullptr, &doc_, 0);
    ASSERT_NE(set_, nullptr);
    ASSERT_EQ(stkApplyStockRef(nullptr, set_, ShippedRef("KV-FF2-A4").c_str(), 0, 0), 1);
    doc_.layoutSet = set_;
    doc_.documentKind = DOCKIND_LABEL;
    block_ = mfBlock(set_, 0, 0);
    ASSERT_EQ(mfSetDefaultRows(&doc_, block_, 2), 1);
    ASSERT_TRUE(stkLabelRect(set_, 0, 0, 4, 0, &label_, nullptr, 0));
    stkBlockCentreHole(set_, 0, 0, &hole_, &bleed_);
    frame_.type = OBJ_TEXTFRAME;
    frame_.layout = 0;
    frame_.block = 0;
    frame_.design = 0;
    store_.flags = TS_KIND_FRAME;
    store_.owner = &frame_;
    store_.document = &doc_;
  }
  void TearDown() override {
    mfFreeBlockRows(&doc_, block_);
    doc_.layoutSet = nullptr;
    stkFreeLayoutSet(set_);
    for (auto& p : doc_.pools) vpFreePool(p);
  }
  OBJECTSTR* Outline() {
    txtWrapObstacles()->lists[WRAP_LABEL_OUTLINE] = reinterpret_cast<OBJECTSTR*>(&frame_);  // must be replaced
    mfLabelShapeOutline(&doc_, nullptr, &store_);
    return txtWrapObstacles()->lists[WRAP_LABEL_OUTLINE];
  }

  DOCUMENTSTR doc_{};
  LAYOUTSETSTR* set_ = nullptr;
  BLOCKSTR* block_ = nullptr;
  RECT label_{};
  int32_t hole_ = 0, bleed_ = 0;
  TEXTFRAMESTR frame_{};
  TEXTSTORESTR store_{};
};

TEST_F(LabelOutline, DiscInsetByTheMarginThenTheCentreHole) {
  ASSERT_GT(hole_, 0);
  OBJECTSTR* chain = Outline();
  ASSERT_NE(chain, nullptr);
  ASSERT_EQ(Length(chain), 2);
  const int32_t w = label_.right - label_.left;
  const int32_t cx = (label_.left + label_.right) / 2, cy = (label_.top + label_.bottom) / 2;
  // The disc less the default margin of 120, the hole grown by it.
  EXPECT_EQ(chain->x, label_.left + 120);
  EXPECT_EQ(chain->y, label_.top + 120);
  EXPECT_EQ(chain->width, w - 240);
  OBJECTSTR* hole = chain->next;
  EXPECT_EQ(hole->width, hole_ + 240);
  EXPECT_NEAR(hole->x + hole->width / 2, cx, 1);
  // A line through the centre: from the disc's edge less the margin to
  // the hole, and from the hole to the other edge.
  const auto free = FreeAt(chain, cy, label_.left - 1000, label_.right + 1000);
  ASSERT_EQ(free.size(), 2u);
  EXPECT_NEAR(free[0].first, label_.left + 120, 60);
  EXPECT_NEAR(free[0].second, cx - hole_ / 2 - 120, 60);
  EXPECT_NEAR(free[1].first, cx + hole_ / 2 + 120, 60);
  EXPECT_NEAR(free[1].second, label_.right - 120, 60);
  // Above the disc nothing is free.
  EXPECT_TRUE(FreeAt(chain, label_.top + 10, label_.left, label_.right).empty());

  // The same chain for the block's other text frames with that margin.
  EXPECT_EQ(Outline(), chain);
  EXPECT_EQ(block_->outlines.count, 1);
}

TEST_F(LabelOutline, MarginsWrapSwitchAndCache) {
  LABELDESIGNSTR& row = block_->rows[0];
  OBJECTSTR* first = Outline();
  ASSERT_NE(first, nullptr);
  // A margin the user set (held as its complement) builds a second chain.
  row.wrapMargin = ~200;
  OBJECTSTR* second = Outline();
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  EXPECT_EQ(second->x, label_.left + 200);
  EXPECT_EQ(block_->outlines.count, 2);
  // A margin of a third of the label or more is no margin.
  row.wrapMargin = (label_.right - label_.left + 2) / 3;
  OBJECTSTR* none = Outline();
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->x, label_.left);
  EXPECT_EQ(mfFindCachedOutline(&block_->outlines, 0, 0), none);
  // Wrapping off: no outline, the cache kept.
  row.flags = static_cast<uint16_t>(row.flags & ~MFROW_WRAP);
  EXPECT_EQ(Outline(), nullptr);
  EXPECT_EQ(block_->outlines.count, 3);
  row.flags |= MFROW_WRAP;
  row.wrapMargin = ~200;
  EXPECT_EQ(Outline(), second);

  // Stores that are not a label's text frames get none.
  frame_.design = 5;  // no such row
  EXPECT_EQ(Outline(), nullptr);
  frame_.design = 0;
  doc_.documentKind = DOCKIND_DEFAULT;
  EXPECT_EQ(Outline(), nullptr);
  doc_.documentKind = DOCKIND_LABEL;
  store_.flags = TS_KIND_CELL;
  EXPECT_EQ(Outline(), nullptr);
  store_.flags = TS_KIND_FRAME;

  // Freed with the block's rows, built again on the next layout.
  mfFreeBlockRows(&doc_, block_);
  EXPECT_EQ(block_->outlines.count, 0);
}

// Wrap to Label Bounds (134) and its margin dialog (135) on the view's
// current row: the switch keeps the margin; the dialog shows 0 for a row
// that does not wrap and keeps a changed value as the user's (its
// complement), turning wrapping on; Cancel changes nothing.
TEST_F(LabelOutline, WrapCommandsKeepTheMarginTheUserSet) {
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  VIEWSTR view{};
  view.document = &doc_;
  LABELDESIGNSTR& row = block_->rows[0];
  const int32_t margin = row.wrapMargin;
  ASSERT_EQ(mfWrapMargin(&row), MF_DEFAULT_MARGIN);
  ASSERT_TRUE(row.flags & MFROW_WRAP);
  EXPECT_EQ(mfToggleWrapToLabel(HWND(), set_, &doc_, &view), 0);
  EXPECT_FALSE(row.flags & MFROW_WRAP);
  EXPECT_EQ(row.wrapMargin, margin);
  EXPECT_EQ(Outline(), nullptr);
  mfToggleWrapToLabel(HWND(), set_, &doc_, &view);
  EXPECT_TRUE(row.flags & MFROW_WRAP);
  EXPECT_EQ(row.wrapMargin, margin);

  struct Case {
    const char* name;
    bool wraps;
    const char* script;
    bool wrapsAfter;
    int32_t stored;
  } cases[] = {
      {"off, OK on the 0 shown: on with the margin it had", false, "dialog 1139: ok", true, margin},
      {"off, 120 entered: a value of the user's", false, "dialog 1139: set 0 120; ok", true, ~120},
      {"on, 200 entered", true, "dialog 1139: set 0 200; ok", true, ~200},
      {"on, OK on the margin shown", true, "dialog 1139: ok", true, margin},
      {"off, cancelled", false, "dialog 1139: set 0 300; cancel", false, margin},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    row.wrapMargin = margin;
    row.flags = static_cast<uint16_t>(c.wraps ? (row.flags | MFROW_WRAP) : (row.flags & ~MFROW_WRAP));
    gxScriptClear();
    ASSERT_TRUE(gxScriptAdd(c.script));
    EXPECT_EQ(mfWrapMarginDialog(HWND(), set_, &doc_, &view), 0);
    EXPECT_EQ(gxScriptPending(), 0u);
    EXPECT_EQ(gxScriptUnscripted(), 0);
    EXPECT_EQ((row.flags & MFROW_WRAP) != 0, c.wrapsAfter);
    EXPECT_EQ(row.wrapMargin, c.stored);
  }
  gxScriptClear();
}

// Which objects the text of a label wraps around: every object but a
// generated second-layer one whose row does not wrap to the label; in a
// document that is not a label document, every object.
TEST_F(LabelOutline, ObjectsThatTakePartInWrapping) {
  LABELDESIGNSTR& row = block_->rows[0];
  struct Case {
    const char* name;
    uint32_t designFlags;
    uint16_t flags;
    bool rowWraps;
    uint16_t kind;
    int32_t expected;
  } cases[] = {
      {"an ordinary object", 0, 0, false, DOCKIND_LABEL, 1},
      {"a generated object", 0x1, 0, false, DOCKIND_LABEL, 1},
      {"a second-layer object of the user's", 0, OF_SECOND_LAYER, false, DOCKIND_LABEL, 1},
      {"generated second layer, row not wrapping", 0x1, OF_SECOND_LAYER, false, DOCKIND_LABEL, 0},
      {"generated second layer, row wrapping", 0x1, OF_SECOND_LAYER, true, DOCKIND_LABEL, 1},
      {"not a label document", 0x1, OF_SECOND_LAYER, false, DOCKIND_DEFAULT, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OBJECTSTR o{};
    o.type = OBJ_RECTANGLE;
    o.layout = 0;
    o.block = 0;
    o.design = 0;
    o.designFlags = c.designFlags;
    o.flags = c.flags;
    row.flags = static_cast<uint16_t>(c.rowWraps ? (row.flags | MFROW_WRAP) : (row.flags & ~MFROW_WRAP));
    doc_.documentKind = c.kind;
    EXPECT_EQ(mfObjectWrapsToLabel(&doc_, &o), c.expected);
    // The text engine asks the same question.
    EXPECT_EQ(mfObjectMayMove(&doc_, &o), c.expected);
  }
  doc_.documentKind = DOCKIND_LABEL;
  // A generated second-layer object naming no row does not wrap.
  OBJECTSTR lost{};
  lost.designFlags = 0x1;
  lost.flags = OF_SECOND_LAYER;
  lost.design = 9;
  EXPECT_EQ(mfObjectWrapsToLabel(&doc_, &lost), 0);
}

// The objects of a locked design keep out of no text's way, whatever
// their kind; a lock counts only in a label document, only for the row the
// object names.
TEST_F(LabelOutline, TheObjectsOfALockedDesignAreNoObstacle) {
  ASSERT_GE(block_->designCount, 1);
  LABELDESIGNSTR& row = block_->rows[0];
  row.flags = static_cast<uint16_t>(row.flags | MFROW_WRAP);
  struct Case {
    const char* name;
    uint8_t locked;
    uint32_t designFlags;
    uint16_t flags;
    int32_t design;
    uint16_t kind;
    int32_t expected;
  } cases[] = {
      {"an ordinary object of an unlocked design", 0, 0, 0, 0, DOCKIND_LABEL, 1},
      {"an ordinary object of a locked design", 1, 0, 0, 0, DOCKIND_LABEL, 0},
      {"a generated second-layer object of a locked design", 1, 0x1, OF_SECOND_LAYER, 0, DOCKIND_LABEL, 0},
      {"an object naming no row of the block", 1, 0, 0, 9, DOCKIND_LABEL, 1},
      {"not a label document", 1, 0, 0, 0, DOCKIND_DEFAULT, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OBJECTSTR o{};
    o.type = OBJ_RECTANGLE;
    o.design = c.design;
    o.designFlags = c.designFlags;
    o.flags = c.flags;
    row.locked = c.locked;
    doc_.documentKind = c.kind;
    EXPECT_EQ(mfObjectMayMove(&doc_, &o), c.expected);
  }
  row.locked = 0;
  doc_.documentKind = DOCKIND_LABEL;
}

// The board shows the cached outline of a wrapping row: a line at the
// disc's inset edge beside its centre, in the canvas's green outline pen;
// nothing before the chain is cached, nor while the row does not wrap. A
// margin too wide for the label is drawn as the text wraps: at the edge.
TEST_F(LabelOutline, TheCachedOutlineIsDrawnWhileTheRowWraps) {
  LABELDESIGNSTR& row = block_->rows[0];
  const int32_t w = (label_.right - label_.left) / 10 + 2, h = (label_.bottom - label_.top) / 10 + 2;
  const int32_t cy = (label_.top + label_.bottom) / 2;
  // The green at column x (device pixels of a tenth of a unit) on the
  // disc's centre line.
  auto greenAtEdge = [&](bool build, int32_t x = 12) {
    if (build) { EXPECT_NE(Outline(), nullptr); }
    HDC dc = gxGetDIBDC(w, h);
    gxSetMapMode(dc, GX_MM_ANISOTROPIC);
    gxSetWindowExt(dc, 10, 10, nullptr);
    gxSetViewportExt(dc, 1, 1, nullptr);
    gxSetWindowOrg(dc, label_.left, label_.top, nullptr);
    HBRUSH white = gxCreateSolidBrush(0xFFFFFF);
    const RECT all{label_.left, label_.top, label_.right + 20, label_.bottom + 20};
    gxFillRect(dc, &all, white);
    gxDeleteBrush(white);
    EXPECT_EQ(mfDrawWrapOutline(dc, block_, &row), 0);
    // By default the inset edge of the disc at its centre line, 120 units in.
    int32_t green = 0, other = 0;
    const int32_t y = (cy - label_.top) / 10;
    for (int32_t dy = -2; dy <= 2; ++dy)
      for (int32_t dx = x > 0 ? -1 : 0; dx <= 1; ++dx) {
        const COLORREF c = gxGetPixel(dc, x + dx, y + dy);
        if (c == 0x00FF00) ++green;
        else if (c != 0xFFFFFF) ++other;
      }
    gxDeleteDC(dc);
    EXPECT_EQ(other, 0) << "only the outline pen draws";
    return green;
  };
  EXPECT_EQ(greenAtEdge(false), 0) << "nothing cached yet";
  EXPECT_GT(greenAtEdge(true), 0);
  row.flags = static_cast<uint16_t>(row.flags & ~MFROW_WRAP);
  EXPECT_EQ(greenAtEdge(false), 0) << "the row does not wrap";
  row.flags |= MFROW_WRAP;
  // A third of the label's width: the text wraps to the label's own edge.
  row.wrapMargin = ~((label_.right - label_.left + 2) / 3);
  EXPECT_GT(greenAtEdge(true, 0), 0) << "the chain the text wraps to, kept under margin 0";
  EXPECT_EQ(greenAtEdge(false, 12), 0) << "nothing at the default margin";
  // Freed with the stock change: built again before it is drawn.
  mfFreeOutlineCache(&doc_, &block_->outlines);
  EXPECT_EQ(greenAtEdge(false, 0), 0);
}

}  // namespace
