// The view dispatcher's commands on fields: Insert Date (420) and Insert
// Time (421) put a date or a time element at the caret of the text the
// view edits, and only while it edits text; 419, which the frame sends to
// every document window after the user information changed, lays out
// again a document that shows user-information fields, so that they read
// the new profile. A document holding date fields that is made untitled
// shows the time now in them from then on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "data/fields.h"
#include "doc/document.h"
#include "doc/services.h"
#include "doc/textstore.h"
#include "doc/view.h"
#include "gxwin/gxwin.h"
#include "text/layout.h"
#include "text/layoutfixture.h"
#include "windows/docframe.h"
#include "windows/viewcommand.h"

namespace {

struct Fixture {
  TXTFIXTURE* fx = nullptr;
  VIEWSTR view{};
  explicit Fixture(const std::string& text) {
    std::string error;
    fx = txtFixtureLoad(text, &error);
    EXPECT_NE(fx, nullptr) << error;
    if (!fx) return;
    view.document = txtFixtureDocument(fx);
    view.editStore = txtFixtureStore(fx);
    view.selEnds[SELEND_CARET].position.paragraph = view.editStore->first;
    view.selEnds[SELEND_ANCHOR].position.paragraph = view.editStore->first;
  }
  // The undo steps of an insert name this document: they go first.
  ~Fixture() {
    gxClearUndo(nullptr);
    txtFixtureFree(fx);
  }
  PARAGRAPHSTR* First() { return view.editStore->first; }
};

TEST(ViewFieldCommands, DateAndTimeCommandsInsertTheirFieldsWhileTextIsEdited) {
  struct Case {
    const char* what;
    uint32_t command;
    int32_t toolMode;
    int32_t type;  // the element's type, -1: nothing inserted
  } cases[] = {
      {"Insert Date in the text tool", 420, 1, MRG_DATE},
      {"Insert Time in the text tool", 421, 1, MRG_TIME},
      {"Insert Date with the pointer tool", 420, 5, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f("area 4000 4000\npara : Hello\n");
    ASSERT_NE(f.fx, nullptr);
    f.view.toolMode = c.toolMode;
    const uint32_t before = f.First()->length;
    EXPECT_EQ(winViewCommand(&f.view, c.command, 0, 0), 0);
    const GXCHAR* t = f.First()->text;
    if (c.type < 0) {
      EXPECT_EQ(f.First()->length, before);
      continue;
    }
    // A kind-2 element at the caret: 3, L, 2, ..., type in p4's high byte.
    ASSERT_GT(f.First()->length, before);
    ASSERT_EQ(t[0], 3);
    EXPECT_EQ(t[2], 2);
    EXPECT_EQ(t[3 + 4] >> 8, c.type);
    EXPECT_NE(f.view.document->fieldMarks & DOCM_DATE_TIME, 0);
  }
}

TEST(ViewFieldCommands, UserInformationRefreshReadsTheNewProfile) {
  gxCfgClose(0);
  gxCfgOpen(u"ViewFieldCommandsTest");
  gxWriteCfgString(u"UserInfo", u"Name", u"Ada");
  Fixture f("pages 9600 1200 100\npara : \\f6,83\n");
  ASSERT_NE(f.fx, nullptr);
  GXCHAR e[100];
  const int32_t n = mrgMakeUserInfoElement(e, 100, 1, 80);
  ASSERT_GT(n, 0);
  // The element stands in for the fixture's placeholder of the same size.
  ASSERT_GE(f.First()->length, uint32_t(n));
  std::copy(e, e + n, f.First()->text);
  DOCUMENTSTR* d = f.view.document;
  txtInvalidateFrom(f.view.editStore, nullptr, 0x4000);
  ASSERT_TRUE(txtFormatStoreFully(f.view.editStore, nullptr, 0));
  const GXCHAR* value = f.First()->text + 3 + 3;
  EXPECT_EQ(std::u16string(value), u"Ada");
  ASSERT_NE(d->fieldMarks & DOCM_USER_INFO, 0);
  gxWriteCfgString(u"UserInfo", u"Name", u"Bea");
  f.view.toolMode = 1;
  EXPECT_EQ(winViewCommand(&f.view, 419, 0, 0), 0);
  value = f.First()->text + 3 + 3;
  EXPECT_EQ(std::u16string(value), u"Bea");
  // The refresh switch is on only while the document is laid out.
  EXPECT_EQ(d->fieldMarks & DOCM_REREAD_USER, 0);
  gxWriteCfgString(u"UserInfo", u"Name", nullptr);
  gxCfgClose(0);
}

// 2027-01-02 17:04:05 UTC.
void FixedClock(GXFILETIME* now) {
  const uint64_t ticks = uint64_t(1798909445LL + 11644473600LL) * 10000000ULL;
  now->dwLowDateTime = uint32_t(ticks);
  now->dwHighDateTime = uint32_t(ticks >> 32);
}

TEST(ViewFieldCommands, DateFieldsOfADocumentMadeUntitledShowTheTimeNow) {
  setenv("TZ", "UTC", 1);
  tzset();
  mrgSetFieldClock(FixedClock);
  Fixture f("pages 9600 1200 100\npara : x\n");
  ASSERT_NE(f.fx, nullptr);
  f.view.toolMode = 1;
  // Inserted at 2026-12-13 09:30:15 UTC, as a date field of that time.
  GXCHAR e[200];
  const int32_t n = mrgMakeDateTimeElement(e, 200, u"yyyy-mm-dd", MRG_DATE, 1797154215u);
  ASSERT_GT(n, 0);
  DOCUMENTSTR* d = f.view.document;
  ASSERT_EQ(txtInsertText(f.view.editStore, &f.view, e, uint32_t(n), -1, 1), 1);
  d->fieldMarks |= DOCM_DATE_TIME;
  auto shown = [&]() {
    txtInvalidateFrom(f.view.editStore, nullptr, 0x4000);
    EXPECT_TRUE(txtFormatStoreFully(f.view.editStore, nullptr, 0));
    const GXCHAR* p = f.First()->text + 3;
    return std::u16string(p + p[0]);
  };
  EXPECT_EQ(shown(), u"2026-12-13");
  winMakeUntitled(&f.view);
  EXPECT_EQ(shown(), u"2027-01-02");
  mrgSetFieldClock(nullptr);
}

}  // namespace
