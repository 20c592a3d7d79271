// Playlist fields in designs on the sample project: each object kind with
// playlist fields switched to values and back to codes, the switch undone
// and redone through the document's undo store (the saved bytes of each
// state compared), repetition of track rows, the update nesting, and a
// stored playlist undone with its switch.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <chrono>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "canvas/objects.h"
#include "canvas/objtypes.h"
#include "data/playlist.h"
#include "doc/designrows.h"
#include "doc/document.h"
#include "doc/layoutset.h"
#include "doc/objects.h"
#include "doc/objtypes.h"
#include "doc/pages.h"
#include "doc/services.h"
#include "doc/tablegrid.h"
#include "doc/textstore.h"
#include "doc/view.h"
#include "gxmemman/pool.h"
#include "gxmemman/strings.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "store/fmtrecords.h"
#include "edit/playlistshow.h"
#include "data/plfile.h"
#include "edit/plload.h"
#include "store/tests/playlistdoc.h"
#include "edit/undo.h"
#include "text/charfmt.h"
#include "text/layout.h"
#include "text/tablegrid.h"
#include "text/textstore.h"
#include "windows/docio.h"
#include "windows/docstore.h"

extern const GXRESTABLE gxres_kvl;

namespace {

using namespace playlistdoc;

Lines ReadString(const char16_t* s) {
  U16 line;
  for (; s && *s; ++s) {
    if (*s == 1 && s[1] == u'+') {
      line += u"{" + kvos::ToUtf16(std::to_string(int(s[2]) - 32)) + u"}";
      s += 3;
    } else {
      line += *s == 5 ? u'|' : *s;
    }
  }
  return {line};
}
Lines ReadGrid(const TABLEGRIDSTR* g) {
  Lines out;
  for (int32_t r = 0; g && r < g->rows; ++r) {
    U16 row;
    for (int32_t c = 0; c < g->rowArray[r].cellCount; ++c) {
      const auto* s = static_cast<const TEXTSTORESTR*>(g->rowArray[r].firstCell[c].content);
      if (c) row += u" / ";
      for (const U16& l : Read(s ? s->first : nullptr)) row += l;
    }
    out.push_back(row);
  }
  return out;
}

// Two saved files compared byte for byte; a difference is reported by its
// first offset, not by the whole of both files.
::testing::AssertionResult SameBytes(const std::string& a, const std::string& b) {
  if (a == b) return ::testing::AssertionSuccess();
  size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  return ::testing::AssertionFailure() << "sizes " << a.size() << " and " << b.size()
                                       << ", first difference at byte " << i;
}

const U16 kTitle = TitleLine();
const U16 kTrack = TrackLine();

class PlaylistShow : public ::testing::Test {
 protected:
  void SetUp() override {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    gxScriptClear();
    gxClearUndo(nullptr);
    dir_ = kvtest::NewTempDir("plshow");
    const std::string sample = kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd");
    ASSERT_FALSE(sample.empty());
    const std::string path = dir_ + "/summer.kvd";
    ASSERT_TRUE(kvtest::WriteFile(path, sample));
    view_ = winLoadDocument(kvos::ToUtf16(path).c_str());
    ASSERT_NE(view_, nullptr);
    doc_ = view_->document;
    ASSERT_NE(doc_->layoutSet, nullptr);
    // The first design row shows the document's one playlist.
    row_ = FirstRow(doc_, &block_);
    ASSERT_NE(row_, nullptr);
    AddPlaylist(doc_);
    row_->playlist = 0;
    doc_->showPlaylistValues = 0;
  }
  void TearDown() override {
    gxClearUndo(nullptr);
    if (view_) winFreeLoadedDocument(view_);
  }

  GXPOOL* Pool() { return doc_->pools[DOCPOOL_MAIN]; }

