// The Lines, transparency and Borders dialogs as a user runs them on the
// sample project: two rectangles drawn with the rectangle tool and given
// different lines and transparencies, or a text frame and the picture with
// different borders, selected together; the command sent to the design
// view as its menu sends it, one control changed in its dialog, OK, and
// the project saved. Each selected object's stored record must differ from
// the one saved before only in the bytes of that attribute, and one of
// them must equal a record built here from the store's record layout (the
// 24-byte head: u16 type, u16 flags, i16 x, y, width, height, ...; then a
// rectangle's 32 bytes: four i16 margins, a reserved word, the six-byte
// shade, the eight-byte line (kind, colour, three u16 widths), two i16
// radii, the transparency word and one more word; a frame's or picture's
// four i16 margins, four i16 text margins and the 40-byte box: four lines,
// the kept word, the shade). Undo gives back the saved bytes, and Cancel
// leaves them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "doc/document.h"
#include "doc/objtypes.h"
#include "doc/pages.h"
#include "doc/view.h"
#include "designs/designs.h"
#include "canvas/objselect.h"
#include "gxwin/gxtest.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "text/objlines.h"
#include "windows/docio.h"
#include "windows/docstore.h"
#include "windows/tests/shellboard.h"
#include "objdialogboard.h"

namespace {

using namespace objdialogs;

std::string Line(uint8_t kind, uint8_t colour, uint16_t w0, uint16_t w1, uint16_t w2) {
  std::string s;
  Put8(&s, kind);
  Put8(&s, colour);
  for (uint16_t w : {w0, w1, w2}) Put16(&s, w);
  return s;
}

// Where two saved files first differ, for a failure's message.
std::string FirstDifference(const std::string& a, const std::string& b) {
  size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  if (i == a.size() && i == b.size()) return "the same";
  const size_t from = i < 8 ? 0 : i - 8;
  return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size()) + ", first difference at " +
         std::to_string(i) + ": " + Hex(a.substr(from, 24)) + "/ " + Hex(b.substr(from, 24));
}

class ObjectDialogsJourney : public Board {
 protected:
  // A rectangle drawn with the rectangle tool between two points of the
  // label (percent across and down); it is left selected.
  SHAPEOBJSTR* Draw(int32_t fx0, int32_t fy0, int32_t fx1, int32_t fy1) {
    OBJECTSTR* o = Board::Draw(553, fx0, fy0, fx1, fy1);
    return o && o->type == OBJ_RECTANGLE && (o->state & OS_SELECTED) ? static_cast<SHAPEOBJSTR*>(o) : nullptr;
  }
  // A text frame drawn with the frame tool between two design points of
  // the page, the pointer chosen after it.
  TEXTFRAMESTR* DrawFrame(POINT from, POINT to) {
    OBJECTSTR* o = DrawBetween(545, from, to);
    return o && o->type == OBJ_TEXTFRAME ? static_cast<TEXTFRAMESTR*>(o) : nullptr;
  }
  // The two rectangles of the lines and transparency journeys: a line of
  // 67 and a line of 133, opaque and a little clear.
  void TwoRectangles() {
    a_ = Draw(20, 70, 30, 78);
    ASSERT_NE(a_, nullptr);
    ASSERT_EQ(txtLineWidthCommand(view_, 4), 1);
    b_ = Draw(70, 70, 80, 78);
    ASSERT_NE(b_, nullptr);
    ASSERT_EQ(txtLineWidthCommand(view_, 6), 1);
    b_->wordA = 55;
  }
  // A rectangle's record built from the store's layout.
  std::string RectangleRecord(const SHAPEOBJSTR* s, const std::string& line, uint16_t clear) {
    std::string r;
    for (int32_t m : {s->marginLeft, s->marginTop, s->marginRight, s->marginBottom}) Put16(&r, static_cast<uint32_t>(m));
    Put16(&r, 0);
    for (uint32_t b : {0u, 1u, 100u, 0u, 0u, 7u}) Put8(&r, b);
    r += line;
    Put16(&r, 0);
    Put16(&r, 0);
    Put16(&r, clear);
    Put16(&r, 0);
    return r;
  }
  // The i-th object of the page of a type.
  OBJECTSTR* Nth(uint8_t type, int32_t n) {
    for (OBJECTSTR* o = view_->document->pages[tree_.page].firstObject; o; o = o->next)
      if (o->type == type && n-- == 0) return o;
    return nullptr;
  }

