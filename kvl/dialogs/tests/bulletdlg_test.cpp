// The Bullets dialog run from a script as the bullet page of paragraph
// formatting: what it confirms reaches the selected paragraphs (their left
// indent moved by the change of the bullet's position) as one undo step,
// values out of range are refused with their messages, fields that differ
// stay unless set, and Remember keeps the bullet for the bullet command.
#include <gtest/gtest.h>

#include <string>

#include "dialogs/bulletdlg.h"
#include "dialogs/paradlg.h"
#include "doc/document.h"
#include "doc/fmtservices.h"
#include "doc/fmttables.h"
#include "gxwin/dlgdraw.h"
#include "gxwin/gdi.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"
#include "text/charfmt.h"
#include "text/parasel.h"
#include "text/tests/edittest.h"

extern const GXRESTABLE gxres_kvl;

namespace {

void AddScript(const std::string& script) {
  gxScriptClear();
  for (size_t at = 0; at <= script.size();) {
    const size_t end = std::min(script.find('\n', at), script.size());
    const std::string line = script.substr(at, end - at);
    if (!line.empty()) {
      EXPECT_TRUE(gxScriptAdd(line.c_str())) << line;
    }
    at = end + 1;
  }
}

// Each paragraph as "L<left> K<kind> S<size> X<position> Y<offset> C<colour> #<character>", with
// the face and points of a character bullet.
std::string Paras(EditSession& s) {
  DOCUMENTSTR* d = s.v.document;
  std::string out;
  for (PARAGRAPHSTR* p = s.l.s->first; p && p->next; p = p->next) {
    if (p != s.l.s->first) out += "|";
    const PARAFMTSTR& f = d->paraFormats.entries[p->paraFormat];
    const BULLETSTR& b = d->bullets.entries[f.bullet];
    out += "L" + std::to_string(f.values[PV_LEFT]) + " K" + std::to_string(b.kind);
    if (b.kind < 2) continue;
    out += " S" + std::to_string(static_cast<int16_t>(b.value2)) + " X" +
           std::to_string(static_cast<int16_t>(b.value4)) + " Y" + std::to_string(static_cast<int16_t>(b.value6)) +
           " C" + std::to_string(b.color);
    if (b.kind != BULLET_CHARACTER) continue;
    out += " #" + std::to_string(b.value10);
    const CHARFMTSTR& c = d->charFormats.entries[b.charFormat];
    int32_t count = 0;
    const DOCFONTSTR* fonts = txtFonts(d, &count);
    std::string face;
    for (int i = 0; fonts && c.font < count && i < DOCFONT_FACE_UNITS && fonts[c.font].face[i]; ++i)
      face += static_cast<char>(fonts[c.font].face[i]);
    out += " " + face + "@" + std::to_string(c.size);
  }
  return out;
}

// Two paragraphs with no bullet, left indents 300 and 600, both selected.
constexpr char kTwoPlain[] =
    "pages 3000 4000 0\nbullet star 4 200\npara left=300 : ab\npara left=600 : cd\n";

TEST(BulletsDialog, TheConfirmedBulletReachesTheSelectedParagraphs) {
  const struct {
    const char* what;
    const char* script;
    const char* result;
  } cases[] = {
      {"the 6-point dot preset gives size 100; the position moves each left indent",
       "dialog 2004: set 15 1; set 3 300; ok", "L600 K2 S100 X300 Y0 C0|L900 K2 S100 X300 Y0 C0"},
      {"the 3-point diamond preset gives size 50", "dialog 2004: set 17 1; ok",
       "L300 K3 S50 X0 Y0 C0|L600 K3 S50 X0 Y0 C0"},
      {"typing a size picks its page", "dialog 2004: set 2 127; set 4 -333; ok",
       "L300 K3 S2117 X0 Y-333 C0|L600 K3 S2117 X0 Y-333 C0"},
      {"a 2-point dot is refused", "dialog 2004: set 1 2; ok\nbox 2005 -> 1", "L300 K1|L600 K1"},
      {"a vertical offset of 334 is refused", "dialog 2004: set 12 1; set 4 334; ok\nbox 2007 -> 1",
       "L300 K1|L600 K1"},
      {"a horizontal position past 2400 is refused", "dialog 2004: set 12 1; set 3 2401; ok\nbox * -> 1",
       "L300 K1|L600 K1"},
      {"a typed character makes a character bullet in the face and size given",
       "dialog 2004: text 9 KV Test Fixed; set 6 65; set 10 12; ok",
       "L300 K4 S0 X0 Y0 C0 #65 KV Test Fixed@200|L600 K4 S0 X0 Y0 C0 #65 KV Test Fixed@200"},
      {"Next after character 256 gives 1", "dialog 2004: text 9 KV Test Fixed; set 6 256; press 7; set 10 20; ok",
       "L300 K4 S0 X0 Y0 C0 #1 KV Test Fixed@333|L600 K4 S0 X0 Y0 C0 #1 KV Test Fixed@333"},
      {"a negative indent stops at 0", "dialog 2004: set 13 1; set 3 -450; ok",
       "L0 K2 S67 X-450 Y0 C0|L150 K2 S67 X-450 Y0 C0"},
      {"cancelled", "dialog 2004: set 15 1; set 3 300; cancel", "L300 K1|L600 K1"},
  };
  for (const auto& c : cases) {
    EditSession s(kTwoPlain);
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    s.Run("key shift+down\nkey shift+end");
    const std::string before = Paras(s);
    AddScript(c.script);
    EXPECT_EQ(dlgParagraphCommand(s.v.document, &s.v, s.v.editStore, DLG_PARA_PAGE_BULLETS), 1) << c.what;
    EXPECT_EQ(gxScriptPending(), 0u) << c.what;
    EXPECT_EQ(gxScriptUnscripted(), 0) << c.what;
    EXPECT_EQ(Paras(s), c.result) << c.what;
    std::string why;
    EXPECT_TRUE(txtCheckEditInvariants(&s.v, &why)) << c.what << ": " << why;
    s.Run("undo\nlayout");
    EXPECT_EQ(Paras(s), before) << c.what;
  }
}

// Paragraphs whose bullets differ in position: the dialog shows the
// position indeterminate and a size change keeps each one's own position
// (and indent, which follows no position change).
TEST(BulletsDialog, FieldsThatDifferStayUnlessSet) {
  EditSession s("pages 3000 4000 0\nbullet a 2 200\nbullet b 2 400\n"
                "para left=200 bullet=a : ab\npara left=400 bullet=b : cd\n");
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  s.Run("key shift+down\nkey shift+end");
  BULLETSTR summary{};
  ASSERT_EQ(dlgSummarizeBullets(s.v.document, &s.v, 0x8000, &summary), 1);
  EXPECT_EQ(summary.kind, 2);
  EXPECT_EQ(summary.value4, 0x8000);
  AddScript("dialog 2004: set 16 1; ok");
  EXPECT_EQ(dlgParagraphCommand(s.v.document, &s.v, s.v.editStore, DLG_PARA_PAGE_BULLETS), 1);
  EXPECT_EQ(Paras(s), "L200 K2 S117 X200 Y0 C0|L400 K2 S117 X400 Y0 C0");
  // Setting the position makes it one for both, each indent moving by its
  // own bullet's change.
  AddScript("dialog 2004: set 3 300; ok");
  EXPECT_EQ(dlgParagraphCommand(s.v.document, &s.v, s.v.editStore, DLG_PARA_PAGE_BULLETS), 1);
  EXPECT_EQ(Paras(s), "L300 K2 S117 X300 Y0 C0|L300 K2 S117 X300 Y0 C0");
}

// Remember is offered only while every field is known and the colour is
// one of the first 17; kept, the bullet command puts that bullet on.
TEST(BulletsDialog, RememberKeepsTheBulletForTheBulletCommand) {
  const struct {
    const char* what;
    const char* script;
    bool kept;
  } cases[] = {
      {"a dot with every field known", "dialog 2004: set 14 1; set 3 250; set 5 16; set 11 1; ok", true},
      {"a colour past 16", "dialog 2004: set 14 1; set 3 250; set 5 17; set 11 1; ok", false},
      {"a bullet of kind none", "dialog 2004: set 0 1; set 3 250; set 11 1; ok", false},
      {"Remember left off", "dialog 2004: set 14 1; set 3 250; ok", false},
  };
  ASSERT_TRUE(gxCfgOpen(u"KvlBulletsTest"));
  for (const auto& c : cases) {
    *dlgRememberedBullet() = DLGBULLETSTR{};
    gxWriteCfgInt(u"WPBLT", u"TYPE", 0);
    EditSession s("pages 3000 4000 0\nbullet star 4 200\npara : ab\npara : cd\n");
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    AddScript(c.script);
    EXPECT_EQ(dlgParagraphCommand(s.v.document, &s.v, s.v.editStore, DLG_PARA_PAGE_BULLETS), 1) << c.what;
    const DLGBULLETSTR& r = *dlgRememberedBullet();
    EXPECT_EQ(r.kind, c.kept ? 2 : 0) << c.what;
    EXPECT_EQ(gxGetCfgInt(u"WPBLT", u"TYPE", -1), c.kept ? 2 : 0) << c.what;
    if (!c.kept) continue;
    EXPECT_EQ(r.size, 83) << c.what;
    EXPECT_EQ(r.position, 250) << c.what;
    EXPECT_EQ(gxGetCfgInt(u"WPBLT", u"XPOS", -1), 250) << c.what;
    EXPECT_EQ(gxGetCfgInt(u"WPBLT", u"COLOR", -1), 16) << c.what;
    EXPECT_EQ(std::u16string(r.face), u"KV Test Fixed") << c.what;
    // The bullet command on the second paragraph, which has none.
    s.Run("key down");
    EXPECT_EQ(txtToggleBullets(s.v.document, &s.v), 1) << c.what;
    EXPECT_EQ(Paras(s), "L250 K2 S83 X250 Y0 C16|L250 K2 S83 X250 Y0 C16") << c.what;
  }
  *dlgRememberedBullet() = DLGBULLETSTR{};
  gxCfgClose(0);
}

// The preset buttons show which size the bullet has: the chosen one is
// framed two pixels wide, the others one.
struct Frames {
  int32_t frame[22] = {};
};
void ReadFrame(uint32_t dialog, int32_t item, HDC dc, void* user) {
  if (dialog != DLG_BULLETS || item < BDI_DOT_PRESETS || item >= BDI_DIAMOND_PRESETS + 5) return;
  int32_t w = 0, h = 0, stride = 0;
  const uint8_t* px = gxGetDCImage(dc, &w, &h, &stride);
  if (!px || w < 4 || h < 4) return;
  // The second pixel of the second row: dark only inside a 2-pixel frame.
  const uint8_t* p = px + stride + 4;
  static_cast<Frames*>(user)->frame[item] = (p[0] < 128 && p[1] < 128 && p[2] < 128) ? 2 : 1;
}

TEST(BulletsDialog, TheChosenPresetIsFramedWider) {
  EditSession s(kTwoPlain);
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  Frames frames;
  gxTestSetDrawnItemHook(ReadFrame, &frames);
  AddScript("dialog 2004: set 20 1; cancel");
  EXPECT_EQ(dlgParagraphCommand(s.v.document, &s.v, s.v.editStore, DLG_PARA_PAGE_BULLETS), 1);
  gxTestSetDrawnItemHook(nullptr, nullptr);
  for (int32_t i = BDI_DOT_PRESETS; i < BDI_DIAMOND_PRESETS + 5; ++i)
    EXPECT_EQ(frames.frame[i], i == 20 ? 2 : 1) << "preset item " << i;
}

// Each preset button shows its shape centred at its size in screen pixels
// (points·96/72; a diamond's made even): a dot fills the middle row of its
// box and leaves the box's corners, a diamond leaves a quarter of the box
// at each corner.
struct Shapes {
  RECT ink[22] = {};
  bool cornerInked[22] = {};
};
void ReadShape(uint32_t dialog, int32_t item, HDC dc, void* user) {
  if (dialog != DLG_BULLETS || item < BDI_DOT_PRESETS || item >= BDI_DIAMOND_PRESETS + 5) return;
  int32_t w = 0, h = 0, stride = 0;
  const uint8_t* px = gxGetDCImage(dc, &w, &h, &stride);
  if (!px) return;
  auto dark = [&](int32_t x, int32_t y) {
    const uint8_t* p = px + y * stride + x * 4;
    return p[0] < 128 && p[1] < 128 && p[2] < 128;
  };
  RECT r{w, h, -1, -1};
  for (int32_t y = 3; y < h - 3; ++y)  // inside the frame
    for (int32_t x = 3; x < w - 3; ++x)
      if (dark(x, y)) r = RECT{std::min<int32_t>(r.left, x), std::min<int32_t>(r.top, y),
                               std::max<int32_t>(r.right, x + 1), std::max<int32_t>(r.bottom, y + 1)};
  auto* s = static_cast<Shapes*>(user);
  s->ink[item] = r;
  s->cornerInked[item] = r.right > r.left && dark(r.left, r.top);
}

TEST(BulletsDialog, ThePresetsShowTheirShapes) {
  EditSession s(kTwoPlain);
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  Shapes shapes;
  gxTestSetDrawnItemHook(ReadShape, &shapes);
  AddScript("dialog 2004: cancel");
  dlgParagraphCommand(s.v.document, &s.v, s.v.editStore, DLG_PARA_PAGE_BULLETS);
  gxTestSetDrawnItemHook(nullptr, nullptr);
  // 3 to 7 points: 4, 5, 6, 8 and 9 pixels; diamonds 4, 6, 6, 8 and 10.
  const int32_t dots[5] = {4, 5, 6, 8, 9}, diamonds[5] = {4, 6, 6, 8, 10};
  for (int32_t k = 0; k < 5; ++k) {
    for (bool diamond : {false, true}) {
      const int32_t item = (diamond ? BDI_DIAMOND_PRESETS : BDI_DOT_PRESETS) + k;
      const int32_t size = diamond ? diamonds[k] : dots[k];
      const RECT& r = shapes.ink[item];
      SCOPED_TRACE("preset item " + std::to_string(item));
      // A diamond's outline takes in its far corners: one pixel more.
      EXPECT_EQ(r.right - r.left, size + (diamond ? 1 : 0));
      EXPECT_EQ(r.bottom - r.top, size + (diamond ? 1 : 0));
      // Centred in the 24-pixel button.
      EXPECT_EQ(r.left, (24 - size) / 2);
      EXPECT_EQ(r.top, (24 - size) / 2);
      if (size >= 6) {
        EXPECT_FALSE(shapes.cornerInked[item]);
      }
    }
  }
}

// A preset confirmed shows as the chosen one when the dialog opens again:
// the stored size (points·1200/72, to the nearest unit) read back to the
// nearest point is the preset's own size, for every preset of both kinds.
TEST(BulletsDialog, AConfirmedPresetIsFramedWhenTheDialogOpensAgain) {
  for (int32_t chosen = BDI_DOT_PRESETS; chosen < BDI_DIAMOND_PRESETS + 5; ++chosen) {
    EditSession s(kTwoPlain);
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    AddScript("dialog 2004: set " + std::to_string(chosen) + " 1; ok");
    EXPECT_EQ(dlgParagraphCommand(s.v.document, &s.v, s.v.editStore, DLG_PARA_PAGE_BULLETS), 1) << chosen;
    Frames frames;
    gxTestSetDrawnItemHook(ReadFrame, &frames);
    AddScript("dialog 2004: cancel");
    dlgParagraphCommand(s.v.document, &s.v, s.v.editStore, DLG_PARA_PAGE_BULLETS);
    gxTestSetDrawnItemHook(nullptr, nullptr);
    for (int32_t i = BDI_DOT_PRESETS; i < BDI_DIAMOND_PRESETS + 5; ++i)
      EXPECT_EQ(frames.frame[i], i == chosen ? 2 : 1) << "chosen " << chosen << ", preset item " << i;
  }
}

}  // namespace

