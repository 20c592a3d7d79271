// The Tabs dialog.
#include "dialogs/tabsdlg.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "dialogs/dlgitems.h"
#include "doc/fmttables.h"
#include "gxwin/dlgdraw.h"
#include "gxwin/dlgres.h"
#include "gxwin/gxwin.h"
#include "gxwin/rangecheck.h"

namespace {

constexpr uint32_t kProductTitle = 900;
constexpr uint32_t kYesNoQuestion = 0x24;
// A kind or leader outside its choices: "The value must be between %s and
// %s" with the choice's bounds.
constexpr uint32_t kValueRange = 2123;
constexpr uint32_t kErrorTitle = 2257;  // "Error"
constexpr uint32_t kMixedAllowed = 0x20000000u;
constexpr int32_t kYes = 6;
constexpr uint32_t kPressed = 5;
constexpr int32_t kNoStopsPosition = 600;

using dlgitems::Indeterminate;

struct TabsState {
  TABLISTSTR* list;
  std::vector<int32_t> cleared;  // ascending; {DLG_ALL_TABS_CLEARED} while all are cleared
  bool clearAll;
  int32_t lower, upper;          // the position's bounds
  bool pending;                  // a position, kind or leader not set yet
  bool touched;                  // a button pressed or an item changed since the fill
  HWND owner;
  GXGENDIALOGSTR* items;
  // What the two lists show (16-bit positions).
  std::vector<int16_t> stopEntries, clearedEntries;
};

int32_t Distance(int32_t a, int32_t b) { return a > b ? a - b : b - a; }

void ShowLists(TabsState* s) {
  s->stopEntries.clear();
  for (int32_t i = 0; s->list && i < s->list->count; ++i) s->stopEntries.push_back(s->list->stops[i].position);
  s->clearedEntries.clear();
  if (!s->clearAll)
    for (int32_t p : s->cleared) s->clearedEntries.push_back(static_cast<int16_t>(p));
  GXGENDIALOGSTR& stops = s->items[TDI_POSITION];
  stops.entries = reinterpret_cast<const char16_t* const*>(s->stopEntries.empty() ? nullptr : s->stopEntries.data());
  stops.entrySize = sizeof(int16_t);
  stops.entryCount = static_cast<int32_t>(s->stopEntries.size());
  GXGENDIALOGSTR& cleared = s->items[TDI_CLEARED];
  cleared.entries =
      reinterpret_cast<const char16_t* const*>(s->clearedEntries.empty() ? nullptr : s->clearedEntries.data());
  cleared.entrySize = sizeof(int16_t);
  cleared.entryCount = static_cast<int32_t>(s->clearedEntries.size());
  // The cleared list reads "All" while every stop is cleared.
  if (cleared.text && cleared.textSize > 0) {
    cleared.text[0] = 0;
    if (s->clearAll) gxLoadString(gxGetAppRes(), STR_ALL_TABS, cleared.text, cleared.textSize);
  }
}

const TABSTOPSTR* StopNear(const TabsState* s, int32_t position) {
  for (int32_t i = 0; s->list && i < s->list->count; ++i)
    if (Distance(s->list->stops[i].position, position) <= DLG_TAB_NEAR) return &s->list->stops[i];
  return nullptr;
}

void RemoveStopNear(TabsState* s, int32_t position) {
  if (s->list) dlgRemoveTabStop(s->list, position, DLG_TAB_NEAR, nullptr, nullptr);
}

// The position in the box when it lies within the bounds; else the range
// message and false.
bool CheckedPosition(TabsState* s, int32_t* position) {
  const GXGENDIALOGSTR& it = s->items[TDI_POSITION];
  // An indeterminate position is no position to set: it is refused too.
  // The running dialog (the null handle) shows the message and takes the
  // focus to the position box.
  if (gxCheckRangeError(HWND(), gxGetAppRes(), it.control, MSG_TAB_RANGE, kErrorTitle, s->lower, s->upper,
                        it.value, it.unitFormat, it.flags & ~kMixedAllowed, 1))
    return false;
  *position = static_cast<int32_t>(it.value);
  return true;
}

// Takes the last cleared position near position out of the cleared list.
void dlgUnclearTabPosition(TabsState* s, int32_t position) {
  for (size_t i = s->cleared.size(); i-- > 0;)
    if (!s->clearAll && Distance(s->cleared[i], position) <= DLG_TAB_NEAR) {
      s->cleared.erase(s->cleared.begin() + static_cast<ptrdiff_t>(i));
      return;
    }
}

// Set: a stop near the position takes position, kind and leader; else a
// stop is added in order. False when refused or out of memory.
bool dlgSetTabStop(TabsState* s) {
  int32_t position = 0;
  if (!CheckedPosition(s, &position)) return false;
  // A kind or leader that is none of the choices is refused, not taken
  // for the nearest one.
  for (int32_t i : {TDI_KIND, TDI_LEADER}) {
    const GXGENDIALOGSTR& it = s->items[i];
    const int64_t lower = it.lower < it.upper ? it.lower : 1, upper = it.lower < it.upper ? it.upper : 4;
    if (Indeterminate(it) || it.value < lower || it.value > upper) {
      dlgitems::RangeError(s->owner, kValueRange, lower, upper);
      return false;
    }
  }
  TABSTOPSTR stop{};
  stop.kind = static_cast<uint8_t>(s->items[TDI_KIND].value - 1);
  stop.leader = static_cast<uint8_t>(s->items[TDI_LEADER].value - 1);
  stop.position = static_cast<int16_t>(position);
  if (TABSTOPSTR* near = const_cast<TABSTOPSTR*>(StopNear(s, position))) {
    *near = stop;
    // A moved stop keeps the list in position order.
    std::sort(s->list->stops, s->list->stops + s->list->count,
              [](const TABSTOPSTR& a, const TABSTOPSTR& b) { return a.position < b.position; });
  } else {
    // A new stop in position order (the lists' own merging takes stops
    // within 12 units as one; the dialog's reach is 7).
    if (s->list->count >= 0x7FFF) return false;
    std::vector<TABSTOPSTR> stops(s->list->stops, s->list->stops + s->list->count);
    stops.insert(std::upper_bound(stops.begin(), stops.end(), stop,
                                  [](const TABSTOPSTR& a, const TABSTOPSTR& b) { return a.position < b.position; }),
                 stop);
    TABLISTSTR bigger{static_cast<int16_t>(stops.size()), s->list->defaultDistance, stops.data()};
    TABLISTSTR* grown = dlgCloneTabList(&bigger);
    if (!grown) return false;
    dlgFreeTabList(s->list);
    s->list = grown;
  }
  dlgUnclearTabPosition(s, position);
  s->pending = false;
  ShowLists(s);
  return true;
}

void dlgClearTabPosition(TabsState* s) {
  int32_t position = 0;
  if (!CheckedPosition(s, &position)) return;
  if (!s->clearAll && std::none_of(s->cleared.begin(), s->cleared.end(),
                                   [&](int32_t c) { return Distance(c, position) <= DLG_TAB_NEAR; })) {
    s->cleared.insert(std::upper_bound(s->cleared.begin(), s->cleared.end(), position), position);
  }
  RemoveStopNear(s, position);
  // The position typed was for this: nothing is left to set.
  s->pending = false;
  ShowLists(s);
}

void RestoreStop(TabsState* s) {
  const GXGENDIALOGSTR& it = s->items[TDI_POSITION];
  if (s->clearAll && Indeterminate(it)) {
    s->clearAll = false;
    s->cleared.clear();
  } else if (!Indeterminate(it)) {
    const int32_t position = static_cast<int32_t>(it.value);
    dlgUnclearTabPosition(s, position);
    // Each paragraph keeps its own stop here when the edit is merged.
    RemoveStopNear(s, position);
  }
  s->pending = false;
  ShowLists(s);
}

void ClearAll(TabsState* s) {
  if (!s->clearAll) {
    s->clearAll = true;
    s->cleared.assign(1, DLG_ALL_TABS_CLEARED);
  }
  if (s->list) s->list->count = 0;
  ShowLists(s);
}

// A button of the tab editor (TDC_*): true when it is one.
bool Command(TabsState* s, int32_t control) {
  if (control >= TDC_SET && control <= TDC_CLEAR_ALL) s->touched = true;
  switch (control) {
    case TDC_SET: dlgSetTabStop(s); return true;
    case TDC_CLEAR: dlgClearTabPosition(s); return true;
    case TDC_RESTORE: RestoreStop(s); return true;
    case TDC_CLEAR_ALL: ClearAll(s); return true;
    default: return false;
  }
}

// An item of the tab editor changed (TDI_*): true when it is one.
bool ItemChanged(TabsState* s, int32_t item) {
  GXGENDIALOGSTR* it = s->items;
  if (item >= 0 && item < TDI_COUNT) s->touched = true;
  switch (item) {
    case TDI_POSITION: {
      // Chosen from the list: that stop's kind and leader; typed: pending.
      const int32_t chosen = gxDlgListIndex(&it[TDI_POSITION]);
      const TABSTOPSTR* stop = StopNear(s, static_cast<int32_t>(it[TDI_POSITION].value));
      if (chosen >= 0 && chosen < static_cast<int32_t>(s->stopEntries.size()) &&
          s->stopEntries[static_cast<size_t>(chosen)] == it[TDI_POSITION].value && stop) {
        it[TDI_KIND].value = (stop->kind & 3) + 1;
        it[TDI_LEADER].value = stop->leader + 1;
        s->pending = false;
      } else {
        s->pending = true;
      }
      return true;
    }
    case TDI_KIND:
    case TDI_LEADER:
      s->pending = true;
      return true;
    case TDI_CLEARED:
      // A cleared position goes into the position box; while every stop
      // is cleared the box is emptied (Restore then ends that state).
      if (s->clearAll) {
        it[TDI_POSITION].flags = (it[TDI_POSITION].flags | DLG_ITEM_MIXED) & ~GXDLG_CHANGED;
      } else {
        it[TDI_POSITION].value = it[TDI_CLEARED].value;
        it[TDI_POSITION].flags = (it[TDI_POSITION].flags & ~DLG_ITEM_MIXED) | GXDLG_CHANGED;
      }
      s->pending = false;
      return true;
    case TDI_DISTANCE:
      return true;
    default:
      return false;
  }
}

LRESULT TabsProc(HWND, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) {
    const int32_t control = LOWORD(wParam);
    if (control == IDOK || control == IDCANCEL) return 1;
    if (HIWORD(wParam) != kPressed) return 0;
    auto* s = reinterpret_cast<TabsState*>(lParam);
    if (!s || !s->items) return 0;
    return Command(s, control) ? 1 : 0;
  }
  if (message != GXDLG_ITEMCHANGED) return 0;
  auto* n = reinterpret_cast<GXDLGNOTIFYSTR*>(lParam);
  auto* s = n ? reinterpret_cast<TabsState*>(n->state) : nullptr;
  if (!s || !s->items) return 0;
  return ItemChanged(s, static_cast<int32_t>(wParam)) ? 1 : 0;
}

