// Stand-ins for the adaptive-design file reader (listed in
// docs/placeholders.md): no design file is opened, so there is no design to
// ask about.
#include "doc/services.h"
#include "store/designfiles.h"

MFDESIGNSTR* docOpenDesignFile(const GXCHAR*, BLOCKDEFSTR*, int32_t) { return nullptr; }

void docReleaseDesignFile(MFDESIGNSTR*) {}

int32_t docDesignKind(MFDESIGNSTR*) { return 0; }

DOCUMENTSTR* docDesignTemplate(MFDESIGNSTR*) { return nullptr; }
