// The board window's geometry and block folder (see board.h).
#include "windows/board.h"

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "designs/designcmds.h"
#include "designs/designs.h"
#include "doc/frameservices.h"
#include "doc/layoutset.h"
#include "doc/view.h"
#include "gxmemman/strings.h"
#include "gxwin/controlpaint.h"
#include "gxwin/display.h"
#include "gxwin/frameui.h"
#include "stocks/layoutgeom.h"
#include "stocks/stocks.h"
#include "windows/designbar.h"
#include "windows/docservices.h"
#include "windows/docwindow.h"
#include "windows/proppanel.h"
#include "windows/shell.h"
#include "windows/shellstate.h"

namespace {

constexpr const char16_t* kBlockListClass = u"BCBlockList";
// Room for an entry's text with its terminator: winFormatBlockName cuts at this length and
// kListAdd keeps at most 127 characters.
constexpr int32_t kEntryChars = 128;
// The height of the block list's tab row: a line of the UI face and room
// above and below it.
constexpr int32_t kTabRowHeight = GX_UI_FONT_HEIGHT + 8;
constexpr uint32_t kStrPanelPercent = 1885, kStrSelectTemplate = 1699, kStrMarginsOn = 1899, kStrMarginsOff = 1956,
                   kStrProjectOptions = 1856;

// Block list messages.
enum : uint32_t {
  kListClear = 1259,
  kListAdd = 1260,
  kListSelect = 1264,
  kListRedraw = 1266,
  kListInnerH = 1269,
  kListInnerV = 1270,
  kListBrush = 1273,
  kListEntryTheme = 1274,
  kListEntryTheme2 = 1275,
  kListShow = 24,
  kListEnable = 10
};
// Button messages.
enum : uint32_t { kButtonTheme = 1458, kButtonTip = 1250, kButtonDropDown = 1252, kButtonAdjust = 1472 };

// Default "Position" margins of the theme parts (all others 0).
struct PartDefault {
  int32_t part;
  RECT margins;
};
// A row's numbers are not insets for every part. OptionsRect, CaptionRect, MarginsRects and
// PlaceCaption read them as offsets from an edge of a base rectangle, and the sign picks the edge.
// The part numbers are the positions in winThemeControl's name table.
constexpr PartDefault kPartDefaults[] = {
    {0, {0, 5, 0, 5}},    {1, {10, 10, 10, 10}}, {2, {8, 8, 8, 8}},      {3, {30, 2, 30, 12}},
    {4, {30, 8, 30, 0}},  {5, {30, 0, 30, 3}},   {6, {-18, 2, -2, 18}},  {7, {0, 24, 0, 24}},
    {8, {0, 24, 0, 24}},  {9, {20, 2, 20, 18}},  {11, {20, -20, 20, -2}},
};

// Negative margins push the edge outwards. Nothing is clamped, so margins larger than the
// rectangle turn it inside out.
void Inset(RECT* r, const RECT& m) {
  r->left += m.left;
  r->top += m.top;
  r->right -= m.right;
  r->bottom -= m.bottom;
}

// The result of winGetThemeMargins can be dropped, because it fills the rectangle from the
// defaults when the theme has no value.
RECT Margins(HWND window, int32_t part) {
  RECT m{};
  winGetThemeMargins(window, part, &m);
  return m;
}

// The block list: its entries, the selected one and its looks.
struct BlockList {
  std::vector<std::u16string> entries;
  // -1 while nothing is selected; otherwise an index into entries.
  int32_t selected = -1;
  int32_t redraw = 1;
  // Kept in step with the window by kListShow, so that winShowBlockList can tell whether a call
  // changes anything.
  int32_t visible = 1;
  int32_t disabled = 0;
  // Borrowed from the sender of kListBrush; the list does not delete it. While it is 0 the
  // selected entry gets no background.
  intptr_t brush = 0;
};

// Null before WM_CREATE has stored the record and again once WM_DESTROY has cleared the slot, so
// callers test it.
BlockList* ListOf(HWND list) { return reinterpret_cast<BlockList*>(gxGetWindowData(list, 0)); }

// The list's entries side by side in its tab row (above the folder's inner
// frame), each its text's width and 16 pixels;
// the selected one on the list's selection brush in the highlight text
// colour, the others in the window text colour (grey while disabled).
void PaintBlockList(HWND window, const BlockList* l) {
  PAINTSTRUCT ps{};
  HDC dc = BeginPaint(window, &ps);
  if (!dc) return;
  RECT c{};
  GetClientRect(window, &c);
  // The window covers the whole block area, but the entries belong to its top strip alone.
  c.bottom = std::min(c.bottom, c.top + kTabRowHeight);
  // The layout tabs' captions in the UI face, as the other controls'.
  HFONT font = gxCreateUIFont(dc);
  HFONT old = font ? gxSelectFont(dc, font) : nullptr;
  int32_t x = c.left;
  // Entries that would start beyond the right edge are not drawn; there is no scrolling or second
  // row.
  for (size_t i = 0; i < l->entries.size() && x < c.right; ++i) {
    const std::u16string& text = l->entries[i];
    SIZE s{};
    gxGetTextExtent(dc, text.c_str(), static_cast<int32_t>(text.size()), &s);
    // Eight pixels on either side of the text: a text 40 wide at x 0 gets the cell 0 to 56, is
    // drawn at 8, and the next cell starts at 56.
    const RECT cell{x, c.top, x + s.cx + 16, c.bottom};
    const bool selected = static_cast<int32_t>(i) == l->selected;
    if (selected && l->brush) gxFillRect(dc, &cell, reinterpret_cast<HBRUSH>(l->brush));
    gxSetTextColor(dc, l->disabled  ? gxGetSysColor(GX_COLOR_GRAYTEXT)
                       : selected ? gxGetSysColor(GX_COLOR_HIGHLIGHTTEXT)
                                  : gxGetSysColor(GX_COLOR_WINDOWTEXT));
    // Centred in the row; text taller than the row starts at its top instead of above it.
    gxExtTextOut(dc, x + 8, c.top + std::max<int32_t>((c.bottom - c.top - s.cy) / 2, 0), 0, nullptr,
                 text.c_str(), static_cast<int32_t>(text.size()), nullptr);
    x = cell.right;
  }
  if (font) {
    // The font has to leave the device context before it is deleted.
    gxSelectFont(dc, old);
    gxDeleteFont(font);
  }
  EndPaint(window, &ps);
}

// Creation and destruction are handled in a switch of their own, since they make and free the
// record that the messages of the second switch rely on. Messages arriving while there is no
// record go to the default procedure.
LRESULT BlockListProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
  BlockList* l = ListOf(window);
  switch (message) {
    case WM_CREATE: {
      auto* made = new (std::nothrow) BlockList;
      // A result of -1 from WM_CREATE makes the window creation fail, so no list window stays
      // behind without a record.
      if (!made) return -1;
      gxSetWindowData(window, 0, reinterpret_cast<intptr_t>(made));
      return 0;
    }
    case WM_DESTROY:
      // The slot is cleared before the record is freed, so a later message finds null and not a
      // dangling pointer.
      gxSetWindowData(window, 0, 0);
      delete l;
      return 0;
    default:
      break;
  }
  if (!l) return DefWindowProc(window, message, wParam, lParam);
  switch (message) {
    case WM_PAINT:
      PaintBlockList(window, l);
      return 0;
    case WM_ERASEBKGND:
      return 1;  // the board paints behind the list
    case WM_NCHITTEST:
      // Only the tab row is the list's: below it the folder's page holds
      // the caption, the buttons and the view, which take the pointer there.
      return static_cast<int16_t>(HIWORD(lParam)) >= kTabRowHeight ? GX_HTTRANSPARENT : GX_HTCLIENT;
    case kListClear:
      l->entries.clear();
      l->selected = -1;
      return 0;
    case kListAdd: {
      const char16_t* text = reinterpret_cast<const char16_t*>(lParam);
      std::u16string t = text ? text : u"";
      // Longer text is cut to 127 characters, one less than kEntryChars for the terminator.
      if (t.size() > static_cast<size_t>(kEntryChars - 1)) t.resize(kEntryChars - 1);
      l->entries.push_back(std::move(t));
      // The result is the new entry's index; AddEntries keeps the same count on its own side.
      return static_cast<LRESULT>(l->entries.size() - 1);
    }
    case kListSelect:
      // An index beyond the entries is ignored and the earlier selection stays, so entries have to
      // be added before one can be selected. A -1 passed here is a huge unsigned value and is
      // ignored too.
      if (wParam < l->entries.size()) l->selected = static_cast<int32_t>(wParam);
      return 0;
    case kListRedraw:
      l->redraw = wParam ? 1 : 0;
      // Adding, clearing and selecting do not repaint by themselves. Fillers switch redraw off,
      // change the entries and switch it on again, which gives one repaint of the finished list.
      if (l->redraw) InvalidateRect(window, nullptr, 0);
      return 0;
    case kListInnerH:
      return 0;  // the tabs run edge to edge
    case kListInnerV:
      // The folder's inner frame starts below the tab row: the caption and
      // the options button placed from it stay off the tabs.
      return static_cast<LRESULT>(static_cast<uint32_t>(kTabRowHeight) << 16);
    case kListBrush:
      l->brush = lParam;
      return 0;
    case kListEntryTheme:
    case kListEntryTheme2:
      // Accepted without effect: PaintBlockList draws all entries in the same manner.
      return 0;
    case kListShow:
      l->visible = wParam ? 1 : 0;
      ShowWindow(window, wParam ? SW_SHOW : SW_HIDE);
      return 0;
    case kListEnable:
      l->disabled = wParam ? 0 : 1;
      EnableWindow(window, wParam ? 1 : 0);
      return 0;
    default:
      return DefWindowProc(window, message, wParam, lParam);
  }
}