  TEXTFRAMESTR* Frame(const Lines& lines) { return playlistdoc::Frame(doc_, lines); }
  TEXTSTORESTR* NewStore(int32_t kind, void* owner, const Lines& lines) {
    return playlistdoc::NewStore(doc_, kind, owner, lines);
  }
  // An object of the design row on page 0, in front.
  OBJECTSTR* Place(OBJECTSTR* o) {
    o->x = 1200;
    o->y = 1200;
    o->width = 3600;
    o->height = 2400;
    Bind(o);
    EXPECT_EQ(objLinkToPage(doc_, o, nullptr, 0, 0), 1);
    return o;
  }
  void Bind(OBJECTSTR* o) {
    o->layout = 0;
    o->block = block_;
    o->design = 0;
  }
  // A table of text cells, one line of text each.
  TABLEOBJSTR* Table(const std::vector<Lines>& rows) {
    auto* t = static_cast<TABLEOBJSTR*>(objAllocate(doc_, OBJ_TABLE));
    int32_t cells = 0;
    for (const Lines& r : rows) cells += int32_t(r.size());
    t->grid = txtAllocTableGrid(doc_, int32_t(rows.size()), cells);
    t->grid->ownerKind = TG_OWNER_TABLE;
    t->grid->owner = t;
    t->grid->width = 3600;
    for (size_t r = 0; r < rows.size(); ++r) t->grid->rowArray[r].cellCount = int16_t(rows[r].size());
    docLinkTableRows(t->grid);
    int32_t k = 0;
    for (const Lines& r : rows) {
      for (size_t c = 0; c < r.size(); ++c, ++k) {
        TABLECELLSTR& cell = t->grid->cellArray[k];
        cell.width = int16_t(3600 / r.size());
        cell.x = int16_t(c * cell.width);
        cell.flags = TCF_STORE;
        cell.content = NewStore(TS_KIND_CELL, t->grid, {r[c]});
      }
    }
    return t;
  }
  char16_t* PoolText(const U16& s) { return gxCloneString(Pool(), s.c_str()); }

  // A frame, a table, a text effect and a circular text with playlist
  // fields, laid out as the designer leaves them.
  void PlaceEveryKind() {
    OBJECTSTR* frame = Place(Frame({kTitle, kTrack, u"End"}));
    OBJECTSTR* table = Place(Table({{u"Album " + Field(3)}, {Field(12), Field(9)}}));
    auto* e = static_cast<TEXTEFFECTSTR*>(objAllocate(doc_, OBJ_TEXTEFFECT));
    e->text = PoolText(u"T:" + Code(12));
    Place(e);
    auto* c = static_cast<CIRCTEXTSTR*>(objAllocate(doc_, OBJ_CIRCTEXT));
    c->text = PoolText(u"By " + Code(4));
    Place(c);
    ASSERT_EQ(txtReformatDocument(doc_, view_), 1);
    // The frame and the table were built by hand (the table's height set,
    // their texts laid out before their fields showed their names): laid
    // out from the top until they settle, as a switch lays out what it
    // changes.
    for (int i = 0; i < 2; ++i) {
      txtReformatFrame(view_, frame, 1);
      txtReformatObject(view_, table, 1 | 4);
      objRelayout(doc_, table, -1, 1, 1, 1, 1);
    }
  }

  // The document as the store writes it, everything laid out first.
  std::string Saved() {
    txtFlushReformatQueue(doc_, view_);
    const std::string out = dir_ + "/state" + std::to_string(saves_++) + ".kvd";
    EXPECT_EQ(docSaveFile(nullptr, doc_, doc_->layoutSet, kvos::ToUtf16(out).c_str(), 0, nullptr, 0), 1);
    return kvtest::ReadFile(out);
  }

  VIEWSTR* view_ = nullptr;
  DOCUMENTSTR* doc_ = nullptr;
  LABELDESIGNSTR* row_ = nullptr;
  int32_t block_ = 0;
  std::string dir_;
  int saves_ = 0;
};

}  // namespace

