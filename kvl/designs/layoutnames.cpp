// Layout-text names of background pictures ("key-schemes.options.title.bcb")
// and the options they carry; the colour-scheme names and colour classes
// that choose a design side's background entry; string-pair lists; and the
// printer margins folded into a block's label inset.
#include <cstring>

#include "designs/designs.h"
#include "gxmemman/arith.h"
#include "gxmemman/strings.h"

namespace {

// Only A to Z are folded, so accented and other non-ASCII letters still compare by exact code.
char16_t Lower(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }

bool SameText(const char16_t* a, int32_t n, const char16_t* b, int32_t m) {
  if (n != m) return false;
  for (int32_t i = 0; i < n; ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

int32_t Len(const char16_t* s) { return s ? gxStrLen(s) : 0; }

// Copies n characters into a buffer of MF_NAME_CHARS (cut to fit).
void Put(char16_t* out, const char16_t* from, int32_t n) {
  if (!out) return;
  if (n < 0) n = 0;
  if (n > MF_NAME_CHARS - 1) n = MF_NAME_CHARS - 1;
  if (n) std::memcpy(out, from, static_cast<size_t>(n) * 2);
  out[n] = 0;
}

int32_t Find(const char16_t* s, int32_t n, char16_t c) {
  for (int32_t i = 0; i < n; ++i)
    if (s[i] == c) return i;
  return -1;
}

// The parts of a layout-text name, as spans of the file name.
struct NameParts {
  const char16_t* name;  // the file name (no folders)
  int32_t length;
  int32_t stem;          // characters before the extension's dot
  bool hasExtension;
  int32_t keyEnd, schemesFrom, schemesEnd;  // -1 none
  int32_t optionsFrom, optionsEnd;          // -1 none
  int32_t titleFrom, titleEnd;
};

// On false the name, length, stem and hasExtension are still filled in, and callers use them. For
// "blue-light.tb15.Waves.bcb" the dash is at 4 and the first dot at 10, giving key 0 to 4, schemes
// 5 to 10, options 11 to 15 and title 16 to 21, ends exclusive.
bool Parse(const char16_t* path, NameParts* p) {
  *p = NameParts{};
  // Position 0 is a real start, so a missing part needs -1; a zero would look like an empty part
  // at the front.
  p->keyEnd = p->schemesFrom = p->optionsFrom = -1;
  const int32_t total = Len(path);
  int32_t start = 0;
  for (int32_t i = 0; i < total; ++i)
    if (path[i] == u'\\' || path[i] == u'/') start = i + 1;
  p->name = path ? path + start : u"";
  p->length = total - start;
  p->stem = p->length;
  for (int32_t i = p->length - 1; i >= 0; --i)
    if (p->name[i] == u'.') {
      p->stem = i;
      p->hasExtension = true;
      break;
    }
  if (!p->hasExtension || !SameText(p->name + p->stem, p->length - p->stem, u".bcb", 4)) return false;
  const char16_t* s = p->name;
  const int32_t n = p->stem;
  const int32_t dot1 = Find(s, n, u'.');
  if (dot1 < 0) {
    // No key, schemes or options: the stem is the title.
    p->titleFrom = 0;
    p->titleEnd = n;
    return true;
  }
  // A dash counts only before the first dot; one in the options or title stays ordinary text.
  const int32_t dash = Find(s, dot1, u'-');
  p->keyEnd = dash < 0 ? dot1 : dash;
  if (dash >= 0) {
    p->schemesFrom = dash + 1;
    p->schemesEnd = dot1;
  }
  // The options end at the second dot and later dots belong to the title, so "a.t.x.y.bcb" has the
  // title "x.y".
  const int32_t dot2 = Find(s + dot1 + 1, n - dot1 - 1, u'.');
  if (dot2 >= 0) {
    p->optionsFrom = dot1 + 1;
    p->optionsEnd = dot1 + 1 + dot2;
    p->titleFrom = p->optionsEnd + 1;
  } else {
    p->titleFrom = dot1 + 1;
  }
  p->titleEnd = n;
  return true;
}

// The value of up to `max` digits right after position i.
int32_t DigitsAfter(const char16_t* s, int32_t n, int32_t i, int32_t max) {
  char16_t digits[4] = {};
  int32_t k = 0;
  while (k < max && k < 3 && i + 1 + k < n && s[i + 1 + k] >= u'0' && s[i + 1 + k] <= u'9') {
    digits[k] = s[i + 1 + k];
    ++k;
  }
  return mfParseDigits(digits, max);
}

// Program-wide settings the designs read (the frame fills them when it
// loads the settings).
MFSETTINGSSTR gSettings{0, 4};

}  // namespace

// Callers get the live object, so a change made through the pointer affects later reads of the
// background placement and safe margins below.
MFSETTINGSSTR* mfSettings() { return &gSettings; }

int32_t mfParseDigits(const char16_t* text, int32_t max) {
  int32_t value = 0;
  for (int32_t i = 0; text && i < max && text[i] >= u'0' && text[i] <= u'9'; ++i) value = value * 10 + (text[i] - u'0');
  return value;
}

int32_t mfParseLayoutName(const char16_t* path, char16_t* key, char16_t* schemes, char16_t* options, char16_t* title,
                          char16_t* extension) {
  // Outputs are emptied before the path is read, so a failed parse leaves no stale text, and no
  // output may share the path's buffer.
  for (char16_t* out : {key, schemes, options, title, extension})
    if (out) out[0] = 0;
  NameParts p;
  const bool is = Parse(path, &p);
  // Runs before the failure return: "photo.jpg" yields 0 but still hands back ".jpg", dot
  // included.
  if (p.hasExtension) Put(extension, p.name + p.stem, p.length - p.stem);
  if (!is) return 0;
  if (p.keyEnd >= 0) Put(key, p.name, p.keyEnd);
  if (p.schemesFrom >= 0) Put(schemes, p.name + p.schemesFrom, p.schemesEnd - p.schemesFrom);
  if (p.optionsFrom >= 0) Put(options, p.name + p.optionsFrom, p.optionsEnd - p.optionsFrom);
  Put(title, p.name + p.titleFrom, p.titleEnd - p.titleFrom);
  return 1;
}

void mfLayoutNameKey(const char16_t* path, char16_t* out) {
  mfParseLayoutName(path, out, nullptr, nullptr, nullptr, nullptr);
}

void mfLayoutNameSchemes(const char16_t* path, char16_t* out) {
  mfParseLayoutName(path, nullptr, out, nullptr, nullptr, nullptr);
}

void mfLayoutNameTitle(const char16_t* path, char16_t* out) {
  if (mfParseLayoutName(path, nullptr, nullptr, nullptr, out, nullptr)) return;
  NameParts p;
  Parse(path, &p);
  Put(out, p.name, p.length);
}

void mfLayoutNameItemText(const char16_t* path, char16_t* out) {
  char16_t key[MF_NAME_CHARS], title[MF_NAME_CHARS], extension[MF_NAME_CHARS];
  if (!mfParseLayoutName(path, key, nullptr, nullptr, title, extension)) {
    NameParts p;
    Parse(path, &p);
    Put(out, p.name, p.length);
    return;
  }
  // Each piece has at most MF_NAME_CHARS - 1 characters, so three fit; Put then cuts the result to
  // one name's size. No separator is added: "blue" and "Waves" give "blueWaves.bcb".
  char16_t joined[3 * MF_NAME_CHARS];
  const int32_t a = Len(key), b = Len(title), c = Len(extension);
  std::memcpy(joined, key, static_cast<size_t>(a) * 2);
  std::memcpy(joined + a, title, static_cast<size_t>(b) * 2);
  std::memcpy(joined + a + b, extension, static_cast<size_t>(c) * 2);
  Put(out, joined, a + b + c);
}

// Returns 1 for a layout-text name even without options, which then gives kind 0 and number 0.
int32_t mfParseTextOptions(const char16_t* path, int32_t* out) {
  if (out) out[0] = out[1] = 0;
  char16_t options[MF_NAME_CHARS];
  if (!mfParseLayoutName(path, nullptr, nullptr, options, nullptr, nullptr)) return 0;
  const int32_t n = Len(options);
  int32_t kind = 0;
  // One kind wins when several letters occur: t before e before f, wherever they stand.
  if (Find(options, n, u't') >= 0 || Find(options, n, u'T') >= 0)
    kind = 1;
  else if (Find(options, n, u'e') >= 0 || Find(options, n, u'E') >= 0)
    kind = 3;
  else if (Find(options, n, u'f') >= 0 || Find(options, n, u'F') >= 0)
    kind = 2;
  int32_t number = 0;
  int32_t at = Find(options, n, u'b');
  if (at < 0) at = Find(options, n, u'B');
  // A b hides any d, even when no digits follow it: "tb15" gives 15, "d15" gives -15 and "d20b"
  // gives 0.
  if (at >= 0) {
    number = DigitsAfter(options, n, at, 3);
  } else {
    at = Find(options, n, u'd');
    if (at < 0) at = Find(options, n, u'D');
    if (at >= 0) number = -DigitsAfter(options, n, at, 3);
  }
  if (out) {
    out[0] = kind;
    out[1] = number;
  }
  return 1;
}

void mfApplyTextOptions(const char16_t* path, uint16_t* placement, int16_t* brightness, int32_t* scale,
                        int32_t* zoom) {
  int32_t options[2];
  uint16_t word = placement ? *placement : 0;
  word = static_cast<uint16_t>(word & ~(MFPLACE_MODE | MFPLACE_INSET));
  int16_t adjust = 0;
  if (mfParseTextOptions(path, options)) {
    static const uint16_t kModes[4] = {0, 2, 4, MFPLACE_INSET};
    // Kinds 1, 2 and 3 become 2, 4 and the inset bit. With "tb15" the mode is 2 and the adjustment
    // 150; at most three digits keep the product within 16 bits.
    word = static_cast<uint16_t>(word | kModes[options[0] & 3]);
    adjust = static_cast<int16_t>(options[1] * 10);
  } else {
    // The program-wide mode serves only files that are not layout-text names; a layout name
    // without options gets mode 0 instead.
    word = static_cast<uint16_t>(word | (gSettings.backgroundPlacement & MFPLACE_MODE));
  }
  if (placement) *placement = word;
  if (brightness) *brightness = adjust;
  if (scale) *scale = 100;
  if (zoom) *zoom = 100;
}

// ---------------------------------------------------------------------------
// Colour schemes.

const char16_t* mfSchemeName(int32_t colourClass) {
  switch (colourClass) {
    case -1: return u"dark";
    case 0: return u"other";
    case 2: return u"nobackground";
    default: return u"light";
  }
}

// The weights add up to 1000, so only full white reaches 255000 and class 2. Grey 128 gives
// exactly 128000 and class 1, grey 127 gives -1.
int32_t mfColourClass(uint32_t rgb) {
  const int32_t l = 299 * static_cast<int32_t>(rgb & 0xFF) + 587 * static_cast<int32_t>((rgb >> 8) & 0xFF) +
                    114 * static_cast<int32_t>((rgb >> 16) & 0xFF);
  if (l == 255000) return 2;
  return l < 128000 ? -1 : 1;
}

uint32_t mfBlendColours(uint32_t a, uint32_t b, int32_t percentA) {
  uint32_t out = 0;
  for (int32_t shift = 0; shift < 24; shift += 8) {
    const int32_t ca = static_cast<int32_t>((a >> shift) & 0xFF), cb = static_cast<int32_t>((b >> shift) & 0xFF);
    int32_t v = gxSMulDiv(ca, percentA, 100) + gxSMulDiv(cb, 100 - percentA, 100);
    // A percentage outside 0 to 100 can push a channel out of range; without the clamp it would
    // spill into the neighbouring bytes.
    if (v > 255) v = 255;
    if (v < 0) v = 0;
    out |= static_cast<uint32_t>(v) << shift;
  }
  return out;
}

// On entry *position limits how many list entries are tried, with a negative value for no limit;
// on a match it becomes the entry's index. Looking for "dark" in "light-dark" sets it to 1, but a
// limit of 1 stops the search after "light" and leaves it unchanged.
int32_t mfMatchSchemeList(const char16_t* name, const char16_t* list, int32_t* position) {
  const int32_t n = Len(name);
  if (n == 0 || !list) return 0;
  const int32_t limit = position ? *position : -1;
  int32_t number = 0;
  for (const char16_t* s = list;; ++number) {
    if (limit >= 0 && number >= limit) return 0;
    int32_t m = 0;
    while (s[m] && s[m] != u'-') ++m;
    if (SameText(s, m, name, n)) {
      if (position) *position = number;
      return 1;
    }
    if (!s[m]) return 0;
    s += m + 1;
  }
}

// ---------------------------------------------------------------------------
// String pairs.

MFPAIRLISTSTR* mfClearPair(MFPAIRLISTSTR* pair) {
  if (pair) *pair = MFPAIRLISTSTR{};
  return pair;
}

// The strings go before the array that holds their pointers, and the cleared header makes a second
// call harmless. The list struct itself is not freed.
void mfFreeStringPairs(MFPAIRLISTSTR* list) {
  if (!list) return;
  for (int32_t i = 0; list->entries && i < list->count; ++i) {
    vmFree(list->entries[i].key);
    vmFree(list->entries[i].value);
  }
  vmFree(list->entries);
  mfClearPair(list);
}

// ---------------------------------------------------------------------------
// Printer margins.

void mfPrinterOffsetBounds(LAYOUTSETSTR* set, int32_t layout, int32_t block, int32_t* crossing, int32_t* inset) {
  if (!crossing || !inset) return;
  // Crossings are held as negated insets, so the smaller value stands for the larger inset and Min
  // picks it.
  const int32_t a = -inset[0], b = -inset[1];
  if (a == 0 && b == 0) {
    crossing[0] = crossing[1] = crossing[2] = crossing[3] = 0;
    return;
  }
  auto Min = [](int32_t x, int32_t y) { return x < y ? x : y; };
  crossing[0] = Min(crossing[0], a);
  crossing[2] = Min(crossing[2], a);
  crossing[1] = Min(crossing[1], b);
  crossing[3] = Min(crossing[3], b);
  const int32_t m = Min(Min(crossing[0], crossing[1]), Min(crossing[2], crossing[3]));
  for (int32_t i = 0; i < 4; ++i) crossing[i] = m;
  // With insets 10 and 20, crossing[0] at -30 and the rest 0, m is -30 and crosses is 1. Safe
  // margins then raise both insets to 30; otherwise the insets stay and the crossings become -10,
  // -20, -10, -20.
  const int32_t crosses = a != m || b != m ? 1 : 0;
  if (gSettings.safeMargins) {
    if (crosses) inset[0] = inset[1] = -m;
  } else {
    crossing[0] = crossing[2] = a;
    crossing[1] = crossing[3] = b;
  }
  BLOCKSTR* record = set ? mfBlock(set, layout, block) : nullptr;
  // The flag is recorded in both margin modes, and the buttons are refreshed only when it changes.
  if (record && record->crossesMargin != crosses) {
    record->crossesMargin = crosses;
    winRefreshMarginButtons();
  }
}
