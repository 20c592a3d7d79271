// The editor window on real picture files: loading on its thread, the
// history with undo and redo, flips and turns, the close question, saving;
// the zoom steps, the view geometry, crop constraints and margins, and the
// effect variants' tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

#include "../editor.h"
#include "../../bcbcc/tests/testpics.h"
#include "gxwin/droplist.h"
#include "gxwin/gxtest.h"

namespace {

using namespace pictool;

// A parent window that keeps the editor's notifications.
std::vector<int32_t> g_codes;
LRESULT HostProc(HWND w, uint32_t m, WPARAM wp, LPARAM lp) {
  if (m == WM_COMMAND) g_codes.push_back(static_cast<int32_t>(wp >> 16));
  return DefWindowProc(w, m, wp, lp);
}

class Editor : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gxPicToolInit(HINSTANCE()));
    if (!gxClassExists(u"PicToolTestHost")) {
      GXWNDCLASS c{};
      c.proc = HostProc;
      c.className = u"PicToolTestHost";
      gxRegisterClass(&c);
    }
    const RECT r{0, 0, 800, 520};
    host_ = gxCreateWindow(u"PicToolTestHost", u"", 0, &r, HWND(), 0, HINSTANCE(), nullptr);
    window_ = gxCreateWindow(u"BCPictureEditorClass", u"", 0x50000000u | 0x0D, &r, host_, 1002, HINSTANCE(), nullptr);
    ASSERT_TRUE(window_);
    e_ = EditorOf(window_);
    ASSERT_NE(e_, nullptr);
    EditorOptions o{0, 0, 3};  // no questions
    SendMessage(window_, kMsgSetOptions, 0, reinterpret_cast<LPARAM>(&o));
    g_codes.clear();
  }
  void TearDown() override {
    DestroyWindow(host_);
  }
  void Load(const std::u16string& path, GXPICEDITPIC* record = nullptr) {
    GXPICEDITPIC r{};
    std::u16string p = path;
    r.picturePath = p.data();
    SendMessage(window_, kMsgLoad, 0, reinterpret_cast<LPARAM>(record ? record : &r));
    Wait();
  }
  void Wait() {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (SendMessage(window_, kMsgIsLoading, 0, 0) && std::chrono::steady_clock::now() < limit) {
      gxPump();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    gxPump();
  }
  uint32_t At(int32_t x, int32_t y) { return bctest::Pixel(e_->working_->GetHandle(), x, y); }

  HWND host_{}, window_{};
  bcPictureEditor* e_ = nullptr;
};

// A picture whose pixels tell where they came from.
uint32_t Gradient(int32_t x, int32_t y) { return uint32_t(x * 4) << 16 | uint32_t(y * 4) << 8 | 0x40; }

TEST_F(Editor, LoadsOnItsThreadAndFitsTheView) {
  const auto path = bctest::WritePicture("pt_load.png", 60, 40, Gradient);
  Load(path);
  ASSERT_TRUE(e_->HasBitmap());
  EXPECT_EQ(e_->width_, 60);
  EXPECT_EQ(e_->height_, 40);
  EXPECT_EQ(e_->picture_->GetOriginalWidth(), 60);
  EXPECT_EQ(e_->history_, std::vector<std::u16string>{u"Original"});
  EXPECT_DOUBLE_EQ(e_->fitScale_, 1.0);
  EXPECT_EQ(SendMessage(window_, kMsgQueryClose, 0, 0), 0);
  int32_t size[2] = {};
  SendMessage(window_, kMsgPictureSize, 0, reinterpret_cast<LPARAM>(size));
  EXPECT_EQ(size[0], 60);
  EXPECT_EQ(size[1], 40);
}

TEST_F(Editor, DamagedOrMissingPicturesLeaveNoBitmap) {
  const std::u16string damaged = bctest::TempPath("pt_damaged.png");
  FILE* f = std::fopen(std::string(damaged.begin(), damaged.end()).c_str(), "wb");
  ASSERT_NE(f, nullptr);
  const unsigned char bytes[] = {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0, 0, 13, 'I', 'H', 'D', 'R', 0xFF, 0xFF};
  std::fwrite(bytes, 1, sizeof bytes, f);
  std::fclose(f);
  for (const std::u16string& path : {damaged, std::u16string(u"/nonexistent/pt.png"), std::u16string()}) {
    Load(path);
    EXPECT_FALSE(e_->HasBitmap());
    EXPECT_EQ(SendMessage(window_, kMsgQueryClose, 0, 0), 0);
    EXPECT_EQ(SendMessage(window_, kMsgUndo, 0, 0), 1);
    EXPECT_EQ(SendMessage(window_, kMsgFlipHorizontal, 0, 0), 0);
    EXPECT_TRUE(e_->history_.empty());
  }
}

TEST_F(Editor, LoadsRequestedWhileLoadingKeepOnlyTheNewest) {
  const auto a = bctest::WritePicture("pt_a.png", 30, 20, Gradient);
  const auto b = bctest::WritePicture("pt_b.png", 31, 21, Gradient);
  const auto c = bctest::WritePicture("pt_c.png", 32, 22, Gradient);
  for (const auto* p : {&a, &b, &c}) {
    GXPICEDITPIC r{};
    std::u16string s = *p;
    r.picturePath = s.data();
    SendMessage(window_, kMsgLoad, 0, reinterpret_cast<LPARAM>(&r));
  }
  Wait();
  ASSERT_TRUE(e_->HasBitmap());
  EXPECT_EQ(e_->width_, 32);
  EXPECT_EQ(std::u16string(e_->picture_->GetPath()), c);
}

