// The colour editor of the library, a data-driven dialog of its own
// module over a copy of the table, and the scanner sources (none exists in
// this build, docs/placeholders.md: no scanner source manager is
// installed).
#include "gxwin/coloredit.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "gxmemman/pool.h"
#include "gxmemman/strings.h"
#include "gxwin/dlgdraw.h"
#include "gxwin/dlgres.h"
#include "internal.h"

namespace {

// The editor's working state: the entries being edited and the one shown.
struct Editing {
  std::vector<GXCOLORTAB> entries;
  int32_t current = 0;
};

// Flags of an entry linked to the user's global colour of its name (it
// would take that colour back at the next synchronisation): an entry the
// user edits is his own from then on.
constexpr uint16_t kLinked = 0x21 | 8;

void Show(GXGENDIALOGSTR* items, const Editing& e) {
  const GXCOLORTAB& c = e.entries[static_cast<size_t>(e.current)];
  items[GX_COLOREDIT_ENTRY].value = e.current;
  items[GX_COLOREDIT_RED].value = c.rgb & 0xFF;
  items[GX_COLOREDIT_GREEN].value = (c.rgb >> 8) & 0xFF;
  items[GX_COLOREDIT_BLUE].value = (c.rgb >> 16) & 0xFF;
  GXGENDIALOGSTR& name = items[GX_COLOREDIT_NAME];
  if (name.text && name.textSize > 0) gxCopyString(name.text, c.name, std::min(name.textSize, 30));
}

// A name no entry has yet: "Colour n" with the smallest n from the
// entry's number on.
void FreshName(const Editing& e, char16_t* name) {
  for (int32_t n = static_cast<int32_t>(e.entries.size()) + 1;; ++n) {
    const std::string text = "Colour " + std::to_string(n);
    for (size_t k = 0; k <= text.size(); ++k) name[k] = static_cast<char16_t>(k < text.size() ? text[k] : 0);
    if (gxFindColorName(name, e.entries.data(), static_cast<int32_t>(e.entries.size())) < 0) return;
  }
}

LRESULT EditorProc(HWND, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) {
    auto* e = reinterpret_cast<Editing*>(lParam);
    if (!e || LOWORD(wParam) != GX_COLOREDIT_ADD_CONTROL) return 0;
    if (static_cast<int32_t>(e->entries.size()) >= GX_COLOREDIT_MAX) return 0;
    GXCOLORTAB added = e->entries[static_cast<size_t>(e->current)];
    added.flags = 0;
    FreshName(*e, added.name);
    e->entries.push_back(added);
    e->current = static_cast<int32_t>(e->entries.size()) - 1;
    return 0;
  }
  if (message != GXDLG_ITEMCHANGED) return 0;
  auto* n = reinterpret_cast<GXDLGNOTIFYSTR*>(lParam);
  auto* e = n ? reinterpret_cast<Editing*>(n->state) : nullptr;
  if (!e) return 0;
  GXGENDIALOGSTR* items = n->items;
  GXCOLORTAB& c = e->entries[static_cast<size_t>(e->current)];
  const int64_t v = items[n->item].value;
  switch (n->item) {
    case GX_COLOREDIT_ENTRY:
      // Another entry to edit; one beyond the table keeps the current one.
      if (v >= 0 && v < static_cast<int64_t>(e->entries.size())) e->current = static_cast<int32_t>(v);
      break;
    case GX_COLOREDIT_RED:
    case GX_COLOREDIT_GREEN:
    case GX_COLOREDIT_BLUE: {
      const int shift = 8 * (n->item - GX_COLOREDIT_RED);
      const auto channel = static_cast<uint32_t>(std::clamp<int64_t>(v, 0, 255));
      c.rgb = (c.rgb & ~(0xFFu << shift)) | (channel << shift);
      c.flags = static_cast<uint16_t>(c.flags & ~kLinked);
      break;
    }
    case GX_COLOREDIT_NAME: {
      const GXGENDIALOGSTR& it = items[GX_COLOREDIT_NAME];
      // An empty name, or one another entry has, is not taken.
      if (!it.text || !it.text[0]) break;
      const int32_t other = gxFindColorName(it.text, e->entries.data(), static_cast<int32_t>(e->entries.size()));
      if (other >= 0 && other != e->current) break;
      gxCopyString(c.name, it.text, 30);
      c.flags = static_cast<uint16_t>(c.flags & ~kLinked);
      break;
    }
    default:
      break;
  }
  Show(items, *e);
  return 0;
}

}  // namespace

int32_t gxEditColors(HWND owner, const GXCOLORTAB* table, int32_t count, GXCOLORTAB** edited, int32_t* editedCount) {
  if (edited) *edited = nullptr;
  if (editedCount) *editedCount = 0;
  if (!table || !edited || !editedCount || count < 1 || count > GX_COLOREDIT_MAX) return 0;
  Editing e;
  e.entries.assign(table, table + count);
  for (GXCOLORTAB& c : e.entries) c.name[29] = 0;
  int32_t n = 0;
  GXGENDIALOGSTR* items = gxLoadDialogData(gxSysRes(), GX_COLOREDIT_DIALOG, &n);
  if (!items || n != GX_COLOREDIT_ITEMS) {
    gxw::TraceLine("colour editor: no dialog");
    gxFreeDialogData(items, n);
    return 0;
  }
  items[GX_COLOREDIT_ENTRY].upper = count - 1;
  Show(items, e);
  const int32_t ok = gxGenDialogBox(gxSysRes(), GX_COLOREDIT_DIALOG, owner, EditorProc, items, n,
                                    reinterpret_cast<intptr_t>(&e));
  gxFreeDialogData(items, n);
  if (!ok) return 0;
  const auto size = static_cast<uint32_t>(e.entries.size() * sizeof(GXCOLORTAB));
  auto* out = static_cast<GXCOLORTAB*>(vmAlloc(size, 0));
  if (!out) return 0;
  std::memcpy(out, e.entries.data(), size);
  *edited = out;
  *editedCount = static_cast<int32_t>(e.entries.size());
  return 1;
}

