// Web links, the optional OEM module, the strip layout, the window list and
// the user folders.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "frame/appcfg.h"
#include "frame/appentry.h"
#include "frame/appframe.h"
#include "gxwin/gxtest.h"
#include "kvos/utf.h"
#include "frametest.h"
#include "kvtest.h"

namespace {

// Checks the frame's functions by replacing what they read from or hand to the outside. The link
// tests install a fixed version, a country callback and a launcher that records addresses, so each
// link can be compared as exact text and no browser starts. The layout and window list tests pass
// hand-made sizes and handles straight to the functions. The folder tests use a configuration name
// of their own, temporary folders and a scripted open dialog. Much of this state is global to the
// frame, so the fixtures set it before each test and the link fixture resets it afterwards.
const bool kResources = (UseDesignerResources(), true);

// Puts the current folder back when a test that changes it ends.
struct CwdGuard {
  char saved[4096];
  CwdGuard() {
    // An empty string marks a folder that could not be read; the destructor then leaves the
    // current folder as it is.
    if (!getcwd(saved, sizeof saved)) saved[0] = 0;
  }
  ~CwdGuard() {
    if (saved[0] && chdir(saved) != 0) saved[0] = 0;
  }
};

std::vector<std::string> g_opened;
// Keeps the address instead of starting a browser. It returns 1, and appOpenLinkText is expected
// to return 1 for an address that gets this far.
int32_t Record(const std::string& url) {
  g_opened.push_back(url);
  return 1;
}

// A refused link comes back as "(none)", which no real link text equals, so one comparison covers
// both the result and the text.
std::u16string Link(const char16_t* key, const char16_t* extra = nullptr) {
  char16_t out[2048];
  if (!appBuildWebLink(key, out, 2048, extra)) return u"(none)";
  return out;
}

// Country() reads this pointer at each call, so a test changes the country by assigning here,
// without installing the source again. Null is a valid value and must give no country.
const char* g_country = "DEU";
const char* Country() { return g_country; }

struct Links : ::testing::Test {
  const GXMODULEVERSION version{6, 1, 20, 3};
  void SetUp() override {
    appSetProgramVersion(&version);
    g_country = "DEU";
    appSetCountrySource(Country);
    appSetOemModuleName(u"");
    g_opened.clear();
    appSetBrowserLauncher(Record);
  }
  void TearDown() override {
    appSetCountrySource(nullptr);
    appUnloadOemModule();
    appSetProgramVersion(nullptr);
    appSetBrowserLauncher(nullptr);
  }
};

const std::u16string kService = u"https://links.korvaline.example/swlinks/links.php";

// The two parameter-only keys drop the address and the base and start with "&"; the encoded one
// also writes the version with underscores. Extra text goes last, as QS, with space, "&" and "="
// percent-encoded so that it cannot be read as further parameters.
TEST_F(Links, ParametersInOrder) {
  EXPECT_EQ(Link(u"home"), kService + u"?appdesc=kvl6&base=home&lang=enu&country=DEU&version=6.1.20.3");
  EXPECT_EQ(Link(u"ParamsOnly"), u"&appdesc=kvl6&lang=enu&country=DEU&version=6.1.20.3");
  EXPECT_EQ(Link(u"paramsonlyencoded"), u"&appdesc=kvl6&lang=enu&country=DEU&versionencoded=6_1_20_3");
  EXPECT_EQ(Link(u"support", u"a b&c=d"),
            kService + u"?appdesc=kvl6&base=support&lang=enu&country=DEU&version=6.1.20.3&QS=a%20b%26c%3Dd");
  std::u16string longExtra(3000, u'x');
  EXPECT_EQ(Link(u"home", longExtra.c_str()), u"(none)");  // longer than the caller's buffer
  // The link without extra text has 110 characters; "&QS=" and 3000 more make 3114. That is too
  // long for the 2048 in Link() but fits here.
  char16_t big[4096];
  EXPECT_EQ(appBuildWebLink(u"home", big, 4096, longExtra.c_str()), 1);  // the text grows until it fits

  // Without a version or a country those parameters are left out.
  appSetProgramVersion(nullptr);
  g_country = "";
  EXPECT_EQ(Link(u"home"), kService + u"?appdesc=kvl6&base=home&lang=enu");
}

// A code counts only if it is exactly three letters, and its case is kept. Two or four letters, a
// digit, an empty text and null all give an empty country rather than an error.
TEST_F(Links, CountryIsThreeLetters) {
  struct Case {
    const char* source;
    const char16_t* country;
  } cases[] = {
      {"USA", u"USA"}, {"che", u"che"}, {"DE", u""}, {"DEUT", u""}, {"D1U", u""}, {"", u""}, {nullptr, u""},
  };
  for (const Case& c : cases) {
    g_country = c.source;
    EXPECT_EQ(appUserCountry(), c.country) << (c.source ? c.source : "(null)");
  }
  // The C locale names no country, whatever the messages' language.
  appSetCountrySource(nullptr);
  const char* saved = getenv("LC_ALL");
  // Copied before setenv, which may overwrite or free the text that getenv returned.
  std::string keep = saved ? saved : "";
  setenv("LC_ALL", "C", 1);
  setenv("LC_MESSAGES", "de_DE.UTF-8", 1);
  EXPECT_EQ(appUserCountry(), u"");
  unsetenv("LC_MESSAGES");
  // A variable that was not set is removed again, since an empty LC_ALL is not the same as none.
  if (saved) setenv("LC_ALL", keep.c_str(), 1);
  else unsetenv("LC_ALL");
}

TEST_F(Links, CapacityMustHoldTheWholeText) {
  std::u16string full = Link(u"forums");
  // The buffer has room for the text and its terminator. The first call states one character less,
  // so it must fail, and the "#" shows that it wrote nothing.
  std::vector<char16_t> out(full.size() + 1, u'#');
  out[0] = u'#';
  EXPECT_EQ(appBuildWebLink(u"forums", out.data(), static_cast<int32_t>(full.size()), nullptr), 0);
  EXPECT_EQ(out[0], u'#');  // untouched
  EXPECT_EQ(appBuildWebLink(u"forums", out.data(), static_cast<int32_t>(full.size()) + 1, nullptr), 1);
  EXPECT_EQ(std::u16string(out.data()), full);
}

TEST_F(Links, OemModuleAddsTheHint) {
  EXPECT_EQ(Link(u"order").find(u"hint"), std::u16string::npos);  // no module
  appSetOemModuleName(u"kvoemtest.so");
  // Building this link loads the module on demand, which is why the explicit load below returns 0.
  // The key matches whatever its case, and the module's "spring sale&more" arrives
  // percent-encoded.
  EXPECT_NE(Link(u"Order").find(u"&hint=spring%20sale%26more"), std::u16string::npos);
  EXPECT_EQ(Link(u"labels").find(u"hint"), std::u16string::npos);  // the module gives no label hint
  EXPECT_EQ(Link(u"home").find(u"hint"), std::u16string::npos);

  EXPECT_EQ(appLoadOemModule(), 0);  // loaded already
  // The test module answers 100 + n, so 3 gives 103, and it reports 0 to 4 as available, so 4 and
  // 5 are the two sides of the limit.
  EXPECT_EQ(appOemCommand(3), 103);
  EXPECT_EQ(appOemCommandAvail(4), 1);
  EXPECT_EQ(appOemCommandAvail(5), 0);
  appUnloadOemModule();
  EXPECT_EQ(appOemCommand(3), 0);
  // The load function returns 0 for a module that cannot be loaded as well as for one already
  // loaded, so the unload above is needed for this result to mean a failure.
  appSetOemModuleName(u"no-such-module.so");
  EXPECT_EQ(appLoadOemModule(), 0);
  appSetOemModuleName(u"../tests/kvoemtest.so");  // only a file beside the program
  EXPECT_EQ(appLoadOemModule(), 0);
}

TEST_F(Links, OnlyWebAddressesAreOpened) {
  struct Case {
    const char16_t* text;
    const char* opened;  // null: refused
  } cases[] = {
      {u"$Home", "https://links.korvaline.example/swlinks/links.php?appdesc=kvl6&base=home&lang=enu&country=DEU&"
                 "version=6.1.20.3"},
      {u"https://example.org/page?a=1", "https://example.org/page?a=1"},
      {u"HTTP://example.org/", "HTTP://example.org/"},
      {u"file:///etc/passwd", nullptr},
      {u"javascript:alert(1)", nullptr},
      {u"/usr/bin/xterm", nullptr},
      {u"http://example.org/ -e sh", nullptr},
      {u"https://", nullptr},
      {u"", nullptr},
  };
  for (const Case& c : cases) {
    g_opened.clear();
    EXPECT_EQ(appOpenLinkText(c.text), c.opened ? 1 : 0) << kvos::ToUtf8(c.text);
    if (c.opened) {
      ASSERT_EQ(g_opened.size(), 1u);
      EXPECT_EQ(g_opened[0], c.opened);
    } else {
      EXPECT_TRUE(g_opened.empty()) << kvos::ToUtf8(c.text);
    }
  }
}

// Strips 40 high and 100 wide in the row; 30 wide and 50 high in the column.
APPSTRIPMEASURE Strip(int32_t w, int32_t h) {
  APPSTRIPMEASURE m{};
  m.size = SIZE{w, h};
  // The margins differ on each side (left 2, top 3, right 4, bottom 5), so a mixed-up side shows
  // in the expected sums.
  m.outer = RECT{2, 3, 4, 5};
  return m;
}

// Strips 0 to 2 form the top row, with 2 at its right end, and 3 to 6 form the right column. The
// 10 passed to the layout is added after a strip's own size along its run.
TEST(StripLayout, RowColumnAndMissingStrip) {
  APPSTRIPMEASURE s[APP_STRIPS] = {Strip(100, 40), Strip(80, 36), Strip(60, 40), Strip(30, 50),
                                   Strip(34, 60), Strip(30, 50), Strip(30, 20)};
  bool present[APP_STRIPS] = {true, true, true, true, true, true, true};
  struct Case {
    // In the short case the three strips above end at 116, 194 and 262, so the last one starts at
    // 265, even past the bottom of 200. In the tall case 975 lies below 265, so the bottom
    // position wins.
    int32_t bottom;
    int32_t notifyTop;
  } cases[] = {
      {1000, 1000 - 5 - 20},  // tall: the notification strip sits at the bottom
      {200, 48 + 3 + 50 + 10 + 5 + 3 + 60 + 10 + 5 + 3 + 50 + 10 + 5 + 3},  // short: right after align
  };
  for (const Case& c : cases) {
    // The rectangle is both input and result: it comes back as the area left for the client, here
    // with top 48 and right 760.
    RECT r{0, 0, 800, c.bottom};
    APPSTRIPLAYOUT lay{};
    ASSERT_EQ(appLayoutControlStrips(s, present, 10, &r, &lay, nullptr), 1);
    // The second strip was padded to the row's height: 2 above, 2 below.
    EXPECT_EQ(lay.inner[1].top, 2);
    EXPECT_EQ(lay.inner[1].bottom, 2);
    EXPECT_EQ(lay.place[0].left, 2);
    EXPECT_EQ(lay.place[0].top, 3);
    EXPECT_EQ(lay.place[1].left, 2 + 100 + 10 + 4 + 2);
    EXPECT_EQ(lay.place[1].bottom - lay.place[1].top, 40);
    EXPECT_EQ(lay.place[2].right, 800 - 4);  // the utilities strip at the right end
    EXPECT_EQ(r.top, 3 + 40 + 5);
    EXPECT_EQ(lay.topRowBottom, 48);
    // The column is as wide as its widest strip, right-aligned.
    for (int i = 3; i <= 6; ++i) {
      EXPECT_EQ(lay.place[i].right, 800 - 4) << i;
      EXPECT_EQ(lay.place[i].right - lay.place[i].left, 34) << i;
    }
    EXPECT_EQ(lay.place[3].top, 48 + 3);
    EXPECT_EQ(lay.place[6].top, c.notifyTop);
    EXPECT_EQ(r.right, 800 - 4 - 34 - 2);
  }

  // One missing strip is enough for the layout to return 0 and leave the rectangle alone, although
  // the other six are present.
  present[5] = false;
  RECT r{0, 0, 800, 600};
  EXPECT_EQ(appLayoutControlStrips(s, present, 10, &r, nullptr, nullptr), 0);
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.right, 800);

