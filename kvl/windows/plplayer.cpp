// The player dialog of a playlist import: the player applications the
// media manager knows, the tree of playlists the chosen one fills, and the
// tracks of the playlist chosen in that tree; OK writes that playlist as
// playlist text into the request's temporary file.
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bcdmm/bcdmm.h"
#include "data/mmbind.h"
#include "data/playlist.h"
#include "data/plcommands.h"
#include "data/plfile.h"
#include "doc/services.h"
#include "gxmemman/path.h"
#include "gxmemman/stream.h"
#include "gxmemman/strings.h"
#include "gxwin/dlgdraw.h"
#include "gxwin/dlgitems.h"
#include "gxwin/dlgres.h"
#include "gxwin/gxwin.h"
#include "gxwin/progress.h"
#include "kvos/utf.h"
#include "store/plmmtext.h"
#include "windows/plimport.h"

namespace {

enum : uint32_t {
  kStrWorking = 2260,         // "Working..."
  kStrImportingTitle = 1751,  // "Importing playlist file(s)"
  kStrReadingPlaylist = 1752, // "Reading playlist"
  kStrRetrieving = 1794,      // "Retrieving list of available playlists..."
};

// The dialog's items (dialog 1183): the applications (control 12), the
// tree's rows (control 10), the tracks (control 11) and OK.
enum { kApps = 0, kTree = 1, kTracks = 2, kOk = 3, kItems = 4 };
enum : int32_t { kTreeControl = 10, kTracksControl = 11, kAppsControl = 12 };

// The audio fields the track list shows: artist, title, album, type, time.
constexpr int32_t kTrackFields[5] = {11, 12, 13, 15, 9};

std::u16string Str(uint32_t id) {
  char16_t text[300] = {};
  gxLoadString(gxGetAppRes(), id, text, 300);
  return text;
}

std::u16string Text(const char16_t* s) { return s ? std::u16string(s) : std::u16string(); }

// A small progress window: a title, a line of text and a bar from 0 to 100.
class Progress {
 public:
  Progress() = default;
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;
  ~Progress() { Close(); }
  void Open(HWND owner, const std::u16string& title, const std::u16string& text) {
    if (window_) return;
    gxRegisterProgressClasses();
    window_ = gxCreateWindow(u"Static", title.c_str(), 0, nullptr, owner, 0, nullptr, nullptr);
    if (!window_) return;
    gxCreateWindow(u"Static", text.c_str(), WS_CHILD, nullptr, window_, 1, nullptr, nullptr);
    bar_ = gxCreateWindow(u"msctls_progress32", u"", WS_CHILD, nullptr, window_, 2, nullptr, nullptr);
  }
  void Set(int32_t percent) {
    if (bar_) SendMessage(bar_, GX_PBM_SETPOS, static_cast<WPARAM>(std::clamp(percent, 0, 100)), 0);
  }
  bool IsOpen() const { return window_ != nullptr; }
  void Close() {
    if (window_ && IsWindow(window_)) DestroyWindow(window_);
    window_ = bar_ = nullptr;
  }

