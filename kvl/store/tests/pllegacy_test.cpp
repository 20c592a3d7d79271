// Playlist fields of documents older than 8.2: the renumbering tables of
// the two playlist kinds, the names written into the fields' display
// texts, and the objects whose texts are converted.
#include "store/pllegacy.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "canvas/objservices.h"
#include "canvas/objtypes.h"
#include "data/playlist.h"
#include "doc/document.h"
#include "doc/objects.h"
#include "doc/objtypes.h"
#include "doc/textstore.h"
#include "doc/view.h"
#include "gxwin/gxres.h"
#include "gxwin/gxwin.h"
#include "store/tests/playlistdoc.h"
#include "windows/docio.h"

extern const GXRESTABLE gxres_kvl;

namespace {

using namespace playlistdoc;

TEST(LegacyPlaylistFields, OldNumbersMoveByKind) {
  // Old numbers 0 to 10, as the older format counted them.
  const int32_t data[] = {5, 3, 2, 10, 12, 9, 11, 15, 14, 13, 10};
  const int32_t audio[] = {5, 3, 4, 8, 2, 15, 11, 12, 9, 13, 14};
  for (int32_t old = 0; old <= 10; ++old) {
    EXPECT_EQ(plLegacyFieldNumber(PL_KIND_DATA, old), data[old]) << old;
    EXPECT_EQ(plLegacyFieldNumber(PL_KIND_AUDIO, old), audio[old]) << old;
    EXPECT_EQ(plLegacyFieldNumber(PL_KIND_NONE, old), old) << old;
    EXPECT_EQ(plLegacyFieldNumber(7, old), old) << old;
  }
  for (int32_t kind : {PL_KIND_DATA, PL_KIND_AUDIO}) {
    EXPECT_EQ(plLegacyFieldNumber(kind, 11), 11);
    EXPECT_EQ(plLegacyFieldNumber(kind, -1), -1);
    EXPECT_EQ(plLegacyFieldNumber(kind, 256), 256);
  }
}

class LegacyPlaylistDocument : public ::testing::Test {
 protected:
  void SetUp() override {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    view_ = winLoadDocument(nullptr);
    ASSERT_NE(view_, nullptr);
    d_ = view_->document;
  }
  void TearDown() override { winFreeLoadedDocument(view_); }
  // The number and display text of the paragraph's first field.
  static std::pair<int32_t, U16> FirstField(const PARAGRAPHSTR* p) {
    for (uint32_t i = 0; i + 9 < p->length; ++i)
      if (p->text[i] == 3 && p->text[i + 2] == 12) return {int16_t(p->text[i + 7]), U16(p->text + i + 9)};
    return {-1000, u""};
  }
  VIEWSTR* view_ = nullptr;
  DOCUMENTSTR* d_ = nullptr;
};

TEST_F(LegacyPlaylistDocument, FramesAndGroupsGetTodaysNumbersAndNames) {
  const struct {
    int32_t kind, old, now;
  } cases[] = {
      {PL_KIND_DATA, 4, 12},    // the name
      {PL_KIND_AUDIO, 10, 14},  // the file path
      {PL_KIND_DATA, 10, 10},   // stays
      {PL_KIND_NONE, 4, 4},     // a document without a kind keeps its numbers
  };
  for (const auto& c : cases) {
    d_->playlistKind = c.kind;
    TEXTFRAMESTR* f = Frame(d_, {u"Name: " + Field(c.old)});
    ASSERT_NE(f, nullptr);
    // Inside a group, as a design keeps it.
    auto* g = static_cast<GROUPSTR*>(objAllocate(d_, OBJ_GROUP));
    g->firstMember = f;
    g->memberCount = 1;
    EXPECT_EQ(plConvertLegacyFields(d_, g), 1);
    const auto [number, shown] = FirstField(f->store->first);
    EXPECT_EQ(number, c.now) << c.kind << " " << c.old;
    const GXCSTR name = plFieldName(c.kind, c.now, 0);
    if (name) EXPECT_EQ(shown, u"{" + U16(name) + u"}");
    else EXPECT_EQ(shown, u"");
  }
}

TEST_F(LegacyPlaylistDocument, AFieldsNameIsWrittenWhereItFits) {
  // Value buffers of 20 units: a name in braces must stay shorter.
  d_->playlistKind = PL_KIND_DATA;
  TEXTFRAMESTR* fits = Frame(d_, {Field(0)});  // today's 5, "Listing time:Time"
  ASSERT_EQ(plRenumberLegacyFields(d_, fits->store->first), 1);
  auto [number, shown] = FirstField(fits->store->first);
  EXPECT_EQ(number, 5);
  EXPECT_EQ(shown, u"{" + U16(plFieldName(PL_KIND_DATA, 5, 0)) + u"}");
  ASSERT_LT(shown.size(), 20u);
  // Too long: the number moves, the display text stays as it was.
  d_->playlistKind = PL_KIND_AUDIO;
  TEXTFRAMESTR* longer = Frame(d_, {Field(3)});  // today's 8, "Number of tracks:Tracks"
  ASSERT_EQ(plRenumberLegacyFields(d_, longer->store->first), 1);
  std::tie(number, shown) = FirstField(longer->store->first);
  EXPECT_EQ(number, 8);
  EXPECT_EQ(shown, u"");
}

}  // namespace
