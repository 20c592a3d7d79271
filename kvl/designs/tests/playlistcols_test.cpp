// The playlist column tables: entries of the form "list;template" read
// into a default mask, a template without its column marks and the
// columns where their text stands; the tables loaded from the resources.
#include <gtest/gtest.h>

#include "designs/playlistcols.h"
#include "gxwin/gxres.h"
#include "gxwin/gxwin.h"

// These tests follow a playlist column from field number to mask bit, from entry text to parsed
// table, and from the resources to the tables looked up by kind. The parser cases need no setup
// and compare whole column records, so a shift in a single position fails them. The resource test
// has to register the application resources before it loads the tables, and only then looks them
// up.
extern const GXRESTABLE gxres_kvl;

// Found by the vector's comparison through the record's own namespace.
static bool operator==(const PLAYLISTCOLUMNSTR& a, const PLAYLISTCOLUMNSTR& b) {
  return a.field == b.field && a.bit == b.bit && a.insert == b.insert && a.first == b.first && a.last == b.last;
}

namespace {

// From 9 up, a field's bit is 1 shifted left by the field less 7: 9 gives 4, and 38 gives bit 31,
// the last that fits in 32 bits. Field 0 is the exception and takes bit 1.
TEST(PlaylistColumns, BitsOfFieldNumbers) {
  const struct {
    int32_t field;
    uint32_t bit;
  } cases[] = {{0, 2}, {1, 0}, {8, 0}, {9, 4}, {10, 8}, {38, 0x80000000u}, {39, 0}, {-1, 0}};
  for (const auto& c : cases) EXPECT_EQ(mfPlaylistColumnBit(c.field), c.bit) << c.field;
}

// Positions count characters of the text left once the marks and the % are removed. In "a[9:%]b"
// that text is "ab": the column starts at 1, and because last is inclusive, an empty column has
// last one below first, here 0.
TEST(PlaylistColumns, EntriesAreReadIntoMaskTemplateAndColumns) {
  struct Case {
    const char* what;
    const char16_t* entry;
    uint32_t mask;
    std::u16string text;
    std::vector<PLAYLISTCOLUMNSTR> columns;
  } cases[] = {
      {"two columns", u"0,12;[0:%. ][12:<%>]", 2 | 32, u". <>", {{0, 2, 0, 0, 1}, {12, 32, 3, 2, 3}}},
      {"literal text around the columns", u"9;Tracks: [9:(%)] end", 4, u"Tracks: () end", {{9, 4, 9, 8, 9}}},
      {"an empty column", u"9;a[9:%]b", 4, u"ab", {{9, 4, 1, 1, 0}}},
      {"fields 1 to 8 add no bit; pieces without digits are passed over", u"1, x ,8,,10;", 8, u"", {}},
      {"a field number followed by text", u"9 tracks;", 4, u"", {}},
      {"no template", u"0,9", 6, u"", {}},
      {"marks that do not make a column stay as text", u";[x:%][9%:][9:abc][9:%", 0,
       u"[x:%][9%:][9:abc][9:%", {}},
      {"a bracket inside a column's text ends nothing", u";[9:[%]", 0, u"[9:[%]", {}},
      {"a column with no bit", u"3;[3:%]", 0, u"", {{3, 0, 0, 0, -1}}},
      {"nothing", u"", 0, u"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const PLAYLISTCOLSTR t = mfParsePlaylistColumns(c.entry);
    EXPECT_EQ(t.defaultMask, c.mask);
    EXPECT_EQ(t.text, c.text);
    EXPECT_EQ(t.columns, c.columns);
  }
  EXPECT_EQ(mfParsePlaylistColumns(nullptr).text, u"");
}

TEST(PlaylistColumns, TablesLoadFromTheResources) {
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  ASSERT_EQ(mfLoadPlaylistColumns(), 1);
  EXPECT_EQ(mfLoadPlaylistColumns(), 1);
  const PLAYLISTCOLSTR* none = mfPlaylistColumnTable(0);
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->defaultMask, 255u);
  EXPECT_FALSE(none->text.empty());
  EXPECT_TRUE(none->columns.empty());
  for (int32_t kind : {1, 2}) {
    const PLAYLISTCOLSTR* t = mfPlaylistColumnTable(kind);
    ASSERT_NE(t, nullptr) << kind;
    EXPECT_NE(t->defaultMask, 0u) << kind;
    ASSERT_FALSE(t->columns.empty()) << kind;
    // Every column lies in the template.
    for (const PLAYLISTCOLUMNSTR& c : t->columns) {
      EXPECT_GE(c.insert, c.first);
      // A % that ends its column puts the insert position one past last, as does an empty column.
      EXPECT_LE(c.insert, c.last + 1);
      // The cast keeps the subtraction signed, so an empty text would give -1 instead of wrapping
      // round.
      EXPECT_LE(c.last, static_cast<int32_t>(t->text.size()) - 1);
    }
  }
  EXPECT_EQ(mfPlaylistColumnTable(3), nullptr);
  EXPECT_EQ(mfPlaylistColumnTable(-1), nullptr);
}

}  // namespace
