// Opening the adaptive designs a loaded document names and generating the
// rows that are out of date with them.
#include "windows/docdesigns.h"

#include <string>

#include "designs/designs.h"
#include "designs/generate.h"
#include "doc/designfile.h"
#include "doc/document.h"
#include "doc/layoutset.h"
#include "doc/view.h"
#include "gxmemman/pool.h"
#include "gxmemman/strings.h"
#include "stocks/catalog.h"
#include "stocks/layoutgeom.h"
#include "store/designfiles.h"
#include "windows/docstore.h"

namespace {

constexpr size_t kPathUnits = 260;

// The folder a document's design names are looked up in, ending in a
// separator: the design catalogue's, else the document's own.
std::u16string DesignFolder(const GXCHAR* documentPath) {
  const CATALOGSTR* designs = catCatalogue(4);
  if (designs && designs->folder[0]) {
    std::u16string folder = designs->folder;
    if (folder.back() != u'/') folder += u'/';
    return folder;
  }
  const std::u16string path = documentPath ? documentPath : u"";
  const size_t slash = path.find_last_of(u'/');
  return slash == std::u16string::npos ? u"./" : path.substr(0, slash + 1);
}

// The path of a design a block names, or empty when the name is not a
// plain file name or the path would not fit.
std::u16string DesignPath(const GXCHAR* name, const std::u16string& folder) {
  const std::u16string file = name ? name : u"";
  if (file.empty() || file == u"." || file == u".." || file.find_first_of(u"/\\") != std::u16string::npos)
    return {};
  const std::u16string path = folder + file;
  return path.size() > kPathUnits ? std::u16string() : path;
}

}  // namespace

int32_t winOpenNamedDesigns(DOCUMENTSTR* d, const GXCHAR* documentPath) {
  LAYOUTSETSTR* set = d ? d->layoutSet : nullptr;
  if (!set) return 0;
  const std::u16string folder = DesignFolder(documentPath);
  int32_t opened = 0;
  for (int32_t n = 0; n < set->layoutCount && n < LAYOUTSET_MAX_LAYOUTS; ++n)
    for (int32_t b = 0; b < stkBlockCount(set, n) && b < LAYOUT_MAX_BLOCKS; ++b) {
      BLOCKSTR* block = mfBlock(set, n, b);
      if (!block || !block->designFile[0] || (set->designs[n] && set->designs[n][b])) continue;
      const std::u16string path = DesignPath(block->designFile, folder);
      if (path.empty()) continue;
      if (!set->designs[n]) {
        set->designs[n] = static_cast<MFDESIGNSTR**>(vmAlloc(sizeof(MFDESIGNSTR*) * LAYOUT_MAX_BLOCKS, 1));
        if (!set->designs[n]) return opened;
      }
      set->designs[n][b] = docOpenDesignFile(path.c_str(), stkBlockDef(set, b, n), 0);
      if (set->designs[n][b]) ++opened;
    }
  return opened;
}

int32_t winGenerateLoadedRows(DOCUMENTSTR* d, VIEWSTR* view) {
  if (!d || !d->layoutSet || !view) return 0;
  const auto modified = d->modified;
  const int32_t failed = mfGenerateStaleRows(d->layoutSet, d, view);
  d->modified = modified;
  return failed < 0 ? 0 : failed;
}
