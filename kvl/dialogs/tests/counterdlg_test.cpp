// The counter dialogs run from scripts. The serial-number dialog refuses
// values that are not digits or break the order start < current < end
// with the message of the last failing check and stays open; with the
// restart box ticked the current and start values follow each other; its
// insert command puts a counter field at the caret as one undo step. The
// counters dialog stores a counter only after its checks, asks before
// leaving an edited counter, and makes new counters under names that are
// neither empty nor taken.
#include "dialogs/counterdlg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/counters.h"
#include "text/fieldinsert.h"
#include "data/fields.h"
#include "gxmemman/strings.h"
#include "gxwin/dlgdraw.h"
#include "insertdoc.h"
#include "edit/undo.h"

namespace {

using insertdoc::Boxes;
using insertdoc::Doc;

// dlgGlobalCounter makes the counter in a document that has none, which TwoCounters relies on. A
// result other than null therefore doesn't prove that a dialog made the counter; only the values
// read through it tell what the dialog stored.
COUNTERSTR* Global(DOCUMENTSTR* d) { return dlgGlobalCounter(d); }

// The check is called directly on loaded dialog items, with no dialog running and no script. The
// bounds on the current value are inclusive: with 5, 5, 1, 5 only start against end fails, so that
// message remains, while 20, 10, 1, 5 fails both checks and reports the later one.
TEST(SerialNumberDialog, OkChecksNameTheLastFailingValue) {
  Doc doc;
  int32_t count = 0;
  GXGENDIALOGSTR* items = gxLoadDialogData(gxGetAppRes(), DLG_SERIAL_NUMBER, &count);
  ASSERT_NE(items, nullptr);
  const struct {
    const char* what;
    const char16_t *current, *start, *step, *end;
    // 0 when the four texts pass.
    uint32_t message;
    // The item that holds the refused value, or -1 when nothing is refused.
    int32_t focus;
  } cases[] = {
      {"values in order", u"5", u"1", u"1", u"99", 0, -1},
      {"letters in a value", u"12a", u"1", u"1", u"99", DLG_SERIAL_DIGITS, CTI_CURRENT},
      {"a minus sign", u"5", u"1", u"-5", u"99", DLG_SERIAL_DIGITS, CTI_STEP},
      {"start after end, current past both: the last check wins", u"20", u"10", u"1", u"5", DLG_SERIAL_BETWEEN,
       CTI_CURRENT},
      {"start equal to end", u"5", u"5", u"1", u"5", DLG_SERIAL_START_END, CTI_START},
      {"current below start", u"0", u"1", u"1", u"99", DLG_SERIAL_BETWEEN, CTI_CURRENT},
      {"increment 0", u"5", u"1", u"0", u"99", DLG_SERIAL_STEP_ZERO, CTI_STEP},
      {"increment as large as the end", u"5", u"1", u"99", u"99", DLG_SERIAL_STEP_END, CTI_STEP},
      {"an empty start counts as 0", u"5", u"", u"1", u"99", 0, -1},
      {"a value past 64 bits is no number", u"99999999999999999999", u"1", u"1", u"99", DLG_SERIAL_DIGITS,
       CTI_CURRENT},
  };
  for (const auto& c : cases) {
    // The order must match items 0 to 3 of the dialog: current, start, increment, end.
    const char16_t* texts[4] = {c.current, c.start, c.step, c.end};
    // Each row rewrites all four texts, so the shared items carry nothing over from the row
    // before. textSize bounds the copy to the item's own buffer.
    for (int32_t i = 0; i < 4; ++i) gxCopyString(items[i].text, texts[i], items[i].textSize);
    // Reset for each row, otherwise a passing row would see the focus left by the refused row
    // before it.
    int32_t focus = -1;
    EXPECT_EQ(dlgCheckSerialNumberTexts(items, &focus), c.message) << c.what;
    EXPECT_EQ(focus, c.focus) << c.what;
  }
  // Takes the same count that the load returned.
  gxFreeDialogData(items, count);
}

// Each row runs the real dialog on a fresh document and compares the stored counter. The cancel
// row shows the values a new counter starts with: current, start and increment 1, and the default
// limit.
TEST(SerialNumberDialog, ScriptedEditsReachTheGlobalCounter) {
  const struct {
    const char* what;
    // A refused "ok" leaves the dialog open, so the next "dialog 2200" line goes on with that
    // dialog, its earlier edits still in place. In the row for box 1772 only the end is corrected
    // to 50; the current value 20 and start 10 come from the first line.
    std::vector<const char*> steps;  // dialog and box answers in order
    // 1 after OK, 0 after cancel.
    int32_t result;
    int64_t current, start, step, end;
    uint32_t flags;
    const char16_t* format;
    // Ids of the message boxes expected, in the order they appear.
    std::vector<uint32_t> boxes;
  } cases[] = {
      {"new values", {"dialog 2200: text 0 40; text 1 10; text 2 5; text 3 500; text 9 No.###; ok"}, 1, 40, 10, 5,
       500, 0, u"No.###", {}},
      {"a refused value keeps the dialog open until it is right",
       {"dialog 2200: text 0 12a; ok", "box 1771 -> 1", "dialog 2200: text 0 7; ok"}, 1, 7, 1, 1,
       MRG_COUNTER_DEFAULT_LIMIT, 0, u"#####", {1771}},
      {"the order is checked after the digits",
       {"dialog 2200: text 1 10; text 3 5; text 0 20; ok", "box 1772 -> 1", "dialog 2200: text 3 50; ok"}, 1, 20,
       10, 1, 50, 0, u"#####", {1772}},
      {"restart ticked: the current value becomes the start",
       {"dialog 2200: set 4 1; text 0 30; ok"}, 1, 30, 30, 1, MRG_COUNTER_DEFAULT_LIMIT, MRG_COUNTER_RESTART,
       u"#####", {}},
      {"restart ticked: a start typed becomes the current value", {"dialog 2200: set 4 1; text 1 12; ok"}, 1, 12, 12,
       1, MRG_COUNTER_DEFAULT_LIMIT, MRG_COUNTER_RESTART, u"#####", {}},
      {"zero fill", {"dialog 2200: set 5 1; text 3 999; ok"}, 1, 1, 1, 1, 999, MRG_COUNTER_PAD, u"#####", {}},
      {"an emptied start passes as 0 and stays as it was", {"dialog 2200: text 0 9; text 1 ; ok"}, 1, 9, 1, 1,
       MRG_COUNTER_DEFAULT_LIMIT, 0, u"#####", {}},
      {"an emptied increment counts as 0 and is refused",
       {"dialog 2200: text 2 ; ok", "box 1774 -> 1", "dialog 2200: text 2 3; ok"}, 1, 1, 1, 3,
       MRG_COUNTER_DEFAULT_LIMIT, 0, u"#####", {1774}},
      {"cancel after edits", {"dialog 2200: text 0 40; text 3 50; cancel"}, 0, 1, 1, 1, MRG_COUNTER_DEFAULT_LIMIT, 0,
       u"#####", {}},
  };
  for (const auto& c : cases) {
    Doc doc;
    // Capture has to be on before the dialog opens, as the list of boxes is taken from what was
    // recorded during the run.
    gxTraceCapture(true);
    for (const char* step : c.steps) ASSERT_TRUE(gxScriptAdd(step)) << step;
    EXPECT_EQ(dlgSerialNumberDialog(nullptr, doc.d, &doc.view, 0), c.result) << c.what;
    const std::vector<std::string> boxes = Boxes();
    gxTraceCapture(false);
    // Together these two show that the script fitted the run: no queued answer was left over, and
    // nothing opened that had no answer waiting.
    EXPECT_EQ(gxScriptPending(), 0u) << c.what;
    EXPECT_EQ(gxScriptUnscripted(), 0) << c.what;
    // Must stop the test on a mismatch, because the loop below indexes c.boxes by the number of
    // boxes seen.
    ASSERT_EQ(boxes.size(), c.boxes.size()) << c.what;
    // rfind with position 0 tests for a prefix: the id and title are compared, the message text
    // after them is not.
    for (size_t i = 0; i < boxes.size(); ++i)
      EXPECT_EQ(boxes[i].rfind("box " + std::to_string(c.boxes[i]) + " \"Error in serial number\"", 0), 0u)
          << c.what << ": " << boxes[i];
    const COUNTERSTR* g = Global(doc.d);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->current, c.current) << c.what;
    EXPECT_EQ(g->start, c.start) << c.what;
    EXPECT_EQ(g->step, c.step) << c.what;
    EXPECT_EQ(g->limit, c.end) << c.what;
    // Holds for the cancelled row as well: the working value never departs from the current one
    // here.
    EXPECT_EQ(g->working, g->current) << c.what;
    // Masked to the two flags that the rows set, so other bits don't matter.
    EXPECT_EQ(g->flags & (MRG_COUNTER_RESTART | MRG_COUNTER_PAD), c.flags) << c.what;
    EXPECT_EQ(std::u16string(g->format), c.format) << c.what;
  }
}

