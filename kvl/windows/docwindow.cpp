// New document windows: the board window that shows one design (an MDI
// child of class "BCPXBOARD" with its window record), making one from a
// file or from the new-document request, finding the window that shows a
// file, and the names and titles of documents.
//
// The board holds the document's first view. Until the view frame and the
// design view exist inside it, the board itself answers for the view: its
// close asks the document's save question, and its destruction frees the
// view and the document.
#include "windows/docwindow.h"
#include "windows/toolmode.h"

#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "canvas/ruler.h"
#include "data/plfile.h"
#include "doc/frameservices.h"
#include "doc/layoutset.h"
#include "doc/newdocreq.h"
#include "doc/services.h"
#include "doc/view.h"
#include "designs/designs.h"
#include "designs/editingtarget.h"
#include "designs/quickstart.h"
#include "gxmemman/path.h"
#include "gxmemman/pool.h"
#include "gxmemman/strings.h"
#include "gxwin/droplist.h"
#include "gxwin/ctlstrip.h"
#include "gxwin/frameui.h"
#include "gxwin/menustate.h"
#include "gxwin/paneldlg.h"
#include "gxwin/winregion.h"
#include "kvos/trace.h"
#include "stocks/layoutgeom.h"
#include "store/doccolors.h"
#include "kvos/utf.h"
#include "windows/docframe.h"
#include "windows/docio.h"
#include "windows/docrec.h"
#include "windows/docstore.h"
#include "windows/layoutsetup.h"
#include "windows/pagewin.h"
#include "windows/proppanel.h"
#include "windows/board.h"
#include "windows/designbar.h"
#include "windows/designdefaults.h"
#include "windows/viewui.h"
#include "windows/viewroute.h"

namespace {

constexpr const char16_t* kRecordProp = u"BCDKVWinData";
constexpr uint32_t kTooManyText = 1812, kTooManyTitle = 1813;
constexpr uint32_t kUntitled = 2075, kKindDesign = 1304, kWorking = 2260;
// A window title has a path's room; the kind text in it at most 40
// characters.
constexpr int32_t kTitleChars = GX_MAX_PATH - 1, kKindChars = 40;
constexpr uint16_t kViewFrameBounds = VIEWF_FRAME_BOUNDS_A | VIEWF_FRAME_BOUNDS_B;
constexpr uint16_t kViewPrintFlags = 0x0180;
constexpr uint16_t kLayoutSetQuickStart = 0x2;
// Message the frame lays itself out again on.
constexpr uint32_t kMsgRelayout = 1132;
constexpr uint32_t kMsgDrawItem = 1289;    // lParam: the draw-item record of a child drawn by its owner
constexpr uint32_t kMsgPanelFocus = 1291;  // lParam: the panel dialog to take the focus next
constexpr uint32_t kCmdDocOptions = 693, kCmdStripNotifier = 4050, kPopupDesigner = 1002, kMsgReleaseButton = 1251;
constexpr int32_t kPopupDocOptions = 3;
// The board's own context menus: in a text tool, and in the others (with
// Select None first).
constexpr int32_t kPopupBoardText = 0, kPopupBoardPointer = 1;
// Message of a silent close (no questions).
constexpr uint32_t kMsgCloseSilently = 1377;
constexpr uint32_t kCmdStartupDocument = 217;  // use as the start-up document
constexpr uint32_t kCmdPanelLogo = 4013;        // the left panel's logo
constexpr uint32_t kMsgTabOpened = 1362;   // a left panel tab opened or closed
constexpr uint32_t kFirstPanelTab = 3845;       // the control id of tab position 0
constexpr uint32_t kCmdSelectNone = 219, kCmdSelectTemplate = 133, kCmdSafeMargins = 4021;
constexpr const char16_t* kViewFrameClass = u"KVE_BCPX";

DOCWINSTR* g_records = nullptr;  // newest first

std::u16string LoadText(uint32_t id) {
  char16_t buffer[256] = {};
  gxLoadString(nullptr, id, buffer, 256);
  return buffer;
}

bool SameName(const char16_t* a, const char16_t* b) {
  for (;; ++a, ++b) {
    char16_t x = *a, y = *b;
    if (x >= u'a' && x <= u'z') x = static_cast<char16_t>(x - 32);
    if (y >= u'a' && y <= u'z') y = static_cast<char16_t>(y - 32);
    if (x != y) return false;
    if (!x) return true;
  }
}

bool IsBoard(HWND window) {
  char16_t name[32] = {};
  return GetClassName(window, name, 32) > 0 && SameName(name, WIN_BOARD_CLASS);
}

std::vector<HWND> Boards() {
  std::vector<HWND> out;
  if (!mnhWndMDIClient) return out;
  int32_t n = 0;
  const HWND* kids = gxGetChildren(mnhWndMDIClient, &n);
  for (int32_t i = 0; i < n; ++i)
    if (IsBoard(kids[i])) out.push_back(kids[i]);
  return out;
}

// The same file: device and inode when both exist, else the same name.
bool SameFile(const char16_t* a, const char16_t* b) {
  if (!a || !b || !a[0] || !b[0]) return false;
  struct stat sa {}, sb {};
  if (::stat(kvos::NativePath(a).c_str(), &sa) == 0 && ::stat(kvos::NativePath(b).c_str(), &sb) == 0)
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  return std::u16string_view(a) == std::u16string_view(b);
}

void SetTitle(HWND window, const std::u16string& title) {
  if (!window) return;
  SetWindowText(window, title.c_str());
}

// The title of an untitled document window: "Untitled <n> (Design)".
std::u16string UntitledTitle(int32_t number) {
  std::u16string name = LoadText(kUntitled) + u" " + kvos::ToUtf16(std::to_string(number));
  char16_t title[kTitleChars + 1] = {};
  winFormatDocTitle(name.c_str(), kKindDesign, title, kTitleChars + 1);
  return title;
}

HWND WindowOfView(const VIEWSTR* view) {
  for (DOCWINSTR* r = g_records; r; r = r->next)
    if (r->view == view) return r->boardWindow;
  return HWND();
}

// The view's document leaves with the board (there is no view frame yet to
// own it).
void FreeBoardDocument(DOCWINSTR* record) {
  if (!record || !record->view) return;
  VIEWSTR* view = record->view;
  record->view = nullptr;
  record->document = nullptr;
  record->layoutSet = nullptr;
  winFreeLoadedDocument(view);
}

// How the new window ends: wait cursor off, the document area shown.
HWND Finish(HWND window) {
  mnSetWaitCursor(-1);
  winShowDocArea(SW_SHOW);
  return window;
}

}  // namespace

