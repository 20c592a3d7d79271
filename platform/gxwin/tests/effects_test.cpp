// Text-effect envelopes in streams: the round trip, and damaged or cut
// input refused. Effect files: entries found by id in current and older
// files, every count and offset checked against the bytes present. The
// painter: the text inside its box, bent by its envelope, refused without
// one.
#include "gxwin/effects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "gxmemman/pool.h"
#include "gxmemman/stream.h"
#include "kvos/utf.h"
#include "kvtest.h"

namespace {

GXENVELOPE* ReadFrom(const std::string& bytes, int32_t count) {
  GXFILE s = gxOpenMem(bytes.data(), static_cast<uint32_t>(bytes.size()));
  if (!s) return nullptr;
  GXENVELOPE* e = gxReadEffectEnvelopes(s, count, nullptr);
  gxClose(s);
  return e;
}

TEST(Effects, EnvelopesRoundTripAndDamagedInputIsRefused) {
  const GXENVELOPE written[2] = {{{1, -2, 3, -4, 5, -6, 7, -8, 32767}}, {{-32768, 0, 0, 0, 0, 0, 0, 0, 9}}};
  const std::string path = kvtest::NewTempDir() + "/env.bin";
  GXFILE out = gxOpen(kvos::ToUtf16(path).c_str(), "wb");
  ASSERT_NE(out, nullptr);
  ASSERT_EQ(gxWriteEffectEnvelopes(out, written, 2), 1);
  gxClose(out);
  const std::string bytes = kvtest::ReadFile(path);
  ASSERT_EQ(bytes.size(), 2u + 2 * 18);

  GXENVELOPE* back = ReadFrom(bytes, 2);
  ASSERT_NE(back, nullptr);
  for (int i = 0; i < 2; ++i)
    for (int k = 0; k < 9; ++k) EXPECT_EQ(back[i].values[k], written[i].values[k]) << i << " " << k;
  vmFree(back);

  std::string otherSize = bytes;
  otherSize[0] = 20;
  struct Case {
    const char* what;
    std::string bytes;
    int32_t count;
  } cases[] = {
      {"entry size not 18", otherSize, 2},
      {"cut inside the second entry", bytes.substr(0, bytes.size() - 1), 2},
      {"more entries than the stream holds", bytes, 3},
      {"no entries", bytes, 0},
      {"a count whose size does not fit 32 bits", bytes, 238609295},  // 18 * count wraps to 14
  };
  for (const Case& c : cases) {
    GXENVELOPE* e = ReadFrom(c.bytes, c.count);
    EXPECT_EQ(e, nullptr) << c.what;
    vmFree(e);
  }
}

// Bytes of an effect file built field by field.
struct FileBytes {
  std::string b;
  FileBytes& u8(uint8_t v) { b.push_back(static_cast<char>(v)); return *this; }
  FileBytes& u16(uint16_t v) { return u8(v & 0xFF).u8(v >> 8); }
  FileBytes& u32(uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
  FileBytes& text16(const std::u16string& t) {
    for (int i = 0; i < 80; ++i) u16(i < int(t.size()) ? t[i] : 0);
    return *this;
  }
  FileBytes& text8(const std::string& t) {
    for (int i = 0; i < 80; ++i) u8(i < int(t.size()) ? uint8_t(t[i]) : 0);
    return *this;
  }
  // kind, flags, bend, 0, amount, 0, 0, value, default
  FileBytes& entry(uint8_t kind, uint8_t bend, int16_t amount, int32_t def) {
    return u8(kind).u8(1).u8(bend).u8(0).u16(uint16_t(amount)).u16(0).u16(0).u32(0).u32(uint32_t(def));
  }
};

// Two envelopes: id 701 (one entry) and id 702 (two entries).
std::string CurrentFile() {
  FileBytes f;
  f.u32(0x3158464B).u32(1).u32(2).text16(u"Bottom arc").text16(u"Arcs");
  const uint32_t data = 12 + 320 + 2 * 172;
  f.text16(u"").u32(701).u32(data).u32(1);
  f.text16(u"Deep").u32(702).u32(data + 18).u32(2);
  f.entry(1, 2, 100, 10).entry(1, 2, 200, 10).entry(4, 0, 0, 0);
  return f.b;
}

TEST(EffectFiles, EntriesAreFoundByIdInCurrentAndOlderFiles) {
  const std::string current = CurrentFile();
  ASSERT_EQ(current.size(), 12u + 320 + 2 * 172 + 3 * 18);
  int32_t count = -1;
  GXENVELOPE* e = gxGetEffectEnvelopesMem(current.data(), uint32_t(current.size()), 702, &count, nullptr);
  ASSERT_NE(e, nullptr);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(gxEnvKind(e[0]), 1);
  EXPECT_EQ(gxEnvFlags(e[0]), 1);
  EXPECT_EQ(gxEnvBend(e[0]), GX_BEND_VALLEY);
  EXPECT_EQ(gxEnvAmount(e[0]), 200);
  EXPECT_EQ(gxEnvDefault(e[0]), 10);
  EXPECT_EQ(gxEnvKind(e[1]), GX_ENV_SIZE);
  vmFree(e);

  // The header and names, then each entry in turn.
  GXFILE s = gxOpenMem(current.data(), uint32_t(current.size()));
  GXFILE_EFFECT_HEADER h{};
  GXFILE_EFFECT_STRINGS names{};
  ASSERT_EQ(gxReadEffectHeader(s, &h, &names), 1);
  EXPECT_EQ(h.entryCount, 2);
  EXPECT_EQ(std::u16string(names.displayName), u"Bottom arc");
  EXPECT_EQ(std::u16string(names.sortName), u"Arcs");
  GXFILE_EFFECT_ENTRY entry{};
  ASSERT_EQ(gxReadEffectEntry(s, &h, &entry), 1);
  EXPECT_EQ(entry.id, 701);
  EXPECT_EQ(entry.name[0], 0);
  ASSERT_EQ(gxReadEffectEntry(s, &h, &entry), 1);
  EXPECT_EQ(std::u16string(entry.name), u"Deep");
  gxClose(s);

  // An older file: 8-bit names in 92-byte entries.
  FileBytes older;
  older.u32(0x31415926).u32(0).u32(1).text16(u"Old").text16(u"Old");
  older.text8("Arch").u32(301).u32(12 + 320 + 92).u32(1).entry(1, 1, 60, 0);
  e = gxGetEffectEnvelopesMem(older.b.data(), uint32_t(older.b.size()), 301, &count, nullptr);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(gxEnvAmount(e[0]), 60);
  vmFree(e);
  s = gxOpenMem(older.b.data(), uint32_t(older.b.size()));
  ASSERT_EQ(gxReadEffectHeader(s, &h, nullptr), 1);
  ASSERT_EQ(gxReadEffectEntry(s, &h, &entry), 1);
  EXPECT_EQ(std::u16string(entry.name), u"Arch");
  gxClose(s);

  // From a file on disk, and a file that is not there.
  const std::string path = kvtest::NewTempDir() + "/arcs.fx";
  ASSERT_TRUE(kvtest::WriteFile(path, current));
  e = gxGetEffectEnvelopes(kvos::ToUtf16(path).c_str(), 701, &count, nullptr);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(count, 1);
  vmFree(e);
  EXPECT_EQ(gxGetEffectEnvelopes(kvos::ToUtf16(path + "x").c_str(), 701, &count, nullptr), nullptr);
  EXPECT_EQ(count, 0);
}

TEST(EffectFiles, CountsAndOffsetsOutsideTheBytesAreRefused) {
  const std::string good = CurrentFile();
  auto with32 = [&](size_t at, uint32_t v) {
    std::string b = good;
    for (int i = 0; i < 4; ++i) b[at + i] = char((v >> (8 * i)) & 0xFF);
    return b;
  };
  const size_t first = 12 + 320, second = first + 172;
  struct Case {
    const char* what;
    std::string bytes;
    int32_t id;
  } cases[] = {
      {"no such id", good, 703},
      {"cut inside the last envelope", good.substr(0, good.size() - 1), 702},
      {"cut inside the header", good.substr(0, 11), 701},
      {"cut inside the names", good.substr(0, 200), 701},
      {"cut inside the entry table", good.substr(0, second + 10), 701},
      {"more entries than the bytes hold", with32(8, 3), 701},
      {"a negative entry count", with32(8, 0xFFFFFFFF), 701},
      {"a huge entry count", with32(8, 0x7FFFFFFF), 701},
      {"an offset beyond the end", with32(first + 164, uint32_t(good.size())), 701},
      {"a negative offset", with32(first + 164, 0xFFFFFFF0), 701},
      {"a count of no entries", with32(first + 168, 0), 701},
      {"a negative count", with32(first + 168, 0x80000000), 701},
      {"a count beyond the bytes", with32(second + 168, 3), 702},
      {"a count above the limit", with32(second + 168, 256), 702},
  };
  for (const Case& c : cases) {
    int32_t count = -1;
    GXENVELOPE* e = gxGetEffectEnvelopesMem(c.bytes.data(), uint32_t(c.bytes.size()), c.id, &count, nullptr);
    EXPECT_EQ(e, nullptr) << c.what;
    EXPECT_EQ(count, 0) << c.what;
    vmFree(e);
  }
}

// The painter on a white image of 1200 x 600 pixels, one logical unit a
// pixel, with the built-in test face.
struct Canvas {
  HDC dc = gxGetDIBDC(1200, 600);
  HBRUSH black = gxCreateSolidBrush(0);
  GXENVELOPE env[1];
  GXEFFECT e{};
  Canvas(uint8_t bend, int16_t amount, const char16_t* text) {
    gxSetDCLogPixels(dc, 1200, 1200);
    RECT all{0, 0, 1200, 600};
    HBRUSH white = gxCreateSolidBrush(0xFFFFFF);
    gxFillRect(dc, &all, white);
    gxDeleteBrush(white);
    env[0] = gxMakeEnvelope(GX_ENV_BEND, 1, bend, amount, 0, 0);
    e.font = u"KV Test Fixed";
    e.text = text;
    e.style = 4;
    e.envelope = env;
    e.envelopeCount = 1;
    e.textFill = black;
    e.textAlpha = e.backAlpha = 255;
  }
  ~Canvas() {
    gxDeleteBrush(black);
    gxDeleteDC(dc);
  }
  bool Ink(int32_t x, int32_t y) const { return (gxGetPixel(dc, x, y) & 0xFF) < 0x80; }
  int32_t Count(int32_t l, int32_t t, int32_t r, int32_t b) const {
    int32_t n = 0;
    for (int32_t y = t; y < b; ++y)
      for (int32_t x = l; x < r; ++x) n += Ink(x, y);
    return n;
  }
  int32_t Top(int32_t l, int32_t r) const {
    for (int32_t y = 0; y < 600; ++y)
      for (int32_t x = l; x < r; ++x)
        if (Ink(x, y)) return y;
    return -1;
  }
};

TEST(EffectPaint, TheTextFitsItsBoxAndFollowsItsBend) {
  // Flat, arched, valley, angled, perspective and wave: ink only inside
  // the box; the shapes show in where the ink lies.
  const uint8_t bends[] = {GX_BEND_FLAT, GX_BEND_ARCH, GX_BEND_VALLEY, GX_BEND_ANGLED, GX_BEND_PERSPECTIVE,
                           GX_BEND_CIRCLE, GX_BEND_BUTTON, GX_BEND_WAVE};
  for (uint8_t bend : bends) {
    Canvas c(bend, bend == GX_BEND_PERSPECTIVE ? 50 : bend == GX_BEND_WAVE ? 40 : 90, u"MMMMMMMM");
    ASSERT_EQ(gxPaintEffect(c.dc, 100, 100, 1000, 400, &c.e), 1) << int(bend);
    EXPECT_EQ(c.e.result, 8);
    const int32_t inside = c.Count(100, 100, 1100, 500);
    EXPECT_GT(inside, 10000) << int(bend);
    EXPECT_EQ(c.Count(0, 0, 1200, 600), inside) << "ink outside the box, bend " << int(bend);
  }
  // An arch's middle stands above its ends, a valley's below; angled text
  // rises to the right; perspective text is shorter at its right end.
  Canvas arch(GX_BEND_ARCH, 120, u"MMMMMMM"), valley(GX_BEND_VALLEY, 120, u"MMMMMMM"),
      angled(GX_BEND_ANGLED, 20, u"MMMMMMM"), perspective(GX_BEND_PERSPECTIVE, 60, u"MMMMMMM");
  for (Canvas* c : {&arch, &valley, &angled, &perspective}) ASSERT_EQ(gxPaintEffect(c->dc, 100, 100, 1000, 400, &c->e), 1);
  EXPECT_LT(arch.Top(560, 640) + 40, arch.Top(100, 300));
  EXPECT_GT(valley.Top(560, 640), valley.Top(100, 300) + 40);
  EXPECT_LT(angled.Top(900, 1100) + 40, angled.Top(100, 300));
  const int32_t leftInk = perspective.Count(100, 100, 600, 500), rightInk = perspective.Count(600, 100, 1100, 500);
  EXPECT_GT(leftInk, rightInk * 3 / 2);

  // A size entry: the text at that height, not fitted to the box.
  Canvas sized(GX_BEND_FLAT, 0, u"MMMM");
  const GXENVELOPE entries[2] = {gxMakeEnvelope(GX_ENV_BEND, 1, GX_BEND_FLAT, 0, 0, 0),
                                 gxMakeEnvelope(GX_ENV_SIZE, 1, 0, 0, 100, 0)};
  sized.e.envelope = const_cast<GXENVELOPE*>(entries);
  sized.e.envelopeCount = 2;
  ASSERT_EQ(gxPaintEffect(sized.dc, 100, 100, 1000, 400, &sized.e), 1);
  const int32_t top = sized.Top(100, 1100);
  EXPECT_GE(top, 100 + (400 - 100) / 2 - 2);
  EXPECT_LT(sized.Count(100, 100, 1100, 500), 4 * 100 * 100);
}

// The glyphs take the colour of the effect's fill brush, whatever the
// context's text colour is: an effect has no runs whose colour the fill
// could follow (a fill that took the text colour printed every effect in
// black).
TEST(EffectPaint, TheGlyphsTakeTheFillBrushsColour) {
  const COLORREF fills[] = {0x0000FF, 0x00C000, 0x00FFFF};
  for (const COLORREF fill : fills) {
    for (const COLORREF text : {COLORREF{0}, COLORREF{0xFF0000}}) {
      SCOPED_TRACE(testing::Message() << std::hex << "fill 0x" << fill << ", text colour 0x" << text);
      Canvas c(GX_BEND_FLAT, 0, u"MMMM");
      HBRUSH brush = gxCreateSolidBrush(fill);
      c.e.textFill = brush;
      gxSetTextColor(c.dc, text);
      ASSERT_EQ(gxPaintEffect(c.dc, 100, 100, 1000, 400, &c.e), 1);
      int32_t filled = 0, other = 0;
      for (int32_t y = 100; y < 500; ++y)
        for (int32_t x = 100; x < 1100; ++x) {
          const COLORREF p = gxGetPixel(c.dc, x, y);
          if (p == fill) ++filled;
          else if (p != 0xFFFFFF) ++other;
        }
      EXPECT_GT(filled, 10000);
      // Only the edges of the boxes of ink blend with the paper.
      EXPECT_LT(other, filled / 20);
      gxDeleteBrush(brush);
    }
  }
}

TEST(EffectPaint, RecordsItCannotPaintAreRefusedAndDrawNothing) {
  struct Case {
    const char* what;
    void (*spoil)(GXEFFECT&, int32_t& w);
  } cases[] = {
      {"no envelope", [](GXEFFECT& e, int32_t&) { e.envelope = nullptr; }},
      {"no entries", [](GXEFFECT& e, int32_t&) { e.envelopeCount = 0; }},
      {"no font entry", [](GXEFFECT& e, int32_t&) { e.font = nullptr; }},
      {"an empty box", [](GXEFFECT&, int32_t& w) { w = 0; }},
  };
  for (const Case& k : cases) {
    Canvas c(GX_BEND_ARCH, 90, u"MMMM");
    int32_t w = 1000;
    k.spoil(c.e, w);
    EXPECT_EQ(gxPaintEffect(c.dc, 100, 100, w, 400, &c.e), 0) << k.what;
    EXPECT_EQ(c.Count(0, 0, 1200, 600), 0) << k.what;
  }
  // An envelope whose entries are all of kind 0 bends nothing: the text
  // is laid straight inside the box.
  Canvas straight(GX_BEND_ARCH, 90, u"MMMM");
  straight.e.envelope[0].values[0] = 0x0100;
  EXPECT_EQ(gxPaintEffect(straight.dc, 100, 100, 1000, 400, &straight.e), 1);
  EXPECT_GT(straight.Count(100, 100, 1100, 500), 0);
  EXPECT_EQ(straight.Count(0, 0, 1200, 100), 0);
  // No text draws nothing and succeeds.
  Canvas empty(GX_BEND_ARCH, 90, u"");
  EXPECT_EQ(gxPaintEffect(empty.dc, 100, 100, 1000, 400, &empty.e), 1);
  EXPECT_EQ(empty.e.result, 0);
  EXPECT_EQ(empty.Count(0, 0, 1200, 600), 0);
}

// The outline of the laid-out text covers every pixel the painter inks
// (to a pixel of rounding) with one four-cornered cell per character drawn,
// and leaves the parts of the box the bend keeps clear.
TEST(EffectBounds, TheCellsCoverTheInkOfEveryBend) {
  const uint8_t bends[] = {GX_BEND_FLAT, GX_BEND_ARCH, GX_BEND_VALLEY, GX_BEND_ANGLED, GX_BEND_PERSPECTIVE,
                           GX_BEND_CIRCLE, GX_BEND_WAVE};
  for (uint8_t bend : bends) {
    Canvas c(bend, bend == GX_BEND_PERSPECTIVE ? 50 : bend == GX_BEND_WAVE ? 40 : 120, u"MM MMM");
    ASSERT_EQ(gxPaintEffect(c.dc, 100, 100, 1000, 400, &c.e), 1) << int(bend);
    const int32_t n = gxGetEffectBounds(c.dc, 1000, 400, &c.e, nullptr, 0, nullptr, 0, nullptr);
    ASSERT_EQ(n, 5) << "a cell per character but the blank, bend " << int(bend);
    std::vector<POINT> points(4 * n);
    std::vector<int32_t> counts(n);
    POINT shadow{7, 7};
    ASSERT_EQ(gxGetEffectBounds(c.dc, 1000, 400, &c.e, points.data(), 4 * n, counts.data(), n, &shadow), n);
    EXPECT_EQ(shadow.x, 0);  // no shadow fill
    EXPECT_EQ(shadow.y, 0);
    int32_t uncovered = 0, clear = 0;
    for (int32_t y = 100; y < 500; y += 2)
      for (int32_t x = 100; x < 1100; x += 2) {
        bool in = false;
        for (int32_t dy = -1; dy <= 1 && !in; ++dy)
          for (int32_t dx = -1; dx <= 1 && !in; ++dx)
            in = gxPointInPolyPolygon(points.data(), counts.data(), n, x - 100 + dx, y - 100 + dy) != 0;
        if (c.Ink(x, y) && !in) ++uncovered;
        if (!in) ++clear;
      }
    EXPECT_EQ(uncovered, 0) << "ink outside the cells, bend " << int(bend);
    EXPECT_GT(clear, 1000) << "the cells are not the whole box, bend " << int(bend);
  }
  // A shadow fill gives the shadow's offset; too small buffers take what
  // fits and the count stays.
  Canvas shaded(GX_BEND_ARCH, 90, u"MMMM");
  shaded.e.shadowFill = shaded.black;
  shaded.e.shadowDx = 30;
  shaded.e.shadowDy = -12;
  POINT few[6];
  int32_t fewCounts[1];
  POINT shadow{};
  EXPECT_EQ(gxGetEffectBounds(shaded.dc, 1000, 400, &shaded.e, few, 6, fewCounts, 1, &shadow), 4);
  EXPECT_EQ(fewCounts[0], 4);
  EXPECT_EQ(shadow.x, 30);
  EXPECT_EQ(shadow.y, -12);
  // Nothing to lay out: no cells.
  Canvas empty(GX_BEND_ARCH, 90, u"");
  EXPECT_EQ(gxGetEffectBounds(empty.dc, 1000, 400, &empty.e, nullptr, 0, nullptr, 0, nullptr), 0);
  Canvas blanks(GX_BEND_ARCH, 90, u"   ");
  EXPECT_EQ(gxGetEffectBounds(blanks.dc, 1000, 400, &blanks.e, nullptr, 0, nullptr, 0, nullptr), 0);
  blanks.e.envelope = nullptr;
  EXPECT_EQ(gxGetEffectBounds(blanks.dc, 1000, 400, &blanks.e, nullptr, 0, nullptr, 0, nullptr), 0);
}

// A convex four-cornered polygon against a rectangle by separating axes:
// they meet (touching counts) unless some axis of the rectangle or of an
// edge of the polygon leaves a gap between their shadows on it.
bool ConvexMeetsRect(const POINT* q, const RECT& r) {
  const int64_t rx[4] = {r.left, r.right, r.right, r.left}, ry[4] = {r.top, r.top, r.bottom, r.bottom};
  auto gap = [&](int64_t ax, int64_t ay) {
    int64_t lo1 = INT64_MAX, hi1 = INT64_MIN, lo2 = INT64_MAX, hi2 = INT64_MIN;
    for (int i = 0; i < 4; ++i) {
      const int64_t a = ax * q[i].x + ay * q[i].y, b = ax * rx[i] + ay * ry[i];
      lo1 = std::min(lo1, a);
      hi1 = std::max(hi1, a);
      lo2 = std::min(lo2, b);
      hi2 = std::max(hi2, b);
    }
    return hi1 < lo2 || hi2 < lo1;
  };
  if (gap(1, 0) || gap(0, 1)) return false;
  for (int i = 0; i < 4; ++i) {
    const POINT a = q[i], b = q[(i + 1) % 4];
    if ((a.x != b.x || a.y != b.y) && gap(-(int64_t{b.y} - a.y), int64_t{b.x} - a.x)) return false;
  }
  return true;
}

// A point in a convex polygon (either turn) or on its outline: on one
// side of no edge strictly.
bool InConvex(const POINT* q, int32_t x, int32_t y) {
  bool left = false, right = false;
  for (int i = 0; i < 4; ++i) {
    const POINT a = q[i], b = q[(i + 1) % 4];
    const int64_t s = (int64_t{b.x} - a.x) * (int64_t{y} - a.y) - (int64_t{b.y} - a.y) * (int64_t{x} - a.x);
    left |= s > 0;
    right |= s < 0;
  }
  return !(left && right);
}

TEST(EffectBounds, PolygonTestsAgreeWithAModelOfConvexCells) {
  std::mt19937 rng(20261214);
  auto in = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng); };
  for (int32_t round = 0; round < 20000; ++round) {
    // Two turned rectangles (cells).
    POINT cells[8];
    for (int c = 0; c < 2; ++c) {
      const double a = in(0, 359) * 3.14159265358979 / 180;
      const int32_t cx = in(-50, 150), cy = in(-50, 150), w = in(4, 60), h = in(4, 60);
      const double corners[4][2] = {{-w / 2.0, -h / 2.0}, {w / 2.0, -h / 2.0}, {w / 2.0, h / 2.0}, {-w / 2.0, h / 2.0}};
      for (int i = 0; i < 4; ++i)
        cells[c * 4 + i] = POINT{cx + int32_t(std::lround(corners[i][0] * std::cos(a) - corners[i][1] * std::sin(a))),
                                 cy + int32_t(std::lround(corners[i][0] * std::sin(a) + corners[i][1] * std::cos(a)))};
    }
    const int32_t counts[2] = {4, 4};
    const int32_t l = in(-40, 140), t = in(-40, 140);
    const RECT r{l, t, l + in(0, 50), t + in(0, 50)};
    const bool want = ConvexMeetsRect(cells, r) || ConvexMeetsRect(cells + 4, r);
    ASSERT_EQ(gxPolyPolygonInRect(cells, counts, 2, &r) != 0, want) << "round " << round;
    const RECT flipped{r.right, r.bottom, r.left, r.top};
    ASSERT_EQ(gxPolyPolygonInRect(cells, counts, 2, &flipped) != 0, want) << "corners in any order";
    const int32_t x = in(-50, 150), y = in(-50, 150);
    ASSERT_EQ(gxPointInPolyPolygon(cells, counts, 2, x, y) != 0, InConvex(cells, x, y) || InConvex(cells + 4, x, y))
        << "round " << round << " point " << x << "," << y;
  }
  EXPECT_EQ(gxPointInPolyPolygon(nullptr, nullptr, 2, 0, 0), 0);
  EXPECT_EQ(gxPolyPolygonInRect(nullptr, nullptr, 2, nullptr), 0);
}

}  // namespace

