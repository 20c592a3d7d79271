// Object headers, page lists, ordering, freeing and the layout-table growth.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "canvas/objects.h"
#include "canvas/objtypes.h"
#include "gxmemman/pool.h"
#include "text/textstore.h"
#include "doc/view.h"
#include "gxwin/gxwin.h"

namespace {

// Holds a fresh three-page document for each test, with pool 0 as the source of both the page
// table and the objects. A test makes objects with Make, links them into a page and reads the
// order back through List. The layout table growth test also resizes the page table, so pageCount
// is 3 only at the start.
class ObjectsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    doc_.pools[0] = vpCreatePool(0, 0, 4096, 1024, 1);
    ASSERT_NE(doc_.pools[0], nullptr);
    // The tests rely on this memory coming back zeroed: nothing here sets firstObject, yet the
    // page lists are expected to start empty.
    doc_.pages = static_cast<PAGESTR*>(vpAlloc(doc_.pools[0], 3 * sizeof(PAGESTR)));
    doc_.pageCount = 3;
  }
  void TearDown() override { vpFreePool(doc_.pools[0]); }

  // The object is allocated but linked nowhere. Its x doubles as its name in the list helpers, so
  // 0 reads as A, 1 as B and 2 as C.
  OBJECTSTR* Make(uint8_t type, int32_t x = 0) {
    OBJECTSTR* o = objAllocate(&doc_, type);
    o->x = x;
    return o;
  }
  // The list of a page as a string of x values, checked both ways.
  std::string List(int32_t page) {
    std::string forward;
    OBJECTSTR* last = nullptr;
    // Following next while comparing previous with the object just passed catches a link mended in
    // one direction only. The head must have a null previous, and an empty page gives an empty
    // string.
    for (OBJECTSTR* o = doc_.pages[page].firstObject; o; o = o->next) {
      EXPECT_EQ(o->previous, last);
      EXPECT_EQ(o->page, page);
      forward += static_cast<char>('A' + o->x);
      last = o;
    }
    return forward;
  }

  DOCUMENTSTR doc_{};
};

// Without margins the fifth argument pads all four sides: left 100 - 120 = -20, width 300 + 2 *
// 120 = 540. With margins, given as left, top, right, bottom, the text frame ignores the 120: left
// 100 - 1 = 99, width 300 + 1 + 3 = 304, height 400 + 2 + 4 = 406.
TEST_F(ObjectsTest, InitHeaderPlacesTheOuterRectangleAroundTheContent) {
  OBJECTSTR* o = Make(OBJ_RECTANGLE);
  RECT content{100, 200, 400, 600};
  objInitHeader(OBJ_RECTANGLE, o, &content, 2, 120, nullptr);
  EXPECT_EQ(o->x, -20);
  EXPECT_EQ(o->y, 80);
  EXPECT_EQ(o->width, 540);
  EXPECT_EQ(o->height, 640);
  EXPECT_EQ(o->page, 2);

  objFree(&doc_, o);

  const int16_t margins[4] = {1, 2, 3, 4};
  o = Make(OBJ_TEXTFRAME);
  objInitHeader(OBJ_TEXTFRAME, o, &content, 0, 120, margins);
  EXPECT_EQ(o->type, OBJ_TEXTFRAME);
  EXPECT_EQ(o->x, 99);
  EXPECT_EQ(o->y, 198);
  EXPECT_EQ(o->width, 304);
  EXPECT_EQ(o->height, 406);
  EXPECT_EQ(o->marginRight, 3);
  objFree(&doc_, o);
}

