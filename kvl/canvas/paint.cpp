// Page and object painting: paper, the page hook, master-page objects, the
// page's objects in three layer passes, the main text, and on screen the
// selection display and the guides; single objects by type, groups and
// transparency layers.
#include <algorithm>
#include <unordered_set>
#include <vector>

#include "canvas/objects.h"
#include "canvas/objservices.h"
#include "canvas/paint.h"
#include "canvas/wrapoutline.h"
#include "doc/tableinvert.h"
#include "doc/fmttables.h"
#include "doc/masterpages.h"
#include "doc/services.h"
#include "doc/tablegrid.h"
#include "gxwin/gxwin.h"
#include "text/layout.h"

namespace {

// Keyboard or mouse input waits for the frame window (paint requests and
// timers do not stop painting).
bool KeyWaiting(VIEWSTR* view) { return view && view->window && gxCheckKey(mnhWndFrame); }

bool Print(DRAWFLAGS f) { return (f & DF_PRINT) != 0; }

// Every object outside label documents and in print passes; on screen in
// a label document only the objects of the view's current design cell;
// never a playlist frame that its design hides.
// The adaptive designs answer (docServices.objectInCell); without them the
// cell alone decides.
bool InCurrentCell(DOCUMENTSTR* d, VIEWSTR* view, const OBJECTSTR* o, DRAWFLAGS flags) {
  if (d->documentKind != DOCKIND_LABEL) return true;
  if (docServices.objectInCell) return docServices.objectInCell(view, d, o, flags) != 0;
  if ((flags & DF_PRINT) || !view || view->design < 0) return true;
  return o->design == view->design && o->block == view->block && o->layout == view->layout;
}

HBRUSH GuideBrush() {
  static HBRUSH b = gxCreateSolidBrush(0xFFFF00);  // cyan
  return b;
}

}  // namespace

uint32_t objTransparencyAlpha(int32_t t) {
  return t >= 0 ? static_cast<uint32_t>(std::max(0, 255 - t)) : static_cast<uint32_t>(std::max(0, t + 256));
}

DRAWFLAGS objAddDrawFlags(DRAWFLAGS flags, DRAWFLAGS bits) { return flags | bits; }

void objGetRect(const OBJECTSTR* o, RECT* r, int32_t flags) {
  if (!o || !r) return;
  *r = RECT{o->x, o->y, o->x + o->width, o->y + o->height};
  if (!(flags & 1) && o->type != OBJ_LINE) {
    const bool contourTurned = (o->flags & OF_WRAP_MASK) == 3 && objGetRotation(o) % 9000 != 0;
    if (!contourTurned) {
      r->left += o->marginLeft;
      r->top += o->marginTop;
      r->right -= o->marginRight;
      r->bottom -= o->marginBottom;
    }
  }
  if ((flags & 2) && (o->flags & OF_INLINE) && o->holdingStore && o->holdingStore->layout &&
      o->holdingStore->entryCount > 0) {
    const LAYOUTENTRYSTR& e = o->holdingStore->layout[0];
    r->left += e.left;
    r->right += e.left;
    r->top += e.top;
    r->bottom += e.top;
  }
}

int32_t viewFillPageBackground(HDC dc, DOCUMENTSTR* document, VIEWSTR*, int32_t page) {
  RECT r;
  viewGetLayoutEntryRect(document->mainText, page, &r);
  // The context draws in the page's own coordinates.
  const RECT local{0, 0, r.right - r.left, r.bottom - r.top};
  HBRUSH paper = gxCreateSolidBrush(document->paperColour & 0xFFFFFF);
  gxFillRect(dc, &local, paper);
  gxDeleteBrush(paper);
  if (document->pageFrameBrush) gxFrame(dc, &local, 0, 0, document->pageFrameBrush);
  return 0;
}

