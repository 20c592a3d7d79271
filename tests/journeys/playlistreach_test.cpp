// Journey: a playlist imported into one label of a project reaches every
// label type of it. The party sample (the disc sheet and the jewel case)
// is opened in the designer, a playlist file of three songs is imported
// into the label of its first text frame with Import Playlist from File
// (every label showed the sample's one playlist), and the saved
// project is printed to PDF with kvrender: the disc sheet, the jewel
// case's sheet (its tray card) and the page of the labels' backs (the case
// insert's inside) each list the three songs, as pdftotext reads them.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "../../importers/tests/mediafiles.h"
#include "kvtest.h"
#include "toolrun.h"

namespace fs = std::filesystem;

namespace {

class PlaylistReachJourney : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = kvtest::NewTempDir("playlistreach");
    fs::copy_file(std::string(KV_SOURCE_DIR) + "/samples/party.kvd", dir_ + "/party.kvd");
  }
  void TearDown() override { unsetenv("GX_SCRIPT"); }

  // kvrender's PDF of the project (its arguments before the files), as
  // pdftotext reads it.
  std::string Printed(const std::string& project, const std::string& how, const std::string& name) {
    const std::string pdf = dir_ + "/" + name + ".pdf";
    const ToolRun run = RunTool("kvrender", how + " '" + project + "' '" + pdf + "'");
    EXPECT_EQ(run.status, 0) << name << ": " << run.err;
    return PdfText(pdf);
  }

  std::string dir_;
};

TEST_F(PlaylistReachJourney, APlaylistImportedIntoOneLabelListsItsSongsOnEveryLabelType) {
  const std::vector<std::string> songs = {"Harbour Lights", "Northbound Train", "Quiet Hours"};
  std::string list = "#EXTM3U\n";
  for (size_t i = 0; i < songs.size(); ++i) {
    const std::string file = dir_ + "/song" + std::to_string(i) + ".mp3";
    ASSERT_TRUE(mediafiles::Write(file, mediafiles::Song(songs[i], "The Coast Band", "Road Trip", 300)));
    list += file + "\n";
  }
  ASSERT_TRUE(kvtest::WriteFile(dir_ + "/road.m3u", list));

  // Before: the sample lists its own songs and none of these.
  const std::string project = dir_ + "/party.kvd";
  for (const auto& [how, name] : std::vector<std::pair<std::string, std::string>>{
           {"--print --layout 0", "disc0"}, {"--print --layout 1", "case0"}, {"--print --page 1", "inside0"}}) {
    const std::string text = Printed(project, how, name);
    for (const std::string& song : songs) EXPECT_EQ(text.find(song), std::string::npos) << name << ": " << song;
  }

  // The designer on the sample, its first text frame's label current,
  // imports the file (Import Playlist from File, its file dialog answered)
  // and saves.
  ASSERT_TRUE(kvtest::WriteFile(dir_ + "/answers.txt", "dialog 1810: text 0 " + dir_ + "/road.m3u; ok\n"));
  ASSERT_TRUE(kvtest::WriteFile(dir_ + "/import.txt", "view-command 3806\n"));
  setenv("GX_SCRIPT", (dir_ + "/answers.txt").c_str(), 1);
  const std::string saved = dir_ + "/imported.kvd";
  const ToolRun edit =
      RunTool("kvedit", "'" + project + "' '" + dir_ + "/import.txt' '" + saved + "' --frame 0");
  unsetenv("GX_SCRIPT");
  ASSERT_EQ(edit.status, 0) << edit.err;

  // Every label type prints the songs: the disc sheet (both labels), the
  // jewel case's sheet (the tray card's list) and the backs of the labels
  // (the inside of the case insert).
  for (const auto& [how, name] : std::vector<std::pair<std::string, std::string>>{
           {"--print --layout 0", "disc"}, {"--print --layout 1", "case"}, {"--print --page 1", "inside"}}) {
    const std::string text = Printed(saved, how, name);
    for (const std::string& song : songs) EXPECT_NE(text.find(song), std::string::npos) << name << ": " << song;
    // The sample's own songs are gone from every label.
    EXPECT_EQ(text.find("Balloon Race"), std::string::npos) << name;
  }

  // Undone (Undo, 336) straight after, every label lists the sample's songs
  // again and none of the imported ones.
  ASSERT_TRUE(kvtest::WriteFile(dir_ + "/undo.txt", "view-command 3806\nview-command 336\n"));
  setenv("GX_SCRIPT", (dir_ + "/answers.txt").c_str(), 1);
  const std::string undone = dir_ + "/undone.kvd";
  const ToolRun undo = RunTool("kvedit", "'" + project + "' '" + dir_ + "/undo.txt' '" + undone + "' --frame 0");
  unsetenv("GX_SCRIPT");
  ASSERT_EQ(undo.status, 0) << undo.err;
  for (const auto& [how, name] : std::vector<std::pair<std::string, std::string>>{
           {"--print --layout 0", "disc1"}, {"--print --layout 1", "case1"}, {"--print --page 1", "inside1"}}) {
    const std::string text = Printed(undone, how, name);
    for (const std::string& song : songs) EXPECT_EQ(text.find(song), std::string::npos) << name << ": " << song;
    EXPECT_NE(text.find("Balloon Race"), std::string::npos) << name;
  }
}

}  // namespace
