// A playlist imported into the sample's design from a playlist file
// (command 3806, which stores the playlist with an undo record) and the
// import undone and redone (Undo, command 336): after the undo the project
// saves to the same bytes as before the import, after the redo to those of
// the import. And a new playlist typed in the playlist editor, reached
// through the playlist chooser, undone and redone the same way.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../importers/tests/mediafiles.h"
#include "data/mmbind.h"
#include "designs/designs.h"
#include "doc/newdocreq.h"
#include "doc/objects.h"
#include "doc/objtypes.h"
#include "doc/pages.h"
#include "gxwin/gxtest.h"
#include "samplejourney.h"
#include "stocks/layoutgeom.h"
#include "text/layout.h"
#include "store/fmtrecords.h"
#include "store/frameattrs.h"
#include "store/tests/playlistdoc.h"
#include "windows/docio.h"
#include "windows/docwindow.h"
#include "windows/tests/shellboard.h"

namespace {

using namespace playlistdoc;

class PlaylistEditJourney : public SampleJourney {
 protected:
  PlaylistEditJourney() : SampleJourney("pledit") {}
  void SetUp() override {
    SampleJourney::SetUp();
    if (!plMediaManagerBound()) {
      ASSERT_EQ(plBindMediaManager((std::string(KV_BIN_DIR) + "/bcdmm.so").c_str()), 1);
    }
    // The sample with a frame of playlist fields on the disc of page 0,
    // its design bound to an audio playlist of three tracks.
    ASSERT_TRUE(kvtest::WriteFile("summer.kvd", sample_));
    VIEWSTR* v = Open("summer.kvd");
    ASSERT_NE(v, nullptr);
    DOCUMENTSTR* d = v->document;
    int32_t block = 0;
    LABELDESIGNSTR* row = FirstRow(d, &block);
    ASSERT_NE(row, nullptr);
    AddPlaylist(d);
    row->playlist = 0;
    page_ = stkDesignPageIndex(d->layoutSet, block, 0, 5, 0);
    ASSERT_GE(page_, 0);
    ASSERT_NE(PlaceFrame(d, {TitleLine(), TrackLine(), u""}, block, page_), nullptr);
    ASSERT_EQ(Save(v, "codes.kvd"), 1);
  }
  // A text frame of the lines on the front of design 0 of a block (on its
  // design page), below the centre hole.
  static TEXTFRAMESTR* PlaceFrame(DOCUMENTSTR* d, const Lines& lines, int32_t block, int32_t page) {
    TEXTFRAMESTR* f = Frame(d, lines);
    f->x = 6000;
    f->y = 9400;
    f->width = 6000;
    f->height = 3000;
    f->content = OBJROTRECT{0, 0, 6000, 3000};
    winInitFrameSpec(&f->attrs);
    docConvertShade(d, &f->attrs.shade1);
    LAYOUTENTRYSTR& area = f->store->layout[0];
    area.right = static_cast<int16_t>(area.left + 6000);
    area.bottom = static_cast<int16_t>(area.top + 3000);
    area.width = 6000;
    f->layout = 0;
    f->block = block;
    f->design = 0;
    return objLinkToPage(d, f, nullptr, page, 0) == 1 ? f : nullptr;
  }
  void TearDown() override {
    gxScriptClear();
    if (board_.client) kvtest::CloseShellBoard(&board_);
    SampleJourney::TearDown();
  }
  TEXTFRAMESTR* FieldFrame(VIEWSTR* v) const {
    for (OBJECTSTR* o = v->document->pages[page_].firstObject; o; o = o->next)
      if (o->type == OBJ_TEXTFRAME) {
        auto* f = static_cast<TEXTFRAMESTR*>(o);
        const Lines lines = Read(f->store->first);
        if (!lines.empty() && lines[0].rfind(u"Title: ", 0) == 0) return f;
      }
    return nullptr;
  }
  // Saved once laid out, as the window's layout leaves a document before a
  // user saves it: paragraphs still waiting for layout store their rebreak
  // mark, which is no part of what an undo gives back.
  std::string SaveLaidOut(VIEWSTR* v, const char* name) {
    if (txtReformatDocument(v->document, v) != 1 || Save(v, name) != 1) return std::string();
    return kvtest::ReadFile(dir_ + "/" + name);
  }
  kvtest::ShellBoard board_{};
  int32_t page_ = 0;
};

}  // namespace

