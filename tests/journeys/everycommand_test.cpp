// Journey: every command of the design window sent to the sample project's
// board window (where the frame's menus send them) as its sender sends it:
// menu items and strip buttons with
// notification code 5, the strip boxes with the codes of the strips, the
// design panel's values and the block list with theirs; text commands with
// a frame's text selected in the text tool, object commands with objects
// selected, table commands with cells selected. First each command with
// something to show, checked for what it changes (the view's tool, flags
// and zoom, the saved bytes, the pixels of the view); then every command of
// the two dispatchers once, with every dialog left to its default answer:
// nothing may crash, leak or hang, the window stays, and the project still
// saves and opens again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "canvas/objinline.h"
#include "canvas/objselect.h"
#include "canvas/objtypes.h"
#include "canvas/ruler.h"
#include "designs/designs.h"
#include "dialogs/insertfielddlg.h"
#include "dialogs/symboldlg.h"
#include "doc/document.h"
#include "doc/fmttables.h"
#include "doc/layoutset.h"
#include "doc/objects.h"
#include "doc/objtypes.h"
#include "doc/view.h"
#include "frame/appcfg.h"
#include "gxwin/ctlstrip.h"
#include "gxwin/gxtest.h"
#include "gxmemman/strings.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "stocks/board.h"
#include "stripdesigner.h"
#include "text/charsel.h"
#include "text/objlines.h"
#include "text/parasel.h"
#include "text/textcaret.h"
#include "text/textenter.h"
#include "windows/doccommands.h"
#include "windows/docio.h"
#include "windows/docrec.h"
#include "windows/docwindow.h"
#include "windows/tests/shellboard.h"
#include "windows/toolmode.h"
#include "windows/viewroute.h"

