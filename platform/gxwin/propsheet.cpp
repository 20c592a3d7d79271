// The property-sheet control: a sheet window with its buttons and a
// "Static" rule, pages made from their templates the first time they are
// shown, wizard buttons as the pages set them, and the thread's message
// loop by parts, which lets an open sheet's scripted user act whenever the
// queue is empty.
#include "gxwin/propsheet.h"

#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "driver.h"
#include "gxwin/dlgscript.h"
#include "gxwin/progress.h"
#include "gxwin/tabctl.h"
#include "internal.h"
#include "kvos/msgqueue.h"

namespace {

constexpr char16_t kSheetClass[] = u"GXPROPSHEET";
constexpr int32_t kRuleId = 12326;
constexpr int32_t kTabsId = 12320;
// Where a sheet's tab control lies (its pages inside its body).
constexpr RECT kTabsRect{7, 7, 493, 315};
constexpr int32_t kMaxActions = 64;

struct Sheet {
  HWND window;
  bool wizard = false;
  std::vector<PROPSHEETPAGE> pages;
  std::vector<std::u16string> titles;
  std::vector<HWND> made;
  int32_t current = -1;
  bool ended = false;
  int32_t result = 0;
  uint32_t wizButtons = 0;
  // The scripted user's acts still to come, and the answer (1 OK, 0
  // Cancel, -1 none).
  std::deque<GXDLGSCRIPTACTION> acts;
  int32_t answer = -1;
  // On the desktop without a scripted user: a window of its own that its
  // user answers.
  bool user = false;
};

// Sheets live on the thread that made them; the table is the library's.
std::recursive_mutex g_mutex;
std::map<uint32_t, std::shared_ptr<Sheet>> g_sheets;

std::shared_ptr<Sheet> Find(HWND window) {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  auto it = g_sheets.find(window.id);
  return it == g_sheets.end() ? nullptr : it->second;
}

HWND ChildById(HWND parent, int32_t id) {
  int32_t n = 0;
  const HWND* children = gxGetChildren(parent, &n);
  if (!children) return HWND();
  std::vector<HWND> list(children, children + n);
  for (HWND c : list)
    if (gxGetWindowId(c) == id) return c;
  return HWND();
}

HWND FindDescendant(HWND parent, int32_t id) {
  if (!parent) return HWND();
  int32_t n = 0;
  const HWND* children = gxGetChildren(parent, &n);
  if (!children) return HWND();
  std::vector<HWND> list(children, children + n);
  for (HWND c : list)
    if (gxGetWindowId(c) == id) return c;
  for (HWND c : list)
    if (HWND found = FindDescendant(c, id)) return found;
  return HWND();
}

void Notify(HWND page, HWND sheet, int32_t code) {
  struct {
    HWND hwndFrom;
    uintptr_t idFrom;
    int32_t code;
  } header{sheet, 0, code};
  gxSetWindowData(page, GX_DWL_MSGRESULT, 0);
  SendMessage(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header));
}

// Makes the page at a position, hidden.
bool Make(const std::shared_ptr<Sheet>& s, size_t index) {
  if (s->made[index]) return true;
  const PROPSHEETPAGE& p = s->pages[index];
  if (!GXIS_INTRESOURCE(p.pszTemplate)) return false;  // templates are known by number
  const uint32_t id = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p.pszTemplate));
  s->made[index] =
      gxCreateDialogParam(p.hInstance, id, s->window, p.pfnDlgProc, reinterpret_cast<LPARAM>(&s->pages[index]), WS_CHILD);
  if (!s->made[index]) return false;
  // A tabbed sheet's pages lie in its tab control's body.
  if (HWND tabs = ChildById(s->window, kTabsId); tabs && IsWindow(s->made[index])) {
    RECT body = kTabsRect;
    SendMessage(tabs, TCM_ADJUSTRECT, 0, reinterpret_cast<LPARAM>(&body));
    RECT at{};
    GetWindowRect(s->made[index], &at);
    MoveWindow(s->made[index], body.left, body.top, at.right - at.left, at.bottom - at.top, 0);
  }
  return true;
}

