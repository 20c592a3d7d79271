// The Select Layout dialog: which layouts it lists for a row, the zoom
// steps of its previews, a list position applied through the row's allowed
// layouts, and scripted runs (a pick applied with undo, cancel and OK
// without a pick leaving the design as it was, the temporary row gone on
// every way out, previews that show each layout's own objects).
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "canvas/objects.h"
#include "designs/designcmds.h"
#include "designs/designs.h"
#include "designs/generate.h"
#include "designs/propchange.h"
#include "designs/selectlayout.h"
#include "designs/tests/designtest.h"
#include "doc/designfile.h"
#include "doc/document.h"
#include "doc/objtypes.h"
#include "doc/pages.h"
#include "doc/view.h"
#include "gxmemman/pool.h"
#include "gxwin/dlgdraw.h"
#include "gxwin/dlgitems.h"
#include "gxwin/dlgsizing.h"
#include "gxwin/dlgwindow.h"
#include "gxwin/gdi.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "kvos/utf.h"
#include "stocks/layoutgeom.h"
#include "stocks/stocks.h"
#include "store/tests/sampledoc.h"
#include "store/tests/sampleobjects.h"

extern const GXRESTABLE gxres_kvl;

namespace {

constexpr int32_t kLayouts = 6;
// Where layout l's block of colour stands on the label (design units):
// a tall bar, further right the higher the layout.
int32_t BarLeft(int32_t l) { return 300 + l * 800; }
constexpr int32_t kBarWidth = 500, kBarTop = 300, kBarHeight = 3000;

// An adaptive design of six layouts "L0" ... "L5", each one accent whose
// front chain is a black bar of its own place.
class BarDesign {
 public:
  BarDesign() {
    sampledoc::Build(&templ_.d);
    DOCUMENTSTR* t = &templ_.d;
    design.templateDoc = t;
    design.slotCount = 1;
    design.values[1] = design.values[2] = 3600;
    for (int32_t l = 0; l < kLayouts; ++l) {
      auto* bar = static_cast<SHAPEOBJSTR*>(objAllocate(t, OBJ_RECTANGLE));
      bar->x = BarLeft(l), bar->y = kBarTop, bar->width = kBarWidth, bar->height = kBarHeight;
      bar->fill = SHADESTR{0, 1, 100, 100, 255, 255};
      objects_.push_back(bar);
      accents_[l] = MFACCENTSTR{Text(u"Plain"), chains_[l], nullptr};
      chains_[l][0] = bar;
      sizes_[l][0] = MFPOINTSIZESTR{Text(u"10"), nullptr};
      fonts_[l] = MFFONTSTR{Text(u"Sans"), 0, nullptr, 1, sizes_[l]};
      colours_[l] = MFCOLOURSTR{Text(u"Black"), nullptr};
      layouts_[l].name = Text(u"L" + std::u16string(1, static_cast<char16_t>(u'0' + l)));
      layouts_[l].accentCount = 1;
      layouts_[l].accents = &accents_[l];
      layouts_[l].fontCount = 1;
      layouts_[l].fonts = &fonts_[l];
      layouts_[l].colourCount = 1;
      layouts_[l].colours = &colours_[l];
    }
    design.layoutCount = kLayouts;
    design.layouts = layouts_;
  }
  ~BarDesign() {
    for (OBJECTSTR* o : objects_) objFree(&templ_.d, o);
  }
  MFDESIGNSTR design{};