namespace {

class EveryCommandJourney : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = kvtest::NewTempDir("everycommand");
    path_ = dir_ + "/summer.kvd";
    ASSERT_TRUE(kvtest::WriteFile(path_, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd")));
    // What the commands write without asking for a place lands here.
    std::filesystem::current_path(dir_);
    ASSERT_TRUE(kvtest::OpenShellBoard(path_, u"KVEVERYCOMMANDJOURNEY", &tree_));
    tree_.view->active = 1;
  }
  void TearDown() override {
    if (tree_.board) kvtest::CloseShellBoard(&tree_);
    std::filesystem::current_path(was_);
    // The board's display switches are the program's, not the document's:
    // every command once leaves some of them turned, and what renders
    // later in this process would draw with them.
    stkBoardDisplayFlags = display_;
  }

  // A command as the frame's menu sends it: to the board window, which
  // passes it on to the design view.
  void Send(uint32_t id, uint32_t code = 5) {
    SendMessage(tree_.board, WM_COMMAND, MAKEWPARAM(id, code), 0);
    gxPump();
  }
  BLOCKSTR* Block() { return mfBlock(tree_.set, tree_.view->layout, tree_.view->block); }
  // The bytes the project saves as now. Always under one name, since the
  // file keeps its own name: two saves differ only by what changed.
  std::string Saved(const std::string& what) {
    const std::string name = "state.kvd";
    std::u16string file = kvos::ToUtf16(dir_ + "/" + name);
    std::vector<char16_t> buffer(file.begin(), file.end());
    buffer.resize(261, 0);
    EXPECT_EQ(winSaveDocument(tree_.view, HWND(), buffer.data(), 0, 1), 1) << what;
    return kvtest::ReadFile(dir_ + "/" + name);
  }
  std::vector<uint32_t> Pixels() {
    kvtest::ViewSurface surface(tree_.view);
    EXPECT_TRUE(surface.ok());
    surface.Paint();
    return surface.Pixels();
  }
  std::vector<OBJECTSTR*> Objects() {
    std::vector<OBJECTSTR*> out;
    int32_t count = 0;
    OBJECTSTR* o = viewFirstObject(tree_.view, &count);
    for (int32_t i = 0; o && i < count; ++i, o = o->next)
      if (!(o->flags & 0x4000)) out.push_back(o);
    return out;
  }
  void SelectFirst(int32_t n, uint8_t type = 0) {
    VIEWSTR* v = tree_.view;
    winSetToolMode(v, WIN_TOOL_POINTER, 0);
    viewSelectObject(v, nullptr, 0);
    int32_t added = 0;
    for (OBJECTSTR* o : Objects()) {
      if (type && o->type != type) continue;
      viewSelectObject(v, o, added ? 1 : 0);
      if (++added == n) break;
    }
    ASSERT_EQ(v->selectedCount, n);
  }

  // What a command acts on.
  enum Sel { kPlain, kFrame, kPicture, kTwo, kGroup, kText, kCells };
  OBJECTSTR* First(uint8_t type) {
    for (OBJECTSTR* o : Objects())
      if (o->type == type) return o;
    return nullptr;
  }
  OBJECTSTR* FrameWithText() {
    for (OBJECTSTR* o : Objects()) {
      if (o->type != OBJ_TEXTFRAME) continue;
      const TEXTSTORESTR* story = static_cast<TEXTFRAMESTR*>(o)->store;
      if (story && story->first && story->first->length > 1) return o;
    }
    return nullptr;
  }
  // A table of 2 by 3 cells drawn with the table tool (the text tool then
  // edits its first cell); false when none could be drawn.
  bool DrawTable() {
    VIEWSTR* v = tree_.view;
    winSetToolMode(v, WIN_TOOL_POINTER, 0);
    Send(547);
    if (v->toolMode != 7) return false;
    const POINT a = tree_.Device(tree_.At(20, 60)), b = tree_.Device(tree_.At(80, 85));
    auto point = [](POINT p) { return MAKELPARAM(static_cast<uint16_t>(p.x), static_cast<uint16_t>(p.y)); };
    gxScriptAdd("dialog 2018: set 0 2; set 1 3; ok");
    SendMessage(tree_.window, WM_LBUTTONDOWN, 1, point(a));
    for (int32_t step = 1; step <= 4; ++step)
      SendMessage(tree_.window, WM_MOUSEMOVE, 1,
                  point(POINT{a.x + (b.x - a.x) * step / 4, a.y + (b.y - a.y) * step / 4}));
    SendMessage(tree_.window, WM_LBUTTONUP, 0, point(b));
    gxScriptClear();
    return v->toolMode == WIN_TOOL_TEXT && v->cellGrid;
  }
  // Puts the view into what a command acts on; false when the sample does
  // not offer it.
  bool Enter(Sel s) {
    VIEWSTR* v = tree_.view;
    winSetToolMode(v, WIN_TOOL_POINTER, 0);
    viewSelectObject(v, nullptr, 0);
    OBJECTSTR* frame = FrameWithText();
    OBJECTSTR* picture = First(OBJ_PICTURE);
    switch (s) {
      case kPlain:
        return true;
      case kFrame:
        if (!frame) return false;
        viewSelectObject(v, frame, 0);
        return v->selectedCount == 1;
      case kPicture:
        if (!picture) return false;
        viewSelectObject(v, picture, 0);
        return v->selectedCount == 1;
      case kTwo:
        if (!frame || !picture) return false;
        viewSelectObject(v, frame, 0);
        viewSelectObject(v, picture, 1);
        return v->selectedCount == 2;
      case kGroup:
        if (OBJECTSTR* group = First(OBJ_GROUP)) viewSelectObject(v, group, 0);
        return v->selectedCount == 1 && v->currentObject->type == OBJ_GROUP;
      case kText:
        if (!frame) return false;
        winSetToolMode(v, WIN_TOOL_TEXT, 0);
        txtFrameEnterText(v, frame, TXTDIR_NEXT);
        return v->toolMode == WIN_TOOL_TEXT && v->selectionMode == 1;
      case kCells:
        // A new table each time: the caret's row of cells selected.
        if (!DrawTable()) return false;
        Send(615);
        return v->toolMode == WIN_TOOL_TEXT && v->selectionMode == 2;
    }
    return false;
  }

  std::filesystem::path was_ = std::filesystem::current_path();
  const uint32_t display_ = stkBoardDisplayFlags;
  std::string dir_, path_;
  kvtest::ShellBoard tree_;
};

TEST_F(EveryCommandJourney, CommandsWithAnEffectThenEveryCommandOnce) {
  VIEWSTR* v = tree_.view;

  // Tools: each command and strip button chooses its tool (the
  // transparency tool with a plain picture selected).
  const struct {
    uint32_t id;
    int32_t mode;
  } tools[] = {{545, 6},   {21004, 6},  {546, 8},   {21005, 8},  {547, 7},   {21007, 7},  {552, 11},  {21008, 11},
               {553, 12},  {21009, 12}, {554, 13},  {21010, 13}, {555, 14},  {21011, 14}, {557, 15},  {21006, 15},
               {558, 20},  {21012, 20}, {568, 22},  {551, 10},   {21017, 10}, {567, 18},  {21015, 18}, {21027, 16},
               {21028, 17}, {487, 9},   {496, 1},   {21013, 1},  {497, 5},   {21014, 5}};
  for (const auto& t : tools) {
    SCOPED_TRACE(t.id);
    ASSERT_TRUE(Enter(kPlain));
    Send(t.id);
    EXPECT_EQ(v->toolMode, t.mode);
  }
  for (uint32_t id : {3686u, 21016u}) {
    ASSERT_TRUE(Enter(kPicture));
    Send(id);
    EXPECT_EQ(v->toolMode, 21) << id;
  }
  winSetToolMode(v, WIN_TOOL_POINTER, 0);

  // The view's own switches and the board's.
  struct Toggle {
    uint32_t id;
    const char* what;
    uint32_t (*probe)(VIEWSTR*);
  };
  const Toggle toggles[] = {
      {488, "horizontal ruler", [](VIEWSTR* w) -> uint32_t { return w->optionFlags & 0x10; }},
      {261, "rulers button", [](VIEWSTR* w) -> uint32_t { return w->optionFlags & 0x30; }},
      {494, "vertical ruler", [](VIEWSTR* w) -> uint32_t { return w->optionFlags & 0x20; }},
      {499, "bounds 0x01", [](VIEWSTR* w) -> uint32_t { return w->optionFlags & 0x01; }},
      {501, "bounds 0x08", [](VIEWSTR* w) -> uint32_t { return w->optionFlags & 0x08; }},
      {502, "frame bounds", [](VIEWSTR* w) -> uint32_t { return w->optionFlags & 0x02; }},
      {503, "guides", [](VIEWSTR* w) -> uint32_t { return w->optionFlags & 0x80; }},
      {399, "guides (key)", [](VIEWSTR* w) -> uint32_t { return w->optionFlags & 0x80; }},
      {505, "option 0x800", [](VIEWSTR* w) -> uint32_t { return w->optionFlags & 0x800; }},
      {152, "clip to label", [](VIEWSTR*) -> uint32_t { return stkBoardDisplayFlags & BOARD_CLIP_TO_LABEL; }},
      {4019, "blend background", [](VIEWSTR*) -> uint32_t { return stkBoardDisplayFlags & BOARD_BLEND_BACKGROUND; }},
      {4026, "preview skin", [](VIEWSTR*) -> uint32_t { return stkBoardDisplayFlags & BOARD_PREVIEW_MODE; }},
      {307, "safe-margin outlines", [](VIEWSTR*) -> uint32_t { return stkBoardDisplayFlags & BOARD_SAFE_MARGINS; }},
      {559, "snap to grid", [](VIEWSTR* w) -> uint32_t { return w->document->gridSnap != 0; }},
      {560, "snap to guides", [](VIEWSTR* w) -> uint32_t { return w->document->viewFlags & 0x1; }},
      {564, "state flag", [](VIEWSTR* w) -> uint32_t { return w->document->state & 0x10; }},
      {492, "pictures hidden", [](VIEWSTR* w) -> uint32_t { return w->document->flags & 0x8; }},
      {500, "field codes", [](VIEWSTR* w) -> uint32_t { return w->document->flags & 0x80; }},
      {238, "layout buttons", [](VIEWSTR* w) -> uint32_t { return w->document->layoutSet->shownProperties; }},
      {289, "background buttons", [](VIEWSTR* w) -> uint32_t { return w->document->layoutSet->shownProperties; }},
      {211, "playlist values", [](VIEWSTR* w) -> uint32_t { return w->document->showPlaylistValues; }},
  };
  ASSERT_NE(v->document->layoutSet, nullptr);
  for (const Toggle& t : toggles) {
    const uint32_t before = t.probe(v);
    Send(t.id);
    EXPECT_NE(t.probe(v), before) << t.what;
    Send(t.id);
    EXPECT_EQ(t.probe(v), before) << t.what << " back";
  }

  // Selection commands: every object, none, the table being edited as an
  // object.
  ASSERT_TRUE(Enter(kPlain));
  Send(459);
  EXPECT_GT(v->selectedCount, 1) << "select all";
  ASSERT_TRUE(Enter(kTwo));
  Send(219);
  EXPECT_EQ(v->selectedCount, 0) << "select none";
  ASSERT_TRUE(Enter(kCells));
  Send(617);
  ASSERT_NE(v->currentObject, nullptr);
  EXPECT_EQ(v->currentObject->type, OBJ_TABLE) << "select the table";
  EXPECT_EQ(v->selectedCount, 1);
  ASSERT_TRUE(Enter(kPlain));

  // Zoom: the fixed steps, in and out by the program's table.
  const struct {
    uint32_t id;
    int32_t zoom;
  } zooms[] = {{480, 1200}, {483, 600}, {484, 1600}, {485, 2400}, {480, 1200}, {145, 800}, {146, 1200}, {255, 2400},
               {254, 1200}};
  for (const auto& z : zooms) {
    Send(z.id);
    EXPECT_EQ(v->zoom, z.zoom) << z.id;
  }

  // Fit to Window fits (the block's zoom -1), and again freezes the fit at
  // its size; the panel's Zoom button (268) goes from a fit to 100 %, and
  // from a fixed zoom to a fit.
  ASSERT_NE(Block(), nullptr);
  Send(143);
  EXPECT_EQ(Block()->zoom, -1) << "fit to window";
  const int32_t fitted = v->zoom;
  Send(143);
  EXPECT_NE(Block()->zoom, -1) << "fit frozen";
  EXPECT_EQ(v->zoom, fitted) << "fit frozen at its size";
  Send(268);
  EXPECT_EQ(Block()->zoom, -1) << "zoom button: fit";
  Send(268);
  EXPECT_EQ(v->zoom, 1200) << "zoom button: 100 %";
  Send(268, 0);
  EXPECT_EQ(v->zoom, 1200) << "zoom button without its click code";
  // The whole page, the first page's width, then the default zoom: from a
  // fit, the program's default percentage (100 %); from a fixed zoom, the
  // whole page.
  Send(481);
  EXPECT_EQ(v->zoomMode, 1) << "whole page";
  Send(482);
  EXPECT_EQ(v->zoomMode, 2) << "first page";
  Send(404);
  EXPECT_EQ(v->zoomMode, 1) << "default zoom from the first page's width";
  Send(404);
  EXPECT_EQ(v->zoom, 1200) << "default zoom from the whole page";
  Send(480);
  // Page down and page up scroll the view by a window: at 400 %, where the
  // label is taller than the window, from the top.
  {
    for (int32_t i = 0; i < 8 && v->zoom != 300; ++i) Send(145);
    ASSERT_EQ(v->zoom, 300);
    int32_t was = INT32_MAX;
    for (int32_t i = 0; i < 40 && v->scrollY != was; ++i) {
      was = v->scrollY;
      Send(417);
    }
    const int32_t top = v->scrollY;
    Send(418);
    EXPECT_GT(v->scrollY, top) << "page down";
    Send(417);
    EXPECT_EQ(v->scrollY, top) << "page up";
    Send(480);
  }

  // Sheet view and label view: the layout set's view mode, and what the
  // view shows.
  Send(138);
  EXPECT_EQ(tree_.set->viewMode, 2) << "label view";
  Pixels();
  const std::vector<uint32_t> label = Pixels();
  Send(137);
  EXPECT_EQ(tree_.set->viewMode, 1) << "sheet view";
  Pixels();
  EXPECT_NE(Pixels(), label) << "sheet view shown";
  Send(138);
  EXPECT_EQ(tree_.set->viewMode, 2) << "label view again";

  // The design panel shown and hidden from the menu (remembered for new
  // windows) and from its own button (not remembered); the button groups.
  {
    const uint16_t shown = tree_.record->flags & 2;
    Send(149);
    EXPECT_NE(tree_.record->flags & 2, shown) << "design panel from the menu";
    EXPECT_EQ(gxGetCfgInt(u"View", u"StartupVariationBar", -1), shown ? 0 : 1);
    Send(149);
    EXPECT_EQ(tree_.record->flags & 2, shown);
    const int32_t remembered = gxGetCfgInt(u"View", u"StartupVariationBar", -1);
    Send(236);
    EXPECT_NE(tree_.record->flags & 2, shown) << "design panel from its button";
    EXPECT_EQ(gxGetCfgInt(u"View", u"StartupVariationBar", -1), remembered) << "the button's choice is not kept";
    Send(236, 0);
    EXPECT_NE(tree_.record->flags & 2, shown) << "the button without its click code";
    Send(236);
    EXPECT_EQ(tree_.record->flags & 2, shown);
  }
  tree_.set->singleGroup = 0;
  for (const auto& [id, bit] : {std::pair{239u, 4}, {240u, 8}, {241u, 16}, {242u, 32}}) {
    const uint8_t mask = tree_.set->shownProperties;
    Send(id);
    EXPECT_EQ(tree_.set->shownProperties, mask ^ bit) << id;
    Send(id);
    EXPECT_EQ(tree_.set->shownProperties, mask) << id;
  }
  // The program's switches: the serial-field mask (kept in the settings)
  // and the sounds (this run only, the panel's button).
  {
    const int32_t mask = gxGetCfgInt(u"BCPlumerix", u"ShowSeqFieldMask", 0);
    Send(4023);
    EXPECT_NE(gxGetCfgInt(u"BCPlumerix", u"ShowSeqFieldMask", 0), mask) << "serial-field mask";
    Send(4023);
    EXPECT_EQ(gxGetCfgInt(u"BCPlumerix", u"ShowSeqFieldMask", 0), mask);
    const int32_t sounds = winSoundsOn();
    Send(293);
    EXPECT_NE(winSoundsOn(), sounds) << "sounds";
    Send(293, 0);
    EXPECT_NE(winSoundsOn(), sounds) << "sounds without the click code";
    Send(293);
    EXPECT_EQ(winSoundsOn(), sounds);
  }
  // The document as the next start's document: its path, opened as a file
  // (the record's first field kept).
  appStartupFile = STARTUPFILESTR{};
  appStartupFile.type = 3;
  appStartupFile.stock = 7;
  Send(217);
  EXPECT_EQ(appStartupFile.type, 3);
  EXPECT_EQ(appStartupFile.fileType, 4);
  EXPECT_EQ(std::u16string(appStartupFile.file), std::u16string(v->document->path));
  EXPECT_EQ(appStartupFile.user, v->document->saveFileType ? 1 : 0);
  EXPECT_EQ(appStartupFile.stock, 0);
  // The kind of tab the horizontal ruler sets.
  if (v->horizontalRuler) {
    for (uint32_t id : {21043u, 21045u, 21044u, 21042u}) {
      Send(id);
      EXPECT_EQ(rulerHorzCommand(v->horizontalRuler, RULER_GET_TAB_KIND, 0, 0), static_cast<int32_t>(id - 21042))
          << id;
    }
  } else {
    ADD_FAILURE() << "the view has no horizontal ruler";
  }

  // Designs: the last, the first, next and previous; the label picks of the
  // first layout.
  {
    ASSERT_GT(Block()->designCount, 0);
    const int32_t last = Block()->designCount - 1;
    const struct {
      uint32_t id, code;
      int32_t design;
    } moves[] = {{174, 5, last}, {171, 5, 0}, {259, 5, last}, {256, 5, 0}, {259, 0, 0},
                 {173, 5, last > 0 ? 1 : 0}, {172, 5, 0}, {258, 5, last > 0 ? 1 : 0}, {257, 5, 0}};
    // At the last design, Next asks whether to add one: declined here.
    gxScriptAdd("dialog 1151: cancel");
    for (const auto& m : moves) {
      Send(m.id, m.code);
      EXPECT_EQ(v->design, m.design) << m.id << " code " << m.code;
    }
    gxScriptClear();
    int32_t block = 0, side = 0, layout = 0;
    ASSERT_EQ(winNthLabelSide(tree_.set, 0, &block, &side, &layout), 1);
    std::vector<std::pair<int32_t, int32_t>> cells;
    for (uint32_t id = 179; id <= 188; ++id) {
      if (!winNthLabelSide(tree_.set, static_cast<int32_t>(id - 179), &block, &side, &layout)) break;
      Send(id);
      EXPECT_EQ(v->layout, 0) << id;
      cells.emplace_back(v->block, v->side);
      // No two picks land on the same cell.
      for (size_t i = 0; i + 1 < cells.size(); ++i) EXPECT_NE(cells[i], cells.back()) << id;
    }
    Send(179);
    EXPECT_EQ(std::pair(v->block, v->side), cells.front());
  }

  // Vary All on a block without an adaptive design (this project's blocks
  // have none) changes nothing; the sample's disc block, which has one, is
  // the Vary All journey's.
  {
    const auto was = Block()->varyAll;
    const bool adaptive = mfBlockDesign(tree_.set, v->layout, v->block) != nullptr;
    Send(168);
    EXPECT_EQ(Block()->varyAll != was, adaptive) << "vary all";
    Send(168);
    EXPECT_EQ(Block()->varyAll, was) << "vary all again";
  }
  // Merge records chosen in the dialog are kept in the document, from the
  // menu (4017) and from the merge strip (4063), with the sample's merge
  // file (named where it was made) found here.
  {
    ASSERT_TRUE(kvtest::WriteFile(dir_ + "/names.csv", "Name\nAnn\nBob\nCy\n"));
    DOCUMENTSTR* d = v->document;
    GXSTR name = gxCloneString(winMainPool(d), kvos::ToUtf16(dir_ + "/names.csv").c_str());
    ASSERT_NE(name, nullptr);
    vmFree(d->mergeSourceName);
    d->mergeSourceName = name;
    // Opening looked for the sample's own file and marked it missing.
    d->sourceMissing = 0;
    for (const auto& [id, script] :
         {std::pair{4017u, "dialog 2215: set 0 0; ok"}, {4063u, "dialog 2215: set 0 1; ok"}}) {
      const std::string was = Saved("records");
      gxScriptAdd(script);
      Send(id);
      gxScriptClear();
      EXPECT_TRUE(Saved("records chosen") != was) << id;
    }
  }

  // Frame bounds show in the view; hidden pictures and field codes are
  // the document's switches, which its file keeps.
  Pixels();  // what the last commands left to lay out is laid out
  const std::vector<uint32_t> plain = Pixels();
  Send(502);
  EXPECT_NE(Pixels(), plain) << "frame bounds shown";
  Send(502);
  EXPECT_EQ(Pixels(), plain) << "frame bounds hidden";
  for (uint32_t id : {492u, 500u}) {
    const std::string was = Saved("switch");
    Send(id);
    EXPECT_NE(Saved("switched"), was) << id;
    Send(id);
    EXPECT_EQ(Saved("switch"), was) << id << " back";
  }

  // Commands that change what the file keeps, each on what it acts on, in
  // an order where each changes something (an alignment differs from the
  // one before it, Cut is followed by Paste, Group by Ungroup). The format
  // commands also leave the value their row of the command table gives,
  // read back from the selection (the sample's text starts plain, set
  // left, single spaced): bold and the style buttons turn a style on over
  // text that lacks it and off over text that has it all (weight 7 and 4),
  // the alignment buttons 21037 and 21038 give 2 and 1.
  using Probe = int32_t (*)(VIEWSTR*);
  const Probe weight = [](VIEWSTR* w) -> int32_t {
    FMTSUMMARYSTR s{};
    txtGetSelectionCharFormat(w->document, w, &s);
    return (s.chars.mixed & CFM_WEIGHT) ? -1 : s.chars.attributes & CF_WEIGHT;
  };
  const Probe italic = [](VIEWSTR* w) -> int32_t {
    FMTSUMMARYSTR s{};
    txtGetSelectionCharFormat(w->document, w, &s);
    return (s.chars.mixed & CFM_ITALIC) ? -1 : (s.chars.attributes & CF_ITALIC) ? 1 : 0;
  };
  const Probe underline = [](VIEWSTR* w) -> int32_t {
    FMTSUMMARYSTR s{};
    txtGetSelectionCharFormat(w->document, w, &s);
    return (s.chars.mixed & CFM_UNDERLINE) ? -1 : s.chars.attributes & CF_UNDERLINE;
  };
  const Probe caps = [](VIEWSTR* w) -> int32_t {
    FMTSUMMARYSTR s{};
    txtGetSelectionCharFormat(w->document, w, &s);
    return (s.chars.mixed & CFM_CAPS) ? -1 : (s.chars.attributes & CF_CAPS) ? 1 : 0;
  };
  const Probe smallCaps = [](VIEWSTR* w) -> int32_t {
    FMTSUMMARYSTR s{};
    txtGetSelectionCharFormat(w->document, w, &s);
    return s.chars.smallCaps;
  };
  const Probe spacing = [](VIEWSTR* w) -> int32_t {
    PARAFMTSTR p{};
    txtGetSelectionParaFormat(w->document, w, &p);
    return p.values[PV_SPACING];
  };
  const Probe align = [](VIEWSTR* w) -> int32_t {
    PARAFMTSTR p{};
    txtGetSelectionParaFormat(w->document, w, &p);
    return (p.mixed & PFM_ALIGN) ? -1 : p.flags & PF_ALIGN_BITS;
  };
  const struct {
    uint32_t id;
    Sel on;
    const char* what;
    Probe probe = nullptr;  // what the row gives, when it is read back
    int32_t value = 0;
  } edits[] = {
      // Character formats of a frame's text.
      {510, kText, "bold", weight, 7}, {21033, kText, "bold button", weight, 4}, {511, kText, "italic", italic, 1},
      {21034, kText, "italic button", italic, 0}, {512, kText, "underline", underline, 0x10},
      {21035, kText, "underline button", underline, 0}, {513, kText, "word underline", underline, 0x20},
      {392, kText, "word underline key", underline, 0}, {405, kText, "attribute 12", caps, 1},
      {406, kText, "attribute 13", smallCaps, 75},
      {393, kText, "raised"}, {394, kText, "lowered"}, {395, kText, "normal position"},
      // Paragraph formats.
      {397, kText, "line spacing 150 %", spacing, 150}, {398, kText, "line spacing 200 %", spacing, 200},
      {396, kText, "line spacing 100 %", spacing, 100},
      {516, kText, "alignment 1", align, 1}, {517, kText, "alignment 2", align, 2}, {518, kText, "alignment 3", align, 3},
      {515, kText, "alignment 0", align, 0},
      {21037, kText, "alignment button 21037", align, 2}, {21038, kText, "alignment button 21038", align, 1},
      {21039, kText, "justify button", align, 3}, {21040, kText, "alignment 4 button", align, 4},
      {21036, kText, "left button", align, 0},
      {422, kText, "numbering"}, {423, kText, "bullets"},
      {425, kText, "paragraph step 1"}, {424, kText, "paragraph step 0"}, {427, kText, "paragraph step 1, 1"},
      {426, kText, "paragraph step 0, 1"},
      {420, kText, "date field"}, {421, kText, "time field"},
      // A frame: its mode bits, its vertical alignment, its place in the
      // stacking order; Cut and Paste; Undo.
      {696, kFrame, "frame mode 8"}, {697, kFrame, "frame mode 12"}, {695, kFrame, "frame mode 4"},
      {249, kFrame, "vertical alignment bottom"}, {248, kFrame, "vertical alignment centre"},
      {247, kFrame, "vertical alignment top"},
      {465, kFrame, "send to back"}, {464, kFrame, "bring to front"},
      {455, kFrame, "cut"}, {457, kPlain, "paste"},
      // Two objects: alignments, then Group; the group ungrouped.
      {3800, kTwo, "align right edges"}, {3797, kTwo, "align left edges"}, {3802, kTwo, "vertical centres"},
      {3801, kTwo, "top edges"}, {3804, kTwo, "bottom edges"}, {3798, kTwo, "horizontal centres"},
      {3799, kTwo, "centred across"},
      // The two fill the design's height: the frame alone is centred down.
      {3803, kFrame, "centred down"},
      {549, kTwo, "group"}, {549, kGroup, "ungroup"},
      // The document's own: a frame's shadow, wrapping to the label.
      {21068, kFrame, "drop shadow"}, {134, kPlain, "wrap to label bounds"},
      // Table cells: rows and columns in, cells out.
      {611, kCells, "insert rows"}, {612, kCells, "insert columns"}, {613, kCells, "delete cells"},
  };
  // Saving alone changes nothing: what differs below is the command's.
  std::string before = Saved("before");
  ASSERT_FALSE(before.empty());
  ASSERT_EQ(Saved("again"), before);
  for (const auto& e : edits) {
    SCOPED_TRACE(e.what);
    ASSERT_TRUE(Enter(e.on));
    before = Saved("before");
    Send(e.id);
    EXPECT_NE(Saved("after"), before) << e.id;
    if (e.probe) {
      ASSERT_TRUE(Enter(e.on));
      EXPECT_EQ(e.probe(v), e.value) << e.id;
    }
  }
  // Undo takes the last step back.
  before = Saved("before");
  Send(336);
  EXPECT_NE(Saved("undone"), before);

  // Every command once, on what it acts on and with its sender's code.
  // Left out: those that take the window away or replace its document
  // (close, new, open, renew), which end the journey by their nature.
  const std::set<uint32_t> leave = {356, 440, 31018, 266, 353, 438, 4052, 232, 352, 439, 267, 4051, 335};
  std::vector<uint32_t> ids;
  for (uint32_t id = 0; id < 0x10000; ++id)
    if (winFindDocCommand(id) && !leave.count(id)) ids.push_back(id);
  // The view dispatcher's commands.
  const uint32_t viewIds[] = {
      545, 21004, 546, 21005, 547, 21007, 552, 21008, 553, 21009, 554, 21010, 555, 21011, 557, 21006, 558, 21012,
      568, 551, 21017, 567, 21015, 3686, 21016, 21027, 21028, 487, 496, 21013, 497, 21014, 336, 455, 456, 457, 458,
      459, 400, 401, 402, 403, 417, 418, 416, 333, 389, 391, 419, 373, 450, 507, 514, 530, 520, 510, 21033, 511, 21034,
      512, 21035, 513, 392, 405, 406, 393, 394, 395, 508, 509, 396, 397, 398, 515, 516, 517, 518, 21036, 21037, 21038,
      21039, 21040, 420, 421, 422, 423, 424, 425, 426, 427, 11000, 11001, 12011, 21030, 21031, 21032, 21065, 21066,
      21064, 21067, 21072, 21071, 4049, 21075, 21042, 21043, 21044, 21045, 548, 652, 632, 638, 631, 637, 566, 549, 464,
      465, 3797, 3798, 3799, 3800, 3801, 3802, 3803, 3804, 521, 522, 523, 691, 692, 695, 696, 697, 589, 596, 590, 609,
      610, 611, 612, 613, 614, 615, 616, 617, 630, 505, 570, 587, 4071, 608, 586, 3973, 622, 4067, 4065, 4068, 4066,
      4069, 4017, 4063, 4018, 4064, 504, 4070, 9876, 3972, 480, 483, 484, 485, 481, 482, 404, 488, 494, 499, 501, 502,
      399, 503, 492, 500, 559, 560, 564, 561, 562, 563};
  for (uint32_t id : viewIds)
    if (!leave.count(id)) ids.push_back(id);
  // What each acts on: the text commands a frame's selected text, the
  // object commands the objects, the table commands cells.
  auto on = [](uint32_t id) -> Sel {
    if ((id >= 392 && id <= 398) || (id >= 400 && id <= 406) || (id >= 420 && id <= 427) || (id >= 507 && id <= 520) ||
        id == 530 || id == 586 || id == 630 || id == 570 || id == 587 || id == 4071 || id == 608 || id == 3973 ||
        (id >= 11000 && id < 12000) || (id >= 12011 && id < 13000) || (id >= 21030 && id <= 21040))
      return kText;
    if ((id >= 609 && id <= 617) || id == 590) return kCells;
    if (id == 3686 || id == 21016 || id == 631 || id == 637 || (id >= 632 && id <= 642)) return kPicture;
    if ((id >= 3797 && id <= 3804) || id == 549) return kTwo;
    if (id == 464 || id == 465 || (id >= 521 && id <= 523) || id == 691 || id == 692 || (id >= 695 && id <= 697) ||
        id == 548 || id == 652 || id == 455 || id == 456 || (id >= 21064 && id <= 21075) || id == 4049 ||
        (id >= 247 && id <= 250))
      return kFrame;
    const WINDOCCMDROW* row = winFindDocCommand(id);
    if (row && (row->needs & WIN_DOCCMD_NEEDS_SELECTION)) return kFrame;
    return kPlain;
  };
  // The code its sender gives it: the strip boxes the strips' "chosen"
  // code, the design panel a chosen value, the block list a new
  // selection; every menu item and button 5.
  auto code = [](uint32_t id) -> uint32_t {
    if (id == 21030 || id == 21031 || id == 21032 || (id >= 21064 && id <= 21072) || id == 4049) return 30;
    if (id >= 12000 && id <= 12010) return 24;
    if (id == 271) return 41;
    return 5;
  };
  // The print commands get past reading the layout's stock to the printer
  // (there is none in a test run), whatever the commands before them did.
  const std::set<uint32_t> prints = {448, 253, 122, 288};
  // Commands that change nothing here: their dialogs and file choosers
  // left to their default answer (Cancel), or what they act on missing
  // from the sample (an adaptive design for the show-items and colour
  // scheme commands, a scanner, a player or a disc, an OLE object).
  const std::set<uint32_t> noChange = {153,  158,  162,  161,  160,  202, 203, 123, 124,
                                       125,  263,  4012, 4072, 4011, 4020, 169,
                                       3857, 3858, 3859, 3860, 3862, 3748, 4053,
                                       3863, 3978, 121,  566,  631,  637};
  // Dialogs of commands that are cancelled here, so that the commands after
  // them meet the document as it was: the custom stock editor, the stock
  // wizard, the design count and the safe margins dialogs, the picture
  // editor, the collage and the field chooser of Insert Merge Field.
  const std::map<uint32_t, const char*> cancelled = {
      {132, "dialog 1058: cancel"}, {330, "dialog 1111: cancel"},
      {166, "dialog 1065: cancel"}, {167, "dialog 1065: cancel"},  {264, "dialog 1065: cancel"},
      {4021, "dialog 1219: cancel"}, {4022, "dialog 1219: cancel"}, {4058, "dialog 1219: cancel"},
      {3808, "dialog 192: cancel"}, {3809, "dialog 192: cancel"}, {3810, "dialog 192: cancel"},
      {3759, "dialog 1185: cancel"}, {3973, "dialog 2133: cancel"}};
  // What leaves the document as it was: those above, the collage with its
  // dialog cancelled (answered OK with no picture to build from, its build
  // fails and it removes the design's background), and a merge field whose
  // choice was cancelled.
  std::set<uint32_t> unchanged = noChange;
  unchanged.insert(3759);
  unchanged.insert(3973);
  // Send (451) finds no mail program on an empty search path and says so.
  const std::string searchPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  const std::string noMail = kvtest::NewTempDir("nomail");
  // Every command the board is sent reaches the design view.
  static std::vector<WPARAM> reached;
  static WNDPROC designViewProc = nullptr;
  designViewProc = gxSetWindowProc(tree_.window, [](HWND w, uint32_t m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m == WM_COMMAND) reached.push_back(wp);
    return designViewProc(w, m, wp, lp);
  });
  for (uint32_t id : ids) {
    SCOPED_TRACE(id);
    if (!Enter(on(id))) { ASSERT_TRUE(Enter(kPlain)); }
    if (prints.count(id)) gxTraceCapture(true);
    const std::string before = unchanged.count(id) ? Saved("before") : std::string();
    reached.clear();
    const auto cancel = cancelled.find(id);
    if (cancel != cancelled.end()) gxScriptAdd(cancel->second);
    if (id == 451) {
      setenv("PATH", noMail.c_str(), 1);
      gxScriptAdd("box * -> 1");
    }
    Send(id, code(id));
    if (id == 451) setenv("PATH", searchPath.c_str(), 1);
    if (cancel != cancelled.end() || id == 451) gxScriptClear();
    EXPECT_NE(std::find(reached.begin(), reached.end(), MAKEWPARAM(id, code(id))), reached.end())
        << "the board did not pass the command on";
    if (unchanged.count(id)) {
      EXPECT_TRUE(Saved("after") == before) << "a cancelled or idle command changed the document";
    }
    if (prints.count(id)) {
      std::string told;
      for (const std::string& line : gxTraceLines())
        if (line.find("print: ") != std::string::npos) told += line + "\n";
      gxTraceCapture(false);
      EXPECT_EQ(told.find("the stock of the layout cannot be read"), std::string::npos) << told;
    }
    ASSERT_TRUE(IsWindow(tree_.window));
    ASSERT_EQ(winGetDocWin(tree_.board), tree_.record);
    ASSERT_EQ(tree_.record->view, v);
    // The strip boxes and the panel also take their other codes.
    if (code(id) == 30) Send(id, 28);
    if (id >= 21065 && id <= 21066) Send(id, 24);
  }
  gxSetWindowProc(tree_.window, designViewProc);
  // Insert Field and Insert Symbol stay open beside the program after
  // their commands: Close ends them.
  if (dlgInsertFieldOpen()) gxGenEndDialog(dlgInsertFieldWindow(), 0);
  if (dlgInsertSymbolOpen()) gxGenEndDialog(dlgInsertSymbolWindow(), 0);
  // The project still saves, and what it saved opens again.
  winSetToolMode(v, WIN_TOOL_POINTER, 0);
  const std::string last = Saved("last");
  ASSERT_FALSE(last.empty());
  VIEWSTR* again = winLoadDocument(kvos::ToUtf16(dir_ + "/state.kvd").c_str());
  ASSERT_NE(again, nullptr);
  winFreeLoadedDocument(again);
}

