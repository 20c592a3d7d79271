// The editor's furniture: the strip's tips and the picture navigation
// tips, the caption editor with its keys, the panel's sliders turned into
// effect values (and put back when a preview is dropped), the progress
// bar's stages and the Cancel window, the mouse cursor and the red-eye
// target, and the bottom bar drawn behind a child.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "../editor.h"
#include "../../bcbcc/tests/testpics.h"
#include "bcbcc/kitbind.h"
#include "gxwin/cursorimages.h"
#include "gxwin/dlgdraw.h"
#include "gxwin/edit.h"
#include "gxwin/frameui.h"
#include "gxwin/gdi.h"
#include "gxwin/gxtest.h"
#include "gxwin/tooltip.h"
#include "gxwin/trackbar.h"

namespace {

using namespace pictool;

std::vector<int32_t> g_codes;
// What the host heard of the editor's painting, and whether it draws the
// editor's background (red) itself.
std::vector<std::string> g_paints;
bool g_hostDraws = false;
LRESULT HostProc(HWND w, uint32_t m, WPARAM wp, LPARAM lp) {
  if (m == WM_COMMAND) g_codes.push_back(static_cast<int32_t>(wp >> 16));
  if (m == WM_DRAWITEM) {
    const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
    g_paints.push_back("draw " + std::to_string(item->CtlType) + " " + std::to_string(item->CtlID) + " " +
                       std::to_string(item->itemAction) + " " + std::to_string(item->rcItem.right));
    if (!g_hostDraws) return 0;
    if (item->itemAction == 0) {
      HBRUSH red = gxCreateSolidBrush(0x0000FF);
      gxFillRect(item->hDC, &item->rcItem, red);
      gxDeleteBrush(red);
    }
    return 1;
  }
  if (m == 1143) g_paints.push_back("notice " + std::to_string(wp) + " " + std::to_string(reinterpret_cast<const int32_t*>(lp)[2]));
  return DefWindowProc(w, m, wp, lp);
}

uint32_t Gradient(int32_t x, int32_t y) { return uint32_t(x * 4) << 16 | uint32_t(y * 4) << 8 | 0x40; }

std::u16string TextOf(HWND w) {
  char16_t b[256] = {};
  GetWindowText(w, b, 256);
  return b;
}

class Furniture : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(gxPicToolInit(HINSTANCE())); }
  void TearDown() override {
    gxSetKeyState(GX_VK_SHIFT, 0);
    gxSetKeyState(GX_VK_CONTROL, 0);
    if (host_) DestroyWindow(host_);
  }
  void Make(uint32_t style, int32_t width = 800, int32_t height = 520) {
    if (!gxClassExists(u"FurnitureTestHost")) {
      GXWNDCLASS c{};
      c.proc = HostProc;
      c.className = u"FurnitureTestHost";
      gxRegisterClass(&c);
    }
    if (host_) DestroyWindow(host_);
    const RECT r{0, 0, width, height};
    host_ = gxCreateWindow(u"FurnitureTestHost", u"", 0, &r, HWND(), 0, HINSTANCE(), nullptr);
    window_ = gxCreateWindow(u"BCPictureEditorClass", u"", 0x50000000u | style, &r, host_, 1002, HINSTANCE(), nullptr);
    ASSERT_TRUE(window_);
    e_ = EditorOf(window_);
    ASSERT_NE(e_, nullptr);
    EditorOptions o{0, 0, 3};
    SendMessage(window_, kMsgSetOptions, 0, reinterpret_cast<LPARAM>(&o));
    g_codes.clear();
  }
  void Load(const std::u16string& path, const char16_t* caption = nullptr) {
    GXPICEDITPIC r{};
    std::u16string p = path, c = caption ? caption : u"";
    r.picturePath = p.data();
    r.caption = caption ? c.data() : nullptr;
    SendMessage(window_, kMsgLoad, 0, reinterpret_cast<LPARAM>(&r));
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (SendMessage(window_, kMsgIsLoading, 0, 0) && std::chrono::steady_clock::now() < limit) {
      gxPump();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    gxPump();
  }
  HWND Control(int32_t id) { return bcBasicDialog::FindControl(window_, id); }
  void Press(int32_t id) { SendMessage(window_, WM_COMMAND, static_cast<WPARAM>(id | (5 << 16)), 0); }
  std::u16string Tip(HWND control) {
    char16_t buffer[GX_TOOLTIP_TEXT_MAX + 1] = {};
    GXTOOLINFO t{};
    t.hwnd = window_;
    t.uId = static_cast<uintptr_t>(control.id);
    t.lpszText = buffer;
    if (!SendMessage(e_->tips_, GX_TTM_GETTOOLINFO, 0, reinterpret_cast<LPARAM>(&t))) return u"(no tip)";
    return buffer;
  }
  int32_t SliderPos(int32_t i) { return static_cast<int32_t>(SendMessage(e_->sliders_[i], GX_TBM_GETPOS, 0, 0)); }

  HWND host_{}, window_{};
  bcPictureEditor* e_ = nullptr;
};

