// A design of the sample project copied into a design row of another open
// document: its objects re-homed and placed on the target label, the side
// settings with a background picture file of its own, and the playlists
// kept or replaced by their counts.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "data/playlist.h"
#include "designs/designs.h"
#include "doc/designrows.h"
#include "doc/document.h"
#include "doc/layoutset.h"
#include "doc/objects.h"
#include "doc/objtypes.h"
#include "doc/pages.h"
#include "doc/view.h"
#include "frame/appcopydesign.h"
#include "gxmemman/strings.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "gxwin/picture.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "stocks/layoutgeom.h"
#include "windows/docio.h"

extern const GXRESTABLE gxres_kvl;

namespace {

class CopyDesign : public ::testing::Test {
 protected:
  void SetUp() override {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    gxScriptClear();
    dir_ = kvtest::NewTempDir("copydesign");
    const std::string sample = kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd");
    ASSERT_FALSE(sample.empty());
    for (const char* name : {"a.kvd", "b.kvd"}) ASSERT_TRUE(kvtest::WriteFile(dir_ + "/" + name, sample));
    source_ = winLoadDocument(kvos::ToUtf16(dir_ + "/a.kvd").c_str());
    target_ = winLoadDocument(kvos::ToUtf16(dir_ + "/b.kvd").c_str());
    ASSERT_NE(source_, nullptr);
    ASSERT_NE(target_, nullptr);
  }
  void TearDown() override {
    if (source_) winFreeLoadedDocument(source_);
    if (target_) winFreeLoadedDocument(target_);
  }
  // The objects of a design side of block 0 of layout 0.
  static std::vector<OBJECTSTR*> SideObjects(VIEWSTR* v, int32_t row, int32_t side) {
    DOCUMENTSTR* d = v->document;
    const int32_t page = stkDesignPageIndex(d->layoutSet, 0, row, 5 + side, 0);
    std::vector<OBJECTSTR*> out;
    if (page < 0 || page >= d->pageCount) return out;
    for (OBJECTSTR* o = d->pages[page].firstObject; o; o = o->next)
      if (o->layout == 0 && o->block == 0 && o->design == row) out.push_back(o);
    return out;
  }
  std::string dir_;
  VIEWSTR* source_ = nullptr;
  VIEWSTR* target_ = nullptr;
};

}  // namespace

TEST_F(CopyDesign, ObjectsSettingsAndPictureGoIntoTheTargetRow) {
  DOCUMENTSTR* s = source_->document;
  DOCUMENTSTR* t = target_->document;
  const std::vector<OBJECTSTR*> copied = SideObjects(source_, 0, 0);
  ASSERT_FALSE(copied.empty()) << "the sample's first design has objects on its front";
  const size_t before = SideObjects(target_, 1, 0).size();
  LABELDESIGNSTR& from = mfBlock(s->layoutSet, 0, 0)->rows[0];
  ASSERT_TRUE(from.sides[0].flags & 1) << "the sample's first design has a background picture";

  ASSERT_EQ(appCopyDesign(s, s->layoutSet, 0, 0, 0, target_, t->layoutSet, 1, 0, 0), 1);

  // Every object of the source side, once more on the target row's page,
  // re-homed to row 1 of block 0 and moved by the labels' offset (the
  // same stock: both labels have one size).
  const std::vector<OBJECTSTR*> now = SideObjects(target_, 1, 0);
  EXPECT_EQ(now.size(), before + copied.size());
  RECT a{}, b{};
  stkLabelRect(s->layoutSet, 0, 0, 5, 0, &a, nullptr, 0);
  stkLabelRect(t->layoutSet, 0, 1, 5, 0, &b, nullptr, 0);
  size_t matched = 0;
  for (OBJECTSTR* c : now) {
    EXPECT_EQ(c->designFlags & 1u, 0u);
    for (OBJECTSTR* o : copied)
      if (o->type == c->type && c->x == o->x + b.left - a.left && c->y == o->y + b.top - a.top) {
        ++matched;
        break;
      }
  }
  EXPECT_GE(matched, copied.size());

  // The picture: a temporary file of the target's own that loads.
  LABELDESIGNSTR& to = mfBlock(t->layoutSet, 0, 0)->rows[1];
  EXPECT_TRUE(to.sides[0].flags & 1);
  GXPICSTR pic = to.sides[0].picture;
  EXPECT_TRUE(pic.flags & GXPIC_TEMPORARY);
  EXPECT_EQ(pic.dataPosition, 0);
  EXPECT_EQ(pic.dataLength, 0);
  EXPECT_NE(std::u16string(pic.fileName), std::u16string(from.sides[0].picture.fileName));
  EXPECT_TRUE(std::filesystem::exists(kvos::ToUtf8(pic.fileName)));
  pic.loaded = 0;
  EXPECT_EQ(gxLoadPicture(nullptr, &pic), 0);
  std::filesystem::remove(kvos::ToUtf8(pic.fileName));
}