// Each holder kind: values shown (rows repeated), codes shown again exactly
// as they were, then the step undone (values back) and redone (codes).
TEST_F(PlaylistShow, EachObjectKindSwitchesBetweenValuesAndCodesAndReplays) {
  struct Case {
    const char* name;
    std::function<OBJECTSTR*()> make;
    std::function<Lines(OBJECTSTR*)> read;
    Lines codes, values;
  };
  auto frameText = [](OBJECTSTR* o) { return Read(static_cast<TEXTFRAMESTR*>(o)->store->first); };
  const std::vector<Case> cases = {
      {"frame: header line and a track block",
       [&] { return Frame({kTitle, kTrack, u"End"}); }, frameText,
       {u"Title: {3}", u"{0}. {12} ({9})", u"End"},
       {u"Title: Blue Album", u"1. One (3:01)", u"2. Two (2:02)", u"3. Three (4:03)", u"End"}},
      {"frame: rows inside one paragraph, the last separator dropped",
       [&] { return Frame({Field(12, 1) + u", "}); }, frameText,
       {u"{12}, "},
       {u"One, |Two, |Three"}},
      {"frame: without playlist fields it stays as it is",
       [&] { return Frame({u"Plain"}); }, frameText,
       {u"Plain"}, {u"Plain"}},
      {"table: a header row and a track row that grows",
       [&] { return Table({{u"Album " + Field(3)}, {Field(12), Field(9)}}); },
       [](OBJECTSTR* o) { return ReadGrid(static_cast<TABLEOBJSTR*>(o)->grid); },
       {u"Album {3}", u"{12} / {9}"},
       {u"Album Blue Album", u"One / 3:01", u"Two / 2:02", u"Three / 4:03"}},
      {"text effect: one line per track",
       [&] {
         auto* e = static_cast<TEXTEFFECTSTR*>(objAllocate(doc_, OBJ_TEXTEFFECT));
         e->text = PoolText(u"T:" + Code(12));
         return e;
       },
       [](OBJECTSTR* o) { return ReadString(static_cast<TEXTEFFECTSTR*>(o)->text); },
       {u"T:{12}"}, {u"T:One|T:Two|T:Three"}},
      {"circular text: a header value",
       [&] {
         auto* c = static_cast<CIRCTEXTSTR*>(objAllocate(doc_, OBJ_CIRCTEXT));
         c->text = PoolText(u"By " + Code(4));
         return c;
       },
       [](OBJECTSTR* o) { return ReadString(static_cast<CIRCTEXTSTR*>(o)->text); },
       {u"By {4}"}, {u"By The Artist"}},
      {"group: its member frame",
       [&] {
         auto* g = static_cast<GROUPSTR*>(objAllocate(doc_, OBJ_GROUP));
         TEXTFRAMESTR* f = Frame({kTitle});
         f->flags = OF_GROUP_MEMBER;
         f->previous = g;
         Bind(f);
         g->firstMember = f;
         g->memberCount = 1;
         return g;
       },
       [](OBJECTSTR* o) {
         return Read(static_cast<TEXTFRAMESTR*>(static_cast<GROUPSTR*>(o)->firstMember)->store->first);
       },
       {u"Title: {3}"}, {u"Title: Blue Album"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gxClearUndo(nullptr);
    doc_->showPlaylistValues = 0;
    OBJECTSTR* o = Place(c.make());
    ASSERT_EQ(c.read(o), c.codes);
    ASSERT_EQ(plShowPlaylistFields(view_, 0, nullptr), 1);
    EXPECT_EQ(c.read(o), c.values);
    EXPECT_EQ(doc_->showPlaylistValues, 1);
    ASSERT_EQ(plShowPlaylistFields(view_, 1, nullptr), 1);
    EXPECT_EQ(c.read(o), c.codes);
    EXPECT_EQ(doc_->showPlaylistValues, 0);
    // The newest step is the switch to codes: undo shows the values again,
    // redo the codes.
    int32_t kind = -1;
    ASSERT_NE(docNewestUndo(&kind), nullptr);
    EXPECT_EQ(kind, PL_UNDO_EDIT);
    ASSERT_EQ(gxUndo(nullptr), 1);
    EXPECT_EQ(c.read(o), c.values);
    EXPECT_EQ(doc_->showPlaylistValues, 1);
    ASSERT_NE(docNewestUndo(&kind), nullptr);
    EXPECT_EQ(kind, PL_REDO_EDIT);
    ASSERT_EQ(gxUndo(nullptr), 1);
    EXPECT_EQ(c.read(o), c.codes);
    EXPECT_EQ(doc_->showPlaylistValues, 0);
  }
}

// The switch as one step of the document's undo: after the switch, its
// undo and its redo, saving gives the bytes of the state each claims.
TEST_F(PlaylistShow, UndoAndRedoOfTheSwitchGiveTheSavedBytesOfEachState) {
  PlaceEveryKind();
  Saved();  // the first save settles what loading and placing left open
  const std::string codes = Saved();
  ASSERT_TRUE(SameBytes(Saved(), codes)) << "saving twice must give the same bytes";

  ASSERT_EQ(plShowPlaylistFields(view_, 0, nullptr), 1);
  const std::string values = Saved();
  ASSERT_FALSE(SameBytes(values, codes));
  ASSERT_EQ(gxUndo(nullptr), 1);
  EXPECT_TRUE(SameBytes(Saved(), codes)) << "undo";
  ASSERT_EQ(gxUndo(nullptr), 1);
  EXPECT_TRUE(SameBytes(Saved(), values)) << "redo";
  ASSERT_EQ(gxUndo(nullptr), 1);
  EXPECT_TRUE(SameBytes(Saved(), codes)) << "undo again";

  // From values back to codes with a step of its own.
  ASSERT_EQ(gxUndo(nullptr), 1);
  ASSERT_TRUE(SameBytes(Saved(), values));
  ASSERT_EQ(plShowPlaylistFields(view_, 1, nullptr), 1);
  EXPECT_TRUE(SameBytes(Saved(), codes)) << "codes shown again";
  ASSERT_EQ(gxUndo(nullptr), 1);
  EXPECT_TRUE(SameBytes(Saved(), values)) << "undo of the switch to codes";
  ASSERT_EQ(gxUndo(nullptr), 1);
  EXPECT_TRUE(SameBytes(Saved(), codes)) << "its redo";
}

// The codes shown again take the formats the user gave the values: what
// every line of the values agrees on (a left indent, the letter spacing of
// their default character formats) goes to every paragraph of the code
// form, what the lines differ in (their alignment, the size of their
// characters) stays as each code paragraph had it. The values' empty end
// paragraph takes no part. The formats the code paragraphs end with, as
// the store writes them, against bytes written out by hand.
TEST_F(PlaylistShow, CodesShownAgainTakeTheFormatsTheValuesAgreeOn) {
  auto charFormat = [&](uint8_t spacing, uint16_t size) {
    const CHARFMTSTR c{0, 0, static_cast<int16_t>(size), 0, 0, 0, 80, 0, spacing, 50, 60, 0, 0};
    return txtAddCharFormat(doc_, &c, -1);
  };
  auto paraFormat = [&](uint16_t align, int16_t left, int32_t chars) {
    const PARAFMTSTR f{align, 0, 0, {left, 0, 0, 0, 0, 100}, 0, static_cast<uint16_t>(chars), 0, 0, 0, 0};
    return docInternParaFormat(doc_, &f, -1);
  };
  // The code form: a centred title of 14 points and left-aligned track
  // lines of 12 points, their letters spaced normally (50).
  const int32_t titleCode = paraFormat(1, 0, charFormat(50, 280));
  const int32_t trackCode = paraFormat(0, 0, charFormat(50, 240));
  ASSERT_GE(titleCode, 0);
  ASSERT_GE(trackCode, 0);
  TEXTFRAMESTR* f = static_cast<TEXTFRAMESTR*>(Place(Frame({kTitle, kTrack, u""})));
  PARAGRAPHSTR* p = f->store->first;
  p->paraFormat = uint16_t(titleCode);
  p->next->paraFormat = p->next->next->paraFormat = uint16_t(trackCode);

  // The values given a left indent of half an inch and wider letter
  // spacing (55), the title right-aligned at 18 points, the tracks at 10.
  ASSERT_EQ(plShowPlaylistFields(view_, 0, nullptr), 1);
  const int32_t titleValue = paraFormat(2, 600, charFormat(55, 360));
  const int32_t trackValue = paraFormat(0, 600, charFormat(55, 200));
  ASSERT_GE(titleValue, 0);
  ASSERT_GE(trackValue, 0);
  int32_t lines = 0;
  for (PARAGRAPHSTR* v = f->store->first; v && v->next; v = v->next, ++lines)
    v->paraFormat = uint16_t(v == f->store->first ? titleValue : trackValue);
  ASSERT_EQ(lines, 4);  // the title and three tracks, then the end paragraph

  ASSERT_EQ(plShowPlaylistFields(view_, 1, nullptr), 1);
  const Lines codes = Read(f->store->first);
  ASSERT_EQ(codes, (Lines{u"Title: {3}", u"{0}. {12} ({9})", u""}));
  std::vector<int32_t> formats;
  for (PARAGRAPHSTR* c = f->store->first; c; c = c->next) formats.push_back(c->paraFormat);
  ASSERT_EQ(formats.size(), 3u);
  EXPECT_EQ(formats[1], formats[2]) << "the end paragraph takes what the track line takes";

  auto written = [&](auto writer) {
    GXFILE mem = gxOpen(nullptr, "wm");
    writer(doc_, mem);
    const int32_t n = gxTell(mem);
    gxSeek(mem, 0, 0);
    std::string bytes(size_t(n > 0 ? n : 0), '\0');
    if (n > 0) gxRead(bytes.data(), 1, uint32_t(n), mem);
    gxClose(mem);
    return bytes;
  };
  const std::string paraTable = written(docWriteParaFormatRecord);
  const std::string charTable = written(docWriteCharFormatRecord);
  auto entry = [](const std::string& table, int32_t index, size_t size) {
    return index >= 0 && (size_t(index) + 1) * size <= table.size() ? table.substr(size_t(index) * size, size)
                                                                     : std::string();
  };
  auto bytes = [](std::initializer_list<int> list) {
    std::string out;
    for (int b : list) out += char(b);
    return out;
  };
  struct Case {
    const char* name;
    int32_t paragraph;
    int align;
    int size;  // 1/1200 inch: 280 is 14 points
  } cases[] = {{"title", formats[0], 1, 280}, {"track", formats[1], 0, 240}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string para = entry(paraTable, c.paragraph, 28);
    ASSERT_EQ(para.size(), 28u);
    const int chars = uint8_t(para[18]) | uint8_t(para[19]) << 8;
    // flags, mixed, value; left indent 600, right, first, before, after,
    // spacing 100; style; the character format; tabs, bullet, further,
    // border.
    EXPECT_EQ(para, bytes({c.align, 0, 0, 0, 0x58, 0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0x64, 0, 0, 0, chars & 0xFF, chars >> 8,
                           0, 0, 0, 0, 0, 0, 0, 0}));
    // style, font, the code paragraph's own size, value, attributes,
    // mixed, small capitals 80, colour, spacing 55, pitch, size
    // percentage, offset, free mark.
    EXPECT_EQ(entry(charTable, chars, 18),
              bytes({0, 0, 0, 0, c.size & 0xFF, c.size >> 8, 0, 0, 0, 0, 0, 80, 0, 55, 50, 60, 0, 0}));
  }
}

// A document whose objects hold no playlist field still switches: the
// display goes to codes and back to values, as its Display Playlist item
// says, and undo takes each switch back.
TEST_F(PlaylistShow, ADocumentWithoutPlaylistFieldsSwitchesBothWays) {
  Place(Frame({u"No fields here"}));
  doc_->showPlaylistValues = 1;
  ASSERT_EQ(plShowPlaylistFields(view_, 1, nullptr), 1);
  EXPECT_EQ(doc_->showPlaylistValues, 0);
  ASSERT_EQ(plShowPlaylistFields(view_, 0, nullptr), 1);
  EXPECT_EQ(doc_->showPlaylistValues, 1);
  ASSERT_EQ(gxUndo(nullptr), 1);
  EXPECT_EQ(doc_->showPlaylistValues, 0);
}

// Values shown again after the playlist changed: the text starts from its
// saved code form, not from the values it showed; undo gives the values
// back.
TEST_F(PlaylistShow, ValuesShownAgainStartFromTheCodeForm) {
  TEXTFRAMESTR* f = static_cast<TEXTFRAMESTR*>(Place(Frame({kTitle, kTrack})));
  ASSERT_EQ(plShowPlaylistFields(view_, 0, nullptr), 1);
  const Lines first = Read(f->store->first);
  PLSECTIONSTR* table = plFirstNonEmptySection(doc_->playlists[0].sections, doc_->playlists[0].sectionCount);
  ASSERT_NE(table, nullptr);
  table->rowCount = 1;  // the playlist now holds one track
  plSetSectionValue(Pool(), plFindSection(doc_->playlists[0].sections, doc_->playlists[0].sectionCount, 3),
                    u"Green");
  ASSERT_EQ(plShowPlaylistFields(view_, 0, nullptr), 1);
  EXPECT_EQ(Read(f->store->first), (Lines{u"Title: Green", u"1. One (3:01)"}));
  ASSERT_EQ(gxUndo(nullptr), 1);
  EXPECT_EQ(Read(f->store->first), first);
  ASSERT_EQ(plShowPlaylistFields(view_, 1, nullptr), 1);
  EXPECT_EQ(Read(f->store->first), (Lines{u"Title: {3}", u"{0}. {12} ({9})"}));
}

// An empty table empties the track block; a design row without a playlist
// shows the sample playlist's header values and keeps its track fields.
TEST_F(PlaylistShow, EmptyTablesAndTheSamplePlaylist) {
  TEXTFRAMESTR* f = static_cast<TEXTFRAMESTR*>(Place(Frame({kTitle, kTrack, u"End"})));
  PLSECTIONSTR* table = plFirstNonEmptySection(doc_->playlists[0].sections, doc_->playlists[0].sectionCount);
  const int32_t rows = table->rowCount;
  table->rowCount = 0;
  ASSERT_EQ(plShowPlaylistFields(view_, 0, nullptr), 1);
  EXPECT_EQ(Read(f->store->first), (Lines{u"Title: Blue Album", u"", u"End"}));
  ASSERT_EQ(plShowPlaylistFields(view_, 1, nullptr), 1);
  table->rowCount = rows;
  row_->playlist = -1;
  int32_t n = 0;
  PLSECTIONSTR* sample = plGetDocumentPlaylist(doc_, -1, &n);
  ASSERT_NE(sample, nullptr);
  const PLSECTIONSTR* title = plFindSection(sample, n, 3);
  ASSERT_NE(title, nullptr);
  ASSERT_EQ(plShowPlaylistFields(view_, 0, nullptr), 1);
  const Lines shown = Read(f->store->first);
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0], u"Title: " + U16(title->value));
  EXPECT_EQ(shown[1], u"");  // the row number resolves, the table is missing: no rows
}

