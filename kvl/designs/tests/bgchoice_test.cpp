// Choosing backgrounds of design sides: the placement a picture's name
// gives, keeping the side's own values, removal, layout backgrounds going
// to the other linked blocks while a user's own picture stays, the
// remembered default, and the colour-scheme override.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "canvas/objtypes.h"
#include "designs/bgchoice.h"
#include "designs/bgfolders.h"
#include "designs/designs.h"
#include "designs/editingtarget.h"
#include "doc/objects.h"
#include "doc/pages.h"
#include "designs/tests/designtest.h"
#include "doc/document.h"
#include "doc/view.h"
#include "gxmemman/pool.h"
#include "gxwin/gxres.h"
#include "gxwin/gxwin.h"
#include "kvos/utf.h"
#include "kvpictures.h"
#include "kvtest.h"
#include "doc/services.h"
#include "gxmemman/findfile.h"
#include "gxwin/gxstatus.h"
#include "gxwin/picture.h"
#include "stocks/layoutgeom.h"
#include "stocks/stocks.h"

namespace {

using designtest::ShippedRef;

class BackgroundChoice : public ::testing::Test {
 protected:
  void SetUp() override {
    for (auto& p : doc_.pools) p = vpCreatePool(0, 0, 4096, 1024, 1);
    ASSERT_EQ(mfAddPages(&doc_, 1), 1);
    set_ = stkNewLayoutSet(nullptr, &doc_, 0);
    ASSERT_NE(set_, nullptr);
    // A front insert with its tray card: two linked blocks, one label each.
    ASSERT_EQ(stkApplyStockRef(nullptr, set_, ShippedRef("KV-JC-A4").c_str(), 0, 0), 1);
    for (int32_t b = 0; b < 2; ++b) ASSERT_EQ(mfSetDefaultRows(&doc_, mfBlock(set_, 0, b), 1), 1);
    root_ = kvtest::NewTempDir("bgchoice");
    mfSetBackgroundRoot(kvos::ToUtf16(root_).c_str());
    saved_ = mfSettings()->backgroundPlacement;
    mfSettings()->backgroundPlacement = 4;
    ASSERT_TRUE(gxCfgOpen(u"bgchoice_test"));
  }
  void TearDown() override {
    gxCfgClose(0);
    mfSettings()->backgroundPlacement = saved_;
    mfSetBackgroundRoot(nullptr);
    for (int32_t j = 0; j < 2; ++j) mfFreeBlockRows(&doc_, mfBlock(set_, 0, j));
    stkFreeLayoutSet(set_);
    vmFree(doc_.pages);
    for (auto& p : doc_.pools) vpFreePool(p);
  }
  std::u16string Picture(const std::string& name) {
    const std::string path = root_ + "/" + name;
    EXPECT_TRUE(kvtest::WriteFile(path, kvtest::MakePng(8, 4, [](uint32_t, uint32_t) { return 0xFF20A040u; }, 96)));
    return kvos::ToUtf16(path);
  }
  LABELSIDESTR& Side(int32_t block, int32_t side) { return mfBlock(set_, 0, block)->rows[0].sides[side]; }
  int32_t Choose(int32_t block, int32_t side, const char16_t* path, uint16_t placement = 0, int32_t keep = 0,
                 const int32_t* offsets = nullptr) {
    BLOCKSTR* b = mfBlock(set_, 0, block);
    return mfSetBackground(set_, nullptr, b, block, &b->rows[0], side, path, placement, 80, 90, 0, 20, keep, offsets,
                           0);
  }
  DOCUMENTSTR doc_{};
  LAYOUTSETSTR* set_ = nullptr;
  std::string root_;
  int32_t saved_ = 0;
};

TEST_F(BackgroundChoice, PlacementFromTheNameOrKept) {
  const std::u16string plain = Picture("plain.png"), tiled = Picture("Sky.t.Dawn.bcb"),
                       inset = Picture("Sea.e.Calm.bcb"), dark = Picture("Sun.d2.Dusk.bcb");
  const int32_t offsets[2] = {30, -40};
  struct Case {
    const char* what;
    const std::u16string* path;
    int32_t keep;
    uint16_t mode;
    int32_t scale, zoom, brightness, ox;
  };
  const Case cases[] = {
      {"a plain picture takes the default placement", &plain, 0, 4, 100, 100, 0, 0},
      {"t: tiled", &tiled, 0, 2, 100, 100, 0, 0},
      {"e: inset by the margins", &inset, 0, 0x200, 100, 100, 0, 0},
      {"d2: darker by 20, placed as the layout says", &dark, 0, 0, 100, 100, -20, 0},
      {"kept: the caller's values", &tiled, 1, 1, 80, 90, 20, 30},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Choose(0, 0, c.path->c_str(), 1, c.keep, offsets), 1) << c.what;
    const LABELSIDESTR& s = Side(0, 0);
    EXPECT_TRUE(s.flags & MFSIDE_PICTURE) << c.what;
    // (the natural size may be known already: the colour scheme asks for it)
    // Every choice marks the picture as kept in the document (0x40).
    EXPECT_EQ(s.placement & ~MFPLACE_NATURAL, c.mode | MFPLACE_EMBEDDED) << c.what;
    EXPECT_EQ(s.scale, c.scale) << c.what;
    EXPECT_EQ(s.zoom, c.zoom) << c.what;
    EXPECT_EQ(s.brightness, c.brightness) << c.what;
    EXPECT_EQ(s.offset[0], c.ox) << c.what;
    EXPECT_EQ(kvos::ToUtf8(s.picture.fileName), kvos::ToUtf8(*c.path)) << c.what;
  }
  EXPECT_EQ(doc_.modified, 1);
}

