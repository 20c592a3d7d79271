// The drop-down list control "GXDROPLIST" (see include/gxwin/droplist.h):
// its items, selection, caption format and extra entry, its open and closed
// states (the list grown in place below the caption line, or above it when
// the parent has no room below), its keys and its drawing in the default
// theme's solid colours.
#include "gxwin/droplist.h"

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "gxwin/controlpaint.h"
#include "gxwin/keys.h"
#include "gxwin/windialog.h"
#include "internal.h"

namespace {

constexpr int32_t kCaptionChars = 256;
constexpr uint32_t kF4 = 0x73, kSpace = 0x20;

// An item: the owner's record and its name as it was when the item was
// added (the record may go before the list is emptied).
struct Item {
  const void* data;
  std::u16string name;
};

struct DropList {
  bool textItems = false;  // the combo box: items are added as their texts
  std::vector<Item> items;
  int32_t selection = -1;
  int32_t open = 0;
  int32_t suspended = 0;
  int32_t labelId = 0;
  int32_t captionHeight = 0;
  int32_t width = 0;  // of the caption line
  int32_t top = 0;    // first item shown in the open list
  int32_t track = -1;  // the entry the open list highlights (the keys and the pointer move it)
  int32_t raised = 0;  // open upwards: how far the window stands above the caption line's place
  RECT list{};
  std::u16string caption;
  std::u16string extra;
};

DropList* Of(HWND window) {
  char16_t name[16] = {};
  if (!IsWindow(window) || !GetClassName(window, name, 16) ||
      !(gxw::SameName(name, GX_DROPLIST_CLASS) || gxw::SameName(name, GX_COMBOBOX_CLASS)))
    return nullptr;
  return reinterpret_cast<DropList*>(gxGetWindowData(window, 0));
}

std::u16string NameOf(const void* record) {
  if (!record) return {};
  const char16_t* name = *static_cast<const char16_t* const*>(record);
  if (!name) return {};
  std::u16string s = name;
  if (s.size() > static_cast<size_t>(kCaptionChars)) s.resize(kCaptionChars);
  return s;
}

// The caption format filled: "%s" the selected item's name, "%d" the item
// count, "%%" a percent sign; any other "%" stays as it is.
std::u16string Fill(const std::u16string& format, const std::u16string& name, int32_t count) {
  std::u16string out;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] == u'%' && i + 1 < format.size()) {
      const char16_t c = format[i + 1];
      if (c == u's') {
        out += name;
        ++i;
        continue;
      }
      if (c == u'd') {
        for (char ch : std::to_string(count)) out += static_cast<char16_t>(ch);
        ++i;
        continue;
      }
      if (c == u'%') {
        out += u'%';
        ++i;
        continue;
      }
    }
    out += format[i];
  }
  return out;
}

std::u16string Shown(HWND window, const DropList* l) {
  if (l->selection >= 0 && l->selection < static_cast<int32_t>(l->items.size())) {
    const std::u16string& name = l->items[static_cast<size_t>(l->selection)].name;
    return l->caption.empty() ? name : Fill(l->caption, name, static_cast<int32_t>(l->items.size()));
  }
  char16_t text[kCaptionChars + 1] = {};
  GetWindowText(window, text, kCaptionChars + 1);
  return text;
}

int32_t Entries(const DropList* l) { return static_cast<int32_t>(l->items.size()) + (l->extra.empty() ? 0 : 1); }

int32_t VisibleRows(const DropList* l) {
  return std::max<int32_t>((l->list.bottom - l->list.top) / GX_DROPLIST_ROW_HEIGHT, 1);
}

void Redraw(HWND window, const DropList* l) {
  if (!l->suspended) InvalidateRect(window, nullptr, 1);
}

RECT Position(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  return r;
}

// Where the caption line and the open list are drawn in the window: open
// downwards as the list rectangle says; open upwards the list stands at the
// window's top and the caption line below it.
RECT CaptionShown(const DropList* l) { return RECT{0, l->raised, l->width, l->raised + l->captionHeight}; }
RECT ListShown(const DropList* l) {
  if (!l->raised) return l->list;
  return RECT{l->list.left, 0, l->list.right, l->list.bottom - l->list.top};
}