// A stored playlist undone with the switch that showed it: the document's
// playlists and the row's binding come back with the codes, and return
// with the values on redo.
TEST_F(PlaylistShow, AStoredPlaylistIsUndoneWithItsSwitch) {
  TEXTFRAMESTR* f = static_cast<TEXTFRAMESTR*>(Place(Frame({kTitle})));
  PLAYLISTSTR red{};
  plSetSectionValue(Pool(), plFindOrAddSection(Pool(), &red.sections, &red.sectionCount, 3, 0), u"Red Album");
  PLEDITSTR* record = nullptr;
  view_->layout = 0;  // the row is the view's current one
  view_->block = block_;
  view_->design = 0;
  const int32_t index = plStoreDocumentPlaylist(view_, &red, -1, 0, row_->playlist, 0, &record);
  ASSERT_EQ(index, 1);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(red.sections, nullptr) << "the sections were taken over";
  row_->playlist = index;
  ASSERT_EQ(plShowPlaylistFields(view_, 0, record), 1);
  EXPECT_EQ(Read(f->store->first), (Lines{u"Title: Red Album"}));
  ASSERT_EQ(gxUndo(nullptr), 1);
  EXPECT_EQ(Read(f->store->first), (Lines{u"Title: {3}"}));
  EXPECT_EQ(doc_->playlistCount, 1);
  EXPECT_EQ(row_->playlist, 0);
  ASSERT_EQ(gxUndo(nullptr), 1);
  EXPECT_EQ(Read(f->store->first), (Lines{u"Title: Red Album"}));
  EXPECT_EQ(doc_->playlistCount, 2);
  EXPECT_EQ(row_->playlist, 1);
}

