// Message boxes and data-driven dialogs of the headless model: answers come
// from the script queue (matched in order by kind and id) or are the
// defaults (a box's or a dialog's default button); everything shown is
// traced.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <fstream>
#include <mutex>
#include <new>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "gxmemman/pool.h"
#include "gxwin/coloredit.h"
#include "gxwin/dlgdraw.h"
#include "gxwin/dlgfocus.h"
#include "gxwin/dlgform.h"
#include "gxwin/dlglist.h"
#include "gxwin/dlgitems.h"
#include "gxwin/dlgres.h"
#include "gxwin/dlgsizing.h"
#include "gxwin/edit.h"
#include "gxwin/dlgwindow.h"
#include "gxwin/gdi.h"
#include "gxwin/gxstatus.h"
#include "gxwin/gxtest.h"
#include "gxwin/msgbox.h"
#include "driver.h"
#include "gxwin/display.h"
#include "gxwin/keys.h"
#include "internal.h"
#include "itemevents.h"
#include "gxwin/dlgscript.h"
#include "kvos/fileio.h"
#include "kvos/utf.h"

namespace {

struct GXDLGPROCARGS {
  GXGENDLGPROC proc;
  GXGENDIALOGSTR* items;
  int32_t count;
  intptr_t state;
};

struct DialogAction {
  std::string verb;  // set, pick, press, text, edit, drag, double, key
  int32_t item = 0;
  int32_t points[4] = {};  // drag: from x, y to x, y
  int64_t value = 0;
  std::string text;  // text: the item's new text (UTF-8)
};

struct Step {
  std::string kind;  // "box" or "dialog"
  bool anyId = false;
  uint32_t id = 0;
  int32_t answer = 0;  // box answer; dialog: 1 ok, 0 cancel
  std::vector<DialogAction> actions;
  std::string line;
};

std::mutex g_mutex;
std::deque<Step> g_steps;
int32_t g_unscripted = 0;
GXDRAWNITEMHOOK g_drawnHook = nullptr;
void* g_drawnUser = nullptr;
GXDRAWNITEMHOOK g_colourListHook = nullptr;
void* g_colourListUser = nullptr;
GXDIALOGSHOWNHOOK g_shownHook = nullptr;
void* g_shownUser = nullptr;
GXDLGINVALIDATEHOOK g_invalidateHook = nullptr;
void* g_invalidateUser = nullptr;
constexpr int32_t kMaxListColumns = 64;
// Items given columns or a font, until their dialog data is freed.
struct ItemLooks {
  const char16_t* const* headings = nullptr;
  const int32_t* widths = nullptr;
  int32_t columns = 0;
  HFONT font = nullptr;
};
std::map<const GXGENDIALOGSTR*, ItemLooks> g_looks;

// The contexts of a dialog's owner-drawn items while it runs, each over an
// image of its item's size; a size the drawing layer refuses gets none.
class OwnerDrawn {
 public:
  OwnerDrawn(uint32_t id, GXDLGPROCARGS args) : id_(id), args_(args) {
    if (!args_.proc || !args_.items) return;
    for (int32_t i = 0; i < args_.count; ++i) {
      const GXGENDIALOGSTR& it = args_.items[i];
      if (it.kind != GXDLG_OWNERDRAWN) continue;
      HDC dc = gxGetDIBDC(it.lower, it.upper);
      if (!dc) {
        gxw::TraceLine("dialog " + std::to_string(id) + ": item " + std::to_string(i) + " has no context");
        continue;
      }
      gxSetMapMode(dc, GX_MM_TEXT);
      items_.push_back(Item{i, dc});
    }
    // Owner-drawn lists: each entry's height, asked once.
    for (int32_t i = 0; i < args_.count; ++i) {
      const GXGENDIALOGSTR& it = args_.items[i];
      if (!IsOwnerList(it)) continue;
      MEASUREITEMSTRUCT m{};
      m.CtlType = ODT_LISTBOX;
      m.CtlID = static_cast<uint32_t>(it.control);
      m.itemWidth = GXDLG_OWNERLISTWIDTH;
      m.itemHeight = GXDLG_COLORROW;
      args_.proc(nullptr, GXDLG_MEASUREITEM, static_cast<WPARAM>(it.control), reinterpret_cast<LPARAM>(&m));
      lists_.push_back(List{i, static_cast<int32_t>(std::clamp<uint32_t>(m.itemHeight, 1, 256))});
    }
  }
  ~OwnerDrawn() {
    for (const Item& d : items_) gxDeleteDC(d.dc);
  }
  OwnerDrawn(const OwnerDrawn&) = delete;
  OwnerDrawn& operator=(const OwnerDrawn&) = delete;

  bool Has(int32_t item) const {
    return std::any_of(items_.begin(), items_.end(), [item](const Item& d) { return d.index == item; });
  }
  // The context the procedure draws an item in (null for an item it does
  // not draw).
  HDC ContextOf(int32_t item) const {
    for (const Item& d : items_)
      if (d.index == item) return d.dc;
    return nullptr;
  }
  // Every owner-drawn item drawn again by the procedure, and every colour
  // list by its own drawing procedure.
  void Draw() {
    DrawColourLists();
    DrawOwnerLists();
    for (const Item& d : items_) {
      GXDLGNOTIFYSTR n = Notify(d.index);
      n.dc = d.dc;
      n.rect = RECT{0, 0, args_.items[d.index].lower, args_.items[d.index].upper};
      args_.proc(nullptr, WM_DRAWITEM, static_cast<WPARAM>(d.index), reinterpret_cast<LPARAM>(&n));
      GXDRAWNITEMHOOK hook = nullptr;
      void* user = nullptr;
      {
        std::lock_guard<std::mutex> lock(g_mutex);
        hook = g_drawnHook;
        user = g_drawnUser;
      }
      if (hook) hook(id_, d.index, d.dc, user);
    }
  }
  // Each colour list as its rows: entry n on row n, the chosen entry
  // selected; the image lives for one drawing.
  void DrawColourLists() const {
    for (int32_t i = 0; i < args_.count; ++i) {
      const GXGENDIALOGSTR& it = args_.items[i];
      const GXCOLORLISTSTR* list = it.kind == GXDLG_KIND_COLORLIST ? it.colorList : nullptr;
      if (!list) continue;
      int32_t rows = std::min(it.entryCount, list->table ? list->count - list->hidden : 0);
      rows = std::clamp(rows, 0, int32_t{GXDLG_COLORLISTROWS});
      if (rows == 0) continue;
      HDC dc = gxGetDIBDC(GXDLG_COLORLISTWIDTH, rows * GXDLG_COLORROW);
      if (!dc) continue;
      gxSetMapMode(dc, GX_MM_TEXT);
      HBRUSH white = gxCreateSolidBrush(0xFFFFFF);
      const RECT all{0, 0, GXDLG_COLORLISTWIDTH, rows * GXDLG_COLORROW};
      gxFillRect(dc, &all, white);
      gxDeleteBrush(white);
      for (int32_t n = 0; n < rows && list->draw; ++n) {
        DRAWITEMSTRUCT d{};
        d.CtlID = static_cast<uint32_t>(it.control);
        d.itemID = static_cast<uint32_t>(n);
        d.itemAction = ODA_DRAWENTIRE;
        d.itemState = it.value == n ? uint32_t{ODS_SELECTED} : 0u;
        d.hDC = dc;
        d.rcItem = RECT{0, n * GXDLG_COLORROW, GXDLG_COLORLISTWIDTH, (n + 1) * GXDLG_COLORROW};
        list->draw(&d, list->table, list->count, list->user);
      }
      GXDRAWNITEMHOOK hook = nullptr;
      void* user = nullptr;
      {
        std::lock_guard<std::mutex> lock(g_mutex);
        hook = g_colourListHook;
        user = g_colourListUser;
      }
      if (hook) hook(id_, i, dc, user);
      gxDeleteDC(dc);
    }
  }
  static bool IsOwnerList(const GXGENDIALOGSTR& it) {
    return it.kind == GXDLG_KIND_LIST && (it.flags & GXDLG_OWNERDRAWFIXED);
  }
  // Each owner-drawn list as its entries, drawn by the procedure one below
  // the other; the image lives for one drawing.
  void DrawOwnerLists() const {
    for (const List& l : lists_) {
      const GXGENDIALOGSTR& it = args_.items[l.index];
      const int32_t rows = std::clamp(it.entryCount, 0, int32_t{GXDLG_OWNERLISTROWS});
      if (rows == 0) continue;
      HDC dc = gxGetDIBDC(GXDLG_OWNERLISTWIDTH, rows * l.height);
      if (!dc) continue;
      gxSetMapMode(dc, GX_MM_TEXT);
      for (int32_t n = 0; n < rows; ++n) {
        DRAWITEMSTRUCT d{};
        d.CtlType = ODT_LISTBOX;
        d.CtlID = static_cast<uint32_t>(it.control);
        d.itemID = static_cast<uint32_t>(n);
        d.itemAction = ODA_DRAWENTIRE;
        d.itemState = it.value == n ? uint32_t{ODS_SELECTED | ODS_FOCUS} : 0u;
        if (it.flags & GXDLG_DISABLED) d.itemState |= ODS_DISABLED;
        d.hDC = dc;
        d.rcItem = RECT{0, n * l.height, GXDLG_OWNERLISTWIDTH, (n + 1) * l.height};
        args_.proc(nullptr, GXDLG_DRAWITEM, static_cast<WPARAM>(it.control), reinterpret_cast<LPARAM>(&d));
      }
      GXDRAWNITEMHOOK hook = nullptr;
      void* user = nullptr;
      {
        std::lock_guard<std::mutex> lock(g_mutex);
        hook = g_drawnHook;
        user = g_drawnUser;
      }
      if (hook) hook(id_, l.index, dc, user);
      gxDeleteDC(dc);
    }
  }
  // The height of an owner-drawn list's entries, 0 for another item.
  int32_t EntryHeight(int32_t item) const {
    for (const List& l : lists_)
      if (l.index == item) return l.height;
    return 0;
  }
  GXDLGNOTIFYSTR Notify(int32_t item) const {
    GXDLGNOTIFYSTR n{};
    n.items = args_.items;
    n.count = args_.count;
    n.item = item;
    n.control = args_.items[item].control;
    n.state = args_.state;
    return n;
  }

