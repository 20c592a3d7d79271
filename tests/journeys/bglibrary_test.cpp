// Backgrounds from the shipped library through the Backgrounds menu: the
// sample's disc takes a picture from each folder of the library browser,
// a plain file of the user's own, a colour scheme; the project is saved,
// opened again and rendered by kvrender, and the disc shows the chosen
// background's colour. An extra background library whose disc is missing
// asks for its folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "designs/artpictures.h"
#include "designs/bgfolders.h"
#include "designs/designcmds.h"
#include "designs/designs.h"
#include "canvas/paint.h"
#include "doc/designrows.h"
#include "doc/objtypes.h"
#include "gxwin/colortab.h"
#include "gxwin/dlgdraw.h"
#include "gxwin/dlgitems.h"
#include "gxwin/gdi.h"
#include "gxwin/picture.h"
#include "gxwin/scanner.h"
#include "gxwin/scrollbar.h"
#include "kvpictures.h"
#include "pngread.h"
#include "samplejourney.h"
#include "stocks/layoutgeom.h"
#include "windows/tests/shellboard.h"

namespace {

std::string Bin(const char* name) { return std::string(KV_BIN_DIR) + "/" + name; }

class BackgroundLibraryJourney : public SampleJourney {
 protected:
  BackgroundLibraryJourney() : SampleJourney("bglibrary") {}
  void SetUp() override {
    SampleJourney::SetUp();
    // The shipped library of the program folder; favourites in a user
    // folder of the test's own.
    user_ = kvtest::NewTempDir("bguser");
    mfSetArtFolders(kvos::ToUtf16(std::string(KV_BIN_DIR) + "/Backgrnd").c_str(), kvos::ToUtf16(user_ + "/").c_str(),
                    u"", nullptr);
  }
  void TearDown() override {
    SampleJourney::TearDown();
    if (tree_.board) kvtest::CloseShellBoard(&tree_);
  }
  // The project in its window tree, the disc's first design (front side)
  // the current cell.
  VIEWSTR* OpenDisc(const std::string& file) {
    if (!kvtest::OpenShellBoard(file, u"KVBGLIBRARYJOURNEY", &tree_)) return nullptr;
    gxScriptClear();
    return tree_.view;
  }
  // The shipped sample with its adaptive design and merge source.
  std::string Sample() {
    for (const char* name : {"summer.kvd", "summer.dst", "mailing.csv"})
      EXPECT_TRUE(kvtest::WriteFile(dir_ + "/" + name,
                                    kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/samples/" + name)));
    return dir_ + "/summer.kvd";
  }
  // A command of the Backgrounds menu, as the menu sends it.
  void Command(uint32_t id) { SendMessage(tree_.board, WM_COMMAND, id, 0); }
  static const LABELSIDESTR& Front(VIEWSTR* v) { return v->document->layoutSet->blocks[0][0].rows[0].sides[0]; }
  void Answer(const std::string& line) {
    ASSERT_TRUE(gxScriptAdd(line.c_str())) << line;
  }
  std::string user_;
  kvtest::ShellBoard tree_;
};

TEST_F(BackgroundLibraryJourney, EachFolderOfTheLibraryThenSaveReopenRender) {
  const std::string project = Sample();
  VIEWSTR* v = OpenDisc(project);
  ASSERT_NE(v, nullptr);
  const std::string designs = std::string(KV_BIN_DIR) + "/Backgrnd/Designs/";
  // The library's folders: "<All Backgrounds>", Default, Fields,
  // Fields/Night, Patterns, Skies; the first picture of each in name order.
  const struct {
    int32_t folder;
    const char* file;
  } picks[] = {{1, "Default/Daylight.png"}, {2, "Fields/Meadow.png"}, {3, "Fields/Night/Moonlit.png"},
               {4, "Patterns/Checks.png"},  {5, "Skies/Clear Sky.png"}};
  for (const auto& p : picks) {
    gxScriptClear();
    Answer("dialog 1122: set 1 " + std::to_string(p.folder) + "; set 2 0; ok");
    Command(158);
    EXPECT_EQ(gxScriptPending(), 0u) << p.file;
    const LABELSIDESTR& s = Front(v);
    EXPECT_NE(s.flags & MFSIDE_PICTURE, 0) << p.file;
    EXPECT_EQ(kvos::ToUtf8(s.picture.fileName), designs + p.file);
    EXPECT_EQ(s.libraryFolder, p.folder) << p.file;
  }
  // The Fields folder lists its Night folder's pictures too.
  gxScriptClear();
  Answer("dialog 1122: set 1 2; set 2 2; ok");
  Command(158);
  EXPECT_EQ(kvos::ToUtf8(Front(v).picture.fileName), designs + "Fields/Wheat.png");
  // The favourites place: the shipped favourite, copied into the user's
  // folder the first time.
  gxScriptClear();
  Answer("dialog 1122: set 0 0; set 2 0; ok");
  Command(158);
  EXPECT_EQ(kvos::ToUtf8(Front(v).picture.fileName), user_ + "/favorite/Clear Sky.png");
  // Cancelled: nothing changes.
  gxScriptClear();
  Answer("dialog 1122: set 1 4; set 2 1; cancel");
  Command(158);
  EXPECT_EQ(kvos::ToUtf8(Front(v).picture.fileName), user_ + "/favorite/Clear Sky.png");
  // Back to the clear sky of the library, then a dark colour scheme. The
  // browser opens in the favourites, where the last pick came from: the
  // standard backgrounds are the place after them.
  gxScriptClear();
  Answer("dialog 1122: set 0 1; set 1 5; set 2 0; ok");
  Command(158);
  EXPECT_NE(Front(v).flags & MFSIDE_PICTURE, 0) << "before the scheme";
  Command(3859);
  EXPECT_NE(Front(v).flags & MFSIDE_PICTURE, 0) << "after the scheme";
  EXPECT_EQ(kvos::ToUtf8(Front(v).schemeOverride), "dark");
  const std::string saved = dir_ + "/chosen.kvd";
  ASSERT_EQ(Save(v, saved), 1);
  {
    VIEWSTR* once = Open(saved);
    ASSERT_NE(once, nullptr);
    EXPECT_EQ(kvos::ToUtf8(Front(once).backgroundName), designs + "Skies/Clear Sky.png") << "once " << Front(once).flags;
  }
  ASSERT_EQ(Save(v, dir_ + "/second.kvd"), 1);  // saved again, under another name

  VIEWSTR* again = Open(saved);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(kvos::ToUtf8(Front(again).backgroundName), designs + "Skies/Clear Sky.png")
      << Front(again).flags << " " << kvos::ToUtf8(Front(again).backgroundName);
  EXPECT_EQ(kvos::ToUtf8(Front(again).schemeOverride), "dark");
  EXPECT_NE(Front(again).flags & MFSIDE_PICTURE, 0);

  constexpr int32_t kDpi = 60;
  const std::string png = dir_ + "/render.png";
  ASSERT_EQ(std::system((Bin("kvrender") + " --dpi " + std::to_string(kDpi) + " '" + saved + "' '" + png +
                         "' > /dev/null 2>&1")
                            .c_str()),
            0);
  HDC image = LoadPngImage(png);
  ASSERT_NE(image, nullptr);
  // The first disc: the sky's blue shows on its ring where no object lies.
  LAYOUTSETSTR* set = again->document->layoutSet;
  RECT r{};
  int32_t angle = 0;
  ASSERT_TRUE(stkLabelRect(set, 0, 0, 1, 0, &r, &angle, 0));
  const int32_t w = r.right - r.left, h = r.bottom - r.top;
  int32_t blue = 0;
  for (int32_t step = 0; step < 32; ++step) {
    const double a = step * 3.14159265 / 16;
    const int32_t x = r.left + w / 2 + static_cast<int32_t>(w * 0.4 * std::cos(a));
    const int32_t y = r.top + h / 2 + static_cast<int32_t>(h * 0.4 * std::sin(a));
    const COLORREF c = gxGetPixel(image, x * kDpi / 1200, y * kDpi / 1200);
    const int32_t red = c & 0xFF, green = (c >> 8) & 0xFF, bl = (c >> 16) & 0xFF;
    if (std::abs(red - 0x3C) < 12 && std::abs(green - 0x8C) < 12 && std::abs(bl - 0xE6) < 12) ++blue;
  }
  EXPECT_GE(blue, 4) << "the clear sky shows on the disc's ring";
  gxDeleteDC(image);
}

// The favourites button of the browser: a sky of the library added to the
// favourites, chosen from there, then removed again while the disc shows
// it: the disc keeps its picture, now a copy of its own.
TEST_F(BackgroundLibraryJourney, FavouritesAddedChosenAndRemoved) {
  VIEWSTR* v = OpenDisc(Sample());
  ASSERT_NE(v, nullptr);
  const std::string favourite = user_ + "/favorite/Dusk.png";
  Answer("dialog 1122: set 1 5; set 2 1; press 200; cancel");
  Command(158);
  EXPECT_EQ(gxScriptPending(), 0u);
  EXPECT_EQ(kvtest::ReadFile(favourite),
            kvtest::ReadFile(std::string(KV_BIN_DIR) + "/Backgrnd/Designs/Skies/Dusk.png"));
  // The favourites: the shipped clear sky and the dusk.
  Answer("dialog 1122: set 0 0; set 2 1; ok");
  Command(158);
  ASSERT_EQ(kvos::ToUtf8(Front(v).picture.fileName), favourite);
  Answer("dialog 1122: set 0 0; set 2 1; press 200; cancel");
  Command(158);
  EXPECT_EQ(gxScriptPending(), 0u);
  EXPECT_FALSE(kvtest::ReadFile(favourite).size()) << "the favourite is gone";
  const std::string kept = kvos::ToUtf8(Front(v).picture.fileName);
  EXPECT_NE(kept, favourite);
  EXPECT_EQ(kvtest::ReadFile(kept), kvtest::ReadFile(std::string(KV_BIN_DIR) + "/Backgrnd/Designs/Skies/Dusk.png"));
}

// The disc's layout backgrounds (the shipped library's "Discs" folder,
// listed under "Layouts" beside the themes): "Waves" is tiled by its name,
// remembered as the default background with its path in the library, kept
// through a colour scheme, a save and a reopen, and rendered as tiles of
// 64 pixels at 96 dots per inch (800 units) from the label's corner, teal
// on the left half of each tile and navy on the right.
TEST_F(BackgroundLibraryJourney, ALayoutBackgroundIsTiledOnTheDisc) {
  VIEWSTR* v = OpenDisc(Sample());
  ASSERT_NE(v, nullptr);
  LAYOUTSETSTR* set = v->document->layoutSet;
  BLOCKSTR* block = mfBlock(set, 0, 0);
  MFPICLIBSTR* lib = mfBlockLibrary(set, &block->rows[0], block, 0, 0);
  ASSERT_NE(lib, nullptr);
  int32_t layouts = -1;
  for (size_t j = 0; j < lib->folderNames.size(); ++j)
    if (lib->folderNames[j] == u"Layouts") layouts = static_cast<int32_t>(j);
  ASSERT_GT(layouts, 0) << "the disc's library lists its layout backgrounds (type "
                        << kvos::ToUtf8(stkBlockTypeName(set, 0, 0) ? stkBlockTypeName(set, 0, 0) : u"") << ")";
  Answer("dialog 1122: set 1 " + std::to_string(layouts) + "; set 2 0; ok");
  Command(158);
  EXPECT_EQ(gxScriptPending(), 0u);
  const std::string waves = std::string(KV_BIN_DIR) + "/Backgrnd/Discs/Layouts/Ocean-dark.t.Waves.bcb";
  EXPECT_EQ(kvos::ToUtf8(Front(v).picture.fileName), waves);
  EXPECT_EQ(kvos::ToUtf8(Front(v).backgroundName), waves);
  EXPECT_EQ(Front(v).placement & MFPLACE_MODE, 2) << "tiled, as its name says";
  char16_t remembered[261] = {};
  gxGetCfgString(u"DefaultMF", u"Background", u"", remembered, 261);
  EXPECT_EQ(kvos::ToUtf8(remembered), waves);
  gxGetCfgString(u"DefaultMF", u"BlendBackground", u"", remembered, 261);
  EXPECT_EQ(kvos::ToUtf8(remembered), "Layouts/Ocean-dark.t.Waves.bcb");
  Command(3859);
  const std::string saved = dir_ + "/waves.kvd";
  ASSERT_EQ(Save(v, saved), 1);
  ASSERT_EQ(Save(v, dir_ + "/waves2.kvd"), 1);
  VIEWSTR* again = Open(saved);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(kvos::ToUtf8(Front(again).backgroundName), waves);
  EXPECT_EQ(Front(again).placement & MFPLACE_MODE, 2);

  constexpr int32_t kDpi = 60;
  const std::string png = dir_ + "/waves.png";
  ASSERT_EQ(std::system((Bin("kvrender") + " --dpi " + std::to_string(kDpi) + " '" + saved + "' '" + png +
                         "' > /dev/null 2>&1")
                            .c_str()),
            0);
  HDC image = LoadPngImage(png);
  ASSERT_NE(image, nullptr);
  RECT r{};
  int32_t angle = 0;
  ASSERT_TRUE(stkLabelRect(again->document->layoutSet, 0, 0, 1, 0, &r, &angle, 0));
  auto near = [](COLORREF c, uint32_t rgb) {
    return std::abs(static_cast<int32_t>(c & 0xFF) - static_cast<int32_t>((rgb >> 16) & 0xFF)) < 14 &&
           std::abs(static_cast<int32_t>((c >> 8) & 0xFF) - static_cast<int32_t>((rgb >> 8) & 0xFF)) < 14 &&
           std::abs(static_cast<int32_t>((c >> 16) & 0xFF) - static_cast<int32_t>(rgb & 0xFF)) < 14;
  };
  const int32_t w = r.right - r.left, h = r.bottom - r.top;
  int32_t right = 0, wrong = 0;
  for (int32_t step = 0; step < 64; ++step) {
    const double a = step * 3.14159265 / 32;
    const double radius = step % 2 ? 0.42 : 0.34;
    const int32_t x = r.left + w / 2 + static_cast<int32_t>(w * radius * std::cos(a));
    const int32_t y = r.top + h / 2 + static_cast<int32_t>(h * radius * std::sin(a));
    const int32_t inTile = (x - r.left) % 800;
    if (std::abs(inTile - 400) < 40 || inTile < 40 || inTile > 760) continue;  // near a colour edge
    const COLORREF c = gxGetPixel(image, x * kDpi / 1200, y * kDpi / 1200);
    const uint32_t expected = inTile < 400 ? 0x00A0A0 : 0x142864, other = inTile < 400 ? 0x142864 : 0x00A0A0;
    right += near(c, expected) ? 1 : 0;
    wrong += near(c, other) ? 1 : 0;
  }
  EXPECT_GE(right, 6) << "the tiles show on the disc's ring";
  EXPECT_EQ(wrong, 0) << "each half of a tile where the label's corner puts it";
  gxDeleteDC(image);
}

// A plain picture of the user's own, then the background removed.
TEST_F(BackgroundLibraryJourney, OwnPictureAndRemoval) {
  const std::string project = Sample();
  const std::string mine = dir_ + "/mine.png";
  ASSERT_TRUE(kvtest::WriteFile(mine, kvtest::MakePng(20, 10, [](uint32_t, uint32_t) { return 0xFF102030u; }, 96)));
  VIEWSTR* v = OpenDisc(project);
  ASSERT_NE(v, nullptr);
  Answer("dialog 2117: text 0 " + mine + "; ok");
  Command(153);
  EXPECT_EQ(kvos::ToUtf8(Front(v).picture.fileName), mine);
  EXPECT_NE(Front(v).flags & MFSIDE_PICTURE, 0);
  // Background properties: tiled at half size, kept placement; then a
  // change applied and cancelled goes back.
  Answer("dialog 1080: set 0 3; set 1 50; set 9 1; ok");
  Command(161);
  EXPECT_EQ(Front(v).placement & MFPLACE_MODE, 2);
  EXPECT_EQ(Front(v).scale, 50);
  EXPECT_NE(Front(v).placement & 0x80, 0);
  Answer("dialog 1080: set 17 0; set 0 5; press 117; cancel");
  Command(161);
  EXPECT_EQ(Front(v).placement & MFPLACE_MODE, 2);
  EXPECT_EQ(Front(v).scale, 50);
  EXPECT_EQ(kvos::ToUtf8(Front(v).picture.fileName), mine);
  Command(159);
  EXPECT_EQ(Front(v).flags & (MFSIDE_PICTURE | MFSIDE_FILL), 0);
}

// The background dialog's items, row by row, through the Backgrounds
// menu: each item shows its field of the side and OK writes it back (OK
// with nothing changed leaves the side as it was); the check box of side
// flag 0x0020 is ticked while the flag is clear; the move buttons step
// the offsets by 24; the reset button takes the picture's own placement
// back (a plain picture: the default placement, brightness 0, scale and
// zoom 100, no offsets).
TEST_F(BackgroundLibraryJourney, BackgroundDialogItemsShowAndWriteTheSide) {
  const std::string mine = dir_ + "/mine.png";
  ASSERT_TRUE(kvtest::WriteFile(mine, kvtest::MakePng(20, 10, [](uint32_t, uint32_t) { return 0xFF102030u; }, 96)));
  VIEWSTR* v = OpenDisc(Sample());
  ASSERT_NE(v, nullptr);
  Answer("dialog 2117: text 0 " + mine + "; ok");
  Command(153);
  ASSERT_NE(Front(v).flags & MFSIDE_PICTURE, 0);
  LABELSIDESTR& side = v->document->layoutSet->blocks[0][0].rows[0].sides[0];
  const int32_t preset = mfSettings()->backgroundPlacement & MFPLACE_MODE;
  const struct {
    const char* what;
    const char* actions;
    uint16_t mode;
    bool keep;
    uint16_t options;  // side flags 0x0004, 0x0010, 0x0020
    int32_t scale, zoom, brightness, ox, oy;
  } rows[] = {
      {"nothing changed", "ok", 2, true, 0x0014, 50, 80, 30, 48, -24},
      {"the three side options", "set 5 0; set 6 0; set 19 0; ok", 2, true, 0x0020, 50, 80, 30, 48, -24},
      {"centred, placement not kept", "set 0 4; set 9 0; ok", 1, false, 0x0014, 50, 80, 30, 48, -24},
      {"inset, zoomed", "set 0 2; set 2 150; ok", 3, true, 0x0014, 50, 150, 30, 48, -24},
      {"covering, scaled", "set 0 5; set 1 70; ok", 4, true, 0x0014, 70, 80, 30, 48, -24},
      {"layout-defined", "set 0 1; ok", 0, true, 0x0014, 50, 80, 30, 48, -24},
      {"brightness and offsets", "set 7 -2; set 15 100; set 16 200; ok", 2, true, 0x0014, 50, 80, -20, 100, 200},
      {"moved up and right", "press 118; press 121; ok", 2, true, 0x0014, 50, 80, 30, 72, -48},
      {"moved down and left", "press 119; press 119; press 120; ok", 2, true, 0x0014, 50, 80, 30, 24, 24},
      {"reset", "press 115; ok", static_cast<uint16_t>(preset), true, 0x0014, 100, 100, 0, 0, 0},
  };
  for (const auto& r : rows) {
    // The side before each row: tiled, kept, half size, zoom 80, a
    // brightness of 30, offsets (48, -24), side flags 0x0004 and 0x0010.
    side.placement = static_cast<uint16_t>((side.placement & ~(MFPLACE_MODE | 0x0080 | MFPLACE_INSET)) | 2 | 0x0080);
    side.scale = 50;
    side.zoom = 80;
    side.brightness = 30;
    side.picture.brightness = 30;
    side.offset[0] = 48;
    side.offset[1] = -24;
    side.flags = static_cast<uint16_t>((side.flags & ~0x0034) | 0x0014);
    gxScriptClear();
    Answer(std::string("dialog 1080: ") + r.actions);
    Command(161);
    EXPECT_EQ(gxScriptPending(), 0u) << r.what;
    EXPECT_EQ(side.placement & MFPLACE_MODE, r.mode) << r.what;
    EXPECT_EQ((side.placement & 0x0080) != 0, r.keep) << r.what;
    EXPECT_EQ(side.flags & 0x0034, r.options) << r.what;
    EXPECT_NE(side.flags & MFSIDE_PICTURE, 0) << r.what;
    EXPECT_EQ(side.scale, r.scale) << r.what;
    EXPECT_EQ(side.zoom, r.zoom) << r.what;
    EXPECT_EQ(side.brightness, r.brightness) << r.what;
    EXPECT_EQ(side.offset[0], r.ox) << r.what;
    EXPECT_EQ(side.offset[1], r.oy) << r.what;
    EXPECT_EQ(kvos::ToUtf8(side.picture.fileName), mine) << r.what;
  }
}

// What the background commands remember: the background dialog's "apply
// at once" switch, which the dialog opened again shows (with it off, a
// change left by Cancel is not applied); the file dialog's folder; the
// collage's picture folder; the library browser's last pick, where the
// browser opens the next time.
TEST_F(BackgroundLibraryJourney, RememberedSettingsComeBack) {
  const std::string mine = dir_ + "/mine.png";
  ASSERT_TRUE(kvtest::WriteFile(mine, kvtest::MakePng(20, 10, [](uint32_t, uint32_t) { return 0xFF102030u; }, 96)));
  VIEWSTR* v = OpenDisc(Sample());
  ASSERT_NE(v, nullptr);
  Answer("dialog 2117: text 0 " + mine + "; ok");
  Command(153);
  ASSERT_NE(Front(v).flags & MFSIDE_PICTURE, 0);
  // The file dialog's folder is remembered for the next one.
  char16_t folder[261] = {};
  gxGetCfgString(u"UserDirectories", u"UserPictureDir", u"", folder, 261);
  EXPECT_EQ(kvos::ToUtf8(folder), dir_ + "/");
  const int32_t mode = Front(v).placement & MFPLACE_MODE;
  ASSERT_NE(mode, 2);
  for (const int32_t atOnce : {0, 1}) {
    Answer("dialog 1080: set 17 " + std::to_string(atOnce) + "; ok");
    Command(161);
    // Opened again: tiled, then Cancel. Applied at once, the change stays.
    Answer("dialog 1080: set 0 3; cancel");
    Command(161);
    EXPECT_EQ(Front(v).placement & MFPLACE_MODE, atOnce ? 2 : mode) << atOnce;
  }
  EXPECT_EQ(gxScriptPending(), 0u);
  // The collage's pictures: their folder is remembered.
  Answer("dialog 1185: set 0 0; press 41; ok");
  Answer("dialog 2117: text 0 " + mine + "; ok");
  Answer("dialog 2117: cancel");
  Command(3759);
  EXPECT_EQ(gxScriptPending(), 0u);
  gxGetCfgString(u"BCPlumerix", u"CollagePath", u"", folder, 261);
  EXPECT_EQ(kvos::ToUtf8(folder), dir_ + "/");
  // The library: the third picture of the Fields folder picked; the
  // background removed; the browser opened again and confirmed as it
  // opens shows that pick.
  const std::string designs = std::string(KV_BIN_DIR) + "/Backgrnd/Designs/";
  Answer("dialog 1122: set 1 2; set 2 2; ok");
  Command(158);
  ASSERT_EQ(kvos::ToUtf8(Front(v).picture.fileName), designs + "Fields/Wheat.png");
  Command(159);
  ASSERT_EQ(Front(v).flags & MFSIDE_PICTURE, 0);
  Answer("dialog 1122: ok");
  Command(158);
  EXPECT_EQ(gxScriptPending(), 0u);
  EXPECT_EQ(kvos::ToUtf8(Front(v).picture.fileName), designs + "Fields/Wheat.png");
}

// A user's own picture of one colour made 25 % brighter in the background
// properties: the side keeps the adjustment through a save and a reopen,
// and kvrender paints the disc's ring in the brightened colour: each
// channel up by 250 x 255 / 1000 = 63.
TEST_F(BackgroundLibraryJourney, BrightnessSetSavedReopenedAndRendered) {
  const std::string project = Sample();
  const std::string mine = dir_ + "/plain.png";
  ASSERT_TRUE(kvtest::WriteFile(mine, kvtest::MakePng(20, 10, [](uint32_t, uint32_t) { return 0xFF405060u; }, 96)));
  VIEWSTR* v = OpenDisc(project);
  ASSERT_NE(v, nullptr);
  Answer("dialog 2117: text 0 " + mine + "; ok");
  Command(153);
  ASSERT_NE(Front(v).flags & MFSIDE_PICTURE, 0);
  // Covering the disc, 25 % brighter.
  Answer("dialog 1080: set 0 5; set 7 25; ok");
  Command(161);
  EXPECT_EQ(gxScriptPending(), 0u);
  EXPECT_EQ(Front(v).brightness, 250);
  const std::string saved = dir_ + "/bright.kvd";
  ASSERT_EQ(Save(v, saved), 1);
  VIEWSTR* again = Open(saved);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(Front(again).brightness, 250);
  EXPECT_EQ(kvos::ToUtf8(Front(again).backgroundName), mine);

  constexpr int32_t kDpi = 60;
  const std::string png = dir_ + "/bright.png";
  ASSERT_EQ(std::system((Bin("kvrender") + " --dpi " + std::to_string(kDpi) + " '" + saved + "' '" + png +
                         "' > /dev/null 2>&1")
                            .c_str()),
            0);
  HDC image = LoadPngImage(png);
  ASSERT_NE(image, nullptr);
  LAYOUTSETSTR* set = again->document->layoutSet;
  RECT r{};
  int32_t angle = 0;
  ASSERT_TRUE(stkLabelRect(set, 0, 0, 1, 0, &r, &angle, 0));
  const int32_t w = r.right - r.left, h = r.bottom - r.top;
  int32_t brightened = 0, plain = 0;
  for (int32_t step = 0; step < 32; ++step) {
    const double a = step * 3.14159265 / 16;
    const int32_t x = r.left + w / 2 + static_cast<int32_t>(w * 0.4 * std::cos(a));
    const int32_t y = r.top + h / 2 + static_cast<int32_t>(h * 0.4 * std::sin(a));
    const COLORREF c = gxGetPixel(image, x * kDpi / 1200, y * kDpi / 1200);
    const int32_t red = c & 0xFF, green = (c >> 8) & 0xFF, blue = (c >> 16) & 0xFF;
    if (red == 0x40 + 63 && green == 0x50 + 63 && blue == 0x60 + 63) ++brightened;
    if (red == 0x40 && green == 0x50 && blue == 0x60) ++plain;
  }
  EXPECT_GE(brightened, 4) << "the brightened colour shows on the disc's ring";
  EXPECT_EQ(plain, 0) << "nowhere the picture's own colour";
  gxDeleteDC(image);
}

// A project whose background picture file is gone opens without a
// question: the picture was kept in the project when it was chosen, so
// the disc still names the file and is drawn with the picture. A library
// picture chosen then is kept through a save and a reopen.
TEST_F(BackgroundLibraryJourney, ABackgroundWhoseFileIsGoneOpensWithoutAQuestion) {
  const std::string project = Sample();
  const std::string mine = dir_ + "/mine.png";
  ASSERT_TRUE(kvtest::WriteFile(mine, kvtest::MakePng(20, 20, [](uint32_t, uint32_t) { return 0xFFC81E64u; }, 96)));
  VIEWSTR* v = OpenDisc(project);
  ASSERT_NE(v, nullptr);
  Answer("dialog 2117: text 0 " + mine + "; ok");
  Command(153);
  ASSERT_EQ(kvos::ToUtf8(Front(v).picture.fileName), mine);
  const std::string saved = dir_ + "/gone.kvd";
  ASSERT_EQ(Save(v, saved), 1);
  kvtest::CloseShellBoard(&tree_);
  ASSERT_EQ(std::remove(mine.c_str()), 0);

  const int32_t unanswered = gxScriptUnscripted();
  v = OpenDisc(saved);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(gxScriptUnscripted(), unanswered) << "no question was asked";
  // Kept in the project: the picture is read from the document file and
  // still names the file it came from.
  EXPECT_EQ(kvos::ToUtf8(Front(v).backgroundName), mine);
  EXPECT_NE(Front(v).flags & MFSIDE_PICTURE, 0);
  constexpr int32_t kDpi = 60;
  const std::string png = dir_ + "/gone.png";
  ASSERT_EQ(std::system((Bin("kvrender") + " --dpi " + std::to_string(kDpi) + " --layout 0 '" + saved + "' '" + png +
                         "' > /dev/null 2>&1")
                            .c_str()),
            0);
  HDC image = LoadPngImage(png);
  ASSERT_NE(image, nullptr);
  RECT r{};
  int32_t angle = 0;
  ASSERT_TRUE(stkLabelRect(v->document->layoutSet, 0, 0, 1, 0, &r, &angle, 0));
  int32_t gone = 0;
  for (int32_t step = 0; step < 32; ++step) {
    const double a = step * 3.14159265 / 16;
    const int32_t x = r.left + (r.right - r.left) / 2 + static_cast<int32_t>((r.right - r.left) * 0.4 * std::cos(a));
    const int32_t y = r.top + (r.bottom - r.top) / 2 + static_cast<int32_t>((r.bottom - r.top) * 0.4 * std::sin(a));
    const COLORREF c = gxGetPixel(image, x * kDpi / 1200, y * kDpi / 1200);
    if (std::abs(static_cast<int32_t>(c & 0xFF) - 0xC8) < 12 && std::abs(static_cast<int32_t>((c >> 8) & 0xFF) - 0x1E) < 12)
      ++gone;
  }
  EXPECT_GT(gone, 24) << "the picture kept in the project is drawn though its file is gone";
  gxDeleteDC(image);

  Answer("dialog 1122: set 1 5; set 2 0; ok");
  Command(158);
  const std::string sky = std::string(KV_BIN_DIR) + "/Backgrnd/Designs/Skies/Clear Sky.png";
  EXPECT_EQ(kvos::ToUtf8(Front(v).picture.fileName), sky);
  const std::string chosen = dir_ + "/chosen.kvd";
  ASSERT_EQ(Save(v, chosen), 1);
  VIEWSTR* again = Open(chosen);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(kvos::ToUtf8(Front(again).backgroundName), sky);
}

// Clip art from the program's library goes into the disc's design as a
// picture object, selected, and is saved with the project.
TEST_F(BackgroundLibraryJourney, ClipArtIntoTheDisc) {
  VIEWSTR* v = OpenDisc(Sample());
  ASSERT_NE(v, nullptr);
  auto pictures = [](VIEWSTR* view, int32_t page, std::string*) {
    int32_t n = 0;
    for (OBJECTSTR* o = view->document->pages[page].firstObject; o; o = o->next) n += o->type == 3 ? 1 : 0;
    return n;
  };
  const int32_t page = tree_.page;
  const int32_t before = pictures(v, page, nullptr);
  // Places: Media Symbols, Classic Clipart, Enhanced Clipart; the first
  // classic picture in name order.
  Answer("dialog 1122: set 0 1; set 2 0; ok");
  Command(203);
  EXPECT_EQ(gxScriptPending(), 0u);
  ASSERT_EQ(pictures(v, page, nullptr), before + 1);
  ASSERT_NE(v->currentObject, nullptr);
  ASSERT_EQ(v->currentObject->type, 3);
  // Kept in the project (the browser's picture is embedded): shown from a
  // copy of its own of the clip art's file.
  EXPECT_EQ(v->currentObject->flags & 0x3000, 0x3000u);
  const std::string apple = kvtest::ReadFile(kvos::ToUtf8(gxProgPath()) + "clipart/classic/Apple.png");
  ASSERT_FALSE(apple.empty());
  EXPECT_EQ(kvtest::ReadFile(kvos::ToUtf8(static_cast<PICTURESTR*>(v->currentObject)->picture->fileName)), apple);
  // Inside the label, no larger than it.
  RECT r{};
  objGetRect(v->currentObject, &r, 1);
  EXPECT_GE(r.left, tree_.label.left);
  EXPECT_LE(r.right, tree_.label.right);
  const std::string saved = dir_ + "/clipart.kvd";
  ASSERT_EQ(Save(v, saved), 1);
  VIEWSTR* again = Open(saved);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(pictures(again, page, nullptr), before + 1);
}

// A collage of 12 pictures (and one damaged file, left out) on a 4 x 4
// grid, repeating pictures without shuffling: tiles 0-11 show the pictures
// in order and tiles 12-15 pictures 0-3 again. The collage becomes the
// disc's background and is kept with the side through a save.
TEST_F(BackgroundLibraryJourney, CollageOfTwelvePictures) {
  VIEWSTR* v = OpenDisc(Sample());
  ASSERT_NE(v, nullptr);
  std::vector<uint32_t> colours;
  Answer("dialog 1185: set 0 3; set 3 1; press 41; ok");
  for (int i = 0; i < 13; ++i) {
    const std::string file = dir_ + "/cover" + std::to_string(i) + ".png";
    const uint32_t rgb = (static_cast<uint32_t>(i * 20) << 16) | (static_cast<uint32_t>(250 - i * 18) << 8) |
                         static_cast<uint32_t>((i * 53) % 256);
    if (i == 7) {
      ASSERT_TRUE(kvtest::WriteFile(file, "\x89PNG damaged"));
    } else {
      colours.push_back(rgb);
      ASSERT_TRUE(kvtest::WriteFile(file, kvtest::MakePng(8, 8, [rgb](uint32_t, uint32_t) { return 0xFF000000u | rgb; })));
    }
    Answer("dialog 2117: text 0 " + file + "; ok");
  }
  Answer("dialog 2117: cancel");
  Command(3759);
  EXPECT_EQ(gxScriptPending(), 0u);
  const LABELSIDESTR& s = Front(v);
  ASSERT_NE(s.flags & MFSIDE_PICTURE, 0);
  EXPECT_EQ(s.collagePresent, 1);
  EXPECT_EQ(s.collageColumns, 4);
  EXPECT_EQ(s.collageRows, 4);
  EXPECT_EQ(s.collageFileCount, 12);  // the damaged file was refused by the file dialog
  EXPECT_EQ(s.placement & MFPLACE_MODE, 4);  // covering the label
  HDC image = LoadPngImage(kvos::ToUtf8(s.picture.fileName));
  ASSERT_NE(image, nullptr);
  {
    int32_t iw = 0, ih = 0, stride = 0;
    gxGetDCImage(image, &iw, &ih, &stride);
    EXPECT_EQ(iw, 800);
    EXPECT_EQ(ih, 800);
  }
  for (int t = 0; t < 16; ++t) {
    const uint32_t rgb = colours[static_cast<size_t>(t < 12 ? t : t - 12)];
    const COLORREF c = gxGetPixel(image, t % 4 * 200 + 100, t / 4 * 200 + 100);
    EXPECT_EQ(c & 0xFF, (rgb >> 16) & 0xFF) << "tile " << t;
    EXPECT_EQ((c >> 8) & 0xFF, (rgb >> 8) & 0xFF) << "tile " << t;
    EXPECT_EQ((c >> 16) & 0xFF, rgb & 0xFF) << "tile " << t;
  }
  gxDeleteDC(image);
  const std::string saved = dir_ + "/collage.kvd";
  ASSERT_EQ(Save(v, saved), 1);
  VIEWSTR* again = Open(saved);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(Front(again).collagePresent, 1);
  EXPECT_EQ(Front(again).collageColumns, 4);
  EXPECT_EQ(Front(again).collageFileCount, 12);
  EXPECT_EQ(kvos::ToUtf8(Front(again).backgroundName), kvos::ToUtf8(s.picture.fileName));
}

// Twelve covers on the back insert, a label wider than high: the grid list
// offers the label's own sizes (i columns and i x height / width rows, at
// least one), and a 5 x 4 grid asked to fit the grid to the pictures
// gathers the twelve, shuffled, and lays them out 4 x 3, the first size of
// the list with room for twelve. The arrangement is kept with the side
// through two saves and a reopen: the command run again on the reopened
// project makes the same picture, Reshuffle another order. The render
// shows each cover in its tile, the collage covering the label.
TEST_F(BackgroundLibraryJourney, TwelveCoversFitTheGridOfTheBackInsert) {
  VIEWSTR* v = OpenDisc(Sample());
  ASSERT_NE(v, nullptr);
  LAYOUTSETSTR* set = v->document->layoutSet;
  int32_t layout = -1, block = -1;
  SIZE extent{0, 0};
  for (int32_t l = 0; l < set->layoutCount && layout < 0; ++l)
    for (int32_t b = 0; set->blocks[l] && b < LAYOUT_MAX_BLOCKS && layout < 0; ++b) {
      const BLOCKSTR& candidate = set->blocks[l][b];
      SIZE e{0, 0};
      if (candidate.rows && candidate.designCount > 0 && stkBlockExtent(set, b, &e, 0x4 | 0x8, l) &&
          e.cx > e.cy * 11 / 10)
        layout = l, block = b, extent = e;
    }
  ASSERT_GE(layout, 0) << "the sample has a back insert";
  // The back insert of the sample's stock: 151.0 x 118.0 mm.
  EXPECT_NEAR(extent.cx * 25.4 / 1200, 151.0, 0.1);
  EXPECT_NEAR(extent.cy * 25.4 / 1200, 118.0, 0.1);
  ASSERT_EQ(mfSetCurrentCell(set, v, layout, block, 0, 0, 0, 0, 1, 0, 0), 1);
  ASSERT_EQ(v->block, block);

  // Pure colours far apart, none near the insert's own inks.
  const uint32_t colours[12] = {0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFF00FF, 0xFFFF00,
                                0x000080, 0x008000, 0x800000, 0x008080, 0x800080, 0x808000};
  std::vector<std::string> covers;
  for (int i = 0; i < 12; ++i) {
    covers.push_back(dir_ + "/cover" + std::to_string(i) + ".png");
    const uint32_t rgb = colours[i];
    ASSERT_TRUE(kvtest::WriteFile(covers.back(),
                                  kvtest::MakePng(9, 6, [rgb](uint32_t, uint32_t) { return 0xFF000000u | rgb; })));
  }
  // The grid list as the dialog shows it.
  std::vector<std::string> sizes;
  gxTestSetDialogShownHook(
      [](uint32_t id, const GXGENDIALOGSTR* items, int32_t count, void* user) {
        auto* out = static_cast<std::vector<std::string>*>(user);
        if (id != 1185 || count < 1 || !items[0].entries) return;
        out->clear();
        for (int32_t i = 0; i < items[0].entryCount; ++i) out->push_back(kvos::ToUtf8(items[0].entries[i]));
      },
      &sizes);
  // The live preview as last drawn: the 4 x 3 collage at 200 pixels (tiles
  // of 66) fitted into the 200 x 200 control, 50 pixels a tile, centred.
  std::vector<uint32_t> previewed;
  gxTestSetDrawnItemHook(
      [](uint32_t id, int32_t item, HDC dc, void* user) {
        if (id != 1185 || item != 9) return;
        auto* out = static_cast<std::vector<uint32_t>*>(user);
        out->clear();
        for (int t = 0; t < 12; ++t) {
          const COLORREF c = gxGetPixel(dc, t % 4 * 50 + 25, 25 + t / 4 * 50 + 25);
          out->push_back(((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF));
        }
      },
      &previewed);
  // Entry 4 is 5 x 4; shuffled; arrangement 2 fits the grid.
  Answer("dialog 1185: set 0 4; set 2 1; set 3 2; press 41; ok");
  for (const std::string& c : covers) Answer("dialog 2117: text 0 " + c + "; ok");
  Answer("dialog 2117: cancel");
  Command(3759);
  EXPECT_EQ(gxScriptPending(), 0u);
  // 151 x 118 mm: rows = columns x 118 / 151, rounded (halves up), at
  // least 1.
  const std::vector<std::string> expected = {"1 x 1",   "2 x 2",   "3 x 2",   "4 x 3",   "5 x 4",   "6 x 5",  "7 x 5",
                                             "8 x 6",   "9 x 7",   "10 x 8",  "11 x 9",  "12 x 9",  "13 x 10", "14 x 11",
                                             "15 x 12", "16 x 13", "17 x 13", "18 x 14", "19 x 15", "20 x 16"};
  EXPECT_EQ(sizes, expected);
  const LABELSIDESTR& s = set->blocks[layout][block].rows[0].sides[0];
  ASSERT_NE(s.flags & MFSIDE_PICTURE, 0);
  EXPECT_EQ(s.collagePresent, 1);
  EXPECT_EQ(s.collageColumns, 5);
  EXPECT_EQ(s.collageRows, 4);
  EXPECT_EQ(s.collageOptions, 0x01 | 0x04);  // shuffled, fitted
  ASSERT_EQ(s.collageFileCount, 12);
  ASSERT_EQ(s.collageOrderCount, 12);
  std::vector<int32_t> order(s.collageOrder, s.collageOrder + 12);
  {
    std::vector<int32_t> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    for (int32_t i = 0; i < 12; ++i) ASSERT_EQ(sorted[static_cast<size_t>(i)], i) << "the order is a shuffle";
  }
  // The picture: 4 x 3 tiles of max(800 / 4, 800 / 3) = 266 pixels; tile t
  // shows cover order[t].
  auto tilesOf = [&](const std::string& png, std::vector<uint32_t>* seen) {
    int32_t iw = 0, ih = 0;
    HDC image = LoadPngImage(png, &iw, &ih);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(iw, 4 * 266);
    EXPECT_EQ(ih, 3 * 266);
    seen->clear();
    for (int t = 0; t < 12; ++t) {
      const COLORREF c = gxGetPixel(image, t % 4 * 266 + 133, t / 4 * 266 + 133);
      seen->push_back(((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF));
    }
    gxDeleteDC(image);
  };
  std::vector<uint32_t> first;
  tilesOf(kvos::ToUtf8(s.picture.fileName), &first);
  for (int t = 0; t < 12; ++t) EXPECT_EQ(first[static_cast<size_t>(t)], colours[order[static_cast<size_t>(t)]]) << t;
  EXPECT_EQ(previewed, first) << "the preview showed the collage that was made";
  gxTestSetDrawnItemHook(nullptr, nullptr);

  const std::string saved = dir_ + "/covers.kvd";
  ASSERT_EQ(Save(v, saved), 1);
  ASSERT_EQ(Save(v, dir_ + "/covers2.kvd"), 1);
  VIEWSTR* again = Open(saved);
  ASSERT_NE(again, nullptr);
  LAYOUTSETSTR* reopened = again->document->layoutSet;
  {
    const LABELSIDESTR& r = reopened->blocks[layout][block].rows[0].sides[0];
    EXPECT_EQ(r.collageOptions, 0x01 | 0x04);
    ASSERT_EQ(r.collageOrderCount, 12);
    EXPECT_EQ(std::vector<int32_t>(r.collageOrder, r.collageOrder + 12), order);
  }

  // The render: the collage (4 : 3) covers the label, cut at its sides
  // when the label is narrower, at its top and bottom when wider.
  constexpr int32_t kDpi = 50;
  const std::string png = dir_ + "/covers.png";
  ASSERT_EQ(std::system((Bin("kvrender") + " --dpi " + std::to_string(kDpi) + " --layout " + std::to_string(layout) +
                         " '" + saved + "' '" + png + "' > /dev/null 2>&1")
                            .c_str()),
            0);
  HDC image = LoadPngImage(png);
  ASSERT_NE(image, nullptr);
  RECT r{};
  int32_t angle = 0;
  ASSERT_TRUE(stkLabelRect(reopened, block, 0, 1, 0, &r, &angle, layout));
  const double w = r.right - r.left, h = r.bottom - r.top;
  const double pw = w * 3 < h * 4 ? h * 4 / 3 : w, ph = w * 3 < h * 4 ? h : w * 3 / 4;
  const double left = r.left + (w - pw) / 2, top = r.top + (h - ph) / 2;
  auto near = [](COLORREF c, uint32_t rgb) {
    return std::abs(static_cast<int32_t>(c & 0xFF) - static_cast<int32_t>((rgb >> 16) & 0xFF)) < 14 &&
           std::abs(static_cast<int32_t>((c >> 8) & 0xFF) - static_cast<int32_t>((rgb >> 8) & 0xFF)) < 14 &&
           std::abs(static_cast<int32_t>((c >> 16) & 0xFF) - static_cast<int32_t>(rgb & 0xFF)) < 14;
  };
  int32_t shown = 0;
  for (int t = 0; t < 12; ++t) {
    // A 7 x 7 grid of points over the middle half of the tile: objects of
    // the insert cover some; none shows another cover.
    int32_t own = 0, other = 0;
    for (int i = 0; i < 7; ++i)
      for (int j = 0; j < 7; ++j) {
        const double x = left + pw * (t % 4 + 0.25 + 0.5 * i / 6) / 4, y = top + ph * (t / 4 + 0.25 + 0.5 * j / 6) / 3;
        const COLORREF c = gxGetPixel(image, static_cast<int32_t>(x * kDpi / 1200), static_cast<int32_t>(y * kDpi / 1200));
        for (int k = 0; k < 12; ++k)
          if (near(c, colours[k])) (k == order[static_cast<size_t>(t)] ? own : other) += 1;
      }
    EXPECT_EQ(other, 0) << "tile " << t;
    shown += own >= 10 ? 1 : 0;
  }
  EXPECT_GE(shown, 10) << "the covers show in their tiles where no object lies over them";
  gxDeleteDC(image);

  // The command again on the reopened project: the same picture; then
  // Reshuffle: another order of the same covers.
  tree_.view = nullptr;
  kvtest::CloseShellBoard(&tree_);
  v = OpenDisc(saved);
  ASSERT_NE(v, nullptr);
  set = v->document->layoutSet;
  ASSERT_EQ(mfSetCurrentCell(set, v, layout, block, 0, 0, 0, 0, 1, 0, 0), 1);
  Answer("dialog 1185: ok");
  Command(3759);
  const LABELSIDESTR& a = set->blocks[layout][block].rows[0].sides[0];
  std::vector<uint32_t> seen;
  tilesOf(kvos::ToUtf8(a.picture.fileName), &seen);
  EXPECT_EQ(seen, first);
  Answer("dialog 1185: press 43; ok");
  Command(3759);
  ASSERT_EQ(a.collageOrderCount, 12);
  const std::vector<int32_t> reshuffled(a.collageOrder, a.collageOrder + 12);
  EXPECT_NE(reshuffled, order);
  tilesOf(kvos::ToUtf8(a.picture.fileName), &seen);
  for (int t = 0; t < 12; ++t) EXPECT_EQ(seen[static_cast<size_t>(t)], colours[reshuffled[static_cast<size_t>(t)]]) << t;
  // Reshuffle is enabled only while shuffle is on: pressed with shuffle
  // off it does nothing, and shuffle turned on again keeps the order.
  Answer("dialog 1185: set 2 0; press 43; set 2 1; ok");
  Command(3759);
  ASSERT_EQ(a.collageOrderCount, 12);
  EXPECT_EQ(std::vector<int32_t>(a.collageOrder, a.collageOrder + 12), reshuffled);

  // Missing tiles left empty on the 5 x 4 grid, on a colour of the
  // document's table that is not grey: tiles 12 to 19 show that colour.
  const DOCTABLE<GXCOLORTAB>& table = v->document->colours;
  int32_t entry = -1;
  for (int32_t i = 0; i < table.count && entry < 0; ++i) {
    const uint32_t c = table.entries[i].rgb & 0xFFFFFF;
    if ((c & 0xFF) != ((c >> 16) & 0xFF)) entry = i;
  }
  ASSERT_GE(entry, 0) << "the sample's colours include one that is not grey";
  Answer("dialog 1185: set 3 0; set 5 " + std::to_string(entry) + "; ok");
  Command(3759);
  EXPECT_EQ(static_cast<uint32_t>(a.collageColour) & 0xFFFFFF, table.entries[entry].rgb & 0xFFFFFF);
  {
    int32_t iw = 0, ih = 0;
    HDC grid = LoadPngImage(kvos::ToUtf8(a.picture.fileName), &iw, &ih);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(iw, 5 * 200);
    EXPECT_EQ(ih, 4 * 200);
    for (int t = 12; t < 20; ++t)
      EXPECT_EQ(gxGetPixel(grid, t % 5 * 200 + 100, t / 5 * 200 + 100) & 0xFFFFFF, table.entries[entry].rgb & 0xFFFFFF)
          << "tile " << t;
    gxDeleteDC(grid);
  }
  gxTestSetDialogShownHook(nullptr, nullptr);
}

// A collage whose final build the user cancels halfway, on its progress
// dialog, leaves the project as it was: saved again it gives the same
// bytes. Run again to its end, the nine covers lie 3 x 3 over the disc,
// kept through a save and a reopen, and the render shows them in their
// tiles.
TEST_F(BackgroundLibraryJourney, CollageCancelledOnItsProgressDialogThenRunToTheEnd) {
  VIEWSTR* v = OpenDisc(Sample());
  ASSERT_NE(v, nullptr);
  gxWriteCfgInt(u"Collage", u"AutoPreview", 1);
  const uint32_t colours[9] = {0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFF00FF,
                               0xFFFF00, 0x000080, 0x008000, 0x800000};
  std::vector<std::string> covers;
  for (int i = 0; i < 9; ++i) {
    covers.push_back(dir_ + "/cover" + std::to_string(i) + ".png");
    const uint32_t rgb = colours[i];
    ASSERT_TRUE(kvtest::WriteFile(covers.back(),
                                  kvtest::MakePng(8, 8, [rgb](uint32_t, uint32_t) { return 0xFF000000u | rgb; })));
  }
  auto pickCovers = [&] {
    for (const std::string& c : covers) Answer("dialog 2117: text 0 " + c + "; ok");
    Answer("dialog 2117: cancel");
  };
  std::filesystem::create_directories(dir_ + "/before");
  std::filesystem::create_directories(dir_ + "/after");
  ASSERT_EQ(Save(v, dir_ + "/before/disc.kvd"), 1);
  const uint16_t flagsBefore = Front(v).flags;
  const std::string pictureBefore = kvos::ToUtf8(Front(v).picture.fileName);

  // The preview before the files are picked and the one after run through;
  // the final build is cancelled once the gathering is done and half the
  // covers are composed.
  Answer("dialog 1185: press 41; ok");
  pickCovers();
  Answer("dialog 30037: ok");
  Answer("dialog 30037: ok");
  Answer("dialog 30037: set 12 100; set 12 50; press 2; ok");
  gxTraceCapture(true);
  Command(3759);
  std::vector<std::string> trace = gxTraceLines();
  gxTraceCapture(false);
  EXPECT_EQ(gxScriptPending(), 0u);
  EXPECT_EQ(std::count_if(trace.begin(), trace.end(),
                          [](const std::string& line) { return line.find("progress dialog: Cancel") != std::string::npos; }),
            1);
  EXPECT_EQ(Front(v).collagePresent, 0);
  EXPECT_EQ(Front(v).flags, flagsBefore);
  EXPECT_EQ(kvos::ToUtf8(Front(v).picture.fileName), pictureBefore);
  ASSERT_EQ(Save(v, dir_ + "/after/disc.kvd"), 1);
  EXPECT_TRUE(kvtest::ReadFile(dir_ + "/before/disc.kvd") == kvtest::ReadFile(dir_ + "/after/disc.kvd"))
      << "the cancelled collage changed the project";

  // Again, nobody cancelling: 3 x 3 (the disc's third size), one cover a
  // tile in the order picked.
  Answer("dialog 1185: press 41; ok");
  pickCovers();
  Command(3759);
  EXPECT_EQ(gxScriptPending(), 0u);
  EXPECT_EQ(gxScriptUnscripted(), 0);
  const LABELSIDESTR& s = Front(v);
  ASSERT_NE(s.flags & MFSIDE_PICTURE, 0);
  EXPECT_EQ(s.collagePresent, 1);
  EXPECT_EQ(s.collageColumns, 3);
  EXPECT_EQ(s.collageRows, 3);
  const std::string saved = dir_ + "/collage.kvd";
  ASSERT_EQ(Save(v, saved), 1);
  VIEWSTR* again = Open(saved);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(Front(again).collagePresent, 1);
  EXPECT_EQ(Front(again).collageFileCount, 9);
  EXPECT_EQ(kvos::ToUtf8(Front(again).backgroundName), kvos::ToUtf8(s.picture.fileName));

  // The render of the reopened project: the disc's label square holds the
  // collage, tile t at column t mod 3 and row t / 3; the points of a tile
  // that show a cover show its own (texts and the hole cover some).
  constexpr int32_t kDpi = 50;
  const std::string png = dir_ + "/collage.png";
  ASSERT_EQ(std::system((Bin("kvrender") + " --dpi " + std::to_string(kDpi) + " '" + saved + "' '" + png +
                         "' > /dev/null 2>&1")
                            .c_str()),
            0);
  HDC image = LoadPngImage(png);
  ASSERT_NE(image, nullptr);
  RECT r{};
  int32_t angle = 0;
  ASSERT_TRUE(stkLabelRect(again->document->layoutSet, 0, 0, 1, 0, &r, &angle, 0));
  const double w = r.right - r.left, h = r.bottom - r.top;
  auto near = [](COLORREF c, uint32_t rgb) {
    return std::abs(static_cast<int32_t>(c & 0xFF) - static_cast<int32_t>((rgb >> 16) & 0xFF)) < 14 &&
           std::abs(static_cast<int32_t>((c >> 8) & 0xFF) - static_cast<int32_t>((rgb >> 8) & 0xFF)) < 14 &&
           std::abs(static_cast<int32_t>((c >> 16) & 0xFF) - static_cast<int32_t>(rgb & 0xFF)) < 14;
  };
  int32_t shown = 0;
  for (int t = 0; t < 9; ++t) {
    int32_t own = 0, other = 0;
    for (int i = 0; i < 7; ++i)
      for (int j = 0; j < 7; ++j) {
        const double x = r.left + w * (t % 3 + 0.2 + 0.6 * i / 6) / 3, y = r.top + h * (t / 3 + 0.2 + 0.6 * j / 6) / 3;
        const COLORREF c = gxGetPixel(image, static_cast<int32_t>(x * kDpi / 1200), static_cast<int32_t>(y * kDpi / 1200));
        for (int k = 0; k < 9; ++k)
          if (near(c, colours[k])) (k == t ? own : other) += 1;
      }
    EXPECT_EQ(other, 0) << "tile " << t;
    shown += own >= 5 ? 1 : 0;
  }
  EXPECT_GE(shown, 6) << "the covers show in their tiles";
  gxDeleteDC(image);
}

// A user's background folder of 10,000 files as an extra library: every
// picture among them is listed (the notes beside them are not), in name
// order; the page of previews around the last picture holds damaged files
// and a pipe named like a picture, each drawn as nothing and each damaged
// file noted once, the browser never waiting on the pipe. The last picture
// is chosen, kept through a save and a reopen, and shows on the rendered
// disc.
TEST_F(BackgroundLibraryJourney, AFolderOfTenThousandFilesIsListed) {
  const std::string folder = dir_ + "/mine";
  ASSERT_TRUE(std::filesystem::create_directory(folder));
  const uint32_t green = 0x3CA050;
  const std::string good = kvtest::MakePng(4, 4, [green](uint32_t, uint32_t) { return 0xFF000000u | green; });
  constexpr int32_t kFiles = 10000, kNotes = 10, kPictures = kFiles - kNotes;
  auto name = [](int32_t i) {
    char text[32];
    std::snprintf(text, sizeof text, "p%05d.png", i);
    return std::string(text);
  };
  // The page of previews holding the last listed picture: its first four
  // are damaged, its fifth a pipe (not listed).
  const int32_t pageFirst = (kPictures - 2) / 12 * 12;
  std::vector<std::string> damaged;
  for (int32_t i = 0; i < kPictures; ++i) {
    const std::string path = folder + "/" + name(i);
    if (i == pageFirst + 4) {
      ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    } else if (i >= pageFirst && i < pageFirst + 4) {
      damaged.push_back(path);
      ASSERT_TRUE(kvtest::WriteFile(path, i % 2 ? std::string("\x89PNG\r\n\x1a\n damaged") : std::string()));
    } else {
      ASSERT_TRUE(kvtest::WriteFile(path, good));
    }
  }
  for (int32_t i = 0; i < kNotes; ++i)
    ASSERT_TRUE(kvtest::WriteFile(folder + "/z note " + std::to_string(i) + ".txt", "not a picture"));
  VIEWSTR* v = OpenDisc(Sample());
  ASSERT_NE(v, nullptr);
  gxWriteCfgInt(u"BackgroundDirs", u"Number", 1);
  gxWriteCfgString(u"BackgroundDirs", u"Name1", u"My Pictures");
  gxWriteCfgString(u"BackgroundDirs", u"BasePath1", kvos::ToUtf16(dir_).c_str());
  gxWriteCfgString(u"BackgroundDirs", u"SubDir1", u"mine");
  gxWriteCfgInt(u"BackgroundDirs", u"Mountable1", 0);
  // Places: Favorites, My Pictures, Standard Backgrounds.
  int32_t listed = -1;
  gxTestSetDialogShownHook(
      [](uint32_t id, const GXGENDIALOGSTR* items, int32_t count, void* user) {
        if (id == 1122 && count > 0) *static_cast<int32_t*>(user) = items[0].entryCount;
      },
      &listed);
  // The pipe is no file to list, nor are the four damaged pictures: the
  // pictures are the other 9,985, so an entry past them chooses nothing.
  const std::string before = kvos::ToUtf8(Front(v).picture.fileName);
  testing::internal::CaptureStderr();
  Answer("dialog 1122: set 0 1; set 2 " + std::to_string(kPictures - 1) + "; ok");
  Command(158);
  const std::string notes = testing::internal::GetCapturedStderr();
  gxTestSetDialogShownHook(nullptr, nullptr);
  EXPECT_EQ(gxScriptPending(), 0u);
  EXPECT_EQ(listed, 3);
  EXPECT_EQ(kvos::ToUtf8(Front(v).picture.fileName), before);
  for (const std::string& d : damaged) {
    const size_t at = notes.find(d);
    EXPECT_NE(at, std::string::npos) << d << " is noted";
    if (at != std::string::npos) {
      EXPECT_EQ(notes.find(d, at + 1), std::string::npos) << d << " is noted once";
    }
  }
  // The last picture, listed in its place (after the damaged ones, left
  // out of the list).
  Answer("dialog 1122: set 0 1; set 2 " + std::to_string(kPictures - 2 - static_cast<int32_t>(damaged.size())) +
         "; ok");
  Command(158);
  EXPECT_EQ(kvos::ToUtf8(Front(v).picture.fileName), folder + "/" + name(kPictures - 1));
  EXPECT_NE(Front(v).flags & MFSIDE_PICTURE, 0);
  const std::string saved = dir_ + "/mine.kvd";
  ASSERT_EQ(Save(v, saved), 1);
  ASSERT_EQ(Save(v, dir_ + "/mine2.kvd"), 1);
  VIEWSTR* again = Open(saved);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(kvos::ToUtf8(Front(again).backgroundName), folder + "/" + name(kPictures - 1));

  constexpr int32_t kDpi = 60;
  const std::string png = dir_ + "/mine.png";
  ASSERT_EQ(std::system((Bin("kvrender") + " --dpi " + std::to_string(kDpi) + " --layout 0 '" + saved + "' '" + png +
                         "' > /dev/null 2>&1")
                            .c_str()),
            0);
  HDC image = LoadPngImage(png);
  ASSERT_NE(image, nullptr);
  RECT r{};
  int32_t angle = 0;
  ASSERT_TRUE(stkLabelRect(again->document->layoutSet, 0, 0, 1, 0, &r, &angle, 0));
  const int32_t w = r.right - r.left, h = r.bottom - r.top;
  int32_t shown = 0;
  for (int32_t step = 0; step < 32; ++step) {
    const double a = step * 3.14159265 / 16;
    const int32_t x = r.left + w / 2 + static_cast<int32_t>(w * 0.4 * std::cos(a));
    const int32_t y = r.top + h / 2 + static_cast<int32_t>(h * 0.4 * std::sin(a));
    const COLORREF c = gxGetPixel(image, x * kDpi / 1200, y * kDpi / 1200);
    const int32_t red = c & 0xFF, gr = (c >> 8) & 0xFF, bl = (c >> 16) & 0xFF;
    if (std::abs(red - 0x3C) < 12 && std::abs(gr - 0xA0) < 12 && std::abs(bl - 0x50) < 12) ++shown;
  }
  EXPECT_GE(shown, 4) << "the chosen picture shows on the disc's ring";
  gxDeleteDC(image);
}

// Scanning from the File menu: without a scanner both commands do nothing;
// with one (the tests' SANE library: a 6 x 4 scan) the scan becomes the
// disc's background, then a picture of its design, and both are kept
// through a save.
TEST_F(BackgroundLibraryJourney, ScannedAsBackgroundAndAsPicture) {
  VIEWSTR* v = OpenDisc(Sample());
  ASSERT_NE(v, nullptr);
  const int32_t page = tree_.page;
  auto pictures = [&](VIEWSTR* view) {
    int32_t n = 0;
    for (OBJECTSTR* o = view->document->pages[page].firstObject; o; o = o->next) n += o->type == 3 ? 1 : 0;
    return n;
  };
  const int32_t before = pictures(v);
  const std::string background = kvos::ToUtf8(Front(v).picture.fileName);
  gxSetScannerLibrary("/nonexistent/libsane-none.so");
  Command(125);
  Command(124);
  EXPECT_EQ(kvos::ToUtf8(Front(v).picture.fileName), background);
  EXPECT_EQ(pictures(v), before);

  gxSetScannerLibrary(KV_FAKE_SANE);
  Command(125);
  const LABELSIDESTR& s = Front(v);
  ASSERT_NE(s.flags & MFSIDE_PICTURE, 0);
  const std::string scanned = kvos::ToUtf8(s.picture.fileName);
  EXPECT_NE(scanned, background);
  EXPECT_EQ(s.picture.naturalWidth, 6);
  EXPECT_EQ(s.picture.naturalHeight, 4);
  Command(124);
  ASSERT_EQ(pictures(v), before + 1);
  ASSERT_NE(v->currentObject, nullptr);
  ASSERT_EQ(v->currentObject->type, 3);
  const GXPICSTR* inserted = static_cast<PICTURESTR*>(v->currentObject)->picture;
  EXPECT_EQ(inserted->naturalWidth, 6);
  EXPECT_EQ(inserted->naturalHeight, 4);
  gxSetScannerLibrary(nullptr);
  const std::string saved = dir_ + "/scanned.kvd";
  ASSERT_EQ(Save(v, saved), 1);
  VIEWSTR* again = Open(saved);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(kvos::ToUtf8(Front(again).backgroundName), scanned);
  EXPECT_EQ(pictures(again), before + 1);
}

// An extra library on a disc that is not inserted: choosing it asks for
// its folder; cancelled, the library shows nothing and nothing changes.
TEST_F(BackgroundLibraryJourney, MissingLibraryDiscAsksForItsFolder) {
  const std::string project = Sample();
  VIEWSTR* v = OpenDisc(project);
  ASSERT_NE(v, nullptr);
  gxWriteCfgInt(u"BackgroundDirs", u"Number", 1);
  gxWriteCfgString(u"BackgroundDirs", u"Name1", u"Holiday Art");
  gxWriteCfgString(u"BackgroundDirs", u"CDName1", u"Holiday Art disc");
  gxWriteCfgString(u"BackgroundDirs", u"FileMarker1", u"holiday.mrk");
  gxWriteCfgString(u"BackgroundDirs", u"BasePath1", kvos::ToUtf16(dir_ + "/nodisc").c_str());
  gxWriteCfgString(u"BackgroundDirs", u"SubDir1", u"Art");
  gxWriteCfgInt(u"BackgroundDirs", u"Mountable1", 1);
  const std::string before = kvos::ToUtf8(Front(v).picture.fileName);
  // Places: Favorites, Holiday Art (listed though missing), Standard.
  const int32_t beeps = gxBeepCount();
  Answer("dialog 1062: cancel");
  Answer("dialog 1122: set 0 1; set 2 0; ok");
  Command(158);
  EXPECT_EQ(gxScriptPending(), 0u);
  EXPECT_EQ(gxBeepCount(), beeps + 1);
  EXPECT_EQ(kvos::ToUtf8(Front(v).picture.fileName), before);
}

// Pictures put into the disc through the Insert Picture command and the
// scanner: the picture dialog's "Save with document" keeps the picture's
// data in the project, a scanned picture's always (its temporary file is
// deleted when the window closes). The window is closed and the user's file
// removed before the project is opened again.
TEST_F(BackgroundLibraryJourney, InsertedPicturesKeepTheirDataOnceTheWindowCloses) {
  const std::string project = Sample();
  const std::string mine = dir_ + "/inserted.png";
  ASSERT_TRUE(kvtest::WriteFile(mine, kvtest::MakePng(30, 20, [](uint32_t, uint32_t) { return 0xFF4080C0u; }, 96)));
  VIEWSTR* v = OpenDisc(project);
  ASSERT_NE(v, nullptr);
  const int32_t page = tree_.page;
  auto pictures = [&](VIEWSTR* view) {
    std::vector<PICTURESTR*> out;
    for (OBJECTSTR* o = view->document->pages[page].firstObject; o; o = o->next)
      if (o->type == OBJ_PICTURE) out.push_back(static_cast<PICTURESTR*>(o));
    return out;
  };
  const size_t before = pictures(v).size();
  // The user's file, kept in the project and linked.
  struct Inserted {
    const char* name;
    std::string dialog;
    uint32_t embedded;  // the object's flags 0x3000
  } inserted[] = {
      {"kept in the project", "dialog 2117: text 0 " + mine + "; set 1 1; ok", 0x3000},
      {"linked to its file", "dialog 2117: text 0 " + mine + "; set 1 0; ok", 0},
  };
  for (const Inserted& c : inserted) {
    v->toolMode = 1;
    Answer(c.dialog);
    Command(202);
    EXPECT_EQ(gxScriptPending(), 0u) << c.name;
    ASSERT_NE(v->currentObject, nullptr) << c.name;
    ASSERT_EQ(v->currentObject->type, OBJ_PICTURE) << c.name;
    EXPECT_EQ(v->currentObject->flags & 0x3000, c.embedded) << c.name;
    EXPECT_EQ(v->toolMode, 5) << c.name;  // the pointer, to move what came in
  }
  ASSERT_EQ(pictures(v).size(), before + 2);
  // Scanned as a picture: a temporary file, kept in the project.
  gxSetScannerLibrary(KV_FAKE_SANE);
  Command(124);
  gxSetScannerLibrary(nullptr);
  ASSERT_EQ(pictures(v).size(), before + 3);
  ASSERT_NE(v->currentObject, nullptr);
  const std::string scanned = kvos::ToUtf8(static_cast<PICTURESTR*>(v->currentObject)->picture->fileName);
  EXPECT_EQ(v->currentObject->flags & 0x3000, 0x3000u);
  const std::string saved = dir_ + "/inserted.kvd";
  ASSERT_EQ(Save(v, saved), 1);
  kvtest::CloseShellBoard(&tree_);
  EXPECT_FALSE(std::filesystem::exists(scanned));
  std::filesystem::remove(mine);

  VIEWSTR* again = Open(saved);
  ASSERT_NE(again, nullptr);
  const std::vector<PICTURESTR*> reopened = pictures(again);
  ASSERT_EQ(reopened.size(), before + 3);
  // The two kept pictures load from the project; the linked one is missing
  // with its file.
  int32_t loaded = 0, sizes30x20 = 0, sizes6x4 = 0;
  for (PICTURESTR* p : reopened) {
    if (!(p->flags & 0x2000) || !p->picture) continue;
    GXPICSTR probe = *p->picture;
    probe.loaded = 0;
    if (gxLoadPicture(nullptr, &probe) != 0) continue;
    ++loaded;
    sizes30x20 += probe.naturalWidth == 30 && probe.naturalHeight == 20 ? 1 : 0;
    sizes6x4 += probe.naturalWidth == 6 && probe.naturalHeight == 4 ? 1 : 0;
  }
  EXPECT_EQ(sizes30x20, 1);
  EXPECT_EQ(sizes6x4, 1);
  EXPECT_GE(loaded, 2);
}

}  // namespace
