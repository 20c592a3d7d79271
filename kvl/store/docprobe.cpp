/*
 * Opens a file by path, walks its section directory and answers whether it carries a stock section
 * but neither a body nor layouts. The same pass notes the stock's offset and, if asked, reads the
 * name; ReadName may move the stream because the directory is already in memory. Both outputs are
 * cleared before anything can fail.
 */
#include "store/docprobe.h"

#include <string>

#include "gxmemman/pool.h"
#include "gxmemman/stream.h"
#include "kvos/codepage.h"
#include "store/container.h"
#include "store/docfile.h"
#include "store/ownedptr.h"

namespace {

// Units the caller's name buffer must hold, terminator included: the longest count accepted is
// 260, which puts the terminator at name[260].
constexpr uint16_t kNameUnits = 261;

// Section 18: u16 count n, then n UTF-16 units (n bytes of 8-bit text in
// files of encoding 0). A short read or a count out of range leaves the
// name empty.
void ReadName(GXFILE s, uint32_t offset, uint16_t encoding, GXCHAR* name) {
  if (gxSeek(s, static_cast<int32_t>(offset), SEEK_SET) != 0) return;
  uint8_t countBytes[2];
  if (!docReadBytesQuiet(s, countBytes, 2)) return;
  const uint16_t n = gxle::Get16(countBytes);
  if (n == 0 || n >= kNameUnits) return;
  if (encoding == 0) {
    std::string bytes(n, '\0');
    if (!docReadBytesQuiet(s, bytes.data(), n)) return;
    std::u16string wide = kvos::FromAnsi(bytes);
    if (wide.size() >= kNameUnits) wide.resize(kNameUnits - 1);
    wide.copy(name, wide.size());
    name[wide.size()] = 0;
    return;
  }
  uint8_t raw[2 * kNameUnits];
  if (!docReadBytesQuiet(s, raw, 2u * n)) return;
  for (uint16_t i = 0; i < n; ++i) name[i] = gxle::Get16(raw + 2 * i);
  name[n] = 0;
}

}  // namespace

BOOL docProbeStockFile(const GXCHAR* path, uint32_t* stockOffset, GXCHAR* name) {
  if (stockOffset) *stockOffset = 0;
  if (name) name[0] = 0;
  if (!path) return FALSE;
  GXFILE s = gxOpen(path, "rb");
  if (!s) return FALSE;
  DOCDIRENTRYSTR* entries = nullptr;
  DOCVERSIONSTR version{};
  bool stock = false, document = false;
  uint32_t offset = 0;
  if (docReadFileHeader(s, &entries, &version, 1)) {
    const DocPoolPtr<DOCDIRENTRYSTR[]> dir(entries);
    for (uint16_t i = 0; i < version.count; ++i) {
      const DOCDIRENTRYSTR& e = dir[i];
      if (e.type == DOCSEC_BODY || e.type == DOCSEC_LAYOUTS) document = true;
      if (e.type == DOCSEC_STOCK) {
        stock = true;
        offset = e.offset;
      }
      if (e.type == DOCSEC_NAME && name) ReadName(s, e.offset, version.encoding, name);
    }
  }
  gxClose(s);
  // Set even when the answer is FALSE, as for a document that also has a stock section; with
  // several such sections the last one's offset stands.
  if (stockOffset) *stockOffset = offset;
  return stock && !document ? TRUE : FALSE;
}
