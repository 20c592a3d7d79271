// Fuzz target: playlist text. The bytes are read as a playlist file
// (encoding detected from the first bytes, "~TempFile" deletes it) and as
// UTF-16 units in memory; a marked result is written back in the model
// form and read again, which must give the same sections, columns and rows.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "fuzztarget.h"
#include "gxmemman/pool.h"
#include "gxmemman/strings.h"
#include "kvos/utf.h"
#include "store/pltext.h"

namespace {

bool Same(GXCSTR a, GXCSTR b) { return std::u16string(a ? a : u"") == std::u16string(b ? b : u""); }

bool SameSections(const PLSECTIONSTR* a, int32_t n, const PLSECTIONSTR* b, int32_t m) {
  if (n != m) return false;
  for (int32_t i = 0; i < n; ++i) {
    if (!Same(a[i].name, b[i].name) || a[i].columnCount != b[i].columnCount) return false;
    if (a[i].columnCount == 0) {
      if (!Same(a[i].value, b[i].value)) return false;
      continue;
    }
    for (int32_t c = 0; c < a[i].columnCount; ++c)
      if (!Same(a[i].columns[c], b[i].columns[c])) return false;
    if (a[i].rowCount != b[i].rowCount) return false;
    for (int32_t r = 0; r < a[i].rowCount; ++r) {
      if (a[i].rows[r].count != b[i].rows[r].count) return false;
      for (int32_t v = 0; v < a[i].rows[r].count; ++v)
        if (!Same(a[i].rows[r].values[v], b[i].rows[r].values[v])) return false;
    }
  }
  return true;
}

// Only marked text keeps its names as written; older text may translate a
// name to nothing, which the writer cannot carry.
bool Marked(const std::u16string& text) {
  for (size_t at = text.find(u"["); at != std::u16string::npos; at = text.find(u"[", at + 1)) {
    size_t p = at + 1;
    while (p < text.size() && (text[p] == 0 || text[p] == u'\t' || text[p] == u' ')) ++p;
    std::u16string name = text.substr(p, 10);
    if (name.size() == 10 && gxCompareStrings(name.c_str(), u"PlayListV2", TRUE) == 0) return true;
  }
  return false;
}

void RoundTrip(GXPOOL* pool, const PLSECTIONSTR* sections, int32_t n) {
  GXFILE m = gxOpen(u"", "wm");
  if (!m) return;
  if (!plWritePlaylistSections(m, sections, n, 1)) __builtin_trap();
  gxSeek(m, 0, 0);
  int32_t again = 0;
  PLSECTIONSTR* back = plReadPlaylistText(m, pool, &again);
  gxClose(m);
  if (!SameSections(sections, n, back, again)) __builtin_trap();
  plFreeSections(back, again);
}

}  // namespace

KV_FUZZ_TARGET(playlisttext) {
  if (size > (1u << 20)) return 0;
  GXPOOL* pool = vpCreatePool(0, 0, 4096, 1024, 1);
  if (!pool) return 0;
  // As UTF-16 units in memory.
  std::u16string text(size / 2, u'\0');
  if (!text.empty()) std::memcpy(text.data(), data, text.size() * 2);
  int32_t n = 0;
  PLSECTIONSTR* sections = plReadPlaylistChars(text.data(), uint32_t(text.size()), pool, &n);
  if (sections && Marked(text)) {
    // Marked text that begins with older sections translates those.
    bool named = true;
    for (int32_t i = 0; i < n; ++i) {
      named = named && sections[i].name && sections[i].name[0];
      for (int32_t c = 0; c < sections[i].columnCount; ++c) named = named && sections[i].columns[c][0];
    }
    if (named) RoundTrip(pool, sections, n);
  }
  plFreeSections(sections, n);

  // As a file.
  const char* base = getenv("TMPDIR");
  std::string path = std::string(base && *base ? base : "/tmp") + "/kvplaylist.XXXXXX";
  const int fd = mkstemp(path.data());
  if (fd >= 0) {
    const bool written = size == 0 || write(fd, data, size) == static_cast<ssize_t>(size);
    close(fd);
    if (written) {
      sections = plLoadPlaylistTextFile(nullptr, kvos::ToUtf16(path).c_str(), pool, &n);
      plFreeSections(sections, n);
    }
    unlink(path.c_str());
  }
  vpFreePool(pool);
  return 0;
}
