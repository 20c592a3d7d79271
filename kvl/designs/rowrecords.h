// The fixed records of the stored design rows: the row head, a side's side
// and collage records, the picture values painting fills, the field head,
// object links and overrides. Each record's fields are listed once, as a
// function template over the byte cursor: the writer runs the list with a
// gxle::Writer, the reader with a gxle::Reader, and the sizes below come
// from the same lists. Values that only some file versions store are taken
// by the reader after the list has run.
#pragma once

#include <cstddef>
#include <cstdint>

#include "doc/designrows.h"
#include "gxmemman/stream.h"

// Walks a field list without any bytes: counts the record's size and notes
// the offset at which one chosen field is visited.
struct MfFieldProbe {
  const void* field = nullptr;
  uint32_t pos = 0;
  uint32_t at = UINT32_MAX;
  constexpr bool visit(const void* f, size_t n) {
    if (f == field) at = pos;
    pos += static_cast<uint32_t>(n);
    return true;
  }
  constexpr bool u8(const uint8_t* v) { return visit(v, 1); }
  constexpr bool u16(const uint16_t* v) { return visit(v, 2); }
  constexpr bool i16(const int16_t* v) { return visit(v, 2); }
  constexpr bool u32(const uint32_t* v) { return visit(v, 4); }
  constexpr bool i32(const int32_t* v) { return visit(v, 4); }
  constexpr bool bytes(const void* v, size_t n) { return visit(v, n); }
  constexpr bool skip(size_t n) {
    pos += static_cast<uint32_t>(n);
    return true;
  }
};

// --- row head ---

struct MFROWHEADREC {
  uint16_t layout, accent, font, size, colour;  // the chosen indexes
  uint16_t flags;
  uint16_t unnamed;     // the row's unnamed value, low 16 bits
  uint16_t attached;    // attached-item identifiers after the front side
  uint16_t playlist;    // -1 as 0xFFFF (files from 3.198 on)
  uint16_t wrapMargin;  // low 16 bits (files from 3.195 on)
  uint16_t restored;    // restored from a variation (files from 3.191 on)
};
template <typename C, typename R>
constexpr void mfRowHeadFields(C& c, R& h) {
  c.u16(&h.layout);
  c.u16(&h.accent);
  c.u16(&h.font);
  c.u16(&h.size);
  c.u16(&h.colour);
  c.u16(&h.flags);
  c.skip(10);
  c.u16(&h.unnamed);
  c.u16(&h.attached);
  c.u16(&h.playlist);
  c.u16(&h.wrapMargin);
  c.u16(&h.restored);
}

// --- side record ---

// The area after the placement word held the 8-bit name of an embedded
// picture in older files: 256 bytes, 128 in files of 8-bit text.
enum : uint32_t { MF_SIDE_NAME_BYTES = 256, MF_SIDE_NAME_BYTES_8BIT = 128 };

struct MFSIDEREC {
  uint16_t flags;
  uint16_t placement;  // without the natural-size bit
  uint8_t name[MF_SIDE_NAME_BYTES];
  uint16_t percent;    // zoom (modes 0 and 3) or scale
  uint8_t fill[6];     // colour fill
  uint32_t size;       // bytes of the picture's data
  uint16_t brightness;
  uint32_t position;   // of an embedded picture's data in the file, else 0
  uint32_t offsetX, offsetY;
};
// The list, for a name area of `nameBytes`.
template <typename C, typename R>
constexpr void mfSideRecordFieldsWith(C& c, R& r, uint32_t nameBytes) {
  c.u16(&r.flags);
  c.u16(&r.placement);
  c.bytes(r.name, nameBytes);
  c.u16(&r.percent);
  c.bytes(r.fill, sizeof r.fill);
  c.u32(&r.size);
  c.u16(&r.brightness);
  c.u32(&r.position);
  c.u32(&r.offsetX);
  c.u32(&r.offsetY);
}
template <typename C, typename R>
constexpr void mfSideRecordFields(C& c, R& r) {
  mfSideRecordFieldsWith(c, r, MF_SIDE_NAME_BYTES);
}
// Files of 8-bit text: the same record with the shorter name area.
template <typename C, typename R>
constexpr void mfSideRecord8BitFields(C& c, R& r) {
  mfSideRecordFieldsWith(c, r, MF_SIDE_NAME_BYTES_8BIT);
}

// --- collage record (all zero without a collage) ---

struct MFCOLLAGEREC {
  uint32_t colour;
  uint16_t columns, rows, spacing;
  uint32_t options;
  uint16_t present;  // 1
};
template <typename C, typename R>
constexpr void mfCollageFields(C& c, R& r) {
  c.u32(&r.colour);
  c.u16(&r.columns);
  c.u16(&r.rows);
  c.u16(&r.spacing);
  c.u32(&r.options);
  c.u16(&r.present);
}