// The last argument 1 asks for the insert command. No script is queued, since the field goes in
// without the dialog being answered.
TEST(SerialNumberDialog, InsertPutsTheGlobalCounterFieldAtTheCaretAsOneUndoStep) {
  Doc doc;
  const std::u16string before = doc.Text();
  ASSERT_EQ(dlgSerialNumberDialog(nullptr, doc.d, &doc.view, 1), 1);
  EXPECT_EQ(doc.FieldKinds(), std::vector<int32_t>{MRG_FIELD_COUNTER});
  const GXCHAR* e = doc.FirstField();
  ASSERT_NE(e, nullptr);
  // The counter's name starts three units into the field element.
  EXPECT_EQ(std::u16string(e + 3), u"GlobalCounter");
  // One step, Undo Insert Field (undone in the designer's journey).
  int32_t kind = -1;
  ASSERT_NE(docNewestUndo(&kind), nullptr);
  EXPECT_EQ(kind, 51);
  // Passing null gives the first entry of the undo list; no entry following it means the insertion
  // left exactly one.
  EXPECT_EQ(gxGetNextUndo(gxGetNextUndo(nullptr)), nullptr);
  EXPECT_NE(doc.Text(), before);
  // Without a layout set nothing happens.
  const std::u16string after = doc.Text();
  // The text is compared with its state after the first insertion, so a second field would show up
  // as a difference.
  doc.d->layoutSet = nullptr;
  EXPECT_EQ(dlgSerialNumberDialog(nullptr, doc.d, &doc.view, 1), 0);
  EXPECT_EQ(doc.Text(), after);
}

