// Scanners and cameras through SANE: libsane is loaded by name at first use
// (no build dependency; without it there is no scanner), its first device
// (or the one chosen, setting "Scanner" of section "Twain") is opened, one
// image is read and written as a PNG file. (gxIsTwainAvailable and
// gxTwainSelect: gxwin/coloredit.h.)
#pragma once

#include "gxmemman/gxbase.h"

#include <cstdint>

#include "gxwin/gxwin.h"

// Scans one image into a new temporary PNG file whose path goes into file
// (size units). 1 on success; 0 when there is no scanner, the scan was
// cancelled or failed (the reason on standard error).
GXAPI int32_t gxTwainAcquire(HWND owner, char16_t* file, int32_t size);
// The library to load instead of the system's "libsane.so.1" (tests); null
// goes back to it. The library is loaded again at the next use.
GXAPI void gxSetScannerLibrary(const char* path);
// Largest image taken, in pixels on a side, and bytes read in all.
enum : int32_t { GX_SCAN_MAX_SIDE = 32767 };
enum : int64_t { GX_SCAN_MAX_BYTES = int64_t{1} << 30 };