TEST_F(ObjectsTest, LinkingAndUnlinkingKeepBothDirections) {
  OBJECTSTR* a = Make(OBJ_LINE, 0);
  OBJECTSTR* b = Make(OBJ_LINE, 1);
  OBJECTSTR* c = Make(OBJ_LINE, 2);
  // A null predecessor puts the object at the head of the page's list. C goes in first, A then
  // lands before it, and B is placed after A, which gives ABC.
  ASSERT_EQ(objLinkToPage(&doc_, c, nullptr, 1, 0), 1);
  EXPECT_EQ(c->next, nullptr);
  EXPECT_EQ(c->previous, nullptr);
  EXPECT_EQ(List(1), "C");
  ASSERT_EQ(objLinkToPage(&doc_, a, nullptr, 1, 0), 1);
  ASSERT_EQ(objLinkToPage(&doc_, b, a, 1, 0), 1);
  EXPECT_EQ(List(1), "ABC");

  // B leaves from the middle, A from the head and C as the last one, so both neighbour links and
  // the page's head pointer get exercised.
  EXPECT_EQ(objUnlinkFromPage(&doc_, b), 1);
  EXPECT_EQ(b->page, -1);
  EXPECT_EQ(List(1), "AC");
  EXPECT_EQ(objUnlinkFromPage(&doc_, a), 1);
  EXPECT_EQ(List(1), "C");
  EXPECT_EQ(objUnlinkFromPage(&doc_, c), 1);
  EXPECT_EQ(doc_.pages[1].firstObject, nullptr);
  // An object in no list is left alone.
  EXPECT_EQ(objUnlinkFromPage(&doc_, c), 1);
  EXPECT_EQ(c->page, -1);

  // Pages outside the table and missing master records refuse the link.
  EXPECT_EQ(objLinkToPage(&doc_, a, nullptr, 3, 0), 0);
  EXPECT_EQ(objLinkToPage(&doc_, a, nullptr, -1, 0), 0);
  // The last argument asks for a master page here. The zeroed document has no master records, so
  // even page 0 is refused.
  EXPECT_EQ(objLinkToPage(&doc_, a, nullptr, 0, 1), 0);
  // A refused link must leave the object as it was: still on no page and without the master flag.
  EXPECT_EQ(a->page, -1);
  EXPECT_EQ(a->flags & OF_MASTER, 0u);
  for (OBJECTSTR* o : {a, b, c}) objFree(&doc_, o);
}

// Linking strips the two type bits and the master bit from the frame but keeps the low bit, so the
// flags end as 1. The store loses its master bit, keeps its kind, and takes over the page format 5
// of the page it lands on.
TEST_F(ObjectsTest, LinkingATextFrameToAPageClearsItsMasterState) {
  auto* frame = static_cast<TEXTFRAMESTR*>(Make(OBJ_TEXTFRAME));
  TEXTSTORESTR store{};
  store.flags = TS_KIND_FRAME | TS_MASTER_FRAME;
  frame->store = &store;
  frame->flags = OF_TYPE_1000 | OF_TYPE_2000 | OF_MASTER | 1;
  doc_.pages[2].pageFormat = 5;
  ASSERT_EQ(objLinkToPage(&doc_, frame, nullptr, 2, 0), 1);
  EXPECT_EQ(frame->flags, 1u);
  EXPECT_EQ(store.flags, TS_KIND_FRAME);
  EXPECT_EQ(store.pageFormat, 5);
  objUnlinkFromPage(&doc_, frame);
  // The store lives on the stack, so it is detached before objFree gets the frame.
  frame->store = nullptr;
  objFree(&doc_, frame);
}

// Selected objects go to the head of the list for front and to the tail for back, and both groups
// keep their inner order. The callback counts the objects pulled ahead of others, not the selected
// ones: sending A to the back of ABC gives BCA with a count of 2, because B and C are the ones
// that move up.
TEST_F(ObjectsTest, OrderingPartitionsTheListStably) {
  struct Case {
    const char* selected;  // selected letters
    int32_t toFront;
    const char* expected;
    int moved;
  };
  const Case cases[] = {
      {"AC", 1, "ACB", 1}, {"AC", 0, "BAC", 1}, {"", 1, "ABC", 0},  {"ABC", 0, "ABC", 0},
      {"C", 1, "CAB", 1},  {"A", 0, "BCA", 2},  {"B", 1, "BAC", 1}, {"ABC", 1, "ABC", 0},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(std::string(tc.selected) + (tc.toFront ? " front" : " back"));
    std::vector<OBJECTSTR*> objects;
    // Built from C down to A, because linking with a null predecessor inserts at the head; the
    // page then starts as ABC.
    for (int i = 2; i >= 0; --i) {
      OBJECTSTR* o = Make(OBJ_ELLIPSE, i);
      if (std::string(tc.selected).find(static_cast<char>('A' + i)) != std::string::npos)
        o->state = OS_SELECTED;
      objLinkToPage(&doc_, o, nullptr, 0, 0);
      objects.push_back(o);
    }
    int moved = 0;
    // The first object may change, so the returned head has to be stored back in the page.
    doc_.pages[0].firstObject = objOrderList(
        doc_.pages[0].firstObject, tc.toFront,
        [](OBJECTSTR*, void* n) { ++*static_cast<int*>(n); }, &moved);
    EXPECT_EQ(List(0), tc.expected);
    EXPECT_EQ(moved, tc.moved);
    for (OBJECTSTR* o : objects) {
      objUnlinkFromPage(&doc_, o);
      objFree(&doc_, o);
    }
  }
}

