// Playlist import: a playlist from a player application, a playlist file,
// a disc or made new is written as playlist text into a temporary file
// and read back, so that every source ends in the same playlist sections;
// the import for a design then stores it in the document and in the
// playlist database, binds it to the current design and shows its values.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include <algorithm>
#include <string>
#include <vector>

#include "bcdmm/bcdmm.h"
#include "data/mmbind.h"
#include "data/playlist.h"
#include "data/plcommands.h"
#include "data/plfile.h"
#include "designs/playlistbind.h"
#include "doc/designrows.h"
#include "doc/document.h"
#include "doc/frameservices.h"
#include "doc/services.h"
#include "doc/layoutset.h"
#include "doc/view.h"
#include "gxmemman/findfile.h"
#include "gxmemman/path.h"
#include "gxmemman/strings.h"
#include "gxwin/dlgres.h"
#include "gxwin/gxwin.h"
#include "kvos/utf.h"
#include "store/datarecords.h"
#include "store/pldb.h"
#include "edit/playlistshow.h"
#include "store/plmmtext.h"
#include "store/pltext.h"
#include "windows/pagewin.h"
#include "windows/plimport.h"

namespace {

enum : uint32_t {
  kStrNotSupported = 1955,       // "File type(s) not supported"
  kStrNotSupportedTitle = 1954,  // "Error Importing playlist file(s)"
  kStrFileDialogTitle = 1810,    // "Import Playlist from File"
  kUserFolderMusic = 162,        // "MusicFileDir"
  kStrMp3Disc = 1809,            // "MP3 CD"
  kDriveDialog = 1200,           // the drive chooser
};

// The source chooser's items: the choice, its four entries, the list.
enum { kSrcChoice = 0, kSrcPlayer = 1, kSrcFile = 2, kSrcDisc = 3, kSrcMp3 = 4, kSrcItems = 5 };

// Holds the view's DC for the life of the scope, so that an early return gives it back too. A null
// view leaves dc null, and the destructor then releases nothing.
struct HeldDC {
  explicit HeldDC(VIEWSTR* v) : view(v), dc(v ? winGetViewDC(v) : nullptr) {}
  ~HeldDC() {
    if (dc) winReleaseViewDC(view);
  }
  VIEWSTR* view;
  HDC dc;
};

// Cuts the text to size - 1 characters and ends it with a zero: "abcdef" into size 4 gives "abc".
// A null source gives an empty string. The size must be at least 1, since the final zero is
// written without a test.
void Copy(char16_t* to, size_t size, const char16_t* from) {
  size_t i = 0;
  for (; from && from[i] && i + 1 < size; ++i) to[i] = from[i];
  to[i] = 0;
}

// A null or empty path is passed over, and the result of unlink is ignored, so cleanup code can
// call this without knowing whether the file was ever made.
void RemoveFile(const char16_t* path) {
  if (path && path[0]) ::unlink(kvos::ToUtf8(path).c_str());
}

}  // namespace

// Returns 1 with the file's name in path, or 0 with path empty once the arguments are accepted.
// The path buffer must hold 261 characters, and on success the file is the caller's to delete.
int32_t plPlaylistToTempFile(HWND, MMPLAYLISTSTR* playlist, const char16_t* name, char16_t* path) {
  if (!playlist || !path) return 0;
  path[0] = 0;
  const int32_t n = playlist->count > 0 ? playlist->count : 0;
  std::vector<MMITEMSTR*> items;
  items.reserve(static_cast<size_t>(n));
  // The items are gathered before a temporary file exists, so a playlist with a missing item fails
  // here and leaves nothing on disk.
  for (int32_t i = 0; i < n; ++i) {
    MMITEMSTR* item = bcdmmGetPlaylistItem(playlist, i);
    if (!item) return 0;
    items.push_back(item);
  }
  char16_t temp[GX_MAX_PATH] = {};
  if (!gxGetTempFileName(nullptr, GX_MAX_PATH, temp)) return 0;
  GXFILE out = gxOpen(temp, "wb");
  if (!out) {
    RemoveFile(temp);
    return 0;
  }
  bool written = plWritePlaylistText(out, playlist, name, items.data(), n) != 0;
  // A close that fails leaves the text cut short.
  if (gxClose(out) < 0) written = false;
  // The path is filled in after this test, so a caller never gets the name of a half-written text.
  if (!written) {
    RemoveFile(temp);
    return 0;
  }
  Copy(path, 261, temp);
  return 1;
}