// The table commands from the menu, with the caret after text typed into
// a cell of a drawn table: each acts on that table and leaves the caret
// where it was (the dialogs cancelled); the insertions and the deletion
// change the saved project, the dialogs and selections do not.
// Each format and insert dialog opens from its command as the frame's
// menu sends it, on what the command acts on: the dialog data the command
// shows is the one its description names, answered Cancel here.
TEST_F(EveryCommandJourney, EachFormatAndInsertDialogOpensFromItsCommand) {
  const struct {
    uint32_t id;
    Sel on;
    uint32_t dialog;
  } cases[] = {
      {507, kText, 2022},     // Character
      {514, kText, 2021},     // Paragraph
      {520, kText, 2004},     // Bullets
      {530, kText, 2007},     // Tabs
      {521, kFrame, 2019},    // Borders of a frame
      {522, kPlain, 2027},    // Lines of the objects drawn next
      {691, kPicture, 2214},  // fill transparency
      {692, kFrame, 2214},    // line transparency
      {523, kFrame, 2031},    // Shades
      {561, kPlain, 2032},    // grid
      {562, kPlain, 2033},    // horizontal guides
      {563, kPlain, 2034},    // vertical guides
      {548, kFrame, 2014},    // text frame properties
      {548, kPicture, 2013},  // picture properties
      {652, kPicture, 2013},
      {3762, kPlain, 2200},   // the serial number
      {3972, kPlain, 2036},   // the counters
      {4018, kPlain, 2216},   // the address block's mapping
      {4064, kPlain, 2216},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("command " + std::to_string(c.id) + ", dialog " + std::to_string(c.dialog));
    ASSERT_TRUE(Enter(c.on));
    gxScriptClear();
    ASSERT_TRUE(gxScriptAdd(("dialog " + std::to_string(c.dialog) + ": cancel").c_str()));
    Send(c.id);
    EXPECT_EQ(gxScriptPending(), 0u) << "the dialog did not open";
    EXPECT_EQ(gxScriptUnscripted(), 0) << "another dialog or box opened";
    gxScriptClear();
  }
  // A group's properties: two objects grouped first.
  ASSERT_TRUE(Enter(kTwo));
  Send(549);
  ASSERT_TRUE(Enter(kGroup));
  ASSERT_TRUE(gxScriptAdd("dialog 2063: cancel"));
  Send(548);
  EXPECT_EQ(gxScriptPending(), 0u) << "the group properties did not open";
  gxScriptClear();
  // The two modeless insert dialogs stay open after their commands. The
  // panel's Insert Field button (262) is Insert Merge Fields when clicked
  // (code 5), and nothing with any other code.
  ASSERT_TRUE(Enter(kText));
  if (dlgInsertFieldOpen()) gxGenEndDialog(dlgInsertFieldWindow(), 0);
  Send(262, 0);
  EXPECT_EQ(dlgInsertFieldOpen(), 0) << "the button without its click code";
  Send(262);
  EXPECT_EQ(dlgInsertFieldOpen(), 1) << "the Insert Field button";
  gxGenEndDialog(dlgInsertFieldWindow(), 0);
  ASSERT_EQ(dlgInsertFieldOpen(), 0);
  Send(587);
  EXPECT_EQ(dlgInsertFieldOpen(), 1) << "Insert Field";
  Send(586);
  EXPECT_EQ(dlgInsertSymbolOpen(), 1) << "Insert Symbol";
  if (dlgInsertFieldOpen()) gxGenEndDialog(dlgInsertFieldWindow(), 0);
  if (dlgInsertSymbolOpen()) gxGenEndDialog(dlgInsertSymbolWindow(), 0);
}