// The window's size: the caption line while closed; grown in place by the
// list (and as wide as it) while open. The list grows downwards unless that
// would take it past the bottom of the parent's client area while above the
// caption line it fits: then it grows upwards, the window raised by the
// list's height. The parent repaints what the list uncovers.
void Fit(HWND window, DropList* l) {
  RECT at = Position(window);
  at.top += l->raised;  // where the caption line belongs
  const int32_t listHeight = std::max<int32_t>(l->list.bottom - l->list.top, 0);
  l->raised = 0;
  HWND parent = GetParent(window);
  if (l->open && parent) {
    RECT room{};
    GetClientRect(parent, &room);
    if (at.top + l->list.bottom > room.bottom && at.top + l->captionHeight - l->list.bottom >= room.top &&
        l->list.top >= l->captionHeight)
      l->raised = listHeight;
  }
  const int32_t width = l->open ? std::max(l->width, static_cast<int32_t>(l->list.right)) : l->width;
  const int32_t height = !l->open   ? l->captionHeight
                         : l->raised ? l->captionHeight + l->raised
                                     : std::max(l->captionHeight, static_cast<int32_t>(l->list.bottom));
  if (parent && !l->open) {
    RECT was = Position(window);
    InvalidateRect(parent, &was, 1);
  }
  MoveWindow(window, at.left, at.top - l->raised, std::max(width, 0), std::max(height, 0), 1);
  if (l->open) BringWindowToTop(window);
  Redraw(window, l);
}

void Close(HWND window, DropList* l) {
  if (!l->open) return;
  l->open = 0;
  Fit(window, l);
}

void Open(HWND window, DropList* l) {
  if (l->open || !IsWindowEnabled(window)) return;
  l->open = 1;
  // The selected item is in view and highlighted.
  const int32_t rows = VisibleRows(l);
  if (l->selection >= 0) l->top = std::max(0, std::min(l->selection, Entries(l) - rows));
  else l->top = 0;
  l->track = l->selection;
  Fit(window, l);
}

// Keeps entry i among the rows the open list shows.
void ShowEntry(DropList* l, int32_t i) {
  const int32_t rows = VisibleRows(l);
  if (i < l->top) l->top = i;
  else if (i >= l->top + rows) l->top = i - rows + 1;
  l->top = std::clamp(l->top, 0, std::max(0, Entries(l) - rows));
}

void Notify(HWND window, uint16_t code) {
  HWND parent = GetParent(window);
  if (!parent) return;
  SendMessage(parent, WM_COMMAND, MAKEWPARAM(static_cast<uint16_t>(gxGetWindowId(window)), code),
              static_cast<LPARAM>(window.id));
}

void Fillrect(HDC dc, const RECT& r, int32_t sysColour) {
  HBRUSH b = gxCreateSolidBrush(GX_SYSCOLOR(sysColour));
  if (!b) return;
  gxFillRect(dc, &r, b);
  gxDeleteBrush(b);
}

void Framerect(HDC dc, const RECT& r, int32_t sysColour) {
  HBRUSH b = gxCreateSolidBrush(GX_SYSCOLOR(sysColour));
  if (!b) return;
  gxFrame(dc, &r, 1, 1, b);
  gxDeleteBrush(b);
}

void Text(HDC dc, const RECT& cell, const std::u16string& text, int32_t sysColour) {
  if (text.empty()) return;
  gxSetTextColor(dc, gxGetSysColor(sysColour));
  const int32_t y = cell.top + std::max<int32_t>((cell.bottom - cell.top - 12) / 2, 0);
  gxExtTextOut(dc, cell.left + 4, y, 4, &cell, text.c_str(), static_cast<int32_t>(text.size()), nullptr);
}