  // No strips made yet: the client keeps its rectangle.
  RECT whole{0, 0, 640, 480};
  EXPECT_EQ(appThemeControlStrips(&whole)->right, 640);
  appShowControlStrips(0, 0);
  EXPECT_EQ(appControlStripsHidden(), 1);
  // Hiding is a flag and not a count: after two hides, a single show brings the strips back.
  appShowControlStrips(0, 0);
  EXPECT_EQ(appControlStripsHidden(), 1);
  appShowControlStrips(1, 0);
  EXPECT_EQ(appControlStripsHidden(), 0);
}

intptr_t g_notified = 0;
void Notified(HWND, intptr_t value) { g_notified = value; }

// The call without a handler has to come first, as the handler stays installed once it is set.
TEST(StripLayout, NotifierCallsItsHandlerWithItsValue) {
  appInvokeStripNotifier(HWND());  // no handler yet: nothing happens
  appSetStripNotifier(4711, Notified, 42);
  EXPECT_EQ(appStripNotifierIcon(), 4711);
  appInvokeStripNotifier(HWND());
  EXPECT_EQ(g_notified, 42);
}

TEST(WindowList, CurrentEntryFollowsRemovals) {
  // These handles belong to no window; the list only uses them to find its entries.
  HWND a(0x50001), b(0x50002), c(0x50003);
  appWinSelAdd(a, u"A", nullptr);
  appWinSelAdd(b, u"", u"second");
  appWinSelAdd(c, u"C", u"");
  ASSERT_EQ(appWinSelCount(), 3);
  EXPECT_EQ(appWinSelEntry(1)->title, nullptr);  // empty titles are kept as null
  EXPECT_EQ(appWinSelEntry(2)->text, nullptr);
  EXPECT_EQ(appWinSelActivate(c), 1);
  EXPECT_EQ(appWinSelCurrent(), 2);
  EXPECT_EQ(appWinSelActivate(HWND(0x59999)), 0);
  EXPECT_EQ(appWinSelUpdate(HWND(0x59999), u"x", u"y"), 0);
  EXPECT_EQ(appWinSelUpdate(c, u"C2", nullptr), 1);
  EXPECT_EQ(std::u16string(appWinSelEntry(2)->title), u"C2");
  // The entries after the removed one move down, so the current index must drop from 2 to 1 to
  // keep pointing at c.
  EXPECT_EQ(appWinSelRemove(a), 1);  // before the current one: c stays current
  EXPECT_EQ(appWinSelCurrent(), 1);
  EXPECT_EQ(appWinSelEntry(1)->window, c);
  EXPECT_EQ(appWinSelActivate(b), 1);
  // The removed entry is the current one at index 0. The index must stay 0, not fall to -1, and c
  // moves into its place.
  EXPECT_EQ(appWinSelRemove(b), 1);  // index 0 while current is 0
  EXPECT_EQ(appWinSelCurrent(), 0);
  EXPECT_EQ(appWinSelRemove(c), 1);
  EXPECT_EQ(appWinSelCount(), 0);
  EXPECT_EQ(appWinSelCurrent(), 0);
  EXPECT_EQ(appWinSelRemove(c), 0);
  // In a list 200 wide, row 2 is 31 high, starts one pixel left of the list and ends five short of
  // its right edge.
  RECT row = appWinSelRowRect(RECT{0, 0, 200, 400}, 2);
  EXPECT_EQ(row.top, 70);
  EXPECT_EQ(row.bottom, 101);
  EXPECT_EQ(row.left, -1);
  EXPECT_EQ(row.right, 195);
}