bool Select(const std::shared_ptr<Sheet>& s, int32_t index) {
  if (s->ended || index < 0 || index >= static_cast<int32_t>(s->pages.size())) return false;
  if (index == s->current) return true;
  if (!Make(s, static_cast<size_t>(index))) return false;
  HWND page = s->made[index];
  const int32_t old = s->current;
  s->current = index;
  if (old >= 0 && IsWindow(s->made[old])) {
    ShowWindow(s->made[old], SW_HIDE);
    SendMessage(s->made[old], WM_SHOWWINDOW, 0, 0);
  }
  if (HWND tabs = ChildById(s->window, kTabsId)) SendMessage(tabs, TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
  ShowWindow(page, SW_SHOW);
  SendMessage(page, WM_SHOWWINDOW, 1, 0);
  return true;
}

void End(const std::shared_ptr<Sheet>& s, int32_t result) {
  if (s->ended) return;
  s->ended = true;
  s->result = result;
  if (s->current >= 0 && IsWindow(s->made[s->current])) {
    ShowWindow(s->made[s->current], SW_HIDE);
    SendMessage(s->made[s->current], WM_SHOWWINDOW, 0, 0);
  }
}

void Press(const std::shared_ptr<Sheet>& s, int32_t button) {
  if (s->ended) return;
  HWND page = s->current >= 0 ? s->made[s->current] : HWND();
  switch (button) {
    case GX_PS_BACK:
    case GX_PS_NEXT:
      if (!s->wizard) return;
      Select(s, s->current + (button == GX_PS_NEXT ? 1 : -1));
      return;
    case GX_PS_FINISH:
    case IDOK:
      End(s, 1);
      return;
    case IDCANCEL:
      End(s, 0);
      return;
    case GX_PS_APPLY:
      if (page) Notify(page, s->window, -202);  // the page applies its values
      return;
    default:
      return;
  }
}

LRESULT SheetProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
  std::shared_ptr<Sheet> s = Find(window);
  if (!s) return DefWindowProc(window, message, wParam, lParam);
  switch (message) {
    case WM_COMMAND:
      // A click of one of the sheet's buttons.
      if (((wParam >> 16) & 0xFFFF) == BN_CLICKED) Press(s, static_cast<int32_t>(wParam & 0xFFFF));
      return 0;
    case PSM_SETCURSEL:
      return Select(s, static_cast<int32_t>(wParam)) ? 1 : 0;
    case WM_NOTIFY: {
      // A tab the user chose shows its page.
      const auto* h = reinterpret_cast<const NMHDR*>(lParam);
      HWND tabs = ChildById(window, kTabsId);
      if (h && tabs && h->hwndFrom == tabs && h->code == TCN_SELCHANGE)
        Select(s, static_cast<int32_t>(SendMessage(tabs, TCM_GETCURSEL, 0, 0)));
      return 0;
    }
    case PSM_SETWIZBUTTONS: {
      const uint32_t flags = static_cast<uint32_t>(lParam);
      s->wizButtons = flags;
      if (HWND b = ChildById(window, GX_PS_BACK)) EnableWindow(b, (flags & PSWIZB_BACK) != 0);
      if (HWND b = ChildById(window, GX_PS_NEXT)) EnableWindow(b, (flags & PSWIZB_NEXT) != 0);
      if (HWND b = ChildById(window, GX_PS_FINISH))
        EnableWindow(b, (flags & PSWIZB_FINISH) != 0 && (flags & PSWIZB_DISABLEDFINISH) == 0);
      return 0;
    }
    case PSM_PRESSBUTTON: {
      static const int32_t ids[] = {GX_PS_BACK, GX_PS_NEXT, GX_PS_FINISH, IDOK, GX_PS_APPLY, IDCANCEL};
      if (wParam < 6) Press(s, ids[wParam]);
      return 0;
    }
    case PSM_ISDIALOGMESSAGE:
      return 0;
    case PSM_GETCURRENTPAGEHWND:
      return s->ended || s->current < 0 ? 0 : static_cast<LRESULT>(s->made[s->current].id);
    case PSM_INDEXTOHWND:
      return wParam < s->made.size() ? static_cast<LRESULT>(s->made[wParam].id) : 0;
    case PSM_IDTOINDEX: {
      // The page whose window carries that control id, else the page of
      // that template.
      for (size_t i = 0; i < s->made.size(); ++i)
        if (s->made[i] && gxGetWindowId(s->made[i]) == lParam) return static_cast<LRESULT>(i);
      for (size_t i = 0; i < s->pages.size(); ++i) {
        const char16_t* t = s->pages[i].pszTemplate;
        if (GXIS_INTRESOURCE(t) && static_cast<LPARAM>(reinterpret_cast<uintptr_t>(t)) == lParam)
          return static_cast<LRESULT>(i);
      }
      return -1;
    }
    case PSM_GETRESULT:
      return s->result;
    case WM_DESTROY: {
      std::lock_guard<std::recursive_mutex> lock(g_mutex);
      g_sheets.erase(window.id);
      return 0;
    }
    default:
      return DefWindowProc(window, message, wParam, lParam);
  }
}