TEST_F(Editor, FlipsCancelAndTheHistoryUndoesAndRedoes) {
  const auto path = bctest::WritePicture("pt_flip.png", 8, 6, Gradient);
  Load(path);
  const uint32_t corner = At(0, 0);
  EXPECT_EQ(SendMessage(window_, kMsgFlipHorizontal, 0, 0), 1);
  EXPECT_EQ(At(7, 0), corner);
  SendMessage(window_, kMsgFlipHorizontal, 0, 0);
  EXPECT_EQ(At(0, 0), corner);
  EXPECT_EQ(e_->history_.size(), 1u);  // two flips cancel
  SendMessage(window_, kMsgFlipHorizontal, 0, 0);
  SendMessage(window_, kMsgFlipVertical, 0, 0);
  SendMessage(window_, kMsgFlipHorizontal, 0, 0);
  EXPECT_EQ(e_->history_, (std::vector<std::u16string>{u"Original", u"Flip Horizontal", u"Flip Vertical",
                                                        u"Flip Horizontal"}));
  EXPECT_EQ(At(0, 5), corner);  // turned upside down only
  SendMessage(window_, kMsgUndo, 0, 0);
  EXPECT_EQ(e_->picture_->GetEffectIndex(), 2);
  EXPECT_EQ(At(7, 5), corner);
  EXPECT_EQ(e_->history_.size(), 4u);  // undone effects stay listed
  EXPECT_EQ(e_->historySelection_, 2);
  e_->GoToHistory(0);  // "Original": replayed from the file
  EXPECT_EQ(At(0, 0), corner);
  SendMessage(window_, kMsgUndo, 0, 0);  // nothing below the original
  EXPECT_EQ(e_->picture_->GetEffectIndex(), 0);
  e_->GoToHistory(3);
  EXPECT_EQ(At(0, 5), corner);
  SendMessage(window_, kMsgRedo, 0, 0);  // nothing above the top
  EXPECT_EQ(e_->picture_->GetEffectIndex(), 3);
  EXPECT_EQ(SendMessage(window_, kMsgQueryClose, 0, 0), 1);
}

// The history list control: what it shows follows the picture's stack and
// undo position; a choice in it (opened and picked with the mouse) moves
// the picture there; only that notification moves it.
TEST_F(Editor, TheHistoryListShowsTheStackAndAChoiceMovesThroughIt) {
  const HWND list = bcBasicDialog::FindControl(window_, kHistoryList);
  ASSERT_TRUE(list);
  const auto lines = [&] {
    GXDROPLISTINFO info{};
    EXPECT_TRUE(gxDropListInfo(list, &info));
    std::vector<std::u16string> out;
    for (int32_t i = 0; i < info.count; ++i) {
      char16_t text[64] = {};
      gxDropListItemText(list, i, text, 64);
      out.push_back(text);
    }
    return out;
  };
  const auto selected = [&] { return static_cast<int32_t>(SendMessage(list, GX_DLM_GETSEL, 0, 0)); };
  EXPECT_FALSE(IsWindowEnabled(list));  // nothing loaded yet
  EXPECT_TRUE(lines().empty());

  Load(bctest::WritePicture("pt_history.png", 8, 6, Gradient));
  const uint32_t corner = At(0, 0);
  EXPECT_TRUE(IsWindowEnabled(list));
  EXPECT_EQ(lines(), std::vector<std::u16string>{u"Original"});
  for (uint32_t m : {kMsgFlipHorizontal, kMsgFlipVertical, kMsgFlipHorizontal}) SendMessage(window_, m, 0, 0);
  const std::vector<std::u16string> stack{u"Original", u"Flip Horizontal", u"Flip Vertical", u"Flip Horizontal"};
  EXPECT_EQ(lines(), stack);
  EXPECT_EQ(selected(), 3);
  SendMessage(window_, kMsgUndo, 0, 0);
  EXPECT_EQ(lines(), stack);  // undone steps stay listed
  EXPECT_EQ(selected(), 2);
  SendMessage(window_, kMsgRedo, 0, 0);
  EXPECT_EQ(selected(), 3);

  // Opened with a click on its line, "Original" picked in the open list.
  GXDROPLISTINFO info{};
  ASSERT_TRUE(gxDropListInfo(list, &info));
  SendMessage(list, WM_LBUTTONDOWN, 1, MAKELPARAM(20, info.captionHeight / 2));
  ASSERT_TRUE(gxDropListInfo(list, &info));
  ASSERT_TRUE(info.open);
  SendMessage(list, WM_LBUTTONDOWN, 1, MAKELPARAM(20, info.shown.top + GX_DROPLIST_ROW_HEIGHT / 2));
  EXPECT_EQ(e_->picture_->GetEffectIndex(), 0);
  EXPECT_EQ(At(0, 0), corner);
  EXPECT_EQ(selected(), 0);

  // Another notification of the list moves nothing; a choice does.
  SendMessage(list, GX_DLM_SELECT, 2, 0);
  SendMessage(window_, WM_COMMAND, static_cast<WPARAM>(kHistoryList | (1u << 16)), 0);
  EXPECT_EQ(e_->picture_->GetEffectIndex(), 0);
  SendMessage(window_, WM_COMMAND, static_cast<WPARAM>(kHistoryList | (uint32_t(GX_DLN_CHOSEN) << 16)), 0);
  EXPECT_EQ(e_->picture_->GetEffectIndex(), 2);
  EXPECT_EQ(At(7, 5), corner);

  // The list goes with the tools and with the picture.
  SendMessage(window_, kMsgButtonClass, 0, 0);
  EXPECT_FALSE(IsWindowEnabled(list));
  SendMessage(window_, kMsgButtonClass, 1, 0);
  EXPECT_TRUE(IsWindowEnabled(list));
  Load(u"/nonexistent/pt_history.png");
  EXPECT_FALSE(IsWindowEnabled(list));
  EXPECT_TRUE(lines().empty());
}

