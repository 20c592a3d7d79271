// The object properties, Shades, grid and guides dialogs as a user runs
// them on the sample project: shapes and lines drawn with their tools (and
// two rectangles grouped), the command sent to the design view as its
// menu sends it, one control changed in the dialog, OK, and the project
// saved. The edited object's stored record must differ from the one saved
// before only in the bytes of that attribute and equal a record built here
// from the store's record layout (the 24-byte head: u16 type, u16 flags,
// i16 x, y, width, height, ...; a rectangle's 32 bytes: four i16 margins,
// a reserved word, the six-byte shade, the eight-byte line (kind, colour,
// three u16 widths), two i16 radii and two words; an ellipse's 28, without
// the radii; a line's 4: colour, a reserved byte, the u16 pen; a group's
// 24: four i16 margins, i16 member and rule counts, the two follow bytes,
// i16 navigation number, fit width and height, two words). Undo gives back
// the saved bytes, and Cancel leaves them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "canvas/objselect.h"
#include "canvas/objtrack.h"
#include "doc/document.h"
#include "doc/objtypes.h"
#include "doc/pages.h"
#include "doc/services.h"
#include "doc/view.h"
#include "gxwin/gxtest.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "windows/docio.h"
#include "windows/docstore.h"
#include "windows/tests/shellboard.h"
#include "objdialogboard.h"

namespace {

using namespace objdialogs;

std::string Shade(const SHADESTR& f) {
  std::string s;
  for (uint32_t b : {uint32_t{f.reserved}, uint32_t{f.kind}, uint32_t{f.value1}, uint32_t{f.value2},
                     uint32_t{f.color1}, uint32_t{f.color2}})
    Put8(&s, b);
  return s;
}
std::string Line(const BORDERLINESTR& l) {
  std::string s;
  Put8(&s, l.kind);
  Put8(&s, l.color);
  for (uint16_t w : l.width) Put16(&s, w);
  return s;
}
std::string Margins(const OBJECTSTR* o) {
  std::string r;
  for (int32_t m : {o->marginLeft, o->marginTop, o->marginRight, o->marginBottom}) Put16(&r, static_cast<uint32_t>(m));
  return r;
}

constexpr size_t kHead = 24, kRect = 32, kEllipse = 28, kLine = 4, kGroup = 24;

class ShapeDialogsJourney : public Board {
 protected:
  void TearDown() override {
    EXPECT_EQ(gxScriptUnscripted(), 0);
    Board::TearDown();
  }
  // Runs a dialog through its command twice: cancelled (the saved bytes
  // stay) and confirmed. The bytes saved before and after.
  std::pair<std::string, std::string> CancelThenOk(uint32_t command, const std::string& dialog,
                                                   const std::vector<OBJECTSTR*>& selection) {
    Select(selection);
    const std::string before = Save();
    Answer(dialog + "; cancel");
    Command(command);
    EXPECT_EQ(gxScriptPending(), 0u);
    EXPECT_TRUE(Save() == before) << "cancelled";
    Select(selection);
    Answer(dialog + "; ok");
    Command(command);
    EXPECT_EQ(gxScriptPending(), 0u);
    return {before, Save()};
  }
};

TEST_F(ShapeDialogsJourney, RectangleLineColourThroughObjectProperties) {
  auto* r = static_cast<SHAPEOBJSTR*>(Draw(553, 20, 70, 30, 78));
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->type, OBJ_RECTANGLE);
  const auto [before, after] = CancelThenOk(548, "dialog 2029: set 8 5", {r});
  const size_t r0 = FindRecord(before, r), r1 = FindRecord(after, r);
  ASSERT_NE(r0, std::string::npos);
  ASSERT_NE(r1, std::string::npos);
  // Built from the layout: the line in colour 5, all else as drawn.
  BORDERLINESTR line = r->outline;
  line.color = 5;
  std::string record = Margins(r);
  Put16(&record, 0);
  record += Shade(r->fill) + Line(line);
  Put16(&record, 0);
  Put16(&record, 0);
  Put16(&record, r->wordA);
  Put16(&record, r->wordB);
  EXPECT_EQ(Hex(after.substr(r1 + kHead, kRect)), Hex(record));
  EXPECT_EQ(Changed(before, r0, after, r1, kHead + kRect), std::vector<size_t>{kHead + 17});
  Command(336);  // Undo
  EXPECT_TRUE(Save() == before);
}

