// The stock chooser's sample lists: the three playlist texts of the
// designer's resources read into a pool of their own, freed with it, and
// a missing resource left empty.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/playlist.h"
#include "frame/chooserparts.h"
#include "gxwin/gxres.h"
#include "gxwin/gxwin.h"
#include "stocks/chooser.h"

extern const GXRESTABLE gxres_kvl;

namespace {

std::u16string Text(const char16_t* s) { return s ? s : u""; }

TEST(ChooserSampleLists, TheThreeListsAreReadAndFreedWithTheirPool) {
  HINSTANCE saved = gxGetAppRes();
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  STKCHOOSERSTATE state{};
  ASSERT_EQ(stkLoadChooserLists(&state), 3);
  struct Want {
    int32_t list;
    int32_t sections;
    const char16_t* title;  // section 3
    int32_t rows;           // of the table (256)
    const char16_t* firstTitle;  // column 12 of the first row
  };
  const Want wants[] = {
      {0, 4, u"Sample Mix", 2, u"Harbour Lights"},
      {1, 3, u"Holiday Photos", 3, nullptr},
      {2, 5, u"Summer Songs", 3, u"Harbour Lights"},
  };
  for (const Want& w : wants) {
    SCOPED_TRACE(w.list);
    int32_t count = 0;
    auto* sections = const_cast<PLSECTIONSTR*>(stkChooserSampleList(&state, w.list, &count));
    ASSERT_NE(sections, nullptr);
    ASSERT_EQ(count, w.sections);
    const PLSECTIONSTR* title = plFindSection(sections, count, 3);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(Text(title->value), w.title);
    const PLSECTIONSTR* table = plFirstNonEmptySection(sections, count);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rowCount, w.rows);
    if (w.firstTitle) {
      const int32_t column = plFindColumn(table, 12);
      ASSERT_GE(column, 0);
      ASSERT_GT(table->rows[0].count, column);
      EXPECT_EQ(Text(table->rows[0].values[column]), w.firstTitle);
    }
  }
  int32_t count = -1;
  EXPECT_EQ(stkChooserSampleList(&state, 3, &count), nullptr);
  EXPECT_EQ(count, 0);
  // Loading again replaces the lists; freeing the pool empties them.
  ASSERT_EQ(stkLoadChooserLists(&state), 3);
  stkFreeChooserPool(&state);
  for (int32_t list = 0; list < STK_CHOOSER_SAMPLE_LISTS; ++list) {
    EXPECT_EQ(stkChooserSampleList(&state, list, &count), nullptr);
    EXPECT_EQ(count, 0);
  }
  // With no part read, no part shows a list.
  EXPECT_EQ(stkChooserPartSamples(&state, 0, &count), nullptr);
  appChooserParts(&state, STK_CHOOSER_PARTS_FREE);

  // A module without the resources: every list stays empty.
  static const GXRESENTRY none[] = {{GXRES_STRING, 1, 1, u"x"}};
  static const GXRESTABLE empty = {"chooserlists_none", 1, none};
  gxSetAppRes(gxRegisterResources(&empty));
  STKCHOOSERSTATE bare{};
  EXPECT_EQ(stkLoadChooserLists(&bare), 0);
  EXPECT_EQ(stkChooserSampleList(&bare, 1, &count), nullptr);
  appChooserParts(&bare, STK_CHOOSER_PARTS_FREE);
  gxSetAppRes(saved);
}

}  // namespace
