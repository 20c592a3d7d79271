// The texts of design playlist objects: a kind's template with the chosen
// columns, written into a design's playlist frames, text effects and
// playlist field entries, the rows of linked blocks that follow, and the
// playlist slot a design takes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "canvas/objects.h"
#include "canvas/objtypes.h"
#include "data/playlist.h"
#include "designs/designs.h"
#include "designs/playlistbind.h"
#include "designs/playlistcols.h"
#include "designs/tests/designtest.h"
#include "doc/designrows.h"
#include "doc/document.h"
#include "doc/objtypes.h"
#include "doc/pages.h"
#include "doc/services.h"
#include "doc/textstore.h"
#include "doc/view.h"
#include "gxmemman/pool.h"
#include "gxwin/gxres.h"
#include "gxwin/gxwin.h"
#include "stocks/layoutgeom.h"
#include "stocks/stocks.h"
#include "store/tests/sampledoc.h"
#include "store/tests/sampleobjects.h"

extern const GXRESTABLE gxres_kvl;

namespace {

using U16 = std::u16string;

// A short playlist code of a field: 1, "+", field + 32, 1.
U16 Code(int32_t field) { return U16{1, u'+', char16_t(field + 32), 1}; }

TEST(PlaylistTemplate, ChosenColumnsGetTheirFieldTheOthersGo) {
  // "[9:(%)]" and "[12:<%>]": literal text around each field; field 3 has
  // no column bit, so its column is always removed.
  const PLAYLISTCOLSTR t = mfParsePlaylistColumns(u"9;Tracks [9:(%)] and [12:<%>][3:{%}]!");
  const uint32_t b9 = mfPlaylistColumnBit(9), b12 = mfPlaylistColumnBit(12);
  struct Case {
    const char* what;
    uint32_t mask;
    U16 text;
  } cases[] = {
      {"both columns", b9 | b12, u"Tracks (" + Code(9) + u") and <" + Code(12) + u">!"},
      {"only the second: the first disappears completely", b12, u"Tracks  and <" + Code(12) + u">!"},
      {"only the first", b9, u"Tracks (" + Code(9) + u") and !"},
      {"none", 0, u"Tracks  and !"},
      {"every bit: a column without a bit still goes", 0xFFFFFFFFu,
       u"Tracks (" + Code(9) + u") and <" + Code(12) + u">!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(mfPlaylistCodesText(t, c.mask), c.text);
  }
  // A column whose place lies outside the template (a damaged table) is
  // passed over.
  PLAYLISTCOLSTR damaged = t;
  damaged.columns.push_back({10, mfPlaylistColumnBit(10), 90, 80, 95});
  EXPECT_EQ(mfPlaylistCodesText(damaged, b9 | mfPlaylistColumnBit(10)), u"Tracks (" + Code(9) + u") and !");
}

// The playlist field numbers of the elements of a text, in order.
std::vector<int32_t> FieldElements(const char16_t* text, int32_t units) {
  std::vector<int32_t> out;
  for (int32_t i = 0; i + 7 < units;) {
    if (text[i] == TC_FIELD && text[i + 2] == 12) {
      out.push_back(text[i + 7]);
      i += text[i + 1] + 6;
    } else {
      ++i;
    }
  }
  return out;
}

// A text with each playlist field element written "{n}" (n its field), so
// that the values the layout caches in the elements do not count.
U16 Shape(const U16& text) {
  U16 out;
  for (size_t i = 0; i < text.size();) {
    if (text[i] == TC_FIELD && i + 7 < text.size() && text[i + 2] == 12) {
      out += u"{" + U16(1, char16_t(u'0' + text[i + 7] / 10)) + U16(1, char16_t(u'0' + text[i + 7] % 10)) + u"}";
      i += text[i + 1] + 6u;
    } else {
      out += text[i++];
    }
  }
  return out;
}

class PlaylistText : public ::testing::Test {
 protected:
  void SetUp() override {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    ASSERT_EQ(mfLoadPlaylistColumns(), 1);
    DOCUMENTSTR* d = &doc_.d;
    ASSERT_TRUE(sampledoc::Build(d));
    // The sample keeps its formats only; the designs and texts take the
    // other pools.
    for (int32_t p = 0; p < DOCPOOL_COUNT; ++p)
      if (!d->pools[p]) d->pools[p] = vpCreatePool(0, 0, 4096, 1024, 1), ownPools_.push_back(p);
    d->documentKind = DOCKIND_LABEL;
    if (d->pageCount < 1) { ASSERT_EQ(mfAddPages(d, 1), 1); }
    set_ = stkNewLayoutSet(nullptr, d, 0);
    ASSERT_NE(set_, nullptr);
    d->layoutSet = set_;
    ASSERT_EQ(stkApplyStockRef(nullptr, set_, designtest::ShippedRef("KV-JC-A4").c_str(), 0, 0), 1);
    ASSERT_GE(stkBlockCount(set_, 0), 2);
    for (int32_t b = 0; b < 2; ++b) {
      BLOCKSTR* block = mfBlock(set_, 0, b);
      block->rows = static_cast<LABELDESIGNSTR*>(vmAlloc(2 * sizeof(LABELDESIGNSTR), 1));
      block->designCount = 2;
      for (int32_t k = 0; k < 2; ++k) mfInitDesignRow(&block->rows[k]);
      const int32_t last = stkDesignPageIndex(set_, b, 1, 6, 0);
      if (last >= d->pageCount) { ASSERT_EQ(mfAddPages(d, last + 1 - d->pageCount), 1); }
    }
    view_.document = d;
    view_.layout = 0, view_.block = 0, view_.design = 1, view_.side = 0;
    // The design shows an audio playlist (kind 2) without a slot of its own.
    Row(1)->playlistFallback = PL_KIND_AUDIO;
  }
  void TearDown() override {
    DOCUMENTSTR* d = &doc_.d;
    for (int32_t p = 0; p < d->pageCount; ++p)
      while (OBJECTSTR* o = d->pages[p].firstObject) {
        objUnlinkFromPage(d, o);
        objFree(d, o);
      }
    for (int32_t b = 0; b < 2; ++b) mfFreeBlockRows(d, mfBlock(set_, 0, b));
    stkFreeLayoutSet(set_);
    for (int32_t p : ownPools_) {
      vpFreePool(d->pools[p]);
      d->pools[p] = nullptr;
    }
  }
  LABELDESIGNSTR* Row(int32_t design, int32_t block = 0) { return &mfBlock(set_, 0, block)->rows[design]; }
  // A playlist object of a design on its front page.
  OBJECTSTR* Add(uint8_t type, int32_t design, int32_t block = 0, bool marked = true) {
    DOCUMENTSTR* d = &doc_.d;
    OBJECTSTR* o = objAllocate(d, type);
    o->x = 600, o->y = 600, o->width = 2400, o->height = 1200;
    o->layout = 0, o->block = block, o->design = design;
    o->designFlags = marked ? 0x2u : 0u;
    if (type == OBJ_TEXTFRAME) {
      auto* f = static_cast<TEXTFRAMESTR*>(o);
      f->store = sampleobjects::NewStore(d, TS_KIND_FRAME, f);
    } else if (type == OBJ_TEXTEFFECT) {
      static_cast<TEXTEFFECTSTR*>(o)->text = sampleobjects::PoolText(d, u"old");
    }
    const int32_t page = stkDesignPageIndex(set_, block, design, 5, 0);
    EXPECT_EQ(objLinkToPage(d, o, nullptr, page, 0), 1);
    return o;
  }
  // The paragraph texts of a frame.
  static std::vector<U16> Paragraphs(const OBJECTSTR* o) {
    std::vector<U16> out;
    const TEXTSTORESTR* s = static_cast<const TEXTFRAMESTR*>(o)->store;
    for (const PARAGRAPHSTR* p = s ? s->first : nullptr; p; p = p->next) out.push_back(Shape(U16(p->text, p->length)));
    return out;
  }
  U16 Expected(uint32_t mask, int32_t kind, int32_t shortCodes) {
    int32_t n = 0;
    char16_t* t = mfBuildPlaylistText(&doc_.d, mask, kind, shortCodes, &n);
    EXPECT_NE(t, nullptr);
    U16 out = t ? U16(t, static_cast<size_t>(n > 0 ? n - 1 : 0)) : U16();
    vmFree(t);
    return out;
  }

  sampledoc::Document doc_;
  std::vector<int32_t> ownPools_;
  LAYOUTSETSTR* set_ = nullptr;
  VIEWSTR view_{};
};

TEST_F(PlaylistText, BuiltTextsHoldTheChosenFieldsAsCodesOrElements) {
  const PLAYLISTCOLSTR* t = mfPlaylistColumnTable(PL_KIND_AUDIO);
  ASSERT_NE(t, nullptr);
  // The fields whose columns the default mask chooses, in template order.
  std::vector<int32_t> chosen;
  for (const PLAYLISTCOLUMNSTR& c : t->columns)
    if (c.bit & t->defaultMask) chosen.push_back(c.field);
  ASSERT_FALSE(chosen.empty());
  int32_t n = 0;
  char16_t* codes = mfBuildPlaylistText(&doc_.d, t->defaultMask, PL_KIND_AUDIO, 1, &n);
  ASSERT_NE(codes, nullptr);
  EXPECT_EQ(U16(codes, size_t(n - 1)), mfPlaylistCodesText(*t, t->defaultMask));
  EXPECT_EQ(codes[n - 1], 0);
  vmFree(codes);
  char16_t* elements = mfBuildPlaylistText(&doc_.d, t->defaultMask, PL_KIND_AUDIO, 0, &n);
  ASSERT_NE(elements, nullptr);
  EXPECT_EQ(FieldElements(elements, n - 1), chosen);
  vmFree(elements);
  // Kinds outside the tables give nothing.
  for (int32_t kind : {-1, 3}) {
    EXPECT_EQ(mfBuildPlaylistText(&doc_.d, 0xFF, kind, 1, &n), nullptr) << kind;
    EXPECT_EQ(n, 0);
  }
}

TEST_F(PlaylistText, ADesignsPlaylistObjectsAndFieldEntriesTakeTheColumns) {
  const PLAYLISTCOLSTR* t = mfPlaylistColumnTable(PL_KIND_AUDIO);
  ASSERT_NE(t, nullptr);
  OBJECTSTR* frame = Add(OBJ_TEXTFRAME, 1);
  OBJECTSTR* effect = Add(OBJ_TEXTEFFECT, 1);
  OBJECTSTR* plain = Add(OBJ_TEXTFRAME, 1, 0, false);
  OBJECTSTR* elsewhere = Add(OBJ_TEXTFRAME, 0);
  const std::vector<U16> plainBefore = Paragraphs(plain), elsewhereBefore = Paragraphs(elsewhere);
  // A playlist field entry of the row (plain text).
  LABELDESIGNSTR* row = Row(1);
  row->fields = static_cast<MFFIELDSTR*>(vmAlloc(sizeof(MFFIELDSTR), 1));
  row->fieldCount = 1;
  row->fields[0] = MFFIELDSTR{MFFIELD_SHOWN | MFFIELD_PLAYLIST, MFKIND_PLAIN, 0, 0, -1, nullptr, nullptr, nullptr};

  // No columns kept for the kind: the kind's default.
  EXPECT_EQ(mfSetDesignPlaylistFields(set_, &doc_.d, &view_, 0, 0), 1);
  EXPECT_EQ(static_cast<uint32_t>(row->columnSets[PL_KIND_AUDIO]), t->defaultMask);
  EXPECT_EQ(row->playlistKindApplied, PL_KIND_AUDIO);
  // The frame: one paragraph with the fields as elements, then an empty one.
  EXPECT_EQ(Paragraphs(frame), (std::vector<U16>{Shape(Expected(t->defaultMask, PL_KIND_AUDIO, 0)), U16()}));
  EXPECT_EQ(U16(static_cast<TEXTEFFECTSTR*>(effect)->text), Expected(t->defaultMask, PL_KIND_AUDIO, 1));
  EXPECT_EQ(U16(static_cast<const char16_t*>(row->fields[0].value)), Expected(t->defaultMask, PL_KIND_AUDIO, 1));
  // Objects without the mark and other designs' objects are left alone.
  EXPECT_EQ(Paragraphs(plain), plainBefore);
  EXPECT_EQ(Paragraphs(elsewhere), elsewhereBefore);

  // The same columns again change nothing.
  EXPECT_EQ(mfSetDesignPlaylistFields(set_, &doc_.d, &view_, static_cast<int32_t>(t->defaultMask), 0), 0);
  // One column less: every text follows.
  const uint32_t fewer = t->defaultMask ^ t->columns.front().bit;
  ASSERT_NE(fewer, t->defaultMask);
  EXPECT_EQ(mfSetDesignPlaylistFields(set_, &doc_.d, &view_, static_cast<int32_t>(fewer), 0), 1);
  EXPECT_EQ(static_cast<uint32_t>(row->columnSets[PL_KIND_AUDIO]), fewer);
  EXPECT_EQ(Paragraphs(frame), (std::vector<U16>{Shape(Expected(fewer, PL_KIND_AUDIO, 0)), U16()}));
  EXPECT_EQ(U16(static_cast<TEXTEFFECTSTR*>(effect)->text), Expected(fewer, PL_KIND_AUDIO, 1));
  EXPECT_EQ(U16(static_cast<const char16_t*>(row->fields[0].value)), Expected(fewer, PL_KIND_AUDIO, 1));
}

TEST_F(PlaylistText, KindNoneSplitsTheInstructionsIntoParagraphs) {
  Row(1)->playlistFallback = 0;
  OBJECTSTR* frame = Add(OBJ_TEXTFRAME, 1);
  const PLAYLISTCOLSTR* t = mfPlaylistColumnTable(0);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(mfSetDesignPlaylistFields(set_, &doc_.d, &view_, 0, 0), 1);
  std::vector<U16> lines;
  for (size_t start = 0;;) {
    const size_t at = t->text.find(u'\n', start);
    lines.push_back(t->text.substr(start, at == U16::npos ? U16::npos : at - start));
    if (at == U16::npos) break;
    start = at + 1;
  }
  lines.push_back(U16());
  EXPECT_EQ(Paragraphs(frame), lines);
}

TEST_F(PlaylistText, LinkedBlocksFollowOnlyWhenTheyLastShowedAnotherKind) {
  OBJECTSTR* own = Add(OBJ_TEXTEFFECT, 1, 0);
  OBJECTSTR* other = Add(OBJ_TEXTEFFECT, 1, 1);
  const PLAYLISTCOLSTR* t = mfPlaylistColumnTable(PL_KIND_AUDIO);
  ASSERT_NE(t, nullptr);
  const uint32_t first = t->columns.front().bit;
  struct Case {
    const char* what;
    int32_t linked;
    int32_t otherKind;      // the kind block 1's design last showed
    int32_t otherColumns;   // its columns for the audio kind
    U16 otherText;          // its text effect afterwards
  } cases[] = {
      {"not linked", 0, PL_KIND_DATA, 0, u"old"},
      {"linked, same kind", 1, PL_KIND_AUDIO, 0, u"old"},
      {"linked, another kind: the kind's default", 1, PL_KIND_DATA, 0, Expected(t->defaultMask, PL_KIND_AUDIO, 1)},
      {"linked, another kind: its own columns", 1, PL_KIND_NONE, static_cast<int32_t>(first),
       Expected(first, PL_KIND_AUDIO, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    set_->linked = c.linked;
    Row(1)->columnSets[PL_KIND_AUDIO] = 0;
    Row(1)->playlistKindApplied = 0;
    Row(1, 1)->playlistKindApplied = c.otherKind;
    Row(1, 1)->columnSets[PL_KIND_AUDIO] = c.otherColumns;
    for (OBJECTSTR* o : {own, other}) {
      auto* e = static_cast<TEXTEFFECTSTR*>(o);
      vmFree(e->text);
      e->text = sampleobjects::PoolText(&doc_.d, u"old");
    }
    EXPECT_EQ(mfSetDesignPlaylistFields(set_, &doc_.d, &view_, static_cast<int32_t>(t->defaultMask), 0), 1);
    EXPECT_EQ(U16(static_cast<TEXTEFFECTSTR*>(own)->text), Expected(t->defaultMask, PL_KIND_AUDIO, 1));
    EXPECT_EQ(U16(static_cast<TEXTEFFECTSTR*>(other)->text), c.otherText);
  }
  set_->linked = 0;
}

// Binding the current design to a playlist: the row of the view's design
// in the view's block, and with linked blocks the same row of every block;
// the answer says whether the linked blocks were bound too.
TEST_F(PlaylistText, ADesignIsBoundToAPlaylistOnItsBlockOrEveryLinkedBlock) {
  struct Case {
    const char* what;
    int32_t linked, block, design, index;
    int32_t before;      // every row's playlist beforehand
    int32_t answer;
    int32_t rows[2][2];  // playlist of [block][design] afterwards
  } cases[] = {
      {"not linked: the current row alone", 0, 1, 1, 3, -1, 0, {{-1, -1}, {-1, 3}}},
      {"linked: that row on every block", 1, 0, 1, 2, -1, 1, {{-1, 2}, {-1, 2}}},
      {"linked, the other design", 1, 1, 0, 4, -1, 1, {{4, -1}, {4, -1}}},
      {"a negative index unbinds", 1, 0, 1, -7, 6, 1, {{6, -1}, {6, -1}}},
      {"not linked, unbinding", 0, 0, 0, -1, 6, 0, {{-1, 6}, {6, 6}}},
      {"no such design: nothing bound", 1, 0, 2, 5, -1, 0, {{-1, -1}, {-1, -1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int32_t b = 0; b < 2; ++b)
      for (int32_t k = 0; k < 2; ++k) Row(k, b)->playlist = c.before;
    set_->linked = c.linked;
    view_.block = c.block, view_.design = c.design;
    EXPECT_EQ(mfSetDesignPlaylist(&view_, set_, c.index), c.answer);
    for (int32_t b = 0; b < 2; ++b)
      for (int32_t k = 0; k < 2; ++k) EXPECT_EQ(Row(k, b)->playlist, c.rows[b][k]) << "block " << b << " design " << k;
  }
  set_->linked = 0;
  view_.block = 0, view_.design = 1;
}

TEST_F(PlaylistText, FreePlaylistIdIsTheLowestUnusedFromOne) {
  DOCUMENTSTR* d = &doc_.d;
  BLOCKSTR* block = mfBlock(set_, 0, 0);
  // Rows using 1, 2 and 4 (two more rows than the fixture's).
  LABELDESIGNSTR* rows = static_cast<LABELDESIGNSTR*>(vmAlloc(4 * sizeof(LABELDESIGNSTR), 1));
  for (int32_t k = 0; k < 4; ++k) mfInitDesignRow(&rows[k]);
  mfFreeBlockRows(d, block);
  block->rows = rows;
  block->designCount = 4;
  const int32_t used[] = {1, 2, 4, -1};
  for (int32_t k = 0; k < 4; ++k) rows[k].playlist = used[k];
  ASSERT_EQ(d->playlistCount, 0);
  // No table yet: it grows to hold id 3.
  EXPECT_EQ(mfFreePlaylistId(&view_, set_), 3);
  EXPECT_EQ(d->playlistCount, 4);
  for (int32_t k = 0; k < 4; ++k) EXPECT_EQ(d->playlists[k].sections, nullptr) << k;
  // A slot inside the table is emptied for the design.
  int32_t count = 0;
  d->playlists[3].sections = plLoadFieldDefinitions(d, d->pools[DOCPOOL_MAIN], PL_KIND_AUDIO, &count);
  d->playlists[3].sectionCount = count;
  ASSERT_NE(d->playlists[3].sections, nullptr);
  EXPECT_EQ(mfFreePlaylistId(&view_, set_), 3);
  EXPECT_EQ(d->playlistCount, 4);
  EXPECT_EQ(d->playlists[3].sections, nullptr);
  // Design 3 takes a new playlist of the audio kind; the next free id is 5.
  view_.design = 3;
  rows[3].playlistFallback = PL_KIND_AUDIO;
  EXPECT_EQ(mfNewDesignPlaylist(&view_, 1), 1);
  EXPECT_EQ(rows[3].playlist, 3);
  ASSERT_NE(d->playlists[3].sections, nullptr);
  EXPECT_EQ(plDocumentPlaylistKind(d, 3), PL_KIND_AUDIO);
  EXPECT_EQ(mfFreePlaylistId(&view_, set_), 5);
  plFreePlaylistArray(d->playlists, d->playlistCount);
  d->playlists = nullptr;
  d->playlistCount = 0;
}

}  // namespace
