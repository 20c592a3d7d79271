// Background folders by adaptive-design type ("backgrnd.ini") and picture
// libraries built from folder lists: the sub-folders each type gets, the
// folder tree with its picture counts, and the libraries kept for the run.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "designs/bgcommands.h"
#include "designs/bgfolders.h"
#include "designs/designcmds.h"
#include "gxmemman/pool.h"
#include "gxwin/gxres.h"
#include "kvos/utf.h"
#include "kvpictures.h"
#include "kvtest.h"

extern const GXRESTABLE gxres_kvl;

namespace {

std::vector<std::string> Folders(char16_t* list) {
  std::vector<std::string> out;
  for (const char16_t* p = list; p && *p; p += kvos::U16Len(p) + 1) out.push_back(kvos::ToUtf8(p));
  vmFree(list);
  return out;
}

std::string Png() {
  return kvtest::MakePng(4, 4, [](uint32_t, uint32_t) { return 0xFF336699u; }, 96);
}

void Dir(const std::string& path) { ASSERT_EQ(mkdir(path.c_str(), 0755), 0) << path; }

std::u16string List(const std::vector<std::string>& folders) {
  std::u16string out;
  for (const auto& f : folders) out += kvos::ToUtf16(f) + u'\0';
  return out + u'\0';
}

TEST(BackgroundFolders, TypesGetTheirSubfolders) {
  struct Case {
    const char* what;
    std::string ini;
    const char* type;
    std::vector<std::string> expected;  // relative to the folder
  };
  const std::string both =
      "[Main]\nnDir=2\n[Dir1]\nDir=discs\nnMotiflex=1\nMotiflex1=CD\n[Dir2]\nDir=misc\nnMotiflex=1\nMotiflex1=all\n";
  const std::string defaults =
      "[Main]\nnDir=3\n[Dir1]\nDir=one\nnMotiflex=1\nMotiflex1=Default\n[Dir2]\nDir=two\nnMotiflex=1\n"
      "Motiflex1=default\n[Dir3]\nDir=dvd\nnMotiflex=1\nMotiflex1=DVD\n";
  const Case cases[] = {
      {"the type and all", both, "CD", {"discs", "misc"}},
      {"types compare without case", both, "cd", {"discs", "misc"}},
      {"only all", both, "DVD", {"misc"}},
      {"the first Default only", defaults, "Insert", {"one"}},
      {"a match before the defaults", defaults, "dvd", {"dvd"}},
      {"no file", "", "CD", {""}},
      {"no sections", "[Main]\nnDir=0\n", "CD", {""}},
      {"an empty Dir skips the section", "[Main]\nnDir=1\n[Dir1]\nDir=\nnMotiflex=1\nMotiflex1=all\n", "CD", {""}},
      {"entries beyond nMotiflex", "[Main]\nnDir=1\n[Dir1]\nDir=a\nnMotiflex=1\nMotiflex2=CD\n", "CD", {""}},
      {"sections beyond nDir", "[Main]\nnDir=1\n[Dir2]\nDir=a\nnMotiflex=1\nMotiflex1=all\n", "CD", {""}},
      {"a count the file cannot hold", "[Main]\nnDir=2147483647\n[Dir1]\nDir=a\nnMotiflex=999999999\nMotiflex1=all\n",
       "CD", {"a"}},
      {"a repeated pair once", "[Main]\nnDir=2\n[Dir1]\nDir=a\nnMotiflex=2\nMotiflex1=CD\nMotiflex2=cd\n[Dir2]\nDir=A\n"
       "nMotiflex=1\nMotiflex1=CD\n", "CD", {"a"}},
      {"comments and spaces", "; a note\n[ main ]\n nDir = 1 \n[dir1]\ndir = \"x y\"\nNMOTIFLEX=1\nmotiflex1= CD \n",
       "CD", {"x y"}},
      {"UTF-16 with its mark", std::string("\xFF\xFE", 2), "CD", {""}},
  };
  for (const Case& c : cases) {
    const std::string dir = kvtest::NewTempDir("bgini");
    std::string ini = c.ini;
    if (ini.size() == 2) {  // the UTF-16 case: the "both" file as UTF-16LE
      for (char ch : both) ini += std::string{ch, '\0'};
    }
    if (!ini.empty()) {
      ASSERT_TRUE(kvtest::WriteFile(dir + "/backgrnd.ini", ini));
    }
    std::vector<std::string> expected;
    for (const auto& e : c.expected) expected.push_back(dir + "/" + e);
    if (ini.size() > 2 && ini[0] == '\xFF') expected = {dir + "/discs", dir + "/misc"};
    const std::u16string type = kvos::ToUtf16(c.type);
    EXPECT_EQ(Folders(mfBackgroundFolders(kvos::ToUtf16(dir).c_str(), type.c_str())), expected) << c.what;
  }
}

// A fixed drive's file is read once: a change after the first request is
// not seen.
TEST(BackgroundFolders, FileOfAFixedDriveReadOnce) {
  const std::string dir = kvtest::NewTempDir("bginionce");
  const std::u16string folder = kvos::ToUtf16(dir);
  EXPECT_EQ(Folders(mfBackgroundFolders(folder.c_str(), u"CD")), std::vector<std::string>{dir + "/"});
  ASSERT_TRUE(kvtest::WriteFile(dir + "/backgrnd.ini", "[Main]\nnDir=1\n[Dir1]\nDir=a\nnMotiflex=1\nMotiflex1=all\n"));
  EXPECT_EQ(Folders(mfBackgroundFolders(folder.c_str(), u"CD")), std::vector<std::string>{dir + "/"});
}

// Random profile text: the reader ends, and every pair it gives names a
// sub-folder and a type the text holds.
TEST(BackgroundFolders, RandomTextEnds) {
  const uint32_t seed = std::random_device{}();
  std::printf("seed %u\n", seed);
  std::mt19937 rng(seed);
  const char* pieces[] = {"[Main]\n", "nDir=", "[Dir", "]\n", "Dir=", "Motiflex", "nMotiflex=", "=", "\n", "1", "2",
                          "99999999999", "-3", "all", "Default", "CD", "\xC3", "\xFF\xFE", ";", "\"", "\r\n"};
  for (int round = 0; round < 300; ++round) {
    std::string text;
    const int n = static_cast<int>(rng() % 60);
    for (int i = 0; i < n; ++i) text += pieces[rng() % (sizeof pieces / sizeof *pieces)];
    std::vector<MFBGINIPAIR> pairs;
    mfParseBackgroundIni(reinterpret_cast<const uint8_t*>(text.data()), text.size(), &pairs);
    for (const auto& p : pairs) {
      EXPECT_FALSE(p.folder.empty());
      EXPECT_TRUE(p.isDefault || !p.type.empty());
    }
  }
}

// The folder lists take the pictures the picture file dialog offers: PNG,
// JPEG and BMP files, nothing else.
TEST(BackgroundFolders, TheListsTakeThePictureTypesOfThePictureDialog) {
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  mfSetPictureExtensions(nullptr);
  const std::string root = kvtest::NewTempDir("piclibtypes");
  Dir(root + "/a");
  for (const char* n : {"p.png", "j.jpg", "e.jpeg", "b.bmp", "notes.txt"}) ASSERT_TRUE(kvtest::WriteFile(root + "/a/" + n, Png()));
  const std::u16string list = List({root});
  MFPICLIBSTR* lib = mfPictureLibrary(mfBuildPictureLibrary(list.c_str(), 0));
  ASSERT_NE(lib, nullptr);
  std::vector<std::string> names;
  for (const auto& f : lib->fileNames) names.push_back(kvos::ToUtf8(f));
  EXPECT_EQ(names, (std::vector<std::string>{"b.bmp", "e.jpeg", "j.jpg", "p.png"}));
}

class PictureLibraries : public ::testing::Test {
 protected:
  void SetUp() override { mfSetPictureExtensions(std::u16string(u"png\0jpg\0", 9).c_str()); }
  void TearDown() override { mfSetPictureExtensions(nullptr); }
  void Pictures(const std::string& dir, const std::vector<std::string>& names) {
    for (const auto& n : names) ASSERT_TRUE(kvtest::WriteFile(dir + "/" + n, Png()));
  }
};

TEST_F(PictureLibraries, FolderTreeAndCounts) {
  const std::string root = kvtest::NewTempDir("piclib");
  Dir(root + "/a");
  Dir(root + "/a/b");
  Pictures(root, {"top.png"});
  Pictures(root + "/a", {"Zeta.png", "alpha.jpg", "notes.txt"});
  Pictures(root + "/a/b", {"b1.png", "B2.png", "b3.png"});
  ASSERT_TRUE(kvtest::WriteFile(root + "/a/.hidden.png", Png()));
  const std::u16string list = List({root});
  const int32_t n = mfBuildPictureLibrary(list.c_str(), 0);
  MFPICLIBSTR* lib = mfPictureLibrary(n);
  ASSERT_NE(lib, nullptr);
  ASSERT_EQ(lib->folderNames.size(), 3u);
  EXPECT_EQ(lib->folderNames[1], u"a");
  EXPECT_EQ(lib->folderNames[2], u"a/b");
  EXPECT_EQ(lib->parents, (std::vector<int32_t>{-1, 0, 1}));
  EXPECT_EQ(lib->pictureCounts, (std::vector<int32_t>{5, 5, 3}));
  // Sorted without regard to case; pictures straight in the root left out.
  std::vector<std::string> names;
  for (const auto& f : lib->fileNames) names.push_back(kvos::ToUtf8(f));
  EXPECT_EQ(names, (std::vector<std::string>{"alpha.jpg", "b1.png", "B2.png", "b3.png", "Zeta.png"}));
  EXPECT_EQ(lib->pictureFolder, (std::vector<int32_t>{1, 2, 2, 2, 1}));
  EXPECT_EQ(kvos::ToUtf8(lib->pictureFolders[0]), root + "/a/");
  EXPECT_EQ(mfLibraryPictureCount(lib), 5);
  // The pictures of a folder and the folders below it.
  char16_t dir[261], file[261];
  ASSERT_TRUE(mfLibraryPictureAt(lib, 1, 2, dir, file));
  EXPECT_EQ(kvos::ToUtf8(file), "B2.png");
  ASSERT_TRUE(mfLibraryPictureAt(lib, 4, 1, dir, file));
  EXPECT_EQ(kvos::ToUtf8(file), "Zeta.png");
  EXPECT_FALSE(mfLibraryPictureAt(lib, 3, 2, dir, file));
  EXPECT_EQ(mfFolderWithin(lib, 1, 2), 1);
  EXPECT_EQ(mfFolderWithin(lib, 2, 1), 0);
  EXPECT_EQ(mfLibraryHasFolder(lib, kvos::ToUtf16(root + "/a/x.png").c_str()), 1);
  EXPECT_EQ(mfLibraryHasFolder(lib, u"/elsewhere/x.png"), 0);
  // The same list (another spelling of the same folders) is the same
  // library, one more reference.
  const std::u16string again = List({root + "/"});
  EXPECT_EQ(mfLibraryNumber(again.c_str()), n);
  EXPECT_EQ(lib->references, 2);
}

TEST_F(PictureLibraries, RootWithoutSubfoldersAndSharedNames) {
  const std::string one = kvtest::NewTempDir("piclib1"), two = kvtest::NewTempDir("piclib2");
  Pictures(one, {"x.png", "y.png"});
  const std::u16string flat = List({one});
  MFPICLIBSTR* lib = mfPictureLibrary(mfBuildPictureLibrary(flat.c_str(), 0));
  ASSERT_NE(lib, nullptr);
  EXPECT_EQ(lib->pictureCounts, std::vector<int32_t>{2});
  // Two roots with a folder "a" each: one folder name counting both, and
  // a folder "default" becomes the current one.
  const std::string r1 = kvtest::NewTempDir("piclib3"), r2 = kvtest::NewTempDir("piclib4");
  Dir(r1 + "/a");
  Dir(r2 + "/a");
  Dir(r2 + "/Default");
  Pictures(r1 + "/a", {"p.png"});
  Pictures(r2 + "/a", {"q.png", "r.png"});
  Pictures(r2 + "/Default", {"d.png"});
  const std::u16string both = List({r1, r2});
  MFPICLIBSTR* shared = mfPictureLibrary(mfBuildPictureLibrary(both.c_str(), 0));
  ASSERT_NE(shared, nullptr);
  ASSERT_EQ(shared->folderNames.size(), 3u);
  EXPECT_EQ(shared->folderNames[1], u"a");
  EXPECT_EQ(shared->pictureCounts, (std::vector<int32_t>{4, 3, 1}));
  EXPECT_EQ(mfLibraryDefaultFolder(shared), 2);
  // A rebuild picks up a new picture in the same slot.
  const int32_t number = mfLibraryIndexOf(shared);
  Pictures(r1 + "/a", {"s.png"});
  EXPECT_EQ(mfBuildPictureLibrary(both.c_str(), 1), number);
  EXPECT_EQ(shared->pictureCounts[1], 4);
  EXPECT_EQ(shared->buildCount, 2);
  (void)two;
}

// A folder list of which no folder exists falls back to the background
// root; with no root either, to a library already in use.
TEST_F(PictureLibraries, MissingFoldersFallBackToTheRoot) {
  const std::string root = kvtest::NewTempDir("bgroot");
  Dir(root + "/sky");
  Pictures(root + "/sky", {"blue.png"});
  mfSetBackgroundRoot(kvos::ToUtf16(root).c_str());
  char16_t* gone = mfAppendFolder(nullptr, u"gone", kvos::ToUtf16(root).c_str());
  MFPICLIBSTR* lib = mfLibraryForFolders(gone);
  ASSERT_NE(lib, nullptr);
  EXPECT_EQ(kvos::ToUtf8(lib->roots.c_str()), root);
  EXPECT_EQ(mfLibraryPictureCount(lib), 1);
  mfSetBackgroundRoot(nullptr);
}

// Positions of pictures within a folder, asked in any order: the walk that
// starts from where the last question ended answers as a walk of the whole
// library would, for lists filled in order, jumps back, neighbours and
// pictures that are not in the folder.
TEST_F(PictureLibraries, PositionsInAFolderMatchAWholeWalk) {
  const std::string root = kvtest::NewTempDir("piccursor");
  for (const char* d : {"/a", "/a/b", "/c"}) Dir(root + d);
  std::vector<std::string> names;
  for (int i = 0; i < 40; ++i) names.push_back("p" + std::to_string(100 + i) + ".png");
  for (size_t i = 0; i < names.size(); ++i)
    Pictures(root + (i % 3 == 0 ? "/a" : i % 3 == 1 ? "/a/b" : "/c"), {names[i]});
  const std::u16string list = List({root});
  MFPICLIBSTR* lib = mfPictureLibrary(mfBuildPictureLibrary(list.c_str(), 0));
  ASSERT_NE(lib, nullptr);
  const int32_t folders = static_cast<int32_t>(lib->folderNames.size());
  // The plain answers: the pictures of folder f in library order.
  auto inFolder = [&](int32_t f) {
    std::vector<int32_t> out;
    for (size_t i = 0; i < lib->fileNames.size(); ++i)
      if (f == 0 || mfFolderWithin(lib, f, lib->pictureFolder[i])) out.push_back(static_cast<int32_t>(i));
    return out;
  };
  for (int32_t f = 0; f < folders; ++f) {
    EXPECT_EQ(mfLibraryFolderPictureCount(lib, f), static_cast<int32_t>(inFolder(f).size())) << f;
    // In order, as the property panel fills its list.
    const std::vector<int32_t> want = inFolder(f);
    for (size_t k = 0; k < want.size(); ++k) EXPECT_EQ(mfLibraryPictureIndexAt(lib, static_cast<int32_t>(k), f), want[k]);
    EXPECT_EQ(mfLibraryPictureIndexAt(lib, static_cast<int32_t>(want.size()), f), -1);
  }
  const uint32_t fresh = std::random_device{}();
  for (uint32_t seed : {1u, 77u, fresh}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    for (int step = 0; step < 400; ++step) {
      const int32_t f = static_cast<int32_t>(rng() % static_cast<uint32_t>(folders));
      const std::vector<int32_t> want = inFolder(f);
      if (rng() % 2) {
        const int32_t k = static_cast<int32_t>(rng() % (want.size() + 2));
        const int32_t expected = k < static_cast<int32_t>(want.size()) ? want[static_cast<size_t>(k)] : -1;
        ASSERT_EQ(mfLibraryPictureIndexAt(lib, k, f), expected) << "position " << k << " of folder " << f;
      } else {
        const size_t i = rng() % lib->fileNames.size();
        const auto at = std::find(want.begin(), want.end(), static_cast<int32_t>(i));
        const int32_t expected = at == want.end() ? -1 : static_cast<int32_t>(at - want.begin()) + 1;
        // Another spelling of the name finds the same picture.
        std::u16string name = lib->fileNames[i];
        name[0] = u'P';
        ASSERT_EQ(mfLibraryPictureIndex(lib, name.c_str(), f), expected) << kvos::ToUtf8(name) << " in " << f;
      }
    }
  }
  EXPECT_EQ(mfLibraryPictureIndex(lib, u"none.png", 0), -1);
  EXPECT_EQ(mfLibraryPictureIndex(nullptr, u"p100.png", 0), -1);
  EXPECT_EQ(mfLibraryPictureIndexAt(lib, -1, 0), -1);
}

// Damaged library folders: links that lead back up the tree (two of them
// in one folder double the walk at every level), a link to nowhere, a file
// where a sub-folder is due, a pipe and a picture that is no picture. The library
// is built, every real folder listed once under its own name, and a
// picture of a folder reached through a link still counted there.
TEST_F(PictureLibraries, LinksAndStrayEntriesBuildALibrary) {
  const std::string root = kvtest::NewTempDir("piclinks");
  Dir(root + "/a");
  Dir(root + "/a/b");
  Dir(root + "/c");
  Pictures(root + "/a", {"one.png"});
  Pictures(root + "/a/b", {"two.png"});
  ASSERT_TRUE(kvtest::WriteFile(root + "/a/b/broken.png", "\x89PNG not a picture"));
  ASSERT_TRUE(kvtest::WriteFile(root + "/notafolder", "plain text"));
  ASSERT_EQ(mkfifo((root + "/a/pipe.png").c_str(), 0644), 0);
  ASSERT_EQ(symlink("..", (root + "/a/b/up").c_str()), 0);
  ASSERT_EQ(symlink(".", (root + "/a/b/here").c_str()), 0);
  ASSERT_EQ(symlink("../..", (root + "/a/b/top").c_str()), 0);
  ASSERT_EQ(symlink(root.c_str(), (root + "/c/back").c_str()), 0);
  ASSERT_EQ(symlink((root + "/gone").c_str(), (root + "/c/dangling").c_str()), 0);
  const std::u16string list = List({root});
  MFPICLIBSTR* lib = mfPictureLibrary(mfBuildPictureLibrary(list.c_str(), 0));
  ASSERT_NE(lib, nullptr);
  // No name repeats itself as a chain of link names.
  for (const auto& name : lib->folderNames)
    EXPECT_LT(name.size(), 40u) << kvos::ToUtf8(name);
  EXPECT_LT(lib->folderNames.size(), 20u);
  for (const char16_t* name : {u"a", u"a/b", u"c"})
    EXPECT_NE(std::find(lib->folderNames.begin(), lib->folderNames.end(), name), lib->folderNames.end())
        << kvos::ToUtf8(name);
  // A pipe named as a picture is no picture (reading it would wait for
  // ever). The broken picture is listed by its name (it is read when
  // shown); the two real pictures are there.
  EXPECT_EQ(std::find(lib->fileNames.begin(), lib->fileNames.end(), u"pipe.png"), lib->fileNames.end());
  for (const char16_t* name : {u"one.png", u"two.png"})
    EXPECT_NE(std::find(lib->fileNames.begin(), lib->fileNames.end(), name), lib->fileNames.end())
        << kvos::ToUtf8(name);
}

// A folder of 10,000 pictures is listed whole, in order.
TEST_F(PictureLibraries, TenThousandFiles) {
  const std::string root = kvtest::NewTempDir("bigfolder");
  Dir(root + "/all");
  const std::string bytes = Png();
  for (int i = 0; i < 10000; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/all/p%05d.png", 9999 - i);
    ASSERT_TRUE(kvtest::WriteFile(root + name, bytes));
  }
  const std::u16string list = List({root});
  MFPICLIBSTR* lib = mfPictureLibrary(mfBuildPictureLibrary(list.c_str(), 0));
  ASSERT_NE(lib, nullptr);
  ASSERT_EQ(mfLibraryPictureCount(lib), 10000);
  EXPECT_EQ(lib->fileNames.front(), u"p00000.png");
  EXPECT_EQ(lib->fileNames.back(), u"p09999.png");
}

}  // namespace

