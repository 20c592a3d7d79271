// Fuzz target: cdplayer.ini files. The bytes are read as the file, every
// disc section becomes a playlist.
#include <cstdlib>
#include <string>

#include "cdplayerini.h"
#include "fuzztarget.h"

KV_FUZZ_TARGET(cdplayerini) {
  if (size > (1u << 20)) return 0;
  const cdplayerini::IniFile ini = cdplayerini::ParseIni(std::string(reinterpret_cast<const char*>(data), size));
  for (const std::u16string& section : ini.order) {
    if (!cdplayerini::IsDisc(ini, section)) continue;
    if (ini.Value(section, u"title").size() > 255) std::abort();  // values are read into 256 characters
    ini.Number(section, u"numtracks");
  }
  return 0;
}