TEST_F(Editor, RotationTurnsThePictureAndKeepsItOutOfTheHistory) {
  const auto path = bctest::WritePicture("pt_turn.png", 8, 6, Gradient);
  Load(path);
  const uint32_t topLeft = At(0, 0);
  SendMessage(window_, WM_COMMAND, 6 | (5u << 16), 0);  // rotate right
  EXPECT_EQ(e_->width_, 6);
  EXPECT_EQ(e_->height_, 8);
  EXPECT_EQ(At(5, 0), topLeft);  // clockwise: the top-left goes top-right
  EXPECT_EQ(e_->picture_->GetAngle(), 9000u);
  SendMessage(window_, WM_COMMAND, 5 | (5u << 16), 0);
  SendMessage(window_, WM_COMMAND, 5 | (5u << 16), 0);
  EXPECT_EQ(e_->picture_->GetAngle(), 27000u);
  EXPECT_EQ(e_->history_.size(), 1u);
}

TEST_F(Editor, SavingLeavesAnUnacceptedPreviewOut) {
  const auto path = bctest::WritePicture("pt_save.png", 16, 12, [](int32_t, int32_t) { return 0x804020u; });
  Load(path);
  SendMessage(window_, kMsgCommand, 0, 15);  // sepia
  e_->SelectVariant(3);
  EXPECT_TRUE(e_->previewPending_);
  std::u16string out = bctest::TempPath("pt_saved.png");
  GXPICEDITPIC save{};
  save.picturePath = out.data();
  save.quality = 5;
  ASSERT_EQ(SendMessage(window_, kMsgSave, 0, reinterpret_cast<LPARAM>(&save)), 1);
  bcBitmap saved;
  ASSERT_NE(saved.LoadBitmapW(out.c_str()), 0);
  EXPECT_EQ(bctest::Pixel(saved.GetHandle(), 3, 3), 0x804020u);
  EXPECT_EQ(e_->picture_->GetEffectIndex(), 0);
  // A save into a folder that does not exist fails.
  std::u16string bad = u"/nonexistent/folder/pt.png";
  save.picturePath = bad.data();
  EXPECT_EQ(SendMessage(window_, kMsgSave, 0, reinterpret_cast<LPARAM>(&save)), 0);
}

TEST_F(Editor, AppliedVariantsAreRecordedAndReapplyingAKindReplacesIt) {
  const auto path = bctest::WritePicture("pt_fx.png", 16, 12, [](int32_t, int32_t) { return 0x604020u; });
  Load(path);
  SendMessage(window_, kMsgCommand, 0, 10);  // colorize
  EXPECT_EQ(e_->tool_, kToolEffects);
  EXPECT_EQ(e_->mode_, kModePanel);
  e_->SelectVariant(7);
  SendMessage(window_, WM_COMMAND, 102 | (5u << 16), 0);
  // Variant 7 mixes the channels by thirds: red 0x60, green 0x40, blue 0x20.
  const auto mix = [](int r, int g, int b, int cr, int cg, int cb) {
    return int(std::lround((r * cr + g * cg + b * cb) / 1000.0));
  };
  const uint32_t gray = uint32_t(mix(0x60, 0x40, 0x20, 333, 333, 333)) << 16 |
                        uint32_t(mix(0x60, 0x40, 0x20, 334, 333, 334)) << 8 | uint32_t(mix(0x60, 0x40, 0x20, 333, 334, 333));
  EXPECT_EQ(At(5, 5), gray);
  EXPECT_EQ(e_->history_, (std::vector<std::u16string>{u"Original", u"Colorize"}));
  e_->SelectVariant(7);
  SendMessage(window_, WM_COMMAND, 102 | (5u << 16), 0);
  EXPECT_EQ(e_->history_.size(), 2u);  // replaced, not stacked
  EXPECT_EQ(At(5, 5), gray);
  EXPECT_EQ(g_codes.back(), kNotifyCommitted);
}