TEST_F(ObjectsTest, OrderingWithoutACurrentObjectChangesNothingAndUndoPutsTheOrderBack) {
  VIEWSTR view{};
  view.document = &doc_;
  // With no current object the command returns 0 before there is anything to reorder.
  EXPECT_EQ(viewOrderSelection(&view, 1), 0);
  OBJECTSTR* a = Make(OBJ_LINE, 0);
  OBJECTSTR* b = Make(OBJ_LINE, 1);
  objLinkToPage(&doc_, b, nullptr, 0, 0);
  objLinkToPage(&doc_, a, nullptr, 0, 0);
  b->state = OS_SELECTED;
  view.currentObject = b;
  // The order is recorded before it changes; undo puts it back.
  EXPECT_EQ(viewOrderSelection(&view, 1), 1);
  EXPECT_EQ(List(0), "BA");
  EXPECT_EQ(doc_.modified, 1);
  EXPECT_EQ(gxUndo(nullptr), 1);
  EXPECT_EQ(List(0), "AB");
  // The recorded order concerns these two objects, so it is cleared while they still exist.
  gxClearUndo(nullptr);
  for (OBJECTSTR* o : {a, b}) {
    objUnlinkFromPage(&doc_, o);
    objFree(&doc_, o);
  }
}

TEST_F(ObjectsTest, MovingToAnotherPage) {
  OBJECTSTR* a = Make(OBJ_RECTANGLE, 0);
  OBJECTSTR* b = Make(OBJ_RECTANGLE, 1);
  objLinkToPage(&doc_, a, nullptr, 0, 0);
  objLinkToPage(&doc_, b, nullptr, 1, 0);
  // The moved object arrives at the head of the target page, ahead of B.
  EXPECT_EQ(objMoveToPage(&doc_, a, 1), 1);
  EXPECT_EQ(List(0), "");
  EXPECT_EQ(List(1), "AB");
  // A bad page leaves the object where it was.
  EXPECT_EQ(objMoveToPage(&doc_, a, 7), 0);
  EXPECT_EQ(List(1), "AB");
  // Inline objects and group members are not moved, and that is success.
  OBJECTSTR* inlineObject = Make(OBJ_PICTURE, 2);
  inlineObject->flags = OF_INLINE;
  // The page is set by hand and the object is in no list, so a changed page number would be the
  // sign that the move was not skipped.
  inlineObject->page = 1;
  EXPECT_EQ(objMoveToPage(&doc_, inlineObject, 0), 1);
  EXPECT_EQ(inlineObject->page, 1);
  EXPECT_EQ(List(0), "");
  // Relayout to another page moves the object; a rectangle has no layout.
  EXPECT_EQ(objRelayout(&doc_, b, 2, 1, 0, 0, 1), 1);
  EXPECT_EQ(List(2), "B");
  for (OBJECTSTR* o : {a, b}) {
    objUnlinkFromPage(&doc_, o);
    objFree(&doc_, o);
  }
  objFree(&doc_, inlineObject);
}

// The document's picture list as the x values of its pictures, checked
// both ways.
std::string PictureList(const DOCUMENTSTR& d) {
  std::string forward;
  PICTURESTR* last = nullptr;
  // Pictures are chained through nextPicture and previousPicture, separate from the next and
  // previous links of the page lists. An object can therefore be in this list without being on a
  // page.
  for (PICTURESTR* p = d.pictures; p; p = p->nextPicture) {
    EXPECT_EQ(p->previousPicture, last);
    forward += static_cast<char>('A' + p->x);
    last = p;
  }
  return forward;
}

