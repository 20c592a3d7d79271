// One design drawn onto one label of an output (a sheet on screen, a
// printed page, a PDF page, an image): the clip to the label's shape, the
// turn of a label that lies turned on the sheet, and the layers of a label
// in their order.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "canvas/objects.h"
#include "canvas/paint.h"
#include "data/fieldcodes.h"
#include "designs/designs.h"
#include "designs/drawing.h"
#include "doc/objtypes.h"
#include "doc/services.h"
#include "doc/tablegrid.h"
#include "doc/textstore.h"
#include "gxmemman/pool.h"
#include "gxwin/print.h"
#include "stocks/artclip.h"
#include "stocks/layoutgeom.h"
#include "text/charfmt.h"

int32_t mfClipPrint = 1;

namespace {

constexpr uint16_t kDiscFlag = 0x2000;
constexpr uint16_t kSidedFlag = 0x10, kPrintFront = 0x20, kPrintBack = 0x40;

// Block geometry from the job's own stock when there is one, else from the
// layout set. Options as stkBlockExtent: 0x1 second geometry, 0x2 the
// bleed, 0x10 the second margin pair, 0x4 the size, 0x8 not turned.
SIZE Extent(PRINTJOBSTR* job, LAYOUTSETSTR* set, int32_t block, uint32_t options, int32_t layout) {
  SIZE s{0, 0};
  if (job) stkJobBlockExtent(job, block, &s, options);
  else if (set) stkBlockExtent(set, block, &s, options, layout);
  return s;
}

uint16_t Flags(PRINTJOBSTR* job, LAYOUTSETSTR* set, int32_t block, int32_t layout) {
  if (job) return stkJobBlockFlags(job, block);
  return set ? stkBlockFlags(set, block, layout) : 0;
}

void Progress(MFPROGRESSPROC progress, void* data, int32_t value) {
  if (progress) progress(value, 100, data);
}

bool Turned(int32_t rotation) { return rotation == 90 || rotation == 270; }

// ---------------------------------------------------------------------------
// What draws alike on every label

// A story shows nothing a label or record changes: no field or object
// element, automatic number or table row in any paragraph. Format codes
// are stepped over whole: their values (a size, a style number) may be any
// unit, a field's or an object's mark among them. A code cut short counts
// as changing.
bool StoryAlike(const TEXTSTORESTR* store) {
  if (!store) return true;
  int32_t guard = 0;
  for (const PARAGRAPHSTR* p = store->first; p; p = p->next) {
    if (++guard > 1000000) return false;
    if (p->flags & (PF_TABLE | PF_OBJECTS | PF_NUMBER_FIELD)) return false;
    for (uint32_t i = 0; p->text && i < p->length; ++i) {
      const GXCHAR unit = p->text[i];
      if (unit == TC_FIELD || unit == TC_OBJECT) return false;
      if (unit == TC_FORMAT) {
        // 1, selector, value, cached format, 1
        if (i + 4 >= p->length || p->text[i + 4] != TC_FORMAT) return false;
        i += 4;
      }
    }
  }
  return true;
}

// A table's cells show nothing a label or record changes: every cell's
// story is alike, and so is every nested grid's, down to the deepest
// nesting the reader lets in.
bool GridAlike(const TABLEGRIDSTR* g, int32_t depth) {
  if (!g || depth >= OBJ_MAX_GRID_NESTING || g->rows < 0 || (g->rows > 0 && !g->rowArray)) return false;
  for (int32_t r = 0; r < g->rows; ++r) {
    const TABLEROWSTR& row = g->rowArray[r];
    if (row.cellCount > 0 && !row.firstCell) return false;
    for (int32_t c = 0; c < row.cellCount; ++c) {
      const TABLECELLSTR& cell = row.firstCell[c];
      if (!cell.content) continue;
      switch (cell.flags & TCF_KIND) {
        case TCF_STORE:
          if (!StoryAlike(static_cast<const TEXTSTORESTR*>(cell.content))) return false;
          break;
        case TCF_GRID:
          if (!GridAlike(static_cast<const TABLEGRIDSTR*>(cell.content), depth + 1)) return false;
          break;
        default:
          return false;
      }
    }
  }
  return true;
}

// An object's own text (circular text, text effects) holds no field code.
bool TextAlike(DOCUMENTSTR* d, OBJECTSTR* o, const GXCHAR* text) {
  if (!text || !text[0]) return true;
  MRGCODEREPORT report{};
  GXCHAR* expanded = mrgFormatFieldText(d, o, text, nullptr, &report, 0, 0);
  // With a report asked for, the first code is described and nothing is
  // returned; a text comes back when there is none (null and no code: no
  // memory, which counts as changing).
  if (!expanded) return false;
  vmFree(expanded);
  return report.kind < 0;
}

bool DrawsAlike(DOCUMENTSTR* d, OBJECTSTR* o, bool wrapMoves, int32_t depth) {
  if (!o || depth > OBJ_MAX_NESTING) return false;
  if (o->fieldNumber != 0 || o->emptyField != 0 || (o->designFlags & 1) || (o->flags & OF_INLINE)) return false;
  switch (o->type) {
    case OBJ_LINE:
    case OBJ_RECTANGLE:
    case OBJ_ELLIPSE:
      return true;
    case OBJ_PICTURE: {
      const auto* p = static_cast<const PICTURESTR*>(o);
      return !p->mergeName || !p->mergeName[0];
    }
    case OBJ_TEXTFRAME:
      return !wrapMoves && StoryAlike(static_cast<TEXTFRAMESTR*>(o)->store);
    case OBJ_TABLE:
      // Its cells' text wraps as a frame's does.
      return !wrapMoves && GridAlike(static_cast<const TABLEOBJSTR*>(o)->grid, 0);
    case OBJ_TEXTEFFECT: {
      auto* e = static_cast<TEXTEFFECTSTR*>(o);
      return TextAlike(d, o, e->text) && TextAlike(d, o, e->secondText);
    }
    case OBJ_CIRCTEXT: {
      auto* c = static_cast<CIRCTEXTSTR*>(o);
      return TextAlike(d, o, c->text) && TextAlike(d, o, c->secondText) && TextAlike(d, o, c->thirdText);
    }
    case OBJ_GROUP: {
      const auto* g = static_cast<const GROUPSTR*>(o);
      OBJECTSTR* m = g->firstMember;
      for (int32_t i = 0; i < g->memberCount; ++i, m = m->next)
        if (!m || !DrawsAlike(d, m, wrapMoves, depth + 1)) return false;
      return true;
    }
    case OBJ_BARCODE:
      // Its bars change only with a field in its text.
      return TextAlike(d, o, static_cast<BARCODESTR*>(o)->text);
    default:
      return false;  // OLE objects
  }
}

// Whether the outline text wraps round is the same on every label: an
// object that draws alike, or a barcode, whose bars and text are fitted
// into a frame no record moves or resizes (text wraps round the frame).
bool OutlineAlike(DOCUMENTSTR* d, OBJECTSTR* o, int32_t depth) {
  if (!o || depth > OBJ_MAX_NESTING) return false;
  if (o->fieldNumber != 0 || o->emptyField != 0 || (o->designFlags & 1) || (o->flags & OF_INLINE)) return false;
  switch (o->type) {
    case OBJ_BARCODE:
      return true;
    case OBJ_GROUP: {
      const auto* g = static_cast<const GROUPSTR*>(o);
      OBJECTSTR* m = g->firstMember;
      for (int32_t i = 0; i < g->memberCount; ++i, m = m->next)
        if (!m || !OutlineAlike(d, m, depth + 1)) return false;
      return true;
    }
    default:
      return DrawsAlike(d, o, false, depth);
  }
}

// ---------------------------------------------------------------------------
// Stamps

// A label drawn step by step. On a context that keeps stamps (a PDF page
// of a print), each run of steps that draws alike on every label is a
// stamp: drawn and kept the first time, placed after, so the file holds
// it once and the steps are not drawn again. The key of a run is the
// label's key (everything the drawing depends on) and the run's number.
class StampedSteps {
 public:
  StampedSteps(HDC dc, bool on, std::string key) : dc_(dc), on_(on), key_(std::move(key)) {}
  ~StampedSteps() { Close(true); }