TEST_F(Editor, ButtonClassesAndTheToolStripBringBackTheMoveTool) {
  const auto path = bctest::WritePicture("pt_buttons.png", 30, 20, Gradient);
  Load(path);
  const auto enabled = [&](int32_t id) { return IsWindowEnabled(bcBasicDialog::FindControl(window_, id)) != 0; };
  const auto shown = [&](int32_t id) { return IsWindowVisible(bcBasicDialog::FindControl(window_, id)) != 0; };
  SendMessage(window_, kMsgCommand, 0, 4);  // crop
  ASSERT_EQ(e_->mode_, kModeCrop);
  // The zoom button follows its class only in the normal mode.
  EXPECT_EQ(SendMessage(window_, kMsgButtonClass, 0, 4), 1);
  EXPECT_TRUE(enabled(4));
  // Tools off: the move tool again, its buttons disabled.
  EXPECT_EQ(SendMessage(window_, kMsgButtonClass, 0x100, 0), 1);  // only the low byte counts
  EXPECT_EQ(e_->tool_, kToolHand);
  EXPECT_EQ(e_->mode_, kModeNormal);
  EXPECT_EQ(SendMessage(window_, kMsgGetCommand, 0, 0), 1);
  for (int32_t id = 8; id <= 12; ++id) EXPECT_FALSE(enabled(id)) << id;
  SendMessage(window_, kMsgButtonClass, 1, 0);
  for (int32_t id = 8; id <= 12; ++id) EXPECT_TRUE(enabled(id)) << id;
  SendMessage(window_, kMsgButtonClass, 0, 4);
  EXPECT_FALSE(enabled(4));
  SendMessage(window_, kMsgButtonClass, 0, 6);
  EXPECT_FALSE(enabled(6));
  EXPECT_TRUE(enabled(5));
  EXPECT_EQ(SendMessage(window_, kMsgButtonClass, 0, 7), 1);  // no such class: nothing

  SendMessage(window_, kMsgCommand, 0, 10);
  ASSERT_EQ(e_->mode_, kModePanel);
  EXPECT_EQ(SendMessage(window_, kMsgToolStrip, 0, 0), 1);
  EXPECT_EQ(e_->tool_, kToolHand);
  EXPECT_EQ(e_->mode_, kModeNormal);
  for (int32_t id : {3, 5, 8, 12}) EXPECT_FALSE(shown(id)) << id;
  SendMessage(window_, kMsgToolStrip, 1, 0);
  for (int32_t id : {3, 5, 8, 12}) EXPECT_TRUE(shown(id)) << id;
  // Options: a red-eye size outside small to large is taken as medium.
  EditorOptions o{0, 0, 9};
  SendMessage(window_, kMsgSetOptions, 0, reinterpret_cast<LPARAM>(&o));
  EditorOptions back{};
  SendMessage(window_, kMsgGetOptions, 0, reinterpret_cast<LPARAM>(&back));
  EXPECT_EQ(back.redEyeSize, 2);
}

TEST_F(Editor, AutoFixStretchesEachChannelAndIsKeptAsAnExposure) {
  // Grays 50 to 149, ten pixels each: at the share of level set 4
  // (0.004 + 4 x 0.002) the levels are 148 from the top and 51 from the
  // bottom in every channel.
  const auto path = bctest::WritePicture("pt_autofix.png", 100, 10, [](int32_t x, int32_t) {
    return uint32_t(50 + x) * 0x010101u;
  });
  Load(path);
  EXPECT_EQ(SendMessage(window_, kMsgAutoFix, 0, 0), 1);
  ASSERT_EQ(e_->history_, (std::vector<std::u16string>{u"Original", u"Exposure"}));
  for (int32_t x : {0, 1, 30, 50, 97, 98, 99}) {
    const int32_t in = 50 + x;
    const int32_t want = std::clamp(int32_t(std::lround((in - 51) * 255.0 / (148 - 51))), 0, 255);
    const uint32_t got = At(x, 5);
    for (int shift : {16, 8, 0}) EXPECT_NEAR(int((got >> shift) & 0xFF), want, 1) << x;
  }
  EXPECT_FALSE(e_->autoFixEnabled_);  // an exposure on top: no second fix
  EXPECT_EQ(g_codes.back(), kNotifyCommitted);
  // The record the dialog hands back carries the levels, master untouched.
  GXPOOL* pool = vpCreatePool(1024, 1024, 4096, 1024, 1);
  GXPICEDITPIC* record = static_cast<GXPICEDITPIC*>(vpAlloc(pool, sizeof(GXPICEDITPIC)));
  std::memset(record, 0, sizeof *record);
  ASSERT_EQ(SendMessage(window_, kMsgFillResult, reinterpret_cast<WPARAM>(pool), reinterpret_cast<LPARAM>(record)), 1);
  ASSERT_EQ(record->effectCount, 1);
  ASSERT_EQ(record->effects[0].type, GX_EFFECT_EXPOSURE);
  const auto* e = static_cast<const int32_t*>(record->effects[0].params);
  EXPECT_EQ(std::vector<int32_t>(e, e + 8), (std::vector<int32_t>{0, 148, 148, 148, 0, 51, 51, 51}));
  vpFreePool(pool);
  // Undone, the fix is gone and the button is back.
  SendMessage(window_, kMsgUndo, 0, 0);
  EXPECT_EQ(At(30, 5), 80u * 0x010101u);
  SendMessage(window_, kMsgAutoFix, 0, 0);
  EXPECT_EQ(e_->history_.size(), 2u);
}

