// Groups fitted to their members: the fit modes of the frame, the anchor
// rules that place members by each other (as tables of cases, and against
// a small model of the rules over random tables), setting and reading rules
// as the relation tool draws them, removing a member, and the content
// limits handed to text frames.
#include "canvas/groupanchor.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "canvas/groups.h"
#include "canvas/objservices.h"
#include "canvas/objects.h"
#include "canvas/objhit.h"
#include "canvas/objselect.h"
#include "canvas/objtrack.h"
#include "doc/services.h"
#include "gxmemman/pool.h"
#include "gxwin/gxres.h"
#include "gxwin/gxwin.h"
#include "painttest.h"
#include "text/editscript.h"
#include "text/framefit.h"
#include "text/textedit.h"
#include "text/textenter.h"

extern const GXRESTABLE gxres_kvl;

namespace {

using painttest::Page;

struct GroupPage : Page {
  GroupPage() : Page("pages 4800 6000 600\npara : a\n") {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    viewResetTracking();
    view.dc = dc;
    view.layout = 0;
    view.toolMode = 5;
    view.currentPage = 0;
    gxClearUndo(nullptr);
  }
  ~GroupPage() {
    gxClearUndo(nullptr);
    viewResetTracking();
  }
  OBJECTSTR* Box(int32_t x, int32_t y, int32_t w, int32_t h) {
    OBJECTSTR* o = Add<OBJECTSTR>(OBJ_RECTANGLE, x, y, w, h);
    o->layout = 0;
    return o;
  }
  // Groups the objects (selected as a user would) and answers the group.
  GROUPSTR* Group(std::initializer_list<OBJECTSTR*> members) {
    viewSelectObject(&view, nullptr, 0);
    for (OBJECTSTR* o : members) viewSelectObject(&view, o, 1);
    EXPECT_EQ(viewGroupCommand(&view), 1);
    OBJECTSTR* g = d->pages[0].firstObject;
    EXPECT_EQ(g->type, OBJ_GROUP);
    return static_cast<GROUPSTR*>(g);
  }
  // The group's table, made when missing (as the first rule makes it).
  GROUPANCHORSTR* Table(GROUPSTR* g) {
    if (!g->anchors) {
      g->anchors = static_cast<GROUPANCHORSTR*>(vpAlloc(d->pools[0], g->memberCount * sizeof(GROUPANCHORSTR)));
      objInitGroupAnchors(g, g->anchors, g->memberCount);
    }
    return g->anchors;
  }
  int32_t Entry(GROUPSTR* g, OBJECTSTR* o) { return objFindAnchorEntry(Table(g), g->memberCount, o); }
};

RECT Outer(const OBJECTSTR* o) { return RECT{o->x, o->y, o->x + o->width, o->y + o->height}; }

std::string Str(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "-" + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

// The frame of a group whose members' union moved and grew: by each fit
// mode the frame follows, keeps its left edge (the members move back to
// it), keeps its centre or keeps its right edge. Half of an odd change
// rounds towards zero, so a change of 1 keeps a centred frame in place.
TEST(GroupFit, FitModesPlaceTheFrameAndTheMembersFollow) {
  struct Case {
    uint8_t mode;
    int32_t grow;                       // units the first member grows to the left
    int32_t frameX, firstX, secondX;    // after the fit
  } cases[] = {
      {GROUP_FIT_FOLLOW, 100, 780, 900, 2000},
      {GROUP_FIT_START, 100, 880, 1000, 2100},
      {GROUP_FIT_CENTRE, 100, 830, 950, 2050},
      {GROUP_FIT_END, 100, 780, 900, 2000},
      {GROUP_FIT_CENTRE, 1, 880, 1000, 2001},
      {GROUP_FIT_CENTRE | GROUP_FIT_WHOLE_LIMIT, 100, 830, 950, 2050},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + " grow " + std::to_string(c.grow));
    GroupPage p;
    OBJECTSTR* a = p.Box(1000, 1000, 400, 200);
    OBJECTSTR* b = p.Box(2000, 1000, 400, 200);
    GROUPSTR* g = p.Group({a, b});
    ASSERT_EQ(g->x, 880);
    ASSERT_EQ(g->width, 1640);
    g->byteA = c.mode;
    a->x -= c.grow;
    a->width += c.grow;
    ASSERT_EQ(objFitGroupToMembers(p.d, g), 1);
    EXPECT_EQ(g->x, c.frameX);
    EXPECT_EQ(g->width, 1640 + c.grow);
    EXPECT_EQ(a->x, c.firstX);
    EXPECT_EQ(b->x, c.secondX);
    EXPECT_EQ(g->originX, g->x + g->marginLeft);
    EXPECT_FALSE(g->flags & OF_TYPE_1000);
  }
  // The vertical fit byte does the same with the top and the height.
  GroupPage p;
  OBJECTSTR* a = p.Box(1000, 1000, 400, 200);
  OBJECTSTR* b = p.Box(1000, 1500, 400, 200);
  GROUPSTR* g = p.Group({a, b});
  g->byteB = GROUP_FIT_END;
  b->height += 300;
  objFitGroupToMembers(p.d, g);
  EXPECT_EQ(g->y, 880 - 300);
  EXPECT_EQ(a->y, 700);
  EXPECT_EQ(b->y, 1200);
}

// Each rule of the moving member's table entry, with the reference member
// at (1000, 1000)-(1400, 1200); the moving member stands at (2000, 1500)
// and is 200 x 100.
TEST(GroupAnchors, EachRuleModePlacesTheMembersEdges) {
  struct Rule {
    int32_t edge, mode, value;  // edge 0 left, 1 top, 2 right, 3 bottom
    bool toOwn;                  // the reference is the member itself
  };
  struct Case {
    const char* what;
    std::vector<Rule> rules;
    RECT expected;
  } cases[] = {
      {"left to the left edge", {{0, ANCHOR_START, 0, false}}, {1000, 1500, 1200, 1600}},
      {"left to the right edge plus 50", {{0, ANCHOR_END, 50, false}}, {1450, 1500, 1650, 1600}},
      {"left centred", {{0, ANCHOR_CENTRE, 0, false}}, {1100, 1500, 1300, 1600}},
      {"left centred plus 30", {{0, ANCHOR_CENTRE, 30, false}}, {1130, 1500, 1330, 1600}},
      {"right to the right edge", {{2, ANCHOR_END, 0, false}}, {1200, 1500, 1400, 1600}},
      {"right centred", {{2, ANCHOR_CENTRE, 0, false}}, {1100, 1500, 1300, 1600}},
      {"both sides stretch", {{0, ANCHOR_START, 0, false}, {2, ANCHOR_END, 0, false}}, {1000, 1500, 1400, 1600}},
      {"crossed sides are put in order", {{0, ANCHOR_END, 0, false}, {2, ANCHOR_START, 0, false}},
       {1000, 1500, 1400, 1600}},
      {"top below the bottom edge", {{1, ANCHOR_END, 10, false}}, {2000, 1210, 2200, 1310}},
      {"bottom on the top edge", {{3, ANCHOR_START, 0, false}}, {2000, 900, 2200, 1000}},
      {"top centred", {{1, ANCHOR_CENTRE, 0, false}}, {2000, 1050, 2200, 1150}},
      {"left kept plus 30", {{0, ANCHOR_KEEP, 30, true}}, {2030, 1500, 2230, 1600}},
      {"right kept plus 30: the left keeps the width", {{2, ANCHOR_KEEP, 30, true}}, {2030, 1500, 2230, 1600}},
      {"right kept plus 30 with the left kept too", {{0, ANCHOR_KEEP, 0, true}, {2, ANCHOR_KEEP, 30, true}},
       {2000, 1500, 2230, 1600}},
      {"default rules keep it", {}, {2000, 1500, 2200, 1600}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GroupPage p;
    OBJECTSTR* a = p.Box(1000, 1000, 400, 200);
    OBJECTSTR* b = p.Box(2000, 1500, 200, 100);
    GROUPSTR* g = p.Group({a, b});
    GROUPANCHORSTR* t = p.Table(g);
    const int32_t ia = p.Entry(g, a), ib = p.Entry(g, b);
    ASSERT_GE(ia, 0);
    ASSERT_GE(ib, 0);
    for (const Rule& r : c.rules) {
      t[ib].rules[r.edge][0] = r.mode;
      t[ib].rules[r.edge][1] = r.toOwn ? ib : ia;
      t[ib].rules[r.edge][2] = r.value;
    }
    objFitGroupToMembers(p.d, g);
    EXPECT_EQ(Str(Outer(b)), Str(c.expected));
    EXPECT_EQ(Str(Outer(a)), Str(RECT{1000, 1000, 1400, 1200}));
    // The frame follows the members' union.
    EXPECT_EQ(g->x, std::min(a->x, b->x) - 120);
  }
}

// Members the rules move keep what they are: a rectangle with inner
// margins keeps its size (the rules place its outer rectangle), a line its
// direction, a frame turned a quarter its turned size.
TEST(GroupAnchors, MovedMembersKeepMarginsDirectionAndQuarterTurns) {
  GroupPage p;
  OBJECTSTR* a = p.Box(1000, 1000, 400, 200);
  OBJECTSTR* framed = p.Box(2000, 1500, 440, 340);
  framed->marginLeft = framed->marginTop = framed->marginRight = framed->marginBottom = 120;
  auto* line = p.Add<LINEOBJSTR>(OBJ_LINE, 3000, 1500, 417, 217);  // pen 17
  line->word = 17;
  line->flags |= OF_TYPE_8000;  // drawn from right to left
  line->layout = 0;
  auto* turned = p.Add<TEXTFRAMESTR>(OBJ_TEXTFRAME, 0, 0, 0, 0);
  turned->layout = 0;
  objSetFrameRotation(turned, 9000);
  const RECT unrotated{4000, 1500, 4600, 1800};  // 600 x 300 before the turn
  objSetRotatedRect(turned, &unrotated, POINT{4000, 1500});
  const RECT turnedBefore = Outer(turned);
  ASSERT_EQ(turnedBefore.right - turnedBefore.left, 300);
  ASSERT_EQ(turnedBefore.bottom - turnedBefore.top, 600);
  GROUPSTR* g = p.Group({a, framed, line, turned});
  GROUPANCHORSTR* t = p.Table(g);
  const int32_t ia = p.Entry(g, a);
  for (OBJECTSTR* o : {framed, static_cast<OBJECTSTR*>(line), static_cast<OBJECTSTR*>(turned)}) {
    const int32_t i = p.Entry(g, o);
    t[i].rules[1][0] = ANCHOR_END;  // top under a's bottom edge
    t[i].rules[1][1] = ia;
  }
  objFitGroupToMembers(p.d, g);
  EXPECT_EQ(Str(Outer(framed)), Str(RECT{2000, 1200, 2440, 1540}));
  EXPECT_EQ(Str(Outer(line)), Str(RECT{3000, 1200, 3417, 1417}));
  EXPECT_TRUE(line->flags & OF_TYPE_8000);
  EXPECT_FALSE(line->flags & OF_TYPE_2000);
  EXPECT_EQ(Str(Outer(turned)), Str(RECT{turnedBefore.left, 1200, turnedBefore.right, 1800}));
  EXPECT_EQ(objGetRotation(turned), 9000);
}

// A text frame that fits its height to its text keeps its height even with
// its bottom anchored (the bottom rule is taken as "keep the size" unless
// the top rule already is); one that fits its width likewise its width.
TEST(GroupAnchors, FittingFramesKeepTheirFittedSize) {
  struct Case {
    uint8_t widthMode, heightMode;
    RECT expected;
  } cases[] = {
      {0, 0, {1000, 1000, 1400, 1200}},  // both edges anchored: stretched to a
      {0, 1, {1000, 2000, 1400, 2100}},  // the height kept from the top
      {1, 0, {2000, 1000, 2200, 1200}},  // the width kept from the left
  };
  for (const Case& c : cases) {
    GroupPage p;
    OBJECTSTR* a = p.Box(1000, 1000, 400, 200);
    auto* f = p.Add<TEXTFRAMESTR>(OBJ_TEXTFRAME, 2000, 2000, 200, 100);
    f->layout = 0;
    const RECT content{2000, 2000, 2200, 2100};
    objSetRotatedRect(f, &content, POINT{2000, 2000});
    f->widthMode = c.widthMode;
    f->heightMode = c.heightMode;
    EXPECT_EQ(objWidthIsFixed(f), c.widthMode == 0);
    EXPECT_EQ(objHeightIsFixed(f), c.heightMode == 0);
    GROUPSTR* g = p.Group({a, f});
    GROUPANCHORSTR* t = p.Table(g);
    const int32_t ia = p.Entry(g, a), i = p.Entry(g, f);
    // Right and bottom to a's, left and top to a's left and top, except
    // that a fitted size keeps its start edge where it is.
    t[i].rules[2][0] = ANCHOR_END, t[i].rules[2][1] = ia;
    t[i].rules[3][0] = ANCHOR_END, t[i].rules[3][1] = ia;
    if (c.widthMode == 0) t[i].rules[0][0] = ANCHOR_START, t[i].rules[0][1] = ia;
    if (c.heightMode == 0) t[i].rules[1][0] = ANCHOR_START, t[i].rules[1][1] = ia;
    if (c.widthMode) t[i].rules[0][0] = ANCHOR_KEEP;
    if (c.heightMode) t[i].rules[1][0] = ANCHOR_KEEP;
    objFitGroupToMembers(p.d, g);
    EXPECT_EQ(Str(Outer(f)), Str(c.expected));
  }
}

// A text frame member that grows with its text pushes the member anchored
// under it: its fitting refits the group, whose rules move the box.
TEST(GroupAnchors, AGrowingFrameMovesTheMemberAnchoredToItsBottom) {
  GroupPage p;
  p.view.nextOfDocument = nullptr;
  p.d->firstView = &p.view;
  // 1200 wide, its height following its text up to 3000 (the top kept).
  const RECT r{1000, 1000, 2200, 1000 - 3000};
  const int16_t none[4] = {0, 0, 0, 0};
  TEXTFRAMESTR* f = txtCreateFrameObject(p.d, &p.view, &r, none, none, 0, 0, 0);
  ASSERT_NE(f, nullptr);
  f->page = 0;
  f->design = -1;
  f->layout = 0;
  f->next = p.d->pages[0].firstObject;
  p.d->pages[0].firstObject = f;
  ASSERT_EQ(f->heightMode & 7, 1);
  OBJECTSTR* box = p.Box(1000, 1500, 300, 200);
  GROUPSTR* g = p.Group({f, box});
  GROUPANCHORSTR* t = p.Table(g);
  const int32_t i = p.Entry(g, box);
  t[i].rules[1][0] = ANCHOR_END;  // the box's top on the frame's bottom
  t[i].rules[1][1] = p.Entry(g, f);
  objFitGroupToMembers(p.d, g);
  ASSERT_EQ(box->y, f->y + f->height);
  const int32_t before = f->height;
  p.view.toolMode = 1;
  p.view.caretAllowed = 1;
  p.view.textValues[TXTV_INSERT_FORMAT] = -1;
  txtFrameEnterText(&p.view, f, 0);
  std::string out;
  txtRunEditScript(&p.view, "type one two three four five six seven eight nine ten eleven twelve\nlayout\n", &out);
  ASSERT_GT(f->height, before) << out << " in a frame " << f->width << " x " << f->height;
  EXPECT_EQ(box->y, f->y + f->height);
  EXPECT_EQ(box->height, 200);
  EXPECT_EQ(g->y + g->height, box->y + box->height + 120);
  p.view.toolMode = 5;
  gxClearUndo(nullptr);
}

// Groups of groups go no deeper than a saved document can hold (the reader
// refuses records nested deeper than OBJ_MAX_NESTING, and a member's text
// may hold objects one level further down): the grouping that would pass
// that changes nothing and leaves the two objects selected.
TEST(GroupMembers, NestsStopWhereADocumentCouldNotBeReadAgain) {
  GroupPage p;
  OBJECTSTR* top = p.Box(1000, 1000, 100, 100);
  int32_t made = 0;
  for (int32_t i = 0; i < OBJ_MAX_NESTING + 2; ++i) {
    OBJECTSTR* box = p.Box(2000 + 10 * i, 1000, 100, 100);
    viewSelectObject(&p.view, nullptr, 0);
    viewSelectObject(&p.view, top, 1);
    viewSelectObject(&p.view, box, 1);
    if (viewGroupCommand(&p.view) != 1) {
      EXPECT_EQ(p.view.selectedCount, 2);
      EXPECT_EQ(p.d->pages[0].firstObject, box) << "no group was put at the head of the list";
      EXPECT_EQ(top->flags & OF_GROUP_MEMBER, 0u);
      break;
    }
    top = p.d->pages[0].firstObject;
    ASSERT_EQ(top->type, OBJ_GROUP);
    ++made;
  }
  // Each grouping adds a level to the first box's nest: 14 groups and the
  // box make 15 levels, one short of the reader's limit.
  EXPECT_EQ(made, OBJ_MAX_NESTING - 2);
}

// Two members anchored to each other: the one placed while placing the
// other reads it as it stands; then every entry is placed once more in
// index order, so the second reads where the first went.
TEST(GroupAnchors, MembersAnchoredToEachOtherSettleInOnePass) {
  GroupPage p;
  OBJECTSTR* a = p.Box(1000, 1000, 400, 200);
  OBJECTSTR* b = p.Box(2000, 1000, 200, 200);
  GROUPSTR* g = p.Group({a, b});
  GROUPANCHORSTR* t = p.Table(g);
  const int32_t ia = p.Entry(g, a), ib = p.Entry(g, b);
  t[ia].rules[0][0] = ANCHOR_END, t[ia].rules[0][1] = ib;  // a's left on b's right
  t[ib].rules[0][0] = ANCHOR_END, t[ib].rules[0][1] = ia;  // b's left on a's right
  objFitGroupToMembers(p.d, g);
  // Entry 0 is placed first; it places entry 1 from entry 0 as it stands.
  OBJECTSTR* first = t[0].member;
  OBJECTSTR* second = t[1].member;
  const RECT firstBefore = first == a ? RECT{1000, 1000, 1400, 1200} : RECT{2000, 1000, 2200, 1200};
  const int32_t secondWidth = second->width;
  // The first pass put the second at the first's old right edge and the
  // first after it; the second is placed again after the first's move.
  EXPECT_EQ(first->x, firstBefore.right + secondWidth);
  EXPECT_EQ(second->x, first->x + first->width);
}

// Rules read from a damaged file: references outside the table, an entry
// without a member and one naming an object of no group keep their edges;
// a short table block is read only as far as it goes.
TEST(GroupAnchors, BadReferencesKeepTheEdges) {
  GroupPage p;
  OBJECTSTR* a = p.Box(1000, 1000, 400, 200);
  OBJECTSTR* b = p.Box(2000, 1500, 200, 100);
  OBJECTSTR* stranger = p.Box(100, 100, 10, 10);
  GROUPSTR* g = p.Group({a, b});
  GROUPANCHORSTR* t = p.Table(g);
  const int32_t ib = p.Entry(g, b);
  t[ib].rules[0][0] = ANCHOR_START, t[ib].rules[0][1] = 7;
  t[ib].rules[1][0] = ANCHOR_END, t[ib].rules[1][1] = -1;
  t[1 - ib].member = stranger;
  t[ib].rules[2][0] = ANCHOR_END, t[ib].rules[2][1] = 1 - ib;
  objFitGroupToMembers(p.d, g);
  EXPECT_EQ(Str(Outer(b)), Str(RECT{2000, 1500, 2200, 1600}));
  EXPECT_EQ(Str(Outer(stranger)), Str(RECT{100, 100, 110, 110}));
  // A table block shorter than the member count.
  GROUPANCHORSTR* shortTable = static_cast<GROUPANCHORSTR*>(vpAlloc(p.d->pools[0], sizeof(GROUPANCHORSTR)));
  objInitGroupAnchors(g, shortTable, 1);
  g->anchors = shortTable;
  EXPECT_EQ(objAnchorCount(g), 1);
  EXPECT_EQ(objFitGroupToMembers(p.d, g), 1);
}

// The relation tool's rules: a part of another member gives modes 2-4, the
// member's own edges give 0 (the same edge) or 1 (the opposite edge), and
// everything else is refused without a change. Reading a rule back gives
// the member and part it was drawn to.
TEST(GroupAnchors, SettingAndReadingRules) {
  struct Case {
    int32_t part;
    bool own;
    int32_t edge;
    int32_t mode;  // -1 refused
    int32_t readPart;
  } cases[] = {
      {1, false, 1, ANCHOR_START, 1},  {2, false, 2, ANCHOR_START, 2},  {3, false, 1, ANCHOR_END, 3},
      {4, false, 4, ANCHOR_END, 4},    {5, false, 3, ANCHOR_CENTRE, 5}, {6, false, 2, ANCHOR_CENTRE, 6},
      {1, true, 1, ANCHOR_KEEP, 0},    {1, true, 3, ANCHOR_SIZE, 1},    {3, true, 1, ANCHOR_SIZE, 3},
      {2, true, 4, ANCHOR_SIZE, 2},    {4, true, 2, ANCHOR_SIZE, 4},    {4, true, 4, ANCHOR_KEEP, 0},
      {1, true, 2, -1, 0},             {2, true, 1, -1, 0},             {5, true, 1, -1, 0},
      {6, true, 2, -1, 0},             {0, false, 1, -1, 0},            {7, false, 1, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("part " + std::to_string(c.part) + (c.own ? " own" : " other") + " edge " + std::to_string(c.edge));
    GroupPage p;
    OBJECTSTR* a = p.Box(1000, 1000, 400, 200);
    OBJECTSTR* b = p.Box(2000, 1500, 200, 100);
    GROUPSTR* g = p.Group({a, b});
    ASSERT_EQ(g->anchors, nullptr);
    const int32_t result = objSetAnchorRule(&p.view, c.own ? b : a, c.part, b, c.edge);
    EXPECT_EQ(result, c.mode >= 0 ? 1 : 0);
    ASSERT_NE(g->anchors, nullptr);  // made by the first rule, even one refused
    const int32_t ia = p.Entry(g, a), ib = p.Entry(g, b);
    const int32_t* rule = g->anchors[ib].rules[c.edge - 1];
    if (c.mode < 0) {
      EXPECT_EQ(rule[0], ANCHOR_SIZE);
      EXPECT_EQ(rule[1], ib);
      continue;
    }
    EXPECT_EQ(rule[0], c.mode);
    EXPECT_EQ(rule[1], c.own ? ib : ia);
    EXPECT_EQ(rule[2], 0);
    int32_t part = -1;
    OBJECTSTR* target = objGetAnchorRule(b, c.edge, &part);
    if (c.mode == ANCHOR_KEEP) {
      EXPECT_EQ(target, nullptr);
    } else {
      EXPECT_EQ(target, c.own ? b : a);
      EXPECT_EQ(part, c.readPart);
    }
  }
  // A member of another group, or no member at all, is refused.
  GroupPage p;
  OBJECTSTR* a = p.Box(1000, 1000, 400, 200);
  OBJECTSTR* b = p.Box(2000, 1500, 200, 100);
  OBJECTSTR* c = p.Box(3000, 1000, 400, 200);
  OBJECTSTR* d = p.Box(3000, 2000, 400, 200);
  p.Group({a, b});
  p.Group({c, d});
  EXPECT_EQ(objSetAnchorRule(&p.view, c, 1, b, 1), 0);
  EXPECT_EQ(objSetAnchorRule(&p.view, nullptr, 1, b, 1), 0);
  EXPECT_EQ(objGetAnchorRule(c, 1, nullptr), nullptr);  // a group without a table
}

// The relation tool with a view whose device points lie 100 units left and
// 50 above their design points: a press on an edge starts the rubber line
// at the edge's snapped point and ends it at the point pressed; moves
// carry the end to the point, snapped only over a part.
int32_t ShiftedDeviceToLogical(TEXTSTORESTR*, VIEWSTR*, int32_t, int32_t* x, int32_t* y) {
  *x += 100;
  *y += 50;
  return 1;
}

TEST(GroupAnchors, RelationToolRubberLineFollowsThePointer) {
  struct Move {
    const char* what;
    POINT at;      // design point of the move
    int32_t part;  // answered by the move
    POINT end;     // the rubber line's end after it
  };
  struct Case {
    const char* what;
    POINT press;   // design point of the press on b (1400,1500 - 1600,1600)
    int32_t edge;
    POINT start;
    std::vector<Move> moves;
  } cases[] = {
      {"left edge, below its middle", {1398, 1590}, 1, {1400, 1550},
       {{"over no part", {700, 2500}, 0, {700, 2500}},
        {"over a's right edge", {1302, 1020}, 3, {1300, 1100}},
        {"over a's centre", {1005, 1190}, 5, {1000, 1100}},
        {"a's top edge is not offered", {1000, 998}, 0, {1000, 998}}}},
      {"bottom edge, right of its middle", {1590, 1601}, 4, {1500, 1600},
       {{"over no part", {3000, 40}, 0, {3000, 40}},
        {"over a's top edge", {1300, 998}, 2, {1000, 1000}},
        {"the same point again", {1300, 998}, 2, {1000, 1000}}}},
  };
  const auto saved = docServices.deviceToLogical;
  docServices.deviceToLogical = ShiftedDeviceToLogical;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GroupPage p;
    OBJECTSTR* a = p.Box(700, 1000, 600, 200);
    OBJECTSTR* b = p.Box(1400, 1500, 200, 100);
    p.Group({a, b});
    p.view.toolMode = 17;
    viewGroupToolSwitch(&p.view, 17, 5);
    p.view.currentObject = b;
    EXPECT_EQ(viewRelationToolClick(&p.view, c.press.x - 100, c.press.y - 50), c.edge);
    const DRAGSTATESTR* s = viewDragState();
    EXPECT_EQ(s->part, c.edge);
    EXPECT_EQ(Str(RECT{s->dragRect[0], s->dragRect[1], s->dragRect[2], s->dragRect[3]}),
              Str(RECT{c.start.x, c.start.y, c.press.x, c.press.y}));
    for (const Move& m : c.moves) {
      SCOPED_TRACE(m.what);
      EXPECT_EQ(viewRelationToolMove(&p.view, m.at.x - 100, m.at.y - 50), m.part);
      EXPECT_EQ(Str(RECT{s->dragRect[0], s->dragRect[1], s->dragRect[2], s->dragRect[3]}),
                Str(RECT{c.start.x, c.start.y, m.end.x, m.end.y}));
    }
  }
  docServices.deviceToLogical = saved;
}

// Removing a member with its table entry: later entries move down and
// every reference at or above the removed entry drops by one.
TEST(GroupMembers, RemovingAMemberRenumbersTheTable) {
  GroupPage p;
  OBJECTSTR* a = p.Box(1000, 1000, 400, 200);
  OBJECTSTR* b = p.Box(2000, 1500, 200, 100);
  OBJECTSTR* c = p.Box(3000, 1500, 200, 100);
  GROUPSTR* g = p.Group({a, b, c});
  GROUPANCHORSTR* t = p.Table(g);
  ASSERT_EQ(g->memberCount, 3);
  // Chain order is the table order: take the middle entry out.
  OBJECTSTR* first = t[0].member;
  OBJECTSTR* middle = t[1].member;
  OBJECTSTR* last = t[2].member;
  t[2].rules[0][0] = ANCHOR_END, t[2].rules[0][1] = 0;
  ASSERT_EQ(objRemoveGroupMember(g, middle, 1), 1);
  EXPECT_EQ(g->memberCount, 2);
  EXPECT_FALSE(middle->flags & OF_GROUP_MEMBER);
  EXPECT_EQ(middle->previous, nullptr);
  EXPECT_EQ(g->firstMember, first);
  EXPECT_EQ(first->next, last);
  EXPECT_EQ(t[0].member, first);
  EXPECT_EQ(t[1].member, last);
  EXPECT_EQ(t[1].rules[0][1], 0);  // below the removed entry: kept
  EXPECT_EQ(t[1].rules[2][1], 1);  // its own index, moved down with it
  EXPECT_EQ(objRemoveGroupMember(g, middle, 1), 0);  // no longer a member
  // Added back, it heads the chain.
  ASSERT_EQ(objAddGroupMember(g, middle), 1);
  EXPECT_EQ(g->firstMember, middle);
  EXPECT_EQ(middle->previous, g);
  EXPECT_TRUE(middle->flags & OF_GROUP_MEMBER);
  txtFreeObjectChain(p.d, nullptr);
}

// Content limits go to the text frames: the frame's own width plus the
// room the union leaves, or the whole limit with the fit byte's bit 7; a
// frame turned a quarter takes them across; a nested group passes them on.
TEST(GroupMembers, ContentLimitsReachTextFrames) {
  struct Case {
    uint8_t fit;
    int32_t rotation;
    int32_t widthLimit, heightLimit;
  } cases[] = {
      {0, 0, 1000 + 1000, 0},
      {GROUP_FIT_WHOLE_LIMIT, 0, 3000, 0},
      {0, 9000, 0, 1000 + 1000},
  };
  for (const Case& c : cases) {
    GroupPage p;
    auto* f = p.Add<TEXTFRAMESTR>(OBJ_TEXTFRAME, 1000, 1000, 1000, 500);
    f->layout = 0;
    f->rotation = c.rotation;
    OBJECTSTR* box = p.Box(2500, 1000, 500, 500);
    GROUPSTR* g = p.Group({f, box});
    g->valueD = 3000;  // the union is 2000 wide
    g->byteA = c.fit;
    objFitGroupToMembers(p.d, g);
    EXPECT_EQ(f->attrWords[FRAMEW_WIDTH_LIMIT], c.widthLimit);
    EXPECT_EQ(f->attrWords[FRAMEW_HEIGHT_LIMIT], c.heightLimit);
  }
  GroupPage p;
  auto* f = p.Add<TEXTFRAMESTR>(OBJ_TEXTFRAME, 1000, 1000, 1000, 500);
  f->layout = 0;
  OBJECTSTR* box = p.Box(2500, 1000, 500, 500);
  GROUPSTR* inner = p.Group({f, box});
  OBJECTSTR* other = p.Box(1000, 3000, 100, 100);
  GROUPSTR* outer = p.Group({inner, other});
  outer->valueE = 4000;  // the union is 3100 - 880 = 2220 high
  objFitGroupToMembers(p.d, outer);
  // The inner group: its content height 500 plus the 1780 left over; its
  // own union is 500 high, so the frame gets the same.
  EXPECT_EQ(inner->valueE, 500 + 1780);
  EXPECT_EQ(f->attrWords[FRAMEW_HEIGHT_LIMIT], 500 + 1780);
  EXPECT_EQ(f->attrWords[FRAMEW_WIDTH_LIMIT], 0);
}

// ---------------------------------------------------------------------------
// The rules restated over plain rectangles, against the canvas over random
// tables.

struct ModelBox {
  int64_t x0, y0, x1, y1;
};

struct Model {
  std::vector<ModelBox> boxes;
  std::vector<std::array<std::array<int32_t, 3>, 4>> rules;
  std::vector<bool> done;

  int64_t Edge(int32_t i, int32_t e, int64_t at, int64_t offset) {
    const auto& r = rules[i][e];
    const bool vertical = e == 1 || e == 3;
    if (r[0] >= 2 && r[1] >= 0 && r[1] < static_cast<int32_t>(boxes.size())) {
      if (!done[r[1]]) Place(r[1]);
      const ModelBox& b = boxes[r[1]];
      const int64_t lo = vertical ? b.y0 : b.x0, hi = vertical ? b.y1 : b.x1;
      at = r[0] == 2 ? lo : r[0] == 4 ? hi : (lo + hi) / 2 + offset;
    }
    return at + r[2];
  }
  void Place(int32_t i) {
    done[i] = true;
    const ModelBox s = boxes[i];
    const int64_t w = s.x1 - s.x0, h = s.y1 - s.y0;
    // Left, right, top, bottom: the order in which referred entries are
    // placed first.
    ModelBox b{};
    b.x0 = Edge(i, 0, s.x0, -(w / 2));
    b.x1 = Edge(i, 2, s.x1, w / 2);
    b.y0 = Edge(i, 1, s.y0, -(h / 2));
    b.y1 = Edge(i, 3, s.y1, h / 2);
    if (rules[i][0][0] == 1 && rules[i][2][0] != 1) b.x0 = b.x1 - w;
    if (rules[i][2][0] == 1) b.x1 = b.x0 + w;
    if (rules[i][1][0] == 1 && rules[i][3][0] != 1) b.y0 = b.y1 - h;
    if (rules[i][3][0] == 1) b.y1 = b.y0 + h;
    if (b.x1 < b.x0) std::swap(b.x0, b.x1);
    if (b.y1 < b.y0) std::swap(b.y0, b.y1);
    // A rectangle is never less than one unit wide or high.
    if (b.x1 - b.x0 < 1) b.x1 = b.x0 + 1;
    if (b.y1 - b.y0 < 1) b.y1 = b.y0 + 1;
    boxes[i] = b;
  }
  // Every entry in index order, whether or not a reference placed it
  // already.
  void Apply() {
    done.assign(boxes.size(), false);
    for (size_t i = 0; i < boxes.size(); ++i) Place(static_cast<int32_t>(i));
  }
};

bool AnchorRound(uint32_t seed) {
  std::mt19937 rng(seed);
  auto pick = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng); };
  GroupPage p;
  const int32_t n = pick(2, 5);
  std::vector<OBJECTSTR*> made;
  for (int32_t i = 0; i < n; ++i) made.push_back(p.Box(pick(0, 3000), pick(0, 3000), pick(1, 900), pick(1, 900)));
  viewSelectObject(&p.view, nullptr, 0);
  for (OBJECTSTR* o : made) viewSelectObject(&p.view, o, 1);
  if (viewGroupCommand(&p.view) != 1) return false;
  auto* g = static_cast<GROUPSTR*>(p.d->pages[0].firstObject);
  GROUPANCHORSTR* t = p.Table(g);
  Model m;
  for (int32_t i = 0; i < n; ++i) {
    const OBJECTSTR* o = t[i].member;
    m.boxes.push_back(ModelBox{o->x, o->y, int64_t{o->x} + o->width, int64_t{o->y} + o->height});
    std::array<std::array<int32_t, 3>, 4> rules{};
    for (int32_t e = 0; e < 4; ++e) {
      const int32_t mode = pick(0, 4);
      rules[e] = {mode, mode <= 1 ? i : pick(0, n - 1), mode == 1 ? 0 : pick(-300, 300)};
      for (int32_t k = 0; k < 3; ++k) t[i].rules[e][k] = rules[e][k];
    }
    m.rules.push_back(rules);
  }
  m.Apply();
  objFitGroupToMembers(p.d, g);
  std::string table;
  for (int32_t i = 0; i < n; ++i) {
    const ModelBox& b = m.boxes[i];
    table += " [" + std::to_string(i) + "]";
    for (const auto& r : m.rules[i])
      table += " {" + std::to_string(r[0]) + " " + std::to_string(r[1]) + " " + std::to_string(r[2]) + "}";
    (void)b;
  }
  bool same = true;
  for (int32_t i = 0; i < n; ++i) {
    const OBJECTSTR* o = t[i].member;
    const ModelBox& b = m.boxes[i];
    if (o->x != b.x0 || o->y != b.y0 || int64_t{o->x} + o->width != b.x1 || int64_t{o->y} + o->height != b.y1) {
      ADD_FAILURE() << "seed " << seed << " member " << i << ": " << Str(Outer(o)) << " against " << b.x0 << ","
                    << b.y0 << "-" << b.x1 << "," << b.y1 << "; rules" << table;
      same = false;
    }
  }
  return same;
}

TEST(GroupAnchors, RandomTablesAgreeWithTheRules) {
  // Seeds that once failed stay as fixed cases.
  for (uint32_t seed : {1u, 2u, 3u, 42u, 3353945476u, 2586169682u}) EXPECT_TRUE(AnchorRound(seed)) << seed;
  const uint32_t fresh = static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  std::printf("anchor model seed %u\n", fresh);
  std::mt19937 seeds(fresh);
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
  while (std::chrono::steady_clock::now() < until)
    if (!AnchorRound(seeds())) break;
}

}  // namespace
