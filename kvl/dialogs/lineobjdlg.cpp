// The line object dialog.
#include "dialogs/lineobjdlg.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "canvas/objselect.h"
#include "canvas/objservices.h"
#include "canvas/paint.h"
#include "canvas/shapecreate.h"
#include "dialogs/colortable.h"
#include "dialogs/dlgitems.h"
#include "dialogs/linedlgs.h"
#include "dialogs/linelists.h"
#include "dialogs/shapedlg.h"
#include "doc/document.h"
#include "doc/objtypes.h"
#include "doc/services.h"
#include "doc/view.h"
#include "gxmemman/arith.h"
#include "gxwin/dlgdraw.h"
#include "gxwin/dlgres.h"
#include "text/charsel.h"
#include "text/fmtstrip.h"

namespace {

// Edits a line object's end points, pen width and colour through a modal, data-driven dialog. The
// items are loaded and filled from the object, dlgLineObjectProc then serves button presses and
// preset drawing while the dialog runs, and the values go back to the object only after OK. The
// items and LINEOBJDLGSTR are shared between the dialog function and the procedure, so both must
// outlive the dialog call.
constexpr uint32_t kPressed = 5;
// Digits of one number that are read; more would not fit the sums.
constexpr int32_t kMaxDigits = 9;

// Half the 32-bit range is kept so that the difference of two clamped coordinates still fits an
// int32_t.
int32_t Clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN / 2, INT32_MAX / 2)); }

void ChoosePreset(LINEOBJDLGSTR* s, int32_t n) {
  if (n < 0 || n > 7) return;
  GXGENDIALOGSTR& width = s->items[LOI_WIDTH];
  width.value = dlgPresetLineWidth(n);
  // The field now holds one definite width, so it must not stay marked as mixed; the changed flag
  // is set as the value was written from code.
  width.flags = (width.flags & ~uint32_t{DLG_ITEM_MIXED}) | GXDLG_CHANGED;
  s->checkedPreset = n;
}

}  // namespace

int32_t dlgLineWidthPresetChosen(int32_t n, int64_t width) {
  // With a preset of 17, the widths 16, 17 and 18 all choose it.
  return n >= 0 && n < 8 && std::llabs(width - dlgPresetLineWidth(n)) <= 1 ? 1 : 0;
}

// Copies the text and replaces each number by number * den / num, rounded to the nearest whole.
// "2.5 pt" with num 1 and den 2 is read as n = 25 with one decimal, the divisor becomes 10, and
// (50 + 5) / 10 gives "5 pt". At most 80 characters are read.
void dlgRescaleNumberText(const char16_t* text, char16_t* out, int32_t size, int32_t num, int32_t den) {
  if (!out || size <= 0) return;
  size = std::min(size, 100);
  int32_t o = 0;
  const auto put = [&](char16_t c) {
    // The last slot is held back for the terminator; what does not fit is dropped.
    if (o < size - 1) out[o++] = c;
  };
  for (int32_t i = 0; text && text[i] && i < 80;) {
    const char16_t c = text[i];
    if (c < u'0' || c > u'9') {
      put(c);
      ++i;
      continue;
    }
    int64_t n = 0;
    int32_t digits = 0, decimals = 0;
    for (; i < 80 && text[i] >= u'0' && text[i] <= u'9'; ++i)
      if (digits++ < kMaxDigits) n = n * 10 + (text[i] - u'0');
    // A point counts as a decimal point only with a digit after it, so the full stop in "3." is
    // copied as text.
    if (i < 80 && text[i] == u'.' && i + 1 < 80 && text[i + 1] >= u'0' && text[i + 1] <= u'9') {
      for (++i; i < 80 && text[i] >= u'0' && text[i] <= u'9'; ++i)
        if (digits++ < kMaxDigits) {
          n = n * 10 + (text[i] - u'0');
          ++decimals;
        }
    }
    int64_t divisor = std::max(num, 1);
    for (int32_t k = 0; k < decimals; ++k) divisor *= 10;
    // Nine digits times a 32-bit den stay below 2.2e18, so the product fits 64 bits. Adding half
    // the divisor does the rounding.
    const int64_t value = (n * std::max(den, 1) + divisor / 2) / divisor;
    char number[24];
    std::snprintf(number, sizeof number, "%lld", static_cast<long long>(value));
    for (const char* p = number; *p; ++p) put(static_cast<char16_t>(*p));
  }
  out[o] = 0;
}