// Turns a playlist file into our own text file and leaves its name in request->playlistFile; the
// sections are not read here but by plImportPlaylist afterwards. The filter is an index into the
// file types the dialog offers, or -1 when the disc import passes its own list. The name may be
// null, as it is from the file dialog.
int32_t plImportPlaylistFile(HWND window, PLIMPORTREQSTR* request, const char16_t* path, const char16_t* name,
                             int32_t filter) {
  if (!request || !path) return PL_IMPORT_NONE;
  mnSetWaitCursor(2260);
  MMPLAYLISTSTR* record = bcdmmGetPlaylistFile(path, filter, 0);
  if (!record) {
    mnSetWaitCursor(-1);
    gxMessageBoxHelp(window ? window : mnhWndFrame, GXMAKEINTRESOURCE(kStrNotSupported),
                     GXMAKEINTRESOURCE(kStrNotSupportedTitle), MB_OK, 0);
    return PL_IMPORT_NONE;
  }
  // This must run before the count is tested: the count decides below whether the list is refused.
  bcdmmCalcPlaylist(record);
  if (record->count <= 0) {
    // A playlist file whose entries name no file that is there (moved or
    // deleted songs) would import an empty list over the labels' own: it
    // is refused, saying why.
    bcdmmFreePlaylist(record);
    mnSetWaitCursor(-1);
    std::fprintf(stderr, "playlist: %s lists no file that can be found: nothing is imported\n",
                 kvos::ToUtf8(path).c_str());
    // The message is literal text here and not a resource, but the title still is one, so it is
    // loaded into a buffer first.
    GXCHAR title[128] = {};
    gxLoadString(nullptr, kStrNotSupportedTitle, title, 128);
    gxMessageBoxHelp(window ? window : mnhWndFrame, u"None of the files the playlist lists can be found.", title,
                     MB_OK, 0);
    return PL_IMPORT_NONE;
  }
  // The record is freed whether or not the text was written; from here on the temporary file alone
  // carries the playlist.
  const int32_t ok = plPlaylistToTempFile(window, record, name, request->playlistFile);
  bcdmmFreePlaylist(record);
  mnSetWaitCursor(-1);
  return ok ? PL_IMPORT_DONE : PL_IMPORT_NONE;
}

int32_t plImportFromFileDialog(HWND window, PLIMPORTREQSTR* request) {
  if (!bcdmmIsAvailable(2)) return PL_IMPORT_NONE;
  GXSTRLIST filters{};
  mnSetWaitCursor(2260);
  bcdmmReset(0);
  bcdmmGetPlaylistFileExts(&filters);
  mnSetWaitCursor(-1);
  if (filters.count == 0) {
    gxStrListFree(&filters);
    return PL_IMPORT_NONE;
  }
  // The entries point into the strings of the filter list, so that list must stay alive until the
  // dialog has closed.
  std::vector<const char16_t*> entries;
  for (uint32_t i = 0; i < filters.count; ++i) entries.push_back(filters.index[i]);
  // Item 0 the file's name, item 1 its type (0 every playlist file).
  std::vector<char16_t> name(261, 0);
  GXGENDIALOGSTR items[2] = {};
  items[0].kind = GXDLG_KIND_TEXT;
  items[0].control = 1119;
  items[0].text = name.data();
  items[0].textSize = 261;
  items[1].kind = GXDLG_KIND_LIST;
  items[1].control = 1136;
  items[1].entries = entries.data();
  items[1].entryCount = static_cast<int32_t>(entries.size());
  items[1].lower = 0;
  // The limits are indices and include both ends: three file types give 0 to 2.
  items[1].upper = items[1].entryCount - 1;
  // Entering and leaving the user folder are a pair, so the leave call below also runs after a
  // cancelled dialog, with null in place of a chosen file.
  appEnterUserFolderCallback(kUserFolderMusic);
  const int32_t ok = gxGenDialogBox(gxGetAppRes(), PL_DLG_FILE, window, nullptr, items, 2, 0);
  name[260] = 0;
  appLeaveUserFolderCallback(kUserFolderMusic, ok && name[0] ? name.data() : nullptr);
  int32_t filter = static_cast<int32_t>(items[1].value);
  // An index outside the list falls back to 0, which stands for every playlist file.
  if (filter < 0 || filter >= items[1].entryCount) filter = 0;
  gxStrListFree(&filters);
  if (!ok || !name[0]) return PL_IMPORT_NONE;
  return plImportPlaylistFile(window, request, name.data(), nullptr, filter);
}

