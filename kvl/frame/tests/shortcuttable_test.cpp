// The designer's accelerator table: the shortcuts its menu texts show
// (the text after the tab), each the command of its menu item; the minus
// key is left to the text tool, where Ctrl and minus type the optional
// hyphen.
#include <gtest/gtest.h>

#include <string>

#include "gxwin/frameui.h"
#include "gxwin/gxres.h"
#include "gxwin/gxwin.h"
#include "gxwin/keys.h"

extern const GXRESTABLE gxres_kvl;

namespace {

std::u16string Text(uint32_t id) {
  char16_t b[256] = {};
  gxLoadString(gxRegisterResources(&gxres_kvl), id, b, 256);
  return b;
}

TEST(ShortcutTable, TheMenuTextsShortcutsGiveTheirCommands) {
  GXACCEL* table = gxLoadAccelerators(gxRegisterResources(&gxres_kvl), 1000);
  ASSERT_NE(table, nullptr);
  struct Case {
    const char* key;
    uint32_t word, command;
    uint32_t textId;  // a menu text that shows the key (0: none to check)
    const char16_t* shown;
  } cases[] = {
      {"Ctrl+Z, Undo", GX_KEY_CTRL | 'Z', 336, 2077, u"\tCtrl+Z"},
      {"Ctrl+X, Cut", GX_KEY_CTRL | 'X', 455, 2138, u"\tCtrl+X"},
      {"Ctrl+C, Copy", GX_KEY_CTRL | 'C', 456, 2137, u"\tCtrl+C"},
      {"Ctrl+V, Paste", GX_KEY_CTRL | 'V', 457, 2145, u"\tCtrl+V"},
      {"F3, Find Next", 0x72, 462, 2079, u"\tF3"},
      {"Ctrl and plus, Zoom In", GX_KEY_CTRL | 0xBB, 145, 1332, u"\tCtrl +"},
      {"Ctrl and the keypad's plus, Zoom In", GX_KEY_CTRL | 0x6B, 145, 0, nullptr},
      // The File and View menus show these beside their items (menu 2000).
      {"Ctrl+N, New", GX_KEY_CTRL | 'N', 353, 0, nullptr},
      {"Ctrl+O, Open", GX_KEY_CTRL | 'O', 352, 0, nullptr},
      {"Ctrl+P, Print", GX_KEY_CTRL | 'P', 448, 0, nullptr},
      {"F9, Fit to Window", 0x78, 143, 0, nullptr},
      {"Ctrl and minus: the text tool's", GX_KEY_CTRL | 0xBD, 0, 0, nullptr},
      {"Ctrl and the keypad's minus: the text tool's", GX_KEY_CTRL | 0x6D, 0, 0, nullptr},
      {"Z alone: typed", 'Z', 0, 0, nullptr},
      {"Shift+F3: not a shortcut", GX_KEY_SHIFT | 0x72, 0, 0, nullptr},
  };
  int32_t shortcuts = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(gxAcceleratorCommand(table, c.word), c.command);
    if (c.command) ++shortcuts;
    if (c.textId) EXPECT_NE(Text(c.textId).find(c.shown), std::u16string::npos);
  }
  EXPECT_EQ(gxAcceleratorCount(table), shortcuts) << "no shortcut the menus do not show";
  gxFreeAccelerators(table);
}

}  // namespace
