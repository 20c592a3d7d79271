// A playlist file imported through Import Playlist from File (command
// 3806) into the sample project's design, whose frame holds a title line
// and a track line of playlist fields: the fields show the tracks with the
// titles the test wrote into the music files' tags, and the project is
// saved, reopened with them and printed to PDF. The same from a disc
// image read through Read a Disc (command 3863): its CD-Text titles and
// its track lengths. A file no importer takes changes nothing and says
// why. The album covers of an imported playlist make a collage.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "../../importers/tests/mediafiles.h"
#include "data/mmbind.h"
#include "data/plfile.h"
#include "doc/objects.h"
#include "doc/objtypes.h"
#include "doc/pages.h"
#include "doc/designrows.h"
#include "doc/layoutset.h"
#include "gxwin/dlgitems.h"
#include "gxwin/gdi.h"
#include "gxwin/gxtest.h"
#include "kvpictures.h"
#include "pngread.h"
#include "samplejourney.h"
#include "stocks/layoutgeom.h"
#include "store/fmtrecords.h"
#include "store/frameattrs.h"
#include "store/pldb.h"
#include "store/tests/playlistdoc.h"
#include "toolrun.h"
#include "windows/tests/discimage.h"
#include "windows/tests/shellboard.h"

namespace {

using namespace playlistdoc;

class PlaylistImportJourney : public SampleJourney {
 protected:
  PlaylistImportJourney() : SampleJourney("plimport") {}
  void SetUp() override {
    SampleJourney::SetUp();
    if (!plMediaManagerBound()) {
      ASSERT_EQ(plBindMediaManager((std::string(KV_BIN_DIR) + "/bcdmm.so").c_str()), 1);
    }
    // The sample with a frame of playlist fields on the disc of page 0,
    // made as the designer makes a frame: its frame settings (left zero,
    // its text is drawn hollow, as outlines only, which a PDF holds as
    // paths and not as text), its text area the frame's size, and its
    // text ending in the empty closing paragraph (without it the last
    // line is not laid out).
    ASSERT_TRUE(kvtest::WriteFile("summer.kvd", sample_));
    VIEWSTR* v = Open("summer.kvd");
    ASSERT_NE(v, nullptr);
    DOCUMENTSTR* d = v->document;
    int32_t block = 0;
    ASSERT_NE(FirstRow(d, &block), nullptr);
    TEXTFRAMESTR* f = Frame(d, {TitleLine(), TrackLine(), u""});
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
    // On the front page of the block's first design, which the print draws.
    page_ = stkDesignPageIndex(d->layoutSet, block, 0, 5, 0);
    ASSERT_GE(page_, 0);
    ASSERT_EQ(objLinkToPage(d, f, nullptr, page_, 0), 1);
    ASSERT_EQ(Save(v, "codes.kvd"), 1);
  }
  void TearDown() override {
    unsetenv("KV_DISC_DRIVES");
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
  // Every non-empty line of the frame is in the PDF as text.
  static void ExpectPrinted(const std::string& pdf, const Lines& lines) {
    ASSERT_EQ(std::system(("pdftotext '" + pdf + "' '" + pdf + ".txt' 2>/dev/null").c_str()), 0);
    const std::string printed = kvtest::ReadFile(pdf + ".txt");
    for (const U16& line : lines) {
      if (!line.empty()) {
        EXPECT_NE(printed.find(kvos::ToUtf8(line)), std::string::npos) << kvos::ToUtf8(line) << "\n" << printed;
      }
    }
  }
  kvtest::ShellBoard board_{};
  int32_t page_ = 0;
};

}  // namespace

TEST_F(PlaylistImportJourney, ImportedFromAFileShownSavedReopenedAndPrinted) {
  // Three tagged songs in an M3U list; titles with a comma and a quote.
  const std::vector<std::string> titles = {"Harbour Lights", "Rain, Again", "Say \"When\""};
  std::string list = "#EXTM3U\n";
  for (size_t i = 0; i < titles.size(); ++i) {
    const std::string name = dir_ + "/t" + std::to_string(i) + ".mp3";
    ASSERT_TRUE(mediafiles::Write(name, mediafiles::Song(titles[i], "Coast Band", "Tides", 383)));
    list += name + "\n";
  }
  ASSERT_TRUE(kvtest::WriteFile("tides.m3u", list));

  ASSERT_TRUE(kvtest::OpenShellBoard(dir_ + "/codes.kvd", u"KVPLAYLISTIMPORTJOURNEY", &board_));
  VIEWSTR* v = board_.view;
  const int32_t before = v->document->playlistCount;
  gxScriptAdd(("dialog 1810: text 0 " + dir_ + "/tides.m3u; ok").c_str());
  SendMessage(board_.window, WM_COMMAND, 3806, 0);
  EXPECT_EQ(gxScriptPending(), 0u);
  ASSERT_EQ(v->document->playlistCount, before + 1);
  TEXTFRAMESTR* f = FieldFrame(v);
  ASSERT_NE(f, nullptr);
  // The playlist's title is the list file's name; each track a line.
  const Lines shown = {u"Title: tides", u"1. Harbour Lights (0:10)", u"2. Rain, Again (0:10)",
                       u"3. Say \"When\" (0:10)", u""};
  EXPECT_EQ(Read(f->store->first), shown);
  ASSERT_EQ(Save(v, "imported.kvd"), 1);
  ASSERT_EQ(Save(v, "imported2.kvd"), 1);
  kvtest::CloseShellBoard(&board_);
  board_ = kvtest::ShellBoard{};

  // Reopened: the values and the playlist come back.
  VIEWSTR* w = Open("imported2.kvd");
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(w->document->playlistCount, before + 1);
  TEXTFRAMESTR* g = FieldFrame(w);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(Read(g->store->first), shown);

  // Printed to PDF from the reopened project.
  const ToolRun print = RunTool("kvrender", "--all '" + dir_ + "/imported2.kvd' '" +
                                                dir_ + "/imported.pdf'");
  ASSERT_EQ(print.status, 0);
  EXPECT_FALSE(kvtest::ReadFile(dir_ + "/imported.pdf").empty());
  ExpectPrinted(dir_ + "/imported.pdf", shown);
}

// A playlist file typed by hand in the text form (UTF-16 little-endian,
// CR LF lines, a value with a quoted comma, a doubled quote and stray text
// after a closing quote) given to the designer as its playlist file: the
// design's playlist fields show its title and tracks, and the project is
// saved, reopened with them and printed to PDF.
TEST_F(PlaylistImportJourney, AHandWrittenPlaylistFileShownSavedReopenedAndPrinted) {
  const std::string text =
      "[PlayListV2]\r\n\r\n"
      "[3]\r\nNight Drive\r\n\r\n"
      "[4]\r\nVarious\r\n\r\n"
      "[8]\r\n3\r\n\r\n"
      "[1]\r\n2\r\n\r\n"
      "[256:15,11,12,9,13,14]\r\n"
      "\"Pop\",\"Ann\",\"Coast, Road\",\"3:05\",\"Maps\",\"/m/1.mp3\"\r\n"
      "\"Rock\",\"Bob\",\"Say \"\"Go\"\"\" loud,\"4:26\",\"\",\"/m/2.mp3\"\r\n"
      "  Jazz,Cy,Late Set,5:00,Blue,/m/3.mp3\r\n";
  std::string le;
  for (char c : text) le += {c, '\0'};
  ASSERT_TRUE(kvtest::WriteFile("drive.plv", le));
  ASSERT_TRUE(kvtest::OpenShellBoard(dir_ + "/codes.kvd", u"KVPLAYLISTIMPORTJOURNEY", &board_));
  VIEWSTR* v = board_.view;
  ASSERT_EQ(plLoadPlaylistFile(v, kvos::ToUtf16(dir_ + "/drive.plv").c_str()), 1);
  TEXTFRAMESTR* f = FieldFrame(v);
  ASSERT_NE(f, nullptr);
  const Lines shown = {u"Title: Night Drive", u"1. Coast, Road (3:05)", u"2. Say \"Go\" (4:26)",
                       u"3. Late Set (5:00)", u""};
  EXPECT_EQ(Read(f->store->first), shown);
  ASSERT_EQ(Save(v, "drive.kvd"), 1);
  kvtest::CloseShellBoard(&board_);
  board_ = kvtest::ShellBoard{};
  // The playlist file is an input: it stays.
  EXPECT_FALSE(kvtest::ReadFile(dir_ + "/drive.plv").empty());

  VIEWSTR* w = Open("drive.kvd");
  ASSERT_NE(w, nullptr);
  TEXTFRAMESTR* g = FieldFrame(w);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(Read(g->store->first), shown);
  const ToolRun print = RunTool("kvrender", "--all '" + dir_ + "/drive.kvd' '" + dir_ + "/drive.pdf'");
  ASSERT_EQ(print.status, 0);
  ExpectPrinted(dir_ + "/drive.pdf", shown);
}

TEST_F(PlaylistImportJourney, AFileNoImporterTakesChangesNothingAndSaysWhy) {
  ASSERT_TRUE(kvtest::WriteFile("notes.odt", "no playlist here\n"));
  ASSERT_TRUE(kvtest::OpenShellBoard(dir_ + "/codes.kvd", u"KVPLAYLISTIMPORTJOURNEY", &board_));
  VIEWSTR* v = board_.view;
  const int32_t before = v->document->playlistCount;
  PLAYDBSTR db{};
  plReadPlaylistDB(&db);
  const int32_t kept = db.count;
  plFreePlaylistArray(db.playlists, db.count);
  db = PLAYDBSTR{};
  gxTraceCapture(true);
  gxScriptAdd(("dialog 1810: text 0 " + dir_ + "/notes.odt; ok").c_str());
  gxScriptAdd("box 1955 -> 1");
  SendMessage(board_.window, WM_COMMAND, 3806, 0);
  EXPECT_EQ(gxScriptPending(), 0u);
  bool told = false;
  for (const std::string& line : gxTraceLines())
    if (line.find("File type(s) not supported") != std::string::npos) told = true;
  gxTraceCapture(false);
  EXPECT_TRUE(told);
  EXPECT_EQ(v->document->playlistCount, before);
  EXPECT_EQ(v->document->modified, 0);
  TEXTFRAMESTR* f = FieldFrame(v);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(Read(f->store->first), (Lines{u"Title: {3}", u"{0}. {12} ({9})", u""}));
  plReadPlaylistDB(&db);
  EXPECT_EQ(db.count, kept);
  plFreePlaylistArray(db.playlists, db.count);
}

TEST_F(PlaylistImportJourney, ReadFromADiscImageShownSavedReopenedAndPrinted) {
  // Three audio tracks with CD-Text, then a data track that is no music.
  const std::string cue = discimage::Write(dir_, "harbour",
                                           {{65, true, "Pier Song", "Mara Lind"},
                                            {7, true, "Gulls"},
                                            {12, true, "Tide, Turning"},
                                            {3, false}},
                                           "Harbour Nights", "The Quay Band");
  setenv("KV_DISC_DRIVES", cue.c_str(), 1);
  ASSERT_TRUE(kvtest::OpenShellBoard(dir_ + "/codes.kvd", u"KVPLAYLISTIMPORTJOURNEY", &board_));
  // The disc's text is asked first; the online lookup is off.
  gxWriteCfgInt(u"bcdmm5\\settings\\CDDVD", u"nFilters", 1);
  gxWriteCfgString(u"bcdmm5\\settings\\CDDVD", u"filter0", u"E20C8699-7CD1-4A1A-8043-AA7FA2BFDB9F");
  gxWriteCfgInt(u"bcdmm5\\settings\\F1025652-3B4E-4765-B2A8-D2511D81F3B8\\local", u"Enabled", 0);
  VIEWSTR* v = board_.view;
  const int32_t before = v->document->playlistCount;
  gxScriptAdd("dialog 1206: set 0 0; ok");
  SendMessage(board_.window, WM_COMMAND, 3863, 0);
  EXPECT_EQ(gxScriptPending(), 0u);
  ASSERT_EQ(v->document->playlistCount, before + 1);
  TEXTFRAMESTR* f = FieldFrame(v);
  ASSERT_NE(f, nullptr);
  // The disc's title, each audio track with its CD-Text title and its
  // length from the table of contents.
  const Lines shown = {u"Title: Harbour Nights", u"1. Pier Song (1:05)", u"2. Gulls (0:07)",
                       u"3. Tide, Turning (0:12)", u""};
  EXPECT_EQ(Read(f->store->first), shown);
  ASSERT_EQ(Save(v, "disc.kvd"), 1);
  kvtest::CloseShellBoard(&board_);
  board_ = kvtest::ShellBoard{};

  VIEWSTR* w = Open("disc.kvd");
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(w->document->playlistCount, before + 1);
  TEXTFRAMESTR* g = FieldFrame(w);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(Read(g->store->first), shown);
  const ToolRun print = RunTool("kvrender", "--all '" + dir_ + "/disc.kvd' '" + dir_ + "/disc.pdf'");
  ASSERT_EQ(print.status, 0);
  EXPECT_FALSE(kvtest::ReadFile(dir_ + "/disc.pdf").empty());
  ExpectPrinted(dir_ + "/disc.pdf", shown);
}

// A collage of the imported songs' covers: four songs, two of one album
// with covers of their own, one of another album, one without a cover.
// Skipping repeated albums, the grid (3 x 3, its empty tiles left white)
// shows the first album's cover and the other album's; allowing repeats,
// the second song's cover comes between them.
TEST_F(PlaylistImportJourney, AlbumCoversOfTheImportedSongsMakeACollage) {
  struct SongCover {
    const char* title;
    const char* album;
    uint32_t rgb;  // 0: no cover
  } songs[] = {{"Pier", "Tides", 0xC00000}, {"Gulls", "Tides", 0x600000}, {"Dune", "Sands", 0x00B000},
               {"Reef", "Coral", 0}};
  std::string list = "#EXTM3U\n";
  int n = 0;
  for (const SongCover& song : songs) {
    std::vector<mediafiles::Bytes> frames = {mediafiles::Text(3, "TIT2", song.title),
                                             mediafiles::Text(3, "TALB", song.album)};
    if (song.rgb) {
      mediafiles::Bytes apic = {0};
      mediafiles::Append(&apic, std::string("image/png"));
      apic.insert(apic.end(), {0, 3, 0});
      const uint32_t rgb = song.rgb;
      mediafiles::Append(&apic, kvtest::MakePng(6, 6, [rgb](uint32_t, uint32_t) { return 0xFF000000u | rgb; }));
      frames.push_back(mediafiles::Id3Frame(3, "APIC", apic));
    }
    mediafiles::Bytes file = mediafiles::Id3v2(3, frames);
    mediafiles::Append(&file, mediafiles::Frames(383));
    const std::string name = dir_ + "/s" + std::to_string(n++) + ".mp3";
    ASSERT_TRUE(mediafiles::Write(name, file));
    list += name + "\n";
  }
  ASSERT_TRUE(kvtest::WriteFile("shore.m3u", list));
  ASSERT_TRUE(kvtest::OpenShellBoard(dir_ + "/codes.kvd", u"KVPLAYLISTIMPORTJOURNEY", &board_));
  VIEWSTR* v = board_.view;
  gxScriptAdd(("dialog 1810: text 0 " + dir_ + "/shore.m3u; ok").c_str());
  SendMessage(board_.window, WM_COMMAND, 3806, 0);
  ASSERT_EQ(gxScriptPending(), 0u);
  const LABELSIDESTR& side = v->document->layoutSet->blocks[v->layout][v->block].rows[v->design].sides[v->side];

  // The colour of tile t of the collage picture (3 x 3 tiles of 266).
  auto tiles = [&] {
    std::vector<uint32_t> seen;
    HDC image = LoadPngImage(kvos::ToUtf8(side.picture.fileName));
    EXPECT_NE(image, nullptr);
    if (!image) return seen;
    for (int t = 0; t < 9; ++t) {
      const COLORREF c = gxGetPixel(image, t % 3 * 266 + 133, t / 3 * 266 + 133);
      seen.push_back(((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF));
    }
    gxDeleteDC(image);
    return seen;
  };
  const struct {
    const char* name;
    const char* dialog;
    std::vector<uint32_t> expected;
  } runs[] = {
      {"repeated albums skipped", "dialog 1185: set 1 1; set 3 0; ok",
       {0xC00000, 0x00B000, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF}},
      {"repeats allowed", "dialog 1185: set 1 0; ok",
       {0xC00000, 0x600000, 0x00B000, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF}},
  };
  for (const auto& run : runs) {
    SCOPED_TRACE(run.name);
    gxScriptAdd(run.dialog);
    SendMessage(board_.window, WM_COMMAND, 3759, 0);
    EXPECT_EQ(gxScriptPending(), 0u);
    EXPECT_EQ(side.collagePresent, 1);
    EXPECT_NE(side.collageOptions & 0x10, 0) << "the playlist was used";
    EXPECT_EQ(side.collageFileCount, 0) << "no file was picked";
    EXPECT_EQ(tiles(), run.expected);
  }
  EXPECT_EQ(gxScriptUnscripted(), 0);
}

// Songs whose files give no cover: the first-cover search finds none, so
// the dialog leaves the playlist out (its box and the skip-repeats box
// cleared and off); with no picture of the user's either there is nothing
// to build and no collage is kept.
TEST_F(PlaylistImportJourney, SongsWithoutCoversLeaveThePlaylistOutOfTheCollage) {
  std::string list = "#EXTM3U\n";
  for (int i = 0; i < 3; ++i) {
    const std::string name = dir_ + "/bare" + std::to_string(i) + ".mp3";
    ASSERT_TRUE(mediafiles::Write(name, mediafiles::Song("Bare " + std::to_string(i), "Band", "Plain", 383)));
    list += name + "\n";
  }
  ASSERT_TRUE(kvtest::WriteFile("bare.m3u", list));
  ASSERT_TRUE(kvtest::OpenShellBoard(dir_ + "/codes.kvd", u"KVPLAYLISTIMPORTJOURNEY", &board_));
  VIEWSTR* v = board_.view;
  gxScriptAdd(("dialog 1810: text 0 " + dir_ + "/bare.m3u; ok").c_str());
  SendMessage(board_.window, WM_COMMAND, 3806, 0);
  ASSERT_EQ(gxScriptPending(), 0u);
  struct Shown {
    bool seen = false;
    int64_t playlist = -1, skip = -1;
    uint32_t playlistFlags = 0, skipFlags = 0;
  } shown;
  gxTestSetDialogShownHook(
      [](uint32_t id, const GXGENDIALOGSTR* items, int32_t count, void* user) {
        auto* out = static_cast<Shown*>(user);
        if (id != 1185 || count < 8) return;
        *out = Shown{true, items[7].value, items[1].value, items[7].flags, items[1].flags};
      },
      &shown);
  gxScriptAdd("dialog 1185: ok");
  SendMessage(board_.window, WM_COMMAND, 3759, 0);
  gxTestSetDialogShownHook(nullptr, nullptr);
  EXPECT_EQ(gxScriptPending(), 0u);
  ASSERT_TRUE(shown.seen);
  EXPECT_EQ(shown.playlist, 0);
  EXPECT_EQ(shown.skip, 0);
  EXPECT_NE(shown.playlistFlags & 0x100000u, 0u) << "the playlist box is off";
  EXPECT_NE(shown.skipFlags & 0x100000u, 0u) << "the skip-repeats box is off";
  const LABELSIDESTR& side = v->document->layoutSet->blocks[v->layout][v->block].rows[v->design].sides[v->side];
  EXPECT_EQ(side.collagePresent, 0);
}
