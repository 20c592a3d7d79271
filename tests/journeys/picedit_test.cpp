// Picture touch-up as a user runs it on the sample project: the sample's
// picture selected in its board window, Touchup & Effects (3808) opens the
// picture editor; the user picks the "4 x 6" shape, draws a crop over the
// whole picture, saves it, turns the picture right, applies a sepia and a
// colour variant, undoes the last one, redoes it from the history list,
// undoes it again and presses OK. The edit record the
// designer keeps must hold exactly the crop, turn and effects worked out
// here from the editor's rules; the picture the object now shows must have
// the pixels computed here from the original's; the project saves, reopens
// and the picture is edited again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "bcbcc/bitmap.h"
#include "../../bcpictool/editor.h"
#include "bcpictool/pictool.h"
#include "frame/appframe.h"
#include "gxmemman/stream.h"
#include "gxwin/gdi.h"
#include "gxwin/gxtest.h"
#include "gxwin/picture.h"
#include "objdialogboard.h"

namespace {

using namespace objdialogs;

std::string Bytes(std::initializer_list<int32_t> fields) {
  std::string s;
  for (int32_t v : fields) Put32(&s, static_cast<uint32_t>(v));
  return s;
}
std::string Bytes(const void* p, uint32_t n) { return std::string(static_cast<const char*>(p), n); }

uint32_t Pixel(const _BITMAPHANDLE* b, int32_t x, int32_t y) {
  const uint8_t* row = b->Data + size_t(y) * b->BytesPerLine;
  const int32_t n = b->BitsPerPixel / 8;
  const uint8_t* p = row + size_t(x) * n;
  if (b->Order == ORDER_RGB) return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
  return (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
}

// The sepia of level 0, variant i: a gray of weights 300, 590, 110 with the
// tint's parts added (thousandths), each channel clamped.
uint32_t Sepia(uint32_t c, int32_t i) {
  const int32_t r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
  int32_t gray = (r * 300 + g * 590 + b * 110) / 1000;
  gray = std::min(255, std::max(0, gray));
  const int32_t parts[3] = {std::min(40 * i, 1000), std::min(50 * i - 200, 1000), std::min(45 * i - 400, 1000)};
  uint32_t out = 0;
  for (int32_t k = 0; k < 3; ++k) out = out << 8 | uint32_t(std::min(255, std::max(0, gray + gray * parts[k] / 1000)));
  return out;
}

class PictureEditJourney : public Board {
 protected:
  PICTURESTR* Picture() {
    for (OBJECTSTR* o = view_->document->pages[tree_.page].firstObject; o; o = o->next)
      if (o->type == OBJ_PICTURE) return static_cast<PICTURESTR*>(o);
    return nullptr;
  }
  // The picture's own bytes as a file of this test.
  std::u16string Extract(const GXPICSTR* pic, const std::string& name) {
    uint32_t length = 0;
    uint8_t* bytes = gxReadPictureBytes(nullptr, pic, &length);
    EXPECT_NE(bytes, nullptr);
    const std::string path = dir_ + "/" + name;
    kvtest::WriteFile(path, std::string(reinterpret_cast<char*>(bytes), length));
    free(bytes);
    return kvos::ToUtf16(path);
  }
};

TEST_F(PictureEditJourney, CropTurnEffectsUndoOkSaveReopenAndEditAgain) {
  PICTURESTR* picture = Picture();
  ASSERT_NE(picture, nullptr);
  Select({picture});
  const std::u16string original = Extract(picture->picture, "original");
  bcBitmap source;
  source.Always24Bit(true);
  ASSERT_NE(source.LoadBitmapW(original.c_str()), 0);
  const int32_t W = source.GetHandle()->Width, H = source.GetHandle()->Height;

  // The editor fills the dialog: 521 x 321 dialog units of 6 x 13 / 4 x 8.
  const RECT client{0, 0, 521 * 6 / 4, 321 * 13 / 8};
  // The crop drawn from beyond the top-left to beyond the bottom-right
  // under "4 x 6" in landscape (6 : 4) is the largest 6 : 4 rectangle from
  // the top-left corner.
  int32_t cw = W, ch = H;
  if (int64_t(W) * 4 / 6 >= H) cw = H * 6 / 4;
  else ch = W * 4 / 6;
  const int32_t right = (W - cw) * 10000 / W, bottom = (H - ch) * 10000 / H;
  // Turned right, the picture is ch x cw; the effects panel's view is the
  // client less the margins, the bottom bar and the side panel.
  const int32_t viewHeight = client.bottom - 40 - 10;
  const int32_t panelLeft = client.right - 10 - 211 + 10;
  const RECT sepia = pictool::VariantCell(client, panelLeft, viewHeight, ch, cw, 5);
  const RECT colour = pictool::VariantCell(client, panelLeft, viewHeight, ch, cw, 7);
  const auto click = [](const RECT& r) {
    const std::string p = std::to_string((r.left + r.right) / 2) + " " + std::to_string((r.top + r.bottom) / 2);
    return "drag 1002 " + p + " " + p;
  };
  // The history list (119) opens with a click on its 22-pixel line; in
  // the editor's bottom bar it has no room below, so it opens upwards: its
  // rows, 16 pixels each, from the top of the raised list: "Original",
  // "Sepia", "Colorize". Undone with the undo message, redone by picking
  // "Colorize" in the list, undone again.
  const std::string pickColorize =
      "drag 119 20 11 20 11; drag 119 20 " + std::to_string(2 * 16 + 8) + " 20 " + std::to_string(2 * 16 + 8);
  Answer("dialog 192: press 9; press 128; drag 1002 1 1 " + std::to_string(client.right - 5) + " " +
         std::to_string(client.bottom - 5) + "; press 112; press 6; send 1002 1038 0 15; " + click(sepia) +
         "; press 102; press 12; " + click(colour) + "; press 102; send 1002 1033; " + pickColorize +
         "; send 1002 1033; ok");
  Command(3808);
  EXPECT_EQ(gxScriptPending(), 0u);

  // The picture now names the edited file, a temporary copy of ours.
  GXPICSTR* pic = picture->picture;
  EXPECT_TRUE(pic->flags & GXPIC_TEMPORARY);
  EXPECT_EQ(pic->dataPosition, 0);
  EXPECT_EQ(pic->naturalWidth, ch);
  EXPECT_EQ(pic->naturalHeight, cw);
  EXPECT_TRUE(view_->document->modified);

  // The designer's edit record: the crop stored before the turn, the
  // turn, and both effects with the undo position after the first.
  const GXPICEDITPIC* record = appPicEditRecord(pic->fileName);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->angle, 9000u);
  EXPECT_EQ(Bytes(&record->cropLeft, 16), Bytes({0, 0, right, bottom}));
  EXPECT_EQ(record->effectCount, 2);
  EXPECT_EQ(record->effectIndex, 1);
  ASSERT_NE(record->effects, nullptr);
  EXPECT_EQ(record->effects[0].type, GX_EFFECT_TINT);
  EXPECT_EQ(Bytes(record->effects[0].params, 24), Bytes({300, 590, 110, 200, 50, -175}));
  EXPECT_EQ(record->effects[1].type, GX_EFFECT_COLORBALANCE);
  EXPECT_EQ(Bytes(record->effects[1].params, 36), Bytes({333, 334, 333, 333, 333, 334, 333, 334, 333}));

  // The edited picture: cropped, turned clockwise, sepia of variant 5;
  // the colour variant undone.
  bcBitmap edited;
  ASSERT_NE(edited.LoadBitmapW(pic->fileName), 0);
  ASSERT_EQ(edited.GetHandle()->Width, ch);
  ASSERT_EQ(edited.GetHandle()->Height, cw);
  for (POINT at : {POINT{0, 0}, POINT{ch - 1, 0}, POINT{ch / 2, cw / 3}, POINT{ch / 4, cw - 1}}) {
    // Turned clockwise: the new (x, y) was (y, ch - 1 - x) of the crop.
    const uint32_t was = Pixel(source.GetHandle(), at.y, ch - 1 - at.x);
    const uint32_t expected = Sepia(was, 5), got = Pixel(edited.GetHandle(), at.x, at.y);
    for (int shift : {16, 8, 0})
      EXPECT_NEAR(int((got >> shift) & 0xFF), int((expected >> shift) & 0xFF), 6)
          << at.x << "," << at.y << std::hex << " got " << got << " expected " << expected;
  }

  // Run again on the result and cancelled: the first edit's file stays in
  // use, with its record.
  const std::u16string first = pic->fileName;
  Answer("dialog 192: cancel");
  Command(3808);
  EXPECT_EQ(gxScriptPending(), 0u);
  EXPECT_EQ(std::u16string(pic->fileName), first);
  EXPECT_EQ(appPicEditRecord(pic->fileName), record);

  EXPECT_TRUE(kvtest::ReadFile(kvos::ToUtf8(pic->fileName)).size() > 0);

  // Saved, reopened: the picture is the edited one, and it edits again
  // from there (a fresh history: the kept edit went with the run's files).
  const std::string saved = Save();
  EXPECT_FALSE(saved.empty());
  kvtest::CloseShellBoard(&tree_);
  opened_ = false;
  ASSERT_TRUE(kvtest::OpenShellBoard(file_, u"KVPICTUREEDITJOURNEY", &tree_));
  opened_ = true;
  view_ = tree_.view;
  PICTURESTR* again = Picture();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->picture->naturalWidth, ch);
  EXPECT_EQ(again->picture->naturalHeight, cw);
  Select({again});
  Answer("dialog 192: press 5; ok");
  Command(3808);
  EXPECT_EQ(gxScriptPending(), 0u);
  EXPECT_EQ(again->picture->naturalWidth, cw);
  EXPECT_EQ(again->picture->naturalHeight, ch);
  const GXPICEDITPIC* second = appPicEditRecord(again->picture->fileName);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->angle, 27000u);
  EXPECT_EQ(second->effectCount, 0);
  EXPECT_EQ(Bytes(&second->cropLeft, 16), Bytes({0, 0, 0, 0}));
}