void RegisterListClass() {
  // The class is shared by the lists of all boards, so a later call finds it and returns.
  if (gxClassExists(kBlockListClass)) return;
  GXWNDCLASS cls{0, BlockListProc, 1, gxGetAppRes(), kBlockListClass};
  gxRegisterClass(&cls);
}

// The button is raised to the top because it is a sibling of the block list, which covers the same
// area and would otherwise lie over it. Null when the window could not be made.
HWND MakeButton(HWND board, int32_t id, const char16_t* text, uint32_t style, const RECT& r) {
  gxRegisterButtonClass();
  HWND b = gxCreateWindow(u"BCBUTTON", text ? text : u"", style, &r, board, id, gxGetAppRes(), nullptr);
  if (b) BringWindowToTop(b);
  return b;
}

// Windows not made yet are skipped, so layout code can pass any of the record's handles.
void Move(HWND window, const RECT& r) {
  if (window) MoveWindow(window, r.left, r.top, r.right - r.left, r.bottom - r.top, 1);
}

std::u16string Load(uint32_t id) {
  char16_t buffer[257] = {};
  gxLoadString(nullptr, id, buffer, 257);
  return buffer;
}

// Anchored button rectangles, from the block area after the list's inner
// margins.
int32_t OptionsRect(DOCWINSTR* r, HWND board, RECT* out) {
  // With the folder off the rectangle is left as it came in, and the callers decide what to do
  // with it.
  if (!winGetBlockListInner(r, out)) return 0;
  const RECT p = Margins(board, WIN_PART_DOCOPTIONS);
  // A negative left margin anchors the button to the right edge, any other to the left edge; top
  // and bottom work alike. With the default {-18, 2, -2, 18} of part 6 and an inner frame with
  // right 500 and top 100, the button gets left 482, right 498, top 102 and bottom 118.
  if (p.left < 0) {
    // In each branch the edge that serves as anchor is overwritten last, or the second sum would
    // start from a moved edge.
    out->left = out->right + p.left;
    out->right = out->right + p.right;
  } else {
    out->right = out->left + p.right;
    out->left = out->left + p.left;
  }
  if (p.top < 0) {
    out->top = out->bottom + p.top;
    out->bottom = out->bottom + p.bottom;
  } else {
    out->bottom = out->top + p.bottom;
    out->top = out->top + p.top;
  }
  return 1;
}

