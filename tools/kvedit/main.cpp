// kvedit: a scripted editing session against a project's text.
//
//   kvedit FILE SCRIPT [SAVED] [--frame N] [--png IMAGE]
//   kvedit --no-document SCRIPT
//
// Starts the designer headless on the project FILE (in its document window,
// under its frame), puts the caret at the start of the text of its N-th
// text frame (counted over the pages in order from 0; the first when not
// given), in that frame's design, and runs the commands of the file SCRIPT:
// the text commands (text/editscript.h: type, key, undo, redo, layout,
// dump) and the object commands (canvas/objscript.h: clicks, drags,
// alignment, snapping and guides on the frame's page), and "view-command N"
// lines, which send command N to the frame as a menu pick does (down the
// document window's route) when the menus' rules offer it (a command the
// menu greys stops the script: exit 2, nothing saved); "key
// [shift+][ctrl+]NAME [N]" lines press a key on the design view as the
// keyboard does (the frame's shortcuts, then the view's keys: the text's
// in a text tool, else the object tools'); "view-state" appends "view tool T flags 0xF
// design D zoom Z" (the view's tool mode, option flags, design and zoom). The user's
// hands on the design view, at design points of the view's page:
// "view-click X Y [shift]", "view-drag X1 Y1 X2 Y2 [shift]" (pressed at
// the first point, released at the second), "view-pixel-drag X1 Y1 X2 Y2"
// (the same at pixels of the design view's client area, where a mouse on
// the desktop gives them), "view-right-click X Y" (its
// pop-up menu), "popup-pick N": the next pop-up menu opened is answered
// with its item of command N, and "window ID: ACTIONS": the open modeless
// dialog ID (Insert Symbol 2132, Insert Field 2133) acted on in the words
// of a GX_SCRIPT step ("window 2132: press 1"). The frame's menu bar:
// "menu-key K [alt] [ctrl] [shift]" presses key K (a letter or a
// virtual-key number) on the frame, with the keys named held (a shortcut
// of the frame's table goes the way a menu command goes); "menu-click X Y" clicks at a point
// of the frame's client area (the bar, the menu open there, or elsewhere);
// "menu-state" prints "menu hot H depth D" and the open menu's items
// ("menu item I COMMAND [greyed] [checked] [selected] TEXT"); "popup-keys
// K..." presses keys (letters or virtual-key numbers) that wait for the
// next pop-up menu, which takes them as it opens (the next line that opens
// one, "view-right-click"); "status-state" prints the frame's status strip
// ("status strip L T R B in W H" in the frame's client area of W by H,
// "status mdi L T R B", and "status part ID L T R B TEXT" for the help
// part, the page field and the typing mode; "status none" while none is
// shown); "strips-state" prints each control strip ("strip ID shown L T R
// B" in the frame's client area, or "strip ID hidden") and the MDI area
// ("strips mdi L T R B"); "frame-png FILE" paints the frame (shown) as
// the screen shows it into the PNG file FILE ("frame-png FILE" is
// printed). The dumps are printed, followed by
// the rectangle of every object of the frame's page ("object I TYPE x y w
// h"). With IMAGE the frame's page is painted into that PNG file at 100
// dpi after the script, as the screen shows it ("png IMAGE" is printed).
// A command that reaches no handler on its way (the routing traces
// "command N not handled") stops the script at its line (exit 2). With
// --no-document the designer starts with no document open and runs only
// the menu bar's lines and "view-command N" on its frame.
// With SAVED the project is saved there. Exit codes: 0 done, 1 the
// project could not be opened or saved, has no such frame, or its page
// could not be painted, or a command closed its window, 2 bad arguments or
// a bad script line (of SCRIPT or of the GX_SCRIPT answers).
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kvos/cliargs.h"
#include "doc/document.h"
#include "doc/objects.h"
#include "doc/objnames.h"
#include "doc/objtypes.h"
#include "doc/pages.h"
#include "canvas/objscript.h"
#include "canvas/objselect.h"
#include "canvas/paint.h"
#include "designs/designs.h"
#include "dialogs/insertfielddlg.h"
#include "dialogs/symboldlg.h"
#include "doc/view.h"
#include "gxmemman/strings.h"
#include "gxwin/ctlstrip.h"
#include "gxwin/frameui.h"
#include "gxwin/gdi.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "gxwin/keys.h"
#include "gxwin/menubar.h"
#include "gxwin/menustate.h"
#include "kvos/codepage.h"
#include "data/odbc.h"
#include "kvos/fileio.h"
#include "kvos/trace.h"
#include "kvos/utf.h"
#include "stocks/layoutgeom.h"
#include "text/editscript.h"
#include "text/charfmt.h"
#include "text/textcaret.h"
#include "text/textenter.h"
#include "frame/appentry.h"
#include "gxmemman/version.h"
#include "frame/appframe.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxtestframe.h"
#include "text/layout.h"
#include "windows/docio.h"
#include "windows/docrec.h"
#include "windows/docstore.h"
#include "windows/docwindow.h"
#include "windows/pagewin.h"
#include "windows/viewinput.h"
#include "windows/viewroute.h"

extern const GXRESTABLE gxres_kvl;

// The version record of this program (the build's, as the designer's).
GX_DEFINE_MODULE_VERSION();

