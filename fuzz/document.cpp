// Fuzz target: a whole document read from bytes (head, directory,
// versioned data blocks, body with its tables, text and objects, embedded
// stocks, name), then freed.
#include <memory>

#include "fuzztarget.h"
#include "gxmemman/stream.h"
#include "doc/layoutset.h"
#include "store/docread.h"
#include "windows/docrec.h"
#include "doc/document.h"

KV_FUZZ_TARGET(document) {
  if (size > (1u << 22)) return 0;
  auto d = std::make_unique<DOCUMENTSTR>();
  if (!winCreateDocPools(d.get())) return 0;
  auto set = std::make_unique<LAYOUTSETSTR>();
  if (GXFILE s = gxOpenMem(data, static_cast<uint32_t>(size))) {
    docReadDocumentStream(d.get(), set.get(), s, u"", 1);
    gxClose(s);
  }
  docFreeDocumentContents(d.get(), set.get());
  winClearDocument(d.get());
  return 0;
}