// A tool button's look: disabled over everything, then selected or
// pressed, then under the mouse.
TEST(PictureEditorTables, ToolButtonStates) {
  const struct {
    uint32_t itemState;
    bool selected;
    int32_t state;
  } cases[] = {
      {0, false, GX_THEME_NORMAL},
      {kItemHot, false, GX_THEME_HOT},
      {ODS_SELECTED, false, GX_THEME_PRESSED},
      {ODS_CHECKED | kItemHot, false, GX_THEME_PRESSED},
      {0, true, GX_THEME_PRESSED},
      {ODS_DISABLED | ODS_CHECKED, true, GX_THEME_DISABLED},
      {ODS_DISABLED | kItemHot, false, GX_THEME_DISABLED},
  };
  for (const auto& c : cases) EXPECT_EQ(ToolItemState(c.itemState, c.selected), c.state) << std::hex << c.itemState;
  // Each strip button and level arrow has its theme control; other ids
  // none.
  const struct {
    int32_t id;
    const char16_t* theme;
  } themes[] = {{1, u"pmpic_previous_picture_button"}, {2, u"pmpic_next_picture_button"}, {3, u"pmpic_fix_button"},
                {4, u"pmpic_zoom_button"}, {5, u"pmpic_rotate_left_button"}, {6, u"pmpic_rotate_right_button"},
                {8, u"pmpic_hand_tool"}, {9, u"pmpic_crop_tool"}, {10, u"pmpic_redeye_tool"},
                {11, u"pmpic_touchup_tool"}, {12, u"pmpic_fx_tool"}, {100, u"pmpic_previous_picture_button"},
                {101, u"pmpic_next_picture_button"}, {7, nullptr}, {0, nullptr}, {13, nullptr}, {99, nullptr}};
  for (const auto& t : themes) {
    const char16_t* got = ToolButtonTheme(t.id);
    if (!t.theme) EXPECT_EQ(got, nullptr) << t.id;
    else EXPECT_EQ(std::u16string(got ? got : u"(none)"), t.theme) << t.id;
  }
}

// The chosen tool's button looks selected, and only that one.
TEST_F(Editor, TheChosenToolsButtonLooksSelected) {
  Load(bctest::WritePicture("pt_toolitem.png", 30, 20, Gradient));
  const auto checked = [&](int32_t id) {
    return SendMessage(bcBasicDialog::FindControl(window_, id), 1242, 0, 0) != 0;
  };
  for (int32_t id = kToolHand; id <= kToolEffects; ++id) EXPECT_EQ(checked(id), id == kToolHand) << id;
  const struct {
    int32_t command, tool;
  } steps[] = {{4, kToolCrop}, {5, kToolRedEye}, {15, kToolEffects}, {6, kToolTouchUp}, {1, kToolHand}};
  for (const auto& step : steps) {
    SendMessage(window_, kMsgCommand, 0, step.command);
    for (int32_t id = kToolHand; id <= kToolEffects; ++id)
      EXPECT_EQ(checked(id), id == step.tool) << "command " << step.command << ", button " << id;
  }
}

// The side panels' controls in an 800 x 520 editor: the view is 470 high
// (less the top margin and the bottom bar), so the crop panel starts at
// x 800 - 201, y (470 - 180 + 27) / 2 + 10 = 168, and the red-eye panel at
// x 800 - 140, y (470 - 43) / 2 + 10 = 223. Each shows only in its mode.
TEST_F(Editor, TheCropAndRedEyePanelsArePlacedAndShownInTheirModes) {
  Load(bctest::WritePicture("pt_panels.png", 30, 20, Gradient));
  const struct {
    int32_t id, x, y;
    int32_t mode;
  } places[] = {
      {127, 599, 188, kModeCrop}, {131, 599, 206, kModeCrop}, {139, 599, 224, kModeCrop},
      {128, 599, 242, kModeCrop}, {129, 599, 260, kModeCrop}, {130, 599, 278, kModeCrop},
      {146, 599, 296, kModeCrop}, {111, 699, 188, kModeCrop}, {110, 699, 206, kModeCrop},
      {108, 599, 321, kModeCrop}, {112, 709, 321, kModeCrop}, {140, 660, 243, kModeRedEye},
      {141, 660, 263, kModeRedEye}, {142, 660, 283, kModeRedEye},
  };
  const struct {
    int32_t command, mode;
  } modes[] = {{1, kModeNormal}, {4, kModeCrop}, {5, kModeRedEye}, {15, kModePanel}, {4, kModeCrop}, {1, kModeNormal}};
  for (const auto& m : modes) {
    SendMessage(window_, kMsgCommand, 0, m.command);
    ASSERT_EQ(e_->mode_, m.mode);
    for (const auto& p : places) {
      HWND c = bcBasicDialog::FindControl(window_, p.id);
      ASSERT_TRUE(c) << p.id;
      EXPECT_EQ(IsWindowVisible(c) != 0, p.mode == m.mode) << "control " << p.id << " in mode " << m.mode;
      if (p.mode != m.mode) continue;
      RECT r{};
      GetWindowRect(c, &r);
      RECT parent{};
      GetWindowRect(window_, &parent);
      EXPECT_EQ(r.left - parent.left, p.x) << p.id;
      EXPECT_EQ(r.top - parent.top, p.y) << p.id;
    }
  }
}