// ---------------------------------------------------------------------------
// Window records.

namespace {

// The left panel and the design property panel as the settings of the
// section "View" start them.
uint16_t StartupPanelFlags() {
  return static_cast<uint16_t>((gxGetCfgInt(u"View", u"StartupButtonBar", 1) ? 1 : 0) |
                               (gxGetCfgInt(u"View", u"StartupVariationBar", 1) ? 2 : 0));
}

}  // namespace

DOCWINSTR* winGetDocWin(HWND window) {
  return window ? reinterpret_cast<DOCWINSTR*>(GetProp(window, kRecordProp)) : nullptr;
}

DOCWINSTR* winAttachDocWin(HWND window, DOCWINSTR* record) {
  if (!record) {
    record = static_cast<DOCWINSTR*>(vmAlloc(sizeof(DOCWINSTR), 1));
    if (!record) return nullptr;
    *record = DOCWINSTR{};
    // The left panel and the design property panel as the settings of the
    // section "View" start them.
    record->flags = StartupPanelFlags();
    for (int32_t& value : record->panelValues) value = -1;
    record->next = g_records;
    g_records = record;
  }
  ++record->refCount;
  SetProp(window, kRecordProp, reinterpret_cast<intptr_t>(record));
  return record;
}

void winReleaseDocWin(HWND window) {
  DOCWINSTR* record = winGetDocWin(window);
  if (record && --record->refCount <= 0) {
    for (DOCWINSTR** link = &g_records; *link; link = &(*link)->next) {
      if (*link == record) {
        *link = record->next;
        break;
      }
    }
    if (record->layoutSet && record->layoutSet->window == record) record->layoutSet->window = nullptr;
    // Its panels go with it.
    winResetDocWinPanels(record);
    vmFree(record);
  }
  RemoveProp(window, kRecordProp);
}

void winResetDocWinPanels(DOCWINSTR* record) {
  if (!record) return;
  mfPanelUnlock(record);
  appFreePanelDialog(record);
  winDestroyLeftPanel(record);
  winDestroyDesignBar(record);
  record->propertyPanelHeight = 0;
  record->panelWidth = 0;
  record->cachedCounter[0] = record->cachedCounter[1] = 0;
  record->flags = StartupPanelFlags();
}

DOCWINSTR* winNextDocWin(DOCWINSTR* record) { return record ? record->next : g_records; }

int32_t winCountBoardWindows() { return static_cast<int32_t>(Boards().size()); }

// ---------------------------------------------------------------------------
// The board window.

namespace {

// The document options button's menu (pop-up 3 of the designer's pop-ups)
// dropped from the button's place in the block area, right-aligned below
// it; the chosen command comes back to the board.
constexpr uint32_t kPopupReturnsCommand = 0x100, kPopupRightAlign = 0x8;
void DocumentOptionsMenu(HWND board, DOCWINSTR* record) {
  GXMENUOBJ* menus = appPopupSet(kPopupDesigner);
  if (!menus || !record->optionsButton) return;
  RECT r{};
  if (winGetOptionsButtonRect(board, &r)) {
    POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
    ClientToScreen(board, &corners[0]);
    ClientToScreen(board, &corners[1]);
    r = RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
  } else {
    GetWindowRect(record->optionsButton, &r);
  }
  const uint32_t chosen =
      gxPopupMenuExt(board, r.right, r.bottom, &r, menus, kPopupReturnsCommand | kPopupRightAlign, kPopupDocOptions);
  // The button gives up its pressed look.
  SendMessage(record->optionsButton, kMsgReleaseButton, 0, 0);
  if (chosen) PostMessage(board, WM_COMMAND, chosen, 0);
}

}  // namespace

namespace {

// The left panel's and the property panel's dialogs as they take part in
// the relay (null when hidden or without a size).
GXPANELDLG* LeftPanel(const DOCWINSTR* r) { return r && (r->flags & 1) && r->panelWidth ? r->designPanelData : nullptr; }
GXPANELDLG* PropertyPanel(const DOCWINSTR* r) {
  return r && (r->flags & 2) && r->propertyPanelHeight ? r->propertyPanelDialog : nullptr;
}

// The status strip's help text: a control's (its id is the text's id), or
// none.
void ShowStripHelp(uint32_t id) {
  if (mnhCurStatusStrip) gxSendCtlStrip(mnhCurStatusStrip, GX_STATUS_HELP_PART, GXCTL_SETTEXT, 0, id);
}

// A panel's control under the mouse gets its tip and its help; anywhere
// else both go. 1 when a control was found.
int32_t PanelTips(HWND board, DOCWINSTR* record, uint32_t message, WPARAM wParam, LPARAM lParam) {
  VIEWSTR* view = record->view;
  if (view->active) {
    for (GXPANELDLG* dialog : {LeftPanel(record), PropertyPanel(record)}) {
      if (!dialog) continue;
      LRESULT result = 0;
      const LRESULT id = winRelayToPanels(dialog, nullptr, nullptr, message, wParam, lParam, &result, 1);
      if (id > 0) {
        ShowStripHelp(static_cast<uint32_t>(id));
        winShowPanelTip(board, dialog, static_cast<int32_t>(id));
        return 1;
      }
    }
  }
  gxPopupHide();
  ShowStripHelp(0);
  return 0;
}

// Whether a dialog is one of the record's panel dialogs as they stand.
bool IsRecordPanel(const DOCWINSTR* record, const GXPANELDLG* dialog) {
  return dialog && (dialog == record->designPanelData || dialog == record->propertyPanelDialog);
}

}  // namespace