TEST_F(ObjectsTest, PictureListTakesNewPicturesAtTheHeadAndUnlinksFromAnywhere) {
  OBJECTSTR* a = Make(OBJ_PICTURE, 0);
  OBJECTSTR* b = Make(OBJ_PICTURE, 1);
  OBJECTSTR* c = Make(OBJ_PICTURE, 2);
  OBJECTSTR* d = Make(OBJ_PICTURE, 3);
  // New pictures go in at the head, so linking A to D in order reads back as DCBA.
  for (OBJECTSTR* o : {a, b, c, d}) EXPECT_EQ(objLinkPicture(&doc_, o), 1);
  EXPECT_EQ(PictureList(doc_), "DCBA");
  // Out of the middle, the head and the tail: the rest stays linked both ways.
  struct Step {
    OBJECTSTR* out;
    const char* left;
  } steps[] = {{b, "DCA"}, {d, "CA"}, {a, "C"}};
  for (const Step& step : steps) {
    EXPECT_EQ(objUnlinkPicture(&doc_, step.out), 1);
    EXPECT_EQ(PictureList(doc_), step.left);
    // Both links are cleared on removal, which leaves no stale neighbour for a second unlink to
    // follow.
    EXPECT_EQ(static_cast<PICTURESTR*>(step.out)->nextPicture, nullptr);
    EXPECT_EQ(static_cast<PICTURESTR*>(step.out)->previousPicture, nullptr);
  }
  // A picture in no list leaves the list alone.
  EXPECT_EQ(objUnlinkPicture(&doc_, a), 1);
  EXPECT_EQ(PictureList(doc_), "C");
  // Freeing a picture takes it out of the list.
  EXPECT_EQ(objLinkPicture(&doc_, a), 1);
  EXPECT_EQ(PictureList(doc_), "AC");
  objFree(&doc_, c);
  EXPECT_EQ(PictureList(doc_), "A");
  // B and D are already out of the list and A is its last entry, so freeing all three must leave
  // the head null.
  for (OBJECTSTR* o : {a, b, d}) objFree(&doc_, o);
  EXPECT_EQ(doc_.pictures, nullptr);
}

TEST_F(ObjectsTest, RelayoutOfAPictureOnlyMovesItsPage) {
  OBJECTSTR* o = Make(OBJ_PICTURE, 0);
  auto* p = static_cast<PICTURESTR*>(o);
  RECT content{1200, 2400, 3600, 4200};
  objInitHeader(OBJ_PICTURE, o, &content, -1, 120, nullptr);
  p->pictureX = 120;
  p->pictureWidth = 2400;
  ASSERT_EQ(objLinkToPage(&doc_, o, nullptr, 0, 0), 1);
  EXPECT_EQ(objRelayoutPicture(&doc_, o), o);
  // A copy of the whole record, so the geometry after the relayout can be compared with the values
  // before it.
  const PICTURESTR before = *p;
  // Full layout with group fit and redraw: the page changes, nothing else.
  EXPECT_EQ(objRelayout(&doc_, o, 2, 1, 0, 1, 1), 1);
  EXPECT_EQ(o->page, 2);
  EXPECT_EQ(doc_.pages[2].firstObject, o);
  EXPECT_EQ(doc_.pages[0].firstObject, nullptr);
  EXPECT_EQ(o->x, before.x);
  EXPECT_EQ(o->y, before.y);
  EXPECT_EQ(o->width, before.width);
  EXPECT_EQ(o->height, before.height);
  EXPECT_EQ(p->pictureX, 120);
  EXPECT_EQ(p->pictureWidth, 2400);
  objUnlinkFromPage(&doc_, o);
  objFree(&doc_, o);
}

// A group of: rectangle (0..100), nested group { ellipse (50..60) }, line.
struct GroupFixture {
  GROUPSTR* group;
  OBJECTSTR* rect;
  GROUPSTR* inner;
  OBJECTSTR* ellipse;
  OBJECTSTR* line;
};

