// Character formats of design objects that keep a format of their own
// rather than a text store: the services the text engine's formatting of
// the selection calls in the canvas (canvas/circtext.cpp).
#pragma once

#include <cstdint>

struct DOCUMENTSTR;
struct VIEWSTR;
struct OBJECTSTR;
struct CHARFMTSTR;

// A change applied to a circular text: 1, or 0 when its format cannot be
// interned.
int32_t objApplyCharChangeToCircText(VIEWSTR* view, OBJECTSTR* object, const CHARFMTSTR* change);
// The circular text's format merged into a summary (asSummary 1) or copied
// (0). 0 when the object has no format in the document's table.
int32_t objGetCircTextCharFormat(DOCUMENTSTR* document, OBJECTSTR* object, CHARFMTSTR* out, int32_t asSummary);
