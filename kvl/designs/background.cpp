// Backgrounds of design sides: a picture placed in one of five ways (the
// layout's own, centred, tiled, inset, covering), cut to the label, and a
// colour fill around or under it; the region a background makes opaque;
// the small accessors of a side's background fields.
#include <algorithm>
#include <cstring>

#include "canvas/paint.h"
#include "canvas/piccache.h"
#include "canvas/picturecreate.h"
#include "designs/designs.h"
#include "designs/docservices.h"
#include "designs/drawing.h"
#include "doc/fmttables.h"
#include "gxmemman/arith.h"
#include "gxmemman/strings.h"
#include "stocks/labeltemplate.h"
#include "stocks/layoutgeom.h"
#include "text/charfmt.h"

namespace {

constexpr int32_t kModeLayout = 0, kModeCentred = 1, kModeTiled = 2, kModeInset = 3, kModeCovering = 4;
constexpr int32_t kPositioningTool = 23;

int32_t Mode(const LABELSIDESTR* side) { return side->placement & MFPLACE_MODE; }

bool HasFill(const LABELSIDESTR* side) { return (side->flags & MFSIDE_FILL) && side->colourFill[1] != 0; }

HBRUSH FillBrush(DOCUMENTSTR* d, const LABELSIDESTR* side, int32_t option1, int32_t option2) {
  SHADESTR fill{};
  static_assert(sizeof fill >= sizeof side->colourFill);
  std::memcpy(&fill, side->colourFill, sizeof side->colourFill);
  return d ? objGetFillBrush(d, &fill, option1, option2) : nullptr;
}

// Shrinks r by each positive margin component on both sides.
void Inset(RECT* r, const int32_t* m) {
  if (!m) return;
  if (m[0] > 0) r->left += m[0], r->right -= m[0];
  if (m[1] > 0) r->top += m[1], r->bottom -= m[1];
}

// The margin rule: the inset of mode 3 and placement bit 0x200.
void ApplyMargins(const LABELSIDESTR* side, RECT* picture, const int32_t* margins) {
  if (!margins) return;
  if (Mode(side) == kModeInset || (side->placement & MFPLACE_INSET)) Inset(picture, margins);
}

void Offset(RECT* r, const int32_t* o) {
  if (!o) return;
  r->left += o[0];
  r->right += o[0];
  r->top += o[1];
  r->bottom += o[1];
}

// Paints the picture (the side's record with the crop fractions given)
// into rect: the whole image is stretched over the rectangle the crop cut
// it from, clipped to rect, which shows exactly the uncropped part.
void PaintCropped(HDC dc, DOCUMENTSTR* d, const GXPICSTR* picture, const RECT& rect, const int32_t crop[4]) {
  const int64_t w = rect.right - rect.left, h = rect.bottom - rect.top;
  const int64_t keepX = 10000 - int64_t{crop[0]} - crop[2], keepY = 10000 - int64_t{crop[1]} - crop[3];
  if (w <= 0 || h <= 0 || keepX <= 0 || keepY <= 0) return;
  const int64_t fullW = w * 10000 / keepX, fullH = h * 10000 / keepY;
  const RECT full{static_cast<int32_t>(rect.left - fullW * crop[0] / 10000),
                  static_cast<int32_t>(rect.top - fullH * crop[1] / 10000),
                  static_cast<int32_t>(rect.left - fullW * crop[0] / 10000 + fullW),
                  static_cast<int32_t>(rect.top - fullH * crop[1] / 10000 + fullH)};
  gxSaveDC(dc);
  gxIntersectClipRect(dc, rect.left, rect.top, rect.right, rect.bottom);
  objDrawCachedPicture(d, picture, dc, &full, picture->displayFlags & 0xB0);
  txtReleaseDCFonts(dc);
  gxRestoreDC(dc, -1);
}

// The positioning mode's state (the user-interface thread only).
bool g_dragging = false, g_draft = false;

// The reduced preview the positioning mode paints from, with what it was
// made of: a preview of another picture, crop or mirror is made again.
constexpr int32_t kPreviewPixels = 800;
struct PreviewSlot {
  GXPICPREVIEW* preview = nullptr;
  char16_t fileName[261] = {};
  int32_t dataPosition = 0, dataLength = 0;
  int32_t crop[4] = {0, 0, 0, 0};
  uint16_t mirror = 0;
  int16_t brightness = 0;
  bool failed = false;  // made once and failed: not read again for the same picture
};
PreviewSlot g_preview;

bool SlotHolds(const GXPICSTR& p) {
  return std::memcmp(g_preview.fileName, p.fileName, sizeof p.fileName) == 0 &&
         g_preview.dataPosition == p.dataPosition && g_preview.dataLength == p.dataLength &&
         std::memcmp(g_preview.crop, p.crop, sizeof p.crop) == 0 && g_preview.mirror == (p.displayFlags & 0x30) &&
         g_preview.brightness == p.brightness;
}

void FreePreview() {
  gxPicFree(g_preview.preview);
  g_preview = PreviewSlot{};
}

const GXPICPREVIEW* PreviewOf(const GXPICSTR& copy) {
  if (!SlotHolds(copy) || (!g_preview.preview && !g_preview.failed)) {
    FreePreview();
    std::memcpy(g_preview.fileName, copy.fileName, sizeof copy.fileName);
    g_preview.dataPosition = copy.dataPosition;
    g_preview.dataLength = copy.dataLength;
    std::memcpy(g_preview.crop, copy.crop, sizeof copy.crop);
    g_preview.mirror = copy.displayFlags & 0x30;
    g_preview.brightness = copy.brightness;
    g_preview.preview = gxPicLoad(&copy, kPreviewPixels);
    g_preview.failed = g_preview.preview == nullptr;
  }
  return g_preview.preview;
}

}  // namespace

