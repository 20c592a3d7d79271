// The drive and folder browser of the window library: a dialog item that
// shows drives (all of them, or the removable ones), lets its user open a
// folder on one of them, open and close the folders below it as a tree,
// and select names in that tree, and tells its dialog's procedure the
// folder and the names selected.
//
// A list item of a data-driven dialog becomes a browser with
// gxAttachDriveBrowser. Its entries are then the rows the browser shows:
// the roots of the drives shown until a folder is open; once one is, the
// tree of that folder: its entries (folders first, then files, each group
// by name), and below each folder opened its own entries, one level
// deeper. A row reads its entry's name indented by two blanks a level, a
// folder's followed by '/'. Its text (a text buffer of at least
// GX_MAX_PATH units) holds the folder open. Only folders and regular files
// are listed: devices, pipes and sockets are left out, hidden names too,
// folders its user may not list, and links that lead out of the folder
// open (a link to a folder inside it is listed but not opened); nothing is
// opened to list a folder, so a folder of any size lists without waiting
// on its files.
//
// What the user does, as a script step of the dialog names it:
// - `text <item> <folder>`: opens the folder (it must exist and lie on a
//   drive shown; otherwise the browser stays as it was);
// - `set <item> <row>`: with no folder open, opens that drive's root; in a
//   folder, selects that row alone (-1 selects nothing);
// - `pick <item> <row>`: in a folder, adds that row to the selection
//   (taken out again when it is selected already);
// - `double <item> <row>`: opens a folder's row of the tree, or closes it
//   when it is open (its rows go, and with them their selection); with no
//   folder open, opens that drive's root;
// - `key <item> 39` and `key <item> 37` (Right and Left): open and close
//   the folder of the row set or picked last.
// The procedure hears GXDLG_ITEMCHANGED for the item after each.
#pragma once

#include "gxmemman/gxbase.h"

#include <cstdint>

#include "gxwin/gxwin.h"

// Messages of the browser (gxDriveBrowserMessage):
// - GX_DBM_SHOWDRIVES: wParam 1 shows drives again: lParam the text
//   "*removable" for the removable ones, null or "" for every drive; any
//   folder open is closed and the selection dropped. The result is the
//   number of drives shown, -1 for a wParam other than 1 or another text.
// - GX_DBM_GETSELECTION: lParam a GXDRIVESELSTR* filled with the folder
//   open, its display name and the names selected (freed with
//   gxFreeDriveSelection). The result is 1 when a folder is open, else 0
//   (the record then empty).
enum : uint32_t { GX_DBM_SHOWDRIVES = 1305, GX_DBM_GETSELECTION = 1308 };

// The browser's selection. The display name of a drive's root is its
// volume label, or the mount point when it has none; of any other folder
// its last name. Names are the paths of the rows selected below the folder
// open ("Live/a.mp3" for a file of its folder Live), in the order the
// browser shows them.
struct GXDRIVESELSTR {
  char16_t folder[GX_MAX_PATH];
  char16_t displayName[GX_MAX_PATH];
  int32_t count;
  char16_t** names;  // count names, owned by the record
};

// Makes a list item a browser showing every drive. 0 for a null item, an
// item that is not a list, or a text buffer shorter than GX_MAX_PATH. The
// browser goes when its dialog's items are freed (gxFreeDialogData), or
// with gxDetachDriveBrowser.
GXAPI BOOL gxAttachDriveBrowser(GXGENDIALOGSTR* item);
GXAPI void gxDetachDriveBrowser(GXGENDIALOGSTR* item);
GXAPI LRESULT gxDriveBrowserMessage(GXGENDIALOGSTR* item, uint32_t message, WPARAM wParam, LPARAM lParam);
GXAPI void gxFreeDriveSelection(GXDRIVESELSTR* selection);

// The user's acts on a browser, as the scripted steps above run them (for
// callers that drive a browser themselves, and tests). 1 when the browser
// changed.
GXAPI BOOL gxDriveBrowserOpenFolder(GXGENDIALOGSTR* item, const char16_t* folder);
GXAPI BOOL gxDriveBrowserChoose(GXGENDIALOGSTR* item, int32_t row, BOOL add);
GXAPI BOOL gxDriveBrowserExpand(GXGENDIALOGSTR* item, int32_t row, BOOL open);
