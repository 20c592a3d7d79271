#include "store/frameattrs.h"

#include <cstring>

#include "gxmemman/stream.h"

namespace {

void PutShade(gxle::Writer& w, const SHADESTR& s) {
  w.u8(s.reserved);
  w.u8(s.kind);
  w.u8(s.value1);
  w.u8(s.value2);
  w.u8(s.color1);
  w.u8(s.color2);
}

void GetShade(gxle::Reader& r, SHADESTR* s) {
  r.u8(&s->reserved);
  r.u8(&s->kind);
  r.u8(&s->value1);
  r.u8(&s->value2);
  r.u8(&s->color1);
  r.u8(&s->color2);
}

}  // namespace

void docPackFrameAttrs(const FRAMEATTRSTR* attrs, uint8_t* out) {
  gxle::Writer w(out, DOC_FRAMEATTR_PACKED_SIZE);
  w.u16(attrs->flags);
  PutShade(w, attrs->shade1);
  PutShade(w, attrs->shade2);
  for (uint16_t v : attrs->values) w.u16(v);
}

void docUnpackFrameAttrs(const uint8_t* in, FRAMEATTRSTR* attrs) {
  gxle::Reader r(in, DOC_FRAMEATTR_PACKED_SIZE);
  r.u16(&attrs->flags);
  GetShade(r, &attrs->shade1);
  GetShade(r, &attrs->shade2);
  for (uint16_t& v : attrs->values) r.u16(&v);
}

void winInitFrameSpec(FRAMEATTRSTR* attrs) {
  std::memset(attrs, 0, sizeof *attrs);
  const SHADESTR shade = {0, 0, 100, 100, 0, 7};
  attrs->flags = 128;
  attrs->shade1 = shade;
  attrs->shade2 = shade;
  attrs->values[0] = 17;
  attrs->values[1] = 17;
  attrs->values[2] = 17;
  attrs->trailing[0] = 0;
  attrs->trailing[1] = 255;
}