// Builds the tree by hand, without linking it to a page. Members are chained through next, while
// previous points to the owning group and not to the sibling before. Rectangle, nested group and
// line are the direct members; the nested group has its own chain.
GroupFixture MakeGroup(DOCUMENTSTR* doc) {
  GroupFixture f{};
  f.group = static_cast<GROUPSTR*>(objAllocate(doc, OBJ_GROUP));
  f.rect = objAllocate(doc, OBJ_RECTANGLE);
  f.inner = static_cast<GROUPSTR*>(objAllocate(doc, OBJ_GROUP));
  f.ellipse = objAllocate(doc, OBJ_ELLIPSE);
  f.line = objAllocate(doc, OBJ_LINE);
  f.rect->width = f.rect->height = 100;
  f.ellipse->x = f.ellipse->y = 50;
  f.ellipse->width = f.ellipse->height = 10;
  f.inner->x = f.inner->y = 40;
  f.inner->width = f.inner->height = 40;
  // The nested group spans 40 to 80, but this margin moves its content edge to 45. A point at 42
  // is inside its outer rectangle and still misses it.
  f.inner->marginLeft = 5;
  f.line->x = 500;
  f.line->width = 10;
  f.line->marginLeft = 100;  // a line is taken by its outer rectangle
  f.group->firstMember = f.rect;
  f.rect->next = f.inner;
  f.inner->next = f.line;
  f.inner->firstMember = f.ellipse;
  f.group->memberCount = 3;
  f.inner->memberCount = 1;
  for (OBJECTSTR* m : {f.rect, static_cast<OBJECTSTR*>(f.inner), f.line}) {
    m->flags |= OF_GROUP_MEMBER;
    m->previous = f.group;
  }
  f.ellipse->flags |= OF_GROUP_MEMBER;
  f.ellipse->previous = f.inner;
  // Three anchors, one for each direct member, from the same pool as the objects.
  f.group->anchors =
      static_cast<GROUPANCHORSTR*>(vpAlloc(doc->pools[0], 3 * sizeof(GROUPANCHORSTR)));
  // A text effect follows the ellipse in the nested group. It carries two blocks of its own, so
  // freeing the outer group has to deal with a nested member that owns memory.
  auto* e = static_cast<TEXTEFFECTSTR*>(objAllocate(doc, OBJ_TEXTEFFECT));
  e->text = static_cast<char16_t*>(vpAlloc(doc->pools[0], 8));
  e->envelope = static_cast<GXENVELOPE*>(vpAlloc(doc->pools[0], 36));
  f.ellipse->next = e;
  e->flags |= OF_GROUP_MEMBER;
  e->previous = f.inner;
  return f;
}

TEST_F(ObjectsTest, GroupsCarryTheirPageAndFindTheInnermostMember) {
  GroupFixture f = MakeGroup(&doc_);
  // Linking the outer group sets the page of its members too, down to the ellipse inside the
  // nested group.
  ASSERT_EQ(objLinkToPage(&doc_, f.group, nullptr, 2, 0), 1);
  for (OBJECTSTR* m : {f.rect, static_cast<OBJECTSTR*>(f.inner), f.ellipse, f.line})
    EXPECT_EQ(m->page, 2);
  // The rectangle also covers (55, 55) and comes first in the chain, so a later member wins over
  // an earlier one, and the search goes down into nested groups.
  EXPECT_EQ(objGroupMemberAt(f.group, 55, 55), f.ellipse);  // inside the nested group
  EXPECT_EQ(objGroupMemberAt(f.group, 42, 42), f.rect);     // nested group margin, rectangle
  EXPECT_EQ(objGroupMemberAt(f.group, 100, 100), f.rect);   // edges are inclusive
  // The line has y 0 and height 0, so y 0 hits it because edges count as inside. Its margin of 100
  // is ignored; otherwise it would start at 600 and miss x 505.
  EXPECT_EQ(objGroupMemberAt(f.group, 505, 0), f.line);
  // Where no member is hit, the group itself is the answer, not null.
  EXPECT_EQ(objGroupMemberAt(f.group, 300, 300), f.group);
  // A member is never moved on its own.
  EXPECT_EQ(objMoveToPage(&doc_, f.rect, 0), 1);
  EXPECT_EQ(f.rect->page, 2);
  EXPECT_EQ(f.rect->previous, f.group);
  // For a member this succeeds without doing anything, so previous still points to the group.
  EXPECT_EQ(objUnlinkFromPage(&doc_, f.rect), 1);
  EXPECT_EQ(f.rect->previous, f.group);
  objUnlinkFromPage(&doc_, f.group);
  EXPECT_EQ(f.inner->page, 2);  // unlinking does not touch the members
  // The members are not freed one by one; the test leaves them to the group.
  EXPECT_EQ(objFree(&doc_, f.group), 1);
  pVerifyAll(doc_.pools[0]);
}

