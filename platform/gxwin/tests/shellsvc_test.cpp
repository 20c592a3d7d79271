// Whether a browser can be started: the program that opens web addresses
// looked up on the search path, which is walked again when it changes or
// when the program found there is gone.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "gxwin/frameui.h"
#include "gxwin/shellsvc.h"
#include "kvos/utf.h"
#include "kvtest.h"

namespace {

// The search path of the test, put back afterwards.
class SearchPath : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* path = std::getenv("PATH");
    had_ = path != nullptr;
    if (had_) saved_ = path;
  }
  void TearDown() override {
    if (had_) setenv("PATH", saved_.c_str(), 1);
    else unsetenv("PATH");
  }
  static void Program(const std::string& dir) {
    const std::string file = dir + "/xdg-open";
    std::ofstream(file) << "#!/bin/sh\n";
    ASSERT_EQ(chmod(file.c_str(), 0755), 0);
  }
  bool had_ = false;
  std::string saved_;
};

TEST_F(SearchPath, TheBrowserProgramIsLookedUpWhereThePathLeads) {
  const std::string none = kvtest::NewTempDir(), one = kvtest::NewTempDir(), other = kvtest::NewTempDir();
  Program(one);
  Program(other);
  const struct {
    const char* what;
    std::string path;
    int32_t available;
  } steps[] = {
      {"a folder without it", none, 0},
      {"found in the second folder", none + ":" + one, 1},
      {"asked again", none + ":" + one, 1},
      {"an empty path", "", 0},
      {"a path of empty entries", "::", 0},
      {"found again", one, 1},
  };
  for (const auto& s : steps) {
    setenv("PATH", s.path.c_str(), 1);
    EXPECT_EQ(gxIsBrowserAvailable(), s.available) << s.what;
  }
  // The program found is checked where it was found: once it is gone the
  // path is walked again and the next folder's copy is found.
  setenv("PATH", (one + ":" + other).c_str(), 1);
  EXPECT_EQ(gxIsBrowserAvailable(), 1);
  ASSERT_EQ(unlink((one + "/xdg-open").c_str()), 0);
  EXPECT_EQ(gxIsBrowserAvailable(), 1) << "the copy in the other folder";
  ASSERT_EQ(unlink((other + "/xdg-open").c_str()), 0);
  EXPECT_EQ(gxIsBrowserAvailable(), 0) << "both gone";
  // Without a search path nothing is found.
  unsetenv("PATH");
  EXPECT_EQ(gxIsBrowserAvailable(), 0);
}

// Only web addresses reach the browser, each as one argument: the
// program records what it was given.
TEST_F(SearchPath, OnlyWebAddressesAreHandedToTheBrowser) {
  const std::string dir = kvtest::NewTempDir(), log = dir + "/opened";
  {
    std::ofstream(dir + "/xdg-open") << "#!/bin/sh\necho \"$#:$1\" >> '" << log << "'\n";
  }
  ASSERT_EQ(chmod((dir + "/xdg-open").c_str(), 0755), 0);
  setenv("PATH", (dir + ":/usr/bin:/bin").c_str(), 1);
  const struct {
    const char16_t* url;
    int32_t opened;
  } cases[] = {
      {u"https://example.com/help?x=1", 1},
      {u"HTTP://example.com", 1},
      {u"file:///etc/passwd", 0},
      {u"javascript:alert(1)", 0},
      {u"http://", 0},
      {u"http:///path", 0},
      {u"https://a b", 0},
      {u"https://a\nb", 0},
      {nullptr, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(gxLaunchBrowser(c.url), c.opened);
  std::ifstream in(log);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(all, "1:https://example.com/help?x=1\n1:HTTP://example.com\n");
}

}  // namespace

namespace {

// Help opens the topic's page by the desktop's opener, the path as one
// argument; a topic without a page and a help folder without an index
// open nothing and say why.
TEST_F(SearchPath, HelpOpensTheTopicsPage) {
  const std::string dir = kvtest::NewTempDir(), log = dir + "/opened";
  {
    std::ofstream(dir + "/xdg-open") << "#!/bin/sh\necho \"$#:$1\" >> '" << log << "'\n";
  }
  ASSERT_EQ(chmod((dir + "/xdg-open").c_str(), 0755), 0);
  setenv("PATH", (dir + ":/usr/bin:/bin").c_str(), 1);
  // The help folder beside the test program, with one page of a topic no
  // other test uses.
  const std::string help = kvos::ToUtf8(gxProgPath()) + "help";
  mkdir(help.c_str(), 0755);
  const std::string page = help + "/917363.html";
  const std::string index = help + "/index.html";
  const bool hadIndex = access(index.c_str(), F_OK) == 0;
  std::ofstream(page) << "<p>topic</p>";
  const int32_t before = gxSetHelpTopic(917363);
  EXPECT_EQ(gxShowHelp(nullptr, 1), 1);
  gxSetHelpTopic(917364);
  testing::internal::CaptureStderr();
  const int32_t shown = gxShowHelp(nullptr, 1);
  const std::string err = testing::internal::GetCapturedStderr();
  if (!hadIndex) {
    EXPECT_EQ(shown, 0);
    EXPECT_NE(err.find("no page for topic 917364"), std::string::npos) << err;
  }
  // Without the opener nothing is shown.
  gxSetHelpTopic(917363);
  setenv("PATH", "/nonexistent", 1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(gxShowHelp(nullptr, 1), 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("xdg-open"), std::string::npos);
  gxSetHelpTopic(before);
  unlink(page.c_str());
  rmdir(help.c_str());
  std::ifstream in(log);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(all.substr(0, all.find('\n') + 1), "1:" + page + "\n");
  if (!hadIndex) EXPECT_EQ(all, "1:" + page + "\n");
}

}  // namespace
