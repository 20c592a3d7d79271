// The date and time formatter's module state (data/datepicture.cpp).
#pragma once

#include <cstdint>

#include "gxmemman/gxbase.h"
#include "win32/wintypes.h"

// The formatter's module state, made once at start: the last error code
// (1: out of memory), an optional detail block of the error, and the
// resource instance. objDateFmtInit makes it (zero-filled; made again, the
// old state goes) and answers 0, or 1 when memory is short;
// objDateFmtNoop is the module's second start step and answers 0.
enum : int32_t { OBJ_DATEFMT_NOMEMORY = 1 };
int32_t objDateFmtInit(HINSTANCE instance);
int32_t objDateFmtNoop();
// Frees the module state (at exit; the formatter then keeps no errors).
void objDateFmtFree();
// Sets the error code with a copy of `length` bytes of `detail` (none for
// null or 0), freeing the previous detail; 0, or 1 when the copy could not
// be made (the code is set, without detail). Nothing without the state.
int32_t objDateFmtSetError(int32_t code, const void* detail, uint16_t length);
// The current error code (0 without the state).
int32_t objDateFmtLastError();
// Copies the detail of error `code` (at most `capacity` bytes) when it is
// the current error; the bytes copied, 0 otherwise.
int32_t objDateFmtErrorDetail(int32_t code, void* out, int32_t capacity);
// The resource instance the state was made with (null without the state).
HINSTANCE objDateFmtInstance();

// The first occurrence of a character in a wide string (the terminator for
// 0), or null when it does not occur or there is no string.
const GXCHAR* objStrChr(const GXCHAR* text, GXCHAR character);