TEST_F(BackgroundChoice, MissingFileOrDamagedPicture) {
  const std::u16string good = Picture("good.png");
  ASSERT_EQ(Choose(0, 0, good.c_str()), 1);
  // A file that does not exist removes the picture, as no path does.
  const std::u16string gone = kvos::ToUtf16(root_ + "/gone.png");
  ASSERT_EQ(Choose(0, 0, gone.c_str()), 1);
  EXPECT_FALSE(Side(0, 0).flags & MFSIDE_PICTURE);
  // A damaged file is installed but reported: drawing treats it as none.
  ASSERT_TRUE(kvtest::WriteFile(root_ + "/bad.png", "\x89PNG not really"));
  const std::u16string bad = kvos::ToUtf16(root_ + "/bad.png");
  EXPECT_EQ(Choose(0, 0, bad.c_str()), 0);
  EXPECT_TRUE(Side(0, 0).flags & MFSIDE_PICTURE);
  // The natural size is computed again after every choice.
  Side(0, 0).naturalWidth = 1;
  Side(0, 0).placement |= MFPLACE_NATURAL;
  ASSERT_EQ(Choose(0, 0, good.c_str()), 1);
  EXPECT_EQ(Side(0, 0).naturalWidth, 8 * 1200 / 96);
}

// A layout background spreads to every other side of the linked blocks
// that shows none or a layout background, each keeping its own placement;
// a user's own picture stays; a plain picture changes only its side.
TEST_F(BackgroundChoice, LinkedBlocks) {
  set_->linked = 1;
  ASSERT_EQ(mfBlocksLinked(set_), 1);
  const int32_t sides1 = stkBlockSideOption(set_, 1, 0);
  const std::u16string own = Picture("mine.png"), layout = Picture("Sky.f.Dawn.bcb"), plain = Picture("other.png");
  ASSERT_EQ(Choose(1, 0, own.c_str()), 1);
  Side(0, 1).placement = 3;  // kept by the spread
  ASSERT_EQ(Choose(0, 0, layout.c_str()), 1);
  EXPECT_EQ(kvos::ToUtf8(Side(1, 0).picture.fileName), kvos::ToUtf8(own));
  if (stkBlockSideOption(set_, 0, 0)) {
    EXPECT_EQ(kvos::ToUtf8(Side(0, 1).picture.fileName), kvos::ToUtf8(layout));
  }
  if (sides1) {
    EXPECT_EQ(kvos::ToUtf8(Side(1, 1).picture.fileName), kvos::ToUtf8(layout));
  }
  // A plain picture: only its own side.
  ASSERT_EQ(Choose(0, 0, plain.c_str()), 1);
  EXPECT_EQ(kvos::ToUtf8(Side(0, 0).picture.fileName), kvos::ToUtf8(plain));
  if (sides1) {
    EXPECT_EQ(kvos::ToUtf8(Side(1, 1).picture.fileName), kvos::ToUtf8(layout));
  }
  // A removal spreads to the sides showing layout backgrounds.
  ASSERT_EQ(Choose(0, 0, nullptr), 1);
  EXPECT_FALSE(Side(0, 0).flags & MFSIDE_PICTURE);
  EXPECT_TRUE(Side(1, 0).flags & MFSIDE_PICTURE);
  if (sides1) {
    EXPECT_FALSE(Side(1, 1).flags & MFSIDE_PICTURE);
  }
  EXPECT_EQ(Choose(-1, 0, plain.c_str()), 0);
}

