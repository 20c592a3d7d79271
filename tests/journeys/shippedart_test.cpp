// The shipped backgrounds and clip art as a user meets them. Every
// background of the program folder's library is listed by the library of
// some label type it serves (or by the favourites), loads, and is sized
// for its labels; every clip-art picture of each group is offered by the
// Clipart & Symbols browser and goes into the disc's design. No file is
// refused or left out, nothing is said on standard error, no two pictures
// are the same file, and there are enough of them to choose from.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "designs/bgfolders.h"
#include "designs/designcmds.h"
#include "doc/objtypes.h"
#include "gxmemman/pool.h"
#include "gxwin/gxtest.h"
#include "gxwin/picture.h"
#include "samplejourney.h"
#include "windows/tests/shellboard.h"

namespace {

namespace fs = std::filesystem;

// Every regular file below a folder, by full path, with its bytes.
std::map<std::string, std::string> FilesBelow(const std::string& folder) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(folder))
    if (e.is_regular_file()) out[e.path().string()] = kvtest::ReadFile(e.path().string());
  return out;
}

// The pictures of a folder list's library, by full path.
std::set<std::string> Listed(char16_t* folders) {
  std::set<std::string> out;
  MFPICLIBSTR* lib = mfPictureLibrary(mfBuildPictureLibrary(folders, 0));
  vmFree(folders);
  if (!lib) return out;
  for (size_t i = 0; i < lib->fileNames.size(); ++i) {
    std::string path = kvos::ToUtf8((lib->pictureFolders[i] + lib->fileNames[i]).c_str());
    out.insert(fs::path(path).lexically_normal().string());
  }
  return out;
}

class ShippedArtJourney : public SampleJourney {
 protected:
  ShippedArtJourney() : SampleJourney("shippedart") {}
  void TearDown() override {
    SampleJourney::TearDown();
    if (tree_.board) kvtest::CloseShellBoard(&tree_);
  }
  kvtest::ShellBoard tree_;
};

