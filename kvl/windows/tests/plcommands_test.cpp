// The playlist commands of the sample project's design: Show Playlist
// Contents and its menu state, the playlist option items and the Set
// Playlist Contents dialog, the playlist step of a new document, playlist
// files loaded for a design (with a background), and the import through
// the media manager (a playlist file, a new empty playlist, a file no
// importer takes).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "data/mmbind.h"
#include "data/playlist.h"
#include "data/plcommands.h"
#include "data/plfile.h"
#include "designs/designs.h"
#include "designs/playlistbind.h"
#include "designs/playlistcols.h"
#include "doc/designrows.h"
#include "doc/document.h"
#include "doc/layoutset.h"
#include "doc/view.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"
#include "gxwin/menustate.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "store/pldb.h"
#include "windows/plimport.h"
#include "windows/tests/shellboard.h"
#include "../../../importers/tests/mediafiles.h"

namespace {

constexpr uint16_t kChosen = 0x40, kHidden = 0x80, kByDefault = 0x100;

std::string Le(const std::string& text) {
  std::string b;
  for (char c : text) b += {c, '\0'};
  return b;
}

std::u16string Section(DOCUMENTSTR* d, int32_t index, int32_t number) {
  if (index < 0 || index >= d->playlistCount) return u"<none>";
  const PLSECTIONSTR* s = plFindSection(d->playlists[index].sections, d->playlists[index].sectionCount, number);
  return s && !s->columnCount && s->value ? s->value : u"";
}

class PlaylistCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = kvtest::NewTempDir("plcmds");
    path_ = dir_ + "/summer.kvd";
    ASSERT_TRUE(kvtest::WriteFile(path_, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd")));
    ASSERT_TRUE(kvtest::OpenShellBoard(path_, u"KVPLCOMMANDSTEST", &tree_));
    row_ = mfCurrentDesignRow(tree_.view, tree_.set);
    ASSERT_NE(row_, nullptr);
  }
  void TearDown() override {
    gxScriptClear();
    if (tree_.board) kvtest::CloseShellBoard(&tree_);
  }
  DOCUMENTSTR* doc() { return tree_.view->document; }
  // A playlist of the kind as the document's playlist `index`, bound to
  // the current design.
  void BindPlaylistOfKind(int32_t kind) {
    const std::string file = dir_ + "/k.plv";
    ASSERT_TRUE(kvtest::WriteFile(file, Le("[PlayListV2]\n[1]\n" + std::to_string(kind) + "\n[3]\nMix\n")));
    ASSERT_EQ(plLoadPlaylistFile(tree_.view, kvos::ToUtf16(file).c_str()), 1);
    ASSERT_EQ(row_->playlist, 0);
  }
  std::string dir_, path_;
  kvtest::ShellBoard tree_;
  LABELDESIGNSTR* row_ = nullptr;
};

TEST_F(PlaylistCommands, ShowPlaylistContentsTogglesTheRowsDisplayState) {
  // The state a row had, and what one toggle leaves: the row's choice is
  // explicit from then on.
  const struct {
    uint16_t before, after;
  } cases[] = {
      {0, kChosen | kHidden},                 // shown by default: now hidden
      {kByDefault, kChosen | kByDefault},     // hidden by default: now shown
      {kChosen, kChosen | kHidden},           // shown: hidden
      {kChosen | kHidden, kChosen},           // hidden: shown
      {kChosen | kByDefault, kChosen | kByDefault | kHidden},  // the default no longer counts
  };
  for (const auto& c : cases) {
    row_->flags = static_cast<uint16_t>((row_->flags & ~(kChosen | kHidden | kByDefault)) | c.before);
    doc()->modified = 0;
    EXPECT_EQ(plToggleDesignPlaylist(tree_.set, doc(), tree_.view), 1);
    EXPECT_EQ(row_->flags & (kChosen | kHidden | kByDefault), c.after) << c.before;
    EXPECT_EQ(doc()->modified, 1);
  }
  // Twice from the default: explicitly shown, no longer following it.
  row_->flags = static_cast<uint16_t>(row_->flags & ~(kChosen | kHidden | kByDefault));
  plToggleDesignPlaylist(tree_.set, doc(), tree_.view);
  plToggleDesignPlaylist(tree_.set, doc(), tree_.view);
  EXPECT_EQ(row_->flags & (kChosen | kHidden), kChosen);
}

TEST_F(PlaylistCommands, OptionItemsFollowTheRowsKindAndBits) {
  ASSERT_EQ(mfLoadPlaylistColumns(), 1);
  BindPlaylistOfKind(PL_KIND_AUDIO);
  const PLAYLISTCOLSTR* table = mfPlaylistColumnTable(PL_KIND_AUDIO);
  ASSERT_NE(table, nullptr);
  ASSERT_FALSE(table->columns.empty());
  const PLAYLISTCOLUMNSTR& first = table->columns.front();
  const uint32_t firstId = PL_CMD_OPTION_FIRST + static_cast<uint32_t>(first.field);
  row_->columnSets[PL_KIND_AUDIO] = static_cast<int32_t>(first.bit);
  // Toggling the first entry clears its bit and marks the set as chosen.
  EXPECT_EQ(plTogglePlaylistOption(tree_.set, doc(), tree_.view, static_cast<int32_t>(firstId)), 1);
  EXPECT_EQ(static_cast<uint32_t>(row_->columnSets[PL_KIND_AUDIO]), 0x1u);
  EXPECT_EQ(plTogglePlaylistOption(tree_.set, doc(), tree_.view, static_cast<int32_t>(firstId)), 1);
  EXPECT_EQ(static_cast<uint32_t>(row_->columnSets[PL_KIND_AUDIO]), first.bit | 0x1u);
  // An id no entry has changes nothing.
  EXPECT_EQ(plTogglePlaylistOption(tree_.set, doc(), tree_.view, PL_CMD_OPTION_LAST + 1), 0);

  // The menu: the heading disabled, one checked or unchecked item per
  // entry, each named after its field. Without a playlist frame the
  // heading alone, grayed, and the earlier items go.
  // The main menu's Playlists pop-up, reduced to its last three items.
  GXMENUOBJ* main = gxLoadMenu(gxGetAppRes(), 2000);
  ASSERT_NE(main, nullptr);
  GXMENUOBJ* menu = nullptr;
  for (int32_t i = 0; i < GetMenuItemCount(main) && !menu; ++i)
    if (GXMENUOBJ* sub = GetSubMenu(main, i); sub && GetMenuState(sub, PL_CMD_OPTION_HEAD, MF_BYCOMMAND) != 0xFFFFFFFFu)
      menu = sub;
  ASSERT_NE(menu, nullptr);
  while (GetMenuItemCount(menu) > 3) DeleteMenu(menu, 0, MF_BYPOSITION);
  ASSERT_EQ(GetMenuItemID(menu, 0), PL_CMD_SHOW_CONTENTS);
  const bool frame = mfCellHasPlaylistFrame(tree_.set, tree_.view, doc()) != 0;
  const int32_t after = plUpdatePlaylistMenu(tree_.view, tree_.set, menu, PL_CMD_OPTION_HEAD, 2);
  EXPECT_EQ(GetMenuItemID(menu, 2), PL_CMD_OPTION_HEAD);
  EXPECT_TRUE(GetMenuState(menu, 2, MF_BYPOSITION) & MF_GRAYED);
  if (frame) {
    EXPECT_EQ(after, 3 + static_cast<int32_t>(table->columns.size()));
    EXPECT_EQ(GetMenuItemID(menu, 3), firstId);
    EXPECT_TRUE(GetMenuState(menu, 3, MF_BYPOSITION) & MF_CHECKED);
    char16_t text[128] = {};
    gxGetMenuString(menu, 3, text, 128);
    EXPECT_EQ(std::u16string(text), u"  " + std::u16string(plFieldName(PL_KIND_AUDIO, first.field, 0)));
  } else {
    EXPECT_EQ(after, 3);
    EXPECT_EQ(GetMenuItemCount(menu), 3);
  }
  plUpdatePlaylistMenu(tree_.view, tree_.set, menu, PL_CMD_SHOW_CONTENTS, 0);
  EXPECT_EQ((GetMenuState(menu, 0, MF_BYPOSITION) & MF_GRAYED) != 0, !frame);
  EXPECT_TRUE(GetMenuState(menu, 0, MF_BYPOSITION) & MF_CHECKED);
  DestroyMenu(main);
}

TEST_F(PlaylistCommands, SetPlaylistContentsWritesTheModeAndTheChosenEntries) {
  ASSERT_EQ(mfLoadPlaylistColumns(), 1);
  BindPlaylistOfKind(PL_KIND_DATA);
  const PLAYLISTCOLSTR* table = mfPlaylistColumnTable(PL_KIND_DATA);
  ASSERT_NE(table, nullptr);
  std::vector<uint32_t> bits;
  for (const PLAYLISTCOLUMNSTR& c : table->columns)
    if (c.bit) bits.push_back(c.bit);
  ASSERT_GE(bits.size(), 2u);
  row_->flags = static_cast<uint16_t>(row_->flags & ~(kChosen | kHidden));
  // Entries 0 and 1 chosen, the mode hidden.
  gxScriptAdd("dialog 1213: set 0 3; set 1 3; ok");
  EXPECT_EQ(plPlaylistOptionsDialog(tree_.set, doc(), tree_.view), 1);
  EXPECT_EQ(row_->flags & (kChosen | kHidden), kChosen | kHidden);
  EXPECT_EQ(static_cast<uint32_t>(row_->columnSets[PL_KIND_DATA]), bits[0] | bits[1] | 0x1u);
  // Cancelled: nothing changes.
  gxScriptAdd("dialog 1213: set 0 0; set 1 1; cancel");
  EXPECT_EQ(plPlaylistOptionsDialog(tree_.set, doc(), tree_.view), 0);
  EXPECT_EQ(row_->flags & (kChosen | kHidden), kChosen | kHidden);
  EXPECT_EQ(gxScriptUnscripted(), 0);
}

TEST_F(PlaylistCommands, NewDocumentStepsAskOrDoNothing) {
  const int32_t before = doc()->playlistCount;
  // Step 5 asks how to fill the playlist; any answer but 1 ends it, and
  // steps the table does not name do nothing.
  gxScriptAdd("dialog 1145: set 0 2; ok");
  EXPECT_EQ(plNewDocumentPlaylist(tree_.view, tree_.set, 5, 1), 0);
  gxScriptAdd("dialog 1145: cancel");
  EXPECT_EQ(plNewDocumentPlaylist(tree_.view, tree_.set, 5, 1), 0);
  EXPECT_EQ(plNewDocumentPlaylist(tree_.view, tree_.set, 3, 3), 0);
  EXPECT_EQ(plNewDocumentPlaylist(tree_.view, tree_.set, 9, 1), 0);
  EXPECT_EQ(gxScriptPending(), 0u);
  EXPECT_EQ(doc()->playlistCount, before);
  // Step 4 on a design for data playlists without one opens the editor on
  // its folder page: the data playlist confirmed becomes the design's.
  row_->playlist = -1;
  row_->playlistFallback = PL_KIND_DATA;
  gxScriptAdd("dialog 1127: text 14 Holiday; ok");
  EXPECT_EQ(plNewDocumentPlaylist(tree_.view, tree_.set, 4, 1), 1);
  ASSERT_EQ(doc()->playlistCount, before + 1);
  EXPECT_EQ(row_->playlist, before);
  EXPECT_EQ(plDocumentPlaylistKind(doc(), before), PL_KIND_DATA);
  EXPECT_EQ(Section(doc(), before, 3), u"Holiday");
}

TEST_F(PlaylistCommands, ImportOfANewEmptyPlaylistIsADataPlaylistWithoutRows) {
  PLIMPORTREQSTR request{};
  request.view = tree_.view;
  EXPECT_EQ(plImportPlaylist(nullptr, &request, PL_SOURCE_NEW), PL_IMPORT_NEW);
  ASSERT_NE(request.sections, nullptr);
  EXPECT_EQ(plSectionsKind(request.sections, request.count), PL_KIND_DATA);
  const PLSECTIONSTR* table = plFirstNonEmptySection(request.sections, request.count);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->rowCount, 0);
  plFreeSections(request.sections, request.count);
  // Sources that do not exist import nothing.
  for (int32_t source : {0, 8, -1}) {
    PLIMPORTREQSTR none{};
    EXPECT_EQ(plImportPlaylist(nullptr, &none, source), PL_IMPORT_NONE) << source;
    EXPECT_EQ(none.sections, nullptr);
  }
}

