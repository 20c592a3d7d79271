// The tooltip window "tooltips_class32": its tools with their rectangles
// and texts, and which tool's tip is shown.
#include "gxwin/tooltip.h"

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "gxwin/frameui.h"
#include "gxwin/gdi.h"
#include "internal.h"

namespace {

constexpr char16_t kTooltipClass[] = u"tooltips_class32";

// The pair of hwnd and id identifies a tool; the text is the tool's own copy, cut to
// GX_TOOLTIP_TEXT_MAX units.
struct Tool {
  uint32_t flags;
  HWND hwnd;
  uintptr_t id;
  RECT rect;
  HINSTANCE instance;
  std::u16string text;
  LPARAM value;
};

// One per tooltip window, allocated in WM_CREATE and freed in WM_DESTROY. The shown tool is an
// index into the list, so removing a tool has to correct it.
struct Tips {
  std::vector<Tool> tools;
  int32_t shown = -1;  // the tool whose tip shows
  bool active = true;
  // Where the last relayed mouse message happened; GX_TTM_POPUP looks for a tool there.
  HWND lastWindow{};
  POINT lastPoint{};
};

Tips* TipsOf(HWND w) { return reinterpret_cast<Tips*>(gxGetWindowData(w, 0)); }

std::u16string Clip(const char16_t* text) {
  std::u16string s;
  if (!text) return s;
  for (int32_t i = 0; text[i] && i < GX_TOOLTIP_TEXT_MAX; ++i) s.push_back(text[i]);
  return s;
}

// A null info gives -1 like an unknown tool, so a caller that finds an index of 0 or more may read
// info without a further check.
int32_t FindTool(const Tips& t, const GXTOOLINFO* info) {
  if (!info) return -1;
  for (size_t i = 0; i < t.tools.size(); ++i)
    if (t.tools[i].hwnd == info->hwnd && t.tools[i].id == info->uId) return static_cast<int32_t>(i);
  return -1;
}

// The size counts the terminating null: "Border" into a buffer of 4 becomes "Bor" and the null. A
// null buffer or a size of 0 writes nothing.
void CopyText(const std::u16string& text, char16_t* buffer, size_t size) {
  if (!buffer || size == 0) return;
  const size_t n = std::min(text.size(), size - 1);
  std::copy_n(text.data(), n, buffer);
  buffer[n] = 0;
}

// The caller's lpszText must be null or have room for GX_TOOLTIP_TEXT_MAX + 1 units, since no size
// is passed along with it.
void FillInfo(const Tool& tool, GXTOOLINFO* info) {
  info->uFlags = tool.flags;
  info->hwnd = tool.hwnd;
  info->uId = tool.id;
  info->rect = tool.rect;
  info->hinst = tool.instance;
  info->lParam = tool.value;
  CopyText(tool.text, info->lpszText, GX_TOOLTIP_TEXT_MAX + 1);
}

// While the tips are inactive every request turns into hiding, whichever tool is asked for.
void Show(HWND w, Tips* t, int32_t tool) {
  t->shown = t->active ? tool : -1;
  ShowWindow(w, t->shown >= 0 ? SW_SHOW : SW_HIDE);
}

// The tool under a point of a window: a whole-window tool of that window,
// or a rectangle of it holding the point.
int32_t ToolAt(const Tips& t, HWND window, POINT p) {
  // Where tools overlap, the one added first wins.
  for (size_t i = 0; i < t.tools.size(); ++i) {
    const Tool& tool = t.tools[i];
    // A whole-window tool carries the window's id in its own id, and its rectangle is ignored. For
    // the others the right and bottom edges lie outside, so two rectangles that share an edge
    // never both hold a point.
    if (tool.flags & GX_TTF_IDISHWND) {
      if (tool.id == static_cast<uintptr_t>(window.id)) return static_cast<int32_t>(i);
    } else if (tool.hwnd == window && p.x >= tool.rect.left && p.x < tool.rect.right && p.y >= tool.rect.top &&
               p.y < tool.rect.bottom) {
      return static_cast<int32_t>(i);
    }
  }
  return -1;
}

LRESULT TipsProc(HWND w, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE) {
    auto* t = new (std::nothrow) Tips;
    if (!t) return -1;
    gxSetWindowData(w, 0, reinterpret_cast<intptr_t>(t));
    return 0;
  }
  Tips* t = TipsOf(w);
  // Messages that arrive before WM_CREATE or after WM_DESTROY find no state and get the default
  // handling.
  if (!t) return DefWindowProc(w, message, wParam, lParam);
  // Only the tool messages carry this structure; GX_TTM_RELAYEVENT reads the same parameter as a
  // GXTOOLMSG.
  auto* info = reinterpret_cast<GXTOOLINFO*>(lParam);
  switch (message) {
    case WM_DESTROY:
      // The window's pointer is cleared before the delete, so a later message cannot reach freed
      // state.
      gxSetWindowData(w, 0, 0);
      delete t;
      return 0;
    case GX_TTM_ACTIVATE:
      t->active = wParam != 0;
      // Activating shows nothing by itself; the next relayed move or GX_TTM_POPUP does.
      if (!t->active) Show(w, t, -1);
      return 0;
    case GX_TTM_ADDTOOL:
      // A second tool with the same hwnd and id is refused, which keeps FindTool's answer
      // unambiguous.
      if (!info || FindTool(*t, info) >= 0) return 0;
      t->tools.push_back(Tool{info->uFlags, info->hwnd, info->uId, info->rect, info->hinst, Clip(info->lpszText),
                              info->lParam});
      return 1;
    case GX_TTM_DELTOOL: {
      const int32_t i = FindTool(*t, info);
      if (i < 0) return 0;
      // Done before the erase, while the indices still agree. With tool 2 shown, deleting tool 0
      // moves it to index 1, and the shown index follows.
      if (t->shown == i) Show(w, t, -1);
      else if (t->shown > i) --t->shown;
      t->tools.erase(t->tools.begin() + i);
      return 0;
    }
    case GX_TTM_NEWTOOLRECT: {
      const int32_t i = FindTool(*t, info);
      if (i >= 0) t->tools[static_cast<size_t>(i)].rect = info->rect;
      return 0;
    }
    case GX_TTM_GETTOOLINFO: {
      const int32_t i = FindTool(*t, info);
      if (i < 0) return 0;
      FillInfo(t->tools[static_cast<size_t>(i)], info);
      return 1;
    }
    case GX_TTM_SETTOOLINFO: {
      const int32_t i = FindTool(*t, info);
      if (i < 0) return 0;
      // The hwnd and id stay as they are, being what the tool was found by.
      Tool& tool = t->tools[static_cast<size_t>(i)];
      tool.flags = info->uFlags;
      tool.rect = info->rect;
      tool.instance = info->hinst;
      tool.text = Clip(info->lpszText);
      tool.value = info->lParam;
      return 0;
    }
    case GX_TTM_GETTEXT: {
      const int32_t i = FindTool(*t, info);
      if (!info) return 0;
      // wParam is the buffer's size in units, null included. An unknown tool gives an empty
      // string.
      const size_t size = std::min<size_t>(static_cast<size_t>(wParam), GX_TOOLTIP_TEXT_MAX + 1);
      CopyText(i >= 0 ? t->tools[static_cast<size_t>(i)].text : std::u16string(), info->lpszText, size);
      return 0;
    }
    case GX_TTM_UPDATETIPTEXT: {
      const int32_t i = FindTool(*t, info);
      if (i >= 0) t->tools[static_cast<size_t>(i)].text = Clip(info->lpszText);
      return 0;
    }
    case GX_TTM_GETTOOLCOUNT:
      return static_cast<LRESULT>(t->tools.size());
    case GX_TTM_ENUMTOOLS:
      // Here wParam is the position in the list, and the hwnd and id in info are outputs rather
      // than the key.
      if (!info || wParam >= t->tools.size()) return 0;
      FillInfo(t->tools[wParam], info);
      return 1;
    case GX_TTM_GETCURRENTTOOL:
      if (t->shown < 0) return 0;
      // A null info only asks whether a tip is shown.
      if (info) FillInfo(t->tools[static_cast<size_t>(t->shown)], info);
      return 1;
    case GX_TTM_RELAYEVENT: {
      const auto* m = reinterpret_cast<const GXTOOLMSG*>(lParam);
      if (!m) return 0;
      // Recorded for every relayed message, clicks included, not just for moves.
      t->lastWindow = m->hwnd;
      t->lastPoint = m->point;
      // A click hides the tip; a move shows the tool under the mouse.
      if (m->message == WM_MOUSEMOVE) Show(w, t, ToolAt(*t, m->hwnd, m->point));
      else if (m->message == WM_LBUTTONDOWN || m->message == WM_RBUTTONDOWN || m->message == WM_LBUTTONUP ||
               m->message == WM_RBUTTONUP)
        Show(w, t, -1);
      return 0;
    }
    case GX_TTM_POPUP:
      Show(w, t, ToolAt(*t, t->lastWindow, t->lastPoint));
      return 0;
    case GX_TTM_POP:
      Show(w, t, -1);
      return 0;
    default:
      return DefWindowProc(w, message, wParam, lParam);
  }
}

}  // namespace

