// The frame's menu bar and its drop-down menus: drawn on the window
// contexts like every other control, opened by the mouse and the keyboard.
//
// The bar is a child window along the top of the frame's client area,
// shown while the frame has a menu (mnSetMenu); the MDI area and the strips
// take what it leaves. An open menu is a pop-up window of its own beside
// the bar (a sub-menu beside the item it opens from). Opening a menu sends
// WM_INITMENUPOPUP to the frame and then to the active child of the MDI
// area, so the command state is set before the items are drawn; a command
// chosen goes to the frame as WM_COMMAND, as an accelerator's does.
//
// A pop-up menu (gxPopupMenu) is tracked by the same code without the bar:
// its owner sets its state and hears its selections, and the call runs a
// loop of its own until a command is chosen or the menu is closed.
#include "gxwin/menubar.h"
#include "gxwin/icon.h"

#include <algorithm>
#include <string>
#include <vector>

#include "gxwin/frameui.h"
#include "gxwin/gdi.h"
#include "gxwin/gdifaces.h"
#include "gxwin/gxtest.h"
#include "gxwin/keys.h"
#include "gxwin/menustate.h"
#include "driver.h"
#include "internal.h"
#include "menuobj.h"

namespace {

constexpr char16_t kBarClass[] = u"GXMENUBAR";
constexpr char16_t kDropClass[] = u"GXMENUDROP";
// Metrics in pixels of a 96 dpi screen, read at the screen's scale.
const gxw::ScaledPixels kBarHeight{20};
const gxw::ScaledPixels kFontHeight{13};
const gxw::ScaledPixels kBarPad{7};       // each side of a bar item's text
const gxw::ScaledPixels kRowHeight{20};   // a drop-down's command row
const gxw::ScaledPixels kSepHeight{7};    // a drop-down's separator row
const gxw::ScaledPixels kMarkColumn{22};  // the check mark's column
const gxw::ScaledPixels kMenuIcon{16};    // the side of a command's picture there
const gxw::ScaledPixels kArrowColumn{18}; // the sub-menu arrow's column
const gxw::ScaledPixels kAccelGap{24};    // between an item's text and its keys
const gxw::ScaledPixels kBorder{2};       // a drop-down's frame and margin
constexpr uint32_t kVkMenu = 0x12;   // Alt
constexpr uint32_t kVkF10 = 0x79;
constexpr size_t kWindowListMax = 9;
constexpr uint32_t kSysChar = 0x0106;  // WM_SYSCHAR
// The pop-up flags a caller may pass (the system's pop-up menu flags).
constexpr uint32_t kPopupCentre = 0x0004, kPopupRight = 0x0008, kPopupVCentre = 0x0010, kPopupBottom = 0x0020,
                   kPopupVertical = 0x0040;

std::u16string g_face;  // empty: the standard face of the font catalogue

struct Drop {
  GXMENUOBJ* menu = nullptr;
  HWND window;
  int32_t selected = -1;
};

struct Tracking {
  HWND bar;
  int32_t hot = -1;          // the bar item shown hot (-1: not in the bar)
  int32_t open = -1;         // the bar item whose menu is open
  std::vector<Drop> drops;   // the open menu and its open sub-menus
  // A pop-up menu of its own (gxPopupMenu): its owner, its flags and the
  // command chosen (0 none yet).
  bool popup = false;
  HWND owner;
  uint32_t flags = 0;
  uint32_t chosen = 0;
};
Tracking g_track;

// Who hears a menu's WM_INITMENUPOPUP and WM_MENUSELECT: a pop-up's owner,
// else the frame.
HWND MenuOwner() { return g_track.popup ? g_track.owner : mnhWndFrame; }

GXMENUOBJ* BarMenu() {
  GXMENUOBJ* menu = mnGetMenu(nullptr);
  return gxIsMenu(menu) ? menu : nullptr;
}

HFONT MakeFont(HDC dc) {
  GXFONTSPEC spec{};
  spec.height = kFontHeight;
  const std::u16string face = gxw::UiFace();
  const size_t n = std::min<size_t>(face.size(), GX_FACE_UNITS - 1);
  std::copy(face.begin(), face.begin() + static_cast<std::ptrdiff_t>(n), spec.face);
  return gxCreateFont(dc, &spec);
}

// An item's text as shown: without the ampersands that mark its mnemonic
// ("&&" stands for one), the mnemonic's position in the shown text (-1
// none), and the keys after a tab.
struct Label {
  std::u16string text;
  int32_t mnemonic = -1;
  std::u16string keys;
};

Label Parse(const std::u16string& raw) {
  Label l;
  const size_t tab = raw.find(u'\t');
  const std::u16string body = raw.substr(0, tab);
  if (tab != std::u16string::npos) l.keys = raw.substr(tab + 1);
  for (size_t i = 0; i < body.size(); ++i) {
    if (body[i] == u'&' && i + 1 < body.size()) {
      ++i;
      if (body[i] != u'&' && l.mnemonic < 0) l.mnemonic = static_cast<int32_t>(l.text.size());
    }
    l.text.push_back(body[i]);
  }
  return l;
}

char16_t Fold(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c; }

char16_t MnemonicOf(const GXMENUOBJ::Item& item) {
  const Label l = Parse(item.text);
  return l.mnemonic < 0 ? 0 : Fold(l.text[static_cast<size_t>(l.mnemonic)]);
}

int32_t Width(HDC dc, const std::u16string& text, size_t count) {
  SIZE s{};
  if (count == 0 || !gxGetTextExtent(dc, text.c_str(), static_cast<int32_t>(count), &s)) return 0;
  return s.cx;
}

void Fill(HDC dc, const RECT& r, int32_t sysColour) {
  HBRUSH b = gxCreateSolidBrush(GX_SYSCOLOR(sysColour));
  if (!b) return;
  gxFillRect(dc, &r, b);
  gxDeleteBrush(b);
}

// The text at x with its top at y, the mnemonic underlined one pixel
// below the baseline.
void DrawLabel(HDC dc, int32_t x, int32_t y, const Label& l, int32_t sysColour) {
  if (l.text.empty()) return;
  gxSetTextColor(dc, gxGetSysColor(sysColour));
  gxExtTextOut(dc, x, y, 0, nullptr, l.text.c_str(), static_cast<int32_t>(l.text.size()), nullptr);
  if (l.mnemonic < 0) return;
  GXTEXTMETRIC tm{};
  gxGetTextMetric(dc, &tm);
  const int32_t left = x + Width(dc, l.text, static_cast<size_t>(l.mnemonic));
  const int32_t right = x + Width(dc, l.text, static_cast<size_t>(l.mnemonic) + 1);
  const int32_t under = y + tm.ascent + 1;
  Fill(dc, RECT{left, under, right, under + 1}, sysColour);
}

// ---- the bar ----

// The maximised MDI child's button held down on the bar (a hit code), or 0.
int32_t g_heldMaximized = 0;

// Where each item of the bar stands in the bar's client area.
std::vector<RECT> BarCells(HDC dc, GXMENUOBJ* menu) {
  std::vector<RECT> cells;
  if (!menu) return cells;
  int32_t x = 0;
  for (const GXMENUOBJ::Item& item : menu->items) {
    const Label l = Parse(item.text);
    const int32_t w = item.separator ? kBarPad : Width(dc, l.text, l.text.size()) + 2 * kBarPad;
    cells.push_back(RECT{x, 0, x + w, kBarHeight});
    x += w;
  }
  return cells;
}

std::vector<RECT> BarCellsMeasured() {
  std::vector<RECT> cells;
  HDC dc = gxGetDIBDC(1, 1);
  if (!dc) return cells;
  HFONT font = MakeFont(dc);
  HFONT old = font ? gxSelectFont(dc, font) : HFONT();
  cells = BarCells(dc, BarMenu());
  if (font) {
    gxSelectFont(dc, old);
    gxDeleteFont(font);
  }
  gxDeleteDC(dc);
  return cells;
}

void PaintBar(HWND window) {
  PAINTSTRUCT ps{};
  HDC dc = BeginPaint(window, &ps);
  if (!dc) return;
  RECT client{};
  GetClientRect(window, &client);
  Fill(dc, client, GX_COLOR_BTNFACE);
  HFONT font = MakeFont(dc);
  HFONT old = font ? gxSelectFont(dc, font) : HFONT();
  GXMENUOBJ* menu = BarMenu();
  const std::vector<RECT> cells = BarCells(dc, menu);
  GXTEXTMETRIC tm{};
  gxGetTextMetric(dc, &tm);
  const int32_t top = std::max<int32_t>((kBarHeight - tm.height) / 2, 0);
  for (size_t i = 0; menu && i < cells.size(); ++i) {
    const GXMENUOBJ::Item& item = menu->items[i];
    if (item.separator) continue;
    const bool hot = static_cast<int32_t>(i) == g_track.hot || static_cast<int32_t>(i) == g_track.open;
    if (hot) Fill(dc, cells[i], GX_COLOR_HIGHLIGHT);
    const int32_t colour = item.disabled ? GX_COLOR_GRAYTEXT : hot ? GX_COLOR_HIGHLIGHTTEXT : GX_COLOR_WINDOWTEXT;
    DrawLabel(dc, cells[i].left + kBarPad, top, Parse(item.text), colour);
  }
  if (font) {
    gxSelectFont(dc, old);
    gxDeleteFont(font);
  }
  // A maximised MDI child has no frame of its own: its buttons stand at the
  // bar's right end.
  gxw::DrawMaximizedButtons(dc, gxw::MaximizedChildButtons(client.right, kBarHeight), g_heldMaximized);
  EndPaint(window, &ps);
}

// The maximised child's buttons at a point of the bar (a hit code, or 0).
int32_t MaximizedButtonAt(HWND bar, int32_t x, int32_t y) {
  RECT client{};
  GetClientRect(bar, &client);
  return gxw::MaximizedButtonAt(gxw::MaximizedChildButtons(client.right, kBarHeight), x, y);
}

// ---- the drop-downs ----

struct DropLayout {
  int32_t width = 0, height = 0;
  int32_t keysAt = 0;          // the left of the keys' column
  std::vector<RECT> rows;      // one per item, in the window's client area
};

DropLayout LayOut(HDC dc, GXMENUOBJ* menu) {
  DropLayout d;
  int32_t text = 0, keys = 0;
  for (const GXMENUOBJ::Item& item : menu->items) {
    if (item.separator) continue;
    const Label l = Parse(item.text);
    text = std::max(text, Width(dc, l.text, l.text.size()));
    keys = std::max(keys, Width(dc, l.keys, l.keys.size()));
  }
  d.keysAt = kBorder + kMarkColumn + text + (keys ? kAccelGap : 0);
  d.width = d.keysAt + keys + kArrowColumn + kBorder;
  int32_t y = kBorder;
  for (const GXMENUOBJ::Item& item : menu->items) {
    const int32_t h = item.separator ? kSepHeight : kRowHeight;
    d.rows.push_back(RECT{kBorder, y, d.width - kBorder, y + h});
    y += h;
  }
  d.height = y + kBorder;
  return d;
}

DropLayout LayOutMeasured(GXMENUOBJ* menu) {
  DropLayout d;
  HDC dc = gxGetDIBDC(1, 1);
  if (!dc) return d;
  HFONT font = MakeFont(dc);
  HFONT old = font ? gxSelectFont(dc, font) : HFONT();
  d = LayOut(dc, menu);
  if (font) {
    gxSelectFont(dc, old);
    gxDeleteFont(font);
  }
  gxDeleteDC(dc);
  return d;
}

// The owner hears each selection in an open menu (WM_MENUSELECT: the
// item's command, or its position for a sub-menu, with its MF_* state in
// the high word; the menu in lParam) and the menus closing (0xFFFF, null).
void NotifySelect(const Drop& d) {
  const HWND owner = MenuOwner();
  if (!IsWindow(owner) || d.selected < 0 || static_cast<size_t>(d.selected) >= d.menu->items.size()) return;
  const GXMENUOBJ::Item& item = d.menu->items[static_cast<size_t>(d.selected)];
  const uint32_t state = (item.popup ? MF_POPUP : 0u) | (item.disabled ? MF_GRAYED : 0u) |
                         (item.checked ? MF_CHECKED : 0u);
  const uint32_t id = item.popup ? static_cast<uint32_t>(d.selected) : item.command;
  SendMessage(owner, WM_MENUSELECT, MAKEWPARAM(static_cast<uint16_t>(id), static_cast<uint16_t>(state)),
              reinterpret_cast<LPARAM>(d.menu));
}

void NotifyClosed() {
  const HWND owner = MenuOwner();
  if (IsWindow(owner)) SendMessage(owner, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
}

Drop* DropOf(HWND window) {
  for (Drop& d : g_track.drops)
    if (d.window == window) return &d;
  return nullptr;
}

// A tick of two strokes in the mark column.
void DrawCheck(HDC dc, const RECT& row, int32_t colour) {
  const int32_t x = row.left + 7, y = (row.top + row.bottom) / 2;
  for (int32_t k = 0; k < 3; ++k) Fill(dc, RECT{x + k, y - 1 + k, x + k + 1, y + 2 + k}, colour);
  for (int32_t k = 0; k < 5; ++k) Fill(dc, RECT{x + 3 + k, y + 1 - k, x + 4 + k, y + 4 - k}, colour);
}

// A right-pointing arrow of shrinking bars in the arrow column.
void DrawArrow(HDC dc, const RECT& row, int32_t colour) {
  const int32_t x = row.right - kArrowColumn + 7, y = (row.top + row.bottom) / 2;
  for (int32_t k = 0; k < 4; ++k) Fill(dc, RECT{x + k, y - 3 + k, x + k + 1, y + 4 - k}, colour);
}

void PaintDrop(HWND window) {
  PAINTSTRUCT ps{};
  HDC dc = BeginPaint(window, &ps);
  if (!dc) return;
  RECT client{};
  GetClientRect(window, &client);
  Fill(dc, client, GX_COLOR_BTNFACE);
  HBRUSH edge = gxCreateSolidBrush(GX_SYSCOLOR(GX_COLOR_GRAYTEXT));
  if (edge) {
    gxFrame(dc, &client, 1, 1, edge);
    gxDeleteBrush(edge);
  }
  const Drop* drop = DropOf(window);
  if (drop && gxIsMenu(drop->menu)) {
    HFONT font = MakeFont(dc);
    HFONT old = font ? gxSelectFont(dc, font) : HFONT();
    const DropLayout d = LayOut(dc, drop->menu);
    GXTEXTMETRIC tm{};
    gxGetTextMetric(dc, &tm);
    for (size_t i = 0; i < d.rows.size(); ++i) {
      const GXMENUOBJ::Item& item = drop->menu->items[i];
      const RECT& row = d.rows[i];
      if (item.separator) {
        const int32_t y = (row.top + row.bottom) / 2;
        Fill(dc, RECT{row.left + 1, y, row.right - 1, y + 1}, GX_COLOR_GRAYTEXT);
        continue;
      }
      const bool selected = static_cast<int32_t>(i) == drop->selected;
      if (selected) Fill(dc, row, GX_COLOR_HIGHLIGHT);
      const int32_t colour =
          item.disabled ? GX_COLOR_GRAYTEXT : selected ? GX_COLOR_HIGHLIGHTTEXT : GX_COLOR_WINDOWTEXT;
      const int32_t top = row.top + std::max<int32_t>((kRowHeight - tm.height) / 2, 0);
      const Label l = Parse(item.text);
      // An item whose command has a picture shows it in the mark column,
      // greyed with the item, framed as pressed while checked; others show
      // a tick while checked.
      const int32_t icon = !item.popup && item.command ? gxPictureSize(nullptr, item.command, kMenuIcon) : 0;
      if (icon > 0) {
        const RECT box{row.left + (kMarkColumn - icon) / 2 - 1, row.top + (kRowHeight - icon) / 2 - 1,
                       row.left + (kMarkColumn + icon) / 2 + 1, row.top + (kRowHeight + icon) / 2 + 1};
        if (item.checked) {
          Fill(dc, box, GX_COLOR_WINDOW);
          Fill(dc, RECT{box.left, box.top, box.right, box.top + 1}, GX_COLOR_GRAYTEXT);
          Fill(dc, RECT{box.left, box.top, box.left + 1, box.bottom}, GX_COLOR_GRAYTEXT);
        }
        gxDrawPicture(dc, box.left + 1, box.top + 1, nullptr, item.command, kMenuIcon,
                      item.disabled ? GX_PICTURE_GREYED : GX_PICTURE_NORMAL);
      } else if (item.checked) {
        DrawCheck(dc, row, colour);
      }
      DrawLabel(dc, row.left + kMarkColumn, top, l, colour);
      if (!l.keys.empty()) DrawLabel(dc, d.keysAt, top, Label{l.keys, -1, {}}, colour);
      if (item.popup) DrawArrow(dc, row, colour);
    }
    if (font) {
      gxSelectFont(dc, old);
      gxDeleteFont(font);
    }
  }
  EndPaint(window, &ps);
}

void Repaint(HWND window) {
  if (IsWindow(window)) InvalidateRect(window, nullptr, 1);
}

void CloseDropsFrom(size_t depth) {
  while (g_track.drops.size() > depth) {
    const HWND w = g_track.drops.back().window;
    g_track.drops.pop_back();
    if (IsWindow(w)) DestroyWindow(w);
  }
  if (g_track.drops.empty()) g_track.open = -1;
  if (!g_track.drops.empty()) Repaint(g_track.drops.back().window);
}

bool Tracking() { return g_track.hot >= 0 || !g_track.drops.empty(); }

void EndTracking() {
  // The menus are done whether a menu was still open or only a title was
  // left hot (Escape closed the menu first): the owner hears it either way.
  const bool wasOpen = Tracking();
  CloseDropsFrom(0);
  g_track.hot = -1;
  g_track.open = -1;
  Repaint(g_track.bar);
  if (wasOpen) NotifyClosed();
}


// The Window menu lists the children of the MDI area after its own items,
// by their ids, the active one checked.
void RefreshWindowList(GXMENUOBJ* menu) {
  auto& items = menu->items;
  items.erase(std::remove_if(items.begin(), items.end(), [](const GXMENUOBJ::Item& i) { return i.windowList; }),
              items.end());
  menu->index.stale = true;
  if (!IsWindow(mnhWndMDIClient)) return;
  int32_t n = 0;
  const HWND* kids = gxGetChildren(mnhWndMDIClient, &n);
  std::vector<HWND> children(kids, kids + std::max(n, 0));
  const HWND active = n > 0 ? children.back() : HWND();
  std::sort(children.begin(), children.end(),
            [](HWND a, HWND b) { return gxGetWindowId(a) < gxGetWindowId(b); });
  bool first = true;
  size_t listed = 0;
  for (HWND child : children) {
    const intptr_t id = gxGetWindowId(child);
    if (id < 10000 || id > 0xFFFF || listed == kWindowListMax) continue;
    if (first) {
      GXMENUOBJ::Item sep;
      sep.separator = true;
      sep.windowList = true;
      items.push_back(std::move(sep));
      first = false;
    }
    char16_t title[128] = {};
    GetWindowText(child, title, 128);
    GXMENUOBJ::Item item;
    item.command = static_cast<uint32_t>(id);
    item.text = u"&" + std::u16string(1, static_cast<char16_t>(u'1' + listed)) + u" " + title;
    item.checked = child == active;
    item.windowList = true;
    items.push_back(std::move(item));
    ++listed;
  }
}

// The frame, then the active child of the MDI area, set the menu's state;
// a pop-up menu's owner sets its own.
void InitPopup(GXMENUOBJ* sub, int32_t position) {
  // A pop-up the frame owns (the designer's context menus) serves the
  // active document as the bar's menus do: the frame and then the active
  // child set its items.
  if (g_track.popup && g_track.owner != mnhWndFrame) {
    if (IsWindow(g_track.owner))
      SendMessage(g_track.owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(sub), position);
    return;
  }
  GXMENUOBJ* windowMenu = nullptr;
  mnGetMenu(&windowMenu);
  if (sub == windowMenu && gxIsMenu(sub)) RefreshWindowList(sub);
  const WPARAM menu = reinterpret_cast<WPARAM>(sub);
  if (IsWindow(mnhWndFrame)) SendMessage(mnhWndFrame, WM_INITMENUPOPUP, menu, position);
  if (IsWindow(mnhWndMDIClient)) {
    HWND active(static_cast<uint32_t>(SendMessage(mnhWndMDIClient, WM_MDIGETACTIVE, 0, 0)));
    if (IsWindow(active)) SendMessage(active, WM_INITMENUPOPUP, menu, position);
  }
}

bool Selectable(const GXMENUOBJ::Item& item) { return !item.separator; }

int32_t NextRow(const Drop& d, int32_t from, int32_t step) {
  const int32_t n = static_cast<int32_t>(d.menu->items.size());
  for (int32_t k = 1; k <= n; ++k) {
    const int32_t i = ((from + step * k) % n + n) % n;
    if (Selectable(d.menu->items[static_cast<size_t>(i)])) return i;
  }
  return -1;
}

// Opens `sub` (item `position` of its parent) at the screen point (x, y),
// or where `place` puts a menu of its size.
void OpenDrop(GXMENUOBJ* sub, int32_t position, int32_t x, int32_t y, bool byKey,
              RECT (*place)(int32_t width, int32_t height) = nullptr) {
  InitPopup(sub, position);
  if (!gxIsMenu(sub)) return;
  const DropLayout d = LayOutMeasured(sub);
  const RECT r = place ? place(d.width, d.height) : RECT{x, y, x + d.width, y + d.height};
  HWND w = gxCreateWindow(kDropClass, u"", WS_VISIBLE, &r, HWND(), 0, nullptr, nullptr);
  if (!w) return;
  Drop drop{sub, w, -1};
  if (byKey) drop.selected = NextRow(drop, -1, 1);
  g_track.drops.push_back(drop);
  Repaint(w);
  if (drop.selected >= 0) NotifySelect(drop);
}

void OpenBarItem(int32_t index, bool byKey) {
  GXMENUOBJ* menu = BarMenu();
  CloseDropsFrom(0);
  if (!menu || index < 0 || static_cast<size_t>(index) >= menu->items.size()) return;
  g_track.hot = index;
  Repaint(g_track.bar);
  const GXMENUOBJ::Item& item = menu->items[static_cast<size_t>(index)];
  if (!item.popup || item.disabled) return;
  const std::vector<RECT> cells = BarCellsMeasured();
  POINT at{cells[static_cast<size_t>(index)].left, kBarHeight};
  ClientToScreen(g_track.bar, &at);
  g_track.open = index;
  OpenDrop(item.popup.get(), index, at.x, at.y, byKey);
}

// Opens the sub-menu of row `row` of the innermost drop-down beside it.
void OpenSubmenu(size_t depth, int32_t row, bool byKey) {
  Drop& d = g_track.drops[depth];
  const GXMENUOBJ::Item& item = d.menu->items[static_cast<size_t>(row)];
  if (!item.popup || item.disabled) return;
  CloseDropsFrom(depth + 1);
  const DropLayout lay = LayOutMeasured(d.menu);
  RECT w{};
  GetWindowRect(d.window, &w);
  OpenDrop(item.popup.get(), row, w.right - kBorder, w.top + lay.rows[static_cast<size_t>(row)].top - kBorder, byKey);
}

// A row of a drop-down chosen: a sub-menu opens, a command closes every
// menu and goes to the frame; a greyed item or a separator does nothing.
void Choose(size_t depth, int32_t row, bool byKey) {
  Drop& d = g_track.drops[depth];
  if (row < 0 || static_cast<size_t>(row) >= d.menu->items.size()) return;
  const GXMENUOBJ::Item& item = d.menu->items[static_cast<size_t>(row)];
  if (item.separator || item.disabled) return;
  d.selected = row;
  if (item.popup) {
    OpenSubmenu(depth, row, byKey);
    return;
  }
  const uint32_t command = item.command;
  if (g_track.popup) {
    // The pop-up's call answers it.
    g_track.chosen = command;
    EndTracking();
    return;
  }
  EndTracking();
  if (IsWindow(mnhWndFrame)) PostMessage(mnhWndFrame, WM_COMMAND, MAKEWPARAM(static_cast<uint16_t>(command), 0), 0);
}

int32_t RowAt(const Drop& d, int32_t y) {
  const DropLayout lay = LayOutMeasured(d.menu);
  for (size_t i = 0; i < lay.rows.size(); ++i)
    if (y >= lay.rows[i].top && y < lay.rows[i].bottom) return static_cast<int32_t>(i);
  return -1;
}

int32_t BarItemAt(int32_t x, int32_t y) {
  if (y < 0 || y >= kBarHeight) return -1;
  const std::vector<RECT> cells = BarCellsMeasured();
  for (size_t i = 0; i < cells.size(); ++i)
    if (x >= cells[i].left && x < cells[i].right) return static_cast<int32_t>(i);
  return -1;
}

int32_t BarItemByMnemonic(char16_t key) {
  GXMENUOBJ* menu = BarMenu();
  for (size_t i = 0; menu && i < menu->items.size(); ++i)
    if (!menu->items[i].separator && MnemonicOf(menu->items[i]) == key) return static_cast<int32_t>(i);
  return -1;
}

int32_t X(LPARAM l) { return static_cast<int16_t>(LOWORD(l)); }
int32_t Y(LPARAM l) { return static_cast<int16_t>(HIWORD(l)); }

LRESULT BarProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      PaintBar(window);
      return 0;
    case WM_LBUTTONDOWN: {
      // A maximised child's button: held while the button is down, and
      // acted on when it is let go over it.
      if (const int32_t button = MaximizedButtonAt(window, X(lParam), Y(lParam))) {
        EndTracking();
        g_heldMaximized = button;
        gxSetCapture(window);
        InvalidateRect(window, nullptr, 1);
        return 0;
      }
      const int32_t at = BarItemAt(X(lParam), Y(lParam));
      if (at < 0) {
        EndTracking();
      } else if (at == g_track.open) {
        EndTracking();  // a second click on the open menu's title closes it
      } else {
        OpenBarItem(at, false);
      }
      return 0;
    }
    case WM_LBUTTONUP: {
      const int32_t held = g_heldMaximized;
      if (!held) return 0;
      g_heldMaximized = 0;
      if (gxGetCapture() == window) gxReleaseCapture();
      InvalidateRect(window, nullptr, 1);
      const gxw::MaximizedButtons b = gxw::MaximizedChildButtons(0, 0);
      if (MaximizedButtonAt(window, X(lParam), Y(lParam)) == held && IsWindow(b.child))
        SendMessage(b.child, WM_SYSCOMMAND, gxw::MaximizedButtonCommand(held), 0);
      return 0;
    }
    case WM_CAPTURECHANGED:
      if (g_heldMaximized) {
        g_heldMaximized = 0;
        InvalidateRect(window, nullptr, 1);
      }
      return 0;
    case WM_MOUSEMOVE: {
      // With a menu open, the mouse over another title opens that one.
      const int32_t at = BarItemAt(X(lParam), Y(lParam));
      if (!g_track.drops.empty() && at >= 0 && at != g_track.open) OpenBarItem(at, false);
      return 0;
    }
    default:
      return DefWindowProc(window, message, wParam, lParam);
  }
}

