// Colour tables, blending and colour names.
#include "gxwin/colortab.h"

#include <string>
#include <vector>

#include "gxmemman/pool.h"
#include "gxmemman/strings.h"
#include "gxwin/gxwin.h"
#include "gxwin/usercolours.h"
#include "kvos/utf.h"

namespace {

// Blends and names colours, grows tables of named colours and keeps one process-wide list of
// global colours. A colour holds red in its lowest byte, then green, then blue, and both the
// blending and the hex names take the channels apart that way. The global list is filled from the
// settings when it is first asked for, unless it was set before; forgetting it makes the next
// request read the settings again.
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
    // The percentage is the share of the first colour, and the 50 rounds to nearest: 255 over 0 at
    // 50 percent is (12750 + 50) / 100 = 128.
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
  // Red is written first, so the value 0x123456 becomes "#563412".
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
    // An entry is reused only when the colour matches and the name does too, or no name was given.
    // The same colour under a new name gets an entry of its own, and a reused entry keeps its old
    // flags.
    if ((*table)[i].rgb != rgb) continue;
    if (!name || gxCompareStrings((*table)[i].name, name, 1) == 0) return i;
  }
  if (*count >= 0x7FFF) return -1;
  uint32_t bytes = static_cast<uint32_t>(*count + 1) * sizeof(GXCOLORTAB);
  GXCOLORTAB* grown = static_cast<GXCOLORTAB*>(*table ? vpRealloc(*table, bytes) : vpAlloc(nullptr, bytes));
  // The caller's pointer and count are untouched up to here, so a failure leaves them as they
  // were.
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
  // The old count is the index of the new entry.
  return (*count)++;
}

namespace {

// The global list, once read or set; empty with no list.
std::vector<GXCOLORTAB>& GlobalColours() {
  // Allocated once and not deleted, so the list stays usable while other statics are destroyed at
  // exit.
  static auto* list = new std::vector<GXCOLORTAB>;
  return *list;
}
bool g_globalKnown = false;

int32_t HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// One settings text "name:rrggbb" as an entry; false when it does not read
// so (no colon, no digits, more than six digits or anything else after
// the colon).
bool ReadColourText(const char16_t* text, GXCOLORTAB* out) {
  const std::u16string t(text);
  // The last colon separates, so a name may hold colons itself: "a:b:ff" gives the name "a:b" and
  // the value 0xFF.
  const size_t colon = t.rfind(u':');
  if (colon == std::u16string::npos) return false;
  const size_t digits = t.size() - colon - 1;
  if (digits < 1 || digits > 6) return false;
  uint32_t rgb = 0;
  for (size_t i = colon + 1; i < t.size(); ++i) {
    const int32_t d = HexDigit(t[i]);
    if (d < 0) return false;
    rgb = rgb << 4 | static_cast<uint32_t>(d);
  }
  *out = GXCOLORTAB{};
  // Stops at 29 units so that the last one of the cleared name stays zero.
  for (size_t i = 0; i < colon && i < 29; ++i) out->name[i] = t[i];
  out->rgb = rgb;
  return true;
}

constexpr char16_t kGlobalSection[] = u"GlobalColors";

void ReadGlobalColours() {
  const int32_t count = gxGetCfgInt(kGlobalSection, u"Count", 0);
  if (count < 1 || count > GX_GLOBAL_COLORS_MAX) return;
  std::vector<GXCOLORTAB> read;
  for (int32_t i = 1; i <= count; ++i) {
    const std::u16string key = kvos::ToUtf16(std::to_string(i));
    char16_t text[64] = {};
    if (gxGetCfgString(kGlobalSection, key.c_str(), u"", text, 64) <= 0) continue;
    GXCOLORTAB e{};
    if (ReadColourText(text, &e)) read.push_back(e);
  }
  // With nothing readable the list stays unknown, and the next request tries the settings again.
  if (read.empty()) return;
  GlobalColours() = std::move(read);
  g_globalKnown = true;
}

}  // namespace

const GXCOLORTAB* gxGetGlobalColors(int32_t* count) {
  if (count) *count = 0;
  if (!g_globalKnown) ReadGlobalColours();
  const std::vector<GXCOLORTAB>& list = GlobalColours();
  if (list.empty()) return nullptr;
  if (count) *count = static_cast<int32_t>(list.size());
  // Points into the list itself, so it holds only until the list is next set or forgotten.
  return list.data();
}

int32_t gxSetGlobalColors(const GXCOLORTAB* table, int32_t count) {
  // A null table with count 0 is accepted and makes a known, empty list, which keeps the settings
  // from being read.
  if (count < 0 || count > GX_GLOBAL_COLORS_MAX || (count > 0 && !table)) return 0;
  try {
    std::vector<GXCOLORTAB> copy(table, table + count);
    for (GXCOLORTAB& e : copy) e.name[29] = 0;
    // The copy is complete before it replaces the list, so a failed allocation keeps the old one.
    GlobalColours() = std::move(copy);
  } catch (...) {
    return 0;
  }
  g_globalKnown = true;
  return 1;
}

void gxForgetGlobalColors() {
  GlobalColours().clear();
  g_globalKnown = false;
}
