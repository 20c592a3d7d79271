// The playlist dialogs: the playlist chooser (also the Playlist Manager),
// which shows the document's playlists and the playlist database in one
// tree, and the playlist editor, which edits one playlist's header values
// and rows. Both work on copies: the document's playlists change only when
// a dialog ends with a result that keeps them, and the database file is
// written again only when its list changed.
#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "data/datetexts.h"
#include "data/mmbind.h"
#include "data/playlist.h"
#include "data/plcommands.h"
#include "data/plfile.h"
#include "designs/playlistbind.h"
#include "doc/designrows.h"
#include "doc/document.h"
#include "doc/frameservices.h"
#include "doc/layoutset.h"
#include "doc/view.h"
#include "gxmemman/findfile.h"
#include "gxmemman/strings.h"
#include "gxwin/dlgdraw.h"
#include "gxwin/dlgentries.h"
#include "gxwin/dlgfocus.h"
#include "gxwin/drivebrowse.h"
#include "gxwin/filedlg.h"
#include "gxwin/dlgitems.h"
#include "gxwin/gdi.h"
#include "gxwin/dlglayout.h"
#include "gxwin/dlgres.h"
#include "gxwin/dlgsizing.h"
#include "gxwin/dlgtips.h"
#include "gxwin/dlgwindow.h"
#include "gxwin/gxwin.h"
#include "store/datarecords.h"
#include "store/pldb.h"
#include "edit/playlistshow.h"

namespace {

enum : uint32_t {
  kStrDocumentGroup = 1729,   // "Playlists in Document"
  kStrDatabaseGroup = 1730,   // "Playlist Database Selections"
  kStrNoPlaylist = 1830,      // "- No Playlist (General Purpose)"
  kStrNewData = 1855,         // "- New Data Playlist"
  kStrNewAudio = 1854,        // "- New Audio Playlist"
  kStrClose = 1739,           // "&Close"
  kStrNeedsTitleArtist = 1662,
  kStrNeedsTitle = 1825,
  kStrNeedsRows = 1704,
  kStrExportTitle = 1663,     // "Export Playlist"
  kStrEditActive = 1731,      // "Edit Active Playlist"
  kStrEditDatabase = 1732,
  kStrEditDocument = 1733,
  kStrCreateNew = 1734,
  kStrPendingEntry = 1672,    // "You have made changes to this playlist entry. ..."
  kStrPendingTitle = 1673,
};
constexpr uint32_t kStopIcon = 0x10;

// Tree values of the chooser's fixed entries.
enum : int32_t { kValNoPlaylist = -2, kValNewAudio = -3, kValNewData = -4 };

// The chooser's items: the tree, then its seven command buttons.
enum { kChTree = 0, kChCommands = 1, kChCount = 8, kChCancel = 9, kChTitle = 10 };
const int32_t kChooserControls[7] = {11, 14, 12, 13, 27, 17, 15};

// The editor's items (dialog 1127).
enum {
  kEdAudioRow = 0,    // 0-5: row edits of an audio playlist
  kEdDataRow = 6,     // 6-12: row edits of a data playlist
  kEdDataHeader = 13, // 13-15
  kEdAudioHeader = 16,// 16-20
  kEdAudioList = 21,
  kEdDataList = 22,
  kEdTotal = 23,
  kEdPage = 24,
  kEdImport = 38,
  kEdDbTree = 39,    // the database page's tree (control 180)
  kEdDbTitles = 40,  // the database page's row titles (control 181)
  kEdBrowser = 41,   // the folder page's drive and folder browser (control 60)
  kEdFolderRows = 42,// the folder page's row names (control 63)
  kEdIndent = 43,    // the folder page's indent option (control 64)
  kEdCount = 44,
};
constexpr int32_t kFolderPage = 5, kDatabasePage = 7;
constexpr int32_t kAudioRowEdits = 6, kDataRowEdits = 7, kAudioHeaders = 5, kDataHeaders = 3;

std::u16string Load(uint32_t id) {
  char16_t buffer[512] = {};
  gxLoadString(gxGetAppRes(), id, buffer, 512);
  return buffer;
}

std::u16string Decimal(int64_t v) {
  const std::string s = std::to_string(v);
  return std::u16string(s.begin(), s.end());
}

std::u16string DisplayName(const PLAYLISTSTR& p) {
  char16_t buffer[512] = {};
  plDisplayName(&p, buffer, 512);
  return buffer;
}

const char16_t* Value(PLSECTIONSTR* sections, int32_t n, int32_t number) {
  const PLSECTIONSTR* s = plFindSection(sections, n, number);
  return s && s->columnCount == 0 && s->value ? s->value : u"";
}

struct TreeEntry {
  std::u16string text;
  int32_t value;
  int32_t group;  // 0 document, 1 database
  bool heading;
  int32_t picture = 0;  // a playlist's: by its kind
};

// The pictures of audio and data playlists in the chooser's tree.
constexpr int32_t kPictureAudio = 1340, kPictureData = 1343;
int32_t KindPicture(const PLAYLISTSTR& p) {
  return plSectionsKind(p.sections, p.sectionCount) == PL_KIND_DATA ? kPictureData : kPictureAudio;
}

// The state both dialogs share.
struct PLDIALOGSTR {
  VIEWSTR* view = nullptr;
  LAYOUTSETSTR* set = nullptr;
  DOCUMENTSTR* document = nullptr;
  GXPOOL* pool = nullptr;
  PLAYDBSTR db{};
  int32_t databaseEntry = 0;
  int32_t kind = 0;
  std::vector<PLAYLISTSTR> work;  // the document's playlists, as edited
  std::vector<int32_t> map;       // per original playlist: its working index, -1 removed
  int32_t current = -1;
  int32_t databaseChanged = 0;
  int32_t documentChanged = 0;
  int32_t noCancel = 0;
  int32_t page = -1;
  uint32_t titleId = 0;
  // The chooser's tree and its selection.
  std::vector<TreeEntry> tree;
  std::vector<const char16_t*> treeTexts;
  int32_t selected = -1;
  GXGENDIALOGSTR* chooserItems = nullptr;
  int32_t chooserCount = 0;
  int32_t closeLabel = 0;  // Cancel reads "&Close"
  HFONT headingFont = nullptr;  // the 8-point screen font of the tree's headings
  int32_t wantManager = 0;
  // The chooser's window: its client rectangle and its controls' at the
  // start, its starting size (the smallest it may be made) and its size.
  RECT startClient{};
  std::vector<std::pair<int32_t, RECT>> startRects;
  int32_t minWidth = 0, minHeight = 0;
  int32_t width = 0, height = 0;
  // The editor.
  GXGENDIALOGSTR* editorItems = nullptr;
  int32_t row = -1;
  int32_t pending = 0;
  std::vector<std::u16string> rowTexts;
  std::vector<const char16_t*> rowPtrs;
  std::u16string total;
  // The database page: its tree (each audio playlist of the database,
  // then its titles; row -1 the playlist itself) and the row titles.
  struct DbEntry {
    int32_t playlist;
    int32_t row;
  };
  std::vector<DbEntry> dbTree;
  std::vector<std::u16string> dbTreeTexts, titleTexts;
  std::vector<const char16_t*> dbTreePtrs, titlePtrs;
  // The folder page: the last device change seen, whether the drive list
  // was filled and shows every drive, and the names of the rows.
  int32_t deviceChange = 0;
  int32_t drivesFilled = 0;
  int32_t allDrives = 0;
  std::vector<std::u16string> nameTexts;
  std::vector<const char16_t*> namePtrs;
  // The row lists' column headings: "#", then the columns' short names.
  std::vector<std::u16string> headingTexts[2];
  std::vector<const char16_t*> headingPtrs[2];
};

// The row lists' column widths (negative: average characters).
constexpr int32_t kAudioColumnWidths[] = {-6, -20, -30, -30, 60, 140, 60};
constexpr int32_t kDataColumnWidths[] = {-4, -25, -12, -15, -12, 60, 160, 100};

PLAYLISTSTR* Current(PLDIALOGSTR& s) {
  return s.current >= 0 && s.current < static_cast<int32_t>(s.work.size()) ? &s.work[size_t(s.current)] : nullptr;
}

PLSECTIONSTR* Table(PLDIALOGSTR& s) {
  PLAYLISTSTR* p = Current(s);
  return p ? plFirstNonEmptySection(p->sections, p->sectionCount) : nullptr;
}

// The working copy: the document's playlists completed to the default
// sections of their kinds.
bool Prepare(PLDIALOGSTR& s, VIEWSTR* view, LAYOUTSETSTR* set) {
  s.view = view;
  s.set = set;
  s.document = view ? view->document : nullptr;
  if (!s.document || !set) return false;
  s.pool = s.document->pools[DOCPOOL_MAIN];
  const int32_t n = s.document->playlists ? s.document->playlistCount : 0;
  if (n > 0) {
    PLAYLISTSTR* copy = plNormalizePlaylists(s.document, s.pool, s.document->playlists, n);
    if (!copy) return false;
    s.work.assign(copy, copy + n);
    vmFree(copy);
  }
  for (int32_t i = 0; i < n; ++i) s.map.push_back(i);
  return true;
}

void FreeState(PLDIALOGSTR& s) {
  for (PLAYLISTSTR& p : s.work) plClearPlaylist(&p);
  s.work.clear();
  plFreePlaylistArray(s.db.playlists, s.db.count);
  s.db.playlists = nullptr;
  s.db.count = 0;
}

// The document's playlists replaced by the working copy; the design rows
// follow their playlists, and rows whose playlist went show playlist 0,
// marked changed.
bool ApplyWorkingCopy(PLDIALOGSTR& s) {
  DOCUMENTSTR* d = s.document;
  PLAYLISTSTR* array = nullptr;
  if (!s.work.empty()) {
    array = static_cast<PLAYLISTSTR*>(vpAlloc(s.pool, uint32_t(s.work.size() * sizeof(PLAYLISTSTR))));
    if (!array) return false;
    std::copy(s.work.begin(), s.work.end(), array);
  }
  plFreePlaylistArray(d->playlists, d->playlistCount);
  d->playlists = array;
  d->playlistCount = static_cast<int32_t>(s.work.size());
  s.work.clear();
  for (int32_t l = 0; l < s.set->layoutCount && l < LAYOUTSET_MAX_LAYOUTS; ++l)
    for (int32_t b = 0; s.set->blocks[l] && b < LAYOUT_MAX_BLOCKS; ++b) {
      BLOCKSTR& block = s.set->blocks[l][b];
      for (int32_t r = 0; block.rows && r < block.designCount; ++r) {
        LABELDESIGNSTR& row = block.rows[r];
        if (row.playlist < 0 || row.playlist >= static_cast<int32_t>(s.map.size())) continue;
        const int32_t now = s.map[size_t(row.playlist)];
        if (now >= 0) {
          row.playlist = now;
        } else {
          row.playlist = 0;
          row.flags = static_cast<uint16_t>(row.flags | 0x0004u);
        }
      }
    }
  // Every playlist keeps its place from now on.
  s.map.clear();
  for (int32_t i = 0; i < d->playlistCount; ++i) s.map.push_back(i);
  return true;
}

// ---------------------------------------------------------------------------
// The editor.

int32_t RowEditFirst(const PLDIALOGSTR& s) { return s.kind == PL_KIND_DATA ? kEdDataRow : kEdAudioRow; }
int32_t RowEditCount(const PLDIALOGSTR& s) { return s.kind == PL_KIND_DATA ? kDataRowEdits : kAudioRowEdits; }
int32_t ListItem(const PLDIALOGSTR& s) { return s.kind == PL_KIND_DATA ? kEdDataList : kEdAudioList; }
int32_t HeaderFirst(const PLDIALOGSTR& s) { return s.kind == PL_KIND_DATA ? kEdDataHeader : kEdAudioHeader; }
int32_t HeaderCount(const PLDIALOGSTR& s) { return s.kind == PL_KIND_DATA ? kDataHeaders : kAudioHeaders; }

// The column field of each row edit: the dialog's column list without the
// row number.
std::vector<int32_t> EditColumns(const PLDIALOGSTR& s) {
  int32_t n = 0;
  const uint16_t* words = plDialogColumnList(s.kind, &n);
  std::vector<int32_t> out;
  for (int32_t i = 0; words && i < n; ++i)
    if (words[i] != 0) out.push_back(words[i]);
  out.resize(size_t(RowEditCount(s)), -1);
  return out;
}

std::vector<int32_t> HeaderFields(const PLDIALOGSTR& s) {
  int32_t n = 0;
  const uint16_t* words = plDialogFieldList(s.kind, &n);
  std::vector<int32_t> out;
  for (int32_t i = 0; words && i < n && words[i] != 0xFFFF; ++i) out.push_back(words[i]);
  out.resize(size_t(HeaderCount(s)), -1);
  return out;
}

std::u16string RowValue(const PLSECTIONSTR* table, int32_t row, int32_t number) {
  if (!table || row < 0 || row >= table->rowCount) return u"";
  const int32_t column = plFindColumnNoCase(number, table);
  const PLROWSTR& r = table->rows[row];
  return column >= 0 && column < r.count && r.values[column] ? r.values[column] : u"";
}

void SetText(GXGENDIALOGSTR& item, const std::u16string& text) {
  if (!item.text || item.textSize <= 0) return;
  const size_t n = std::min(text.size(), size_t(item.textSize - 1));
  std::copy(text.begin(), text.begin() + long(n), item.text);
  item.text[n] = 0;
  item.flags |= GXDLG_CHANGED;
}

std::u16string Text(const GXGENDIALOGSTR& item) { return item.text ? item.text : u""; }

// The play time of a row's text: ":s" or "m:s" after blanks; -1 otherwise.
int64_t Seconds(const std::u16string& t) {
  size_t at = 0;
  while (at < t.size() && (t[at] == u' ' || t[at] == u'\t')) ++at;
  int64_t minutes = 0, seconds = 0;
  bool any = false;
  while (at < t.size() && t[at] >= u'0' && t[at] <= u'9' && minutes < 1000000) {
    minutes = minutes * 10 + (t[at++] - u'0');
    any = true;
  }
  (void)any;
  if (at >= t.size() || t[at] != u':') return -1;
  ++at;
  bool digits = false;
  while (at < t.size() && t[at] >= u'0' && t[at] <= u'9' && seconds < 1000000) {
    seconds = seconds * 10 + (t[at++] - u'0');
    digits = true;
  }
  if (!digits) return -1;
  return minutes * 60 + seconds;
}

// The totals: data playlists the sum of the sizes (the digits of each
// row's size), audio playlists the row count and the play time summed
// over the rows whose play time reads ":s" or "m:s".
void RefreshTotals(PLDIALOGSTR& s) {
  const PLSECTIONSTR* table = Table(s);
  if (!table || !s.editorItems) return;
  constexpr int32_t kSizeOrTime = 9;
  if (s.kind == PL_KIND_DATA) {
    uint64_t sum = 0;
    for (int32_t r = 0; r < table->rowCount; ++r) {
      const std::u16string size = RowValue(table, r, kSizeOrTime);
      uint64_t v = 0;
      for (char16_t c : size)
        if (c >= u'0' && c <= u'9' && v < (uint64_t(1) << 56)) v = v * 10 + uint64_t(c - u'0');
      sum += v;
    }
    char16_t text[128] = {};
    plSizeText(sum, text, 128);
    s.total = text;
  } else {
    int64_t seconds = 0;
    for (int32_t r = 0; r < table->rowCount; ++r) {
      const int64_t v = Seconds(RowValue(table, r, kSizeOrTime));
      if (v > 0) seconds += v;
    }
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%d  %lld:%02lld", table->rowCount, static_cast<long long>(seconds / 60),
                  static_cast<long long>(seconds % 60));
    const std::string t = buffer;
    s.total.assign(t.begin(), t.end());
  }
  SetText(s.editorItems[kEdTotal], s.total);
}