// The last layout background from the library is remembered for new
// documents, with its path below the background folder; not while the
// remembered choices are being applied.
TEST_F(BackgroundChoice, RememberedForNewDocuments) {
  ASSERT_EQ(mkdir((root_ + "/blue").c_str(), 0755), 0);
  const std::u16string layout = Picture("blue/Sky.t.Dawn.bcb");
  ASSERT_EQ(Choose(0, 0, layout.c_str()), 1);
  char16_t text[261];
  gxGetCfgString(u"DefaultMF", u"Background", u"", text, 261);
  EXPECT_EQ(kvos::ToUtf8(text), kvos::ToUtf8(layout));
  set_->applyingChoices = 1;
  const std::u16string other = Picture("Sea.t.Calm.bcb");
  ASSERT_EQ(Choose(0, 0, other.c_str()), 1);
  set_->applyingChoices = 0;
  gxGetCfgString(u"DefaultMF", u"Background", u"", text, 261);
  EXPECT_EQ(kvos::ToUtf8(text), kvos::ToUtf8(layout));
}

// The picture record a choice leaves: flags 0x8008 in the first word and
// 4 in the second, 0x400 only for a picture given by its place in a file;
// the brightness in the record too. A removal leaves the picture flag
// clear and the brightness on the side.
TEST_F(BackgroundChoice, ThePictureRecordOfAChoice) {
  const std::u16string plain = Picture("plain.png");
  BLOCKSTR* b = mfBlock(set_, 0, 0);
  const struct {
    const char* what;
    int32_t dataPosition;
    uint16_t flags;
  } cases[] = {{"a file of its own", 0, 0x8008}, {"data at a place in the file", 8, 0x8408}};
  for (const auto& c : cases) {
    Side(0, 0).picture.flags = 0x0200;  // cleared with the old record
    mfApplyBackgroundChoice(set_, nullptr, b, 0, &b->rows[0], 0, plain.c_str(), 1, 100, 100, c.dataPosition, -30, 1,
                            nullptr, 0);
    const LABELSIDESTR& s = Side(0, 0);
    EXPECT_EQ(s.picture.flags & ~GXPIC_TEMPORARY, c.flags) << c.what;
    EXPECT_EQ(s.picture.displayFlags, 0x0004) << c.what;
    EXPECT_EQ(s.picture.dataPosition, c.dataPosition) << c.what;
    EXPECT_EQ(s.picture.brightness, -30) << c.what;
    EXPECT_EQ(s.brightness, -30) << c.what;
    EXPECT_EQ(s.placement & ~MFPLACE_NATURAL, 1 | MFPLACE_EMBEDDED) << c.what;
  }
  ASSERT_EQ(mfApplyBackgroundChoice(set_, nullptr, b, 0, &b->rows[0], 0, nullptr, 0, 100, 100, 0, 40, 1, nullptr, 0),
            1);
  EXPECT_FALSE(Side(0, 0).flags & MFSIDE_PICTURE);
  EXPECT_EQ(Side(0, 0).brightness, 40);
  EXPECT_EQ(Side(0, 0).placement & MFPLACE_EMBEDDED, MFPLACE_EMBEDDED);
}

// The design property panel's layout list is asked (12002, message 1210)
// when the document has a window; without one nothing is asked.
LAYOUTSETSTR* g_askedSet = nullptr;
int32_t g_asked = 0;