  // A step that draws alike on every label.
  template <typename Fn>
  void Alike(Fn&& draw) {
    if (!on_) {
      draw();
      return;
    }
    if (!open_) Open();
    if (!placed_) draw();
  }
  // A step that may draw otherwise on the next label.
  template <typename Fn>
  void Varying(Fn&& draw) {
    Close(true);
    draw();
  }
  // The label's key (empty when stamps are off).
  const std::string& Key() const { return key_; }
  bool On() const { return on_; }
  // Ends the open run; a run whose drawing failed is not kept.
  void Close(bool keep) {
    if (!open_) return;
    open_ = false;
    if (!drawing_) return;
    drawing_ = false;
    if (keep) gxEndStamp(dc_, RunKey().data(), static_cast<uint32_t>(RunKey().size()));
    else gxEndStamp(dc_, nullptr, 0);
  }

 private:
  std::string RunKey() const { return key_ + "/" + std::to_string(run_); }
  void Open() {
    open_ = true;
    ++run_;
    const std::string key = RunKey();
    placed_ = gxPlaceStamp(dc_, key.data(), static_cast<uint32_t>(key.size())) != 0;
    drawing_ = !placed_ && gxBeginStamp(dc_) != 0;
  }

  HDC dc_;
  bool on_;
  std::string key_;
  int32_t run_ = 0;
  bool open_ = false, placed_ = false, drawing_ = false;
};

// Appends the bytes of a value to a key.
template <typename T>
void Put(std::string* key, const T& value) {
  key->append(reinterpret_cast<const char*>(&value), sizeof value);
}

// The white mask between a label's rectangle and its shape. It is the
// same on every sheet wherever the label lies at the same place, so on a
// context that keeps stamps (a PDF page) it is drawn once and placed after:
// the outline of a disc is a polygon of many points, written out for every
// label otherwise. Its key: everything the mask depends on.
std::string OutlineKey(HDC dc, const LABELARTREFSTR* art, const LABELCLIPSTR& state) {
  std::string key = "outline";
  if (art) {
    Put(&key, art->path);
    Put(&key, art->owner);
    Put(&key, art->embeddedId);
    Put(&key, art->offset);
  }
  Put(&key, state.outline);
  Put(&key, state.size);
  for (int32_t v : {state.disc, state.angle, art ? 1 : 0}) Put(&key, v);
  POINT corners[2] = {{state.outline.left, state.outline.top}, {state.outline.right, state.outline.bottom}};
  gxLPtoDP(dc, corners, 2);
  Put(&key, corners);
  GXROTATEPARAMS turn{};
  gxGetDCRotateParams(dc, &turn);
  Put(&key, turn);
  return key;
}

void DrawOutline(HDC dc, const LABELARTREFSTR* art, const LABELCLIPSTR& state) {
  const std::string key = OutlineKey(dc, art, state);
  const auto size = static_cast<uint32_t>(key.size());
  if (gxPlaceStamp(dc, key.data(), size)) return;
  const bool kept = gxBeginStamp(dc) != 0;
  stkDrawLabelOutline(dc, art, &state.outline, state.size, state.disc, state.angle);
  if (kept) gxEndStamp(dc, key.data(), size);
}

// The clip to the label's shape inside its rectangle `clip`: the circle of
// a disc, the artwork's outline, else the rectangle itself. (A polygon of
// fewer than five points is no outline.)
void ShapeClip(HDC dc, const RECT& clip, bool disc, const LABELARTREFSTR* art, SIZE nominal, int32_t rotation,
               std::vector<POINT>* points) {
  if (disc) {
    gxCircleClip(dc, &clip);
  } else if (art) {
    const int32_t n = stkArtClipPolygon(art, points->data(), &clip, nominal, rotation);
    if (n >= 5) gxPolygonClip(dc, points->data(), n);
    else gxRectangleClip(dc, &clip);
  } else {
    gxRectangleClip(dc, &clip);
  }
}

// Ends a label's clip of a print whose mask is still to be painted, with
// what the label draws over its objects (`over`: the artwork's upper layer
// and the centre hole) in one stamp with the mask: the two are drawn one
// after the other at the same place on every label alike, so the page
// places one form for both instead of two. Inside the stamp `over` is
// drawn clipped to the label's shape, as it was under the label's clip, and
// the mask within the rectangle. For a clip path with its mask pending.
template <typename Fn>
void EndClipWithOver(HDC dc, LABELCLIPSTR* state, const std::string& labelKey, Fn&& over) {
  const LABELARTREFSTR* art = state->art.offset ? &state->art : nullptr;
  gxClipPathEnd(dc, state->clip);
  state->clip = 0;
  state->pendingOutline = 0;
  if (gxClipPathStart(dc)) {
    gxRectangleClip(dc, &state->outline);
    state->clip = gxClipPathDefine(dc);
  }
  const std::string key = labelKey + "/over+" + OutlineKey(dc, art, *state);
  const auto size = static_cast<uint32_t>(key.size());
  if (!gxPlaceStamp(dc, key.data(), size)) {
    const bool kept = gxBeginStamp(dc) != 0;
    std::vector<POINT> points(512);
    int32_t shape = 0;
    if (gxClipPathStart(dc)) {
      ShapeClip(dc, state->outline, state->disc != 0, art, state->size, state->angle, &points);
      shape = gxClipPathDefine(dc);
    }
    over();
    if (shape) gxClipPathEnd(dc, shape);
    stkDrawLabelOutline(dc, art, &state->outline, state->size, state->disc, state->angle);
    if (kept) gxEndStamp(dc, key.data(), size);
  }
  if (state->clip > 0) gxClipPathEnd(dc, state->clip);
  state->clip = 0;
}

}  // namespace