void RefreshList(PLDIALOGSTR& s) {
  const PLSECTIONSTR* table = Table(s);
  s.rowTexts.clear();
  const std::vector<int32_t> columns = EditColumns(s);
  for (int32_t r = 0; table && r < table->rowCount; ++r) {
    std::u16string line;
    for (int32_t c : columns) {
      if (c < 0) continue;
      if (!line.empty()) line += u" | ";
      line += RowValue(table, r, c);
    }
    s.rowTexts.push_back(line);
  }
  s.rowPtrs.clear();
  for (const std::u16string& t : s.rowTexts) s.rowPtrs.push_back(t.c_str());
  GXGENDIALOGSTR& list = s.editorItems[ListItem(s)];
  list.entries = s.rowPtrs.data();
  list.entryCount = static_cast<int32_t>(s.rowPtrs.size());
  list.lower = 0;
  list.upper = std::max(0, list.entryCount - 1);
  list.value = s.row;
  RefreshTotals(s);
}

void ClearEdits(PLDIALOGSTR& s) {
  for (int32_t i = 0; i < RowEditCount(s); ++i) SetText(s.editorItems[RowEditFirst(s) + i], u"");
  s.row = -1;
  s.pending = 0;
  s.editorItems[ListItem(s)].value = -1;
}

bool EditsHoldText(PLDIALOGSTR& s) {
  for (int32_t i = 0; i < RowEditCount(s); ++i)
    if (!Text(s.editorItems[RowEditFirst(s) + i]).empty()) return true;
  return false;
}

// The edits as a new row before the current row (appended without one).
bool AddRow(PLDIALOGSTR& s) {
  PLSECTIONSTR* table = Table(s);
  if (!table || !EditsHoldText(s)) return false;
  PLROWSTR* row = plInsertRow(s.pool, table, s.row);
  if (!row) return false;
  const std::vector<int32_t> columns = EditColumns(s);
  for (int32_t i = 0; i < RowEditCount(s); ++i)
    if (columns[size_t(i)] >= 0)
      plSetRowValue(s.pool, table, row, columns[size_t(i)], Text(s.editorItems[RowEditFirst(s) + i]).c_str());
  s.pending = 0;
  return true;
}

void ShowRow(PLDIALOGSTR& s, int32_t row) {
  const PLSECTIONSTR* table = Table(s);
  if (!table || row < 0 || row >= table->rowCount) {
    s.row = -1;
    return;
  }
  const std::vector<int32_t> columns = EditColumns(s);
  for (int32_t i = 0; i < RowEditCount(s); ++i)
    SetText(s.editorItems[RowEditFirst(s) + i], columns[size_t(i)] >= 0 ? RowValue(table, row, columns[size_t(i)]) : u"");
  s.row = row;
  s.pending = 0;
}

void Replace(PLDIALOGSTR& s) {
  PLSECTIONSTR* table = Table(s);
  if (!table) return;
  if (s.row < 0 || s.row >= table->rowCount) {
    AddRow(s);
    RefreshList(s);
    return;
  }
  const int32_t at = s.row;
  plDeleteRow(table, at);
  s.row = at < table->rowCount ? at : -1;
  AddRow(s);
  // The selection moves on to the next row.
  const int32_t next = at + 1 < table->rowCount ? at + 1 : -1;
  if (next >= 0) ShowRow(s, next);
  else ClearEdits(s);
  RefreshList(s);
}

