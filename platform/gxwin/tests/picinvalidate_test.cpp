// Invalidating a picture file: the keeper of decoded pictures is asked to
// drop the file's copies only when the flags ask for every copy.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gxwin/picinvalidate.h"
#include "kvos/utf.h"

namespace {

std::vector<std::string> g_dropped;
void Record(const char16_t* path) { g_dropped.push_back(kvos::ToUtf8(path)); }

TEST(InvalidatePicture, TheFlagsDecideWhetherTheCopiesGo) {
  const GXPICINVALIDATE previous = gxSetPicInvalidate(Record);
  struct Case {
    const char16_t* path;
    int32_t flags;
    bool dropped;
  } cases[] = {
      {u"/p/a.png", GX_PICINVALIDATE_ALL, true}, {u"/p/a.png", 3, true},   {u"/p/a.png", -1, true},
      {u"/p/a.png", 0, false},                   {u"/p/a.png", 2, false},  {u"/p/a.png", 0x100, false},
      {u"", GX_PICINVALIDATE_ALL, false},        {nullptr, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.flags) + (c.path ? " " + kvos::ToUtf8(c.path) : " null"));
    g_dropped.clear();
    gxInvalidatePicture(c.path, c.flags);
    EXPECT_EQ(g_dropped, c.dropped ? std::vector<std::string>{kvos::ToUtf8(c.path)} : std::vector<std::string>{});
  }
  EXPECT_EQ(gxSetPicInvalidate(previous), Record);
  g_dropped.clear();
  gxInvalidatePicture(u"/p/a.png", 1);  // the keeper named before is back
  EXPECT_TRUE(g_dropped.empty());
}

}  // namespace
