// The paragraph controls of the format strips and the horizontal ruler,
// refreshed from the selection when the design views are idle.
#include <algorithm>
#include <cstring>

#include "doc/document.h"
#include "doc/fmtservices.h"
#include "doc/fmttables.h"
#include "doc/objects.h"
#include "doc/objtypes.h"
#include "doc/pages.h"
#include "doc/services.h"
#include "text/textedit.h"
#include "doc/textstore.h"
#include "doc/view.h"
#include "gxmemman/arith.h"
#include "gxwin/ctlstrip.h"
#include "gxwin/gdi.h"
#include "text/fmtstrip.h"
#include "text/layout.h"
#include "text/parasel.h"
#include "text/textedit.h"

namespace {

TXTPARASTRIPSTATE g_para{0, 0, 0, -1, {}, 0};

// Nothing goes to the strips while they are switched off.
bool StripsShown() { return !appControlStripsHidden(); }
bool g_paraForce = true;

constexpr uint16_t kMixed16 = 0x8000;

// Ruler commands of the horizontal ruler (canvas/ruler.h).
enum : int32_t {
  kRulerLeft = 1, kRulerFirst = 2, kRulerRight = 3, kRulerTextLeft = 4, kRulerWidth = 5, kRulerOrigin = 6,
  kRulerMargins = 15,
};

bool ObjectToolMode(const VIEWSTR* v) {
  switch (v->toolMode) {
    case 5: case 10: case 16: case 17: case 18: case 21: return true;
    default: return false;
  }
}

// What was last sent to a ruler: the tab list's index (-1 for a merged
// list), each indent (the selection's, the caret paragraph's own), the
// text width and left edge, the entry's margins and the origin. Kept for
// one ruler and document, the active view's; another ruler or document,
// or a forced refresh, gets every value.
enum : int32_t {
  SENT_TABS = 0, SENT_LEFT = 1, SENT_FIRST = 3, SENT_RIGHT = 5, SENT_WIDTH = 7, SENT_TEXT_LEFT = 8,
  SENT_MARGINS = 10, SENT_ORIGIN = 12, SENT_COUNT = 13,
};
struct RulerSent {
  HWND ruler;
  const DOCUMENTSTR* document;
  bool valid[SENT_COUNT];
  int32_t values[SENT_COUNT];
};
RulerSent g_sent{};

RulerSent& SentFor(HWND ruler, const DOCUMENTSTR* d) {
  if (g_sent.ruler != ruler || g_sent.document != d) g_sent = RulerSent{ruler, d, {}, {}};
  return g_sent;
}

// Sends a ruler command unless its values are those last sent.
void SendIfChanged(const DOCUMENTSTR* d, HWND ruler, int32_t slot, int32_t count, int32_t command, int32_t a,
                   int32_t b) {
  RulerSent& sent = SentFor(ruler, d);
  if (sent.valid[slot] && sent.values[slot] == a && (count < 2 || sent.values[slot + 1] == b)) return;
  sent.valid[slot] = true;
  sent.values[slot] = a;
  if (count > 1) sent.values[slot + 1] = b;
  int32_t values[2] = {a, b};
  SendMessage(ruler, TXT_RULER_COMMAND, static_cast<WPARAM>(command), reinterpret_cast<LPARAM>(values));
}
void SendTabs(HWND ruler, const TABLISTSTR* list) {
  SendMessage(ruler, TXT_RULER_TABS, 0, reinterpret_cast<LPARAM>(list));
}

int32_t Indent(int16_t value) { return static_cast<uint16_t>(value) == kMixed16 ? 0x8000 : value; }

// The caret paragraph's layout entry, null when it is not laid out.
const LAYOUTENTRYSTR* CaretEntry(const VIEWSTR* v) {
  const TEXTSTORESTR* s = v->editStore;
  const int32_t e = v->selEnds[SELEND_CARET].entry;
  if (!s || !s->layout || e < 0 || e >= s->entryCount) return nullptr;
  return &s->layout[e];
}

bool SameStops(const TABLISTSTR* a, const TABLISTSTR* b) {
  if (a == b) return true;
  if (!a || !b || a->count != b->count || a->defaultDistance != b->defaultDistance) return false;
  return a->count <= 0 || std::memcmp(a->stops, b->stops, sizeof(TABSTOPSTR) * static_cast<size_t>(a->count)) == 0;
}

const TABLISTSTR* DocumentTabs(const DOCUMENTSTR* d, uint16_t index) {
  if (!d->tabLists.entries || index >= d->tabLists.count || d->tabLists.entries[index].count < 0) return nullptr;
  return &d->tabLists.entries[index];
}

void RefreshRuler(DOCUMENTSTR* d, VIEWSTR* v, const PARAFMTSTR& summary) {
  HWND ruler = v->horizontalRuler;
  const PARAGRAPHSTR* caret = v->selEnds[SELEND_CARET].position.paragraph;
  const PARAFMTSTR* own = caret && d->paraFormats.entries && caret->paraFormat < d->paraFormats.count
                              ? &d->paraFormats.entries[caret->paraFormat]
                              : nullptr;
  // The tab list: the document's, or the merged stops of paragraphs whose
  // lists differ (sent each time: it is made anew).
  RulerSent& sent = SentFor(ruler, d);
  if (summary.tabList == kMixed16) {
    TABLISTSTR* merged = txtMergedTabList(d, v);
    SendTabs(ruler, merged);
    dlgFreeTabList(merged);
    sent.valid[SENT_TABS] = true;
    sent.values[SENT_TABS] = -1;
  } else if (!sent.valid[SENT_TABS] || sent.values[SENT_TABS] != summary.tabList) {
    SendTabs(ruler, DocumentTabs(d, summary.tabList));
    sent.valid[SENT_TABS] = true;
    sent.values[SENT_TABS] = summary.tabList;
  }
  SendIfChanged(d, ruler, SENT_LEFT, 2, kRulerLeft, Indent(summary.values[PV_LEFT]),
                own ? own->values[PV_LEFT] : 0);
  SendIfChanged(d, ruler, SENT_FIRST, 2, kRulerFirst, Indent(summary.values[PV_FIRST]),
                own ? own->values[PV_FIRST] : 0);
  SendIfChanged(d, ruler, SENT_RIGHT, 2, kRulerRight, Indent(summary.values[PV_RIGHT]),
                own ? own->values[PV_RIGHT] : 0);
  txtUpdateRulerOrigin(v);
  if (const LAYOUTENTRYSTR* e = CaretEntry(v)) {
    const int32_t left = e->left + e->marginLeft;
    const int32_t width = e->right - left - e->marginRight;
    SendIfChanged(d, ruler, SENT_WIDTH, 1, kRulerWidth, width, 0);
    // Command 4 keeps the left margin as the column offset and takes both
    // margins as the ruler's allowances.
    SendIfChanged(d, ruler, SENT_TEXT_LEFT, 2, kRulerTextLeft, e->marginLeft, e->marginRight);
    SendIfChanged(d, ruler, SENT_MARGINS, 2, kRulerMargins, e->marginLeft, e->marginRight);
  }
}

}  // namespace

