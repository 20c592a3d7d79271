// The tools a design allows: the sample project open under the frame's
// control strips, its view's tool permission mask narrowed. The strips'
// design-tool items and the menus' Character, Paragraph and style rows are
// greyed for the bits the mask lacks, also after the strips' idle refresh,
// and come back once it allows every tool again.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "canvas/objselect.h"
#include "doc/objects.h"
#include "doc/objtypes.h"
#include "doc/textstore.h"
#include "doc/view.h"
#include "frame/apppages.h"
#include "gxwin/ctlstrip.h"
#include "gxwin/gxwin.h"
#include "gxwin/menustate.h"
#include "kvtest.h"
#include "stripdesigner.h"
#include "text/fmtstrip.h"
#include "text/textcaret.h"
#include "text/textenter.h"
#include "windows/stripboxes.h"
#include "windows/toolmode.h"

namespace {

bool StripItemEnabled(int32_t item) {
  HWND strip = gxEnumCtlStripsForItem(item, HWND());
  GXCTLPART part{};
  EXPECT_TRUE(strip && gxGetCtlStripPart(strip, item, &part)) << item;
  return part.enabled != 0;
}

// Whether each row of a menu is enabled once the view's menu state settled
// it: a pop-up of the designer's menu emptied and given the rows (the
// style rows 510-513 are settled together, by the rule of 511).
std::vector<bool> MenuRowsEnabled(VIEWSTR* view, std::initializer_list<uint32_t> commands) {
  std::vector<bool> out;
  GXMENUOBJ* bar = gxLoadMenu(nullptr, 2000);
  EXPECT_TRUE(bar);
  if (!bar) return out;
  GXMENUOBJ* menu = GetSubMenu(bar, 0);
  while (GetMenuItemCount(menu) > 0) DeleteMenu(menu, 0, MF_BYPOSITION);
  for (uint32_t command : commands) AppendMenu(menu, 0, command, u"(resource text)");
  appPrepareMenu(view, menu);
  for (int32_t i = 0; i < static_cast<int32_t>(commands.size()); ++i)
    out.push_back(!(GetMenuState(menu, static_cast<uint32_t>(i), MF_BYPOSITION) & MF_GRAYED));
  DestroyMenu(bar);
  return out;
}

TEST(ToolMaskJourney, TheDesignToolsAStripOrMenuOffersFollowTheViewsMask) {
  const std::string dir = kvtest::NewTempDir("toolmask");
  const std::string path = dir + "/summer.kvd";
  ASSERT_TRUE(kvtest::WriteFile(path, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd")));
  kvtest::StripDesigner app(path, u"KVTOOLMASKJOURNEY");
  ASSERT_TRUE(app.open);
  VIEWSTR* v = app.tree.view;
  // A new view allows every tool.
  EXPECT_EQ(viewToolPermission(v), 0xFFFFu);

  // The strips' items and the bits that enable them.
  struct Item {
    int32_t item;
    uint32_t bits;
  } const items[] = {{21031, 0x01}, {21064, 0x02}, {21032, 0x04}, {21033, 0x08}, {21034, 0x08},
                     {21035, 0x08}, {247, 0x10},   {21036, 0x20}};
  const uint16_t withheld[] = {0x0008, 0x0001, 0x0030, 0x003F, 0xFFC0, 0xFFFF, 0x0000};
  for (uint16_t w : withheld) {
    SCOPED_TRACE("withheld " + std::to_string(w));
    v->toolsWithheld = w;
    const uint32_t mask = 0xFFFFu & ~static_cast<uint32_t>(w);
    ASSERT_EQ(viewToolPermission(v), mask);
    winSyncToolState(v);
    EXPECT_EQ(StripItemEnabled(507), mask != 0);
    for (const Item& i : items) EXPECT_EQ(StripItemEnabled(i.item), (mask & i.bits) != 0) << i.item;
    // Character... and Paragraph... only with every tool; the style rows
    // (bold, italic, underline, word underline) with the character styles'
    // bit.
    EXPECT_EQ(MenuRowsEnabled(v, {507, 514}), std::vector<bool>(2, mask == 0xFFFF));
    EXPECT_EQ(MenuRowsEnabled(v, {510, 511, 512, 513}), std::vector<bool>(4, (mask & 0x08) != 0));
    // The tool strip's refresh for a tool change follows the same mask.
    appUpdateToolStrip(v, v->toolMode);
    for (const Item& i : items) EXPECT_EQ(StripItemEnabled(i.item), (mask & i.bits) != 0) << i.item;
    // So do the strips' controls once the idle refresh sent the selection's
    // formats again (the vertical alignment box among them).
    txtForceStripUpdate();
    txtForceParaStripUpdate();
    txtQueueParaStripUpdate(v);
    kvtest::StripDesigner::Idle();
    for (const Item& i : items) EXPECT_EQ(StripItemEnabled(i.item), (mask & i.bits) != 0) << "idle " << i.item;
  }
}

// The point size box emptied while the design withholds sizes stays empty
// while they are withheld and shows the size again once they are allowed,
// though the text under the caret has the same size as before; the text
// colour the strips showed counts as unknown when the box is emptied.
TEST(ToolMaskJourney, ASizeBoxEmptiedWhileWithheldShowsTheSizeOnceAllowed) {
  const std::string dir = kvtest::NewTempDir("toolmasksize");
  const std::string path = dir + "/summer.kvd";
  ASSERT_TRUE(kvtest::WriteFile(path, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd")));
  kvtest::StripDesigner app(path, u"KVTOOLMASKSIZE");
  ASSERT_TRUE(app.open);
  VIEWSTR* v = app.tree.view;
  // The caret in the text of a frame that holds some.
  OBJECTSTR* frame = nullptr;
  int32_t count = 0;
  OBJECTSTR* o = viewFirstObject(v, &count);
  for (int32_t i = 0; o && i < count && !frame; ++i, o = o->next) {
    if (o->type != OBJ_TEXTFRAME || (o->flags & OF_INLINE)) continue;
    const TEXTSTORESTR* story = static_cast<TEXTFRAMESTR*>(o)->store;
    if (story && story->first && story->first->length > 2) frame = o;
  }
  ASSERT_NE(frame, nullptr);
  winSetToolMode(v, WIN_TOOL_TEXT, 0);
  txtFrameEnterText(v, frame, TXTDIR_NEXT);
  ASSERT_EQ(v->editStore, static_cast<TEXTFRAMESTR*>(frame)->store);
  txtCollapseSelection(v, 0, 1);
  kvtest::StripDesigner::Idle();
  auto sizeText = [] {
    char16_t text[80] = {};
    HWND strip = gxEnumCtlStripsForItem(21032, HWND());
    if (strip) gxSendCtlStrip(strip, 21032, GXCTL_GETTEXT, 80, reinterpret_cast<LPARAM>(text));
    return std::u16string(text);
  };
  const std::u16string shown = sizeText();
  ASSERT_FALSE(shown.empty());
  const int32_t colour = txtStripState()->colour;
  ASSERT_GE(colour, 0);

  // Sizes withheld: the box is emptied and greyed, and the colour the
  // strips showed counts as unknown; a caret move leaves the box empty.
  v->toolsWithheld = 0x0004;
  winSyncToolState(v);
  EXPECT_FALSE(StripItemEnabled(21032));
  EXPECT_EQ(sizeText(), u"");
  EXPECT_EQ(txtStripState()->colour, -1);
  SendMessage(app.tree.window, 1125, 0, static_cast<LPARAM>(0x27u << 16));
  kvtest::StripDesigner::Idle();
  EXPECT_EQ(sizeText(), u"");
  EXPECT_EQ(txtStripState()->colour, colour);

  // Allowed again, then the caret moves one character on in the same text.
  v->toolsWithheld = 0;
  SendMessage(app.tree.window, 1125, 0, static_cast<LPARAM>(0x27u << 16));
  kvtest::StripDesigner::Idle();
  EXPECT_TRUE(StripItemEnabled(21032));
  EXPECT_EQ(sizeText(), shown);
  EXPECT_EQ(txtStripState()->colour, colour);
}

}  // namespace
