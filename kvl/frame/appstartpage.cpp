// The start page and the "DSWebWindow" windows that host pages, the
// refresh pass that writes command states into a page, the class words of
// page elements and the window-closing marks.
#include <cstring>
#include <string>
#include <vector>

#include "appcfg.h"
#include "frame/frameservices.h"
#include "appframe.h"
#include "gxwin/frameui.h"
#include "kvos/trace.h"
#include "kvos/utf.h"
#include "windows/docwin.h"
#include "windows/shell.h"

namespace {

constexpr char16_t kWebWindowClass[] = u"DSWebWindow";
constexpr uint32_t kMsgCloseSilently = 1377;  // the frame's silent close query
// The property that ties a host window to its WEBWINDOWSTR. It is set in WM_CREATE and removed in
// ReleaseRecord, and RecordOf reads it for each later message and outside call.
constexpr char16_t kRecordProp[] = u"PxWebWindowClass";
// Only the value 1 counts as a closing mark; an absent property or another value reads as not
// closing.
constexpr char16_t kClosingProp[] = u"bcdWindowClosing";
constexpr intptr_t kBrowserId = 1111;
constexpr int32_t kStartPageTheme = 23;
// Bounds class texts when words are added, and also makes the refresh pass skip a div whose class
// text is already this long.
constexpr size_t kClassCapacity = 1024;
constexpr uint32_t kMsgLayout = 1132, kMsg1430 = 1430;

// Hands the record to WM_CREATE, which takes it and sets this back to null. A creator that still
// finds its own record here after the create call knows WM_CREATE never ran, so it must delete the
// record itself.
WEBWINDOWSTR* g_creating = nullptr;  // the record of the window being made
HWND g_startHost;

// Folds ASCII letters only, so other letters must match exactly in the id and class comparisons
// built on it.
char16_t Upper(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; }

bool SameNoCase(const std::u16string& a, const char16_t* b) {
  size_t n = kvos::U16Len(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i)
    if (Upper(a[i]) != Upper(b[i])) return false;
  return true;
}

// The first counted occurrence of word in text, or npos.
size_t FindWord(const std::u16string& text, const char16_t* word) {
  // A match counts when a space or the end of the text follows it, so looking for "hidden" passes
  // over "hidden-x". In "hidewhen-nodocsopen hidden" the result is 20. An empty word is found at
  // 0, which makes appClassHasWord answer 1 for it.
  const size_t n = kvos::U16Len(word);
  if (n == 0) return 0;
  for (size_t at = 0; at + n <= text.size(); ++at) {
    bool same = true;
    for (size_t i = 0; i < n && same; ++i) same = Upper(text[at + i]) == Upper(word[i]);
    if (!same) continue;
    if (at + n == text.size() || text[at + n] == u' ') return at;
  }
  return std::u16string::npos;
}

bool HasSubstring(const std::u16string& text, const char16_t* part) {
  std::u16string a, b = part;
  for (char16_t c : text) a.push_back(Upper(c));
  for (char16_t& c : b) c = Upper(c);
  return a.find(b) != std::u16string::npos;
}

WEBWINDOWSTR* RecordOf(HWND window) {
  if (!IsWindow(window)) return nullptr;
  return reinterpret_cast<WEBWINDOWSTR*>(GetProp(window, kRecordProp));
}

// Drops one reference and tears the record down at the last one. The property goes before the
// browser is destroyed, so messages the host gets meanwhile find no record and take the default
// path. The pointer must not be used after this call.
void ReleaseRecord(WEBWINDOWSTR* r) {
  if (!r) return;
  if (--r->references > 0) return;
  if (IsWindow(r->host)) RemoveProp(r->host, kRecordProp);
  if (IsWindow(r->browser)) DestroyWindow(r->browser);
  delete r;
}

// Fits the browser to the host's client area, or centres it at the size the page reports. A 600 by
// 400 page in an 800 by 600 client lands at 100, 100; a page larger than the client gets a
// negative origin and is cut on both sides. Does nothing while the browser does not exist yet.
void Layout(WEBWINDOWSTR* r) {
  if (!r || !IsWindow(r->browser)) return;
  RECT c{};
  GetClientRect(r->host, &c);
  const int32_t w = c.right - c.left, h = c.bottom - c.top;
  if (r->centred) {
    const int32_t pw = static_cast<int32_t>(SendMessage(r->browser, GXWB_PAGEWIDTH, 0, 0));
    const int32_t ph = static_cast<int32_t>(SendMessage(r->browser, GXWB_PAGEHEIGHT, 0, 0));
    MoveWindow(r->browser, (w - pw) / 2, (h - ph) / 2, pw, ph, 1);
  } else {
    MoveWindow(r->browser, 0, 0, w, h, 1);
  }
}

// A document counts as open while the MDI client's child 10001 exists and
// is not being closed.
bool DocumentOpen() {
  if (!mnhWndMDIClient) return false;
  int32_t n = 0;
  const HWND* kids = gxGetChildren(mnhWndMDIClient, &n);
  // The first child with this id decides: if it is closing, the answer is false without a look at
  // later children.
  for (int32_t i = 0; i < n; ++i)
    if (gxGetWindowId(kids[i]) == 10001) return !appIsWindowClosing(kids[i]);
  return false;
}

// "##" and a number: the string of that number without its ampersands (a
// doubled one leaves one).
std::u16string ResolveText(const char16_t* text) {
  std::u16string t = text;
  // Text without the "##" prefix, or with nothing after it, is returned as it stands.
  if (t.size() < 3 || t[0] != u'#' || t[1] != u'#') return t;
  uint32_t id = 0;
  for (size_t i = 2; i < t.size(); ++i) {
    // A character that is not a digit gives the whole text back unchanged. The range test runs
    // before each multiplication, so id stays below 655360 and cannot overflow.
    if (t[i] < u'0' || t[i] > u'9' || id > 0xFFFF) return t;
    id = id * 10 + static_cast<uint32_t>(t[i] - u'0');
  }
  char16_t s[257] = {0};
  gxLoadString(gxGetAppRes(), id, s, 257);
  std::u16string out;
  for (size_t i = 0; s[i]; ++i) {
    // "&Open" becomes "Open" and "A&&B" becomes "A&B"; a lone ampersand at the end is dropped.
    if (s[i] == u'&') {
      if (s[i + 1] == u'&') {
        out.push_back(u'&');
        ++i;
      }
      continue;
    }
    out.push_back(s[i]);
  }
  return out;
}

// Adds or removes one class word and writes the attribute back only if the text changed, so
// repeated refresh passes leave settled elements untouched.
void UpdateClass(GXWEBNODE* node, const char16_t* word, bool present) {
  std::u16string cls;
  gxWebGetAttribute(node, "class", &cls);
  const int32_t changed = present ? appClassAddWord(&cls, word, kClassCapacity) : appClassRemoveWord(&cls, word);
  if (changed) gxWebSetAttribute(node, "class", cls.c_str());
}

// Reacts to what the hosted browser reports through WM_COMMAND. Only a record marked mdiChild, the
// start page, drives the progress page and the first showing of the MDI client.
void OnBrowserNotice(WEBWINDOWSTR* r, uint16_t code) {
  switch (code) {
    case GXWB_BEGIN:
    case GXWB_CHANGING:
      if (r->mdiChild) appSetProgressPage(r->browser);
      break;
    case GXWB_COMPLETE:
      // Runs once per record: the MDI client is shown when the first page is complete, and
      // firstPageShown keeps later pages from repeating it.
      if (r->mdiChild && !r->firstPageShown) {
        if (mnhWndMDIClient) ShowWindow(mnhWndMDIClient, SW_SHOW);
        InvalidateRect(r->browser, nullptr, 0);
        r->firstPageShown = 1;
        appSetProgressPage(r->browser);
      }
      // The page's own script runs first, then the layout, which for a centred page asks the
      // browser for the page's size, then the command states.
      if (r->pageLoadedNotice) appCallPageScriptText(r->browser, "page_loaded", u"");
      Layout(r);
      appRefreshPageStates(r->browser, r->documentWindow);
      break;
    case GXWB_REFRESH:
      appRefreshPageStates(r->browser, r->documentWindow);
      break;
    case GXWB_RESIZED:
      Layout(r);
      break;
    case GXWB_LINKCLICKED:
      appFollowPageLink(r->browser);
      break;
    default:
      break;
  }
}

// When the start page itself comes forward, the control strips, accelerators, status strip and
// quick window of a document are put away and the short menu is shown. The states are then
// refreshed before the page takes the focus and hears "page_activate".
void OnActivate(WEBWINDOWSTR* r, HWND activated) {
  if (activated != r->host) {
    // Another child comes forward; the start page goes behind every
    // other child.
    if (r->mdiChild && IsWindow(activated)) gxSendWindowToBottom(r->host);
    return;
  }
  appShowControlStrips(0, 0);
  mnSetAccel(nullptr);
  appShowShortMenu();
  mnShowCtrlStrip(HWND());
  mnShowStatusStrip(HWND());
  mnSetQuikWnd(HWND());
  appRefreshPageStates(r->browser, r->documentWindow);
  appApplyPageStates(nullptr, r->browser);
  Layout(r);
  SetFocus(r->browser);
  appCallPageScriptText(r->browser, "page_activate", u"");
}

// Window procedure for both the MDI start page and plain child web windows. Messages that arrive
// before WM_CREATE has attached a record, or after it is released, go to DefWindowProc.
LRESULT appWebWindowProc(HWND w, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE) {
    WEBWINDOWSTR* r = g_creating;
    // Cleared before the browser child is created, which tells the creator that the window now
    // owns the record. From here WM_DESTROY frees it, even if creation fails later.
    g_creating = nullptr;
    // A window of this class made without a waiting record is refused; -1 from WM_CREATE makes the
    // creation fail.
    if (!r) return -1;
    r->host = w;
    // Attached before the browser is created, so messages sent to the host during that call
    // already find the record; its browser is still null then, and the handlers must allow for
    // that.
    SetProp(w, kRecordProp, reinterpret_cast<intptr_t>(r));
    gxThemeInheret(w, mnhWndFrame, 0);
    gxRegisterWebBrowserClass();
    RECT zero{};
    r->browser = gxCreateWindow(u"BCWebBrowserClass", u"", 0x50000006u, &zero, w, kBrowserId, nullptr, nullptr);
    return 0;
  }
  WEBWINDOWSTR* r = RecordOf(w);
  if (!r) return DefWindowProc(w, message, wParam, lParam);
  switch (message) {
    case WM_SIZE:
    case kMsgLayout:
      Layout(r);
      return 0;
    case WM_SETFOCUS:
      if (IsWindow(r->browser)) SetFocus(r->browser);
      return 0;
    case WM_PAINT: {
      // The frame's client background shows where the page does not.
      RECT c{};
      GetClientRect(w, &c);
      if (HDC dc = gxGetDC(w)) {
        if (HBRUSH brush = gxCreateSolidBrush(appOptions.boardColors[0])) {
          gxFillRect(dc, &c, brush);
          gxDeleteBrush(brush);
        }
        gxReleaseDC(w, dc);
      }
      return 0;
    }
    case WM_ERASEBKGND:
    case WM_NCPAINT:
    case kMsg1430:
      return 0;
    case WM_COMMAND:
      // The low word is the child's id and the high word its notice code; a command from another
      // id is only traced.
      if (LOWORD(wParam) == kBrowserId) OnBrowserNotice(r, HIWORD(wParam));
      else kvos::Trace("frame: web window command " + std::to_string(LOWORD(wParam)));
      return 0;
    case WM_MDIACTIVATE:
      OnActivate(r, HWND(static_cast<uint32_t>(lParam)));
      return 0;
    case WM_SYSCOMMAND:
      // The low four bits of a WM_SYSCOMMAND value are used by the system and must be masked off
      // before comparing. Returning here keeps a close command from reaching the default
      // procedure.
      if ((wParam & 0xFFF0) == SC_CLOSE) return 1;
      break;
    case kMsgCloseSilently:
      // A hosted page keeps nothing to save: the silent close query of
      // the frame (and of the automation's close request) may go on.
      return 1;
    case WM_INITMENUPOPUP:
      if (r->mdiChild) {
        GXMENUOBJ* menu = reinterpret_cast<GXMENUOBJ*>(wParam);
        appPrepareMenuItems(menu);
        appPrepareMenu(nullptr, menu);
      }
      break;
    case WM_DESTROY: {
      // Default handling comes first because ReleaseRecord may delete r. The result is kept and
      // returned directly, so r is not read again at the end of the procedure.
      LRESULT result = DefWindowProc(w, message, wParam, lParam);
      if (w == g_startHost) g_startHost = HWND();
      ReleaseRecord(r);
      return result;
    }
    default:
      break;
  }
  return r->mdiChild ? gxDefMDIChildProc(w, message, wParam, lParam) : DefWindowProc(w, message, wParam, lParam);
}

}  // namespace

