// The new-document request: what the new-document dialog, the stock chooser
// and the other callers that start a design hand to the document windows.
// One entry per requested layout (stock); at least one layout is always set
// up, even when the count says 0.
#pragma once

#include <cstdint>

#include "gxmemman/gxbase.h"
#include "doc/layoutset.h"

enum : int32_t {
  NEWDOC_MAX_LAYOUTS = 10,   // the layout slots of a layout set
  NEWDOC_REF_CHARS = 261,    // a stock reference with its terminator
  NEWDOC_CATEGORY_CHARS = 64 // 63 characters of category path are kept
};

struct NEWDOCLAYOUTSTR {
  GXCHAR stockReference[NEWDOC_REF_CHARS];  // "$"path, "#"id and variant, "%"embedded id
  int32_t paperChoice;
  uint8_t plainStock;           // non-zero: no adaptive designs for this layout
  int32_t ownGeometry;          // non-zero: sheet and parts below are used
  SHEETLAYOUTSTR sheet;         // used when the reference finds no stock
  LABELPARTSTR* parts;          // the sheet's part geometries (owned by the caller)
  int32_t firstDesignValue;     // the first design choice of the layout
  int32_t optionValue;          // 1 unless the chosen part uses an adaptive design
};

struct NEWDOCREQSTR {
  int32_t layoutCount;
  NEWDOCLAYOUTSTR layouts[NEWDOC_MAX_LAYOUTS];
  uint32_t forceTemplate;       // the named file opens as a new untitled document
  GXCHAR categoryPath[NEWDOC_CATEGORY_CHARS];
  int32_t playlistStepKind;
  int32_t playlistStepSource;
  int32_t openStockFile;        // a "$" first reference opens the stock file as a document
  int32_t quickStartStock;      // the chosen stock carries its own quick-start setting
};
