// Board rendering: the sheet of a label document's layout around the
// designs of its labels. On screen the canvas calls the page hook before a
// page's objects (paper) and after them (artwork, centre holes, outlines);
// a sheet preview calls the renderer before and after the designs with the
// labels placed on the sheet.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "doc/designrows.h"
#include "doc/document.h"
#include "doc/services.h"
#include "doc/view.h"
#include "gxwin/gdiclip.h"
#include "gxwin/print.h"
#include "stocks/artclip.h"
#include "stocks/board.h"
#include "stocks/catalogues.h"
#include "stocks/layoutgeom.h"

uint32_t stkBoardDisplayFlags = BOARD_CLIP_TO_LABEL | BOARD_BLEND_BACKGROUND | BOARD_PREVIEW_BORDERS;
int32_t stkBoardShowArtwork = 1;
int32_t stkFrameHandleSwitch = 0;

namespace {

constexpr int32_t kSlots = 12;
constexpr COLORREF kWhite = 0xFFFFFF, kShellGrey = 0xC0C0C0;
constexpr uint16_t kBlockNoOutline = 0x1000, kBlockDisc = 0x2000;

struct Slot {
  HDC first, second;
  LABELCLIPSTR state;
};
Slot g_slots[kSlots];

Slot* FindSlot(HDC dc) {
  for (Slot& s : g_slots)
    if (s.first && (s.first == dc || s.second == dc)) return &s;
  return nullptr;
}

bool SlotFree(const Slot& s) { return !s.first || (!s.state.clip && !s.state.pendingOutline); }

// What the renderer asks about the sheet: the job's answers in a preview
// with a job, else the layout's.
struct Sheet {
  LAYOUTSETSTR* set;
  int32_t layout;
  PRINTJOBSTR* job;
  int32_t blocks() const { return job ? stkJobBlockCount(job) : stkBlockCount(set, layout); }
  bool hidden(int32_t b) const { return job ? stkJobBlockHidden(job, b) : stkBlockHidden(set, b, layout); }
  uint16_t flags(int32_t b) const { return job ? stkJobBlockFlags(job, b) : stkBlockFlags(set, b, layout); }
  SIZE extent(int32_t b, uint32_t options) const {
    SIZE s{0, 0};
    if (job) stkJobBlockExtent(job, b, &s, options);
    else stkBlockExtent(set, b, &s, options, layout);
    return s;
  }
  int32_t labels(int32_t b) const { return job ? stkJobBlockLabelCount(job, b) : stkBlockLabelCount(set, b, layout); }
  bool labelRect(int32_t b, int32_t k, int32_t d, RECT* r, int32_t* angle) const {
    return (job ? stkJobLabelRect(job, b, k, d, 0, r, angle) : stkLabelRect(set, b, k, d, 0, r, angle, layout)) != 0;
  }
  void hole(int32_t b, int32_t* size, int32_t* bleed) const {
    if (job) stkJobCentreHole(job, b, size, bleed);
    else stkBlockCentreHole(set, b, layout, size, bleed);
  }
  int32_t kind(int32_t b) const {
    int32_t k = 0;
    if (job) k = stkJobPartKind(job, b);
    else stkBlockKind(set, b, &k, layout);
    return k;
  }
  bool colour(int32_t b, COLORREF* c) const {
    if (job) {
      // The job's stock keeps no block colour of its own.
      return false;
    }
    uint32_t v = 0;
    if (!stkBlockColour(set, b, &v, layout)) return false;
    *c = v & 0xFFFFFF;
    return true;
  }
  LABELARTREFSTR* art(int32_t b) const { return job ? nullptr : stkBlockArtRef(set, b, layout); }
  LABELARTREFSTR* sheetArt() const { return job ? nullptr : stkLayoutArtRef(set, layout); }
};

// A label whose artwork carries its shape outline (a disc cut at its sides)
// is clipped and outlined by that shape, mapped into rect; the others by
// their disc or rectangle.
struct LabelShape {
  POINT points[512];
  int32_t count = 0;
};

void ShapeOf(const LABELARTREFSTR* art, const RECT& rect, SIZE extent, int32_t angle, LabelShape* shape) {
  shape->count = art ? stkArtClipPolygon(art, shape->points, &rect, extent, angle) : 0;
}

void ClipToLabel(HDC dc, const LABELARTREFSTR* art, const RECT& bleed, SIZE extent, bool disc, int32_t angle) {
  LabelShape shape;
  ShapeOf(art, bleed, extent, angle, &shape);
  if (shape.count >= 3) gxIntersectClipPolygon(dc, shape.points, shape.count);
  else if (disc) gxIntersectClipEllipse(dc, &bleed);
  else gxIntersectClipRect(dc, bleed.left, bleed.top, bleed.right, bleed.bottom);
}

// The design clip of a screen page: the call before the page's objects
// saves the context and clips it to the label's shape less its centre hole
// (clip handle -1); the call after them puts the context back.
void BeginDesignClip(HDC dc, LABELCLIPSTR* slot, const LABELARTREFSTR* art, const RECT& label, const RECT& bleed,
                     SIZE labelSize, bool disc, SIZE holeExtent, int32_t hole, int32_t holeBleed, int32_t angle,
                     int32_t side) {
  if (!slot || slot->clip) return;
  gxSaveDC(dc);
  ClipToLabel(dc, art, bleed, labelSize, disc, angle);
  stkClipCentreHole(dc, &label, holeExtent, hole, holeBleed, 1, 1, angle, 1);
  // The label's white (role-1) areas stay free of the design.
  stkClipArtForDesign(art, dc, &label, labelSize, side, 0, 1, angle, 1);
  slot->clip = -1;
  slot->outline = label;
  slot->disc = disc ? 1 : 0;
  slot->angle = angle;
}

void EndDesignClip(HDC dc, LABELCLIPSTR* slot) {
  if (!slot || slot->clip != -1) return;
  gxRestoreDC(dc, -1);
  slot->clip = 0;
}

// The blended layer of a label's objects, opened after its design clip
// (so it is ended first): its blend mode is the block's kind.
void BeginDesignLayer(HDC dc, LABELCLIPSTR* slot, const RECT& bleed, int32_t kind) {
  if (!slot || slot->cosmetic || kind == 0) return;
  BOOL made = FALSE;
  HDC layer = gxBeginCosmeticDC(dc, &bleed, 3, &made);
  slot->cosmetic = made ? kind : 0;
  if (layer) stkCosmeticSlotSetDC(slot, layer);
}

HDC EndDesignLayer(HDC dc, LABELCLIPSTR* slot) {
  if (!slot || !slot->cosmetic) return dc;
  GXCOSMETICDCEX end{};
  end.alpha = 255;
  end.reserved[0] = static_cast<uint32_t>(slot->cosmetic);  // the blend mode: the block's kind
  dc = gxEndCosmeticDCEx(dc, &end);
  slot->cosmetic = 0;
  return dc;
}

// What one label's design clip and layer need, kept for the view's current
// label so that its own clip is the one the page's objects are drawn in.
struct LabelClip {
  bool known = false;
  const LABELARTREFSTR* art = nullptr;
  RECT label{0, 0, 0, 0}, bleed{0, 0, 0, 0};
  SIZE size{0, 0}, holeExtent{0, 0};
  bool disc = false;
  int32_t hole = 0, holeBleed = 0, angle = 0, side = 0, kind = 0;
};

}  // namespace

