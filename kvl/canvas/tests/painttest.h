// Test support for painting: a laid-out text fixture with the standard
// colours, a view and an image context at 1200 pixels per inch (one design
// unit per pixel), and objects added to its first page.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "canvas/objects.h"
#include "canvas/objtypes.h"
#include "canvas/paint.h"
#include "gxmemman/pool.h"
#include "gxwin/colortab.h"
#include "store/frameattrs.h"
#include "text/layout.h"
#include "text/layoutfixture.h"

namespace painttest {

constexpr COLORREF kWhite = 0xFFFFFF, kBlack = 0, kRed = 0x0000FF, kBlue = 0xFF0000;

// The sixteen standard colours as a document's colour table.
inline void AddColours(DOCUMENTSTR* d, COLORREF paper = kWhite) {
  static const uint32_t rgb[16] = {0x000000, 0xFF0000, 0xFFFF00, 0x00FF00, 0xFF00FF, 0x0000FF, 0x00FFFF, 0xFFFFFF,
                                   0x7F0000, 0x7F7F00, 0x007F00, 0x7F007F, 0x00007F, 0x007F7F, 0x7F7F7F, 0xC0C0C0};
  auto* t = static_cast<GXCOLORTAB*>(vpAlloc(d->pools[0], 16 * sizeof(GXCOLORTAB)));
  for (int i = 0; i < 16; ++i) {
    t[i] = GXCOLORTAB{};
    t[i].name[0] = static_cast<char16_t>(u'a' + i);
    t[i].rgb = rgb[i];
  }
  d->colours.entries = t;
  d->colours.count = 16;
  d->paperColour = paper;
}

// A laid-out fixture document with a view and a page context at 1200
// pixels per inch.
struct Page {
  TXTFIXTURE* fx = nullptr;
  DOCUMENTSTR* d = nullptr;
  TEXTSTORESTR* store = nullptr;
  VIEWSTR view{};
  HDC dc = nullptr;
  int32_t width = 0, height = 0;

  explicit Page(const std::string& fixture, int32_t w = 1200, int32_t h = 600) : width(w), height(h) {
    std::string error;
    fx = txtFixtureLoad(fixture, &error);
    EXPECT_NE(fx, nullptr) << error;
    if (!fx) return;
    d = txtFixtureDocument(fx);
    store = txtFixtureStore(fx);
    AddColours(d);
    if (!d->pages) {  // a frame's text: the frame goes on a page of its own
      d->pages = static_cast<PAGESTR*>(vpAlloc(d->pools[0], sizeof(PAGESTR)));
      *d->pages = PAGESTR{};
      d->pageCount = 1;
    }
    txtFormatStoreFully(store, nullptr, 0);
    txtAlignAllLines(store);
    view.document = d;
    view.zoom = 1200;
    view.design = -1;
    view.block = -1;
    view.currentPage = -1;
    dc = gxGetDIBDC(w, h);
    gxSetDCLogPixels(dc, 1200, 1200);
  }
  ~Page() {
    objFreeDrawCaches();
    gxDeleteDC(dc);
    if (fx) txtFixtureFree(fx);
  }
  // Paints the main flow's page 0 (print pass with print set).
  int32_t Paint(bool print = false) {
    if (!viewSetupPageDC(store, &view, 0, dc)) return -1;
    return viewPaintPage(d, &view, 0, dc, print ? +DF_PRINT : 0, 0);
  }
  COLORREF At(int32_t x, int32_t y) const { return gxGetPixel(dc, x, y); }
  // The first x in [from, to) of row y that is not white, or -1.
  int32_t FirstInk(int32_t y, int32_t from, int32_t to) const {
    for (int32_t x = from; x < to; ++x)
      if (At(x, y) != kWhite) return x;
    return -1;
  }
  template <typename T>
  T* Add(uint8_t type, int32_t x, int32_t y, int32_t w, int32_t h) {
    auto* o = static_cast<T*>(objAllocate(d, type));
    o->x = x;
    o->y = y;
    o->width = w;
    o->height = h;
    o->page = 0;
    o->design = -1;
    // Frames made by the program always start with the default text
    // appearance (solid glyphs in colour 0).
    if (type == OBJ_TEXTFRAME) winInitFrameSpec(&reinterpret_cast<TEXTFRAMESTR*>(o)->attrs);
    // New objects go to the front of the page's list.
    o->next = d->pages[0].firstObject;
    if (o->next) o->next->previous = o;
    d->pages[0].firstObject = o;
    return o;
  }
};

inline const TEXTRUNSTR& LineRun(TEXTSTORESTR* s, int32_t para, int32_t piece) {
  PARAGRAPHSTR* p = s->first;
  for (int32_t i = 0; i < para; ++i) p = p->next;
  return p->runs[piece];
}

inline PARAGRAPHSTR* Para(TEXTSTORESTR* s, int32_t para) {
  PARAGRAPHSTR* p = s->first;
  for (int32_t i = 0; i < para; ++i) p = p->next;
  return p;
}

}  // namespace painttest
