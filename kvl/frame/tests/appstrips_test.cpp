// The frame's seven control strips made from the designer's resources:
// their parts set up, laid out in a top row and a right-hand column, the
// notification strip at the bottom or after the align strip, no layout
// while one is missing, hiding, and the notification part.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "frame/appentry.h"
#include "doc/idleupdate.h"
#include "frame/appframe.h"
#include "frame/docservices.h"
#include "gxwin/gxtest.h"
#include "gxwin/ctlstrip.h"
#include "gxwin/frameui.h"
#include "gxwin/gxres.h"
#include "gxwin/icon.h"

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

// The strips' layout restated: the top row as tall as its tallest strip,
// the column as wide as its widest; the row from the left edge with the
// utilities at the right end; the column down the right edge, the
// notification strip at the bottom when that is below where it would
// follow the align strip. Returns what is left for the documents.
struct ModelStrip {
  SIZE size;
  RECT outer;
};
RECT ModelLayout(const ModelStrip* s, int32_t separator, RECT rect, RECT* place) {
  int32_t rowHeight = 0, columnWidth = 0;
  for (int32_t i = 0; i < 3; ++i) rowHeight = std::max<int32_t>(rowHeight, s[i].size.cy);
  for (int32_t i = 3; i < 7; ++i) columnWidth = std::max<int32_t>(columnWidth, s[i].size.cx);
  const int32_t top = rect.top + s[0].outer.top;
  int32_t left = rect.left + s[0].outer.left;
  place[0] = RECT{left, top, left + s[0].size.cx, top + rowHeight};
  left = place[0].right + separator + s[0].outer.right + s[1].outer.left;
  place[1] = RECT{left, top, left + s[1].size.cx, top + rowHeight};
  place[2] = RECT{rect.right - s[2].outer.right - s[2].size.cx, top, rect.right - s[2].outer.right, top + rowHeight};
  rect.top = top + rowHeight + s[0].outer.bottom;
  const int32_t right = rect.right - s[4].outer.right;
  int32_t y = rect.top;
  for (int32_t i = 3; i < 7; ++i) {
    y += s[i].outer.top;
    if (i == 6) y = std::max(y, rect.bottom - s[6].outer.bottom - s[6].size.cy);
    place[i] = RECT{right - columnWidth, y, right, y + s[i].size.cy};
    y = place[i].bottom + separator + s[i].outer.bottom;
  }
  rect.right = right - columnWidth - s[4].outer.left;
  return rect;
}

std::string Show(const RECT& r) {
  return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom) + ")";
}

// The layout against the model over random strip sizes, margins,
// separators and frames, down to frames smaller than the strips.
TEST(StripLayout, FollowsTheModelOverRandomSizesAndMargins) {
  std::mt19937 random(2110);
  auto pick = [&](int32_t low, int32_t high) { return std::uniform_int_distribution<int32_t>(low, high)(random); };
  for (int32_t round = 0; round < 2000; ++round) {
    APPSTRIPMEASURE in[APP_STRIPS]{};
    ModelStrip model[APP_STRIPS]{};
    for (int32_t i = 0; i < APP_STRIPS; ++i) {
      in[i].size = SIZE{pick(1, 400), pick(1, 400)};
      in[i].outer = RECT{pick(0, 6), pick(0, 6), pick(0, 6), pick(0, 6)};
      in[i].inner = RECT{pick(0, 4), pick(0, 4), pick(0, 4), pick(0, 4)};
      model[i] = ModelStrip{in[i].size, in[i].outer};
    }
    const int32_t separator = pick(0, 20);
    const RECT frame{pick(-50, 50), pick(-50, 50), pick(60, 2500), pick(60, 2500)};
    RECT got = frame;
    APPSTRIPLAYOUT lay{};
    ASSERT_EQ(appLayoutControlStrips(in, nullptr, separator, &got, &lay, nullptr), 1);
    RECT want[APP_STRIPS];
    const RECT left = ModelLayout(model, separator, frame, want);
    ASSERT_EQ(Show(got), Show(left)) << "round " << round;
    EXPECT_EQ(lay.topRowBottom, left.top);
    for (int32_t i = 0; i < APP_STRIPS; ++i) ASSERT_EQ(Show(lay.place[i]), Show(want[i])) << "round " << round << " strip " << i;
  }
}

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

// Sizes by hand from the resource: the font strip 848 x 22 (its parts'
// widths 120 + 270 + 40 + 3 x 22 + 40 + 110 + 88 + 22 + 48 + 22 with 2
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
    EXPECT_EQ(font.right - font.left, 848);
    EXPECT_EQ(object.left, 858);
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

