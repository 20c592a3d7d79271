// Fuzz target: an artwork block of a stock embedded in a document, reached
// through its reference as the designer reaches it (the block's sizes
// checked against the stock's bytes), then walked by every user of the
// walk: drawing, clipping, polygons, the label's clip region and its
// outline mask, at every turn. The same bytes as a block of a stock file
// are written for an embedded stock, with the pictures they name in the
// file moved into the block.
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzztarget.h"
#include "gxmemman/fileops.h"
#include "gxmemman/pool.h"
#include "gxmemman/stream.h"
#include "gxwin/gdi.h"
#include "kvos/utf.h"
#include "stocks/artclip.h"
#include "stocks/board.h"
#include "stocks/layoutgeom.h"

KV_FUZZ_TARGET(artwork) {
  if (size > (1u << 20)) return 0;
  // Two bytes lead the stock's data so that the block's offset is not 0.
  std::vector<uint8_t> bytes(2 + size);
  if (size) std::memcpy(bytes.data() + 2, data, size);
  LAYOUTSETSTR set{};
  EMBEDDEDSTOCKSTR stock{};
  stock.id = 1;
  stock.block.buffer = bytes.data();
  stock.block.used = static_cast<int32_t>(bytes.size());
  set.embedded = &stock;
  set.embeddedCount = 1;
  LABELARTREFSTR ref{};
  ref.owner = &set;
  ref.embeddedId = 1;
  ref.offset = 2;
  // The block in a stock file: sized, then written into a memory block.
  static const std::u16string path = kvos::ToUtf16(
      (std::filesystem::temp_directory_path() / ("kv-fuzz-art-" + std::to_string(getpid()) + ".dbx")).string());
  if (GXFILE f = gxOpen(path.c_str(), "wb")) {
    const bool written = gxWrite(bytes.data(), static_cast<uint32_t>(bytes.size()), 1, f) == 1;
    gxClose(f);
    stkFreeArtCache();  // the same name holds new bytes
    LABELARTREFSTR fromFile{path.c_str(), nullptr, 0, 2, nullptr};
    if (written) {
      stkWriteArt(nullptr, nullptr, &fromFile);
      GXMEMBLOCK mem{};
      gxMemBlockOpen(&mem);
      stkWriteArt(&mem, nullptr, &fromFile);
      gxMemBlockClose(&mem);
    }
    stkFreeArtCache();
  }
  if (!stkGetArtData(&ref, 0)) return 0;
  {
    GXMEMBLOCK mem{};
    gxMemBlockOpen(&mem);
    stkWriteArt(&mem, nullptr, &ref);
    gxMemBlockClose(&mem);
  }
  HDC dc = gxGetDIBDC(64, 64);
  if (!dc) return 0;
  gxSetDCLogPixels(dc, 96, 96);
  const RECT rect{0, 0, 1200, 1000};
  const SIZE extent{1200, 1000};
  std::vector<POINT> points(1024);
  for (int32_t angle : {0, 90, 180, 270}) {
    stkDrawArt(&ref, dc, &rect, extent, -1, -1, -1, 0x808080, angle);
    gxSaveDC(dc);
    stkClipToArt(&ref, dc, &rect, extent, -1, -1, -1, 1, angle);
    gxRestoreDC(dc, -1);
    int32_t count = 0;
    stkArtPolygon(&ref, &rect, extent, -1, -1, -1, angle, -1, points.data(), &count, 1024);
    stkArtClipPolygon(&ref, points.data(), &rect, extent, angle);
    if (HRGN r = stkArtPolygonRegion(&ref, dc, &rect, extent, -1, -1, -1, angle)) gxDeleteRgn(r);
    if (HRGN r = stkLabelClipRegion(&ref, &rect, extent, 0, angle, 0, 300)) gxDeleteRgn(r);
    stkDrawLabelOutline(dc, &ref, &rect, extent, 0, angle);
  }
  gxDeleteDC(dc);
  return 0;
}
