// Section formats: table operations and the default entry.
#include "text/sectionfmt.h"

#include "doc/doctable.h"
#include "doc/services.h"
#include "gxwin/dlgdraw.h"
#include "gxwin/gxwin.h"
#include "text/framedlg.h"

// Keeps the document's table of section formats and carries one format through a dialog page.
// rulerSectionPageInit spreads a format over the item array and the page state,
// rulerSectionPageProc and rulerSectionPageCommand keep values and enabled states in step during
// editing, and rulerSectionPageRead packs the items back into a format. Init has to come first,
// because it fills the page state, including the separator copy that the lines dialog edits and
// Read stores. Mixed values travel as 0x8000 or as separate mixed bits.
void rulerDefaultSectionFmt(SECTIONFMTSTR* format) {
  if (!format) return;
  *format = SECTIONFMTSTR{};
  format->flags = SECT_BALANCED;
  format->number = 1;
  format->columns = 1;
  format->gap = 300;
  format->height = 10800;
  winInitLineSpecs(&format->separator, 1);
}

int32_t rulerAddSectionFmt(DOCUMENTSTR* document, const SECTIONFMTSTR* format) {
  if (!document || !format) return -1;
  SECTIONFMTSTR r = *format;
  r.flags &= 0x7FFF;
  auto& t = document->sectionFormats;
  for (int32_t i = 0; i < t.count; ++i) {
    // A freed slot is filled in place and the count stays: with entry 2 of 5 free the result is 2;
    // with none free the format is appended and the result is 5.
    if (t.entries[i].flags & SECT_FREE) {
      t.entries[i] = r;
      return i;
    }
  }
  SECTIONFMTSTR* slot = fmtGrowTable(document, t);
  if (!slot) return -1;
  *slot = r;
  return t.count - 1;
}

void rulerReleaseSectionFmt(DOCUMENTSTR* document, int32_t index) {
  if (!document || index <= 0 || index >= document->sectionFormats.count) return;
  // Entries are flagged, not moved, so the indexes that paragraphs hold for later entries stay
  // valid.
  document->sectionFormats.entries[index].flags |= SECT_FREE;
}

int32_t rulerInitSectionFormats(DOCUMENTSTR* document) {
  if (!document) return 0;
  if (document->sectionFormats.count > 0) return 1;
  SECTIONFMTSTR f;
  rulerDefaultSectionFmt(&f);
  // The table is empty here, so a successful append lands at index 0.
  return rulerAddSectionFmt(document, &f) == 0 ? 1 : 0;
}

namespace {

enum : uint32_t { kListBase = 2001 };
// The cast gives -32768, which can equal a signed 16-bit field; a plain 0x8000 would be 32768 and
// match none.
constexpr int16_t kMixed = static_cast<int16_t>(0x8000);

// Positions in the item array, which needs at least nine elements; position 3 is not touched here.
enum Item { kColumns = 0, kGap = 1, kHeight = 2, kRestart = 4, kNewPage = 5, kChoice = 6, kMirrored = 7, kRightColumn = 8 };

void SetValue(GXGENDIALOGSTR& item, int64_t value, bool mixed) {
  item.value = value;
  item.flags = mixed ? (item.flags | SECTPAGE_MIXED) : (item.flags & ~SECTPAGE_MIXED);
}

void Enable(GXGENDIALOGSTR& item, bool on) {
  item.flags = on ? (item.flags & ~SECTPAGE_DISABLED) : (item.flags | SECTPAGE_DISABLED);
}

bool Mixed(const GXGENDIALOGSTR& item) { return (item.flags & SECTPAGE_MIXED) != 0; }

// A number item back into a 16-bit field: 0x8000 when mixed.
int16_t Number(const GXGENDIALOGSTR& item) {
  return Mixed(item) ? kMixed : static_cast<int16_t>(item.value);
}

// A check box back into its flag bit or, when mixed, its mixed bit.
uint16_t CheckBits(const GXGENDIALOGSTR& item, uint16_t bit, uint16_t mixedBit) {
  if (Mixed(item)) return mixedBit;
  return item.value ? bit : 0;
}

}  // namespace

