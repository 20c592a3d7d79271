// Whether an object keeps out of the text's way (mf::ObjectEditable, whether
// the view may select and edit an object, is in cellobjects.cpp).
#include "doc/objects.h"
#include "designs/designs.h"
#include "designs/docservices.h"
#include "doc/view.h"

int32_t mf::ObjectMayMove(DOCUMENTSTR* document, const OBJECTSTR* object) {
  // Designs carry no lock yet: what keeps an object out of the text's way
  // is only whether it takes part in wrapping.
  return mfObjectWrapsToLabel(document, object);
}
