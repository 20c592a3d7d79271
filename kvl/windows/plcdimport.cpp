// The disc import: a modeless dialog that looks the disc in the chosen
// drive up through every disc source of the media manager (in the user's
// order, each one on or off), then lists the disc's own files, and hands
// the playlist picked to the import as playlist text.
#include "windows/plcdimport.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "data/mmbind.h"
#include "data/plcommands.h"
#include "data/plfile.h"
#include "gxmemman/pool.h"
#include "gxmemman/strings.h"
#include "gxwin/dlgdraw.h"
#include "gxwin/dlgitems.h"
#include "gxwin/dlgres.h"
#include "kvos/cdaccess.h"
#include "kvos/utf.h"
#include "windows/plimport.h"
#include "windows/winmsg.h"

namespace {

enum : uint32_t {
  kStrListHeadings = 1035,     // the playlists found: title, artist
  kStrDetailHeadings = 1036,   // a playlist's items: number, title, artist
  kStrReadingLengths = 1858,   // "Reading track lengths"
  kStrSearching = 1859,        // "Searching"
  kStrDataDisc = 1869,         // "Data CD"
  kStrEnable = 1831,           // "Enable"
  kStrDisable = 1832,          // "Disable"
  kWarnAsk = 1136,             // the sources' once-only question
};

const char16_t kOrderSection[] = u"bcdmm5\\settings\\CDDVD";
const char16_t kImportSection[] = u"ImportFromCD";

// The details dialog (1207): its list; the source dialog (1208): the list,
// up, down, the use toggle, the source's settings.
enum { kDetailList = 0, kDetailItems = 1 };
// Positions in the items array of the loaded dialog; kSrcItems is the least number of items the
// dialog must have for these indexes to be valid.
enum { kSrcList = 0, kSrcUp = 1, kSrcDown = 2, kSrcToggle = 3, kSrcSettings = 4, kSrcItems = 5 };

// When set, it stands in for the media manager's source list in FetchSources. Its answer is
// treated the same way: the array is freed with vmFree and each source in it is released.
PLDISCSOURCESPROC g_sources = nullptr;

std::u16string Str(uint32_t id) {
  char16_t text[300] = {};
  gxLoadString(gxGetAppRes(), id, text, 300);
  return text;
}

std::u16string Text(const char16_t* s) { return s ? std::u16string(s) : std::u16string(); }

// Cuts the text to fit and always ends it with a zero: size 4 and "abcdef" give "abc". The size
// must be at least 1, since size - 1 would wrap around at 0.
void Copy(char16_t* to, size_t size, const std::u16string& from) {
  const size_t n = std::min(from.size(), size - 1);
  std::copy(from.begin(), from.begin() + static_cast<ptrdiff_t>(n), to);
  to[n] = 0;
}

// Answers null for a missing state, a missing item array or an index out of range. The helpers
// built on it therefore do nothing once the items are detached, which the clean-up in
// plImportFromCD relies on.
GXGENDIALOGSTR* Item(PLDISCDLGSTR* s, int32_t index) {
  return s && s->items && index >= 0 && index < s->itemCount ? &s->items[index] : nullptr;
}

void Show(PLDISCDLGSTR* s, int32_t index, bool shown) {
  if (GXGENDIALOGSTR* it = Item(s, index)) {
    it->flags = shown ? (it->flags & ~GXDLG_HIDDEN) : (it->flags | GXDLG_HIDDEN);
    it->flags |= GXDLG_CHANGED;
  }
}

// UpdateWindow paints at once. The lookup runs inside a message handler, so a change that was only
// invalidated would wait until messages are handled again.
void Repaint(PLDISCDLGSTR* s) {
  if (s->window && IsWindow(s->window)) {
    InvalidateRect(s->window, nullptr, 0);
    UpdateWindow(s->window);
  }
}

// Handles the messages waiting (all, or at most one).
void Pump(PLDISCDLGSTR* s, bool all) {
  if (!s->window) return;
  // The flag is tested after the dispatch, so one message is handled even when all is false.
  // DiscProc can run from here in the middle of a lookup and change the command, the drive or the
  // window, so callers must read those again afterwards.
  while (gxDispatch(nullptr, 3, 0, s->window) && all) {
  }
}

// The bar runs from 0 to 1000, not in percent; values outside are clamped.
void SetBar(PLDISCDLGSTR* s, int32_t value) {
  if (GXGENDIALOGSTR* it = Item(s, PL_DISC_PROGRESS)) {
    it->value = std::clamp(value, 0, 1000);
    it->flags |= GXDLG_CHANGED;
  }
}

void SetStatusLine(PLDISCDLGSTR* s, const std::u16string& line) {
  s->statusLine = line;
  if (GXGENDIALOGSTR* it = Item(s, PL_DISC_STATUS)) {
    if (it->text && it->textSize > 0) Copy(it->text, size_t(it->textSize), line);
    it->flags |= GXDLG_CHANGED;
  }
}

// The status line: the prefix, the status text and the source's own text.
void ShowStatus(PLDISCDLGSTR* s, const char16_t* text) {
  // Prefix "Searching", status "Data CD" and text "x" give "Searching Data CD: x"; without a text
  // the colon is left out.
  std::u16string line = s->prefix + u" " + s->status;
  if (text && text[0]) line += u": " + std::u16string(text);
  SetStatusLine(s, line);
  Repaint(s);
}

// The list's entries point into rowTexts, and those pointers into the strings of rows. Both layers
// are rebuilt here, so this must be called after every change to rows. The lower limit of -1
// leaves room for "nothing selected"; three rows give the range -1 to 2.
void RefreshList(PLDISCDLGSTR* s) {
  s->rowTexts.clear();
  for (const std::u16string& r : s->rows) s->rowTexts.push_back(r.c_str());
  if (GXGENDIALOGSTR* list = Item(s, PL_DISC_LIST)) {
    list->entries = s->rowTexts.empty() ? nullptr : s->rowTexts.data();
    list->entryCount = static_cast<int32_t>(s->rowTexts.size());
    list->lower = -1;
    list->upper = std::max(0, list->entryCount - 1);
    list->flags |= GXDLG_CHANGED;
  }
}

// The id as text, or an empty string when there is no source, it gives no id or the id cannot be
// written out. Callers take empty to mean that no settings can be kept for the source.
std::u16string SourceId(IBcdMM5CDDVD* source) {
  GUID id{};
  char16_t text[64] = {};
  if (!source || !source->GetID(&id) || !gxUUIDtoString(&id, text, 64)) return {};
  return text;
}

std::u16string LocalSection(const std::u16string& id) { return u"bcdmm5\\settings\\" + id + u"\\local"; }

std::u16string SourceName(IBcdMM5CDDVD* source) {
  char16_t name[MM5_NAME_CCH] = {};
  if (!source || !source->GetName(name) || !name[0]) return u"????";
  // Ends the name even if the source filled the whole buffer without a terminator.
  name[MM5_NAME_CCH - 1] = 0;
  return name;
}

// Answers either a list with a count above 0 or null with a count of 0, so callers need only test
// the pointer. The list goes back through ReleaseSources.
IBcdMM5CDDVD** FetchSources(int32_t* count) {
  *count = 0;
  IBcdMM5CDDVD** list = g_sources ? g_sources(count) : bcdmmGetCDDVDList(count);
  if (!list || *count <= 0) {
    vmFree(list);
    *count = 0;
    return nullptr;
  }
  return list;
}

// Gives back the reference held on each source and then the array itself, so no source pointer
// taken from the list may be used afterwards.
void ReleaseSources(IBcdMM5CDDVD** sources, int32_t count) {
  for (int32_t i = 0; i < count; ++i)
    if (sources[i]) sources[i]->Release();
  vmFree(sources);
}

// The device behind a mount point; any other root as it is.
std::string DeviceOf(const std::u16string& root) {
  std::string path = kvos::ToUtf8(root);
  struct stat st{};
  // A path that cannot be read or is no directory, such as a device node, is taken to name the
  // device itself.
  if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return path;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  std::string device;
  if (FILE* mounts = std::fopen("/proc/self/mounts", "re")) {
    char line[4096];
    while (std::fgets(line, sizeof line, mounts)) {
      char dev[1024] = {}, dir[2048] = {};
      // The scan goes on after a match, so the last mount on the directory wins, which is the one
      // that covers the earlier ones. A directory that is no mount point leaves the device empty.
      // The field widths leave room for the terminators.
      if (std::sscanf(line, "%1023s %2047s", dev, dir) == 2 && path == dir) device = dev;
    }
    std::fclose(mounts);
  }
  return device;
}

}  // namespace

