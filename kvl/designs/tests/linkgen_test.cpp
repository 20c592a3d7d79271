// Design object links through generation: the user's moves, deletions and
// ungroupings of generated objects are remembered per layout and come back
// when that layout is generated again. Pages and link lists are written as
// short strings: lowercase letters are objects with field numbers 1, 2, ...
// ("a" is 1), "G" a generated group without a field number, "U" a group
// the user made, "A", "B", ... groups with field numbers 100, 101, ...;
// members follow a group in parentheses. A link list prints as
// "name: id id ..." per group, "*" marking a deletion and "+" an edit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include <sstream>
#include <string>
#include <vector>

#include "canvas/objects.h"
#include "canvas/objtypes.h"
#include "designs/designs.h"
#include "doc/document.h"
#include "doc/objtypes.h"
#include "doc/pages.h"
#include "doc/textstore.h"
#include "gxmemman/pool.h"
#include "kvos/utf.h"

namespace {

class Links : public ::testing::Test {
 protected:
  void SetUp() override {
    for (auto& p : doc_.pools) p = vpCreatePool(0, 0, 4096, 1024, 1);
    ASSERT_EQ(mfAddPages(&doc_, 1), 1);
    context_ = MFGENCONTEXTSTR{&doc_, nullptr, nullptr, &live_, &kept_, nullptr, 0, 0, 0, 1};
  }
  void TearDown() override {
    while (OBJECTSTR* o = doc_.pages[0].firstObject) {
      objUnlinkFromPage(&doc_, o);
      objFree(&doc_, o);
    }
    mfFreeLinkList(&live_);
    mfFreeLinkList(&kept_);
    vmFree(doc_.pages);
    for (auto& p : doc_.pools) vpFreePool(p);
  }
  // A fresh page and empty link lists for the next case of a table.
  void Reset() {
    TearDown();
    doc_ = DOCUMENTSTR{};
    SetUp();
  }

  // --- building pages from their strings ---

  OBJECTSTR* Make(char c, int32_t design) {
    const bool group = c >= 'A' && c <= 'Z';
    OBJECTSTR* o = objAllocate(&doc_, group ? OBJ_GROUP : OBJ_RECTANGLE);
    o->design = design;
    o->designFlags = c == 'U' || c == 'x' ? 0 : 1;
    if (!group)
      o->fieldNumber = c == 'x' ? 0 : c - 'a' + 1;
    else if (c != 'G' && c != 'U')
      o->fieldNumber = 100 + c - 'A';
    // Distinct places, so that objects regenerated look like the template.
    o->x = 1000 * (c & 31);
    o->y = 500;
    o->width = 400;
    o->height = 300;
    o->page = 0;
    return o;
  }
  // Appends the objects of `s` (from `i`) after `last` of the page, or
  // into `group` when given; stops at ')'. "!" before an object puts it in
  // another design's cell.
  OBJECTSTR* Parse(const std::string& s, size_t& i, OBJECTSTR* group, OBJECTSTR* last,
                   std::vector<OBJECTSTR*>* made) {
    int32_t design = 0;
    while (i < s.size() && s[i] != ')') {
      const char c = s[i++];
      if (c == ' ') continue;
      if (c == '!') {
        design = 7;
        continue;
      }
      OBJECTSTR* o = Make(c, design);
      design = 0;
      if (group) {
        auto* g = static_cast<GROUPSTR*>(group);
        o->flags |= OF_GROUP_MEMBER;
        o->previous = group;
        if (last)
          last->next = o;
        else
          g->firstMember = o;
        ++g->memberCount;
      } else {
        EXPECT_EQ(objLinkToPage(&doc_, o, last, 0, 0), 1);
      }
      last = o;
      if (made) made->push_back(o);
      if (o->type == OBJ_GROUP && i < s.size() && s[i] == '(') {
        ++i;
        Parse(s, i, o, nullptr, made);
        ++i;  // ')'
      }
    }
    return last;
  }
  // Adds the objects of `s` at the end of the page; the top-level ones are
  // returned in order.
  std::vector<OBJECTSTR*> Append(const std::string& s) {
    OBJECTSTR* last = nullptr;
    for (OBJECTSTR* o = doc_.pages[0].firstObject; o; o = o->next) last = o;
    OBJECTSTR* before = last;
    size_t i = 0;
    Parse(s, i, nullptr, last, nullptr);
    std::vector<OBJECTSTR*> top;
    for (OBJECTSTR* o = before ? before->next : doc_.pages[0].firstObject; o; o = o->next) top.push_back(o);
    return top;
  }

