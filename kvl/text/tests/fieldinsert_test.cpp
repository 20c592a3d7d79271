// The field insert operations refuse what they cannot insert and leave the
// text as it was: a value buffer outside 1 to 1,000 units, a negative
// column, a playlist field while the document shows playlist values, a
// date type outside 0 to 3, and a view that edits no text. A counter field
// without a name in a document without counters makes the global counter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/counters.h"
#include "text/fieldinsert.h"
#include "doc/document.h"
#include "doc/textstore.h"
#include "doc/view.h"
#include "gxmemman/pool.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"
#include "edit/playlistshow.h"
#include "edit/undo.h"
#include "text/layoutfixture.h"

extern const GXRESTABLE gxres_kvl;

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
      {"a playlist field while values are shown, the fields not shown",
       [](VIEWSTR* v) {
         gxScriptAdd("box 2614 -> 7");
         return mrgInsertIndexedField(v, 3, 24, 1, 1, 0);
       },
       true},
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

// A playlist field asked for while the document shows playlist values:
// No leaves everything; Yes switches the document to the fields as one
// undo step and still inserts nothing; the insert that follows goes in,
// and every playlist field of its paragraph takes its option byte.
TEST(FieldInsert, APlaylistFieldWhileValuesAreShownAsksToShowTheFieldsFirst) {
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  gxScriptClear();
  gxClearUndo(nullptr);
  std::string error;
  TXTFIXTURE* fx = txtFixtureLoad("area 4000 4000\npara : Hello\n", &error);
  ASSERT_NE(fx, nullptr) << error;
  DOCUMENTSTR* d = txtFixtureDocument(fx);
  TEXTSTORESTR* s = txtFixtureStore(fx);
  VIEWSTR view{};
  view.document = d;
  view.editStore = s;
  view.selEnds[SELEND_CARET].position.paragraph = s->first;
  view.selEnds[SELEND_ANCHOR].position.paragraph = s->first;
  const std::u16string before(s->first->text, s->first->length);
  d->showPlaylistValues = 1;
  gxScriptAdd("box 2614 -> 7");
  EXPECT_EQ(mrgInsertIndexedField(&view, 12, 24, 1, 1, 1), 0);
  EXPECT_EQ(gxScriptPending(), 0u) << "the question was not asked";
  EXPECT_EQ(d->showPlaylistValues, 1);
  EXPECT_EQ(std::u16string(s->first->text, s->first->length), before);
  gxScriptAdd("box 2614 -> 6");
  EXPECT_EQ(mrgInsertIndexedField(&view, 12, 24, 1, 1, 1), 0);
  EXPECT_EQ(gxScriptPending(), 0u);
  EXPECT_EQ(d->showPlaylistValues, 0);
  int32_t kind = -1;
  EXPECT_NE(docNewestUndo(&kind), nullptr);
  EXPECT_EQ(kind, 115);
  EXPECT_EQ(std::u16string(s->first->text, s->first->length), before);
  ASSERT_EQ(mrgInsertIndexedField(&view, 12, 24, 1, 1, 2), 1);
  // The field's option word: the blank-line flag and the option byte.
  const GXCHAR* t = s->first->text;
  ASSERT_EQ(t[0], 3);
  EXPECT_EQ(t[2], 12);
  EXPECT_EQ(t[6], 0x0201);
  EXPECT_EQ(gxScriptUnscripted(), 0);
  gxClearUndo(nullptr);
  txtFixtureFree(fx);
}

std::u16string Str(GXCSTR s) { return s ? std::u16string(s) : std::u16string(u"(null)"); }

// The counter list: a document without counters gets its global counter
// (with a new counter's values) the first time names are asked for, once;
// the no-link entry leads when asked; a counter field without a name names
// the first counter.
TEST(CounterNames, ADocumentWithoutCountersGetsItsGlobalCounterOnce) {
  std::string error;
  TXTFIXTURE* fx = txtFixtureLoad("area 4000 4000\npara : Hello\n", &error);
  ASSERT_NE(fx, nullptr) << error;
  DOCUMENTSTR* d = txtFixtureDocument(fx);
  ASSERT_EQ(d->counterCount, 0);
  struct Case {
    int32_t withNoLink;
    std::vector<std::u16string> names;
  } cases[] = {{0, {u"GlobalCounter"}}, {1, {u"", u"GlobalCounter"}}, {0, {u"GlobalCounter"}}};
  for (const Case& c : cases) {
    int32_t n = -1;
    GXCSTR* names = dlgCounterNames(d, &n, c.withNoLink);
    ASSERT_NE(names, nullptr);
    std::vector<std::u16string> got;
    for (int32_t i = 0; i < n; ++i) got.push_back(Str(names[i]));
    EXPECT_EQ(got, c.names) << "no-link entry " << c.withNoLink;
    vmFree(names);
  }
  ASSERT_EQ(d->counterCount, 1);
  const COUNTERSTR& g = d->counters[0];
  EXPECT_EQ(g.current, 1);
  EXPECT_EQ(g.start, 1);
  EXPECT_EQ(g.step, 1);
  EXPECT_EQ(g.limit, 999999999999999999LL);
  EXPECT_EQ(g.working, 1);
  EXPECT_EQ(g.flags, 0u);
  EXPECT_EQ(Str(g.trigger), u"");
  EXPECT_EQ(Str(g.format), u"#####");
  EXPECT_EQ(dlgGlobalCounter(d), &d->counters[0]);
  txtFixtureFree(fx);
}