// The name is matched without regard to case. The result tells whether the field was the global
// counter's, not how the dialog ended: it is 1 although the dialog is cancelled.
TEST(SerialNumberDialog, ADoubleClickedFieldOpensItOnlyForTheGlobalCounter) {
  Doc doc;
  const struct {
    const char16_t* name;
    int32_t opened;
  } cases[] = {{u"GlobalCounter", 1}, {u"globalcounter", 1}, {u"Tickets", 0}, {u"", 0}};
  for (const auto& c : cases) {
    GXCHAR element[MRG_COUNTER_PARAMS + 6] = {};
    ASSERT_GT(mrgMakeCounterElement(element, MRG_COUNTER_PARAMS + 6, c.name), 0);
    // Queued only for names that should open the dialog; for the others the unscripted count after
    // the loop would reveal one that opened.
    if (c.opened) { ASSERT_TRUE(gxScriptAdd("dialog 2200: cancel")); }
    EXPECT_EQ(dlgSerialNumberForFieldDialog(nullptr, doc.d, &doc.view, element), c.opened);
    EXPECT_EQ(gxScriptPending(), 0u);
  }
  EXPECT_EQ(gxScriptUnscripted(), 0);
}

// A document with the global counter and "Tickets" (start 100).
void TwoCounters(Doc& doc) {
  // Made first, so that the global counter has index 0 and Tickets index 1, as the tests below
  // assume. A failing ASSERT in this helper returns from the helper only, and the calling test
  // runs on.
  ASSERT_NE(dlgGlobalCounter(doc.d), nullptr);
  const int32_t t = mrgFindOrAddCounter(doc.d, u"Tickets", 1);
  ASSERT_GE(t, 0);
  mrgInitCounter(&doc.d->counters[t], u"Tickets");
  // Written after mrgInitCounter so that its starting values don't replace the 100. The increment
  // and limit stay as it set them.
  doc.d->counters[t].start = doc.d->counters[t].current = doc.d->counters[t].working = 100;
}

