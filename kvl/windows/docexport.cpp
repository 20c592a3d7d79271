// Design images: a design cell drawn as the print pass draws it into an
// image of the asked size, and saved through the window library's image
// files. A disc label saved as PNG is transparent outside its disc and
// inside its centre hole.
#include "windows/docexport.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "designs/designs.h"
#include "designs/drawing.h"
#include "doc/document.h"
#include "doc/layoutset.h"
#include "doc/services.h"
#include "doc/view.h"
#include "gxmemman/arith.h"
#include "gxmemman/dates.h"
#include "gxwin/gdi.h"
#include "gxwin/imagefile.h"
#include "printing/printing.h"
#include "stocks/board.h"
#include "stocks/layoutgeom.h"
#include "text/charfmt.h"
#include "windows/docframe.h"
#include "windows/layoutsetup.h"

namespace {

constexpr uint16_t kDisc = 0x2000, kNoOutline = 0x1000;
constexpr COLORREF kOutline = 0xC0C0C0;  // RGB (192, 192, 192)

// A cell with its -1 parts resolved from the view.
struct Cell {
  int32_t layout, block, design, side;
};

bool Resolve(VIEWSTR* view, LAYOUTSETSTR* set, int32_t layout, int32_t block, int32_t design, int32_t side,
             Cell* out) {
  if (!set) return false;
  auto pick = [](int32_t given, int32_t current) { return given >= 0 ? given : std::max(current, 0); };
  Cell c{pick(layout, view ? view->layout : 0), pick(block, view ? view->block : 0),
         pick(design, view ? view->design : 0), pick(side, view ? view->side : 0)};
  if (c.layout >= set->layoutCount || c.layout >= LAYOUTSET_MAX_LAYOUTS || !set->blocks[c.layout]) return false;
  if (c.block >= stkBlockCount(set, c.layout) || c.block >= LAYOUT_MAX_BLOCKS) return false;
  const BLOCKSTR* b = mfBlock(set, c.layout, c.block);
  if (!b || c.design >= std::max(b->designCount, 1) || c.side > 1) return false;
  *out = c;
  return true;
}

bool CellRect(LAYOUTSETSTR* set, const Cell& c, RECT* out, RECT* inner) {
  if (!stkLabelRect(set, c.block, c.design, c.side ? 6 : 5, 0x2 | 0x4, out, nullptr, c.layout)) return false;
  if (out->right <= out->left || out->bottom <= out->top) return false;
  SIZE margin{0, 0};
  stkBlockExtent(set, c.block, &margin, 0x2, c.layout);
  *inner = RECT{out->left + margin.cx, out->top + margin.cy, out->right - margin.cx, out->bottom - margin.cy};
  return true;
}

}  // namespace

int32_t winCellRect(VIEWSTR* view, LAYOUTSETSTR* set, int32_t layout, int32_t block, int32_t design, int32_t side,
                    RECT* out) {
  Cell c{};
  RECT r{}, inner{};
  if (!out || !Resolve(view, set, layout, block, design, side, &c) || !CellRect(set, c, &r, &inner)) return 0;
  *out = r;
  return 1;
}

void winExportMaxSize(const RECT& cell, int32_t* maxWidth, int32_t* maxHeight) {
  const double w = cell.right - cell.left, h = cell.bottom - cell.top;
  int32_t mw = 0, mh = 0;
  if (w > 0 && h > 0) {
    mw = static_cast<int32_t>(std::floor(WIN_EXPORT_MAX_PIXELS * std::sqrt(w / h)));
    mh = static_cast<int32_t>(static_cast<int64_t>(mw) * static_cast<int64_t>(h) / static_cast<int64_t>(w));
  }
  if (maxWidth) *maxWidth = mw;
  if (maxHeight) *maxHeight = mh;
}

