// The design strip's field-name box (see fieldname.h).
#include "windows/fieldname.h"

#include "designs/designs.h"
#include "doc/designfile.h"
#include "doc/layoutset.h"
#include "doc/view.h"
#include "gxmemman/strings.h"
#include "stocks/layoutgeom.h"
#include "windows/docrec.h"
#include "windows/docwindow.h"

namespace {

constexpr uint32_t kMotiflexObject = 1322, kUserObject = 1317;

// One buffer serves every window: the pointer from winFieldNameText stays the same, and the next
// update overwrites the text behind it.
char16_t g_text[WIN_FIELD_NAME_CHARS];

void Show(const char16_t* text) { gxCopyString(g_text, text ? text : u"", WIN_FIELD_NAME_CHARS); }

}  // namespace

const char16_t* winFieldNameText() { return g_text; }

void winUpdateFieldName(HWND viewWindow, VIEWSTR* v) {
  DOCWINSTR* r = winGetDocWin(viewWindow);
  LAYOUTSETSTR* set = r ? r->layoutSet : nullptr;
  // The order matters: layout is range-checked before stkBlockCount takes it, and both indexes
  // before they reach mfBlock and the designs lookup below.
  if (!v || !set || v->layout < 0 || v->layout >= set->layoutCount || v->block < 0 ||
      v->block >= stkBlockCount(set, v->layout) || !mfBlock(set, v->layout, v->block)) {
    Show(nullptr);
    return;
  }
  if (v->field == 0 || v->field == -1) {
    char16_t text[WIN_FIELD_NAME_CHARS];
    const int32_t n = gxLoadString(gxGetAppRes(), v->field == 0 ? kMotiflexObject : kUserObject, text,
                                   WIN_FIELD_NAME_CHARS);
    Show(n > 0 ? text : nullptr);
    return;
  }
  const MFDESIGNSTR* design = set->designs[v->layout] ? set->designs[v->layout][v->block] : nullptr;
  // Field numbers start at 1 but the array at 0: with fieldCount 3, field 3 reads fields[2], while
  // 4, -2 or a block without a design empties the box.
  if (v->field >= 1 && design && design->fields && v->field <= design->fieldCount)
    Show(design->fields[v->field - 1].name);
  else
    Show(nullptr);
}
