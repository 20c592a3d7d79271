// Re-formatting the text-dependent content of design objects by type:
// frame stores, table cells, group members, and the field values shown by
// pictures, text effects, barcodes and circular text.
#include <algorithm>

#include "doc/canvasservices.h"
#include "doc/document.h"
#include "doc/fmttables.h"
#include "doc/pages.h"
#include "doc/objects.h"
#include "doc/objtypes.h"
#include "doc/services.h"
#include "doc/view.h"
#include "text/charfmt.h"
#include "text/layout.h"
#include "text/textenter.h"
#include "text/layoutint.h"
#include "text/tablegrid.h"
#include "gxwin/gxwin.h"

namespace {

constexpr uint32_t kMergePictures = 0x2;  // DOCUMENTSTR::mergeFlags
constexpr uint16_t kCellFullLayout = 0x10;  // cell flag: laid out fully under reformat flag 0x100
constexpr int32_t kGroupDepthLimit = 64;

// Brings the field values in an object's text up to date: the expansion is
// made and dropped.
void RefreshFields(DOCUMENTSTR* d, OBJECTSTR* o, GXCHAR* text) {
  if (!text) return;
  GXCHAR* expanded = viaCanvas::objExpandFields(d, o, text, 0);
  if (expanded && expanded != text) vmFree(expanded);
}

bool ReformatObject(VIEWSTR* view, OBJECTSTR* o, int32_t flags, int32_t depth);

}  // namespace

int32_t txtEmptyCellHeight(DOCUMENTSTR* document, TABLEGRIDSTR* grid, TABLECELLSTR* cell, TABLEROWSTR* row) {
  const PARAFMTSTR* pf = txtParaFormat(document, cell->paraFormat);
  if (!txtSelectMeasure(document, pf ? pf->charFormat : 0)) return 0;
  const TXTMEASURESTATE* m = txtMeasureState();
  const int32_t h = m->ascent + m->descent + cell->margins[1] + cell->margins[3];
  if (h != cell->contentHeight) {
    cell->contentHeight = static_cast<int16_t>(h > 0x7FFF ? 0x7FFF : h);
    txtUpdateRowHeight(document, grid, row);
  }
  return 1;
}

int32_t txtReformatTableCells(TABLEGRIDSTR* grid, VIEWSTR* view, int32_t flags, int32_t depth) {
  if (!grid || !grid->rowArray || depth > kGroupDepthLimit) return 0;
  if (!txtTableBeginAccess(grid)) return 0;
  int32_t ok = 1;
  // The document of empty cells comes from a store of the grid, looked up
  // once: a search per empty cell made re-formatting a long table grow
  // with the square of its cells.
  DOCUMENTSTR* emptyCellDoc = nullptr;
  bool emptyCellDocSought = false;
  for (int32_t r = 0; r < grid->rows; ++r) {
    TABLEROWSTR* row = &grid->rowArray[r];
    if (flags & 4) row->spare = -1;  // the row's mark: measured again
    if (!row->firstCell) continue;
    for (int32_t c = 0; c < row->cellCount; ++c) {
      TABLECELLSTR* cell = &row->firstCell[c];
      switch (cell->flags & TCF_KIND) {
        case TCF_STORE: {
          auto* store = static_cast<TEXTSTORESTR*>(cell->content);
          if (!store) break;
          const bool full = (flags & 1) && (!(flags & 0x100) || (cell->flags & kCellFullLayout));
          if (full) {
            if (!txtFormatStoreFully(store, view, flags & 2)) ok = 0;
          } else if (store->formatState > 2 && !txtFormatStore(store, view)) {
            ok = 0;
          }
          break;
        }
        case TCF_GRID:
          if (!txtReformatTableCells(static_cast<TABLEGRIDSTR*>(cell->content), view, flags, depth + 1)) ok = 0;
          break;
        default:
          if ((flags & 1) && grid->owner) {
            if (!emptyCellDocSought) {
              emptyCellDocSought = true;
              for (int32_t k = 0; k < grid->cells && !emptyCellDoc; ++k)
                if ((grid->cellArray[k].flags & TCF_KIND) == TCF_STORE && grid->cellArray[k].content)
                  emptyCellDoc = static_cast<TEXTSTORESTR*>(grid->cellArray[k].content)->document;
            }
            DOCUMENTSTR* d = emptyCellDoc;
            if (!d && view) d = view->document;
            if (d && !txtEmptyCellHeight(d, grid, cell, row)) ok = 0;
          }
          break;
      }
    }
  }
  txtTableEndAccess(grid);
  return ok;
}

int32_t txtReformatFrame(VIEWSTR* view, OBJECTSTR* frame, int32_t flags) {
  auto* f = static_cast<TEXTFRAMESTR*>(frame);
  if (f->width == 0 || !f->store) return 1;  // a frame without room is left alone
  if (flags) return txtFormatStoreFully(f->store, view, flags & 2) ? 1 : 0;
  if (f->store->formatState > 2) return txtFormatStore(f->store, view) ? 1 : 0;
  return 1;
}

int32_t txtReformatPicture(VIEWSTR* view, OBJECTSTR* picture) {
  if (!picture) return 0;
  DOCUMENTSTR* d = view ? view->document : nullptr;
  if (viaCanvas::objUpdateMergePicture(view, picture) && d) d->mergeFlags |= kMergePictures;
  return 1;
}

int32_t txtReformatEffect(VIEWSTR* view, OBJECTSTR* effect) {
  if (!effect || effect->type != OBJ_TEXTEFFECT) return 0;
  RefreshFields(view ? view->document : nullptr, effect, static_cast<TEXTEFFECTSTR*>(effect)->text);
  return 1;
}