 private:
  struct Item {
    int32_t index;
    HDC dc;
  };
  struct List {
    int32_t index;
    int32_t height;  // of each entry, pixels
  };
  uint32_t id_;
  GXDLGPROCARGS args_;
  std::vector<Item> items_;
  std::vector<List> lists_;
};

// Number items with a drop-down list of 16-bit positions (entry size 2):
// the entry each shows as chosen while its dialog runs. Picking an entry
// chooses it; typing a value keeps the choice; when the procedure gives
// the item other entries, the entry equal to its value is chosen (none
// when no entry is).
bool HasPositionList(const GXGENDIALOGSTR& it) { return it.kind == GXDLG_KIND_NUMBER && it.entrySize == 2; }
int16_t PositionAt(const GXGENDIALOGSTR& it, int32_t n) {
  return reinterpret_cast<const int16_t*>(it.entries)[n];
}
int32_t MatchingEntry(const GXGENDIALOGSTR& it) {
  if (!it.entries) return -1;
  for (int32_t n = 0; n < it.entryCount; ++n)
    if (PositionAt(it, n) == it.value) return n;
  return -1;
}

std::vector<int16_t> Positions(const GXGENDIALOGSTR& it) {
  std::vector<int16_t> out;
  if (it.entries)
    for (int32_t n = 0; n < it.entryCount; ++n) out.push_back(PositionAt(it, n));
  return out;
}

struct ListChoice {
  const GXGENDIALOGSTR* item;
  int32_t index;
  std::vector<int16_t> shown;  // the entries as last shown
};
std::vector<ListChoice> g_choices;  // guarded by g_mutex

class ListChoices {
 public:
  ListChoices(GXGENDIALOGSTR* items, int32_t count) : items_(items), count_(items ? count : 0) {
    std::lock_guard<std::mutex> lock(g_mutex);
    for (int32_t i = 0; i < count_; ++i)
      if (HasPositionList(items_[i]))
        g_choices.push_back(ListChoice{&items_[i], MatchingEntry(items_[i]), Positions(items_[i])});
  }
  ~ListChoices() {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_choices.erase(std::remove_if(g_choices.begin(), g_choices.end(), [this](const ListChoice& c) { return Ours(c); }),
                    g_choices.end());
  }
  ListChoices(const ListChoices&) = delete;
  ListChoices& operator=(const ListChoices&) = delete;
  // After the procedure ran: items given other entries choose again.
  void Refresh() {
    std::lock_guard<std::mutex> lock(g_mutex);
    for (ListChoice& c : g_choices) {
      if (!Ours(c)) continue;
      std::vector<int16_t> now = Positions(*c.item);
      if (now == c.shown) continue;
      c.index = MatchingEntry(*c.item);
      c.shown = std::move(now);
    }
  }
  static void Choose(const GXGENDIALOGSTR* item, int32_t index) {
    std::lock_guard<std::mutex> lock(g_mutex);
    for (ListChoice& c : g_choices)
      if (c.item == item) c.index = index;
  }

 private:
  bool Ours(const ListChoice& c) const { return c.item >= items_ && c.item < items_ + count_; }
  GXGENDIALOGSTR* items_;
  int32_t count_;
};

std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return "";
  size_t b = s.find_last_not_of(" \t\r\n");
  return s.substr(a, b - a + 1);
}

bool ParseInt(const std::string& s, int64_t* out) {
  std::string t = Trim(s);
  if (t.empty()) return false;
  char* end = nullptr;
  errno = 0;
  long long v = std::strtoll(t.c_str(), &end, 10);
  if (*end || errno == ERANGE) return false;
  *out = v;
  return true;
}

bool ParseId(const std::string& s, Step* step) {
  std::string t = Trim(s);
  if (t == "*") {
    step->anyId = true;
    return true;
  }
  int64_t v = 0;
  if (!ParseInt(t, &v) || v < 0 || v > 0xFFFFFFFFll) return false;
  step->id = static_cast<uint32_t>(v);
  return true;
}

// The actions of a dialog step ("set 13 120; pick 11 1; ok"); with
// needEnd the step must end with ok or cancel, else the end may be left
// out (answer -1). Gives why the text does not read ("" when it does).
std::string ParseActions(const std::string& text, Step* step, bool needEnd) {
  std::stringstream ss(text);
  std::string part;
  bool ended = false;
  step->answer = -1;
  while (std::getline(ss, part, ';')) {
    std::string p = Trim(part);
    if (ended) return "nothing may follow \"" + std::string(step->answer == 1 ? "ok" : "cancel") + "\"";
    if (p.empty()) return "an empty action (two semicolons in a row, or none before the first)";
    if (p == "ok" || p == "cancel") {
      step->answer = p == "ok" ? 1 : 0;
      ended = true;
      continue;
    }
    if (p == "close") {
      // The close box of a dialog made of windows.
      DialogAction a;
      a.verb = p;
      step->actions.push_back(a);
      continue;
    }
    std::stringstream ws(p);
    DialogAction a;
    ws >> a.verb;
    if (a.verb != "set" && a.verb != "pick" && a.verb != "press" && a.verb != "text" && a.verb != "edit" &&
        a.verb != "drag" && a.verb != "send" && a.verb != "hover" && a.verb != "size" && a.verb != "double" &&
        a.verb != "key")
      return "unknown action \"" + a.verb + "\"";
    const std::string quoted = "\"" + p + "\"";
    if (!(ws >> a.item)) return quoted + ": " + (a.verb == "size" ? "no width" : "no item number");
    auto extra = [&ws, &quoted]() -> std::string {
      std::string rest;
      if (ws >> rest) return quoted + ": \"" + rest + "\" is more than the action takes";
      return "";
    };
    if (a.verb == "size") {
      // The user drags the dialog's border: its new width (the item) and
      // height, then the border or corner dragged (bottom-right unless
      // given).
      a.points[0] = 8;
      if (!(ws >> a.value)) return quoted + ": no height";
      if (!(ws >> a.points[0])) {
        if (!ws.eof()) return quoted + ": the edge is not a number";
        ws.clear();
        a.points[0] = 8;
      }
      if (std::string why = extra(); !why.empty()) return why;
      step->actions.push_back(a);
      continue;
    }
    if (a.verb == "drag" || a.verb == "send") {
      // A drag of the mouse over a window of the dialog, in its client
      // coordinates; a message sent to a window of the dialog (message,
      // wParam, lParam). Window dialogs only.
      const int needed = a.verb == "drag" ? 4 : 1;
      for (int i = 0; i < 4; ++i) {
        if (ws >> a.points[i]) continue;
        if (i < needed || !ws.eof())
          return quoted + ": " + (a.verb == "drag" ? "a drag takes four numbers, x0 y0 x1 y1"
                                                   : "a message number, then at most three numbers");
        ws.clear();
        break;
      }
      if (std::string why = extra(); !why.empty()) return why;
      step->actions.push_back(a);
      continue;
    }
    if (a.verb == "text") {
      std::string rest;
      std::getline(ws, rest);
      a.text = Trim(rest);
      step->actions.push_back(a);
      continue;
    }
    if (a.verb != "press" && a.verb != "edit" && a.verb != "hover" && !(ws >> a.value))
      return quoted + ": no value (a number)";
    if (std::string why = extra(); !why.empty()) return why;
    step->actions.push_back(a);
  }
  if (!ended && needEnd) return "the step does not end with \"ok\" or \"cancel\"";
  return "";
}

// Reads one script line into a step; gives why it does not read ("" when
// it does).
std::string ParseLine(const std::string& raw, Step* step) {
  std::string line = Trim(raw);
  step->line = line;
  if (line.rfind("box ", 0) == 0) {
    size_t arrow = line.find("->");
    if (arrow == std::string::npos) return "a box step reads \"box <id|*> -> <answer>\"";
    step->kind = "box";
    int64_t a = 0;
    if (!ParseId(line.substr(4, arrow - 4), step)) return "the box id is not a number or *";
    if (!ParseInt(line.substr(arrow + 2), &a) || a < 0 || a > INT32_MAX) return "the answer is not a button number";
    step->answer = static_cast<int32_t>(a);
    return "";
  }
  if (line.rfind("dialog ", 0) == 0) {
    size_t colon = line.find(':');
    if (colon == std::string::npos) return "a dialog step reads \"dialog <id|*>: <actions>; ok|cancel\"";
    step->kind = "dialog";
    if (!ParseId(line.substr(7, colon - 7), step)) return "the dialog id is not a number or *";
    return ParseActions(line.substr(colon + 1), step, true);
  }
  return "a step starts with \"box\" or \"dialog\"";
}