// --- the two values painting fills in an embedded picture's record ---

struct MFPICVALUESREC {
  uint32_t first, second;
};
template <typename C, typename R>
constexpr void mfPictureValuesFields(C& c, R& r) {
  c.u32(&r.first);
  c.u32(&r.second);
}

// --- field head (the name follows) ---

struct MFFIELDHEADREC {
  uint16_t kind;
  uint16_t flags;
  uint16_t noValue;  // 0xFFFF without a value, else 0
  uint32_t length;   // of the whole record, head included
  uint16_t frameWidth, frameHeight;
  uint16_t formatIndex;
  uint16_t nameUnits;  // name with its terminator
  uint8_t nameUnitsNarrow;  // the same in files of 8-bit text
};
template <typename C, typename R>
constexpr void mfFieldHeadFields(C& c, R& h) {
  c.u16(&h.kind);
  c.u16(&h.flags);
  c.u16(&h.noValue);
  c.u32(&h.length);
  c.u16(&h.frameWidth);
  c.u16(&h.frameHeight);
  c.u16(&h.formatIndex);
  c.u16(&h.nameUnits);
}
// Files of 8-bit text end the head with a one-byte name count.
template <typename C, typename R>
constexpr void mfFieldHeadNarrowFields(C& c, R& h) {
  c.u16(&h.kind);
  c.u16(&h.flags);
  c.u16(&h.noValue);
  c.u32(&h.length);
  c.u16(&h.frameWidth);
  c.u16(&h.frameHeight);
  c.u16(&h.formatIndex);
  c.u8(&h.nameUnitsNarrow);
}

// --- object links ---

// A link's id and object type; id 0 with type -1 ends a run.
struct MFLINKHEADREC {
  int32_t id, type;
};
template <typename C, typename R>
constexpr void mfLinkHeadFields(C& c, R& h) {
  c.i32(&h.id);
  c.i32(&h.type);
}

// The values a link state stores after its head, by object type: how many
// 32-bit values, which of them hold 16-bit quantities (stored
// sign-extended), and where a text frame's auto-size word and a group's two
// bytes lie among them. Types without values of their own store none.
struct MFLINKFORM {
  int32_t values;
  int32_t shortFrom, shortTo;  // values [from, to) are 16-bit
  int32_t autoSizeAfter;       // text frames: the u16 follows this many values
  int32_t groupBytesAfter;     // groups: the two bytes follow this many values
};
constexpr MFLINKFORM mfLinkForm(int32_t type) {
  switch (type) {
    case 1: return {17, 5, 13, 13, -1};
    case 7: return {13, 1, 9, -1, 11};
    case 8: return {17, 5, 17, -1, -1};
    case 12: return {12, 4, 12, -1, -1};
    default: return {0, 0, 0, -1, -1};
  }
}

// One state of a link: its head (position, size, flags, deleted mark), then
// the values of its type.
template <typename C, typename S>
constexpr void mfLinkStateFields(C& c, S& s, int32_t type) {
  c.i32(&s.x);
  c.i32(&s.y);
  c.i32(&s.width);
  c.i32(&s.height);
  c.i32(&s.flags);
  c.i16(&s.deleted);
  const MFLINKFORM f = mfLinkForm(type);
  for (int32_t i = 0; i < f.values; ++i) {
    if (i == f.autoSizeAfter) c.u16(&s.autoSize);
    if (i == f.groupBytesAfter) {
      c.u8(&s.groupBytes[0]);
      c.u8(&s.groupBytes[1]);
    }
    c.i32(&s.values[i]);
  }
}
// The head of a state alone (the values of a type without any).
template <typename C, typename S>
constexpr void mfLinkStateHeadFields(C& c, S& s) {
  mfLinkStateFields(c, s, 0);
}

// --- overrides ---

// The first 12 bytes of a stored override; all zero ends a side's run.
template <typename C, typename O>
constexpr void mfOverrideKeyFields(C& c, O& o) {
  c.i32(&o.fieldNumber);
  c.i32(&o.objectType);
  c.u32(&o.changedFormat);
}
// The user's and the generated character format.
template <typename C, typename O>
constexpr void mfOverrideFormatFields(C& c, O& o) {
  c.bytes(o.userFormat, MF_CHARFMT_BYTES);
  c.bytes(o.generatedFormat, MF_CHARFMT_BYTES);
}
// A fill-and-line summary: transparencies, the line byte, the fill value.
template <typename C, typename F>
constexpr void mfFillLineFields(C& c, F& f) {
  c.u16(&f.transparency1);
  c.u16(&f.transparency2);
  c.u8(&f.line);
  c.u32(&f.fill);
  c.u16(&f.fillHigh);
}
// The fill-and-line part (files from 8.95 on).
template <typename C, typename O>
constexpr void mfOverrideFillLineFields(C& c, O& o) {
  c.u32(&o.changedFillLine);
  mfFillLineFields(c, o.userFillLine);
  mfFillLineFields(c, o.generatedFillLine);
}

