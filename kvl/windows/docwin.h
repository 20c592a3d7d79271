// The data of a document window. The document and view records are part of
// the model (doc/document.h, doc/view.h).
#pragma once

#include <cstdint>

#include "doc/document.h"
#include "doc/view.h"
#include "win32/wintypes.h"

// The data of a document window (window property "BCDKVWinData").
struct DOCWINSTR {
  LAYOUTSETSTR* layoutSet;
  VIEWSTR* view;
  HWND boardWindow;
  HWND designStripWindow;
  HWND tabHost;  // null until created
  int32_t panelWidth;  // total panel width last laid out
  GXGENDIALOGSTR* designPanelData;  // locked dialog, null when none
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
};