 private:
  char16_t* Text(const std::u16string& s) { return sampleobjects::PoolText(&templ_.d, s); }
  sampledoc::Document templ_;
  MFLAYOUTSTR layouts_[kLayouts] = {};
  MFACCENTSTR accents_[kLayouts] = {};
  OBJECTSTR* chains_[kLayouts][2] = {};
  MFFONTSTR fonts_[kLayouts] = {};
  MFPOINTSIZESTR sizes_[kLayouts][1] = {};
  MFCOLOURSTR colours_[kLayouts] = {};
  std::vector<OBJECTSTR*> objects_;
};

// A jewel-case sheet of two blocks with two designs each, every block on
// the bar design and generated from it.
class SelectLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    gxScriptClear();
    gxClearUndo(nullptr);
    for (auto& p : doc_.pools) p = vpCreatePool(0, 0, 4096, 1024, 1);
    ASSERT_EQ(mfAddPages(&doc_, 1), 1);
    set_ = stkNewLayoutSet(nullptr, &doc_, 0);
    ASSERT_NE(set_, nullptr);
    doc_.layoutSet = set_;
    ASSERT_EQ(stkApplyStockRef(nullptr, set_, designtest::ShippedRef("KV-JC-A4").c_str(), 0, 0), 1);
    ASSERT_EQ(stkBlockCount(set_, 0), 2);
    set_->designs[0] = static_cast<MFDESIGNSTR**>(vmAlloc(sizeof(MFDESIGNSTR*) * LAYOUT_MAX_BLOCKS, 1));
    set_->shownProperties = 0x7F;
    for (int32_t b = 0; b < 2; ++b) {
      BLOCKSTR* block = mfBlock(set_, 0, b);
      block->rows = static_cast<LABELDESIGNSTR*>(vmAlloc(4 * sizeof(LABELDESIGNSTR), 1));
      block->designCount = 2;
      for (int32_t k = 0; k < 2; ++k) mfInitDesignRow(&block->rows[k]);
      const int32_t last = stkDesignPageIndex(set_, b, 1, 6, 0);
      if (last >= doc_.pageCount) { ASSERT_EQ(mfAddPages(&doc_, last + 1 - doc_.pageCount), 1); }
      set_->designs[0][b] = &bars_.design;
    }
    // The design is made for the front insert's size: its bars stand on
    // that label as they stand in the design.
    int32_t angle = 0;
    ASSERT_TRUE(stkLabelRect(set_, 0, 0, 5, 0, &label_, &angle, 0));
    bars_.design.values[1] = static_cast<uint16_t>(label_.right - label_.left);
    bars_.design.values[2] = static_cast<uint16_t>(label_.bottom - label_.top);
    view_.document = &doc_;
    for (int32_t b = 0; b < 2; ++b)
      for (int32_t k = 0; k < 2; ++k) ASSERT_EQ(mfRegenerateDesignRow(set_, &doc_, &view_, b, k), 1);
    view_.layout = 0, view_.block = 0, view_.design = 1, view_.side = 0;
    doc_.modified = 0;
    // A settings store of the test's own for the dialog's size and zoom
    // (closed without saving).
    gxCfgClose(0);
    ASSERT_TRUE(gxCfgOpen(u"KvlSelectLayoutTest"));
    gxWriteCfgInt(u"BCPlumerix", u"SelectLayoutZoom", 100);
  }
  void TearDown() override {
    gxCfgClose(0);
    gxTestSetDrawnItemHook(nullptr, nullptr);
    mfClearDesignUndo(&doc_);
    gxClearUndo(nullptr);
    set_->designs[0][0] = set_->designs[0][1] = nullptr;
    for (int32_t p = 0; p < doc_.pageCount; ++p)
      while (OBJECTSTR* o = doc_.pages[p].firstObject) {
        objUnlinkFromPage(&doc_, o);
        objFree(&doc_, o);
      }
    for (int32_t b = 0; b < 2; ++b) mfFreeBlockRows(&doc_, mfBlock(set_, 0, b));
    stkFreeLayoutSet(set_);
    vmFree(doc_.pages);
    for (auto& p : doc_.pools) vpFreePool(p);
    EXPECT_EQ(gxScriptPending(), 0u);
    gxScriptClear();
  }

  LABELDESIGNSTR* Row(int32_t block, int32_t design) { return &mfBlock(set_, 0, block)->rows[design]; }
  void Allow(int32_t block, int32_t design, std::vector<int32_t> layouts) {
    LABELDESIGNSTR* row = Row(block, design);
    vmFree(row->allowed);
    row->allowed = static_cast<int32_t*>(vmAlloc(static_cast<uint32_t>(sizeof(int32_t) * (layouts.size() + 1)), 0));
    for (size_t i = 0; i < layouts.size(); ++i) row->allowed[i] = layouts[i];
    row->allowedCount = row->allowedCapacity = static_cast<int32_t>(layouts.size());
  }
  // The left edges of the generated bars on a design's front page.
  std::vector<int32_t> Bars(int32_t block, int32_t design) {
    std::vector<int32_t> v;
    const int32_t page = stkDesignPageIndex(set_, block, design, 5, 0);
    for (OBJECTSTR* o = doc_.pages[page].firstObject; o; o = o->next)
      if (o->type == OBJ_RECTANGLE && o->block == block && o->design == design) v.push_back(o->x - label_.left);
    return v;
  }
  // A click in the middle of list entry k's cell at the zoom, as a script
  // "set" of the owner-drawn list gives it.
  static std::string ClickOn(int32_t k, int32_t zoom = 100) {
    const RECT cell = mfSelectLayoutCell(k, zoom, 520);
    const int64_t x = (cell.left + cell.right) / 2, y = (cell.top + cell.bottom) / 2;
    return "set 0 " + std::to_string(x | (y << 16));
  }

  BarDesign bars_;
  DOCUMENTSTR doc_{};
  LAYOUTSETSTR* set_ = nullptr;
  VIEWSTR view_{};
  RECT label_{};
};