LRESULT DropProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      PaintDrop(window);
      return 0;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
      // A pop-up menu tracked with the right button takes it as the left.
      if (!g_track.popup || !(g_track.flags & GX_POPUP_RIGHTBUTTON)) return 0;
      message = message == WM_RBUTTONDOWN ? WM_LBUTTONDOWN : WM_LBUTTONUP;
      [[fallthrough]];
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP: {
      size_t depth = 0;
      while (depth < g_track.drops.size() && g_track.drops[depth].window != window) ++depth;
      if (depth == g_track.drops.size()) return 0;
      Drop& d = g_track.drops[depth];
      const int32_t row = RowAt(d, Y(lParam));
      if (message == WM_LBUTTONUP) {
        Choose(depth, row, false);
        return 0;
      }
      if (row != d.selected) {
        d.selected = row >= 0 && Selectable(d.menu->items[static_cast<size_t>(row)]) ? row : -1;
        Repaint(window);
        if (d.selected >= 0) NotifySelect(d);
      }
      if (message == WM_LBUTTONDOWN && row >= 0) OpenSubmenu(depth, row, false);
      return 0;
    }
    default:
      return DefWindowProc(window, message, wParam, lParam);
  }
}

void EnsureClasses() {
  if (!gxClassExists(kBarClass)) {
    GXWNDCLASS bar{0, BarProc, 0, nullptr, kBarClass};
    gxRegisterClass(&bar);
  }
  if (!gxClassExists(kDropClass)) {
    GXWNDCLASS drop{0, DropProc, 0, nullptr, kDropClass};
    gxRegisterClass(&drop);
  }
}

