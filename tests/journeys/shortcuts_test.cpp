// Shortcut keys as a user presses them over the sample's design view. The
// designer's accelerator table, loaded as the start loads it, goes to every
// document and is installed in the frame when the view becomes active; key
// presses posted to the view window then pass the window library's key
// path: Ctrl+C and Ctrl+V copy the selected frame and paste the copy,
// Ctrl+Z takes the paste back, Ctrl and the plus key zoom in one step, and
// Right, which no shortcut takes, reaches the view as its key word and
// moves the selected frame one pixel. The project saved, saved again and
// reopened holds the frame where the key moved it and no pasted copy.
#include <gtest/gtest.h>

#include <string>

#include "canvas/objselect.h"
#include "doc/document.h"
#include "doc/objtypes.h"
#include "doc/pages.h"
#include "doc/view.h"
#include "frame/appentry.h"
#include "gxmemman/strings.h"
#include "gxwin/frameui.h"
#include "gxwin/gdi.h"
#include "gxwin/gxtest.h"
#include "gxwin/keys.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "windows/docio.h"
#include "windows/docrec.h"
#include "windows/tests/shellboard.h"
#include "windows/toolmode.h"
#include "windows/viewroute.h"

namespace {

constexpr uint32_t kPointerTool = 497;
constexpr uint32_t kVkPlus = 0xBB, kVkRight = 0x27;

LRESULT FrameProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) return appFrameCommand(window, LOWORD(wParam), lParam, HIWORD(wParam));
  return DefWindowProc(window, message, wParam, lParam);
}

class ShortcutsJourney : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = kvtest::NewTempDir("shortcuts");
    path_ = dir_ + "/summer.kvd";
    ASSERT_TRUE(kvtest::WriteFile(path_, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd")));
    savedFrame_ = mnhWndFrame;
    GXWNDCLASS cls{0, FrameProc, 0, nullptr, u"ShortcutsJourneyFrame"};
    if (!gxClassExists(cls.className)) gxRegisterClass(&cls);
    const RECT r{0, 0, 1600, 1200};
    frame_ = gxCreateWindow(cls.className, u"", 0, &r, HWND(), 0, nullptr, nullptr);
    mnhWndFrame = frame_;
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    table_ = gxLoadAccelerators(gxGetAppRes(), 1000);
    ASSERT_NE(table_, nullptr);
    winSetProgramAccelerators(table_);
  }
  void TearDown() override {
    if (open_) kvtest::CloseShellBoard(&tree_);
    for (int32_t key : {GX_VK_SHIFT, GX_VK_CONTROL}) gxSetKeyState(key, 0);
    winSetProgramAccelerators(nullptr);
    gxFreeAccelerators(table_);
    DestroyWindow(frame_);
    mnhWndFrame = savedFrame_;
  }
  // A key pressed over the view with Ctrl held or not: posted to the view
  // window, the queue run as the program's loop runs it.
  void Press(uint32_t key, bool ctrl) {
    gxSetKeyState(GX_VK_CONTROL, ctrl);
    PostMessage(tree_.window, WM_KEYDOWN, key, 0);
    while (gxDispatch(HWND(), 3, 0, HWND())) {
    }
    gxSetKeyState(GX_VK_CONTROL, 0);
  }
  int32_t Frames(const DOCUMENTSTR* d) const {
    int32_t n = 0;
    for (const OBJECTSTR* o = d->pages[tree_.page].firstObject; o; o = o->next)
      if (o->type == OBJ_TEXTFRAME) ++n;
    return n;
  }

  std::string dir_, path_;
  HWND savedFrame_, frame_;
  GXACCEL* table_ = nullptr;
  kvtest::ShellBoard tree_;
  bool open_ = false;
};

TEST_F(ShortcutsJourney, ShortcutsActAsTheirMenuCommandsAndOtherKeysReachTheView) {
  ASSERT_TRUE(kvtest::OpenShellBoard(path_, u"KVSHORTCUTSJOURNEY", &tree_));
  open_ = true;
  VIEWSTR* v = tree_.view;
  DOCUMENTSTR* d = v->document;
  EXPECT_EQ(d->accelerators, table_) << "the document takes the program's table";
  winActivateView(v, 0);
  ASSERT_EQ(mnGetAccel(), table_) << "the active view installs it in the frame";

  // The label's text frame, selected with the pointer.
  SendMessage(tree_.window, WM_COMMAND, kPointerTool, 0);
  OBJECTSTR* frame = nullptr;
  for (OBJECTSTR* o = d->pages[tree_.page].firstObject; o && !frame; o = o->next)
    if (o->type == OBJ_TEXTFRAME && o->design == 0 && o->block == 0) frame = o;
  ASSERT_NE(frame, nullptr);
  viewSelectObject(v, frame, 0);
  ASSERT_EQ(v->currentObject, frame);
  const int32_t frames = Frames(d);

  // Ctrl+C, Ctrl+V: a copy of the frame; Ctrl+Z: gone again.
  Press('C', true);
  Press('V', true);
  EXPECT_EQ(Frames(d), frames + 1) << "Ctrl+V pasted the copy Ctrl+C made";
  Press('Z', true);
  EXPECT_EQ(Frames(d), frames) << "Ctrl+Z took the paste back";

  // Ctrl and the plus key: the next zoom step in.
  const int32_t zoom = v->zoom;
  Press(kVkPlus, true);
  EXPECT_LT(v->zoom, zoom) << "fewer design units per pixel";

  // Right: no shortcut; the view moves the selected frame one pixel.
  viewSelectObject(v, frame, 0);
  ASSERT_EQ(v->currentObject, frame);
  const int32_t x = frame->x, y = frame->y;
  Press(kVkRight, false);
  EXPECT_GT(frame->x, x);
  EXPECT_EQ(frame->y, y);
  // One pixel at the view's scale: the zoom is the design units that 96
  // pixels show.
  EXPECT_NEAR(frame->x - x, static_cast<double>(v->zoom) / static_cast<double>(GX_SCREEN_DPI), 1.0);
  const int32_t movedX = frame->x;

  // Saved, saved again, reopened: the frame where the key left it.
  GXCHAR out[GX_MAX_PATH] = {};
  gxCopyString(out, kvos::ToUtf16(dir_ + "/moved.kvd").c_str(), GX_MAX_PATH);
  ASSERT_EQ(winSaveDocument(v, nullptr, out, 0, 0), 1);
  const std::string first = kvtest::ReadFile(dir_ + "/moved.kvd");
  ASSERT_EQ(winSaveDocument(v, nullptr, out, 0, 0), 1);
  EXPECT_EQ(kvtest::ReadFile(dir_ + "/moved.kvd"), first) << "a second save writes the same bytes";
  VIEWSTR* again = winLoadDocument(out);
  ASSERT_NE(again, nullptr);
  int32_t found = 0, copies = 0;
  for (const OBJECTSTR* o = again->document->pages[tree_.page].firstObject; o; o = o->next) {
    if (o->type != OBJ_TEXTFRAME) continue;
    ++copies;
    if (o->x == movedX && o->y == y) ++found;
  }
  EXPECT_EQ(found, 1);
  EXPECT_EQ(copies, frames);
  winFreeLoadedDocument(again);
}

}  // namespace