  // --- printing pages and link lists ---

  static char Letter(const OBJECTSTR* o) {
    if (o->type == OBJ_GROUP) {
      if (o->fieldNumber >= 100) return static_cast<char>('A' + o->fieldNumber - 100);
      return (o->designFlags & 1) ? 'G' : 'U';
    }
    return o->fieldNumber == 0 ? 'x' : static_cast<char>('a' + o->fieldNumber - 1);
  }
  static void Print(std::ostringstream& out, const OBJECTSTR* first) {
    for (const OBJECTSTR* o = first; o; o = o->next) {
      if (o != first) out << ' ';
      out << Letter(o);
      if (o->type == OBJ_GROUP) {
        const auto* g = static_cast<const GROUPSTR*>(o);
        out << '(';
        Print(out, g->firstMember);
        out << ')';
        // Members keep their group as back link and the count right.
        int32_t n = 0;
        for (const OBJECTSTR* m = g->firstMember; m; m = m->next, ++n) {
          EXPECT_EQ(m->previous, o);
          EXPECT_TRUE(m->flags & OF_GROUP_MEMBER);
        }
        EXPECT_EQ(n, g->memberCount);
      }
    }
  }
  std::string Page() {
    std::ostringstream out;
    const OBJECTSTR* previous = nullptr;
    for (const OBJECTSTR* o = doc_.pages[0].firstObject; o; previous = o, o = o->next) {
      EXPECT_EQ(o->previous, previous);
      EXPECT_FALSE(o->flags & OF_GROUP_MEMBER);
    }
    Print(out, doc_.pages[0].firstObject);
    return out.str();
  }
  static std::string List(const LINKGROUPSTR* list) {
    std::ostringstream out;
    for (const LINKGROUPSTR* g = list; g; g = g->next) {
      if (g != list) out << " | ";
      out << (g->name ? kvos::ToUtf8(g->name) : std::string("-")) << ':';
      for (const LINKNODESTR* l = g->first; l; l = l->next) {
        out << ' ' << l->id;
        if (l->edited.deleted)
          out << '*';
        else if (l->edited.width || l->edited.height)
          out << '+';
      }
    }
    return out.str();
  }

  OBJECTSTR* Find(char c, OBJECTSTR* first) {
    for (OBJECTSTR* o = first; o; o = o->next) {
      if (Letter(o) == c) return o;
      if (o->type == OBJ_GROUP)
        if (OBJECTSTR* m = Find(c, static_cast<GROUPSTR*>(o)->firstMember)) return m;
    }
    return nullptr;
  }
  OBJECTSTR* Find(char c) { return Find(c, doc_.pages[0].firstObject); }

  // One generation of the template "a G(b c) d" for a layout, in the order
  // design generation calls the link steps.
  void Generate(const char16_t* layout) {
    context_.layoutName = layout;
    mfPrepareLinks(&context_, 0);
    std::vector<OBJECTSTR*> old;
    for (OBJECTSTR* o = doc_.pages[0].firstObject; o; o = o->next)
      if (o->designFlags & 1) old.push_back(o);
    for (OBJECTSTR* o : old) {
      mfLinkOldObject(&context_, o);
      mfRemoveObject(&doc_, o);
    }
    mfCloseLinkGroup(&context_);
    for (OBJECTSTR* o : Append("a G(b c) d")) EXPECT_EQ(mfLinkNewObject(&context_, o), 0);
    EXPECT_EQ(mfFinishLinks(&context_, 0), 1);
  }