const TXTPARASTRIPSTATE* txtParaStripState() { return &g_para; }
void txtForceParaStripUpdate() {
  g_paraForce = true;
  g_sent = RulerSent{};
}

void txtQueueParaStripUpdate(VIEWSTR* view) {
  if (!view) return;
  view->textValues[TXTV_PARA_PENDING] = 1;
  gxSetIdleProc(winIdleProc, 0);
}

bool txtParaStripPending(const VIEWSTR* view) { return view && view->textValues[TXTV_PARA_PENDING] != 0; }

int32_t txtStoreVerticalAlignment(TEXTSTORESTR* s) {
  if (!s) return -1;
  const int32_t kind = s->flags & TS_KIND;
  if (kind == TS_KIND_CELL) return -1;
  if (kind == TS_KIND_FRAME) {
    OBJECTSTR* owner = txtStoreOwner(s);
    if (owner && owner->type == OBJ_TEXTFRAME && (static_cast<TEXTFRAMESTR*>(owner)->heightMode & 7)) return -1;
  }
  return (s->flags & TS_VALIGN) >> 11;
}

int32_t txtFramesVerticalAlignment(VIEWSTR* view) {
  DOCUMENTSTR* d = view ? view->document : nullptr;
  if (!d || !d->pages || view->currentPage < 0 || view->currentPage >= d->pageCount) return -2;
  int32_t common = -2;
  for (OBJECTSTR* o = d->pages[view->currentPage].firstObject; o; o = o->next) {
    if (!(o->state & OS_SELECTED) || o->type != OBJ_TEXTFRAME) continue;
    const TEXTSTORESTR* s = static_cast<TEXTFRAMESTR*>(o)->store;
    const int32_t a = s ? (s->flags & TS_VALIGN) >> 11 : 0;
    if (common == -2) common = a;
    else if (common != a) return -1;
  }
  return common;
}