// Stretches with the folder's width, unlike OptionsRect: left and right are insets, while top and
// bottom are offsets from one edge. The default {20, 2, 20, 18} leaves 20 pixels at both sides and
// gives a caption 16 high, 2 below the inner frame's top.
int32_t CaptionRect(DOCWINSTR* r, HWND board, RECT* out) {
  if (!winGetBlockListInner(r, out)) return 0;
  const RECT p = Margins(board, WIN_PART_STOCKLABEL);
  out->left += p.left;
  out->right -= p.right;
  if (p.top < 0) {
    out->top = out->bottom + p.top;
    out->bottom = out->bottom + p.bottom;
  } else {
    out->bottom = out->top + p.bottom;
    out->top = out->top + p.top;
  }
  return 1;
}

// The sign works the other way round from OptionsRect: a positive top places the button below the
// base rectangle, zero or a negative one measures from its top edge. The default -20 and -2 give a
// strip 18 high that ends 2 pixels above the base.
void MarginsVertical(const RECT& p, RECT* out) {
  if (p.top > 0) {
    out->top = out->bottom + p.top;
    out->bottom = out->bottom + p.bottom;
  } else {
    out->bottom = out->top + p.bottom;
    out->top = out->top + p.top;
  }
}

// Both buttons are placed from the same base. The margins button's left and right values are both
// added, so equal values shift it sideways and keep the base's width.
void MarginsRects(HWND board, const RECT& base, RECT* margins, RECT* help) {
  const RECT p = Margins(board, WIN_PART_UNPRINTABLE);
  *margins = base;
  margins->left += p.left;
  margins->right += p.right;
  MarginsVertical(p, margins);
  const RECT q = Margins(board, WIN_PART_UNPRINTABLE_HELP);
  *help = base;
  // A positive left measures the help button from the base's left edge, any other from its right
  // edge. Margins of all 0 give an empty rectangle at the base's top right corner.
  if (q.left > 0) {
    help->right = help->left + q.right;
    help->left = help->left + q.left;
  } else {
    help->left = help->right + q.left;
    help->right = help->right + q.right;
  }
  MarginsVertical(q, help);
}

void PlaceCaption(DOCWINSTR* r) {
  HWND board = r->boardWindow;
  RECT caption{};
  winGetBlockArea(board, &caption);
  if (!CaptionRect(r, board, &caption)) return;
  if (r->captionButton) {
    // The button receives a pointer to the rectangle before it is moved, so whatever it writes
    // there also carries over to the stock button, which is placed from the same rectangle below.
    SendMessage(r->captionButton, kButtonAdjust, 0, reinterpret_cast<LPARAM>(&caption));
    Move(r->captionButton, caption);
  }
  if (r->stockButton) {
    const RECT p = Margins(board, WIN_PART_STOCKLABELBUTTON);
    RECT b = caption;
    // The button sits beside the caption, not in it: a negative left measures from the caption's
    // left edge, any other from its right edge. A left of 2 and right of 18 give a button 16 wide,
    // 2 pixels right of the caption.
    if (p.left < 0) {
      b.left = caption.left + p.left;
      b.right = caption.left + p.right;
    } else {
      b.left = caption.right + p.left;
      b.right = caption.right + p.right;
    }
    if (p.top < 0) {
      b.top = caption.bottom + p.top;
      b.bottom = caption.bottom + p.bottom;
    } else {
      b.top = caption.top + p.top;
      b.bottom = caption.top + p.bottom;
    }
    Move(r->stockButton, b);
  }
}

VIEWSTR* ViewOf(DOCWINSTR* r) { return r ? r->view : nullptr; }

}  // namespace

// ---------------------------------------------------------------------------
// Theme parts and metrics.

intptr_t winThemeControl(int32_t part) {
  static const char16_t* const kNames[WIN_THEME_PARTS] = {
      u"Korvaline-Board",          u"Korvaline-Panel",
      u"Korvaline-Main",           u"Korvaline-Variation",
      u"Korvaline-BlockTab",       u"Korvaline-DesignBar",
      u"Korvaline-DocOptions",     u"Korvaline-FolderMargin",
      u"Korvaline-FolderMarginWithUnprintable", u"Korvaline-StockLabel",
      u"toggle_showhide",          u"Korvaline-UnprintableRegion",
      u"Korvaline-UnprintableRegionHelp", u"Korvaline-Notify-Printing",
      u"Korvaline-Notify-PrintStalled", u"Korvaline-Panel-Actions",
      u"Korvaline-Panel-Background", u"Korvaline-Panel-Clipart",
      u"Korvaline-Panel-Merge",    u"Korvaline-Panel-Playlist",
      u"Korvaline-Panel-Text",     u"Korvaline-Panel-Tickets",
      u"Korvaline-Panel-TextFX",   u"Korvaline-StartWindow",
      u"Korvaline-ControlStripArea", u"Korvaline-StockLabelButton",
      u"TabControl-BlockManageTabItem", u"Korvaline-Logo"};
  static intptr_t handles[WIN_THEME_PARTS] = {};
  if (part < 0 || part >= WIN_THEME_PARTS) return -1;
  // A handle of 0 counts as not registered, so the next call for that part tries again.
  if (!handles[part]) handles[part] = gxThemeAddControl(kNames[part]);
  return handles[part];
}

