// A screen the desktop scales: windows laid out and painted in device
// pixels, the resolution the contexts report, and the library's metrics,
// pictures and cursors at that scale.
#include <gtest/gtest.h>

#include <cstdlib>

#include <iterator>
#include <string>
#include <vector>

#include "../driver.h"
#include "gxmemman/arith.h"
#include "gxwin/caret.h"
#include "gxwin/controlpaint.h"
#include "gxwin/ctlstrip.h"
#include "gxwin/cursorimages.h"
#include "gxwin/dlgitems.h"
#include "gxwin/gdi.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "gxwin/icon.h"
#include "gxwin/scrollbar.h"
#include "gxwin/windialog.h"

namespace {

// Runs the library at screen scales from 1 to 4 and compares what comes out in pixels: rectangles,
// font heights, context resolutions and painted colours. The tests set the scale with
// gxSetScreenScale and then either make a new window or use one that is already open. Where
// painting matters, gxTestPaintInto draws the window into a memory context, whose pixels are read
// back or whose paint handler records what it saw. The scale, the screen metrics and the test face
// are shared by the whole process, so the fixture puts them back after each test.
class ScreenScale : public ::testing::Test {
 protected:
  void SetUp() override { gxTestSetUIFace(GX_TEST_FACE); }
  // gtest runs this even when an ASSERT has ended the test early, so a scale set half way through
  // a loop does not reach the next test.
  void TearDown() override {
    gxSetScreenScale(1);
    gxSetScreenMetrics(GX_SCREEN_DPI, GX_SCREEN_DPI, 1280, 1024);
    gxTestSetUIFace(nullptr);
  }
};

// Headless, GX_SCALE stands for the desktop's scale; anything but 1 to 4
// is refused, said on standard error, and leaves scale 1.
TEST_F(ScreenScale, HeadlessTheSettingGivesTheScale) {
  // The flag said tells whether standard error must name the setting. The values 5 and 0 lie just
  // outside the range, and 2x begins with a valid digit but is refused as a whole.
  struct Case {
    const char* value;
    int32_t scale;
    bool said;
  };
  for (const Case c : {Case{"2", 2, false}, Case{"4", 4, false}, Case{"5", 1, true}, Case{"0", 1, true},
                       Case{"2x", 1, true}, Case{"", 1, false}}) {
    SCOPED_TRACE(c.value);
    // Start from 1 each time, so that a scale left by the case before cannot pass for one this
    // setting gave.
    gxSetScreenScale(1);
    setenv("GX_SCALE", c.value, 1);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(gxw::StartDriver());
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(gxGetScreenScale(), c.scale);
    EXPECT_EQ(err.find("GX_SCALE=") != std::string::npos, c.said) << err;
  }
  // The environment belongs to the process, so a value left here would be seen by a later driver
  // start.
  unsetenv("GX_SCALE");
}

TEST_F(ScreenScale, OnlyOneToFourAndTheResolutionsFollow) {
  for (int32_t refused : {0, -1, 5, 100}) EXPECT_FALSE(gxSetScreenScale(refused)) << refused;
  EXPECT_EQ(gxGetScreenScale(), 1) << "a refused scale changes nothing";
  GXWNDCLASS cls{0, DefWindowProc, 0, nullptr, u"ScaleWindow"};
  // Nothing here unregisters the class, so when the tests are repeated in one process it is
  // already there.
  if (!gxClassExists(cls.className)) gxRegisterClass(&cls);
  const RECT r{0, 0, 100, 80};
  // One window, made at scale 1, serves the whole loop: its contexts have to follow the scale of
  // the moment, not the one it was created at.
  HWND window = gxCreateWindow(cls.className, u"", 0, &r, HWND(), 0, nullptr, nullptr);
  ASSERT_TRUE(window);
  for (int32_t scale : {1, 2, 3, 4}) {
    SCOPED_TRACE(scale);
    ASSERT_TRUE(gxSetScreenScale(scale));
    EXPECT_EQ(gxWindowDpi(), GX_SCREEN_DPI * scale);
    HDC screen = gxGetScreenDC();
    EXPECT_EQ(gxGetDeviceCaps(screen, GX_LOGPIXELSY), GX_SCREEN_DPI * scale);
    gxReleaseDC(HWND(), screen);
    HDC dc = gxGetDC(window);
    EXPECT_EQ(gxGetDeviceCaps(dc, GX_LOGPIXELSX), GX_SCREEN_DPI * scale);
    // An inch of design units is an inch of the screen, and a window
    // extent of the windows' resolution one unit a pixel.
    POINT inch{1200, 0};
    // A fresh context counts 1200 units to the inch, so at scale 2 the 1200 units become 192
    // pixels.
    gxLPtoDP(dc, &inch, 1);
    EXPECT_EQ(inch.x, GX_SCREEN_DPI * scale);
    // With the extent equal to the windows' resolution, units and pixels coincide: 40 stays 40 at
    // each scale, whereas a fixed extent of 96 would give 80 at scale 2.
    gxSetWindowExt(dc, gxWindowDpi(), gxWindowDpi(), nullptr);
    POINT p{40, 0};
    gxLPtoDP(dc, &p, 1);
    EXPECT_EQ(p.x, 40);
    gxReleaseDC(window, dc);
  }
  DestroyWindow(window);
}

// What a window's paint sees: the resolution of its context and a font of
// 10 points made from it, which is (10 x dpi / 72, rounded) pixels high.
struct Seen {
  int32_t dpi = 0;
  int32_t emHeight = 0;
  int32_t uiHeight = 0;
};
// Carries the results from PointsWindow to the test that causes the paint. The test clears it
// before each paint, so a paint that never came shows as zeros and not as the previous scale's
// values.
Seen g_seen;

LRESULT PointsWindow(HWND w, uint32_t msg, WPARAM wp, LPARAM lp) {
  if (msg != WM_PAINT) return DefWindowProc(w, msg, wp, lp);
  PAINTSTRUCT ps{};
  HDC dc = BeginPaint(w, &ps);
  g_seen.dpi = gxGetDeviceCaps(dc, GX_LOGPIXELSY);
  GXFONTSPEC spec{};
  // The resolution comes from the paint's own context, so the height follows whatever that context
  // reports: 10 x 192 / 72 is 26.67 and gives 27.
  spec.height = static_cast<uint16_t>(gxSMulDiv(10, g_seen.dpi, 72));
  const std::u16string face = GX_TEST_FACE;
  // Copies the name without its terminator; the zeroed spec supplies it, provided the name is
  // shorter than the field.
  std::copy(face.begin(), face.end(), spec.face);
  HFONT font = gxCreateFont(dc, &spec);
  GXFONTSPEC made{};
  // The height is read back from the font that was made, so the test checks the font itself and
  // not just the request.
  gxGetFontSpec(font, &made);
  g_seen.emHeight = made.height;
  gxDeleteFont(font);
  HFONT ui = gxCreateUIFont(dc);
  gxGetFontSpec(ui, &made);
  g_seen.uiHeight = made.height;
  gxDeleteFont(ui);
  EndPaint(w, &ps);
  return 0;
}

TEST_F(ScreenScale, APaintSeesTheWindowsResolutionSoPointsGrow) {
  GXWNDCLASS cls{0, PointsWindow, 0, nullptr, u"ScalePoints"};
  if (!gxClassExists(cls.className)) gxRegisterClass(&cls);
  const RECT r{0, 0, 60, 40};
  HWND window = gxCreateWindow(cls.className, u"", WS_VISIBLE, &r, HWND(), 0, nullptr, nullptr);
  ASSERT_TRUE(window);
  struct Case {
    int32_t scale, dpi, tenPoints, uiFont;
  };
  // Ten points go from 13 to 27, not 26, because rounding comes after the resolution is applied.
  // The interface font is 12 pixels times the scale.
  for (const Case c : {Case{1, 96, 13, 12}, Case{2, 192, 27, 24}, Case{3, 288, 40, 36}}) {
    SCOPED_TRACE(c.scale);
    ASSERT_TRUE(gxSetScreenScale(c.scale));
    HDC target = gxGetDIBDC(60, 40);
    g_seen = Seen{};
    gxTestPaintInto(window, target);
    EXPECT_EQ(g_seen.dpi, c.dpi);
    EXPECT_EQ(g_seen.emHeight, c.tenPoints);
    EXPECT_EQ(g_seen.uiHeight, c.uiFont);
    gxDeleteDC(target);
  }
  DestroyWindow(window);
}

constexpr uint32_t kDialog = 47300;
const GXDLGCONTROL kControls[] = {
    {IDOK, u"BUTTON", u"OK", WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON, 8, 60, 40, 14},
    {20, u"BUTTON", u"Borders", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, 8, 8, 80, 10},
};
const GXDLGTEMPLATE kTemplates[] = {{kDialog, u"Scaled", 100, 80, kControls, 2}};

LRESULT DialogProc(HWND, uint32_t, WPARAM, LPARAM) { return 0; }

TEST_F(ScreenScale, ADialogAndItsControlsAreTwiceTheSizeAtTwo) {
  gxRegisterDialogTemplates(gxSysRes(), kTemplates, 1);
  // Results go out through pointers because ASSERT_TRUE needs a function returning void. A failed
  // ASSERT leaves only the lambda; the rectangles then stay zero and the size checks below fail.
  auto open = [](int32_t scale, RECT* frame, RECT* ok, RECT* box) {
    gxSetScreenScale(scale);
    HWND d = gxCreateDialogParam(gxSysRes(), kDialog, HWND(), DialogProc, 0, 0);
    ASSERT_TRUE(d);
    GetClientRect(d, frame);
    int32_t n = 0;
    const HWND* children = gxGetChildren(d, &n);
    for (int32_t i = 0; i < n; ++i)
      if (gxGetWindowId(children[i]) == IDOK) GetWindowRect(children[i], ok);  // in the dialog's client area
    // gxCheckBoxRect is given no window, so it has to be called while the wanted scale is still
    // set.
    const RECT whole{0, 0, 160, 20};
    *box = gxCheckBoxRect(&whole);
    DestroyWindow(d);
  };
  RECT frame1{}, ok1{}, box1{}, frame2{}, ok2{}, box2{};
  open(1, &frame1, &ok1, &box1);
  open(2, &frame2, &ok2, &box2);
  // Dialog units become pixels at 6/4 across and 13/8 down: 100 gives 150 and 80 gives 130.
  EXPECT_EQ(frame1.right, 150);
  EXPECT_EQ(frame1.bottom, 130);
  EXPECT_EQ(frame2.right, 2 * frame1.right);
  EXPECT_EQ(frame2.bottom, 2 * frame1.bottom);
  EXPECT_EQ(ok2.left, 2 * ok1.left);
  // By the same ratio the button's top of 60 units is 97.5 pixels. Exactly twice the first result
  // is asked for, so rounding must come before doubling: 195, the value doubled first, is odd and
  // would fail.
  EXPECT_EQ(ok2.top, 2 * ok1.top);
  EXPECT_EQ(ok2.right - ok2.left, 2 * (ok1.right - ok1.left));
  EXPECT_EQ(ok2.bottom - ok2.top, 2 * (ok1.bottom - ok1.top));
  EXPECT_EQ(box1.right - box1.left, GX_CHECK_BOX_SIZE);
  EXPECT_EQ(box2.right - box2.left, 2 * GX_CHECK_BOX_SIZE);
}

// A picture of command 31 at 16 pixels (red) and at 32 (blue); a strip of
// one 22-pixel button for it.
std::vector<uint16_t> TwoSizes() {
  // The leading word is the number of pictures that follow.
  std::vector<uint16_t> w{2};
  for (const auto& [side, gg] : {std::pair<uint16_t, uint16_t>{16, 0x0000}, {32, 0x00FF}}) {
    // Palette: 0 clear, 1 red (16) or blue (32).
    w.insert(w.end(), {side, side, 2, 0, 0, static_cast<uint16_t>(side == 16 ? 0xFFFF : 0xFF00), gg});
    // Four bits a pixel, four pixels a word: 0x1111 is four pixels of colour 1. Side 16 takes 4 x
    // 16 = 64 words, side 32 takes 8 x 32 = 256.
    w.insert(w.end(), static_cast<size_t>(side / 4) * side, 0x1111);
  }
  return w;
}
// Must stay above kEntries, which takes its size and data pointer during start-up in order of
// definition, and must not change afterwards, or that pointer would dangle.
const std::vector<uint16_t> kPicture = TwoSizes();
// The 31 is the command and also the id of the picture entry below, which ties the button to its
// picture; 600 is the id the test creates the strip by.
const uint16_t kStrip[] = {0, 1, 31, 1, 22, 22};
const GXRESENTRY kEntries[] = {{GXRES_WORDS, 600, std::size(kStrip), kStrip},
                               {GXRES_PICTURE, 31, static_cast<uint32_t>(kPicture.size()), kPicture.data()}};
const GXRESTABLE kTable{"screenscaletest", 2, kEntries};

LRESULT OwnerProc(HWND w, uint32_t m, WPARAM wp, LPARAM lp) { return DefWindowProc(w, m, wp, lp); }

TEST_F(ScreenScale, AStripButtonGrowsAndShowsTheDoubleSizedPicture) {
  const HINSTANCE before = gxGetAppRes();
  const HINSTANCE module = gxRegisterResources(&kTable);
  gxSetAppRes(module);
  GXWNDCLASS cls{0, OwnerProc, 0, nullptr, u"ScaleStripOwner"};
  if (!gxClassExists(cls.className)) gxRegisterClass(&cls);
  const RECT r{0, 0, 400, 200};
  HWND owner = gxCreateWindow(cls.className, u"", 0, &r, HWND(), 0, nullptr, nullptr);
  struct Case {
    int32_t scale, side, picture;
    COLORREF ink;
  };
  // A COLORREF keeps red in its low byte, so 0x0000FF is red and 0xFF0000 blue. Blue at scale 2
  // proves that the 32-pixel picture was chosen; the small one enlarged would be red.
  for (const Case c : {Case{1, 22, 16, 0x0000FF}, Case{2, 44, 32, 0xFF0000}}) {
    SCOPED_TRACE(c.scale);
    gxSetScreenScale(c.scale);
    HWND strip = gxCreateCtlStrip(module, owner, 600, 0);
    ASSERT_TRUE(strip);
    gxPositionCtlStrip(strip, 0, 0, 200, 60);
    gxShowCtlStrip(strip, 1);
    GXCTLPART part{};
    ASSERT_TRUE(gxGetCtlStripPart(strip, 31, &part));
    EXPECT_EQ(part.rect.right - part.rect.left, c.side);
    EXPECT_EQ(part.rect.bottom - part.rect.top, c.side);
    HDC dc = gxGetDIBDC(200, 60);
    gxTestPaintInto(strip, dc);
    // The picture centred on the button: its ink from the first pixel to
    // the last of its side, the button's face around it.
    const int32_t left = part.rect.left + (c.side - c.picture) / 2, top = part.rect.top + (c.side - c.picture) / 2;
    auto at = [&](int32_t x, int32_t y) { return gxGetPixel(dc, x, y) & 0xFFFFFF; };
    // The margin is (22 - 16) / 2 = 3 pixels at scale 1 and (44 - 32) / 2 = 6 at scale 2. The
    // checks take both end pixels of the diagonal and a pixel just outside each end.
    EXPECT_EQ(at(left, top), c.ink);
    EXPECT_EQ(at(left + c.picture - 1, top + c.picture - 1), c.ink);
    EXPECT_NE(at(left + c.picture, top + c.picture), c.ink);
    EXPECT_NE(at(left - 1, top), c.ink);
    gxDeleteDC(dc);
    DestroyWindow(strip);
  }
  DestroyWindow(owner);
  // The application's resources are shared by the process, so the module found at the start is put
  // back.
  gxSetAppRes(before);
}

TEST_F(ScreenScale, ACursorsPictureGrowsPixelByPixelWithItsHotSpot) {
  HCURSOR arrow = gxLoadCursor(nullptr, GX_IDC_ARROW);
  GXCURSORIMAGE one{}, two{};
  ASSERT_TRUE(gxCursorImage(arrow, &one));
  // A copy, because one.pixels belongs to the library and the comparison needs the scale 1 pixels
  // after the picture has been asked for again at scale 2.
  const std::vector<uint32_t> small(one.pixels, one.pixels + one.width * one.height);
  gxSetScreenScale(2);
  ASSERT_TRUE(gxCursorImage(arrow, &two));
  EXPECT_EQ(two.width, 2 * one.width);
  EXPECT_EQ(two.height, 2 * one.height);
  EXPECT_EQ(two.hotX, 2 * one.hotX);
  EXPECT_EQ(two.hotY, 2 * one.hotY);
  // Mismatches are counted, to give one failure and not one for each pixel. Halving the
  // coordinates maps each 2 x 2 block to one source pixel: (2,0), (3,0), (2,1) and (3,1) all
  // compare with (1,0).
  int32_t wrong = 0;
  for (int32_t y = 0; y < two.height; ++y)
    for (int32_t x = 0; x < two.width; ++x)
      wrong += two.pixels[y * two.width + x] != small[(y / 2) * one.width + x / 2];
  EXPECT_EQ(wrong, 0);
  gxSetScreenScale(1);
  ASSERT_TRUE(gxCursorImage(arrow, &one));
  EXPECT_EQ(one.width * one.height, static_cast<int32_t>(small.size())) << "back at 1: the picture as it was";
}

TEST_F(ScreenScale, ScrollBarsTakeTheirWidthAtTheScale) {
  GXWNDCLASS cls{0, DefWindowProc, 0, nullptr, u"ScaleBars"};
  if (!gxClassExists(cls.className)) gxRegisterClass(&cls);
  const RECT r{0, 0, 200, 100};
  for (int32_t scale : {1, 2}) {
    SCOPED_TRACE(scale);
    gxSetScreenScale(scale);
    // Made anew at each scale from the same rectangle, which is in device pixels and does not
    // grow; only the bars take more of it.
    HWND window = gxCreateWindow(cls.className, u"", WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, &r, HWND(), 0, nullptr, nullptr);
    RECT client{};
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 200 - GX_SCROLLBAR_SIZE * scale);
    EXPECT_EQ(client.bottom, 100 - GX_SCROLLBAR_SIZE * scale);
    DestroyWindow(window);
  }
}

