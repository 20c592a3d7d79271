// Menus as in-memory trees built from the menu resources: the menu bar
// (menubar.cpp) shows them; callers and tests read the items, their
// commands, texts and states.
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "gxwin/gxres.h"
#include "gxwin/menustate.h"
#include "internal.h"
#include "menuobj.h"

namespace {

std::mutex& LiveLock() {
  static auto* m = new std::mutex;
  return *m;
}
std::unordered_set<const GXMENUOBJ*>& Live() {
  static auto* s = new std::unordered_set<const GXMENUOBJ*>;
  return *s;
}

// Menus destroyed so far. A menu found live stays live until the next
// destruction, so the few menus a thread found last are taken without the
// set while the count is unchanged (a menu's items are read and set one by
// one, each call checking the menu first, and a state pass goes between a
// menu bar and its pop-ups).
// The library is loaded with the program, so its thread-local words take
// the initial-exec model (no lookup call on each access).
std::atomic<uint64_t> g_destroyed{0};
constexpr size_t kRecentLive = 8;
[[gnu::tls_model("initial-exec")]] thread_local const GXMENUOBJ* t_recentLive[kRecentLive] = {};
[[gnu::tls_model("initial-exec")]] thread_local size_t t_nextRecent = 0;
[[gnu::tls_model("initial-exec")]] thread_local uint64_t t_recentDestroyed = 0;

}  // namespace

GXMENUOBJ::GXMENUOBJ() {
  std::lock_guard<std::mutex> lock(LiveLock());
  Live().insert(this);
}

GXMENUOBJ::~GXMENUOBJ() {
  std::lock_guard<std::mutex> lock(LiveLock());
  Live().erase(this);
  g_destroyed.fetch_add(1, std::memory_order_acq_rel);
}

BOOL gxIsMenu(const GXMENUOBJ* menu) {
  if (!menu) return 0;
  const uint64_t destroyed = g_destroyed.load(std::memory_order_acquire);
  if (destroyed == t_recentDestroyed) {
    for (const GXMENUOBJ* m : t_recentLive)
      if (m == menu) return 1;
  }
  std::lock_guard<std::mutex> lock(LiveLock());
  if (!Live().count(menu)) return 0;
  if (destroyed != t_recentDestroyed) {
    for (const GXMENUOBJ*& m : t_recentLive) m = nullptr;
    t_recentDestroyed = destroyed;
  }
  t_recentLive[t_nextRecent] = menu;
  t_nextRecent = (t_nextRecent + 1) % kRecentLive;
  return 1;
}

namespace {

bool Build(const GXRESMENUITEM* records, uint32_t count, uint32_t* at, GXMENUOBJ* menu, int depth) {
  while (*at < count) {
    const GXRESMENUITEM& r = records[(*at)++];
    GXMENUOBJ::Item item;
    switch (r.record) {
      case GXRES_MENU_ITEM:
        item.command = r.command;
        item.text = r.text ? r.text : u"";
        break;
      case GXRES_MENU_SEPARATOR:
        item.separator = true;
        break;
      case GXRES_MENU_POPUP:
        item.command = GX_MENU_POPUP;
        item.text = r.text ? r.text : u"";
        item.popup = std::make_unique<GXMENUOBJ>();
        if (!Build(records, count, at, item.popup.get(), depth + 1)) return false;
        break;
      case GXRES_MENU_POPUP_END:
        return depth > 0;
      default:
        return false;
    }
    menu->items.push_back(std::move(item));
  }
  return depth == 0;
}

const GXMENUOBJ::Item* At(GXMENUOBJ* menu, int32_t position) {
  // A menu pointer may come from a message parameter: only a live menu is
  // read.
  if (!gxIsMenu(menu) || position < 0 || static_cast<size_t>(position) >= menu->items.size()) return nullptr;
  return &menu->items[static_cast<size_t>(position)];
}

}  // namespace

GXMENUOBJ* gxLoadMenu(HINSTANCE module, uint32_t id) {
  const GXRESENTRY* e = gxFindResource(module ? module : gxGetAppRes(), GXRES_MENU, id);
  if (!e || !e->data) return nullptr;
  auto menu = std::make_unique<GXMENUOBJ>();
  uint32_t at = 0;
  if (!Build(static_cast<const GXRESMENUITEM*>(e->data), e->count, &at, menu.get(), 0)) return nullptr;
  return menu.release();
}

void DestroyMenu(GXMENUOBJ* menu) {
  if (gxIsMenu(menu)) delete menu;
}

int32_t GetMenuItemCount(GXMENUOBJ* menu) { return gxIsMenu(menu) ? static_cast<int32_t>(menu->items.size()) : -1; }

uint32_t GetMenuItemID(GXMENUOBJ* menu, int32_t position) {
  const GXMENUOBJ::Item* item = At(menu, position);
  return item && !item->separator ? item->command : (item ? 0 : GX_MENU_POPUP);
}

GXMENUOBJ* GetSubMenu(GXMENUOBJ* menu, int32_t position) {
  const GXMENUOBJ::Item* item = At(menu, position);
  return item ? item->popup.get() : nullptr;
}

int32_t gxGetMenuString(GXMENUOBJ* menu, int32_t position, char16_t* buffer, int32_t size) {
  const GXMENUOBJ::Item* item = At(menu, position);
  return gxw::CopyOut(item ? item->text : std::u16string(), buffer, size);
}
