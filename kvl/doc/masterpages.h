// Which pages show the master-page objects of their page format.
//
// A page format's master objects (and its master texts, which wrap the main
// flow around them) start at the format's first page plus the count of
// leading pages that go without them. Painting, hit testing and wrapping
// all ask these functions, so that a master object is hit exactly where it
// is drawn.
#pragma once

#include <cstdint>

#include "doc/document.h"
#include "doc/fmttables.h"
#include "doc/pages.h"

// The page format's count of leading pages without master objects: the
// first of its three 16-bit values (0 in new documents: every page of the
// format shows them).
inline int32_t docMasterLeadingPages(const PAGEFMTSTR* format) { return format ? format->values[0] : 0; }

// The index of the first page of the run of pages that share the page's
// format: where that format took effect in the main flow. Layout gives each
// page its format, so the run is read from the page table. -1 for a page
// out of range.
inline int32_t docFormatFirstPage(const DOCUMENTSTR* document, int32_t page) {
  if (!document || !document->pages || page < 0 || page >= document->pageCount) return -1;
  const int32_t format = document->pages[page].pageFormat;
  int32_t first = page;
  while (first > 0 && document->pages[first - 1].pageFormat == format) --first;
  return first;
}

// The first page that shows the master objects of the page's format; -1
// for a page out of range or a page whose format index is not in the table.
inline int32_t docMasterStartPage(const DOCUMENTSTR* document, int32_t page) {
  const int32_t first = docFormatFirstPage(document, page);
  if (first < 0) return -1;
  const int32_t index = document->pages[page].pageFormat;
  if (!document->pageFormats.entries || index < 0 || index >= document->pageFormats.count) return -1;
  return first + docMasterLeadingPages(&document->pageFormats.entries[index]);
}

// 1 when the page shows (and hits, and wraps around) its format's master
// objects, else 0: when the run of its format began at least the leading
// count of pages before it. Only those pages are read, not the run back to
// its start: layout asks this of the page it resumes on at every edit, and
// painting of every page it draws.
inline int32_t docPageShowsMaster(const DOCUMENTSTR* document, int32_t page) {
  if (!document || !document->pages || page < 0 || page >= document->pageCount) return 0;
  const int32_t format = document->pages[page].pageFormat;
  if (!document->pageFormats.entries || format < 0 || format >= document->pageFormats.count) return 0;
  const int32_t leading = docMasterLeadingPages(&document->pageFormats.entries[format]);
  if (page < leading) return 0;
  for (int32_t k = page - leading; k < page; ++k)
    if (document->pages[k].pageFormat != format) return 0;
  return 1;
}
