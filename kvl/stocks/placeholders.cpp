// Services of other subsystems that the stock code calls before those
// subsystems exist. Each gives the least answer its callers can work with.
#include "stocks/stocks.h"

// Adaptive designs and artwork: no embedded-picture files are made yet, so
// there is nothing to forget.
void artForgetArtPictures(const void* /*embeddedData*/) {}
