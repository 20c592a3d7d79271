// Journey: the design property panel below the sheet. A two-up disc
// project whose blocks carry the catalogue's adaptive design (layouts
// "Wide" and "Tall"; "Wide" with two fonts, point sizes and colours) opens
// in its window tree; the user shows the panel's property groups, finds a
// drop-down list per property with more than one choice placed in columns
// and rows at the bottom of the board, opens the layout list and picks
// "Tall" with the mouse, which changes the design (one undo step); hides
// and shows the panel; resizes the board and the lists follow; saves,
// saves again and reopens the project with the choice kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "../../importers/tests/mediafiles.h"
#include "data/mmbind.h"
#include "designs/bgfolders.h"
#include "designs/designs.h"
#include "designs/generate.h"
#include "designs/selectlayout.h"
#include "doc/designfile.h"
#include "doc/designrows.h"
#include "doc/document.h"
#include "doc/layoutset.h"
#include "doc/newdocreq.h"
#include "doc/objects.h"
#include "doc/objmarks.h"
#include "doc/objtypes.h"
#include "doc/pages.h"
#include "doc/services.h"
#include "doc/textstore.h"
#include "doc/view.h"
#include "gxmemman/strings.h"
#include "gxwin/dlgdraw.h"
#include "gxwin/droplist.h"
#include "gxwin/gdi.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"
#include "gxwin/paneldlg.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "pngalpha.h"
#include "stocks/catalogues.h"
#include "stocks/layoutgeom.h"
#include "stocks/stocks.h"
#include "store/tests/designfixture.h"
#include "toolrun.h"
#include "windows/board.h"
#include "windows/docframe.h"
#include "windows/docio.h"
#include "windows/docrec.h"
#include "windows/docwindow.h"
#include "windows/proppanel.h"
#include "windows/shell.h"
#include "windows/stockchange.h"
#include "windows/viewroute.h"

extern const GXRESTABLE gxres_kvl;

namespace fs = std::filesystem;

namespace {

std::string U8(const std::u16string& s) { return kvos::ToUtf8(s); }

// The colours of the default colour table a design without a colour table
// of its own takes (entries "name:hex", 0x00BBGGRR).
std::vector<uint32_t> DefaultColours() {
  int32_t n = 0;
  const char16_t* const* list = gxLoadStringArray(gxSysRes(), 2030, &n);
  std::vector<uint32_t> out;
  for (int32_t i = 0; list && i < n; ++i) {
    const std::u16string entry = list[i] ? list[i] : u"";
    const size_t colon = entry.find(u':');
    out.push_back(colon == std::u16string::npos
                      ? 0xFFFFFFFFu
                      : static_cast<uint32_t>(std::strtoul(U8(entry.substr(colon + 1)).c_str(), nullptr, 16)));
  }
  return out;
}
// The index of a colour in that table; -1 when missing.
int32_t DefaultColourIndex(uint32_t colorref) {
  const std::vector<uint32_t> all = DefaultColours();
  const auto at = std::find(all.begin(), all.end(), colorref);
  return at == all.end() ? -1 : static_cast<int32_t>(at - all.begin());
}

// Section 1 with character formats of the test font (font 0), each of
// `size` design units and `width` (50 normal; the advance of the test
// font scales by (width + 50) / 100), colour 0.
designfixture::Section CharFormats(const std::vector<std::pair<int16_t, uint8_t>>& formats) {
  designfixture::Section s{1, static_cast<uint16_t>(formats.size()), {}};
  for (const auto& [size, width] : formats) {
    for (int16_t v : {int16_t{0}, int16_t{0}, size, int16_t{0}}) designfixture::U16(s.data, static_cast<uint16_t>(v));
    designfixture::U16(s.data, 4);  // attribute word: weight class 4
    for (uint8_t v : {uint8_t{0}, uint8_t{0}, uint8_t{0}, uint8_t{50}, width, uint8_t{0}, uint8_t{0}, uint8_t{0}})
      s.data.push_back(v);
  }
  return s;
}

// Section 10 of the panel's sample design, made for a 3200-unit square:
// fields "Title" (plain text "Happy birthday", shown as "Headline") and
// the fixed "Contents list"; layouts "Wide" and "Tall" ("Tall" empty).
// "Wide" has one accent "Bold" whose slot holds a red line 200 units down
// from 100 to 3100 units across and a text
// frame bound to "Title" at (600, 500), 2200 x 600; two fonts, "Serif"
// (character format 1, with sizes "Small" 240 and "Large" 480) and "Sans"
// (character format 2, no sizes; the default); two colours "Red" and
// "Blue", each the colour table index given.
designfixture::Section PanelFields(int32_t red, int32_t blue) {
  using namespace designfixture;
  Section s{10, 0, {}};
  Bytes& b = s.data;
  for (uint32_t v : {7u, 2u, 3200u, 3200u, 900u, 2u, 1u, 85u}) U16(b, v);
  Str(b, u"Party");
  U32(b, 0);
  U16(b, 2);  // "Title": plain text
  U16(b, 0);
  Str(b, u"Happy birthday");
  Str(b, u"Title");
  Str(b, u"Headline");
  U16(b, 1);  // "Contents list": formatted text, fixed
  U16(b, 2);
  Str(b, u"Contents list");
  Str(b, u"");
  // "Wide".
  for (uint32_t v : {1u, 2u, 2u, 0xC001u, 0u, 3u}) U16(b, v);
  Str(b, u"Wide");
  Str(b, u"");
  Str(b, u"");
  Str(b, u"Bold");
  U16(b, 2);  // the line and the frame
  b.push_back(0);
  for (uint32_t v : {4u, 0u, 100u, 200u, 3000u, 0u, 0xFFFFu, 0u, 0u, 0u, 0u, 0u}) U16(b, v);
  b.push_back(5);
  b.push_back(0);
  U16(b, 0);
  TextFrame(b, 1, 600, 500, 2200, 600);
  U16(b, 0);  // paragraph formats: "Title" 0, "Contents list" 7
  U16(b, 7);
  U16(b, 2);  // "Serif": two sizes
  Str(b, u"Serif");
  U16(b, 1);
  U16(b, 0);
  Str(b, u"Small");
  U16(b, 240);
  U16(b, 0);
  Str(b, u"Large");
  U16(b, 480);
  U16(b, 0);
  U16(b, 0);  // "Sans": none
  Str(b, u"Sans");
  U16(b, 2);
  U16(b, 0);
  U16(b, 1);  // the default entry copies "Sans"
  Str(b, u"Red");
  U32(b, static_cast<uint32_t>(red));
  U32(b, static_cast<uint32_t>(red));
  Str(b, u"Blue");
  U32(b, static_cast<uint32_t>(blue));
  U32(b, static_cast<uint32_t>(blue));
  // "Tall".
  for (int i = 0; i < 6; ++i) U16(b, 0);
  Str(b, u"Tall");
  Str(b, u"");
  Str(b, u"");
  U16(b, 0);
  return s;
}

// Section 10 of a design whose "Contents list" part is a playlist frame:
// fields "Title" (plain text "Happy birthday", shown as "Headline") and
// "Contents list" (plain text "Tracks"); one layout "Wide" with one accent
// whose slot holds a text frame bound to "Contents list" at (200, 800),
// 2800 x 1000 of a 3200-unit square, marked as the design's playlist
// frame.
designfixture::Section PlaylistFrameFields() {
  using namespace designfixture;
  Section s{10, 0, {}};
  Bytes& b = s.data;
  for (uint32_t v : {7u, 1u, 3200u, 3200u, 900u, 2u, 1u, 85u}) U16(b, v);
  Str(b, u"Songs");
  U32(b, 0);
  for (const auto& [text, name, shown] : {std::tuple{u"Happy birthday", u"Title", u"Headline"},
                                          std::tuple{u"Tracks", u"Contents list", u""}}) {
    U16(b, 2);  // plain text, not fixed
    U16(b, 0);
    Str(b, text);
    Str(b, name);
    Str(b, shown);
  }
  for (uint32_t v : {1u, 0u, 0u, 0u, 0u, 0u}) U16(b, v);
  Str(b, u"Wide");
  Str(b, u"");
  Str(b, u"");
  Str(b, u"Only");
  U16(b, 1);
  const size_t frame = b.size();
  TextFrame(b, 2, 200, 800, 2800, 1000);
  b[frame + 21] = 2;  // the head's second flags: the playlist frame
  U16(b, 0);  // paragraph formats of both fields
  U16(b, 0);
  U16(b, 0);  // default font index
  return s;
}

class PropertyPanelJourney : public ::testing::Test {
 protected:
  void SetUp() override {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    gxScriptClear();
    dir_ = kvtest::NewTempDir("proppanel");
    const std::string templates = dir_ + "/templates/";
    fs::create_directories(templates);
    fs::create_directories(dir_ + "/index");
    for (const auto& f : fs::directory_iterator(fs::path(KV_BIN_DIR) / "TEMPLATE"))
      if (f.path().extension() == ".dbx" || f.path().extension() == ".DBX")
        fs::copy_file(f.path(), templates + f.path().filename().string());
    using namespace designfixture;
    Section playlist{21, 15, {}};
    for (char c : std::string("BCDDataPlayList")) U16(playlist.data, static_cast<uint8_t>(c));
    const Bytes design = Container({Version(8, 95), playlist, Catalogue(u"DiscLabel\\Sample", true, 7, 90),
                                    Section{23, 77, {}}, Fields(3200, 3200)});
    ASSERT_TRUE(kvtest::WriteFile(templates + "sample.dst", std::string(design.begin(), design.end())));
    catSetFolders(kvos::ToUtf16(templates).c_str(), u"", u"", kvos::ToUtf16(dir_ + "/index/").c_str());
    catDefineAll();
    ASSERT_TRUE(catLoad(4, 0));
    if (!gxClassExists(WIN_BOARD_CLASS)) winRegisterBoardClass(nullptr);
    GXWNDCLASS frame{0, winViewFrameProc, 3, nullptr, u"KVE_BCPX"};
    GXWNDCLASS view{0, winViewWindowProc, 1, nullptr, u"BCPXCHILD"};
    if (!gxClassExists(frame.className)) gxRegisterClass(&frame);
    if (!gxClassExists(view.className)) gxRegisterClass(&view);
    ASSERT_TRUE(gxCfgOpen(u"KVPROPPANELJOURNEY"));
    ASSERT_EQ(winInitDesignShell(nullptr, nullptr), 1);
    client_ = gxTestCreateMdiClient(HWND(), nullptr);
    ASSERT_TRUE(client_);
  }
  void TearDown() override {
    for (VIEWSTR* v : opened_) winFreeLoadedDocument(v);
    if (IsWindow(board_)) SendMessage(board_, WM_CLOSE, 0, 0);
    DestroyWindow(client_);
    mnhWndMDIClient = HWND();
    gxPump();
    gxClearUndo(nullptr);
    winShellCleanup();
    gxCfgClose(0);
    catFree(4);
    catSetFolders(nullptr, nullptr, nullptr, nullptr);
    catDefineAll();
  }
  static void Size(HWND board, int32_t w, int32_t h) {
    MoveWindow(board, 0, 0, w, h, 1);
    SendMessage(board, WM_SIZE, 0, MAKELPARAM(static_cast<uint16_t>(w), static_cast<uint16_t>(h)));
  }
  HWND Control(int32_t id) {
    DOCWINSTR* r = winGetDocWin(board_);
    GXDLGCTRL* c = r && r->propertyPanelDialog ? gxGetDlgCtrl(r->propertyPanelDialog, id) : nullptr;
    return c ? c->window : HWND();
  }
  std::u16string Shown(int32_t id) {
    char16_t text[300] = {};
    gxDropListShownText(Control(id), text, 300);
    return text;
  }
  // Where the panel's rule puts the controls of the shown properties (in
  // the order label template, background, layout, accent, font, size,
  // colour) for the board as it is: the board area less the panel part's
  // margins 30 at either side, columns of (w + 6) / 110 at most, the
  // spare width spread over the gaps, rows of 20 + 3 from the panel's top
  // 2 below its edge, the panel itself 12 above the area's bottom.
  struct Placed {
    int32_t id;
    RECT rect;  // the caption line
  };
  std::vector<Placed> Expected(const std::vector<int32_t>& ids) {
    RECT area{};
    winGetBoardArea(board_, &area);
    const int32_t w = area.right - 30 - (area.left + 30);
    const int32_t n = static_cast<int32_t>(ids.size());
    const int32_t c = std::min(std::max((w + 6) / 110, 1), std::max(n, 1));
    const int32_t b = std::min(std::max((w + 6) / c - 6, 104), 250);
    const int32_t spare = w - c * b;
    const int32_t rows = (n + c - 1) / c;
    const int32_t height = 2 + 12 + 20 + (rows - 1) * 23;
    std::vector<Placed> out;
    for (int32_t i = 0; i < n; ++i) {
      const int32_t col = i % c, row = i / c;
      const int32_t gapsBefore = c > 1 ? spare * col / (c - 1) : 0;
      const int32_t left = area.left + 30 + col * b + gapsBefore;
      const int32_t top = area.bottom - (height - 2) + row * 23;
      out.push_back({ids[static_cast<size_t>(i)], RECT{left, top, left + b, top + 20}});
    }
    return out;
  }
  void ExpectPlaced(const std::vector<int32_t>& ids, const std::string& what) {
    for (const Placed& p : Expected(ids)) {
      HWND w = Control(p.id);
      ASSERT_TRUE(w) << what << " control " << p.id;
      RECT at{};
      GetWindowRect(w, &at);
      EXPECT_EQ(at.left, p.rect.left) << what << " " << p.id;
      EXPECT_EQ(at.top, p.rect.top) << what << " " << p.id;
      EXPECT_EQ(at.right, p.rect.right) << what << " " << p.id;
      EXPECT_EQ(at.bottom, p.rect.bottom) << what << " " << p.id;
      EXPECT_TRUE(IsWindowVisible(w)) << what << " " << p.id;
    }
  }

