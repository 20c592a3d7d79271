// The playlist database and the playlist clipboard.
#include "store/pldb.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "doc/document.h"
#include "doc/layoutset.h"
#include "gxmemman/format.h"
#include "gxmemman/pool.h"
#include "gxmemman/strings.h"
#include "gxwin/clipboard.h"
#include "kvos/fileio.h"
#include "kvos/trace.h"
#include "kvos/utf.h"
#include "store/datarecords.h"
#include "store/pltext.h"
#include "gxwin/userfolder.h"

namespace {

// Used by both sides of the clipboard text: the writer puts it before the colon of the first line
// and the header check compares against it, so changing it makes text copied earlier unreadable
// here. It must hold no colon, because the check splits the line at the first one.
constexpr char16_t kClipboardName[] = u"Korvaline Playlist";
constexpr uint32_t kNoPlaylistText = 1660;   // "There is no valid playlist on the clipboard"
constexpr uint32_t kPastePlaylistTitle = 1659;  // "Paste Playlist"
constexpr uint32_t kStopIcon = 0x10;
constexpr size_t kHeaderMax = 1028;  // characters of the clipboard's first line
// A database larger than this is no database the dialogs could show.
constexpr size_t kMaxDBBytes = size_t(256) << 20;

// The user's program folder, as the frame names it ($XDG_DATA_HOME/korvaline/).
std::u16string UserProgramFolder() {
  // The window library's per-user program folder, with a '/' after it
  // (empty when the user has no home folder).
  char16_t folder[4096] = {};
  if (!gxGetUserProgPath(folder, 4096)) return std::u16string();
  return std::u16string(folder) + u"/";
}

// The bytes of a memory stream.
std::string StreamBytes(GXFILE m) {
  // The size comes from seeking to the end, so the stream has to be rewound before the read. A
  // short read yields an empty string, not a partial one.
  gxSeek(m, 0, 2);
  const int64_t n = gxTell64(m);
  std::string bytes(size_t(n > 0 ? n : 0), '\0');
  gxSeek(m, 0, 0);
  if (n > 0 && int64_t(gxRead(bytes.data(), 1, uint32_t(n), m)) != n) bytes.clear();
  return bytes;
}

// Copies the shipped database to the user's folder, keeping its file time.
void CopyShippedDB(const std::string& from, const std::string& to) {
  // Each failure just returns: the caller then tries to read the user's file and ends with an
  // empty list if there is none.
  std::string bytes;
  if (!kvos::ReadFileCapped(from, kMaxDBBytes, &bytes)) return;
  if (!kvos::MakeParentFolders(to) || !kvos::ReplaceFile(to, bytes, kvos::ReplaceMode::KeepOld)) return;
  struct stat st;
  if (::stat(from.c_str(), &st) != 0) return;
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  ::utimensat(AT_FDCWD, to.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

}  // namespace

std::u16string plPlaylistDBPath() { return UserProgramFolder() + u"playDB"; }

std::u16string plShippedPlaylistDBPath() { return std::u16string(gxProgPath()) + u"playDB"; }

// Builds the whole file image in memory, so a playlist that cannot be written is found before any
// file on disk is touched.
int32_t plPlaylistDBBytes(PLAYLISTSTR* playlists, int32_t count, std::string* bytes) {
  if (!bytes || count < 0 || (count && !playlists)) return 0;
  bytes->clear();
  GXFILE m = gxOpen(nullptr, "wm");
  if (!m) return 0;
  uint8_t head[8];
  // The low byte goes first, so 0x4D504455 lands in the file as the letters U, D, P, M.
  gxle::Put32(head, PL_DB_MAGIC_WIDE);
  gxle::Put32(head + 4, uint32_t(count));
  const bool ok = gxWrite(head, 1, 8, m) == 8 && docWritePlaylistRows(m, playlists, count) == count;
  if (ok) *bytes = StreamBytes(m);
  gxClose(m);
  // A good image has at least its 8 head bytes, so an empty string here means that reading the
  // stream back failed.
  return ok && !bytes->empty() ? 1 : 0;
}

PLAYLISTSTR* plParsePlaylistDB(const void* bytes, uint32_t size, GXPOOL* pool, int32_t* count, int32_t* wide) {
  if (count) *count = 0;
  if (wide) *wide = 0;
  if (!bytes || size < 8 || !count) return nullptr;
  const auto* b = static_cast<const uint8_t*>(bytes);
  const uint32_t magic = gxle::Get32(b);
  if (magic != PL_DB_MAGIC_WIDE && magic != PL_DB_MAGIC_NARROW) return nullptr;
  // The count comes from the file and is checked before anything is allocated for it. With size
  // 20, 12 bytes follow the head, so at most 6 playlists are accepted. The bound also keeps the
  // later cast to int32_t in range. A count of 0 gives null, which the database reader turns into
  // an empty list.
  const uint32_t n = gxle::Get32(b + 4);
  // Every playlist takes at least its 2-byte section count.
  if (n == 0 || n > (size - 8) / 2) return nullptr;
  GXFILE m = gxOpenMem(b + 8, size - 8);
  if (!m) return nullptr;
  const int32_t isWide = magic == PL_DB_MAGIC_WIDE ? 1 : 0;
  PLAYLISTSTR* list = docReadPlaylistFields(m, pool, int32_t(n), isWide);
  gxClose(m);
  if (!list) return nullptr;
  *count = int32_t(n);
  if (wide) *wide = isWide;
  return list;
}

int32_t plWritePlaylistDB(PLAYLISTSTR* playlists, int32_t count) {
  std::string bytes;
  if (!plPlaylistDBBytes(playlists, count, &bytes)) return 0;
  const std::string path = kvos::NativePath(plPlaylistDBPath());
  const std::string temporary = path + ".tmp";
  // The bytes go to "playDB.tmp" (never through a link), which then takes
  // the database's name: a failed write leaves the old file as it was.
  if (!kvos::MakeParentFolders(path)) return 0;
  // The temporary file sits in the same folder as the database, so the rename stays within one
  // file system and swaps the name in a single step.
  const int fd = kvos::OpenRegularFile(temporary, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0666);
  if (fd < 0) {
    kvos::Trace("playlists: " + temporary + " cannot be made");
    return 0;
  }
  // The data is flushed to disk before the rename; otherwise a crash could leave the database's
  // name on a file whose contents had not arrived.
  const bool written = kvos::WriteAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
  // Closing is a statement of its own so that the descriptor is released after a failed write too,
  // and an error reported at close still stops the rename.
  const bool closed = ::close(fd) == 0;
  if (!written || !closed || ::rename(temporary.c_str(), path.c_str()) != 0) {
    kvos::Trace("playlists: the database " + path + " is not written");
    ::unlink(temporary.c_str());
    return 0;
  }
  return 1;
}

void plReadPlaylistDB(PLAYDBSTR* db) {
  if (!db) return;
  db->loaded = 1;
  db->refresh = 1;
  db->wide = 0;
  // The old list is released and the record emptied before the first step that can fail, so every
  // early return below leaves a valid empty list marked as loaded.
  plFreePlaylistArray(db->playlists, db->count);
  db->playlists = nullptr;
  db->count = 0;
  const std::string path = kvos::NativePath(plPlaylistDBPath());
  struct stat st;
  // lstat looks at the name itself, so even a link with a missing target counts as present and the
  // shipped copy is not laid over it.
  if (::lstat(path.c_str(), &st) != 0) CopyShippedDB(kvos::NativePath(plShippedPlaylistDBPath()), path);
  std::string bytes;
  if (!kvos::ReadFileCapped(path, kMaxDBBytes, &bytes)) return;
  int32_t n = 0, wide = 0;
  PLAYLISTSTR* list = plParsePlaylistDB(bytes.data(), uint32_t(bytes.size()), db->pool, &n, &wide);
  if (!list) return;
  db->playlists = list;
  db->count = n;
  db->wide = wide;
}

// ---------------------------------------------------------------------------
// The clipboard.

std::u16string plPlaylistClipboardText(const PLAYLISTSTR* playlist) {
  // A null playlist, or one without sections, is written as zero sections.
  PLSECTIONSTR* sections = playlist ? playlist->sections : nullptr;
  const int32_t n = sections ? playlist->sectionCount : 0;
  GXCHAR head[64];
  gxSnprintf(head, 64, u"%s:%d\r\n", kClipboardName, plSectionsKind(sections, n));
  std::u16string text = head;
  GXFILE m = gxOpen(nullptr, "wm");
  if (!m) return std::u16string();
  const bool ok = plWritePlaylistSections(m, sections, n, 1) != 0;
  const std::string bytes = ok ? StreamBytes(m) : std::string();
  gxClose(m);
  if (!ok) return std::u16string();
  // The stream holds UTF-16 with the low byte first: the bytes 0x50 0x00 become the letter P.
  for (size_t i = 0; i + 1 < bytes.size(); i += 2)
    text += char16_t(uint8_t(bytes[i]) | uint16_t(uint8_t(bytes[i + 1])) << 8);
  return text;
}

int32_t plPutPlaylistOnClipboard(HWND owner, const PLAYLISTSTR* playlist) {
  if (!playlist) return 0;
  const std::u16string text = plPlaylistClipboardText(playlist);
  // The text is built before the clipboard is opened and emptied, so a playlist that cannot be
  // written leaves the clipboard's contents alone.
  if (text.empty() || !gxOpenClipboard(owner)) return 0;
  // The steps run in this order and stop at the first failure. The closing zero character marks
  // the end for the reading loop in plTakePlaylistFromClipboard.
  const bool ok = gxEmptyClipboard() && gxCreateClipboardFormat(GXCF_TEXT) &&
                  gxWriteClipboardChars(text.data(), uint32_t(text.size())) && gxWriteClipboardChar(0) &&
                  gxCloseClipboardFormat();
  gxCloseClipboard();
  return ok ? 1 : 0;
}

int32_t plCheckClipboardHeader(HWND window, DOCUMENTSTR* /*document*/, GXFILE stream, int32_t kind) {
  std::u16string line;
  // Consumes the line feed as well, which leaves the stream at the start of the next line for
  // plReadPlaylistText.
  for (int32_t c; stream && line.size() < kHeaderMax && (c = gxGetChar(stream)) != -1 && c != u'\n';)
    if (c != u'\r') line += char16_t(c);
  const size_t colon = line.find(u':');
  bool good = false;
  if (colon != std::u16string::npos && gxCompareStrings(line.substr(0, colon).c_str(), kClipboardName, TRUE) == 0) {
    const std::u16string number = line.substr(colon + 1);
    int64_t value = 0;
    bool digits = !number.empty() && number.size() <= 9;
    for (char16_t c : number) {
      if (c < u'0' || c > u'9') digits = false;
      else value = value * 10 + (c - u'0');
    }
    // The digits test matters for kind 0: an empty number also leaves value at 0 and would
    // otherwise match.
    good = digits && value == kind;
  }
  if (good) return 1;
  gxMessageBoxHelp(window, GXMAKEINTRESOURCE(kNoPlaylistText), GXMAKEINTRESOURCE(kPastePlaylistTitle),
                   MB_OK | kStopIcon, 0);
  return 0;
}

int32_t plTakePlaylistFromClipboard(HWND window, DOCUMENTSTR* document, PLAYLISTSTR* slot, int32_t kind) {
  if (!slot || !document || !gxOpenClipboard(window)) return 0;
  std::u16string text;
  if (gxOpenClipboardFormat(GXCF_TEXT))
    for (int32_t c; (c = gxReadClipboardChar()) > 0;) text += char16_t(c);
  // Closed before parsing, so the clipboard is not held while the header check may be showing its
  // message box.
  gxCloseClipboard();
  std::string bytes;
  bytes.reserve(text.size() * 2);
  // Low byte first, the reverse of the joining in plPlaylistClipboardText. The string has to
  // outlive the stream opened over it.
  for (char16_t c : text) bytes += {char(c & 0xFF), char(c >> 8)};
  GXFILE stream = gxOpenMemU(bytes.data(), uint32_t(bytes.size()));
  if (!stream) return 0;
  int32_t done = 0;
  if (plCheckClipboardHeader(window, document, stream, kind)) {
    GXPOOL* pool = document->pools[DOCPOOL_MAIN];
    PLAYLISTSTR read{};
    read.sections = plReadPlaylistText(stream, pool, &read.sectionCount);
    PLAYLISTSTR* whole = plNormalizePlaylists(document, pool, &read, 1);
    // Released whether or not normalizing worked; the completed playlist is taken from whole, not
    // from read.
    plClearPlaylist(&read);
    if (whole) {
      // The old contents go once the replacement is in hand, so a failure before this point leaves
      // the slot as it was. The struct copy hands the members of whole[0] to the slot, and vmFree
      // then releases just the array block around them.
      plClearPlaylist(slot);
      *slot = whole[0];
      vmFree(whole);
      done = 1;
    }
  }
  gxClose(stream);
  return done;
}

namespace {

constexpr char16_t kMapSection[] = u"PlaylistMap";
// More entries than this are no map the program wrote.
constexpr int32_t kMapMax = 100000;

// Entry 3 uses the keys Name3, File3 and Type3.
std::u16string MapKey(const char16_t* name, int32_t n) { return name + kvos::ToUtf16(std::to_string(n)); }

std::u16string MapValue(const char16_t* name, int32_t n) {
  GXCHAR value[261] = {};
  gxGetCfgString(kMapSection, MapKey(name, n).c_str(), u"", value, 261);
  return value;
}

void UpdateMap(const std::u16string& value, const GXCHAR* path, const std::u16string& file) {
  // The stored count is clamped, so a negative one reads as no entries and a huge one cannot make
  // the loop run on.
  const int32_t count = std::clamp(gxGetCfgInt(kMapSection, u"nItems", 0), 0, kMapMax);
  int32_t at = -1, empty = -1;
  // A match ends the search and wins over any empty entry seen before it. With the names "", "A",
  // "" and the value "B", nothing matches and entry 2 is reused, leaving nItems at 3.
  for (int32_t i = 0; i < count && at < 0; ++i) {
    const std::u16string name = MapValue(u"Name", i);
    if (name.empty()) empty = i;
    else if (gxCompareStrings(name.c_str(), value.c_str(), TRUE) == 0 &&
             gxCompareStrings(MapValue(u"Type", i).c_str(), file.c_str(), TRUE) == 0)
      at = i;
  }
  if (at < 0) at = empty;
  if (at < 0) {
    if (count >= kMapMax) return;
    // With 3 entries the new one gets index 3 and nItems becomes 4.
    at = count;
    gxWriteCfgInt(kMapSection, u"nItems", count + 1);
  }
  gxWriteCfgString(kMapSection, MapKey(u"Name", at).c_str(), value.c_str());
  // A document without a path is stored with an empty file entry.
  gxWriteCfgString(kMapSection, MapKey(u"File", at).c_str(), path ? path : u"");
  gxWriteCfgString(kMapSection, MapKey(u"Type", at).c_str(), file.c_str());
}

}  // namespace

int32_t plRememberPlaylistDocument(DOCUMENTSTR* document) {
  if (!document || document->playlistCount < 1 || !document->playlists) return 0;
  const PLAYLISTSTR& first = document->playlists[0];
  const PLSECTIONSTR* s = plFindSection(first.sections, first.sectionCount, 6);
  // Field 6 must be a plain value: a section with columns, or with no text, names no playlist to
  // remember.
  if (!s || s->columnCount || !s->value || !s->value[0]) return 0;
  const std::u16string value = s->value;
  UpdateMap(value, document->path, u"");
  const LAYOUTSETSTR* set = document->layoutSet;
  if (set && set->templatePath && set->templatePath[0]) {
    const std::u16string created = set->templatePath;
    // Both separators are accepted, so "a/b\c.x" gives "c.x"; a path with neither is used whole.
    // As the map matches on value and file name together, this entry stays apart from the one
    // written above with an empty file name.
    const size_t slash = created.find_last_of(u"/\\");
    UpdateMap(value, document->path, slash == std::u16string::npos ? created : created.substr(slash + 1));
  }
  return 1;
}
