// The tree-list control "GXHLISTCTL": the rows a tree list shows, filled by
// gxFillHList, with a current row, drawn in the library's look and
// operated by the mouse, the keys and the wheel.
#include "gxwin/hlistctl.h"

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "gxwin/controlpaint.h"
#include "gxwin/gdi.h"
#include "gxwin/keys.h"
#include "gxwin/windialog.h"
#include "internal.h"

namespace {

constexpr const char16_t* kClass = u"GXHLISTCTL";
// kSlotCount is the number of data slots the class is registered with, so a new slot goes before
// it.
enum : int32_t { kSlotState, kSlotCount };

struct Row {
  // Borrowed from the tree. The control's reference keeps the tree alive but not each item, so
  // after items are deleted the control must be filled again before its rows are used.
  GXHLISTITEM* item;
  int32_t depth;
};

struct ControlState {
  GXHLIST* tree = nullptr;  // one reference held while rows point into it
  std::vector<Row> rows;
  // An index into rows, not into the tree, with -1 for none; it has to be worked out anew whenever
  // the rows change.
  int32_t current = -1;
  int32_t top = 0;               // the first row shown
  int32_t first = -1, count = 0;  // the page the rows were filled with (first -1: all)
};

// The width of the two-line frame Paint draws; Area leaves it out on every side.
constexpr int32_t kEdge = 2;
constexpr COLORREF kWhite = 0xFFFFFF, kShadow = 0x808080, kDarkShadow = 0x404040;

ControlState* StateOf(HWND control) {
  if (!IsWindow(control)) return nullptr;
  char16_t name[16] = {};
  GetClassName(control, name, 16);
  // The class is checked before the slot is read, since another class may keep something else
  // there. The buffer holds the ten letters of the name and its end.
  if (!gxw::SameName(name, kClass)) return nullptr;
  return reinterpret_cast<ControlState*>(gxGetWindowData(control, kSlotState));
}

void Release(ControlState* s) {
  // The rows go first, because dropping the last reference frees the items they point to.
  s->rows.clear();
  gxFreeHList(s->tree);
  s->tree = nullptr;
}

void CollectRows(GXHLISTITEM* first, int32_t depth, std::vector<Row>* rows);
std::vector<Row> Rows(GXHLIST* tree, int32_t first, int32_t count);

void Fill(HDC dc, const RECT& r, COLORREF colour) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  if (HBRUSH b = gxCreateSolidBrush(colour)) {
    gxFillRect(dc, &r, b);
    gxDeleteBrush(b);
  }
}

RECT Area(HWND w) {
  RECT r{};
  GetClientRect(w, &r);
  // The limits stop a tiny control from giving an inverted area: a client width of 3 gives left 2
  // and right 2, not right 1.
  return RECT{r.left + kEdge, r.top + kEdge, std::max(r.right - kEdge, r.left + kEdge),
              std::max(r.bottom - kEdge, r.top + kEdge)};
}

int32_t Shown(HWND w) {
  const RECT a = Area(w);
  // Counts whole rows, so an area two and a half rows high gives 2. It is at least 1, which keeps
  // paging and scrolling moving in a very low control.
  return std::max<int32_t>((a.bottom - a.top) / GX_HLIST_ROW_HEIGHT, 1);
}

// Where row i's parts lie (the control's coordinates): its expander box
// and its text.
RECT ExpanderOf(HWND w, const ControlState& s, int32_t i) {
  const RECT a = Area(w);
  // Rows are placed relative to the first one shown, so row s.top lies at the top of the area. The
  // box is centred in its row and in the indent column of its depth.
  const int32_t y = a.top + (i - s.top) * GX_HLIST_ROW_HEIGHT + (GX_HLIST_ROW_HEIGHT - GX_HLIST_EXPANDER) / 2;
  const int32_t x = a.left + s.rows[static_cast<size_t>(i)].depth * GX_HLIST_INDENT +
                    (GX_HLIST_INDENT - GX_HLIST_EXPANDER) / 2;
  return RECT{x, y, x + GX_HLIST_EXPANDER, y + GX_HLIST_EXPANDER};
}
int32_t TextLeft(HWND w, const ControlState& s, int32_t i) {
  // The extra indent is the expander's column. It is left free for items without children too, so
  // texts of one depth line up.
  return Area(w).left + (s.rows[static_cast<size_t>(i)].depth + 1) * GX_HLIST_INDENT + 2;
}

