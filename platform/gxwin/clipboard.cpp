// The process-wide clipboard (include/gxwin/clipboard.h).
#include "gxwin/clipboard.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "desktopshare.h"
#include "gxwin/picture.h"
#include "internal.h"
#include "kvos/fileio.h"
#include "kvos/utf.h"

namespace {

struct Entry {
  std::vector<uint8_t> bytes;
  bool announced = false;  // announced, not rendered yet
  bool offered = false;    // another program's on the desktop, not fetched yet
};

struct Clipboard {
  std::map<uint32_t, Entry> formats;
  uint32_t owner = 0;       // window id of the owner; 0 none
  bool open = false;
  uint32_t opener = 0;      // window id that opened it
  int32_t depth = 0;        // opens not yet closed
  int32_t rendering = 0;    // render requests under way
  bool emptied = false;     // emptied since it was opened: new content to claim the desktop's for
  // What another program offered on the desktop while the clipboard was
  // open, taken when it closes.
  bool offerWaits = false;
  std::vector<uint32_t> offer;
  // Text being written.
  bool writing = false;
  std::u16string written;
  bool writeEnded = false;
  // Text being read.
  bool reading = false;
  std::u16string read;
  size_t readAt = 0;
};

std::recursive_mutex g_mutex;
Clipboard g_clip;
gxw::DesktopClipboard* g_desktop = nullptr;

bool IsText(uint32_t format) { return format == GXCF_TEXT || format == GXCF_UNICODETEXT; }

bool MayWrite() { return g_clip.open || g_clip.rendering > 0; }

bool Has(uint32_t format) { return g_clip.formats.count(format) != 0; }

// Asks the owner to render an announced format; the entry stays announced
// (and empty) when the owner does not put it.
void Render(uint32_t format) {
  auto it = g_clip.formats.find(format);
  if (it == g_clip.formats.end() || !it->second.announced) return;
  const HWND owner(g_clip.owner);
  if (!g_clip.owner || !IsWindow(owner)) return;
  ++g_clip.rendering;
  SendMessage(owner, GXWM_RENDERFORMAT, format, 0);
  --g_clip.rendering;
}

// Fetches a format another program offers on the desktop; the entry goes
// when nothing comes.
void Fetch(uint32_t format) {
  auto it = g_clip.formats.find(format);
  if (it == g_clip.formats.end() || !it->second.offered) return;
  std::vector<uint8_t> bytes;
  if (!g_desktop || !g_desktop->Fetch(format, &bytes)) {
    gxw::TraceLine("clipboard: format " + std::to_string(format) + " offered on the desktop did not come");
    g_clip.formats.erase(format);
    return;
  }
  Entry& e = g_clip.formats[format];
  e.offered = false;
  e.bytes = std::move(bytes);
}

// The entry of a format with its data, rendering (or fetching) it first;
// null when none.
const Entry* Data(uint32_t format) {
  Render(format);
  Fetch(format);
  auto it = g_clip.formats.find(format);
  if (it == g_clip.formats.end() || it->second.announced) return nullptr;
  return &it->second;
}

void Put(uint32_t format, const void* data, uint32_t size) {
  Entry& e = g_clip.formats[format];
  e.announced = e.offered = false;
  const uint8_t* p = static_cast<const uint8_t*>(data);
  e.bytes.assign(p, p + (p ? size : 0u));
}

void Put(uint32_t format, std::vector<uint8_t>&& bytes) {
  Entry& e = g_clip.formats[format];
  e.announced = e.offered = false;
  e.bytes = std::move(bytes);
}

// Both text forms of a UTF-16 text (without its terminator).
void PutText(const std::u16string& text) {
  // Units little-endian, then a 0 unit.
  std::vector<uint8_t> wide((text.size() + 1u) * 2u);
  uint8_t* w = wide.data();
  for (char16_t c : text) {
    *w++ = static_cast<uint8_t>(c & 0xFF);
    *w++ = static_cast<uint8_t>(c >> 8);
  }
  w[0] = w[1] = 0;
  Put(GXCF_UNICODETEXT, std::move(wide));
  const std::string narrow = kvos::ToUtf8(text);
  std::vector<uint8_t> bytes(narrow.size() + 1u);
  std::memcpy(bytes.data(), narrow.data(), narrow.size());
  Put(GXCF_TEXT, std::move(bytes));
}

// The text of the clipboard in UTF-16 (up to the first 0), the 16-bit form
// first; false when neither form holds text.
bool TakeText(std::u16string* out) {
  out->clear();
  if (const Entry* w = Data(GXCF_UNICODETEXT)) {
    const size_t n = w->bytes.size() / 2u;
    for (size_t i = 0; i < n; ++i) {
      const char16_t c = static_cast<char16_t>(w->bytes[2 * i] | (w->bytes[2 * i + 1] << 8));
      if (!c) break;
      out->push_back(c);
    }
    return true;
  }
  if (const Entry* t = Data(GXCF_TEXT)) {
    const uint8_t* b = t->bytes.data();
    size_t n = 0;
    while (n < t->bytes.size() && b[n]) ++n;
    *out = kvos::ToUtf16(std::string_view(reinterpret_cast<const char*>(b), n));
    return true;
  }
  return false;
}

void Clear() {
  g_clip.formats.clear();
  g_clip.writing = false;
  g_clip.written.clear();
  g_clip.reading = false;
  g_clip.read.clear();
  g_clip.readAt = 0;
}

}  // namespace