TEST_F(PlaylistEditJourney, AnImportUndoneSavesTheBytesOfBeforeAndRedoneThoseOfTheImport) {
  ASSERT_TRUE(kvtest::OpenShellBoard(dir_ + "/codes.kvd", u"KVPLAYLISTEDITJOURNEY", &board_));
  VIEWSTR* v = board_.view;
  const std::string before = SaveLaidOut(v, "before.kvd");
  ASSERT_FALSE(before.empty());
  ASSERT_NE(FieldFrame(v), nullptr);
  const Lines codes = Read(FieldFrame(v)->store->first);
  // A playlist file of one song imported (3806): stored with an undo record
  // and shown in the design's playlist fields.
  ASSERT_TRUE(mediafiles::Write(dir_ + "/pier.mp3", mediafiles::Song("Pier Song", "Coast Band", "Tides", 383)));
  ASSERT_TRUE(kvtest::WriteFile("night.m3u", "#EXTM3U\n" + dir_ + "/pier.mp3\n"));
  ASSERT_TRUE(gxScriptAdd(("dialog 1810: text 0 " + dir_ + "/night.m3u; ok").c_str()));
  SendMessage(board_.window, WM_COMMAND, 3806, 0);
  EXPECT_EQ(gxScriptPending(), 0u);
  ASSERT_NE(FieldFrame(v), nullptr);
  const Lines imported = Read(FieldFrame(v)->store->first);
  ASSERT_EQ(imported.size(), codes.size());
  EXPECT_NE(imported[1], codes[1]) << "the import shows the song in the track line";
  EXPECT_NE(imported[1].find(u"Pier Song"), U16::npos);
  const std::string afterImport = SaveLaidOut(v, "imported.kvd");
  ASSERT_FALSE(afterImport.empty());
  EXPECT_NE(afterImport, before);

  SendMessage(board_.window, WM_COMMAND, 336, 0);
  ASSERT_NE(FieldFrame(v), nullptr);
  EXPECT_EQ(Read(FieldFrame(v)->store->first), codes);
  EXPECT_TRUE(SaveLaidOut(v, "undone.kvd") == before) << "the undone project saves other bytes";

  SendMessage(board_.window, WM_COMMAND, 336, 0);
  ASSERT_NE(FieldFrame(v), nullptr);
  EXPECT_EQ(Read(FieldFrame(v)->store->first), imported);
  EXPECT_TRUE(SaveLaidOut(v, "redone.kvd") == afterImport) << "the redone project saves other bytes";
}

// A playlist file whose songs are no longer there (moved or deleted)
// imports nothing: the labels keep their track lines, and the user is told
// why in a message box (and on standard error), not left with an empty
// list.
TEST_F(PlaylistEditJourney, APlaylistOfMissingSongsImportsNothingAndSaysWhy) {
  ASSERT_TRUE(kvtest::OpenShellBoard(dir_ + "/codes.kvd", u"KVPLAYLISTEDITJOURNEY", &board_));
  VIEWSTR* v = board_.view;
  ASSERT_NE(FieldFrame(v), nullptr);
  const Lines codes = Read(FieldFrame(v)->store->first);
  const int32_t playlists = v->document->playlistCount;
  ASSERT_TRUE(kvtest::WriteFile("gone.m3u", "#EXTM3U\n" + dir_ + "/moved/one.mp3\n" + dir_ + "/moved/two.mp3\n"));
  gxTraceCapture(true);
  ASSERT_TRUE(gxScriptAdd(("dialog 1810: text 0 " + dir_ + "/gone.m3u; ok").c_str()));
  ASSERT_TRUE(gxScriptAdd("box * -> 1"));
  SendMessage(board_.window, WM_COMMAND, 3806, 0);
  const std::vector<std::string> lines = gxTraceLines();
  gxTraceCapture(false);
  EXPECT_EQ(gxScriptPending(), 0u);
  bool told = false;
  for (const std::string& line : lines)
    told = told || (line.rfind("box ", 0) == 0 && line.find("None of the files the playlist lists can be found") != std::string::npos);
  std::string trace;
  for (const std::string& line : lines) trace += line + "\n";
  EXPECT_TRUE(told) << "no message says why nothing was imported:\n" << trace;
  ASSERT_NE(FieldFrame(v), nullptr);
  EXPECT_EQ(Read(FieldFrame(v)->store->first), codes) << "the labels keep their track lines";
  EXPECT_EQ(v->document->playlistCount, playlists);
}

