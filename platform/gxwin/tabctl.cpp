// The tab control "SysTabControl32" (see include/gxwin/tabctl.h): its tabs,
// their layout in the UI font, the chosen tab, the drawing and the choice
// by the mouse and the keys.
#include "gxwin/tabctl.h"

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

// Runs a tab control as a window procedure over a list of tabs kept on the heap and reached
// through the window's data slot 0. Messages change that list or the chosen index and invalidate
// the window, and WM_PAINT then draws it from scratch. Tab positions are not stored: painting, hit
// testing and TCM_GETITEMRECT each compute them again from the labels, so they agree. Mouse and
// keys go through a path that asks and tells the parent, while the TCM_ messages change the choice
// silently. The class has to be registered before a window is created.
constexpr char16_t kTabClass[] = u"SysTabControl32";
constexpr size_t kMaxLabel = 256;
constexpr COLORREF kWhite = 0xFFFFFF, kShadow = 0x808080, kDarkShadow = 0x404040;
constexpr int32_t kBodyTop = GX_TAB_RAISE + GX_TAB_HEIGHT;

struct Tab {
  std::u16string label;
  LPARAM data = 0;
};
// One per window, allocated in WM_CREATE and deleted in WM_DESTROY. A chosen value of -1 means no
// tab is chosen.
struct Tabs {
  std::vector<Tab> tabs;
  int32_t chosen = -1;
};

Tabs* Of(HWND w) { return reinterpret_cast<Tabs*>(gxGetWindowData(w, 0)); }

// The label's width as shown (its '&' marks taken out) in the UI font.
int32_t LabelWidth(const std::u16string& label) {
  // An '&' gives way to the character after it, so "&File" measures as "File" and "A&&B" as "A&B";
  // an '&' at the very end is dropped.
  std::u16string shown;
  for (size_t i = 0; i < label.size(); ++i) {
    if (label[i] == u'&' && i + 1 < label.size()) ++i;
    else if (label[i] == u'&') continue;
    shown.push_back(label[i]);
  }
  if (shown.empty()) return 0;
  // The one-pixel context serves for measuring alone. On failure the width is 0, and Layout still
  // gives the tab its minimum width.
  HDC dc = gxGetDIBDC(1, 1);
  if (!dc) return 0;
  gxSetMapMode(dc, GX_MM_TEXT);  // pixels, as a window's paint context has them
  int32_t width = 0;
  if (HFONT font = gxCreateUIFont(dc)) {
    HFONT old = gxSelectFont(dc, font);
    SIZE size{};
    if (gxGetTextExtent(dc, shown.c_str(), static_cast<int32_t>(shown.size()), &size)) width = size.cx;
    // The old font goes back first, because a font should not be deleted while it is selected into
    // a context.
    gxSelectFont(dc, old);
    gxDeleteFont(font);
  }
  gxDeleteDC(dc);
  return width;
}

// Where tab i lies, unchosen (the chosen one stands out round it).
std::vector<RECT> Layout(const Tabs& t) {
  std::vector<RECT> out;
  // The extra GX_TAB_RAISE leaves room for the first tab to grow leftwards when chosen: its raised
  // left edge then lies exactly at GX_TAB_INDENT.
  int32_t x = GX_TAB_INDENT + GX_TAB_RAISE;
  for (const Tab& tab : t.tabs) {
    const int32_t w = std::max<int32_t>(LabelWidth(tab.label) + GX_TAB_PADDING, GX_TAB_MIN_WIDTH);
    out.push_back(RECT{x, GX_TAB_RAISE, x + w, kBodyTop});
    x += w;
  }
  return out;
}

// Grows the tab sideways and up to the window's top. The additional row at the bottom covers the
// body's white top line, so the chosen tab opens into the body.
RECT Raised(const RECT& r) { return RECT{r.left - GX_TAB_RAISE, 0, r.right + GX_TAB_RAISE, kBodyTop + 1}; }

void Fill(HDC dc, const RECT& r, COLORREF colour) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  if (HBRUSH b = gxCreateSolidBrush(colour)) {
    gxFillRect(dc, &r, b);
    gxDeleteBrush(b);
  }
}