bool RegisterSheetClass() {
  if (gxClassExists(kSheetClass)) return true;
  GXWNDCLASS c{};
  c.proc = SheetProc;
  c.windowSlots = 1;  // the user value
  c.instance = gxSysRes();
  c.className = kSheetClass;
  c.background = 16;
  return gxRegisterClass(&c) || gxClassExists(kSheetClass);
}

HWND Button(HWND sheet, int32_t id, const char16_t* text, int32_t x) {
  const RECT r{x, 330, x + 75, 353};
  return gxCreateWindow(u"BUTTON", text, WS_CHILD | WS_VISIBLE, &r, sheet, id, gxSysRes(), nullptr);
}

// The open sheet made last, or null.
std::shared_ptr<Sheet> NewestOpenSheet() {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  std::shared_ptr<Sheet> newest;
  for (auto& [id, s] : g_sheets)
    if (!s->ended) newest = s;
  return newest;
}

// The next act of the scripted user of an open sheet, when there is one:
// true when something was done.
bool ActOnASheet() {
  const std::shared_ptr<Sheet> s = NewestOpenSheet();
  if (!s) return false;
  if (!s->acts.empty()) {
    const GXDLGSCRIPTACTION a = s->acts.front();
    s->acts.pop_front();
    if (std::u16string(a.verb) == u"press") {
      HWND control = ChildById(s->window, a.item);
      if (!control && s->current >= 0) control = FindDescendant(s->made[s->current], a.item);
      if (control) {
        char16_t name[64] = {0};
        GetClassName(control, name, 64);
        if (gxw::SameName(name, u"BUTTON"))
          SendMessage(control, BM_CLICK, 0, 0);
        else if (HWND parent = GetParent(control))
          SendMessage(parent, WM_COMMAND, static_cast<WPARAM>(static_cast<uint16_t>(a.item) | (5u << 16)),
                      static_cast<LPARAM>(control.id));
      }
    }
    return true;
  }
  if (s->answer >= 0) {
    const int32_t answer = s->answer;
    s->answer = -1;
    HWND button = ChildById(s->window, answer ? (s->wizard ? GX_PS_FINISH : IDOK) : IDCANCEL);
    if (button) SendMessage(button, BM_CLICK, 0, 0);
    return true;
  }
  // Nobody is there to answer a sheet that stays open.
  gxw::TraceLine("property sheet -> Cancel (nothing left to do)");
  End(s, 0);
  return true;
}

}  // namespace

intptr_t gxPropertySheet(const PROPSHEETHEADER* header) {
  if (!header || !(header->dwFlags & PSH_MODELESS)) return -1;
  if (!header->ppsp || header->nPages == 0 || !RegisterSheetClass()) return 0;
  gxRegisterStandardControls();
  gxRegisterProgressClasses();
  const RECT frame{0, 0, 500, 360};
  // The scripted user of the sheet answers the step of its first page's
  // template. On the desktop a sheet no step answers waits for its user in
  // a window of its own (inside its owner, which is disabled meanwhile, it
  // could not be operated).
  const char16_t* first = header->ppsp[0].pszTemplate;
  const uint32_t firstId = GXIS_INTRESOURCE(first) ? static_cast<uint32_t>(reinterpret_cast<uintptr_t>(first)) : 0;
  const bool user = gxw::OnDisplay() && firstId && gxDialogAnsweredByDefault(firstId);
  HWND window = gxCreateWindow(kSheetClass, header->pszCaption ? header->pszCaption : u"", WS_CLIPCHILDREN, &frame,
                               user ? HWND() : header->hwndParent, 0, header->hInstance, nullptr);
  if (!window) return 0;
  auto s = std::make_shared<Sheet>();
  s->window = window;
  s->user = user;
  s->wizard = (header->dwFlags & PSH_WIZARD) != 0;
  for (uint32_t i = 0; i < header->nPages; ++i) {
    PROPSHEETPAGE p = header->ppsp[i];
    s->pages.push_back(p);
    s->titles.push_back((p.dwFlags & PSP_USETITLE) && p.pszTitle && !GXIS_INTRESOURCE(p.pszTitle) ? p.pszTitle
                                                                                                   : u"");
  }
  s->made.assign(s->pages.size(), HWND());
  {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    g_sheets[window.id] = s;
  }
  if (!s->wizard) {
    // The tabs: each page's title, else its template's caption.
    gxRegisterTabControlClass();
    HWND tabs = gxCreateWindow(u"SysTabControl32", u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, &kTabsRect, window,
                               kTabsId, gxSysRes(), nullptr);
    for (size_t i = 0; tabs && i < s->pages.size(); ++i) {
      std::u16string label = s->titles[i];
      const char16_t* t = s->pages[i].pszTemplate;
      if (label.empty() && GXIS_INTRESOURCE(t))
        if (const GXDLGTEMPLATE* found = gxFindDialogTemplate(
                s->pages[i].hInstance, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(t)));
            found && found->caption)
          label = found->caption;
      TCITEM item{};
      item.mask = TCIF_TEXT;
      item.pszText = label.data();
      SendMessage(tabs, TCM_INSERTITEM, i, reinterpret_cast<LPARAM>(&item));
    }
  }
  const RECT rule{7, 320, 493, 321};
  gxCreateWindow(u"Static", u"", WS_CHILD | WS_VISIBLE, &rule, window, kRuleId, gxSysRes(), nullptr);
  if (s->wizard) {
    Button(window, GX_PS_BACK, u"< &Back", 170);
    Button(window, GX_PS_NEXT, u"&Next >", 245);
    Button(window, GX_PS_FINISH, u"Finish", 245);
    Button(window, IDCANCEL, u"Cancel", 330);
  } else {
    Button(window, IDOK, u"OK", 170);
    Button(window, IDCANCEL, u"Cancel", 250);
    Button(window, GX_PS_APPLY, u"&Apply", 330);
  }
  if (!user && firstId) {
    GXDLGSCRIPTACTION acts[kMaxActions];
    int32_t count = 0, answer = 1;
    gxTakeWindowDialogStep(firstId, acts, kMaxActions, &count, &answer);
    s->acts.assign(acts, acts + count);
    s->answer = answer;
  }
  if ((header->dwFlags & PSH_USECALLBACK) && header->pfnCallback) header->pfnCallback(window, PSCB_INITIALIZED, 0);
  ShowWindow(window, SW_SHOW);
  // Every page is made with the sheet (hidden), so that each can be found
  // by its id from the start.
  bool made = true;
  for (size_t i = 0; made && i < s->pages.size() && IsWindow(window); ++i) made = Make(s, i);
  if (!made || !IsWindow(window) || !Select(s, static_cast<int32_t>(std::min(header->nStartPage, header->nPages - 1)))) {
    if (IsWindow(window)) DestroyWindow(window);
    return 0;
  }
  return static_cast<intptr_t>(window.id);
}