class PlaylistImport : public PlaylistCommands {
 protected:
  void SetUp() override {
    PlaylistCommands::SetUp();
    if (!plMediaManagerBound()) {
      ASSERT_EQ(plBindMediaManager((std::string(KV_BIN_DIR) + "/bcdmm.so").c_str()), 1);
    }
  }
};

TEST_F(PlaylistImport, APlaylistFileGoesThroughTheMediaManagerIntoTheDesign) {
  // Two tagged MP3 files named in an M3U list.
  ASSERT_TRUE(mediafiles::Write(dir_ + "/a.mp3", mediafiles::Song("Alpha Song", "Ann", "Roads", 383)));
  ASSERT_TRUE(mediafiles::Write(dir_ + "/b.mp3", mediafiles::Song("Beta Song", "Bob", "Roads", 766)));
  const std::string m3u = dir_ + "/road.m3u";
  ASSERT_TRUE(kvtest::WriteFile(m3u, dir_ + "/a.mp3\n" + dir_ + "/b.mp3\n"));
  gxScriptAdd(("dialog 1810: text 0 " + m3u + "; ok").c_str());
  const int32_t before = doc()->playlistCount, shown = row_->playlist;
  ASSERT_EQ(plImportIntoDesign(nullptr, tree_.view, PL_SOURCE_FILE), 1);
  ASSERT_EQ(doc()->playlistCount, before + 1);
  EXPECT_EQ(row_->playlist, before);
  EXPECT_EQ(plDocumentPlaylistKind(doc(), before), PL_KIND_AUDIO);
  EXPECT_EQ(Section(doc(), before, 3), u"road");
  const PLSECTIONSTR* table =
      plFirstNonEmptySection(doc()->playlists[before].sections, doc()->playlists[before].sectionCount);
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(table->rowCount, 2);
  const int32_t title = plFindColumn(table, 12);
  ASSERT_GE(title, 0);
  EXPECT_EQ(std::u16string(table->rows[0].values[title]), u"Alpha Song");
  EXPECT_EQ(std::u16string(table->rows[1].values[title]), u"Beta Song");
  const int32_t time = plFindColumn(table, 9);
  ASSERT_GE(time, 0);
  EXPECT_EQ(std::u16string(table->rows[1].values[time]), u"0:20");
  EXPECT_EQ(doc()->showPlaylistValues, 1);
  // The playlist database keeps a copy.
  PLAYDBSTR db{};
  plReadPlaylistDB(&db);
  EXPECT_EQ(db.count, 1);
  plFreePlaylistArray(db.playlists, db.count);
  // The undo of the import takes the playlist out again.
  EXPECT_EQ(gxUndo(nullptr), 1);
  EXPECT_EQ(doc()->playlistCount, before);
  EXPECT_EQ(row_->playlist, shown);
}

