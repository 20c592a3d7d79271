// The looks of single entries of data-driven list items, kept by item.
#include "gxwin/dlgentries.h"

#include <climits>
#include <map>
#include <mutex>
#include <utility>

#include "internal.h"

namespace {

// Looks sit in one map keyed by an item's address and entry number; setting copies them in,
// getting copies them out, and both ways of clearing erase an item's whole run of keys.
std::mutex g_mutex;
std::map<std::pair<const GXGENDIALOGSTR*, int32_t>, GXDLGENTRYLOOKS> g_looks;  // guarded by g_mutex

// The caller holds g_mutex, which is not recursive, so taking it again here would deadlock.
void Forget(const GXGENDIALOGSTR* item) {
  // INT32_MIN sorts before every stored entry number, so the walk starts at the item's first key.
  auto at = g_looks.lower_bound({item, INT32_MIN});
  while (at != g_looks.end() && at->first.first == item) at = g_looks.erase(at);
}

}  // namespace

namespace gxw {

// Keys are bare addresses: a later item at the same address would inherit looks not forgotten.
void ForgetDlgEntryLooks(const GXGENDIALOGSTR* items, int32_t count) {
  std::lock_guard<std::mutex> lock(g_mutex);
  for (int32_t i = 0; items && i < count; ++i) Forget(&items[i]);
}

}  // namespace gxw

BOOL gxDlgSetEntryLooks(GXGENDIALOGSTR* item, int32_t entry, const GXDLGENTRYLOOKS* looks) {
  if (!item || !looks || entry < 0) return 0;
  std::lock_guard<std::mutex> lock(g_mutex);
  g_looks[{item, entry}] = *looks;
  return 1;
}

BOOL gxDlgGetEntryLooks(const GXGENDIALOGSTR* item, int32_t entry, GXDLGENTRYLOOKS* looks) {
  if (!looks) return 0;
  *looks = GXDLGENTRYLOOKS{};
  std::lock_guard<std::mutex> lock(g_mutex);
  const auto found = g_looks.find({item, entry});
  // The output was already reset, so a miss leaves default looks.
  if (found == g_looks.end()) return 0;
  *looks = found->second;
  return 1;
}

void gxDlgClearEntryLooks(const GXGENDIALOGSTR* item) {
  std::lock_guard<std::mutex> lock(g_mutex);
  Forget(item);
}
