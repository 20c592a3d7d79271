// Rendering of documents to images for kvrender and its tests.
#include "render.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "canvas/objects.h"
#include "canvas/objtypes.h"
#include "canvas/paint.h"
#include "designs/designs.h"
#include "designs/drawing.h"
#include "designs/generate.h"
#include "doc/designfile.h"
#include "doc/document.h"
#include "doc/layoutset.h"
#include "doc/view.h"
#include "gxmemman/pool.h"
#include "gxmemman/stream.h"
#include "gxwin/gdi.h"
#include "gxwin/gxres.h"
#include "gxwin/gxwin.h"
#include "kvos/fileio.h"
#include "kvos/utf.h"
#include "layout/doclayout.h"
#include "printing/measuring.h"
#include "gxwin/gdiclip.h"
#include "stocks/artclip.h"
#include "stocks/board.h"
#include "stocks/catalog.h"
#include "stocks/layoutgeom.h"
#include "store/designfiles.h"
#include "store/docread.h"
#include "text/charfmt.h"
#include "text/layout.h"
#include "text/layoutfixture.h"
#include "windows/docio.h"
#include "windows/docrec.h"
#include "windows/docstore.h"
#include "windows/winerror.h"

extern const GXRESTABLE gxres_kvl;

namespace kvrender {

struct Loaded {
  TXTFIXTURE* fixture = nullptr;
  DOCUMENTSTR* document = nullptr;
  VIEWSTR* view = nullptr;  // a project's view, made by the loader
  std::vector<OBJECTSTR*> madeFrames;  // frames made for a fixture's text
};

bool OpenSettings() { return gxCfgOpen(u"BCPlumerix") != 0; }
void CloseSettings() { gxCfgClose(FALSE); }

bool SafeMarginsSetting() { return gxGetCfgInt(u"BCPlumerix", u"UnprintableRegion", 0) != 0; }

Loaded* LoadDocument(const std::string& path, bool fixture, std::string* error) {
  // A regular file only: a FIFO or device is refused, never waited on.
  std::string bytes;
  if (!kvos::ReadFileCapped(path, size_t{1} << 30, &bytes)) {
    if (error) *error = "cannot read the file";
    return nullptr;
  }
  auto* l = new Loaded;
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  if (fixture) {
    l->fixture = txtFixtureLoad(bytes, error);
    if (!l->fixture) {
      delete l;
      return nullptr;
    }
    DOCUMENTSTR* d = txtFixtureDocument(l->fixture);
    l->document = d;
    TEXTSTORESTR* store = txtFixtureStore(l->fixture);
    if (!d->mainText) {
      // A frame's text: the frame stands on a page of the frame's size.
      if (!d->pages) {
        d->pages = static_cast<PAGESTR*>(vpAlloc(d->pools[0], sizeof(PAGESTR)));
        *d->pages = PAGESTR{};
        d->pageCount = 1;
      }
      auto* frame = static_cast<TEXTFRAMESTR*>(objAllocate(d, OBJ_TEXTFRAME));
      if (frame && store->layout) {
        frame->width = store->layout[0].right - store->layout[0].left;
        frame->height = store->layout[0].bottom - store->layout[0].top;
        frame->page = 0;
        frame->store = store;
        frame->next = d->pages[0].firstObject;
        if (frame->next) frame->next->previous = frame;
        d->pages[0].firstObject = frame;
        l->madeFrames.push_back(frame);
      }
    }
    d->paperColour = 0xFFFFFF;
    layLayOutDocument(d, nullptr, LAY_RENDER);
    return l;
  }
  // A project opens as in the designer: its layouts get their stocks, its
  // label designs their rows, and the file stays open as the document's
  // stream, from which embedded pictures are read when they are painted.
  winInstallStoreUi();
  VIEWSTR* view = winLoadDocument(kvos::ToUtf16(path).c_str());
  if (!view || !view->document) {
    if (error) *error = "not a document this program reads";
    delete l;
    return nullptr;
  }
  l->view = view;
  DOCUMENTSTR* d = view->document;
  l->document = d;
  if (!d->infoContext) d->infoContext = prnMeasuringContext();
  if (!d->paperColour) d->paperColour = 0xFFFFFF;
  // The designer's loader opened the designs the blocks name and generated
  // the rows that were out of date with them, so the labels show what the
  // designer shows.
  layLayOutDocument(d, nullptr, LAY_RENDER);
  return l;
}

void FreeDocument(Loaded* l) {
  if (!l) return;
  objFreeDrawCaches();
  if (l->fixture) {
    txtFixtureFree(l->fixture);
  } else if (l->view) {
    // The document leaves the layout queue while its text still exists.
    txtDequeueDocument(l->document);
    winFreeLoadedDocument(l->view);
  }
  delete l;
}

DOCUMENTSTR* Document(Loaded* l) { return l ? l->document : nullptr; }

namespace {

// The gap between sheets shown side by side.
constexpr int32_t kSheetGap = 600;

SIZE SheetSize(LAYOUTSETSTR* set, int32_t layout) {
  SIZE s{0, 0};
  stkLayoutPageSize(set, &s, 0x4, layout);
  return s;
}

// Draws design k of a block onto its label of the sheet as the print pass
// does: the label's stock artwork and centre hole, the side's background,
// the objects turned with the label, all clipped to the label's shape. A
// label outside the picture, or smaller than a pixel each way (nothing of
// its design could show), is passed over.
int32_t PaintCell(DOCUMENTSTR* d, VIEWSTR* view, LAYOUTSETSTR* set, int32_t layout, int32_t block, int32_t k,
                  int32_t side, HDC dc) {
  RECT onSheet, onPage;
  int32_t angle = 0, unused = 0;
  if (!stkLabelRect(set, block, k, side ? 2 : 1, 0, &onSheet, &angle, layout)) return PAINT_DONE;
  RECT clip{0, 0, 0, 0};
  gxGetClipBox(dc, &clip);
  if (onSheet.right < clip.left || onSheet.left > clip.right || onSheet.bottom < clip.top || onSheet.top > clip.bottom)
    return PAINT_DONE;
  if (onSheet.right - onSheet.left < std::abs(gxDdxToLdx(dc, 1)) &&
      onSheet.bottom - onSheet.top < std::abs(gxDdyToLdy(dc, 1)))
    return PAINT_DONE;
  const int32_t page = stkDesignPageIndex(set, block, k, side ? 6 : 5, layout);
  if (!stkLabelRect(set, block, k, side ? 6 : 5, 0, &onPage, &unused, layout)) return PAINT_DONE;
  view->layout = layout;
  view->block = block;
  view->design = k;
  MFDESIGNSTR* adaptive = set->designs[layout] ? set->designs[layout][block] : nullptr;
  return mfDrawDesign(dc, nullptr, view, set, adaptive, layout, page, block, k, angle, 0, side, &onSheet, &onPage,
                      nullptr, nullptr, 1)
             ? PAINT_DONE
             : PAINT_FAILED;
}

// Paints the first sheet of a layout with its left edge at x (design
// units): the paper, then as a sheet preview shows it the board's layers
// before the designs, each label's design, and the layers after them
// (outlines, centre holes, overlay artwork); the print pass has only the
// paper and the designs. On screen the unprintable band of each label
// that has one goes over its design, as on the board.
int32_t PaintSheet(DOCUMENTSTR* d, int32_t layout, HDC dc, int32_t x, bool print) {
  LAYOUTSETSTR* set = d->layoutSet;
  VIEWSTR view{};
  view.document = d;
  view.zoom = 1200;
  view.layout = layout;
  view.design = view.block = -1;
  view.currentPage = -1;
  gxSaveDC(dc);
  gxOffsetWindowOrg(dc, -x, 0, nullptr);
  stkPaintSheetPaper(dc, 0, d, &view, 0, 0xFFFFFF, 0, set, nullptr);
  if (!print) stkRenderBoard(BOARD_PREVIEW_BEFORE, d, &view, &dc, 0, 1, 0, -2, nullptr);
  int32_t result = PAINT_DONE;
  for (int32_t b = 0; b < stkBlockCount(set, layout) && b < LAYOUT_MAX_BLOCKS && result == PAINT_DONE; ++b) {
    if (stkBlockHidden(set, b, layout)) continue;
    const BLOCKSTR& block = set->blocks[layout][b];
    const int32_t labels = std::max(1, stkBlockLabelCount(set, b, layout));
    for (int32_t k = 0; k < labels && k < block.designCount && result == PAINT_DONE; ++k)
      result = PaintCell(d, &view, set, layout, b, k, 0, dc);
    view.layout = layout;
    view.design = view.block = -1;
    // The band goes over the block's designs and under the board's layers
    // after them, as on the board.
    if (!print) stkPaintSheetBands(dc, set, layout, b, 0);
    if (!print) stkRenderBoard(BOARD_PREVIEW_AFTER, d, &view, &dc, 0, 1, 0, b, nullptr);
  }
  if (!print) stkRenderBoard(BOARD_PREVIEW_AFTER, d, &view, &dc, 0, 1, 0, -1, nullptr);
  gxRestoreDC(dc, -1);
  return result;
}

// The resolution a context is drawn at: an image's pixels, or for a PDF
// file the printer's 1,200 units per inch, so that every edge lies where
// the print puts it (at an image's resolution it would be moved to a
// whole pixel).
int32_t DeviceDpi(const Options& o, const char* pdf) { return pdf ? 1200 : o.dpi; }

// A context for an area of width x height design units at the options'
// resolution: an image, or with pdf a PDF file. Null with a message.
HDC MakeDC(int64_t width, int64_t height, const Options& o, const char* pdf, std::string* error) {
  auto fail = [&](const char* m) -> HDC {
    if (error) *error = m;
    return nullptr;
  };
  if (width <= 0 || height <= 0) return fail("the page is empty: its width or height is 0 or less");
  const int64_t pw = width * o.dpi / 1200, ph = height * o.dpi / 1200;
  if (pw < 1 || ph < 1) return fail("the image would be less than one pixel wide or high at this resolution");
  if (pw > 32767 || ph > 32767) return fail("the image would be larger than 32767 pixels");
  HDC dc = nullptr;
  if (pdf) {
    dc = gxCreatePdfDC(pdf, static_cast<double>(width) * 72 / 1200, static_cast<double>(height) * 72 / 1200,
                       DeviceDpi(o, pdf));
    if (!dc && error) *error = "cannot write the PDF file";
  } else {
    dc = gxGetDIBDC(static_cast<int32_t>(pw), static_cast<int32_t>(ph));
    if (!dc && error) *error = "out of memory";
    if (dc) gxSetDCLogPixels(dc, o.dpi, o.dpi);
  }
  return dc;
}

HDC RenderSheets(Loaded* l, const Options& o, std::string* error, const char* pdf) {
  auto fail = [&](const char* m) -> HDC {
    if (error) *error = m;
    return nullptr;
  };
  DOCUMENTSTR* d = Document(l);
  LAYOUTSETSTR* set = d->layoutSet;
  if (o.dpi < 1 || o.dpi > 2400) return fail("the resolution must be 1 to 2400 pixels per inch");
  if (o.layout >= set->layoutCount) return fail("no such layout");
  const int32_t first = o.layout >= 0 ? o.layout : 0;
  const int32_t last = o.layout >= 0 ? o.layout : set->layoutCount - 1;
  // The sheets side by side.
  std::vector<int32_t> lefts;
  int64_t width = 0, height = 0;
  for (int32_t n = first; n <= last; ++n) {
    const SIZE s = SheetSize(set, n);
    if (n > first) width += kSheetGap;
    lefts.push_back(static_cast<int32_t>(width));
    width += s.cx;
    height = std::max<int64_t>(height, s.cy);
  }
  int64_t left = 0, top = 0;
  if (o.crop) {
    if (o.width <= 0 || o.height <= 0) return fail("the rectangle is empty");
    left = o.x;
    top = o.y;
    width = o.width;
    height = o.height;
  }
  if (width <= 0 || height <= 0) return fail("the layout has no sheet");
  HDC dc = MakeDC(width, height, o, pdf, error);
  if (!dc) return nullptr;
  gxSaveDC(dc);
  gxSetMapMode(dc, GX_MM_ANISOTROPIC);
  gxSetWindowExt(dc, 1200, 1200, nullptr);
  gxSetViewportExt(dc, DeviceDpi(o, pdf), DeviceDpi(o, pdf), nullptr);
  gxSetWindowOrg(dc, static_cast<int32_t>(left), static_cast<int32_t>(top), nullptr);
  // What lies around the sheets: the designer's workspace grey on screen.
  HBRUSH around = gxCreateSolidBrush(o.print ? 0xFFFFFF : 0xABABAB);
  const RECT all{static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(left + width),
                 static_cast<int32_t>(top + height)};
  gxFillRect(dc, &all, around);
  gxDeleteBrush(around);
  struct JobEnd {
    DOCUMENTSTR* d;
    ~JobEnd() { d->viewFlags &= static_cast<uint16_t>(~0x0020); }
  } jobEnd{d};
  // The switch decides the band's width, as in the designer: off, as wide
  // as the label's offset across or down; on, its largest offset on every
  // side. A caller's own setting comes back after.
  struct SwitchKept {
    int32_t was = mfSettings()->safeMargins;
    ~SwitchKept() { mfSettings()->safeMargins = was; }
  } switchKept;
  mfSettings()->safeMargins = o.safeMargins ? 1 : 0;
  int32_t result = PAINT_DONE;
  for (int32_t n = first; n <= last && result == PAINT_DONE; ++n)
    result = PaintSheet(d, n, dc, lefts[static_cast<size_t>(n - first)], o.print);
  gxRestoreDC(dc, -1);
  txtReleaseDCFonts(dc);
  if (result == PAINT_FAILED) {
    gxDeleteDC(dc);
    return fail("a sheet could not be painted");
  }
  return dc;
}

bool ShowsSheets(DOCUMENTSTR* d, const Options& o) {
  return !o.pages && d && d->documentKind == DOCKIND_LABEL && d->layoutSet && d->layoutSet->layoutCount > 0;
}

}  // namespace

HDC Render(Loaded* l, const Options& o, std::string* error, const char* pdf) {
  auto fail = [&](const char* m) -> HDC {
    if (error) *error = m;
    return nullptr;
  };
  DOCUMENTSTR* d = Document(l);
  if (d && ShowsSheets(d, o)) return RenderSheets(l, o, error, pdf);
  if (!d || !d->mainText || !d->mainText->layout || !d->pages || d->pageCount <= 0) {
    // A frame's text alone: its page is the frame's.
    if (!d || !d->pages || d->pageCount <= 0) return fail("the document has no pages");
  }
  if (o.dpi < 1 || o.dpi > 2400) return fail("the resolution must be 1 to 2400 pixels per inch");
  TEXTSTORESTR* main = d->mainText;
  auto pageRect = [&](int32_t page) {
    RECT r{0, 0, 0, 0};
    if (main && page < main->entryCount) {
      // A page of the main flow: its entry, even when empty (said below).
      viewGetLayoutEntryRect(main, page, &r);
    }
    // A label document's flow holds no text of its own past its first
    // page: a page of its designs (the back of a label, a second design)
    // is as large as the objects on it.
    const bool labelPage = d->documentKind == DOCKIND_LABEL && (r.right <= r.left || r.bottom <= r.top);
    if (!main || page >= main->entryCount || labelPage) {
      // Pages without a main flow: the bounds of their objects.
      r = RECT{0, 0, 1, 1};
      for (OBJECTSTR* ob = d->pages[page].firstObject; ob; ob = ob->next) {
        r.right = std::max(r.right, ob->x + ob->width);
        r.bottom = std::max(r.bottom, ob->y + ob->height);
      }
    }
    return r;
  };
  const int32_t first = o.all ? 0 : o.page, last = o.all ? d->pageCount - 1 : o.page;
  if (first < 0 || last >= d->pageCount) return fail("no such page");
  // The area to render, in design units of the continuous layout.
  int64_t top = d->pages[first].top, left = 0, width = 0, height = 0;
  for (int32_t p = first; p <= last; ++p) {
    const RECT r = pageRect(p);
    width = std::max<int64_t>(width, r.right - r.left);
    height = std::max<int64_t>(height, d->pages[p].top - top + (r.bottom - r.top));
  }
  if (o.crop) {
    if (o.width <= 0 || o.height <= 0) return fail("the rectangle is empty");
    left = o.x;
    top += o.y;
    width = o.width;
    height = o.height;
  }
  HDC dc = MakeDC(width, height, o, pdf, error);
  if (!dc) return nullptr;
  VIEWSTR view{};
  view.document = d;
  view.zoom = 1200;
  view.design = view.block = -1;
  view.currentPage = -1;
  view.scrollX = static_cast<int32_t>(left);
  view.scrollY = static_cast<int32_t>(top);
  // A render is one print job: pictures dropped after a failure are
  // dropped until its end.
  struct JobEnd {
    DOCUMENTSTR* d;
    ~JobEnd() { d->viewFlags &= static_cast<uint16_t>(~0x0020); }
  } jobEnd{d};
  for (int32_t p = first; p <= last; ++p) {
    gxSaveDC(dc);
    int32_t result = PAINT_DONE;
    if (main && p < main->entryCount) {
      if (viewSetupPageDC(main, &view, p, dc))
        result = viewPaintPage(d, &view, p, dc, o.print ? +DF_PRINT : 0, 0);
    } else {
      // Map page units directly.
      gxSetMapMode(dc, GX_MM_ANISOTROPIC);
      gxSetWindowExt(dc, 1200, 1200, nullptr);
      gxSetViewportExt(dc, DeviceDpi(o, pdf), DeviceDpi(o, pdf), nullptr);
      gxSetWindowOrg(dc, static_cast<int32_t>(left), static_cast<int32_t>(top - d->pages[p].top), nullptr);
      result = viewDrawObjectLayers(d, &view, &d->pages[p], p, dc, o.print ? +DF_PRINT : 0);
    }
    gxRestoreDC(dc, -1);
    txtReleaseDCFonts(dc);
    if (result == PAINT_FAILED) {
      gxDeleteDC(dc);
      return fail("a page could not be painted");
    }
  }
  return dc;
}

HDC RenderPreview(Loaded* l, int32_t size, std::string* error) {
  if (!l || !l->view || !l->document || size < 1 || size > 4096) {
    if (error) *error = "no label document to preview";
    return nullptr;
  }
  uint32_t bytes = 0;
  auto* dib = static_cast<uint8_t*>(winMakeDocPreview(l->view, l->document->layoutSet, size, size, &bytes));
  if (!dib) {
    if (error) *error = "the document has no design to preview";
    return nullptr;
  }
  HDC dc = gxGetDIBDC(size, size);
  int32_t w = 0, h = 0, stride = 0;
  auto* image = dc ? const_cast<uint8_t*>(gxGetDCImage(dc, &w, &h, &stride)) : nullptr;
  if (image && w == size && h == size) {
    // The preview's 24-bit rows, bottom-up, into the context's opaque
    // blue, green, red, alpha pixels.
    const uint32_t row = (3u * static_cast<uint32_t>(size) + 3u) & ~3u;
    for (int32_t y = 0; y < size; ++y) {
      const uint8_t* in = dib + 40 + static_cast<size_t>(size - 1 - y) * row;
      uint8_t* out = image + static_cast<size_t>(y) * static_cast<size_t>(stride);
      for (int32_t x = 0; x < size; ++x, in += 3, out += 4) {
        out[0] = in[0];
        out[1] = in[1];
        out[2] = in[2];
        out[3] = 255;
      }
    }
  } else if (dc) {
    gxDeleteDC(dc);
    dc = nullptr;
  }
  vmFree(dib);
  if (!dc && error) *error = "cannot make the picture";
  return dc;
}

}  // namespace kvrender
