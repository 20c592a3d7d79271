// The Insert Field dialog run from scripts: its first page follows the
// command, the selected field or the code given, else the page it was
// closed on; Insert on each page puts that page's field at the caret as
// one undo step while the dialog stays open; Close inserts nothing. The
// field chooser returns the chosen field as a code in its named form.
#include "dialogs/insertfielddlg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/fields.h"
#include "data/merge.h"
#include "dialogs/modeless.h"
#include "gxmemman/pool.h"
#include "gxwin/gxtest.h"
#include "insertdoc.h"
#include "edit/undo.h"

namespace {

using insertdoc::Doc;

std::u16string ElementPicture(const GXCHAR* e) {
  const GXCHAR* p = e + 3;
  return std::u16string(p + 5, p + 5 + (p[0] - 6));
}

TEST(InsertFieldDialog, TheFirstPageFollowsCommandSelectionAndCode) {
  Doc doc;
  GXCHAR merge[64] = {}, user[64] = {}, date[128] = {}, counter[96] = {};
  merge[2] = MRG_FIELD_MERGE;
  ASSERT_GT(mrgMakeUserInfoElement(user, 64, 1, 20), 0);
  ASSERT_GT(mrgMakeDateTimeElement(date, 128, u"D MMMM YYYY", MRG_DATE, 0), 0);
  ASSERT_GT(mrgMakeCounterElement(counter, 96, u"Tickets"), 0);
  GXCHAR playlist[8] = {3, 0, MRG_FIELD_PLAYLIST};
  const struct {
    const char* what;
    int32_t mask, mode;
    const GXCHAR* element;
    const char16_t* code;
    int32_t page;
  } cases[] = {
      {"mode 1: user information", 15, 1, nullptr, nullptr, IF_PAGE_USER},
      {"mode 2: merge fields", 15, 2, nullptr, nullptr, IF_PAGE_MERGE},
      {"mode 4: playlist fields", 15, 4, nullptr, nullptr, IF_PAGE_PLAYLIST},
      {"a mode past the pages is clamped", 15, 9, nullptr, nullptr, IF_PAGE_PLAYLIST},
      {"the mode wins over a selected field", 15, 1, merge, nullptr, IF_PAGE_USER},
      {"a merge field", 15, 0, merge, nullptr, IF_PAGE_MERGE},
      {"a user-information field", 15, 0, user, nullptr, IF_PAGE_USER},
      {"a playlist field", 15, 0, playlist, nullptr, IF_PAGE_PLAYLIST},
      {"a date field", 15, 0, date, nullptr, IF_PAGE_FIELDS},
      {"a counter field", 15, 0, counter, nullptr, IF_PAGE_FIELDS},
      {"a merge code", 15, 0, nullptr, u"{Merge Field?#3=City}", IF_PAGE_MERGE},
      {"a user-information code", 15, 0, nullptr, u"{User Information?Name}", IF_PAGE_USER},
      {"a playlist code", 15, 0, nullptr, u"{Playlist?Title}", IF_PAGE_PLAYLIST},
      {"a date code", 15, 0, nullptr, u"{Print Date?D MMMM YYYY}", IF_PAGE_FIELDS},
      {"a hidden page gives way to the first shown", 1 << 2 | 1 << 3, 2, nullptr, nullptr, IF_PAGE_FIELDS},
  };
  for (const auto& c : cases) {
    INSERTFIELDSTR s{};
    s.pageMask = c.mask;
    s.document = doc.d;
    EXPECT_EQ(dlgSetupFieldPages(&s, c.mode, c.element, c.code), c.page) << c.what;
  }
}

TEST(InsertFieldDialog, InsertPutsEachPagesFieldAtTheCaret) {
  struct Field {
    int32_t kind;
    int32_t param;             // parameter unit checked (-1 none)
    int32_t value;             // its value
    const char16_t* text;      // the counter's name or the date's picture
  };
  const struct {
    const char* what;
    int32_t mode;
    const char* script;
    std::vector<Field> fields;
    const char* options = nullptr;  // the field options dialog's answer (null: not opened)
  } cases[] = {
      {"a user-information field", 1, "set 2 1; press 1; cancel", {{MRG_FIELD_USERINFO, 1, 1, nullptr}}},
      {"a merge field by its column", 2, "set 3 5; press 1; cancel", {{MRG_FIELD_MERGE, 4, 5, nullptr}}},
      {"two inserts while the dialog stays open", 2, "set 3 1; press 1; set 3 2; press 1; cancel",
       {{MRG_FIELD_MERGE, 4, 1, nullptr}, {MRG_FIELD_MERGE, 4, 2, nullptr}}},
      {"a pressed list stands for its double click", 2, "set 3 4; press 12; cancel", {{MRG_FIELD_MERGE, 4, 4, nullptr}}},
      {"the page turned to by the user", 1, "set 1 1; set 3 3; press 1; cancel", {{MRG_FIELD_MERGE, 4, 3, nullptr}}},
      {"a date with the chosen picture", 3, "set 5 1; set 6 2; press 1; cancel",
       {{MRG_FIELD_DATETIME, 4, MRG_DATE << 8, u"MMMM D, YYYY"}}},
      {"a print time", 3, "set 5 9; set 6 0; press 1; cancel",
       {{MRG_FIELD_DATETIME, 4, MRG_PRINT_TIME << 8, u"H:MM AM"}}},
      {"a counter", 3, "set 5 10; press 1; cancel", {{MRG_FIELD_COUNTER, -1, 0, u"GlobalCounter"}}},
      {"an automatic number in the chosen style", 3, "set 5 0; set 6 2; press 1; cancel",
       {{MRG_FIELD_NUMBER, 0, 2, nullptr}}},
      {"a file name with its full path", 3, "set 5 3; set 6 1; press 1; cancel", {{MRG_FIELD_FILENAME, 0, 1, nullptr}}},
      {"a date in a picture typed into the field options", 3, "set 5 1; set 6 2; press 12; press 1; cancel",
       {{MRG_FIELD_DATETIME, 4, MRG_DATE << 8, u"YYYY-MM"}}, "dialog 2037: text 1 YYYY-MM; ok"},
      {"the field options cancelled: the chosen picture", 3, "set 5 2; set 6 0; press 12; press 1; cancel",
       {{MRG_FIELD_DATETIME, 4, MRG_TIME << 8, u"H:MM AM"}}, "dialog 2037: text 1 YYYY-MM; cancel"},
      {"a page field is not inserted from here", 3, "set 5 6; press 1; cancel", {}},
      {"Close alone inserts nothing", 2, "cancel", {}},
  };
  for (const auto& c : cases) {
    Doc doc;
    mrgSetDefaultFieldList(doc.d);
    ASSERT_GT(doc.d->fieldCount, 5);
    const std::u16string before = doc.Text();
    ASSERT_TRUE(gxScriptAdd((std::string("dialog 2133: ") + c.script).c_str())) << c.what;
    if (c.options) { ASSERT_TRUE(gxScriptAdd(c.options)) << c.what; }
    EXPECT_EQ(dlgInsertFieldDialog(doc.d, &doc.view, c.mode), 1) << c.what;
    EXPECT_EQ(gxScriptPending(), 0u) << c.what;
    EXPECT_EQ(gxScriptUnscripted(), 0) << c.what;
    EXPECT_EQ(dlgInsertFieldOpen(), 0) << c.what;
    std::vector<int32_t> kinds;
    for (const Field& f : c.fields) kinds.push_back(f.kind);
    ASSERT_EQ(doc.FieldKinds(), kinds) << c.what;
    int32_t undoKind = -1;
    if (c.fields.empty()) {
      EXPECT_EQ(doc.Text(), before) << c.what;
      EXPECT_EQ(docNewestUndo(&undoKind), nullptr) << c.what;
      continue;
    }
    ASSERT_NE(docNewestUndo(&undoKind), nullptr) << c.what;
    EXPECT_EQ(undoKind, 51) << c.what;
    // The caret moves on after each insert: the fields in the order made.
    const GXCHAR* e = doc.FirstField();
    for (const Field& f : c.fields) {
      ASSERT_NE(e, nullptr) << c.what;
      if (f.param >= 0) { EXPECT_EQ(e[3 + f.param], f.value) << c.what; }
      if (f.text && f.kind == MRG_FIELD_COUNTER) { EXPECT_EQ(std::u16string(e + 3), f.text) << c.what; }
      if (f.text && f.kind == MRG_FIELD_DATETIME) { EXPECT_EQ(ElementPicture(e), f.text) << c.what; }
      e += e[1] + 6;
    }
  }
}

TEST(InsertFieldDialog, ReopenedItShowsThePageItWasClosedOn) {
  Doc doc;
  mrgSetDefaultFieldList(doc.d);
  ASSERT_TRUE(gxScriptAdd("dialog 2133: set 1 1; cancel"));
  ASSERT_EQ(dlgInsertFieldDialog(doc.d, &doc.view, 1), 1);
  // Opened from the context with no field selected: the merge page.
  ASSERT_TRUE(gxScriptAdd("dialog 2133: set 3 2; press 1; cancel"));
  ASSERT_EQ(dlgInsertFieldDialog(doc.d, &doc.view, 0), 1);
  ASSERT_EQ(doc.FieldKinds(), std::vector<int32_t>{MRG_FIELD_MERGE});
  EXPECT_EQ(doc.FirstField()[7], 2);
}

TEST(InsertFieldDialog, WithoutADocumentNothingCanBeInserted) {
  Doc doc;
  const std::u16string before = doc.Text();
  ASSERT_TRUE(gxScriptAdd("dialog 2133: set 1 1; press 1; press 12; set 1 2; press 1; cancel"));
  EXPECT_EQ(dlgInsertFieldDialog(nullptr, &doc.view, 2), 1);
  EXPECT_EQ(gxScriptPending(), 0u);
  EXPECT_EQ(doc.Text(), before);
  // A template document counts as none.
  doc.d->documentKind = 3;
  ASSERT_TRUE(gxScriptAdd("dialog 2133: set 1 2; press 1; cancel"));
  EXPECT_EQ(dlgInsertFieldDialog(doc.d, &doc.view, 3), 1);
  EXPECT_EQ(doc.Text(), before);
}

// The dialog is modeless: it stays open after the command, a second
// opening does nothing, each Insert while it is open is one insertion, it
// follows the active document (none: nothing can be inserted), and Close
// ends it, keeping its place for the next showing.
TEST(InsertFieldDialog, ItStaysOpenBesideTheProgramUntilClose) {
  Doc doc;
  mrgSetDefaultFieldList(doc.d);
  ASSERT_EQ(dlgInsertFieldDialog(doc.d, &doc.view, 2), 1);
  EXPECT_EQ(gxScriptUnscripted(), 0);
  ASSERT_EQ(dlgInsertFieldOpen(), 1);
  const HWND window = dlgInsertFieldWindow();
  ASSERT_TRUE(window);
  EXPECT_TRUE(IsWindow(window));
  EXPECT_EQ(dlgInsertFieldDialog(doc.d, &doc.view, 1), 0);
  EXPECT_EQ(dlgInsertFieldWindow(), window);

  ASSERT_TRUE(gxTestDialogActions(window, "set 3 2; press 1"));
  ASSERT_TRUE(gxTestDialogActions(window, "set 3 4; ok"));  // Insert keeps it open
  EXPECT_EQ(doc.FieldKinds(), (std::vector<int32_t>{MRG_FIELD_MERGE, MRG_FIELD_MERGE}));
  EXPECT_EQ(dlgInsertFieldOpen(), 1);
  // Another view became active, one with no document: nothing goes in.
  dlgRefreshInsertField(nullptr, nullptr, 0);
  ASSERT_TRUE(gxTestDialogActions(window, "set 3 1; press 1"));
  EXPECT_EQ(doc.FieldKinds().size(), 2u);
  // Back to the document: the merge list is filled again.
  dlgRefreshInsertField(doc.d, &doc.view, 0);
  ASSERT_TRUE(gxTestDialogActions(window, "set 3 1; press 1"));
  EXPECT_EQ(doc.FieldKinds().size(), 3u);

  // Moved by the user, then closed: the place is kept.
  RECT r{};
  ASSERT_TRUE(GetWindowRect(window, &r));
  MoveWindow(window, 37, 52, r.right - r.left, r.bottom - r.top, 1);
  ASSERT_TRUE(gxTestDialogActions(window, "cancel"));
  EXPECT_EQ(dlgInsertFieldOpen(), 0);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(dlgModelessPlace(DLG_PLACE_FIELD).x, 37);
  EXPECT_EQ(dlgModelessPlace(DLG_PLACE_FIELD).y, 52);
  ASSERT_EQ(dlgInsertFieldDialog(doc.d, &doc.view, 0), 1);
  ASSERT_TRUE(GetWindowRect(dlgInsertFieldWindow(), &r));
  EXPECT_EQ(r.left, 37);
  EXPECT_EQ(r.top, 52);
  // It opens again on the page it was closed on (the merge page): Insert
  // there puts a merge field in.
  ASSERT_TRUE(gxTestDialogActions(dlgInsertFieldWindow(), "set 3 0; press 1; cancel"));
  EXPECT_EQ(doc.FieldKinds().size(), 4u);
  EXPECT_EQ(dlgInsertFieldOpen(), 0);
}

TEST(FieldChooser, TheChoiceComesBackAsANamedCode) {
  const struct {
    const char* what;
    const char16_t* code;
    const char* script;
    const char16_t* result;  // null: none
  } cases[] = {
      {"a merge field by index and name", nullptr, "set 1 1; set 3 5; ok", u"{Merge Field?#5=City}"},
      {"a user-information field", nullptr, "set 1 0; set 2 1; ok", u"{User Information?Name}"},
      {"a print date takes its picture", nullptr, "set 1 2; set 5 8; set 6 2; ok", u"{Print Date?MMMM D, YYYY}"},
      {"a counter", nullptr, "set 1 2; set 5 10; ok", u"{Serial Number?GlobalCounter}"},
      {"a merge field from the field page", nullptr, "set 1 2; set 5 5; set 6 1; ok", u"{Merge Field?#1=First Name}"},
      {"the code given chooses the page and the field", u"{Merge Field?#3=Company}", "ok",
       u"{Merge Field?#3=Company}"},
      {"cancel", nullptr, "set 1 1; cancel", nullptr},
  };
  for (const auto& c : cases) {
    Doc doc;
    mrgSetDefaultFieldList(doc.d);
    ASSERT_TRUE(gxScriptAdd((std::string("dialog 2133: ") + c.script).c_str())) << c.what;
    GXSTR code = dlgChooseFieldCode(nullptr, doc.d, &doc.view, c.code, 15, nullptr);
    EXPECT_EQ(gxScriptPending(), 0u) << c.what;
    if (!c.result) {
      EXPECT_EQ(code, nullptr) << c.what;
      continue;
    }
    ASSERT_NE(code, nullptr) << c.what;
    EXPECT_EQ(std::u16string(code), c.result) << c.what;
    vmFree(code);
  }
}

}  // namespace