namespace gxw {

// The owner is going away: announced formats are rendered while it can
// still answer, and the clipboard forgets it.
void ClipboardWindowGone(HWND window) {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  if (!window.id || g_clip.owner != window.id) return;
  bool pending = false;
  for (const auto& [format, e] : g_clip.formats) pending = pending || e.announced;
  if (pending) {
    ++g_clip.rendering;
    SendMessage(window, GXWM_RENDERALLFORMATS, 0, 0);
    --g_clip.rendering;
    for (auto it = g_clip.formats.begin(); it != g_clip.formats.end();) {
      it = it->second.announced ? g_clip.formats.erase(it) : std::next(it);
    }
  }
  g_clip.owner = 0;
  if (g_clip.open && g_clip.opener == window.id) {
    g_clip.open = false;
    g_clip.depth = 0;
    g_clip.opener = 0;
  }
}

}  // namespace gxw

BOOL gxOpenClipboard(HWND window) {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  if (g_clip.open) {
    if (g_clip.opener != window.id && !(g_clip.rendering > 0 && window.id == g_clip.owner)) return 0;
    ++g_clip.depth;
    return 1;
  }
  if (g_clip.rendering > 0) {
    // The owner renders for a reader that had no need to open (a test of
    // availability): it may open its own clipboard.
    if (window.id != g_clip.owner) return 0;
  }
  g_clip.open = true;
  g_clip.opener = window.id;
  g_clip.depth = 1;
  return 1;
}

BOOL gxCloseClipboard() {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  if (!g_clip.open) return 0;
  if (--g_clip.depth > 0) return 1;
  if (g_clip.writing) gxCloseClipboardFormat();
  g_clip.open = false;
  g_clip.opener = 0;
  g_clip.depth = 0;
  g_clip.reading = false;
  g_clip.read.clear();
  if (g_clip.emptied && g_desktop) {
    // The content is the program's now, on the desktop too: the other
    // programs see its formats, each rendered when one of them pastes it.
    std::vector<uint32_t> formats;
    for (const auto& [format, e] : g_clip.formats) formats.push_back(format);
    g_desktop->Claim(formats);
    g_clip.offerWaits = false;
  }
  g_clip.emptied = false;
  if (g_clip.offerWaits) {
    g_clip.offerWaits = false;
    gxw::ClipboardOfferedByDesktop(std::vector<uint32_t>(std::move(g_clip.offer)));
    g_clip.offer.clear();
  }
  return 1;
}

BOOL gxEmptyClipboard() {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  if (!g_clip.open) return 0;
  Clear();
  g_clip.owner = g_clip.opener;
  g_clip.emptied = true;
  return 1;
}

HWND gxGetClipboardOwner() {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  return HWND(g_clip.owner);
}

BOOL gxIsClipboardFormatAvailable(uint32_t format) {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  if (!format) return 0;
  if (IsText(format)) return Has(GXCF_TEXT) || Has(GXCF_UNICODETEXT);
  if (format == GXCF_BITMAP) return Has(GXCF_BITMAP) || Has(GXCF_DIB);
  return Has(format);
}