// Edited again from the designer and confirmed without a change: the
// second edit starts from the first one's result as it is (cropped to
// "4 x 6" and turned right), so the picture keeps the first result's size
// and pixels instead of being cropped and turned once more; the record
// kept is the first one's. Saved, reopened: the size holds.
TEST_F(PictureEditJourney, EditedAgainWithoutAChangeKeepsTheFirstResult) {
  PICTURESTR* picture = Picture();
  ASSERT_NE(picture, nullptr);
  Select({picture});
  const std::u16string original = Extract(picture->picture, "again-original");
  bcBitmap source;
  source.Always24Bit(true);
  ASSERT_NE(source.LoadBitmapW(original.c_str()), 0);
  const int32_t W = source.GetHandle()->Width, H = source.GetHandle()->Height;
  int32_t cw = W, ch = H;
  if (int64_t(W) * 4 / 6 >= H) cw = H * 6 / 4;
  else ch = W * 4 / 6;
  ASSERT_TRUE(cw != W || ch != H) << "the crop must cut something off for this journey";
  const int32_t right = (W - cw) * 10000 / W, bottom = (H - ch) * 10000 / H;
  const RECT client{0, 0, 521 * 6 / 4, 321 * 13 / 8};
  Answer("dialog 192: press 9; press 128; drag 1002 1 1 " + std::to_string(client.right - 5) + " " +
         std::to_string(client.bottom - 5) + "; press 112; press 6; ok");
  Command(3808);
  EXPECT_EQ(gxScriptPending(), 0u);
  GXPICSTR* pic = picture->picture;
  const std::u16string first = pic->fileName;
  bcBitmap once;
  once.Always24Bit(true);
  ASSERT_NE(once.LoadBitmapW(first.c_str()), 0);
  ASSERT_EQ(once.GetHandle()->Width, ch);
  ASSERT_EQ(once.GetHandle()->Height, cw);

  Answer("dialog 192: ok");
  Command(3808);
  EXPECT_EQ(gxScriptPending(), 0u);
  const std::u16string second = pic->fileName;
  EXPECT_NE(second, first) << "a new file of the second edit";
  EXPECT_EQ(pic->naturalWidth, ch);
  EXPECT_EQ(pic->naturalHeight, cw);
  bcBitmap twice;
  twice.Always24Bit(true);
  ASSERT_NE(twice.LoadBitmapW(second.c_str()), 0);
  ASSERT_EQ(twice.GetHandle()->Width, ch);
  ASSERT_EQ(twice.GetHandle()->Height, cw);
  // The first result written again in its own format: a JPEG is encoded
  // once more, so each channel may move by the codec's rounding, no more.
  const bool jpeg = kvtest::ReadFile(kvos::ToUtf8(second)).rfind("\xFF\xD8", 0) == 0;
  const int32_t slack = jpeg ? 6 : 0;
  int32_t worst = 0;
  for (int32_t y = 0; y < cw; ++y)
    for (int32_t x = 0; x < ch; ++x) {
      const uint32_t a = Pixel(once.GetHandle(), x, y), b = Pixel(twice.GetHandle(), x, y);
      for (int shift : {16, 8, 0})
        worst = std::max(worst, std::abs(int32_t((a >> shift) & 0xFF) - int32_t((b >> shift) & 0xFF)));
    }
  EXPECT_LE(worst, slack) << (jpeg ? "JPEG" : "lossless");
  const GXPICEDITPIC* record = appPicEditRecord(pic->fileName);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->angle, 9000u);
  EXPECT_EQ(Bytes(&record->cropLeft, 16), Bytes({0, 0, right, bottom}));
  EXPECT_EQ(record->effectCount, 0);

  const std::string saved = Save();
  EXPECT_FALSE(saved.empty());
  kvtest::CloseShellBoard(&tree_);
  opened_ = false;
  ASSERT_TRUE(kvtest::OpenShellBoard(file_, u"KVPICTUREEDITJOURNEY", &tree_));
  opened_ = true;
  view_ = tree_.view;
  PICTURESTR* reopened = Picture();
  ASSERT_NE(reopened, nullptr);
  EXPECT_EQ(reopened->picture->naturalWidth, ch);
  EXPECT_EQ(reopened->picture->naturalHeight, cw);
}