TEST_F(ShapeDialogsJourney, RoundedCornersThroughTheCornerRadiusDialog) {
  auto* r = static_cast<SHAPEOBJSTR*>(Draw(553, 20, 70, 30, 78));
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->type, OBJ_RECTANGLE);
  ASSERT_EQ(r->radiusX, 0);
  // The Corner Radius... button (control 23) of the rectangle's dialog
  // opens the radius dialog (2088): both radii set there, in a cancelled
  // run of the rectangle's dialog (no byte changes) and a confirmed one.
  Select({r});
  const std::string before = Save();
  for (const char* end : {"cancel", "ok"}) {
    Answer("dialog 2088: set 0 240; set 1 120; ok");
    Answer(std::string("dialog 2029: press 23; ") + end);
    Command(548);
    EXPECT_EQ(gxScriptPending(), 0u);
    if (std::string(end) == "cancel") {
      EXPECT_TRUE(Save() == before) << "cancelled";
    }
    Select({r});
  }
  const std::string after = Save();
  const size_t r0 = FindRecord(before, r), r1 = FindRecord(after, r);
  ASSERT_NE(r0, std::string::npos);
  ASSERT_NE(r1, std::string::npos);
  // Built from the layout: the radii 240 and 120, all else as drawn.
  std::string record = Margins(r);
  Put16(&record, 0);
  record += Shade(r->fill) + Line(r->outline);
  Put16(&record, 240);
  Put16(&record, 120);
  Put16(&record, r->wordA);
  Put16(&record, r->wordB);
  EXPECT_EQ(Hex(after.substr(r1 + kHead, kRect)), Hex(record));
  for (size_t i : Changed(before, r0, after, r1, kHead + kRect)) EXPECT_TRUE(i >= kHead + 24 && i < kHead + 28) << i;
  // Reopened, the rectangle has its corners.
  const int32_t page = tree_.page;
  kvtest::CloseShellBoard(&tree_);
  opened_ = false;
  ASSERT_TRUE(kvtest::OpenShellBoard(file_, u"KVSHAPEDIALOGSJOURNEY", &tree_));
  opened_ = true;
  view_ = tree_.view;
  const OBJECTSTR* o = view_->document->pages[page].firstObject;
  ASSERT_NE(o, nullptr);
  ASSERT_EQ(o->type, OBJ_RECTANGLE);
  EXPECT_EQ(static_cast<const SHAPEOBJSTR*>(o)->radiusX, 240);
  EXPECT_EQ(static_cast<const SHAPEOBJSTR*>(o)->radiusY, 120);
}

TEST_F(ShapeDialogsJourney, EllipseWrapModeThroughObjectProperties) {
  auto* e = static_cast<SHAPEOBJSTR*>(Draw(555, 60, 70, 75, 80));
  ASSERT_NE(e, nullptr);
  ASSERT_EQ(e->type, OBJ_ELLIPSE);
  const uint32_t flags = e->flags;
  const auto [before, after] = CancelThenOk(548, "dialog 2030: set 9 2", {e});
  const size_t e0 = FindRecord(before, e), e1 = FindRecord(after, e);
  ASSERT_NE(e0, std::string::npos);
  ASSERT_NE(e1, std::string::npos);
  // The head's flag word: the wrap mode in its two low bits.
  std::string head;
  Put16(&head, OBJ_ELLIPSE);
  Put16(&head, (flags & ~3u) | 2);
  EXPECT_EQ(Hex(after.substr(e1, 4)), Hex(head));
  EXPECT_EQ(Changed(before, e0, after, e1, kHead + kEllipse), std::vector<size_t>{2});
  Command(336);
  EXPECT_TRUE(Save() == before);
}

