// The playlist chooser sized by its user from scripts: every control
// follows the dialog's right and bottom edges by its own rule, the dialog
// is never smaller than it opened, and the size is kept for the next run.
// The expectations are worked out here from the start rectangles the
// chooser showed as it opened, not from its own layout table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "data/plcommands.h"
#include "designs/playlistbind.h"
#include "doc/designrows.h"
#include "doc/document.h"
#include "doc/view.h"
#include "gxwin/dlgitems.h"
#include "gxwin/dlgwindow.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "store/pldb.h"
#include "windows/tests/shellboard.h"

namespace {

constexpr uint32_t kChooser = 1149;

// How a control follows the chooser's size: its left and top move with the
// right and bottom edges (move), its right and bottom edges move (grow).
struct Rule {
  int32_t control;
  bool moveX, moveY, growX, growY;
};
const Rule kRules[] = {
    // Kept at their distance to the bottom edge.
    {14, false, true, false, false}, {27, false, true, false, false}, {15, false, true, false, false},
    {11, false, true, false, false}, {12, false, true, false, false}, {13, false, true, false, false},
    {18, false, true, false, false}, {28, false, true, false, false}, {19, false, true, false, false},
    {24, false, true, false, false}, {25, false, true, false, false}, {26, false, true, false, false},
    // OK and Cancel: at their distance to the bottom-right corner.
    {1, true, true, false, false}, {2, true, true, false, false},
    // The bottom edge follows; both edges follow; the right edge follows.
    {21, false, false, false, true}, {22, false, false, true, true}, {10, false, false, true, true},
    {23, false, false, true, false},
    // Neither: the title and the database button stay where they are.
    {16, false, false, false, false}, {17, false, false, false, false},
};

std::string Show(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "-" + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

// What the chooser showed: its controls and window as it opened, and each
// control and the window as it was last drawn again.
struct Seen {
  std::map<int32_t, RECT> opened;
  RECT openedWindow{};
  std::map<int32_t, RECT> last;
  RECT lastWindow{};
  bool hasLast = false;
};
Seen g_seen;

void OnShown(uint32_t dialog, const GXGENDIALOGSTR*, int32_t, void*) {
  if (dialog != kChooser) return;
  for (const Rule& r : kRules) {
    RECT at{};
    EXPECT_TRUE(gxGetDlgItemRect(HWND(), r.control, &at)) << "control " << r.control;
    g_seen.opened[r.control] = at;
  }
  EXPECT_TRUE(gxGetDialogRect(HWND(), &g_seen.openedWindow));
}

void OnInvalidate(uint32_t dialog, int32_t control, const RECT* rect, void*) {
  if (dialog != kChooser || !rect) return;
  g_seen.last[control] = *rect;
  EXPECT_TRUE(gxGetDialogRect(HWND(), &g_seen.lastWindow));
  g_seen.hasLast = true;
}

// A drag of the user: the size asked for and the border or corner dragged
// (the script's edge numbers: 1 left, 2 right, 3 top, 4 top-left, 5
// top-right, 6 bottom, 7 bottom-left, 8 bottom-right).
struct Drag {
  int32_t width, height, edge;
};

class PlaylistChooserSize : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = kvtest::NewTempDir("plchsize");
    std::remove(kvos::NativePath(plPlaylistDBPath()).c_str());
    ForgetSize();
    const std::string path = dir_ + "/summer.kvd";
    ASSERT_TRUE(kvtest::WriteFile(path, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd")));
    ASSERT_TRUE(kvtest::OpenShellBoard(path, u"KVPLCHOOSERSIZETEST", &tree_));
    ASSERT_NE(mfCurrentDesignRow(tree_.view, tree_.set), nullptr);
    gxTestSetDialogShownHook(OnShown, nullptr);
    gxTestSetDlgInvalidateHook(OnInvalidate, nullptr);
  }
  void TearDown() override {
    gxTestSetDialogShownHook(nullptr, nullptr);
    gxTestSetDlgInvalidateHook(nullptr, nullptr);
    EXPECT_EQ(gxScriptPending(), 0u);
    gxScriptClear();
    ForgetSize();
    if (tree_.board) kvtest::CloseShellBoard(&tree_);
  }
  static void ForgetSize() {
    gxWriteCfgString(u"PlaylistDialog", u"Width", nullptr);
    gxWriteCfgString(u"PlaylistDialog", u"Height", nullptr);
  }
  // Runs the chooser with these actions, then cancels it.
  void Run(const std::string& actions) {
    g_seen = Seen{};
    ASSERT_TRUE(gxScriptAdd(("dialog 1149: " + actions + (actions.empty() ? "" : "; ") + "cancel").c_str()));
    plPlaylistDialogCommand(tree_.view, tree_.set);
  }
  std::string dir_;
  kvtest::ShellBoard tree_;
};

// Where each control should be when the client area is dx wider and dy
// higher than at the start.
std::map<int32_t, RECT> Expected(const std::map<int32_t, RECT>& start, int32_t dx, int32_t dy) {
  std::map<int32_t, RECT> out;
  for (const Rule& r : kRules) {
    RECT e = start.at(r.control);
    if (r.moveX) e.left += dx, e.right += dx;
    if (r.moveY) e.top += dy, e.bottom += dy;
    if (r.growX) e.right += dx;
    if (r.growY) e.bottom += dy;
    out[r.control] = e;
  }
  return out;
}

TEST_F(PlaylistChooserSize, ControlsFollowTheEdgesAndTheDialogKeepsItsStartingSize) {
  struct Case {
    const char* what;
    std::vector<Drag> drags;
  };
  const Case cases[] = {
      {"larger by the bottom-right corner", {{620, 470, 8}}},
      {"larger by the top-left corner", {{555, 401, 4}}},
      {"wider by the right border", {{700, 10, 2}}},
      {"higher by the bottom border", {{10, 390, 6}}},
      {"smaller than it opened, by the top-left corner", {{200, 100, 4}}},
      {"smaller than it opened, by the bottom-right corner", {{300, 120, 8}}},
      {"narrower only, higher", {{100, 500, 7}}},
      {"larger, then back to a little over the start", {{800, 600, 8}, {470, 345, 4}}},
      {"larger, then far smaller", {{800, 600, 8}, {50, 50, 5}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ForgetSize();
    std::string actions;
    for (const Drag& d : c.drags)
      actions += (actions.empty() ? "" : "; ") + std::string("size ") + std::to_string(d.width) + " " +
                 std::to_string(d.height) + " " + std::to_string(d.edge);
    Run(actions);
    ASSERT_FALSE(g_seen.opened.empty());
    ASSERT_TRUE(g_seen.hasLast) << "a drag draws the controls again";
    // The window the drags leave, by the rule: the dragged sides move, and
    // a side that would make the dialog smaller than it opened is held back
    // at the starting width or height.
    const RECT start = g_seen.openedWindow;
    const int32_t minW = start.right - start.left, minH = start.bottom - start.top;
    RECT w = start;
    for (const Drag& d : c.drags) {
      const bool left = d.edge == 1 || d.edge == 4 || d.edge == 7, right = d.edge == 2 || d.edge == 5 || d.edge == 8;
      const bool top = d.edge == 3 || d.edge == 4 || d.edge == 5, bottom = d.edge == 6 || d.edge == 7 || d.edge == 8;
      const int32_t width = std::max(d.width, minW), height = std::max(d.height, minH);
      if (left) w.left = w.right - width;
      if (right) w.right = w.left + width;
      if (top) w.top = w.bottom - height;
      if (bottom) w.bottom = w.top + height;
    }
    EXPECT_EQ(Show(g_seen.lastWindow), Show(w));
    const int32_t dx = (w.right - w.left) - minW, dy = (w.bottom - w.top) - minH;
    const std::map<int32_t, RECT> want = Expected(g_seen.opened, dx, dy);
    for (const Rule& r : kRules) {
      const auto got = g_seen.last.find(r.control);
      const RECT now = got != g_seen.last.end() ? got->second : g_seen.opened.at(r.control);
      EXPECT_EQ(Show(now), Show(want.at(r.control))) << "control " << r.control;
    }
    // Cancel keeps the size for the next run.
    EXPECT_EQ(gxGetCfgInt(u"PlaylistDialog", u"Width", -1), w.right - w.left);
    EXPECT_EQ(gxGetCfgInt(u"PlaylistDialog", u"Height", -1), w.bottom - w.top);
  }
}

// The controls lie apart as it opens: a layout that left them all at 0,0
// would make the rules above hold trivially.
TEST_F(PlaylistChooserSize, TheControlsOpenApartInsideTheDialog) {
  Run("");
  const RECT window = g_seen.openedWindow;
  for (const Rule& r : kRules) {
    const RECT at = g_seen.opened.at(r.control);
    SCOPED_TRACE("control " + std::to_string(r.control) + " " + Show(at));
    EXPECT_GT(at.right, at.left);
    EXPECT_GT(at.bottom, at.top);
    EXPECT_GE(at.left, 0);
    EXPECT_GE(at.top, 0);
    EXPECT_LE(at.right, window.right - window.left);
    EXPECT_LE(at.bottom, window.bottom - window.top);
  }
  // OK and Cancel side by side at the bottom right, below the tree.
  EXPECT_LT(g_seen.opened.at(1).right, g_seen.opened.at(2).left + 1);
  EXPECT_GT(g_seen.opened.at(1).top, g_seen.opened.at(10).bottom);
}

// The size the user left is the size of the next run, centred over the
// window the designer runs in; a stored size smaller than the dialog opens
// at (an edited settings file) opens it at its starting size.
TEST_F(PlaylistChooserSize, TheNextRunOpensAtTheSizeLeftCentredOverTheFrame) {
  Run("size 600 450");
  const std::map<int32_t, RECT> start = g_seen.opened;
  const RECT startWindow = g_seen.openedWindow;
  const int32_t minW = startWindow.right - startWindow.left, minH = startWindow.bottom - startWindow.top;
  ASSERT_EQ(gxGetCfgInt(u"PlaylistDialog", u"Width", -1), 600);
  ASSERT_EQ(gxGetCfgInt(u"PlaylistDialog", u"Height", -1), 450);

  Run("");
  const std::map<int32_t, RECT> want = Expected(start, 600 - minW, 450 - minH);
  for (const Rule& r : kRules)
    EXPECT_EQ(Show(g_seen.opened.at(r.control)), Show(want.at(r.control))) << "control " << r.control;
  HWND over = mnGetFrameWnd();
  if (!over) over = tree_.view->window;
  RECT frame{};
  ASSERT_TRUE(GetWindowRect(over, &frame));
  const int32_t left = frame.left + (frame.right - frame.left - 600) / 2;
  const int32_t top = frame.top + (frame.bottom - frame.top - 450) / 2;
  EXPECT_EQ(Show(g_seen.openedWindow), Show(RECT{left, top, left + 600, top + 450}));

  gxWriteCfgInt(u"PlaylistDialog", u"Width", minW - 100);
  gxWriteCfgInt(u"PlaylistDialog", u"Height", 20);
  Run("");
  EXPECT_EQ(Show(g_seen.openedWindow), Show(startWindow));
  for (const Rule& r : kRules)
    EXPECT_EQ(Show(g_seen.opened.at(r.control)), Show(start.at(r.control))) << "control " << r.control;
  EXPECT_EQ(gxGetCfgInt(u"PlaylistDialog", u"Width", -1), minW);
  EXPECT_EQ(gxGetCfgInt(u"PlaylistDialog", u"Height", -1), minH);
}

}  // namespace