// The serial number is the global counter's current value: reading it
// makes no counter; setting it makes the counter when needed and moves its
// start and running value along, leaving other counters alone.
TEST(CounterNames, TheSerialNumberReadsAndSetsTheGlobalCounter) {
  std::string error;
  TXTFIXTURE* fx = txtFixtureLoad("area 4000 4000\npara : Hello\n", &error);
  ASSERT_NE(fx, nullptr) << error;
  DOCUMENTSTR* d = txtFixtureDocument(fx);
  ASSERT_EQ(mrgFindOrAddCounter(d, u"Tickets", 1), 0);
  d->counters[0].current = 77;
  EXPECT_EQ(dlgSerialNumberGet(d), 0);
  EXPECT_EQ(d->counterCount, 1) << "reading made a counter";
  struct Case {
    int64_t value;
  } cases[] = {{42}, {-5}, {0}, {999999999999999999LL}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(dlgSerialNumberSet(d, c.value), c.value);
    ASSERT_EQ(d->counterCount, 2);
    const COUNTERSTR& g = d->counters[1];
    EXPECT_EQ(Str(g.name), u"GlobalCounter");
    EXPECT_EQ(g.current, c.value);
    EXPECT_EQ(g.start, c.value);
    EXPECT_EQ(g.working, c.value);
    EXPECT_EQ(dlgSerialNumberGet(d), c.value);
    EXPECT_EQ(d->counters[0].current, 77);
  }
  EXPECT_EQ(dlgSerialNumberGet(nullptr), 0);
  EXPECT_EQ(dlgSerialNumberSet(nullptr, 3), 0);
  txtFixtureFree(fx);
}

TEST(CounterNames, AFieldWithoutANameNamesTheFirstCounter) {
  for (const bool hasCounters : {false, true}) {
    SCOPED_TRACE(hasCounters ? "the document has counters" : "the document has none");
    std::string error;
    TXTFIXTURE* fx = txtFixtureLoad("area 4000 4000\npara : Hello\n", &error);
    ASSERT_NE(fx, nullptr) << error;
    DOCUMENTSTR* d = txtFixtureDocument(fx);
    if (hasCounters) {
      ASSERT_EQ(mrgFindOrAddCounter(d, u"Tickets", 1), 0);
      ASSERT_EQ(mrgFindOrAddCounter(d, u"Seats", 1), 1);
    }
    TEXTSTORESTR* s = txtFixtureStore(fx);
    VIEWSTR view{};
    view.document = d;
    view.editStore = s;
    view.selEnds[SELEND_CARET].position.paragraph = s->first;
    view.selEnds[SELEND_ANCHOR].position.paragraph = s->first;
    ASSERT_EQ(mrgInsertCounterField(&view, nullptr), 1);
    EXPECT_EQ(d->counterCount, hasCounters ? 2 : 1);
    // The element (kind 3) at the start of the paragraph names the counter.
    const GXCHAR* t = s->first->text;
    ASSERT_GE(s->first->length, 6u);
    ASSERT_EQ(t[0], 3);
    EXPECT_EQ(t[2], 3);
    EXPECT_EQ(Str(t + 3), hasCounters ? u"Tickets" : u"GlobalCounter");
    txtFixtureFree(fx);
  }
}

// New counter names: the first "Counter<n>" that no counter uses, names
// compared without case.
TEST(CounterNames, ANewNameIsTheFirstNumberNoCounterUses) {
  struct Case {
    std::vector<std::u16string> existing;
    std::u16string name;
  } cases[] = {
      {{}, u"Counter1"},
      {{u"Counter1"}, u"Counter2"},
      {{u"COUNTER1", u"counter2", u"Counter4"}, u"Counter3"},
      {{u"GlobalCounter", u"Counter2"}, u"Counter1"},
  };
  for (const Case& c : cases) {
    std::string error;
    TXTFIXTURE* fx = txtFixtureLoad("area 4000 4000\npara : x\n", &error);
    ASSERT_NE(fx, nullptr) << error;
    DOCUMENTSTR* d = txtFixtureDocument(fx);
    for (const std::u16string& e : c.existing) ASSERT_GE(mrgFindOrAddCounter(d, e.c_str(), 1), 0);
    GXCHAR buffer[32] = {};
    ASSERT_EQ(dlgCounterName(d, buffer, 32), 1);
    EXPECT_EQ(Str(buffer), c.name);
    // A buffer too small for the name is refused, not cut.
    GXCHAR small[5] = {};
    EXPECT_EQ(dlgCounterName(d, small, 5), 0);
    txtFixtureFree(fx);
  }
}

}  // namespace