// The result tells where the margins came from: 1 from the theme, 0 from the default table. The
// rectangle is filled in both cases, and a part without a default row, or out of range, gets
// zeros.
int32_t winGetThemeMargins(HWND window, int32_t part, RECT* out) {
  if (!out) return 0;
  if (part >= 0 && part < WIN_THEME_PARTS &&
      gxThemeGetPropertyRect(window, nullptr, static_cast<int32_t>(winThemeControl(part)), 0, u"Position", out))
    return 1;
  *out = RECT{};
  for (const PartDefault& d : kPartDefaults)
    if (d.part == part) *out = d.margins;
  return 0;
}

// The theme's width, or 200 without one, is scaled for the display and then by a percentage kept
// as a string resource. With a scaled width of 200, a string "120" gives 200 * 120 / 100 = 240.
int32_t winGetPanelWidth(HWND window, int32_t* width) {
  int32_t w = 0;
  if (!gxThemeGetPropertyInt(window, nullptr, static_cast<int32_t>(winThemeControl(WIN_PART_PANEL)), 0, u"Width", &w))
    w = 200;
  w = gxDPIScale(w);
  // Parsed once per run: -1 means not read yet, 0 that the string gave no number and the width
  // stays as it is.
  static int32_t percent = -1;
  if (percent < 0) {
    const std::u16string t = Load(kStrPanelPercent);
    percent = 0;
    for (char16_t c : t) {
      // Reading stops at the first character that is no digit, so "120%" gives 120. The upper
      // bound ends the loop long before the multiplication could overflow.
      if (c < u'0' || c > u'9' || percent > 100000) break;
      percent = percent * 10 + (c - u'0');
    }
  }
  if (percent > 0) w = w * percent / 100;
  if (width) *width = w;
  return 1;
}

int32_t winBlockFolderOn() { return gxGetCfgInt(u"View", u"BlockFolder", 1) != 0; }

// ---------------------------------------------------------------------------
// Rectangles.

namespace {

// The left panel's total width as the frame's panel last laid it out.
int32_t LeftPanelWidth(const DOCWINSTR* r) { return r && (r->flags & 1) ? r->panelWidth : 0; }
// The stored height counts only while the flag is set; without it the panel takes no room,
// whatever height the record still holds.
int32_t PropertyPanelHeight(const DOCWINSTR* r) { return r && (r->flags & 2) ? r->propertyPanelHeight : 0; }

}  // namespace

// The outermost of a chain of rectangles, each cut from the one before: board client, board area,
// sheet area, block area, the list's inner frame, sheet frame and design frame. A change here
// moves all of them.
int32_t winGetBoardClientRect(HWND board, RECT* out) {
  if (!out) return 0;
  *out = RECT{};
  GetClientRect(board, out);
  // The minimum size is applied before the margins, so a very small window is laid out as if it
  // were larger and is clipped.
  out->right = std::max(out->right, out->left + WIN_BOARD_MIN_WIDTH);
  out->bottom = std::max(out->bottom, out->top + WIN_BOARD_MIN_HEIGHT);
  Inset(out, Margins(board, WIN_PART_MAIN));
  return 1;
}

int32_t winGetBoardArea(HWND board, RECT* out) {
  winGetBoardClientRect(board, out);
  out->left += LeftPanelWidth(winGetDocWin(board));
  Inset(out, Margins(board, WIN_PART_BOARD));
  return 1;
}

// Only the bottom edge moves: the design bar with its margins and the property panel are stacked
// below the sheet.
int32_t winGetSheetArea(HWND board, RECT* out) {
  winGetBoardArea(board, out);
  DOCWINSTR* r = winGetDocWin(board);
  const RECT p = Margins(board, WIN_PART_DESIGNBAR);
  out->bottom -= p.top + p.bottom + winDesignBarHeight(r) + PropertyPanelHeight(r);
  return 1;
}

// Uses the same sums as winGetSheetArea, so the two have to change together. With a board area
// ending at 600, no property panel, a bar 30 high and margins of 0 above and 3 below, the sheet
// ends at 567 and the strip runs from 567 to 597.
int32_t winGetDesignBarStrip(HWND board, RECT* out) {
  winGetBoardArea(board, out);
  DOCWINSTR* r = winGetDocWin(board);
  const RECT p = Margins(board, WIN_PART_DESIGNBAR);
  out->bottom = out->bottom - PropertyPanelHeight(r) - p.bottom;
  out->top = out->bottom - winDesignBarHeight(r);
  out->left += p.left;
  out->right -= p.right;
  return 1;
}

int32_t winGetOptionsButtonRect(HWND board, RECT* out) {
  DOCWINSTR* r = winGetDocWin(board);
  if (!r || !out) return 0;
  winGetBlockArea(board, out);
  // With the folder off this gives 0 and the rectangle holds the whole block area.
  return OptionsRect(r, board, out);
}