// Where a pop-up menu stands: its corner at the point as its flags align
// it, on the screen (turned to the other side of the point where it would
// run off), then clear of the rectangle it keeps free (beside it, or
// below or above it with the vertical flag).
struct Placement {
  int32_t x = 0, y = 0;
  uint32_t flags = 0;
  RECT exclude{};
};
Placement g_place;

bool Overlap(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

RECT PlacePopup(int32_t width, int32_t height) {
  const gxw::ScreenInfo screen = gxw::CurrentDriver().Screen();
  const Placement& p = g_place;
  int32_t left = (p.flags & kPopupRight) ? p.x - width : (p.flags & kPopupCentre) ? p.x - width / 2 : p.x;
  int32_t top = (p.flags & kPopupBottom) ? p.y - height : (p.flags & kPopupVCentre) ? p.y - height / 2 : p.y;
  if (left + width > screen.width && p.x - width >= 0) left = p.x - width;
  if (top + height > screen.height && p.y - height >= 0) top = p.y - height;
  left = std::max(0, std::min(left, screen.width - width));
  top = std::max(0, std::min(top, screen.height - height));
  const RECT& ex = p.exclude;
  if (ex.right > ex.left && ex.bottom > ex.top && Overlap(RECT{left, top, left + width, top + height}, ex)) {
    if (p.flags & kPopupVertical)
      top = ex.bottom + height <= screen.height ? ex.bottom : std::max(0, ex.top - height);
    else
      left = ex.right + width <= screen.width ? ex.right : std::max(0, ex.left - width);
  }
  return RECT{left, top, left + width, top + height};
}

// A key while a menu or the bar is being used.
void TrackKey(uint32_t vk) {
  GXMENUOBJ* bar = BarMenu();
  const int32_t titles = bar ? static_cast<int32_t>(bar->items.size()) : 0;
  auto nextTitle = [&](int32_t from, int32_t step) {
    for (int32_t k = 1; k <= titles; ++k) {
      const int32_t i = ((from + step * k) % titles + titles) % titles;
      if (!bar->items[static_cast<size_t>(i)].separator) return i;
    }
    return from;
  };
  if (g_track.drops.empty()) {
    switch (vk) {
      case GX_VK_ESCAPE:
      case kVkMenu:
      case kVkF10:
        EndTracking();
        return;
      case GX_VK_LEFT:
      case GX_VK_RIGHT:
        if (titles) g_track.hot = nextTitle(g_track.hot, vk == GX_VK_RIGHT ? 1 : -1);
        Repaint(g_track.bar);
        return;
      case GX_VK_RETURN:
      case GX_VK_DOWN:
      case GX_VK_UP:
        OpenBarItem(g_track.hot, true);
        return;
      default:
        if (const int32_t at = BarItemByMnemonic(Fold(static_cast<char16_t>(vk))); at >= 0) OpenBarItem(at, true);
        return;
    }
  }
  const size_t depth = g_track.drops.size() - 1;
  Drop& d = g_track.drops[depth];
  switch (vk) {
    case kVkMenu:
    case kVkF10:
      EndTracking();
      return;
    case GX_VK_ESCAPE:
      // Back one level: a sub-menu closes, then the menu, leaving its
      // title hot in the bar (a pop-up menu has none: it is done).
      if (g_track.popup && depth == 0) {
        EndTracking();
        return;
      }
      CloseDropsFrom(depth);
      Repaint(g_track.bar);
      return;
    case GX_VK_UP:
    case GX_VK_DOWN:
      d.selected = NextRow(d, d.selected < 0 && vk == GX_VK_UP ? 0 : d.selected, vk == GX_VK_DOWN ? 1 : -1);
      Repaint(d.window);
      if (d.selected >= 0) NotifySelect(d);
      return;
    case GX_VK_RETURN:
      Choose(depth, d.selected, true);
      return;
    case GX_VK_RIGHT:
      if (d.selected >= 0 && d.menu->items[static_cast<size_t>(d.selected)].popup &&
          !d.menu->items[static_cast<size_t>(d.selected)].disabled) {
        OpenSubmenu(depth, d.selected, true);
      } else if (!g_track.popup && titles && g_track.open >= 0) {
        OpenBarItem(nextTitle(g_track.open, 1), true);
      }
      return;
    case GX_VK_LEFT:
      if (depth > 0) CloseDropsFrom(depth);
      else if (!g_track.popup && titles && g_track.open >= 0) OpenBarItem(nextTitle(g_track.open, -1), true);
      return;
    default: {
      const char16_t key = Fold(static_cast<char16_t>(vk));
      for (size_t i = 0; i < d.menu->items.size(); ++i) {
        if (d.menu->items[i].separator || MnemonicOf(d.menu->items[i]) != key) continue;
        Choose(depth, static_cast<int32_t>(i), true);
        return;
      }
      return;
    }
  }
}

}  // namespace

