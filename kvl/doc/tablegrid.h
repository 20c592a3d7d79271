// Cell grids of tables: the grid, its rows and its cells. The cells of all rows lie in one array in row order; each row
// points at its first cell. A cell holds nothing, a text store (kind 1) or
// a nested grid (kind 2).
#pragma once

#include <cstdint>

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
// Deepest nesting of grids inside grids: the document reader refuses a
// grid at this depth or deeper, so a walk up a grid's owners ends within
// this many steps.
enum : int32_t { OBJ_MAX_GRID_NESTING = 8 };
