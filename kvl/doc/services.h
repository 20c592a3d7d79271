// Services on the model's records that a lower subsystem needs from the
// subsystem that owns them above it. Each is declared here, once, and
// defined by its owner (named at each group); the program links every
// subsystem, so a call reaches its owner without the caller including a
// header above its own layer. docs/architecture.md lists these calls; the
// list is meant to shrink, never to grow without a reason written there.
#pragma once

#include <cstdint>

#include "gxmemman/gxbase.h"
#include "gxwin/gdi.h"
#include "win32/wintypes.h"

struct DOCUMENTSTR;
struct PARAGRAPHSTR;
struct PAGESTR;
struct DOCFONTSTR;
struct OBJECTSTR;
struct LAYOUTSETSTR;
struct LABELSTOCKSTR;
struct PRINTJOBSTR;
struct LABELSTOCKFILESTR;
struct MFDESIGNSTR;
struct VIEWSTR;
struct TEXTSTORESTR;

// Document store (store/pararecords.cpp).
// A new paragraph of n units (a zeroed text buffer of n + 1 units) with
// room for m line records, from the document pool; change marks 0xB800.
// Null, with nothing left over, on failure.
PARAGRAPHSTR* docNewParagraph(DOCUMENTSTR* document, uint32_t units, uint32_t runs);
// Frees a paragraph with what it owns; frees a chain from first to its end.
void docFreeParagraph(DOCUMENTSTR* document, PARAGRAPHSTR* paragraph, int32_t flag);
void docFreeParagraphChain(DOCUMENTSTR* document, PARAGRAPHSTR* first);

// Document store (store/docprobe.cpp).
// True when the file at path is a sectioned file that holds a stock section
// (19) and neither a body (11) nor a layouts section (12). Gives the stock section's offset (0 when there is none; the last one found
// wins) and, when name is given (261 units), the name stored in section 18
// (cleared first).
BOOL docProbeStockFile(const GXCHAR* path, uint32_t* stockOffset, GXCHAR* name);

// Printing (printing/measuring.cpp).
// The process-wide measuring context: the device-less information context of
// 1200 units per inch (made at first use). Null when it cannot be made.
HDC prnMeasuringContext();
// The installed font list (built once with the measuring context): one entry per face with its kind in bits 0-2 of the
// flag byte and its character set in the kind byte, sorted by name without
// regard to case.
const DOCFONTSTR* prnInstalledFonts(int32_t* count);

// Document windows (windows/winfonts.cpp, windows/docrec.cpp).
// The installed font of exactly that face name (case-sensitive), or null.
const DOCFONTSTR* winFindFont(GXCSTR face);
// The master-page record that applies to a page: mode 0 gives null while
// the records do not exist, a non-zero mode creates them first, a negative
// mode selects the opposite side of facing pages.
PAGESTR* winGetPageRecord(DOCUMENTSTR* document, int32_t page, int32_t mode);

// Canvas (canvas/objects.cpp), for the re-layout of design objects
// (stocks).
// Takes the object out of its list; its page index becomes -1. 1.
int32_t objUnlinkFromPage(DOCUMENTSTR* document, OBJECTSTR* object);
// Frees the type's parts and the record. The object must be out of every
// list. 1, or 0 when a part could not be released (the record then stays).
int32_t objFree(DOCUMENTSTR* document, OBJECTSTR* object);
// Lays the object out again after a change (moving it to `page` when that
// is >= 0 and differs). 1 or 0.
int32_t objRelayout(DOCUMENTSTR* document, OBJECTSTR* object, int32_t page, int32_t full,
                    int32_t reflow, int32_t fitGroup, int32_t redraw);

// Adaptive designs (designs/placeholders.cpp until label outlines land),
// for wrapping: puts the outline object of the label's shape into the
// layout state's fourth wrap list for a text frame store, or clears it.
void mfLabelShapeOutline(DOCUMENTSTR* document, VIEWSTR* view, TEXTSTORESTR* store);

// Adaptive designs (designs/rows.cpp), for the re-layout (stocks).
// Adds count pages to the document's main flow (page records from pool 0,
// the main text's layout table with them). 1 or 0.
int32_t mfAddPages(DOCUMENTSTR* document, int32_t count);

// Printing (printing/jobstock_pending.cpp), for the label geometry of a
// print job (stocks).
// The job's own stock (a loaded record, owned by the job) and the table that
// maps each of the layout's 25 blocks to a part of it (1-based, 0 = none);
// null when the job prints onto the layout's stock.
// `file` (may be null) receives the stock file record it was read from.
const int32_t* prnLabelOrderTable(PRINTJOBSTR* job, LABELSTOCKSTR** record, int32_t* appearance,
                                  LABELSTOCKFILESTR** file = nullptr);
