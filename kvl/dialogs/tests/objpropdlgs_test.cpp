// The properties dialogs of rectangles, ellipses, line objects and groups
// run from scripts: each control of the dialog's table changes what it
// stands for and nothing else, the sub-dialogs (fill, line, corner
// radius) feed the shape, values off the design are refused with the
// message and the dialog shown again, group members keep their place,
// and Cancel leaves the object as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "canvas/objselect.h"
#include "canvas/objtypes.h"
#include "canvas/paint.h"
#include "canvas/shapecreate.h"
#include "dialogs/groupdlg.h"
#include "dialogs/lineobjdlg.h"
#include "dialogs/linelists.h"
#include "dialogs/shapedlg.h"
#include "doc/document.h"
#include "doc/objtypes.h"
#include "gxmemman/pool.h"
#include "gxwin/colortab.h"
#include "gxwin/dlgdraw.h"
#include "gxwin/gdi.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"
#include "text/tests/edittest.h"

// Each case builds a fresh document, places one object at known shown coordinates, queues script
// lines and calls the dialog's function directly. The expected state is a snapshot of the object
// taken before the call with the case's own change applied, so a stray change to a compared field
// fails as well. Session supplies the document and converts shown coordinates to page ones, and
// GroupFixture builds a group on top of it. Preview tests install a drawn-item hook that reads
// pixels into a local variable, so the hook has to come off before that variable goes.
extern const GXRESTABLE gxres_kvl;