void dlgRescaleNumberTexts(GXGENDIALOGSTR* items, int32_t count, const DOCUMENTSTR* d, int32_t first, int32_t last) {
  if (!items || !d || d->unitRatioNum <= 0 || d->unitRatioDen <= 0 || d->unitRatioNum == d->unitRatioDen) return;
  for (int32_t i = 0; i < count; ++i) {
    GXGENDIALOGSTR& it = items[i];
    if (it.control < first || it.control > last || !it.text || it.textSize <= 0) continue;
    // A separate buffer is needed because a rewritten number can be longer than the one it
    // replaces and would overrun text not yet read.
    char16_t rewritten[100] = {};
    dlgRescaleNumberText(it.text, rewritten, std::min(it.textSize, 100), d->unitRatioNum, d->unitRatioDen);
    // The zeros after the rewritten text are copied too, which clears the tail of a longer old
    // label.
    std::copy(rewritten, rewritten + std::min(it.textSize, 100), it.text);
    it.text[it.textSize - 1] = 0;
  }
}

namespace {

// A preset button: a line of its width with its name, chosen when the
// typed width lies within 1 of it.
void dlgDrawLineWidthPreset(const LINEOBJDLGSTR* s, const GXDLGNOTIFYSTR* n, int32_t i) {
  const int32_t k = i - LOI_PRESET;
  const GXGENDIALOGSTR& width = n->items[LOI_WIDTH];
  const int64_t typed = dlgitems::Indeterminate(width) ? 0 : width.value;
  BORDERLINESTR line{};
  line.kind = 1;
  // Clamped before the cast, so that a value out of range cannot wrap round to another colour
  // index.
  line.color = static_cast<uint8_t>(std::clamp<int64_t>(n->items[LOI_COLOUR].value, 0, 254));
  line.width[0] = static_cast<uint16_t>(dlgPresetLineWidth(k));
  const int32_t enabled = (n->items[i].flags & GXDLG_DISABLED) ? 0 : 1;
  dlgDrawLineSample(s->document, n->dc, &n->rect, &line, dlgLineWidthName(k), dlgLineWidthPresetChosen(k, typed),
                    enabled, s->focusedPreset == k);
}

}  // namespace

LRESULT dlgLineObjectProc(HWND, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) {
    // A pressed button's command carries the dialog's state.
    auto* s = reinterpret_cast<LINEOBJDLGSTR*>(lParam);
    const int32_t control = LOWORD(wParam);
    // Answered before the state is looked at, so OK and Cancel work without one.
    if (control == IDOK || control == IDCANCEL) return 1;
    if (!s || !s->items) return 0;
    // Any command of the width field redraws the preset frames (they are
    // drawn after every action).
    if (control == LOC_WIDTH) return 1;
    if (HIWORD(wParam) != kPressed || control < LOC_PRESET || control >= LOC_PRESET + 8) return 0;
    ChoosePreset(s, control - LOC_PRESET);
    return 1;
  }
  // Outside WM_COMMAND, lParam is a notification, and the dialog's state is reached through its
  // state field.
  auto* n = reinterpret_cast<GXDLGNOTIFYSTR*>(lParam);
  if (!n || !n->items || n->count < LOI_COUNT) return 0;
  auto* s = reinterpret_cast<LINEOBJDLGSTR*>(n->state);
  if (!s) return 0;
  const int32_t i = static_cast<int32_t>(wParam);
  // For pointer messages wParam is compared with control numbers (LOC_), for WM_DRAWITEM below
  // with item indexes (LOI_); the two must not be mixed.
  if (message == GXDLG_POINTER && i >= LOC_PRESET && i < LOC_PRESET + 8) {
    ChoosePreset(s, i - LOC_PRESET);
    return 1;
  }
  if (message != WM_DRAWITEM || i < LOI_PRESET || i >= LOI_PRESET + 8) return 0;
  dlgDrawLineWidthPreset(s, n, i);
  return 1;
}

