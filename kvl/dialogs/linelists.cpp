// The owner-drawn entries of the line kind and line width lists.
#include "dialogs/linelists.h"

#include <cstdlib>

#include "dialogs/linedlgs.h"
#include "gxwin/gxwin.h"

namespace {

// Sorts border lines by kind and by preset width, and paints list entries with the same tests.
// Each drawing function builds a temporary line for its entry, compares it with the current line,
// and hands the result to dlgDrawLineSample as the chosen flag. Only the loaded list of width
// names is kept between calls.
constexpr uint32_t kWidthNames = 1043;

// The slack of 1 takes up rounding: 17, 33, 50 passes, since 2 * 17 = 34 and 3 * 17 = 51 are each
// off by one.
bool dlgLineWidthsPattern(int32_t a, int32_t b, int32_t c) { return a > 0 && std::abs(b - 2 * a) <= 1 && std::abs(c - 3 * a) <= 1; }

}  // namespace

int32_t dlgLineStyleIndex(const BORDERLINESTR* l) {
  if (!l || l->kind == 0) return 0;
  if (l->kind == 1) return 1;
  const int32_t a = l->width[0], g = l->width[1], b = l->width[2];
  if (a < g && g < b) return 3;
  if (a > g && g > b) return 4;
  // Equal or uneven widths such as 17/33/17 end here.
  return 2;
}

int32_t dlgSameLineStyle(const BORDERLINESTR* a, const BORDERLINESTR* b) {
  return a && b && dlgLineStyleIndex(a) == dlgLineStyleIndex(b) ? 1 : 0;
}

int32_t dlgLineWidthMatches(const BORDERLINESTR* l, int32_t w) {
  if (!l) return 0;
  if (l->kind == 1) return l->width[0] == w ? 1 : 0;
  if (l->kind != 2) return 0;
  const int32_t a = l->width[0], g = l->width[1], b = l->width[2];
  if (a == w && g == w && b == w) return 1;
  if (a < g && g < b && dlgLineWidthsPattern(a, g, b)) return a == w ? 1 : 0;
  // A falling line is measured by its second, thinnest width, so 50/33/17 answers to 17 and not to
  // 50.
  if (a > g && g > b && dlgLineWidthsPattern(b, g, a)) return b == w ? 1 : 0;
  return 0;
}

int32_t dlgLineWidthIndex(const BORDERLINESTR* l) {
  for (int32_t n = 0; n < 8; ++n)
    if (dlgLineWidthMatches(l, dlgPresetLineWidth(n))) return n;
  return -1;
}

const char16_t* dlgLineWidthName(int32_t n) {
  // Loaded on the first use that finds the list, then kept for the run.
  static int32_t count = 0;
  static const char16_t* const* names = nullptr;
  if (!names) {
    int32_t found = 0;
    names = gxLoadStringArray(gxGetAppRes(), kWidthNames, &found);
    count = names ? found : 0;
  }
  return names && n >= 0 && n < count ? names[n] : nullptr;
}

void dlgDrawLineListItem(DOCUMENTSTR* d, const DRAWITEMSTRUCT* item, int32_t index, const BORDERLINESTR* current) {
  if (!item || !item->hDC || index < -1 || index > 4) return;
  const int32_t enabled = (item->itemState & (ODS_DISABLED | ODS_GRAYED)) ? 0 : 1;
  const int32_t focused = (item->itemState & ODS_FOCUS) ? 1 : 0;
  // Zeroed first, because dlgLineKindPreset leaves the widths a kind does not use as they are.
  BORDERLINESTR line{};
  if (index < 0) {
    // The mixed entry: no sample, only the frame of a chosen entry.
    line.kind = 3;
  } else {
    dlgLineKindPreset(index, &line);
  }
  // The index test matters: the mixed entry has kind 3 and zero widths, which dlgLineStyleIndex
  // puts in class 2, so it would otherwise match a double line.
  const int32_t chosen = current && index >= 0 && dlgSameLineStyle(&line, current) ? 1 : 0;
  dlgDrawLineSample(d, item->hDC, &item->rcItem, &line, nullptr, chosen, enabled, focused);
}

void dlgDrawLineWidthItem(DOCUMENTSTR* d, const DRAWITEMSTRUCT* item, int32_t index, const BORDERLINESTR* current) {
  if (!item || !item->hDC || index < 0 || index > 7) return;
  const int32_t enabled = (item->itemState & (ODS_DISABLED | ODS_GRAYED)) ? 0 : 1;
  const int32_t focused = (item->itemState & ODS_FOCUS) ? 1 : 0;
  BORDERLINESTR line{};
  line.kind = 1;
  line.color = 255;
  line.width[0] = static_cast<uint16_t>(dlgPresetLineWidth(index));
  const int32_t chosen = current && dlgLineWidthMatches(current, line.width[0]) ? 1 : 0;
  dlgDrawLineSample(d, item->hDC, &item->rcItem, &line, dlgLineWidthName(index), chosen, enabled, focused);
}
