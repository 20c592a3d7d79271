// Text effects: the legacy table and the shipped effect files, the
// adjustment of envelope entries (against a model of the rules), the
// format strip's changes and summary, creation by the tool, and drawing:
// the bent text inside the frame, the frame alone when no envelope can be
// had, the grey box when the painter refuses.
#include "canvas/effect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "canvas/objhit.h"
#include "canvas/objselect.h"
#include "canvas/objservices.h"
#include "canvas/objtrack.h"
#include "canvas/objtypes.h"
#include "canvas/paint.h"
#include "doc/services.h"
#include "gxmemman/strings.h"
#include "gxwin/gxres.h"
#include "gxwin/gxwin.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "painttest.h"
#include "text/charfmt.h"

extern const GXRESTABLE gxres_kvl;

namespace {

using painttest::Page;
using painttest::kWhite;

// A page of 2400 x 1200 design units drawn one unit a pixel, with the
// built-in test face in the font table.
struct Board : Page {
  int32_t testFont = 0;
  Board() : Page("pages 2400 1200 0\npara : \n", 2400, 1200) {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    view.dc = dc;
    view.toolMode = 5;
    view.currentPage = 0;
    DOCFONTSTR entry{};
    const std::u16string face = u"KV Test Fixed";
    face.copy(entry.face, face.size());
    testFont = txtAddFont(d, &entry);
    EXPECT_GE(testFont, 0);  // the first entry of an empty table
  }
  ~Board() { objSetEffectFolder(nullptr); }
  TEXTEFFECTSTR* Make(const RECT& r) {
    TEXTEFFECTSTR* e = objCreateTextEffect(&view, &r, 0);
    if (!e) return nullptr;
    e->font = static_cast<uint16_t>(testFont);
    e->appearance.outlineWidth = 0;
    e->appearance.shadowFill.kind = 0;
    EXPECT_EQ(objLinkToPage(d, e, nullptr, 0, 0), 1);
    return e;
  }
  int32_t Ink(int32_t l, int32_t t, int32_t r, int32_t b) const {
    int32_t n = 0;
    for (int32_t y = t; y < b; ++y)
      for (int32_t x = l; x < r; ++x)
        if (At(x, y) != kWhite) ++n;
    return n;
  }
  // The topmost inked row within columns [l, r), or -1.
  int32_t TopInk(int32_t l, int32_t r) const {
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = l; x < r; ++x)
        if (At(x, y) != kWhite) return y;
    return -1;
  }
};

TEST(EffectTable, NumbersOutsideTheTableTakeTheLastEntryAndTheShippedFilesHoldEveryId) {
  struct Case {
    int32_t number;
    const char16_t* file;
    uint16_t id;
  } cases[] = {{0, u"angled.fx", 101}, {6, u"special.fx", 404},  {12, u"arched.fx", 306},
               {14, u"angled.fx", 105}, {24, u"botarc.fx", 707}, {33, u"circle.fx", 204},
               {42, u"botarc.fx", 704}, {60, u"botarc.fx", 704}, {-1, u"botarc.fx", 704}};
  for (const Case& c : cases) {
    const EFFECTMAPSTR* e = objEffectMapEntry(c.number);
    EXPECT_EQ(std::u16string(e->file), c.file) << c.number;
    EXPECT_EQ(e->id, c.id) << c.number;
  }
  // Every entry of the table finds its envelope in the program folder.
  GXPOOL* pool = nullptr;  // the general heap
  for (int32_t n = 0; n < OBJ_EFFECT_MAP_COUNT; ++n) {
    int32_t count = 0, id = 0;
    GXENVELOPE* env = objGetLegacyEnvelopes(n, &count, pool, &id);
    ASSERT_NE(env, nullptr) << n;
    EXPECT_GT(count, 0);
    EXPECT_EQ(id, objEffectMapEntry(n)->id);
    vmFree(env);
  }
  // Effect 60 of an older document: the last bottom arc.
  int32_t count = 0, id = 0;
  GXENVELOPE* env = objGetLegacyEnvelopes(60, &count, pool, &id);
  ASSERT_NE(env, nullptr);
  EXPECT_EQ(id, 704);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(gxEnvKind(env[0]), GX_ENV_BEND);
  EXPECT_EQ(gxEnvBend(env[0]), GX_BEND_VALLEY);
  vmFree(env);
  // The store's entry point gives the id as the effect's envelope id.
  uint16_t stored = 0;
  env = objLegacyEffectEnvelopes(60, pool, &count, &stored);
  ASSERT_NE(env, nullptr);
  EXPECT_EQ(stored, 704);
  vmFree(env);
  // Without the files nothing can be had.
  const std::string empty = kvtest::NewTempDir();
  objSetEffectFolder(kvos::ToUtf16(empty).c_str());
  EXPECT_EQ(objGetLegacyEnvelopes(3, &count, pool, &id), nullptr);
  EXPECT_EQ(count, 0);
  objSetEffectFolder(nullptr);
}

