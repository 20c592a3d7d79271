// The records of a document and its windows: the document, a view of it and
// the document window's data. Members are listed in their fixed order; the
// subsystems that own each group of members extend the records in place.
// Pointers and handles are native; nothing here is written to a file as a
// block.
#pragma once

#include <cstdint>

#include "win32/wintypes.h"

struct GXPOOL;
struct LAYOUTSETSTR;
struct PAGESTR;
struct OBJECTSTR;
struct TEXTSTORESTR;
struct TXTOBJTABLE;
struct PICTURESTR;
struct PLAYLISTSTR;
struct COUNTERSTR;
struct FRAMEATTRSTR;
struct SHADESTR;
struct BORDERLINESTR;
struct GXGENDIALOGSTR;
struct tagGXSTORAGE;
struct GXOLECONTAINER;
struct DOCFONTSTR;
struct CHARFMTSTR;
struct PARAFMTSTR;
struct CHARSTYLESTR;
struct PARASTYLESTR;
struct PAGEFMTSTR;
struct SECTIONFMTSTR;
struct TABLISTSTR;
struct BULLETSTR;
struct BORDERSTR;
struct CELLBORDERSTR;
struct GXCOLORTAB;

// A format table: its entries (an array of the document's first pool) and
// their count.
template <typename T>
struct DOCTABLE {
  T* entries;
  int32_t count;
};

// A document: its pools, body version, flags, file, format tables, text,
// pages and objects, merge source, playlists, grid, defaults and layouts.
struct DOCUMENTSTR {
  // Body version (major, minor, encoding) and the value of body record 36:
  // the first four 32-bit values.
  int32_t bodyMajor;
  int32_t bodyMinor;
  int32_t bodyEncoding;
  int32_t bodyRecord36;
  GXPOOL* pools[3];  // the first serves all body allocations
  uint32_t flags;    // 0x400, 0x800, 0x2000, 0x4000 reformat needed, 0x8000, template 0x8006, 0x20, 0x100, 0x200
  uint16_t state;    // bit 15 loading, bit 2, bit 0x20
  int32_t modified;
  char16_t path[261];
  int32_t untitledNumber;
  tagGXSTORAGE* stream;  // the open document stream
  GXOLECONTAINER* oleContainer;
  int32_t textEncoding;
  // The twelve format tables.
  DOCTABLE<DOCFONTSTR> fonts;
  DOCTABLE<CHARFMTSTR> charFormats;
  DOCTABLE<PARAFMTSTR> paraFormats;
  DOCTABLE<CHARSTYLESTR> charStyles;
  DOCTABLE<PARASTYLESTR> paraStyles;
  DOCTABLE<PAGEFMTSTR> pageFormats;
  DOCTABLE<SECTIONFMTSTR> sectionFormats;
  DOCTABLE<TABLISTSTR> tabLists;
  DOCTABLE<BULLETSTR> bullets;
  DOCTABLE<BORDERSTR> paraBorders;
  DOCTABLE<CELLBORDERSTR> cellBorders;
  DOCTABLE<GXCOLORTAB> colours;
  TEXTSTORESTR* mainText;
  TXTOBJTABLE* textObjects;  // object table behind the text's object elements
  int32_t textScaleNum;      // text scale (1 and 1 in new documents; 0 reads as 1)
  int32_t textScaleDen;
  PAGESTR* pages;
  int32_t pageCount;
  OBJECTSTR** pageObjects;  // the pages' object lists
  PICTURESTR* pictures;     // head of the picture list
  int32_t secondTextChain;
  // Merge source: its text (ODBC: connection string, 0, statement, 0; file
  // drivers: the path) and driver code.
  char16_t* mergeSourceName;
  int32_t mergeDriver;
  uint16_t mergeSettings[3];  // [0] save the password, [1] prompt for it
  uint32_t mergeFlags;
  char16_t** fieldNames;
  char16_t** fieldTitles;
  int32_t fieldCount;
  int32_t previewRecord;
  // Record selection: 1 prints only the listed records, 0 all but them; the
  // list holds record indexes counted from 0 (document pool).
  uint16_t selectOnlyListed;
  int32_t selectionCount;
  int32_t* selectionList;
  // Playlists.
  char16_t playlistName[261];
  int32_t playlistKind;
  int32_t playlistSelection;
  PLAYLISTSTR* playlists;
  int32_t playlistCount;
  int32_t showPlaylistValues;
  // Grid: steps in 16.16 design units.
  int32_t gridStepX;
  int32_t gridStepY;
  int32_t gridSnap;
  uint16_t gridFlags;
  uint8_t gridDistance;
  uint8_t missingPicturePrompt;
  // Default text-frame attributes.
  int32_t frameDefaultsA[2];
  int32_t frameDefaultsB[2];
  BORDERLINESTR* frameSideLines[4];
  uint16_t frameSideWord;
  SHADESTR* frameShade;
  uint16_t frameWords[8];  // the eighth is a paragraph format index
  FRAMEATTRSTR* frameAttributes;
  FILETIME fieldTime;
  COUNTERSTR* counters;
  int32_t counterCount;
  LAYOUTSETSTR* layoutSet;
  int32_t pageWidthDefault;
  int32_t pageHeightDefault;
};

// A view of a document.
struct VIEWSTR {
  HWND window;
  DOCUMENTSTR* document;
  int32_t windowMode;  // 2 = design mode
  int32_t layout;
  int32_t block;
  int32_t design;
  int32_t side;
  int32_t toolMode;  // 23 size and position; 1-4 text modes
  int32_t textModeFlag;
  // Selection anchor and caret: paragraph, line, offset.
  int32_t anchorPara, anchorLine, anchorOffset;
  int32_t caretPara, caretLine, caretOffset;
  int32_t selectionMode;  // 1 text range, 2 cells, 3
  TEXTSTORESTR* editStore;
  OBJECTSTR* currentObject;
  int32_t currentList;  // page index
  int32_t selectedCount;
  int32_t textValues[5];
  // Cell selection.
  void* cellGrid;
  int32_t cellRows;
  int32_t cellColumns;
  uint32_t rulerBits;  // 0x30
};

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
};
