// The compatibility files beside an adaptive-design file: ".dsb" says which
// layouts suit which background pictures, ".dss" which suit which stocks
// (by catalogue id). Line-oriented text in any of the stream's encodings:
// an entry line (first character above a space) names a background or a
// stock, or "--default--"; the indented "Layout n" lines under it name the
// layouts (from 1) that suit it.
#include <climits>
#include <cstring>

#include "designs/designs.h"
#include "designs/docservices.h"
#include "doc/bitset.h"
#include "doc/designfile.h"
#include "gxmemman/stream.h"
#include "gxmemman/strings.h"

namespace {

enum { kLineChars = 256 };
// Distinct entries a file may name: each one grows every layout's bit set,
// so a file of endless distinct names cannot make the sets grow without
// bound. Later new names are ignored; repeated ones still count.
enum { kMaxEntries = 4096 };

char16_t Lower(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }

bool StartsWith(const char16_t* text, const char16_t* prefix) {
  for (; *prefix; ++text, ++prefix)
    if (Lower(*text) != Lower(*prefix)) return false;
  return true;
}

bool Space(char16_t c) { return c == u' ' || c == u'\t'; }

// The layout number of an indented line ("Layout" and a decimal number,
// compared without regard to case); 0 when the line names none.
int32_t LayoutNumber(const char16_t* line) {
  while (Space(*line)) ++line;
  if (!StartsWith(line, u"Layout")) return 0;
  line += 6;
  while (Space(*line)) ++line;
  int64_t n = 0;
  for (; *line >= u'0' && *line <= u'9'; ++line) {
    n = n * 10 + (*line - u'0');
    if (n > MF_COMPAT_LAYOUTS) return 0;  // beyond the layouts an entry can name
  }
  return static_cast<int32_t>(n);
}

// A stock entry line: the text before its first space or comma, read as a
// signed decimal number (reading stops at the first non-digit; no digits
// give 0, values beyond 32 bits are held at the limit).
int32_t StockId(const char16_t* line) {
  const char16_t* p = line;
  while (Space(*p)) ++p;
  bool negative = false;
  if (*p == u'+' || *p == u'-') negative = *p++ == u'-';
  int64_t n = 0;
  for (; *p >= u'0' && *p <= u'9'; ++p)
    if ((n = n * 10 + (*p - u'0')) > INT32_MAX) n = INT32_MAX;
  return static_cast<int32_t>(negative ? -n : n);
}

int32_t KnownEntries(const MFDESIGNSTR* design, bool stock) {
  return stock ? design->stockKeyCount : design->backgroundNameCount;
}

struct Entry {
  bool pending = false;
  char16_t name[kLineChars] = {};
  int32_t id = 0;
  uint32_t bits[MF_COMPAT_WORDS] = {};
};

void Record(MFDESIGNSTR* design, bool stock, const Entry& e) {
  // A new name past the limit is dropped; a known one still gets its layouts.
  const int32_t before = KnownEntries(design, stock);
  if (before >= kMaxEntries) {
    if (stock) {
      bool known = e.id == 0;
      for (int32_t n = 0; n < design->stockKeyCount && !known; ++n) known = design->stockKeys[n] == e.id;
      if (!known) return;
    } else if (e.name[0] && !mfBackgroundIndex(design, e.name)) {
      return;
    }
  }
  if (stock) mfAddStockEntry(design, e.id, e.bits);
  else mfAddBackgroundEntry(design, e.name, e.bits);
}

int32_t ReadFile(const char16_t* path, MFDESIGNSTR* design, bool stock) {
  if (!design) return 1;
  bool namedDefault = false;
  GXFILE f = path && path[0] ? gxOpen(path, "rbu") : nullptr;
  if (f) {
    Entry e;
    char16_t line[kLineChars];
    while (mfReadLine(f, line, kLineChars)) {
      if (!line[0] || line[0] == u'#') continue;
      if (line[0] > 32) {
        if (e.pending) Record(design, stock, e);
        e = Entry{};
        e.pending = true;
        if (StartsWith(line, u"--default--")) {
          namedDefault = true;
        } else if (stock) {
          e.id = StockId(line);
        } else {
          gxCopyString(e.name, line, kLineChars);
        }
      } else if (e.pending) {
        const int32_t n = LayoutNumber(line);
        if (n >= 1) appBitSet(e.bits, n - 1, 1);
      }
    }
    if (e.pending) Record(design, stock, e);
    gxClose(f);
  }
  if (!namedDefault) {
    // Every layout suits the default entry.
    Entry all;
    for (int32_t i = 0; i < design->layoutCount && i < MF_COMPAT_LAYOUTS; ++i) appBitSet(all.bits, i, 1);
    Record(design, stock, all);
  }
  return 1;
}

}  // namespace

int32_t mfReadLine(GXFILE stream, char16_t* buffer, int32_t size) {
  if (!buffer || size <= 0) return 0;
  int32_t n = 0;
  bool any = false;
  for (;;) {
    const int32_t c = gxGetChar(stream);
    if (c < 0) break;
    any = true;
    if (c == u'\r' || c == u'\n') break;
    if (n < size - 1) buffer[n++] = static_cast<char16_t>(c);
  }
  buffer[n] = 0;
  return any ? 1 : 0;
}

int32_t mf::ReadBackgroundLayouts(const char16_t* path, MFDESIGNSTR* design) { return ReadFile(path, design, false); }

int32_t mf::ReadStockLayouts(const char16_t* path, MFDESIGNSTR* design) { return ReadFile(path, design, true); }
