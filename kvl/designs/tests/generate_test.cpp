// Design generation: fitting template objects to the label, clamping the
// row's choice into the design, binding every field kind, what the user
// changed surviving regeneration (links and overrides), and damaged input
// that must leave the page as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "canvas/objects.h"
#include "canvas/objtypes.h"
#include "canvas/paint.h"
#include "data/datares.h"
#include "data/fields.h"
#include "designs/designs.h"
#include "designs/editnote.h"
#include "designs/generate.h"
#include "designs/playlistbind.h"
#include "designs/playlistcols.h"
#include "designs/tests/designtest.h"
#include "doc/designfile.h"
#include "doc/document.h"
#include "doc/objtypes.h"
#include "doc/pages.h"
#include "doc/textstore.h"
#include "doc/view.h"
#include "gxwin/gxres.h"
#include "gxmemman/pool.h"
#include "kvos/utf.h"
#include "stocks/layoutgeom.h"
#include "edit/playlistshow.h"
#include "stocks/stocks.h"
#include "store/tests/sampledoc.h"
#include "store/tests/playlistdoc.h"
#include "store/tests/sampleobjects.h"
#include "text/layout.h"
#include "text/textstore.h"

extern const GXRESTABLE gxres_kvl;

namespace {

constexpr int32_t kInch = 1200;

// ---------------------------------------------------------------------------
// Fitting

TEST(FitToLabel, CoordinatesFollowTheRuleOfTheirType) {
  struct Case {
    const char* what;
    int32_t type, v, label, templ, expected;
  };
  // A template 3 inches wide on a label 4 inches wide.
  const Case cases[] = {
      {"frame edge at 1 in", OBJ_TEXTFRAME, 1 * kInch, 4 * kInch, 3 * kInch, 1600},
      {"frame edge at 3 in", OBJ_TEXTFRAME, 3 * kInch, 4 * kInch, 3 * kInch, 4 * kInch},
      {"frame edge at 4 in: the inch past the template is added", OBJ_TEXTFRAME, 4 * kInch, 4 * kInch, 3 * kInch,
       5 * kInch},
      {"table edge past the template", OBJ_TABLE, 4 * kInch, 4 * kInch, 3 * kInch, 5 * kInch},
      {"barcode edge past the template", OBJ_BARCODE, 4 * kInch, 4 * kInch, 3 * kInch, 5 * kInch},
      {"frame edge left of the template keeps its place", OBJ_TEXTFRAME, -600, 4 * kInch, 3 * kInch, -600},
      {"rectangle edge at 4 in scales whole", OBJ_RECTANGLE, 4 * kInch, 4 * kInch, 3 * kInch, 6400},
      {"ellipse edge at 1 in", OBJ_ELLIPSE, 1 * kInch, 4 * kInch, 3 * kInch, 1600},
      {"text effect edge at 4 in", OBJ_TEXTEFFECT, 4 * kInch, 4 * kInch, 3 * kInch, 6400},
      {"picture shrinks to a smaller label", OBJ_PICTURE, 3 * kInch, 2 * kInch, 3 * kInch, 2 * kInch},
      {"no template extent: nothing scales", OBJ_RECTANGLE, 777, 4 * kInch, 0, 777},
      {"zero-size label", OBJ_TEXTFRAME, 1 * kInch, 0, 3 * kInch, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(mfFitCoordinate(c.type, c.v, c.label, c.templ), c.expected) << c.what;
}

struct Objects {
  sampledoc::Document doc;
  std::vector<OBJECTSTR*> made;
  ~Objects() {
    for (OBJECTSTR* o : made) objFree(&doc.d, o);
  }
  OBJECTSTR* Make(uint8_t type, int32_t x, int32_t y, int32_t w, int32_t h) {
    OBJECTSTR* o = objAllocate(&doc.d, type);
    o->x = x, o->y = y, o->width = w, o->height = h;
    made.push_back(o);
    return o;
  }
};

TEST(FitToLabel, ObjectsAreScaledMovedOntoTheLabelAndCircularTextIsSquared) {
  Objects objects;
  // Template 3 x 3 in, label 4 x 4 in at (10000, 20000).
  const int32_t lx = 10000, ly = 20000;
  auto fit = [&](OBJECTSTR* o) { mfFitObjectToLabel(o, lx, ly, 4 * kInch, 4 * kInch, 3 * kInch, 3 * kInch); };
  OBJECTSTR* frame = objects.Make(OBJ_TEXTFRAME, 1 * kInch, 0, 3 * kInch, 1 * kInch);  // 1 to 4 in
  static_cast<TEXTFRAMESTR*>(frame)->content = OBJROTRECT{0, 0, 3 * kInch, 1 * kInch};
  fit(frame);
  EXPECT_EQ(frame->x, lx + 1600);
  EXPECT_EQ(frame->x + frame->width, lx + 5 * kInch);
  EXPECT_EQ(static_cast<TEXTFRAMESTR*>(frame)->content.width, 5 * kInch - 1600);
  OBJECTSTR* rect = objects.Make(OBJ_RECTANGLE, 1 * kInch, 0, 3 * kInch, 1 * kInch);
  fit(rect);
  EXPECT_EQ(rect->x, lx + 1600);
  EXPECT_EQ(rect->x + rect->width, lx + 6400);
  EXPECT_EQ(rect->y, ly);
  EXPECT_EQ(rect->height, 1600);
  // Circular text in a 2 x 1 in area (template and label alike): 1 x 1 in,
  // centred across.
  OBJECTSTR* circ = objects.Make(OBJ_CIRCTEXT, 0, 0, 2 * kInch, 1 * kInch);
  mfFitObjectToLabel(circ, 0, 0, 3 * kInch, 3 * kInch, 3 * kInch, 3 * kInch);
  EXPECT_EQ(circ->width, 1 * kInch);
  EXPECT_EQ(circ->height, 1 * kInch);
  EXPECT_EQ(circ->x, kInch / 2);
  // An unbound generated picture is not scaled at all: it keeps its size
  // and its place on the label (1.5 in from the label's left edge, not 2).
  OBJECTSTR* art = objects.Make(OBJ_PICTURE, 3 * kInch / 2, 600, 600, 300);
  art->designFlags = 1;
  fit(art);
  EXPECT_EQ(art->x, lx + 3 * kInch / 2);
  EXPECT_EQ(art->y, ly + 600);
  EXPECT_EQ(art->width, 600);
  EXPECT_EQ(art->height, 300);
  // A zero-size label puts everything at its corner.
  OBJECTSTR* zero = objects.Make(OBJ_ELLIPSE, 600, 600, 600, 600);
  mfFitObjectToLabel(zero, lx, ly, 0, 0, 3 * kInch, 3 * kInch);
  EXPECT_EQ(zero->x, lx);
  EXPECT_EQ(zero->width, 0);
}

TEST(FitToLabel, AGroupTakesTheBoundsOfItsFittedMembers) {
  Objects objects;
  auto* group = static_cast<GROUPSTR*>(objects.Make(OBJ_GROUP, 0, 0, 0, 0));
  OBJECTSTR* a = objAllocate(&objects.doc.d, OBJ_RECTANGLE);
  OBJECTSTR* b = objAllocate(&objects.doc.d, OBJ_ELLIPSE);
  a->x = 0, a->y = 0, a->width = 1200, a->height = 1200;
  b->x = 2400, b->y = 1200, b->width = 600, b->height = 600;
  for (OBJECTSTR* m : {a, b}) {
    m->flags = OF_GROUP_MEMBER;
    m->previous = group;
  }
  a->next = b;
  group->firstMember = a;
  group->memberCount = 2;
  mfFitObjectToLabel(group, 100, 100, 6 * kInch, 6 * kInch, 3 * kInch, 3 * kInch);
  EXPECT_EQ(b->x, 100 + 4800);
  EXPECT_EQ(b->width, 1200);
  EXPECT_EQ(group->x, 100);
  EXPECT_EQ(group->y, 100);
  EXPECT_EQ(group->width, 4800 + 1200);
  EXPECT_EQ(group->height, 2400 + 1200);
}

// A line is fitted by its end points: the box around them is widened by
// the pen, and that widening must not scale with the label, or a straight
// line would tilt (the two ends lie half a pen inside the box's corners).
TEST(FitToLabel, ALineIsFittedByItsEndPoints) {
  struct Case {
    const char* what;
    POINT from, to;  // end points in the template
    uint16_t pen;
  };
  const Case cases[] = {
      {"across, thick pen", {600, 600}, {1800, 600}, 120},
      {"down, thick pen", {900, 300}, {900, 2100}, 60},
      {"right to left, rising", {3000, 600}, {600, 2400}, 24},
      {"hairline", {0, 0}, {3600, 3600}, 0},
  };
  // Template 3 x 3 in, label 6 x 4 in at (1000, 2000).
  const int32_t lx = 1000, ly = 2000, lw = 6 * kInch, lh = 4 * kInch, t = 3 * kInch;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Objects objects;
    auto* line = static_cast<LINEOBJSTR*>(objects.Make(OBJ_LINE, 0, 0, 0, 0));
    line->word = c.pen;
    // Placed as the line tool places it.
    const int32_t pen = c.pen;
    line->x = std::min(c.from.x, c.to.x) - pen / 2;
    line->y = std::min(c.from.y, c.to.y) - pen / 2;
    line->width = std::abs(c.to.x - c.from.x) + pen;
    line->height = std::abs(c.to.y - c.from.y) + pen;
    if (c.from.x > c.to.x) line->flags |= OF_TYPE_8000;
    if (c.from.y > c.to.y) line->flags |= OF_TYPE_2000;
    POINT before[2];
    objGetLineEndpoints(line, before);
    ASSERT_EQ(before[0].x, c.from.x);
    ASSERT_EQ(before[1].y, c.to.y);
    mfFitObjectToLabel(line, lx, ly, lw, lh, t, t);
    POINT after[2];
    objGetLineEndpoints(line, after);
    EXPECT_EQ(after[0].x, lx + c.from.x * lw / t);
    EXPECT_EQ(after[0].y, ly + c.from.y * lh / t);
    EXPECT_EQ(after[1].x, lx + c.to.x * lw / t);
    EXPECT_EQ(after[1].y, ly + c.to.y * lh / t);
    EXPECT_EQ(static_cast<LINEOBJSTR*>(line)->word, c.pen) << "the pen keeps its width";
  }
}

// Random rectangles of every kind fitted from random templates to random
// labels, against a model written from the rules: whole scaling for
// pictures, lines, shapes, text effects and circular text; for the other
// kinds only the part up to the template's edge scales; circular text is
// squared about its centre; the label origin is added.
TEST(FitToLabel, RandomRectanglesFollowTheModel) {
  auto whole = [](int64_t v, int64_t l, int64_t t) { return v * l / t; };
  auto partial = [&](int64_t v, int64_t l, int64_t t) {
    const int64_t m = std::min(v, t);
    return m <= 0 ? v : whole(m, l, t) + (v - m);
  };
  const uint8_t types[] = {OBJ_TEXTFRAME, OBJ_TABLE,      OBJ_RECTANGLE, OBJ_ELLIPSE,
                           OBJ_PICTURE,   OBJ_TEXTEFFECT, OBJ_CIRCTEXT,  OBJ_BARCODE};
  std::mt19937 random(26);
  std::uniform_int_distribution<int32_t> pos(-2000, 9000), size(0, 8000), extent(1, 12000), origin(-30000, 30000);
  Objects objects;
  for (int32_t round = 0; round < 600; ++round) {
    const uint8_t type = types[round % std::size(types)];
    const int32_t x = pos(random), y = pos(random), w = size(random), h = size(random);
    const int32_t tw = extent(random), th = extent(random), lw = extent(random), lh = extent(random);
    const int32_t ox = origin(random), oy = origin(random);
    OBJECTSTR* o = objects.Make(type, x, y, w, h);
    if (type == OBJ_PICTURE) o->fieldNumber = 1;  // a bound picture scales
    if (type == OBJ_TEXTFRAME) static_cast<TEXTFRAMESTR*>(o)->content = OBJROTRECT{0, 0, w, h};
    mfFitObjectToLabel(o, ox, oy, lw, lh, tw, th);
    const bool scalesWhole = type != OBJ_TEXTFRAME && type != OBJ_TABLE && type != OBJ_BARCODE;
    auto fit = [&](int64_t v, int64_t l, int64_t t) { return scalesWhole ? whole(v, l, t) : partial(v, l, t); };
    int64_t left = fit(x, lw, tw), right = fit(int64_t{x} + w, lw, tw);
    int64_t top = fit(y, lh, th), bottom = fit(int64_t{y} + h, lh, th);
    if (type == OBJ_CIRCTEXT) {
      const int64_t fw = right - left, fh = bottom - top;
      if (fw > fh) left += (fw - fh) / 2, right = left + fh;
      if (fh > fw) top += (fh - fw) / 2, bottom = top + fw;
    }
    SCOPED_TRACE(::testing::Message() << "type " << int(type) << " rect " << x << "," << y << " " << w << "x" << h
                                      << " template " << tw << "x" << th << " label " << lw << "x" << lh);
    // What a page can hold: the place within the 16-bit range, the size
    // from there up to the fitted far edge, at most the range's top.
    const int64_t ex = std::clamp<int64_t>(left + ox, INT16_MIN, INT16_MAX);
    const int64_t ey = std::clamp<int64_t>(top + oy, INT16_MIN, INT16_MAX);
    EXPECT_EQ(o->x, ex);
    EXPECT_EQ(o->y, ey);
    EXPECT_EQ(o->width, std::clamp<int64_t>(right + ox - ex, 0, INT16_MAX));
    EXPECT_EQ(o->height, std::clamp<int64_t>(bottom + oy - ey, 0, INT16_MAX));
  }
}

// A design whose objects lie far beyond the extent it names (a template of
// 11 x 12 units with a line 3000 units long) fits them to places a page
// record cannot hold; each object is kept within the page's 16-bit range
// instead, or the project could never be saved.
TEST(FitToLabel, ObjectsFarBeyondTheTemplateStayWithinThePage) {
  struct Case {
    const char* what;
    uint8_t type;
    int32_t x, y, w, h;
  };
  const Case cases[] = {
      {"line", OBJ_LINE, 100, 200, 3000, 0},
      {"rectangle", OBJ_RECTANGLE, 100, 200, 3000, 2000},
      {"text frame", OBJ_TEXTFRAME, 100, 200, 3000, 2000},
      {"picture", OBJ_PICTURE, 100, 200, 3000, 2000},
      {"left of the template", OBJ_RECTANGLE, -3000, -2000, 100, 100},
  };
  // A disc label of 117 mm at (6600, 1200).
  const int32_t lx = 6600, ly = 1200, lw = 5528, lh = 5528;
  auto storable = [](const OBJECTSTR* o) {
    return o->x >= INT16_MIN && o->x <= INT16_MAX && o->y >= INT16_MIN && o->y <= INT16_MAX && o->width >= 0 &&
           o->width <= INT16_MAX && o->height >= 0 && o->height <= INT16_MAX;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Objects objects;
    OBJECTSTR* o = objects.Make(c.type, c.x, c.y, c.w, c.h);
    if (c.type == OBJ_PICTURE) o->fieldNumber = 1;
    if (c.type == OBJ_TEXTFRAME) static_cast<TEXTFRAMESTR*>(o)->content = OBJROTRECT{0, 0, c.w, c.h};
    mfFitObjectToLabel(o, lx, ly, lw, lh, 11, 12);
    EXPECT_TRUE(storable(o)) << o->x << "," << o->y << " " << o->width << "x" << o->height;
  }
  // A group of such members: the members and the group's bounds.
  Objects objects;
  auto* group = static_cast<GROUPSTR*>(objects.Make(OBJ_GROUP, 0, 0, 0, 0));
  OBJECTSTR* a = objAllocate(&objects.doc.d, OBJ_RECTANGLE);
  OBJECTSTR* b = objAllocate(&objects.doc.d, OBJ_RECTANGLE);
  a->x = -3000, a->y = -3000, a->width = 10, a->height = 10;
  b->x = 3000, b->y = 3000, b->width = 10, b->height = 10;
  for (OBJECTSTR* m : {a, b}) {
    m->flags = OF_GROUP_MEMBER;
    m->previous = group;
  }
  a->next = b;
  group->firstMember = a;
  group->memberCount = 2;
  mfFitObjectToLabel(group, lx, ly, lw, lh, 11, 12);
  EXPECT_TRUE(storable(a));
  EXPECT_TRUE(storable(b));
  EXPECT_TRUE(storable(group)) << group->x << "," << group->y << " " << group->width << "x" << group->height;
}

// ---------------------------------------------------------------------------
// A project with one disc block and an adaptive design built in memory.

// The design: fields "Title" (plain), "Artist" (plain, second kind),
// "Notes" (formatted text), "Cover" (picture) and "Empty" (formatted text
// of blanks only). Two layouts, "Wide" and "Tall"; each has two accents
// whose front objects are a frame bound to Title, a rectangle, circular
// text bound to Artist, a text effect bound to Notes, a placeholder
// picture bound to Cover and a frame bound to Empty.
class Generation : public ::testing::Test {
 protected:
  void SetUp() override {
    for (auto& p : doc_.pools) p = vpCreatePool(0, 0, 4096, 1024, 1);
    ASSERT_EQ(mfAddPages(&doc_, 1), 1);
    set_ = stkNewLayoutSet(nullptr, &doc_, 0);
    ASSERT_NE(set_, nullptr);
    ASSERT_EQ(stkApplyStockRef(nullptr, set_, designtest::ShippedRef("KV-FF2-A4").c_str(), 0, 0), 1);
    BLOCKSTR* b = Block();
    b->rows = static_cast<LABELDESIGNSTR*>(vpAlloc(doc_.pools[DOCPOOL_MAIN], sizeof(LABELDESIGNSTR)));
    b->designCount = 1;
    mfInitDesignRow(Row());
    const int32_t last = stkDesignPageIndex(set_, 0, 0, 6, 0);
    if (last >= doc_.pageCount) { ASSERT_EQ(mfAddPages(&doc_, last + 1 - doc_.pageCount), 1); }
    view_.layout = 0;
    view_.block = 0;
    view_.design = 0;
    view_.side = 0;
    ASSERT_TRUE(sampledoc::Build(&templ_.d));
    BuildDesign();
    set_->designs[0] = static_cast<MFDESIGNSTR**>(vmAlloc(sizeof(MFDESIGNSTR*) * LAYOUT_MAX_BLOCKS, 1));
    set_->designs[0][0] = &design_;
    RECT label{};
    stkLabelRect(set_, 0, 0, 4, 0, &label, nullptr, 0);
    label_ = label;
  }
  void TearDown() override {
    set_->designs[0][0] = nullptr;
    for (int32_t p = 0; p < doc_.pageCount; ++p)
      while (OBJECTSTR* o = doc_.pages[p].firstObject) {
        objUnlinkFromPage(&doc_, o);
        objFree(&doc_, o);
      }
    mfFreeBlockRows(&doc_, Block());
    stkFreeLayoutSet(set_);
    vmFree(doc_.pages);
    for (OBJECTSTR* o : templateObjects_) objFree(&templ_.d, o);
    for (auto& p : doc_.pools) vpFreePool(p);
  }

  char16_t* Pool(const std::u16string& s) { return sampleobjects::PoolText(&templ_.d, s); }

  OBJECTSTR* Template(uint8_t type, int32_t field, int32_t x, int32_t y, int32_t w, int32_t h) {
    DOCUMENTSTR* t = &templ_.d;
    OBJECTSTR* o = objAllocate(t, type);
    o->x = x, o->y = y, o->width = w, o->height = h;
    o->fieldNumber = field;
    if (type == OBJ_TEXTFRAME) {
      auto* f = static_cast<TEXTFRAMESTR*>(o);
      f->store = sampleobjects::NewStore(t, TS_KIND_FRAME, f);
      f->content = OBJROTRECT{0, 0, w, h};
      f->store->storedValue = field;  // the frame's link id
    } else if (type == OBJ_TEXTEFFECT) {
      static_cast<TEXTEFFECTSTR*>(o)->text = Pool(u"effect");
    } else if (type == OBJ_CIRCTEXT) {
      static_cast<CIRCTEXTSTR*>(o)->text = Pool(u"circle");
    } else if (type == OBJ_PICTURE) {
      auto* p = static_cast<PICTURESTR*>(o);
      p->picture = static_cast<GXPICSTR*>(vpAlloc(t->pools[0], sizeof(GXPICSTR)));
      gxSetPictureName(p->picture, u"placeholder.png", 0, 0, 0);
      o->flags |= 0x0400;
    }
    return o;
  }

  // One chain per layout and accent (front side); the back side is empty.
  OBJECTSTR* Chain(int32_t shift) {
    const int32_t t = 3 * kInch;
    OBJECTSTR* objs[] = {
        Template(OBJ_TEXTFRAME, 1, 600 + shift, 600, 1800, 600),
        Template(OBJ_RECTANGLE, 0, 0, 0, t, t / 2),
        Template(OBJ_CIRCTEXT, 2, 0, 0, t, t),
        Template(OBJ_TEXTEFFECT, 3, 600, 2000, 1200, 400),
        Template(OBJ_PICTURE, 4, 1200, 1200, 600, 600),
        Template(OBJ_TEXTFRAME, 5, 600, 2400, 1800, 300),
    };
    OBJECTSTR* prev = nullptr;
    for (OBJECTSTR* o : objs) {
      if (prev) prev->next = o;
      o->previous = prev;
      prev = o;
      templateObjects_.push_back(o);
    }
    return objs[0];
  }

  void BuildDesign() {
    DOCUMENTSTR* t = &templ_.d;
    fields_.resize(5);
    fields_[0] = MFDESIGNFIELDSTR{MFKIND_PLAIN, 0, Pool(u"Title"), nullptr, nullptr, Pool(u"Happy birthday"), nullptr};
    fields_[1] = MFDESIGNFIELDSTR{MFKIND_PLAIN2, 0, Pool(u"Artist"), nullptr, nullptr, Pool(u"Various"), nullptr};
    fields_[2] = MFDESIGNFIELDSTR{MFKIND_TEXT, 0, Pool(u"Notes"), nullptr, sampledoc::Paragraph(t, u"Liner notes", 0, 0),
                                  nullptr, nullptr};
    fields_[2].text->next = sampledoc::Paragraph(t, u"", 0, 0);
    fields_[2].text->next->previous = fields_[2].text;
    fields_[3] = MFDESIGNFIELDSTR{MFKIND_PICTURE, 0, Pool(u"Cover"), nullptr, nullptr, nullptr, nullptr};
    fields_[4] = MFDESIGNFIELDSTR{MFKIND_TEXT, 0, Pool(u"Empty"), nullptr, sampledoc::Paragraph(t, u" \t ", 0, 0),
                                  nullptr, nullptr};
    design_.templateDoc = t;
    design_.fieldCount = 5;
    design_.slotCount = 2;
    design_.fields = fields_.data();
    design_.values[1] = 3 * kInch;  // the template's extent
    design_.values[2] = 3 * kInch;
    const char16_t* names[2] = {u"Wide", u"Tall"};
    for (int l = 0; l < 2; ++l) {
      for (int a = 0; a < 2; ++a) {
        chains_[l][a][0] = Chain(l * 100 + a * 10);
        chains_[l][a][1] = nullptr;
        accents_[l][a] = MFACCENTSTR{Pool(a ? u"Bold" : u"Plain"), chains_[l][a], nullptr};
      }
      layouts_[l] = MFLAYOUTSTR{};
      layouts_[l].name = Pool(names[l]);
      layouts_[l].accentCount = 2;
      layouts_[l].accents = accents_[l];
    }
    design_.layoutCount = 2;
    design_.layouts = layouts_;
  }

  BLOCKSTR* Block() { return mfBlock(set_, 0, 0); }
  LABELDESIGNSTR* Row() { return &Block()->rows[0]; }
  int32_t FrontPage() { return stkDesignPageIndex(set_, 0, 0, 5, 0); }
  std::vector<OBJECTSTR*> Generated() {
    std::vector<OBJECTSTR*> v;
    for (OBJECTSTR* o = doc_.pages[FrontPage()].firstObject; o; o = o->next)
      if (o->designFlags & 1) v.push_back(o);
    return v;
  }
  OBJECTSTR* OfType(uint8_t type, int32_t field) {
    for (OBJECTSTR* o : Generated())
      if (o->type == type && o->fieldNumber == field) return o;
    return nullptr;
  }
  std::string FrameText(OBJECTSTR* o) {
    std::string s;
    if (!o) return "(no frame)";
    const TEXTSTORESTR* st = static_cast<TEXTFRAMESTR*>(o)->store;
    for (const PARAGRAPHSTR* p = st->first; p; p = p->next) {
      if (p != st->first) s += "|";
      s += kvos::ToUtf8(std::u16string(p->text, p->length));
    }
    return s;
  }
  void SetValue(const char16_t* name, int32_t kind, void* value) {
    for (const MFDESIGNFIELDSTR& f : fields_)
      if (std::u16string(f.name) == name) {
        int32_t index = -1;
        MFFIELDSTR* e = mfFindFieldEntry(&doc_, &f, Row(), &index);
        ASSERT_NE(e, nullptr);
        ASSERT_EQ(e->kind, kind);
        e->value = value;
      }
  }
  // The row's objects made anew (as after a layout change, or with reset
  // as the reset to the design's defaults does).
  int32_t Rebuild(int32_t reset = 0) {
    return reset ? mfRebuildDesignRow(set_, &doc_, &view_, -1, 0, 0, 1) : mfRegenerateDesignRow(set_, &doc_, &view_, -1, 0);
  }
  // A regeneration the block does not ask to rebuild (a font, point size
  // or colour change): the objects are re-bound where they stand.
  int32_t Rebind() { return mfRebuildDesignRow(set_, &doc_, &view_, -1, 0, 0, 0); }

  DOCUMENTSTR doc_{};
  LAYOUTSETSTR* set_ = nullptr;
  VIEWSTR view_{};
  sampledoc::Document templ_;
  MFDESIGNSTR design_{};
  std::vector<MFDESIGNFIELDSTR> fields_;
  OBJECTSTR* chains_[2][2][2] = {};
  MFACCENTSTR accents_[2][2] = {};
  MFLAYOUTSTR layouts_[2] = {};
  std::vector<OBJECTSTR*> templateObjects_;
  RECT label_{};
};

TEST_F(Generation, TheChoiceIsClampedIntoTheDesign) {
  struct Case {
    const char* what;
    MFSELECTIONSTR chosen, expected;
  };
  const Case cases[] = {
      {"in range", {1, 1, 0, 0, 0}, {1, 1, -1, 0, 0}},
      {"layout past the list", {7, 0, 0, 0, 0}, {1, 0, -1, 0, 0}},
      {"negative layout and accent", {-3, -1, 0, 0, 0}, {0, 0, -1, 0, 0}},
      {"accent past the layout's", {0, 9, 0, 0, 0}, {0, 1, -1, 0, 0}},
      {"colour past the layout's (none)", {0, 0, 0, 0, 4}, {0, 0, -1, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Row()->chosen = c.chosen;
    MFCHOICESTR choice{};
    ASSERT_EQ(mfResolveDesignChoice(&doc_, &design_, Row(), &choice, 0), 1);
    EXPECT_EQ(choice.chosen.layout, c.expected.layout);
    EXPECT_EQ(choice.chosen.accent, c.expected.accent);
    EXPECT_EQ(choice.chosen.font, c.expected.font);
    EXPECT_EQ(choice.chosen.colour, c.expected.colour);
    EXPECT_EQ(choice.chains[0], chains_[c.expected.layout][c.expected.accent][0]);
  }
  // Fonts, sizes and colours of a layout that has them.
  MFFONTSTR fonts[2] = {};
  MFPOINTSIZESTR sizes[3] = {};
  MFCOLOURSTR colours[2] = {};
  uint16_t values[2 * 5] = {};
  fonts[0].values = fonts[1].values = values;
  for (auto& size : sizes) size.values = values;
  fonts[1].sizeCount = 3;
  fonts[1].sizes = sizes;
  layouts_[0].fontCount = 2;
  layouts_[0].fonts = fonts;
  layouts_[0].colourCount = 2;
  layouts_[0].colours = colours;
  struct Case2 {
    MFSELECTIONSTR chosen, expected;
  };
  const Case2 more[] = {
      {{0, 0, 5, 9, 9}, {0, 0, 1, 2, 2}},
      // No font chosen: none is taken, nor a size of one.
      {{0, 0, -2, -1, -1}, {0, 0, -2, -1, 0}},
      {{0, 0, 1, 1, 1}, {0, 0, 1, 1, 1}},
  };
  for (const Case2& c : more) {
    Row()->chosen = c.chosen;
    MFCHOICESTR choice{};
    ASSERT_EQ(mfResolveDesignChoice(&doc_, &design_, Row(), &choice, 0), 1);
    EXPECT_EQ(choice.chosen.font, c.expected.font);
    EXPECT_EQ(choice.chosen.size, c.expected.size);
    EXPECT_EQ(choice.chosen.colour, c.expected.colour);
    EXPECT_EQ(choice.font, c.expected.font >= 0 ? &fonts[c.expected.font] : nullptr);
    EXPECT_EQ(choice.charFormats[0] != nullptr, c.expected.font >= 0);
    EXPECT_EQ(choice.pointSizes[0] != nullptr, c.expected.font == 1);
  }
  layouts_[0].fontCount = layouts_[0].colourCount = 0;
  layouts_[0].fonts = nullptr;
  layouts_[0].colours = nullptr;
  // No design or no row: nothing to resolve.
  MFCHOICESTR choice{};
  EXPECT_EQ(mfResolveDesignChoice(&doc_, nullptr, Row(), &choice, 0), 0);
  EXPECT_EQ(mfResolveDesignChoice(&doc_, &design_, nullptr, &choice, 0), 0);
}

TEST_F(Generation, EveryFieldKindIsBoundToTheRowsValueOrItsDefault) {
  // Defaults first: the row has no values yet; every field gets an entry.
  ASSERT_EQ(Rebuild(), 1);
  EXPECT_EQ(Row()->fieldCount, 5);
  ASSERT_NE(OfType(OBJ_TEXTFRAME, 1), nullptr);
  EXPECT_EQ(FrameText(OfType(OBJ_TEXTFRAME, 1)), "Happy birthday|");
  EXPECT_EQ(std::u16string(static_cast<CIRCTEXTSTR*>(OfType(OBJ_CIRCTEXT, 2))->text), u"Various");
  EXPECT_EQ(std::u16string(static_cast<TEXTEFFECTSTR*>(OfType(OBJ_TEXTEFFECT, 3))->text), u"Liner notes");
  // A field of blanks only has no content: its frame is gone.
  EXPECT_EQ(OfType(OBJ_TEXTFRAME, 5), nullptr);
  // The placeholder picture without value or default keeps its own picture.
  ASSERT_NE(OfType(OBJ_PICTURE, 4), nullptr);

  // The row's values: a plain text, a second-kind plain text, a formatted
  // text of two lines and a picture.
  SetValue(u"Title", MFKIND_PLAIN, mfDupText(&doc_, u"Summer Mix"));
  SetValue(u"Artist", MFKIND_PLAIN2, mfDupText(&doc_, u"The Band"));
  PARAGRAPHSTR* notes = sampledoc::Paragraph(&doc_, u"Side A", 0, 0);
  ASSERT_NE(notes, nullptr);
  notes->next = sampledoc::Paragraph(&doc_, u"", 0, 0);
  notes->next->previous = notes;
  // The value's formats must exist in the row's document.
  ASSERT_GT(doc_.paraFormats.count, 0);
  SetValue(u"Notes", MFKIND_TEXT, notes);
  auto* cover = static_cast<PICTURESTR*>(objAllocate(&doc_, OBJ_PICTURE));
  cover->picture = static_cast<GXPICSTR*>(vpAlloc(doc_.pools[0], sizeof(GXPICSTR)));
  gxSetPictureName(cover->picture, u"cover.png", 0, 0, 0);
  cover->width = cover->height = 900;
  SetValue(u"Cover", MFKIND_PICTURE, cover);
  // The old objects would give their texts back to the row: they go
  // first, with their links (else their going reads as the user's
  // deletion), as in a row that was never generated.
  for (OBJECTSTR* o : Generated()) {
    objUnlinkFromPage(&doc_, o);
    objFree(&doc_, o);
  }
  mfClearLinkGroups(Row());
  ASSERT_EQ(Rebuild(), 1);
  EXPECT_EQ(FrameText(OfType(OBJ_TEXTFRAME, 1)), "Summer Mix|");
  EXPECT_EQ(std::u16string(static_cast<CIRCTEXTSTR*>(OfType(OBJ_CIRCTEXT, 2))->text), u"The Band");
  EXPECT_EQ(std::u16string(static_cast<TEXTEFFECTSTR*>(OfType(OBJ_TEXTEFFECT, 3))->text), u"Side A");
  auto* picture = static_cast<PICTURESTR*>(OfType(OBJ_PICTURE, 4));
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(std::u16string(picture->picture->fileName), u"cover.png");
  EXPECT_EQ(picture->flags & 0x0400, 0u) << "the placeholder mark goes";
  // The row keeps its own values (they were copied, not taken).
  EXPECT_EQ(std::u16string(static_cast<char16_t*>(Row()->fields[0].value)), u"Summer Mix");
  EXPECT_EQ(Row()->fields[3].value, cover);
  // Every generated object carries its cell.
  for (OBJECTSTR* o : Generated()) {
    EXPECT_EQ(o->layout, 0);
    EXPECT_EQ(o->block, 0);
    EXPECT_EQ(o->design, 0);
  }
}

// New text of the design's playlist objects (the circular text and the
// text effect, marked) takes the columns of the row's playlist kind and
// the values of its playlist (three tracks "One", "Two", "Three"): with
// the document showing values, or with the row on the document's first
// playlist, the titles, the codes kept as the second text; with the
// document showing codes and the row on another playlist, the codes.
// Objects without the mark keep their field's text, and the document
// keeps showing what it showed.
TEST_F(Generation, NewPlaylistTextTakesTheRowsColumnsAndPlaylist) {
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  ASSERT_EQ(mfLoadPlaylistColumns(), 1);
  const PLAYLISTCOLSTR* table = mfPlaylistColumnTable(PL_KIND_AUDIO);
  ASSERT_NE(table, nullptr);
  ASSERT_NE(table->defaultMask & mfPlaylistColumnBit(12), 0u) << "the default columns show the title";
  for (auto& layout : chains_)
    for (auto& accent : layout)
      for (OBJECTSTR* o = accent[0]; o; o = o->next)
        if (o->type == OBJ_CIRCTEXT || o->type == OBJ_TEXTEFFECT) o->designFlags |= 0x2;
  // The same tracks as the document's playlists 0 and 1.
  playlistdoc::AddPlaylist(&doc_);
  auto* two = static_cast<PLAYLISTSTR*>(vpAlloc(doc_.pools[DOCPOOL_MAIN], 2 * sizeof(PLAYLISTSTR)));
  ASSERT_NE(two, nullptr);
  two[0] = two[1] = doc_.playlists[0];
  doc_.playlists = two;
  doc_.playlistCount = 2;
  int32_t n = 0;
  char16_t* built = mfBuildPlaylistText(&doc_, table->defaultMask, PL_KIND_AUDIO, 1, &n);
  ASSERT_NE(built, nullptr);
  const std::u16string codes(built, static_cast<size_t>(n - 1));
  vmFree(built);

  const struct {
    const char* what;
    int32_t playlist, showValues;
    bool values;
  } cases[] = {
      {"values shown", 1, 1, true},
      {"the first playlist while codes are shown", 0, 0, true},
      {"codes shown", 1, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (OBJECTSTR* o : Generated()) {
      objUnlinkFromPage(&doc_, o);
      objFree(&doc_, o);
    }
    mfClearLinkGroups(Row());
    Row()->playlist = c.playlist;
    doc_.showPlaylistValues = c.showValues;
    ASSERT_EQ(Rebuild(), 1);
    auto* effect = static_cast<TEXTEFFECTSTR*>(OfType(OBJ_TEXTEFFECT, 3));
    auto* circle = static_cast<CIRCTEXTSTR*>(OfType(OBJ_CIRCTEXT, 2));
    ASSERT_NE(effect, nullptr);
    ASSERT_NE(circle, nullptr);
    for (auto [text, second] : {std::pair{effect->text, effect->secondText}, std::pair{circle->text, circle->secondText}}) {
      ASSERT_NE(text, nullptr);
      const std::u16string shown(text);
      if (c.values) {
        for (const char16_t* title : {u"One", u"Two", u"Three"})
          EXPECT_NE(shown.find(title), std::u16string::npos) << kvos::ToUtf8(shown);
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(std::u16string(second), codes);
      } else {
        EXPECT_EQ(shown, codes);
        EXPECT_EQ(second, nullptr);
      }
    }
    EXPECT_EQ(FrameText(OfType(OBJ_TEXTFRAME, 1)), "Happy birthday|");
    EXPECT_EQ(doc_.showPlaylistValues, c.showValues);
  }
}

// A formatted-text field whose default text is one user-information code
// has content only when the user's details give the item it names a
// value: a kept item by its own setting; the two items derived from the
// first (its leading word, and the rest after the blanks that follow)
// by their part of the first item's setting. A full name of two words
// gives the first word and the second.
TEST(UserInformationContent, AUserInformationCodeCountsOnlyWhenItsItemHasAValue) {
  ASSERT_TRUE(gxCfgOpen(u"generate_test_userinfo"));
  int32_t keyCount = 0;
  const char16_t* const* keys = gxLoadStringArray(dataResourceModule(), 2020, &keyCount);
  const int32_t items = mrgUserInfoItemCount();
  ASSERT_GE(items, 2);
  ASSERT_GE(keyCount, 2);
  sampledoc::Document templ;
  ASSERT_TRUE(sampledoc::Build(&templ.d));
  const struct {
    const char* what;
    const char16_t* first;   // item 0's setting (null: none)
    const char16_t* second;  // item 1's setting
    int32_t item;
    bool content;
    const char16_t* value;  // what the item shows when filled
  } cases[] = {
      {"a kept item without a setting", nullptr, nullptr, 1, false, u""},
      {"a kept item set empty", nullptr, u"", 1, false, u""},
      {"a kept item set", nullptr, u"Harbour Street 4", 1, true, u"Harbour Street 4"},
      {"another item set", u"Ann Lee", nullptr, 1, false, u""},
      {"the first word of a full name", u"Ann Lee", nullptr, items, true, u"Ann"},
      {"the rest of a full name", u"Ann   Lee", nullptr, items + 1, true, u"Lee"},
      {"the rest of a one-word name", u"Ann", nullptr, items + 1, false, u""},
      {"the first word without a name", nullptr, u"Harbour Street 4", items, false, u""},
      {"an item past the derived two", u"Ann Lee", u"x", items + 2, false, u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    gxWriteCfgString(u"UserInfo", keys[0], c.first);
    gxWriteCfgString(u"UserInfo", keys[1], c.second);
    GXCHAR element[64];
    const int32_t length = mrgMakeUserInfoElement(element, 64, c.item, 20);
    ASSERT_GT(length, 0);
    PARAGRAPHSTR* text =
        sampledoc::Paragraph(&templ.d, u" " + std::u16string(element, static_cast<size_t>(length)), 0, 0);
    ASSERT_NE(text, nullptr);
    const MFDESIGNFIELDSTR field{MFKIND_TEXT, 0, nullptr, nullptr, text, nullptr, nullptr};
    MFFIELDSTR entry{};
    entry.flags = MFFIELD_SHOWN;
    mfFieldHasContent(&entry, &field);
    EXPECT_EQ((entry.flags & MFFIELD_SHOWN) != 0, c.content);
    if (c.content) {
      GXCHAR value[80];
      mrgUserInfoValue(c.item, value, 80);
      EXPECT_EQ(std::u16string(value), c.value);
    }
    docFreeParagraphChain(&templ.d, text);
  }
  gxCfgClose(0);
}

TEST_F(Generation, TextTypedIntoAFieldFrameSurvivesRegeneration) {
  ASSERT_EQ(Rebuild(), 1);
  TEXTSTORESTR* s = static_cast<TEXTFRAMESTR*>(OfType(OBJ_TEXTFRAME, 1))->store;
  ASSERT_TRUE(docSetParaLength(s->first, 5));
  std::memcpy(s->first->text, u"Typed", 10);
  ASSERT_EQ(Rebuild(), 1);
  EXPECT_EQ(FrameText(OfType(OBJ_TEXTFRAME, 1)), "Typed|");
}

TEST_F(Generation, ObjectsAreFittedToTheLabel) {
  ASSERT_EQ(Rebuild(), 1);
  const int32_t w = label_.right - label_.left, h = label_.bottom - label_.top;
  ASSERT_GT(w, 0);
  OBJECTSTR* rect = OfType(OBJ_RECTANGLE, 0);
  ASSERT_NE(rect, nullptr);
  EXPECT_EQ(rect->x, label_.left);
  EXPECT_EQ(rect->y, label_.top);
  EXPECT_EQ(rect->width, w);
  EXPECT_EQ(rect->height, mfFitCoordinate(OBJ_RECTANGLE, 3 * kInch / 2, h, 3 * kInch));
  OBJECTSTR* circ = OfType(OBJ_CIRCTEXT, 2);
  EXPECT_EQ(circ->width, circ->height);
}

TEST_F(Generation, AMoveOfTenUnitsIsNotRememberedButOneOfElevenIs) {
  struct Case {
    int32_t dx;
    bool kept;
  };
  for (const Case& c : {Case{10, false}, Case{11, true}, Case{-11, true}}) {
    SCOPED_TRACE(c.dx);
    ASSERT_EQ(Rebuild(1), 1);
    // Start from what generation makes: no edit remembered.
    mfClearLinkGroups(Row());
    ASSERT_EQ(Rebuild(1), 1);
    // The link of a field object (unbound objects have none).
    OBJECTSTR* frame = OfType(OBJ_TEXTFRAME, 1);
    ASSERT_NE(frame, nullptr);
    const int32_t generatedX = frame->x;
    frame->x += c.dx;
    ASSERT_EQ(Rebuild(), 1);
    EXPECT_EQ(OfType(OBJ_TEXTFRAME, 1)->x, c.kept ? generatedX + c.dx : generatedX);
  }
}

TEST_F(Generation, SwitchingLayoutsAndBackRestoresAMovedObject) {
  ASSERT_EQ(Rebuild(), 1);
  OBJECTSTR* frame = OfType(OBJ_TEXTFRAME, 1);
  const int32_t movedX = frame->x + 500;
  frame->x = movedX;
  Row()->chosen.layout = 1;
  ASSERT_EQ(Rebuild(), 1);
  EXPECT_EQ(std::u16string(Row()->layoutName), u"Tall");
  EXPECT_NE(OfType(OBJ_TEXTFRAME, 1)->x, movedX);
  Row()->chosen.layout = 0;
  ASSERT_EQ(Rebuild(), 1);
  EXPECT_EQ(OfType(OBJ_TEXTFRAME, 1)->x, movedX);
}

// An old object stashed for a variation being recorded is kept as a copy
// relative to the label, after the ones stashed before it, while the page
// keeps the object itself; with no variation recorded the object (already
// off the page) is freed.
TEST_F(Generation, StashedObjectsAreCopiesRelativeToTheLabelInPageOrder) {
  ASSERT_EQ(Rebuild(), 1);
  Row()->chosen.layout = 1;
  Block()->flags |= 0x0002;
  ASSERT_EQ(mfRebuildDesignRow(set_, &doc_, &view_, -1, 0, 1, 0), 1);
  Block()->flags &= ~0x0002u;
  ASSERT_EQ(Row()->variationCount, 1);
  MFGENCTXSTR c{};
  c.base.document = &doc_;
  c.row = Row();
  c.recordIndex = 0;
  c.labelX = label_.left;
  c.labelY = label_.top;
  const std::vector<OBJECTSTR*> before = Generated();
  ASSERT_GE(before.size(), 2u);
  for (OBJECTSTR* o : before) ASSERT_EQ(mfStashGeneratedObject(&c, &doc_, o), 1);
  EXPECT_EQ(Generated(), before);
  size_t n = 0;
  OBJECTSTR* previous = nullptr;
  for (OBJECTSTR* k = c.stash; k; previous = k, k = k->next, ++n) {
    ASSERT_LT(n, before.size());
    EXPECT_NE(k, before[n]);
    EXPECT_EQ(k->type, before[n]->type);
    EXPECT_EQ(k->x, before[n]->x - label_.left);
    EXPECT_EQ(k->y, before[n]->y - label_.top);
    EXPECT_EQ(k->previous, previous);
  }
  EXPECT_EQ(n, before.size());
  EXPECT_EQ(c.stashTail, previous);
  txtFreeObjectChain(&doc_, c.stash);
  c.recordIndex = -1;
  EXPECT_EQ(mfStashGeneratedObject(&c, &doc_, objAllocate(&doc_, OBJ_RECTANGLE)), 1);  // freed, as ASan checks
}

// A design kept as a variation remembers the size of the label it was
// kept on; brought back onto a label of another size (the stock changed
// meanwhile) its objects are fitted from that size to the label's, as
// template objects are fitted from the template's extent.
TEST_F(Generation, AKeptDesignBroughtBackOntoALabelOfAnotherSizeIsFittedToIt) {
  ASSERT_EQ(Rebuild(), 1);
  const int32_t w = label_.right - label_.left, h = label_.bottom - label_.top;
  // Wide is kept as a variation when the row moves to Tall.
  Row()->chosen.layout = 1;
  Block()->flags |= 0x0002;
  ASSERT_EQ(mfRebuildDesignRow(set_, &doc_, &view_, -1, 0, 1, 0), 1);
  Block()->flags &= ~0x0002u;
  ASSERT_EQ(Row()->variationCount, 1);
  MFVARIATIONSTR& kept = Row()->variations[0];
  ASSERT_EQ(kept.key[0], 0);
  ASSERT_EQ(kept.labelWidth, w);
  // As if it had been kept on a label half as wide and half as high.
  kept.labelWidth = w / 2;
  kept.labelHeight = h / 2;
  Row()->chosen.layout = 0;
  ASSERT_EQ(Rebuild(), 1);
  EXPECT_EQ(Row()->restored, 1);
  // The rectangle (bound to no field, so no link moves it) was kept at the
  // label's full width and half its height (relative to the label).
  OBJECTSTR* rect = OfType(OBJ_RECTANGLE, 0);
  ASSERT_NE(rect, nullptr);
  const int32_t keptHeight = mfFitCoordinate(OBJ_RECTANGLE, 3 * kInch / 2, h, 3 * kInch);
  EXPECT_EQ(rect->x, label_.left);
  EXPECT_EQ(rect->y, label_.top);
  EXPECT_EQ(rect->width, mfFitCoordinate(OBJ_RECTANGLE, w, w, w / 2));
  EXPECT_EQ(rect->height, mfFitCoordinate(OBJ_RECTANGLE, keptHeight, h, h / 2));
}

// What a regeneration does with the objects already on the page: the block
// flags of a layout or accent change, a part switched on and rows being
// inserted, a reset and recording make them anew from the design; anything
// else (a font, size or colour change) re-binds them where they stand. A
// move of 10 units, which a rebuild forgets (link tolerance), shows which
// happened; only a rebuild clears the row's changed-by-the-user mark.
TEST_F(Generation, ABlockThatAsksForItRebuildsOtherwiseObjectsAreReboundInPlace) {
  struct Case {
    const char* what;
    uint32_t blockFlags;
    int32_t reset, record;
    bool keepsMove, keepsEdited;
  };
  const Case cases[] = {
      {"nothing asked", 0, 0, 0, true, true},
      {"font changed", 0x0008, 0, 0, true, true},
      {"point size changed", 0x0010, 0, 0, true, true},
      {"colour changed", 0x0020, 0, 0, true, true},
      {"a part switched off", 0x0080, 0, 0, true, true},
      {"layout changed", 0x0002, 0, 0, false, false},
      {"accent changed", 0x0004, 0, 0, false, false},
      {"a part switched on", 0x0040, 0, 0, false, false},
      {"rows being inserted", 0x4000, 0, 0, false, false},
      {"reset", 0, 1, 0, false, false},
      // Made from the copies just kept: where the user left them.
      {"recorded as a variation", 0, 0, 1, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(Rebuild(1), 1);
    mfClearLinkGroups(Row());
    ASSERT_EQ(Rebuild(1), 1);
    OBJECTSTR* frame = OfType(OBJ_TEXTFRAME, 1);
    ASSERT_NE(frame, nullptr);
    const int32_t generatedX = frame->x;
    frame->x += 10;
    const size_t count = Generated().size();
    Row()->flags |= MFROW_EDITED;
    Block()->flags = c.blockFlags;
    ASSERT_EQ(mfRebuildDesignRow(set_, &doc_, &view_, -1, 0, c.record, c.reset), 1);
    Block()->flags = 0;
    ASSERT_NE(OfType(OBJ_TEXTFRAME, 1), nullptr);
    EXPECT_EQ(OfType(OBJ_TEXTFRAME, 1)->x, c.keepsMove ? generatedX + 10 : generatedX);
    EXPECT_EQ(Generated().size(), count);
    EXPECT_EQ((Row()->flags & MFROW_EDITED) != 0, c.keepsEdited);
    // Kept variations would make the next case's objects.
    while (Row()->variationCount > 0) {
      mfFreeVariation(&doc_, &Row()->variations[Row()->variationCount - 1]);
      --Row()->variationCount;
    }
    vmFree(Row()->variations);
    Row()->variations = nullptr;
  }
}

// Re-bound in place, the objects take the formats of the new point size
// but keep the place and size the user gave them, even when the label's
// fit would now be another. A re-binding that fails leaves the page as it
// was: the same objects, where they were.
TEST_F(Generation, ReboundObjectsTakeTheNewPointSizeAndKeepTheirPlaceOrStayAsTheyWere) {
  // Layout "Wide" with formats: every field in paragraph format 0, font
  // "Serif" in character format 0 at two point sizes, font "Broken" naming
  // a character format the template does not have for the circular text.
  uint16_t styles[2 * 5] = {};
  for (auto& a : accents_[0]) a.styles = styles;
  uint16_t good[2 * 5] = {}, bad[2 * 5] = {};
  bad[1] = 999;
  uint16_t small[2 * 5], large[2 * 5];
  std::fill(std::begin(small), std::end(small), 200);
  std::fill(std::begin(large), std::end(large), 400);
  uint16_t other[2 * 5];
  std::fill(std::begin(other), std::end(other), 300);
  MFPOINTSIZESTR sizes[2] = {{Pool(u"10"), small}, {Pool(u"20"), large}};
  MFPOINTSIZESTR brokenSizes[2] = {{Pool(u"15"), other}, {Pool(u"15"), other}};
  MFFONTSTR fonts[2] = {{Pool(u"Serif"), 0, good, 2, sizes}, {Pool(u"Broken"), 0, bad, 2, brokenSizes}};
  layouts_[0].fontCount = 2;
  layouts_[0].fonts = fonts;
  auto frameSize = [&]() {
    const PARAGRAPHSTR* p = static_cast<TEXTFRAMESTR*>(OfType(OBJ_TEXTFRAME, 1))->store->first;
    const PARAFMTSTR& pf = doc_.paraFormats.entries[p->paraFormat];
    return doc_.charFormats.entries[pf.charFormat].size;
  };

  Row()->chosen = MFSELECTIONSTR{0, 0, 0, 0, 0};
  ASSERT_EQ(Rebuild(), 1);
  EXPECT_EQ(frameSize(), 200);
  OBJECTSTR* frame = OfType(OBJ_TEXTFRAME, 1);
  frame->x += 10;
  frame->width -= 300;
  const int32_t x = frame->x, width = frame->width;
  // The same design made for a smaller template: a rebuild would grow it.
  design_.values[1] = design_.values[2] = 2 * kInch;
  Row()->chosen.size = 1;
  ASSERT_EQ(Rebind(), 1);
  EXPECT_EQ(frameSize(), 400);
  EXPECT_EQ(OfType(OBJ_TEXTFRAME, 1)->x, x);
  EXPECT_EQ(OfType(OBJ_TEXTFRAME, 1)->width, width);
  EXPECT_EQ(Row()->generated.size, 1);

  std::vector<std::pair<OBJECTSTR*, int32_t>> before;
  for (OBJECTSTR* o = doc_.pages[FrontPage()].firstObject; o; o = o->next) before.emplace_back(o, o->x);
  Row()->chosen.font = 1;
  EXPECT_EQ(Rebind(), 0);
  std::vector<std::pair<OBJECTSTR*, int32_t>> after;
  for (OBJECTSTR* o = doc_.pages[FrontPage()].firstObject; o; o = o->next) after.emplace_back(o, o->x);
  EXPECT_EQ(after, before);
  EXPECT_EQ(frameSize(), 400);
  EXPECT_EQ(Row()->generated.font, 0);
  layouts_[0].fontCount = 0;
  layouts_[0].fonts = nullptr;
  for (auto& a : accents_[0]) a.styles = nullptr;
}

TEST_F(Generation, AUsersFillSurvivesALabelSizeChange) {
  ASSERT_EQ(Rebuild(), 1);
  auto frame = [&]() { return static_cast<TEXTFRAMESTR*>(OfType(OBJ_TEXTFRAME, 1)); };
  ASSERT_NE(frame(), nullptr);
  frame()->border.shade = SHADESTR{0, 1, 100, 0, 3, 0};
  ASSERT_EQ(Rebuild(), 1);
  EXPECT_EQ(frame()->border.shade.color1, 3);
  const int32_t before = frame()->width;
  // The same design made for a smaller template: the label's objects grow.
  design_.values[1] = design_.values[2] = 2 * kInch;
  ASSERT_EQ(Rebuild(), 1);
  EXPECT_GT(frame()->width, before);
  EXPECT_EQ(frame()->border.shade.color1, 3);
  EXPECT_EQ(frame()->border.shade.kind, 1);
  // An unbound object keeps no override: its fill is the template's again.
  auto* rect = static_cast<SHAPEOBJSTR*>(OfType(OBJ_RECTANGLE, 0));
  rect->fill = SHADESTR{0, 1, 100, 0, 3, 0};
  ASSERT_EQ(Rebuild(), 1);
  EXPECT_EQ(static_cast<SHAPEOBJSTR*>(OfType(OBJ_RECTANGLE, 0))->fill.kind, 0);
}

TEST_F(Generation, BadInputGeneratesWhatItCanOrLeavesThePageAsItWas) {
  ASSERT_EQ(Rebuild(), 1);
  auto snapshot = [&]() {
    std::vector<std::pair<OBJECTSTR*, int32_t>> v;
    for (OBJECTSTR* o = doc_.pages[FrontPage()].firstObject; o; o = o->next) v.emplace_back(o, o->x);
    return v;
  };
  const auto before = snapshot();
  // A row past the block's rows, a block without a design, no layout set.
  EXPECT_EQ(mfRebuildDesignRow(set_, &doc_, &view_, -1, 5, 0, 0), 0);
  EXPECT_EQ(mfRebuildDesignRow(set_, &doc_, &view_, 3, 0, 0, 0), 0);
  EXPECT_EQ(mfRebuildDesignRow(nullptr, &doc_, &view_, -1, 0, 0, 0), 0);
  set_->designs[0][0] = nullptr;
  EXPECT_EQ(Rebuild(), 0);
  set_->designs[0][0] = &design_;
  EXPECT_EQ(snapshot(), before);
  // A picture bound past the design's fields has no value to show: it is
  // generated as the template has it, and so is the rest of the side.
  OBJECTSTR* odd = Template(OBJ_PICTURE, 9, 0, 0, 100, 100);
  templateObjects_.push_back(odd);
  OBJECTSTR* chain = chains_[0][0][0];
  odd->next = chain->next;
  chain->next = odd;
  EXPECT_EQ(Rebuild(), 1);
  EXPECT_NE(OfType(OBJ_PICTURE, 9), nullptr);
  EXPECT_NE(OfType(OBJ_TEXTFRAME, 1), nullptr);
  EXPECT_NE(OfType(OBJ_PICTURE, 4), nullptr);
  chain->next = odd->next;
  odd->next = nullptr;
  // A frame bound past the fields is generated unbound; a design without
  // slots, lists or fields generates its objects as they are.
  OBJECTSTR* loose = Template(OBJ_TEXTFRAME, 42, 0, 0, 100, 100);
  templateObjects_.push_back(loose);
  loose->next = chain->next;
  chain->next = loose;
  EXPECT_EQ(Rebuild(), 1);
  EXPECT_NE(OfType(OBJ_TEXTFRAME, 42), nullptr);
  chain->next = loose->next;
  loose->next = nullptr;
  // Without field definitions every object is generated as the template
  // has it, the bound picture too.
  design_.fieldCount = 0;
  EXPECT_EQ(Rebuild(), 1);
  EXPECT_NE(OfType(OBJ_PICTURE, 4), nullptr);
  design_.fieldCount = 5;
  // A design whose accents hold no object chains and whose layouts have
  // no accents generates nothing and removes what was generated.
  for (auto& layout : layouts_) layout.accentCount = 0;
  EXPECT_EQ(Rebuild(), 1);
  EXPECT_TRUE(Generated().empty());
  for (auto& layout : layouts_) layout.accentCount = 2;
  // Binding raised the playlist update nesting only while it ran: every
  // generation above left it where it was (a count left raised would stop
  // playlist values from laying out their texts for good).
  EXPECT_EQ(plNestUpdate(), 1);
  EXPECT_EQ(plUnnestUpdate(), 0);
}


// A stock whose label has no size (a damaged or hand-made stock): the
// design is generated onto a point; nothing ends up with a negative size
// and the text frames are laid out without hanging.
TEST_F(Generation, ALabelOfNoSizeIsGeneratedOntoItsCorner) {
  BLOCKDEFSTR* def = stkBlockDef(set_, 0, 0);
  ASSERT_NE(def, nullptr);
  for (LABELPARTSTR& g : def->geometry) g.width = g.height = 0;
  RECT label{};
  stkLabelRect(set_, 0, 0, 4, 0, &label, nullptr, 0);
  ASSERT_EQ(label.right, label.left);
  ASSERT_EQ(Rebuild(), 1);
  ASSERT_FALSE(Generated().empty());
  for (OBJECTSTR* o : Generated()) {
    EXPECT_GE(o->width, 0) << int(o->type);
    EXPECT_GE(o->height, 0) << int(o->type);
  }
  EXPECT_EQ(Rebind(), 1);
}

TEST_F(Generation, AnEditThatChangesAGeneratedObjectMarksItsRow) {
  ASSERT_EQ(Rebuild(), 1);
  doc_.documentKind = DOCKIND_LABEL;
  doc_.layoutSet = set_;
  view_.document = &doc_;
  struct Case {
    const char* what;
    uint8_t type;
    int32_t field;
    void (*edit)(OBJECTSTR*);
    bool marks;
  };
  const Case cases[] = {
      {"nothing changed", OBJ_TEXTFRAME, 1, [](OBJECTSTR*) {}, false},
      {"selected only", OBJ_TEXTFRAME, 1, [](OBJECTSTR* o) { o->state ^= OS_SELECTED; }, false},
      {"moved", OBJ_TEXTFRAME, 1, [](OBJECTSTR* o) { o->x += 1; }, true},
      {"rectangle filled", OBJ_RECTANGLE, 0, [](OBJECTSTR* o) { static_cast<SHAPEOBJSTR*>(o)->fill.kind = 1; }, true},
      {"effect's text replaced", OBJ_TEXTEFFECT, 3,
       [](OBJECTSTR* o) { static_cast<TEXTEFFECTSTR*>(o)->text[0] = u'X'; }, false},
      {"circle resized", OBJ_CIRCTEXT, 2, [](OBJECTSTR* o) { o->width -= 5; }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Row()->flags &= static_cast<uint16_t>(~MFROW_EDITED);
    OBJECTSTR* o = OfType(c.type, c.field);
    ASSERT_NE(o, nullptr);
    ASSERT_EQ(mfNoteObjectEditBefore(&view_, o), 1);
    c.edit(o);
    EXPECT_EQ(mfNoteObjectEditAfter(&view_, o), 1);
    EXPECT_EQ((Row()->flags & MFROW_EDITED) != 0, c.marks);
    EXPECT_EQ(mfNotedEditCount(), 0);
  }
  // An object generation did not make is not noted; nor are the objects of
  // other documents (answered 1, nothing noted).
  OBJECTSTR* own = objAllocate(&doc_, OBJ_RECTANGLE);
  EXPECT_EQ(mfNoteObjectEditBefore(&view_, own), 0);
  EXPECT_EQ(mfNoteObjectEditAfter(&view_, own), 0);
  objFree(&doc_, own);
  doc_.documentKind = DOCKIND_DEFAULT;
  EXPECT_EQ(mfNoteObjectEditBefore(&view_, OfType(OBJ_TEXTFRAME, 1)), 1);
  EXPECT_EQ(mfNotedEditCount(), 0);
}


// A picture that fits its field's frame takes its size from the picture it
// shows: when it fills the frame across or down (the frame its field entry
// keeps), a new size is not the user's edit. Any other change is.
TEST_F(Generation, AFittedPictureFillingItsFrameMayTakeANewSize) {
  ASSERT_EQ(Rebuild(), 1);
  doc_.documentKind = DOCKIND_LABEL;
  doc_.layoutSet = set_;
  view_.document = &doc_;
  auto* picture = static_cast<PICTURESTR*>(OfType(OBJ_PICTURE, 4));
  ASSERT_NE(picture, nullptr);
  int32_t index = -1;
  MFFIELDSTR* entry = mfFindFieldEntry(nullptr, &fields_[3], Row(), &index);
  ASSERT_NE(entry, nullptr);
  const int32_t innerWidth = picture->width - picture->insets[0] - picture->insets[2];
  const int32_t innerHeight = picture->height - picture->insets[1] - picture->insets[3];
  // The edit: the picture's height or its width changes (as a picture of
  // other proportions fitted again gives it), or it moves.
  enum Edit { kTaller, kWider, kMoved };
  struct Case {
    const char* what;
    bool fits;
    int32_t frameWidth, frameHeight;
    Edit edit;
    bool marks;
  };
  const Case cases[] = {
      {"fills its frame across, taller", true, innerWidth, innerHeight + 500, kTaller, false},
      {"fills its frame down, wider", true, innerWidth + 500, innerHeight, kWider, false},
      {"fills its frame, moved", true, innerWidth, innerHeight, kMoved, true},
      {"smaller than its frame, taller", true, innerWidth + 500, innerHeight + 500, kTaller, true},
      {"not fitted, taller", false, innerWidth, innerHeight, kTaller, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Row()->flags &= static_cast<uint16_t>(~MFROW_EDITED);
    picture->flags = c.fits ? (picture->flags | 0x8000u) : (picture->flags & ~0x8000u);
    entry->frameWidth = c.frameWidth;
    entry->frameHeight = c.frameHeight;
    int32_t w = -1, h = -1;
    ASSERT_EQ(mfObjectFieldState(&doc_, picture, &w, &h), 1);
    EXPECT_EQ(w, c.frameWidth);
    EXPECT_EQ(h, c.frameHeight);
    const OBJECTSTR kept = *picture;
    const int32_t keptWidth = picture->pictureWidth, keptHeight = picture->pictureHeight;
    ASSERT_EQ(mfNoteObjectEditBefore(&view_, picture), 1);
    switch (c.edit) {
      case kTaller: picture->height += 40, picture->pictureHeight += 40; break;
      case kWider: picture->width += 40, picture->pictureWidth += 40; break;
      case kMoved: picture->x += 40; break;
    }
    EXPECT_EQ(mfNoteObjectEditAfter(&view_, picture), 1);
    EXPECT_EQ((Row()->flags & MFROW_EDITED) != 0, c.marks);
    picture->x = kept.x, picture->width = kept.width, picture->height = kept.height;
    picture->pictureWidth = keptWidth, picture->pictureHeight = keptHeight;
  }
  // Objects that are no generated field objects have no field state.
  int32_t w = -1, h = -1;
  EXPECT_EQ(mfObjectFieldState(&doc_, OfType(OBJ_RECTANGLE, 0), &w, &h), 0);
  EXPECT_EQ(w, 0);
  doc_.documentKind = DOCKIND_DEFAULT;
  EXPECT_EQ(mfObjectFieldState(&doc_, picture, &w, &h), 0);
}

TEST_F(Generation, SamplesOfMarkedFieldsMoveIntoTheFieldDefinitions) {
  DOCUMENTSTR* t = &templ_.d;
  // "Title" marked: its two frames (one in a group) hold the sample; the
  // circular text bound to "Artist" gives its text; "Cover" has only a
  // picture.
  fields_[0].plainText = nullptr;
  fields_[0].flags |= MFDF_FIXED;
  fields_[1].plainText = nullptr;
  fields_[1].flags |= MFDF_FIXED;
  fields_[3].flags |= MFDF_FIXED;
  auto* first = static_cast<TEXTFRAMESTR*>(chains_[0][0][0]);
  PARAGRAPHSTR* sample = sampledoc::Paragraph(t, u"Sample title", 0, 0);
  sample->next = first->store->first;
  first->store->first->previous = sample;
  first->store->first = sample;
  auto* group = static_cast<GROUPSTR*>(objAllocate(t, OBJ_GROUP));
  OBJECTSTR* member = Template(OBJ_TEXTFRAME, 1, 0, 0, 600, 300);
  member->flags = OF_GROUP_MEMBER;
  member->previous = group;
  group->firstMember = member;
  group->memberCount = 1;
  templateObjects_.push_back(group);
  OBJECTSTR* last = chains_[1][1][0];
  while (last->next) last = last->next;
  last->next = group;
  auto* circ = static_cast<CIRCTEXTSTR*>(chains_[0][0][0]->next->next);
  ASSERT_EQ(circ->fieldNumber, 2);
  circ->text = Pool(u"Sample artist");

  EXPECT_EQ(mfTakeFieldSamples(&design_), 1);
  for (const MFDESIGNFIELDSTR& f : fields_) EXPECT_EQ(f.flags & MFDF_FIXED, 0u);
  // The marked fields remember that their text was the design's own.
  for (int i : {0, 1, 3}) EXPECT_NE(fields_[i].flags & MFDF_SAMPLE_TAKEN, 0u) << i;
  EXPECT_EQ(fields_[2].flags & MFDF_SAMPLE_TAKEN, 0u);
  ASSERT_NE(fields_[0].text, nullptr);
  EXPECT_EQ(std::u16string(fields_[0].text->text, fields_[0].text->length), u"Sample title");
  ASSERT_NE(fields_[1].plainText, nullptr);
  EXPECT_EQ(std::u16string(fields_[1].plainText), u"Sample artist");
  EXPECT_EQ(fields_[3].picture, nullptr);
  // Every frame of the field is an empty placeholder now, the grouped one too.
  for (OBJECTSTR* frame : {chains_[0][0][0], chains_[1][0][0], member}) {
    const TEXTSTORESTR* s = static_cast<TEXTFRAMESTR*>(frame)->store;
    ASSERT_NE(s->first, nullptr);
    EXPECT_EQ(s->first->length, 0);
  }
  // Taken once: a second call changes nothing.
  PARAGRAPHSTR* kept = fields_[0].text;
  EXPECT_EQ(mfTakeFieldSamples(&design_), 1);
  EXPECT_EQ(fields_[0].text, kept);
  last->next = nullptr;
  docFreeParagraphChain(t, fields_[0].text);
  fields_[0].text = nullptr;
}


TEST_F(Generation, ATextTypedIntoOneFieldOfAGroupReachesTheOthers) {
  struct Case {
    const char16_t* front;
    const char16_t* spine;
    const char* spineShows;
  };
  // Fields "X:Front" (the frame) and "X:Spine" (the circular text), both
  // plain texts: the group is the name before the colon.
  const Case cases[] = {
      {u"Title:Front", u"Title:Spine", "Typed"},
      {u"Title:Front", u"Cover:Spine", "Various"},
      {u"Title", u"Subtitle", "Various"},  // no colon: no group
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(kvos::ToUtf8(c.spine));
    mfFreeDesignRow(&doc_, Row());
    mfInitDesignRow(Row());
    for (OBJECTSTR* o : Generated()) {
      objUnlinkFromPage(&doc_, o);
      objFree(&doc_, o);
    }
    fields_[0].name = Pool(c.front);
    fields_[1].name = Pool(c.spine);
    fields_[1].kind = MFKIND_PLAIN;
    ASSERT_EQ(Rebuild(), 1);
    TEXTSTORESTR* s = static_cast<TEXTFRAMESTR*>(OfType(OBJ_TEXTFRAME, 1))->store;
    ASSERT_TRUE(docSetParaLength(s->first, 5));
    std::memcpy(s->first->text, u"Typed", 10);
    ASSERT_EQ(Rebuild(), 1);
    EXPECT_EQ(FrameText(OfType(OBJ_TEXTFRAME, 1)), "Typed|");
    EXPECT_EQ(kvos::ToUtf8(static_cast<CIRCTEXTSTR*>(OfType(OBJ_CIRCTEXT, 2))->text), c.spineShows);
  }
}


// A title typed into one label reaches the other labels of the project
// that showed the same title or the design's own; a label with a title of
// its own keeps it, and one undo gives every row back what it had.
TEST_F(Generation, ATitleTypedIntoOneRowReachesTheRowsThatSharedItAndUndoGivesThemBack) {
  doc_.documentKind = DOCKIND_LABEL;
  doc_.layoutSet = set_;
  view_.document = &doc_;
  ASSERT_EQ(set_->document, &doc_);
  ASSERT_EQ(mfSetDefaultRows(&doc_, Block(), 3), 1);
  const int32_t last = stkDesignPageIndex(set_, 0, 2, 6, 0);
  if (last >= doc_.pageCount) ASSERT_EQ(mfAddPages(&doc_, last + 1 - doc_.pageCount), 1);
  auto row = [&](int32_t k) { return &Block()->rows[k]; };
  auto frame = [&](int32_t k, int32_t field) -> OBJECTSTR* {
    for (OBJECTSTR* o = doc_.pages[stkDesignPageIndex(set_, 0, k, 5, 0)].firstObject; o; o = o->next)
      if (o->design == k && o->type == OBJ_TEXTFRAME && o->fieldNumber == field && (o->designFlags & 1)) return o;
    return nullptr;
  };
  auto value = [&](int32_t k, int32_t field) {
    const MFFIELDSTR* e = mfFindFieldEntry(nullptr, &fields_[field], row(k), nullptr);
    return e && e->value ? kvos::ToUtf8(static_cast<const char16_t*>(e->value)) : std::string("(default)");
  };
  // Row 2 was given a title of its own.
  int32_t index = -1;
  mfFindFieldEntry(&doc_, &fields_[0], row(2), &index)->value = Pool(u"Own title");
  for (int32_t k = 0; k < 3; ++k) ASSERT_EQ(mfRegenerateDesignRow(set_, &doc_, &view_, -1, k), 1) << k;
  ASSERT_NE(frame(0, 1), nullptr);
  TEXTSTORESTR* s = static_cast<TEXTFRAMESTR*>(frame(0, 1))->store;
  ASSERT_TRUE(docSetParaLength(s->first, 5));
  std::memcpy(s->first->text, u"Typed", 10);
  // While the frame is still being typed into nothing is handed on.
  view_.editStore = static_cast<TEXTFRAMESTR*>(frame(0, 1))->store;
  EXPECT_EQ(mfHandOnTypedFields(&view_), 0);
  EXPECT_EQ(FrameText(frame(1, 1)), "Happy birthday|");
  view_.editStore = nullptr;
  GXUNDOENTRY* before = gxGetNextUndo(nullptr);
  ASSERT_EQ(mfHandOnTypedFields(&view_), 1);
  EXPECT_EQ(value(0, 0), "Typed");
  EXPECT_EQ(value(1, 0), "Typed");
  EXPECT_EQ(FrameText(frame(1, 1)), "Typed|");
  EXPECT_EQ(value(2, 0), "Own title");
  EXPECT_EQ(FrameText(frame(2, 1)), "Own title|");
  // Handed on once: asking again changes nothing and records no step.
  GXUNDOENTRY* step = gxGetNextUndo(nullptr);
  ASSERT_NE(step, before);
  EXPECT_EQ(mfHandOnTypedFields(&view_), 0);
  EXPECT_EQ(gxGetNextUndo(nullptr), step);

  ASSERT_NE(gxUndo(nullptr), 0);
  EXPECT_EQ(value(0, 0), "(default)");
  EXPECT_EQ(value(1, 0), "(default)");
  EXPECT_EQ(FrameText(frame(1, 1)), "Happy birthday|");
  EXPECT_EQ(value(2, 0), "Own title");
  // Redone: the typed title is back on row 1.
  ASSERT_NE(gxUndo(nullptr), 0);
  EXPECT_EQ(FrameText(frame(1, 1)), "Typed|");
  mfDropHandOnSteps(&doc_);
  EXPECT_EQ(gxGetNextUndo(nullptr), before);
}


// Opening a document generates the rows that need it: a row with no
// generated object, or one whose objects were made with other choices. A
// row generated with its own choices is left alone (what the user did to
// its objects stays), and a block without a design has nothing to make.
TEST_F(Generation, RowsWithoutGeneratedObjectsOrWithOtherChoicesAreGeneratedOnOpening) {
  EXPECT_EQ(mfRowNeedsGenerating(set_, &doc_, 0, 0, 0), 1) << "never generated";
  EXPECT_EQ(mfGenerateStaleRows(set_, &doc_, &view_), 0);
  ASSERT_FALSE(Generated().empty());
  EXPECT_EQ(mfRowNeedsGenerating(set_, &doc_, 0, 0, 0), 0) << "generated with its own choices";
  // The user moves the frame; opening again keeps it where it was put.
  OBJECTSTR* frame = OfType(OBJ_TEXTFRAME, 1);
  ASSERT_NE(frame, nullptr);
  frame->x += 500;
  const int32_t movedTo = frame->x;
  EXPECT_EQ(mfGenerateStaleRows(set_, &doc_, &view_), 0);
  ASSERT_EQ(OfType(OBJ_TEXTFRAME, 1), frame);
  EXPECT_EQ(frame->x, movedTo);
  // A saved choice the design resolved to another index: made again. One
  // that the design brings to the same entry (an index past its lists, a
  // font of -1 read back from the file as 0xFFFF) is the same choice.
  MFFONTSTR fonts[2] = {};
  MFPOINTSIZESTR sizes[2] = {};
  MFCOLOURSTR colours[2] = {};
  fonts[0].sizeCount = 2;
  fonts[0].sizes = sizes;
  layouts_[0].fontCount = 2;
  layouts_[0].fonts = fonts;
  layouts_[0].colourCount = 2;
  layouts_[0].colours = colours;
  struct Case {
    const char* what;
    MFSELECTIONSTR generated;
    int32_t stale;
  } cases[] = {
      {"layout", {1, 0, 0, 0, 0}, 1},
      {"accent", {0, 1, 0, 0, 0}, 1},
      {"font", {0, 0, 1, 0, 0}, 1},
      {"size", {0, 0, 0, 1, 0}, 1},
      {"colour", {0, 0, 0, 0, 1}, 1},
      {"accent past the layout's accents", {0, 9, 0, 0, 0}, 1},
      {"font 0xFFFF, brought to the last font", {0, 0, 0xFFFF, 0, 0}, 1},
      {"the chosen set itself", {0, 0, 0, 0, 0}, 0},
      {"a negative size, brought to the first", {0, 0, 0, -1, 0}, 0},
      {"a colour past the layout's, brought to the last", {0, 0, 0, 0, 5}, 1},
  };
  Row()->chosen = MFSELECTIONSTR{0, 0, 0, 0, 0};
  for (const Case& c : cases) {
    Row()->generated = c.generated;
    EXPECT_EQ(mfRowNeedsGenerating(set_, &doc_, 0, 0, 0), c.stale) << c.what;
  }
  // Without fonts in the layout every font index is the same choice.
  layouts_[0].fontCount = layouts_[0].colourCount = 0;
  layouts_[0].fonts = nullptr;
  layouts_[0].colours = nullptr;
  Row()->generated = MFSELECTIONSTR{0, 0, 0xFFFF, 0, 0};
  EXPECT_EQ(mfRowNeedsGenerating(set_, &doc_, 0, 0, 0), 0) << "font 0xFFFF without fonts";
  Row()->generated = Row()->chosen;
  // The view keeps its cell.
  view_.design = 0;
  view_.block = 0;
  Row()->generated = MFSELECTIONSTR{1, 0, 0, 0, 0};
  EXPECT_EQ(mfGenerateStaleRows(set_, &doc_, &view_), 0);
  EXPECT_EQ(mfRowNeedsGenerating(set_, &doc_, 0, 0, 0), 0);
  EXPECT_EQ(view_.block, 0);
  // Without a design, out of range, or without a view: nothing to do.
  set_->designs[0][0] = nullptr;
  EXPECT_EQ(mfRowNeedsGenerating(set_, &doc_, 0, 0, 0), 0);
  set_->designs[0][0] = &design_;
  EXPECT_EQ(mfRowNeedsGenerating(set_, &doc_, 0, 0, 1), 0);
  EXPECT_EQ(mfRowNeedsGenerating(set_, &doc_, 3, 0, 0), 0);
  EXPECT_EQ(mfRowNeedsGenerating(nullptr, &doc_, 0, 0, 0), 0);
  EXPECT_EQ(mfGenerateStaleRows(set_, &doc_, nullptr), -1);
}


// A cell's objects are formatted again after generation: only the cell's,
// and the document's flags come back as they were.
TEST_F(Generation, ReformattingACellFormatsItsObjectsOnly) {
  ASSERT_EQ(Rebuild(), 1);
  view_.document = &doc_;
  OBJECTSTR* frame = OfType(OBJ_TEXTFRAME, 1);
  ASSERT_NE(frame, nullptr);
  TEXTSTORESTR* s = static_cast<TEXTFRAMESTR*>(frame)->store;
  OBJECTSTR* first = doc_.pages[FrontPage()].firstObject;
  for (const uint16_t flags : {uint16_t{0}, uint16_t{0x0800}}) {
    doc_.flags = flags;
    txtInvalidateFrom(s, nullptr, 1);
    ASSERT_GT(s->formatState, 2);
    EXPECT_EQ(mfReformatCellObjects(&view_, first, 0, 0, 1, 1), 1);
    EXPECT_GT(s->formatState, 2) << "another design's cell";
    EXPECT_EQ(mfReformatCellObjects(&view_, first, 0, 0, 0, 1), 1);
    EXPECT_LE(s->formatState, 2) << "its own cell";
    EXPECT_NE(s->first->runCount, 0);
    EXPECT_EQ(doc_.flags, flags);
  }
  EXPECT_EQ(mfReformatCellObjects(nullptr, first, -1, -1, -1, 0), 0);
  view_.document = nullptr;
}

}  // namespace