// The default theme: a framed caption line with the shown text and an
// arrow box at its right; open, the list below it with the selected entry
// highlighted.
void Paint(HWND window, DropList* l) {
  PAINTSTRUCT ps{};
  HDC dc = BeginPaint(window, &ps);
  if (!dc) return;
  if (!l->suspended) {
    const bool enabled = IsWindowEnabled(window) != 0;
    // The UI face the library's controls draw in (the test face only when
    // a test asks for it).
    HFONT font = gxCreateUIFont(dc);
    HFONT old = font ? gxSelectFont(dc, font) : HFONT();
    const RECT line = CaptionShown(l);
    Fillrect(dc, line, enabled ? GX_COLOR_WINDOW : GX_COLOR_BTNFACE);
    Framerect(dc, line, enabled ? GX_COLOR_WINDOWTEXT : GX_COLOR_GRAYTEXT);
    const int32_t box = std::min<int32_t>(l->captionHeight, 16);
    RECT arrow{line.right - box, line.top, line.right, line.bottom};
    Fillrect(dc, arrow, GX_COLOR_BTNFACE);
    Framerect(dc, arrow, enabled ? GX_COLOR_WINDOWTEXT : GX_COLOR_GRAYTEXT);
    // A downward arrow of three shrinking bars.
    const int32_t cx = (arrow.left + arrow.right) / 2, cy = (arrow.top + arrow.bottom) / 2 - 1;
    for (int32_t k = 0; k < 3; ++k)
      Fillrect(dc, RECT{cx - 3 + k, cy + k, cx + 4 - k, cy + k + 1}, enabled ? GX_COLOR_WINDOWTEXT : GX_COLOR_GRAYTEXT);
    RECT textCell = line;
    textCell.right = arrow.left;
    Text(dc, textCell, Shown(window, l), enabled ? GX_COLOR_WINDOWTEXT : GX_COLOR_GRAYTEXT);
    if (l->open) {
      const RECT shown = ListShown(l);
      Fillrect(dc, shown, GX_COLOR_WINDOW);
      const int32_t rows = VisibleRows(l), entries = Entries(l);
      for (int32_t row = 0; row < rows && l->top + row < entries; ++row) {
        const int32_t index = l->top + row;
        const RECT cell{shown.left + 1, shown.top + row * GX_DROPLIST_ROW_HEIGHT, shown.right - 1,
                        shown.top + (row + 1) * GX_DROPLIST_ROW_HEIGHT};
        const bool selected = index == l->track;
        if (selected) Fillrect(dc, cell, GX_COLOR_HIGHLIGHT);
        const std::u16string text =
            index < static_cast<int32_t>(l->items.size()) ? l->items[static_cast<size_t>(index)].name : l->extra;
        Text(dc, cell, text, selected ? GX_COLOR_HIGHLIGHTTEXT : GX_COLOR_WINDOWTEXT);
      }
      Framerect(dc, shown, GX_COLOR_WINDOWTEXT);
    }
    if (font) {
      gxSelectFont(dc, old);
      gxDeleteFont(font);
    }
  }
  EndPaint(window, &ps);
}

// Takes entry `index` of the open list: an item is selected and the owner
// told (24), the extra entry told (34); either way the list closes.
void Take(HWND window, DropList* l, int32_t index) {
  if (index >= 0 && index < static_cast<int32_t>(l->items.size())) {
    l->selection = index;
    Close(window, l);
    Notify(window, GX_DLN_CHOSEN);
  } else if (index >= 0 && index < Entries(l)) {
    Close(window, l);
    Notify(window, GX_DLN_EXTRA);
  } else {
    Close(window, l);
  }
}

// The entry of the open list under a point of the window, -1 for none;
// `inList` whether the point is on the list at all.
int32_t EntryAt(const DropList* l, int32_t x, int32_t y, bool* inList) {
  const RECT shown = ListShown(l);
  *inList = l->open && x >= shown.left && x < shown.right && y >= shown.top && y < shown.bottom;
  if (!*inList) return -1;
  const int32_t index = l->top + (y - shown.top) / GX_DROPLIST_ROW_HEIGHT;
  return index < Entries(l) ? index : -1;
}

void Click(HWND window, DropList* l, int32_t x, int32_t y) {
  if (!IsWindowEnabled(window)) return;
  if (GetFocus() != window) SetFocus(window);
  const RECT line = CaptionShown(l);
  if (!l->open || (y >= line.top && y < line.bottom)) {
    if (l->open) Close(window, l);
    else Open(window, l);
    return;
  }
  bool inList = false;
  const int32_t index = EntryAt(l, x, y, &inList);
  if (index >= 0) Take(window, l, index);
}