// Script items 0 to 3 are current, start, increment and end. Unlike the serial-number dialog, this
// one takes a negative increment, but compares its size without the sign: -3 passes against an end
// of 100, -100 is refused.
TEST(CountersDialog, ScriptedEditsAreStoredAfterTheirChecks) {
  const struct {
    const char* what;
    // Index of the counter the dialog opens on.
    int32_t shown;
    std::vector<const char*> steps;
    // Index of the counter shown when OK closes the dialog, or -1 after cancel.
    int32_t result;
    int32_t counter;  // the counter checked
    int64_t current, start, step, end;
    const char16_t* trigger;
    std::vector<uint32_t> boxes;
  } cases[] = {
      {"a negative increment smaller than the end", 0, {"dialog 2036: set 2 -3; set 3 100; ok"}, 0, 0, 1, 1, -3, 100,
       u"", {}},
      {"an increment as large as the end is refused", 0,
       {"dialog 2036: set 2 -100; set 3 100; ok", "box 2638 -> 1", "dialog 2036: cancel"}, -1, 0, 1, 1, 1,
       MRG_COUNTER_DEFAULT_LIMIT, u"", {2638}},
      {"the order of start and end", 1, {"dialog 2036: set 1 500; set 3 400; ok", "box 2634 -> 1", "dialog 2036: set 3 900; set 0 500; ok"},
       1, 1, 500, 500, 1, 900, u"", {2634}},
      {"current below start", 1, {"dialog 2036: set 0 5; ok", "box 2635 -> 1", "dialog 2036: cancel"}, -1, 1, 100, 100,
       1, MRG_COUNTER_DEFAULT_LIMIT, u"", {2635}},
      {"current above end", 1, {"dialog 2036: set 0 200; set 3 150; ok", "box 2636 -> 1", "dialog 2036: cancel"}, -1,
       1, 100, 100, 1, MRG_COUNTER_DEFAULT_LIMIT, u"", {2636}},
      {"a zero increment", 0, {"dialog 2036: set 2 0; ok", "box 2637 -> 1", "dialog 2036: cancel"}, -1, 0, 1, 1, 1,
       MRG_COUNTER_DEFAULT_LIMIT, u"", {2637}},
      {"a trigger link", 1, {"dialog 2036: set 8 1; ok"}, 1, 1, 100, 100, 1, MRG_COUNTER_DEFAULT_LIMIT,
       u"GlobalCounter", {}},
      {"opened on the counter asked for", 1, {"dialog 2036: set 0 150; ok"}, 1, 1, 150, 100, 1,
       MRG_COUNTER_DEFAULT_LIMIT, u"", {}},
  };
  for (const auto& c : cases) {
    Doc doc;
    TwoCounters(doc);
    gxTraceCapture(true);
    for (const char* step : c.steps) ASSERT_TRUE(gxScriptAdd(step)) << step;
    EXPECT_EQ(dlgSerialNumbersDialog(nullptr, &doc.view, c.shown), c.result) << c.what;
    const std::vector<std::string> boxes = Boxes();
    gxTraceCapture(false);
    EXPECT_EQ(gxScriptPending(), 0u) << c.what;
    EXPECT_EQ(gxScriptUnscripted(), 0) << c.what;
    ASSERT_EQ(boxes.size(), c.boxes.size()) << c.what;
    for (size_t i = 0; i < boxes.size(); ++i)
      EXPECT_EQ(boxes[i].rfind("box " + std::to_string(c.boxes[i]) + " \"Serial Number Properties\"", 0), 0u)
          << c.what << ": " << boxes[i];
    // Rows that are refused and then cancelled expect the old values here, which shows that a
    // failed check stores nothing.
    const COUNTERSTR& k = doc.d->counters[c.counter];
    EXPECT_EQ(k.current, c.current) << c.what;
    EXPECT_EQ(k.start, c.start) << c.what;
    EXPECT_EQ(k.step, c.step) << c.what;
    EXPECT_EQ(k.limit, c.end) << c.what;
    EXPECT_EQ(std::u16string(k.trigger), c.trigger) << c.what;
  }
}

