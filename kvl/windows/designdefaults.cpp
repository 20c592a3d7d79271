// The design choices a new document takes from the program.
#include "windows/designdefaults.h"

#include <algorithm>

#include "designs/designs.h"
#include "designs/propchange.h"
#include "doc/document.h"
#include "doc/layoutset.h"
#include "doc/view.h"
#include "stocks/layoutgeom.h"

namespace {

WINDESIGNDEFAULTSPROC g_source = nullptr;
int32_t g_noSelectionOnce = 0;

bool Named(const char16_t* s) { return s && s[0]; }

char16_t Fold(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

bool SameName(const char16_t* a, const char16_t* b) {
  if (!a || !b) return false;
  for (; *a && *b; ++a, ++b)
    if (Fold(*a) != Fold(*b)) return false;
  return *a == *b;
}

// The first block of the layout whose first design row offers a layout of
// the name, with that layout's index; -1 when none does.
int32_t BlockWithLayout(LAYOUTSETSTR* set, int32_t layout, const char16_t* name, int32_t* index) {
  const int32_t blocks = std::min<int32_t>(stkBlockCount(set, layout), LAYOUT_MAX_BLOCKS);
  for (int32_t b = 0; b < blocks; ++b) {
    const BLOCKSTR* block = mfBlock(set, layout, b);
    const MFDESIGNSTR* design = mfBlockDesign(set, layout, b);
    if (!block || !block->rows || block->designCount <= 0 || !design || !design->layouts) continue;
    const LABELDESIGNSTR& row = block->rows[0];
    for (int32_t k = 0; k < design->layoutCount; ++k) {
      bool allowed = row.allowedCount <= 0 || !row.allowed;
      for (int32_t i = 0; !allowed && i < row.allowedCount; ++i) allowed = row.allowed[i] == k;
      if (allowed && SameName(design->layouts[k].name, name)) {
        *index = k;
        return b;
      }
    }
  }
  return -1;
}

// The first block of the layout whose first design row's chosen layout has
// a font of the name, with that font's index; -1 when none has.
int32_t BlockWithFont(LAYOUTSETSTR* set, int32_t layout, const char16_t* name, int32_t* index) {
  const int32_t blocks = std::min<int32_t>(stkBlockCount(set, layout), LAYOUT_MAX_BLOCKS);
  for (int32_t b = 0; b < blocks; ++b) {
    const BLOCKSTR* block = mfBlock(set, layout, b);
    const MFDESIGNSTR* design = mfBlockDesign(set, layout, b);
    if (!block || !block->rows || block->designCount <= 0 || !design) continue;
    const MFLAYOUTSTR* l = mfDesignLayoutAt(design, &block->rows[0].chosen);
    for (int32_t f = 0; l && l->fonts && f < l->fontCount; ++f)
      if (SameName(mfFontEntryName(&l->fonts[f]), name)) {
        *index = f;
        return b;
      }
  }
  return -1;
}

}  // namespace

void winSetDesignDefaultsSource(WINDESIGNDEFAULTSPROC source) { g_source = source; }

void winSetNoSelectionOnce(int32_t on) { g_noSelectionOnce = on ? 1 : 0; }

int32_t winTakeNoSelectionOnce() {
  const int32_t on = g_noSelectionOnce;
  g_noSelectionOnce = 0;
  return on;
}

int32_t winApplyDefaultDesignChoices(VIEWSTR* view, DOCUMENTSTR* document) {
  LAYOUTSETSTR* set = document ? document->layoutSet : nullptr;
  if (!view || !set || !g_source) return 0;
  WINDESIGNDEFAULTS remembered{};
  if (!g_source(&remembered)) return 0;
  // While the defaults go in, the background choice does not record them
  // again as the user's, and the text tool's check does not pick a target.
  const int32_t applying = set->applyingChoices;
  set->applyingChoices |= 0x1;
  bool applied = false;
  for (int32_t layout = 0; layout < set->layoutCount; ++layout) {
    view->layout = layout;
    view->design = 0;
    view->block = 0;
    if (Named(remembered.background)) {
      // Both sides of the layout's current design, in every linked block.
      for (int32_t side = 0; side < 2; ++side)
        if (mfSetBackground(view, set, side, remembered.background)) applied = true;
    }
    int32_t index = -1;
    if (Named(remembered.layout)) {
      const int32_t block = BlockWithLayout(set, layout, remembered.layout, &index);
      if (block >= 0) {
        view->block = block;
        if (mfApplyLayoutToLinked(set, document, view, nullptr, MFCMD_LAYOUT, index, remembered.layout) == MFPROP_DONE)
          applied = true;
      }
    }
    if (Named(remembered.font)) {
      const int32_t block = BlockWithFont(set, layout, remembered.font, &index);
      if (block >= 0) {
        view->block = block;
        if (mfApplyFontToLinked(set, document, view, nullptr, MFCMD_FONT, index, remembered.font) == MFPROP_DONE)
          applied = true;
      }
    }
  }
  view->layout = 0;
  view->block = 0;
  set->applyingChoices = applying;
  return applied ? 1 : 0;
}