void plSetDiscSourceList(PLDISCSOURCESPROC proc) { g_sources = proc; }

// ---------------------------------------------------------------------------
// The callback the sources call while they work.

void CBcdMM5CDDVDCallback::SetStatus(const char16_t* text) { ShowStatus(state_, text); }

// Despite its name, true means stop: a command other than "running" has arrived, be it stop,
// another drive, OK or cancel. Handling the waiting messages here is what lets the user's clicks
// reach DiscProc during a lookup.
bool CBcdMM5CDDVDCallback::KeepAlive() {
  Show(state_, PL_DISC_STOP, true);
  Pump(state_, true);
  return state_->command != PL_DISC_RUNNING;
}

bool CBcdMM5CDDVDCallback::Ask() {
  const int32_t answer = winWarnOnce(state_->window ? state_->window : state_->owner, kWarnAsk, 1);
  return answer == IDOK || answer == IDYES;
}

// Maps a source's own percentage onto its share of the bar. With a share from 50 to 525, 50
// percent gives 50 + 475 * 50 / 100 = 287. The clamp keeps a percentage below 0 or above 100
// inside the share.
void CBcdMM5CDDVDCallback::SetProgress(int32_t percent) {
  const int64_t span = int64_t(state_->progressEnd) - state_->progressStart;
  int64_t value = state_->progressStart + span * percent / 100;
  value = std::clamp<int64_t>(value, std::min(state_->progressStart, state_->progressEnd),
                              std::max(state_->progressStart, state_->progressEnd));
  SetBar(state_, static_cast<int32_t>(value));
  Pump(state_, false);
}

