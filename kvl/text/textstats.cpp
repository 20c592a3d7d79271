// Document statistics: the characters, words, lines, paragraphs and pages
// of the text a view works in.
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

namespace {

// Counts the text a view works in and shows the figures in a dialog. Two walkers call each other,
// one going through the paragraphs of a store and one through the cells of a table, and both add
// to the same totals; a shared depth limit ends the nesting. The kind of the edited store decides
// where the count starts, and the dialog function formats the totals into its items.
constexpr uint32_t kStatisticsDialog = 2086;

// The answer follows the current C locale, as iswalnum does.
bool WordUnit(GXCHAR u) { return std::iswalnum(static_cast<wint_t>(u)) != 0; }

// Declared ahead because a store can hold tables and their cells hold stores.
void CountGridDepth(DOCUMENTSTR* d, TABLEGRIDSTR* g, TXTSTATS* s, int32_t depth);

void CountStoreDepth(DOCUMENTSTR* d, TEXTSTORESTR* store, TXTSTATS* s, int32_t depth) {
  if (!store || depth >= OBJ_MAX_GRID_NESTING) return;
  int32_t guard = 0;
  // The guard ends the walk even if the paragraph chain runs in a circle.
  for (PARAGRAPHSTR* p = store->first; p && guard < 0x1000000; p = p->next, ++guard) {
    // Every line counts, the empty end paragraph's too; only paragraphs
    // with text count as paragraphs.
    for (int32_t q = 0; p->runs && q < p->runCount; ++q)
      if (p->runs[q].flags & TR_LINE_START) ++s->lines;
    if (p->length == 0 || !p->text) continue;
    ++s->paragraphs;
    // Starts anew with each paragraph, so a word never continues across a paragraph's end.
    bool open = false;
    for (uint32_t i = 0; i < p->length;) {
      const GXCHAR u = p->text[i];
      const uint32_t step = std::max<uint32_t>(1, txtElementLength(p->text, i, p->length));
      if (u == 0) break;
      // The table's paragraph has already been counted as one; its cells add their own, and the
      // rest of the paragraph is not read.
      if (u == TC_OBJECT && (p->flags & PF_TABLE)) {
        // The first element of a table paragraph stands for the table.
        if (OBJECTSTR* o = txtParagraphTable(d, p)) CountGridDepth(d, static_cast<TABLEOBJSTR*>(o)->grid, s, depth + 1);
        break;
      }
      // These leave the open word open, so a word with such a hyphen inside remains one word and
      // gains no character.
      if (u == TC_FORMAT || u == TC_HYPHEN) {
        i += step;
        continue;
      }
      // Each is one character, and a word of its own unless it follows directly on an open word.
      // Text right after it opens another: a field followed by abc makes two words, abc followed
      // by a field makes one.
      if (u == TC_OBJECT || u == TC_FIELD) {
        ++s->characters;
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
      // Only white space closes a word here, and it counts as a character. The text a ' & b has
      // seven characters and three words, because the apostrophe alone opens none while the
      // ampersand does.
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

void CountGridDepth(DOCUMENTSTR* d, TABLEGRIDSTR* g, TXTSTATS* s, int32_t depth) {
  if (!g || !g->rowArray || depth >= OBJ_MAX_GRID_NESTING) return;
  for (int32_t r = 0; r < g->rows; ++r) {
    const TABLEROWSTR& row = g->rowArray[r];
    for (int32_t c = 0; row.firstCell && c < row.cellCount; ++c) {
      TABLECELLSTR& cell = row.firstCell[c];
      if (!cell.content) continue;
      // A cell's store keeps the depth of its table; only going into another table raises it.
      if ((cell.flags & TCF_KIND) == TCF_STORE) CountStoreDepth(d, static_cast<TEXTSTORESTR*>(cell.content), s, depth);
      else if ((cell.flags & TCF_KIND) == TCF_GRID)
        CountGridDepth(d, static_cast<TABLEGRIDSTR*>(cell.content), s, depth + 1);
    }
  }
}

}  // namespace

void txtCountStoreText(DOCUMENTSTR* document, TEXTSTORESTR* store, TXTSTATS* stats) {
  // Totals are added to and not cleared, so several stores can be summed by repeated calls.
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
      // The main story has one layout entry per page, as txtStoreAtPoint also assumes. A frame's
      // own count leaves pages at 0.
      stats->pages = store->entryCount;
      return 1;
    case TS_KIND_FRAME: txtCountStoreText(d, store, stats); return 1;
    case TS_KIND_CELL: {
      OBJECTSTR* table = txtCellStoreTable(store);
      if (!table) return 0;
      // From a cell the count widens to the whole story that holds the table, or to the whole
      // table when no story holds it.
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
    // A dialog with fewer items shows only the counts that have a place.
    if (item >= count) break;
    char narrow[32];
    std::snprintf(narrow, sizeof narrow, "%lld", static_cast<long long>(values[k]));
    // The array starts zeroed and at most 39 units are copied, so the text stays terminated.
    for (int32_t i = 0; narrow[i] && i < 39; ++i) texts[k][i] = static_cast<GXCHAR>(narrow[i]);
    mrgGroupDigits(texts[k], 40);
    items[item].text = texts[k];
    items[item].textSize = 40;
  }
  const int32_t r =
      gxGenDialogBox(gxGetAppRes(), kStatisticsDialog, view->window, txtStatisticsDlgProc, items, count, 0);
  // The texts live in this function's array, so the items let go of them before the dialog data is
  // freed.
  for (int32_t k = 10; k < 15 && k < count; ++k) items[k].text = nullptr;
  gxFreeDialogData(items, count);
  return r ? 1 : 0;
}

int32_t txtShowStatistics(DOCUMENTSTR* document, VIEWSTR* view) { return txtStatisticsDialog(document, view); }
