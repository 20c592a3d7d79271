// The player dialog of a playlist import: a player application's library
// (written by the test where the media manager's player importer finds
// it) listed by the media manager, its tree of playlists shown, a
// playlist chosen and written as playlist text, and the ways the dialog
// refuses or ends without one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "data/mmbind.h"
#include "data/playlist.h"
#include "data/plcommands.h"
#include "data/plfile.h"
#include "doc/document.h"
#include "doc/services.h"
#include "doc/view.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "windows/plimport.h"
#include "windows/tests/playerlibrary.h"
#include "windows/tests/shellboard.h"

namespace {

using playerlibrary::Answers;

const std::vector<playerlibrary::Track> kTracks = {
    {"Harbour Lights", "Coast Band", "Tides", "Folk", 185000, "file://localhost/music/harbour.m4a"},
    {"Rain, Again", "Coast Band", "Tides", "Folk", 62000, "file://localhost/music/rain.m4a"},
    {"Say \"When\"", "Mara Lind", "Evenings", "Jazz", 3599000, "file://localhost/music/when.m4a"},
    {"Low Tide", "Mara Lind", "Evenings", "Jazz", 7000, "file://localhost/music/low.m4a"},
};
const std::vector<playerlibrary::Playlist> kPlaylists = {{"Road Songs", {2, 0}}, {"Quiet", {3}}};

class PlayerImport : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = kvtest::NewTempDir("plplayer");
    const std::string path = dir_ + "/summer.kvd";
    ASSERT_TRUE(kvtest::WriteFile(path, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd")));
    ASSERT_TRUE(kvtest::OpenShellBoard(path, u"KVPLPLAYERTEST", &board_));
    // No library until a test writes one.
    const char* home = std::getenv("HOME");
    ASSERT_NE(home, nullptr);
    std::remove((std::string(home) + "/Music/iTunes/iTunes Music Library.xml").c_str());
  }
  // The media manager started with the library as it is now: the player
  // importer offers its application only when the library is there.
  void StartMediaManager() {
    if (plMediaManagerBound()) bcdmmShutdown();
    ASSERT_EQ(plBindMediaManager((std::string(KV_BIN_DIR) + "/bcdmm.so").c_str()), 1);
  }
  void TearDown() override {
    Answers::Remove();
    gxScriptClear();
    if (board_.board) kvtest::CloseShellBoard(&board_);
    if (plMediaManagerBound()) bcdmmShutdown();
  }
  // Runs one import from the player with the answers given.
  int32_t Import(int32_t source, Answers* answers, PLIMPORTREQSTR* request) {
    answers->Install();
    request->view = board_.view;
    const int32_t result = plImportPlaylist(nullptr, request, source);
    Answers::Remove();
    return result;
  }
  static std::string Value(const PLIMPORTREQSTR& r, int32_t number) {
    const PLSECTIONSTR* s = plFindSection(r.sections, r.count, number);
    return s && !s->columnCount && s->value ? kvos::ToUtf8(s->value) : "<none>";
  }
  // The rows of the imported table: "title|time|artist".
  static std::vector<std::string> Rows(const PLIMPORTREQSTR& r) {
    std::vector<std::string> out;
    const PLSECTIONSTR* table = plFirstNonEmptySection(r.sections, r.count);
    if (!table) return out;
    const int32_t title = plFindColumn(table, 12), time = plFindColumn(table, 9), artist = plFindColumn(table, 11);
    for (int32_t i = 0; i < table->rowCount; ++i) {
      auto cell = [&](int32_t c) { return c >= 0 && table->rows[i].values[c] ? kvos::ToUtf8(table->rows[i].values[c]) : ""; };
      out.push_back(cell(title) + "|" + cell(time) + "|" + cell(artist));
    }
    return out;
  }
  std::string dir_;
  kvtest::ShellBoard board_{};
};

TEST_F(PlayerImport, APlaylistChosenInTheTreeIsWrittenAndReadBack) {
  ASSERT_FALSE(playerlibrary::Write(kTracks, kPlaylists).empty());
  StartMediaManager();
  const std::vector<std::string> road = {"Say \"When\"|59:59|Mara Lind", "Harbour Lights|3:05|Coast Band"};
  struct Case {
    const char* what;
    std::vector<std::string> steps;
    int32_t result;
    std::string title;
    std::vector<std::string> rows;
    std::vector<bool> okOff;  // OK off at each opening
  } cases[] = {
      {"a playlist of the library", {"set 1 {Road Songs}; ok"}, PL_IMPORT_DONE, "Road Songs", road, {true}},
      {"OK with no playlist chosen is refused; then cancelled", {"ok", "cancel"}, PL_IMPORT_NONE, "", {}, {true, true}},
      {"cancelled with a playlist chosen", {"set 1 {Road Songs}; cancel"}, PL_IMPORT_NONE, "", {}, {true}},
      {"a folder chosen after a playlist leaves none current",
       {"set 1 {Road Songs}; set 1 {iTunes Playlists}; ok", "cancel"}, PL_IMPORT_NONE, "", {}, {true, true}},
      {"the application chosen again drops the tracks shown",
       {"set 1 {Road Songs}; press 12; ok", "set 1 {Quiet}; ok"}, PL_IMPORT_DONE, "Quiet",
       {"Low Tide|0:07|Mara Lind"}, {true, true}},
      {"another playlist, then the first again", {"set 1 {Quiet}; set 1 {Road Songs}; ok"}, PL_IMPORT_DONE,
       "Road Songs", road, {true}},
      // The album folder is closed at first; opened, its albums are rows.
      {"an album opened in the tree", {"set 1 {- Albums}; press 10; ok", "set 1 {Evenings}; ok"}, PL_IMPORT_DONE,
       "Evenings", {"Say \"When\"|59:59|Mara Lind", "Low Tide|0:07|Mara Lind"}, {true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gxScriptClear();
    gxWriteCfgString(appSettingsKey, u"ImportAppItem", u"");
    Answers answers;
    answers.steps = c.steps;
    PLIMPORTREQSTR request{};
    EXPECT_EQ(Import(PL_SOURCE_PLAYER, &answers, &request), c.result);
    EXPECT_EQ(answers.okOff, c.okOff);
    EXPECT_EQ(gxScriptPending(), 0u);
    EXPECT_EQ(gxScriptUnscripted(), 0);
    // The temporary file was read back and is gone.
    EXPECT_EQ(request.playlistFile[0], 0);
    char16_t remembered[64] = {};
    gxGetCfgString(appSettingsKey, u"ImportAppItem", u"", remembered, 64);
    if (c.result == PL_IMPORT_DONE) {
      EXPECT_EQ(Value(request, 3), c.title);
      EXPECT_EQ(Rows(request), c.rows);
      EXPECT_EQ(kvos::ToUtf8(remembered), "iTunes");
    } else {
      EXPECT_EQ(request.sections, nullptr);
      EXPECT_EQ(kvos::ToUtf8(remembered), "");
    }
    plFreeSections(request.sections, request.count);
  }
}

TEST_F(PlayerImport, TheTreeShowsTheLibraryAndOpensAFolderOnce) {
  ASSERT_FALSE(playerlibrary::Write(kTracks, kPlaylists).empty());
  StartMediaManager();
  // Opened, closed and opened again: the albums come once.
  Answers answers;
  answers.steps = {"set 1 {- Albums}; press 10; press 10; press 10; ok", "cancel"};
  PLIMPORTREQSTR request{};
  EXPECT_EQ(Import(PL_SOURCE_PLAYER, &answers, &request), PL_IMPORT_NONE);
  ASSERT_EQ(answers.rows.size(), 2u);
  const std::vector<std::string>& first = answers.rows[0];
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first[0], "iTunes Library");
  EXPECT_EQ(std::count(first.begin(), first.end(), "Evenings"), 0);
  EXPECT_EQ(std::count(first.begin(), first.end(), "Road Songs"), 1);
  EXPECT_EQ(std::count(first.begin(), first.end(), "Quiet"), 1);
  const std::vector<std::string>& second = answers.rows[1];
  EXPECT_EQ(std::count(second.begin(), second.end(), "Evenings"), 1);
  EXPECT_EQ(std::count(second.begin(), second.end(), "Tides"), 1);
  EXPECT_EQ(second.size(), first.size() + 2);
  EXPECT_EQ(answers.trackRows, (std::vector<int32_t>{0, 0}));
}

TEST_F(PlayerImport, TheApplicationNamedInTheRequest) {
  ASSERT_FALSE(playerlibrary::Write(kTracks, kPlaylists).empty());
  StartMediaManager();
  struct Case {
    const char16_t* name;
    int32_t result;
    int32_t opened;  // 0: no dialog shown
  } cases[] = {
      {u"", PL_IMPORT_NONE, 0},
      {u"Some Other Player", PL_IMPORT_NONE, 0},
      {u"ITUNES", PL_IMPORT_DONE, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(kvos::ToUtf8(c.name));
    gxScriptClear();
    gxWriteCfgString(appSettingsKey, u"ImportAppItem", u"");
    Answers answers;
    answers.steps = {"set 1 {Quiet}; ok"};
    PLIMPORTREQSTR request{};
    std::u16string(c.name).copy(request.application, 260);
    EXPECT_EQ(Import(PL_SOURCE_NAMED_PLAYER, &answers, &request), c.result);
    EXPECT_EQ(answers.opened, c.opened);
    // Only the playlist is the user's to choose.
    if (c.opened) {
      EXPECT_EQ(answers.appsOff, std::vector<bool>{true});
    }
    EXPECT_EQ(gxScriptUnscripted(), 0);
    if (c.result == PL_IMPORT_DONE) {
      EXPECT_EQ(Rows(request), std::vector<std::string>{"Low Tide|0:07|Mara Lind"});
    }
    // A named application is not remembered as the user's choice.
    char16_t remembered[64] = {};
    gxGetCfgString(appSettingsKey, u"ImportAppItem", u"", remembered, 64);
    EXPECT_EQ(remembered[0], 0);
    plFreeSections(request.sections, request.count);
  }
}

TEST_F(PlayerImport, WithoutAPlayerApplicationNothingIsShown) {
  // No library: the player importer offers no application.
  StartMediaManager();
  ASSERT_EQ(bcdmmIsAvailable(1), 0);
  Answers answers;
  answers.steps = {"set 1 0; ok"};
  PLIMPORTREQSTR request{};
  EXPECT_EQ(Import(PL_SOURCE_PLAYER, &answers, &request), PL_IMPORT_NONE);
  EXPECT_EQ(answers.opened, 0);
  EXPECT_EQ(request.sections, nullptr);
  // Nor without the media manager at all.
  bcdmmShutdown();
  EXPECT_EQ(Import(PL_SOURCE_PLAYER, &answers, &request), PL_IMPORT_NONE);
  EXPECT_EQ(answers.opened, 0);
  // The media manager's notices with no dialog open change nothing.
  EXPECT_EQ(plMediaManagerCallback(0, u"iTunes", 0), 0);
  EXPECT_EQ(plMediaManagerCallback(1, reinterpret_cast<const char16_t*>(intptr_t(0)), 0), 0);
  EXPECT_EQ(plMediaManagerCallback(1, reinterpret_cast<const char16_t*>(intptr_t(1000)), 0), 0);
}

}  // namespace
