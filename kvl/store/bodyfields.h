// Field lists of the body's own records (head, directory entry, document
// flags, grid settings, field time stamp), each written once and used by the record's
// reader and its writer: a function template over the byte cursor (see
// fmtfields.h). Sizes: DOC_BODY_HEAD_SIZE (DOC_BODY_HEAD_SIZE_OLD up to
// the count), DOC_DIRENTRY_SIZE, DOC_BODY_FLAGS_SIZE, DOC_BODY_GRID_SIZE, DOC_BODY_FIELDTIME_SIZE.
#pragma once

#include <cstdint>

#include "store/body.h"
#include "store/docfile.h"
#include "store/fmtfields.h"
#include "store/frameattrs.h"
#include "doc/document.h"

inline constexpr uint32_t DOC_BODY_FLAGS_SIZE = 4;
inline constexpr uint32_t DOC_BODY_GRID_SIZE = 12;
inline constexpr uint32_t DOC_BODY_FIELDTIME_SIZE = 8;

// Body head, 16 bytes (bodies before major 8: the first 10).
template <typename C>
void docBodyHeadFields(C& c, DocFieldRecord<C, DOCBODYHDRSTR>& h) {
  c.u32(&h.magic);
  c.u16(&h.major);
  c.u16(&h.minor);
  c.u16(&h.count);
  c.u16(&h.encoding);
  c.u32(&h.reserved);
}

// Directory entry, 8 bytes: record type, length, stream offset.
template <typename C>
void docDirEntryFields(C& c, DocFieldRecord<C, DOCDIRENTRYSTR>& e) {
  c.u16(&e.type);
  c.u16(&e.length);
  c.u32(&e.offset);
}

// Type 13, document flags, 4 bytes: the flag word's low half, the state
// word.
struct DOCFLAGSREC {
  uint16_t flags;
  uint16_t state;
};

template <typename C>
void docFlagsFields(C& c, DocFieldRecord<C, DOCFLAGSREC>& f) {
  c.u16(&f.flags);
  c.u16(&f.state);
}

// Type 14, grid settings, 12 bytes: two steps, the snap switch, the grid
// view flag word's low byte, the distance, a reserved byte.
template <typename C>
void docGridFields(C& c, DocFieldRecord<C, DOCUMENTSTR>& d) {
  c.i32(&d.gridStepX);
  c.i32(&d.gridStepY);
  gxle::Stored<uint8_t>(c, &d.gridSnap);
  gxle::Stored<uint8_t>(c, &d.viewFlags);
  c.u8(&d.gridDistance);
  c.skip(1);
}

// Type 39, time of the last export, 8 bytes: the file time's two halves.
template <typename C>
void docFieldTimeFields(C& c, DocFieldRecord<C, DOCUMENTSTR>& d) {
  c.u32(&d.lastExportTime.dwLowDateTime);
  c.u32(&d.lastExportTime.dwHighDateTime);
}

// The container's head, DOC_HEAD_SIZE bytes: magic, the version header's
// offset, the file kind, the version.
template <typename C>
void docFileHeadFields(C& c, DocFieldRecord<C, DOCFILEHDRSTR>& h) {
  c.u32(&h.magic);
  c.u16(&h.versionOffset);
  c.u16(&h.kind);
  c.u16(&h.minor);
  c.u16(&h.major);
}

// The head of the preview section, DOC_PREVIEW_HEAD_BYTES: the packed
// bitmap's size and the compressed size; the zlib data follows.
struct DOCPREVIEWHEAD {
  uint32_t size;
  uint32_t packed;
};
inline constexpr uint32_t DOC_PREVIEW_HEAD_BYTES = 8;
template <typename C>
void docPreviewHeadFields(C& c, DocFieldRecord<C, DOCPREVIEWHEAD>& h) {
  c.u32(&h.size);
  c.u32(&h.packed);
}

// The container's version header, DOC_VERSION_SIZE bytes (files before
// major 8: the first DOC_VERSION_SIZE_OLD).
template <typename C>
void docVersionHeadFields(C& c, DocFieldRecord<C, DOCVERSIONSTR>& v) {
  c.u16(&v.major);
  c.u16(&v.minor);
  c.u16(&v.count);
  c.u16(&v.encoding);
  c.bytes(v.reserved, sizeof v.reserved);
}

// Type 19, the document's frame defaults, DOC_BODY_FRAME_DEFAULTS_SIZE
// bytes: the two margins and two insets, the four side lines, the side
// word, the shade, the eight frame words, and from
// DOC_BODY_FRAME_ATTRS_OFFSET the packed frame attributes. The lines and
// the shade live in the document's pools, the packed attributes are held by
// the caller.
inline constexpr uint32_t DOC_BODY_FRAME_ATTRS_OFFSET = 72;

inline constexpr uint32_t DOC_BODY_FRAME_HEAD_SIZE = 50;

// The start both forms of the record share (the older 68-byte form follows
// it with a packed 4-byte shade and seven frame words).
template <typename C>
void docFrameHeadFields(C& c, DocFieldRecord<C, DOCUMENTSTR>& d, BORDERLINESTR* const (&lines)[4]) {
  c.i32(&d.frameMargins[0]);
  c.i32(&d.frameMargins[1]);
  c.i32(&d.frameInsets[0]);
  c.i32(&d.frameInsets[1]);
  for (BORDERLINESTR* l : lines) docLineFields(c, *l);
  c.u16(&d.frameSideWord);
}

template <typename C>
void docFrameDefaultsFields(C& c, DocFieldRecord<C, DOCUMENTSTR>& d, BORDERLINESTR* const (&lines)[4],
                            SHADESTR* shade, DocFieldRecord<C, uint8_t> (&packed)[DOC_FRAMEATTR_PACKED_SIZE]) {
  docFrameHeadFields(c, d, lines);
  docShadeFields(c, *shade);
  for (auto& v : d.frameWords) c.u16(&v);
  c.bytes(packed, DOC_FRAMEATTR_PACKED_SIZE);
}
static_assert(DOC_BODY_FRAME_ATTRS_OFFSET + DOC_FRAMEATTR_PACKED_SIZE == DOC_BODY_FRAME_DEFAULTS_SIZE);