// The rules of the adjustment restated: what value an entry of a kind
// gets for a size, mode and default.
int32_t ModelValue(uint8_t kind, int32_t size, int32_t mode, int32_t def) {
  if (kind == 4 || kind == 5) return size ? size : 200;
  if (kind == 3) return (mode == 1 || mode == 2) ? 0 : def;
  return mode == 1 ? def : 0;
}

TEST(EffectEnvelopes, AdjustmentFollowsSizeModeAndAlignment) {
  // The edge cases named for the rules, then random envelopes against the
  // model.
  struct Case {
    uint8_t kind;
    uint16_t size;
    uint8_t mode;
    int32_t def, want;
  } cases[] = {
      {4, 0, 0, 7, 200},  {5, 0, 2, 7, 200},  {4, 300, 1, 7, 300}, {3, 300, 2, 9, 0},  {1, 300, 2, 9, 0},
      {2, 300, 2, 9, 0},  {3, 300, 1, 9, 0},  {1, 300, 1, 9, 9},   {2, 300, 1, -5, -5}, {3, 300, 0, 9, 9},
      {1, 300, 0, 9, 0},
  };
  for (const Case& c : cases) {
    TEXTEFFECTSTR e{};
    e.size = c.size;
    e.mode = c.mode;
    e.alignment = 2;
    GXENVELOPE entry = gxMakeEnvelope(c.kind, 0xF9, 0, 0, 12345, c.def);
    GXEFFECT record{};
    record.envelope = &entry;
    record.envelopeCount = 1;
    EXPECT_EQ(objAdjustEnvelopes(nullptr, &e, &record), 1);
    EXPECT_EQ(gxEnvValue(entry), c.want) << int(c.kind) << " " << c.size << " " << int(c.mode);
    EXPECT_EQ(gxEnvFlags(entry), 0xFA);  // low three bits replaced by the alignment
    EXPECT_EQ(gxEnvDefault(entry), c.def);
  }
  std::mt19937 rng(41);
  for (int round = 0; round < 2000; ++round) {
    TEXTEFFECTSTR e{};
    e.size = static_cast<uint16_t>(rng() % 3 == 0 ? 0 : rng() % 2000);
    e.mode = static_cast<uint8_t>(rng() % 4);
    e.alignment = static_cast<uint8_t>(rng() % 256);
    GXENVELOPE entries[6];
    const int32_t n = 1 + static_cast<int32_t>(rng() % 6);
    for (int32_t i = 0; i < n; ++i)
      entries[i] = gxMakeEnvelope(static_cast<uint8_t>(rng() % 7), static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()),
                                  static_cast<int16_t>(rng()), static_cast<int32_t>(rng()), static_cast<int32_t>(rng()));
    GXENVELOPE before[6];
    std::copy(entries, entries + n, before);
    GXEFFECT record{};
    record.envelope = entries;
    record.envelopeCount = n;
    objAdjustEnvelopes(nullptr, &e, &record);
    for (int32_t i = 0; i < n; ++i) {
      const uint8_t kind = gxEnvKind(before[i]);
      ASSERT_EQ(gxEnvValue(entries[i]), ModelValue(kind, e.size, e.mode, gxEnvDefault(before[i])));
      ASSERT_EQ(gxEnvFlags(entries[i]), (gxEnvFlags(before[i]) & ~7) | (e.alignment & 7));
      // Nothing else of the entry changes.
      for (int k : {1, 2, 3, 4, 7, 8}) ASSERT_EQ(entries[i].values[k], before[i].values[k]);
      ASSERT_EQ(gxEnvKind(entries[i]), kind);
    }
  }
}