TEST_F(BackgroundChoice, AsksThePanelWhenThereIsAWindow) {
  BLOCKSTR* b = mfBlock(set_, 0, 0);
  const std::u16string plain = Picture("plain.png");
  auto* const saved = docServices.panelLayoutSelection;
  docServices.panelLayoutSelection = [](LAYOUTSETSTR* set, LRESULT* answer) -> int32_t {
    ++g_asked;
    g_askedSet = set;
    *answer = -1;
    return 1;
  };
  g_asked = 0;
  EXPECT_EQ(mfApplyBackgroundChoice(set_, nullptr, b, 0, &b->rows[0], 0, plain.c_str(), 0, 100, 100, 0, 0, 0,
                                    nullptr, 0),
            1);
  EXPECT_EQ(g_asked, 1);
  EXPECT_EQ(g_askedSet, set_);
  // A back side the layout lacks is left alone before anything is asked.
  if (!stkBlockSideOption(set_, 0, 0)) {
    EXPECT_EQ(mfApplyBackgroundChoice(set_, nullptr, b, 0, &b->rows[0], 1, plain.c_str(), 0, 100, 100, 0, 0, 0,
                                      nullptr, 0),
              1);
    EXPECT_EQ(g_asked, 1);
  }
  docServices.panelLayoutSelection = saved;
}

}  // namespace

extern const GXRESTABLE gxres_kvl;

namespace gxpath {
// The mount table the drive types are read from (the path library's test
// seam): a folder of the test declared an optical disc.
void SetMountInfoPath(const std::string& path);
}  // namespace gxpath