void mfSaveDC(HDC dc) { gxSaveDC(dc); }

void mfRestoreDC(HDC dc) {
  txtReleaseDCFonts(dc);
  gxRestoreDC(dc, -1);
}

int32_t mfLoadBackgroundSize(LABELSIDESTR* side) {
  if (!side) return 0;
  // Known or not, the size is of a picture that must still read: one
  // damaged or removed since it was chosen is no picture to paint.
  GXPICSTR probe = side->picture;
  if (gxLoadPicture(nullptr, &probe) != 0) return 0;
  if (side->placement & MFPLACE_NATURAL) return 1;
  side->picture.naturalWidth = probe.naturalWidth;
  side->picture.naturalHeight = probe.naturalHeight;
  side->picture.resolutionX = probe.resolutionX;
  side->picture.resolutionY = probe.resolutionY;
  if (!probe.resolutionX || !probe.resolutionY) return 1;
  const int32_t w = gxSMulDiv(probe.naturalWidth, 1200, probe.resolutionX);
  const int32_t h = gxSMulDiv(probe.naturalHeight, 1200, probe.resolutionY);
  side->naturalWidth = gxSMulDiv(w, side->scale, 100);
  side->naturalHeight = gxSMulDiv(h, side->scale, 100);
  side->placement |= MFPLACE_NATURAL;
  return 1;
}

void mfFitBackgroundRect(LABELSIDESTR* side, RECT* rect, const int32_t* offsets) {
  if (!side || !rect) return;
  const int64_t w = rect->right - rect->left, h = rect->bottom - rect->top;
  const int64_t pw = side->picture.naturalWidth, ph = side->picture.naturalHeight;
  if (pw <= 0 || ph <= 0) return;
  const int64_t c = h * pw / ph;
  int64_t W = 0, H = 0;
  if (c < w) {
    W = w;
    H = w * ph / pw;
  } else {
    W = c;
    H = h;
  }
  const int64_t scale = std::max(0, side->scale);
  const int64_t W2 = std::min<int64_t>(W * scale / 100, INT32_MAX / 4), H2 = std::min<int64_t>(H * scale / 100, INT32_MAX / 4);
  side->naturalWidth = static_cast<int32_t>(W2);
  side->naturalHeight = static_cast<int32_t>(H2);
  const int64_t left = rect->left - (W2 - w) / 2, top = rect->top - (H2 - h) / 2;
  *rect = RECT{static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(left + W2),
               static_cast<int32_t>(top + H2)};
  Offset(rect, offsets);
}