  HWND client_ = HWND(), board_ = HWND();
  std::string dir_;
  std::vector<VIEWSTR*> opened_;
};

TEST_F(PropertyPanelJourney, ChooseALayoutInThePanelHideShowResizeSaveAndReopen) {
  NEWDOCREQSTR request{};
  request.layoutCount = 1;
  gxCopyString(request.layouts[0].stockReference, u"#2001,0", NEWDOC_REF_CHARS);
  board_ = winNewDocWindow(nullptr, nullptr, &request, 0);
  ASSERT_TRUE(board_);
  Size(board_, 800, 600);
  DOCWINSTR* r = winGetDocWin(board_);
  ASSERT_NE(r, nullptr);
  VIEWSTR* view = r->view;
  LAYOUTSETSTR* set = view->document->layoutSet;
  ASSERT_NE(mfBlockDesign(set, 0, 0), nullptr);
  // The panel is there from the start with what the design offers: a
  // list for each property with more than one choice (the Background's
  // "No Background" counts), none for the accent (one in every layout) or
  // the label template.
  ASSERT_NE(r->propertyPanelDialog, nullptr);
  EXPECT_EQ(r->flags & 2, 2);
  RECT bar{};
  winGetDesignBarStrip(board_, &bar);
  RECT area{};
  winGetBoardArea(board_, &area);
  EXPECT_EQ(bar.bottom, area.bottom - r->propertyPanelHeight - 3) << "the design bar stands above the panel";
  ASSERT_NE(r->propertyPanelDialog, nullptr);
  const std::vector<int32_t> shown = {12007, 12002, 12004, 12005, 12006};
  ExpectPlaced(shown, "800 x 600");
  EXPECT_FALSE(Control(12001));
  EXPECT_FALSE(Control(12003));
  EXPECT_EQ(r->propertyPanelHeight, 2 + 12 + 20 + 23) << "five lists in four columns: two rows";
  // Each list holds the design's choices with the current one in its
  // caption; the Background offers "No Background", the pictures of the
  // block's library folder and the extra entry.
  EXPECT_EQ(U8(Shown(12002)), "Wide (1 of 2)");
  // No colour chosen yet (the design's own colours): the colour list
  // selects nothing.
  EXPECT_EQ(U8(Shown(12006)), "");
  // ("No Background" and the two pictures of the shipped library's
  // "Default" folder.)
  EXPECT_EQ(U8(Shown(12007)), "No Background (1 of 3)");
  char16_t text[64] = {};
  gxDropListExtraText(Control(12007), text, 64);
  EXPECT_EQ(U8(text), "Custom Background");
  GXDROPLISTINFO info{};
  ASSERT_TRUE(gxDropListInfo(Control(12002), &info));
  EXPECT_EQ(info.count, 2);
  EXPECT_GE(info.list.right - info.list.left, 110);

  // The layout list opened with the mouse; the second row, "Tall", picked.
  HWND layout = Control(12002);
  SendMessage(layout, WM_LBUTTONDOWN, 0, MAKELPARAM(5, 5));
  ASSERT_TRUE(gxDropListInfo(layout, &info));
  ASSERT_EQ(info.open, 1);
  SendMessage(layout, WM_LBUTTONDOWN, 0, MAKELPARAM(10, info.shown.top + GX_DROPLIST_ROW_HEIGHT + 4));
  const MFDESIGNSTR* design = mfBlockDesign(set, 0, 0);
  const LABELDESIGNSTR& row = mfBlock(set, 0, 0)->rows[0];
  ASSERT_GE(row.chosen.layout, 0);
  EXPECT_EQ(U8(design->layouts[row.chosen.layout].name), "Tall");
  EXPECT_EQ(view->document->modified, 1);
  char16_t undo[80] = {};
  gxGetUndoCommand(undo, 80);
  EXPECT_EQ(U8(undo), "&Undo Variation\tCtrl+Z");
  // The lists follow: "Tall" offers no font, size or colour.
  r = winGetDocWin(board_);
  EXPECT_EQ(U8(Shown(12002)), "Tall (2 of 2)");
  ASSERT_TRUE(gxDropListInfo(Control(12002), &info));
  EXPECT_EQ(info.open, 0);
  for (int32_t id : {12004, 12005, 12006}) {
    ASSERT_TRUE(gxDropListInfo(Control(id), &info)) << id;
    EXPECT_EQ(info.count, 0) << id;
    EXPECT_FALSE(IsWindowEnabled(Control(id))) << id;
  }
  // Edit Undo takes the design back to "Wide" and the lists with it; a
  // second Undo (the redo) brings "Tall" back. The view stays on its cell
  // both times.
  struct UndoStep {
    const char* name;
    const char* layout;
    const char* colour;
  } undoSteps[] = {{"Wide", "Wide (1 of 2)", ""}, {"Tall", "Tall (2 of 2)", ""}};
  for (const UndoStep& u : undoSteps) {
    SCOPED_TRACE(u.name);
    SendMessage(board_, WM_COMMAND, 336, 0);
    const LABELDESIGNSTR& now = mfBlock(set, 0, 0)->rows[0];
    ASSERT_GE(now.chosen.layout, 0);
    EXPECT_EQ(U8(design->layouts[now.chosen.layout].name), u.name);
    EXPECT_EQ(view->design, 0);
    EXPECT_EQ(U8(Shown(12002)), u.layout);
    EXPECT_EQ(U8(Shown(12006)), u.colour);
  }

  // The board's picture shows the lists where they lie: each caption line
  // framed in the window text colour on the window colour (grey text on
  // the button face while disabled), the arrow box at its right
  // (KV_PANEL_SNAPSHOT names a copy to keep).
  std::string png = dir_ + "/board.png";
  if (const char* keep = std::getenv("KV_PANEL_SNAPSHOT")) png = keep;
  ASSERT_EQ(winSnapshotBoard(board_, png.c_str()), 1);
  const std::string bytes = kvtest::ReadFile(png);
  HDC dc = gxGetDIBDC(800, 600);
  ASSERT_NE(dc, nullptr);
  gxSetWindowExt(dc, GX_SCREEN_DPI, GX_SCREEN_DPI, nullptr);
  const RECT whole{0, 0, 800, 600};
  ASSERT_TRUE(gxDrawImageFile(dc, reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint32_t>(bytes.size()),
                              &whole, 0));
  for (const Placed& p : Expected(shown)) {
    const bool on = IsWindowEnabled(Control(p.id)) != 0;
    EXPECT_EQ(on, p.id == 12007 || p.id == 12002) << p.id;
    EXPECT_EQ(gxGetPixel(dc, p.rect.left, p.rect.top) & 0xFFFFFF,
              gxGetSysColor(on ? GX_COLOR_WINDOWTEXT : GX_COLOR_GRAYTEXT))
        << p.id;
    EXPECT_EQ(gxGetPixel(dc, p.rect.left + 2, p.rect.top + 2) & 0xFFFFFF,
              gxGetSysColor(on ? GX_COLOR_WINDOW : GX_COLOR_BTNFACE))
        << p.id;
    EXPECT_EQ(gxGetPixel(dc, p.rect.right - 3, p.rect.top + 2) & 0xFFFFFF, gxGetSysColor(GX_COLOR_BTNFACE)) << p.id;
  }
  gxDeleteDC(dc);

  // Hidden from the menu (remembered for new windows), the lists go and
  // the design bar moves down to the area's bottom; shown again, back.
  SendMessage(board_, WM_COMMAND, 149, 0);
  r = winGetDocWin(board_);
  EXPECT_EQ(r->flags & 2, 0);
  EXPECT_EQ(gxGetCfgInt(u"View", u"StartupVariationBar", 1), 0);
  for (int32_t id : shown) EXPECT_FALSE(IsWindowVisible(Control(id))) << id;
  winGetDesignBarStrip(board_, &bar);
  EXPECT_EQ(bar.bottom, area.bottom - 3);
  SendMessage(board_, WM_COMMAND, 149, 0);
  EXPECT_EQ(r->flags & 2, 2);
  EXPECT_EQ(gxGetCfgInt(u"View", u"StartupVariationBar", 0), 1);
  ExpectPlaced(shown, "shown again");
  winGetDesignBarStrip(board_, &bar);
  EXPECT_EQ(bar.bottom, area.bottom - r->propertyPanelHeight - 3);

  // A wider and taller board: the lists move with the area's bottom and
  // spread over the new width, in one row now; narrower again, two rows,
  // all within the board.
  Size(board_, 1100, 700);
  ExpectPlaced(shown, "1100 x 700");
  EXPECT_EQ(r->propertyPanelHeight, 34);
  Size(board_, 800, 600);
  ExpectPlaced(shown, "800 x 600 again");
  EXPECT_EQ(r->propertyPanelHeight, 57);
  Size(board_, 1100, 700);
  RECT moved{};
  GetWindowRect(Control(12007), &moved);
  EXPECT_GT(moved.top, area.bottom - 60);

  // Saved, saved again, reopened: the design keeps "Tall".
  const std::string path = dir_ + "/panel.kvd";
  std::u16string name = kvos::ToUtf16(path);
  name.resize(GX_MAX_PATH);
  ASSERT_EQ(winSaveDocument(view, HWND(), name.data(), 0, 1), 1);
  ASSERT_EQ(winSaveDocument(view, HWND(), nullptr, 0, 1), 1);
  VIEWSTR* back = winLoadDocument(kvos::ToUtf16(path).c_str());
  ASSERT_NE(back, nullptr);
  opened_.push_back(back);
  LAYOUTSETSTR* reread = back->document->layoutSet;
  ASSERT_NE(reread, nullptr);
  const MFDESIGNSTR* again = mfBlockDesign(reread, 0, 0);
  ASSERT_NE(again, nullptr);
  const LABELDESIGNSTR& keptRow = mfBlock(reread, 0, 0)->rows[0];
  ASSERT_GE(keptRow.chosen.layout, 0);
  EXPECT_EQ(U8(again->layouts[keptRow.chosen.layout].name), "Tall");
}

// The Background list offers the pictures of the shipped library's
// "Default" folder (Daylight, Slate); "Slate" picked with the mouse becomes
// the disc's background, one undo step; the list shows it, Edit Undo takes
// it away again and the redo brings it back; saved and reopened, the disc
// keeps it and the list finds it in its folder.
TEST_F(PropertyPanelJourney, ABackgroundPickedInThePanelIsKept) {
  NEWDOCREQSTR request{};
  request.layoutCount = 1;
  gxCopyString(request.layouts[0].stockReference, u"#2001,0", NEWDOC_REF_CHARS);
  board_ = winNewDocWindow(nullptr, nullptr, &request, 0);
  ASSERT_TRUE(board_);
  Size(board_, 800, 600);
  DOCWINSTR* r = winGetDocWin(board_);
  VIEWSTR* view = r->view;
  LAYOUTSETSTR* set = r->layoutSet;
  const std::string slate = U8(mfBackgroundRoot()) + "/Designs/Default/Slate.png";
  ASSERT_TRUE(fs::exists(slate)) << slate;
  EXPECT_EQ(U8(Shown(12007)), "No Background (1 of 3)");
  HWND list = Control(12007);
  ASSERT_TRUE(list);
  GXDROPLISTINFO info{};
  SendMessage(list, WM_LBUTTONDOWN, 0, MAKELPARAM(5, 5));
  ASSERT_TRUE(gxDropListInfo(list, &info));
  ASSERT_EQ(info.open, 1);
  ASSERT_EQ(info.count, 3);
  SendMessage(list, WM_LBUTTONDOWN, 0, MAKELPARAM(10, info.shown.top + 2 * GX_DROPLIST_ROW_HEIGHT + 4));
  const LABELSIDESTR& front = mfBlock(set, 0, 0)->rows[0].sides[0];
  EXPECT_NE(front.flags & MFSIDE_PICTURE, 0);
  EXPECT_EQ(U8(front.picture.fileName), slate);
  r = winGetDocWin(board_);
  EXPECT_EQ(U8(Shown(12007)), "Slate.png (3 of 3)");
  char16_t undo[80] = {};
  gxGetUndoCommand(undo, 80);
  EXPECT_EQ(U8(undo), "&Undo Variation\tCtrl+Z");
  SendMessage(board_, WM_COMMAND, 336, 0);
  EXPECT_EQ(mfBlock(set, 0, 0)->rows[0].sides[0].flags & MFSIDE_PICTURE, 0);
  EXPECT_EQ(U8(Shown(12007)), "No Background (1 of 3)");
  SendMessage(board_, WM_COMMAND, 336, 0);
  EXPECT_EQ(U8(mfBlock(set, 0, 0)->rows[0].sides[0].picture.fileName), slate);
  EXPECT_EQ(U8(Shown(12007)), "Slate.png (3 of 3)");

  const std::string path = dir_ + "/background.kvd";
  std::u16string name = kvos::ToUtf16(path);
  name.resize(GX_MAX_PATH);
  ASSERT_EQ(winSaveDocument(view, HWND(), name.data(), 0, 1), 1);
  VIEWSTR* back = winLoadDocument(kvos::ToUtf16(path).c_str());
  ASSERT_NE(back, nullptr);
  opened_.push_back(back);
  LAYOUTSETSTR* reread = back->document->layoutSet;
  const LABELDESIGNSTR& row = mfBlock(reread, 0, 0)->rows[0];
  EXPECT_NE(row.sides[0].flags & MFSIDE_PICTURE, 0);
  // Kept in the project: the file it came from is the background name.
  EXPECT_EQ(kvos::ToUtf8(row.sides[0].backgroundName), slate);
  MFPROPDESCSTR d{};
  mfDescribePanelProperty(1, reread, mfBlock(reread, 0, 0), mfBlockDesign(reread, 0, 0),
                          const_cast<LABELDESIGNSTR*>(&row), &d, 0, 0, 0, 0);
  EXPECT_EQ(d.count, 3);
  EXPECT_EQ(d.current, 2);
}

// Each property of the panel on three label types: the disc of the A4 disc
// sheet, the front insert and the tray card of the A4 jewel-case sheet,
// each carrying the catalogue's sample design of its type (made for a
// 3200-unit square, its "Wide" layout draws a red line 200 units down from
// 100 to 3100 units across and a "Title" frame in the test font; "Tall"
// draws nothing). The user makes the cell of each label current, picks in
// the panel's lists with the mouse, saves and has the sheet rendered by
// another process (kvrender, 100 dpi): each label shows what was picked,
// where the stock table puts the label and the design's extent puts the
// line and the frame (scaled to the label's size; the text keeps its
// size). The text's ink has the colour the colour table gives the chosen
// colour, glyphs as wide and as far apart as the test font makes them for
// the chosen font's character format and as high as it makes them for
// the chosen size.
TEST_F(PropertyPanelJourney, EachPropertyOnThreeLabelTypesShowsOnTheRenderedSheet) {
  const std::string templates = dir_ + "/templates/";
  using namespace designfixture;
  // The design has no colour table of its own: its colours index the
  // default table.
  const int32_t redIndex = DefaultColourIndex(0x0000FF), blueIndex = DefaultColourIndex(0xFF0000);
  ASSERT_GE(redIndex, 0);
  ASSERT_GE(blueIndex, 0);
  for (const char* type : {"DiscLabel", "JewelInsert", "TrayCard"}) {
    Section playlist{21, 15, {}};
    for (char c : std::string("BCDDataPlayList")) U16(playlist.data, static_cast<uint8_t>(c));
    const Bytes design = Container({Version(8, 95), playlist,
                                    Catalogue(kvos::ToUtf16(std::string(type) + "\\Sample"), true, 7, 90),
                                    Section{23, 77, {}}, OneFont(GX_TEST_FACE),
                                    CharFormats({{240, 50}, {240, 50}, {240, 100}}),
                                    PanelFields(redIndex, blueIndex)});
    ASSERT_TRUE(kvtest::WriteFile(templates + type + ".dst", std::string(design.begin(), design.end())));
  }
  fs::remove(templates + "sample.dst");
  ASSERT_TRUE(catReload(4));
  // Blocks not linked: each label keeps its own choices.
  ASSERT_TRUE(gxWriteCfgInt(u"BCPlumerix", u"coordinate", 0));
  // The renderer reads the designer's settings for the catalogue's folder.
  const std::string settings = std::string(std::getenv("XDG_CONFIG_HOME")) + "/korvaline";
  fs::create_directories(settings);
  ASSERT_TRUE(kvtest::WriteFile(settings + "/BCPlumerix.cfg", "[Templates]\nDirectory=" + templates + "\n"));
  // The colours a background of the shipped "Slate" picture can give.
  const std::string slatePath = U8(mfBackgroundRoot()) + "/Designs/Default/Slate.png";
  RgbaImage slate;
  ASSERT_TRUE(ReadPngRgba(slatePath, &slate)) << slatePath;
  uint32_t low[3] = {255, 255, 255}, high[3] = {0, 0, 0};
  for (int32_t y = 0; y < slate.height; ++y)
    for (int32_t x = 0; x < slate.width; ++x)
      for (int32_t c = 0; c < 3; ++c) {
        const uint32_t v = (slate.Rgb(x, y) >> (16 - 8 * c)) & 0xFF;
        low[c] = std::min(low[c], v);
        high[c] = std::max(high[c], v);
      }
  const auto slateLike = [&](uint32_t rgb) {
    for (int32_t c = 0; c < 3; ++c) {
      const uint32_t v = (rgb >> (16 - 8 * c)) & 0xFF;
      if (v + 2 < low[c] || v > high[c] + 2) return false;
    }
    return true;
  };
  const auto red = [](uint32_t c) { return (c >> 16) >= 0xC0 && ((c >> 8) & 0xFF) < 0x60 && (c & 0xFF) < 0x60; };
  const auto blue = [](uint32_t c) { return (c & 0xFF) >= 0xC0 && ((c >> 8) & 0xFF) < 0x60 && (c >> 16) < 0x60; };

  // The labels, in millimetres from the stock table.
  struct Label {
    const char* type;
    int32_t sheet, block;
    double x, y, w, h;
  };
  const Label labels[] = {{"DiscLabel", 0, 0, 46.5, 24.5, 117, 117},
                          {"JewelInsert", 1, 0, 45, 15, 120, 120},
                          {"TrayCard", 1, 1, 29.5, 150, 151, 118}};
  const char16_t* sheets[] = {u"#2001,0", u"#2002,0"};
  // What each label shows after each round of picks.
  enum Line { kRed, kNone };
  // The title's text: its colour (0xRRGGBB, 0 for no text), the size of
  // its character format in design units (1200 an inch) and the format's
  // width (50 normal).
  struct Title {
    uint32_t rgb;
    int32_t size, width;
  };
  // As made no colour is chosen: the text keeps the design's own colour,
  // entry 0 of the table (its character format's).
  ASSERT_FALSE(DefaultColours().empty());
  const uint32_t own = DefaultColours()[0];
  const uint32_t ownRgb = ((own & 0xFF) << 16) | (own & 0xFF00) | ((own >> 16) & 0xFF);
  ASSERT_NE(ownRgb, 0x0000FFu);
  const Title ownSans{ownRgb, 240, 100}, redSans{0xFF0000, 240, 100}, blueSans{0x0000FF, 240, 100},
      blueSerifLarge{0x0000FF, 480, 50}, none{0, 0, 0};
  struct Round {
    const char* what;
    std::vector<std::pair<int32_t, const char*>> picks;  // list, item shown
    Line line;
    bool background;
    Title title;
  } rounds[] = {
      {"as made", {}, kRed, false, ownSans},
      {"the colour Blue", {{12006, "Blue"}}, kRed, false, blueSans},
      {"the font Serif in its large size", {{12004, "Serif"}, {12005, "Large"}}, kRed, false, blueSerifLarge},
      {"the background Slate", {{12007, "Slate.png"}}, kRed, true, blueSerifLarge},
      {"the layout Tall", {{12002, "Tall"}}, kNone, true, none},
  };
  // The ink of the title's colour inside the frame: the first line's
  // glyph boxes along the row two pixels below its top, and the height of
  // the first box; the pixels of the other title colour are counted too.
  struct Ink {
    int32_t pixels = 0, others = 0, height = 0;
    std::vector<std::pair<int32_t, int32_t>> boxes;  // left, width
  };
  const auto near = [](uint32_t a, uint32_t b) {
    for (int32_t c = 0; c < 3; ++c) {
      const int32_t x = static_cast<int32_t>((a >> (8 * c)) & 0xFF), y = static_cast<int32_t>((b >> (8 * c)) & 0xFF);
      if (std::abs(x - y) > 8) return false;
    }
    return true;
  };
  const auto measure = [&near](const RgbaImage& image, int32_t l, int32_t t, int32_t r, int32_t b, uint32_t rgb,
                               uint32_t other) {
    Ink ink;
    int32_t top = -1;
    for (int32_t y = t; y < b; ++y)
      for (int32_t x = l; x < r; ++x) {
        const uint32_t p = image.Rgb(x, y);
        if (near(p, rgb)) {
          ++ink.pixels;
          if (top < 0) top = y;
        } else if (near(p, other)) {
          ++ink.others;
        }
      }
    if (top < 0) return ink;
    const int32_t row = top + 2;
    for (int32_t x = l; x < r; ++x) {
      if (!near(image.Rgb(x, row), rgb)) continue;
      const int32_t start = x;
      while (x < r && near(image.Rgb(x, row), rgb)) ++x;
      ink.boxes.emplace_back(start, x - start);
    }
    if (!ink.boxes.empty())
      for (int32_t y = top; y < b && near(image.Rgb(ink.boxes[0].first + 1, y), rgb); ++y) ++ink.height;
    return ink;
  };
  const auto px = [](double mm) { return static_cast<int32_t>(std::floor(mm * 100 / 25.4)); };

  for (int32_t sheet = 0; sheet < 2; ++sheet) {
    SCOPED_TRACE(U8(sheets[sheet]));
    NEWDOCREQSTR request{};
    request.layoutCount = 1;
    gxCopyString(request.layouts[0].stockReference, sheets[sheet], NEWDOC_REF_CHARS);
    board_ = winNewDocWindow(nullptr, nullptr, &request, 0);
    ASSERT_TRUE(board_);
    Size(board_, 800, 600);
    DOCWINSTR* r = winGetDocWin(board_);
    VIEWSTR* view = r->view;
    LAYOUTSETSTR* set = r->layoutSet;
    ASSERT_EQ(set->linked, 0);
    const std::string path = dir_ + "/sheet" + std::to_string(sheet) + ".kvd";
    std::u16string name = kvos::ToUtf16(path);
    name.resize(GX_MAX_PATH);
    int32_t step = 0;
    for (const Round& round : rounds) {
      SCOPED_TRACE(round.what);
      for (const Label& label : labels) {
        if (label.sheet != sheet) continue;
        SCOPED_TRACE(label.type);
        ASSERT_NE(mfBlockDesign(set, 0, label.block), nullptr);
        ASSERT_EQ(U8(stkBlockTypeName(set, label.block, 0)), label.type);
        mfSetCurrentCell(set, view, 0, label.block, 0, 0, 0, 1, 1, 1, 1);
        ASSERT_EQ(view->block, label.block);
        for (const auto& [id, item] : round.picks) {
          r = winGetDocWin(board_);
          HWND list = Control(id);
          ASSERT_TRUE(list) << id;
          GXDROPLISTINFO info{};
          SendMessage(list, WM_LBUTTONDOWN, 0, MAKELPARAM(5, 5));
          ASSERT_TRUE(gxDropListInfo(list, &info));
          ASSERT_EQ(info.open, 1) << id;
          int32_t row = -1;
          for (int32_t i = 0; i < info.count && row < 0; ++i) {
            char16_t text[300] = {};
            gxDropListItemText(list, i, text, 300);
            if (U8(text) == item) row = i;
          }
          ASSERT_GE(row, 0) << id << " offers no " << item;
          SendMessage(list, WM_LBUTTONDOWN, 0, MAKELPARAM(10, info.shown.top + row * GX_DROPLIST_ROW_HEIGHT + 4));
          EXPECT_EQ(U8(Shown(id)).rfind(item, 0), 0u) << id << ": " << U8(Shown(id));
        }
      }
      // Saved (and saved again under its name), rendered by another
      // process.
      ASSERT_EQ(winSaveDocument(view, HWND(), step ? nullptr : name.data(), 0, 1), 1);
      const std::string png = dir_ + "/sheet" + std::to_string(sheet) + "-" + std::to_string(step++) + ".png";
      const ToolRun rendered = RunTool("kvrender", "--dpi 100 --layout 0 '" + path + "' '" + png + "'");
      ASSERT_EQ(rendered.status, 0);
      // (KV_PANEL_SNAPSHOT_DIR names a folder to keep the sheets in.)
      if (const char* keep = std::getenv("KV_PANEL_SNAPSHOT_DIR"))
        fs::copy_file(png, fs::path(keep) / fs::path(png).filename(), fs::copy_options::overwrite_existing);
      RgbaImage image;
      ASSERT_TRUE(ReadPngRgba(png, &image));
      ASSERT_EQ(image.width, px(210));  // 210 mm at 100 dpi, whole pixels
      for (const Label& label : labels) {
        if (label.sheet != sheet) continue;
        SCOPED_TRACE(label.type);
        // The line across the label's middle, 200 of 3200 units down.
        const int32_t cx = px(label.x + label.w / 2), y = px(label.y + label.h * 200 / 3200);
        bool isRed = false, isBlue = false;
        for (int32_t dy = -1; dy <= 1; ++dy) {
          isRed = isRed || red(image.Rgb(cx, y + dy));
          isBlue = isBlue || blue(image.Rgb(cx, y + dy));
        }
        EXPECT_EQ(isRed, round.line == kRed) << std::hex << image.Rgb(cx, y);
        EXPECT_FALSE(isBlue) << std::hex << image.Rgb(cx, y);
        // Below the line, three quarters down the label (clear of a
        // disc's hole): the background picture, or the paper.
        const uint32_t below = image.Rgb(cx, px(label.y + label.h * 3 / 4));
        if (round.background) {
          EXPECT_TRUE(slateLike(below)) << std::hex << below;
        } else {
          EXPECT_EQ(below, 0xFFFFFFu);
        }
        // The title's frame, 600 to 2800 units across and 500 to 1100
        // down (clear of a disc's hole, which text flows around), scaled
        // to the label: its text in the chosen colour, the other colour
        // nowhere. "Happy birthday" on one line, 13 boxes: those of
        // "Happy" start one advance apart, each 8/10 of an advance wide
        // and, from the baseline, 7/10 of the ascent (4/5 of the size)
        // high.
        const int32_t fl = px(label.x + label.w * 600 / 3200), fr = px(label.x + label.w * 2800 / 3200);
        const int32_t ft = px(label.y + label.h * 500 / 3200), fb = px(label.y + label.h * 1100 / 3200);
        const uint32_t shown = round.title.rgb ? round.title.rgb : blueSans.rgb;
        const uint32_t other = shown == blueSans.rgb ? redSans.rgb : blueSans.rgb;
        const Ink ink = measure(image, fl, ft, fr, fb, shown, other);
        EXPECT_EQ(ink.others, 0);
        if (!round.title.rgb) {
          EXPECT_EQ(ink.pixels, 0) << "no title";
          continue;
        }
        const double size = round.title.size * 100.0 / 1200;
        const double advance = size * (round.title.width + 50) / 200;
        const double height = size * 4 / 5 * 7 / 10;
        ASSERT_EQ(ink.boxes.size(), 13u) << "the letters of the first line";
        EXPECT_NEAR((ink.boxes[4].first - ink.boxes[0].first) / 4.0, advance, 0.6);
        for (size_t i = 0; i < 5; ++i) EXPECT_NEAR(ink.boxes[i].second, advance * 8 / 10, 1.5) << i;
        EXPECT_NEAR(ink.height, height, 1.5);
      }
    }
    // Opened again, every choice is kept.
    VIEWSTR* back = winLoadDocument(kvos::ToUtf16(path).c_str());
    ASSERT_NE(back, nullptr);
    opened_.push_back(back);
    for (const Label& label : labels) {
      if (label.sheet != sheet) continue;
      const MFDESIGNSTR* design = mfBlockDesign(back->document->layoutSet, 0, label.block);
      ASSERT_NE(design, nullptr) << label.type;
      const LABELDESIGNSTR& row = mfBlock(back->document->layoutSet, 0, label.block)->rows[0];
      ASSERT_GE(row.chosen.layout, 0);
      EXPECT_EQ(U8(design->layouts[row.chosen.layout].name), "Tall") << label.type;
      EXPECT_NE(row.sides[0].flags & MFSIDE_PICTURE, 0) << label.type;
    }
    view->document->modified = 0;
    SendMessage(board_, WM_CLOSE, 0, 0);
    gxPump();
  }
  fs::remove(settings + "/BCPlumerix.cfg");
}

// A playlist bound to a design reaches the text of a part shown
// afterwards. The disc's design has a playlist frame for its "Contents
// list" part; the user hides the part (Show/Hide Items), imports a
// playlist file of one song into the design (Import Playlist from File,
// 3806), and shows the part again: the frame made anew lists the song
// from the file's tags. Saved, reopened, the frame keeps it; rendered by
// another process, the frame's area carries the text's ink where the
// sheet saved with the part hidden has none.
TEST_F(PropertyPanelJourney, APartShownAfterAPlaylistIsBoundShowsThePlaylist) {
  const std::string templates = dir_ + "/templates/";
  using namespace designfixture;
  Section playlist{21, 16, {}};
  for (char c : std::string("BCDAudioPlayList")) U16(playlist.data, static_cast<uint8_t>(c));
  const Bytes design = Container({Version(8, 95), playlist, Catalogue(u"DiscLabel\\Sample", true, 7, 90),
                                  Section{23, 77, {}}, OneFont(GX_TEST_FACE), CharFormats({{240, 50}}),
                                  PlaylistFrameFields()});
  ASSERT_TRUE(kvtest::WriteFile(templates + "sample.dst", std::string(design.begin(), design.end())));
  ASSERT_TRUE(catReload(4));
  if (!plMediaManagerBound()) {
    ASSERT_EQ(plBindMediaManager((std::string(KV_BIN_DIR) + "/bcdmm.so").c_str()), 1);
  }
  const std::string settings = std::string(std::getenv("XDG_CONFIG_HOME")) + "/korvaline";
  fs::create_directories(settings);
  ASSERT_TRUE(kvtest::WriteFile(settings + "/BCPlumerix.cfg", "[Templates]\nDirectory=" + templates + "\n"));

  NEWDOCREQSTR request{};
  request.layoutCount = 1;
  gxCopyString(request.layouts[0].stockReference, u"#2001,0", NEWDOC_REF_CHARS);
  board_ = winNewDocWindow(nullptr, nullptr, &request, 0);
  ASSERT_TRUE(board_);
  Size(board_, 800, 600);
  DOCWINSTR* r = winGetDocWin(board_);
  VIEWSTR* view = r->view;
  ASSERT_NE(mfBlockDesign(view->document->layoutSet, 0, 0), nullptr);
  // The playlist frame of the disc's design and its text (characters of
  // 32 and above, paragraphs joined by "|").
  const auto frame = [](VIEWSTR* v) -> TEXTFRAMESTR* {
    const int32_t page = stkDesignPageIndex(v->document->layoutSet, 0, 0, 5, 0);
    for (OBJECTSTR* o = v->document->pages[page].firstObject; o; o = o->next)
      if (o->type == OBJ_TEXTFRAME && o->block == 0 && o->design == 0 && (o->designFlags & 0x2))
        return static_cast<TEXTFRAMESTR*>(o);
    return nullptr;
  };
  const auto text = [](const TEXTFRAMESTR* f) {
    std::u16string out;
    for (const PARAGRAPHSTR* p = f && f->store ? f->store->first : nullptr; p; p = p->next) {
      for (uint32_t i = 0; i < p->length; ++i)
        if (p->text[i] >= 32) out += p->text[i];
      out += u'|';
    }
    return out;
  };
  ASSERT_NE(frame(view), nullptr);
  const std::u16string unbound = text(frame(view));

  // Hidden: the frame goes. Saved and rendered so.
  ASSERT_TRUE(gxScriptAdd("dialog 1004: set 0 2; ok"));
  SendMessage(board_, WM_COMMAND, 169, 0);
  EXPECT_EQ(gxScriptPending(), 0u);
  EXPECT_EQ(frame(view), nullptr);
  const std::string path = dir_ + "/songs.kvd";
  std::u16string name = kvos::ToUtf16(path);
  name.resize(GX_MAX_PATH);
  ASSERT_EQ(winSaveDocument(view, HWND(), name.data(), 0, 1), 1);
  const auto render = [&](const std::string& png, RgbaImage* image) {
    const ToolRun rendered = RunTool("kvrender", "--dpi 100 --layout 0 '" + path + "' '" + png + "'");
    return rendered.status == 0 && ReadPngRgba(png, image);
  };
  RgbaImage hidden;
  ASSERT_TRUE(render(dir_ + "/hidden.png", &hidden));

  // A playlist file of one song imported into the design.
  ASSERT_TRUE(mediafiles::Write(dir_ + "/pier.mp3", mediafiles::Song("Pier Song", "Coast Band", "Tides", 383)));
  ASSERT_TRUE(kvtest::WriteFile(dir_ + "/night.m3u", "#EXTM3U\n" + dir_ + "/pier.mp3\n"));
  ASSERT_TRUE(gxScriptAdd(("dialog 1810: text 0 " + dir_ + "/night.m3u; ok").c_str()));
  SendMessage(board_, WM_COMMAND, 3806, 0);
  EXPECT_EQ(gxScriptPending(), 0u);
  LABELDESIGNSTR& row = mfBlock(view->document->layoutSet, 0, 0)->rows[0];
  ASSERT_GE(row.playlist, 0) << "the design is bound to the imported playlist";

  // Shown again: the frame is made anew and lists the song.
  ASSERT_TRUE(gxScriptAdd("dialog 1004: set 0 3; ok"));
  SendMessage(board_, WM_COMMAND, 169, 0);
  EXPECT_EQ(gxScriptPending(), 0u);
  ASSERT_NE(frame(view), nullptr);
  const std::u16string shown = text(frame(view));
  EXPECT_NE(shown.find(u"Pier Song"), std::u16string::npos) << U8(shown);
  EXPECT_NE(shown, unbound);

  // Saved, reopened: the song is kept.
  ASSERT_EQ(winSaveDocument(view, HWND(), nullptr, 0, 1), 1);
  VIEWSTR* back = winLoadDocument(kvos::ToUtf16(path).c_str());
  ASSERT_NE(back, nullptr);
  opened_.push_back(back);
  ASSERT_NE(frame(back), nullptr);
  EXPECT_NE(text(frame(back)).find(u"Pier Song"), std::u16string::npos) << U8(text(frame(back)));

  // Rendered: ink in the frame's area (scaled from the design's square to
  // the disc, 117 mm at 46.5, 24.5 mm on the sheet), none there before.
  RgbaImage image;
  ASSERT_TRUE(render(dir_ + "/shown.png", &image));
  const auto px = [](double mm) { return static_cast<int32_t>(std::floor(mm * 100 / 25.4)); };
  const auto dark = [](const RgbaImage& i, int32_t l, int32_t t, int32_t r, int32_t b) {
    int32_t n = 0;
    for (int32_t y = t; y < b; ++y)
      for (int32_t x = l; x < r; ++x)
        if (i.Rgb(x, y) == 0) ++n;
    return n;
  };
  const int32_t left = px(46.5 + 117.0 * 200 / 3200), right = px(46.5 + 117.0 * 3000 / 3200);
  const int32_t top = px(24.5 + 117.0 * 800 / 3200), bottom = px(24.5 + 117.0 * 1800 / 3200);
  EXPECT_EQ(dark(hidden, left, top, right, bottom), 0);
  EXPECT_GT(dark(image, left, top, right, bottom), 0);
  fs::remove(settings + "/BCPlumerix.cfg");
}

TEST_F(PropertyPanelJourney, ALayoutTheRowDoesNotAllowLeavesTheListEmpty) {
  NEWDOCREQSTR request{};
  request.layoutCount = 1;
  gxCopyString(request.layouts[0].stockReference, u"#2001,0", NEWDOC_REF_CHARS);
  board_ = winNewDocWindow(nullptr, nullptr, &request, 0);
  ASSERT_TRUE(board_);
  Size(board_, 800, 600);
  DOCWINSTR* r = winGetDocWin(board_);
  LAYOUTSETSTR* set = r->layoutSet;
  LABELDESIGNSTR& row = mfBlock(set, 0, 0)->rows[0];
  ASSERT_EQ(row.chosen.layout, 0);
  // The row allows "Tall" alone while "Wide" is chosen: the list offers
  // "Tall", selects nothing and shows no text.
  int32_t* allowed = static_cast<int32_t*>(vmAlloc(sizeof(int32_t), 0));
  allowed[0] = 1;
  int32_t* before = row.allowed;
  const int32_t beforeCount = row.allowedCount, beforeCapacity = row.allowedCapacity;
  row.allowed = allowed;
  row.allowedCount = row.allowedCapacity = 1;
  mfPanelFill(r, 1, 1);
  GXDROPLISTINFO info{};
  ASSERT_TRUE(gxDropListInfo(Control(12002), &info));
  EXPECT_EQ(info.count, 1);
  EXPECT_EQ(info.selection, -1);
  EXPECT_EQ(Shown(12002), u"");
  // Picking the one entry maps the list's position through the allowed
  // layouts: layout 1.
  HWND layout = Control(12002);
  SendMessage(layout, WM_LBUTTONDOWN, 0, MAKELPARAM(5, 5));
  ASSERT_TRUE(gxDropListInfo(layout, &info));
  SendMessage(layout, WM_LBUTTONDOWN, 0, MAKELPARAM(10, info.shown.top + 4));
  EXPECT_EQ(row.chosen.layout, 1);
  vmFree(row.allowed);
  row.allowed = before;
  row.allowedCount = beforeCount;
  row.allowedCapacity = beforeCapacity;
}

}  // namespace

