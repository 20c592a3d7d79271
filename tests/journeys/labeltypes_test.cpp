// Journey: Project Label Types on the sample project's second layout (a
// jewel case's front insert and tray card) in its board window.
// The user opens the dialog from the design view's command, keeps only the
// first block's label type and confirms; the other blocks leave the block
// list and the sheet, the view stays on the first block; the project is
// saved twice and reopened with the blocks still hidden; then every type
// is chosen again and the blocks come back. In the designer, the party
// sample's disc sheet and its jewel case each offer the label types their
// projects can add (the case labels and the DVD cover to a disc, the disc
// to a case), and every one chosen is added with the design the project's
// first label has, generated.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "designs/designcmds.h"
#include "designs/designs.h"
#include "doc/document.h"
#include "doc/layoutset.h"
#include "doc/view.h"
#include "gxwin/gxtest.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "toolrun.h"
#include "stocks/layoutgeom.h"
#include "windows/arrangedlg.h"
#include "windows/docio.h"
#include "windows/docstore.h"
#include "windows/tests/shellboard.h"

namespace {

constexpr uint32_t kCmdLabelTypes = 4012;

int64_t EntriesOfBlocks(VIEWSTR* view, LAYOUTSETSTR* set, bool firstOnly) {
  mfArrangeChoices choices(nullptr, view, set);
  choices.Collect();
  int64_t bits = 0;
  for (int32_t n = 0; n < choices.Count() && n < 64; ++n)
    if (choices.Block(n) >= 0 && (!firstOnly || choices.Block(n) == 0)) bits |= int64_t{1} << n;
  return bits;
}

TEST(LabelTypesJourney, KeepOneLabelTypeSaveReopenAndBringTheOthersBack) {
  const std::string dir = kvtest::NewTempDir("labeltypes");
  const std::string original = dir + "/summer.kvd", first = dir + "/first.kvd", second = dir + "/second.kvd";
  ASSERT_TRUE(kvtest::WriteFile(original, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd")));
  kvtest::ShellBoard tree{};
  ASSERT_TRUE(kvtest::OpenShellBoard(original, u"KVLABELTYPESJOURNEY", &tree));
  VIEWSTR* view = tree.view;
  LAYOUTSETSTR* set = tree.set;
  DOCUMENTSTR* d = view->document;
  // The sample's second layout: a jewel case's front insert and tray card.
  ASSERT_EQ(mfMoveToDesign(d, view, 0, 0, 0, 1, 1, 1), 1);
  const int32_t layout = view->layout;
  ASSERT_EQ(layout, 1);
  const int32_t blocks = stkBlockCount(set, layout);
  ASSERT_GE(blocks, 2);
  ASSERT_EQ(mfLayoutAllowsArrange(view, set), 1) << "the block list offers the command";

  const int64_t only = EntriesOfBlocks(view, set, true);
  ASSERT_NE(only, 0);
  ASSERT_TRUE(gxScriptAdd(("dialog 1210: set 0 " + std::to_string(only) + "; ok").c_str()));
  SendMessage(tree.window, WM_COMMAND, kCmdLabelTypes, 0);
  EXPECT_EQ(gxScriptUnscripted(), 0);
  for (int32_t b = 1; b < blocks; ++b) EXPECT_EQ(stkBlockHidden(set, b, layout), 1) << b;
  EXPECT_EQ(stkBlockHidden(set, 0, layout), 0);
  EXPECT_EQ(view->block, 0);
  EXPECT_EQ(d->modified, 1);
  ASSERT_EQ(docSaveFile(nullptr, d, set, kvos::ToUtf16(first).c_str(), 0, nullptr, 0), 1);
  ASSERT_EQ(docSaveFile(nullptr, d, set, kvos::ToUtf16(second).c_str(), 0, nullptr, 0), 1);

  for (const std::string& saved : {first, second}) {
    VIEWSTR* reopened = winLoadDocument(kvos::ToUtf16(saved).c_str());
    ASSERT_NE(reopened, nullptr) << saved;
    LAYOUTSETSTR* again = reopened->document->layoutSet;
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(stkBlockHidden(again, 0, layout), 0) << saved;
    for (int32_t b = 1; b < blocks; ++b) EXPECT_EQ(stkBlockHidden(again, b, layout), 1) << saved << " " << b;
    winFreeLoadedDocument(reopened);
  }

  const int64_t every = EntriesOfBlocks(view, set, false);
  ASSERT_TRUE(gxScriptAdd(("dialog 1210: set 0 " + std::to_string(every) + "; ok").c_str()));
  SendMessage(tree.window, WM_COMMAND, kCmdLabelTypes, 0);
  for (int32_t b = 0; b < blocks; ++b) EXPECT_EQ(stkBlockHidden(set, b, layout), 0) << b;
  kvtest::CloseShellBoard(&tree);
}

// The blocks kvproject lists for one layout of a project: "TYPE" for
// each line "  block N "NAME" (TYPE): ..." under "layout L:".
std::vector<std::string> BlockTypes(const std::string& project, int layout) {
  const ToolRun run = RunTool("kvproject", "'" + project + "'");
  EXPECT_EQ(run.status, 0) << run.err;
  std::vector<std::string> types;
  bool in = false;
  for (const std::string& line : run.lines) {
    if (line.rfind("layout ", 0) == 0) in = line.rfind("layout " + std::to_string(layout) + ":", 0) == 0;
    if (!in || line.rfind("  block ", 0) != 0) continue;
    const size_t open = line.rfind('('), close = line.rfind(')');
    if (open != std::string::npos && close > open) types.push_back(line.substr(open + 1, close - open - 1));
  }
  return types;
}

TEST(LabelTypesJourney, EachProjectOfTheSampleAddsTheLabelTypesItsProjectsTake) {
  const std::string dir = kvtest::NewTempDir("labeltypes");
  const std::string project = dir + "/party.kvd";
  ASSERT_TRUE(kvtest::WriteFile(project, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/samples/party.kvd")));
  ASSERT_TRUE(kvtest::WriteFile(dir + "/answers.txt", "dialog 1210: set 0 255; ok\n"));
  ASSERT_TRUE(kvtest::WriteFile(dir + "/types.txt", "view-command 4012\n"));
  struct Case {
    const char* name;
    int frame;   // a text frame of the layout's labels, made current
    int layout;
    std::vector<std::string> before, after;
  };
  const Case cases[] = {
      {"the disc sheet", 6, 0, {"DiscLabel"}, {"DiscLabel", "DVDCover", "JewelInsert", "TrayCard"}},
      {"the jewel case", 0, 1, {"JewelInsert", "TrayCard"}, {"JewelInsert", "TrayCard", "DiscLabel"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(BlockTypes(project, c.layout), c.before);
    // Project Label Types with every entry chosen, and saved.
    const std::string saved = dir + "/types" + std::to_string(c.layout) + ".kvd";
    setenv("GX_SCRIPT", (dir + "/answers.txt").c_str(), 1);
    const ToolRun run = RunTool("kvedit", "'" + project + "' '" + dir + "/types.txt' '" + saved + "' --frame " +
                                              std::to_string(c.frame));
    unsetenv("GX_SCRIPT");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(BlockTypes(saved, c.layout), c.after);
    // The labels added show the design of the project's first label (the
    // party's "Birthday", whose own title they carry), not another design,
    // as pdftotext reads the layout's printed sheet.
    const std::string pdf = dir + "/types" + std::to_string(c.layout) + ".pdf";
    const ToolRun render =
        RunTool("kvrender", "--print --layout " + std::to_string(c.layout) + " '" + saved + "' '" + pdf + "'");
    ASSERT_EQ(render.status, 0) << render.err;
    std::string text;
    if (FILE* p = popen(("pdftotext -layout '" + pdf + "' - 2>/dev/null").c_str(), "r")) {
      char buf[4096];
      size_t got;
      while ((got = fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, got);
      pclose(p);
    }
    size_t titles = 0;
    for (size_t at = text.find("Happy Birthday!"); at != std::string::npos; at = text.find("Happy Birthday!", at + 1))
      ++titles;
    // (A label the sheet does not hold whole, as the DVD cover on the disc
    // sheet, may print without its title.)
    EXPECT_GE(titles, 1u) << text;
    EXPECT_EQ(text.find("Summer Songs"), std::string::npos) << "another design's title";
  }
}

}  // namespace