int32_t gxMenuBarHeight() {
  return IsWindow(g_track.bar) && IsWindowVisible(g_track.bar) ? kBarHeight : 0;
}

HWND gxMenuBarWindow() { return IsWindow(g_track.bar) ? g_track.bar : HWND(); }

void gxMenuBarUpdate() {
  GXMENUOBJ* menu = BarMenu();
  EndTracking();
  if (!IsWindow(mnhWndFrame)) return;
  const bool before = gxMenuBarHeight() > 0;
  if (menu && !IsWindow(g_track.bar)) {
    EnsureClasses();
    RECT frame{};
    GetClientRect(mnhWndFrame, &frame);
    const RECT r{0, 0, frame.right, kBarHeight};
    g_track.bar = gxCreateWindow(kBarClass, u"", WS_CHILD, &r, mnhWndFrame, 0, nullptr, nullptr);
  }
  if (IsWindow(g_track.bar)) ShowWindow(g_track.bar, menu ? SW_SHOW : SW_HIDE);
  Repaint(g_track.bar);
  if (before != (gxMenuBarHeight() > 0)) mnSizeMDIRect();
}

void gxMenuBarPlace(int32_t width) {
  if (IsWindow(g_track.bar)) MoveWindow(g_track.bar, 0, 0, std::max(width, 0), kBarHeight, 1);
}