void Paint(HWND w, const ControlState& s) {
  PAINTSTRUCT ps{};
  HDC dc = BeginPaint(w, &ps);
  if (!dc) return;
  RECT r{};
  GetClientRect(w, &r);
  const bool enabled = IsWindowEnabled(w) != 0, focused = GetFocus() == w;
  // Below 4 pixels the two lines of opposite sides would overlap, so the frame is left out.
  if (r.right - r.left >= 4 && r.bottom - r.top >= 4) {
    Fill(dc, RECT{r.left, r.top, r.right - 1, r.top + 1}, kShadow);
    Fill(dc, RECT{r.left, r.top, r.left + 1, r.bottom - 1}, kShadow);
    Fill(dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, kWhite);
    Fill(dc, RECT{r.right - 1, r.top, r.right, r.bottom}, kWhite);
    Fill(dc, RECT{r.left + 1, r.top + 1, r.right - 2, r.top + 2}, kDarkShadow);
    Fill(dc, RECT{r.left + 1, r.top + 1, r.left + 2, r.bottom - 2}, kDarkShadow);
  }
  const RECT a = Area(w);
  Fill(dc, a, gxGetSysColor(enabled ? GX_COLOR_WINDOW : GX_COLOR_BTNFACE));
  HFONT font = gxCreateUIFont(dc);
  HFONT old = font ? gxSelectFont(dc, font) : HFONT();
  GXTEXTMETRIC tm{};
  gxGetTextMetric(dc, &tm);
  const int32_t textHeight = tm.height > 0 ? tm.height : int32_t{GX_UI_FONT_HEIGHT};
  const int32_t oldAlign = gxSetTextAlign(dc, 0);
  const auto n = static_cast<int32_t>(s.rows.size());
  const COLORREF ink = gxGetSysColor(enabled ? GX_COLOR_WINDOWTEXT : GX_COLOR_GRAYTEXT);
  // One row more than fits whole is drawn, so a partly visible last row appears; its cell and text
  // are cut at the area's bottom.
  for (int32_t i = s.top; i < n && i < s.top + Shown(w) + 1; ++i) {
    const GXHLISTITEM* item = s.rows[static_cast<size_t>(i)].item;
    const int32_t y = a.top + (i - s.top) * GX_HLIST_ROW_HEIGHT;
    if (item->firstChild) {
      // The expander: a framed square with a minus, and a plus while shut.
      const RECT e = ExpanderOf(w, s, i);
      Fill(dc, e, gxGetSysColor(GX_COLOR_WINDOW));
      if (HBRUSH frame = gxCreateSolidBrush(kShadow)) {
        gxFrame(dc, &e, 1, 1, frame);
        gxDeleteBrush(frame);
      }
      const int32_t cx = (e.left + e.right) / 2, cy = (e.top + e.bottom) / 2;
      Fill(dc, RECT{e.left + 2, cy, e.right - 2, cy + 1}, ink);
      // The upright bar turns the minus into a plus.
      if (!(item->flags & GX_HLIST_OPENED)) Fill(dc, RECT{cx, e.top + 2, cx + 1, e.bottom - 2}, ink);
    }
    const int32_t left = TextLeft(w, s, i);
    std::u16string text = item->text ? item->text : u"";
    // Cut before measuring, so that the extent and the drawing use the same text.
    if (text.size() > 1024) text.resize(1024);
    SIZE size{};
    if (!text.empty()) gxGetTextExtent(dc, text.c_str(), static_cast<int32_t>(text.size()), &size);
    const RECT cell{left - 2, y, std::min<int32_t>(left + size.cx + 2, a.right), std::min(y + GX_HLIST_ROW_HEIGHT, a.bottom)};
    const bool current = i == s.current;
    // A disabled control still marks its current row, in grey and with the grey ink.
    if (current) Fill(dc, cell, enabled ? gxGetSysColor(GX_COLOR_HIGHLIGHT) : kShadow);
    gxSetTextColor(dc, current && enabled ? gxGetSysColor(GX_COLOR_HIGHLIGHTTEXT) : ink);
    const RECT clip{left, y, a.right, std::min(y + GX_HLIST_ROW_HEIGHT, a.bottom)};
    if (!text.empty() && clip.bottom > clip.top)
      gxExtTextOut(dc, left, y + (GX_HLIST_ROW_HEIGHT - textHeight) / 2, 4, &clip, text.c_str(),
                   static_cast<int32_t>(text.size()), nullptr);
    if (current && focused) gxDrawFocusRect(dc, &cell);
  }
  gxSetTextAlign(dc, oldAlign);
  if (font) {
    // The old font goes back first, because a font should not be deleted while it is selected in a
    // device context.
    gxSelectFont(dc, old);
    gxDeleteFont(font);
  }
  EndPaint(w, &ps);
}