// The keys: closed, F4, Alt with an arrow or the space bar open the list;
// open, the arrows, Page Up, Page Down, Home and End move the highlight,
// Enter, F4 or Alt with an arrow take the highlighted entry, Escape closes,
// Tab closes and moves on. Other keys are the dialog's.
void Key(HWND window, DropList* l, uint32_t message, WPARAM key) {
  if (!IsWindowEnabled(window)) return;
  const bool alt = message == WM_SYSKEYDOWN || (gxGetKeyState(GX_VK_MENU) & 0x8000);
  const bool altArrow = alt && (key == GX_VK_UP || key == GX_VK_DOWN);
  if (!l->open) {
    if (key == kF4 || altArrow || (!alt && key == kSpace)) Open(window, l);
    else gxDialogKey(GetParent(window), message, key);
    return;
  }
  if (key == GX_VK_RETURN || key == kF4 || altArrow) return Take(window, l, l->track);
  if (key == GX_VK_ESCAPE) return Close(window, l);
  if (key == GX_VK_TAB) {
    Close(window, l);
    gxDialogKey(GetParent(window), message, key);
    return;
  }
  const int32_t n = Entries(l), page = std::max(VisibleRows(l) - 1, 1), from = l->track;
  int32_t to = -1;
  switch (key) {
    case GX_VK_UP:
      to = from < 0 ? 0 : from - 1;
      break;
    case GX_VK_DOWN:
      to = from < 0 ? 0 : from + 1;
      break;
    case GX_VK_PRIOR:
      to = std::max(from, 0) - page;
      break;
    case GX_VK_NEXT:
      to = std::max(from, 0) + page;
      break;
    case GX_VK_HOME:
      to = 0;
      break;
    case GX_VK_END:
      to = n - 1;
      break;
    default:
      return;
  }
  if (n == 0) return;
  l->track = std::clamp(to, 0, n - 1);
  ShowEntry(l, l->track);
  Redraw(window, l);
}

void SetUp(HWND window, DropList* l, const RECT& full) {
  const int32_t height = full.bottom - full.top;
  l->width = std::max<int32_t>(full.right - full.left, 0);
  l->captionHeight = height > GX_DROPLIST_LIST_HEIGHT ? height - GX_DROPLIST_LIST_HEIGHT : std::max(height, 0);
  l->list = RECT{0, l->captionHeight, l->width, l->captionHeight + GX_DROPLIST_LIST_HEIGHT};
  l->raised = 0;
  MoveWindow(window, full.left, full.top, l->width, l->open ? height : l->captionHeight, 1);
  if (l->open) Fit(window, l);
}

LRESULT DropListProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
  DropList* l = reinterpret_cast<DropList*>(gxGetWindowData(window, 0));
  if (message == WM_CREATE) {
    auto* made = new (std::nothrow) DropList;
    if (!made) return -1;
    char16_t name[16] = {};
    made->textItems = GetClassName(window, name, 16) && gxw::SameName(name, GX_COMBOBOX_CLASS);
    gxSetWindowData(window, 0, reinterpret_cast<intptr_t>(made));
    SetUp(window, made, Position(window));
    return 0;
  }
  if (message == WM_DESTROY) {
    gxSetWindowData(window, 0, 0);
    delete l;
    return 0;
  }
  if (!l) return DefWindowProc(window, message, wParam, lParam);
  switch (message) {
    case WM_PAINT:
      Paint(window, l);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_ENABLE:
      if (!wParam) Close(window, l);
      Redraw(window, l);
      return 0;
    case WM_SETTEXT: {
      const LRESULT r = DefWindowProc(window, message, wParam, lParam);
      Redraw(window, l);
      return r;
    }
    case WM_KILLFOCUS:
      Close(window, l);
      return 0;
    case WM_LBUTTONDOWN:
      Click(window, l, static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam)));
      return 0;
    case WM_MOUSEMOVE: {
      // The pointer over the open list highlights the entry under it.
      bool inList = false;
      const int32_t index = EntryAt(l, static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam)), &inList);
      if (index >= 0 && index != l->track) {
        l->track = index;
        Redraw(window, l);
      }
      return 0;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      Key(window, l, message, wParam);
      return 0;
    case WM_MOUSEWHEEL: {
      if (!l->open) return 0;
      const int32_t notches = static_cast<int16_t>(HIWORD(wParam)) / 120;
      const int32_t last = std::max(0, Entries(l) - VisibleRows(l));
      l->top = std::clamp(l->top - notches, 0, last);
      Redraw(window, l);
      return 0;
    }
    case GX_DLM_ADDITEM:
      if (static_cast<int32_t>(l->items.size()) >= GX_DROPLIST_MAX_ITEMS) return -1;
      if (l->textItems) {
        // The text itself, cut as a record's name is.
        const char16_t* text = reinterpret_cast<const char16_t*>(lParam);
        const void* record = &text;
        l->items.push_back(Item{nullptr, NameOf(record)});
      } else {
        l->items.push_back(Item{reinterpret_cast<const void*>(lParam), NameOf(reinterpret_cast<const void*>(lParam))});
      }
      Redraw(window, l);
      return static_cast<LRESULT>(l->items.size() - 1);
    case GX_DLM_SELECT: {
      const intptr_t index = static_cast<intptr_t>(wParam);
      if (index != -1 && (index < 0 || index >= static_cast<intptr_t>(l->items.size()))) return -1;
      l->selection = static_cast<int32_t>(index);
      if (l->open) l->track = l->selection;
      Redraw(window, l);
      return index;
    }
    case GX_DLM_GETLISTRECT:
      if (!lParam) return 0;
      *reinterpret_cast<RECT*>(lParam) = l->list;
      return 1;
    case GX_DLM_SETLISTRECT: {
      const RECT* r = reinterpret_cast<const RECT*>(lParam);
      if (!r || r->right <= r->left || r->bottom <= r->top || r->left < -32768 || r->right > 32767 ||
          r->top < -32768 || r->bottom > 32767)
        return 0;
      l->list = *r;
      if (l->open) Fit(window, l);
      return 1;
    }
    case GX_DLM_COMMIT:
      Close(window, l);
      return l->selection;
    case GX_DLM_GETSEL:
      return l->selection;
    case GX_DLM_RESET:
      l->items.clear();
      l->selection = -1;
      l->track = -1;
      l->top = 0;
      Close(window, l);
      Redraw(window, l);
      return 0;
    case GX_DLM_SUSPEND:
      l->suspended = wParam ? 0 : 1;
      Redraw(window, l);
      return 0;
    case GX_DLM_CAPTION: {
      const char16_t* text = reinterpret_cast<const char16_t*>(lParam);
      if (!text) return 0;
      l->caption = text;
      if (l->caption.size() > static_cast<size_t>(kCaptionChars)) l->caption.resize(kCaptionChars);
      Redraw(window, l);
      return 1;
    }
    case GX_DLM_CLOSE:
      Close(window, l);
      return 0;
    case GX_DLM_LABELID:
      l->labelId = static_cast<int32_t>(wParam);
      return 0;
    case GX_DLM_EXTRA: {
      const char16_t* text = reinterpret_cast<const char16_t*>(lParam);
      if (!text) return 0;
      l->extra = text;
      if (l->extra.size() > static_cast<size_t>(kCaptionChars)) l->extra.resize(kCaptionChars);
      Redraw(window, l);
      return 1;
    }
    default:
      return DefWindowProc(window, message, wParam, lParam);
  }
}