// Puts default sections straight into the request, with no temporary file. The separate result
// PL_IMPORT_NEW lets plImportIntoDesign skip the playlist database and open the playlist for
// editing.
int32_t plNewEmptyPlaylist(HWND, PLIMPORTREQSTR* request) {
  if (!request) return PL_IMPORT_NONE;
  PLSECTIONSTR* sections = nullptr;
  int32_t count = 0;
  if (!docAddDefaultPlaylistFields(request->pool, PL_KIND_DATA, &sections, &count) || !sections) {
    plFreeSections(sections, count);
    return PL_IMPORT_NONE;
  }
  request->sections = sections;
  request->count = count;
  return PL_IMPORT_NEW;
}

// Returns the chosen source, 1 to 4, or 0 when the dialog is cancelled or cannot be loaded. With
// the media library unavailable there is nothing to choose, and the disc is taken without asking.
int32_t plChooseImportSource(HWND window, VIEWSTR* view) {
  if (!bcdmmIsAvailable(0)) return PL_SOURCE_DISC;
  int32_t n = 0;
  GXGENDIALOGSTR* items = gxLoadDialogData(gxGetAppRes(), PL_DLG_SOURCE, &n);
  if (!items || n < kSrcItems) {
    gxFreeDialogData(items, n);
    return 0;
  }
  const bool drives = !plDiscDriveRoots().empty();
  // Entry i belongs to dialog item i + 1. The MP3 disc needs a drive and also playlist file
  // support, because its songs are imported through a list file.
  const bool off[4] = {!bcdmmIsAvailable(1), !bcdmmIsAvailable(2), !drives, !drives || !bcdmmIsAvailable(2)};
  bool anyOff = false;
  for (int32_t i = 0; i < 4; ++i)
    if (off[i]) {
      items[kSrcPlayer + i].flags |= GXDLG_DISABLED;
      anyOff = true;
    }
  int32_t choice = gxGetCfgInt(appSettingsKey, u"ImportPlaylistOption", 1);
  // A remembered source that is disabled now gives way to the first enabled one: 3 remembered with
  // no drive present becomes 1 if the player is available. With all four disabled the choice stays
  // 0, and the check after the dialog refuses it.
  if (anyOff && (choice < 1 || choice > 4 || off[choice - 1])) {
    choice = 0;
    for (int32_t i = 0; i < 4 && !choice; ++i)
      if (!off[i]) choice = i + 1;
  }
  items[kSrcChoice].value = choice;
  const int32_t ok = gxGenDialogBox(gxGetAppRes(), PL_DLG_SOURCE, window ? window : (view ? view->window : nullptr),
                                    nullptr, items, n, 0);
  int32_t result = 0;
  if (ok) {
    const int32_t chosen = static_cast<int32_t>(items[kSrcChoice].value);
    // A disabled source cannot be chosen.
    if (chosen >= 1 && chosen <= 4 && !off[chosen - 1]) {
      // Written after the check, so a cancelled or refused dialog leaves the remembered source as
      // it was.
      gxWriteCfgInt(appSettingsKey, u"ImportPlaylistOption", chosen);
      result = chosen;
    }
  }
  gxFreeDialogData(items, n);
  return result;
}

