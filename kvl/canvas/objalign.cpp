// The alignment that text effects and circular texts keep in their own
// records, read and set for the paragraph alignment commands.
#include <algorithm>

#include "canvas/circtext.h"
#include "canvas/objservices.h"
#include "canvas/objtypes.h"
#include "doc/objcharfmt.h"
#include "doc/objtypes.h"
#include "doc/view.h"

int32_t objGetOwnAlignment(const OBJECTSTR* o) {
  if (!o) return -1;
  // Values other than the three the dialogs offer (damaged or older
  // files) read as they are drawn: an effect's envelopes take the low
  // three bits, whose values past 2 lay the text out as 2; a ring starts
  // its text at the start angle for 0, centres it for 1 and ends it there
  // for any other value.
  if (o->type == OBJ_TEXTEFFECT) return std::min<int32_t>(static_cast<const TEXTEFFECTSTR*>(o)->alignment & 7, 2);
  if (o->type == OBJ_CIRCTEXT) {
    CIRCFIELDS f;
    objGetCircFields(static_cast<const CIRCTEXTSTR*>(o), &f);
    return f.alignment == 0 || f.alignment == 1 ? f.alignment : 2;
  }
  return -1;
}

int32_t objSetOwnAlignment(VIEWSTR* view, OBJECTSTR* o, int32_t alignment) {
  if (!o || alignment < 0 || alignment > 2) return 0;
  if (o->type == OBJ_TEXTEFFECT) {
    auto* e = static_cast<TEXTEFFECTSTR*>(o);
    if (e->alignment == alignment) return 0;
    if (view) viewInvalidateObject(view, o);
    e->alignment = static_cast<uint8_t>(alignment);
    objDropEffectBounds(view ? view->document : nullptr, o);
  } else if (o->type == OBJ_CIRCTEXT) {
    auto* c = static_cast<CIRCTEXTSTR*>(o);
    CIRCFIELDS f;
    objGetCircFields(c, &f);
    if (f.alignment == alignment) return 0;
    if (view) viewInvalidateObject(view, o);
    f.alignment = alignment;
    objSetCircFields(c, &f);
  } else {
    return 0;
  }
  if (view) viewInvalidateObject(view, o);
  return 1;
}