TEST_F(Furniture, StripButtonsCarryTheirTipsAndTheNavigationTipsCount) {
  Make(0x04);  // with the previous and next buttons
  ASSERT_TRUE(e_->tips_);
  char16_t cls[32] = {};
  GetClassName(e_->tips_, cls, 32);
  EXPECT_EQ(std::u16string(cls), u"tooltips_class32");
  EXPECT_EQ(gxGetWindowStyle(e_->tips_), 0x80000003u);
  struct Want {
    int32_t id;
    const char16_t* tip;
  };
  const Want wants[] = {{1, u"Previous Photo"}, {2, u"Next Photo"}, {3, u"Auto Fix"},    {4, u"Zoom"},
                        {5, u"Rotate Left"},    {6, u"Rotate Right"}, {8, u"Move"},       {9, u"Crop"},
                        {10, u"Red Eye"},       {11, u"Touch Up"},    {12, u"Effects"},   {119, u"History of Changes"}};
  for (const Want& w : wants) EXPECT_EQ(Tip(Control(w.id)), w.tip) << w.id;
  EXPECT_EQ(Tip(Control(102)), u"(no tip)");  // the panel's buttons have none
  // The editor's own tool plus one a strip button and the history list.
  EXPECT_EQ(SendMessage(e_->tips_, GX_TTM_GETTOOLCOUNT, 0, 0), 13);
  // The editor's own tool covers the bottom strip once laid out.
  SendMessage(window_, WM_SIZE, 0, MAKELPARAM(800, 520));
  GXTOOLINFO own{};
  own.hwnd = window_;
  ASSERT_TRUE(SendMessage(e_->tips_, GX_TTM_GETTOOLINFO, 0, reinterpret_cast<LPARAM>(&own)));
  EXPECT_EQ((std::vector<LONG>{own.rect.left, own.rect.top, own.rect.right, own.rect.bottom}),
            (std::vector<LONG>{0, 520 - 40, 800, 520}));

  struct Case {
    int32_t index, count;
    const char16_t *previous, *next;
  };
  const Case cases[] = {
      {2, 5, u"Previous Photo (2 of 5)", u"Next Photo (2 of 5)"},
      {0, 5, u"Previous Photo", u"Next Photo"},
      {3, 0, u"Previous Photo", u"Next Photo"},
      {1, 1, u"Previous Photo (1 of 1)", u"Next Photo (1 of 1)"},
      {-2147483647 - 1, 2147483647, u"Previous Photo (-2147483648 of 2147483647)",
       u"Next Photo (-2147483648 of 2147483647)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SendMessage(window_, kMsgNavigationTips, static_cast<WPARAM>(c.index), c.count), 1);
    EXPECT_EQ(Tip(Control(1)), c.previous) << c.index << " of " << c.count;
    EXPECT_EQ(Tip(Control(2)), c.next) << c.index << " of " << c.count;
  }
  EXPECT_EQ(NavigationTip(1, 12, 345).size(), std::u16string(u"Previous Photo (12 of 345)").size());

  // Without the previous and next buttons there is nothing to number.
  Make(0x0D);
  EXPECT_EQ(SendMessage(window_, kMsgNavigationTips, 2, 5), 1);
  EXPECT_FALSE(Control(1));
  EXPECT_EQ(SendMessage(e_->tips_, GX_TTM_GETTOOLCOUNT, 0, 0), 11);
  // Hovering over the editor relays the mouse to its tips.
  SendMessage(window_, WM_MOUSEMOVE, 0, MAKELPARAM(30, 30));
  EXPECT_EQ(e_->mouse_.x, 30);
}

TEST_F(Furniture, CaptionEditorTakesTheTextOnEnterTabAndFocusLossButNotOnEscape) {
  const auto path = bctest::WritePicture("fu_caption.png", 60, 40, Gradient);
  struct Key {
    uint32_t message;
    WPARAM code;
  };
  struct Case {
    const char* name;
    const char16_t* start;  // the record's caption (null: none)
    std::vector<Key> keys;  // into the caption box after it opens
    bool shift;
    const char16_t* caption;
    bool editShown;
    std::vector<int32_t> codes;
  };
  const Key enter{WM_KEYDOWN, GX_VK_RETURN}, escape{WM_KEYDOWN, GX_VK_ESCAPE}, tab{WM_KEYDOWN, GX_VK_TAB};
  const Key s{WM_CHAR, u'S'}, e{WM_CHAR, u'e'}, a{WM_CHAR, u'a'}, end{WM_KEYDOWN, GX_VK_END};
  const Case cases[] = {
      {"typing replaces the whole caption", u"Beach", {s, e, a, enter}, false, u"Sea", false, {15}},
      {"the caption kept and added to", u"Beach", {end, s, enter}, false, u"BeachS", false, {15}},
      {"escape keeps the old caption", u"Beach", {s, escape}, false, u"Beach", false, {}},
      {"tab takes it and asks for the next picture", u"Beach", {s, tab}, false, u"S", true, {15, 4}},
      {"shift-tab asks for the previous one", u"Beach", {a, tab}, true, u"a", true, {15, 5}},
      {"a picture without a caption gets one", nullptr, {s, e, a, enter}, false, u"Sea", false, {15}},
      {"the characters of the closing keys type nothing", u"", {s, {WM_CHAR, GX_VK_RETURN}, {WM_CHAR, GX_VK_TAB},
                                                               {WM_CHAR, GX_VK_ESCAPE}, enter},
       false, u"S", false, {15}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Make(0x0D);
    Load(path, c.start);
    HWND button = Control(kCaptionButton), edit = Control(kCaptionEdit);
    ASSERT_TRUE(button && edit);
    EXPECT_EQ(TextOf(button), c.start ? c.start : u"");
    g_codes.clear();
    Press(kCaptionButton);
    EXPECT_TRUE(IsWindowVisible(edit));
    EXPECT_FALSE(IsWindowVisible(button));
    EXPECT_EQ(GetFocus(), edit);
    uint32_t from = 9, to = 9;
    SendMessage(edit, GX_EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
    EXPECT_EQ(from, 0u);
    EXPECT_EQ(to, std::u16string(c.start ? c.start : u"").size());
    gxSetKeyState(GX_VK_SHIFT, c.shift ? 1 : 0);
    for (const Key& k : c.keys) SendMessage(edit, k.message, k.code, 0);
    gxSetKeyState(GX_VK_SHIFT, 0);
    EXPECT_EQ(e_->caption_, c.caption);
    EXPECT_EQ(IsWindowVisible(edit) != 0, c.editShown);
    EXPECT_EQ(IsWindowVisible(button) == 0, c.editShown);
    EXPECT_EQ(g_codes, c.codes);
    EXPECT_FALSE(e_->captionEditing_);
    // The result record carries the caption.
    GXPOOL* pool = vpCreatePool(1024, 1024, 4096, 1024, 1);
    GXPICEDITPIC result{};
    ASSERT_EQ(SendMessage(window_, kMsgFillResult, reinterpret_cast<WPARAM>(pool), reinterpret_cast<LPARAM>(&result)), 1);
    ASSERT_NE(result.caption, nullptr);
    EXPECT_EQ(std::u16string(result.caption), c.caption);
    vpFreePool(pool);
  }

  // After Tab, the next picture's caption opens for typing at once; the
  // focus leaving the box takes what was typed.
  Make(0x0D);
  Load(path, u"one");
  Press(kCaptionButton);
  SendMessage(Control(kCaptionEdit), WM_KEYDOWN, GX_VK_TAB, 0);
  Load(path, u"two");
  EXPECT_TRUE(e_->captionEditing_);
  EXPECT_EQ(TextOf(Control(kCaptionEdit)), u"two");
  g_codes.clear();
  SendMessage(Control(kCaptionEdit), WM_CHAR, u'2', 0);
  SetFocus(host_);
  EXPECT_EQ(e_->caption_, u"2");
  EXPECT_EQ(g_codes, std::vector<int32_t>{15});
  EXPECT_TRUE(IsWindowVisible(Control(kCaptionButton)));
  EXPECT_EQ(TextOf(Control(kCaptionButton)), u"2");

  // The button draws itself only while there is a caption.
  HDC dc = gxGetDIBDC(100, 20);
  DRAWITEMSTRUCT item{};
  item.CtlID = kCaptionButton;
  item.hwndItem = Control(kCaptionButton);
  item.hDC = dc;
  item.rcItem = RECT{0, 0, 100, 14};
  EXPECT_EQ(SendMessage(window_, kDrawItem, kCaptionButton, reinterpret_cast<LPARAM>(&item)), 1);
  Load(path);
  EXPECT_EQ(SendMessage(window_, kDrawItem, kCaptionButton, reinterpret_cast<LPARAM>(&item)), 0);
  gxDeleteDC(dc);
}

TEST_F(Furniture, SlidersSetUpPerKindMoveTheEffectAndComeBackOnCancel) {
  const auto path = bctest::WritePicture("fu_sliders.png", 120, 80, Gradient);
  struct Case {
    int32_t command;
    int32_t maximum[2], position[2];
    bool second;
    const char16_t *title, *top, *bottom;
    WPARAM key;  // pressed on the left slider
    int32_t left;  // its position afterwards
    int32_t brightness, contrast, mosaic;
  };
  const Case cases[] = {
      {12 + 5, {2000, 2000}, {1000, 1000}, true, u"Brightness", u"More", u"Less", GX_VK_PRIOR, 600, 400, 0, -1},
      {12, {100, 0}, {100, 0}, false, u"Mosaic", u"More", u"Less", GX_VK_UP, 99, 0, 0, 2},
      {6, {255, 255}, {0, 255}, true, u"Shadows", u"Darker", u"Lighter", GX_VK_NEXT, 51, 0, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    Make(0x0D);
    Load(path);
    // Balance off: the exposure is the plain one of the master channel.
    if (c.command == 6) gxWriteCfgInt(u"BC_PICTURE_EDITOR_SETTINGS", u"BC_ADJUST_COLOR", 0);
    SendMessage(window_, kMsgCommand, 0, c.command);
    if (c.command == 6) SendMessage(Control(118), kButtonSetCheck, 0, 0);
    for (int32_t i = 0; i < 2; ++i) {
      HWND s = e_->sliders_[i];
      ASSERT_TRUE(s);
      const bool shown = i == 0 || c.second;
      EXPECT_EQ(IsWindowVisible(s) != 0, shown) << i;
      if (!shown) continue;
      EXPECT_EQ(SendMessage(s, GX_TBM_GETRANGEMAX, 0, 0), c.maximum[i]);
      EXPECT_EQ(SliderPos(i), c.position[i]);
      EXPECT_EQ(GetProp(s, u"BACKGROUND"), 1);
    }
    EXPECT_EQ(TextOf(e_->sliderTitles_[0]), c.title);
    EXPECT_EQ(TextOf(e_->sliderTops_[0]), c.top);
    EXPECT_EQ(TextOf(e_->sliderBottoms_[0]), c.bottom);
    EXPECT_FALSE(IsWindowEnabled(Control(102)));
    // The left slider moved with a key; its release ends the move.
    SendMessage(e_->sliders_[0], WM_KEYDOWN, c.key, 0);
    SendMessage(e_->sliders_[0], 0x0101, c.key, 0);
    EXPECT_EQ(SliderPos(0), c.left);
    EXPECT_TRUE(e_->previewPending_);
    EXPECT_EQ(e_->variant_, 0);
    EXPECT_TRUE(IsWindowEnabled(Control(102)));
    EXPECT_TRUE(IsWindowVisible(e_->hint_));
    if (c.command == 6) {
      EXPECT_EQ(e_->exposure_[0].masterLow, 51);
      EXPECT_EQ(e_->exposure_[0].masterHigh, 255);
      EXPECT_EQ(e_->exposure_[0].redLow, 0);
    } else {
      EXPECT_EQ(e_->brightness_, c.brightness);
      EXPECT_EQ(e_->contrast_, c.contrast);
      if (c.mosaic >= 0) EXPECT_EQ(e_->mosaic_[0], c.mosaic);
    }
    // Dropped: the sliders go back, the preview controls go off.
    Press(104);
    EXPECT_FALSE(e_->previewPending_);
    EXPECT_EQ(SliderPos(0), c.position[0]);
    EXPECT_FALSE(IsWindowEnabled(Control(102)));
    EXPECT_FALSE(IsWindowVisible(e_->hint_));
  }
  gxWriteCfgInt(u"BC_PICTURE_EDITOR_SETTINGS", u"BC_ADJUST_COLOR", 1);
}

TEST_F(Furniture, ExposureHighlightAtZeroIsOneAndACommitMovesTheRestorePoint) {
  const auto path = bctest::WritePicture("fu_exposure.png", 64, 64, Gradient);
  Make(0x0D);
  Load(path);
  gxWriteCfgInt(u"BC_PICTURE_EDITOR_SETTINGS", u"BC_ADJUST_COLOR", 0);
  SendMessage(window_, kMsgCommand, 0, 6);
  SendMessage(Control(118), kButtonSetCheck, 0, 0);
  SendMessage(e_->sliders_[1], WM_KEYDOWN, GX_VK_HOME, 0);
  EXPECT_EQ(SliderPos(1), 0);
  EXPECT_EQ(e_->exposure_[0].masterHigh, 1);
  // A move that changes nothing leaves the record as it is.
  e_->exposure_[0].masterLow = 77;
  SendMessage(e_->sliders_[1], WM_KEYDOWN, GX_VK_HOME, 0);
  EXPECT_EQ(e_->exposure_[0].masterLow, 77);
  SendMessage(e_->sliders_[1], WM_KEYDOWN, GX_VK_END, 0);
  SendMessage(e_->sliders_[0], WM_KEYDOWN, GX_VK_RIGHT, 0);
  EXPECT_EQ(e_->exposure_[0].masterLow, 1);
  EXPECT_EQ(e_->exposure_[0].masterHigh, 255);
  Press(102);
  EXPECT_EQ(e_->history_.size(), 2u);
  EXPECT_FALSE(IsWindowEnabled(Control(102)));
  // A later preview dropped puts the sliders back where the commit was.
  SendMessage(e_->sliders_[0], WM_KEYDOWN, GX_VK_NEXT, 0);
  Press(104);
  EXPECT_EQ(SliderPos(0), 1);
  EXPECT_EQ(SliderPos(1), 255);
  gxWriteCfgInt(u"BC_PICTURE_EDITOR_SETTINGS", u"BC_ADJUST_COLOR", 1);
}

TEST(Progress, StagesShareTheBar) {
  struct Case {
    int32_t count, total, percent, position;
  };
  const Case cases[] = {
      {0, 1, 0, 0},   {0, 1, 50, 500}, {0, 1, 100, 1000}, {0, 2, 50, 250},
      {1, 2, 0, 500}, {1, 2, 50, 1000},  // with two stages the bar is full half way through the second
      {0, 0, 50, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ProgressPosition(c.count, c.total, c.percent), c.position) << c.count << "/" << c.total << " " << c.percent;
}

TEST_F(Furniture, TheCancelWindowStopsTheEffectAndGoesWithIt) {
  const auto path = bctest::WritePicture("fu_cancel.png", 64, 48, Gradient);
  Make(0x0D);
  Load(path);
  SendMessage(window_, kMsgCommand, 0, 12 + 5);
  ASSERT_TRUE(e_->progress_);
  e_->progressTotal_ = 2;
  e_->BeginApplying();
  ASSERT_TRUE(e_->cancelWindow_);
  EXPECT_TRUE(e_->applying_);
  EXPECT_TRUE(IsWindowVisible(e_->progress_));
  EXPECT_FALSE(IsWindowEnabled(Control(kHistoryList)));
  char16_t cls[40] = {};
  GetClassName(e_->cancelWindow_, cls, 40);
  EXPECT_EQ(std::u16string(cls), u"BCCancelWindowClass");
  RECT place{};
  GetWindowRect(e_->cancelWindow_, &place);
  EXPECT_EQ(place.right - place.left, 65);
  EXPECT_EQ(place.bottom - place.top, 24);
  int32_t count = 0;
  const HWND* children = gxGetChildren(e_->cancelWindow_, &count);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(TextOf(children[0]), u"Cancel");
  // The kit's progress moves the bar; the button asks the effect to stop.
  EXPECT_EQ(bcPictureEditor::ProgressCallback(100, e_), SUCCESS);
  EXPECT_EQ(SendMessage(e_->progress_, 0x0408, 0, 0), 500);  // the first of two stages done
  SendMessage(children[0], WM_LBUTTONDOWN, 1, 0);
  SendMessage(children[0], WM_LBUTTONUP, 0, 0);
  EXPECT_TRUE(e_->cancelRequested_);
  EXPECT_EQ(bcPictureEditor::ProgressCallback(10, e_), ERROR_USER_ABORT);
  const HWND cancel = e_->cancelWindow_;
  e_->EndApplying();
  EXPECT_FALSE(IsWindow(cancel));
  EXPECT_FALSE(IsWindowVisible(e_->progress_));
  EXPECT_FALSE(e_->applying_);
  // The kit's callback is the one from before.
  STATUSCALLBACK now = nullptr;
  void* user = nullptr;
  bckit::L_SetStatusCallBack(nullptr, nullptr, &now, &user);
  EXPECT_EQ(now, nullptr);
}

TEST_F(Furniture, CursorFollowsToolAndPlace) {
  // Larger than the view: fitted at first, zoomed in it no longer fits.
  const auto path = bctest::WritePicture("fu_cursor.png", 1200, 800, Gradient);
  Make(0x0D);
  Load(path);
  enum class Setup { None, Busy, Applying, Zoomed, Ctrl, ZoomedCtrl };
  enum class At { Middle, Corner, TopLeft, BottomLeft, Top, Right };
  struct Case {
    const char* name;
    int32_t command;  // 0: stay
    int32_t redEyeSize;
    Setup setup;
    At at;
    HINSTANCE module;  // whose cursor
    uint32_t id;       // 0: none chosen
  };
  const HINSTANCE own = Instance(), system = HINSTANCE();
  const Case cases[] = {
      {"busy", 0, 3, Setup::Busy, At::Middle, system, GX_IDC_WAIT},
      {"applying", 0, 3, Setup::Applying, At::Middle, system, GX_IDC_ARROW},
      {"move tool, the whole picture shown", 1, 3, Setup::None, At::Middle, system, 0},
      {"move tool, zoomed in", 1, 3, Setup::Zoomed, At::Middle, own, 114},
      {"outside the picture", 1, 3, Setup::None, At::Corner, system, GX_IDC_ARROW},
      {"red eye small", 5, 1, Setup::None, At::Middle, own, 116},
      {"red eye medium", 5, 2, Setup::None, At::Middle, own, 115},
      {"red eye large", 5, 3, Setup::None, At::Middle, own, 108},
      {"red eye with Ctrl on a fitting picture", 5, 2, Setup::Ctrl, At::Middle, own, 115},
      {"red eye with Ctrl zoomed: panning", 5, 2, Setup::ZoomedCtrl, At::Middle, own, 114},
      {"red eye outside the picture", 5, 2, Setup::None, At::Corner, system, GX_IDC_ARROW},
      {"crop inside the whole-picture crop: a new one", 4, 3, Setup::None, At::Middle, own, 109},
      {"crop top-left corner", 4, 3, Setup::None, At::TopLeft, system, 32642},
      {"crop bottom-left corner", 4, 3, Setup::None, At::BottomLeft, system, 32643},
      {"crop top edge", 4, 3, Setup::None, At::Top, system, 32645},
      {"crop right edge", 4, 3, Setup::None, At::Right, system, 32644},
      {"effects away from the thumbnails", 10, 3, Setup::None, At::Corner, system, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.command) SendMessage(window_, kMsgCommand, 0, c.command);
    e_->redEyeSize_ = c.redEyeSize;
    e_->busy_ = c.setup == Setup::Busy;
    e_->applying_ = c.setup == Setup::Applying;
    gxSetKeyState(GX_VK_CONTROL, c.setup == Setup::Ctrl || c.setup == Setup::ZoomedCtrl);
    if (c.setup == Setup::Zoomed || c.setup == Setup::ZoomedCtrl) e_->ZoomInAt(e_->viewWidth_ / 2, e_->viewHeight_ / 2);
    const RECT shown{e_->pictureArea_.left + e_->destination_.left, e_->pictureArea_.top + e_->destination_.top,
                     e_->pictureArea_.left + e_->destination_.right, e_->pictureArea_.top + e_->destination_.bottom};
    const int32_t mx = (shown.left + shown.right) / 2, my = (shown.top + shown.bottom) / 2;
    const POINT points[] = {{mx, my}, {2, 2}, {shown.left, shown.top}, {shown.left, shown.bottom}, {mx, shown.top},
                            {shown.right, my}};
    const POINT at = points[static_cast<int>(c.at)];
    SendMessage(window_, WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
    gxSetCursor(nullptr);
    const LRESULT handled = SendMessage(window_, 0x0020, 0, 1);
    EXPECT_EQ(handled != 0, c.id != 0);
    EXPECT_EQ(gxCursorId(gxGetCursor()), c.id);
    if (c.id) EXPECT_EQ(gxGetCursor(), gxLoadCursor(c.module, c.id));
    GXCURSORIMAGE picture{};
    if (c.id) {
      EXPECT_TRUE(gxCursorImage(gxGetCursor(), &picture)) << "a picture for the display";
    }
    e_->busy_ = e_->applying_ = false;
    e_->FitView();
  }
  // Over a thumbnail of the effects panel: the hand.
  ASSERT_GE(e_->hotCount_, 10);
  const RECT cell = e_->hot_[4];
  SendMessage(window_, WM_MOUSEMOVE, 0, MAKELPARAM((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2));
  SendMessage(window_, 0x0020, 0, 1);
  EXPECT_EQ(gxCursorId(gxGetCursor()), 32649u);
}

TEST_F(Furniture, RedEyeTargetFollowsTheMouseInsideThePictureArea) {
  const auto path = bctest::WritePicture("fu_target.png", 200, 100, Gradient);
  Make(0x0D);
  Load(path);
  SendMessage(window_, kMsgCommand, 0, 5);
  const RECT area = e_->pictureArea_;
  struct Case {
    int32_t size;
    POINT at;
    RECT target;
  };
  const Case cases[] = {
      {1, POINT{100, 60}, RECT{95, 55, 105, 65}},
      {2, POINT{100, 60}, RECT{90, 50, 110, 70}},
      {3, POINT{100, 60}, RECT{85, 45, 115, 75}},
      {3, POINT{area.left, area.top}, RECT{area.left - 15, area.top - 15, area.left + 15, area.top + 15}},
      {2, POINT{area.right, 60}, RECT{}},
      {2, POINT{area.left - 1, 60}, RECT{}},
  };
  for (const Case& c : cases) {
    e_->redEyeSize_ = c.size;
    SendMessage(window_, WM_MOUSEMOVE, 0, MAKELPARAM(c.at.x, c.at.y));
    const RECT& t = e_->redEyeHover_;
    EXPECT_EQ((std::vector<LONG>{t.left, t.top, t.right, t.bottom}),
              (std::vector<LONG>{c.target.left, c.target.top, c.target.right, c.target.bottom}))
        << c.size << " at " << c.at.x << "," << c.at.y;
  }
  // With another tool the target stays as it was.
  SendMessage(window_, kMsgCommand, 0, 1);
  SendMessage(window_, WM_MOUSEMOVE, 0, MAKELPARAM(100, 60));
  EXPECT_EQ(e_->redEyeHover_.right, 0);
}

TEST_F(Furniture, TheBottomBarIsDrawnBehindAChild) {
  Make(0x0D, 400, 300);
  HDC dc = gxGetDIBDC(400, 300);
  ASSERT_TRUE(dc);
  gxSetMapMode(dc, GX_MM_TEXT);  // a window's context: one unit a pixel
  const RECT all{0, 0, 400, 300};
  HBRUSH red = gxCreateSolidBrush(0x0000FF);
  gxFillRect(dc, &all, red);
  const COLORREF before = gxGetPixel(dc, 50, 290);
  ASSERT_EQ(before, 0x0000FFu);
  const RECT rects[2] = {RECT{20, 200, 120, 300}, RECT{0, 0, 400, 300}};
  EXPECT_EQ(SendMessage(window_, kMsgDrawBehind, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(rects)), 0);
  EXPECT_NE(gxGetPixel(dc, 50, 290), before);        // inside the bar and the area
  EXPECT_EQ(gxGetPixel(dc, 50, 250), before);        // above the bar
  EXPECT_EQ(gxGetPixel(dc, 150, 290), before);       // beside the area
  EXPECT_EQ(SendMessage(window_, kMsgDrawBehind, 0, reinterpret_cast<LPARAM>(rects)), 0);
  EXPECT_EQ(SendMessage(window_, kMsgDrawBehind, reinterpret_cast<WPARAM>(dc), 0), 0);
  gxDeleteBrush(red);
  gxDeleteDC(dc);
}

}  // namespace

namespace {

TEST(ZoomSlider, PositionsAndMultipliers) {
  struct Case {
    int32_t position;
    double multiplier;
  };
  const Case cases[] = {{1000, 1.0}, {0, 10.0}, {500, 5.5}, {900, 1.9}};
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(ZoomOfSlider(c.position), c.multiplier) << c.position;
    EXPECT_EQ(SliderOfZoom(c.multiplier), c.position) << c.multiplier;
  }
  EXPECT_EQ(SliderOfZoom(1.3), 966);  // truncated
  EXPECT_EQ(SliderOfZoom(2.0), 888);
}

TEST_F(Furniture, ZoomPopupOverTheZoomButtonFollowsTheWheelAndClosesWhenLeft) {
  const auto path = bctest::WritePicture("fu_zoom.png", 1200, 800, Gradient);
  Make(0x0D);
  Load(path);
  Press(4);
  const HWND popup = e_->zoom_;
  ASSERT_TRUE(popup);
  char16_t cls[32] = {};
  GetClassName(popup, cls, 32);
  EXPECT_EQ(std::u16string(cls), u"BCZoomWindowClass");
  EXPECT_EQ(gxGetWindowId(popup), kZoomSlider);
  RECT b{}, p{};
  GetWindowRect(Control(4), &b);
  GetWindowRect(popup, &p);
  EXPECT_EQ(p.left, (b.left + b.right) / 2 - 21);
  EXPECT_EQ(p.top, b.top - 220);
  EXPECT_EQ(p.right - p.left, 42);
  int32_t count = 0;
  const HWND slider = gxGetChildren(popup, &count)[0];
  ASSERT_EQ(count, 1);
  EXPECT_EQ(GetFocus(), slider);
  EXPECT_EQ(SendMessage(slider, GX_TBM_GETPOS, 0, 0), 1000);
  // The wheel zooms in: the slider follows.
  SendMessage(window_, WM_MOUSEMOVE, 0, MAKELPARAM(200, 200));
  SendMessage(window_, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
  EXPECT_DOUBLE_EQ(e_->multiplier_, 1.3);
  EXPECT_EQ(SendMessage(slider, GX_TBM_GETPOS, 0, 0), 966);
  // The slider dragged to the top: ten times the fitted scale.
  SendMessage(slider, WM_KEYDOWN, GX_VK_HOME, 0);
  SendMessage(slider, 0x0101, GX_VK_HOME, 0);
  EXPECT_DOUBLE_EQ(e_->multiplier_, 10.0);
  EXPECT_DOUBLE_EQ(e_->scale_, 10.0 * e_->fitScale_);
  // The focus going to the slider keeps it; a timer finds it gone
  // elsewhere and closes it; the editor forgets it.
  SendMessage(popup, WM_TIMER, 1, 0);
  EXPECT_TRUE(IsWindow(popup));
  SetFocus(host_);
  SendMessage(popup, WM_TIMER, 1, 0);
  EXPECT_FALSE(IsWindow(popup));
  e_->UpdateZoomPopup();
  EXPECT_FALSE(e_->zoom_);
  // Closed: the editor is told and forgets it at once.
  Press(4);
  ASSERT_TRUE(e_->zoom_);
  SendMessage(e_->zoom_, WM_CLOSE, 0, 0);
  EXPECT_FALSE(e_->zoom_);
  // Not in the crop tool.
  SendMessage(window_, kMsgCommand, 0, 4);
  Press(4);
  EXPECT_FALSE(e_->zoom_);
}

}  // namespace

namespace {

// The background drawn by the editor itself, or left to a parent that
// answers its draw-item question (style 0x10).
TEST_F(Furniture, ParentDrawsTheBackgroundWhenTheStyleAsksAndItAnswers) {
  struct Case {
    const char* name;
    uint32_t style;
    bool hostDraws;
    std::vector<std::string> heard;
    bool red;  // the corner left as the host drew it
  };
  const Case cases[] = {
      {"own background", 0x0D, false, {"notice 1002 14"}, false},
      {"asked, not answered", 0x1D, false, {"draw 4098 1002 0 400", "notice 1002 14", "draw 4098 1002 1 400"}, false},
      {"asked and answered", 0x1D, true, {"draw 4098 1002 0 400", "draw 4098 1002 1 400"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_hostDraws = c.hostDraws;
    Make(c.style, 400, 300);
    HDC dc = gxGetDIBDC(400, 300);
    ASSERT_TRUE(dc);
    g_paints.clear();
    gxTestPaintInto(window_, dc);
    EXPECT_EQ(g_paints, c.heard);
    EXPECT_EQ(gxGetPixel(dc, 2, 2) == 0x0000FFu, c.red);
    gxDeleteDC(dc);
  }
  g_hostDraws = false;
}

}  // namespace

namespace {

TEST_F(Furniture, PanelTitleNamesTheEffectOrTheTool) {
  const auto path = bctest::WritePicture("fu_title.png", 60, 40, Gradient);
  Make(0x0D);
  Load(path);
  struct Case {
    int32_t command;
    const char16_t* title;
  };
  const Case cases[] = {{1, u""},          {4, u"Crop"},     {5, u"Red Eye"},   {10, u"Colorize"},
                        {15, u"Sepia"},    {6, u"Exposure"}, {17, u"Brightness/Contrast"}, {13, u"Oilify"}};
  for (const Case& c : cases) {
    SendMessage(window_, kMsgCommand, 0, c.command);
    EXPECT_EQ(e_->PanelTitle(), c.title) << c.command;
  }
  // Painted with its title.
  SendMessage(window_, kMsgCommand, 0, 15);
  HDC dc = gxGetDIBDC(800, 520);
  gxTestPaintInto(window_, dc);
  gxDeleteDC(dc);
}

}  // namespace

namespace {

// A press of the red-eye tool takes the eye out where the target is; a
// picture of grays only is refused with a message and keeps its history.
TEST_F(Furniture, RedEyePressUsesTheTargetAndRefusesGrayPictures) {
  struct Case {
    const char* name;
    bool gray;
    int32_t size;
    size_t history;  // lines after the press
    size_t boxes;    // message boxes answered
  };
  const Case cases[] = {
      {"colour, medium", false, 2, 2, 0},
      {"colour, small", false, 1, 2, 0},
      {"gray", true, 2, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto path = bctest::WritePicture(c.gray ? "fu_gray.png" : "fu_colour.png", 200, 100, [&](int32_t x, int32_t y) {
      const uint32_t v = uint32_t((x + y) & 0xFF);
      return c.gray ? (v << 16 | v << 8 | v) : Gradient(x % 60, y % 60);
    });
    Make(0x0D);
    Load(path);
    SendMessage(window_, kMsgCommand, 0, 5);
    e_->redEyeSize_ = c.size;
    const POINT at{e_->pictureArea_.left + e_->destination_.left + 50, e_->pictureArea_.top + e_->destination_.top + 40};
    gxScriptAdd("box * -> 1");
    SendMessage(window_, WM_LBUTTONDOWN, 1, MAKELPARAM(at.x, at.y));
    SendMessage(window_, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    EXPECT_EQ(gxScriptPending(), 1u - c.boxes);
    gxScriptClear();
    EXPECT_EQ(e_->history_.size(), c.history);
    const int32_t half = c.size == 1 ? 5 : 10;
    EXPECT_EQ(e_->redEyeHover_.right - e_->redEyeHover_.left, 2 * half);
    EXPECT_EQ(e_->redEyeHover_.left, at.x - half);
  }
}

}  // namespace

namespace {

TEST_F(Furniture, RedEyeSizeButtonsShowTheSizeFromOptionsAndPresses) {
  Make(0x0D);
  const auto checked = [&]() {
    std::string s;
    for (int32_t id = 140; id <= 142; ++id) s += SendMessage(Control(id), 1242, 0, 0) ? "1" : "0";
    return s;
  };
  struct Step {
    bool options;  // through message 1029, else a press of the button
    int32_t value;
    int32_t size;
    const char* lit;
  };
  const Step steps[] = {
      {true, 1, 1, "100"}, {true, 3, 3, "001"}, {true, 0, 2, "010"}, {true, 7, 2, "010"},
      {false, 142, 3, "001"}, {false, 140, 1, "100"},
  };
  for (const Step& s : steps) {
    if (s.options) {
      EditorOptions o{0x123456, 0, s.value};
      SendMessage(window_, kMsgSetOptions, 0, reinterpret_cast<LPARAM>(&o));
    } else {
      Press(s.value);
    }
    EXPECT_EQ(e_->redEyeSize_, s.size) << s.value;
    EXPECT_EQ(checked(), s.lit) << s.value;
  }
  EditorOptions back{};
  SendMessage(window_, kMsgGetOptions, 0, reinterpret_cast<LPARAM>(&back));
  EXPECT_EQ(back.colour, 0x123456u);
  EXPECT_EQ(back.redEyeSize, 1);
}

}  // namespace

namespace {

uint32_t Rgb(COLORREF c) { return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF); }

// Without the bottom strip (style 0x02) the picture area is the whole
// client and there is no caption row; with it, the margins of 10, the
// 40-pixel bottom bar and, with a caption, the 14-pixel caption row.
TEST_F(Furniture, WithoutTheBottomStripThePictureFillsTheClientWithoutACaptionRow) {
  const auto path = bctest::WritePicture("fu_nostrip.png", 60, 40, Gradient);
  struct Case {
    uint32_t style;
    const char16_t* caption;
    RECT area;
    bool captionShown;
  };
  const Case cases[] = {
      {0x0D, nullptr, {10, 10, 790, 480}, false},
      {0x0D, u"Beach", {10, 10, 790, 466}, true},
      {0x0F, nullptr, {0, 0, 800, 520}, false},
      {0x0F, u"Beach", {0, 0, 800, 520}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.style) + (c.caption ? " with a caption" : ""));
    Make(c.style);
    Load(path, c.caption);
    ASSERT_TRUE(e_->HasBitmap());
    EXPECT_EQ(e_->pictureArea_.left, c.area.left);
    EXPECT_EQ(e_->pictureArea_.top, c.area.top);
    EXPECT_EQ(e_->pictureArea_.right, c.area.right);
    EXPECT_EQ(e_->pictureArea_.bottom, c.area.bottom);
    EXPECT_EQ(IsWindowVisible(e_->captionButton_) != 0, c.captionShown);
    // The picture at its own size in the middle of the area: its middle
    // pixel where the area's middle is (the view centres it on pixel 30, 20).
    HDC dc = gxGetDIBDC(800, 520);
    gxTestPaintInto(window_, dc);
    const int32_t mx = (c.area.left + c.area.right) / 2, my = (c.area.top + c.area.bottom) / 2;
    EXPECT_EQ(Rgb(gxGetPixel(dc, mx, my)), Gradient(30, 20));
    gxDeleteDC(dc);
  }
}

// The panel page shown in the bottom bar is framed by the page frame's
// theme control, drawn over the page's rectangle grown by the control's
// content margins: the default theme's 6, 4, 6, 4, or what a theme gives.
TEST_F(Furniture, TheShownPanelPageIsFramedByItsThemeMargins) {
  const auto path = bctest::WritePicture("fu_frame.png", 60, 40, Gradient);
  struct Case {
    const char* name;
    bool themed;  // margins 3, 5, 7, 9 given by the test
    RECT margins;
  };
  const Case cases[] = {{"default margins", false, {6, 4, 6, 4}}, {"a theme's margins", true, {3, 5, 7, 9}}};
  constexpr uint32_t kFace = 0x4A5B6E, kEdge = 0x1A2B3E, kBar = 0xABABAB;  // the default theme's, and the bar's
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.themed) gxTestThemeMetric(u"pmpic_menu_background", u"ContentMargins", 3, 5, 7, 9);
    Make(0x0D);
    Load(path);
    SendMessage(window_, kMsgCommand, 0, 10);  // the effects tool: its page in the bottom bar
    gxPump();                                  // the page loads and its table is placed
    ASSERT_TRUE(IsWindow(e_->browser_));
    ASSERT_TRUE(IsWindowVisible(e_->browser_));
    RECT page{};
    GetWindowRect(e_->browser_, &page);  // in the editor's client area
    const RECT frame{page.left - c.margins.left, page.top - c.margins.top, page.right + c.margins.right,
                     page.bottom + c.margins.bottom};
    HDC dc = gxGetDIBDC(800, 520);
    gxTestPaintInto(window_, dc);
    const int32_t mx = (page.left + page.right) / 2, my = (page.top + page.bottom) / 2;
    // Along the middle row and column: the bar, the frame's edge, its face
    // up to the page.
    const struct {
      POINT at;
      uint32_t colour;
    } checks[] = {
        {{frame.left - 1, my}, kBar},     {{frame.left, my}, kEdge},         {{page.left - 1, my}, kFace},
        {{frame.right, my}, kBar},        {{frame.right - 1, my}, kEdge},    {{page.right, my}, kFace},
        {{mx, frame.top - 1}, kBar},      {{mx, frame.top}, kEdge},          {{mx, page.top - 1}, kFace},
        {{mx, frame.bottom}, kBar},       {{mx, frame.bottom - 1}, kEdge},   {{mx, page.bottom}, kFace},
    };
    for (const auto& k : checks)
      EXPECT_EQ(Rgb(gxGetPixel(dc, k.at.x, k.at.y)), k.colour) << k.at.x << "," << k.at.y;
    gxDeleteDC(dc);
    gxTestThemeMetric(nullptr, nullptr, 0, 0, 0, 0);
  }
}

// The caption button draws the caption in the caption's text look: its
// normal colour, darker under the mouse, from the item's top left. Drawn
// into a context of the test face (boxes of ink, advance 5 at height 10).
TEST_F(Furniture, TheCaptionIsDrawnInItsLookAndDarkerUnderTheMouse) {
  Make(0x0D);
  e_->caption_ = u"Sea";
  e_->hasCaption_ = true;
  HDC dc = gxGetDIBDC(200, 40);
  gxSetMapMode(dc, GX_MM_TEXT);
  GXFONTSPEC spec{};
  spec.height = 10;
  std::memcpy(spec.face, GX_TEST_FACE, sizeof GX_TEST_FACE);
  HFONT font = gxCreateFont(dc, &spec);
  ASSERT_TRUE(font);
  gxSelectFont(dc, font);
  for (const auto& [state, ink] : {std::pair{0u, 0x505050u}, std::pair{0x40u, 0x000000u}}) {
    SCOPED_TRACE(state);
    HBRUSH white = gxCreateSolidBrush(0xFFFFFF);
    const RECT all{0, 0, 200, 40};
    gxFillRect(dc, &all, white);
    gxDeleteBrush(white);
    DRAWITEMSTRUCT item{};
    item.CtlID = 147;
    item.itemState = state;
    item.hDC = dc;
    item.hwndItem = e_->captionButton_;
    item.rcItem = RECT{20, 10, 180, 24};
    ASSERT_EQ(e_->OnDrawItem(static_cast<int32_t>(item.CtlID), &item), 1);
    // Three boxes from x 20 (each 4 pixels of its 5-unit advance) between
    // the line's top + 8 - 6 and its baseline at top + 8.
    EXPECT_EQ(Rgb(gxGetPixel(dc, 21, 16)), ink);
    EXPECT_EQ(Rgb(gxGetPixel(dc, 31, 16)), ink);
    EXPECT_EQ(Rgb(gxGetPixel(dc, 36, 16)), 0xFFFFFFu) << "three letters only";
    EXPECT_EQ(Rgb(gxGetPixel(dc, 24, 16)), 0xFFFFFFu) << "between the first two";
  }
  gxDeleteDC(dc);
  gxDeleteFont(font);
}

}  // namespace

namespace {

// Every strip button and both level arrows have an item that draws them,
// in the host's button colour from its options (the arrows in the panel's
// colour); only the chosen tool's item is selected. Buttons with texts
// have none.
TEST_F(Furniture, ToolButtonItemsDrawTheStripAndTheLevelArrows) {
  Make(0x04);  // with the previous and next buttons
  EditorOptions o{0x2A3B4C, 0, 3};  // the host's button colour
  SendMessage(window_, kMsgSetOptions, 0, reinterpret_cast<LPARAM>(&o));
  const struct {
    int32_t id;
    bool item;
    int32_t colour;
  } cases[] = {{1, true, 0x2A3B4C},   {2, true, 0x2A3B4C},   {3, true, 0x2A3B4C},    {4, true, 0x2A3B4C},
               {5, true, 0x2A3B4C},   {6, true, 0x2A3B4C},   {8, true, 0x2A3B4C},    {12, true, 0x2A3B4C},
               {100, true, 0xC0C0C0}, {101, true, 0xC0C0C0}, {102, false, 0},        {138, false, 0},
               {kCaptionButton, false, 0}, {7, false, 0}};
  HDC dc = gxGetDIBDC(60, 30);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    const bcPictureEditor::ToolButtonItem* item = e_->FindToolItem(c.id);
    ASSERT_EQ(item != nullptr, c.item);
    DRAWITEMSTRUCT d{};
    d.CtlID = static_cast<uint32_t>(c.id);
    d.hDC = dc;
    d.hwndItem = Control(c.id);
    d.rcItem = RECT{0, 0, 40, 22};
    if (c.id != kCaptionButton) EXPECT_EQ(e_->OnDrawItem(c.id, &d), c.item ? 1 : 0);
    if (!item) continue;
    EXPECT_EQ(item->button, Control(c.id));
    EXPECT_EQ(item->colour, c.colour);
    EXPECT_EQ(item->overlay, 0);
    const char16_t* theme = ThemeName(item->theme);
    EXPECT_EQ(std::u16string(theme ? theme : u"(none)"), ToolButtonTheme(c.id));
  }
  gxDeleteDC(dc);
  const auto selected = [&]() {
    std::vector<int32_t> ids;
    for (int32_t id = 8; id <= 12; ++id)
      if (e_->FindToolItem(id)->selected) ids.push_back(id);
    return ids;
  };
  EXPECT_EQ(selected(), std::vector<int32_t>{8});
  Load(bctest::WritePicture("fu_items.png", 60, 40, Gradient));
  for (const auto& [command, tool] : {std::pair{4, 9}, std::pair{5, 10}, std::pair{1, 8}}) {
    SendMessage(window_, kMsgCommand, 0, command);
    EXPECT_EQ(selected(), std::vector<int32_t>{tool}) << command;
  }
}

// A parent that draws the editor's background (style 0x10) keeps it
// around the picture as well: the editor paints only the picture there.
TEST_F(Furniture, AroundThePictureLiesTheParentsBackgroundWhenItDrawsIt) {
  const auto path = bctest::WritePicture("fu_around.png", 60, 40, Gradient);
  for (const bool hostDraws : {false, true}) {
    SCOPED_TRACE(hostDraws);
    g_hostDraws = hostDraws;
    Make(0x1D, 400, 300);
    Load(path);
    ASSERT_TRUE(e_->HasBitmap());
    HDC dc = gxGetDIBDC(400, 300);
    gxTestPaintInto(window_, dc);
    const RECT d = e_->destination_, a = e_->pictureArea_;
    // Left of the picture inside the picture area, and the picture itself.
    const int32_t y = a.top + (d.top + d.bottom) / 2;
    EXPECT_EQ(Rgb(gxGetPixel(dc, a.left + d.left - 8, y)), hostDraws ? 0xFF0000u : 0xFFFFFFu);
    EXPECT_EQ(Rgb(gxGetPixel(dc, a.left + d.left + 30, a.top + d.top + 20)), Gradient(30, 20));
    gxDeleteDC(dc);
  }
  g_hostDraws = false;
}

// The labels and the caption box ask the editor for their colours: white
// on black for the labels, the theme's window colours for the box.
TEST_F(Furniture, LabelsAndTheCaptionBoxTakeTheirColoursFromTheEditor) {
  Make(0x0D);
  HDC dc = gxGetDIBDC(10, 10);
  gxSetMapMode(dc, GX_MM_TEXT);
  const RECT all{0, 0, 10, 10};
  const struct {
    uint32_t message;
    COLORREF text, brush;
  } cases[] = {{0x0138, 0xFFFFFF, 0x000000}, {0x0133, gxGetSysColor(8), gxGetSysColor(5)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    gxSetTextColor(dc, 0x123456);
    const auto brush = reinterpret_cast<HBRUSH>(
        SendMessage(window_, c.message, reinterpret_cast<WPARAM>(dc), static_cast<LPARAM>(e_->captionEdit_.id)));
    ASSERT_TRUE(brush);
    EXPECT_EQ(gxSetTextColor(dc, 0), c.text);
    gxFillRect(dc, &all, brush);
    EXPECT_EQ(gxGetPixel(dc, 5, 5) & 0xFFFFFF, c.brush);
  }
  gxDeleteDC(dc);
  // The panel pages' folder is the program's own "html".
  EXPECT_EQ(std::u16string(e_->panelFolder_), std::u16string(gxProgPath()) + u"html/");
}

// Every press is the previous one for the next: a red-eye click on a spot
// works harder only when the press just before it was there too.
TEST_F(Furniture, ARedEyeClickIsStrongerOnlyRightAfterAClickOnTheSameSpot) {
  const auto path = bctest::WritePicture("fu_redeye2.png", 200, 100, [](int32_t x, int32_t y) { return Gradient(x % 60, y % 60); });
  struct Case {
    const char* name;
    bool pressBetween;  // a press outside the picture between the clicks
    int32_t strength;
  } cases[] = {{"twice on the spot", false, 132}, {"a press elsewhere between", true, 142}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Make(0x0D);
    Load(path);
    SendMessage(window_, kMsgCommand, 0, 5);
    const POINT at{e_->pictureArea_.left + e_->destination_.left + 50, e_->pictureArea_.top + e_->destination_.top + 40};
    const auto click = [&](POINT p) {
      SendMessage(window_, WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y));
      SendMessage(window_, WM_LBUTTONDOWN, 1, MAKELPARAM(p.x, p.y));
      SendMessage(window_, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    };
    click(at);
    if (c.pressBetween) click(POINT{2, 2});
    click(at);
    bcLinkedList* effects = e_->picture_->GetEffects();
    ASSERT_EQ(e_->picture_->GetEffectIndex(), 2);
    auto* first = static_cast<bcBitmapEffect*>(effects->Get(0));
    auto* second = static_cast<bcBitmapEffect*>(effects->Get(1));
    EXPECT_EQ(first->GetInt(5), 142);
    EXPECT_EQ(second->GetInt(5), c.strength);
  }
}

}  // namespace

namespace {

// The effect panel is the editor's own even when a parent draws the
// background: its title band, the body around the grid and the gaps
// between the thumbnails in the panel's colour.
TEST_F(Furniture, TheEffectPanelIsDrawnOverAParentsBackground) {
  const auto path = bctest::WritePicture("fu_panelbg.png", 60, 40, Gradient);
  for (const bool hostDraws : {false, true}) {
    SCOPED_TRACE(hostDraws);
    g_hostDraws = hostDraws;
    Make(0x1D, 800, 520);
    Load(path);
    SendMessage(window_, kMsgCommand, 0, 15);  // effects, sepia: a grid
    ASSERT_EQ(e_->hotCount_, 10);
    HDC dc = gxGetDIBDC(800, 520);
    gxTestPaintInto(window_, dc);
    const RECT p = e_->PanelRect(), g = e_->hot_[21];
    const RECT &first = e_->hot_[2], &second = e_->hot_[3], &beside = e_->hot_[6];
    const struct {
      const char* where;
      POINT at;
    } checks[] = {
        {"title band", {p.left + 3, p.top + 2}},
        {"left of the grid", {(p.left + g.left) / 2, (g.top + g.bottom) / 2}},
        {"below the grid", {(g.left + g.right) / 2, (g.bottom + p.bottom) / 2}},
        {"between two rows", {(first.left + first.right) / 2, (first.bottom + second.top) / 2}},
        {"between the columns", {(first.right + beside.left) / 2, (first.top + first.bottom) / 2}},
    };
    for (const auto& k : checks) EXPECT_EQ(Rgb(gxGetPixel(dc, k.at.x, k.at.y)), 0xC0C0C0u) << k.where;
    gxDeleteDC(dc);
  }
  g_hostDraws = false;
}

}  // namespace