// ---------------------------------------------------------------------------
// Class words.

int32_t appClassHasWord(const std::u16string& text, const char16_t* word) {
  return FindWord(text, word ? word : u"") != std::u16string::npos ? 1 : 0;
}

// Returns 1 only if the text changed: a word already present, an empty word or too little room
// gives 0. The 2 allows for the space and a terminator. With capacity 1024 and the six letters of
// "hidden", a text of 1015 is extended and one of 1016 is refused.
int32_t appClassAddWord(std::u16string* text, const char16_t* word, size_t capacity) {
  if (!text || !word) return 0;
  if (appClassHasWord(*text, word)) return 0;
  const size_t n = kvos::U16Len(word);
  if (text->size() + n + 2 >= capacity) return 0;
  if (!text->empty()) text->push_back(u' ');
  text->append(word, n);
  return 1;
}

// Removes the first match and closes the gap: "a hidden b" becomes "a b", and "hidden b" becomes
// "b". Spaces around the removed word collapse to one, or to none at either end.
int32_t appClassRemoveWord(std::u16string* text, const char16_t* word) {
  if (!text || !word) return 0;
  const size_t at = FindWord(*text, word);
  if (at == std::u16string::npos) return 0;
  std::u16string left = text->substr(0, at), right = text->substr(at + kvos::U16Len(word));
  while (!left.empty() && left.back() == u' ') left.pop_back();
  size_t skip = 0;
  while (skip < right.size() && right[skip] == u' ') ++skip;
  right.erase(0, skip);
  *text = !left.empty() && !right.empty() ? left + u" " + right : left + right;
  return 1;
}

