// A field element taken as a whole: a double click on its value selects
// it from its first unit to just after its trailer and opens what edits its
// kind; the selection then names the element, for the kinds the Insert
// Field dialog edits, and only while it covers that element exactly.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "data/fields.h"
#include "dialogs/insertfielddlg.h"
#include "doc/document.h"
#include "doc/services.h"
#include "doc/textstore.h"
#include "gxwin/gxres.h"
#include "doc/view.h"
#include "text/layout.h"
#include "text/layoutfixture.h"

extern const GXRESTABLE gxres_kvl;

namespace {

struct Edited {
  TXTFIXTURE* fx = nullptr;
  VIEWSTR view{};
  // The paragraph "ab <element> cd" laid out, edited in the text tool.
  Edited(const GXCHAR* element, int32_t length) {
    // The designer's resources, which hold the Insert Field dialog.
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    const std::string text = "pages 9600 1200 100\npara : ab \\f" + std::to_string(element[2]) + "," +
                             std::to_string(length - 6) + " cd\n";
    std::string error;
    fx = txtFixtureLoad(text, &error);
    EXPECT_NE(fx, nullptr) << error;
    if (!fx) return;
    view.document = txtFixtureDocument(fx);
    view.editStore = txtFixtureStore(fx);
    view.toolMode = 1;
    std::copy(element, element + length, First()->text + 3);
    txtInvalidateFrom(view.editStore, nullptr, 0x4000);
    EXPECT_TRUE(txtFormatStoreFully(view.editStore, nullptr, 0));
  }
  // The Insert Field dialog a double click opened stays open beside the
  // program (it follows the next document); it is closed here, before the
  // document it shows goes.
  ~Edited() {
    if (dlgInsertFieldOpen()) gxGenEndDialog(dlgInsertFieldWindow(), 0);
    txtFixtureFree(fx);
  }
  PARAGRAPHSTR* First() { return view.editStore->first; }
  // The run that shows the field's value, or null.
  const TEXTRUNSTR* FieldRun() {
    PARAGRAPHSTR* p = First();
    for (uint16_t r = 0; r < p->runCount; ++r)
      if (p->runs[r].flags & MRG_RUN_FIELD) return &p->runs[r];
    return nullptr;
  }
};

TEST(FieldSelect, DoubleClickSelectsTheWholeElementByKind) {
  struct Case {
    const char* what;
    int32_t (*make)(GXCHAR* buffer, int32_t capacity);
    bool edited;      // the Insert Field dialog edits its kind
    bool opensDialog;  // a double click opens it (a counter has a dialog of its own)
  } cases[] = {
      {"date", [](GXCHAR* b, int32_t n) { return mrgMakeDateTimeElement(b, n, u"yyyy", MRG_DATE, 1797154215u); }, true,
       true},
      {"automatic number", [](GXCHAR* b, int32_t n) { return mrgMakeNumberElement(b, n, 0); }, true, true},
      {"counter", [](GXCHAR* b, int32_t n) { return mrgMakeCounterElement(b, n, u"Disc"); }, true, false},
      {"file name", [](GXCHAR* b, int32_t n) { return mrgMakeFileNameElement(b, n, 0); }, true, true},
      {"page number", [](GXCHAR* b, int32_t n) { return mrgMakePageElement(b, n, 0, 0); }, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GXCHAR element[400];
    const int32_t length = c.make(element, 400);
    ASSERT_GT(length, 0);
    Edited e(element, length);
    ASSERT_NE(e.fx, nullptr);
    const TEXTRUNSTR* run = e.FieldRun();
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(mrgFieldDoubleClick(&e.view, e.First(), run), 1);
    EXPECT_EQ(dlgInsertFieldOpen(), c.opensDialog ? 1 : 0);
    EXPECT_EQ(e.view.selectionMode, 1);
    EXPECT_EQ(e.view.selEnds[SELEND_ANCHOR].position.paragraph, e.First());
    EXPECT_EQ(e.view.selEnds[SELEND_CARET].position.paragraph, e.First());
    EXPECT_EQ(e.view.selEnds[SELEND_ANCHOR].position.offset, 3);
    EXPECT_EQ(e.view.selEnds[SELEND_CARET].position.offset, 3 + length);
    EXPECT_EQ(mrgSelectedFieldElement(&e.view), c.edited ? e.First()->text + 3 : nullptr);
  }
}

TEST(FieldSelect, OnlyAnExactSelectionInTheTextToolNamesTheElement) {
  GXCHAR element[400];
  const int32_t length = mrgMakeNumberElement(element, 400, 0);
  ASSERT_GT(length, 0);
  Edited e(element, length);
  ASSERT_NE(e.fx, nullptr);
  PARAGRAPHSTR* p = e.First();
  // A run of plain text is no field: nothing is selected.
  const TEXTRUNSTR* plain = nullptr;
  for (uint16_t r = 0; r < p->runCount; ++r)
    if (!(p->runs[r].flags & MRG_RUN_FIELD) && p->runs[r].length > 0) plain = &p->runs[r];
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(mrgFieldDoubleClick(&e.view, p, plain), 0);
  EXPECT_EQ(e.view.selectionMode, 0);
  // An object's piece is not opened as a field either.
  TEXTRUNSTR object = *e.FieldRun();
  object.flags |= 0x0020;
  EXPECT_EQ(mrgFieldDoubleClick(&e.view, p, &object), 0);

  ASSERT_EQ(mrgFieldDoubleClick(&e.view, p, e.FieldRun()), 1);
  ASSERT_EQ(mrgSelectedFieldElement(&e.view), p->text + 3);
  // Ends the other way round name it too.
  std::swap(e.view.selEnds[SELEND_ANCHOR], e.view.selEnds[SELEND_CARET]);
  EXPECT_EQ(mrgSelectedFieldElement(&e.view), p->text + 3);
  struct Change {
    const char* what;
    void (*apply)(VIEWSTR* v);
  } changes[] = {
      {"one unit short", [](VIEWSTR* v) { --v->selEnds[SELEND_ANCHOR].position.offset; }},
      {"one unit more", [](VIEWSTR* v) { ++v->selEnds[SELEND_ANCHOR].position.offset; }},
      {"starting before the element", [](VIEWSTR* v) { --v->selEnds[SELEND_CARET].position.offset; }},
      {"the pointer tool", [](VIEWSTR* v) { v->toolMode = 5; }},
      {"cells selected", [](VIEWSTR* v) { v->selectionMode = 2; }},
      {"ends in two paragraphs", [](VIEWSTR* v) { v->selEnds[SELEND_CARET].position.paragraph = nullptr; }},
  };
  const VIEWSTR exact = e.view;
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    e.view = exact;
    c.apply(&e.view);
    EXPECT_EQ(mrgSelectedFieldElement(&e.view), nullptr);
  }
  e.view = exact;
}

TEST(FieldSelect, UserInformationListsLoadAgainAfterBeingFreed) {
  const int32_t items = mrgUserInfoItemCount();
  ASSERT_GT(items, 0);
  mrgFreeUserInfoLists();
  EXPECT_EQ(mrgUserInfoItemCount(), items);
}

}  // namespace