int32_t viewDrawPageGuides(HDC dc, DOCUMENTSTR* d, VIEWSTR* view, int32_t page) {
  if (!view || (view->optionFlags & 0x80) || page != d->cellPage) return 0;
  PAGESTR* record = objPageRecord(d, page);
  if (!record) return 0;
  const int32_t left = d->cellOriginLessOffset[0], top = d->cellOriginLessOffset[1];
  const int32_t ox = d->cellOrigin[0], oy = d->cellOrigin[1];
  const int32_t width = d->cellExtent[0], height = d->cellExtent[1];
  auto onePixel = [&](RECT r, bool horizontal) {
    POINT p[2] = {{r.left, r.top}, {r.right, r.bottom}};
    gxLPtoDP(dc, p, 2);
    if (horizontal) p[1].y = p[0].y + 1;
    else p[1].x = p[0].x + 1;
    gxDPtoLP(dc, p, 2);
    RECT out{p[0].x, p[0].y, p[1].x, p[1].y};
    gxFillRect(dc, &out, GuideBrush());
  };
  PAGESTR* master = winGetPageRecord(d, page, 0);
  for (PAGESTR* rec : {record, master}) {
    if (!rec) continue;
    if (const int16_t* g = rec->horizontalGuides) {
      for (int32_t i = 1; i <= g[0] && g[0] > 0; ++i) {
        const int32_t y = g[i];
        if (y > height || y < top - oy) continue;
        onePixel(RECT{left, y + oy, left + width, y + oy}, true);
      }
    }
    if (const int16_t* g = rec->verticalGuides) {
      for (int32_t i = 1; i <= g[0] && g[0] > 0; ++i) {
        const int32_t x = g[i];
        if (x > width || x < left - ox) continue;
        onePixel(RECT{x + ox, top, x + ox, top + height}, false);
      }
    }
  }
  return 0;
}

int32_t objDrawGroup(DOCUMENTSTR* d, OBJECTSTR* object, VIEWSTR* view, HDC dc, DRAWFLAGS flags) {
  auto* g = static_cast<GROUPSTR*>(object);
  const int32_t t = static_cast<int16_t>(g->wordF);
  BOOL made = FALSE;
  RECT r;
  objGetRect(g, &r, 1);
  if (t) dc = gxBeginCosmeticDC(dc, &r, 3, &made);
  int32_t result = PAINT_DONE;
  int32_t guard = 0;
  for (OBJECTSTR* m = g->firstMember; m && result == PAINT_DONE && guard < 100000; m = m->next, ++guard)
    result = viewDrawObject(d, view, m, m->page, dc, flags | DF_MEMBER, -1, nullptr);
  if (made) {
    GXCOSMETICDCEX rec{};
    rec.alpha = objTransparencyAlpha(t);
    dc = gxEndCosmeticDCEx(dc, &rec);
  }
  return result;
}

bool viewObjectInPass(const OBJECTSTR* o, DRAWFLAGS flags) {
  const bool second = (o->flags & OF_SECOND_LAYER) != 0;
  if (((flags & DF_SECOND_LAYER) != 0) != second) return false;
  return !second || ((flags & DF_UPPER_LAYER) != 0) == ((o->options & OPT_UPPER_LAYER) != 0);
}