// ---------------------------------------------------------------------------
// Window-closing marks.

int32_t appIsWindowClosing(HWND window) {
  // A window that no longer exists counts as closing, so callers need no separate test before they
  // leave it alone.
  if (!IsWindow(window)) return 1;
  return GetProp(window, kClosingProp) == 1 ? 1 : 0;
}

// The mark is looked for on the view window's grandparent. A missing parent or grandparent also
// answers 1.
int32_t appIsViewWindowClosing(HWND window) {
  if (!IsWindow(window)) return 1;
  HWND parent = GetParent(window);
  if (!IsWindow(parent)) return 1;
  return appIsWindowClosing(GetParent(parent));
}

// ---------------------------------------------------------------------------
// Web windows.

int32_t appRegisterWebWindowClass(HINSTANCE instance) {
  gxRegisterWebBrowserClass();
  // The page the start page's theme part stands for.
  const char* html = appStartPageHtml();
  // Done on every call, before the class test, so a repeated registration still renews the theme
  // page.
  gxWebSetThemePage(winThemeControl(kStartPageTheme), html, std::strlen(html));
  if (gxClassExists(kWebWindowClass)) return 1;
  GXWNDCLASS cls{0, appWebWindowProc, 0, instance, kWebWindowClass};
  return gxRegisterClass(&cls) ? 1 : 0;
}

