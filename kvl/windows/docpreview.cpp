// The preview picture a saved document carries: a small collage of up to
// three of its design cells (fronts), the first on top and the others
// stepping down and to the right behind it, each drawn as the board shows
// it without backgrounds or marks, fitted into its box with its proportions
// kept, outlined in light grey and cut to its disc. The painters smooth
// their edges themselves, so each cell is drawn straight at its size in
// the picture: drawing the collage twice as large and scaling it down
// would cost a save four times the drawing for no visible gain.
#include "windows/docio.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "canvas/objects.h"
#include "canvas/paint.h"
#include "designs/designs.h"
#include "doc/document.h"
#include "doc/layoutset.h"
#include "doc/view.h"
#include "gxmemman/pool.h"
#include "gxmemman/stream.h"
#include "gxwin/gdi.h"
#include "stocks/board.h"
#include "stocks/layoutgeom.h"
#include "text/charfmt.h"

namespace {

constexpr uint32_t kDibHeader = 40;
constexpr COLORREF kOutline = 0xC0C0C0;  // RGB (192, 192, 192)

struct PreviewCell {
  int32_t layout, block, design;
};

// The cells of the collage, at most three: design 0 of block 0 of each
// layout in order; then, layout by layout, design 0 of blocks 1, 2, ...;
// then, layout by layout and block by block, designs 1, 2, ....
int32_t Cells(LAYOUTSETSTR* set, PreviewCell* cells) {
  int32_t n = 0;
  auto designs = [&](int32_t layout, int32_t b) {
    const BLOCKSTR* record = b < stkBlockCount(set, layout) && b < LAYOUT_MAX_BLOCKS ? mfBlock(set, layout, b) : nullptr;
    return record ? record->designCount : 0;
  };
  const int32_t layouts = std::min<int32_t>(set->layoutCount, LAYOUTSET_MAX_LAYOUTS);
  for (int32_t l = 0; l < layouts && n < 3; ++l)
    if (designs(l, 0) > 0) cells[n++] = PreviewCell{l, 0, 0};
  for (int32_t l = 0; l < layouts && n < 3; ++l)
    for (int32_t b = 1; b < stkBlockCount(set, l) && b < LAYOUT_MAX_BLOCKS && n < 3; ++b)
      if (designs(l, b) > 0) cells[n++] = PreviewCell{l, b, 0};
  for (int32_t l = 0; l < layouts && n < 3; ++l)
    for (int32_t b = 0; b < stkBlockCount(set, l) && b < LAYOUT_MAX_BLOCKS && n < 3; ++b)
      for (int32_t k = 1; k < designs(l, b) && n < 3; ++k) cells[n++] = PreviewCell{l, b, k};
  return n;
}

// Draws the cell's front side into the context, whose mapping shows the
// label with its bleed. PAINT_DONE or the painters' failure.
int32_t DrawCell(DOCUMENTSTR* d, LAYOUTSETSTR* set, int32_t layout, int32_t block, int32_t design, HDC dc,
                 const RECT& label, const RECT& bleed) {
  const int32_t page = stkDesignPageIndex(set, block, design, 5, layout);
  const bool disc = (stkBlockFlags(set, block, layout) & 0x2000) != 0;
  SIZE holeExtent{0, 0};
  stkBlockExtent(set, block, &holeExtent, 0x4 | 0x8, layout);
  int32_t hole = 0, holeBleed = 0;
  stkBlockCentreHole(set, block, layout, &hole, &holeBleed);
  int32_t result = PAINT_DONE;
  if (page >= 0 && page < d->pageCount && d->pages[page].firstObject) {
    gxSaveDC(dc);
    if (disc) gxIntersectClipEllipse(dc, &bleed);
    else gxIntersectClipRect(dc, bleed.left, bleed.top, bleed.right, bleed.bottom);
    stkClipCentreHole(dc, &label, holeExtent, hole, holeBleed, 1, 1, 0, 1);
    VIEWSTR view{};
    view.document = d;
    view.zoom = 1200;
    view.layout = layout;
    view.block = block;
    view.design = design;
    view.currentPage = -1;
    // The three layer passes over the cell's objects, back-most first.
    std::vector<OBJECTSTR*> order;
    for (OBJECTSTR* o = d->pages[page].firstObject; o && order.size() < 1000000; o = o->next)
      if (o->layout == layout && o->block == block && o->design == design) order.push_back(o);
    const DRAWFLAGS flags = DF_NO_MARKS;
    const DRAWFLAGS passes[3] = {flags | DF_SECOND_LAYER, flags, flags | DF_SECOND_LAYER | DF_UPPER_LAYER};
    for (DRAWFLAGS pass : passes)
      for (auto it = order.rbegin(); it != order.rend() && result == PAINT_DONE; ++it)
        result = viewDrawObject(d, &view, *it, page, dc, pass, -1, nullptr);
    gxRestoreDC(dc, -1);
  }
  if (result != PAINT_DONE) return result;
  // The label's outline (unless its geometry asks for none) and its hole.
  if (!(stkBlockFlags(set, block, layout) & 0x1000)) {
    HPEN pen = gxCreatePen(0, 1, kOutline);
    HPEN oldPen = gxSelectPen(dc, pen);
    HBRUSH oldBrush = gxSelectBrush(dc, nullptr);
    if (disc) gxEllipse(dc, label.left, label.top, label.right, label.bottom);
    else gxRectangle(dc, label.left, label.top, label.right, label.bottom);
    stkDrawCentreHole(dc, &label, holeExtent, hole, holeBleed, pen, nullptr, 0, 0);
    gxSelectBrush(dc, oldBrush);
    gxSelectPen(dc, oldPen);
    gxDeletePen(pen);
  }
  return PAINT_DONE;
}

}  // namespace

