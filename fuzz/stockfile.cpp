// Fuzz target: a stock file parsed from bytes, its directories' strings
// looked up, and every stock record it indexes read from the same bytes.
#include "fuzztarget.h"
#include "gxmemman/stream.h"
#include "stocks/stocks.h"

KV_FUZZ_TARGET(stockfile) {
  if (size > (1u << 22)) return 0;
  LABELSTOCKFILESTR file{};
  if (stkParseStockFile(data, static_cast<uint32_t>(size), &file)) {
    for (uint32_t j = 0; j < file.typeDir.head.count && j < 256; ++j) {
      stkGetDirString(&file, file.typeDir.entries[j].name);
      stkGetDirString(&file, file.typeDir.entries[j].description);
    }
    for (uint16_t i = 0; i < file.idCount && i < 64; ++i) {
      GXFILE s = gxOpenMem(data, static_cast<uint32_t>(size));
      if (!s) break;
      LABELSTOCKSTR stock;
      if (gxSeek(s, file.ids[i].offset, SEEK_SET) == 0 && stkLoadStockFrom(s, &stock)) {
        stkSheetFlags(&stock);
        for (int32_t part = 0; part < 4; ++part) stkPartBlockName(&stock, part);
        stkFreeStock(&stock);
      }
      gxClose(s);
    }
  }
  stkFreeStockFile(&file);
  return 0;
}