// The first queued step of this kind and id (removed), if any.
bool TakeStep(const std::string& kind, uint32_t id, Step* out, bool exact = false) {
  std::lock_guard<std::mutex> lock(g_mutex);
  for (auto it = g_steps.begin(); it != g_steps.end(); ++it) {
    if (it->kind == kind && ((it->anyId && !exact) || (!it->anyId && it->id == id))) {
      *out = *it;
      g_steps.erase(it);
      return true;
    }
  }
  return false;
}

void CountUnscripted() {
  std::lock_guard<std::mutex> lock(g_mutex);
  ++g_unscripted;
}

int32_t DefaultButton(uint32_t style) {
  static const int32_t buttons[6][3] = {
      {IDOK, IDOK, IDOK},           {IDOK, IDCANCEL, IDCANCEL},  {IDABORT, IDRETRY, IDIGNORE},
      {IDYES, IDNO, IDCANCEL},      {IDYES, IDNO, IDNO},         {IDRETRY, IDCANCEL, IDCANCEL},
  };
  uint32_t type = style & 0xF;
  if (type > 5) type = 0;
  uint32_t def = (style >> 8) & 0xF;
  if (def > 2) def = 0;
  return buttons[type][def];
}

std::string AnswerName(int32_t answer) {
  int32_t n = 0;
  const char16_t* const* names = gxLoadStringArray(gxSysRes(), 60001, &n);
  if (names && answer >= 0 && answer < n) return kvos::ToUtf8(names[answer]);
  return std::to_string(answer);
}

std::string Quoted(const std::u16string& s) {
  std::string u = kvos::ToUtf8(s);
  std::string r = "\"";
  for (char c : u) {
    if (c == '\n') r += "\\n";
    else if (c == '"' || c == '\\') r += std::string("\\") + c;
    else r += c;
  }
  return r + "\"";
}

}  // namespace

namespace {
// Reads a script file's steps; every line that does not read is told in
// `problems` ("LINE_NUMBER: \"LINE\": why") and then nothing is queued.
bool LoadScript(const char* path, std::vector<std::string>* problems) {
  std::string bytes;  // a regular file only: a FIFO is refused, not waited on
  if (!path || !kvos::ReadFileCapped(path, size_t{64} << 20, &bytes)) {
    problems->push_back("the file cannot be read (it must be a regular file of at most 64 MiB)");
    return false;
  }
  std::istringstream in(bytes);
  std::string line;
  std::vector<Step> steps;
  for (size_t number = 1; std::getline(in, line); ++number) {
    std::string t = Trim(line);
    if (t.empty() || t[0] == '#') continue;
    Step step;
    const std::string why = ParseLine(t, &step);
    if (why.empty()) steps.push_back(std::move(step));
    else problems->push_back("line " + std::to_string(number) + ": \"" + t + "\": " + why);
  }
  if (!problems->empty()) return false;
  std::lock_guard<std::mutex> lock(g_mutex);
  for (Step& s : steps) g_steps.push_back(std::move(s));
  return true;
}
}  // namespace

BOOL gxScriptFromEnvironment() {
  static std::once_flag once;
  static bool ok = true;
  std::call_once(once, [] {
    const char* path = std::getenv("GX_SCRIPT");
    if (!path || !*path) return;
    std::vector<std::string> problems;
    ok = LoadScript(path, &problems);
    for (const std::string& p : problems) std::fprintf(stderr, "GX_SCRIPT %s: %s\n", path, p.c_str());
    if (!ok) std::fprintf(stderr, "GX_SCRIPT %s: the script is not run\n", path);
  });
  return ok ? 1 : 0;
}

namespace gxw {
void EnsureScriptFromEnv() {
  // A program that did not check the script at its start stops at its
  // first box or dialog rather than answering it from half a script.
  if (!gxScriptFromEnvironment()) std::_Exit(GX_EXIT_INIT_FAILED);
}
}  // namespace gxw

BOOL gxScriptAdd(const char* line) {
  if (!line) return 0;
  Step step;
  if (!ParseLine(line, &step).empty()) return 0;
  std::lock_guard<std::mutex> lock(g_mutex);
  g_steps.push_back(step);
  return 1;
}

BOOL gxScriptLoadFile(const char* path) {
  std::vector<std::string> problems;
  if (LoadScript(path, &problems)) return 1;
  for (const std::string& p : problems) gxw::TraceLine("script " + std::string(path ? path : "") + ": " + p);
  return 0;
}

void gxScriptClear() {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_steps.clear();
  g_unscripted = 0;
}

size_t gxScriptPending() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_steps.size();
}

int32_t gxScriptUnscripted() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_unscripted;
}

namespace {
std::mutex g_lastBoxMutex;
uint32_t g_boxCount = 0;
std::u16string g_lastBoxText;
}  // namespace

uint32_t gxMessageBoxCount() {
  std::lock_guard<std::mutex> lock(g_lastBoxMutex);
  return g_boxCount;
}

int32_t gxLastMessageBoxText(char16_t* buffer, int32_t size) {
  std::lock_guard<std::mutex> lock(g_lastBoxMutex);
  if (buffer && size > 0) {
    const size_t n = std::min(g_lastBoxText.size(), size_t(size) - 1);
    std::copy_n(g_lastBoxText.data(), n, buffer);
    buffer[n] = 0;
  }
  return static_cast<int32_t>(std::min<size_t>(g_lastBoxText.size(), INT32_MAX));
}

int32_t gxMessageBoxHelp(HWND owner, const char16_t* text, const char16_t* title, uint32_t style, uint32_t helpId) {
  gxw::EnsureScriptFromEnv();
  uint32_t textId = GXIS_INTRESOURCE(text) ? static_cast<uint32_t>(reinterpret_cast<uintptr_t>(text)) : 0;
  std::u16string body = gxw::TextArg(text);
  {
    std::lock_guard<std::mutex> lock(g_lastBoxMutex);
    ++g_boxCount;
    g_lastBoxText = body;
  }
  std::u16string caption = title ? gxw::TextArg(title) : gxw::LoadStr(gxSysRes(), 60000);
  Step step;
  int32_t answer;
  const char* how;
  if (TakeStep("box", textId, &step)) {
    answer = step.answer;
    how = "scripted";
  } else if (gxw::OnDisplay()) {
    // On the desktop its user answers the box.
    answer = gxRunMessageBox(owner, body.c_str(), caption.c_str(), style);
    how = "user";
  } else {
    answer = DefaultButton(style);
    how = "default";
    CountUnscripted();
  }
  gxw::TraceLine("box " + std::to_string(textId) + " " + Quoted(caption) + " " + Quoted(body) + " -> " +
                 AnswerName(answer) + " (" + how + ")");
  (void)owner;
  (void)helpId;
  return answer;
}

namespace {

// Bounds a template is held to: items of one dialog, and units of one
// item's text buffer (the resource compiler refuses larger ones; a table
// that holds them anyway is not used).
constexpr uint32_t kMaxDialogItems = 1024;
constexpr int32_t kMaxTextUnits = 32768;

// The length of a zero-terminated text, or -1 when it runs past `limit`.
int32_t BoundedLength(const char16_t* text, int32_t limit) {
  if (!text) return 0;
  for (int32_t n = 0; n <= limit; ++n)
    if (!text[n]) return n;
  return -1;
}

}  // namespace

GXGENDIALOGSTR* gxLoadDialogData(HINSTANCE module, uint32_t id, int32_t* count) {
  if (count) *count = 0;
  const GXRESENTRY* e = gxFindResource(module, GXRES_DIALOG, id);
  if (!e) {
    gxw::TraceLine("dialog " + std::to_string(id) + " has no template");
    return nullptr;
  }
  const std::string name = "dialog " + std::to_string(id);
  if (!e->data || e->count == 0 || e->count > kMaxDialogItems) {
    gxw::TraceLine(name + ": template refused (" + std::to_string(e->count) + " items)");
    return nullptr;
  }
  const auto* src = static_cast<const GXRESDIALOGITEM*>(e->data);
  auto* items = static_cast<GXGENDIALOGSTR*>(std::calloc(e->count, sizeof(GXGENDIALOGSTR)));
  if (!items) return nullptr;
  const int32_t n = static_cast<int32_t>(e->count);
  for (int32_t i = 0; i < n; ++i) {
    const GXRESDIALOGITEM& r = src[i];
    GXGENDIALOGSTR& it = items[i];
    it.kind = r.kind;
    it.flags = r.flags;
    it.control = r.control;
    it.value = r.value;
    it.lower = r.lower;
    it.upper = r.upper;
    it.unitFormat = r.unitFormat;
    const char* why = nullptr;
    if (it.kind == GXDLG_KIND_COLORLIST) {
      it.colorList = static_cast<GXCOLORLISTSTR*>(std::calloc(1, sizeof(GXCOLORLISTSTR)));
      if (!it.colorList) why = "has no memory for its colour list";
    }
    if (r.entries) {
      // A list's entries are a string list of the same module, kept for
      // the run.
      int32_t entries = 0;
      it.entries = gxLoadStringArray(module, r.entries, &entries);
      it.entryCount = entries;
      if (!it.entries) why = "names a list the module does not have";
    }
    const int32_t length = BoundedLength(r.text, kMaxTextUnits);
    if (!why && (length < 0 || r.textSize < 0 || r.textSize > kMaxTextUnits || (r.textSize > 0 && length >= r.textSize)))
      why = "has a text that does not fit its size";
    if (!why && r.textSize > 0) {
      it.text = static_cast<char16_t*>(std::calloc(static_cast<size_t>(r.textSize), sizeof(char16_t)));
      if (!it.text) why = "has no memory for its text";
      else if (length > 0) std::memcpy(it.text, r.text, static_cast<size_t>(length) * sizeof(char16_t));
      it.textSize = r.textSize;
    }
    if (why) {
      gxw::TraceLine(name + ": item " + std::to_string(i) + " " + why);
      gxFreeDialogData(items, i + 1);
      return nullptr;
    }
  }
  if (count) *count = n;
  return items;
}