namespace {

TEST(Favourites, APictureIsAFavouriteOnlyWhenItsCopyIsThere) {
  const std::string dir = kvtest::NewTempDir("favourites");
  const std::string picture = dir + "/sunset.png";
  ASSERT_TRUE(kvtest::WriteFile(picture, Png()));
  const std::u16string file = kvos::ToUtf16(picture), favourites = kvos::ToUtf16(dir + "/fav");
  EXPECT_EQ(artToggleFavourite(file.c_str(), favourites.c_str()), 1);
  EXPECT_EQ(kvtest::ReadFile(dir + "/fav/sunset.png"), Png());
  EXPECT_EQ(artIsFavourite(file.c_str(), favourites.c_str()), 1);
  EXPECT_EQ(artToggleFavourite(file.c_str(), favourites.c_str()), 0);
  EXPECT_EQ(artIsFavourite(file.c_str(), favourites.c_str()), 0);
  // A favourites "folder" that is a file takes no copy: not a favourite.
  ASSERT_TRUE(kvtest::WriteFile(dir + "/plain", "x"));
  const std::u16string blocked = kvos::ToUtf16(dir + "/plain");
  EXPECT_EQ(artToggleFavourite(file.c_str(), blocked.c_str()), 0);
  EXPECT_EQ(artIsFavourite(file.c_str(), blocked.c_str()), 0);
}

}  // namespace