// Asked before the pending edits are dropped: 1 go on (added or not), 0 stop.
int32_t OfferPending(PLDIALOGSTR& s, HWND dialog) {
  if (!s.pending) return 1;
  const int32_t answer = gxMessageBoxHelp(dialog, GXMAKEINTRESOURCE(kStrPendingEntry),
                                          GXMAKEINTRESOURCE(kStrPendingTitle), MB_YESNOCANCEL, 0);
  if (answer == IDCANCEL) return 0;
  if (answer == IDYES) {
    if (s.row >= 0) Replace(s);
    else AddRow(s);
  }
  s.pending = 0;
  return 1;
}

void FillHeaders(PLDIALOGSTR& s) {
  PLAYLISTSTR* p = Current(s);
  const std::vector<int32_t> fields = HeaderFields(s);
  for (int32_t i = 0; i < HeaderCount(s); ++i)
    SetText(s.editorItems[HeaderFirst(s) + i], p && fields[size_t(i)] >= 0 ? Value(p->sections, p->sectionCount, fields[size_t(i)]) : u"");
  s.pending = 0;
}

// The header edits into the playlist, and section 1 its kind.
void WriteHeaders(PLDIALOGSTR& s) {
  PLAYLISTSTR* p = Current(s);
  if (!p || !s.editorItems) return;
  const std::vector<int32_t> fields = HeaderFields(s);
  for (int32_t i = 0; i < HeaderCount(s); ++i) {
    if (fields[size_t(i)] < 0) continue;
    PLSECTIONSTR* section = plFindOrAddSection(s.pool, &p->sections, &p->sectionCount, fields[size_t(i)], s.kind);
    if (section && section->columnCount == 0)
      plSetSectionValue(s.pool, section, Text(s.editorItems[HeaderFirst(s) + i]).c_str());
  }
  PLSECTIONSTR* kind = plFindOrAddSection(s.pool, &p->sections, &p->sectionCount, 1, s.kind);
  if (kind && kind->columnCount == 0) plSetSectionValue(s.pool, kind, Decimal(s.kind).c_str());
}

// The tests a playlist passes before it goes into the database; 0 after
// saying what it lacks.
int32_t CheckForDatabase(HWND window, PLAYLISTSTR* p) {
  const int32_t kind = plSectionsKind(p->sections, p->sectionCount);
  uint32_t problem = 0;
  const std::u16string title = Value(p->sections, p->sectionCount, 3);
  if (kind == PL_KIND_AUDIO && (title.empty() || !*Value(p->sections, p->sectionCount, 4))) problem = kStrNeedsTitleArtist;
  else if (kind != PL_KIND_AUDIO && title.empty()) problem = kStrNeedsTitle;
  const PLSECTIONSTR* table = plFirstNonEmptySection(p->sections, p->sectionCount);
  if (!problem && (!table || table->rowCount < 1)) problem = kStrNeedsRows;
  if (!problem) return 1;
  gxMessageBoxHelp(window, GXMAKEINTRESOURCE(problem), GXMAKEINTRESOURCE(kStrExportTitle), MB_OK | kStopIcon, 0);
  return 0;
}

void ShowDatabasePage(PLDIALOGSTR& s);
void ShowFolderPage(PLDIALOGSTR& s);
void ReadIndentOption(PLDIALOGSTR& s);

// The editor bound to the current playlist: the visible pages, the header
// values, the row list.
void BindEditor(PLDIALOGSTR& s) {
  GXGENDIALOGSTR* it = s.editorItems;
  PLAYLISTSTR* p = Current(s);
  s.kind = p ? plSectionsKind(p->sections, p->sectionCount) : s.kind;
  if (s.kind != PL_KIND_DATA) s.kind = PL_KIND_AUDIO;
  const bool data = s.kind == PL_KIND_DATA;
  for (int32_t i = 0; i < kAudioRowEdits; ++i) it[kEdAudioRow + i].flags = data ? (it[kEdAudioRow + i].flags | GXDLG_HIDDEN) : (it[kEdAudioRow + i].flags & ~GXDLG_HIDDEN);
  for (int32_t i = 0; i < kDataRowEdits; ++i) it[kEdDataRow + i].flags = !data ? (it[kEdDataRow + i].flags | GXDLG_HIDDEN) : (it[kEdDataRow + i].flags & ~GXDLG_HIDDEN);
  for (int32_t i = 0; i < kDataHeaders; ++i) it[kEdDataHeader + i].flags = !data ? (it[kEdDataHeader + i].flags | GXDLG_HIDDEN) : (it[kEdDataHeader + i].flags & ~GXDLG_HIDDEN);
  for (int32_t i = 0; i < kAudioHeaders; ++i) it[kEdAudioHeader + i].flags = data ? (it[kEdAudioHeader + i].flags | GXDLG_HIDDEN) : (it[kEdAudioHeader + i].flags & ~GXDLG_HIDDEN);
  it[kEdAudioList].flags = data ? (it[kEdAudioList].flags | GXDLG_HIDDEN) : (it[kEdAudioList].flags & ~GXDLG_HIDDEN);
  it[kEdDataList].flags = !data ? (it[kEdDataList].flags | GXDLG_HIDDEN) : (it[kEdDataList].flags & ~GXDLG_HIDDEN);
  // The page: one of the kind's own (data 1, 4, 5; audio 0, 3, 7).
  int32_t page = s.page;
  if (data) page = (page == 0 || page == 2 || page < 0) ? 1 : (page == 3 || page == 6) ? 4 : (page == 7 ? 1 : page);
  else page = (page == 1 || page == 2 || page == 5 || page < 0) ? 0 : (page == 4 || page == 6) ? 3 : page;
  s.page = page;
  it[kEdPage].value = page;
  if (data || s.databaseEntry) it[kEdImport].flags |= GXDLG_HIDDEN;
  else it[kEdImport].flags &= ~GXDLG_HIDDEN;
  FillHeaders(s);
  s.row = -1;
  for (int32_t i = 0; i < RowEditCount(s); ++i) SetText(it[RowEditFirst(s) + i], u"");
  RefreshList(s);
  if (s.page == kDatabasePage) ShowDatabasePage(s);
  if (data) ReadIndentOption(s);
  if (s.page == kFolderPage) ShowFolderPage(s);
}

// ---------------------------------------------------------------------------
// The editor's database page (audio playlists).

constexpr int32_t kTitleField = 12;

void ShowList(GXGENDIALOGSTR& list, std::vector<std::u16string>& texts, std::vector<const char16_t*>& ptrs) {
  ptrs.clear();
  for (const std::u16string& t : texts) ptrs.push_back(t.c_str());
  list.entries = ptrs.data();
  list.entryCount = static_cast<int32_t>(ptrs.size());
  list.lower = 0;
  list.upper = std::max(0, list.entryCount - 1);
  if (list.value >= list.entryCount) list.value = -1;
}

// The tree: every audio playlist of the database with its titles that are
// not empty below it.
void BuildDatabaseTree(PLDIALOGSTR& s) {
  s.dbTree.clear();
  s.dbTreeTexts.clear();
  for (int32_t i = 0; i < s.db.count; ++i) {
    PLAYLISTSTR& p = s.db.playlists[i];
    if (plSectionsKind(p.sections, p.sectionCount) != PL_KIND_AUDIO) continue;
    s.dbTree.push_back({i, -1});
    s.dbTreeTexts.push_back(DisplayName(p));
    const PLSECTIONSTR* table = plFirstNonEmptySection(p.sections, p.sectionCount);
    for (int32_t r = 0; table && r < table->rowCount; ++r) {
      const std::u16string title = RowValue(table, r, kTitleField);
      if (title.empty()) continue;
      s.dbTree.push_back({i, r});
      s.dbTreeTexts.push_back(u"  " + title);
    }
  }
  s.editorItems[kEdDbTree].value = -1;
  ShowList(s.editorItems[kEdDbTree], s.dbTreeTexts, s.dbTreePtrs);
  s.db.refresh = 0;
}

// List 181: the title of each row of the playlist being edited.
void RefreshTitles(PLDIALOGSTR& s) {
  if (!s.editorItems) return;
  const PLSECTIONSTR* table = Table(s);
  s.titleTexts.clear();
  for (int32_t r = 0; table && r < table->rowCount; ++r) s.titleTexts.push_back(RowValue(table, r, kTitleField));
  ShowList(s.editorItems[kEdDbTitles], s.titleTexts, s.titlePtrs);
}

// The page shown: the database read when it was not, its tree built again
// when its list changed, the row titles shown.
void ShowDatabasePage(PLDIALOGSTR& s) {
  if (!s.db.loaded) plReadPlaylistDB(&s.db);
  if (s.db.refresh) BuildDatabaseTree(s);
  RefreshTitles(s);
}

// 182 (and a double click on the tree): a selected title is appended to
// the playlist's table as one row; a selected playlist (not for a double
// click) is merged whole into the playlist and the header edits refilled.
void AddFromDatabase(PLDIALOGSTR& s, bool titleOnly) {
  const int64_t at = s.editorItems[kEdDbTree].value;
  if (at < 0 || at >= static_cast<int64_t>(s.dbTree.size())) return;
  const PLDIALOGSTR::DbEntry e = s.dbTree[size_t(at)];
  PLAYLISTSTR* to = Current(s);
  if (!to || e.playlist < 0 || e.playlist >= s.db.count) return;
  PLAYLISTSTR& from = s.db.playlists[e.playlist];
  if (e.row >= 0) {
    const PLSECTIONSTR* fromTable = plFirstNonEmptySection(from.sections, from.sectionCount);
    PLSECTIONSTR* table = Table(s);
    if (!fromTable || !table || e.row >= fromTable->rowCount) return;
    PLSECTIONSTR one = *fromTable;
    one.rows = &fromTable->rows[e.row];
    one.rowCount = 1;
    plMergeTable(s.pool, &one, table);
  } else if (!titleOnly) {
    if (!plMergePlaylist(s.pool, &from, to, 0)) return;
    FillHeaders(s);
  }
  RefreshList(s);
  RefreshTitles(s);
}