TEST(SelectLayoutZoom, StepsRunFrom50To300) {
  struct Case {
    int32_t zoom, in, next;
  } cases[] = {
      {75, 1, 100}, {100, 1, 150}, {250, 1, 300}, {300, 1, 300}, {50, 1, 75},
      {100, 0, 75}, {75, 0, 50},   {50, 0, 50},   {150, 0, 100}, {300, 0, 250},
  };
  for (const Case& c : cases)
    EXPECT_EQ(mfSelectLayoutZoomStep(c.zoom, c.in), c.next) << c.zoom << (c.in ? " in" : " out");
}

TEST_F(SelectLayout, TheListHoldsTheLayoutsTheRowAdmits) {
  struct Case {
    const char* what;
    std::vector<int32_t> allowed;
    int32_t chosen;
    uint8_t mask;
    std::vector<std::u16string> captions;
    int32_t current;
  } cases[] = {
      {"no list: every layout", {}, 3, 0x7F, {u"L0", u"L1", u"L2", u"L3", u"L4", u"L5"}, 3},
      {"layouts 2 and 5", {2, 5}, 5, 0x7F, {u"L2", u"L5"}, 1},
      {"the chosen layout not admitted", {2, 5}, 3, 0x7F, {u"L2", u"L5"}, -1},
      {"the layout property not shown", {}, 0, 0x7D, {}, -1},
  };
  for (const Case& c : cases) {
    Allow(0, 1, c.allowed);
    Row(0, 1)->chosen.layout = c.chosen;
    set_->shownProperties = c.mask;
    int32_t current = -2;
    const auto items = mfSelectLayoutItems(set_, &view_, &current);
    std::vector<std::u16string> captions;
    for (size_t k = 0; k < items.size(); ++k) {
      captions.push_back(items[k].caption);
      EXPECT_EQ(items[k].key, u"?" + kvos::ToUtf16(std::to_string(k))) << c.what;
    }
    EXPECT_EQ(captions, c.captions) << c.what;
    EXPECT_EQ(current, c.current) << c.what;
  }
}

TEST_F(SelectLayout, ADesignOfOneLayoutListsNothing) {
  bars_.design.layoutCount = 1;
  EXPECT_TRUE(mfSelectLayoutItems(set_, &view_, nullptr).empty());
  bars_.design.layoutCount = kLayouts;
  view_.block = 7;  // no such block: no design
  EXPECT_TRUE(mfSelectLayoutItems(set_, &view_, nullptr).empty());
}

TEST_F(SelectLayout, APositionNamesTheAllowedLayoutAndIsUndone) {
  Allow(0, 1, {2, 5});
  ASSERT_EQ(mfApplyLayoutChoice(set_, &view_, 1, 1, 0, 1, 0, 0, 1), 1);
  EXPECT_EQ(Row(0, 1)->chosen.layout, 5);
  EXPECT_EQ(Bars(0, 1), std::vector<int32_t>{BarLeft(5)});
  EXPECT_EQ(Bars(0, 0), std::vector<int32_t>{BarLeft(0)}) << "another design stays";
  ASSERT_NE(gxGetNextUndo(nullptr), nullptr);
  gxUndo(nullptr);
  EXPECT_EQ(Row(0, 1)->chosen.layout, 0);
  EXPECT_EQ(Bars(0, 1), std::vector<int32_t>{BarLeft(0)});
  // Without a list the position is the layout.
  Allow(0, 1, {});
  ASSERT_EQ(mfApplyLayoutChoice(set_, &view_, 4, 0, 0, 1, 0, 0, 0), 1);
  EXPECT_EQ(Row(0, 1)->chosen.layout, 4);
}

TEST_F(SelectLayout, APickIsAppliedAndTheTemporaryRowGoes) {
  Allow(0, 1, {2, 5});
  Row(0, 1)->chosen.layout = 2;
  ASSERT_TRUE(gxScriptAdd(("dialog 1209: " + ClickOn(1) + "; ok").c_str()));
  EXPECT_EQ(mfSelectLayoutDialog(nullptr, &view_, set_), 1);
  EXPECT_EQ(mfBlock(set_, 0, 0)->designCount, 2);
  EXPECT_EQ(view_.design, 1);
  EXPECT_EQ(Row(0, 1)->chosen.layout, 5);
  EXPECT_EQ(Bars(0, 1), std::vector<int32_t>{BarLeft(5)});
  EXPECT_EQ(set_->selectLayoutNesting, 0);
  EXPECT_NE(doc_.modified, 0);
  // One undo step takes the choice back.
  gxUndo(nullptr);
  EXPECT_EQ(Row(0, 1)->chosen.layout, 2);
}