namespace {

// The cell drawn into a bitmap context of width x height; null when it
// cannot be. The caller deletes the context.
HDC RenderCellDC(VIEWSTR* view, LAYOUTSETSTR* set, int32_t layout, int32_t block, int32_t design, int32_t side,
                 int32_t width, int32_t height, int32_t fit, int32_t outline) {
  Cell c{};
  RECT r{}, inner{};
  if (width < 1 || height < 1 || !Resolve(view, set, layout, block, design, side, &c) || !CellRect(set, c, &r, &inner))
    return nullptr;
  DOCUMENTSTR* d = view && view->document ? view->document : set->document;
  if (!d) return nullptr;
  HDC dc = gxGetDIBDC(width, height);
  if (!dc) return nullptr;
  gxSetPseudoPrintDC(dc, 1);
  VIEWSTR drawView{};
  drawView.document = d;
  drawView.zoom = 1200;
  drawView.layout = c.layout;
  drawView.block = c.block;
  drawView.design = c.design;
  drawView.side = c.side;
  drawView.currentPage = -1;
  winSetupViewDC(dc, &drawView);
  const int64_t rw = r.right - r.left, rh = r.bottom - r.top;
  int64_t vw = width, vh = height;
  if (fit) {
    vh = rh * width / rw;
    if (vh > height) {
      vh = height;
      vw = rw * height / rh;
    }
    vw = std::max<int64_t>(vw, 1);
    vh = std::max<int64_t>(vh, 1);
  }
  gxSetMapMode(dc, GX_MM_ANISOTROPIC);
  gxSetWindowExt(dc, static_cast<int32_t>(rw), static_cast<int32_t>(rh), nullptr);
  gxSetViewportExt(dc, static_cast<int32_t>(vw), static_cast<int32_t>(vh), nullptr);
  gxSetWindowOrg(dc, r.left, r.top, nullptr);
  gxSetViewportOrg(dc, static_cast<int32_t>((width - vw) / 2), static_cast<int32_t>((height - vh) / 2), nullptr);
  const int32_t page = stkDesignPageIndex(set, c.block, c.design, c.side ? 6 : 5, c.layout);
  MFDESIGNSTR* adaptive = set->designs[c.layout] ? set->designs[c.layout][c.block] : nullptr;
  const uint16_t viewFlags = d->viewFlags;
  const int32_t drawn = mfDrawDesign(dc, nullptr, &drawView, set, adaptive, c.layout, page, c.block, c.design, 0,
                                     outline, c.side, &inner, &inner, nullptr, nullptr, 1);
  // Pictures dropped while drawing stay available to the views.
  d->viewFlags = viewFlags;
  const uint16_t flags = stkBlockFlags(set, c.block, c.layout);
  if (drawn && outline && !(flags & kNoOutline)) {
    SIZE holeExtent{0, 0};
    stkBlockExtent(set, c.block, &holeExtent, 0x4 | 0x8, c.layout);
    int32_t hole = 0, holeBleed = 0;
    stkBlockCentreHole(set, c.block, c.layout, &hole, &holeBleed);
    HPEN pen = gxCreatePen(0, 1, kOutline);
    HPEN oldPen = gxSelectPen(dc, pen);
    HBRUSH oldBrush = gxSelectBrush(dc, nullptr);
    if (flags & kDisc) {
      gxEllipse(dc, inner.left, inner.top, inner.right, inner.bottom);
    } else {
      HBRUSH grey = gxCreateSolidBrush(kOutline);
      gxFrame(dc, &inner, gxDdxToLdx(dc, 1), gxDdyToLdy(dc, 1), grey);
      gxDeleteBrush(grey);
    }
    stkDrawCentreHole(dc, &inner, holeExtent, hole, holeBleed, pen, nullptr, 0, 0);
    gxSelectBrush(dc, oldBrush);
    gxSelectPen(dc, oldPen);
    gxDeletePen(pen);
  }
  txtReleaseDCFonts(dc);
  if (!drawn) {
    gxDeleteDC(dc);
    return nullptr;
  }
  return dc;
}

// The disc mask of an image of a disc label: a pixel is transparent when
// it lies outside the ellipse inscribed in the image, or inside the centre
// hole less its bleed.
struct DiscMask {
  int64_t a = 0, b = 0;     // the image's integer half width and height
  int64_t rx = 0, ry = 0;   // the hole's radius across each axis, in pixels
  bool hole = false;
};

// Whether the block is a disc, with its mask for an image of width x height.
bool MakeDiscMask(LAYOUTSETSTR* set, const Cell& c, int64_t w, int64_t h, DiscMask* out) {
  if (!(stkBlockFlags(set, c.block, c.layout) & kDisc)) return false;
  DiscMask m;
  m.a = w / 2;
  m.b = h / 2;
  if (m.a < 1 || m.b < 1) return false;
  // The hole's radius less its bleed, in pixels across each axis of the
  // label with its margins.
  int32_t hole = 0, holeBleed = 0;
  stkBlockCentreHole(set, c.block, c.layout, &hole, &holeBleed);
  SIZE label{0, 0}, margin{0, 0};
  stkBlockExtent(set, c.block, &label, 0x4 | 0x8, c.layout);
  stkBlockExtent(set, c.block, &margin, 0x2, c.layout);
  const int64_t radius = hole > 0 ? hole / 2 - holeBleed : 0;
  const int64_t spanX = int64_t{label.cx} + 2 * margin.cx, spanY = int64_t{label.cy} + 2 * margin.cy;
  m.rx = radius > 0 && spanX > 0 ? w * radius / spanX : 0;
  m.ry = radius > 0 && spanY > 0 ? h * radius / spanY : 0;
  m.hole = radius > 0;
  *out = m;
  return true;
}

// Row i of the mask: 0 for a transparent pixel, 255 for an opaque one.
void DiscMaskRow(void* data, int32_t i, int32_t width, uint8_t* alpha) {
  const DiscMask& m = *static_cast<const DiscMask*>(data);
  const int64_t dy = i - m.b;
  for (int32_t j = 0; j < width; ++j) {
    const int64_t dx = j - m.a;
    // (dx / a)^2 + (dy / b)^2 > 1, kept in integers.
    const bool outside = dx * dx * m.b * m.b + dy * dy * m.a * m.a > m.a * m.a * m.b * m.b;
    const bool inHole = m.hole && dy * dy + dx * dx <= m.rx * m.ry;
    alpha[j] = (outside || inHole) ? 0 : 255;
  }
}

}  // namespace