int32_t gxPropSheetTabText(HWND sheet, int32_t index, char16_t* buffer, int32_t size) {
  std::shared_ptr<Sheet> s = Find(sheet);
  if (!s || index < 0 || index >= static_cast<int32_t>(s->titles.size())) return 0;
  return gxw::CopyOut(s->titles[index], buffer, size);
}

uint32_t gxPropSheetWizButtons(HWND sheet) {
  std::shared_ptr<Sheet> s = Find(sheet);
  return s ? s->wizButtons : 0;
}

BOOL GetMessage(MSG* msg, HWND, uint32_t, uint32_t) {
  if (!msg) return 0;
  gxw::EnsureDispatcher();
  if (std::shared_ptr<Sheet> s = NewestOpenSheet(); s && s->user) {
    // Its user answers it: the loop waits for what the desktop delivers.
    kvos::Msg m;
    const kvos::WaitResult got = kvos::GetMessage(&m, false, true);
    if (got == kvos::WaitResult::Message) {
      *msg = MSG{HWND(m.hwnd), m.message, m.wParam, m.lParam, m.time};
      return 1;
    }
    if (got == kvos::WaitResult::Quit) {
      kvos::PostQuit(static_cast<int32_t>(m.wParam));
    } else {
      gxw::TraceLine("property sheet -> Cancel (nothing left to happen)");
      End(s, 0);
    }
    *msg = MSG{HWND(), WM_QUIT, 0, 0, 0};
    return 0;
  }
  for (;;) {
    kvos::Msg m;
    if (kvos::PeekMessage(&m, true)) {
      *msg = MSG{HWND(m.hwnd), m.message, m.wParam, m.lParam, m.time};
      if (m.message == WM_QUIT) {
        // The main loop must still see it.
        kvos::PostQuit(static_cast<int32_t>(m.wParam));
        return 0;
      }
      return 1;
    }
    if (ActOnASheet()) continue;
    *msg = MSG{HWND(), WM_QUIT, 0, 0, 0};
    return 0;
  }
}

BOOL TranslateMessage(const MSG*) { return 0; }

LRESULT DispatchMessage(const MSG* msg) {
  if (!msg) return 0;
  kvos::Msg m;
  m.hwnd = msg->hwnd.id;
  m.message = msg->message;
  m.wParam = msg->wParam;
  m.lParam = msg->lParam;
  m.time = msg->time;
  return kvos::DispatchMessage(m);
}

BOOL IsDialogMessage(HWND, MSG*) { return 0; }
