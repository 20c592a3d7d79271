// Layout set set-up: installs a stock as layout n of a document, gives every
// block its first design row, sets the label page format and the hooks, and
// finds the first design cell to show. What needs the board, its panels or
// the catalogues of adaptive designs goes through their services.
#include "windows/layoutsetup.h"

#include <string>

#include "doc/messages.h"
#include "doc/objects.h"
#include "doc/pages.h"
#include "designs/designs.h"
#include "gxmemman/strings.h"
#include "gxwin/gxwin.h"
#include "layout/doclayout.h"
#include "stocks/board.h"
#include "stocks/layoutgeom.h"
#include "text/fmttables.h"
#include "windows/docrec.h"
#include "windows/docwin.h"
#include "stocks/catalog.h"
#include "stocks/catalogues.h"
#include "store/designfiles.h"
#include "text/layout.h"

int32_t& winDrawFrameHandles = stkFrameHandleSwitch;

namespace {

// Display switches of the settings: the sheet view at start ("View",
// "Mode" 1). No setting keeps a fitted zoom for new layouts, so blocks
// keep their stored zoom.
bool SheetView() { return gxGetCfgInt(u"View", u"Mode", 0) == 1; }
bool FitZoom() { return false; }

constexpr uint32_t kIconError = 0x0010;
constexpr uint32_t kBoardLayout = 1132;

DOCWINSTR* WindowRecord(HWND frame) {
  return frame ? reinterpret_cast<DOCWINSTR*>(GetProp(frame, u"BCDKVWinData")) : nullptr;
}

int32_t Clamp(int32_t v, int32_t count) {
  if (count <= 0) return 0;
  return v < 0 ? 0 : (v >= count ? count - 1 : v);
}

// Takes the layout set out of the document and the window again (a set-up
// that failed after they referred to it).
void Detach(DOCUMENTSTR* document, DOCWINSTR* record, LAYOUTSETSTR* set) {
  if (document->layoutSet == set) {
    document->layoutSet = nullptr;
    document->pageHook = nullptr;
    document->viewHook = nullptr;
  }
  if (record && record->layoutSet == set) record->layoutSet = nullptr;
  set->window = nullptr;
}

}  // namespace

void winReportUnsupportedStock(HWND frame, const GXCHAR* reference) {
  GXCHAR format[512] = {}, title[64] = {};
  gxLoadString(nullptr, IDS_TEMPLATE_UNSUPPORTED, format, 512);
  gxLoadString(nullptr, DOC_MSG_ERROR_TITLE, title, 64);
  std::u16string text;
  bool used = false;
  for (const GXCHAR* p = format; *p; ++p) {
    if (!used && p[0] == u'%' && p[1] == u's') {
      text += reference ? reference : u"";
      used = true;
      ++p;
    } else {
      text += *p;
    }
  }
  gxMessageBoxHelp(frame, text.c_str(), title, MB_OK | kIconError, 0);
}

