// Colour lists of data-driven dialogs and the colour editor they lead to.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gxmemman/pool.h"
#include "gxwin/coloredit.h"
#include "gxwin/dlgdraw.h"
#include "gxwin/dlgres.h"
#include "gxwin/gdi.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"

namespace {

const char16_t kEmpty[] = u"";
const GXRESDIALOGITEM kListDialog[] = {
    {GXDLG_KIND_NUMBER, 0, 10, 0, 0, 9, 0, 0u, 0, kEmpty},
    {GXDLG_KIND_COLORLIST, 0, 11, 0, 0, 254, 0, 0u, 0, kEmpty},
    {GXDLG_KIND_COLORLIST, 0, 12, 0, 0, 254, 0, 0u, 0, kEmpty},
};
const GXRESENTRY kEntries[] = {{GXRES_DIALOG, 3100, 3, kListDialog}};
const GXRESTABLE kModule = {"colorlisttest", 1, kEntries};

GXCOLORTAB Colour(const char16_t* name, uint32_t rgb, uint16_t flags = 0) {
  GXCOLORTAB c{};
  std::u16string(name).copy(c.name, 29);
  c.rgb = rgb;
  c.flags = flags;
  return c;
}

// Draws an entry as its row filled with the entry's colour, the chosen
// one with a black stripe at the left.
int32_t DrawRow(const DRAWITEMSTRUCT* item, const GXCOLORTAB* table, int32_t count, void*) {
  if (static_cast<int32_t>(item->itemID) >= count) return 0;
  HBRUSH fill = gxCreateSolidBrush(table[item->itemID].rgb);
  gxFillRect(item->hDC, &item->rcItem, fill);
  gxDeleteBrush(fill);
  if (item->itemState & ODS_SELECTED) {
    RECT stripe = item->rcItem;
    stripe.right = stripe.left + 4;
    HBRUSH black = gxCreateSolidBrush(0);
    gxFillRect(item->hDC, &stripe, black);
    gxDeleteBrush(black);
  }
  return 1;
}

// What a list showed each time it was drawn: per row its colour and
// whether it was drawn chosen.
struct Shown {
  std::vector<std::vector<uint32_t>> rows;
  std::vector<int32_t> chosen;
};
void RecordRows(uint32_t, int32_t item, GXDC* dc, void* user) {
  if (item != 1) return;
  auto* shown = static_cast<Shown*>(user);
  std::vector<uint32_t> rows;
  int32_t chosen = -1;
  for (int32_t y = GXDLG_COLORROW / 2; gxGetPixel(dc, 60, y) != 0xFFFFFFFFu; y += GXDLG_COLORROW) {
    rows.push_back(gxGetPixel(dc, 60, y));
    if (gxGetPixel(dc, 1, y) == 0 && rows.back() != 0) chosen = static_cast<int32_t>(rows.size()) - 1;
  }
  shown->rows.push_back(rows);
  shown->chosen.push_back(chosen);
}

// The table a list's callback took: the edited entries, kept until the
// next edit, and the user data it was told.
struct Taken {
  std::vector<GXCOLORTAB> entries;
  GXCOLORTAB* table = nullptr;
  void* user = nullptr;
  bool refuse = false;
  int32_t calls = 0;
};
void* TakeTable(GXCOLORTAB* table, int32_t count, int32_t, void* user) {
  auto* t = static_cast<Taken*>(user);
  ++t->calls;
  if (t->refuse) return nullptr;
  t->entries.assign(table, table + count);
  vmFree(table);
  t->user = user;
  return t->entries.data();
}

std::vector<std::string> g_heard;
LRESULT HearChanges(HWND, uint32_t message, WPARAM wParam, LPARAM) {
  if (message == GXDLG_ITEMCHANGED) g_heard.push_back("changed " + std::to_string(wParam));
  return 0;
}

class ColourListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gxScriptClear();
    gxTraceCapture(true);
    module_ = gxRegisterResources(&kModule);
    items_ = gxLoadDialogData(module_, 3100, &count_);
    ASSERT_NE(items_, nullptr);
    list_ = items_[1].colorList;
    ASSERT_NE(list_, nullptr);
    list_->table = table_;
    list_->count = 3;
    list_->draw = DrawRow;
    list_->changed = TakeTable;
    list_->user = &taken_;
    items_[1].entryCount = 3;
    // A second list of the same table (the two colours of a fill).
    *items_[2].colorList = *list_;
    items_[2].entryCount = 3;
    g_heard.clear();
    gxTestSetColorListHook(RecordRows, &shown_);
  }
  void TearDown() override {
    gxTestSetColorListHook(nullptr, nullptr);
    gxFreeDialogData(items_, count_);
    gxScriptClear();
    gxTraceCapture(false);
  }
  int32_t Run(const char* step) {
    EXPECT_TRUE(gxScriptAdd(step)) << step;
    return gxGenDialogBox(module_, 3100, HWND(), HearChanges, items_, count_, 0);
  }

  HINSTANCE module_ = nullptr;
  GXGENDIALOGSTR* items_ = nullptr;
  int32_t count_ = 0;
  GXCOLORLISTSTR* list_ = nullptr;
  GXCOLORTAB table_[3] = {Colour(u"Black", 0x000000), Colour(u"Red", 0x0000FF, 0x21), Colour(u"Sea", 0x804000)};
  Taken taken_;
  Shown shown_;
};