// ---------------------------------------------------------------------------
// Track times and the audio device.

kvos::CdDisc* plOpenAudioDevice(const std::u16string& driveRoot) {
  // An empty root and a directory with no device mounted on it both answer null. A device that did
  // open must be given back through plCloseAudioDevice.
  if (driveRoot.empty()) return nullptr;
  const std::string device = DeviceOf(driveRoot);
  return device.empty() ? nullptr : kvos::CdOpen(device);
}

void plCloseAudioDevice(kvos::CdDisc* device) { kvos::CdClose(device); }

// Answers the length of each audio track in milliseconds, followed by one extra value, the start
// position. The count leaves that extra value out: three audio tracks give four values and a count
// of 3.
std::vector<int32_t> plDiscTrackTimes(kvos::CdDisc* device, int32_t* count) {
  std::vector<int32_t> times;
  if (count) *count = 0;
  std::vector<kvos::CdTrack> tracks;
  if (!device || !kvos::CdReadTracks(device, &tracks)) return times;
  // Positions count from the disc's start, two seconds (150 sectors)
  // before sector 0; a sector lasts 1/75 s.
  int32_t firstStart = -1;
  for (const kvos::CdTrack& t : tracks) {
    if (!t.audio) continue;
    // A track of 13500 sectors lasts 13500 * 1000 / 75 = 180000 ms, three minutes. The product is
    // formed in 64 bits so that it cannot overflow.
    times.push_back(static_cast<int32_t>(int64_t(t.sectors) * 1000 / 75));
    // Taken once, from the first track in the disc's table, whether that one is audio or not. A
    // start at sector 0 gives 150 * 1000 / 75 = 2000 ms.
    if (firstStart < 0) firstStart = static_cast<int32_t>((int64_t(tracks.front().start) + 150) * 1000 / 75);
  }
  // Without an audio track the answer stays empty, with no start value, and the count stays 0.
  if (times.empty()) return times;
  times.push_back(firstStart);
  if (count) *count = static_cast<int32_t>(times.size()) - 1;
  return times;
}

// ---------------------------------------------------------------------------
// Sources: their order and use.

bool plDiscSourceEnabled(IBcdMM5CDDVD* source) {
  const std::u16string id = SourceId(source);
  // A source without an id has no section to be switched off in, so it counts as on, as does one
  // whose setting was never written.
  return id.empty() || gxGetCfgInt(LocalSection(id).c_str(), u"Enabled", 1) != 0;
}

// Sorts the array in place by the saved order; no references are taken or given back. Sources the
// settings do not name keep their order behind the named ones: A, B, C with C and A saved become
// C, A, B.
void plOrderDiscSources(IBcdMM5CDDVD** sources, int32_t count) {
  if (!sources || count <= 0) return;
  const int32_t saved = gxGetCfgInt(kOrderSection, u"nFilters", 0);
  if (saved <= 0) return;
  std::vector<IBcdMM5CDDVD*> rest(sources, sources + count), ordered;
  std::vector<std::u16string> ids;
  for (IBcdMM5CDDVD* s : rest) ids.push_back(SourceId(s));
  // No more places than sources are read: the rest cannot name any.
  for (int32_t place = 0; place < saved && place < count + 64; ++place) {
    char16_t key[32];
    char16_t wanted[128] = {};
    const std::string k = "filter" + std::to_string(place);
    Copy(key, 32, kvos::ToUtf16(k));
    gxGetCfgString(kOrderSection, key, u"", wanted, 128);
    // The saved number also counts sources without an id, although no key is written for them, so
    // a place can be empty.
    if (!wanted[0]) continue;
    for (size_t i = 0; i < rest.size(); ++i)
      if (!ids[i].empty() && gxCompareStrings(ids[i].c_str(), wanted, TRUE) == 0) {
        // The source moves from one list to the other, and its id goes with it to keep rest and
        // ids in step. A second key with the same id then finds nothing, so no source appears
        // twice.
        ordered.push_back(rest[i]);
        rest.erase(rest.begin() + static_cast<ptrdiff_t>(i));
        ids.erase(ids.begin() + static_cast<ptrdiff_t>(i));
        break;
      }
  }
  // Ordered now holds each source exactly once, count in all, so copying it back fills the array
  // exactly.
  ordered.insert(ordered.end(), rest.begin(), rest.end());
  std::copy(ordered.begin(), ordered.end(), sources);
}