void mfPlaceBackgroundRect(LABELSIDESTR* side, RECT* p, const int32_t* offsets) {
  if (!side || !p) return;
  switch (Mode(side)) {
    case kModeCentred: {
      const int32_t left = static_cast<int32_t>((int64_t{p->left} + p->right - side->naturalWidth) / 2);
      const int32_t top = static_cast<int32_t>((int64_t{p->top} + p->bottom - side->naturalHeight) / 2);
      *p = RECT{left, top, left + side->naturalWidth, top + side->naturalHeight};
      Offset(p, offsets);
      break;
    }
    case kModeTiled: break;
    case kModeCovering: mfFitBackgroundRect(side, p, offsets); break;
    case kModeLayout:
    default: {
      if (side->zoom != 100) {
        const int64_t w = p->right - p->left, h = p->bottom - p->top;
        const int64_t cx = p->left + (w >> 1), cy = p->top + (h >> 1);
        const int64_t zw = w * side->zoom / 100, zh = h * side->zoom / 100;
        *p = RECT{static_cast<int32_t>(cx - zw / 2), static_cast<int32_t>(cy - zh / 2),
                  static_cast<int32_t>(cx - zw / 2 + zw), static_cast<int32_t>(cy - zh / 2 + zh)};
      }
      Offset(p, offsets);
      break;
    }
  }
}

void mfCropToLabel(RECT* p, const RECT* r, int32_t crop[4]) {
  if (!p || !r || !crop) return;
  const int64_t w = p->right - p->left, h = p->bottom - p->top;
  if (w <= 0 || h <= 0) return;
  if (p->left < r->left) {
    crop[0] += static_cast<int32_t>((int64_t{r->left} - p->left) * 10000 / w);
    p->left = r->left;
  }
  if (p->right > r->right) {
    crop[2] += static_cast<int32_t>((int64_t{p->right} - r->right) * 10000 / w);
    p->right = r->right;
  }
  if (p->top < r->top) {
    const int32_t added = static_cast<int32_t>((int64_t{r->top} - p->top) * 10000 / h);
    crop[1] += added;
    // The top edge moves by the crop as the picture sees it.
    p->top += static_cast<int32_t>(int64_t{added} * h / 10000);
  }
  if (p->bottom > r->bottom) {
    crop[3] += static_cast<int32_t>((int64_t{p->bottom} - r->bottom) * 10000 / h);
    p->bottom = r->bottom;
  }
}