// The same on linked blocks: a new project on a stock of two blocks, their
// designs linked. The design's row on the other block follows the
// playlist's kind and takes its columns, and the playlist frame of its own
// design is written again with the kind's fields; the undo gives it back
// its columns and the frame its text, and the project saves the bytes of
// before.
TEST_F(PlaylistEditJourney, AnImportUndoneGivesLinkedBlocksBackTheirColumns) {
  ASSERT_TRUE(kvtest::OpenShellBoard(dir_ + "/codes.kvd", u"KVPLAYLISTEDITJOURNEY", &board_));
  NEWDOCREQSTR request{};
  request.layoutCount = 1;
  gxCopyString(request.layouts[0].stockReference, u"#2001,0", NEWDOC_REF_CHARS);
  HWND made = winNewDocWindow(nullptr, nullptr, &request, 0);
  ASSERT_TRUE(made);
  VIEWSTR* fresh = winGetDocWin(made)->view;
  ASSERT_EQ(stkBlockCount(fresh->document->layoutSet, 0), 2);
  fresh->document->layoutSet->linked = 1;
  std::u16string name = kvos::ToUtf16(dir_ + "/linked.kvd");
  name.resize(GX_MAX_PATH);
  ASSERT_EQ(winSaveDocument(fresh, HWND(), name.data(), 0, 1), 1);
  SendMessage(made, WM_CLOSE, 0, 0);
  kvtest::CloseShellBoard(&board_);

  ASSERT_TRUE(kvtest::OpenShellBoard(dir_ + "/linked.kvd", u"KVPLAYLISTEDITJOURNEY", &board_));
  VIEWSTR* v = board_.view;
  LAYOUTSETSTR* set = v->document->layoutSet;
  ASSERT_EQ(mfBlocksLinked(set), 1);
  // The other block's row last showed no kind and keeps no columns.
  BLOCKSTR& other = set->blocks[0][1];
  ASSERT_GT(other.designCount, 0);
  LABELDESIGNSTR& row = other.rows[0];
  row.playlistKindApplied = -1;
  for (int32_t& c : row.columnSets) c = 0;
  // That design's playlist frame, with a text of its own and no field.
  const int32_t otherPage = stkDesignPageIndex(set, 1, 0, 5, 0);
  ASSERT_GE(otherPage, 0);
  TEXTFRAMESTR* own = PlaceFrame(v->document, {u"Side notes", u""}, 1, otherPage);
  ASSERT_NE(own, nullptr);
  own->designFlags |= 0x2;
  const Lines ownText = Read(own->store->first);
  const std::string before = SaveLaidOut(v, "before.kvd");
  ASSERT_FALSE(before.empty());

  ASSERT_TRUE(mediafiles::Write(dir_ + "/pier.mp3", mediafiles::Song("Pier Song", "Coast Band", "Tides", 383)));
  ASSERT_TRUE(kvtest::WriteFile("night.m3u", "#EXTM3U\n" + dir_ + "/pier.mp3\n"));
  ASSERT_TRUE(gxScriptAdd(("dialog 1810: text 0 " + dir_ + "/night.m3u; ok").c_str()));
  SendMessage(board_.window, WM_COMMAND, 3806, 0);
  EXPECT_EQ(gxScriptPending(), 0u);
  EXPECT_NE(row.columnSets[0] | row.columnSets[1] | row.columnSets[2], 0) << "the linked block's row took no columns";
  const Lines rewritten = Read(own->store->first);
  EXPECT_NE(rewritten, ownText) << "the linked design's playlist frame was not written again";
  const std::string afterImport = SaveLaidOut(v, "imported.kvd");
  ASSERT_FALSE(afterImport.empty());
  EXPECT_NE(afterImport, before);

  SendMessage(board_.window, WM_COMMAND, 336, 0);
  EXPECT_EQ(row.columnSets[0] | row.columnSets[1] | row.columnSets[2], 0)
      << "the linked block's row kept the import's columns";
  EXPECT_EQ(Read(own->store->first), ownText);
  EXPECT_TRUE(SaveLaidOut(v, "undone.kvd") == before) << "the undone project saves other bytes";
  SendMessage(board_.window, WM_COMMAND, 336, 0);
  EXPECT_EQ(Read(own->store->first), rewritten);
  EXPECT_TRUE(SaveLaidOut(v, "redone.kvd") == afterImport) << "the redone project saves other bytes";
}