// The store's undo gives the bound row back the flag word it had: the
// binding clears the playlist-changed bit, the undo restores the bit the
// row held before (set or not) and the redo clears it again.
TEST_F(PlaylistShow, AStoredPlaylistUndoneRestoresTheRowFlags) {
  Place(Frame({kTitle}));
  view_->layout = 0;
  view_->block = block_;
  view_->design = 0;
  for (const uint16_t flags : {uint16_t(0x0002), uint16_t(0x0006), uint16_t(0x0004), uint16_t(0x0000)}) {
    row_->flags = flags;
    row_->columnSets[2] = 0;
    row_->playlistKindApplied = 0;
    const int32_t previous = row_->playlist;
    const int32_t count = doc_->playlistCount;
    PLAYLISTSTR red{};
    plSetSectionValue(Pool(), plFindOrAddSection(Pool(), &red.sections, &red.sectionCount, 3, 0), u"Red Album");
    PLEDITSTR* record = nullptr;
    const int32_t index = plStoreDocumentPlaylist(view_, &red, -1, 0, previous, 0, &record);
    ASSERT_GE(index, 0);
    ASSERT_NE(record, nullptr);
    // Bound as an import binds: the row's playlist-changed bit cleared and
    // the audio columns set.
    row_->playlist = index;
    row_->flags = static_cast<uint16_t>(row_->flags & ~0x0004u);
    row_->columnSets[2] = 0x36;
    row_->playlistKindApplied = 2;
    ASSERT_EQ(plShowPlaylistFields(view_, 0, record), 1);
    ASSERT_EQ(gxUndo(nullptr), 1);
    EXPECT_EQ(row_->flags, flags) << "undone, the row has the flags of before";
    EXPECT_EQ(row_->columnSets[2], 0);
    EXPECT_EQ(row_->playlistKindApplied, 0);
    EXPECT_EQ(row_->playlist, previous);
    EXPECT_EQ(doc_->playlistCount, count);
    ASSERT_EQ(gxUndo(nullptr), 1);
    EXPECT_EQ(row_->flags, flags & ~0x0004u) << "redone, the row is bound again";
    EXPECT_EQ(row_->columnSets[2], 0x36);
    EXPECT_EQ(row_->playlistKindApplied, 2);
    EXPECT_EQ(row_->playlist, index);
  }
}

