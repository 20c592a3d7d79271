// Item states and edits of the in-memory menus.
#include "gxwin/menustate.h"

#include "menuobj.h"

namespace {

// Looks up menu items by command or by position, reads and changes their states, and adds,
// rewrites or deletes them. Every lookup goes through Find, which also reports the menu that
// really holds the item, since a command may sit in a nested pop-up. Lookups by command rest on
// the index cached in each menu, so an edit that moves items or changes a command marks the index
// of that same menu stale.
struct Found {
  GXMENUOBJ* menu = nullptr;
  size_t index = 0;
};

const GXMENUOBJ::Index& IndexOf(GXMENUOBJ* menu) {
  GXMENUOBJ::Index& ix = menu->index;
  if (!ix.stale && ix.count == menu->items.size()) return ix;
  ix.first.clear();
  ix.popups.clear();
  for (size_t i = 0; i < menu->items.size(); ++i) {
    const GXMENUOBJ::Item& it = menu->items[i];
    // Pop-ups and separators stay out of the command map, so a command never matches them and they
    // are reached by position only.
    if (it.popup) ix.popups.push_back(i);
    else if (!it.separator) ix.first.emplace(it.command, i);  // keeps the first
  }
  ix.count = menu->items.size();
  ix.stale = false;
  return ix;
}

// The item named by command (depth first, pop-ups included: the first
// match in the order of the items, a pop-up's items where the pop-up
// stands) or position.
bool Find(GXMENUOBJ* menu, uint32_t item, uint32_t flags, Found* out, int depth = 0) {
  // Only the outermost pointer comes from a caller and needs the gxIsMenu check; nested menus are
  // owned by their items. The depth limit ends the descent below 32 levels.
  if (!menu || depth > 32 || (depth == 0 && !gxIsMenu(menu))) return false;
  if (flags & MF_BYPOSITION) {
    if (item >= menu->items.size()) return false;
    *out = Found{menu, item};
    return true;
  }
  const GXMENUOBJ::Index& ix = IndexOf(menu);
  const auto own = ix.first.find(item);
  const size_t at = own == ix.first.end() ? menu->items.size() : own->second;
  // Only a pop-up before the menu's own item can hold an earlier match.
  for (size_t p : ix.popups) {
    // The positions ascend, so the loop can stop at the first one past the own match. With a
    // pop-up at 0, command 7 at 1 and a pop-up at 2, a search for 7 looks into the first pop-up
    // alone.
    if (p >= at) break;
    if (Find(menu->items[p].popup.get(), item, flags, out, depth + 1)) return true;
  }
  if (at >= menu->items.size()) return false;
  *out = Found{menu, at};
  return true;
}

// The pointer goes into the items vector, so it holds only until that menu gains or loses an item.
GXMENUOBJ::Item* Item(GXMENUOBJ* menu, uint32_t item, uint32_t flags) {
  Found f;
  return Find(menu, item, flags, &f) ? &f.menu->items[f.index] : nullptr;
}

}  // namespace

int32_t EnableMenuItem(GXMENUOBJ* menu, uint32_t item, uint32_t flags) {
  GXMENUOBJ::Item* it = Item(menu, item, flags);
  if (!it) return -1;
  const int32_t before = it->disabled ? static_cast<int32_t>(MF_GRAYED) : 0;
  it->disabled = (flags & (MF_GRAYED | MF_DISABLED)) != 0;
  return before;
}

int32_t CheckMenuItem(GXMENUOBJ* menu, uint32_t item, uint32_t flags) {
  GXMENUOBJ::Item* it = Item(menu, item, flags);
  if (!it) return -1;
  const int32_t before = it->checked ? static_cast<int32_t>(MF_CHECKED) : 0;
  it->checked = (flags & MF_CHECKED) != 0;
  return before;
}

uint32_t GetMenuState(GXMENUOBJ* menu, uint32_t item, uint32_t flags) {
  GXMENUOBJ::Item* it = Item(menu, item, flags);
  if (!it) return 0xFFFFFFFFu;
  uint32_t state = 0;
  if (it->disabled) state |= MF_GRAYED;
  if (it->checked) state |= MF_CHECKED;
  if (it->separator) state |= MF_SEPARATOR;
  if (it->popup) state |= MF_POPUP;
  return state;
}

BOOL gxSetMenuItemText(GXMENUOBJ* menu, uint32_t item, uint32_t flags, const char16_t* text) {
  GXMENUOBJ::Item* it = Item(menu, item, flags);
  if (!it || it->separator) return 0;
  it->text = text ? text : u"";
  return 1;
}

BOOL gxModifyMenu(GXMENUOBJ* menu, uint32_t item, uint32_t flags, uint32_t newCommand, const char16_t* text) {
  Found f;
  if (!Find(menu, item, flags, &f)) return 0;
  GXMENUOBJ::Item* it = &f.menu->items[f.index];
  if (it->separator) return 0;
  it->text = text ? text : u"";
  if (!it->popup && it->command != newCommand) {
    it->command = newCommand;
    // A changed command leaves the item count as it was, so the count test in IndexOf would miss
    // it.
    f.menu->index.stale = true;
  }
  it->disabled = (flags & (MF_GRAYED | MF_DISABLED)) != 0;
  it->checked = (flags & MF_CHECKED) != 0;
  return 1;
}

BOOL DeleteMenu(GXMENUOBJ* menu, uint32_t item, uint32_t flags) {
  Found f;
  if (!Find(menu, item, flags, &f)) return 0;
  // Erasing a pop-up item destroys the whole submenu it owns.
  f.menu->items.erase(f.menu->items.begin() + static_cast<std::ptrdiff_t>(f.index));
  f.menu->index.stale = true;
  return 1;
}

namespace {

GXMENUOBJ::Item NewItem(uint32_t flags, uint32_t command, const char16_t* text) {
  GXMENUOBJ::Item it;
  if (flags & MF_SEPARATOR) {
    it.separator = true;
  } else {
    it.command = command;
    it.text = text ? text : u"";
    it.disabled = (flags & (MF_GRAYED | MF_DISABLED)) != 0;
    it.checked = (flags & MF_CHECKED) != 0;
  }
  return it;
}

}  // namespace

BOOL AppendMenu(GXMENUOBJ* menu, uint32_t flags, uint32_t command, const char16_t* text) {
  if (!gxIsMenu(menu)) return 0;
  menu->items.push_back(NewItem(flags, command, text));
  menu->index.stale = true;
  return 1;
}

BOOL gxInsertMenuAt(GXMENUOBJ* menu, int32_t position, uint32_t flags, uint32_t command, const char16_t* text) {
  // A position equal to the item count is accepted and appends.
  if (!gxIsMenu(menu) || position < 0 || static_cast<size_t>(position) > menu->items.size()) return 0;
  menu->items.insert(menu->items.begin() + position, NewItem(flags, command, text));
  menu->index.stale = true;
  return 1;
}