namespace {

// What the source dialog works on. The vectors sources and enabled run in parallel and must be
// changed together. The source pointers are borrowed from the list that plDiscSourcesDialog
// releases at its end.
struct SourcesRun {
  std::vector<IBcdMM5CDDVD*> sources;
  // Char rather than bool, because std::swap needs real elements and vector<bool> has none to
  // give.
  std::vector<char> enabled;
  std::vector<std::u16string> rows;
  std::vector<const char16_t*> rowTexts;
  std::u16string toggleText;
  GXGENDIALOGSTR* items = nullptr;
  int32_t count = 0;
};

// Rebuilds rows, selection and buttons from the run, so every change to the vectors ends with a
// call of this. Any selection outside the list, such as -1, turns all four buttons off.
void SourcesShow(SourcesRun* r, int32_t selected) {
  r->rows.clear();
  r->rowTexts.clear();
  for (size_t i = 0; i < r->sources.size(); ++i)
    r->rows.push_back(SourceName(r->sources[i]) + u"\t" + (r->enabled[i] ? u"\u2713" : u""));
  for (const std::u16string& row : r->rows) r->rowTexts.push_back(row.c_str());
  GXGENDIALOGSTR* it = r->items;
  GXGENDIALOGSTR& list = it[kSrcList];
  list.entries = r->rowTexts.empty() ? nullptr : r->rowTexts.data();
  list.entryCount = static_cast<int32_t>(r->rowTexts.size());
  list.lower = -1;
  list.upper = std::max(0, list.entryCount - 1);
  list.value = selected;
  list.flags |= GXDLG_CHANGED;
  const bool valid = selected >= 0 && selected < list.entryCount;
  auto enable = [](GXGENDIALOGSTR& item, bool on) {
    item.flags = on ? (item.flags & ~GXDLG_DISABLED) : (item.flags | GXDLG_DISABLED);
    item.flags |= GXDLG_CHANGED;
  };
  // The validity test comes first, so no source is asked when nothing is selected.
  enable(it[kSrcSettings], valid && r->sources[size_t(selected)]->HasSettings());
  enable(it[kSrcToggle], valid);
  enable(it[kSrcUp], valid && selected > 0);
  enable(it[kSrcDown], valid && selected + 1 < list.entryCount);
  // The button names what a click would do: a source that is on shows "Disable".
  r->toggleText = Str(valid && r->enabled[size_t(selected)] ? kStrDisable : kStrEnable);
  if (it[kSrcToggle].text && it[kSrcToggle].textSize > 0)
    Copy(it[kSrcToggle].text, size_t(it[kSrcToggle].textSize), r->toggleText);
}

// The run arrives by two ways: inside the notice when an item changed, and directly as lParam with
// a command.
LRESULT SourcesProc(HWND dialog, uint32_t message, WPARAM wParam, LPARAM lParam) {
  SourcesRun* r = nullptr;
  if (message == GXDLG_ITEMCHANGED) {
    const auto* n = reinterpret_cast<const GXDLGNOTIFYSTR*>(lParam);
    r = n ? reinterpret_cast<SourcesRun*>(n->state) : nullptr;
    if (r && static_cast<int32_t>(wParam) == kSrcList) SourcesShow(r, static_cast<int32_t>(r->items[kSrcList].value));
    return 0;
  }
  if (message != WM_COMMAND) return 0;
  r = reinterpret_cast<SourcesRun*>(lParam);
  if (!r) return 0;
  const int32_t control = LOWORD(wParam);
  if (control == 1 || control == 2) return 1;
  const int32_t at = static_cast<int32_t>(r->items[kSrcList].value);
  const int32_t n = static_cast<int32_t>(r->sources.size());
  // With no row selected there is nothing to toggle, move or set up.
  if (at < 0 || at >= n) return 1;
  const size_t i = size_t(at);
  if (control == r->items[kSrcToggle].control || control == r->items[kSrcList].control) {
    // The toggle button, or the list's own toggle notice on a row.
    r->enabled[i] = !r->enabled[i];
    SourcesShow(r, at);
  } else if (control == r->items[kSrcUp].control && at > 0) {
    // Mark and source move together, and the selection follows the moved row: moving row 2 up
    // selects row 1.
    std::swap(r->sources[i], r->sources[i - 1]);
    std::swap(r->enabled[i], r->enabled[i - 1]);
    SourcesShow(r, at - 1);
  } else if (control == r->items[kSrcDown].control && at + 1 < n) {
    std::swap(r->sources[i], r->sources[i + 1]);
    std::swap(r->enabled[i], r->enabled[i + 1]);
    SourcesShow(r, at + 1);
  } else if (control == r->items[kSrcSettings].control && r->sources[i]->HasSettings()) {
    r->sources[i]->ShowSettings(dialog);
  }
  return 1;
}

}  // namespace

