// Colour tables, blending and colour names.
#include "gxwin/colortab.h"

#include "gxmemman/pool.h"
#include "gxmemman/strings.h"

namespace {

struct NamedColour {
  uint32_t rgb;
  const char16_t* name;
};

// Standard colours with a name of their own.
const NamedColour kNamed[] = {
    {0x000000, u"Black"},  {0xFFFFFF, u"White"},   {0x0000FF, u"Red"},    {0x00FF00, u"Green"},
    {0xFF0000, u"Blue"},   {0x00FFFF, u"Yellow"},  {0xFFFF00, u"Cyan"},   {0xFF00FF, u"Magenta"},
    {0x808080, u"Gray"},   {0xC0C0C0, u"Silver"},  {0x000080, u"Maroon"}, {0x008000, u"Dark Green"},
    {0x800000, u"Navy"},   {0x008080, u"Olive"},   {0x808000, u"Teal"},   {0x800080, u"Purple"},
};

uint32_t Channel(uint32_t rgb, int shift) { return (rgb >> shift) & 0xFF; }

}  // namespace

uint32_t gxGetHalftone(uint32_t first, uint32_t second, int32_t percent) {
  if (percent < 0) percent = 0;
  if (percent > 100) percent = 100;
  uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    uint32_t a = Channel(first, shift), b = Channel(second, shift);
    uint32_t v = (a * static_cast<uint32_t>(percent) + b * static_cast<uint32_t>(100 - percent) + 50) / 100;
    out |= v << shift;
  }
  return out;
}

void gxGetColorName(char16_t* name, int32_t size, uint32_t rgb) {
  if (!name || size <= 0) return;
  rgb &= 0xFFFFFF;
  for (const NamedColour& c : kNamed) {
    if (c.rgb == rgb) {
      gxCopyString(name, c.name, size);
      return;
    }
  }
  static const char16_t kHex[] = u"0123456789ABCDEF";
  char16_t text[8];
  text[0] = u'#';
  uint32_t ordered[3] = {Channel(rgb, 0), Channel(rgb, 8), Channel(rgb, 16)};
  for (int i = 0; i < 3; ++i) {
    text[1 + 2 * i] = kHex[ordered[i] >> 4];
    text[2 + 2 * i] = kHex[ordered[i] & 15];
  }
  text[7] = 0;
  gxCopyString(name, text, size);
}

int32_t gxFindColorName(const char16_t* name, const GXCOLORTAB* table, int32_t count) {
  if (!name || !table) return -1;
  for (int32_t i = 0; i < count; ++i)
    if (gxCompareStrings(table[i].name, name, 1) == 0) return i;
  return -1;
}

int32_t gxAddColorToTable(const char16_t* name, const void*, uint32_t rgb, uint16_t flags, GXCOLORTAB** table,
                          int32_t* count) {
  if (!table || !count || *count < 0) return -1;
  for (int32_t i = 0; i < *count; ++i) {
    if ((*table)[i].rgb != rgb) continue;
    if (!name || gxCompareStrings((*table)[i].name, name, 1) == 0) return i;
  }
  if (*count >= 0x7FFF) return -1;
  uint32_t bytes = static_cast<uint32_t>(*count + 1) * sizeof(GXCOLORTAB);
  GXCOLORTAB* grown = static_cast<GXCOLORTAB*>(*table ? vpRealloc(*table, bytes) : vpAlloc(nullptr, bytes));
  if (!grown) return -1;
  GXCOLORTAB& e = grown[*count];
  e = GXCOLORTAB{};
  if (name)
    gxCopyString(e.name, name, 30);
  else
    gxGetColorName(e.name, 30, rgb);
  e.flags = flags;
  e.rgb = rgb;
  *table = grown;
  return (*count)++;
}

const GXCOLORTAB* gxGetGlobalColors(int32_t* count) {
  if (count) *count = 0;
  return nullptr;
}
