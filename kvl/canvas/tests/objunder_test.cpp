// Hit testing against a view: lines, cursors and status texts of the
// parts, stacked objects with cycling, the current object's priority,
// group tools, master objects, entry lists and device points.
#include <gtest/gtest.h>

#include <string>

#include "canvas/objhit.h"
#include "doc/services.h"
#include "gxwin/gxres.h"
#include "gxwin/gxwin.h"
#include "painttest.h"

extern const GXRESTABLE gxres_kvl;

namespace {

using painttest::Page;

// Two pages of 4800 x 6000 on a context of 1200 pixels per inch at zoom
// 1200: one pixel is one design unit, so the zone tolerance is 8, the
// handle boxes 10 x 10, an edge type's border 3 and a line's band 2 plus
// its pen.
struct HitPage : Page {
  HitPage() : Page("pages 4800 6000 600\npara : a\npara page : b\n") {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    view.dc = dc;
    view.block = 0;
    view.layout = 0;
    view.toolMode = 5;
    gxCfgClose(0);
    gxCfgOpen(u"CanvasHitTest");  // a settings store for "ShowWrap"
    gxWriteCfgInt(appSettingsKey, u"ShowWrap", 0);
  }
  ~HitPage() { gxCfgClose(0); }
  TEXTFRAMESTR* Frame(int32_t x, int32_t y, int32_t w, int32_t h) {
    auto* f = Add<TEXTFRAMESTR>(OBJ_TEXTFRAME, x, y, w, h);
    f->content = {0, 0, w, h};
    return f;
  }
  OBJECTSTR* Under(int32_t x, int32_t y, int32_t cycle = 0, uint32_t edgeTypes = 0) {
    return objUnderPoint(&view, x, y, 0, edgeTypes, cycle);
  }
  // Clicks select what they hit, as the pointer tool does.
  OBJECTSTR* Click(int32_t x, int32_t y) {
    OBJECTSTR* o = Under(x, y, 1);
    view.currentObject = o;
    view.selectedCount = o ? 1 : 0;
    return o;
  }
  static std::u16string Status() { return winStatusText(); }
  static uint32_t Cursor() { return gxCursorId(gxGetCursor()); }
};

// A line from (100, 100) to (500, 300) with a pen of 10: the outer
// rectangle is (95, 95) 410 x 210 and the band pen + 2 * 2 = 14.
TEST(ObjHitLine, BandsAndEnds) {
  HitPage p;
  auto* line = p.Add<LINEOBJSTR>(OBJ_LINE, 95, 95, 410, 210);
  line->word = 10;
  POINT e[2];
  objGetLineEndpoints(line, e);
  ASSERT_EQ(e[0].x, 100);
  ASSERT_EQ(e[1].y, 300);
  struct Case {
    int32_t x, y, part;
  } cases[] = {
      {300, 200, 1},   // the middle: on the line (y = 200)
      {300, 213, 1},   // 13 below: inside the band
      {300, 214, 0},   // 14 below: out
      {110, 104, 2},   // near the first end
      {490, 295, 6},   // near the second end
      {92, 100, 0},    // left of the outer rectangle grown by 2
      {300, 100, 0},   // inside the rectangle, far from the line
  };
  for (const Case& c : cases) EXPECT_EQ(objHitTest(p.d, &p.view, line, c.x, c.y, 0), c.part) << c.x << "," << c.y;
  // A line of the other slant (drawn right to left) finds its ends by the flags.
  line->flags |= OF_TYPE_8000;
  EXPECT_EQ(objHitTest(p.d, &p.view, line, 110, 295, 0), 6);
  EXPECT_EQ(objHitTest(p.d, &p.view, line, 490, 104, 0), 2);
}

// The cursor and the status text that go with each part under the
// pointer: handle cursors turn with the object, the crop tool has its own,
// a miss shows the tool's cursor.
TEST(ObjHitTestWithCursor, CursorsAndStatusTexts) {
  HitPage p;
  TEXTFRAMESTR* f = p.Frame(1000, 1000, 400, 200);
  auto* pic = p.Add<PICTURESTR>(OBJ_PICTURE, 3000, 1000, 400, 200);
  const std::u16string size = u"Click and drag to size object", select = u"Click or drag to select object(s)";
  const std::u16string move = u"Click and drag to move object(s), Double click to edit object";
  struct Case {
    OBJECTSTR* o;
    int32_t tool, angle, x, y, part;
    uint32_t cursor;
    std::u16string status;
  } cases[] = {
      {f, 5, 0, 1200, 1100, 1, 2097, move},         // body
      {f, 5, 0, 1000, 1000, 2, 2096, size},         // top-left handle
      {f, 5, 0, 1204, 1203, 7, 2093, size},         // inside, in the bottom-middle handle box
      {f, 5, 0, 1394, 1100, 1, 2097, move},         // inside, left of the right-edge handle box
      {f, 5, 0, 1404, 1100, 5, 2094, size},         // right-edge handle box (1395 to 1405)
      {f, 5, 0, 1407, 1150, 5, 2094, size},         // the 8-unit band right of the content
      {f, 5, 0, 1200, 1207, 7, 2093, size},         // the band below
      {f, 5, 0, 1409, 1100, 0, GX_IDC_ARROW, select},  // past the band: the select tool's arrow
      {f, 1, 0, 1500, 1100, 0, GX_IDC_ARROW, select},  // the text tool counts as select
      {f, 5, 4500, 1000, 1000, 2, 2093, size},      // turned 45 degrees: the top-left shows the top-edge cursor
      {f, 10, 0, 1000, 1000, 1, 2097, move},        // crop tool: a frame's handle moves it
      {pic, 10, 0, 3000, 1000, 2, 2290, select},    // crop tool on a picture: the crop cursor
      {pic, 10, 0, 3200, 1100, 1, 2097, move},
  };
  for (const Case& c : cases) {
    p.view.toolMode = static_cast<int8_t>(c.tool);
    f->rotation = c.angle;
    gxSetCursor(nullptr);
    EXPECT_EQ(objHitTestWithCursor(p.d, &p.view, c.o, c.x, c.y, 0), c.part) << c.x << "," << c.y;
    EXPECT_EQ(HitPage::Cursor(), c.cursor) << c.x << "," << c.y;
    EXPECT_EQ(HitPage::Status(), c.status) << c.x << "," << c.y;
  }
}

// With "ShowWrap" on, the 8-unit band outside the outer rectangle is a
// wrap-margin handle, except where a 10-unit resize handle box lies: those
// are tried first. Inside the outer rectangle the content decides, so the
// margins beyond the content's band are a miss either way.
TEST(ObjHitTestWithCursor, WrapMarginHandlesFollowTheSetting) {
  HitPage p;
  TEXTFRAMESTR* f = p.Frame(1000, 1000, 500, 300);
  f->marginLeft = f->marginTop = f->marginRight = f->marginBottom = 50;
  f->content = {50, 50, 400, 200};  // content 1050,1050 to 1450,1250
  gxWriteCfgInt(appSettingsKey, u"ShowWrap", 1);
  struct Case {
    int32_t x, y, part;
  } cases[] = {
      {995, 1150, 18},   // left of the outer rectangle: the left wrap handle
      {1250, 1305, 16},  // below it: the bottom one
      {1050, 1050, 2},   // on the content corner: the resize handle wins
      {1020, 1150, 0},   // in the margin, 30 outside the content: a miss
      {1044, 1150, 9},   // within 8 of the content: its handle band
  };
  for (const Case& c : cases) EXPECT_EQ(objHitTestWithCursor(p.d, &p.view, f, c.x, c.y, 0), c.part) << c.x;
  objHitTestWithCursor(p.d, &p.view, f, 995, 1150, 0);
  EXPECT_EQ(HitPage::Status(), u"Click and drag to change object's wrap margins");
  EXPECT_EQ(HitPage::Cursor(), 2099u);
  gxWriteCfgInt(appSettingsKey, u"ShowWrap", 0);
  EXPECT_EQ(objHitTest(p.d, &p.view, f, 995, 1150, 0), 0);
  EXPECT_EQ(objHitTest(p.d, &p.view, f, 1020, 1150, 0), 0);  // 30 outside the content
  EXPECT_EQ(objHitTest(p.d, &p.view, f, 1044, 1150, 0), 9);  // within 8 of it
}

// A selected frame alone shows the rotation knob right of its middle; a
// point strictly inside the knob's circle is the rotation part.
TEST(ObjHitTestWithCursor, RotationKnobOfASelectedFrame) {
  HitPage p;
  TEXTFRAMESTR* f = p.Frame(1000, 1000, 400, 200);
  RECT r{1000, 1000, 1400, 1200};
  POINT knob;
  int32_t size = 0;
  objRotationKnob(p.dc, &r, &knob, &size, 0);
  ASSERT_GT(size, 2);
  EXPECT_EQ(objHitTest(p.d, &p.view, f, knob.x, knob.y, 0), 0);  // not selected: no knob
  f->state = OS_SELECTED;
  p.view.selectedCount = 1;
  EXPECT_EQ(objHitTestWithCursor(p.d, &p.view, f, knob.x, knob.y, 0), 21);
  EXPECT_EQ(HitPage::Status(), u"Click and drag to rotate object");
  EXPECT_EQ(HitPage::Cursor(), 2136u);
  EXPECT_EQ(objHitTest(p.d, &p.view, f, knob.x + size / 2, knob.y, 0), 0);  // on the circle: outside
  p.view.selectedCount = 2;  // several selected: plain handles, no knob
  EXPECT_EQ(objHitTest(p.d, &p.view, f, knob.x, knob.y, 0), 0);
  p.view.selectedCount = 1;
  // Turned by 90 degrees about the content's top-left corner, as the frame
  // is drawn, the knob stands below that corner: the offset (dx, 100) from
  // (1000, 1000) becomes (-100, dx).
  f->rotation = 9000;
  const POINT turned{1000 - (knob.y - 1000), 1000 + (knob.x - 1000)};
  EXPECT_EQ(turned.x, 900);
  EXPECT_EQ(objHitTest(p.d, &p.view, f, turned.x, turned.y, 0), 21);
}

// Three stacked frames: clicks with cycling select the front one, then the
// middle one, then the back one, then the front one again.
TEST(ObjUnderPoint, ClicksCycleThroughStackedObjects) {
  HitPage p;
  OBJECTSTR* back = p.Frame(50, 50, 300, 300);
  OBJECTSTR* middle = p.Frame(100, 100, 300, 300);
  OBJECTSTR* front = p.Frame(0, 0, 300, 300);
  OBJECTSTR* order[] = {front, middle, back, front, middle};
  for (OBJECTSTR* expected : order) EXPECT_EQ(p.Click(200, 200), expected);
  // Where only two overlap the cycle has two steps.
  p.view.currentObject = nullptr;
  EXPECT_EQ(p.Click(330, 330), middle);
  EXPECT_EQ(p.Click(330, 330), back);
  EXPECT_EQ(p.Click(330, 330), middle);
  EXPECT_EQ(p.Click(2000, 2000), nullptr);
}

// The current object keeps priority over objects in front of it unless the
// view has several objects selected in an object tool; cycling looks past
// it.
TEST(ObjUnderPoint, TheCurrentObjectFirst) {
  HitPage p;
  OBJECTSTR* back = p.Frame(0, 0, 300, 300);
  OBJECTSTR* front = p.Frame(100, 100, 300, 300);
  p.view.currentObject = back;
  struct Case {
    int32_t tool, selectionMode, selected, cycle;
    OBJECTSTR* expected;
  } cases[] = {
      {5, 0, 1, 0, back},   // one selected: the current object
      {5, 0, 2, 0, front},  // several: the page's order
      {1, 3, 2, 0, back},   // object selection of a text tool
      {1, 1, 2, 0, front},  // text selection of a text tool, several objects
      {5, 0, 1, 1, front},  // cycling: the next behind the current, wrapping round
  };
  for (const Case& c : cases) {
    p.view.toolMode = static_cast<int8_t>(c.tool);
    p.view.selectionMode = c.selectionMode;
    p.view.selectedCount = c.selected;
    EXPECT_EQ(p.Under(200, 200, c.cycle), c.expected) << c.tool << "," << c.selected << "," << c.cycle;
  }
  back->page = 1;  // a current object of another page does not count
  p.view.selectedCount = 1;
  EXPECT_EQ(p.Under(200, 200), front);
}

// Objects of another design cell and second-layer objects (unless the
// view allows them) are passed over; edge types are hit on their border.
TEST(ObjUnderPoint, OnlySelectableObjectsAndEdgeTypes) {
  HitPage p;
  OBJECTSTR* back = p.Frame(0, 0, 300, 300);
  OBJECTSTR* front = p.Frame(0, 0, 300, 300);
  front->block = 1;
  EXPECT_EQ(p.Under(150, 150), back);
  front->block = 0;
  front->flags |= OF_SECOND_LAYER;
  EXPECT_EQ(p.Under(150, 150), back);
  p.view.optionFlags |= 0x0800;
  EXPECT_EQ(p.Under(150, 150), front);
  const uint32_t frames = 1u << OBJ_TEXTFRAME;
  struct Case {
    int32_t x, y;
    OBJECTSTR* expected;
  } cases[] = {
      {150, 150, nullptr},  // inside: the text's
      {0, 150, front},      // on the border
      {302, 150, front},    // within 3 outside
      {305, 150, front},    // the handle band still hits
      {309, 150, nullptr},  // past it
  };
  for (const Case& c : cases) EXPECT_EQ(p.Under(c.x, c.y, 0, frames), c.expected) << c.x;
}

// A group is hit only on its members; the group tools go into it.
TEST(ObjUnderPoint, GroupsAndTheGroupTools) {
  HitPage p;
  auto* left = static_cast<OBJECTSTR*>(objAllocate(p.d, OBJ_RECTANGLE));
  auto* right = static_cast<OBJECTSTR*>(objAllocate(p.d, OBJ_RECTANGLE));
  left->width = left->height = right->width = right->height = 100;
  right->x = 300;
  left->flags = right->flags = OF_GROUP_MEMBER;
  left->next = right;
  left->page = right->page = 0;
  left->design = right->design = -1;
  auto* g = p.Add<GROUPSTR>(OBJ_GROUP, 0, 0, 400, 100);
  g->firstMember = left;
  left->previous = right->previous = g;
  struct Case {
    int32_t tool, x;
    OBJECTSTR* expected;
  } cases[] = {
      {5, 50, g}, {5, 350, g}, {5, 200, nullptr},  // between the members: nothing
      {16, 350, right}, {17, 50, left}, {16, 200, nullptr},
  };
  for (const Case& c : cases) {
    p.view.toolMode = static_cast<int8_t>(c.tool);
    EXPECT_EQ(p.Under(c.x, 50), c.expected) << c.tool << "," << c.x;
  }
}

// Where the page has nothing, its master objects are hit unless the
// document hides them from hits.
TEST(ObjHitPage, MasterObjectsBehindThePage) {
  HitPage p;
  OBJECTSTR* own = p.Frame(0, 0, 300, 300);
  PAGESTR* master = winGetPageRecord(p.d, 0, 1);
  ASSERT_NE(master, nullptr);
  auto* m = static_cast<TEXTFRAMESTR*>(objAllocate(p.d, OBJ_TEXTFRAME));
  m->x = m->y = 200;
  m->width = m->height = 400;
  m->content = {0, 0, 400, 400};
  m->page = 0;
  m->design = -1;
  m->flags = OF_MASTER;
  master->firstObject = m;
  EXPECT_EQ(objHitPage(p.d, &p.view, 0, 250, 250, 0, nullptr), own);
  EXPECT_EQ(objHitPage(p.d, &p.view, 0, 500, 500, 0, nullptr), m);
  EXPECT_EQ(objHitPage(p.d, &p.view, 1, 500, 500, 0, nullptr), m);  // the same format's master
  p.d->viewFlags |= 0x0008;
  EXPECT_EQ(objHitPage(p.d, &p.view, 0, 500, 500, 0, nullptr), nullptr);
  EXPECT_EQ(objHitPage(p.d, &p.view, 5, 500, 500, 0, nullptr), nullptr);  // no such page
}

// The objects floating in a layout entry of the text being edited come
// before the page's own; a table there, or a point outside the object's
// outer rectangle, gives nothing from the text.
TEST(ObjUnderPoint, FloatingObjectsOfTheTextBeingEdited) {
  HitPage p;
  OBJECTSTR* pageObject = p.Frame(0, 0, 1000, 1000);
  auto* floating = static_cast<OBJECTSTR*>(objAllocate(p.d, OBJ_RECTANGLE));
  floating->x = floating->y = 100;
  floating->width = floating->height = 200;
  floating->design = -1;
  floating->page = 0;
  p.store->layout[0].floating = floating;
  p.view.editStore = p.store;
  EXPECT_EQ(objOrTextHit(p.store, &p.view, 0, 150, 150), floating);
  EXPECT_EQ(p.Under(150, 150), floating);
  EXPECT_EQ(p.Under(900, 900), pageObject);  // the text has no object there
  EXPECT_EQ(p.Under(150, 150, 0, 1u << OBJ_RECTANGLE), pageObject);  // an edge type from the text is dropped
  floating->type = OBJ_TABLE;
  EXPECT_EQ(objOrTextHit(p.store, &p.view, 0, 150, 150), nullptr);
  EXPECT_EQ(objHitEntryList(&p.view, p.store, 7, 150, 150), nullptr);  // no such entry
}

// A device point of the window: the page under its y, then design units on
// that page.
TEST(ObjUnderMouse, DevicePointsFindThePageAndTheObject) {
  HitPage p;
  ASSERT_GE(p.d->pageCount, 2);
  const int32_t top1 = p.d->pages[1].top;
  ASSERT_GT(top1, 0);
  OBJECTSTR* first = p.Frame(100, 100, 300, 300);
  auto* second = static_cast<TEXTFRAMESTR*>(objAllocate(p.d, OBJ_TEXTFRAME));
  second->x = second->y = 100;
  second->width = second->height = 300;
  second->content = {0, 0, 300, 300};
  second->page = 1;
  second->design = -1;
  p.d->pages[1].firstObject = second;
  // One device unit per design unit: a page's point (x, y) lies at the
  // device point (x + entry left, page top + entry top + y).
  const int32_t top0 = p.d->pages[0].top;
  const int32_t left0 = p.store->layout[0].left, up0 = p.store->layout[0].top;
  const int32_t left1 = p.store->layout[1].left, up1 = p.store->layout[1].top;
  EXPECT_EQ(txtPageFromViewY(&p.view, top0 + 200), 0);
  EXPECT_EQ(txtPageFromViewY(&p.view, top1 + 200), 1);
  EXPECT_EQ(objUnderMouse(&p.view, 200 + left0, top0 + up0 + 200, 0), first);
  EXPECT_EQ(objUnderMouse(&p.view, 200 + left1, top1 + up1 + 200, 0), second);
  EXPECT_EQ(objUnderMouse(&p.view, 2000 + left1, top1 + up1 + 2000, 0), nullptr);
  p.view.scrollY = top1;  // scrolled to the second page: its top at the window's top
  EXPECT_EQ(txtPageFromViewY(&p.view, 0), 1);
  EXPECT_EQ(objUnderMouse(&p.view, 200 + left1, up1 + 200, 0), second);
}

// The status strip keeps its text; the same text is not set again.
TEST(WinSetStatusText, KeepsTheTextByIdOrText) {
  HitPage p;
  winSetStatusText(2430u);
  EXPECT_EQ(HitPage::Status(), u"Click and drag to size object");
  winSetStatusText(u"x");
  EXPECT_EQ(HitPage::Status(), u"x");
  winSetStatusText(static_cast<const char16_t*>(nullptr));
  EXPECT_EQ(HitPage::Status(), u"");
}

}  // namespace