LRESULT winBoardProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
  DOCWINSTR* record = winGetDocWin(window);
  DOCUMENTSTR* document = record ? record->document : nullptr;
  VIEWSTR* view = record ? record->view : nullptr;
  switch (message) {
    case WM_CREATE: {
      // The MDI record carries the new document's view.
      const CREATESTRUCT* create = reinterpret_cast<const CREATESTRUCT*>(lParam);
      const MDICREATESTRUCT* mdi = create ? static_cast<const MDICREATESTRUCT*>(create->lpCreateParams) : nullptr;
      VIEWSTR* v = mdi ? reinterpret_cast<VIEWSTR*>(mdi->lParam) : nullptr;
      DOCWINSTR* r = winAttachDocWin(window, nullptr);
      if (!r) return -1;
      r->boardWindow = window;
      r->view = v;
      r->document = v ? v->document : nullptr;
      // The view frame with the design view and its rulers. Without it the
      // board stays without view, panels and layout, and keeps the view.
      const RECT small{0, 0, 20, 20};
      HWND frame = gxCreateWindow(kViewFrameClass, u"", WS_CHILD, &small, window, 0, gxGetAppRes(), r);
      if (!frame) return 0;
      ShowWindow(frame, SW_SHOW);
      r->viewFrame = frame;
      // The left panel's tab host (once the record has a layout set), the
      // block folder and the design bar.
      appCreateLeftPanel(r);
      mfPanelLayout(r);
      winBuildLeftPanel(r);
      gxThemeInheret(window, mnhWndFrame, 0);
      winCreateDesignBar(r);
      winRelayoutBoard(window, message, 0);
      return 0;
    }
    case WM_DESTROY:
      appWinSelRemove(window);
      // A design view frees the view and the document with itself; a board
      // without one frees them here.
      if (record && !record->designView) FreeBoardDocument(record);
      winReleaseDocWin(window);
      winRelayToRecordPanels(winGetDocWin(window), message, wParam, lParam, nullptr, 0);
      return 0;
    case WM_SIZE:
    case WIN_MSG_RELAYOUT:
      winRelayoutBoard(window, message, wParam);
      return DefWindowProc(window, message, wParam, lParam);
    case WM_SETFOCUS:
      if (record && record->focusDialog && IsRecordPanel(record, record->focusDialog)) {
        // A panel dialog asked for the focus (message 1291).
        GXPANELDLG* to = record->focusDialog;
        record->focusDialog = nullptr;
        LRESULT result = 0;
        winRelayToPanels(to, nullptr, nullptr, message, wParam, lParam, &result, 1);
      } else if (record) {
        // A dialog asked for that has gone since is forgotten.
        record->focusDialog = nullptr;
        LRESULT result = 0;
        winRelayToRecordPanels(record, WM_KILLFOCUS, 0, static_cast<LPARAM>(record->viewFrame.id), &result, 0);
        if (record->viewFrame) SetFocus(record->viewFrame);
      }
      return DefWindowProc(window, message, wParam, lParam);
    case kMsgPanelFocus:
      // The panel dialog that takes the focus next.
      // Only one of the board's own panel dialogs is taken: any other value
      // would be relayed to as a dialog on the next focus.
      if (record) {
        GXPANELDLG* asked = reinterpret_cast<GXPANELDLG*>(lParam);
        record->focusDialog = IsRecordPanel(record, asked) ? asked : nullptr;
      }
      SetFocus(window);
      return DefWindowProc(window, message, wParam, lParam);
    case WM_ERASEBKGND:
      return 0;  // painting covers the background
    case WM_PAINT: {
      PAINTSTRUCT ps{};
      if (HDC dc = BeginPaint(window, &ps)) {
        winPaintBoard(dc, &ps.rcPaint, window, HWND(), &ps);
        EndPaint(window, &ps);
      }
      return 0;
    }
    case WIN_MSG_PAINT_BEHIND:
      winPaintBehindChild(window, reinterpret_cast<const WINPAINTBEHIND*>(lParam));
      return DefWindowProc(window, message, wParam, lParam);
    case WM_SETTEXT:
      // The frame's window list shows the new title.
      appWinSelUpdate(window, reinterpret_cast<const char16_t*>(lParam), nullptr);
      return DefWindowProc(window, message, wParam, lParam);
    case WM_WINDOWPOSCHANGED:
      InvalidateRect(window, nullptr, 1);
      return DefWindowProc(window, message, wParam, lParam);
    case WIN_MSG_REPAINT:
      if (record && record->viewFrame) InvalidateRect(record->viewFrame, nullptr, 0);
      InvalidateRect(window, nullptr, 0);
      return 0;
    case 1301:
      return -1;
    case kMsgTabOpened:
      // A tab of the left panel opened or closed: its position keeps the
      // state for the next window; a tab opened for the first time gets its
      // page.
      if (HIWORD(wParam) >= kFirstPanelTab) {
        appSavePanelTabOpen(HIWORD(wParam) - kFirstPanelTab, LOWORD(wParam));
        if (LOWORD(wParam) && record) appPanelTabShown(record, HIWORD(wParam) - kFirstPanelTab);
      }
      return DefWindowProc(window, message, wParam, lParam);
    case WM_SETTINGCHANGE: {
      // The panels hear of the change and lay themselves out again; the
      // rulers apply their unit again with the view's zoom, forced.
      LRESULT result = 0;
      winRelayToRecordPanels(record, message, wParam, lParam, &result, 0);
      winRelayToRecordPanels(record, WIN_MSG_RELAYOUT, wParam, lParam, &result, 0);
      if (view && record->horzRuler) rulerHorzCommand(record->horzRuler, RULER_ZOOM, view->zoom, 1);
      if (view && record->vertRuler) rulerVertCommand(record->vertRuler, RULER_ZOOM, view->zoom, 1);
      return result;
    }
    case WM_MOUSEMOVE:
      if (record && view && PanelTips(window, record, message, wParam, lParam)) return 0;
      return DefWindowProc(window, message, wParam, lParam);
    case WM_RBUTTONDOWN: {
      // The property panel's controls first; elsewhere the board's own menu.
      LRESULT result = 0;
      const LRESULT hit =
          winRelayToPanels(nullptr, PropertyPanel(record), nullptr, message, wParam, lParam, &result, 1);
      if (!hit && record && view && view->active) {
        const int32_t x = static_cast<int16_t>(LOWORD(lParam)), y = static_cast<int16_t>(HIWORD(lParam));
        winBoardHitRegion(record, x, y);
        winBoardContextMenu(window, record, x, y);
      }
      return DefWindowProc(window, message, wParam, lParam);
    }
    case WM_RBUTTONUP: {
      LRESULT result = 0;
      winRelayToPanels(nullptr, PropertyPanel(record), nullptr, message, wParam, lParam, &result, 1);
      return DefWindowProc(window, message, wParam, lParam);
    }
    case WM_SYSCOLORCHANGE:
      if (record) {
        appCreateLeftPanel(record);
        winBlockListMessage(record, 1273, 0, reinterpret_cast<LPARAM>(winBoardHighlightBrush()));
        if (record->layoutSet) appUpdateDesignPanel(record->layoutSet, 0, 0);
      }
      return DefWindowProc(window, message, wParam, lParam);
    case WM_LBUTTONDOWN: {
      LRESULT result = 0;
      const LRESULT hit = winRelayToRecordPanels(record, message, wParam, lParam, &result, 1);
      if (hit != 0 && hit != 271) return result;
      SetFocus(window);
      if (record && record->viewFrame) {
        const POINT p{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
        const RECT& f = record->sheetFrame;
        if (p.x >= f.left && p.x < f.right && p.y >= f.top && p.y < f.bottom) {
          // Beside the label the text tool ends: the pointer takes over (the
          // view's context held around the switch), then nothing is selected.
          if (view && winIsTextMode(view->toolMode)) {
            winGetViewDC(view);
            winSetToolMode(view, WIN_TOOL_POINTER, 0);
            winReleaseViewDC(view);
          }
          SendMessage(record->viewFrame, WM_COMMAND, kCmdSelectNone, 0);
        }
      }
      return result;
    }
    case WM_MENUSELECT:
      gxShowMenuHelp(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<GXMENUOBJ*>(lParam));
      return DefWindowProc(window, message, wParam, lParam);
    case kMsgDrawItem:
      // The design panel's buttons are the board's own children; every
      // other item goes down to the view as the strips' items do.
      if (record && appDrawPanelButton(record, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam))) return 1;
      if (record && record->viewFrame) return SendMessage(record->viewFrame, message, wParam, lParam);
      return DefWindowProc(window, message, wParam, lParam);
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_INITMENUPOPUP:
    case WM_MDIACTIVATE:
    case 1124:
    case 1142:
    case 1292:
      if (record && record->viewFrame) return SendMessage(record->viewFrame, message, wParam, lParam);
      return DefWindowProc(window, message, wParam, lParam);
    case WM_QUERYENDSESSION:
      // The user is asked to save a modified document; Cancel keeps the
      // window (and the session) going.
      if (record && record->designView) return SendMessage(record->viewFrame, message, WIN_QUERY_FOR_DOCUMENT, lParam);
      return winSavePrompt(document, view, 1);
    case kMsgCloseSilently:
      if (record && record->designView) return SendMessage(record->viewFrame, message, wParam, lParam);
      return winSavePrompt(document, view, 0);
    case WM_COMMAND:
      // The left panel's logo: the "home" web link (the command then goes
      // on down the route like every other).
      if (LOWORD(wParam) == kCmdPanelLogo) appOpenWebLink(mnhWndFrame, kCmdPanelLogo);
      if (LOWORD(wParam) == kCmdStartupDocument && !(record && record->viewFrame)) {
        // A board without a design view has no dispatcher to pass this on
        // to: the document becomes the start-up document of the next start
        // here.
        if (document)
          appUseAsStartupDocument(document->path, document->saveFileType,
                                  document->layoutSet ? &document->layoutSet->origin : nullptr);
        return 0;
      }
      if (record && HIWORD(wParam) == 5) {
        // The block folder's buttons.
        const uint32_t id = LOWORD(wParam);
        if (id == WIN_ID_CAPTION || id == WIN_ID_STOCK_BUTTON)
          SendMessage(window, WM_COMMAND, kCmdSelectTemplate, 0);
        else if (id == 698)
          SendMessage(window, WM_COMMAND, kCmdSafeMargins, 0);
        else if (id == kCmdDocOptions)
          DocumentOptionsMenu(window, record);
        else if (id == kCmdStripNotifier)
          appInvokeStripNotifier(window);
      }
      if (record && (HIWORD(wParam) == GX_DLN_CHOSEN || HIWORD(wParam) == GX_DLN_EXTRA) &&
          LOWORD(wParam) >= WIN_PANEL_FIRST_ID && LOWORD(wParam) < WIN_PANEL_BACKGROUND_ID)
        // A property control's choice or extra entry: the control is told
        // the choice was taken.
        mfPanelSendCtl(record->layoutSet, LOWORD(wParam), WIN_PANEL_COMMIT, 0, 0);
      if (record && record->viewFrame) return SendMessage(record->viewFrame, message, wParam, lParam);
      return DefWindowProc(window, message, wParam, lParam);
    case WM_SYSCOMMAND:
      if ((wParam & 0xFFF0) == SC_CLOSE) return LOWORD(SendMessage(window, WM_CLOSE, 0, 0));
      return DefWindowProc(window, message, wParam, lParam);
    case WM_CLOSE: {
      if (record && record->designView) {
        // The design view answers the close question.
        const LRESULT answer = SendMessage(record->viewFrame, WM_CLOSE, 0, 0);
        if (LOWORD(answer) == 0) return 0;
        appMarkWindowClosing(window);
        if (mnhWndMDIClient && GetParent(window) == mnhWndMDIClient)
          SendMessage(mnhWndMDIClient, WM_MDIDESTROY, window.id, 0);
        else
          DestroyWindow(window);
        // Callers take 1 for a window that closed, whatever the query's
        // own positive answer was.
        return 1;
      }
      if (record && winCloseQuery(window, document, view) == 0) return 0;
      appMarkWindowClosing(window);
      if (mnhWndMDIClient && GetParent(window) == mnhWndMDIClient)
        SendMessage(mnhWndMDIClient, WM_MDIDESTROY, window.id, 0);
      else
        DestroyWindow(window);
      return 1;
    }
    default: {
      // A message a panel dialog takes is answered with its result.
      LRESULT result = 0;
      int32_t processed = 0;
      winRelayToRecordPanels(record, message, wParam, lParam, &result, 0, &processed);
      if (processed) return result;
      return DefWindowProc(window, message, wParam, lParam);
    }
  }
}