int32_t winGetBlockArea(HWND board, RECT* out) {
  winGetSheetArea(board, out);
  Inset(out, Margins(board, WIN_PART_BLOCKTAB));
  // The rectangle is filled in either case. The result is 0 for a board that has a record, so the
  // callers here use the rectangle and ignore the result.
  return winGetDocWin(board) ? 0 : 1;
}

// The rectangle goes in as the block area and comes out reduced by the margins the list reports.
// With the folder off it is unchanged and the result is 0. Without a list window the messages give
// 0, so the rectangle is unchanged although the result is 1.
int32_t winGetBlockListInner(DOCWINSTR* record, RECT* rect) {
  if (!rect || !winBlockFolderOn()) return 0;
  const LRESULT h = winBlockListMessage(record, kListInnerH, 0, 0);
  const LRESULT v = winBlockListMessage(record, kListInnerV, 0, 0);
  // The words are read as signed, so a list could also report a frame reaching outside its window.
  rect->left += static_cast<int16_t>(HIWORD(h));
  rect->right -= static_cast<int16_t>(LOWORD(h));
  rect->top += static_cast<int16_t>(HIWORD(v));
  rect->bottom -= static_cast<int16_t>(LOWORD(v));
  return 1;
}

// Expects the block area in the rectangle. With the folder off the tab row is not taken away, but
// the folder margins still are.
void winGetSheetFrameRect(DOCWINSTR* record, RECT* rect) {
  if (!rect) return;
  winGetBlockListInner(record, rect);
  Inset(rect, Margins(record ? record->boardWindow : HWND(), WIN_PART_FOLDERMARGIN_UNPRINTABLE));
}

void winGetFolderFrame(DOCWINSTR* record, RECT* out) {
  if (!record || !out) return;
  // The frame stored at the last fill or layout is good as long as the number of entries is the
  // one noted then. When blocks have been added or removed since, the frame is computed afresh,
  // and the stored one is left for the next fill to replace.
  if (winBlockFolderOn() && record->layoutSet &&
      winCountBlockEntries(record->layoutSet, -1) != record->layoutSet->folderEntries) {
    winGetBlockArea(record->boardWindow, out);
    winGetSheetFrameRect(record, out);
    return;
  }
  *out = record->sheetFrame;
}

int32_t winGetDesignFrameRect(HWND board, RECT* out) {
  DOCWINSTR* r = winGetDocWin(board);
  // The rectangle is written only when the board has a record with a layout set. The result is 0
  // on either path and does not tell them apart.
  if (!out || !r || !r->layoutSet) return 0;
  winGetFolderFrame(r, out);
  out->left += WIN_DESIGN_FRAME_INSET;
  out->top += WIN_DESIGN_FRAME_INSET;
  out->right -= WIN_DESIGN_FRAME_INSET;
  out->bottom -= WIN_DESIGN_FRAME_INSET;
  return 0;
}

// ---------------------------------------------------------------------------
// Block list entries.

void winFormatBlockName(LAYOUTSETSTR* set, int32_t layout, int32_t block, int32_t side, char16_t* out,
                        int32_t length) {
  if (!out || length <= 0) return;
  // Terminated before anything can fail, so the caller has a valid string in any case.
  out[0] = 0;
  const char16_t* name = stkBlockName(set, block, layout);
  std::u16string text = name ? name : u"";
  // Blocks with the side option show which side an entry stands for, as in "Card - Front"; the
  // others show the block's name alone.
  if (stkBlockSideOption(set, block, layout)) {
    const char16_t* sideName = stkBlockSideName(set, side, block, layout);
    text += u" - ";
    text += sideName ? sideName : u"";
  }
  // The block record keeps no word that marks a block's entry for
  // parentheses (its first member is the design count), so entries are
  // never put in "(...)".
  gxCopyString(out, text.c_str(), std::min(length, kEntryChars));
}

// Counts what AddEntries would list, without touching the list; a negative layout means all of
// them. The blank last tab is not counted, so the list can hold one entry more. One layout with
// three blocks, one of them hidden, and two sides that all pass the test gives 4.
int32_t winCountBlockEntries(LAYOUTSETSTR* set, int32_t layout) {
  if (!set) return 0;
  int32_t count = 0;
  // Layout 0 is visited even when the set's layout count is 0; AddEntries loops in the same way.
  for (int32_t i = 0; i == 0 || i < set->layoutCount; ++i) {
    if (layout >= 0 && i != layout) continue;
    for (int32_t j = 0; j < stkBlockCount(set, i); ++j) {
      if (stkBlockHidden(set, j, i)) continue;
      const int32_t sides = std::min(stkLayoutSides(set, i), 2);
      for (int32_t k = 0; k < sides; ++k)
        if (!stkBlockSidePrintable(set, j, i, k)) ++count;
    }
  }
  return count;
}

LRESULT winBlockListMessage(DOCWINSTR* record, uint32_t message, WPARAM wParam, LPARAM lParam) {
  // Without a list the answer is 0, which winGetBlockListInner reads as no margins, so callers
  // need no test of their own.
  if (!record || !record->blockList) return 0;
  return SendMessage(record->blockList, message, wParam, lParam);
}

int32_t winShowBlockList(DOCWINSTR* record, int32_t show) {
  BlockList* l = record && record->blockList ? ListOf(record->blockList) : nullptr;
  // Nothing is sent when the list is already in the wanted state; 1 means that it changed.
  if (!l || l->visible == (show ? 1 : 0)) return 0;
  winBlockListMessage(record, kListShow, show ? 5 : 0, 0);
  RECT r{};
  // The list does not erase its own background, so the board has to repaint the area that it
  // covered or now covers.
  if (winRectInBoard(record->boardWindow, record->blockList, &r)) InvalidateRect(record->boardWindow, &r, 0);
  return 1;
}