// Runs the import for one source and then reads its text file back into request->sections. With
// keepFile set the file is left alone, and its name stays in the request for the caller to read
// and delete.
int32_t plImportPlaylist(HWND window, PLIMPORTREQSTR* request, int32_t source) {
  if (!request) return PL_IMPORT_NONE;
  HeldDC held(request->view);
  // A pool given by the caller is kept; otherwise the document's main pool is used. It must be set
  // before the import, since new sections and sections read back are both made with it.
  if (!request->pool && request->view && request->view->document)
    request->pool = request->view->document->pools[DOCPOOL_MAIN];
  if (source == PL_SOURCE_ASK) source = plChooseImportSource(window, request->view);
  int32_t result = PL_IMPORT_NONE;
  switch (source) {
    case PL_SOURCE_PLAYER:
    case PL_SOURCE_NAMED_PLAYER: result = plImportFromPlayer(window, request, source); break;
    case PL_SOURCE_FILE: result = plImportFromFileDialog(window, request); break;
    case PL_SOURCE_DISC: result = plImportFromCD(window, request); break;
    case PL_SOURCE_MP3_DISC: result = plImportFromMP3Disc(window, request); break;
    // Returns at once because the sections are already in the request and there is no text to read
    // back.
    case PL_SOURCE_NEW: return plNewEmptyPlaylist(window, request);
    default: return PL_IMPORT_NONE;
  }
  if (request->playlistFile[0] && !request->keepFile) {
    // Our own temporary file, read back and deleted.
    GXFILE in = gxOpen(request->playlistFile, "rb");
    if (in) {
      request->sections = plReadPlaylistText(in, request->pool, &request->count);
      gxClose(in);
    }
    RemoveFile(request->playlistFile);
    request->playlistFile[0] = 0;
    // An import whose text cannot be read back imported nothing.
    if (result == PL_IMPORT_DONE && !request->sections) result = PL_IMPORT_NONE;
  }
  return result;
}

// Returns 0 when nothing was imported or stored and 1 after an import; for a new playlist the
// result is that of plChooseForDesign.
int32_t plImportIntoDesign(HWND window, VIEWSTR* view, int32_t source) {
  DOCUMENTSTR* d = view ? view->document : nullptr;
  LAYOUTSETSTR* set = d ? d->layoutSet : nullptr;
  LABELDESIGNSTR* row = mfCurrentDesignRow(view, set);
  if (!row) return 0;
  // Read before the design is bound to the new playlist, because the old index is what finds the
  // other rows that shared it.
  const int32_t previous = row->playlist;
  PLIMPORTREQSTR request{};
  request.view = view;
  // plImportPlaylist holds the DC for its own run only; this one also covers the storing and
  // showing that follow.
  HeldDC held(view);
  const int32_t result = plImportPlaylist(window, &request, source);
  if (result == PL_IMPORT_NONE) return 0;
  PLAYLISTSTR playlist{request.count, request.sections};
  if (result == PL_IMPORT_DONE) {
    // The playlist database keeps a copy, in display-name order.
    PLAYDBSTR db{};
    plReadPlaylistDB(&db);
    // The database is written back only when the insert succeeded. A failure here does not stop
    // the import, since the document gets its own copy below.
    if (plInsertIntoList(db.pool, &playlist, &db.playlists, &db.count, 1, window) >= 0)
      plWritePlaylistDB(db.playlists, db.count);
    plFreePlaylistArray(db.playlists, db.count);
  }
  PLEDITSTR* record = nullptr;
  const int32_t index = plStoreDocumentPlaylist(view, &playlist, -1, view->design, previous, 0, &record);
  if (index < 0) return 0;
  mfSetDesignPlaylist(view, set, index);
  // Clears this one bit and keeps the others: 0x0007 becomes 0x0003.
  row->flags = static_cast<uint16_t>(row->flags & ~0x0004u);
  if (result == PL_IMPORT_DONE) {
    // The labels of every label type that showed the same playlist as this
    // one (the sample, when none was bound) show the imported one with it,
    // as a playlist file given for the document reaches them: the disc,
    // the case insert and the tray card of a project list the same tracks.
    std::vector<PLEDITSTR::SharedRow> rebound;
    if (plBindRowsSharing(d, previous, index, record) > 0 && record)
      rebound.assign(record->shared, record->shared + record->sharedCount);
    // The shared rows were copied out above because the record may be freed here. The calls below
    // then get a null record, but the rebound rows are still refreshed.
    if (!plShowPlaylistFields(view, 0, record)) {
      plFreeEditRecord(record);
      vmFree(record);
      record = nullptr;
    }
    // The texts the design's columns rewrite go into the same undo step.
    mfSetDesignPlaylistFields(set, d, view, 0, 1, record);
    for (const PLEDITSTR::SharedRow& s : rebound)
      mfRefreshRowPlaylistFields(view, set, s.layout, s.block, s.design, record);
    d->modified = 1;
    return 1;
  }
  // A new empty playlist opens for editing instead.
  plFreeEditRecord(record);
  vmFree(record);
  // Set before the chooser opens: the playlist is already stored and bound, so the document has
  // changed whatever the user does next.
  d->modified = 1;
  mfSetDesignPlaylistFields(set, d, view, 0, 0);
  return plChooseForDesign(view, set, -1, 0);
}

