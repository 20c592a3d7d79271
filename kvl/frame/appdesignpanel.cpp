// The design panel of a document window (its design navigation buttons,
// the design counter and the design property buttons) and the pressed
// buttons of the frame's three tool strips.
#include <algorithm>
#include <cstdio>
#include <string>

#include "apppages.h"
#include "frame/frameservices.h"
#include "apppending.h"
#include "designs/designs.h"
#include "doc/document.h"
#include "doc/layoutset.h"
#include "doc/view.h"
#include "gxwin/controlpaint.h"
#include "gxwin/dlgdraw.h"
#include "gxwin/frameui.h"
#include "gxwin/gdi.h"
#include "gxwin/paneldlg.h"
#include "kvos/utf.h"
#include "windows/board.h"
#include "windows/designbar.h"
#include "windows/doccommands.h"
#include "windows/docwin.h"

namespace {

constexpr uint32_t kMsgPress = 1243;  // a panel or strip button's pressed state
constexpr uint32_t kStrCounter = 1316;  // "%d of %d"
constexpr int32_t kMaxDesigns = 80;
constexpr uint32_t kPanelDesignOptions = 2, kPanelFlag4 = 4;
constexpr uint32_t kDisplaySideWindow = 1;

// The three tool strips, as the control strips register them.
HWND g_toolStrips[3];

DOCWINSTR* WindowOf(LAYOUTSETSTR* set) { return set ? set->window : nullptr; }

// A window's origin in screen coordinates (a child's rectangle is kept in
// its parent's client coordinates).
POINT Origin(HWND window) {
  POINT p{0, 0};
  for (HWND w = window; IsWindow(w); w = GetParent(w)) {
    RECT r{};
    GetWindowRect(w, &r);
    p.x += r.left;
    p.y += r.top;
  }
  return p;
}

// The design panel's controls: their ids, row and place in the row. Row 0
// holds the design navigation around the counter, row 1 the design and
// view buttons, row 2 the design property buttons. Slots count from the
// row's left; in row 0 a negative slot counts from the right (-1 last).
struct PanelControl {
  int32_t id;
  int32_t row;
  int32_t slot;
};
constexpr int32_t kCounterId = 235;
constexpr PanelControl kPanelControls[] = {
    {256, 0, 0},  {257, 0, 1},  {kCounterId, 0, 2}, {258, 0, -2}, {259, 0, -1},
    {264, 1, 0},  {263, 1, 1},  {254, 1, 2},        {255, 1, 3},  {261, 1, 4},  {262, 1, 5}, {236, 1, 6},
    {237, 2, 0},  {289, 2, 1},  {238, 2, 2},        {239, 2, 3},  {240, 2, 4},  {241, 2, 5}, {242, 2, 6},
};
constexpr int32_t kPanelRows = 3, kPanelSlots = 7;
constexpr int32_t kPanelButton = 24, kPanelGap = 4;

bool IsPropertyButton(int32_t id) { return id == 289 || (id >= 237 && id <= 242); }

// The control's rectangle in the band whose top left is (left, top), with
// the gap and the button height scaled to the screen.
RECT PanelControlRect(const PanelControl& c, int32_t left, int32_t top, int32_t width, int32_t gap,
                      int32_t height) {
  const int32_t button = std::max(1, std::min(height, (width - (kPanelSlots - 1) * gap) / kPanelSlots));
  const int32_t y = top + gap + c.row * (height + gap);
  if (c.id == kCounterId) {
    // The counter takes what the four navigation buttons leave.
    const int32_t x = left + 2 * (button + gap);
    return RECT{x, y, std::max(x, left + width - 2 * (button + gap)), y + height};
  }
  const int32_t x = c.slot >= 0 ? left + c.slot * (button + gap) : left + width + c.slot * (button + gap) + gap;
  return RECT{x, y, x + button, y + height};
}

// ---------------------------------------------------------------------------
// The panel's buttons as their owner draws them.

constexpr uint32_t kStateHot = 0x40;  // the draw-item record's hot state bit

void Fill(HDC dc, const RECT& r, COLORREF colour) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  if (HBRUSH b = gxCreateSolidBrush(colour)) {
    gxFillRect(dc, &r, b);
    gxDeleteBrush(b);
  }
}

