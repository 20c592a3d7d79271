// The window of a data-driven dialog: its template (gxLoadDialogData's
// items) laid out as controls of a dialog made of windows
// (gxCreateDialogIndirect), from the items' kinds and the dialog's look
// (dlgres.h: labels, group boxes, columns, places of their own).
//
// The automatic form, in dialog units: a column of rows inside a margin of
// 7; a text, number or drop-down list has its label beside it (the labels
// of a column share one width); a list box and an owner-drawn item have
// their label above them; a check box is a row of its own; a choice is a
// group box of radio buttons (its look's label "Caption|First|Second...");
// an item that opens a group starts a group box round it and the items
// after it up to the one that ends the group; a column that would grow
// below the screen goes on in a new one; an item with a control but no
// value and a label is a push button. The dialog's own buttons (OK and
// Cancel, or what its look says; the items' controls 1, 2 and 9 are
// those) stand in a row at the bottom right. Items without a control or
// with the hint to show none take no place.
#pragma once

#include <cstdint>

#include "gxwin/windialog.h"

// What a control of the form shows.
enum : int32_t {
  GX_FORM_LABEL = 1,   // the label of an item
  GX_FORM_VALUE = 2,   // the item's value (an edit box, check box, list ...)
  GX_FORM_BUTTON = 3,  // a push button (an item's, or one of the dialog's own)
  GX_FORM_GROUP = 4,   // a group box
  GX_FORM_RADIO = 5,   // one radio button of a choice
  GX_FORM_PICTURE = 6, // the area an owner-drawn item is drawn in
};
// One control of the form: the item it belongs to (-1 for the dialog's own
// buttons and group boxes), its role, for a radio button the item value it
// chooses, and the dialog units its label needs at the UI font (the
// layout's measure, gxFormTextUnits).
struct GXDLGFORMCONTROL {
  int32_t item;
  int32_t role;
  int64_t choice;
  int32_t labelUnits;
};
// A laid-out dialog: a template for gxCreateDialogIndirect and, for each of
// its controls, what it shows.
struct GXDLGFORM {
  GXDLGTEMPLATE dialog;
  const GXDLGFORMCONTROL* placed;  // dialog.count of them
};

// The screen every dialog must fit, in pixels.
enum : int32_t { GX_FORM_SCREEN_WIDTH = 1024, GX_FORM_SCREEN_HEIGHT = 700 };

// Lays out dialog `id` of a module. Null (and why on the trace) when the
// module has no such template or no memory is left.
GXAPI GXDLGFORM* gxLayoutDialogData(HINSTANCE module, uint32_t id);
GXAPI void gxFreeDialogForm(GXDLGFORM* form);
// The dialog units a label takes at the UI font: the layout's own measure,
// 4.5 dialog units (about 7 pixels) for each character shown, rounded up (a
// mnemonic's '&' shows none): the test face's advance of 6 pixels with room
// for the desktop face, whose capitals and wide letters run wider. It
// depends on no font the machine has.
GXAPI int32_t gxFormTextUnits(const char16_t* label);
// What the layout check finds wrong with a form, one line each ("controls
// 13 and 21 overlap", "control 10 leaves the dialog", "the label of control
// 10 needs 88 units, it has 60", "the dialog is 1100 x 500 pixels, more
// than the screen"), into `problems` up to `size` units; the count of
// problems.
GXAPI int32_t gxCheckDialogForm(const GXDLGFORM* form, char* problems, int32_t size);

// The window of a form and its items: gxFormShowItems sets every control
// from the items (texts, numbers, ticks, the chosen radio button, a list's
// entries and its chosen one; a disabled item's controls off, a hidden
// one's not shown; a number item holding no value, one outside its bounds,
// shows an empty field); gxFormTakeItems reads the controls back into the
// items, each item whose value or text changed marked GXDLG_CHANGED (a
// number field still showing what its item holds leaves the item as it is;
// a number typed is held to its bounds, a text to its buffer): the count of
// items changed.
GXAPI BOOL gxFormShowItems(HWND dialog, const GXDLGFORM* form, const GXGENDIALOGSTR* items, int32_t count);
GXAPI int32_t gxFormTakeItems(HWND dialog, const GXDLGFORM* form, GXGENDIALOGSTR* items, int32_t count);
// The first number field whose text its user changed to one that is no
// whole number or lies outside the item's bounds (fields switched off or
// hidden aside): its control's id, and into `message` (up to `size` units)
// what the field takes ("“Copies” must be a whole number between 0
// and 99."); 0 when every number field can be taken.
GXAPI int32_t gxFormCheckNumbers(HWND dialog, const GXDLGFORM* form, const GXGENDIALOGSTR* items, int32_t count,
                                 char16_t* message, int32_t size);
// Draws an entry of a form's control its owner draws (WM_DRAWITEM from
// the dialog's window): a colour list's entry is a swatch of its colour
// and its name (the table's, else "Color n"), drawn by the list's own
// drawing procedure when its caller gave one (as its list is drawn
// headless). 0 when the control is none of the form's colour lists.
struct DRAWITEMSTRUCT;
GXAPI BOOL gxFormDrawItem(HWND dialog, const GXDLGFORM* form, const GXGENDIALOGSTR* items, int32_t count,
                          const DRAWITEMSTRUCT* item);
