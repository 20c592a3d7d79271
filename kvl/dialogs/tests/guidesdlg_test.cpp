// The guides dialogs run from scripts: a position typed or picked from the
// list, then Add, Delete or Change, give the edited list back (the worked
// cases: a guide within 7 units, a change onto an existing guide, a delete
// between two guides, a cancel after several edits); a value outside the
// bounds is refused with the range message. Through a view the dialog
// edits the master record's guides as one undo step, opened by the
// command of a guide under the pointer with that guide chosen.
#include "dialogs/guidesdlg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "canvas/guides.h"
#include "canvas/objects.h"
#include "canvas/objscript.h"
#include "canvas/objtrack.h"
#include "canvas/tests/painttest.h"
#include "doc/document.h"
#include "doc/pages.h"
#include "doc/services.h"
#include "gxmemman/pool.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"

extern const GXRESTABLE gxres_kvl;

namespace {

using painttest::Page;

// One page of 4800 x 6000 with the design cell on it, one pixel a design
// unit.
struct GuidePage : Page {
  GuidePage() : Page("pages 4800 6000 600\npara : a\n") {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    viewResetTracking();
    view.dc = dc;
    view.toolMode = 5;
    view.currentPage = 0;
    d->cellOrigin[0] = d->cellOrigin[1] = 0;
    d->cellOriginLessOffset[0] = d->cellOriginLessOffset[1] = 0;
    d->cellExtent[0] = 4800;
    d->cellExtent[1] = 6000;
    d->gridDistance = 5;
    gxClearUndo(nullptr);
    gxScriptClear();
  }
  ~GuidePage() {
    gxClearUndo(nullptr);
    gxScriptClear();
    viewResetTracking();
  }
  std::string Run(const std::string& script) {
    std::string out;
    EXPECT_EQ(objRunEditScript(&view, script, &out), 1) << out;
    return out;
  }
};

int16_t* List(DOCUMENTSTR* d, const std::vector<int32_t>& positions) {
  int16_t* list = nullptr;
  for (int32_t p : positions) list = rulerAddGuide(d, list, p);
  return list;
}
std::vector<int32_t> Positions(const int16_t* list) {
  std::vector<int32_t> out;
  for (int32_t i = 0; i < guideCount(list); ++i) out.push_back(guideAt(list, i));
  return out;
}
// The message boxes shown since the trace was turned on.
std::vector<std::string> Boxes() {
  std::vector<std::string> out;
  for (const std::string& l : gxTraceLines())
    if (l.rfind("box ", 0) == 0) out.push_back(l);
  return out;
}

TEST(GuidesDialog, ScriptedEditsGiveTheListBack) {
  const struct {
    const char* what;
    std::vector<int32_t> start;
    int32_t chosen;  // the guide chosen first
    const char* script;
    bool confirmed;
    std::vector<int32_t> result;
  } cases[] = {
      {"a page without guides: Add makes a one-guide list", {}, 0, "set 0 1000; press 11; ok", true, {1000}},
      {"Add within 7 units of a guide leaves the list", {1005}, 0, "set 0 1000; press 11; ok", true, {1005}},
      {"Add 8 units away inserts", {1000}, 0, "set 0 1008; press 11; ok", true, {1000, 1008}},
      {"Add keeps the order", {600, 1800}, 0, "set 0 1200; press 11; set 0 -300; press 11; ok", true,
       {-300, 600, 1200, 1800}},
      {"Change onto an existing guide leaves one guide there", {600, 1200}, 0, "set 0 1200; press 13; ok", true,
       {1200}},
      {"Change moves the guide chosen first", {600, 1200, 1800}, 2, "set 0 300; press 13; ok", true,
       {300, 600, 1200}},
      {"Change moves a guide picked from the list", {600, 1200, 1800}, 0, "pick 0 1; set 0 2400; press 13; ok", true,
       {600, 1800, 2400}},
      {"a second Change moves the guide moved first", {600, 1200, 1800}, 0,
       "set 0 1500; press 13; set 0 2400; press 13; ok", true, {1200, 1800, 2400}},
      {"Change without a guide chosen changes nothing", {}, 0, "set 0 500; press 13; ok", true, {}},
      {"Change after the chosen guide was deleted changes nothing", {600}, 0,
       "press 12; set 0 900; press 13; ok", true, {}},
      {"Delete removes the first guide within 7 units", {995, 1003}, 0, "set 0 1000; press 12; ok", true, {1003}},
      {"Delete with no guide near leaves the list", {600}, 0, "set 0 1000; press 12; ok", true, {600}},
      {"OK without edits keeps the list", {600, 1200}, 1, "ok", true, {600, 1200}},
      {"a chosen index past the list starts from the template's value", {600}, 5, "press 11; ok", true, {0, 600}},
      {"Cancel after several edits", {600}, 0, "set 0 1000; press 11; set 0 600; press 12; cancel", false, {}},
  };
  GuidePage p;
  for (const auto& c : cases) {
    int16_t* list = c.start.empty() ? nullptr : List(p.d, c.start);
    ASSERT_TRUE(c.start.empty() || list) << c.what;
    gxScriptClear();
    ASSERT_TRUE(gxScriptAdd((std::string("dialog 2033: ") + c.script).c_str())) << c.what;
    int16_t* edited = dlgGuideListDialog(nullptr, p.d, list, c.chosen, -4000, 4000, 1);
    EXPECT_EQ(gxScriptPending(), 0u) << c.what;
    if (!c.confirmed) {
      // Nothing comes back and the list given is as it was.
      EXPECT_EQ(edited, nullptr) << c.what;
      EXPECT_EQ(Positions(list), c.start) << c.what;
      vmFree(list);
      continue;
    }
    ASSERT_NE(edited, nullptr) << c.what;
    EXPECT_EQ(Positions(edited), c.result) << c.what;
    vmFree(edited);
  }
  EXPECT_EQ(gxScriptUnscripted(), 0);
}

TEST(GuidesDialog, ValuesOutsideTheBoundsAreRefusedWithTheRangeMessage) {
  GuidePage p;
  gxScriptClear();
  gxTraceCapture(true);
  // Bounds of +-4000 units show in inches; each refused press leaves the
  // list as it was and the dialog open.
  ASSERT_TRUE(gxScriptAdd("dialog 2034: set 0 4001; press 11; set 0 -4001; press 13; set 0 -4000; press 11; "
                          "set 0 4000; press 11; set 0 9000; press 12; ok"));
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(gxScriptAdd("box * -> 1"));
  int16_t* list = List(p.d, {600});
  int16_t* edited = dlgGuideListDialog(nullptr, p.d, list, 0, -4000, 4000, 0);
  const std::vector<std::string> boxes = Boxes();
  gxTraceCapture(false);
  ASSERT_NE(edited, nullptr);
  EXPECT_EQ(Positions(edited), (std::vector<int32_t>{-4000, 600, 4000}));
  vmFree(edited);
  const std::string message = "box 0 \"Error\" \"Guide value must be between -3.33 and 3.33\" -> OK (scripted)";
  EXPECT_EQ(boxes, (std::vector<std::string>(3, message)));
  EXPECT_EQ(gxScriptPending(), 0u);

  // dlgCheckGuideValue itself: the value, or the marker after the message.
  GXGENDIALOGSTR item{};
  item.unitFormat = 1;
  GUIDEDLGSTR data{p.d, nullptr, -10, 10, nullptr, &item};
  const struct {
    int64_t value;
    int32_t answer;
  } checks[] = {{-10, -10}, {10, 10}, {0, 0}, {11, DLG_GUIDE_REFUSED}, {-11, DLG_GUIDE_REFUSED},
                {int64_t{1} << 40, DLG_GUIDE_REFUSED}};
  gxTraceCapture(true);
  for (const auto& c : checks) {
    item.value = c.value;
    EXPECT_EQ(dlgCheckGuideValue(nullptr, &data, &item), c.answer) << c.value;
  }
  const std::vector<std::string> refused = Boxes();
  gxTraceCapture(false);
  ASSERT_EQ(refused.size(), 3u);
  EXPECT_NE(refused[0].find("\"Guide value must be between -10 and 10\""), std::string::npos) << refused[0];
}

TEST(GuidesDialog, EditsTheMasterGuidesAsOneUndoStep) {
  GuidePage p;
  ASSERT_EQ(p.Run("guide-add h 2000\nguide-add v 1000\nguides\n"),
            "guides h\nguides v\nmaster guides h 2000\nmaster guides v 1000\n");
  // Two edits in one run of the dialog undo together, and come back.
  ASSERT_TRUE(gxScriptAdd("dialog 2033: set 0 3000; press 11; set 0 500; press 11; ok"));
  EXPECT_EQ(p.Run("guides-dialog h\nguides\n"), "guides h\nguides v\nmaster guides h 500 2000 3000\nmaster guides v 1000\n");
  EXPECT_EQ(p.d->modified, 1);
  EXPECT_EQ(p.Run("undo\nguides\n"), "guides h\nguides v\nmaster guides h 2000\nmaster guides v 1000\n");
  EXPECT_EQ(p.Run("redo\nguides\n"), "guides h\nguides v\nmaster guides h 500 2000 3000\nmaster guides v 1000\n");
  // The vertical guides' dialog; a cancel leaves the guides and nothing to
  // undo.
  ASSERT_TRUE(gxScriptAdd("dialog 2034: set 0 2500; press 11; ok"));
  EXPECT_EQ(p.Run("guides-dialog v\nguides\n"), "guides h\nguides v\nmaster guides h 500 2000 3000\nmaster guides v 1000 2500\n");
  ASSERT_TRUE(gxScriptAdd("dialog 2034: set 0 1000; press 12; cancel"));
  EXPECT_EQ(p.Run("guides-dialog v\nguides\n"), "guides h\nguides v\nmaster guides h 500 2000 3000\nmaster guides v 1000 2500\n");
  EXPECT_EQ(gxUndo(nullptr), 0);
  // No page record, no dialog.
  EXPECT_EQ(dlgEditGuides(&p.view, 7, 0, 1), 0);
  EXPECT_EQ(gxScriptPending(), 0u);
  EXPECT_EQ(gxScriptUnscripted(), 0);
}

TEST(GuidesDialog, TheGuideUnderThePointerIsChosenByTheObjectPropertiesCommand) {
  GuidePage p;
  ASSERT_EQ(p.Run("guide-add h 1000\nguide-add h 2000\nguide-add h 3000\n"), "");
  // A press on the guide at 2000 (within the snap distance), then Object
  // Properties: Change moves that guide.
  viewPointerDownAt(&p.view, 2400, 2002, 0, 0);
  viewPointerUpAt(&p.view, 2400, 2002, 0);
  ASSERT_TRUE(gxScriptAdd("dialog 2033: set 0 2600; press 13; ok"));
  viewObjectPropertiesCommand(p.d, &p.view, -1, 0);
  EXPECT_EQ(p.Run("guides\n"), "guides h\nguides v\nmaster guides h 1000 2600 3000\nmaster guides v\n");
  EXPECT_EQ(gxScriptPending(), 0u);
}

}  // namespace
