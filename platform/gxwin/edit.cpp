// The single-line text box "Edit": its text, selection, typing limit, the
// change notifications it sends its parent, and its look.
#include "gxwin/edit.h"

#include <algorithm>
#include <string>

#include "gxwin/clipboard.h"
#include "gxwin/controlpaint.h"
#include "gxwin/frameui.h"
#include "gxwin/gdi.h"
#include "gxwin/windialog.h"
#include "internal.h"

namespace {

constexpr char16_t kEditClass[] = u"Edit";
// The selection is kept as its anchor (where a Shift run or a drag began)
// and the caret (its moving end); the caret slot tells whether the box
// owns the system caret, the mouse slot whether a drag is selecting.
enum : int32_t { kSlotAnchor, kSlotCaretAt, kSlotLimit, kSlotModified, kSlotCaret, kSlotMouse, kSlotCount };
constexpr uint32_t kInsert = 0x2D;
constexpr uint32_t kCopy = 0x0301, kCut = 0x0300, kPaste = 0x0302, kClear = 0x0303;
// The text's distance from the box's left and right edges.
constexpr int32_t kMargin = GX_EDIT_TEXT_MARGIN;

// The whole window text: read into a buffer that grows until the text
// fits with room to spare.
std::u16string Text(HWND w) {
  std::u16string s(256, u'\0');
  for (;;) {
    const int32_t n = GetWindowText(w, s.data(), static_cast<int32_t>(s.size()));
    if (n < static_cast<int32_t>(s.size()) - 1 || s.size() >= (size_t{1} << 30)) {
      s.resize(static_cast<size_t>(std::max(n, 0)));
      return s;
    }
    s.assign(s.size() * 2, u'\0');
  }
}

void Notify(HWND w, uint32_t code) {
  if (HWND parent = GetParent(w))
    SendMessage(parent, WM_COMMAND, MAKEWPARAM(static_cast<uint16_t>(gxGetWindowId(w)), code),
                static_cast<LPARAM>(w.id));
}

size_t Anchor(HWND w) { return static_cast<size_t>(gxGetWindowData(w, kSlotAnchor)); }
size_t CaretAt(HWND w) { return static_cast<size_t>(gxGetWindowData(w, kSlotCaretAt)); }
size_t Start(HWND w) { return std::min(Anchor(w), CaretAt(w)); }
size_t End(HWND w) { return std::max(Anchor(w), CaretAt(w)); }

// The selection from `anchor` to `caret` (either way round), each cut to
// the text.
void Select(HWND w, size_t anchor, size_t caret) {
  const size_t n = Text(w).size();
  gxSetWindowData(w, kSlotAnchor, static_cast<intptr_t>(std::min(anchor, n)));
  gxSetWindowData(w, kSlotCaretAt, static_cast<intptr_t>(std::min(caret, n)));
  InvalidateRect(w, nullptr, 0);
}

bool Held(int32_t key) { return (gxGetKeyState(key) & 0x8000) != 0; }

void FillWith(HDC dc, const RECT& r, COLORREF colour) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  if (HBRUSH b = gxCreateSolidBrush(colour)) {
    gxFillRect(dc, &r, b);
    gxDeleteBrush(b);
  }
}

int32_t Width(HDC dc, const std::u16string& text, size_t count) {
  SIZE size{};
  if (count == 0 || !gxGetTextExtent(dc, text.c_str(), static_cast<int32_t>(count), &size)) return 0;
  return size.cx;
}

