// The undo store: steps kept newest first, each carried out and freed by its
// own callback.
#include <new>

#include "gxwin/gxwin.h"

namespace {

GXUNDOENTRY* g_newest = nullptr;

// Takes an entry out of the list; false when it is not there.
bool Unlink(GXUNDOENTRY* entry) {
  for (GXUNDOENTRY** link = &g_newest; *link; link = &(*link)->next) {
    if (*link == entry) {
      *link = entry->next;
      entry->next = nullptr;
      return true;
    }
  }
  return false;
}

void FreeEntry(GXUNDOENTRY* entry) {
  entry->callback(entry, GX_UNDO_FREE, 0, nullptr);
  delete entry;
}

}  // namespace

int32_t gxSetUndo(int32_t kind, void* data, GXUNDOPROC callback) {
  if (!callback) return 0;
  auto* entry = new (std::nothrow) GXUNDOENTRY{kind, data, callback, g_newest};
  if (!entry) return 0;
  g_newest = entry;
  // Drop the steps beyond the depth, oldest last in the list.
  int32_t n = 1;
  for (GXUNDOENTRY* e = g_newest; e; e = e->next, ++n) {
    if (n == GX_UNDO_DEPTH) {
      GXUNDOENTRY* rest = e->next;
      e->next = nullptr;
      while (rest) {
        GXUNDOENTRY* next = rest->next;
        FreeEntry(rest);
        rest = next;
      }
      break;
    }
  }
  return 1;
}

GXUNDOENTRY* gxGetNextUndo(GXUNDOENTRY* entry) {
  if (!entry) return g_newest;
  for (GXUNDOENTRY* e = g_newest; e; e = e->next) {
    if (e == entry) return e->next;
  }
  return nullptr;
}

void gxClearUndo(GXUNDOENTRY* entry) {
  if (entry) {
    if (Unlink(entry)) FreeEntry(entry);
    return;
  }
  // Each step leaves the list before its callback runs, so a callback that
  // touches the store sees only the steps still to be freed.
  while (GXUNDOENTRY* e = g_newest) {
    g_newest = e->next;
    e->next = nullptr;
    FreeEntry(e);
  }
}

int32_t gxUndo(GXUNDOENTRY* entry) {
  if (!entry) entry = g_newest;
  if (!entry) return 0;
  bool present = false;
  for (GXUNDOENTRY* e = g_newest; e; e = e->next) present = present || e == entry;
  if (!present) return 0;
  if (entry->callback(entry, GX_UNDO_BUSY, 0, nullptr) != 0) return 0;
  Unlink(entry);
  const int32_t result = entry->callback(entry, GX_UNDO_PERFORM, 0, nullptr);
  delete entry;
  return result;
}

int32_t gxGetUndoCommand(char16_t* buffer, int32_t size) {
  if (buffer && size > 0) buffer[0] = 0;
  if (!g_newest || !buffer || size <= 0) return 0;
  int32_t n = g_newest->callback(g_newest, GX_UNDO_TEXT, size, buffer);
  if (n < 0) n = 0;
  if (n > size - 1) n = size - 1;
  buffer[n] = 0;  // a callback that overstates its length is cut to the buffer
  return n;
}
