// View device contexts are shared by reference count: nested users of one
// view get one window context, released when the last one gives it back;
// a view without a window draws on the shell's band context, which no
// release takes away.
#include <gtest/gtest.h>

#include "doc/view.h"
#include "gxwin/gdi.h"
#include "gxwin/gxres.h"
#include "windows/docrec.h"
#include "windows/pagewin.h"
#include "windows/shell.h"
#include "windows/shellstate.h"

extern const GXRESTABLE gxres_kvl;

namespace {

class ViewDC : public ::testing::Test {
 protected:
  void SetUp() override {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    ASSERT_EQ(winInitDesignShell(nullptr, nullptr), 1);
    GXWNDCLASS cls{0, DefWindowProc, 1, nullptr, u"ViewDCTestWindow"};
    if (!gxClassExists(cls.className)) gxRegisterClass(&cls);
    const RECT r{0, 0, 200, 100};
    window_ = gxCreateWindow(cls.className, u"", 0, &r, HWND(), 0, nullptr, nullptr);
    ASSERT_TRUE(window_);
    document_ = winNewDocument(nullptr);
    ASSERT_NE(document_, nullptr);
  }
  void TearDown() override {
    winFreeDocument(document_);
    DestroyWindow(window_);
    winShellCleanup();
  }
  HWND window_;
  DOCUMENTSTR* document_ = nullptr;
};

TEST_F(ViewDC, ThreeGetsAndThreeReleasesMakeOneRealGetAndRelease) {
  VIEWSTR* v = winNewView(window_, document_);
  ASSERT_NE(v, nullptr);
  v->zoom = 2400;
  const uint64_t gets = gxTestWindowDCGets();
  HDC a = winGetViewDC(v);
  HDC b = winGetViewDC(v);
  HDC c = winGetViewDC(v);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a, c);
  EXPECT_EQ(gxTestWindowDCGets() - gets, 1u);
  EXPECT_EQ(gxTestLiveWindowDCs(window_), 1);
  SIZE ext{};
  ASSERT_TRUE(gxGetWindowExt(a, &ext));
  EXPECT_EQ(ext.cx, 2400);  // set up for the view's zoom
  winReleaseViewDC(v);
  winReleaseViewDC(v);
  EXPECT_EQ(gxTestLiveWindowDCs(window_), 1);
  EXPECT_EQ(v->dc, a);
  winReleaseViewDC(v);
  EXPECT_EQ(gxTestLiveWindowDCs(window_), 0);
  EXPECT_EQ(v->dc, nullptr);
  EXPECT_EQ(v->dcHolds, 0);
  winReleaseViewDC(v);  // nothing held: nothing happens
  EXPECT_EQ(v->dcHolds, 0);
  EXPECT_EQ(gxTestWindowDCGets() - gets, 1u);
  winFreeView(v);
}

TEST_F(ViewDC, AWindowlessViewDrawsOnTheBandContext) {
  VIEWSTR* v = winNewView(HWND(), document_);
  ASSERT_NE(v, nullptr);
  HDC band = winShell()->bandDC;
  EXPECT_EQ(winGetViewDC(v), band);
  winReleaseViewDC(v);
  EXPECT_EQ(winShell()->bandDC, band);
  EXPECT_EQ(gxGetDeviceCaps(band, GX_LOGPIXELSX), GX_SCREEN_DPI);  // still a context
  VIEWSTR orphan{};
  EXPECT_EQ(winGetViewDC(&orphan), nullptr);  // no document: nothing taken
  EXPECT_EQ(orphan.dcHolds, 0);
  winFreeView(v);
}

}  // namespace
