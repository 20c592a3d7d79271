// Whole document files: the writer that puts a document and its layout set
// into a sectioned file, the reader that builds them again, the layouts
// section between the two, the information text and the stand-alone stock
// file. They sit with the document windows because a layout is rebuilt
// through the layout-set builder and its rows belong to the adaptive
// designs; the sections below them (body, embedded stocks, stock records)
// are the document store's.
#pragma once

#include <cstdint>

#include "doc/layoutset.h"
#include "gxmemman/stream.h"
#include "win32/wintypes.h"

struct DOCUMENTSTR;
struct VIEWSTR;
struct CUSTOMSTOCKSTR;

// Limits of what a document file may claim; a count beyond them fails the
// read before anything is allocated for it.
enum : uint32_t {
  DOC_NAME_UNITS = 2048,       // section 18 names from this length on are skipped
  DOC_PART_RECORD = 292,       // a part record of a UTF-16 file
  DOC_SHEET_RECORD = 28,
  DOC_LAYOUT_HEAD = 12,
};

// The load request (filled by the caller, completed by the reader).
struct DOCLOADSTR {
  DOCUMENTSTR* document;
  VIEWSTR* view;
  HWND parent;
  HWND window;
  const GXCHAR* path;
  int32_t layoutsOnly;     // only what describes the layouts; the body is skipped
  int32_t closeAfterLoad;  // do not keep the file open
  int32_t finish;          // set the name state after loading
  int32_t isStockFile;     // out: the file was a stand-alone stock file
  int32_t noBody;          // out: 1 until a body section was read
  int32_t quiet;           // no version message boxes
  uint32_t stockOffsets[LAYOUTSET_MAX_LAYOUTS];  // out: the stock sections, in directory order
  int32_t stockCount;
  GXCHAR stockReference[262];  // "$" and the path, for a stock file
  GXCHAR stockName[261];       // out: the name in section 18 of a stock file
};

// --- writer ---

// Writes the whole document to path: stock sections (one per layout), the
// versioned-block header, the name, the row pictures, the body, the
// layouts, the preview (when given: a packed bitmap of previewSize bytes),
// the embedded stocks and the information text. 1 when the file is complete
// and committed to disk; 0 with the file removed. A file the document still
// reads from (its own file, the file of a picture it keeps) is replaced in
// one step instead (windows/docreplace.h): a failed save leaves it as it
// was, and after a save the document reads from the new file.
int32_t docSaveFile(HWND frame, DOCUMENTSTR* document, LAYOUTSETSTR* layoutSet, const GXCHAR* path,
                    int32_t compound, const void* preview, uint32_t previewSize);
// Writes one stock as a stand-alone stock file. 1, or 0 with the file removed.
int32_t docSaveStockFile(const GXCHAR* path, const CUSTOMSTOCKSTR* stock);
// Embeds the stocks that blocks name by their own reference; 1.
int32_t docEmbedDocumentStocks(LAYOUTSETSTR* layoutSet, int32_t oldFile);
// Fills a stock description from layout n (attributes copied; free it with
// stkFreeCustomStock). 1 or 0.
int32_t docLayoutStock(LAYOUTSETSTR* layoutSet, int32_t n, CUSTOMSTOCKSTR* stock);

// --- layouts section ---

int32_t docWriteLayoutRecord(HWND frame, DOCUMENTSTR* document, LAYOUTSETSTR* layoutSet, int32_t layout,
                             GXFILE stream);
// Reads one layout record and builds layout `layout` through the layout-set
// builder; the layout set (made for layout 0) or null. `end` is the stream
// size: every count is checked against the bytes left.
LAYOUTSETSTR* docReadLayoutRecord(HWND parent, HWND window, LAYOUTSETSTR* layoutSet, int32_t layout,
                                  DOCUMENTSTR* document, VIEWSTR* view, GXFILE stream, const GXCHAR* path,
                                  uint32_t stockOffset, int32_t encoding);
// The field list a block's adaptive design had when the document was saved
// (kinds and names in field order), kept from the layouts section until
// the links are re-mapped. Replaces what was kept for the block. 1 or 0.
int32_t docKeepSavedFields(LAYOUTSETSTR* layoutSet, int32_t layout, int32_t block, const int32_t* kinds,
                           const GXCHAR* const* names, int32_t count);
// After all sections: the field links of every design object of a block
// with an adaptive design follow their fields from the saved list (or the
// design's ".dsf" list) to the design's current list, matched by kind and
// name without regard to case; links to fields that are gone are cleared.
// The saved lists are dropped. layout -1 means every layout.
void docRemapFieldLinks(LAYOUTSETSTR* layoutSet, int32_t layout, DOCUMENTSTR* document);
// After all sections: the rows' choices. The indexes as read go to the
// row's generated and proposed sets; rows of a block with an adaptive
// design choose its layout by the saved name (or the companion's name of
// the saved index; else layout 0), then accent, font, point size and colour
// by saved name (else the index as read when in range, else 0). Rows
// without a design get all five indexes 0. layout -1 means every layout.
void docResolveRowChoices(LAYOUTSETSTR* layoutSet, int32_t layout, DOCUMENTSTR* document);
// Files before version 8 kept one page per design: every design gets a
// front and a back page (objects of page d move to page 2d). 1 or 0.
int32_t docUpgradeToTwoSides(LAYOUTSETSTR* layoutSet);

// --- reader ---

// Opens a document or a stand-alone stock file (a new untitled document on
// that stock). 1 or 0; on failure the caller frees the half-built document.
int32_t docOpenFile(DOCLOADSTR* request);
// Lays out every object of the document's pages as an opening does
// (layLayOutDocument, LAY_OPEN): each frame placed in its frame and its
// text laid out, each table laid out row by row (group members inside
// their groups).
void winPlacePageObjects(DOCUMENTSTR* document, VIEWSTR* view);
// Reads a document file's sections in directory order. 1 or 0.
int32_t docLoadFile(DOCLOADSTR* request);

// --- information text ---

// Writes section 27 (the program and the merge source with its fields, as
// compressed XML) at the stream's position; the bytes written, 0 on failure.
// No user name or password of a merge source is written anywhere.
uint32_t docWriteInfoXml(GXFILE stream, LAYOUTSETSTR* layoutSet);
// The merge source text as the information text shows it: the values of
// UID= and PWD= are left out. A new global-pool string (vmFree), null for
// null or on failure.
GXCHAR* docStripCredentials(const GXCHAR* source);