int32_t dlgLineObjectDialog(DOCUMENTSTR* d, VIEWSTR* view, OBJECTSTR* o) {
  if (!d || !o || o->type != OBJ_LINE) return 0;
  auto* line = static_cast<LINEOBJSTR*>(o);
  int32_t count = 0;
  GXGENDIALOGSTR* items = gxLoadDialogData(gxGetAppRes(), DLG_LINE_OBJECT, &count);
  if (!items || count < LOI_COUNT) {
    gxFreeDialogData(items, count);
    return 0;
  }
  // The end points are shown from the design's origin on the page.
  RECT area{};
  int32_t origin[2] = {};
  dlgObjectPageRect(view, o->page, &area, origin);
  const int32_t baseX = area.left + origin[0], baseY = area.top + origin[1];
  const int32_t pageWidth = area.right - area.left, pageHeight = area.bottom - area.top;
  for (int32_t i : {LOI_X1, LOI_X2}) {
    // The limits shift with the origin: on a page 12000 wide with the origin at 700, X runs from
    // -700 to 11300, so the page's edges stay reachable.
    items[i].lower = -origin[0];
    items[i].upper = pageWidth - origin[0];
  }
  for (int32_t i : {LOI_Y1, LOI_Y2}) {
    items[i].lower = -origin[1];
    items[i].upper = pageHeight - origin[1];
  }
  POINT ends[2];
  objGetLineEndpoints(o, ends);
  // Widened before subtracting, so that the difference cannot overflow 32 bits.
  items[LOI_X1].value = int64_t{ends[0].x} - baseX;
  items[LOI_Y1].value = int64_t{ends[0].y} - baseY;
  items[LOI_X2].value = int64_t{ends[1].x} - baseX;
  items[LOI_Y2].value = int64_t{ends[1].y} - baseY;
  items[LOI_WIDTH].value = line->word;
  items[LOI_COLOUR].value = line->colour;
  dlgFillColorList(d, &items[LOI_COLOUR]);
  if (d->unitRatioNum > 0 && d->unitRatioDen > 0 && d->unitRatioNum != d->unitRatioDen) {
    // Relies on the end point items and the width lying next to each other in the item order. The
    // format is scaled by num / den while the labels are scaled by den / num: at 2:1 a format of
    // 20 becomes 40 and a label's 2 becomes 1.
    for (int32_t i = LOI_X1; i <= LOI_WIDTH; ++i) {
      const uint32_t scaled = gxUMulDiv(static_cast<uint32_t>(std::max(items[i].unitFormat, 1)),
                                        static_cast<uint32_t>(d->unitRatioNum), static_cast<uint32_t>(d->unitRatioDen));
      items[i].unitFormat = static_cast<int32_t>(std::min<uint32_t>(scaled, 0x7FFFFFFF));
    }
  }
  LINEOBJDLGSTR s{d, items, -1, -1};
  // The controls show the items: the preset of exactly the pen's width is
  // checked and, as the first of them, holds the focus; the labels show
  // the widths in display units.
  for (int32_t k = 0; k < 8; ++k)
    if (dlgPresetLineWidth(k) == items[LOI_WIDTH].value) {
      s.checkedPreset = s.focusedPreset = k;
      break;
    }
  dlgRescaleNumberTexts(items, count, d, LOC_FIRST_LABEL, LOC_LAST_LABEL);
  HWND owner = view ? view->window : nullptr;
  const int32_t ok = gxGenDialogBox(gxGetAppRes(), DLG_LINE_OBJECT, owner, dlgLineObjectProc, items, count,
                                    reinterpret_cast<intptr_t>(&s));
  if (ok) {
    // Called before the change to cover the line's old place; the second call below covers the new
    // one.
    if (view) viewInvalidateObject(view, o);
    const auto within = [&](int32_t i) {
      // Limits that are equal or reversed mean no limit, which also keeps std::clamp from getting
      // a reversed range.
      return items[i].lower < items[i].upper ? std::clamp<int64_t>(items[i].value, items[i].lower, items[i].upper)
                                             : items[i].value;
    };
    line->word = static_cast<uint16_t>(std::clamp<int64_t>(within(LOI_WIDTH), 0, 0x7FFF));
    line->colour = static_cast<uint8_t>(std::clamp<int64_t>(within(LOI_COLOUR), 0, 254));
    // Adding the base turns the shown values back into the coordinates the object uses, undoing
    // the subtraction made when the items were filled.
    const POINT points[2] = {POINT{Clamp32(within(LOI_X1) + baseX), Clamp32(within(LOI_Y1) + baseY)},
                             POINT{Clamp32(within(LOI_X2) + baseX), Clamp32(within(LOI_Y2) + baseY)}};
    objSetLineEndpoints(o, points);
    if (view) {
      FMTSUMMARYSTR summary{};
      // Read again after the edit, so that the strip takes its colour from the current selection.
      txtGetSelectionCharFormat(d, view, &summary);
      txtSetStripColor(d, summary.chars.color);
      viewInvalidateObject(view, o);
    }
    // Set after every OK, even when no value differs.
    d->modified = 1;
  }
  gxFreeDialogData(items, count);
  return ok ? 1 : 0;
}