 private:
  HWND window_ = nullptr;
  HWND bar_ = nullptr;
};

struct PlayerDialog {
  GXSTRLIST names{};
  std::vector<const char16_t*> nameTexts;
  GXGENDIALOGSTR* items = nullptr;
  int32_t count = 0;
  HWND owner = nullptr;
  int32_t application = -1;
  bool fetching = false;        // a tree is being fetched
  std::vector<GXHLIST*> trees;  // one per application, fetched on first use
  GXHLISTITEM* currentItem = nullptr;
  MMPLAYLISTSTR* playlist = nullptr;
  std::vector<MMITEMSTR*> tracks;  // the playlist's items (owned by its record)
  // What the tree and the track list show.
  std::vector<GXHLISTITEM*> rows;
  std::vector<std::u16string> rowTexts;
  std::vector<const char16_t*> rowEntries;
  std::vector<std::u16string> trackTexts;
  std::vector<const char16_t*> trackEntries;
};

// The dialog open now, for the media manager's notices; its progress window.
PlayerDialog* g_open = nullptr;
Progress* g_retrieving = nullptr;

void Enable(GXGENDIALOGSTR& item, bool on) {
  item.flags = on ? (item.flags & ~GXDLG_DISABLED) : (item.flags | GXDLG_DISABLED);
  item.flags |= GXDLG_CHANGED;
}

// The tree's rows: the top level, and the children of every opened item.
void AddRows(PlayerDialog& d, GXHLISTITEM* item, int32_t depth) {
  for (; item; item = item->nextSibling) {
    d.rows.push_back(item);
    d.rowTexts.push_back(std::u16string(size_t(depth) * 2, u' ') + Text(item->text));
    if (item->flags & GX_HLIST_OPENED) AddRows(d, item->firstChild, depth + 1);
  }
}

void ShowTree(PlayerDialog& d) {
  GXHLIST* tree = d.application >= 0 && size_t(d.application) < d.trees.size() ? d.trees[size_t(d.application)]
                                                                                : nullptr;
  d.rows.clear();
  d.rowTexts.clear();
  if (tree) AddRows(d, gxGetHListRoot(tree), 0);
  d.rowEntries.clear();
  for (const std::u16string& t : d.rowTexts) d.rowEntries.push_back(t.c_str());
  GXGENDIALOGSTR& list = d.items[kTree];
  list.entries = d.rowEntries.empty() ? nullptr : d.rowEntries.data();
  list.entryCount = static_cast<int32_t>(d.rowEntries.size());
  list.lower = -1;
  list.upper = std::max(0, list.entryCount - 1);
  int32_t current = -1;
  for (size_t i = 0; i < d.rows.size(); ++i)
    if (d.rows[i] == d.currentItem) current = static_cast<int32_t>(i);
  list.value = current;
  list.flags |= GXDLG_CHANGED;
}

void ShowTracks(PlayerDialog& d) {
  d.trackEntries.clear();
  for (const std::u16string& t : d.trackTexts) d.trackEntries.push_back(t.c_str());
  GXGENDIALOGSTR& list = d.items[kTracks];
  list.entries = d.trackEntries.empty() ? nullptr : d.trackEntries.data();
  list.entryCount = static_cast<int32_t>(d.trackEntries.size());
  list.lower = -1;
  list.upper = std::max(0, list.entryCount - 1);
  list.value = -1;
  list.flags |= GXDLG_CHANGED;
  Enable(d.items[kOk], d.playlist != nullptr);
}

void DropPlaylist(PlayerDialog& d) {
  // The items belong to the playlist's record.
  d.tracks.clear();
  d.trackTexts.clear();
  if (d.playlist) bcdmmFreePlaylist(d.playlist);
  d.playlist = nullptr;
  d.currentItem = nullptr;
}

// An application becomes current: its tree (fetched once) is shown, the
// playlist shown before is dropped and OK is off.
void ChooseApplication(PlayerDialog& d, int32_t application) {
  if (application < 0 || size_t(application) >= d.trees.size()) return;
  DropPlaylist(d);
  d.application = application;
  d.items[kApps].value = application;
  if (!d.trees[size_t(application)]) {
    d.fetching = true;
    d.trees[size_t(application)] = bcdmmGetPlaylistAppHList(application);
    d.fetching = false;
  }
  ShowTree(d);
  ShowTracks(d);
}

// The playlist of a tree item becomes current and its tracks are listed.
void plShowAppPlaylistItems(PlayerDialog& d, GXHLISTITEM* item) {
  Progress progress;
  progress.Open(d.owner, Str(kStrImportingTitle), Str(kStrReadingPlaylist));
  if (item != d.currentItem || !d.playlist) {
    DropPlaylist(d);
    d.currentItem = item;
    if (item) d.playlist = bcdmmGetApplicationPlaylist(d.application, item, 0);
  }
  d.tracks.clear();
  d.trackTexts.clear();
  const int32_t n = d.playlist && d.playlist->count > 0 ? d.playlist->count : 0;
  for (int32_t i = 0; i < n; ++i) {
    MMITEMSTR* track = bcdmmGetPlaylistItem(d.playlist, i);
    d.tracks.push_back(track);
    if (track)
      d.trackTexts.push_back(Text(track->artist) + u"\t" + Text(track->title) + u"\t" + Text(track->album) + u"\t" +
                             Text(track->type) + u"\t" + Text(track->playtime));
    progress.Set(static_cast<int32_t>(int64_t(i) * 100 / n));
  }
  progress.Set(100);
  progress.Close();
  ShowTracks(d);
}

// A tree item opened: an item whose children the application fills on
// demand (bit 2) is handed to it once.
void OpenTreeItem(PlayerDialog& d, GXHLISTITEM* item) {
  if (!item) return;
  if (!(item->flags & GX_HLIST_OPENED) && (item->flags & GX_HLIST_HASCHILDREN)) {
    GXHLIST* tree = d.trees[size_t(d.application)];
    bcdmmOpenItem(d.application, tree, item);
    item->flags = static_cast<uint16_t>(item->flags & ~GX_HLIST_HASCHILDREN);
  }
  item->flags = static_cast<uint16_t>(item->flags ^ GX_HLIST_OPENED);
  ShowTree(d);
}

GXHLISTITEM* RowItem(const PlayerDialog& d, int64_t row) {
  return row >= 0 && row < static_cast<int64_t>(d.rows.size()) ? d.rows[size_t(row)] : nullptr;
}

LRESULT plPlayerDialogProc(HWND, uint32_t message, WPARAM wParam, LPARAM lParam) {
  PlayerDialog* d = nullptr;
  if (message == GXDLG_ITEMCHANGED) {
    const auto* n = reinterpret_cast<const GXDLGNOTIFYSTR*>(lParam);
    d = n ? reinterpret_cast<PlayerDialog*>(n->state) : nullptr;
    if (!d) return 0;
    // Choosing a tree item, or another application.
    if (static_cast<int32_t>(wParam) == kTree) plShowAppPlaylistItems(*d, RowItem(*d, d->items[kTree].value));
    else if (static_cast<int32_t>(wParam) == kApps) ChooseApplication(*d, static_cast<int32_t>(d->items[kApps].value));
    return 0;
  }
  if (message != WM_COMMAND) return 0;
  d = reinterpret_cast<PlayerDialog*>(lParam);
  if (!d) return 0;
  switch (static_cast<int32_t>(wParam & 0xFFFF)) {
    case kTreeControl:
      // The tree's open notice on its current row.
      OpenTreeItem(*d, RowItem(*d, d->items[kTree].value));
      break;
    case kAppsControl:
      if (!(d->items[kApps].flags & GXDLG_DISABLED)) ChooseApplication(*d, static_cast<int32_t>(d->items[kApps].value));
      break;
    default:
      break;
  }
  return 1;
}

// Writes the current playlist with its tracks into a new temporary file;
// the path, empty when the file cannot be made.
std::u16string WriteCurrent(PlayerDialog& d) {
  char16_t temp[GX_MAX_PATH] = {};
  if (!gxGetTempFileName(nullptr, GX_MAX_PATH, temp)) return {};
  GXFILE out = gxOpen(temp, "wb");
  if (!out) {
    ::unlink(kvos::ToUtf8(temp).c_str());
    return {};
  }
  bcdmmCalcPlaylist(d.playlist);
  bool written = plWritePlaylistText(out, d.playlist, nullptr, d.tracks.data(), static_cast<int32_t>(d.tracks.size())) != 0;
  if (gxClose(out) < 0) written = false;
  if (!written) {
    ::unlink(kvos::ToUtf8(temp).c_str());
    return {};
  }
  return temp;
}

int32_t RunPlayerDialog(HWND window, PLIMPORTREQSTR* request, int32_t source, PlayerDialog& d) {
  if (!bcdmmIsAvailable(1)) return PL_IMPORT_NONE;
  mnSetWaitCursor(kStrWorking);
  bcdmmReset(0);
  bcdmmGetPlaylistApplications(&d.names);
  mnSetWaitCursor(-1);
  if (d.names.count == 0) return PL_IMPORT_NONE;
  for (uint32_t i = 0; i < d.names.count; ++i) d.nameTexts.push_back(d.names.index[i]);
  int32_t chosen = 0;
  bool fixed = false;
  if (source == PL_SOURCE_NAMED_PLAYER) {
    // Only the application the request names: the user picks a playlist.
    chosen = request->application[0] ? gxStrListGetIdxNoCase(&d.names, request->application) : -1;
    if (chosen < 0) return PL_IMPORT_NONE;
    fixed = true;
  } else {
    char16_t last[261] = {};
    gxGetCfgString(appSettingsKey, u"ImportAppItem", u"", last, 261);
    chosen = last[0] ? std::max(0, gxStrListGetIdxNoCase(&d.names, last)) : 0;
  }
  d.items = gxLoadDialogData(gxGetAppRes(), PL_DLG_PLAYER, &d.count);
  if (!d.items || d.count < kItems) return PL_IMPORT_NONE;
  d.owner = window;
  d.trees.assign(d.names.count, nullptr);
  GXGENDIALOGSTR& apps = d.items[kApps];
  apps.entries = d.nameTexts.data();
  apps.entryCount = static_cast<int32_t>(d.nameTexts.size());
  apps.lower = 0;
  apps.upper = apps.entryCount - 1;
  if (fixed) Enable(apps, false);
  std::u16string headings[5];
  const char16_t* headingTexts[5] = {};
  static const int32_t kWidths[5] = {-20, -30, -20, -12, -8};
  for (int i = 0; i < 5; ++i) {
    headings[i] = Text(plFieldName(PL_KIND_AUDIO, kTrackFields[i], 1));
    headingTexts[i] = headings[i].c_str();
  }
  gxListViewSetHeadings(&d.items[kTracks], headingTexts, kWidths, 5);
  ChooseApplication(d, chosen);
  g_open = &d;
  int32_t ok = 0;
  for (int32_t tries = 0; tries < 64; ++tries) {
    ok = gxGenDialogBox(gxGetAppRes(), PL_DLG_PLAYER, window, plPlayerDialogProc, d.items, d.count,
                        reinterpret_cast<intptr_t>(&d));
    // OK is taken only while a playlist is current.
    if (!ok || d.playlist) break;
    ok = 0;
    if (gxDialogAnsweredByDefault(PL_DLG_PLAYER)) break;
  }
  g_open = nullptr;
  if (!ok || !d.playlist) return PL_IMPORT_NONE;
  const std::u16string path = WriteCurrent(d);
  if (path.empty() || path.size() >= 261) {
    if (!path.empty()) ::unlink(kvos::ToUtf8(path).c_str());
    return PL_IMPORT_NONE;
  }
  std::copy(path.begin(), path.end(), request->playlistFile);
  request->playlistFile[path.size()] = 0;
  if (source == PL_SOURCE_PLAYER && d.application >= 0 && uint32_t(d.application) < d.names.count)
    gxWriteCfgString(appSettingsKey, u"ImportAppItem", d.names.index[d.application]);
  return PL_IMPORT_DONE;
}

}  // namespace