// ---------------------------------------------------------------------------
// The editor's folder page (data playlists).

enum : uint32_t {
  kStrFolder = 1645,          // "Folder"
  kStrFile = 1646,            // "File"
  kStrSelectMedia = 1795,     // "Select Media File"
  kStrMediaTypes = 1031,      // the file types when the media manager offers none
  kStrReadTrackInfo = 1804,   // "... Would you like the track information automatically entered?"
  kStrReadTrackTitle = 1805,
};
constexpr uint32_t kDeviceChange = 537;
constexpr int32_t kNameField = 12, kShortField = 13, kTypeField = 10, kDateField = 11, kTimeField = 15,
                  kSizeField = 9, kPathField = 14;
constexpr int32_t kUserFolderMusic = 162;  // "MusicFileDir"
// The file dialog's identity: {C8A57724-74E9-4DD5-8FF0-97FBE394BA71}.
constexpr uint8_t kMediaFileDialogId[16] = {0x24, 0x77, 0xA5, 0xC8, 0xE9, 0x74, 0xD5, 0x4D,
                                            0x8F, 0xF0, 0x97, 0xFB, 0xE3, 0x94, 0xBA, 0x71};

// List 63: the name of each row of the playlist being edited.
void RefreshFolderNames(PLDIALOGSTR& s) {
  if (!s.editorItems) return;
  const PLSECTIONSTR* table = Table(s);
  s.nameTexts.clear();
  for (int32_t r = 0; table && r < table->rowCount; ++r) s.nameTexts.push_back(RowValue(table, r, kNameField));
  ShowList(s.editorItems[kEdFolderRows], s.nameTexts, s.namePtrs);
}

// The browser shows the removable drives (or, after 66, every drive).
void FillDrives(PLDIALOGSTR& s) {
  gxDriveBrowserMessage(&s.editorItems[kEdBrowser], GX_DBM_SHOWDRIVES, 1,
                        reinterpret_cast<LPARAM>(s.allDrives ? nullptr : u"*removable"));
  s.drivesFilled = 1;
}

// The page shown: the removable drives the first time, the row names.
void ShowFolderPage(PLDIALOGSTR& s) {
  if (!s.drivesFilled) FillDrives(s);
  RefreshFolderNames(s);
}

int32_t Separators(const std::u16string& t) {
  return static_cast<int32_t>(std::count_if(t.begin(), t.end(), [](char16_t c) { return c == u'/' || c == u'\\'; }));
}

std::u16string WithoutIndent(const std::u16string& name) {
  const size_t first = name.find_first_not_of(u' ');
  return first == std::u16string::npos ? std::u16string() : name.substr(first);
}

// The indent option: on when some row's name begins with a blank.
void ReadIndentOption(PLDIALOGSTR& s) {
  const PLSECTIONSTR* table = Table(s);
  int32_t on = 0;
  for (int32_t r = 0; table && r < table->rowCount && !on; ++r) {
    const std::u16string name = RowValue(table, r, kNameField);
    on = !name.empty() && name[0] == u' ';
  }
  s.editorItems[kEdIndent].value = on;
}

// The indent option applied to every row of seven values or more: its name
// indented by two blanks per folder its path lies below the shallowest
// path of the list (the folder rows were added from), or not indented.
void ApplyIndent(PLDIALOGSTR& s) {
  PLSECTIONSTR* table = Table(s);
  if (!table) return;
  const bool on = s.editorItems[kEdIndent].value != 0;
  int32_t top = -1;
  for (int32_t r = 0; r < table->rowCount; ++r) {
    if (table->rows[r].count < 7) continue;
    const int32_t depth = Separators(RowValue(table, r, kPathField));
    if (top < 0 || depth < top) top = depth;
  }
  for (int32_t r = 0; r < table->rowCount; ++r) {
    if (table->rows[r].count < 7) continue;
    std::u16string name = WithoutIndent(RowValue(table, r, kNameField));
    if (on) name.insert(0, size_t(2 * (Separators(RowValue(table, r, kPathField)) - top)), u' ');
    plSetRowValue(s.pool, table, &table->rows[r], kNameField, name.c_str());
  }
  RefreshList(s);
  RefreshFolderNames(s);
}

// One row for a file or folder of the browser: its name (indented by two
// blanks per separator below the chosen folder when the option is on), its
// short name (names have no other short form here), its type, its date,
// time and size, and its full path.
bool AddFileRow(PLDIALOGSTR& s, PLSECTIONSTR* table, int32_t at, const std::u16string& below,
                const std::u16string& path) {
  GXFFSTR info{};
  if (!gxGetFileAttrib(path.c_str(), &info)) return false;
  const bool folder = (info.attrib & GX_ATTR_DIRECTORY) != 0;
  std::u16string name = below;
  const size_t slash = name.find_last_of(u"/\\");
  const int32_t depth = Separators(name);
  if (slash != std::u16string::npos) name = name.substr(slash + 1);
  if (name.empty()) name = path;
  if (s.editorItems[kEdIndent].value) name.insert(0, size_t(2 * depth), u' ');
  char16_t type[32] = {}, date[128] = {}, time[32] = {}, size[128] = {};
  gxLoadString(gxGetAppRes(), folder ? kStrFolder : kStrFile, type, 32);
  mrgFormatFileDate(date, 128, info.written.dwLowDateTime, info.written.dwHighDateTime);
  mrgFormatFileTime(time, info.written.dwLowDateTime, info.written.dwHighDateTime);
  if (!folder) plSizeText(info.size, size, 128);
  PLROWSTR* row = plInsertRow(s.pool, table, at);
  if (!row) return false;
  const std::pair<int32_t, std::u16string> values[] = {
      {kNameField, name}, {kShortField, WithoutIndent(name)}, {kTypeField, type}, {kDateField, date},
      {kTimeField, time}, {kSizeField, size},                 {kPathField, path},
  };
  for (const auto& [number, text] : values) plSetRowValue(s.pool, table, row, number, text.c_str());
  return true;
}

// A folder's display name without a trailing drive designation "(X:)".
std::u16string WithoutDrive(std::u16string name) {
  const size_t n = name.size();
  if (n >= 4 && name[n - 4] == u'(' && name[n - 2] == u':' && name[n - 1] == u')' &&
      ((name[n - 3] >= u'A' && name[n - 3] <= u'Z') || (name[n - 3] >= u'a' && name[n - 3] <= u'z'))) {
    name.resize(n - 4);
    while (!name.empty() && name.back() == u' ') name.pop_back();
  }
  return name;
}

// 61: each name selected in the browser becomes a row before the current
// row (or appended); with none selected, the folder itself does.
void AddFromBrowser(PLDIALOGSTR& s) {
  PLSECTIONSTR* table = Table(s);
  GXDRIVESELSTR chosen{};
  if (!table || !gxDriveBrowserMessage(&s.editorItems[kEdBrowser], GX_DBM_GETSELECTION, 0, reinterpret_cast<LPARAM>(&chosen)))
    return;
  const std::u16string folder = chosen.folder;
  int32_t at = s.row >= 0 && s.row < table->rowCount ? s.row : -1;
  int32_t added = 0;
  for (int32_t i = 0; i < chosen.count; ++i) {
    const std::u16string name = chosen.names[i];
    const std::u16string path = folder == u"/" ? u"/" + name : folder + u"/" + name;
    if (AddFileRow(s, table, at, name, path)) {
      ++added;
      if (at >= 0) ++at;
    }
  }
  if (chosen.count == 0 && AddFileRow(s, table, at, folder, folder)) added = 1;
  // The folder's name labels the playlist (header item 14, the volume
  // label of a data playlist).
  constexpr int32_t kLabelItem = 14;
  if (chosen.count > 0 && s.kind == PL_KIND_DATA) SetText(s.editorItems[kLabelItem], WithoutDrive(chosen.displayName));
  gxFreeDriveSelection(&chosen);
  if (s.row >= 0) s.row = at >= 0 ? at : s.row;
  if (added) RefreshList(s);
  RefreshFolderNames(s);
}

// 312: a media file for the file edit of an audio row, its track
// information offered for the other edits.
void SelectMediaFile(PLDIALOGSTR& s, HWND dialog) {
  constexpr int32_t kFileEdit = kEdAudioRow + 5;
  GXSTRLIST types{};
  bcdmmGetMediaItemExts(&types);
  std::vector<const char16_t*> texts;
  for (uint32_t i = 0; i < types.count; ++i) texts.push_back(types.index[i]);
  std::vector<char16_t> file(GX_MAX_PATH, 0);
  gxCopyString(file.data(), Text(s.editorItems[kFileEdit]).c_str(), GX_MAX_PATH);
  GXOPENFILENAME r{};
  r.owner = dialog;
  r.title = kStrSelectMedia;
  r.flags = 18 | GX_OFN_PATHMUSTEXIST;
  if (texts.empty()) r.filter = kStrMediaTypes;
  r.filterTexts = texts.data();
  r.filterCount = static_cast<int32_t>(texts.size());
  r.file = file.data();
  r.fileSize = GX_MAX_PATH;
  std::copy(std::begin(kMediaFileDialogId), std::end(kMediaFileDialogId), r.client);
  appEnterUserFolderCallback(kUserFolderMusic);
  const int32_t ok = gxGetFileNameDialog(&r) == 1 && file[0];
  appLeaveUserFolderCallback(kUserFolderMusic, ok ? file.data() : nullptr);
  gxStrListFree(&types);
  if (!ok) return;
  SetText(s.editorItems[kFileEdit], file.data());
  if (MMITEMSTR* item = bcdmmGetMediaItemFile(-1, file.data())) {
    const auto has = [](const char16_t* t) { return t && t[0]; };
    if ((has(item->title) || has(item->artist)) &&
        gxMessageBoxHelp(dialog, GXMAKEINTRESOURCE(kStrReadTrackInfo), GXMAKEINTRESOURCE(kStrReadTrackTitle),
                         MB_YESNO, 0) == IDYES) {
      const char16_t* values[] = {item->title, item->artist, item->album, item->playtime, item->type};
      for (int32_t i = 0; i < 5; ++i) SetText(s.editorItems[kEdAudioRow + i], values[i] ? values[i] : u"");
    }
    bcdmmFreeMediaItem(item);
  }
  s.pending = 1;
  gxSetGenDlgFocus(s.editorItems, kEdCount, 311);
}