TEST_F(PlaylistImport, AFileNoImporterTakesChangesNothingAndSaysSo) {
  const std::string odd = dir_ + "/notes.odt";
  ASSERT_TRUE(kvtest::WriteFile(odd, "not a playlist\n"));
  gxTraceCapture(true);
  gxScriptAdd(("dialog 1810: text 0 " + odd + "; ok").c_str());
  gxScriptAdd("box 1955 -> 1");
  doc()->modified = 0;
  const int32_t before = doc()->playlistCount, shown = row_->playlist;
  EXPECT_EQ(plImportIntoDesign(nullptr, tree_.view, PL_SOURCE_FILE), 0);
  EXPECT_EQ(gxScriptPending(), 0u);
  EXPECT_EQ(doc()->playlistCount, before);
  EXPECT_EQ(row_->playlist, shown);
  EXPECT_EQ(doc()->modified, 0);
  gxTraceCapture(false);
  // A cancelled file dialog imports nothing either, without a message.
  gxScriptAdd("dialog 1810: cancel");
  EXPECT_EQ(plImportIntoDesign(nullptr, tree_.view, PL_SOURCE_FILE), 0);
  EXPECT_EQ(gxScriptUnscripted(), 0);
}

TEST_F(PlaylistCommands, ALoadedFileNamesTheDesignsBackground) {
  const std::string file = dir_ + "/bg.plv";
  ASSERT_TRUE(kvtest::WriteFile(file, Le("[PlayListV2]\n[1]\n2\n[3]\nCover\n[Background]\n" + dir_ + "/none.png\n")));
  const char* why = "";
  ASSERT_EQ(plLoadPlaylistFileFor(tree_.view, kvos::ToUtf16(file).c_str(), &why), 1) << why;
  EXPECT_EQ(Section(doc(), 0, 3), u"Cover");
  // The picture is missing: the background is not applied, nothing else
  // fails. A table named "Background" is never a picture.
  EXPECT_EQ(plApplyBackgroundSection(tree_.view), 0);
  EXPECT_EQ(row_->playlistKindApplied, PL_KIND_AUDIO);
}

