// The control strips with the sample project open, as the designer shows
// them: the frame's seven strips made and laid out, the project in its
// board window. Text selected with the text tool and the keys shows its
// font and size in the boxes; the strip's bold button makes it bold; the
// project is saved, opened again, and the strip shows the text bold. The
// font boxes list the program's fonts and draw their entries, the go-to
// commands put the focus on a box, the tool pop-ups open at their button.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "doc/document.h"
#include "doc/fmtservices.h"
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
#include "gxwin/usercolours.h"
#include "gxwin/gdi.h"
#include "gxwin/gxtest.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "pngread.h"
#include "stripdesigner.h"
#include "text/charfmt.h"
#include "text/charsel.h"
#include "text/fmtstrip.h"
#include "text/objlines.h"
#include "text/parasel.h"
#include "text/textedit.h"
#include "doc/textstore.h"
#include "doc/textfx.h"
#include "windows/docio.h"
#include "windows/docstore.h"
#include "windows/stripboxes.h"
#include "windows/tests/shellboard.h"
#include "windows/viewinput.h"
#include "canvas/objselect.h"
#include "canvas/paint.h"
#include "gxwin/gxwin.h"

namespace {

constexpr uint32_t kMsgKey = 1125;
constexpr int32_t kVkHome = 0x24, kVkEnd = 0x23;

using kvtest::Point;

struct Designer : kvtest::StripDesigner {
  explicit Designer(const std::string& path) : StripDesigner(path, u"KVSTRIPJOURNEY") {}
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
  // A shape dragged out with its tool's command (553 rectangle, 555
  // ellipse) from one design point to another; the tool is chosen from the
  // pointer, so the pointer tool comes back after it.
  OBJECTSTR* DrawShape(uint32_t tool, POINT from, POINT to) {
    SendMessage(tree.window, WM_COMMAND, 497, 0);
    SendMessage(tree.window, WM_COMMAND, tool, 0);
    const POINT a = tree.Device(from), b = tree.Device(to);
    SendMessage(tree.window, WM_LBUTTONDOWN, 1, Point(a.x, a.y));
    for (int32_t step = 1; step <= 4; ++step)
      SendMessage(tree.window, WM_MOUSEMOVE, 1, Point(a.x + (b.x - a.x) * step / 4, a.y + (b.y - a.y) * step / 4));
    SendMessage(tree.window, WM_LBUTTONUP, 0, Point(b.x, b.y));
    Idle();
    return tree.view->currentObject;
  }
  // A click with the pointer tool at a design point (with Shift: added to
  // the selection).
  void ClickAt(POINT at, bool add) {
    SendMessage(tree.window, WM_COMMAND, 497, 0);
    const POINT p = tree.Device(at);
    const WPARAM keys = 1 | (add ? WPARAM{WIN_MK_SHIFT} : WPARAM{0});
    SendMessage(tree.window, WM_LBUTTONDOWN, keys, Point(p.x, p.y));
    SendMessage(tree.window, WM_LBUTTONUP, keys & ~WPARAM{1}, Point(p.x, p.y));
    Idle();
  }
  // A box's text typed and sent with a notification code (24 typed, 28
  // left, 30 Enter).
  void Type(int32_t item, const char16_t* text, uint16_t code) {
    HWND strip = gxEnumCtlStripsForItem(item, HWND());
    gxSendCtlStrip(strip, item, GXCTL_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
    SendMessage(frame, WM_COMMAND, MAKEWPARAM(static_cast<uint16_t>(item), code), 0);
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
  ASSERT_TRUE(kvtest::WriteFile(original, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd")));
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

// The text colour drop-down ends in the colour editor's entry: chosen, the
// editor opens on the project's colours; the entry edited there (a new
// name and colour) is the project's from then on, the drop-down lists it,
// the project counts as changed, and the selected text keeps its colour
// index. Cancelled, nothing changes.
TEST(StripJourney, TheColourEditorsEntryEditsTheProjectsColours) {
  const std::string dir = kvtest::NewTempDir("strips-colours");
  const std::string original = dir + "/summer.kvd";
  ASSERT_TRUE(kvtest::WriteFile(original, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd")));
  Designer app(original);
  ASSERT_TRUE(app.open);
  app.SelectText(app.Frame(0));
  DOCUMENTSTR* d = app.tree.view->document;
  const int32_t colours = d->colours.count;
  ASSERT_GT(colours, 1);
  HWND strip = gxEnumCtlStripsForItem(21064, HWND());
  ASSERT_TRUE(strip);
  ASSERT_EQ(Part(21064).count, colours + 1);
  ASSERT_EQ(gxSendCtlStrip(strip, 21064, GXCTL_SELECT, static_cast<WPARAM>(colours), 0), colours);
  EXPECT_EQ(Text(21064), GX_COLORLIST_EDITOR_TEXT);
  const Shown before = FromDocument(app.tree.view);
  FMTSUMMARYSTR was{};
  txtGetSelectionCharFormat(d, app.tree.view, &was);
  const std::vector<GXCOLORTAB> table(d->colours.entries, d->colours.entries + colours);

  gxScriptClear();
  ASSERT_TRUE(gxScriptAdd("dialog 60110: set 0 1; set 1 10; set 2 20; set 3 30; cancel"));
  d->modified = 0;
  ASSERT_EQ(gxClickCtlStrip(strip, 21064, colours), 1);
  Designer::Idle();
  EXPECT_EQ(gxScriptPending(), 0u);
  ASSERT_EQ(d->colours.count, colours);
  EXPECT_EQ(std::memcmp(d->colours.entries, table.data(), table.size() * sizeof(GXCOLORTAB)), 0);
  EXPECT_EQ(d->modified, 0);

  ASSERT_TRUE(gxScriptAdd("dialog 60110: set 0 1; text 4 Dusk; set 1 10; set 2 20; set 3 30; ok"));
  ASSERT_EQ(gxClickCtlStrip(strip, 21064, colours), 1);
  Designer::Idle();
  EXPECT_EQ(gxScriptPending(), 0u);
  EXPECT_EQ(gxScriptUnscripted(), 0);
  ASSERT_EQ(d->colours.count, colours);
  EXPECT_EQ(std::u16string(d->colours.entries[1].name), u"Dusk");
  EXPECT_EQ(d->colours.entries[1].rgb, 0x1E140Au);
  EXPECT_NE(d->modified, 0);
  ASSERT_EQ(gxSendCtlStrip(strip, 21064, GXCTL_SELECT, 1, 0), 1);
  EXPECT_EQ(Text(21064), u"Dusk") << "the drop-down lists the edited entry";
  FMTSUMMARYSTR now{};
  txtGetSelectionCharFormat(d, app.tree.view, &now);
  EXPECT_EQ(now.chars.color, was.chars.color) << "the text keeps its colour index";
  EXPECT_EQ(FromDocument(app.tree.view).face, before.face);
}

// A paragraph style defined in the Paragraph dialog (and the dialog then
// closed with Done) is listed by the strip's style box as soon as the
// dialog ends.
TEST(StripJourney, AParagraphStyleDefinedInTheDialogJoinsTheStyleBox) {
  const std::string dir = kvtest::NewTempDir("strips-parastyle");
  const std::string original = dir + "/summer.kvd";
  ASSERT_TRUE(kvtest::WriteFile(original, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd")));
  Designer app(original);
  ASSERT_TRUE(app.open);
  app.SelectText(app.Frame(0));
  HWND strip = gxEnumCtlStripsForItem(21030, HWND());
  ASSERT_TRUE(strip);
  const int32_t before = Part(21030).count;
  ASSERT_GT(before, 0);
  for (int32_t i = 0; i < before; ++i) {
    ASSERT_EQ(gxSendCtlStrip(strip, 21030, GXCTL_SELECT, static_cast<WPARAM>(i), 0), i);
    ASSERT_NE(Text(21030), u"Quote");
  }
  gxScriptClear();
  ASSERT_TRUE(gxScriptAdd("dialog 2021: press 45; text 6 Quote; set 0 450; press 43; cancel"));
  SendMessage(app.tree.window, WM_COMMAND, 514, 0);
  EXPECT_EQ(gxScriptPending(), 0u);
  EXPECT_EQ(gxScriptUnscripted(), 0);
  ASSERT_EQ(Part(21030).count, before + 1);
  ASSERT_EQ(gxSendCtlStrip(strip, 21030, GXCTL_SELECT, static_cast<WPARAM>(before), 0), before);
  EXPECT_EQ(Text(21030), u"Quote");
}

TEST(StripJourney, GoToBoxesPopupsAndDrawnEntries) {
  const std::string dir = kvtest::NewTempDir("strips-items");
  const std::string original = dir + "/summer.kvd";
  ASSERT_TRUE(kvtest::WriteFile(original, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd")));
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
  // ... keeping clear of the button, and it is the text tools' menu.
  EXPECT_EQ(popup.exclude.left, placed.left + part.left);
  EXPECT_EQ(popup.exclude.top, placed.top + part.top);
  EXPECT_EQ(popup.exclude.right, placed.left + part.right);
  EXPECT_EQ(popup.exclude.bottom, placed.top + part.bottom);
  ASSERT_NE(popup.menu, nullptr);
  EXPECT_EQ(GetMenuItemID(popup.menu, 0), 545u) << "the Text Tools pop-up starts with the text frame tool";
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

// The font box lists a character style of the project beside the faces:
// its entry is drawn with the style mark (the program's icon 2119, a
// framed letter) before the name, centred on the line; a face's entry has
// no mark there.
TEST(StripJourney, AFontListEntryOfACharacterStyleShowsTheStyleMark) {
  const std::string dir = kvtest::NewTempDir("strips-stylemark");
  const std::string original = dir + "/summer.kvd";
  ASSERT_TRUE(kvtest::WriteFile(original, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd")));
  Designer app(original);
  ASSERT_TRUE(app.open);
  DOCUMENTSTR* d = app.tree.view->document;
  const char16_t* style = nullptr;
  for (int32_t i = 0; i < d->charStyles.count && !style; ++i)
    if (!(d->charStyles.entries[i].flags & 0x2000) && d->charStyles.entries[i].name[0])
      style = d->charStyles.entries[i].name;
  ASSERT_NE(style, nullptr) << "the sample project has a character style";
  ASSERT_GE(dlgFindCharStyle(d, style), 0);
  HWND fontStrip = gxEnumCtlStripsForItem(21031, HWND());
  const auto styled = static_cast<int32_t>(
      gxSendCtlStrip(fontStrip, 21031, GXCTL_ADDITEM, 0, reinterpret_cast<LPARAM>(style)));
  const auto plain = static_cast<int32_t>(
      gxSendCtlStrip(fontStrip, 21031, GXCTL_ADDITEM, 0, reinterpret_cast<LPARAM>(GX_TEST_FACE)));
  ASSERT_GE(styled, 0);
  ASSERT_GE(plain, 0);
  // The mark's pixels by hand: 9 x 9, a frame round an "A".
  const char* const mark[9] = {"#########", "#.......#", "#...#...#", "#..#.#..#", "#.#...#.#",
                               "#.#####.#", "#.#...#.#", "#.......#", "#########"};
  auto markAt = [](HDC dc, int32_t left, int32_t top) {
    std::string seen;
    for (int32_t y = 0; y < 9; ++y) {
      for (int32_t x = 0; x < 9; ++x) seen += (gxGetPixel(dc, left + x, top + y) & 0xFFFFFF) == 0 ? '#' : '.';
      seen += '\n';
    }
    return seen;
  };
  std::string want;
  std::string blank;
  for (const char* row : mark) {
    want += std::string(row) + "\n";
    blank += std::string(9, '.') + "\n";
  }
  for (int32_t index : {styled, plain}) {
    HDC dc = gxGetDIBDC(400, 24);
    gxSetMapMode(dc, GX_MM_TEXT);
    const RECT r{0, 0, 400, 24};
    gxDrawCtlStripItem(fontStrip, 21031, index, dc, &r, 0);
    // Two pixels in, (24 - 9) / 2 = 7 down.
    EXPECT_EQ(markAt(dc, 2, 7), index == styled ? want : blank) << (index == styled ? "style" : "face");
    gxDeleteDC(dc);
  }
}

// Two frames of the sample made partly clear, saved and opened again: each
// selected alone shows how clear its fill is in the fill transparency box;
// both selected show the box empty (they differ), still enabled.
TEST(StripJourney, TheFillTransparencyBoxShowsOneObjectsValueOrNothingForTwoThatDiffer) {
  const std::string dir = kvtest::NewTempDir("strips-alpha");
  const std::string original = dir + "/summer.kvd", saved = dir + "/clear.kvd";
  ASSERT_TRUE(kvtest::WriteFile(original, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd")));
  {
    Designer app(original);
    ASSERT_TRUE(app.open);
    TEXTFRAMESTR* first = app.Frame(0);
    TEXTFRAMESTR* second = app.Frame(1);
    ASSERT_TRUE(first && second);
    // 51 of 255 clear (20 %) and 153 of 255 (60 %).
    *dlgObjectAlphaPtr(first, 0) = 51;
    *dlgObjectAlphaPtr(second, 0) = 153;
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
  ASSERT_TRUE(kvtest::WriteFile(original, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd")));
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


// The shadow fill's kind of a text frame's appearance.
int32_t Shadow(OBJECTSTR* o) {
  TEXTFXSTR fx{};
  objTextFxFromRecord(&static_cast<TEXTFRAMESTR*>(o)->attrs, &fx);
  return fx.shadowFill.kind;
}

// What the object controls change, of every object of the view's page in
// list order: the lines, the fill, the two transparency slots and the
// shadow's fill kind.
std::string Attributes(VIEWSTR* v) {
  DOCUMENTSTR* d = v->document;
  std::string out;
  for (OBJECTSTR* o = d->pages[v->currentPage].firstObject; o; o = o->next) {
    out += std::to_string(o->type) + "[";
    TXTOBJLINE lines[4];
    const int32_t n = txtObjectLineSpec(o, lines);
    for (int32_t i = 0; i < n; ++i) {
      if (lines[i].record) {
        const BORDERLINESTR& l = *lines[i].record;
        out += " l" + std::to_string(l.kind) + "/" + std::to_string(l.color) + "/" + std::to_string(l.width[0]) + "," +
               std::to_string(l.width[1]) + "," + std::to_string(l.width[2]);
      } else {
        out += " p" + std::to_string(*lines[i].colour) + "/" + std::to_string(*lines[i].width);
      }
    }
    if (const SHADESTR* f = txtObjectFill(o)) out += " f" + std::to_string(f->kind) + "/" + std::to_string(f->color1);
    for (int32_t k = 0; k < 2; ++k)
      if (const int16_t* t = dlgObjectAlphaPtr(o, k)) out += " t" + std::to_string(*t);
    if (o->type == OBJ_TEXTFRAME) out += " s" + std::to_string(Shadow(o));
    out += " ]";
  }
  return out;
}

// The object strip's controls, used through the frame as the user does
// (an entry picked in a list, a percent typed into a box), on selections
// mixing the sample's text frames with a rectangle and an ellipse drawn
// with the tools: each choice changes every selected object and nothing
// else, is one undo step that Undo takes back whole, and the strip shows
// the new value after. Choices outside the lists, a closed list and bad
// percents change nothing and leave no step; a bad percent on Enter shows
// message 2645, one still being typed does not.
TEST(StripJourney, ObjectControlsChangeTheSelectionAsOneUndoStepEach) {
  const std::string dir = kvtest::NewTempDir("strips-objects");
  const std::string original = dir + "/summer.kvd";
  ASSERT_TRUE(kvtest::WriteFile(original, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd")));
  Designer app(original);
  ASSERT_TRUE(app.open);
  VIEWSTR* v = app.tree.view;
  OBJECTSTR* rect = app.DrawShape(553, app.tree.At(10, 10), app.tree.At(30, 25));
  OBJECTSTR* ellipse = app.DrawShape(555, app.tree.At(10, 70), app.tree.At(30, 90));
  ASSERT_TRUE(rect && ellipse);
  ASSERT_EQ(rect->type, OBJ_RECTANGLE);
  ASSERT_EQ(ellipse->type, OBJ_ELLIPSE);
  ASSERT_TRUE(app.Frame(0) && app.Frame(1));
  HWND list = gxEnumCtlStripsForItem(21071, HWND());
  // The objects by role (Undo puts copies in their places, so each case
  // finds them anew): the n-th object of a type in the page's list.
  enum Role { kFirst, kSecond, kRect, kEllipse };
  auto pick = [&](Role r) -> OBJECTSTR* {
    const int32_t type = r == kRect ? OBJ_RECTANGLE : r == kEllipse ? OBJ_ELLIPSE : OBJ_TEXTFRAME;
    int32_t n = r == kSecond ? 1 : 0;
    for (OBJECTSTR* o = v->document->pages[v->currentPage].firstObject; o; o = o->next)
      if (o->type == type && n-- == 0) return o;
    return nullptr;
  };

  using Check = std::function<void(OBJECTSTR*, const std::string&)>;
  auto lines = [](OBJECTSTR* o, const std::function<void(const BORDERLINESTR&, bool)>& f) {
    TXTOBJLINE l[4];
    const int32_t n = txtObjectLineSpec(o, l);
    EXPECT_GT(n, 0);
    for (int32_t i = 0; i < n; ++i) f(*l[i].record, l[i].mirrored);
  };
  struct Case {
    const char* what;
    std::vector<Role> selection;
    std::function<void()> act;
    Check check;  // null: nothing may change and no step is left
    int32_t item;
    int32_t selected;          // the entry the strip shows after (-2: not read)
    const char16_t* text;      // the text a box shows after (null: not read)
  };
  const Case cases[] = {
      {"line colour 5 on a frame and a rectangle", {kFirst, kRect}, [] { Designer::Choose(21072, 5); },
       [&](OBJECTSTR* o, const std::string& w) {
         lines(o, [&](const BORDERLINESTR& l, bool) {
           EXPECT_EQ(l.color, 5) << w;
           EXPECT_NE(l.kind, 0) << w;
         });
       },
       21072, 5, nullptr},
      {"width preset 3 on two frames and an ellipse", {kFirst, kSecond, kEllipse}, [] { Designer::Choose(21071, 3); },
       [&](OBJECTSTR* o, const std::string& w) {
         lines(o, [&](const BORDERLINESTR& l, bool) { EXPECT_EQ(txtLineWidthIndex(l.width[0]), 3) << w; });
       },
       21071, 3, nullptr},
      {"double lines on a frame and both shapes", {kSecond, kRect, kEllipse}, [] { Designer::Choose(4049, 2); },
       [&](OBJECTSTR* o, const std::string& w) {
         lines(o, [&](const BORDERLINESTR& l, bool m) { EXPECT_EQ(txtLineStyleIndex(l, m), 2) << w; });
       },
       4049, 2, nullptr},
      {"rising lines turned on the mirrored sides", {kFirst}, [] { Designer::Choose(4049, 3); },
       [&](OBJECTSTR* o, const std::string& w) {
         lines(o, [&](const BORDERLINESTR& l, bool m) {
           EXPECT_EQ(txtLineStyleIndex(l, m), 3) << w;
           EXPECT_EQ(l.width[0] < l.width[2], !m) << w;
         });
       },
       4049, 3, nullptr},
      {"fill colour 4 on a frame and an ellipse", {kFirst, kEllipse}, [] { Designer::Choose(21067, 4); },
       [](OBJECTSTR* o, const std::string& w) {
         EXPECT_EQ(txtObjectFill(o)->kind, 1) << w;
         EXPECT_EQ(txtObjectFill(o)->color1, 4) << w;
       },
       21067, 4, nullptr},
      {"fill 40 % clear typed with Enter", {kSecond, kRect}, [&] { app.Type(21066, u"40", 30); },
       [](OBJECTSTR* o, const std::string& w) { EXPECT_EQ(*dlgObjectAlphaPtr(o, 0), 102) << w; }, 21066, -2,
       u"40%"},
      {"lines fully clear typed with the sign, left", {kFirst, kSecond}, [&] { app.Type(21065, u"100%", 28); },
       [](OBJECTSTR* o, const std::string& w) { EXPECT_EQ(*dlgObjectAlphaPtr(o, 1), 255) << w; }, 21065, -2,
       u"100%"},
      {"fill typed keystroke by keystroke, then Enter", {kFirst, kEllipse},
       [&] {
         app.Type(21066, u"7", 24);
         app.Type(21066, u"75", 24);
         app.Type(21066, u"75", 30);
       },
       [](OBJECTSTR* o, const std::string& w) { EXPECT_EQ(*dlgObjectAlphaPtr(o, 0), 191) << w; }, 21066, -2,
       u"75%"},
      {"the shadow button on two frames", {kFirst, kSecond}, [] { Designer::Choose(21068, 0); },
       [](OBJECTSTR* o, const std::string& w) {
         EXPECT_NE(Shadow(o), 0) << w;
       },
       21068, -2, nullptr},
      {"a width past the list", {kFirst, kRect},
       [&] {
         gxSendCtlStrip(list, 21071, GXCTL_SELECT, 9, 0);
         SendMessage(app.frame, WM_COMMAND, MAKEWPARAM(21071, 30), 0);
         Designer::Idle();
       },
       nullptr, 0, -2, nullptr},
      {"a style list closed without a choice", {kFirst, kRect},
       [&] {
         gxSendCtlStrips(4049, GXCTL_SELECT, static_cast<WPARAM>(-1), 0);
         SendMessage(app.frame, WM_COMMAND, MAKEWPARAM(4049, 30), 0);
         Designer::Idle();
       },
       nullptr, 0, -2, nullptr},
      {"a negative percent on Enter", {kFirst, kRect}, [&] { app.Type(21066, u"-1", 30); }, nullptr, 0, -2, nullptr},
      {"a percent past 100 while typing", {kFirst, kRect}, [&] { app.Type(21066, u"150", 24); }, nullptr, 0, -2,
       nullptr},
      {"letters on leaving the box", {kSecond}, [&] { app.Type(21065, u"abc", 28); }, nullptr, 0, -2, nullptr},
  };
  for (const Case& k : cases) {
    viewSelectObject(v, nullptr, 0);
    for (size_t i = 0; i < k.selection.size(); ++i) ASSERT_EQ(viewSelectObject(v, pick(k.selection[i]), i > 0 ? 1 : 0), 1);
    ASSERT_EQ(v->selectedCount, static_cast<int32_t>(k.selection.size())) << k.what;
    Designer::Idle();
    gxClearUndo(nullptr);
    const std::string before = Attributes(v);
    gxScriptClear();
    gxTraceCapture(true);
    k.act();
    const std::vector<std::string> trace = gxTraceLines();
    gxTraceCapture(false);
    bool box = false;
    for (const std::string& l : trace) box = box || l.rfind("box 2645 ", 0) == 0;
    const std::string after = Attributes(v);
    if (!k.check) {
      EXPECT_EQ(after, before) << k.what;
      EXPECT_EQ(gxGetNextUndo(nullptr), nullptr) << k.what << ": no step";
      EXPECT_EQ(box, std::string(k.what) == "a negative percent on Enter" ||
                         std::string(k.what) == "letters on leaving the box")
          << k.what;
      continue;
    }
    EXPECT_FALSE(box) << k.what;
    ASSERT_NE(after, before) << k.what;
    for (Role r : k.selection) k.check(pick(r), k.what);
    // The strip shows the new value.
    if (k.selected != -2) {
      EXPECT_EQ(Part(k.item).selected, k.selected) << k.what;
    }
    if (k.text) {
      EXPECT_EQ(kvos::ToUtf8(Text(k.item)), kvos::ToUtf8(k.text)) << k.what;
    }
    // One step: taken back whole, and then none is left.
    ASSERT_NE(gxGetNextUndo(nullptr), nullptr) << k.what;
    EXPECT_EQ(gxGetNextUndo(gxGetNextUndo(nullptr)), nullptr) << k.what;
    SendMessage(app.tree.window, WM_COMMAND, 336, 0);
    Designer::Idle();
    EXPECT_EQ(Attributes(v), before) << k.what;
    for (OBJECTSTR* o = v->document->pages[v->currentPage].firstObject; o; o = o->next)
      EXPECT_EQ(o->page, v->currentPage) << k.what << ": an object put back by Undo keeps its page (type " << o->type << ")";
  }
}

// A user draws a rectangle and an ellipse, selects both with the pointer
// and Shift, picks a line colour and the widest line from the strip and
// types a fill transparency; saves, saves again, and opens the project
// again: both shapes selected, the strip shows the colour, the width and
// the percent, and the renderer paints the shapes' outlines in the line's
// colour.
TEST(StripJourney, ShapesGetTheirLinesAndTransparencyFromTheStripAndKeepThem) {
  const std::string dir = kvtest::NewTempDir("strips-shapes");
  const std::string original = dir + "/summer.kvd", saved = dir + "/shapes.kvd";
  ASSERT_TRUE(kvtest::WriteFile(original, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd")));
  constexpr int32_t kColour = 5;
  POINT r0, r1, e0, e1;
  RECT rectBox{};
  COLORREF ink = 0;
  {
    Designer app(original);
    ASSERT_TRUE(app.open);
    r0 = app.tree.At(10, 10), r1 = app.tree.At(30, 25), e0 = app.tree.At(10, 70), e1 = app.tree.At(30, 90);
    OBJECTSTR* rect = app.DrawShape(553, r0, r1);
    OBJECTSTR* ellipse = app.DrawShape(555, e0, e1);
    ASSERT_TRUE(rect && ellipse);
    rectBox = RECT{rect->x, rect->y, rect->x + rect->width, rect->y + rect->height};
    app.ClickAt(POINT{(r0.x + r1.x) / 2, (r0.y + r1.y) / 2}, false);
    app.ClickAt(POINT{(e0.x + e1.x) / 2, (e0.y + e1.y) / 2}, true);
    ASSERT_EQ(app.tree.view->selectedCount, 2);
    Designer::Choose(21072, kColour);
    Designer::Choose(21071, 7);
    app.Type(21066, u"50", 30);
    DOCUMENTSTR* d = app.tree.view->document;
    ink = d->colours.entries[kColour].rgb & 0xFFFFFF;
    for (OBJECTSTR* o : {rect, ellipse}) {
      const BORDERLINESTR& l = static_cast<SHAPEOBJSTR*>(o)->outline;
      EXPECT_EQ(l.color, kColour);
      EXPECT_EQ(l.width[0], 200);
      EXPECT_EQ(*dlgObjectAlphaPtr(o, 0), 128);
    }
    ASSERT_EQ(docSaveFile(nullptr, d, d->layoutSet, kvos::ToUtf16(saved).c_str(), 0, nullptr, 0), 1);
    ASSERT_EQ(docSaveFile(nullptr, d, d->layoutSet, kvos::ToUtf16(saved).c_str(), 0, nullptr, 0), 1);
  }
  {
    Designer app(saved);
    ASSERT_TRUE(app.open);
    app.ClickAt(POINT{(r0.x + r1.x) / 2, (r0.y + r1.y) / 2}, false);
    app.ClickAt(POINT{(e0.x + e1.x) / 2, (e0.y + e1.y) / 2}, true);
    ASSERT_EQ(app.tree.view->selectedCount, 2);
    EXPECT_EQ(Part(21072).selected, kColour);
    EXPECT_EQ(Part(21071).selected, 7);
    EXPECT_EQ(kvos::ToUtf8(Text(21066)), "50%");
  }
  // The rectangle rendered at 100 dpi (12 units a pixel), before and
  // after: its outline of 200 units (about 16 pixels) shows in the line's
  // colour drawn half clear (alpha 127) over what the project had there,
  // at least along half its perimeter at full thickness.
  auto render = [&](const std::string& file, const std::string& png, int32_t* w, int32_t* h) -> HDC {
    const std::string command = std::string(KV_BIN_DIR) + "/kvrender --dpi 100 --page 0 --rect " +
                                std::to_string(rectBox.left) + " " + std::to_string(rectBox.top) + " " +
                                std::to_string(rectBox.right - rectBox.left) + " " +
                                std::to_string(rectBox.bottom - rectBox.top) + " '" + file + "' '" + png +
                                "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return nullptr;
    return LoadPngImage(png, w, h);
  };
  int32_t w = 0, h = 0, w0 = 0, h0 = 0;
  HDC was = render(original, dir + "/before.png", &w0, &h0);
  HDC now = render(saved, dir + "/after.png", &w, &h);
  ASSERT_TRUE(was && now);
  ASSERT_EQ(w, w0);
  ASSERT_EQ(h, h0);
  auto channel = [](COLORREF c, int shift) { return static_cast<int32_t>((c >> shift) & 0xFF); };
  int32_t inLine = 0, band = 0;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      ++band;
      const COLORREF under = gxGetPixel(was, x, y), got = gxGetPixel(now, x, y);
      bool near = true;
      for (int shift : {0, 8, 16}) {
        const int32_t want = (channel(ink, shift) * 127 + channel(under, shift) * 128 + 127) / 255;
        near = near && std::abs(channel(got, shift) - want) <= 3;
      }
      if (near) ++inLine;
    }
  gxDeleteDC(was);
  gxDeleteDC(now);
  EXPECT_GT(inLine, (w + h) * 16) << inLine << " of " << band << " (" << w << " x " << h << ")";
}

// A user draws a line, picks the widest line from the strip and then a
// thin one: the line stays where it was drawn (its rectangle holds the
// pen, and only the pen changes). Saved twice and opened again it still
// ends there and the strip shows the thin width; the renderer's new ink
// lies between the drawn ends.
TEST(StripJourney, ALineKeepsItsEndsWhenItsWidthIsChosenFromTheStrip) {
  const std::string dir = kvtest::NewTempDir("strips-line");
  const std::string original = dir + "/summer.kvd", saved = dir + "/line.kvd";
  ASSERT_TRUE(kvtest::WriteFile(original, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd")));
  POINT a{}, b{}, drawn[2]{};
  auto findLine = [](VIEWSTR* v) -> OBJECTSTR* {
    for (OBJECTSTR* o = v->document->pages[v->currentPage].firstObject; o; o = o->next)
      if (o->type == OBJ_LINE) return o;
    return nullptr;
  };
  {
    Designer app(original);
    ASSERT_TRUE(app.open);
    a = app.tree.At(20, 50), b = app.tree.At(70, 50);
    OBJECTSTR* line = app.DrawShape(552, a, b);
    ASSERT_TRUE(line);
    ASSERT_EQ(line->type, OBJ_LINE);
    objGetLineEndpoints(line, drawn);
    app.ClickAt(POINT{(a.x + b.x) / 2, a.y}, false);
    ASSERT_EQ(app.tree.view->selectedCount, 1);
    ASSERT_NE(app.tree.view->document->pages[app.tree.page].firstObject, nullptr);
    for (int32_t preset : {7, 3}) {
      Designer::Choose(21071, preset);
      line = findLine(app.tree.view);
      ASSERT_TRUE(line);
      EXPECT_EQ(static_cast<LINEOBJSTR*>(line)->word, kTxtLineWidths[preset]);
      POINT ends[2];
      objGetLineEndpoints(line, ends);
      for (int e = 0; e < 2; ++e) {
        EXPECT_EQ(ends[e].x, drawn[e].x) << "preset " << preset << " end " << e;
        EXPECT_EQ(ends[e].y, drawn[e].y) << "preset " << preset << " end " << e;
      }
    }
    DOCUMENTSTR* d = app.tree.view->document;
    ASSERT_EQ(docSaveFile(nullptr, d, d->layoutSet, kvos::ToUtf16(saved).c_str(), 0, nullptr, 0), 1);
    ASSERT_EQ(docSaveFile(nullptr, d, d->layoutSet, kvos::ToUtf16(saved).c_str(), 0, nullptr, 0), 1);
  }
  {
    Designer app(saved);
    ASSERT_TRUE(app.open);
    OBJECTSTR* line = findLine(app.tree.view);
    ASSERT_TRUE(line);
    POINT ends[2];
    objGetLineEndpoints(line, ends);
    for (int e = 0; e < 2; ++e) EXPECT_EQ(ends[e].x, drawn[e].x) << "reopened, end " << e;
    app.ClickAt(POINT{(a.x + b.x) / 2, a.y}, false);
    ASSERT_EQ(app.tree.view->selectedCount, 1);
    EXPECT_EQ(Part(21071).selected, 3);
  }
  // Rendered at 100 dpi (12 units a pixel) with 400 units on either side:
  // every pixel the line changed lies within its ends and half its pen
  // (two pixels for the line's caps and smoothing).
  const int32_t left = std::min(drawn[0].x, drawn[1].x) - 400, top = drawn[0].y - 240;
  const int32_t width = std::abs(drawn[1].x - drawn[0].x) + 800, height = 480;
  auto render = [&](const std::string& file, const std::string& png, int32_t* w, int32_t* h) -> HDC {
    const std::string command = std::string(KV_BIN_DIR) + "/kvrender --dpi 100 --page 0 --rect " +
                                std::to_string(left) + " " + std::to_string(top) + " " + std::to_string(width) +
                                " " + std::to_string(height) + " '" + file + "' '" + png + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return nullptr;
    return LoadPngImage(png, w, h);
  };
  int32_t w = 0, h = 0, w0 = 0, h0 = 0;
  HDC was = render(original, dir + "/before.png", &w0, &h0);
  HDC now = render(saved, dir + "/after.png", &w, &h);
  ASSERT_TRUE(was && now);
  ASSERT_EQ(w, w0);
  ASSERT_EQ(h, h0);
  int32_t first = w, last = -1;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      if (gxGetPixel(was, x, y) != gxGetPixel(now, x, y)) first = std::min(first, x), last = std::max(last, x);
  gxDeleteDC(was);
  gxDeleteDC(now);
  ASSERT_LE(first, last) << "the line is drawn";
  const int32_t from = (std::min(drawn[0].x, drawn[1].x) - left) / 12, to = (std::max(drawn[0].x, drawn[1].x) - left) / 12;
  const int32_t slack = 33 / 2 / 12 + 2;
  EXPECT_GE(first, from - slack);
  EXPECT_LE(last, to + slack);
  EXPECT_LE(first, from + slack);
  EXPECT_GE(last, to - slack);
}

// A transparency typed into a box changes the objects as it is typed and
// shares one undo step with the Enter that ends it. When the selection
// changes while the box is still being typed into, the new objects get a
// step of their own: Undo then takes back what was typed last, on the
// objects it was typed for (the designer keeps one step).
TEST(StripJourney, TypingOnIntoAnotherSelectionIsUndoneOnThoseObjects) {
  const std::string dir = kvtest::NewTempDir("strips-live");
  const std::string original = dir + "/summer.kvd";
  ASSERT_TRUE(kvtest::WriteFile(original, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd")));
  Designer app(original);
  ASSERT_TRUE(app.open);
  VIEWSTR* v = app.tree.view;
  ASSERT_TRUE(app.DrawShape(553, app.tree.At(10, 10), app.tree.At(30, 25)));
  ASSERT_TRUE(app.DrawShape(555, app.tree.At(10, 70), app.tree.At(30, 90)));
  auto find = [&](int32_t type) -> OBJECTSTR* {
    for (OBJECTSTR* o = v->document->pages[v->currentPage].firstObject; o; o = o->next)
      if (o->type == type) return o;
    return nullptr;
  };
  auto only = [&](int32_t type) {
    viewSelectObject(v, nullptr, 0);
    ASSERT_EQ(viewSelectObject(v, find(type), 0), 1);
    Designer::Idle();
  };
  only(OBJ_RECTANGLE);
  gxClearUndo(nullptr);
  app.Type(21066, u"3", 24);
  app.Type(21066, u"30", 24);
  only(OBJ_ELLIPSE);
  app.Type(21066, u"6", 24);
  app.Type(21066, u"60", 24);
  app.Type(21066, u"60", 30);
  EXPECT_EQ(*dlgObjectAlphaPtr(find(OBJ_RECTANGLE), 0), 77);
  EXPECT_EQ(*dlgObjectAlphaPtr(find(OBJ_ELLIPSE), 0), 153);
  ASSERT_NE(gxGetNextUndo(nullptr), nullptr);
  SendMessage(app.tree.window, WM_COMMAND, 336, 0);
  Designer::Idle();
  EXPECT_EQ(*dlgObjectAlphaPtr(find(OBJ_ELLIPSE), 0), 0);
  EXPECT_EQ(*dlgObjectAlphaPtr(find(OBJ_RECTANGLE), 0), 77);
}

// Damaged input to the object controls: notification codes they do not
// know, texts no percent reads, choices with nothing selected, entries to
// draw past the lists and rectangles upside down or at the ends of the
// coordinate range. Nothing changes, no step is left, nothing crashes.
TEST(StripJourney, DamagedObjectControlInputChangesNothing) {
  const std::string dir = kvtest::NewTempDir("strips-damaged");
  const std::string original = dir + "/summer.kvd";
  ASSERT_TRUE(kvtest::WriteFile(original, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd")));
  Designer app(original);
  ASSERT_TRUE(app.open);
  VIEWSTR* v = app.tree.view;
  ASSERT_TRUE(app.DrawShape(553, app.tree.At(10, 10), app.tree.At(30, 25)));
  const struct {
    bool selected;
    const char16_t* text;
  } states[] = {{false, u"50"}, {true, u"99999999999"}, {true, u"%"}, {true, u" "}, {true, u"5 0"}, {true, u"-0"}};
  for (const auto& st : states) {
    viewSelectObject(v, nullptr, 0);
    if (st.selected) {
      for (OBJECTSTR* o = v->document->pages[v->currentPage].firstObject; o; o = o->next)
        if (o->type == OBJ_RECTANGLE) {
          ASSERT_EQ(viewSelectObject(v, o, 0), 1);
        }
    }
    Designer::Idle();
    gxClearUndo(nullptr);
    const std::string before = Attributes(v);
    gxScriptClear();
    for (int32_t item : {21065, 21066}) {
      gxSendCtlStrip(gxEnumCtlStripsForItem(item, HWND()), item, GXCTL_SETTEXT, 0, reinterpret_cast<LPARAM>(st.text));
      for (uint16_t code : {0, 5, 0xFFFF, 24}) SendMessage(app.frame, WM_COMMAND, MAKEWPARAM(item, code), 0);
    }
    for (int32_t item : {4049, 21071, 21067, 21072})
      for (uint16_t code : {0, 5, 24, 0xFFFF}) SendMessage(app.frame, WM_COMMAND, MAKEWPARAM(item, code), 0);
    if (!st.selected) {
      // Nothing selected: even real choices change nothing.
      for (int32_t item : {4049, 21071, 21067, 21072}) {
        gxClickCtlStrip(gxEnumCtlStripsForItem(item, HWND()), item, 1);
        Designer::Idle();
      }
      app.Type(21066, st.text, 30);
    }
    Designer::Idle();
    EXPECT_EQ(Attributes(v), before) << kvos::ToUtf8(st.text);
    EXPECT_EQ(gxGetNextUndo(nullptr), nullptr) << kvos::ToUtf8(st.text);
  }
  EXPECT_EQ(winApplyLineTypeChoice(nullptr), 0);
  EXPECT_EQ(winApplyLineWidthChoice(nullptr), 0);
  EXPECT_EQ(winStripColorCommand(nullptr, 21067), 2);
  EXPECT_EQ(winStripColorCommand(v, 4049), 2);
  // Line entries drawn for any entry number into odd rectangles.
  HDC dc = gxGetDIBDC(40, 20);
  ASSERT_TRUE(dc);
  const RECT rects[] = {{0, 0, 40, 20}, {40, 20, 0, 0}, {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, {5, 5, 5, 5}};
  for (uint32_t control : {4049u, 21071u})
    for (uint32_t entry : {0u, 4u, 5u, 7u, 8u, 1000u, 0x7FFFFFFFu, 0xFFFFFFFFu})
      for (const RECT& r : rects)
        for (uint32_t action : {0u, 8u}) {
          DRAWITEMSTRUCT item{};
          item.CtlID = control;
          item.itemID = entry;
          item.itemAction = action;
          item.hDC = dc;
          item.rcItem = r;
          EXPECT_EQ(winStripPaintItem(HWND(), v->document, &item), 1) << control << " " << entry;
        }
  gxDeleteDC(dc);
}

// A user shades the sample's first text frame: clicked with the pointer,
// the strip's Shades button gives it a blend down in two colours (the
// dialog run from a script), Undo takes it back and Undo again brings it
// back; the Format menu's Shades... then makes it solid in another colour.
// Saved, saved again (the same bytes), the frame's border record found in
// the file with the shade built by hand from the record's layout, opened
// again and rendered: inside its lines the frame is the solid colour.
TEST(ShadesJourney, AFrameShadedFromTheStripAndTheMenuThroughSavesAndARender) {
  const std::string dir = kvtest::NewTempDir("shades");
  const std::string original = dir + "/summer.kvd", saved = dir + "/shaded.kvd";
  ASSERT_TRUE(kvtest::WriteFile(original, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd")));
  auto same = [](const SHADESTR& a, const SHADESTR& b) {
    return a.kind == b.kind && a.value1 == b.value1 && a.value2 == b.value2 && a.color1 == b.color1 &&
           a.color2 == b.color2;
  };
  auto show = [](const SHADESTR& s) {
    return std::to_string(s.kind) + " " + std::to_string(s.value1) + "," + std::to_string(s.value2) + " " +
           std::to_string(s.color1) + "," + std::to_string(s.color2);
  };
  int32_t page = 0;
  RECT box{};
  CELLBORDERSTR border{};
  std::string firstBytes;
  {
    Designer app(original);
    ASSERT_TRUE(app.open);
    page = app.tree.page;
    TEXTFRAMESTR* f = app.Frame(0);
    ASSERT_NE(f, nullptr);
    const SHADESTR shipped = f->border.shade;
    app.ClickFrame(f, false);
    ASSERT_EQ(app.tree.view->selectedCount, 1);
    ASSERT_TRUE(f->state & OS_SELECTED);
    EXPECT_TRUE(Part(21075).enabled) << "the Shades button is on for a frame";

    // The strip's button: blend down (the third style), colours 3 and 6.
    const SHADESTR blend{shipped.reserved, 241, 100, 100, 3, 6};
    gxScriptClear();
    ASSERT_TRUE(gxScriptAdd("dialog 2031: set 4 3; set 0 3; set 1 6; ok"));
    Designer::Choose(21075, 0);
    EXPECT_EQ(gxScriptPending(), 0u) << "the button opened the dialog";
    f = app.Frame(0);
    EXPECT_TRUE(same(f->border.shade, blend)) << show(f->border.shade);
    SendMessage(app.tree.window, WM_COMMAND, 336, 0);
    Designer::Idle();
    f = app.Frame(0);
    EXPECT_TRUE(same(f->border.shade, shipped)) << "undone: " << show(f->border.shade);
    SendMessage(app.tree.window, WM_COMMAND, 336, 0);
    Designer::Idle();
    f = app.Frame(0);
    EXPECT_TRUE(same(f->border.shade, blend)) << "done again: " << show(f->border.shade);

    // The menu's command: solid in colour 4; the second colour stays.
    ASSERT_TRUE(f->state & OS_SELECTED);
    gxScriptClear();
    ASSERT_TRUE(gxScriptAdd("dialog 2031: set 4 1; set 0 4; ok"));
    SendMessage(app.tree.window, WM_COMMAND, 523, 0);
    Designer::Idle();
    EXPECT_EQ(gxScriptPending(), 0u) << "the menu command opened the dialog";
    f = app.Frame(0);
    EXPECT_TRUE(same(f->border.shade, SHADESTR{shipped.reserved, 1, 100, 100, 4, 6})) << show(f->border.shade);
    // Cancelled, the menu's command changes nothing.
    gxScriptClear();
    ASSERT_TRUE(gxScriptAdd("dialog 2031: set 4 2; set 0 1; cancel"));
    SendMessage(app.tree.window, WM_COMMAND, 523, 0);
    Designer::Idle();
    EXPECT_EQ(gxScriptPending(), 0u);
    EXPECT_EQ(f->border.shade.kind, 1);
    EXPECT_EQ(f->border.shade.color1, 4);
    border = f->border;
    box = RECT{f->x, f->y, f->x + f->width, f->y + f->height};
    DOCUMENTSTR* d = app.tree.view->document;
    ASSERT_EQ(docSaveFile(nullptr, d, d->layoutSet, kvos::ToUtf16(saved).c_str(), 0, nullptr, 0), 1);
    firstBytes = kvtest::ReadFile(saved);
    ASSERT_EQ(docSaveFile(nullptr, d, d->layoutSet, kvos::ToUtf16(saved).c_str(), 0, nullptr, 0), 1);
    EXPECT_EQ(kvtest::ReadFile(saved), firstBytes) << "saved again unchanged: the same bytes";
  }

  // The frame's border record (40 bytes): four lines of u8 kind, u8
  // colour and three u16 widths, the u16 word, then the shade's six bytes
  // (the first kept, kind, two values, two colours).
  std::string sides;
  for (const BORDERLINESTR& l : border.sides) {
    sides += static_cast<char>(l.kind);
    sides += static_cast<char>(l.color);
    for (uint16_t w : l.width) {
      sides += static_cast<char>(w & 0xFF);
      sides += static_cast<char>(w >> 8);
    }
  }
  const std::string shade{static_cast<char>(border.shade.reserved), 1, 100, 100, 4};
  bool found = false;
  for (size_t at = firstBytes.find(sides); at != std::string::npos && !found; at = firstBytes.find(sides, at + 1))
    found = firstBytes.compare(at + 34, shade.size(), shade) == 0;
  EXPECT_TRUE(found) << "the frame's lines followed by the solid shade in colour 4";

  // Opened again: the frame keeps the shade (a solid shade's second colour
  // is not kept).
  uint32_t fillInk = 0;
  {
    VIEWSTR* v = winLoadDocument(kvos::ToUtf16(saved).c_str());
    ASSERT_NE(v, nullptr);
    DOCUMENTSTR* d = v->document;
    TEXTFRAMESTR* f = nullptr;
    for (OBJECTSTR* o = d->pages[page].firstObject; o && !f; o = o->next)
      if (o->type == OBJ_TEXTFRAME) f = static_cast<TEXTFRAMESTR*>(o);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->border.shade.kind, 1);
    EXPECT_EQ(f->border.shade.value1, 100);
    EXPECT_EQ(f->border.shade.color1, 4);
    fillInk = d->colours.entries[4].rgb & 0xFFFFFF;
    winFreeLoadedDocument(v);
  }

  // Rendered at one pixel a design unit: just inside the frame's lines at
  // its four corners (away from its text) the pixels are colour 4.
  int32_t line = 0;
  for (const BORDERLINESTR& l : border.sides) line = std::max<int32_t>(line, l.width[0] + l.width[1] + l.width[2]);
  const int32_t inset = line + 30;
  const std::string png = dir + "/shaded.png";
  const std::string command = std::string(KV_BIN_DIR) + "/kvrender --dpi 1200 --print --page " + std::to_string(page) +
                              " --rect " + std::to_string(box.left) + " " + std::to_string(box.top) + " " +
                              std::to_string(box.right - box.left) + " " + std::to_string(box.bottom - box.top) +
                              " '" + saved + "' '" + png + "' > /dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  int32_t w = 0, h = 0;
  HDC image = LoadPngImage(png, &w, &h);
  ASSERT_NE(image, nullptr);
  ASSERT_GT(w, 2 * inset);
  ASSERT_GT(h, 2 * inset);
  for (const POINT p : {POINT{inset, inset}, POINT{w - 1 - inset, inset}, POINT{inset, h - 1 - inset},
                        POINT{w - 1 - inset, h - 1 - inset}})
    EXPECT_EQ(gxGetPixel(image, p.x, p.y) & 0xFFFFFF, fillInk) << p.x << "," << p.y;
  gxDeleteDC(image);
}

}  // namespace

namespace {

// A user opens the sample, sets a grid of 600 by 150 units, a snap
// distance of 9 pixels and centres off with the View menu's Set Grid...
// (the dialog run from a script), saves and saves again (the same bytes),
// finds the grid record's bytes built by hand from its layout, and opens
// the file again with the new grid. A cancelled dialog changes nothing.
// (Opening a label document attaches its layout set, which turns centre
// snapping on again, so the reopened flag is not compared.)
TEST(GridJourney, TheGridSetInTheDialogThroughSavesAndAReopen) {
  const std::string dir = kvtest::NewTempDir("grid");
  const std::string original = dir + "/summer.kvd", saved = dir + "/grid.kvd";
  ASSERT_TRUE(kvtest::WriteFile(original, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd")));
  std::string firstBytes;
  int32_t snap = 0;
  uint16_t flags = 0;
  {
    Designer app(original);
    ASSERT_TRUE(app.open);
    DOCUMENTSTR* d = app.tree.view->document;
    const int32_t stepX = d->gridStepX;
    gxScriptClear();
    ASSERT_TRUE(gxScriptAdd("dialog 2032: set 0 600; set 3 0; cancel"));
    SendMessage(app.tree.window, WM_COMMAND, 561, 0);
    Designer::Idle();
    EXPECT_EQ(gxScriptPending(), 0u) << "the menu command opened the dialog";
    EXPECT_EQ(d->gridStepX, stepX) << "cancelled";

    d->modified = 0;
    flags = d->viewFlags;
    gxScriptClear();
    ASSERT_TRUE(gxScriptAdd("dialog 2032: set 0 600; set 1 150; set 2 9; set 3 0; ok"));
    SendMessage(app.tree.window, WM_COMMAND, 561, 0);
    Designer::Idle();
    EXPECT_EQ(gxScriptPending(), 0u);
    EXPECT_EQ(d->gridStepX, 600 << 16);
    EXPECT_EQ(d->gridStepY, 150 << 16);
    EXPECT_EQ(d->gridDistance, 9);
    EXPECT_EQ(d->viewFlags, flags & ~0x0002);
    EXPECT_NE(d->modified, 0);
    snap = d->gridSnap;
    ASSERT_EQ(docSaveFile(nullptr, d, d->layoutSet, kvos::ToUtf16(saved).c_str(), 0, nullptr, 0), 1);
    firstBytes = kvtest::ReadFile(saved);
    ASSERT_EQ(docSaveFile(nullptr, d, d->layoutSet, kvos::ToUtf16(saved).c_str(), 0, nullptr, 0), 1);
    EXPECT_EQ(kvtest::ReadFile(saved), firstBytes) << "saved again unchanged: the same bytes";
  }

  // The grid record's 12 bytes: the two steps (i32, 16.16), the snap
  // switch, the flag word's low byte, the distance and a reserved byte.
  const std::string grid{'\x00', '\x00', '\x58', '\x02', '\x00', '\x00', '\x96', '\x00',
                         static_cast<char>(snap), static_cast<char>((flags & ~0x0002) & 0xFF), '\x09'};
  EXPECT_NE(firstBytes.find(grid), std::string::npos) << "the grid record in the file";

  VIEWSTR* v = winLoadDocument(kvos::ToUtf16(saved).c_str());
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->document->gridStepX, 600 << 16);
  EXPECT_EQ(v->document->gridStepY, 150 << 16);
  EXPECT_EQ(v->document->gridDistance, 9);
  winFreeLoadedDocument(v);
}

}  // namespace