LABELCLIPSTR* stkCosmeticSlot(HDC dc) {
  if (!dc) return nullptr;
  if (Slot* s = FindSlot(dc)) return &s->state;
  for (Slot& s : g_slots)
    if (SlotFree(s)) {
      s = Slot{};
      s.first = dc;
      return &s.state;
    }
  return nullptr;
}

void stkCosmeticSlotSetDC(LABELCLIPSTR* state, HDC dc2) {
  for (Slot& s : g_slots)
    if (&s.state == state && s.first != dc2) s.second = dc2;
}

void stkCosmeticSlotFree(HDC dc) {
  if (Slot* s = FindSlot(dc)) *s = Slot{};
}

int32_t stkPaintSheetPaper(HDC dc, int32_t frameIt, DOCUMENTSTR* d, VIEWSTR* view, int32_t page, COLORREF colour,
                           int32_t screen, LAYOUTSETSTR* set, PRINTJOBSTR* job) {
  if (!dc || !d) return 0;
  RECT r{0, 0, 0, 0};
  if (screen) {
    RECT entry{0, 0, 0, 0};
    if (d->mainText) viewGetLayoutEntryRect(d->mainText, page, &entry);
    // The context draws in the page's own coordinates.
    r = RECT{0, 0, entry.right - entry.left, entry.bottom - entry.top};
  } else if (job) {
    SIZE s{0, 0};
    stkJobSheetSize(job, &s);
    r = RECT{0, 0, s.cx, s.cy};
  } else {
    SIZE s{0, 0};
    const int32_t layout = view && set && view->layout >= 0 && view->layout < set->layoutCount ? view->layout : 0;
    stkLayoutPageSize(set, &s, 0x4, layout);
    r = RECT{0, 0, s.cx, s.cy};
  }
  if (frameIt) {
    if (!screen && d->pageFrameBrush) gxFrame(dc, &r, 1, 1, d->pageFrameBrush);
    return 0;
  }
  const COLORREF paper = colour != kWhite ? colour : (d->paperColour & 0xFFFFFF);
  HBRUSH brush = gxCreateSolidBrush(paper);
  gxFillRect(dc, &r, brush);
  gxDeleteBrush(brush);
  return 0;
}

