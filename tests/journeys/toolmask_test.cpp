// The tools a design allows: the sample project open under the frame's
// control strips, its view's tool permission mask narrowed. The strips'
// design-tool items and the menus' Character, Paragraph and style rows are
// greyed for the bits the mask lacks, also after the strips' idle refresh,
// and come back once it allows every tool again.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "doc/view.h"
#include "frame/apppages.h"
#include "gxwin/ctlstrip.h"
#include "gxwin/gxwin.h"
#include "gxwin/menustate.h"
#include "kvtest.h"
#include "stripdesigner.h"
#include "text/fmtstrip.h"
#include "windows/stripboxes.h"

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

}  // namespace