namespace {

// A document with eight colours, a page and a view of it.
struct Session : EditSession {
  // The document's colour table points into this array while the session lives, so the destructor
  // has to put the old table back before the array goes.
  GXCOLORTAB colours[8] = {};
  DOCTABLE<GXCOLORTAB> saved;
  RECT area{};
  int32_t origin[2] = {};
  int32_t saveOrigin[2] = {};
  Session() : EditSession("pages 12000 12000 0\npara : x\n") {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    // The whole table record is copied, so that entries and count can both be restored together.
    saved = v.document->colours;
    v.document->colours.entries = colours;
    v.document->colours.count = 8;
    v.toolMode = 5;
    // Places are shown from the design's corner, here inside the page.
    saveOrigin[0] = v.document->cellOrigin[0];
    // Saved because the origin is replaced by (600, 300) below; the destructor writes both values
    // back.
    saveOrigin[1] = v.document->cellOrigin[1];
    v.document->cellOrigin[0] = 600;
    v.document->cellOrigin[1] = 300;
    // Fills area and origin, which PageX and PageY read, so it has to run after the cell origin is
    // set and before any object is placed.
    EXPECT_EQ(dlgObjectPageRect(&v, 0, &area, origin), 1);
    EXPECT_EQ(origin[0], 600);
    gxScriptClear();
  }
  // This body runs before the members and the base are destroyed, so the document has its own
  // colour entries again by the time EditSession tears it down.
  ~Session() {
    gxScriptClear();
    v.document->cellOrigin[0] = saveOrigin[0];
    v.document->cellOrigin[1] = saveOrigin[1];
    v.document->colours = saved;
  }
  DOCUMENTSTR* d() { return v.document; }
  // Where content shown at (x, y) lies on the page.
  int32_t PageX(int32_t shown) const { return area.left + origin[0] + shown; }
  // Shown 600 is area.top + 300 + 600. A shown -300 falls exactly on area.top, so negative typed
  // places can still be on the page.
  int32_t PageY(int32_t shown) const { return area.top + origin[1] + shown; }
  template <typename T>
  T* Make(uint8_t type) {
    // The cast is unchecked: T must be the record that belongs to the type byte.
    auto* o = static_cast<T*>(objAllocate(d(), type));
    o->page = 0;
    return o;
  }
};

void Script(const std::vector<std::string>& lines) {
  // Lines left by an earlier run are dropped first, so the pending count checked afterwards speaks
  // of this script alone.
  gxScriptClear();
  for (const std::string& l : lines) EXPECT_TRUE(gxScriptAdd(l.c_str())) << l;
}

// What a shape's dialog edits, compared field by field.
struct ShapeView {
  int32_t x, y, width, height;
  int16_t margins[4];
  uint32_t wrap;
  SHADESTR fill;
  BORDERLINESTR line;
  int16_t rx, ry;
  bool operator==(const ShapeView& o) const {
    // Fill and line are compared as whole records, so parts that Show does not print count too;
    // two equal-looking texts in a failure mean such a part differs.
    return x == o.x && y == o.y && width == o.width && height == o.height &&
           std::memcmp(margins, o.margins, sizeof margins) == 0 && wrap == o.wrap &&
           std::memcmp(&fill, &o.fill, sizeof fill) == 0 && std::memcmp(&line, &o.line, sizeof line) == 0 &&
           rx == o.rx && ry == o.ry;
  }
};
ShapeView Of(const SHAPEOBJSTR* s) {
  // The margins are listed left, top, right, bottom, the order in which the expected changes index
  // them. Of the flags only the wrap bits are taken, so other flag changes go unseen here.
  return {s->x, s->y, s->width, s->height, {s->marginLeft, s->marginTop, s->marginRight, s->marginBottom},
          s->flags & OF_WRAP_MASK, s->fill, s->outline, s->radiusX, s->radiusY};
}
std::string Show(const ShapeView& v) {
  char b[256];
  std::snprintf(b, sizeof b, "at %d,%d size %d x %d margins %d %d %d %d wrap %u fill %d/%d,%d line %d/%d %d,%d,%d radii %d,%d",
                v.x, v.y, v.width, v.height, v.margins[0], v.margins[1], v.margins[2], v.margins[3], v.wrap,
                v.fill.kind, v.fill.color1, v.fill.color2, v.line.kind, v.line.color, v.line.width[0],
                v.line.width[1], v.line.width[2], v.rx, v.ry);
  return b;
}

// A rectangle whose content shows at (1200, 600), 2400 x 1200, margins
// 60, 30, 90, 40, a single line of 17 in colour 2, solid fill 3, wrap 1.
SHAPEOBJSTR* Rectangle(Session& s, uint8_t type = OBJ_RECTANGLE) {
  // Serves ellipses too, as they share the record. The outer box holds the margins: 60 + 2400 + 90
  // = 2550 wide and 30 + 1200 + 40 = 1270 high.
  auto* r = s.Make<SHAPEOBJSTR>(type);
  r->marginLeft = 60;
  r->marginTop = 30;
  r->marginRight = 90;
  r->marginBottom = 40;
  r->x = s.PageX(1200) - 60;
  r->y = s.PageY(600) - 30;
  r->width = 60 + 2400 + 90;
  r->height = 30 + 1200 + 40;
  // Replaces all flags, so a test that needs another one, such as the group member flag, has to
  // add it afterwards.
  r->flags = 1;
  r->fill = SHADESTR{0, 1, 100, 100, 3, 7};
  // A single line draws on the first width; 33 and 50 are there to show what a control overwrites.
  // Typing a width in the Lines dialog keeps them, while a preset writes all three.
  r->outline = BORDERLINESTR{1, 2, {17, 33, 50}};
  return r;
}

TEST(ShapeDialog, EachControlChangesItsOwnPart) {
  const struct {
    const char* what;
    // One string for each dialog, in the order they open: the outer dialog first, then the
    // sub-dialog that its press step brings up.
    std::vector<std::string> script;
    // Radii given to the rectangle before the dialog opens, so that switching rounding off has
    // something to clear; 300 with 0 checks that a half-set pair is cleared too.
    int16_t startRx, startRy;
    // The change expected from the rectangle as it was.
    void (*change)(ShapeView&, const Session&);
  } cases[] = {
      {"confirmed untouched", {"dialog 2029: ok"}, 0, 0, [](ShapeView&, const Session&) {}},
      {"the content's place", {"dialog 2029: set 0 600; set 1 -300; ok"}, 0, 0,
       [](ShapeView& v, const Session& s) {
         // The typed place is the content's, the stored one the outer box's: shown 600 becomes
         // area.left + 600 + 600 - 60, and shown -300 becomes area.top + 300 - 300 - 30.
         v.x = s.PageX(600) - 60;
         v.y = s.PageY(-300) - 30;
       }},
      {"the content's size", {"dialog 2029: set 2 1800; set 3 900; ok"}, 0, 0,
       [](ShapeView& v, const Session&) {
         // Typed sizes are the content's as well, so the margins are added: 1950 by 970.
         v.width = 60 + 1800 + 90;
         v.height = 30 + 900 + 40;
       }},
      // The content stays where it is shown; the outer box grows round it.
      {"a margin", {"dialog 2029: set 4 0; set 7 100; ok"}, 0, 0,
       [](ShapeView& v, const Session& s) {
         // With the left margin gone, x moves right by 60 and the width drops from 2550 to 2490.
         // The bottom margin's 100 makes the height 1360 - 0 as 30 + 1200 + 100 gives 1330; y
         // stays, since the top margin is untouched.
         v.margins[0] = 0;
         v.margins[3] = 100;
         v.x = s.PageX(1200);
         v.width = 2400 + 90;
         v.height = 30 + 1200 + 100;
       }},
      {"the line colour", {"dialog 2029: set 8 5; ok"}, 0, 0, [](ShapeView& v, const Session&) { v.line.color = 5; }},
      {"the wrap mode", {"dialog 2029: set 9 3; ok"}, 0, 0, [](ShapeView& v, const Session&) { v.wrap = 3; }},
      {"equal sides take the width", {"dialog 2029: set 10 1; ok"}, 0, 0,
       [](ShapeView& v, const Session&) { v.height = 30 + 2400 + 40; }},
      {"rounded corners on", {"dialog 2029: set 23 1; ok"}, 0, 0,
       [](ShapeView& v, const Session&) { v.rx = v.ry = 300; }},
      {"rounded corners off clears both radii", {"dialog 2029: set 23 0; ok"}, 300, 0,
       [](ShapeView& v, const Session&) { v.rx = v.ry = 0; }},
      // Presets give the line's shape; the colour stays the list's.
      {"a double preset clicked", {"dialog 2029: set 18 0; ok"}, 0, 0,
       [](ShapeView& v, const Session&) { v.line = BORDERLINESTR{2, 2, {17, 17, 17}}; }},
      {"no line pressed", {"dialog 2029: press 25; ok"}, 0, 0,
       [](ShapeView& v, const Session&) { v.line = BORDERLINESTR{0, 2, {0, 0, 0}}; }},
      {"the Lines dialog's colour, then a preset", {"dialog 2029: press 22; press 27; ok", "dialog 2027: set 17 6; ok"},
       0, 0, [](ShapeView& v, const Session&) { v.line = BORDERLINESTR{1, 6, {33, 0, 0}}; }},
      {"the Lines dialog's width", {"dialog 2029: press 22; ok", "dialog 2027: set 0 67; ok"}, 0, 0,
       [](ShapeView& v, const Session&) { v.line.width[0] = 67; }},
      {"a cancelled Lines dialog", {"dialog 2029: press 22; ok", "dialog 2027: set 0 67; set 17 6; cancel"}, 0, 0,
       [](ShapeView&, const Session&) {}},
      {"the fill from the Shades dialog", {"dialog 2029: press 21; ok", "dialog 2031: set 4 2; set 0 4; ok"}, 0, 0,
       [](ShapeView& v, const Session&) { v.fill = SHADESTR{0, 240, 100, 100, 4, 7}; }},
      {"the corner radius dialog", {"dialog 2029: press 23; ok", "dialog 2088: set 0 150; set 1 200; ok"}, 0, 0,
       [](ShapeView& v, const Session&) {
         // Two different values show that each item feeds its own radius.
         v.rx = 150;
         v.ry = 200;
       }},
      {"its rounded box on", {"dialog 2029: press 23; ok", "dialog 2088: set 2 1; ok"}, 0, 0,
       [](ShapeView& v, const Session&) { v.rx = v.ry = 300; }},
      {"its rounded box off", {"dialog 2029: press 23; ok", "dialog 2088: set 2 0; ok"}, 300, 300,
       [](ShapeView& v, const Session&) { v.rx = v.ry = 0; }},
      {"one radius cleared", {"dialog 2029: press 23; ok", "dialog 2088: set 0 0; ok"}, 300, 300,
       [](ShapeView& v, const Session&) { v.rx = 0; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new session for each case, so that neither the object nor the modified mark carries over.
    Session s;
    SHAPEOBJSTR* r = Rectangle(s);
    r->radiusX = c.startRx;
    r->radiusY = c.startRy;
    // Taken after the starting radii are in, so a case states just what differs from that.
    ShapeView want = Of(r);
    c.change(want, s);
    Script(c.script);
    // The last argument goes with the shape: 1 for rectangles, 0 for the ellipse below, which
    // opens dialog 2030 instead of 2029.
    EXPECT_EQ(dlgShapePropertiesDialog(s.d(), &s.v, r, 1), 1);
    // Nothing left in the queue shows that the sub-dialogs named in the script did open.
    EXPECT_EQ(gxScriptPending(), 0u);
    EXPECT_EQ(gxScriptUnscripted(), 0);
    EXPECT_TRUE(Of(r) == want) << Show(Of(r)) << "\nwanted " << Show(want);
    // OK marks the document modified even when nothing was changed, as the first case shows.
    EXPECT_EQ(s.d()->modified, 1);
  }
}

TEST(ShapeDialog, CancelOffTheDesignMembersAndEllipses) {
  {
    SCOPED_TRACE("cancelled");
    Session s;
    SHAPEOBJSTR* r = Rectangle(s);
    const ShapeView was = Of(r);
    // The Shades dialog is confirmed but the outer one cancelled, so a confirmed sub-dialog must
    // not write to the shape by itself.
    Script({"dialog 2029: set 0 600; set 8 4; set 23 1; press 21; cancel", "dialog 2031: set 4 3; ok"});
    EXPECT_EQ(dlgShapePropertiesDialog(s.d(), &s.v, r, 1), 0);
    EXPECT_EQ(gxScriptPending(), 0u);
    EXPECT_TRUE(Of(r) == was) << Show(Of(r));
    EXPECT_EQ(s.d()->modified, 0);
  }
  {
    SCOPED_TRACE("off the design: the message, then the dialog again");
    Session s;
    SHAPEOBJSTR* r = Rectangle(s);
    // The box line between the two dialog lines fixes the order: refusal, message, dialog again.
    // The second round's 300 is the place that ends up in the shape.
    Script({"dialog 2029: set 0 30000; ok", "box 2598 -> 1", "dialog 2029: set 0 300; ok"});
    EXPECT_EQ(dlgShapePropertiesDialog(s.d(), &s.v, r, 1), 1);
    EXPECT_EQ(gxScriptPending(), 0u);
    EXPECT_EQ(r->x, s.PageX(300) - 60);
  }
  {
    SCOPED_TRACE("off the design and left so: cancelled");
    Session s;
    SHAPEOBJSTR* r = Rectangle(s);
    const ShapeView was = Of(r);
    // The second OK changes nothing after the refusal. The call then returns 0 and the shape is as
    // before, with a single message in the script.
    Script({"dialog 2029: set 1 -30000; ok", "box 2598 -> 1", "dialog 2029: ok"});
    EXPECT_EQ(dlgShapePropertiesDialog(s.d(), &s.v, r, 1), 0);
    EXPECT_EQ(gxScriptPending(), 0u);
    EXPECT_TRUE(Of(r) == was) << Show(Of(r));
  }
  {
    SCOPED_TRACE("a group member keeps its place and size");
    Session s;
    SHAPEOBJSTR* r = Rectangle(s);
    // Added with OR to keep wrap mode 1, which the script then changes to 2.
    r->flags |= OF_GROUP_MEMBER;
    ShapeView want = Of(r);
    want.wrap = 2;
    // Place, width and left margin are typed too, but of these items only the wrap mode may reach
    // a member.
    Script({"dialog 2029: set 0 600; set 2 100; set 4 0; set 9 2; ok"});
    EXPECT_EQ(dlgShapePropertiesDialog(s.d(), &s.v, r, 1), 1);
    EXPECT_TRUE(Of(r) == want) << Show(Of(r));
  }
  {
    SCOPED_TRACE("an ellipse has no corners");
    Session s;
    SHAPEOBJSTR* e = Rectangle(s, OBJ_ELLIPSE);
    ShapeView want = Of(e);
    want.line.color = 3;
    // Both the click and the press on item 23 must do nothing; no line for dialog 2088 is queued,
    // and the colour step after them still has to work.
    Script({"dialog 2030: set 23 1; press 23; set 8 3; ok"});
    EXPECT_EQ(dlgShapePropertiesDialog(s.d(), &s.v, e, 0), 1);
    EXPECT_EQ(gxScriptPending(), 0u);
    EXPECT_TRUE(Of(e) == want) << Show(Of(e));
  }
}

// The preview keeps the shape's proportions whatever the control's.
TEST(ShapeDialog, ThePreviewFitsTheShapesRatioCentred) {
  // Worked through: 2400 x 1200 in 120 x 90 takes the full width and a height of 60, leaving 15
  // above and below. 1200 x 2400 takes the full height and a width of 45; half of the spare 75 is
  // cut to 37, giving 37 to 82.
  const struct {
    RECT box;
    int32_t w, h;
    RECT want;
  } cases[] = {
      {{0, 0, 120, 90}, 2400, 1200, {0, 15, 120, 75}},
      {{0, 0, 120, 90}, 1200, 2400, {37, 0, 82, 90}},
      {{10, 20, 110, 120}, 500, 500, {10, 20, 110, 120}},
      {{0, 0, 120, 90}, 0, 0, {15, 0, 105, 90}},  // each side taken as at least 1
  };
  for (const auto& c : cases) {
    // The result is in the box's own coordinates, not from zero: the box at (10, 20) comes back
    // with the same corner.
    const RECT r = dlgFitAspect(c.box, c.w, c.h);
    EXPECT_EQ(r.left, c.want.left) << c.w << "x" << c.h;
    EXPECT_EQ(r.top, c.want.top) << c.w << "x" << c.h;
    EXPECT_EQ(r.right, c.want.right) << c.w << "x" << c.h;
    EXPECT_EQ(r.bottom, c.want.bottom) << c.w << "x" << c.h;
  }
}

// The box of the pixels the preview painted (not white), as the dialog
// showed it last.
struct Painted {
  RECT box{};
  bool any = false;
};
void ReadPreview(uint32_t dialog, int32_t item, HDC dc, void* user) {
  // The hook is called for other drawn items and dialogs as well, so everything but the two shape
  // previews is passed over.
  if ((dialog != DLG_RECT_PROPERTIES && dialog != DLG_ELLIPSE_PROPERTIES) || item != SPI_PREVIEW) return;
  int32_t w = 0, h = 0, stride = 0;
  const uint8_t* px = gxGetDCImage(dc, &w, &h, &stride);
  if (!px) return;
  // Each drawing starts the record again with an inside-out box (w, h, -1, -1), so that the first
  // painted pixel sets all four sides. An unpainted drawing keeps that box, which is why any has
  // to be checked first.
  auto* p = static_cast<Painted*>(user);
  *p = Painted{RECT{w, h, -1, -1}, false};
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      // Four bytes to a pixel; rows lie stride bytes apart.
      const uint8_t* c = px + y * stride + x * 4;
      // Only a pixel whose first three bytes are all above 200 counts as background; one low byte
      // is enough to make it painted.
      if (c[0] > 200 && c[1] > 200 && c[2] > 200) continue;
      p->any = true;
      p->box.left = std::min<int32_t>(p->box.left, x);
      p->box.top = std::min<int32_t>(p->box.top, y);
      // Right and bottom are one past the last painted pixel, as in the rectangles they are
      // compared with.
      p->box.right = std::max<int32_t>(p->box.right, x + 1);
      p->box.bottom = std::max<int32_t>(p->box.bottom, y + 1);
    }
}

// A 2:1 shape previews 2:1 and centred in the 120 x 90 preview, a 1:2
// one 1:2, rounded or not, as the content's size items say.
TEST(ShapeDialog, ThePreviewPaintsTheShapeInItsRatio) {
  const struct {
    const char* what;
    uint8_t type;
    // The typed case changes the rectangle to 600 x 1200 before OK, so the last drawing must
    // follow the items and not the stored 2400 x 1200.
    std::string script;
    RECT want;
  } cases[] = {
      {"2:1", OBJ_RECTANGLE, "dialog 2029: ok", {0, 15, 120, 75}},
      {"1:2 typed", OBJ_RECTANGLE, "dialog 2029: set 2 600; set 3 1200; ok", {37, 0, 82, 90}},
      {"rounded", OBJ_RECTANGLE, "dialog 2029: set 23 1; ok", {0, 15, 120, 75}},
      {"an ellipse", OBJ_ELLIPSE, "dialog 2030: ok", {0, 15, 120, 75}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Session s;
    // The fill uses entry 3 and the line entry 2. Both values have zero bytes, so ReadPreview
    // takes their pixels as painted.
    s.colours[3].rgb = 0x0000FF;
    s.colours[2].rgb = 0x00FF00;
    SHAPEOBJSTR* r = Rectangle(s, c.type);
    Painted painted;
    gxTestSetDrawnItemHook(ReadPreview, &painted);
    Script({c.script});
    EXPECT_EQ(dlgShapePropertiesDialog(s.d(), &s.v, r, c.type == OBJ_RECTANGLE), 1);
    // Taken off before the ASSERT below, which leaves the test at once on failure and would
    // otherwise leave the hook pointing at a dead local.
    gxTestSetDrawnItemHook(nullptr, nullptr);
    ASSERT_TRUE(painted.any);
    // Within a pixel of the fitted rectangle (its right and bottom edges
    // come in by one).
    EXPECT_NEAR(painted.box.left, c.want.left, 1);
    EXPECT_NEAR(painted.box.top, c.want.top, 1);
    EXPECT_NEAR(painted.box.right, c.want.right, 1);
    EXPECT_NEAR(painted.box.bottom, c.want.bottom, 1);
  }
}

// Whether the corner radius sample's top-left pixel is painted: a square
// corner is, a rounded one is not.
void ReadCorner(uint32_t dialog, int32_t item, HDC dc, void* user) {
  if (dialog != DLG_CORNER_RADIUS || item != CRI_SAMPLE) return;
  int32_t w = 0, h = 0, stride = 0;
  const uint8_t* px = gxGetDCImage(dc, &w, &h, &stride);
  // A sample without an image, or too small to have a corner, leaves the caller's value alone.
  // Each later drawing overwrites the earlier, so the state after the last scripted step is what
  // counts.
  if (px && w > 2 && h > 2) *static_cast<int32_t*>(user) = px[0] < 128 ? 1 : 0;
}

TEST(CornerRadiusDialog, TheSampleIsRoundOnlyWithBothRadii) {
  const struct {
    const char* what;
    int16_t rx, ry;
    std::string script;
    // 1 for a painted corner, 0 for a rounded one. A radius of 0 on either side gives a square: 0
    // with 300 and 0 with 240 both expect 1.
    int32_t square;
  } cases[] = {
      {"both radii", 300, 300, "dialog 2088: ok", 0},
      {"square corners", 0, 0, "dialog 2088: ok", 1},
      {"one radius cleared", 300, 300, "dialog 2088: set 0 0; ok", 1},
      {"rounded switched on", 0, 0, "dialog 2088: set 2 1; ok", 0},
      {"one radius only", 0, 0, "dialog 2088: set 1 240; ok", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Session s;
    SHAPEOBJSTR* r = Rectangle(s);
    r->radiusX = c.rx;
    r->radiusY = c.ry;
    // Neither answer, so the comparison fails if the sample was never read.
    int32_t square = -1;
    gxTestSetDrawnItemHook(ReadCorner, &square);
    Script({"dialog 2029: press 23; ok", c.script});
    EXPECT_EQ(dlgShapePropertiesDialog(s.d(), &s.v, r, 1), 1);
    gxTestSetDrawnItemHook(nullptr, nullptr);
    EXPECT_EQ(gxScriptPending(), 0u);
    EXPECT_EQ(square, c.square);
  }
}

// A line from (1200, 600) to (3600, 1800) as shown, pen 17, colour 1.
LINEOBJSTR* Line(Session& s, int32_t pen = 17) {
  auto* l = s.Make<LINEOBJSTR>(OBJ_LINE);
  // The pen width goes in before the end points, because the line's rectangle depends on both:
  // 2400 across with a pen of 17 is 2417 wide.
  l->word = static_cast<uint16_t>(pen);
  l->colour = 1;
  const POINT ends[2] = {{s.PageX(1200), s.PageY(600)}, {s.PageX(3600), s.PageY(1800)}};
  objSetLineEndpoints(l, ends);
  return l;
}

TEST(LineObjectDialog, EndPointsWidthAndColour) {
  const struct {
    const char* what;
    // The preset cases start at 8, a width different from the 33 and 200 they expect, so a preset
    // that did nothing would show.
    int32_t pen;
    std::string script;
    // Both the expected return value and the expected modified mark: 1 after OK, 0 after Cancel.
    int32_t ok;
    POINT a, b;  // as shown
    int32_t width, colour;
  } cases[] = {
      {"confirmed untouched", 17, "dialog 2028: ok", 1, {1200, 600}, {3600, 1800}, 17, 1},
      {"the end points", 17, "dialog 2028: set 0 2400; set 1 300; set 2 600; set 3 2100; ok", 1, {2400, 300},
       {600, 2100}, 17, 1},
      {"ends exchanged across and down", 17, "dialog 2028: set 0 3600; set 1 1800; set 2 1200; set 3 600; ok", 1,
       {3600, 1800}, {1200, 600}, 17, 1},
      {"a typed width", 17, "dialog 2028: set 4 40; ok", 1, {1200, 600}, {3600, 1800}, 40, 1},
      {"a preset pressed", 8, "dialog 2028: press 20; ok", 1, {1200, 600}, {3600, 1800}, 33, 1},
      {"a preset clicked", 8, "dialog 2028: set 13 0; ok", 1, {1200, 600}, {3600, 1800}, 200, 1},
      {"the colour", 17, "dialog 2028: set 5 6; ok", 1, {1200, 600}, {3600, 1800}, 17, 6},
      {"cancelled", 17, "dialog 2028: set 0 0; set 4 100; set 5 3; cancel", 0, {1200, 600}, {3600, 1800}, 17, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Session s;
    LINEOBJSTR* l = Line(s, c.pen);
    Script({c.script});
    EXPECT_EQ(dlgLineObjectDialog(s.d(), &s.v, l), c.ok);
    EXPECT_EQ(gxScriptPending(), 0u);
    POINT ends[2];
    // Read back through the helper since the object holds a rectangle. The order of the ends must
    // survive: after the exchange the first end is still the one typed first, (3600, 1800), though
    // it lies right and below.
    objGetLineEndpoints(l, ends);
    EXPECT_EQ(ends[0].x, s.PageX(c.a.x));
    EXPECT_EQ(ends[0].y, s.PageY(c.a.y));
    EXPECT_EQ(ends[1].x, s.PageX(c.b.x));
    EXPECT_EQ(ends[1].y, s.PageY(c.b.y));
    EXPECT_EQ(l->word, c.width);
    EXPECT_EQ(l->colour, c.colour);
    // The rectangle holds the pen: half of it beyond each end.
    EXPECT_EQ(l->width, std::abs(c.b.x - c.a.x) + c.width);
    // Half the pen is cut to a whole number: 17 / 2 is 8, so x is 8 left of the leftmost end,
    // while the width still grows by the full 17.
    EXPECT_EQ(l->x, s.PageX(std::min(c.a.x, c.b.x)) - c.width / 2);
    EXPECT_EQ(s.d()->modified, c.ok);
  }
}

TEST(LineObjectDialog, PresetChoiceAndLabelsInDisplayUnits) {
  // A typed 18 draws the button of 17 as chosen; the strip's list needs
  // the exact width.
  EXPECT_EQ(dlgLineWidthPresetChosen(2, 18), 1);
  // The button allows one unit either way: 16 and 18 count as 17, 19 does not.
  EXPECT_EQ(dlgLineWidthPresetChosen(2, 19), 0);
  EXPECT_EQ(dlgLineWidthPresetChosen(2, 16), 1);
  BORDERLINESTR single{1, 0, {18, 0, 0}};
  // -1 means no entry: 18 is near 17 but not equal to it.
  EXPECT_EQ(dlgLineWidthIndex(&single), -1);

  const struct {
    const char16_t* text;
    // Each number in the text is multiplied by den / num and rounded to a whole one: 33 with 2, 1
    // is 16.5 and gives 17, 12 with 1, 2 gives 24. Words stay as they are, and a point without
    // digits after it is not part of the number.
    int32_t num, den;
    const char16_t* want;
  } cases[] = {
      {u"0.5 pt", 2, 1, u"0 pt"},     {u"33", 2, 1, u"17"},         {u"12 pt", 1, 2, u"24 pt"},
      {u"Hairline", 2, 1, u"Hairline"}, {u"1.25 in", 1, 1, u"1 in"}, {u"2 pt or 4", 2, 1, u"1 pt or 2"},
      {u"3.", 1, 1, u"3."},
  };
  for (const auto& c : cases) {
    char16_t out[100] = {};
    dlgRescaleNumberText(c.text, out, 100, c.num, c.den);
    EXPECT_EQ(std::u16string(out), std::u16string(c.want));
  }
}

// A group of three rectangles side by side; its content box from the
// members' extent with margins 60, 30, 90, 40.
struct GroupFixture {
  Session s;
  GROUPSTR* g;
  SHAPEOBJSTR* m[3];
  GroupFixture() {
    g = s.Make<GROUPSTR>(OBJ_GROUP);
    // The chain starts at the group: the first member's previous is the group itself, each later
    // one's the member before it.
    OBJECTSTR* prev = g;
    for (int32_t i = 0; i < 3; ++i) {
      m[i] = s.Make<SHAPEOBJSTR>(OBJ_RECTANGLE);
      // The members start at shown 1200, 2400 and 3600 and are 1000 wide, so their union runs from
      // 1200 to 4600. That is the 3400 used in the group's width.
      m[i]->x = s.PageX(1200 + 1200 * i);
      m[i]->y = s.PageY(600);
      m[i]->width = m[i]->height = 1000;
      m[i]->flags |= OF_GROUP_MEMBER;
      m[i]->previous = prev;
      if (i) m[i - 1]->next = m[i];
      prev = m[i];
    }
    g->firstMember = m[0];
    g->memberCount = 3;
    g->marginLeft = 60;
    g->marginTop = 30;
    g->marginRight = 90;
    g->marginBottom = 40;
    // The outer box is the union plus the margins, 3550 by 1070. It has to agree with the members,
    // because confirming the dialog fits the group to them again.
    g->x = s.PageX(1200) - 60;
    g->y = s.PageY(600) - 30;
    g->width = 60 + 3400 + 90;
    g->height = 30 + 1000 + 40;
    // The content origin: the members' union as last fitted.
    g->originX = s.PageX(1200);
    g->originY = s.PageY(600);
  }
};

std::vector<int32_t> Rule(const GROUPSTR* g, int32_t member, int32_t edge) {
  // A group without a table gives an empty list, which fails the comparison instead of reading
  // through null. The member index is not checked, so the table must be known to reach that far.
  if (!g->anchors) return {};
  const int32_t* r = g->anchors[member].rules[edge];
  return {r[0], r[1], r[2]};
}

TEST(GroupDialog, TheRulesOfTheMembersEdges) {
  const struct {
    const char* what;
    // Items 8 and 9 choose the member and the edge, and 10, 11 and 12 set that edge's reference,
    // mode and value. Items 8 and 9 therefore come first in a script.
    std::string script;
    int32_t member, edge;
    // In the third case mode 4 and value 240 are set against member 0; choosing member 1 as its
    // own reference then resets them to 1 and 0.
    std::vector<int32_t> rule;  // mode, reference, value
  } cases[] = {
      {"a new group: each edge keeps its place on its own member", "dialog 2063: ok", 2, 3, {1, 2, 0}},
      {"another member as reference takes every mode and a value",
       "dialog 2063: set 8 1; set 9 2; set 10 0; set 11 3; set 12 240; ok", 1, 2, {3, 0, 240}},
      {"back to its own member: mode 1 and no value",
       "dialog 2063: set 8 1; set 9 2; set 10 0; set 11 4; set 12 240; set 10 1; ok", 1, 2, {1, 1, 0}},
      {"its own member offers the first two modes only", "dialog 2063: set 8 0; set 9 1; set 11 3; ok", 0, 1,
       {1, 0, 0}},
      {"free on its own member", "dialog 2063: set 8 2; set 9 0; set 11 0; ok", 2, 0, {0, 2, 0}},
      {"a rule stays with its member and edge when another is chosen",
       "dialog 2063: set 8 0; set 9 3; set 10 2; set 11 2; set 12 60; set 8 1; set 9 0; ok", 0, 3, {2, 2, 60}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    GroupFixture f;
    Script({c.script});
    EXPECT_EQ(dlgGroupProperties(f.s.d(), &f.s.v, f.g, 0), 1);
    EXPECT_EQ(gxScriptPending(), 0u);
    // Stops here if OK made no table, since the lines below read its rows.
    ASSERT_NE(f.g->anchors, nullptr);
    EXPECT_EQ(Rule(f.g, c.member, c.edge), c.rule);
    // Row i belongs to the i-th member of the chain.
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(f.g->anchors[i].member, f.m[i]);
    // Every other rule is still the default.
    for (int32_t i = 0; i < 3; ++i)
      for (int32_t e = 0; e < 4; ++e)
        if (i != c.member || e != c.edge) {
          // The default is mode 1 on the member itself with no value, so for member 2 it is {1, 2,
          // 0}.
          EXPECT_EQ(Rule(f.g, i, e), (std::vector<int32_t>{1, i, 0})) << i << " " << e;
        }
  }
}

// A rule table shorter than the members (one rule for three members) is
// read as far as it goes; the other members keep their own place and the
// group gets a whole table on OK.
TEST(GroupDialog, ARuleTableShorterThanTheMembersIsNotReadPastItsEnd) {
  GroupFixture f;
  // Taken from the document's own pool, since the dialog is going to replace it as the group's
  // table.
  auto* one = static_cast<GROUPANCHORSTR*>(vpAlloc(f.s.d()->pools[0], sizeof(GROUPANCHORSTR)));
  ASSERT_NE(one, nullptr);
  // Makes sure the block really is too small for three rows; with a larger one the test would
  // prove nothing.
  ASSERT_LT(vmSize(one), 3 * sizeof(GROUPANCHORSTR));
  *one = GROUPANCHORSTR{0, f.m[0], {{3, 1, 30}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}}};
  f.g->anchors = one;
  Script({"dialog 2063: ok"});
  EXPECT_EQ(dlgGroupProperties(f.s.d(), &f.s.v, f.g, 0), 1);
  ASSERT_NE(f.g->anchors, nullptr);
  // Checked before the rows of members 1 and 2 are read below.
  ASSERT_GE(vmSize(f.g->anchors), 3 * sizeof(GROUPANCHORSTR));
  // The one rule that was there, member 0's left-hand entry {3, 1, 30}, has to be carried into the
  // new table.
  EXPECT_EQ(Rule(f.g, 0, 0), (std::vector<int32_t>{3, 1, 30}));
  for (int32_t i = 1; i < 3; ++i) {
    EXPECT_EQ(f.g->anchors[i].member, f.m[i]);
    EXPECT_EQ(Rule(f.g, i, 0), (std::vector<int32_t>{1, i, 0}));
  }
}

TEST(GroupDialog, TheGroupsOwnFields) {
  struct Fields {
    int32_t x, y, width, height;
    int16_t margins[4];
    uint8_t across, down;
    int32_t fitWidth, fitHeight, navigation;
    uint32_t flags;
    // Compares every field, flags included, so the group member flag of the nested case has to
    // survive too.
    bool operator==(const Fields&) const = default;
  };
  const auto of = [](const GROUPSTR* g) {
    // Fixes which group field each name stands for: byteA and byteB are the modes across and down,
    // valueD and valueE the fit sizes, valueC the navigation number.
    return Fields{g->x, g->y, g->width, g->height, {g->marginLeft, g->marginTop, g->marginRight, g->marginBottom},
                  g->byteA, g->byteB, g->valueD, g->valueE, g->valueC, g->flags};
  };
  const struct {
    const char* what;
    bool nested;
    std::string script;
    void (*change)(Fields&, const Session&);
  } cases[] = {
      {"the content's place", false, "dialog 2063: set 0 600; set 1 300; ok",
       [](Fields& v, const Session& s) {
         // As with the shapes, the typed place is the content's, and the margins of 60 and 30 are
         // taken off for the outer corner.
         v.x = s.PageX(600) - 60;
         v.y = s.PageY(300) - 30;
       }},
      // The group is fitted to its members afterwards: the size typed is
      // taken and then follows the members' union again.
      {"the content's size", false, "dialog 2063: set 2 4000; set 3 1500; ok", [](Fields&, const Session&) {}},
      {"the margins, in the order left, right, top, bottom", false, "dialog 2063: set 4 10; set 5 20; set 6 30; set 7 0; ok",
       [](Fields& v, const Session& s) {
         // Items 4 to 7 run left, right, top, bottom, but the array runs left, top, right, bottom,
         // so item 5 lands in margins[2] and item 6 in margins[1]. The top stays 30, which is why
         // y is not changed here.
         v.margins[0] = 10;
         v.margins[2] = 20;
         v.margins[1] = 30;
         v.margins[3] = 0;
         v.x = s.PageX(1200) - 10;
         v.width = 10 + 3400 + 20;
         v.height = 30 + 1000 + 0;
       }},
      {"following across with exact fit width", false, "dialog 2063: set 14 2; set 21 1; set 15 2400; ok",
       [](Fields& v, const Session&) {
         // The list's choice 2 sits in the low bits and the exact-fit box adds 0x80.
         v.across = 0x82;
         v.fitWidth = 2400;
       }},
      {"following down with exact fit height", false, "dialog 2063: set 16 3; set 22 1; set 17 900; ok",
       [](Fields& v, const Session&) {
         // This mode starts at 0x80, so choosing 3 with the box on gives 0x83.
         v.down = 0x83;
         v.fitHeight = 900;
       }},
      {"the navigation number and flags", false, "dialog 2063: set 18 77; set 19 1; set 20 1; ok",
       [](Fields& v, const Session&) {
         v.navigation = 77;
         v.flags |= 0x8000 | 0x2000;
       }},
      {"the wrap mode", false, "dialog 2063: set 23 2; ok", [](Fields& v, const Session&) { v.flags = (v.flags & ~3u) | 2; }},
      // A nested group is placed by its outer group.
      {"a nested group keeps its place, margins and follow modes", true,
       "dialog 2063: set 0 600; set 4 0; set 14 3; set 16 3; set 18 5; ok",
       [](Fields& v, const Session&) { v.navigation = 5; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    GroupFixture f;
    // Starting modes that differ from the 3 typed in the nested case, so that modes which should
    // have been left alone can be told from modes that were set.
    f.g->byteA = 1;
    f.g->byteB = 0x80;
    f.g->flags |= 1u | (c.nested ? static_cast<uint32_t>(OF_GROUP_MEMBER) : 0u);
    // Taken after the modes and flags are set, so these count as the state to be kept.
    Fields want = of(f.g);
    c.change(want, f.s);
    Script({c.script});
    EXPECT_EQ(dlgGroupProperties(f.s.d(), &f.s.v, f.g, 0), 1);
    EXPECT_EQ(gxScriptPending(), 0u);
    const Fields got = of(f.g);
    EXPECT_TRUE(got == want) << got.x << "," << got.y << " " << got.width << "x" << got.height << " modes "
                             << int(got.across) << "," << int(got.down) << " flags " << got.flags << " margins " << got.margins[0] << " "
                             << got.margins[1] << " " << got.margins[2] << " " << got.margins[3] << " fit " << got.fitWidth
                             << "," << got.fitHeight << " nav " << got.navigation << " / wanted " << want.x << ","
                             << want.y << " " << want.width << "x" << want.height << " flags " << want.flags;
  }
}

TEST(GroupDialog, CancelRefusalAndTheRememberedPage) {
  {
    SCOPED_TRACE("cancelled: unchanged, the page remembered");
    GroupFixture f;
    const int32_t x = f.g->x;
    // Edits a rule as well as the place: Cancel must leave the group without any table, not just
    // without the new rule.
    Script({"dialog 2063: set 0 600; set 8 1; set 10 0; set 24 3; cancel"});
    EXPECT_EQ(dlgGroupProperties(f.s.d(), &f.s.v, f.g, 0), 0);
    EXPECT_EQ(f.g->x, x);
    EXPECT_EQ(f.g->anchors, nullptr);
    // The page is kept outside the group, so it outlives the cancelled dialog.
    EXPECT_EQ(dlgGroupLastPage(), 3);
    EXPECT_EQ(f.s.d()->modified, 0);
    // The next opening shows that page; confirmed, it stays.
    Script({"dialog 2063: ok"});
    EXPECT_EQ(dlgGroupProperties(f.s.d(), &f.s.v, f.g, 1), 1);
    EXPECT_EQ(dlgGroupLastPage(), 3);
    // Besides checking that a chosen page replaces the remembered one, this leaves page 0 for
    // whatever opens the dialog next.
    Script({"dialog 2063: set 24 0; ok"});
    EXPECT_EQ(dlgGroupProperties(f.s.d(), &f.s.v, f.g, 1), 1);
    EXPECT_EQ(dlgGroupLastPage(), 0);
  }
  {
    SCOPED_TRACE("off the design: the message and the dialog again");
    GroupFixture f;
    // -30000 is refused, but -300 is accepted although negative: with the origin at 600 it is
    // still 300 inside the area.
    Script({"dialog 2063: set 0 -30000; ok", "box 2598 -> 1", "dialog 2063: set 0 -300; ok"});
    EXPECT_EQ(dlgGroupProperties(f.s.d(), &f.s.v, f.g, 0), 1);
    EXPECT_EQ(gxScriptPending(), 0u);
    EXPECT_EQ(f.g->x, f.s.PageX(-300) - 60);
  }
  {
    SCOPED_TRACE("a group with rules keeps its table, edited");
    GroupFixture f;
    Script({"dialog 2063: ok"});
    ASSERT_EQ(dlgGroupProperties(f.s.d(), &f.s.v, f.g, 0), 1);
    // Kept to show that a second OK edits the same block when it is already long enough for the
    // members.
    GROUPANCHORSTR* table = f.g->anchors;
    Script({"dialog 2063: set 8 2; set 9 1; set 10 1; set 11 2; set 12 120; ok"});
    ASSERT_EQ(dlgGroupProperties(f.s.d(), &f.s.v, f.g, 0), 1);
    EXPECT_EQ(f.g->anchors, table);
    EXPECT_EQ(Rule(f.g, 2, 1), (std::vector<int32_t>{2, 1, 120}));
  }
}

// The anchoring pages (the second and third) show when the command asks
// for them (its page argument 2), and keep the template's hidden flag
// otherwise.
TEST(GroupDialog, PageArgumentTwoShowsTheSecondAndThirdPages) {
  for (int32_t pagesTwo : {0, 1}) {
    SCOPED_TRACE(pagesTwo);
    GroupFixture f;
    Script({"dialog 2063: cancel"});
    EXPECT_EQ(dlgGroupProperties(f.s.d(), &f.s.v, f.g, pagesTwo), 0);
    // Read after the dialog has closed; the page records of the last run can still be looked at,
    // even after Cancel.
    const DLGPAGESTR* pages = dlgGroupLastPages();
    // With argument 0 the pages at index 1 and 2 must be hidden and the rest not; with 1 none may
    // be hidden.
    for (int32_t p = 0; p < DLG_GROUP_PAGES; ++p)
      EXPECT_EQ((pages[p].flags & DLG_PAGE_HIDDEN) != 0, !pagesTwo && (p == 1 || p == 2)) << p;
  }
}

TEST(GroupDialog, MemberNamesAreNumberedInFixedEntries) {
  int32_t length = 0;
  char16_t* names = dlgNumberedNames(u"Object", 12, &length);
  ASSERT_NE(names, nullptr);
  // The length is the size of one entry in characters, not the number of names; both just happen
  // to be 12 here.
  EXPECT_EQ(length, 12);
  EXPECT_EQ(std::u16string(names), u"Object 1");
  // Entry i starts at i * length, so the last of twelve starts at 132.
  EXPECT_EQ(std::u16string(names + 11 * length), u"Object 12");
  // The block belongs to the caller, who has to free it.
  vmFree(names);
  EXPECT_EQ(dlgNumberedNames(u"Object", 0, &length), nullptr);
  // The length still held 12 from the call before, so this shows that it is written even when no
  // names are made.
  EXPECT_EQ(length, 0);
}

}  // namespace
