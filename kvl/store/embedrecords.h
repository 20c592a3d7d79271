// Section 26 of a document: the stocks embedded in its layout set.
//
// Layout: u16 count, then per stock: u32 embedded-stock id, u16 listing
// flag, u32 size s, u32 and u32 two further values, u16 variant number, s
// bytes of stock data (the record, then its artwork), and the stock's name as
// a counted string with its terminator counted.
#pragma once

#include <cstdint>

#include "gxmemman/stream.h"
#include "doc/layoutset.h"

// Bytes of one stock's fixed fields before its data.
inline constexpr uint32_t DOC_EMBEDDED_HEAD_SIZE = 20;

// Writes section 26 at the stream's position from every entry of the
// layout set's embedded-stock array, in array order. Returns the number of
// bytes written, 0 on failure (a failed write shows message 2001).
uint32_t docWriteEmbeddedStocks(GXFILE stream, LAYOUTSETSTR* layoutSet);

// Reads section 26 at the stream's position. A count of 0 leaves the layout
// set's embedded stocks as they are; otherwise they are replaced by the
// stocks read. A short read, a count, size or name that runs past the end
// of the stream, or a name longer than the 262 units an entry holds shows
// message 2093 and gives 0 with the layout set unchanged.
int32_t docReadEmbeddedStocks(GXFILE stream, LAYOUTSETSTR* layoutSet);