bool IsRowEdit(const PLDIALOGSTR& s, int32_t item) {
  return item >= RowEditFirst(s) && item < RowEditFirst(s) + RowEditCount(s);
}

LRESULT EditorProc(HWND dialog, uint32_t message, WPARAM wParam, LPARAM lParam) {
  PLDIALOGSTR* sp = nullptr;
  if (message == GXDLG_ITEMCHANGED) {
    const auto* n = reinterpret_cast<const GXDLGNOTIFYSTR*>(lParam);
    sp = n ? reinterpret_cast<PLDIALOGSTR*>(n->state) : nullptr;
  } else if (message == WM_COMMAND) {
    sp = reinterpret_cast<PLDIALOGSTR*>(lParam);
  } else if (message == WM_INITDIALOG) {
    // The editor's title says what is edited.
    auto* opening = reinterpret_cast<PLDIALOGSTR*>(lParam);
    if (opening && opening->titleId) SetWindowTextW(dialog, Load(opening->titleId).c_str());
    return 1;
  } else if (message == kDeviceChange) {
    intptr_t state = 0;
    if (gxGetDialogState(dialog, &state)) sp = reinterpret_cast<PLDIALOGSTR*>(state);
  }
  if (!sp || !sp->editorItems) return 0;
  PLDIALOGSTR& s = *sp;
  if (message == kDeviceChange) {
    // A drive came or went: the folder page shows the drives again.
    s.deviceChange = static_cast<int32_t>(wParam);
    if (s.page == kFolderPage) FillDrives(s);
    return 1;
  }
  if (message == GXDLG_ITEMCHANGED) {
    const int32_t item = static_cast<int32_t>(wParam);
    if (IsRowEdit(s, item)) {
      s.pending = 1;
    } else if (item == ListItem(s)) {
      // Another row chosen: a pending entry for the previous row first.
      const int32_t chosen = static_cast<int32_t>(s.editorItems[item].value);
      if (s.pending && s.row >= 0) Replace(s);
      ShowRow(s, chosen);
      s.editorItems[item].value = s.row;
    } else if (item == kEdIndent) {
      ApplyIndent(s);
    } else if (item == kEdPage) {
      s.page = static_cast<int32_t>(s.editorItems[kEdPage].value);
      if (s.page == kDatabasePage) {
        ShowDatabasePage(s);
      } else if (s.page == kFolderPage) {
        ShowFolderPage(s);
      } else {
        RefreshList(s);
        if (s.row < 0) ClearEdits(s);
      }
    }
    return 1;
  }
  const int32_t command = static_cast<int32_t>(wParam & 0xFFFF);
  PLSECTIONSTR* table = Table(s);
  switch (command) {
    case 300: case 47: case 126:
      if (OfferPending(s, dialog)) {
        ClearEdits(s);
        RefreshList(s);
      }
      break;
    case 301: case 48:
      Replace(s);
      break;
    case 302: case 49: {
      const bool append = s.row < 0;
      if (AddRow(s)) {
        ClearEdits(s);
        RefreshList(s);
        if (append && table) s.editorItems[ListItem(s)].value = -1;
      }
      break;
    }
    case 303: case 50: case 129: case 62: case 183:
      if (table && s.row >= 0 && plDeleteRow(table, s.row)) {
        const int32_t next = s.row < table->rowCount ? s.row : -1;
        if (next >= 0) ShowRow(s, next);
        else ClearEdits(s);
        RefreshList(s);
        RefreshTitles(s);
        RefreshFolderNames(s);
      }
      break;
    case 65: case 184:
      // Every row deleted.
      while (table && table->rowCount > 0 && plDeleteRow(table, table->rowCount - 1)) {
      }
      ClearEdits(s);
      RefreshList(s);
      RefreshTitles(s);
      RefreshFolderNames(s);
      break;
    case 61:
      AddFromBrowser(s);
      break;
    case 64:
      ApplyIndent(s);
      break;
    case 66: case 67:
      s.allDrives = command == 66;
      FillDrives(s);
      break;
    case 312:
      SelectMediaFile(s, dialog);
      break;
    case 182:
      AddFromDatabase(s, false);
      break;
    case 180:
      if (HIWORD(wParam) == 14) AddFromDatabase(s, true);
      break;
    case 304: case 305: case 52: case 53: case 131: case 132: {
      if (!table || s.row < 0 || s.row >= table->rowCount) break;
      const bool up = command == (s.kind == PL_KIND_DATA ? 52 : 304);
      const int32_t other = up ? s.row - 1 : s.row + 1;
      if (other < 0 || other >= table->rowCount) break;
      std::swap(table->rows[s.row], table->rows[other]);
      s.row = other;
      RefreshList(s);
      break;
    }
    case 15:
      WriteHeaders(s);
      if (PLAYLISTSTR* p = Current(s)) plPutPlaylistOnClipboard(s.view ? s.view->window : dialog, p);
      break;
    case 16:
      if (PLAYLISTSTR* p = Current(s); p && plTakePlaylistFromClipboard(dialog, s.document, p, s.kind)) BindEditor(s);
      break;
    case 17: {
      if (s.editorItems[kEdImport].flags & (GXDLG_HIDDEN | GXDLG_DISABLED)) break;
      PLIMPORTREQSTR request{};
      request.view = s.view;
      request.pool = s.pool;
      if (plImportPlaylist(dialog, &request, PL_SOURCE_ASK) != PL_IMPORT_DONE) {
        plFreeSections(request.sections, request.count);
        break;
      }
      PLAYLISTSTR imported{request.count, request.sections};
      if (plInsertIntoList(nullptr, &imported, &s.db.playlists, &s.db.count, 1, dialog) >= 0) {
        s.databaseChanged = 1;
        s.db.refresh = 1;
        s.closeLabel = 1;
      }
      if (s.page != 7) {
        PLAYLISTSTR* whole = plNormalizePlaylists(s.document, s.pool, &imported, 1);
        if (whole && Current(s)) {
          plClearPlaylist(Current(s));
          *Current(s) = whole[0];
          vmFree(whole);
          BindEditor(s);
        }
      }
      plClearPlaylist(&imported);
      if (s.page == 7) ShowDatabasePage(s);
      break;
    }
    default:
      break;
  }
  return 1;
}

// Runs the editor on the current playlist; 1 when it ended with OK (or at
// all without a Cancel), the header values then written into it.
// The tips of the editor's buttons and of the chooser's, by control and
// string id.
struct Tip {
  int32_t control;
  uint32_t text;
};
constexpr Tip kEditorTips[] = {
    {15, 1677},  {16, 1678},  {17, 1679},  {182, 1681}, {61, 1681},  {183, 1682}, {62, 1682},
    {184, 1683}, {65, 1683},  {304, 1684}, {52, 1684},  {131, 1684}, {124, 1684}, {148, 1684},
    {305, 1685}, {66, 1736},  {67, 1737},  {105, 1740},
};
constexpr Tip kChooserTips[] = {
    {14, 210}, {27, 3863}, {15, 1680}, {11, 1675}, {13, 1676}, {12, 1714}, {17, 1715},
};

void SetTips(GXGENDIALOGSTR* items, int32_t n, const Tip* tips, size_t count) {
  for (size_t i = 0; i < count; ++i) gxSetGenDlgItemTip(items, n, tips[i].control, tips[i].text);
}

// Both row lists' headings: the row number "#", then the short name of
// each column field, with the kind's widths.
void SetColumnHeadings(PLDIALOGSTR& s, GXGENDIALOGSTR* items) {
  const struct {
    int32_t kind, item;
    const int32_t* widths;
    int32_t count;
  } lists[2] = {{PL_KIND_AUDIO, kEdAudioList, kAudioColumnWidths, int32_t(std::size(kAudioColumnWidths))},
                {PL_KIND_DATA, kEdDataList, kDataColumnWidths, int32_t(std::size(kDataColumnWidths))}};
  for (int32_t k = 0; k < 2; ++k) {
    int32_t n = 0;
    const uint16_t* fields = plDialogColumnList(lists[k].kind, &n);
    std::vector<std::u16string>& texts = s.headingTexts[k];
    texts.clear();
    for (int32_t i = 0; fields && i < n && i < lists[k].count; ++i) {
      const char16_t* name = fields[i] == 0 ? u"#" : plFieldName(lists[k].kind, fields[i], 1);
      texts.push_back(name ? name : u"");
    }
    s.headingPtrs[k].clear();
    for (const std::u16string& t : texts) s.headingPtrs[k].push_back(t.c_str());
    if (!texts.empty())
      gxListViewSetHeadings(&items[lists[k].item], s.headingPtrs[k].data(), lists[k].widths,
                            static_cast<int32_t>(texts.size()));
  }
}