// --- sizes and offsets, from the lists ---

template <typename R>
using MfFieldList = void (*)(MfFieldProbe&, R&);
template <typename R>
constexpr uint32_t mfRecordBytes(MfFieldList<R> fields) {
  R r{};
  MfFieldProbe c;
  fields(c, r);
  return c.pos;
}
template <typename R, typename M>
constexpr uint32_t mfFieldAt(MfFieldList<R> fields, M R::*member) {
  R r{};
  MfFieldProbe c;
  c.field = &(r.*member);
  fields(c, r);
  return c.at;
}
template <typename S>
constexpr uint32_t mfLinkStateBytes(int32_t type) {
  S s{};
  MfFieldProbe c;
  mfLinkStateFields(c, s, type);
  return c.pos;
}

#define KVL_MF_LIST(fn, R) (&fn<MfFieldProbe, R>)
enum : uint32_t {
  MF_ROW_HEAD_BYTES = mfRecordBytes(KVL_MF_LIST(mfRowHeadFields, MFROWHEADREC)),
  MF_SIDE_RECORD_BYTES = mfRecordBytes(KVL_MF_LIST(mfSideRecordFields, MFSIDEREC)),
  MF_SIDE_RECORD_BYTES_8BIT = mfRecordBytes(KVL_MF_LIST(mfSideRecord8BitFields, MFSIDEREC)),
  MF_COLLAGE_BYTES = mfRecordBytes(KVL_MF_LIST(mfCollageFields, MFCOLLAGEREC)),
  MF_PICTURE_VALUES_BYTES = mfRecordBytes(KVL_MF_LIST(mfPictureValuesFields, MFPICVALUESREC)),
  MF_FIELD_HEAD_BYTES = mfRecordBytes(KVL_MF_LIST(mfFieldHeadFields, MFFIELDHEADREC)),
  MF_FIELD_HEAD_NARROW_BYTES = mfRecordBytes(KVL_MF_LIST(mfFieldHeadNarrowFields, MFFIELDHEADREC)),
  MF_LINK_HEAD_BYTES = mfRecordBytes(KVL_MF_LIST(mfLinkHeadFields, MFLINKHEADREC)),
  MF_LINK_STATE_HEAD_BYTES = mfRecordBytes(KVL_MF_LIST(mfLinkStateHeadFields, LINKSTATESTR)),
  MF_OVERRIDE_KEY_BYTES = mfRecordBytes(KVL_MF_LIST(mfOverrideKeyFields, MFOVERRIDESTR)),
  MF_OVERRIDE_FORMAT_BYTES = mfRecordBytes(KVL_MF_LIST(mfOverrideFormatFields, MFOVERRIDESTR)),
  MF_OVERRIDE_FILL_LINE_BYTES = mfRecordBytes(KVL_MF_LIST(mfOverrideFillLineFields, MFOVERRIDESTR)),
  // The field of a side record whose percentage follows the name area.
  MF_SIDE_PERCENT_AT = mfFieldAt(KVL_MF_LIST(mfSideRecordFields, MFSIDEREC), &MFSIDEREC::percent),
  MF_FIELD_LENGTH_AT = mfFieldAt(KVL_MF_LIST(mfFieldHeadFields, MFFIELDHEADREC), &MFFIELDHEADREC::length),
};
#undef KVL_MF_LIST

// The stored form is fixed: the lists must give these sizes and offsets.
static_assert(MF_ROW_HEAD_BYTES == 32);
static_assert(MF_SIDE_RECORD_BYTES == 286);
static_assert(MF_SIDE_RECORD_BYTES_8BIT == 158);
static_assert(MF_SIDE_PERCENT_AT == 260);
static_assert(MF_COLLAGE_BYTES == 16);
static_assert(MF_PICTURE_VALUES_BYTES == 8);
static_assert(MF_FIELD_HEAD_BYTES == 18 && MF_FIELD_HEAD_NARROW_BYTES == 17);
static_assert(MF_FIELD_LENGTH_AT == 6);
static_assert(MF_LINK_HEAD_BYTES == 8);
static_assert(MF_LINK_STATE_HEAD_BYTES == 22);
static_assert(mfLinkStateBytes<LINKSTATESTR>(1) == 22 + 70);
static_assert(mfLinkStateBytes<LINKSTATESTR>(7) == 22 + 54);
static_assert(mfLinkStateBytes<LINKSTATESTR>(8) == 22 + 68);
static_assert(mfLinkStateBytes<LINKSTATESTR>(12) == 22 + 48);
static_assert(MF_OVERRIDE_KEY_BYTES == 12);
static_assert(MF_OVERRIDE_FORMAT_BYTES == 36);
static_assert(MF_OVERRIDE_FILL_LINE_BYTES == 4 + 11 + 11);