// The glyphs of the navigation and view buttons, on a square of 11 pixels
// (at 96 dpi) centred on the button, made of filled rectangles and rows.
struct Glyph {
  HDC dc;
  int32_t left, top, unit;
  COLORREF ink;
  void Box(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const {
    Fill(dc, RECT{left + x0 * unit, top + y0 * unit, left + x1 * unit, top + y1 * unit}, ink);
  }
  // A triangle pointing left or right, its flat side at column x, 9 high.
  void Arrow(int32_t x, bool right) const {
    for (int32_t i = 0; i < 5; ++i) {
      const int32_t column = right ? x + i : x - i;
      Box(column, 1 + i, column + 1, 10 - i);
    }
  }
  // A triangle pointing up or down, its flat side at row y, 9 wide.
  void Chevron(int32_t y, bool down) const {
    for (int32_t i = 0; i < 5; ++i) {
      const int32_t row = down ? y + i : y - i;
      Box(1 + i, row, 10 - i, row + 1);
    }
  }
  void Plus(int32_t cx, int32_t cy, int32_t arm) const {
    Box(cx - arm, cy, cx + arm + 1, cy + 1);
    Box(cx, cy - arm, cx + 1, cy + arm + 1);
  }
  void Minus(int32_t cx, int32_t cy, int32_t arm) const { Box(cx - arm, cy, cx + arm + 1, cy + 1); }
  void Ring(int32_t x0, int32_t y0, int32_t x1, int32_t y1) const {
    Box(x0, y0, x1, y0 + 1);
    Box(x0, y1 - 1, x1, y1);
    Box(x0, y0, x0 + 1, y1);
    Box(x1 - 1, y0, x1, y1);
  }
};

// The tip string of a property button: the first letter of its last word
// names it on the button ("Label Template" T, "Layout" L).
uint32_t PropertyName(int32_t id) {
  switch (id) {
    case 237: return 1393;  // "Label Template"
    case 238: return 1394;  // "Layout"
    case 239: return 1395;  // "Accent"
    case 240: return 1396;  // "Font"
    case 241: return 1397;  // "Size"
    case 242: return 1472;  // "Color %d"
    case 289: return 1549;  // "Background"
    default: return 0;
  }
}

bool IsPanelControl(int32_t id) {
  for (const PanelControl& c : kPanelControls)
    if (c.id == id) return true;
  return false;
}

void DrawGlyph(HDC dc, const RECT& r, int32_t id, bool checked, COLORREF ink, uint32_t labelState) {
  const int32_t side = std::min(r.right - r.left, r.bottom - r.top);
  const int32_t unit = std::max(1, side / 22);
  const Glyph g{dc, r.left + (r.right - r.left - 11 * unit) / 2, r.top + (r.bottom - r.top - 11 * unit) / 2, unit, ink};
  switch (id) {
    case 256: g.Box(1, 1, 3, 10); g.Arrow(8, false); break;  // first: a bar, then left
    case 257: g.Arrow(7, false); break;                       // previous
    case 258: g.Arrow(3, true); break;                        // next
    case 259: g.Arrow(2, true); g.Box(8, 1, 10, 10); break;   // last: right, then a bar
    case 264: g.Ring(0, 0, 8, 8); g.Ring(3, 3, 11, 11); g.Plus(7, 7, 2); break;  // a page added
    case 263: g.Ring(0, 0, 8, 8); g.Ring(3, 3, 11, 11); g.Minus(7, 7, 2); break;  // a page taken away
    case 254: g.Ring(0, 0, 11, 11); g.Plus(5, 5, 3); break;  // zoom in
    case 255: g.Ring(0, 0, 11, 11); g.Minus(5, 5, 3); break;  // zoom out
    case 261:  // the rulers: a bar with its marks
      g.Box(0, 6, 11, 8);
      for (int32_t x = 0; x < 11; x += 2) g.Box(x, x % 4 == 0 ? 2 : 4, x + 1, 6);
      break;
    case 236: g.Chevron(checked ? 3 : 7, checked); break;  // the bar shown: down hides it
    case 262: {  // a field: its braces
      const RECT text = r;
      gxDrawControlLabel(dc, &text, u"{}", GX_LABEL_CENTRE, labelState | GX_CTLS_NOPREFIX);
      break;
    }
    default: {
      char16_t name[64] = {};
      const uint32_t string = PropertyName(id);
      if (!string || gxLoadString(nullptr, string, name, 64) <= 0) break;
      char16_t letter[2] = {0, 0};
      // Words that do not start with a letter ("%d") do not count.
      for (int32_t i = 0; i < 64 && name[i]; ++i) {
        const bool starts = i == 0 || name[i - 1] == u' ';
        const char16_t c = name[i];
        if (starts && ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c > 0x7F)) letter[0] = c;
      }
      if (letter[0]) gxDrawControlLabel(dc, &r, letter, GX_LABEL_CENTRE, labelState | GX_CTLS_NOPREFIX);
      break;
    }
  }
}

}  // namespace