int32_t plDiscSourcesDialog(HWND window, PLDISCDLGSTR*) {
  int32_t count = 0;
  IBcdMM5CDDVD** sources = FetchSources(&count);
  if (!sources) return 0;
  plOrderDiscSources(sources, count);
  int32_t n = 0;
  GXGENDIALOGSTR* items = gxLoadDialogData(gxGetAppRes(), PL_DLG_DISC_SOURCES, &n);
  // The fixed item indexes are used without further checks, so a dialog with too few items is
  // turned down here.
  if (!items || n < kSrcItems) {
    gxFreeDialogData(items, n);
    ReleaseSources(sources, count);
    return 0;
  }
  SourcesRun run;
  run.items = items;
  run.count = n;
  for (int32_t i = 0; i < count; ++i) {
    run.sources.push_back(sources[i]);
    // The marks are a copy taken when the dialog opens. Toggling and moving change only the run;
    // the saved order and marks stay as they are unless the dialog is answered with OK.
    run.enabled.push_back(plDiscSourceEnabled(sources[i]));
  }
  int32_t widthsArray[2] = {-30, -6};
  int32_t headingCount = 0;
  const char16_t* const* headings = gxLoadStringArray(gxGetAppRes(), kStrListHeadings, &headingCount);
  // The list shows a source's name and its mark, under the headings of
  // the found list's first column and an empty second.
  static const char16_t* const kEmpty = u"";
  const char16_t* sourceHeadings[2] = {headings && headingCount > 0 ? headings[0] : kEmpty, kEmpty};
  gxListViewSetHeadings(&items[kSrcList], sourceHeadings, widthsArray, 2);
  SourcesShow(&run, count > 0 ? 0 : -1);
  const int32_t ok =
      gxGenDialogBox(gxGetAppRes(), PL_DLG_DISC_SOURCES, window, SourcesProc, items, n, reinterpret_cast<intptr_t>(&run));
  if (ok) {
    int32_t place = 0;
    for (size_t i = 0; i < run.sources.size(); ++i) {
      const std::u16string id = SourceId(run.sources[i]);
      // The place advances only for a source with an id, so the keys have no gaps: with the second
      // of three lacking one, filter0 and filter1 name the first and the third.
      if (id.empty()) continue;
      gxWriteCfgString(kOrderSection, kvos::ToUtf16("filter" + std::to_string(place++)).c_str(), id.c_str());
      gxWriteCfgInt(LocalSection(id).c_str(), u"Enabled", run.enabled[i] ? 1 : 0);
    }
    gxWriteCfgInt(kOrderSection, u"nFilters", static_cast<int32_t>(run.sources.size()));
  }
  // The list's texts go with the run.
  items[kSrcList].entries = nullptr;
  // The texts are owned by the run's vectors, not by the dialog data, so the item is emptied
  // before that data is freed.
  items[kSrcList].entryCount = 0;
  gxFreeDialogData(items, n);
  ReleaseSources(sources, count);
  return ok ? 1 : 0;
}

// ---------------------------------------------------------------------------
// The lookup.

void plAddDiscPlaylist(PLDISCDLGSTR* state, MMPLAYLISTSTR* record) {
  // A null record is passed over, so callers may hand in a result without testing it first. Any
  // other record belongs to the state from here on and is freed by plFreeDiscPlaylists.
  if (!state || !record) return;
  // Found and rows grow together, so a row number in the list is also the index of its playlist.
  state->found.push_back(record);
  state->rows.push_back(Text(record->title) + u"\t" + Text(record->artist));
  RefreshList(state);
  // Only a missing or impossible selection is replaced. The first playlist found turns -1 into 0,
  // and later ones leave the user's choice alone.
  if (GXGENDIALOGSTR* list = Item(state, PL_DISC_LIST))
    if (list->value < 0 || list->value >= list->entryCount) list->value = list->entryCount - 1;
}

// Frees the records and empties the list as well, so no row is left that stands for a freed
// playlist.
void plFreeDiscPlaylists(PLDISCDLGSTR* state) {
  if (!state) return;
  for (MMPLAYLISTSTR* p : state->found) bcdmmFreePlaylist(p);
  state->found.clear();
  state->rows.clear();
  RefreshList(state);
  if (GXGENDIALOGSTR* list = Item(state, PL_DISC_LIST)) list->value = -1;
}

