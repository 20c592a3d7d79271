// Whole-document reads from a stream and their matching free.
#include "store/docread.h"

#include "canvas/objects.h"
#include "doc/pages.h"
#include "gxmemman/fvb.h"
#include "gxmemman/pool.h"
#include "store/ownedptr.h"
#include "doc/layoutset.h"
#include "stocks/stocks.h"
#include "store/body.h"
#include "store/container.h"
#include "store/embedrecords.h"
#include "store/fmtrecords.h"
#include "store/pararecords.h"
#include "text/objtable.h"
#include "text/layout.h"
#include "text/textstore.h"
#include "doc/document.h"

namespace {

// Section 18: u16 count, then that many UTF-16 units (bytes in 8-bit
// files). Counts of 0 and from 2048 on are skipped.
int32_t ReadName(GXFILE s, const DOCVERSIONSTR& vh) {
  uint8_t n[2];
  if (!docReadBytes(s, n, 2)) return 0;
  const uint32_t count = gxle::Get16(n);
  if (count == 0 || count >= 2048) return 1;
  uint8_t units[2 * 2048];
  return docReadBytes(s, units, vh.encoding ? 2 * count : count);
}

}  // namespace

int32_t docReadDocumentStream(DOCUMENTSTR* d, LAYOUTSETSTR* set, GXFILE s, GXCSTR path, int32_t quiet) {
  if (!d || !s || gxSeek(s, 0, SEEK_SET) != 0) return 0;
  DOCDIRENTRYSTR* entries = nullptr;
  DOCVERSIONSTR vh = {};
  if (!docReadFileHeader(s, &entries, &vh, quiet)) return 0;
  const DocPoolPtr<DOCDIRENTRYSTR[]> dir(entries);
  int32_t ok = 1;
  for (uint32_t i = 0; ok && i < vh.count; ++i) {
    const DOCDIRENTRYSTR& e = dir[i];
    if (e.type != DOCSEC_BODY && e.type != DOCSEC_NAME && e.type != DOCSEC_EMBEDDED_STOCKS &&
        e.type != DOCSEC_FVB_HEADER) {
      continue;
    }
    if (gxSeek(s, e.offset, SEEK_SET) != 0) {
      ok = 0;
      break;
    }
    switch (e.type) {
      case DOCSEC_BODY: ok = docReadBody(d, s, path, 0, 1, quiet); break;
      case DOCSEC_NAME: ok = ReadName(s, vh); break;
      case DOCSEC_EMBEDDED_STOCKS: ok = !set || docReadEmbeddedStocks(s, set); break;
      case DOCSEC_FVB_HEADER: gxFVBReadHeader(s, DOC_BODY_FVB_ID, 4); break;  // its result is not needed
    }
  }
  gxFVBCloseHeaders(s, DOC_BODY_FVB_ID);
  return ok;
}

void docFreeDocumentContents(DOCUMENTSTR* d, LAYOUTSETSTR* set) {
  if (set) stkFreeEmbeddedStocks(set);
  if (!d) return;
  // Undo records hold paragraphs and objects of the document and point into
  // its stores: they go first.
  docClearUndoOfDocument(d);
  // Text stores about to be freed may wait in the layout queue.
  txtDequeueDocument(d);
  docFreeReadPages(d, d->pages, d->pageCount);
  d->pages = nullptr;
  d->pageCount = 0;
  for (int32_t i = 0; i < d->pageFormats.count && d->pageFormats.entries; ++i) {
    PAGEFMTSTR& f = d->pageFormats.entries[i];
    docFreeReadPages(d, f.masterPages, f.masterCount);
    f.masterPages = nullptr;
    f.masterCount = 0;
  }
  if (TEXTSTORESTR* t = d->mainText) {
    docFreeParagraphChain(d, t->first);
    docFreeParagraphChain(d, t->second);
    t->first = t->second = nullptr;
  }
  // Objects read for text elements whose paragraph was refused stay
  // registered; freeing one may forget others (its own text), so every
  // slot is looked at again.
  if (TXTOBJTABLE* table = d->textObjects) {
    for (uint32_t h = 1; h <= table->count; ++h) {
      if (OBJECTSTR* o = txtResolveObject(d, h)) {
        txtForgetObject(d, h);
        objFree(d, o);
      }
    }
  }
  txtFreeObjectTable(d);
}