// Paints far more than the 60 x 40 window so that the whole client area is white, leaving the
// caret as the only source of black pixels.
LRESULT WhiteWindow(HWND w, uint32_t msg, WPARAM wp, LPARAM lp) {
  if (msg != WM_PAINT) return DefWindowProc(w, msg, wp, lp);
  PAINTSTRUCT ps{};
  HDC dc = BeginPaint(w, &ps);
  const RECT all{0, 0, 1000, 1000};
  gxFillRect(dc, &all, gxGetStockBrush(0));
  EndPaint(w, &ps);
  return 0;
}

TEST_F(ScreenScale, TheSystemCaretIsAsWideAsAPixelAtTheScale) {
  GXWNDCLASS cls{0, WhiteWindow, 0, nullptr, u"ScaleCaret"};
  if (!gxClassExists(cls.className)) gxRegisterClass(&cls);
  const RECT r{0, 0, 60, 40};
  HWND window = gxCreateWindow(cls.className, u"", WS_VISIBLE, &r, HWND(), 0, nullptr, nullptr);
  SetFocus(window);
  for (int32_t scale : {1, 2}) {
    SCOPED_TRACE(scale);
    gxSetScreenScale(scale);
    // A caret of width 0 is the system's: inverted over the white client
    // area, it shows as black columns as wide as the scale.
    ASSERT_TRUE(gxCreateCaret(window, 0, 10));
    gxSetCaretPos(5, 5);
    gxShowCaret(window);
    HDC dc = gxGetDIBDC(60, 40);
    gxSetWindowExt(dc, GX_SCREEN_DPI, GX_SCREEN_DPI, nullptr);
    gxTestPaintInto(window, dc);
    int32_t dark = 0;
    // Row 8 crosses the caret, which starts at row 5 and is 10 high, so the dark pixels in it are
    // the caret's width: one at scale 1, two at scale 2.
    for (int32_t x = 0; x < 60; ++x) dark += (gxGetPixel(dc, x, 8) & 0xFFFFFF) == 0;
    EXPECT_EQ(dark, scale);
    gxDeleteDC(dc);
    gxDestroyCaret();
  }
  DestroyWindow(window);
}

}  // namespace
