// The offer pages of the user's web-board folder: which page the offer and
// last-offer calls show from the updater's keys, what they record, the
// page dialog itself (its Close button, the page's close command, its
// references), and the journey from a served package through the updater
// program to the offers.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bcbcc/bcsystem.h"
#include "bcgallery/gallerywin.h"
#include "gxwin/gxtest.h"
#include "kvhttpserver.h"
#include "kvos/trace.h"
#include "kvos/utf.h"

namespace {

void WriteFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::string Board() { return kvos::ToUtf8(bcAnnouncement::UserFolder()) + "/webboard"; }
std::u16string Ini() { return kvos::ToUtf16(Board() + "/webboard.ini"); }

std::string Key(const char16_t* key) {
  char16_t value[261] = {};
  bcSystem::GetProfileStringW(key, value, 261, Ini().c_str());
  return kvos::ToUtf8(value);
}

// The pages the dialogs showed since the last call, as "folder/file" with
// " missing" for a page that could not be loaded.
std::vector<std::string> Shown() {
  std::vector<std::string> pages;
  const std::string prefix = "webboard: page " + Board() + "/";
  for (const std::string& line : kvos::TraceLines()) {
    if (line.rfind(prefix, 0) != 0) continue;
    const std::string page = line.substr(prefix.size());
    for (const auto& [end, mark] : {std::pair<std::string, std::string>{" shown", ""}, {" not loaded", " missing"}})
      if (page.size() > end.size() && page.compare(page.size() - end.size(), end.size(), end) == 0)
        pages.push_back(page.substr(0, page.size() - end.size()) + mark);
  }
  kvos::TraceClear();
  return pages;
}

class Offers : public ::testing::Test {
 protected:
  void SetUp() override {
    bcSystem::DeleteDirectory(kvos::ToUtf16(Board()).c_str(), 1);
    bcSystem::CreateEachDirectory(kvos::ToUtf16(Board() + "/a/").c_str());
    bcSystem::CreateEachDirectory(kvos::ToUtf16(Board() + "/b/").c_str());
    for (const char* folder : {"a", "b"})
      for (const char* page : {"news.html", "splash.html", "body.html"})
        WriteFile(Board() + "/" + folder + "/" + page, "<html><body><p>offer</p></body></html>");
    kvos::TraceCapture(true);
    gxScriptClear();
  }
  void TearDown() override {
    kvos::TraceCapture(false);
    gxScriptClear();
  }
  // The updater's keys; an empty text leaves a key out.
  void Keys(const std::string& announcement, const std::string& splash, int32_t switched,
            const std::string& last = "") {
    std::string ini = "[BCC]\nUpdateVersion=1\n";
    if (switched) ini += "UpdateSwitch=" + std::to_string(switched) + "\n";
    if (!announcement.empty()) ini += "UpdateAnnouncement=" + announcement + "\n";
    if (!splash.empty()) ini += "UpdateSplash=" + splash + "\n";
    if (!last.empty()) ini += "UpdateLastOffer=" + last + "\n";
    WriteFile(Board() + "/webboard.ini", ini);
  }
};

}  // namespace

