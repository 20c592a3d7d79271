// The document record: everything that is saved in a design file and what
// the subsystems need at run time, its pools, flags and format tables.
// Members are listed in their fixed order; the subsystems that own each
// group of members extend the record in place. Pointers and handles are
// native; nothing here is written to a file as a block.
#pragma once

#include <cstdint>

#include "gxwin/gdi.h"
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

struct DOCUMENTSTR;
struct VIEWSTR;

// Window-library objects a document holds while it is active; the window
// library gives them their meaning.
struct GXBRUSHOBJ;
struct GXMENUOBJ;
struct GXACCEL;

// Called around the painting of each page: type 1 before the page's
// objects, 0 after them; finish 1 ends a page whose painting was abandoned.
// The hook may replace the context in *dc.
typedef int32_t (*DOCPAGEHOOK)(int32_t type, DOCUMENTSTR* document, VIEWSTR* view, HDC* dc,
                               int32_t page, int32_t active, int32_t finish);
// The document's view hook: (request, view, two values) -> i32.
typedef int32_t (*DOCVIEWHOOK)(int32_t request, VIEWSTR* view, intptr_t value1, intptr_t value2);

// The three pools of a document (DOCUMENTSTR::pools).
enum : int32_t { DOCPOOL_FORMAT = 0, DOCPOOL_MAIN = 1, DOCPOOL_SMALL = 2, DOCPOOL_COUNT = 3 };

// Document flags (DOCUMENTSTR::flags).
enum : uint16_t {
  DOCF_LABEL_A = 0x0001,        // set with DOCF_LABEL by every creator
  DOCF_DEFAULTS = 0x0002,       // set by the new-document defaults; kept in the file
  DOCF_LABEL_B = 0x0004,        // set with DOCF_LABEL by every creator
  DOCF_FULL_LAYOUT_SAVE = 0x0010,
  DOCF_FIELDS_40 = 0x0040,
  DOCF_FIELDS_80 = 0x0080,
  DOCF_FIELDS_100 = 0x0100,
  DOCF_FIELD_NAMES = 0x0200,    // first merge record holds the field names
  DOCF_FIELDS_400 = 0x0400,
  DOCF_FIELDS_800 = 0x0800,
  DOCF_SETTING_UP = 0x2800,     // while a new document's layouts are set up
  DOCF_RELAYOUT = 0x4000,       // the document must be laid out again
  DOCF_LABEL = 0x8000,          // label-design document
};
// Flags of a new document window, a document loaded without a window and a
// document renewed in its window (the last is followed by clearing
// DOCF_SETTING_UP).
enum : uint16_t { DOCF_NEW_WINDOW = 0x8205, DOCF_LOADED = 0x8005, DOCF_RENEWED = 0xA805 };

// State flags (DOCUMENTSTR::state); not meaningful in the file.
enum : uint16_t {
  DOCS_PRINT_MERGE_1 = 0x0001,
  DOCS_PRINT_MERGE_2 = 0x0002,
  DOCS_OWN_IC = 0x0004,      // the information context is the document's own
  DOCS_TEMP_COPY = 0x0020,   // a temporary copy is being saved
  DOCS_BUSY = 0x8000,        // being created, loaded or renewed
};

// Field marks (DOCUMENTSTR::fieldMarks): which kinds of field the document
// shows, set when fields are inserted and evaluated, and three switches the
// field values read. Kept apart from DOCUMENTSTR::flags, whose low bits mean
// other things.
enum : uint16_t {
  DOCM_USER_INFO = 0x0001,     // user-information fields
  DOCM_FILE_NAME = 0x0010,     // file-name fields
  DOCM_PRINT_DATE = 0x0040,    // print date or print time fields
  DOCM_SHOW_CODES = 0x0080,    // switch: fields show their codes, not values
  DOCM_DATE_TIME = 0x0400,     // date or time fields
  DOCM_CURRENT_TIME = 0x0800,  // switch: date and time fields show the time now
  DOCM_REREAD_USER = 0x2000,   // switch: user-information values are read again
};
// Second field marks (DOCUMENTSTR::fieldMarks2).
enum : uint16_t {
  DOCM2_COUNTERS = 0x0001,     // serial-number counter fields
  DOCM2_TEXT_MERGE = 0x0002,   // merge fields in plain-text objects
};

// Document kinds (DOCUMENTSTR::documentKind).
enum : uint16_t { DOCKIND_DEFAULT = 1, DOCKIND_LABEL = 2, DOCKIND_TEMPLATE_PREVIEW = 4 };

// A document: everything that is saved in a design file and what the text
// engine, the canvas, the stock layouts, the playlist and the merge source
// need at run time. Units are design units of 1/1200 inch. Memory comes
// from the document's pools unless a member says otherwise.
struct DOCUMENTSTR {
  // --- file version, pools, format tables ---
  // Body version as read (major 8 for current files), 1 when the body
  // stores UTF-16 text (0: older 8-bit text), and the value of body record
  // 36 of older files (never written back).
  int32_t bodyMajor;
  int32_t bodyMinor;
  int32_t bodyEncoding;
  int32_t bodyRecord36;
  int32_t saveFileType;  // file type chosen in Save As; non-zero: a template type
  int32_t pageSpacing;   // half the gap between pages in the continuous layout
  int32_t firstPageTop;  // top of the first page in that layout
  GXPOOL* pools[DOCPOOL_COUNT];  // format, main and small pool
  HDC infoContext;    // text is measured on it; the document's own with DOCS_OWN_IC
  tagGXSTORAGE* stream;  // the open file, kept open after loading; null when untitled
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