// A tab's outline: white along the top and the left, dark down the right,
// the top corners cut.
void TabEdge(HDC dc, const RECT& r) {
  // For a tab from x 0 to 10 with its top at 0, this row covers x 2 to 7, the next fill sets the
  // pixel at (1, 1), and the left side starts at y 2, which makes the cut corner.
  Fill(dc, RECT{r.left + 2, r.top, r.right - 2, r.top + 1}, kWhite);
  Fill(dc, RECT{r.left + 1, r.top + 1, r.left + 2, r.top + 2}, kWhite);
  Fill(dc, RECT{r.left, r.top + 2, r.left + 1, r.bottom}, kWhite);
  Fill(dc, RECT{r.right - 2, r.top + 1, r.right - 1, r.top + 2}, kDarkShadow);
  Fill(dc, RECT{r.right - 1, r.top + 2, r.right, r.bottom}, kDarkShadow);
  Fill(dc, RECT{r.right - 2, r.top + 2, r.right - 1, r.bottom}, kShadow);
}

void Paint(HWND w, const Tabs& t) {
  PAINTSTRUCT ps{};
  HDC dc = BeginPaint(w, &ps);
  if (!dc) return;
  RECT r{};
  GetClientRect(w, &r);
  const COLORREF face = gxGetSysColor(GX_COLOR_BTNFACE);
  Fill(dc, r, face);
  // The body: raised, white at the top and left, dark at the bottom and right.
  const RECT body{r.left, kBodyTop, r.right, r.bottom};
  // The inner shadow lines sit two pixels in from the right and bottom, so a smaller body gets no
  // edges.
  if (body.bottom - body.top >= 2 && body.right - body.left >= 2) {
    Fill(dc, RECT{body.left, body.top, body.right - 1, body.top + 1}, kWhite);
    Fill(dc, RECT{body.left, body.top, body.left + 1, body.bottom - 1}, kWhite);
    Fill(dc, RECT{body.left, body.bottom - 1, body.right, body.bottom}, kDarkShadow);
    Fill(dc, RECT{body.right - 1, body.top, body.right, body.bottom}, kDarkShadow);
    Fill(dc, RECT{body.left + 1, body.bottom - 2, body.right - 1, body.bottom - 1}, kShadow);
    Fill(dc, RECT{body.right - 2, body.top + 1, body.right - 1, body.bottom - 1}, kShadow);
  }
  const std::vector<RECT> places = Layout(t);
  const bool enabled = IsWindowEnabled(w) != 0, focused = GetFocus() == w;
  for (int32_t pass = 0; pass < 2; ++pass)
    for (size_t i = 0; i < places.size(); ++i) {
      const bool chosen = static_cast<int32_t>(i) == t.chosen;
      if (chosen != (pass == 1)) continue;  // the chosen tab last, over its neighbours
      const RECT tab = chosen ? Raised(places[i]) : places[i];
      Fill(dc, RECT{tab.left, tab.top, tab.right, tab.bottom}, face);
      TabEdge(dc, tab);
      // The minimum ends a raised label on the same row as the others, although a raised tab
      // reaches one row further down.
      const RECT label{tab.left + 3, tab.top + 2, tab.right - 3, std::min(tab.bottom, kBodyTop) - 1};
      uint32_t state = enabled ? 0u : uint32_t{GX_CTLS_DISABLED};
      if (chosen && focused) state |= GX_CTLS_FOCUSED;
      gxDrawControlLabel(dc, &label, t.tabs[i].label.c_str(), GX_LABEL_CENTRE, state);
    }
  EndPaint(w, &ps);
}

NMHDR Header(HWND w, uint32_t code) {
  NMHDR h{};
  h.hwndFrom = w;
  h.idFrom = static_cast<uintptr_t>(gxGetWindowId(w));
  h.code = code;
  return h;
}