// Two offers in a row: the announcement is offered once, then the splash
// page; whatever was shown is the last offer.
TEST_F(Offers, TheAnnouncementOnceThenTheSplashPage) {
  struct Case {
    const char* name;
    std::string announcement, splash;
    int32_t switched;
    std::vector<std::string> first, second;
    std::string last;
  } cases[] = {
      {"nothing named", "", "", 0, {}, {}, ""},
      {"announcement only", "news.html", "", 0, {"a/news.html"}, {}, "news.html"},
      {"both, folder b", "news.html", "splash.html", 1, {"b/news.html"}, {"b/splash.html"}, "splash.html"},
      {"splash only, every time", "", "splash.html", 0, {"a/splash.html"}, {"a/splash.html"}, "splash.html"},
      {"a switch other than 1", "news.html", "", 2, {"b/news.html"}, {}, "news.html"},
      // The page is shown whether or not its file arrived.
      {"a page not there", "gone.html", "", 0, {"a/gone.html missing"}, {}, "gone.html"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Keys(c.announcement, c.splash, c.switched);
    Shown();
    EXPECT_EQ(gxShowOffers(HWND()), c.first.empty() ? 0 : 1);
    EXPECT_EQ(Shown(), c.first);
    EXPECT_EQ(Key(u"UpdateAnnouncement"), "");
    EXPECT_EQ(gxShowOffers(HWND()), c.second.empty() ? 0 : 1);
    EXPECT_EQ(Shown(), c.second);
    EXPECT_EQ(Key(u"UpdateLastOffer"), c.last);
    // The updater's other keys stay.
    EXPECT_EQ(Key(u"UpdateVersion"), "1");
    EXPECT_EQ(Key(u"UpdateSplash"), c.splash);
  }
}

TEST_F(Offers, WithoutTheKeysFileNothingIsShownOrWritten) {
  std::remove((Board() + "/webboard.ini").c_str());
  EXPECT_EQ(gxShowOffers(HWND()), 0);
  EXPECT_EQ(Shown(), std::vector<std::string>{});
  EXPECT_FALSE(bcSystem::CheckFile(Ini().c_str()));
}

TEST_F(Offers, TheLastOfferAgain) {
  struct Case {
    const char* name;
    std::string last;
    int32_t switched;
    bool keysFile;
    std::string shown;
  } cases[] = {
      {"the last offer", "news.html", 0, true, "a/news.html"},
      {"in folder b", "splash.html", 1, true, "b/splash.html"},
      {"none recorded", "", 1, true, "b/body.html"},
      {"no keys file", "", 0, false, "a/body.html"},
      {"a page not there", "gone.html", 0, true, "a/gone.html missing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Keys("", "", c.switched, c.last);
    if (!c.keysFile) std::remove((Board() + "/webboard.ini").c_str());
    Shown();
    EXPECT_EQ(gxShowLastOffer(HWND()), 1);
    EXPECT_EQ(Shown(), std::vector<std::string>{c.shown});
    // Showing it again changes nothing.
    EXPECT_EQ(Key(u"UpdateLastOffer"), c.last);
  }
}

// The core classes' current offer is shown only when its file exists.
TEST_F(Offers, TheCurrentAnnouncementNeedsItsFile) {
  Keys("", "", 1, "news.html");
  EXPECT_EQ(bcAnnouncement::ShowCurrentAnnouncement(HWND()), 1);
  EXPECT_EQ(Shown(), std::vector<std::string>{"b/news.html"});
  Keys("", "", 0, "gone.html");
  EXPECT_EQ(bcAnnouncement::ShowCurrentAnnouncement(HWND()), 0);
  EXPECT_EQ(Shown(), std::vector<std::string>{});
  std::remove((Board() + "/a/body.html").c_str());
  Keys("", "", 0);
  EXPECT_EQ(bcAnnouncement::ShowCurrentAnnouncement(HWND()), 0);
}

namespace {

// A page dialog whose page asks for a command as soon as it is shown.
class PageAsking final : public bcWebboardDialog {
 public:
  explicit PageAsking(std::string request) : request_(std::move(request)) {}
  BOOL asked = 0;

 protected:
  void Settle() override {
    if (done_ || !GetWindow()) return;
    done_ = true;
    std::u16string answer;
    asked = gxWebPageRequest(FindControl(GetWindow(), BC_ANNOUNCEMENT_BROWSER_ID), request_.data(), request_.size(),
                             &answer);
  }

 private:
  std::string request_;
  bool done_ = false;
};

}  // namespace

TEST_F(Offers, ThePageDialogEndsByItsButtonOrItsPage) {
  const std::u16string page = kvos::ToUtf16(Board() + "/a/news.html");
  struct Case {
    const char* name;
    const char* script;
    std::string request;  // empty: the page asks nothing
    BOOL asked;
    int32_t result;
  } cases[] = {
      {"unanswered: OK", nullptr, "", 0, 1},
      {"the Close button", "dialog 101: press 2; ok", "", 0, 0},
      {"the close box", "dialog 101: close; ok", "", 0, 0},
      // The page's command runs once the queue is served (before OK).
      {"the page's close", "dialog 101: send 1001 0; ok", R"(["close"])", 1, 0},
      {"a command the page does not have", "dialog 101: send 1001 0; ok", R"(["install"])", 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gxScriptClear();
    if (c.script) {
      ASSERT_TRUE(gxScriptAdd(c.script));
    }
    auto* dialog = c.request.empty() ? new bcWebboardDialog : new PageAsking(c.request);
    ASSERT_TRUE(dialog->SetUrl(page.c_str()));
    dialog->AddRef();
    EXPECT_EQ(dialog->Show(bcGalleryInstance(), HWND()), c.result);
    if (!c.request.empty()) {
      EXPECT_EQ(static_cast<PageAsking*>(dialog)->asked, c.asked);
    }
    // The browser gave its reference back with its window; the last
    // release deletes the object.
    EXPECT_EQ(dialog->Release(), 1u);
    EXPECT_EQ(dialog->Release(), 0u);
    EXPECT_EQ(Shown(), std::vector<std::string>{"a/news.html"});
  }
}

TEST_F(Offers, ThePageDialogsCommandsAndInterface) {
  auto* dialog = new bcWebboardDialog;
  // Only "close" for the gallery's dialog; "Close" for the core classes'.
  const char16_t* const* names = dialog->GetInvokeStrings();
  EXPECT_EQ(std::u16string(names[0]), u"close");
  EXPECT_EQ(names[1], nullptr);
  bcAnnouncementDialog core;
  EXPECT_EQ(std::u16string(core.GetInvokeStrings()[0]), u"Close");
  EXPECT_EQ(dialog->InvokeProc(HWND(), 1, nullptr, nullptr, nullptr), 0);

  void* out = nullptr;
  EXPECT_EQ(dialog->QueryInterface(gxIID_IUnknown(), &out), 0);
  EXPECT_EQ(out, static_cast<GXWebBrowser_Invoke*>(dialog));
  const GUID other{0x12345678, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
  EXPECT_EQ(dialog->QueryInterface(other, &out), static_cast<int32_t>(0x80004001u));
  EXPECT_EQ(dialog->Release(), 1u);  // the reference QueryInterface added

  // A page of 1023 characters is kept, a longer one ignored.
  const std::u16string longest(1023, u'x'), tooLong(1024, u'y');
  EXPECT_TRUE(dialog->SetUrl(longest.c_str()));
  EXPECT_FALSE(dialog->SetUrl(tooLong.c_str()));
  EXPECT_EQ(std::u16string(dialog->GetUrl()), longest);
  EXPECT_EQ(dialog->Release(), 0u);
}

namespace {

// Runs the updater program of the program folder; its exit code, or -1
// when it could not be started.
int RunUpdater(const std::vector<std::string>& args, const std::string& errors) {
  std::string line = std::string(KV_BIN_DIR) + "/bcUpdater";
  for (const std::string& a : args) line += " '" + a + "'";
  line += " >/dev/null 2>'" + errors + "'";
  const int status = std::system(line.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

// A package from a web server (a local one over a folder the test writes)
// names an announcement and a splash page; the updater program brings it
// into the user's web-board folder, and the library's offer calls show the
// announcement once, then the splash page, then the last offer again.
TEST_F(Offers, JourneyFromTheServersPackageToTheOffers) {
  const char* tmp = std::getenv("TMPDIR");
  const std::string served = std::string(tmp ? tmp : "/tmp") + "/offers_served";
  bcSystem::CreateEachDirectory(kvos::ToUtf16(served + "/files/").c_str());
  bctest::LocalHttpServer server(served);
  ASSERT_GT(server.Port(), 0);
  const std::string news = "<html><body>News of the week</body></html>";
  const std::string week = "<html><body>Offer of the week</body></html>";
  WriteFile(served + "/files/news.html", news);
  WriteFile(served + "/files/week.html", week);
  const auto item = [&](int id, const char* file, const char* destination, size_t size) {
    return "<ITEM><ID>" + std::to_string(id) + "</ID><BILLBOARD_TYPE>OFFER</BILLBOARD_TYPE><FILENAME>" + file +
           "</FILENAME><SERVER>127.0.0.1</SERVER><PORT>" + std::to_string(server.Port()) +
           "</PORT><SERVERPATH>/files/</SERVERPATH><LOCALPATH></LOCALPATH><FILEDATE>6/1/2024 10:00:00 AM"
           "</FILEDATE><FILESIZE>" + std::to_string(size) + "</FILESIZE><DESTINATION>" + destination +
           "</DESTINATION></ITEM>";
  };
  WriteFile(served + "/manifest.xml", "<PACKAGE><ID>9</ID><VERSION>1</VERSION><GUID>{offers}</GUID><PACKAGEITEMS>" +
                                          item(1, "news.html", "ANNOUNCEMENT", news.size()) +
                                          item(2, "week.html", "SPLASH", week.size()) + "</PACKAGEITEMS></PACKAGE>");
  // The folder as the designer's first start leaves it: the content
  // folders and no keys yet.
  std::remove((Board() + "/webboard.ini").c_str());
  const std::string url = "http://127.0.0.1:" + std::to_string(server.Port()) + "/manifest.xml";
  const std::string errors = served + "/update.txt";
  ASSERT_EQ(RunUpdater({"-safe", url, Board(), "webboard"}, errors), 0) << ReadFile(errors);
  // The package went to the folder not in use, which is now current.
  EXPECT_EQ(Key(u"UpdateSwitch"), "1");
  EXPECT_EQ(ReadFile(Board() + "/b/news.html"), news);
  EXPECT_EQ(Key(u"UpdateAnnouncement"), "news.html");
  EXPECT_EQ(Key(u"UpdateSplash"), "week.html");

  Shown();
  // The announcement, closed by its Close button.
  ASSERT_TRUE(gxScriptAdd("dialog 101: press 2; ok"));
  EXPECT_EQ(gxShowOffers(HWND()), 1);
  EXPECT_EQ(Shown(), std::vector<std::string>{"b/news.html"});
  // Then the splash page, closed by its close box.
  ASSERT_TRUE(gxScriptAdd("dialog 101: close; ok"));
  EXPECT_EQ(gxShowOffers(HWND()), 1);
  EXPECT_EQ(Shown(), std::vector<std::string>{"b/week.html"});
  EXPECT_EQ(Key(u"UpdateLastOffer"), "week.html");
  // The last offer once more.
  ASSERT_TRUE(gxScriptAdd("dialog 101: press 2; ok"));
  EXPECT_EQ(gxShowLastOffer(HWND()), 1);
  EXPECT_EQ(Shown(), std::vector<std::string>{"b/week.html"});
  EXPECT_EQ(gxScriptUnscripted(), 0);
  EXPECT_EQ(gxScriptPending(), 0u);
}

TEST(UpdaterProgram, ArgumentLimitsSayWhichArgumentIsTooLong) {
  const char* tmp = std::getenv("TMPDIR");
  const std::string dir = std::string(tmp ? tmp : "/tmp") + "/updater_limits";
  bcSystem::CreateEachDirectory(kvos::ToUtf16(dir + "/").c_str());
  const std::string path = dir + "/c";
  const std::string unreachable = "http://127.0.0.1:1/manifest.xml";
  // The longest name whose keys' file (LOCALPATH/NAME.ini) stays within 260
  // characters runs: its instance lock is made and the unreachable manifest
  // is reported.
  const size_t longest = 260 - 5 - path.size();
  ASSERT_LT(longest, 257u);
  struct Case {
    const char* what;
    std::string url, path, name;
    int exit;
    const char* says;
  };
  const Case cases[] = {
      {"a name of 258", unreachable, path, std::string(258, 'n'), 2, "name is too long"},
      {"a name of 257 passes the name test", unreachable, path, std::string(257, 'n'), 2,
       "LOCALPATH/NAME.ini is too long"},
      {"the keys' file one beyond 260", unreachable, path, std::string(longest + 1, 'n'), 2,
       "LOCALPATH/NAME.ini is too long"},
      {"the longest name that runs", unreachable, path, std::string(longest, 'n'), 1, "manifest"},
      {"a URL of 261", "http://x/" + std::string(252, 'u'), path, "webboard", 2, "URL is too long"},
      {"a path of 261", unreachable, "/" + std::string(260, 'p'), "webboard", 2, "path is too long"},
  };
  int run = 0;
  for (const Case& c : cases) {
    const std::string out = dir + "/limits" + std::to_string(run++) + ".txt";
    EXPECT_EQ(RunUpdater({"-safe", c.url, c.path, c.name}, out), c.exit) << c.what;
    const std::string said = ReadFile(out);
    EXPECT_NE(said.find(c.says), std::string::npos) << c.what << ": " << said;
    if (std::string(c.says) != "name is too long")
      EXPECT_EQ(said.find("name is too long"), std::string::npos) << c.what;
  }
}
