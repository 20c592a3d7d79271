// Fuzz target: a whole document read from bytes, twice: the sections below
// the layouts from a stream (head, directory, versioned data blocks, body
// with its tables, text and objects, embedded stocks, name), then the whole
// reader from a file as a document is opened (stock sections, layouts with
// their design rows, every repair), each freed again.
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "fuzztarget.h"
#include "gxmemman/stream.h"
#include "kvos/utf.h"
#include "doc/layoutset.h"
#include "store/docread.h"
#include "windows/docio.h"
#include "windows/docrec.h"
#include "doc/document.h"

namespace {

// One file per process, rewritten for every input.
const std::string& InputPath() {
  static const std::string path = [] {
    const char* base = getenv("TMPDIR");
    return std::string(base && *base ? base : "/tmp") + "/kvfuzz-document-" + std::to_string(getpid()) + ".kvd";
  }();
  return path;
}

}  // namespace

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

  FILE* f = fopen(InputPath().c_str(), "wb");
  if (!f) return 0;
  const bool written = fwrite(data, 1, size, f) == size;
  if (fclose(f) != 0 || !written) return 0;
  if (VIEWSTR* view = winLoadDocument(kvos::ToUtf16(InputPath()).c_str())) winFreeLoadedDocument(view);
  remove(InputPath().c_str());
  return 0;
}
