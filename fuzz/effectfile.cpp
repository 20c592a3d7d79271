// Fuzz target: an effect file read from bytes: its header and names, every
// entry, and the envelope of each id the entries name and of a few more.
#include <vector>

#include "fuzztarget.h"
#include "gxmemman/pool.h"
#include "gxmemman/stream.h"
#include "gxwin/effects.h"

KV_FUZZ_TARGET(effectfile) {
  if (size > (1u << 20)) return 0;
  std::vector<int32_t> ids = {0, 101, 704, -1};
  GXFILE s = gxOpenMem(data, static_cast<uint32_t>(size));
  if (!s) return 0;
  GXFILE_EFFECT_HEADER header{};
  GXFILE_EFFECT_STRINGS strings{};
  if (gxReadEffectHeader(s, &header, &strings)) {
    for (int32_t i = 0; i < header.entryCount && ids.size() < 64; ++i) {
      GXFILE_EFFECT_ENTRY entry{};
      if (!gxReadEffectEntry(s, &header, &entry)) break;
      ids.push_back(entry.id);
    }
  }
  gxClose(s);
  for (int32_t id : ids) {
    int32_t count = 0;
    GXENVELOPE* envelope = gxGetEffectEnvelopesMem(data, static_cast<uint32_t>(size), id, &count, nullptr);
    if (envelope) {
      // Every entry the count promises is there to read.
      volatile uint32_t sum = 0;
      for (int32_t k = 0; k < count; ++k) sum = sum + static_cast<uint32_t>(gxEnvValue(envelope[k]));
      vmFree(envelope);
    }
  }
  return 0;
}