struct Folders : ::testing::Test {
  void SetUp() override {
    gxCfgClose(0);
    gxCfgOpen(u"FrameFoldersTest");
    gxScriptClear();
  }
  void TearDown() override { gxCfgClose(0); }
};

TEST_F(Folders, DefaultsAndStartFolder) {
  std::string home = std::getenv("HOME");
  std::string docs = kvtest::NewTempDir("docs");
  // Must be written before the folders are initialised, which reads it. Documents is an absolute
  // path and Music uses $HOME; Pictures is left out, so it has to fall back to the folder of that
  // name under home.
  kvtest::WriteFile(std::string(std::getenv("XDG_CONFIG_HOME")) + "/user-dirs.dirs",
                    "XDG_DOCUMENTS_DIR=\"" + docs + "\"\nXDG_MUSIC_DIR=\"$HOME/Tunes\"\n");
  appInitUserFolders();
  char16_t v[261];
  appGetCfgString(CFG_USERDIRECTORIES, APP_DIR_DESIGN, u"", v, 261);
  EXPECT_EQ(kvos::ToUtf8(v), docs + "/My Korvaline Projects/");
  EXPECT_EQ(access((docs + "/My Korvaline Projects").c_str(), F_OK), 0);
  appGetCfgString(CFG_USERDIRECTORIES, APP_DIR_MUSIC, u"", v, 261);
  EXPECT_EQ(kvos::ToUtf8(v), home + "/Tunes/");
  appGetCfgString(CFG_USERDIRECTORIES, APP_DIR_USERPICTURE, u"", v, 261);
  EXPECT_EQ(kvos::ToUtf8(v), home + "/Pictures/");
  appGetCfgString(CFG_USERDIRECTORIES, APP_DIR_EXPORT, u"", v, 261);
  EXPECT_EQ(kvos::ToUtf8(v), docs + "/");

  // UseFolder with an empty StartupFolder: DesignDir becomes the current
  // folder.
  CwdGuard keep;
  std::string here = kvtest::NewTempDir("here");
  ASSERT_EQ(chdir(here.c_str()), 0);
  appWriteCfgInt(CFG_SELECT, 125, 1);
  // The second run replaces the design folder that the first one stored.
  appInitUserFolders();
  appGetCfgString(CFG_USERDIRECTORIES, APP_DIR_DESIGN, u"", v, 261);
  EXPECT_EQ(kvos::ToUtf8(v), here + "/");
}

