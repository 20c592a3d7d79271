// A text frame holding one paragraph of text, put on a label of the sample
// (layout 0, block 0; design 0 on page 0 unless asked otherwise) in front of
// the page's other objects, as a frame drawn on that label is.
#pragma once

#include <cstdint>
#include <string>

#include "canvas/objtypes.h"
#include "doc/document.h"
#include "store/frameattrs.h"
#include "windows/tests/sampleproject.h"

// A merge field element naming a column (the sample generator's form).
inline std::u16string MergeFieldElement(int32_t column) { return sampleproject::MergeField(column); }

inline bool AddLabelTextFrame(DOCUMENTSTR* d, const std::u16string& text, int32_t x, int32_t y, int32_t w,
                              int32_t h, int32_t design = 0, int32_t page = 0) {
  auto* frame = static_cast<TEXTFRAMESTR*>(objAllocate(d, OBJ_TEXTFRAME));
  if (!frame) return false;
  frame->store = sampleobjects::NewStore(d, TS_KIND_FRAME, frame);
  if (!frame->store) return false;
  frame->content = OBJROTRECT{0, 0, w, h};
  winInitFrameSpec(&frame->attrs);
  docConvertShade(d, &frame->attrs.shade1);
  PARAGRAPHSTR* p = sampleproject::Paragraph(d, text);
  PARAGRAPHSTR* end = sampleproject::Paragraph(d, u"");
  if (!p || !end) return false;
  docFreeParagraphChain(d, frame->store->first);
  p->next = end;
  end->previous = p;
  end->sequence = 1;
  frame->store->first = p;
  LAYOUTENTRYSTR& area = frame->store->layout[0];
  area.paragraph = p;
  area.right = static_cast<int16_t>(area.left + w);
  area.bottom = static_cast<int16_t>(area.top + h);
  area.width = w;
  frame->layout = 0;
  frame->design = design;
  frame->block = 0;
  frame->x = x;
  frame->y = y;
  frame->width = w;
  frame->height = h;
  return objLinkToPage(d, frame, nullptr, page, 0) == 1;
}