// A user's choice of tab i: the parent may refuse it.
void Choose(HWND w, Tabs& t, int32_t i) {
  if (i < 0 || i >= static_cast<int32_t>(t.tabs.size()) || i == t.chosen || !IsWindowEnabled(w)) return;
  HWND parent = GetParent(w);
  if (parent) {
    NMHDR asking = Header(w, TCN_SELCHANGING);
    if (SendMessage(parent, WM_NOTIFY, static_cast<WPARAM>(asking.idFrom), reinterpret_cast<LPARAM>(&asking))) return;
    // The parent's handler may have destroyed the control, and t with it, so both are checked
    // before t is written.
    if (!IsWindow(w) || Of(w) != &t) return;
  }
  t.chosen = i;
  InvalidateRect(w, nullptr, 0);
  if (parent) {
    NMHDR told = Header(w, TCN_SELCHANGE);
    // Nothing here touches t after this call, and the callers return at once, since the parent may
    // destroy the control while handling it.
    SendMessage(parent, WM_NOTIFY, static_cast<WPARAM>(told.idFrom), reinterpret_cast<LPARAM>(&told));
  }
}

// Copies just the fields named in the mask; the others keep their values. A null text leaves the
// label alone, and a long one is cut at kMaxLabel characters.
void SetFrom(Tab& tab, const TCITEM* item) {
  if ((item->mask & TCIF_TEXT) && item->pszText) {
    tab.label.clear();
    for (const char16_t* p = item->pszText; *p && tab.label.size() < kMaxLabel; ++p) tab.label.push_back(*p);
  }
  if (item->mask & TCIF_PARAM) tab.data = item->lParam;
}