int32_t mfDrawBackground(HDC dc, DOCUMENTSTR* d, MFDESIGNSTR* adaptive, LABELSIDESTR* side, const int32_t* margins,
                         const int32_t* inset, const RECT* labelRect, int32_t brushOption1, int32_t sideIndex,
                         int32_t brushOption2, int32_t unused, int32_t rotation, const RECT* designRect,
                         SIZE nominal) {
  if (!dc || !side || !labelRect) return 0;
  const RECT R = *labelRect;
  if (R.right <= R.left || R.bottom <= R.top) return 0;  // a label of no size shows nothing
  GXROTATEPARAMS saved{};
  auto turn = [&](int32_t begin) {
    if (designRect) mfRotateDesignDC(dc, rotation, designRect, nominal, nullptr, &saved, begin);
  };
  // A picture that does not load is painted as none. The side keeps its
  // picture flag and reference: a save then still stores the background,
  // and a file that reads again later is painted again. A file of its own
  // that no longer reads is said once for each file.
  const bool picture = (side->flags & MFSIDE_PICTURE) && mfLoadBackgroundSize(side);
  if ((side->flags & MFSIDE_PICTURE) && !picture) objNoteUnreadPicture(&side->picture);
  const int32_t zero[2] = {0, 0};
  const int32_t* M = margins ? margins : zero;
  bool filled = false, savedDC = false;
  if (picture) {
    RECT P = R;
    // Early fill: under a picture that lets it show through, and under
    // every picture of a kind other than 0 (one without a stored
    // resolution of its own), whose paint need not cover its rectangle.
    if (HasFill(side) && (side->picture.secondColourTop != 0 || gxIsPictureTransparent(nullptr, &side->picture))) {
      if (HBRUSH b = FillBrush(d, side, brushOption1, brushOption2)) {
        turn(1);
        gxFillRect(dc, &R, b);
        turn(0);
      }
      filled = true;
    }
    ApplyMargins(side, &P, margins);
    mfSaveDC(dc);
    savedDC = true;
    turn(1);
    gxIntersectClipRect(dc, R.left - M[0], R.top - M[1], R.right + M[0], R.bottom + M[1]);
    const int32_t mode = Mode(side);
    if (mode == kModeTiled) {
      // The side's brightness adjustment goes with the picture it paints.
      GXPICSTR bright = side->picture;
      bright.brightness = side->brightness;
      const int32_t tw = side->naturalWidth, th = side->naturalHeight;
      if (tw > 0 && th > 0) {
        // The first tile starts at the offset: moved left by the width less
        // the offset (modulo the width) for a positive offset, else by the
        // offset itself; the same downwards. Every tile keeps the natural
        // size however many of them the label takes.
        const int32_t ox = side->offset[0], oy = side->offset[1];
        const int64_t x0 = int64_t{P.left} - (ox > 0 ? tw - ox % tw : -int64_t{ox});
        const int64_t y0 = int64_t{P.top} - (oy > 0 ? th - oy % th : -int64_t{oy});
        // An origin far off (a huge offset) is brought next to the label by
        // whole tiles, which paints the same.
        const auto near = [](int64_t origin, int64_t edge, int64_t step) {
          const int64_t k = (edge - origin) / step;
          return origin + k * step;
        };
        objDrawCachedPictureTiled(d, &bright, dc, &R, static_cast<int32_t>(near(x0, R.left, tw)),
                                  static_cast<int32_t>(near(y0, R.top, th)), tw, th, bright.displayFlags & 0x30);
      }
      filled = true;  // tiles cover the label: no fill follows
    } else {
      mfPlaceBackgroundRect(side, &P, side->offset);
      const bool positioning = d && d->firstView && d->firstView->toolMode == kPositioningTool;
      // A dragged background's record says so while it is painted.
      const bool dragged = positioning && g_dragging;
      if (dragged) side->picture.displayFlags |= 0x80;
      GXPICSTR copy = side->picture;
      copy.brightness = side->brightness;  // the side's adjustment goes with its picture
      if (dragged) side->picture.displayFlags &= static_cast<uint16_t>(~0x80u);
      int32_t crop[4] = {copy.crop[0], copy.crop[1], copy.crop[2], copy.crop[3]};
      RECT shown = P;
      if (copy.rotation == 0 && !positioning) mfCropToLabel(&shown, &R, crop);
      if (!gxIsPseudoPrintDC(dc)) copy.displayFlags |= 0x800;
      if (objFastPictures) copy.displayFlags |= 0x2000;
      if (positioning) {
        copy.displayFlags |= 0x400;
        // The draft of a drag or a wheel step: nearest pixels.
        if (g_draft) copy.displayFlags |= 0x80;
        else copy.displayFlags &= static_cast<uint16_t>(~0x80u);
        const GXPICPREVIEW* preview = PreviewOf(copy);
        if (!preview || !gxPicPaint(dc, preview, &copy, &P)) PaintCropped(dc, d, &copy, shown, crop);
      } else {
        FreePreview();
        PaintCropped(dc, d, &copy, shown, crop);
      }
      turn(0);
      mfRestoreDC(dc);
      mfSaveDC(dc);
      turn(1);
      // The late fill leaves the picture alone.
      if (!gxIsPictureTransparent(nullptr, &side->picture)) gxExcludeClipRect(dc, P.left, P.top, P.right, P.bottom);
    }
  }
  if (!filled && HasFill(side)) {
    if (HBRUSH b = FillBrush(d, side, brushOption1, brushOption2)) {
      if (!savedDC) turn(1);
      gxFillRect(dc, &R, b);
      if (!savedDC) turn(0);
    }
  }
  if (savedDC) {
    turn(0);
    mfRestoreDC(dc);
  }
  return 0;
}