  // What the user does between generations: "move a 11", "delete d",
  // "ungroup G", "group a x" (a new user group of an object and a new
  // object of the user's own).
  void Act(const std::string& step) {
    std::istringstream in(step);
    std::string verb, what;
    in >> verb >> what;
    if (verb == "gen") {
      Generate(what == "A" ? u"Classic" : u"Stripe");
    } else if (verb == "move") {
      int32_t dx = 0;
      in >> dx;
      Find(what[0])->x += dx;
    } else if (verb == "delete") {
      mfRemoveObject(&doc_, Find(what[0]));
    } else if (verb == "ungroup") {
      mfDissolveGroup(&doc_, Find(what[0]));
    } else if (verb == "group") {
      // The user groups the object with a new object of their own.
      OBJECTSTR* a = Find(what[0]);
      OBJECTSTR* before = a->previous;
      mfUnlinkObject(&doc_, a);
      OBJECTSTR* group = Make('U', 0);
      EXPECT_EQ(objLinkToPage(&doc_, group, before, 0, 0), 1);
      OBJECTSTR* x = Make('x', 0);
      for (OBJECTSTR* m : {a, x}) {
        m->flags |= OF_GROUP_MEMBER;
        m->previous = group;
      }
      static_cast<GROUPSTR*>(group)->firstMember = a;
      a->next = x;
      static_cast<GROUPSTR*>(group)->memberCount = 2;
    } else {
      ADD_FAILURE() << "unknown step " << step;
    }
  }