// The blank last tab counts here, unlike in winCountBlockEntries.
int32_t winBlockListCount(DOCWINSTR* record) {
  BlockList* l = record && record->blockList ? ListOf(record->blockList) : nullptr;
  return l ? static_cast<int32_t>(l->entries.size()) : 0;
}

// The pointer belongs to the list and holds only until its entries are next changed or the list is
// destroyed. Null for an index out of range.
const char16_t* winBlockListText(DOCWINSTR* record, int32_t index) {
  BlockList* l = record && record->blockList ? ListOf(record->blockList) : nullptr;
  if (!l || index < 0 || static_cast<size_t>(index) >= l->entries.size()) return nullptr;
  return l->entries[static_cast<size_t>(index)].c_str();
}

int32_t winBlockListSelection(DOCWINSTR* record) {
  BlockList* l = record && record->blockList ? ListOf(record->blockList) : nullptr;
  return l ? l->selected : -1;
}

namespace {

// Adds the entries of every layout; selects the view's current cell.
void AddEntries(DOCWINSTR* r) {
  LAYOUTSETSTR* set = r->layoutSet;
  VIEWSTR* v = ViewOf(r);
  // The index counts along with the kListAdd messages and matches the list's positions only
  // because the callers clear the list first.
  int32_t index = 0, current = -1;
  for (int32_t i = 0; i == 0 || i < set->layoutCount; ++i) {
    for (int32_t j = 0; j < stkBlockCount(set, i); ++j) {
      if (stkBlockHidden(set, j, i)) continue;
      for (int32_t k = 0; k < stkLayoutSides(set, i); ++k) {
        if (stkBlockSidePrintable(set, j, i, k)) continue;
        char16_t text[kEntryChars] = {};
        winFormatBlockName(set, i, j, k, text, kEntryChars);
        winBlockListMessage(r, kListAdd, 0, reinterpret_cast<LPARAM>(text));
        if (v && v->layout == i && v->block == j && v->side == k) current = index;
        ++index;
      }
    }
    // Sent after the layout's entries are in, since the list ignores an index it does not have
    // yet. When the view's cell has no entry, nothing is sent and the list stays without a
    // selection.
    if (current >= 0) winBlockListMessage(r, kListSelect, static_cast<WPARAM>(current), 0);
  }
  // The last entry, a blank tab, opens the project's label types.
  if (v && mfLayoutAllowsArrange(v, set)) {
    static const char16_t kManage[] = u" ";
    winBlockListMessage(r, kListAdd, 0, reinterpret_cast<LPARAM>(kManage));
    const LPARAM theme = static_cast<LPARAM>(winThemeControl(WIN_PART_MANAGE_TAB));
    // By now the index equals the number of block entries, which is the position of the tab just
    // added.
    winBlockListMessage(r, kListEntryTheme, static_cast<WPARAM>(index), theme);
    winBlockListMessage(r, kListEntryTheme2, static_cast<WPARAM>(index), theme);
  }
}

}  // namespace

// Can be called again: windows that exist are kept and only missing ones are made, while the
// list's entries are always filled anew. Gives 1 without a layout set, where there is nothing to
// show, and 0 when the list window cannot be made.
int32_t winBuildLeftPanel(DOCWINSTR* record) {
  if (!record) return 0;
  std::fill(std::begin(record->panelValues), std::end(record->panelValues), -1);
  if (!record->layoutSet) return 1;
  HWND board = record->boardWindow;
  RECT area{};
  winGetBlockArea(board, &area);
  RegisterListClass();
  if (!record->blockList)
    record->blockList = gxCreateWindow(kBlockListClass, u"", WS_CHILD | WS_VISIBLE | 0x4000002u, &area, board,
                                       WIN_ID_BLOCK_LIST, gxGetAppRes(), nullptr);
  if (!record->blockList) return 0;
  // Both start as the block area, which is what the buttons get when the folder is off and the two
  // calls below leave them alone.
  RECT options = area, caption = area;
  OptionsRect(record, board, &options);
  CaptionRect(record, board, &caption);
  if (!record->optionsButton) {
    record->optionsButton = MakeButton(board, WIN_ID_OPTIONS, nullptr, 0x50000080u, options);
    SendMessage(record->optionsButton, kButtonTheme, static_cast<WPARAM>(winThemeControl(WIN_PART_DOCOPTIONS)), 0);
    SendMessage(record->optionsButton, kButtonTip, 1, kStrProjectOptions);
    SendMessage(record->optionsButton, kButtonDropDown, 0, 1);
  }
  if (!record->marginsButton) {
    const int32_t on = gxGetCfgInt(u"BCPlumerix", u"UnprintableRegion", 0);
    const std::u16string text = Load(on ? kStrMarginsOn : kStrMarginsOff);
    // Made hidden and with an empty rectangle: its place depends on the view frame and is set by
    // winPlaceMarginsButtons, and win::RefreshMarginButtons shows it when the current block needs
    // it.
    record->marginsButton = MakeButton(board, WIN_ID_MARGINS, text.c_str(), 0x40000280u, RECT{});
    SendMessage(record->marginsButton, kButtonTheme, static_cast<WPARAM>(winThemeControl(WIN_PART_UNPRINTABLE)), 0);
  }
  if (!record->marginsHelpButton) {
    record->marginsHelpButton = MakeButton(board, WIN_ID_MARGINS_HELP, nullptr, 0x40000082u, RECT{});
    SendMessage(record->marginsHelpButton, kButtonTheme,
                static_cast<WPARAM>(winThemeControl(WIN_PART_UNPRINTABLE_HELP)), 0);
  }
  if (!record->captionButton) record->captionButton = MakeButton(board, WIN_ID_CAPTION, nullptr, 0x50000280u, caption);
  if (!record->stockButton) {
    record->stockButton = MakeButton(board, WIN_ID_STOCK_BUTTON, nullptr, 0x50000080u, caption);
    SendMessage(record->stockButton, kButtonTheme, static_cast<WPARAM>(winThemeControl(WIN_PART_STOCKLABELBUTTON)),
                0);
  }
  // Redraw stays off from here until the entries are in, so the list is not painted half filled.
  winBlockListMessage(record, kListRedraw, 0, 0);
  winBlockListMessage(record, kListBrush, 0, reinterpret_cast<LPARAM>(winBoardHighlightBrush()));
  winBlockListMessage(record, kListClear, 0, 0);
  AddEntries(record);
  winBlockListMessage(record, kListRedraw, 1, 0);
  // Noted together with the sheet frame below; winGetFolderFrame compares this count to decide
  // whether that frame still holds.
  record->layoutSet->folderEntries = winCountBlockEntries(record->layoutSet, -1);
  RECT frame = area;
  winGetSheetFrameRect(record, &frame);
  record->sheetFrame = frame;
  winUpdatePanelCaption(record);
  return 1;
}

