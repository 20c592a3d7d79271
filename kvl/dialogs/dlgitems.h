// Small helpers the format dialogs share for the items of a generic
// dialog: whether an item still shows indeterminate, showing a value that
// may be mixed across the selection, and enabling an item.
#pragma once

#include <cstdint>

#include "dialogs/chardlg.h"
#include "gxwin/dlgres.h"
#include "gxwin/gxwin.h"

// What a format dialog's window shows besides its items: its title (empty:
// the template's own), the label of its Cancel button (empty: "Cancel"),
// the note under the font box, the label of the Add/Change button, and
// the point sizes its size box lists. Kept as the dialog sets them, also
// when it runs without a window, for its callers and tests to read.
enum : int32_t { DLG_FACE_SIZES = 64 };
struct DLGFACESTR {
  char16_t title[64];
  char16_t cancel[16];
  char16_t note[128];
  char16_t addLabel[16];
  int16_t sizes[DLG_FACE_SIZES];
  int32_t sizeCount;
  bool deleteEnabled, reloadEnabled;
  // The Paragraph dialog: the line-spacing list's chosen entry (-1 none)
  // and its texts while the dialog runs.
  int32_t spacingChoice;
  const char16_t* const* spacingTexts;
  int32_t spacingTextCount;
  // The page the dialog opened on (Paragraph and Character dialogs).
  int32_t page;
  // How many entries the style boxes and the font box list (the styles
  // that are neither hidden nor deleted; the installed fonts).
  int32_t listedStyles, listedFonts;
};

namespace dlgitems {

// An item is indeterminate while it carries the flag and nobody stored a
// value into it.
inline bool Indeterminate(const GXGENDIALOGSTR& it) {
  return (it.flags & DLG_ITEM_INDETERMINATE) && !(it.flags & GXDLG_CHANGED);
}
// Shows the value, or indeterminate (value -1) when the selection mixes it;
// either way the item counts as unchanged.
inline void ShowValue(GXGENDIALOGSTR* it, int64_t value, bool mixed) {
  it->flags &= ~(DLG_ITEM_MIXED | GXDLG_CHANGED);
  if (mixed) {
    it->flags |= DLG_ITEM_MIXED;
    it->value = -1;
  } else {
    it->value = value;
  }
}
inline void Enable(GXGENDIALOGSTR* it, bool on) {
  if (on) it->flags &= ~GXDLG_DISABLED;
  else it->flags |= GXDLG_DISABLED;
}

// Value items of 16-bit fields (0x8000 the mixed value) and of byte fields
// (255 the mixed value): a mixed value shows indeterminate, any other is
// stored; either way the item counts as unchanged (ShowValue).
inline void dlgSetItemValue16(GXGENDIALOGSTR* item, int32_t value) {
  ShowValue(item, value, static_cast<uint16_t>(value) == 0x8000);
}
inline void dlgSetItemValue(GXGENDIALOGSTR* item, int32_t value) { ShowValue(item, value, value == 255); }
inline void dlgSetItemValues(GXGENDIALOGSTR* first, const int16_t* values, int32_t n) {
  for (int32_t i = 0; i < n; ++i) dlgSetItemValue16(&first[i], values[i]);
}
// The value of a 16-bit item, held to -32767..32767, or 0x8000 while it
// is indeterminate; of a byte item, held to 0..254, or 255.
inline int32_t dlgGetItemValue16(const GXGENDIALOGSTR& item) {
  if (Indeterminate(item)) return 0x8000;
  return static_cast<int32_t>(item.value < -0x7FFF ? -0x7FFF : item.value > 0x7FFF ? 0x7FFF : item.value);
}
inline int32_t dlgGetItemValue8(const GXGENDIALOGSTR& item) {
  if (Indeterminate(item)) return 255;
  return static_cast<int32_t>(item.value < 0 ? 0 : item.value > 254 ? 254 : item.value);
}
inline void dlgGetItemValues(const GXGENDIALOGSTR* first, int16_t* values, int32_t n) {
  for (int32_t i = 0; i < n; ++i) values[i] = static_cast<int16_t>(dlgGetItemValue16(first[i]));
}

// Gives a combo item a list: `count` entries of `size` bytes from
// `entries` (null: none).
inline void SetList(GXGENDIALOGSTR* it, const void* entries, int32_t count, int32_t size) {
  it->entries = entries && count > 0 ? static_cast<const char16_t* const*>(entries) : nullptr;
  it->entryCount = it->entries ? count : 0;
  it->entrySize = it->entries ? size : 0;
}

// Loads string `id` of the program's resources into `text` (`units`
// long); empty when there is none.
void LoadText(uint32_t id, char16_t* text, int32_t units);
// The dialog's title or its Cancel label set to string `id`: kept in the
// face, and given to the dialog's window when it has one.
void SetTitle(HWND dialog, DLGFACESTR* face, uint32_t id);
// Once per dialog (*done set by the first call): Cancel reads "&Done"
// (string 2132), for dialogs whose changes can no longer be undone by
// cancelling.
void SetDoneButton(HWND dialog, DLGFACESTR* face, int32_t* done);
// A range message (string `id`, its two "%s" taking lower and upper) in a
// stop box titled "Error".
void RangeError(HWND owner, uint32_t id, int64_t lower, int64_t upper);

}  // namespace dlgitems
