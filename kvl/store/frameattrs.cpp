#include "store/frameattrs.h"

#include <cstring>

#include "gxmemman/stream.h"
#include "store/fmtfields.h"
#include "store/fmtrecords.h"

namespace {

// The packed frame-attribute record, DOC_FRAMEATTR_PACKED_SIZE bytes: flag
// word, two shades, four values (the trailing words are not packed).
template <typename C>
void FrameAttrFields(C& c, DocFieldRecord<C, FRAMEATTRSTR>& a) {
  c.u16(&a.flags);
  docShadeFields(c, a.shade1);
  docShadeFields(c, a.shade2);
  for (auto& v : a.values) c.u16(&v);
}

}  // namespace

void docPackFrameAttrs(const FRAMEATTRSTR* attrs, uint8_t* out) {
  gxle::Writer w(out, DOC_FRAMEATTR_PACKED_SIZE);
  FrameAttrFields(w, *attrs);
}

void docUnpackFrameAttrs(const uint8_t* in, FRAMEATTRSTR* attrs) {
  gxle::Reader r(in, DOC_FRAMEATTR_PACKED_SIZE);
  FrameAttrFields(r, *attrs);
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

void winInitFrameSpec2(FRAMEATTRSTR* attrs) {
  winInitFrameSpec(attrs);
  attrs->flags = 0;
}