HRGN mfBackgroundRegion(HDC dc, DOCUMENTSTR* d, MFDESIGNSTR* adaptive, LABELSIDESTR* side, const int32_t* margins,
                        const int32_t* inset, const RECT* labelRect) {
  if (!dc || !side || !labelRect) return nullptr;
  RECT R = *labelRect;
  auto device = [&](RECT r) {
    POINT p[2] = {{r.left, r.top}, {r.right, r.bottom}};
    gxLPtoDP(dc, p, 2);
    return RECT{std::min(p[0].x, p[1].x), std::min(p[0].y, p[1].y), std::max(p[0].x, p[1].x),
                std::max(p[0].y, p[1].y)};
  };
  if (HasFill(side)) {
    Inset(&R, inset);
    const RECT r = device(R);
    return gxCreateRectRgnIndirect(&r);
  }
  int32_t E[2] = {margins ? margins[0] : 0, margins ? margins[1] : 0};
  if (inset) {
    if (inset[0]) E[0] = -inset[0];
    if (inset[1]) E[1] = -inset[1];
  }
  RECT P = R;
  if (inset) {
    Inset(&R, inset);
    Inset(&P, inset);
  }
  if (!(side->flags & MFSIDE_PICTURE) || !mfLoadBackgroundSize(side)) return nullptr;
  if (margins || inset) ApplyMargins(side, &P, E);
  const int32_t mode = Mode(side);
  if (mode != kModeTiled && mode <= kModeCovering) mfPlaceBackgroundRect(side, &P, side->offset);
  P.left = std::max(P.left, R.left);
  P.top = std::max(P.top, R.top);
  P.right = std::min(P.right, R.right);
  P.bottom = std::min(P.bottom, R.bottom);
  if (gxIsPictureTransparent(nullptr, &side->picture)) return nullptr;
  RECT r = device(P);
  r.right -= 1;
  r.bottom -= 1;
  return gxCreateRectRgnIndirect(&r);
}

int32_t mfSideBackgroundInfo(MFDESIGNSTR*, int32_t, LABELDESIGNSTR* row, int32_t sideIndex, char16_t* path,
                             uint16_t* placement, int32_t* scale, int32_t* zoom, int32_t* dataPosition,
                             int32_t* brightness, int32_t* offsets, int32_t* kind) {
  if (!row || sideIndex < 0 || sideIndex > 1) return 0;
  const LABELSIDESTR& s = row->sides[sideIndex];
  const bool picture = (s.flags & MFSIDE_PICTURE) != 0;
  if (path) gxCopyString(path, picture ? s.picture.fileName : u"", 261);
  // The picture's kind is the signed word after its path (0 a bitmap with
  // its own resolution); 4 stands for no picture.
  const int32_t pictureKind = picture ? s.picture.secondColourTop : 4;
  if (kind) *kind = pictureKind;
  if (placement) *placement = s.placement;
  if (scale) *scale = s.scale;
  if (zoom) *zoom = s.zoom;
  if (brightness) *brightness = pictureKind == 1 ? 0 : s.brightness;
  if (dataPosition) *dataPosition = s.picture.dataPosition;
  else if (path && picture && s.backgroundName[0]) gxCopyString(path, s.backgroundName, 261);
  if (offsets) {
    offsets[0] = s.offset[0];
    offsets[1] = s.offset[1];
  }
  return 1;
}

int32_t mfSetSideColour(LAYOUTSETSTR* set, MFDESIGNSTR*, int32_t, LABELDESIGNSTR* row, int32_t sideIndex,
                        const uint8_t colour[6]) {
  if (!row || sideIndex < 0 || sideIndex > 1) return 0;
  LABELSIDESTR& s = row->sides[sideIndex];
  if (set && set->document) set->document->modified = 1;
  if (!colour || colour[1] == 0) {
    s.flags &= ~MFSIDE_FILL;
    std::memset(s.colourFill, 0, sizeof s.colourFill);
  } else {
    s.flags |= MFSIDE_FILL;
    std::memcpy(s.colourFill, colour, sizeof s.colourFill);
  }
  return 1;
}

int32_t mfGetSideColour(MFDESIGNSTR*, int32_t, LABELDESIGNSTR* row, int32_t sideIndex, uint8_t colour[6]) {
  if (!row || sideIndex < 0 || sideIndex > 1 || !(row->sides[sideIndex].flags & MFSIDE_FILL)) return 0;
  if (colour) std::memcpy(colour, row->sides[sideIndex].colourFill, 6);
  return 1;
}