LAYOUTSETSTR* winSetupLayoutSet(HWND frame, HWND /*viewWindow*/, DOCUMENTSTR* document, VIEWSTR* view,
                                const GXCHAR* reference, int32_t paperChoice, int32_t plainStock, int32_t generate,
                                const GXCHAR* const* designFiles, const SHEETLAYOUTSTR* sheet,
                                const LABELPARTSTR* geometries, intptr_t, intptr_t, const int32_t* designChoices,
                                const GXCHAR* categoryPath, void* fileMode, uint32_t stockOffset,
                                const GXCHAR* stockPath, const GXCHAR* name, intptr_t, LAYOUTSETSTR* set, int32_t n,
                                int32_t linked) {
  if (!document) return nullptr;
  // The set and the window record.
  DOCWINSTR* record = WindowRecord(frame);
  LAYOUTSETSTR* made = stkNewLayoutSet(set, document, n);
  if (!made) return nullptr;
  const bool created = !set;
  set = made;
  auto fail = [&]() -> LAYOUTSETSTR* {
    Detach(document, record, set);
    if (created) {
      mfFreeDesignLinks(set);
      stkFreeLayoutSet(set);
    }
    return nullptr;
  };
  set->linked = linked;
  set->stockOffset[n] = stockOffset;
  // The stock of layout n.
  const bool haveRef = reference && reference[0];
  if (!fileMode && !designFiles && haveRef && stkApplyStockRef(nullptr, set, reference, 1, n)) {
    if (!stkApplyStockRef(nullptr, set, reference, 0, n)) {
      winReportUnsupportedStock(frame, reference);
      return fail();
    }
  } else {
    bool installed = false;
    if (fileMode) {
      if (stockOffset != 0 && stockPath && stockPath[0])
        installed = stkApplyStockFile(nullptr, set, stockPath, stockOffset, n) != 0;
      else if (haveRef && stkApplyStockRef(nullptr, set, reference, 1, n))
        installed = stkApplyStockRef(nullptr, set, reference, 0, n) != 0;
    } else if (haveRef && stkApplyStockRef(nullptr, set, reference, 1, n)) {
      if (!stkApplyStockRef(nullptr, set, reference, 0, n)) {
        winReportUnsupportedStock(frame, reference);
        return fail();
      }
      installed = true;
    }
    (void)installed;
    // The caller's geometry goes over the stock's.
    if (!sheet || !geometries || !stkSetLayoutParts(set, sheet, geometries, n)) return fail();
  }
  // The name of the set.
  if (name && name[0]) {
    GXCHAR* copy = mfDupText(document, name);
    if (!copy) return fail();
    vmFree(set->name);
    set->name = copy;
  }
  // Adaptive-design pointers; pages for the layout's sides.
  if (!set->designs[n]) {
    set->designs[n] = static_cast<MFDESIGNSTR**>(vmAlloc(sizeof(MFDESIGNSTR*) * LAYOUT_MAX_BLOCKS, 1));
    if (!set->designs[n]) return fail();
  }
  const int32_t sides = stkLayoutSides(set, n);
  if (document->pageCount < sides && !mfAddPages(document, sides - document->pageCount)) return fail();
  // A first design row for every block without rows; its design.
  const int32_t blocks = stkBlockCount(set, n);
  for (int32_t i = 0; i < blocks; ++i) {
    BLOCKSTR* b = mfBlock(set, n, i);
    if (!b) return fail();
    if (b->designCount <= 0 || !b->rows) {
      if (!mfSetDefaultRows(document, b, 1)) return fail();
      b->rows[0].flags = MFROW_WRAP;
    }
    // A layout set up again gives up the design its block had.
    if (set->designs[n][i]) docReleaseDesignFile(set->designs[n][i]);
    set->designs[n][i] = nullptr;
    const GXCHAR* file = designFiles ? designFiles[i + 3] : nullptr;
    GXCHAR path[261] = {};
    if (file) {
      catCataloguePath(4, file, path, static_cast<int32_t>(sizeof path / sizeof path[0]));
    } else if (!plainStock && !fileMode) {
      // A new layout's block of a design type takes the catalogue's choice
      // (the preferred design); a layout read from a document keeps the
      // designs the document names, and a block saved without one stays
      // without: opening a project never adds a design to its labels.
      const GXCHAR* type = stkBlockTypeName(set, i, n);
      if (type && type[0]) {
        void* item = catFindMotiflex(type);
        if (!item) item = catFindMotiflex(u"Default");
        if (item) winFindCatalogueDesign(item, -1, nullptr, categoryPath, path);
      }
    }
    if (path[0]) set->designs[n][i] = docOpenDesignFile(path, stkBlockDef(set, i, n), 0);
  }
  // The window record and the view's current cell.
  set->window = record;
  set->setUp = 1;
  if (view) {
    view->design = view->block = view->side = -1;
    view->field = -3;
    mfLayoutPaperBrush(set, view->layout, paperChoice);
  }
  // Hooks.
  document->layoutSet = set;
  document->pageHook = stkBoardPageHook;
  document->viewHook = winLayoutSetHook;
  document->viewFlags |= 0x0002;
  if (record) record->layoutSet = set;
  // Page format 0 and the pages of the main flow.
  if (document->pageFormats.count > 0 && document->pageFormats.entries) {
    PAGEFMTSTR* f = &document->pageFormats.entries[0];
    WINPAGEDEF def{};
    winPageFormatToDef(f, &def);
    def.width = static_cast<int16_t>(STK_DESIGN_PAGE);
    def.height = static_cast<int16_t>(STK_DESIGN_PAGE);
    winPageDefToFormat(&def, f);
    f->flags = (stkLayoutLandscape(set, n) & 1) ? (f->flags | 1u) : (f->flags & ~1u);
    for (int32_t p = 0; p < document->pageCount; ++p) document->pages[p].pageFormat = 0;
  }
  // The first design of every block, from the last block to the first.
  if (generate)
    for (int32_t k = blocks - 1; k >= 0; --k) {
      BLOCKSTR* b = mfBlock(set, n, k);
      MFDESIGNSTR* design = set->designs[n][k];
      LABELDESIGNSTR& row = b->rows[0];
      // Every side gets its colour scheme, with a design or without, as
      // opening the project gives it: the first save then writes what a
      // reopened project writes.
      for (int32_t side = 0; side < 2; ++side) {
        if (design) mfApplyStockKey(set, design, k, reference, n, side);
        mfApplyColourScheme(set, &row, design, k, n, side, row.sides[side].flags);
      }
      int32_t c = designChoices ? designChoices[k] : 0;
      if (row.allowed && row.allowedCount > 0) {
        c = Clamp(c, row.allowedCount);
        row.chosen.layout = row.allowed[c];
      } else if (design) {
        c = Clamp(c, mfDesignLayoutCount(design));
        row.chosen.layout = c;
      }
      if (view) {
        view->block = k;
        view->layout = n;
      }
      b->designCount = 1;
      b->flags |= BLKF_INSERTING;
      if (design && view && !mfRebuildDesignRow(set, document, view, -1, 0, 0, 0)) return fail();
      b->flags = 0;
      if (FitZoom()) b->zoom = -1;
    }
  // The first cell to show, in the view mode of the settings.
  if (record) {
    int32_t layout = 0, block = 0, side = 0;
    winFindFirstLayout(set, &layout, &block, &side);
    if (view) {
      mfSetCurrentCell(set, view, layout, block, 0, side, 1, 1, 0, 1, 0);
      mfToggleSheetView(document, view, view->dc, SheetView() ? 1 : 0);
      if (plainStock) winRefreshFontBoxes(document, view);
    }
  }
  if (view && FitZoom()) mfSetZoom(document, view, view->dc, -1);
  // The board lays the view frame out again.
  if (record && record->boardWindow) SendMessage(record->boardWindow, kBoardLayout, 0, 0);
  mfLayoutSetDone(set);
  // The main flow is not invalidated here: the caller lays the document
  // out (a view's idle layout, or the writer before it saves), and a
  // document saved right after set-up keeps the layout it was made with.
  if (view) mfSetScrollLimits(set, view, 1, 0);
  return set;
}

