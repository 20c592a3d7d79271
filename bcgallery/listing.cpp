// The gallery listing the content service answers, read as far as it is
// sound, and the page the gallery control shows for its items.
#include <cstring>
#include <string>
#include <string_view>

#include "bcgallery/gallerywin.h"
#include "kvos/utf.h"

namespace {

// Turns the text the service sends into items, and items into an HTML page. The reader checks the
// header, then passes one line at a time to ReadItem, which splits it and has each field decoded
// and measured by Field. The page writer escapes the three texts and puts name and address into
// link attributes, where the gallery window reads them back.
constexpr std::string_view kHeader = "KVGALLERY 1";

bool HasControl(std::string_view s) {
  for (unsigned char c : s)
    if (c < 0x20 || c == 0x7F) return true;
  return false;
}

// One field as UTF-16: false for broken UTF-8, a control character or
// more than limit characters.
bool Field(std::string_view raw, size_t limit, std::u16string* out) {
  // The byte test is a cheap early bound, since UTF-8 uses at most four bytes for a character. The
  // exact limit is tested after conversion and counts UTF-16 units, so a character beyond U+FFFF
  // counts as two.
  if (raw.empty() || raw.size() > limit * 4 || HasControl(raw)) return false;
  const std::string s(raw);
  if (!kvos::IsScalarUtf8(s)) return false;
  *out = kvos::ToUtf16(s);
  return out->size() <= limit;
}

bool ReadItem(std::string_view line, BCGALLERYITEM* item) {
  const size_t a = line.find('\t');
  if (a == std::string_view::npos) return false;
  const size_t b = line.find('\t', a + 1);
  if (b == std::string_view::npos || line.find('\t', b + 1) != std::string_view::npos) return false;
  if (!Field(line.substr(0, a), BCGALLERY_MAX_NAME, &item->name) ||
      !Field(line.substr(a + 1, b - a - 1), BCGALLERY_MAX_URL, &item->url) ||
      !Field(line.substr(b + 1), BCGALLERY_MAX_TITLE, &item->title))
    return false;
  if (!bcGalleryPlainName(item->name.c_str())) return false;
  // Downloads come over plain HTTP only, and the address has a host.
  if (item->url.size() <= 7 || item->url.compare(0, 7, u"http://") != 0 || item->url[7] == u'/') return false;
  for (char16_t c : item->url)
    if (c == u' ' || c == u'"' || c == u'<' || c == u'>') return false;
  return true;
}

// Working byte by byte is sound for UTF-8: bytes of longer characters are 0x80 or higher and never
// equal one of the four marks.
void Escape(const std::u16string& text, std::string* out) {
  for (char c : kvos::ToUtf8(text)) {
    switch (c) {
      case '&': *out += "&amp;"; break;
      case '<': *out += "&lt;"; break;
      case '>': *out += "&gt;"; break;
      case '"': *out += "&quot;"; break;
      default: *out += c;
    }
  }
}

}  // namespace

// Accepts a bare name only: with separators, colons, "." and ".." refused, it cannot point to
// another folder.
BOOL bcGalleryPlainName(const char16_t* name) {
  if (!name || !name[0]) return 0;
  const std::u16string n = name;
  if (n.size() > BCGALLERY_MAX_NAME || n == u"." || n == u"..") return 0;
  for (char16_t c : n)
    if (c < 0x20 || c == 0x7F || c == u'/' || c == u'\\' || c == u':') return 0;
  return 1;
}

// A result of 0 means that this is no listing at all, and the items are then empty. Once the
// header matches the result is 1, however few lines can be read.
BOOL bcReadGalleryListing(const char* text, size_t length, std::vector<BCGALLERYITEM>* items) {
  if (!items) return 0;
  items->clear();
  if (!text || length > BCGALLERY_MAX_LISTING_BYTES) return 0;
  std::string_view all(text, length);
  size_t end = all.find('\n');
  if (end == std::string_view::npos) return 0;
  std::string_view header = all.substr(0, end);
  if (!header.empty() && header.back() == '\r') header.remove_suffix(1);
  if (header != kHeader) return 0;
  size_t at = end + 1;
  while (at < all.size() && items->size() < BCGALLERY_MAX_ITEMS) {
    end = all.find('\n', at);
    // A last line without its line feed was cut short.
    if (end == std::string_view::npos) break;
    std::string_view line = all.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    BCGALLERYITEM item;
    // The first bad line ends the reading, and the items before it are kept. Blank lines do not
    // count as bad.
    if (!ReadItem(line, &item)) break;
    items->push_back(std::move(item));
  }
  return 1;
}

std::string bcGalleryPage(const std::vector<BCGALLERYITEM>& items) {
  std::string page = "<html><head><title>Tarnwell</title></head><body><div id=\"gallery\">";
  for (const BCGALLERYITEM& item : items) {
    page += "<a class=\"item\" data-package=\"";
    Escape(item.name, &page);
    page += "\" data-url=\"";
    Escape(item.url, &page);
    page += "\">";
    Escape(item.title, &page);
    page += "</a>";
  }
  page += "</div></body></html>";
  return page;
}