namespace {

constexpr uint32_t kMainMenu = 2000;  // the frame's menu, a copy of which lends its first pop-up

// The n-th text frame over the pages in order, with its page.
TEXTFRAMESTR* FindFrame(DOCUMENTSTR* d, int32_t n, int32_t* page) {
  for (int32_t p = 0; p < d->pageCount; ++p) {
    for (OBJECTSTR* o = d->pages[p].firstObject; o; o = o->next) {
      if (o->type != OBJ_TEXTFRAME || !static_cast<TEXTFRAMESTR*>(o)->store) continue;
      if (n-- == 0) {
        *page = p;
        return static_cast<TEXTFRAMESTR*>(o);
      }
    }
  }
  return nullptr;
}

// The page painted at `dpi` into a PNG file, as the screen shows it (the
// page's main-flow area, the objects and their text); false when it could
// not be painted or written.
bool PaintPage(DOCUMENTSTR* d, int32_t page, const std::string& path, int32_t dpi) {
  TEXTSTORESTR* main = d->mainText;
  if (!main || !main->layout || page < 0 || page >= main->entryCount || page >= d->pageCount) return false;
  RECT r{};
  viewGetLayoutEntryRect(main, page, &r);
  const int64_t w = (int64_t{r.right} - r.left) * dpi / 1200, h = (int64_t{r.bottom} - r.top) * dpi / 1200;
  if (w < 1 || h < 1 || w > 32767 || h > 32767) return false;
  HDC dc = gxGetDIBDC(static_cast<int32_t>(w), static_cast<int32_t>(h));
  if (!dc) return false;
  gxSetDCLogPixels(dc, dpi, dpi);
  VIEWSTR paint{};
  paint.document = d;
  paint.zoom = 1200;
  paint.design = paint.block = -1;
  paint.currentPage = -1;
  paint.scrollX = r.left;
  paint.scrollY = d->pages[page].top;
  gxSaveDC(dc);
  bool ok = viewSetupPageDC(main, &paint, page, dc) && viewPaintPage(d, &paint, page, dc, 0, 0) != PAINT_FAILED;
  gxRestoreDC(dc, -1);
  txtReleaseDCFonts(dc);
  ok = ok && gxSaveDCToPng(dc, path.c_str());
  gxDeleteDC(dc);
  return ok;
}

// The designer's modeless dialog of template `id` while it is open (Insert
// Symbol, Insert Field), else none.
HWND ModelessDialog(uint32_t id) {
  if (id == DLG_INSERT_SYMBOL) return dlgInsertSymbolWindow();
  if (id == DLG_INSERT_FIELD) return dlgInsertFieldWindow();
  return HWND();
}

// The designer as it runs for a user, headless: its start-up record handed
// to the window library, its settings, its frame with the control strips
// and the MDI area and its own start (appInit); then the project opened as
// the Open command opens a name the user gave. Commands are sent to the frame, which passes them
// down the route a menu pick takes: the active document window, its view
// frame and design view, the document dispatcher, the current text frame
// or table and the view dispatcher. Everything goes with the object, the
// frame and its windows first, as at the end of the designer's run.
class Designer {
 public:
  Designer() {
    appFillStartupRecord(&app_);
    // The program version a saved project records, as the designer's.
    appSetProgramVersion(&kvModuleVersion);
    appInstance = gxRegisterResources(&gxres_kvl);
    gxSetAppRes(appInstance);
    // The library's frame procedure hands the frame's commands and
    // messages to the designer's slots, as in a run of its own.
    before_ = gxTestUseAppData(&app_);
    gxCfgOpen(app_.appKey);
    appLoadSettings();
  }
  ~Designer() {
    // The modeless dialogs left open are closed as the user closes them
    // before the designer ends.
    for (uint32_t id : {uint32_t{DLG_INSERT_SYMBOL}, uint32_t{DLG_INSERT_FIELD}})
      if (HWND dialog = ModelessDialog(id); IsWindow(dialog)) DestroyWindow(dialog);
    gxPump();
    if (started_) {
      appExit();
    } else if (mnhWndFrame) {
      DestroyWindow(mnhWndFrame);
    }
    mnhWndFrame = HWND();
    mnhWndMDIClient = HWND();
    gxPump();
    gxCfgClose(started_ ? 1 : 0);
    gxTestUseAppData(before_);
  }
  Designer(const Designer&) = delete;
  Designer& operator=(const Designer&) = delete;

  // Starts the designer on the project and answers the view of its
  // document window (null: the start failed or the project did not open,
  // which the designer has said).
  VIEWSTR* Open(const std::string& file) {
    if (!Start()) return nullptr;
    // The project opened as the Open command opens the name the user gave.
    const std::u16string name = kvos::ToUtf16(file);
    if (!appOpenDocument(nullptr, HWND(), name.c_str(), 0, 0, nullptr, 0)) return nullptr;
    gxPump();
    board_ = HWND(static_cast<uint32_t>(SendMessage(mnhWndMDIClient, WM_MDIGETACTIVE, 0, 0)));
    record_ = winGetDocWin(board_);
    if (!record_ || !record_->view || !record_->view->document) return nullptr;
    view_ = record_->view;
    // The main story laid out to its end, as the view's idle leaves it.
    txtFormatStoreFully(view_->document->mainText, view_, 0);
    // The cell the window opened on took its editing target as a selected
    // object; a click into a frame's text lets go of it.
    viewSelectObject(view_, nullptr, 0);
    return view_;
  }

  // Starts the designer with no document open, as it stands before the
  // user opens one; false when the start failed (which it has said).
  bool StartWithoutDocument() {
    noDocument_ = true;
    if (!Start()) return false;
    gxPump();
    // The start may open a document of its own (the settings' start-up
    // document): then the run would not be without one.
    HWND active(static_cast<uint32_t>(SendMessage(mnhWndMDIClient, WM_MDIGETACTIVE, 0, 0)));
    if (IsWindow(active) && active != appStartPage()) {
      std::fprintf(stderr, "kvedit: a document opened as the designer started\n");
      return false;
    }
    return true;
  }

  // The frame, its control strips and MDI area, and the designer's start.
  bool Start() {
    GXWNDCLASS frameClass{0, appFrameMessage, 0, appInstance, app_.frameClass};
    if (!gxClassExists(frameClass.className)) gxRegisterClass(&frameClass);
    RECT screen{0, 0, 1280, 1024};
    mnhWndFrame = gxCreateWindow(app_.frameClass, app_.title, 0, &screen, HWND(), 0, appInstance, nullptr);
    if (!mnhWndFrame || !appCreateControlStrips(appInstance)) return false;
    RECT area{};
    GetClientRect(mnhWndFrame, &area);
    if (RECT* r = appThemeControlStrips(&area); r && r != &area) area = *r;
    if (!gxTestCreateMdiClient(mnhWndFrame, &area)) return false;
    started_ = true;
    char16_t* none[] = {nullptr};
    return appInit(appInstance, nullptr, 1, none) != 0;
  }

