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
#include "doc/document.h"
#include "doc/layoutset.h"
#include "doc/view.h"
#include "gxmemman/pool.h"
#include "gxmemman/stream.h"
#include "gxwin/gdi.h"
#include "gxwin/gxres.h"
#include "gxwin/gxwin.h"
#include "kvos/utf.h"
#include "printing/measuring.h"
#include "store/docread.h"
#include "text/charfmt.h"
#include "text/layout.h"
#include "text/layoutfixture.h"
#include "windows/docrec.h"

extern const GXRESTABLE gxres_kvl;

namespace kvrender {

struct Loaded {
  TXTFIXTURE* fixture = nullptr;
  DOCUMENTSTR* document = nullptr;
  LAYOUTSETSTR* set = nullptr;
  std::vector<OBJECTSTR*> madeFrames;  // frames made for a fixture's text
};

namespace {

// Lays out the main flow and the text of every frame on the pages.
void LayOut(DOCUMENTSTR* d) {
  if (d->mainText) {
    txtFormatStoreFully(d->mainText, nullptr, 1);
    txtAlignAllLines(d->mainText);
  }
  for (int32_t page = 0; d->pages && page < d->pageCount; ++page) {
    int32_t guard = 0;
    for (OBJECTSTR* o = d->pages[page].firstObject; o && guard < 100000; o = o->next, ++guard) {
      if (o->type != OBJ_TEXTFRAME) continue;
      TEXTSTORESTR* s = static_cast<TEXTFRAMESTR*>(o)->store;
      if (!s || s == d->mainText) continue;
      txtFormatStoreFully(s, nullptr, 1);
      txtAlignAllLines(s);
    }
  }
}

}  // namespace

Loaded* LoadDocument(const std::string& path, bool fixture, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot read the file";
    return nullptr;
  }
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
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
    LayOut(d);
    return l;
  }
  auto* d = new DOCUMENTSTR{};
  l->document = d;
  l->set = new LAYOUTSETSTR{};
  if (!winCreateDocPools(d)) {
    if (error) *error = "out of memory";
    FreeDocument(l);
    return nullptr;
  }
  // The file stays open as the document's stream, as when the designer
  // opens it: pictures kept in the file are read from it when painted.
  GXFILE s = gxOpen(kvos::ToUtf16(path).c_str(), "rb");
  const int32_t ok = s ? docReadDocumentStream(d, l->set, s, u"", 1) : 0;
  if (ok) {
    d->stream = s;
  } else if (s) {
    gxClose(s);
  }
  if (!ok) {
    if (error) *error = "not a document this program reads";
    FreeDocument(l);
    return nullptr;
  }
  d->infoContext = prnMeasuringContext();
  if (!d->paperColour) d->paperColour = 0xFFFFFF;
  LayOut(d);
  return l;
}

void FreeDocument(Loaded* l) {
  if (!l) return;
  objFreeDrawCaches();
  if (l->fixture) {
    txtFixtureFree(l->fixture);
  } else if (l->document) {
    // The document leaves the layout queue while its text still exists;
    // clearing the record afterwards then finds no text to touch.
    txtDequeueDocument(l->document);
    docFreeDocumentContents(l->document, l->set);
    l->document->mainText = nullptr;
    txtFreeFontCache(l->document);
    winClearDocument(l->document);
    delete l->document;
  }
  delete l->set;
  delete l;
}

DOCUMENTSTR* Document(Loaded* l) { return l ? l->document : nullptr; }

HDC Render(Loaded* l, const Options& o, std::string* error, const char* pdf) {
  auto fail = [&](const char* m) -> HDC {
    if (error) *error = m;
    return nullptr;
  };
  DOCUMENTSTR* d = Document(l);
  if (!d || !d->mainText || !d->mainText->layout || !d->pages || d->pageCount <= 0) {
    // A frame's text alone: its page is the frame's.
    if (!d || !d->pages || d->pageCount <= 0) return fail("the document has no pages");
  }
  if (o.dpi < 1 || o.dpi > 2400) return fail("the resolution must be 1 to 2400 pixels per inch");
  TEXTSTORESTR* main = d->mainText;
  auto pageRect = [&](int32_t page) {
    RECT r{0, 0, 0, 0};
    if (main) viewGetLayoutEntryRect(main, page, &r);
    if (r.right <= r.left || r.bottom <= r.top) {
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
  const int64_t pw = width * o.dpi / 1200, ph = height * o.dpi / 1200;
  if (pw < 1 || ph < 1 || pw > 32767 || ph > 32767) return fail("the image would be larger than 32767 pixels");
  HDC dc = nullptr;
  if (pdf) {
    dc = gxCreatePdfDC(pdf, static_cast<double>(width) * 72 / 1200, static_cast<double>(height) * 72 / 1200, o.dpi);
    if (!dc) return fail("cannot write the PDF file");
  } else {
    dc = gxGetDIBDC(static_cast<int32_t>(pw), static_cast<int32_t>(ph));
    if (!dc) return fail("out of memory");
    gxSetDCLogPixels(dc, o.dpi, o.dpi);
  }
  VIEWSTR view{};
  view.document = d;
  view.zoom = 1200;
  view.design = view.block = -1;
  view.currentPage = -1;
  view.scrollX = static_cast<int32_t>(left);
  view.scrollY = static_cast<int32_t>(top);
  // A render is one print job: pictures dropped after a failure stay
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
        result = viewPaintPage(d, &view, p, dc, o.print ? DF_PRINT : 0, 0);
    } else {
      // Map page units directly.
      gxSetMapMode(dc, GX_MM_ANISOTROPIC);
      gxSetWindowExt(dc, 1200, 1200, nullptr);
      gxSetViewportExt(dc, o.dpi, o.dpi, nullptr);
      gxSetWindowOrg(dc, static_cast<int32_t>(left), static_cast<int32_t>(top - d->pages[p].top), nullptr);
      result = viewDrawObjectLayers(d, &view, &d->pages[p], p, dc, o.print ? DF_PRINT : 0);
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

}  // namespace kvrender
