// The text frame the print benchmarks put on the sample's first disc design:
// one paragraph of 10-point text below the centre hole, which may carry
// merge fields so that every printed label differs.
#pragma once

#include <cstdint>
#include <string>

#include "canvas/objtypes.h"
#include "doc/document.h"
#include "sampleproject.h"
#include "store/frameattrs.h"

namespace benchframe {

// A merge-field element naming `column` of the data source.
inline std::u16string MergeField(int32_t column) {
  constexpr char16_t capacity = 24;
  std::u16string e = {3, capacity + 6, 0, 6, capacity, 0x8001, 1, static_cast<char16_t>(column), 0};
  e.append(capacity, u'\0');
  e += std::u16string{255, capacity + 6, 3};
  return e;
}

// A 3400 x 300 frame at (7700, 10300) holding `text` in a copy of the
// document's first character format at 10 points, linked to `page`.
inline bool AddMergeFrame(DOCUMENTSTR* d, const std::u16string& text, int32_t page) {
  if (d->charFormats.count <= 0) return false;
  CHARFMTSTR* format = sampleproject::AppendEntry(d, d->charFormats);
  auto* frame = format ? static_cast<TEXTFRAMESTR*>(objAllocate(d, OBJ_TEXTFRAME)) : nullptr;
  if (frame) frame->store = sampleobjects::NewStore(d, TS_KIND_FRAME, frame);
  if (!frame || !frame->store) return false;
  *format = d->charFormats.entries[0];
  format->size = 200;
  const char16_t start[] = {TC_FORMAT, 0, static_cast<char16_t>(d->charFormats.count - 1), 0, TC_FORMAT};
  PARAGRAPHSTR* p = sampleproject::Paragraph(d, std::u16string(start, 5) + text);
  PARAGRAPHSTR* end = sampleproject::Paragraph(d, u"");
  if (!p || !end) return false;
  frame->content = OBJROTRECT{0, 0, 3400, 300};
  winInitFrameSpec(&frame->attrs);
  docConvertShade(d, &frame->attrs.shade1);
  docFreeParagraphChain(d, frame->store->first);
  p->next = end;
  end->previous = p;
  end->sequence = 1;
  frame->store->first = p;
  LAYOUTENTRYSTR& area = frame->store->layout[0];
  area.paragraph = p;
  area.right = static_cast<int16_t>(area.left + 3400);
  area.bottom = static_cast<int16_t>(area.top + 300);
  area.width = 3400;
  frame->layout = frame->block = frame->design = 0;
  frame->x = 7700;
  frame->y = 10300;
  frame->width = 3400;
  frame->height = 300;
  return objLinkToPage(d, frame, nullptr, page, 0) == 1;
}

}  // namespace benchframe