  // --- main flow, pages, views, deferred layout, hooks ---
  TEXTSTORESTR* mainText;  // the story of the pages; owner points back here
  TXTOBJTABLE* textObjects;  // object table behind the text's object elements
  int32_t textScaleNum;      // text scale (1 and 1 in new documents; 0 reads as 1)
  int32_t textScaleDen;
  PAGESTR* pages;          // one record per page of the main flow
  int32_t pageCount;
  VIEWSTR* firstView;      // linked through VIEWSTR::nextOfDocument
  PICTURESTR* pictures;    // head of the picture list
  int32_t secondTextChain;  // the main text store has a second paragraph chain
  int32_t layoutState;     // 0 not queued, 4 queued, 3 and 2 idle layout states
  DOCUMENTSTR* nextQueued;       // program-wide layout queue
  TEXTSTORESTR* waitingStore;    // first store waiting for layout
  TEXTSTORESTR* storeInLayout;   // store being laid out
  LAYOUTSETSTR* layoutSet;       // stock layouts; null until set up
  DOCPAGEHOOK pageHook;
  DOCVIEWHOOK viewHook;
  uint16_t flags;  // DOCF_*
  uint16_t state;  // DOCS_*
  int32_t decimalTab;  // character decimal tabs align on
  int32_t modified;
  char16_t path[261];        // empty when untitled
  char16_t storedPath[261];  // the path body record 31 carries

  // --- merge source and playlist ---
  void* mergeSource;          // the opened merge data source, or null
  // Merge record shown; -1 none. Wider than the 16-bit number the body
  // stores: the reader keeps the stored number unsigned (0 to 65,535) and the
  // writer stores a negative one as 0, so a file's number is written back as
  // it was read.
  int32_t previewRecord;
  // Record whose values merge fields show during a print run; 0 and -1
  // show the field list, -1 also refilling every merge field. Not stored.
  int32_t mergeRecord;
  int16_t mergeOption;        // stored with the merge source
  char16_t* mergeSourceName;  // merge file path or connection text; never null once made
  int32_t sourceMissing;
  int32_t passwordKept;
  int32_t passwordAsked;
  int16_t mergeDriver;        // kind of merge source; 69, 70 and 71 are the ODBC kinds
  uint16_t mergeSettings[3];  // [0] save the password, [1] prompt for it
  uint32_t mergeFlags;
  char16_t** fieldNames;  // not from the pools: freed with gxFreeStringList
  char16_t** fieldTitles;
  // Number of names: 32-bit because the string-list calls that grow the two
  // lists (gxAddStringToList) count in an int32_t.
  int32_t fieldCount;
  // Record selection: 1 prints only the listed records, 0 all but them; the
  // list holds record indexes counted from 0 (document pool).
  uint16_t selectOnlyListed;
  int32_t selectionCount;
  int32_t* selectionList;
  // Playlists.
  char16_t playlistName[261];
  PLAYLISTSTR* playlists;
  int32_t playlistCount;       // rows of the playlist
  int32_t showPlaylistValues;  // objects show playlist values, not field codes
  int32_t playlistKind;        // 1 or 2
  int32_t playlistSelection;

  // --- window, grid, defaults of new objects, current cell ---
  int32_t untitledNumber;  // -1 after the window failed
  int32_t gridStepX;       // 16.16 fixed point
  int32_t gridStepY;
  int32_t gridSnap;
  uint16_t viewFlags;      // 3 when new; bit 0x0002 once a layout set is attached
  uint8_t gridDistance;    // guide snap distance in screen pixels
  uint8_t missingPicturePrompt;  // skip missing pictures without asking
  int32_t printing;        // 1 while sheets are printed
  FILETIME lastExportTime;  // last design image export (body record 39; zero: never)
  GXACCEL* accelerators;
  GXMENUOBJ* documentMenu;
  GXMENUOBJ* windowMenu;
  uint16_t documentKind;   // DOCKIND_*
  int32_t paraStyleShown;  // -1: the first refresh fills the style box
  GXBRUSHOBJ* backgroundBrush;
  // Default text-frame attributes, in the order of the stored record:
  // margins and text insets as four 16-bit values each (packed two to an
  // i32, the first in the low half), the border's four side lines and its
  // word, the fill, eight frame words (fitting flags, navigation number,
  // width limit, minimum width, height limit, minimum height, rotation,
  // paragraph format of new frames) and the frame attribute record.
  int32_t frameMargins[2];
  int32_t frameInsets[2];
  BORDERLINESTR* frameSideLines[4];
  uint16_t frameSideWord;
  SHADESTR* frameShade;
  uint16_t frameWords[8];
  FRAMEATTRSTR* frameAttributes;
  GXBRUSHOBJ* pageFrameBrush;  // one-pixel frame around each page
  int32_t cellPage;            // current design cell
  int32_t cellOriginLessOffset[2];
  int32_t cellOrigin[2];
  int32_t cellExtent[2];
  GXOLECONTAINER* oleContainer;
  uint32_t paperColour;  // 0x00BBGGRR
  int32_t unitRatioDen;  // line widths in dialogs: value * num / den
  int32_t unitRatioNum;
  int32_t counterCount;
  int32_t counterValues[2];
  COUNTERSTR* counters;
  int32_t paintSuppressed;  // views fill their windows with the workspace grey only

  // --- fields ---
  uint16_t fieldMarks;   // DOCM_*
  uint16_t fieldMarks2;  // DOCM2_*
  FILETIME printTime;    // the time print date and print time fields show; zero until first needed
};