// The view gives up room for each mode's side panel: 216 pixels beside
// the red-eye tool and the crop tool's normal layout (none when the view
// would be 211 or narrower, nor in the compact crop layout); the effect
// panel starts 211 pixels left of the right edge for the touch-up tool,
// and at three quarters of the width for the effects tool unless that
// leaves less than 212 pixels (600 wide: 450 would leave 150, so 389; 800
// wide: 600 would leave 200, so 589).
TEST_F(Editor, TheViewLeavesRoomForEachModesSidePanel) {
  Load(bctest::WritePicture("pt_room.png", 30, 20, Gradient));
  const struct {
    const char* name;
    WPARAM flag;
    int32_t command, width, right;  // the picture area's right edge
  } cases[] = {
      {"hand", 0, 1, 800, 790},
      {"red eye", 0, 5, 800, 574},
      {"crop", 0, 4, 800, 574},
      {"crop, compact", 1, 4, 800, 790},
      {"crop, narrow", 0, 4, 230, 220},
      {"effects, wide", 0, 15, 1000, 740},
      {"effects", 0, 15, 800, 579},
      {"effects, narrow", 0, 15, 600, 379},
      {"touch-up", 0, 6, 800, 579},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SendMessage(window_, kMsgCommand, 0, 1);
    MoveWindow(window_, 0, 0, c.width, 520, 0);
    SendMessage(window_, WM_SIZE, 0, MAKELPARAM(c.width, 520));
    SendMessage(window_, kMsgCommand, c.flag, c.command);
    EXPECT_EQ(e_->pictureArea_.left, 10);
    EXPECT_EQ(e_->pictureArea_.right, c.right);
    if (e_->mode_ == kModePanel) {
      EXPECT_EQ(e_->PanelLeft(), c.right + 10);
    }
  }
}

TEST(PictureEditorTables, ZoomSteps) {
  // From multiplier 1 each step is 1.3 times, rounded down to a tenth.
  const double in[] = {1.3, 1.6, 2.0, 2.6, 3.3, 4.2, 5.4, 7.0, 9.1, 11.8, 15.3, 19.8, 25.7};
  double m = 1.0;
  for (double expected : in) {
    m = ZoomInStep(m);
    EXPECT_NEAR(m, expected, 1e-9);
  }
  EXPECT_DOUBLE_EQ(ZoomOutStep(1.3), 1.0);
  EXPECT_DOUBLE_EQ(ZoomOutStep(1.0), 1.0);
  EXPECT_NEAR(ZoomOutStep(2.6), 2.0, 1e-9);
}

TEST_F(Editor, ZoomStopsAtTheDisplayScaleAndViewGeometry) {
  const auto small = bctest::WritePicture("pt_small.png", 100, 50, Gradient);
  Load(small);
  // Resize the picture area to 400 x 300 through the margins.
  e_->viewWidth_ = 400;
  e_->viewHeight_ = 300;
  e_->pictureArea_ = RECT{10, 10, 410, 310};
  e_->FitView();
  EXPECT_DOUBLE_EQ(e_->fitScale_, 1.0);
  EXPECT_EQ(e_->pan_.x, 50);
  EXPECT_EQ(e_->pan_.y, 25);
  EXPECT_EQ(e_->source_.right, 100);
  EXPECT_EQ(e_->destination_.left, 150);
  EXPECT_EQ(e_->destination_.top, 125);
  EXPECT_EQ(e_->destination_.right, 250);
  EXPECT_EQ(e_->destination_.bottom, 175);
  EXPECT_EQ(e_->ScreenToPicture(150, 125).x, 0);
  int steps = 0;
  while (e_->scale_ < 10.0 && steps < 20) {
    e_->ZoomInAt(200, 150);
    ++steps;
  }
  EXPECT_EQ(steps, 10);  // 11.8 is the last step at fit scale 1
  EXPECT_NEAR(e_->multiplier_, 11.8, 1e-9);

  const auto large = bctest::WritePicture("pt_large.png", 2000, 1000, Gradient);
  Load(large);
  e_->viewWidth_ = 400;
  e_->viewHeight_ = 300;
  e_->pictureArea_ = RECT{10, 10, 410, 310};
  e_->FitView();
  EXPECT_DOUBLE_EQ(e_->fitScale_, 0.2);
  e_->multiplier_ = 2;
  e_->scale_ = 0.4;
  e_->pan_ = POINT{100, 900};
  e_->ComputeView();
  EXPECT_EQ(e_->pan_.x, 500);
  EXPECT_EQ(e_->pan_.y, 625);
}

// A crop fixture on a 2000 x 2000 picture shown 1:10.
class Crop : public Editor {
 protected:
  void SetUp() override {
    Editor::SetUp();
    static const std::u16string path = bctest::WritePicture("pt_crop.png", 2000, 2000, Gradient, GX_IMG_BMP);
    Load(path);
    SendMessage(window_, kMsgCommand, 0, 4);
    ASSERT_EQ(e_->mode_, kModeCrop);
    e_->viewWidth_ = 200;
    e_->viewHeight_ = 200;
    e_->pictureArea_ = RECT{10, 10, 210, 210};
    e_->FitView();
  }
};

