// Journey: a disc project whose blocks are linked, on a sheet of one disc
// part. Block 0 gets a second design and a background picture of the
// user's behind that design's front; the project then gets a jewel-case
// insert as a further block and moves to the Letter disc sheet, whose
// second part no block moves to. The fresh block there takes block 0's
// design count and background. Saved, reopened in the designer and listed
// by another process (kvproject), the project is what the user made.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "designs/designs.h"
#include "doc/designrows.h"
#include "doc/document.h"
#include "doc/layoutset.h"
#include "doc/newdocreq.h"
#include "doc/view.h"
#include "gxmemman/strings.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "gxwin/picture.h"
#include "kvjpeg.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "stocks/layoutgeom.h"
#include "toolrun.h"
#include "windows/docframe.h"
#include "windows/docio.h"
#include "windows/docrec.h"
#include "windows/docwindow.h"
#include "windows/shell.h"
#include "windows/stockchange.h"
#include "windows/viewroute.h"

extern const GXRESTABLE gxres_kvl;

namespace fs = std::filesystem;

namespace {

int32_t Mm(double mm) { return static_cast<int32_t>(std::lround(mm * 1200 / 25.4)); }

std::string U8(const char16_t* s) { return s ? kvos::ToUtf8(std::u16string(s)) : std::string(); }

class BlockChangeJourney : public ::testing::Test {
 protected:
  void SetUp() override {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    gxScriptClear();
    dir_ = kvtest::NewTempDir("blockchange");
    if (!gxClassExists(WIN_BOARD_CLASS)) winRegisterBoardClass(nullptr);
    GXWNDCLASS frame{0, winViewFrameProc, 3, nullptr, u"KVE_BCPX"};
    GXWNDCLASS view{0, winViewWindowProc, 1, nullptr, u"BCPXCHILD"};
    if (!gxClassExists(frame.className)) gxRegisterClass(&frame);
    if (!gxClassExists(view.className)) gxRegisterClass(&view);
    ASSERT_TRUE(gxCfgOpen(u"KVBLOCKCHANGEJOURNEY"));
    ASSERT_EQ(winInitDesignShell(nullptr, nullptr), 1);
    client_ = gxTestCreateMdiClient(HWND(), nullptr);
    ASSERT_TRUE(client_);
  }
  void TearDown() override {
    for (VIEWSTR* v : opened_) winFreeLoadedDocument(v);
    if (IsWindow(board_)) SendMessage(board_, WM_CLOSE, 0, 0);
    DestroyWindow(client_);
    mnhWndMDIClient = HWND();
    gxPump();
    winShellCleanup();
    gxCfgClose(0);
  }

  // What block `b` of layout 0 shows the user: its type, design count and,
  // per design, the front's picture.
  static std::vector<std::string> Describe(LAYOUTSETSTR* set, int32_t b) {
    std::vector<std::string> out;
    const BLOCKSTR* block = mfBlock(set, 0, b);
    if (!block) return out;
    out.push_back(U8(stkBlockTypeName(set, b, 0)) + ": " + std::to_string(block->designCount) + " designs");
    for (int32_t i = 0; i < block->designCount && block->rows; ++i) {
      const LABELSIDESTR& front = block->rows[i].sides[0];
      // A chosen background is kept in the project: once reopened, the
      // file it came from is the side's background name.
      const std::u16string from =
          front.backgroundName[0] ? std::u16string(front.backgroundName) : std::u16string(front.picture.fileName);
      const std::string picture = (front.flags & MFSIDE_PICTURE) ? fs::path(U8(from.c_str())).filename().string() : "none";
      out.push_back(std::to_string(i) + " " + picture);
    }
    return out;
  }

