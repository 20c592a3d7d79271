// The pending preview texts of the open documents (see pendingpreview.h).
#include "windows/pendingpreview.h"

#include <new>
#include <string>
#include <utility>
#include <vector>

namespace {

// The document pointer is only compared, never followed. Setting drops the old entry first, so a
// document has at most one.
std::vector<std::pair<const DOCUMENTSTR*, std::u16string>> g_pending;

}  // namespace

int32_t winSetPendingPreviewText(DOCUMENTSTR* document, const char16_t* text) {
  if (!document) return 0;
  // The old text goes first, so null or empty text simply clears it; after a failed allocation the
  // document has none left.
  winDropPendingPreviewText(document);
  if (!text || !text[0]) return 1;
  try {
    g_pending.emplace_back(document, text);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return 1;
}

const char16_t* winPendingPreviewText(const DOCUMENTSTR* document) {
  for (const auto& p : g_pending)
    if (p.first == document) return p.second.c_str();
  return nullptr;
}

// Stopping at the first match is enough, and a document without an entry is left alone.
void winDropPendingPreviewText(const DOCUMENTSTR* document) {
  for (size_t i = 0; i < g_pending.size(); ++i)
    if (g_pending[i].first == document) {
      g_pending.erase(g_pending.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
}
