// Colour-index remapping of copied format records and the release of a
// document's page array.
#include "doc/pages.h"
#include "gxmemman/strings.h"
#include "gxwin/colortab.h"
#include "text/colorremap.h"

// Objects stay in the document's pool until the canvas frees them by type.
void txtFreePageArray(DOCUMENTSTR*, PAGESTR* pages, int32_t count) {
  if (!pages) return;
  for (int32_t i = 0; i < count; ++i) {
    if (pages[i].horizontalGuides) vmFree(pages[i].horizontalGuides);
    if (pages[i].verticalGuides) vmFree(pages[i].verticalGuides);
  }
  vmFree(pages);
}

int32_t txtRemapColorIndexes(DOCUMENTSTR* source, DOCUMENTSTR* target, uint8_t* bytes,
                                                   int32_t n) {
  if (!source || !target || !bytes) return 0;
  for (int32_t i = 0; i < n; ++i) {
    uint8_t c = bytes[i];
    if (c >= 254 || c >= source->colours.count) continue;
    const GXCOLORTAB& e = source->colours.entries[c];
    int32_t index = gxAddColorToTable(e.name, nullptr, e.rgb, e.flags, &target->colours.entries, &target->colours.count);
    if (index < 0 || index >= 254) return 0;
    bytes[i] = static_cast<uint8_t>(index);
  }
  return 1;
}

int32_t txtRemapLineColors(DOCUMENTSTR* source, DOCUMENTSTR* target, BORDERLINESTR* lines,
                                                 int32_t n) {
  for (int32_t i = 0; i < n; ++i)
    if (!txtRemapColorIndexes(source, target, &lines[i].color, 1)) return 0;
  return 1;
}

int32_t txtRemapBoxLineColors(DOCUMENTSTR* source, DOCUMENTSTR* target, BORDERLINESTR* lines) {
  return txtRemapLineColors(source, target, lines, 4);
}

int32_t txtRemapShadeColors(DOCUMENTSTR* source, DOCUMENTSTR* target, SHADESTR* shades,
                                                  int32_t n) {
  for (int32_t i = 0; i < n; ++i)
    if (!txtRemapColorIndexes(source, target, &shades[i].color1, 1) ||
        !txtRemapColorIndexes(source, target, &shades[i].color2, 1))
      return 0;
  return 1;
}
