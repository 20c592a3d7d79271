// Page Setup on the sample's disc sheet: the disc grid moved by the origin
// typed in the custom stock editor, the project saved, printed to PDF by
// kvrender and its words measured with poppler's pdftotext: every word
// stands exactly the typed distance (in millimetres) from where the
// unedited project prints it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "doc/document.h"
#include "kvtest.h"
#include "shellboard.h"
#include "stocks/layoutgeom.h"
#include "windows/docstore.h"

namespace {

struct Word {
  std::string text;
  double left, top;
};

std::vector<Word> Words(const std::string& pdf, const std::string& dir) {
  const std::string out = dir + "/bbox.html";
  if (std::system(("pdftotext -bbox '" + pdf + "' '" + out + "' 2>'" + dir + "/bbox.err'").c_str()) != 0) return {};
  std::vector<Word> words;
  std::istringstream in(kvtest::ReadFile(out));
  std::string line;
  while (std::getline(in, line)) {
    const size_t at = line.find("<word ");
    if (at == std::string::npos) continue;
    Word w;
    double right = 0, bottom = 0;
    if (std::sscanf(line.c_str() + at, "<word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\"", &w.left, &w.top,
                    &right, &bottom) != 4)
      continue;
    const size_t open = line.find('>', at), close = line.find("</word>", at);
    if (open == std::string::npos || close == std::string::npos) continue;
    w.text = line.substr(open + 1, close - open - 1);
    words.push_back(w);
  }
  return words;
}

std::vector<Word> Print(const std::string& project, const std::string& dir, const std::string& name) {
  const std::string pdf = dir + "/" + name + ".pdf";
  const std::string command = "'" + std::string(KV_BIN_DIR) + "/kvrender' --print --layout 0 '" + project + "' '" +
                              pdf + "' 2>'" + dir + "/" + name + ".err'";
  if (std::system(command.c_str()) != 0) return {};
  return Words(pdf, dir);
}

constexpr double kPointsPerMm = 72 / 25.4;

TEST(CustomStockPrint, PageSetupMovesTheLabelsByTheTypedOriginInThePdf) {
  const std::string dir = kvtest::NewTempDir("customprint");
  const std::string original = dir + "/summer.kvd", edited = dir + "/edited.kvd";
  ASSERT_TRUE(kvtest::WriteFile(original, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd")));
  kvtest::ShellBoard tree;
  ASSERT_TRUE(kvtest::OpenShellBoard(original, u"KVCUSTOMPRINTTEST", &tree));
  const LABELPARTSTR before = stkBlockDef(tree.set, 0, 0)->geometry[0];
  // The discs' grid 600 units (12.7 mm) further right and 1200 (25.4 mm)
  // further down, through the Page Setup command of the board.
  const int32_t x = before.originX + 600, y = before.originY + 1200;
  const std::string answer =
      "dialog 1058: pick 1 0; set 8 " + std::to_string(x) + "; set 9 " + std::to_string(y) + "; ok";
  gxScriptAdd(answer.c_str());
  SendMessage(tree.board, WM_COMMAND, 132, 0);
  EXPECT_EQ(gxScriptPending(), 0u);
  EXPECT_EQ(stkBlockDef(tree.set, 0, 0)->geometry[0].originX, x);
  ASSERT_EQ(docSaveFile(nullptr, tree.view->document, tree.set, kvos::ToUtf16(edited).c_str(), 0, nullptr, 0), 1);
  tree.view->document->modified = 0;
  kvtest::CloseShellBoard(&tree);

  const std::vector<Word> was = Print(original, dir, "original"), now = Print(edited, dir, "edited");
  ASSERT_FALSE(was.empty()) << kvtest::ReadFile(dir + "/original.err");
  ASSERT_EQ(now.size(), was.size()) << kvtest::ReadFile(dir + "/edited.err");
  // Both discs are the one grid of the sheet's part: each of their words
  // moved by the typed distance.
  for (size_t i = 0; i < was.size(); ++i) {
    SCOPED_TRACE(was[i].text);
    EXPECT_EQ(now[i].text, was[i].text);
    EXPECT_NEAR((now[i].left - was[i].left) / kPointsPerMm, 12.7, 0.2);
    EXPECT_NEAR((now[i].top - was[i].top) / kPointsPerMm, 25.4, 0.2);
  }
}

}  // namespace