int32_t viewDrawObject(DOCUMENTSTR* d, VIEWSTR* view, OBJECTSTR* o, int32_t page, HDC dc, DRAWFLAGS flags,
                       int32_t row, const RECT* clip) {
  if (!d || !o || !dc) return PAINT_DONE;
  // Deeply nested objects are refused by the reader; painting stops there too.
  static thread_local int32_t depth = 0;
  if (depth > OBJ_MAX_NESTING) return PAINT_DONE;
  if (flags & DF_INVALIDATE) {
    viewInvalidateObject(view, o);
    return PAINT_DONE;
  }
  if (!viewObjectInPass(o, flags)) return PAINT_DONE;
  if (!InCurrentCell(d, view, o, flags)) return PAINT_DONE;
  bool clipped = false;
  if (clip) {
    RECT r;
    objGetRect(o, &r, 1);
    if (r.left < clip->left || r.top < clip->top || r.right > clip->right || r.bottom > clip->bottom) {
      gxSaveDC(dc);
      gxIntersectClipRect(dc, clip->left, clip->top, clip->right, clip->bottom);
      clipped = true;
    }
  }
  ++depth;
  const int32_t print = Print(flags) ? 1 : 0;
  int32_t result = PAINT_DONE;
  switch (o->type) {
    case OBJ_TEXTFRAME: result = objDrawTextFrame(d, view, o, page, dc, flags); break;
    case OBJ_TABLE: result = objDrawTable(d, view, o, page, dc, flags, row); break;
    case OBJ_PICTURE: result = objDrawPicture(d, o, view, dc, print); break;
    case OBJ_LINE: objDrawLine(d, o, view, dc, print); break;
    case OBJ_RECTANGLE: result = objDrawRectangle(d, o, view, dc, print) ? PAINT_DONE : PAINT_FAILED; break;
    case OBJ_ELLIPSE: result = objDrawEllipse(d, o, view, dc, print) ? PAINT_DONE : PAINT_FAILED; break;
    case OBJ_GROUP: result = objDrawGroup(d, o, view, dc, flags); break;
    case OBJ_TEXTEFFECT: result = objDrawTextEffect(d, view, o, dc, print); break;
    case OBJ_OLE: result = objDrawOle(d, view, o, dc, flags); break;
    case OBJ_BARCODE: result = objDrawBarcode(d, view, o, dc, flags); break;
    case OBJ_CIRCTEXT: result = objDrawCircText(d, view, o, dc, flags); break;
    default: result = PAINT_FAILED; break;
  }
  // On screen, with the wrap-outline display on, the bands text wraps
  // round are shown over the object.
  if (!print && objWrapOutlineShown()) objDrawWrapOutline(d, o, dc);
  --depth;
  if (clipped) gxRestoreDC(dc, -1);
  return result;
}

int32_t viewDrawObjectList(DOCUMENTSTR* d, VIEWSTR* view, OBJECTSTR* first, int32_t page, HDC dc, DRAWFLAGS flags) {
  if (!first) return PAINT_DONE;
  // From the last object (the back-most) to the first. The list is walked
  // forwards once and drawn in reverse from that walk, so a damaged
  // `previous` chain cannot send the painter round for ever; a `next` chain
  // that comes back on itself ends where it first repeats.
  std::vector<OBJECTSTR*> order;
  std::unordered_set<OBJECTSTR*> seen;
  for (OBJECTSTR* o = first; o && seen.insert(o).second; o = o->next) order.push_back(o);
  const int32_t gx = gxDdxToLdx(dc, 2), gy = gxDdyToLdy(dc, 2);
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    OBJECTSTR* o = *it;
    if ((flags & DF_INTERRUPT) && KeyWaiting(view)) return PAINT_KEY_OBJECT;
    if (!Print(flags)) {
      RECT r;
      objGetRect(o, &r, 1);
      RECT grown{r.left - gx, r.top - gy, r.right + gx, r.bottom + gy};
      if (!gxRectVisible(dc, &grown)) continue;
    }
    const int32_t result = viewDrawObject(d, view, o, page, dc, flags, -1, nullptr);
    if (result) return result;
  }
  return PAINT_DONE;
}

int32_t viewDrawObjectLayers(DOCUMENTSTR* d, VIEWSTR* view, PAGESTR* record, int32_t page, HDC dc, DRAWFLAGS flags) {
  if (!record || !record->firstObject) return PAINT_DONE;
  const DRAWFLAGS passes[3] = {flags | DF_SECOND_LAYER, flags, flags | DF_SECOND_LAYER | DF_UPPER_LAYER};
  for (DRAWFLAGS pass : passes) {
    const int32_t result = viewDrawObjectList(d, view, record->firstObject, page, dc, pass);
    if (result) return result;
  }
  return PAINT_DONE;
}