TEST(EffectEnvelopes, FirstKindSkipsEmptyEntriesAndCopiesAreTheirOwn) {
  const GXENVELOPE entries[3] = {gxMakeEnvelope(0, 0, 0, 0, 0, 5), gxMakeEnvelope(3, 0, 0, 0, 0, 17),
                                 gxMakeEnvelope(4, 0, 0, 0, 0, 9)};
  int32_t value = -1;
  EXPECT_EQ(objFirstEnvelopeKind(entries, 3, &value), 3);
  EXPECT_EQ(value, 17);
  EXPECT_EQ(objFirstEnvelopeKind(entries, 1, &value), 0);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(objFirstEnvelopeKind(nullptr, 3, &value), 0);

  Board b;
  GXENVELOPE* copy = objCloneEnvelopes(b.d, entries, 3);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, entries);
  EXPECT_EQ(std::memcmp(copy, entries, sizeof(entries)), 0);
  vmFree(copy);
  EXPECT_EQ(objCloneEnvelopes(b.d, entries, 0), nullptr);
}

TEST(EffectCreate, DefaultsFaceAndTheToolsClickSize) {
  Board b;
  const RECT rect{100, 200, 2500, 1400};
  TEXTEFFECTSTR* e = objCreateTextEffect(&b.view, &rect, 0);
  ASSERT_NE(e, nullptr);
  // The box is the rectangle; the content lies inside the margins.
  EXPECT_EQ(e->x, 100);
  EXPECT_EQ(e->y, 200);
  EXPECT_EQ(e->width, 2400);
  EXPECT_EQ(e->height, 1200);
  EXPECT_EQ(e->marginLeft, 120);
  EXPECT_EQ(e->content.width, 2400);
  EXPECT_EQ(e->content.height, 1200);
  EXPECT_EQ(std::u16string(e->text), u"Sample");
  EXPECT_EQ(e->size, 200);
  EXPECT_EQ(e->alignment, 1);
  EXPECT_EQ(e->appearance.textFill.kind, 1);
  EXPECT_EQ(e->appearance.shadowFill.value1, 100);
  EXPECT_EQ(e->appearance.outlineWidth, 8);
  EXPECT_EQ(e->appearance.outlineColour, 7);
  EXPECT_EQ(e->appearance.shadowDx, 30);
  EXPECT_EQ(e->appearance.shadowOpacity, 128);
  EXPECT_EQ(e->backFill.kind, 0);
  // The face went into the font table: bold style.
  ASSERT_GT(e->font, 0);
  const auto* fonts = static_cast<const DOCFONTSTR*>(b.d->fonts.entries);
  EXPECT_EQ(std::u16string(fonts[e->font].face), u"KV Gothic Hv");
  EXPECT_EQ(e->style, 7);
  objFree(b.d, e);

  // The tool: a drag gives its rectangle, a click one inch square from the
  // click point; it is the effect's frame (the properties dialog the tool
  // opens, confirmed as it opened, places the box around it with the
  // margins).
  struct Case {
    RECT drag;
    RECT box;
  } cases[] = {{{300, 100, 1500, 700}, {300, 100, 1500, 700}}, {{400, 250, 400, 250}, {400, 250, 1600, 1450}},
               {{400, 250, 900, 250}, {400, 250, 1600, 1450}}};
  for (const Case& c : cases) {
    DRAGSTATESTR* g = viewDragState();
    g->dragRect[0] = c.drag.left;
    g->dragRect[1] = c.drag.top;
    g->dragRect[2] = c.drag.right;
    g->dragRect[3] = c.drag.bottom;
    g->page = 0;
    b.d->modified = 0;
    ASSERT_EQ(objAddTextEffect(b.d, &b.view), 1);
    OBJECTSTR* o = b.d->pages[0].firstObject;
    ASSERT_NE(o, nullptr);
    ASSERT_EQ(o->type, OBJ_TEXTEFFECT);
    const OBJROTRECT& f = static_cast<TEXTEFFECTSTR*>(o)->content;
    EXPECT_EQ(o->x + f.x, c.box.left);
    EXPECT_EQ(o->y + f.y, c.box.top);
    EXPECT_EQ(o->x + f.x + f.width, c.box.right);
    EXPECT_EQ(o->y + f.y + f.height, c.box.bottom);
    EXPECT_EQ(o->width, f.width + o->marginLeft + o->marginRight);
    EXPECT_EQ(o->page, 0);
    EXPECT_TRUE(o->state & OS_SELECTED);
    EXPECT_EQ(b.d->modified, 1);
  }
}

