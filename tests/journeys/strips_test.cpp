// The control strips with the sample project open, as the designer shows
// them: the frame's seven strips made and laid out, the project in its
// board window. Text selected with the text tool and the keys shows its
// font and size in the boxes; the strip's bold button makes it bold; the
// project is saved, opened again, and the strip shows the text bold. The
// font boxes list the program's fonts and draw their entries, the go-to
// commands put the focus on a box, the tool pop-ups open at their button.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "doc/document.h"
#include "doc/fmttables.h"
#include "doc/objtypes.h"
#include "doc/pages.h"
#include "doc/idleupdate.h"
#include "doc/services.h"
#include "doc/view.h"
#include "frame/appentry.h"
#include "frame/appframe.h"
#include "frame/apppages.h"
#include "gxwin/ctlstrip.h"
#include "gxwin/gdi.h"
#include "gxwin/gxtest.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "text/charfmt.h"
#include "text/charsel.h"
#include "text/fmtstrip.h"
#include "text/objlines.h"
#include "text/parasel.h"
#include "text/textedit.h"
#include "doc/textstore.h"
#include "windows/docstore.h"
#include "windows/stripboxes.h"
#include "windows/tests/shellboard.h"
#include "windows/viewinput.h"

namespace {

constexpr uint32_t kMsgKey = 1125;
constexpr int32_t kVkHome = 0x24, kVkEnd = 0x23;

LPARAM Point(int32_t x, int32_t y) { return MAKELPARAM(static_cast<uint16_t>(x), static_cast<uint16_t>(y)); }

// The frame as the program routes it: commands through the frame's command
// route to the active document, the rest through its message hook.
LRESULT FrameProc(HWND w, uint32_t msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_COMMAND) return appFrameCommand(w, LOWORD(wp), lp, HIWORD(wp));
  LRESULT early = 0;
  if (msg == GXCTL_MSG_DRAWITEM || msg == GXCTL_MSG_MEASUREITEM) {
    if (appFrameMessageHook(w, msg, wp, lp, &early)) return early;
    return 0;
  }
  return DefWindowProc(w, msg, wp, lp);
}

struct Designer {
  kvtest::ShellBoard tree;
  HWND frame, saved;
  bool open = false;
  explicit Designer(const std::string& path) {
    saved = mnhWndFrame;
    GXWNDCLASS cls{0, FrameProc, 0, nullptr, u"StripJourneyFrame"};
    if (!gxClassExists(cls.className)) gxRegisterClass(&cls);
    const RECT r{0, 0, 1600, 1200};
    frame = gxCreateWindow(cls.className, u"", 0, &r, HWND(), 0, nullptr, nullptr);
    mnhWndFrame = frame;
    open = kvtest::OpenShellBoard(path, u"KVSTRIPJOURNEY", &tree);
    EXPECT_TRUE(open);
    appLoadPopupSets(gxGetAppRes());
    EXPECT_EQ(appCreateControlStrips(gxGetAppRes()), 1);
    RECT client{0, 0, 1600, 1200};
    appThemeControlStrips(&client);
    tree.view->active = 1;
    // The view's window becomes active: the strips are filled when idle.
    winScheduleIdleUpdate();
    Idle();
  }
  ~Designer() {
    if (open) kvtest::CloseShellBoard(&tree);
    appDestroyControlStrips();
    DestroyWindow(frame);
    mnhWndFrame = saved;
  }
  static void Idle() {
    for (int32_t i = 0; i < 50; ++i) winIdleProc();
  }
  void Key(int32_t word) { SendMessage(tree.window, kMsgKey, 0, MAKELPARAM(0, static_cast<uint16_t>(word))); }
  // The text tool, a click into the frame's text, then all of it selected
  // with Ctrl+Home and Ctrl+Shift+End.
  void SelectText(const TEXTFRAMESTR* f) {
    SendMessage(tree.window, WM_COMMAND, 496, 0);
    const POINT p = tree.Device(POINT{f->x + 240, f->y + 240});
    SendMessage(tree.window, WM_LBUTTONDOWN, 1, Point(p.x, p.y));
    SendMessage(tree.window, WM_LBUTTONUP, 0, Point(p.x, p.y));
    Key(kVkHome | WIN_KEY_CTRL);
    Key(kVkEnd | WIN_KEY_SHIFT | WIN_KEY_CTRL);
    Idle();
  }
  // The pointer tool and a click on the frame's middle: the frame alone
  // becomes the selection (when it is not selected yet), or (with Shift)
  // joins it.
  void ClickFrame(const TEXTFRAMESTR* f, bool add) {
    SendMessage(tree.window, WM_COMMAND, 497, 0);
    const POINT p = tree.Device(POINT{f->x + f->width / 2, f->y + f->height / 2});
    const WPARAM keys = 1 | (add ? WPARAM{WIN_MK_SHIFT} : WPARAM{0});
    SendMessage(tree.window, WM_LBUTTONDOWN, keys, Point(p.x, p.y));
    SendMessage(tree.window, WM_LBUTTONUP, keys & ~WPARAM{1}, Point(p.x, p.y));
    Idle();
  }
  TEXTFRAMESTR* Frame(int32_t n) {
    DOCUMENTSTR* d = tree.view->document;
    for (OBJECTSTR* o = d->pages[tree.page].firstObject; o; o = o->next)
      if (o->type == OBJ_TEXTFRAME && n-- == 0) return static_cast<TEXTFRAMESTR*>(o);
    return nullptr;
  }
};

