// Which context pop-up a right click in the design view opens, with the
// program's pop-up sets loaded as at start: in the pointer tool the object
// pop-up, or the arrow pop-up of a text frame it selects; in the text tool
// the click first goes into the text under the point, and the pop-up is
// the text pop-up unless an object is under the point as a press would
// take it (a frame or table only near its edge): in a frame's text, and on
// a label away from any text, the text pop-up opens; over a picture the
// pointer tool takes over and the object pop-up opens. The sample
// project's first label is clicked through window messages.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "canvas/circtext.h"
#include "canvas/objhit.h"
#include "doc/document.h"
#include "doc/objects.h"
#include "doc/pages.h"
#include "doc/view.h"
#include "frame/appframe.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"
#include "kvtest.h"
#include "windows/tests/shellboard.h"

namespace {

LPARAM Point(POINT p) { return MAKELPARAM(static_cast<uint16_t>(p.x), static_cast<uint16_t>(p.y)); }

class ContextMenu : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = kvtest::NewTempDir("contextmenu");
    const std::string path = dir_ + "/summer.kvd";
    ASSERT_TRUE(kvtest::WriteFile(path, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd")));
    ASSERT_TRUE(kvtest::OpenShellBoard(path, u"KVCONTEXTMENUTEST", &tree_));
    appLoadPopupSets(nullptr);
    set_ = appPopupSet(2001);
    ASSERT_NE(set_, nullptr);
  }
  void TearDown() override {
    if (tree_.board) kvtest::CloseShellBoard(&tree_);
  }
  // Whether an object takes a click at p: inside its box; a circular text
  // only on its ring's band (the sample's runs round the disc's rim, its
  // box as large as the disc).
  static bool Inside(const OBJECTSTR* o, POINT p) {
    if (o->type == OBJ_CIRCTEXT) {
      CIRCRING ring{};
      objCircRing(static_cast<const CIRCTEXTSTR*>(o), &ring);
      const double dx = p.x - ring.cx, dy = p.y - ring.cy, r = std::sqrt(dx * dx + dy * dy);
      return r >= ring.inner && r <= ring.outer;
    }
    return p.x > o->x && p.x < o->x + o->width && p.y > o->y && p.y < o->y + o->height;
  }
  // A device point on an object of the type on the current page that no
  // object in front of it covers.
  bool FindObject(int32_t type, POINT* at) {
    OBJECTSTR* first = tree_.view->document->pages[tree_.page].firstObject;
    for (OBJECTSTR* o = first; o; o = o->next) {
      if (o->type != type) continue;
      for (int32_t fy = 1; fy < 10; ++fy)
        for (int32_t fx = 1; fx < 10; ++fx) {
          const POINT p{o->x + o->width * fx / 10, o->y + o->height * fy / 10};
          bool covered = false;
          for (OBJECTSTR* front = first; front != o && !covered; front = front->next) covered = Inside(front, p);
          if (covered) continue;
          *at = tree_.Device(p);
          return true;
        }
    }
    return false;
  }
  // A device point two pixels outside the left edge of a text frame's
  // text area, half-way down, that no object in front of the frame covers.
  bool FindFrameEdge(POINT* at) {
    OBJECTSTR* first = tree_.view->document->pages[tree_.page].firstObject;
    for (OBJECTSTR* o = first; o; o = o->next) {
      if (o->type != OBJ_TEXTFRAME) continue;
      RECT box{};
      objGetRotationBox(o, &box, 1);
      const POINT p{box.left, (box.top + box.bottom) / 2};
      bool covered = false;
      for (OBJECTSTR* front = first; front != o && !covered; front = front->next) covered = Inside(front, p);
      if (covered) continue;
      *at = tree_.Device(p);
      at->x -= 2;
      return true;
    }
    return false;
  }
  // A point of the page near the label outside every object (the sample's
  // picture covers its whole label).
  bool FindEmpty(POINT* at) {
    for (int32_t fy = 5; fy < 100; fy += 10)
      for (int32_t fx = -15; fx < 120; fx += 10) {
        const POINT p = tree_.At(fx, fy);
        if (p.x < 0 || p.y < 0) continue;
        bool covered = false;
        for (OBJECTSTR* o = tree_.view->document->pages[tree_.page].firstObject; o && !covered; o = o->next)
          covered = Inside(o, p);
        if (covered) continue;
        *at = tree_.Device(p);
        return true;
      }
    return false;
  }

  std::string dir_;
  kvtest::ShellBoard tree_;
  GXMENUOBJ* set_ = nullptr;
};

TEST_F(ContextMenu, TheToolAndWhatLiesUnderThePointChooseThePopup) {
  POINT frame{}, edge{}, picture{}, empty{};
  ASSERT_TRUE(FindObject(OBJ_TEXTFRAME, &frame));
  ASSERT_TRUE(FindFrameEdge(&edge));
  ASSERT_TRUE(FindObject(OBJ_PICTURE, &picture));
  ASSERT_TRUE(FindEmpty(&empty));
  struct Case {
    uint32_t tool;  // the tool's command
    bool keep;      // the selection of the case before stays (else none)
    POINT at;
    int32_t popup;  // sub-menu of the context set
    const char* what;
  };
  const Case cases[] = {
      {497, false, picture, 1, "pointer on a picture: Object"},
      {496, false, empty, 0, "text tool on the label away from any text: Text"},
      {496, false, frame, 0, "text tool in a text frame's text, no object selected: the frame is edited, Text"},
      {496, false, picture, 1, "text tool on a picture: Object"},
      {497, false, frame, 7, "pointer on a text frame: Object Arrow"},
      {496, true, frame, 0, "text tool in the text of the frame the pointer selected: Text"},
      {496, true, edge, 6, "text tool on a text frame's edge: Object Ibeam"},
  };
  for (const Case& c : cases) {
    // A selected object takes the click first.
    if (!c.keep) SendMessage(tree_.window, WM_COMMAND, 219, 0);
    SendMessage(tree_.window, WM_COMMAND, c.tool, 0);
    const int32_t before = gxTestLastPopup().count;
    SendMessage(tree_.window, WM_RBUTTONDOWN, 2, Point(c.at));
    SendMessage(tree_.window, WM_RBUTTONUP, 0, Point(c.at));
    const GXTESTPOPUP shown = gxTestLastPopup();
    EXPECT_EQ(shown.count, before + 1) << c.what;
    int32_t index = -1;
    for (int32_t i = 0; i < 10; ++i)
      if (shown.menu == GetSubMenu(set_, i)) index = i;
    EXPECT_EQ(index, c.popup) << c.what << " sel " << int{tree_.view->selectionMode} << " tool " << int{tree_.view->toolMode};
  }
}

}  // namespace
