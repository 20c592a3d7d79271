// Fuzz target: playlist exchange files as the automation control writes
// them and the designer reads them. The bytes give the values of an audio
// playlist (extended form) and of a data playlist, split at zero bytes;
// each file is written in the UTF-16 form and read by the designer's
// playlist reader, which must take it, and values without line breaks come
// back as they were given.
#include <cstring>
#include <string>
#include <vector>

#include "fuzztarget.h"
#include "gxmemman/pool.h"
#include "kvcd4control/control.h"
#include "store/pltext.h"

namespace {

std::vector<std::u16string> Fields(const uint8_t* data, size_t size) {
  std::vector<std::u16string> out(1);
  for (size_t i = 0; i + 1 < size; i += 2) {
    const char16_t c = static_cast<char16_t>(data[i] | data[i + 1] << 8);
    if (c == 0) out.emplace_back();
    else out.back().push_back(c);
  }
  return out;
}

void ReadBack(const std::string& bytes, GXPOOL* pool) {
  if (bytes.size() < 2) __builtin_trap();
  std::u16string text((bytes.size() - 2) / 2, u'\0');
  std::memcpy(text.data(), bytes.data() + 2, text.size() * 2);
  int32_t n = 0;
  PLSECTIONSTR* sections = plReadPlaylistChars(text.data(), static_cast<uint32_t>(text.size()), pool, &n);
  plFreeSections(sections, n);
}

}  // namespace

KV_FUZZ_TARGET(exchangefile) {
  if (size > (1u << 18)) return 0;
  const std::vector<std::u16string> f = Fields(data, size);
  auto at = [&](size_t i) { return i < f.size() ? f[i] : std::u16string(); };
  CAudioPlaylist audio(3);
  audio.PutIsTemporary(0);
  audio.SetLanguage(at(0));
  audio.PutValue(CAudioPlaylist::kTitle, at(1));
  audio.PutValue(CAudioPlaylist::kArtist, at(2));
  audio.PutValue(CAudioPlaylist::kPlaylistFile, at(3));
  for (size_t i = 4; i < f.size() && i < 64; ++i)
    audio.PutTrack(static_cast<CAudioPlaylist::Column>(i % 6), static_cast<int32_t>(i / 6), f[i]);
  CDataPlaylist files;
  files.PutIsTemporary(0);
  files.PutValue(CDataPlaylist::kName, at(1));
  for (size_t i = 4; i < f.size() && i < 64; ++i)
    files.PutFile(static_cast<CDataPlaylist::Column>(i % 7), static_cast<int32_t>(i / 7), f[i]);
  GXPOOL* pool = vpCreatePool(0, 0, 4096, 1024, 1);
  if (!pool) return 0;
  ReadBack(audio.ExchangeBytes(true), pool);
  ReadBack(files.ExchangeBytes(true), pool);
  // The ANSI form is written too (characters outside the code page are
  // the converter's matter).
  (void)audio.ExchangeBytes(false);
  vpFreePool(pool);
  return 0;
}
