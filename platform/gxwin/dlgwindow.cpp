// The window of a running data-driven dialog (gxwin/dlgwindow.h), kept
// with the dialog's items.
#include "gxwin/dlgwindow.h"

#include <cstdio>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "gxwin/dlgitems.h"
#include "gxwin/droplist.h"
#include "gxwin/dlgres.h"
#include "gxwin/statictext.h"
#include "internal.h"
#include "kvos/utf.h"

namespace {

// The entries a list was given one by one: the texts (a deque keeps each
// where it is as more come) and the table the item points at.
struct AddedEntries {
  std::deque<std::u16string> texts;
  // Points into texts. Growing may move this array, so the item's entries pointer is set again
  // after each addition.
  std::vector<const char16_t*> table;
};
// How an item's text shows.
struct ItemLook {
  uint32_t colour = GX_STATIC_DEFAULT_COLOR;
  intptr_t picture = 0;
};

// What is remembered for one dialog, made with these defaults at first use. The window rectangle
// and posted commands serve a dialog without a real window; the rest serves both kinds.
struct WindowState {
  // Set by gxSetDialogInitHandler, possibly before the dialog runs, so DialogWindowOpens carries
  // it over.
  bool init = false;
  std::map<int32_t, AddedEntries> added;  // kept while the items live
  std::map<int32_t, ItemLook> looks;
  RECT window{0, 0, GX_DIALOG_WIDTH, GX_DIALOG_HEIGHT};
  std::map<int32_t, RECT> lists;  // open lists given by GX_DLM_SETLISTRECT
  std::map<int32_t, int32_t> carets;  // list carets given by GX_DLM_SETCARET
  // The wParam values of WM_COMMAND, oldest first.
  std::deque<WPARAM> posted;
};

// Guards g_states and the list entries built from it. It is not recursive: a branch that holds it
// must not call a function here that locks again.
std::mutex g_mutex;
std::map<const GXGENDIALOGSTR*, WindowState> g_states;  // by the dialog's first item

// A list's entries added, read or taken away (GX_DLM_ADDSTRING and the
// others); the item's entries become the table the dialog keeps.
LRESULT ListEntryMessage(const gxw::RunningDialog& d, GXGENDIALOGSTR* item, uint32_t message, LPARAM lParam) {
  // A value outside the entries counts as no selection and gives -1.
  if (message == GX_DLM_GETSELECTION)
    return item->value >= 0 && item->value < item->entryCount ? static_cast<LRESULT>(item->value) : -1;
  std::lock_guard<std::mutex> lock(g_mutex);
  AddedEntries& added = g_states[d.items].added[item->control];
  if (message == GX_DLM_RESETCONTENT) {
    added.texts.clear();
    added.table.clear();
    // The item must let go of the table just emptied; the value -1 leaves nothing selected.
    item->entries = nullptr;
    item->entryCount = 0;
    item->lower = 0;
    item->upper = 0;
    item->value = -1;
    return 1;
  }
  const auto* text = reinterpret_cast<const char16_t*>(lParam);
  // -1 marks failure, because 0 is the index of a first entry.
  if (!text) return -1;
  // The entries the item shows now (its own, or none) come first.
  if (added.table.empty() || item->entries != added.table.data()) {
    // Reached on the first addition, after a reset, or when the item was pointed at some other
    // table. Copying leaves that table unchanged: an item showing A and B that is given C ends
    // with three texts of its own, and the call returns 2. A null entry becomes an empty text.
    added.texts.clear();
    for (int32_t i = 0; item->entries && i < item->entryCount; ++i)
      added.texts.emplace_back(item->entries[i] ? item->entries[i] : u"");
  }
  added.texts.emplace_back(text);
  // The table is rebuilt whole from the texts, whose addresses stay put as the deque grows at its
  // end.
  added.table.clear();
  for (const std::u16string& t : added.texts) added.table.push_back(t.c_str());
  const auto n = static_cast<int32_t>(added.table.size());
  item->entries = added.table.data();
  item->entryCount = n;
  // The value's range follows the entries: 0 to n - 1.
  item->lower = 0;
  item->upper = n - 1;
  gxw::TraceLine("dialog " + std::to_string(d.id) + ": item " + std::to_string(item->control) + " entry " +
                 std::to_string(n - 1) + " \"" + kvos::ToUtf8(text) + "\"");
  return n - 1;
}

}  // namespace

// Needs no running dialog, as the state is keyed by the items themselves; it is made here if
// absent.
BOOL gxSetDialogInitHandler(GXGENDIALOGSTR* items, int32_t count, BOOL on) {
  if (!items || count < 1) return 0;
  std::lock_guard<std::mutex> lock(g_mutex);
  g_states[items].init = on != 0;
  return 1;
}