// The layout set and layout the job prints; null without one.
LAYOUTSETSTR* prnJobLayoutSet(PRINTJOBSTR* job, int32_t* layout);

// Printing (printing/stockattr.cpp), for the block attributes (stocks).
// A copy (free with vmFree) of the named attribute of the stock a reference
// names, a copy of the default when the stock has no such attribute; null
// when the reference does not resolve or the stock does not load.
GXCHAR* prnStockRefAttribute(LAYOUTSETSTR* set, const GXCHAR* reference, const GXCHAR* name, const GXCHAR* def);

// Document store (store/designfiles_pending.cpp), for the block matching
// (stocks) and the adaptive designs: the kind number of an adaptive design,
// and the document that holds its template objects (null when none).
int32_t docDesignKind(MFDESIGNSTR* design);
DOCUMENTSTR* docDesignTemplate(MFDESIGNSTR* design);
// Canvas (canvas/objinline.cpp).
// The object an inline object element (six units) names, or null.
OBJECTSTR* objInlineObject(const DOCUMENTSTR* document, const GXCHAR* element);
// The extent the object of an inline element takes in a line: width,
// height and placement kind. Returns the object's type (OBJ_TABLE for a
// table row), 0 when the element names no object.
int32_t objInlineExtent(DOCUMENTSTR* document, const GXCHAR* element, int32_t* width,
                        int32_t* height, int32_t* kind);

// Playlists and merge (data/fieldvalues_pending.cpp until the field
// subsystem lands), for the line breaker. Each writes the current display
// text of a field element (code points at its first unit, 3) into the
// element's data area, terminated by 0, ORs 0x6000 into the line flags and
// returns the text to lay out; null on failure. Kinds 0 and 12 may grow the
// element, moving the paragraph's text buffer.
GXCHAR* mrgIndexedFieldValue(DOCUMENTSTR* document, TEXTSTORESTR* store, PARAGRAPHSTR* paragraph,
                             GXCHAR* code, int32_t* ascent, uint16_t* lineFlags);
GXCHAR* mrgPageFieldValue(TEXTSTORESTR* store, GXCHAR* code, uint16_t* lineFlags);
GXCHAR* mrgDateTimeFieldValue(TEXTSTORESTR* store, GXCHAR* code, uint16_t* lineFlags);
GXCHAR* mrgMergeFieldValue(TEXTSTORESTR* store, GXCHAR* code, uint16_t* lineFlags);
GXCHAR* mrgNumberFieldValue(TEXTSTORESTR* store, GXCHAR* code, uint16_t* lineFlags);
GXCHAR* mrgFileNameFieldValue(TEXTSTORESTR* store, GXCHAR* code, uint16_t* lineFlags);
GXCHAR* mrgUserInfoFieldValue(TEXTSTORESTR* store, GXCHAR* code, int32_t* ascent, uint16_t* lineFlags);

// Document windows (windows/docpending.cpp until the design shell lands),
// for the announcement of new pages: the page number in the status strip,
// and the view's scroll ranges recomputed.
void winSetPageStatus(DOCUMENTSTR* document, int32_t page, int32_t value, int32_t update);
void viewUpdateScrollRanges(VIEWSTR* view);

// Document windows (windows/viewidle.cpp): the idle procedure of the design
// views, installed with gxSetIdleProc while documents wait for idle layout.
void winIdleProc();

// Canvas (canvas/objservices.cpp until pictures and text effects land),
// for re-formatting objects whose content shows field values: a picture
// driven by merge data is loaded again (1 when it is such a picture); an
// object's text with its field codes replaced by their values (display 0)
// or display codes (display 1), the same pointer when the text holds no
// field, a new block the caller frees, or null on failure.
int32_t objUpdateMergePicture(VIEWSTR* view, OBJECTSTR* picture);
GXCHAR* objExpandFields(DOCUMENTSTR* document, OBJECTSTR* object, const GXCHAR* text, int32_t display);

// Canvas (canvas/viewpaint.cpp): where a
// layout entry lies against the visible part of a view: 0 the entry has no
// page (or there is no view), 1 above, 2 visible, 3 below.
int32_t viewPageVisibility(TEXTSTORESTR* store, VIEWSTR* view, int32_t entry);
// Application frame (frame/appcfg.cpp): the main settings section, where
// the canvas reads "ShowWrap".
extern const char16_t appSettingsKey[];

// Canvas (canvas/viewpaint.cpp): one step of a view's idle band repaint
// (VIEWSTR::bandState 2 or 3), run by the idle layout once the visible part
// of the document is laid out.
int32_t viewBandRepaint(DOCUMENTSTR* document, VIEWSTR* view);