BOOL gxRegisterTooltipClass() {
  if (gxClassExists(kTooltipClass)) return 1;
  GXWNDCLASS cls{0, TipsProc, 1, gxSysRes(), kTooltipClass};
  return gxRegisterClass(&cls);
}

// ---- the pop-up help's tip window ----
//
// A small pop-up window drawn in the information colours: a one-pixel
// frame, the text 4 pixels in from its sides and 2 from its top and
// bottom, in the menus' face.
namespace {

constexpr char16_t kTipClass[] = u"GXTIPWINDOW";
const gxw::ScaledPixels kTipFontHeight{13};
const gxw::ScaledPixels kTipPadX{4}, kTipPadY{2};
constexpr int32_t kInfoText = 23, kInfoBack = 24;  // system colours

// The single pop-up tip: a new text replaces the old one in the same window.
struct TipShown {
  HWND window;
  std::u16string text;
};
TipShown g_tipWindow;

// The caller deletes the font. The face name is cut one unit short of the array, whose zeroed end
// terminates it.
HFONT TipFont(HDC dc) {
  GXFONTSPEC spec{};
  spec.height = kTipFontHeight;
  const std::u16string face = gxw::UiFace();
  const size_t n = std::min<size_t>(face.size(), GX_FACE_UNITS - 1);
  std::copy(face.begin(), face.begin() + static_cast<std::ptrdiff_t>(n), spec.face);
  return gxCreateFont(dc, &spec);
}

// The text's width and the font's height.
SIZE TipTextSize(HDC dc, const std::u16string& text) {
  SIZE s{};
  if (!text.empty()) gxGetTextExtent(dc, text.c_str(), static_cast<int32_t>(text.size()), &s);
  GXTEXTMETRIC tm{};
  gxGetTextMetric(dc, &tm);
  // The height comes from the font and not from the extent, so an empty text still gets a box one
  // line high.
  s.cy = tm.height;
  return s;
}

LRESULT TipProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_PAINT) return DefWindowProc(window, message, wParam, lParam);
  PAINTSTRUCT ps{};
  HDC dc = BeginPaint(window, &ps);
  if (!dc) return 0;
  RECT client{};
  GetClientRect(window, &client);
  if (HBRUSH back = gxCreateSolidBrush(GX_SYSCOLOR(kInfoBack))) {
    gxFillRect(dc, &client, back);
    gxDeleteBrush(back);
  }
  if (HBRUSH edge = gxCreateSolidBrush(GX_SYSCOLOR(GX_COLOR_WINDOWTEXT))) {
    gxFrame(dc, &client, 1, 1, edge);
    gxDeleteBrush(edge);
  }
  // The text lives in the global record and not in the window, so only the recorded window draws
  // it.
  if (window == g_tipWindow.window && !g_tipWindow.text.empty()) {
    HFONT font = TipFont(dc);
    HFONT old = font ? gxSelectFont(dc, font) : HFONT();
    gxSetTextColor(dc, gxGetSysColor(kInfoText));
    gxExtTextOut(dc, 1 + kTipPadX, 1 + kTipPadY, 0, nullptr, g_tipWindow.text.c_str(),
                 static_cast<int32_t>(g_tipWindow.text.size()), nullptr);
    if (font) {
      // The earlier font goes back in before this one is deleted, so the device context never
      // holds a deleted font.
      gxSelectFont(dc, old);
      gxDeleteFont(font);
    }
  }
  EndPaint(window, &ps);
  return 0;
}

}  // namespace