TEST_F(ShapeDialogsJourney, LineColourThroughObjectProperties) {
  auto* l = static_cast<LINEOBJSTR*>(Draw(552, 20, 85, 60, 85));
  ASSERT_NE(l, nullptr);
  ASSERT_EQ(l->type, OBJ_LINE);
  const auto [before, after] = CancelThenOk(548, "dialog 2028: set 5 4", {l});
  const size_t l0 = FindRecord(before, l), l1 = FindRecord(after, l);
  ASSERT_NE(l0, std::string::npos);
  ASSERT_NE(l1, std::string::npos);
  std::string record;
  Put8(&record, 4);
  Put8(&record, 0);
  Put16(&record, l->word);
  EXPECT_EQ(Hex(after.substr(l1 + kHead, kLine)), Hex(record));
  EXPECT_EQ(Changed(before, l0, after, l1, kHead + kLine), std::vector<size_t>{kHead});
  Command(336);
  EXPECT_TRUE(Save() == before);
}

TEST_F(ShapeDialogsJourney, GroupNavigationNumberThroughObjectProperties) {
  OBJECTSTR* a = Draw(553, 20, 70, 30, 78);
  OBJECTSTR* b = Draw(553, 40, 70, 50, 78);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  Select({a, b});
  Command(549);  // Group
  auto* g = static_cast<GROUPSTR*>(view_->document->pages[tree_.page].firstObject);
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(g->type, OBJ_GROUP);
  // A new group has no rule table: its first confirmed dialog gives it
  // one (each member's edges keeping their place).
  Select({g});
  Answer("dialog 2063: ok");
  Command(548);
  ASSERT_NE(g->anchors, nullptr);
  const auto [before, after] = CancelThenOk(548, "dialog 2063: set 18 77", {g});
  const size_t g0 = FindRecord(before, g), g1 = FindRecord(after, g);
  ASSERT_NE(g0, std::string::npos);
  ASSERT_NE(g1, std::string::npos);
  std::string record = Margins(g);
  Put16(&record, 2);
  Put16(&record, 2);
  Put8(&record, g->byteA);
  Put8(&record, g->byteB);
  Put16(&record, 77);
  Put16(&record, static_cast<uint32_t>(g->valueD));
  Put16(&record, static_cast<uint32_t>(g->valueE));
  Put16(&record, g->wordF);
  Put16(&record, g->wordG);
  EXPECT_EQ(Hex(after.substr(g1 + kHead, kGroup)), Hex(record));
  EXPECT_EQ(Changed(before, g0, after, g1, kHead + kGroup), std::vector<size_t>{kHead + 14});
  EXPECT_EQ(Changed(before, after), (std::vector<size_t>{g1 + kHead + 14})) << "nothing else of the file";
  Command(336);
  EXPECT_TRUE(Save() == before);
}

TEST_F(ShapeDialogsJourney, ShadesStyleOfARectangleAnEllipseAndALine) {
  auto* r = static_cast<SHAPEOBJSTR*>(Draw(553, 20, 70, 30, 78));
  auto* e = static_cast<SHAPEOBJSTR*>(Draw(555, 60, 70, 75, 80));
  OBJECTSTR* l = Draw(552, 20, 85, 60, 85);
  ASSERT_NE(r, nullptr);
  ASSERT_NE(e, nullptr);
  ASSERT_NE(l, nullptr);
  // Blend down: each fill takes the style and both values 100 (the dialog
  // stores them so), its colours stay; the line has no fill.
  const auto [before, after] = CancelThenOk(523, "dialog 2031: set 4 3", {r, e, l});
  const size_t r0 = FindRecord(before, r), r1 = FindRecord(after, r);
  const size_t e0 = FindRecord(before, e), e1 = FindRecord(after, e);
  const size_t l0 = FindRecord(before, l), l1 = FindRecord(after, l);
  ASSERT_NE(r0, std::string::npos);
  ASSERT_NE(r1, std::string::npos);
  ASSERT_NE(e0, std::string::npos);
  ASSERT_NE(e1, std::string::npos);
  ASSERT_NE(l0, std::string::npos);
  ASSERT_NE(l1, std::string::npos);
  SHADESTR fill = r->fill;
  EXPECT_EQ(fill.kind, 241);
  std::string record = Margins(r);
  Put16(&record, 0);
  record += Shade(fill) + Line(r->outline);
  Put16(&record, 0);
  Put16(&record, 0);
  Put16(&record, r->wordA);
  Put16(&record, r->wordB);
  EXPECT_EQ(Hex(after.substr(r1 + kHead, kRect)), Hex(record));
  // Only the shade's bytes (kind and values) may differ.
  for (const auto& [at0, at1, n] : {std::tuple{r0, r1, kRect}, std::tuple{e0, e1, kEllipse}})
    for (size_t i : Changed(before, at0, after, at1, kHead + n)) EXPECT_TRUE(i >= kHead + 10 && i < kHead + 14) << i;
  EXPECT_EQ(static_cast<uint8_t>(after[e1 + kHead + 11]), 241);
  EXPECT_EQ(Changed(before, l0, after, l1, kHead + kLine), std::vector<size_t>{});
  Command(336);
  EXPECT_TRUE(Save() == before);
}

