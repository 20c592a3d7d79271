// The format strips' character and object controls.
#include "text/fmtstrip.h"

#include <climits>
#include <cstring>

#include "doc/document.h"
#include "doc/objects.h"
#include "doc/objtypes.h"
#include "doc/pages.h"
#include "doc/view.h"
#include "gxmemman/arith.h"
#include "text/charfmt.h"
#include "text/textedit.h"

namespace {

TXTSTRIPSTATE g_strip{};
bool g_stripInit = false;
bool g_force = true;

// Line width presets of the width list.
constexpr int32_t kWidths[8] = {1, 8, 17, 33, 67, 100, 133, 200};

TXTSTRIPSTATE& Strip() {
  if (!g_stripInit) {
    g_strip = TXTSTRIPSTATE{};
    g_strip.font = g_strip.size = 0x8000;
    g_strip.points = -1;
    g_stripInit = true;
  }
  return g_strip;
}

template <typename T>
void Show(T* shown, T value, bool force) {
  if (force || *shown != value) {
    *shown = value;
    ++Strip().sends;
  }
}

int32_t WidthIndex(int32_t w) {
  for (int32_t i = 0; i < 8; ++i)
    if (kWidths[i] == w) return i;
  return -1;
}

// The style index of a line record: 0 none, 1 single, 2 double equal, 3
// rising, 4 falling (exchanged on mirrored sides).
int32_t StyleIndex(const BORDERLINESTR& l, bool mirrored) {
  if (l.kind == 0) return 0;
  if (l.kind == 1) return 1;
  const int32_t a = l.width[0], c = l.width[2];
  int32_t s = a == c ? 2 : a < c ? 3 : 4;
  if (mirrored && s >= 3) s = 7 - s;
  return s;
}

template <typename T>
void Fold(FMTSUMMARYSTR* part, uint32_t bit, T* field, T value, T mixed) {
  if (!(part->seen & bit)) {
    part->seen |= bit;
    *field = value;
  } else if (*field != value) {
    *field = mixed;
  }
}

}  // namespace

const TXTSTRIPSTATE* txtStripState() { return &Strip(); }

void txtForceStripUpdate() { g_force = true; }

void txtUpdateCharStrip(DOCUMENTSTR* d, const FMTSUMMARYSTR* s) {
  if (!s) return;
  TXTSTRIPSTATE& st = Strip();
  const bool force = g_force;
  g_force = false;
  const CHARFMTSTR& c = s->chars;
  const int32_t bold = (c.mixed & CFM_WEIGHT) ? -1 : (c.attributes & CF_WEIGHT) == 7 ? 1 : 0;
  const int32_t italic = (c.mixed & CFM_ITALIC) ? -1 : (c.attributes & CF_ITALIC) ? 1 : 0;
  const int32_t underline = (c.mixed & CFM_UNDERLINE) ? -1 : (c.attributes & CF_UNDERLINE) ? 1 : 0;
  Show(&st.bold, bold, force);
  Show(&st.italic, italic, force);
  Show(&st.underline, underline, force);
  const int32_t font = static_cast<uint16_t>(c.font) == 0x8000 ? 0x8000 : c.font;
  if (force || st.font != font) {
    Show(&st.font, font, true);
    std::memset(st.face, 0, sizeof st.face);
    int32_t count = 0;
    const DOCFONTSTR* fonts = d ? txtFonts(d, &count) : nullptr;
    if (font != 0x8000 && fonts && font >= 0 && font < count)
      std::memcpy(st.face, fonts[font].face, sizeof st.face - sizeof(char16_t));
    st.size = INT32_MIN;  // the size box is shown again after the font
  }
  Show(&st.colour, static_cast<int32_t>(c.color), force);
  const int32_t size = static_cast<uint16_t>(c.size) == 0x8000 ? 0x8000 : c.size;
  if (force || st.size != size) {
    Show(&st.size, size, true);
    st.points = size == 0x8000 ? -1 : gxSMulDiv(size, 72, 1200);
  }
  if (force || std::memcmp(&st.objects, s, sizeof *s) != 0) {
    std::memcpy(&st.objects, s, sizeof *s);
    ++st.sends;
  }
}

uint32_t txtRefreshCharStrip(DOCUMENTSTR* d, VIEWSTR* view) {
  if (!d || !view) return 0;
  FMTSUMMARYSTR s;
  const uint32_t valid = txtGetSelectionCharFormat(d, view, &s);
  FMTSUMMARYSTR objects;
  txtGetSelectionObjectAttributes(view, &objects);
  std::memcpy(reinterpret_cast<char*>(&s) + sizeof(CHARFMTSTR), reinterpret_cast<const char*>(&objects) + sizeof(CHARFMTSTR),
              sizeof s - sizeof(CHARFMTSTR));
  view->textValues[TXTV_STRIP_PENDING] = 0;
  if (valid) txtUpdateCharStrip(d, &s);
  return valid;
}

bool txtFoldObjectAttributes(DOCUMENTSTR*, OBJECTSTR* o, FMTSUMMARYSTR* part) {
  if (!o || !part || o->type != OBJ_TEXTFRAME) return false;
  auto* f = static_cast<TEXTFRAMESTR*>(o);
  // Fill: the border box's shade; no fill for a shade of kind 0.
  const SHADESTR& shade = f->border.shade;
  Fold<int32_t>(part, FSEEN_FILL_COLOUR, &part->fillColour, shade.kind == 0 ? -3 : shade.color1, 255);
  // Lines: top, bottom (mirrored), right (mirrored), left.
  const int32_t order[4] = {0, 1, 3, 2};
  for (int32_t k = 0; k < 4; ++k) {
    const BORDERLINESTR& l = f->border.sides[order[k]];
    const bool mirrored = k == 1 || k == 2;
    Fold<int32_t>(part, FSEEN_LINE_WIDTH, &part->lineWidth, WidthIndex(l.width[0]), INT32_MIN);
    Fold<int32_t>(part, FSEEN_LINE_STYLE, &part->lineStyle, StyleIndex(l, mirrored), INT32_MIN);
    Fold<int32_t>(part, FSEEN_LINE_COLOUR, &part->lineColour, l.kind == 0 ? -3 : l.color, 255);
  }
  // Text appearance: the shadow from the frame's shadow fill.
  Fold<int32_t>(part, FSEEN_SHADOW, &part->shadow, f->attrs.shade2.kind != 0 ? 1 : 0, -1);
  return true;
}

void txtGetSelectionObjectAttributes(VIEWSTR* view, FMTSUMMARYSTR* part) {
  if (!part) return;
  *part = FMTSUMMARYSTR{};
  DOCUMENTSTR* d = view ? view->document : nullptr;
  if (!d || view->currentPage < 0 || view->currentPage >= d->pageCount || !d->pages) return;
  for (OBJECTSTR* o = d->pages[view->currentPage].firstObject; o; o = o->next)
    if (o->state & OS_SELECTED) txtFoldObjectAttributes(d, o, part);
}
