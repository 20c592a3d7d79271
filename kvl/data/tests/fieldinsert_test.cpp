// The field insert operations refuse what they cannot insert and leave the
// text as it was: a value buffer outside 1 to 1,000 units, a negative
// column, a playlist field while the document shows playlist values, a
// counter field in a document without counters, a date type outside 0 to
// 3, and a view that edits no text.
#include <gtest/gtest.h>

#include <string>

#include "data/fieldinsert.h"
#include "doc/document.h"
#include "doc/textstore.h"
#include "doc/view.h"
#include "text/layoutfixture.h"

namespace {

TEST(FieldInsert, RefusedInsertsLeaveTheTextAlone) {
  std::string error;
  TXTFIXTURE* fx = txtFixtureLoad("area 4000 4000\npara : Hello\n", &error);
  ASSERT_NE(fx, nullptr) << error;
  DOCUMENTSTR* d = txtFixtureDocument(fx);
  TEXTSTORESTR* s = txtFixtureStore(fx);
  const std::u16string before(s->first->text, s->first->length);
  VIEWSTR view{};
  view.document = d;
  view.editStore = s;
  struct Case {
    const char* what;
    int32_t (*insert)(VIEWSTR*);
    bool showPlaylistValues;
  } cases[] = {
      {"an empty value buffer", [](VIEWSTR* v) { return mrgInsertIndexedField(v, 0, 0, 1, 0, 0); }, false},
      {"a value buffer of 1,001 units", [](VIEWSTR* v) { return mrgInsertIndexedField(v, 0, 1001, 1, 0, 0); }, false},
      {"a negative column", [](VIEWSTR* v) { return mrgInsertIndexedField(v, -1, 24, 1, 0, 0); }, false},
      {"a playlist field while values are shown", [](VIEWSTR* v) { return mrgInsertIndexedField(v, 3, 24, 1, 1, 0); },
       true},
      {"a counter without counters", [](VIEWSTR* v) { return mrgInsertCounterField(v, nullptr); }, false},
      {"a date of type 4", [](VIEWSTR* v) { return mrgInsertDateTimeField(v, u"d", 4); }, false},
      {"no view", [](VIEWSTR*) { return mrgInsertNumberField(nullptr, 0); }, false},
      {"a view that edits no text",
       [](VIEWSTR* v) {
         VIEWSTR none = *v;
         none.editStore = nullptr;
         return mrgInsertPageField(&none, 0, 0) + mrgInsertDateField(none.document, &none);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    d->showPlaylistValues = c.showPlaylistValues ? 1 : 0;
    EXPECT_EQ(c.insert(&view), 0);
    EXPECT_EQ(std::u16string(s->first->text, s->first->length), before);
  }
  txtFixtureFree(fx);
}

}  // namespace
