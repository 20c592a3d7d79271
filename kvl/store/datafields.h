// Field lists of the merge-source, record-selection and counter records,
// each written once and used by the record's reader and its writer: a
// function template over the byte cursor (see fmtfields.h). Sizes are the
// DOC_* constants of datarecords.h.
#pragma once

#include <cstdint>

#include "data/counters.h"
#include "gxmemman/strings.h"
#include "gxmemman/stream.h"
#include "store/datarecords.h"
#include "store/fmtfields.h"

inline constexpr uint32_t DOC_MERGE_SOURCE_HEAD_SIZE = 4;
inline constexpr uint32_t DOC_SELECTION_HEAD_SIZE = 6;
inline constexpr uint32_t DOC_SELECTION_ENTRY_SIZE = 4;
// Units of a counter's text fields on disk, terminator included.
inline constexpr uint32_t DOC_COUNTER_TEXT_UNITS = 32;

// Head of the merge source (type 9): driver, preview record number; the
// source text follows.
struct DOCMERGESOURCEHEAD {
  uint16_t driver;
  uint16_t preview;
};

template <typename C>
void docMergeSourceHeadFields(C& c, DocFieldRecord<C, DOCMERGESOURCEHEAD>& h) {
  c.u16(&h.driver);
  c.u16(&h.preview);
}

// Head of the record selection (type 40): the only-listed switch, the
// count; count 32-bit record numbers follow.
struct DOCSELECTIONHEAD {
  uint16_t onlyListed;
  uint32_t count;
};

template <typename C>
void docSelectionHeadFields(C& c, DocFieldRecord<C, DOCSELECTIONHEAD>& h) {
  c.u16(&h.onlyListed);
  c.u32(&h.count);
}

// A 32-unit text field: written as the text cut to 31 units and zeros;
// read from 32 UTF-16 units (wide) or 32 bytes of the 8-bit code page into
// a buffer of DOC_COUNTER_TEXT_UNITS, always terminated.
inline void docText32Field(gxle::Writer& w, const GXCHAR* text, bool) {
  uint32_t n = 0;
  while (text && n < DOC_COUNTER_TEXT_UNITS - 1 && text[n]) ++n;
  w.units(text, n);
  w.zeros(2 * (DOC_COUNTER_TEXT_UNITS - n));
}
inline void docText32Field(gxle::Reader& r, GXCHAR* out, bool wide) {
  if (wide) {
    r.units(out, DOC_COUNTER_TEXT_UNITS);
  } else {
    char bytes[DOC_COUNTER_TEXT_UNITS + 1] = {};
    r.bytes(bytes, DOC_COUNTER_TEXT_UNITS);
    gxConvertSTRtoGXSTR(out, bytes, DOC_COUNTER_TEXT_UNITS);
  }
  out[DOC_COUNTER_TEXT_UNITS - 1] = 0;
}

// The four values of a counter as the 32-bit fields of its record hold
// them (the full values go into a versioned block behind the record).
struct DOCCOUNTERVALUES {
  int32_t current, start, step, limit;
};

// A counter (type 38), DOC_COUNTER_RECORD_SIZE bytes (an 8-bit body:
// DOC_COUNTER_RECORD_SIZE_ANSI): flags, the four values, name, trigger.
template <typename C>
void docCounterFields(C& c, DocFieldRecord<C, COUNTERSTR>& k, DocFieldRecord<C, DOCCOUNTERVALUES>& v, bool wide) {
  c.u32(&k.flags);
  c.i32(&v.current);
  c.i32(&v.start);
  c.i32(&v.step);
  c.i32(&v.limit);
  docText32Field(c, k.name, wide);
  docText32Field(c, k.trigger, wide);
}

// The full values of a counter in the versioned block, 32 bytes.
inline constexpr uint32_t DOC_COUNTER_FULL_SIZE = 32;

template <typename C>
void docCounterFullFields(C& c, DocFieldRecord<C, COUNTERSTR>& k) {
  gxle::Stored<uint64_t>(c, &k.current);
  gxle::Stored<uint64_t>(c, &k.start);
  gxle::Stored<uint64_t>(c, &k.step);
  gxle::Stored<uint64_t>(c, &k.limit);
}