int32_t plMediaManagerCallback(int32_t kind, const char16_t* text, intptr_t) {
  if (kind == 0) {
    PlayerDialog* d = g_open;
    // A change told while a tree is fetched is in the tree fetched.
    if (!d || !text || d->fetching) return 0;
    for (uint32_t i = 0; i < d->names.count && i < d->trees.size(); ++i) {
      if (gxCompareStrings(d->names.index[i], text, TRUE) != 0) continue;
      if (d->trees[i]) {
        if (static_cast<int32_t>(i) == d->application) DropPlaylist(*d);
        bcdmmFreePlaylistAppHList(static_cast<int32_t>(i), d->trees[i]);
        d->trees[i] = nullptr;
      }
      // The current application is shown again, as if chosen anew.
      if (static_cast<int32_t>(i) == d->application) ChooseApplication(*d, d->application);
    }
    return 0;
  }
  if (kind == 1) {
    const int32_t value = static_cast<int32_t>(reinterpret_cast<intptr_t>(text));
    if (value <= 0 && !g_retrieving) {
      g_retrieving = new Progress;
      g_retrieving->Open(g_open ? g_open->owner : nullptr, Str(kStrRetrieving), u"");
    }
    if (g_retrieving) g_retrieving->Set(std::clamp(value, 0, 1000) / 10);
    if (value >= 1000 && g_retrieving) {
      delete g_retrieving;
      g_retrieving = nullptr;
    }
  }
  return 0;
}

int32_t plImportFromPlayer(HWND window, PLIMPORTREQSTR* request, int32_t source) {
  if (!request || (source != PL_SOURCE_PLAYER && source != PL_SOURCE_NAMED_PLAYER)) return PL_IMPORT_NONE;
  bcdmmSetCallback(plMediaManagerCallback, 0);
  PlayerDialog d;
  const int32_t result = RunPlayerDialog(window, request, source, d);
  bcdmmSetCallback(nullptr, 0);
  delete g_retrieving;
  g_retrieving = nullptr;
  // Every tree fetched is handed back; the playlist goes with its items.
  for (size_t i = 0; i < d.trees.size(); ++i)
    if (d.trees[i]) bcdmmFreePlaylistAppHList(static_cast<int32_t>(i), d.trees[i]);
  DropPlaylist(d);
  gxFreeDialogData(d.items, d.count);
  gxStrListFree(&d.names);
  return result;
}