TEST_F(SelectLayout, CancelOrOkWithoutAPickLeavesTheDesign) {
  Allow(0, 1, {2, 5});
  Row(0, 1)->chosen.layout = 3;  // not listed: nothing is picked at start
  for (const char* script : {"dialog 1209: ok", "dialog 1209: cancel", "dialog 1209: set 0 0; ok"}) {
    const auto before = Bars(0, 1);
    ASSERT_TRUE(gxScriptAdd(script));
    EXPECT_EQ(mfSelectLayoutDialog(nullptr, &view_, set_), 0) << script;
    EXPECT_EQ(mfBlock(set_, 0, 0)->designCount, 2) << script;
    EXPECT_EQ(view_.design, 1) << script;
    EXPECT_EQ(Row(0, 1)->chosen.layout, 3) << script;
    EXPECT_EQ(Bars(0, 1), before) << script;
    EXPECT_EQ(doc_.modified, 0) << script;
    EXPECT_EQ(gxGetNextUndo(nullptr), nullptr) << script;
  }
}

TEST_F(SelectLayout, OkWithoutAPickKeepsTheDialogOpenForTheNextAnswer) {
  Allow(0, 1, {2, 5});
  Row(0, 1)->chosen.layout = 3;
  ASSERT_TRUE(gxScriptAdd("dialog 1209: ok"));
  ASSERT_TRUE(gxScriptAdd(("dialog 1209: " + ClickOn(0) + "; ok").c_str()));
  EXPECT_EQ(mfSelectLayoutDialog(nullptr, &view_, set_), 1);
  EXPECT_EQ(Row(0, 1)->chosen.layout, 2);
}

// Each preview shows its own layout's bar and no other; the real row is
// not touched by drawing them, and the zoom is remembered.
TEST_F(SelectLayout, PreviewsShowEachLayoutAndTheZoomIsKept) {
  struct Seen {
    std::vector<std::vector<bool>> dark;  // per entry, per layout: the bar's middle is dark
    int32_t zoom = 100;
  } seen;
  static Seen* current = nullptr;
  current = &seen;
  static LAYOUTSETSTR* layoutSet = nullptr;
  layoutSet = set_;
  gxTestSetDrawnItemHook(
      [](uint32_t dialog, int32_t item, HDC dc, void*) {
        if (dialog != 1209 || item != 0) return;
        current->dark.clear();
        // Where the bars fall in each cell: the label rectangle mapped
        // into the cell's preview part, keeping its shape, centred.
        RECT label{};
        int32_t angle = 0;
        ASSERT_TRUE(stkLabelRect(layoutSet, 0, 0, 5, 0, &label, &angle, 0));
        const double lw = label.right - label.left, lh = label.bottom - label.top;
        for (int32_t k = 0; k < kLayouts; ++k) {
          const RECT cell = mfSelectLayoutCell(k, current->zoom, 520);
          if (cell.bottom > 390) break;
          const double iw = cell.right - cell.left, ih = cell.bottom - cell.top - 18;
          const double scale = std::min(iw / lw, ih / lh);
          const double ox = cell.left + (iw - lw * scale) / 2, oy = cell.top + (ih - lh * scale) / 2;
          std::vector<bool> row;
          for (int32_t l = 0; l < kLayouts; ++l) {
            const double x = ox + (BarLeft(l) + kBarWidth / 2.0) * scale;
            const double y = oy + (kBarTop + kBarHeight / 2.0) * scale;
            row.push_back((gxGetPixel(dc, static_cast<int32_t>(x), static_cast<int32_t>(y)) & 0xFFFFFF) != 0xFFFFFF);
          }
          current->dark.push_back(row);
        }
      },
      nullptr);
  const auto before = Bars(0, 1);
  ASSERT_TRUE(gxScriptAdd("dialog 1209: cancel"));
  EXPECT_EQ(mfSelectLayoutDialog(nullptr, &view_, set_), 0);
  ASSERT_EQ(seen.dark.size(), static_cast<size_t>(kLayouts));
  for (int32_t k = 0; k < kLayouts; ++k)
    for (int32_t l = 0; l < kLayouts; ++l) EXPECT_EQ(seen.dark[k][l], k == l) << "entry " << k << " layout " << l;
  EXPECT_EQ(Bars(0, 1), before);
  // Zoomed in: the previews grow, fewer fit, each still its own.
  seen.zoom = 150;
  ASSERT_TRUE(gxScriptAdd("dialog 1209: press 11; cancel"));
  EXPECT_EQ(mfSelectLayoutDialog(nullptr, &view_, set_), 0);
  ASSERT_FALSE(seen.dark.empty());
  for (size_t k = 0; k < seen.dark.size(); ++k)
    for (size_t l = 0; l < seen.dark[k].size(); ++l) EXPECT_EQ(seen.dark[k][l], k == l) << "zoomed entry " << k;
  EXPECT_EQ(gxGetCfgInt(u"BCPlumerix", u"SelectLayoutZoom", 0), 150);
}