// The designer's own strips in frames of random sizes, tall and short: the
// strips sit where the model puts them for the sizes they need.
TEST_F(FrameStrips, RandomFrameSizesPlaceTheStripsAsTheModelDoes) {
  ModelStrip model[APP_STRIPS]{};
  for (int32_t i = 0; i < APP_STRIPS; ++i) model[i] = ModelStrip{gxGetCtlStripSize(appControlStrip(i)), RECT{}};
  std::mt19937 random(1000);
  for (int32_t round = 0; round < 300; ++round) {
    const RECT frame{0, 0, std::uniform_int_distribution<int32_t>(200, 2400)(random),
                     std::uniform_int_distribution<int32_t>(100, 1800)(random)};
    RECT got = frame;
    ASSERT_EQ(appThemeControlStrips(&got), &got);
    RECT want[APP_STRIPS];
    const RECT left = ModelLayout(model, 10, frame, want);
    ASSERT_EQ(Show(got), Show(left)) << Show(frame);
    for (int32_t i = 0; i < APP_STRIPS; ++i) ASSERT_EQ(Show(Placed(i)), Show(want[i])) << Show(frame) << " strip " << i;
  }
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
  for (int32_t i = 0; i < APP_STRIPS; ++i) {
    EXPECT_FALSE(gxIsCtlStripShown(appControlStrip(i))) << i;
    EXPECT_FALSE(IsWindowVisible(appControlStrip(i))) << i;
  }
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
  for (int32_t i = 0; i < APP_STRIPS; ++i) {
    EXPECT_TRUE(gxIsCtlStripShown(appControlStrip(i))) << i;
    EXPECT_TRUE(IsWindowVisible(appControlStrip(i))) << i;
  }
}

// The status strip is made hidden with the strips and goes with them: a
// document showing the strips makes it the frame's status strip (busy or
// not), hiding them (the start page, a minimised document) leaves none.
// Its help part, page field and typing mode take the status texts.
TEST_F(FrameStrips, TheStatusStripGoesWithTheStrips) {
  const HWND status = appStatusStrip();
  ASSERT_TRUE(IsWindow(status));
  EXPECT_EQ(gxGetCtlStripID(status), APP_STATUS_STRIP);
  EXPECT_FALSE(gxIsCtlStripShown(status));
  EXPECT_EQ(mnhCurStatusStrip, HWND());
  const struct {
    int32_t show, leaveAlone;
    bool shown;
  } steps[] = {{1, 0, true}, {1, 0, true}, {0, 0, false}, {0, 0, false}, {1, 1, true}, {0, 1, false}};
  for (const auto& step : steps) {
    appShowControlStrips(step.show, step.leaveAlone);
    EXPECT_EQ(mnhCurStatusStrip, step.shown ? status : HWND()) << step.show << " " << step.leaveAlone;
    EXPECT_EQ(gxIsCtlStripShown(status), step.shown ? TRUE : FALSE) << step.show << " " << step.leaveAlone;
  }
  appShowControlStrips(1, 0);
  for (int32_t part : {1, 21077, 21078}) {
    EXPECT_EQ(gxSendCtlStrip(mnhCurStatusStrip, part, GXCTL_SETTEXT, 0, reinterpret_cast<LPARAM>(u"x")), 1) << part;
    GXCTLPART p{};
    ASSERT_TRUE(gxGetCtlStripPart(status, part, &p)) << part;
    EXPECT_EQ(p.kind, GXCTL_STATUS) << part;
    EXPECT_EQ(std::u16string(p.text), u"x") << part;
  }
  appDestroyControlStrips();
  EXPECT_EQ(mnhCurStatusStrip, HWND()) << "gone with the strips";
  EXPECT_EQ(appStatusStrip(), HWND());
}

// The user's switches (Show Control Strip, Show Status Strip) hold against
// the documents: switched off, a document coming forward shows neither its
// control strips nor the status strip; switched on again, both show while a
// document is active, and stay hidden while none is.
TEST_F(FrameStrips, SwitchedOffStripsStayHiddenWhenADocumentComesForward) {
  const HWND font = appControlStrip(0), status = appStatusStrip();
  struct Step {
    const char* what;
    void (*act)();
    bool strips, statusShown;
  };
  const Step steps[] = {
      {"a document active, the frame laid out",
       [] {
         appShowControlStrips(1, 0);
         RECT client{0, 0, 1400, 1000};
         appThemeControlStrips(&client);
       },
       true, true},
      {"control strips off", [] { appSwitchControlStrips(0); }, false, true},
      {"status strip off", [] { appSwitchStatusStrip(0); }, false, false},
      {"another document comes forward", [] { appShowControlStrips(0, 0); appShowControlStrips(1, 0); }, false, false},
      {"control strips on", [] { appSwitchControlStrips(1); }, true, false},
      {"status strip on", [] { appSwitchStatusStrip(1); }, true, true},
      {"the start page comes forward", [] { appShowControlStrips(0, 0); }, false, false},
      {"switched off and on meanwhile", [] { appSwitchControlStrips(0); appSwitchControlStrips(1); }, false, false},
      {"a document again", [] { appShowControlStrips(1, 0); }, true, true},
  };
  for (const Step& step : steps) {
    step.act();
    EXPECT_EQ(gxIsCtlStripShown(font) != 0, step.strips) << step.what;
    EXPECT_EQ(app::ControlStripsHidden() == 0, step.strips) << step.what;
    EXPECT_EQ(gxIsCtlStripShown(status) != 0, step.statusShown) << step.what;
  }
  gxPump();
  EXPECT_GT(g_relayouts, 0) << "the frame is laid out again as strips come and go";
}