namespace {

// Message 1291 names the panel dialog that takes the focus next. The
// board's own property panel gets it (its first list takes the focus);
// any other value, here a panel that has already been freed, is not kept,
// and the next focus goes to the view frame (and on to the design view)
// as usual.
TEST_F(PropertyPanelJourney, APanelAskingForTheFocusIsOneOfTheBoardsOwn) {
  NEWDOCREQSTR request{};
  request.layoutCount = 1;
  gxCopyString(request.layouts[0].stockReference, u"#2001,0", NEWDOC_REF_CHARS);
  board_ = winNewDocWindow(nullptr, nullptr, &request, 0);
  ASSERT_TRUE(board_);
  Size(board_, 800, 600);
  DOCWINSTR* r = winGetDocWin(board_);
  ASSERT_NE(r->propertyPanelDialog, nullptr);
  ASSERT_TRUE(Control(12007));

  SendMessage(board_, 1291, 0, reinterpret_cast<LPARAM>(r->propertyPanelDialog));
  EXPECT_EQ(GetFocus(), Control(12007)) << "the Background list comes first";
  EXPECT_EQ(r->focusDialog, nullptr);

  GXPANELDLG* gone = gxCreateDlg(board_, 2, nullptr);
  ASSERT_NE(gone, nullptr);
  gxUnlockDlg(gone);
  SendMessage(board_, 1291, 0, reinterpret_cast<LPARAM>(gone));
  EXPECT_EQ(r->focusDialog, nullptr);
  EXPECT_EQ(GetFocus(), r->designView) << "through the view frame";
  SendMessage(board_, 1291, 0, static_cast<LPARAM>(0x10));
  EXPECT_EQ(r->focusDialog, nullptr);
  SendMessage(board_, WM_SETFOCUS, 0, 0);
  EXPECT_EQ(GetFocus(), r->designView) << "through the view frame";
}

// Sizes of nothing and below nothing, and back: the board keeps its
// smallest area, the lists stay placed by the rule and the panel height
// follows the rows.
TEST_F(PropertyPanelJourney, ZeroAndNegativeSizesKeepTheListsPlaced) {
  NEWDOCREQSTR request{};
  request.layoutCount = 1;
  gxCopyString(request.layouts[0].stockReference, u"#2001,0", NEWDOC_REF_CHARS);
  board_ = winNewDocWindow(nullptr, nullptr, &request, 0);
  ASSERT_TRUE(board_);
  const std::vector<int32_t> shown = {12007, 12002, 12004, 12005, 12006};
  for (auto [w, h] : std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {-40, -40}, {1, 1}, {800, 600}}) {
    Size(board_, w, h);
    ExpectPlaced(shown, std::to_string(w) + " x " + std::to_string(h));
    DOCWINSTR* r = winGetDocWin(board_);
    ASSERT_NE(r, nullptr);
    EXPECT_GT(r->propertyPanelHeight, 0);
  }
}