  HWND client_ = HWND(), board_ = HWND();
  std::string dir_;
  std::vector<VIEWSTR*> opened_;
};

TEST_F(BlockChangeJourney, ALinkedFreshBlockTakesBlockZerosDesignsAndTheProjectSavesAsMade) {
  // The full-face A4 sheet of the product table (KV-FF2-A4): one part, two
  // discs one above the other.
  NEWDOCREQSTR request{};
  request.layoutCount = 1;
  gxCopyString(request.layouts[0].stockReference, u"#10177,0", NEWDOC_REF_CHARS);
  board_ = winNewDocWindow(nullptr, nullptr, &request, 0);
  ASSERT_TRUE(board_);
  DOCWINSTR* record = winGetDocWin(board_);
  ASSERT_NE(record, nullptr);
  VIEWSTR* view = record->view;
  ASSERT_NE(view, nullptr);
  DOCUMENTSTR* d = view->document;
  LAYOUTSETSTR* set = d->layoutSet;
  ASSERT_NE(set, nullptr);
  ASSERT_EQ(stkBlockCount(set, 0), 1);
  ASSERT_EQ(U8(stkBlockTypeName(set, 0, 0)), "DiscLabel");
  set->linked = 1;

  // Block 0: two designs, the second with a picture of the user's behind
  // its front.
  ASSERT_EQ(mfInsertDesignRows(set, mfBlockDesign(set, 0, 0), 0, 0, 1, 1, -1), 1);
  ASSERT_EQ(mfBlock(set, 0, 0)->designCount, 2);
  const std::string picture = dir_ + "/sunset.jpg";
  ASSERT_TRUE(kvtest::WriteFile(picture, kvtest::MakeGreyJpeg(30, 20)));
  LABELSIDESTR& front = mfBlock(set, 0, 0)->rows[1].sides[0];
  front.flags = static_cast<uint16_t>(front.flags | MFSIDE_PICTURE);
  gxSetPictureName(&front.picture, kvos::ToUtf16(picture).c_str(), 0, 0, 0);
  const std::vector<std::string> chosen = {"DiscLabel: 2 designs", "0 none", "1 sunset.jpg"};
  ASSERT_EQ(Describe(set, 0), chosen) << "block 0 as the user set it";

  // A jewel-case insert as a further block, then the Letter disc sheet for
  // the disc block, marked as the stock selection leaves it: the disc
  // block takes the sheet's first part, the insert has no part there and
  // goes, and the second part gets a fresh block with block 0's choices.
  ASSERT_EQ(winInsertBlock(view, d, set, u"JewelInsert", u"Insert", 0, nullptr), 1);
  ASSERT_EQ(stkBlockCount(set, 0), 2);
  view->block = 0;
  int32_t mapping[LAYOUT_MAX_BLOCKS] = {1, 0};
  ASSERT_EQ(winChangeStock(view, set, mapping, u"#2101,0"), 0);
  EXPECT_EQ(mapping[0], 1);
  EXPECT_EQ(mapping[1], 0);
  ASSERT_EQ(stkBlockCount(set, 0), 2);
  EXPECT_EQ(Describe(set, 0), chosen) << "block 0 kept its designs";
  EXPECT_EQ(Describe(set, 1), chosen) << "the fresh block took block 0's choices";
  // The Letter sheet's table: 117 mm discs at 49.45 mm from the left, 17.5
  // and 144.9 mm from the top.
  const auto expectDiscs = [](LAYOUTSETSTR* s, const char* when) {
    const double tops[] = {17.5, 144.9};
    for (int32_t b = 0; b < 2; ++b) {
      RECT label{};
      ASSERT_TRUE(stkLabelRect(s, b, 0, 1, 0, &label, nullptr, 0)) << when << ", block " << b;
      EXPECT_NEAR(label.left, Mm(49.45), 1) << when << ", block " << b;
      EXPECT_NEAR(label.top, Mm(tops[b]), 1) << when << ", block " << b;
      EXPECT_NEAR(label.right - label.left, Mm(117), 1) << when << ", block " << b;
      EXPECT_NEAR(label.bottom - label.top, Mm(117), 1) << when << ", block " << b;
    }
  };
  expectDiscs(set, "changed");

  // Saved, reopened in the designer, and listed by kvproject.
  const std::string path = dir_ + "/discs.kvd";
  std::u16string name = kvos::ToUtf16(path);
  ASSERT_EQ(winSaveDocument(view, HWND(), name.data(), 0, 1), 1);
  VIEWSTR* again = winLoadDocument(name.c_str());
  ASSERT_NE(again, nullptr);
  opened_.push_back(again);
  LAYOUTSETSTR* reopened = again->document->layoutSet;
  ASSERT_NE(reopened, nullptr);
  EXPECT_EQ(U8(reopened->layouts[0].stockRef), "#2101,0");
  EXPECT_EQ(Describe(reopened, 0), chosen);
  EXPECT_EQ(Describe(reopened, 1), chosen);
  expectDiscs(reopened, "reopened");
  const ToolRun listed = RunTool("kvproject", "'" + path + "'");
  ASSERT_EQ(listed.status, 0);
  std::vector<std::string> blocks;
  for (const std::string& l : listed.lines)
    if (l.rfind("  block ", 0) == 0) blocks.push_back(l);
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[1], "  block 1 \"Disc label, small hole\" (DiscLabel): 2 designs");
  d->modified = 0;
}