GXIMG* winRenderCell(VIEWSTR* view, LAYOUTSETSTR* set, int32_t layout, int32_t block, int32_t design, int32_t side,
                     int32_t width, int32_t height, int32_t fit, int32_t outline, int32_t background) {
  (void)background;  // the design drawing paints the side's background with the design
  HDC dc = RenderCellDC(view, set, layout, block, design, side, width, height, fit, outline);
  if (!dc) return nullptr;
  GXIMG* image = gxGetIMGFromDC(dc);
  gxDeleteDC(dc);
  return image;
}

int32_t winApplyDiscMask(GXIMG* image, LAYOUTSETSTR* set, DOCUMENTSTR*, VIEWSTR* view, int32_t layout, int32_t block,
                         int32_t side, int32_t design) {
  Cell c{};
  if (!image || image->width < 1 || image->height < 1 ||
      image->pixels.size() != static_cast<size_t>(image->width) * static_cast<size_t>(image->height) ||
      !Resolve(view, set, layout, block, design, side, &c))
    return 1;
  DiscMask m;
  if (!MakeDiscMask(set, c, image->width, image->height, &m)) return 1;
  std::vector<uint8_t> alpha(static_cast<size_t>(image->width));
  for (int32_t i = 0; i < image->height; ++i) {
    DiscMaskRow(&m, i, image->width, alpha.data());
    uint32_t* row = image->pixels.data() + static_cast<size_t>(i) * static_cast<size_t>(image->width);
    for (int32_t j = 0; j < image->width; ++j) row[j] = (row[j] & 0x00FFFFFFu) | (uint32_t{alpha[j]} << 24);
  }
  image->mask = 1;
  return 1;
}

