// The tree-list control "GXHLISTCTL": the rows a tree list shows, filled by
// gxFillHList, with a current row. Nothing is drawn in this build.
#include "gxwin/hlistctl.h"

#include <new>
#include <vector>

#include "internal.h"

namespace {

constexpr const char16_t* kClass = u"GXHLISTCTL";
enum : int32_t { kSlotState, kSlotCount };

struct Row {
  GXHLISTITEM* item;
  int32_t depth;
};

struct ControlState {
  GXHLIST* tree = nullptr;  // one reference held while rows point into it
  std::vector<Row> rows;
  int32_t current = -1;
};

ControlState* StateOf(HWND control) {
  if (!IsWindow(control)) return nullptr;
  char16_t name[16] = {};
  GetClassName(control, name, 16);
  if (!gxw::SameName(name, kClass)) return nullptr;
  return reinterpret_cast<ControlState*>(gxGetWindowData(control, kSlotState));
}

void Release(ControlState* s) {
  s->rows.clear();
  gxFreeHList(s->tree);
  s->tree = nullptr;
}

LRESULT ControlProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      auto* s = new (std::nothrow) ControlState;
      if (!s) return -1;
      gxSetWindowData(window, kSlotState, reinterpret_cast<intptr_t>(s));
      return 0;
    }
    case WM_DESTROY: {
      auto* s = reinterpret_cast<ControlState*>(gxSetWindowData(window, kSlotState, 0));
      if (s) {
        Release(s);
        delete s;
      }
      return 0;
    }
    case GX_HLM_SETCURRENT: {
      auto* s = reinterpret_cast<ControlState*>(gxGetWindowData(window, kSlotState));
      if (!s) return -1;
      const int32_t previous = s->current;
      const auto row = static_cast<intptr_t>(wParam);
      s->current = (row >= 0 && row < static_cast<intptr_t>(s->rows.size())) ? static_cast<int32_t>(row) : -1;
      return previous;
    }
    case GX_HLM_GETCURRENT: {
      auto* s = reinterpret_cast<ControlState*>(gxGetWindowData(window, kSlotState));
      return s ? s->current : -1;
    }
    default:
      return DefWindowProc(window, message, wParam, lParam);
  }
}

// The shown rows from the tree's first item: every item of a level, and
// after an opened item its children. The depth is kept within a bound so a
// tree deeper than any real catalogue cannot exhaust the stack.
void CollectRows(GXHLISTITEM* first, int32_t depth, std::vector<Row>* rows) {
  for (GXHLISTITEM* e = first; e; e = e->nextSibling) {
    rows->push_back(Row{e, depth});
    if ((e->flags & GX_HLIST_OPENED) && e->firstChild && depth < 256) CollectRows(e->firstChild, depth + 1, rows);
  }
}

HWND FindControl(HWND window, int32_t controlId) {
  int32_t count = 0;
  const HWND* children = gxGetChildren(window, &count);
  if (!children) return HWND{};
  for (int32_t i = 0; i < count; ++i)
    if (gxGetWindowId(children[i]) == controlId) return children[i];
  return HWND{};
}

int32_t Fill(GXHLIST* tree, HWND window, int32_t controlId, int32_t first, int32_t count) {
  if (!IsWindow(window)) return -1;
  const HWND control = FindControl(window, controlId);
  ControlState* s = StateOf(control);
  if (!s) return -1;
  try {
    std::vector<Row> rows;
    if (tree) CollectRows(gxGetHListRoot(tree), 0, &rows);
    if (first >= 0) {
      const size_t from = std::min(rows.size(), static_cast<size_t>(first));
      const size_t to = std::min(rows.size(), from + static_cast<size_t>(count));
      rows = std::vector<Row>(rows.begin() + static_cast<ptrdiff_t>(from), rows.begin() + static_cast<ptrdiff_t>(to));
    }
    // The new tree is taken before the old one is let go: both may be one.
    if (tree) gxHListAddRef(tree);
    Release(s);
    s->tree = tree;
    s->rows = std::move(rows);
  } catch (...) {
    return -1;  // no memory for the rows: the control keeps what it showed
  }
  const auto n = static_cast<int32_t>(s->rows.size());
  if (s->current < 0 || s->current >= n) s->current = n > 0 ? 0 : -1;
  InvalidateRect(control, nullptr, 1);
  return n;
}

}  // namespace

BOOL gxRegisterHListControlClass() {
  if (gxClassExists(kClass)) return 1;
  GXWNDCLASS cls{0, ControlProc, kSlotCount, gxSysRes(), kClass};
  return gxRegisterClass(&cls);
}

int32_t gxFillHList(GXHLIST* tree, HWND window, int32_t controlId) { return Fill(tree, window, controlId, -1, 0); }

int32_t gxFillHListExt(GXHLIST* tree, HWND window, int32_t controlId, int32_t first, int32_t count) {
  if (first < 0 || count < 0) return -1;
  return Fill(tree, window, controlId, first, count);
}

int32_t gxHListControlRowCount(HWND control) {
  ControlState* s = StateOf(control);
  return s ? static_cast<int32_t>(s->rows.size()) : 0;
}

GXHLISTITEM* gxHListControlRow(HWND control, int32_t row, int32_t* depth) {
  ControlState* s = StateOf(control);
  if (!s || row < 0 || row >= static_cast<int32_t>(s->rows.size())) return nullptr;
  if (depth) *depth = s->rows[static_cast<size_t>(row)].depth;
  return s->rows[static_cast<size_t>(row)].item;
}
