// Playlist fields as a user meets them: a project whose design holds a
// frame of playlist fields and a bound playlist is saved and opened again;
// Display Playlist Data (command 211) shows the playlist's values, the
// project is saved, opened again and rendered; the same command shows the
// fields again, and the undo of each switch is offered.
#include <gtest/gtest.h>

#include <string>

#include "doc/objects.h"
#include "doc/objtypes.h"
#include "doc/pages.h"
#include "store/tests/playlistdoc.h"
#include "edit/playlistshow.h"
#include "edit/undo.h"
#include "samplejourney.h"
#include "toolrun.h"
#include "windows/tests/shellboard.h"

namespace {

using namespace playlistdoc;

class PlaylistFieldsJourney : public SampleJourney {
 protected:
  PlaylistFieldsJourney() : SampleJourney("plfields") {}
  // The first text frame of page 0 (the one the journey placed in front).
  static TEXTFRAMESTR* FirstFrame(VIEWSTR* v) {
    for (OBJECTSTR* o = v->document->pages[0].firstObject; o; o = o->next)
      if (o->type == OBJ_TEXTFRAME) return static_cast<TEXTFRAMESTR*>(o);
    return nullptr;
  }
  void TearDown() override {
    if (board_.client) kvtest::CloseShellBoard(&board_);
    SampleJourney::TearDown();
  }
  // Display Playlist Data / Display Playlist Fields, from the menu.
  void Command211() { SendMessage(board_.window, WM_COMMAND, 211, 0); }
  kvtest::ShellBoard board_{};
  // Page 0, where the frame stands, rendered by the render tool.
  static std::string Render(const std::string& file, const std::string& png) {
    const ToolRun run = RunTool("kvrender", "--dpi 100 --page 0 '" + file + "' '" + png + "'");
    EXPECT_EQ(run.status, 0) << file;
    return kvtest::ReadFile(png);
  }
};

}  // namespace

TEST_F(PlaylistFieldsJourney, DisplayPlaylistDataIsSavedReopenedRenderedAndUndone) {
  ASSERT_TRUE(kvtest::WriteFile("summer.kvd", sample_));
  {
    VIEWSTR* v = Open("summer.kvd");
    ASSERT_NE(v, nullptr);
    DOCUMENTSTR* d = v->document;
    int32_t block = 0;
    LABELDESIGNSTR* row = FirstRow(d, &block);
    ASSERT_NE(row, nullptr);
    AddPlaylist(d);
    row->playlist = 0;
    TEXTFRAMESTR* f = Frame(d, {TitleLine(), TrackLine()});
    // On the disc of page 0, below its centre hole.
    f->x = 7000;
    f->y = 9900;
    f->width = 4800;
    f->height = 2000;
    f->content = OBJROTRECT{0, 0, 4800, 2000};
    f->layout = 0;
    f->block = block;
    f->design = 0;
    ASSERT_EQ(objLinkToPage(d, f, nullptr, 0, 0), 1);
    d->showPlaylistValues = 0;
    ASSERT_EQ(Save(v, "codes.kvd"), 1);
  }

  // Opened again in its board window: the fields are there, as codes.
  ASSERT_TRUE(kvtest::OpenShellBoard("codes.kvd", u"KVPLAYLISTFIELDSJOURNEY", &board_));
  VIEWSTR* v = board_.view;
  TEXTFRAMESTR* f = FirstFrame(v);
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(Read(f->store->first), (Lines{u"Title: {3}", u"{0}. {12} ({9})"}));
  ASSERT_EQ(v->document->playlistCount, 1);
  // A file saved in its code form opens showing the fields, and the menu
  // offers the data: the first command shows the values.
  ASSERT_EQ(v->document->showPlaylistValues, 0);
  Command211();
  EXPECT_EQ(v->document->showPlaylistValues, 1);
  const Lines values = {u"Title: Blue Album", u"1. One (3:01)", u"2. Two (2:02)", u"3. Three (4:03)"};
  EXPECT_EQ(Read(f->store->first), values);
  int32_t kind = -1;
  ASSERT_NE(docNewestUndo(&kind), nullptr);
  EXPECT_EQ(kind, 115);
  ASSERT_EQ(Save(v, "values.kvd"), 1);

  // The saved values and the code form kept beside them come back, and the
  // project opens showing its values.
  VIEWSTR* w = Open("values.kvd");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->document->showPlaylistValues, 1);
  TEXTFRAMESTR* g = FirstFrame(w);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(Read(g->store->first), values);
  EXPECT_EQ(Read(g->store->second), (Lines{u"Title: {3}", u"{0}. {12} ({9})"}));
  // The reopened project goes back to its fields with its own switch.
  ASSERT_EQ(plShowPlaylistFields(w, 1, nullptr), 1);
  EXPECT_EQ(Read(g->store->first), (Lines{u"Title: {3}", u"{0}. {12} ({9})"}));
  EXPECT_EQ(g->store->second, nullptr);

  // Rendered: the values and the codes draw differently.
  const std::string codesPng = Render("codes.kvd", "codes.png");
  const std::string valuesPng = Render("values.kvd", "values.png");
  ASSERT_FALSE(codesPng.empty());
  ASSERT_FALSE(valuesPng.empty());
  EXPECT_TRUE(codesPng != valuesPng) << "the values drew as the codes";

  // Undo of the last switch shows the values again in the reopened project.
  ASSERT_EQ(gxUndo(nullptr), 1);
  EXPECT_EQ(Read(g->store->first), values);
  gxClearUndo(nullptr);
}
