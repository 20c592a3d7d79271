// Colours of the current design side for the objects adaptive designs
// generate: the fill and line colours of shapes and the fill colour of
// pictures follow the side's colour block (six bytes in the order of a
// shade: unused, kind, percentage, second value, colour a, colour b).
#include "designs/sidecolours.h"

#include "canvas/objtypes.h"
#include "designs/designs.h"
#include "designs/docservices.h"
#include "doc/designrows.h"
#include "doc/document.h"
#include "doc/fmttables.h"
#include "doc/layoutset.h"
#include "doc/objects.h"
#include "doc/view.h"
#include "gxwin/colortab.h"
#include "gxwin/picture.h"
#include "stocks/layoutgeom.h"

namespace {

// Object flag of generated objects (OBJECTSTR::designFlags).
constexpr uint32_t kGenerated = 0x1;
// Side flags: 0x1 lets the side colour its generated objects, 0x20 keeps
// the objects' own colours all the same.
constexpr uint16_t kSideColours = 0x0001, kSideOwnColours = 0x0020;
// A picture record whose flags carry 0x8 keeps its own fill colour.
constexpr uint16_t kPictureOwnColour = 0x0008;
// Colour index that stands for the default greys.
constexpr uint8_t kDefaultColour = 255;
constexpr uint32_t kLightGrey = 0xC0C0C0, kDarkGrey = 0x7F7F7F;

}  // namespace

LABELDESIGNSTR* mfObjectSideRow(VIEWSTR* view, const OBJECTSTR* object, int32_t* side) {
  if (side) *side = -1;
  DOCUMENTSTR* d = view ? view->document : nullptr;
  if (!d || !object || d->documentKind != DOCKIND_LABEL) return nullptr;
  LAYOUTSETSTR* set = d->layoutSet;
  if (!set) return nullptr;
  if (!(object->designFlags & kGenerated) || !(object->flags & OF_SECOND_LAYER)) return nullptr;
  const int32_t layout = object->layout, block = object->block, design = object->design;
  if (layout < 0 || layout >= set->layoutCount || layout >= LAYOUTSET_MAX_LAYOUTS || block < 0 ||
      block >= LAYOUT_MAX_BLOCKS || design < 0)
    return nullptr;
  BLOCKSTR* b = mfBlock(set, layout, block);
  if (!b || !b->rows || design >= b->designCount) return nullptr;
  // The side whose page holds the object: its design's page on that side.
  int32_t found = -1;
  for (int32_t s = 0; s < 2 && found < 0; ++s)
    if (stkDesignPageIndex(set, block, design, 0x4 | (s + 1), layout) == object->page) found = s;
  if (found < 0) return nullptr;
  LABELDESIGNSTR* row = &b->rows[design];
  const LABELSIDESTR& sd = row->sides[found];
  if (!(sd.flags & kSideColours) || (sd.flags & kSideOwnColours) || sd.colourFill[1] == 0)
    return nullptr;
  if (side) *side = found;
  return row;
}

int32_t mf::SideColourPair(VIEWSTR* view, OBJECTSTR* object, SHADESTR* out) {
  // A shape drawn without fill keeps none.
  if (!out || out->kind == 0) return 0;
  int32_t side = -1;
  LABELDESIGNSTR* row = mfObjectSideRow(view, object, &side);
  if (!row) return 0;
  const uint8_t* c = row->sides[side].colourFill;
  out->reserved = c[0];
  out->kind = c[1];
  out->value1 = c[2];
  out->value2 = c[3];
  out->color1 = c[4];
  out->color2 = c[5];
  return 1;
}

int32_t mf::FillColour(VIEWSTR* view, OBJECTSTR* object, GXPICSTR* record) {
  if (!record || (record->flags & kPictureOwnColour)) return 0;
  int32_t side = -1;
  LABELDESIGNSTR* row = mfObjectSideRow(view, object, &side);
  if (!row) return 0;
  const uint8_t* c = row->sides[side].colourFill;
  DOCUMENTSTR* d = view->document;
  // Colours as the table holds them: the same on screen and in print.
  const uint32_t a = c[4] == kDefaultColour ? kLightGrey : objGetColorValue(d, c[4], 1);
  const uint32_t b = c[5] == kDefaultColour ? kDarkGrey : objGetColorValue(d, c[5], 1);
  uint32_t colour = a;
  if (c[1] == 1) {
    // A tint: 0 % is colour b, 100 % and more colour a, between them the
    // halftone of the two.
    const int32_t percent = c[2];
    if (percent == 0) colour = b;
    else if (percent < 100) colour = gxGetHalftone(a, b, percent);
  }
  record->colour1 = colour;
  return 1;
}
