// The document command dispatcher: the zoom steps and the zoom each zoom
// command sets, the table's rows (no two rows share an id), and commands sent
// to a design window made from a shipped stock: what acts, what is
// consumed without acting, what goes on down the view route, and a
// command sent with no document or no layout set.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "doc/layoutset.h"
#include "doc/newdocreq.h"
#include "doc/view.h"
#include "gxmemman/strings.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "gxwin/paneldlg.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "newdocfixture.h"
#include "sampleproject.h"
#include "stocks/board.h"
#include "windows/board.h"
#include "windows/doccommands.h"
#include "windows/docframe.h"
#include "windows/docio.h"
#include "windows/docrec.h"
#include "windows/docwindow.h"
#include "windows/shell.h"
#include "windows/viewcommand.h"
#include "windows/viewroute.h"

extern const GXRESTABLE gxres_kvl;

namespace {

constexpr int32_t kZoom100 = 1200;
int32_t ZoomOf(int32_t percent) { return kZoom100 * 100 / percent; }

TEST(DocCommandZoom, StepsThroughTheTable) {
  struct Case {
    int32_t percent, larger, smaller;
  } cases[] = {
      {50, 100, 50},    // the first entry has no smaller step
      {75, 100, 50},    {100, 150, 50},  {120, 150, 100}, {150, 200, 100},
      {400, 400, 300},  // the last has no larger one
      {500, 400, 400},  // above the table both ways lead back to 400
      {10, 50, 50},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(winZoomStep(winZoomTable, 6, c.percent, 1), c.larger) << c.percent;
    EXPECT_EQ(winZoomStep(winZoomTable, 6, c.percent, 0), c.smaller) << c.percent;
  }
}

TEST(DocCommandZoom, EachZoomCommandSetsItsValue) {
  struct Case {
    uint32_t id;
    int32_t viewZoom, blockZoom;
    int32_t acts, zoom;
  } cases[] = {
      {145, ZoomOf(120), 0, 1, ZoomOf(150)},  // Zoom In from 120 % goes to 150 %
      {254, ZoomOf(100), 0, 1, ZoomOf(150)},
      {145, ZoomOf(400), 0, 0, 0},            // at 400 % nothing
      {146, ZoomOf(75), 0, 1, ZoomOf(50)},    // Zoom Out from 75 % goes to 50 %
      {255, ZoomOf(150), 0, 1, ZoomOf(100)},
      {146, ZoomOf(50), 0, 0, 0},             // at 50 % nothing
      {146, ZoomOf(600), 0, 1, ZoomOf(400)},  // above 400 % back to 400 %
      {480, ZoomOf(300), 0, 1, kZoom100},     // Actual Size
      {486, ZoomOf(300), 0, 1, 0},            // the zoom dialog
      {143, ZoomOf(300), 0, 1, -1},           // Fit to Window fits ...
      {143, 777, -1, 1, 777},                 // ... and, fitting already, keeps the fitted size
      {268, 777, -1, 1, kZoom100},            // as large as possible while fitting: 100 %
      {268, ZoomOf(200), 0, 1, -1},
      {999, ZoomOf(100), 0, 0, 0},
  };
  for (const Case& c : cases) {
    int32_t zoom = 12345;
    EXPECT_EQ(winZoomCommandValue(c.id, c.viewZoom, c.blockZoom, &zoom), c.acts) << c.id << " at " << c.viewZoom;
    if (c.acts) { EXPECT_EQ(zoom, c.zoom) << c.id << " at " << c.viewZoom; }
  }
}

TEST(DocCommandTable, RowsDoNotOverlap) {
  const WINDOCCMDROW* previous = nullptr;
  int32_t rows = 0;
  for (uint32_t id = 0; id < 0x10000; ++id) {
    const WINDOCCMDROW* row = winFindDocCommand(id);
    if (!row) continue;
    EXPECT_TRUE(id >= row->first && id <= row->last) << id;
    // A second row over the same ids would never be reached.
    for (uint32_t other = row->first; other <= row->last; ++other) EXPECT_EQ(winFindDocCommand(other), row) << other;
    if (row != previous) ++rows;
    previous = row;
  }
  EXPECT_GT(rows, 0);
  // The view dispatcher's commands are not taken here: the date and time
  // fields, Find's follow-up in text mode, the tools.
  for (uint32_t id : {420u, 421u, 416u, 417u, 418u, 545u, 587u}) EXPECT_EQ(winFindDocCommand(id), nullptr) << id;
}

class DocCommands : public NewDocWindowTest {
 protected:
  DocCommands() : NewDocWindowTest(u"KVDOCCMDTEST", sampleproject::ShippedRef("KV-FF2-A4")) {}
  int32_t Send(uint32_t id, uint32_t code = 0, int32_t* windowResult = nullptr) {
    int32_t ignored = -99;
    return winDocCommand(view_->dc, record_, view_->document, view_, id, code, 0,
                         windowResult ? windowResult : &ignored);
  }
};

TEST_F(DocCommands, AnswersByTheTable) {
  struct Case {
    uint32_t id, code;
    int32_t result, windowResult;
  } cases[] = {
      {333, 0, WIN_DOCCMD_HANDLED, 2},       // the window kind
      {334, 0, WIN_DOCCMD_HANDLED, 0},       // consumed
      {262, 5, WIN_DOCCMD_REROUTE, 587},     // Insert Field button: Insert Merge Fields
      {262, 0, WIN_DOCCMD_HANDLED, 0},       // a strip button without code 5 does nothing ...
      {261, 0, WIN_DOCCMD_HANDLED, 0},       // ... and does not reach the view dispatcher
      {4021, 3, WIN_DOCCMD_HANDLED, 0},
      {178, 0, WIN_DOCCMD_HANDLED, 0},       // Regenerate needs an adaptive design: none here
      {3808, 0, WIN_DOCCMD_HANDLED, 0},      // needs a selected object
      {124, 0, WIN_DOCCMD_HANDLED, 0},       // no scanner source
      {206, 0, WIN_DOCCMD_HANDLED, 0},       // Insert Field: the dialog, for the text or ...
      {208, 0, WIN_DOCCMD_HANDLED, 0},       // ... as a new frame; nothing comes back from it here
      {207, 0, WIN_DOCCMD_HANDLED, 0},       // Insert Symbol: its dialog
      {3985, 0, WIN_DOCCMD_DECLINED, 0},     // a playlist option acts and goes on down the route
      {123, 0, WIN_DOCCMD_HANDLED, 0},       // no scanner source to choose
      {247, 0, WIN_DOCCMD_HANDLED, 0},       // vertical alignment is a strip button
      {420, 0, WIN_DOCCMD_DECLINED, 0},      // the date field: the view dispatcher's
      {421, 0, WIN_DOCCMD_DECLINED, 0},
      {545, 0, WIN_DOCCMD_DECLINED, 0},      // a tool
      {523, 0, WIN_DOCCMD_DECLINED, 0},      // Shades, the strip's Shades and Set Grid: the view
      {21075, 30, WIN_DOCCMD_DECLINED, 0},   // dispatcher's, so that plain page views and design
      {561, 0, WIN_DOCCMD_DECLINED, 0},      // views take them the same way
      {232, 5, WIN_DOCCMD_DECLINED, 0},      // the panel's Hide Command Bar: no row of either
      {217, 0, WIN_DOCCMD_HANDLED, 0},       // the start-up document: this dispatcher's
      {65000, 0, WIN_DOCCMD_DECLINED, 0},    // nobody's
  };
  for (const Case& c : cases) {
    int32_t windowResult = -99;
    // The insert dialogs open and are cancelled.
    if (c.id == 206 || c.id == 208) { ASSERT_TRUE(gxScriptAdd("dialog 2133: cancel")); }
    if (c.id == 207) { ASSERT_TRUE(gxScriptAdd("dialog 2132: cancel")); }
    EXPECT_EQ(Send(c.id, c.code, &windowResult), c.result) << c.id << " code " << c.code;
    EXPECT_EQ(gxScriptPending(), 0u) << c.id << ": its dialog did not open";
    EXPECT_EQ(windowResult, c.windowResult) << c.id << " code " << c.code;
  }
  // The commands whose dialogs belong elsewhere are taken here: they do
  // not go on to the view dispatcher.
  for (uint32_t id : {451u, 121u, 166u, 167u, 133u, 132u, 153u, 158u, 159u, 160u, 161u, 162u, 3794u, 136u, 3809u,
                      3857u, 3862u, 3759u, 221u, 202u, 203u, 204u, 205u, 3747u, 209u, 210u, 212u, 213u, 3748u, 3806u,
                      3863u, 4015u, 4016u, 3762u, 4058u, 263u, 4011u, 4012u, 4020u}) {
    ASSERT_NE(winFindDocCommand(id), nullptr) << id;
    if (id == 3762) { ASSERT_TRUE(gxScriptAdd("dialog 2200: cancel")); }  // the serial-number counter
    if (id == 221) { ASSERT_TRUE(gxScriptAdd("dialog 60110: cancel")); }  // the colour editor
    if (id == 204) { ASSERT_TRUE(gxScriptAdd("dialog 2161: cancel")); }   // the text effect wizard
    if (id == 3747) { ASSERT_TRUE(gxScriptAdd("dialog 2196: cancel")); }  // the new ring's properties
    if (id == 166 || id == 167) { ASSERT_TRUE(gxScriptAdd("dialog 1065: cancel")); }  // design count
    if (id == 132) { ASSERT_TRUE(gxScriptAdd("dialog 1058: cancel")); }  // the custom stock editor
    if (id == 4058) { ASSERT_TRUE(gxScriptAdd("dialog 1219: cancel")); }  // safe margins
    if (id == 153 || id == 202) { ASSERT_TRUE(gxScriptAdd("dialog 2117: cancel")); }  // a picture file
    if (id == 158 || id == 203) { ASSERT_TRUE(gxScriptAdd("dialog 1122: cancel")); }  // the picture browser
    if (id == 160) { ASSERT_TRUE(gxScriptAdd("dialog 2031: cancel")); }  // the background shade
    if (id == 161) { ASSERT_TRUE(gxScriptAdd("dialog 1080: cancel")); }  // background properties
    if (id == 162) { ASSERT_TRUE(gxScriptAdd("dialog 1121: cancel")); }  // the library's folders
    if (id == 3759) { ASSERT_TRUE(gxScriptAdd("dialog 1185: cancel")); }  // the collage
    if (id == 121) { ASSERT_TRUE(gxScriptAdd("dialog 1025: cancel")); }  // printer calibration
    if (id == 209) { ASSERT_TRUE(gxScriptAdd("dialog 1127: cancel")); }  // the playlist editor
    if (id == 212) { ASSERT_TRUE(gxScriptAdd("dialog 1149: cancel")); }  // the playlist chooser
    if (id == 213) { ASSERT_TRUE(gxScriptAdd("dialog 1150: cancel")); }  // the Playlist Manager
    if (id == 4016) { ASSERT_TRUE(gxScriptAdd("dialog 1213: cancel")); }  // Set Playlist Contents
    // Send: no mail program on this search path, which the user is told.
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    if (id == 451) {
      setenv("PATH", kvtest::NewTempDir("nomail").c_str(), 1);
      ASSERT_TRUE(gxScriptAdd("box * -> 1"));
    }
    if (id == 4011) { ASSERT_TRUE(gxScriptAdd("dialog 1209: cancel")); }  // Select Layout
    if (id == 263 || id == 4012) { ASSERT_TRUE(gxScriptAdd("dialog 1210: cancel")); }  // Project Label Types
    EXPECT_EQ(Send(id, 5), WIN_DOCCMD_HANDLED) << id;
    if (id == 451) setenv("PATH", path.c_str(), 1);
    EXPECT_EQ(gxScriptPending(), 0u) << id << ": its dialog did not open";
  }
  // Create Text Frame (205) made a frame: closing the project asks whether
  // to save it; the answer is No.
  ASSERT_TRUE(gxScriptAdd("box * -> 7"));
}

TEST_F(DocCommands, TogglesTheViewsAndTheBoardsSwitches) {
  // Rulers (menu, and the strip button with code 5): both flags go and
  // come back together; new views start as the last toggle left them.
  ASSERT_EQ(view_->optionFlags & (VIEWF_HRULER | VIEWF_VRULER), VIEWF_HRULER | VIEWF_VRULER);
  EXPECT_EQ(Send(488), WIN_DOCCMD_HANDLED);
  EXPECT_EQ(view_->optionFlags & (VIEWF_HRULER | VIEWF_VRULER), 0);
  EXPECT_EQ(view_->optionFlags & 0x0200, 0);
  EXPECT_EQ(winViewFlags() & (VIEWF_HRULER | VIEWF_VRULER), 0);
  EXPECT_EQ(Send(261, 5), WIN_DOCCMD_HANDLED);
  EXPECT_EQ(view_->optionFlags & (VIEWF_HRULER | VIEWF_VRULER), VIEWF_HRULER | VIEWF_VRULER);
  EXPECT_EQ(winViewFlags() & (VIEWF_HRULER | VIEWF_VRULER), VIEWF_HRULER | VIEWF_VRULER);
  // Frame bounds: both bounds flags flip.
  const uint16_t bounds = view_->optionFlags & (VIEWF_FRAME_BOUNDS_A | VIEWF_FRAME_BOUNDS_B);
  EXPECT_EQ(Send(502), WIN_DOCCMD_HANDLED);
  EXPECT_EQ(view_->optionFlags & (VIEWF_FRAME_BOUNDS_A | VIEWF_FRAME_BOUNDS_B),
            bounds ^ (VIEWF_FRAME_BOUNDS_A | VIEWF_FRAME_BOUNDS_B));
  // The board's switches, and the settings that keep them.
  struct Case {
    uint32_t id, bit;
    const char16_t* setting;
  } cases[] = {
      {152, BOARD_CLIP_TO_LABEL, u"ViewClipped"},
      {4019, BOARD_BLEND_BACKGROUND, u"BlendBackground"},
      {4026, BOARD_PREVIEW_MODE, u"PreviewMode"},
      {307, BOARD_SAFE_MARGINS, nullptr},
  };
  for (const Case& c : cases) {
    const bool was = (stkBoardDisplayFlags & c.bit) != 0;
    EXPECT_EQ(Send(c.id), WIN_DOCCMD_HANDLED) << c.id;
    EXPECT_EQ((stkBoardDisplayFlags & c.bit) != 0, !was) << c.id;
    if (c.setting) { EXPECT_EQ(gxGetCfgInt(u"BCPlumerix", c.setting, -1), was ? 0 : 1) << c.id; }
    Send(c.id);
    EXPECT_EQ((stkBoardDisplayFlags & c.bit) != 0, was) << c.id;
  }
}

// The button groups of the design panel, the sound switch and the design
// panel's notifications.
TEST_F(DocCommands, PanelGroupsAndSounds) {
  LAYOUTSETSTR* set = record_->layoutSet;
  set->singleGroup = 0;
  set->panelGroupMask = 0x02;
  struct Case {
    uint32_t id;
    uint8_t single, before, after;
  } cases[] = {
      {238, 0, 0x02, 0x00},  // the layout buttons' group off ...
      {238, 0, 0x00, 0x02},  // ... and on again
      {242, 0, 0x02, 0x22},  // the colour buttons joined to it
      {289, 0, 0x22, 0x62},  // the background buttons (bit 64)
      {240, 1, 0x62, 0x08},  // with one group at a time: only the font buttons
      {240, 1, 0x08, 0x08},  // already the only one: unchanged
  };
  for (const Case& c : cases) {
    set->singleGroup = c.single;
    set->panelGroupMask = c.before;
    EXPECT_EQ(Send(c.id), WIN_DOCCMD_HANDLED) << c.id;
    EXPECT_EQ(set->panelGroupMask, c.after) << c.id << " from " << int(c.before);
    EXPECT_NE(record_->flags & 0x02, 0) << c.id;  // the design panel is shown
  }
  set->singleGroup = 0;
  // Sounds: the switch (strip button, code 5), and the panel's sounds while
  // a value is chosen (29) and once it is (26), played only while it is on.
  gxTraceCapture(true);
  const int32_t on = winSoundsOn();
  auto played = [] {
    int32_t n = 0;
    for (const std::string& line : gxTraceLines())
      if (line.find("sound 100") != std::string::npos) ++n;
    return n;
  };
  const int32_t before = played();
  EXPECT_EQ(Send(293, 5), WIN_DOCCMD_HANDLED);
  EXPECT_EQ(winSoundsOn(), on ? 0 : 1);
  if (winSoundsOn()) Send(293, 5);
  EXPECT_EQ(Send(12001, 29), WIN_DOCCMD_HANDLED);
  EXPECT_EQ(played(), before);  // off: nothing
  Send(293, 5);
  ASSERT_EQ(winSoundsOn(), 1);
  EXPECT_EQ(Send(12001, 29), WIN_DOCCMD_HANDLED);
  EXPECT_EQ(Send(12004, 26), WIN_DOCCMD_HANDLED);
  EXPECT_EQ(played(), before + 2);
  // A chosen value is taken by the dispatcher (without an adaptive design
  // nothing changes).
  EXPECT_EQ(Send(12002, 24), WIN_DOCCMD_HANDLED);
  gxTraceCapture(false);
  if (winSoundsOn() != on) Send(293, 5);
}

// The sound switch refreshes the design panel: a zoom the panel has not
// been told of shows in its zoom buttons once the switch is pressed.
TEST_F(DocCommands, SoundsRefreshTheDesignPanel) {
  ASSERT_NE(record_->designPanelData, nullptr);
  GXDLGCTRL* zoomIn = gxGetDlgCtrl(record_->designPanelData, 254);
  GXDLGCTRL* zoomOut = gxGetDlgCtrl(record_->designPanelData, 255);
  ASSERT_NE(zoomIn, nullptr);
  ASSERT_NE(zoomOut, nullptr);
  const int32_t zoom = view_->zoom, on = winSoundsOn();
  view_->zoom = ZoomOf(400);
  EXPECT_EQ(Send(293, 5), WIN_DOCCMD_HANDLED);
  EXPECT_EQ(winSoundsOn(), on ? 0 : 1);
  EXPECT_FALSE(IsWindowEnabled(zoomIn->window)) << "the panel still offers to zoom in at 400 %";
  EXPECT_TRUE(IsWindowEnabled(zoomOut->window));
  view_->zoom = ZoomOf(50);
  EXPECT_EQ(Send(293, 5), WIN_DOCCMD_HANDLED);
  EXPECT_EQ(winSoundsOn(), on);
  EXPECT_TRUE(IsWindowEnabled(zoomIn->window));
  EXPECT_FALSE(IsWindowEnabled(zoomOut->window)) << "the panel still offers to zoom out at 50 %";
  // Without code 5 the button is consumed: no switch, no refresh.
  view_->zoom = ZoomOf(400);
  EXPECT_EQ(Send(293, 0), WIN_DOCCMD_HANDLED);
  EXPECT_EQ(winSoundsOn(), on);
  EXPECT_TRUE(IsWindowEnabled(zoomIn->window));
  view_->zoom = zoom;
}

// A command with no document, or from a window without a layout set, is
// declined before anything is touched.
TEST_F(DocCommands, DeclinesWithoutADocumentOrLayoutSet) {
  const uint32_t display = stkBoardDisplayFlags;
  const uint16_t options = view_->optionFlags;
  for (uint32_t id : {152u, 488u, 480u, 356u, 333u, 441u}) {
    int32_t windowResult = -99;
    EXPECT_EQ(winDocCommand(view_->dc, record_, nullptr, view_, id, 0, 0, &windowResult), WIN_DOCCMD_DECLINED)
        << id;
    EXPECT_EQ(winDocCommand(view_->dc, nullptr, view_->document, view_, id, 0, 0, &windowResult),
              WIN_DOCCMD_DECLINED)
        << id;
    EXPECT_EQ(winDocCommand(view_->dc, record_, view_->document, nullptr, id, 0, 0, nullptr), WIN_DOCCMD_DECLINED)
        << id;
    EXPECT_EQ(windowResult, 0) << id;
  }
  LAYOUTSETSTR* set = record_->layoutSet;
  record_->layoutSet = nullptr;
  EXPECT_EQ(Send(152), WIN_DOCCMD_DECLINED);
  record_->layoutSet = set;
  EXPECT_EQ(stkBoardDisplayFlags, display);
  EXPECT_EQ(view_->optionFlags, options);
  EXPECT_TRUE(IsWindow(board_));
}

// Showing or hiding the rulers keeps the choice for new views and saves
// the program's settings; this run never read them, so the save leaves
// every option as the file has it (the frame's version mark among them).
TEST_F(DocCommands, KeptViewFlagsLeaveUnreadSettingsAsTheyAre) {
  gxWriteCfgInt(u"BCPlumerix", u"Version", 7);
  gxWriteCfgInt(u"BCPlumerix", u"HRuler", 1);
  EXPECT_EQ(Send(488), WIN_DOCCMD_HANDLED);
  EXPECT_EQ(winViewFlags() & (VIEWF_HRULER | VIEWF_VRULER), 0);
  EXPECT_EQ(gxGetCfgInt(u"BCPlumerix", u"Version", -1), 7);
  EXPECT_EQ(gxGetCfgInt(u"BCPlumerix", u"HRuler", -1), 1);
  Send(488);
}

}  // namespace

