// The slide show over real picture files: stepping by keys and buttons
// (auto-repeat ignored, wrapping at both ends), play and stop with the
// timer, settings taking effect while playing, selection without a step,
// what it paints (the picture fitted in its area, the bottom bar, the
// caption) and how it closes, telling its owner once.
#include <gtest/gtest.h>

#include <vector>

#include "../editor.h"
#include "../../bcbcc/tests/testpics.h"
#include "gxwin/gdi.h"
#include "gxwin/gxtest.h"
#include "kvos/clock.h"

namespace {

struct Told {
  WPARAM user;
  int32_t code, value;
};
std::vector<Told> g_told;

LRESULT OwnerProc(HWND w, uint32_t m, WPARAM wp, LPARAM lp) {
  if (m == 1143) {
    const auto* n = reinterpret_cast<const GXSLIDESHOWNOTIFY*>(lp);
    g_told.push_back({wp, n->code, n->value});
    return 0;
  }
  return DefWindowProc(w, m, wp, lp);
}

constexpr uint32_t kRed = 0xE01010, kGreen = 0x10C020, kBlue = 0x2030D0;

class SlideShow : public ::testing::Test {
 protected:
  void SetUp() override {
    kvos::UseVirtualClock(1000);
    ASSERT_TRUE(gxPicToolInit(HINSTANCE()));
    if (!gxClassExists(u"SlideShowTestOwner")) {
      GXWNDCLASS c{};
      c.proc = OwnerProc;
      c.className = u"SlideShowTestOwner";
      gxRegisterClass(&c);
    }
    const RECT r{0, 0, 400, 300};
    owner_ = gxCreateWindow(u"SlideShowTestOwner", u"", 0, &r, HWND(), 0, HINSTANCE(), nullptr);
    paths_[0] = bctest::WritePicture("ss_red.png", 64, 48, [](int32_t, int32_t) { return kRed; });
    paths_[1] = bctest::WritePicture("ss_green.png", 48, 64, [](int32_t, int32_t) { return kGreen; });
    paths_[2] = bctest::WritePicture("ss_blue.png", 40, 40, [](int32_t, int32_t) { return kBlue; });
    const char16_t* captions[3] = {u"Red square", u"Green", nullptr};
    for (int32_t i = 0; i < 3; ++i) {
      records_[i] = GXPICBROWSEPIC{};
      records_[i].path = paths_[i].c_str();
      records_[i].name = captions[i];
    }
    g_told.clear();
  }
  void TearDown() override {
    if (IsWindow(show_)) DestroyWindow(show_);
    DestroyWindow(owner_);
    kvos::UseRealClock();
  }
  HWND Open(int32_t start = 0, BOOL play = 0, const GXSLIDESHOWSETTINGS* settings = nullptr) {
    // The records and their texts are the caller's: the show keeps its
    // own copies, so the caller may change or drop them at once.
    GXPICBROWSEPIC copy[3] = {records_[0], records_[1], records_[2]};
    std::u16string texts[3];
    for (int32_t i = 0; i < 3; ++i) {
      if (!copy[i].name) continue;
      texts[i] = copy[i].name;
      copy[i].name = texts[i].c_str();
    }
    show_ = gxCreateSlideShow(owner_, 77, copy, 3, start, play, settings);
    for (std::u16string& t : texts) t.assign(t.size(), u'x');
    return show_;
  }
  void Key(WPARAM key, int32_t repeat = 1) { SendMessage(show_, WM_KEYDOWN, key, repeat); }
  HWND Child(const char16_t* cls, intptr_t id = -1) {
    int32_t n = 0;
    const HWND* kids = gxGetChildren(show_, &n);
    for (int32_t i = 0; i < n; ++i) {
      char16_t name[32] = {};
      GetClassName(kids[i], name, 32);
      std::u16string a = name, b = cls;
      for (auto* t : {&a, &b})
        for (char16_t& ch : *t)
          if (ch >= u'a' && ch <= u'z') ch = char16_t(ch - u'a' + u'A');
      if (a == b && (id < 0 || gxGetWindowId(kids[i]) == id)) return kids[i];
    }
    return HWND();
  }
  int32_t Playing() { return static_cast<int32_t>(SendMessage(Child(u"BCBUTTON", 1), 1242, 0, 0)); }
  std::vector<int32_t> Steps() {
    std::vector<int32_t> v;
    for (const Told& t : g_told)
      if (t.code == 2) v.push_back(t.value);
    return v;
  }
  int32_t Closes() {
    int32_t n = 0;
    for (const Told& t : g_told) n += t.code == 1;
    return n;
  }
  // The show as the screen shows it.
  HDC Paint() {
    RECT c{};
    GetClientRect(show_, &c);
    HDC dc = gxGetDIBDC(c.right, c.bottom);
    // A colour the show never paints, so that what it leaves shows.
    HBRUSH unpainted = gxCreateSolidBrush(0x00FF00FF);
    gxFillRect(dc, &c, unpainted);
    gxDeleteBrush(unpainted);
    gxTestPaintInto(show_, dc);
    return dc;
  }