TEST_F(Crop, ConstraintsFollowThePresetTable) {
  struct Case {
    int32_t command;
    int32_t orientation;
    int32_t aspectW, aspectH;
  } cases[] = {
      {139, 110, 7, 10}, {128, 110, 4, 6}, {129, 110, 5, 7}, {130, 110, 8, 10}, {131, 110, 1, 1},
      {128, 111, 6, 4},  {139, 111, 10, 7}, {131, 111, 1, 1},
  };
  for (const Case& c : cases) {
    e_->orientation_ = c.orientation;
    e_->SetCropPreset(c.command);
    EXPECT_EQ(e_->aspectWidth_, c.aspectW) << c.command;
    EXPECT_EQ(e_->aspectHeight_, c.aspectH) << c.command;
    EXPECT_EQ(e_->constraint_, FindCropPreset(c.command)->constraint);
    // With no crop drawn a preset changes only the constraint.
    EXPECT_FALSE(e_->cropChanged_);
  }
  // Wallpaper keeps the screen's shape in both orientations.
  for (int32_t o : {110, 111}) {
    e_->orientation_ = o;
    e_->SetCropPreset(146);
    EXPECT_EQ(e_->aspectWidth_, 1280);
    EXPECT_EQ(e_->aspectHeight_, 1024);
  }
  e_->SetCropPreset(127);
  EXPECT_EQ(e_->constraint_, 1);
}

TEST_F(Crop, EdgeDragsKeepTheAspectAndClampToThePicture) {
  e_->constraint_ = 3;
  e_->aspectWidth_ = 6;
  e_->aspectHeight_ = 4;
  e_->savedCropPixels_ = RECT{0, 0, 600, 400};
  // Right edge dragged to x 900 (screen 90): 900 x 600.
  RECT r = e_->ConstrainCrop(7, RECT{0, 0, 90, 40});
  EXPECT_EQ(r.right - r.left, 900);
  EXPECT_EQ(r.bottom - r.top, 600);
  // Beyond the picture: clamped, then fitted back to 6:4.
  r = e_->ConstrainCrop(7, RECT{0, 0, 250, 40});
  EXPECT_EQ(r.right, 2000);
  EXPECT_EQ(r.bottom - r.top, 2000 * 4 / 6);
  // Freeform keeps any rectangle.
  e_->constraint_ = 1;
  r = e_->ConstrainCrop(2, RECT{3, 5, 77, 19});
  EXPECT_EQ(r.left, 30);
  EXPECT_EQ(r.right, 770);
  EXPECT_EQ(r.bottom, 190);
  // A move against the left edge keeps the width.
  r = e_->ConstrainCrop(3, RECT{-5, 10, 45, 60});
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.right - r.left, 500);
}

TEST_F(Crop, HitTestAndMarginsOfACommit) {
  e_->ResetCrop();
  // Inside a crop that covers the whole picture: a new rectangle.
  EXPECT_EQ(e_->CropHitTest(110, 110), 2);
  e_->SetCropPixels(RECT{500, 500, 1500, 1500});
  EXPECT_EQ(e_->CropHitTest(110, 110), 3);
  EXPECT_EQ(e_->CropHitTest(62, 110), 5);
  EXPECT_EQ(e_->CropHitTest(158, 158), 11);
  EXPECT_EQ(e_->CropHitTest(110, 60), 4);

  // Angle 0, original 2000 x 2000: a left cut of 300 pixels is 1500.
  e_->SetCropPixels(RECT{300, 0, 2000, 2000});
  e_->cropChanged_ = true;
  e_->CommitCrop();
  RECT m{};
  e_->picture_->GetCrop(&m);
  EXPECT_EQ(m.left, 1500);
  EXPECT_EQ(m.top + m.right + m.bottom, 0);
  EXPECT_EQ(e_->width_, 1700);
  RECT margins{};
  SendMessage(window_, kMsgCropMargins, 0, reinterpret_cast<LPARAM>(&margins));
  EXPECT_EQ(margins.left, 1500);
}

TEST_F(Crop, MarginsTurnBackThroughTheAngle) {
  e_->picture_->SetAngle(9000);
  e_->SetCropPixels(RECT{200, 0, 2000, 2000});
  // A left pixel margin lands in the bottom field at 9000 (whole picture).
  const RECT whole = e_->CropMargins(true);
  EXPECT_EQ(whole.bottom, 1000);
  EXPECT_EQ(whole.left + whole.top + whole.right, 0);
  const RECT kept = e_->CropMargins(false);
  EXPECT_EQ(kept.bottom, 1000);
}

TEST(PictureEditorTables, EffectLevelBounds) {
  struct Row {
    int32_t kind, command, minimum, maximum;
  } rows[] = {
      {1, 6, -1, 10},  {2, 7, 0, 10},  {3, 10, -5, 10}, {5, 15, -3, 6},  {7, 11, -5, 6},  {8, 12, 0, 6},
      {9, 16, 0, 2},   {10, 14, 0, 2}, {11, 13, 0, 5},  {12, 17, -1, 10}, {13, 17, -1, 10}, {16, 17, -1, 10},
      {4, 0, 0, 10},   {6, 0, 0, 10},  {14, 0, 0, 10},  {15, 0, 0, 10},
  };
  for (const Row& r : rows) {
    const EffectLevels l = LevelsOfEffect(r.kind);
    EXPECT_EQ(l.command, r.command) << r.kind;
    EXPECT_EQ(l.minimum, r.minimum) << r.kind;
    EXPECT_EQ(l.maximum, r.maximum) << r.kind;
  }
}