int32_t app::DrawPanelButton(DOCWINSTR* r, const DRAWITEMSTRUCT* item) {
  if (!r || !r->designPanelData || !item || !item->hDC) return 0;
  const int32_t id = static_cast<int32_t>(item->CtlID);
  GXDLGCTRL* control = gxGetDlgCtrl(r->designPanelData, id);
  if (!control || !IsPanelControl(id) || (control->window && item->hwndItem != control->window)) return 0;
  if (!(item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))) return 1;
  HDC dc = item->hDC;
  const RECT& rc = item->rcItem;
  const bool disabled = (item->itemState & ODS_DISABLED) != 0;
  const bool checked = (item->itemState & ODS_CHECKED) != 0;
  const bool focused = (item->itemState & ODS_FOCUS) != 0;
  uint32_t labelState = disabled ? uint32_t{GX_CTLS_DISABLED} : 0u;
  if (id == kCounterId) {
    // The counter: its text centred in a sunken field.
    Fill(dc, rc, gxGetSysColor(GX_COLOR_WINDOW));
    Fill(dc, RECT{rc.left, rc.top, rc.right, rc.top + 1}, gxGetSysColor(GX_COLOR_GRAYTEXT));
    Fill(dc, RECT{rc.left, rc.top, rc.left + 1, rc.bottom}, gxGetSysColor(GX_COLOR_GRAYTEXT));
    Fill(dc, RECT{rc.left, rc.bottom - 1, rc.right, rc.bottom}, gxGetSysColor(GX_COLOR_BTNFACE));
    Fill(dc, RECT{rc.right - 1, rc.top, rc.right, rc.bottom}, gxGetSysColor(GX_COLOR_BTNFACE));
    char16_t text[48] = {};
    if (control->window) GetWindowText(control->window, text, 48);
    gxDrawControlLabel(dc, &rc, text, GX_LABEL_CENTRE, labelState | GX_CTLS_NOPREFIX);
    return 1;
  }
  // A button: held down while pressed or while its state is on (the
  // property's list shown, the design options open), lighter under the
  // mouse; its glyph grey while disabled and one pixel down and right
  // while down.
  uint32_t state = labelState;
  if ((item->itemState & ODS_SELECTED) || checked) state |= GX_CTLS_PRESSED;
  if ((item->itemState & kStateHot) && !disabled) state |= GX_CTLS_HOT;
  if (focused) state |= GX_CTLS_FOCUSED;
  gxDrawPushButton(dc, &rc, u"", state);
  RECT inner = rc;
  if (state & GX_CTLS_PRESSED) inner = RECT{rc.left + 1, rc.top + 1, rc.right + 1, rc.bottom + 1};
  const COLORREF ink = gxGetSysColor(disabled ? GX_COLOR_GRAYTEXT : GX_COLOR_WINDOWTEXT);
  DrawGlyph(dc, inner, id, checked, ink, labelState);
  return 1;
}

int32_t appDesignPanelHeight() {
  // A gap above each row; the last row ends at the column's bottom.
  return kPanelRows * (gxDPIScale(kPanelButton) + gxDPIScale(kPanelGap));
}