void Notify(HWND w, uint16_t code) {
  HWND parent = GetParent(w);
  if (parent)
    SendMessage(parent, WM_COMMAND, MAKEWPARAM(static_cast<uint16_t>(gxGetWindowId(w)), code),
                static_cast<LPARAM>(w.id));
}

void ShowRow(HWND w, ControlState& s, int32_t i) {
  const int32_t rows = Shown(w), n = static_cast<int32_t>(s.rows.size());
  // Scrolls just far enough. With 10 rows, 4 shown and top at 0, going to row 6 gives top 3, which
  // shows rows 3 to 6. An i of -1 scrolls to nothing, but top is still brought into range.
  if (i >= 0 && i < s.top) s.top = i;
  else if (i >= s.top + rows) s.top = i - rows + 1;
  s.top = std::max(0, std::min(s.top, std::max(n - rows, 0)));
}

void MoveTo(HWND w, ControlState& s, int32_t i) {
  const auto n = static_cast<int32_t>(s.rows.size());
  if (n == 0) return;
  // Key handling relies on this limit and passes targets such as -1 or one past the end unchecked.
  i = std::max(0, std::min(i, n - 1));
  ShowRow(w, s, i);
  InvalidateRect(w, nullptr, 0);
  // Moving to the row already current brings it back into view but tells the parent nothing.
  if (i == s.current) return;
  // Stored before the notice, so a parent that asks for the current row in its handler gets the
  // new one.
  s.current = i;
  Notify(w, GX_HLN_CURRENT);
}

// Opens or shuts row i's item; the current row stays on its item (or on
// the item shut when it was inside it).
void Toggle(HWND w, ControlState& s, int32_t i) {
  GXHLISTITEM* item = s.rows[static_cast<size_t>(i)].item;
  if (!item->firstChild) return;
  // Remembered as an item, because row numbers shift once the rows are rebuilt.
  GXHLISTITEM* current = s.current >= 0 ? s.rows[static_cast<size_t>(s.current)].item : nullptr;
  item->flags = static_cast<uint16_t>(item->flags ^ GX_HLIST_OPENED);
  // When the item shut is the current one or an ancestor of it, the current row moves up to that
  // item, since its descendants are no longer listed.
  if (!(item->flags & GX_HLIST_OPENED))
    for (GXHLISTITEM* p = current; p; p = p->parent)
      if (p == item) current = item;
  try {
    // Cut to the same page as at the last fill, so opening an item can push later rows off the
    // page.
    s.rows = Rows(s.tree, s.first, s.count);
  } catch (...) {
    return;
  }
  const int32_t was = s.current;
  // Row 0 stands in when the page no longer holds the item looked for.
  s.current = s.rows.empty() ? -1 : 0;
  for (size_t k = 0; k < s.rows.size(); ++k)
    if (s.rows[k].item == current) s.current = static_cast<int32_t>(k);
  ShowRow(w, s, s.current);
  InvalidateRect(w, nullptr, 0);
  Notify(w, GX_HLN_OPENED);
  // Compares row numbers, not items. Opening row 1 with three shut children while row 2 is current
  // moves it to row 5, and the parent is told although the item is the same. IsWindow comes first,
  // because s is gone if the first notice destroyed the control.
  if (IsWindow(w) && s.current != was) Notify(w, GX_HLN_CURRENT);
}