TEST_F(ColourListTest, OnlyColourListsGetAListRecord) {
  EXPECT_EQ(items_[0].colorList, nullptr);
  EXPECT_EQ(items_[1].kind, GXDLG_KIND_COLORLIST);
}

TEST_F(ColourListTest, TheListShowsItsTableAndPicksOnlyItsEntries) {
  EXPECT_EQ(Run("dialog 3100: pick 1 2; pick 1 3; pick 1 -1; ok"), 1);
  EXPECT_EQ(items_[1].value, 2);
  EXPECT_TRUE(items_[1].flags & GXDLG_CHANGED);
  EXPECT_EQ(g_heard, std::vector<std::string>{"changed 1"});  // the refused picks changed nothing
  const std::vector<uint32_t> rows = {0x000000, 0x0000FF, 0x804000};
  ASSERT_FALSE(shown_.rows.empty());
  for (const auto& r : shown_.rows) EXPECT_EQ(r, rows);
  EXPECT_EQ(shown_.chosen.front(), -1);  // entry 0 is black: its stripe cannot show
  EXPECT_EQ(shown_.chosen.back(), 2);

  // Entries kept off the list are neither shown nor picked.
  shown_ = Shown{};
  list_->hidden = 1;
  items_[1].entryCount = 2;
  items_[1].value = 0;
  EXPECT_EQ(Run("dialog 3100: pick 1 2; pick 1 1; ok"), 1);
  EXPECT_EQ(items_[1].value, 1);
  ASSERT_FALSE(shown_.rows.empty());
  EXPECT_EQ(shown_.rows.back(), (std::vector<uint32_t>{0x000000, 0x0000FF}));
}

TEST_F(ColourListTest, AnEditedTableGoesToTheCallbackAndTheListShowsIt) {
  // Entry 1 gets new channels, then a new entry is added and named.
  ASSERT_TRUE(gxScriptAdd("dialog 60110: set 0 1; set 1 10; set 2 20; set 3 30; press 105; text 4 Sky; "
                          "set 3 200; ok"));
  EXPECT_EQ(Run("dialog 3100: edit 1; pick 1 3; ok"), 1);
  ASSERT_EQ(taken_.calls, 1);
  EXPECT_EQ(taken_.user, &taken_);
  ASSERT_EQ(taken_.entries.size(), 4u);
  EXPECT_EQ(list_->table, taken_.entries.data());
  EXPECT_EQ(list_->count, 4);
  EXPECT_EQ(items_[1].entryCount, 4);
  EXPECT_EQ(items_[1].value, 3);
  EXPECT_EQ(taken_.entries[1].rgb, 0x1E140Au);
  EXPECT_EQ(taken_.entries[1].flags, 0);  // edited: no longer linked to the global "Red"
  EXPECT_EQ(std::u16string(taken_.entries[3].name), u"Sky");
  EXPECT_EQ(taken_.entries[3].rgb, 0xC8140Au);
  // The other list of the table shows the edited one too.
  EXPECT_EQ(items_[2].colorList->table, taken_.entries.data());
  EXPECT_EQ(items_[2].entryCount, 4);
  EXPECT_EQ(std::u16string(taken_.entries[2].name), u"Sea");
  EXPECT_EQ(taken_.entries[2].rgb, 0x804000u);
  EXPECT_EQ(g_heard, (std::vector<std::string>{"changed 1", "changed 1"}));
  ASSERT_FALSE(shown_.rows.empty());
  EXPECT_EQ(shown_.rows.back(), (std::vector<uint32_t>{0x000000, 0x1E140A, 0x804000, 0xC8140A}));
}

