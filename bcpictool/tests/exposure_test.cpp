// The exposure panel: an exposure on top of the picture's effects shown
// locked with its values, "Edit Exposure" rebuilding the picture below it,
// the panel's automatic levels, the commit that replaces the exposure on
// top, and the host's Cancel while an effect runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "../editor.h"
#include "../../bcbcc/tests/testpics.h"
#include "gxwin/dlgdraw.h"
#include "gxwin/frameui.h"
#include "gxwin/gxtest.h"
#include "gxwin/trackbar.h"

namespace {

using namespace pictool;

std::vector<int32_t> g_commands;  // ids of the WM_COMMANDs the host heard
std::vector<int32_t> g_codes;     // their notification codes
LRESULT HostProc(HWND w, uint32_t m, WPARAM wp, LPARAM lp) {
  if (m == WM_COMMAND) {
    g_commands.push_back(static_cast<int32_t>(wp & 0xFFFF));
    g_codes.push_back(static_cast<int32_t>(wp >> 16));
  }
  return DefWindowProc(w, m, wp, lp);
}

// The original: 256 by 4, its columns of distinct colours whose channels
// spread unevenly, so that each channel's levels differ.
uint8_t Red(int32_t x) { return uint8_t(x); }
uint8_t Green(int32_t x) { return uint8_t(x * x / 255); }
uint8_t Blue(int32_t x) { return uint8_t(255 - x / 2); }
uint8_t Gray(int32_t x) { return uint8_t(x * x / 255); }
uint32_t Colour(int32_t x) { return uint32_t(Red(x)) << 16 | uint32_t(Green(x)) << 8 | Blue(x); }

// What an input level of low..high makes of value v.
int32_t Level(int32_t v, int32_t low, int32_t high) {
  if (v < low) return 0;
  if (v > high) return 255;
  return high - low < 1 ? v : (v - low) * 255 / (high - low);
}

// The value at a share of the pixels from the top (or the bottom): the
// k-th largest (smallest) value, k the least count above the share.
int32_t ShareLevel(std::vector<int32_t> values, bool fromTop, double share) {
  std::sort(values.begin(), values.end());
  if (fromTop) std::reverse(values.begin(), values.end());
  const size_t k = static_cast<size_t>(share * double(values.size())) + 1;
  return values[k - 1];
}

constexpr uint32_t kGetCheck = 1242, kSetCheck = 1243, kSetPos = 1029;

class ExposurePanel : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gxPicToolInit(HINSTANCE()));
    // A settings store of its own, dropped unsaved: the balance setting.
    ASSERT_TRUE(gxCfgOpen(u"KVPICEXPOSURETEST"));
    if (!gxClassExists(u"ExposureTestHost")) {
      GXWNDCLASS c{};
      c.proc = HostProc;
      c.className = u"ExposureTestHost";
      gxRegisterClass(&c);
    }
    const RECT r{0, 0, 800, 520};
    host_ = gxCreateWindow(u"ExposureTestHost", u"", 0, &r, HWND(), 0, HINSTANCE(), nullptr);
    window_ = gxCreateWindow(u"BCPictureEditorClass", u"", 0x50000000u | 0x0D, &r, host_, 1002, HINSTANCE(), nullptr);
    ASSERT_TRUE(window_);
    e_ = EditorOf(window_);
    ASSERT_NE(e_, nullptr);
    EditorOptions o{0, 0, 3};
    SendMessage(window_, kMsgSetOptions, 0, reinterpret_cast<LPARAM>(&o));
    original_ = bctest::WritePicture("ex_original.png", 256, 4, [](int32_t x, int32_t) { return Colour(x); });
    gray_ = bctest::WritePicture("ex_gray.png", 256, 4, [](int32_t x, int32_t) { return Gray(x) * 0x010101u; });
    // The designer's processed copy: not what the original becomes, so
    // that a picture rebuilt from the wrong file shows.
    processed_ = bctest::WritePicture("ex_processed.png", 256, 4, [](int32_t, int32_t) { return 0x808080u; });
    ASSERT_FALSE(original_.empty() || gray_.empty() || processed_.empty());
    gxWriteCfgInt(u"BC_PICTURE_EDITOR_SETTINGS", u"BC_ADJUST_COLOR", 1);
    g_commands.clear();
    g_codes.clear();
  }
  void TearDown() override {
    if (host_) DestroyWindow(host_);
    gxCfgClose(0);
  }
  // Loads a picture: the processed copy of `original` when one is given,
  // with its effects.
  void Load(const std::u16string& picture, const std::u16string& original, std::vector<GXPICEFFECT> effects,
            int32_t index) {
    GXPICEDITPIC r{};
    std::u16string p = picture, o = original;
    r.picturePath = p.data();
    r.originalPath = original.empty() ? nullptr : o.data();
    r.effectCount = static_cast<int32_t>(effects.size());
    r.effectIndex = index;
    r.effects = effects.empty() ? nullptr : effects.data();
    SendMessage(window_, kMsgLoad, 0, reinterpret_cast<LPARAM>(&r));
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (SendMessage(window_, kMsgIsLoading, 0, 0) && std::chrono::steady_clock::now() < limit) {
      gxPump();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    gxPump();
    ASSERT_TRUE(e_->HasBitmap());
  }
  void TouchUp() { SendMessage(window_, kMsgCommand, 0, 6); }
  HWND Control(int32_t id) { return bcBasicDialog::FindControl(window_, id); }
  void Press(int32_t id) { SendMessage(window_, WM_COMMAND, static_cast<WPARAM>(id | (5 << 16)), 0); }
  int32_t SliderPos(int32_t i) { return static_cast<int32_t>(SendMessage(e_->sliders_[i], GX_TBM_GETPOS, 0, 0)); }
  int32_t Check() { return static_cast<int32_t>(SendMessage(Control(118), kGetCheck, 0, 0)); }
  std::u16string Text(HWND w) {
    char16_t b[64] = {};
    GetWindowText(w, b, 64);
    return b;
  }
  GX_EFFECT_TYPE TypeAt(int32_t i) {
    return static_cast<bcBitmapEffect*>(e_->picture_->GetEffects()->Get(i))->GetType();
  }
  GXEXPOSURE ExposureAt(int32_t i) {
    GXEXPOSURE r{};
    static_cast<bcBitmapEffect*>(e_->picture_->GetEffects()->Get(i))->SetData(&r);
    return r;
  }
  // The panel's locked or open state, every control of it agreeing.
  void ExpectEditable(bool editable) {
    EXPECT_EQ(e_->panelEditable_, editable);
    EXPECT_EQ(Text(Control(138)), editable ? u"Auto Fix" : u"Edit Exposure");
    EXPECT_EQ(IsWindowEnabled(Control(138)) != 0, true);
    EXPECT_EQ(IsWindowEnabled(Control(118)) != 0, editable);
    for (int32_t i = 0; i < 2; ++i) {
      EXPECT_EQ(IsWindowEnabled(e_->sliders_[i]) != 0, editable) << i;
      EXPECT_EQ(IsWindowEnabled(e_->sliderTitles_[i]) != 0, editable) << i;
      EXPECT_EQ(IsWindowEnabled(e_->sliderTops_[i]) != 0, editable) << i;
      EXPECT_EQ(IsWindowEnabled(e_->sliderBottoms_[i]) != 0, editable) << i;
    }
  }

  HWND host_{}, window_{};
  bcPictureEditor* e_ = nullptr;
  std::u16string original_, gray_, processed_;
};