// A block added for a design type is kept by a save: reopened, the layout
// has the block with the type's label where the stock table puts that type
// (the jewel insert, 120 mm square at 45 x 15 mm), and kvproject lists it.
TEST_F(BlockChangeJourney, AnAddedBlockIsSavedAndReopened) {
  NEWDOCREQSTR request{};
  request.layoutCount = 1;
  gxCopyString(request.layouts[0].stockReference, u"#2001,0", NEWDOC_REF_CHARS);
  board_ = winNewDocWindow(nullptr, nullptr, &request, 0);
  ASSERT_TRUE(board_);
  VIEWSTR* view = winGetDocWin(board_)->view;
  DOCUMENTSTR* d = view->document;
  LAYOUTSETSTR* set = d->layoutSet;
  ASSERT_EQ(winInsertBlock(view, d, set, u"JewelInsert", u"Insert", 0, nullptr), 1);
  const std::string path = dir_ + "/insert.kvd";
  std::u16string name = kvos::ToUtf16(path);
  ASSERT_EQ(winSaveDocument(view, HWND(), name.data(), 0, 1), 1);
  VIEWSTR* again = winLoadDocument(name.c_str());
  ASSERT_NE(again, nullptr);
  opened_.push_back(again);
  LAYOUTSETSTR* reopened = again->document->layoutSet;
  ASSERT_EQ(stkBlockCount(reopened, 0), 3);
  EXPECT_EQ(U8(stkBlockTypeName(reopened, 2, 0)), "JewelInsert");
  EXPECT_EQ(U8(stkBlockName(reopened, 2, 0)), "Insert");
  RECT label{};
  ASSERT_TRUE(stkLabelRect(reopened, 2, 0, 1, 0, &label, nullptr, 0));
  EXPECT_NEAR(label.left, Mm(45), 1);
  EXPECT_NEAR(label.top, Mm(15), 1);
  EXPECT_NEAR(label.right - label.left, Mm(120), 1);
  EXPECT_NEAR(label.bottom - label.top, Mm(120), 1);
  EXPECT_EQ(mfBlock(reopened, 0, 2)->designCount, 1);
  const ToolRun listed = RunTool("kvproject", "'" + path + "'");
  ASSERT_EQ(listed.status, 0);
  std::vector<std::string> blocks;
  for (const std::string& l : listed.lines)
    if (l.rfind("  block ", 0) == 0) blocks.push_back(l);
  ASSERT_EQ(blocks.size(), 3u);
  EXPECT_EQ(blocks[2], "  block 2 \"Insert\" (JewelInsert): 1 designs");
  d->modified = 0;
}

}  // namespace
