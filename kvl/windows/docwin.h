// The data of a document window. The document and view records are part of
// the model (doc/document.h, doc/view.h).
#pragma once

#include <cstdint>

#include "doc/document.h"
#include "doc/view.h"
#include "win32/wintypes.h"

struct GXPANELDLG;

// The data of a document window (window property "BCDKVWinData").
struct DOCWINSTR {
  LAYOUTSETSTR* layoutSet;
  VIEWSTR* view;
  HWND boardWindow;
  HWND designStripWindow;
  HWND tabHost;  // null until created
  int32_t panelWidth;  // total panel width last laid out
  GXPANELDLG* designPanelData;  // locked panel dialog, null when none
  uint32_t panelFlags;    // bit 2 design options shown, bit 4
  uint32_t displayFlags;  // bits 1, 2, 4
  int32_t cachedBlock;
  int32_t cachedDesign;
  int32_t cachedSide;
  int32_t cachedDesignCount;
  int32_t cachedCounter[2];
  HWND tabWindows[9];
  int32_t toolStateChanged;
  // Kept by the board window (docwindow.cpp): the windows that hold the
  // record, the document it shows and the next record of the program-wide
  // list (newest first).
  int32_t refCount;
  DOCUMENTSTR* document;
  DOCWINSTR* next;
  // The board's window tree (board.cpp, viewframe.cpp, designbar.cpp): the
  // view frame with the design view and its rulers, the block folder's list
  // and buttons, and the design bar.
  HWND viewFrame;
  HWND designView;
  HWND horzRuler;
  HWND vertRuler;
  HWND blockList;          // the block folder's list (control 271)
  HWND optionsButton;      // 693
  HWND captionButton;      // 694
  HWND stockButton;        // 701
  HWND marginsButton;      // 4021
  HWND marginsHelpButton;  // 4022
  HWND designBar;
  int32_t boardHeight;          // client height inside the board margins
  int32_t propertyPanelHeight;  // kept by the design property panel
  uint16_t flags;               // bit 0 left panel shown, bit 1 property panel shown
  RECT sheetFrame;              // the block folder's inner frame
  RECT lastSheetArea;
  int32_t hitRegion;            // region of the last right click
  int32_t layoutHold;           // layout waits for the layout set
  int32_t laidOut;              // the board was laid out once
  int32_t placingPanels;        // the board's layout is making and placing its panels:
                                // a panel that changes width leaves the layout to it
  int32_t panelsStale;          // the left panel's tabs want a refresh
  int32_t panelValues[4];       // last values shown in the design panel, -1 none
  // The tool permission mask and selection count the strips' design-tool
  // buttons last followed (winSyncToolState); toolPairSet 0 before the first.
  uint32_t toolPair[2];
  int32_t toolPairSet;
  // The design property panel below the sheet (windows/proppanel.cpp): its
  // control dialog (null when not built), the panel dialog that takes the
  // focus next (message 1291), the right edge of its widest row and the
  // rectangle it covers in the board's client area.
  GXPANELDLG* propertyPanelDialog;
  GXPANELDLG* focusDialog;
  int32_t propertyPanelWidth;
  RECT propertyPanelRect;
};