namespace {
// Runs the colour editor on a colour list's table; an accepted edit goes to
// the list's callback, whose table the list shows from then on, and so do
// the dialog's other lists of the same table (the old one may be gone).
// False when nothing changed.
bool EditColourList(HWND dialog, const std::string& name, GXGENDIALOGSTR* items, int32_t itemCount, int32_t index) {
  GXGENDIALOGSTR* it = &items[index];
  GXCOLORLISTSTR* list = it->kind == GXDLG_KIND_COLORLIST ? it->colorList : nullptr;
  if (!list || !list->changed) {
    gxw::TraceLine(name + "item " + std::to_string(index) + " has no colours to edit");
    return false;
  }
  GXCOLORTAB* edited = nullptr;
  int32_t count = 0;
  if (!gxEditColors(dialog, list->table, list->count, &edited, &count) || !edited) {
    gxw::TraceLine(name + "edit " + std::to_string(index) + " cancelled");
    return false;
  }
  void* taken = list->changed(edited, count, 0, list->user);
  if (!taken) {
    vmFree(edited);
    gxw::TraceLine(name + "edit " + std::to_string(index) + " not taken");
    return false;
  }
  const GXCOLORTAB* old = list->table;
  for (int32_t i = 0; i < itemCount; ++i) {
    GXGENDIALOGSTR& other = items[i];
    GXCOLORLISTSTR* l = other.kind == GXDLG_KIND_COLORLIST ? other.colorList : nullptr;
    if (!l || (l != list && l->table != old)) continue;
    l->table = static_cast<GXCOLORTAB*>(taken);
    l->count = count;
    other.entryCount = std::max(0, count - l->hidden);
    if (other.entryCount > 0) {
      other.lower = 0;
      other.upper = other.entryCount - 1;
    }
  }
  it->flags |= GXDLG_CHANGED;
  gxw::TraceLine(name + "edit " + std::to_string(index) + ": " + std::to_string(count) + " colours");
  return true;
}

// One scripted action on the dialog's items; a change reaches the
// procedure as its notification, a set on an owner-drawn item as a click.
void RunAction(HWND dialog, uint32_t id, GXGENDLGPROC proc, GXGENDIALOGSTR* items, int32_t count, intptr_t state,
               const DialogAction& a, const OwnerDrawn& drawn) {
  const std::string name = "dialog " + std::to_string(id) + ": ";
  if (a.verb == "size") {
    if (!gxSizeDialogByUser(dialog, a.points[0], a.item, static_cast<int32_t>(std::clamp<int64_t>(a.value, 0, 32768))))
      gxw::TraceLine(name + "size " + std::to_string(a.item) + " " + std::to_string(a.value) + " not done");
    return;
  }
  if (a.verb == "send" && a.item == 0 && proc) {
    // A message to the dialog window itself (a device change, say): the
    // procedure hears it with the parameters given.
    gxw::TraceLine(name + "send 0 " + std::to_string(a.points[0]));
    proc(dialog, static_cast<uint32_t>(a.points[0]), static_cast<WPARAM>(static_cast<uint32_t>(a.points[1])),
         static_cast<LPARAM>(a.points[2]));
    return;
  }
  if (a.verb == "drag" || a.verb == "send" || a.verb == "close") {
    gxw::TraceLine(name + a.verb + " not supported");
    return;
  }
  if (a.verb == "hover") {
    // The mouse rests on a control (by its id, as a button is pressed):
    // its tip shows.
    gxw::TraceLine(gxw::DlgTipShown(id, items, a.item));
    return;
  }
  if (a.verb == "press") {
    // A pressed button reaches the dialog's procedure as its command with
    // the pressed notification (5) in the high word (the state in the
    // second parameter, since no dialog window exists); without a
    // procedure there is nothing to press.
    if (!proc) {
      gxw::TraceLine(name + "press " + std::to_string(a.item) + " not supported");
      return;
    }
    gxw::TraceLine(name + "press " + std::to_string(a.item));
    constexpr uint32_t kPressed = 5;
    proc(dialog, WM_COMMAND, static_cast<WPARAM>(static_cast<uint16_t>(a.item) | (kPressed << 16)),
         static_cast<LPARAM>(state));
    return;
  }
  if (!items || a.item < 0 || a.item >= count) {
    gxw::TraceLine(name + "no item " + std::to_string(a.item));
    return;
  }
  GXGENDIALOGSTR& it = items[a.item];
  bool changed = false;
  if (gxw::DriveBrowserAction(&it, a.verb, a.value, a.text, &changed)) {
    gxw::TraceLine(name + a.verb + " " + std::to_string(a.item) + " " + (a.verb == "text" ? a.text : std::to_string(a.value)));
  } else if (a.verb == "double" || a.verb == "key") {
    // A double click or a key on a list the procedure draws.
    gxw::RunItemEvent(dialog, name, proc, items, count, state, a.item, a.verb == "key", a.value, drawn.Has(a.item));
    return;
  } else if (a.verb == "text") {
    if (!it.text || it.textSize <= 0) {
      gxw::TraceLine(name + "item " + std::to_string(a.item) + " has no text");
      return;
    }
    gxw::CopyOut(kvos::ToUtf16(a.text), it.text, it.textSize);
    it.flags |= GXDLG_CHANGED;
    changed = true;
    gxw::TraceLine(name + "text " + std::to_string(a.item) + " " + a.text);
  } else if (a.verb == "edit") {
    // The colour list's way to the colour editor.
    if (!EditColourList(dialog, name, items, count, a.item)) return;
    changed = true;
  } else if (a.verb == "pick" && it.kind == GXDLG_KIND_COLORLIST) {
    if (a.value < 0 || a.value >= it.entryCount) {
      gxw::TraceLine(name + "item " + std::to_string(a.item) + " has no colour " + std::to_string(a.value));
      return;
    }
    changed = it.value != a.value;
    if (changed) it.flags |= GXDLG_CHANGED;
    it.value = a.value;
    gxw::TraceLine(name + "pick " + std::to_string(a.item) + " " + std::to_string(a.value));
  } else if (a.verb == "pick" && HasPositionList(it)) {
    // An entry of the drop-down list: the value becomes its position.
    if (!it.entries || a.value < 0 || a.value >= it.entryCount) {
      gxw::TraceLine(name + "item " + std::to_string(a.item) + " has no entry " + std::to_string(a.value));
      return;
    }
    const int16_t position = PositionAt(it, static_cast<int32_t>(a.value));
    changed = it.value != position;
    if (changed) it.flags |= GXDLG_CHANGED;
    it.value = position;
    ListChoices::Choose(&it, static_cast<int32_t>(a.value));
    gxw::TraceLine(name + "pick " + std::to_string(a.item) + " " + std::to_string(a.value));
  } else {
    changed = it.value != a.value;
    if (changed) it.flags |= GXDLG_CHANGED;
    it.value = a.value;
    gxw::TraceLine(name + a.verb + " " + std::to_string(a.item) + " " + std::to_string(a.value));
  }
  if (!proc) return;
  GXDLGNOTIFYSTR n{};
  n.items = items;
  n.count = count;
  n.item = a.item;
  n.control = it.control;
  n.state = state;
  if (drawn.Has(a.item)) {
    const uint64_t packed = static_cast<uint64_t>(a.value);
    n.point = POINT{static_cast<int32_t>(packed & 0xFFFF), static_cast<int32_t>((packed >> 16) & 0xFFFF)};
    proc(dialog, GXDLG_POINTER, static_cast<WPARAM>(static_cast<uint32_t>(it.control)), reinterpret_cast<LPARAM>(&n));
  } else if (changed) {
    proc(dialog, GXDLG_ITEMCHANGED, static_cast<WPARAM>(a.item), reinterpret_cast<LPARAM>(&n));
  }
}
}  // namespace

namespace {
// A list's columns as the dialog lays them out, one trace line a list.
void TraceColumns(uint32_t id, const GXGENDIALOGSTR* items, int32_t count) {
  std::lock_guard<std::mutex> lock(g_mutex);
  for (int32_t i = 0; items && i < count; ++i) {
    const auto found = g_looks.find(&items[i]);
    if (found == g_looks.end() || found->second.columns <= 0) continue;
    const ItemLooks& l = found->second;
    std::string line = "dialog " + std::to_string(id) + ": item " + std::to_string(i) + " columns";
    for (int32_t c = 0; c < l.columns; ++c)
      line += " \"" + kvos::ToUtf8(l.headings[c] ? l.headings[c] : u"") + "\" " + std::to_string(l.widths[c]);
    gxw::TraceLine(line);
  }
}
}  // namespace

BOOL gxListViewSetHeadings(GXGENDIALOGSTR* list, const char16_t* const* headings, const int32_t* widths,
                           int32_t count) {
  if (!list || !headings || !widths || count < 1 || count > kMaxListColumns) return 0;
  std::lock_guard<std::mutex> lock(g_mutex);
  ItemLooks& l = g_looks[list];
  l.headings = headings;
  l.widths = widths;
  l.columns = count;
  return 1;
}

int32_t gxListViewGetColumns(const GXGENDIALOGSTR* list, const char16_t* const** headings, const int32_t** widths) {
  std::lock_guard<std::mutex> lock(g_mutex);
  const auto found = g_looks.find(list);
  if (found == g_looks.end() || found->second.columns <= 0) return 0;
  if (headings) *headings = found->second.headings;
  if (widths) *widths = found->second.widths;
  return found->second.columns;
}

