// Outline numbers and Roman numerals: the texts that automatic number
// fields and page fields show.
#include <algorithm>
#include <cstdio>
#include <cwctype>

#include "doc/objtypes.h"
#include "doc/services.h"
#include "doc/tablegrid.h"
#include "doc/textstore.h"
#include "doc/view.h"
#include "gxmemman/strings.h"
#include "gxwin/gxwin.h"
#include "text/textenter.h"
#include "text/textstats.h"
#include "text/textstore.h"

// Takes the largest step that still fits, again and again; the subtractive pairs are steps of
// their own, so 1994 goes M, CM, XC, IV. Zero and negative values give an empty text and succeed.
// A result of 0 means the buffer was too small, and it is then left without a terminator.
int32_t txtRomanNumeral(int32_t value, GXCHAR* buffer, int32_t capacity) {
  static const struct {
    int32_t value;
    const char* text;
  } kSteps[] = {{1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"}, {100, "C"}, {90, "XC"}, {50, "L"},
                {40, "XL"},  {10, "X"},   {9, "IX"},  {5, "V"},   {4, "IV"},  {1, "I"}};
  if (!buffer || capacity <= 0) return 0;
  int32_t at = 0;
  int64_t rest = value > 0 ? value : 0;
  for (const auto& s : kSteps) {
    while (rest >= s.value) {
      for (const char* c = s.text; *c; ++c) {
        if (at >= capacity) return 0;
        buffer[at++] = static_cast<GXCHAR>(*c);
      }
      rest -= s.value;
    }
  }
  // The terminator needs a unit too: a capacity of 4 holds "III" but fails for "VIII".
  if (at >= capacity) return 0;
  buffer[at] = 0;
  return 1;
}

void txtFormatOutlineNumber(int32_t level, int32_t value, GXCHAR* text, int32_t length) {
  if (!text || length <= 0) return;
  // The last unit of the given length is always 0, whatever the level.
  text[0] = 0;
  text[length - 1] = 0;
  // The number texts are made in an 80-unit area, then cut to the length.
  enum { kArea = 80 };
  GXCHAR area[kArea + 1] = {};
  char narrow[kArea + 1] = {};
  // Wide, so that the lowest value read from a damaged record cannot overflow.
  const int32_t letter = static_cast<int32_t>(((int64_t{value} - 1) % 26 + 26) % 26);
  switch (level) {
    case 1:
      // A numeral that does not fit leaves part of its letters behind, so the area is emptied.
      if (!txtRomanNumeral(value, area, kArea)) area[0] = 0;
      break;
    // The letter wraps after 26 values: 1 gives A, 26 gives Z and 27 gives A again; 0 gives Z.
    case 2: std::snprintf(narrow, sizeof narrow, "%c", 'A' + letter); break;
    // From level 3 on, the five styles repeat every five levels, so 8 and 13 look like 3, and 16
    // looks like 6.
    case 3: case 8: case 13: std::snprintf(narrow, sizeof narrow, "%d.", value); break;
    case 4: case 9: case 14: std::snprintf(narrow, sizeof narrow, "%c)", 'a' + letter); break;
    case 5: case 10: case 15: std::snprintf(narrow, sizeof narrow, "(%d)", value); break;
    case 6: case 11: case 16: std::snprintf(narrow, sizeof narrow, "(%c)", 'a' + letter); break;
    case 7: case 12: {
      GXCHAR roman[kArea] = {};
      // The two units held back are for the brackets: at most 77 letters, two brackets and the
      // terminator make 80 units.
      if (!txtRomanNumeral(value, roman, kArea - 2)) roman[0] = 0;
      int32_t at = 0;
      area[at++] = u'(';
      for (int32_t i = 0; roman[i] && at < kArea - 1; ++i) area[at++] = roman[i];
      area[at++] = u')';
      area[at] = 0;
      gxToLower(area);
      break;
    }
    default: return;
  }
  // Levels 1, 7 and 12 write straight into the wide area and leave this buffer empty.
  if (narrow[0]) {
    for (int32_t i = 0; narrow[i] && i < kArea; ++i) area[i] = static_cast<GXCHAR>(narrow[i]);
  }
  gxCopyString(text, area, length);
}

// ---------------------------------------------------------------------------
// Document statistics

namespace {

constexpr uint32_t kStatisticsDialog = 2086;

bool WordUnit(GXCHAR u) { return std::iswalnum(static_cast<wint_t>(u)) != 0; }

void CountGridDepth(DOCUMENTSTR* d, TABLEGRIDSTR* g, TXTSTATS* s, int32_t depth);

// Walks the paragraph chain with one piece of state, `open`, which tells whether the current unit
// continues a word. A word is counted when it opens, so it needs no closing step at the
// paragraph's end. Tables met on the way are counted through CountGridDepth, which calls back here
// for each cell that holds a store.
void CountStoreDepth(DOCUMENTSTR* d, TEXTSTORESTR* store, TXTSTATS* s, int32_t depth) {
  if (!store || depth >= OBJ_MAX_GRID_NESTING) return;
  // The guard ends the walk after 0x1000000 paragraphs, even if the chain runs in a circle.
  int32_t guard = 0;
  for (PARAGRAPHSTR* p = store->first; p && guard < 0x1000000; p = p->next, ++guard) {
    // Every line counts, the empty end paragraph's too; only paragraphs
    // with text count as paragraphs.
    for (int32_t q = 0; p->runs && q < p->runCount; ++q)
      if (p->runs[q].flags & TR_LINE_START) ++s->lines;
    if (p->length == 0 || !p->text) continue;
    ++s->paragraphs;
    bool open = false;
    for (uint32_t i = 0; i < p->length;) {
      const GXCHAR u = p->text[i];
      // A step of at least one unit keeps the loop moving when an element reports length 0.
      const uint32_t step = std::max<uint32_t>(1, txtElementLength(p->text, i, p->length));
      if (u == 0) break;
      if (u == TC_OBJECT && (p->flags & PF_TABLE)) {
        // The first element of a table paragraph stands for the table.
        if (OBJECTSTR* o = txtParagraphTable(d, p)) CountGridDepth(d, static_cast<TABLEOBJSTR*>(o)->grid, s, depth + 1);
        break;
      }
      // `open` is left alone here, so a word with a format change or an optional hyphen inside it
      // still counts once.
      if (u == TC_FORMAT || u == TC_HYPHEN) {
        i += step;
        continue;
      }
      if (u == TC_OBJECT || u == TC_FIELD) {
        ++s->characters;
        // An object or field joins a word already open but does not open one: "abc" followed by a
        // field is one word, a field followed by "abc" is two.
        if (!open) ++s->words;
        i += step;
        continue;
      }
      if (u == TC_LINEBREAK) {
        open = false;
        i += step;
        continue;
      }
      ++s->characters;
      if (std::iswspace(static_cast<wint_t>(u))) {
        open = false;
      } else if (!open) {
        // An apostrophe opens a word only before a letter or a digit.
        const bool lonelyApostrophe = u == u'\'' && !(i + 1 < p->length && WordUnit(p->text[i + 1]));
        if (!lonelyApostrophe) {
          open = true;
          ++s->words;
        }
      }
      i += step;
    }
  }
}

// The depth grows for a grid inside a grid and for a table inside a store, not for a store inside
// a cell, so the nesting limit counts tables only.
void CountGridDepth(DOCUMENTSTR* d, TABLEGRIDSTR* g, TXTSTATS* s, int32_t depth) {
  if (!g || !g->rowArray || depth >= OBJ_MAX_GRID_NESTING) return;
  for (int32_t r = 0; r < g->rows; ++r) {
    const TABLEROWSTR& row = g->rowArray[r];
    for (int32_t c = 0; row.firstCell && c < row.cellCount; ++c) {
      TABLECELLSTR& cell = row.firstCell[c];
      if (!cell.content) continue;
      if ((cell.flags & TCF_KIND) == TCF_STORE) CountStoreDepth(d, static_cast<TEXTSTORESTR*>(cell.content), s, depth);
      else if ((cell.flags & TCF_KIND) == TCF_GRID)
        CountGridDepth(d, static_cast<TABLEGRIDSTR*>(cell.content), s, depth + 1);
    }
  }
}

}  // namespace

void txtCountStoreText(DOCUMENTSTR* document, TEXTSTORESTR* store, TXTSTATS* stats) {
  if (stats) CountStoreDepth(document ? document : (store ? store->document : nullptr), store, stats, 0);
}

void txtCountGridText(DOCUMENTSTR* document, TABLEGRIDSTR* grid, TXTSTATS* stats) {
  if (stats) CountGridDepth(document, grid, stats, 0);
}

int32_t txtCountViewText(VIEWSTR* view, TXTSTATS* stats) {
  if (!view || !stats || !view->editStore) return 0;
  *stats = TXTSTATS{};
  TEXTSTORESTR* store = view->editStore;
  DOCUMENTSTR* d = view->document ? view->document : store->document;
  switch (store->flags & TS_KIND) {
    case TS_KIND_MAIN:
      txtCountStoreText(d, store, stats);
      stats->pages = store->entryCount;
      return 1;
    case TS_KIND_FRAME: txtCountStoreText(d, store, stats); return 1;
    case TS_KIND_CELL: {
      OBJECTSTR* table = txtCellStoreTable(store);
      if (!table) return 0;
      // From inside a cell the whole text around the table is counted, not just the cell. A table
      // without a holding store has only its grid counted, and its pages stay 0.
      if (TEXTSTORESTR* holder = table->holdingStore) {
        txtCountStoreText(d, holder, stats);
        stats->pages = holder->entryCount;
      } else {
        txtCountGridText(d, static_cast<TABLEOBJSTR*>(table)->grid, stats);
      }
      return 1;
    }
    default: return 0;
  }
}

LRESULT txtStatisticsDlgProc(HWND, uint32_t message, WPARAM wParam, LPARAM) {
  // OK and Cancel close the dialog; everything else is the library's.
  if (message == WM_COMMAND && (LOWORD(wParam) == 1 || LOWORD(wParam) == 2)) return 1;
  return 0;
}

int32_t txtStatisticsDialog(DOCUMENTSTR*, VIEWSTR* view) {
  TXTSTATS s{};
  if (!txtCountViewText(view, &s)) return 0;
  int32_t count = 0;
  GXGENDIALOGSTR* items = gxLoadDialogData(gxGetAppRes(), kStatisticsDialog, &count);
  if (!items) return 0;
  // The generic dialogs take their items' texts with their data: the counts
  // are written into items 10 to 14 as the dialog opens.
  const int64_t values[5] = {s.characters, s.words, s.lines, s.paragraphs, s.pages};
  GXCHAR texts[5][40] = {};
  for (int32_t k = 0; k < 5; ++k) {
    const int32_t item = 10 + k;
    // A dialog with fewer items shows only the counts it has places for.
    if (item >= count) break;
    char narrow[32];
    std::snprintf(narrow, sizeof narrow, "%lld", static_cast<long long>(values[k]));
    for (int32_t i = 0; narrow[i] && i < 39; ++i) texts[k][i] = static_cast<GXCHAR>(narrow[i]);
    mrgGroupDigits(texts[k], 40);
    items[item].text = texts[k];
    items[item].textSize = 40;
  }
  const int32_t r =
      gxGenDialogBox(gxGetAppRes(), kStatisticsDialog, view->window, txtStatisticsDlgProc, items, count, 0);
  // These texts lie in a local array, so the items must let go of them before their data is freed.
  for (int32_t k = 10; k < 15 && k < count; ++k) items[k].text = nullptr;
  gxFreeDialogData(items, count);
  return r ? 1 : 0;
}

int32_t txtShowStatistics(DOCUMENTSTR* document, VIEWSTR* view) { return txtStatisticsDialog(document, view); }
