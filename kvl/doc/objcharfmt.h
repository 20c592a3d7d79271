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
// A change applied to a text effect: its colour makes the text fill
// solid, its font, weight and italic are taken, its size only when the
// effect's envelope is a single size entry. Returns 1.
int32_t objApplyCharChangeToEffect(VIEWSTR* view, OBJECTSTR* object, const CHARFMTSTR* change);
// A text effect's font (seen bit 1), text colour (2), weight and italic (8)
// and, for a single size entry, its size (4) folded into a summary: taken
// where the bit is not yet seen, marked mixed where it differs; bit 0x20
// is always set. Returns 1.
int32_t objGetEffectCharFormat(OBJECTSTR* object, CHARFMTSTR* summary, uint32_t* seen);

// The alignment of text effects and circular texts, in their own values
// (0 left or starting at the start angle, 1 centred, 2 right or ending at
// it): the object's alignment as it is drawn (other stored values read as
// the value they are drawn with), -1 for other objects. Setting it redraws
// the object (its cached bounds dropped) and answers 1 when it changed.
int32_t objGetOwnAlignment(const OBJECTSTR* object);
int32_t objSetOwnAlignment(VIEWSTR* view, OBJECTSTR* object, int32_t alignment);