  // Whether the menus offer command `id` now: an item of it is put to the
  // rules a menu's items are settled with before it opens (WM_INITMENUPOPUP
  // to the frame, then to the active document window, as the menu bar
  // sends it), and a greyed item is a command the user cannot pick. A
  // command no rule names stays offered.
  bool Offered(uint32_t id) {
    GXMENUOBJ* menu = gxLoadMenu(gxGetAppRes(), kMainMenu);
    GXMENUOBJ* items = menu ? GetSubMenu(menu, 0) : nullptr;
    if (!items) {
      DestroyMenu(menu);
      return true;
    }
    // The one item alone in a menu of its own.
    while (GetMenuItemCount(items) > 0) DeleteMenu(items, 0, MF_BYPOSITION);
    AppendMenu(items, 0, id, u"");
    const WPARAM handle = reinterpret_cast<WPARAM>(items);
    SendMessage(mnhWndFrame, WM_INITMENUPOPUP, handle, 0);
    HWND active(static_cast<uint32_t>(SendMessage(mnhWndMDIClient, WM_MDIGETACTIVE, 0, 0)));
    if (IsWindow(active)) SendMessage(active, WM_INITMENUPOPUP, handle, 0);
    const uint32_t state = GetMenuState(items, id, MF_BYCOMMAND);
    DestroyMenu(menu);
    return state == 0xFFFFFFFFu || !(state & MF_GRAYED);
  }

  // Command `id` as a menu pick sends it to the frame; false when the
  // document window is gone afterwards.
  bool Command(uint32_t id) {
    SendMessage(mnhWndFrame, WM_COMMAND, MAKEWPARAM(id, 0), 0);
    gxPump();
    return Alive();
  }
  bool Alive() const {
    // Without a document only the frame has to stay.
    if (noDocument_) return IsWindow(mnhWndFrame);
    return IsWindow(board_) && winGetDocWin(board_) == record_ && record_->view == view_;
  }

  // A key pressed as the keyboard gives it to the design view, which has
  // the focus: the press (the frame's shortcuts first, then the view's
  // key handling: the text being edited in a text tool, else the object
  // tools' keys) and the character the desktop sends with it (Backspace,
  // Tab, Enter and Escape), then the release. False when the document
  // window is gone afterwards.
  bool Key(uint32_t key, bool shift, bool ctrl) {
    HWND window = record_->designView;
    if (!IsWindow(window)) return Alive();
    gxSetKeyState(GX_VK_SHIFT, shift);
    gxSetKeyState(GX_VK_CONTROL, ctrl);
    constexpr uint32_t kKeyUp = 0x0101;
    PostMessage(window, WM_KEYDOWN, key, 1);
    if (key == 0x08 || key == 0x09 || key == 0x0D || key == 0x1B) PostMessage(window, WM_CHAR, key, 1);
    PostMessage(window, kKeyUp, key, static_cast<LPARAM>(0xC0000001u));
    gxPump();
    gxSetKeyState(GX_VK_SHIFT, 0);
    gxSetKeyState(GX_VK_CONTROL, 0);
    return Alive();
  }

  // The user's mouse on the design view at design points of the view's
  // current page: a left press at the first point carried over the others
  // and released at the last (one point: a click), or a right click; keys
  // held as the messages carry them (WIN_MK_SHIFT). False when the
  // document window is gone afterwards.
  bool Mouse(const std::vector<POINT>& points, uint32_t keys, bool right, bool pixels = false) {
    HWND window = record_->designView;
    if (!IsWindow(window) || points.empty()) return Alive();
    std::vector<LPARAM> at;
    for (POINT p : points) {
      HDC dc = pixels ? nullptr : winGetViewDC(view_);
      if (dc && viewSetupPageDC(nullptr, view_, view_->currentPage, dc)) gxLPtoDP(dc, &p, 1);
      if (!pixels) winReleaseViewDC(view_);
      at.push_back(MAKELPARAM(static_cast<uint16_t>(p.x), static_cast<uint16_t>(p.y)));
    }
    constexpr uint32_t kLeft = 0x0001, kRight = 0x0002;
    SendMessage(window, WM_MOUSEMOVE, keys, at.front());
    if (right) {
      SendMessage(window, WM_RBUTTONDOWN, keys | kRight, at.front());
      if (IsWindow(window)) SendMessage(window, WM_RBUTTONUP, keys, at.front());
    } else {
      SendMessage(window, WM_LBUTTONDOWN, keys | kLeft, at.front());
      for (size_t i = 1; i < at.size() && IsWindow(window); ++i) SendMessage(window, WM_MOUSEMOVE, keys | kLeft, at[i]);
      if (IsWindow(window)) SendMessage(window, WM_LBUTTONUP, keys, at.back());
    }
    gxPump();
    return Alive();
  }

