// The view record: one window onto a document with its zoom, scroll,
// selection, tool mode and current design cell. The document windows own
// the record; the canvas and the text engine keep their fields in it.
#pragma once

#include <cstdint>

#include "doc/document.h"
#include "doc/textstore.h"
#include "win32/wintypes.h"

// View option flags (VIEWSTR::optionFlags).
enum : uint16_t {
  VIEWF_FRAME_BOUNDS_A = 0x0002,
  VIEWF_AUTOSCROLL = 0x0004,  // a drag that leaves the window scrolls it
  VIEWF_FRAME_BOUNDS_B = 0x0008,
  VIEWF_HRULER = 0x0010,
  VIEWF_VRULER = 0x0020,
  VIEWF_PRINT = 0x0100,  // used for printing or preview: no rulers, no mouse
};

// One end of a text selection: where it stands in the text and, once the
// layout has found its line (state not 0), where it stands in its area.
struct SELENDSTR {
  int32_t state;          // 0 not laid out yet, 1 its line found, 2 located and shown
  TEXTPOSSTR position;
  int32_t entry;          // layout entry holding its line
  int16_t x, y;           // place in the entry; y the top of the line's text
  int16_t goalX;          // horizontal place vertical moves keep
  int16_t goalHeight;     // caret height in the window page moves keep; 0x7FFF unset
  int16_t lineHeight;
};
enum : int32_t { SELEND_CARET = 0, SELEND_ANCHOR = 1 };

// A view of a document: one window onto it with its zoom, scroll,
// selection, tool mode and current design cell. All views also form one
// program-wide list (winFirstView).
struct VIEWSTR {
  HWND window;  // design view window; null for views without one
  HWND horizontalRuler;
  HWND verticalRuler;
  HDC dc;       // context of the view window while it is held
  DOCUMENTSTR* document;
  int32_t passive;       // only shows: no scroll ranges, no selection follow-up
  uint16_t optionFlags;  // VIEWF_*
  int8_t toolMode;       // 23 background size and position
  int8_t previousToolMode;
  int32_t caretAllowed;
  int32_t dcHolds;       // reference count of the held context
  int32_t scrollX;       // design coordinates at the window's top-left corner
  int32_t scrollY;
  int32_t scrollState[6];  // scroll limits and positions
  int32_t focus;
  int32_t active;
  int32_t helpTopicCleared;
  OBJECTSTR* currentObject;
  int32_t selectedCount;
  int32_t currentPage;  // current page index
  // Text state: insertion format and the state of the text and design strips.
  int32_t textModeFlag;
  int32_t textValues[5];
  // The tools of the tool permission mask that the current design
  // withholds (viewToolPermission): 0 while it allows every tool, as in
  // every view made.
  uint16_t toolsWithheld;
  int32_t selectionMode;  // 0 none, 1 text, 2 table cells, 3 objects
  // Selection ends: the moving end (caret) first, then the fixed end.
  int32_t caretPara, caretLine, caretOffset;
  int32_t anchorPara, anchorLine, anchorOffset;
  // Current text context: store, table grid and cells, zoom (1200 = 100 %).
  TEXTSTORESTR* editStore;
  void* cellGrid;       // TABLEGRIDSTR of the cell being edited
  int32_t cellRows;     // anchor row and column of the cell selection
  int32_t cellColumns;
  int32_t cellEndRow;   // its moving end
  int32_t cellEndColumn;
  int32_t zoom;
  uint8_t zoomMode;  // 0 fixed percentage, 1 fit the page, 2 fit the first page
  int32_t design;    // current design (row) of the block; -1 none
  int32_t block;     // -1 none
  int32_t side;      // 0 front, 1 back; -1 none
  int32_t field;     // -3 none chosen
  int32_t layout;
  int32_t newObjectLayer;
  int32_t positionLimits[4];
  int32_t labelOffset[2];
  int32_t scrollMargins[4];
  OBJECTSTR* pendingSelection;
  VIEWSTR* nextOfDocument;
  VIEWSTR* next;  // program-wide list
  int32_t designStripValue;
  // Painting. The idle band repaint: its state (0 idle, 2 restart from the
  // top of the window, 3 running), the device y of the next band and the
  // page that band belongs to, and its progress mark: the device pixels it
  // has copied to the window so far.
  int32_t bandState;
  int32_t bandTop;
  int32_t bandPage;
  int64_t bandPixels;
  uint32_t blinkTimer;     // id of the running selection blink timer, 0 none
  int32_t paintSuspended;  // the view paints nothing while set
  // The selection ends in the current store: the caret end and the anchor.
  SELENDSTR selEnds[2];
  // What the selection display has drawn (1 shown), so that it is drawn or
  // removed at most once; and whether the window's size or move loop runs.
  uint8_t selectionShown;
  uint8_t sizeMoveLoop;
};

// The view's tool permission mask: 0xFFFF when the current design allows
// every tool. Its bits enable the strips' design-tool items (0x01 the font
// box, 0x02 the text colour, 0x04 the point size, 0x08 bold, italic and
// underline, 0x10 the vertical alignment, 0x20 the paragraph alignment)
// and the menus' character rows. Without a view every tool is allowed.
inline uint32_t viewToolPermission(const VIEWSTR* view) {
  return view ? 0xFFFFu & ~static_cast<uint32_t>(view->toolsWithheld) : 0xFFFFu;
}
