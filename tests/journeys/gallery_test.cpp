// Journey: the online content dialog opened from a project's window (the
// Tarnwell command) shows the items a content service offers (a local HTTP
// server the test starts over a folder it writes); the user picks a
// picture, which is downloaded, handed to the design as a new picture and
// saved with the project; saved again and reopened, the picture is still
// there. A damaged listing shows the items before the damage, and a
// service that does not answer says so once.
#include <gtest/gtest.h>
#include <png.h>
#include <dirent.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bcgallery/gallerywin.h"
#include "doc/document.h"
#include "doc/objects.h"
#include "doc/pages.h"
#include "doc/view.h"
#include "frame/appcfg.h"
#include "frame/appentry.h"
#include "frame/appframe.h"
#include "frame/appgallery.h"
#include "gxmemman/temppath.h"
#include "gxwin/gxstatus.h"
#include "gxwin/gxtest.h"
#include "kvhttpserver.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "stocks/catalogues.h"
#include "windows/docio.h"
#include "windows/tests/shellboard.h"

namespace {

int32_t Pictures(DOCUMENTSTR* d) {
  int32_t n = 0;
  for (int32_t p = 0; p < d->pageCount; ++p)
    for (OBJECTSTR* o = d->pages[p].firstObject; o; o = o->next)
      if (o->type == OBJ_PICTURE) ++n;
  return n;
}

std::vector<std::string> Files(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* d = opendir(folder.c_str())) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') names.push_back(e->d_name);
    closedir(d);
  }
  return names;
}

bool WritePng(const std::string& path, int w, int h) {
  std::vector<uint8_t> rgb(static_cast<size_t>(w * h * 3));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &rgb[static_cast<size_t>((y * w + x) * 3)];
      p[0] = static_cast<uint8_t>(x * 6);
      p[1] = static_cast<uint8_t>(y * 8);
      p[2] = 90;
    }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(w);
  image.height = static_cast<png_uint_32>(h);
  image.format = PNG_FORMAT_RGB;
  return png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
}

class GalleryJourney : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = kvtest::NewTempDir("journey-gallery");
    served_ = dir_ + "/served";
    ASSERT_EQ(mkdir(served_.c_str(), 0700), 0);
    ASSERT_TRUE(kvtest::WriteFile(served_ + "/readme.txt", "served files"));
    ASSERT_TRUE(WritePng(served_ + "/sun.png", 40, 30));
    server_ = std::make_unique<bctest::LocalHttpServer>(served_);
    ASSERT_GT(server_->Port(), 0);
    base_ = "http://127.0.0.1:" + std::to_string(server_->Port()) + "/";
    setenv("KV_LINK_SERVICE", (base_ + "gallery.txt").c_str(), 1);
    path_ = dir_ + "/summer.kvd";
    ASSERT_TRUE(kvtest::WriteFile(path_, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd")));
    ASSERT_TRUE(kvtest::OpenShellBoard(path_, u"KVGALLERYJOURNEY", &tree_));
    appLoadSettings();
    ASSERT_TRUE(gxGalleryWindowInit(gxGetAppRes()));
    gxTraceCapture(true);
  }
  void TearDown() override {
    gxTraceCapture(false);
    unsetenv("KV_LINK_SERVICE");
    if (tree_.board) kvtest::CloseShellBoard(&tree_);
    gxScriptClear();
    // The settings load above pointed the catalogues at the program's
    // folders; the journeys after this one start without them.
    catSetFolders(nullptr, nullptr, nullptr, nullptr);
    catDefineAll();
  }
  bool Traced(const std::string& line) {
    for (const std::string& l : gxTraceLines())
      if (l.find(line) != std::string::npos) return true;
    return false;
  }

  std::string dir_, served_, base_, path_;
  std::unique_ptr<bctest::LocalHttpServer> server_;
  kvtest::ShellBoard tree_;
};

}  // namespace

