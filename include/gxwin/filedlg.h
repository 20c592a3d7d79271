// The window library's file dialog: a file name box and a file type list,
// with the caller's own controls from an extension template and a hook
// that hears the dialog's notifications. The headless model runs it as a
// data-driven dialog (gxGenDialogBox) named by the extension template's id,
// so scripts answer it as any other dialog ("dialog 2117: text 0 a.png;
// ok").
#pragma once

#include "gxmemman/gxbase.h"

#include <cstdint>

#include "gxwin/gxwin.h"

// Controls of the file dialog: the file name box and the file type list.
// An extension template places them among its own items by these control
// ids; a template without one gets it as an item after its own.
enum : int32_t { GX_FILEDLG_NAME = 1152, GX_FILEDLG_TYPES = 1136 };
// The file dialog's own area in a caller's template. A data-driven dialog
// (gxGenDialogBox) whose items hold an item of this control is a file
// dialog with the other items as its extension: on the desktop, with no
// script step for it, its user answers it in the file dialog's window (the
// item's text the name box, the item of control GX_FILEDLG_TYPES, or else
// the first choice or list without a control, the file type, the other
// items beside with the labels of the template of that id when the module
// has one); its procedure hears the changes as the data-driven dialog's
// (GXDLG_ITEMCHANGED, WM_COMMAND, WM_DRAWITEM for the preview) and may end
// it with gxGenEndDialog. Headless and scripted it runs as before.
enum : int32_t { GX_FILEDLG_AREA = 1119 };
// The library's own template (a name box and a type list, items 0 and 1),
// run when the request names no extension template.
enum : uint32_t { GX_FILE_DIALOG = 60140 };

// Notifications the hook hears (message; lParam the request):
// - WM_INITDIALOG (272) once as the dialog opens, before any answer;
// - GX_FDN_TYPECHANGE: another file type was chosen (wParam its position
//   in the type list, from 1);
// - GX_FDN_FILEOK: a file is about to be accepted (the request's file
//   holds its name): a nonzero answer refuses it and the dialog stays
//   open;
// - GX_FDN_SELCHANGE: the name in the box changed.
// The dialog's other messages reach the hook as a data-driven dialog's
// procedure hears them (dlgdraw.h), with the request's hookData where the
// procedure's state would be: WM_COMMAND for pressed buttons (lParam the
// hookData), GXDLG_ITEMCHANGED for the extension's items, WM_DRAWITEM and
// GXDLG_POINTER for its owner-drawn items (a GXDLGNOTIFYSTR whose state is
// the hookData). The hook may end the dialog itself with gxGenEndDialog
// on the handle it hears; gxGetFileNameDialog then hands back that result
// and the name is neither checked nor copied out.
#define GX_FDN_TYPECHANGE 1284
#define GX_FDN_FILEOK 1285
#define GX_FDN_SELCHANGE 1286

struct GXOPENFILENAME {
  HWND owner;
  HINSTANCE module;     // of the title, button text, type list and extension template; null the current one
  uint32_t title;       // string id of the title; 0 the library's ("Open")
  uint32_t buttonText;  // string id of the OK button's text; 0 the library's ("Open")
  // String list of the file types, entries "Name (*.a;*.b)"; 0 none.
  uint32_t filter;
  // In/out: the file type shown and chosen, its position in the list from
  // 1; below 1 (or past the list) the first.
  int32_t filterIndex;
  // In/out: the file name the box starts with and, when a file is
  // accepted, the chosen one (fileSize units with the terminator). A
  // relative name is taken in `folder` when one is given.
  char16_t* file;
  int32_t fileSize;
  const char16_t* folder;  // the folder the dialog shows; null the current folder
  uint32_t extension;      // a dialog template of the module that extends the dialog; 0 none
  GXGENDLGPROC hook;       // null: none
  intptr_t hookData;
  // The dialog's identity: a caller's fixed 16 bytes that tell its
  // dialogs apart (all zero: none).
  uint8_t client[16];
  // While the dialog runs: its items (the extension's and the library's)
  // and the indexes of the name box and the type list among them.
  GXGENDIALOGSTR* items;
  int32_t itemCount;
  int32_t nameItem;
  int32_t typeItem;
  // The file types as texts of the caller's (entries as in `filter`), used
  // when `filter` is 0: for lists made while the program runs.
  const char16_t* const* filterTexts;
  int32_t filterCount;
  // GX_OFN_* flags. GX_OFN_PATHMUSTEXIST refuses a name whose folder does
  // not exist (the dialog stays open while someone is there to answer it);
  // the others are kept for the caller's record and change nothing here.
  uint32_t flags;
};
enum : uint32_t { GX_OFN_OVERWRITEPROMPT = 0x2, GX_OFN_SHOWHELP = 0x10, GX_OFN_PATHMUSTEXIST = 0x800 };

// Runs the file dialog: 1 when a file was accepted (file and filterIndex
// filled), 0 when it was cancelled, confirmed without a name, or refused
// by the hook with nobody left to answer it again (a headless run with no
// answer queued), or the request is unusable (no buffer, a module without
// the extension template); a hook's own end result as it gave it.
GXAPI int32_t gxGetFileNameDialog(GXOPENFILENAME* request);

// The name in the box of a running file dialog (the request's), or null
// when it is not running.
GXAPI const char16_t* gxFileDialogName(const GXOPENFILENAME* request);

// Whether the library draws the old-style file dialog, whose extension
// sits inside the dialog's own controls: never here, the one form drawn is
// the new-style dialog with the extension beside it. Always 0.
GXAPI BOOL gxIsLegacyCommDialog();

// What the last file dialog showed: its dialog id, title, button text,
// type list entries, identity and folder. For tests and scripted runs.
struct GXFILEDLGFACE {
  uint32_t dialog;
  char16_t title[128];
  char16_t button[64];
  int32_t types;
  uint8_t client[16];
  char16_t folder[261];
};
GXAPI BOOL gxLastFileDialog(GXFILEDLGFACE* face);