int32_t RowOf(const std::vector<Row>& rows, const GXHLISTITEM* item) {
  for (size_t k = 0; k < rows.size(); ++k)
    if (rows[k].item == item) return static_cast<int32_t>(k);
  // Also the answer for a top-level item's null parent, as no row holds a null item.
  return -1;
}

LRESULT Operate(HWND w, ControlState& s, uint32_t message, WPARAM wParam, LPARAM lParam) {
  const auto n = static_cast<int32_t>(s.rows.size());
  switch (message) {
    case WM_PAINT:
      Paint(w, s);
      return 0;
    case WM_ERASEBKGND:
      // Paint covers the whole area itself; erasing first would only add flicker.
      return 1;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE:
      InvalidateRect(w, nullptr, 0);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      if (!IsWindowEnabled(w)) return 0;
      if (GetFocus() != w) SetFocus(w);
      const RECT a = Area(w);
      // The signed casts keep coordinates left of or above the control negative.
      const int32_t x = static_cast<int16_t>(LOWORD(lParam)), y = static_cast<int16_t>(HIWORD(lParam));
      if (y < a.top || y >= a.bottom) return 0;
      const int32_t i = s.top + (y - a.top) / GX_HLIST_ROW_HEIGHT;
      if (i >= n) return 0;
      // The expander's slot opens or shuts; elsewhere the row becomes the
      // current one, and a double click on it also opens or shuts it.
      const int32_t slot = a.left + s.rows[static_cast<size_t>(i)].depth * GX_HLIST_INDENT;
      // The whole indent column answers, not just the drawn box. For an item without children a
      // click there selects the row.
      if (x >= slot && x < slot + GX_HLIST_INDENT && s.rows[static_cast<size_t>(i)].item->firstChild) {
        Toggle(w, s, i);
        return 0;
      }
      MoveTo(w, s, i);
      if (message == WM_LBUTTONDBLCLK && IsWindow(w)) {
        Notify(w, GX_HLN_DBLCLK);
        // The notices may have destroyed the control or refilled it with fewer rows, so both are
        // checked again.
        if (IsWindow(w) && i < static_cast<int32_t>(s.rows.size())) Toggle(w, s, i);
      }
      return 0;
    }
    case WM_MOUSEWHEEL: {
      // One wheel notch is 120. A turn of 240 scrolls six rows up, and one of 60 rounds to
      // nothing. The current row stays where it is, even out of view.
      const int32_t notches = static_cast<int16_t>(HIWORD(wParam)) / 120;
      s.top = std::max(0, std::min(s.top - 3 * notches, std::max(n - Shown(w), 0)));
      InvalidateRect(w, nullptr, 0);
      return 0;
    }
    case WM_KEYDOWN: {
      if (!IsWindowEnabled(w)) return 0;
      // A page is one row less than is shown, so a row of the old view stays in sight: 10 shown
      // rows move by 9.
      const int32_t at = s.current < 0 ? 0 : s.current, page = std::max(Shown(w) - 1, 1);
      switch (wParam) {
        case GX_VK_UP: MoveTo(w, s, at - 1); return 0;
        // With no current row the first press picks row 0, where at + 1 would skip it.
        case GX_VK_DOWN: MoveTo(w, s, s.current < 0 ? 0 : at + 1); return 0;
        case GX_VK_PRIOR: MoveTo(w, s, at - page); return 0;
        case GX_VK_NEXT: MoveTo(w, s, at + page); return 0;
        case GX_VK_HOME: MoveTo(w, s, 0); return 0;
        case GX_VK_END: MoveTo(w, s, n - 1); return 0;
        case GX_VK_RIGHT:
        case GX_VK_LEFT: {
          if (s.current < 0) return 0;
          GXHLISTITEM* item = s.rows[static_cast<size_t>(s.current)].item;
          // The flag alone is not enough: an item that has lost its children may still carry it.
          const bool opened = (item->flags & GX_HLIST_OPENED) && item->firstChild;
          // An opened item's first child is the row right after it, so Right only steps one row
          // on. On the last row of a page the limit in MoveTo keeps it in place.
          if (wParam == GX_VK_RIGHT) {
            // Open a shut item; in an open one go to its first child.
            if (item->firstChild && !opened) Toggle(w, s, s.current);
            else if (opened) MoveTo(w, s, s.current + 1);
          } else if (opened) {
            Toggle(w, s, s.current);
          } else if (const int32_t up = RowOf(s.rows, item->parent); up >= 0) {
            // Reached only if the parent is among the rows; on a later page it may be cut off, and
            // Left then does nothing.
            MoveTo(w, s, up);
          }
          return 0;
        }
        default:
          gxDialogKey(GetParent(w), message, wParam);
          return 0;
      }
    }
    case WM_SYSKEYDOWN:
      gxDialogKey(GetParent(w), message, wParam);
      return 0;
    default:
      return DefWindowProc(w, message, wParam, lParam);
  }
}