// A choice reported for a property whose list is not on the panel, or by
// a list with nothing selected, changes nothing and leaves no undo step.
TEST_F(PropertyPanelJourney, AChoiceWithoutAChosenValueChangesNothing) {
  NEWDOCREQSTR request{};
  request.layoutCount = 1;
  gxCopyString(request.layouts[0].stockReference, u"#2001,0", NEWDOC_REF_CHARS);
  board_ = winNewDocWindow(nullptr, nullptr, &request, 0);
  ASSERT_TRUE(board_);
  Size(board_, 800, 600);
  DOCWINSTR* r = winGetDocWin(board_);
  LAYOUTSETSTR* set = r->layoutSet;
  LABELDESIGNSTR& row = mfBlock(set, 0, 0)->rows[0];

  // The second colour picked with the mouse; then the colour group hidden,
  // which takes its list off the panel.
  HWND colour = Control(12006);
  ASSERT_TRUE(colour);
  SendMessage(colour, WM_LBUTTONDOWN, 0, MAKELPARAM(5, 5));
  GXDROPLISTINFO info{};
  ASSERT_TRUE(gxDropListInfo(colour, &info));
  SendMessage(colour, WM_LBUTTONDOWN, 0, MAKELPARAM(10, info.shown.top + GX_DROPLIST_ROW_HEIGHT + 4));
  ASSERT_EQ(row.chosen.colour, 2) << "the second colour (indexes count from 1)";
  SendMessage(board_, WM_COMMAND, 242, 0);
  r = winGetDocWin(board_);
  ASSERT_FALSE(Control(12006));
  auto steps = [] {
    int32_t n = 0;
    for (GXUNDOENTRY* e = gxGetNextUndo(nullptr); e; e = gxGetNextUndo(e)) ++n;
    return n;
  };
  const int32_t stepsBefore = steps();
  ASSERT_GT(stepsBefore, 0);

  // Reports for lists the panel does not hold: the hidden colour, the
  // accent (one choice, no list), the label template, ids past the range.
  for (uint16_t id : {12006, 12003, 12001, 12000, 12010})
    SendMessage(board_, WM_COMMAND, MAKEWPARAM(id, 24), 0);
  EXPECT_EQ(row.chosen.colour, 2);
  EXPECT_EQ(row.chosen.accent, 0);
  EXPECT_EQ(steps(), stepsBefore);

  // The layout list with nothing selected: the row allows "Tall" alone
  // while "Wide" is chosen.
  int32_t* allowed = static_cast<int32_t*>(vmAlloc(sizeof(int32_t), 0));
  allowed[0] = 1;
  int32_t* keep = row.allowed;
  const int32_t keepCount = row.allowedCount, keepCapacity = row.allowedCapacity;
  row.allowed = allowed;
  row.allowedCount = row.allowedCapacity = 1;
  mfPanelFill(r, 1, 1);
  ASSERT_TRUE(gxDropListInfo(Control(12002), &info));
  ASSERT_EQ(info.selection, -1);
  SendMessage(board_, WM_COMMAND, MAKEWPARAM(12002, 24), 0);
  EXPECT_EQ(row.chosen.layout, 0);
  EXPECT_EQ(steps(), stepsBefore);
  vmFree(row.allowed);
  row.allowed = keep;
  row.allowedCount = keepCount;
  row.allowedCapacity = keepCapacity;
}