namespace {

// A picture on a removable drive is read from a temporary copy, the chosen
// path kept as the background name; when the copy cannot be made its
// message is shown and the picture is read from where it lies.
TEST_F(BackgroundChoice, APictureOnARemovableDriveIsCopied) {
  // The program's strings, so the failure's message reads as the user sees it.
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  const std::string disc = root_ + "/disc";
  ASSERT_EQ(mkdir(disc.c_str(), 0755), 0);
  ASSERT_TRUE(kvtest::WriteFile(root_ + "/mountinfo", "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n41 22 11:0 / " + disc +
                                                          " ro - iso9660 /dev/sr0 ro\n"));
  gxpath::SetMountInfoPath(root_ + "/mountinfo");
  const std::u16string onDisc = Picture("disc/plain.png");
  ASSERT_EQ(gxIsRemovable(onDisc.c_str()), 1);
  BLOCKSTR* b = mfBlock(set_, 0, 0);
  const uint32_t boxes = gxMessageBoxCount();
  ASSERT_EQ(mfApplyBackgroundChoice(set_, nullptr, b, 0, &b->rows[0], 0, onDisc.c_str(), 0, 100, 100, 0, 0, 0,
                                    nullptr, 0),
            1);
  EXPECT_NE(kvos::ToUtf8(Side(0, 0).picture.fileName), kvos::ToUtf8(onDisc));
  EXPECT_TRUE(Side(0, 0).picture.flags & GXPIC_TEMPORARY);
  EXPECT_EQ(kvos::ToUtf8(Side(0, 0).backgroundName), "");  // a plain picture keeps no name
  EXPECT_EQ(gxMessageBoxCount(), boxes);
  // No temporary folder can be made: the copy fails and says why.
  const char* tmp = std::getenv("TMPDIR");
  const std::string savedTmp = tmp ? tmp : "";
  ASSERT_TRUE(kvtest::WriteFile(root_ + "/notafolder", "x"));
  setenv("TMPDIR", (root_ + "/notafolder").c_str(), 1);
  const int32_t loaded = mfApplyBackgroundChoice(set_, nullptr, b, 0, &b->rows[0], 0, onDisc.c_str(), 0, 100, 100, 0,
                                                 0, 0, nullptr, 0);
  if (tmp) setenv("TMPDIR", savedTmp.c_str(), 1);
  else unsetenv("TMPDIR");
  gxpath::SetMountInfoPath("");
  EXPECT_EQ(loaded, 1);
  EXPECT_EQ(gxMessageBoxCount(), boxes + 1);
  char16_t text[512] = {};
  gxLastMessageBoxText(text, 512);
  EXPECT_EQ(kvos::ToUtf8(text), "Cannot create temporary file");
  EXPECT_EQ(kvos::ToUtf8(Side(0, 0).picture.fileName), kvos::ToUtf8(onDisc));
  EXPECT_FALSE(Side(0, 0).picture.flags & GXPIC_TEMPORARY);
}

// Whether the back side of a design holds objects of its cell: only a
// layout of two sides has one, and only objects of that very cell (layout,
// block, design) count.
TEST_F(BackgroundChoice, BackPageObjectsOfACell) {
  SHEETLAYOUTSTR* sheet = stkLayoutSheet(set_, 0);
  ASSERT_NE(sheet, nullptr);
  ASSERT_EQ(mfAddPages(&doc_, 3), 1);
  doc_.layoutSet = set_;
  set_->document = &doc_;
  const auto savedSides = sheet->sides;
  sheet->sides = 2;
  const int32_t back = stkDesignPageIndex(set_, 0, 0, 6, 0);
  ASSERT_GE(back, 0);
  ASSERT_LT(back, doc_.pageCount);
  const struct {
    const char* what;
    int32_t sides, layout, block, design;
    int32_t answer;
  } cases[] = {
      {"an object of the cell", 2, 0, 0, 0, 1},
      {"another design's object", 2, 0, 0, 1, 0},
      {"another block's object", 2, 0, 1, 0, 0},
      {"a layout of one side", 1, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    sheet->sides = static_cast<decltype(sheet->sides)>(c.sides);
    OBJECTSTR other{}, object{};
    other.layout = 3;  // of no cell asked for
    other.next = &object;
    object.previous = &other;
    object.layout = c.layout;
    object.block = c.block;
    object.design = c.design;
    OBJECTSTR* const kept = doc_.pages[back].firstObject;
    doc_.pages[back].firstObject = &other;
    EXPECT_EQ(artPageHasCellObjects(set_, 0, 0, 0), c.answer) << c.what;
    doc_.pages[back].firstObject = kept;
  }
  sheet->sides = savedSides;
  EXPECT_EQ(artPageHasCellObjects(nullptr, 0, 0, 0), 0);
}

TEST_F(BackgroundChoice, ColourSchemeOverride) {
  VIEWSTR view{};
  view.layout = 0;
  view.block = 0;
  view.design = 0;
  // Without an adaptive design there is nothing to override.
  EXPECT_EQ(mfSetColourScheme(&view, set_, 1), 0);
  auto design = designtest::FillRowDesign();
  set_->designs[0] = static_cast<MFDESIGNSTR**>(vmAlloc(sizeof(MFDESIGNSTR*) * LAYOUT_MAX_BLOCKS, 0x1));
  set_->designs[0][0] = design->get();
  const struct {
    int32_t scheme;
    const char* text;
  } cases[] = {{-1, "dark"}, {0, "other"}, {1, "light"}, {2, "nobackground"}, {-2, ""}, {7, ""}};
  for (const auto& c : cases) {
    ASSERT_EQ(mfSetColourScheme(&view, set_, c.scheme), 1);
    EXPECT_EQ(kvos::ToUtf8(Side(0, 0).schemeOverride), c.text) << c.scheme;
  }
  set_->designs[0][0] = nullptr;
  vmFree(set_->designs[0]);
  set_->designs[0] = nullptr;
}

}  // namespace

#include "designs/bgdialog.h"

namespace {

// The placement buttons of the background dialog and the modes they stand
// for, both ways; modes past covering show as the layout's own.
TEST(BackgroundDialog, PlacementButtons) {
  const struct {
    int32_t mode, value;
  } table[] = {{0, 1}, {3, 2}, {2, 3}, {1, 4}, {4, 5}};
  for (const auto& t : table) {
    EXPECT_EQ(mfDialogPlacementValue(t.mode), t.value) << t.mode;
    EXPECT_EQ(mfDialogPlacementMode(t.value), t.mode) << t.value;
  }
  EXPECT_EQ(mfDialogPlacementValue(7), 1);
  EXPECT_EQ(mfDialogPlacementMode(0), 0);
}

}  // namespace