uint32_t gxEnumClipboardFormats(uint32_t format) {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  auto it = g_clip.formats.upper_bound(format);
  return it == g_clip.formats.end() ? 0u : it->first;
}

BOOL gxSetClipboardData(uint32_t format, const void* data, uint32_t size) {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  if (!format || !MayWrite() || (!data && size)) return 0;
  Put(format, data, size);
  return 1;
}

BOOL gxSetClipboardFormat(uint32_t format) {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  if (!format || !g_clip.open) return 0;
  Entry& e = g_clip.formats[format];
  e.bytes.clear();
  e.announced = true;
  e.offered = false;
  return 1;
}

const uint8_t* gxGetClipboardData(uint32_t format, uint32_t* size) {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  if (size) *size = 0;
  if (!g_clip.open || !format) return nullptr;
  uint32_t from = format;
  if (format == GXCF_BITMAP && !Has(GXCF_BITMAP)) from = GXCF_DIB;
  const Entry* e = Data(from);
  if (!e) return nullptr;
  if (size) *size = static_cast<uint32_t>(e->bytes.size());
  static const uint8_t kEmpty = 0;
  return e->bytes.empty() ? &kEmpty : e->bytes.data();
}

BOOL gxCreateClipboardFormat(uint32_t format) {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  if (!IsText(format) || !MayWrite()) return 0;
  g_clip.writing = true;
  g_clip.writeEnded = false;
  g_clip.written.clear();
  return 1;
}

BOOL gxWriteClipboardChar(char16_t unit) {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  if (!g_clip.writing) return 0;
  if (unit == 0) g_clip.writeEnded = true;
  if (!g_clip.writeEnded) g_clip.written.push_back(unit);
  return 1;
}

BOOL gxWriteClipboardChars(const char16_t* units, uint32_t count) {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  if (!g_clip.writing || (!units && count)) return 0;
  if (g_clip.writeEnded || !count) return 1;
  const char16_t* end = units + count;
  const char16_t* zero = std::find(units, end, u'\0');
  g_clip.written.append(units, zero);
  if (zero != end) g_clip.writeEnded = true;
  return 1;
}

BOOL gxCloseClipboardFormat() {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  if (!g_clip.writing) return 0;
  g_clip.writing = false;
  PutText(g_clip.written);
  g_clip.written.clear();
  return 1;
}

BOOL gxOpenClipboardFormat(uint32_t format) {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  g_clip.reading = false;
  g_clip.readAt = 0;
  if (!g_clip.open || !IsText(format)) return 0;
  if (!TakeText(&g_clip.read)) return 0;
  g_clip.reading = true;
  return 1;
}

int32_t gxReadClipboardChar() {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  if (!g_clip.reading || g_clip.readAt > g_clip.read.size()) return -1;
  const size_t at = g_clip.readAt++;
  return at == g_clip.read.size() ? 0 : g_clip.read[at];
}

BOOL gxSeekClipboard(int32_t delta) {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  if (!g_clip.reading) return 0;
  const int64_t to = static_cast<int64_t>(g_clip.readAt) + delta;
  if (to < 0 || to > static_cast<int64_t>(g_clip.read.size())) return 0;
  g_clip.readAt = static_cast<size_t>(to);
  return 1;
}

namespace {

int32_t PutPicture(const GXPICSTR* picture) {
  if (!picture) return 0;
  uint32_t n = 0;
  uint8_t* bytes = gxReadPictureBytes(nullptr, picture, &n);
  if (!bytes) return 0;
  Put(GXCF_DIB, bytes, n);
  std::free(bytes);
  return 1;
}

}  // namespace

int32_t gxSetClipboardPicture(const GXPICSTR* picture) {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  if (!g_clip.open) return 0;
  return PutPicture(picture);
}

int32_t gxCopyPictureToClipboard(const GXPICSTR* picture) {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  if (!MayWrite()) return 0;
  return PutPicture(picture);
}

