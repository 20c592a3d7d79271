// The quick-start defaults of a block: the designs a new block gets from
// its stock's quick-start settings.
#pragma once

#include <cstdint>

struct VIEWSTR;
struct DOCUMENTSTR;
struct LAYOUTSETSTR;

// Applies the quick-start defaults of `block` (its index in the document's
// layout set, -1 every block of the layout; `layout` -1 = the current
// layout); `stockRef` is the stock reference the layout was made from (null
// when the stock carries its own quick-start setting or none is known);
// `replace` non-zero replaces the block's designs. 1 when applied.
int32_t mfApplyQuickStartDefaults(VIEWSTR* view, DOCUMENTSTR* document, LAYOUTSETSTR* set, const char16_t* stockRef,
                                  int32_t block, int32_t layout, int32_t replace);
