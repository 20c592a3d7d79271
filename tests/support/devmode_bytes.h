// Device-settings records written out by hand, field by field, from the
// record's layout (little-endian), for the tests to compare with and to
// damage.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kvtest::devmode {

struct Bytes {
  std::vector<uint8_t> b;
  Bytes& u16(uint16_t v) {
    b.push_back(static_cast<uint8_t>(v & 0xFF));
    b.push_back(static_cast<uint8_t>(v >> 8));
    return *this;
  }
  Bytes& u32(uint32_t v) { return u16(static_cast<uint16_t>(v & 0xFFFF)).u16(static_cast<uint16_t>(v >> 16)); }
  Bytes& text(const std::string& s) {
    b.insert(b.end(), s.begin(), s.end());
    return *this;
  }
};

// A record: the public part (stored size 220, version 1, the option part's
// length, the fields, copies, paper size/length/width 0, quality, duplex,
// the form name in 32 UTF-16 units) and the option part ("name=value"
// pairs with their lengths).
inline std::vector<uint8_t> Record(uint32_t fields, int16_t copies, int16_t quality, int16_t duplex,
                                   const std::string& form, const std::vector<std::string>& pairs) {
  Bytes options;
  options.u16(static_cast<uint16_t>(pairs.size()));
  for (const std::string& p : pairs) options.u16(static_cast<uint16_t>(p.size())).text(p);
  Bytes r;
  r.u16(220).u16(1).u16(static_cast<uint16_t>(options.b.size())).u16(0);
  r.u32(fields).u16(static_cast<uint16_t>(copies)).u16(0).u16(0).u16(0);
  r.u16(static_cast<uint16_t>(quality)).u16(static_cast<uint16_t>(duplex));
  for (size_t i = 0; i < 32; ++i) r.u16(i < form.size() ? static_cast<uint16_t>(form[i]) : 0);
  r.b.insert(r.b.end(), options.b.begin(), options.b.end());
  return r.b;
}

// The record of a printer nothing was chosen for: one copy, no options.
inline std::vector<uint8_t> Untouched() { return Record(0x100, 1, 0, 0, "", {}); }

}  // namespace kvtest::devmode