BOOL gxGetDialogRect(HWND dialog, RECT* rect) {
  gxw::RunningDialog d{};
  if (!rect || !gxw::FindRunningDialog(dialog, &d)) return 0;
  // A real window knows its own place; the stored rectangle is only for a dialog without one.
  if (d.window) return GetWindowRect(d.window, rect);
  std::lock_guard<std::mutex> lock(g_mutex);
  *rect = g_states[d.items].window;
  return 1;
}

// Changes the size and keeps the top left corner, with or without a real window.
BOOL gxResizeDialog(HWND dialog, int32_t width, int32_t height) {
  gxw::RunningDialog d{};
  if (width < 1 || height < 1 || width > 32767 || height > 32767 || !gxw::FindRunningDialog(dialog, &d)) return 0;
  gxw::TraceLine("dialog " + std::to_string(d.id) + ": size " + std::to_string(width) + "x" +
                 std::to_string(height));
  if (d.window) {
    RECT r{};
    GetWindowRect(d.window, &r);
    return MoveWindow(d.window, r.left, r.top, width, height, 1);
  }
  std::lock_guard<std::mutex> lock(g_mutex);
  WindowState& s = g_states[d.items];
  s.window.right = s.window.left + width;
  s.window.bottom = s.window.top + height;
  return 1;
}

// With a real window the command goes to the message queue; otherwise it waits in posted until
// TakePostedCommand fetches it.
BOOL gxPostDlgCommand(HWND dialog, int32_t control, int32_t notification) {
  gxw::RunningDialog d{};
  if (!gxw::FindRunningDialog(dialog, &d)) return 0;
  // The control fills the low word and the notification the high one: control 5 with notification
  // 1 gives 0x10005. The 16-bit casts stop a negative control from spilling into the high word.
  const WPARAM w = static_cast<WPARAM>(static_cast<uint16_t>(control)) |
                   (static_cast<WPARAM>(static_cast<uint16_t>(notification)) << 16);
  gxw::TraceLine("dialog " + std::to_string(d.id) + ": command " + std::to_string(control) + " posted");
  if (d.window) return PostMessage(d.window, WM_COMMAND, w, static_cast<LPARAM>(d.state));
  std::lock_guard<std::mutex> lock(g_mutex);
  g_states[d.items].posted.push_back(w);
  return 1;
}

