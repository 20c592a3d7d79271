// The design property panel's properties: what each of the seven design
// properties offers for the current design (its command, its design panel
// button, the current choice, the number of choices and its mask bit),
// and the largest counts over every adaptive design of the document.
#include <algorithm>

#include "designs/designs.h"
#include "doc/designfile.h"
#include "doc/designrows.h"
#include "doc/document.h"
#include "doc/layoutset.h"
#include "doc/view.h"
#include "gxwin/gxwin.h"

namespace {

struct PropertyRow {
  int32_t command, button;
  uint16_t bit;
  int32_t labelId, mode;
};
constexpr PropertyRow kProperties[MF_PANEL_PROPERTIES] = {
    {12001, 237, 0x01, 1467, 0},  // label template
    {12007, 289, 0x40, 1474, 1},  // background
    {12002, 238, 0x02, 1468, 1},  // layout
    {12003, 239, 0x04, 1469, 0},  // accent
    {12004, 240, 0x08, 1470, 0},  // font
    {12005, 241, 0x10, 1471, 0},  // point size
    {12006, 242, 0x20, 1472, 0},  // colour
};
enum { kLargestLayouts, kLargestAccents, kLargestFonts, kLargestSizes, kLargestColours };

// The design's layout the row's chosen layout names, or null.
const MFLAYOUTSTR* CurrentLayout(const MFDESIGNSTR* design, const LABELDESIGNSTR* row) {
  if (!design || !row || !design->layouts) return nullptr;
  const int32_t i = row->chosen.layout;
  return i >= 0 && i < design->layoutCount ? &design->layouts[i] : nullptr;
}

// The Background list's first entry, "No Background".
const MFPANELTEXTSTR* NoBackground() {
  static char16_t text[64] = {};
  static const MFPANELTEXTSTR entry{text};
  if (!text[0]) gxLoadString(nullptr, 1548, text, 64);
  return &entry;
}

int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

}  // namespace

int32_t mfPanelListSizes(LAYOUTSETSTR* set) {
  if (!set) return 0;
  int32_t* m = set->panelLargest;
  std::fill(m, m + 5, 0);
  int32_t colours = 0;
  const int32_t layouts = std::max(set->layoutCount, 1);
  for (int32_t l = 0; l < layouts && l < LAYOUTSET_MAX_LAYOUTS; ++l) {
    if (!set->designs[l]) continue;
    for (int32_t b = 0; b < LAYOUT_MAX_BLOCKS; ++b) {
      const MFDESIGNSTR* d = set->designs[l][b];
      if (!d || !d->layouts || d->layoutCount <= 0) continue;
      m[kLargestLayouts] = std::max(m[kLargestLayouts], d->layoutCount);
      for (int32_t i = 0; i < d->layoutCount; ++i) {
        const MFLAYOUTSTR& lay = d->layouts[i];
        m[kLargestAccents] = std::max(m[kLargestAccents], lay.accentCount);
        m[kLargestFonts] = std::max(m[kLargestFonts], lay.fontCount);
        colours = std::max(colours, lay.colourCount);
        for (int32_t f = 0; f < lay.fontCount && lay.fonts; ++f)
          m[kLargestSizes] = std::max(m[kLargestSizes], lay.fonts[f].sizeCount);
      }
    }
  }
  m[kLargestColours] = colours + 1;
  return 0;
}

int32_t mfDescribePanelProperty(int32_t property, LAYOUTSETSTR* set, BLOCKSTR* block, MFDESIGNSTR* design,
                                LABELDESIGNSTR* row, MFPROPDESCSTR* out, int32_t layout, int32_t, int32_t item,
                                int32_t side) {
  if (!out) return 0;
  *out = MFPROPDESCSTR{};
  if (property < 0 || property >= MF_PANEL_PROPERTIES) return 0;
  const PropertyRow& p = kProperties[property];
  out->command = p.command;
  out->button = p.button;
  out->bit = p.bit;
  out->labelId = p.labelId;
  out->mode = p.mode;
  (void)block;
  const MFLAYOUTSTR* current = CurrentLayout(design, row);
  const int32_t* largest = set ? set->panelLargest : nullptr;
  auto pick = [&](int32_t count, int32_t choice, int32_t big) {
    out->count = count;
    out->current = choice;
    out->largest = big;
  };
  switch (property) {
    case 0: {
      // The layout's label template; a layout with a stock has the one it
      // uses (the stock's other templates are not listed here).
      const bool has = set && layout >= 0 && layout < set->layoutCount && set->layouts[layout].stockRef[0];
      const int32_t count = has ? 1 : 0;
      pick(count, has ? std::max(set->layouts[layout].labelTemplate, 0) : 0, count);
      break;
    }
    case 1: {
      // "No Background" and the pictures of the side's library folder. No
      // picture library is read yet: the folder lists none, and a side
      // showing a picture finds it nowhere (-1).
      const bool showsPicture =
          row && side >= 0 && side < 2 && (row->sides[side].flags & MFSIDE_PICTURE) != 0;
      pick(1, showsPicture ? -1 : 0, 1);
      if (item == 1) out->entry = NoBackground();
      break;
    }
    case 2:
      out->largest = largest ? largest[kLargestLayouts] : 0;
      if (design && row) {
        pick(design->layoutCount, row->chosen.layout, largest ? largest[kLargestLayouts] : 0);
        if (item >= 1 && item <= design->layoutCount && design->layouts) out->entry = &design->layouts[item - 1];
      }
      break;
    case 3:
      out->largest = largest ? largest[kLargestAccents] : 0;
      if (current) {
        pick(current->accentCount, row->chosen.accent, largest ? largest[kLargestAccents] : 0);
        if (item >= 1 && item <= current->accentCount && current->accents) out->entry = &current->accents[item - 1];
      }
      break;
    case 4:
      out->largest = largest ? largest[kLargestFonts] : 0;
      if (current) {
        pick(current->fontCount, row->chosen.font, largest ? largest[kLargestFonts] : 0);
        if (item >= 1 && item <= current->fontCount && current->fonts) out->entry = &current->fonts[item - 1];
      }
      break;
    case 5:
      out->largest = largest ? largest[kLargestSizes] : 0;
      if (current && current->fonts && current->fontCount > 0) {
        const MFFONTSTR& font = current->fonts[std::clamp(row->chosen.font, 0, current->fontCount - 1)];
        pick(font.sizeCount, row->chosen.size, largest ? largest[kLargestSizes] : 0);
        if (item >= 1 && item <= font.sizeCount && font.sizes) out->entry = &font.sizes[item - 1];
      }
      break;
    case 6:
      out->largest = largest ? largest[kLargestColours] : 0;
      if (current) {
        pick(current->colourCount, row->chosen.colour, largest ? largest[kLargestColours] : 0);
        if (item >= 1 && item <= current->colourCount && current->colours) out->entry = &current->colours[item - 1];
      }
      break;
    default:
      break;
  }
  if (out->current >= out->count) out->current = std::max(out->count - 1, 0);
  return 1;
}