int32_t winBoardHitRegion(DOCWINSTR* record, int32_t x, int32_t y) {
  if (!record) return 0;
  RECT m{};
  winGetThemeMargins(record->boardWindow, WIN_PART_BOARD, &m);
  // A hidden panel counts as no width or height.
  const int32_t width = (record->flags & 1) ? record->panelWidth : 0;
  const int32_t height = (record->flags & 2) ? record->propertyPanelHeight : 0;
  int32_t region = 3;  // the top margin
  if (x < m.left + width)
    region = 1;  // the left panel
  else if (y > record->boardHeight - height - m.bottom)
    region = 0;  // the bars along the bottom
  else if (y > m.top)
    region = 4;  // the sheet
  record->hitRegion = region;
  return region;
}

void winBoardContextMenu(HWND board, DOCWINSTR* record, int32_t x, int32_t y) {
  VIEWSTR* view = record ? record->view : nullptr;
  if (!view) return;
  const int32_t which = winIsTextMode(view->toolMode) ? kPopupBoardText : kPopupBoardPointer;
  GXMENUOBJ* menu = GetSubMenu(appPopupSet(kPopupDesigner), which);
  if (!menu) return;
  // The design properties of the current cell: offered when they have a
  // choice, checked while the layout set varies them.
  if (LAYOUTSETSTR* set = record->layoutSet) {
    for (int32_t property = 0; property < MF_PANEL_PROPERTIES; ++property) {
      int32_t item = 0, choices = 0;
      uint32_t bit = 0;
      if (!mfDrawPanelItem(property, set, view->layout, view->block, view->design, view->side, &item, &choices,
                           &bit) ||
          !item)
        continue;
      EnableMenuItem(menu, static_cast<uint32_t>(item), choices > 1 ? MF_ENABLED : MF_GRAYED);
      CheckMenuItem(menu, static_cast<uint32_t>(item), (set->shownProperties & bit) ? MF_CHECKED : MF_UNCHECKED);
    }
  }
  if (which == kPopupBoardPointer)
    EnableMenuItem(menu, kCmdSelectNone, view->selectedCount > 0 ? MF_ENABLED : MF_GRAYED);
  gxPopupHide();
  ShowStripHelp(0);
  POINT at{x, y};
  ClientToScreen(board, &at);
  gxPopupMenu(menu, at.x, at.y, board, GX_POPUP_RIGHTBUTTON);
}

