// Default records of a new document: the paragraph border record, the colour
// table, and a new text store.
#include <cstdlib>
#include <string>

#include "gxmemman/pool.h"
#include "gxwin/colortab.h"
#include "gxwin/gxwin.h"
#include "kvos/utf.h"
#include "doc/fmttables.h"
#include "doc/services.h"
#include "text/charfmt.h"
#include "text/textstore.h"
#include "doc/document.h"

// Builds the records a new document starts from: a border record with its default lines, distances
// and shade, a colour table parsed from a module's string list, and a text store with two linked
// paragraphs and a layout table. The default colours come from the module kept by the setter, or
// from the system resources while none is set. The colour loader and the store set-up answer 0
// when they cannot finish, and callers must test for it.
void txtDefaultBorderSpec(BORDERSTR* spec) {
  *spec = BORDERSTR{};
  winInitLineSpecs(&spec->outline, 1);
  winInitLineSpecs(spec->sides, 4);
  for (uint16_t& d : spec->distances) d = 50;
  spec->shadeChoice = 2;
  winInitShadeSpec(&spec->shade);
}

int32_t txtLoadColorTableFrom(DOCUMENTSTR* document, HINSTANCE module) {
  int32_t n = 0;
  const char16_t* const* list = gxLoadStringArray(module, 2030, &n);
  if (!list || n <= 0) return 0;
  auto* table = static_cast<GXCOLORTAB*>(vpAlloc(txtDocPool(document), static_cast<uint32_t>(n) * sizeof(GXCOLORTAB)));
  if (!table) return 0;
  for (int32_t i = 0; i < n; ++i) {
    GXCOLORTAB& e = table[i];
    e = GXCOLORTAB{};
    const std::u16string entry = list[i] ? list[i] : u"";
    // The value is the hexadecimal text after the first colon, so "x:FF8000" gives 0xFF8000. An
    // entry without a colon, or a missing string, keeps 0.
    const size_t colon = entry.find(u':');
    uint32_t rgb = 0;
    if (colon != std::u16string::npos) {
      const std::string hex = kvos::ToUtf8(entry.substr(colon + 1));
      rgb = static_cast<uint32_t>(std::strtoul(hex.c_str(), nullptr, 16));
    }
    e.rgb = rgb;
    // The name is looked up from the value; the text before the colon is not used.
    gxGetColorName(e.name, 30, rgb);
    e.flags |= 8;
  }
  // The old table is released only once the new one is filled, so each failure above leaves the
  // document's colours as they were.
  if (document->colours.entries) vmFree(document->colours.entries);
  document->colours.entries = table;
  document->colours.count = n;
  return 1;
}

namespace {
HINSTANCE g_colorTableModule = nullptr;
}  // namespace

void txtSetColorTableModule(HINSTANCE module) { g_colorTableModule = module; }

int32_t txtLoadDefaultColorTable(DOCUMENTSTR* document) {
  return txtLoadColorTableFrom(document, g_colorTableModule ? g_colorTableModule : gxSysRes());
}

int32_t txtInitStore(DOCUMENTSTR* document, TEXTSTORESTR* store, int32_t kind, const RECT* rect, int32_t count,
                     void* owner, int32_t flags) {
  *store = TEXTSTORESTR{};
  store->document = document;
  store->owner = owner;
  // The kind bits come from kind alone, whatever flags holds in those positions.
  store->flags = (flags & ~TS_KIND) | (kind & TS_KIND);
  store->formatState = 4;  // queued: nothing is laid out yet
  // The entry count is 16-bit: a larger count would be cut short, and the
  // table's byte size would wrap.
  if (count > 0xFFFF) return 0;
  PARAGRAPHSTR* first = docNewParagraph(document, 0, 1);
  PARAGRAPHSTR* end = first ? docNewParagraph(document, 0, 1) : nullptr;
  if (!end) {
    docFreeParagraph(document, first, 0);
    return 0;
  }
  first->next = end;
  end->previous = first;
  end->sequence = 1;
  // A count of zero or less still gives one entry, which the rectangle below relies on.
  const uint32_t entries = count > 1 ? static_cast<uint32_t>(count) : 1;
  auto* table = static_cast<LAYOUTENTRYSTR*>(
      vpAlloc(txtLayoutPool(document), entries * static_cast<uint32_t>(sizeof(LAYOUTENTRYSTR))));
  if (!table) {
    // Both paragraphs are linked by now, so freeing the chain from the first releases the pair.
    docFreeParagraphChain(document, first);
    return 0;
  }
  for (uint32_t i = 0; i < entries; ++i) {
    table[i] = LAYOUTENTRYSTR{};
    table[i].number = static_cast<int16_t>(i);
  }
  if (rect) {
    table[0].left = static_cast<int16_t>(rect->left);
    table[0].top = static_cast<int16_t>(rect->top);
    table[0].right = static_cast<int16_t>(rect->right);
    table[0].bottom = static_cast<int16_t>(rect->bottom);
    table[0].width = static_cast<int16_t>(rect->right - rect->left);
  }
  // The chain and the table are attached only when both exist, so a failed call leaves no freed
  // paragraph in the store.
  store->first = first;
  store->layout = table;
  store->entryCount = static_cast<uint16_t>(entries);
  return 1;
}