// The layout list's browse entry opens Select Layout: a preview per
// layout, each showing the label; Cancel changes nothing; a click on the
// "Tall" preview and OK change the design with one undo step, the panel
// follows, and the choice survives a save and a reopen.
TEST_F(PropertyPanelJourney, BrowseDesignLayoutsPicksALayoutFromItsPreview) {
  NEWDOCREQSTR request{};
  request.layoutCount = 1;
  gxCopyString(request.layouts[0].stockReference, u"#2001,0", NEWDOC_REF_CHARS);
  board_ = winNewDocWindow(nullptr, nullptr, &request, 0);
  ASSERT_TRUE(board_);
  Size(board_, 800, 600);
  DOCWINSTR* r = winGetDocWin(board_);
  VIEWSTR* view = r->view;
  LAYOUTSETSTR* set = view->document->layoutSet;
  const MFDESIGNSTR* design = mfBlockDesign(set, 0, 0);
  ASSERT_NE(design, nullptr);
  BLOCKSTR* block = mfBlock(set, 0, 0);
  const int32_t rows = block->designCount;
  view->document->modified = 0;
  gxClearUndo(nullptr);

  // The previews as the dialog draws them: the middle of each cell.
  static std::vector<std::vector<uint32_t>> cells;
  cells.clear();
  gxTestSetDrawnItemHook(
      [](uint32_t dialog, int32_t item, HDC dc, void*) {
        if (dialog != MF_SELECT_LAYOUT_DIALOG || item != 0) return;
        cells.clear();
        for (int32_t k = 0; k < 2; ++k) {
          const RECT c = mfSelectLayoutCell(k, 100, 520);
          std::vector<uint32_t> pixels;
          for (int32_t y = c.top; y < c.bottom - 18; y += 4)
            for (int32_t x = c.left; x < c.right; x += 4) pixels.push_back(gxGetPixel(dc, x, y) & 0xFFFFFF);
          cells.push_back(pixels);
        }
      },
      nullptr);
  ASSERT_TRUE(gxScriptAdd("dialog 1209: cancel"));
  SendMessage(board_, WM_COMMAND, MAKEWPARAM(12002, 34), 0);
  EXPECT_EQ(gxScriptPending(), 0u);
  ASSERT_EQ(cells.size(), 2u);
  for (const auto& cell : cells)
    EXPECT_TRUE(std::any_of(cell.begin(), cell.end(), [](uint32_t p) { return p != 0xFFFFFF; }))
        << "each preview shows its label";
  EXPECT_EQ(U8(design->layouts[block->rows[0].chosen.layout].name), "Wide");
  EXPECT_EQ(block->designCount, rows);
  EXPECT_EQ(view->document->modified, 0);
  EXPECT_EQ(gxGetNextUndo(nullptr), nullptr);

  const RECT tall = mfSelectLayoutCell(1, 100, 520);
  const int64_t point = (tall.left + tall.right) / 2 + (int64_t{(tall.top + tall.bottom) / 2} << 16);
  ASSERT_TRUE(gxScriptAdd(("dialog 1209: set 0 " + std::to_string(point) + "; ok").c_str()));
  SendMessage(board_, WM_COMMAND, MAKEWPARAM(12002, 34), 0);
  gxTestSetDrawnItemHook(nullptr, nullptr);
  EXPECT_EQ(gxScriptPending(), 0u);
  EXPECT_EQ(U8(design->layouts[block->rows[0].chosen.layout].name), "Tall");
  EXPECT_EQ(block->designCount, rows);
  EXPECT_EQ(view->document->modified, 1);
  char16_t undo[80] = {};
  gxGetUndoCommand(undo, 80);
  EXPECT_EQ(U8(undo), "&Undo Variation\tCtrl+Z");
  EXPECT_EQ(U8(Shown(12002)), "Tall (2 of 2)");

  const std::string path = dir_ + "/browsed.kvd";
  std::u16string name = kvos::ToUtf16(path);
  name.resize(GX_MAX_PATH);
  ASSERT_EQ(winSaveDocument(view, HWND(), name.data(), 0, 1), 1);
  ASSERT_EQ(winSaveDocument(view, HWND(), nullptr, 0, 1), 1);
  VIEWSTR* back = winLoadDocument(kvos::ToUtf16(path).c_str());
  ASSERT_NE(back, nullptr);
  opened_.push_back(back);
  LAYOUTSETSTR* reread = back->document->layoutSet;
  const MFDESIGNSTR* again = mfBlockDesign(reread, 0, 0);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(mfBlock(reread, 0, 0)->designCount, rows);
  EXPECT_EQ(U8(again->layouts[mfBlock(reread, 0, 0)->rows[0].chosen.layout].name), "Tall");
}

// Show/Hide Items from the design menu: the design's fields listed by
// their display names; "Contents list" switched off in the current design
// (one undo step), kept so through a save and a reopen, and switched on
// again.
TEST_F(PropertyPanelJourney, ShowHideItemsSwitchesAFieldOffAndBack) {
  NEWDOCREQSTR request{};
  request.layoutCount = 1;
  gxCopyString(request.layouts[0].stockReference, u"#2001,0", NEWDOC_REF_CHARS);
  board_ = winNewDocWindow(nullptr, nullptr, &request, 0);
  ASSERT_TRUE(board_);
  Size(board_, 800, 600);
  DOCWINSTR* r = winGetDocWin(board_);
  VIEWSTR* view = r->view;
  LAYOUTSETSTR* set = view->document->layoutSet;
  ASSERT_NE(mfBlockDesign(set, 0, 0), nullptr);
  // The current design's "Contents list" entry: 1 shown, 0 hidden (a
  // field without an entry counts as shown).
  auto lines = [](LAYOUTSETSTR* s, DOCUMENTSTR*) {
    const LABELDESIGNSTR& row = mfBlock(s, 0, 0)->rows[0];
    for (int32_t i = 0; i < row.fieldCount && row.fields; ++i)
      if (row.fields[i].name && std::u16string(row.fields[i].name) == u"Contents list")
        return (row.fields[i].flags & MFFIELD_SHOWN) ? 1 : 0;
    return 1;
  };
  ASSERT_EQ(lines(set, view->document), 1);
  gxClearUndo(nullptr);
  // "Contents list" is entry 0, "Headline" entry 1: Headline alone stays.
  ASSERT_TRUE(gxScriptAdd("dialog 1004: set 0 2; ok"));
  SendMessage(board_, WM_COMMAND, 169, 0);
  EXPECT_EQ(gxScriptPending(), 0u);
  EXPECT_EQ(lines(set, view->document), 0);
  char16_t undo[80] = {};
  gxGetUndoCommand(undo, 80);
  EXPECT_EQ(U8(undo), "&Undo Show Items\tCtrl+Z");

  const std::string path = dir_ + "/items.kvd";
  std::u16string name = kvos::ToUtf16(path);
  name.resize(GX_MAX_PATH);
  ASSERT_EQ(winSaveDocument(view, HWND(), name.data(), 0, 1), 1);
  ASSERT_EQ(winSaveDocument(view, HWND(), nullptr, 0, 1), 1);
  VIEWSTR* back = winLoadDocument(kvos::ToUtf16(path).c_str());
  ASSERT_NE(back, nullptr);
  opened_.push_back(back);
  EXPECT_EQ(lines(back->document->layoutSet, back->document), 0) << "hidden after reopening";

  ASSERT_TRUE(gxScriptAdd("dialog 1004: set 0 3; ok"));
  SendMessage(board_, WM_COMMAND, 169, 0);
  EXPECT_EQ(gxScriptPending(), 0u);
  EXPECT_EQ(lines(set, view->document), 1) << "shown again";
}

// Journey: Browse Design Layouts. The same project; the user opens the
// Select Layout dialog from the design view's command, picks the second
// preview ("Tall") and confirms: the design takes the layout (its line,
// which only "Wide" has, goes), the panel's layout list says so and Undo
// takes it back. Cancelling the dialog later changes nothing and leaves
// the project unchanged. The project is saved twice and reopened, and
// saved again it is the same file; its design made again from the layout
// it keeps, it is still the same file, and reopens with that layout.
TEST_F(PropertyPanelJourney, BrowseDesignLayoutsPickCancelSaveReopenRegenerate) {
  NEWDOCREQSTR request{};
  request.layoutCount = 1;
  gxCopyString(request.layouts[0].stockReference, u"#2001,0", NEWDOC_REF_CHARS);
  board_ = winNewDocWindow(nullptr, nullptr, &request, 0);
  ASSERT_TRUE(board_);
  Size(board_, 800, 600);
  DOCWINSTR* r = winGetDocWin(board_);
  ASSERT_NE(r, nullptr);
  VIEWSTR* view = r->view;
  LAYOUTSETSTR* set = view->document->layoutSet;
  const MFDESIGNSTR* design = mfBlockDesign(set, 0, 0);
  ASSERT_NE(design, nullptr);
  ASSERT_TRUE(Control(12002));
  EXPECT_EQ(U8(Shown(12002)), "Wide (1 of 2)");
  // The generated objects of the design on its front page.
  const auto generated = [](VIEWSTR* v) {
    LAYOUTSETSTR* s = v->document->layoutSet;
    const int32_t page = stkDesignPageIndex(s, 0, 0, 5, 0);
    int32_t n = 0;
    for (OBJECTSTR* o = v->document->pages[page].firstObject; o; o = o->next)
      if (o->block == 0 && o->design == 0 && (o->designFlags & 1u)) ++n;
    return n;
  };
  const int32_t wide = generated(view);
  ASSERT_GT(wide, 0) << "Wide has a line";
  const auto chosen = [](LAYOUTSETSTR* s) {
    const LABELDESIGNSTR& row = mfBlock(s, 0, 0)->rows[0];
    const MFDESIGNSTR* d = mfBlockDesign(s, 0, 0);
    return row.chosen.layout >= 0 && row.chosen.layout < d->layoutCount ? U8(d->layouts[row.chosen.layout].name)
                                                                         : std::string("?");
  };
  view->document->modified = 0;

  // The second preview picked (a click in its cell), then OK.
  const RECT cell = mfSelectLayoutCell(1, 100, 520);
  const int64_t at = (cell.left + cell.right) / 2 | int64_t((cell.top + cell.bottom) / 2) << 16;
  ASSERT_TRUE(gxScriptAdd(("dialog 1209: set 0 " + std::to_string(at) + "; ok").c_str()));
  SendMessage(board_, WM_COMMAND, 4011, 0);
  EXPECT_EQ(gxScriptPending(), 0u);
  EXPECT_EQ(chosen(set), "Tall");
  EXPECT_EQ(generated(view), 0) << "Tall has no objects";
  EXPECT_EQ(mfBlock(set, 0, 0)->designCount, 1) << "the preview row is gone";
  EXPECT_EQ(view->design, 0);
  EXPECT_EQ(view->document->modified, 1);
  EXPECT_EQ(U8(Shown(12002)), "Tall (2 of 2)");
  // Undo takes the design back to Wide with its line; Undo again (the
  // redo) makes it Tall once more.
  SendMessage(board_, WM_COMMAND, 336, 0);
  EXPECT_EQ(chosen(set), "Wide");
  EXPECT_EQ(generated(view), wide);
  EXPECT_EQ(U8(Shown(12002)), "Wide (1 of 2)");
  SendMessage(board_, WM_COMMAND, 336, 0);
  EXPECT_EQ(chosen(set), "Tall");

  // Saved twice; the dialog cancelled after a pick changes nothing and the
  // project stays saved.
  const std::string path = dir_ + "/layouts.kvd";
  std::u16string name = kvos::ToUtf16(path);
  name.resize(GX_MAX_PATH);
  ASSERT_EQ(winSaveDocument(view, HWND(), name.data(), 0, 1), 1);
  ASSERT_EQ(winSaveDocument(view, HWND(), nullptr, 0, 1), 1);
  const std::string saved = kvtest::ReadFile(path);
  ASSERT_FALSE(saved.empty());
  const RECT first = mfSelectLayoutCell(0, 100, 520);
  const int64_t atFirst = (first.left + first.right) / 2 | int64_t((first.top + first.bottom) / 2) << 16;
  ASSERT_TRUE(gxScriptAdd(("dialog 1209: set 0 " + std::to_string(atFirst) + "; cancel").c_str()));
  SendMessage(board_, WM_COMMAND, 4011, 0);
  EXPECT_EQ(gxScriptPending(), 0u);
  EXPECT_EQ(chosen(set), "Tall");
  EXPECT_EQ(mfBlock(set, 0, 0)->designCount, 1);
  EXPECT_EQ(view->document->modified, 0);

  // Reopened: Tall kept, and saved under its name it is the same file.
  // Made again from its layout, the design has no object (Tall has none)
  // and the project saves the same bytes once more.
  VIEWSTR* back = winLoadDocument(kvos::ToUtf16(path).c_str());
  ASSERT_NE(back, nullptr);
  opened_.push_back(back);
  LAYOUTSETSTR* reread = back->document->layoutSet;
  ASSERT_NE(reread, nullptr);
  ASSERT_NE(mfBlockDesign(reread, 0, 0), nullptr);
  EXPECT_EQ(chosen(reread), "Tall");
  const auto save = [&path](VIEWSTR* v) {
    return winSaveDocument(v, HWND(), nullptr, 0, 1) == 1 ? kvtest::ReadFile(path) : std::string();
  };
  const auto same = [](const std::string& a, const std::string& b) {
    size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
    return at == a.size() && at == b.size() ? std::string()
                                             : "differ from byte " + std::to_string(at) + " (" +
                                                   std::to_string(a.size()) + " and " + std::to_string(b.size()) +
                                                   " bytes)";
  };
  const std::string reopened = save(back);
  ASSERT_FALSE(reopened.empty());
  EXPECT_EQ(same(saved, reopened), "") << "saved, and saved again after reopening";
  back->layout = 0, back->block = 0, back->design = 0, back->side = 0;
  ASSERT_EQ(mfRegenerateDesignRow(reread, back->document, back, 0, 0), 1);
  EXPECT_EQ(chosen(reread), "Tall");
  EXPECT_EQ(generated(back), 0);
  const std::string regenerated = save(back);
  EXPECT_EQ(same(saved, regenerated), "") << "saved, and saved again after the design was made again";
  VIEWSTR* third = winLoadDocument(kvos::ToUtf16(path).c_str());
  ASSERT_NE(third, nullptr);
  opened_.push_back(third);
  ASSERT_NE(third->document->layoutSet, nullptr);
  ASSERT_NE(mfBlockDesign(third->document->layoutSet, 0, 0), nullptr);
  EXPECT_EQ(chosen(third->document->layoutSet), "Tall");
}

