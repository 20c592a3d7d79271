// Journey: a damaged picture chosen as a label's background. The user picks
// Background from File on the party sample and names a PNG file cut short;
// the file dialog refuses it, the notice that follows says why (its text)
// and standard error names the file with the reason; the label keeps the
// background it had.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "gxwin/gxres.h"
#include "gxwin/gxwin.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "toolrun.h"

extern const GXRESTABLE gxres_kvl;

namespace fs = std::filesystem;

namespace {

TEST(BadBackgroundJourney, ADamagedPictureIsRefusedWithANoticeThatSaysWhyAndNamesTheFile) {
  const std::string dir = kvtest::NewTempDir("badbackground");
  const std::string project = dir + "/party.kvd";
  ASSERT_TRUE(kvtest::WriteFile(project, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/samples/party.kvd")));
  // A shipped background, cut after its first 2,000 bytes.
  std::string picture;
  for (const auto& f : fs::recursive_directory_iterator(fs::path(KV_BIN_DIR) / "Backgrnd"))
    if (f.path().extension() == ".png" && picture.empty()) picture = f.path().string();
  ASSERT_FALSE(picture.empty());
  const std::string whole = kvtest::ReadFile(picture);
  ASSERT_GT(whole.size(), 2000u);
  const std::string bad = dir + "/cut.png";
  ASSERT_TRUE(kvtest::WriteFile(bad, whole.substr(0, 2000)));

  // Background from File (153): the file named, the notice confirmed, the
  // file dialog (kept open by its refusal) cancelled.
  ASSERT_TRUE(kvtest::WriteFile(dir + "/answers.txt",
                                "dialog 2117: text 0 " + bad + "; ok\ndialog 2168: ok\ndialog 2117: cancel\n"));
  ASSERT_TRUE(kvtest::WriteFile(dir + "/choose.txt", "view-command 153\n"));
  setenv("GX_SCRIPT", (dir + "/answers.txt").c_str(), 1);
  const std::string saved = dir + "/after.kvd";
  const ToolRun run = RunTool("kvedit", "'" + project + "' '" + dir + "/choose.txt' '" + saved + "' --frame 6");
  unsetenv("GX_SCRIPT");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("the picture file \"" + bad + "\" cannot be read: it is damaged or not a picture"),
            std::string::npos)
      << run.err;
  // The label prints as it did.
  const ToolRun before = RunTool("kvrender", "--print --dpi 20 '" + project + "' '" + dir + "/before.png'");
  const ToolRun after = RunTool("kvrender", "--print --dpi 20 '" + saved + "' '" + dir + "/after.png'");
  ASSERT_EQ(before.status, 0) << before.err;
  ASSERT_EQ(after.status, 0) << after.err;
  EXPECT_EQ(kvtest::ReadFile(dir + "/before.png"), kvtest::ReadFile(dir + "/after.png"));

  // The notice the user saw holds its text.
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  int32_t count = 0;
  GXGENDIALOGSTR* items = gxLoadDialogData(gxGetAppRes(), 2168, &count);
  ASSERT_NE(items, nullptr);
  std::string text;
  for (int32_t i = 0; i < count; ++i)
    if (items[i].text) text += kvos::ToUtf8(items[i].text);
  gxFreeDialogData(items, count);
  EXPECT_NE(text.find("cannot be read"), std::string::npos) << text;
}

}  // namespace