TEST_F(ColourListTest, AnEditThatIsCancelledRefusedOrImpossibleChangesNothing) {
  struct Case {
    const char* editor;  // the editor's step, or null when it is not reached
    bool refuse;
    bool callback;
    int32_t calls;
  };
  const Case cases[] = {
      {"dialog 60110: set 1 99; cancel", false, true, 0},
      {"dialog 60110: set 1 99; ok", true, true, 1},  // the callback refuses: the library frees the table
      {nullptr, false, false, 0},                     // no callback: the list cannot be edited
  };
  for (const Case& c : cases) {
    taken_ = Taken{};
    taken_.refuse = c.refuse;
    list_->changed = c.callback ? TakeTable : nullptr;
    g_heard.clear();
    if (c.editor) {
      ASSERT_TRUE(gxScriptAdd(c.editor));
    }
    EXPECT_EQ(Run("dialog 3100: edit 1; ok"), 1);
    EXPECT_EQ(taken_.calls, c.calls);
    EXPECT_EQ(list_->table, table_);
    EXPECT_EQ(list_->count, 3);
    EXPECT_EQ(items_[1].entryCount, 3);
    EXPECT_TRUE(g_heard.empty());
    EXPECT_EQ(gxScriptPending(), 0u);
  }
  EXPECT_EQ(table_[1].rgb, 0x0000FFu);  // the list's own table is never written
}

TEST(ColourEditor, KeepsNamesUniqueAndRefusesWhatItCannotEdit) {
  gxScriptClear();
  GXCOLORTAB table[2] = {Colour(u"Black", 0), Colour(u"White", 0xFFFFFF, 8)};
  GXCOLORTAB* edited = nullptr;
  int32_t n = -1;
  // Another entry's name, an empty name and an entry beyond the table are
  // not taken; adding names the entry "Colour n".
  ASSERT_TRUE(gxScriptAdd("dialog 60110: text 4 White; text 4 ; set 0 7; set 2 255; press 105; press 105; ok"));
  ASSERT_EQ(gxEditColors(HWND(), table, 2, &edited, &n), 1);
  ASSERT_NE(edited, nullptr);
  ASSERT_EQ(n, 4);
  EXPECT_EQ(std::u16string(edited[0].name), u"Black");
  EXPECT_EQ(edited[0].rgb, 0x00FF00u);
  EXPECT_EQ(std::u16string(edited[2].name), u"Colour 3");
  EXPECT_EQ(std::u16string(edited[3].name), u"Colour 4");
  EXPECT_EQ(edited[3].rgb, 0x00FF00u);
  EXPECT_EQ(edited[1].flags, 8);  // untouched entries keep their flags
  vmFree(edited);

  ASSERT_TRUE(gxScriptAdd("dialog 60110: set 1 5; cancel"));
  EXPECT_EQ(gxEditColors(HWND(), table, 2, &edited, &n), 0);
  EXPECT_EQ(edited, nullptr);
  EXPECT_EQ(n, 0);
  // No table, none to edit, or more entries than a document holds: the
  // editor does not open.
  std::vector<GXCOLORTAB> many(GX_COLOREDIT_MAX + 1, Colour(u"x", 0));
  EXPECT_EQ(gxEditColors(HWND(), nullptr, 2, &edited, &n), 0);
  EXPECT_EQ(gxEditColors(HWND(), table, 0, &edited, &n), 0);
  EXPECT_EQ(gxEditColors(HWND(), many.data(), GX_COLOREDIT_MAX + 1, &edited, &n), 0);
  EXPECT_EQ(gxScriptUnscripted(), 0);
  gxScriptClear();
}

}  // namespace