// Journey: a design with generated objects made again after a reopen. The
// same project keeps "Wide", whose line is generated: saved twice and
// reopened it saves the same file; the design made again from Wide has its
// line once more, bound to the same cell, and the project still saves the
// same bytes, which reopen with the line in place.
TEST_F(PropertyPanelJourney, AGeneratedDesignMadeAgainAfterReopenSavesTheSameBytes) {
  NEWDOCREQSTR request{};
  request.layoutCount = 1;
  gxCopyString(request.layouts[0].stockReference, u"#2001,0", NEWDOC_REF_CHARS);
  board_ = winNewDocWindow(nullptr, nullptr, &request, 0);
  ASSERT_TRUE(board_);
  Size(board_, 800, 600);
  DOCWINSTR* r = winGetDocWin(board_);
  ASSERT_NE(r, nullptr);
  VIEWSTR* view = r->view;
  ASSERT_NE(mfBlockDesign(view->document->layoutSet, 0, 0), nullptr);
  // The generated objects of design 0 on its front page, by type and place.
  const auto generated = [](VIEWSTR* v) {
    LAYOUTSETSTR* s = v->document->layoutSet;
    const int32_t page = stkDesignPageIndex(s, 0, 0, 5, 0);
    std::vector<std::array<int32_t, 5>> found;
    for (OBJECTSTR* o = v->document->pages[page].firstObject; o; o = o->next)
      if (o->block == 0 && o->design == 0 && (o->designFlags & 1u))
        found.push_back({o->type, o->x, o->y, o->width, o->height});
    return found;
  };
  const auto chosen = [](LAYOUTSETSTR* s) {
    const LABELDESIGNSTR& row = mfBlock(s, 0, 0)->rows[0];
    const MFDESIGNSTR* d = mfBlockDesign(s, 0, 0);
    return row.chosen.layout >= 0 && row.chosen.layout < d->layoutCount ? U8(d->layouts[row.chosen.layout].name)
                                                                         : std::string("?");
  };
  ASSERT_EQ(chosen(view->document->layoutSet), "Wide");
  const auto made = generated(view);
  ASSERT_FALSE(made.empty()) << "Wide has a line";

  const std::string path = dir_ + "/generated.kvd";
  std::u16string name = kvos::ToUtf16(path);
  name.resize(GX_MAX_PATH);
  ASSERT_EQ(winSaveDocument(view, HWND(), name.data(), 0, 1), 1);
  ASSERT_EQ(winSaveDocument(view, HWND(), nullptr, 0, 1), 1);
  const std::string saved = kvtest::ReadFile(path);
  ASSERT_FALSE(saved.empty());
  const auto save = [&path](VIEWSTR* v) {
    return winSaveDocument(v, HWND(), nullptr, 0, 1) == 1 ? kvtest::ReadFile(path) : std::string();
  };
  const auto same = [](const std::string& a, const std::string& b) {
    size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
    return at == a.size() && at == b.size() ? std::string()
                                             : "differ from byte " + std::to_string(at) + " (" +
                                                   std::to_string(a.size()) + " and " + std::to_string(b.size()) +
                                                   " bytes)";
  };

  VIEWSTR* back = winLoadDocument(kvos::ToUtf16(path).c_str());
  ASSERT_NE(back, nullptr);
  opened_.push_back(back);
  LAYOUTSETSTR* reread = back->document->layoutSet;
  ASSERT_NE(reread, nullptr);
  ASSERT_NE(mfBlockDesign(reread, 0, 0), nullptr);
  EXPECT_EQ(generated(back), made) << "reopened";
  EXPECT_EQ(same(saved, save(back)), "") << "saved, and saved again after reopening";
  back->layout = 0, back->block = 0, back->design = 0, back->side = 0;
  ASSERT_EQ(mfRegenerateDesignRow(reread, back->document, back, 0, 0), 1);
  EXPECT_EQ(chosen(reread), "Wide");
  EXPECT_EQ(generated(back), made) << "made again from Wide";
  EXPECT_EQ(same(saved, save(back)), "") << "saved, and saved again after the design was made again";
  VIEWSTR* third = winLoadDocument(kvos::ToUtf16(path).c_str());
  ASSERT_NE(third, nullptr);
  opened_.push_back(third);
  ASSERT_NE(third->document->layoutSet, nullptr);
  ASSERT_NE(mfBlockDesign(third->document->layoutSet, 0, 0), nullptr);
  EXPECT_EQ(chosen(third->document->layoutSet), "Wide");
  EXPECT_EQ(generated(third), made);
}

// The status texts shown, as the strip keeps them, while a hook is in.
std::vector<std::u16string> statusShown;
int32_t (*statusShownBy)(uint32_t) = nullptr;
int32_t RecordStatus(uint32_t id) {
  const int32_t changed = statusShownBy(id);
  statusShown.emplace_back(winStatusText());
  return changed;
}

// Journey: while a layout picked in the panel generates the design, the
// status strip says so in the designer's own words; afterwards it is
// empty again.
TEST_F(PropertyPanelJourney, APanelChangeSaysItIsGeneratingTheDesign) {
  NEWDOCREQSTR request{};
  request.layoutCount = 1;
  gxCopyString(request.layouts[0].stockReference, u"#2001,0", NEWDOC_REF_CHARS);
  board_ = winNewDocWindow(nullptr, nullptr, &request, 0);
  ASSERT_TRUE(board_);
  Size(board_, 800, 600);
  LAYOUTSETSTR* set = winGetDocWin(board_)->layoutSet;
  const LABELDESIGNSTR& row = mfBlock(set, 0, 0)->rows[0];
  ASSERT_EQ(row.chosen.layout, 0);
  ASSERT_NE(docServices.setStatusTextId, nullptr);
  statusShownBy = docServices.setStatusTextId;
  docServices.setStatusTextId = RecordStatus;
  statusShown.clear();
  // The layout list opened with the mouse; its second row, "Tall", picked.
  HWND layout = Control(12002);
  GXDROPLISTINFO info{};
  SendMessage(layout, WM_LBUTTONDOWN, 0, MAKELPARAM(5, 5));
  const bool open = gxDropListInfo(layout, &info) && info.open == 1;
  if (open) SendMessage(layout, WM_LBUTTONDOWN, 0, MAKELPARAM(10, info.shown.top + GX_DROPLIST_ROW_HEIGHT + 4));
  docServices.setStatusTextId = statusShownBy;
  ASSERT_TRUE(open);
  EXPECT_EQ(row.chosen.layout, 1);
  ASSERT_FALSE(statusShown.empty());
  for (const std::u16string& text : statusShown) EXPECT_EQ(U8(text.c_str()), "Generating Variation(s)...");
  EXPECT_EQ(std::u16string(winStatusText()), u"") << "the text goes with the change";
}

}  // namespace

// Journey: a design part switched off and on again through Show/Hide Items
// binds the object made for it. The panel's sample design has, in "Wide",
// a text frame that stands for "Title" (field 1, listed as "Headline"):
// hidden, the frame goes; shown again, it is made anew, bound to field 1
// of design 0 of block 0. Saved and reopened, the frame still names its
// part, and the object head the file holds says so field by field.
TEST_F(PropertyPanelJourney, AnObjectBoundThroughShowHideItemsKeepsItsPartAcrossSaveAndReopen) {
  using namespace designfixture;
  Section playlist{21, 15, {}};
  for (char c : std::string("BCDDataPlayList")) U16(playlist.data, static_cast<uint8_t>(c));
  const Bytes design = Container({Version(8, 95), playlist, Catalogue(u"DiscLabel\\Sample", true, 7, 90),
                                  Section{23, 77, {}}, OneFont(GX_TEST_FACE),
                                  CharFormats({{240, 50}, {240, 50}, {240, 100}}), PanelFields(0, 1)});
  ASSERT_TRUE(kvtest::WriteFile(dir_ + "/templates/sample.dst", std::string(design.begin(), design.end())));
  ASSERT_TRUE(catReload(4));
  NEWDOCREQSTR request{};
  request.layoutCount = 1;
  gxCopyString(request.layouts[0].stockReference, u"#2001,0", NEWDOC_REF_CHARS);
  board_ = winNewDocWindow(nullptr, nullptr, &request, 0);
  ASSERT_TRUE(board_);
  Size(board_, 800, 600);
  VIEWSTR* view = winGetDocWin(board_)->view;
  ASSERT_NE(mfBlockDesign(view->document->layoutSet, 0, 0), nullptr);
  // The text frame of design 0 that stands for field 1, or null.
  const auto bound = [](VIEWSTR* v) -> OBJECTSTR* {
    const int32_t page = stkDesignPageIndex(v->document->layoutSet, 0, 0, 5, 0);
    if (page < 0 || page >= v->document->pageCount) return nullptr;
    for (OBJECTSTR* o = v->document->pages[page].firstObject; o; o = o->next)
      if (o->type == OBJ_TEXTFRAME && o->block == 0 && o->design == 0 && o->layout == 0 && o->fieldNumber == 1)
        return o;
    return nullptr;
  };
  ASSERT_NE(bound(view), nullptr) << "the generated design has the frame";

  // "Contents list" is list entry 0, "Headline" entry 1.
  ASSERT_TRUE(gxScriptAdd("dialog 1004: set 0 1; ok"));
  SendMessage(board_, WM_COMMAND, 169, 0);
  EXPECT_EQ(gxScriptPending(), 0u);
  EXPECT_EQ(bound(view), nullptr) << "hidden: the frame goes";
  ASSERT_TRUE(gxScriptAdd("dialog 1004: set 0 3; ok"));
  SendMessage(board_, WM_COMMAND, 169, 0);
  EXPECT_EQ(gxScriptPending(), 0u);
  OBJECTSTR* frame = bound(view);
  ASSERT_NE(frame, nullptr) << "shown again: the frame is made anew";
  EXPECT_NE(frame->designFlags & OBJMARK_BOUND, 0u);

  const std::string path = dir_ + "/bound.kvd";
  std::u16string name = kvos::ToUtf16(path);
  name.resize(GX_MAX_PATH);
  ASSERT_EQ(winSaveDocument(view, HWND(), name.data(), 0, 1), 1);
  VIEWSTR* back = winLoadDocument(kvos::ToUtf16(path).c_str());
  ASSERT_NE(back, nullptr);
  opened_.push_back(back);
  OBJECTSTR* again = bound(back);
  ASSERT_NE(again, nullptr) << "reopened: the frame still names field 1";
  EXPECT_NE(again->designFlags & OBJMARK_BOUND, 0u) << "an object naming a part stands for it";
  EXPECT_EQ(again->x, frame->x);
  EXPECT_EQ(again->y, frame->y);

  // The 24-byte object head, twelve 16-bit little-endian values: type,
  // flags, x, y, width, height, page, part, design, block, second flags,
  // layout. The frame's type (1) and rectangle stand in the file once for
  // each block of the two-up sheet (their design pages share design
  // units); in each the part (1) follows the page, then design 0, the
  // block and, after the second flags, layout 0.
  const std::string file = kvtest::ReadFile(path);
  std::string rect;
  for (int32_t v : {frame->x, frame->y, frame->width, frame->height})
    rect += {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
  std::vector<size_t> heads;
  for (size_t i = file.find(rect); i != std::string::npos; i = file.find(rect, i + 1))
    if (i >= 4 && file[i - 4] == 1 && file[i - 3] == 0 && i + 20 <= file.size()) heads.push_back(i - 4);
  ASSERT_EQ(heads.size(), 2u);
  const auto word = [&](size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(file[at]) | static_cast<uint8_t>(file[at + 1]) << 8);
  };
  std::vector<uint16_t> blocks;
  for (size_t h : heads) {
    EXPECT_EQ(word(h + 12), static_cast<uint16_t>(frame->page)) << "page";
    EXPECT_EQ(word(h + 14), 1) << "part: field 1";
    EXPECT_EQ(word(h + 16), 0) << "design row";
    blocks.push_back(word(h + 18));
    EXPECT_EQ(word(h + 22), 0) << "layout";
  }
  std::sort(blocks.begin(), blocks.end());
  EXPECT_EQ(blocks, (std::vector<uint16_t>{0, 1}));
}