LRESULT ControlProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      auto* s = new (std::nothrow) ControlState;
      // Answering -1 to WM_CREATE makes the window's creation fail, so no control is left without
      // its state.
      if (!s) return -1;
      gxSetWindowData(window, kSlotState, reinterpret_cast<intptr_t>(s));
      return 0;
    }
    case WM_DESTROY: {
      // The slot is emptied before the state is freed, so a later message finds null and gets the
      // default handling.
      auto* s = reinterpret_cast<ControlState*>(gxSetWindowData(window, kSlotState, 0));
      if (s) {
        Release(s);
        delete s;
      }
      return 0;
    }
    case GX_HLM_SETCURRENT: {
      auto* s = reinterpret_cast<ControlState*>(gxGetWindowData(window, kSlotState));
      if (!s) return -1;
      const int32_t previous = s->current;
      const auto row = static_cast<intptr_t>(wParam);
      // A row out of range, such as -1, clears the current row. Unlike MoveTo this sends no
      // notice, so a parent can call it from its own handler without an echo.
      s->current = (row >= 0 && row < static_cast<intptr_t>(s->rows.size())) ? static_cast<int32_t>(row) : -1;
      ShowRow(window, *s, s->current);
      InvalidateRect(window, nullptr, 0);
      return previous;
    }
    case GX_HLM_GETCURRENT: {
      auto* s = reinterpret_cast<ControlState*>(gxGetWindowData(window, kSlotState));
      return s ? s->current : -1;
    }
    default: {
      auto* s = reinterpret_cast<ControlState*>(gxGetWindowData(window, kSlotState));
      // Messages that arrive before WM_CREATE or after WM_DESTROY have no state to work on.
      if (!s) return DefWindowProc(window, message, wParam, lParam);
      return Operate(window, *s, message, wParam, lParam);
    }
  }
}

// The shown rows from the tree's first item: every item of a level, and
// after an opened item its children. The depth is kept within a bound so a
// tree deeper than any real catalogue cannot exhaust the stack.
void CollectRows(GXHLISTITEM* first, int32_t depth, std::vector<Row>* rows) {
  for (GXHLISTITEM* e = first; e; e = e->nextSibling) {
    rows->push_back(Row{e, depth});
    // The root level has depth 0, so rows down to depth 256 are listed and the children of those
    // are not.
    if ((e->flags & GX_HLIST_OPENED) && e->firstChild && depth < 256) CollectRows(e->firstChild, depth + 1, rows);
  }
}

