// Fuzz target: the barcode painter on a record and text as a document may
// carry them: 16 bytes of settings (type, parameters A to G, flags, bar
// width), then the text as UTF-16. The symbol is measured with and without
// auto size, its bars listed, and drawn on a small image.
#include <cstring>
#include <string>

#include "fuzztarget.h"
#include "gxwin/barcode.h"
#include "gxwin/gdi.h"

KV_FUZZ_TARGET(barcode) {
  if (size < 16 || size > 4096) return 0;
  GXBARCODE r{};
  r.type = data[0] % 12;
  r.paramA = static_cast<int8_t>(data[1]);
  r.paramB = static_cast<int8_t>(data[2]);
  r.paramC = static_cast<int8_t>(data[3]);
  r.paramD = static_cast<int8_t>(data[4]);
  r.paramE = static_cast<int8_t>(data[5]);
  r.paramF = static_cast<int8_t>(data[6]);
  r.paramG = static_cast<int16_t>(data[7] | (data[8] << 8));
  r.flags = data[9];
  r.barWidth = static_cast<int16_t>(data[10] | (data[11] << 8));
  r.unitsPerInch = 1200;
  std::u16string text((size - 16) / 2, u'\0');
  if (!text.empty()) std::memcpy(text.data(), data + 16, text.size() * 2);
  r.text = text.c_str();
  GXBARCODEBAR bars[64];
  float width = 0;
  char16_t shown[64];
  gxBarCodeBars(&r, bars, 64, &width, shown, 64);
  RECT rect{0, 0, data[12] * 40, data[13] * 20};
  GXBARCODE measured = r;
  gxPaintBarCode(nullptr, nullptr, &measured, &rect);
  measured = r;
  measured.flags ^= GX_BCF_AUTOSIZE;
  rect = RECT{0, 0, data[12] * 40, data[13] * 20};
  gxPaintBarCode(nullptr, nullptr, &measured, &rect);
  if (HDC dc = gxGetDIBDC(64, 32)) {
    gxSetDCLogPixels(dc, 100, 100);
    measured = r;
    rect = RECT{data[14], data[15], 700, 360};
    gxPaintBarCode(dc, dc, &measured, &rect);
    gxDeleteDC(dc);
  }
  return 0;
}