// The list's own events, each run of the dialog from a row showing a layout
// the list does not hold (nothing picked at start): a double click picks
// the entry under it and closes as OK; Enter is OK (refused without a
// pick, the dialog stays open for the rest of the step); Escape is
// Cancel, which keeps the zoom as Cancel pressed does; other keys do
// nothing.
TEST_F(SelectLayout, TheListsDoubleClickEnterAndEscapeCloseItAsOkOrCancel) {
  Allow(0, 1, {2, 5});
  const std::string nowhere = "0";  // the gap left of and above the first entry
  const struct Case {
    const char* name;
    std::string script;
    int32_t answer, layout, zoom;
  } cases[] = {
      {"double click on entry 1", "double 0 " + ClickOn(1).substr(6) + "; cancel", 1, 5, 100},
      {"double click on entry 0", "double 0 " + ClickOn(0).substr(6) + "; cancel", 1, 2, 100},
      {"double click after another pick", ClickOn(0) + "; double 0 " + ClickOn(1).substr(6) + "; cancel", 1, 5,
       100},
      {"double click beside the entries", "double 0 " + nowhere + "; cancel", 0, 3, 100},
      {"Enter after a pick", ClickOn(1) + "; key 0 13; cancel", 1, 5, 100},
      {"Enter without a pick, then a pick and Enter", "key 0 13; " + ClickOn(0) + "; key 0 13; cancel", 1, 2, 100},
      {"Enter without a pick, then Escape", "key 0 13; key 0 27; ok", 0, 3, 100},
      {"Escape after a pick", ClickOn(1) + "; key 0 27; ok", 0, 3, 100},
      {"Escape after zooming in", "press 11; key 0 27; ok", 0, 3, 150},
      {"another key", ClickOn(1) + "; key 0 32; cancel", 0, 3, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Row(0, 1)->chosen.layout = 3;
    gxWriteCfgInt(u"BCPlumerix", u"SelectLayoutZoom", 100);
    doc_.modified = 0;
    ASSERT_TRUE(gxScriptAdd(("dialog 1209: " + c.script).c_str()));
    EXPECT_EQ(mfSelectLayoutDialog(nullptr, &view_, set_), c.answer);
    EXPECT_EQ(gxScriptPending(), 0u);
    EXPECT_EQ(Row(0, 1)->chosen.layout, c.layout);
    EXPECT_EQ(mfBlock(set_, 0, 0)->designCount, 2) << "the previews' row is gone";
    EXPECT_EQ(view_.design, 1);
    EXPECT_EQ(doc_.modified != 0, c.answer == 1);
    EXPECT_EQ(gxGetCfgInt(u"BCPlumerix", u"SelectLayoutZoom", 0), c.zoom);
    EXPECT_EQ(set_->selectLayoutNesting, 0);
    mfClearDesignUndo(&doc_);
    gxClearUndo(nullptr);
  }
}

// OK pressed with nothing picked leaves the dialog open in the same step:
// the user picks a preview and presses OK again.
TEST_F(SelectLayout, PressingOkWithoutAPickLeavesTheDialogOpen) {
  Allow(0, 1, {2, 5});
  Row(0, 1)->chosen.layout = 3;
  ASSERT_TRUE(gxScriptAdd(("dialog 1209: press 1; " + ClickOn(1) + "; press 1; cancel").c_str()));
  EXPECT_EQ(mfSelectLayoutDialog(nullptr, &view_, set_), 1);
  EXPECT_EQ(Row(0, 1)->chosen.layout, 5);
  EXPECT_EQ(mfBlock(set_, 0, 0)->designCount, 2);
  // Cancel pressed ends it with nothing changed.
  ASSERT_TRUE(gxScriptAdd(("dialog 1209: " + ClickOn(0) + "; press 2; ok").c_str()));
  EXPECT_EQ(mfSelectLayoutDialog(nullptr, &view_, set_), 0);
  EXPECT_EQ(Row(0, 1)->chosen.layout, 5);
}

// The dialog opens at the size it was left at, and when its user sizes it
// OK and Cancel keep their distance to the bottom-right corner, the zoom
// buttons to the bottom edge, and the preview list grows; the size is
// kept for the next run.
struct SizeSeen {
  std::map<int32_t, RECT> opened;
  RECT openedWindow{};
  std::map<int32_t, RECT> last;
};
SizeSeen g_size;
void OnSelectLayoutShown(uint32_t dialog, const GXGENDIALOGSTR*, int32_t, void*) {
  if (dialog != 1209) return;
  for (int32_t control : {10, 11, 12, 1, 2}) {
    RECT at{};
    EXPECT_TRUE(gxGetDlgItemRect(HWND(), control, &at)) << control;
    g_size.opened[control] = at;
  }
  EXPECT_TRUE(gxGetDialogRect(HWND(), &g_size.openedWindow));
}
void OnSelectLayoutInvalidate(uint32_t dialog, int32_t control, const RECT* rect, void*) {
  if (dialog == 1209 && rect) g_size.last[control] = *rect;
}

TEST_F(SelectLayout, ItOpensAtItsKeptSizeAndItsControlsFollowTheEdges) {
  gxTestSetDialogShownHook(OnSelectLayoutShown, nullptr);
  gxTestSetDlgInvalidateHook(OnSelectLayoutInvalidate, nullptr);
  struct Rule {
    int32_t control;
    bool moveX, moveY, growX, growY;
  };
  const Rule rules[] = {{10, false, false, true, true},
                        {11, false, true, false, false},
                        {12, false, true, false, false},
                        {1, true, true, false, false},
                        {2, true, true, false, false}};
  // The template's places (560 x 460): the list 20 from the sides, the
  // buttons 20 above the bottom.
  const std::map<int32_t, RECT> start = {{10, {20, 10, 540, 400}},
                                         {11, {20, 412, 100, 440}},
                                         {12, {108, 412, 188, 440}},
                                         {1, {372, 412, 452, 440}},
                                         {2, {460, 412, 540, 440}}};
  auto expected = [&](int32_t control, int32_t dx, int32_t dy) {
    RECT e = start.at(control);
    for (const Rule& r : rules) {
      if (r.control != control) continue;
      if (r.moveX) e.left += dx, e.right += dx;
      if (r.moveY) e.top += dy, e.bottom += dy;
      if (r.growX) e.right += dx;
      if (r.growY) e.bottom += dy;
    }
    return e;
  };
  auto same = [](const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
  };
  struct Case {
    const char* what;
    int32_t keptWidth, keptHeight;  // 0: none kept
    int32_t width, height;          // sized to by the bottom-right corner; 0: not sized
  } cases[] = {
      {"template size, sized larger", 0, 0, 700, 600},
      {"kept size, not sized", 640, 520, 0, 0},
      {"kept size, sized larger again", 640, 520, 820, 700},
  };
  for (const Case& c : cases) {
    g_size = SizeSeen{};
    if (c.keptWidth) {
      gxWriteCfgInt(u"BCPlumerix", u"SelectLayoutDlgWid", c.keptWidth);
      gxWriteCfgInt(u"BCPlumerix", u"SelectLayoutDlgHgt", c.keptHeight);
    } else {
      gxWriteCfgString(u"BCPlumerix", u"SelectLayoutDlgWid", nullptr);
      gxWriteCfgString(u"BCPlumerix", u"SelectLayoutDlgHgt", nullptr);
    }
    const std::string size =
        c.width ? "size " + std::to_string(c.width) + " " + std::to_string(c.height) + "; " : std::string();
    ASSERT_TRUE(gxScriptAdd(("dialog 1209: " + size + "cancel").c_str()));
    EXPECT_EQ(mfSelectLayoutDialog(nullptr, &view_, set_), 0) << c.what;
    const int32_t openW = c.keptWidth ? c.keptWidth : 560, openH = c.keptHeight ? c.keptHeight : 460;
    EXPECT_EQ(g_size.openedWindow.right - g_size.openedWindow.left, openW) << c.what;
    EXPECT_EQ(g_size.openedWindow.bottom - g_size.openedWindow.top, openH) << c.what;
    for (const Rule& r : rules) {
      EXPECT_TRUE(same(g_size.opened[r.control], expected(r.control, openW - 560, openH - 460)))
          << c.what << ": control " << r.control << " as it opened";
      if (!c.width) continue;
      ASSERT_TRUE(g_size.last.count(r.control)) << c.what << ": control " << r.control << " placed again";
      EXPECT_TRUE(same(g_size.last[r.control], expected(r.control, c.width - 560, c.height - 460)))
          << c.what << ": control " << r.control << " after sizing";
    }
    EXPECT_EQ(gxGetCfgInt(u"BCPlumerix", u"SelectLayoutDlgWid", 0), c.width ? c.width : openW) << c.what;
    EXPECT_EQ(gxGetCfgInt(u"BCPlumerix", u"SelectLayoutDlgHgt", 0), c.height ? c.height : openH) << c.what;
  }
  gxTestSetDialogShownHook(nullptr, nullptr);
  gxTestSetDlgInvalidateHook(nullptr, nullptr);
}


// A block whose designs vary together: the previews are drawn on the
// temporary row alone. Cancel leaves every design of the block as it was;
// a pick reaches them all and one undo step takes them all back.
TEST_F(SelectLayout, PreviewsOnABlockThatVariesAllLeaveItsDesigns) {
  mfBlock(set_, 0, 0)->varyAll = 1;
  const std::vector<int32_t> first{BarLeft(0)};
  ASSERT_EQ(Bars(0, 0), first);
  ASSERT_EQ(Bars(0, 1), first);
  ASSERT_TRUE(gxScriptAdd("dialog 1209: cancel"));
  EXPECT_EQ(mfSelectLayoutDialog(nullptr, &view_, set_), 0);
  for (int32_t d = 0; d < 2; ++d) {
    EXPECT_EQ(Row(0, d)->chosen.layout, 0) << "design " << d << " after cancel";
    EXPECT_EQ(Bars(0, d), first) << "design " << d << " after cancel";
  }
  EXPECT_EQ(doc_.modified, 0);
  EXPECT_EQ(gxGetNextUndo(nullptr), nullptr);

  ASSERT_TRUE(gxScriptAdd(("dialog 1209: " + ClickOn(4) + "; ok").c_str()));
  EXPECT_EQ(mfSelectLayoutDialog(nullptr, &view_, set_), 1);
  for (int32_t d = 0; d < 2; ++d) {
    EXPECT_EQ(Row(0, d)->chosen.layout, 4) << "design " << d << " after OK";
    EXPECT_EQ(Bars(0, d), std::vector<int32_t>{BarLeft(4)}) << "design " << d << " after OK";
  }
  EXPECT_EQ(Row(1, 1)->chosen.layout, 0) << "the other block is not linked";
  ASSERT_NE(gxGetNextUndo(nullptr), nullptr);
  gxUndo(nullptr);
  for (int32_t d = 0; d < 2; ++d) {
    EXPECT_EQ(Row(0, d)->chosen.layout, 0) << "design " << d << " after undo";
    EXPECT_EQ(Bars(0, d), first) << "design " << d << " after undo";
  }
  mfBlock(set_, 0, 0)->varyAll = 0;
}

// OK on the layout the design shows (picked at start, or clicked again)
// changes nothing: no undo step, the project not marked changed.
TEST_F(SelectLayout, OkOnTheCurrentLayoutChangesNothing) {
  const struct {
    int32_t chosen;
    std::string script;
  } cases[] = {{0, "dialog 1209: ok"}, {3, "dialog 1209: " + ClickOn(3) + "; ok"}};
  for (const auto& c : cases) {
    Row(0, 1)->chosen.layout = c.chosen;
    ASSERT_EQ(mfRegenerateDesignRow(set_, &doc_, &view_, 0, 1), 1);
    doc_.modified = 0;
    const auto before = Bars(0, 1);
    ASSERT_TRUE(gxScriptAdd(c.script.c_str()));
    EXPECT_EQ(mfSelectLayoutDialog(nullptr, &view_, set_), 1) << c.script;
    EXPECT_EQ(Row(0, 1)->chosen.layout, c.chosen) << c.script;
    EXPECT_EQ(Bars(0, 1), before) << c.script;
    EXPECT_EQ(doc_.modified, 0) << c.script;
    EXPECT_EQ(gxGetNextUndo(nullptr), nullptr) << c.script;
    EXPECT_EQ(mfBlock(set_, 0, 0)->designCount, 2) << c.script;
  }
}

// With linked blocks OK reaches the same design of every block: OK on the
// layout the view's design shows already still brings a block that shows
// another over, as one undo step. Unlinked, or with every block on it
// already, nothing changes and the project stays as changed as it was.
TEST_F(SelectLayout, OkOnTheCurrentLayoutStillBringsLinkedBlocksOver) {
  const auto onFirst = Bars(1, 1);
  const struct {
    int32_t linked, other, modified;
    bool changes;
  } cases[] = {{1, 3, 0, true}, {1, 3, 1, true}, {0, 3, 0, false}, {0, 3, 1, false}, {1, 0, 0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "linked " << c.linked << ", other block on " << c.other << ", modified "
                                    << c.modified);
    set_->linked = c.linked;
    Row(1, 1)->chosen.layout = c.other;
    ASSERT_EQ(mfRegenerateDesignRow(set_, &doc_, &view_, 1, 1), 1);
    const auto otherBefore = Bars(1, 1), ownBefore = Bars(0, 1);
    ASSERT_EQ(Row(0, 1)->chosen.layout, 0);
    doc_.modified = c.modified;
    gxClearUndo(nullptr);
    ASSERT_TRUE(gxScriptAdd("dialog 1209: ok"));
    EXPECT_EQ(mfSelectLayoutDialog(nullptr, &view_, set_), 1);
    EXPECT_EQ(Row(0, 1)->chosen.layout, 0);
    EXPECT_EQ(Bars(0, 1), ownBefore);
    if (!c.changes) {
      EXPECT_EQ(Row(1, 1)->chosen.layout, c.other);
      EXPECT_EQ(Bars(1, 1), otherBefore);
      EXPECT_EQ(doc_.modified, c.modified);
      EXPECT_EQ(gxGetNextUndo(nullptr), nullptr);
      continue;
    }
    EXPECT_EQ(Row(1, 1)->chosen.layout, 0);
    EXPECT_EQ(Bars(1, 1), onFirst);
    EXPECT_NE(doc_.modified, 0);
    ASSERT_NE(gxGetNextUndo(nullptr), nullptr);
    gxUndo(nullptr);
    EXPECT_EQ(Row(1, 1)->chosen.layout, c.other) << "after undo";
    EXPECT_EQ(Bars(1, 1), otherBefore) << "after undo";
    EXPECT_EQ(Row(0, 1)->chosen.layout, 0) << "after undo";
    EXPECT_EQ(Bars(0, 1), ownBefore) << "after undo";
  }
  EXPECT_EQ(mfBlock(set_, 0, 0)->designCount, 2);
  EXPECT_EQ(mfBlock(set_, 0, 1)->designCount, 2);
  set_->linked = 0;
}

// The layouts listed are those of the side shown: a side the adaptive
// design does not have lists none.
TEST_F(SelectLayout, ASideTheDesignLacksListsNothing) {
  const struct {
    int32_t sides, side;
    size_t listed;
  } cases[] = {{1, 0, kLayouts}, {1, 1, 0}, {2, 1, kLayouts}, {2, 2, 0}, {2, -1, 0}};
  const int32_t sides = bars_.design.slotCount;
  for (const auto& c : cases) {
    bars_.design.slotCount = c.sides;
    view_.side = c.side;
    EXPECT_EQ(mfSelectLayoutItems(set_, &view_, nullptr).size(), c.listed) << c.sides << " sides, side " << c.side;
  }
  bars_.design.slotCount = sides;
  view_.side = 0;
}

// The temporary copy of the design cannot be made whole (an object of the
// design that cannot be copied): the dialog is not shown and the half-made
// row does not stay in the project.
TEST_F(SelectLayout, ACopyThatFailsLeavesNoTemporaryRow) {
  const int32_t page = stkDesignPageIndex(set_, 0, 1, 5, 0);
  OBJECTSTR* bar = nullptr;
  for (OBJECTSTR* o = doc_.pages[page].firstObject; o && !bar; o = o->next)
    if (o->type == OBJ_RECTANGLE && o->block == 0 && o->design == 1) bar = o;
  ASSERT_NE(bar, nullptr);
  bar->type = OBJ_UNUSED;  // refused by the copy
  EXPECT_EQ(mfSelectLayoutDialog(nullptr, &view_, set_), 0);
  bar->type = OBJ_RECTANGLE;
  EXPECT_EQ(mfBlock(set_, 0, 0)->designCount, 2);
  EXPECT_EQ(mfBlock(set_, 0, 1)->designCount, 2);
  EXPECT_EQ(view_.design, 1);
  EXPECT_EQ(Row(0, 1)->chosen.layout, 0);
  EXPECT_EQ(Bars(0, 1), std::vector<int32_t>{BarLeft(0)});
  EXPECT_EQ(doc_.modified, 0);
  EXPECT_EQ(set_->selectLayoutNesting, 0);
  EXPECT_EQ(gxGetNextUndo(nullptr), nullptr);
  // Nothing of a third design is left on the pages.
  for (int32_t p = 0; p < doc_.pageCount; ++p)
    for (OBJECTSTR* o = doc_.pages[p].firstObject; o; o = o->next) EXPECT_LT(o->design, 2) << "page " << p;
}

}  // namespace
