// What a run of the window library reports beyond its message loop: a
// command-line item that failed, and what the message boxes told the user
// (for a caller that must say it on standard error as well).
#pragma once

#include <cstdint>

#include "gxwin/gxwin.h"

// Exit code of a run one of whose own command-line items could not be
// done (the same code a command-line print that failed ends with).
enum : int32_t { GX_EXIT_ITEM_FAILED = GX_EXIT_PRINT_FAILED };

// Marks the run of gxInitDll as failed by an item of its own command line
// (a file to open that is missing or cannot be read, which the application
// has said): the run goes on, and ends with GX_EXIT_ITEM_FAILED where it
// would have ended with GX_EXIT_OK.
GXAPI void gxNoteFailedItem();

// Message boxes shown in the process so far, and the text of the last one
// (its length; cut to the buffer).
GXAPI uint32_t gxMessageBoxCount();
GXAPI int32_t gxLastMessageBoxText(char16_t* buffer, int32_t size);