namespace {

// A character bullet whose character format is bold: a change of colour
// or position keeps that format; setting the face or the font size makes
// the bullet a plain format of that face and size.
TEST(BulletsDialog, AFaceLeftAsShownKeepsTheBulletsCharacterFormat) {
  const struct {
    const char* what;
    const char* script;
    bool kept;
    int16_t size;  // of the bullet's format afterwards
  } cases[] = {
      {"the colour", "dialog 2004: set 5 3; ok", true, 200},
      {"the position", "dialog 2004: set 3 150; ok", true, 200},
      {"the font size", "dialog 2004: set 10 14; ok", false, 233},
      {"the face typed as it is", "dialog 2004: text 9 KV Test Fixed; ok", false, 200},
  };
  for (const auto& c : cases) {
    EditSession s("pages 3000 4000 0\nbullet star 4 200\npara bullet=star : ab\npara bullet=star : cd\n");
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    DOCUMENTSTR* d = s.v.document;
    DOCFONTSTR face{};
    const std::u16string name = u"KV Test Fixed";
    std::copy(name.begin(), name.end(), face.face);
    CHARFMTSTR bold = d->charFormats.entries[0];
    bold.font = static_cast<int16_t>(txtAddFont(d, &face));
    bold.size = 200;
    bold.attributes = static_cast<uint16_t>((bold.attributes & ~CF_WEIGHT) | 7);
    const int32_t boldIndex = txtAddCharFormat(d, &bold, -1);
    ASSERT_GT(boldIndex, 0);
    const uint16_t star = d->paraFormats.entries[s.l.s->first->paraFormat].bullet;
    d->bullets.entries[star].charFormat = static_cast<uint16_t>(boldIndex);
    d->bullets.entries[star].value10 = 42;
    s.Run("key shift+down\nkey shift+end");
    AddScript(c.script);
    EXPECT_EQ(dlgParagraphCommand(d, &s.v, s.v.editStore, DLG_PARA_PAGE_BULLETS), 1) << c.what;
    EXPECT_EQ(gxScriptPending(), 0u) << c.what;
    for (PARAGRAPHSTR* p = s.l.s->first; p && p->next; p = p->next) {
      const BULLETSTR& b = d->bullets.entries[d->paraFormats.entries[p->paraFormat].bullet];
      EXPECT_EQ(b.kind, BULLET_CHARACTER) << c.what;
      EXPECT_EQ(b.charFormat == boldIndex, c.kept) << c.what;
      const CHARFMTSTR& f = d->charFormats.entries[b.charFormat];
      EXPECT_EQ(f.size, c.size) << c.what;
      EXPECT_EQ(f.attributes & CF_WEIGHT, c.kept ? 7 : 0) << c.what;
      EXPECT_EQ(f.font, bold.font) << c.what;
    }
  }
}

}  // namespace
