// Date and time pictures: a date and a time of day turned into text through
// a picture in which letter codes stand for the parts of the date and time
// and every other character is copied.
//
// The two reserved pictures are built from the window library's date
// forms of the country (gxwin/country.h), which never follow the locales
// the machine happens to have.
#include <cstdio>
#include <cstring>

#include "doc/services.h"
#include "data/datefmt.h"
#include "gxmemman/dates.h"
#include "gxmemman/pool.h"
#include "gxmemman/strings.h"
#include "gxwin/country.h"

namespace {

// A growing or fixed text.
struct Out {
  // With growing set, the text is enlarged as needed, in the pool or, without one, by vmRealloc;
  // otherwise text is the caller's buffer of capacity units. length leaves out the terminator.
  // Once failed is set, Put does nothing more and text still points at the last good block.
  GXCHAR* text = nullptr;
  int32_t length = 0;
  int32_t capacity = 0;
  bool growing = false;
  GXPOOL* pool = nullptr;
  bool failed = false;

  void Put(GXCHAR c) {
    if (failed) return;
    if (growing) {
      // Room is needed for the new character and the terminator. Each growth asks for 21 units
      // more than the present length: an empty text gets 21 units and takes 20 characters, and the
      // next one asks for 41.
      if (length + 2 > capacity) {
        const int64_t want = int64_t(length) + 1 + 20;
        // The bound keeps the byte count, two per unit, within the uint32_t the allocators are
        // given.
        if (want > 0x3FFFFFFF) {
          failed = true;
          return;
        }
        void* grown = pool ? gxVpReallocEx(pool, text, uint32_t(want) * sizeof(GXCHAR))
                           : vmRealloc(text, uint32_t(want) * sizeof(GXCHAR), 0);
        if (!grown) {
          failed = true;
          return;
        }
        text = static_cast<GXCHAR*>(grown);
        capacity = int32_t(want);
      }
    } else if (length + 1 >= capacity) {
      return;  // a fixed result is cut without an error
    }
    text[length++] = c;
    text[length] = 0;
  }
  void Put(const GXCHAR* s) {
    for (; s && *s; ++s) Put(*s);
  }
  void PutNarrow(const char* s) {
    for (; *s; ++s) Put(static_cast<GXCHAR>(*s));
  }
};

bool HasDateLetter(const GXCHAR* s) {
  for (; s && *s; ++s)
    if (*s == u'd' || *s == u'm' || *s == u'y') return true;
  return false;
}

// A separator holding one of the letters d, m, y is quoted so that it is
// copied and not read as codes (when it fits the 64-unit area).
void QuoteSeparator(const GXCHAR* s, GXCHAR* out, int32_t size) {
  // The quotes and the terminator need three units, so " de " becomes "' de '". The copy is given
  // size - 2 to leave a unit for the closing quote.
  const int32_t n = gxStrLen(s);
  if (HasDateLetter(s) && n + 3 < 64) {
    out[0] = u'\'';
    gxCopyString(out + 1, s, size - 2);
    const int32_t k = gxStrLen(out);
    if (k + 1 < size) {
      out[k] = u'\'';
      out[k + 1] = 0;
    }
  } else {
    gxCopyString(out, s, size);
  }
}

// The end is found by measuring, so the target must already be terminated. What does not fit in
// size - 1 characters is dropped, and a null s adds nothing.
void Append(GXCHAR* target, int32_t size, const GXCHAR* s) {
  int32_t at = gxStrLen(target);
  for (; s && *s && at < size - 1; ++s) target[at++] = *s;
  target[at] = 0;
}

// The low three bits choose the order and the next three the widths. Flags 0x003A with "." as
// separator: 0x3A & 7 is 2, so day, month, year; 0x08, 0x10 and 0x20 are all set, giving
// "dd.mm.yyyy". An order other than 2 or 4 gives month, day, year.
void ShortPicture(const GXCOUNTRYDATES& country, GXCHAR* picture, int32_t size) {
  const uint16_t f = country.flags;
  const GXCHAR* d = (f & 0x0008) ? u"dd" : u"d";
  const GXCHAR* m = (f & 0x0010) ? u"mm" : u"m";
  const GXCHAR* y = (f & 0x0020) ? u"yyyy" : u"yy";
  const GXCHAR* parts[3];
  switch (f & 0x0007) {
    case 2: parts[0] = d, parts[1] = m, parts[2] = y; break;
    case 4: parts[0] = y, parts[1] = m, parts[2] = d; break;
    default: parts[0] = m, parts[1] = d, parts[2] = y; break;
  }
  const GXCHAR sep[2] = {country.shortSeparator, 0};
  picture[0] = 0;
  Append(picture, size, parts[0]);
  Append(picture, size, sep);
  Append(picture, size, parts[1]);
  Append(picture, size, sep);
  Append(picture, size, parts[2]);
}

// The order sits in the top three bits here, and the highest month bit that is set wins. Flags
// 0x5800 with separators ". " and " ": 0x4000 >> 13 is 2, 0x0800 picks "mmmm" and 0x1000 "yyyy",
// giving "d. mmmm yyyy".
void LongPicture(const GXCOUNTRYDATES& country, GXCHAR* picture, int32_t size) {
  const uint16_t f = country.flags;
  const GXCHAR* d = (f & 0x0040) ? u"dd" : u"d";
  const GXCHAR* m = (f & 0x0800) ? u"mmmm" : (f & 0x0400) ? u"mmm" : (f & 0x0200) ? u"mm" : u"m";
  const GXCHAR* y = (f & 0x1000) ? u"yyyy" : u"yy";
  const GXCHAR* parts[3];
  switch ((f & 0xE000) >> 13) {
    case 2: parts[0] = d, parts[1] = m, parts[2] = y; break;
    case 4: parts[0] = y, parts[1] = m, parts[2] = d; break;
    default: parts[0] = m, parts[1] = d, parts[2] = y; break;
  }
  GXCHAR sep1[64], sep2[64];
  QuoteSeparator(country.longSeparator1, sep1, 64);
  QuoteSeparator(country.longSeparator2, sep2, 64);
  // The long picture is limited to 40 characters (a longer one, made of
  // very long separators, is cut there).
  enum { kLong = 40 };
  // Zero-filled because Append looks for the terminator. A cut inside a quoted separator does no
  // harm to the reading, since Group also ends at the end of the text.
  GXCHAR built[kLong + 1] = {};
  Append(built, kLong + 1, parts[0]);
  Append(built, kLong + 1, sep1);
  Append(built, kLong + 1, parts[1]);
  Append(built, kLong + 1, sep2);
  Append(built, kLong + 1, parts[2]);
  gxCopyString(picture, built, size);
}

// Case counts, and both texts must end together, so a longer text that merely begins with the word
// is not equal.
bool Equal(const GXCHAR* a, const char* b) {
  for (; *a && *b; ++a, ++b)
    if (*a != static_cast<GXCHAR>(*b)) return false;
  return *a == 0 && *b == 0;
}

GXCHAR Upper(GXCHAR c) { return (c >= u'a' && c <= u'z') ? GXCHAR(c - 32) : c; }

// Copies a name, without a final "." unless exact.
void PutName(Out& out, const GXCHAR* name, bool exact) {
  int32_t n = gxStrLen(name);
  if (!exact && n > 0 && name[n - 1] == u'.') --n;
  for (int32_t i = 0; i < n; ++i) out.Put(name[i]);
}

// The format must take exactly one unsigned value. "%2.2u" sets a minimum of two digits and does
// not cut longer numbers.
void PutNumber(Out& out, const char* format, uint32_t value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, format, value);
  out.PutNarrow(buffer);
}