// Rows of every layout that showed the playlist a label showed are bound
// with it to the one stored (an import reaching every label type), those
// showing another keep theirs; rows without a playlist all share the
// sample, whatever negative index they hold. Undo gives each row back what
// it showed and redo binds them again.
TEST_F(PlaylistShow, RowsSharingAPlaylistAreBoundTogetherAndUndoneTogether) {
  std::vector<LABELDESIGNSTR*> rows;
  LAYOUTSETSTR* set = doc_->layoutSet;
  for (int32_t l = 0; l < set->layoutCount; ++l)
    for (int32_t b = 0; set->blocks[l] && b < LAYOUT_MAX_BLOCKS; ++b)
      for (int32_t k = 0; set->blocks[l][b].rows && k < set->blocks[l][b].designCount; ++k)
        if (&set->blocks[l][b].rows[k] != row_) rows.push_back(&set->blocks[l][b].rows[k]);
  ASSERT_GE(rows.size(), 2u) << "the fixture has labels besides the first";
  struct Case {
    int32_t shown, sharing, other;
  };
  for (const Case c : {Case{0, 0, 7}, Case{-1, -2, 0}}) {
    SCOPED_TRACE(c.shown);
    view_->layout = 0;
    view_->block = block_;
    view_->design = 0;
    row_->playlist = c.shown;
    for (size_t i = 0; i < rows.size(); ++i) rows[i]->playlist = i % 2 ? c.other : c.sharing;
    PLAYLISTSTR red{};
    plSetSectionValue(Pool(), plFindOrAddSection(Pool(), &red.sections, &red.sectionCount, 3, 0), u"Red Album");
    PLEDITSTR* record = nullptr;
    const int32_t index = plStoreDocumentPlaylist(view_, &red, -1, 0, c.shown, 0, &record);
    ASSERT_GE(index, 1);
    ASSERT_NE(record, nullptr);
    row_->playlist = index;
    EXPECT_EQ(plBindRowsSharing(doc_, c.shown, index, record), static_cast<int32_t>((rows.size() + 1) / 2));
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i]->playlist, i % 2 ? c.other : index) << i;
    ASSERT_EQ(plShowPlaylistFields(view_, 0, record), 1);
    ASSERT_EQ(gxUndo(nullptr), 1);
    EXPECT_EQ(row_->playlist, c.shown);
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i]->playlist, i % 2 ? c.other : c.sharing) << i;
    ASSERT_EQ(gxUndo(nullptr), 1);
    EXPECT_EQ(row_->playlist, index);
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i]->playlist, i % 2 ? c.other : index) << i;
    gxClearUndo(nullptr);
  }
}

