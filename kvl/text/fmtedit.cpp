// Rewriting a paragraph's text with its references kept.
#include "text/fmtedit.h"

#include <algorithm>
#include <cstring>

#include "doc/document.h"
#include "doc/services.h"
#include "doc/view.h"
#include "text/layout.h"

// Swaps in the new text first, then walks the layout entries, resume position and view selections,
// passing each offset through one remap; the layout machine is reset instead. With a null store
// only the paragraph itself changes.
int32_t txtReplaceParagraphText(TEXTSTORESTR* store, PARAGRAPHSTR* p, const GXCHAR* units, uint32_t n,
                                const uint32_t* map) {
  if (!p || (n && !units) || !map || n > 0xFFFF) return 0;
  // Taken before the length is overwritten, because map is indexed by old offsets.
  const uint32_t old = p->length;
  if (!docSetParaLength(p, n) || !p->text) return 0;
  if (n) std::memcpy(p->text, units, n * sizeof(GXCHAR));
  p->text[n] = 0;
  p->length = static_cast<uint16_t>(n);
  p->runCount = 0;
  p->flags |= PF_NEW_MARKS;
  auto remap = [&](uint16_t offset) {
    // Both clamps matter: with old 5 and n 3, offset 9 reads map[5], and a 7 found there becomes
    // 3.
    const uint32_t k = std::min<uint32_t>(offset, old);
    return static_cast<uint16_t>(std::min<uint32_t>(map[k], n));
  };
  if (!store) return 1;
  // No early exit, since several entries may refer to the same paragraph.
  for (uint32_t k = 0; store->layout && k < store->entryCount; ++k) {
    LAYOUTENTRYSTR& e = store->layout[k];
    if (e.paragraph != p) continue;
    e.offset = remap(e.offset);
    e.line = 0;
    e.pieceOffset = 0;
  }
  if (store->resume.paragraph == p) {
    store->resume.offset = remap(store->resume.offset);
    store->resume.line = 0;
    store->resume.pieceOffset = 0;
  }
  DOCUMENTSTR* d = store->document;
  for (VIEWSTR* v = d ? d->firstView : nullptr; v; v = v->nextOfDocument) {
    for (SELENDSTR& end : v->selEnds) {
      if (end.position.paragraph != p) continue;
      end.position.offset = remap(end.position.offset);
      end.position.line = 0;
      end.position.pieceOffset = 0;
      end.state = 0;
    }
  }
  LAYOUTSTATESTR* st = txtLayoutState();
  if (st->store == store) st->store = nullptr;
  // Either position in this paragraph clears both.
  if (st->cur.pos.paragraph == p || st->snap.pos.paragraph == p) {
    st->cur.pos = TEXTPOSSTR{};
    st->snap.pos = TEXTPOSSTR{};
  }
  return 1;
}
