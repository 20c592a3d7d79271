// Whether an object keeps out of the text's way (mf::ObjectEditable, whether
// the view may select and edit an object, is in cellobjects.cpp).
#include "doc/designrows.h"
#include "doc/document.h"
#include "doc/layoutset.h"
#include "doc/objects.h"
#include "designs/designs.h"
#include "designs/docservices.h"
#include "doc/view.h"

int32_t mf::ObjectMayMove(DOCUMENTSTR* document, const OBJECTSTR* object) {
  if (!object) return 0;
  // An object of a locked design stays where it is: no obstacle to text.
  LAYOUTSETSTR* set = document && document->documentKind == DOCKIND_LABEL ? document->layoutSet : nullptr;
  if (const BLOCKSTR* block = set ? mfBlock(set, object->layout, object->block) : nullptr)
    if (block->rows && object->design >= 0 && object->design < block->designCount &&
        block->rows[object->design].locked)
      return 0;
  // Otherwise whether it takes part in wrapping.
  return mfObjectWrapsToLabel(document, object);
}