namespace {

// The tips of the panels' controls: the text and where it goes.
enum : uint8_t { kTipBelow = 0, kTipAbove = 1, kTipLeft = 2 };
struct PanelTip {
  int32_t control;
  uint32_t text;  // 0: the control's id
  uint8_t place;
};
constexpr PanelTip kPanelTips[] = {
    {232, 1201, kTipBelow}, {235, 1411, kTipBelow},  {236, 1398, kTipAbove}, {237, 1393, kTipAbove},
    {238, 1394, kTipAbove}, {239, 1395, kTipAbove},  {240, 1396, kTipAbove}, {241, 1397, kTipAbove},
    {251, 1410, kTipBelow}, {252, 2932, kTipBelow},  {253, 2914, kTipBelow}, {254, 1399, kTipBelow},
    {255, 1400, kTipBelow}, {256, 1406, kTipBelow},  {257, 1407, kTipBelow}, {258, 1408, kTipBelow},
    {259, 1409, kTipBelow}, {261, 1428, kTipBelow},  {262, 1430, kTipBelow}, {263, 1403, kTipBelow},
    {264, 1405, kTipBelow}, {266, 2906, kTipBelow},  {267, 2904, kTipBelow}, {268, 1401, kTipBelow},
    {269, 1459, kTipBelow}, {272, 1536, kTipBelow | kTipLeft}, {277, 1537, kTipBelow | kTipLeft},
    {281, 1538, kTipBelow | kTipLeft}, {284, 1539, kTipBelow | kTipLeft}, {288, 1200, kTipBelow},
    {289, 1549, kTipAbove}, {292, 0, kTipBelow}, {293, 0, kTipBelow}, {295, 0, kTipBelow},
    {302, 1674, kTipBelow | kTipLeft},
};
constexpr int32_t kFirstSilentControl = 1708, kLastSilentControl = 1712;

}  // namespace