int32_t RunEditor(PLDIALOGSTR& s, HWND owner) {
  int32_t n = 0;
  GXGENDIALOGSTR* items = gxLoadDialogData(gxGetAppRes(), PL_DLG_EDITOR, &n);
  if (!items || n < kEdCount) {
    gxFreeDialogData(items, n);
    return 0;
  }
  SetTips(items, n, kEditorTips, std::size(kEditorTips));
  gxAttachDriveBrowser(&items[kEdBrowser]);
  SetColumnHeadings(s, items);
  gxSetDialogInitHandler(items, n, 1);
  GXGENDIALOGSTR* outer = s.editorItems;
  s.editorItems = items;
  s.drivesFilled = s.allDrives = 0;
  BindEditor(s);
  int32_t result = 0;
  for (int32_t tries = 0; tries < 16; ++tries) {
    const int32_t ok = gxGenDialogBox(gxGetAppRes(), PL_DLG_EDITOR, owner, EditorProc, items, n,
                                      reinterpret_cast<intptr_t>(&s));
    if (!ok && !s.noCancel) break;
    // Every edit box was read into the dialog's items; the pending entry
    // is offered first (Cancel keeps the dialog open).
    if (!OfferPending(s, owner)) {
      if (gxDialogAnsweredByDefault(PL_DLG_EDITOR)) break;
      continue;
    }
    WriteHeaders(s);
    if (s.databaseEntry && !CheckForDatabase(owner, Current(s))) {
      if (gxDialogAnsweredByDefault(PL_DLG_EDITOR)) break;
      continue;
    }
    result = 1;
    break;
  }
  gxFreeDialogData(items, n);
  s.editorItems = outer;
  return result;
}

// ---------------------------------------------------------------------------
// The chooser.

void BuildTree(PLDIALOGSTR& s, int32_t group, int32_t index) {
  s.tree.clear();
  s.tree.push_back({Load(kStrDocumentGroup), 0, 0, true});
  if (group != 1) s.tree.push_back({Load(kStrNoPlaylist), kValNoPlaylist, 0, false});
  for (size_t i = 0; i < s.work.size(); ++i)
    s.tree.push_back({DisplayName(s.work[i]), int32_t(i), 0, false, KindPicture(s.work[i])});
  s.tree.push_back({Load(kStrNewData), kValNewData, 0, false});
  s.tree.push_back({Load(kStrNewAudio), kValNewAudio, 0, false});
  if (s.db.count > 0) {
    s.tree.push_back({Load(kStrDatabaseGroup), 1, 1, true});
    for (int32_t i = 0; i < s.db.count; ++i)
      s.tree.push_back({DisplayName(s.db.playlists[i]), i, 1, false, KindPicture(s.db.playlists[i])});
  }
  s.treeTexts.clear();
  for (const TreeEntry& e : s.tree) s.treeTexts.push_back(e.text.c_str());
  s.selected = -1;
  for (size_t i = 0; i < s.tree.size(); ++i)
    if (!s.tree[i].heading && s.tree[i].group == group && s.tree[i].value == index) s.selected = int32_t(i);
  if (s.selected < 0)
    for (size_t i = 0; i < s.tree.size(); ++i)
      if (s.tree[i].value == kValNoPlaylist) s.selected = int32_t(i);
  if (s.chooserItems) {
    GXGENDIALOGSTR& t = s.chooserItems[kChTree];
    t.entries = s.treeTexts.data();
    t.entryCount = static_cast<int32_t>(s.treeTexts.size());
    t.lower = 0;
    t.upper = std::max(0, t.entryCount - 1);
    t.value = s.selected;
    // The headings and the new-playlist entries are rows of the tree's
    // own; the headings in the small font, the playlists with the
    // picture of their kind.
    gxDlgClearEntryLooks(&t);
    for (size_t i = 0; i < s.tree.size(); ++i) {
      const TreeEntry& e = s.tree[i];
      GXDLGENTRYLOOKS looks{};
      looks.picture = e.heading ? 0 : e.picture;
      if (e.heading || e.value == kValNewAudio || e.value == kValNewData) looks.option = GX_DLGENTRY_OPTION_PLAIN;
      if (e.heading) {
        looks.flags = GX_DLGENTRY_HEADING;
        looks.font = s.headingFont;
      }
      if (looks.picture || looks.option) gxDlgSetEntryLooks(&t, int32_t(i), &looks);
    }
  }
}

const TreeEntry* Selected(const PLDIALOGSTR& s) {
  return s.selected >= 0 && s.selected < static_cast<int32_t>(s.tree.size()) ? &s.tree[size_t(s.selected)] : nullptr;
}

void CommandStates(PLDIALOGSTR& s) {
  GXGENDIALOGSTR* it = s.chooserItems;
  if (!it) return;
  bool off[8] = {};
  const TreeEntry* e = Selected(s);
  if (!e || e->heading) {
    for (int32_t i = 1; i <= 7; ++i) off[i] = true;
  } else if (e->group == 1) {
    off[7] = true;
  } else if (e->value == kValNoPlaylist) {
    off[2] = off[3] = off[4] = off[7] = true;
  } else if (e->value == kValNewAudio || e->value == kValNewData) {
    off[3] = off[4] = off[7] = true;
  }
  for (int32_t i = 1; i <= 7; ++i) {
    if (off[i]) it[i].flags |= GXDLG_DISABLED;
    else it[i].flags &= ~GXDLG_DISABLED;
  }
}

bool CommandOff(const PLDIALOGSTR& s, int32_t control) {
  for (int32_t i = 0; i < 7; ++i)
    if (kChooserControls[i] == control) return (s.chooserItems[kChCommands + i].flags & GXDLG_DISABLED) != 0;
  return true;
}

// Editing from the chooser: a new playlist of the selected group, a
// database playlist or a document playlist, as a copy appended to the
// working copy; kept on OK.
void EditFromChooser(PLDIALOGSTR& s, HWND dialog, bool fresh) {
  const TreeEntry* e = Selected(s);
  if (!e || e->heading) return;
  const int32_t group = e->group;
  const int32_t index = e->value;
  PLAYLISTSTR edited{};
  uint32_t title = kStrEditDocument;
  if (fresh || index == kValNewAudio || index == kValNewData) {
    const int32_t kind = index == kValNewData ? PL_KIND_DATA : fresh ? plAskPlaylistKind(dialog, s.view) : PL_KIND_AUDIO;
    if (!docAddDefaultPlaylistFields(s.pool, kind, &edited.sections, &edited.sectionCount)) return;
    title = kStrCreateNew;
  } else if (group == 1) {
    if (index < 0 || index >= s.db.count) return;
    const int32_t kind = plSectionsKind(s.db.playlists[index].sections, s.db.playlists[index].sectionCount);
    edited.sections = plLoadFieldDefinitions(s.document, s.pool, kind, &edited.sectionCount);
    if (!edited.sections || !plMergePlaylist(s.pool, &s.db.playlists[index], &edited, 0)) {
      plClearPlaylist(&edited);
      return;
    }
    title = kStrEditDatabase;
  } else {
    if (index < 0 || index >= static_cast<int32_t>(s.work.size()) || !plCopyPlaylist(s.pool, &s.work[size_t(index)], &edited))
      return;
  }
  const bool database = group == 1;
  const int32_t previous = s.current;
  s.work.push_back(edited);
  s.current = static_cast<int32_t>(s.work.size()) - 1;
  s.databaseEntry = database ? 1 : 0;
  s.titleId = title;
  s.kind = plSectionsKind(edited.sections, edited.sectionCount);
  s.page = s.kind == PL_KIND_DATA && (fresh || index == kValNewData) ? 5 : -1;
  const int32_t ok = RunEditor(s, dialog);
  PLAYLISTSTR result = s.work.back();
  s.work.pop_back();
  s.current = previous;
  s.databaseEntry = 0;
  if (!ok) {
    plClearPlaylist(&result);
    return;
  }
  int32_t selectGroup = group, selectIndex = -1;
  if (database) {
    if (!fresh && index >= 0 && index < s.db.count) {
      plClearPlaylist(&s.db.playlists[index]);
      if (!plCopyPlaylist(nullptr, &result, &s.db.playlists[index])) s.db.playlists[index] = PLAYLISTSTR{};
    } else {
      plInsertIntoList(nullptr, &result, &s.db.playlists, &s.db.count, 1, dialog);
    }
    plSortPlaylists(s.db.playlists, s.db.count);
    s.databaseChanged = 1;
    s.db.refresh = 1;
    plClearPlaylist(&result);
    selectIndex = 0;
  } else if (!fresh && index >= 0) {
    plClearPlaylist(&s.work[size_t(index)]);
    s.work[size_t(index)] = result;
    s.documentChanged = 1;
    selectIndex = index;
  } else {
    s.work.push_back(result);
    s.documentChanged = 1;
    selectIndex = static_cast<int32_t>(s.work.size()) - 1;
  }
  s.closeLabel = 1;
  BuildTree(s, selectGroup, selectIndex);
  CommandStates(s);
}

