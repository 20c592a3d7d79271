// Device settings records (DEVMODEs) as the disc-printer engine sees them:
// the printer family's record (include/gxwin/print.h) read and patched as
// bytes. The public part comes first, the driver-private part (the printer
// family's option part) follows it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace flashcd {

using Bytes = std::vector<uint8_t>;

// Field flags of the public part.
enum : uint32_t {
  DM_PAPERSIZE = 0x2,
  DM_PAPERLENGTH = 0x4,
  DM_PAPERWIDTH = 0x8,
  DM_COPIES = 0x100,
  DM_PRINTQUALITY = 0x400,
  DM_FORMNAME = 0x10000,
};

// Offsets of the public fields.
enum : size_t {
  DMO_SIZE = 0,          // u16 public size
  DMO_VERSION = 2,       // u16 driver version
  DMO_EXTRA = 4,         // u16 driver-private size
  DMO_FIELDS = 8,        // u32
  DMO_COPIES = 12,       // i16
  DMO_PAPER = 14,        // i16 paper number
  DMO_LENGTH = 16,       // i16 paper length, tenths of a millimetre
  DMO_WIDTH = 18,        // i16 paper width
  DMO_QUALITY = 20,      // i16
  DMO_FORM = 24,         // u16[32] form name
  DMO_PUBLIC_END = 88,
};
constexpr int kFormUnits = 32;

inline uint32_t Get(const Bytes& b, size_t at, size_t n) {
  uint32_t v = 0;
  for (size_t i = 0; i < n && at + i < b.size(); ++i) v |= static_cast<uint32_t>(b[at + i]) << (8 * i);
  return v;
}
inline void Put(Bytes& b, size_t at, size_t n, uint32_t v) {
  for (size_t i = 0; i < n && at + i < b.size(); ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A record long enough for its public part.
inline bool HasPublic(const Bytes& dm) { return dm.size() >= DMO_PUBLIC_END; }
inline int32_t PublicSize(const Bytes& dm) { return HasPublic(dm) ? static_cast<int32_t>(Get(dm, DMO_SIZE, 2)) : 0; }
inline int32_t PrivateSize(const Bytes& dm) { return HasPublic(dm) ? static_cast<int32_t>(Get(dm, DMO_EXTRA, 2)) : 0; }
inline int32_t DriverVersion(const Bytes& dm) {
  return HasPublic(dm) ? static_cast<int32_t>(Get(dm, DMO_VERSION, 2)) : 0;
}
inline uint32_t Fields(const Bytes& dm) { return Get(dm, DMO_FIELDS, 4); }
inline void SetFields(Bytes& dm, uint32_t f) { Put(dm, DMO_FIELDS, 4, f); }
inline int16_t Field16(const Bytes& dm, size_t at) { return static_cast<int16_t>(Get(dm, at, 2)); }
inline void SetField16(Bytes& dm, size_t at, int32_t v) { Put(dm, at, 2, static_cast<uint16_t>(v)); }

// Where the driver-private part starts: after the public part as the
// record's bytes lie (the public size field says 220, as the system's own
// record would; the bytes of the public part are DMO_PUBLIC_END).
inline size_t PrivateStart(const Bytes& dm) {
  const size_t extra = static_cast<size_t>(PrivateSize(dm));
  return dm.size() >= extra ? dm.size() - extra : dm.size();
}

// The private size a setup of this record must share: the record's own
// when its driver keeps a private part of fixed size, -1 (any) for the
// printer family's records, whose option part grows with the options
// chosen.
int32_t PrivateSizeKey(const Bytes& dm);

std::u16string FormName(const Bytes& dm);
// Makes the record ask for a paper: the paper-size flag, its number, name
// and size (tenths of a millimetre), and the media option the printer
// family's jobs take (the name, when it is one the option part can carry).
void ApplyPaper(Bytes& dm, int32_t number, const std::u16string& name, int32_t width, int32_t length);
// The media option of the driver-private part ("" when none).
std::string MediaOption(const Bytes& dm);

}  // namespace flashcd
