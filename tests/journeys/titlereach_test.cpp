// Journey: a title typed into one label of a project reaches every label
// type of it. The party sample (the disc sheet and the jewel case, every
// label showing the title "Emma's Party") is opened in the designer with
// its designs beside it, the caret in the first disc's title; the title is
// selected and typed over, and the user clicks into the line below it. The
// saved project prints the typed title on the disc sheet (both discs), the
// jewel case's sheet (the case insert's front and the tray card) and the
// page of the labels' backs (the insert's inside), as pdftotext reads
// them; one Undo after the click gives every label the sample's title
// back.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "kvtest.h"
#include "toolrun.h"

namespace fs = std::filesystem;

namespace {

size_t Count(const std::string& text, const std::string& word) {
  size_t n = 0;
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + word.size())) ++n;
  return n;
}

class TitleReachJourney : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = kvtest::NewTempDir("titlereach");
    fs::copy_file(std::string(KV_SOURCE_DIR) + "/samples/party.kvd", dir_ + "/party.kvd");
    // Without a design catalogue the designs a project names are found
    // beside it: the shipped ones the sample was made from.
    for (const auto& f : fs::directory_iterator(fs::path(KV_BIN_DIR) / "TEMPLATE"))
      if (f.path().extension() == ".dst") fs::copy_file(f.path(), dir_ + "/" + f.path().filename().string());
  }

  // The project edited with the script's lines after the title is typed
  // over (the caret starts in the first disc's title, frame 5), saved as
  // `name`.kvd.
  std::string Edited(const std::string& name, const std::string& after) {
    const std::string script = dir_ + "/" + name + ".txt";
    EXPECT_TRUE(kvtest::WriteFile(script, "key ctrl+home\nkey shift+ctrl+end\ntype " + kTitle + "\n" + after));
    const std::string saved = dir_ + "/" + name + ".kvd";
    const ToolRun edit = RunTool("kvedit", "'" + dir_ + "/party.kvd' '" + script + "' '" + saved + "' --frame 5");
    EXPECT_EQ(edit.status, 0) << edit.err;
    return saved;
  }

  // Each sheet of the project as kvrender prints it to PDF: the disc
  // sheet, the jewel case's sheet and the page of the labels' backs.
  std::vector<std::pair<std::string, std::string>> Sheets(const std::string& project) {
    std::vector<std::pair<std::string, std::string>> sheets;
    for (const auto& [how, name] : std::vector<std::pair<std::string, std::string>>{
             {"--print --layout 0", "disc"}, {"--print --layout 1", "case"}, {"--print --page 1", "inside"}}) {
      const std::string pdf = project + "." + name + ".pdf";
      const ToolRun run = RunTool("kvrender", how + " '" + project + "' '" + pdf + "'");
      EXPECT_EQ(run.status, 0) << name << ": " << run.err;
      sheets.emplace_back(name, PdfText(pdf));
    }
    return sheets;
  }

  const std::string kTitle = "Harbour Nights";
  const std::string kSampleTitle = "Emma's Party";
  // The centre of the first disc's second line (its frame as kvedit lists
  // the page): a click there leaves the title.
  const std::string kClickBelow = "view-click 9387 8005\n";
  std::string dir_;
};

TEST_F(TitleReachJourney, ATitleTypedIntoTheDiscReachesTheCaseInsertAndTheTrayCardAndOneUndoTakesItBack) {
  // Typed, the line below clicked, saved: every sheet shows the typed
  // title where the sample's was, and keeps the subtitle.
  const std::vector<std::pair<std::string, size_t>> titles = {{"disc", 2}, {"case", 2}, {"inside", 1}};
  const auto typed = Sheets(Edited("typed", kClickBelow));
  for (size_t i = 0; i < typed.size(); ++i) {
    const auto& [name, text] = typed[i];
    EXPECT_EQ(Count(text, kTitle), titles[i].second) << name << ":\n" << text;
    EXPECT_EQ(Count(text, kSampleTitle), 0u) << name << ":\n" << text;
  }
  EXPECT_NE(typed[0].second.find("Ten candles, one big day"), std::string::npos);

  // Undone (Undo, 336) after the click: the typing and what it reached
  // go back in one step.
  const auto undone = Sheets(Edited("undone", kClickBelow + "view-command 336\n"));
  for (size_t i = 0; i < undone.size(); ++i) {
    const auto& [name, text] = undone[i];
    EXPECT_EQ(Count(text, kTitle), 0u) << name << ":\n" << text;
    EXPECT_EQ(Count(text, kSampleTitle), titles[i].second) << name << ":\n" << text;
  }
}

TEST_F(TitleReachJourney, ATitleSavedWithTheCaretStillInItReachesEveryLabel) {
  // Typed and saved at once, the caret still in the title: the save hands
  // it on as leaving the frame would.
  const std::vector<std::pair<std::string, size_t>> titles = {{"disc", 2}, {"case", 2}, {"inside", 1}};
  const auto typed = Sheets(Edited("saved", ""));
  for (size_t i = 0; i < typed.size(); ++i) {
    const auto& [name, text] = typed[i];
    EXPECT_EQ(Count(text, kTitle), titles[i].second) << name << ":\n" << text;
    EXPECT_EQ(Count(text, kSampleTitle), 0u) << name << ":\n" << text;
  }
}

}  // namespace