TABLISTSTR* txtMergedTabList(DOCUMENTSTR* d, VIEWSTR* v) {
  if (!d || !v) return nullptr;
  TEXTPOSSTR first{}, last{};
  txtGetSelectionRange(v, &first, &last, 0);
  if (!first.paragraph) return nullptr;
  auto tabsOf = [d](const PARAGRAPHSTR* p) -> const TABLISTSTR* {
    if (!d->paraFormats.entries || p->paraFormat >= d->paraFormats.count) return nullptr;
    return DocumentTabs(d, d->paraFormats.entries[p->paraFormat].tabList);
  };
  const TABLISTSTR* previous = tabsOf(first.paragraph);
  TABLISTSTR* merged = dlgCloneTabList(previous);
  if (!merged) return nullptr;
  for (PARAGRAPHSTR* p = first.paragraph; p && p != last.paragraph;) {
    p = p->next;
    if (!p || !p->next) break;  // the end mark of the chain
    const TABLISTSTR* list = tabsOf(p);
    if (SameStops(list, previous)) continue;
    previous = list;
    const int32_t count = list && list->stops ? list->count : 0;
    for (int32_t i = 0; i < count; ++i) {
      TABLISTSTR* grown = dlgAddTabStop(merged, &list->stops[i], 2);
      if (!grown) {
        dlgFreeTabList(merged);
        return nullptr;
      }
      merged = grown;
    }
    // A stop this list did not meet is only in some of the paragraphs.
    for (int32_t i = 0; i < merged->count; ++i) {
      TABSTOPSTR& stop = merged->stops[i];
      stop.kind = (stop.kind & 0x80) ? static_cast<uint8_t>(stop.kind & ~0x80) : static_cast<uint8_t>(stop.kind | 0x04);
    }
  }
  return merged;
}

void txtUpdateRulerOrigin(VIEWSTR* v) {
  DOCUMENTSTR* d = v ? v->document : nullptr;
  if (!d || !v->horizontalRuler) return;
  int32_t x = 0;
  const LAYOUTENTRYSTR* e = v->toolMode >= 1 && v->toolMode <= 4 ? CaretEntry(v) : nullptr;
  if (e) {
    x = e->left + e->marginLeft;
  } else if (TEXTSTORESTR* main = d->mainText; main && main->layout && v->currentPage >= 0 &&
                                                v->currentPage < main->entryCount) {
    x = main->layout[v->currentPage].left;
  }
  // The screen's context is handed back at once: one is made per call.
  HDC screen = gxGetScreenDC();
  const int32_t ppi = std::max(1, gxGetDeviceCaps(screen, GX_LOGPIXELSX));
  gxReleaseDC(HWND(), screen);
  // The view's zoom is the number of design units its pages show an inch
  // (1200 at 100 %), as the page contexts are set up.
  const int32_t unitsPerInch = v->zoom > 0 ? v->zoom : 1200;
  const int64_t dx = std::clamp<int64_t>(int64_t{x} - v->scrollX, -0x3FFFFFFF, 0x3FFFFFFF);
  const int32_t origin = gxSMulDiv(static_cast<int32_t>(dx), ppi, unitsPerInch);
  SendIfChanged(d, v->horizontalRuler, SENT_ORIGIN, 1, kRulerOrigin, origin, 0);
}