// Makes the start page as an MDI child. The order matters: the browser exists only once
// WM_MDICREATE has run WM_CREATE, so theme, dispatch and showing come afterwards. documentWindow
// stays null, so its states are computed without a view.
HWND appCreateStartPage(HWND mdiClient, const char16_t* caption, HINSTANCE instance, intptr_t themeControl) {
  if (!IsWindow(mdiClient) || !gxClassExists(kWebWindowClass)) return HWND();
  WEBWINDOWSTR* r = new WEBWINDOWSTR{};
  r->themeControl = themeControl;
  r->parent = mdiClient;
  r->mdiChild = 1;
  r->references = 1;
  // Over the MDI area as the window library laid it out.
  const RECT area = mnMDIRect;
  MDICREATESTRUCT mdi{kWebWindowClass, caption ? caption : u"", instance, area.left, area.top,
                      area.right - area.left, area.bottom - area.top, 0x52CF0000u, reinterpret_cast<LPARAM>(r)};
  g_creating = r;
  HWND host(static_cast<uint32_t>(SendMessage(mdiClient, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mdi))));
  // SendMessage returns after the creation has finished, so a record still waiting here was never
  // taken by WM_CREATE.
  if (g_creating == r) {
    // The window was not made: the record is the creator's to drop.
    g_creating = nullptr;
    delete r;
    return HWND();
  }
  // The record was taken but the window is gone, so r belongs to the window procedure and may
  // already be freed; it must be neither deleted nor read here.
  if (!IsWindow(host)) return HWND();
  g_startHost = host;
  if (themeControl > 0) SendMessage(r->browser, GXWB_SETTHEME, 0, themeControl);
  appAttachBrowserDispatch(r->browser, nullptr, mnhWndFrame);
  ShowWindow(host, SW_SHOWMAXIMIZED);
  appShowWebWindow(r);
  kvos::Trace("frame: start page");
  return host;
}