int32_t stkDrawLabelArt(const LABELARTREFSTR* ref, HDC dc, const RECT* rect, SIZE extent, int32_t overlay,
                        int32_t side, COLORREF colour, int32_t preview, int32_t angle, int32_t clipFlag) {
  if (!ref) return 0;
  if (stkBoardShowArtwork || preview) {
    const bool previewMode = !preview && (stkBoardDisplayFlags & BOARD_PREVIEW_MODE);
    stkDrawArt(ref, dc, rect, extent, previewMode ? 0x100 : 0, overlay, side, colour, angle);
    stkDrawArt(ref, dc, rect, extent, 2, overlay, side, colour, angle);
  }
  if (clipFlag && !preview) stkDrawArt(ref, dc, rect, extent, 1, overlay, side, colour, angle);
  return 0;
}

int32_t stkClipArtForDesign(const LABELARTREFSTR* ref, HDC dc, const RECT* rect, SIZE extent, int32_t side,
                            int32_t strict, int32_t remove, int32_t angle, int32_t clipFlag) {
  if (!ref || !dc || !rect) return 0;
  if (clipFlag || strict) stkClipToArt(ref, dc, rect, extent, 1, -1, side, remove, angle);
  if (!remove && (stkBoardShowArtwork || strict)) {
    stkClipToArt(ref, dc, rect, extent, 0, 4, side, 1, angle);
    stkClipToArt(ref, dc, rect, extent, 2, 4, side, 1, angle);
  }
  return 0;
}

int32_t stkBoardOffsetRect(LAYOUTSETSTR* set, int32_t layout, int32_t block, RECT* out) {
  if (!out) return 0;
  *out = RECT{0, 0, 0, 0};
  if (!set || layout < 0 || layout >= set->layoutCount || block < 0 || block >= stkBlockCount(set, layout)) return 0;
  SIZE inset{0, 0};
  stkBlockExtent(set, block, &inset, 0x10 | 0x8, layout);
  // Labels without offsets of their own never carry the band: the printer
  // need not be asked.
  if (inset.cx == 0 && inset.cy == 0) return 1;
  // The printer's non-printable margins for a page of the stock's size
  // (its height times the sheets of one stock); the window library answers
  // in the information context's logical units.
  RECT margins{0, 0, 0, 0};
  SIZE page{0, 0};
  stkLayoutPageSize(set, &page, 0x4 | 0x1, layout);
  const int64_t stacked = int64_t{page.cy} * std::max<int32_t>(1, stkLayoutSheetsPerStock(set, layout));
  page.cy = static_cast<LONG>(std::min<int64_t>(stacked, INT32_MAX));
  HDC info = prnMeasuringContext();
  if (!info || !gxPrinterOffsetsEx(info, stkLayoutLandscape(set, layout) ? FALSE : TRUE, &page, &margins))
    margins = RECT{0, 0, 0, 0};
  RECT reach{0, 0, 0, 0};
  stkBlockOffsetRect(set, block, layout, &margins, &reach);
  int32_t crossing[4] = {reach.left, reach.top, reach.right, reach.bottom};
  int32_t in[2] = {inset.cx, inset.cy};
  if (!docServices.printerOffsetBounds) return 1;
  docServices.printerOffsetBounds(set, layout, block, crossing, in);
  *out = RECT{crossing[0], crossing[1], crossing[2], crossing[3]};
  return 1;
}

