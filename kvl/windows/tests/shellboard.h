// A project opened into its board window tree, headless, the way the
// designer shows it: the window classes of the board, the view frame and
// the design view, the design shell, an MDI client and the project's board
// window sized 1200 x 1000, its main story laid out to the end (as the idle
// layout leaves it) and the first design of the first block current, with
// the page of its front side as the view's current page. The window tests
// and the journeys that send mouse and keys to the design view share it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "canvas/objselect.h"
#include "canvas/objtrack.h"
#include "canvas/paint.h"
#include "doc/document.h"
#include "doc/services.h"
#include "doc/view.h"
#include "gxwin/gdi.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "kvos/utf.h"
#include "stocks/layoutgeom.h"
#include "text/charfmt.h"
#include "text/layout.h"
#include "windows/board.h"
#include "windows/docframe.h"
#include "windows/docrec.h"
#include "windows/docwindow.h"
#include "windows/pagewin.h"
#include "windows/shell.h"
#include "windows/viewroute.h"

extern const GXRESTABLE gxres_kvl;

namespace kvtest {

struct ShellBoard {
  HWND client;
  HWND board;
  HWND window;  // the design view
  DOCWINSTR* record = nullptr;
  VIEWSTR* view = nullptr;
  LAYOUTSETSTR* set = nullptr;
  int32_t page = 0;  // the current design's front page
  RECT label{};      // that label on its page, in design units

  // A point of the label, fx and fy percent across and down, on whole
  // multiples of 120 units (whole pixels of a render at 100 dpi).
  POINT At(int32_t fx, int32_t fy) const {
    const int32_t w = label.right - label.left, h = label.bottom - label.top;
    return POINT{(label.left + w * fx / 100) / 120 * 120, (label.top + h * fy / 100) / 120 * 120};
  }
  // The device point of the view window for a design point of the page.
  POINT Device(POINT p) const {
    HDC dc = winGetViewDC(view);
    EXPECT_TRUE(dc);
    EXPECT_EQ(viewSetupPageDC(nullptr, view, page, dc), 1);
    gxLPtoDP(dc, &p, 1);
    winReleaseViewDC(view);
    return p;
  }
  // Design units of one device pixel (rounded up): the tolerance of a
  // point that went through the device and back.
  int32_t UnitsPerPixel() const {
    const POINT d0 = Device(POINT{0, 0}), d1 = Device(POINT{12000, 0});
    return d1.x > d0.x ? 12000 / (d1.x - d0.x) + 1 : 12000;
  }
};

// The design view's window as the screen shows it: an image of its client
// size that the view holds as its drawing context, so that what the view
// draws outside a paint (the focus frames of a cell change, drawn in the
// inverting mode) lands on the pixels its paint left, as on a screen.
// Paint() paints the board as the window's paint does.
class ViewSurface {
 public:
  explicit ViewSurface(VIEWSTR* view) : view_(view) {
    RECT client{};
    GetClientRect(view->window, &client);
    width_ = client.right - client.left;
    height_ = client.bottom - client.top;
    dc_ = gxGetDIBDC(width_, height_);
    if (!dc_) return;
    winSetupViewDC(dc_, view);
    view->dc = dc_;
    view->dcHolds = 1;
  }
  ~ViewSurface() {
    if (!dc_) return;
    if (view_->dc == dc_) {
      view_->dc = nullptr;
      view_->dcHolds = 0;
    }
    txtReleaseDCFonts(dc_);
    gxDeleteDC(dc_);
  }
  ViewSurface(const ViewSurface&) = delete;
  ViewSurface& operator=(const ViewSurface&) = delete;
  bool ok() const { return dc_ != nullptr; }
  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  void Paint() { viewOnPaint(view_->document, view_); }
  // The pixels, rows from the top, 0xRRGGBB.
  std::vector<uint32_t> Pixels() const {
    int32_t w = 0, h = 0, stride = 0;
    const uint8_t* data = gxGetDCImage(dc_, &w, &h, &stride);
    std::vector<uint32_t> out;
    if (!data) return out;
    out.reserve(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int32_t y = 0; y < h; ++y) {
      const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
      for (int32_t x = 0; x < w; ++x) out.push_back(row[x] & 0xFFFFFFu);
    }
    return out;
  }

 private:
  VIEWSTR* view_;
  HDC dc_ = nullptr;
  int32_t width_ = 0, height_ = 0;
};

// Opens the project at `path` into its board window tree with the settings
// file `settings`. Fails (with the reason) when any step does.
inline ::testing::AssertionResult OpenShellBoard(const std::string& path, const char16_t* settings,
                                                 ShellBoard* out) {
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  gxScriptClear();
  if (!gxClassExists(WIN_BOARD_CLASS)) winRegisterBoardClass(nullptr);
  GXWNDCLASS frame{0, winViewFrameProc, 3, nullptr, u"KVE_BCPX"};
  GXWNDCLASS viewClass{0, winViewWindowProc, 1, nullptr, u"BCPXCHILD"};
  if (!gxClassExists(frame.className)) gxRegisterClass(&frame);
  if (!gxClassExists(viewClass.className)) gxRegisterClass(&viewClass);
  if (!gxCfgOpen(settings)) return ::testing::AssertionFailure() << "the settings file does not open";
  if (winInitDesignShell(nullptr, nullptr) != 1) return ::testing::AssertionFailure() << "no design shell";
  out->client = gxTestCreateMdiClient(HWND(), nullptr);
  if (!out->client) return ::testing::AssertionFailure() << "no MDI client";
  out->board = winNewDocWindow(nullptr, kvos::ToUtf16(path).c_str(), nullptr, 0);
  if (!out->board) return ::testing::AssertionFailure() << "the project did not open into a board";
  MoveWindow(out->board, 0, 0, 1200, 1000, 1);
  SendMessage(out->board, WM_SIZE, 0, MAKELPARAM(1200, 1000));
  out->record = winGetDocWin(out->board);
  if (!out->record || !out->record->view) return ::testing::AssertionFailure() << "the board has no view";
  out->view = out->record->view;
  out->window = out->record->designView;
  out->set = out->view->document->layoutSet;
  if (!out->set) return ::testing::AssertionFailure() << "the project has no layout set";
  txtFormatStoreFully(out->view->document->mainText, out->view, 0);
  // The cell the window opened on took its editing target: that selection
  // goes with it, or the next message would bring its cell back.
  viewSelectObject(out->view, nullptr, 0);
  out->view->layout = out->view->block = out->view->design = out->view->side = 0;
  out->page = stkDesignPageIndex(out->set, 0, 0, 5, 0);
  out->view->currentPage = out->page;
  int32_t angle = 0;
  if (!stkLabelRect(out->set, 0, 0, 5, 0, &out->label, &angle, 0))
    return ::testing::AssertionFailure() << "the first label has no place";
  if (angle != 0) return ::testing::AssertionFailure() << "the first label is turned on its sheet";
  return ::testing::AssertionSuccess();
}

// Takes the tree down again (after any save): the mouse tracking is reset,
// the MDI client destroyed with the board, the shell released and the
// settings file closed; no document window may be left.
inline void CloseShellBoard(ShellBoard* b) {
  viewResetTracking();
  if (gxGetCapture()) gxReleaseCapture();
  DestroyWindow(b->client);
  mnhWndMDIClient = HWND();
  gxPump();
  winShellCleanup();
  gxCfgClose(0);
  EXPECT_EQ(winNextDocWin(nullptr), nullptr);
  *b = ShellBoard{};
}

}  // namespace kvtest
