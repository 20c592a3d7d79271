// The library's owner-drawn button "BCBUTTON" and private clipboard
// formats. A button keeps its theme control, tip and looks for callers and
// tests, turns a click into the command its parent expects, and is drawn
// by its parent: at WM_PAINT the parent is asked to draw it (message 1289
// with a draw-item record: the button's context and client rectangle, and
// its state: disabled, pressed, hot, checked, focused). In a dialog whose
// procedure answers 0 (draws nothing) it takes the library's look.
#include <map>
#include <mutex>

#include "gxwin/controlpaint.h"
#include "gxwin/dlgdraw.h"
#include "gxwin/dlgitems.h"
#include "gxwin/gdi.h"
#include "gxwin/windialog.h"
#include "desktopshare.h"
#include "internal.h"

namespace {

constexpr const char16_t* kButtonClass = u"BCBUTTON";
constexpr uint32_t kMsgTheme = 1458, kMsgTip = 1250, kMsgReleased = 1251, kMsgDropDown = 1252,
                   kMsgAdjustRect = 1472;
// A check box's state: asked (answered) and set (wParam, non-zero ticked).
constexpr uint32_t kMsgGetCheck = 1242, kMsgSetCheck = 1243;
// The standard buttons' check messages, answered the same way.
constexpr uint32_t kMsgStdGetCheck = 0x00F0, kMsgStdSetCheck = 0x00F1;
constexpr uint32_t kClickCode = 5;
constexpr uint32_t kMsgDrawItem = 1289;
constexpr uint32_t kMouseLeave = 0x02A3;
constexpr uint32_t kOwnerDrawButton = 4;  // the draw-item record's control type
constexpr uint32_t kStateHot = 0x40;      // the draw-item record's hot state bit
// Window slots of a button.
enum : int32_t { kSlotTheme, kSlotTip, kSlotDropDown, kSlotPressed, kSlotChecked, kSlotHot, kSlotCount };

void DrawOwnLook(HWND window, HDC dc, const DRAWITEMSTRUCT& item) {
  uint32_t state = 0;
  if (item.itemState & ODS_DISABLED) state |= GX_CTLS_DISABLED;
  if (item.itemState & ODS_SELECTED) state |= GX_CTLS_PRESSED;
  if (item.itemState & ODS_CHECKED) state |= GX_CTLS_CHECKED;
  if (item.itemState & ODS_FOCUS) state |= GX_CTLS_FOCUSED;
  if (item.itemState & kStateHot) state |= GX_CTLS_HOT;
  char16_t text[512] = {};
  GetWindowText(window, text, 512);
  const uint32_t kind = gxw::WindowStyle(window) & 0x0F;
  if (kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX) {
    if (HBRUSH face = gxCreateSolidBrush(gxGetSysColor(GX_COLOR_BTNFACE))) {
      gxFillRect(dc, &item.rcItem, face);
      gxDeleteBrush(face);
    }
    gxDrawCheckBox(dc, &item.rcItem, text, state);
  } else {
    gxDrawPushButton(dc, &item.rcItem, text, state | (kind == BS_DEFPUSHBUTTON ? uint32_t{GX_CTLS_DEFAULT} : 0u));
  }
}

void Paint(HWND window) {
  PAINTSTRUCT ps{};
  HDC dc = BeginPaint(window, &ps);
  if (!dc) return;
  HWND parent = GetParent(window);
  if (parent) {
    DRAWITEMSTRUCT item{};
    item.CtlType = kOwnerDrawButton;
    item.CtlID = static_cast<uint32_t>(gxGetWindowId(window));
    item.itemAction = ODA_DRAWENTIRE;
    if (!IsWindowEnabled(window)) item.itemState |= ODS_DISABLED;
    if (gxGetWindowData(window, kSlotPressed)) item.itemState |= ODS_SELECTED;
    if (gxGetWindowData(window, kSlotHot)) item.itemState |= kStateHot;
    if (gxGetWindowData(window, kSlotChecked)) item.itemState |= ODS_CHECKED;
    item.hwndItem = window;
    item.hDC = dc;
    GetClientRect(window, &item.rcItem);
    item.itemData = static_cast<uintptr_t>(gxGetWindowId(window));
    if (GetFocus() == window) item.itemState |= ODS_FOCUS;
    const LRESULT drawn =
        SendMessage(parent, kMsgDrawItem, static_cast<WPARAM>(item.CtlID), reinterpret_cast<LPARAM>(&item));
    // A dialog made from a template whose procedure leaves its buttons
    // alone gets them in the library's look, by the kind their style says.
    if (!drawn && gxIsDialogWindow(parent)) DrawOwnLook(window, dc, item);
  }
  EndPaint(window, &ps);
}

LRESULT ButtonProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case kMsgTheme:
      gxSetWindowData(window, kSlotTheme, static_cast<intptr_t>(wParam));
      return 0;
    case kMsgTip:
      gxSetWindowData(window, kSlotTip, lParam);
      return 0;
    case kMsgDropDown:
      gxSetWindowData(window, kSlotDropDown, lParam);
      return 0;
    case kMsgReleased:
      gxSetWindowData(window, kSlotPressed, 0);
      return 0;
    case kMsgAdjustRect:
      return 0;  // the rectangle it is given suits it
    case kMsgGetCheck:
    case kMsgStdGetCheck:
      return gxGetWindowData(window, kSlotChecked);
    case kMsgStdSetCheck:
      gxSetWindowData(window, kSlotChecked, wParam == 1 ? 1 : 0);
      return 0;
    case kMsgSetCheck:
      gxSetWindowData(window, kSlotChecked, wParam ? 1 : 0);
      return 0;
    case WM_PAINT:
      Paint(window);
      return 0;
    case WM_ERASEBKGND:
      return 1;  // the owner's drawing covers the button
    case WM_MOUSEMOVE:
      if (!gxGetWindowData(window, kSlotHot)) {
        gxSetWindowData(window, kSlotHot, 1);
        InvalidateRect(window, nullptr, 0);
      }
      return 0;
    case kMouseLeave:
      if (gxGetWindowData(window, kSlotHot)) {
        gxSetWindowData(window, kSlotHot, 0);
        InvalidateRect(window, nullptr, 0);
      }
      return 0;
    case WM_LBUTTONDOWN:
      if (IsWindowEnabled(window)) gxSetWindowData(window, kSlotPressed, 1);
      return 0;
    case WM_LBUTTONUP: {
      if (!IsWindowEnabled(window)) return 0;
      gxSetWindowData(window, kSlotPressed, 0);
      HWND parent = GetParent(window);
      if (parent)
        SendMessage(parent, WM_COMMAND,
                    MAKEWPARAM(static_cast<uint16_t>(gxGetWindowId(window)), kClickCode),
                    static_cast<LPARAM>(window.id));
      return 0;
    }
    default:
      return DefWindowProc(window, message, wParam, lParam);
  }
}

