// Stand-ins for document-store services not built yet (listed in
// docs/placeholders.md). Each answers failure.
#include "doc/services.h"
#include "store/designfiles.h"

MFDESIGNSTR* docOpenDesignFile(const GXCHAR*, BLOCKDEFSTR*, int32_t) { return nullptr; }

int32_t docFindEmbeddedPicture(DOCUMENTSTR*, const GXPICSTR*, uint32_t*, uint32_t*) { return 0; }

int32_t docDesignKind(MFDESIGNSTR*) { return 0; }

DOCUMENTSTR* docDesignTemplate(MFDESIGNSTR*) { return nullptr; }