// Same hand-over of the record as in appCreateStartPage, but for a plain child window tied to an
// optional document window, whose view then supplies the command states.
HWND appCreateWebWindow(HWND parent, DOCWINSTR* documentWindow, int32_t x, int32_t y, int32_t width,
                        int32_t height, int32_t centred, intptr_t themeControl, HINSTANCE instance) {
  if (!IsWindow(parent) || !gxClassExists(kWebWindowClass)) return HWND();
  WEBWINDOWSTR* r = new WEBWINDOWSTR{};
  r->centred = centred;
  r->themeControl = themeControl;
  r->documentWindow = documentWindow;
  r->parent = parent;
  r->references = 1;
  RECT rc{x, y, x + width, y + height};
  g_creating = r;
  HWND host = gxCreateWindow(kWebWindowClass, u"", 0x50000000u, &rc, parent, 0, instance, nullptr);
  if (g_creating == r) {
    g_creating = nullptr;
    delete r;
    return HWND();
  }
  if (!IsWindow(host)) return HWND();
  if (themeControl > 0) SendMessage(r->browser, GXWB_SETTHEME, 0, themeControl);
  appAttachBrowserDispatch(r->browser, documentWindow, parent);
  appShowWebWindow(r);
  return host;
}

void appShowWebWindow(WEBWINDOWSTR* r) {
  if (!r || !IsWindow(r->host)) return;
  // A host that is not an MDI child is stretched over its parent's whole client area, replacing
  // the rectangle it was created with.
  if (!r->mdiChild) {
    RECT c{};
    GetClientRect(r->parent, &c);
    MoveWindow(r->host, 0, 0, c.right - c.left, c.bottom - c.top, 1);
  }
  appRefreshPageStates(r->browser, r->documentWindow);
  appApplyPageStates(nullptr, r->browser);
  ShowWindow(r->browser, SW_SHOW);
  EnableWindow(r->browser, 1);
  InvalidateRect(r->browser, nullptr, 0);
}

void appReshowWebWindow(HWND window) { appShowWebWindow(RecordOf(window)); }

void app::ShowStartPage() {
  if (!IsWindow(g_startHost)) return;
  appReshowWebWindow(g_startHost);
  BringWindowToTop(g_startHost);
}

HWND app::StartPage() { return IsWindow(g_startHost) ? g_startHost : HWND(); }

HWND appWebWindowBrowser(HWND window) {
  WEBWINDOWSTR* r = RecordOf(window);
  return r ? r->browser : HWND();
}

void appRefreshWebWindow(HWND window) {
  if (WEBWINDOWSTR* r = RecordOf(window)) appApplyPageStates(nullptr, r->browser);
}

void app::RefreshStartPage() { appRefreshWebWindow(g_startHost); }

// Switching the notice on calls "page_loaded" at once, for a page that is already there, and again
// after each later GXWB_COMPLETE. A window without a record is ignored.
void appSetPageLoadedNotice(HWND window, int32_t on) {
  WEBWINDOWSTR* r = RecordOf(window);
  if (!r) return;
  r->pageLoadedNotice = on ? 1 : 0;
  if (on) appCallPageScriptText(r->browser, "page_loaded", u"");
}

int32_t appCallPageFunction(HWND window, const char* name, const char16_t* text) {
  WEBWINDOWSTR* r = RecordOf(window);
  return r ? appCallPageScriptText(r->browser, name, text) : 0;
}