// A new document made in this window (335) on a stock with other blocks:
// the left panel's block list shows the new document's blocks, and the
// command still goes on down the route.
TEST_F(DocCommands, ANewDocumentInThisWindowRefillsTheBlockList) {
  ASSERT_NE(record_->blockList, HWND());
  const int32_t before = winBlockListCount(record_);
  ASSERT_EQ(before, winCountBlockEntries(record_->layoutSet, -1));
  NEWDOCREQSTR request{};
  request.layoutCount = 1;
  gxCopyString(request.layouts[0].stockReference, u"#2001,0", NEWDOC_REF_CHARS);
  EXPECT_EQ(winDocCommand(view_->dc, record_, view_->document, view_, 335, 0, reinterpret_cast<LPARAM>(&request),
                          nullptr),
            WIN_DOCCMD_DECLINED);
  ASSERT_NE(record_->layoutSet, nullptr);
  const int32_t now = winCountBlockEntries(record_->layoutSet, -1);
  ASSERT_NE(now, before) << "the two stocks should differ in their blocks";
  EXPECT_EQ(winBlockListCount(record_), now);
  for (int32_t i = 0; i < winBlockListCount(record_); ++i) EXPECT_NE(winBlockListText(record_, i), nullptr) << i;
}

// An item handed over by the start page or a gallery (4054): a project
// file opens and the answer says it was taken (0); a file that cannot be
// opened, and the kinds whose services the item needs, answer 1, so that
// the sender does not count the item as taken.
TEST_F(DocCommands, AContentItemAnswersWhetherItWasTaken) {
  struct Item {
    int32_t kind;
    char16_t path[261];
  };
  const std::string dir = kvtest::NewTempDir("contentitem");
  const std::u16string saved = kvos::ToUtf16(dir + "/item.kvd");
  std::u16string name = saved;
  ASSERT_EQ(winSaveDocument(view_, HWND(), name.data(), 0, 1), 1);
  struct Case {
    int32_t kind;
    std::u16string path;
    int32_t answer;
    const char* what;
  } cases[] = {
      {0, saved, 0, "a saved project opens"},
      {0, kvos::ToUtf16(dir + "/missing.kvd"), 1, "a missing file is not taken"},
      {0, u"", 1, "no path"},
  };
  for (const Case& c : cases) {
    Item item{};
    item.kind = c.kind;
    gxCopyString(item.path, c.path.c_str(), 261);
    gxScriptAdd("box * -> 1");
    int32_t windowResult = -99;
    // Handled here, the answer in the message's result: the view's context
    // is still the window procedure's to release.
    EXPECT_EQ(winDocCommand(view_->dc, record_, view_->document, view_, 4054, 0, reinterpret_cast<LPARAM>(&item),
                            &windowResult),
              WIN_DOCCMD_HANDLED)
        << c.what;
    EXPECT_EQ(windowResult, c.answer) << c.what;
    gxScriptClear();
  }
  int32_t windowResult = -99;
  EXPECT_EQ(winDocCommand(view_->dc, record_, view_->document, view_, 4054, 0, 0, &windowResult), WIN_DOCCMD_HANDLED)
      << "no item";
  EXPECT_EQ(windowResult, 1) << "no item is not taken";
}

// A new document in this window on a stock that cannot be loaded: the
// window keeps no layout set that was freed on the way, so the commands
// after it are declined instead of reaching freed memory.
TEST_F(DocCommands, ANewDocumentOnAMissingStockLeavesNoFreedLayoutSet) {
  NEWDOCREQSTR request{};
  request.layoutCount = 1;
  gxCopyString(request.layouts[0].stockReference, u"#999999,0", NEWDOC_REF_CHARS);
  gxScriptAdd("box * -> 1");
  EXPECT_EQ(winDocCommand(view_->dc, record_, view_->document, view_, 335, 0, reinterpret_cast<LPARAM>(&request),
                          nullptr),
            WIN_DOCCMD_DECLINED);
  gxScriptClear();
  EXPECT_EQ(record_->layoutSet, view_->document->layoutSet);
  if (!record_->layoutSet) { EXPECT_EQ(Send(152), WIN_DOCCMD_DECLINED); }
}
