// The frame's seven control strips made from the designer's resources:
// their parts set up, laid out in a top row and a right-hand column, the
// notification strip at the bottom or after the align strip, no layout
// while one is missing, hiding, and the notification part.
#include <gtest/gtest.h>

#include <vector>

#include "frame/appentry.h"
#include "frame/appframe.h"
#include "gxwin/gxtest.h"
#include "gxwin/ctlstrip.h"
#include "gxwin/gxres.h"

extern const GXRESTABLE gxres_kvl;

namespace {

int32_t g_relayouts = 0;
LRESULT FrameProc(HWND w, uint32_t msg, WPARAM wp, LPARAM lp) {
  if (msg == 1132) ++g_relayouts;
  return DefWindowProc(w, msg, wp, lp);
}

class FrameStrips : public ::testing::Test {
 protected:
  void SetUp() override {
    module_ = gxRegisterResources(&gxres_kvl);
    GXWNDCLASS cls{0, FrameProc, 0, nullptr, u"StripTestFrame"};
    if (!gxClassExists(cls.className)) gxRegisterClass(&cls);
    const RECT r{0, 0, 1400, 1000};
    saved_ = mnhWndFrame;
    frame_ = gxCreateWindow(cls.className, u"", 0, &r, HWND(), 0, nullptr, nullptr);
    mnhWndFrame = frame_;
    ASSERT_EQ(appCreateControlStrips(module_), 1);
    gxPump();
    g_relayouts = 0;
  }
  void TearDown() override {
    appDestroyControlStrips();
    DestroyWindow(frame_);
    mnhWndFrame = saved_;
  }
  static RECT Placed(int32_t slot) {
    RECT r{};
    GetWindowRect(appControlStrip(slot), &r);
    return r;
  }
  static GXCTLPART Part(int32_t slot, int32_t item) {
    GXCTLPART p{};
    EXPECT_TRUE(gxGetCtlStripPart(appControlStrip(slot), item, &p)) << item;
    return p;
  }
  HINSTANCE module_{};
  HWND frame_, saved_;
};

TEST_F(FrameStrips, EachStripIsMadeFromItsResourceAndSetUp) {
  const int32_t ids[APP_STRIPS] = {1000, 1001, 1006, 1003, 1002, 1005, 1004};
  for (int32_t i = 0; i < APP_STRIPS; ++i) {
    EXPECT_EQ(gxGetCtlStripID(appControlStrip(i)), ids[i]);
    EXPECT_EQ(gxGetCtlStripCustomize(appControlStrip(i)), appStripCustomize);
  }
  EXPECT_EQ(Part(0, 21042).state, 1);
  // The font box 120 pixels in the resource, widened by 150.
  EXPECT_EQ(Part(0, 21031).rect.right - Part(0, 21031).rect.left, 270);
  EXPECT_EQ(Part(0, 21064).colour, 1);
  EXPECT_EQ(Part(1, 21067).colour, 1);
  EXPECT_EQ(Part(1, 21072).colour, 1);
  for (auto [slot, item] : {std::pair{0, 21065}, std::pair{1, 21066}}) {
    const GXCTLPART p = Part(slot, item);
    EXPECT_EQ(p.rangeSet, 1);
    EXPECT_EQ(p.rangeLow, 0);
    EXPECT_EQ(p.rangeHigh, 100);
    EXPECT_EQ(std::u16string(p.format), u"%d%%");
  }
  // Every part the strips' commands name is on a strip.
  for (int32_t item : {21030, 21031, 21032, 21033, 21034, 21035, 21036, 21042, 21064, 21065, 21066, 21067, 21068,
                       21069, 21070, 21071, 21072, 21075, 4046, 4047, 4048, 4049, 4050, 21004, 21013, 247, 507, 3797,
                       3804})
    EXPECT_TRUE(gxEnumCtlStripsForItem(item, HWND())) << item;
}

// Sizes by hand from the resource: the font strip 826 x 22 (its parts'
// widths 120 + 270 + 40 + 3 x 22 + 40 + 88 + 88 + 22 + 48 + 22 with 2
// between), the object strip 352, the utilities 46; the column 24 wide:
// zoom 76, tool 414 (16 buttons), align 206, notification 24 tall.
TEST_F(FrameStrips, TopRowAndRightColumnWithTheNotificationStripBelow) {
  struct Case {
    int32_t height;
    int32_t notifyTop;
  } cases[] = {
      {1000, 1000 - 24},               // room: at the bottom
      {600, 22 + 76 + 10 + 414 + 10 + 206 + 10},  // too short: right after the align strip
  };
  for (const Case& c : cases) {
    RECT r{0, 0, 1400, c.height};
    ASSERT_EQ(appThemeControlStrips(&r), &r);
    EXPECT_EQ(r.top, 22) << c.height;
    EXPECT_EQ(r.right, 1400 - 24) << c.height;
    EXPECT_EQ(r.bottom, c.height);
    const RECT font = Placed(0), object = Placed(1), utils = Placed(2);
    EXPECT_EQ(font.left, 0);
    EXPECT_EQ(font.right - font.left, 826);
    EXPECT_EQ(object.left, 836);
    EXPECT_EQ(object.right - object.left, 352);
    EXPECT_EQ(utils.right, 1400);
    EXPECT_EQ(utils.left, 1400 - 46);
    const int32_t tops[] = {22, 108, 532};
    for (int32_t slot = 3; slot <= 5; ++slot) {
      EXPECT_EQ(Placed(slot).top, tops[slot - 3]) << slot;
      EXPECT_EQ(Placed(slot).right, 1400) << slot;
    }
    EXPECT_EQ(Placed(6).top, c.notifyTop) << c.height;
    int32_t top = 0, rowBottom = 0;
    appStripBand(&top, &rowBottom);
    EXPECT_EQ(rowBottom, 22);
    for (int32_t i = 0; i < APP_STRIPS; ++i) EXPECT_TRUE(gxIsCtlStripShown(appControlStrip(i))) << i;
  }
  for (int32_t item : {4046, 4047, 4048}) EXPECT_EQ(Part(4, item).popupArrow[1], 1) << item;
}

TEST_F(FrameStrips, NothingIsLaidOutWhileAStripIsMissing) {
  RECT r{0, 0, 1400, 1000};
  appThemeControlStrips(&r);
  const RECT before = Placed(0);
  DestroyWindow(appControlStrip(5));
  RECT smaller{0, 0, 900, 700};
  appThemeControlStrips(&smaller);
  EXPECT_EQ(smaller.top, 0);
  EXPECT_EQ(smaller.right, 900);
  EXPECT_EQ(Placed(0).left, before.left);
  EXPECT_EQ(Placed(2).left, 1400 - 46);  // not moved for the narrower frame
}

TEST_F(FrameStrips, HidingTwiceChangesNothingTheSecondTime) {
  RECT r{0, 0, 1400, 1000};
  appThemeControlStrips(&r);
  appShowControlStrips(0, 0);
  gxPump();
  EXPECT_EQ(g_relayouts, 1);
  for (int32_t i = 0; i < APP_STRIPS; ++i) EXPECT_FALSE(gxIsCtlStripShown(appControlStrip(i))) << i;
  appShowControlStrips(0, 0);
  gxPump();
  EXPECT_EQ(g_relayouts, 1);
  // Hidden strips leave the whole client to the documents.
  RECT whole{0, 0, 1400, 1000};
  appThemeControlStrips(&whole);
  EXPECT_EQ(whole.top, 0);
  EXPECT_EQ(whole.right, 1400);
  // Shown again, but asked to leave the strips alone: only the flag.
  appShowControlStrips(1, 1);
  gxPump();
  EXPECT_EQ(g_relayouts, 2);
  EXPECT_FALSE(gxIsCtlStripShown(appControlStrip(0)));
  appThemeControlStrips(&whole);
  EXPECT_TRUE(gxIsCtlStripShown(appControlStrip(0)));
}

HWND g_clicked;
intptr_t g_value = 0;
void Clicked(HWND window, intptr_t value) {
  g_clicked = window;
  g_value = value;
}

TEST_F(FrameStrips, TheNotificationPartShowsItsIconAndCallsItsHandler) {
  appSetStripNotifier(13, Clicked, 77);
  EXPECT_EQ(gxCtlStripPartOverride(4050), 13);
  appInvokeStripNotifier(frame_);
  EXPECT_EQ(g_clicked, frame_);
  EXPECT_EQ(g_value, 77);
  appSetStripNotifier(-1, nullptr, 0);
  EXPECT_EQ(gxCtlStripPartOverride(4050), -1);
  g_value = 0;
  appInvokeStripNotifier(frame_);
  EXPECT_EQ(g_value, 0);
}

}  // namespace