// Unlike appCallPageFunction, this does not call the named function: it calls "gxcallback" and
// passes the name as its text. A null name is sent as an empty text.
int32_t app::CallStartPageScript(HWND window, const char* name) {
  WEBWINDOWSTR* r = RecordOf(window);
  return r ? appCallScriptText(r->browser, "gxcallback", kvos::ToUtf16(name ? name : "").c_str()) : 0;
}

int32_t appRefreshPageStates(HWND browser, DOCWINSTR* documentWindow) {
  if (!IsWindow(browser) || !SendMessage(browser, GXWB_GETBROWSER, 0, 0)) return 0;
  return appApplyPageStates(documentWindow ? documentWindow->view : nullptr, browser);
}

// ---------------------------------------------------------------------------
// The refresh pass.

int32_t appApplyPageStates(VIEWSTR* view, HWND browser) {
  COMMANDCTXSTR context;
  appBuildCommandContext(view, &context);
  if (!IsWindow(browser) || !SendMessage(browser, GXWB_GETBROWSER, 0, 0)) return 0;
  if (gxWebElements(browser, "html").empty()) return 0;
  const APPPAGELISTS& l = appPageLists();

  // Headings.
  for (GXWEBNODE* h : gxWebElements(browser, "h2")) {
    std::u16string id;
    if (!gxWebGetAttribute(h, "id", &id)) continue;
    for (int32_t i = 0; i < l.headingIdCount; ++i)
      if (SameNoCase(id, l.headingIds[i])) {
        // There may be more ids than heading texts; an id past the last text is recognised but its
        // heading is left alone.
        if (i < l.headingCount) gxWebSetText(h, l.headings[i]);
        break;
      }
  }
  // Sections shown with or without open documents.
  const bool open = DocumentOpen();
  for (GXWEBNODE* d : gxWebElements(browser, "div")) {
    std::u16string cls;
    gxWebGetAttribute(d, "class", &cls);
    if (cls.size() >= kClassCapacity) continue;
    // With a document open, a "hidewhen-docsopen" section gains "hidden" and a
    // "hidewhen-nodocsopen" section loses it; with none open it is the reverse. Neither marker
    // contains the other, so the order of the tests does not matter.
    if (HasSubstring(cls, u"hidewhen-nodocsopen")) UpdateClass(d, u"hidden", !open);
    else if (HasSubstring(cls, u"hidewhen-docsopen")) UpdateClass(d, u"hidden", open);
  }
  appCallScriptText(browser, "gxcallback", u"loadstrings_started");
  // Links.
  for (GXWEBNODE* a : gxWebElements(browser, "a")) {
    std::u16string id;
    if (!gxWebGetAttribute(a, "id", &id) || id.empty() || id.size() > 256) continue;
    int32_t at = -1;
    for (int32_t i = 0; i < l.linkIdCount && at < 0; ++i)
      if (SameNoCase(id, l.linkIds[i])) at = i;
    // Ids, texts and commands are matched by index, so a link is used only if its index lies
    // within all three lists.
    if (at < 0 || at >= l.textCount || at >= l.commandCount) continue;
    char16_t text[257] = {0};
    // At most 256 characters are copied; the zeroed buffer of 257 keeps the terminator.
    // appPageCommandState gets the same buffer, so the text used below is read after that call.
    const size_t n = std::min<size_t>(kvos::U16Len(l.texts[at]), 256);
    std::memcpy(text, l.texts[at], n * sizeof(char16_t));
    int32_t hidden = 0, disabled = 0;
    if (!appPageCommandState(&context, l.commands[at], text, 257, &hidden, &disabled)) continue;
    if (text[0]) gxWebSetText(a, ResolveText(text).c_str());
    // Only a link directly inside a list item has its state shown: "hidden" goes on the item, so
    // the whole entry is marked, and "disabled" on the link. Other links get their text only.
    if (gxWebParentTag(a) != "li") continue;
    UpdateClass(gxWebParent(a), u"hidden", hidden != 0);
    if (disabled) {
      gxWebSetAttribute(a, "href", nullptr);
    } else {
      std::u16string href;
      // An enabled link needs a target: a missing or empty href becomes "#", while one the page
      // already has is kept.
      if (!gxWebGetAttribute(a, "href", &href) || href.empty()) gxWebSetAttribute(a, "href", u"#");
    }
    UpdateClass(a, u"disabled", disabled != 0);
  }
  // The page shows its new texts and states.
  InvalidateRect(browser, nullptr, 0);
  return 1;
}
