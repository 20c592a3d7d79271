// The horizontal ruler kept in step with the text being edited: the caret
// paragraph's indents and tab stops (merged over the selected paragraphs
// where they differ), its text area and the ruler's origin.
#include <algorithm>
#include <cstring>

#include "canvas/objselect.h"
#include "canvas/paint.h"
#include "canvas/ruler.h"
#include "doc/document.h"
#include "doc/fmtservices.h"
#include "doc/fmttables.h"
#include "doc/textstore.h"
#include "doc/view.h"
#include "gxmemman/arith.h"
#include "gxwin/gdi.h"
#include "text/charsel.h"
#include "text/layout.h"
#include "text/parasel.h"
#include "text/textedit.h"

namespace {

constexpr uint16_t kMixed = 0x8000;
constexpr int32_t kWalkLimit = 1000000;

const PARAFMTSTR* FormatOf(const DOCUMENTSTR* d, const PARAGRAPHSTR* p) {
  if (!d || !p || p->paraFormat >= static_cast<uint32_t>(std::max(0, d->paraFormats.count))) return nullptr;
  return &d->paraFormats.entries[p->paraFormat];
}

const TABLISTSTR* TabsOf(const DOCUMENTSTR* d, uint16_t index) {
  if (!d || index >= static_cast<uint32_t>(std::max(0, d->tabLists.count))) return nullptr;
  const TABLISTSTR* t = &d->tabLists.entries[index];
  return t->count < 0 ? nullptr : t;
}

// The caret's layout entry: its store and index; null when not laid out.
const LAYOUTENTRYSTR* CaretEntry(VIEWSTR* view, TEXTSTORESTR** store) {
  DOCUMENTSTR* d = view->document;
  TEXTSTORESTR* s = view->editStore ? view->editStore : (d ? d->mainText : nullptr);
  const int32_t entry = view->selEnds[SELEND_CARET].entry;
  if (!s || !s->layout || entry < 0 || entry >= s->entryCount) return nullptr;
  if (store) *store = s;
  return &s->layout[entry];
}

// The stops of the selected paragraphs up to the caret's, merged: a stop
// all of them share is kept as it is, one that only some have is marked
// partial (kind bit 0x04).
TABLISTSTR* MergedTabs(DOCUMENTSTR* d, VIEWSTR* view) {
  TEXTPOSSTR a{}, b{};
  txtGetSelectionRange(view, &a, &b, 1);
  if (!a.paragraph) return nullptr;
  const PARAFMTSTR* f = FormatOf(d, a.paragraph);
  TABLISTSTR* merged = dlgCloneTabList(f ? TabsOf(d, f->tabList) : nullptr);
  if (!merged) return nullptr;
  int32_t previous = f ? f->tabList : -1;
  int32_t guard = 0;
  for (PARAGRAPHSTR* p = a.paragraph; p != b.paragraph && p->next && guard < kWalkLimit; ++guard) {
    p = p->next;
    const PARAFMTSTR* g = FormatOf(d, p);
    const int32_t index = g ? g->tabList : -1;
    if (index != previous) {
      const TABLISTSTR* t = index >= 0 ? TabsOf(d, static_cast<uint16_t>(index)) : nullptr;
      for (int32_t i = 0; t && i < t->count; ++i) {
        TABLISTSTR* grown = dlgAddTabStop(merged, &t->stops[i], 2);
        if (!grown) break;
        merged = grown;
      }
      for (int32_t i = 0; i < merged->count; ++i) {
        uint8_t& k = merged->stops[i].kind;
        k = static_cast<uint8_t>((k & 0x80) ? (k & ~0x80) : (k | 0x04));
      }
      previous = index;
    }
  }
  return merged;
}

int32_t Indent(const PARAFMTSTR& summary, int32_t which) {
  const int32_t v = summary.values[which];
  return static_cast<uint16_t>(v) == kMixed ? static_cast<int32_t>(RULER_MIXED) : v;
}

}  // namespace

int32_t txtUpdateRulerOrigin(VIEWSTR* view) {
  if (!view || !view->horizontalRuler || !view->document) return 0;
  // The text's left edge in the text tools, else the current page's area.
  int32_t x = 0;
  TEXTSTORESTR* store = nullptr;
  const LAYOUTENTRYSTR* e = view->toolMode >= 1 && view->toolMode <= 4 ? CaretEntry(view, &store) : nullptr;
  if (e) {
    x = e->left + e->marginLeft;
  } else {
    RECT area{};
    viewGetLayoutEntryRect(view->document->mainText, view->currentPage, &area);
    x = area.left;
  }
  const int32_t ppi = view->dc ? std::max(1, gxGetDeviceCaps(view->dc, GX_LOGPIXELSX)) : 96;
  const int64_t dx = int64_t{x} - view->scrollX;
  const int32_t origin = gxSMulDiv(static_cast<int32_t>(std::clamp<int64_t>(dx, -0x3FFFFFFF, 0x3FFFFFFF)), ppi,
                                   view->zoom > 0 ? view->zoom : 1200);
  RULERSTATE now{};
  rulerGetState(view->horizontalRuler, &now);
  if (now.origin != origin + now.originShift) rulerHorzCommand(view->horizontalRuler, RULER_ORIGIN, origin, 0);
  return 1;
}

int32_t txtRefreshParaStrip(DOCUMENTSTR* d, VIEWSTR* view) {
  if (!d || !view) return 0;
  view->textValues[TXTV_PARA_PENDING] = 0;
  PARAFMTSTR summary;
  const int32_t valid = txtGetSelectionParaFormat(d, view, &summary);
  HWND ruler = view->horizontalRuler;
  if (!ruler) return valid;
  const PARAFMTSTR* own = FormatOf(d, view->selEnds[SELEND_CARET].position.paragraph);
  if (valid && own) {
    if (summary.tabList == kMixed) {
      TABLISTSTR* merged = MergedTabs(d, view);
      rulerHorzSetTabs(ruler, merged);
      dlgFreeTabList(merged);
    } else {
      rulerHorzSetTabs(ruler, TabsOf(d, summary.tabList));
    }
    rulerHorzCommand(ruler, RULER_LEFT, Indent(summary, PV_LEFT), own->values[PV_LEFT]);
    rulerHorzCommand(ruler, RULER_FIRST, Indent(summary, PV_FIRST), own->values[PV_FIRST]);
    rulerHorzCommand(ruler, RULER_RIGHT, Indent(summary, PV_RIGHT), own->values[PV_RIGHT]);
  }
  txtUpdateRulerOrigin(view);
  viewUpdateRulerSelectionMarks(view);
  // The text area of the caret's line: its width and margins.
  if (const LAYOUTENTRYSTR* e = CaretEntry(view, nullptr)) {
    const int32_t left = e->left + e->marginLeft;
    rulerHorzCommand(ruler, RULER_TEXT_WIDTH, e->right - left - e->marginRight, 0);
    rulerHorzCommand(ruler, RULER_COLUMN, e->marginLeft, e->marginRight);
  }
  return valid;
}