namespace {

PAGEFMTSTR* PageFormatOf(DOCUMENTSTR* d, int32_t page) {
  const PAGESTR* record = objPageRecord(d, page);
  if (!record || !d->pageFormats.entries || record->pageFormat < 0 || record->pageFormat >= d->pageFormats.count)
    return nullptr;
  return &d->pageFormats.entries[record->pageFormat];
}

// Lays the stores of a master list whose text depends on the page (page
// numbers, file names) out again for this page: frames, and the cells of
// tables down through nested grids.
void RelayoutPageFields(DOCUMENTSTR* d, TEXTSTORESTR* store) {
  if (!store || !(store->flags & TS_PAGE_FIELD)) return;
  store->flags |= TS_MASTER_PASS;
  const int32_t idle = d->layoutState;
  txtInvalidateFrom(store, nullptr, 1);
  txtFormatStoreFully(store, nullptr, 1);
  txtAlignAllLines(store);
  d->layoutState = idle == 0 ? 4 : idle;
  store->flags &= ~TS_MASTER_PASS;
}

void RelayoutGridFields(DOCUMENTSTR* d, TABLEGRIDSTR* grid, int32_t depth) {
  if (!grid || depth > OBJ_MAX_NESTING || !grid->cellArray) return;
  int32_t cells = 0;
  for (int32_t r = 0; grid->rowArray && r < grid->rows; ++r) cells += grid->rowArray[r].cellCount;
  for (int32_t c = 0; c < cells; ++c) {
    TABLECELLSTR& cell = grid->cellArray[c];
    if (cell.flags & TCF_STORE) RelayoutPageFields(d, static_cast<TEXTSTORESTR*>(cell.content));
    else if (cell.flags & TCF_GRID) RelayoutGridFields(d, static_cast<TABLEGRIDSTR*>(cell.content), depth + 1);
  }
}

}  // namespace

int32_t viewDrawMasterObjects(DOCUMENTSTR* d, VIEWSTR* view, int32_t page, HDC dc, DRAWFLAGS flags) {
  // Pages before the format's first master page show no master objects.
  if (!docPageShowsMaster(d, page)) return PAINT_DONE;
  PAGESTR* master = winGetPageRecord(d, page, 0);
  if (!master) return PAINT_DONE;
  if ((flags & DF_INTERRUPT) && KeyWaiting(view)) return PAINT_KEY_PAGE;
  PAGEFMTSTR* f = PageFormatOf(d, page);
  if (f && f->layoutPage != page) {
    // Page numbers on the master page show the number of the page drawn.
    f->layoutPage = page;
    bool changed = false;
    int32_t guard = 0;
    for (OBJECTSTR* o = master->firstObject; o && guard < 100000; o = o->next, ++guard) {
      if (o->type == OBJ_TEXTFRAME) {
        TEXTSTORESTR* s = static_cast<TEXTFRAMESTR*>(o)->store;
        if (s && (s->flags & TS_PAGE_FIELD)) {
          RelayoutPageFields(d, s);
          changed = true;
        }
      } else if (o->type == OBJ_TABLE) {
        RelayoutGridFields(d, static_cast<TABLEOBJSTR*>(o)->grid, 0);
        changed = true;
      }
    }
    if (changed && d->mainText && view) viewSetupPageDC(d->mainText, view, page, dc);
  }
  return viewDrawObjectLayers(d, view, master, page, dc, flags);
}

int32_t objQuickRepaint = 0;

