// The template catalogues' look into a template file: the file is opened
// into a scratch document without a window, as a design is opened, and
// the category, the first layout's stock offset and whether a body was
// read are taken from it before the document is freed again.
#include "doc/document.h"
#include "doc/layoutset.h"
#include "gxmemman/strings.h"
#include "windows/docio.h"
#include "windows/docrec.h"
#include "windows/docservices.h"
#include "windows/docstore.h"

namespace win {

int32_t PeekTemplateFile(const GXCHAR* path, GXCHAR* category, int32_t units, uint32_t* stockOffset,
                         int32_t* hasDesigns) {
  if (category && units > 0) category[0] = 0;
  if (stockOffset) *stockOffset = 0;
  if (hasDesigns) *hasDesigns = 0;
  if (!path || !path[0]) return 0;
  const WINPAGEDEF page{0, 0, 26400, 26400, 0, 0, 0, 0};
  DOCUMENTSTR* d = winNewDocument(&page);
  if (!d) return 0;
  d->showPlaylistValues = 1;
  VIEWSTR* view = winNewView(nullptr, d);
  if (!view) {
    winFreeDocument(d);
    return 0;
  }
  DOCLOADSTR q{};
  q.document = d;
  q.view = view;
  q.path = path;
  q.closeAfterLoad = 1;
  q.quiet = 1;  // a catalogue build asks nothing
  const int32_t ok = docOpenFile(&q);
  if (ok) {
    const LAYOUTSETSTR* set = d->layoutSet;
    if (set && set->name && category && units > 0) gxCopyString(category, set->name, units);
    if (set && set->layoutCount > 0 && stockOffset) *stockOffset = set->stockOffset[0];
    if (hasDesigns) *hasDesigns = q.noBody ? 0 : 1;
  }
  // Frees the view, the layout set with its design links, and the document.
  winFreeLoadedDocument(view);
  return ok ? 1 : 0;
}

}  // namespace win