TEST_F(Folders, OpenDialogScriptedAndRemembered) {
  std::string dir = kvtest::NewTempDir("pick");
  std::string file = dir + "/label.kvd";
  appOptions.newWindow = 0;
  // Control 0 takes the file name, control 1 the new-window box and control 2 the one returned in
  // stocks, hence the 0 and 1 expected below.
  gxScriptAdd(("dialog 1055: text 0 " + file + "; set 1 0; set 2 1; ok").c_str());
  char16_t name[261] = u"";
  int32_t newWindow = 0, filter = 0, stocks = 0;
  ASSERT_EQ(appOpenFileDialog(HWND(), name, &newWindow, &filter, &stocks), 1);
  EXPECT_EQ(kvos::ToUtf8(name), file);
  EXPECT_EQ(newWindow, 0);
  EXPECT_EQ(stocks, 1);
  char16_t v[261];
  // Choosing a file also stores its folder, with a closing slash, as the design folder.
  appGetCfgString(CFG_USERDIRECTORIES, APP_DIR_DESIGN, u"", v, 261);
  EXPECT_EQ(kvos::ToUtf8(v), dir + "/");

  // A forced new window stays checked whatever the script sets.
  gxScriptAdd(("dialog 1055: text 0 " + file + "; set 1 0; ok").c_str());
  // The value is input as well as result: 1 on entry forces a new window, so the script's "set 1
  // 0" has no effect.
  newWindow = 1;
  ASSERT_EQ(appOpenFileDialog(HWND(), name, &newWindow, &filter, &stocks), 1);
  EXPECT_EQ(newWindow, 1);

  gxScriptAdd("dialog 1055: cancel");
  EXPECT_EQ(appOpenFileDialog(HWND(), name, &newWindow, &filter, &stocks), 0);
  EXPECT_EQ(gxScriptPending(), 0u);
}

}  // namespace
