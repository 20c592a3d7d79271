// Text stores owned by objects.
#include "text/framestore.h"

#include "doc/canvasservices.h"
#include "doc/objtypes.h"
#include "doc/services.h"
#include "gxmemman/pool.h"
#include "text/textstore.h"
#include "doc/document.h"
#include "text/layout.h"
#include "text/tablelayout.h"

#include <algorithm>

void txtFreeStore(TEXTSTORESTR* store) {
  if (!store) return;
  txtDequeueStore(store);
  // A store's own section format (a frame's columns, kept on its first
  // paragraph without a section start) goes with it. Copies of the store
  // take a format of their own; the copies undo steps keep name the
  // original's and give up the name before they are freed.
  if (const PARAGRAPHSTR* first = store->first;
      first && !(first->flags & (PF_SECTION | PF_PAGE_FORMAT)) && first->sectionFormat != 0)
    rulerReleaseSectionFmt(store->document, first->sectionFormat);
  // The layout machine forgets a store it was last loaded with, so that
  // no later dequeue or load looks at the freed record.
  LAYOUTSTATESTR* st = txtLayoutState();
  if (st->store == store) st->store = nullptr;
  docFreeParagraphChain(store->document, store->first);
  docFreeParagraphChain(store->document, store->second);
  vmFree(store->layout);
  vmFree(store);
}

void txtFreeFrameStore(DOCUMENTSTR*, OBJECTSTR* frame) {
  auto* f = static_cast<TEXTFRAMESTR*>(frame);
  if (f->entry == 0) txtFreeStore(f->store);
  f->store = nullptr;
}

namespace {

int16_t Clamp16(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, -0x8000, 0x7FFF)); }

}  // namespace

int32_t txtPlaceFrameText(OBJECTSTR* frame, int32_t) {
  if (!frame || frame->type != OBJ_TEXTFRAME) return 0;
  auto* f = static_cast<TEXTFRAMESTR*>(frame);
  TEXTSTORESTR* s = f->store;
  if (!s || !s->layout || f->entry < 0 || f->entry >= s->entryCount) return 0;
  f->fitStartSize = 0x7FFFFFFF;
  f->fitStartPos = 0x7FFFFFFF;
  // The text width: the width limit while the width follows the text.
  int32_t width = f->content.width;
  if ((f->widthMode & 7) && f->attrWords[1]) width = f->attrWords[1];
  // The area height by the height fitting.
  int64_t height = f->content.height;
  int32_t topMargin = f->insets[1];
  const int32_t heightLimit = f->attrWords[3];
  if ((f->heightMode & 7) == 0) {
    const int32_t align = (s->flags & TS_VALIGN) >> 11;
    if (align == 3) {
      // Room for lines spread over the height.
      height = 2 * int64_t{f->content.height} - f->insets[1] - f->insets[3];
    } else if ((align == 1 || align == 2) && s->first && s->first->runCount > 0 && s->first->runs) {
      // Keep the offset the last alignment left above the first line.
      const int32_t firstTop = s->first->runs[0].top;
      height += firstTop - f->insets[1];
      topMargin = firstTop;
    }
  } else if (heightLimit == 0) {
    if (frame->flags & (OF_TYPE_1000 | OF_TYPE_2000)) {
      // The height follows the page the frame stands on.
      DOCUMENTSTR* d = s->document;
      TEXTSTORESTR* main = d ? d->mainText : nullptr;
      if (main && main->layout && frame->page >= 0 && frame->page < main->entryCount) {
        const LAYOUTENTRYSTR& e = main->layout[frame->page];
        if (frame->flags & OF_TYPE_1000)
          height = int64_t{e.marginTop} - frame->y - frame->marginTop;
        else
          height = int64_t{frame->y} - e.bottom + e.marginBottom + frame->height - frame->marginBottom;
        height = std::max<int64_t>(height, 1);
      }
    }
  } else {
    height = heightLimit;
  }
  int32_t x = frame->x + f->content.x, y = frame->y + f->content.y;
  txtStoreOrigin(s, &x, &y);
  LAYOUTENTRYSTR& e = s->layout[f->entry];
  e.number = Clamp16(frame->page);
  e.width = Clamp16(width);
  e.left = Clamp16(x);
  e.top = Clamp16(y);
  e.right = Clamp16(int64_t{x} + f->content.width);
  e.bottom = Clamp16(int64_t{y} + height);
  e.marginLeft = f->insets[0];
  e.marginTop = Clamp16(topMargin);
  e.marginRight = f->insets[2];
  e.marginBottom = f->insets[3];
  s->extraAdvance = 0;
  txtInvalidateFrom(s, nullptr, 0x4000);
  viaCanvas::objRelayoutInlineObjects(s);
  return 1;
}

int32_t txtStoreIsPlainFlow(const TEXTSTORESTR* store) {
  if (!store) return 0;
  const int32_t kind = store->flags & TS_KIND;
  if (kind == TS_KIND_MAIN) return 1;
  if (kind != TS_KIND_FRAME) return 0;
  const auto* o = static_cast<const OBJECTSTR*>(store->owner);
  if (!o || o->type != OBJ_TEXTFRAME) return 1;  // no frame to lock it
  const auto* f = static_cast<const TEXTFRAMESTR*>(o);
  return f->locks[0] == 0 && f->locks[1] == 0 ? 1 : 0;
}