TEST_F(ExposurePanel, AnExposureOnTopIsShownWithItsValuesAndLocked) {
  GXEXPOSURE plain{200, 255, 255, 255, 40, 0, 0, 0};
  GXEXPOSURE balanced{0, 180, 170, 160, 0, 30, 20, 10};
  struct Case {
    const char* name;
    std::vector<GXPICEFFECT> effects;
    int32_t index;
    int32_t setting;  // the stored balance setting
    bool locked;
    int32_t check, shadow, highlight;
  };
  const Case cases[] = {
      {"plain on top", {{GX_EFFECT_MIRROR_H, nullptr}, {GX_EFFECT_EXPOSURE, &plain}}, 2, 1, true, 0, 40, 200},
      {"balanced on top", {{GX_EFFECT_EXPOSURE, &balanced}}, 1, 0, true, 1, 30, 180},
      {"exposure below the top", {{GX_EFFECT_EXPOSURE, &plain}, {GX_EFFECT_MIRROR_H, nullptr}}, 2, 0, false, 0, 0, 255},
      {"exposure undone", {{GX_EFFECT_EXPOSURE, &plain}}, 0, 1, false, 1, 0, 255},
      {"no effects", {}, 0, 1, false, 1, 0, 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gxWriteCfgInt(u"BC_PICTURE_EDITOR_SETTINGS", u"BC_ADJUST_COLOR", c.setting);
    // Entering the panel with the picture loaded, and loading a picture
    // while the panel is shown, read it alike.
    for (const bool loadFirst : {true, false}) {
      SCOPED_TRACE(loadFirst ? "loaded, then the panel" : "the panel, then loaded");
      SendMessage(window_, kMsgCommand, 0, 1);  // back to the hand tool
      if (loadFirst) Load(processed_, original_, c.effects, c.index);
      TouchUp();
      if (!loadFirst) Load(processed_, original_, c.effects, c.index);
      ASSERT_EQ(e_->effect_, GX_EFFECT_EXPOSURE);
      ExpectEditable(!c.locked);
      EXPECT_EQ(Check(), c.check);
      EXPECT_EQ(SliderPos(0), c.shadow);
      EXPECT_EQ(SliderPos(1), c.highlight);
      // A dropped preview comes back to the values shown.
      EXPECT_EQ(e_->restoreShadow_, c.shadow);
      EXPECT_EQ(e_->restoreHighlight_, c.highlight);
      EXPECT_EQ(e_->restoreBalance_, c.check);
      EXPECT_EQ(e_->backup_, nullptr);
      EXPECT_FALSE(IsWindowEnabled(Control(102)));
    }
  }
}

TEST_F(ExposurePanel, EditExposureRebuildsThePictureBelowItAndSaveReplacesIt) {
  GXEXPOSURE plain{200, 255, 255, 255, 40, 0, 0, 0};
  Load(processed_, gray_, {{GX_EFFECT_MIRROR_H, nullptr}, {GX_EFFECT_EXPOSURE, &plain}}, 2);
  TouchUp();
  ExpectEditable(false);
  Press(138);
  ExpectEditable(true);
  ASSERT_NE(e_->backup_, nullptr);
  // The original with every effect but the top one: mirrored, no exposure.
  const int32_t xs[] = {0, 17, 100, 180, 255};
  for (int32_t x : xs)
    EXPECT_EQ(bctest::Pixel(e_->backup_->GetHandle(), x, 2), Gray(255 - x) * 0x010101u) << x;
  // The levels come from that picture: each column's gray four times in
  // each of red, green and blue, which the master counts all three.
  std::vector<int32_t> counts(256, 0);
  for (int32_t x = 0; x < 256; ++x) counts[Gray(x)] += 4;
  for (int32_t v : {0, 1, 64, 250, 255}) {
    EXPECT_EQ(e_->histograms_[0][v], 3 * counts[v]) << v;
    for (int32_t channel = 1; channel < 4; ++channel) EXPECT_EQ(e_->histograms_[channel][v], counts[v]) << v;
  }
  // The sliders moved: the new plain exposure previewed, then saved.
  SendMessage(e_->sliders_[0], kSetPos, 1, 60);
  SendMessage(e_->sliders_[1], kSetPos, 1, 220);
  e_->ExposureFromSliders();
  ASSERT_TRUE(e_->previewPending_);
  Press(102);
  ASSERT_EQ(e_->picture_->GetEffectIndex(), 2);
  ASSERT_EQ(e_->picture_->GetEffects()->GetSize(), 2);
  EXPECT_EQ(TypeAt(0), GX_EFFECT_MIRROR_H);
  ASSERT_EQ(TypeAt(1), GX_EFFECT_EXPOSURE);
  EXPECT_EQ(ExposureAt(1).masterHigh, 220);
  EXPECT_EQ(ExposureAt(1).masterLow, 60);
  EXPECT_EQ(e_->backup_, nullptr);
  EXPECT_TRUE(e_->touchUpAccepted_);
  EXPECT_NE(std::find(g_codes.begin(), g_codes.end(), kNotifyCommitted), g_codes.end());
  for (int32_t x : xs) {
    const int32_t v = Level(Gray(255 - x), 60, 220);
    EXPECT_EQ(bctest::Pixel(e_->working_->GetHandle(), x, 2), uint32_t(v) * 0x010101u) << x;
  }
}

TEST_F(ExposurePanel, AutoFixTakesTheLevelsAtOnePercentOfThePixels) {
  for (const bool balanced : {false, true}) {
    SCOPED_TRACE(balanced ? "balanced" : "plain");
    Load(original_, u"", {}, 0);
    TouchUp();
    SendMessage(Control(118), kSetCheck, balanced ? 1 : 0, 0);
    Press(138);
    std::vector<int32_t> master, red, green, blue;
    for (int32_t x = 0; x < 256; ++x)
      for (int32_t y = 0; y < 4; ++y) {
        // The master levels count every channel's value.
        master.insert(master.end(), {Red(x), Green(x), Blue(x)});
        red.push_back(Red(x));
        green.push_back(Green(x));
        blue.push_back(Blue(x));
      }
    const double share = 0.010;
    GXEXPOSURE want{};
    if (balanced) {
      want.redHigh = ShareLevel(red, true, share);
      want.greenHigh = ShareLevel(green, true, share);
      want.blueHigh = ShareLevel(blue, true, share);
      want.redLow = ShareLevel(red, false, share);
      want.greenLow = ShareLevel(green, false, share);
      want.blueLow = ShareLevel(blue, false, share);
    } else {
      want.masterHigh = ShareLevel(master, true, share);
      want.masterLow = ShareLevel(master, false, share);
    }
    const GXEXPOSURE& got = e_->exposure_[0];
    EXPECT_EQ((std::vector<int32_t>{got.masterHigh, got.redHigh, got.blueHigh, got.greenHigh, got.masterLow,
                                    got.redLow, got.blueLow, got.greenLow}),
              (std::vector<int32_t>{want.masterHigh, want.redHigh, want.blueHigh, want.greenHigh, want.masterLow,
                                    want.redLow, want.blueLow, want.greenLow}));
    EXPECT_EQ(e_->variant_, 0);
    EXPECT_EQ(SliderPos(0), balanced ? want.redLow : want.masterLow);
    EXPECT_EQ(SliderPos(1), balanced ? want.redHigh : want.masterHigh);
    EXPECT_TRUE(e_->previewPending_);
    EXPECT_TRUE(IsWindowEnabled(Control(102)));
    Press(102);
    ASSERT_EQ(e_->picture_->GetEffectIndex(), 1);
    for (int32_t x : {0, 3, 90, 200, 252, 255}) {
      uint32_t expect = 0;
      if (balanced) {
        expect = uint32_t(Level(Red(x), want.redLow, want.redHigh)) << 16 |
                 uint32_t(Level(Green(x), want.greenLow, want.greenHigh)) << 8 |
                 uint32_t(Level(Blue(x), want.blueLow, want.blueHigh));
      } else {
        expect = uint32_t(Level(Red(x), want.masterLow, want.masterHigh)) << 16 |
                 uint32_t(Level(Green(x), want.masterLow, want.masterHigh)) << 8 |
                 uint32_t(Level(Blue(x), want.masterLow, want.masterHigh));
      }
      EXPECT_EQ(bctest::Pixel(e_->working_->GetHandle(), x, 1), expect) << x;
    }
    // Committed, the exposure on top is read back locked with its values.
    SendMessage(window_, kMsgCommand, 0, 1);
    TouchUp();
    ExpectEditable(false);
    EXPECT_EQ(Check(), balanced ? 1 : 0);
    EXPECT_EQ(SliderPos(0), balanced ? want.redLow : want.masterLow);
    EXPECT_EQ(SliderPos(1), balanced ? want.redHigh : want.masterHigh);
    SendMessage(window_, kMsgCommand, 0, 1);
  }
}

TEST_F(ExposurePanel, EditingAnExposureAppliedInThisVisitKeepsTheEffectBelowIt) {
  Load(processed_, gray_, {{GX_EFFECT_MIRROR_H, nullptr}}, 1);
  TouchUp();
  SendMessage(Control(118), kSetCheck, 0, 0);
  Press(138);  // automatic levels
  Press(102);
  ASSERT_EQ(e_->picture_->GetEffects()->GetSize(), 2);
  ASSERT_EQ(e_->lastApplied_, GX_EFFECT_EXPOSURE);
  // The panel made again for the picture (another kind, then exposure):
  // the exposure just applied is on top and locked.
  SendMessage(window_, kMsgCommand, 0, 7);
  TouchUp();
  ExpectEditable(false);
  Press(138);  // Edit Exposure
  SendMessage(e_->sliders_[0], kSetPos, 1, 10);
  SendMessage(e_->sliders_[1], kSetPos, 1, 128);
  e_->ExposureFromSliders();
  Press(102);
  ASSERT_EQ(e_->picture_->GetEffects()->GetSize(), 2);
  EXPECT_EQ(TypeAt(0), GX_EFFECT_MIRROR_H);
  EXPECT_EQ(ExposureAt(1).masterHigh, 128);
  EXPECT_EQ(ExposureAt(1).masterLow, 10);
  EXPECT_EQ(bctest::Pixel(e_->working_->GetHandle(), 0, 0), uint32_t(Level(Gray(255), 10, 128)) * 0x010101u);
  EXPECT_EQ(bctest::Pixel(e_->working_->GetHandle(), 200, 0), uint32_t(Level(Gray(55), 10, 128)) * 0x010101u);
}

// "Edit Exposure" on a picture that has no original of its own (a first
// edit): the picture below the exposure is the file read again with the
// turn and crop the picture has now, then its effects but the top one;
// it is what was shown before the exposure was applied.
TEST_F(ExposurePanel, EditExposureWithoutAnOriginalKeepsTheTurnAndTheCrop) {
  struct Case {
    const char* name;
    int32_t cropLeft, cropRight;  // the record's margins, 1/10000
    bool turn, flip;              // done in this visit
  };
  const Case cases[] = {
      {"turned a quarter and mirrored here", 0, 0, true, true},
      {"cropped by its record", 2500, 2500, false, false},
      {"cropped by its record, then turned", 1000, 3000, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SendMessage(window_, kMsgCommand, 0, 1);
    GXPICEDITPIC r{};
    std::u16string path = original_;
    r.picturePath = path.data();
    r.cropLeft = c.cropLeft;
    r.cropRight = c.cropRight;
    SendMessage(window_, kMsgLoad, 0, reinterpret_cast<LPARAM>(&r));
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (SendMessage(window_, kMsgIsLoading, 0, 0) && std::chrono::steady_clock::now() < limit) {
      gxPump();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    gxPump();
    ASSERT_TRUE(e_->HasBitmap());
    if (c.turn) Press(6);
    if (c.flip) SendMessage(window_, kMsgFlipHorizontal, 0, 0);
    const pBITMAPHANDLE shown = e_->working_->GetHandle();
    const int32_t w = shown->Width, h = shown->Height;
    std::vector<uint32_t> before;
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) before.push_back(bctest::Pixel(shown, x, y));
    TouchUp();
    SendMessage(Control(118), kSetCheck, 0, 0);
    Press(138);
    Press(102);
    SendMessage(window_, kMsgCommand, 0, 1);
    TouchUp();
    ExpectEditable(false);
    Press(138);
    ASSERT_NE(e_->backup_, nullptr);
    const pBITMAPHANDLE below = e_->backup_->GetHandle();
    ASSERT_EQ(below->Width, w);
    ASSERT_EQ(below->Height, h);
    int32_t differ = 0;
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) differ += bctest::Pixel(below, x, y) != before[size_t(y) * w + x];
    EXPECT_EQ(differ, 0);
  }
}

// Damaged input through the panel's doors: an exposure record with levels
// no slider can show, and an original cut short so that the picture below
// the exposure cannot be made. Nothing hangs or crashes; the sliders show
// levels within their range; a picture that cannot be rebuilt stays locked
// with its exposure, which OK keeps.
TEST_F(ExposurePanel, HostileLevelsAndAnOriginalCutShort) {
  std::u16string cut = bctest::TempPath("ex_cut.png");
  {
    // The first 60 bytes of a good file.
    std::FILE* in = std::fopen(std::string(original_.begin(), original_.end()).c_str(), "rb");
    ASSERT_NE(in, nullptr);
    char head[60] = {};
    const size_t n = std::fread(head, 1, sizeof head, in);
    std::fclose(in);
    std::FILE* out = std::fopen(std::string(cut.begin(), cut.end()).c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fwrite(head, 1, n, out);
    std::fclose(out);
  }
  struct Case {
    const char* name;
    GXEXPOSURE levels;
    bool cutShort;
  };
  const Case cases[] = {
      {"the largest values", {INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX}, false},
      {"the smallest values", {INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN}, false},
      {"plain, low above high", {10, 255, 255, 255, 200, 0, 0, 0}, false},
      {"balanced beyond the range", {0, 300, -4, 999, 0, -300, 256, 70000}, false},
      {"all zero", {}, false},
      {"the original cut short", {200, 255, 255, 255, 40, 0, 0, 0}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SendMessage(window_, kMsgCommand, 0, 1);
    GXEXPOSURE levels = c.levels;
    Load(processed_, c.cutShort ? cut : original_, {{GX_EFFECT_EXPOSURE, &levels}}, 1);
    TouchUp();
    ExpectEditable(false);
    for (int32_t i = 0; i < 2; ++i) {
      EXPECT_GE(SliderPos(i), 0) << i;
      EXPECT_LE(SliderPos(i), 255) << i;
    }
    Press(138);  // Edit Exposure
    if (c.cutShort) {
      // Nothing to edit from: locked as it was, and OK keeps the exposure.
      ExpectEditable(false);
      EXPECT_EQ(e_->backup_, nullptr);
      Press(134);
      GXPICEDITPIC save{};
      std::u16string path = bctest::TempPath("ex_cut_saved.png");
      save.picturePath = path.data();
      EXPECT_EQ(SendMessage(window_, kMsgSave, 0, reinterpret_cast<LPARAM>(&save)), 1);
      EXPECT_EQ(e_->picture_->GetEffectIndex(), 1);
      EXPECT_EQ(ExposureAt(0).masterHigh, 200);
      continue;
    }
    ExpectEditable(true);
    // A slider moved and the preview dropped: the sliders come back within
    // their range.
    SendMessage(e_->sliders_[0], kSetPos, 1, 30);
    e_->ExposureFromSliders();
    Press(104);
    for (int32_t i = 0; i < 2; ++i) {
      EXPECT_GE(SliderPos(i), 0) << i;
      EXPECT_LE(SliderPos(i), 255) << i;
    }
    Press(138);  // Auto Fix, then saved: one exposure, levels within 0-255
    Press(102);
    ASSERT_EQ(e_->picture_->GetEffects()->GetSize(), 1);
    const GXEXPOSURE got = ExposureAt(0);
    for (int32_t v : {got.masterHigh, got.redHigh, got.blueHigh, got.greenHigh, got.masterLow, got.redLow, got.blueLow,
                      got.greenLow}) {
      EXPECT_GE(v, 0);
      EXPECT_LE(v, 255);
    }
  }
}

// A turn while an exposure is open for editing: the picture below it was
// read before the turn, so the panel is made again for the turned picture
// (the exposure on top locked, nothing below it kept) and what is saved
// afterwards keeps the turn.
TEST_F(ExposurePanel, ATurnWhileEditingAnExposureIsKept) {
  GXEXPOSURE plain{200, 255, 255, 255, 40, 0, 0, 0};
  Load(processed_, gray_, {{GX_EFFECT_EXPOSURE, &plain}}, 1);
  TouchUp();
  Press(138);  // Edit Exposure
  ASSERT_NE(e_->backup_, nullptr);
  Press(6);  // a quarter turn
  EXPECT_EQ(e_->backup_, nullptr);
  ExpectEditable(false);
  Press(138);  // Edit Exposure again, on the turned picture
  ASSERT_NE(e_->backup_, nullptr);
  EXPECT_EQ(e_->backup_->GetHandle()->Width, 4);
  SendMessage(e_->sliders_[0], kSetPos, 1, 60);
  SendMessage(e_->sliders_[1], kSetPos, 1, 220);
  e_->ExposureFromSliders();
  Press(102);
  ASSERT_EQ(e_->picture_->GetEffects()->GetSize(), 1);
  EXPECT_EQ(ExposureAt(0).masterHigh, 220);
  EXPECT_EQ(e_->working_->GetHandle()->Width, 4);
  EXPECT_EQ(e_->working_->GetHandle()->Height, 256);
}

// The automatic levels against a small model of their own over random
// pictures: a channel's high is the value at which more than 1 % of its
// values lie at or above it (its low likewise from below), counted in
// whole numbers; the master channel pools the red, green and blue values
// of every pixel, which it also levels alike. What the picture-edit record
// stores and what the picture becomes are both checked.
TEST_F(ExposurePanel, AutoFixMatchesAModelOfTheLevelsOverRandomPictures) {
  const uint32_t fresh = static_cast<uint32_t>(std::random_device{}());
  std::printf("fresh seed %u\n", fresh);
  // The level where more than n / 100 of the values lie beyond it.
  const auto model = [](std::vector<int32_t> values, bool fromTop) {
    std::sort(values.begin(), values.end());
    if (fromTop) std::reverse(values.begin(), values.end());
    return values[values.size() / 100];
  };
  int32_t pictureNo = 0;
  for (const uint32_t seed : {1u, 71u, fresh}) {
    std::mt19937 rng(seed);
    const auto pick = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng); };
    for (int32_t round = 0; round < 6; ++round) {
      const int32_t w = pick(1, 48), h = pick(1, 24);
      // Each channel in a band of its own, with a few values far outside
      // it, so that the 1 % cut falls within the band or on the strays.
      int32_t lo[3], hi[3];
      for (int32_t c = 0; c < 3; ++c) {
        lo[c] = pick(0, 200);
        hi[c] = pick(lo[c], 255);
      }
      const int32_t strays = pick(0, 4);  // in 100
      std::vector<uint32_t> pixels(size_t(w) * size_t(h));
      for (uint32_t& px : pixels) {
        px = 0;
        for (int32_t c = 0; c < 3; ++c) {
          const int32_t v = pick(0, 99) < strays ? pick(0, 255) : pick(lo[c], hi[c]);
          px = px << 8 | uint32_t(v);
        }
      }
      const bool balanced = pick(0, 1) == 1;
      SCOPED_TRACE("seed " + std::to_string(seed) + " round " + std::to_string(round) + ", " + std::to_string(w) +
                   " x " + std::to_string(h) + (balanced ? ", balanced" : ", plain"));
      const std::u16string path = bctest::WritePicture("ex_model" + std::to_string(pictureNo++ % 2) + ".png", w, h,
                                                       [&](int32_t x, int32_t y) { return pixels[size_t(y) * w + x]; });
      ASSERT_FALSE(path.empty());
      SendMessage(window_, kMsgCommand, 0, 1);
      Load(path, u"", {}, 0);
      TouchUp();
      SendMessage(Control(118), kSetCheck, balanced ? 1 : 0, 0);
      Press(138);
      Press(102);

      std::vector<int32_t> channel[3], pooled;
      for (uint32_t px : pixels)
        for (int32_t c = 0; c < 3; ++c) {
          channel[c].push_back(int32_t(px >> (16 - 8 * c) & 0xFF));
          pooled.push_back(channel[c].back());
        }
      // In the record's order: master, red, blue, green highs, then lows.
      int32_t want[8] = {};
      if (balanced) {
        want[1] = model(channel[0], true);
        want[2] = model(channel[2], true);
        want[3] = model(channel[1], true);
        want[5] = model(channel[0], false);
        want[6] = model(channel[2], false);
        want[7] = model(channel[1], false);
      } else {
        want[0] = model(pooled, true);
        want[4] = model(pooled, false);
      }
      GXPOOL* pool = vpCreatePool(1024, 1024, 4096, 1024, 1);
      GXPICEDITPIC record{};
      ASSERT_EQ(SendMessage(window_, kMsgFillResult, reinterpret_cast<WPARAM>(pool), reinterpret_cast<LPARAM>(&record)),
                1);
      ASSERT_EQ(record.effectCount, 1);
      ASSERT_EQ(record.effectIndex, 1);
      ASSERT_EQ(record.effects[0].type, GX_EFFECT_EXPOSURE);
      const auto* got = static_cast<const int32_t*>(record.effects[0].params);
      EXPECT_EQ(std::vector<int32_t>(got, got + 8), std::vector<int32_t>(want, want + 8));
      // The picture: each channel through its levels.
      for (int32_t i = 0; i < 8; ++i) {
        const int32_t x = pick(0, w - 1), y = pick(0, h - 1);
        const uint32_t px = pixels[size_t(y) * w + x];
        const int32_t highs[3] = {want[1], want[3], want[2]}, lows[3] = {want[5], want[7], want[6]};
        uint32_t expect = 0;
        for (int32_t c = 0; c < 3; ++c) {
          const int32_t v = int32_t(px >> (16 - 8 * c) & 0xFF);
          // A channel is levelled when its low is above 0 or its high
          // between 0 and 255.
          const int32_t low = balanced ? lows[c] : want[4], high = balanced ? highs[c] : want[0];
          const int32_t out = low > 0 || (high > 0 && high < 255) ? Level(v, low, high) : v;
          expect = expect << 8 | uint32_t(out);
        }
        EXPECT_EQ(bctest::Pixel(e_->working_->GetHandle(), x, y), expect) << x << ", " << y;
      }
      vpFreePool(pool);
    }
  }
}

// Clicks the editor's Cancel window when its posted message comes, which
// is while an effect is applied (the application pumps messages).
bcPictureEditor* g_cancelIn = nullptr;
bool g_clicked = false;
constexpr uint32_t kClickCancel = 0x7F01;
LRESULT ClickerProc(HWND w, uint32_t m, WPARAM wp, LPARAM lp) {
  if (m == kClickCancel && g_cancelIn && g_cancelIn->cancelWindow_) {
    int32_t count = 0;
    const HWND* children = gxGetChildren(g_cancelIn->cancelWindow_, &count);
    if (count == 1) {
      g_clicked = true;
      SendMessage(children[0], WM_LBUTTONDOWN, 1, 0);
      SendMessage(children[0], WM_LBUTTONUP, 0, 0);
    }
    return 0;
  }
  return DefWindowProc(w, m, wp, lp);
}

// An exposure on top unlocked with "Edit Exposure" is replaced by what the
// user commits, through whichever door: the panel's Save, the host's OK
// with a preview pending, or nothing at all (OK without a change keeps it
// as it was); an application cancelled half way keeps it too. The saved
// file always shows what the record says.
TEST_F(ExposurePanel, AnEditedExposureIsReplacedOnceWhicheverDoorCommitsIt) {
  if (!gxClassExists(u"ExposureTestClicker")) {
    GXWNDCLASS c{};
    c.proc = ClickerProc;
    c.className = u"ExposureTestClicker";
    gxRegisterClass(&c);
  }
  const RECT none{0, 0, 1, 1};
  const HWND clicker = gxCreateWindow(u"ExposureTestClicker", u"", 0, &none, HWND(), 0, HINSTANCE(), nullptr);
  ASSERT_TRUE(clicker);
  enum class Door { Save, HostOk, OkUnchanged, SaveCancelled, SaveCancelledThenAgain };
  struct Case {
    const char* name;
    Door door;
    bool replaced;  // the new levels on top; else the old exposure kept
  };
  const Case cases[] = {
      {"Save", Door::Save, true},
      {"the host's OK with the preview pending", Door::HostOk, true},
      {"OK without a change", Door::OkUnchanged, false},
      {"Save cancelled while applied", Door::SaveCancelled, false},
      {"Save cancelled, then pressed again", Door::SaveCancelledThenAgain, true},
  };
  GXEXPOSURE old{200, 255, 255, 255, 40, 0, 0, 0};
  const std::u16string out = bctest::TempPath("ex_saved.png");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SendMessage(window_, kMsgCommand, 0, 1);
    e_->confirm_ = 0;
    Load(processed_, gray_, {{GX_EFFECT_MIRROR_H, nullptr}, {GX_EFFECT_EXPOSURE, &old}}, 2);
    TouchUp();
    Press(138);  // Edit Exposure
    ASSERT_NE(e_->backup_, nullptr);
    if (c.door != Door::OkUnchanged) {
      SendMessage(e_->sliders_[0], kSetPos, 1, 60);
      SendMessage(e_->sliders_[1], kSetPos, 1, 220);
      e_->ExposureFromSliders();
      ASSERT_TRUE(e_->previewPending_);
    }
    g_clicked = false;
    const bool cancelled = c.door == Door::SaveCancelled || c.door == Door::SaveCancelledThenAgain;
    if (cancelled) {
      g_cancelIn = e_;
      PostMessage(clicker, kClickCancel, 0, 0);
    }
    if (c.door != Door::HostOk && c.door != Door::OkUnchanged) Press(102);
    g_cancelIn = nullptr;
    // The Cancel window was there to be pressed while the effect ran.
    EXPECT_EQ(g_clicked, cancelled);
    if (c.door == Door::SaveCancelledThenAgain) {
      // The panel is still open on the picture below the exposure: the
      // same levels previewed again (a slider moved away and back) and
      // saved.
      EXPECT_TRUE(e_->panelEditable_);
      SendMessage(e_->sliders_[0], kSetPos, 1, 61);
      e_->ExposureFromSliders();
      SendMessage(e_->sliders_[0], kSetPos, 1, 60);
      e_->ExposureFromSliders();
      ASSERT_TRUE(e_->previewPending_);
      Press(102);
    }
    if (c.door == Door::HostOk || c.door == Door::OkUnchanged) Press(134);
    // What the host does on OK: ask, then save.
    ASSERT_NE(SendMessage(window_, kMsgQueryClose, 0, 0), -1);
    GXPICEDITPIC save{};
    std::u16string path = out;
    save.picturePath = path.data();
    ASSERT_EQ(SendMessage(window_, kMsgSave, 0, reinterpret_cast<LPARAM>(&save)), 1);

    EXPECT_EQ(e_->picture_->GetEffectIndex(), 2);
    EXPECT_EQ(e_->picture_->GetEffects()->GetSize(), 2);
    if (e_->picture_->GetEffects()->GetSize() != 2 || TypeAt(1) != GX_EFFECT_EXPOSURE) {
      ADD_FAILURE() << "no exposure on top of the mirror";
      continue;
    }
    EXPECT_EQ(TypeAt(0), GX_EFFECT_MIRROR_H);
    EXPECT_EQ(ExposureAt(1).masterHigh, c.replaced ? 220 : 200);
    EXPECT_EQ(ExposureAt(1).masterLow, c.replaced ? 60 : 40);
    EXPECT_EQ(e_->history_.size(), 3u);
    bcBitmap saved;
    ASSERT_NE(saved.LoadBitmapW(out.c_str()), 0);
    for (int32_t x : {0, 17, 100, 180, 255}) {
      // Kept, the picture is the designer's processed copy as loaded.
      const uint32_t want = c.replaced ? uint32_t(Level(Gray(255 - x), 60, 220)) * 0x010101u : 0x808080u;
      EXPECT_EQ(bctest::Pixel(e_->working_->GetHandle(), x, 2), want) << x;
      EXPECT_EQ(bctest::Pixel(saved.GetHandle(), x, 2), want) << x;
    }
  }
  DestroyWindow(clicker);
}

TEST_F(ExposurePanel, HostCancelDropsThePreviewOnlyWhileAnEffectRuns) {
  for (const bool applying : {false, true}) {
    SCOPED_TRACE(applying ? "applying" : "idle");
    Load(original_, u"", {}, 0);
    TouchUp();
    Press(138);
    ASSERT_TRUE(e_->previewPending_);
    g_commands.clear();
    e_->applying_ = applying;
    Press(135);
    e_->applying_ = false;
    EXPECT_EQ(e_->previewPending_, !applying);
    EXPECT_EQ(e_->variant_, applying ? -1 : 0);
    // The host hears of its Cancel either way.
    EXPECT_EQ(g_commands, std::vector<int32_t>{135});
    SendMessage(window_, kMsgCommand, 0, 1);
  }
}

}  // namespace
