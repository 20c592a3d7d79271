// The tools a design allows: the sample project open under the frame's
// control strips, its view's tool permission mask narrowed. The strips'
// design-tool items and the menus' Character, Paragraph and style rows are
// greyed for the bits the mask lacks, and come back once it allows every
// tool again.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "doc/view.h"
#include "frame/apppages.h"
#include "gxwin/ctlstrip.h"
#include "gxwin/gxwin.h"
#include "gxwin/menustate.h"
#include "kvtest.h"
#include "stripdesigner.h"
#include "windows/stripboxes.h"

namespace {

bool StripItemEnabled(int32_t item) {
  HWND strip = gxEnumCtlStripsForItem(item, HWND());
  GXCTLPART part{};
  EXPECT_TRUE(strip && gxGetCtlStripPart(strip, item, &part)) << item;
  return part.enabled != 0;
}

// Whether a menu row is enabled once the view's menu state settled it.
// A pop-up of the designer's menu emptied and given the one row.
bool MenuRowEnabled(VIEWSTR* view, uint32_t command) {
  GXMENUOBJ* bar = gxLoadMenu(nullptr, 2000);
  EXPECT_TRUE(bar);
  if (!bar) return false;
  GXMENUOBJ* menu = GetSubMenu(bar, 0);
  while (GetMenuItemCount(menu) > 0) DeleteMenu(menu, 0, MF_BYPOSITION);
  AppendMenu(menu, 0, command, u"(resource text)");
  appPrepareMenu(view, menu);
  const uint32_t state = GetMenuState(menu, 0, MF_BYPOSITION);
  DestroyMenu(bar);
  return !(state & MF_GRAYED);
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
    // with the character styles' bit.
    for (uint32_t row : {507u, 514u}) EXPECT_EQ(MenuRowEnabled(v, row), mask == 0xFFFF) << row;
    for (uint32_t row : {510u, 511u, 512u, 513u}) EXPECT_EQ(MenuRowEnabled(v, row), (mask & 0x08) != 0) << row;
    // The tool strip's refresh for a tool change follows the same mask.
    appUpdateToolStrip(v, v->toolMode);
    for (const Item& i : items) EXPECT_EQ(StripItemEnabled(i.item), (mask & i.bits) != 0) << i.item;
  }
}

}  // namespace
