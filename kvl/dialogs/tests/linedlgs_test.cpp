// The Lines, box border and Shades dialogs run from scripts on a record:
// the presets and kinds of a line (rounded to half points), the sides a
// click in the border sample chooses (with and without Shift), double
// lines kept mirrored on the bottom and right, colours changed alone on a
// mixed choice, and the fill styles, the no-fill entry and the follow
// boxes of the Shades dialog.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "dialogs/borderdlg.h"
#include "dialogs/dlgitems.h"
#include "dialogs/linedlgs.h"
#include "doc/document.h"
#include "doc/fmttables.h"
#include "doc/services.h"
#include "gxwin/colortab.h"
#include "gxwin/dlgdraw.h"
#include "gxwin/gdi.h"
#include "gxwin/gxres.h"
#include "gxwin/icon.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"
#include "text/tests/edittest.h"

extern const GXRESTABLE gxres_kvl;

namespace {

// A document with eight colours.
struct Session : EditSession {
  GXCOLORTAB colours[8] = {};
  DOCTABLE<GXCOLORTAB> saved;
  Session() : EditSession("pages 3000 4000 0\npara : x\n") {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    saved = v.document->colours;
    v.document->colours.entries = colours;
    v.document->colours.count = 8;
  }
  ~Session() { v.document->colours = saved; }
  DOCUMENTSTR* d() { return v.document; }
};

void Script(const std::vector<std::string>& lines) {
  gxScriptClear();
  for (const std::string& l : lines) EXPECT_TRUE(gxScriptAdd(l.c_str())) << l;
}

bool Same(const BORDERLINESTR& a, const BORDERLINESTR& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
std::string Show(const BORDERLINESTR& l) {
  return std::to_string(l.kind) + "/" + std::to_string(l.color) + "/" + std::to_string(l.width[0]) + "," +
         std::to_string(l.width[1]) + "," + std::to_string(l.width[2]);
}

// A click at (x, y) of an owner-drawn item, as a script value.
std::string At(int32_t x, int32_t y) { return std::to_string(x | (y << 16)); }

constexpr uint16_t M = 0x8000;

TEST(LinesDialog, PresetsKindsAndWidths) {
  const struct {
    const char* what;
    BORDERLINESTR start;
    int32_t noKinds;
    std::string script;
    int32_t ok;
    BORDERLINESTR result;
  } cases[] = {
      {"preset 33 on a rising line", {2, 1, {17, 33, 50}}, 0, "dialog 2027: set 6 1; ok", 1, {2, 1, {33, 67, 100}}},
      {"preset 33 on a falling line", {2, 1, {50, 33, 17}}, 0, "dialog 2027: set 6 1; ok", 1, {2, 1, {100, 67, 33}}},
      {"preset 1 rising: widths below 8 stay", {2, 1, {17, 33, 50}}, 0, "dialog 2027: set 3 1; ok", 1,
       {2, 1, {1, 2, 3}}},
      {"preset 133 on a double line of equal widths", {2, 1, {17, 17, 17}}, 0, "dialog 2027: set 9 1; ok", 1,
       {2, 1, {133, 133, 133}}},
      {"single keeps the first width", {2, 1, {33, 67, 100}}, 0, "dialog 2027: set 12 1; ok", 1,
       {1, 1, {33, 67, 100}}},
      {"rising from a single line", {1, 1, {33, 0, 0}}, 0, "dialog 2027: set 14 1; ok", 1, {2, 1, {33, 67, 100}}},
      {"falling takes the old second width from a falling line", {2, 1, {100, 67, 33}}, 0,
       "dialog 2027: set 13 1; ok", 1, {2, 1, {33, 33, 33}}},
      {"without kinds a kind click changes nothing", {1, 1, {33, 0, 0}}, 1, "dialog 2027: set 13 1; ok", 1,
       {1, 1, {33, 0, 0}}},
      {"typed width and colour", {1, 1, {33, 0, 0}}, 0, "dialog 2027: set 0 40; set 17 4; ok", 1, {1, 4, {40, 0, 0}}},
      {"a mixed line confirmed as it is", {3, 255, {M, M, M}}, 0, "dialog 2027: ok", 1, {3, 255, {M, M, M}}},
      // A kind chosen over widths that differ across the selection leaves
      // each object its own widths where the kind takes the width as it
      // is; the rising and falling kinds, which scale it, start from 17.
      {"single over mixed first widths keeps them", {1, 1, {M, 33, 50}}, 0, "dialog 2027: set 12 1; ok", 1,
       {1, 1, {M, 33, 50}}},
      {"none over a mixed line keeps the widths", {3, 255, {M, M, M}}, 0, "dialog 2027: set 11 1; ok", 1,
       {0, 255, {M, M, M}}},
      {"double of equal widths over mixed widths keeps them", {1, 1, {M, 33, 50}}, 0,
       "dialog 2027: set 13 1; ok", 1, {2, 1, {M, M, M}}},
      {"rising over mixed widths starts from 17", {3, 255, {M, M, M}}, 0, "dialog 2027: set 14 1; ok", 1,
       {2, 255, {17, 33, 50}}},
      {"falling over mixed widths starts from 17", {3, 255, {M, M, M}}, 0, "dialog 2027: set 15 1; ok", 1,
       {2, 255, {50, 33, 17}}},
      {"cancelled", {1, 1, {33, 0, 0}}, 0, "dialog 2027: set 6 1; set 17 4; cancel", 0, {1, 1, {33, 0, 0}}},
  };
  for (const auto& c : cases) {
    Session s;
    Script({c.script});
    BORDERLINESTR line = c.start;
    EXPECT_EQ(dlgLinesDialog(nullptr, s.d(), &line, c.noKinds), c.ok) << c.what;
    EXPECT_EQ(gxScriptPending(), 0u) << c.what;
    EXPECT_TRUE(Same(line, c.result)) << c.what << ": " << Show(line);
  }
}

// A model of the Lines dialog written from its description: the working
// line, the chosen kind (0 none, 1 single, 2 double of equal widths, 3
// rising, 4 falling; -1 mixed) and the widths a preset or a kind gives.
// Random lines (mixed parts included) get random preset and kind clicks,
// then OK; the dialog's line must be the model's.
namespace linesmodel {

// The nearest multiple of 1/144 inch, widths below 8 as they are.
int32_t Half(int32_t v) {
  if (v < 8) return v;
  return static_cast<int32_t>(std::lround(std::lround(v * 144.0 / 1200.0) * 1200.0 / 144.0));
}

int32_t KindOf(const BORDERLINESTR& l) {
  switch (l.kind) {
    case 0: return 0;
    case 1: return 1;
    case 2: return l.width[0] == l.width[2] ? 2 : l.width[0] < l.width[2] ? 3 : 4;
    default: return -1;
  }
}

void SetWidth(BORDERLINESTR& l, int32_t kind, int32_t a) {
  const auto w = [](int32_t v) { return static_cast<uint16_t>(v); };
  switch (kind) {
    case 0:
    case 1: l.width[0] = w(a); break;
    case 2: l.width[0] = l.width[1] = l.width[2] = w(a); break;
    case 3: l.width[0] = w(a), l.width[1] = w(Half(2 * a)), l.width[2] = w(Half(3 * a)); break;
    case 4: l.width[0] = w(Half(3 * a)), l.width[1] = w(Half(2 * a)), l.width[2] = w(a); break;
    default: break;
  }
}

}  // namespace linesmodel

TEST(LinesDialog, AgreesWithAModelOverRandomClicks) {
  const int32_t presets[8] = {1, 8, 17, 33, 67, 100, 133, 200};
  const std::vector<uint32_t> fixed = {1, 2, 3, 57};
  uint32_t fresh = std::random_device{}();
  std::printf("LinesDialog model: fresh seeds from %u\n", fresh);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  Session session;
  for (size_t n = 0; n < fixed.size() || (std::chrono::steady_clock::now() < until && n < 400); ++n) {
    const uint32_t seed = n < fixed.size() ? fixed[n] : fresh++;
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    const auto width = [&] { return rng() % 5 == 0 ? M : static_cast<uint16_t>(1 + rng() % 300); };
    BORDERLINESTR line{static_cast<uint8_t>(rng() % 4), static_cast<uint8_t>(rng() % 3 == 0 ? 255 : rng() % 8),
                       {width(), width(), width()}};
    const int32_t noKinds = rng() % 4 == 0 ? 1 : 0;
    // The model: the kind the opened dialog shows.
    BORDERLINESTR model = line;
    int32_t kind = linesmodel::KindOf(model);
    std::string script = "dialog 2027:";
    for (int32_t clicks = 1 + rng() % 3; clicks > 0; --clicks) {
      if (rng() % 2) {
        const int32_t p = static_cast<int32_t>(rng() % 8);
        script += " set " + std::to_string(LDI_PRESET + p) + " 1;";
        // The presets are off while the kind is none.
        if (kind != 0) linesmodel::SetWidth(model, kind, presets[p]);
      } else {
        const int32_t k = static_cast<int32_t>(rng() % 5);
        script += " set " + std::to_string(LDI_KIND + k) + " 1;";
        if (noKinds) continue;
        const int32_t w = kind == 4 ? model.width[2] : model.width[0];
        model.kind = static_cast<uint8_t>(std::min(k, 2));
        kind = k;
        // A mixed width stays mixed, but the rising and falling kinds
        // scale it: they start from 17.
        linesmodel::SetWidth(model, kind, w == M && k >= 3 ? 17 : w);
      }
    }
    script += " ok";
    Script({script});
    BORDERLINESTR got = line;
    ASSERT_EQ(dlgLinesDialog(nullptr, session.d(), &got, noKinds), 1) << script;
    EXPECT_TRUE(Same(got, model)) << script << "\n  from " << Show(line) << "\n  got " << Show(got)
                                  << "\n  model " << Show(model);
  }
}

// The preset a typed width selects shows framed: the frame's corner pixel
// of each preset item as last drawn.
std::map<int32_t, COLORREF> g_corner;
void Corner(uint32_t dialog, int32_t item, HDC dc, void*) {
  if (dialog == DLG_LINES || dialog == DLG_BOX_BORDERS) g_corner[item] = gxGetPixel(dc, 0, 0);
}

TEST(LinesDialog, ATypedWidthSelectsThePresetWithinOne) {
  const struct {
    int32_t width;
    int32_t preset;  // -1 none
  } cases[] = {{18, 2}, {17, 2}, {16, 2}, {19, -1}, {66, 4}, {8, 1}};
  for (const auto& c : cases) {
    Session s;
    g_corner.clear();
    gxTestSetDrawnItemHook(Corner, nullptr);
    Script({"dialog 2027: set 0 " + std::to_string(c.width) + "; ok"});
    BORDERLINESTR line{1, 0, {33, 0, 0}};
    EXPECT_EQ(dlgLinesDialog(nullptr, s.d(), &line, 0), 1);
    gxTestSetDrawnItemHook(nullptr, nullptr);
    for (int32_t p = 0; p < 8; ++p)
      EXPECT_EQ((g_corner[LDI_PRESET + p] & 0xFFFFFF) == 0x808080, p == c.preset)  // the chosen item's frame
          << "width " << c.width << ", preset " << p;
  }
}

// The box border dialog's sample is 220 x 136 pixels; its bordered area
// runs from (36, 36) to (183, 100).
TEST(BoxBorderDialog, SidesChosenAndLinesApplied) {
  const BORDERLINESTR none{}, single17{1, 0, {17, 0, 0}}, single33{1, 0, {33, 0, 0}};
  const struct {
    const char* what;
    CELLBORDERSTR start;
    bool shift;
    std::vector<std::string> script;
    int32_t ok;
    BORDERLINESTR top, bottom, left, right;
  } cases[] = {
      {"double preset 6 on the bottom is kept mirrored", {}, false, {"dialog 2019: set 0 2; set 10 1; ok"}, 1, none,
       {2, 0, {50, 33, 17}}, none, none},
      {"read back as the top would show it: the second width changed in the Lines dialog",
       {{none, {2, 0, {50, 33, 17}}, none, none}, 0, {}},
       false,
       {"dialog 2019: set 0 2; press 18; ok", "dialog 2027: set 2 60; ok"},
       1,
       none,
       {2, 0, {60, 33, 17}},
       none,
       none},
      {"a click on the left edge chooses the left side alone", {}, false,
       {"dialog 2019: set 3 " + At(36, 60) + "; set 5 1; ok"}, 1, none, none, single17, none},
      {"with Shift the click takes the left side out of the box", {}, true,
       {"dialog 2019: set 3 " + At(36, 60) + "; set 5 1; ok"}, 1, single17, single17, none, single17},
      {"a click inside the area chooses the four sides", {{single33, none, none, none}, 0, {}}, false,
       {"dialog 2019: set 3 " + At(100, 60) + "; set 6 1; ok"}, 1, single33, single33, single33, single33},
      {"with Shift a click inside keeps the choice", {{single33, none, none, none}, 0, {}}, true,
       {"dialog 2019: set 3 " + At(100, 60) + "; set 5 1; ok"}, 1, single17, none, none, none},
      {"the style list's double takes preset 4", {{single33, none, none, none}, 0, {}}, false,
       {"dialog 2019: set 1 2; ok"}, 1, {2, 0, {17, 17, 17}}, none, none, none},
      {"differing sides: a colour changes only the colour",
       {{{1, 1, {17, 0, 0}}, none, {1, 1, {50, 0, 0}}, none}, 0, {}},
       false,
       {"dialog 2019: set 2 4; ok"},
       1,
       {1, 4, {17, 0, 0}},
       none,
       {1, 4, {50, 0, 0}},
       none},
      {"a colour beyond the document's opens as 0", {{{1, 200, {17, 0, 0}}, none, none, none}, 0, {}}, false,
       {"dialog 2019: ok"}, 1, {1, 0, {17, 0, 0}}, none, none, none},
      {"cancelled", {{single33, none, none, none}, 0, {}}, false, {"dialog 2019: set 5 1; cancel"}, 0, single33, none,
       none, none},
  };
  for (const auto& c : cases) {
    Session s;
    Script(c.script);
    gxSetKeyState(GX_VK_SHIFT, c.shift);
    CELLBORDERSTR box = c.start;
    box.shade = SHADESTR{0, 1, 100, 100, 3, 7};
    const int32_t ok = dlgCellBordersDialog(nullptr, s.d(), &box);
    gxSetKeyState(GX_VK_SHIFT, 0);
    EXPECT_EQ(ok, c.ok) << c.what;
    EXPECT_EQ(gxScriptPending(), 0u) << c.what;
    const BORDERLINESTR* want[4] = {&c.top, &c.bottom, &c.left, &c.right};
    for (int32_t i = 0; i < 4; ++i)
      EXPECT_TRUE(Same(box.sides[i], *want[i])) << c.what << ": side " << i << " " << Show(box.sides[i]);
    EXPECT_EQ(box.shade.color1, 3) << "the shade is the Shades dialog's";
  }
}

// The five lines (between, top, bottom, left, right) as "kind/w0,w1,w2",
// then the distances and the extent choice.
std::string ShowParaBorder(const BORDERSTR& b) {
  const auto line = [](const BORDERLINESTR& l) {
    return std::to_string(l.kind) + "/" + std::to_string(l.width[0]) + "," + std::to_string(l.width[1]) + "," +
           std::to_string(l.width[2]);
  };
  std::string out = line(b.outline);
  for (const BORDERLINESTR& l : b.sides) out += " " + line(l);
  out += " D";
  for (int32_t i = 0; i < 4; ++i)
    out += (b.distances[i] == M ? std::string("m") : std::to_string(b.distances[i])) + (i < 3 ? "," : "");
  return out + " E" + std::to_string(b.shadeChoice);
}

TEST(ParagraphBorderDialog, LinesDistancesAndExtent) {
  const BORDERLINESTR none{}, single17{1, 0, {17, 0, 0}};
  // The sample (240 x 180) with no lines and no distances: the page from
  // (21, 21); the first paragraph's bars from y 29 to 68, the between zone
  // 68 to 71, the second paragraph's bars to 110.
  const struct {
    const char* what;
    BORDERLINESTR top;
    uint16_t distance;
    uint8_t extent;
    bool shift;
    std::vector<std::string> script;
    int32_t ok;
    const char* result;
  } cases[] = {
      {"no line opens on the box: a preset gives the four sides", none, 0, 2, false, {"dialog 2026: set 5 1; ok"}, 1,
       "0/0,0,0 1/17,0,0 1/17,0,0 1/17,0,0 1/17,0,0 D0,0,0,0 E2"},
      {"a line on the top opens with the top chosen", single17, 0, 2, false, {"dialog 2026: set 6 1; ok"}, 1,
       "0/0,0,0 1/33,0,0 0/0,0,0 0/0,0,0 0/0,0,0 D0,0,0,0 E2"},
      {"a click in the between zone chooses the line between", none, 0, 1, false,
       {"dialog 2026: set 3 " + At(100, 69) + "; set 6 1; ok"}, 1,
       "1/33,0,0 0/0,0,0 0/0,0,0 0/0,0,0 0/0,0,0 D0,0,0,0 E1"},
      {"the side list's between entry", none, 0, 1, false, {"dialog 2026: set 0 7; set 5 1; ok"}, 1,
       "1/17,0,0 0/0,0,0 0/0,0,0 0/0,0,0 0/0,0,0 D0,0,0,0 E1"},
      {"a click on the bottom band chooses the bottom", none, 0, 1, false,
       {"dialog 2026: set 3 " + At(100, 110) + "; set 10 1; ok"}, 1,
       "0/0,0,0 0/0,0,0 2/50,33,17 0/0,0,0 0/0,0,0 D0,0,0,0 E1"},
      {"with Shift a click on the left edge takes the left side out of the box", none, 0, 1, true,
       {"dialog 2026: set 3 " + At(21, 50) + "; set 5 1; ok"}, 1,
       "0/0,0,0 1/17,0,0 1/17,0,0 0/0,0,0 1/17,0,0 D0,0,0,0 E1"},
      {"distances and the extent", none, 0, 2, false,
       {"dialog 2026: set 13 30; set 14 60; set 15 90; set 16 120; set 17 2; ok"}, 1,
       "0/0,0,0 0/0,0,0 0/0,0,0 0/0,0,0 0/0,0,0 D30,60,90,120 E3"},
      {"values past their ranges are refused and the border kept", none, 0, 2, false,
       {"dialog 2026: set 5 1; set 13 40000; set 14 -5; set 17 9; ok"}, 0,
       "0/0,0,0 0/0,0,0 0/0,0,0 0/0,0,0 0/0,0,0 D0,0,0,0 E2"},
      {"the bounds themselves are taken", none, 0, 2, false,
       {"dialog 2026: set 13 32767; set 14 0; set 17 0; ok"}, 1,
       "0/0,0,0 0/0,0,0 0/0,0,0 0/0,0,0 0/0,0,0 D32767,0,0,0 E1"},
      {"a width past its limit in the Lines dialog is held to it", single17, 0, 2, false,
       {"dialog 2026: press 18; ok", "dialog 2027: set 0 40000; ok"}, 1,
       "0/0,0,0 1/32767,0,0 0/0,0,0 0/0,0,0 0/0,0,0 D0,0,0,0 E2"},
      {"mixed distances and extent left alone stay mixed", none, M, 0, false, {"dialog 2026: ok"}, 1,
       "0/0,0,0 0/0,0,0 0/0,0,0 0/0,0,0 0/0,0,0 Dm,m,m,m E0"},
      {"cancelled", none, 0, 2, false, {"dialog 2026: set 5 1; set 13 90; cancel"}, 0,
       "0/0,0,0 0/0,0,0 0/0,0,0 0/0,0,0 0/0,0,0 D0,0,0,0 E2"},
  };
  for (const auto& c : cases) {
    Session s;
    Script(c.script);
    gxSetKeyState(GX_VK_SHIFT, c.shift);
    BORDERSTR b{};
    b.sides[0] = c.top;
    for (uint16_t& d : b.distances) d = c.distance;
    b.shadeChoice = c.extent;
    b.shade = SHADESTR{0, 1, 100, 100, 3, 7};
    const int32_t ok = dlgParaBorders(nullptr, s.d(), &b);
    gxSetKeyState(GX_VK_SHIFT, 0);
    EXPECT_EQ(ok, c.ok) << c.what;
    EXPECT_EQ(gxScriptPending(), 0u) << c.what;
    EXPECT_EQ(ShowParaBorder(b), c.result) << c.what;
    EXPECT_EQ(b.shade.color1, 3) << "the shade is the Shades dialog's";
  }
}

// A distance or an extent outside its item's bounds: the range message
// with the bounds (the extent's as the list counts them, from 1), and the
// border as it was.
TEST(ParagraphBorderDialog, AValueOutsideItsBoundsIsRefusedWithTheRangeMessage) {
  const struct {
    const char* script;
    const char* message;
  } cases[] = {
      {"dialog 2026: set 13 32768; ok", "The value must be between 0 and 32767"},
      {"dialog 2026: set 16 -1; ok", "The value must be between 0 and 32767"},
      {"dialog 2026: set 14 40000; set 17 9; ok", "The value must be between 0 and 32767"},
      {"dialog 2026: set 17 3; ok", "The value must be between 1 and 3"},
      {"dialog 2026: set 17 -1; ok", "The value must be between 1 and 3"},
  };
  for (const auto& c : cases) {
    Session s;
    Script({c.script, "box * -> 1"});
    BORDERSTR b{};
    for (uint16_t& d : b.distances) d = 50;
    b.shadeChoice = 2;
    const BORDERSTR before = b;
    gxTraceCapture(true);
    const int32_t ok = dlgParaBorders(nullptr, s.d(), &b);
    std::vector<std::string> boxes;
    for (const std::string& l : gxTraceLines())
      if (l.rfind("box ", 0) == 0) boxes.push_back(l);
    gxTraceCapture(false);
    EXPECT_EQ(ok, 0) << c.script;
    EXPECT_EQ(gxScriptPending(), 0u) << c.script;
    ASSERT_EQ(boxes.size(), 1u) << c.script;
    EXPECT_NE(boxes[0].find(std::string("\"Error\" \"") + c.message + "\""), std::string::npos) << boxes[0];
    EXPECT_EQ(std::memcmp(&b, &before, sizeof b), 0) << c.script;
  }
}

TEST(BorderPresets, SinglesArePointsAndDoublesTheirTable) {
  const BORDERLINESTR expected[] = {{0, 255, {0, 0, 0}},     {1, 255, {17, 0, 0}},    {1, 255, {33, 0, 0}},
                                    {1, 255, {50, 0, 0}},    {2, 255, {17, 17, 17}}, {2, 255, {33, 33, 33}},
                                    {2, 255, {17, 33, 50}}, {2, 255, {50, 33, 17}}, {0, 255, {17, 33, 50}}};
  for (int32_t n = 0; n < 9; ++n) {
    BORDERLINESTR b{};
    dlgBorderPreset(n, &b);
    EXPECT_TRUE(Same(b, expected[n])) << n << ": " << Show(b);
    EXPECT_TRUE(dlgSameLine(&b, &expected[n]));
  }
  const BORDERLINESTR a{1, 3, {17, 9, 9}}, b{1, 5, {17, 0, 0}}, c{2, 3, {17, 33, 50}}, e{2, 3, {17, 30, 50}};
  EXPECT_TRUE(dlgSameLine(&a, &b)) << "single lines compare their first width only, not their colour";
  EXPECT_FALSE(dlgSameLine(&c, &e)) << "double lines compare the gap";
}

TEST(ShadesDialog, StylesColoursAndFollowBoxes) {
  const struct {
    const char* what;
    SHADESTR start;
    bool withFlags;
    int32_t flags, colour;
    std::string script;
    int32_t ok;
    SHADESTR result;
    int32_t flagsAfter;
  } cases[] = {
      {"a pattern confirmed untouched becomes solid", {9, 5, 50, 50, 2, 3}, false, 0, 0, "dialog 2031: ok", 1,
       {9, 1, 100, 100, 2, 3}, 0},
      {"the no-fill entry on a blend stores no fill", {0, 240, 100, 100, 2, 3}, false, 0, 0,
       "dialog 2031: set 0 -3; ok", 1, {0, 0, 100, 100, 0, 3}, 0},
      {"mixed colours are kept, the style applies", {0, 1, 100, 100, 255, 255}, false, 0, 0,
       "dialog 2031: set 4 3; ok", 1, {0, 241, 100, 100, 255, 255}, 0},
      {"a mixed kind comes back mixed", {0, 255, 100, 100, 2, 3}, false, 0, 0, "dialog 2031: ok", 1,
       {0, 255, 100, 100, 2, 3}, 0},
      {"a blend across with a second colour", {0, 1, 100, 100, 2, 7}, false, 0, 0, "dialog 2031: set 4 2; set 1 6; ok",
       1, {0, 240, 100, 100, 2, 6}, 0},
      {"no fill turned solid by a colour", {0, 0, 100, 100, 0, 7}, false, 0, 0, "dialog 2031: set 0 5; ok", 1,
       {0, 1, 100, 100, 5, 7}, 0},
      {"the first colour follows the given colour", {0, 240, 100, 100, 2, 3}, true, 1, 5, "dialog 2031: ok", 1,
       {0, 240, 100, 100, 5, 3}, 1},
      {"both follow boxes off is refused", {0, 240, 100, 100, 2, 3}, true, 1, 5, "dialog 2031: set 5 0; ok", 1,
       {0, 240, 100, 100, 5, 3}, 1},
      {"the second box on: the second colour follows too", {0, 240, 100, 100, 2, 3}, true, 1, 5,
       "dialog 2031: set 6 1; ok", 1, {0, 240, 100, 100, 5, 5}, 3},
      {"a style button pressed", {0, 1, 100, 100, 2, 3}, false, 0, 0, "dialog 2031: press 46; set 1 6; ok", 1,
       {0, 241, 100, 100, 2, 6}, 0},
      {"cancelled", {0, 1, 100, 100, 2, 3}, false, 0, 0, "dialog 2031: set 4 4; set 0 6; cancel", 0,
       {0, 1, 100, 100, 2, 3}, 0},
  };
  for (const auto& c : cases) {
    Session s;
    Script({c.script});
    SHADESTR shade = c.start;
    int32_t flags = c.flags;
    EXPECT_EQ(dlgShadesDialog(s.d(), nullptr, 0, &shade, c.withFlags ? &flags : nullptr, c.colour), c.ok) << c.what;
    EXPECT_EQ(gxScriptPending(), 0u) << c.what;
    EXPECT_EQ(std::memcmp(&shade, &c.result, sizeof shade), 0)
        << c.what << ": kind " << int(shade.kind) << " colours " << int(shade.color1) << "," << int(shade.color2)
        << " values " << int(shade.value1) << "," << int(shade.value2);
    if (c.withFlags) {
      EXPECT_EQ(flags, c.flagsAfter) << c.what;
    }
  }
}

// Every kind a record can hold, opened and confirmed untouched, against
// the rule written out on its own: no fill stays no fill (first colour 0),
// the patterns 1 to 239 become solid, the blends and the kinds above them
// stay, a mixed kind stays mixed.
// Both values always come back 100, the first byte and the colours as
// they were.
TEST(ShadesDialog, EveryKindConfirmedUntouched) {
  auto expected = [](uint8_t kind) -> uint8_t {
    if (kind == 0) return 0;
    if (kind == 255) return 255;
    if (kind < 240) return 1;
    return kind;
  };
  Session s;
  for (int32_t k = 0; k < 256; ++k) {
    const auto kind = static_cast<uint8_t>(k);
    Script({"dialog 2031: ok"});
    SHADESTR shade{9, kind, 30, 60, 2, 3};
    ASSERT_EQ(dlgShadesDialog(s.d(), nullptr, 0, &shade, nullptr, 0), 1) << k;
    const SHADESTR want{9, expected(kind), 100, 100, static_cast<uint8_t>(kind == 0 ? 0 : 2), 3};
    EXPECT_EQ(std::memcmp(&shade, &want, sizeof shade), 0)
        << "kind " << k << " came back " << int(shade.kind) << " colours " << int(shade.color1) << ","
        << int(shade.color2) << " values " << int(shade.value1) << "," << int(shade.value2);
  }
}

// A caller's title shows in place of the template's; 0 keeps the
// template's.
TEST(ShadesDialog, TheCallersTitle) {
  Session s;
  for (const auto& [title, shown] : {std::pair<uint32_t, std::u16string>{2282, u"Frame Shade"}, {0, u""}}) {
    Script({"dialog 2031: ok"});
    SHADESTR shade{0, 1, 100, 100, 2, 7};
    EXPECT_EQ(dlgShadesDialog(s.d(), nullptr, title, &shade, nullptr, 0), 1);
    EXPECT_EQ(std::u16string(dlgShadesFace()->title), shown) << title;
  }
}

// The seams reach the dialogs in a program that links them: the cell and
// table dialogs of the text engine open these.
TEST(LineDialogSeams, TheTextEngineReachesTheDialogs) {
  Session s;
  Script({"dialog 2019: set 0 1; set 6 1; ok", "dialog 2031: set 0 4; ok", "dialog 2027: set 0 50; ok"});
  CELLBORDERSTR box{};
  EXPECT_EQ(dlgCellBorders(nullptr, s.d(), &box), 1);
  EXPECT_EQ(box.sides[0].kind, 1);
  EXPECT_EQ(box.sides[0].width[0], 33);
  SHADESTR shade{};
  EXPECT_EQ(dlgShades(s.d(), nullptr, 0, &shade, nullptr, 0), 1);
  EXPECT_EQ(shade.kind, 1);
  EXPECT_EQ(shade.color1, 4);
  BORDERLINESTR line{1, 0, {17, 0, 0}};
  EXPECT_EQ(dlgLines(nullptr, s.d(), &line, 0), 1);
  EXPECT_EQ(line.width[0], 50);
  EXPECT_EQ(gxScriptPending(), 0u);
}

}  // namespace

namespace {

// The sample as last drawn: which pixels are black.
std::vector<std::vector<bool>> g_ink;
void Ink(uint32_t dialog, int32_t item, HDC dc, void*) {
  if (dialog != DLG_BOX_BORDERS || item != BDI_SAMPLE) return;
  g_ink.assign(136, std::vector<bool>(220, false));
  for (int32_t y = 0; y < 136; ++y)
    for (int32_t x = 0; x < 220; ++x) g_ink[y][x] = (gxGetPixel(dc, x, y) & 0xFFFFFF) == 0;
}

// The sample is a window of its own class with the arrow icons of the
// program's module: 2115 and 2116 (pointing left and right, 5 x 9) beside
// a horizontal side, 2117 and 2118 (up and down, 9 x 5) beside a vertical
// one.
TEST(BorderSample, ItsClassAndArrowsComeWithTheFirstDialog) {
  Session s;
  Script({"dialog 2019: ok"});
  CELLBORDERSTR box{};
  EXPECT_EQ(dlgCellBordersDialog(nullptr, s.d(), &box), 1);
  EXPECT_TRUE(gxClassExists(DLG_BORDER_SAMPLE_CLASS));
  EXPECT_EQ(dlgRegisterBorderSample(), 1) << "registered once, found again";
  const struct {
    uint32_t id;
    int32_t width, height;
  } arrows[] = {{2115, 5, 9}, {2116, 5, 9}, {2117, 9, 5}, {2118, 9, 5}};
  for (const auto& a : arrows) {
    HICON icon = gxLoadIcon(gxGetAppRes(), a.id);
    ASSERT_NE(icon, nullptr) << a.id;
    int32_t w = 0, h = 0;
    EXPECT_TRUE(gxGetIconSize(icon, &w, &h));
    EXPECT_EQ(w, a.width) << a.id;
    EXPECT_EQ(h, a.height) << a.id;
    EXPECT_EQ(gxLoadIcon(gxGetAppRes(), a.id), icon) << "one handle per icon";
  }
  EXPECT_EQ(gxLoadIcon(gxGetAppRes(), 9999), nullptr);  // no such icon
}

// The zones of the box sample (220 x 136, the area (36, 36) to (183,
// 100), no lines, so every band is the area's edge within 2 pixels): a
// click chooses the side whose zone it falls in, which preset 1 then
// gives a line of 17; a point in no zone chooses nothing, and the presets
// are off.
TEST(BorderSample, ClicksChooseTheSideUnderThePoint) {
  const struct {
    const char* what;
    int32_t x, y;
    const char* sides;  // top, bottom, left, right: 1 with a line
  } cases[] = {
      {"on the left edge", 36, 60, "0010"},
      {"2 pixels outside the left edge", 34, 60, "0010"},
      {"3 pixels outside it: no side", 33, 60, "0000"},
      {"2 pixels inside it", 38, 60, "0010"},
      {"on the right edge", 183, 60, "0001"},
      {"2 pixels right of it", 185, 60, "0001"},
      {"on the top edge", 100, 36, "1000"},
      {"just above it", 100, 34, "1000"},
      {"on the bottom edge", 100, 100, "0100"},
      {"the left band wins at the top left corner", 36, 36, "0010"},
      {"inside the area: the box", 100, 60, "1111"},
      {"below the area: nothing", 100, 120, "0000"},
      {"outside the sample: nothing", 500, 500, "0000"},
  };
  for (const auto& c : cases) {
    Session s;
    Script({"dialog 2019: set 3 " + At(c.x, c.y) + "; set 5 1; ok"});
    CELLBORDERSTR box{};
    EXPECT_EQ(dlgCellBordersDialog(nullptr, s.d(), &box), 1) << c.what;
    std::string sides;
    for (const BORDERLINESTR& l : box.sides) sides += l.kind ? "1" : "0";
    EXPECT_EQ(sides, c.sides) << c.what;
  }
}

// Arrows at both ends of each chosen side, none at the others: the box
// sample opened on the box (all four chosen), then after a click on the
// left edge.
TEST(BorderSample, ChosenSidesShowTheirArrows) {
  const auto downArrowAbove = [](int32_t x, int32_t top) {
    // Icon 2118 at (x - 4, top - 9): a full row of 9, narrowing to 1.
    for (int32_t i = -4; i <= 4; ++i)
      if (!g_ink[top - 9][x + i]) return false;
    return g_ink[top - 5][x] && !g_ink[top - 5][x - 1] && !g_ink[top - 5][x + 1];
  };
  const auto rightArrowLeftOf = [](int32_t left, int32_t y) {
    // Icon 2116 at (left - 9, y - 4): its middle row of 5 ends 5 pixels
    // before the side.
    for (int32_t i = 0; i < 5; ++i)
      if (!g_ink[y][left - 9 + i]) return false;
    return !g_ink[y][left - 4] && g_ink[y - 4][left - 9] && !g_ink[y - 4][left - 8];
  };
  Session s;
  gxTestSetDrawnItemHook(Ink, nullptr);
  Script({"dialog 2019: ok"});
  CELLBORDERSTR box{};
  EXPECT_EQ(dlgCellBordersDialog(nullptr, s.d(), &box), 1);
  ASSERT_FALSE(g_ink.empty());
  EXPECT_TRUE(downArrowAbove(36, 36)) << "left side";
  EXPECT_TRUE(downArrowAbove(183, 36)) << "right side";
  EXPECT_TRUE(rightArrowLeftOf(36, 36)) << "top side";
  EXPECT_TRUE(rightArrowLeftOf(36, 100)) << "bottom side";
  // The arrows below and to the right: icon 2117's full row is its last,
  // icon 2115's point is its leftmost pixel.
  EXPECT_TRUE(g_ink[109][32] && g_ink[109][40] && g_ink[105][36] && !g_ink[105][35]);
  EXPECT_TRUE(g_ink[36][188] && g_ink[36][192] && g_ink[32][192] && !g_ink[32][191]);

  g_ink.clear();
  Script({"dialog 2019: set 3 " + At(36, 60) + "; ok"});
  EXPECT_EQ(dlgCellBordersDialog(nullptr, s.d(), &box), 1);
  gxTestSetDrawnItemHook(nullptr, nullptr);
  ASSERT_FALSE(g_ink.empty());
  EXPECT_TRUE(downArrowAbove(36, 36)) << "left side";
  EXPECT_FALSE(downArrowAbove(183, 36)) << "right side";
  EXPECT_FALSE(rightArrowLeftOf(36, 36)) << "top side";
  EXPECT_FALSE(rightArrowLeftOf(36, 100)) << "bottom side";
}

// A sample window used outside a dialog or after it: without a state it
// takes clicks and paints without touching one, a null context paints
// nothing, and a destroyed sample hears nothing.
TEST(BorderSample, AWindowWithoutItsStateOrDestroyedIsLeftAlone) {
  Session s;
  ASSERT_EQ(dlgRegisterBorderSample(), 1);
  const RECT rect{0, 0, 220, 136};
  HWND sample = gxCreateWindow(DLG_BORDER_SAMPLE_CLASS, u"", 0, &rect, nullptr, 20, gxGetAppRes(), nullptr);
  ASSERT_TRUE(sample);
  const struct {
    uint32_t message;
    WPARAM wParam;
    LPARAM lParam;
  } messages[] = {
      {WM_LBUTTONDOWN, 0, MAKELPARAM(36, 60)},   {WM_LBUTTONDBLCLK, 4, MAKELPARAM(0xFFFF, 0xFFFF)},
      {WM_LBUTTONDOWN, ~WPARAM{0}, -1},          {0x0318, 0, 0},
      {1142, 0, 0},                              {WM_LBUTTONDOWN, 0, MAKELPARAM(100, 60)},
      {0x0020, 0, 0},
  };
  for (const auto& m : messages) SendMessage(sample, m.message, m.wParam, m.lParam);
  InvalidateRect(sample, nullptr, 1);
  UpdateWindow(sample);
  DestroyWindow(sample);
  for (const auto& m : messages) EXPECT_EQ(SendMessage(sample, m.message, m.wParam, m.lParam), 0);
  // The dialogs still make and drop their own sample afterwards.
  Script({"dialog 2019: set 3 " + std::to_string(0x7FFF7FFF) + "; set 3 " + At(36, 60) + "; set 5 1; ok"});
  CELLBORDERSTR box{};
  EXPECT_EQ(dlgCellBordersDialog(nullptr, s.d(), &box), 1);
  EXPECT_EQ(box.sides[2].kind, 1) << "the left side";
  EXPECT_EQ(box.sides[0].kind + box.sides[1].kind + box.sides[3].kind, 0);
}

// The sample paints in the library's stock brushes: brush 4 its ground,
// brush 5 its frame and the 2-pixel shadow along the right and bottom,
// brush 1 the page outline and text bars of the paragraph sample.
std::map<std::pair<int32_t, int32_t>, COLORREF> g_colours;
std::vector<std::pair<int32_t, int32_t>> g_probes;
void Colours(uint32_t dialog, int32_t item, HDC dc, void*) {
  if (item != BDI_SAMPLE || (dialog != DLG_BOX_BORDERS && dialog != 2026)) return;
  for (const auto& p : g_probes) g_colours[p] = gxGetPixel(dc, p.first, p.second) & 0xFFFFFF;
}

TEST(BorderSample, PaintsInTheLibrarysStockBrushes) {
  const COLORREF ground = 0xFFFFFF, frame = 0x808080, outline = 0;
  const struct {
    const char* what;
    uint32_t dialog;
    int32_t x, y;
    COLORREF colour;
  } cases[] = {
      {"box: ground", DLG_BOX_BORDERS, 100, 20, ground},
      {"box: frame at the top left", DLG_BOX_BORDERS, 0, 0, frame},
      {"box: frame on the left", DLG_BOX_BORDERS, 0, 60, frame},
      {"box: shadow on the right", DLG_BOX_BORDERS, 218, 60, frame},
      {"box: shadow at the bottom", DLG_BOX_BORDERS, 100, 134, frame},
      {"box: inside the frame", DLG_BOX_BORDERS, 2, 60, ground},
      {"paragraph: page outline at the top", 2026, 100, 21, outline},
      {"paragraph: page outline on the left, below the text", 2026, 21, 150, outline},
      {"paragraph: the first text bar", 2026, 60, 31, outline},
      {"paragraph: ground beside the page", 2026, 10, 50, ground},
      {"paragraph: shadow on the right", 2026, 239, 60, frame},
  };
  for (const auto& c : cases) {
    Session s;
    g_colours.clear();
    g_probes = {{c.x, c.y}};
    gxTestSetDrawnItemHook(Colours, nullptr);
    if (c.dialog == DLG_BOX_BORDERS) {
      Script({"dialog 2019: ok"});
      CELLBORDERSTR box{};
      EXPECT_EQ(dlgCellBordersDialog(nullptr, s.d(), &box), 1) << c.what;
    } else {
      // One line, so that the box is not chosen and no arrow lies on
      // the probes.
      Script({"dialog 2026: ok"});
      BORDERSTR border{};
      border.sides[0] = BORDERLINESTR{1, 0, {17, 0, 0}};
      border.shadeChoice = 1;
      EXPECT_EQ(dlgParaBorders(nullptr, s.d(), &border), 1) << c.what;
    }
    gxTestSetDrawnItemHook(nullptr, nullptr);
    const std::pair<int32_t, int32_t> probe{c.x, c.y};
    ASSERT_EQ(g_colours.count(probe), 1u) << c.what;
    EXPECT_EQ(g_colours[probe], c.colour) << c.what << std::hex << " drew " << g_colours[probe];
  }
}

// The sample's class erases in its background, colour index 6: the
// window colour, whatever the theme makes it. A sample with its state
// paints all of itself instead.
TEST(BorderSample, ItsClassBackgroundIsTheWindowColour) {
  Session s;
  ASSERT_EQ(dlgRegisterBorderSample(), 1);
  const RECT rect{0, 0, 40, 30};
  HWND sample = gxCreateWindow(DLG_BORDER_SAMPLE_CLASS, u"", 0, &rect, nullptr, 20, gxGetAppRes(), nullptr);
  ASSERT_TRUE(sample);
  for (const COLORREF window : {COLORREF{0xFFFFFF}, COLORREF{0x20C040}}) {
    const COLORREF was = gxSetSysColor(GX_COLOR_WINDOW, window);
    HDC dc = gxGetDIBDC(40, 30);
    gxSetMapMode(dc, GX_MM_TEXT);
    const RECT all{0, 0, 40, 30};
    gxFillRect(dc, &all, gxGetStockBrush(16));
    EXPECT_EQ(SendMessage(sample, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0), 1);
    EXPECT_EQ(gxGetPixel(dc, 0, 0) & 0xFFFFFF, window);
    EXPECT_EQ(gxGetPixel(dc, 39, 29) & 0xFFFFFF, window);
    gxDeleteDC(dc);
    gxSetSysColor(GX_COLOR_WINDOW, was);
  }
  gxResetSysColors();
  DestroyWindow(sample);
}

}  // namespace

namespace {

// The frame of a chosen item: two pixels inside the rectangle, dark grey
// when selected and grey when not, and the focus rectangle inverting every
// other pixel of its outer edge from the top left corner. A chosen line
// sample wears it, in the enabled state's colour.
TEST(ItemFrame, SelectedUnselectedAndFocused) {
  constexpr uint32_t kWhite = 0xFFFFFF, kDark = 0x808080, kGrey = 0xA0A0A0;
  auto inverted = [](uint32_t c) { return ~c & 0xFFFFFF; };
  const struct {
    const char* what;
    int32_t selected, focus;
    uint32_t ring, corner;
  } cases[] = {
      {"selected", 1, 0, kDark, kDark},
      {"not selected", 0, 0, kGrey, kGrey},
      {"selected with the focus", 1, 1, kDark, inverted(kDark)},
      {"not selected with the focus", 0, 1, kGrey, inverted(kGrey)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    HDC dc = gxGetDIBDC(20, 16);
    ASSERT_NE(dc, nullptr);
    gxSetMapMode(dc, GX_MM_TEXT);
    const RECT all{0, 0, 20, 16}, r{2, 2, 18, 14};
    gxFillRect(dc, &all, gxGetStockBrush(4));
    dlgDrawItemFrame(dc, &r, 2, c.selected, c.focus);
    auto at = [&](int32_t x, int32_t y) { return static_cast<uint32_t>(gxGetPixel(dc, x, y)) & 0xFFFFFF; };
    EXPECT_EQ(at(1, 1), kWhite) << "outside";
    EXPECT_EQ(at(2, 2), c.corner) << "the outer corner";
    EXPECT_EQ(at(3, 2), c.ring) << "the pixel after the corner";
    EXPECT_EQ(at(4, 2), c.corner) << "every other pixel";
    EXPECT_EQ(at(3, 8), c.ring) << "the inner ring of the left side";
    EXPECT_EQ(at(16, 12), c.ring) << "the inner ring at the bottom right";
    EXPECT_EQ(at(4, 4), kWhite) << "inside";
    EXPECT_EQ(at(18, 14), kWhite) << "right of and below the rectangle";
    gxDeleteDC(dc);
  }
  Session s;
  for (int32_t enabled : {1, 0}) {
    HDC dc = gxGetDIBDC(60, 20);
    ASSERT_NE(dc, nullptr);
    gxSetMapMode(dc, GX_MM_TEXT);
    const RECT all{0, 0, 60, 20};
    gxFillRect(dc, &all, gxGetStockBrush(4));
    const BORDERLINESTR line{1, 0, {17, 0, 0}};
    dlgDrawLineSample(s.d(), dc, &all, &line, nullptr, 1, enabled, 0);
    EXPECT_EQ(static_cast<uint32_t>(gxGetPixel(dc, 1, 10)) & 0xFFFFFF, enabled ? kDark : kGrey) << enabled;
    EXPECT_EQ(static_cast<uint32_t>(gxGetPixel(dc, 2, 10)) & 0xFFFFFF, kWhite) << enabled;
    gxDeleteDC(dc);
  }
}

}  // namespace