// A quoted, bracketed or braced group from just after its opening
// character: backslash makes the next character ordinary; returns the
// position after the closing character (or the end).
const GXCHAR* Group(const GXCHAR* p, GXCHAR close, Out* into) {
  // Groups do not nest: the first unescaped closing character ends the group. With into null the
  // group is only skipped.
  while (*p && *p != close) {
    if (*p == u'\\') {
      ++p;
      if (!*p) break;
    }
    if (into) into->Put(*p);
    ++p;
  }
  return *p ? p + 1 : p;
}

// The module state (objDateFmtInit).
struct DateFmtState {
  // The state owns detail: it is freed when a new error is set and when the state goes.
  int32_t error;
  uint8_t* detail;
  uint16_t detailLength;
  HINSTANCE instance;
};
DateFmtState* g_state = nullptr;

// An allocation failed: the state records it and the formatter answers it.
int32_t OutOfMemory() {
  // Passing no detail means that recording the error needs no allocation of its own. The code is
  // returned even when there is no state to record it in.
  objDateFmtSetError(OBJ_DATEFMT_NOMEMORY, nullptr, 0);
  return OBJ_DATEFMT_NOMEMORY;
}

}  // namespace

int32_t objDateFmtInit(HINSTANCE instance) {
  objDateFmtFree();
  g_state = static_cast<DateFmtState*>(vmAlloc(sizeof(DateFmtState), 0));
  if (!g_state) return OBJ_DATEFMT_NOMEMORY;
  std::memset(g_state, 0, sizeof(DateFmtState));
  g_state->instance = instance;
  return 0;
}

