// An effect stack as a user makes it: a project whose page carries a
// picture of two flat colours is opened into its board window; the picture
// is selected and Touchup & Effects (3808) opens the picture editor, where
// the sepia variant 5 and then the colour variant 7 are applied, a third
// effect (sepia variant 3) is applied and undone, and OK keeps the rest.
// The designer's edit record must hold the two effects in force over the
// undone one; the project is saved, saved again over that file, reopened,
// and saved once more by the script tool; the renderer paints each save,
// and every half of the picture must show the colour worked out here from
// the tint's and the colour balance's formulas applied to that half's
// source colour.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "../../bcpictool/editor.h"
#include "bcpictool/pictool.h"
#include "canvas/objects.h"
#include "canvas/objtypes.h"
#include "frame/appframe.h"
#include "gxmemman/pool.h"
#include "gxwin/gdi.h"
#include "gxwin/picture.h"
#include "objdialogboard.h"
#include "pngread.h"
#include "printer_tools.h"
#include "windows/docio.h"

namespace {

using namespace objdialogs;

std::string Bin(const std::string& name) { return std::string(KV_BIN_DIR) + "/" + name; }

// The picture's colours (0x00BBGGRR), left half and right half, and its
// place on the first text frame's page (design units).
constexpr COLORREF kLeft = 0x3C78C8, kRight = 0xD28C1E;
constexpr int32_t kX = 6900, kY = 8500, kW = 2400, kH = 1200;
constexpr int32_t kImageW = 64, kImageH = 32;

struct Rgb {
  int32_t r, g, b;
};
Rgb Split(COLORREF c) { return {int32_t(c & 0xFF), int32_t((c >> 8) & 0xFF), int32_t((c >> 16) & 0xFF)}; }
COLORREF Join(Rgb c) { return COLORREF(c.r | c.g << 8 | c.b << 16); }

// The tint at level 0 of the editor's sepia variant i: a gray of weights
// 300, 590 and 110 (thousandths); each channel is that gray plus its share
// of it (red 40 i, green 50 i - 200, blue 45 i - 400 thousandths, at most
// 1000), clamped to 0 .. 255.
Rgb Tint(Rgb c, int32_t i) {
  const int32_t gray = std::clamp((c.r * 300 + c.g * 590 + c.b * 110) / 1000, 0, 255);
  const int32_t parts[3] = {std::min(40 * i, 1000), std::min(50 * i - 200, 1000), std::min(45 * i - 400, 1000)};
  int32_t out[3];
  for (int k = 0; k < 3; ++k) out[k] = std::clamp(gray + gray * parts[k] / 1000, 0, 255);
  return {out[0], out[1], out[2]};
}

// Colour balance of nine factors in thousandths: three records for red,
// green and blue, each giving its channel's share of red, green and blue
// out; rounded and clamped.
Rgb Balance(Rgb c, const int32_t (&f)[9]) {
  int32_t out[3];
  for (int k = 0; k < 3; ++k)
    out[k] = std::clamp(int32_t(std::lround((c.r * f[k] + c.g * f[3 + k] + c.b * f[6 + k]) / 1000.0)), 0, 255);
  return {out[0], out[1], out[2]};
}

// The editor's colour variant 7: every channel out an even third of the
// three in.
constexpr int32_t kThirds[9] = {333, 334, 333, 333, 333, 334, 333, 334, 333};

COLORREF Stacked(COLORREF c) { return Join(Balance(Tint(Split(c), 5), kThirds)); }

std::string Bytes(std::initializer_list<int32_t> fields) {
  std::string s;
  for (int32_t v : fields) Put32(&s, static_cast<uint32_t>(v));
  return s;
}
std::string Bytes(const void* p, uint32_t n) { return std::string(static_cast<const char*>(p), n); }

// A copy of the fixture project with the picture added on the first text
// frame's page, embedded, saved as a file of the test's own.
bool SaveWithPicture(const std::string& image, const std::string& path) {
  VIEWSTR* v = winLoadDocument(kvos::ToUtf16(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd").c_str());
  if (!v) return false;
  DOCUMENTSTR* d = v->document;
  int32_t page = -1;
  const OBJECTSTR* frame = nullptr;
  for (int32_t p = 0; p < d->pageCount && page < 0; ++p)
    for (OBJECTSTR* o = d->pages[p].firstObject; o && page < 0; o = o->next)
      if (o->type == OBJ_TEXTFRAME) {
        page = p;
        frame = o;
      }
  auto* picture = page >= 0 ? static_cast<PICTURESTR*>(objAllocate(d, OBJ_PICTURE)) : nullptr;
  bool ok = picture != nullptr;
  if (ok) {
    picture->picture = static_cast<GXPICSTR*>(vpAlloc(d->pools[0], sizeof(GXPICSTR)));
    ok = picture->picture != nullptr;
  }
  if (ok) {
    *picture->picture = GXPICSTR{};
    gxSetPictureName(picture->picture, kvos::ToUtf16(image).c_str(), 0, 0, 0);
    ok = gxLoadPicture(nullptr, picture->picture) == 0;
    picture->colour2 = 254;
    picture->flags = 0x3800;  // embedded
    picture->x = kX;
    picture->y = kY;
    picture->width = kW;
    picture->height = kH;
    picture->layout = frame->layout;
    picture->design = frame->design;
    picture->block = frame->block;
    objLinkPicture(d, picture);
    ok = ok && objLinkToPage(d, picture, nullptr, page, 0) == 1;
  }
  ok = ok && docSaveFile(nullptr, d, d->layoutSet, kvos::ToUtf16(path).c_str(), 0, nullptr, 0) == 1;
  winFreeLoadedDocument(v);
  return ok;
}

// The picture's place painted by the renderer at 100 dpi; the colours at
// the middle of its left and right halves (0xFFFFFFFF each when it could
// not be painted).
std::pair<COLORREF, COLORREF> Paint(const std::string& file) {
  const std::string png = file + ".png";
  const std::string command = Bin("kvrender") + " --dpi 100 --page 0 --rect " + std::to_string(kX) + " " +
                              std::to_string(kY) + " " + std::to_string(kW) + " " + std::to_string(kH) + " '" +
                              file + "' '" + png + "' >/dev/null 2>&1";
  if (kvtest::printer::Run(command) != 0) return {0xFFFFFFFF, 0xFFFFFFFF};
  int32_t w = 0, h = 0;
  HDC dc = LoadPngImage(png, &w, &h);
  if (!dc) return {0xFFFFFFFF, 0xFFFFFFFF};
  const std::pair<COLORREF, COLORREF> at{gxGetPixel(dc, w / 4, h / 2), gxGetPixel(dc, 3 * w / 4, h / 2)};
  gxDeleteDC(dc);
  return at;
}

void ExpectNear(COLORREF got, COLORREF want, const std::string& where) {
  for (int shift : {0, 8, 16})
    EXPECT_NEAR(int((got >> shift) & 0xFF), int((want >> shift) & 0xFF), 6)
        << where << std::hex << " got " << got << " want " << want;
}

class EffectStackJourney : public Board {
 protected:
  PICTURESTR* Picture() {
    for (int32_t p = 0; p < view_->document->pageCount; ++p)
      for (OBJECTSTR* o = view_->document->pages[p].firstObject; o; o = o->next)
        if (o->type == OBJ_PICTURE && o->x == kX && o->y == kY) return static_cast<PICTURESTR*>(o);
    return nullptr;
  }
  void Reopen(const std::string& file) {
    if (opened_) kvtest::CloseShellBoard(&tree_);
    opened_ = false;
    file_ = file;
    ASSERT_TRUE(kvtest::OpenShellBoard(file_, u"KVEFFECTSTACKJOURNEY", &tree_)) << file_;
    opened_ = true;
    view_ = tree_.view;
  }
};

TEST_F(EffectStackJourney, TwoEffectsKeptOneUndoneSavedTwiceReopenedAndPaintedByTheirFormulas) {
  // The formulas tell the stack from either effect alone on these colours.
  for (COLORREF c : {kLeft, kRight}) {
    ASSERT_NE(Stacked(c), Join(Tint(Split(c), 5)));
    ASSERT_NE(Stacked(c), Join(Balance(Split(c), kThirds)));
  }

  const std::string image = dir_ + "/halves.png";
  {
    HDC img = gxGetDIBDC(kImageW, kImageH);
    ASSERT_NE(img, nullptr);
    gxSetMapMode(img, GX_MM_TEXT);
    const RECT left{0, 0, kImageW / 2, kImageH}, right{kImageW / 2, 0, kImageW, kImageH};
    HBRUSH a = gxCreateSolidBrush(kLeft), b = gxCreateSolidBrush(kRight);
    gxFillRect(img, &left, a);
    gxFillRect(img, &right, b);
    gxDeleteBrush(a);
    gxDeleteBrush(b);
    ASSERT_TRUE(gxSaveDCToPng(img, image.c_str()));
    gxDeleteDC(img);
  }
  const std::string base = dir_ + "/base.kvd";
  ASSERT_TRUE(SaveWithPicture(image, base));
  const auto before = Paint(base);
  ExpectNear(before.first, kLeft, "left, as added");
  ExpectNear(before.second, kRight, "right, as added");

  ASSERT_NO_FATAL_FAILURE(Reopen(base));
  PICTURESTR* picture = Picture();
  ASSERT_NE(picture, nullptr);
  ASSERT_EQ(picture->picture->naturalWidth, kImageW);
  ASSERT_EQ(picture->picture->naturalHeight, kImageH);
  Select({picture});

  // The editor fills its dialog: 521 x 321 dialog units of 6 x 13 / 4 x 8.
  // Its effects panel shows the variants of the sepia command (15); the
  // colour variants come with button 12; 102 applies the variant clicked
  // and 1033 undoes the last effect.
  const RECT client{0, 0, 521 * 6 / 4, 321 * 13 / 8};
  const int32_t viewHeight = client.bottom - 40 - 10;
  const int32_t panelLeft = client.right - 10 - 211 + 10;
  const auto click = [&](int32_t variant) {
    const RECT r = pictool::VariantCell(client, panelLeft, viewHeight, kImageW, kImageH, variant);
    const std::string p = std::to_string((r.left + r.right) / 2) + " " + std::to_string((r.top + r.bottom) / 2);
    return "drag 1002 " + p + " " + p;
  };
  Answer("dialog 192: send 1002 1038 0 15; " + click(5) + "; press 102; press 12; " + click(7) +
         "; press 102; send 1002 1038 0 15; " + click(3) + "; press 102; send 1002 1033; ok");
  Command(3808);
  EXPECT_EQ(gxScriptPending(), 0u);

  GXPICSTR* pic = picture->picture;
  EXPECT_TRUE(pic->flags & GXPIC_TEMPORARY);
  EXPECT_EQ(pic->naturalWidth, kImageW);
  EXPECT_EQ(pic->naturalHeight, kImageH);
  EXPECT_TRUE(view_->document->modified);

  // The stack: sepia, then colour, then the undone sepia above the index.
  const GXPICEDITPIC* record = appPicEditRecord(pic->fileName);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->angle, 0u);
  EXPECT_EQ(record->effectCount, 3);
  EXPECT_EQ(record->effectIndex, 2);
  ASSERT_NE(record->effects, nullptr);
  EXPECT_EQ(record->effects[0].type, GX_EFFECT_TINT);
  EXPECT_EQ(Bytes(record->effects[0].params, 24), Bytes({300, 590, 110, 200, 50, -175}));
  EXPECT_EQ(record->effects[1].type, GX_EFFECT_COLORBALANCE);
  EXPECT_EQ(Bytes(record->effects[1].params, 36),
            Bytes({kThirds[0], kThirds[1], kThirds[2], kThirds[3], kThirds[4], kThirds[5], kThirds[6], kThirds[7],
                   kThirds[8]}));
  EXPECT_EQ(record->effects[2].type, GX_EFFECT_TINT);
  EXPECT_EQ(Bytes(record->effects[2].params, 24), Bytes({300, 590, 110, 120, -50, -265}));

  // Saved, painted; saved again over that file (the picture's data now
  // comes from the file being replaced), painted again.
  const std::string saved = dir_ + "/saved.kvd";
  file_ = saved;
  EXPECT_FALSE(Save().empty());
  const auto once = Paint(saved);
  ExpectNear(once.first, Stacked(kLeft), "left, saved once");
  ExpectNear(once.second, Stacked(kRight), "right, saved once");
  EXPECT_FALSE(Save().empty());
  const auto twice = Paint(saved);
  ExpectNear(twice.first, Stacked(kLeft), "left, saved twice");
  ExpectNear(twice.second, Stacked(kRight), "right, saved twice");

  // Reopened: the picture is the edited one, and a session of the script
  // tool that changes nothing saves it with the same pixels.
  ASSERT_NO_FATAL_FAILURE(Reopen(saved));
  PICTURESTR* again = Picture();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->picture->naturalWidth, kImageW);
  EXPECT_EQ(again->picture->naturalHeight, kImageH);
  kvtest::CloseShellBoard(&tree_);
  opened_ = false;
  const std::string third = dir_ + "/third.kvd";
  kvtest::WriteFile(dir_ + "/nothing.txt", "objects\n");
  const std::string run = kvtest::printer::Output(Bin("kvedit") + " '" + saved + "' '" + dir_ + "/nothing.txt' '" +
                                                  third + "' 2>&1");
  ASSERT_NE(run.find("saved " + third), std::string::npos) << run;
  const auto painted = Paint(third);
  ExpectNear(painted.first, Stacked(kLeft), "left, saved by the script tool");
  ExpectNear(painted.second, Stacked(kRight), "right, saved by the script tool");
}

}  // namespace