int32_t viewPaintPage(DOCUMENTSTR* d, VIEWSTR* view, int32_t page, HDC dc, DRAWFLAGS flags, int32_t exclude) {
  if (!d || !dc || page < 0 || page >= d->pageCount) return PAINT_FAILED;
  flags |= DF_TEXTSEL;
  const bool screen = !Print(flags);
  if (screen) {
    gxSaveDC(dc);
    if (d->documentKind != DOCKIND_LABEL) viewFillPageBackground(dc, d, view, page);
    if (d->pageHook && !objQuickRepaint) d->pageHook(1, d, view, &dc, page, 1, 0);
  }
  int32_t result = PAINT_DONE;
  if ((flags & DF_INTERRUPT) && KeyWaiting(view)) result = PAINT_KEY_PAGE;
  if (!result) result = viewDrawMasterObjects(d, view, page, dc, flags);
  if (!result) result = viewDrawObjectLayers(d, view, objPageRecord(d, page), page, dc, flags);
  if (!result && d->mainText) result = txtDrawLayoutEntry(d->mainText, view, page, page, dc, 1, nullptr, flags);
  if (!screen) return result;
  if (result) {
    if (d->pageHook) d->pageHook(0, d, view, &dc, page, 1, 1);
    gxRestoreDC(dc, -1);
    return result;
  }
  if (d->pageHook) d->pageHook(0, d, view, &dc, page, 1, 0);
  if (view && page == view->currentPage) {
    const int32_t mode = view->toolMode;
    if (!(flags & DF_NO_MARKS) && mode >= 1 && mode <= 4 && view->selectionMode != 3) {
      if (view->editStore) {
        if (OBJECTSTR* owner = txtStoreOwner(view->editStore)) {
          while ((owner->flags & OF_GROUP_MEMBER) && owner->previous) owner = owner->previous;
          viewDrawObjectMarks(view, owner, dc, 0, 1, 1);
        }
        // A text range in a frame or a cell is not drawn by the text walk
        // (that inverts the main flow only): it is inverted over the page.
        TEXTPOSSTR a{}, b{};
        if (view->selectionMode == 1 && winSelectionShown(view) && view->caretAllowed &&
            view->editStore != d->mainText && viewSelectionEndPosition(view, view->editStore, SELEND_CARET, &a) &&
            viewSelectionEndPosition(view, view->editStore, SELEND_ANCHOR, &b))
          viewInvertTextRange(dc, view->editStore, view, -(page + 2), &a, &b);
      }
    }
  }
  // A cell range goes over the table and its marks, as it is inverted on
  // the window: on every page its rows stand on (a table may run over a
  // page break).
  if (view && !(flags & DF_NO_MARKS) && view->toolMode >= 1 && view->toolMode <= 4 && view->selectionMode == 2 &&
      winSelectionShown(view) && view->cellGrid) {
    gxSaveDC(dc);
    txtInvertCells(dc, view, static_cast<TABLEGRIDSTR*>(view->cellGrid), view->cellRows, view->cellColumns,
                   view->cellEndRow, view->cellEndColumn, page);
    gxRestoreDC(dc, -1);
  }
  viewDrawPageGuides(dc, d, view, page);
  // The selection marks go over everything else of the page, inverted, as
  // the selection draws and erases them (clipped alike).
  if (view && page == view->currentPage && !(flags & DF_NO_MARKS) && viewMarksShown(view)) {
    gxSaveDC(dc);
    viewClipToPageMarks(view, page, dc);
    viewDrawSelectionMarks(d, view, page, dc, 0, 1);
    gxRestoreDC(dc, -1);
  }
  // A rotation drag's outline, drawn by the tracker, is shown again over
  // the repainted page.
  if (view && viewDragKind(view) == 21) viewDrawRotateFeedback(view, page, dc);
  gxRestoreDC(dc, -1);
  if (exclude) {
    RECT r;
    viewGetLayoutEntryRect(d->mainText, page, &r);
    gxExcludeClipRect(dc, 0, 0, r.right - r.left, r.bottom - r.top);
  }
  return PAINT_DONE;
}