int32_t objDateFmtNoop() { return 0; }

void objDateFmtFree() {
  if (!g_state) return;
  // The detail goes first, because its pointer lives in the state. Clearing g_state then makes a
  // second call return at once.
  vmFree(g_state->detail);
  vmFree(g_state);
  g_state = nullptr;
}

int32_t objDateFmtSetError(int32_t code, const void* detail, uint16_t length) {
  if (!g_state) return 0;
  vmFree(g_state->detail);
  g_state->detail = nullptr;
  g_state->detailLength = 0;
  g_state->error = code;
  if (!detail || length == 0) return 0;
  auto* copy = static_cast<uint8_t*>(vmAlloc(length, 0));
  if (!copy) return 1;
  std::memcpy(copy, detail, length);
  g_state->detail = copy;
  g_state->detailLength = length;
  return 0;
}

int32_t objDateFmtLastError() { return g_state ? g_state->error : 0; }

int32_t objDateFmtErrorDetail(int32_t code, void* out, int32_t capacity) {
  if (!g_state || !out || capacity <= 0 || code != g_state->error || !g_state->detail) return 0;
  const int32_t n = capacity < g_state->detailLength ? capacity : g_state->detailLength;
  std::memcpy(out, g_state->detail, static_cast<size_t>(n));
  return n;
}

HINSTANCE objDateFmtInstance() { return g_state ? g_state->instance : HINSTANCE(); }

const GXCHAR* objStrChr(const GXCHAR* text, GXCHAR character) {
  if (!text) return nullptr;
  for (;; ++text) {
    // The match is tested before the end, which is how a search for 0 finds the terminator.
    if (*text == character) return text;
    if (!*text) return nullptr;
  }
}