void stkPaintUnprintableBand(HDC dc, const RECT* bleed, const RECT* o, int32_t disc) {
  if (!dc || !bleed || !o || (o->left >= 0 && o->top >= 0 && o->right >= 0 && o->bottom >= 0)) return;
  const int32_t L = bleed->left, T = bleed->top, R = bleed->right, B = bleed->bottom;
  // One device pixel in logical units closes the seam between the band and
  // the label's printable part.
  const int32_t px = gxDdxToLdx(dc, 1), py = gxDdyToLdy(dc, 1);
  BOOL made = FALSE;
  HDC layer = gxBeginCosmeticDC(dc, bleed, 3, &made);
  if (!layer) return;
  HBRUSH white = gxCreateSolidBrush(kWhite);
  if (disc) {
    // The ring between the bleed circle and the circle of the inner
    // rectangle.
    const RECT inner{L - o->left + px, T - o->top + py, R + o->right, B + o->bottom};
    gxSaveDC(layer);
    gxExcludeClipEllipse(layer, &inner);
    HBRUSH oldBrush = gxSelectBrush(layer, white);
    HPEN oldPen = gxSelectPen(layer, nullptr);
    gxEllipse(layer, L, T, R, B);
    gxSelectPen(layer, oldPen);
    gxSelectBrush(layer, oldBrush);
    gxRestoreDC(layer, -1);
  } else {
    const RECT bands[4] = {
        {L, T, L - o->left + px, B},  // left
        {L, T, R, T - o->top + py},   // top
        {L, B + o->bottom, R, B},     // bottom
        {R + o->right, T, R, B},      // right
    };
    for (const RECT& band : bands)
      if (band.right > band.left && band.bottom > band.top) gxFillRect(layer, &band, white);
  }
  if (made) {
    GXCOSMETICDCEX end{};
    end.alpha = 220;
    gxEndCosmeticDCEx(layer, &end);
  }
  gxDeleteBrush(white);
}

int32_t stkPaintSheetBands(HDC dc, LAYOUTSETSTR* set, int32_t layout, int32_t block, int32_t sheet) {
  if (!dc || !set || layout < 0 || layout >= set->layoutCount || block < 0 || sheet < 0 ||
      block >= std::min<int32_t>(stkBlockCount(set, layout), LAYOUT_MAX_BLOCKS) || stkBlockHidden(set, block, layout))
    return 0;
  RECT offsets{0, 0, 0, 0};
  if (!stkBoardOffsetRect(set, layout, block, &offsets) ||
      (offsets.left >= 0 && offsets.top >= 0 && offsets.right >= 0 && offsets.bottom >= 0))
    return 0;
  const Sheet sh{set, layout, nullptr};
  const bool disc = (sh.flags(block) & kBlockDisc) != 0;
  const bool clipToLabel = (stkBoardDisplayFlags & BOARD_CLIP_TO_LABEL) != 0;
  const SIZE margin = sh.extent(block, 0x2 | 0x8);
  const SIZE labelSize = sh.extent(block, 0x1 | 0x4 | 0x8);
  const SIZE holeExtent = sh.extent(block, 0x4 | 0x8);
  int32_t holeSize = 0, holeBleed = 0;
  sh.hole(block, &holeSize, &holeBleed);
  LABELARTREFSTR* art = sh.art(block);
  const int64_t perSheet = std::max(1, sh.labels(block));
  const int64_t first = perSheet * sheet;
  if (first + perSheet > INT32_MAX) return 0;
  int32_t painted = 0;
  for (int64_t k = first; k < first + perSheet; ++k) {
    RECT r{0, 0, 0, 0};
    int32_t angle = 0;
    if (!sh.labelRect(block, static_cast<int32_t>(k), 1, &r, &angle)) continue;
    const RECT bleed{r.left - margin.cx, r.top - margin.cy, r.right + margin.cx, r.bottom + margin.cy};
    // As on the board, the band lies within the design clip: the label's
    // shape less its centre hole and its artwork's white areas.
    gxSaveDC(dc);
    if (clipToLabel) {
      ClipToLabel(dc, art, bleed, labelSize, disc, angle);
      stkClipCentreHole(dc, &r, holeExtent, holeSize, holeBleed, 1, 1, angle, 1);
      stkClipArtForDesign(art, dc, &r, labelSize, 0, 0, 1, angle, 1);
    }
    stkPaintUnprintableBand(dc, &bleed, &offsets, disc ? 1 : 0);
    gxRestoreDC(dc, -1);
    ++painted;
  }
  return painted;
}

int32_t stkFrameHandleBoxes(int32_t w, int32_t h, RECT* boxes, int32_t* codes, int32_t max) {
  if (!boxes || max <= 0 || w <= 0 || h <= 0) return 0;
  constexpr int32_t kBox = 12, kSquare = 96, kInset = 42;
  int32_t n = 0;
  auto add = [&](int32_t x, int32_t y, int32_t code) {
    if (n >= max) return;
    boxes[n] = RECT{x, y, x + kBox, y + kBox};
    if (codes) codes[n] = code;
    ++n;
  };
  const int32_t left = 0, top = 0, right = w - kBox, bottom = h - kBox;
  const int32_t cx = (w - kBox) / 2, cy = (h - kBox) / 2;
  add(left, top, 4);
  add(cx, top, 5);
  add(right, top, 6);
  add(right, cy, 7);
  add(right, bottom, 8);
  add(cx, bottom, 9);
  add(left, bottom, 10);
  add(left, cy, 11);
  const int32_t sx = (w - kSquare) / 2, sy = (h - kSquare) / 2;
  if (sy > kSquare) {
    add(sx + kInset, sy, 5);
    add(sx + kInset, sy + kSquare - kBox, 9);
  }
  if (sx > kSquare) {
    add(sx, sy + kInset, 11);
    add(sx + kSquare - kBox, sy + kInset, 7);
  }
  return n;
}