TEST(EffectCharFormat, SizeReachesOnlyASingleSizeEntryAndTheSummaryFolds) {
  Board b;
  TEXTEFFECTSTR* one = b.Make(RECT{0, 0, 1200, 600});
  TEXTEFFECTSTR* two = b.Make(RECT{0, 600, 1200, 1200});
  ASSERT_TRUE(one && two);
  const GXENVELOPE size = gxMakeEnvelope(4, 0, 0, 0, 0, 0);
  one->envelope = objCloneEnvelopes(b.d, &size, 1);
  one->envelopeCount = 1;
  const GXENVELOPE pair[2] = {gxMakeEnvelope(4, 0, 0, 0, 0, 0), gxMakeEnvelope(1, 0, 1, 40, 0, 0)};
  two->envelope = objCloneEnvelopes(b.d, pair, 2);
  two->envelopeCount = 2;

  CHARFMTSTR change{};
  change.font = INT16_MIN;
  change.color = 255;
  change.size = 480;
  change.attributes = 0x80 | 7;
  change.mixed = CFM_WEIGHT;  // the weight stays, italic is taken
  for (TEXTEFFECTSTR* e : {one, two}) EXPECT_EQ(objApplyCharChangeToEffect(&b.view, e, &change), 1);
  EXPECT_EQ(one->size, 480);
  EXPECT_EQ(two->size, 200);
  EXPECT_EQ(one->style, 7 | 0x80);  // bold from its face, italic from the change
  EXPECT_EQ(one->font, b.testFont);

  change = CHARFMTSTR{};
  change.font = 3;
  change.color = 5;
  change.size = INT16_MIN;
  change.mixed = 0;
  change.attributes = 4;  // normal weight, not italic
  ASSERT_EQ(objApplyCharChangeToEffect(&b.view, two, &change), 1);
  EXPECT_EQ(two->font, 3);
  EXPECT_EQ(two->style, 4);
  const SHADESTR solid{0, 1, 100, 0, 5, 7};
  EXPECT_EQ(std::memcmp(&two->appearance.textFill, &solid, sizeof solid), 0);

  // The summary: the first effect fills it, the second marks what differs.
  CHARFMTSTR s{};
  uint32_t seen = 0;
  ASSERT_EQ(objGetEffectCharFormat(one, &s, &seen), 1);
  EXPECT_EQ(seen, 0x2Fu);
  EXPECT_EQ(s.font, b.testFont);
  EXPECT_EQ(s.size, 480);
  EXPECT_EQ(s.attributes & 0x8F, 0x87);
  ASSERT_EQ(objGetEffectCharFormat(two, &s, &seen), 1);
  EXPECT_EQ(s.font, INT16_MIN);
  EXPECT_EQ(s.color, 255);
  EXPECT_EQ(s.size, 480);  // two entries: its size is not folded
  EXPECT_EQ(s.mixed & (CFM_WEIGHT | CFM_ITALIC), CFM_WEIGHT | CFM_ITALIC);
  // Alone, the two-entry effect leaves the size unseen.
  CHARFMTSTR alone{};
  seen = 0;
  objGetEffectCharFormat(two, &alone, &seen);
  EXPECT_EQ(seen, 0x2Bu);
}