int32_t appCreatePanelDialog(DOCWINSTR* r) {
  if (!r || !r->layoutSet || !IsWindow(r->boardWindow)) return 0;
  if (r->designPanelData) return 1;
  GXPANELDLG* panel = gxCreateDlg(r->boardWindow);
  if (!panel) return 0;
  gxRegisterButtonClass();
  for (const PanelControl& c : kPanelControls) {
    const RECT none{};
    GXDLGCTRL* control = gxAddDialogControl(panel, c.id, u"BCBUTTON", 0, &none, nullptr);
    if (!control) {
      gxUnlockDlg(panel);
      return 0;
    }
    // A property button waits for its property to offer a choice.
    if (IsPropertyButton(c.id)) {
      control->flags |= GXDLGCTRL_DISABLED;
      EnableWindow(control->window, 0);
    }
  }
  r->designPanelData = panel;
  // The counter shows from the start.
  r->cachedCounter[0] = r->cachedCounter[1] = -1;
  return 1;
}

void appLayoutPanelDialog(DOCWINSTR* r, const RECT& column) {
  if (!r || !r->designPanelData) return;
  const int32_t width = column.right - column.left;
  const int32_t top = std::max(column.top, column.bottom - appDesignPanelHeight());
  // The screen's scale is asked once for the whole band.
  const int32_t gap = gxDPIScale(kPanelGap), height = gxDPIScale(kPanelButton);
  for (const PanelControl& c : kPanelControls) {
    GXDLGCTRL* control = gxGetDlgCtrl(r->designPanelData, c.id);
    if (!control) continue;
    control->rect = PanelControlRect(c, column.left, top, width, gap, height);
    if (IsWindow(control->window))
      MoveWindow(control->window, control->rect.left, control->rect.top, control->rect.right - control->rect.left,
                 control->rect.bottom - control->rect.top, 1);
  }
}

LRESULT app::DesignPanelMessage(LAYOUTSETSTR* set, int32_t controlId, uint32_t message, WPARAM wParam,
                              LPARAM lParam) {
  DOCWINSTR* r = WindowOf(set);
  return r ? gxSendDlgItemMessage(r->designPanelData, controlId, message, wParam, lParam) : 0;
}

void app::FreePanelDialog(DOCWINSTR* r) {
  if (!r || !r->designPanelData) return;
  gxUnlockDlg(r->designPanelData);
  r->designPanelData = nullptr;
}

void appInvalidateDialogControl(GXPANELDLG* panel, int32_t controlId) {
  GXDLGCTRL* c = gxGetDlgCtrl(panel, controlId);
  if (!c) return;
  if (IsWindow(c->window))
    InvalidateRect(c->window, nullptr, 1);
  else
    InvalidateRect(gxGetDlgWindow(panel), &c->rect, 1);
}

void appDrawPanelLabel(LAYOUTSETSTR* set, const DRAWITEMSTRUCT* item) {
  if (!item || !item->hDC) return;
  HDC dc = item->hDC;
  const RECT& rc = item->rcItem;
  if (item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) {
    DOCWINSTR* r = WindowOf(set);
    HFONT font = r && r->designPanelData ? gxGetDlgFont(r->designPanelData) : gxGetStockFont(32);
    const auto* text = reinterpret_cast<const char16_t*>(
        appDesignPanelMessage(set, static_cast<int32_t>(item->CtlID), kMsgPanelItemText, item->itemID, 0));
    const bool selected = (item->itemState & ODS_SELECTED) != 0;
    gxSaveDC(dc);
    gxSelectFont(dc, font);
    gxSetTextAlign(dc, 0);
    // Opaque: the item's rectangle takes the text's background first.
    HBRUSH back = selected ? gxGetStockBrush(39) : gxCreateSolidBrush(GX_SYSCOLOR(GX_COLOR_WINDOW));
    gxFillRect(dc, &rc, back);
    if (!selected) gxDeleteBrush(back);
    gxSetTextColor(dc, GX_SYSCOLOR(selected ? GX_COLOR_HIGHLIGHTTEXT : GX_COLOR_WINDOWTEXT));
    if (text && *text) {
      SIZE extent{};
      gxGetTextExtent(dc, text, -1, &extent);
      const int32_t spare = (rc.bottom - rc.top) - extent.cy;
      const int32_t y = rc.top + (spare > 0 ? spare / 2 : 0);
      gxExtTextOut(dc, rc.left + 12, y, 4, &rc, text, -1, nullptr);
    }
    gxRestoreDC(dc, -1);
    if (!selected) {
      const RECT line{rc.left, rc.bottom - 1, rc.right, rc.bottom};
      gxFillRect(dc, &line, gxGetStockBrush(39));
    }
  } else if (!(item->itemAction & ODA_FOCUS)) {
    return;
  }
  if (item->itemState & ODS_FOCUS) gxDrawFocusRect(dc, &rc);
}