namespace {

// Section 10 of a design with two accents in its "Wide" layout, made for a
// 3200-unit square: accent "Bold" draws a line of colour `first` 200 units
// down, accent "Light" one of colour `second` 2800 units down, each from
// 100 to 3100 units across (colours are indexes of the colour table).
// Fields, fonts and colours as in the panel's sample design; "Tall" empty.
designfixture::Section TwoAccentFields(uint8_t first, uint8_t second) {
  using namespace designfixture;
  Section s{10, 0, {}};
  Bytes& b = s.data;
  for (uint32_t v : {7u, 2u, 3200u, 3200u, 900u, 2u, 1u, 85u}) U16(b, v);
  Str(b, u"Party");
  U32(b, 0);
  U16(b, 2);  // "Title": plain text
  U16(b, 0);
  Str(b, u"Happy birthday");
  Str(b, u"Title");
  Str(b, u"Headline");
  U16(b, 1);  // "Contents list": formatted text, fixed
  U16(b, 2);
  Str(b, u"Contents list");
  Str(b, u"");
  for (uint32_t v : {2u, 1u, 1u, 0xC001u, 0u, 0u}) U16(b, v);  // two accents, one font, one colour
  Str(b, u"Wide");
  Str(b, u"");
  Str(b, u"");
  for (const auto& [name, y, colour] : {std::tuple{u"Bold", 200u, first}, std::tuple{u"Light", 2800u, second}}) {
    Str(b, name);
    U16(b, 1);  // one line
    b.push_back(0);
    for (uint32_t v : {4u, 0u, 100u, y, 3000u, 0u, 0xFFFFu, 0u, 0u, 0u, 0u, 0u}) U16(b, v);
    b.push_back(colour);
    b.push_back(0);
    U16(b, 0);
    U16(b, 0);  // paragraph formats: "Title" 0, "Contents list" 7
    U16(b, 7);
  }
  U16(b, 0);  // "Sans": no sizes
  Str(b, u"Sans");
  U16(b, 2);
  U16(b, 0);
  U16(b, 0);  // the default entry copies "Sans"
  Str(b, u"Own");
  U32(b, 0);
  U32(b, 0);
  for (int i = 0; i < 6; ++i) U16(b, 0);  // "Tall"
  Str(b, u"Tall");
  Str(b, u"");
  Str(b, u"");
  U16(b, 0);
  return s;
}

// The text frame of design 0 of block `block` (layout 0) that stands for
// field 1, or null.
OBJECTSTR* TitleFrame(VIEWSTR* v, int32_t block) {
  const int32_t page = stkDesignPageIndex(v->document->layoutSet, block, 0, 5, 0);
  if (page < 0 || page >= v->document->pageCount) return nullptr;
  for (OBJECTSTR* o = v->document->pages[page].firstObject; o; o = o->next)
    if (o->type == OBJ_TEXTFRAME && o->block == block && o->design == 0 && o->layout == 0 && o->fieldNumber == 1)
      return o;
  return nullptr;
}

// The 24-byte heads of text frames of this size in a saved file, each as
// its twelve 16-bit little-endian values (type, flags, x, y, width,
// height, page, part, design, block, second flags, layout), found by the
// type word and the size words, read field by field. The 118 bytes of a
// frame's own record follow its head and are not searched: a frame's
// navigation number 1 there, before its unturned content rectangle at
// (0, 0) of the frame's size, reads like another head.
std::vector<std::vector<uint16_t>> FrameHeads(const std::string& file, int32_t width, int32_t height) {
  const auto word = [&](size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(file[at]) | static_cast<uint8_t>(file[at + 1]) << 8);
  };
  std::vector<std::vector<uint16_t>> heads;
  size_t recordEnd = 0;
  for (size_t at = 0; at + 24 <= file.size(); ++at) {
    if (at < recordEnd || word(at) != OBJ_TEXTFRAME || word(at + 8) != static_cast<uint16_t>(width) ||
        word(at + 10) != static_cast<uint16_t>(height))
      continue;
    recordEnd = at + 24 + 118;
    std::vector<uint16_t> head;
    for (size_t i = 0; i < 12; ++i) head.push_back(word(at + 2 * i));
    heads.push_back(head);
  }
  return heads;
}

}  // namespace

// Journey: the accent and the label template from the panel, on a sheet of
// three label types (a disc, a case's front insert and its tray card) whose
// stock has two label templates: "Looks" (every label without a colour,
// white) and "Tinted" (each label its own pale colour). Each label carries
// the catalogue's design of its type with two accents in its layout
// ("Bold": a red line 200 of 3200 units down; "Light": a blue one 2800
// down). The user picks accents and the label template in the panel's
// lists with the mouse; after each round the labels have the colour the
// template gives their part, the board window painted shows each label
// (in label view) on its own paper colour, and the project is saved and
// the sheet rendered by another process (kvrender, 100 dpi): each label
// shows the line of its accent where the design's extent puts it (scaled
// to the label the stock table places) on white paper, as printed. Undo
// and redo of a template choice take its colours back and give them
// again, on the board as well; in sheet view every label shows the disc's
// colour. Saved, reopened, saved again and every design made again: the
// same bytes, the template's colours kept, and rendered the same.
TEST_F(PropertyPanelJourney, AccentAndLabelTemplateOnThreeLabelTypesShowOnTheRenderedSheet) {
  const std::string templates = dir_ + "/templates/";
  using namespace designfixture;
  // The sheet: 400 x 297 mm, the disc at (10, 10), the insert at (140,
  // 10), the tray card at (10, 150) (millimetres).
  ASSERT_TRUE(kvtest::WriteFile(templates + "looks.txt",
                                "stock Looks\n  id 7641\n  page 400mm 297mm\n"
                                "  template Tinted\n    partcolour 1 255 236 160\n"
                                "    partcolour 2 200 255 200\n    partcolour 3 200 230 255\n"
                                "part Disc\n  type DiscLabel\n  disc\n  size 117mm 117mm\n"
                                "  origin 10mm 10mm\n  hole 41mm\n"
                                "part Front\n  type JewelInsert\n  size 120mm 120mm\n  origin 140mm 10mm\n"
                                "part Tray\n  type TrayCard\n  size 151mm 118mm\n  origin 10mm 150mm\n"));
  ASSERT_EQ(std::system((std::string(KV_BIN_DIR) + "/stockbuild '" + templates + "looks.txt' '" + templates +
                         "looks.dbx' > /dev/null")
                            .c_str()),
            0);
  fs::remove(templates + "looks.txt");
  stkResetStockFilesForTest();
  ASSERT_EQ(stkScanStockFolder(kvos::ToUtf16(templates).c_str()), 1);
  struct ResetStocks {
    ~ResetStocks() { stkResetStockFilesForTest(); }
  } resetStocks;

  // The lines' colours from the default colour table (the design has none
  // of its own).
  const int32_t redIndex = DefaultColourIndex(0x0000FF), blueIndex = DefaultColourIndex(0xFF0000);
  ASSERT_GE(redIndex, 0);
  ASSERT_GE(blueIndex, 0);
  for (const char* type : {"DiscLabel", "JewelInsert", "TrayCard"}) {
    Section playlist{21, 15, {}};
    for (char c : std::string("BCDDataPlayList")) U16(playlist.data, static_cast<uint8_t>(c));
    const Bytes design =
        Container({Version(8, 95), playlist, Catalogue(kvos::ToUtf16(std::string(type) + "\\Sample"), true, 7, 90),
                   Section{23, 77, {}}, OneFont(GX_TEST_FACE), CharFormats({{240, 50}, {240, 50}}),
                   TwoAccentFields(static_cast<uint8_t>(redIndex), static_cast<uint8_t>(blueIndex))});
    ASSERT_TRUE(kvtest::WriteFile(templates + type + ".dst", std::string(design.begin(), design.end())));
  }
  fs::remove(templates + "sample.dst");
  ASSERT_TRUE(catReload(4));
  ASSERT_TRUE(gxWriteCfgInt(u"BCPlumerix", u"coordinate", 0));  // each label keeps its own choices
  const std::string settings = std::string(std::getenv("XDG_CONFIG_HOME")) + "/korvaline";
  fs::create_directories(settings);
  ASSERT_TRUE(kvtest::WriteFile(settings + "/BCPlumerix.cfg", "[Templates]\nDirectory=" + templates + "\n"));
  struct RemoveSettings {
    std::string path;
    ~RemoveSettings() { fs::remove(path); }
  } removeSettings{settings + "/BCPlumerix.cfg"};

  struct Label {
    const char* type;
    int32_t block;
    double x, y, w, h;
    uint32_t tint;  // 0xRRGGBB of the part in "Tinted"
  };
  const Label labels[] = {{"DiscLabel", 0, 10, 10, 117, 117, 0xFFECA0},
                          {"JewelInsert", 1, 140, 10, 120, 120, 0xC8FFC8},
                          {"TrayCard", 2, 10, 150, 151, 118, 0xC8E6FF}};
  enum Accent { kBold, kLight };
  struct Round {
    const char* what;
    std::vector<std::pair<int32_t, std::string>> picks;  // list, item
    std::vector<int32_t> on;                             // the blocks picked on; empty: the current one
    Accent accents[3];
    bool tinted;
  } rounds[] = {
      {"as made", {}, {}, {kBold, kBold, kBold}, false},
      {"the accent Light everywhere", {{12003, "Light"}}, {0, 1, 2}, {kLight, kLight, kLight}, false},
      {"the label template Tinted", {{12001, "#2"}}, {0}, {kLight, kLight, kLight}, true},
      {"the accent Bold on the tray card", {{12003, "Bold"}}, {2}, {kLight, kLight, kBold}, true},
      {"the label template Looks again", {{12001, "#1"}}, {1}, {kLight, kLight, kBold}, false},
      {"the label template Tinted again", {{12001, "#2"}}, {1}, {kLight, kLight, kBold}, true},
  };
  const auto px = [](double mm) { return static_cast<int32_t>(std::floor(mm * 100 / 25.4)); };
  const auto red = [](uint32_t c) { return (c >> 16) >= 0xC0 && ((c >> 8) & 0xFF) < 0x60 && (c & 0xFF) < 0x60; };
  const auto blue = [](uint32_t c) { return (c & 0xFF) >= 0xC0 && ((c >> 8) & 0xFF) < 0x60 && (c >> 16) < 0x60; };
  // Whether the line's colour shows across the middle of the label, `down`
  // of 3200 units from its top (a pixel either side for the rounding).
  const auto lineAt = [&](const RgbaImage& image, const Label& label, int32_t down, auto colour) {
    const int32_t cx = px(label.x + label.w / 2), y = px(label.y + label.h * down / 3200);
    bool seen = false;
    for (int32_t dy = -1; dy <= 1; ++dy) seen = seen || colour(image.Rgb(cx, y + dy));
    return seen;
  };
  const auto render = [&](const std::string& project, const std::string& png, RgbaImage* image) {
    const ToolRun rendered = RunTool("kvrender", "--dpi 100 --layout 0 '" + project + "' '" + png + "'");
    if (const char* keep = std::getenv("KV_PANEL_SNAPSHOT_DIR"))
      fs::copy_file(png, fs::path(keep) / fs::path(png).filename(), fs::copy_options::overwrite_existing);
    return rendered.status == 0 && ReadPngRgba(png, image) && image->width == px(400);
  };
  const auto expectSheet = [&](const RgbaImage& image, const Accent (&accents)[3]) {
    for (const Label& label : labels) {
      SCOPED_TRACE(label.type);
      const Accent a = accents[label.block];
      EXPECT_EQ(lineAt(image, label, 200, red), a == kBold);
      EXPECT_EQ(lineAt(image, label, 2800, blue), a == kLight);
      EXPECT_FALSE(lineAt(image, label, 200, blue));
      EXPECT_FALSE(lineAt(image, label, 2800, red));
      // The picture is the sheet as printed: the stock's paper is the
      // paper the printer takes, so no label template colours it.
      for (const auto& [fx, fy] : {std::pair{0.3, 0.5}, std::pair{0.7, 0.5}, std::pair{0.5, 0.3}})
        EXPECT_EQ(image.Rgb(px(label.x + label.w * fx), px(label.y + label.h * fy)), 0xFFFFFFu) << fx << ", " << fy;
    }
  };
  // The colour the board gives each label (0x00BBGGRR): its part's in the
  // template, white for a part without one.
  const auto bgr = [](uint32_t rgb) { return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | (rgb >> 16); };
  const auto colours = [&](LAYOUTSETSTR* in) {
    std::vector<uint32_t> out;
    for (const Label& label : labels) {
      uint32_t c = 0;
      out.push_back(stkBlockColour(in, label.block, &c, 0) ? c : 0xFF000000u);
    }
    return out;
  };
  const std::vector<uint32_t> white(3, 0xFFFFFFu), tints = {bgr(labels[0].tint), bgr(labels[1].tint),
                                                           bgr(labels[2].tint)};

  // The board window as the screen shows it: its window tree painted into
  // an image, and the paper inside each label there. Every label's design
  // page holds the label at the design origin; the points are fractions of
  // the label's size in the stock's table, away from the design's lines
  // and the disc's hole, taken to the design view's pixels through its
  // zoom and scroll and the page's place in the view. The board gives the
  // labels it paints the paper colour of the first of them, in the sheet's
  // order, that has a colour: in label view it paints the current label
  // alone, which shows its own; in sheet view it paints them all, and each
  // shows the disc's, the first part of the description (every part has a
  // colour in either template: white for a part "Looks" leaves without).
  const auto expectBoardPaper = [&](VIEWSTR* v, bool tinted) {
    DOCWINSTR* record = winGetDocWin(board_);
    ASSERT_NE(record, nullptr);
    LAYOUTSETSTR* in = v->document->layoutSet;
    const bool sheetView = in->viewMode != 2;
    const int32_t keptBlock = v->block;
    const auto device = [&](int32_t page, double xMm, double yMm) {
      DOCUMENTSTR* d = v->document;
      const LAYOUTENTRYSTR& e = d->mainText->layout[page];
      const int64_t x = STK_DESIGN_ORIGIN + std::llround(xMm * 1200 / 25.4);
      const int64_t y = STK_DESIGN_ORIGIN + std::llround(yMm * 1200 / 25.4), dpi = GX_SCREEN_DPI;
      return POINT{static_cast<int32_t>((x + e.left - v->scrollX) * dpi / v->zoom),
                   static_cast<int32_t>((d->pages[page].top + y + e.top - v->scrollY) * dpi / v->zoom)};
    };
    for (const Label& current : labels) {
      SCOPED_TRACE(std::string(sheetView ? "sheet view" : "label view, current: ") +
                   (sheetView ? "" : current.type));
      if (sheetView && current.block > 0) break;  // one picture holds them all
      if (!sheetView) {
        mfSetCurrentCell(in, v, 0, current.block, 0, 0, 0, 1, 1, 1, 1);
        ASSERT_EQ(v->block, current.block);
      }
      RECT inBoard{}, client{};
      ASSERT_EQ(winRectInBoard(board_, record->designView, &inBoard), 1);
      GetClientRect(board_, &client);
      HDC dc = gxGetDIBDC(client.right, client.bottom);
      ASSERT_NE(dc, nullptr);
      gxSetWindowExt(dc, GX_SCREEN_DPI, GX_SCREEN_DPI, nullptr);
      gxTestPaintInto(board_, dc);
      if (const char* keep = std::getenv("KV_PANEL_SNAPSHOT_DIR")) {
        static int32_t shot = 0;
        gxSaveDCToPng(dc, (std::string(keep) + "/board-" + std::to_string(shot++) + ".png").c_str());
      }
      for (const Label& shown : labels) {
        if (!sheetView && shown.block != current.block) continue;
        const int32_t page = stkDesignPageIndex(in, shown.block, 0, 5, 0);
        ASSERT_TRUE(page >= 0 && page < v->document->pageCount);
        const uint32_t want = bgr(!tinted ? 0xFFFFFFu : sheetView ? labels[0].tint : shown.tint);
        for (const auto& [fx, fy] : {std::pair{0.3, 0.5}, std::pair{0.7, 0.5}, std::pair{0.5, 0.3}}) {
          const POINT p = device(page, shown.w * fx, shown.h * fy);
          ASSERT_TRUE(p.x >= 0 && p.y >= 0 && p.x < inBoard.right - inBoard.left && p.y < inBoard.bottom - inBoard.top)
              << shown.type << " lies outside the view at " << p.x << "," << p.y;
          EXPECT_EQ(gxGetPixel(dc, inBoard.left + p.x, inBoard.top + p.y) & 0xFFFFFFu, want)
              << shown.type << " at " << fx << ", " << fy << " of the label";
        }
      }
      gxDeleteDC(dc);
    }
    if (!sheetView) mfSetCurrentCell(in, v, 0, keptBlock, 0, 0, 0, 1, 1, 1, 1);
  };

  NEWDOCREQSTR request{};
  request.layoutCount = 1;
  gxCopyString(request.layouts[0].stockReference, u"#7641,0", NEWDOC_REF_CHARS);
  board_ = winNewDocWindow(nullptr, nullptr, &request, 0);
  ASSERT_TRUE(board_);
  Size(board_, 800, 600);
  DOCWINSTR* r = winGetDocWin(board_);
  VIEWSTR* view = r->view;
  LAYOUTSETSTR* set = r->layoutSet;
  ASSERT_EQ(set->linked, 0);
  ASSERT_EQ(stkBlockCount(set, 0), 3);
  EXPECT_EQ(set->layouts[0].labelTemplateCount, 2) << "one label template per appearance of the stock";
  for (const Label& label : labels) {
    ASSERT_EQ(U8(stkBlockTypeName(set, label.block, 0)), label.type);
    ASSERT_NE(mfBlockDesign(set, 0, label.block), nullptr) << label.type;
  }
  const std::string path = dir_ + "/looks.kvd";
  std::u16string name = kvos::ToUtf16(path);
  name.resize(GX_MAX_PATH);
  int32_t step = 0;
  for (const Round& round : rounds) {
    SCOPED_TRACE(round.what);
    std::vector<int32_t> on = round.on;
    if (on.empty()) on.push_back(view->block);
    for (int32_t block : on) {
      mfSetCurrentCell(set, view, 0, block, 0, 0, 0, 1, 1, 1, 1);
      ASSERT_EQ(view->block, block);
      for (const auto& [id, item] : round.picks) {
        HWND list = Control(id);
        ASSERT_TRUE(list) << id;
        GXDROPLISTINFO info{};
        SendMessage(list, WM_LBUTTONDOWN, 0, MAKELPARAM(5, 5));
        ASSERT_TRUE(gxDropListInfo(list, &info));
        ASSERT_EQ(info.open, 1) << id;
        // An item by its text, or "#n" the n-th row.
        int32_t row = item[0] == '#' ? std::atoi(item.c_str() + 1) - 1 : -1;
        for (int32_t i = 0; i < info.count && row < 0; ++i) {
          char16_t text[300] = {};
          gxDropListItemText(list, i, text, 300);
          if (U8(text) == item) row = i;
        }
        ASSERT_GE(row, 0) << id << " offers no " << item;
        ASSERT_LT(row, info.count) << id;
        SendMessage(list, WM_LBUTTONDOWN, 0, MAKELPARAM(10, info.shown.top + row * GX_DROPLIST_ROW_HEIGHT + 4));
        gxPump();  // whatever the choice posted
        if (item[0] != '#') {
          EXPECT_EQ(U8(Shown(id)).rfind(item, 0), 0u) << id << ": " << U8(Shown(id));
        }
      }
    }
    EXPECT_EQ(set->layouts[0].labelTemplate, round.tinted ? 1 : 0);
    EXPECT_EQ(colours(set), round.tinted ? tints : white);
    for (const Label& label : labels)
      EXPECT_EQ(mfBlock(set, 0, label.block)->rows[0].chosen.accent, round.accents[label.block]) << label.type;
    expectBoardPaper(view, round.tinted);
    ASSERT_EQ(winSaveDocument(view, HWND(), step ? nullptr : name.data(), 0, 1), 1);
    RgbaImage image;
    ASSERT_TRUE(render(path, dir_ + "/looks-" + std::to_string(step++) + ".png", &image));
    expectSheet(image, round.accents);
  }

  // Undo takes the last template choice back with its colours; Undo again
  // (the redo) gives them once more.
  SendMessage(board_, WM_COMMAND, 336, 0);
  EXPECT_EQ(set->layouts[0].labelTemplate, 0);
  EXPECT_EQ(colours(set), white);
  expectBoardPaper(view, false);
  SendMessage(board_, WM_COMMAND, 336, 0);
  EXPECT_EQ(set->layouts[0].labelTemplate, 1);
  EXPECT_EQ(colours(set), tints);
  expectBoardPaper(view, true);
  // Sheet view paints every label: each shows the first label's colour.
  // (The switch of views ends what undo held.)
  SendMessage(board_, WM_COMMAND, 137, 0);
  ASSERT_EQ(set->viewMode, 1);
  mfZoomToFit(view, STK_DESIGN_PAGE, STK_DESIGN_PAGE, 0);
  expectBoardPaper(view, true);
  SendMessage(board_, WM_COMMAND, 138, 0);
  ASSERT_EQ(set->viewMode, 2);

  // Saved again: the same file. Reopened and saved: the same file; every
  // design made again from its choices and saved: still the same file,
  // rendered as before.
  ASSERT_EQ(winSaveDocument(view, HWND(), nullptr, 0, 1), 1);
  const std::string saved = kvtest::ReadFile(path);
  ASSERT_FALSE(saved.empty());
  view->document->modified = 0;
  SendMessage(board_, WM_CLOSE, 0, 0);
  gxPump();
  const auto first = [](const std::string& a, const std::string& b) {
    size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
    return at == a.size() && at == b.size() ? std::string() : "differ from byte " + std::to_string(at);
  };
  VIEWSTR* back = winLoadDocument(kvos::ToUtf16(path).c_str());
  ASSERT_NE(back, nullptr);
  opened_.push_back(back);
  LAYOUTSETSTR* reread = back->document->layoutSet;
  for (const Label& label : labels)
    EXPECT_EQ(mfBlock(reread, 0, label.block)->rows[0].chosen.accent, rounds[5].accents[label.block]) << label.type;
  EXPECT_EQ(colours(reread), tints) << "the labels keep the template's colours";
  ASSERT_EQ(winSaveDocument(back, HWND(), nullptr, 0, 1), 1);
  EXPECT_EQ(first(saved, kvtest::ReadFile(path)), "") << "saved after reopening";
  for (const Label& label : labels) {
    back->layout = 0, back->block = label.block, back->design = 0, back->side = 0;
    ASSERT_EQ(mfRegenerateDesignRow(reread, back->document, back, label.block, 0), 1) << label.type;
  }
  ASSERT_EQ(winSaveDocument(back, HWND(), nullptr, 0, 1), 1);
  EXPECT_EQ(first(saved, kvtest::ReadFile(path)), "") << "saved after every design was made again";
  RgbaImage image;
  ASSERT_TRUE(render(path, dir_ + "/looks-reopened.png", &image));
  expectSheet(image, rounds[5].accents);
}

