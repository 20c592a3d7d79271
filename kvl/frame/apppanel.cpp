// The left panel of a document window: the tab host "BCMDICLIENT" at the
// panel's place on the board, one tab per panel kind holding a browser
// control with the kind's panel page, their heights, themes and link
// states, and the answers to the tabs' notifications.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "appcfg.h"
#include "frame/frameservices.h"
#include "appframe.h"
#include "apppages.h"
#include "gxwin/frameui.h"
#include "gxwin/mditabs.h"
#include "gxwin/paneldlg.h"
#include "kvos/trace.h"
#include "kvos/utf.h"
#include "windows/board.h"
#include "windows/docwin.h"
#include "windows/docwindow.h"
#include "windows/shell.h"
#include "windows/shellstate.h"

namespace {

constexpr char16_t kTabHostClass[] = u"BCMDICLIENT";
constexpr char16_t kPriorProcProp[] = u"PXBoardProc";
constexpr uint32_t kHostStyle = 0x560000C4u;
constexpr uint32_t kTabStyle = 0x40000016u;
constexpr uint32_t kLogoCommand = 4013;
constexpr int32_t kLogoPart = 27;

// The theme part of each panel kind (kinds 0-6).
constexpr int32_t kKindParts[] = {15, 16, 17, 20, 19, 18, 21};

// A tab made closed gets its page the first time it is opened: until then
// its browser control keeps the theme part of its page here. Most tabs of a
// document window are never opened, and a page is a tree of its own for
// every window.
constexpr char16_t kPendingPageProp[] = u"PXPanelPagePart";

// Lists 1040 (kinds in tab order) and 1030 (tab heights by kind), loaded on
// first use and kept for the run.
struct PanelLists {
  HINSTANCE module = nullptr;
  const uint16_t* kinds = nullptr;
  int32_t kindCount = 0;
  const uint16_t* heights = nullptr;
  int32_t heightCount = 0;
};

const PanelLists& Lists() {
  static PanelLists l;
  // Kept for the run; a program that changes its resource module (a test)
  // gets the lists of the new one.
  if (l.module != gxGetAppRes()) l = PanelLists{gxGetAppRes()};
  if (!l.kinds) l.kinds = gxLoadWordArray(gxGetAppRes(), APP_LIST_PANEL_KINDS, &l.kindCount);
  if (!l.heights) l.heights = gxLoadWordArray(gxGetAppRes(), APP_LIST_PANEL_HEIGHTS, &l.heightCount);
  if (!l.kinds) l.kindCount = 0;
  if (!l.heights) l.heightCount = 0;
  return l;
}

// The panel's column on the board and the total width it takes.
RECT PanelRect(HWND board, int32_t* total) {
  RECT client{}, margins{};
  winGetBoardClientRect(board, &client);
  winGetThemeMargins(board, WIN_PART_PANEL, &margins);
  int32_t width = 0;
  winGetPanelWidth(board, &width);
  if (total) *total = margins.left + margins.right + width;
  const int32_t left = client.left + margins.left, top = client.top + margins.top;
  return RECT{left, top, left + width, std::max(top, client.bottom - margins.bottom)};
}

// The tab host's place: the column, above the design panel when the
// document window has one.
RECT HostRect(const DOCWINSTR* r, const RECT& column) {
  RECT host = column;
  if (r->designPanelData) host.bottom = std::max(host.top, host.bottom - appDesignPanelHeight());
  return host;
}

std::string RectText(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

// A headless run shows the panel only through its trace: the column, the
// tab host and its tabs, and the design panel's controls, in the board's
// client coordinates.
void TracePanel(const DOCWINSTR* r, const RECT& column) {
  if (!kvos::TraceOn() || !IsWindow(r->tabHost)) return;
  RECT host{};
  GetWindowRect(r->tabHost, &host);
  std::string line = "frame: left panel column " + RectText(column) + " host " + RectText(host);
  for (int32_t i = 0; i < gxMdiTabCount(r->tabHost); ++i) {
    GXMDITABINFO t{};
    if (!gxMdiTabInfo(r->tabHost, i, &t)) continue;
    line += " tab " + std::to_string(gxGetWindowId(t.content)) + (t.open ? " open " : " closed ") +
            RectText(RECT{t.frameRect.left + host.left, t.frameRect.top + host.top, t.frameRect.right + host.left,
                          t.frameRect.bottom + host.top});
  }
  kvos::Trace(line);
  if (!r->designPanelData) return;
  line = "frame: design panel";
  GXPANELDLG* panel = r->designPanelData;
  for (int32_t id : {256, 257, 235, 258, 259, 264, 263, 254, 255, 261, 262, 236, 237, 289, 238, 239, 240, 241, 242}) {
    GXDLGCTRL* c = gxGetDlgCtrl(panel, id);
    if (!c || !IsWindow(c->window)) continue;
    RECT at{};
    GetWindowRect(c->window, &at);
    char16_t text[48] = {};
    GetWindowText(c->window, text, 48);
    line += " " + std::to_string(id) + (IsWindowEnabled(c->window) ? " on " : " off ") + RectText(at);
    if (text[0]) line += " \"" + kvos::ToUtf8(text) + "\"";
  }
  kvos::Trace(line);
}

HWND TabAt(const DOCWINSTR* r, int32_t position) {
  if (!r || position < 0 || position >= APP_PANEL_TABS) return HWND();
  HWND t = r->tabWindows[position];
  return IsWindow(t) ? t : HWND();
}

void FitTab(DOCWINSTR* r, HWND tab) {
  const int32_t height = static_cast<int32_t>(SendMessage(tab, GXWB_PAGEHEIGHT, 0, 0));
  if (height == 0) return;
  appSetPanelTabHeight(r, tab, height, height);
}

int32_t PendingPagePart(HWND tab) { return static_cast<int32_t>(GetProp(tab, kPendingPageProp)); }

}  // namespace

std::u16string appPanelTabSection(int32_t position) {
  return u"LeftPanel\\Window" + kvos::ToUtf16(std::to_string(position));
}

void app::SavePanelTabOpen(int32_t position, int32_t open) {
  if (position < 0 || position >= APP_PANEL_TABS) return;
  gxWriteCfgInt(appPanelTabSection(position).c_str(), u"Open", open);
}

LRESULT appPanelHostProc(HWND host, uint32_t message, WPARAM wParam, LPARAM lParam) {
  WNDPROC prior = reinterpret_cast<WNDPROC>(GetProp(host, kPriorProcProp));
  if (message == WM_RBUTTONDOWN || message == WM_RBUTTONUP) {
    // The board answers right clicks on the panel's empty area: the point
    // goes over in the board's client coordinates.
    RECT at{};
    GetWindowRect(host, &at);
    const int32_t x = static_cast<int16_t>(LOWORD(lParam)) + at.left;
    const int32_t y = static_cast<int16_t>(HIWORD(lParam)) + at.top;
    SendMessage(GetParent(host), message, wParam, MAKELPARAM(static_cast<uint16_t>(x), static_cast<uint16_t>(y)));
    return 0;
  }
  if (message == WM_DESTROY) RemoveProp(host, kPriorProcProp);
  return prior ? prior(host, message, wParam, lParam) : DefWindowProc(host, message, wParam, lParam);
}

int32_t app::CreateLeftPanel(DOCWINSTR* r) {
  if (!r || !r->layoutSet || !IsWindow(r->boardWindow)) return 1;
  static const bool pagesKept = [] {
    // The panel page each kind's theme part stands for.
    for (int32_t kind = 0; kind < static_cast<int32_t>(std::size(kKindParts)); ++kind) {
      const char* html = appPanelPageHtml(kind);
      if (html) gxWebSetThemePage(winThemeControl(kKindParts[kind]), html, std::strlen(html));
    }
    return true;
  }();
  (void)pagesKept;
  HWND board = r->boardWindow;
  int32_t total = 0;
  const RECT column = PanelRect(board, &total);
  // The design panel below the tabs, its controls on the board.
  appCreatePanelDialog(r);
  appLayoutPanelDialog(r, column);
  const RECT place = HostRect(r, column);
  if (!IsWindow(r->tabHost)) {
    r->tabHost = HWND();
    gxRegisterMdiTabClass();
    gxRegisterWebBrowserClass();
    uint32_t style = kHostStyle;
    if (appOptions.animatePanel) style |= 0x100u;
    if (appOptions.exclusPanel) style |= 0x20u;
    HWND host = gxCreateWindow(kTabHostClass, u"", style, &place, board, APP_ID_TAB_HOST, nullptr, nullptr);
    if (host) {
      SetProp(host, kPriorProcProp, reinterpret_cast<intptr_t>(gxSetWindowProc(host, appPanelHostProc)));
      gxSetMdiLogo(host, winThemeControl(kLogoPart), kLogoCommand);
      r->tabHost = host;
    }
  }
  if (total == r->panelWidth) {
    RECT client{};
    GetClientRect(board, &client);
    const RECT strip{client.left, client.top, client.left + total, client.bottom};
    InvalidateRect(board, &strip, 1);
  } else {
    r->panelWidth = total;
    // A board laying itself out places the panels after making them.
    if (!r->placingPanels) SendMessage(board, WIN_MSG_RELAYOUT, 0, 0);
  }
  if (!IsWindow(r->tabHost)) return 1;
  const PanelLists& lists = Lists();
  int32_t captionCount = 0;
  const char16_t* const* captions = gxLoadStringArray(gxGetAppRes(), APP_LIST_PANEL_CAPTIONS, &captionCount);
  if (!captions) return 1;
  int32_t part = 0;  // a kind without a part of its own keeps the one before
  for (int32_t i = 0; i < lists.kindCount && i < APP_PANEL_TABS; ++i) {
    const int32_t kind = lists.kinds[i];
    if (kind < static_cast<int32_t>(std::size(kKindParts))) part = kKindParts[kind];
    if (kind >= captionCount || !captions[kind] || !captions[kind][0] || TabAt(r, i)) continue;
    const std::u16string section = appPanelTabSection(i);
    const int32_t open = gxGetCfgInt(section.c_str(), u"Open", kind == 0 ? 1 : 0);
    HWND tab = gxCreateNewMdiTab(r->tabHost, captions[kind], u"BCWebBrowserClass", open, kTabStyle,
                                 APP_ID_FIRST_TAB + i, r);
    if (!tab) continue;
    r->tabWindows[i] = tab;
    const intptr_t theme = part ? winThemeControl(part) : 0;
    if (open || part <= 0) appSetPanelTabTheme(tab, part);
    else SetProp(tab, kPendingPageProp, part);
    const int32_t height = kind < lists.heightCount ? gxDPIScale(lists.heights[kind]) : 0;
    appSetPanelTabHeight(r, tab, height, height);
    SendMessage(r->tabHost, GXMDI_SETTABTHEME, static_cast<WPARAM>(GetParent(tab).id), theme);
    appAttachBrowserDispatch(tab, r, HWND());
  }
  appInvalidatePanelTabs(r);
  appRefreshPanelTabs(r);
  kvos::Trace("frame: left panel with " + std::to_string(gxMdiTabCount(r->tabHost)) + " tabs");
  // A new panel shows the view's design at once.
  if (r->designPanelData && r->cachedCounter[0] < 0) appUpdateDesignPanel(r->layoutSet, 0, 0);
  TracePanel(r, column);
  return 1;
}

void app::LayoutPanelHost(DOCWINSTR* r) {
  if (!r || !IsWindow(r->tabHost)) return;
  const RECT column = PanelRect(r->boardWindow, nullptr);
  appLayoutPanelDialog(r, column);
  const RECT place = HostRect(r, column);
  MoveWindow(r->tabHost, place.left, place.top, place.right - place.left, place.bottom - place.top, 1);
  SendMessage(r->tabHost, WM_SIZE, 0,
              MAKELPARAM(static_cast<uint16_t>(place.right - place.left), static_cast<uint16_t>(place.bottom - place.top)));
  InvalidateRect(r->tabHost, nullptr, 1);
  TracePanel(r, column);
}

void app::RefreshPanelTabs(DOCWINSTR* r) {
  if (!r || !IsWindow(r->tabHost)) return;
  // A tab still without its page has no states to show; they are written
  // when its page is made.
  for (int32_t i = 0; i < APP_PANEL_TABS; ++i)
    if (HWND t = TabAt(r, i); t && !PendingPagePart(t)) appRefreshPageStates(t, r);
}

void app::PanelTabShown(DOCWINSTR* r, int32_t position) {
  HWND tab = TabAt(r, position);
  const int32_t part = tab ? PendingPagePart(tab) : 0;
  if (part <= 0) return;
  RemoveProp(tab, kPendingPageProp);
  // The page as a tab made open has it once its page reported itself
  // loaded: the kind's page, the tab fitted to it, the window's states in
  // it.
  appSetPanelTabTheme(tab, part);
  FitTab(r, tab);
  appRefreshPageStates(tab, r);
}

void app::PanelTabCommand(DOCWINSTR* r, int32_t position, int32_t code) {
  HWND tab = TabAt(r, position);
  if (!tab) return;
  switch (code) {
    case GXWB_COMPLETE:
      FitTab(r, tab);
      appRefreshPageStates(tab, r);
      break;
    case GXWB_REFRESH:
      appRefreshPageStates(tab, r);
      break;
    case GXWB_RESIZED:
      FitTab(r, tab);
      break;
    case GXWB_LINKCLICKED:
      appFollowPageLink(tab);
      break;
    default:
      break;
  }
}

void appInvalidatePanelTabs(DOCWINSTR* r) {
  if (!r || !IsWindow(r->tabHost)) return;
  for (int32_t i = 0; i < APP_PANEL_TABS; ++i)
    if (HWND t = TabAt(r, i)) InvalidateRect(t, nullptr, 0);
}

void appInvalidateAllPanelTabs() {
  for (DOCWINSTR* r = winNextDocWin(nullptr); r; r = winNextDocWin(r)) appInvalidatePanelTabs(r);
}

void appSetPanelTabTheme(HWND tab, int32_t themeIndex) {
  if (!IsWindow(tab) || themeIndex <= 0) return;
  SendMessage(tab, GXWB_SETTHEME, 0, winThemeControl(themeIndex));
}

int32_t appSetPanelTabHeight(DOCWINSTR* r, HWND tab, int32_t minimum, int32_t height) {
  if (!r || !IsWindow(tab) || !IsWindow(r->tabHost)) return 0;
  const int32_t pair[2] = {minimum, std::max(minimum, height)};
  SendMessage(r->tabHost, GXMDI_SETTABHEIGHT, static_cast<WPARAM>(GetParent(tab).id), reinterpret_cast<LPARAM>(pair));
  return 1;
}