std::mutex& FormatLock() {
  static auto* m = new std::mutex;
  return *m;
}
std::map<std::u16string, uint32_t>& Formats() {
  static auto* m = new std::map<std::u16string, uint32_t>;
  return *m;
}

}  // namespace

BOOL gxRegisterButtonClass() {
  if (gxClassExists(kButtonClass)) return 1;
  GXWNDCLASS cls{0, ButtonProc, kSlotCount, gxSysRes(), kButtonClass};
  return gxRegisterClass(&cls);
}

BOOL gxButtonInfo(HWND button, GXBUTTONINFO* info) {
  if (!info || !IsWindow(button)) return 0;
  char16_t name[16] = {};
  GetClassName(button, name, 16);
  if (!gxw::SameName(name, kButtonClass)) return 0;
  info->themeControl = gxGetWindowData(button, kSlotTheme);
  info->tipId = static_cast<int32_t>(gxGetWindowData(button, kSlotTip));
  info->dropDown = static_cast<int32_t>(gxGetWindowData(button, kSlotDropDown));
  info->pressed = static_cast<int32_t>(gxGetWindowData(button, kSlotPressed));
  return 1;
}

uint32_t gxRegisterClipboardFormat(const char16_t* name) {
  if (!name || !name[0]) return 0;
  std::lock_guard<std::mutex> lock(FormatLock());
  const std::u16string key = gxw::FoldName(name);
  auto it = Formats().find(key);
  if (it != Formats().end()) return it->second;
  const uint32_t id = 0xC000u + static_cast<uint32_t>(Formats().size());
  if (id > 0xFFFFu) return 0;
  Formats()[key] = id;
  return id;
}

uint32_t gxw::FindClipboardFormat(const char16_t* name) {
  if (!name || !name[0]) return 0;
  std::lock_guard<std::mutex> lock(FormatLock());
  auto it = Formats().find(gxw::FoldName(name));
  return it == Formats().end() ? 0 : it->second;
}

std::u16string gxw::RegisteredClipboardFormatName(uint32_t format) {
  std::lock_guard<std::mutex> lock(FormatLock());
  for (const auto& [name, id] : Formats())
    if (id == format) return name;
  return {};
}

BOOL gxOwnerDrawButton(HDC dc, const RECT* rect, uint32_t state) {
  if (!dc || !rect || rect->right <= rect->left || rect->bottom <= rect->top) return 0;
  HBRUSH face = gxCreateSolidBrush(gxGetSysColor(GX_COLOR_BTNFACE));
  if (!face) return 0;
  gxFillRect(dc, rect, face);
  gxDeleteBrush(face);
  const bool pressed = (state & ODS_SELECTED) != 0;
  HBRUSH light = gxGetStockBrush(pressed ? 5 : 4), dark = gxGetStockBrush(pressed ? 4 : 5);
  const RECT top{rect->left, rect->top, rect->right, rect->top + 1};
  const RECT left{rect->left, rect->top, rect->left + 1, rect->bottom};
  const RECT bottom{rect->left, rect->bottom - 1, rect->right, rect->bottom};
  const RECT right{rect->right - 1, rect->top, rect->right, rect->bottom};
  gxFillRect(dc, &top, light);
  gxFillRect(dc, &left, light);
  gxFillRect(dc, &bottom, dark);
  gxFillRect(dc, &right, dark);
  if (state & ODS_FOCUS) {
    const RECT focus{rect->left + 3, rect->top + 3, rect->right - 3, rect->bottom - 3};
    if (focus.right > focus.left && focus.bottom > focus.top) gxDrawFocusRect(dc, &focus);
  }
  return 1;
}