TEST(PlaylistMediaFiles, TypesMatchByTheExtensionsInParentheses) {
  const struct {
    const char16_t* description;
    const char16_t* extension;
    bool match;
  } cases[] = {
      {u"MP3 files (.mp3;.mp2)", u".mp3", true},
      {u"MP3 files (.mp3;.mp2)", u".MP2", true},
      {u"MP3 files (.mp3;.mp2)", u".mp", false},
      {u"MP3 files (.mp3;.mp2) trailing", u".mp2", true},
      {u"Audio (.ogg)", u".ogg", true},
      {u"Audio .wav (.ogg)", u".wav", false},
      {u"No list", u".mp3", false},
      {u"Empty ()", u".mp3", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(plMatchesMediaType(c.description, c.extension), c.match)
        << kvos::ToUtf8(c.description) << " " << kvos::ToUtf8(c.extension);
}

TEST(PlaylistMediaFiles, ADiscIsListedTwoFolderLevelsDeep) {
  const std::string root = kvtest::NewTempDir("mp3disc");
  std::filesystem::create_directories(root + "/a/b/c");
  for (const char* file : {"/top.mp3", "/a/one.MP3", "/a/b/two.mp3", "/a/b/c/deep.mp3", "/a/notes.txt"})
    ASSERT_TRUE(kvtest::WriteFile(root + file, "x"));
  const std::string list = root + "/list.m3u";
  GXFILE out = gxOpen(kvos::ToUtf16(list).c_str(), "wb");
  ASSERT_NE(out, nullptr);
  const int32_t listed = plListMediaFiles(kvos::ToUtf16(root), {u"MP3 files (.mp3)"}, out);
  ASSERT_GE(gxClose(out), 0);
  EXPECT_EQ(listed, 3);
  const std::string text = kvtest::ReadFile(list);
  EXPECT_NE(text.find(root + "/top.mp3\n"), std::string::npos) << text;
  EXPECT_NE(text.find(root + "/a/one.MP3\n"), std::string::npos) << text;
  EXPECT_NE(text.find(root + "/a/b/two.mp3\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("deep.mp3"), std::string::npos) << text;
}

}  // namespace