TEST(EffectFields, TheExpansionIsAlwaysTheCallersOwnCopy) {
  Board b;
  const GXCHAR* text = u"Plain words";
  GXCHAR* out = objExpandFields(b.d, nullptr, text, 0);
  ASSERT_NE(out, nullptr);
  EXPECT_NE(out, text);
  EXPECT_EQ(std::u16string(out), u"Plain words");
  vmFree(out);
  EXPECT_EQ(objExpandFields(b.d, nullptr, nullptr, 0), nullptr);
}

TEST(EffectDraw, TextInsideTheFrameFrameAloneWithoutEnvelopeGreyBoxWhenPaintingFails) {
  // The effect: a text box 2000 x 800 at (200, 200), no frame lines.
  auto make = [](Board& b) {
    TEXTEFFECTSTR* e = b.Make(RECT{80, 80, 2320, 1120});
    e->content = OBJROTRECT{120, 120, 2000, 800};
    std::fill(std::begin(e->insets), std::end(e->insets), int16_t{0});
    return e;
  };
  {
    Board b;
    TEXTEFFECTSTR* e = make(b);
    ASSERT_EQ(b.Paint(true), PAINT_DONE);
    const int32_t inside = b.Ink(200, 200, 2200, 1000);
    EXPECT_GT(inside, 20000);
    EXPECT_EQ(b.Ink(0, 0, 2400, 1200) - inside, 0);  // nothing outside the frame
    // A new effect took its envelope from entry 0 of the table.
    EXPECT_EQ(e->envelopeId, 101);
    EXPECT_EQ(e->envelopeCount, 1);
    EXPECT_EQ(e->paintResult, 6);  // the characters drawn
  }
  {
    // Without the effect files the frame is drawn and the page stops.
    Board b;
    TEXTEFFECTSTR* e = make(b);
    e->border.shade = SHADESTR{0, 1, 100, 0, 1, 7};  // a filled frame
    const std::string empty = kvtest::NewTempDir();
    objSetEffectFolder(kvos::ToUtf16(empty).c_str());
    EXPECT_EQ(b.Paint(true), PAINT_FAILED);
    EXPECT_NE(b.At(300, 300), kWhite);  // the frame's fill
    EXPECT_EQ(b.At(300, 300), b.At(2100, 900));
    EXPECT_EQ(e->envelope, nullptr);
  }
  {
    // A font index beyond the table: the painter refuses and the inner box
    // is grey.
    Board b;
    TEXTEFFECTSTR* e = make(b);
    e->font = 999;
    e->insets[0] = 100;
    ASSERT_EQ(b.Paint(true), PAINT_DONE);
    const COLORREF grey = b.At(1200, 600);
    EXPECT_NE(grey, kWhite);
    EXPECT_EQ(grey & 0xFF, (grey >> 8) & 0xFF);
    EXPECT_GT(grey & 0xFF, 0x40u);
    EXPECT_LT(grey & 0xFF, 0xC0u);
    EXPECT_EQ(b.At(250, 600), kWhite);  // the left inset stays clear
  }
}

TEST(EffectDraw, BendsMoveTheInkWhereTheirShapeSays) {
  // An arch puts its middle characters above its end ones, a valley below.
  struct Case {
    uint8_t bend;
    int16_t amount;
    bool middleHigher;
  } cases[] = {{GX_BEND_ARCH, 120, true}, {GX_BEND_VALLEY, 120, false}};
  for (const Case& c : cases) {
    Board b;
    TEXTEFFECTSTR* e = b.Make(RECT{80, 80, 2320, 1120});
    e->content = OBJROTRECT{120, 120, 2000, 800};
    std::fill(std::begin(e->insets), std::end(e->insets), int16_t{0});
    const GXENVELOPE bend = gxMakeEnvelope(GX_ENV_BEND, 1, c.bend, c.amount, 0, 0);
    e->envelope = objCloneEnvelopes(b.d, &bend, 1);
    e->envelopeCount = 1;
    vmFree(e->text);
    e->text = gxCloneString(b.d->pools[0], u"MMMMMMM");
    ASSERT_EQ(b.Paint(true), PAINT_DONE);
    const int32_t middle = b.TopInk(1150, 1250), end = b.TopInk(200, 450);
    ASSERT_GE(middle, 0);
    ASSERT_GE(end, 0);
    if (c.middleHigher)
      EXPECT_LT(middle + 50, end) << int(c.bend);
    else
      EXPECT_GT(middle, end + 50) << int(c.bend);
  }
}