// Refills an existing list without making any windows. With redraw 0 the list's redraw stays
// switched off and its repaint is left to the caller.
int32_t winFillBlockList(DOCWINSTR* record, int32_t redraw) {
  if (!record || !record->layoutSet || !record->blockList) return 1;
  winBlockListMessage(record, kListRedraw, 0, 0);
  winBlockListMessage(record, kListClear, 0, 0);
  AddEntries(record);
  winUpdatePanelCaption(record);
  if (redraw) winBlockListMessage(record, kListRedraw, 1, 0);
  record->layoutSet->folderEntries = winCountBlockEntries(record->layoutSet, -1);
  // The folder setting may have changed since the list was made, so its visibility is brought in
  // line at each fill.
  winShowBlockList(record, winBlockFolderOn());
  RECT area{};
  winGetBlockArea(record->boardWindow, &area);
  winGetSheetFrameRect(record, &area);
  record->sheetFrame = area;
  return 1;
}

// The caption button shows the stock's name when the block has one, the prompt to select a
// template when it has only a type, and is empty and disabled when it has neither.
int32_t winUpdatePanelCaption(DOCWINSTR* record) {
  if (!record || !record->captionButton || !record->layoutSet) return 0;
  VIEWSTR* v = ViewOf(record);
  if (!v) return 0;
  LAYOUTSETSTR* set = record->layoutSet;
  BLOCKSTR* block = mfBlock(set, v->layout, v->block);
  if (!block) return 0;
  std::u16string caption;
  int32_t enable = 1;
  if (block->stockRef[0]) {
    char16_t name[257] = {};
    stkStockName(set, block->stockRef, name, 256);
    caption = name;
  } else if (const char16_t* type = stkBlockTypeName(set, v->block, v->layout); type && type[0]) {
    caption = Load(kStrSelectTemplate);
  } else {
    enable = 0;
  }
  SetWindowText(record->captionButton, caption.c_str());
  EnableWindow(record->captionButton, enable);
  // Placed after the text is set, because PlaceCaption lets the button adjust its rectangle and
  // should do so with the new text.
  PlaceCaption(record);
  for (HWND b : {record->optionsButton, record->marginsButton, record->marginsHelpButton})
    if (b) InvalidateRect(b, nullptr, 1);
  return 1;
}

// The list takes the whole block area and the buttons lie on top of it. With the folder off, the
// options button and the caption keep their last places.
int32_t winLayoutLeftPanel(DOCWINSTR* record) {
  if (!record || !record->blockList) return 0;
  HWND board = record->boardWindow;
  RECT area{};
  winGetBlockArea(board, &area);
  Move(record->blockList, area);
  RECT options = area;
  if (OptionsRect(record, board, &options)) Move(record->optionsButton, options);
  PlaceCaption(record);
  RECT frame = area;
  winGetSheetFrameRect(record, &frame);
  record->sheetFrame = frame;
  return 0;
}

void winPlaceMarginsButtons(DOCWINSTR* record) {
  if (!record || !record->viewFrame) return;
  RECT base{}, area{};
  winRectInBoard(record->boardWindow, record->viewFrame, &base);
  winGetBlockArea(record->boardWindow, &area);
  // The base takes its left, top and bottom from the view frame but its right edge from the block
  // area, so a button measured from the right lines up with the folder.
  base.right = area.right;
  RECT margins{}, help{};
  MarginsRects(record->boardWindow, base, &margins, &help);
  Move(record->marginsButton, margins);
  Move(record->marginsHelpButton, help);
}

// Only the list goes; its record is freed in WM_DESTROY. The cleared handle makes
// winEnsureBoardPanels build a new list, while the buttons stay and are used again.
int32_t winDestroyLeftPanel(DOCWINSTR* record) {
  if (!record) return 0;
  if (record->blockList) DestroyWindow(record->blockList);
  record->blockList = HWND();
  return 1;
}