int32_t txtReformatCircText(VIEWSTR* view, OBJECTSTR* circ) {
  if (!circ || circ->type != OBJ_CIRCTEXT) return 0;
  RefreshFields(view ? view->document : nullptr, circ, static_cast<CIRCTEXTSTR*>(circ)->text);
  return 1;
}

namespace {

bool ReformatObject(VIEWSTR* view, OBJECTSTR* o, int32_t flags, int32_t depth) {
  if (!o || depth > kGroupDepthLimit) return false;
  DOCUMENTSTR* d = view ? view->document : nullptr;
  switch (o->type) {
    case OBJ_TEXTFRAME:
      return txtReformatFrame(view, o, flags) != 0;
    case OBJ_TABLE: {
      auto* t = static_cast<TABLEOBJSTR*>(o);
      return !t->grid || txtReformatTableCells(t->grid, view, flags, 0) != 0;
    }
    case OBJ_PICTURE:
      return txtReformatPicture(view, o) != 0;
    case OBJ_GROUP: {
      bool ok = true;
      auto* g = static_cast<GROUPSTR*>(o);
      int32_t n = 0;
      for (OBJECTSTR* m = g->firstMember; m && n < 0x10000; m = m->next, ++n)
        if (!ReformatObject(view, m, flags, depth + 1)) ok = false;
      return ok;
    }
    case OBJ_TEXTEFFECT:
      return txtReformatEffect(view, o) != 0;
    case OBJ_BARCODE:
      RefreshFields(d, o, static_cast<BARCODESTR*>(o)->text);
      return true;
    case OBJ_CIRCTEXT:
      return txtReformatCircText(view, o) != 0;
    default:
      return true;
  }
}

}  // namespace

int32_t txtReformatObject(VIEWSTR* view, OBJECTSTR* object, int32_t flags) {
  return ReformatObject(view, object, flags, 0) ? 1 : 0;
}

int32_t txtReformatObjectList(VIEWSTR* view, OBJECTSTR* first) {
  int32_t ok = 1;
  int32_t n = 0;
  for (OBJECTSTR* o = first; o && n < 0x100000; o = o->next, ++n)
    if (!txtReformatObject(view, o, 3)) ok = 0;
  return ok;
}

void txtReformatInlineObjects(TEXTSTORESTR* store, VIEWSTR* view, PARAGRAPHSTR* first, PARAGRAPHSTR* last) {
  if (!store) return;
  int32_t n = 0;
  for (PARAGRAPHSTR* p = first; p && n < 0x1000000; p = p->next, ++n) {
    if (OBJECTSTR* table = txtParagraphTable(store->document, p)) {
      // The table is placed again by the layout that follows; its line is
      // forgotten until then. It stays held by this store: a row that
      // grows while its cells are formatted here is laid out at once, and
      // its cells must stand at this text's origin (the layout that follows
      // lays out only the rows that moved).
      table->holdingStore = store;
      table->holdingParagraph = p;
      table->holdingLine = 0;
      txtReformatObject(view, table, 7);
    }
    if (p == last) break;
  }
}

int32_t txtReformatDocument(DOCUMENTSTR* document, VIEWSTR* view) {
  if (!document) return 0;
  int32_t ok = 1;
  // The master pages of the first page format, whose cached layout page is
  // then forgotten; the objects of every page; the main flow from the top
  // with its inline objects.
  if (document->pageFormats.entries && document->pageFormats.count > 0) {
    PAGEFMTSTR& first = document->pageFormats.entries[0];
    for (int32_t i = 0; first.masterPages && i < first.masterCount; ++i)
      if (!txtReformatObjectList(view, first.masterPages[i].firstObject)) ok = 0;
    first.layoutPage = -1;
  }
  for (int32_t i = 0; document->pages && i < document->pageCount; ++i)
    if (!txtReformatObjectList(view, document->pages[i].firstObject)) ok = 0;
  if (document->mainText && !txtFormatStoreFully(document->mainText, view, 1)) ok = 0;
  return ok;
}

int32_t txtReformatVisible(VIEWSTR* view) {
  DOCUMENTSTR* d = view ? view->document : nullptr;
  TEXTSTORESTR* main = d ? d->mainText : nullptr;
  if (!main || !main->layout || main->entryCount == 0) return 0;
  RECT client{0, 0, 0, 0};
  if (view->window) GetClientRect(view->window, &client);
  const int32_t last = std::min<int32_t>(main->entryCount - 1, txtPageFromViewY(view, client.bottom));
  const int32_t first = std::min<int32_t>(last, txtPageFromViewY(view, client.top));
  mnSetWaitCursor(2260);
  for (int32_t page = first; d->pages && page <= last && page < d->pageCount; ++page)
    txtReformatObjectList(view, d->pages[page].firstObject);
  // Tables of the text from the first visible page's start to the last's,
  // then the main flow laid out again from the first one.
  PARAGRAPHSTR* from = main->layout[first].paragraph;
  PARAGRAPHSTR* to = main->layout[last].paragraph;
  if (from) txtReformatInlineObjects(main, view, from, to ? to : nullptr);
  int32_t ok;
  if (from) {
    const LAYOUTENTRYSTR& e = main->layout[first];
    TEXTPOSSTR pos{from, e.sequence, e.offset, e.format, e.line, e.pieceOffset, 0};
    ok = txtInvalidateFrom(main, &pos, 0x4001);
  } else {
    ok = txtInvalidateFrom(main, nullptr, 0x4001);
  }
  mnSetWaitCursor(-1);
  return ok;
}
