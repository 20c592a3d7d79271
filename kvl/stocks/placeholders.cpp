// Services of other subsystems that the stock code calls before those
// subsystems exist. Each gives the least answer its callers can work with.
#include "stocks/stocks.h"

// Document store: sectioned files are not read yet, so no file is known to
// be a one-stock file and "$" references do not resolve.
BOOL docProbeStockFile(const GXCHAR* /*path*/, uint32_t* stockOffset, GXCHAR* name) {
  if (stockOffset) *stockOffset = 0;
  if (name) name[0] = 0;
  return FALSE;
}

// Adaptive designs and artwork: no embedded-picture files are made yet, so
// there is nothing to forget.
void artForgetArtPictures(const void* /*embeddedData*/) {}
