// Cell grids: allocation, row linking and release.
#include "text/tablegrid.h"

#include "text/framestore.h"
#include "doc/objtypes.h"
#include "gxmemman/pool.h"
#include "doc/document.h"
#include "doc/textstore.h"

// A count of 0 is accepted: that array is not allocated and its pointer stays null, so the failure
// test below compares each pointer with its count. If either array fails, whatever was obtained
// goes back and the caller gets null.
TABLEGRIDSTR* txtAllocTableGrid(DOCUMENTSTR* document, int32_t rows, int32_t cells) {
  if (!document || rows < 0 || cells < 0) return nullptr;
  GXPOOL* pool = document->pools[0];
  auto* grid = static_cast<TABLEGRIDSTR*>(vpAlloc(pool, sizeof(TABLEGRIDSTR)));
  if (!grid) return nullptr;
  grid->rows = rows;
  grid->cells = cells;
  if (rows) grid->rowArray = static_cast<TABLEROWSTR*>(
                vpAlloc(pool, static_cast<uint32_t>(rows) * sizeof(TABLEROWSTR)));
  if (cells) grid->cellArray = static_cast<TABLECELLSTR*>(
                 vpAlloc(pool, static_cast<uint32_t>(cells) * sizeof(TABLECELLSTR)));
  if ((rows && !grid->rowArray) || (cells && !grid->cellArray)) {
    vmFree(grid->rowArray);
    vmFree(grid->cellArray);
    vmFree(grid);
    return nullptr;
  }
  // Only row 0 can be linked here, because the rows' cell counts are still zero. A caller fills in
  // cellCount and then runs docLinkTableRows, as txtCreateTableGrid does.
  if (rows) grid->rowArray[0].firstCell = grid->cellArray;
  return grid;
}

bool txtCellStoreIsBlank(const TABLECELLSTR* cell) {
  if (!cell || (cell->flags & TCF_KIND) != TCF_STORE || !cell->content) return false;
  const auto* store = static_cast<const TEXTSTORESTR*>(cell->content);
  // Paragraph marks that are saved and change the text's layout.
  constexpr uint16_t kKeptMarks = PF_PAGE_BREAK | PF_SECTION | PF_PAGE_FORMAT | PF_COLUMN_BREAK | PF_NO_OUTLINE;
  const PARAGRAPHSTR* first = store->first;
  const PARAGRAPHSTR* end = first ? first->next : nullptr;
  // An empty store holds two paragraph records, the text paragraph and the end one. A third record
  // or a second chain means there is content to save.
  if (!first || !end || end->next || store->second) return false;
  if (!(store->flags & TS_ENTERED_EMPTY) || (store->flags & TS_KIND) != TS_KIND_CELL) return false;
  if ((store->flags & TS_VALIGN) || store->pageFormat || store->storedValue) return false;
  for (const PARAGRAPHSTR* p : {first, end})
    if (p->length != 0 || (p->flags & kKeptMarks) || p->sectionFormat || p->pageFormat) return false;
  return first->paraFormat == static_cast<uint16_t>(cell->paraFormat);
}

void txtFreeCellContent(TABLECELLSTR* cell) {
  if (!cell->content) {
    cell->flags &= static_cast<uint16_t>(~TCF_KIND);
    return;
  }
  // The kind bits are the only record of what content points to, so they must be read before they
  // are cleared. A nested grid recurses through txtFreeTableGrid.
  switch (cell->flags & TCF_KIND) {
    case TCF_STORE: txtFreeStore(static_cast<TEXTSTORESTR*>(cell->content)); break;
    case TCF_GRID: txtFreeTableGrid(static_cast<TABLEGRIDSTR*>(cell->content)); break;
    default: break;
  }
  // Pointer and kind are reset together, so a second call finds nothing to free. The other flag
  // bits are kept.
  cell->content = nullptr;
  cell->flags &= static_cast<uint16_t>(~TCF_KIND);
}

void txtFreeTableGrid(TABLEGRIDSTR* grid) {
  if (!grid) return;
  // Walks the cell array itself and not the rows, so cells that no row covers are released too.
  for (int32_t i = 0; i < grid->cells && grid->cellArray; ++i)
    txtFreeCellContent(&grid->cellArray[i]);
  vmFree(grid->rowArray);
  vmFree(grid->cellArray);
  vmFree(grid);
}

int32_t docLinkTableRows(TABLEGRIDSTR* grid) {
  int64_t used = 0;
  for (int32_t r = 0; r < grid->rows; ++r) {
    TABLEROWSTR& row = grid->rowArray[r];
    // Tested before the row is pointed anywhere, with a 64-bit sum. Two rows of 3 cells in a grid
    // of 6 start at cells 0 and 3; a third row of 1 would make 7 and answers 0, with the earlier
    // rows already relinked.
    if (row.cellCount < 0 || used + row.cellCount > grid->cells) return 0;
    row.firstCell = grid->cellArray ? grid->cellArray + used : nullptr;
    used += row.cellCount;
  }
  return 1;
}

int32_t txtTableBeginAccess(TABLEGRIDSTR*) { return 1; }
void txtTableEndAccess(TABLEGRIDSTR*) {}

void txtFreeTableGrids(OBJECTSTR* table) {
  auto* t = static_cast<TABLEOBJSTR*>(table);
  txtFreeTableGrid(t->grid);
  txtFreeTableGrid(t->secondGrid);
  // The table object itself stays allocated, so its pointers must not keep naming freed grids.
  t->grid = t->secondGrid = nullptr;
}