LRESULT TabProc(HWND w, uint32_t message, WPARAM wParam, LPARAM lParam) {
  Tabs* t = Of(w);
  if (message == WM_CREATE) {
    auto* made = new (std::nothrow) Tabs;
    if (!made) return -1;
    gxSetWindowData(w, 0, reinterpret_cast<intptr_t>(made));
    return 0;
  }
  if (message == WM_DESTROY) {
    // The slot is cleared before the delete, so later messages find null and fall through to
    // DefWindowProc.
    gxSetWindowData(w, 0, 0);
    delete t;
    return 0;
  }
  if (!t) return DefWindowProc(w, message, wParam, lParam);
  const auto n = static_cast<int32_t>(t->tabs.size());
  const auto index = static_cast<intptr_t>(wParam);
  switch (message) {
    case TCM_GETITEMCOUNT:
      return n;
    case TCM_INSERTITEM: {
      const auto* item = reinterpret_cast<const TCITEM*>(lParam);
      if (!item || index < 0 || n >= GX_TAB_MAX_TABS) return -1;
      // An index past the end appends.
      const auto at = static_cast<int32_t>(std::min<intptr_t>(index, n));
      Tab tab;
      SetFrom(tab, item);
      t->tabs.insert(t->tabs.begin() + at, tab);
      // With nothing chosen, the first tab becomes the choice. Otherwise the index moves along
      // with its tab: with tab 1 chosen, an insertion at 0 makes it 2.
      if (t->chosen < 0) t->chosen = 0;
      else if (t->chosen >= at && n > 0) ++t->chosen;
      InvalidateRect(w, nullptr, 0);
      return at;
    }
    case TCM_SETITEM:
    case TCM_GETITEM: {
      auto* item = reinterpret_cast<TCITEM*>(lParam);
      if (!item || index < 0 || index >= n) return 0;
      Tab& tab = t->tabs[static_cast<size_t>(index)];
      if (message == TCM_SETITEM) {
        SetFrom(tab, item);
        InvalidateRect(w, nullptr, 0);
        return 1;
      }
      if ((item->mask & TCIF_TEXT) && item->pszText && item->cchTextMax > 0) {
        // cchTextMax counts the terminating zero: with 5, "General" comes back as "Gene".
        const size_t k = std::min<size_t>(tab.label.size(), static_cast<size_t>(item->cchTextMax - 1));
        std::copy_n(tab.label.begin(), k, item->pszText);
        item->pszText[k] = 0;
      }
      if (item->mask & TCIF_PARAM) item->lParam = tab.data;
      return 1;
    }
    case TCM_DELETEITEM:
      if (index < 0 || index >= n) return 0;
      t->tabs.erase(t->tabs.begin() + index);
      // n is still the count before the removal, so n - 2 is the new last index. Deleting the
      // chosen tab passes the choice to the one that slides into its place, or to the new last
      // one: 2 of three tabs becomes 1, and a sole tab leaves -1.
      if (t->chosen > index) --t->chosen;
      else if (t->chosen == index) t->chosen = std::min<int32_t>(t->chosen, n - 2);
      InvalidateRect(w, nullptr, 0);
      return 1;
    case TCM_DELETEALLITEMS:
      t->tabs.clear();
      t->chosen = -1;
      InvalidateRect(w, nullptr, 0);
      return 1;
    case TCM_GETCURSEL:
    case TCM_GETCURFOCUS:
      return t->chosen;
    case TCM_SETCURSEL: {
      if (index < 0 || index >= n) return -1;
      const int32_t old = t->chosen;
      t->chosen = static_cast<int32_t>(index);
      InvalidateRect(w, nullptr, 0);
      return old;
    }
    case TCM_GETITEMRECT: {
      if (index < 0 || index >= n || !lParam) return 0;
      const std::vector<RECT> places = Layout(*t);
      *reinterpret_cast<RECT*>(lParam) = places[static_cast<size_t>(index)];
      return 1;
    }
    case TCM_ADJUSTRECT: {
      auto* r = reinterpret_cast<RECT*>(lParam);
      if (!r) return 0;
      // Zero in wParam turns a window rectangle into the area inside the body; nonzero does the
      // reverse, with the same amounts.
      const int32_t sign = wParam ? -1 : 1;
      r->left += sign * GX_TAB_BODY_MARGIN;
      r->right -= sign * GX_TAB_BODY_MARGIN;
      r->top += sign * (kBodyTop + GX_TAB_BODY_MARGIN);
      r->bottom -= sign * GX_TAB_BODY_MARGIN;
      return 0;
    }
    case WM_PAINT:
      Paint(w, *t);
      return 0;
    case WM_ERASEBKGND:
      // Paint fills the whole client area itself, so a separate erase would merely flicker.
      return 1;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE:
      InvalidateRect(w, nullptr, 0);
      return 0;
    case WM_LBUTTONDOWN: {
      if (!IsWindowEnabled(w)) return 0;
      // The casts through int16_t keep the sign, so a coordinate of 0xFFFF is read as -1.
      const int32_t x = static_cast<int16_t>(LOWORD(lParam)), y = static_cast<int16_t>(HIWORD(lParam));
      const std::vector<RECT> places = Layout(*t);
      int32_t hit = -1;
      // The chosen tab stands over its neighbours' edges.
      if (t->chosen >= 0) {
        const RECT c = Raised(places[static_cast<size_t>(t->chosen)]);
        // Testing against kBodyTop leaves out the raised tab's lowest row, which belongs to the
        // body.
        if (x >= c.left && x < c.right && y >= c.top && y < kBodyTop) hit = t->chosen;
      }
      for (int32_t i = 0; hit < 0 && i < static_cast<int32_t>(places.size()); ++i) {
        const RECT& p = places[static_cast<size_t>(i)];
        if (x >= p.left && x < p.right && y >= p.top && y < p.bottom) hit = i;
      }
      if (hit < 0) return 0;
      if (GetFocus() != w) SetFocus(w);
      Choose(w, *t, hit);
      return 0;
    }
    case WM_KEYDOWN: {
      // Targets out of range are left for Choose to drop, so the arrows stop at the ends without
      // wrapping, and End with no tabs gives -1 and does nothing.
      int32_t to = -1;
      if (wParam == GX_VK_LEFT || wParam == GX_VK_UP) to = t->chosen - 1;
      else if (wParam == GX_VK_RIGHT || wParam == GX_VK_DOWN) to = t->chosen + 1;
      else if (wParam == GX_VK_HOME) to = 0;
      else if (wParam == GX_VK_END) to = n - 1;
      else {
        gxDialogKey(GetParent(w), message, wParam);
        return 0;
      }
      Choose(w, *t, to);
      return 0;
    }
    case WM_SYSKEYDOWN:
      gxDialogKey(GetParent(w), message, wParam);
      return 0;
    default:
      return DefWindowProc(w, message, wParam, lParam);
  }
}

}  // namespace

BOOL gxRegisterTabControlClass() {
  if (gxClassExists(kTabClass)) return 1;
  GXWNDCLASS cls{};
  cls.proc = TabProc;
  // Slot 0 holds the Tabs pointer that Of reads.
  cls.windowSlots = 1;
  cls.instance = gxSysRes();
  cls.className = kTabClass;
  // A failed registration still counts as success if the class exists by then.
  return gxRegisterClass(&cls) || gxClassExists(kTabClass);
}