  SHAPEOBJSTR* a_ = nullptr;
  SHAPEOBJSTR* b_ = nullptr;
};

constexpr size_t kHead = 24, kRect = 32, kFramed = 56;

TEST_F(ObjectDialogsJourney, LinesColourOfTwoRectangles) {
  TwoRectangles();
  Select({a_, b_});
  const std::string before = Save();
  const size_t a0 = FindRecord(before, a_), b0 = FindRecord(before, b_);
  ASSERT_NE(a0, std::string::npos);
  ASSERT_NE(b0, std::string::npos);
  EXPECT_EQ(Hex(before.substr(a0 + kHead, kRect)), Hex(RectangleRecord(a_, Line(1, 0, 67, 33, 50), 0)));

  // Cancelled: nothing changes.
  Answer("dialog 2027: set 17 5; cancel");
  Command(522);
  EXPECT_EQ(gxScriptPending(), 0u);
  EXPECT_TRUE(Save() == before);

  // The colour given: each line keeps its width.
  Answer("dialog 2027: set 17 5; ok");
  Command(522);
  EXPECT_EQ(gxScriptPending(), 0u);
  const std::string after = Save();
  const size_t a1 = FindRecord(after, a_), b1 = FindRecord(after, b_);
  ASSERT_NE(a1, std::string::npos);
  ASSERT_NE(b1, std::string::npos);
  EXPECT_EQ(Hex(after.substr(a1 + kHead, kRect)), Hex(RectangleRecord(a_, Line(1, 5, 67, 33, 50), 0)));
  const std::vector<size_t> colour{kHead + 17};
  EXPECT_EQ(Changed(before, a0, after, a1, kHead + kRect), colour);
  EXPECT_EQ(Changed(before, b0, after, b1, kHead + kRect), colour);
  EXPECT_EQ(static_cast<uint8_t>(after[b1 + kHead + 17]), 5);
}

TEST_F(ObjectDialogsJourney, TransparencyOfTwoRectanglesAndItsUndo) {
  TwoRectangles();
  Select({a_, b_});
  const std::string before = Save();
  const size_t a0 = FindRecord(before, a_), b0 = FindRecord(before, b_);
  ASSERT_NE(a0, std::string::npos);
  ASSERT_NE(b0, std::string::npos);

  Answer("dialog 2214: set 0 5; cancel");
  Command(691);
  EXPECT_EQ(gxScriptPending(), 0u);
  EXPECT_TRUE(Save() == before);

  // Opaque and a little clear are mixed: the slider set to half.
  Answer("dialog 2214: set 0 127; ok");
  Command(691);
  EXPECT_EQ(gxScriptPending(), 0u);
  const std::string after = Save();
  const size_t a1 = FindRecord(after, a_), b1 = FindRecord(after, b_);
  ASSERT_NE(a1, std::string::npos);
  ASSERT_NE(b1, std::string::npos);
  EXPECT_EQ(Hex(after.substr(a1 + kHead, kRect)), Hex(RectangleRecord(a_, Line(1, 0, 67, 33, 50), 128)));
  EXPECT_EQ(Changed(before, a0, after, a1, kHead + kRect), std::vector<size_t>{kHead + 28});
  EXPECT_EQ(Changed(before, b0, after, b1, kHead + kRect), std::vector<size_t>{kHead + 28});
  EXPECT_EQ(static_cast<uint8_t>(after[b1 + kHead + 28]), 128);

  Command(336);  // Undo
  EXPECT_TRUE(Save() == before);
}