// Sorts a message by the item's kind and its code: list carets, list entries, colour and picture,
// open list rectangles, and whatever is left goes to DlgTipItemMessage.
LRESULT gxSendGenDlgItemMessage(HWND dialog, int32_t control, uint32_t message, WPARAM wParam, LPARAM lParam) {
  gxw::RunningDialog d{};
  if (!gxw::FindRunningDialog(dialog, &d)) return 0;
  const GXGENDIALOGSTR* item = nullptr;
  // Stops at the first match, so of two items with the same control number the earlier one
  // answers.
  for (int32_t i = 0; i < d.count && !item; ++i)
    if (d.items[i].control == control) item = &d.items[i];
  // A list keeps its caret item (the entry its user's keys start from).
  if (item && item->kind == GXDLG_KIND_LIST && (message == GX_DLM_SETCARET || message == GX_DLM_GETCARET)) {
    std::lock_guard<std::mutex> lock(g_mutex);
    auto& carets = g_states[d.items].carets;
    const auto found = carets.find(control);
    const int32_t was = found == carets.end() ? -1 : found->second;
    if (message == GX_DLM_GETCARET) return was;
    const auto k = static_cast<int32_t>(wParam);
    // An index outside the entries clears the caret: with three entries, 2 is kept and 3 becomes
    // -1. Both messages return the caret as it was before the call.
    carets[control] = k >= 0 && k < item->entryCount ? k : -1;
    gxw::TraceLine("dialog " + std::to_string(d.id) + ": item " + std::to_string(control) + " caret " +
                   std::to_string(carets[control]));
    return was;
  }
  if (item && item->kind == GXDLG_KIND_LIST &&
      (message == GX_DLM_ADDSTRING || message == GX_DLM_GETSELECTION || message == GX_DLM_RESETCONTENT))
    return ListEntryMessage(d, const_cast<GXGENDIALOGSTR*>(item), message, lParam);
  if (item && (message == GX_DLM_SETTEXTCOLOR || message == GX_DLM_GETTEXTCOLOR || message == GX_DLM_SETPICTURE ||
               message == GX_DLM_GETPICTURE)) {
    std::lock_guard<std::mutex> lock(g_mutex);
    // An item asked about for the first time gets a default look, so the getters answer the
    // default colour and picture 0.
    ItemLook& look = g_states[d.items].looks[control];
    if (message == GX_DLM_GETTEXTCOLOR) return static_cast<LRESULT>(look.colour);
    if (message == GX_DLM_GETPICTURE) return static_cast<LRESULT>(look.picture);
    // Room enough for "0x", eight digits and the ending null, 11 characters in all.
    char hex[16];
    LRESULT was = 0;
    std::string what;
    if (message == GX_DLM_SETTEXTCOLOR) {
      was = static_cast<LRESULT>(look.colour);
      look.colour = static_cast<uint32_t>(lParam);
      std::snprintf(hex, sizeof hex, "0x%x", look.colour);
      what = std::string(" colour ") + hex;
    } else {
      was = static_cast<LRESULT>(look.picture);
      look.picture = static_cast<intptr_t>(lParam);
      what = " picture " + std::to_string(look.picture);
    }
    gxw::TraceLine("dialog " + std::to_string(d.id) + ": item " + std::to_string(control) + what);
    return was;
  }
  // A list's rectangle messages are its open list's; every other control
  // takes tips and its own rectangle (gxwin/dlgtips.h).
  const bool listRect = message == GX_DLM_GETLISTRECT || message == GX_DLM_SETLISTRECT;
  if (!listRect || !item || item->kind != GXDLG_KIND_LIST)
    return gxw::DlgTipItemMessage(dialog, control, message, wParam, lParam);
  if (!lParam) return 0;
  if (message == GX_DLM_SETLISTRECT) {
    const RECT* r = reinterpret_cast<const RECT*>(lParam);
    // Empty and inverted rectangles are refused, so a stored one has a positive size.
    if (r->right <= r->left || r->bottom <= r->top) return 0;
    std::lock_guard<std::mutex> lock(g_mutex);
    g_states[d.items].lists[control] = *r;
    return 1;
  }
  {
    // The block frees the lock before gxGetDlgItemRect is called below.
    std::lock_guard<std::mutex> lock(g_mutex);
    const WindowState& s = g_states[d.items];
    const auto found = s.lists.find(control);
    if (found != s.lists.end()) {
      *reinterpret_cast<RECT*>(lParam) = found->second;
      return 1;
    }
  }
  // With no rectangle given, the list hangs right under its item, measured from the item's top
  // left corner: an item 120 by 20 gives left 0, top 20, right 120 and a height of
  // GX_DROPLIST_LIST_HEIGHT.
  RECT at{};
  gxGetDlgItemRect(dialog, control, &at);
  const int32_t w = at.right - at.left, h = at.bottom - at.top;
  *reinterpret_cast<RECT*>(lParam) = RECT{0, h, w, h + GX_DROPLIST_LIST_HEIGHT};
  return 1;
}

// Clears what an earlier run left: looks, carets, list rectangles, posted commands and the
// window's place.
void gxw::DialogWindowOpens(const GXGENDIALOGSTR* items) {
  std::lock_guard<std::mutex> lock(g_mutex);
  const auto found = g_states.find(items);
  if (found == g_states.end()) return;
  // A list's added entries stay with its items, which point at them.
  const bool init = found->second.init;
  // Moved out before the state is overwritten. Moving a map hands over its nodes, so the texts and
  // tables keep their addresses and the items' pointers stay good; a copy would break them.
  auto added = std::move(found->second.added);
  found->second = WindowState{};
  found->second.init = init;
  found->second.added = std::move(added);
}

// Looks up with find, so a dialog nobody set up gets no state from being asked.
bool gxw::DialogWantsInit(const GXGENDIALOGSTR* items) {
  std::lock_guard<std::mutex> lock(g_mutex);
  const auto found = g_states.find(items);
  return found != g_states.end() && found->second.init;
}

// Hands out one command per call in the order posted; false means none waits, and command is then
// untouched.
bool gxw::TakePostedCommand(const GXGENDIALOGSTR* items, WPARAM* command) {
  std::lock_guard<std::mutex> lock(g_mutex);
  const auto found = g_states.find(items);
  if (found == g_states.end() || found->second.posted.empty()) return false;
  *command = found->second.posted.front();
  found->second.posted.pop_front();
  return true;
}

// Sets place and size together and does not check the range; gxSizeDialogByUser and
// gxCenterDialogOver do their checks before calling.
bool gxw::SetDialogWindowRect(HWND dialog, const RECT& rect) {
  gxw::RunningDialog d{};
  if (!gxw::FindRunningDialog(dialog, &d)) return false;
  if (d.window)
    return MoveWindow(d.window, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, 1) != 0;
  std::lock_guard<std::mutex> lock(g_mutex);
  g_states[d.items].window = rect;
  return true;
}

// Frees the added texts and tables too, so a list item whose entries point at them must not be
// read through that pointer afterwards.
void gxw::ForgetDialogWindow(const GXGENDIALOGSTR* items) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_states.erase(items);
}