int32_t mfDrawPanelItem(int32_t property, LAYOUTSETSTR* set, int32_t layout, int32_t blockIndex, int32_t design,
                        int32_t side, int32_t* control, int32_t* choices, uint32_t* bit) {
  MFPROPDESCSTR d{};
  int32_t ok = 0;
  if (set) {
    BLOCKSTR* block = mfBlock(set, layout, blockIndex);
    MFDESIGNSTR* adaptive = mfBlockDesign(set, layout, blockIndex);
    LABELDESIGNSTR* row = nullptr;
    if (block && block->rows && design >= 0 && design < block->designCount) row = &block->rows[design];
    ok = mfDescribePanelProperty(property, set, block, adaptive, row, &d, layout, blockIndex, 0, side);
  }
  if (control) *control = d.button;
  if (choices) *choices = d.count;
  if (bit) *bit = d.bit;
  return ok;
}

int32_t mfPanelLargest(LAYOUTSETSTR* set, int32_t property, int32_t layout) {
  if (!set || property < 0 || property >= MF_PANEL_PROPERTIES) return 0;
  if (!(set->panelGroupMask & kProperties[property].bit)) return 0;
  MFPROPDESCSTR d{};
  mfDescribePanelProperty(property, set, nullptr, nullptr, nullptr, &d, layout, 0, 0, 0);
  return d.largest;
}

int32_t mfPanelVisible(LAYOUTSETSTR* set, int32_t property, int32_t layout) {
  const int32_t largest = mfPanelLargest(set, property, layout);
  return property == 1 ? largest > 0 : largest > 1;
}

int32_t mfPanelColumns(LAYOUTSETSTR* set, int32_t width, int32_t* controlWidth, int32_t* gaps, int32_t layout) {
  int32_t visible = 0;
  for (int32_t p = 0; p < MF_PANEL_PROPERTIES; ++p) visible += mfPanelVisible(set, p, layout);
  visible = std::max(visible, 1);
  const int64_t w = width;
  const int32_t columns = static_cast<int32_t>(std::clamp<int64_t>(FloorDiv(w + 6, 110), 1, visible));
  const int32_t b = static_cast<int32_t>(std::clamp<int64_t>(FloorDiv(w + 6, columns) - 6, 104, 250));
  if (controlWidth) *controlWidth = b;
  if (gaps) {
    std::fill(gaps, gaps + MF_PANEL_PROPERTIES + 1, 0);
    if (columns == 1) {
      gaps[1] = static_cast<int32_t>(std::clamp<int64_t>(w - b, INT32_MIN, INT32_MAX));
    } else {
      const int64_t spare = w - static_cast<int64_t>(columns) * b;
      for (int32_t j = 1; j < columns; ++j)
        gaps[j] = static_cast<int32_t>(FloorDiv(spare * j, columns - 1) - FloorDiv(spare * (j - 1), columns - 1));
    }
  }
  return columns;
}

int32_t mfPanelLibraryChanged(LAYOUTSETSTR* set, LABELDESIGNSTR*, int32_t, BLOCKSTR*, int32_t, int32_t count) {
  // No side's or block's picture library is read yet (docs/placeholders.md):
  // without a library the control is always filled again.
  const void* library = nullptr;
  if (count == 0) library = nullptr;
  if (set) {
    set->panelLibrary = library;
    set->panelFolder = 0;
  }
  return 1;
}