 private:
  GXAPPDATA app_{};
  GXAPPDATA* before_ = nullptr;
  bool started_ = false;
  bool noDocument_ = false;
  HWND board_;
  DOCWINSTR* record_ = nullptr;
  VIEWSTR* view_ = nullptr;
};

// A line of the user at the frame's menu bar: "menu-key K [alt] [ctrl]
// [shift]" (a key pressed on the frame, K a letter or a virtual-key
// number), "menu-click X Y" (a click at a point of the frame's client area:
// the bar, an open menu or anywhere else), "menu-state" (the menu open now
// appended to `out` with its items) and "popup-keys K..."; false when the
// line does not read.
bool RunMenuLine(const std::string& line, std::string* out) {
  std::istringstream words(line);
  std::string verb, word;
  words >> verb;
  std::vector<std::string> args;
  while (words >> word) args.push_back(word);
  bool valid = true;
  auto number = [&](const std::string& w, long lo, long hi) {
    char* end = nullptr;
    errno = 0;
    const long n = std::strtol(w.c_str(), &end, 10);
    if (w.empty() || *end || errno || n < lo || n > hi) valid = false;
    return n;
  };
  if (verb == "menu-state") {
    valid = args.empty();
    const GXTESTMENUBAR bar = gxTestMenuBar();
    char said[128];
    std::snprintf(said, sizeof said, "menu hot %d depth %d\n", bar.hot, bar.depth);
    *out += said;
    for (int32_t i = 0; valid && bar.menu && i < GetMenuItemCount(bar.menu); ++i) {
      char16_t text[128] = {};
      gxGetMenuString(bar.menu, i, text, 128);
      const uint32_t state = GetMenuState(bar.menu, static_cast<uint32_t>(i), MF_BYPOSITION);
      std::snprintf(said, sizeof said, "menu item %d %u%s%s%s ", i, GetMenuItemID(bar.menu, i),
                    (state & MF_GRAYED) ? " greyed" : "", (state & MF_CHECKED) ? " checked" : "",
                    i == bar.selected ? " selected" : "");
      *out += said + kvos::ToUtf8(text) + "\n";
    }
  } else if (verb == "menu-key") {
    bool alt = false, ctrl = false, shift = false;
    valid = !args.empty();
    for (size_t i = 1; valid && i < args.size(); ++i) {
      bool& held = args[i] == "alt" ? alt : args[i] == "ctrl" ? ctrl : shift;
      valid = (args[i] == "alt" || args[i] == "ctrl" || args[i] == "shift") && !held;
      held = true;
    }
    long key = 0;
    if (valid && args[0].size() == 1 && std::isalnum(static_cast<unsigned char>(args[0][0])))
      key = std::toupper(static_cast<unsigned char>(args[0][0]));
    else if (valid)
      key = number(args[0], 1, 0xFE);
    if (valid) {
      gxSetKeyState(0x12, alt);
      gxSetKeyState(0x11, ctrl);
      gxSetKeyState(0x10, shift);
      PostMessage(mnhWndFrame, alt ? WM_SYSKEYDOWN : WM_KEYDOWN, static_cast<WPARAM>(key), 0);
      gxPump();
      gxSetKeyState(0x12, 0);
      gxSetKeyState(0x11, 0);
      gxSetKeyState(0x10, 0);
    }
  } else if (verb == "popup-keys") {
    // Pressed now, taken by the pop-up menu that opens next: nothing
    // runs before it.
    valid = !args.empty();
    std::vector<long> keys;
    for (const std::string& k : args) {
      if (k.size() == 1 && std::isalnum(static_cast<unsigned char>(k[0])))
        keys.push_back(std::toupper(static_cast<unsigned char>(k[0])));
      else
        keys.push_back(number(k, 1, 0xFE));
    }
    for (size_t i = 0; valid && i < keys.size(); ++i)
      PostMessage(mnhWndFrame, WM_KEYDOWN, static_cast<WPARAM>(keys[i]), 0);
  } else if (verb == "menu-click") {
    valid = args.size() == 2;
    POINT p{valid ? static_cast<int32_t>(number(args[0], 0, 0x7FFF)) : 0,
            valid ? static_cast<int32_t>(number(args[1], 0, 0x7FFF)) : 0};
    if (valid) {
      ClientToScreen(mnhWndFrame, &p);
      // The open menu under the point, else the bar, else the MDI area.
      const GXTESTMENUBAR bar = gxTestMenuBar();
      HWND target = mnhWndMDIClient;
      RECT r{};
      if (IsWindow(bar.bar) && GetWindowRect(bar.bar, &r)) {
        POINT q{0, 0};
        ClientToScreen(bar.bar, &q);
        if (p.x >= q.x && p.y >= q.y && p.x < q.x + r.right - r.left && p.y < q.y + r.bottom - r.top) target = bar.bar;
      }
      if (IsWindow(bar.drop) && GetWindowRect(bar.drop, &r) && p.x >= r.left && p.y >= r.top && p.x < r.right &&
          p.y < r.bottom)
        target = bar.drop;
      POINT origin{0, 0};
      ClientToScreen(target, &origin);
      const LPARAM at = MAKELPARAM(static_cast<uint16_t>(p.x - origin.x), static_cast<uint16_t>(p.y - origin.y));
      PostMessage(target, WM_LBUTTONDOWN, 1, at);
      PostMessage(target, WM_LBUTTONUP, 0, at);
      gxPump();
    }
  }
  return valid;
}

// Whether a command reached no handler since the trace was last cleared
// (the routing's "... command N not handled"), said on standard error for
// line `lineNumber` of the script.
bool ReportUnhandled(const std::string& scriptFile, int32_t lineNumber) {
  static const std::string kTail = " not handled";
  for (const std::string& said : kvos::TraceLines()) {
    const size_t at = said.find("command ");
    if (at == std::string::npos || said.size() < at + kTail.size() ||
        said.compare(said.size() - kTail.size(), kTail.size(), kTail) != 0)
      continue;
    std::fprintf(stderr, "kvedit: %s: line %d: %s reached no handler\n", scriptFile.c_str(), lineNumber,
                 said.substr(at, said.size() - kTail.size() - at).c_str());
    return true;
  }
  return false;
}

// The script run on the designer with no document open: only the lines
// that act on the frame alone (the menu bar's lines and "view-command N",
// which the frame answers or passes on); any other line needs a document
// and is refused. Exit 0 done, 1 the designer did not start or its frame
// went, 2 a bad or refused line or a command that reached no handler.
int RunWithoutDocument(Designer& designer, const std::string& scriptFile, const std::string& script) {
  if (!designer.StartWithoutDocument()) {
    std::fprintf(stderr, "kvedit: the designer did not start\n");
    return 1;
  }
  kvos::TraceCapture(true);
  std::istringstream lines(script);
  std::string line, out;
  int32_t lineNumber = 0;
  bool ok = true;
  while (ok && std::getline(lines, line)) {
    ++lineNumber;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    kvos::TraceClear();
    if (line.rfind("menu-key ", 0) == 0 || line.rfind("menu-click ", 0) == 0 || line == "menu-state") {
      ok = RunMenuLine(line, &out);
    } else if (line.rfind("view-command ", 0) == 0) {
      char* end = nullptr;
      errno = 0;
      const unsigned long id = std::strtoul(line.c_str() + 13, &end, 10);
      ok = std::isdigit(static_cast<unsigned char>(line[13])) && end && !*end && errno == 0 && id > 0 && id <= 0xFFFFul;
      if (ok && !designer.Offered(static_cast<uint32_t>(id))) {
        std::fprintf(stderr, "kvedit: %s: line %d: command %lu is not available now (its menu item is greyed)\n",
                     scriptFile.c_str(), lineNumber, id);
        kvos::TraceCapture(false);
        return 2;
      }
      if (ok) designer.Command(static_cast<uint32_t>(id));
    } else {
      std::fprintf(stderr, "kvedit: %s: line %d: \"%s\" needs a document\n", scriptFile.c_str(), lineNumber,
                   line.c_str());
      kvos::TraceCapture(false);
      return 2;
    }
    if (!ok) {
      std::fprintf(stderr, "kvedit: %s: line %d: bad \"%s\"\n", scriptFile.c_str(), lineNumber, line.c_str());
      break;
    }
    if (ReportUnhandled(scriptFile, lineNumber)) ok = false;
    if (!designer.Alive()) {
      std::fputs(out.c_str(), stdout);
      std::fprintf(stderr, "kvedit: %s: line %d: the frame closed\n", scriptFile.c_str(), lineNumber);
      kvos::TraceCapture(false);
      return 1;
    }
  }
  kvos::TraceCapture(false);
  std::fputs(out.c_str(), stdout);
  return ok ? 0 : 2;
}

const kvcli::Tool kTool = {
    "kvedit",
    "usage: kvedit FILE SCRIPT [SAVED] [--frame N] [--png IMAGE]\n"
    "       kvedit --no-document SCRIPT\n"
    "Starts the designer headless on the project FILE, puts the caret at the start of its N-th\n"
    "text frame (0: the first) and runs the text and object commands of the file SCRIPT and its\n"
    "own lines (view-command N, key KEY [N], view-click, view-drag, view-pixel-drag, view-right-click,\n"
    "popup-pick N, window ID: ACTIONS, view-state, menu-key K [alt] [ctrl] [shift], menu-click X Y,\n"
    "menu-state, popup-keys K..., status-state, strips-state, frame-png FILE), printing its dumps\n"
    "and the rectangle of every object\n"
    "of the frame's page.\n"
    "  --frame N    the text frame, counted over the pages in order from 0\n"
    "  --png IMAGE  paint the frame's page into that PNG file at 100 dpi after the script\n"
    "  SAVED        save the project there afterwards\n"
    "  --no-document  start with no document open: SCRIPT's menu-key, menu-click, menu-state\n"
    "               and view-command lines act on the frame alone\n"
    "  --                 every argument after it is an operand\n"
    "  --help, --version\n",
    {{"--frame", 1}, {"--png", 1}, {"--no-document", 0}}};

}  // namespace

