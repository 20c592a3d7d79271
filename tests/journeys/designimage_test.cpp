// Design images of the sample project's cells: the background switch of a
// cell's render (a PNG export leaves the side's background out so that the
// disc keeps only its own pixels), and an export that may not replace the
// file it is aimed at (a read-only image the user kept) leaves that file
// as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "designs/designs.h"
#include "doc/document.h"
#include "doc/layoutset.h"
#include "doc/view.h"
#include "gxwin/imagefile.h"
#include "kvos/utf.h"
#include "samplejourney.h"
#include "stocks/layoutgeom.h"
#include "windows/docexport.h"

namespace {

// Runs body in a child as an unprivileged user (root writes anywhere);
// the child's exit status.
template <typename F>
int AsUser(F body) {
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(90);
    _exit(body());
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// Lets a user other than the owner into every folder on the way.
void OpenFolders(std::string folder) {
  for (; folder.size() > 1; folder = folder.substr(0, folder.rfind('/'))) chmod(folder.c_str(), 0755);
}

class DesignImages : public SampleJourney {
 protected:
  DesignImages() : SampleJourney("designimage") {}
};

// The sample shows a background picture on some of its rows. Each cell is
// drawn with and without its background: a row with a background must
// come out differently, or a PNG export (drawn without background) still
// carries the picture under the design.
TEST_F(DesignImages, ACellDrawnWithoutItsBackgroundLeavesThePictureOut) {
  const std::string project = dir_ + "/summer.kvd";
  ASSERT_TRUE(kvtest::WriteFile(project, sample_));
  VIEWSTR* view = Open(project);
  ASSERT_NE(view, nullptr);
  LAYOUTSETSTR* set = view->document->layoutSet;
  ASSERT_NE(set, nullptr);
  constexpr int32_t kSize = 96;
  int32_t cells = 0, differing = 0;
  for (int32_t layout = 0; layout < set->layoutCount; ++layout)
    for (int32_t block = 0; block < stkBlockCount(set, layout) && block < LAYOUT_MAX_BLOCKS; ++block) {
      const BLOCKSTR* b = mfBlock(set, layout, block);
      if (!b) continue;
      for (int32_t design = 0; design < b->designCount; ++design)
        for (int32_t side = 0; side < 2; ++side) {
          GXIMG* with = winRenderCell(view, set, layout, block, design, side, kSize, kSize, 1, 0, 1);
          GXIMG* without = winRenderCell(view, set, layout, block, design, side, kSize, kSize, 1, 0, 0);
          if (with && without) {
            ++cells;
            if (with->pixels != without->pixels) ++differing;
          }
          gxFreeIMG(with);
          gxFreeIMG(without);
        }
    }
  ASSERT_GT(cells, 0);
  EXPECT_GT(differing, 0) << "every one of " << cells << " cells drew the same with and without its background";
}

// An image file the user made read-only is not replaced by an export: the
// export says it cannot save (1637) and the file keeps its bytes.
TEST_F(DesignImages, AnExportOverAReadOnlyImageLeavesItAsItWas) {
  const std::string project = dir_ + "/summer.kvd";
  ASSERT_TRUE(kvtest::WriteFile(project, sample_));
  VIEWSTR* view = Open(project);
  ASSERT_NE(view, nullptr);
  const std::string target = dir_ + "/kept.png";
  const std::string kept = "an image the user keeps";
  ASSERT_TRUE(kvtest::WriteFile(target, kept));
  ASSERT_EQ(chmod(target.c_str(), 0444), 0);
  OpenFolders(dir_);
  ASSERT_EQ(chmod(dir_.c_str(), 0777), 0);
  const std::u16string out = kvos::ToUtf16(target);
  const int status = AsUser([&] {
    int32_t error = 0;
    const int32_t done =
        winExportDesignImage(view, view->document->layoutSet, out.c_str(), WIN_EXPORT_PNG, 100, -1, -1, 0, &error);
    return done ? 1 : error == WIN_EXPORT_CANNOT_SAVE ? 0 : 2;
  });
  EXPECT_EQ(status, 0) << (status == 1 ? "the export replaced a read-only file" : "not the cannot-save error");
  EXPECT_TRUE(kvtest::ReadFile(target) == kept) << "the read-only file was replaced";
  struct stat st {};
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0444u) << "the file's mode changed";
  chmod(target.c_str(), 0644);
}

// Files an export may not replace, for whoever runs it (root included,
// who could write them): a read-only image, a link (its target would be
// written through it) and the project being exported. Each is refused
// with "Cannot save image" (1637) and keeps its bytes, and so does a
// link's target.
TEST_F(DesignImages, AnExportNeverReplacesAFileItMayNotReplace) {
  const std::string project = dir_ + "/summer.kvd";
  ASSERT_TRUE(kvtest::WriteFile(project, sample_));
  VIEWSTR* view = Open(project);
  ASSERT_NE(view, nullptr);
  const std::string kept = "an image the user keeps";
  const std::string readOnly = dir_ + "/kept.png", linked = dir_ + "/linked.png", link = dir_ + "/link.png";
  ASSERT_TRUE(kvtest::WriteFile(readOnly, kept));
  ASSERT_EQ(chmod(readOnly.c_str(), 0444), 0);
  ASSERT_TRUE(kvtest::WriteFile(linked, kept));
  ASSERT_EQ(symlink(linked.c_str(), link.c_str()), 0);
  const struct {
    std::string target, bytes;
  } cases[] = {{readOnly, kept}, {link, kept}, {project, sample_}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    int32_t error = 0;
    EXPECT_EQ(winExportDesignImage(view, view->document->layoutSet, kvos::ToUtf16(c.target).c_str(), WIN_EXPORT_PNG,
                                   50, -1, -1, 0, &error),
              0);
    EXPECT_EQ(error, WIN_EXPORT_CANNOT_SAVE);
    EXPECT_TRUE(kvtest::ReadFile(c.target) == c.bytes) << "replaced";
  }
  EXPECT_TRUE(kvtest::ReadFile(linked) == kept) << "written through the link";
  // A writable file of its own is replaced by the image.
  int32_t error = 0;
  ASSERT_EQ(chmod(readOnly.c_str(), 0644), 0);
  EXPECT_EQ(winExportDesignImage(view, view->document->layoutSet, kvos::ToUtf16(readOnly).c_str(), WIN_EXPORT_PNG, 50,
                                 -1, -1, 0, &error),
            1);
  EXPECT_EQ(kvtest::ReadFile(readOnly).compare(0, 4, "\x89PNG"), 0);
}

}  // namespace