// The editor over its five items (from `items`) on `edited` (taken over)
// and a copy of the cleared positions, positions bounded to -lower ..
// upper - lower and the default distance to 0 .. upper.
void Fill(TabsState* s, GXGENDIALOGSTR* items, TABLISTSTR* edited, const int32_t* cleared, int32_t upper,
          int32_t lower, HWND owner) {
  s->list = edited;
  s->cleared.clear();
  s->clearAll = false;
  s->pending = false;
  s->touched = false;
  // Stops keep 16-bit positions (-32768 ends a cleared list): bounds of
  // a wider area are held to what a stop can store.
  s->lower = std::clamp<int64_t>(-static_cast<int64_t>(lower), -0x7FFF, 0x7FFF);
  s->upper = std::clamp<int64_t>(static_cast<int64_t>(upper) - lower, -0x7FFF, 0x7FFF);
  s->owner = owner;
  s->items = items;
  if (cleared) {
    if (cleared[0] == DLG_ALL_TABS_CLEARED) {
      s->clearAll = true;
      s->cleared.assign(1, DLG_ALL_TABS_CLEARED);
    } else {
      for (int32_t i = 0; i < 0x8000 && cleared[i] != DLG_TABS_END; ++i) s->cleared.push_back(cleared[i]);
    }
  }
  // The first stop shows, else position 600 with the first kind and leader.
  for (int32_t i : {TDI_POSITION, TDI_KIND, TDI_LEADER}) items[i].flags &= ~DLG_ITEM_MIXED;
  if (edited->count > 0) {
    items[TDI_POSITION].value = edited->stops[0].position;
    items[TDI_KIND].value = (edited->stops[0].kind & 3) + 1;
    items[TDI_LEADER].value = edited->stops[0].leader + 1;
  } else {
    items[TDI_POSITION].value = kNoStopsPosition;
    items[TDI_KIND].value = items[TDI_LEADER].value = 1;
  }
  items[TDI_POSITION].lower = s->lower;
  items[TDI_POSITION].upper = s->upper;
  items[TDI_DISTANCE].lower = 0;
  items[TDI_DISTANCE].upper = std::clamp(upper, 0, 0x7FFF);
  dlgitems::ShowValue(&items[TDI_DISTANCE], edited->defaultDistance, edited->defaultDistance == 0x8000);
  ShowLists(s);
}