int32_t mfObjectDrawsAlike(DOCUMENTSTR* document, OBJECTSTR* object, int32_t wrapMoves) {
  return DrawsAlike(document, object, wrapMoves != 0, 0) ? 1 : 0;
}

int32_t mfObjectOutlineAlike(DOCUMENTSTR* document, OBJECTSTR* object) {
  return OutlineAlike(document, object, 0) ? 1 : 0;
}

int32_t mfDrawDesignBackground = 1;

int32_t mfBeginDesignClip(HDC dc, PRINTJOBSTR* job, LAYOUTSETSTR* set, int32_t layout, int32_t block, POINT origin,
                          LABELCLIPSTR* state, int32_t mode, const LABELARTREFSTR* art, int32_t path,
                          int32_t rotation, SIZE nominal) {
  if (!state) return 0;
  state->clip = 0;
  state->pendingOutline = 0;
  if (mode == MFCLIP_NONE || !dc) return 0;
  SIZE size = nominal;
  SIZE bleed = Extent(job, set, block, 0x2 | 0x8, layout);
  SIZE inset{0, 0};
  if (job) {
    inset = Extent(job, set, block, 0x10 | 0x8, layout);
    // The printer's non-printable margins, asked on the printer information
    // context when the clip is a path and on the output itself otherwise,
    // for the stock's sheet (its height times the sheets of one stock). The
    // window library answers in the context's logical units already. The
    // crossing is how deep the labels of the part reach into them.
    RECT margins{0, 0, 0, 0}, reach{0, 0, 0, 0};
    SIZE page{0, 0};
    stkJobSheetSize(job, &page);
    const int64_t stacked = static_cast<int64_t>(page.cy) * std::max<int32_t>(1, stkJobSheetsPerStock(job));
    page.cy = static_cast<LONG>(std::min<int64_t>(stacked, INT32_MAX));
    HDC marginContext = path ? prnMeasuringContext() : dc;
    if (!marginContext || !gxPrinterOffsetsEx(marginContext, stkJobLandscape(job) ? FALSE : TRUE, &page, &margins))
      margins = RECT{0, 0, 0, 0};
    stkJobPartOffsets(job, block, &margins, &reach);
    int32_t crossing[4] = {reach.left, reach.top, reach.right, reach.bottom};
    int32_t in[2] = {inset.cx, inset.cy};
    mfPrinterOffsetBounds(nullptr, layout, block, crossing, in);
    inset = SIZE{in[0], in[1]};
  }
  if (Turned(rotation)) {
    std::swap(size.cx, size.cy);
    std::swap(bleed.cx, bleed.cy);
    std::swap(inset.cx, inset.cy);
  }
  const RECT clip{origin.x - bleed.cx + inset.cx, origin.y - bleed.cy + inset.cy,
                  origin.x + size.cx + bleed.cx - inset.cx, origin.y + size.cy + bleed.cy - inset.cy};
  const bool disc = (Flags(job, set, block, layout) & kDiscFlag) != 0;
  if (mode == MFCLIP_RECT) {
    state->pendingOutline = 1;
    state->outline = clip;
    state->art = art ? *art : LABELARTREFSTR{};
    state->disc = disc ? 1 : 0;
    state->size = nominal;
    state->angle = rotation;
  }
  if (path && gxClipPathStart(dc)) {
    std::vector<POINT> points(512);
    if (disc && mode == MFCLIP_SHAPE) {
      gxCircleClip(dc, &clip);
    } else {
      const int32_t n = mode == MFCLIP_SHAPE && art
                            ? stkArtClipPolygon(art, points.data(), &clip, nominal, rotation)
                            : 0;
      if (n > 0) gxPolygonClip(dc, points.data(), n);
      else gxRectangleClip(dc, &clip);
    }
    state->clip = gxClipPathDefine(dc);
    if (mode == MFCLIP_RECT && state->clip && gxClipPathStart(dc)) {
      // The white mask painted when the clip ends covers what lies between
      // the rectangle and the label's shape. Were the design to reach the
      // rectangle's edge, the two antialiased edges would meet there and
      // let a line of the design show through; so the design keeps inside
      // the shape too (the circle of a disc, the artwork's outline when the
      // mask draws one), and the mask alone reaches the rectangle's edge.
      ShapeClip(dc, clip, disc, art, nominal, rotation, &points);
      // Ending the rectangle's clip ends this one with it.
      gxClipPathDefine(dc);
    }
    return 0;
  }
  // The region form: the clip rectangle in device units, the context saved.
  POINT corners[2] = {{clip.left, clip.top}, {clip.right, clip.bottom}};
  gxLPtoDP(dc, corners, 2);
  const RECT device{std::min(corners[0].x, corners[1].x), std::min(corners[0].y, corners[1].y),
                    std::max(corners[0].x, corners[1].x), std::max(corners[0].y, corners[1].y)};
  gxSaveDC(dc);
  HRGN region = stkLabelClipRegion2(mode == MFCLIP_SHAPE ? art : nullptr, &device, nominal,
                                    disc && mode == MFCLIP_SHAPE ? 1 : 0, rotation, mode == MFCLIP_SHAPE ? 0 : 1);
  if (region) {
    gxSelectClipRgn(dc, region);
    gxDeleteRgn(region);
  }
  state->clip = -1;
  return 0;
}