BOOL gxMenuBarKey(uint32_t message, uint32_t virtualKey, uint32_t keyWord) {
  if (message != WM_KEYDOWN && message != WM_SYSKEYDOWN) return 0;
  if (g_track.popup) {
    // A pop-up menu being tracked takes every key.
    if (Tracking()) TrackKey(virtualKey);
    return 1;
  }
  if (!gxMenuBarHeight() || !BarMenu()) {
    if (Tracking()) EndTracking();
    return 0;
  }
  if (Tracking()) {
    TrackKey(virtualKey);
    return 1;
  }
  // Alt alone or F10 enters the bar at its first title; Alt with a letter
  // opens the menu it underlines.
  if (virtualKey == kVkMenu || (virtualKey == kVkF10 && !(keyWord & (GX_KEY_SHIFT | GX_KEY_CTRL)))) {
    g_track.hot = 0;
    Repaint(g_track.bar);
    return 1;
  }
  if (message == WM_SYSKEYDOWN && (keyWord & GX_KEY_ALT) && !(keyWord & GX_KEY_CTRL)) {
    const int32_t at = BarItemByMnemonic(Fold(static_cast<char16_t>(virtualKey)));
    if (at < 0) return 0;
    OpenBarItem(at, true);
    return 1;
  }
  return 0;
}