TEST_F(ShapeDialogsJourney, GridSpacingThroughTheGridCommand) {
  const std::string before = Save();
  Answer("dialog 2032: set 0 600; cancel");
  Command(561);
  EXPECT_EQ(gxScriptPending(), 0u);
  EXPECT_TRUE(Save() == before);
  Answer("dialog 2032: set 0 600; ok");
  Command(561);
  EXPECT_EQ(gxScriptPending(), 0u);
  const std::string after = Save();
  // The horizontal spacing, a u16 of 300 before, 600 after.
  const std::vector<size_t> changed = Changed(before, after);
  ASSERT_EQ(changed.size(), 2u);
  EXPECT_EQ(changed[1], changed[0] + 1);
  const size_t at = changed[0];
  std::string was, now;
  Put16(&was, 300);
  Put16(&now, 600);
  EXPECT_EQ(Hex(before.substr(at, 2)), Hex(was));
  EXPECT_EQ(Hex(after.substr(at, 2)), Hex(now));
}

TEST_F(ShapeDialogsJourney, AHorizontalGuideThroughTheGuidesCommand) {
  // The guides live in the master record of the page's format, which the
  // dialog makes when the format has none: a cancelled dialog, the first
  // included, takes it away again and leaves every byte as it was.
  const DRAGSTATESTR* pressed = viewDragState();
  const int32_t shown = pressed->view == view_ ? pressed->page : view_->currentPage;
  const bool hadMaster = winGetPageRecord(view_->document, shown, 0) != nullptr;
  const std::string before = Save();
  for (const char* cancelled : {"dialog 2033: cancel", "dialog 2033: set 0 1200; press 11; cancel"}) {
    Answer(cancelled);
    Command(562);
    EXPECT_EQ(gxScriptPending(), 0u);
    EXPECT_TRUE(Save() == before) << cancelled;
    EXPECT_EQ(gxGetNextUndo(nullptr), nullptr) << "a cancelled edit leaves nothing to undo";
    EXPECT_EQ(winGetPageRecord(view_->document, shown, 0) != nullptr, hadMaster) << cancelled;
  }

  Answer("dialog 2033: set 0 1200; press 11; ok");
  Command(562);
  EXPECT_EQ(gxScriptPending(), 0u);
  // The page of the last press in the view.
  const DRAGSTATESTR* drag = viewDragState();
  const int32_t page = drag->view == view_ ? drag->page : view_->currentPage;
  PAGESTR* master = winGetPageRecord(view_->document, page, 0);
  ASSERT_NE(master, nullptr);
  const int16_t* list = master->horizontalGuides;
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list[0], 1);
  EXPECT_EQ(list[1], 1200);
  EXPECT_EQ(master->verticalGuides, nullptr);
  // The record as the store keeps it: the horizontal and vertical guide
  // counts (1 and 0), the page value 0, then the position, all i16.
  std::string stored;
  for (uint32_t v : {1u, 0u, 0u, 1200u}) Put16(&stored, v);
  const std::string after = Save();
  EXPECT_NE(after.find(stored), std::string::npos) << Hex(stored);
  EXPECT_EQ(before.find(stored), std::string::npos) << Hex(stored);
  // Undo gives the list back: one position less. A master record the
  // dialog made for the guide stays, empty (undo restores the guides, not
  // the record).
  Command(336);
  const std::string undone = Save();
  EXPECT_EQ(after.size(), undone.size() + 2) << "one position more";
  EXPECT_EQ(undone.find(stored), std::string::npos);
  if (hadMaster) {
    EXPECT_TRUE(undone == before);
  } else {
    EXPECT_GT(undone.size(), before.size());
  }
}

}  // namespace