int32_t rulerSectionPageInit(DOCUMENTSTR* document, const SECTIONFMTSTR* format, GXGENDIALOGSTR* items,
                             void* pageState, int32_t listChoice) {
  if (!format || !items || !pageState || listChoice < 0) return 0;
  int32_t count = 0;
  // Loaded before anything is written, so on failure the items and the page state are unchanged. A
  // listChoice of 3 loads array 2004.
  const char16_t* const* choices = gxLoadStringArray(gxGetAppRes(), kListBase + static_cast<uint32_t>(listChoice), &count);
  if (!choices) return 0;
  auto* page = static_cast<RULERSECTIONPAGESTR*>(pageState);
  *page = RULERSECTIONPAGESTR{document, choices, count, format->separator, nullptr, nullptr, 0};

  const uint16_t f = format->flags;
  SetValue(items[kColumns], format->columns, format->columns == kMixed);
  SetValue(items[kGap], format->gap, format->gap == kMixed);
  // Balanced columns show "Auto" whatever height the layout keeps, "not
  // yet known" included.
  if ((f & SECT_HEIGHT_MIXED) || (format->height == kMixed && !(f & SECT_BALANCED))) {
    SetValue(items[kHeight], kMixed, true);
  } else {
    // Zero stands for balanced: a balanced format of height 10800 is shown as 0, and
    // rulerSectionPageRead turns 0 back into SECT_BALANCED with height 0x8000.
    SetValue(items[kHeight], (f & SECT_BALANCED) ? 0 : format->height, false);
  }
  SetValue(items[kRestart], (f & SECT_RESTART) ? 1 : 0, (f & SECT_RESTART_MIXED) != 0);
  SetValue(items[kNewPage], (f & SECT_NEWPAGE) ? 1 : 0, (f & SECT_NEWPAGE_MIXED) != 0);
  items[kChoice].entries = choices;
  items[kChoice].entryCount = count;
  // Mirrored alignment belongs to two columns; the right-aligned column
  // only to mirrored alignment.
  const bool two = format->columns == 2;
  const bool mirrored = two && (f & SECT_MIRRORED);
  SetValue(items[kMirrored], mirrored ? 1 : 0, false);
  Enable(items[kMirrored], two);
  SetValue(items[kRightColumn], (f & SECT_SECOND_RIGHT) ? 2 : 1, false);
  Enable(items[kRightColumn], mirrored);
  return 1;
}

int32_t rulerSectionPageRead(DOCUMENTSTR*, SECTIONFMTSTR* format, GXGENDIALOGSTR* items, void* pageState) {
  if (!format || !items || !pageState) return -1;
  const auto* page = static_cast<const RULERSECTIONPAGESTR*>(pageState);
  format->columns = Number(items[kColumns]);
  format->gap = Number(items[kGap]);
  uint16_t f = format->flags;
  // Bits the page owns are cleared before being set from the items; the other flags of the format
  // survive.
  f &= static_cast<uint16_t>(~(SECT_BALANCED | SECT_HEIGHT_MIXED));
  if (Mixed(items[kHeight])) {
    format->height = kMixed;
    f |= SECT_HEIGHT_MIXED;
  } else if (items[kHeight].value == 0) {
    format->height = kMixed;  // worked out by balancing
    f |= SECT_BALANCED;
  } else {
    format->height = static_cast<int16_t>(items[kHeight].value);
  }
  f &= static_cast<uint16_t>(~(SECT_RESTART | SECT_RESTART_MIXED | SECT_NEWPAGE | SECT_NEWPAGE_MIXED));
  f |= CheckBits(items[kRestart], SECT_RESTART, SECT_RESTART_MIXED);
  f |= CheckBits(items[kNewPage], SECT_NEWPAGE, SECT_NEWPAGE_MIXED);
  f &= static_cast<uint16_t>(~(SECT_MIRRORED | SECT_SECOND_RIGHT));
  // Mixed columns arrive here as -32768, so they lose both alignment bits just as one or three
  // columns do.
  if (format->columns == 2) {
    if (items[kMirrored].value) f |= SECT_MIRRORED;
    if (items[kRightColumn].value == 2) f |= SECT_SECOND_RIGHT;
  }
  format->flags = f;
  format->separator = page->separator;
  return static_cast<int32_t>(items[kChoice].value);
}

