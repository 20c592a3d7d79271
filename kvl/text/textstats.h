// Document statistics: the characters, words, lines, paragraphs and pages
// of the text a view works in (text/textstats.cpp).
#pragma once

#include <cstdint>

#include "gxwin/gxwin.h"

struct DOCUMENTSTR;
struct TABLEGRIDSTR;
struct TEXTSTORESTR;
struct VIEWSTR;

// The five counters of the statistics dialog.
struct TXTSTATS {
  int64_t characters, words, lines, paragraphs, pages;
};

// Adds a store's counts: its paragraphs with text, their line starts, the
// characters and words of their text; a table anchor paragraph counts the
// cells of its table instead of its own units.
void txtCountStoreText(DOCUMENTSTR* document, TEXTSTORESTR* store, TXTSTATS* stats);
// Adds the counts of every text cell of a grid and of its nested grids.
void txtCountGridText(DOCUMENTSTR* document, TABLEGRIDSTR* grid, TXTSTATS* stats);
// Counts the text of the view's current store (a cell counts the store
// that holds its table, or the table's cells for a free table). 0 for a
// view whose store is of no kind that counts.
int32_t txtCountViewText(VIEWSTR* view, TXTSTATS* stats);
// Counts the text of the view and shows the counts in the statistics
// dialog (2086: items 10 to 14 show characters, words, lines, paragraphs
// and pages with digit grouping). 1 when the dialog was confirmed; 0 when
// cancelled, when the view's store is of no kind that counts, or when the
// dialog cannot be loaded.
int32_t txtStatisticsDialog(DOCUMENTSTR* document, VIEWSTR* view);
// The statistics dialog's procedure: OK and Cancel end it.
LRESULT txtStatisticsDlgProc(HWND dialog, uint32_t message, WPARAM wParam, LPARAM lParam);
// The same as txtStatisticsDialog: counts and shows.
int32_t txtShowStatistics(DOCUMENTSTR* document, VIEWSTR* view);
