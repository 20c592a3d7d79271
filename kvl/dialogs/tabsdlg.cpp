// The Tabs dialog.
#include "dialogs/tabsdlg.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dialogs/dlgitems.h"
#include "doc/fmttables.h"
#include "gxwin/dlgdraw.h"
#include "gxwin/dlgres.h"
#include "gxwin/gxwin.h"

namespace {

constexpr uint32_t kErrorTitle = 2257;  // "Error"
constexpr uint32_t kProductTitle = 900;
constexpr uint32_t kStopIcon = 0x10, kYesNoQuestion = 0x24;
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

// The range message with its two bounds.
void RangeError(HWND owner, int32_t lower, int32_t upper) {
  char16_t pattern[128] = {};
  gxLoadString(gxGetAppRes(), MSG_TAB_RANGE, pattern, 128);
  const std::string bounds[2] = {std::to_string(lower), std::to_string(upper)};
  std::u16string text;
  int32_t next = 0;
  for (int32_t i = 0; pattern[i]; ++i) {
    if (pattern[i] == u'%' && pattern[i + 1] == u's' && next < 2) {
      text.append(bounds[next].begin(), bounds[next].end());
      ++next;
      ++i;
    } else {
      text += pattern[i];
    }
  }
  gxMessageBoxHelp(owner, text.c_str(), GXMAKEINTRESOURCE(kErrorTitle), kStopIcon, 0);
}

// The position in the box when it lies within the bounds; else the range
// message and false.
bool CheckedPosition(TabsState* s, int32_t* position) {
  const GXGENDIALOGSTR& it = s->items[TDI_POSITION];
  if (Indeterminate(it) || it.value < s->lower || it.value > s->upper) {
    RangeError(s->owner, s->lower, s->upper);
    return false;
  }
  *position = static_cast<int32_t>(it.value);
  return true;
}

// Takes the last cleared position near position out of the cleared list.
void Unclear(TabsState* s, int32_t position) {
  for (size_t i = s->cleared.size(); i-- > 0;)
    if (!s->clearAll && Distance(s->cleared[i], position) <= DLG_TAB_NEAR) {
      s->cleared.erase(s->cleared.begin() + static_cast<ptrdiff_t>(i));
      return;
    }
}

// Set: a stop near the position takes position, kind and leader; else a
// stop is added in order. False when refused or out of memory.
bool SetStop(TabsState* s) {
  int32_t position = 0;
  if (!CheckedPosition(s, &position)) return false;
  TABSTOPSTR stop{};
  stop.kind = static_cast<uint8_t>(std::clamp<int64_t>(s->items[TDI_KIND].value - 1, 0, 3));
  stop.leader = static_cast<uint8_t>(std::clamp<int64_t>(s->items[TDI_LEADER].value - 1, 0, 254));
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
  Unclear(s, position);
  s->pending = false;
  ShowLists(s);
  return true;
}

void ClearStop(TabsState* s) {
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
    Unclear(s, position);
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

LRESULT TabsProc(HWND, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) {
    const int32_t control = LOWORD(wParam);
    if (control == IDOK || control == IDCANCEL) return 1;
    if (HIWORD(wParam) != kPressed) return 0;
    auto* s = reinterpret_cast<TabsState*>(lParam);
    if (!s || !s->items) return 0;
    switch (control) {
      case TDC_SET: SetStop(s); return 1;
      case TDC_CLEAR: ClearStop(s); return 1;
      case TDC_RESTORE: RestoreStop(s); return 1;
      case TDC_CLEAR_ALL: ClearAll(s); return 1;
      default: return 0;
    }
  }
  if (message != GXDLG_ITEMCHANGED) return 0;
  auto* n = reinterpret_cast<GXDLGNOTIFYSTR*>(lParam);
  auto* s = n ? reinterpret_cast<TabsState*>(n->state) : nullptr;
  if (!s || !s->items) return 0;
  GXGENDIALOGSTR* it = s->items;
  switch (static_cast<int32_t>(wParam)) {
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
      return 1;
    }
    case TDI_KIND:
    case TDI_LEADER:
      s->pending = true;
      return 1;
    case TDI_CLEARED:
      // A cleared position goes into the position box.
      it[TDI_POSITION].value = it[TDI_CLEARED].value;
      it[TDI_POSITION].flags = (it[TDI_POSITION].flags & ~DLG_ITEM_MIXED) | GXDLG_CHANGED;
      s->pending = false;
      return 1;
    default:
      return 0;
  }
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
  s.list = edited;
  s.lower = -lower;
  s.upper = upper - lower;
  s.owner = owner;
  s.items = items;
  if (cleared && *cleared) {
    const int32_t* c = *cleared;
    if (c[0] == DLG_ALL_TABS_CLEARED) {
      s.clearAll = true;
      s.cleared.assign(1, DLG_ALL_TABS_CLEARED);
    } else {
      for (int32_t i = 0; i < 0x8000 && c[i] != DLG_TABS_END; ++i) s.cleared.push_back(c[i]);
    }
  }
  // The first stop shows, else position 600 with the first kind and leader.
  if (edited->count > 0) {
    items[TDI_POSITION].value = edited->stops[0].position;
    items[TDI_KIND].value = (edited->stops[0].kind & 3) + 1;
    items[TDI_LEADER].value = edited->stops[0].leader + 1;
  } else {
    items[TDI_POSITION].value = kNoStopsPosition;
    items[TDI_KIND].value = items[TDI_LEADER].value = 1;
  }
  items[TDI_POSITION].lower = s.lower;
  items[TDI_POSITION].upper = s.upper;
  items[TDI_DISTANCE].upper = std::max(upper, 0);
  dlgitems::ShowValue(&items[TDI_DISTANCE], edited->defaultDistance, edited->defaultDistance == 0x8000);
  ShowLists(&s);
  int32_t ok = gxGenDialogBox(gxGetAppRes(), DLG_TABS, owner, TabsProc, items, count, reinterpret_cast<intptr_t>(&s));
  // A stop typed but not set is offered before the dialog closes; one out
  // of range ends the dialog as cancelled (a scripted dialog cannot stay
  // open for a correction), with its message shown.
  if (ok && s.pending &&
      gxMessageBoxHelp(owner, GXMAKEINTRESOURCE(MSG_SET_PENDING_TAB), GXMAKEINTRESOURCE(kProductTitle),
                       kYesNoQuestion, 0) == kYes &&
      !SetStop(&s))
    ok = 0;
  TABLISTSTR* result = nullptr;
  if (ok) {
    s.list->defaultDistance = Indeterminate(items[TDI_DISTANCE])
                                  ? 0x8000
                                  : static_cast<uint16_t>(std::clamp<int64_t>(items[TDI_DISTANCE].value, 0, 0x7FFF));
    int32_t* handed = nullptr;
    if (!s.cleared.empty() || (cleared && *cleared)) {
      handed = static_cast<int32_t*>(std::malloc((s.cleared.size() + 1) * sizeof(int32_t)));
      if (!handed) ok = 0;
    }
    if (ok) {
      if (handed) {
        // All cleared is the one entry DLG_ALL_TABS_CLEARED.
        std::copy(s.cleared.begin(), s.cleared.end(), handed);
        handed[s.cleared.size()] = DLG_TABS_END;
      }
      if (cleared) {
        std::free(*cleared);
        *cleared = handed;
      } else {
        std::free(handed);
      }
      result = s.list;
      s.list = nullptr;
    }
  }
  dlgFreeTabList(s.list);
  gxFreeDialogData(items, count);
  return result;
}
