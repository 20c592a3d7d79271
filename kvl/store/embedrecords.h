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
#include "doc/services.h"

// Bytes of one stock's fixed fields before its data.
inline constexpr uint32_t DOC_EMBEDDED_HEAD_SIZE = 20;

// One stock's fixed fields as stored.
struct DOCEMBEDDEDHEAD {
  uint32_t id;
  uint16_t listed;
  uint32_t size;
  uint32_t values[2];
  uint16_t variant;
};

// Field list of the fixed fields, DOC_EMBEDDED_HEAD_SIZE bytes, used by the
// section's reader and writer: called with a gxle::Reader it fills the
// head, with a gxle::Writer it writes it.
template <typename C, typename H>
void docEmbeddedHeadFields(C& c, H& h) {
  c.u32(&h.id);
  c.u16(&h.listed);
  c.u32(&h.size);
  c.u32(&h.values[0]);
  c.u32(&h.values[1]);
  c.u16(&h.variant);
}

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

// docListEmbeddedStocks, the tree of the stocks listed among the
// document's own, is declared with the services (doc/services.h).