// The strips coming back ask for the idle update of strips and menus:
// while they were hidden nothing went to them, and the selection may have
// changed since.
int32_t g_idleUpdates = 0;
TEST_F(FrameStrips, StripsShownAgainAreRefreshedWhenIdle) {
  auto* saved = winScheduleIdleUpdateHook;
  winScheduleIdleUpdateHook = [] { ++g_idleUpdates; };
  g_idleUpdates = 0;
  appShowControlStrips(0, 0);
  EXPECT_EQ(g_idleUpdates, 0);
  appShowControlStrips(1, 0);
  EXPECT_EQ(g_idleUpdates, 1);
  appShowControlStrips(1, 0);  // already shown
  EXPECT_EQ(g_idleUpdates, 1);
  winScheduleIdleUpdateHook = saved;
}

HWND g_clicked;
intptr_t g_value = 0;
// The mouse resting on an owner-drawn box of the strips shows its tip in
// the strip's words; the font name box has none.
TEST_F(FrameStrips, TheOwnerDrawnBoxesShowTheirTips) {
  const struct {
    int32_t slot, item;
    const char16_t* tip;  // null: no tip
  } cases[] = {
      {1, 4049, u"Border/Line Type"},          {1, 21071, u"Border/Line Thickness"},
      {0, 21064, u"Set the color of object"},  {1, 21067, u"Set the background color of object"},
      {1, 21072, u"Border/Line Color"},        {0, 21031, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    HWND strip = appControlStrip(c.slot);
    ASSERT_TRUE(strip);
    // Off every part first, then onto the box's middle.
    SendMessage(strip, WM_MOUSEMOVE, 0, MAKELPARAM(0x7FFF, 0x7FFF));
    const GXCTLPART p = Part(c.slot, c.item);
    const int32_t x = (p.rect.left + p.rect.right) / 2, y = (p.rect.top + p.rect.bottom) / 2;
    SendMessage(strip, WM_MOUSEMOVE, 0, MAKELPARAM(static_cast<uint16_t>(x), static_cast<uint16_t>(y)));
    const GXTESTTIP tip = gxTestTip();
    if (c.tip) {
      EXPECT_TRUE(tip.shown);
      EXPECT_EQ(tip.text, std::u16string(c.tip));
    } else {
      EXPECT_FALSE(tip.shown && tip.textId == static_cast<uint32_t>(c.item));
    }
    gxPopupHide();
  }
}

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

// Every button of the strips (each square of a group its own command) has
// its command's picture at 16 and 24 pixels and their double sizes, read
// from the strips' own resources.
TEST(FrameStripPictures, EveryButtonHasItsPictureAtEachSize) {
  const HINSTANCE module = gxRegisterResources(&gxres_kvl);
  int32_t buttons = 0;
  for (int32_t strip : {1000, 1001, 1002, 1003, 1004, 1005, 1006}) {
    const GXRESENTRY* e = gxFindResource(module, GXRES_WORDS, static_cast<uint32_t>(strip));
    ASSERT_NE(e, nullptr) << strip;
    const auto* w = static_cast<const uint16_t*>(e->data);
    ASSERT_EQ(e->count, 2u + 4u * w[1]) << strip;
    for (uint32_t i = 0; i < w[1]; ++i) {
      const uint16_t* part = w + 2 + 4 * i;  // id, kind, width, height
      const int32_t squares = part[1] == 2 ? part[2] / part[3] : part[1] == 1 ? 1 : 0;
      for (int32_t k = 0; k < squares; ++k, ++buttons) {
        const uint32_t command = part[0] + static_cast<uint32_t>(k);
        for (int32_t size : {16, 24, 32, 48}) EXPECT_EQ(gxPictureSize(module, command, size), size) << command;
      }
    }
  }
  EXPECT_GT(buttons, 0) << "the strips hold buttons";
}
