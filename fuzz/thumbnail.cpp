// Fuzz target: the thumbnail a document carries, as the desktop's
// thumbnailer reads it from a file of anywhere: the container's head and
// directory, the packed or plain picture, its pixels and their scaling
// (whole or a row at a time).
#include "fuzztarget.h"
#include "kvshellex/shellex.h"

KV_FUZZ_TARGET(thumbnail) {
  if (size > (4u << 20)) return 0;
  int32_t kind = 0;
  ShxError error;
  void* dib = shxReadThumbnailMem(data, size, &kind, &error);
  if (!dib) return 0;
  std::vector<uint8_t> rgba, out;
  int32_t w = 0, h = 0, ow = 0, oh = 0;
  // A picture the reader accepted must convert; its size must fit the box.
  if (!shxDibToRgba(dib, gxGetDIBSize(dib), kind, &w, &h, &rgba)) __builtin_trap();
  shxScaleToFit(rgba, w, h, 32, &out, &ow, &oh);
  if (ow > 32 || oh > 32 || out.size() != static_cast<size_t>(ow) * static_cast<size_t>(oh) * 4) __builtin_trap();
  // The thumbnailer's row-at-a-time fit gives the same pixels.
  std::vector<uint8_t> fitted;
  int32_t fw = 0, fh = 0;
  if (!shxDibScaleToFit(dib, gxGetDIBSize(dib), kind, 32, &fitted, &fw, &fh) || fw != ow || fh != oh || fitted != out)
    __builtin_trap();
  shxPaintPreview(rgba, w, h, kind, 17, 9, &out);
  gxFreeDIB(dib);
  return 0;
}
