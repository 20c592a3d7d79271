// Command state of the display switches: Clip to Label (152), Preview Mode
// (4026), Blend Background (4019) and the ticket-number link (4023) follow the designer-wide display
// word the view commands toggle (and the settings that keep it), not some
// other option of the same name family.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "doc/designrows.h"
#include "doc/layoutset.h"
#include "doc/view.h"
#include "frame/appcfg.h"
#include "frame/appframe.h"
#include "frametest.h"
#include "gxwin/menustate.h"
#include "kvos/utf.h"
#include "stocks/board.h"
#include "windows/docwin.h"

namespace {

const bool kResources = (UseDesignerResources(), true);

// The display word and the options that shadow it, put back after each
// case.
struct Saved {
  uint32_t display = stkBoardDisplayFlags;
  APPOPTIONS options = appOptions;
  ~Saved() {
    stkBoardDisplayFlags = display;
    appOptions = options;
  }
};

struct Context {
  VIEWSTR view{};
  BLOCKSTR block{};
  DOCWINSTR window{};
  LABELDESIGNSTR row{};
  COMMANDCTXSTR c{};
  Context() {
    block.designCount = 1;
    block.rows = &row;
    c.menuState.view = &view;
    c.block = &block;
    c.designRow = &row;
    c.documentWindow = &window;
    c.zoom = 75;
    c.zoomIn = 100;
    c.zoomOut = 50;
  }
};

bool MenuChecked(COMMANDCTXSTR* c, uint32_t command) {
  std::unique_ptr<GXMENUOBJ, void (*)(GXMENUOBJ*)> menu(gxLoadMenu(nullptr, 2000), DestroyMenu);
  GXMENUOBJ* m = GetSubMenu(menu.get(), 0);
  while (GetMenuItemCount(m) > 0) DeleteMenu(m, 0, MF_BYPOSITION);
  AppendMenu(m, 0, command, u"(resource text)");
  appMenuItemState(m, command, 0, c);
  return (GetMenuState(m, 0, MF_BYPOSITION) & MF_CHECKED) != 0;
}

TEST(CommandStateDisplay, SwitchesFollowTheDisplayWord) {
  // The print-side clipping setting and the stale start-up copies of the
  // options are set against the display word on purpose: the tick must
  // follow what the view commands toggled.
  struct Case {
    const char* name;
    uint32_t command;
    uint32_t display;  // the display word's bits
    bool checked;
  } cases[] = {
      {"clip/on", 152, BOARD_CLIP_TO_LABEL, true},
      {"clip/off", 152, 0, false},
      {"preview/on", 4026, BOARD_PREVIEW_MODE, true},
      {"preview/off", 4026, 0, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Saved saved;
    const bool on = k.display != 0;
    stkBoardDisplayFlags = k.display;
    appOptions.viewClipped = k.command == 152 ? on : 0;
    appOptions.previewMode = k.command == 4026 ? on : 0;
    appOptions.clipPrint = on ? 0 : 1;  // Print > Clip is another switch
    Context ctx;
    EXPECT_EQ(MenuChecked(&ctx.c, k.command), k.checked);
  }
}

TEST(CommandStateDisplay, BlendBackgroundOnlyForBlocksOfAKind) {
  // Blending has something to do only on a block of kind 1 to 4 (a block
  // whose label is drawn over the disc's own surface); a plain block
  // greys the entry and never shows it ticked, whatever the switch says.
  struct Case {
    const char* name;
    int32_t kind;  // of the view's block (block 1)
    uint32_t display;
    bool enabled, checked;
  } cases[] = {
      {"plain/on", 0, BOARD_BLEND_BACKGROUND, false, false},
      {"kind 1/on", 1, BOARD_BLEND_BACKGROUND, true, true},
      {"kind 4/off", 4, 0, true, false},
      {"kind 5 (out of range)/on", 5, BOARD_BLEND_BACKGROUND, false, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Saved saved;
    stkBoardDisplayFlags = k.display;
    auto set = std::make_unique<LAYOUTSETSTR>();
    auto defs = std::make_unique<BLOCKDEFSTR[]>(25);
    set->layoutCount = 1;
    set->layouts[0].sheet[0].blocks = 2;
    set->layouts[0].sheet[1].blocks = 2;
    set->layouts[0].blockDefs = defs.get();
    defs[0].kind = 2;  // another block's kind does not count
    defs[1].kind = k.kind;
    Context ctx;
    ctx.view.block = 1;
    ctx.c.layoutSet = set.get();
    std::unique_ptr<GXMENUOBJ, void (*)(GXMENUOBJ*)> menu(gxLoadMenu(nullptr, 2000), DestroyMenu);
    GXMENUOBJ* m = GetSubMenu(menu.get(), 0);
    while (GetMenuItemCount(m) > 0) DeleteMenu(m, 0, MF_BYPOSITION);
    AppendMenu(m, 0, 4019, u"(resource text)");
    appMenuItemState(m, 4019, 0, &ctx.c);
    const uint32_t state = GetMenuState(m, 0, MF_BYPOSITION);
    EXPECT_EQ((state & MF_GRAYED) == 0, k.enabled);
    EXPECT_EQ((state & MF_CHECKED) != 0, k.checked);
  }
}

TEST(CommandStateDisplay, TicketLinkNamesTheOtherView) {
  // With the serial-field masks shown the link offers the numbers, and
  // the other way round.
  ASSERT_TRUE(gxCfgOpen(u"KVCMDSTATEDISPLAYTEST"));
  struct Case {
    int32_t masks;
    const char16_t* text;
  } cases[] = {{1, u"##1901"}, {0, u"##1902"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.masks);
    Saved saved;
    appOptions.showSeqFieldMask = k.masks;
    gxWriteCfgInt(u"BCPlumerix", u"ShowSeqFieldMask", k.masks);
    COMMANDCTXSTR none;
    appBuildCommandContext(nullptr, &none);
    char16_t text[64] = u"Tickets";
    int32_t hidden = 0, disabled = 0;
    ASSERT_EQ(appPageCommandState(&none, 4023, text, 64, &hidden, &disabled), 1);
    EXPECT_EQ(std::u16string(text), k.text);
  }
  gxCfgClose(0);
}

}  // namespace
