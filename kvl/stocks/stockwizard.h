// The stock wizard's state and its steps (stockwizard.cpp): the runner
// stkRunStockWizard (customstock.h) shows the pages; the steps are here so
// that a page can be driven and checked on its own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gxmemman/strings.h"
#include "gxwin/gxwin.h"
#include "stocks/customstock.h"
#include "stocks/stocks.h"

// The pages in their order and the wizard's navigation messages (Next,
// Back, check only).
enum : uint32_t {
  STK_WIZ_DATA = 1110,  // the wizard itself
  STK_WIZ_INTRO = 1111,
  STK_WIZ_SHEET = 1113,
  STK_WIZ_LABEL = 1115,
  STK_WIZ_BLOCKS = 1116,
  STK_WIZ_NAME = 1119,
  STK_WIZ_FINISH = 1120,
};
enum : uint32_t { STK_WIZ_NEXT = 1294, STK_WIZ_BACK = 1295, STK_WIZ_CHECK = 1296 };
enum : int32_t { STK_WIZ_STEPS = 6 };

// Items of the pages (indexes into the page's dialog data).
enum : int32_t { STK_WIZ_SHEET_WIDTH = 0, STK_WIZ_SHEET_HEIGHT, STK_WIZ_SHEET_FEED, STK_WIZ_SHEET_PARTS };
enum : int32_t {
  STK_WIZ_LABEL_TYPE = 0,
  STK_WIZ_LABEL_WIDTH,
  STK_WIZ_LABEL_HEIGHT,
  STK_WIZ_LABEL_HBLEED,
  STK_WIZ_LABEL_VBLEED,
  STK_WIZ_LABEL_ROUND,
  STK_WIZ_LABEL_TEXT,
};
enum : int32_t {
  STK_WIZ_BLOCK_LIST = 0,
  STK_WIZ_BLOCK_COLUMNS,
  STK_WIZ_BLOCK_ROWS,
  STK_WIZ_BLOCK_X,
  STK_WIZ_BLOCK_Y,
  STK_WIZ_BLOCK_STEP_X,
  STK_WIZ_BLOCK_STEP_Y,
  STK_WIZ_BLOCK_STAGGERED,
};

struct CUSTOMWIZARDSTR {
  HWND owner{};
  GXFONTOBJ* stkWizardFont = nullptr;  // the list font the pages' captions show in
  CUSTOMSTOCKSTR stock{};
  int32_t blocks = 1, current = 0;
  int32_t type[STK_WIZARD_MAX_BLOCKS];  // chosen design type per block, -1 none
  int32_t geometryEdited = 0;
  int32_t back = 0;  // the shown page's Back was pressed
  int32_t createProject = 0;
  GXSTRLIST descriptions{};
  GXINTLIST numbers{};
  std::vector<std::u16string> blockTexts;
  std::vector<const char16_t*> blockList;
  char16_t blockFormat[256] = {0};
  char16_t path[261] = {0};  // the user template written on finishing
  int32_t step = 0;
  GXGENDIALOGSTR* items = nullptr;  // the shown page's data
  int32_t count = 0;
};

// Fills a fresh state: one block spanning nothing yet, the design type
// descriptions, the remembered type, the block list's format and the list
// font. stkWizardFree lets go of what it holds.
void stkWizardStart(CUSTOMWIZARDSTR* w, HWND owner);
void stkWizardFree(CUSTOMWIZARDSTR* w);

// Prepares the shown page's items (w->items of page w->step) from the
// state as the page opens.
void stkWizardOpenPage(CUSTOMWIZARDSTR* w);

// Navigation from the shown page: direction +1 (Next) and -1 (check only)
// check and take the page first; a failed check keeps it. Next gives the
// next step (STK_WIZ_STEPS past the last: the wizard finishes), Back (0)
// the previous step; -1 when the page stays. Check only gives 1 when the
// page passed, 0 when not.
int32_t stkWizardNavigate(CUSTOMWIZARDSTR* w, int32_t direction);

// The wizard's procedure under the window library's wizard (gxWizard, the
// wizard shown by stkRunStockWizard): leaving a page going on checks it
// (stkWizardNavigate -1), Next then names the step after, Back the step
// before without a check (none before the first: the page stays), past
// the last step the wizard finishes; commands 1 and 2 are handled.
LRESULT stkWizardProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam);

// Page steps.
void stkWizardTakeSheet(CUSTOMWIZARDSTR* w);
int32_t stkWizardCheckSheet(CUSTOMWIZARDSTR* w);
void stkWizardShowLabel(CUSTOMWIZARDSTR* w);
void stkWizardTypeSize(CUSTOMWIZARDSTR* w);
void stkWizardApplyLabel(CUSTOMWIZARDSTR* w);
int32_t stkWizardCheckLabel(CUSTOMWIZARDSTR* w);
void stkWizardBlockList(CUSTOMWIZARDSTR* w);
void stkWizardShowBlock(CUSTOMWIZARDSTR* w);
void stkWizardApplyBlock(CUSTOMWIZARDSTR* w);
int32_t stkWizardCheckSpacing(CUSTOMWIZARDSTR* w);
void stkWizardNameCheck(CUSTOMWIZARDSTR* w);
int32_t stkWizardTemplatePath(const GXCHAR* name, GXCHAR* out, int32_t capacity);
// The list position of a design type description, 0 when it is not listed.
int32_t stkWizardTypeIndex(const CUSTOMWIZARDSTR* w, const GXCHAR* description);
void stkWizardRememberType(const CUSTOMWIZARDSTR* w);
// Makes the blocks one part (block 0 and its chained grids) and writes the
// user template: 1 written, 0 not.
int32_t stkWizardWriteStock(CUSTOMWIZARDSTR* w);