// An arched effect "MMMMMMM" in a text box 2000 x 800 at (200, 200), no
// frame lines, turned by angle about the box's corner.
TEXTEFFECTSTR* Arch(Board& b, int32_t angle) {
  TEXTEFFECTSTR* e = b.Make(RECT{80, 80, 2320, 1120});
  e->content = OBJROTRECT{120, 120, 2000, 800};
  std::fill(std::begin(e->insets), std::end(e->insets), int16_t{0});
  const GXENVELOPE bend = gxMakeEnvelope(GX_ENV_BEND, 1, GX_BEND_ARCH, 120, 0, 0);
  e->envelope = objCloneEnvelopes(b.d, &bend, 1);
  e->envelopeCount = 1;
  vmFree(e->text);
  e->text = gxCloneString(b.d->pools[0], u"MMMMMMM");
  e->rotation = angle;
  return e;
}

// A press on an effect hits its body only on its bent text: every inked
// pixel (to a pixel) is body, the corner of the box the arch leaves clear is
// not; a filled frame, an effect without text and the frame alone (no
// envelope) are hit on the whole box.
TEST(EffectOutline, APressHitsTheBentTextNotTheBoxAroundIt) {
  for (int32_t angle : {0, 1500}) {
    SCOPED_TRACE(angle);
    Board b;
    TEXTEFFECTSTR* e = Arch(b, angle);
    ASSERT_EQ(b.Paint(true), PAINT_DONE);
    int32_t ink = 0, missed = 0;
    for (int32_t y = 0; y < b.height; y += 4)
      for (int32_t x = 0; x < b.width; x += 4) {
        if (b.At(x, y) == kWhite) continue;
        ++ink;
        bool hit = false;
        for (int32_t dy = -1; dy <= 1 && !hit; ++dy)
          for (int32_t dx = -1; dx <= 1 && !hit; ++dx)
            hit = objHitTestRotated(b.d, &b.view, e, x + dx, y + dy, 0) == HIT_BODY;
        missed += !hit;
      }
    EXPECT_GT(ink, 500);
    EXPECT_EQ(missed, 0) << "inked pixels that are not body";
  }
  Board b;
  TEXTEFFECTSTR* e = Arch(b, 0);
  const POINT clear{260, 260};  // inside the box, above the arch's low end
  EXPECT_EQ(objHitTestRotated(b.d, &b.view, e, clear.x, clear.y, 0), HIT_MISS);
  EXPECT_NE(objHitTestRotated(b.d, &b.view, e, 1200, 300, 0), HIT_MISS) << "the arch's top";
  e->border.shade = SHADESTR{0, 1, 100, 0, 1, 7};
  EXPECT_EQ(objHitTestRotated(b.d, &b.view, e, clear.x, clear.y, 0), HIT_BODY) << "a filled frame";
  e->border.shade = SHADESTR{};
  char16_t* text = e->text;
  e->text = gxCloneString(b.d->pools[0], u"");
  EXPECT_EQ(objHitTestRotated(b.d, &b.view, e, clear.x, clear.y, 0), HIT_BODY) << "no text";
  vmFree(e->text);
  e->text = text;
  objDropEffectBounds(b.d, e);
  EXPECT_EQ(objHitTestRotated(b.d, &b.view, e, clear.x, clear.y, 0), HIT_MISS);
  vmFree(e->envelope);
  e->envelope = nullptr;
  e->envelopeCount = 0;
  objSetEffectFolder(kvos::ToUtf16(kvtest::NewTempDir()).c_str());
  objDropEffectBounds(b.d, e);
  EXPECT_EQ(objHitTestRotated(b.d, &b.view, e, clear.x, clear.y, 0), HIT_BODY) << "no envelope: the box";
}