int main(int argc, char** argv) {
  // 8-bit text of older documents is read in the user's locale's character
  // set, as the designer reads it.
  kvos::UseLocaleCodePage();
  // Documents whose merge source is an ODBC connection read it, as the
  // designer does (the environment is made when a source first needs it).
  mrgOdbcInit();
  std::string file, scriptFile, saved, png;
  int32_t frameNumber = 0;
  bool frameGiven = false, noDocument = false;
  std::vector<std::string> operands;
  if (const int status = kvcli::Check(argc, argv, kTool); status >= 0) return status;
  if (!gxScriptFromEnvironment()) return 2;  // a GX_SCRIPT line that does not read stops the run
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--frame" && i + 1 < argc) {
      char* end = nullptr;
      const long n = std::strtol(argv[++i], &end, 10);
      if (!argv[i][0] || *end || n < 0 || n > 0x7FFFFFFF) return kvcli::Refuse(kTool, "bad frame number", argv[i]);
      frameNumber = static_cast<int32_t>(n);
      frameGiven = true;
    } else if (a == "--no-document") {
      noDocument = true;
    } else if (a == "--png" && i + 1 < argc) {
      png = argv[++i];
    } else {
      operands.push_back(a);
    }
  }
  // FILE SCRIPT [SAVED], or SCRIPT alone without a document.
  const size_t at = noDocument ? 0 : 1;
  if (operands.size() > at + 2) return kvcli::Refuse(kTool, "too many arguments", nullptr);
  if (!noDocument && !operands.empty()) file = operands[0];
  if (operands.size() > at) scriptFile = operands[at];
  if (operands.size() > at + 1) saved = operands[at + 1];
  if (noDocument && (!file.empty() || !saved.empty() || !png.empty() || frameGiven))
    return kvcli::Refuse(kTool, "--no-document takes the SCRIPT alone", nullptr);
  if ((file.empty() && !noDocument) || scriptFile.empty())
    return kvcli::Refuse(kTool, "missing FILE or SCRIPT", nullptr);
  // A regular file only: a FIFO named as the script is refused, not waited on.
  std::string scriptBytes;
  if (!kvos::ReadFileCapped(scriptFile, size_t{1} << 30, &scriptBytes)) {
    std::fprintf(stderr, "kvedit: no script %s\n", scriptFile.c_str());
    return 2;
  }
  std::stringstream script(scriptBytes);
  Designer designer;
  if (noDocument) return RunWithoutDocument(designer, scriptFile, scriptBytes);
  VIEWSTR* view = designer.Open(file);
  if (!view) {
    std::fprintf(stderr, "kvedit: %s could not be opened\n", file.c_str());
    return 1;
  }
  DOCUMENTSTR* d = view->document;
  int32_t page = 0;
  TEXTFRAMESTR* frame = FindFrame(d, frameNumber, &page);
  if (!frame) {
    std::fprintf(stderr, "kvedit: %s has no text frame %d\n", file.c_str(), frameNumber);
    return 1;
  }
  // The view edits the frame's text as a click into it would start, in the
  // frame's design: the object commands select among that design's objects,
  // and the design's area (grid origin, guides) is the document's current
  // one, as when the program follows the caret into a frame's cell.
  if (d->layoutSet && frame->layout >= 0 && frame->block >= 0) {
    const int32_t sides = std::max(1, stkLayoutSides(d->layoutSet, frame->layout));
    mfSetCurrentCell(d->layoutSet, view, frame->layout, frame->block, frame->design, page % sides, 0, 0, 0, 0, 0);
  }
  view->design = frame->design;
  view->block = frame->block;
  view->layout = frame->layout;
  view->toolMode = 1;
  // The text tool's mark, which the menus' rules read, as the tool switch
  // sets it.
  view->textModeFlag = 1;
  view->caretAllowed = 1;
  view->focus = 1;
  view->textValues[0] = -1;
  view->currentPage = page;
  // The view shows the frame's design, so the pointer tool may select the
  // objects of that design (and new objects join it).
  view->design = frame->design;
  view->block = frame->block;
  view->layout = frame->layout;
  txtFrameEnterText(view, frame, 0);
  // "view-command N" lines reach the design view's command routing (the
  // format dialogs, answered from the window library's script); the lines
  // between them run as edit scripts.
  std::string out;
  int32_t ok = 1;
  std::string block, line;
  std::istringstream lines(script.str());
  int32_t lineNumber = 0, blockStart = 1;
  // A script that stops at a bad line says so on standard error: the
  // script's own report of the line (numbered within the run of commands
  // that begins at blockStart).
  auto flush = [&] {
    if (ok && !block.empty()) {
      const size_t before = out.size();
      ok = objRunEditScript(view, block, &out);
      if (!ok) {
        std::istringstream said(out.substr(before));
        std::string why, last;
        while (std::getline(said, why))
          if (why.rfind("error: ", 0) == 0 || why.rfind("script line ", 0) == 0) last = why;
        std::fprintf(stderr, "kvedit: %s: the commands from line %d stopped: %s\n", scriptFile.c_str(), blockStart,
                     last.empty() ? "a command failed" : last.c_str());
      }
    }
    block.clear();
    blockStart = lineNumber + 1;
  };
  // A "popup-pick" line waits for the next pop-up menu: one that does not
  // offer the command enabled, or none opening before the next pick or the
  // end of the script, stops the script at that line.
  int32_t pickLine = 0;
  std::string pickText;
  auto pickLost = [&](bool ending) {
    if (!pickLine || !ok) return;
    const int32_t state = gxPopupChoiceState();
    if (state == GX_POPUP_CHOICE_WAITING && !ending) return;
    if (state == GX_POPUP_CHOICE_DROPPED || state == GX_POPUP_CHOICE_WAITING) {
      std::fprintf(stderr, "kvedit: %s: line %d: \"%s\": %s\n", scriptFile.c_str(), pickLine, pickText.c_str(),
                   state == GX_POPUP_CHOICE_DROPPED ? "the pop-up menu that opened does not offer that command"
                                                    : "no pop-up menu opened to take it");
      ok = 0;
    }
    pickLine = 0;
    gxChoosePopupCommand(0);
  };
  // A command of the script's line (given, picked from a menu or by its
  // shortcut) that reached no handler on its way stops the script at that
  // line: the routing says so in the trace.
  kvos::TraceCapture(true);
  auto unhandled = [&] {
    if (ok && ReportUnhandled(scriptFile, lineNumber)) ok = 0;
    kvos::TraceClear();
  };
  while (std::getline(lines, line)) {
    unhandled();
    ++lineNumber;
    pickLost(false);
    if (line == "view-state" || line == "view-state\r") {
      // What the view's commands leave: its tool, option flags and cell.
      flush();
      if (ok) {
        char said[128];
        std::snprintf(said, sizeof said, "view tool %d flags 0x%04x design %d zoom %d\n", view->toolMode,
                      static_cast<unsigned>(view->optionFlags), view->design, view->zoom);
        out += said;
      }
      blockStart = lineNumber + 1;
      continue;
    }
    if (line.rfind("view-click ", 0) == 0 || line.rfind("view-drag ", 0) == 0 ||
        line.rfind("view-pixel-drag ", 0) == 0 || line.rfind("view-right-click ", 0) == 0 ||
        line.rfind("popup-pick ", 0) == 0) {
      // The user's hands on the design view: the mouse at design points of
      // the view's page, and the item a pop-up menu is answered with.
      flush();
      std::istringstream words(line);
      std::string verb, word;
      words >> verb;
      std::vector<long> numbers;
      bool shift = false, valid = true;
      while (words >> word) {
        if (word == "shift" && verb != "popup-pick") {
          shift = true;
          continue;
        }
        char* end = nullptr;
        errno = 0;
        const long n = std::strtol(word.c_str(), &end, 10);
        if (shift || !*word.c_str() || *end || errno || n < -0x7FFF || n > 0x7FFF) valid = false;
        numbers.push_back(n);
      }
      const bool pixels = verb == "view-pixel-drag";
      const size_t wanted = verb == "view-drag" || pixels ? 4 : verb == "popup-pick" ? 1 : 2;
      // Pixels of the view's client area: never outside the 16 bits a
      // mouse message carries, nor left of or above the area.
      if (pixels)
        for (long n : numbers) valid = valid && n >= 0;
      valid = valid && numbers.size() == wanted && (verb != "popup-pick" || numbers[0] > 0);
      if (ok && !valid)
        std::fprintf(stderr, "kvedit: %s: line %d: bad \"%s\"\n", scriptFile.c_str(), lineNumber, line.c_str());
      if (ok && valid) {
        bool alive = true;
        if (verb == "popup-pick") {
          pickLost(true);  // a pick still waiting is lost
          if (ok) {
            gxChoosePopupCommand(static_cast<uint32_t>(numbers[0]));
            pickLine = lineNumber;
            pickText = line;
          }
        } else {
          std::vector<POINT> points;
          for (size_t i = 0; i + 1 < numbers.size(); i += 2)
            points.push_back(POINT{static_cast<int32_t>(numbers[i]), static_cast<int32_t>(numbers[i + 1])});
          // A drag passes its middle on the way.
          if (points.size() == 2)
            points.insert(points.begin() + 1, POINT{(points[0].x + points[1].x) / 2, (points[0].y + points[1].y) / 2});
          alive = designer.Mouse(points, shift ? uint32_t{WIN_MK_SHIFT} : 0u, verb == "view-right-click", pixels);
        }
        if (!alive) {
          std::fprintf(stderr, "kvedit: %s: line %d: the document window closed\n", scriptFile.c_str(), lineNumber);
          std::fputs(out.c_str(), stdout);
          return 1;
        }
      }
      if (!valid) ok = 0;
      blockStart = lineNumber + 1;
      continue;
    }
    if (line == "status-state" || line == "status-state\r") {
      // The frame's status strip as it is now: its place in the frame's
      // client area, the MDI area's, and each part's place and text.
      flush();
      char said[256];
      const HWND strip = mnhCurStatusStrip;
      RECT client{}, r{};
      GetClientRect(mnhWndFrame, &client);
      if (!ok) {
        // Nothing more runs after a failed line.
      } else if (!IsWindow(strip) || !gxIsCtlStripShown(strip) || !GetWindowRect(strip, &r)) {
        out += "status none\n";
      } else {
        POINT origin{0, 0};
        ClientToScreen(mnhWndFrame, &origin);
        std::snprintf(said, sizeof said, "status strip %d %d %d %d in %d %d\n", r.left - origin.x, r.top - origin.y,
                      r.right - origin.x, r.bottom - origin.y, client.right, client.bottom);
        out += said;
        std::snprintf(said, sizeof said, "status mdi %d %d %d %d\n", mnMDIRect.left, mnMDIRect.top, mnMDIRect.right,
                      mnMDIRect.bottom);
        out += said;
        for (int32_t id : {static_cast<int32_t>(GX_STATUS_HELP_PART), 21077, 21078}) {
          GXCTLPART part{};
          if (!gxGetCtlStripPart(strip, id, &part)) continue;
          std::snprintf(said, sizeof said, "status part %d %d %d %d %d ", id, part.rect.left, part.rect.top,
                        part.rect.right, part.rect.bottom);
          out += said + kvos::ToUtf8(part.text) + "\n";
        }
      }
      blockStart = lineNumber + 1;
      continue;
    }
    if (line.rfind("frame-png ", 0) == 0) {
      // The frame as the screen shows it, painted headless into a PNG file.
      flush();
      std::string file = line.substr(10);
      while (!file.empty() && (file.back() == '\r' || file.back() == ' ')) file.pop_back();
      RECT client{};
      GetClientRect(mnhWndFrame, &client);
      HDC dc = ok && !file.empty() ? gxGetDIBDC(client.right, client.bottom) : nullptr;
      if (dc) {
        // The frame a user sees is shown (kvedit's is made hidden).
        ShowWindow(mnhWndFrame, SW_SHOW);
        gxPump();
        gxTestPaintInto(mnhWndFrame, dc);
        if (!gxSaveDCToPng(dc, file.c_str())) dc = (gxDeleteDC(dc), nullptr);
      }
      if (ok && !dc) {
        std::fprintf(stderr, "kvedit: %s: line %d: the frame could not be painted into \"%s\"\n", scriptFile.c_str(),
                     lineNumber, file.c_str());
        ok = 0;
      }
      if (dc) {
        gxDeleteDC(dc);
        out += "frame-png " + file + "\n";
      }
      blockStart = lineNumber + 1;
      continue;
    }
    if (line == "strips-state" || line == "strips-state\r") {
      // The frame's control strips as they are now, and the MDI area they
      // leave.
      flush();
      if (ok) {
        char said[160];
        POINT origin{0, 0};
        ClientToScreen(mnhWndFrame, &origin);
        for (int32_t slot = 0; slot < APP_STRIPS; ++slot) {
          const HWND strip = appControlStrip(slot);
          RECT r{};
          if (IsWindow(strip) && gxIsCtlStripShown(strip) && GetWindowRect(strip, &r))
            std::snprintf(said, sizeof said, "strip %d shown %d %d %d %d\n", gxGetCtlStripID(strip),
                          r.left - origin.x, r.top - origin.y, r.right - origin.x, r.bottom - origin.y);
          else
            std::snprintf(said, sizeof said, "strip %d hidden\n", IsWindow(strip) ? gxGetCtlStripID(strip) : -1);
          out += said;
        }
        std::snprintf(said, sizeof said, "strips mdi %d %d %d %d\n", mnMDIRect.left, mnMDIRect.top, mnMDIRect.right,
                      mnMDIRect.bottom);
        out += said;
      }
      blockStart = lineNumber + 1;
      continue;
    }
    if (line.rfind("menu-key ", 0) == 0 || line.rfind("menu-click ", 0) == 0 || line == "menu-state" ||
        line == "menu-state\r" || line.rfind("popup-keys ", 0) == 0) {
      // The user at the frame's menu bar: a key pressed on the frame
      // ("menu-key K [alt]", K a letter or a virtual-key number), a click
      // at a point of the frame's client area (on the bar, an open menu or
      // anywhere else), and the menu open now printed with its items.
      flush();
      const bool valid = !ok || RunMenuLine(line, &out);
      if (ok && !valid)
        std::fprintf(stderr, "kvedit: %s: line %d: bad \"%s\"\n", scriptFile.c_str(), lineNumber, line.c_str());
      if (!valid) ok = 0;
      if (ok && !designer.Alive()) {
        std::fprintf(stderr, "kvedit: %s: line %d: the document window closed\n", scriptFile.c_str(), lineNumber);
        std::fputs(out.c_str(), stdout);
        return 1;
      }
      blockStart = lineNumber + 1;
      continue;
    }
    if (line.rfind("window ", 0) == 0) {
      // The user at one of the designer's modeless dialogs that is open:
      // "window ID: ACTIONS" in the steps' own words (GX_SCRIPT).
      flush();
      const size_t colon = line.find(':');
      char* end = nullptr;
      const unsigned long id = std::strtoul(line.c_str() + 7, &end, 10);
      HWND dialog;
      if (colon != std::string::npos && end == line.c_str() + colon) dialog = ModelessDialog(static_cast<uint32_t>(id));
      const std::string actions = colon == std::string::npos ? std::string() : line.substr(colon + 1);
      if (ok && (!dialog || !gxTestDialogActions(dialog, actions.c_str()))) {
        std::fprintf(stderr, "kvedit: %s: line %d: no open dialog takes \"%s\"\n", scriptFile.c_str(), lineNumber,
                     line.c_str());
        ok = 0;
      }
      if (ok) gxPump();
      if (ok && !designer.Alive()) {
        std::fprintf(stderr, "kvedit: %s: line %d: the document window closed\n", scriptFile.c_str(), lineNumber);
        std::fputs(out.c_str(), stdout);
        return 1;
      }
      blockStart = lineNumber + 1;
      continue;
    }
    // A key line as the text script writes it: a comment after '#', blanks
    // around.
    std::string keyLine = line.substr(0, line.find('#'));
    while (!keyLine.empty() && (keyLine.back() == ' ' || keyLine.back() == '\r')) keyLine.pop_back();
    keyLine.erase(0, std::min(keyLine.size(), keyLine.find_first_not_of(' ')));
    if (keyLine.rfind("key ", 0) == 0) {
      // A key as the keyboard presses it on the design view: "key
      // [shift+][ctrl+]NAME [N]" with the text script's key names and
      // escape.
      flush();
      std::istringstream words(keyLine.substr(4));
      std::string spec;
      long times = 1;
      bool valid = static_cast<bool>(words >> spec);
      if (valid && !(words >> times)) {
        times = 1;
        valid = words.eof();
      }
      std::string rest;
      valid = valid && !(words >> rest) && times >= 1 && times <= 100000;
      bool shift = false, ctrl = false;
      for (;;) {
        if (spec.rfind("shift+", 0) == 0) shift = true, spec = spec.substr(6);
        else if (spec.rfind("ctrl+", 0) == 0) ctrl = true, spec = spec.substr(5);
        else break;
      }
      const int32_t key = spec == "escape" ? 0x1B : txtScriptKey(spec);
      valid = valid && key > 0;
      if (ok && !valid)
        std::fprintf(stderr, "kvedit: %s: line %d: bad \"%s\"\n", scriptFile.c_str(), lineNumber, line.c_str());
      for (long i = 0; ok && valid && i < times; ++i) {
        if (!designer.Key(static_cast<uint32_t>(key), shift, ctrl)) {
          std::fprintf(stderr, "kvedit: %s: line %d: the document window closed\n", scriptFile.c_str(), lineNumber);
          std::fputs(out.c_str(), stdout);
          return 1;
        }
      }
      if (!valid) ok = 0;
      blockStart = lineNumber + 1;
      continue;
    }
    if (line.rfind("view-command ", 0) == 0) {
      flush();
      // The whole rest of the line is the command's number.
      const char* text = line.c_str() + 13;
      char* end = nullptr;
      errno = 0;
      const unsigned long id = std::strtoul(text, &end, 10);
      while (end && (*end == ' ' || *end == '\t' || *end == '\r')) ++end;
      const bool valid = std::isdigit(static_cast<unsigned char>(*text)) && end && !*end && errno == 0 && id > 0 &&
                         id <= 0xFFFFul;
      if (ok && !valid)
        std::fprintf(stderr, "kvedit: %s: line %d: no command number in \"%s\"\n", scriptFile.c_str(), lineNumber,
                     line.c_str());
      if (ok && valid && !designer.Offered(static_cast<uint32_t>(id))) {
        // The menu greys it: the user cannot give it, and nothing of the
        // script goes on or is saved.
        std::fprintf(stderr, "kvedit: %s: line %d: command %lu is not available now (its menu item is greyed)\n",
                     scriptFile.c_str(), lineNumber, id);
        ok = 0;
      }
      if (ok && valid && !designer.Command(static_cast<uint32_t>(id))) {
        // The command closed the document window (or put another document
        // in it): nothing of the project is left to show or save.
        std::fprintf(stderr, "kvedit: %s: line %d: command %lu closed the document window\n", scriptFile.c_str(),
                     lineNumber, id);
        std::fputs(out.c_str(), stdout);
        return 1;
      }
      if (!valid) ok = 0;
      blockStart = lineNumber + 1;
      continue;
    }
    block += line + "\n";
  }
  flush();
  unhandled();
  pickLost(true);
  kvos::TraceCapture(false);
  std::fputs(out.c_str(), stdout);
  int32_t index = 0;
  for (OBJECTSTR* o = d->pages[page].firstObject; o; o = o->next, ++index)
    std::printf("object %d %s %d %d %d %d\n", index, objTypeName(o->type), o->x, o->y, o->width, o->height);
  int32_t rc = ok ? 0 : 2;
  if (ok && !png.empty()) {
    if (PaintPage(d, page, png, 100)) {
      std::printf("png %s\n", png.c_str());
    } else {
      std::fprintf(stderr, "kvedit: page %d could not be painted into %s\n", page, png.c_str());
      rc = 1;
    }
  }
  if (ok && !saved.empty()) {
    GXCHAR name[GX_MAX_PATH] = {};
    gxCopyString(name, kvos::ToUtf16(saved).c_str(), GX_MAX_PATH);
    if (!winSaveDocument(view, nullptr, name, 0, 0)) {
      std::fprintf(stderr, "kvedit: %s could not be saved\n", saved.c_str());
      rc = 1;
    } else {
      std::printf("saved %s\n", saved.c_str());
    }
  }
  return rc;
}
