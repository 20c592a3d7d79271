// The document's colours in the dialogs' colour lists: what a list shows,
// which entries it offers, an edit of the colours through a list, and an
// edited table stored into its document.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dialogs/colortable.h"
#include "dialogs/linedlgs.h"
#include "doc/document.h"
#include "doc/fmttables.h"
#include "doc/services.h"
#include "gxmemman/pool.h"
#include "gxwin/colortab.h"
#include "gxwin/dlgdraw.h"
#include "gxwin/dlgres.h"
#include "gxwin/gdi.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"
#include "text/tests/edittest.h"
#include "text/textstore.h"

extern const GXRESTABLE gxres_kvl;

namespace {

GXCOLORTAB Colour(const char16_t* name, uint32_t rgb) {
  GXCOLORTAB c{};
  std::u16string(name).copy(c.name, 29);
  c.rgb = rgb;
  return c;
}

// A document whose colour table is a block of its own pool, as a read
// document's is, with four colours.
struct Session : EditSession {
  DOCTABLE<GXCOLORTAB> saved;
  Session() : EditSession("pages 3000 4000 0\npara : x\n") {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    gxScriptClear();
    saved = d()->colours;
    const GXCOLORTAB four[4] = {Colour(u"Black", 0x000000), Colour(u"Red", 0x0000FF), Colour(u"Leaf", 0x20A040),
                                Colour(u"Sky", 0xE0A060)};
    auto* table = static_cast<GXCOLORTAB*>(vpAlloc(txtDocPool(d()), sizeof four));
    std::memcpy(table, four, sizeof four);
    d()->colours = DOCTABLE<GXCOLORTAB>{table, 4};
    d()->modified = 0;
  }
  ~Session() {
    vmFree(d()->colours.entries);
    d()->colours = saved;
    gxScriptClear();
  }
  DOCUMENTSTR* d() { return v.document; }
  std::vector<uint32_t> Rgbs() {
    std::vector<uint32_t> out;
    for (int32_t i = 0; i < d()->colours.count; ++i) out.push_back(d()->colours.entries[i].rgb);
    return out;
  }
};

// The swatch colour of every row a colour list showed, each time it was
// drawn (the list's item given by `item`).
struct Rows {
  int32_t item;
  std::vector<std::vector<uint32_t>> shown;
};
void RecordSwatches(uint32_t, int32_t item, GXDC* dc, void* user) {
  auto* rows = static_cast<Rows*>(user);
  if (item != rows->item) return;
  std::vector<uint32_t> swatches;
  for (int32_t y = GXDLG_COLORROW / 2; gxGetPixel(dc, 8, y) != 0xFFFFFFFFu; y += GXDLG_COLORROW)
    swatches.push_back(gxGetPixel(dc, 8, y));
  rows->shown.push_back(swatches);
}

TEST(DocumentColourList, TheLinesDialogListsTheDocumentsColoursAndOffersNoOther) {
  Session s;
  Rows rows{LDI_COLOUR, {}};
  gxTestSetColorListHook(RecordSwatches, &rows);
  BORDERLINESTR line{1, 0, {17, 0, 0}};
  // Entry 4 is past the table: the pick is refused and entry 2 stays.
  ASSERT_TRUE(gxScriptAdd("dialog 2027: pick 17 2; pick 17 4; ok"));
  EXPECT_EQ(dlgLinesDialog(HWND(), s.d(), &line, 0), 1);
  gxTestSetColorListHook(nullptr, nullptr);
  EXPECT_EQ(line.color, 2);
  ASSERT_FALSE(rows.shown.empty());
  for (const auto& r : rows.shown) EXPECT_EQ(r, s.Rgbs());
  EXPECT_EQ(s.d()->modified, 0);
}

TEST(DocumentColourList, ColoursEditedThroughAListAreTheDocumentsAndCanBeChosen) {
  Session s;
  Rows rows{LDI_COLOUR, {}};
  gxTestSetColorListHook(RecordSwatches, &rows);
  BORDERLINESTR line{1, 1, {17, 0, 0}};
  // The editor adds a fifth colour; the list then offers it.
  ASSERT_TRUE(gxScriptAdd("dialog 2027: edit 17; pick 17 4; ok"));
  ASSERT_TRUE(gxScriptAdd("dialog 60110: set 0 3; press 105; set 1 12; set 2 34; set 3 56; ok"));
  EXPECT_EQ(dlgLinesDialog(HWND(), s.d(), &line, 0), 1);
  gxTestSetColorListHook(nullptr, nullptr);
  EXPECT_EQ(line.color, 4);
  const std::vector<uint32_t> rgbs = {0x000000, 0x0000FF, 0x20A040, 0xE0A060, 0x38220C};
  EXPECT_EQ(s.Rgbs(), rgbs);
  EXPECT_EQ(std::u16string(s.d()->colours.entries[4].name), u"Colour 5");
  EXPECT_EQ(s.d()->modified, 1);
  ASSERT_FALSE(rows.shown.empty());
  EXPECT_EQ(rows.shown.back(), rgbs);
  EXPECT_EQ(gxScriptPending(), 0u);
}

TEST(DocumentColourList, OnlyColourListItemsAreGivenTheTable) {
  Session s;
  GXCOLORLISTSTR record{};
  GXGENDIALOGSTR number{};
  number.kind = GXDLG_KIND_NUMBER;
  number.colorList = &record;
  number.upper = 9;
  dlgSetColorList(s.d(), &number);
  EXPECT_EQ(record.table, nullptr);
  EXPECT_EQ(number.upper, 9);
  // A list keeping its last entry off shows three; an indeterminate item
  // opens on colour 0.
  GXGENDIALOGSTR list{};
  list.kind = GXDLG_KIND_COLORLIST;
  list.colorList = &record;
  list.value = 3;
  list.flags = 0x30000000u;
  record.hidden = 1;
  dlgSetColorList(s.d(), &list);
  EXPECT_EQ(record.table, s.d()->colours.entries);
  EXPECT_EQ(record.count, 4);
  EXPECT_EQ(record.user, s.d());
  EXPECT_NE(record.changed, nullptr);
  EXPECT_NE(record.draw, nullptr);
  EXPECT_EQ(record.chosen, 0);
  EXPECT_EQ(list.entryCount, 3);
  EXPECT_EQ(list.upper, 2);
}

// A colour list's drawing is asked for entries past its table too (an
// empty list's field asks for entry -1): it draws nothing for them.
TEST(DocumentColourList, EntriesPastTheTableDrawNothing) {
  Session s;
  GXCOLORLISTSTR record{};
  GXGENDIALOGSTR list{};
  list.kind = GXDLG_KIND_COLORLIST;
  list.colorList = &record;
  dlgSetColorList(s.d(), &list);
  ASSERT_NE(record.draw, nullptr);
  HDC dc = gxGetDIBDC(120, 16);
  ASSERT_NE(dc, nullptr);
  for (const uint32_t entry : {0xFFFFFFFFu, 4u, 0x80000000u}) {
    SCOPED_TRACE(entry);
    DRAWITEMSTRUCT item{};
    item.itemID = entry;
    item.hDC = dc;
    item.rcItem = RECT{0, 0, 120, 16};
    EXPECT_EQ(record.draw(&item, record.table, record.count, record.user), 0);
  }
  gxDeleteDC(dc);
}

TEST(ColourTableChanged, StoresTheEditedEntriesIntoTheDocumentsOwnTable) {
  struct Case {
    const char* what;
    int32_t count;
    bool taken;
  };
  const Case cases[] = {
      {"the same count", 4, true},     {"one more", 5, true},         {"fewer", 2, true},
      {"none", 0, false},              {"past a document's", 251, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Session s;
    const std::vector<uint32_t> before = s.Rgbs();
    const int32_t n = std::max(c.count, 1);
    auto* edited = static_cast<GXCOLORTAB*>(vmAlloc(static_cast<uint32_t>(n) * sizeof(GXCOLORTAB), 0));
    for (int32_t i = 0; i < n; ++i) edited[i] = Colour(u"Edited", 0x010101u * static_cast<uint32_t>(i + 1));
    GXCOLORTAB* result = dlgColorTableChanged(edited, c.count, 0, s.d());
    if (!c.taken) {
      EXPECT_EQ(result, nullptr);
      EXPECT_EQ(s.Rgbs(), before);
      EXPECT_EQ(s.d()->modified, 0);
      vmFree(edited);  // still the caller's
      continue;
    }
    ASSERT_NE(result, nullptr);
    EXPECT_NE(result, edited);  // the document keeps a table of its own; the edited one is freed
    EXPECT_EQ(result, s.d()->colours.entries);
    ASSERT_EQ(s.d()->colours.count, c.count);
    for (int32_t i = 0; i < c.count; ++i) EXPECT_EQ(s.d()->colours.entries[i].rgb, 0x010101u * (i + 1));
    EXPECT_EQ(s.d()->modified, 1);
  }
  GXCOLORTAB one = Colour(u"x", 0);
  EXPECT_EQ(dlgColorTableChanged(&one, 1, 0, nullptr), nullptr);
  EXPECT_EQ(dlgColorTableChanged(nullptr, 1, 0, nullptr), nullptr);
}

}  // namespace