TEST_F(ObjectsTest, WrapOutlinesBelongToTheTypesThatCarryThem) {
  for (uint8_t type = 1; type <= 12; ++type) {
    OBJECTSTR o{};
    o.type = type;
    const bool carries = type != OBJ_LINE && type != OBJ_UNUSED;
    // The record is zeroed and has no outline, so a non-null result tells that the type can carry
    // one, not that one is present.
    EXPECT_EQ(objHasWrapOutline(&o) != nullptr, carries) << int(type);
  }
  OBJECTSTR* o = Make(OBJ_RECTANGLE);
  o->wrapOutline = vpAlloc(doc_.pools[0], 64);
  objDropWrapOutline(o);
  // The field must be null after the drop, or the record would keep pointing to a freed block.
  EXPECT_EQ(o->wrapOutline, nullptr);
  o->wrapOutline = vpAlloc(doc_.pools[0], 64);
  objFree(&doc_, o);  // frees the outline with the record
  pVerifyAll(doc_.pools[0]);
}

// A main flow's layout table and the document's page table change size together: growing to 5
// entries raises the page count from 3 to 5 and keeps the format of page 1, and shrinking to 2
// cuts both.
TEST_F(ObjectsTest, LayoutTableGrowthCarriesThePageTableOfTheMainFlow) {
  TEXTSTORESTR main{};
  main.document = &doc_;
  main.flags = TS_KIND_MAIN;
  doc_.pages[1].pageFormat = 9;
  ASSERT_EQ(objResizeLayoutTable(&main, 5), 1);
  EXPECT_EQ(main.entryCount, 5);
  EXPECT_EQ(doc_.pageCount, 5);
  EXPECT_EQ(doc_.pages[1].pageFormat, 9);
  EXPECT_EQ(doc_.pages[4].firstObject, nullptr);  // new pages are empty
  main.layout[4].width = 77;
  // The copy is a separate block that the caller frees with vmFree. Valid indexes run from 0 to
  // entryCount - 1, so with five entries 4 works, while 5 and -1 give null.
  LAYOUTENTRYSTR* copy = objCopyLayoutEntry(&doc_, &main, 4);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->width, 77);
  vmFree(copy);
  EXPECT_EQ(objCopyLayoutEntry(&doc_, &main, 5), nullptr);
  EXPECT_EQ(objCopyLayoutEntry(&doc_, &main, -1), nullptr);

  ASSERT_EQ(objResizeLayoutTable(&main, 2), 1);
  EXPECT_EQ(doc_.pageCount, 2);
  EXPECT_EQ(main.entryCount, 2);
  // Counts outside the 16-bit entry count are refused and change nothing.
  EXPECT_EQ(objResizeLayoutTable(&main, 0), 0);
  // 0x10000 is 65536, one more than a 16-bit count can hold.
  EXPECT_EQ(objResizeLayoutTable(&main, 0x10000), 0);
  EXPECT_EQ(main.entryCount, 2);

  // A frame's store does not touch the page table.
  TEXTSTORESTR frame{};
  frame.document = &doc_;
  frame.flags = TS_KIND_FRAME;
  ASSERT_EQ(objResizeLayoutTable(&frame, 4), 1);
  EXPECT_EQ(frame.entryCount, 4);
  EXPECT_EQ(doc_.pageCount, 2);
  // The stores are on the stack and their layout tables are not part of the fixture's cleanup, so
  // the test frees them itself.
  vmFree(main.layout);
  vmFree(frame.layout);
}

// A result of 0 covers both having no current object and leaving the properties of a selected
// rectangle unchanged. The selection and the modified mark must survive it.
TEST_F(ObjectsTest, PropertiesCancelledLeaveTheDocumentUnchanged) {
  VIEWSTR view{};
  view.document = &doc_;
  OBJECTSTR* o = Make(OBJ_RECTANGLE);
  EXPECT_EQ(viewObjectPropertiesCommand(&doc_, &view, -1, 0), 0);
  view.currentObject = o;
  view.selectedCount = 1;
  EXPECT_EQ(viewObjectPropertiesCommand(&doc_, &view, -1, 0), 0);
  EXPECT_EQ(view.currentObject, o);
  EXPECT_EQ(doc_.modified, 0);
  OBJECTSTR unused{};
  unused.type = OBJ_UNUSED;
  EXPECT_EQ(objEditProperties(&doc_, &view, &unused, 0, 0), 0);
  // A rectangle has no text to enter, so the request is turned down with 0.
  EXPECT_EQ(objEnterText(&view, o, 0), 0);
  objFree(&doc_, o);
}

}  // namespace
