// Colour-index remapping of copied format records and the release of a
// document's page array.
#include "doc/pages.h"
#include "gxmemman/pool.h"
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

namespace {

// Names compare exactly, up to the terminator or the field's end.
bool SameName(const GXCOLORTAB& a, const GXCOLORTAB& b) {
  for (size_t i = 0; i < sizeof a.name / sizeof a.name[0]; ++i) {
    if (a.name[i] != b.name[i]) return false;
    if (!a.name[i]) return true;
  }
  return true;
}

}  // namespace

int32_t txtMapColor(DOCUMENTSTR* source, DOCUMENTSTR* target, int32_t index, int32_t update) {
  if (index == 254) return 254;
  if (!source || !target) return -1;
  // A byte past the source's table (a damaged document) maps to entry 0.
  if (index < 0 || index >= source->colours.count || !source->colours.entries) return 0;
  const GXCOLORTAB entry = source->colours.entries[index];
  GXCOLORTAB* table = target->colours.entries;
  const int32_t count = table ? target->colours.count : 0;
  for (int32_t i = 0; i < count; ++i) {
    if (!(table[i].flags & 1) && SameName(table[i], entry)) {
      if (update) table[i].rgb = entry.rgb;
      return i;
    }
  }
  for (int32_t i = 0; i < count; ++i) {
    if (table[i].flags & 1) {
      table[i] = entry;
      return i;
    }
  }
  if (count + 1 > TXT_COLOR_TABLE_LIMIT) return 0;
  const uint32_t bytes = static_cast<uint32_t>(count + 1) * sizeof(GXCOLORTAB);
  auto* grown = static_cast<GXCOLORTAB*>(table ? vpRealloc(table, bytes) : vpAlloc(target->pools[0], bytes));
  if (!grown) return -1;
  grown[count] = entry;
  target->colours.entries = grown;
  target->colours.count = count + 1;
  return count;
}

int32_t txtRemapColorIndexes(DOCUMENTSTR* source, DOCUMENTSTR* target, uint8_t* bytes, int32_t n) {
  if (!source || !target || !bytes) return 0;
  for (int32_t i = 0; i < n; ++i) {
    // 254 is a value of its own; 255 marks the records' defaults (grey
    // fills, the stock black of bullets): neither is an index.
    if (bytes[i] >= 254) continue;
    const int32_t index = txtMapColor(source, target, bytes[i], 0);
    if (index < 0) return 0;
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

int32_t txtRemapCellBorderColors(DOCUMENTSTR* source, DOCUMENTSTR* target, TEXTFXSTR* fx) {
  if (!fx) return 0;
  return txtRemapShadeColors(source, target, &fx->textFill, 1) &&
         txtRemapShadeColors(source, target, &fx->shadowFill, 1) &&
         txtRemapColorIndexes(source, target, &fx->outlineColour, 1);
}
