// The browsers over picture folders: the folder of an extra background
// library (its marker file checked, its folder asked for while missing)
// and the clip-art browser, where the background browser's own buttons are
// hidden.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "designs/bgcommands.h"
#include "designs/bgfolders.h"
#include "designs/chooserblocks.h"
#include "designs/designcmds.h"
#include "doc/designrows.h"
#include "gxmemman/pool.h"
#include "gxmemman/strings.h"
#include "doc/services.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"
#include "kvos/utf.h"
#include "kvpictures.h"
#include "kvtest.h"

extern const GXRESTABLE gxres_kvl;

namespace {

class ExtraLibraries : public ::testing::Test {
 protected:
  void SetUp() override {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    gxScriptClear();
    ASSERT_TRUE(gxCfgOpen(u"bgbrowser_test"));
    dir_ = kvtest::NewTempDir("extralib");
  }
  void TearDown() override {
    gxScriptClear();
    gxCfgClose(0);
  }
  // One library: its base path and sub-folder, a marker file name.
  void Library(const std::string& base, const char16_t* marker) {
    gxWriteCfgInt(u"BackgroundDirs", u"Number", 1);
    gxWriteCfgString(u"BackgroundDirs", u"Name1", u"Holiday Art");
    gxWriteCfgString(u"BackgroundDirs", u"CDName1", u"Holiday Art disc");
    gxWriteCfgString(u"BackgroundDirs", u"FileMarker1", marker);
    gxWriteCfgString(u"BackgroundDirs", u"BasePath1", kvos::ToUtf16(base).c_str());
    gxWriteCfgString(u"BackgroundDirs", u"SubDir1", u"Art");
    gxWriteCfgInt(u"BackgroundDirs", u"Mountable1", 1);
  }
  // A library's folder on disk: Art with a "backgrnd.ini" giving discs to
  // CD and misc to every type.
  void Disc(const std::string& base, bool marker) {
    std::filesystem::create_directories(base + "/Art/discs");
    std::filesystem::create_directories(base + "/Art/misc");
    ASSERT_TRUE(kvtest::WriteFile(base + "/Art/backgrnd.ini",
                                  "[Main]\nnDir=2\n[Dir1]\nDir=discs\nnMotiflex=1\nMotiflex1=CD\n"
                                  "[Dir2]\nDir=misc\nnMotiflex=1\nMotiflex1=all\n"));
    if (marker) { ASSERT_TRUE(kvtest::WriteFile(base + "/holiday.mrk", "marker")); }
  }
  std::string dir_;
};

TEST_F(ExtraLibraries, TheFolderOfALibraryOnceItsMarkerIsThere) {
  const std::string disc = dir_ + "/disc", moved = dir_ + "/moved";
  Disc(disc, true);
  Disc(moved, true);
  Disc(dir_ + "/blank", false);
  const struct {
    const char* what;
    std::string base;
    const char16_t* marker;
    int32_t n;
    const char16_t* type;
    int32_t ask;
    const char* script;  // the answer to dialog 1062, or none
    std::string folder;  // "" when the callback fails
    const char* browse = nullptr;  // the answer to the folder browser its Browse opens
  } cases[] = {
      {"a CD's folder", disc, u"holiday.mrk", 1, u"CD", 1, nullptr, disc + "/Art/discs"},
      {"another type: the folder for all", disc, u"holiday.mrk", 1, u"DVD", 0, nullptr, disc + "/Art/misc"},
      {"no marker named: nothing to check", dir_ + "/blank", u"", 1, u"DVD", 0, nullptr, dir_ + "/blank/Art/misc"},
      {"no such library", disc, u"holiday.mrk", 2, u"CD", 1, nullptr, ""},
      {"library 0", disc, u"holiday.mrk", 0, u"CD", 1, nullptr, ""},
      {"marker missing, not asked", dir_ + "/blank", u"holiday.mrk", 1, u"CD", 0, nullptr, ""},
      {"marker missing, asked and cancelled", dir_ + "/blank", u"holiday.mrk", 1, u"CD", 1, "dialog 1062: cancel",
       ""},
      {"marker missing, the library's new place given", dir_ + "/blank", u"holiday.mrk", 1, u"CD", 1,
       "dialog 1062: text 0 MOVED; ok", moved + "/Art/discs"},
      // Browse: the folder browser starts at the typed path; a folder
      // chosen there replaces it, a cancelled browser or a text naming no
      // folder leaves it.
      {"marker missing, the new place browsed to", dir_ + "/blank", u"holiday.mrk", 1, u"CD", 1,
       "dialog 1062: press 11; ok", moved + "/Art/discs", "dialog 60150: text 0 MOVED; ok"},
      {"browsing cancelled keeps the typed path", dir_ + "/blank", u"holiday.mrk", 1, u"CD", 1,
       "dialog 1062: text 0 MOVED; press 11; ok", moved + "/Art/discs", "dialog 60150: cancel"},
      {"a browsed text naming no folder keeps the typed path", dir_ + "/blank", u"holiday.mrk", 1, u"CD", 1,
       "dialog 1062: text 0 MOVED; press 11; ok", moved + "/Art/discs", "dialog 60150: text 0 /no/such/place; ok"},
      {"browsed back to the place without the marker, then cancelled", dir_ + "/blank", u"holiday.mrk", 1, u"CD",
       1, "dialog 1062: text 0 MOVED; press 11; cancel", "", "dialog 60150: text 0 BLANK; ok"},
  };
  for (const auto& c : cases) {
    gxScriptClear();
    Library(c.base, c.marker);
    for (const char* script : {c.script, c.browse}) {
      if (!script) continue;
      std::string line = script;
      for (const auto& [word, place] : {std::pair<std::string, std::string>{"MOVED", moved}, {"BLANK", dir_ + "/blank"}})
        if (const size_t at = line.find(word); at != std::string::npos) line.replace(at, word.size(), place);
      ASSERT_TRUE(gxScriptAdd(line.c_str())) << c.what;
    }
    char16_t result[261] = {u'x'};
    const int32_t answer = artLibraryFolderCallback(nullptr, c.n, result, c.type, c.ask);
    EXPECT_EQ(answer, c.folder.empty() ? 0 : 1) << c.what;
    std::string got = kvos::ToUtf8(result);
    while (!got.empty() && got.back() == '/') got.pop_back();
    EXPECT_EQ(got, c.folder) << c.what;
    EXPECT_EQ(gxScriptPending(), 0u) << c.what;
  }
}

// The clip-art browser: the favourites, mode and no-background buttons of
// the background browser are hidden there (pressing one changes nothing:
// no favourite copy appears anywhere); the online content button answers
// -4; a picture picked is the answer.
TEST(ClipArtBrowser, OnlyItsOwnButtonsAct) {
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  gxScriptClear();
  const std::string dir = kvtest::NewTempDir("clipbrowser");
  std::filesystem::create_directories(dir + "/clipart/classic");
  std::filesystem::create_directories(dir + "/work");
  ASSERT_TRUE(kvtest::WriteFile(dir + "/clipart/classic/Star.png",
                                kvtest::MakePng(4, 4, [](uint32_t, uint32_t) { return 0xFF2040A0u; })));
  const std::filesystem::path was = std::filesystem::current_path();
  std::filesystem::current_path(dir + "/work");
  const std::vector<ARTBROWSEROOT> places = {{u"Classic Clipart", kvos::ToUtf16(dir + "/clipart/classic")}};
  const struct {
    const char* script;
    int32_t answer;
    const char* file;
  } cases[] = {
      {"dialog 1122: set 2 0; press 200; press 201; press 202; ok", 1, "/clipart/classic/Star.png"},
      {"dialog 1122: set 2 0; press 200; cancel", 0, ""},
      {"dialog 1122: press 203; cancel", -4, ""},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(gxScriptAdd(c.script));
    char16_t result[261] = {};
    EXPECT_EQ(artPictureBrowser(nullptr, places, 1945, result), c.answer) << c.script;
    EXPECT_EQ(kvos::ToUtf8(result), *c.file ? dir + c.file : "") << c.script;
    EXPECT_TRUE(std::filesystem::is_empty(dir + "/work")) << c.script;
    EXPECT_FALSE(std::filesystem::exists(dir + "/clipart/classic/favorite")) << c.script;
  }
  std::filesystem::current_path(was);
  gxScriptClear();
}

// The favourites button follows the selected picture: "Remove from
// favorites" for a picture with a copy in the favourites folder, else "Add
// to favorites"; disabled while nothing is selected.
TEST(FavouriteButton, FollowsTheSelection) {
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  const std::string dir = kvtest::NewTempDir("favbutton");
  std::filesystem::create_directories(dir + "/favorite");
  const std::string png = kvtest::MakePng(2, 2, [](uint32_t, uint32_t) { return 0xFF000000u; });
  ASSERT_TRUE(kvtest::WriteFile(dir + "/Sky.png", png));
  ASSERT_TRUE(kvtest::WriteFile(dir + "/Sea.png", png));
  ASSERT_TRUE(kvtest::WriteFile(dir + "/favorite/Sea.png", png));
  const std::u16string fav = kvos::ToUtf16(dir + "/favorite"), sky = kvos::ToUtf16(dir + "/Sky.png"),
                       sea = kvos::ToUtf16(dir + "/Sea.png");
  const struct {
    const char* what;
    const char16_t* selected;
    const char16_t* favourites;
    int32_t remove;
    const char* text;
    bool disabled;
  } cases[] = {
      {"nothing selected", nullptr, fav.c_str(), 0, "Add to favorites", true},
      {"an empty selection", u"", fav.c_str(), 0, "Add to favorites", true},
      {"not a favourite", sky.c_str(), fav.c_str(), 0, "Add to favorites", false},
      {"a favourite", sea.c_str(), fav.c_str(), 1, "Remove from favorites", false},
      {"no favourites folder", sea.c_str(), u"", 0, "Add to favorites", false},
  };
  for (const auto& c : cases) {
    char16_t text[64] = u"junk";
    GXGENDIALOGSTR button{};
    button.text = text;
    button.textSize = 64;
    button.flags = c.disabled ? 0 : 0x100000;  // the opposite state before
    EXPECT_EQ(artUpdateFavouriteButton(&button, c.selected, c.favourites), c.remove) << c.what;
    EXPECT_EQ(kvos::ToUtf8(text), c.text) << c.what;
    EXPECT_EQ((button.flags & 0x100000) != 0, c.disabled) << c.what;
    EXPECT_NE(button.flags & GXDLG_CHANGED, 0u) << c.what;
  }
}

// The clip-art browser opens at the folder remembered for it when one of
// its places holds that folder, and tells the user folders which folder
// to remember (the chosen picture's); without a remembered folder it opens
// at its first place.
int32_t g_leftKey = 0;
std::string g_leftFile;

TEST(ClipArtBrowser, OpensAtTheRememberedFolder) {
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  ASSERT_TRUE(gxCfgOpen(u"bgbrowser_test"));
  gxScriptClear();
  const std::string dir = kvtest::NewTempDir("clipremember");
  for (const char* f : {"/clipart/classic", "/clipart/svg"}) std::filesystem::create_directories(dir + f);
  const std::string png = kvtest::MakePng(4, 4, [](uint32_t, uint32_t) { return 0xFF2040A0u; });
  ASSERT_TRUE(kvtest::WriteFile(dir + "/clipart/classic/Star.png", png));
  ASSERT_TRUE(kvtest::WriteFile(dir + "/clipart/svg/Moon.png", png));
  const std::vector<ARTBROWSEROOT> places = {{u"Classic Clipart", kvos::ToUtf16(dir + "/clipart/classic")},
                                             {u"Enhanced Clipart", kvos::ToUtf16(dir + "/clipart/svg")}};
  auto* const savedLeave = docServices.leaveUserFolder;
  docServices.leaveUserFolder = [](int32_t key, const char16_t* file) -> int32_t {
    g_leftKey = key;
    g_leftFile = file ? kvos::ToUtf8(file) : "<none>";
    return 0;
  };
  const struct {
    const char* remembered;
    int32_t key;
    const char* setting;
    const char* file;
  } cases[] = {
      {"", 99, "ClipartSelectDir", "/clipart/classic/Star.png"},
      {"/clipart/svg", 99, "ClipartSelectDir", "/clipart/svg/Moon.png"},
      {"/clipart/svg/", 161, "UserPictureDir", "/clipart/svg/Moon.png"},
      {"/elsewhere", 99, "ClipartSelectDir", "/clipart/classic/Star.png"},
  };
  for (const auto& c : cases) {
    for (const char16_t* key : {u"ClipartSelectDir", u"UserPictureDir"}) gxWriteCfgString(u"UserDirectories", key, u"");
    const std::string remembered = *c.remembered ? dir + c.remembered : "";
    gxWriteCfgString(u"UserDirectories", kvos::ToUtf16(c.setting).c_str(), kvos::ToUtf16(remembered).c_str());
    ASSERT_TRUE(gxScriptAdd("dialog 1122: set 2 0; ok"));
    char16_t result[261] = {};
    g_leftKey = 0;
    EXPECT_EQ(artPictureBrowser(nullptr, places, 1945, result, c.key == 99 ? 99 : 0), 1) << c.remembered;
    EXPECT_EQ(kvos::ToUtf8(result), dir + c.file) << c.remembered;
    EXPECT_EQ(g_leftKey, c.key) << c.remembered;
    EXPECT_EQ(g_leftFile, dir + c.file) << c.remembered;
  }
  docServices.leaveUserFolder = savedLeave;
  gxScriptClear();
  gxCfgClose(0);
}

// In library mode the browser opens at the folder of the library the
// side's last pick came from: that library's folder under the first of its
// roots that has it, whichever root of the browser holds it (a pick from
// the favourites opens in the favourites, not at the same folder number of
// the standard backgrounds); without a folder, the library's first root.
TEST(BackgroundBrowser, LibraryModeOpensInTheLibraryOfTheLastPick) {
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  ASSERT_TRUE(gxCfgOpen(u"bgbrowser_test"));
  gxScriptClear();
  const std::string dir = kvtest::NewTempDir("libstart");
  const std::string png = kvtest::MakePng(4, 4, [](uint32_t, uint32_t) { return 0xFF2040A0u; });
  for (const char* f : {"/shipped/sea", "/shipped/sky", "/user/favorite/a", "/user/favorite/b"})
    std::filesystem::create_directories(dir + f);
  for (const char* f : {"/shipped/sea/wave.png", "/shipped/sky/cloud.png", "/user/favorite/a/apple.png",
                        "/user/favorite/b/berry.png"})
    ASSERT_TRUE(kvtest::WriteFile(dir + f, png));
  mfSetArtFolders(kvos::ToUtf16(dir + "/shipped").c_str(), kvos::ToUtf16(dir + "/user").c_str(), nullptr, nullptr);
  const std::u16string given = kvos::ToUtf16(dir + "/shipped") + u'\0' + u'\0';
  const int32_t standard = mfLibraryNumber(given.c_str());
  char16_t* favList = mfBackgroundFolders(artFavouritesFolder().c_str(), u"");
  const int32_t favourites = mfLibraryNumber(favList);
  vmFree(favList);
  ASSERT_GT(standard, 0);
  ASSERT_GT(favourites, 0);
  ASSERT_NE(standard, favourites);
  auto folderOf = [](int32_t library, const char16_t* name) {
    const MFPICLIBSTR* lib = mfPictureLibrary(library);
    for (size_t j = 0; lib && j < lib->folderNames.size(); ++j)
      if (lib->folderNames[j] == name) return static_cast<int32_t>(j);
    return -1;
  };
  const struct {
    const char* what;
    int32_t library;
    const char16_t* folder;  // null: folder 0
    const char* picked;
  } cases[] = {
      {"a standard folder", standard, u"sky", "/shipped/sky/cloud.png"},
      {"the other standard folder", standard, u"sea", "/shipped/sea/wave.png"},
      {"a favourites folder", favourites, u"b", "/user/favorite/b/berry.png"},
      {"the favourites, no folder", favourites, nullptr, "/user/favorite/a/apple.png"},
  };
  for (const auto& c : cases) {
    int32_t mode = 1, number = c.library, folder = c.folder ? folderOf(c.library, c.folder) : 0;
    ASSERT_GE(folder, 0) << c.what;
    ASSERT_TRUE(gxScriptAdd("dialog 1122: set 2 0; ok"));
    char16_t result[261] = {};
    EXPECT_EQ(artBackgroundBrowser(nullptr, result, nullptr, given.c_str(), &mode, &number, &folder, u"", nullptr,
                                   nullptr),
              1)
        << c.what;
    EXPECT_EQ(kvos::ToUtf8(result), dir + c.picked) << c.what;
    EXPECT_EQ(number, c.library) << c.what;
  }
  mfSetArtFolders(nullptr, u"", nullptr, nullptr);
  mfSetBackgroundRoot(nullptr);
  gxScriptClear();
  gxCfgClose(0);
}

// A picture of the folder that cannot be read is not offered: the first
// entry of the list is the first picture that reads.
TEST(BackgroundBrowser, APictureThatCannotBeReadIsLeftOut) {
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  ASSERT_TRUE(gxCfgOpen(u"bgbrowser_test"));
  gxScriptClear();
  const std::string dir = kvtest::NewTempDir("libdamaged");
  const std::string png = kvtest::MakePng(4, 4, [](uint32_t, uint32_t) { return 0xFF2040A0u; });
  std::filesystem::create_directories(dir + "/shipped/sea");
  ASSERT_TRUE(kvtest::WriteFile(dir + "/shipped/sea/a.png", png.substr(0, png.size() / 2)));
  ASSERT_TRUE(kvtest::WriteFile(dir + "/shipped/sea/b.png", png));
  mfSetArtFolders(kvos::ToUtf16(dir + "/shipped").c_str(), kvos::ToUtf16(dir + "/user").c_str(), nullptr, nullptr);
  const std::u16string given = kvos::ToUtf16(dir + "/shipped") + u'\0' + u'\0';
  int32_t mode = 1, number = mfLibraryNumber(given.c_str()), folder = 0;
  ASSERT_GT(number, 0);
  ASSERT_TRUE(gxScriptAdd("dialog 1122: set 2 0; ok"));
  char16_t result[261] = {};
  EXPECT_EQ(artBackgroundBrowser(nullptr, result, nullptr, given.c_str(), &mode, &number, &folder, u"", nullptr, nullptr),
            1);
  EXPECT_EQ(kvos::ToUtf8(result), dir + "/shipped/sea/b.png");
  mfSetArtFolders(nullptr, u"", nullptr, nullptr);
  mfSetBackgroundRoot(nullptr);
  gxScriptClear();
  gxCfgClose(0);
}

// A favourite removed while the stock chooser is open: its background
// blocks showing the favourite show the copy the picture moved to; other
// blocks keep theirs.
TEST(ReplacePicture, ReachesTheOpenChoosersBlocks) {
  MFSTYLEBLOCKSTR blocks[3] = {};
  const char16_t* names[3] = {u"/fav/Sky.png", u"/fav/SKY.PNG", u"/fav/Sea.png"};
  for (int i = 0; i < 3; ++i) {
    blocks[i].flags = MFSIDE_PICTURE;
    gxCopyString(blocks[i].picture.fileName, names[i], 261);
  }
  mfSetOpenChooserBlocks(blocks, 3);
  artReplacePictureEverywhere(nullptr, u"/tmp/copy.png", u"/fav/Sky.png");
  mfSetOpenChooserBlocks(nullptr, 0);
  EXPECT_EQ(kvos::ToUtf8(blocks[0].picture.fileName), "/tmp/copy.png");
  EXPECT_EQ(kvos::ToUtf8(blocks[1].picture.fileName), "/tmp/copy.png");
  EXPECT_EQ(kvos::ToUtf8(blocks[2].picture.fileName), "/fav/Sea.png");
}

}  // namespace