BOOL gxDlgSetItemFont(GXGENDIALOGSTR* item, HFONT font) {
  if (!item) return 0;
  std::lock_guard<std::mutex> lock(g_mutex);
  g_looks[item].font = font;
  return 1;
}

HFONT gxDlgGetItemFont(const GXGENDIALOGSTR* item) {
  std::lock_guard<std::mutex> lock(g_mutex);
  const auto found = g_looks.find(item);
  return found == g_looks.end() ? nullptr : found->second.font;
}

void gxTestSetDialogShownHook(GXDIALOGSHOWNHOOK hook, void* user) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_shownHook = hook;
  g_shownUser = user;
}

namespace {
// The modal dialogs running on this thread, innermost last. A modal dialog
// of the headless model has no window: its procedure hears it through a
// null handle, and gxGenEndDialog on that handle ends the innermost run.
struct ModalRun {
  uint32_t id = 0;
  bool ended = false;
  int32_t result = 0;
  // What the procedure's calls on the null handle act on, once the dialog
  // has its items shown.
  GXDLGPROCARGS args{};
  OwnerDrawn* drawn = nullptr;
  ListChoices* choices = nullptr;
  std::u16string title;
  std::map<int32_t, RECT> rects;  // controls placed by gxMoveDlgItemEx
};
thread_local std::vector<ModalRun*> t_modal;

// Keeps a run on the stack for as long as the dialog is open.
class ModalScope {
 public:
  explicit ModalScope(uint32_t id) { run_.id = id; t_modal.push_back(&run_); }
  void Attach(GXDLGPROCARGS args, OwnerDrawn* drawn, ListChoices* choices) {
    run_.args = args;
    run_.drawn = drawn;
    run_.choices = choices;
  }
  ~ModalScope() { t_modal.erase(std::remove(t_modal.begin(), t_modal.end(), &run_), t_modal.end()); }
  ModalScope(const ModalScope&) = delete;
  ModalScope& operator=(const ModalScope&) = delete;
  // When the procedure ended the dialog: says so and gives its result.
  bool Ended(int32_t* result) const {
    if (!run_.ended) return false;
    gxw::TraceLine("dialog " + std::to_string(run_.id) + " -> " + std::to_string(run_.result) +
                   " (ended by its procedure)");
    *result = run_.result;
    return true;
  }

 private:
  ModalRun run_;
};
}  // namespace

LRESULT gxDefDialogProc(HWND, uint32_t message, WPARAM wParam, LPARAM) {
  if (message != WM_COMMAND) return 0;
  const int32_t control = LOWORD(wParam);
  return control == 1 || control == 2 ? 1 : 0;
}

namespace {
// The commands a modal dialog posted itself, each to its procedure in
// turn, the dialog shown again after each; true when one ended it.
bool RunPosted(GXGENDLGPROC proc, GXGENDIALOGSTR* items, intptr_t state, ListChoices& choices, OwnerDrawn& drawn,
               const ModalScope& modal, int32_t* ended) {
  WPARAM command = 0;
  while (proc && items && gxw::TakePostedCommand(items, &command)) {
    proc(HWND(), WM_COMMAND, command, static_cast<LPARAM>(state));
    if (modal.Ended(ended)) return true;
    choices.Refresh();
    drawn.Draw();
    if (modal.Ended(ended)) return true;
  }
  return false;
}
}  // namespace

namespace {
// A data-driven dialog on the desktop that no script answers: a window of
// its own laid out from its template (gxwin/dlgform.h), run in the
// library's modal loop until its user presses OK or Cancel or its
// procedure ends it. The procedure hears it as it hears a scripted run:
// through the null handle, a change of an item as GXDLG_ITEMCHANGED, a
// button as its command with the pressed notification (5).
struct UserRun {
  uint32_t id = 0;
  GXDLGFORM* form = nullptr;
  GXGENDLGPROC proc = nullptr;
  GXGENDIALOGSTR* items = nullptr;
  int32_t count = 0;
  intptr_t state = 0;
  const ModalScope* modal = nullptr;
  ListChoices* choices = nullptr;
  OwnerDrawn* drawn = nullptr;
  bool busy = false;  // the procedure is being told: controls it changes are not news
  bool ended = false;  // ended by its user or its procedure, with this result
  int32_t result = 0;
};

void End(HWND window, UserRun* run, int32_t result) {
  run->ended = true;
  run->result = result;
  gxEndDialog(window, result);
}

// What the procedure did to the items shows; an end it asked for ends the
// window's loop.
void AfterProcedure(HWND window, UserRun* run) {
  int32_t result = 0;
  if (run->modal->Ended(&result)) {
    End(window, run, result);
    return;
  }
  run->choices->Refresh();
  run->drawn->Draw();
  run->busy = true;
  gxFormShowItems(window, run->form, run->items, run->count);
  // What the procedure drew shows in its items' areas.
  for (int32_t i = 0; i < run->form->dialog.count; ++i) {
    if (run->form->placed[i].role != GX_FORM_PICTURE) continue;
    int32_t n = 0;
    const HWND* children = gxGetChildren(window, &n);
    for (int32_t k = 0; k < n; ++k)
      if (gxGetWindowId(children[k]) == run->form->dialog.controls[i].id) {
        SetProp(children[k], u"GXFormPicture",
                reinterpret_cast<intptr_t>(run->drawn->ContextOf(run->form->placed[i].item)));
        InvalidateRect(children[k], nullptr, 0);
      }
  }
  if (!t_modal.empty() && !t_modal.back()->title.empty()) SetWindowText(window, t_modal.back()->title.c_str());
  // A procedure that places its own controls (and sizes its dialog) does so
  // on the window too.
  if (!t_modal.empty() && !t_modal.back()->rects.empty()) {
    for (const auto& [control, at] : t_modal.back()->rects) {
      const GXDLGTEMPLATE& t = run->form->dialog;
      for (int32_t i = 0; i < t.count; ++i) {
        const int32_t item = run->form->placed[i].item;
        const bool its = run->form->placed[i].role != GX_FORM_LABEL && item >= 0 && item < run->count &&
                         run->items[item].control == control;
        if (!its && !(item < 0 && t.controls[i].id == control)) continue;
        int32_t n = 0;
        const HWND* children = gxGetChildren(window, &n);
        for (int32_t k = 0; k < n; ++k)
          if (gxGetWindowId(children[k]) == t.controls[i].id)
            MoveWindow(children[k], at.left, at.top, at.right - at.left, at.bottom - at.top, 1);
        break;
      }
    }
    RECT size{};
    if (gxGetDialogRect(HWND(), &size) && size.right > size.left && size.bottom > size.top) {
      RECT at{};
      GetWindowRect(window, &at);
      MoveWindow(window, at.left, at.top, size.right - size.left, size.bottom - size.top, 1);
    }
  }
  run->busy = false;
}

// The controls read back into the items; the procedure hears each item
// whose value changed.
void TakeAndTell(HWND window, UserRun* run) {
  std::vector<int64_t> before(static_cast<size_t>(run->count));
  std::vector<std::u16string> texts(static_cast<size_t>(run->count));
  for (int32_t i = 0; i < run->count; ++i) {
    before[static_cast<size_t>(i)] = run->items[i].value;
    if (run->items[i].text) texts[static_cast<size_t>(i)] = run->items[i].text;
  }
  gxFormTakeItems(window, run->form, run->items, run->count);
  for (int32_t i = 0; i < run->count && run->proc; ++i) {
    const GXGENDIALOGSTR& it = run->items[i];
    if (it.value == before[static_cast<size_t>(i)] && (!it.text || texts[static_cast<size_t>(i)] == it.text)) continue;
    gxw::TraceLine("dialog " + std::to_string(run->id) + ": item " + std::to_string(i) + " changed by its user");
    GXDLGNOTIFYSTR n{};
    n.items = run->items;
    n.count = run->count;
    n.item = i;
    n.control = it.control;
    n.state = run->state;
    run->proc(HWND(), GXDLG_ITEMCHANGED, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&n));
    int32_t result = 0;
    if (run->modal->Ended(&result)) {
      End(window, run, result);
      return;
    }
  }
}

// OK with a number field its user left unreadable or out of its bounds:
// the box says what the field takes, the field gets the keyboard and the
// dialog stays open for the correction. False when every field is good.
bool RefusedNumber(HWND window, UserRun* run) {
  char16_t say[256] = {};
  const int32_t bad = gxFormCheckNumbers(window, run->form, run->items, run->count, say, 256);
  if (!bad) return false;
  gxw::TraceLine("dialog " + std::to_string(run->id) + ": OK refused, control " + std::to_string(bad) +
                 " holds no number it takes");
  char16_t title[128] = {};
  GetWindowText(window, title, 128);
  gxRunMessageBox(window, say, title, MB_OK | MB_ICONWARNING);
  int32_t n = 0;
  const HWND* children = gxGetChildren(window, &n);
  for (int32_t k = 0; children && k < n; ++k)
    if (gxGetWindowId(children[k]) == bad) {
      SetFocus(children[k]);
      SendMessage(children[k], GX_EM_SETSEL, 0, static_cast<LPARAM>(-1));
    }
  return true;
}

