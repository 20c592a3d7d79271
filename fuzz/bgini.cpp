// Fuzz target: the "backgrnd.ini" of a background folder, which divides it
// into sub-folders by adaptive-design type. Every pair read names a
// sub-folder of at most 260 characters and a type or the fallback.
#include <cstdlib>
#include <vector>

#include "designs/bgfolders.h"
#include "fuzztarget.h"

KV_FUZZ_TARGET(bgini) {
  std::vector<MFBGINIPAIR> pairs;
  const int32_t any = mfParseBackgroundIni(data, size, &pairs);
  if ((any != 0) != !pairs.empty()) std::abort();
  for (const MFBGINIPAIR& p : pairs) {
    if (p.folder.empty() || p.folder.size() > 260 || p.type.size() > 255) std::abort();
    if (p.isDefault != p.type.empty()) std::abort();
  }
  return 0;
}