void winShowPanelTip(HWND board, GXPANELDLG* dialog, int32_t id) {
  GXDLGCTRL* control = gxGetDlgCtrl(dialog, id);
  if (!control || (id >= kFirstSilentControl && id <= kLastSilentControl)) {
    gxPopupHide();
    return;
  }
  // Any other control: its id is the text, the tip above it, centred.
  PanelTip tip{id, 0, kTipAbove};
  for (const PanelTip& t : kPanelTips)
    if (t.control == id) tip = t;
  RECT r = control->rect;
  if (IsWindow(control->window)) GetWindowRect(control->window, &r);
  const bool above = (tip.place & kTipAbove) != 0, left = (tip.place & kTipLeft) != 0;
  const POINT at{left ? r.left : (r.left + r.right) / 2, above ? r.top - 2 : r.bottom + 2};
  POINT screen = at;
  ClientToScreen(board, &screen);
  const uint32_t flags = (above ? GX_TIP_ABOVE : 0u) | (left ? 0u : GX_TIP_CENTRED);
  gxPopupShow(board, tip.text ? tip.text : static_cast<uint32_t>(id), screen.x, screen.y, flags);
}

int32_t winBuildBoardRegion(DOCWINSTR* record) {
  if (!record || !IsWindow(record->boardWindow)) return 0;
  HWND board = record->boardWindow;
  RECT client{};
  GetClientRect(board, &client);
  HRGN region = gxCreateRectRgnIndirect(&client);
  if (!region) return 0;
  // The left panel's column and the property panel's strip draw themselves.
  if ((record->flags & 1) && record->panelWidth > 0) {
    HRGN left = gxCreateRectRgn(client.left, client.top, client.left + record->panelWidth, client.bottom);
    if (left) {
      gxCombineRgn(region, region, left, GX_RGN_DIFF);
      gxDeleteRgn(left);
    }
  }
  if (mfPanelRect(record)) {
    HRGN strip = gxCreateRectRgnIndirect(&record->propertyPanelRect);
    if (strip) {
      gxCombineRgn(region, region, strip, GX_RGN_DIFF);
      gxDeleteRgn(strip);
    }
  }
  if (!gxSetWindowRgn(board, region, 0)) {
    gxDeleteRgn(region);
    return 0;
  }
  return 1;
}