// The box: a sunken edge round the window colour (the button face when it
// takes no typing), the text in the UI font from kMargin in, scrolled so
// that the caret shows, the selection in the highlight colours; with the
// focus the system caret stands at the caret.
void Paint(HWND w) {
  PAINTSTRUCT ps{};
  HDC dc = BeginPaint(w, &ps);
  if (!dc) return;
  RECT r{};
  GetClientRect(w, &r);
  const bool typable = IsWindowEnabled(w) && !(gxGetWindowStyle(w) & GX_ES_READONLY);
  FillWith(dc, r, gxGetSysColor(typable ? GX_COLOR_WINDOW : GX_COLOR_BTNFACE));
  if (r.right - r.left >= 4 && r.bottom - r.top >= 4) {
    FillWith(dc, RECT{r.left, r.top, r.right, r.top + 1}, 0x808080);
    FillWith(dc, RECT{r.left, r.top, r.left + 1, r.bottom}, 0x808080);
    FillWith(dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, 0xFFFFFF);
    FillWith(dc, RECT{r.right - 1, r.top, r.right, r.bottom}, 0xFFFFFF);
    FillWith(dc, RECT{r.left + 1, r.top + 1, r.right - 1, r.top + 2}, 0x404040);
    FillWith(dc, RECT{r.left + 1, r.top + 1, r.left + 2, r.bottom - 1}, 0x404040);
  }
  const RECT inside{r.left + 2, r.top + 2, r.right - 2, r.bottom - 2};
  HFONT font = gxCreateUIFont(dc);
  if (font && inside.right > inside.left && inside.bottom > inside.top) {
    HFONT old = gxSelectFont(dc, font);
    GXTEXTMETRIC m{};
    gxGetTextMetric(dc, &m);
    const std::u16string text = Text(w);
    const size_t start = std::min(Start(w), text.size()), end = std::min(End(w), text.size());
    const int32_t room = std::max<int32_t>(r.right - r.left - 2 * kMargin, 1);
    const int32_t caretAt = Width(dc, text, std::min(CaretAt(w), text.size()));
    const int32_t shift = caretAt > room ? caretAt - room : 0;
    const int32_t x = r.left + kMargin - shift;
    const int32_t y = r.top + (r.bottom - r.top - static_cast<int32_t>(m.height)) / 2;
    const int32_t oldAlign = gxSetTextAlign(dc, 0);
    gxSetTextColor(dc, gxGetSysColor(IsWindowEnabled(w) ? GX_COLOR_WINDOWTEXT : GX_COLOR_GRAYTEXT));
    if (!text.empty()) gxExtTextOut(dc, x, y, 4, &inside, text.c_str(), static_cast<int32_t>(text.size()), nullptr);
    if (start < end) {
      const int32_t from = x + Width(dc, text, start), to = x + Width(dc, text, end);
      RECT band{std::max(from, inside.left), y, std::min(to, inside.right), y + m.height};
      band.top = std::max(band.top, inside.top);
      band.bottom = std::min(band.bottom, inside.bottom);
      FillWith(dc, band, gxGetSysColor(GX_COLOR_HIGHLIGHT));
      gxSetTextColor(dc, gxGetSysColor(GX_COLOR_HIGHLIGHTTEXT));
      gxExtTextOut(dc, from, y, 4, &band, text.c_str() + start, static_cast<int32_t>(end - start), nullptr);
    }
    if (gxGetWindowData(w, kSlotCaret)) gxSetCaretPos(x + caretAt, y);
    gxSetTextAlign(dc, oldAlign);
    gxSelectFont(dc, old);
  }
  if (font) gxDeleteFont(font);
  EndPaint(w, &ps);
}