// A playlist file that cannot be read leaves the document as it was: the
// design rows keep the playlist they showed, the playlists stay, and the
// saved bytes are the same. A file that reads rebinds the rows after it.
TEST_F(PlaylistShow, AFailedPlaylistLoadLeavesTheDocumentAsItWas) {
  Place(Frame({kTitle}));
  view_->layout = 0;
  view_->block = block_;
  view_->design = 0;
  row_->playlist = -1;  // the current row shows no playlist
  const std::string fifo = dir_ + "/pipe.plv";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_TRUE(kvtest::WriteFile(dir_ + "/bom8.plv", "\xEF\xBB\xBF[PlayListV2]\n[3]\nx\n"));
  const std::string before = Saved();
  PLSECTIONSTR* sections = doc_->playlists[0].sections;
  struct Case {
    std::string file, why;
  };
  const std::vector<Case> cases = {
      {dir_ + "/missing.plv", "the file cannot be opened"},
      {fifo, "it is not a regular file"},
      {dir_ + "/bom8.plv", "the file is in an encoding playlists do not use"},
  };
  for (const Case& c : cases) {
    const char* why = "";
    EXPECT_EQ(plLoadPlaylistFileFor(view_, kvos::ToUtf16(c.file).c_str(), &why), 0) << c.file;
    EXPECT_EQ(std::string(why), c.why);
    EXPECT_EQ(row_->playlist, -1) << c.file;
    EXPECT_EQ(doc_->playlistCount, 1);
    EXPECT_EQ(doc_->playlists[0].sections, sections);
    EXPECT_TRUE(SameBytes(Saved(), before)) << c.file;
  }
  std::string le;
  for (char ch : std::string("[PlayListV2]\n[1]\n2\n[3]\nNight Drive\n")) le += {ch, '\0'};
  ASSERT_TRUE(kvtest::WriteFile(dir_ + "/good.plv", le));
  const char* why = "";
  ASSERT_EQ(plLoadPlaylistFileFor(view_, kvos::ToUtf16(dir_ + "/good.plv").c_str(), &why), 1) << why;
  EXPECT_EQ(row_->playlist, 0);
  PLSECTIONSTR* title = plFindSection(doc_->playlists[0].sections, doc_->playlists[0].sectionCount, 3);
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(U16(title->value), u"Night Drive");
}

