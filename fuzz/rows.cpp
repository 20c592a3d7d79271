// Fuzz target: the design rows of the blocks of one layout read from bytes.
// The input starts with the file head the rows are read under: a byte for
// the major and one for the minor version and one for the text encoding
// (0 8-bit, else UTF-16), made into the container's head and version
// header and read as a document's are (so that versions the reader refuses
// end here and 8-bit files take their own path); then a byte whose bits
// say which of the first eight blocks have an adaptive design; then a u32
// (little-endian) giving where the versioned block with the back sides
// begins inside the rest, as a document places it behind its sections.
// Every block is then read in turn until one is refused, and the layout
// set is freed with whatever was read.
#include <cstring>

#include "designs/designs.h"
#include "doc/designfile.h"
#include "doc/document.h"
#include "doc/layoutset.h"
#include "fuzztarget.h"
#include "gxmemman/fvb.h"
#include "gxmemman/pool.h"
#include "gxmemman/stream.h"
#include "stocks/layoutgeom.h"
#include "store/container.h"
#include "store/docfile.h"

namespace {

// A small adaptive design: two layouts with an accent, two fonts of two
// point sizes, and three colours, so that rows naming its entries and rows
// naming others both meet it.
struct FuzzDesign {
  char16_t layoutNames[2][8] = {u"Classic", u"Modern"};
  char16_t accentName[6] = u"Plain";
  char16_t fontNames[2][6] = {u"Sans", u"Serif"};
  char16_t sizeNames[2][3] = {u"10", u"12"};
  char16_t colourNames[3][6] = {u"Red", u"White", u"Blue"};
  MFACCENTSTR accents[2][1] = {};
  MFPOINTSIZESTR sizes[2][2][2] = {};
  MFFONTSTR fonts[2][2] = {};
  MFCOLOURSTR colours[2][3] = {};
  MFLAYOUTSTR layouts[2] = {};
  MFDESIGNSTR design{};
  FuzzDesign() {
    for (int l = 0; l < 2; ++l) {
      MFLAYOUTSTR& layout = layouts[l];
      layout.name = layoutNames[l];
      accents[l][0].name = accentName;
      layout.accents = accents[l];
      layout.accentCount = 1;
      for (int f = 0; f < 2; ++f) {
        fonts[l][f].name = fontNames[f];
        for (int z = 0; z < 2; ++z) sizes[l][f][z].name = sizeNames[z];
        fonts[l][f].sizes = sizes[l][f];
        fonts[l][f].sizeCount = 2;
      }
      layout.fonts = fonts[l];
      layout.fontCount = 2;
      for (int c = 0; c < 3; ++c) colours[l][c].name = colourNames[c];
      layout.colours = colours[l];
      layout.colourCount = 3;
    }
    design.layouts = layouts;
    design.layoutCount = 2;
  }
};

// Reads the container head of a document of that version and encoding
// without sections: the loaded version and encoding become the file's.
bool ReadHead(uint8_t major, uint8_t minor, uint8_t encoding) {
  uint8_t head[DOC_HEAD_SIZE + DOC_VERSION_SIZE] = {};
  gxle::Writer w(head, sizeof head);
  w.u32(DOC_FILE_MAGIC);
  w.u16(DOC_HEAD_SIZE);  // the version header follows the head
  w.u16(DOC_KIND_DOCUMENT);
  w.u16(minor);
  w.u16(major);
  w.u16(major);
  w.u16(minor);
  w.u16(0);  // no sections
  w.u16(encoding);
  GXFILE s = gxOpenMem(head, sizeof head);
  if (!s) return false;
  DOCVERSIONSTR version{};
  DOCDIRENTRYSTR* directory = nullptr;
  const int32_t ok = docReadFileHeader(s, &directory, &version, 1);
  vmFree(directory);
  gxClose(s);
  return ok != 0;
}

}  // namespace

KV_FUZZ_TARGET(rows) {
  if (size < 8 || size > (1u << 20)) return 0;
  if (!ReadHead(data[0], data[1], data[2])) return 0;
  const uint8_t withDesign = data[3];
  int32_t major = 0, minor = 0;
  docGetLoadedVersion(&major, &minor);
  uint32_t blockAt;
  std::memcpy(&blockAt, data + 4, 4);  // little-endian hosts only, as the build
  data += 8;
  size -= 8;
  static FuzzDesign design;
  DOCUMENTSTR doc{};
  for (auto& p : doc.pools) p = vpCreatePool(0, 0, 4096, 1024, 1);
  doc.bodyMajor = major;
  doc.bodyMinor = minor;
  doc.bodyEncoding = docLoadedEncoding();
  LAYOUTSETSTR* set = stkNewLayoutSet(nullptr, &doc, 0);
  MFDESIGNSTR* designs[LAYOUT_MAX_BLOCKS] = {};
  for (int32_t b = 0; b < 8; ++b)
    if (withDesign & (1u << b)) designs[b] = &design.design;
  if (set) set->designs[0] = designs;
  GXFILE s = gxOpenMem(data, static_cast<uint32_t>(size));
  if (set && s) {
    if (blockAt < size && gxSeek(s, blockAt, SEEK_SET) == 0) gxFVBReadHeader(s, MF_ROWS_FVB_ID, MF_ROWS_FVB_VERSION);
    gxSeek(s, 0, SEEK_SET);
    for (int32_t b = 0; b < LAYOUT_MAX_BLOCKS; ++b)
      if (!docReadBlockRows(&doc, s, set, 0, b, major, minor)) break;
    gxFVBCloseHeaders(s, MF_ROWS_FVB_ID);
  }
  if (s) gxClose(s);
  if (set) {
    set->designs[0] = nullptr;  // the design is the target's own
    for (int32_t b = 0; b < LAYOUT_MAX_BLOCKS; ++b) mfFreeBlockRows(&doc, mfBlock(set, 0, b));
    stkFreeLayoutSet(set);
  }
  for (auto& p : doc.pools) vpFreePool(p);
  return 0;
}