int32_t appControlRectIn(DOCWINSTR* r, HWND window, RECT* out) {
  if (!r || !out || !(r->displayFlags & kDisplaySideWindow) || !IsWindow(r->designStripWindow)) return 1;
  RECT client{};
  GetClientRect(r->designStripWindow, &client);
  const POINT from = Origin(r->designStripWindow), to = Origin(window);
  *out = RECT{client.left + from.x - to.x, client.top + from.y - to.y, client.right + from.x - to.x,
              client.bottom + from.y - to.y};
  return 0;
}

int32_t app::UpdateDesignPanel(LAYOUTSETSTR* set, int32_t refillBlocks, int32_t argument) {
  DOCWINSTR* r = WindowOf(set);
  if (!r) return 0;
  mfPanelListSizes(set);
  VIEWSTR* view = r->view;
  int32_t design = 0, block = 0, side = 0, layout = 0, count = 0;
  if (view) {
    design = std::max(view->design, 0);
    block = view->block;
    side = view->side;
    layout = view->layout;
    if (BLOCKSTR* b = mfBlock(set, layout, block)) count = b->designCount;
  }
  if (refillBlocks && (block != r->cachedBlock || design != r->cachedDesign || side != r->cachedSide ||
                       count != r->cachedDesignCount)) {
    r->cachedBlock = block;
    r->cachedDesign = design;
    r->cachedSide = side;
    r->cachedDesignCount = count;
    winFillBlockList(r, argument);
  }
  winUpdateDesignBar(r);
  if (!r->designPanelData) return 0;
  if (view) {
    // The design property buttons: enabled with a choice, pressed when the
    // layout set varies the property.
    for (int32_t property = 0; property < 7; ++property) {
      int32_t control = 0, choices = 0;
      uint32_t bit = 0;
      if (!mfDrawPanelItem(property, set, view->layout, view->block, view->design, view->side, &control, &choices,
                           &bit) ||
          !control)
        continue;
      appDesignPanelMessage(set, control, WM_ENABLE, choices > 1 ? 1 : 0, 0);
      appDesignPanelMessage(set, control, kMsgPress, choices > 1 && (set->shownProperties & bit) ? 1 : 0, 0);
    }
  } else if (r->panelFlags & kPanelDesignOptions) {
    r->panelFlags &= ~kPanelDesignOptions;
    SendMessage(r->boardWindow, WIN_MSG_RELAYOUT, 1, 0);
  }
  r->panelFlags &= ~kPanelFlag4;
  int32_t zoom = 0, larger = 0, smaller = 0;
  if (view) winGetZoomRange(view, set, &larger, &smaller, &zoom);
  struct State {
    int32_t control;
    uint32_t message;
    bool on;
  };
  const State states[] = {
      {236, WM_ENABLE, true},
      // The field button follows the view's tool as the tool strip sets it
      // (a view may have changed its tool before its panel existed).
      {262, WM_ENABLE, view && view->toolMode == 1 && view->selectionMode != 3},
      {236, kMsgPress, (r->panelFlags & kPanelDesignOptions) != 0},
      {256, WM_ENABLE, design > 0},
      {259, WM_ENABLE, design + 1 < count},
      {257, WM_ENABLE, design > 0},
      {263, WM_ENABLE, count > 1},
      {264, WM_ENABLE, count < kMaxDesigns},
      {254, WM_ENABLE, zoom < larger},
      {255, WM_ENABLE, smaller < zoom},
  };
  for (const State& s : states) appDesignPanelMessage(set, s.control, s.message, s.on ? 1 : 0, 0);
  // The design counter, sent only when a number changed.
  if (design + 1 != r->cachedCounter[0] || count != r->cachedCounter[1]) {
    static char16_t format[46] = {};
    if (!format[0]) gxLoadString(nullptr, kStrCounter, format, 46);
    const std::u16string text = appFormatCounter(format, design + 1, count);
    r->cachedCounter[0] = design + 1;
    r->cachedCounter[1] = count;
    appDesignPanelMessage(set, 235, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
  }
  // The design strip: the current block and design, and its rulers button.
  winUpdateDesignStrip(r, view);
  return 0;
}

std::u16string appFormatCounter(const char16_t* format, int32_t number, int32_t count) {
  // Each "%d" takes the next number; "%%" is a percent sign; the result
  // keeps to 32 characters.
  std::u16string out;
  int32_t next = 0;
  for (const char16_t* f = format ? format : u""; *f; ++f) {
    if (f[0] == u'%' && f[1] == u'd') {
      const int32_t value = next == 0 ? number : next == 1 ? count : 0;
      ++next;
      out += kvos::ToUtf16(std::to_string(value));
      ++f;
    } else if (f[0] == u'%' && f[1] == u'%') {
      out += u'%';
      ++f;
    } else {
      out += *f;
    }
  }
  if (out.size() > 32) out.resize(32);
  return out;
}

// ---------------------------------------------------------------------------
// Tool strips.

void appSetToolStrip(int32_t index, HWND strip) {
  if (index >= 0 && index < 3) g_toolStrips[index] = strip;
}

void appToolStripButtons(int32_t toolMode, int32_t textMode, int32_t pressed[3]) {
  int32_t c = 1, d = 1, b = -1, a = 0;
  if (textMode) {
    c = 0;
  } else {
    struct Row {
      int32_t mode, c, d, b, a;
    };
    static constexpr Row kRows[] = {
        {5, 0, 2, 1, 11},  {6, 1, 1, -1, 0},  {7, 1, 4, -1, 0},  {8, 1, 2, -1, 0},   {10, 1, 14, -1, 0},
        {11, 1, 5, -1, 0}, {12, 1, 6, -1, 0}, {13, 1, 7, -1, 0}, {14, 1, 8, -1, 0},  {15, 1, 3, -1, 0},
        {18, 0, 3, 1, 12}, {20, 1, 9, -1, 0}, {21, 2, 1, 1, 13},
    };
    c = 0, d = 1, b = -1, a = 0;
    for (const Row& row : kRows) {
      if (row.mode == toolMode) {
        c = row.c, d = row.d, b = row.b, a = row.a;
        break;
      }
    }
  }
  if (c == 0 && d == 1) b = 1, a = 10;
  for (int32_t strip = 0; strip < 3; ++strip) pressed[strip] = strip == c ? d : strip == b ? a : 0;
}

void app::UpdateToolStrip(VIEWSTR* view, int32_t toolMode) {
  if (!view || !view->document || view->document->documentKind != DOCKIND_LABEL) return;
  int32_t pressed[3] = {};
  appToolStripButtons(toolMode, view->textModeFlag, pressed);
  for (int32_t strip = 0; strip < 3; ++strip)
    if (IsWindow(g_toolStrips[strip]))
      SendMessage(g_toolStrips[strip], kMsgPress, static_cast<WPARAM>(pressed[strip]), 0);
  LAYOUTSETSTR* set = view->document->layoutSet;
  DOCWINSTR* r = WindowOf(set);
  if (set) appDesignPanelMessage(set, 262, WM_ENABLE, toolMode == 1 && view->selectionMode != 3 ? 1 : 0, 0x7FFF);
  // The view's tool permission mask is kept with the window (the pair
  // winSyncToolState compares) and the strips' design-tool buttons follow
  // it.
  const uint32_t mask = viewToolPermission(view);
  if (r) {
    r->toolPair[0] = mask;
    r->toolPair[1] = static_cast<uint32_t>(view->selectedCount);
    r->toolPairSet = 1;
  }
  mfEnableStripButtons(view, mask);
  if (r) r->toolStateChanged = 1;
}