// OK: a stop typed but not set is set (asked first when `ask`; No leaves
// it out), and the default distance must lie within its bounds. False
// when a value is refused (its message shown).
bool CheckOnOk(TabsState* s, bool ask) {
  if (s->pending &&
      (!ask || gxMessageBoxHelp(s->owner, GXMAKEINTRESOURCE(MSG_SET_PENDING_TAB), GXMAKEINTRESOURCE(kProductTitle),
                                kYesNoQuestion, 0) == kYes) &&
      !dlgSetTabStop(s))
    return false;
  const GXGENDIALOGSTR& distance = s->items[TDI_DISTANCE];
  if (!Indeterminate(distance) && (distance.value < distance.lower || distance.value > distance.upper)) {
    dlgitems::RangeError(s->owner, kValueRange, distance.lower, distance.upper);
    return false;
  }
  return true;
}

// The default distance written into the edited list (indeterminate:
// mixed) and the cleared positions as a DLG_TABS_END-ended block (null
// when there are none and `had` is false). False when memory runs out
// (nothing handed back).
bool Read(TabsState* s, int32_t** cleared, bool had) {
  int32_t* handed = nullptr;
  if (!s->cleared.empty() || had) {
    handed = static_cast<int32_t*>(std::malloc((s->cleared.size() + 1) * sizeof(int32_t)));
    if (!handed) return false;
    // All cleared is the one entry DLG_ALL_TABS_CLEARED.
    std::copy(s->cleared.begin(), s->cleared.end(), handed);
    handed[s->cleared.size()] = DLG_TABS_END;
  }
  const GXGENDIALOGSTR& distance = s->items[TDI_DISTANCE];
  s->list->defaultDistance =
      Indeterminate(distance) ? 0x8000 : static_cast<uint16_t>(std::clamp<int64_t>(distance.value, 0, 0x7FFF));
  *cleared = handed;
  return true;
}

}  // namespace