TEST_F(EveryCommandJourney, TableCommandsKeepTheCaretInItsCell) {
  VIEWSTR* v = tree_.view;
  const struct {
    uint32_t id;
    const char* script;  // the dialog's answer
    bool changes;        // the saved project differs
    int32_t selection;   // the selection mode after it
  } cases[] = {
      // Edit Rows selects the caret's row whole before its dialog opens.
      {609, "dialog 2016: cancel", false, 2}, {610, "dialog 2015: cancel", false, 0},
      {611, nullptr, true, 0},                {612, nullptr, true, 0},
      {614, nullptr, false, 2},               {615, nullptr, false, 2},
      {616, nullptr, false, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    ASSERT_TRUE(DrawTable());
    for (char16_t ch : std::u16string(u"abc")) SendMessage(tree_.window, WM_CHAR, ch, 0);
    ASSERT_EQ(v->selectionMode, 0);
    const TEXTSTORESTR* store = v->editStore;
    const SELENDSTR caret = v->selEnds[0];
    ASSERT_EQ(caret.position.offset, 3);
    const std::string before = Saved("before");
    if (c.script) gxScriptAdd(c.script);
    Send(c.id);
    gxScriptClear();
    EXPECT_EQ(Saved("after") != before, c.changes);
    EXPECT_EQ(v->toolMode, WIN_TOOL_TEXT);
    EXPECT_EQ(v->selectionMode, c.selection);
    if (c.selection == 0) {
      EXPECT_EQ(v->editStore, store);
      EXPECT_EQ(v->selEnds[0].position.paragraph, caret.position.paragraph);
      EXPECT_EQ(v->selEnds[0].position.offset, caret.position.offset);
    }
  }
  // A table in a frame's text, held whole after text was typed into its
  // first cell: Insert Rows acts on it and it stays held, the caret where
  // it was.
  ASSERT_TRUE(Enter(kText));
  txtCollapseSelection(v, 0, 1);
  gxScriptAdd("dialog 2018: set 0 2; set 1 3; ok");
  Send(590);
  gxScriptClear();
  ASSERT_NE(v->cellGrid, nullptr);
  OBJECTSTR* table = v->currentObject;
  ASSERT_TRUE(table && (table->flags & OF_INLINE));
  for (char16_t ch : std::u16string(u"abc")) SendMessage(tree_.window, WM_CHAR, ch, 0);
  winToggleObjectSelect(v);
  ASSERT_EQ(v->selectionMode, 3);
  {
    const std::string was = Saved("before");
    const int32_t offset = v->selEnds[0].position.offset;
    Send(611);
    EXPECT_TRUE(Saved("after") != was) << "insert rows into the held table";
    EXPECT_EQ(v->selectionMode, 3);
    EXPECT_EQ(v->currentObject, table);
    EXPECT_EQ(v->selEnds[0].position.offset, offset);
  }
  // A rectangle in the text of a drawn table's cell, selected as a whole:
  // Insert Rows acts on the table around it, and no key reaches the text on
  // the way (the caret stays after the rectangle, the view stays with the
  // object selected as a whole).
  {
    ASSERT_TRUE(DrawTable());
    for (char16_t ch : std::u16string(u"abc")) SendMessage(tree_.window, WM_CHAR, ch, 0);
    OBJECTSTR* shape = objAllocate(v->document, OBJ_RECTANGLE);
    ASSERT_NE(shape, nullptr);
    shape->width = shape->height = 240;
    shape->page = -1;
    shape->design = shape->block = -1;
    ASSERT_EQ(objInsertInline(v, shape, 0), 1);
    const TEXTSTORESTR* cell = v->editStore;
    const int32_t offset = v->selEnds[0].position.offset;
    ASSERT_GT(offset, 3);
    viewSelectObject(v, shape, 0);
    winToggleObjectSelect(v);
    ASSERT_EQ(v->selectionMode, 3);
    ASSERT_EQ(v->currentObject, shape);
    const OBJECTSTR* table = txtTableOwnerObject(static_cast<TABLEGRIDSTR*>(v->cellGrid));
    ASSERT_TRUE(table && table != shape);
    const std::string was = Saved("before");
    Send(611);
    EXPECT_TRUE(Saved("after") != was) << "insert rows into the table around the rectangle";
    EXPECT_EQ(v->selectionMode, 3);
    EXPECT_EQ(v->editStore, cell);
    EXPECT_EQ(v->selEnds[0].position.offset, offset);
  }
  // Delete Cells on the selected row of a new table.
  ASSERT_TRUE(DrawTable());
  Send(615);
  ASSERT_EQ(v->selectionMode, 2);
  const std::string before = Saved("before");
  Send(613);
  EXPECT_NE(Saved("after"), before) << "delete cells";
}

// The commands the pass over every command leaves out, each sent to the
// board as its menu sends it: Open and Open Template show the frame's open
// dialog (cancelled here) and the start-page commands the start page, all
// four after dropping every undo step, and the window stays; the three
// Close commands end the window.
TEST_F(EveryCommandJourney, CommandsThatOpenOrCloseFromTheWindow) {
  const struct {
    uint32_t id;
    const char* script;  // the dialog the command shows
    bool closes;
  } cases[] = {
      {352, "dialog 1055: cancel", false}, {439, "dialog 1055: cancel", false},
      {267, "dialog 1055: cancel", false}, {4051, "dialog 1055: cancel", false},
      {266, nullptr, false},               {353, nullptr, false},
      {438, nullptr, false},               {4052, nullptr, false},
      {356, nullptr, true},                {440, nullptr, true},
      {31018, nullptr, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    // Each Close on the project as it was opened (nothing to ask about).
    if (c.closes && tree_.board) kvtest::CloseShellBoard(&tree_);
    if (!tree_.board) {
      ASSERT_TRUE(kvtest::OpenShellBoard(path_, u"KVEVERYCOMMANDJOURNEY", &tree_));
      tree_.view->active = 1;
    }
    // An undo step of the text to drop (a window about to close keeps
    // none, so that it is not asked to save).
    if (!c.closes) {
      ASSERT_TRUE(Enter(kText));
      Send(510);
      ASSERT_NE(gxGetNextUndo(nullptr), nullptr);
    }
    const HWND board = tree_.board;
    if (c.script) {
      ASSERT_TRUE(gxScriptAdd(c.script));
    }
    Send(c.id);
    EXPECT_EQ(gxScriptPending(), 0u) << "its dialog did not open";
    gxScriptClear();
    if (c.closes) {
      EXPECT_FALSE(IsWindow(board));
      EXPECT_EQ(winNextDocWin(nullptr), nullptr);
      kvtest::CloseShellBoard(&tree_);
    } else {
      EXPECT_TRUE(IsWindow(board));
      EXPECT_EQ(winGetDocWin(board), tree_.record);
      EXPECT_EQ(gxGetNextUndo(nullptr), nullptr) << "the undo steps were kept";
    }
  }
}

// The strip boxes with the frame's strips made: a value typed into a box
// acts when the strip sends its "chosen" or "closed" code (the
// transparency boxes also on a change while typing), never on a button's
// code 5.
TEST_F(EveryCommandJourney, StripBoxesActOnTheirCodesOnly) {
  kvtest::CloseShellBoard(&tree_);
  kvtest::StripDesigner app(path_, u"KVEVERYCOMMANDSTRIPS");
  ASSERT_TRUE(app.open);
  tree_ = app.tree;
  // What acts is the box's value: points as design units (1/1200 inch), a
  // transparency percentage as how clear the object is drawn (0 opaque to
  // 255), in the slot the box names (the fill box 1, the line box 0).
  const struct {
    int32_t item;
    const char16_t* typed;
    Sel on;
    uint32_t code;
    bool acts;
    int32_t value;  // the point size in design units, or the clearness
  } cases[] = {
      {21032, u"24", kText, 30, true, 400},  {21032, u"30", kText, 28, true, 500},  {21032, u"36", kText, 5, false, 0},
      {21032, u"40", kText, 24, false, 0},   {21032, u"999", kText, 30, true, 16650},
      {21065, u"50", kFrame, 30, true, 128}, {21065, u"100", kFrame, 24, true, 255}, {21065, u"0", kFrame, 28, true, 0},
      {21066, u"40", kFrame, 28, true, 102}, {21066, u"70", kFrame, 5, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.item << " code " << c.code << " " << kvos::ToUtf8(c.typed));
    ASSERT_TRUE(Enter(c.on));
    kvtest::StripDesigner::Idle();
    HWND strip = gxEnumCtlStripsForItem(c.item, HWND());
    ASSERT_TRUE(strip);
    gxSendCtlStrip(strip, c.item, GXCTL_SETTEXT, 0, reinterpret_cast<LPARAM>(c.typed));
    const std::string before = Saved("before");
    Send(c.item, c.code);
    EXPECT_EQ(Saved("after") != before, c.acts);
    if (!c.acts) continue;
    if (c.item == 21032) {
      FMTSUMMARYSTR now{};
      txtGetSelectionCharFormat(tree_.view->document, tree_.view, &now);
      EXPECT_EQ(now.chars.size, c.value) << "point size";
    } else {
      const int16_t* slot = dlgObjectAlphaPtr(tree_.view->currentObject, c.item == 21065 ? 1 : 0);
      ASSERT_NE(slot, nullptr);
      EXPECT_EQ(*slot, c.value) << "clearness";
    }
  }
  tree_ = kvtest::ShellBoard{};
}

}  // namespace