// A convex polygon and a rectangle meet (touching counts) unless the
// shadows on one of the axes (the rectangle's, the polygon's edge normals)
// leave a gap.
bool ConvexMeets(const std::vector<std::pair<double, double>>& q, double l, double t, double r, double btm) {
  const double rx[4] = {l, r, r, l}, ry[4] = {t, t, btm, btm};
  auto gap = [&](double ax, double ay) {
    double lo1 = 1e300, hi1 = -1e300, lo2 = 1e300, hi2 = -1e300;
    for (const auto& p : q) {
      lo1 = std::min(lo1, ax * p.first + ay * p.second);
      hi1 = std::max(hi1, ax * p.first + ay * p.second);
    }
    for (int i = 0; i < 4; ++i) {
      lo2 = std::min(lo2, ax * rx[i] + ay * ry[i]);
      hi2 = std::max(hi2, ax * rx[i] + ay * ry[i]);
    }
    return hi1 < lo2 || hi2 < lo1;
  };
  if (gap(1, 0) || gap(0, 1)) return false;
  for (size_t i = 0; i < q.size(); ++i) {
    const auto& a = q[i];
    const auto& b = q[(i + 1) % q.size()];
    if (gap(-(b.second - a.second), b.first - a.first)) return false;
  }
  return true;
}

// Rubber bands over an effect, against a model: the effect is picked when
// the band touches its rectangle and one of its character cells (as the
// window library lays them into the text box), placed on the page by the
// box's corner, the shadow's offset and the effect's turn. Bands within
// three units of deciding either way are not counted.
TEST(EffectOutline, ARubberBandPicksAnEffectByItsTextAsAModelSays) {
  struct Case {
    const char* what;
    int32_t angle;
    bool shadow;
  } cases[] = {{"straight", 0, false}, {"turned with a shadow", 1500, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Board b;
    TEXTEFFECTSTR* e = Arch(b, c.angle);
    if (c.shadow) {
      e->appearance.shadowFill.kind = 1;
      e->appearance.shadowDx = 90;
      e->appearance.shadowDy = 60;
    }
    // The cells of the text box, from the window library.
    GXEFFECT record{};
    ASSERT_EQ(objFillEffectRecord(b.d, e, &record, nullptr, 0, 0, e), 1);
    HDC screen = gxGetScreenDC();
    gxSetMapMode(screen, GX_MM_TEXT);
    const int32_t n = gxGetEffectBounds(screen, 2000, 800, &record, nullptr, 0, nullptr, 0, nullptr);
    ASSERT_EQ(n, 7);
    std::vector<POINT> points(4 * n);
    std::vector<int32_t> counts(n);
    POINT shadow{};
    ASSERT_EQ(gxGetEffectBounds(screen, 2000, 800, &record, points.data(), 4 * n, counts.data(), n, &shadow), n);
    gxReleaseDC(HWND(), screen);
    vmFree(const_cast<GXCHAR*>(record.text));
    EXPECT_EQ(shadow.x != 0 || shadow.y != 0, c.shadow);
    // On the page.
    const double turn = c.angle / 100.0 * 3.14159265358979 / 180, cs = std::cos(turn), sn = std::sin(turn);
    std::vector<std::vector<std::pair<double, double>>> cells;
    for (int copy = 0; copy < (c.shadow ? 2 : 1); ++copy)
      for (int32_t i = 0; i < n; ++i) {
        std::vector<std::pair<double, double>> q;
        for (int k = 0; k < 4; ++k) {
          const double dx = 200.0 + points[4 * i + k].x + (copy ? shadow.x : 0) - 200;
          const double dy = 200.0 + points[4 * i + k].y + (copy ? shadow.y : 0) - 200;
          q.push_back({200 + dx * cs - dy * sn, 200 + dx * sn + dy * cs});
        }
        cells.push_back(q);
      }
    auto model = [&](double l, double t, double r, double btm) {
      for (const auto& q : cells)
        if (ConvexMeets(q, l, t, r, btm)) return true;
      return false;
    };
    RECT box{};
    objGetRect(e, &box, 0);
    // A fixed seed, then a fresh one each run (a failing fresh seed is
    // added to the fixed ones).
    for (const uint32_t seed : {uint32_t(7 + c.angle), uint32_t(std::random_device{}())}) {
      SCOPED_TRACE(testing::Message() << "seed " << seed);
      std::mt19937 rng(seed);
      auto in = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng); };
      int32_t picked = 0, left = 0;
      for (int32_t round = 0; round < 3000; ++round) {
        const int32_t l = in(-200, 2400), t = in(-200, 1600);
        const RECT band{l, t, l + in(0, 300), t + in(0, 300)};
        bool want = false;
        if (rectsTouch(&box, &band)) {
          const bool sure = model(band.left + 3, band.top + 3, band.right - 3, band.bottom - 3) &&
                            band.right - band.left >= 6 && band.bottom - band.top >= 6;
          const bool maybe = model(band.left - 3, band.top - 3, band.right + 3, band.bottom + 3);
          if (sure != maybe) continue;
          want = sure;
        }
        viewSelectAll(&b.view, 0);
        ASSERT_EQ(viewSelectInRect(&b.view, &band, 0), 1);
        ASSERT_EQ((e->state & OS_SELECTED) != 0, want)
            << "band " << band.left << "," << band.top << "," << band.right << "," << band.bottom;
        (want ? picked : left) += 1;
      }
      EXPECT_GT(picked, 100);
      EXPECT_GT(left, 100);
    }
  }
}

