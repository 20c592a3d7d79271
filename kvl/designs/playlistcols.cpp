// The playlist column tables of design playlist texts.
#include "designs/playlistcols.h"

#include <algorithm>

#include "gxwin/gxwin.h"

namespace {

constexpr uint32_t kStringArray = 1038;
constexpr uint32_t kEmptyPlaylistText = 1829;
constexpr uint32_t kKindZeroMask = 255;

// Set only after all three tables are filled, so a load that fails leaves mfPlaylistColumnTable
// answering null for every kind.
bool g_loaded = false;
PLAYLISTCOLSTR g_tables[3];

bool Digit(GXCHAR c) { return c >= u'0' && c <= u'9'; }

// A decimal number at text[at], at most 9 digits (more cannot be a field
// number); -1 when there is none. `at` moves past the digits read.
int32_t Number(const std::u16string& text, size_t* at) {
  int64_t n = 0;
  size_t k = *at, digits = 0;
  while (k < text.size() && Digit(text[k]) && digits < 9) n = n * 10 + (text[k++] - u'0'), ++digits;
  if (digits == 0) return -1;
  *at = k;
  // Nine digits give at most 999999999, which fits int32_t, so the cast loses nothing. A tenth
  // digit is left unread at `at`, which makes a column mark fail its test for ":".
  return static_cast<int32_t>(n);
}

}  // namespace

uint32_t mfPlaylistColumnBit(int32_t field) {
  if (field == 0) return 2;
  // Field 9 gives 4 and field 38 gives 4 << 29, the top bit of the mask; a higher field would
  // shift out of 32 bits.
  if (field >= 9 && field <= 38) return 4u << (field - 9);
  return 0;
}

PLAYLISTCOLSTR mfParsePlaylistColumns(const GXCHAR* entry) {
  PLAYLISTCOLSTR t{};
  const std::u16string all = entry ? entry : u"";
  const size_t semi = all.find(u';');
  // The default list: each piece between commas that holds digits names a
  // field by its first run of digits.
  const std::u16string list = all.substr(0, semi);
  // The bound includes list.size() so that an empty last piece ends the loop normally: find gives
  // npos there, comma becomes the size and start steps past it.
  for (size_t start = 0; start <= list.size();) {
    const size_t comma = std::min(list.find(u',', start), list.size());
    for (size_t k = start; k < comma; ++k)
      if (Digit(list[k])) {
        size_t at = k;
        t.defaultMask |= mfPlaylistColumnBit(Number(list, &at));
        break;
      }
    start = comma + 1;
  }
  if (semi == std::u16string::npos) return t;
  const std::u16string source = all.substr(semi + 1);
  for (size_t i = 0; i < source.size();) {
    if (source[i] == u'[') {
      size_t at = i + 1;
      const int32_t field = Number(source, &at);
      const size_t percent = source.find(u'%', at);
      const size_t close = percent == std::u16string::npos ? percent : source.find(u']', percent);
      // A second "[" before the "%" disqualifies the first one. In "[12:a[9:b%c]" the text "[12:a"
      // stays as it is and the column starts at "[9:". When there is no further "[", find gives
      // npos, which is greater than any position.
      if (field >= 0 && at < source.size() && source[at] == u':' && close != std::u16string::npos &&
          source.find(u'[', at) > percent) {
        // For "x[9:ab%c]y" the text is "x" on arrival, so first is 1; "ab" puts insert at 3 and
        // "c" puts last at 3, and the finished template reads "xabcy". An empty column "[9:%]"
        // gets last = first - 1.
        PLAYLISTCOLUMNSTR c{};
        c.field = field;
        c.bit = mfPlaylistColumnBit(field);
        c.first = static_cast<int32_t>(t.text.size());
        t.text.append(source, at + 1, percent - at - 1);
        c.insert = static_cast<int32_t>(t.text.size());
        t.text.append(source, percent + 1, close - percent - 1);
        c.last = static_cast<int32_t>(t.text.size()) - 1;
        t.columns.push_back(c);
        i = close + 1;
        continue;
      }
    }
    t.text += source[i++];
  }
  return t;
}

int32_t mfLoadPlaylistColumns() {
  if (g_loaded) return 1;
  int32_t count = 0;
  const char16_t* const* entries = gxLoadStringArray(nullptr, kStringArray, &count);
  if (!entries || count < 3) return 0;
  GXCHAR empty[512] = {};
  gxLoadString(nullptr, kEmptyPlaylistText, empty, 512);
  // With no columns there is nothing for a mask to choose, so kind 0 gives the same text under any
  // mask.
  g_tables[0] = PLAYLISTCOLSTR{kKindZeroMask, empty, {}};
  g_tables[1] = mfParsePlaylistColumns(entries[1]);
  g_tables[2] = mfParsePlaylistColumns(entries[2]);
  g_loaded = true;
  return 1;
}

const PLAYLISTCOLSTR* mfPlaylistColumnTable(int32_t kind) {
  return g_loaded && kind >= 0 && kind <= 2 ? &g_tables[kind] : nullptr;
}
