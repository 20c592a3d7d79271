// Whether the view may select and edit an object.
#include "doc/objects.h"
#include "designs/designs.h"
#include "designs/docservices.h"
#include "doc/view.h"

namespace {
// The view lets second-layer objects be selected.
constexpr uint16_t kViewSecondLayer = 0x0800;
}  // namespace

int32_t mf::ObjectEditable(VIEWSTR* view, DOCUMENTSTR*, const OBJECTSTR* object) {
  if (!object) return 0;
  if ((object->flags & OF_SECOND_LAYER) && !(view && (view->optionFlags & kViewSecondLayer))) return 0;
  // Designs carry no lock yet: every other object may be edited.
  return 1;
}

int32_t mf::ObjectMayMove(DOCUMENTSTR* document, const OBJECTSTR* object) {
  // Designs carry no lock yet: what keeps an object out of the text's way
  // is only whether it takes part in wrapping.
  return mfObjectWrapsToLabel(document, object);
}