int32_t Copy(const std::u16string& text, char16_t* out, int32_t size) {
  if (!out || size <= 0) return 0;
  const int32_t n = std::min<int32_t>(static_cast<int32_t>(text.size()), size - 1);
  std::copy(text.begin(), text.begin() + n, out);
  out[n] = 0;
  return n;
}

}  // namespace

BOOL gxRegisterDropListClass() {
  if (gxClassExists(GX_DROPLIST_CLASS)) return 1;
  GXWNDCLASS cls{0, DropListProc, 1, gxSysRes(), GX_DROPLIST_CLASS};
  return gxRegisterClass(&cls);
}

BOOL gxRegisterComboBoxClass() {
  if (gxClassExists(GX_COMBOBOX_CLASS)) return 1;
  GXWNDCLASS cls{0, DropListProc, 1, gxSysRes(), GX_COMBOBOX_CLASS};
  return gxRegisterClass(&cls);
}

BOOL gxDropListInfo(HWND window, GXDROPLISTINFO* info) {
  const DropList* l = Of(window);
  if (!l || !info) return 0;
  *info = GXDROPLISTINFO{static_cast<int32_t>(l->items.size()), l->selection, l->open, l->suspended, l->labelId,
                         l->captionHeight, l->list, l->open ? ListShown(l) : l->list};
  return 1;
}

int32_t gxDropListShownText(HWND window, char16_t* out, int32_t size) {
  const DropList* l = Of(window);
  return l ? Copy(Shown(window, l), out, size) : 0;
}

int32_t gxDropListItemText(HWND window, int32_t index, char16_t* out, int32_t size) {
  const DropList* l = Of(window);
  if (!l || index < 0 || index >= static_cast<int32_t>(l->items.size())) return 0;
  return Copy(l->items[static_cast<size_t>(index)].name, out, size);
}

int32_t gxDropListExtraText(HWND window, char16_t* out, int32_t size) {
  const DropList* l = Of(window);
  return l ? Copy(l->extra, out, size) : 0;
}

BOOL gxPlaceDropList(HWND window, const RECT* full) {
  DropList* l = Of(window);
  if (!l || !full || full->right < full->left || full->bottom < full->top) return 0;
  SetUp(window, l, *full);
  return 1;
}