void plScanDisc(PLDISCDLGSTR* state, const std::u16string& driveRoot) {
  if (!state) return;
  // While this is set, DiscProc only notes a command that calls for a new lookup. Messages are
  // handled during the lookup, and without the flag a second one would start inside the first.
  state->scanning = true;
  // 1. The status, the bar and the list made ready.
  state->status = Str(kStrReadingLengths);
  ShowStatus(state, nullptr);
  state->progressStart = 0;
  state->progressEnd = 1000;
  SetBar(state, 0);
  Show(state, PL_DISC_STATUS, true);
  Show(state, PL_DISC_PROGRESS, true);
  Show(state, PL_DISC_REFRESH, false);
  // Only the rows are cleared here, not the playlists found. Before a repeated lookup
  // plFreeDiscPlaylists must have run, or rows and playlists would no longer match.
  state->rows.clear();
  RefreshList(state);
  // 2. and 3. The track times; a drive that does not open is not looked up.
  std::vector<int32_t> times;
  int32_t tracks = 0;
  bool opened = false;
  if (kvos::CdDisc* device = plOpenAudioDevice(driveRoot)) {
    opened = true;
    times = plDiscTrackTimes(device, &tracks);
    // The device is closed again before the first source runs; the sources get only the drive root
    // and the times.
    plCloseAudioDevice(device);
    SetBar(state, 50);
  }
  // 4. Each source in the saved order, then the disc's files.
  int32_t n = 0;
  // When the drive did not open or there are no sources, the whole block is skipped, the disc's
  // own files included.
  IBcdMM5CDDVD** sources = opened ? FetchSources(&n) : nullptr;
  if (sources) {
    plOrderDiscSources(sources, n);
    CBcdMM5CDDVDCallback callback(state);
    // A disc without audio tracks passes null and a count of 0.
    const int32_t* timeArray = times.empty() ? nullptr : times.data();
    // One pass more than there are sources: the last, p == n, lists the disc's own files.
    // KeepAlive runs before each pass, so a waiting command ends the loop there.
    for (int32_t p = 0; p <= n && !callback.KeepAlive(); ++p) {
      // The times took the first 50 of 1000; the other 950 are shared evenly. With three sources
      // the four shares start at 50, 287, 525 and 762, and the last ends at 1000.
      state->progressStart = 50 + static_cast<int32_t>(int64_t(950) * p / (n + 1));
      state->progressEnd = 50 + static_cast<int32_t>(int64_t(950) * (p + 1) / (n + 1));
      SetBar(state, state->progressStart);
      if (p == n) {
        state->status = Str(kStrDataDisc);
        ShowStatus(state, nullptr);
        plAddDiscPlaylist(state, plBuildFolderPlaylist(driveRoot.c_str(), timeArray, tracks, &callback));
      } else if (plDiscSourceEnabled(sources[p])) {
        state->status = SourceName(sources[p]);
        callback.SetStatus(u"");
        IBcdMM5PlaylistList* list = sources[p]->GetPlaylists(driveRoot.c_str(), timeArray, tracks, &callback);
        const int32_t found = list ? list->GetCount() : 0;
        for (int32_t i = 0; i < found; ++i) {
          IBcdMM5Playlist* playlist = list->GetPlaylist(i);
          if (!playlist) continue;
          // The record is built from the source's playlist object, which is released whether or
          // not that worked; only the record is kept.
          if (MMPLAYLISTSTR* record = bcdmmGetPlaylist(playlist)) {
            bcdmmCalcPlaylist(record);
            plAddDiscPlaylist(state, record);
          }
          playlist->Release();
        }
        if (list) list->Release();
      }
      // A stopped source lets the next one run.
      if (state->command == PL_DISC_STOP_SOURCE) state->command = PL_DISC_RUNNING;
      // The bar moves to the end of the share even when the source was switched off or stopped
      // early.
      SetBar(state, state->progressEnd);
      Show(state, PL_DISC_STOP, false);
    }
    ReleaseSources(sources, n);
  }
  // 5. Back to rest.
  state->status.clear();
  SetStatusLine(state, u"");
  Show(state, PL_DISC_PROGRESS, false);
  Show(state, PL_DISC_STATUS, false);
  Show(state, PL_DISC_REFRESH, true);
  Repaint(state);
  state->scanning = false;
}

// ---------------------------------------------------------------------------
// The dialog.

