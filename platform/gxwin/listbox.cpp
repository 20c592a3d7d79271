// The standard list box "LISTBOX" and combo box "COMBOBOX" (see
// include/gxwin/listbox.h): their entries, choice, caret and scrolling,
// their drawing in the library's look and their operation by the mouse,
// the keys and the wheel. A combo box's open list is a top-level pop-up
// window of its own class drawn from the combo box's entries; the editable
// kinds type into a text box of their own, a child over their field.
#include "gxwin/listbox.h"

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "gxwin/controlpaint.h"
#include "gxwin/edit.h"
#include "gxwin/gdi.h"
#include "gxwin/keys.h"
#include "gxwin/scrollbar.h"
#include "gxwin/windialog.h"
#include "internal.h"

namespace {

constexpr char16_t kListClass[] = u"LISTBOX";
constexpr char16_t kComboClass[] = u"COMBOBOX";
constexpr char16_t kPopupClass[] = u"GXCOMBOLBOX";
constexpr uint32_t kF4 = 0x73, kSpace = 0x20;
constexpr size_t kMaxText = 4096;
constexpr COLORREF kWhite = 0xFFFFFF, kShadow = 0x808080, kDarkShadow = 0x404040;
constexpr uintptr_t kMkShift = 0x0004, kMkControl = 0x0008;
constexpr int32_t kEdge = 2;  // the sunken edge round a list and a field

struct Entry {
  std::u16string text;
  uintptr_t data = 0;
  bool chosen = false;
};

// The entries of a list box or a combo box and where the keys stand.
struct Model {
  std::vector<Entry> entries;
  int32_t caret = -1;   // the entry the keys move from
  int32_t anchor = -1;  // where a Shift run starts
  int32_t top = 0;      // the first row shown
  int32_t rowHeight = GX_LIST_ROW_HEIGHT;
  bool strings = true;  // entries have texts (else only their data)
  bool sorted = false;
  std::u16string typed;  // the prefix typed so far
  uint32_t typedAt = 0;
};

int32_t Count(const Model& m) { return static_cast<int32_t>(m.entries.size()); }
bool Valid(const Model& m, intptr_t i) { return i >= 0 && i < Count(m); }

int32_t FirstChosen(const Model& m) {
  for (int32_t i = 0; i < Count(m); ++i)
    if (m.entries[static_cast<size_t>(i)].chosen) return i;
  return -1;
}

char16_t Fold(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

int32_t Compare(const std::u16string& a, const std::u16string& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i)
    if (Fold(a[i]) != Fold(b[i])) return Fold(a[i]) < Fold(b[i]) ? -1 : 1;
  return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

bool Begins(const std::u16string& text, const std::u16string& prefix) {
  if (prefix.size() > text.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (Fold(text[i]) != Fold(prefix[i])) return false;
  return true;
}

std::u16string TextOf(LPARAM lParam) {
  const auto* p = reinterpret_cast<const char16_t*>(lParam);
  std::u16string s;
  for (; p && *p && s.size() < kMaxText; ++p) s.push_back(*p);
  return s;
}

// Adds an entry at `at` (-1 the end; a sorted list finds its place):
// its index, LB_ERR or LB_ERRSPACE.
intptr_t Insert(Model& m, intptr_t at, LPARAM lParam, bool byAdd) {
  if (Count(m) >= GX_LIST_MAX_ENTRIES) return LB_ERRSPACE;
  if (m.strings && !lParam) return LB_ERR;
  Entry e;
  if (m.strings) e.text = TextOf(lParam);
  else e.data = static_cast<uintptr_t>(lParam);
  if (byAdd && m.sorted && m.strings) {
    at = 0;
    while (at < Count(m) && Compare(m.entries[static_cast<size_t>(at)].text, e.text) <= 0) ++at;
  } else if (at < 0 || at > Count(m)) {
    if (at != -1 && !byAdd) return LB_ERR;
    at = Count(m);
  }
  m.entries.insert(m.entries.begin() + at, std::move(e));
  if (m.caret >= at) ++m.caret;
  if (m.anchor >= at) ++m.anchor;
  return at;
}

intptr_t Delete(Model& m, intptr_t at) {
  if (!Valid(m, at)) return LB_ERR;
  m.entries.erase(m.entries.begin() + at);
  auto shift = [&](int32_t& i) {
    if (i > at) --i;
    else if (i == at) i = std::min<int32_t>(i, Count(m) - 1);
  };
  shift(m.caret);
  shift(m.anchor);
  m.top = std::max(0, std::min(m.top, Count(m) - 1));
  return Count(m);
}

void Reset(Model& m) {
  m.entries.clear();
  m.caret = m.anchor = -1;
  m.top = 0;
}

// The entry after `after` (wrapping round) whose text begins with, or is,
// `text`; -1 for none.
int32_t Find(const Model& m, intptr_t after, const std::u16string& text, bool exact) {
  const int32_t n = Count(m);
  if (!m.strings || n == 0) return -1;
  const int32_t from = after >= 0 && after < n ? static_cast<int32_t>(after) + 1 : 0;
  for (int32_t k = 0; k < n; ++k) {
    const int32_t i = (from + k) % n;
    const std::u16string& t = m.entries[static_cast<size_t>(i)].text;
    if (exact ? Compare(t, text) == 0 : Begins(t, text)) return i;
  }
  return -1;
}

// The entry a typed character leads to from `from`: the prefix typed so
// far grows while the characters come quickly; the same letter typed again
// goes on to the next entry that begins with it.
int32_t TypeToFind(Model& m, char16_t c, int32_t from) {
  const uint32_t now = GetTickCount();
  if (m.typed.empty() || now - m.typedAt > static_cast<uint32_t>(GX_LIST_TYPE_MS)) m.typed.clear();
  m.typedAt = now;
  m.typed.push_back(c);
  const bool repeat =
      m.typed.size() > 1 && std::all_of(m.typed.begin(), m.typed.end(), [&](char16_t t) { return Fold(t) == Fold(c); });
  if (m.typed.size() > 1 && !repeat) {
    // A longer prefix may still fit the entry the keys stand on.
    if (Valid(m, from) && Begins(m.entries[static_cast<size_t>(from)].text, m.typed)) return from;
    return Find(m, from, m.typed, false);
  }
  return Find(m, from, std::u16string(1, c), false);
}

// The entry a movement key leads to from `from`, `page` rows a page; -1
// when the key moves nothing.
int32_t Moved(const Model& m, WPARAM key, int32_t from, int32_t page) {
  const int32_t n = Count(m);
  if (n == 0) return -1;
  const int32_t step = std::max(page - 1, 1);
  switch (key) {
    case GX_VK_UP:
    case GX_VK_LEFT:
      return from < 0 ? 0 : std::max(from - 1, 0);
    case GX_VK_DOWN:
    case GX_VK_RIGHT:
      return from < 0 ? 0 : std::min(from + 1, n - 1);
    case GX_VK_PRIOR:
      return std::max((from < 0 ? 0 : from) - step, 0);
    case GX_VK_NEXT:
      return std::min((from < 0 ? 0 : from) + step, n - 1);
    case GX_VK_HOME:
      return 0;
    case GX_VK_END:
      return n - 1;
    default:
      return -1;
  }
}

// Keeps entry i in the `rows` rows shown.
void ShowEntry(Model& m, int32_t i, int32_t rows) {
  if (i < 0) return;
  if (i < m.top) m.top = i;
  else if (i >= m.top + rows) m.top = i - rows + 1;
  m.top = std::max(0, std::min(m.top, std::max(Count(m) - rows, 0)));
}

void ScrollBy(Model& m, int32_t delta, int32_t rows) {
  m.top = std::max(0, std::min(m.top + delta, std::max(Count(m) - rows, 0)));
}

// ---- drawing ----

void Fill(HDC dc, const RECT& r, COLORREF colour) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  if (HBRUSH b = gxCreateSolidBrush(colour)) {
    gxFillRect(dc, &r, b);
    gxDeleteBrush(b);
  }
}

void Edge(HDC dc, const RECT& r, COLORREF topLeft, COLORREF bottomRight) {
  Fill(dc, RECT{r.left, r.top, r.right - 1, r.top + 1}, topLeft);
  Fill(dc, RECT{r.left, r.top, r.left + 1, r.bottom - 1}, topLeft);
  Fill(dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, bottomRight);
  Fill(dc, RECT{r.right - 1, r.top, r.right, r.bottom}, bottomRight);
}

// The sunken edge of a list or a field, two pixels wide, round r.
void Sunken(HDC dc, const RECT& r) {
  if (r.right - r.left < 4 || r.bottom - r.top < 4) return;
  Edge(dc, r, kShadow, kWhite);
  Edge(dc, RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, kDarkShadow, gxGetSysColor(GX_COLOR_BTNFACE));
}

// A text in the UI font at the left of a cell, centred on its height.
void CellText(HDC dc, const RECT& cell, const std::u16string& text, COLORREF ink) {
  if (text.empty() || cell.right <= cell.left) return;
  HFONT font = gxCreateUIFont(dc);
  if (!font) return;
  HFONT old = gxSelectFont(dc, font);
  GXTEXTMETRIC tm{};
  gxGetTextMetric(dc, &tm);
  const int32_t h = tm.height > 0 ? tm.height : int32_t{GX_UI_FONT_HEIGHT};
  gxSetTextColor(dc, ink);
  const int32_t oldAlign = gxSetTextAlign(dc, 0);
  gxExtTextOut(dc, cell.left + 2, cell.top + (cell.bottom - cell.top - h) / 2, 4, &cell, text.c_str(),
               static_cast<int32_t>(text.size()), nullptr);
  gxSetTextAlign(dc, oldAlign);
  gxSelectFont(dc, old);
  gxDeleteFont(font);
}

struct OwnerDraw {
  HWND control;    // the control the rows belong to
  uint32_t type;   // ODT_LISTBOX or ODT_COMBOBOX; 0 when the library draws
};

void DrawByOwner(const OwnerDraw& od, HDC dc, const RECT& cell, int32_t index, uintptr_t data, uint32_t state) {
  HWND owner = GetParent(od.control);
  if (!owner) return;
  DRAWITEMSTRUCT d{};
  d.CtlType = od.type;
  d.CtlID = static_cast<uint32_t>(gxGetWindowId(od.control));
  d.itemID = static_cast<uint32_t>(index);
  d.itemAction = ODA_DRAWENTIRE;
  d.itemState = state;
  d.hwndItem = od.control;
  d.hDC = dc;
  d.rcItem = cell;
  d.itemData = data;
  SendMessage(owner, WM_DRAWITEM, static_cast<WPARAM>(d.CtlID), reinterpret_cast<LPARAM>(&d));
}

// A row's text in columns: its cells, split at tabs, each in its column
// (the last cell keeps what is left of the row).
void ColumnText(HDC dc, const RECT& cell, const std::u16string& text, const std::vector<int32_t>& columns,
                COLORREF ink) {
  int32_t x = cell.left;
  size_t from = 0;
  for (size_t c = 0; c < columns.size() && x < cell.right; ++c) {
    const size_t tab = text.find(u'\t', from);
    const std::u16string part = text.substr(from, tab == std::u16string::npos ? std::u16string::npos : tab - from);
    const int32_t right = c + 1 == columns.size() ? cell.right : std::min(cell.right, x + columns[c]);
    CellText(dc, RECT{x, cell.top, right - 2, cell.bottom}, part, ink);
    if (tab == std::u16string::npos) break;
    from = tab + 1;
    x += columns[c];
  }
}

// The rows of a list inside `area`: from m.top down; an entry shows chosen
// when it is (highlight -2) or when it is the entry `highlight`; the caret
// entry gets the focus rectangle when `focused`. With columns (their
// widths in pixels) each row's cells stand in them.
void PaintRows(HDC dc, const Model& m, const RECT& area, int32_t highlight, bool focused, bool enabled,
               const OwnerDraw& od, const std::vector<int32_t>* columns = nullptr) {
  Fill(dc, area, gxGetSysColor(enabled ? GX_COLOR_WINDOW : GX_COLOR_BTNFACE));
  for (int32_t i = m.top, y = area.top; i < Count(m) && y < area.bottom; ++i, y += m.rowHeight) {
    const Entry& e = m.entries[static_cast<size_t>(i)];
    const RECT cell{area.left, y, area.right, std::min(y + m.rowHeight, area.bottom)};
    const bool chosen = highlight == -2 ? e.chosen : i == highlight;
    const bool caret = focused && i == m.caret;
    if (od.type) {
      uint32_t state = (chosen ? uint32_t{ODS_SELECTED} : 0u) | (caret ? uint32_t{ODS_FOCUS} : 0u) |
                       (enabled ? 0u : uint32_t{ODS_DISABLED});
      DrawByOwner(od, dc, cell, i, e.data, state);
      continue;
    }
    if (chosen) Fill(dc, cell, gxGetSysColor(GX_COLOR_HIGHLIGHT));
    const COLORREF ink = !enabled ? gxGetSysColor(GX_COLOR_GRAYTEXT)
                         : chosen ? gxGetSysColor(GX_COLOR_HIGHLIGHTTEXT)
                                  : gxGetSysColor(GX_COLOR_WINDOWTEXT);
    if (columns && !columns->empty()) ColumnText(dc, cell, e.text, *columns, ink);
    else CellText(dc, cell, e.text, ink);
    if (caret) gxDrawFocusRect(dc, &cell);
  }
}

int32_t RowsIn(const RECT& area, int32_t rowHeight) {
  return std::max<int32_t>((area.bottom - area.top) / std::max(rowHeight, 1), 1);
}

void Notify(HWND control, uint16_t code) {
  HWND parent = GetParent(control);
  if (!parent) return;
  SendMessage(parent, WM_COMMAND, MAKEWPARAM(static_cast<uint16_t>(gxGetWindowId(control)), code),
              static_cast<LPARAM>(control.id));
}

// Asks the owner how tall an owner-drawn control's rows are.
int32_t MeasuredRow(HWND control, uint32_t type, int32_t width) {
  HWND owner = GetParent(control);
  MEASUREITEMSTRUCT mi{};
  mi.CtlType = type;
  mi.CtlID = static_cast<uint32_t>(gxGetWindowId(control));
  mi.itemWidth = static_cast<uint32_t>(std::max(width, 0));
  mi.itemHeight = GX_LIST_ROW_HEIGHT;
  if (owner) SendMessage(owner, WM_MEASUREITEM, static_cast<WPARAM>(mi.CtlID), reinterpret_cast<LPARAM>(&mi));
  return mi.itemHeight >= 1 && mi.itemHeight <= 255 ? static_cast<int32_t>(mi.itemHeight) : GX_LIST_ROW_HEIGHT;
}

// Messages both controls answer on their entries (the list box's numbers);
// `handled` false for any other.
LRESULT EntryMessage(Model& m, uint32_t message, WPARAM wParam, LPARAM lParam, bool* handled) {
  *handled = true;
  const auto index = static_cast<intptr_t>(wParam);
  switch (message) {
    case LB_ADDSTRING:
      return Insert(m, -1, lParam, true);
    case LB_INSERTSTRING:
      return Insert(m, index, lParam, false);
    case LB_DELETESTRING:
      return Delete(m, index);
    case LB_RESETCONTENT:
      Reset(m);
      return 0;
    case LB_GETTEXT: {
      if (!Valid(m, index) || !lParam) return LB_ERR;
      const Entry& e = m.entries[static_cast<size_t>(index)];
      auto* out = reinterpret_cast<char16_t*>(lParam);
      if (!m.strings) {
        std::copy_n(reinterpret_cast<const char*>(&e.data), sizeof e.data, reinterpret_cast<char*>(out));
        return sizeof e.data;
      }
      std::copy(e.text.begin(), e.text.end(), out);
      out[e.text.size()] = 0;
      return static_cast<LRESULT>(e.text.size());
    }
    case LB_GETTEXTLEN:
      if (!Valid(m, index)) return LB_ERR;
      return m.strings ? static_cast<LRESULT>(m.entries[static_cast<size_t>(index)].text.size())
                       : static_cast<LRESULT>(sizeof(uintptr_t));
    case LB_GETCOUNT:
      return Count(m);
    case LB_GETITEMDATA:
      return Valid(m, index) ? static_cast<LRESULT>(m.entries[static_cast<size_t>(index)].data) : LRESULT{LB_ERR};
    case LB_SETITEMDATA:
      if (!Valid(m, index)) return LB_ERR;
      m.entries[static_cast<size_t>(index)].data = static_cast<uintptr_t>(lParam);
      return LB_OKAY;
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
      if (!lParam) return LB_ERR;
      return Find(m, index, TextOf(lParam), message == LB_FINDSTRINGEXACT);
    case LB_GETITEMHEIGHT:
      return m.rowHeight;
    case LB_SETITEMHEIGHT:
      if (lParam < 1 || lParam > 255) return LB_ERR;
      m.rowHeight = static_cast<int32_t>(lParam);
      return LB_OKAY;
    default:
      *handled = false;
      return 0;
  }
}

// ---- the list box ----

enum class Choice { Single, Multiple, Extended };

struct ListBox {
  Model m;
  Choice choice = Choice::Single;
  bool tracking = false;  // the left button is held
  std::vector<std::u16string> headings;  // columns, when it has them
  std::vector<int32_t> widths;           // in pixels
};

ListBox* ListOf(HWND w) { return reinterpret_cast<ListBox*>(gxGetWindowData(w, 0)); }

// Where the rows go: inside the edge, below the headings when there are
// columns.
RECT ListArea(HWND w) {
  RECT r{};
  GetClientRect(w, &r);
  const ListBox* l = ListOf(w);
  const int32_t header = l && !l->headings.empty() ? int32_t{GX_LIST_HEADER_HEIGHT} : 0;
  return RECT{r.left + kEdge, std::min(r.top + kEdge + header, std::max(r.bottom - kEdge, r.top + kEdge)),
              std::max(r.right - kEdge, r.left + kEdge), std::max(r.bottom - kEdge, r.top + kEdge)};
}

// A column width as given: pixels, or (negative) average characters of
// the UI font.
int32_t ColumnPixels(int32_t given) {
  if (given >= 0) return std::min(given, 32767);
  int32_t average = GX_UI_FONT_HEIGHT / 2;
  if (HDC dc = gxGetDIBDC(1, 1)) {
    gxSetMapMode(dc, GX_MM_TEXT);
    if (HFONT font = gxCreateUIFont(dc)) {
      HFONT old = gxSelectFont(dc, font);
      GXTEXTMETRIC tm{};
      if (gxGetTextMetric(dc, &tm) && tm.aveWidth > 0) average = tm.aveWidth;
      gxSelectFont(dc, old);
      gxDeleteFont(font);
    }
    gxDeleteDC(dc);
  }
  return static_cast<int32_t>(std::min<int64_t>(-static_cast<int64_t>(given) * average, 32767));
}

int32_t ListRows(HWND w, const ListBox& l) { return RowsIn(ListArea(w), l.m.rowHeight); }

void ListChanged(HWND w, ListBox& l) {
  if (gxw::WindowStyle(w) & WS_VSCROLL) {
    const int32_t rows = ListRows(w, l);
    gxSetScrollRange(w, SB_VERT, 0, std::max(Count(l.m) - rows, 0), rows, 0);
    gxSetScrollPos(w, SB_VERT, l.m.top, 1);
  }
  InvalidateRect(w, nullptr, 0);
}

void ListNotify(HWND w, uint16_t code) {
  if (gxw::WindowStyle(w) & LBS_NOTIFY) Notify(w, code);
}

// Chooses only entry i (-1 none); true when the choice changed.
bool ChooseOnly(Model& m, int32_t i) {
  bool changed = false;
  for (int32_t k = 0; k < Count(m); ++k) {
    Entry& e = m.entries[static_cast<size_t>(k)];
    if (e.chosen != (k == i)) {
      e.chosen = k == i;
      changed = true;
    }
  }
  return changed;
}

// Chooses the run from a to b and nothing else.
bool ChooseRun(Model& m, int32_t a, int32_t b) {
  if (a < 0) a = b;
  const int32_t lo = std::min(a, b), hi = std::max(a, b);
  bool changed = false;
  for (int32_t k = 0; k < Count(m); ++k) {
    Entry& e = m.entries[static_cast<size_t>(k)];
    const bool want = k >= lo && k <= hi;
    if (e.chosen != want) {
      e.chosen = want;
      changed = true;
    }
  }
  return changed;
}

int32_t RowAt(HWND w, const ListBox& l, int32_t y, bool clamp) {
  const RECT a = ListArea(w);
  if (Count(l.m) == 0) return -1;
  int32_t row = y < a.top ? -1 : (y - a.top) / l.m.rowHeight;
  if (clamp) row = std::max(0, std::min(row, ListRows(w, l) - 1));
  const int32_t i = l.m.top + row;
  if (row < 0) return -1;
  if (i >= Count(l.m)) return clamp ? Count(l.m) - 1 : -1;
  return i;
}

// A press or a move with the button held over entry i.
void ListPointer(HWND w, ListBox& l, int32_t i, WPARAM keys, bool press) {
  if (i < 0) return;
  bool changed = false;
  switch (l.choice) {
    case Choice::Single:
      changed = ChooseOnly(l.m, i);
      l.m.anchor = i;
      break;
    case Choice::Multiple:
      if (!press) return;
      l.m.entries[static_cast<size_t>(i)].chosen = !l.m.entries[static_cast<size_t>(i)].chosen;
      changed = true;
      l.m.anchor = i;
      break;
    case Choice::Extended:
      if (press && (keys & kMkControl)) {
        l.m.entries[static_cast<size_t>(i)].chosen = !l.m.entries[static_cast<size_t>(i)].chosen;
        changed = true;
        l.m.anchor = i;
      } else if (!press || (keys & kMkShift)) {
        changed = ChooseRun(l.m, l.m.anchor, i);
      } else {
        changed = ChooseOnly(l.m, i);
        l.m.anchor = i;
      }
      break;
  }
  l.m.caret = i;
  ShowEntry(l.m, i, ListRows(w, l));
  ListChanged(w, l);
  if (changed) ListNotify(w, LBN_SELCHANGE);
}

// A key moving the caret to i: a single choice follows it; an extended one
// too, or runs from the anchor with Shift.
void ListKeyTo(HWND w, ListBox& l, int32_t i) {
  if (i < 0) return;
  bool changed = false;
  if (l.choice == Choice::Single) {
    changed = ChooseOnly(l.m, i);
    l.m.anchor = i;
  } else if (l.choice == Choice::Extended) {
    if (gxGetKeyState(GX_VK_SHIFT) & 0x8000) {
      changed = ChooseRun(l.m, l.m.anchor, i);
    } else {
      changed = ChooseOnly(l.m, i);
      l.m.anchor = i;
    }
  }
  l.m.caret = i;
  ShowEntry(l.m, i, ListRows(w, l));
  ListChanged(w, l);
  if (changed) ListNotify(w, LBN_SELCHANGE);
}

void PaintList(HWND w, ListBox& l) {
  PAINTSTRUCT ps{};
  HDC dc = BeginPaint(w, &ps);
  if (!dc) return;
  RECT r{};
  GetClientRect(w, &r);
  const bool enabled = IsWindowEnabled(w) != 0;
  Sunken(dc, r);
  const OwnerDraw od{w, (gxw::WindowStyle(w) & LBS_OWNERDRAWFIXED) ? uint32_t{ODT_LISTBOX} : 0u};
  const RECT area = ListArea(w);
  PaintRows(dc, l.m, area, -2, GetFocus() == w, enabled, od, &l.widths);
  if (!l.headings.empty()) {
    // The headings: a raised face each, over its column; the face on to
    // the right past the last.
    const RECT row{area.left, r.top + kEdge, area.right, area.top};
    Fill(dc, row, gxGetSysColor(GX_COLOR_BTNFACE));
    int32_t x = row.left;
    for (size_t c = 0; c < l.headings.size() && x < row.right; ++c) {
      const RECT cell{x, row.top, std::min(x + l.widths[c], row.right), row.bottom};
      gxDrawPushButton(dc, &cell, u"", enabled ? 0u : uint32_t{GX_CTLS_DISABLED});
      const RECT label{cell.left + 4, cell.top + 1, cell.right - 4, cell.bottom - 1};
      if (label.right > label.left)
        gxDrawControlLabel(dc, &label, l.headings[c].c_str(), GX_LABEL_LEFT,
                           GX_CTLS_NOPREFIX | (enabled ? 0u : uint32_t{GX_CTLS_DISABLED}));
      x += l.widths[c];
    }
  }
  EndPaint(w, &ps);
}

LRESULT ListMessage(HWND w, ListBox& l, uint32_t message, WPARAM wParam, LPARAM lParam) {
  const auto index = static_cast<intptr_t>(wParam);
  bool handled = false;
  const int32_t before = Count(l.m);
  LRESULT r = EntryMessage(l.m, message, wParam, lParam, &handled);
  if (handled) {
    if (Count(l.m) != before || message == LB_SETITEMHEIGHT || message == LB_RESETCONTENT) ListChanged(w, l);
    return r;
  }
  switch (message) {
    case LB_SETCURSEL:
      if (l.choice != Choice::Single) return LB_ERR;
      if (index != -1 && !Valid(l.m, index)) return LB_ERR;
      ChooseOnly(l.m, static_cast<int32_t>(index));
      if (index >= 0) {
        l.m.caret = l.m.anchor = static_cast<int32_t>(index);
        ShowEntry(l.m, l.m.caret, ListRows(w, l));
      }
      ListChanged(w, l);
      return index;
    case LB_GETCURSEL:
      return l.choice == Choice::Single ? FirstChosen(l.m) : (Valid(l.m, l.m.caret) ? l.m.caret : LB_ERR);
    case LB_SETSEL: {
      if (l.choice == Choice::Single) return LB_ERR;
      const auto at = static_cast<intptr_t>(lParam);
      if (at == -1) {
        for (Entry& e : l.m.entries) e.chosen = wParam != 0;
      } else {
        if (!Valid(l.m, at)) return LB_ERR;
        l.m.entries[static_cast<size_t>(at)].chosen = wParam != 0;
        l.m.caret = l.m.anchor = static_cast<int32_t>(at);
      }
      ListChanged(w, l);
      return LB_OKAY;
    }
    case LB_GETSEL:
      return Valid(l.m, index) ? (l.m.entries[static_cast<size_t>(index)].chosen ? 1 : 0) : LB_ERR;
    case LB_GETSELCOUNT: {
      if (l.choice == Choice::Single) return LB_ERR;
      return std::count_if(l.m.entries.begin(), l.m.entries.end(), [](const Entry& e) { return e.chosen; });
    }
    case LB_GETSELITEMS: {
      if (l.choice == Choice::Single || !lParam) return LB_ERR;
      auto* out = reinterpret_cast<int32_t*>(lParam);
      int32_t n = 0;
      for (int32_t i = 0; i < Count(l.m) && static_cast<uintptr_t>(n) < wParam; ++i)
        if (l.m.entries[static_cast<size_t>(i)].chosen) out[n++] = i;
      return n;
    }
    case GX_LBM_SETCOLUMNS: {
      const auto* cols = reinterpret_cast<const GXLISTCOLUMNS*>(lParam);
      if (cols && (cols->count < 0 || cols->count > GX_LIST_MAX_COLUMNS || (cols->count > 0 && (!cols->headings || !cols->widths))))
        return 0;
      l.headings.clear();
      l.widths.clear();
      for (int32_t c = 0; cols && c < cols->count; ++c) {
        l.headings.push_back(TextOf(reinterpret_cast<LPARAM>(cols->headings[c] ? cols->headings[c] : u"")));
        l.widths.push_back(ColumnPixels(cols->widths[c]));
      }
      ShowEntry(l.m, l.m.caret, ListRows(w, l));
      ListChanged(w, l);
      return 1;
    }
    case GX_LBM_GETCOLUMNWIDTH:
      return index >= 0 && index < static_cast<intptr_t>(l.widths.size()) ? l.widths[static_cast<size_t>(index)] : -1;
    case LB_GETTOPINDEX:
      return l.m.top;
    case LB_SETTOPINDEX:
      if (!Valid(l.m, index)) return LB_ERR;
      l.m.top = 0;
      ScrollBy(l.m, static_cast<int32_t>(index), ListRows(w, l));
      ListChanged(w, l);
      return LB_OKAY;
    case LB_GETCARETINDEX:
      return l.m.caret;
    case LB_SETCARETINDEX:
      if (!Valid(l.m, index)) return LB_ERR;
      l.m.caret = static_cast<int32_t>(index);
      ShowEntry(l.m, l.m.caret, ListRows(w, l));
      ListChanged(w, l);
      return LB_OKAY;
    case WM_PAINT:
      PaintList(w, l);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_ENABLE:
      if (!wParam && l.tracking) {
        l.tracking = false;
        if (gxGetCapture() == w) gxReleaseCapture();
      }
      InvalidateRect(w, nullptr, 0);
      return 0;
    case WM_SETFOCUS:
      if (l.m.caret < 0 && Count(l.m) > 0) l.m.caret = std::max(FirstChosen(l.m), 0);
      InvalidateRect(w, nullptr, 0);
      return 0;
    case WM_KILLFOCUS:
      InvalidateRect(w, nullptr, 0);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      if (!IsWindowEnabled(w)) return 0;
      if (GetFocus() != w) SetFocus(w);
      const int32_t i = RowAt(w, l, static_cast<int16_t>(HIWORD(lParam)), false);
      l.tracking = true;
      gxSetCapture(w);
      ListPointer(w, l, i, wParam, true);
      if (message == WM_LBUTTONDBLCLK && i >= 0 && IsWindow(w)) ListNotify(w, LBN_DBLCLK);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (l.tracking && l.choice != Choice::Multiple) {
        const int32_t y = static_cast<int16_t>(HIWORD(lParam));
        const RECT a = ListArea(w);
        // Held below or above the rows, the list scrolls a row at a time.
        if (y >= a.bottom) ScrollBy(l.m, 1, ListRows(w, l));
        else if (y < a.top) ScrollBy(l.m, -1, ListRows(w, l));
        ListPointer(w, l, RowAt(w, l, y, true), wParam, false);
      }
      return 0;
    case WM_LBUTTONUP:
      if (l.tracking) {
        l.tracking = false;
        if (gxGetCapture() == w) gxReleaseCapture();
      }
      return 0;
    case WM_CAPTURECHANGED:
      l.tracking = false;
      return 0;
    case WM_MOUSEWHEEL: {
      const int32_t notches = static_cast<int16_t>(HIWORD(wParam)) / 120;
      ScrollBy(l.m, -3 * notches, ListRows(w, l));
      ListChanged(w, l);
      return 0;
    }
    case WM_VSCROLL: {
      const int32_t rows = ListRows(w, l);
      switch (LOWORD(wParam)) {
        case SB_LINEUP: ScrollBy(l.m, -1, rows); break;
        case SB_LINEDOWN: ScrollBy(l.m, 1, rows); break;
        case SB_PAGEUP: ScrollBy(l.m, -std::max(rows - 1, 1), rows); break;
        case SB_PAGEDOWN: ScrollBy(l.m, std::max(rows - 1, 1), rows); break;
        case SB_TOP: l.m.top = 0; break;
        case SB_BOTTOM: ScrollBy(l.m, Count(l.m), rows); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION:
          l.m.top = 0;
          ScrollBy(l.m, static_cast<int16_t>(HIWORD(wParam)), rows);
          break;
        default: break;
      }
      ListChanged(w, l);
      return 0;
    }
    case WM_KEYDOWN: {
      if (!IsWindowEnabled(w)) return 0;
      if (wParam == kSpace && l.choice != Choice::Single) {
        if (Valid(l.m, l.m.caret)) {
          Entry& e = l.m.entries[static_cast<size_t>(l.m.caret)];
          if (l.choice == Choice::Multiple) e.chosen = !e.chosen;
          else ChooseOnly(l.m, l.m.caret);
          l.m.anchor = l.m.caret;
          ListChanged(w, l);
          ListNotify(w, LBN_SELCHANGE);
        }
        return 0;
      }
      const int32_t from = l.m.caret >= 0 ? l.m.caret : (l.choice == Choice::Single ? FirstChosen(l.m) : -1);
      const int32_t to = Moved(l.m, wParam, from, ListRows(w, l));
      if (to >= 0) {
        ListKeyTo(w, l, to);
        return 0;
      }
      gxDialogKey(GetParent(w), message, wParam);
      return 0;
    }
    case WM_SYSKEYDOWN:
      gxDialogKey(GetParent(w), message, wParam);
      return 0;
    case WM_CHAR: {
      const auto c = static_cast<char16_t>(wParam);
      if (c < 0x20 || !IsWindowEnabled(w)) return 0;
      const int32_t to = TypeToFind(l.m, c, l.m.caret >= 0 ? l.m.caret : FirstChosen(l.m));
      ListKeyTo(w, l, to);
      return 0;
    }
    default:
      return DefWindowProc(w, message, wParam, lParam);
  }
}

LRESULT ListBoxProc(HWND w, uint32_t message, WPARAM wParam, LPARAM lParam) {
  ListBox* l = ListOf(w);
  if (message == WM_CREATE) {
    auto* made = new (std::nothrow) ListBox;
    if (!made) return -1;
    const uint32_t style = gxw::WindowStyle(w);
    made->choice = (style & LBS_EXTENDEDSEL)   ? Choice::Extended
                   : (style & LBS_MULTIPLESEL) ? Choice::Multiple
                                               : Choice::Single;
    made->m.strings = !(style & LBS_OWNERDRAWFIXED) || (style & LBS_HASSTRINGS);
    made->m.sorted = (style & LBS_SORT) != 0;
    gxSetWindowData(w, 0, reinterpret_cast<intptr_t>(made));
    if (style & LBS_OWNERDRAWFIXED) {
      RECT r{};
      GetClientRect(w, &r);
      made->m.rowHeight = MeasuredRow(w, ODT_LISTBOX, r.right - 2 * kEdge);
    }
    return 0;
  }
  if (message == WM_DESTROY) {
    gxSetWindowData(w, 0, 0);
    delete l;
    return 0;
  }
  if (!l) return DefWindowProc(w, message, wParam, lParam);
  return ListMessage(w, *l, message, wParam, lParam);
}

// ---- the combo box ----

struct Combo {
  Model m;
  int32_t chosen = -1;
  int32_t listRows = GX_COMBO_LIST_ROWS;
  HWND popup;
  int32_t track = -1;         // the entry the open list highlights
  bool openedByPress = false;  // the release of the press that opened it is still to come
  bool pressed = false;        // the arrow button shows held
  HWND edit;                   // the field's text box (the editable kinds)
  bool quiet = false;          // the field's text is being set by the combo box itself
};

constexpr intptr_t kFieldId = 1001;  // the control id of an editable combo box's text box
WNDPROC g_fieldProc = nullptr;       // the text box's own procedure, under the combo box's

// The simple and drop-down kinds have a field the user types into; the
// drop-down list (and a combo box made with no kind) only chooses.
bool Editable(HWND w) {
  const uint32_t kind = gxw::WindowStyle(w) & 0x3;
  return kind == CBS_SIMPLE || kind == CBS_DROPDOWN;
}

Combo* ComboOf(HWND w) {
  char16_t name[32] = {};
  if (!IsWindow(w) || !GetClassName(w, name, 32) || !gxw::SameName(name, kComboClass)) return nullptr;
  return reinterpret_cast<Combo*>(gxGetWindowData(w, 0));
}

bool ComboOwnerDrawn(HWND w) { return (gxw::WindowStyle(w) & CBS_OWNERDRAWFIXED) != 0; }

RECT ArrowRect(const RECT& r) {
  return RECT{std::max(r.right - kEdge - GX_SCROLLBAR_SIZE, r.left + kEdge), r.top + kEdge, r.right - kEdge,
              r.bottom - kEdge};
}

void PaintCombo(HWND w, Combo& c) {
  PAINTSTRUCT ps{};
  HDC dc = BeginPaint(w, &ps);
  if (!dc) return;
  RECT r{};
  GetClientRect(w, &r);
  const bool enabled = IsWindowEnabled(w) != 0;
  const bool focused = GetFocus() == w && !c.popup;
  Sunken(dc, r);
  const RECT arrow = ArrowRect(r);
  const RECT field{r.left + kEdge, r.top + kEdge, arrow.left, r.bottom - kEdge};
  Fill(dc, field, gxGetSysColor(enabled ? GX_COLOR_WINDOW : GX_COLOR_BTNFACE));
  gxDrawPushButton(dc, &arrow, u"", (c.pressed || c.popup) ? uint32_t{GX_CTLS_PRESSED} : 0u);
  // The arrow: four bars shrinking downwards, centred in the button.
  const COLORREF ink = gxGetSysColor(enabled ? GX_COLOR_WINDOWTEXT : GX_COLOR_GRAYTEXT);
  const int32_t cx = (arrow.left + arrow.right) / 2, cy = (arrow.top + arrow.bottom) / 2 - 2;
  for (int32_t k = 0; k < 4; ++k) Fill(dc, RECT{cx - 3 + k, cy + k, cx + 4 - k, cy + k + 1}, ink);
  const RECT cell{field.left + 1, field.top + 1, field.right - 1, field.bottom - 1};
  if (c.edit) {
    // The field is the text box's to draw.
  } else if (ComboOwnerDrawn(w)) {
    const uintptr_t data = Valid(c.m, c.chosen) ? c.m.entries[static_cast<size_t>(c.chosen)].data : 0;
    const uint32_t state = ODS_COMBOBOXEDIT | (focused ? uint32_t{ODS_SELECTED | ODS_FOCUS} : 0u) |
                           (enabled ? 0u : uint32_t{ODS_DISABLED});
    DrawByOwner(OwnerDraw{w, ODT_COMBOBOX}, dc, cell, c.chosen, data, state);
  } else {
    if (focused) Fill(dc, cell, gxGetSysColor(GX_COLOR_HIGHLIGHT));
    if (Valid(c.m, c.chosen))
      CellText(dc, cell, c.m.entries[static_cast<size_t>(c.chosen)].text,
               gxGetSysColor(!enabled ? GX_COLOR_GRAYTEXT : focused ? GX_COLOR_HIGHLIGHTTEXT : GX_COLOR_WINDOWTEXT));
    if (focused) gxDrawFocusRect(dc, &cell);
  }
  EndPaint(w, &ps);
}

int32_t PopupRows(const Combo& c) { return std::max(1, std::min(c.listRows, Count(c.m))); }

std::u16string FieldText(HWND edit) {
  std::u16string s(static_cast<size_t>(std::max(GetWindowTextLength(edit), 0)) + 1, u'\0');
  const int32_t n = GetWindowText(edit, s.data(), static_cast<int32_t>(s.size()));
  s.resize(static_cast<size_t>(std::max(n, 0)));
  return s;
}

// Puts a text in an editable combo box's field, all of it selected, without
// the owner hearing of an edit; the combo box's own text is the field's.
void SetField(HWND w, Combo& c, const std::u16string& text) {
  if (!c.edit) return;
  c.quiet = true;
  SetWindowText(c.edit, text.c_str());
  c.quiet = false;
  DefWindowProc(w, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
  SendMessage(c.edit, GX_EM_SETSEL, 0, -1);
}

// The field shows the chosen entry's text (empty for no choice).
void FieldFromChoice(HWND w, Combo& c) {
  if (!c.edit) return;
  SetField(w, c, Valid(c.m, c.chosen) && c.m.strings ? c.m.entries[static_cast<size_t>(c.chosen)].text
                                                      : std::u16string());
}

// The entry a field's text stands for: the one whose text it is (letter
// case aside), and for the open list the first that begins with it.
int32_t EntryNamed(const Model& m, const std::u16string& text, bool exact) {
  return text.empty() ? -1 : Find(m, -1, text, exact);
}

void Repaint(HWND w) {
  if (IsWindow(w)) InvalidateRect(w, nullptr, 0);
}

// Closes the open list: with `take` the tracked entry becomes the choice.
// The owner hears CBN_SELENDOK or CBN_SELENDCANCEL, CBN_CLOSEUP and, when
// the choice changed, CBN_SELCHANGE, each with the list already gone.
void CloseList(HWND w, Combo& c, bool take) {
  if (!c.popup) return;
  HWND popup = c.popup;
  c.popup = HWND();
  c.pressed = false;
  const bool changed = take && Valid(c.m, c.track) && c.track != c.chosen;
  if (changed) c.chosen = c.track;
  if (take && Valid(c.m, c.track)) FieldFromChoice(w, c);
  if (gxGetCapture() == popup) gxReleaseCapture();
  if (GetFocus() == popup) SetFocus(w);
  DestroyWindow(popup);
  Repaint(w);
  Notify(w, take ? CBN_SELENDOK : CBN_SELENDCANCEL);
  if (!IsWindow(w)) return;
  Notify(w, CBN_CLOSEUP);
  if (changed && IsWindow(w)) Notify(w, CBN_SELCHANGE);
}

void OpenList(HWND w, Combo& c) {
  if (c.popup || !IsWindowEnabled(w)) return;
  Notify(w, CBN_DROPDOWN);
  if (!IsWindow(w) || c.popup) return;
  RECT at{};
  if (!gxGetScreenRect(w, &at)) return;
  const int32_t height = PopupRows(c) * c.m.rowHeight + 2;
  RECT r{at.left, at.bottom, at.right, at.bottom + height};
  RECT screen{};
  if (gxGetDisplayRect(w, nullptr, &screen) && r.bottom > screen.bottom && at.top - height >= screen.top)
    r = RECT{at.left, at.top - height, at.right, at.top};
  c.track = c.chosen;
  if (c.edit && c.track < 0) c.track = EntryNamed(c.m, FieldText(c.edit), false);
  c.m.top = 0;
  ShowEntry(c.m, c.track, PopupRows(c));
  HWND popup = gxCreateWindow(kPopupClass, u"", WS_VISIBLE, &r, HWND(), 0, gxSysRes(), nullptr);
  if (!popup) return;
  gxSetWindowData(popup, 0, static_cast<intptr_t>(w.id));
  c.popup = popup;
  gxSetCapture(popup);
  Repaint(w);
  Repaint(popup);
}

void ComboChoose(HWND w, Combo& c, int32_t i) {
  if (i < 0 || i == c.chosen) return;
  c.chosen = i;
  FieldFromChoice(w, c);
  Repaint(w);
  Notify(w, CBN_SELCHANGE);
}

void TrackTo(Combo& c, int32_t i) {
  if (i < 0) return;
  c.track = i;
  ShowEntry(c.m, i, PopupRows(c));
  Repaint(c.popup);
}

bool AltHeld(uint32_t message) { return message == WM_SYSKEYDOWN || (gxGetKeyState(GX_VK_MENU) & 0x8000); }

// The user changed the field's text: the choice is the entry of that text
// (none when no entry has it), the open list moves to the first entry that
// begins with it, and the owner hears CBN_EDITUPDATE before the new text
// is drawn and CBN_EDITCHANGE after.
void FieldEdited(HWND w, Combo& c) {
  const std::u16string text = FieldText(c.edit);
  DefWindowProc(w, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
  c.chosen = EntryNamed(c.m, text, true);
  if (c.popup) {
    const int32_t near = EntryNamed(c.m, text, false);
    if (near >= 0) TrackTo(c, near);
    else c.track = -1;
    Repaint(c.popup);
  }
  Notify(w, CBN_EDITUPDATE);
  if (!IsWindow(w) || !IsWindow(c.edit)) return;
  UpdateWindow(c.edit);
  Notify(w, CBN_EDITCHANGE);
}

// The keys an editable combo box takes from its field: those that open,
// close and move in the list and the dialog's; the rest edit the text.
bool ComboKeyOfField(uint32_t message, WPARAM key) {
  if (AltHeld(message)) return true;
  switch (key) {
    case GX_VK_UP:
    case GX_VK_DOWN:
    case GX_VK_PRIOR:
    case GX_VK_NEXT:
    case GX_VK_RETURN:
    case GX_VK_ESCAPE:
    case GX_VK_TAB:
    case kF4:
      return true;
    default:
      return false;
  }
}

LRESULT ComboKey(HWND w, Combo& c, uint32_t message, WPARAM key) {
  if (!IsWindowEnabled(w)) return 0;
  const bool alt = AltHeld(message);
  if (c.popup) {
    if (key == GX_VK_RETURN || key == kF4 || (alt && (key == GX_VK_UP || key == GX_VK_DOWN))) {
      CloseList(w, c, true);
      return 0;
    }
    if (key == GX_VK_ESCAPE) {
      CloseList(w, c, false);
      return 0;
    }
    if (key == GX_VK_TAB) {
      CloseList(w, c, true);
      if (IsWindow(w)) gxDialogKey(GetParent(w), message, key);
      return 0;
    }
    TrackTo(c, Moved(c.m, key, c.track, PopupRows(c)));
    return 0;
  }
  if (key == kF4 || (alt && key == GX_VK_DOWN)) {
    OpenList(w, c);
    return 0;
  }
  if (!alt) {
    const int32_t to = Moved(c.m, key, c.chosen, c.listRows);
    if (to >= 0) {
      ComboChoose(w, c, to);
      return 0;
    }
  }
  gxDialogKey(GetParent(w), message, key);
  return 0;
}

// The field's text box under its combo box: the list's keys and the
// dialog's go to the combo box, and the focus leaving for another control
// closes the open list.
LRESULT FieldProc(HWND e, uint32_t message, WPARAM wParam, LPARAM lParam) {
  HWND w = GetParent(e);
  Combo* c = ComboOf(w);
  if (c && c->edit == e) {
    if ((message == WM_KEYDOWN || message == WM_SYSKEYDOWN) && ComboKeyOfField(message, wParam))
      return ComboKey(w, *c, message, wParam);
    if (message == WM_MOUSEWHEEL) return SendMessage(w, message, wParam, lParam);
    if (message == WM_KILLFOCUS && c->popup && wParam && static_cast<uint32_t>(wParam) != c->popup.id &&
        static_cast<uint32_t>(wParam) != w.id)
      CloseList(w, *c, false);
  }
  return g_fieldProc ? g_fieldProc(e, message, wParam, lParam) : DefWindowProc(e, message, wParam, lParam);
}

LRESULT ComboProc(HWND w, uint32_t message, WPARAM wParam, LPARAM lParam) {
  Combo* c = reinterpret_cast<Combo*>(gxGetWindowData(w, 0));
  if (message == WM_CREATE) {
    auto* made = new (std::nothrow) Combo;
    if (!made) return -1;
    const uint32_t style = gxw::WindowStyle(w);
    made->m.strings = !(style & CBS_OWNERDRAWFIXED) || (style & CBS_HASSTRINGS);
    made->m.sorted = (style & CBS_SORT) != 0;
    gxSetWindowData(w, 0, reinterpret_cast<intptr_t>(made));
    RECT at{};
    GetWindowRect(w, &at);
    if (style & CBS_OWNERDRAWFIXED) made->m.rowHeight = MeasuredRow(w, ODT_COMBOBOX, at.right - at.left);
    // The height it was made with holds the field and the open list.
    const int32_t room = (at.bottom - at.top - GX_COMBO_FIELD_HEIGHT) / made->m.rowHeight;
    made->listRows = room >= 1 ? room : GX_COMBO_LIST_ROWS;
    MoveWindow(w, at.left, at.top, at.right - at.left, GX_COMBO_FIELD_HEIGHT, 0);
    if (Editable(w)) {
      // The text box covers the field, up to the arrow button.
      RECT client{};
      GetClientRect(w, &client);
      const RECT field{0, 0, ArrowRect(client).left, client.bottom};
      gxRegisterEditClass();
      made->edit = gxCreateWindow(u"Edit", u"", WS_CHILD | WS_VISIBLE | GX_ES_AUTOHSCROLL, &field, w, kFieldId,
                                  gxSysRes(), nullptr);
      if (!made->edit) return -1;
      const WNDPROC own = gxSetWindowProc(made->edit, FieldProc);
      if (!g_fieldProc) g_fieldProc = own;
    }
    return 0;
  }
  if (message == WM_DESTROY) {
    if (c && c->popup) {
      HWND popup = c->popup;
      c->popup = HWND();
      if (gxGetCapture() == popup) gxReleaseCapture();
      DestroyWindow(popup);
    }
    gxSetWindowData(w, 0, 0);
    delete c;
    return 0;
  }
  if (!c) return DefWindowProc(w, message, wParam, lParam);
  if (c->edit) {
    switch (message) {
      case WM_COMMAND:
        if (LOWORD(wParam) == kFieldId && static_cast<uint32_t>(lParam) == c->edit.id && !c->quiet &&
            HIWORD(wParam) == GX_EN_CHANGE)
          FieldEdited(w, *c);
        return 0;
      case WM_SETTEXT:
        SetField(w, *c, TextOf(lParam));
        c->chosen = EntryNamed(c->m, FieldText(c->edit), true);
        return 1;
      case CB_GETEDITSEL:
        return SendMessage(c->edit, GX_EM_GETSEL, wParam, lParam);
      case CB_SETEDITSEL:
        // Low word the start (-1: no selection), high word the end (-1: the text's end).
        SendMessage(c->edit, GX_EM_SETSEL, static_cast<WPARAM>(static_cast<int16_t>(LOWORD(lParam))),
                    static_cast<LPARAM>(static_cast<int16_t>(HIWORD(lParam))));
        return 1;
      case CB_LIMITTEXT:
        SendMessage(c->edit, GX_EM_SETLIMITTEXT, wParam, 0);
        return 1;
      case WM_SETFOCUS:
        SetFocus(c->edit);
        SendMessage(c->edit, GX_EM_SETSEL, 0, -1);
        Repaint(w);
        return 0;
      case WM_CHAR:
        return SendMessage(c->edit, message, wParam, lParam);
      case WM_KEYDOWN:
      case WM_SYSKEYDOWN:
        if (!ComboKeyOfField(message, wParam)) return SendMessage(c->edit, message, wParam, lParam);
        break;
      case WM_SIZE: {
        RECT client{};
        GetClientRect(w, &client);
        MoveWindow(c->edit, 0, 0, ArrowRect(client).left, client.bottom, 1);
        return 0;
      }
      default:
        break;
    }
  } else if (message == CB_GETEDITSEL || message == CB_SETEDITSEL || message == CB_LIMITTEXT) {
    return CB_ERR;  // a drop-down list has no field to type into
  }
  const auto index = static_cast<intptr_t>(wParam);
  switch (message) {
    case CB_ADDSTRING:
    case CB_INSERTSTRING:
    case CB_DELETESTRING:
    case CB_RESETCONTENT:
    case CB_GETLBTEXT:
    case CB_GETLBTEXTLEN:
    case CB_GETCOUNT:
    case CB_GETITEMDATA:
    case CB_SETITEMDATA:
    case CB_FINDSTRING:
    case CB_FINDSTRINGEXACT:
    case CB_GETITEMHEIGHT:
    case CB_SETITEMHEIGHT: {
      static const std::pair<uint32_t, uint32_t> kAs[] = {
          {CB_ADDSTRING, LB_ADDSTRING},         {CB_INSERTSTRING, LB_INSERTSTRING},
          {CB_DELETESTRING, LB_DELETESTRING},   {CB_RESETCONTENT, LB_RESETCONTENT},
          {CB_GETLBTEXT, LB_GETTEXT},           {CB_GETLBTEXTLEN, LB_GETTEXTLEN},
          {CB_GETCOUNT, LB_GETCOUNT},           {CB_GETITEMDATA, LB_GETITEMDATA},
          {CB_SETITEMDATA, LB_SETITEMDATA},     {CB_FINDSTRING, LB_FINDSTRING},
          {CB_FINDSTRINGEXACT, LB_FINDSTRINGEXACT}, {CB_GETITEMHEIGHT, LB_GETITEMHEIGHT},
          {CB_SETITEMHEIGHT, LB_SETITEMHEIGHT}};
      uint32_t as = 0;
      for (const auto& [cb, lb] : kAs)
        if (cb == message) as = lb;
      // The choice keeps to its entry as others come and go.
      if (as == LB_RESETCONTENT) {
        CloseList(w, *c, false);
        if (!IsWindow(w)) return 0;
        c->chosen = -1;
        FieldFromChoice(w, *c);
      }
      if (as == LB_INSERTSTRING || as == LB_ADDSTRING || as == LB_DELETESTRING) c->m.caret = c->chosen;
      bool handled = false;
      const LRESULT r = EntryMessage(c->m, as, wParam, lParam, &handled);
      if (as == LB_INSERTSTRING || as == LB_ADDSTRING) c->chosen = c->m.caret;
      if (as == LB_DELETESTRING && r >= 0) c->chosen = index == c->chosen ? -1 : c->m.caret;
      Repaint(w);
      Repaint(c->popup);
      return r;
    }
    case CB_SETCURSEL:
      if (index != -1 && !Valid(c->m, index)) {
        c->chosen = -1;
        FieldFromChoice(w, *c);
        Repaint(w);
        return CB_ERR;
      }
      c->chosen = static_cast<int32_t>(index);
      FieldFromChoice(w, *c);
      Repaint(w);
      return index;
    case CB_GETCURSEL:
      return c->chosen;
    case CB_SHOWDROPDOWN:
      if (wParam) OpenList(w, *c);
      else CloseList(w, *c, false);
      return 1;
    case CB_GETDROPPEDSTATE:
      return c->popup ? 1 : 0;
    case CB_GETDROPPEDCONTROLRECT: {
      if (!lParam) return 0;
      RECT at{};
      gxGetScreenRect(w, &at);
      RECT r{at.left, at.bottom, at.right, at.bottom + PopupRows(*c) * c->m.rowHeight + 2};
      if (c->popup) GetWindowRect(c->popup, &r);
      *reinterpret_cast<RECT*>(lParam) = r;
      return 1;
    }
    case WM_PAINT:
      PaintCombo(w, *c);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_ENABLE:
      if (!wParam) CloseList(w, *c, false);
      Repaint(w);
      return 0;
    case WM_SETFOCUS:
      Repaint(w);
      return 0;
    case WM_KILLFOCUS:
      // The focus going to another control closes the list; going to the
      // open list itself, or to no window of ours (the desktop moving its
      // activation to the list's own window), keeps it open.
      if (c->popup && wParam && static_cast<uint32_t>(wParam) != c->popup.id &&
          static_cast<uint32_t>(wParam) != c->edit.id)
        CloseList(w, *c, false);
      Repaint(w);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (!IsWindowEnabled(w)) return 0;
      if (c->popup) {
        CloseList(w, *c, false);
        return 0;
      }
      if (GetFocus() != w) SetFocus(w);
      OpenList(w, *c);
      c->openedByPress = c->popup ? true : false;
      return 0;
    case WM_MOUSEWHEEL: {
      const int32_t notches = static_cast<int16_t>(HIWORD(wParam)) / 120;
      if (!notches || !IsWindowEnabled(w)) return 0;
      if (c->popup) {
        ScrollBy(c->m, -3 * notches, PopupRows(*c));
        Repaint(c->popup);
        return 0;
      }
      const int32_t to = std::max(0, std::min((c->chosen < 0 ? 0 : c->chosen) - notches, Count(c->m) - 1));
      if (Count(c->m)) ComboChoose(w, *c, to);
      return 0;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      return ComboKey(w, *c, message, wParam);
    case WM_CHAR: {
      const auto ch = static_cast<char16_t>(wParam);
      if (ch < 0x20 || !IsWindowEnabled(w)) return 0;
      const int32_t to = TypeToFind(c->m, ch, c->popup ? c->track : c->chosen);
      if (c->popup) TrackTo(*c, to);
      else ComboChoose(w, *c, to);
      return 0;
    }
    default:
      return DefWindowProc(w, message, wParam, lParam);
  }
}

// The open list: it draws its combo box's entries and hands the user's
// acts to it.
HWND PopupCombo(HWND popup) { return HWND(static_cast<uint32_t>(gxGetWindowData(popup, 0))); }

int32_t PopupRowAt(HWND popup, const Combo& c, LPARAM point, bool* inside) {
  RECT r{};
  GetClientRect(popup, &r);
  const int32_t x = static_cast<int16_t>(LOWORD(point)), y = static_cast<int16_t>(HIWORD(point));
  *inside = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
  if (!*inside) return -1;
  const int32_t i = c.m.top + std::max(y - 1, 0) / c.m.rowHeight;
  return i < Count(c.m) ? i : -1;
}

LRESULT PopupProc(HWND popup, uint32_t message, WPARAM wParam, LPARAM lParam) {
  HWND w = PopupCombo(popup);
  Combo* c = ComboOf(w);
  if (!c || c->popup != popup) return DefWindowProc(popup, message, wParam, lParam);
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps{};
      HDC dc = BeginPaint(popup, &ps);
      if (!dc) return 0;
      RECT r{};
      GetClientRect(popup, &r);
      if (HBRUSH frame = gxCreateSolidBrush(gxGetSysColor(GX_COLOR_WINDOWTEXT))) {
        gxFrame(dc, &r, 1, 1, frame);
        gxDeleteBrush(frame);
      }
      const OwnerDraw od{w, ComboOwnerDrawn(w) ? uint32_t{ODT_COMBOBOX} : 0u};
      PaintRows(dc, c->m, RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, c->track, false, true, od);
      EndPaint(popup, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_MOUSEMOVE: {
      bool inside = false;
      const int32_t i = PopupRowAt(popup, *c, lParam, &inside);
      if (i >= 0 && i != c->track) TrackTo(*c, i);
      return 0;
    }
    case WM_LBUTTONDOWN: {
      bool inside = false;
      const int32_t i = PopupRowAt(popup, *c, lParam, &inside);
      c->openedByPress = false;
      if (!inside) CloseList(w, *c, false);  // a press outside the list
      else if (i >= 0) TrackTo(*c, i);
      return 0;
    }
    case WM_LBUTTONUP: {
      bool inside = false;
      const int32_t i = PopupRowAt(popup, *c, lParam, &inside);
      if (i >= 0) {
        c->track = i;
        CloseList(w, *c, true);
        return 0;
      }
      // The release of the press that opened the list leaves it open.
      c->openedByPress = false;
      return 0;
    }
    case WM_MOUSEWHEEL:
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_CHAR:
      return SendMessage(w, message, wParam, lParam);
    case WM_KILLFOCUS:
      if (wParam && static_cast<uint32_t>(wParam) != w.id && static_cast<uint32_t>(wParam) != c->edit.id)
        CloseList(w, *c, false);
      return 0;
    default:
      return DefWindowProc(popup, message, wParam, lParam);
  }
}

bool Register(const char16_t* name, WNDPROC proc) {
  if (gxClassExists(name)) return true;
  GXWNDCLASS cls{};
  cls.style = 0x0008;  // double clicks
  cls.proc = proc;
  cls.windowSlots = 1;
  cls.instance = gxSysRes();
  cls.className = name;
  return gxRegisterClass(&cls) || gxClassExists(name);
}

}  // namespace

BOOL gxRegisterListControls() {
  const bool list = Register(kListClass, ListBoxProc);
  const bool combo = Register(kComboClass, ComboProc);
  const bool popup = Register(kPopupClass, PopupProc);
  return list && combo && popup;
}

HWND gxComboDroppedList(HWND combo) {
  const Combo* c = ComboOf(combo);
  return c ? c->popup : HWND();
}