void* winMakeDocPreview(VIEWSTR* view, LAYOUTSETSTR* set, int32_t width, int32_t height, uint32_t* size) {
  if (size) *size = 0;
  DOCUMENTSTR* d = view ? view->document : nullptr;
  if (!d || !set || !size || width < 1 || height < 1 || width > 4096 || height > 4096) return nullptr;
  PreviewCell cells[3];
  const int32_t n = Cells(set, cells);
  if (n <= 0) return nullptr;
  HDC dc = gxGetDIBDC(width, height);
  if (!dc) return nullptr;
  gxSetPseudoPrintDC(dc, 1);
  // Each cell's box is twice the picture in a canvas that grows by a third
  // of the picture per further cell, the whole canvas fitted to the
  // picture: cell k's box lies at k steps down and right.
  const int64_t step = width / 3;
  const int64_t canvasW = step * (n - 1) + 2 * int64_t{width}, canvasH = step * (n - 1) + 2 * int64_t{height};
  const uint16_t viewFlags = d->viewFlags;
  int32_t painted = PAINT_DONE;
  for (int32_t k = n - 1; k >= 0 && painted == PAINT_DONE; --k) {
    const PreviewCell& c = cells[k];
    RECT label{};
    int32_t angle = 0;
    if (!stkLabelRect(set, c.block, c.design, 5, 0, &label, &angle, c.layout)) continue;
    SIZE margin{0, 0};
    stkBlockExtent(set, c.block, &margin, 0x2 | 0x8, c.layout);
    const RECT bleed{label.left - margin.cx, label.top - margin.cy, label.right + margin.cx,
                     label.bottom + margin.cy};
    const int64_t bw = bleed.right - bleed.left, bh = bleed.bottom - bleed.top;
    if (bw <= 0 || bh <= 0) continue;
    // The cell's box in the picture's pixels.
    const int64_t bx = step * k * width / canvasW, by = step * k * height / canvasH;
    const int64_t boxW = std::max<int64_t>(2 * int64_t{width} * width / canvasW, 1);
    const int64_t boxH = std::max<int64_t>(2 * int64_t{height} * height / canvasH, 1);
    // The cell fitted into its box with its proportions kept, centred.
    int64_t vw = boxW, vh = bh * boxW / bw;
    if (vh > boxH) {
      vh = boxH;
      vw = bw * boxH / bh;
    }
    vw = std::max<int64_t>(vw, 1);
    vh = std::max<int64_t>(vh, 1);
    gxSaveDC(dc);
    gxSetMapMode(dc, GX_MM_ANISOTROPIC);
    gxSetWindowExt(dc, static_cast<int32_t>(bw), static_cast<int32_t>(bh), nullptr);
    gxSetViewportExt(dc, static_cast<int32_t>(vw), static_cast<int32_t>(vh), nullptr);
    gxSetWindowOrg(dc, bleed.left, bleed.top, nullptr);
    gxSetViewportOrg(dc, static_cast<int32_t>(bx + (boxW - vw) / 2), static_cast<int32_t>(by + (boxH - vh) / 2),
                     nullptr);
    // What the cell covers of the cells behind it: its whole box, or for a
    // disc the disc inscribed in the box less its centre hole.
    POINT box[2] = {{static_cast<LONG>(bx), static_cast<LONG>(by)},
                    {static_cast<LONG>(bx + boxW), static_cast<LONG>(by + boxH)}};
    gxDPtoLP(dc, box, 2);
    const RECT cover{box[0].x, box[0].y, box[1].x, box[1].y};
    if (stkBlockFlags(set, c.block, c.layout) & 0x2000) {
      gxIntersectClipEllipse(dc, &cover);
      SIZE holeExtent{0, 0};
      stkBlockExtent(set, c.block, &holeExtent, 0x4 | 0x8, c.layout);
      int32_t hole = 0, holeBleed = 0;
      stkBlockCentreHole(set, c.block, c.layout, &hole, &holeBleed);
      stkClipCentreHole(dc, &label, holeExtent, hole, holeBleed, 1, 1, 0, 1);
    } else {
      gxIntersectClipRect(dc, cover.left, cover.top, cover.right, cover.bottom);
    }
    HBRUSH white = gxCreateSolidBrush(0xFFFFFF);
    gxFillRect(dc, &cover, white);
    gxDeleteBrush(white);
    painted = DrawCell(d, set, c.layout, c.block, c.design, dc, label, bleed);
    gxRestoreDC(dc, -1);
  }
  // Pictures dropped while drawing stay available to the views.
  d->viewFlags = viewFlags;
  txtReleaseDCFonts(dc);
  int32_t iw = 0, ih = 0, stride = 0;
  const uint8_t* image = painted == PAINT_DONE ? gxGetDCImage(dc, &iw, &ih, &stride) : nullptr;
  if (!image || iw != width || ih != height || stride < 4 * width) {
    gxDeleteDC(dc);
    return nullptr;
  }
  // The packed bitmap: its 40-byte header, then 24-bit rows from the
  // bottom up, each padded to four bytes.
  const uint32_t row = (3u * static_cast<uint32_t>(width) + 3u) & ~3u;
  const uint32_t bits = row * static_cast<uint32_t>(height);
  auto* dib = static_cast<uint8_t*>(vmAlloc(kDibHeader + bits, 1));
  if (!dib) {
    gxDeleteDC(dc);
    return nullptr;
  }
  // Every pixel byte is written below: only the header and each row's
  // padding need clearing.
  std::memset(dib, 0, kDibHeader);
  gxle::Put32(dib, kDibHeader);
  gxle::Put32(dib + 4, static_cast<uint32_t>(width));
  gxle::Put32(dib + 8, static_cast<uint32_t>(height));
  gxle::Put16(dib + 12, 1);
  gxle::Put16(dib + 14, 24);
  gxle::Put32(dib + 20, bits);
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* in = image + static_cast<size_t>(y) * static_cast<size_t>(stride);
    uint8_t* out = dib + kDibHeader + static_cast<size_t>(height - 1 - y) * row;
    // Blue, green, red of each pixel (the image is opaque), byte by byte: a
    // three-byte memcpy a million times is a library call each in the
    // sanitizer builds.
    for (int32_t x = 0; x < width; ++x, in += 4, out += 3) {
      out[0] = in[0];
      out[1] = in[1];
      out[2] = in[2];
    }
    std::memset(out, 0, row - 3u * static_cast<uint32_t>(width));
  }
  gxDeleteDC(dc);
  *size = kDibHeader + bits;
  return dib;
}
