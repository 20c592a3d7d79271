// Copying format-table entries into another document.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "doc/pages.h"
#include "text/charstyles.h"
#include "store/fmtcopy.h"
#include "store/tests/fmttest.h"
#include "text/charfmt.h"

using namespace fmttest;

namespace {

// Copies the characters only: no terminator is written and no room is checked. The destination
// must be longer than the name and already zeroed behind it, as the fixtures expect of a freshly
// added entry.
void SetName(char16_t* dst, const std::u16string& name) {
  for (size_t i = 0; i < name.size(); ++i) dst[i] = name[i];
}

// Source and target are set up so that one call on source paragraph format 1 has to pull entries
// from the other tables. The target already holds matches for some of them (Arial, "Default",
// "Body", the fixed colours) and lacks the rest, so both reuse and adding are exercised.
class CopyFormats : public ::testing::Test {
 protected:
  // Indexes below follow from the order of the Add calls, and entries name one another by these
  // numbers. Moving or inserting an Add changes what a literal 0, 1 or 16 further down refers to.
  void SetUp() override {
    AddFixedColours(src_);
    AddFixedColours(dst_);
    // The first index behind the fixed colours. The target has no such colour yet, so a copy that
    // names it must add it.
    GXCOLORTAB& custom = Add(src_, src_->colours);  // 16
    custom.rgb = 0x123456;
    gxGetColorName(custom.name, 30, custom.rgb);
    SetName(Add(src_, src_->fonts).face, u"Courier");
    SetName(Add(src_, src_->fonts).face, u"Arial");
    SetName(Add(dst_, dst_->fonts).face, u"Arial");

    Add(src_, src_->charFormats) = CHARFMTSTR{0, 0, 240, 0, 4, 0, 0, 0, 50, 50, 0, 0, 0};
    // Entry 1 names style 1 ("Strong"), font 0 (Courier) and colour 16. "Strong" names character
    // format 1 in turn, so the two refer to each other and mapping one must not chase the other
    // without end.
    Add(src_, src_->charFormats) = CHARFMTSTR{1, 0, 240, 0, 7, 0, 0, 16, 50, 50, 0, 0, 0};
    CHARSTYLESTR& normal = Add(src_, src_->charStyles);
    SetName(normal.name, u"Default");
    CHARSTYLESTR& strong = Add(src_, src_->charStyles);
    SetName(strong.name, u"Strong");
    strong.baseStyle = 0;
    strong.charFormat = 1;
    Add(dst_, dst_->charFormats) = CHARFMTSTR{0, 0, 240, 0, 4, 0, 0, 0, 50, 50, 0, 0, 0};
    SetName(Add(dst_, dst_->charStyles).name, u"Default");

    // The stop at 900 is copied into a block from the source's own pool, because a tab list holds
    // only a pointer to its stops.
    std::vector<TABSTOPSTR> stops = {{1, 0, 900}};
    Add(src_, src_->tabLists).defaultDistance = 600;
    TABLISTSTR& tabs = Add(src_, src_->tabLists);
    tabs.count = 1;
    tabs.defaultDistance = 600;
    tabs.stops = static_cast<TABSTOPSTR*>(vpAlloc(src_->pools[0], sizeof(TABSTOPSTR)));
    tabs.stops[0] = stops[0];
    Add(src_, src_->bullets).kind = 1;
    // Bullet 1 uses colour 16, the character 0x2022 and character format 1, so a bullet brings two
    // further references to map.
    Add(src_, src_->bullets) = BULLETSTR{4, 0, 10, 20, 16, 0x2022, 1};
    winInitLineSpecs(&Add(src_, src_->paraBorders).outline, 1);
    BORDERSTR& border = Add(src_, src_->paraBorders);
    border.outline = BORDERLINESTR{1, 16, {17, 33, 50}};
    border.shade = SHADESTR{0, 1, 100, 0, 16, 0};

    Add(src_, src_->paraFormats).values[5] = 100;
    PARAFMTSTR& heading = Add(src_, src_->paraFormats);
    // The ones are indexes into the other tables, so this entry leads to style, character format,
    // tab list, bullet and border 1. The value 120, against 100 in entry 0, is what tells the two
    // formats apart later.
    heading = PARAFMTSTR{0x2, 0, 0, {0, 0, 0, 0, 0, 120}, 1, 1, 1, 1, 0, 1};
    PARASTYLESTR& body = Add(src_, src_->paraStyles);
    SetName(body.name, u"Body");
    PARASTYLESTR& h = Add(src_, src_->paraStyles);
    SetName(h.name, u"Heading");
    h.baseStyle = 0;
    h.nextStyle = 0;
    // Closes a second circle: format 1 names style "Heading" and "Heading" names format 1.
    h.paraFormat = 1;

    // The counterpart of the source's entry 0. With "Body" present in the target, the base of
    // "Heading" has to map to 0 and not to a second "Body".
    Add(dst_, dst_->paraFormats).values[5] = 100;
    SetName(Add(dst_, dst_->paraStyles).name, u"Body");
  }
  Doc src_, dst_;
};

TEST_F(CopyFormats, AParagraphFormatBringsEverythingItNames) {
  int32_t index = docMapParaFormat(src_.get(), dst_.get(), 1);
  // Index 0 would be the target's own format with value 100, so the mapped one must be a new
  // entry.
  ASSERT_GT(index, 0);
  const PARAFMTSTR& f = dst_->paraFormats.entries[index];
  EXPECT_EQ(f.values[5], 120);

  // The style by name, with its base mapped to the target's "Body".
  ASSERT_LT(f.style, dst_->paraStyles.count);
  EXPECT_EQ(std::u16string(dst_->paraStyles.entries[f.style].name), u"Heading");
  EXPECT_EQ(dst_->paraStyles.entries[f.style].baseStyle, 0);
  // The circle between style and format is closed in the target too, with target indexes on both
  // sides.
  EXPECT_EQ(dst_->paraStyles.entries[f.style].paraFormat, index);

  // The character format with its font, style and colour in the target.
  const CHARFMTSTR& cf = dst_->charFormats.entries[f.charFormat];
  EXPECT_EQ(std::u16string(dst_->fonts.entries[cf.font].face), u"Courier");  // added
  // Arial was there already and Courier joins it; the source's Arial is not copied, as the format
  // does not name it.
  EXPECT_EQ(dst_->fonts.count, 2);
  EXPECT_EQ(std::u16string(dst_->charStyles.entries[cf.style].name), u"Strong");
  // 16 fixed colours plus the one added. It lands on 16 again only because the target had no
  // colour of its own; in CopyTables it moves to 17.
  ASSERT_EQ(dst_->colours.count, 17);
  EXPECT_EQ(dst_->colours.entries[cf.color].rgb, 0x123456u);

  EXPECT_EQ(dst_->tabLists.entries[f.tabList].stops[0].position, 900);
  const BULLETSTR& b = dst_->bullets.entries[f.bullet];
  EXPECT_EQ(b.value10, 0x2022);
  EXPECT_EQ(b.color, 16);
  // The bullet and the paragraph both named source format 1, so they must end at the same target
  // entry.
  EXPECT_EQ(b.charFormat, f.charFormat);
  const BORDERSTR& br = dst_->paraBorders.entries[f.border];
  EXPECT_EQ(br.outline.color, 16);
  EXPECT_EQ(br.shade.color1, 16);

  // Copying again adds nothing new.
  int32_t counts[] = {dst_->paraFormats.count, dst_->charFormats.count, dst_->colours.count, dst_->paraStyles.count};
  // The second call has to recognise the entries made by the first, including the circular style
  // and format, and give the same index.
  EXPECT_EQ(docMapParaFormat(src_.get(), dst_.get(), 1), index);
  int32_t after[] = {dst_->paraFormats.count, dst_->charFormats.count, dst_->colours.count, dst_->paraStyles.count};
  EXPECT_EQ(std::vector<int32_t>(counts, counts + 4), std::vector<int32_t>(after, after + 4));
}

TEST_F(CopyFormats, StyleLoopsAndBadIndexesFail) {
  // Two deleted styles based on each other never end up found by name.
  PARASTYLESTR& a = src_->paraStyles.entries[0];
  PARASTYLESTR& h = src_->paraStyles.entries[1];
  a.flags = STYLE_DELETED;
  a.baseStyle = 1;
  h.flags = STYLE_DELETED;
  h.baseStyle = 0;
  // Following the bases runs 1, 0, 1, 0 without reaching a live style. The call must stop and
  // answer -1.
  EXPECT_EQ(docMapParaStyle(src_.get(), dst_.get(), 1), -1);
  // The source has two paragraph formats, so 7 is past the end; the next call tries an index below
  // zero.
  EXPECT_EQ(docMapParaFormat(src_.get(), dst_.get(), 7), -1);
  EXPECT_EQ(docMapCharFormat(src_.get(), dst_.get(), -1), -1);
  src_->charStyles.entries[1].baseStyle = 1;
  src_->charStyles.entries[0].baseStyle = 1;
  // "Strong" is now its own base and "Default" is based on "Strong", but neither is marked
  // deleted. Unlike the paragraph styles above, a loop among live styles still gives a usable
  // index.
  EXPECT_GE(docMapCharStyle(src_.get(), dst_.get(), 1), 0);
}

// Whole tables into a new document's: what a document shows of each table,
// with colour bytes written as the colours they name (254 and 255 as
// themselves), so that tables of two documents compare.
std::string Hex(const void* p, size_t n) {
  std::string out;
  // Two digits and the terminator are written per byte, so four characters suffice.
  char b[4];
  for (size_t i = 0; i < n; ++i) {
    std::snprintf(b, sizeof b, "%02x", static_cast<const uint8_t*>(p)[i]);
    out += b;
  }
  return out;
}

// Makes an index comparable between documents whose colour tables differ: 0x123456 reads "1193046"
// whether it sits at 16 in the source or at 17 in the target. Values from 254 up are tested first,
// so they are never looked up in the table.
std::string ColourSeen(DOCUMENTSTR* d, uint32_t index) {
  if (index >= 254) return "#" + std::to_string(index);
  if (static_cast<int32_t>(index) >= d->colours.count) return "none";
  return std::to_string(d->colours.entries[index].rgb);
}

// Gives the count, then for each entry what the callback reports and the remaining bytes in hex.
// The callback must clear whatever may rightly differ between two documents, such as colour
// indexes and pointers, or equal tables would compare as different.
template <typename T, typename Colours>
std::string TableSeen(DOCUMENTSTR* d, const DOCTABLE<T>& t, Colours colours) {
  std::string out = std::to_string(t.count) + ":";
  for (int32_t i = 0; i < t.count; ++i) {
    // A copy, so that the callback can clear fields without changing the document's table. The
    // callback has to run before Hex, which then sees the cleared fields.
    T e = t.entries[i];
    out += " " + colours(d, e) + "|";
    out += Hex(&e, sizeof e);
  }
  return out;
}

// Colour fields are shown by colour and cleared from the bytes.
std::string Line(DOCUMENTSTR* d, BORDERLINESTR& l) {
  const std::string c = ColourSeen(d, l.color);
  l.color = 0;
  return c + ",";
}
// Both colours are read before either is cleared. The source's cell shade with colours 16 and 255
// gives "1193046,#255,".
std::string Shade(DOCUMENTSTR* d, SHADESTR& s) {
  const std::string c = ColourSeen(d, s.color1) + "," + ColourSeen(d, s.color2) + ",";
  s.color1 = s.color2 = 0;
  return c;
}

struct TableCase {
  const char* table;
  std::function<std::string(DOCUMENTSTR*)> seen;
};

// The order counts: the damaged-source test picks borders as [9] and cell borders as [10]. Tables
// whose callback returns an empty string are compared byte for byte, so the indexes in them must
// come through unchanged.
const TableCase kTables[] = {
    {"fonts", [](DOCUMENTSTR* d) { return TableSeen(d, d->fonts, [](DOCUMENTSTR*, DOCFONTSTR&) { return std::string(); }); }},
    {"character formats",
     [](DOCUMENTSTR* d) {
       return TableSeen(d, d->charFormats, [](DOCUMENTSTR* doc, CHARFMTSTR& f) {
         const std::string c = ColourSeen(doc, f.color);
         f.color = 0;
         return c;
       });
     }},
    {"paragraph formats",
     [](DOCUMENTSTR* d) { return TableSeen(d, d->paraFormats, [](DOCUMENTSTR*, PARAFMTSTR&) { return std::string(); }); }},
    {"character styles",
     [](DOCUMENTSTR* d) { return TableSeen(d, d->charStyles, [](DOCUMENTSTR*, CHARSTYLESTR&) { return std::string(); }); }},
    {"paragraph styles",
     [](DOCUMENTSTR* d) { return TableSeen(d, d->paraStyles, [](DOCUMENTSTR*, PARASTYLESTR&) { return std::string(); }); }},
    {"page formats",
     [](DOCUMENTSTR* d) {
       // The master pages and the page laid out last are the document's own.
       return TableSeen(d, d->pageFormats, [](DOCUMENTSTR*, PAGEFMTSTR& f) {
         f.masterPages = nullptr;
         f.masterCount = 0;
         // The source holds 3 here and the copy -1, so the field is levelled on both sides; the
         // copy test checks the -1 by itself.
         f.layoutPage = 0;
         return std::string();
       });
     }},
    {"section formats",
     [](DOCUMENTSTR* d) {
       return TableSeen(d, d->sectionFormats, [](DOCUMENTSTR* doc, SECTIONFMTSTR& f) { return Line(doc, f.separator); });
     }},
    {"tab lists",
     [](DOCUMENTSTR* d) {
       return TableSeen(d, d->tabLists, [](DOCUMENTSTR*, TABLISTSTR& l) {
         // Compares the stops by content, since the pointers differ after a copy. A count of -1
         // must not reach the multiplication; a free list with leftover stops and one without both
         // read "-".
         const std::string stops = l.count > 0 && l.stops ? Hex(l.stops, l.count * sizeof(TABSTOPSTR)) : "-";
         l.stops = nullptr;
         return stops;
       });
     }},
    {"bullets",
     [](DOCUMENTSTR* d) {
       return TableSeen(d, d->bullets, [](DOCUMENTSTR* doc, BULLETSTR& b) {
         const std::string c = ColourSeen(doc, b.color);
         b.color = 0;
         return c;
       });
     }},
    {"borders",
     [](DOCUMENTSTR* d) {
       return TableSeen(d, d->paraBorders, [](DOCUMENTSTR* doc, BORDERSTR& b) {
         std::string c = Line(doc, b.outline);
         for (BORDERLINESTR& l : b.sides) c += Line(doc, l);
         return c + Shade(doc, b.shade);
       });
     }},
    {"cell borders",
     [](DOCUMENTSTR* d) {
       return TableSeen(d, d->cellBorders, [](DOCUMENTSTR* doc, CELLBORDERSTR& b) {
         std::string c;
         for (BORDERLINESTR& l : b.sides) c += Line(doc, l);
         return c + Shade(doc, b.shade);
       });
     }},
};

// The fixture's source with an entry of its own in the tables it lacks and
// a target made as a new document is (one entry in each table), whose own
// colour 16 is not the source's colour 16.
class CopyTables : public CopyFormats {
 protected:
  // The base fixture runs first, so the entries added here come behind its own: the free character
  // format and the free tab list are both entry 2.
  void SetUp() override {
    CopyFormats::SetUp();
    PAGEFMTSTR& page = Add(src_, src_->pageFormats);
    page.measures[0] = 10200;
    page.measures[1] = 13200;
    page.flags = 2;
    page.layoutPage = 3;
    // Gives the source a master page to lose: a copy that carried the pointer over would share
    // this block between two documents.
    page.masterPages = static_cast<PAGESTR*>(vpAlloc(src_->pools[0], sizeof(PAGESTR)));
    *page.masterPages = PAGESTR{};
    page.masterCount = 1;
    Add(src_, src_->pageFormats).measures[0] = 8000;
    Add(src_, src_->sectionFormats).columns = 1;
    SECTIONFMTSTR& columns = Add(src_, src_->sectionFormats);
    columns = SECTIONFMTSTR{SECT_BALANCED, 2, 2, 360, SECT_PAGE_HEIGHT, 0, 0, BORDERLINESTR{1, 16, {17, 33, 50}}};
    Add(src_, src_->sectionFormats).flags = SECT_FREE;
    CELLBORDERSTR& cell = Add(src_, src_->cellBorders);
    // Sets up all four sides first; run after the next line, it would overwrite side 2.
    winInitLineSpecs(cell.sides, 4);
    cell.sides[2] = BORDERLINESTR{2, 16, {20, 40, 60}};
    // One shade colour is a table index to be mapped, the other is 255, which must stay 255.
    cell.shade = SHADESTR{0, 1, 100, 0, 16, 255};
    Add(src_, src_->cellBorders).freeWord = 1;
    // A free character format and a free tab list with stops left over.
    Add(src_, src_->charFormats).freeMark = CHARFMT_FREE;
    TABLISTSTR& freed = Add(src_, src_->tabLists);
    // Marked free by its count while still pointing at a block, so a copy has to go by the count
    // and not by the pointer.
    freed.count = -1;
    freed.stops = static_cast<TABSTOPSTR*>(vpAlloc(src_->pools[0], sizeof(TABSTOPSTR)));

    // Takes the index that the source uses for 0x123456. A colour index copied without mapping
    // would now show as 0xABCDEF.
    GXCOLORTAB& own = Add(dst_, dst_->colours);  // 16, the target's own
    own.rgb = 0xABCDEF;
    gxGetColorName(own.name, 30, own.rgb);
    Add(dst_, dst_->pageFormats).measures[0] = 12000;
    Add(dst_, dst_->sectionFormats).columns = 1;
    TABLISTSTR& tabs = Add(dst_, dst_->tabLists);
    tabs.count = 1;
    tabs.stops = static_cast<TABSTOPSTR*>(vpAlloc(dst_->pools[0], sizeof(TABSTOPSTR)));
    tabs.stops[0] = TABSTOPSTR{2, 1, 4000};
    Add(dst_, dst_->bullets).kind = 1;
    winInitLineSpecs(&Add(dst_, dst_->paraBorders).outline, 1);
    docResetCellBorder(&Add(dst_, dst_->cellBorders));
  }
  // A copy by value, so it still shows the earlier state after the table has grown or been cut
  // back.
  std::vector<GXCOLORTAB> Colours(Doc& doc) {
    return std::vector<GXCOLORTAB>(doc->colours.entries, doc->colours.entries + doc->colours.count);
  }
  // Looks at the first n entries only; colours added behind them do not matter. The size check
  // keeps the loop inside both lists.
  static bool SameColours(const std::vector<GXCOLORTAB>& a, const std::vector<GXCOLORTAB>& b, size_t n) {
    if (a.size() < n || b.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
      if (a[i].rgb != b[i].rgb || std::u16string(a[i].name) != std::u16string(b[i].name) || a[i].flags != b[i].flags)
        return false;
    return true;
  }
};

TEST_F(CopyTables, EveryTableOfTheSourceReplacesTheTargetsWithItsColoursMapped) {
  // Taken before the copy, as the call below changes the target's colour table. It holds 17
  // entries, so the source's colour is expected at index 17.
  const std::vector<GXCOLORTAB> own = Colours(dst_);
  ASSERT_EQ(txtCopyFormatTables(src_.get(), dst_.get()), 1);
  for (const TableCase& c : kTables) {
    SCOPED_TRACE(c.table);
    // Each side is read through its own document's colours, so equal text means equal colours
    // despite different indexes.
    EXPECT_EQ(c.seen(dst_.get()), c.seen(src_.get()));
  }
  // The target's colours stay as they were; the source's own colour was
  // added behind them, and the copies name it there.
  const std::vector<GXCOLORTAB> after = Colours(dst_);
  ASSERT_EQ(after.size(), own.size() + 1);
  EXPECT_TRUE(SameColours(after, own, own.size()));
  EXPECT_EQ(after.back().rgb, 0x123456u);
  EXPECT_EQ(dst_->charFormats.entries[1].color, own.size());
  EXPECT_EQ(dst_->paraBorders.entries[1].outline.color, own.size());
  // Nothing is shared with the source: the stops have blocks of their own,
  // the master pages stay behind, the free tab list keeps no stops.
  EXPECT_NE(dst_->tabLists.entries[1].stops, src_->tabLists.entries[1].stops);
  EXPECT_EQ(dst_->tabLists.entries[2].stops, nullptr);
  EXPECT_EQ(dst_->pageFormats.entries[0].masterPages, nullptr);
  EXPECT_EQ(dst_->pageFormats.entries[0].masterCount, 0);
  EXPECT_EQ(dst_->pageFormats.entries[0].layoutPage, -1);
  // Changing the source's stop after the copy shows that the two lists do not share memory, which
  // unequal pointers alone would not say about the contents.
  src_->tabLists.entries[1].stops[0].position = 1200;
  EXPECT_EQ(dst_->tabLists.entries[1].stops[0].position, 900);
}

// A font the target had cached for its own font and format entries is let
// go: the same indexes name the source's entries afterwards.
TEST_F(CopyTables, FontsCachedForTheTargetsOwnTablesAreLetGo) {
  // Character format 0 of the target uses font 0, so the face is set before the slot is requested.
  SetName(dst_->fonts.entries[0].face, GX_TEST_FACE);
  const int32_t slot = txtGetScreenFontSlot(dst_.get(), 0, false);
  ASSERT_GE(slot, 0);
  TXTFONTSLOTINFO info{};
  ASSERT_TRUE(txtFontSlotInfo(slot, &info));
  ASSERT_EQ(info.document, dst_.get());
  ASSERT_EQ(txtCopyFormatTables(src_.get(), dst_.get()), 1);
  // The slot itself can still be queried; only its font is gone.
  ASSERT_TRUE(txtFontSlotInfo(slot, &info));
  EXPECT_EQ(info.font, nullptr);
  txtFreeFontCache(nullptr);
}

// A source whose tables cannot be copied leaves the target as it was, the
// colours the copy had added taken back; a table the source leaves empty
// keeps the target's.
TEST_F(CopyTables, ADamagedSourceLeavesTheTargetAsItWas) {
  // The tab lists again, the first one's stops lost.
  auto* lists = static_cast<TABLISTSTR*>(vpAlloc(src_->pools[0], static_cast<uint32_t>(src_->tabLists.count * sizeof(TABLISTSTR))));
  // The list structures are copied but their stops stay shared. Damage goes into this second array
  // because restoring the document structure later brings back its pointers and counts, not the
  // memory they point to.
  for (int32_t i = 0; i < src_->tabLists.count; ++i) lists[i] = src_->tabLists.entries[i];
  lists[1].stops = nullptr;
  // Each case changes only fields of the document structure itself, so assigning the saved
  // structure undoes it. The border count 0x10000 is one more than 16 bits can hold, while the
  // array has just two entries.
  const struct {
    const char* what;
    std::function<void(DOCUMENTSTR*)> damage;
  } cases[] = {
      {"tab list without its stops", [&](DOCUMENTSTR* s) { s->tabLists.entries = lists; }},
      {"cell borders counted below zero", [](DOCUMENTSTR* s) { s->cellBorders.count = -2; }},
      {"bullets counted without entries", [](DOCUMENTSTR* s) { s->bullets.entries = nullptr; }},
      {"borders past the stored limit", [](DOCUMENTSTR* s) { s->paraBorders.count = 0x10000; }},
  };
  std::vector<std::string> before;
  // The target is recorded once, before the loop: each refused copy must lead back to this same
  // state, so the cases cannot build on one another.
  for (const TableCase& t : kTables) before.push_back(t.seen(dst_.get()));
  const std::vector<GXCOLORTAB> colours = Colours(dst_);
  const DOCUMENTSTR whole = *src_.get();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.damage(src_.get());
    EXPECT_EQ(txtCopyFormatTables(src_.get(), dst_.get()), 0);
    *src_.get() = whole;
    // The count is checked apart from the contents, because SameColours would not notice a colour
    // left behind the first 17.
    EXPECT_EQ(dst_->colours.count, static_cast<int32_t>(colours.size()));
    EXPECT_TRUE(SameColours(Colours(dst_), colours, colours.size()));
    for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(kTables[i].seen(dst_.get()), before[i]) << kTables[i].table;
  }
  // An empty table is no damage: the copy succeeds, the target keeps its cell borders and the
  // other tables are still replaced, as the borders show.
  src_->cellBorders = DOCTABLE<CELLBORDERSTR>{};
  ASSERT_EQ(txtCopyFormatTables(src_.get(), dst_.get()), 1);
  EXPECT_EQ(kTables[10].seen(dst_.get()), before[10]);
  EXPECT_EQ(kTables[9].seen(dst_.get()), kTables[9].seen(src_.get()));
  *src_.get() = whole;
}

// The summary marks differing fields with 0x8000 for the font, 255 for small caps and pitch, and
// 127 for the offset. Those take the concrete format's values, while size 300 and colour 3 are
// real values and stay.
TEST(CharSummaries, MixedFieldsComeFromTheConcreteFormat) {
  CHARFMTSTR s{0, static_cast<int16_t>(0x8000), 300, 0, 0x0081, 0x01 | 0x04, 255, 3, 50, 255, 0, 127, 0};
  CHARFMTSTR c{0, 4, 240, 0, 0x0014, 0, 75, 5, 60, 70, 0, -20, 0};
  docResolveMixedCharFormat(&s, &c);
  EXPECT_EQ(s.font, 4);
  EXPECT_EQ(s.size, 300);
  EXPECT_EQ(s.smallCaps, 75);
  EXPECT_EQ(s.color, 3);
  EXPECT_EQ(s.pitch, 70);
  EXPECT_EQ(s.offset, -20);
  // The mixed bits are 0x01 and 0x04. The concrete format has 0x04 but not 0x01, so the first
  // comes in and the second goes; its 0x10 is not marked as mixed and is not brought over.
  EXPECT_EQ(s.attributes, 0x0004);  // weight and italic from the concrete format
  EXPECT_EQ(s.mixed, 0);
}

}  // namespace
