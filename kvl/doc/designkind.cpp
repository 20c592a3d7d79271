// The kind number of an adaptive design (its catalogue category value) and
// the document that holds its template objects: accessors of the design
// record that the block matching of the stocks and the adaptive designs
// read.
#include "doc/designfile.h"
#include "doc/services.h"

int32_t docDesignKind(MFDESIGNSTR* design) { return design ? design->category : 0; }

DOCUMENTSTR* docDesignTemplate(MFDESIGNSTR* design) { return design ? design->templateDoc : nullptr; }