  DOCUMENTSTR doc_{};
  LINKGROUPSTR* live_ = nullptr;
  LINKGROUPSTR* kept_ = nullptr;
  MFGENCONTEXTSTR context_{};
};

// The finish step's three passes on pages whose live links carry the
// marks given: dissolving deleted groups, removing deleted objects, and
// replacing groups of at most one member.
TEST_F(Links, FinishPassesShapeThePage) {
  struct Case {
    const char* page;
    const char* deleted;  // letters whose live link carries the deletion mark
    const char* expected;
  };
  const Case cases[] = {
      {"a b c", "b", "a c"},
      {"A(a b) c", "A", "a b c"},
      {"A(a B(b c)) d", "AB", "a b c d"},
      {"A(a b)", "Ab", "a"},
      // Unmarked groups are not entered by the deletions pass.
      {"A(a b)", "b", "A(a b)"},
      {"A(a B(b c))", "Ac", "a B(b c)"},
      // Groups of at most one member, generated or not, at any depth.
      {"A(a) b", "", "a b"},
      {"A() b", "", "b"},
      {"U(a B(b)) c", "", "U(a b) c"},
      {"A(B(C(a)))", "", "a"},
      {"A(B() a)", "", "a"},
      // Objects of other cells are left alone.
      {"!A(a) !b c", "bc", "A(a) b"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.page);
    std::vector<OBJECTSTR*> all;
    size_t i = 0;
    Parse(k.page, i, nullptr, nullptr, &all);
    LINKGROUPSTR* g = mfFindLinkGroup(&doc_, &live_, u"Classic", 1);
    for (OBJECTSTR* o : all) {
      LINKNODESTR* l = mfNewLinkNode(&doc_, o);
      ASSERT_NE(l, nullptr);
      l->edited.deleted = std::string(k.deleted).find(Letter(o)) != std::string::npos ? 1 : 0;
      l->next = g->first;
      g->first = l;
    }
    EXPECT_EQ(mfFinishLinks(&context_, 0), 1);
    EXPECT_EQ(Page(), k.expected);
    Reset();
  }
}

// Whole generations with the user's changes in between: the page after the
// last step, where "a" stands, and the live and remembered link lists.
TEST_F(Links, EditsSurviveRegenerationOfTheirLayout) {
  struct Case {
    std::vector<std::string> steps;
    const char* page;
    int32_t ax;
    const char* live;
    const char* kept;
  };
  const Case cases[] = {
      {{"gen A"}, "a G(b c) d", 1000, "Classic: 4 3 2 -32768 1", ""},
      // Within the 10-unit tolerance the move is no edit and is undone.
      {{"gen A", "move a 10", "gen A"}, "a G(b c) d", 1000, "Classic: 4 3 2 -32768 1", ""},
      {{"gen A", "move a -10", "gen A"}, "a G(b c) d", 1000, "Classic: 4 3 2 -32768 1", ""},
      {{"gen A", "move a 11", "gen A"}, "a G(b c) d", 1011, "Classic: 4 3 2 -32768 1+", "Classic:"},
      // The edit belongs to its layout: another layout generates afresh,
      // and the first layout brings it back.
      {{"gen A", "move a 11", "gen B"}, "a G(b c) d", 1000, "Stripe: 4 3 2 -32768 1", "Classic: 1+"},
      {{"gen A", "move a 11", "gen B", "gen A"}, "a G(b c) d", 1011, "Classic: 4 3 2 -32768 1+", "Classic:"},
      // A deleted object is generated again and removed again.
      {{"gen A", "delete d", "gen A"}, "a G(b c)", 1000, "Classic: 4* 3 2 -32768 1", "Classic:"},
      {{"gen A", "delete d", "gen B"}, "a G(b c) d", 1000, "Stripe: 4 3 2 -32768 1", "Classic: 4*"},
      {{"gen A", "delete d", "gen B", "gen A"}, "a G(b c)", 1000, "Classic: 4* 3 2 -32768 1", "Classic:"},
      // An ungrouped group is dissolved again; its members stay.
      {{"gen A", "ungroup G", "gen A"}, "a b c d", 1000, "Classic: 4 3 2 -32768* 1", "Classic:"},
      {{"gen A", "ungroup G", "gen A", "gen A"}, "a b c d", 1000, "Classic: 4 3 2 -32768* 1", "Classic:"},
      // Ungrouped, and one former member deleted.
      {{"gen A", "ungroup G", "delete c", "gen A"}, "a b d", 1000, "Classic: 4 3* 2 -32768* 1", "Classic:"},
      // A generated object the user grouped with an object of their own
      // is taken out of that group; the group left with one member goes.
      {{"gen A", "group a", "gen A"}, "x a G(b c) d", 1000, "Classic: 4 3 2 -32768 1", ""},
  };
  for (const Case& k : cases) {
    std::string trace;
    for (const std::string& s : k.steps) trace += s + "; ";
    SCOPED_TRACE(trace);
    for (const std::string& s : k.steps) Act(s);
    EXPECT_EQ(Page(), k.page);
    ASSERT_NE(Find('a'), nullptr);
    EXPECT_EQ(Find('a')->x, k.ax);
    EXPECT_EQ(List(live_), k.live);
    EXPECT_EQ(List(kept_), k.kept);
    Reset();
  }
}

// Rebuilding takes generated objects out of the user's groups at any
// depth, keeping their order, and frees the groups left empty.
TEST_F(Links, PrepareReleasesGeneratedMembers) {
  const struct {
    const char* page;
    const char* expected;
  } cases[] = {
      {"U(a x b) c", "U(x) a b c"},
      {"U(a b) c", "a b c"},
      {"U(x U(a U(b))) c", "U(x) a b c"},
      {"U(U(a b)) x", "a b x"},
      // Generated groups are left as they are.
      {"G(a U(b))", "G(a U(b))"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.page);
    Append(k.page);
    EXPECT_EQ(mfPrepareLinks(&context_, 0), 0);
    EXPECT_EQ(Page(), k.expected);
    Reset();
  }
  // Without the rebuild flag nothing is touched.
  Append("U(a)");
  context_.rebuild = 0;
  mfPrepareLinks(&context_, 0);
  EXPECT_EQ(Page(), "U(a)");
}

// Which differences count as an edit: the place and size within 10 units
// do not, any per-type value does, the wrap mode and flags do not.
TEST_F(Links, StateChangedTolerance) {
  struct Case {
    const char* what;
    void (*change)(TEXTFRAMESTR*);
    int32_t changed;
  };
  const Case cases[] = {
      {"x +10", [](TEXTFRAMESTR* f) { f->x += 10; }, 0},
      {"x +11", [](TEXTFRAMESTR* f) { f->x += 11; }, 1},
      {"y -11", [](TEXTFRAMESTR* f) { f->y -= 11; }, 1},
      {"width -10", [](TEXTFRAMESTR* f) { f->width -= 10; }, 0},
      {"height +11", [](TEXTFRAMESTR* f) { f->height += 11; }, 1},
      {"rotation", [](TEXTFRAMESTR* f) { f->rotation += 1; }, 1},
      {"content x", [](TEXTFRAMESTR* f) { f->content.x += 1; }, 1},
      {"inset", [](TEXTFRAMESTR* f) { f->insets[3] += 1; }, 1},
      {"margin", [](TEXTFRAMESTR* f) { f->marginBottom += 1; }, 1},
      {"height mode", [](TEXTFRAMESTR* f) { f->heightMode = 2; }, 1},
      {"limit 3", [](TEXTFRAMESTR* f) { f->attrWords[2] = 13200; }, 1},
      {"attribute word 5 (not kept)", [](TEXTFRAMESTR* f) { f->attrWords[4] = 9; }, 0},
      {"store option", [](TEXTFRAMESTR* f) { f->store->flags |= TS_GAP_UNIT; }, 1},
      {"wrap mode", [](TEXTFRAMESTR* f) { f->flags |= OF_WRAP_OUTLINE; }, 0},
      {"flag 0x8000", [](TEXTFRAMESTR* f) { f->flags |= OF_TYPE_8000; }, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    TEXTSTORESTR store{};
    store.storedValue = 7;
    TEXTFRAMESTR f{};
    f.type = OBJ_TEXTFRAME;
    f.designFlags = 1;
    f.store = &store;
    f.x = 100;
    f.y = 200;
    f.width = 3000;
    f.height = 1000;
    LINKNODESTR link;
    mfInitLinkNode(&link, &f, mfObjectLinkId(&f));
    EXPECT_EQ(link.id, 7);
    k.change(&f);
    EXPECT_EQ(mfLinkStateChanged(&link, &f), k.changed);
  }
}

// Random moves and resizes against a model of the rule: a change counts
// when one of x, y, width and height differs by more than 10 units. A
// state read from a damaged file may lie anywhere in 32 bits; comparing
// with it must not overflow.
TEST_F(Links, StateChangedMatchesTheToleranceRuleForAnyDistance) {
  std::mt19937 random(26);
  std::uniform_int_distribution<int32_t> small(-14, 14);
  for (int32_t round = 0; round < 400; ++round) {
    TEXTSTORESTR store{};
    TEXTFRAMESTR f{};
    f.type = OBJ_TEXTFRAME;
    f.designFlags = 1;
    f.store = &store;
    f.x = 100, f.y = -200, f.width = 3000, f.height = 1000;
    LINKNODESTR link;
    mfInitLinkNode(&link, &f, mfObjectLinkId(&f));
    const int32_t d[4] = {small(random), small(random), small(random), small(random)};
    f.x += d[0], f.y += d[1], f.width += d[2], f.height += d[3];
    const bool changed = std::abs(d[0]) > 10 || std::abs(d[1]) > 10 || std::abs(d[2]) > 10 || std::abs(d[3]) > 10;
    EXPECT_EQ(mfLinkStateChanged(&link, &f), changed ? 1 : 0) << d[0] << " " << d[1] << " " << d[2] << " " << d[3];
  }
  struct Far {
    const char* what;
    int32_t LINKSTATESTR::*field;
    int32_t stored;
  };
  for (const Far& k : {Far{"x at the lowest", &LINKSTATESTR::x, INT32_MIN}, Far{"y at the highest", &LINKSTATESTR::y, INT32_MAX},
                       Far{"width at the lowest", &LINKSTATESTR::width, INT32_MIN},
                       Far{"height at the highest", &LINKSTATESTR::height, INT32_MAX}}) {
    SCOPED_TRACE(k.what);
    TEXTSTORESTR store{};
    TEXTFRAMESTR f{};
    f.type = OBJ_TEXTFRAME;
    f.designFlags = 1;
    f.store = &store;
    f.x = 100, f.y = -200, f.width = 3000, f.height = 1000;
    LINKNODESTR link;
    mfInitLinkNode(&link, &f, mfObjectLinkId(&f));
    link.generated.*k.field = k.stored;
    EXPECT_EQ(mfLinkStateChanged(&link, &f), 1);
  }
}

// The state of each kind of object comes back whole on another object of
// its type; a group's own value is remembered but never written back.
TEST_F(Links, StateTransferByType) {
  TEXTSTORESTR store{};
  store.flags = TS_KIND_FRAME | TS_GAP_UNIT;
  TEXTFRAMESTR f{};
  f.type = OBJ_TEXTFRAME;
  f.store = &store;
  f.flags = OF_TYPE_8000 | 2;
  f.rotation = 4500;
  f.content = OBJROTRECT{10, 20, 300, 400};
  f.insets[0] = -5;
  f.insets[3] = 8;
  f.marginLeft = 60;
  f.marginBottom = -60;
  f.widthMode = 3;
  f.heightMode = 5;
  for (int32_t i = 0; i < 4; ++i) f.attrWords[i] = 1000 * (i + 1);
  LINKSTATESTR s;
  mfCaptureLinkState(&f, &s);
  // The stored order: limits 2, 1, 4, 3.
  EXPECT_EQ(s.values[13], 2000);
  EXPECT_EQ(s.values[14], 1000);
  EXPECT_EQ(s.values[15], 4000);
  EXPECT_EQ(s.values[16], 3000);
  EXPECT_EQ(s.autoSize, 0x0503 | 0x8);
  EXPECT_EQ(s.flags, 0x8002);
  TEXTSTORESTR store2{};
  TEXTFRAMESTR f2{};
  f2.type = OBJ_TEXTFRAME;
  f2.store = &store2;
  mfApplyLinkState(&f2, &s);
  EXPECT_EQ(f2.flags, OF_TYPE_8000 | 2u);
  EXPECT_EQ(f2.rotation, 4500);
  EXPECT_EQ(f2.content.height, 400);
  EXPECT_EQ(f2.insets[0], -5);
  EXPECT_EQ(f2.insets[3], 8);
  EXPECT_EQ(f2.marginLeft, 60);
  EXPECT_EQ(f2.marginBottom, -60);
  EXPECT_EQ(f2.widthMode, 3);
  EXPECT_EQ(f2.heightMode, 5);
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(f2.attrWords[i], 1000 * (i + 1));
  EXPECT_TRUE(store2.flags & TS_GAP_UNIT);

  // Flag 0x8000 is part of the state of frames and effects only.
  SHAPEOBJSTR r{};
  r.type = OBJ_RECTANGLE;
  r.flags = OF_TYPE_8000 | 1;
  mfCaptureLinkState(&r, &s);
  EXPECT_EQ(s.flags, 1);

  GROUPSTR g{};
  g.type = OBJ_GROUP;
  g.valueC = 42;
  g.originX = 7;
  g.originY = 8;
  g.byteA = 1;
  g.byteB = 2;
  g.valueD = 9;
  g.valueE = 10;
  g.marginTop = 3;
  mfCaptureLinkState(&g, &s);
  EXPECT_EQ(s.values[0], 42);
  GROUPSTR g2{};
  g2.type = OBJ_GROUP;
  g2.valueC = 5;
  mfApplyLinkState(&g2, &s);
  EXPECT_EQ(g2.valueC, 5);
  EXPECT_EQ(g2.originX, 7);
  EXPECT_EQ(g2.originY, 8);
  EXPECT_EQ(g2.byteA, 1);
  EXPECT_EQ(g2.byteB, 2);
  EXPECT_EQ(g2.valueD, 9);
  EXPECT_EQ(g2.valueE, 10);
  EXPECT_EQ(g2.marginTop, 3);

  TEXTEFFECTSTR e{};
  e.type = OBJ_TEXTEFFECT;
  e.rotation = 0;
  e.content = OBJROTRECT{-100, -200, -300, -400};
  e.insets[2] = 4;
  e.envelopeId = 0xFFFF;
  e.alpha[1] = 12;
  e.marginRight = 9;
  mfCaptureLinkState(&e, &s);
  EXPECT_EQ(s.values[9], -1);  // 16-bit values are kept sign-extended
  TEXTEFFECTSTR e2{};
  e2.type = OBJ_TEXTEFFECT;
  mfApplyLinkState(&e2, &s);
  EXPECT_EQ(e2.content.x, -100);
  EXPECT_EQ(e2.content.height, -400);
  EXPECT_EQ(e2.insets[2], 4);
  EXPECT_EQ(e2.envelopeId, 0xFFFF);
  EXPECT_EQ(e2.alpha[1], 12);
  EXPECT_EQ(e2.marginRight, 9);

  CIRCTEXTSTR c{};
  c.type = OBJ_CIRCTEXT;
  c.valueA = 77;
  c.settings[2] = -3;
  c.insets[1] = 6;
  c.marginLeft = 2;
  mfCaptureLinkState(&c, &s);
  CIRCTEXTSTR c2{};
  c2.type = OBJ_CIRCTEXT;
  mfApplyLinkState(&c2, &s);
  EXPECT_EQ(c2.valueA, 77);
  EXPECT_EQ(c2.settings[2], -3);
  EXPECT_EQ(c2.insets[1], 6);
  EXPECT_EQ(c2.marginLeft, 2);
}

// Matching a link to an object: exact ids, or any two negative ids when
// loose and the object is as generated; the link then takes the id.
TEST_F(Links, LooseMatchingOfNegativeIds) {
  GROUPSTR g{};
  g.type = OBJ_GROUP;
  g.designFlags = 1;
  g.fieldNumber = -40000;
  LINKGROUPSTR group{};
  LINKNODESTR a{}, b{};
  mfInitLinkNode(&a, &g, -32770);
  mfInitLinkNode(&b, &g, -32768);
  a.next = &b;
  group.first = &a;
  LINKNODESTR* previous = nullptr;
  EXPECT_EQ(mfFindLinkNode(&group, &g, 0, &previous), nullptr);
  EXPECT_EQ(mfFindLinkNode(&group, &g, 1, &previous), &a);
  EXPECT_EQ(previous, nullptr);
  EXPECT_EQ(a.id, -40000);
  // A changed object matches no link loosely.
  a.id = -1;
  g.x += 50;
  EXPECT_EQ(mfFindLinkNode(&group, &g, 1, &previous), nullptr);
  // Exact matching needs the type as well as the id.
  SHAPEOBJSTR r{};
  r.type = OBJ_ELLIPSE;
  r.designFlags = 1;
  r.fieldNumber = -1;
  EXPECT_EQ(mfLinkNodeMatches(&a, &r, 0), 0);
  // Objects without the generated mark have no id.
  g.designFlags = 0;
  EXPECT_EQ(mfObjectLinkId(&g), 0);
}

}  // namespace