TEST(CountersDialog, LeavingAnEditedCounterAsksToSaveIt) {
  // The result is the index of the counter showing at OK. After Cancel that is still the global
  // counter, so OK itself stores the 77; after Yes the 77 was stored on leaving and Tickets is
  // showing.
  const struct {
    const char* what;
    const char* answer;
    int64_t globalCurrent;  // the first counter after the dialog
    int32_t result;
  } cases[] = {
      {"Yes stores the edit, then shows the other counter", "box 2642 -> 6", 77, 1},
      {"No drops the edit", "box 2642 -> 7", 1, 1},
      {"Cancel keeps the edited counter shown", "box 2642 -> 2", 77, 0},
  };
  for (const auto& c : cases) {
    Doc doc;
    TwoCounters(doc);
    // Edit the global counter, choose Tickets, answer; OK stores what shows.
    ASSERT_TRUE(gxScriptAdd("dialog 2036: set 0 77; set 7 1; ok"));
    // The question comes up in the middle of the dialog line, at "set 7 1"; the line's "ok" runs
    // only once this answer has been used.
    ASSERT_TRUE(gxScriptAdd(c.answer));
    EXPECT_EQ(dlgSerialNumbersDialog(nullptr, &doc.view, 0), c.result) << c.what;
    EXPECT_EQ(gxScriptPending(), 0u) << c.what;
    EXPECT_EQ(doc.d->counters[0].current, c.globalCurrent) << c.what;
    EXPECT_EQ(doc.d->counters[1].current, 100) << c.what;
  }
}

TEST(CountersDialog, NewCountersNeedAFreeName) {
  Doc doc;
  TwoCounters(doc);
  gxTraceCapture(true);
  // The press opens the name dialog, so the rest of this line waits until the lines below have
  // dealt with it.
  ASSERT_TRUE(gxScriptAdd("dialog 2036: press 26; set 0 3; ok"));
  ASSERT_TRUE(gxScriptAdd("dialog 2211: text 0 ; ok"));
  ASSERT_TRUE(gxScriptAdd("box 2640 -> 1"));
  // Differs from the existing "Tickets" only in case and still counts as taken.
  ASSERT_TRUE(gxScriptAdd("dialog 2211: text 0 tickets; ok"));
  ASSERT_TRUE(gxScriptAdd("box 2641 -> 1"));
  ASSERT_TRUE(gxScriptAdd("dialog 2211: text 0 Seats; ok"));
  // The new counter is chosen and shown: OK stores the value typed after.
  EXPECT_EQ(dlgSerialNumbersDialog(nullptr, &doc.view, 0), 2);
  const std::vector<std::string> boxes = Boxes();
  gxTraceCapture(false);
  EXPECT_EQ(gxScriptPending(), 0u);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].rfind("box 2640 \"New Counter\" \"Please specify a name for the counter.\"", 0), 0u) << boxes[0];
  EXPECT_EQ(boxes[1].rfind("box 2641 \"New Counter\"", 0), 0u) << boxes[1];
  // The two refused names have added no counter.
  ASSERT_EQ(doc.d->counterCount, 3);
  EXPECT_EQ(std::u16string(doc.d->counters[2].name), u"Seats");
  EXPECT_EQ(doc.d->counters[2].current, 3);
  EXPECT_EQ(doc.d->counters[2].limit, MRG_COUNTER_DEFAULT_LIMIT);
  EXPECT_EQ(std::u16string(doc.d->counters[2].format), u"#####");
}

// Calls the dialog's procedure directly, without a window. The steps build on each other: "No.
// ###" shows 1234 uncut although it has three marks, and zero fill then pads to the five digits of
// the end 99999, giving 01234 and later 00007.
TEST(CountersDialog, TheSampleFollowsValueEndZeroFillAndFormat) {
  Doc doc;
  TwoCounters(doc);
  int32_t count = 0;
  GXGENDIALOGSTR* items = gxLoadDialogData(gxGetAppRes(), DLG_COUNTERS, &count);
  ASSERT_NE(items, nullptr);
  COUNTERDLGSTR s{};
  s.document = doc.d;
  s.items = items;
  // Loads counter 1, Tickets, into the items and makes the first sample: 100 in the five-mark
  // format becomes 00100.
  dlgShowCounter(&s, 1);
  EXPECT_EQ(std::u16string(s.sample), u"00100");
  EXPECT_EQ(items[CTI_START].value, 100);
  const struct {
    int32_t item;
    int64_t value;
    const char16_t* text;
    const char16_t* sample;
  } steps[] = {
      {CTI_CURRENT, 1234, nullptr, u"01234"},
      {CTI_FORMAT, 0, u"No. ###", u"No. 1234"},
      {CTI_END, 99999, nullptr, u"No. 1234"},
      {CTI_PAD, 1, nullptr, u"No. 01234"},
      {CTI_CURRENT, 7, nullptr, u"No. 00007"},
  };
  for (const auto& step : steps) {
    // The item has to hold its new content before the notification is sent, as the sample is made
    // from the items.
    if (step.text) gxCopyString(items[step.item].text, step.text, items[step.item].textSize);
    else items[step.item].value = step.value;
    // The notification carries the items and, as an integer, the address of the dialog's state,
    // through which the procedure reaches s.
    GXDLGNOTIFYSTR n{items, count, step.item, items[step.item].control, reinterpret_cast<intptr_t>(&s), nullptr, {}, {}};
    dlgCountersProc(nullptr, GXDLG_ITEMCHANGED, static_cast<WPARAM>(step.item), reinterpret_cast<LPARAM>(&n));
    EXPECT_EQ(std::u16string(s.sample), step.sample) << step.item;
  }
  gxFreeDialogData(items, count);
}