GXCTLPART Part(int32_t item) {
  GXCTLPART p{};
  EXPECT_TRUE(gxGetCtlStripPart(gxEnumCtlStripsForItem(item, HWND()), item, &p)) << item;
  return p;
}
std::u16string Text(int32_t item) { return Part(item).text; }

// What the selection is, from the document: its face and point size.
struct Shown {
  std::u16string face;
  std::u16string points;
  bool bold;
  bool mixedWeight;
};
Shown FromDocument(VIEWSTR* v) {
  FMTSUMMARYSTR s;
  txtGetSelectionCharFormat(v->document, v, &s);
  Shown out;
  int32_t count = 0;
  const DOCFONTSTR* fonts = txtFonts(v->document, &count);
  // A mixed font or size shows an empty box.
  if (s.chars.font >= 0 && s.chars.font < count) out.face = fonts[s.chars.font].face;
  if (static_cast<uint16_t>(s.chars.size) != 0x8000) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", (s.chars.size * 72 + 600) / 1200);
    out.points = kvos::ToUtf16(text);
  }
  out.mixedWeight = (s.chars.mixed & CFM_WEIGHT) != 0;
  out.bold = !out.mixedWeight && (s.chars.attributes & CF_WEIGHT) == 7;
  return out;
}

TEST(StripJourney, TheBoxesShowTheSelectionAndTheBoldButtonMakesItBold) {
  const std::string dir = kvtest::NewTempDir("strips");
  const std::string original = dir + "/summer.kvd", saved = dir + "/bold.kvd";
  ASSERT_TRUE(kvtest::WriteFile(original, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/samples/summer.kvd")));
  std::u16string face, points;
  {
    Designer app(original);
    ASSERT_TRUE(app.open);
    // The font boxes list the program's fonts; the style box the styles.
    int32_t fonts = 0;
    prnInstalledFonts(&fonts);
    EXPECT_EQ(Part(21031).count, fonts);
    EXPECT_GT(Part(21030).count, 0);
    // Two frames' texts: each shows its own face and size (empty when mixed).
    TEXTFRAMESTR* first = app.Frame(0);
    TEXTFRAMESTR* second = app.Frame(1);
    ASSERT_TRUE(first && second);
    app.SelectText(first);
    Shown want = FromDocument(app.tree.view);
    EXPECT_EQ(Text(21031), want.face);
    EXPECT_EQ(Text(21032), want.points);
    app.SelectText(second);
    ASSERT_EQ(app.tree.view->selectionMode, SELMODE_TEXT);
    want = FromDocument(app.tree.view);
    ASSERT_FALSE(want.face.empty());
    EXPECT_EQ(Text(21031), want.face);
    EXPECT_EQ(Text(21032), want.points);
    EXPECT_EQ(Part(21033).state, want.mixedWeight ? -1 : want.bold ? 1 : 0);
    face = want.face;
    points = want.points;
    // The bold button, clicked: a command from the strip item.
    const int32_t modified = app.tree.view->document->modified;
    ASSERT_EQ(gxClickCtlStrip(gxEnumCtlStripsForItem(21033, HWND()), 21033, 0), 1);
    Designer::Idle();
    const Shown after = FromDocument(app.tree.view);
    EXPECT_NE(after.bold, want.bold) << "the selected text changed weight";
    EXPECT_NE(app.tree.view->document->modified, modified);
    EXPECT_EQ(Part(21033).state, after.bold ? 1 : 0);
    if (!after.bold) {
      // It was bold: a second click makes it bold again.
      gxClickCtlStrip(gxEnumCtlStripsForItem(21033, HWND()), 21033, 0);
      Designer::Idle();
      ASSERT_TRUE(FromDocument(app.tree.view).bold);
    }
    DOCUMENTSTR* d = app.tree.view->document;
    ASSERT_EQ(docSaveFile(nullptr, d, d->layoutSet, kvos::ToUtf16(saved).c_str(), 0, nullptr, 0), 1);
  }
  {
    Designer app(saved);
    ASSERT_TRUE(app.open);
    app.SelectText(app.Frame(1));
    EXPECT_EQ(Part(21033).state, 1) << "the saved project's text shows bold";
    EXPECT_EQ(Text(21031), face);
    EXPECT_EQ(Text(21032), points);
  }
}

TEST(StripJourney, GoToBoxesPopupsAndDrawnEntries) {
  const std::string dir = kvtest::NewTempDir("strips-items");
  const std::string original = dir + "/summer.kvd";
  ASSERT_TRUE(kvtest::WriteFile(original, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/samples/summer.kvd")));
  Designer app(original);
  ASSERT_TRUE(app.open);
  // Go to the font box (389) and the size box (391).
  for (auto [command, item] : {std::pair{389, 21031}, std::pair{391, 21032}}) {
    SendMessage(app.tree.window, WM_COMMAND, static_cast<WPARAM>(command), 0);
    EXPECT_EQ(Part(item).focused, 1) << command;
    EXPECT_EQ(Part(item).dropped, 1) << command;
  }
  // The text tools' pop-up opens at its button on the tool strip.
  HWND tools = gxEnumCtlStripsForItem(4047, HWND());
  RECT placed{}, part{};
  GetWindowRect(tools, &placed);
  gxSendCtlStrip(tools, 4047, GXCTL_GETRECT, 0, reinterpret_cast<LPARAM>(&part));
  gxSendCtlStrip(tools, 4047, GXCTL_SETSTATE, 1, 0);
  SendMessage(app.frame, WM_COMMAND, MAKEWPARAM(4047, GXCTL_CLICKED), 0);
  const GXTESTPOPUP popup = gxTestLastPopup();
  EXPECT_EQ(popup.owner, app.frame);
  EXPECT_EQ(popup.x, placed.left + part.left);
  EXPECT_EQ(popup.y, placed.top + part.top);
  EXPECT_EQ(Part(4047).state, 0) << "the button came up";
  // A font entry drawn through the frame: the name's ink inside the item,
  // none right of where the name ends on a wide item (13 characters of
  // the test face at 18 pixels: 9 pixels each after the marks' 16).
  // The test face's entry (added: the program's list holds the machine's
  // faces).
  HWND fontStrip = gxEnumCtlStripsForItem(21031, HWND());
  const auto index = static_cast<int32_t>(
      gxSendCtlStrip(fontStrip, 21031, GXCTL_ADDITEM, 0, reinterpret_cast<LPARAM>(GX_TEST_FACE)));
  ASSERT_GE(index, 0);
  HDC dc = gxGetDIBDC(400, 24);
  gxSetMapMode(dc, GX_MM_TEXT);
  const RECT r{0, 0, 400, 24};
  // The frame answers 0 for an item it drew (no default drawing follows).
  gxDrawCtlStripItem(gxEnumCtlStripsForItem(21031, HWND()), 21031, index, dc, &r, 0);
  int32_t ink = 0, beyond = 0;
  for (int32_t y = 0; y < 24; ++y)
    for (int32_t x = 0; x < 400; ++x)
      if ((gxGetPixel(dc, x, y) & 0xFF) < 128) ++(x < 250 ? ink : beyond);
  EXPECT_GT(ink, 50);
  EXPECT_EQ(beyond, 0);
  gxDeleteDC(dc);
  // A colour entry of the object strip's fill colour: its swatch in the
  // document's colour.
  DOCUMENTSTR* d = app.tree.view->document;
  ASSERT_GT(d->colours.count, 5);
  HWND object = gxEnumCtlStripsForItem(21067, HWND());
  gxSendCtlStrip(object, 21067, GXCTL_RESET, 0, 0);
  gxCtlFillColorList(object, 21067, GXCTL_ADDITEM, d->colours.entries, d->colours.count, 0, -1, 1, 0);
  dc = gxGetDIBDC(60, 20);
  gxSetMapMode(dc, GX_MM_TEXT);
  const RECT c{0, 0, 60, 20};
  gxDrawCtlStripItem(object, 21067, 5, dc, &c, 0);
  EXPECT_EQ(gxGetPixel(dc, 8, 10) & 0xFFFFFF, d->colours.entries[5].rgb & 0xFFFFFF);
  gxDeleteDC(dc);
  // Measured: the font entries at least 24 high.
  EXPECT_EQ(gxMeasureCtlStripItem(gxEnumCtlStripsForItem(21031, HWND()), 21031, index), 24);
}

// Two frames of the sample made partly clear, saved and opened again: each
// selected alone shows how clear its fill is in the fill transparency box;
// both selected show the box empty (they differ), still enabled.
TEST(StripJourney, TheFillTransparencyBoxShowsOneObjectsValueOrNothingForTwoThatDiffer) {
  const std::string dir = kvtest::NewTempDir("strips-alpha");
  const std::string original = dir + "/summer.kvd", saved = dir + "/clear.kvd";
  ASSERT_TRUE(kvtest::WriteFile(original, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/samples/summer.kvd")));
  {
    Designer app(original);
    ASSERT_TRUE(app.open);
    TEXTFRAMESTR* first = app.Frame(0);
    TEXTFRAMESTR* second = app.Frame(1);
    ASSERT_TRUE(first && second);
    // 51 of 255 clear (20 %) and 153 of 255 (60 %).
    *txtObjectAlphaSlot(first, 0) = 51;
    *txtObjectAlphaSlot(second, 0) = 153;
    DOCUMENTSTR* d = app.tree.view->document;
    ASSERT_EQ(docSaveFile(nullptr, d, d->layoutSet, kvos::ToUtf16(saved).c_str(), 0, nullptr, 0), 1);
  }
  Designer app(saved);
  ASSERT_TRUE(app.open);
  TEXTFRAMESTR* first = app.Frame(0);
  TEXTFRAMESTR* second = app.Frame(1);
  ASSERT_TRUE(first && second);
  const struct {
    const char* what;
    bool first, second;
    std::u16string shown;
  } steps[] = {
      {"the first alone", true, false, u"20%"},
      {"the second alone", false, true, u"60%"},
      {"both", true, true, u""},
  };
  for (const auto& step : steps) {
    if (step.first) app.ClickFrame(first, false);
    if (step.second) app.ClickFrame(second, step.first);
    ASSERT_EQ((first->state & OS_SELECTED) != 0, step.first) << step.what;
    ASSERT_EQ((second->state & OS_SELECTED) != 0, step.second) << step.what;
    EXPECT_EQ(kvos::ToUtf8(Text(21066)), kvos::ToUtf8(step.shown)) << step.what;
    EXPECT_EQ(Part(21066).enabled, 1) << step.what;
  }
}

// The alignment group's buttons on the selected text: each its own
// alignment, in the document and on the group.
TEST(StripJourney, EachButtonOfTheAlignmentGroupsAlignsTheSelection) {
  const std::string dir = kvtest::NewTempDir("strips-align");
  const std::string original = dir + "/summer.kvd";
  ASSERT_TRUE(kvtest::WriteFile(original, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/samples/summer.kvd")));
  Designer app(original);
  ASSERT_TRUE(app.open);
  TEXTFRAMESTR* frame = app.Frame(1);
  ASSERT_TRUE(frame);
  app.SelectText(frame);
  HWND strip = gxEnumCtlStripsForItem(21036, HWND());
  // Buttons 1 to 4: left, centre, right, justified (alignments 0, 2, 1, 3).
  const struct {
    int32_t button, alignment;
  } cases[] = {{2, 2}, {3, 1}, {4, 3}, {1, 0}};
  for (const auto& c : cases) {
    ASSERT_EQ(gxClickCtlStrip(strip, 21036, c.button), 1) << c.button;
    Designer::Idle();
    PARAFMTSTR summary{};
    ASSERT_TRUE(txtGetSelectionParaFormat(app.tree.view->document, app.tree.view, &summary));
    EXPECT_EQ(summary.flags & PF_ALIGN_BITS, c.alignment) << c.button;
    EXPECT_EQ(Part(21036).state, c.button) << c.button;
  }
}

}  // namespace
