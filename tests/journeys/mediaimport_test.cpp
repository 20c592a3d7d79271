// Music files into a playlist: a folder of 50 hand-made MP3 files and an
// M3U list of them are imported into the sample project through the media
// manager (kvmedia import), the project saved, reopened and saved again,
// and printed to PDF. A frame with the playlist's track title field is
// then put on the disc label, the document shows the playlist's values and
// is printed again: pdftotext finds every title. The expected rows and
// titles come from the tags the test wrote, not from our own writer.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "../../importers/tests/mediafiles.h"
#include "text/fieldinsert.h"
#include "doc/document.h"
#include "doc/view.h"
#include "gxwin/gxres.h"
#include "kvos/utf.h"
#include "labelframe.h"
#include "edit/playlistshow.h"
#include "toolrun.h"
#include "windows/docio.h"
#include "windows/docstore.h"

extern const GXRESTABLE gxres_kvl;

namespace {

class MediaImportJourney : public ::testing::Test {
 protected:
  void SetUp() override {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    char dir[] = "/tmp/mediajXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
    ASSERT_EQ(RunTool("kvproject", "make '" + dir_ + "/summer.kvd'").status, 0);
  }
  void TearDown() override { ASSERT_EQ(std::system(("rm -rf '" + dir_ + "'").c_str()), 0); }
  static std::vector<std::string> Rows(const ToolRun& run) {
    std::vector<std::string> out;
    for (const std::string& l : run.lines)
      if (l.rfind("playlist 0:", 0) == 0 || (l.rfind("  row ", 0) == 0 && !out.empty())) out.push_back(l);
    return out;
  }
  std::string dir_;
};

TEST_F(MediaImportJourney, FiftyMp3FilesThroughAnM3uListIntoTheSample) {
  ASSERT_EQ(mkdir((dir_ + "/music").c_str(), 0700), 0);
  std::string list = "#EXTM3U\n";
  std::vector<std::string> expected;
  const int kTracks = 50;
  expected.push_back("playlist 0: kind 2, title \"Summer Songs\", 8 sections, 50 rows");
  for (int i = 0; i < kTracks; ++i) {
    char title[32], name[32];
    std::snprintf(title, sizeof title, "Track %02d Sun", i);
    std::snprintf(name, sizeof name, "t%02d.mp3", i);
    // 383 frames of 417 bytes at 128 kbit/s: 10 seconds; every third
    // track twice as long.
    const int frames = i % 3 == 0 ? 766 : 383;
    ASSERT_TRUE(mediafiles::Write(dir_ + "/music/" + name, mediafiles::Song(title, "Band", "Summer", frames)));
    // Relative and absolute entries, some with blanks around them.
    list += i % 2 ? " music/" + std::string(name) + " \n" : dir_ + "/music/" + name + "\n";
    expected.push_back("  row " + std::to_string(i) + ": \"Rock\" \"Band\" \"" + title + "\" \"" +
                       (frames == 766 ? "0:20" : "0:10") + "\" \"Summer\" \"" + dir_ + "/music/" + name + "\"");
  }
  std::ofstream(dir_ + "/Summer Songs.m3u") << list;
  const ToolRun imported = RunTool("kvmedia", "import '" + dir_ + "/summer.kvd' '" + dir_ + "/Summer Songs.m3u' '" +
                                                  dir_ + "/a.kvd'");
  ASSERT_EQ(imported.status, 0);
  const ToolRun reopened = RunTool("kvproject", "'" + dir_ + "/a.kvd' '" + dir_ + "/b.kvd'");
  ASSERT_EQ(reopened.status, 0);
  EXPECT_EQ(Rows(reopened), expected);
  const ToolRun again = RunTool("kvproject", "'" + dir_ + "/b.kvd'");
  ASSERT_EQ(again.status, 0);
  EXPECT_EQ(Rows(again), expected);

  // Printed to PDF. (The sample's designs show their own texts and hold
  // no playlist field: the titles are printed below, from a field.)
  ASSERT_EQ(std::system((std::string(KV_BIN_DIR) + "/kvrender --all '" + dir_ + "/b.kvd' '" + dir_ +
                         "/b.pdf' 2>/dev/null")
                            .c_str()),
            0);
  struct stat st;
  ASSERT_EQ(stat((dir_ + "/b.pdf").c_str(), &st), 0);
  EXPECT_GT(st.st_size, 1000);

  // The track title field in a frame on the disc label (its design row
  // holds the imported playlist), in 2-point type, one row a track, tall
  // enough for all 50; the document shows the playlist's values and is
  // saved.
  {
    VIEWSTR* v = winLoadDocument(kvos::ToUtf16(dir_ + "/b.kvd").c_str());
    ASSERT_NE(v, nullptr);
    DOCUMENTSTR* d = v->document;
    ASSERT_GE(d->charFormats.count, 1);
    const CHARFMTSTR base = d->charFormats.entries[0];
    CHARFMTSTR* small = sampleproject::AppendEntry(d, d->charFormats);
    ASSERT_NE(small, nullptr);
    *small = base;
    small->size = 40;
    const char16_t start[] = {TC_FORMAT, 0, static_cast<char16_t>(d->charFormats.count - 1), 0, TC_FORMAT};
    ASSERT_TRUE(AddLabelTextFrame(d, std::u16string(start, 5) + u"Songs: ", 7700, 7800, 3400, 5000));
    TEXTSTORESTR* store = nullptr;
    for (OBJECTSTR* o = d->pages[0].firstObject; o && !store; o = o->next) {
      TEXTSTORESTR* s = o->type == OBJ_TEXTFRAME ? static_cast<TEXTFRAMESTR*>(o)->store : nullptr;
      if (s && s->first && s->first->text && std::u16string(s->first->text, s->first->length).find(u"Songs: ") !=
                                                 std::u16string::npos)
        store = s;
    }
    ASSERT_NE(store, nullptr);
    PARAGRAPHSTR* p = store->first;
    v->editStore = store;
    for (SELENDSTR& e : v->selEnds) e = SELENDSTR{};
    for (int k : {SELEND_ANCHOR, SELEND_CARET}) {
      v->selEnds[k].position.paragraph = p;
      v->selEnds[k].position.offset = static_cast<uint16_t>(p->length);
    }
    v->selectionMode = 0;
    // Fields go in while the document shows fields, not values. Field 12
    // of an audio playlist is the track's title.
    if (d->showPlaylistValues) {
      ASSERT_EQ(plShowPlaylistFields(v, 1, nullptr), 1);
    }
    ASSERT_EQ(mrgInsertIndexedField(v, 12, 80, 0, 1, 1), 1);
    ASSERT_EQ(plShowPlaylistFields(v, 0, nullptr), 1);
    ASSERT_EQ(docSaveFile(nullptr, d, d->layoutSet, kvos::ToUtf16(dir_ + "/c.kvd").c_str(), 0, nullptr, 0), 1);
    winFreeLoadedDocument(v);
  }
  ASSERT_EQ(std::system((std::string(KV_BIN_DIR) + "/kvrender --all '" + dir_ + "/c.kvd' '" + dir_ +
                         "/c.pdf' 2>/dev/null")
                            .c_str()),
            0);
  ASSERT_EQ(std::system(("pdftotext '" + dir_ + "/c.pdf' '" + dir_ + "/c.txt'").c_str()), 0);
  // Lines may break inside a title: the text is compared without blanks.
  std::string printed;
  {
    std::ifstream in(dir_ + "/c.txt");
    for (char c; in.get(c);)
      if (c != ' ' && c != '\n' && c != '\f') printed += c;
  }
  for (int i = 0; i < kTracks; ++i) {
    char title[32];
    std::snprintf(title, sizeof title, "Track%02dSun", i);
    EXPECT_NE(printed.find(title), std::string::npos) << title << " is not on the printed page";
  }
}

TEST_F(MediaImportJourney, WhatNoImporterReadsIsRefusedWithTheReason) {
  std::ofstream(dir_ + "/list.wpl") << "<smil/>";
  struct Case {
    std::string list, saved, message;
  } cases[] = {
      {"list.wpl", "x.kvd", "list.wpl: no importer reads this kind of playlist"},
      {"none.m3u", "x.kvd", "none.m3u: no such playlist file"},
      {"list.wpl", "summer.kvd", "summer.kvd is an input"},
  };
  for (const Case& c : cases) {
    const std::string command = std::string(KV_BIN_DIR) + "/kvmedia import '" + dir_ + "/summer.kvd' '" + dir_ +
                                "/" + c.list + "' '" + dir_ + "/" + c.saved + "' 2>&1 >/dev/null";
    FILE* p = popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string err;
    char buf[512];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) err.append(buf, n);
    EXPECT_NE(pclose(p), 0) << c.list;
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    EXPECT_NE(access((dir_ + "/x.kvd").c_str(), F_OK), 0);
  }
}

}  // namespace