// A radio button clicked: a procedure that answers a choice's buttons as
// commands (the choice's control for its first value, the next ids for
// the next ones, as a script presses them) hears the press too, unless
// one of those ids is another item's control.
void PressChoice(HWND window, UserRun* run, int32_t control) {
  const GXDLGTEMPLATE& t = run->form->dialog;
  int32_t item = -1;
  int64_t choice = 0;
  for (int32_t i = 0; i < t.count; ++i)
    if (t.controls[i].id == control && run->form->placed[i].role == GX_FORM_RADIO) {
      item = run->form->placed[i].item;
      choice = run->form->placed[i].choice;
    }
  if (item < 0 || item >= run->count || !run->proc) return;
  const GXGENDIALOGSTR& it = run->items[item];
  const int64_t first = it.control, last = it.control + std::max<int64_t>(it.upper - it.lower, 0);
  if (it.control <= 0 || choice < it.lower || last > 0xFFFF) return;
  for (int32_t i = 0; i < run->count; ++i)
    if (i != item && run->items[i].control >= first && run->items[i].control <= last) return;
  const int64_t command = first + (choice - it.lower);
  gxw::TraceLine("dialog " + std::to_string(run->id) + ": press " + std::to_string(command) + " by its user");
  constexpr uint32_t kPressed = 5;
  run->proc(HWND(), WM_COMMAND, static_cast<WPARAM>(static_cast<uint16_t>(command) | (kPressed << 16)),
            static_cast<LPARAM>(run->state));
  int32_t result = 0;
  if (run->modal->Ended(&result)) End(window, run, result);
}

LRESULT UserRunProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
  auto* run = reinterpret_cast<UserRun*>(gxGetWindowData(window, GX_DWL_USER));
  if (message == WM_INITDIALOG) {
    gxSetWindowData(window, GX_DWL_USER, lParam);
    return 0;
  }
  if (!run) return 0;
  if (message == WM_CLOSE) {
    End(window, run, 0);
    return 1;
  }
  if (message == WM_DRAWITEM)
    return gxFormDrawItem(window, run->form, run->items, run->count, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
  if (message != WM_COMMAND || run->busy) return 0;
  const int32_t control = LOWORD(wParam);
  const uint32_t code = HIWORD(wParam);
  if (control == IDOK || control == IDCANCEL) {
    if (code != BN_CLICKED) return 0;
    if (control == IDOK && RefusedNumber(window, run)) return 1;
    if (control == IDOK) TakeAndTell(window, run);
    if (!run->ended) End(window, run, control == IDOK ? 1 : 0);
    return 1;
  }
  // Which control of the form it was.
  int32_t role = 0;
  for (int32_t i = 0; i < run->form->dialog.count; ++i)
    if (run->form->dialog.controls[i].id == control) role = run->form->placed[i].role;
  constexpr uint32_t kSelectionChanged = 1;  // LBN_SELCHANGE and CBN_SELCHANGE
  if (role == GX_FORM_BUTTON && code == BN_CLICKED) {
    // A button of the dialog: what was typed so far reaches the items
    // first, then the procedure hears the press.
    TakeAndTell(window, run);
    if (run->ended || !run->proc) return 1;
    gxw::TraceLine("dialog " + std::to_string(run->id) + ": press " + std::to_string(control) + " by its user");
    constexpr uint32_t kPressed = 5;
    run->proc(HWND(), WM_COMMAND, static_cast<WPARAM>(static_cast<uint16_t>(control) | (kPressed << 16)),
              static_cast<LPARAM>(run->state));
    AfterProcedure(window, run);
    return 1;
  }
  if (role == GX_FORM_PICTURE && code == BN_CLICKED) {
    // A click on an item the procedure draws: the procedure hears the
    // point (as a scripted set of the item does).
    int32_t item = -1;
    for (int32_t i = 0; i < run->form->dialog.count; ++i)
      if (run->form->dialog.controls[i].id == control) item = run->form->placed[i].item;
    if (item < 0 || item >= run->count || !run->proc) return 1;
    HWND picture;
    picture.id = static_cast<uint32_t>(lParam);
    const uint32_t point = static_cast<uint32_t>(GetProp(picture, u"GXFormPoint"));
    GXDLGNOTIFYSTR n{};
    n.items = run->items;
    n.count = run->count;
    n.item = item;
    n.control = run->items[item].control;
    n.state = run->state;
    n.point = POINT{static_cast<int32_t>(point & 0xFFFF), static_cast<int32_t>(point >> 16)};
    gxw::TraceLine("dialog " + std::to_string(run->id) + ": item " + std::to_string(item) + " clicked by its user at " +
                   std::to_string(n.point.x) + "," + std::to_string(n.point.y));
    run->proc(HWND(), GXDLG_POINTER, static_cast<WPARAM>(static_cast<uint32_t>(n.control)), reinterpret_cast<LPARAM>(&n));
    AfterProcedure(window, run);
    return 1;
  }
  if (((role == GX_FORM_VALUE || role == GX_FORM_RADIO) && code == BN_CLICKED) ||
      (role == GX_FORM_VALUE && code == kSelectionChanged)) {
    TakeAndTell(window, run);
    if (!run->ended && role == GX_FORM_RADIO) PressChoice(window, run, control);
    if (!run->ended) AfterProcedure(window, run);
    return 1;
  }
  return 0;
}

// Runs the dialog's window for its user; false when it has none (no
// template to lay out, no window), and the dialog goes on as unanswered.
bool RunForUser(HINSTANCE module, uint32_t id, HWND owner, UserRun* run, int32_t* result) {
  run->form = gxLayoutDialogData(module, id);
  if (!run->form) return false;
  HWND window = gxCreateDialogIndirect(module, &run->form->dialog, HWND(), UserRunProc,
                                       reinterpret_cast<LPARAM>(run), 0);
  if (!window) {
    gxFreeDialogForm(run->form);
    run->form = nullptr;
    return false;
  }
  AfterProcedure(window, run);
  // Centred on the owner's top-level window (on the display without one).
  HWND top = owner;
  while (top && GetParent(top)) top = GetParent(top);
  RECT over{}, at{};
  GetWindowRect(window, &at);
  if (!(top && gxGetScreenRect(top, &over))) gxGetDisplayRect(HWND(), nullptr, &over);
  const int32_t w = at.right - at.left, h = at.bottom - at.top;
  MoveWindow(window, std::max<int32_t>(over.left + (over.right - over.left - w) / 2, 0),
             std::max<int32_t>(over.top + (over.bottom - over.top - h) / 2, 0), w, h, 0);
  gxw::TraceLine("dialog " + std::to_string(id) + ": a window for its user");
  if (!run->ended) gxRunModalDialog(window, owner);
  if (IsWindow(window)) DestroyWindow(window);
  gxFreeDialogForm(run->form);
  run->form = nullptr;
  // A loop that ended with nobody there (or for a quit request) is a cancel.
  *result = run->ended ? run->result : 0;
  gxw::TraceLine("dialog " + std::to_string(id) + " -> " + std::to_string(*result) + " (by its user)");
  return true;
}
}  // namespace

int32_t gxGenDialogBox(HINSTANCE module, uint32_t id, HWND owner, GXGENDLGPROC proc, GXGENDIALOGSTR* items,
                       int32_t count, intptr_t state) {
  gxw::EnsureScriptFromEnv();
  ModalScope modal(id);
  int32_t ended = 0;
  OwnerDrawn drawn(id, GXDLGPROCARGS{proc, items, count, state});
  ListChoices choices(items, count);
  modal.Attach(GXDLGPROCARGS{proc, items, count, state}, &drawn, &choices);
  gxw::DialogWindowOpens(items);
  // A procedure that asked for it hears the dialog open before it shows.
  if (proc && items && gxw::DialogWantsInit(items)) {
    proc(HWND(), WM_INITDIALOG, 0, static_cast<LPARAM>(state));
    if (modal.Ended(&ended)) return ended;
    choices.Refresh();
  }
  drawn.Draw();  // as the dialog opens
  if (modal.Ended(&ended)) return ended;
  TraceColumns(id, items, count);
  GXDIALOGSHOWNHOOK shown = nullptr;
  void* shownUser = nullptr;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    shown = g_shownHook;
    shownUser = g_shownUser;
  }
  if (shown) shown(id, items, count, shownUser);
  // What it posted itself as it opened comes before its user.
  if (RunPosted(proc, items, state, choices, drawn, modal, &ended)) return ended;
  Step step;
  if (!TakeStep("dialog", id, &step)) {
    // On the desktop its user answers it in a window.
    if (gxOnDisplay()) {
      // A file dialog's items are answered in the file dialog's window.
      int32_t asFile = 0;
      if (gxw::RunFileDialogItems(module, id, owner, proc, items, count, state, &asFile)) {
        if (modal.Ended(&ended)) return ended;
        return asFile;
      }
      UserRun run;
      run.id = id;
      run.proc = proc;
      run.items = items;
      run.count = count;
      run.state = state;
      run.modal = &modal;
      run.choices = &choices;
      run.drawn = &drawn;
      int32_t result = 0;
      if (RunForUser(module, id, owner, &run, &result)) return result;
    }
    // As a message box takes its default button, an unscripted dialog takes
    // its own: OK, with the values it was opened with.
    CountUnscripted();
    gxw::TraceLine("dialog " + std::to_string(id) + " -> OK (default)");
    return 1;
  }
  for (const DialogAction& a : step.actions) {
    RunAction(HWND(), id, proc, items, count, state, a, drawn);
    // A procedure that ended the dialog closed it: the rest of the step
    // has nothing left to act on.
    if (modal.Ended(&ended)) return ended;
    choices.Refresh();
    drawn.Draw();  // the dialog shows what the action changed
    if (modal.Ended(&ended)) return ended;
    if (RunPosted(proc, items, state, choices, drawn, modal, &ended)) return ended;
  }
  gxw::TraceLine("dialog " + std::to_string(id) + " -> " + (step.answer ? "OK" : "Cancel") + " (scripted)");
  return step.answer;
}

