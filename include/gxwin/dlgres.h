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

// Resource kind of a dialog's look, under the dialog's id: data const
// GXRESDIALOGLOOK*, count the dialog's items. tools/gxres writes one for
// every dialog template; the layout of the dialog's window
// (gxwin/dlgform.h) reads it.
enum : uint16_t { GXRES_DIALOGLOOK = 12 };
// Layout hints of an item: the group box it is in ends after it, it starts
// a new column, it shows no control, it is a push button, a list box (with
// its label above it), a drop-down list, its label stands above it, it is
// a text label, it goes on the row of the item before it.
enum : uint32_t {
  GXDLG_LOOK_ENDGROUP = 1,
  GXDLG_LOOK_COLUMN = 2,
  GXDLG_LOOK_SKIP = 4,
  GXDLG_LOOK_BUTTON = 8,
  GXDLG_LOOK_LISTBOX = 16,
  GXDLG_LOOK_DROPLIST = 32,
  GXDLG_LOOK_ABOVE = 64,
  GXDLG_LOOK_STATIC = 128,
  GXDLG_LOOK_ROW = 256,
};
// An item's look: its label (a choice's caption and its buttons' labels
// separated by '|'), the caption of the group box it opens (empty: none),
// a place of its own in dialog units (width 0: the layout places it) and
// its hints.
struct GXRESITEMLOOK {
  const char16_t* label;
  const char16_t* group;
  int32_t x, y, width, height;
  uint32_t hints;
};
// The dialog's own buttons at its bottom right.
enum : uint32_t {
  GXDLG_BUTTONS_OKCANCEL = 0,
  GXDLG_BUTTONS_OK = 1,
  GXDLG_BUTTONS_CLOSE = 2,
  GXDLG_BUTTONS_NONE = 3,
  GXDLG_BUTTONS_OKCANCELHELP = 4,
};
// A dialog's look: its title, its buttons, a size of its own in dialog
// units (0: the layout's) and its items' looks.
struct GXRESDIALOGLOOK {
  const char16_t* title;
  uint32_t buttons;
  int32_t width, height;
  const GXRESITEMLOOK* items;
};