// Journey: a design part bound to an object survives a stock change. On
// the two-up sheet the Title frame of block 0's design is hidden and shown
// again through Show/Hide Items (made anew, bound to field 1), and block
// 1's design hides it. The project then moves to the Letter disc sheet
// with the blocks trading parts (the user's choice in the stock
// selection): block 0's design and its bound frame are block 1 now, block
// 1's hidden part is block 0's. The frame still stands for field 1 there
// and the part still shows and hides it; block 0's part shows its frame
// again. Saved, the object heads say so field by field; reopened, both
// frames are bound.
TEST_F(PropertyPanelJourney, AnObjectBoundToADesignPartSurvivesAStockChange) {
  using namespace designfixture;
  Section playlist{21, 15, {}};
  for (char c : std::string("BCDDataPlayList")) U16(playlist.data, static_cast<uint8_t>(c));
  const Bytes design = Container({Version(8, 95), playlist, Catalogue(u"DiscLabel\\Sample", true, 7, 90),
                                  Section{23, 77, {}}, OneFont(GX_TEST_FACE),
                                  CharFormats({{240, 50}, {240, 50}, {240, 100}}), PanelFields(0, 1)});
  ASSERT_TRUE(kvtest::WriteFile(dir_ + "/templates/sample.dst", std::string(design.begin(), design.end())));
  ASSERT_TRUE(catReload(4));
  NEWDOCREQSTR request{};
  request.layoutCount = 1;
  gxCopyString(request.layouts[0].stockReference, u"#2001,0", NEWDOC_REF_CHARS);
  board_ = winNewDocWindow(nullptr, nullptr, &request, 0);
  ASSERT_TRUE(board_);
  Size(board_, 800, 600);
  VIEWSTR* view = winGetDocWin(board_)->view;
  LAYOUTSETSTR* set = view->document->layoutSet;
  ASSERT_EQ(stkBlockCount(set, 0), 2);
  for (int32_t b = 0; b < 2; ++b) ASSERT_NE(TitleFrame(view, b), nullptr) << "block " << b << " has the frame";
  // Show/Hide Items on the view's block: "Contents list" is list entry 0,
  // "Headline" (field 1) entry 1.
  const auto parts = [&](int32_t block, const char* selection) {
    ASSERT_EQ(mfSetCurrentCell(set, view, 0, block, 0, 0, 1, 0, 0, 1, 1), 1);
    ASSERT_TRUE(gxScriptAdd((std::string("dialog 1004: set 0 ") + selection + "; ok").c_str()));
    SendMessage(board_, WM_COMMAND, 169, 0);
    EXPECT_EQ(gxScriptPending(), 0u);
  };
  parts(0, "1");
  EXPECT_EQ(TitleFrame(view, 0), nullptr) << "hidden: the frame goes";
  parts(0, "3");
  OBJECTSTR* frame = TitleFrame(view, 0);
  ASSERT_NE(frame, nullptr) << "shown again: the frame is made anew";
  ASSERT_NE(frame->designFlags & OBJMARK_BOUND, 0u);
  const int32_t width = frame->width, height = frame->height;
  parts(1, "1");
  EXPECT_EQ(TitleFrame(view, 1), nullptr);

  // The Letter disc sheet, block 0 on its second part and block 1 on its
  // first (a part the user chose is given as its complement).
  ASSERT_EQ(mfSetCurrentCell(set, view, 0, 0, 0, 0, 1, 0, 0, 1, 1), 1);
  int32_t mapping[LAYOUT_MAX_BLOCKS] = {~1, ~0};
  ASSERT_EQ(winChangeStock(view, set, mapping, u"#2101,0"), 0);
  ASSERT_EQ(mapping[0], 2);
  ASSERT_EQ(mapping[1], 1);
  ASSERT_EQ(stkBlockCount(set, 0), 2);
  EXPECT_EQ(view->block, 1) << "the view follows its design";
  OBJECTSTR* moved = TitleFrame(view, 1);
  ASSERT_NE(moved, nullptr) << "block 0's frame is block 1's";
  EXPECT_NE(moved->designFlags & OBJMARK_BOUND, 0u) << "and still stands for its part";
  EXPECT_EQ(TitleFrame(view, 0), nullptr) << "block 1's hidden part stays hidden on its new part";
  // The part still shows and hides its object, on each block.
  parts(1, "1");
  EXPECT_EQ(TitleFrame(view, 1), nullptr) << "hidden after the change";
  parts(1, "3");
  ASSERT_NE(TitleFrame(view, 1), nullptr) << "shown after the change";
  EXPECT_NE(TitleFrame(view, 1)->designFlags & OBJMARK_BOUND, 0u);
  parts(0, "3");
  ASSERT_NE(TitleFrame(view, 0), nullptr) << "the other block's part shows its frame";
  EXPECT_NE(TitleFrame(view, 0)->designFlags & OBJMARK_BOUND, 0u);

  // Saved: each block's frame head names page, part 1, design 0, its
  // block, the bound mark (bit 0 of the second flags) and layout 0.
  const std::string path = dir_ + "/restocked.kvd";
  std::u16string name = kvos::ToUtf16(path);
  name.resize(GX_MAX_PATH);
  ASSERT_EQ(winSaveDocument(view, HWND(), name.data(), 0, 1), 1);
  const auto expectHeads = [&](const std::string& file, const char* when) {
    SCOPED_TRACE(when);
    const auto heads = FrameHeads(file, width, height);
    ASSERT_EQ(heads.size(), 2u);
    std::vector<uint16_t> blocks;
    for (const auto& h : heads) {
      EXPECT_EQ(h[7], 1) << "part: field 1";
      EXPECT_EQ(h[8], 0) << "design row";
      blocks.push_back(h[9]);
      EXPECT_EQ(h[10] & 1, 1) << "bound";
      EXPECT_EQ(h[11], 0) << "layout";
    }
    std::sort(blocks.begin(), blocks.end());
    EXPECT_EQ(blocks, (std::vector<uint16_t>{0, 1}));
  };
  expectHeads(kvtest::ReadFile(path), "saved");
  VIEWSTR* back = winLoadDocument(kvos::ToUtf16(path).c_str());
  ASSERT_NE(back, nullptr);
  opened_.push_back(back);
  for (int32_t b = 0; b < 2; ++b) {
    OBJECTSTR* again = TitleFrame(back, b);
    ASSERT_NE(again, nullptr) << "reopened: block " << b << "'s frame names field 1";
    EXPECT_NE(again->designFlags & OBJMARK_BOUND, 0u) << "block " << b;
  }
  EXPECT_EQ(kvos::ToUtf8(std::u16string(back->document->layoutSet->layouts[0].stockRef)), "#2101,0");
  // Saved again from the reopened project: the same heads.
  const std::string second = dir_ + "/restocked2.kvd";
  std::u16string secondName = kvos::ToUtf16(second);
  secondName.resize(GX_MAX_PATH);
  ASSERT_EQ(winSaveDocument(back, HWND(), secondName.data(), 0, 1), 1);
  expectHeads(kvtest::ReadFile(second), "reopened and saved");
}