int32_t gxGetPictureFromClipboard(GXPICSTR* picture, uint32_t selector) {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  if (!picture || !g_clip.open) return GXCLIPPIC_NONE;
  if (selector != 0 && selector != GXCF_DIB && selector != GXCF_BITMAP && selector != GXCF_METAFILEPICT)
    return GXCLIPPIC_NONE;
  uint32_t n = 0;
  const uint8_t* bytes = nullptr;
  if (selector == 0 || selector == GXCF_DIB) bytes = gxGetClipboardData(GXCF_DIB, &n);
  if (!bytes && (selector == 0 || selector == GXCF_BITMAP)) bytes = gxGetClipboardData(GXCF_BITMAP, &n);
  if (!bytes || !n) {
    // A metafile picture is offered but cannot be drawn here: it is no
    // picture that can be read, rather than none.
    if ((selector == 0 || selector == GXCF_METAFILEPICT) && gxGetClipboardData(GXCF_METAFILEPICT, &n) && n)
      return GXCLIPPIC_DAMAGED;
    return GXCLIPPIC_NONE;
  }
  const std::string path = kvos::NativePath(picture->fileName);
  if (path.empty()) return GXCLIPPIC_WRITE;
  // A new file only: the temporary name was just made, and nothing that
  // stands there (a link, a document) is written over.
  int fd = kvos::OpenRegularFile(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
  if (fd < 0 && errno == EEXIST) {
    // gxGetTempFileName makes the file empty to hold its name: take it
    // only while it is an empty regular file of its own.
    fd = kvos::OpenRegularFile(path, O_WRONLY | O_NOFOLLOW);
    if (fd >= 0 && lseek(fd, 0, SEEK_END) != 0) {
      close(fd);
      return GXCLIPPIC_WRITE;
    }
  }
  if (fd < 0) return GXCLIPPIC_WRITE;
  const bool written = kvos::WriteAll(fd, bytes, n);
  const bool ok = (close(fd) == 0) && written;
  if (!ok) {
    unlink(path.c_str());
    return GXCLIPPIC_WRITE;
  }
  picture->dataPosition = 0;
  picture->dataLength = static_cast<int32_t>(n);
  picture->loaded = 0;
  if (gxLoadPicture(nullptr, picture) != 0) {
    unlink(path.c_str());
    return GXCLIPPIC_DAMAGED;
  }
  return 0;
}

void gxTestResetClipboard() {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  Clear();
  g_clip.owner = 0;
  g_clip.open = false;
  g_clip.opener = 0;
  g_clip.depth = 0;
  g_clip.rendering = 0;
  g_clip.emptied = false;
}

BOOL gxTestSetForeignClipboardText(const char* utf8) {
  if (!utf8) return 0;
  return gxTestSetForeignClipboardData(GXCF_TEXT, utf8, static_cast<uint32_t>(std::strlen(utf8) + 1u));
}

BOOL gxTestSetForeignClipboardData(uint32_t format, const void* data, uint32_t size) {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  if (!format || g_clip.open || (!data && size)) return 0;
  Clear();
  g_clip.owner = 0;
  Put(format, data, size);
  return 1;
}

namespace gxw {

void SetDesktopClipboard(DesktopClipboard* clipboard) {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  g_desktop = clipboard;
}

void ClipboardOfferedByDesktop(const std::vector<uint32_t>& formats) {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  // A window that has it open keeps what it found (the data it was given
  // stays valid) until it closes it.
  if (g_clip.open) {
    g_clip.offerWaits = true;
    g_clip.offer = formats;
    return;
  }
  Clear();
  g_clip.owner = 0;
  for (uint32_t format : formats) {
    if (!format) continue;
    Entry& e = g_clip.formats[format];
    e.offered = true;
  }
}

bool ClipboardBytesForDesktop(uint32_t format, std::vector<uint8_t>* bytes) {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  bytes->clear();
  if (IsText(format)) {
    std::u16string text;
    if (!TakeText(&text)) return false;
    const std::string utf8 = kvos::ToUtf8(text);
    bytes->assign(utf8.begin(), utf8.end());
    return true;
  }
  const Entry* e = Data(format == GXCF_BITMAP && !Has(GXCF_BITMAP) ? uint32_t{GXCF_DIB} : format);
  if (!e) return false;
  *bytes = e->bytes;
  return true;
}

}  // namespace gxw