// Takes each window's rectangle as relative to its parent and adds the origins of the parents
// between the child and the board, the board's own left out. A child at 10, 20 in a frame at 100,
// 50 on the board comes out at 110, 70. For a window that no longer exists the result is 0 and the
// rectangle is untouched.
int32_t winRectInBoard(HWND board, HWND child, RECT* out) {
  if (!out || !IsWindow(child)) return 0;
  RECT r{};
  GetWindowRect(child, &r);
  for (HWND p = GetParent(child); p && p != board; p = GetParent(p)) {
    RECT pr{};
    GetWindowRect(p, &pr);
    r.left += pr.left;
    r.right += pr.left;
    r.top += pr.top;
    r.bottom += pr.top;
  }
  *out = r;
  return 1;
}

// ---------------------------------------------------------------------------
// Panels and re-layout.

void winEnsureBoardPanels(DOCWINSTR* record) {
  if (!record) return;
  if (record->layoutSet) {
    if (!IsWindow(record->tabHost)) appCreateLeftPanel(record);
    if (!record->propertyPanelDialog) mfPanelLayout(record);
    if (!record->blockList) {
      // A new folder is filled as it is made; it shows as the settings say.
      winBuildLeftPanel(record);
      winShowBlockList(record, winBlockFolderOn());
    }
    if (!record->designBar) {
      winCreateDesignBar(record);
      winUpdateDesignBar(record);
    }
  }
  mfPanelRefresh(record);
  // The panel host comes first because the block area and the design bar strip both start from the
  // panel width it settles.
  appLayoutPanelHost(record);
  winLayoutLeftPanel(record);
  winLayoutDesignBar(record);
}

void winUpdateBoardHeight(HWND board) {
  DOCWINSTR* r = winGetDocWin(board);
  if (!r) return;
  winEnsureBoardPanels(r);
  RECT c{};
  winGetBoardClientRect(board, &c);
  r->boardHeight = c.bottom - c.top;
}

void winRelayoutBoard(HWND board, uint32_t message, WPARAM wParam) {
  DOCWINSTR* r = winGetDocWin(board);
  if (!r) return;
  // The panels are made and placed on a size change, on the first pass that is not held, and on a
  // relayout message that asks for it with wParam. Other passes skip this and only place the view
  // and repaint.
  if (message == WM_SIZE || (!r->layoutHold && !r->laidOut) || (message == WIN_MSG_RELAYOUT && wParam)) {
    // The panels made here are placed by the rest of this pass: a new left
    // panel's width asks for no layout of its own.
    const int32_t placing = r->placingPanels;
    r->placingPanels = 1;
    winUpdateBoardHeight(board);
    r->placingPanels = placing;
    if (!r->layoutHold && !r->laidOut) r->laidOut = 1;
  }
  // A held board still gets its panels on a size change, but the view and the painting wait for a
  // later pass.
  if (r->layoutHold) return;
  if (LeftPanelWidth(r) || PropertyPanelHeight(r)) mfPanelRect(r);
  if (r->viewFrame) SendMessage(r->viewFrame, WIN_MSG_RELAYOUT, 0, 0);
  RECT sheet{};
  winGetSheetArea(board, &sheet);
  const RECT& last = r->lastSheetArea;
  // When the sheet area has moved or changed size, the surroundings have to be painted too;
  // otherwise repainting the sheet is enough.
  if (sheet.left != last.left || sheet.top != last.top || sheet.right != last.right || sheet.bottom != last.bottom) {
    r->lastSheetArea = sheet;
    InvalidateRect(board, nullptr, 0);
  } else {
    InvalidateRect(board, &sheet, 0);
  }
  // Last, because these buttons are placed from the view frame, which the relayout message above
  // may have moved.
  winPlaceMarginsButtons(r);
}

void win::RefreshBlocks(VIEWSTR* view, int32_t layout) {
  DOCWINSTR* r = view && view->window ? winGetDocWin(view->window) : nullptr;
  if (!r || !r->boardWindow || !IsWindow(r->boardWindow)) return;
  // A negative layout means any; otherwise a change in a layout that the view does not show needs
  // no refresh.
  if (layout >= 0 && layout != view->layout) return;
  HWND board = r->boardWindow;
  InvalidateRect(board, nullptr, 1);
  SendMessage(board, WIN_MSG_RELAYOUT, 0, 0);
  // The relayout may not take the record away, but a board closed by a
  // handler of its messages leaves nothing to refresh.
  if (!IsWindow(board) || winGetDocWin(board) != r) return;
  winFillBlockList(r, 1);
  winUpdatePanelCaption(r);
  winUpdateDesignBar(r);
}

// ---------------------------------------------------------------------------
// The Safe Margins buttons.

void win::RefreshMarginButtons() {
  const int32_t on = gxGetCfgInt(u"BCPlumerix", u"UnprintableRegion", 0);
  const std::u16string text = Load(on ? kStrMarginsOn : kStrMarginsOff);
  for (DOCWINSTR* r = winNextDocWin(nullptr); r; r = winNextDocWin(r)) {
    if (!r->marginsButton) continue;
    SendMessage(r->marginsButton, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    const VIEWSTR* v = r->view;
    const BLOCKSTR* block = r->layoutSet && v ? mfBlock(r->layoutSet, v->layout, v->block) : nullptr;
    const int32_t show = block && block->crossesMargin ? SW_SHOW : SW_HIDE;
    ShowWindow(r->marginsButton, show);
    if (r->marginsHelpButton) ShowWindow(r->marginsHelpButton, show);
    // The window library paints what is invalid on its next pass.
    if (r->viewFrame) InvalidateRect(r->viewFrame, nullptr, 1);
  }
}

// Tells that the button exists, not that it is visible.
int32_t win::HasMarginsButton(VIEWSTR* view) {
  if (!view || !view->window) return 0;
  const DOCWINSTR* r = winGetDocWin(view->window);
  return r && r->marginsButton ? 1 : 0;
}