int32_t winLayoutDesignPage(LAYOUTSETSTR* set, DOCUMENTSTR* document, VIEWSTR* view, int32_t layout, int32_t block,
                            int32_t backSide, int32_t design) {
  if (!set || !document) return 0;
  const LAYCELLSTR cell{set, layout, block, backSide, design};
  return layLayOutDocument(document, view, LAY_EXPORT, 0, &cell);
}

void winFindFirstLayout(LAYOUTSETSTR* set, int32_t* layout, int32_t* block, int32_t* side) {
  int32_t b = 0, s = 0;
  const int32_t blocks = stkBlockCount(set, 0);
  for (int32_t i = 0; i < blocks; ++i) {
    const uint16_t f = stkBlockFlags(set, i, 0);
    if (f & GEO_HIDDEN_BLOCK) continue;
    if (!(f & GEO_TWO_SIDED)) {
      b = i;
      s = 0;
      break;
    }
    if (f & GEO_FRONT_USED) {
      b = i;
      s = 0;
      break;
    }
    if (f & GEO_BACK_USED) {
      b = i;
      s = 1;
      break;
    }
  }
  if (layout) *layout = 0;
  if (block) *block = b;
  if (side) *side = s;
}

int32_t winLayoutSetHook(int32_t request, VIEWSTR* view, intptr_t value1, intptr_t value2) {
  if (!view) return 0;
  switch (request) {
    case 0:
      // Leaving background size and position mode repaints the view.
      if (value2 == 23) winInvalidateView(view);
      (void)value1;
      return 0;
    case 1: {
      // Scrolling while the background is sized: the label frame's handles
      // are hidden before the scroll and drawn again after it.
      if (view->toolMode != 23) return 0;
      winDrawFrameHandles = value1 ? 1 : 0;
      RECT boxes[12];
      const int32_t count = stkFrameHandleRects(view, boxes, 12);
      for (int32_t i = 0; i < count; ++i) InvalidateRect(view->window, &boxes[i], 1);
      // The window library paints invalid areas on its next pass.
      return 0;
    }
    case 2: {
      if (view->toolMode == 23) return 1;
      DOCUMENTSTR* d = view->document;
      if (!d || d->documentKind != DOCKIND_LABEL) return 0;
      if (!gxGetCfgInt(u"BCPlumerix", u"BlendBackground", 1)) return 0;
      int32_t kind = 0;
      return stkBlockKind(d->layoutSet, view->block, &kind, view->layout) ? 1 : 0;
    }
    default:
      return 0;
  }
}

int32_t winLayoutSetReady(LAYOUTSETSTR*) { return 1; }

LAYOUTSETSTR* mfWindowLayoutSet(DOCWINSTR* window) {
  LAYOUTSETSTR* set = window ? window->layoutSet : nullptr;
  return mfLayoutSetUsable(set) ? set : nullptr;
}