TEST(PictureEditorTables, VariantLevels) {
  bcPictureEditor e{HWND()};
  // Level a, variant i: the parameters written out from the rules.
  for (int32_t a : {-5, -1, 0, 2}) {
    e.effect_ = GX_EFFECT_TINT;
    e.MakeVariants(a);
    const int32_t v = a < -4 ? (a + 5) * 10 : (a + 5) * 50;
    for (int32_t i = 0; i < 8; ++i) {
      EXPECT_EQ(e.sharpness_[i].amount, 50 + 200 * a + 18 * i);
      EXPECT_EQ(e.emboss_[i].depth, 510 + 30 * a);
      EXPECT_EQ(e.solarize_[i], 90 * a + 20 * i + 1);
      EXPECT_EQ(e.posterize_[i], 9 * a + i + 2);
      EXPECT_EQ(e.oilify_[i], 9 * a + 3 * i + 5);
      EXPECT_EQ(e.tint_[i].redGray, std::min(180 * a + 40 * i, 1000));
      EXPECT_EQ(e.mosaic_[i], 2 + 16 * a + 2 * i);
    }
    EXPECT_EQ(e.balance_[0].redR, 950 - v);
    EXPECT_EQ(e.balance_[0].redB, v + 50);
    EXPECT_EQ(e.balance_[1].redG, v / 2 + 25);
  }
  e.effect_ = GX_EFFECT_TINT2;
  e.MakeVariants(1);
  EXPECT_EQ(e.tint_[2].redGray, 350 - 90 - 10);
  EXPECT_EQ(e.tint_[2].blueGray, 180 + 20 + 300);
  const int32_t directions[8] = {6, 2, 5, 1, 4, 0, 3, 7};
  for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(e.emboss_[i].direction, directions[i]);
  // Level 0 colour balance: v 250, u 125.
  const int32_t expected[8][9] = {
      {700, 0, 300, 0, 700, 300, 0, 0, 1000},     {700, 150, 150, 0, 700, 300, 0, 300, 700},
      {825, 175, 0, 0, 1000, 0, 0, 175, 825},     {700, 0, 300, 150, 700, 150, 300, 0, 700},
      {1000, 0, 0, 300, 700, 0, 300, 0, 700},     {700, 150, 150, 300, 700, 0, 300, 0, 700},
      {700, 300, 0, 300, 700, 0, 150, 150, 700},  {333, 334, 333, 333, 333, 334, 333, 334, 333},
  };
  e.MakeVariants(0);
  for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(std::memcmp(&e.balance_[i], expected[i], sizeof expected[i]), 0) << i;
}

TEST(PictureEditorTables, HistogramLevels) {
  int32_t h[256] = {};
  h[10] = 50;
  h[200] = 50;
  EXPECT_EQ(HistogramLevel(h, true, 0.004), 200);
  EXPECT_EQ(HistogramLevel(h, true, 0.6), 10);
  EXPECT_EQ(HistogramLevel(h, false, 0.004), 10);
  EXPECT_EQ(HistogramLevel(h, false, 0.6), 200);
  int32_t empty[256] = {};
  EXPECT_EQ(HistogramLevel(empty, true, 0.5), 255);
  EXPECT_EQ(HistogramLevel(empty, false, 0.5), 0);
}

}  // namespace

namespace {

// The variant grid's cells, worked out by hand: room R = view height + 26;
// the thumbnail box (width - 10) / 2 - 5 by (R - 41) / 4 - 15 with the
// picture fitted into it; the grid centred right of the panel's left edge
// and (R - gh + 27) / 2 - 24 below the content area's top.
TEST(VariantGrid, CellsLieWhereTheLayoutPutsThem) {
  const struct {
    const char* name;
    RECT content;
    int32_t panelLeft, viewHeight, width, height, i;
    RECT cell;
  } cases[] = {
      {"whole grid", {0, 0, 800, 520}, 560, 400, 600, 400, -1, {567, 49, 792, 356}},
      {"first cell", {0, 0, 800, 520}, 560, 400, 600, 400, 0, {567, 49, 677, 122}},
      {"second column, second row", {0, 0, 800, 520}, 560, 400, 600, 400, 5, {682, 127, 792, 200}},
      {"a narrowed content area", {40, 0, 800, 520}, 560, 400, 600, 400, 0, {587, 75, 677, 135}},
      {"its last cell", {40, 0, 800, 520}, 560, 400, 600, 400, 7, {682, 270, 772, 330}},
      {"an area lower down", {0, 30, 800, 520}, 560, 400, 600, 400, 0, {567, 79, 677, 152}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const RECT r = VariantCell(c.content, c.panelLeft, c.viewHeight, c.width, c.height, c.i);
    EXPECT_EQ(r.left, c.cell.left);
    EXPECT_EQ(r.top, c.cell.top);
    EXPECT_EQ(r.right, c.cell.right);
    EXPECT_EQ(r.bottom, c.cell.bottom);
  }
}

}  // namespace