namespace {

int32_t TakeWindowDialogStep(uint32_t id, GXDLGSCRIPTACTION* actions, int32_t capacity, int32_t* count,
                             int32_t* answer, bool own) {
  gxw::EnsureScriptFromEnv();
  if (count) *count = 0;
  if (answer) *answer = 1;
  Step step;
  if (!TakeStep("dialog", id, &step, own)) {
    if (own) return 0;  // nobody needs to answer such a dialog
    CountUnscripted();
    gxw::TraceLine("dialog " + std::to_string(id) + " -> OK (default)");
    return 0;
  }
  int32_t n = 0;
  for (const DialogAction& a : step.actions) {
    if (!actions || n >= capacity) break;
    GXDLGSCRIPTACTION& out = actions[n++];
    out = GXDLGSCRIPTACTION{};
    gxw::CopyOut(kvos::ToUtf16(a.verb), out.verb, 8);
    out.item = a.item;
    out.value = a.value;
    for (int i = 0; i < 4; ++i) out.points[i] = a.points[i];
    gxw::CopyOut(kvos::ToUtf16(a.text), out.text, 261);
  }
  if (count) *count = n;
  if (answer) *answer = step.answer;
  gxw::TraceLine("dialog " + std::to_string(id) + " -> " + (step.answer == 0 ? "Cancel" : "OK") + " (scripted)");
  return 1;
}

}  // namespace

int32_t gxTakeWindowDialogStep(uint32_t id, GXDLGSCRIPTACTION* actions, int32_t capacity, int32_t* count,
                               int32_t* answer) {
  return TakeWindowDialogStep(id, actions, capacity, count, answer, false);
}

int32_t gxTakeOwnDialogStep(uint32_t id, GXDLGSCRIPTACTION* actions, int32_t capacity, int32_t* count,
                            int32_t* answer) {
  return TakeWindowDialogStep(id, actions, capacity, count, answer, true);
}

BOOL gxDialogAnsweredByDefault(uint32_t id) {
  gxw::EnsureScriptFromEnv();
  std::lock_guard<std::mutex> lock(g_mutex);
  for (const Step& s : g_steps)
    if (s.kind == "dialog" && (s.anyId || s.id == id)) return 0;
  return 1;
}

int32_t gxDlgListIndex(const GXGENDIALOGSTR* item) {
  std::lock_guard<std::mutex> lock(g_mutex);
  for (const ListChoice& c : g_choices)
    if (c.item == item) return c.index;
  return -1;
}

void gxTestSetDrawnItemHook(GXDRAWNITEMHOOK hook, void* user) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_drawnHook = hook;
  g_drawnUser = user;
}

void gxTestSetColorListHook(GXDRAWNITEMHOOK hook, void* user) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_colourListHook = hook;
  g_colourListUser = user;
}

void gxFreeDialogData(GXGENDIALOGSTR* items, int32_t count) {
  if (!items) return;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    for (int32_t i = 0; i < count; ++i) g_looks.erase(&items[i]);
  }
  gxw::ForgetDlgFocus(items);
  gxw::ForgetDlgTips(items);
  gxw::ForgetDriveBrowsers(items, count);
  gxw::ForgetDlgEntryLooks(items, count);
  gxw::ForgetDialogWindow(items);
  for (int32_t i = 0; i < count; ++i) {
    std::free(items[i].text);
    std::free(items[i].colorList);
  }
  std::free(items);
}

// ---------------------------------------------------------------------------
// Modeless dialogs: a window of the library's own class per dialog, alive
// until its procedure ends it or the window is destroyed.

namespace {

constexpr char16_t kModelessClass[] = u"GXGENMODELESS";
constexpr int32_t kModelessWidth = 420, kModelessHeight = 300;

struct Modeless {
  HWND window;
  uint32_t id;
  GXGENDLGPROC proc;
  GXGENDIALOGSTR* items;
  int32_t count;
  intptr_t state;
  OwnerDrawn* drawn;
  ListChoices* choices;
  bool closing;
  std::map<int32_t, RECT> rects;  // controls placed by gxMoveDlgItemEx
  GXDLGFORM* form = nullptr;      // its controls, when its user answers it in a window
};
std::vector<Modeless*> g_modeless;  // the thread that runs the dialogs

Modeless* FindModeless(HWND window) {
  for (Modeless* m : g_modeless)
    if (m->window == window) return m;
  return nullptr;
}

// The end of a modeless dialog: its procedure hears it is closing (1139)
// once, then its window goes.
void CloseModeless(Modeless* m) {
  if (m->closing) return;
  m->closing = true;
  gxw::TraceLine("dialog " + std::to_string(m->id) + " closes");
  if (m->proc) m->proc(m->window, GXDLG_CLOSING, 0, static_cast<LPARAM>(m->state));
  DestroyWindow(m->window);
}

// A command to the dialog: control 1 or 2 answered nonzero ends it.
LRESULT ModelessCommand(Modeless* m, WPARAM wParam) {
  const int32_t control = LOWORD(wParam);
  const GXGENDLGPROC proc = m->proc ? m->proc : gxDefDialogProc;
  const LRESULT r = proc(m->window, WM_COMMAND, wParam, static_cast<LPARAM>(m->state));
  if ((control == 1 || control == 2) && r) CloseModeless(m);
  return r;
}

void RunModelessStep(Modeless* m, const Step& step) {
  const HWND window = m->window;
  for (const DialogAction& a : step.actions) {
    RunAction(window, m->id, m->proc, m->items, m->count, m->state, a, *m->drawn);
    if (!IsWindow(window) || !FindModeless(window)) return;  // the procedure ended it
    m->choices->Refresh();
    m->drawn->Draw();
  }
  // "ok" and "cancel" press the dialog's controls 1 and 2.
  if (step.answer >= 0) {
    constexpr uint32_t kPressed = 5;
    ModelessCommand(m, static_cast<WPARAM>((step.answer ? 1u : 2u) | (kPressed << 16)));
  }
}

LRESULT ModelessProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
  Modeless* m = FindModeless(window);
  if (!m) return DefWindowProc(window, message, wParam, lParam);
  switch (message) {
    case WM_COMMAND:
      return ModelessCommand(m, wParam);
    case WM_DESTROY: {
      if (!m->closing) {
        m->closing = true;
        if (m->proc) m->proc(window, GXDLG_CLOSING, 0, static_cast<LPARAM>(m->state));
      }
      g_modeless.erase(std::remove(g_modeless.begin(), g_modeless.end(), m), g_modeless.end());
      delete m->drawn;
      delete m->choices;
      gxFreeDialogForm(m->form);
      delete m;
      return 0;
    }
    default:
      // Other messages (the program's own) go to the procedure as they come.
      if (message >= WM_USER && m->proc) return m->proc(window, message, wParam, lParam);
      return DefWindowProc(window, message, wParam, lParam);
  }
}

// A modeless dialog its user answers: the window laid out from its
// template. The controls are read back into the items before a command
// reaches the procedure, and what the procedure changed shows after it;
// Escape and the close box close the dialog.
LRESULT ModelessFormProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
  Modeless* m = FindModeless(window);
  if (!m || !m->form) return 0;
  switch (message) {
    case WM_CLOSE:
      CloseModeless(m);
      return 1;
    case WM_DRAWITEM:
      return gxFormDrawItem(window, m->form, m->items, m->count, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
    case WM_COMMAND: {
      const int32_t control = LOWORD(wParam);
      if (HIWORD(wParam) != BN_CLICKED) return 0;
      constexpr uint32_t kPressed = 5;
      if (control == IDCANCEL) {
        // Escape or Cancel: the procedure hears it, and the dialog closes.
        ModelessCommand(m, static_cast<WPARAM>(IDCANCEL | (kPressed << 16)));
        if (IsWindow(window) && FindModeless(window) == m) CloseModeless(m);
        return 1;
      }
      gxFormTakeItems(window, m->form, m->items, m->count);
      ModelessCommand(m, static_cast<WPARAM>(static_cast<uint16_t>(control) | (kPressed << 16)));
      if (IsWindow(window) && FindModeless(window) == m) gxFormShowItems(window, m->form, m->items, m->count);
      return 1;
    }
    case WM_DESTROY:
      return ModelessProc(window, message, wParam, lParam);
    default:
      if (message >= WM_USER && m->proc) return m->proc(window, message, wParam, lParam);
      return 0;
  }
}

}  // namespace

