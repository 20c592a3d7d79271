// A design of one open project copied into another, as the bundle opener
// gathers designs: both projects saved, read back by the project lister
// (kvproject, a program of its own) and painted by the renderer (kvrender).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "doc/objects.h"
#include "doc/pages.h"
#include "frame/appcopydesign.h"
#include "samplejourney.h"
#include "stocks/layoutgeom.h"

namespace {

// The lister's object count of every page, from its "page N: M objects" lines.
std::vector<int> PageCounts(const std::string& file, const std::string& saveTo) {
  const std::string command =
      std::string(KV_BIN_DIR) + "/kvproject '" + file + "' '" + saveTo + "' 2>/dev/null";
  std::vector<int> out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char line[512];
  while (std::fgets(line, sizeof line, p)) {
    int page = 0, count = 0;
    if (std::sscanf(line, "page %d: %d objects", &page, &count) == 2) out.push_back(count);
  }
  pclose(p);
  return out;
}

int Render(const std::string& file, const std::string& png) {
  const std::string command =
      std::string(KV_BIN_DIR) + "/kvrender --all '" + file + "' '" + png + "' >/dev/null 2>&1";
  return std::system(command.c_str());
}

class CopyDesignJourney : public SampleJourney {
 protected:
  CopyDesignJourney() : SampleJourney("copydesign") {}
};

}  // namespace

TEST_F(CopyDesignJourney, ACopiedDesignIsSavedReopenedAndPainted) {
  ASSERT_TRUE(kvtest::WriteFile("a.kvd", sample_));
  ASSERT_TRUE(kvtest::WriteFile("b.kvd", sample_));
  const std::vector<int> shipped = PageCounts("a.kvd", "listed.kvd");
  ASSERT_FALSE(shipped.empty());

  VIEWSTR* source = Open("a.kvd");
  VIEWSTR* target = Open("b.kvd");
  ASSERT_NE(source, nullptr);
  ASSERT_NE(target, nullptr);
  DOCUMENTSTR* s = source->document;
  DOCUMENTSTR* t = target->document;
  // The objects of design 0 of block 0 on both its sides, as read.
  int designObjects = 0;
  for (int32_t side = 0; side < 2; ++side) {
    const int32_t page = stkDesignPageIndex(s->layoutSet, 0, 0, 5 + side, 0);
    if (page < 0 || page >= s->pageCount) continue;
    for (OBJECTSTR* o = s->pages[page].firstObject; o; o = o->next)
      designObjects += o->design == 0 && o->block == 0 && o->layout == 0;
  }
  ASSERT_GT(designObjects, 0);

  ASSERT_EQ(appCopyDesign(s, s->layoutSet, 0, 0, 0, target, t->layoutSet, 1, 0, 0), 1);
  ASSERT_EQ(Save(source, "a2.kvd"), 1);
  ASSERT_EQ(Save(target, "b2.kvd"), 1);

  // The source is as shipped; the target holds the design's objects once more.
  EXPECT_EQ(PageCounts("a2.kvd", "a3.kvd"), shipped);
  // (A design side may be listed as a page of its own, so the totals are
  // compared.)
  const std::vector<int> copied = PageCounts("b2.kvd", "b3.kvd");
  ASSERT_FALSE(copied.empty());
  int grown = 0;
  for (int n : copied) grown += n;
  for (int n : shipped) grown -= n;
  EXPECT_EQ(grown, designObjects);

  // Both open again in the designer and paint.
  for (const char* name : {"a2.kvd", "b2.kvd"}) {
    SCOPED_TRACE(name);
    EXPECT_NE(Open(name), nullptr);
    const std::string png = std::string(name) + ".png";
    EXPECT_EQ(Render(name, png), 0);
    EXPECT_GT(std::filesystem::exists(png) ? std::filesystem::file_size(png) : 0u, 0u);
  }
}