  HWND owner_{}, show_{};
  std::u16string paths_[3];
  GXPICBROWSEPIC records_[3];
};

TEST_F(SlideShow, ArrowKeysStepAndWrapIgnoringAutoRepeat) {
  ASSERT_TRUE(Open());
  // Held down, a key repeats with a count above 1: those are ignored.
  const struct {
    WPARAM key;
    int32_t repeat;
  } keys[] = {{39, 1}, {39, 2}, {39, 1}, {39, 1}, {37, 1}, {37, 3}, {37, 1}, {37, 1}, {38, 1}};
  for (const auto& k : keys) Key(k.key, k.repeat);
  EXPECT_EQ(Steps(), (std::vector<int32_t>{1, 2, 0, 2, 1, 0}));
  for (const Told& t : g_told) EXPECT_EQ(t.user, WPARAM(77));
  EXPECT_EQ(Playing(), 0);
}

TEST_F(SlideShow, SpacePlaysAtOnceAndTheTimerStepsUntilStopped) {
  ASSERT_TRUE(Open());
  GXSLIDESHOWSETTINGS s{};
  ASSERT_EQ(SendMessage(show_, 1026, 0, reinterpret_cast<LPARAM>(&s)), 1);
  // Without settings of its own the show takes 3.7 s and the standard
  // transitions.
  EXPECT_EQ(s.interval, 3700);
  EXPECT_EQ((std::vector<int32_t>{s.forward[0], s.forward[1], s.forward[2], s.backward[0], s.backward[1],
                                  s.backward[2]}),
            (std::vector<int32_t>{2001, 40, 10, 2000, 40, 10}));

  Key(32);  // stopped: a step forward at once, then playing
  EXPECT_EQ(Steps(), (std::vector<int32_t>{1}));
  EXPECT_EQ(Playing(), 1);
  kvos::AdvanceClock(3699);
  EXPECT_EQ(Steps().size(), 1u);
  kvos::AdvanceClock(1);
  EXPECT_EQ(Steps(), (std::vector<int32_t>{1, 2}));

  // New settings while playing restart the timer with their interval.
  s.interval = 500;
  ASSERT_EQ(SendMessage(show_, 1025, 0, reinterpret_cast<LPARAM>(&s)), 1);
  kvos::AdvanceClock(500);
  EXPECT_EQ(Steps(), (std::vector<int32_t>{1, 2, 0}));

  // A step by hand stops the show first.
  Key(39);
  EXPECT_EQ(Playing(), 0);
  kvos::AdvanceClock(5000);
  EXPECT_EQ(Steps(), (std::vector<int32_t>{1, 2, 0, 1}));

  Key(32);
  EXPECT_EQ(Playing(), 1);
  Key(32);  // playing: Space only stops
  EXPECT_EQ(Playing(), 0);
  EXPECT_EQ(Steps(), (std::vector<int32_t>{1, 2, 0, 1, 2}));
}

TEST_F(SlideShow, ButtonsStepPlayAndClose) {
  const GXSLIDESHOWSETTINGS s{1000, {1, 2, 3}, {4, 5, 6}};
  ASSERT_TRUE(Open(1, 1, &s));
  EXPECT_EQ(Playing(), 1);
  // Play (1), next (2), previous (3) click as a user would.
  const auto click = [&](intptr_t id) {
    HWND b = Child(u"BCBUTTON", id);
    ASSERT_TRUE(b) << id;
    SendMessage(b, WM_LBUTTONDOWN, 1, 0);
    SendMessage(b, WM_LBUTTONUP, 0, 0);
  };
  click(2);
  EXPECT_EQ(Playing(), 0);
  click(3);
  click(3);
  click(1);
  EXPECT_EQ(Playing(), 1);
  EXPECT_EQ(Steps(), (std::vector<int32_t>{2, 1, 0, 1}));
  // The full-screen show has its close button; it closes once the posted
  // close is handled.
  click(4);
  EXPECT_TRUE(IsWindow(show_));
  gxPump();
  EXPECT_FALSE(IsWindow(show_));
  EXPECT_EQ(Closes(), 1);
}

TEST_F(SlideShow, EveryWayOfClosingTellsTheOwnerOnce) {
  const struct {
    uint32_t message;
    WPARAM wParam;
  } ways[] = {{WM_KEYDOWN, 27}, {WM_CLOSE, 0}, {WM_LBUTTONDOWN, 1}, {WM_SYSCOMMAND, SC_CLOSE}};
  for (const auto& way : ways) {
    g_told.clear();
    ASSERT_TRUE(Open());
    SendMessage(show_, way.message, way.wParam, way.message == WM_KEYDOWN ? 1 : 0);
    gxPump();
    EXPECT_FALSE(IsWindow(show_)) << way.message;
    ASSERT_EQ(g_told.size(), 1u) << way.message;
    EXPECT_EQ(g_told[0].code, 1);
    EXPECT_EQ(g_told[0].value, 0);
  }
}

TEST_F(SlideShow, PaintsThePictureCentredWithItsCaptionAndTheBar) {
  ASSERT_TRUE(Open());
  RECT c{};
  GetClientRect(show_, &c);
  RECT display{};
  ASSERT_TRUE(gxGetDisplayRect(owner_, nullptr, &display));
  EXPECT_EQ(c.right, display.right - display.left);
  EXPECT_EQ(c.bottom, display.bottom - display.top);
  // Full screen: the picture area is the client less the 30-pixel bar.
  const int32_t cx = c.right / 2, cy = (c.bottom - 30) / 2;
  const auto colour = [](COLORREF bgr) { return (bgr & 0xFF) << 16 | (bgr & 0xFF00) | (bgr >> 16 & 0xFF); };
  HWND caption = Child(u"Static");
  ASSERT_TRUE(caption);
  char16_t text[64] = {};

  const uint32_t expected[3] = {kRed, kGreen, kBlue};
  const char16_t* captions[3] = {u"Red square", u"Green", u""};
  for (int32_t i = 0; i < 3; ++i) {
    HDC dc = Paint();
    // A picture smaller than its area keeps its size, centred.
    EXPECT_EQ(colour(gxGetPixel(dc, cx, cy)), expected[i]) << i;
    EXPECT_EQ(colour(gxGetPixel(dc, cx + 15, cy + 15)), expected[i]) << i;
    EXPECT_NE(colour(gxGetPixel(dc, cx + 40, cy)), expected[i]) << i;
    EXPECT_NE(colour(gxGetPixel(dc, cx, cy + 40)), expected[i]) << i;
    // The bar, in the dark grey of stock brush 5.
    EXPECT_EQ(colour(gxGetPixel(dc, 3, c.bottom - 2)), 0x808080u);
    gxDeleteDC(dc);
    GetWindowText(caption, text, 64);
    EXPECT_EQ(std::u16string(text), captions[i]) << i;
    Key(39);
  }
  // Selecting a picture shows it without a step being told.
  g_told.clear();
  EXPECT_EQ(SendMessage(show_, 1027, 3, 0), 0);
  EXPECT_EQ(SendMessage(show_, 1027, 1, 0), 1);
  GetWindowText(caption, text, 64);
  EXPECT_EQ(std::u16string(text), u"Green");
  HDC dc = Paint();
  EXPECT_EQ(colour(gxGetPixel(dc, cx, cy)), kGreen);
  gxDeleteDC(dc);
  EXPECT_TRUE(g_told.empty());
}

TEST_F(SlideShow, OneFileTurnedAndCroppedShowsEachForm) {
  // Left half red, right half blue.
  const std::u16string path = bctest::WritePicture("ss_halves.png", 40, 20, [](int32_t x, int32_t) {
    return x < 20 ? kRed : kBlue;
  });
  GXPICBROWSEPIC slides[3]{};
  for (GXPICBROWSEPIC& p : slides) p.path = path.c_str();
  slides[1].crop = RECT{5000, 0, 0, 0};  // the right half
  slides[2].rotation = 18000;            // upside down: blue on the left
  show_ = gxCreateSlideShow(owner_, 0, slides, 3, 0, 0, nullptr);
  ASSERT_TRUE(show_);
  RECT c{};
  GetClientRect(show_, &c);
  const int32_t cx = c.right / 2, cy = (c.bottom - 30) / 2;
  const auto colour = [](COLORREF bgr) { return (bgr & 0xFF) << 16 | (bgr & 0xFF00) | (bgr >> 16 & 0xFF); };
  const uint32_t left[3] = {kRed, kBlue, kBlue}, right[3] = {kBlue, kBlue, kRed};
  for (int32_t i = 0; i < 3; ++i) {
    HDC dc = Paint();
    EXPECT_EQ(colour(gxGetPixel(dc, cx - 6, cy)), left[i]) << i;
    EXPECT_EQ(colour(gxGetPixel(dc, cx + 5, cy)), right[i]) << i;
    gxDeleteDC(dc);
    Key(39);
  }
}

TEST_F(SlideShow, MissingPicturesAndAnEmptyShowPaintOnlyTheBackground) {
  const std::u16string missing = bctest::TempPath("ss_no_such_picture.png");
  GXPICBROWSEPIC gone{};
  gone.path = missing.c_str();
  show_ = gxCreateSlideShow(owner_, 0, &gone, 1, 0, 0, nullptr);
  ASSERT_TRUE(show_);
  HDC dc = Paint();
  RECT c{};
  GetClientRect(show_, &c);
  EXPECT_EQ(gxGetPixel(dc, c.right / 2, c.bottom / 2), 0xFFFFFFu);
  EXPECT_EQ(gxGetPixel(dc, c.right / 2, c.bottom - 2), 0xFFFFFFu);
  gxDeleteDC(dc);
  DestroyWindow(show_);

  show_ = gxCreateSlideShow(owner_, 0, nullptr, 0, 0, 0, nullptr);
  ASSERT_TRUE(show_);
  Key(39);
  Key(37);
  EXPECT_EQ(Steps(), (std::vector<int32_t>{0, 0}));
  dc = Paint();
  EXPECT_EQ(gxGetPixel(dc, c.right / 2, c.bottom / 2), 0xFFFFFFu);
  gxDeleteDC(dc);
}

}  // namespace