// The text with [from, to) replaced by insert (cut to the limit when the
// user types: whole = false); the caret after the insert. Returns whether
// anything changed.
bool Replace(HWND w, size_t from, size_t to, std::u16string insert, bool byUser) {
  std::u16string text = Text(w);
  from = std::min(from, text.size());
  to = std::min(std::max(to, from), text.size());
  const size_t limit = static_cast<size_t>(gxGetWindowData(w, kSlotLimit));
  const size_t room = text.size() - (to - from) < limit ? limit - (text.size() - (to - from)) : 0;
  if (insert.size() > room) {
    insert.resize(room);
    Notify(w, GX_EN_MAXTEXT);
    if (insert.empty() && from == to) return false;
  }
  if (insert.empty() && from == to) return false;
  text.replace(from, to - from, insert);
  DefWindowProc(w, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
  InvalidateRect(w, nullptr, 0);
  Select(w, from + insert.size(), from + insert.size());
  if (byUser) gxSetWindowData(w, kSlotModified, 1);
  Notify(w, GX_EN_CHANGE);
  return true;
}

bool Typable(HWND w) { return IsWindowEnabled(w) && !(gxGetWindowStyle(w) & GX_ES_READONLY); }

LRESULT OnChar(HWND w, char16_t c) {
  if (!Typable(w)) return 0;
  const size_t start = Start(w), end = End(w);
  if (c == GX_VK_BACK) {
    if (start != end) Replace(w, start, end, u"", true);
    else if (start > 0) Replace(w, start - 1, start, u"", true);
    return 0;
  }
  if (c < 0x20) return 0;  // Tab, Enter, Escape and other controls type nothing
  if ((gxGetWindowStyle(w) & GX_ES_NUMBER) && (c < u'0' || c > u'9')) return 0;
  Replace(w, start, end, std::u16string(1, c), true);
  return 0;
}

// Copies the selection to the clipboard as text; 0 when there is none or
// the clipboard is busy.
bool CopySelection(HWND w) {
  const std::u16string text = Text(w);
  const size_t start = std::min(Start(w), text.size()), end = std::min(End(w), text.size());
  if (start == end || !gxOpenClipboard(w)) return false;
  bool done = gxEmptyClipboard() && gxCreateClipboardFormat(GXCF_UNICODETEXT);
  if (done) {
    done = gxWriteClipboardChars(text.c_str() + start, static_cast<uint32_t>(end - start));
    done = gxCloseClipboardFormat() && done;
  }
  gxCloseClipboard();
  return done;
}

// The clipboard's text up to its first line break (the box holds one
// line), empty when it has none.
std::u16string ClipboardLine(HWND w) {
  std::u16string line;
  if (!gxIsClipboardFormatAvailable(GXCF_UNICODETEXT) || !gxOpenClipboard(w)) return line;
  if (gxOpenClipboardFormat(GXCF_UNICODETEXT))
    for (int32_t c = gxReadClipboardChar(); c > 0 && c != u'\r' && c != u'\n'; c = gxReadClipboardChar()) {
      if (line.size() >= GX_EDIT_DEFAULT_LIMIT) break;
      line.push_back(c == u'\t' ? u' ' : static_cast<char16_t>(c));
    }
  gxCloseClipboard();
  return line;
}

void Paste(HWND w) {
  if (!Typable(w)) return;
  std::u16string line = ClipboardLine(w);
  if (gxGetWindowStyle(w) & GX_ES_NUMBER)
    if (std::any_of(line.begin(), line.end(), [](char16_t c) { return c < u'0' || c > u'9'; })) return;
  if (!line.empty()) Replace(w, Start(w), End(w), std::move(line), true);
}

void Cut(HWND w) {
  if (Typable(w) && CopySelection(w)) Replace(w, Start(w), End(w), u"", true);
}

// The caret moves to `to`; with Shift held the selection runs from its
// anchor to there, without it the selection is dropped.
void MoveCaret(HWND w, size_t to) {
  if (Held(GX_VK_SHIFT)) Select(w, Anchor(w), to);
  else Select(w, to, to);
}

LRESULT OnKey(HWND w, WPARAM key) {
  const size_t start = Start(w), end = End(w), n = Text(w).size(), caret = CaretAt(w);
  const bool shift = Held(GX_VK_SHIFT), control = Held(GX_VK_CONTROL);
  if (control && key == 'C') return CopySelection(w), 0;
  if ((control && key == 'X') || (shift && key == GX_VK_DELETE)) return Cut(w), 0;
  if ((control && key == 'V') || (shift && key == kInsert)) return Paste(w), 0;
  if (control && key == kInsert) return CopySelection(w), 0;
  if (control && key == 'A') return Select(w, 0, n), 0;
  switch (key) {
    case GX_VK_LEFT:
      if (!shift && start != end) Select(w, start, start);
      else MoveCaret(w, caret > 0 ? caret - 1 : 0);
      return 0;
    case GX_VK_RIGHT:
      if (!shift && start != end) Select(w, end, end);
      else MoveCaret(w, caret + 1);
      return 0;
    case GX_VK_HOME:
      MoveCaret(w, 0);
      return 0;
    case GX_VK_END:
      MoveCaret(w, n);
      return 0;
    case GX_VK_DELETE:
      if (!Typable(w)) return 0;
      if (start != end) Replace(w, start, end, u"", true);
      else if (end < n) Replace(w, end, end + 1, u"", true);
      return 0;
    default:
      return 0;
  }
}

// The character boundary nearest to x in the box (client pixels), found
// with the same font and scrolling the box is drawn with.
size_t BoundaryAt(HWND w, int32_t x) {
  const std::u16string text = Text(w);
  HDC dc = gxGetDC(w);
  if (!dc) return text.size();
  HFONT font = gxCreateUIFont(dc);
  HFONT old = font ? gxSelectFont(dc, font) : HFONT();
  RECT r{};
  GetClientRect(w, &r);
  const int32_t room = std::max<int32_t>(r.right - r.left - 2 * kMargin, 1);
  const int32_t caretAt = Width(dc, text, std::min(CaretAt(w), text.size()));
  const int32_t left = r.left + kMargin - (caretAt > room ? caretAt - room : 0);
  size_t best = 0;
  int32_t bestGap = x - left < 0 ? left - x : x - left;
  for (size_t i = 1; i <= text.size(); ++i) {
    const int32_t at = left + Width(dc, text, i);
    const int32_t gap = x > at ? x - at : at - x;
    if (gap < bestGap) best = i, bestGap = gap;
    if (at > x) break;
  }
  if (font) {
    gxSelectFont(dc, old);
    gxDeleteFont(font);
  }
  gxReleaseDC(w, dc);
  return best;
}

LRESULT EditProc(HWND w, uint32_t message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      gxSetWindowData(w, kSlotLimit, GX_EDIT_DEFAULT_LIMIT);
      return 0;
    case WM_SETTEXT: {
      // A new text puts the caret at its start and counts as a change.
      const LRESULT r = DefWindowProc(w, message, wParam, lParam);
      Select(w, 0, 0);
      InvalidateRect(w, nullptr, 0);
      gxSetWindowData(w, kSlotModified, 0);
      Notify(w, GX_EN_CHANGE);
      return r;
    }
    case GX_EM_GETSEL: {
      const size_t start = Start(w), end = End(w);
      if (wParam) *reinterpret_cast<uint32_t*>(wParam) = static_cast<uint32_t>(start);
      if (lParam) *reinterpret_cast<uint32_t*>(lParam) = static_cast<uint32_t>(end);
      return static_cast<LRESULT>(MAKELONG(std::min<size_t>(start, 0xFFFF), std::min<size_t>(end, 0xFFFF)));
    }
    case GX_EM_SETSEL: {
      const int64_t start = static_cast<int32_t>(wParam), end = static_cast<int32_t>(lParam);
      const size_t n = Text(w).size();
      if (start < 0) {
        // No selection: the caret stays where the selection ended.
        Select(w, End(w), End(w));
        return 0;
      }
      Select(w, static_cast<size_t>(start), end < 0 ? n : static_cast<size_t>(end));
      return 0;
    }
    case GX_EM_REPLACESEL:
      Replace(w, Start(w), End(w), lParam ? reinterpret_cast<const char16_t*>(lParam) : u"", false);
      return 0;
    case GX_EM_SETLIMITTEXT:
      gxSetWindowData(w, kSlotLimit, wParam == 0 || wParam > GX_EDIT_DEFAULT_LIMIT
                                          ? static_cast<intptr_t>(GX_EDIT_DEFAULT_LIMIT)
                                          : static_cast<intptr_t>(wParam));
      return 0;
    case GX_EM_GETLIMITTEXT:
      return gxGetWindowData(w, kSlotLimit);
    case GX_EM_GETMODIFY:
      return gxGetWindowData(w, kSlotModified);
    case GX_EM_SETMODIFY:
      gxSetWindowData(w, kSlotModified, wParam ? 1 : 0);
      return 0;
    case GX_EM_SETREADONLY:
      gxSetWindowStyleBits(w, GX_ES_READONLY, wParam ? uint32_t{GX_ES_READONLY} : 0u);
      return 1;
    case WM_CHAR:
      return OnChar(w, static_cast<char16_t>(wParam));
    case WM_KEYDOWN:
      // The dialog's keys move about the dialog.
      if (wParam == GX_VK_TAB || wParam == GX_VK_RETURN || wParam == GX_VK_ESCAPE) {
        gxDialogKey(GetParent(w), message, wParam);
        return 0;
      }
      return OnKey(w, wParam);
    case WM_SYSKEYDOWN:
      gxDialogKey(GetParent(w), message, wParam);
      return 0;
    case kCopy:
      CopySelection(w);
      return 0;
    case kCut:
      Cut(w);
      return 0;
    case kPaste:
      Paste(w);
      return 0;
    case kClear:
      if (Typable(w)) Replace(w, Start(w), End(w), u"", true);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      if (!IsWindowEnabled(w)) return 0;
      if (GetFocus() != w) SetFocus(w);
      const size_t at = BoundaryAt(w, static_cast<int16_t>(LOWORD(lParam)));
      if (message == WM_LBUTTONDBLCLK) Select(w, 0, Text(w).size());
      else if (wParam & 0x0004) Select(w, Anchor(w), at);  // Shift with the click
      else Select(w, at, at);
      gxSetWindowData(w, kSlotMouse, message == WM_LBUTTONDOWN ? 1 : 0);
      if (message == WM_LBUTTONDOWN) gxSetCapture(w);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (gxGetWindowData(w, kSlotMouse))
        Select(w, Anchor(w), BoundaryAt(w, static_cast<int16_t>(LOWORD(lParam))));
      return 0;
    case WM_LBUTTONUP:
      if (gxGetWindowData(w, kSlotMouse)) {
        gxSetWindowData(w, kSlotMouse, 0);
        if (gxGetCapture() == w) gxReleaseCapture();
      }
      return 0;
    case WM_PAINT:
      Paint(w);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_ENABLE:
      InvalidateRect(w, nullptr, 0);
      return 0;
    case WM_SETFOCUS:
      // The caret: one pixel wide, the UI font's line high (at the screen's
      // scale).
      if (gxCreateCaret(w, gxw::Scaled(1), gxw::Scaled(GX_UI_FONT_HEIGHT + 2))) {
        gxSetWindowData(w, kSlotCaret, 1);
        gxShowCaret(w);
      }
      InvalidateRect(w, nullptr, 0);
      Notify(w, GX_EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      if (gxGetWindowData(w, kSlotCaret)) {
        gxSetWindowData(w, kSlotCaret, 0);
        gxDestroyCaret();
      }
      InvalidateRect(w, nullptr, 0);
      Notify(w, GX_EN_KILLFOCUS);
      return 0;
    default:
      return DefWindowProc(w, message, wParam, lParam);
  }
}

}  // namespace

int32_t GetWindowTextLength(HWND window) { return IsWindow(window) ? static_cast<int32_t>(Text(window).size()) : 0; }

BOOL gxRegisterEditClass() {
  if (gxClassExists(kEditClass)) return 1;
  GXWNDCLASS cls{0, EditProc, kSlotCount, gxSysRes(), kEditClass};
  return gxRegisterClass(&cls);
}
