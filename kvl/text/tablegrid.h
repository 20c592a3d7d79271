// Cell grids of tables: the grid, its rows and its cells, allocation and
// release. The cells of all rows lie in one array in row order; each row
// points at its first cell. A cell holds nothing, a text store (kind 1) or
// a nested grid (kind 2).
#pragma once

#include <cstdint>

struct DOCUMENTSTR;
struct OBJECTSTR;
struct TEXTSTORESTR;

struct TABLECELLSTR;

struct TABLEROWSTR {
  int16_t cellCount;
  int16_t minHeight;     // row word 1
  TABLECELLSTR* firstCell;
  int16_t top;           // row word 2
  int16_t spare;         // row word 3, not stored
  int16_t layoutEntry;   // page or area of the holding store
  int16_t left;
  int16_t height;        // row word 4
  uint16_t options;      // row word 5
  int16_t topBorder;     // row word 6
  int16_t bottomBorder;  // row word 7
};

struct TABLECELLSTR {
  void* content;         // TEXTSTORESTR (kind 1) or TABLEGRIDSTR (kind 2)
  int16_t border;        // CELLBORDERSTR index
  int16_t x;
  int16_t width;
  int16_t contentHeight;
  int16_t margins[4];    // left, top, right, bottom
  uint16_t flags;        // TCF_*
  int16_t paraFormat;
};

enum : uint16_t {
  TCF_KIND = 0x000F,
  TCF_EMPTY = 0,
  TCF_STORE = 1,
  TCF_GRID = 2,
  TCF_REFORMAT = 0x8000,  // not stored
};

struct TABLEGRIDSTR {
  int32_t rows;
  int32_t cells;
  int32_t left;
  int32_t width;
  TABLEROWSTR* rowArray;
  TABLECELLSTR* cellArray;
  int32_t ownerKind;  // 1 table object, 2 parent grid
  void* owner;
};

enum : int32_t { TG_OWNER_TABLE = 1, TG_OWNER_GRID = 2 };

// A grid with zeroed row and cell arrays, the first row pointing at the
// first cell; null (nothing left over) on failure or for counts below 0.
TABLEGRIDSTR* txtAllocTableGrid(DOCUMENTSTR* document, int32_t rows, int32_t cells);
// Frees the content of every cell, the arrays and the grid.
void txtFreeTableGrid(TABLEGRIDSTR* grid);
// Frees a cell's text store or nested grid; the cell becomes empty.
void txtFreeCellContent(TABLECELLSTR* cell);
// Points every row at its first cell. 0 when the rows' cell counts do not
// fit the cell array.
int32_t docLinkTableRows(TABLEGRIDSTR* grid);
int32_t txtTableBeginAccess(TABLEGRIDSTR* grid);
void txtTableEndAccess(TABLEGRIDSTR* grid);
// Frees a table object's grid and second grid.
void txtFreeTableGrids(OBJECTSTR* table);