BOOL gxMenuBarMouse(HWND window, uint32_t message) {
  if (!Tracking()) return 0;
  // Characters typed while a menu is used are the menu's keys: no window
  // types them.
  if (message == WM_CHAR || message == kSysChar) return 1;
  const bool press = message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_LBUTTONDBLCLK ||
                     message == WM_RBUTTONDBLCLK;
  if (!press || (window == g_track.bar && !g_track.popup) || DropOf(window)) return 0;
  // A press anywhere else closes the menus and is taken by them.
  EndTracking();
  return 1;
}

GXTESTMENUBAR gxTestMenuBar() {
  GXTESTMENUBAR t{};
  t.bar = gxMenuBarWindow();
  t.hot = g_track.open >= 0 ? g_track.open : g_track.hot;
  t.depth = static_cast<int32_t>(g_track.drops.size());
  if (!g_track.drops.empty()) {
    t.drop = g_track.drops.back().window;
    t.menu = g_track.drops.back().menu;
    t.selected = g_track.drops.back().selected;
  } else {
    t.selected = -1;
  }
  return t;
}

void gxTestMenuFace(const char16_t* face) { g_face = face ? face : u""; }

GXMENUOBJ* gxMenuBarInitPopup(GXMENUOBJ* menu, int32_t position) {
  InitPopup(menu, position);
  return menu;
}