TEST_F(CopyDesign, PlaylistsAreReplacedOnlyByMore) {
  DOCUMENTSTR* s = source_->document;
  DOCUMENTSTR* t = target_->document;
  ASSERT_GE(s->playlistCount, 1);
  const int32_t count = s->playlistCount;
  // The target with fewer (none): it takes the source's.
  plFreePlaylistArray(t->playlists, t->playlistCount);
  t->playlists = nullptr;
  t->playlistCount = 0;
  ASSERT_EQ(appCopyDesign(s, s->layoutSet, 1, 0, 0, target_, t->layoutSet, 1, 0, 0), 1);
  EXPECT_EQ(t->playlistCount, count);
  ASSERT_NE(t->playlists, nullptr);
  // Now as many: it keeps its own.
  PLAYLISTSTR* own = t->playlists;
  ASSERT_EQ(appCopyDesign(s, s->layoutSet, 1, 0, 0, target_, t->layoutSet, 0, 0, 0), 1);
  EXPECT_EQ(t->playlists, own);
  EXPECT_EQ(t->playlistCount, count);
}

// The merge fields are two lists of one count each, names and titles. The
// copy gives the target both lists of the source with the source's count,
// and frees both of the target's own by the target's count: a target with
// more fields than the source, and one with fewer (the address sanitizer
// sees a list read or freed past its end).
TEST_F(CopyDesign, MergeFieldNamesAndTitlesComeWithTheirCount) {
  DOCUMENTSTR* s = source_->document;
  DOCUMENTSTR* t = target_->document;
  auto setFields = [](DOCUMENTSTR* d, const std::vector<std::u16string>& names) {
    gxFreeStringList(d->fieldNames, d->fieldCount);
    gxFreeStringList(d->fieldTitles, d->fieldCount);
    d->fieldNames = d->fieldTitles = nullptr;
    int32_t a = 0, b = 0;
    for (const std::u16string& n : names) {
      ASSERT_TRUE(gxAddStringToList(n.c_str(), nullptr, &d->fieldNames, &a));
      ASSERT_TRUE(gxAddStringToList((u"Title " + n).c_str(), nullptr, &d->fieldTitles, &b));
    }
    d->fieldCount = a;
  };
  const struct {
    std::vector<std::u16string> source, target;
  } cases[] = {
      {{u"Name", u"Town"}, {u"One", u"Two", u"Three"}},
      {{u"Name", u"Town", u"Code"}, {u"One"}},
  };
  for (const auto& c : cases) {
    setFields(s, c.source);
    setFields(t, c.target);
    ASSERT_EQ(appCopyDesign(s, s->layoutSet, 0, 0, 0, target_, t->layoutSet, 1, 0, 0), 1);
    ASSERT_EQ(t->fieldCount, static_cast<int32_t>(c.source.size()));
    for (size_t i = 0; i < c.source.size(); ++i) {
      EXPECT_EQ(std::u16string(t->fieldNames[i]), c.source[i]);
      ASSERT_NE(t->fieldTitles, nullptr);
      EXPECT_EQ(std::u16string(t->fieldTitles[i]), u"Title " + c.source[i]);
    }
    // The target's lists are its own.
    EXPECT_NE(t->fieldNames, s->fieldNames);
    EXPECT_NE(t->fieldTitles, s->fieldTitles);
  }
}