std::vector<std::u16string> plDiscDriveRoots() {
  std::vector<std::u16string> roots;
  // Headless runs and tests name their drives (devices or disc images)
  // themselves, separated by ":".
  if (const char* given = std::getenv("KV_DISC_DRIVES")) {
    std::string list(given);
    size_t at = 0;
    // The end is clamped to the length, so the last name needs no separator, and empty names are
    // dropped: "/a::/b" gives "/a" and "/b". A variable that is set but empty gives no drives, and
    // the kernel's table is not read.
    while (at <= list.size()) {
      const size_t end = std::min(list.find(':', at), list.size());
      if (end > at) roots.push_back(kvos::ToUtf16(list.substr(at, end - at)));
      at = end + 1;
    }
    return roots;
  }
  // The kernel's table of optical drives: "drive name:" and the names.
  FILE* info = std::fopen("/proc/sys/dev/cdrom/info", "re");
  if (!info) return roots;
  std::vector<std::string> names;
  char line[1024];
  while (std::fgets(line, sizeof line, info)) {
    std::string s(line);
    if (s.rfind("drive name:", 0) != 0) continue;
    // 11 is the length of "drive name:". A rest of two tabs, "sr1", a tab and "sr0" gives the
    // names sr1 and sr0, which the loop further down returns as sr0, sr1.
    std::string rest = s.substr(11);
    size_t at = 0;
    while (at < rest.size()) {
      while (at < rest.size() && (rest[at] == ' ' || rest[at] == '\t' || rest[at] == '\n')) ++at;
      size_t end = at;
      while (end < rest.size() && rest[end] != ' ' && rest[end] != '\t' && rest[end] != '\n') ++end;
      if (end > at) names.push_back(rest.substr(at, end - at));
      at = end;
    }
  }
  std::fclose(info);
  // The table lists the newest drive first.
  for (auto it = names.rbegin(); it != names.rend(); ++it) {
    const std::string device = "/dev/" + *it;
    // A drive that is not mounted keeps its device path, such as "/dev/sr0". A mounted one gets
    // the folder of its first matching mount, with a closing slash: "/media/disc/".
    std::string root = device;
    if (FILE* mounts = std::fopen("/proc/self/mounts", "re")) {
      char m[4096];
      while (std::fgets(m, sizeof m, mounts)) {
        char dev[1024] = {}, dir[2048] = {};
        // The widths are one less than the buffers, leaving room for the final zero.
        if (std::sscanf(m, "%1023s %2047s", dev, dir) == 2 && device == dev) {
          root = dir;
          if (root.empty() || root.back() != '/') root += '/';
          break;
        }
      }
      std::fclose(mounts);
    }
    roots.push_back(kvos::ToUtf16(root));
  }
  return roots;
}

