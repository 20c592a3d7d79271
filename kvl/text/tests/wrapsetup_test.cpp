// The obstacles a frame that wraps around its page's objects meets: the
// page's own objects and the objects of its master page; a circular text
// wraps as its box.
#include <climits>
#include <string>
#include <vector>

#include "doc/objtypes.h"
#include "doc/services.h"
#include "gxmemman/pool.h"
#include "laidtext.h"
#include "text/layout.h"
#include "textdoc.h"

namespace {

OBJECTSTR* Obstacle(DOCUMENTSTR* d, uint8_t type, uint32_t wrap, int32_t x, int32_t y, int32_t w, int32_t h) {
  auto* o = static_cast<OBJECTSTR*>(vpAlloc(d->pools[0], type == OBJ_CIRCTEXT ? sizeof(CIRCTEXTSTR) : sizeof(OBJECTSTR)));
  o->type = type;
  o->flags = wrap;
  o->x = x;
  o->y = y;
  o->width = w;
  o->height = h;
  o->page = 0;
  return o;
}

// The lines of page 0 that meet the band [top, bottom).
int32_t LinesIn(TEXTSTORESTR* s, int32_t top, int32_t bottom) {
  int32_t n = 0;
  for (PARAGRAPHSTR* p = s->first; p; p = p->next)
    for (int32_t q = 0; q < p->runCount; ++q) {
      const TEXTRUNSTR& r = p->runs[q];
      if ((r.entry & TR_ENTRY_MASK) != 0 || !(r.flags & TR_LINE_START)) continue;
      if (r.top < bottom && r.top + r.advance > top) ++n;
    }
  return n;
}

// A 3000 x 3000 frame on page 0 that wraps around the page's objects (a
// small one stands in its bottom corner).
std::string Text(int repeat = 1) {
  std::string t = "area 3000 3000\nwrap 2 rect 0 2990 10 10\n";
  for (int i = 0; i < 12; ++i) {
    t += "para :";
    for (int k = 0; k < repeat; ++k) t += " a line of words " + std::to_string(i);
    t += "\n";
  }
  return t;
}

// An object across the whole width that blocks the lines beside it (wrap
// mode 1) at 500 to 800 of page 0: the frame's lines keep out of that band
// whether the object lies in the page's own list or in the master page of
// its format; the master list reaches the layout machine in its slot.
TEST(WrapSetup, PageAndMasterObjectsOfTheMainFlow) {
  for (bool master : {false, true}) {
    Laid l(Text());
    DOCUMENTSTR* d = l.s->document;
    ASSERT_GT(LinesIn(l.s, 500, 800), 0);  // without the obstacle the band holds text
    OBJECTSTR* o = Obstacle(d, OBJ_RECTANGLE, 1, 0, 500, 3000, 300);
    if (master) {
      PAGESTR* rec = winGetPageRecord(d, 0, 1);
      ASSERT_NE(rec, nullptr);
      rec->firstObject = o;
      o->flags |= OF_MASTER;
    } else {
      o->next = d->pages[0].firstObject;
      d->pages[0].firstObject = o;
    }
    ASSERT_TRUE(txtFormatStoreFully(l.s, nullptr, 0));
    EXPECT_EQ(LinesIn(l.s, 500, 800), 0) << master;
    EXPECT_GT(LinesIn(l.s, 800, 1200), 0) << master;
    ASSERT_EQ(txtLoadStore(l.s), 1);
    EXPECT_EQ(txtWrapObstacles()->lists[WRAP_MASTER], master ? o : nullptr);
    EXPECT_EQ(txtWrapObstacles()->lists[WRAP_PAGE], d->pages[0].firstObject);
    txtForgetStore(l.s);
    txtDequeueDocument(d);
  }
}

// A circular text has no contour of its own: in wrap mode 3 it wraps as
// its box, like a rectangle in mode 2 (text on both sides of it).
TEST(WrapSetup, CircularTextWrapsAsItsBox) {
  std::string lines[2];
  const uint8_t types[2] = {OBJ_CIRCTEXT, OBJ_RECTANGLE};
  const uint32_t modes[2] = {3, 2};
  for (int i = 0; i < 2; ++i) {
    Laid l(Text());
    DOCUMENTSTR* d = l.s->document;
    OBJECTSTR* o = Obstacle(d, types[i], modes[i], 1000, 400, 1000, 1000);
    o->next = d->pages[0].firstObject;
    d->pages[0].firstObject = o;
    EXPECT_EQ(txtWrapShape(d, o), nullptr);
    ASSERT_TRUE(txtFormatStoreFully(l.s, nullptr, 0));
    lines[i] = txtDumpLines(l.s);
    txtDequeueDocument(d);
  }
  EXPECT_EQ(lines[0], lines[1]);
  // The text went round the box: beside it, pieces stand right of it.
  Laid l(Text(4));
  DOCUMENTSTR* d = l.s->document;
  OBJECTSTR* o = Obstacle(d, OBJ_CIRCTEXT, 3, 1000, 400, 1000, 1000);
  o->next = d->pages[0].firstObject;
  d->pages[0].firstObject = o;
  ASSERT_TRUE(txtFormatStoreFully(l.s, nullptr, 0));
  int32_t right = 0, inside = 0;
  for (PARAGRAPHSTR* p = l.s->first; p; p = p->next)
    for (int32_t q = 0; q < p->runCount; ++q) {
      const TEXTRUNSTR& r = p->runs[q];
      if ((r.entry & TR_ENTRY_MASK) != 0 || r.top + r.advance <= 400 || r.top >= 1400 || r.length == 0) continue;
      if (r.x >= 2000) ++right;
      if (r.x >= 1000 && r.x < 2000) ++inside;
    }
  EXPECT_GT(right, 0);
  EXPECT_EQ(inside, 0);
  txtDequeueDocument(d);
}

// Objects placed at the far ends of 32-bit places (as a document may hold
// them) are no obstacle to a frame far from them, and their edges are
// found without running over (the sanitizer stopped the layout before).
TEST(WrapSetup, FarObjectsLeaveTheLinesAsTheyWere) {
  std::string plain;
  {
    Laid l(Text());
    ASSERT_TRUE(txtFormatStoreFully(l.s, nullptr, 0));
    plain = txtDumpLines(l.s);
    txtDequeueDocument(l.s->document);
  }
  struct Place {
    const char* what;
    int32_t x, y;
  } places[] = {
      {"right edge beyond the last place", INT32_MAX - 10, 400},
      {"bottom edge beyond the last place", 400, INT32_MAX - 10},
      {"at the first place", INT32_MIN, INT32_MIN},
  };
  for (const Place& at : places) {
    for (uint32_t mode : {1u, 2u}) {
      SCOPED_TRACE(std::string(at.what) + " mode " + std::to_string(mode));
      Laid l(Text());
      DOCUMENTSTR* d = l.s->document;
      OBJECTSTR* o = Obstacle(d, OBJ_RECTANGLE, mode, at.x, at.y, 1000, 1000);
      o->next = d->pages[0].firstObject;
      d->pages[0].firstObject = o;
      ASSERT_TRUE(txtFormatStoreFully(l.s, nullptr, 0));
      EXPECT_EQ(txtDumpLines(l.s), plain);
      txtDequeueDocument(d);
    }
  }
}

}  // namespace

