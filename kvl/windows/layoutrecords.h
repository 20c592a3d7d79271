// The fixed records of a document's layouts section as they lie on disk:
// the layout head, the sheet record and the part record. Each has one
// field list, a function template over the byte cursor (a gxle::Reader or
// a gxle::Writer, which share method names), used by both the section's
// writer and its reader. Sizes and offsets are worked out from the lists
// and pinned to the sizes the file format fixes.
#pragma once

#include <cstdint>
#include <type_traits>

#include "gxmemman/stream.h"
#include "windows/docstore.h"

// Layout head (12 bytes): three zero words, the number of blocks, the
// layout's paper-colour value and a zero word.
struct DOCLAYOUTHEADREC {
  uint16_t blocks;
  uint16_t paperColour;
};
template <typename C, typename R>
constexpr void docLayoutHeadFields(C& c, R& r) {
  c.skip(6);
  c.u16(&r.blocks);
  c.u16(&r.paperColour);
  c.skip(2);
}

// Sheet record (28 bytes; files before 2.193 end it before the part
// count).
struct DOCSHEETREC {
  uint16_t sides;                            // sides per label
  uint16_t sheets;                           // sheets per stock
  uint16_t filler[5] = {50, 100, 150, 200, 300};  // written so, ignored when read
  uint32_t pageWidth, pageHeight;            // design units
  uint16_t flags;                            // bit 0 landscape feed, bit 1 clipping type 2
  uint16_t blocks;
  uint16_t parts;
};
template <typename C, typename R>
constexpr void docSheetRecordFields(C& c, R& r) {
  c.u16(&r.sides);
  c.u16(&r.sheets);
  for (auto& v : r.filler) c.u16(&v);
  c.u32(&r.pageWidth);
  c.u32(&r.pageHeight);
  c.u16(&r.flags);
  c.u16(&r.blocks);
  c.u16(&r.parts);
}

// Part record: the part's first geometry, the file name of its block's
// adaptive design and what follows it. In UTF-16 files the name takes 128
// units (292 bytes in all); in 8-bit files 128 bytes of 8-bit text (164
// bytes). Older files end the record earlier (see the reader).
template <bool Wide>
struct DOCPARTREC {
  // flags, columns, rows, origin x and y, width, height, pitch x and y,
  // margin x and y
  int16_t geometry[11];
  std::conditional_t<Wide, uint16_t, uint8_t> design[128];  // zero-padded
  uint16_t chain;    // next chained item
  uint16_t owner;    // the block whose designs the part shows
  uint16_t leading;  // the leading value of that block
  uint16_t offsetX, offsetY;     // printer offsets
  uint16_t holeSize, holeBleed;  // centre hole
};
template <typename C, typename R>
constexpr void docPartRecordFields(C& c, R& r) {
  for (auto& v : r.geometry) c.i16(&v);
  for (auto& u : r.design) {
    if constexpr (sizeof u == 2) c.u16(&u);
    else c.u8(&u);
  }
  c.u16(&r.chain);
  c.u16(&r.owner);
  c.u16(&r.leading);
  c.u16(&r.offsetX);
  c.u16(&r.offsetY);
  c.u16(&r.holeSize);
  c.u16(&r.holeBleed);
}

// Walks a field list without data: the bytes it lays out and where a
// given field starts.
struct DocRecordProbe {
  const void* field = nullptr;
  uint32_t pos = 0;
  uint32_t at = UINT32_MAX;
  template <typename T>
  constexpr bool visit(const T* v) {
    if (v == field) at = pos;
    pos += sizeof(T);
    return true;
  }
  constexpr bool u8(const uint8_t* v) { return visit(v); }
  constexpr bool u16(const uint16_t* v) { return visit(v); }
  constexpr bool i16(const int16_t* v) { return visit(v); }
  constexpr bool u32(const uint32_t* v) { return visit(v); }
  constexpr bool skip(size_t n) {
    pos += static_cast<uint32_t>(n);
    return true;
  }
};
template <typename R>
using DocFieldList = void (*)(DocRecordProbe&, R&);
template <typename R>
constexpr uint32_t docRecordBytes(DocFieldList<R> fields) {
  R r{};
  DocRecordProbe c;
  fields(c, r);
  return c.pos;
}
// Offset of the byte just past `member`.
template <typename R, typename M>
constexpr uint32_t docFieldEnd(DocFieldList<R> fields, M R::*member) {
  R r{};
  DocRecordProbe c;
  c.field = &(r.*member);
  fields(c, r);
  return c.at + static_cast<uint32_t>(sizeof(M));
}

#define KVL_DOC_LIST(fn, R) (&fn<DocRecordProbe, R>)
// Offset just past a 16-bit field of the part record.
template <bool Wide>
constexpr uint32_t docPartFieldEnd(uint16_t DOCPARTREC<Wide>::*member) {
  return docFieldEnd(KVL_DOC_LIST(docPartRecordFields, DOCPARTREC<Wide>), member);
}
// Where the design-file name starts: behind the eleven geometry values.
template <bool Wide>
constexpr uint32_t docPartNameAt() {
  return docPartFieldEnd<Wide>(&DOCPARTREC<Wide>::chain) - 2 - sizeof(DOCPARTREC<Wide>::design);
}
static_assert(docRecordBytes(KVL_DOC_LIST(docLayoutHeadFields, DOCLAYOUTHEADREC)) == DOC_LAYOUT_HEAD);
static_assert(docRecordBytes(KVL_DOC_LIST(docSheetRecordFields, DOCSHEETREC)) == DOC_SHEET_RECORD);
static_assert(docRecordBytes(KVL_DOC_LIST(docPartRecordFields, DOCPARTREC<true>)) == DOC_PART_RECORD);
// The 8-bit form's name is half as long.
static_assert(docRecordBytes(KVL_DOC_LIST(docPartRecordFields, DOCPARTREC<false>)) == DOC_PART_RECORD - 128);
static_assert(docPartNameAt<true>() == 22 && docPartNameAt<false>() == 22);
