// On the sample project's board: the check a switch to the text tool goes
// through (a locked layout, a design cell with nothing to edit), the tool
// switch it refuses, the page objects grouped by design cell before a
// search, and the left panel's style taken from the program options.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "canvas/objselect.h"
#include "canvas/objtypes.h"
#include "designs/designs.h"
#include "designs/editingtarget.h"
#include "doc/document.h"
#include "doc/layoutset.h"
#include "doc/objtypes.h"
#include "doc/pages.h"
#include "doc/textstore.h"
#include "doc/view.h"
#include "gxwin/ctlstrip.h"
#include "gxwin/frameui.h"
#include "gxwin/gdi.h"
#include "gxwin/mditabs.h"
#include "kvtest.h"
#include "stocks/layoutgeom.h"
#include "windows/docwindow.h"
#include "windows/tests/shellboard.h"
#include "windows/toolmode.h"

namespace {

class SampleBoard : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = kvtest::NewTempDir("textmodecheck");
    path_ = dir_ + "/summer.kvd";
    ASSERT_TRUE(kvtest::WriteFile(path_, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd")));
    ASSERT_TRUE(kvtest::OpenShellBoard(path_, u"KVTEXTMODECHECK", &tree_));
    v_ = tree_.view;
    set_ = tree_.set;
  }
  void TearDown() override {
    if (tree_.board) kvtest::CloseShellBoard(&tree_);
  }
  // The view back in a tool with nothing selected (no check on the way).
  void Reset(int32_t tool) {
    viewSelectObject(v_, nullptr, 0);
    v_->editStore = v_->document->mainText;
    v_->selectionMode = 0;
    v_->toolMode = static_cast<int8_t>(tool);
  }
  std::string dir_, path_;
  kvtest::ShellBoard tree_;
  VIEWSTR* v_ = nullptr;
  LAYOUTSETSTR* set_ = nullptr;
};

// Only the text tool asked for in a label document is checked, and not
// from the table tools 2 and 3. A locked layout, or a cell with nothing of
// its design to edit, refuses and leaves nothing selected (outside the
// object tools the pointer takes over); while design choices are applied
// the cell is not looked at.
TEST_F(SampleBoard, TheTextToolIsCheckedAgainstTheLayoutAndTheCell) {
  const struct {
    const char* what;
    int32_t tool;           // the view's tool before
    int32_t mode;           // the tool asked for
    bool locked, applying, emptyCell, plainDocument;
    int32_t allowed;
    int32_t toolAfter;      // -1: as before
    bool selected;          // an object of the cell is selected afterwards
  } cases[] = {
      {"pointer asked, layout locked", 5, 5, true, false, false, false, 1, -1, false},
      {"frame tool asked, layout locked", 5, 6, true, false, false, false, 1, -1, false},
      {"text from the pointer, locked", 5, 1, true, false, false, false, 0, 5, false},
      {"text from the frame tool, locked", 6, 1, true, false, false, false, 0, 5, false},
      {"text from table tool 2, locked", 2, 1, true, false, false, false, 1, 2, false},
      {"text from table tool 3, locked", 3, 1, true, false, false, false, 1, 3, false},
      {"text in a plain document, locked", 5, 1, true, false, false, true, 1, 5, false},
      {"text into the first design", 5, 1, false, false, false, false, 1, 5, true},
      {"text into a design with nothing", 6, 1, false, false, true, false, 0, 5, false},
      {"text while choices are applied", 6, 1, false, true, true, false, 1, 6, false},
      {"locked while choices are applied", 6, 1, true, true, false, false, 0, 5, false},
  };
  const int32_t design = v_->design;
  for (const auto& c : cases) {
    Reset(c.tool);
    set_->flags = static_cast<uint16_t>(c.locked ? set_->flags | 0x2 : set_->flags & ~0x2);
    set_->applyingChoices = c.applying ? 1 : 0;
    v_->design = c.emptyCell ? 77 : design;  // no object of design row 77 on the page
    const uint16_t kind = v_->document->documentKind;
    if (c.plainDocument) v_->document->documentKind = DOCKIND_DEFAULT;
    EXPECT_EQ(mfCheckTextMode(v_, c.mode), c.allowed) << c.what;
    v_->document->documentKind = kind;
    EXPECT_EQ(v_->toolMode, c.toolAfter < 0 ? c.tool : c.toolAfter) << c.what;
    if (c.selected) {
      ASSERT_NE(v_->currentObject, nullptr) << c.what;
      EXPECT_EQ(v_->currentObject->design, design) << c.what;
      EXPECT_EQ(v_->currentObject->page, v_->currentPage) << c.what;
    } else if (!c.allowed) {
      EXPECT_EQ(v_->selectedCount, 0) << c.what;
      EXPECT_EQ(v_->editStore, v_->document->mainText) << c.what;
    }
  }
  v_->design = design;
  set_->flags = static_cast<uint16_t>(set_->flags & ~0x2);
  set_->applyingChoices = 0;
}

// After each message the design view routes: in the text tool with the
// main story current (a label document edits no text of its own) the
// cell's editing target is taken, or, when the layout is locked, the
// pointer with nothing selected; a frame's story being edited is left
// alone; the text tool with its frame selected as a whole but no object
// any more hands over to the pointer; the object tools are not touched.
TEST_F(SampleBoard, ARoutedMessageKeepsTheTextToolOnTheCellsTarget) {
  OBJECTSTR* firstFrame = nullptr;
  for (OBJECTSTR* o = v_->document->pages[v_->currentPage].firstObject; o && !firstFrame; o = o->next)
    if (o->type == OBJ_TEXTFRAME && o->design == v_->design) firstFrame = o;
  ASSERT_NE(firstFrame, nullptr);
  TEXTSTORESTR* frameStory = static_cast<TEXTFRAMESTR*>(firstFrame)->store;
  ASSERT_NE(frameStory, nullptr);
  const struct {
    const char* what;
    int32_t tool, selectionMode;
    bool frameStory, locked;
    int32_t toolAfter;
    bool cellTarget;  // an object of the cell is selected afterwards
  } cases[] = {
      {"text tool on the main story: the cell's target", 1, 0, false, false, 1, true},
      {"a text range on the main story: the same", 1, 1, false, false, 1, true},
      {"locked layout: the pointer, nothing selected", 1, 0, false, true, 5, false},
      {"a frame's story being edited: left alone", 1, 0, true, false, 1, false},
      {"frame as a whole without an object: the pointer", 1, 3, false, false, 5, false},
      {"pointer: left alone", 5, 0, false, false, 5, false},
  };
  for (const auto& c : cases) {
    Reset(c.tool);
    v_->selectionMode = c.selectionMode;
    if (c.frameStory) v_->editStore = frameStory;
    set_->flags = static_cast<uint16_t>(c.locked ? set_->flags | 0x2 : set_->flags & ~0x2);
    SendMessage(tree_.window, WM_NCMOUSEMOVE, 0, 0);
    EXPECT_EQ(v_->toolMode, c.toolAfter) << c.what;
    if (c.cellTarget) {
      ASSERT_NE(v_->currentObject, nullptr) << c.what;
      EXPECT_EQ(v_->currentObject->design, v_->design) << c.what;
      EXPECT_EQ(v_->currentObject->page, v_->currentPage) << c.what;
      EXPECT_EQ(v_->selectedCount, 1) << c.what;
    } else {
      EXPECT_EQ(v_->selectedCount, 0) << c.what;
    }
    if (c.frameStory) { EXPECT_EQ(v_->editStore, frameStory) << c.what; }
  }
  set_->flags = static_cast<uint16_t>(set_->flags & ~0x2);
}

int32_t g_hookCalls = 0;
int32_t CountingHook(int32_t request, VIEWSTR*, intptr_t, intptr_t) {
  if (request == 0) ++g_hookCalls;
  return 0;
}

// A refused switch still tells the view hook and sets the tool selector,
// but the tool, the capture and the prompt stay.
TEST_F(SampleBoard, ARefusedSwitchKeepsTheToolButTellsTheHookAndTheSelector) {
  HWND strip = gxEnumCtlStripsForItem(21004, HWND());
  winSetToolMode(v_, WIN_TOOL_POINTER, 0);
  ASSERT_EQ(v_->toolMode, 5);
  set_->flags |= 0x2;
  v_->document->viewHook = CountingHook;
  g_hookCalls = 0;
  winSetToolMode(v_, WIN_TOOL_TEXT, 1);
  EXPECT_EQ(g_hookCalls, 1);
  EXPECT_EQ(v_->toolMode, 5);
  EXPECT_NE(gxGetCapture(), v_->window) << "a refused switch takes no capture";
  if (strip) {
    GXCTLPART p{};
    gxGetCtlStripPart(strip, 21004, &p);
    EXPECT_EQ(p.state, 10);
  }
  // Unlocked, the same request goes through.
  set_->flags = static_cast<uint16_t>(set_->flags & ~0x2);
  winSetToolMode(v_, WIN_TOOL_TEXT, 0);
  EXPECT_EQ(v_->toolMode, 1);
  EXPECT_EQ(g_hookCalls, 2);
  v_->document->viewHook = nullptr;
}

// The objects of a page grouped by cell, against a model: for each page,
// the cells in the order of layouts, blocks and rows (a block's rows from
// its label count times the page's design index), each cell's objects in
// their old order, then every other object in its old order. Random cells
// (some outside every layout, block or row range) on every page.
TEST_F(SampleBoard, PageObjectsAreGroupedByCellAsTheModelOrdersThem) {
  DOCUMENTSTR* d = v_->document;
  ASSERT_GT(d->pageCount, 0);
  std::vector<OBJECTSTR*> saved(static_cast<size_t>(d->pageCount));
  for (int32_t p = 0; p < d->pageCount; ++p) saved[static_cast<size_t>(p)] = d->pages[p].firstObject;
  auto model = [&](int32_t page, const std::vector<OBJECTSTR*>& before) {
    std::vector<OBJECTSTR*> out;
    std::vector<bool> taken(before.size(), false);
    for (int32_t l = 0; l < std::max(set_->layoutCount, 1); ++l) {
      const int32_t index = page / std::max(1, stkLayoutSides(set_, l));
      for (int32_t b = 0; set_->blocks[l] && b < stkBlockCount(set_, l); ++b)
        for (int32_t k = stkBlockLabelCount(set_, b, l) * index; k < set_->blocks[l][b].designCount; ++k)
          for (size_t i = 0; i < before.size(); ++i)
            if (!taken[i] && before[i]->layout == l && before[i]->block == b && before[i]->design == k) {
              out.push_back(before[i]);
              taken[i] = true;
            }
    }
    for (size_t i = 0; i < before.size(); ++i)
      if (!taken[i]) out.push_back(before[i]);
    return out;
  };
  std::mt19937 random(71);
  for (int32_t round = 0; round < 60; ++round) {
    std::vector<std::vector<OBJECTSTR*>> before(static_cast<size_t>(d->pageCount));
    for (int32_t p = 0; p < d->pageCount; ++p) {
      const int32_t n = static_cast<int32_t>(random() % 12);
      OBJECTSTR* previous = nullptr;
      d->pages[p].firstObject = nullptr;
      for (int32_t i = 0; i < n; ++i) {
        OBJECTSTR* o = objAllocate(d, OBJ_RECTANGLE);
        ASSERT_NE(o, nullptr);
        o->page = p;
        o->layout = static_cast<int32_t>(random() % 4) - 1;
        o->block = static_cast<int32_t>(random() % 5) - 1;
        o->design = static_cast<int32_t>(random() % 6) - 1;
        o->previous = previous;
        if (previous) previous->next = o;
        else d->pages[p].firstObject = o;
        previous = o;
        before[static_cast<size_t>(p)].push_back(o);
      }
    }
    ASSERT_EQ(artSortPageObjects(set_), 1);
    for (int32_t p = 0; p < d->pageCount; ++p) {
      std::vector<OBJECTSTR*> after;
      OBJECTSTR* previous = nullptr;
      for (OBJECTSTR* o = d->pages[p].firstObject; o; o = o->next) {
        EXPECT_EQ(o->previous, previous) << "round " << round << " page " << p;
        previous = o;
        after.push_back(o);
      }
      EXPECT_EQ(after, model(p, before[static_cast<size_t>(p)])) << "round " << round << " page " << p;
    }
  }
  EXPECT_EQ(artSortPageObjects(nullptr), 0);
  // The document's own objects back (the test's stay in its pool).
  for (int32_t p = 0; p < d->pageCount; ++p) d->pages[p].firstObject = saved[static_cast<size_t>(p)];
}

// The panel style from the options: animated tabs from "AnimatePanel"
// (default on), one tab open at a time from "ExclusPanel" (without the
// setting: on a screen lower than 640 pixels only); the panel is marked
// for a refresh.
TEST_F(SampleBoard, ThePanelStyleFollowsTheOptions) {
  DOCWINSTR* r = tree_.record;
  ASSERT_TRUE(IsWindow(r->tabHost));
  const struct {
    int32_t animate;    // -1: no setting
    int32_t exclusive;  // -1: no setting
    int32_t screenHeight;
    bool animated, oneOpen;
  } cases[] = {
      {1, 1, 1024, true, true},   {0, 0, 1024, false, false}, {-1, -1, 1024, true, false},
      {-1, -1, 600, true, true},  {0, -1, 639, false, true},  {1, 0, 480, true, false},
      {7, -3, 1024, true, true},  // any value but 0 is on
  };
  for (const auto& c : cases) {
    gxWriteCfgString(u"BCPlumerix", u"AnimatePanel", nullptr);
    gxWriteCfgString(u"BCPlumerix", u"ExclusPanel", nullptr);
    if (c.animate != -1) gxWriteCfgInt(u"BCPlumerix", u"AnimatePanel", c.animate);
    if (c.exclusive != -1) gxWriteCfgInt(u"BCPlumerix", u"ExclusPanel", c.exclusive);
    gxSetScreenMetrics(96, 96, 1280, c.screenHeight);
    r->panelsStale = 0;
    EXPECT_EQ(winApplyPanelStyle(), 1);
    const uint32_t style = gxGetWindowStyle(r->tabHost);
    EXPECT_EQ((style & GXMDI_ANIMATE) != 0, c.animated) << c.animate << " " << c.exclusive << " " << c.screenHeight;
    EXPECT_EQ((style & GXMDI_ONEOPEN) != 0, c.oneOpen) << c.animate << " " << c.exclusive << " " << c.screenHeight;
    EXPECT_EQ(r->panelsStale, 1);
  }
  gxSetScreenMetrics(96, 96, 1280, 1024);
  // The host's message alone, for a window that is no host: nothing.
  EXPECT_EQ(SendMessage(tree_.board, GXMDI_SETONEOPEN, 1, 0), 0);
}

}  // namespace
