// Field lists of the paragraph and text-store records, each written once
// and used by the record's reader and its writer: a function template over
// the byte cursor (see fmtfields.h). The sizes are the PARA_*, STORE_* and
// LAYOUT_* constants of pararecords.h. The older store heads are read-only
// forms and keep their own code in the reader.
#pragma once

#include <cstdint>

#include "store/fmtfields.h"
#include "store/pararecords.h"
#include "text/textstore.h"

// Paragraph head, 14 bytes (older bodies: the first 12). The run count is
// held by the caller (0 when the runs are not written).
template <typename C>
void docParaHeadFields(C& c, DocFieldRecord<C, PARAGRAPHSTR>& p, DocFieldRecord<C, uint16_t>& runs) {
  c.u16(&p.flags);
  c.u16(&p.length);
  c.u16(&runs);
  c.u16(&p.paraFormat);
  c.u16(&p.sectionFormat);
  c.u16(&p.pageFormat);
  c.u16(&p.word2);
}

// Layout entry, 30 bytes (older bodies: 28, without the width). The
// ordinal of the entry's first paragraph (-1: none) is held by the caller.
template <typename C>
void docLayoutEntryFields(C& c, DocFieldRecord<C, LAYOUTENTRYSTR>& e, DocFieldRecord<C, int16_t>& ordinal,
                          bool withWidth) {
  c.i16(&ordinal);
  c.u16(&e.offset);
  c.u16(&e.format);
  c.u16(&e.line);
  c.u16(&e.pieceOffset);
  c.i16(&e.number);
  c.i16(&e.left);
  c.i16(&e.top);
  c.i16(&e.right);
  c.i16(&e.bottom);
  c.i16(&e.marginLeft);
  c.i16(&e.marginTop);
  c.i16(&e.marginRight);
  c.i16(&e.marginBottom);
  if (withWidth) c.i16(&e.width);
}

// Text-store head, 22 bytes.
struct DOCSTOREHEAD {
  uint16_t paragraphs;
  uint16_t entries;
  uint16_t flags;
  uint32_t layoutOffset;
  uint32_t tableOffset;  // the writer writes 0: no paragraph offset table
  uint16_t valueA;
  uint32_t secondCount;
  uint16_t valueB;
};
template <typename C>
void docStoreHeadFields(C& c, DocFieldRecord<C, DOCSTOREHEAD>& h) {
  c.u16(&h.paragraphs);
  c.u16(&h.entries);
  c.u16(&h.flags);
  c.u32(&h.layoutOffset);
  c.u32(&h.tableOffset);
  c.u16(&h.valueA);
  c.u32(&h.secondCount);
  c.u16(&h.valueB);
}
