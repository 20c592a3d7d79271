// Cursors of the headless window library: handles by module and resource
// id, and the current cursor.
#include <mutex>
#include <new>
#include <vector>

#include "gxwin/gxwin.h"

struct GXCURSORSTR {
  HINSTANCE module;
  uint32_t id;
};

namespace {

std::mutex gLock;
// Loaded cursors live for the run; the handle of a (module, id) pair stays
// the same so that handles compare equal.
std::vector<GXCURSORSTR*>& Loaded() {
  static auto* list = new std::vector<GXCURSORSTR*>();
  return *list;
}
HCURSOR gCurrent = nullptr;

}  // namespace

GXAPI HCURSOR gxLoadCursor(HINSTANCE module, uint32_t id) {
  if (!id) return nullptr;
  std::lock_guard<std::mutex> hold(gLock);
  for (GXCURSORSTR* c : Loaded())
    if (c->module == module && c->id == id) return c;
  auto* c = new (std::nothrow) GXCURSORSTR{module, id};
  if (!c) return nullptr;
  Loaded().push_back(c);
  return c;
}

GXAPI HCURSOR gxSetCursor(HCURSOR cursor) {
  std::lock_guard<std::mutex> hold(gLock);
  HCURSOR previous = gCurrent;
  gCurrent = cursor;
  return previous;
}

GXAPI HCURSOR gxGetCursor() {
  std::lock_guard<std::mutex> hold(gLock);
  return gCurrent;
}

GXAPI uint32_t gxCursorId(HCURSOR cursor) { return cursor ? cursor->id : 0; }
