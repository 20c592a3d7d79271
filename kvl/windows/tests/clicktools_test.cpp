// A click without a drag in each drawing tool, through window messages on
// the sample project's board: the text effect tool makes an effect one inch
// square at the click point; the text-frame, table, shape and barcode tools
// make nothing for a click (they need a box), and the zoom tool keeps the
// zoom. Every tool then goes back to the family it was chosen from.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "doc/document.h"
#include "doc/objects.h"
#include "doc/objtypes.h"
#include "doc/pages.h"
#include "doc/view.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"
#include "kvtest.h"
#include "windows/tests/shellboard.h"

namespace {

LPARAM Point(POINT p) { return MAKELPARAM(static_cast<uint16_t>(p.x), static_cast<uint16_t>(p.y)); }

class ClickTools : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = kvtest::NewTempDir("clicktools");
    const std::string path = dir_ + "/summer.kvd";
    ASSERT_TRUE(kvtest::WriteFile(path, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd")));
    ASSERT_TRUE(kvtest::OpenShellBoard(path, u"KVCLICKTOOLSTEST", &tree_));
  }
  void TearDown() override {
    if (tree_.board) kvtest::CloseShellBoard(&tree_);
  }
  int32_t Count() const {
    int32_t n = 0;
    for (OBJECTSTR* o = tree_.view->document->pages[tree_.page].firstObject; o; o = o->next) ++n;
    return n;
  }
  // The object of the page that is not in `before` (its first object then).
  OBJECTSTR* Added(const std::vector<OBJECTSTR*>& before) const {
    for (OBJECTSTR* o = tree_.view->document->pages[tree_.page].firstObject; o; o = o->next)
      if (std::find(before.begin(), before.end(), o) == before.end()) return o;
    return nullptr;
  }
  std::vector<OBJECTSTR*> Objects() const {
    std::vector<OBJECTSTR*> all;
    for (OBJECTSTR* o = tree_.view->document->pages[tree_.page].firstObject; o; o = o->next) all.push_back(o);
    return all;
  }

  std::string dir_;
  kvtest::ShellBoard tree_;
};

TEST_F(ClickTools, AClickMakesWhatEachToolMakesOfAnEmptyBox) {
  const struct {
    uint32_t command;
    int8_t tool;
    int32_t made;  // objects the click adds
  } cases[] = {
      {557, 15, 1},  // text effect: 1200 x 1200 from the click point
      {545, 6, 0},   // text frame: a frame needs a box
      {547, 7, 0},   // table
      {552, 11, 0},  // line
      {553, 12, 0},  // rectangle
      {555, 14, 0},  // ellipse
      {568, 22, 0},  // barcode
      {487, 9, 0},   // zoom
  };
  const POINT at = tree_.At(30, 30);
  const POINT device = tree_.Device(at);
  const int32_t slack = tree_.UnitsPerPixel();
  for (const auto& c : cases) {
    const std::string what = "command " + std::to_string(c.command);
    SendMessage(tree_.window, WM_COMMAND, 497, 0);  // from the pointer's family
    SendMessage(tree_.window, WM_COMMAND, c.command, 0);
    ASSERT_EQ(tree_.view->toolMode, c.tool) << what;
    const std::vector<OBJECTSTR*> was = Objects();
    const int32_t before = Count(), zoom = tree_.view->zoom;
    tree_.view->document->modified = 0;
    SendMessage(tree_.window, WM_LBUTTONDOWN, 1, Point(device));
    SendMessage(tree_.window, WM_LBUTTONUP, 0, Point(device));
    EXPECT_EQ(viewDragState()->trackingKind, TRACK_IDLE) << what;
    EXPECT_FALSE(gxGetCapture()) << what;
    EXPECT_EQ(tree_.view->toolMode, 5) << what;
    EXPECT_EQ(Count(), before + c.made) << what;
    EXPECT_EQ(tree_.view->document->modified, c.made) << what;
    EXPECT_EQ(tree_.view->zoom, zoom) << what;
    if (c.tool != 15) continue;
    const OBJECTSTR* e = Added(was);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->type, OBJ_TEXTEFFECT);
    // The frame is one inch square from the click point (the properties
    // dialog the tool opens places the box around it with the margins).
    const OBJROTRECT& frame = static_cast<const TEXTEFFECTSTR*>(e)->content;
    EXPECT_NEAR(e->x + frame.x, at.x, slack);
    EXPECT_NEAR(e->y + frame.y, at.y, slack);
    EXPECT_EQ(frame.width, 1200);
    EXPECT_EQ(frame.height, 1200);
    EXPECT_EQ(tree_.view->selectedCount, 1);
  }
}

}  // namespace
