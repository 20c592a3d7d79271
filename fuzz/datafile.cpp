// Fuzz target: a data file container read from bytes, then every binary
// object it lists read back through its table (size and CRC-64 checked).
#include <string>

#include "fuzztarget.h"
#include "gxmemman/datafile.h"
#include "gxmemman/pool.h"
#include "gxmemman/stream.h"
#include "gxmemman/format.h"

KV_FUZZ_TARGET(datafile) {
  if (size > (1u << 20)) return 0;
  GXFILE s = gxOpenMem(data, static_cast<uint32_t>(size));
  if (!s) return 0;
  auto* file = new BCDataFile;
  if (file->Open(s, GX_DATAFILE_ANY_TYPE, 0)) {
    for (int32_t i = 0; i < 64; ++i) {
      GXCHAR name[32];
      gxSnprintf(name, 32, u"binarydata%07d", int(i));
      uint64_t length = 0;
      void* bytes = file->GetBinaryObject(name, &length);
      if (bytes) vmFree(bytes);
    }
  }
  file->Release();
  gxClose(s);
  return 0;
}
