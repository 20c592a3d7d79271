// Reading and patching device settings records as bytes.
#include "prdevmode.h"

#include <utility>

namespace flashcd {

namespace {

// The option part: u16 count, then per option u16 length and "name=value".
// False when the part is not one (a driver's own private data).
bool ReadOptions(const Bytes& dm, std::vector<std::pair<std::string, std::string>>* out) {
  // The part must begin exactly at byte 88. A 100-byte record with an extra size of 12 starts it
  // at 100 - 12 = 88; when the extra size exceeds the record, PrivateStart gives the record's end
  // and the test below fails.
  const size_t start = PrivateStart(dm);
  if (start != DMO_PUBLIC_END || dm.size() - start < 2) return false;
  size_t at = start;
  const uint32_t count = Get(dm, at, 2);
  at += 2;
  for (uint32_t i = 0; i < count; ++i) {
    // at never passes dm.size(), so these subtractions cannot wrap. On a false return, out may
    // already hold the options read so far.
    if (dm.size() - at < 2) return false;
    const uint32_t n = Get(dm, at, 2);
    at += 2;
    if (dm.size() - at < n) return false;
    const std::string pair(dm.begin() + static_cast<std::ptrdiff_t>(at), dm.begin() + static_cast<std::ptrdiff_t>(at + n));
    at += n;
    const size_t eq = pair.find('=');
    if (eq == std::string::npos) return false;
    out->emplace_back(pair.substr(0, eq), pair.substr(eq + 1));
  }
  // Leftover bytes after the last option also mean this is not an option part.
  return at == dm.size();
}

void WriteOptions(Bytes& dm, const std::vector<std::pair<std::string, std::string>>& options) {
  Bytes part;
  auto put16 = [&](uint32_t v) {
    part.push_back(static_cast<uint8_t>(v & 0xFF));
    part.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
  };
  put16(static_cast<uint32_t>(options.size()));
  for (const auto& [name, value] : options) {
    const std::string pair = name + "=" + value;
    put16(static_cast<uint32_t>(pair.size()));
    part.insert(part.end(), pair.begin(), pair.end());
  }
  // The old private part is cut off before the new one is added, and the extra size has to follow,
  // or PrivateStart would no longer find byte 88. The single option "media=A4" takes 2 + 2 + 8 =
  // 12 bytes, so the record becomes 100 long.
  dm.resize(DMO_PUBLIC_END);
  dm.insert(dm.end(), part.begin(), part.end());
  Put(dm, DMO_EXTRA, 2, static_cast<uint32_t>(part.size()));
}

// A name the option part can carry as a media value.
bool MediaValue(const std::u16string& name) {
  // Plain ASCII only, which lets ApplyPaper narrow the name to bytes without loss.
  if (name.empty() || name.size() > 127) return false;
  for (char16_t c : name)
    if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-' ||
          c == u'_' || c == u'.'))
      return false;
  return true;
}

}  // namespace

int32_t PrivateSizeKey(const Bytes& dm) {
  std::vector<std::pair<std::string, std::string>> options;
  // All three signs must agree; a record that fails one of them keeps its stated private size as
  // the key.
  if (PublicSize(dm) == 220 && DriverVersion(dm) == 1 && ReadOptions(dm, &options)) return -1;
  return PrivateSize(dm);
}

std::u16string FormName(const Bytes& dm) {
  std::u16string out;
  if (!HasPublic(dm)) return out;
  // The name ends at the first zero unit, or after 32 units when there is none.
  for (int i = 0; i < kFormUnits; ++i) {
    const char16_t c = static_cast<char16_t>(Get(dm, DMO_FORM + 2 * static_cast<size_t>(i), 2));
    if (!c) break;
    out += c;
  }
  return out;
}

std::string MediaOption(const Bytes& dm) {
  std::vector<std::pair<std::string, std::string>> options;
  if (!ReadOptions(dm, &options)) return std::string();
  for (const auto& [name, value] : options)
    if (name == "media") return value;
  return std::string();
}

void ApplyPaper(Bytes& dm, int32_t number, const std::u16string& name, int32_t width, int32_t length) {
  if (!HasPublic(dm)) return;
  uint32_t fields = Fields(dm) | DM_PAPERSIZE;
  SetField16(dm, DMO_PAPER, number);
  // Unless both sizes are positive, the record's old width, length and their flags stay as they
  // were.
  if (width > 0 && length > 0) {
    SetField16(dm, DMO_WIDTH, width);
    SetField16(dm, DMO_LENGTH, length);
    fields |= DM_PAPERWIDTH | DM_PAPERLENGTH;
  }
  if (!name.empty()) {
    // All 32 units are written, so nothing of a longer old name remains. The last unit is always
    // zero, which limits the name to 31.
    for (int i = 0; i < kFormUnits; ++i)
      Put(dm, DMO_FORM + 2 * static_cast<size_t>(i), 2,
          i < kFormUnits - 1 && static_cast<size_t>(i) < name.size() ? name[static_cast<size_t>(i)] : 0);
    fields |= DM_FORMNAME;
  }
  SetFields(dm, fields);
  // The printer family's jobs take their paper from the media option.
  std::vector<std::pair<std::string, std::string>> options;
  // A private part that does not parse as options is left untouched.
  if (MediaValue(name) && ReadOptions(dm, &options)) {
    const std::string value(name.begin(), name.end());
    bool set = false;
    for (auto& [n, v] : options)
      if (n == "media") {
        v = value;
        set = true;
      }
    if (!set) options.insert(options.begin(), {"media", value});
    WriteOptions(dm, options);
  }
}

}  // namespace flashcd