// The dialog itself makes the missing global counter, and the result 0 is its index.
TEST(CountersDialog, ANewDocumentShowsItsGlobalCounter) {
  Doc doc;
  ASSERT_EQ(doc.d->counterCount, 0);
  ASSERT_TRUE(gxScriptAdd("dialog 2036: ok"));
  EXPECT_EQ(dlgSerialNumbersDialog(nullptr, &doc.view, 0), 0);
  ASSERT_EQ(doc.d->counterCount, 1);
  EXPECT_EQ(std::u16string(doc.d->counters[0].name), u"GlobalCounter");
}

// The field's end is exclusive, so ranges 0 to 2 and 72 to 74 only touch it and need no question.
// Offset 2 depends on the mode: an empty range there passes, a caret there is asked about.
TEST(SerialNumberEdits, TextHoldingACounterFieldIsChangedOnlyAfterAsking) {
  // "ab", a counter field, "cd": the field at offsets 2 to 72.
  const struct {
    const char* what;
    int32_t mode;            // selection mode
    uint16_t caret, anchor;  // offsets
    const char* answer;      // the question's scripted answer; null: not asked
    int32_t result;
  } cases[] = {
      {"a range over the field, confirmed", 1, 1, 73, "dialog 1220: ok", 1},
      {"a range over the field, refused", 1, 73, 1, "dialog 1220: cancel", 0},
      {"a range before the field", 1, 0, 2, nullptr, 1},
      {"a range after the field", 1, 72, 74, nullptr, 1},
      {"an empty range on the field", 1, 2, 2, nullptr, 1},
      {"the caret on the field", 0, 2, 2, "dialog 1220: cancel", 0},
      {"the caret before the field", 0, 1, 1, nullptr, 1},
  };
  for (const auto& c : cases) {
    Doc doc("abcd");
    // Both ends at 2 put the field between "ab" and "cd".
    doc.view.selEnds[SELEND_CARET].position.offset = 2;
    doc.view.selEnds[SELEND_ANCHOR].position.offset = 2;
    ASSERT_EQ(mrgInsertCounterField(&doc.view, u"Tickets"), 1);
    ASSERT_EQ(doc.FieldKinds(), std::vector<int32_t>{MRG_FIELD_COUNTER});
    // Set after the insertion, so that a row doesn't depend on where inserting the field left the
    // selection.
    doc.view.selectionMode = c.mode;
    doc.view.selEnds[SELEND_CARET].position.paragraph = doc.s->first;
    doc.view.selEnds[SELEND_ANCHOR].position.paragraph = doc.s->first;
    doc.view.selEnds[SELEND_CARET].position.offset = c.caret;
    doc.view.selEnds[SELEND_ANCHOR].position.offset = c.anchor;
    if (c.answer) { ASSERT_TRUE(gxScriptAdd(c.answer)); }
    // 1 lets the edit go ahead, 0 stops it.
    EXPECT_EQ(dlgCheckSerialNumberEditDialog(&doc.view), c.result) << c.what;
    EXPECT_EQ(gxScriptPending(), 0u) << c.what;
    EXPECT_EQ(gxScriptUnscripted(), 0) << c.what;
  }
}

}  // namespace