// Tests an extension, dot included, against the patterns in the last pair of parentheses. For
// "Audio (*.mp3;*.wav)" the scan from the right compares ".wav", then the semicolon moves the end
// so that the next candidate is ".mp3" without ";*". A description without parentheses matches
// nothing.
bool plMatchesMediaType(const char16_t* description, const std::u16string& extension) {
  if (!description || extension.empty()) return false;
  std::u16string d = description;
  const size_t close = d.rfind(u')');
  if (close == std::u16string::npos) return false;
  d.resize(close);
  const size_t open = d.rfind(u'(');
  if (open == std::u16string::npos) return false;
  // Backwards to the opening parenthesis: a semicolon ends a candidate, a
  // dot starts one.
  size_t end = d.size();
  for (size_t i = d.size(); i-- > open + 1;) {
    if (d[i] == u';') {
      end = i;
    } else if (d[i] == u'.') {
      if (gxCompareStrings(d.substr(i, end - i).c_str(), extension.c_str(), TRUE) == 0) return true;
      end = i;
    }
  }
  return false;
}

namespace {

// The dot is part of the result, as plMatchesMediaType expects: "a.b.mp3" gives ".mp3". A name
// without a dot gives an empty string, which matches no type.
std::u16string ExtensionOf(const std::u16string& name) {
  const size_t dot = name.rfind(u'.');
  return dot == std::u16string::npos ? std::u16string() : name.substr(dot);
}

// Writes the full path of every matching file as one UTF-8 line, a folder's own files before those
// of its subfolders. The folder must end in a slash, because names are appended to it directly.
void ListFolder(const std::u16string& folder, const std::vector<std::u16string>& types, int32_t depth, GXFILE out,
                int32_t* listed) {
  GXFFSTR found{};
  std::vector<std::u16string> folders;
  const std::u16string pattern = folder + u"*.*";
  for (int32_t r = gxFindFirst(pattern.c_str(), &found, GX_FIND_ALL);
       r == 0; r = gxFindNext(&found)) {
    const std::u16string name = found.foundName;
    // Without this the walk would enter the same folder again and climb to its parent.
    if (name == u"." || name == u"..") continue;
    if (found.attrib & GX_ATTR_DIRECTORY) {
      folders.push_back(name);
      continue;
    }
    const std::u16string extension = ExtensionOf(name);
    bool match = false;
    for (const std::u16string& t : types) match = match || plMatchesMediaType(t.c_str(), extension);
    if (!match) continue;
    const std::string line = kvos::ToUtf8(folder + name) + "\n";
    // A line counts only when all its bytes were written, so a full disk does not raise the count.
    if (gxWrite(line.data(), 1, static_cast<uint32_t>(line.size()), out) == static_cast<int32_t>(line.size()))
      ++*listed;
  }
  gxFindClose(&found);
  if (depth <= 0) return;
  // Subfolders are visited after the search is closed, so one search is open at a time. From depth
  // 2 the walk lists the root, its folders and their folders, and stops there.
  for (const std::u16string& f : folders) ListFolder(folder + f + u"/", types, depth - 1, out, listed);
}

// The drive chooser (dialog 1200): the chosen root's index, -1 cancelled.
int32_t ChooseDrive(HWND window, const std::vector<std::u16string>& roots, int32_t start) {
  std::vector<const char16_t*> entries;
  for (const std::u16string& r : roots) entries.push_back(r.c_str());
  GXGENDIALOGSTR items[1] = {};
  items[0].kind = GXDLG_KIND_LIST;
  items[0].control = 10;
  items[0].entries = entries.data();
  items[0].entryCount = static_cast<int32_t>(entries.size());
  items[0].lower = 0;
  items[0].upper = items[0].entryCount - 1;
  items[0].value = start >= 0 && start < items[0].entryCount ? start : 0;
  items[0].flags |= GXDLG_CHANGED;
  // With a single drive the list is fixed, but the dialog still appears, so the user can change
  // the disc and confirm, or cancel.
  if (roots.size() == 1) items[0].flags |= GXDLG_DISABLED;
  if (!gxGenDialogBox(gxGetAppRes(), kDriveDialog, window, nullptr, items, 1, 0)) return -1;
  const int32_t chosen = static_cast<int32_t>(items[0].value);
  // An index out of range becomes 0, which keeps -1 for a cancelled dialog alone.
  return chosen >= 0 && chosen < items[0].entryCount ? chosen : 0;
}

}  // namespace