namespace {

// Commands 3 and 5: the source dialog first (5), then a fresh lookup on
// the drive now chosen.
void LookAgain(PLDISCDLGSTR* s) {
  // A loop, because the user can choose another drive or ask again while the lookup below runs. It
  // ends once a lookup finishes without such a command, or with OK or cancel.
  while (s->command == PL_DISC_AGAIN || s->command == PL_DISC_SOURCE_DIALOG) {
    if (s->command == PL_DISC_SOURCE_DIALOG) plDiscSourcesDialog(s->window, s);
    // Reset before the lookup: left set, it would make the first KeepAlive stop it at once, and
    // resetting afterwards would lose a command given meanwhile.
    s->command = PL_DISC_RUNNING;
    plFreeDiscPlaylists(s);
    plScanDisc(s, s->driveRoot);
  }
}

// The details of a playlist found (dialog 1207): one row per item.
void ShowDetails(PLDISCDLGSTR* s) {
  const GXGENDIALOGSTR* list = Item(s, PL_DISC_LIST);
  // No row selected, or a row without a playlist, opens nothing.
  if (!list || list->value < 0 || list->value >= static_cast<int64_t>(s->found.size())) return;
  MMPLAYLISTSTR* record = s->found[size_t(list->value)];
  int32_t n = 0;
  GXGENDIALOGSTR* items = gxLoadDialogData(gxGetAppRes(), PL_DLG_DISC_DETAILS, &n);
  if (!items || n < kDetailItems) {
    gxFreeDialogData(items, n);
    return;
  }
  std::vector<std::u16string> rows;
  const int32_t count = std::max(0, record->count);
  for (int32_t i = 0; i < count; ++i) {
    MMITEMSTR* item = bcdmmGetPlaylistItem(record, i);
    if (!item) break;
    // The items stay with their playlist.
    rows.push_back(kvos::ToUtf16(std::to_string(i + 1)) + u"\t" + Text(item->title) + u"\t" + Text(item->artist));
  }
  std::vector<const char16_t*> texts;
  // The pointers are taken only after the last row is in, since a growing vector moves its strings
  // and would leave earlier pointers dangling.
  for (const std::u16string& r : rows) texts.push_back(r.c_str());
  int32_t headingCount = 0;
  const char16_t* const* headings = gxLoadStringArray(gxGetAppRes(), kStrDetailHeadings, &headingCount);
  static const int32_t kWidths[3] = {-4, -30, -24};
  if (headings && headingCount >= 3) gxListViewSetHeadings(&items[kDetailList], headings, kWidths, 3);
  items[kDetailList].entries = texts.empty() ? nullptr : texts.data();
  items[kDetailList].entryCount = static_cast<int32_t>(texts.size());
  items[kDetailList].lower = -1;
  items[kDetailList].upper = std::max(0, items[kDetailList].entryCount - 1);
  items[kDetailList].value = -1;
  gxGenDialogBox(gxGetAppRes(), PL_DLG_DISC_DETAILS, s->window, nullptr, items, n, 0);
  items[kDetailList].entries = nullptr;
  items[kDetailList].entryCount = 0;
  gxFreeDialogData(items, n);
}

// As in SourcesProc, the state comes inside the notice for a changed item and as lParam for the
// other messages.
LRESULT DiscProc(HWND dialog, uint32_t message, WPARAM wParam, LPARAM lParam) {
  PLDISCDLGSTR* s = nullptr;
  if (message == GXDLG_ITEMCHANGED) {
    const auto* n = reinterpret_cast<const GXDLGNOTIFYSTR*>(lParam);
    s = n ? reinterpret_cast<PLDISCDLGSTR*>(n->state) : nullptr;
    if (!s || static_cast<int32_t>(wParam) != PL_DISC_DRIVE) return 0;
    // Another drive: the entry chosen, or the text typed.
    const GXGENDIALOGSTR& drive = s->items[PL_DISC_DRIVE];
    // A chosen entry comes before typed text; with neither, the drive stays as it was.
    if (drive.value >= 0 && drive.value < static_cast<int64_t>(s->roots.size()))
      s->driveRoot = s->roots[size_t(drive.value)];
    else if (drive.text && drive.text[0])
      s->driveRoot = drive.text;
    s->command = PL_DISC_AGAIN;
    // During a lookup the command alone is enough: KeepAlive reports it, the lookup ends, and the
    // LookAgain that follows starts on the new drive.
    if (!s->scanning) LookAgain(s);
    return 0;
  }
  s = reinterpret_cast<PLDISCDLGSTR*>(lParam);
  if (!s) return 0;
  switch (message) {
    case GXDLG_SHOWN:
      // A lookup runs as soon as the dialog is there.
      s->window = dialog;
      // Both calls run inside this message, with further messages handled through Pump. The window
      // must be set before them, because Pump and Repaint do nothing without it.
      plScanDisc(s, s->driveRoot);
      LookAgain(s);
      return 0;
    case GXDLG_CLOSING:
      // Closed without an answer: cancelled.
      if (s->command == PL_DISC_RUNNING || s->command > PL_DISC_CANCEL) s->command = PL_DISC_CANCEL;
      // The null window ends the message loop in plImportFromCD and keeps it from ending a dialog
      // that is already closed.
      s->window = nullptr;
      return 0;
    case WM_COMMAND: {
      const int32_t control = LOWORD(wParam);
      if (control == 1) {
        // The selected row is noted now, while the dialog's items are in use; -1 for no selection
        // later leads to no import.
        s->chosen = static_cast<int32_t>(s->items[PL_DISC_LIST].value);
        s->command = PL_DISC_OK;
        return 1;
      }
      if (control == 2) {
        // During a lookup this also makes KeepAlive answer true, so no further source is started.
        s->command = PL_DISC_CANCEL;
        return 1;
      }
      // The buttons are told apart by the control numbers in the loaded items and turned into
      // commands; anything else gives -1 and may be the list itself.
      const int32_t c = control == s->items[PL_DISC_SOURCES].control   ? PL_DISC_SOURCE_DIALOG
                        : control == s->items[PL_DISC_STOP].control    ? PL_DISC_STOP_SOURCE
                        : control == s->items[PL_DISC_REFRESH].control ? PL_DISC_AGAIN
                                                                       : -1;
      if (c >= 0) {
        s->command = c;
        if (!s->scanning) LookAgain(s);
      } else if (control == s->items[PL_DISC_LIST].control) {
        // A row activated: what the playlist holds.
        ShowDetails(s);
      }
      return 0;
    }
    default:
      return 0;
  }
}

}  // namespace

