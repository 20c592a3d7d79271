// A playlist of a player application's library imported through Import
// Playlist from a Player (command 3748) into the sample project's design,
// whose frame holds a title line and a track line of playlist fields: the
// user picks the playlist in the player dialog's tree, the fields show its
// tracks with the titles and times the library holds, and the project is
// saved, saved again, reopened with them and printed to PDF.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "data/mmbind.h"
#include "doc/objects.h"
#include "doc/objtypes.h"
#include "doc/pages.h"
#include "gxwin/gxtest.h"
#include "kvos/utf.h"
#include "samplejourney.h"
#include "stocks/layoutgeom.h"
#include "store/fmtrecords.h"
#include "store/frameattrs.h"
#include "store/pldb.h"
#include "store/tests/playlistdoc.h"
#include "toolrun.h"
#include "windows/tests/playerlibrary.h"
#include "windows/tests/shellboard.h"

namespace {

using namespace playlistdoc;

class PlayerImportJourney : public SampleJourney {
 protected:
  PlayerImportJourney() : SampleJourney("plplayer") {}
  void SetUp() override {
    SampleJourney::SetUp();
    // The journey counts the playlists the user's database gains: it starts
    // from an empty one, whatever journeys ran before it in this process.
    std::remove(kvos::NativePath(plPlaylistDBPath()).c_str());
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
    page_ = stkDesignPageIndex(d->layoutSet, block, 0, 5, 0);
    ASSERT_GE(page_, 0);
    ASSERT_EQ(objLinkToPage(d, f, nullptr, page_, 0), 1);
    ASSERT_EQ(Save(v, "codes.kvd"), 1);
  }
  void TearDown() override {
    playerlibrary::Answers::Remove();
    gxScriptClear();
    if (board_.client) kvtest::CloseShellBoard(&board_);
    if (plMediaManagerBound()) bcdmmShutdown();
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
  kvtest::ShellBoard board_{};
  int32_t page_ = 0;
};

}  // namespace

TEST_F(PlayerImportJourney, APlaylistPickedInThePlayerDialogShownSavedReopenedAndPrinted) {
  // The library: four tracks, a playlist of two of them in its own order.
  ASSERT_FALSE(playerlibrary::Write(
                   {{"Harbour Lights", "Coast Band", "Tides", "Folk", 185000, "file://localhost/music/harbour.m4a"},
                    {"Rain, Again", "Coast Band", "Tides", "Folk", 62000, "file://localhost/music/rain.m4a"},
                    {"Say \"When\"", "Mara Lind", "Evenings", "Jazz", 3599000, "file://localhost/music/when.m4a"},
                    {"Low Tide", "Mara Lind", "Evenings", "Jazz", 7000, "file://localhost/music/low.m4a"}},
                   {{"Road Songs", {2, 0, 1}}, {"Quiet", {3}}})
                   .empty());
  // The media manager starts with the library there.
  if (plMediaManagerBound()) bcdmmShutdown();
  ASSERT_EQ(plBindMediaManager((std::string(KV_BIN_DIR) + "/bcdmm.so").c_str()), 1);

  ASSERT_TRUE(kvtest::OpenShellBoard(dir_ + "/codes.kvd", u"KVPLAYERIMPORTJOURNEY", &board_));
  VIEWSTR* v = board_.view;
  const int32_t before = v->document->playlistCount;
  // OK at first is refused (no playlist yet); then the playlist is picked.
  playerlibrary::Answers answers;
  answers.steps = {"ok", "set 1 {Road Songs}; ok"};
  answers.Install();
  SendMessage(board_.window, WM_COMMAND, 3748, 0);
  playerlibrary::Answers::Remove();
  EXPECT_EQ(answers.opened, 2);
  EXPECT_EQ(gxScriptPending(), 0u);
  EXPECT_EQ(gxScriptUnscripted(), 0);
  ASSERT_EQ(v->document->playlistCount, before + 1);
  TEXTFRAMESTR* f = FieldFrame(v);
  ASSERT_NE(f, nullptr);
  const Lines shown = {u"Title: Road Songs", u"1. Say \"When\" (59:59)", u"2. Harbour Lights (3:05)",
                       u"3. Rain, Again (1:02)", u""};
  EXPECT_EQ(Read(f->store->first), shown);
  // The playlist database keeps a copy.
  PLAYDBSTR db{};
  plReadPlaylistDB(&db);
  EXPECT_EQ(db.count, 1);
  plFreePlaylistArray(db.playlists, db.count);
  ASSERT_EQ(Save(v, "player.kvd"), 1);
  ASSERT_EQ(Save(v, "player2.kvd"), 1);
  kvtest::CloseShellBoard(&board_);
  board_ = kvtest::ShellBoard{};

  // Reopened: the values and the playlist come back.
  VIEWSTR* w = Open("player2.kvd");
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(w->document->playlistCount, before + 1);
  TEXTFRAMESTR* g = FieldFrame(w);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(Read(g->store->first), shown);

  // Printed to PDF from the reopened project.
  const ToolRun print = RunTool("kvrender", "--all '" + dir_ + "/player2.kvd' '" + dir_ + "/player.pdf'");
  ASSERT_EQ(print.status, 0);
  EXPECT_FALSE(kvtest::ReadFile(dir_ + "/player.pdf").empty());
  // Every line of the frame is printed as text.
  ASSERT_EQ(std::system(("pdftotext '" + dir_ + "/player.pdf' '" + dir_ + "/player.txt' 2>/dev/null").c_str()), 0);
  const std::string printed = kvtest::ReadFile(dir_ + "/player.txt");
  for (const U16& line : shown) {
    if (!line.empty()) {
      EXPECT_NE(printed.find(kvos::ToUtf8(line)), std::string::npos) << kvos::ToUtf8(line) << "\n" << printed;
    }
  }
}