namespace {

// The end of a laid text against the objects floating in its areas: the
// layout's y (16.16) after txtExtendToAnchored, for objects floating in
// the frame's one area.
TEST(AnchoredEnd, TheTextEndsBelowTheFloatingObjectsOfItsArea) {
  struct Floating {
    int32_t y, height;
  };
  struct Case {
    const char* what;
    std::vector<Floating> inEntry;
    int32_t y;     // the end before, whole units
    int32_t want;  // the end after
  } cases[] = {
      {"no floating object", {}, 700, 700},
      {"an object reaching below the last line", {{600, 900}}, 700, 1500},
      {"an object ending above the last line", {{100, 200}}, 700, 700},
      {"an object ending exactly at it", {{300, 400}}, 700, 700},
      {"the lowest of several, wherever it stands in the list", {{100, 2000}, {900, 300}, {50, 50}}, 700, 2100},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Laid l(Text());
    DOCUMENTSTR* d = l.s->document;
    LAYOUTENTRYSTR& e = l.s->layout[0];
    e.floating = nullptr;
    for (const Floating& f : k.inEntry) {
      OBJECTSTR* o = Obstacle(d, OBJ_PICTURE, 0, 0, f.y, 300, f.height);
      o->next = e.floating;
      e.floating = o;
    }
    LAYOUTSTATESTR* st = txtLayoutState();
    st->cur.y = int64_t{k.y} * 65536 + 32768;
    txtExtendToAnchored(l.s, 0);
    const int64_t want = k.want == k.y ? int64_t{k.y} * 65536 + 32768 : int64_t{k.want} * 65536;
    EXPECT_EQ(st->cur.y, want);
    e.floating = nullptr;
  }
  // The end of the layout takes the objects in: what the store's owner is
  // told of the text's height.
  {
    Laid l(Text());
    LAYOUTENTRYSTR& e = l.s->layout[0];
    OBJECTSTR* o = Obstacle(l.s->document, OBJ_PICTURE, 0, 0, 2000, 300, 700);
    o->next = e.floating;
    e.floating = o;
    LAYOUTSTATESTR* st = txtLayoutState();
    st->entry = 0;
    st->extraAdvance = 0;
    st->cur.y = int64_t{1200} * 65536;
    txtFinishStore(l.s, nullptr);
    EXPECT_EQ(st->cur.y, int64_t{2700} * 65536);
    EXPECT_EQ(l.s->formatState, 1);
    e.floating = nullptr;
  }
  // An entry out of range changes nothing.
  Laid l(Text());
  LAYOUTSTATESTR* st = txtLayoutState();
  st->cur.y = 5;
  txtExtendToAnchored(l.s, l.s->entryCount);
  txtExtendToAnchored(l.s, -1);
  txtExtendToAnchored(nullptr, 0);
  EXPECT_EQ(st->cur.y, 5);
}

}  // namespace
