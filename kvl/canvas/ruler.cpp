// The rulers of a design view (see ruler.h). Headless: nothing is drawn,
// the rulers keep their state and answer their commands.
#include "canvas/ruler.h"

#include <algorithm>

#include "gxmemman/pool.h"
#include "text/fmtstrip.h"

namespace {

constexpr const char16_t* kHorzClass = u"BCRULER";
constexpr const char16_t* kVertClass = u"BCVRULER";
constexpr uint32_t kMsgRelayout = 1132;

struct RulerCreate {
  VIEWSTR* view;
  HWND viewWindow;
  int32_t vertical;
};

RULERSTATE* State(HWND ruler) { return reinterpret_cast<RULERSTATE*>(gxGetWindowData(ruler, 0)); }

LRESULT RulerProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      const RulerCreate* c = reinterpret_cast<const RulerCreate*>(lParam);
      if (!c) return -1;
      auto* s = static_cast<RULERSTATE*>(vmAlloc(sizeof(RULERSTATE), 1));
      if (!s) return -1;
      *s = RULERSTATE{c->vertical, 1, 1200, 0, 0, 0, 0, c->view, c->viewWindow, {RULER_NO_MARK, RULER_NO_MARK}, 0, {}, 0, 0, 0, {}, 0, 0, {}, 0};
      gxSetWindowData(window, 0, reinterpret_cast<intptr_t>(s));
      return 0;
    }
    case WM_DESTROY: {
      RULERSTATE* s = State(window);
      gxSetWindowData(window, 0, 0);
      vmFree(s);
      return 0;
    }
    case TXT_RULER_COMMAND: {
      const int32_t* values = reinterpret_cast<const int32_t*>(lParam);
      if (!values) return 0;
      return rulerHorzCommand(window, static_cast<int32_t>(wParam), values[0], values[1]);
    }
    case TXT_RULER_TABS:
      return rulerHorzSetTabs(window, reinterpret_cast<const TABLISTSTR*>(lParam));
    default:
      return DefWindowProc(window, message, wParam, lParam);
  }
}

HWND Create(HWND frame, HWND viewWindow, VIEWSTR* view, int32_t vertical) {
  RulerCreate c{view, viewWindow, vertical};
  const RECT r{0, 0, 20, 20};
  return gxCreateWindow(vertical ? kVertClass : kHorzClass, u"", WS_CHILD | WS_VISIBLE, &r, frame, 0, nullptr, &c);
}

int32_t Command(HWND ruler, int32_t vertical, int32_t command, int32_t a, int32_t b) {
  RULERSTATE* s = ruler ? State(ruler) : nullptr;
  if (!s || s->vertical != vertical) return 0;
  switch (command) {
    case RULER_ZOOM:
      if (a > 0 && (a != s->zoom || b)) {
        s->zoom = a;
        ++s->unitApplied;
      }
      return 1;
    case RULER_TAB_KIND:
      s->tabKind = a;
      return 1;
    case RULER_OBJECT_MODE:
      s->objectMode = a ? 1 : 0;
      return 1;
    case RULER_SHOW: {
      const int32_t show = a ? 1 : 0;
      if (show == s->shown) return 1;
      s->shown = show;
      ShowWindow(ruler, show ? SW_SHOW : SW_HIDE);
      if (HWND parent = GetParent(ruler)) SendMessage(parent, kMsgRelayout, 0, 0);
      return 1;
    }
    case RULER_SIZE:
      return s->shown ? (vertical ? RULER_VERT_THICKNESS : RULER_HORZ_THICKNESS) : 0;
    case RULER_TOP_OFFSET:
      s->topOffset = a;
      return 1;
    case RULER_MARKS:
      // A mark that moves is erased at its old place and drawn at the new
      // one; one that stays is left alone.
      for (int32_t i = 0; i < 2; ++i) {
        const int32_t value = i ? b : a;
        if (s->marks[i] == value) continue;
        s->marks[i] = value;
        ++s->markMoves;
      }
      return 1;
    case RULER_LEFT_INDENT:
    case RULER_FIRST_INDENT:
    case RULER_RIGHT_INDENT:
      if (vertical) return 0;
      s->indents[command - RULER_LEFT_INDENT][0] = a;
      s->indents[command - RULER_LEFT_INDENT][1] = b;
      ++s->received;
      return 1;
    case RULER_TEXT_LEFT:
    case RULER_TEXT_WIDTH:
      if (vertical) return 0;
      (command == RULER_TEXT_LEFT ? s->textLeft : s->textWidth) = a;
      ++s->received;
      return 1;
    case RULER_ORIGIN:
      s->origin = a;
      ++s->received;
      return 1;
    case RULER_ENTRY_MARGINS:
      if (vertical) return 0;
      s->entryMargins[0] = a;
      s->entryMargins[1] = b;
      ++s->received;
      return 1;
    default:
      return 0;
  }
}

}  // namespace

int32_t rulerHorzSetTabs(HWND ruler, const TABLISTSTR* list) {
  RULERSTATE* s = ruler ? State(ruler) : nullptr;
  if (!s || s->vertical) return 0;
  const int32_t count = list && list->stops ? std::clamp<int32_t>(list->count, 0, RULER_MAX_TABS) : 0;
  s->tabCount = count;
  s->tabDistance = list ? list->defaultDistance : 0;
  for (int32_t i = 0; i < count; ++i) s->tabs[i] = list->stops[i];
  ++s->received;
  return 1;
}

int32_t rulerRegisterClasses(HINSTANCE instance) {
  GXWNDCLASS horz{0, RulerProc, 1, instance, kHorzClass};
  GXWNDCLASS vert{0, RulerProc, 1, instance, kVertClass};
  if (!gxClassExists(kHorzClass)) gxRegisterClass(&horz);
  if (!gxClassExists(kVertClass)) gxRegisterClass(&vert);
  return 1;
}

HWND rulerCreateHorz(HWND frame, HWND viewWindow, VIEWSTR* view) { return Create(frame, viewWindow, view, 0); }
HWND rulerCreateVert(HWND frame, HWND viewWindow, VIEWSTR* view) { return Create(frame, viewWindow, view, 1); }

int32_t rulerHorzCommand(HWND ruler, int32_t command, int32_t a, int32_t b) { return Command(ruler, 0, command, a, b); }
int32_t rulerVertCommand(HWND ruler, int32_t command, int32_t a, int32_t b) { return Command(ruler, 1, command, a, b); }

int32_t rulerGetState(HWND ruler, RULERSTATE* out) {
  RULERSTATE* s = ruler ? State(ruler) : nullptr;
  if (!s || !out) return 0;
  *out = *s;
  return 1;
}
