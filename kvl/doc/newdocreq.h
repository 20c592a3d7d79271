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

// The stock of a document made from an imported playlist while the
// settings name none ("ImportPlaylistDirectTemp"): a stock of the shipped
// database, the jewel case insert and tray card, whose labels take a track
// list.
inline constexpr char16_t NEWDOC_PLAYLIST_STOCK[] = u"#2102,0";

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
  // Files of the choice: the document or template to start from (choice 0,
  // empty = none; choices 4 and 5 open it) and the second file (choice 1).
  GXCHAR fileName[NEWDOC_REF_CHARS];
  GXCHAR secondFileName[NEWDOC_REF_CHARS];
  // The start-up choices, copied from the start-up record for a document
  // made at start.
  uint8_t blank;                // start from a blank design
  uint8_t user;                 // the file is the user's own template
  int32_t stock;
  GXCHAR defaultMF[64];
  int32_t fillDlg;
  int32_t coordinate;
};

// Choice results of the new-document request.
enum : int32_t {
  NEWDOC_CREATE = 0,         // create from the request (with its file name when not empty)
  NEWDOC_CREATE_SECOND = 1,  // create from the request and its second file name
  NEWDOC_NOTHING = 2,
  NEWDOC_OPEN_DIALOG = 3,    // open through the Open dialog
  NEWDOC_OPEN_TEMPLATE = 4,  // open the request's file as a template
  NEWDOC_OPEN_FILE = 5       // open the request's file as a document
};