// Two rectangles turned about their own top-left corners meet when they
// share area; touching edges do not count. A square turned by 45 degrees
// misses a rectangle its bounding box reaches.
TEST(RectRectIntersect, TurnedRectanglesMeetWhereTheyShareArea) {
  const RECT square{0, 0, 100, 100};
  const struct {
    const char* what;
    RECT first;
    uint32_t firstAngle;
    RECT second;
    uint32_t secondAngle;
    int32_t meets;
  } cases[] = {
      {"the same rectangle", square, 0, square, 0, 1},
      {"touching along an edge", square, 0, RECT{100, 0, 200, 100}, 0, 0},
      {"overlapping by one unit", square, 0, RECT{99, 99, 200, 200}, 0, 1},
      {"one inside the other", RECT{-1000, -1000, 1000, 1000}, 0, square, 0, 1},
      {"corners given in any order", RECT{100, 100, 0, 0}, 0, RECT{50, 50, 60, 60}, 0, 1},
      {"an empty rectangle meets nothing", square, 0, RECT{10, 10, 10, 50}, 0, 0},
      {"a quarter turn swings it to the left of its corner", RECT{-50, 0, -10, 50}, 0, square, 9000, 1},
      {"a quarter turn leaves the right side", RECT{10, 10, 50, 50}, 0, square, 9000, 0},
      {"the diamond misses a box its bounds reach", RECT{60, 0, 200, 40}, 0, square, 4500, 0},
      {"the diamond reaches a box nearer its edge", RECT{30, 20, 200, 40}, 0, square, 4500, 1},
      {"both turned", RECT{0, 0, 100, 100}, 18000, RECT{-50, -50, 0, 0}, 0, 1},
      {"a full turn and more counts modulo", RECT{10, 10, 50, 50}, 0, square, 36000 + 9000, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(gxRectRectIntersect(&c.first, c.firstAngle, &c.second, c.secondAngle), c.meets) << c.what;
    EXPECT_EQ(gxRectRectIntersect(&c.second, c.secondAngle, &c.first, c.firstAngle), c.meets) << c.what << " (swapped)";
  }
  EXPECT_EQ(gxRectRectIntersect(nullptr, 0, &square, 0), 0);
}