TABLISTSTR* dlgTabs(HWND owner, VIEWSTR*, const TABLISTSTR* list, int32_t** cleared, int32_t upper, int32_t lower) {
  TABLISTSTR* edited = dlgCloneTabList(list);
  if (!edited) return nullptr;
  int32_t count = 0;
  GXGENDIALOGSTR* items = gxLoadDialogData(gxGetAppRes(), DLG_TABS, &count);
  if (!items || count < TDI_COUNT) {
    gxFreeDialogData(items, count);
    dlgFreeTabList(edited);
    return nullptr;
  }
  TabsState s{};
  Fill(&s, items, edited, cleared ? *cleared : nullptr, upper, lower, owner);
  int32_t ok = gxGenDialogBox(gxGetAppRes(), DLG_TABS, owner, TabsProc, items, count, reinterpret_cast<intptr_t>(&s));
  // A stop typed but not set is offered before the dialog closes; a value
  // out of range ends the dialog as cancelled (a scripted dialog cannot
  // stay open for a correction), with its message shown.
  if (ok && !CheckOnOk(&s, true)) ok = 0;
  TABLISTSTR* result = nullptr;
  int32_t* handed = nullptr;
  if (ok && Read(&s, &handed, cleared && *cleared)) {
    if (cleared) {
      std::free(*cleared);
      *cleared = handed;
    } else {
      std::free(handed);
    }
    result = s.list;
    s.list = nullptr;
  }
  dlgFreeTabList(s.list);
  gxFreeDialogData(items, count);
  return result;
}

struct DLGTABPAGESTR {
  TabsState editor;
};

DLGTABPAGESTR* dlgFillParaTabPage(DLGTABPAGESTR* page, GXGENDIALOGSTR* items, HWND owner, const TABLISTSTR* list,
                                  const int32_t* cleared, int32_t upper, int32_t lower) {
  if (!items) return page;
  TABLISTSTR* edited = dlgCloneTabList(list);
  if (!edited) return page;
  if (!page) page = new (std::nothrow) DLGTABPAGESTR{};
  if (!page) {
    dlgFreeTabList(edited);
    return nullptr;
  }
  dlgFreeTabList(page->editor.list);
  Fill(&page->editor, items, edited, cleared, upper, lower, owner);
  return page;
}

int32_t dlgParaTabPageCommand(DLGTABPAGESTR* page, int32_t control) {
  return page && page->editor.list && Command(&page->editor, control) ? 1 : 0;
}

int32_t dlgParaTabPageChanged(DLGTABPAGESTR* page, int32_t item) {
  return page && page->editor.list && ItemChanged(&page->editor, item) ? 1 : 0;
}

int32_t dlgParaTabPageTouched(const DLGTABPAGESTR* page) { return page && page->editor.touched ? 1 : 0; }

int32_t dlgCheckParaTabPage(DLGTABPAGESTR* page) {
  return !page || !page->editor.list || CheckOnOk(&page->editor, false) ? 1 : 0;
}

int32_t dlgReadParaTabPage(DLGTABPAGESTR* page, TABLISTSTR** list, int32_t** cleared) {
  if (!page || !page->editor.list || !list || !cleared) return 0;
  int32_t* handed = nullptr;
  if (!Read(&page->editor, &handed, *cleared != nullptr)) return 0;
  TABLISTSTR* copy = dlgCloneTabList(page->editor.list);
  if (!copy) {
    std::free(handed);
    return 0;
  }
  dlgFreeTabList(*list);
  *list = copy;
  std::free(*cleared);
  *cleared = handed;
  return 1;
}

void dlgFreeParaTabPage(DLGTABPAGESTR* page) {
  if (!page) return;
  dlgFreeTabList(page->editor.list);
  delete page;
}