// A positive capacity means *result is a fixed buffer to fill. Otherwise *result is null or a
// block that may be reused, moved or resized, and the caller takes back whatever it holds
// afterwards. Braced and bracketed groups go to texts of their own, which the caller then owns;
// these stay null when no group put a character in them.
int32_t objFormatDateTime(const GXCHAR* picture, GXCHAR** result, GXCHAR** braced, GXCHAR** bracketed,
                          int32_t capacity, GXPOOL* pool, const PICDATESTR* date, const PICTIMESTR* time,
                          int32_t allowAmPm) {
  if (braced) *braced = nullptr;
  if (bracketed) *bracketed = nullptr;
  if (!result) return 0;
  Out out;
  if (capacity > 0) {
    if (!*result) return 0;
    out.text = *result;
    out.capacity = capacity;
    out.text[0] = 0;
  } else {
    out.growing = true;
    out.pool = pool;
    out.text = *result;
    // A block handed in is used to its full allocated size before any growth.
    out.capacity = out.text ? int32_t(vmSize(out.text) / sizeof(GXCHAR)) : 0;
    if (out.text && out.capacity > 0) out.text[0] = 0;
  }
  Out brace, bracket;
  brace.growing = bracket.growing = true;
  brace.pool = bracket.pool = pool;

  GXCHAR chosen[256];
  const GXCHAR* pic = picture ? picture : u"";
  if (Equal(pic, "autodate_short") || Equal(pic, "autodate_long")) {
    GXCOUNTRYDATES country{};
    gxGetCountryDates(&country);
    if (Equal(pic, "autodate_short")) ShortPicture(country, chosen, 256);
    else LongPicture(country, chosen, 256);
    pic = chosen;
  }
  // Defaults replace a missing date or time, so the loop needs no null tests. A missing time is
  // 0:00:00, which "H" shows as 12.
  const PICDATESTR d = date ? *date : PICDATESTR{1, 1, 80, 2};
  const PICTIMESTR t = time ? *time : PICTIMESTR{0, 0, 0};
  bool amPm = allowAmPm != 0;
  GXCHAR name[24];

  const GXCHAR* p = pic;
  // Each branch consumes its own characters and continues; what no branch claims is copied at the
  // end of the loop.
  while (*p && !out.failed) {
    const GXCHAR c = *p;
    if (c == u'd' || c == u'm') {
      // A run stops at four letters, so "ddddd" is read as "dddd" followed by "d".
      int32_t run = 1;
      while (run < 4 && p[run] == c) ++run;
      p += run;
      // With a name "Mon.", "ddd" gives "Mon" and "ddd." gives "Mon.". The picture's dot is
      // consumed here, so the dot shown is the one in the name itself.
      const bool exact = run == 3 && *p == u'.';
      if (exact) ++p;
      if (c == u'd') {
        switch (run) {
          case 1: PutNumber(out, "%u", uint32_t(d.day)); break;
          case 2: PutNumber(out, "%2.2u", uint32_t(d.day)); break;
          case 3:
            gxGetDayOfWeekAbbrStringIdx(d.dayOfWeek, name, 24);
            PutName(out, name, exact);
            break;
          default:
            gxGetDayOfWeekStringIdx(d.dayOfWeek, name, 24);
            PutName(out, name, true);
            break;
        }
      } else {
        switch (run) {
          case 1: PutNumber(out, "%u", uint32_t(d.month)); break;
          case 2: PutNumber(out, "%2.2u", uint32_t(d.month)); break;
          case 3:
            gxGetMonthAbbreviateIdx(d.month, name, 24);
            PutName(out, name, exact);
            break;
          default:
            gxGetMonthStringIdx(d.month, name, 24);
            PutName(out, name, true);
            break;
        }
      }
      continue;
    }
    if (c == u'y') {
      // Years count from 1900: 124 gives "2024" for "yyyy" and "24" for "yy". "yyy" is read as
      // "yy" and then a lone "y", which is copied as a letter.
      if (p[1] == u'y' && p[2] == u'y' && p[3] == u'y') {
        PutNumber(out, "%4.4u", uint32_t(d.year + 1900));
        p += 4;
      } else if (p[1] == u'y') {
        PutNumber(out, "%2.2u", uint32_t(((d.year % 100) + 100) % 100));
        p += 2;
      } else {
        out.Put(c);
        ++p;
      }
      continue;
    }
    if (c == u'H' || c == u'h') {
      const bool twelve = c == u'H';
      // The latest hour code overrides allowAmPm for the markers after it: "H:MM am" shows the
      // marker, "h:MM am" drops it. A marker standing before any hour code still follows
      // allowAmPm.
      amPm = twelve;
      uint32_t hour = uint32_t(t.hour);
      if (twelve) {
        // Hour 13 becomes 1, while 0 and 12 both become 0 here and are then shown as 12.
        hour = uint32_t(((t.hour % 12) + 12) % 12);
        if (hour == 0) hour = 12;
      }
      if (Upper(p[1]) == u'H') {
        PutNumber(out, "%2.2u", hour);
        p += 2;
      } else {
        PutNumber(out, "%u", hour);
        ++p;
      }
      continue;
    }
    // Only capitals are minutes and seconds; a small "m" was already taken as the month above.
    if (c == u'M' || c == u'S') {
      const uint32_t v = uint32_t(c == u'M' ? t.minute : t.second);
      if (p[1] == c) {
        PutNumber(out, "%2.2u", v);
        p += 2;
      } else {
        PutNumber(out, "%u", v);
        ++p;
      }
      continue;
    }
    // The hour decides between AM and PM, whichever of the two the picture holds, and the case of
    // its second letter sets the case of both. A suppressed marker is still consumed, but the
    // characters around it stay.
    if ((c == u'A' || c == u'a' || c == u'P' || c == u'p') && (p[1] == u'M' || p[1] == u'm')) {
      if (amPm) {
        const bool upper = p[1] == u'M';
        const char* text = t.hour < 12 ? (upper ? "AM" : "am") : (upper ? "PM" : "pm");
        out.PutNarrow(text);
      }
      p += 2;
      continue;
    }
    if (c == u'"' || c == u'\'') {
      // Only the same quote character closes the group, so the other kind may stand inside it
      // unescaped.
      p = Group(p + 1, c, &out);
      continue;
    }
    if (c == u'[' || c == u'{') {
      Out& side = c == u'[' ? bracket : brace;
      // The side text starts afresh for each group, so the last group of a kind is the one
      // returned. Its block is kept for reuse.
      side.length = 0;
      if (side.text) side.text[0] = 0;
      p = Group(p + 1, c == u'[' ? u']' : u'}', &side);
      if (side.failed) out.failed = true;
      continue;
    }
    if (c == u'\\') {
      if (p[1]) out.Put(p[1]);
      // A backslash at the very end advances by one only; two would step past the terminator.
      p += p[1] ? 2 : 1;
      continue;
    }
    out.Put(c);
    ++p;
  }
  if (out.failed) {
    // A growth that moved the caller's block released it: the block now
    // held is freed and the caller gets none, never the released one.
    if (out.growing && out.text != *result) {
      vmFree(out.text);
      *result = nullptr;
    }
    // The side texts are dropped on failure, and braced and bracketed keep the null they were
    // given at the start.
    vmFree(brace.text);
    vmFree(bracket.text);
    return OutOfMemory();
  }
  if (out.growing) {
    if (!out.text) {
      // An empty picture: one unit for the terminator.
      void* block = pool ? vpAlloc(pool, sizeof(GXCHAR)) : vmAlloc(sizeof(GXCHAR), 0);
      if (!block) return OutOfMemory();
      out.text = static_cast<GXCHAR*>(block);
      out.text[0] = 0;
    } else if (out.capacity > out.length + 1) {
      // The spare units from growing are given back. If shrinking fails the larger block is still
      // valid and is returned as it is.
      void* shrunk = vpRealloc(out.text, uint32_t(out.length + 1) * sizeof(GXCHAR));
      if (shrunk) out.text = static_cast<GXCHAR*>(shrunk);
    }
    *result = out.text;
  }
  // Ownership passes to the caller here; a text the caller did not ask for is freed instead.
  if (braced) *braced = brace.text;
  else vmFree(brace.text);
  if (bracketed) *bracketed = bracket.text;
  else vmFree(bracket.text);
  return 0;
}
