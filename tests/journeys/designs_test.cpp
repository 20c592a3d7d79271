// Regenerating a project's designs from the command line: kvdesigns opens
// a copy of the sample project, gives every block the sample adaptive
// design (a frame for the field "Title"), regenerates every row and lists
// what each side holds, the frame scaled to each label; a damaged
// design file is refused without harm to the project.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "kvtest.h"
#include "store/tests/designfixture.h"

extern char** environ;

namespace {

const std::string kTool = std::string(KV_BIN_DIR) + "/kvdesigns";
const std::string kSample = std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd";

// Runs the tool; its exit code (-1 when it did not end normally) and what
// it printed.
int RunTool(const std::vector<std::string>& args, std::string* out, std::string* err = nullptr) {
  const std::string dir = kvtest::NewTempDir("kvdesigns");
  const std::string file = dir + "/out.txt";
  std::vector<char*> argv{const_cast<char*>(kTool.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const std::string errFile = dir + "/err.txt";
  posix_spawn_file_actions_addopen(&fa, 2, err ? errFile.c_str() : "/dev/null", O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, kTool.c_str(), &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (spawned != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  *out = kvtest::ReadFile(file);
  if (err) *err = kvtest::ReadFile(errFile);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(DesignsJourney, EveryRowOfTheSampleIsRegeneratedFromTheSampleDesign) {
  const std::string dir = kvtest::NewTempDir("designs");
  const std::string copy = dir + "/summer.kvd";
  ASSERT_TRUE(kvtest::WriteFile(copy, kvtest::ReadFile(kSample)));
  std::string out;
  ASSERT_EQ(RunTool({"--sample-design", copy}, &out), 0) << out;
  // The sample has three blocks of two rows with two sides: twelve sides,
  // each regenerated, each front with the design's frame for the title.
  EXPECT_EQ(Count(out, ": regenerated (layout \"Plain\""), 12) << out;
  EXPECT_EQ(Count(out, "not regenerated"), 0);
  // Each frame is scaled from the design's 3 x 3 inch template to its
  // label (the sample's labels are 4 to 6 inches across): more than an
  // inch wide and half an inch high, on the label's design page (labels
  // start at 6600 units there) within the label.
  std::istringstream lines(out);
  std::string line;
  int frames = 0;
  while (std::getline(lines, line)) {
    int x = 0, y = 0, w = 0, h = 0;
    if (line.find(") field 1 \"Title\"") == std::string::npos ||
        std::sscanf(line.c_str(), "    text frame (%d, %d, %d x %d)", &x, &y, &w, &h) != 4)
      continue;
    ++frames;
    EXPECT_GT(w, 1200) << line;
    EXPECT_GT(h, 600) << line;
    EXPECT_GE(x, 6600) << line;
    EXPECT_GE(y, 6600) << line;
    EXPECT_LT(x + w, 6600 + 7200) << line;
    EXPECT_LT(y + h, 6600 + 7200) << line;
  }
  EXPECT_EQ(frames, 6) << out;
  // The objects stored in the file stay and are not marked as generated.
  EXPECT_NE(out.find("table ("), std::string::npos);
  EXPECT_NE(out.find("(not generated)"), std::string::npos);
  // The tool never writes the project.
  EXPECT_EQ(kvtest::ReadFile(copy), kvtest::ReadFile(kSample));
}

TEST(DesignsJourney, ADamagedDesignFileIsRefusedAndNothingIsGenerated) {
  const std::string dir = kvtest::NewTempDir("designs");
  const std::string bad = dir + "/broken.kvm";
  // The head of a design file, cut short.
  ASSERT_TRUE(kvtest::WriteFile(bad, std::string("\x42\x43\x00\xFF\x0C\x00\x00\x00\x64\x00", 10)));
  std::string out, err;
  EXPECT_EQ(RunTool({"--design", bad, kSample}, &out, &err), 1);
  // Said on standard error, with the reason.
  EXPECT_NE(err.find(bad + " could not be opened: it is damaged or not an adaptive design"), std::string::npos) << err;
  EXPECT_EQ(out.find("could not be opened"), std::string::npos) << out;
  EXPECT_EQ(Count(out, ": regenerated"), 0);
  EXPECT_EQ(Count(out, "no adaptive design"), 12);
  // No project at all.
  EXPECT_EQ(RunTool({"--sample-design", dir + "/missing.kvd"}, &out), 1);
  EXPECT_EQ(RunTool({}, &out), 2);
}

// A design whose slot holds two frames stored with the link numbers 3 and 1
// and two lines: every regenerated side lists the frames in the keyboard
// order of their stored links (the second frame first) and the lines with
// the identifiers -10 and -11 in place of the no-field they were stored with.
TEST(DesignsJourney, ADesignsFramesAndShapesAreNumberedInTheOrderOfTheirLinks) {
  const std::string dir = kvtest::NewTempDir("designs");
  const std::string design = dir + "/numbered.kvm";
  const designfixture::Bytes bytes = designfixture::NumberedDesign();
  ASSERT_TRUE(kvtest::WriteFile(design, std::string(bytes.begin(), bytes.end())));
  const std::string copy = dir + "/summer.kvd";
  ASSERT_TRUE(kvtest::WriteFile(copy, kvtest::ReadFile(kSample)));
  std::string out;
  ASSERT_EQ(RunTool({"--design", design, copy}, &out), 0) << out;
  ASSERT_EQ(Count(out, ": regenerated"), 12) << out;
  // On each front side, from the top: the upper line, the upper frame, the
  // lower frame, the lower line; the lower frame comes first by keyboard.
  std::istringstream lines(out);
  std::string line;
  std::vector<std::pair<int, std::string>> byTop;
  int sides = 0;
  auto check = [&] {
    if (byTop.empty()) return;
    ++sides;
    std::sort(byTop.begin(), byTop.end());
    std::vector<std::string> got;
    for (const auto& entry : byTop) got.push_back(entry.second);
    const std::vector<std::string> want{"line -10", "frame 2", "frame 1", "line -11"};
    EXPECT_EQ(got, want) << out;
    byTop.clear();
  };
  while (std::getline(lines, line)) {
    if (line.find(": regenerated") != std::string::npos) check();
    if (line.find("(not generated)") != std::string::npos) continue;
    int x = 0, y = 0, w = 0, h = 0, n = 0;
    const size_t keyboard = line.find(" keyboard ");
    if (std::sscanf(line.c_str(), "    text frame (%d, %d, %d x %d)", &x, &y, &w, &h) == 4) {
      ASSERT_NE(keyboard, std::string::npos) << line;
      byTop.emplace_back(y, "frame " + std::to_string(std::atoi(line.c_str() + keyboard + 10)));
    } else if (std::sscanf(line.c_str(), "    line (%d, %d, %d x %d) field %d", &x, &y, &w, &h, &n) == 5) {
      byTop.emplace_back(y, "line " + std::to_string(n));
    }
  }
  check();
  EXPECT_EQ(sides, 6) << out;
  EXPECT_EQ(kvtest::ReadFile(copy), kvtest::ReadFile(kSample));
}

}  // namespace
