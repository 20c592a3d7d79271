// The folder browser of the window library: the user names a folder,
// starting from a given one.
#pragma once

#include "gxmemman/gxbase.h"

#include <cstdint>

#include "gxwin/gxwin.h"

// Dialog GX_FOLDERBROWSE_DIALOG of the library's own module: item 0 the
// folder, item 1 the title shown above it.
enum : int32_t { GX_FOLDERBROWSE_DIALOG = 60150 };

// Asks for a folder, starting at `start` (may be null), under `title` (may
// be null). 1 when the user confirmed a folder that exists: it goes into
// `folder` (size units, at most 261). 0 when cancelled, when the text names
// no existing folder or does not fit: `folder` is left as it was.
GXAPI int32_t gxBrowseForFolder(HWND owner, const char16_t* title, const char16_t* start, char16_t* folder,
                                int32_t size);