int32_t plImportFromCD(HWND window, PLIMPORTREQSTR* request) {
  if (!request) return PL_IMPORT_NONE;
  // 1. The drives, and the one used last.
  PLDISCDLGSTR state;
  state.owner = window;
  state.roots = plDiscDriveRoots();
  // Without a drive no dialog opens and the owner window is never disabled.
  if (state.roots.empty()) return PL_IMPORT_NONE;
  char16_t last[261] = {};
  gxGetCfgString(kImportSection, u"CDDrive", u"", last, 261);
  // The first drive stands when the remembered one is not among those present.
  int32_t drive = 0;
  for (size_t i = 0; i < state.roots.size(); ++i)
    if (gxCompareStrings(state.roots[i].c_str(), last, TRUE) == 0) {
      drive = static_cast<int32_t>(i);
      break;
    }
  state.driveRoot = state.roots[size_t(drive)];
  // These pointers lead into the strings of roots, so roots must not change while the dialog uses
  // them.
  for (const std::u16string& r : state.roots) state.rootTexts.push_back(r.c_str());
  state.prefix = Str(kStrSearching);
  // 2. The dialog, modeless over a disabled owner.
  int32_t n = 0;
  GXGENDIALOGSTR* items = gxLoadDialogData(gxGetAppRes(), PL_DLG_DISC, &n);
  if (!items || n < PL_DISC_ITEMS) {
    gxFreeDialogData(items, n);
    return PL_IMPORT_NONE;
  }
  state.items = items;
  state.itemCount = n;
  GXGENDIALOGSTR& driveItem = items[PL_DISC_DRIVE];
  driveItem.entries = state.rootTexts.data();
  driveItem.entryCount = static_cast<int32_t>(state.rootTexts.size());
  driveItem.lower = 0;
  driveItem.upper = driveItem.entryCount - 1;
  driveItem.value = drive;
  items[PL_DISC_LIST].value = -1;
  // The stop button stays hidden until KeepAlive shows it during a lookup.
  Show(&state, PL_DISC_STOP, false);
  int32_t headingCount = 0;
  const char16_t* const* headings = gxLoadStringArray(gxGetAppRes(), kStrListHeadings, &headingCount);
  static const int32_t kWidths[2] = {-30, -24};
  if (headings && headingCount >= 2) gxListViewSetHeadings(&items[PL_DISC_LIST], headings, kWidths, 2);
  // From here to the end there must be no early return: the owner is enabled again only in the
  // last step.
  if (window) EnableWindow(window, 0);
  // 3. The lookup runs as the dialog opens; then the dialog's messages
  // until it is answered.
  const HWND dialog =
      gxGenCreateDialog(gxGetAppRes(), PL_DLG_DISC, window, DiscProc, items, n, reinterpret_cast<intptr_t>(&state));
  // If the dialog could not be created, the command stays "running", no playlist is taken, and
  // control falls through to the clean-up.
  if (dialog) {
    // Headless, with nobody left to answer, the loop would only wait.
    while (state.command == PL_DISC_RUNNING && state.window && !gxDialogAnsweredByDefault(PL_DLG_DISC)) {
      // A dispatch that answers 0 ends the loop; if no command was given by then, the selected
      // playlist is taken below.
      if (!gxDispatch(dialog, 1, 0, dialog)) break;
      LookAgain(&state);
    }
    // Nobody there to answer: the dialog takes its default button, OK,
    // with the playlist selected.
    if (state.command == PL_DISC_RUNNING) {
      state.chosen = static_cast<int32_t>(items[PL_DISC_LIST].value);
      state.command = PL_DISC_OK;
    }
    // The window is still set only if the dialog has not closed itself, so it is not ended twice.
    if (state.window) gxGenEndDialog(dialog, state.command == PL_DISC_OK ? 1 : 0);
  }
  // 4. The playlist chosen, as playlist text.
  int32_t result = PL_IMPORT_NONE;
  // The range test also covers OK without a selection (-1) and OK before anything was found.
  if (state.command == PL_DISC_OK && state.chosen >= 0 && state.chosen < static_cast<int32_t>(state.found.size())) {
    if (plPlaylistToTempFile(nullptr, state.found[size_t(state.chosen)], nullptr, request->playlistFile))
      result = PL_IMPORT_DONE;
    // The drive is remembered after any valid choice, even if the playlist file could not be
    // written; cancelling keeps the old one.
    gxWriteCfgString(kImportSection, u"CDDrive", state.driveRoot.c_str());
  }
  // 5. Everything found, the drives and the dialog's data let go.
  state.items = nullptr;
  // The items were detached just before, so this frees the records and clears the vectors without
  // touching the dialog's items.
  plFreeDiscPlaylists(&state);
  items[PL_DISC_LIST].entries = nullptr;
  items[PL_DISC_LIST].entryCount = 0;
  driveItem.entries = nullptr;
  driveItem.entryCount = 0;
  gxFreeDialogData(items, n);
  if (window) EnableWindow(window, 1);
  return result;
}
