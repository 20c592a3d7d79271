// The worked cases of object selection, ordering and snapping as scripts
// against a page of the paint fixture: bringing to front and sending to
// back, a rubber band that only touches an edge, Ctrl-click cycling through
// stacked objects, grid and guide snapping, and a guide dragged off.
#include "canvas/objscript.h"

#include <gtest/gtest.h>

#include <string>

#include "canvas/guides.h"
#include "canvas/objselect.h"
#include "canvas/objtrack.h"
#include "gxwin/gxres.h"
#include "gxwin/gxwin.h"
#include "painttest.h"

extern const GXRESTABLE gxres_kvl;

namespace {

using painttest::Page;

// One page of 4800 x 6000 where one pixel is one design unit (a snap
// distance of N pixels is N units); the design cell is the page.
struct ScriptPage : Page {
  ScriptPage() : Page("pages 4800 6000 600\npara : a\n") {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    viewResetTracking();
    view.dc = dc;
    view.block = -1;
    view.layout = 0;
    view.toolMode = 5;
    view.currentPage = 0;
    d->cellOrigin[0] = d->cellOrigin[1] = 0;
    d->cellOriginLessOffset[0] = d->cellOriginLessOffset[1] = 0;
    d->cellExtent[0] = 4800;
    d->cellExtent[1] = 6000;
    gxClearUndo(nullptr);
  }
  ~ScriptPage() {
    gxClearUndo(nullptr);
    viewResetTracking();
  }
  // Boxes named by their x: the first added ends up at the back.
  void Boxes(std::initializer_list<int32_t> xs, int32_t y = 1000, int32_t size = 100) {
    for (int32_t x : xs) {
      OBJECTSTR* o = Add<OBJECTSTR>(OBJ_RECTANGLE, x, y, size, size);
      o->layout = 0;
      o->block = -1;
    }
  }
  std::string Run(const std::string& script) {
    std::string out;
    EXPECT_EQ(objRunEditScript(&view, script, &out), 1) << out;
    return out;
  }
};

TEST(ObjScript, BringToFrontAndSendToBackKeepTheSelectionsOrder) {
  // A at x 1000, B at 2000, C at 3000, listed A, B, C front to back; A and
  // C selected.
  struct Case {
    const char* command;
    const char* order;
  } cases[] = {
      {"order front\n",
       "obj 0 rectangle 1000 1000 100 100 sel\n"
       "obj 1 rectangle 3000 1000 100 100 sel\n"
       "obj 2 rectangle 2000 1000 100 100\n"},
      {"order back\n",
       "obj 0 rectangle 2000 1000 100 100\n"
       "obj 1 rectangle 1000 1000 100 100 sel\n"
       "obj 2 rectangle 3000 1000 100 100 sel\n"},
  };
  for (const Case& c : cases) {
    ScriptPage p;
    p.Boxes({3000, 2000, 1000});
    const std::string out = p.Run("obj-click 1050 1050\nobj-click 3050 1050 shift\n" + std::string(c.command) +
                                  "objects\n");
    EXPECT_EQ(out.substr(0, out.find("selection")), c.order) << c.command;
  }
}

TEST(ObjScript, RubberBandsSelectWhatTheyTouch) {
  struct Case {
    const char* script;
    const char* selection;
  } cases[] = {
      // The band's corner on the box's top-left corner: touching selects.
      {"obj-drag 500 500 1000 1000\n", "selection: 1 current 1\n"},
      // One unit short: nothing.
      {"obj-drag 500 500 999 999\n", "selection: 0 current -1\n"},
      // Dragged from the far side, the band is put in order first; it ends
      // one unit past the second box's right edge.
      {"obj-drag 2200 1050 1101 500\n", "selection: 1 current 0\n"},
      // Shift keeps what was selected outside the band.
      {"obj-click 2050 1050\nobj-drag 500 500 1000 1000 shift\n", "selection: 2 current 1\n"},
  };
  for (const Case& c : cases) {
    ScriptPage p;
    p.Boxes({1000, 2000});  // listed: 2000 (index 0), then 1000 (index 1)
    const std::string out = p.Run(std::string(c.script) + "objects\n");
    EXPECT_EQ(out.substr(out.find("selection")), c.selection) << c.script;
  }
}

TEST(ObjScript, CtrlClickCyclesThroughStackedObjects) {
  ScriptPage p;
  p.Boxes({1000, 1050, 1100}, 1000, 400);  // all three under (1200, 1200)
  std::string out = p.Run(
      "obj-click 1200 1200\nobjects\n"
      "obj-click 1200 1200 ctrl\nobjects\n"
      "obj-click 1200 1200 ctrl\nobjects\n");
  // The front-most, then the one behind it, then the back-most; one
  // selected each time.
  EXPECT_NE(out.find("selection: 1 current 0\n"), std::string::npos) << out;
  EXPECT_NE(out.find("selection: 1 current 1\n"), std::string::npos) << out;
  EXPECT_NE(out.find("selection: 1 current 2\n"), std::string::npos) << out;
  EXPECT_LT(out.find("current 0"), out.find("current 1"));
  EXPECT_LT(out.find("current 1"), out.find("current 2"));
  // A plain click on the stack keeps the current object (it is looked at
  // first); once the selection is cleared the front-most is taken again.
  out = p.Run("obj-click 1200 1200\nobjects\n");
  EXPECT_EQ(out.substr(out.find("selection")), "selection: 1 current 2\n");
  out = p.Run("deselect-all\nobj-click 1200 1200\nobjects\n");
  EXPECT_EQ(out.substr(out.find("selection")), "selection: 1 current 0\n");
}

TEST(ObjScript, GridAndGuideSnapping) {
  ScriptPage p;
  // A 600 grid, origin 0, the design's limits far away.
  EXPECT_EQ(p.Run("design 0 0 4800 6000 100000\ngrid 600\n"
                  "snap x 299\nsnap x 300\nsnap x 301\nsnap x -301\nsnap y 299\nsnap y 301\nsnap y -301\n"),
            "snap 0\nsnap 0\nsnap 600\nsnap 0\nsnap 0\nsnap 600\nsnap 0\n");
  // A guide at 2000, a snap distance of 100 units: a box 1000 wide at 950
  // has its right edge on the guide.
  EXPECT_EQ(p.Run("grid off\nguide-add v 2000\nguide-snap on\nsnap-distance 100\nsnap x 950 1000\n"), "snap 1000\n");
  // The same by dragging a box there.
  p.Boxes({0}, 0, 1000);
  EXPECT_EQ(p.Run("obj-click 500 500\nobj-drag 500 500 1450 500\nobjects\n"),
            "obj 0 rectangle 1000 0 1000 1000 sel\nselection: 1 current 0\n");
  // And on the grid: dragged by +299, then by +301 from 0.
  ScriptPage q;
  q.Boxes({0}, 0, 100);
  EXPECT_EQ(q.Run("grid 600\nobj-click 50 50\nobj-drag 50 50 349 50\nobjects\n"),
            "obj 0 rectangle 0 0 100 100 sel\nselection: 1 current 0\n");
  EXPECT_EQ(q.Run("obj-drag 50 50 351 50\nobjects\n"), "obj 0 rectangle 600 0 100 100 sel\nselection: 1 current 0\n");
}

TEST(ObjScript, AGuideDraggedOffTheRulerIsDeleted) {
  ScriptPage p;
  p.d->gridDistance = 5;
  // Guides dropped from the rulers go to the page's master record.
  EXPECT_EQ(p.Run("guide-add v 1000\nguide-add v 3000\nguide-add h 2000\nguides\n"),
            "guides h\nguides v\nmaster guides h 2000\nmaster guides v 1000 3000\n");
  // One dragged along the page moves; dragged back past the ruler (before
  // the design's left edge) or past the far edge, a guide is deleted; the
  // horizontal one stays.
  EXPECT_EQ(p.Run("guide-drag v 3000 3500\nguides\n"),
            "guides h\nguides v\nmaster guides h 2000\nmaster guides v 1000 3500\n");
  EXPECT_EQ(p.Run("guide-drag v 1000 -40\nguide-drag v 3500 99999\nguides\n"),
            "guides h\nguides v\nmaster guides h 2000\nmaster guides v\n");
}

// Adding and dragging a guide are steps of their own: undo takes the guide
// off the master record it went to, or puts it back where it was; redo
// does the step again.
TEST(ObjScript, AddedAndDraggedGuidesAreUndoneAndRedone) {
  ScriptPage p;
  p.d->gridDistance = 5;
  const struct {
    const char* step;
    const char* before;
    const char* after;
  } cases[] = {
      {"guide-add v 1000\n", "guides h\nguides v\nmaster guides h\nmaster guides v\n",
       "guides h\nguides v\nmaster guides h\nmaster guides v 1000\n"},
      {"guide-add h 2000\n", "guides h\nguides v\nmaster guides h\nmaster guides v 1000\n",
       "guides h\nguides v\nmaster guides h 2000\nmaster guides v 1000\n"},
      {"guide-drag v 1000 3000\n", "guides h\nguides v\nmaster guides h 2000\nmaster guides v 1000\n",
       "guides h\nguides v\nmaster guides h 2000\nmaster guides v 3000\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.step);
    ASSERT_EQ(p.Run("guides\n"), c.before);
    EXPECT_EQ(p.Run(std::string(c.step) + "guides\n"), c.after);
    EXPECT_EQ(p.Run("undo\nguides\n"), c.before);
    EXPECT_EQ(p.Run("redo\nguides\n"), c.after);
  }
}

}  // namespace