int32_t txtRefreshParaStrip(DOCUMENTSTR* d, VIEWSTR* v) {
  if (!d || !v) return 0;
  // While the strips are switched off their controls are neither sent nor
  // taken as shown (a forced refresh stays due).
  const bool shown = StripsShown();
  const bool force = g_paraForce;
  if (shown) g_paraForce = false;
  v->textValues[TXTV_PARA_PENDING] = 0;
  PARAFMTSTR summary;
  const bool found = txtGetSelectionParaFormat(d, v, &summary) != 0;
  // The vertical alignment group.
  int32_t valign = ObjectToolMode(v) ? txtFramesVerticalAlignment(v) : txtStoreVerticalAlignment(v->editStore);
  if (!ObjectToolMode(v) && valign == -1) valign = -2;
  const int32_t valignState = valign < 0 ? 0 : valign + 1;
  // The control is a design tool too: a view whose tool permission mask
  // withholds it (bit 0x10) keeps it greyed, as the strips' design-tool
  // buttons were set from the mask.
  const bool valignEnabled = valign != -2 && (viewToolPermission(v) & 0x10) != 0;
  if (shown &&
      (force || valignState != g_para.verticalAlignment || valignEnabled != (g_para.verticalEnabled != 0))) {
    g_para.verticalAlignment = valignState;
    g_para.verticalEnabled = valignEnabled;
    ++g_para.sends;
    gxSendCtlStrips(247, GXCTL_SETSTATE, static_cast<WPARAM>(valignState), 0);
    gxSendCtlStrips(247, GXCTL_ENABLE, valignEnabled ? 1 : 0, 0x7FFF);
    gxSendCtlStrips(328, GXCTL_ENABLE, 0, 0x7FFF);
    gxSendCtlStrips(329, GXCTL_ENABLE, 0, 0x7FFF);
  }
  // The object controls are refreshed with the paragraph controls.
  txtRefreshObjectStrip(d, v);
  // An object selection without text leaves the rest as it was shown.
  if (!found) return 0;
  if (v->active && shown) {
    static constexpr int32_t kButton[4] = {1, 3, 2, 4};
    const int32_t align = summary.flags & PF_ALIGN_BITS;
    const int32_t state = (summary.mixed & PFM_ALIGN) || align > 3 ? -1 : kButton[align];
    if (force || state != g_para.alignment) {
      g_para.alignment = state;
      ++g_para.sends;
      gxSendCtlStrips(21036, GXCTL_SETSTATE, static_cast<WPARAM>(state), 0);
    }
    int32_t style = -1;
    if (summary.style != kMixed16 && d->paraStyles.entries && summary.style < d->paraStyles.count) style = summary.style;
    char16_t name[25] = {};
    if (style >= 0) std::copy(d->paraStyles.entries[style].name, d->paraStyles.entries[style].name + 24, name);
    if (force || style != g_para.styleSelected || std::memcmp(name, g_para.styleName, sizeof name) != 0) {
      g_para.styleSelected = style;
      std::memcpy(g_para.styleName, name, sizeof name);
      ++g_para.sends;
      if (style < 0) gxSendCtlStrips(21030, GXCTL_SELECT, static_cast<WPARAM>(-1), 0);
      gxSendCtlStrips(21030, GXCTL_SETTEXT, 0, reinterpret_cast<LPARAM>(name));
    }
  }
  if (v->horizontalRuler) RefreshRuler(d, v, summary);
  return 1;
}