int32_t mfEndDesignClip(HDC dc, LABELCLIPSTR* state) {
  if (!state) return 0;
  if (state->pendingOutline) {
    const LABELARTREFSTR* art = state->art.offset ? &state->art : nullptr;
    if (state->clip > 0) {
      // A clip path held the design inside the label's shape: the mask is
      // painted inside the rectangle alone.
      gxClipPathEnd(dc, state->clip);
      state->clip = 0;
      if (gxClipPathStart(dc)) {
        gxRectangleClip(dc, &state->outline);
        state->clip = gxClipPathDefine(dc);
      }
    }
    DrawOutline(dc, art, *state);
    state->pendingOutline = 0;
  }
  if (state->clip == -1) {
    // Restoring the context deselects what the font cache selected into it.
    txtReleaseDCFonts(dc);
    gxRestoreDC(dc, -1);
  } else {
    gxClipPathEnd(dc, state->clip);
  }
  state->clip = 0;
  return 0;
}

int32_t mfRotateDesignDC(HDC dc, int32_t rotation, const RECT* designRect, SIZE nominal, const POINT* offset,
                         GXROTATEPARAMS* save, int32_t begin) {
  if (!dc) return 1;
  if (begin) {
    const int32_t x = designRect ? designRect->left : 0, y = designRect ? designRect->top : 0;
    const int32_t w = nominal.cx, h = nominal.cy;
    POINT centre{x, y};
    switch (rotation) {
      case 90: centre = POINT{x + h / 2, y + h / 2}; break;
      case 180: centre = POINT{x + w / 2, y + h / 2}; break;
      case 270: centre = POINT{x + w / 2, y + w / 2}; break;
      default: break;
    }
    if (offset) gxOffsetWindowOrg(dc, -offset->x, -offset->y, nullptr);
    if (rotation != 0) {
      GXROTATEPARAMS old{};
      gxGetDCRotateParams(dc, &old);
      if (save) *save = old;
      // The label's turn adds to what the context already has.
      gxRotateDC(dc, old.angle + rotation * 100, centre.x, centre.y, nullptr);
      gxRotateBrushes(dc, rotation * 100);
    }
    return 1;
  }
  if (rotation != 0) {
    if (save) gxSetDCRotateParams(dc, save);
    gxRotateBrushes(dc, 0);
  }
  if (offset) gxOffsetWindowOrg(dc, offset->x, offset->y, nullptr);
  return 1;
}