int32_t mfGetSideFlags(LABELDESIGNSTR* row, int32_t sideIndex, uint16_t* flags) {
  if (flags) *flags = 0;
  if (!row || sideIndex < 0 || sideIndex > 1) return 0;
  if (flags) *flags = row->sides[sideIndex].flags;
  return 1;
}

int32_t mfSetSideFlags(LAYOUTSETSTR* set, LABELDESIGNSTR* row, int32_t sideIndex, uint16_t flags) {
  if (!row || sideIndex < 0 || sideIndex > 1) return 0;
  LABELSIDESTR& s = row->sides[sideIndex];
  const uint16_t keep = MFSIDE_PICTURE | MFSIDE_FILL;
  s.flags = static_cast<uint16_t>((s.flags & keep) | (flags & ~keep));
  if (set && set->document) set->document->modified = 1;
  return 1;
}

void mfLayoutPaperBrush(LAYOUTSETSTR* set, int32_t layout, int32_t labelTemplate) {
  if (!set || layout < 0 || layout >= set->layoutCount || layout >= LAYOUTSET_MAX_LAYOUTS) return;
  LAYOUTSLOTSTR& slot = set->layouts[layout];
  // Another label template gives the layout's labels that template's
  // colours and artwork (an undo step that puts the number back puts them
  // back too).
  if (labelTemplate >= 0 && labelTemplate != slot.labelTemplate) stkApplyLabelTemplate(set, layout, labelTemplate);
  if (labelTemplate >= 0) slot.labelTemplate = labelTemplate;
  if (!set->document) return;
  set->document->paperColour =
      slot.paperColourSet ? (uint32_t{slot.paperRed} | uint32_t{slot.paperGreen} << 8 | uint32_t{slot.paperBlue} << 16)
                          : 0xFFFFFFu;
}

int32_t mf::DrawLabelBackground(HDC dc, DOCUMENTSTR* d, LAYOUTSETSTR* set, int32_t layout, int32_t block,
                                int32_t design, int32_t side, const RECT* label, int32_t rotation) {
  if (!dc || !set || !label || layout < 0 || layout >= set->layoutCount || layout >= LAYOUTSET_MAX_LAYOUTS ||
      !set->blocks[layout] || block < 0 || block >= LAYOUT_MAX_BLOCKS || side < 0 || side > 1)
    return 0;
  BLOCKSTR& rec = set->blocks[layout][block];
  if (design < 0 || design >= rec.designCount || !rec.rows) return 0;
  LABELSIDESTR* part = &rec.rows[design].sides[side];
  if (!(part->flags & (MFSIDE_PICTURE | MFSIDE_FILL))) return 0;
  SIZE nominal{0, 0}, bleed{0, 0}, inset{0, 0};
  stkBlockExtent(set, block, &nominal, 0x4 | 0x8, layout);
  stkBlockExtent(set, block, &bleed, 0x2, layout);
  stkBlockExtent(set, block, &inset, 0x10, layout);
  const bool turned = rotation == 90 || rotation == 270;
  if (turned) std::swap(bleed.cx, bleed.cy);
  const int32_t w = label->right - label->left, h = label->bottom - label->top;
  const RECT r{label->left - bleed.cx, label->top - bleed.cy, label->left + (turned ? h : w) + bleed.cx,
               label->top + (turned ? w : h) + bleed.cy};
  const int32_t margins[2] = {bleed.cx, bleed.cy}, second[2] = {inset.cx, inset.cy};
  MFDESIGNSTR* adaptive = set->designs[layout] ? set->designs[layout][block] : nullptr;
  mfDrawBackground(dc, d, adaptive, part, margins, second, &r, 1, side, 1, 0, rotation, label, nominal);
  return 1;
}

void mfSetBackgroundDrag(int32_t dragging) { g_dragging = dragging != 0; }
int32_t mfBackgroundDragging() { return g_dragging ? 1 : 0; }
void mfSetBackgroundDraft(int32_t draft) { g_draft = draft != 0; }
int32_t mfBackgroundDraft() { return g_draft ? 1 : 0; }
int32_t mfBackgroundPreviewHeld() { return g_preview.preview ? 1 : 0; }