int32_t stkFrameHandleRects(VIEWSTR* view, RECT* boxes, int32_t max) {
  RECT board{0, 0, 0, 0};
  if (!view || !docServices.boardRect || !docServices.boardRect(view, &board, nullptr)) return 0;
  return stkFrameHandleBoxes(board.right - board.left, board.bottom - board.top, boxes, nullptr, max);
}

void stkDrawFrameHandles(VIEWSTR* view, HDC dc) {
  if (!dc) return;
  RECT boxes[12];
  const int32_t n = stkFrameHandleRects(view, boxes, 12);
  if (n <= 0) return;
  HPEN oldPen = gxSelectPen(dc, gxGetStockPen(21));
  HBRUSH oldBrush = gxSelectBrush(dc, gxGetStockBrush(4));
  for (int32_t i = 0; i < n; ++i) {
    POINT p[2] = {{boxes[i].left, boxes[i].top}, {boxes[i].right, boxes[i].bottom}};
    gxDPtoLP(dc, p, 2);
    gxRectangle(dc, p[0].x, p[0].y, p[1].x, p[1].y);
  }
  gxSelectBrush(dc, oldBrush);
  gxSelectPen(dc, oldPen);
}

int32_t stkRenderBoard(int32_t type, DOCUMENTSTR* d, VIEWSTR* view, HDC* dcp, int32_t page, int32_t active,
                       int32_t finish, int32_t block, PRINTJOBSTR* job) {
  if (!dcp || !*dcp) return 0;
  HDC dc = *dcp;
  LABELCLIPSTR* slot = stkCosmeticSlot(dc);
  const bool screen = type == BOARD_SCREEN_AFTER || type == BOARD_SCREEN_BEFORE;
  const bool preview = !screen;
  const int32_t screenOption = screen ? 0x4 : 0;
  if (finish) {
    // An aborted page: end what the call before its objects began.
    if (slot) {
      if (slot->cosmetic) {
        GXCOSMETICDCEX end{};
        *dcp = gxEndCosmeticDCEx(*dcp, &end);
        slot->cosmetic = 0;
      }
      EndDesignClip(*dcp, slot);
      stkCosmeticSlotFree(dc);
    }
    return 0;
  }
  LAYOUTSETSTR* set = d ? d->layoutSet : nullptr;
  if (!set || set->layoutCount <= 0) return 0;
  const int32_t layout = view && view->layout >= 0 && view->layout < set->layoutCount ? view->layout : 0;
  const Sheet sh{set, layout, job};
  const int32_t blockCount = std::min<int32_t>(sh.blocks(), LAYOUT_MAX_BLOCKS);
  if (blockCount <= 0 || !set->blocks[layout]) return 0;
  RECT clipBox{0, 0, 0, 0};
  gxGetClipBox(dc, &clipBox);
  // One device pixel in the context's units: a label smaller than that
  // each way shows no detail.
  const int32_t pixelX = std::max(1, std::abs(gxDdxToLdx(dc, 1))), pixelY = std::max(1, std::abs(gxDdyToLdy(dc, 1)));
  const int32_t sides = std::max(1, job ? stkJobSides(job) : stkLayoutSides(set, layout));
  const int32_t side = job ? stkJobSheetSide(job, page) : stkLayoutSide(set, page, layout);
  const int32_t sheet = page / sides;
  const uint32_t display = stkBoardDisplayFlags;
  const bool clipToLabel = (display & BOARD_CLIP_TO_LABEL) != 0;
  const bool previewMode = (display & BOARD_PREVIEW_MODE) != 0;
  // Block range.
  int32_t firstBlock = 0, lastBlock = -1;
  const bool oneLabel = screen && set->viewMode == 2;
  if (oneLabel && view) {
    firstBlock = lastBlock = view->block;
  } else if (block < -1) {
    lastBlock = blockCount - 1;
  } else if (block >= 0) {
    firstBlock = lastBlock = block;
  }
  lastBlock = std::min(lastBlock, blockCount - 1);
  // The offset rectangle of every block of the range, hidden or not
  // (which also refreshes the blocks' printer-crossing flags); all 0 in a
  // print preview.
  RECT offsets[LAYOUT_MAX_BLOCKS] = {};
  for (int32_t b = firstBlock; b <= lastBlock && b >= 0 && !job; ++b) stkBoardOffsetRect(set, layout, b, &offsets[b]);
  const bool bandShown = type == BOARD_SCREEN_AFTER && active && docServices.hasMarginsButton &&
                         docServices.hasMarginsButton(view);
  bool handlesDue = false;
  HBRUSH tinyBrush = nullptr;
  const int32_t sideCode = side != 0 ? 2 : 1;
  const COLORREF documentPaper = d->paperColour & 0xFFFFFF;
  // The paper of the sheet: the first block of the range with a colour
  // chooses it; a block of kind 2 or more cancels the choice when designs
  // are not blended into the paper (a later block with a colour may choose
  // again). Every label of the range gets the one colour the whole range
  // gives, whichever block comes first in the drawing.
  COLORREF paper = kWhite;
  bool paperChosen = false;
  for (int32_t b = firstBlock; b <= lastBlock && b >= 0; ++b) {
    if (sh.hidden(b)) continue;
    COLORREF c = 0;
    if (sh.colour(b, &c) && !paperChosen) {
      paper = c;
      paperChosen = true;
    }
    if (sh.kind(b) >= 2 && !(display & BOARD_BLEND_BACKGROUND)) {
      paper = kWhite;
      paperChosen = false;
    }
  }
  // The design clip and layer of a label between the calls around the
  // page. The page's objects are the current design's, so when the view's
  // current label is among those drawn its clip is the one left in force,
  // not that of whichever label came last.
  LabelClip current;
  bool currentLast = false;
  auto beginOwn = [&](const LabelClip& c) {
    if (clipToLabel)
      BeginDesignClip(dc, slot, c.art, c.label, c.bleed, c.size, c.disc, c.holeExtent, c.hole, c.holeBleed, c.angle,
                      c.side);
    BeginDesignLayer(dc, slot, c.bleed, c.kind);
  };
  for (int32_t pass = 0; pass < 3; ++pass) {
    if (pass == 0) continue;  // the clip of a context can only shrink: pass 1 clips each label itself
    if (pass == 1 && !(type == BOARD_SCREEN_BEFORE && active)) continue;
    const bool sheetLevel = block < 0;
    if (sheetLevel && pass == 2 && active) {
      if (LABELARTREFSTR* art = sh.sheetArt()) {
        SIZE extent{0, 0};
        if (job) stkJobSheetSize(job, &extent);
        else stkLayoutPageSize(set, &extent, 0x4 | 0x1, layout);
        SIZE sheetSize{0, 0};
        stkLayoutPageSize(set, &sheetSize, 0x4, layout);
        const RECT r{0, 0, sheetSize.cx, sheetSize.cy};
        stkDrawLabelArt(art, dc, &r, extent, type == BOARD_SCREEN_AFTER || type == BOARD_PREVIEW_AFTER ? 4 : 0,
                        side, kShellGrey, preview, 0, clipToLabel);
      }
    }
    // With clip to label off the paper covers the sheet; with it on each
    // label's shape gets its own paper below. Either way the paper leaves
    // out the white (role-1) areas of the sheet's artwork; with clip to
    // label off the labels' overlay artwork areas are left out as well.
    const bool paperPass = sheetLevel && pass == 1;
    if (paperPass) {
      gxSaveDC(dc);
      if (LABELARTREFSTR* art = sh.sheetArt()) {
        SIZE extent{0, 0}, sheetSize{0, 0};
        stkLayoutPageSize(set, &extent, 0x4 | 0x1, layout);
        stkLayoutPageSize(set, &sheetSize, 0x4, layout);
        const RECT r{0, 0, sheetSize.cx, sheetSize.cy};
        stkClipArtForDesign(art, dc, &r, extent, side, 1, 1, 0, clipToLabel);
      }
    }
    for (int32_t b = firstBlock; b <= lastBlock && b >= 0; ++b) {
      if (sh.hidden(b)) continue;
      const uint16_t flags = sh.flags(b);
      const bool disc = (flags & kBlockDisc) != 0;
      const SIZE blockExtent = sh.extent(b, 0x4);
      const int32_t kind = sh.kind(b);
      SIZE sheetSize{0, 0};
      if (job) stkJobSheetSize(job, &sheetSize);
      else stkLayoutPageSize(set, &sheetSize, 0x4, layout);
      const bool outline = (blockExtent.cx != sheetSize.cx || blockExtent.cy != sheetSize.cy || disc) &&
                           !(flags & kBlockNoOutline) && active && !(screen && previewMode) &&
                           (type == BOARD_SCREEN_AFTER || type == BOARD_PREVIEW_AFTER);
      const int32_t perSheet = std::max(1, sh.labels(b));
      int32_t firstLabel = perSheet * sheet, lastLabel = firstLabel + perSheet - 1;
      if (oneLabel && view) firstLabel = lastLabel = std::max(0, view->design);
      for (int32_t k = firstLabel; k <= lastLabel; ++k) {
        RECT r{0, 0, 0, 0};
        int32_t angle = 0;
        if (!sh.labelRect(b, k, sideCode | screenOption, &r, &angle)) continue;
        const SIZE margin = sh.extent(b, 0x2 | 0x8);
        const bool visible = firstLabel == lastLabel ||
                             (r.top - margin.cy < clipBox.bottom && r.left - margin.cx < clipBox.right &&
                              r.right + margin.cx >= clipBox.left && r.bottom + margin.cy >= clipBox.top);
        if (!visible) continue;
        const RECT bleed{r.left - margin.cx, r.top - margin.cy, r.right + margin.cx, r.bottom + margin.cy};
        if (r.right - r.left < pixelX && r.bottom - r.top < pixelY && firstLabel != lastLabel) {
          // Smaller than a pixel: no artwork, hole, background or clip of
          // its own. The paper pass gives it the paper, the border pass
          // its outline's grey over the pixel it lies in, so a sheet of
          // such labels costs a fill each and its picture still shows
          // where they are.
          if (pass == 1 && clipToLabel) {
            HBRUSH brush = gxCreateSolidBrush(paperChosen && paper != kWhite ? paper : documentPaper);
            gxFillRect(dc, &bleed, brush);
            gxDeleteBrush(brush);
          } else if (pass == 2 && outline &&
                     (type == BOARD_SCREEN_AFTER || (type == BOARD_PREVIEW_AFTER && (display & BOARD_PREVIEW_BORDERS)))) {
            if (!tinyBrush) tinyBrush = gxCreateSolidBrush(kShellGrey);
            const RECT dot{r.left, r.top, r.left + pixelX, r.top + pixelY};
            gxFillRect(dc, &dot, tinyBrush);
          }
          continue;
        }
        const SIZE holeExtent = sh.extent(b, 0x4 | 0x8);
        const SIZE labelSize = sh.extent(b, 0x1 | 0x4 | 0x8);
        int32_t holeSize = 0, holeBleed = 0;
        sh.hole(b, &holeSize, &holeBleed);
        LABELARTREFSTR* art = sh.art(b);
        if (pass == 1) {
          // With clip to label the paper fills only the label's shape
          // less its centre hole.
          if (clipToLabel) {
            gxSaveDC(dc);
            ClipToLabel(dc, art, bleed, labelSize, disc, angle);
            stkClipArtForDesign(art, dc, &r, labelSize, side, 0, 1, angle, 1);
            stkClipCentreHole(dc, &r, holeExtent, holeSize, holeBleed, 1, 1, angle, 1);
            HBRUSH brush = gxCreateSolidBrush(paperChosen && paper != kWhite ? paper : documentPaper);
            gxFillRect(dc, &bleed, brush);
            gxDeleteBrush(brush);
            gxRestoreDC(dc, -1);
          } else if (paperPass) {
            stkClipArtForDesign(art, dc, &r, labelSize, side, 0, 0, angle, 0);
          }
          continue;
        }
        // Pass 2. On screen the background of the label's design goes
        // under its objects, clipped to the label's shape less its hole,
        // outside whatever an earlier label began.
        if (type == BOARD_SCREEN_BEFORE && active) {
          dc = EndDesignLayer(dc, slot);
          EndDesignClip(dc, slot);
        }
        if (type == BOARD_SCREEN_BEFORE && active && !job) {
          gxSaveDC(dc);
          ClipToLabel(dc, art, bleed, labelSize, disc, angle);
          stkClipCentreHole(dc, &r, holeExtent, holeSize, holeBleed, 1, 1, angle, 1);
          if (clipToLabel) stkClipArtForDesign(art, dc, &r, labelSize, side, 0, 1, angle, 1);
          mfDrawLabelBackground(dc, d, set, layout, b, k, side != 0 ? 1 : 0, &r, angle);
          gxRestoreDC(dc, -1);
        }
        if (type == BOARD_SCREEN_BEFORE && active) {
          // Each label ends the clip and layer an earlier one began and
          // begins its own. A block of a kind blends its designs: the
          // page's objects are drawn into a layer over the label, ended
          // after them.
          const LabelClip own{true, art, r, bleed, labelSize, holeExtent, disc, holeSize, holeBleed, angle, side,
                              (display & BOARD_BLEND_BACKGROUND) ? kind : 0};
          beginOwn(own);
          if (view && b == view->block && k == view->design) current = own;
          currentLast = view && b == view->block && k == view->design;
        }
        if (type == BOARD_SCREEN_AFTER) {
          // After the page's objects: their layer ends, the unprintable
          // band goes over them inside the design clip, then the clip ends
          // before anything else of the board is drawn.
          dc = EndDesignLayer(dc, slot);
          if (bandShown) stkPaintUnprintableBand(dc, &bleed, &offsets[b], disc ? 1 : 0);
          EndDesignClip(dc, slot);
          handlesDue = true;
        }
        stkDrawLabelArt(art, dc, &r, labelSize, type == BOARD_SCREEN_AFTER || type == BOARD_PREVIEW_AFTER ? 4 : 0,
                        side, kShellGrey, preview, angle, 0);
        const bool borders = type == BOARD_SCREEN_AFTER ||
                             (type == BOARD_PREVIEW_AFTER && (display & BOARD_PREVIEW_BORDERS));
        if (borders) {
          HPEN pen = gxCreatePen(0, 1, kShellGrey);
          stkDrawCentreHole(dc, &r, holeExtent, holeSize, holeBleed, pen, nullptr, 1, angle);
          LabelShape shape;
          if (outline) ShapeOf(art, r, labelSize, angle, &shape);
          if (outline) {
            if (shape.count >= 3) {
              HPEN old = gxSelectPen(dc, pen);
              HBRUSH oldBrush = gxSelectBrush(dc, nullptr);
              gxPolygon(dc, shape.points, shape.count);
              gxSelectBrush(dc, oldBrush);
              gxSelectPen(dc, old);
            } else if (disc) {
              HPEN old = gxSelectPen(dc, pen);
              HBRUSH oldBrush = gxSelectBrush(dc, nullptr);
              gxEllipse(dc, r.left, r.top, r.right, r.bottom);
              gxSelectBrush(dc, oldBrush);
              gxSelectPen(dc, old);
            } else {
              HBRUSH grey = gxCreateSolidBrush(kShellGrey);
              gxFrame(dc, &r, gxDdxToLdx(dc, 1), gxDdyToLdy(dc, 1), grey);
              gxDeleteBrush(grey);
            }
          }
          gxDeletePen(pen);
        }
        // The design's safe-margin outlines over its objects.
        if (type == BOARD_SCREEN_AFTER && (display & BOARD_SAFE_MARGINS) && !job) {
          BLOCKSTR* row = &set->blocks[layout][b];
          if (row->rows && k >= 0 && k < row->designCount) mfDrawSafeMargins(dc, row, &row->rows[k]);
        }
      }
    }
    if (pass == 2 && type == BOARD_SCREEN_BEFORE && active && current.known && !currentLast) {
      dc = EndDesignLayer(dc, slot);
      EndDesignClip(dc, slot);
      beginOwn(current);
    }
    if (paperPass) {
      if (!clipToLabel) stkPaintSheetPaper(dc, 0, d, view, page, paperChosen ? paper : kWhite, screen, set, job);
      gxRestoreDC(dc, -1);
    }
    if (sheetLevel && pass == 2) stkPaintSheetPaper(dc, 1, d, view, page, paper, screen, set, job);
  }
  if (tinyBrush) gxDeleteBrush(tinyBrush);
  if (type == BOARD_SCREEN_AFTER) {
    // A page whose labels all lay outside the paint ends what its call
    // before the objects began all the same.
    dc = EndDesignLayer(dc, slot);
    EndDesignClip(dc, slot);
    // The label frame's sizing handles in background size and position
    // mode, unless the view is scrolling.
    if (handlesDue && view && view->toolMode == 23 && stkFrameHandleSwitch == 0) stkDrawFrameHandles(view, dc);
    // The focus of the view's current design, over everything.
    if (block < 0 && active && view && !job) mfDrawCellFocus(set, d, view, page, dc);
  }
  if (type == BOARD_SCREEN_AFTER) stkCosmeticSlotFree(dc);
  *dcp = dc;
  return 0;
}

int32_t stkBoardPageHook(int32_t type, DOCUMENTSTR* document, VIEWSTR* view, HDC* dc, int32_t page, int32_t active,
                         int32_t finish) {
  return stkRenderBoard(type, document, view, dc, page, active, finish, -2, nullptr);
}
