// Dialog templates of the resource modules: the compiled form tools/gxres
// writes for a "dialog" entry of a .gxr file, and the item kinds and flags
// the templates name. gxLoadDialogData (gxwin.h) makes a dialog's items
// from them.
#pragma once

#include <cstdint>

#include "gxwin/gxres.h"

// Resource kind of a dialog template: data const GXRESDIALOGITEM*, count
// its items (numbered from 0).
enum : uint16_t { GXRES_DIALOG = 5 };

// One item of a compiled dialog template: kind (GXDLG_KIND_*), flags,
// control id, the default value, the lower and upper bounds, the unit and
// format of a number, the string list of a list's entries (0 none), the
// units of the item's text buffer with its terminator (0 no text) and its
// default text.
struct GXRESDIALOGITEM {
  uint16_t kind;
  uint32_t flags;
  int32_t control;
  int64_t value;
  int32_t lower;
  int32_t upper;
  int32_t unitFormat;
  uint32_t entries;
  int32_t textSize;
  const char16_t* text;
};

// Item kinds (the engine moves values the same way for every kind): a
// control without a value (a button, a label), a text, a number, a check
// box, a choice counted from 1, a list (value: the entry, from 0), a
// colour list (value: the colour's index; its entries are a colour table
// the caller gives the item's list record, dlgdraw.h).
enum : uint16_t {
  GXDLG_KIND_NONE = 0,
  GXDLG_KIND_TEXT = 1,
  GXDLG_KIND_NUMBER = 2,
  GXDLG_KIND_CHECK = 3,
  GXDLG_KIND_CHOICE = 4,
  GXDLG_KIND_LIST = 5,
  GXDLG_KIND_COLORLIST = 6,
};
// Item flag of a control that is off (disabled).
#define GXDLG_DISABLED 0x100000u
// Item flag of a control that is not shown.
#define GXDLG_HIDDEN 0x200000u