int32_t mfDrawDesign(HDC dc, PRINTJOBSTR* job, VIEWSTR* view, LAYOUTSETSTR* set, MFDESIGNSTR* adaptive,
                     int32_t layout, int32_t page, int32_t block, int32_t design, int32_t rotation,
                     int32_t drawArtwork, int32_t side, const RECT* labelRect, const RECT* designRect,
                     MFPROGRESSPROC progress, void* progressData, int32_t clipAndHole) {
  if (!dc || !set || !labelRect || !designRect || layout < 0 || layout >= set->layoutCount ||
      layout >= LAYOUTSET_MAX_LAYOUTS || !set->blocks[layout] || block < 0 || block >= LAYOUT_MAX_BLOCKS)
    return 1;
  DOCUMENTSTR* d = view && view->document ? view->document : set->document;
  BLOCKSTR& rec = set->blocks[layout][block];
  LABELDESIGNSTR* row = design >= 0 && design < rec.designCount && rec.rows ? &rec.rows[design] : nullptr;
  LABELSIDESTR* part = row && side >= 0 && side < 2 ? &row->sides[side] : nullptr;
  OBJECTSTR* first = d && d->pages && page >= 0 && page < d->pageCount ? d->pages[page].firstObject : nullptr;
  const POINT offset{labelRect->left - designRect->left, labelRect->top - designRect->top};
  // Geometry.
  const SIZE artSize = Extent(job, set, block, 0x1 | 0x4 | 0x8, layout);
  const SIZE nominal = Extent(job, set, block, 0x4 | 0x8, layout);
  const bool disc = (Flags(job, set, block, layout) & kDiscFlag) != 0;
  LABELARTREFSTR jobArt{};
  LABELARTREFSTR* art = nullptr;
  if (job) {
    if (void* data = stkJobBlockArt(job, block)) {
      jobArt.data = data;
      jobArt.offset = 1;
      art = &jobArt;
    }
  } else {
    art = stkBlockArtRef(set, block, layout);
  }
  const int32_t clipType = job ? stkJobClipType(job) : stkLayoutClipType(set, layout);
  SIZE bleed = Extent(job, set, block, 0x2, layout);
  SIZE inset = Extent(job, set, block, 0x10, layout);
  int32_t holeSize = 0, holeBleed = 0;
  if (job) stkJobCentreHole(job, block, &holeSize, &holeBleed);
  else stkBlockCentreHole(set, block, layout, &holeSize, &holeBleed);
  if (Turned(rotation)) std::swap(bleed.cx, bleed.cy);
  COLORREF colour = 0xFFFFFF;
  uint32_t blockColour = 0;
  if (!job && stkBlockColour(set, block, &blockColour, layout)) colour = blockColour & 0xFFFFFF;
  const SIZE holeExtent = Extent(job, set, block, 0x4 | 0x8, layout);
  const bool clipAndHoleOn = clipAndHole && mfClipPrint;
  // The clip.
  LABELCLIPSTR clip{};
  mfBeginDesignClip(dc, job, set, layout, block, POINT{labelRect->left, labelRect->top}, &clip,
                    clipAndHoleOn ? clipType : MFCLIP_NONE, art, 1, rotation, nominal);
  // A printer page draws each label in a layer of its own.
  BOOL made = FALSE;
  HDC layered = dc;
  const RECT outer{labelRect->left - bleed.cx, labelRect->top - bleed.cy, labelRect->right + bleed.cx,
                   labelRect->bottom + bleed.cy};
  if (gxIsPrinterDC(dc)) layered = gxBeginCosmeticDC(dc, &outer, 4, &made);
  if (!layered) layered = dc;
  HDC out = layered;
  int32_t onPage = 0;
  for (OBJECTSTR* o = first; o && onPage < 1000000; o = o->next) ++onPage;
  std::vector<OBJECTSTR*> order;
  order.reserve(static_cast<size_t>(onPage));
  for (OBJECTSTR* o = first; o && static_cast<int32_t>(order.size()) < onPage; o = o->next) order.push_back(o);
  // Which of the design's objects draw alike on every label: text wraps
  // round obstacles, so while one that changes could move its outline no
  // text counts as alike.
  std::vector<OBJECTSTR*> mine;
  for (OBJECTSTR* o : order)
    if (o->layout == layout && o->block == block && o->design == design) mine.push_back(o);
  std::vector<OBJECTSTR*> alike;
  if (job) {
    bool wrapMoves = false;
    for (OBJECTSTR* o : mine)
      if ((o->flags & OF_WRAP_MASK) && !OutlineAlike(d, o, 0)) wrapMoves = true;
    for (OBJECTSTR* o : mine)
      if (DrawsAlike(d, o, wrapMoves, 0)) alike.push_back(o);
  }
  // The label's key: where it lies on the page and what is drawn there.
  std::string key;
  if (job) {
    Put(&key, d);
    Put(&key, adaptive);
    Put(&key, part);
    Put(&key, art ? art->data : nullptr);
    for (int32_t v : {layout, page, block, design, rotation, drawArtwork, side, clipAndHoleOn ? 1 : 0,
                      mfDrawDesignBackground, static_cast<int32_t>(colour)})
      Put(&key, v);
    Put(&key, *labelRect);
    Put(&key, *designRect);
    POINT corners[2] = {{labelRect->left, labelRect->top}, {labelRect->right, labelRect->bottom}};
    gxLPtoDP(out, corners, 2);
    Put(&key, corners);
    GXROTATEPARAMS turn{};
    gxGetDCRotateParams(out, &turn);
    Put(&key, turn);
    for (OBJECTSTR* o : mine) {
      Put(&key, o);
      key.push_back(std::find(alike.begin(), alike.end(), o) != alike.end() ? 'a' : 'v');
    }
  }
  StampedSteps steps(out, job != nullptr, std::move(key));
  steps.Alike([&] {
    if (drawArtwork && art) stkDrawArt(art, out, labelRect, artSize, 2, 0, side, colour, rotation);
    if (clipAndHoleOn) {
      stkDrawCentreHole(out, labelRect, holeExtent, holeSize, holeBleed, nullptr, gxGetStockBrush(4), 0, rotation);
      if (art) stkDrawArt(art, out, labelRect, artSize, 1, 0, side, colour, rotation);
    }
  });
  Progress(progress, progressData, 5);
  // The background, in the design's unturned frame.
  if (part && mfDrawDesignBackground) {
    steps.Alike([&] {
      const int32_t w = labelRect->right - labelRect->left, h = labelRect->bottom - labelRect->top;
      const RECT r{labelRect->left, labelRect->top, labelRect->left + (Turned(rotation) ? h : w),
                   labelRect->top + (Turned(rotation) ? w : h)};
      const RECT grown{r.left - bleed.cx, r.top - bleed.cy, r.right + bleed.cx, r.bottom + bleed.cy};
      const int32_t margins[2] = {bleed.cx, bleed.cy};
      const int32_t second[2] = {inset.cx, inset.cy};
      mfDrawBackground(out, d, adaptive, part, margins, second, &grown, 1, side, 1, disc ? 1 : 0, rotation,
                       labelRect, nominal);
    });
  }
  Progress(progress, progressData, 15);
  // The objects, turned with the label.
  GXROTATEPARAMS saved{};
  mfRotateDesignDC(out, rotation, designRect, nominal, &offset, &saved, 1);
  const DRAWFLAGS passes[3] = {DF_SECOND_LAYER, 0, DF_SECOND_LAYER | DF_UPPER_LAYER};
  int32_t result = 1, visits = 0;
  for (DRAWFLAGS pass : passes) {
    for (auto it = order.rbegin(); it != order.rend() && result; ++it) {
      OBJECTSTR* o = *it;
      if (progress) progress(15 + 80 * visits / (3 * onPage), 100, progressData);
      ++visits;
      if (o->layout != layout || o->block != block || o->design != design) continue;
      // An object this pass leaves out draws nothing: it does not end the
      // run of alike steps, so the steps around it make one stamp.
      if (!viewObjectInPass(o, pass)) continue;
      auto draw = [&] {
        if (viewDrawObject(d, view, o, page, out, DF_PRINT | DF_TEXTSEL | pass, -1, nullptr) != PAINT_DONE)
          result = 0;
      };
      if (std::find(alike.begin(), alike.end(), o) != alike.end()) steps.Alike(draw);
      else steps.Varying(draw);
    }
    if (!result) break;
  }
  Progress(progress, progressData, 95);
  mfRotateDesignDC(out, rotation, designRect, nominal, &offset, &saved, 0);
  auto over = [&] {
    if (drawArtwork && art) stkDrawArt(art, out, labelRect, artSize, 2, 4, side, colour, rotation);
    if (clipAndHoleOn) {
      stkDrawCentreHole(out, labelRect, holeExtent, holeSize, holeBleed, nullptr, gxGetStockBrush(4), 0, rotation);
      if (art) stkDrawArt(art, out, labelRect, artSize, 1, 4, side, colour, rotation);
    }
  };
  // On a print's page with no layer of its own the label's upper layer
  // goes into one stamp with the mask (EndClipWithOver).
  const bool overWithMask = result && steps.On() && !made && out == dc && clip.pendingOutline && clip.clip > 0;
  if (result && !overWithMask) steps.Alike(over);
  steps.Close(result != 0);
  // A failed painter still ends the layer and the clip, so the context is
  // left as it was given.
  if (made) {
    GXCOSMETICDCEX end{};
    end.alpha = 255;
    gxEndCosmeticDCEx(layered, &end);
  }
  if (overWithMask) EndClipWithOver(dc, &clip, steps.Key(), over);
  else mfEndDesignClip(dc, &clip);
  if (result) Progress(progress, progressData, 100);
  return result;
}