// The chooser's window. Its templates have no geometry, so the layout is
// ours, in pixels of the client area: the title and the database button
// on top, a rule below them, the picture strip and the framed tree, the
// playlist, import and database groups with their buttons, OK and Cancel.
constexpr int32_t kChooserWidth = 460, kChooserHeight = 340;
struct ChooserPlace {
  int32_t control;
  RECT at;
};
constexpr ChooserPlace kChooserLayout[] = {
    {16, {10, 8, 300, 30}},      // the title (12-point)
    {17, {310, 8, 450, 30}},     // manage the database
    {23, {10, 34, 450, 36}},     // the rule under the title
    {21, {10, 44, 44, 250}},     // the picture strip
    {22, {52, 44, 450, 250}},    // the tree's frame
    {10, {56, 48, 446, 246}},    // the tree
    {24, {10, 256, 226, 298}},   // the playlist group
    {11, {16, 270, 80, 292}},    // create
    {12, {84, 270, 148, 292}},   // edit
    {13, {152, 270, 220, 292}},  // remove
    {25, {232, 256, 450, 298}},  // the import group
    {14, {238, 270, 340, 292}},  // import
    {27, {344, 270, 444, 292}},  // read a CD
    {26, {10, 302, 226, 334}},   // the database group
    {15, {16, 308, 140, 330}},   // add to the database
    {18, {146, 310, 166, 328}},  // the database's marks
    {28, {170, 310, 190, 328}},
    {19, {194, 310, 220, 328}},
    {1, {290, 306, 366, 330}},   // OK
    {2, {374, 306, 450, 330}},   // Cancel
};
enum class Follow { kMoveBottom, kMoveRightBottom, kAlignBottom, kAlignRightBottom, kAlignRight };
struct ChooserFollow {
  int32_t control;
  Follow follow;
};
// What each control keeps as the chooser is sized: the command buttons,
// groups and marks their distance to the bottom, OK and Cancel to the
// bottom-right corner; the strip grows downwards, the frame and the tree
// to the right and downwards, the rule to the right.
constexpr ChooserFollow kChooserFollow[] = {
    {14, Follow::kMoveBottom}, {27, Follow::kMoveBottom},  {15, Follow::kMoveBottom},
    {11, Follow::kMoveBottom}, {12, Follow::kMoveBottom},  {13, Follow::kMoveBottom},
    {18, Follow::kMoveBottom}, {28, Follow::kMoveBottom},  {19, Follow::kMoveBottom},
    {24, Follow::kMoveBottom}, {25, Follow::kMoveBottom},  {26, Follow::kMoveBottom},
    {1, Follow::kMoveRightBottom}, {2, Follow::kMoveRightBottom}, {21, Follow::kAlignBottom},
    {22, Follow::kAlignRightBottom}, {10, Follow::kAlignRightBottom}, {23, Follow::kAlignRight},
};

// The chooser's controls placed against their start rectangles for the
// window's size now; the dialog is drawn again.
void PlaceChooserControls(PLDIALOGSTR& s, HWND dialog) {
  RECT window{};
  if (!gxGetDialogRect(dialog, &window)) return;
  s.width = window.right - window.left;
  s.height = window.bottom - window.top;
  // A headless dialog's client area is its whole window.
  const RECT client{0, 0, s.width, s.height};
  for (const ChooserFollow& f : kChooserFollow) {
    const auto start = std::find_if(s.startRects.begin(), s.startRects.end(),
                                    [&](const std::pair<int32_t, RECT>& r) { return r.first == f.control; });
    if (start == s.startRects.end()) continue;
    const RECT* at = &start->second;
    switch (f.follow) {
      case Follow::kMoveBottom: gxDlgItemMoveBottom(dialog, f.control, &s.startClient, at, &client); break;
      case Follow::kMoveRightBottom: gxDlgItemMoveRightBottom(dialog, f.control, &s.startClient, at, &client); break;
      case Follow::kAlignBottom: gxDlgItemAlignBottom(dialog, f.control, &s.startClient, at, &client); break;
      case Follow::kAlignRightBottom: gxDlgItemAlignRightBottom(dialog, f.control, &s.startClient, at, &client); break;
      case Follow::kAlignRight: gxDlgItemAlignRight(dialog, f.control, &s.startClient, at, &client); break;
    }
  }
  gxSetDialogData(dialog, 0, 1);
}

constexpr char16_t kSizeSection[] = u"PlaylistDialog";

// The chooser opens: its controls placed and their start rectangles kept,
// then the size the user left it at last time, centred over the frame.
void OpenChooserWindow(PLDIALOGSTR& s, HWND dialog) {
  gxResizeDialog(dialog, kChooserWidth, kChooserHeight);
  for (const ChooserPlace& p : kChooserLayout) gxMoveDlgItemEx(dialog, p.control, &p.at, 0);
  s.startClient = RECT{0, 0, kChooserWidth, kChooserHeight};
  s.startRects.clear();
  for (const ChooserFollow& f : kChooserFollow) {
    RECT r{};
    if (gxGetDlgItemRect(dialog, f.control, &r)) s.startRects.emplace_back(f.control, r);
  }
  s.minWidth = s.width = kChooserWidth;
  s.minHeight = s.height = kChooserHeight;
  // A stored size below the starting one (the user cannot make one, an
  // edited settings file can) is held to the starting size.
  const int32_t width = std::clamp(gxGetCfgInt(kSizeSection, u"Width", kChooserWidth), s.minWidth, 32767);
  const int32_t height = std::clamp(gxGetCfgInt(kSizeSection, u"Height", kChooserHeight), s.minHeight, 32767);
  if (width == kChooserWidth && height == kChooserHeight) return;
  gxResizeDialog(dialog, width, height);
  PlaceChooserControls(s, dialog);
  HWND over = mnGetFrameWnd();
  if (!over && s.view) over = s.view->window;
  gxCenterDialogOver(dialog, over);
}

// While the user sizes the chooser, the moving edge is held back to keep
// the starting width and height.
void HoldChooserSize(const PLDIALOGSTR& s, int32_t edge, RECT* r) {
  if (!r) return;
  const bool left = edge == WMSZ_LEFT || edge == WMSZ_TOPLEFT || edge == WMSZ_BOTTOMLEFT;
  const bool top = edge == WMSZ_TOP || edge == WMSZ_TOPLEFT || edge == WMSZ_TOPRIGHT;
  if (r->right - r->left < s.minWidth) {
    if (left) r->left = r->right - s.minWidth;
    else r->right = r->left + s.minWidth;
  }
  if (r->bottom - r->top < s.minHeight) {
    if (top) r->top = r->bottom - s.minHeight;
    else r->bottom = r->top + s.minHeight;
  }
}

// The window's messages of the chooser: its opening, sizing and size.
bool ChooserWindowMessage(HWND dialog, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    if (auto* s = reinterpret_cast<PLDIALOGSTR*>(lParam)) OpenChooserWindow(*s, dialog);
    return true;
  }
  if (message != WM_SIZING && message != WM_SIZE) return false;
  intptr_t state = 0;
  if (!gxGetDialogState(dialog, &state) || !state) return true;
  auto& s = *reinterpret_cast<PLDIALOGSTR*>(state);
  if (message == WM_SIZING) HoldChooserSize(s, static_cast<int32_t>(wParam), reinterpret_cast<RECT*>(lParam));
  else PlaceChooserControls(s, dialog);
  return true;
}

// The chooser's fonts: the window library's screen font (face kind 2,
// style 0x4000) at 12 points for the title and 8 for the tree's headings,
// at the screen's resolution.
HFONT MakeScreenFont(int32_t kPoints) {
  constexpr uint16_t kScreenFontStyle = 0x4000;
  int32_t dpi = 0;
  if (HDC dc = gxGetDC(mnhWndFrame)) {
    dpi = gxGetDeviceCaps(dc, GX_LOGPIXELSY);
    gxReleaseDC(mnhWndFrame, dc);
  }
  if (dpi <= 0) dpi = 96;
  GXFONTSPEC spec{};
  spec.height = static_cast<uint16_t>(kPoints * dpi / 72);
  spec.style = kScreenFontStyle;
  spec.spacing = 50;
  spec.width = 50;
  return gxCreateFont(nullptr, &spec);
}

// Cancel reads "&Close" once the chooser changed something.
void ShowCloseLabel(PLDIALOGSTR& s) {
  if (!s.chooserItems || !s.closeLabel || s.chooserCount <= kChCancel) return;
  GXGENDIALOGSTR& cancel = s.chooserItems[kChCancel];
  if (cancel.control != 2 || !cancel.text || cancel.textSize <= 0) return;
  const std::u16string close = Load(kStrClose);
  if (close == cancel.text) return;
  const size_t n = std::min(close.size(), static_cast<size_t>(cancel.textSize - 1));
  std::copy_n(close.begin(), n, cancel.text);
  cancel.text[n] = 0;
  cancel.flags |= GXDLG_CHANGED;
}

LRESULT ChooserProc(HWND dialog, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (ChooserWindowMessage(dialog, message, wParam, lParam)) return 1;
  PLDIALOGSTR* sp = nullptr;
  if (message == GXDLG_ITEMCHANGED) {
    const auto* n = reinterpret_cast<const GXDLGNOTIFYSTR*>(lParam);
    sp = n ? reinterpret_cast<PLDIALOGSTR*>(n->state) : nullptr;
  } else if (message == WM_COMMAND) {
    sp = reinterpret_cast<PLDIALOGSTR*>(lParam);
  }
  if (!sp || !sp->chooserItems) return 0;
  PLDIALOGSTR& s = *sp;
  if (message == GXDLG_ITEMCHANGED) {
    if (static_cast<int32_t>(wParam) == kChTree) {
      s.selected = static_cast<int32_t>(s.chooserItems[kChTree].value);
      CommandStates(s);
    }
    return 1;
  }
  const int32_t command = static_cast<int32_t>(wParam & 0xFFFF);
  if (CommandOff(s, command)) return 1;
  const TreeEntry* e = Selected(s);
  switch (command) {
    case 11:
      EditFromChooser(s, dialog, true);
      break;
    case 12:
      EditFromChooser(s, dialog, false);
      break;
    case 13: {
      if (!e) break;
      const int32_t at = s.selected;
      if (e->group == 0 && e->value >= 0 && e->value < static_cast<int32_t>(s.work.size())) {
        const int32_t gone = e->value;
        plClearPlaylist(&s.work[size_t(gone)]);
        s.work.erase(s.work.begin() + gone);
        for (int32_t& m : s.map) {
          if (m == gone) m = -1;
          else if (m > gone) --m;
        }
        s.documentChanged = 1;
      } else if (e->group == 1 && e->value >= 0 && e->value < s.db.count) {
        plClearPlaylist(&s.db.playlists[e->value]);
        std::move(s.db.playlists + e->value + 1, s.db.playlists + s.db.count, s.db.playlists + e->value);
        --s.db.count;
        s.databaseChanged = 1;
      } else {
        break;
      }
      s.closeLabel = 1;
      // The entry before the removed one is selected.
      BuildTree(s, -1, -9);
      s.selected = std::max(0, std::min(at - 1, static_cast<int32_t>(s.tree.size()) - 1));
      s.chooserItems[kChTree].value = s.selected;
      CommandStates(s);
      break;
    }
    case 14:
    case 27: {
      PLIMPORTREQSTR request{};
      request.view = s.view;
      request.pool = s.pool;
      const int32_t r = plImportPlaylist(dialog, &request, command == 14 ? PL_SOURCE_ASK : PL_SOURCE_DISC);
      PLAYLISTSTR imported{request.count, request.sections};
      if (r == PL_IMPORT_DONE) {
        const int32_t at = plInsertIntoList(nullptr, &imported, &s.db.playlists, &s.db.count, 1, dialog);
        plClearPlaylist(&imported);
        if (at >= 0) {
          s.databaseChanged = 1;
          s.closeLabel = 1;
          BuildTree(s, 1, at);
        }
      } else if (r == PL_IMPORT_NEW) {
        s.work.push_back(imported);
        s.documentChanged = 1;
        BuildTree(s, 0, static_cast<int32_t>(s.work.size()) - 1);
        CommandStates(s);
        EditFromChooser(s, dialog, false);
      } else {
        plClearPlaylist(&imported);
      }
      CommandStates(s);
      break;
    }
    case 15: {
      if (!e || e->group != 0 || e->value < 0 || e->value >= static_cast<int32_t>(s.work.size())) break;
      PLAYLISTSTR& p = s.work[size_t(e->value)];
      if (!CheckForDatabase(dialog, &p)) break;
      if (plInsertIntoList(nullptr, &p, &s.db.playlists, &s.db.count, 1, dialog) >= 0) {
        s.databaseChanged = 1;
        s.closeLabel = 1;
        BuildTree(s, 0, e->value);
        CommandStates(s);
      }
      break;
    }
    case 17:
      s.wantManager = 1;
      break;
    default:
      break;
  }
  ShowCloseLabel(s);
  return 1;
}

