// Playlist kinds of design rows: the kind a playlist's section "1" holds,
// the kind an object's and the current design's playlist fields take (the
// bound playlist's, else the row's remembered kind, audio once asked), and
// named playlist codes turned into field numbers of that kind.
#include <gtest/gtest.h>

#include <string>

#include "data/fieldcodes.h"
#include "data/mergefields.h"
#include "doc/services.h"
#include "doc/textstore.h"
#include "data/playlist.h"
#include "doc/designrows.h"
#include "doc/document.h"
#include "doc/layoutset.h"
#include "doc/objects.h"
#include "doc/view.h"
#include "gxmemman/pool.h"

namespace {

// A label document whose first layout's first block has three design rows:
// row 0 bound to playlist 0 (data), row 1 bound to none, row 2 bound to an
// index past the playlists.
class PlaylistKinds : public ::testing::Test {
 protected:
  void SetUp() override {
    for (auto& p : doc_.pools) p = vpCreatePool(0, 0, 4096, 1024, 1);
    pool_ = doc_.pools[0];
    PLSECTIONSTR* s = nullptr;
    int32_t n = 0;
    plSetSectionValue(pool_, plFindOrAddSection(pool_, &s, &n, 1, 0), u"1");
    playlists_[0] = PLAYLISTSTR{n, s};
    doc_.playlists = playlists_;
    doc_.playlistCount = 1;
    rows_[0].playlist = 0;
    rows_[1].playlist = -1;
    rows_[2].playlist = 4;
    blocks_[0].rows = rows_;
    blocks_[0].designCount = 3;
    set_.layoutCount = 1;
    set_.blocks[0] = blocks_;
    doc_.layoutSet = &set_;
    doc_.documentKind = DOCKIND_LABEL;
    view_.document = &doc_;
    doc_.firstView = &view_;
  }
  void TearDown() override {
    plFreeSections(playlists_[0].sections, playlists_[0].sectionCount);
    for (auto& p : doc_.pools) vpFreePool(p);
  }
  OBJECTSTR* Object(int32_t design, int32_t layout = 0, int32_t block = 0) {
    object_.layout = layout;
    object_.block = block;
    object_.design = design;
    return &object_;
  }