std::u16string gxw::UiFace() { return g_face.empty() ? std::u16string(gxGetUIFace()) : g_face; }

uint32_t gxMenuTrackPopup(GXMENUOBJ* menu, int32_t x, int32_t y, HWND owner, uint32_t flags, const RECT* exclude) {
  // One pop-up menu at a time; a menu of the bar open closes first.
  if (!gxIsMenu(menu) || !IsWindow(owner) || g_track.popup) return 0;
  if (Tracking()) EndTracking();
  EnsureClasses();
  g_track.popup = true;
  g_track.owner = owner;
  g_track.flags = flags;
  g_track.chosen = 0;
  g_place = Placement{x, y, flags, exclude ? *exclude : RECT{}};
  OpenDrop(menu, 0, x, y, false, PlacePopup);
  // The loop runs until a command is chosen or the menu closes. On a
  // display it waits for the user; headless no one is there, so it takes
  // the input already waiting and closes when none is left.
  while (!g_track.drops.empty() && IsWindow(owner)) {
    const int32_t ran = gxw::OnDisplay() ? gxDispatch(HWND(), 1, 0, HWND())
                                         : (gxCheckKey(HWND()) ? gxDispatch(HWND(), 3, 0, HWND()) : 0);
    if (!ran) break;
  }
  EndTracking();
  const uint32_t chosen = g_track.chosen;
  g_track.popup = false;
  g_track.owner = HWND();
  g_track.flags = 0;
  g_track.chosen = 0;
  return chosen;
}