// The rows the tree shows now, cut to the page the control was filled
// with.
std::vector<Row> Rows(GXHLIST* tree, int32_t first, int32_t count) {
  std::vector<Row> rows;
  if (tree) CollectRows(gxGetHListRoot(tree), 0, &rows);
  // A negative first means all rows.
  if (first >= 0) {
    // Both ends are limited to the rows there are: of 10 rows, first 8 and count 5 give rows 8 and
    // 9, and first 12 gives none.
    const size_t from = std::min(rows.size(), static_cast<size_t>(first));
    const size_t to = std::min(rows.size(), from + static_cast<size_t>(count));
    rows = std::vector<Row>(rows.begin() + static_cast<ptrdiff_t>(from), rows.begin() + static_cast<ptrdiff_t>(to));
  }
  return rows;
}

HWND FindControl(HWND window, int32_t controlId) {
  int32_t count = 0;
  const HWND* children = gxGetChildren(window, &count);
  if (!children) return HWND{};
  for (int32_t i = 0; i < count; ++i)
    if (gxGetWindowId(children[i]) == controlId) return children[i];
  return HWND{};
}

int32_t Fill(GXHLIST* tree, HWND window, int32_t controlId, int32_t first, int32_t count) {
  if (!IsWindow(window)) return -1;
  const HWND control = FindControl(window, controlId);
  ControlState* s = StateOf(control);
  if (!s) return -1;
  try {
    // Built before the control's state is touched, so running out of memory here changes nothing.
    std::vector<Row> rows = Rows(tree, first, count);
    // The new tree is taken before the old one is let go: both may be one.
    if (tree) gxHListAddRef(tree);
    Release(s);
    s->tree = tree;
    s->rows = std::move(rows);
    s->first = first;
    s->count = count;
  } catch (...) {
    return -1;  // no memory for the rows: the control keeps what it showed
  }
  const auto n = static_cast<int32_t>(s->rows.size());
  // The row number is kept, not the item: with row 7 current, a new list of 5 rows starts at row
  // 0. The parent is not told; it learns only the row count from the result.
  if (s->current < 0 || s->current >= n) s->current = n > 0 ? 0 : -1;
  // For an empty list n - 1 is -1, and the outer limit brings top back to 0.
  s->top = std::max(0, std::min(s->top, n - 1));
  InvalidateRect(control, nullptr, 1);
  return n;
}

}  // namespace

BOOL gxRegisterHListControlClass() {
  // Makes a repeated call harmless: the class is registered once and later calls answer 1.
  if (gxClassExists(kClass)) return 1;
  GXWNDCLASS cls{0, ControlProc, kSlotCount, gxSysRes(), kClass};
  return gxRegisterClass(&cls);
}

int32_t gxFillHList(GXHLIST* tree, HWND window, int32_t controlId) { return Fill(tree, window, controlId, -1, 0); }

int32_t gxFillHListExt(GXHLIST* tree, HWND window, int32_t controlId, int32_t first, int32_t count) {
  // A negative first is refused because Fill takes -1 to mean every row.
  if (first < 0 || count < 0) return -1;
  return Fill(tree, window, controlId, first, count);
}

int32_t gxHListControlRowCount(HWND control) {
  ControlState* s = StateOf(control);
  return s ? static_cast<int32_t>(s->rows.size()) : 0;
}

GXHLISTITEM* gxHListControlRow(HWND control, int32_t row, int32_t* depth) {
  ControlState* s = StateOf(control);
  if (!s || row < 0 || row >= static_cast<int32_t>(s->rows.size())) return nullptr;
  // Written only when the row exists, so on a null result the caller's value is unchanged.
  if (depth) *depth = s->rows[static_cast<size_t>(row)].depth;
  return s->rows[static_cast<size_t>(row)].item;
}