int32_t mfDrawDesignForPrint(PRINTJOBSTR* job, HDC dc, VIEWSTR* view, LAYOUTSETSTR* set, MFDESIGNSTR* adaptive,
                             int32_t layout, int32_t block, int32_t landscape, int32_t side, int32_t designCount,
                             int32_t designOffset, int32_t drawArtwork, MFPROGRESSPROC progress,
                             void* progressData) {
  if (!set || layout < 0 || layout >= set->layoutCount || layout >= LAYOUTSET_MAX_LAYOUTS || !set->blocks[layout] ||
      block < 0 || block >= LAYOUT_MAX_BLOCKS || designCount <= 0)
    return 0;
  const uint16_t flags = Flags(job, set, block, layout);
  if ((flags & kSidedFlag) && !(flags & (side ? kPrintBack : kPrintFront))) return 0;
  BLOCKSTR& rec = set->blocks[layout][block];
  if (rec.printDesign < 0 || rec.printDesign >= designCount) rec.printDesign = 0;
  const int32_t design = rec.printDesign + designOffset;
  rec.printDesign = (rec.printDesign + 1) % designCount;
  const int32_t labels = std::max(1, job ? stkJobBlockLabelCount(job, block) : stkBlockLabelCount(set, block, layout));
  if (rec.printLabel < 0 || rec.printLabel >= labels) rec.printLabel = 0;
  const int32_t label = rec.printLabel;
  rec.printLabel = (rec.printLabel + 1) % labels;
  const int32_t page = stkDesignPageIndex(set, block, design, side ? 6 : 5, layout);
  RECT labelRect{}, designRect{};
  int32_t rotation = 0, unused = 0;
  const uint32_t sideCode = side ? 2 : 1;
  const bool placed = job ? stkJobLabelRect(job, block, label, static_cast<int32_t>(sideCode), 0, &labelRect, &rotation) != 0
                          : stkLabelRect(set, block, label, static_cast<int32_t>(sideCode), 0, &labelRect, &rotation,
                                         layout) != 0;
  if (!placed || !stkLabelRect(set, block, design, side ? 6 : 5, 0, &designRect, &unused, layout)) return 1;
  (void)landscape;  // the printer calibration's scale correction belongs to the print pass
  if (!dc) return 1;
  mfDrawDesign(dc, job, view, set, adaptive, layout, page, block, design, rotation, drawArtwork, side, &labelRect,
               &designRect, progress, progressData, 1);
  return 1;
}
