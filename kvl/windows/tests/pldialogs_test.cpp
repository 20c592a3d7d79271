// The playlist dialogs on the sample project, answered from scripts: the
// editor types a playlist's header and rows (totals included), the
// chooser removes, adds to the database, takes a database playlist and
// leaves a cancelled new playlist out.
#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "data/playlist.h"
#include "data/plcommands.h"
#include "designs/playlistbind.h"
#include "doc/designrows.h"
#include "doc/document.h"
#include "doc/layoutset.h"
#include "doc/view.h"
#include "gxwin/dlgentries.h"
#include "gxwin/dlgitems.h"
#include "gxwin/dlgtips.h"
#include "gxwin/gdi.h"
#include "gxwin/gxtest.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "store/pldb.h"
#include "edit/playlistshow.h"
#include "store/tests/playlistdoc.h"
#include "windows/tests/shellboard.h"

namespace {

std::u16string Value(DOCUMENTSTR* d, int32_t index, int32_t number) {
  if (index < 0 || index >= d->playlistCount) return u"<none>";
  const PLSECTIONSTR* s = plFindSection(d->playlists[index].sections, d->playlists[index].sectionCount, number);
  return s && !s->columnCount && s->value ? s->value : u"";
}

// The values of one column of a playlist's table, row by row.
std::vector<std::u16string> Column(DOCUMENTSTR* d, int32_t index, int32_t number) {
  std::vector<std::u16string> out;
  const PLSECTIONSTR* t = plFirstNonEmptySection(d->playlists[index].sections, d->playlists[index].sectionCount);
  const int32_t c = t ? plFindColumnNoCase(number, t) : -1;
  for (int32_t r = 0; t && r < t->rowCount; ++r)
    out.push_back(c >= 0 && c < t->rows[r].count && t->rows[r].values[c] ? t->rows[r].values[c] : u"");
  return out;
}

class PlaylistDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = kvtest::NewTempDir("pldlgs");
    // Earlier tests in this process may have left playlists in the user's
    // database; every test here starts from an empty one.
    std::remove(kvos::NativePath(plPlaylistDBPath()).c_str());
    const std::string path = dir_ + "/summer.kvd";
    ASSERT_TRUE(kvtest::WriteFile(path, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd")));
    ASSERT_TRUE(kvtest::OpenShellBoard(path, u"KVPLDIALOGSTEST", &tree_));
    row_ = mfCurrentDesignRow(tree_.view, tree_.set);
    ASSERT_NE(row_, nullptr);
  }
  void TearDown() override {
    EXPECT_EQ(gxScriptPending(), 0u);
    gxScriptClear();
    if (tree_.board) kvtest::CloseShellBoard(&tree_);
  }
  DOCUMENTSTR* doc() { return tree_.view->document; }
  // Two audio playlists in the document, "Blue Album" and "Green Album".
  void TwoPlaylists() {
    playlistdoc::AddPlaylist(doc());
    PLAYLISTSTR second{};
    ASSERT_EQ(plCopyPlaylist(doc()->pools[DOCPOOL_MAIN], &doc()->playlists[0], &second), 1);
    plSetSectionValue(doc()->pools[DOCPOOL_MAIN], plFindSection(second.sections, second.sectionCount, 3),
                      u"Green Album");
    ASSERT_EQ(plStoreDocumentPlaylist(tree_.view, &second, -1, -1, -1, 0, nullptr), 1);
  }
  std::string dir_;
  kvtest::ShellBoard tree_;
  LABELDESIGNSTR* row_ = nullptr;
};

TEST_F(PlaylistDialogs, TheEditorTypesHeaderAndTracksAndTotalsTheirTime) {
  // A design without a playlist gets a new one.
  row_->playlist = -1;
  const int32_t at = doc()->playlistCount;
  // Audio: items 16 to 20 the title, artist, type, time and file of the
  // playlist; row items 0 title, 1 artist, 3 play time.
  gxScriptAdd("dialog 1127: text 16 Road Mix; text 17 The Band; "
              "text 0 First; text 1 Ann; text 3 3:05; press 302; "
              "text 0 Second; text 3 67:00; press 302; "
              "text 0 Third; text 3 :10; press 302; set 21 2; press 304; ok");
  ASSERT_EQ(plEditPlaylistDialog(tree_.view, tree_.set, PL_KIND_AUDIO, -1, 0), 1);
  ASSERT_EQ(doc()->playlistCount, at + 1);
  EXPECT_EQ(row_->playlist, at);
  EXPECT_EQ(Value(doc(), at, 3), u"Road Mix");
  EXPECT_EQ(Value(doc(), at, 4), u"The Band");
  EXPECT_EQ(Value(doc(), at, 1), u"2");
  // The third row moved up one place.
  EXPECT_EQ(Column(doc(), at, 12), (std::vector<std::u16string>{u"First", u"Third", u"Second"}));
  EXPECT_EQ(Column(doc(), at, 11), (std::vector<std::u16string>{u"Ann", u"", u""}));
  EXPECT_EQ(Column(doc(), at, 9), (std::vector<std::u16string>{u"3:05", u":10", u"67:00"}));
  EXPECT_EQ(gxScriptUnscripted(), 0);
}

TEST_F(PlaylistDialogs, APendingEntryIsOfferedBeforeTheEditorEnds) {
  // Typed but not added: Yes adds it; a cancelled editor keeps nothing.
  row_->playlist = -1;
  const int32_t at = doc()->playlistCount;
  gxScriptAdd("dialog 1127: text 0 Late; text 3 1:00; ok");
  gxScriptAdd("box 1672 -> 6");
  ASSERT_EQ(plEditPlaylistDialog(tree_.view, tree_.set, PL_KIND_AUDIO, -1, 0), 1);
  EXPECT_EQ(Column(doc(), at, 12), (std::vector<std::u16string>{u"Late"}));
  gxScriptAdd("dialog 1127: text 0 Never; press 302; cancel");
  EXPECT_EQ(plEditPlaylistDialog(tree_.view, tree_.set, -1, -1, 0), 0);
  EXPECT_EQ(Column(doc(), at, 12), (std::vector<std::u16string>{u"Late"}));
}

TEST_F(PlaylistDialogs, ACancelledChooserStillKeepsARemoval) {
  TwoPlaylists();
  row_->playlist = 0;
  // Tree: 0 heading, 1 no playlist, 2 and 3 the playlists.
  gxScriptAdd("dialog 1149: set 0 2; press 13; cancel");
  plPlaylistDialogCommand(tree_.view, tree_.set);
  ASSERT_EQ(doc()->playlistCount, 1);
  EXPECT_EQ(Value(doc(), 0, 3), u"Green Album");
  EXPECT_EQ(row_->playlist, 0);
  EXPECT_TRUE(row_->flags & 0x0004);
}

TEST_F(PlaylistDialogs, ANewPlaylistWhoseEditorIsCancelledIsNotKept) {
  TwoPlaylists();
  row_->playlist = 1;
  // Tree: 0 heading, 1 no playlist, 2 and 3 the playlists, 4 new data,
  // 5 new audio.
  gxScriptAdd("dialog 1149: set 0 5; ok");
  gxScriptAdd("dialog 1127: cancel");
  plPlaylistDialogCommand(tree_.view, tree_.set);
  EXPECT_EQ(doc()->playlistCount, 2);
  EXPECT_EQ(row_->playlist, 1);
  // Choosing a document playlist binds it; "No Playlist" unbinds.
  gxScriptAdd("dialog 1149: set 0 2; ok");
  plPlaylistDialogCommand(tree_.view, tree_.set);
  EXPECT_EQ(row_->playlist, 0);
  gxScriptAdd("dialog 1149: set 0 1; ok");
  plPlaylistDialogCommand(tree_.view, tree_.set);
  EXPECT_EQ(row_->playlist, -1);
}

TEST_F(PlaylistDialogs, ThroughTheDatabaseIntoTheDocumentAgain) {
  TwoPlaylists();
  row_->playlist = -1;
  // A playlist without an artist is refused by the database's tests.
  plSetSectionValue(doc()->pools[DOCPOOL_MAIN], plFindSection(doc()->playlists[0].sections,
                                                              doc()->playlists[0].sectionCount, 4), u"");
  gxScriptAdd("dialog 1149: set 0 2; press 15; set 0 3; press 15; cancel");
  gxScriptAdd("box 1662 -> 1");
  plPlaylistDialogCommand(tree_.view, tree_.set);
  PLAYDBSTR db{};
  plReadPlaylistDB(&db);
  ASSERT_EQ(db.count, 1);
  char16_t name[128] = {};
  plDisplayName(&db.playlists[0], name, 128);
  EXPECT_EQ(std::u16string(name), u"The Artist / Green Album");
  plFreePlaylistArray(db.playlists, db.count);
  // Tree: heading, no playlist, the two playlists, the two new entries,
  // the database heading (6) and its entry (7).
  gxScriptAdd("dialog 1149: set 0 7; ok");
  plPlaylistDialogCommand(tree_.view, tree_.set);
  ASSERT_EQ(doc()->playlistCount, 3);
  EXPECT_EQ(row_->playlist, 2);
  EXPECT_EQ(Value(doc(), 2, 3), u"Green Album");
  EXPECT_EQ(Column(doc(), 2, 12), (std::vector<std::u16string>{u"One", u"Two", u"Three"}));
  // Its undo takes the stored playlist out again.
  EXPECT_EQ(gxUndo(nullptr), 1);
  EXPECT_EQ(doc()->playlistCount, 2);
  EXPECT_EQ(row_->playlist, -1);
}

// The tips of the chooser's and the editor's buttons, as each opens, and
// the chooser's title font.
struct TipCase {
  int32_t control;
  const char16_t* text;
};
const TipCase kChooserTipTexts[] = {
    {14, u"Import a playlist from a burner or player"}, {27, u"Read playlist from a CD"},
    {15, u"Adds selection to Playlist Database"},       {11, u"Create a new Playlist"},
    {13, u"Removes the current Playlist"},              {12, u"Edit playlist tracks and info"},
    {17, u"Manage your Playlist Database"},
};
const TipCase kEditorTipTexts[] = {
    {15, u"Copies current Playlist to clipboard"},      {16, u"Pastes Playlist from clipboard"},
    {17, u"Retrieves the Playlist from a CD"},          {182, u"Add selection to current Playlist"},
    {61, u"Add selection to current Playlist"},         {183, u"Removes selection from current Playlist"},
    {62, u"Removes selection from current Playlist"},   {184, u"Removes all titles from current Playlist"},
    {65, u"Removes all titles from current Playlist"},  {304, u"Moves selected item up in list"},
    {52, u"Moves selected item up in list"},            {131, u"Moves selected item up in list"},
    {124, u"Moves selected item up in list"},           {148, u"Moves selected item up in list"},
    {305, u"Moves selected item down in list"},         {66, u"Show all available drives"},
    {67, u"Refresh removable drives"},                  {105, u"Help on Audio Playlists"},
};
std::vector<std::string> g_tipFaults;
int g_tipDialogs = 0;

void CheckTips(uint32_t dialog, const GXGENDIALOGSTR* items, int32_t count, void*) {
  const TipCase* begin = dialog == 1149 ? std::begin(kChooserTipTexts) : std::begin(kEditorTipTexts);
  const TipCase* end = dialog == 1149 ? std::end(kChooserTipTexts) : std::end(kEditorTipTexts);
  if (dialog != 1149 && dialog != 1127) return;
  ++g_tipDialogs;
  // The chooser's title (control 16) in the 12-point screen font.
  for (int32_t i = 0; dialog == 1149 && i < count; ++i) {
    if (items[i].control != 16) continue;
    GXFONTSPEC spec{};
    if (!gxGetFontSpec(gxDlgGetItemFont(&items[i]), &spec)) {
      g_tipFaults.push_back("the title has no font of its own");
      continue;
    }
    int32_t dpi = 0;
    if (HDC dc = gxGetDC(mnhWndFrame)) {
      dpi = gxGetDeviceCaps(dc, GX_LOGPIXELSY);
      gxReleaseDC(mnhWndFrame, dc);
    }
    if (dpi <= 0) dpi = 96;
    if (spec.style != 0x4000 || spec.height != 12 * dpi / 72)
      g_tipFaults.push_back("title font " + std::to_string(spec.height) + " style " + std::to_string(spec.style));
  }
  for (const TipCase* c = begin; c != end; ++c) {
    char16_t text[128] = {};
    gxGetGenDlgItemTipText(items, c->control, text, 128);
    if (std::u16string(text) != c->text)
      g_tipFaults.push_back("dialog " + std::to_string(dialog) + " control " + std::to_string(c->control) + ": \"" +
                            kvos::ToUtf8(text) + "\"");
  }
}

TEST_F(PlaylistDialogs, TheChooserAndTheEditorGiveTheirButtonsTipsAndTheTitleItsFont) {
  TwoPlaylists();
  g_tipFaults.clear();
  g_tipDialogs = 0;
  gxTestSetDialogShownHook(CheckTips, nullptr);
  gxScriptAdd("dialog 1149: set 0 2; press 12; cancel");
  gxScriptAdd("dialog 1127: cancel");
  plPlaylistDialogCommand(tree_.view, tree_.set);
  gxTestSetDialogShownHook(nullptr, nullptr);
  EXPECT_EQ(g_tipDialogs, 2);
  EXPECT_EQ(g_tipFaults, std::vector<std::string>{});
}

// Cancel reads "&Close" once the chooser changed something: seen from the
// editor opened after a removal, while the chooser still runs.
const GXGENDIALOGSTR* g_chooserItems = nullptr;
int32_t g_chooserCount = 0;
std::vector<std::string> g_cancelLabels;

void ReadCancel(uint32_t dialog, const GXGENDIALOGSTR* items, int32_t count, void*) {
  if (dialog == 1149) {
    g_chooserItems = items;
    g_chooserCount = count;
  }
  for (int32_t i = 0; g_chooserItems && i < g_chooserCount; ++i)
    if (g_chooserItems[i].control == 2)
      g_cancelLabels.push_back(kvos::ToUtf8(g_chooserItems[i].text ? g_chooserItems[i].text : u""));
}

TEST_F(PlaylistDialogs, CancelReadsCloseOnceTheChooserChangedSomething) {
  TwoPlaylists();
  g_chooserItems = nullptr;
  g_cancelLabels.clear();
  gxTestSetDialogShownHook(ReadCancel, nullptr);
  // Edit before and after removing the first playlist.
  gxScriptAdd("dialog 1149: set 0 2; press 12; set 0 2; press 13; set 0 2; press 12; cancel");
  gxScriptAdd("dialog 1127: cancel");
  gxScriptAdd("dialog 1127: cancel");
  plPlaylistDialogCommand(tree_.view, tree_.set);
  gxTestSetDialogShownHook(nullptr, nullptr);
  g_chooserItems = nullptr;
  EXPECT_EQ(g_cancelLabels, (std::vector<std::string>{"Cancel", "Cancel", "&Close"}));
  EXPECT_EQ(doc()->playlistCount, 1);
}

// The editor's database page: its tree lists each audio playlist of the
// database followed by its titles (item 39); 182 takes a title as one row
// or merges a whole playlist, 183 deletes the current row, 184 every row.
TEST_F(PlaylistDialogs, TheDatabasePageAddsTitlesAndWholePlaylists) {
  TwoPlaylists();
  PLAYLISTSTR& green = doc()->playlists[1];
  PLSECTIONSTR* table = plFirstNonEmptySection(green.sections, green.sectionCount);
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(table->rowCount, 3);
  for (int32_t r = 0; r < 3; ++r)
    plSetRowValue(doc()->pools[DOCPOOL_MAIN], table, &table->rows[r], 12,
                  (u"Green " + kvos::ToUtf16(std::to_string(r + 1))).c_str());
  ASSERT_EQ(plWritePlaylistDB(doc()->playlists, 2), 1);
  // Tree: 0 Blue Album, 1-3 its titles One, Two, Three; 4 Green Album,
  // 5-7 Green 1 to Green 3.
  struct Case {
    const char* what;
    const char* actions;
    std::vector<std::u16string> titles;
    std::u16string album;
  };
  const Case cases[] = {
      {"a title of each playlist, the first row then deleted",
       "set 39 2; press 182; set 39 7; press 182; set 21 0; press 183; ok", {u"Green 3"}, u"Untitled"},
      {"a title of each playlist", "set 39 7; press 182; set 39 1; press 182; ok", {u"Green 3", u"One"}, u"Untitled"},
      {"a whole playlist merged, its header values too", "set 39 4; press 182; ok",
       {u"Green 1", u"Green 2", u"Green 3"}, u"Green Album"},
      {"merged, then every row deleted", "set 39 4; press 182; press 184; ok", {}, u"Green Album"},
      {"nothing chosen adds nothing", "press 182; ok", {}, u"Untitled"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    row_->playlist = -1;
    const int32_t at = doc()->playlistCount;
    gxScriptAdd((std::string("dialog 1127: ") + c.actions).c_str());
    ASSERT_EQ(plEditPlaylistDialog(tree_.view, tree_.set, PL_KIND_AUDIO, 7, 0), 1);
    ASSERT_EQ(doc()->playlistCount, at + 1);
    EXPECT_EQ(Column(doc(), at, 12), c.titles);
    EXPECT_EQ(Value(doc(), at, 3), c.album);
  }
}

}  // namespace

namespace {

// The looks of each row of the chooser's tree as the dialog shows it:
// text, picture, option, flags and the height of its own font (0 none).
struct TreeRow {
  std::string text;
  int32_t picture;
  uint32_t option;
  uint16_t flags;
  int32_t fontHeight;
  bool operator==(const TreeRow&) const = default;
  friend void PrintTo(const TreeRow& r, std::ostream* os) {
    *os << "{\"" << r.text << "\", " << r.picture << ", " << r.option << ", " << r.flags << ", " << r.fontHeight << "}";
  }
};
std::vector<TreeRow> g_treeRows;

void ReadTree(uint32_t dialog, const GXGENDIALOGSTR* items, int32_t count, void*) {
  if (dialog != 1149 || count < 1) return;
  g_treeRows.clear();
  for (int32_t i = 0; i < items[0].entryCount; ++i) {
    GXDLGENTRYLOOKS looks{};
    gxDlgGetEntryLooks(&items[0], i, &looks);
    GXFONTSPEC spec{};
    const int32_t height = looks.font && gxGetFontSpec(looks.font, &spec) ? spec.height : 0;
    g_treeRows.push_back({kvos::ToUtf8(items[0].entries[i]), looks.picture, looks.option, looks.flags, height});
  }
}

}  // namespace

// The chooser's tree: the group headings in the 8-point screen font with
// their heading flag, the headings and the two new-playlist entries as the
// tree's own rows (option 2), each playlist with the picture of its kind,
// in the document's group and in the database's.
TEST_F(PlaylistDialogs, TheChoosersTreeGivesHeadingsTheirFontAndPlaylistsTheirPictures) {
  TwoPlaylists();
  // The second playlist holds data.
  PLSECTIONSTR* kind = plFindSection(doc()->playlists[1].sections, doc()->playlists[1].sectionCount, 1);
  ASSERT_NE(kind, nullptr);
  ASSERT_TRUE(plSetSectionValue(doc()->pools[DOCPOOL_MAIN], kind, u"1"));
  // "Blue Album" into the database (tree row 2, command 15), then the
  // chooser again.
  ASSERT_TRUE(gxScriptAdd("dialog 1149: set 0 2; press 15; ok"));
  ASSERT_EQ(plPlaylistDialogCommand(tree_.view, tree_.set), 1);
  gxTestSetDialogShownHook(ReadTree, nullptr);
  ASSERT_TRUE(gxScriptAdd("dialog 1149: cancel"));
  plPlaylistDialogCommand(tree_.view, tree_.set);
  gxTestSetDialogShownHook(nullptr, nullptr);
  int32_t dpi = 0;
  if (HDC dc = gxGetDC(mnhWndFrame)) {
    dpi = gxGetDeviceCaps(dc, GX_LOGPIXELSY);
    gxReleaseDC(mnhWndFrame, dc);
  }
  if (dpi <= 0) dpi = 96;
  const int32_t small = 8 * dpi / 72;
  EXPECT_EQ(g_treeRows, (std::vector<TreeRow>{
                            {"Playlists in Document", 0, 2, 1, small},
                            {"- No Playlist (General Purpose)", 0, 0, 0, 0},
                            {"The Artist / Blue Album", 1340, 0, 0, 0},
                            {"Green Album", 1343, 0, 0, 0},
                            {"- New Data Playlist", 0, 2, 0, 0},
                            {"- New Audio Playlist", 0, 2, 0, 0},
                            {"Playlist Database Selections", 0, 2, 1, small},
                            {"The Artist / Blue Album", 1340, 0, 0, 0},
                        }));
}

// The editor's row lists head their columns with "#" and the short names
// of the kind's column fields, at the kind's widths.
TEST_F(PlaylistDialogs, TheEditorsRowListsHeadTheirColumns) {
  gxTraceCapture(true);
  ASSERT_TRUE(gxScriptAdd("dialog 1127: cancel"));
  row_->playlist = -1;
  plEditPlaylistDialog(tree_.view, tree_.set, PL_KIND_AUDIO, 0, 0);
  std::vector<std::string> columns;
  for (const std::string& l : gxTraceLines())
    if (l.rfind("dialog 1127: item 2", 0) == 0 && l.find(" columns ") != std::string::npos) columns.push_back(l);
  gxTraceCapture(false);
  EXPECT_EQ(columns, (std::vector<std::string>{
                         "dialog 1127: item 21 columns \"#\" -6 \"Title\" -20 \"Artist\" -30 \"Album\" -30 "
                         "\"Time\" 60 \"Type\" 140 \"File\" 60",
                         "dialog 1127: item 22 columns \"#\" -4 \"Name\" -25 \"Type\" -12 \"Size\" -15 "
                         "\"Date\" -12 \"Time\" 60 \"Short\" 160 \"Path\" 100",
                     }));
}

// The editor's title says what it edits: the design's active playlist, a
// new playlist or a document playlist from the chooser.
TEST_F(PlaylistDialogs, TheEditorsTitleSaysWhatItEdits) {
  TwoPlaylists();
  gxTraceCapture(true);
  ASSERT_TRUE(gxScriptAdd("dialog 1127: cancel"));
  plEditPlaylistDialog(tree_.view, tree_.set, -1, 0, 0);
  ASSERT_TRUE(gxScriptAdd("dialog 1149: set 0 2; press 11; press 12; cancel"));
  ASSERT_TRUE(gxScriptAdd("dialog 1127: cancel"));
  ASSERT_TRUE(gxScriptAdd("dialog 1127: cancel"));
  plPlaylistDialogCommand(tree_.view, tree_.set);
  std::vector<std::string> titles;
  for (const std::string& l : gxTraceLines())
    if (l.rfind("dialog 1127: title ", 0) == 0) titles.push_back(l.substr(19));
  gxTraceCapture(false);
  EXPECT_EQ(titles, (std::vector<std::string>{"\"Edit Active Playlist\"", "\"Create New Playlist\"",
                                              "\"Edit Document Playlist\""}));
}