void rulerSectionPageFree(void* pageState) {
  if (!pageState) return;
  auto* page = static_cast<RULERSECTIONPAGESTR*>(pageState);
  // The list belongs to the resources; the page only lets go of it.
  page->choices = nullptr;
  page->choiceCount = 0;
}

int32_t rulerSectionPageCommand(GXGENDIALOGSTR* items, int32_t command, int32_t notification,
                                int32_t listPosition) {
  if (!items) return 1;
  switch (command) {
    case 1:
      // The first two list positions are words, not numbers, and need translating; a height that
      // already has a value is accepted as it is.
      if (!(items[kHeight].flags & SECTPAGE_NO_VALUE)) return 1;
      if (listPosition != 0 && listPosition != 1) return 0;
      items[kHeight].value = listPosition == 0 ? 0 : SECT_PAGE_HEIGHT;
      // Dropping the mixed bit matters: with it set, rulerSectionPageRead would ignore the value
      // and store 0x8000.
      items[kHeight].flags &= ~(static_cast<uint32_t>(SECTPAGE_NO_VALUE) | static_cast<uint32_t>(SECTPAGE_MIXED));
      return 1;
    case 10:
      if (notification == 9) {
        const bool two = !Mixed(items[kColumns]) && items[kColumns].value == 2;
        // Disabled first and enabled again only for two mirrored columns. Going from 2 to 3
        // columns disables both items but keeps the mirrored value, which rulerSectionPageRead
        // then ignores.
        Enable(items[kRightColumn], false);
        Enable(items[kMirrored], two);
        if (two && items[kMirrored].value) Enable(items[kRightColumn], true);
      }
      return 1;
    case 18: {
      const bool checked = items[kMirrored].value != 0;
      // Mirroring needs two columns, so the column count is locked while it is on.
      Enable(items[kColumns], !checked);
      Enable(items[kRightColumn], checked);
      return 1;
    }
    default:
      return 1;
  }
}

namespace {

// The heights item 2 lists: "Auto" (balanced, 0), "Page Height" (0x7FFF),
// then the presets, one inch apart.
const int16_t kHeightEntries[SECTPAGE_HEIGHT_ENTRIES] = {0,    SECT_PAGE_HEIGHT, 1200, 2400, 3600,  4800, 6000,
                                                         7200, 8400,             9600, 10800, 12000, 13200};

}  // namespace

LRESULT rulerSectionPageProc(HWND dialog, uint32_t message, WPARAM wParam, LPARAM lParam) {
  auto* page = reinterpret_cast<RULERSECTIONPAGESTR*>(lParam);
  if (!page || !page->items) return 0;
  GXGENDIALOGSTR* items = page->items;
  if (message == SECTPAGE_OPENED) {
    // A list of 16-bit positions: the entry equal to the value shows chosen
    // (0 "Auto", 0x7FFF "Page Height").
    items[kHeight].entries = reinterpret_cast<const char16_t* const*>(kHeightEntries);
    items[kHeight].entrySize = 2;
    items[kHeight].entryCount = SECTPAGE_HEIGHT_ENTRIES;
    return 1;
  }
  if (message != WM_COMMAND) return 0;
  const int32_t command = static_cast<int32_t>(wParam & 0xFFFF);
  // The command is in the low 16 bits and the notification in the next 16: 0x0009000A is command
  // 10 with notification 9.
  const int32_t notification = static_cast<int32_t>((wParam >> 16) & 0xFFFF);
  switch (command) {
    case 1:
      return rulerSectionPageCommand(items, 1, 0, gxDlgListIndex(&items[kHeight]));
    case 10:
    case 18: {
      const int32_t answer = rulerSectionPageCommand(items, command, notification, 0);
      // The owner's items are refreshed after this page's own, on the same events that can change
      // the enabled states above.
      if (page->ownerItems && (command == 18 || notification == 9))
        txtFrameDialogEnableItems(page->ownerItems, page->anchored);
      return answer;
    }
    case SECTPAGE_LINES_COMMAND:
      // Edits the page's copy; the format receives it when rulerSectionPageRead runs.
      dlgLines(dialog, page->document, &page->separator, 0);
      return 1;
    default:
      return rulerSectionPageCommand(items, command, notification, 0);
  }
}