  GXPOOL* pool_ = nullptr;
  DOCUMENTSTR doc_{};
  PLAYLISTSTR playlists_[1]{};
  LABELDESIGNSTR rows_[3]{};
  BLOCKSTR blocks_[LAYOUT_MAX_BLOCKS]{};
  LAYOUTSETSTR set_{};
  VIEWSTR view_{};
  OBJECTSTR object_{};
};

TEST(PlaylistSectionsKind, TheValueOfSectionOne) {
  GXPOOL* pool = vpCreatePool(0, 0, 4096, 1024, 1);
  struct Case {
    const char16_t* value;  // null: no section "1"
    int32_t kind;
  } cases[] = {{nullptr, 0}, {u"", 0}, {u"2", 2}, {u"1", 1}, {u"x", 0}, {u"2a", 0}};
  for (const Case& c : cases) {
    PLSECTIONSTR* s = nullptr;
    int32_t n = 0;
    plFindOrAddSection(pool, &s, &n, 3, 0);
    if (c.value) plSetSectionValue(pool, plFindOrAddSection(pool, &s, &n, 1, 0), c.value);
    EXPECT_EQ(plSectionsKind(s, n), c.kind) << (c.value ? std::u16string(c.value).size() : 99);
    plFreeSections(s, n);
  }
  EXPECT_EQ(plSectionsKind(nullptr, 0), 0);
  vpFreePool(pool);
}

TEST_F(PlaylistKinds, ObjectsTakeTheirRowsPlaylistOrRememberedKind) {
  EXPECT_EQ(plDocumentPlaylistKind(&doc_, 0), PL_KIND_DATA);
  EXPECT_EQ(plDocumentPlaylistKind(&doc_, 1), PL_KIND_NONE);
  EXPECT_EQ(plDocumentPlaylistKind(&doc_, -1), PL_KIND_NONE);
  EXPECT_EQ(plAskPlaylistKind(nullptr, nullptr), PL_KIND_AUDIO);

  struct Case {
    const char* name;
    int32_t layout, block, design;
    int32_t index, kind;
  } cases[] = {
      {"bound to a data playlist", 0, 0, 0, 0, PL_KIND_DATA},
      {"none bound: audio, remembered", 0, 0, 1, -1, PL_KIND_AUDIO},
      {"bound past the playlists: remembered", 0, 0, 2, 4, PL_KIND_AUDIO},
      {"no such row", 0, 0, 3, -1, PL_KIND_NONE},
      {"no such block", 0, 1, 0, -1, PL_KIND_NONE},
      {"negative layout", -1, 0, 0, -1, PL_KIND_NONE},
      {"layout past the set", 2, 0, 0, -1, PL_KIND_NONE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(plObjectPlaylistIndex(&view_, Object(c.design, c.layout, c.block)), c.index);
    EXPECT_EQ(plObjectPlaylistKind(&view_, Object(c.design, c.layout, c.block)), c.kind);
  }
  EXPECT_EQ(rows_[1].playlistFallback, PL_KIND_AUDIO) << "the kind chosen is remembered";
  // A kind the row chose stays; reading without remembering leaves a row
  // that chose none as it is.
  rows_[1].playlistFallback = PL_KIND_DATA;
  EXPECT_EQ(plObjectPlaylistKind(&view_, Object(1)), PL_KIND_DATA);
  rows_[2].playlistFallback = 0;
  EXPECT_EQ(plObjectPlaylistKindIn(&doc_, Object(2), 0), PL_KIND_AUDIO);
  EXPECT_EQ(rows_[2].playlistFallback, 0);
  // Documents that are not label documents have no kind.
  doc_.documentKind = DOCKIND_DEFAULT;
  EXPECT_EQ(plObjectPlaylistKind(&view_, Object(0)), PL_KIND_NONE);
  EXPECT_EQ(plObjectPlaylistKind(nullptr, Object(0)), PL_KIND_NONE);
}

// The playlist an object's dialogs check their text against: the one bound
// to its design row, asked for by any index (-1) or by its own.
TEST_F(PlaylistKinds, AnObjectsPlaylistIsTheOneBoundToItsRow) {
  struct Case {
    const char* name;
    int32_t design, index;
    bool found;
  } cases[] = {
      {"bound, any", 0, -1, true},          {"bound, its own index", 0, 0, true},
      {"bound, another index", 0, 1, false}, {"none bound", 1, -1, false},
      {"bound past the playlists", 2, -1, false}, {"bound past the playlists, by it", 2, 4, false},
      {"no such row", 3, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int32_t count = 99;
    PLSECTIONSTR* s = plObjectPlaylist(&view_, Object(c.design), &count, c.index);
    EXPECT_EQ(s, c.found ? playlists_[0].sections : nullptr);
    EXPECT_EQ(count, c.found ? playlists_[0].sectionCount : 0);
  }
  EXPECT_EQ(plObjectPlaylist(nullptr, Object(0), nullptr, -1), nullptr);
  EXPECT_EQ(plObjectPlaylist(&view_, nullptr, nullptr, -1), nullptr);
}

TEST_F(PlaylistKinds, TheCurrentDesignsKindAsksOnlyWithAWindow) {
  const HWND window{1u};
  view_.layout = 0;
  view_.block = 0;
  view_.design = 0;
  EXPECT_EQ(plDesignPlaylistKind(nullptr, &doc_), PL_KIND_DATA);
  view_.design = 1;
  EXPECT_EQ(plDesignPlaylistKind(nullptr, &doc_), -1) << "none bound and no window to ask with";
  EXPECT_EQ(rows_[1].playlistFallback, 0);
  EXPECT_EQ(plDesignPlaylistKind(window, &doc_), PL_KIND_AUDIO);
  EXPECT_EQ(rows_[1].playlistFallback, PL_KIND_AUDIO);
  view_.design = -1;
  EXPECT_EQ(plDesignPlaylistKind(window, &doc_), -1);
  view_.design = 0;
  doc_.layoutSet = nullptr;
  EXPECT_EQ(plDesignPlaylistKind(window, &doc_), -1);
}

// The field chooser offers its playlist page when the current design row
// is bound to a playlist of a kind; an unbound row is never asked for one.
TEST_F(PlaylistKinds, TheCurrentDesignsBoundPlaylistForTheFieldChooser) {
  struct Case {
    const char* name;
    int32_t design;
    bool layoutSet;
    int32_t result;
  } cases[] = {
      {"bound to a data playlist", 0, true, PL_KIND_DATA},
      {"none bound", 1, true, 0},
      {"bound past the playlists", 2, true, 0},
      {"no such row", 3, true, -1},
      {"no current row", -1, true, -1},
      {"no layout set", 0, false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    view_.layout = 0;
    view_.block = 0;
    view_.design = c.design;
    doc_.layoutSet = c.layoutSet ? &set_ : nullptr;
    EXPECT_EQ(plDesignPlaylistIndex(nullptr, &doc_), c.result);
  }
  EXPECT_EQ(rows_[1].playlistFallback, 0);
  EXPECT_EQ(rows_[2].playlistFallback, 0);
}

// Named playlist codes become field numbers of the object's kind, or of
// the other kind when the name is not one of its own.
TEST_F(PlaylistKinds, NamedPlaylistCodesTakeTheirRowsKind) {
  auto toShort = [&](OBJECTSTR* o, const std::u16string& text) {
    GXSTR s = mrgNamedToShortCodes(&doc_, nullptr, o, text.c_str());
    std::u16string out = s ? std::u16string(s) : u"<null>";
    vmFree(s);
    return out;
  };
  auto shortCode = [](int32_t number) {
    return std::u16string(1, u'\1') + char16_t(11 + 32) + char16_t(number + 32) + u'\1';
  };
  struct Case {
    const char* name;
    int32_t design;  // -1: no object, the current design (0)
    std::u16string text, expected;
  } cases[] = {
      // "Size" is field 2 of a data playlist, "Track play time" 9 of audio.
      {"data row, a data name", 0, u"{Playlist?size}", shortCode(2)},
      {"data row, an audio name", 0, u"{Playlist?Track play time}", shortCode(9)},
      {"audio row, an audio name", 1, u"{Playlist?Album}", shortCode(13)},
      {"audio row, a data name", 1, u"{Playlist?Full path}", shortCode(14)},
      // "Title" is a short name, no label of either kind: left as it is.
      {"a name of neither kind", 1, u"{Playlist?Title}", std::u16string(1, u'\1') + char16_t(11 + 32) + u"Title\1"},
      {"the current design's kind", -1, u"{Playlist?Name}", shortCode(12)},
  };
  view_.design = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(toShort(c.design < 0 ? nullptr : Object(c.design), c.text), c.expected);
  }
}

// A playlist field in a design object's text shows the name of its number
// among the fields of its row's kind.
TEST_F(PlaylistKinds, PlaylistFieldsShowTheNamesOfTheirRowsKind) {
  struct Case {
    const char* name;
    int32_t design;
    bool inFrame;
    std::u16string shown;
  } cases[] = {
      {"a data row", 0, true, u"{Size:Size}"},
      {"an audio row", 1, true, u"{Total play time:Time}"},
      {"no design object: audio", 0, false, u"{Total play time:Time}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // "A", a playlist field element of number 2, "Z".
    std::u16string t = u"A";
    t += {3, 40, 12, 6, 34, 0x8001, 1, 2, 0};
    t += std::u16string(34, u'\0');
    t += {255, 40, 3};
    t += u"Z";
    PARAGRAPHSTR* p = docNewParagraph(&doc_, uint32_t(t.size()), 1);
    ASSERT_NE(p, nullptr);
    std::copy(t.begin(), t.end(), p->text);
    TEXTSTORESTR store{};
    store.flags = c.inFrame ? TS_KIND_FRAME : TS_KIND_MAIN;
    store.owner = c.inFrame ? static_cast<void*>(Object(c.design)) : static_cast<void*>(&doc_);
    uint16_t flags = 0;
    GXCHAR* v = mrgIndexedFieldValue(&doc_, &store, p, p->text + 1, nullptr, &flags);
    EXPECT_EQ(v ? std::u16string(v) : u"(null)", c.shown);
    docFreeParagraph(&doc_, p, 0);
  }
  EXPECT_EQ(rows_[1].playlistFallback, 0) << "laying a field out chooses no kind for the row";
}

}  // namespace