int32_t winRegisterBoardClass(HINSTANCE instance) {
  GXWNDCLASS cls{0, winBoardProc, 0, instance, WIN_BOARD_CLASS};
  return gxRegisterClass(&cls) ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Names and titles.

int32_t winGetDocName(const DOCUMENTSTR* document, char16_t* buffer, int32_t capacity, int32_t bracketed) {
  if (!buffer || capacity <= 0) return 0;
  buffer[0] = 0;
  if (!document) return 0;
  std::u16string name;
  if (document->path[0]) {
    char16_t part[GX_MAX_PATH] = {};
    gxGetFileName(document->path, part);
    name = part;
  } else {
    name = LoadText(kUntitled) + u" " + kvos::ToUtf16(std::to_string(document->untitledNumber));
    if (bracketed) name = u"[" + name + u"]";
  }
  gxCopyString(buffer, name.c_str(), capacity);
  return 0;
}

void winFormatDocTitle(const char16_t* name, uint32_t kindStringId, char16_t* out, int32_t capacity) {
  if (!out || capacity <= 0) return;
  std::u16string title = std::u16string(name ? name : u"") + u" (" + LoadText(kindStringId).substr(0, kKindChars) + u")";
  gxCopyString(out, title.c_str(), std::min(capacity, kTitleChars + 1));
}

void winShowDocArea(int32_t command) {
  if (mnhWndMDIClient) ShowWindow(mnhWndMDIClient, command);
  // The frame has no control strips of its own in this build (the window
  // library makes none), so only the MDI client changes here.
  if (command != SW_HIDE && mnhWndFrame && !appControlStripsHidden()) SendMessage(mnhWndFrame, kMsgRelayout, 0, 0);
}

// ---------------------------------------------------------------------------
// The frame's calls on document windows.

VIEWSTR* winWindowView(HWND window) {
  DOCWINSTR* record = winGetDocWin(window);
  return record ? record->view : nullptr;
}

int32_t winOpenDocumentFiles(const char16_t** paths, int32_t capacity) {
  int32_t count = 0;
  for (DOCWINSTR* r = g_records; r && count < capacity; r = r->next)
    if (paths && r->document && r->document->path[0]) paths[count++] = r->document->path;
  return count;
}

HWND winFindOpenDocument(const char16_t* file, int32_t /*kind*/) {
  if (!file || !file[0]) return HWND();
  for (HWND board : Boards()) {
    const DOCWINSTR* record = winGetDocWin(board);
    if (record && record->document && SameFile(record->document->path, file)) return board;
  }
  return HWND();
}

HWND winActivateOpenDocument(const char16_t* file) {
  HWND board = winFindOpenDocument(file, 2);
  if (!board) return HWND();
  if (IsIconic(board)) ShowWindow(board, SW_RESTORE);
  SendMessage(mnhWndMDIClient, WM_MDIACTIVATE, board.id, 0);
  appWinSelActivate(board);
  return board;
}

void winMakeUntitled(VIEWSTR* view) {
  DOCUMENTSTR* d = view ? view->document : nullptr;
  if (!d) return;
  d->path[0] = 0;
  d->untitledNumber = winNextUntitledNumber();
  // Its date and time fields show the time now from here on.
  if ((d->fieldMarks & DOCM_DATE_TIME) || (d->flags & DOCF_FIELDS_400)) d->fieldMarks |= DOCM_CURRENT_TIME;
  SetTitle(WindowOfView(view), UntitledTitle(d->untitledNumber));
}

void winSetDocTitle(VIEWSTR* view, const char16_t* kind) {
  DOCUMENTSTR* d = view ? view->document : nullptr;
  HWND board = WindowOfView(view);
  if (!d || !board) return;
  char16_t name[GX_MAX_PATH] = {};
  winGetDocName(d, name, GX_MAX_PATH, 0);
  const std::u16string kindText = (kind && kind[0] ? std::u16string(kind) : LoadText(kKindDesign)).substr(0, kKindChars);
  std::u16string title = std::u16string(name) + u" (" + kindText + u")";
  if (title.size() > static_cast<size_t>(kTitleChars)) title.resize(kTitleChars);
  SetTitle(board, title);
}

// ---------------------------------------------------------------------------
// A new document window.

HWND winNewDocWindow(const RECT* rect, const char16_t* path, const NEWDOCREQSTR* request, int32_t options,
                     int32_t minimized) {
  if (!mnhWndMDIClient) return HWND();
  if (path && !path[0]) path = nullptr;
  const uint32_t opts = static_cast<uint32_t>(options);
  // The limit on design windows; other MDI children do not count.
  const int32_t limit = (gxSystemFlags() & 0x0001) ? WIN_BOARD_LIMIT_LARGE : WIN_BOARD_LIMIT;
  if (winCountBoardWindows() >= limit) {
    gxMessageBoxHelp(mnhWndFrame, GXMAKEINTRESOURCE(kTooManyText), GXMAKEINTRESOURCE(kTooManyTitle), MB_OK, 0);
    winShowDocArea(SW_SHOW);
    return HWND();
  }
  // Maximised when there is no active window or the active one is; the
  // document area stays hidden while the window is built.
  HWND active(static_cast<uint32_t>(SendMessage(mnhWndMDIClient, WM_MDIGETACTIVE, 0, 0)));
  const bool maximize = !minimized && (!IsWindow(active) || IsZoomed(active));
  if (maximize) winShowDocArea(SW_HIDE);
  // The document.
  mnSetWaitCursor(static_cast<int32_t>(kWorking));
  const WINPAGEDEF page{0, 0, 26400, 26400, 0, 0, 0, 0};
  DOCUMENTSTR* d = winNewDocument(&page);
  if (!d) return Finish(HWND());
  d->showPlaylistValues = 1;
  // Untitled: a file opened as a copy, or no file.
  const bool asCopy = path && ((request && request->forceTemplate) || (opts & WIN_NEW_UNTITLED_COPY));
  const bool untitled = !path || asCopy;
  std::u16string title;
  if (untitled) {
    d->untitledNumber = winNextUntitledNumber();
    title = UntitledTitle(d->untitledNumber);
  }
  // The program's named colours, the kind, the view.
  dlgSyncDocColors(d, 0);
  d->documentKind = DOCKIND_LABEL;
  VIEWSTR* view = winNewView(HWND(), d);
  if (!view) {
    winFreeDocument(d);
    return Finish(HWND());
  }
  d->state |= DOCS_BUSY;
  // The board window, with the view as its creation data.
  MDICREATESTRUCT mdi{WIN_BOARD_CLASS, title.c_str(), gxGetAppRes(), CW_USEDEFAULT, CW_USEDEFAULT,
                      CW_USEDEFAULT,   CW_USEDEFAULT, 0,             reinterpret_cast<LPARAM>(view)};
  if (rect) {
    mdi.x = rect->left;
    mdi.y = rect->top;
    mdi.cx = rect->right - rect->left;
    mdi.cy = rect->bottom - rect->top;
  }
  mdi.style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_OVERLAPPEDWINDOW | 0x5u | (minimized ? WS_MINIMIZE : 0u);
  HWND board(static_cast<uint32_t>(SendMessage(mnhWndMDIClient, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mdi))));
  DOCWINSTR* record = winGetDocWin(board);
  if (!board || !record) {
    // A board that was not made leaves the view and the document here.
    if (board) DestroyWindow(board);
    else winFreeLoadedDocument(view);
    return Finish(HWND());
  }
  // The window list, the show state, the flags.
  appWinSelAdd(board, title.c_str(), nullptr);
  appWinSelActivate(board);
  ShowWindow(board, maximize ? SW_SHOWMAXIMIZED : (minimized ? SW_MINIMIZE : SW_SHOWNORMAL));
  SendMessage(mnhWndMDIClient, WM_MDIACTIVATE, board.id, 0);
  d->flags |= DOCF_NEW_WINDOW;
  // The view starts in the text tool at full size on the first page.
  winResetView(view);
  d->state |= DOCS_BUSY;
  if (opts & WIN_NEW_PRINT_VIEW)
    view->optionFlags = static_cast<uint16_t>((view->optionFlags & ~kViewFrameBounds) | kViewPrintFlags);

  auto fail = [&]() -> HWND {
    // The window goes again; its number is not given out twice.
    d->untitledNumber = -1;
    appMarkWindowClosing(board);
    SendMessage(mnhWndMDIClient, WM_MDIDESTROY, board.id, 0);
    kvos::Trace("windows: no document window" + std::string(path ? " for " + kvos::ToUtf8(path) : ""));
    return Finish(HWND());
  };

  // The content: the file, or one layout per requested stock.
  const NEWDOCLAYOUTSTR* first = request ? &request->layouts[0] : nullptr;
  const bool stockFile = !path && first && first->stockReference[0] == u'$' && request->openStockFile;
  LAYOUTSETSTR* set = nullptr;
  // Whether the design starts from a stock rather than from a project: the
  // loader says so for a file, else the request names a stock.
  bool fromStock = false;
  if (!path && first) {
    const char16_t* ref = first->stockReference;
    fromStock = ref[0] == u'#' || ref[0] == u'%' || (ref[0] == u'$' && docProbeStockFile(ref + 1, nullptr, nullptr));
  }
  if (path || stockFile) {
    DOCLOADSTR q{};
    q.document = d;
    q.view = view;
    q.parent = board;
    q.window = board;
    q.path = path ? path : first->stockReference + 1;
    q.closeAfterLoad = (path && !asCopy) ? 0 : 1;
    q.finish = 1;
    const int32_t number = d->untitledNumber;
    if (!docOpenFile(&q)) return fail();
    set = d->layoutSet;
    if (q.isStockFile) fromStock = true;
    if (asCopy || stockFile) {
      // The loader makes a copy nameless; it keeps the number it was given.
      d->path[0] = 0;
      d->untitledNumber = number;
    } else if (q.isStockFile) {
      // A stock file opened by name starts a new untitled design on it.
      d->untitledNumber = winNextUntitledNumber();
      SetTitle(board, UntitledTitle(d->untitledNumber));
    } else {
      char16_t name[GX_MAX_PATH] = {};
      gxGetFileName(d->path, name);
      char16_t text[kTitleChars + 1] = {};
      winFormatDocTitle(name, kKindDesign, text, kTitleChars + 1);
      SetTitle(board, text);
    }
  } else {
    const int32_t count = request && request->layoutCount > 0
                              ? std::min<int32_t>(request->layoutCount, NEWDOC_MAX_LAYOUTS)
                              : 1;
    const int32_t linked = gxGetCfgInt(u"BCPlumerix", u"coordinate", 1);
    for (int32_t i = 0; i < count; ++i) {
      d->flags |= DOCF_SETTING_UP;
      const NEWDOCLAYOUTSTR* l = request ? &request->layouts[i] : nullptr;
      const bool own = l && l->ownGeometry && l->parts;
      LAYOUTSETSTR* built = winSetupLayoutSet(
          board, board, d, view, l ? l->stockReference : u"", l ? l->paperChoice : 0, l ? l->plainStock : 0, 1,
          nullptr, own ? &l->sheet : nullptr, own ? l->parts : nullptr, 0, 0, nullptr,
          request ? request->categoryPath : nullptr, nullptr, 0, nullptr, nullptr, 0, set, i, linked);
      d->flags &= static_cast<uint16_t>(~DOCF_SETTING_UP);
      if (!built) return fail();
      set = built;
    }
  }
  // The chosen stock becomes the quick-start default of every type of its
  // first layout's blocks.
  if ((opts & WIN_NEW_QUICK_DEFAULTS) && set && request && !request->quickStartStock) {
    for (int32_t b = 0; b < stkBlockCount(set, 0) && b < LAYOUT_MAX_BLOCKS; ++b) {
      char16_t* section = mfQuickStartKey(set, b, 0);
      if (!section) continue;
      gxWriteCfgString(section, u"Name", u"");
      gxWriteCfgString(section, u"ID", set->layouts[0].stockRef);
      gxWriteCfgInt(section, u"DefaultSet", 1);
      vmFree(section);
    }
  }
  // The layout set: where it came from and the first cell to show.
  if (set) {
    vmFree(set->templatePath);
    set->templatePath = ((opts & WIN_NEW_UNTITLED_COPY) && path) ? mfDupText(d, path) : nullptr;
    LAYOUTORIGINSTR& o = set->origin;
    o = LAYOUTORIGINSTR{};
    if (path) {
      o.kind = asCopy ? 2 : 4;
      gxCopyString(o.path, path, BLOCK_REF_CHARS);
    } else if (first) {
      o.kind = 1;
      gxCopyString(o.path, first->stockReference, BLOCK_REF_CHARS);
      gxCopyString(o.category, request->categoryPath, 64);
      o.paperChoice = first->paperChoice;
      o.forceTemplate = static_cast<uint8_t>(request->forceTemplate);
      o.plainStock = first->plainStock;
      o.playlistStep = request->playlistStepKind;
      o.quickStart = request->quickStartStock;
    }
    int32_t layout = 0, block = 0, side = 0;
    winFindFirstLayout(set, &layout, &block, &side);
    if (opts & WIN_NEW_QUICK_START) set->flags |= kLayoutSetQuickStart;
    mfSetCurrentCell(set, view, 0, block, 0, side, 1, 1, 0, 0, 1);
    // Nothing selected when the program was started so (once) or for a
    // quick start; otherwise the text tool with its caret.
    if (winTakeNoSelectionOnce() || (opts & WIN_NEW_QUICK_START)) {
      mfResetDesignSelection(view);
    } else {
      winSetToolMode(view, WIN_TOOL_TEXT, 0);
      txtShowCaret(view);
    }
    if (opts & WIN_NEW_PRINT_VIEW) mfResetDesignSelection(view);
    // A design made from a stock takes the remembered background, layout
    // and font; the design panel then shows them.
    if (fromStock && winApplyDefaultDesignChoices(view, d)) mfPanelFill(record, 1, 1);
    mfLayoutSetDone(set);
    // The layout set is ready: the board lays itself out with its panels.
    record->layoutHold = 0;
    SendMessage(board, WIN_MSG_RELAYOUT, 1, 0);
    // The quick-start defaults of each layout's blocks, unless the stock
    // carries its own quick-start setting.
    for (int32_t k = 0; k < set->layoutCount; ++k) {
      std::u16string reference;
      const bool own = !request || request->quickStartStock;
      if (!own && path) reference = u"$" + std::u16string(path);
      else if (!own && k < NEWDOC_MAX_LAYOUTS) reference = request->layouts[k].stockReference;
      if (k == 0 && !request && path && asCopy) reference = u"$" + std::u16string(path);
      mfApplyQuickStartDefaults(view, d, set, reference.empty() ? nullptr : reference.c_str(), -1, k, 0);
    }
    winUpdateDesignBar(record);
  }
  // Done: unmodified, the area shown again, then the playlist step the
  // request asked for.
  d->modified = 0;
  d->state &= static_cast<uint16_t>(~DOCS_BUSY);
  // The modeless Insert Field and Insert Symbol dialogs follow the new
  // document, and the keyboard goes to its window (not for a print view).
  if (!(opts & WIN_NEW_PRINT_VIEW)) {
    winRetargetModelessDialogs(d, view);
    SetFocus(board);
  }
  if (request) plNewDocumentPlaylist(view, set, request->playlistStepKind, request->playlistStepSource);
  // The panel is refreshed at the next idle time; what building the design
  // recorded cannot be undone.
  record->panelsStale = 1;
  mfClearDesignUndo(d);
  char16_t shown[kTitleChars + 1] = {};
  GetWindowText(board, shown, kTitleChars + 1);
  kvos::Trace("windows: document window \"" + kvos::ToUtf8(shown) + "\" with " +
              std::to_string(set ? set->layoutCount : 0) + " layout(s)");
  return Finish(board);
}