TEST_F(ObjectDialogsJourney, BorderColourOfAFrameAndThePictureAndItsUndo) {
  // The sample's picture lies in the tray card's design: that design is
  // made current, as a click on its label does, and a frame is drawn with
  // the frame tool just below the picture, so both belong to the design
  // being edited and can be selected together. (A selection reaching into
  // a design that is not current is let go of after every command.)
  auto* picture = static_cast<PICTURESTR*>(Nth(OBJ_PICTURE, 0));
  ASSERT_NE(picture, nullptr);
  ASSERT_EQ(mfSetCurrentCell(tree_.set, view_, picture->layout, picture->block, picture->design, 0, 1, 1, 0, 1, 1),
            1);
  const int32_t below = picture->y + picture->height;
  TEXTFRAMESTR* frame =
      DrawFrame(POINT{picture->x, below + 120}, POINT{picture->x + picture->width, below + 720});
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(frame->layout, picture->layout);
  ASSERT_EQ(frame->block, picture->block);
  ASSERT_EQ(frame->design, picture->design);
  // The frame gets a line of 67 all round; the picture has none.
  Select({frame});
  ASSERT_EQ(txtLineWidthCommand(view_, 4), 1);
  Select({frame, picture});
  const std::string before = Save();
  const size_t f0 = FindRecord(before, frame), p0 = FindRecord(before, picture);
  ASSERT_NE(f0, std::string::npos);
  ASSERT_NE(p0, std::string::npos);
  Answer("dialog 2019: set 2 4; cancel");
  Command(521);
  EXPECT_EQ(gxScriptPending(), 0u);
  EXPECT_TRUE(Save() == before);
  // Cancel leaves the selection as it was.
  EXPECT_EQ(view_->selectedCount, 2);
  EXPECT_TRUE(frame->state & OS_SELECTED);
  EXPECT_TRUE(picture->state & OS_SELECTED);

  // A colour for the four sides: the frame's lines and the picture's
  // (still no lines) take it, nothing else of them changes.
  Answer("dialog 2019: set 2 4; ok");
  Command(521);
  EXPECT_EQ(gxScriptPending(), 0u);
  const std::string after = Save();
  const size_t f1 = FindRecord(after, frame), p1 = FindRecord(after, picture);
  ASSERT_NE(f1, std::string::npos);
  ASSERT_NE(p1, std::string::npos);
  std::string sides;
  // A single line of 67 on each side, now in colour 4; the unused widths
  // as the frame had them.
  for (int32_t i = 0; i < 4; ++i) {
    const std::string was = before.substr(f0 + kHead + 16 + 8 * i, 8);
    sides += Line(1, 4, 67, static_cast<uint8_t>(was[4]) | static_cast<uint8_t>(was[5]) << 8,
                  static_cast<uint8_t>(was[6]) | static_cast<uint8_t>(was[7]) << 8);
  }
  EXPECT_EQ(Hex(after.substr(f1 + kHead + 16, 32)), Hex(sides));
  const std::vector<size_t> colours{kHead + 17, kHead + 25, kHead + 33, kHead + 41};
  EXPECT_EQ(Changed(before, f0, after, f1, kHead + kFramed), colours);
  EXPECT_EQ(Changed(before, p0, after, p1, kHead + kFramed), colours);
  for (size_t at : colours) EXPECT_EQ(static_cast<uint8_t>(after[p1 + at]), 4) << at;
  EXPECT_EQ(after.size(), before.size());

  // Undo gives back the saved bytes, the empty frame's text and the
  // placement of its lines included.
  Command(336);
  const std::string undone = Save();
  EXPECT_TRUE(undone == before) << FirstDifference(before, undone);
}

}  // namespace
