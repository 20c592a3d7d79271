// Synchronising a document's colour table with the global colours.
#include "store/doccolors.h"

#include "gxwin/colortab.h"

// Matches globals to the table by name, adding missing ones and marking each entry found or added
// with 0x8000; a second pass settles the unmarked entries and strips the marks.
int32_t dlgSyncDocColors(DOCUMENTSTR* document, int32_t) {
  if (!document) return 0;
  int32_t globalCount = 0;
  const GXCOLORTAB* global = gxGetGlobalColors(&globalCount);
  if (!global) return 0;
  GXCOLORTAB* table = document->colours.entries;
  int32_t count = document->colours.count;
  for (int32_t g = 0; g < globalCount; ++g) {
    int32_t i = gxFindColorName(global[g].name, table, count);
    if (i < 0) {
      i = gxAddColorToTable(global[g].name, nullptr, global[g].rgb, 1, &table, &count);
    } else {
      GXCOLORTAB& e = table[i];
      // Entries with 0x1 or 0x20 take the global colour; others keep theirs, and bit 8 records
      // whether both agree.
      if (e.flags & 0x21) {
        e.rgb = global[g].rgb;
        e.flags = 8;
      }
      if (e.rgb == global[g].rgb)
        e.flags |= 8;
      else
        e.flags &= static_cast<uint16_t>(~8);
    }
    if (i >= 0) table[i].flags |= 0x8000;
  }
  // Adding may have changed both locals through their addresses.
  document->colours.entries = table;
  document->colours.count = count;
  for (int32_t i = 0; i < count; ++i) {
    uint16_t& f = table[i].flags;
    if (!(f & 0x8000)) {
      // No global matched: flags 0x28 become 1, so a later global of that name replaces the
      // colour.
      if ((f & 8) && (f & 0x20))
        f = 1;
      else
        f &= static_cast<uint16_t>(~8);
    }
    f &= static_cast<uint16_t>(~(0x8000 | 0x20));
  }
  return 1;
}