void gxw::ShowTipWindow(const std::u16string& text, int32_t x, int32_t y, uint32_t flags) {
  SIZE size{};
  // A one-pixel bitmap context is enough to measure with, before any window exists. Without it the
  // size stays 0 and only the frame and padding remain.
  if (HDC dc = gxGetDIBDC(1, 1)) {
    HFONT font = TipFont(dc);
    HFONT old = font ? gxSelectFont(dc, font) : HFONT();
    size = TipTextSize(dc, text);
    if (font) {
      gxSelectFont(dc, old);
      gxDeleteFont(font);
    }
    gxDeleteDC(dc);
  }
  // With unscaled padding, a text of 60 by 13 gives 60 + 2 * 5 = 70 by 13 + 2 * 3 = 19. Centred on
  // x = 100 it starts at 65; above y = 200 its top is 181.
  const int32_t w = size.cx + 2 * (1 + kTipPadX), h = size.cy + 2 * (1 + kTipPadY);
  const int32_t left = (flags & GX_TIP_CENTRED) ? x - w / 2 : x;
  const int32_t top = (flags & GX_TIP_ABOVE) ? y - h : y;
  // Stored before the window is created or moved, because painting reads the text from here.
  g_tipWindow.text = text;
  if (!IsWindow(g_tipWindow.window)) {
    if (!gxClassExists(kTipClass)) {
      GXWNDCLASS cls{0, TipProc, 0, nullptr, kTipClass};
      gxRegisterClass(&cls);
    }
    const RECT r{left, top, left + w, top + h};
    g_tipWindow.window = gxCreateWindow(kTipClass, u"", WS_VISIBLE, &r, HWND(), 0, nullptr, nullptr);
  } else {
    MoveWindow(g_tipWindow.window, left, top, w, h, 1);
  }
  // The text may have changed while place and size did not, so a repaint is asked for in either
  // case.
  if (IsWindow(g_tipWindow.window)) InvalidateRect(g_tipWindow.window, nullptr, 1);
}

void gxw::HideTipWindow() {
  // The record is emptied before the window is destroyed, so TipWindow already answers none while
  // the destruction runs.
  const HWND w = g_tipWindow.window;
  g_tipWindow = TipShown{};
  if (IsWindow(w)) DestroyWindow(w);
}

HWND gxw::TipWindow() { return IsWindow(g_tipWindow.window) ? g_tipWindow.window : HWND(); }
