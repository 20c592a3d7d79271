#include "store/frameattrs.h"

#include <cstring>

#include "gxmemman/stream.h"
#include "store/fmtrecords.h"

void docPackFrameAttrs(const FRAMEATTRSTR* attrs, uint8_t* out) {
  gxle::Writer w(out, DOC_FRAMEATTR_PACKED_SIZE);
  w.u16(attrs->flags);
  docPutShade(w, attrs->shade1);
  docPutShade(w, attrs->shade2);
  for (uint16_t v : attrs->values) w.u16(v);
}

void docUnpackFrameAttrs(const uint8_t* in, FRAMEATTRSTR* attrs) {
  gxle::Reader r(in, DOC_FRAMEATTR_PACKED_SIZE);
  r.u16(&attrs->flags);
  docGetShade(r, &attrs->shade1);
  docGetShade(r, &attrs->shade2);
  for (uint16_t& v : attrs->values) r.u16(&v);
}

void winInitFrameSpec(FRAMEATTRSTR* attrs) {
  std::memset(attrs, 0, sizeof *attrs);
  const SHADESTR shade = {0, 0, 100, 100, 0, 7};
  attrs->flags = 1;
  attrs->shade1 = shade;
  attrs->shade1.kind = 1;  // solid
  attrs->shade2 = shade;
  // The two words after the shades stay 0; then the two widths, and in the
  // trailing words the third width and the flag byte.
  attrs->values[2] = 17;
  attrs->values[3] = 17;
  attrs->trailing[0] = 17;
  attrs->trailing[1] = 128;
}
