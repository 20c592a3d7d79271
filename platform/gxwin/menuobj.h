// The in-memory menu tree the menu functions share (not installed).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "gxwin/gxwin.h"

struct GXMENUOBJ {
  struct Item {
    uint32_t command = 0;  // GX_MENU_POPUP for a pop-up
    std::u16string text;
    bool separator = false;
    bool disabled = false;
    bool checked = false;
    std::unique_ptr<GXMENUOBJ> popup;
  };
  std::vector<Item> items;
};