TEST_F(GalleryJourney, APictureFromTheServiceGoesIntoTheDesignAndStaysThroughSaves) {
  ASSERT_TRUE(kvtest::WriteFile(served_ + "/gallery.txt", "KVGALLERY 1\nspring.kvt\t" + base_ +
                                                              "spring.kvt\tSpring label\nsun.png\t" + base_ +
                                                              "sun.png\tSunshine\n"));
  const int32_t before = Pictures(tree_.view->document);
  const uint32_t boxes = gxMessageBoxCount();
  // The Tarnwell command of the project's window; the user picks the second
  // item, then closes the dialog.
  ASSERT_TRUE(gxScriptAdd("dialog 1198: send 10 1030 1; ok"));
  SendMessage(tree_.board, WM_COMMAND, 3807, 0);
  EXPECT_EQ(gxScriptPending(), 0u);
  EXPECT_TRUE(Traced("gallery: 2 item(s)"));
  EXPECT_TRUE(Traced("gallery: item spring.kvt"));
  EXPECT_TRUE(Traced("gallery: item sun.png"));
  EXPECT_TRUE(Traced("gallery: downloaded sun.png"));
  EXPECT_EQ(gxMessageBoxCount(), boxes);
  EXPECT_EQ(Pictures(tree_.view->document), before + 1);
  // Nothing is left behind: the download was moved into the clip-art
  // folder, and that copy went once the design had the picture.
  char16_t temp[261];
  ASSERT_TRUE(gxGetTempPath(temp, 261));
  for (const std::string& f : Files(kvos::ToUtf8(temp))) EXPECT_NE(f.rfind("bctw", 0), 0u) << f;
  EXPECT_TRUE(Files(kvos::ToUtf8(appOptions.onlineClipartDir)).empty());
  EXPECT_EQ(appCurrentGalleryMonitor(), nullptr);

  // Saved, saved again and opened again: the picture is there.
  char16_t name[261] = {};
  const std::u16string saved = kvos::ToUtf16(dir_ + "/saved.kvd");
  std::char_traits<char16_t>::copy(name, saved.c_str(), saved.size());
  ASSERT_TRUE(winSaveDocument(tree_.view, nullptr, name, 0, 0));
  ASSERT_TRUE(winSaveDocument(tree_.view, nullptr, name, 0, 0));
  VIEWSTR* reopened = winLoadDocument(saved.c_str());
  ASSERT_NE(reopened, nullptr);
  EXPECT_EQ(Pictures(reopened->document), before + 1);
  winFreeLoadedDocument(reopened);
}

TEST_F(GalleryJourney, ADamagedListingShowsWhatCameBeforeTheDamage) {
  // The third line has lost its title; the items after it are not shown.
  ASSERT_TRUE(kvtest::WriteFile(served_ + "/gallery.txt", "KVGALLERY 1\nsun.png\t" + base_ + "sun.png\tSunshine\n" +
                                                              "moon.png\t" + base_ + "moon.png\nstar.png\t" + base_ +
                                                              "star.png\tStar\n"));
  const int32_t before = Pictures(tree_.view->document);
  ASSERT_TRUE(gxScriptAdd("dialog 1198: send 10 1030 1; send 10 1030 0; ok"));
  SendMessage(tree_.board, WM_COMMAND, 3807, 0);
  EXPECT_TRUE(Traced("gallery: 1 item(s)"));
  EXPECT_FALSE(Traced("gallery: item star.png"));
  // The second pick finds nothing; the first one installs.
  EXPECT_EQ(Pictures(tree_.view->document), before + 1);
}

TEST_F(GalleryJourney, AServiceThatDoesNotAnswerSaysSoOnce) {
  setenv("KV_LINK_SERVICE", "http://127.0.0.1:1/gallery.txt", 1);
  const uint32_t boxes = gxMessageBoxCount();
  ASSERT_TRUE(gxScriptAdd("dialog 1198: send 10 1030 0; cancel"));
  SendMessage(tree_.board, WM_COMMAND, 3807, 0);
  EXPECT_EQ(gxMessageBoxCount(), boxes + 1);
  char16_t text[300];
  gxLastMessageBoxText(text, 300);
  EXPECT_EQ(kvos::ToUtf8(text).rfind("The Tarnwell is currently unavailable.", 0), 0u);
}