TEST_F(ShippedArtJourney, EveryBackgroundIsListedForItsLabelsAndLoads) {
  const std::string root = std::string(KV_BIN_DIR) + "/Backgrnd";
  const std::map<std::string, std::string> files = FilesBelow(root);
  testing::internal::CaptureStderr();
  // The design types of the shipped stocks, and the favourites, a library
  // of their own.
  std::set<std::string> listed;
  std::map<std::string, std::set<std::string>> byType;
  for (const char* type : {"DiscLabel", "JewelInsert", "TrayCard", "DVDCover", "SpineLabel", "BluRayCover"}) {
    byType[type] = Listed(mfBackgroundFolders(kvos::ToUtf16(root).c_str(), kvos::ToUtf16(type).c_str()));
    listed.insert(byType[type].begin(), byType[type].end());
  }
  for (const std::string& p : Listed(mfBackgroundFolders(kvos::ToUtf16(root + "/favorite").c_str(), u"DiscLabel")))
    listed.insert(p);
  // The disc art is offered on disc labels only, the case art on the
  // case's inserts and covers only.
  auto offered = [&](const std::string& path) {
    std::string types;
    for (const auto& [type, paths] : byType)
      if (paths.count(fs::path(path).lexically_normal().string())) types += (types.empty() ? "" : " ") + type;
    return types;
  };

  std::map<std::string, std::string> firstWithBytes;
  int32_t pictures = 0;
  for (const auto& [path, bytes] : files) {
    const std::string rel = path.substr(root.size() + 1);
    if (rel == "backgrnd.ini") continue;
    EXPECT_TRUE(listed.count(fs::path(path).lexically_normal().string())) << rel << " is in no library";
    GXPICSTR pic{};
    const std::u16string name = kvos::ToUtf16(path);
    ASSERT_LT(name.size(), 260u) << rel;
    std::copy(name.begin(), name.end(), pic.fileName);
    if (gxLoadPicture(nullptr, &pic) != 0) {
      ADD_FAILURE() << rel << " does not load";
      continue;
    }
    // The favourites are copies of library pictures, as the browser makes
    // them; everything else is a picture of its own.
    if (rel.rfind("favorite/", 0) == 0) continue;
    ++pictures;
    const auto [was, fresh] = firstWithBytes.emplace(bytes, rel);
    EXPECT_TRUE(fresh) << rel << " is the same file as " << was->second;
    // Sized for its labels at its own resolution: the disc art square and
    // covering a 117 mm disc label; the case art a 120 mm front or a
    // 151 x 118 mm tray card (the proportions within a pixel).
    const double mmW = pic.naturalWidth * 25.4 / pic.resolutionX, mmH = pic.naturalHeight * 25.4 / pic.resolutionY;
    if (rel.rfind("Disc Art/", 0) == 0) {
      EXPECT_EQ(offered(path), "DiscLabel") << rel;
      EXPECT_EQ(pic.naturalWidth, pic.naturalHeight) << rel;
      EXPECT_GE(mmW, 117.0) << rel;
    } else if (rel.rfind("Case Art/", 0) == 0) {
      EXPECT_EQ(offered(path), "DVDCover JewelInsert TrayCard") << rel;
      const bool front = pic.naturalWidth == pic.naturalHeight && mmW >= 120.0;
      const bool tray = std::abs(pic.naturalWidth * 118.0 / 151.0 - pic.naturalHeight) <= 1.0 && mmW >= 151.0;
      EXPECT_TRUE(front || tray) << rel << ": " << pic.naturalWidth << " x " << pic.naturalHeight << " pixels, " << mmW
                                 << " x " << mmH << " mm";
    }
  }
  EXPECT_GE(pictures, 60) << "backgrounds to choose from";
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// The Clipart & Symbols command (its places: Media Symbols, Classic
// Clipart, Enhanced Clipart): each picture of a place, by its index, goes
// into the disc; together they are every file of that group, each once.
// The program folder ships the same clip art as the folder the tests run
// the designer from.
TEST_F(ShippedArtJourney, EveryClipArtPictureIsOfferedAndInserted) {
  for (const char* name : {"summer.kvd", "summer.dst", "mailing.csv"})
    ASSERT_TRUE(
        kvtest::WriteFile(dir_ + "/" + name, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/samples/" + name)));
  ASSERT_TRUE(kvtest::OpenShellBoard(dir_ + "/summer.kvd", u"KVSHIPPEDARTJOURNEY", &tree_));
  VIEWSTR* v = tree_.view;
  const std::string clipart = kvos::ToUtf8(gxProgPath()) + "clipart";
  EXPECT_EQ(FilesBelow(clipart).size(), FilesBelow(std::string(KV_BIN_DIR) + "/clipart").size());
  for (const auto& [path, bytes] : FilesBelow(std::string(KV_BIN_DIR) + "/clipart"))
    EXPECT_EQ(kvtest::ReadFile(clipart + path.substr(std::string(KV_BIN_DIR).size() + 8)), bytes) << path;

  testing::internal::CaptureStderr();
  std::map<std::string, std::string> firstWithBytes;
  size_t total = 0;
  const char* groups[] = {"media", "classic", "svg"};
  for (int32_t place = 0; place < 3; ++place) {
    const std::map<std::string, std::string> files = FilesBelow(clipart + "/" + groups[place]);
    std::multiset<std::string> inserted;
    for (size_t i = 0; i < files.size(); ++i) {
      gxScriptClear();
      ASSERT_TRUE(gxScriptAdd(
          ("dialog 1122: set 0 " + std::to_string(place) + "; set 2 " + std::to_string(i) + "; ok").c_str()));
      const OBJECTSTR* before = v->currentObject;
      SendMessage(tree_.board, WM_COMMAND, 203, 0);
      EXPECT_EQ(gxScriptPending(), 0u) << groups[place] << " " << i;
      if (!v->currentObject || v->currentObject == before || v->currentObject->type != 3) {
        ADD_FAILURE() << groups[place] << ": picture " << i << " was not inserted";
        continue;
      }
      const GXPICSTR* pic = static_cast<const PICTURESTR*>(v->currentObject)->picture;
      ASSERT_NE(pic, nullptr);
      inserted.insert(kvtest::ReadFile(kvos::ToUtf8(pic->fileName)));
    }
    for (const auto& [path, bytes] : files) {
      const std::string rel = path.substr(clipart.size() + 1);
      EXPECT_EQ(inserted.count(bytes), 1u) << rel << " was not offered once";
      const auto [was, fresh] = firstWithBytes.emplace(bytes, rel);
      EXPECT_TRUE(fresh) << rel << " is the same file as " << was->second;
    }
    total += files.size();
  }
  EXPECT_GE(total, 120u) << "clip art to choose from";
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