int32_t winExportDesignImage(VIEWSTR* view, LAYOUTSETSTR* set, const char16_t* path, int32_t type,
                             int32_t resolution, int32_t width, int32_t height, int32_t outline, int32_t* error) {
  int32_t ignored = 0;
  if (!error) error = &ignored;
  *error = WIN_EXPORT_CANNOT_CREATE;
  Cell c{};
  RECT r{}, inner{};
  if (!path || !path[0] || !Resolve(view, set, -1, -1, -1, -1, &c) || !CellRect(set, c, &r, &inner)) return 0;
  DOCUMENTSTR* d = view && view->document ? view->document : set->document;
  if (d) {
    gxGetCurrentTime(&d->lastExportTime);
  }
  if (view) winLayoutDesignPage(set, d, view, c.layout, c.block, c.side, c.design);
  const int64_t rw = r.right - r.left, rh = r.bottom - r.top;
  int64_t w = width, h = height;
  if (w < 0 || h < 0) {
    if (resolution < 1) return 0;
    w = rw * resolution / 1200;
    h = rh * resolution / 1200;
  }
  if (resolution < 0) resolution = static_cast<int32_t>(std::clamp<int64_t>(w * 1200 / rw, 1, 65535));
  // The largest image: refused before anything is drawn.
  int32_t maxW = 0, maxH = 0;
  winExportMaxSize(r, &maxW, &maxH);
  // (The height follows the width, rounded: one pixel of slack.)
  if (w < WIN_EXPORT_MIN_WIDTH || w > maxW || h < 1 || h > int64_t{maxH} + 1) {
    *error = WIN_EXPORT_WIDTH_RANGE;
    return 0;
  }
  if (resolution < 1 || resolution > 65535) return 0;
  // The pixels go from the drawing straight to the file, the disc mask
  // given row by row, without an image copied between them.
  HDC dc = RenderCellDC(view, set, c.layout, c.block, c.design, c.side, static_cast<int32_t>(w),
                        static_cast<int32_t>(h), 0, outline);
  if (!dc) return 0;
  DiscMask mask;
  const bool masked = type == WIN_EXPORT_PNG && MakeDiscMask(set, c, w, h, &mask);
  const BOOL saved = gxSaveDCImage(dc, type, path, resolution, masked ? DiscMaskRow : nullptr, &mask);
  gxDeleteDC(dc);
  if (!saved) {
    *error = WIN_EXPORT_CANNOT_SAVE;
    return 0;
  }
  *error = 0;
  return 1;
}

// The export a control file asks for (Print\PreviewBmp): the selected cell
// (Print\Select) or the view's current one, the stock drawn when asked.
int32_t winExportDesignImage(VIEWSTR* view, const PRINTREQSTR* request) {
  DOCUMENTSTR* d = view ? view->document : nullptr;
  LAYOUTSETSTR* set = d ? d->layoutSet : nullptr;
  if (!request || !set) return 0;
  const int32_t layout = view->layout, block = view->block, design = view->design;
  if (request->selectionOn) {
    view->layout = request->stock;
    view->block = request->block;
    view->design = request->design;
    if (request->stock < 0 || request->block < 0 || request->design < 0) {
      view->layout = layout;
      view->block = block;
      view->design = design;
      return 0;
    }
  }
  int32_t error = 0;
  const int32_t done = winExportDesignImage(view, set, request->pictureFile, request->pictureType, request->dpi,
                                            request->width, request->height, request->drawStock, &error);
  view->layout = layout;
  view->block = block;
  view->design = design;
  return done;
}
