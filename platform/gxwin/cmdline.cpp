// Windows-form command lines: quoting one argument and splitting a text back
// into items, so that argv survives the trip through one command-line text.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "internal.h"

// Turns one argument into command-line text and splits such text back into items. Backslashes
// stand for themselves except in a run before a quote, which the quoting side doubles and the
// splitting side halves, so the two must change together. The split items come back as an array
// ended by a null pointer, each item a block of its own, and go back through gxFreeCommandLine.
void gxQuoteArgument(const char16_t* arg, char16_t* out, int32_t size) {
  std::u16string a = arg ? arg : u"";
  bool plain = !a.empty() && a.find_first_of(u" \t\"") == std::u16string::npos;
  std::u16string r;
  if (plain) {
    r = a;
  } else {
    r.push_back(u'"');
    size_t slashes = 0;
    for (char16_t c : a) {
      if (c == u'\\') {
        ++slashes;
        continue;
      }
      if (c == u'"') {
        // One backslash before a quote gives 1 * 2 + 1 = 3 backslashes and the quote, which the
        // splitter reads back as one backslash and a literal quote.
        r.append(slashes * 2 + 1, u'\\');
      } else {
        r.append(slashes, u'\\');
      }
      slashes = 0;
      r.push_back(c);
    }
    r.append(slashes * 2, u'\\');  // before the closing quote
    r.push_back(u'"');
  }
  gxw::CopyOut(r, out, size);
}

char16_t** gxSplitCommandLine(const char16_t* text, int32_t* count) {
  std::vector<std::u16string> items;
  std::u16string s = text ? text : u"";
  size_t i = 0;
  const size_t n = s.size();
  for (;;) {
    while (i < n && (s[i] == u' ' || s[i] == u'\t')) ++i;
    if (i >= n) break;
    std::u16string item;
    // An item exists from here on even if nothing is appended, so a bare pair of quotes yields an
    // empty item. A quote left open runs to the end of the text.
    bool quoted = false;
    while (i < n) {
      char16_t c = s[i];
      if (!quoted && (c == u' ' || c == u'\t')) break;
      if (c == u'\\') {
        size_t slashes = 0;
        while (i < n && s[i] == u'\\') {
          ++slashes;
          ++i;
        }
        if (i < n && s[i] == u'"') {
          item.append(slashes / 2, u'\\');
          if (slashes % 2) {
            item.push_back(u'"');
            ++i;
          }
          // with an even count the quote toggles below
        } else {
          item.append(slashes, u'\\');
        }
        continue;
      }
      if (c == u'"') {
        quoted = !quoted;
        ++i;
        continue;
      }
      item.push_back(c);
      ++i;
    }
    items.push_back(std::move(item));
  }
  // The extra zeroed slot is the terminator that gxFreeCommandLine stops at, also when only some
  // items were filled in.
  auto** out = static_cast<char16_t**>(std::calloc(items.size() + 1, sizeof(char16_t*)));
  if (!out) {
    if (count) *count = 0;
    return nullptr;
  }
  for (size_t k = 0; k < items.size(); ++k) {
    out[k] = static_cast<char16_t*>(std::calloc(items[k].size() + 1, sizeof(char16_t)));
    if (!out[k]) {  // a gap would end the array early: no array at all
      gxFreeCommandLine(out);
      if (count) *count = 0;
      return nullptr;
    }
    std::memcpy(out[k], items[k].data(), items[k].size() * sizeof(char16_t));
  }
  if (count) *count = static_cast<int32_t>(items.size());
  return out;
}

void gxFreeCommandLine(char16_t** items) {
  if (!items) return;
  for (char16_t** p = items; *p; ++p) std::free(*p);
  std::free(items);
}