// The slide show on the sample's picture: the picture as it is, turned
// right, and its left half, each captioned; paged with the arrow keys (a
// held key steps once), played with Space and closed with Escape. What
// the show paints is checked at chosen points against the original's
// pixels mapped through the turn and the crop.
std::vector<GXSLIDESHOWNOTIFY> g_slides;
LRESULT SlideOwnerProc(HWND w, uint32_t m, WPARAM wp, LPARAM lp) {
  if (m == 1143) g_slides.push_back(*reinterpret_cast<const GXSLIDESHOWNOTIFY*>(lp));
  return DefWindowProc(w, m, wp, lp);
}

TEST_F(PictureEditJourney, SlideShowOfTheSamplesPicturePagedWithItsKeys) {
  PICTURESTR* picture = Picture();
  ASSERT_NE(picture, nullptr);
  const std::u16string original = Extract(picture->picture, "slides");
  bcBitmap source;
  source.Always24Bit(true);
  ASSERT_NE(source.LoadBitmapW(original.c_str()), 0);
  const _BITMAPHANDLE* src = source.GetHandle();
  const int32_t W = src->Width, H = src->Height;

  // The library's start, as the designer's start-up runs it.
  ASSERT_TRUE(gxPicToolInit(gxPicToolInstance()));
  if (!gxClassExists(u"SlideJourneyOwner")) {
    GXWNDCLASS c{};
    c.proc = SlideOwnerProc;
    c.className = u"SlideJourneyOwner";
    gxRegisterClass(&c);
  }
  const RECT r{0, 0, 200, 100};
  HWND owner = gxCreateWindow(u"SlideJourneyOwner", u"", 0, &r, HWND(), 0, HINSTANCE(), nullptr);
  ASSERT_TRUE(owner);
  g_slides.clear();
  GXPICBROWSEPIC slides[3]{};
  const char16_t* captions[3] = {u"Summer", u"Summer, turned", u"Summer, left half"};
  for (int32_t i = 0; i < 3; ++i) {
    slides[i].path = original.c_str();
    slides[i].name = captions[i];
  }
  slides[1].rotation = 9000;
  slides[2].crop = RECT{0, 0, 5000, 0};
  HWND show = gxCreateSlideShow(owner, 31, slides, 3, 0, 0, nullptr);
  ASSERT_TRUE(show);

  RECT client{};
  GetClientRect(show, &client);
  const int32_t aw = client.right, ah = client.bottom - 30;  // full screen: no margins
  // The original's colour around (x, y): a 5 x 5 average, as the show
  // shrinks the picture to its area.
  const auto around = [&](double x, double y) {
    int32_t sum[3] = {}, n = 0;
    for (int32_t dy = -2; dy <= 2; ++dy)
      for (int32_t dx = -2; dx <= 2; ++dx) {
        const int32_t px = std::clamp(int32_t(x) + dx, 0, W - 1), py = std::clamp(int32_t(y) + dy, 0, H - 1);
        const uint32_t c = Pixel(src, px, py);
        sum[0] += (c >> 16) & 0xFF, sum[1] += (c >> 8) & 0xFF, sum[2] += c & 0xFF, ++n;
      }
    return uint32_t(sum[0] / n) << 16 | uint32_t(sum[1] / n) << 8 | uint32_t(sum[2] / n);
  };
  // Slide i at the fraction (u, v) of what it shows, in the original.
  const auto expected = [&](int32_t i, double u, double v) {
    if (i == 1) return around(v * W, (1 - u) * H);  // turned right
    if (i == 2) return around(u * (W / 2), v * H);   // the left half
    return around(u * W, v * H);
  };
  const auto paintedAt = [&](int32_t i, double u, double v) {
    const int32_t tw = i == 1 ? H : i == 2 ? W / 2 : W, th = i == 1 ? W : H;
    const double scale = std::min(1.0, std::min(double(aw) / tw, double(ah) / th));
    const int32_t x = aw / 2 + int32_t((u - 0.5) * tw * scale), y = ah / 2 + int32_t((v - 0.5) * th * scale);
    HDC dc = gxGetDIBDC(client.right, client.bottom);
    gxTestPaintInto(show, dc);
    const COLORREF c = gxGetPixel(dc, x, y);
    gxDeleteDC(dc);
    return (c & 0xFF) << 16 | (c & 0xFF00) | ((c >> 16) & 0xFF);
  };
  const auto check = [&](int32_t i) {
    for (const auto& at : {std::pair{0.3, 0.3}, std::pair{0.7, 0.4}, std::pair{0.5, 0.75}}) {
      const uint32_t want = expected(i, at.first, at.second), got = paintedAt(i, at.first, at.second);
      for (int shift : {16, 8, 0})
        EXPECT_NEAR(int((got >> shift) & 0xFF), int((want >> shift) & 0xFF), 32)
            << "slide " << i << " at " << at.first << "," << at.second << std::hex << " got " << got << " want "
            << want;
    }
    HWND caption{};
    int32_t n = 0;
    const HWND* kids = gxGetChildren(show, &n);
    for (int32_t k = 0; k < n && !caption; ++k) {
      char16_t name[16] = {};
      GetClassName(kids[k], name, 16);
      if (std::u16string(name) == u"Static") caption = kids[k];
    }
    ASSERT_TRUE(caption);
    char16_t text[64] = {};
    GetWindowText(caption, text, 64);
    EXPECT_EQ(std::u16string(text), captions[i]);
  };

  check(0);
  SendMessage(show, WM_KEYDOWN, 39, 1);  // right
  check(1);
  SendMessage(show, WM_KEYDOWN, 39, 4);  // held: repeats are not steps
  SendMessage(show, WM_KEYDOWN, 39, 1);
  check(2);
  SendMessage(show, WM_KEYDOWN, 39, 1);  // round to the first
  check(0);
  SendMessage(show, WM_KEYDOWN, 37, 1);  // back round to the last
  check(2);
  SendMessage(show, WM_KEYDOWN, 32, 1);  // Space: on at once, then playing
  check(0);
  SendMessage(show, WM_KEYDOWN, 27, 1);  // Escape
  EXPECT_FALSE(IsWindow(show));
  std::vector<std::pair<int32_t, int32_t>> told;
  for (const GXSLIDESHOWNOTIFY& n : g_slides) told.push_back({n.code, n.value});
  EXPECT_EQ(told, (std::vector<std::pair<int32_t, int32_t>>{{2, 1}, {2, 2}, {2, 0}, {2, 2}, {2, 0}, {1, 0}}));
  DestroyWindow(owner);
}