int32_t plListMediaFiles(const std::u16string& root, const std::vector<std::u16string>& types, GXFILE out) {
  int32_t listed = 0;
  if (!out) return 0;
  std::u16string folder = root;
  if (folder.empty() || folder.back() != u'/') folder += u'/';
  ListFolder(folder, types, 2, out, &listed);
  return listed;
}

// Lists the disc's media files in a temporary .m3u file and imports that as an ordinary playlist
// file, asking for a drive again while nothing is imported.
int32_t plImportFromMP3Disc(HWND window, PLIMPORTREQSTR* request) {
  GXSTRLIST list{};
  bcdmmGetMediaItemExts(&list);
  std::vector<std::u16string> types;
  for (uint32_t i = 0; i < list.count; ++i) types.push_back(list.index[i]);
  gxStrListFree(&list);
  if (!bcdmmIsAvailable(2)) return PL_IMPORT_NONE;
  const std::vector<std::u16string> roots = plDiscDriveRoots();
  if (roots.empty()) return PL_IMPORT_NONE;
  char16_t remembered[261] = {};
  gxGetCfgString(appSettingsKey, u"ImportMP3CD", u"", remembered, 261);
  int32_t chosen = 0;
  // The drive is remembered by its root and not its index, so it is found again when the order
  // changes. With no match the first drive is preselected.
  for (size_t i = 0; i < roots.size(); ++i)
    if (gxCompareStrings(roots[i].c_str(), remembered, TRUE) == 0) chosen = static_cast<int32_t>(i);
  if (roots.size() > 1) chosen = ChooseDrive(window, roots, chosen);
  if (chosen < 0) return PL_IMPORT_NONE;
  char16_t name[64] = {};
  gxLoadString(gxGetAppRes(), kStrMp3Disc, name, 64);
  int32_t result = PL_IMPORT_NONE;
  for (int32_t tries = 0; tries < 64; ++tries) {
    char16_t temp[GX_MAX_PATH] = {};
    // The 5 leaves room for ".m3u" and the final zero. The plain temporary file is removed next,
    // because the list goes under the longer name.
    if (!gxGetTempFileName(nullptr, GX_MAX_PATH - 5, temp)) break;
    RemoveFile(temp);
    const std::u16string listFile = std::u16string(temp) + u".m3u";
    GXFILE out = gxOpen(listFile.c_str(), "wb");
    if (!out) break;
    const int32_t listed = plListMediaFiles(roots[size_t(chosen)], types, out);
    const bool closed = gxClose(out) >= 0;
    // The list must be closed before it is imported, or its last lines could still be in the
    // buffer.
    if (listed > 0 && closed && gxFileExists(listFile.c_str()))
      result = plImportPlaylistFile(window, request, listFile.c_str(), name, -1);
    // The list file can go after every try: a successful import has already written its own text
    // file, named in the request.
    RemoveFile(listFile.c_str());
    if (result == PL_IMPORT_DONE) break;
    // Nothing found on that disc: another drive, or the same again.
    if (gxDialogAnsweredByDefault(kDriveDialog)) break;
    chosen = ChooseDrive(window, roots, chosen);
    if (chosen < 0) break;
  }
  // The drive is remembered even if nothing was imported from it; after a cancel the index is -1
  // and must not be used.
  if (chosen >= 0) gxWriteCfgString(appSettingsKey, u"ImportMP3CD", roots[size_t(chosen)].c_str());
  return result;
}