// A rubber band dragged with the pointer tool over an arched effect picks
// it only where the band reaches the bent text: a band that touches the
// effect's box, or holds a corner of it, where the arch leaves the box
// clear picks nothing. Each band's press lies off the text, so that the
// press starts a band rather than a move; the painted ink confirms which
// bands reach the text.
TEST(EffectOutline, ARubberBandOverTheBoxPicksTheEffectOnlyWhereItsTextRuns) {
  struct Case {
    const char* what;
    RECT band;  // press at the first corner, release at the second
    bool picked;
  } cases[] = {
      {"the box's top-left corner, above the arch's low end", {20, 20, 270, 270}, false},
      {"the box's right edge touched from outside", {2390, 400, 2320, 800}, false},
      {"beside the box", {2330, 400, 2390, 800}, false},
      {"across the arch's top", {1100, 120, 1300, 420}, true},
      {"the arch's left end, from below", {210, 1180, 460, 250}, true},
      {"the whole box", {20, 20, 2390, 1180}, true},
  };
  Board b;
  TEXTEFFECTSTR* e = Arch(b, 0);
  ASSERT_EQ(b.Paint(true), PAINT_DONE);
  // The ink of each band (grown by three units for a band that must stay
  // clear, shrunk by three for one that must reach the text), before any
  // band or mark is drawn on the page.
  std::vector<int32_t> ink;
  for (const Case& c : cases) {
    const int32_t l = std::min(c.band.left, c.band.right), r = std::max(c.band.left, c.band.right);
    const int32_t t = std::min(c.band.top, c.band.bottom), btm = std::max(c.band.top, c.band.bottom);
    const int32_t g = c.picked ? -3 : 3;
    ink.push_back(b.Ink(std::max(0, l - g), std::max(0, t - g), std::min(b.width, r + g + 1),
                        std::min(b.height, btm + g + 1)));
  }
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ink[i] > 0, c.picked) << "the fixture: the band's ink";
    viewSelectAll(&b.view, 0);
    ASSERT_EQ(viewPointerDownAt(&b.view, c.band.left, c.band.top, 0, 0), 0);
    ASSERT_EQ(viewDragState()->trackingKind, TRACK_OBJECT);
    ASSERT_EQ(viewTrackState()->kind, DRAG_RUBBER_BAND) << "the press starts a band";
    viewPointerMoveAt(&b.view, c.band.right, c.band.bottom, 0);
    viewPointerUpAt(&b.view, c.band.right, c.band.bottom, 0);
    EXPECT_EQ((e->state & OS_SELECTED) != 0, c.picked);
    EXPECT_EQ(b.view.currentObject == e, c.picked);
    EXPECT_EQ(b.view.selectedCount, c.picked ? 1 : 0);
  }
}

}  // namespace