// While a design generation nests the update, a changed frame is not laid
// out: its store waits for layout from the top.
TEST_F(PlaylistShow, NestedUpdatesLeaveTheLayoutToTheGenerator) {
  TEXTFRAMESTR* f = static_cast<TEXTFRAMESTR*>(Place(Frame({kTitle})));
  ASSERT_EQ(txtReformatDocument(doc_, view_), 1);
  ASSERT_EQ(plNestUpdate(), 1);
  ASSERT_EQ(plShowPlaylistFields(view_, 0, nullptr), 1);
  EXPECT_GT(f->store->formatState, 2) << "laid out although an update was nested";
  EXPECT_EQ(plUnnestUpdate(), 0);
  ASSERT_EQ(plShowPlaylistFields(view_, 1, nullptr), 1);
  EXPECT_EQ(f->store->formatState, 1) << "not laid out once the nesting ended";
}

// Random sessions of switches to values and to codes, changes of the
// playlist between them, saves, undos and redos in any order: after every
// undo and redo the saved document is the state the step claims (the run
// is under the address sanitizer: nothing freed is touched). Fixed seeds,
// then fresh ones for a bounded time.
TEST_F(PlaylistShow, RandomSessionsUndoAndRedoToTheSavedBytes) {
  PlaceEveryKind();
  Saved();
  PLAYLISTSTR& list = doc_->playlists[0];
  PLSECTIONSTR* title = plFindSection(list.sections, list.sectionCount, 3);
  PLSECTIONSTR* table = plFirstNonEmptySection(list.sections, list.sectionCount);
  ASSERT_NE(title, nullptr);
  ASSERT_NE(table, nullptr);
  const std::vector<uint32_t> fixed = {1, 2, 3, 4, 5};
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  uint32_t fresh = std::random_device{}();
  for (size_t n = 0; n < fixed.size() || std::chrono::steady_clock::now() < until; ++n) {
    const uint32_t seed = n < fixed.size() ? fixed[n] : fresh++;
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    std::string before, after;
    bool step = false, undone = false;
    for (int i = 0; i < 24 && !HasFailure(); ++i) {
      switch (rng() % 5) {
        case 0:
        case 1:
          before = Saved();
          ASSERT_EQ(plShowPlaylistFields(view_, int32_t(rng() % 2), nullptr), 1);
          after = Saved();
          step = true;
          undone = false;
          break;
        case 2: {
          // The playlist changes: a new title, one to three tracks. The
          // step on offer still undoes the texts it changed.
          const std::u16string t = u"Title " + kvos::ToUtf16(std::to_string(rng() % 100));
          plSetSectionValue(Pool(), title, t.c_str());
          table->rowCount = 1 + int32_t(rng() % 3);
          step = false;  // the states it claims no longer save as they did
          gxClearUndo(nullptr);
          break;
        }
        default:
          if (!step) break;
          ASSERT_EQ(gxUndo(nullptr), 1);
          undone = !undone;
          EXPECT_TRUE(SameBytes(Saved(), undone ? before : after)) << (undone ? "undo" : "redo") << " at " << i;
          break;
      }
    }
    if (HasFailure()) break;
  }
}