// The picture editor on a file of the sample's picture with a caption: the
// user turns to Brightness/Contrast, drags the brightness slider up to a
// quarter of its track and the contrast slider down to three quarters,
// applies, goes back to the move tool, opens the caption, adds to it and
// presses Enter, then OK. The edit record handed back holds the effect
// with the values the sliders' places give (bytes built here) and the
// caption typed; the file written has the original's pixels through the
// brightness and contrast worked out here. Opened again from that record
// on the written file, the caption comes back into its box, is added to
// again and the picture is written again unchanged.
uint32_t BrightnessContrast(uint32_t c, int32_t brightness, int32_t contrast) {
  uint32_t out = 0;
  for (int shift : {16, 8, 0}) {
    const int32_t v = std::clamp(int32_t((c >> shift) & 0xFF) + brightness * 255 / 1000, 0, 255);
    out = out << 8 | uint32_t(std::clamp(128 + (v - 128) * (1000 + contrast) / 1000, 0, 255));
  }
  return out;
}

std::string Typed(const std::string& text) {
  std::string s;
  for (char c : text) s += "; send 149 258 " + std::to_string(int(static_cast<unsigned char>(c)));
  return s;
}

TEST_F(PictureEditJourney, SlidersAndCaptionEditedSavedAndOpenedAgain) {
  PICTURESTR* picture = Picture();
  ASSERT_NE(picture, nullptr);
  std::u16string original = Extract(picture->picture, "sliders-original");
  bcBitmap source;
  source.Always24Bit(true);
  ASSERT_NE(source.LoadBitmapW(original.c_str()), 0);
  const int32_t W = source.GetHandle()->Width, H = source.GetHandle()->Height;

  // The dialog's client is 521 x 321 dialog units (6 x 13 / 4 x 8 pixels):
  // the button row stands 40 + 27 above its bottom, so the sliders are
  // 200 high; their track runs from 8 to 192 over 0..2000, the thumb at
  // 1000 sits at 100. Dragged to 54 it stands at 500 (brightness 1000 -
  // 500), dragged to 146 at 1500 (contrast 1000 - 1500).
  const int32_t clientHeight = 321 * 13 / 8;
  ASSERT_EQ(std::min(200, clientHeight - 40 - 27 - 27 - 30), 200);
  const int32_t brightness = 500, contrast = -500;

  GXPOOL* pool = vpCreatePool(1024, 1024, 4096, 1024, 1);
  ASSERT_NE(pool, nullptr);
  std::u16string caption = u"Harbour";
  GXPICEDITPIC record{};
  record.picturePath = original.data();
  record.caption = caption.data();
  std::u16string written = kvos::ToUtf16(dir_ + "/sliders-edited.png");

  Answer("dialog 192: send 1002 1038 0 17; drag 136 14 100 14 54; drag 137 14 100 14 146; press 102; press 8; "
         "press 147; send 149 256 35" + Typed(" at dusk") + "; send 149 256 13; ok");
  bcPictureDialog first;
  first.SetPool(pool);
  first.SetSource(&record);
  first.SetDestination(written.c_str());
  ASSERT_EQ(first.DoModal(tree_.window), 1);
  EXPECT_EQ(gxScriptPending(), 0u);
  const GXPICEDITPIC* result = first.GetPicture();
  ASSERT_NE(result, nullptr);
  ASSERT_NE(result, &record);
  ASSERT_NE(result->caption, nullptr);
  EXPECT_EQ(std::u16string(result->caption), u"Harbour at dusk");
  EXPECT_EQ(result->effectCount, 1);
  EXPECT_EQ(result->effectIndex, 1);
  ASSERT_NE(result->effects, nullptr);
  EXPECT_EQ(result->effects[0].type, GX_EFFECT_BRIGHTNESSCONTRAST);
  EXPECT_EQ(Bytes(result->effects[0].params, 8), Bytes({brightness, contrast}));

  const auto check = [&](const std::u16string& file) {
    bcBitmap edited;
    ASSERT_NE(edited.LoadBitmapW(file.c_str()), 0);
    ASSERT_EQ(edited.GetHandle()->Width, W);
    ASSERT_EQ(edited.GetHandle()->Height, H);
    for (POINT at : {POINT{0, 0}, POINT{W - 1, 0}, POINT{W / 2, H / 3}, POINT{W / 4, H - 1}, POINT{W - 1, H - 1}}) {
      const uint32_t want = BrightnessContrast(Pixel(source.GetHandle(), at.x, at.y), brightness, contrast);
      const uint32_t got = Pixel(edited.GetHandle(), at.x, at.y);
      for (int shift : {16, 8, 0})
        EXPECT_NEAR(int((got >> shift) & 0xFF), int((want >> shift) & 0xFF), 1)
            << kvos::ToUtf8(file) << " " << at.x << "," << at.y << std::hex << " got " << got << " want " << want;
    }
  };
  check(written);

  // Opened again as the designer does: the record with the written file
  // as its picture (the effect is in it; the history lists it). The
  // caption is in the box (the End key keeps it and adds).
  GXPICEDITPIC* again = gxCopyPicEditPic(result, pool);
  ASSERT_NE(again, nullptr);
  again->picturePath = written.data();
  again->caption = result->caption;
  std::u16string rewritten = kvos::ToUtf16(dir_ + "/sliders-again.png");
  Answer("dialog 192: press 8; press 147; send 149 256 35" + Typed("!") + "; send 149 256 13; ok");
  bcPictureDialog second;
  second.SetPool(pool);
  second.SetSource(again);
  second.SetDestination(rewritten.c_str());
  ASSERT_EQ(second.DoModal(tree_.window), 1);
  EXPECT_EQ(gxScriptPending(), 0u);
  const GXPICEDITPIC* reopened = second.GetPicture();
  ASSERT_NE(reopened, nullptr);
  ASSERT_NE(reopened->caption, nullptr);
  EXPECT_EQ(std::u16string(reopened->caption), u"Harbour at dusk!");
  EXPECT_EQ(reopened->effectCount, 1);
  ASSERT_NE(reopened->effects, nullptr);
  EXPECT_EQ(Bytes(reopened->effects[0].params, 8), Bytes({brightness, contrast}));
  check(rewritten);
  again->picturePath = nullptr;
  again->caption = nullptr;
  gxFreePicEditPic(again);
  vpFreePool(pool);
}

}  // namespace
