// The stock chooser's side of the new-document dialog: its working state,
// its dialog procedure and the request it fills on OK.
//
// The dialog (data and template 1070) has two pages: a compact page of
// quick-pick picture buttons (controls 201 to 210, the children of the
// templates catalogue's quick-pick root) and an advanced page listing the
// current template category's groups (control 301), the subgroups of the
// chosen group (306) and the stocks of the chosen subgroup (300), with a
// search box (307), a find button (308) and a preview (302). Control 103
// switches between them. The choice remembered per group and subgroup is
// written to the settings ("StockSelDefaults") only by OK on the advanced
// page.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "doc/newdocreq.h"
#include "gxwin/gxwin.h"

struct CATENTRYSTR;
struct GXHLISTITEM;
struct STKCHOOSERSTATE;

enum : int32_t { STK_CHOOSER_PARTS = 25 };

// What the chooser asks of its owner about the parts of the current entry's
// stock (the owner reads and writes the per-part template settings of the
// adaptive designs): FILL when the current entry changed (or none is
// current), SAVE after OK, FREE when the dialog closes.
enum : int32_t { STK_CHOOSER_PARTS_FILL = 0, STK_CHOOSER_PARTS_SAVE = 1, STK_CHOOSER_PARTS_FREE = 2 };
typedef void (*STKCHOOSERPARTSPROC)(STKCHOOSERSTATE* state, int32_t command);

// The chooser's working state for one run of the dialog.
struct STKCHOOSERSTATE {
  GXGENDIALOGSTR* items;
  int32_t itemCount;
  int32_t page;          // 0 basic, 1 advanced
  int32_t designType;    // non-zero: on
  int32_t modeNew[2];
  int32_t audioLaunch;
  void* chooser;         // the chooser's own lists and caches
  void* backgroundDefaults;  // the frame's background-defaults store (BGDEFAULTSSTR)
  // The owner's part of the choice (null: the stock's parts are not read).
  STKCHOOSERPARTSPROC parts;
  void* partsData;  // the owner's own record of the parts
  // What the owner read for part 0 of the current entry's stock: whether
  // it starts with an adaptive design, its fill dialog kind, the kind of
  // that design (0 none), and the number of parts.
  int32_t useDesign;
  int32_t fillDialogType;
  int32_t designKind;
  int32_t partCount;
  int32_t layoutIndex[STK_CHOOSER_PARTS];
  // Where part 0's adaptive design stands in its label type's designs, as
  // the owner saved it after OK: its groups and its name joined with
  // backslashes (empty: the part starts with no design). It becomes the new
  // document's category path, so that the new labels take that design.
  GXCHAR designPath[64];
};

// The dialog's items by index (dialog data 1070, our template): the page
// switch (103), OK, Cancel, the paged control (its value the page), the ten
// quick-pick buttons, the group, subgroup and stock lists, the search box,
// the find button and the preview.
enum : uint32_t { STK_CHOOSER_DATA = 1070 };
enum : int32_t {
  STK_CHOOSER_ITEM_TOGGLE,
  STK_CHOOSER_ITEM_OK,
  STK_CHOOSER_ITEM_CANCEL,
  STK_CHOOSER_ITEM_PAGE,
  STK_CHOOSER_ITEM_QUICK,  // ten of them
  STK_CHOOSER_ITEM_GROUP = STK_CHOOSER_ITEM_QUICK + 10,
  STK_CHOOSER_ITEM_SUBGROUP,
  STK_CHOOSER_ITEM_STOCK,
  STK_CHOOSER_ITEM_SEARCH,
  STK_CHOOSER_ITEM_FIND,
  STK_CHOOSER_ITEM_PREVIEW,
  STK_CHOOSER_ITEMS,
};

// Sets up the frame (OK shown on the advanced page only, the page switch's
// caption) and fills the advanced page (stkChooserInit): 1, or 0 (no
// templates catalogue: the lists stay empty and OK stays off).
int32_t stkChooserPrepare(STKCHOOSERSTATE* state);
// The advanced page's start: the lists in the list font, the chooser tree
// and its groups, the remembered group, subgroup and stock row chosen
// (with its preview), and the focus in the search box (control 307). 1
// when the tree was filled, else 0.
int32_t stkChooserInit(STKCHOOSERSTATE* state);
// The font of the chooser's lists (and of other dialogs' lists): the
// standard face, bold, at 12 points of the screen's vertical resolution
// (96 dots per inch without a screen). The caller deletes it; null when no
// font can be made.
struct GXFONTOBJ;
GXFONTOBJ* stkCreateListFont();
// The dialog's procedure (the one to run the chooser with): the page
// switch (control 103) is its own; the quick-pick buttons (201 to 210) go
// to the compact page's procedure, every other control to the advanced
// page's.
LRESULT stkChooserFrameProc(HWND dialog, uint32_t message, WPARAM wParam, LPARAM lParam);
// The compact page: a quick-pick button pressed there picks its stock and
// ends the dialog; each button is drawn as a button face with its stock's
// sheet.
LRESULT stkQuickPickProc(HWND dialog, uint32_t message, WPARAM wParam, LPARAM lParam);
// The advanced page: the group, subgroup and stock lists, the search box
// and find button (308, advanced page only) and the preview (302).
LRESULT stkChooserProc(HWND dialog, uint32_t message, WPARAM wParam, LPARAM lParam);
// Fills the request from the chooser's choice: 0 create, -1 nothing (OK on
// the compact page without a quick pick, or no current entry). sizeFlag,
// when given, is set to 1 either way. A choice on the advanced page writes
// the remembered group, subgroup and stock; the owner saves the parts.
int32_t stkChooserResult(intptr_t callerValue, STKCHOOSERSTATE* state, NEWDOCREQSTR* request, int32_t* sizeFlag);
// Frees what the chooser holds.
void stkChooserRelease(STKCHOOSERSTATE* state);

// The chooser's current entry, its tree item and the name of the item's
// parent (the template key of the per-part settings); null or empty when
// none.
const CATENTRYSTR* stkChooserEntry(const STKCHOOSERSTATE* state);
GXHLISTITEM* stkChooserItem(const STKCHOOSERSTATE* state);
std::u16string stkChooserTemplateKey(const STKCHOOSERSTATE* state);
// The group, subgroup and stock rows as the lists show them now.
std::vector<std::u16string> stkChooserGroups(const STKCHOOSERSTATE* state);
std::vector<std::u16string> stkChooserSubgroups(const STKCHOOSERSTATE* state);
std::vector<std::u16string> stkChooserRows(const STKCHOOSERSTATE* state);

// The import wizard's recent files (settings section "ImportWizard": "nItems"
// and "File1" to "File4"): the names shown (the last "More...") and their
// paths (the last empty), only files that exist.
void stkReadRecentImportFiles(std::vector<std::u16string>* names, std::vector<std::u16string>* paths);
// Remembers a file first in the list (at most four): nothing for an empty
// path, a missing file, one on removable media, or one already listed.
// Answers 1 when the path was not taken, else 0.
int32_t stkAddRecentImportFile(const GXCHAR* path);
