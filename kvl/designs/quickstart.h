// The quick-start defaults of a block: the designs a new block gets from
// its stock's quick-start settings.
#pragma once

#include <cstdint>

struct VIEWSTR;
struct DOCUMENTSTR;
struct LAYOUTSETSTR;

// Gives blocks their quick-start stock (`mfApplyStockToLayout`): `block`
// -1 every block of the layout, `layout` -1 every layout of the set (the
// document's when `set` is null). With `stockRef` that stock is applied
// without a name (the type's default is not rewritten); without it each
// block takes the "ID" and "Name" remembered for its type, skipped when
// there is none or it names a stock embedded in a document. Without
// `force` a block with a stock reference of its own is left alone. 1 when
// any block took a stock.
int32_t mfApplyQuickStartDefaults(VIEWSTR* view, DOCUMENTSTR* document, LAYOUTSETSTR* set, const char16_t* stockRef,
                                  int32_t block, int32_t layout, int32_t force);