// Binds the current row (and linked rows) to a document playlist and
// clears its changed mark.
void Bind(PLDIALOGSTR& s, int32_t index) {
  mfSetDesignPlaylist(s.view, s.set, index);
  if (LABELDESIGNSTR* row = mfCurrentDesignRow(s.view, s.set)) row->flags = static_cast<uint16_t>(row->flags & ~0x0004u);
}

int32_t RunChooser(VIEWSTR* view, LAYOUTSETSTR* set, uint32_t dialogId) {
  LABELDESIGNSTR* row = mfCurrentDesignRow(view, set);
  if (!row) return 0;
  PLDIALOGSTR s;
  if (!Prepare(s, view, set)) return 0;
  s.current = row->playlist;
  s.kind = plDocumentPlaylistKind(s.document, row->playlist);
  plReadPlaylistDB(&s.db);
  int32_t n = 0;
  GXGENDIALOGSTR* items = gxLoadDialogData(gxGetAppRes(), dialogId, &n);
  if (!items || n < kChCount) {
    gxFreeDialogData(items, n);
    FreeState(s);
    return 0;
  }
  s.chooserItems = items;
  s.chooserCount = n;
  HFONT titleFont = n > kChTitle && items[kChTitle].control == 16 ? MakeScreenFont(12) : nullptr;
  if (titleFont) gxDlgSetItemFont(&items[kChTitle], titleFont);
  s.headingFont = MakeScreenFont(8);
  BuildTree(s, 0, row->playlist);
  CommandStates(s);
  gxSetDialogInitHandler(items, n, 1);
  SetTips(items, n, kChooserTips, std::size(kChooserTips));
  const int32_t ok = gxGenDialogBox(gxGetAppRes(), dialogId, view->window, ChooserProc, items, n,
                                    reinterpret_cast<intptr_t>(&s));
  // OK and Cancel keep the window's size for the next run; asking for the
  // database manager does not.
  if (!s.wantManager && s.width > 0 && s.height > 0) {
    gxWriteCfgInt(kSizeSection, u"Width", s.width);
    gxWriteCfgInt(kSizeSection, u"Height", s.height);
  }
  const TreeEntry chosen = Selected(s) ? *Selected(s) : TreeEntry{u"", 0, 0, true};
  s.chooserItems = nullptr;
  gxFreeDialogData(items, n);
  if (titleFont) gxDeleteFont(titleFont);
  if (s.headingFont) gxDeleteFont(s.headingFont);
  s.headingFont = nullptr;
  int32_t shown = 0;
  bool show = false;
  PLEDITSTR* record = nullptr;
  if (ok || s.documentChanged) {
    if (!ApplyWorkingCopy(s)) {
      FreeState(s);
      return 0;
    }
    show = s.documentChanged != 0;
  }
  if (ok && !chosen.heading && !s.wantManager) {
    const int32_t previous = row->playlist;
    if (chosen.group == 1 && chosen.value >= 0 && chosen.value < s.db.count) {
      PLAYLISTSTR copy{};
      PLAYLISTSTR* whole = plNormalizePlaylists(s.document, s.pool, &s.db.playlists[chosen.value], 1);
      if (whole) {
        copy = whole[0];
        vmFree(whole);
      }
      const int32_t index =
          copy.sections ? plStoreDocumentPlaylist(view, &copy, -1, view->design, previous, 0, &record) : -1;
      if (index >= 0) {
        Bind(s, index);
        show = true;
      } else {
        show = false;
      }
    } else if (chosen.value == kValNoPlaylist) {
      Bind(s, -1);
      show = true;
    } else if (chosen.value == kValNewAudio || chosen.value == kValNewData) {
      PLAYLISTSTR fresh{};
      const int32_t kind = chosen.value == kValNewData ? PL_KIND_DATA : PL_KIND_AUDIO;
      if (docAddDefaultPlaylistFields(s.pool, kind, &fresh.sections, &fresh.sectionCount)) {
        s.work.push_back(fresh);
        s.current = 0;
        s.kind = kind;
        s.page = kind == PL_KIND_DATA ? 5 : -1;
        s.titleId = kStrCreateNew;
        const int32_t edited = RunEditor(s, view->window);
        PLAYLISTSTR result = s.work.back();
        s.work.clear();
        if (edited) {
          const int32_t index = plStoreDocumentPlaylist(view, &result, -1, view->design, previous, 0, &record);
          if (index >= 0) {
            Bind(s, index);
            show = true;
          }
        } else {
          plClearPlaylist(&result);
          show = false;
        }
      }
    } else if (chosen.group == 0 && chosen.value >= 0 && chosen.value < s.document->playlistCount) {
      Bind(s, chosen.value);
      show = true;
    }
  }
  if (show) {
    PLEDITSTR* step = nullptr;
    if (record) {
      if (!plShowPlaylistFields(view, 0, record)) {
        plFreeEditRecord(record);
        vmFree(record);
      } else {
        step = record;
      }
      record = nullptr;
      shown = 1;
    } else {
      shown = plShowPlaylistFields(view, 0, nullptr);
    }
    // The texts the design's columns rewrite go into the stored playlist's
    // undo step.
    mfSetDesignPlaylistFields(set, s.document, view, 0, 1, step);
    s.document->modified = 1;
  }
  if (record) {
    plFreeEditRecord(record);
    vmFree(record);
  }
  if (s.databaseChanged) plWritePlaylistDB(s.db.playlists, s.db.count);
  const int32_t manager = s.wantManager;
  FreeState(s);
  if (manager && dialogId != PL_DLG_MANAGER) return plPlaylistManagerCommand(view, set);
  return shown;
}

}  // namespace

int32_t plPlaylistDialogCommand(VIEWSTR* view, LAYOUTSETSTR* set) { return RunChooser(view, set, PL_DLG_CHOOSER); }

int32_t plPlaylistManagerCommand(VIEWSTR* view, LAYOUTSETSTR* set) { return RunChooser(view, set, PL_DLG_MANAGER); }

int32_t plEditPlaylistDialog(VIEWSTR* view, LAYOUTSETSTR* set, int32_t kind, int32_t page, int32_t noCancel) {
  LABELDESIGNSTR* row = mfCurrentDesignRow(view, set);
  if (!row) return 0;
  PLDIALOGSTR s;
  if (!Prepare(s, view, set)) return 0;
  const int32_t bound = row->playlist >= 0 && row->playlist < static_cast<int32_t>(s.work.size()) ? row->playlist : -1;
  int32_t useKind = bound >= 0 ? plSectionsKind(s.work[size_t(bound)].sections, s.work[size_t(bound)].sectionCount) : 0;
  // A design without a playlist: the kind asked for, else the one the
  // design remembers, else the user's.
  if (useKind <= 0) useKind = kind >= 0 ? kind : row->playlistFallback > 0 ? row->playlistFallback
                                                                         : plAskPlaylistKind(view->window, view);
  if (useKind < 1) {
    FreeState(s);
    return 0;
  }
  if (bound >= 0) {
    s.current = bound;
  } else {
    PLAYLISTSTR fresh{};
    if (!docAddDefaultPlaylistFields(s.pool, useKind, &fresh.sections, &fresh.sectionCount)) {
      FreeState(s);
      return 0;
    }
    s.work.push_back(fresh);
    s.current = static_cast<int32_t>(s.work.size()) - 1;
  }
  s.kind = useKind;
  s.page = page;
  s.noCancel = noCancel;
  s.titleId = kStrEditActive;
  const int32_t ok = RunEditor(s, view->window);
  int32_t result = 0;
  if (ok) {
    const int32_t index = s.current;
    if (ApplyWorkingCopy(s)) {
      Bind(s, index);
      result = 1;
    }
  }
  if (s.databaseChanged) plWritePlaylistDB(s.db.playlists, s.db.count);
  FreeState(s);
  return result;
}