HWND gxGenCreateDialog(HINSTANCE module, uint32_t id, HWND owner, GXGENDLGPROC proc, GXGENDIALOGSTR* items,
                       int32_t count, intptr_t state) {
  (void)owner;
  gxw::EnsureScriptFromEnv();
  if (!gxClassExists(kModelessClass)) {
    GXWNDCLASS cls{};
    cls.proc = ModelessProc;
    cls.instance = module;
    cls.className = kModelessClass;
    if (!gxRegisterClass(&cls)) return HWND();
  }
  auto* m = new (std::nothrow) Modeless{};
  if (!m) return HWND();
  const RECT rect{0, 0, kModelessWidth, kModelessHeight};
  m->id = id;
  m->proc = proc;
  m->items = items;
  m->count = count;
  m->state = state;
  m->drawn = new (std::nothrow) OwnerDrawn(id, GXDLGPROCARGS{proc, items, count, state});
  m->choices = new (std::nothrow) ListChoices(items, count);
  if (!m->drawn || !m->choices) {
    delete m->drawn;
    delete m->choices;
    delete m;
    return HWND();
  }
  // On the desktop with no script to answer it, its user does, in a
  // window laid out from its template; else the library's own window.
  if (gxOnDisplay() && gxDialogAnsweredByDefault(id)) m->form = gxLayoutDialogData(module, id);
  if (m->form) {
    m->window = gxCreateDialogIndirect(module, &m->form->dialog, HWND(), ModelessFormProc, 0, 0);
    if (m->window) {
      gxFormShowItems(m->window, m->form, items, count);
      ShowWindow(m->window, SW_SHOW);
    } else {
      gxFreeDialogForm(m->form);
      m->form = nullptr;
    }
  }
  if (!m->window) m->window = gxCreateWindow(kModelessClass, u"", WS_VISIBLE, &rect, HWND(), 0, module, nullptr);
  if (!m->window) {
    delete m->drawn;
    delete m->choices;
    delete m;
    return HWND();
  }
  g_modeless.push_back(m);
  gxw::TraceLine("dialog " + std::to_string(id) + " opens modeless");
  const HWND window = m->window;
  if (proc) proc(window, GXDLG_SHOWN, 0, static_cast<LPARAM>(state));
  if (!IsWindow(window) || !FindModeless(window)) return HWND();
  m->drawn->Draw();
  // A step queued for the dialog is its user's first actions.
  Step step;
  if (TakeStep("dialog", id, &step)) RunModelessStep(m, step);
  return window;
}

BOOL gxGenEndDialog(HWND dialog, int32_t result) {
  if (Modeless* m = FindModeless(dialog)) {
    CloseModeless(m);
    return 1;
  }
  // The file dialog's window, which its hook knows by its handle.
  if (dialog && gxw::EndFileDialogWindow(dialog, result)) return 1;
  // The innermost modal dialog, which its procedure knows by the null
  // handle; once ended it stays ended with its first result.
  if (dialog || t_modal.empty()) return 0;
  ModalRun* run = t_modal.back();
  if (run->ended) return 0;
  run->ended = true;
  run->result = result;
  return 1;
}

bool gxw::InnermostModalEnded(int32_t* result) {
  if (t_modal.empty() || !t_modal.back()->ended) return false;
  if (result) *result = t_modal.back()->result;
  return true;
}

BOOL gxIsModelessDialog(HWND dialog) { return FindModeless(dialog) ? 1 : 0; }

BOOL gxTestDialogActions(HWND dialog, const char* actions) {
  Modeless* m = FindModeless(dialog);
  if (!m || !actions) return 0;
  Step step;
  step.kind = "dialog";
  step.id = m->id;
  if (!ParseActions(actions, &step, false).empty()) return 0;
  RunModelessStep(m, step);
  return 1;
}

// ---------------------------------------------------------------------------
// Acting on a running dialog's controls by its handle.

namespace {

struct DialogView {
  HWND window;  // a modeless dialog's window; none for a modal one
  uint32_t id;
  GXDLGPROCARGS args;
  OwnerDrawn* drawn;
  ListChoices* choices;
  std::map<int32_t, RECT>* rects;
  std::u16string* title;  // a modal dialog's
};

bool FindView(HWND dialog, DialogView* out) {
  if (Modeless* m = FindModeless(dialog)) {
    *out = DialogView{m->window, m->id, GXDLGPROCARGS{m->proc, m->items, m->count, m->state}, m->drawn, m->choices,
                      &m->rects, nullptr};
    return true;
  }
  if (dialog || t_modal.empty()) return false;
  ModalRun* run = t_modal.back();
  if (!run->drawn || !run->choices) return false;  // not shown yet
  *out = DialogView{HWND(), run->id, run->args, run->drawn, run->choices, &run->rects, &run->title};
  return true;
}

}  // namespace

bool gxw::FindRunningDialog(HWND dialog, RunningDialog* out) {
  DialogView v{};
  if (!out || !FindView(dialog, &v)) return false;
  *out = RunningDialog{v.id, v.args.proc, v.args.items, v.args.count, v.args.state, v.window};
  return true;
}

namespace {

// The item of a control, or -1.
int32_t ItemOf(const DialogView& v, int32_t control);

}  // namespace

bool gxw::RunningDialogItems(HWND dialog, GXGENDIALOGSTR** items, int32_t* count, uint32_t* id) {
  DialogView v{};
  if (!FindView(dialog, &v)) return false;
  *items = v.args.items;
  *count = v.args.count;
  *id = v.id;
  return v.args.items != nullptr;
}

namespace {

int32_t ItemOf(const DialogView& v, int32_t control) {
  for (int32_t i = 0; v.args.items && i < v.args.count; ++i)
    if (v.args.items[i].control == control) return i;
  return -1;
}

// The size an item is drawn at, at 0,0 (empty for items drawn by nobody).
RECT DrawnRect(const DialogView& v, int32_t item) {
  const GXGENDIALOGSTR& it = v.args.items[item];
  if (it.kind == GXDLG_OWNERDRAWN) return RECT{0, 0, std::max(it.lower, 0), std::max(it.upper, 0)};
  if (const int32_t height = v.drawn->EntryHeight(item)) {
    const int32_t rows = std::clamp(it.entryCount, 0, int32_t{GXDLG_OWNERLISTROWS});
    return RECT{0, 0, GXDLG_OWNERLISTWIDTH, rows * height};
  }
  if (it.kind == GXDLG_KIND_COLORLIST && it.colorList) {
    const int32_t rows = std::clamp(it.entryCount, 0, int32_t{GXDLG_COLORLISTROWS});
    return RECT{0, 0, GXDLG_COLORLISTWIDTH, rows * GXDLG_COLORROW};
  }
  return RECT{0, 0, 0, 0};
}

}  // namespace

BOOL SetWindowTextW(HWND window, const char16_t* text) {
  DialogView v{};
  if (!window && FindView(window, &v) && v.title) {
    *v.title = text ? text : u"";
    gxw::TraceLine("dialog " + std::to_string(v.id) + ": title " + Quoted(*v.title));
    return 1;
  }
  return SetWindowText(window, text);
}

int32_t GetWindowTextW(HWND window, char16_t* buffer, int32_t size) {
  DialogView v{};
  if (!window && FindView(window, &v) && v.title) return gxw::CopyOut(*v.title, buffer, size);
  if (!window) return gxw::CopyOut(u"", buffer, size);
  return GetWindowText(window, buffer, size);
}

BOOL gxCheckRadioButton(HWND dialog, int32_t first, int32_t last, int32_t checked) {
  DialogView v{};
  if (!FindView(dialog, &v) || checked < first || checked > last || ItemOf(v, checked) < 0) return 0;
  for (int32_t i = 0; i < v.args.count; ++i) {
    GXGENDIALOGSTR& it = v.args.items[i];
    if (it.control < first || it.control > last) continue;
    const int64_t value = it.control == checked ? 1 : 0;
    if (it.value != value) it.flags |= GXDLG_CHANGED;
    it.value = value;
  }
  return 1;
}

BOOL gxSetDlgItemFocus(HWND dialog, int32_t control) {
  DialogView v{};
  if (!FindView(dialog, &v)) return 0;
  return gxSetGenDlgFocus(v.args.items, v.args.count, control);
}

BOOL gxSetDialogData(HWND dialog, int32_t all, int32_t paint) {
  (void)all;
  DialogView v{};
  if (!FindView(dialog, &v)) return 0;
  v.choices->Refresh();
  gxw::TraceLine("dialog " + std::to_string(v.id) + ": items shown");
  if (paint) v.drawn->Draw();
  return 1;
}

BOOL gxGetDlgItemRect(HWND dialog, int32_t control, RECT* rect) {
  DialogView v{};
  if (!rect || !FindView(dialog, &v)) return 0;
  const int32_t item = ItemOf(v, control);
  if (item < 0) return 0;
  const auto placed = v.rects->find(control);
  *rect = placed != v.rects->end() ? placed->second : DrawnRect(v, item);
  return 1;
}

BOOL gxMoveDlgItemEx(HWND dialog, int32_t control, const RECT* rect, int32_t repaint) {
  DialogView v{};
  if (!rect || !FindView(dialog, &v) || ItemOf(v, control) < 0) return 0;
  if (rect->right < rect->left || rect->bottom < rect->top) return 0;
  (*v.rects)[control] = *rect;
  gxw::TraceLine("dialog " + std::to_string(v.id) + ": control " + std::to_string(control) + " at " +
                 std::to_string(rect->left) + "," + std::to_string(rect->top) + " " +
                 std::to_string(rect->right - rect->left) + "x" + std::to_string(rect->bottom - rect->top));
  if (repaint) gxInvalidateDlgItemRect(dialog, control, nullptr);
  return 1;
}

BOOL gxInvalidateDlgItemRect(HWND dialog, int32_t control, const RECT* rect) {
  DialogView v{};
  RECT whole{};
  if (!FindView(dialog, &v) || !gxGetDlgItemRect(dialog, control, &whole)) return 0;
  GXDLGINVALIDATEHOOK hook = nullptr;
  void* user = nullptr;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    hook = g_invalidateHook;
    user = g_invalidateUser;
  }
  if (hook) hook(v.id, control, rect ? rect : &whole, user);
  return 1;
}

void gxTestSetDlgInvalidateHook(GXDLGINVALIDATEHOOK hook, void* user) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_invalidateHook = hook;
  g_invalidateUser = user;
}
