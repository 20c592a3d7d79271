// The in-memory menu tree the menu functions and the menu bar share.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "gxwin/gxwin.h"

// Every menu object, a pop-up too, is known to the library while it lives,
// so a menu pointer that arrives in a message parameter can be checked
// before it is read (gxIsMenu).
struct GXMENUOBJ {
  GXMENUOBJ();
  ~GXMENUOBJ();
  GXMENUOBJ(const GXMENUOBJ&) = delete;
  GXMENUOBJ& operator=(const GXMENUOBJ&) = delete;
  struct Item {
    uint32_t command = 0;  // GX_MENU_POPUP for a pop-up
    std::u16string text;
    bool separator = false;
    bool disabled = false;
    bool checked = false;
    bool windowList = false;  // listed by the Window menu, made afresh
    std::unique_ptr<GXMENUOBJ> popup;
  };
  std::vector<Item> items;
  // Where each command first stands among the menu's own items, and where
  // its pop-ups stand: built when first asked and again after the items
  // changed (stale when marked or when the item count moved), so that a
  // menu's state pass finds each of its items without a walk.
  struct Index {
    bool stale = true;
    size_t count = 0;
    std::unordered_map<uint32_t, size_t> first;
    std::vector<size_t> popups;
  };
  Index index;
};
