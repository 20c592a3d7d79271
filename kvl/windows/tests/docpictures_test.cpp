// The document's pictures let go as the document is cleared: each record
// of its picture list releases its picture once (a temporary copy is
// deleted, a file of the user's stays), also when the list's links come
// back on themselves.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "canvas/objtypes.h"
#include "doc/objtypes.h"
#include "gxmemman/pool.h"
#include "gxwin/picture.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "windows/docrec.h"

namespace {

struct Doc {
  DOCUMENTSTR* d = static_cast<DOCUMENTSTR*>(vmAlloc(sizeof(DOCUMENTSTR), 1));
  Doc() { EXPECT_EQ(winCreateDocPools(d), 1); }
  ~Doc() {
    if (d) winFreeDocument(d);
  }
  // A picture record naming `file`, a temporary copy or not, put first in
  // the document's list.
  PICTURESTR* Add(const std::string& file, bool temporary) {
    auto* p = static_cast<PICTURESTR*>(objAllocate(d, OBJ_PICTURE));
    if (!p) return nullptr;
    p->picture = static_cast<GXPICSTR*>(vpAlloc(d->pools[0], sizeof(GXPICSTR)));
    if (!p->picture) return nullptr;
    gxSetPictureName(p->picture, kvos::ToUtf16(file).c_str(), 0, temporary ? 1 : 0, 0);
    objLinkPicture(d, p);
    return p;
  }
};

bool Exists(const std::string& path) { return std::filesystem::exists(path); }

TEST(DocPictures, EveryTemporaryCopyOfTheListGoesWithTheDocument) {
  const std::string dir = kvtest::NewTempDir("docpictures");
  const struct {
    const char* what;
    int pictures;
    bool ring;  // the last record's link leads back to the first
  } cases[] = {
      {"no pictures", 0, false},
      {"one picture", 1, false},
      {"three pictures", 3, false},
      {"three pictures whose links make a ring", 3, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> copies;
    const std::string own = dir + "/own.png";
    ASSERT_TRUE(kvtest::WriteFile(own, "user's file"));
    {
      Doc doc;
      ASSERT_TRUE(doc.d);
      ASSERT_TRUE(doc.Add(own, false));
      for (int i = 0; i < c.pictures; ++i) {
        copies.push_back(dir + "/copy" + std::to_string(i) + ".tmp");
        ASSERT_TRUE(kvtest::WriteFile(copies.back(), "copy"));
        ASSERT_TRUE(doc.Add(copies.back(), true));
      }
      if (c.ring) {
        PICTURESTR* last = doc.d->pictures;
        while (last->nextPicture) last = last->nextPicture;
        last->nextPicture = doc.d->pictures;
      }
      EXPECT_EQ(winFreeDocPictures(doc.d), 1);
      for (const std::string& copy : copies) EXPECT_FALSE(Exists(copy)) << copy;
      EXPECT_TRUE(Exists(own)) << "a file of the user's was deleted";
      // Released once: a file written again under a released copy's name
      // is not touched as the document goes (clearing it releases again).
      for (const std::string& copy : copies) ASSERT_TRUE(kvtest::WriteFile(copy, "someone else's"));
      if (c.ring) doc.d->pictures = nullptr;
    }
    for (const std::string& copy : copies) EXPECT_TRUE(Exists(copy)) << copy;
  }
  EXPECT_EQ(winFreeDocPictures(nullptr), 1);
}

// Clearing the document releases its pictures.
TEST(DocPictures, FreeingTheDocumentDeletesItsCopies) {
  const std::string dir = kvtest::NewTempDir("docpicturesfree");
  const std::string a = dir + "/a.tmp", b = dir + "/b.tmp";
  ASSERT_TRUE(kvtest::WriteFile(a, "a") && kvtest::WriteFile(b, "b"));
  {
    Doc doc;
    ASSERT_TRUE(doc.Add(a, true) && doc.Add(b, true));
  }
  EXPECT_FALSE(Exists(a));
  EXPECT_FALSE(Exists(b));
}

}  // namespace