// A new audio playlist typed in the playlist editor, reached through the
// playlist chooser (command 212, "- New Audio Playlist"), shown in the
// design's playlist fields; Undo takes it out again (the project saves the
// bytes of before) and Redo brings it back.
TEST_F(PlaylistEditJourney, ANewPlaylistTypedInItsDialogIsShownUndoneAndRedone) {
  ASSERT_TRUE(kvtest::OpenShellBoard(dir_ + "/codes.kvd", u"KVPLAYLISTEDITJOURNEY", &board_));
  VIEWSTR* v = board_.view;
  // The chooser completes the document's playlists to the default sections
  // of their kinds whenever it ends with OK, which no undo takes back: it
  // runs once first (the design's own playlist chosen again), so that
  // "before" is the project as the new playlist finds it.
  ASSERT_TRUE(gxScriptAdd("dialog 1149: set 0 2; ok"));
  SendMessage(board_.window, WM_COMMAND, 212, 0);
  const std::string before = SaveLaidOut(v, "before.kvd");
  ASSERT_FALSE(before.empty());
  ASSERT_NE(FieldFrame(v), nullptr);
  const Lines shown = Read(FieldFrame(v)->store->first);
  const int32_t playlists = v->document->playlistCount;
  // Tree: 0 the document's heading, 1 no playlist, 2 the sample's
  // playlist, 3 a new data playlist, 4 a new audio playlist. The editor's
  // items 16 and 17 are the title and artist, 0 and 3 a track's title and
  // play time.
  ASSERT_TRUE(gxScriptAdd("dialog 1149: set 0 4; ok"));
  ASSERT_TRUE(gxScriptAdd("dialog 1127: text 16 Harbour Nights; text 17 Dock Band; text 0 Pier Song; "
                          "text 3 6:23; press 302; ok"));
  SendMessage(board_.window, WM_COMMAND, 212, 0);
  EXPECT_EQ(gxScriptPending(), 0u);
  ASSERT_EQ(v->document->playlistCount, playlists + 1);
  ASSERT_NE(FieldFrame(v), nullptr);
  const Lines typed = Read(FieldFrame(v)->store->first);
  ASSERT_GE(typed.size(), 2u);
  EXPECT_NE(typed[0].find(u"Harbour Nights"), U16::npos) << "the title line shows the typed title";
  EXPECT_NE(typed[1].find(u"Pier Song"), U16::npos) << "the track line shows the typed track";
  const std::string afterEdit = SaveLaidOut(v, "typed.kvd");
  ASSERT_FALSE(afterEdit.empty());
  EXPECT_NE(afterEdit, before);

  SendMessage(board_.window, WM_COMMAND, 336, 0);
  EXPECT_EQ(v->document->playlistCount, playlists);
  ASSERT_NE(FieldFrame(v), nullptr);
  EXPECT_EQ(Read(FieldFrame(v)->store->first), shown);
  EXPECT_TRUE(SaveLaidOut(v, "undone.kvd") == before) << "the undone project saves other bytes";

  SendMessage(board_.window, WM_COMMAND, 336, 0);
  ASSERT_NE(FieldFrame(v), nullptr);
  EXPECT_EQ(Read(FieldFrame(v)->store->first), typed);
  EXPECT_TRUE(SaveLaidOut(v, "redone.kvd") == afterEdit) << "the redone project saves other bytes";
}

// A new data playlist filled on the editor's folder page, reached through
// the playlist chooser (command 212, "- New Data Playlist"): every drive
// shown, a folder of small media files made here opened in the browser,
// two of its files chosen and added. The design shows the new playlist, and
// the project saved and opened again holds both rows with their fields and
// the folder's name as the playlist's label.
TEST_F(PlaylistEditJourney, FilesOfAFolderChosenOnTheFolderPageAreKeptWithTheProject) {
  ASSERT_TRUE(kvtest::OpenShellBoard(dir_ + "/codes.kvd", u"KVPLAYLISTEDITJOURNEY", &board_));
  VIEWSTR* v = board_.view;
  const std::string music = dir_ + "/Harbour";
  ASSERT_TRUE(std::filesystem::create_directory(music));
  const char* titles[] = {"Anchor", "Buoy", "Crane"};
  for (const char* t : titles)
    ASSERT_TRUE(mediafiles::Write(music + "/" + t + ".mp3", mediafiles::Song(t, "Dock Band", "Quay", 383)));
  const int32_t playlists = v->document->playlistCount;
  // Tree: 3 is "- New Data Playlist". Browser rows in Harbour: 0 Anchor.mp3,
  // 1 Buoy.mp3, 2 Crane.mp3.
  ASSERT_TRUE(gxScriptAdd("dialog 1149: set 0 3; ok"));
  ASSERT_TRUE(gxScriptAdd(("dialog 1127: press 66; text 41 " + music + "; set 41 0; pick 41 2; press 61; ok").c_str()));
  SendMessage(board_.window, WM_COMMAND, 212, 0);
  EXPECT_EQ(gxScriptPending(), 0u);
  ASSERT_EQ(v->document->playlistCount, playlists + 1);
  int32_t block = 0;
  LABELDESIGNSTR* row = FirstRow(v->document, &block);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->playlist, playlists) << "the design shows the new playlist";
  ASSERT_EQ(Save(v, "folder.kvd"), 1);

  VIEWSTR* again = Open("folder.kvd");
  ASSERT_NE(again, nullptr);
  ASSERT_EQ(again->document->playlistCount, playlists + 1);
  const PLAYLISTSTR& p = again->document->playlists[playlists];
  EXPECT_EQ(plSectionsKind(p.sections, p.sectionCount), PL_KIND_DATA);
  const PLSECTIONSTR* label = plFindSection(p.sections, p.sectionCount, 3);
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(kvos::ToUtf8(label->value ? label->value : u""), "Harbour");
  const PLSECTIONSTR* table = plFirstNonEmptySection(p.sections, p.sectionCount);
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(table->rowCount, 2);
  auto value = [&](int32_t r, int32_t field) {
    const int32_t c = plFindColumnNoCase(field, table);
    return c >= 0 && c < table->rows[r].count && table->rows[r].values[c] ? kvos::ToUtf8(table->rows[r].values[c])
                                                                          : std::string();
  };
  const char* chosen[] = {"Anchor.mp3", "Crane.mp3"};
  for (int32_t r = 0; r < 2; ++r) {
    EXPECT_EQ(value(r, 12), chosen[r]);
    EXPECT_EQ(value(r, 13), chosen[r]);
    EXPECT_EQ(value(r, 10), "File");
    EXPECT_EQ(value(r, 14), music + "/" + chosen[r]);
    EXPECT_NE(value(r, 11).find('/'), std::string::npos) << "a date";
    EXPECT_NE(value(r, 15).find(':'), std::string::npos) << "a time of day";
    const std::string size = value(r, 9);
    EXPECT_TRUE(size.size() > 3 && size.compare(size.size() - 3, 3, " KB") == 0) << size;
  }
}

