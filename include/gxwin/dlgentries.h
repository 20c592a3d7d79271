// The looks of single entries of a data-driven list item: a tree list's
// rows each drawn with a picture, an item option, flag bits and a font of
// their own. This build draws nothing; the looks are kept with the item so
// that callers and tests can read what each row shows, and they go when
// the dialog's items are freed (gxFreeDialogData).
#pragma once

#include "gxmemman/gxbase.h"

#include <cstdint>

#include "gxwin/gxwin.h"

struct GXFONTOBJ;

// Item options of a tree list's row (the caller's to give; the library
// keeps them): GX_DLGENTRY_OPTION_PLAIN, a row of the tree's own (a group
// heading or a fixed entry) rather than one of the caller's records.
enum : uint32_t { GX_DLGENTRY_OPTION_PLAIN = 2 };
// Flag bits of a row: GX_DLGENTRY_HEADING, a group heading.
enum : uint16_t { GX_DLGENTRY_HEADING = 1 };

struct GXDLGENTRYLOOKS {
  int32_t picture;  // resource id of the row's picture, 0 none
  uint32_t option;  // GX_DLGENTRY_OPTION_*
  uint16_t flags;   // GX_DLGENTRY_*
  GXFONTOBJ* font;  // null: the item's font
};

// Gives entry `entry` (from 0) of a list item its looks; 0 for a null item
// or looks, or a negative entry. The entry need not exist yet: the looks
// hold for whatever entry stands at that place.
GXAPI BOOL gxDlgSetEntryLooks(GXGENDIALOGSTR* item, int32_t entry, const GXDLGENTRYLOOKS* looks);
// The looks of an entry: 1 when it was given some, else 0 with looks
// zeroed (no picture, option, flags or font of its own).
GXAPI BOOL gxDlgGetEntryLooks(const GXGENDIALOGSTR* item, int32_t entry, GXDLGENTRYLOOKS* looks);
// Forgets the looks of every entry of the item (a list filled anew).
GXAPI void gxDlgClearEntryLooks(const GXGENDIALOGSTR* item);
