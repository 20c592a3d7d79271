// The design property panel's properties: what each of the seven design
// properties offers for the current design (its command, its design panel
// button, the current choice, the number of choices and its mask bit),
// and the largest counts over every adaptive design of the document.
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "designs/bgfolders.h"
#include "designs/designcmds.h"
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

// A picture's display name as a list entry. Entries stay for the run of
// the program: the Background control keeps them as its items' data.
struct PictureName {
  std::u16string text;
  MFPANELTEXTSTR entry{nullptr};
};
const MFPANELTEXTSTR* PictureEntry(const std::u16string& name) {
  static std::map<std::u16string, std::unique_ptr<PictureName>> entries;
  auto it = entries.find(name);
  if (it == entries.end()) {
    auto kept = std::make_unique<PictureName>();
    kept->text = name;
    kept->entry.name = kept->text.c_str();
    it = entries.emplace(name, std::move(kept)).first;
  }
  return &it->second->entry;
}

// The Background property's library: the side's own, else that of the
// block's background folders.
MFPICLIBSTR* SideLibrary(LAYOUTSETSTR* set, BLOCKSTR* block, LABELDESIGNSTR* row, int32_t layout, int32_t side) {
  const int32_t s = side == 1 ? 1 : 0;
  MFPICLIBSTR* lib = row ? mfPictureLibrary(row->sides[s].library) : nullptr;
  return lib ? lib : mfBlockLibrary(set, row, block, layout, s);
}

// The side's folder of that library: a negative one counts as 0, and 0 is
// the library's current folder.
int32_t SideFolder(const MFPICLIBSTR* lib, const LABELDESIGNSTR* row, int32_t side) {
  int32_t folder = row ? row->sides[side == 1 ? 1 : 0].libraryFolder : 0;
  if (folder < 0) folder = 0;
  if (folder == 0) folder = mfLibraryDefaultFolder(lib);
  return folder;
}

// The file-name part of a path.
const char16_t* FilePart(const char16_t* path) {
  const char16_t* name = path;
  for (const char16_t* p = path; p && *p; ++p)
    if (*p == u'/' || *p == u'\\') name = p + 1;
  return name;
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
      // The layout's label templates (the appearances of its stock; a
      // layout with a stock has one at least) and the one it uses.
      const bool has = set && layout >= 0 && layout < set->layoutCount && set->layouts[layout].stockRef[0];
      const int32_t count = has ? std::max(set->layouts[layout].labelTemplateCount, 1) : 0;
      pick(count, has ? std::max(set->layouts[layout].labelTemplate, 0) : 0, count);
      break;
    }
    case 1: {
      // "No Background" and the pictures of the side's library folder. The
      // library found for the property itself (item 0 or 1) serves the
      // entries that follow.
      static MFPICLIBSTR* kept = nullptr;
      if (item <= 1) kept = SideLibrary(set, block, row, layout, side);
      MFPICLIBSTR* lib = kept;
      const int32_t folder = SideFolder(lib, row, side);
      const int32_t count = mfLibraryFolderPictureCount(lib, folder) + 1;
      int32_t current = 0;
      if (row && side >= 0 && side < 2 && (row->sides[side].flags & MFSIDE_PICTURE)) {
        // The background's name when it has one, else its picture's file:
        // by its file name.
        const LABELSIDESTR& s = row->sides[side];
        current = mfLibraryPictureIndex(lib, FilePart(s.backgroundName[0] ? s.backgroundName : s.picture.fileName),
                                        folder);
      }
      pick(count, current, count);
      if (item == 1) out->entry = NoBackground();
      if (item >= 2 && lib) {
        const int32_t i = mfLibraryPictureIndexAt(lib, item - 2, folder);
        if (i >= 0) out->entry = PictureEntry(lib->displayNames[static_cast<size_t>(i)]);
      }
      // A side showing a picture that is not in the folder has no item.
      if (current < 0) {
        out->current = -1;
        return 1;
      }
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
        // The row's colour index counts from 1 (0: the design's own
        // colours, which no item stands for); item n is colour n - 1.
        pick(current->colourCount, row->chosen.colour - 1, largest ? largest[kLargestColours] : 0);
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
  if (!(set->shownProperties & kProperties[property].bit)) return 0;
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

int32_t mfPanelLibraryChanged(LAYOUTSETSTR* set, LABELDESIGNSTR* row, int32_t layout, BLOCKSTR* block, int32_t side,
                              int32_t count) {
  MFPICLIBSTR* lib = count > 0 ? SideLibrary(set, block, row, layout, side) : nullptr;
  const int32_t folder = lib ? SideFolder(lib, row, side) : 0;
  if (lib && !lib->built && set && set->panelLibrary == lib && set->panelFolder == folder) return 0;
  if (set) {
    set->panelLibrary = lib;
    set->panelFolder = folder;
  }
  if (lib) lib->built = 0;
  return 1;
}