// The folder page's browser is a tree: a folder of the one opened is
// opened below it (a double click on its row), a file of it and a file of
// the folder itself picked, and added with the indent option on. The rows
// hold each file's name (the one below indented by its level), its type
// and its full path, in the order the tree shows them.
TEST_F(PlaylistEditJourney, FilesPickedInAFolderOpenedInTheBrowsersTreeFillTheEditor) {
  ASSERT_TRUE(kvtest::OpenShellBoard(dir_ + "/codes.kvd", u"KVPLAYLISTEDITJOURNEY", &board_));
  VIEWSTR* v = board_.view;
  const std::string music = dir_ + "/Harbour";
  ASSERT_TRUE(std::filesystem::create_directories(music + "/Live"));
  ASSERT_TRUE(mediafiles::Write(music + "/Anchor.mp3", mediafiles::Song("Anchor", "Dock Band", "Quay", 383)));
  ASSERT_TRUE(mediafiles::Write(music + "/Live/Deck.mp3", mediafiles::Song("Deck", "Dock Band", "Quay", 383)));
  const int32_t playlists = v->document->playlistCount;
  // Browser rows in Harbour: 0 Live/, 1 Anchor.mp3; with Live opened:
  // 0 Live/, 1 Deck.mp3 (one level down), 2 Anchor.mp3.
  ASSERT_TRUE(gxScriptAdd("dialog 1149: set 0 3; ok"));
  ASSERT_TRUE(gxScriptAdd(("dialog 1127: press 66; text 41 " + music +
                           "; double 41 0; set 41 1; pick 41 2; set 43 1; press 61; ok").c_str()));
  SendMessage(board_.window, WM_COMMAND, 212, 0);
  EXPECT_EQ(gxScriptPending(), 0u);
  ASSERT_EQ(v->document->playlistCount, playlists + 1);
  const PLAYLISTSTR& p = v->document->playlists[playlists];
  const PLSECTIONSTR* table = plFirstNonEmptySection(p.sections, p.sectionCount);
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(table->rowCount, 2);
  auto value = [&](int32_t r, int32_t field) {
    const int32_t c = plFindColumnNoCase(field, table);
    return c >= 0 && c < table->rows[r].count && table->rows[r].values[c] ? kvos::ToUtf8(table->rows[r].values[c])
                                                                          : std::string();
  };
  EXPECT_EQ(value(0, 12), "  Deck.mp3") << "a level below the folder: indented";
  EXPECT_EQ(value(0, 14), music + "/Live/Deck.mp3");
  EXPECT_EQ(value(1, 12), "Anchor.mp3");
  EXPECT_EQ(value(1, 14), music + "/Anchor.mp3");
  for (int32_t r = 0; r < 2; ++r) EXPECT_EQ(value(r, 10), "File");
}
