// Services on the model's records that a lower subsystem needs from the
// subsystem that owns them above it. Each is declared here, once.
// docs/architecture.md lists these calls; the list is meant to shrink, never
// to grow without a reason written there.
//
// Two kinds:
// - Services of the store and the engines are defined by their owner under
//   the name declared here; an engine below the owner calls them through the
//   owner's table (doc/canvasservices.h, textservices.h, storeservices.h).
// - Services of the subsystems above the store (document windows, printing,
//   adaptive designs, application frame) are seams: the name declared here
//   calls through the table docServices, which each owner fills at start-up
//   (winInstallDocServices, prnInstallDocServices, mfInstallDocServices,
//   appInstallDocServices).
//   Every program that links the whole designer (kvlcore) runs them before
//   main (kvl/services.cpp). A tool that links only the store and what lies
//   below leaves the table empty, and each call gives its quiet answer:
//   null, 0 or nothing done, answers its callers already handle.
#pragma once

#include <cstdint>

#include "gxmemman/gxbase.h"
#include "doc/editservices.h"
#include "gxwin/gdi.h"
#include "win32/wintypes.h"

struct DOCUMENTSTR;
struct PARAGRAPHSTR;
struct PAGESTR;
struct DOCFONTSTR;
struct OBJECTSTR;
struct LAYOUTSETSTR;
struct BLOCKSTR;
struct LABELDESIGNSTR;
struct GXHLIST;
struct LABELSTOCKSTR;
struct PRINTJOBSTR;
struct LABELSTOCKFILESTR;
struct MFDESIGNSTR;
struct VIEWSTR;
struct TEXTSTORESTR;
struct SHADESTR;
struct CELLBORDERSTR;
struct BORDERLINESTR;
struct GXPICSTR;
struct GXPOOL;
struct GXGENDIALOGSTR;
struct CUSTOMSTOCKSTR;
struct SHEETLAYOUTSTR;
struct LABELPARTSTR;

// Model records (doc/paragraphs.cpp; a paragraph is freed by the text
// engine, text/paragraphs.cpp).
// A new paragraph of n units (a zeroed text buffer of n + 1 units) with
// room for m line records, from the document pool; change marks 0xB800.
// Null, with nothing left over, on failure.
PARAGRAPHSTR* docNewParagraph(DOCUMENTSTR* document, uint32_t units, uint32_t runs);
// Frees a paragraph with what it owns; frees a chain from first to its end.
void docFreeParagraph(DOCUMENTSTR* document, PARAGRAPHSTR* paragraph, int32_t flag);
void docFreeParagraphChain(DOCUMENTSTR* document, PARAGRAPHSTR* first);
// Sets a paragraph's text length (doc/paragraphs.cpp has the buffer
// rules); the text may move. 0 on failure, the paragraph unchanged.
int32_t docSetParaLength(PARAGRAPHSTR* paragraph, uint32_t length);
// Units the paragraph's text buffer holds (terminator included).
uint32_t docParaCapacity(const PARAGRAPHSTR* paragraph);

// The playlist display switch and the undo steps of the editing primitives
// (plShowPlaylistFields, docBeginTextUndo, docUndoNoteCaret,
// docUndoSavePrevPara, docUndoSaveNextPara, docReleaseInlineObjects): seams
// of the editing layer, doc/editservices.h.
struct PLEDITSTR;

// Text engine (text/fmttables.cpp), for the editing primitives (text):
// a paragraph format interned (its index, -1 on failure).
struct UNDOSTR;
struct PARAFMTSTR;
struct CHARFMTSTR;
int32_t docInternParaFormat(DOCUMENTSTR* document, const PARAFMTSTR* record, int32_t hint);

// Text engine (text/sectionfmt.cpp), for joining paragraphs (text): the
// section format a paragraph started is released.
void rulerReleaseSectionFmt(DOCUMENTSTR* document, int32_t index);

// Format and insert dialogs (dialogs/counterdlg.cpp), for the editing
// primitives: asked before an edit removes a serial-number field; 1 the
// edit may go on.
int32_t dlgCheckSerialNumberEdit(VIEWSTR* view);

// Document store (store/docprobe.cpp).
// True when the file at path is a sectioned file that holds a stock section
// (19) and neither a body (11) nor a layouts section (12). Gives the stock section's offset (0 when there is none; the last one found
// wins) and, when name is given (261 units), the name stored in section 18
// (cleared first).
BOOL docProbeStockFile(const GXCHAR* path, uint32_t* stockOffset, GXCHAR* name);

// docClearUndoOfDocument (every undo record of a document removed): a
// seam of the editing layer, doc/editservices.h.
// Undo (edit/undo.cpp), for the document windows (a view that closes while
// its document stays open): removes every undo record made in the view.
void docClearUndoOfView(VIEWSTR* view);

// Canvas (canvas/viewpaint.cpp), for the board renderer (stocks): the
// rectangle of a page (an entry of the store's layout), for the board's
// paper on screen.
void viewGetLayoutEntryRect(TEXTSTORESTR* store, int32_t entry, RECT* rect);

// Canvas (canvas/objects.cpp), for the re-layout of design objects
// (stocks) and of tables (text).
// Takes the object out of its list; its page index becomes -1. 1.
int32_t objUnlinkFromPage(DOCUMENTSTR* document, OBJECTSTR* object);
// Frees the type's parts and the record. The object must be out of every
// list. 1, or 0 when a part could not be released (the record then stays).
int32_t objFree(DOCUMENTSTR* document, OBJECTSTR* object);
// Lays the object out again after a change (moving it to `page` when that
// is >= 0 and differs). 1 or 0.
int32_t objRelayout(DOCUMENTSTR* document, OBJECTSTR* object, int32_t page, int32_t full,
                    int32_t reflow, int32_t fitGroup, int32_t redraw);

// Model (doc/designkind.cpp), for the block matching (stocks) and the
// adaptive designs: the kind number of an adaptive design (its
// catalogue category value), and the document that holds its template
// objects (null when none).
int32_t docDesignKind(MFDESIGNSTR* design);
DOCUMENTSTR* docDesignTemplate(MFDESIGNSTR* design);
// For the adaptive-design catalogue (stocks): reads only the catalogue
// entry of a design file: its name (category, a backslash, the name), type
// and its preference (store/designfiles.h).
int32_t docPeekDesignFile(const GXCHAR* path, GXPOOL* pool, GXCHAR** name, int32_t* category,
                          int32_t* percentage, MFDESIGNSTR* design);
// Document store (store/embedrecords.cpp), for the stock selection dialog
// (stocks), which offers the document's own stocks besides the catalogue's:
// the stocks of the layout set listed among the document's own (the listing
// flag set, in array order) as a tree: a top item "- Templates" (string
// 1845), under it "- Custom Templates (Document)" (string 1839), and under
// that one item per stock named after its first part, whose data is the
// stock's entry. Each listed entry's catalogue head is cleared and given
// kind 7, so the chooser handles it like a catalogue entry. Null when no
// stock is listed or memory runs out; the caller frees the tree with
// gxFreeHList.
GXHLIST* docListEmbeddedStocks(LAYOUTSETSTR* layoutSet);

// Text engine (text/objtable.cpp).
// The object an inline object element (six units) names, or null.
OBJECTSTR* objInlineObject(const DOCUMENTSTR* document, const GXCHAR* element);
// Text engine (text/objtable.cpp): the handle an object element stores for an
// object (registered when new; 0 when memory is exhausted), and a handle
// given up when its object is freed.
uint32_t txtRegisterObject(DOCUMENTSTR* document, OBJECTSTR* object);
void txtForgetObject(DOCUMENTSTR* document, uint32_t handle);
// The extent the object of an inline element takes in a line: width,
// height and placement kind. Returns the object's type (OBJ_TABLE for a
// table row), 0 when the element names no object.
int32_t objInlineExtent(DOCUMENTSTR* document, const GXCHAR* element, int32_t* width,
                        int32_t* height, int32_t* kind);

// Puts thousands separators into the integer part of a number text in
// place, cut to size units with its terminator (data/datetexts.cpp; the
// statistics dialog shows its counts grouped).
void mrgGroupDigits(GXCHAR* text, int32_t size);

// Playlists and merge (data/fields.cpp; the merge kinds in
// data/fieldvalues_pending.cpp until merge fields land), for the line
// breaker. Kind 3 is the serial-number counter (mrgCounterFieldValue). Each writes the current display
// text of a field element (code points at its first unit, 3) into the
// element's data area, terminated by 0, ORs 0x6000 into the line flags and
// returns the text to lay out; null on failure. Kinds 0 and 12 may grow the
// element, moving the paragraph's text buffer. `emptyLine` is the line
// breaker's empty-line flag: a merge field marked for it (or user
// information) whose value is empty returns the position after the element
// and the white space behind it, and when that is the end of the paragraph
// sets the flag, so that a line of nothing but empty fields is dropped. A
// null flag keeps the line.
GXCHAR* mrgIndexedFieldValue(DOCUMENTSTR* document, TEXTSTORESTR* store, PARAGRAPHSTR* paragraph,
                             GXCHAR* code, int32_t* emptyLine, uint16_t* lineFlags);
GXCHAR* mrgPageFieldValue(TEXTSTORESTR* store, GXCHAR* code, uint16_t* lineFlags);
GXCHAR* mrgDateTimeFieldValue(TEXTSTORESTR* store, GXCHAR* code, uint16_t* lineFlags);
GXCHAR* mrgCounterFieldValue(TEXTSTORESTR* store, GXCHAR* code, uint16_t* lineFlags);
GXCHAR* mrgNumberFieldValue(TEXTSTORESTR* store, GXCHAR* code, uint16_t* lineFlags);
GXCHAR* mrgFileNameFieldValue(TEXTSTORESTR* store, GXCHAR* code, uint16_t* lineFlags);
GXCHAR* mrgUserInfoFieldValue(TEXTSTORESTR* store, PARAGRAPHSTR* paragraph, GXCHAR* code, int32_t* emptyLine,
                              uint16_t* lineFlags);

// Canvas, for re-formatting objects whose content shows field values: a
// picture driven by merge data is loaded again (1 when it is such a
// picture; canvas/objservices.cpp until pictures land); an object's text
// with its field codes replaced by their values (display 0) or display
// codes (display 1), always a new block the caller frees (a copy when the
// text holds no field), or null on failure (canvas/effect.cpp).
int32_t objUpdateMergePicture(VIEWSTR* view, OBJECTSTR* picture);
GXCHAR* objExpandFields(DOCUMENTSTR* document, OBJECTSTR* object, const GXCHAR* text, int32_t display);

// Canvas (canvas/viewpaint.cpp): where a
// layout entry lies against the visible part of a view: 0 the entry has no
// page (or there is no view), 1 above, 2 visible, 3 below.
int32_t viewPageVisibility(TEXTSTORESTR* store, VIEWSTR* view, int32_t entry);
// The designer's main settings section: the frame (frame/appcfg.cpp) keeps
// its options there and the canvas reads "ShowWrap". A constant of the
// model, so that the canvas needs no frame.
inline constexpr char16_t appSettingsKey[] = u"BCPlumerix";

// Canvas (canvas/viewscroll.cpp): scrolling a design view, for the caret
// brought into view and Page Up and Page Down (declared with their comments
// in canvas/viewscroll.h).
enum : int32_t {
  VIEWSB_LINE_UP = 0,
  VIEWSB_LINE_DOWN = 1,
  VIEWSB_PAGE_UP = 2,
  VIEWSB_PAGE_DOWN = 3,
  VIEWSB_RELATIVE = 9,
};
int32_t viewClientHeightUnits(const VIEWSTR* view);
int32_t viewVScroll(VIEWSTR* view, int32_t code, int32_t value, int32_t layoutFirst);
int32_t viewHScroll(DOCUMENTSTR* document, VIEWSTR* view, int32_t code, int32_t value);
int32_t viewScrollRectIntoView(TEXTSTORESTR* store, VIEWSTR* view, int32_t entry, int32_t x, int32_t y,
                               int32_t width, int32_t height, int32_t maxHeight, int32_t mode, int32_t flags);

// Canvas (canvas/viewpaint.cpp): one step of a view's idle band repaint
// (VIEWSTR::bandState 2 or 3), run by the idle layout once the visible part
// of the document is laid out.
int32_t viewBandRepaint(DOCUMENTSTR* document, VIEWSTR* view);

// Canvas (canvas/objtrack.cpp): draws the exclusive-or feedback of the
// mouse drag running in the view once more (drawn twice it is gone): the
// scrolling of a drag that leaves the window takes it away before each
// scroll step and shows it again after it.
void viewRedrawTrackFeedback(VIEWSTR* view);

// ---------------------------------------------------------------------------
// Seams into the subsystems above the store.
struct GXCURSORSTR;
struct DOCSERVICES {
  // Printing (printing/measuring.cpp).
  HDC (*measuringContext)();
  const DOCFONTSTR* (*installedFonts)(int32_t* count);
  // Printing (printing/jobstock.cpp, printing/stockattr.cpp).
  const int32_t* (*labelOrderTable)(PRINTJOBSTR* job, LABELSTOCKSTR** record, int32_t* appearance,
                                    LABELSTOCKFILESTR** file);
  LAYOUTSETSTR* (*jobLayoutSet)(PRINTJOBSTR* job, int32_t* layout);
  GXCHAR* (*stockRefAttribute)(LAYOUTSETSTR* set, const GXCHAR* reference, const GXCHAR* name, const GXCHAR* def);
  // Printing (printing/measuring.cpp): the feed of a sheet on the printer.
  int32_t (*sheetOrientation)(int32_t landscape, int32_t width, int32_t height);
  // Document windows (windows/winfonts.cpp, windows/docpages.cpp,
  // windows/docpending.cpp, windows/viewidle.cpp).
  const DOCFONTSTR* (*findFont)(GXCSTR face);
  PAGESTR* (*getPageRecord)(DOCUMENTSTR* document, int32_t page, int32_t mode);
  void (*setPageStatus)(DOCUMENTSTR* document, int32_t page, int32_t value, int32_t update);
  void (*updateScrollRanges)(VIEWSTR* view);
  void (*idleProc)();
  // Document windows (windows/viewstatus.cpp).
  int32_t (*setStatusText)(const char16_t* text);
  int32_t (*setStatusTextId)(uint32_t id);
  const char16_t* (*statusText)();
  int32_t (*deviceToLogical)(TEXTSTORESTR* store, VIEWSTR* view, int32_t page, int32_t* x, int32_t* y);
  // Document windows (windows/layoutpending.cpp until the margin buttons
  // land).
  void (*refreshMarginButtons)();
  // The custom stock editor and wizard: an edited stock installed in a
  // layout (designs/stockapply.cpp), a stock written as a one-stock file
  // (windows/docsave.cpp) and a test sheet of a sheet layout printed
  // (printing: printer calibration).
  int32_t (*installEditedStock)(VIEWSTR* view, LAYOUTSETSTR* set, const GXCHAR* reference, const GXCHAR* name,
                                int32_t layout);
  // Adaptive designs (designs/stockapply.cpp): the stock a print was made
  // on applied to the layout (printing: the Print dialog).
  int32_t (*applyStockToLayout)(VIEWSTR* view, LAYOUTSETSTR* set, const GXCHAR* reference, const GXCHAR* name,
                                int32_t block, int32_t layout);
  int32_t (*saveStockFile)(const GXCHAR* path, const CUSTOMSTOCKSTR* stock);
  int32_t (*printTestSheet)(HWND owner, const SHEETLAYOUTSTR* sheet, const LABELPARTSTR* items, int32_t stride);
  void (*refreshBlocks)(VIEWSTR* view, int32_t layout);
  // Document windows (windows/docservices.cpp): the design-panel refresh
  // flag of a view's window, and the block list of a set's window.
  int32_t (*markPanelDirty)(VIEWSTR* view);
  LRESULT (*blockListMessage)(LAYOUTSETSTR* set, uint32_t message, WPARAM wParam, LPARAM lParam);
  // Document windows (windows/proppanel.cpp).
  void (*panelCloseLists)(LAYOUTSETSTR* set);
  void (*panelFill)(VIEWSTR* view, int32_t full, int32_t update);
  int32_t (*panelLayoutSelection)(LAYOUTSETSTR* set, LRESULT* answer);
  // Application frame (frame/appcfg.cpp): the background dialog's "apply
  // at once" switch, read (value < 0) or set and saved with the settings.
  int32_t (*backgroundAutoApply)(int32_t value);
  // Adaptive designs (designs/rows.cpp, designs/placeholders.cpp,
  // designs/editable.cpp).
  int32_t (*addPages)(DOCUMENTSTR* document, int32_t count);
  void (*labelShapeOutline)(DOCUMENTSTR* document, VIEWSTR* view, TEXTSTORESTR* store);
  OBJECTSTR* (*newOutline)(GXPOOL* pool, OBJECTSTR* previous, const RECT* rect, int32_t disc, int32_t inset,
                           const POINT* points, int32_t count, int32_t margin);
  int32_t (*objectEditable)(VIEWSTR* view, DOCUMENTSTR* document, const OBJECTSTR* object);
  int32_t (*objectMayMove)(DOCUMENTSTR* document, const OBJECTSTR* object);
  // Adaptive designs (designs/cellobjects.cpp).
  int32_t (*objectInCell)(VIEWSTR* view, DOCUMENTSTR* document, const OBJECTSTR* object, uint32_t paintFlags);
  int32_t (*followObjectCell)(VIEWSTR* view, TEXTSTORESTR* store);
  int32_t (*syncCellOnSelect)(VIEWSTR* view, int32_t skip);
  // Adaptive designs (designs/boardview.cpp): a view window's scroll bars.
  void (*setScrollRange)(DOCUMENTSTR* document, HWND window, int32_t bar, int32_t minimum, int32_t maximum,
                         int32_t page, int32_t redraw);
  void (*setScrollPos)(DOCUMENTSTR* document, HWND window, int32_t bar, int32_t position, int32_t redraw);
  // Adaptive designs (designs/drawdesign.cpp).
  int32_t (*objectDrawsAlike)(DOCUMENTSTR* document, OBJECTSTR* object, int32_t wrapMoves);
  int32_t (*objectOutlineAlike)(DOCUMENTSTR* document, OBJECTSTR* object);
  // Adaptive designs (designs/editnote.cpp).
  int32_t (*noteObjectEditBefore)(VIEWSTR* view, OBJECTSTR* object);
  int32_t (*noteObjectEditAfter)(VIEWSTR* view, OBJECTSTR* object);
  // Adaptive designs (designs/designparts.cpp): an object drawn on a design
  // page is bound to the view's cell; an object being grouped marks its
  // design edited by hand when it stands for a part.
  int32_t (*bindNewObject)(DOCUMENTSTR* document, VIEWSTR* view, OBJECTSTR* object);
  int32_t (*markRowEdited)(DOCUMENTSTR* document, VIEWSTR* view, OBJECTSTR* object);
  // Adaptive designs (designs/undoapply.cpp).
  void (*clearDesignUndo)(DOCUMENTSTR* document);
  // Adaptive designs (designs/compatfile.cpp).
  int32_t (*readBackgroundLayouts)(const GXCHAR* path, MFDESIGNSTR* design);
  int32_t (*readStockLayouts)(const GXCHAR* path, MFDESIGNSTR* design);
  // Printing: the print progress window (printing/progress.cpp).
  int32_t (*progressState)(HWND* window);
  // Document windows (windows/printpump.cpp).
  int32_t (*printPump)(int32_t reset);
  int32_t (*printAbortCallback)();
  void (*setupViewDC)(HDC dc, const VIEWSTR* view);
  // Document windows (windows/docservices.cpp, the design-image export): a
  // design of the view's layout set rendered at `scale` pixels and saved as
  // an image file (path, image type 8 JPEG or 15 PNG) cut to `image`
  // (pixels of that rendering, rows from its top); 1 when written. And the
  // tip shown once after a print exported images (the owner window, their
  // folder, the last file, the count).
  int32_t (*exportCellImage)(VIEWSTR* view, LAYOUTSETSTR* set, int32_t layout, int32_t block, int32_t design,
                             int32_t side, const char16_t* path, int32_t type, const RECT* image, const SIZE* scale);
  void (*printedTipOnce)(HWND owner, const char16_t* folder, const char16_t* file, int32_t count);
  // Document windows (windows/docservices.cpp): the PDF target of the
  // Print dialog (the file and resolution asked for, into the print
  // settings); 1 when the user chose one.
  int32_t (*exportPdfDialog)(HWND owner, LAYOUTSETSTR* set, struct PRINTSETSTR* settings);
  // Document windows (windows/docwindow.cpp): a document's display name,
  // an unsaved one's in square brackets.
  void (*docDisplayName)(const DOCUMENTSTR* document, char16_t* buffer, int32_t capacity);
  // Document windows (windows/docwindow.cpp): the files of the open
  // documents (up to capacity of them into paths, valid until a window
  // opens or closes); their count.
  int32_t (*openDocumentFiles)(const char16_t** paths, int32_t capacity);
  // Adaptive designs (designs/sidecolours.cpp).
  int32_t (*sideColourPair)(VIEWSTR* view, OBJECTSTR* object, SHADESTR* out);
  int32_t (*fillColour)(VIEWSTR* view, OBJECTSTR* object, GXPICSTR* record);
  // Adaptive designs (designs/background.cpp).
  int32_t (*drawLabelBackground)(HDC dc, DOCUMENTSTR* document, LAYOUTSETSTR* set, int32_t layout, int32_t block,
                                 int32_t design, int32_t side, const RECT* label, int32_t rotation);
  // Application frame (frame/appstrips.cpp, frame/appopen.cpp).
  int32_t (*winSelAdd)(HWND window, const char16_t* title, const char16_t* text);
  int32_t (*winSelActivate)(HWND window);
  int32_t (*winSelRemove)(HWND window);
  void (*markWindowClosing)(HWND window);
  int32_t (*controlStripsHidden)();
  // Application frame (frame/applinks.cpp): the web link of a key with its
  // extra parameter, for the print engines' callback object (printing).
  int32_t (*webLink)(const char16_t* key, char16_t* out, int32_t capacity, const char16_t* extra);
  // Document windows (windows/shell.cpp): the cursor of a tool mode.
  const GXCURSORSTR* (*toolCursor)(int32_t tool);
  // Document windows (windows/toolmode.cpp): the view switched to a tool.
  void (*setToolMode)(VIEWSTR* view, int32_t mode);
  // Document windows (windows/designview.cpp): a message given to a design
  // view's own handler, past the handler of its current object.
  uint32_t (*viewMessage)(DOCUMENTSTR* document, VIEWSTR* view, uint32_t message, WPARAM first, LPARAM second);
  // Document windows (windows/templatepeek.cpp), for the user and online
  // template catalogues (stocks).
  int32_t (*peekTemplateFile)(const GXCHAR* path, GXCHAR* category, int32_t units, uint32_t* stockOffset,
                              int32_t* hasDesigns);
  // Application frame: the progress board (not built yet), for the
  // catalogue builds (stocks).
  int32_t (*boardMessage)(const GXCHAR* text);
  int32_t (*boardProgress)(intptr_t handle, int32_t percent);
  int32_t (*boardEndProgress)();
  // Application frame (frame/appfolders.cpp), for the Attach Merge File
  // dialog (data): the remembered folder of a user folder key entered
  // before a file dialog and left after it (file: the chosen file, whose
  // folder is remembered; null: none chosen).
  int32_t (*enterUserFolder)(int32_t key);
  int32_t (*leaveUserFolder)(int32_t key, const char16_t* file);
  // Printing (printing/engine.cpp), for the catalogues (stocks).
  void (*releaseEngineCache)();
  // Adaptive designs (designs/layoutnames.cpp, designs/boardrect.cpp), for
  // the board (stocks): folding a block's offsets with the printer's
  // margins, and the board area of a design view.
  void (*printerOffsetBounds)(LAYOUTSETSTR* set, int32_t layout, int32_t block, int32_t* crossing, int32_t* inset);
  int32_t (*boardRect)(VIEWSTR* view, RECT* out, int32_t* rulerThickness);
  // Document windows (windows/board.cpp), for the board (stocks): whether
  // the document window of a view shows its Safe Margins button.
  int32_t (*hasMarginsButton)(VIEWSTR* view);
  // Format and insert dialogs (dialogs/borderdlg.cpp, dialogs/shadesdlg.cpp,
  // dialogs/linesdlg.cpp), for the cell and table dialogs and the Borders
  // command of tables (text).
  int32_t (*cellBorders)(HWND window, DOCUMENTSTR* document, CELLBORDERSTR* box);
  int32_t (*shades)(DOCUMENTSTR* document, HWND window, uint32_t title, SHADESTR* shade, int32_t* flags,
                    int32_t colour);
  int32_t (*lines)(HWND window, DOCUMENTSTR* document, BORDERLINESTR* line, int32_t noKinds);
  // The Character dialog on one format and the Paragraph dialog's first
  // page on a paragraph format of the document (dialogs/chardlg.cpp,
  // dialogs/paradlg.cpp), for the text-frame dialog's buttons for new
  // frames' text.
  int32_t (*characterFormat)(HWND window, DOCUMENTSTR* document, CHARFMTSTR* format, int32_t options);
  int32_t (*paragraphFormat)(HWND window, DOCUMENTSTR* document, int32_t format);
  // The guides dialogs (dialogs/guidesdlg.cpp), for the canvas.
  int32_t (*editGuides)(VIEWSTR* view, int32_t page, int32_t guide, int32_t horizontal);
  // The document colour list of a dialog's colour-list item
  // (dialogs/colortable.cpp), for the dialogs of the text engine and the
  // canvas.
  void (*setColorList)(DOCUMENTSTR* document, GXGENDIALOGSTR* item);
  // Adaptive designs (designs/boardview.cpp), for the board (stocks): the
  // safe-margin outlines of a design row and the focus of the view's
  // current design.
  int32_t (*drawSafeMargins)(HDC dc, BLOCKSTR* block, const LABELDESIGNSTR* row);
  int32_t (*drawCellFocus)(LAYOUTSETSTR* set, DOCUMENTSTR* document, VIEWSTR* view, int32_t page, HDC dc);
  // Document windows (windows/docservices.cpp), for the clipboard (store):
  // a new document with new-document defaults that no window shows, no
  // layout queue holds and no accelerators serve (the clipboard's scratch
  // document), and freeing a document made so.
  DOCUMENTSTR* (*newScratchDocument)();
  void (*freeDocument)(DOCUMENTSTR* document);
};

// Empty until the owners fill it; constant-initialised, so it is empty
// before any code of the program runs.
inline DOCSERVICES docServices{};

// The format dialogs on one record: the four-side border dialog on a cell
// border box (its sides and kept word), the Shades dialog on a fill (title
// string or 0; with flags, bit 0 and 1 link the first and second colour to
// colour and come back from the follow boxes), the Lines dialog on one line
// (noKinds: the kinds are off). 1 when confirmed, 0 when cancelled or
// without the dialogs (the record is then as it was).
inline int32_t dlgCellBorders(HWND window, DOCUMENTSTR* document, CELLBORDERSTR* box) {
  return docServices.cellBorders ? docServices.cellBorders(window, document, box) : 0;
}
inline int32_t dlgShades(DOCUMENTSTR* document, HWND window, uint32_t title, SHADESTR* shade, int32_t* flags,
                         int32_t colour) {
  return docServices.shades ? docServices.shades(document, window, title, shade, flags, colour) : 0;
}
inline int32_t dlgLines(HWND window, DOCUMENTSTR* document, BORDERLINESTR* line, int32_t noKinds) {
  return docServices.lines ? docServices.lines(window, document, line, noKinds) : 0;
}
// The Character dialog on a whole format (options as the dialog's): 1 when
// confirmed with the format written back, 0 when cancelled, negative when
// it could not run (the format is then not to be used); 0 without the
// dialogs. The Paragraph dialog's first page on paragraph format n: the
// index of the edited format interned, or -1 when cancelled, refused or
// without the dialogs.
inline int32_t dlgEditCharFormat(HWND window, DOCUMENTSTR* document, CHARFMTSTR* format, int32_t options) {
  return docServices.characterFormat ? docServices.characterFormat(window, document, format, options) : 0;
}
inline int32_t dlgEditParaFormat(HWND window, DOCUMENTSTR* document, int32_t format) {
  return docServices.paragraphFormat ? docServices.paragraphFormat(window, document, format) : -1;
}
// The horizontal or vertical guides dialog on a page's guides, guide
// chosen first: 1 when it ran, 0 when it could not (or without the
// dialogs).
inline int32_t dlgEditGuides(VIEWSTR* view, int32_t page, int32_t guide, int32_t horizontal) {
  return docServices.editGuides ? docServices.editGuides(view, page, guide, horizontal) : 0;
}

// Gives a dialog's colour-list item the document's colour table: the
// list shows its colours, draws them, and an edit of the table through the
// list is stored into the document. Without the dialogs the list stays
// empty.
inline void dlgSetColorList(DOCUMENTSTR* document, GXGENDIALOGSTR* item) {
  if (docServices.setColorList) docServices.setColorList(document, item);
}

// The frame's progress board while a catalogue is built: a message, then
// percentages (0 to 100), then cleared. Unfilled, nothing is shown.
inline int32_t appBoardMessage(const GXCHAR* text) {
  return docServices.boardMessage ? docServices.boardMessage(text) : 0;
}
inline int32_t appBoardProgress(intptr_t handle, int32_t percent) {
  return docServices.boardProgress ? docServices.boardProgress(handle, percent) : 0;
}
inline int32_t appBoardEndProgress() { return docServices.boardEndProgress ? docServices.boardEndProgress() : 0; }
// For the Attach Merge File dialog: a user folder entered and left around
// the dialog. Without the frame the current folder stays and nothing is
// remembered.
inline int32_t appEnterMergeFolder(int32_t key) {
  return docServices.enterUserFolder ? docServices.enterUserFolder(key) : 0;
}
inline int32_t appLeaveMergeFolder(int32_t key, const char16_t* file) {
  return docServices.leaveUserFolder ? docServices.leaveUserFolder(key, file) : 0;
}
// Releases the print engines the printing subsystem keeps loaded
// (prnReleaseEngineCache): a catalogue rebuild may have changed which
// stocks name which engine. Unfilled, nothing is released.
inline void prnReleaseCachedEngines() {
  if (docServices.releaseEngineCache) docServices.releaseEngineCache();
}

// For the template catalogues: opens a template file into a scratch
// document without a window and reports the category its layout set names
// (an empty text when none; cut to units), the stock offset of its first
// layout (0 none) and whether it holds a document body. 1, or 0 when the
// file does not open (and while the document windows are not installed).
inline int32_t winPeekTemplateFile(const GXCHAR* path, GXCHAR* category, int32_t units, uint32_t* stockOffset,
                                   int32_t* hasDesigns) {
  if (docServices.peekTemplateFile) return docServices.peekTemplateFile(path, category, units, stockOffset, hasDesigns);
  if (category && units > 0) category[0] = 0;
  if (stockOffset) *stockOffset = 0;
  if (hasDesigns) *hasDesigns = 0;
  return 0;
}

// The process-wide measuring context: the device-less information context of
// 1200 units per inch (made at first use). Null when it cannot be made.
inline HDC prnMeasuringContext() { return docServices.measuringContext ? docServices.measuringContext() : nullptr; }
// The installed font list (built once with the measuring context): one entry
// per face with its kind in bits 0-2 of the flag byte and its character set
// in the kind byte, sorted by name without regard to case. Null with count
// 0 when there is none.
inline const DOCFONTSTR* prnInstalledFonts(int32_t* count) {
  if (docServices.installedFonts) return docServices.installedFonts(count);
  if (count) *count = 0;
  return nullptr;
}

// For the label geometry of a print job (stocks): the job's own stock (a
// loaded record, owned by the job) and the table that maps each of the
// layout's 25 blocks to a part of it (1-based, 0 = none); null when the job
// prints onto the layout's stock. `file` (may be null) receives the stock
// file record it was read from.
inline const int32_t* prnLabelOrderTable(PRINTJOBSTR* job, LABELSTOCKSTR** record, int32_t* appearance,
                                         LABELSTOCKFILESTR** file = nullptr) {
  if (docServices.labelOrderTable) return docServices.labelOrderTable(job, record, appearance, file);
  if (record) *record = nullptr;
  if (file) *file = nullptr;
  if (appearance) *appearance = 0;
  return nullptr;
}
// The layout set and layout the job prints; null without one.
inline LAYOUTSETSTR* prnJobLayoutSet(PRINTJOBSTR* job, int32_t* layout) {
  if (docServices.jobLayoutSet) return docServices.jobLayoutSet(job, layout);
  if (layout) *layout = 0;
  return nullptr;
}
// For the block attributes (stocks): a copy (free with vmFree) of the named
// attribute of the stock a reference names, a copy of the default when the
// stock has no such attribute; null when the reference does not resolve or
// the stock does not load.
// For the sheet previews (stocks): how a sheet of width x height design
// units with the stock's landscape flag feeds into the current printer: 0
// portrait, 1 landscape, 2 reverse landscape (prnSheetOrientation). Without
// printing, the landscape flag alone (1 or 0), as with no printer.
inline int32_t prnSheetFeedOrientation(int32_t landscape, int32_t width, int32_t height) {
  if (docServices.sheetOrientation) return docServices.sheetOrientation(landscape, width, height);
  return landscape ? 1 : 0;
}
inline GXCHAR* prnStockRefAttribute(LAYOUTSETSTR* set, const GXCHAR* reference, const GXCHAR* name,
                                    const GXCHAR* def) {
  return docServices.stockRefAttribute ? docServices.stockRefAttribute(set, reference, name, def) : nullptr;
}

// The print progress dialog's state: 0 while printing runs with no answer
// given, else the answer its buttons gave (Cancel, for example); window
// (may be null) receives the dialog's window, which owns the messages asked
// while printing. Without the dialog: 0 and no window.
inline int32_t prnProgressState(HWND* window) {
  if (docServices.progressState) return docServices.progressState(window);
  if (window) *window = HWND();
  return 0;
}

// The print pump of the document windows: pending messages dispatched (or
// the print-pump hook asked, with the reset argument); 1 while printing may
// go on, 0 to stop. Without the windows: 1.
inline int32_t winPrintPump(int32_t reset) { return docServices.printPump ? docServices.printPump(reset) : 1; }
// The abort procedure a printer is opened with: the pump without a reset.
inline int32_t winPrintAbortCallback() {
  return docServices.printAbortCallback ? docServices.printAbortCallback() : 1;
}
// Prepares a drawing context as a view draws: window extent from the view's
// zoom, baseline text alignment. Without the windows: nothing.
inline void winSetupViewDC(HDC dc, const VIEWSTR* view) {
  if (docServices.setupViewDC) docServices.setupViewDC(dc, view);
}

// The installed font of exactly that face name (case-sensitive), or null.
inline const DOCFONTSTR* winFindFont(GXCSTR face) { return docServices.findFont ? docServices.findFont(face) : nullptr; }
// The master-page record that applies to a page: mode 0 gives null while
// the records do not exist, a non-zero mode creates them first, a negative
// mode selects the opposite side of facing pages.
inline PAGESTR* winGetPageRecord(DOCUMENTSTR* document, int32_t page, int32_t mode) {
  return docServices.getPageRecord ? docServices.getPageRecord(document, page, mode) : nullptr;
}
// For the announcement of new pages: the page number in the status strip,
// and the view's scroll ranges recomputed.
inline void winSetPageStatus(DOCUMENTSTR* document, int32_t page, int32_t value, int32_t update) {
  if (docServices.setPageStatus) docServices.setPageStatus(document, page, value, update);
}
inline void viewUpdateScrollRanges(VIEWSTR* view) {
  if (docServices.updateScrollRanges) docServices.updateScrollRanges(view);
}
// For the canvas: the range (minimum, maximum, page) and the position of a
// scroll bar (SB_HORZ or SB_VERT) of the window that holds a document's
// view. A template preview has no bars of its own and is left alone;
// without the adaptive designs no bar is set.
inline void mfSetScrollRange(DOCUMENTSTR* document, HWND window, int32_t bar, int32_t minimum, int32_t maximum,
                             int32_t page, int32_t redraw) {
  if (docServices.setScrollRange) docServices.setScrollRange(document, window, bar, minimum, maximum, page, redraw);
}
inline void mfSetScrollPos(DOCUMENTSTR* document, HWND window, int32_t bar, int32_t position, int32_t redraw) {
  if (docServices.setScrollPos) docServices.setScrollPos(document, window, bar, position, redraw);
}
// The idle procedure of the design views, installed with gxSetIdleProc while
// documents wait for idle layout.
inline void winIdleProc() {
  if (docServices.idleProc) docServices.idleProc();
}

// For the re-layout (stocks): adds count pages to the document's main flow
// (page records from pool 0, the main text's layout table with them). 1 or 0.
inline int32_t mfAddPages(DOCUMENTSTR* document, int32_t count) {
  return docServices.addPages ? docServices.addPages(document, count) : 0;
}
// For wrapping: puts the outline object of the label's shape into the
// layout state's fourth wrap list for a text frame store, or clears it.
// Without the adaptive designs nothing is put there.
inline void mfLabelShapeOutline(DOCUMENTSTR* document, VIEWSTR* view, TEXTSTORESTR* store) {
  if (docServices.labelShapeOutline) docServices.labelShapeOutline(document, view, store);
}

// A new label-outline object (a wrap obstacle of the text layout) of a
// rectangle, an ellipse (disc) or a closed point list, inset or grown by
// margin, linked after previous. Without the adaptive designs none is made
// (null), so artwork gives no outlines.
inline OBJECTSTR* mfNewOutline(GXPOOL* pool, OBJECTSTR* previous, const RECT* rect, int32_t disc, int32_t inset,
                               const POINT* points, int32_t count, int32_t margin) {
  return docServices.newOutline ? docServices.newOutline(pool, previous, rect, disc, inset, points, count, margin)
                                : nullptr;
}

// The status strip's text, by text or by string id of the program's
// resources, or none (null). The text is kept; the same text is not set
// twice, and none is not set when none is kept: 1 when the strip's text
// changed, else 0 (always 0 without the document windows). winStatusText
// answers the kept text (empty for none, and without the document windows).
inline int32_t winSetStatusText(const char16_t* text) {
  return docServices.setStatusText ? docServices.setStatusText(text) : 0;
}
inline int32_t winSetStatusText(uint32_t id) {
  return docServices.setStatusTextId ? docServices.setStatusTextId(id) : 0;
}
inline const char16_t* winStatusText() { return docServices.statusText ? docServices.statusText() : u""; }
// Turns a device point of the view into design units on a page (the view's
// context set up for the page with viewSetupPageDC, and left so). 0 when
// the page cannot be mapped: the point is left as it was.
inline int32_t winDeviceToLogical(TEXTSTORESTR* store, VIEWSTR* view, int32_t page, int32_t* x, int32_t* y) {
  return docServices.deviceToLogical ? docServices.deviceToLogical(store, view, page, x, y) : 0;
}
// For the printer margins of the adaptive designs: refreshes the Safe
// Margins buttons of every document window. Without the document windows
// there is nothing to refresh.
inline void winRefreshMarginButtons() {
  if (docServices.refreshMarginButtons) docServices.refreshMarginButtons();
}
// For the custom stock editor: the stock of the reference (its name given)
// becomes layout n's for all its blocks, the designs moved onto the new
// labels. 1, or 0 (nothing changed; also without the adaptive designs).
inline int32_t mfInstallEditedStock(VIEWSTR* view, LAYOUTSETSTR* set, const GXCHAR* reference, const GXCHAR* name,
                                    int32_t layout) {
  return docServices.installEditedStock ? docServices.installEditedStock(view, set, reference, name, layout) : 0;
}
// For the custom stock editor and the stock wizard: writes the stock as a
// one-stock file at path. 1, or 0 with nothing left (also without the
// document windows).
inline int32_t docWriteStockFile(const GXCHAR* path, const CUSTOMSTOCKSTR* stock) {
  return docServices.saveStockFile ? docServices.saveStockFile(path, stock) : 0;
}
// For the custom stock editor: prints a test sheet of the sheet layout and
// its item geometries (items every stride bytes). 1 printed, 0 not.
inline int32_t prnPrintTestSheet(HWND owner, const SHEETLAYOUTSTR* sheet, const LABELPARTSTR* items, int32_t stride) {
  return docServices.printTestSheet ? docServices.printTestSheet(owner, sheet, items, stride) : 0;
}
// For the adaptive designs after a layout changed its stock or designs:
// the blocks are recomputed for the board window of the view's document,
// which is repainted and laid out again, and its block folder, panel
// caption and design bar follow the layout set. A layout other than the
// one the view shows (layout >= 0) leaves the board as it is: the board
// shows its blocks when the view enters it. Without the document windows
// there is no board.
inline void winRefreshBlocks(VIEWSTR* view, int32_t layout) {
  if (docServices.refreshBlocks) docServices.refreshBlocks(view, layout);
}
// For the adaptive designs: the design panel of the view's document window
// is refreshed at the view's next message (1), or there is no window
// record (0).
inline int32_t mfMarkPanelDirty(VIEWSTR* view) {
  return docServices.markPanelDirty ? docServices.markPanelDirty(view) : 0;
}
// For the adaptive designs: a message to the block list in the left panel
// of the set's document window; the list's answer, or 0 without a list.
inline LRESULT winBlockListMessage(LAYOUTSETSTR* set, uint32_t message, WPARAM wParam, LPARAM lParam) {
  return docServices.blockListMessage ? docServices.blockListMessage(set, message, wParam, lParam) : 0;
}
// For the adaptive designs before a modal question about regeneration: the
// open lists of the design property panel of the set's window close.
// Without the document windows there is no panel.
inline void mfPanelCloseLists(LAYOUTSETSTR* set) {
  if (docServices.panelCloseLists) docServices.panelCloseLists(set);
}
// For the adaptive designs when a view's cell changed: the design property
// panel of the view's document window is filled from the new cell and the
// frame's design panel refreshed (mfPanelFill with full and update).
// Without the document windows there is no panel.
inline void winFillDesignPanel(VIEWSTR* view, int32_t full, int32_t update) {
  if (docServices.panelFill) docServices.panelFill(view, full, update);
}
// For the adaptive designs when a background is chosen: the answer of the
// design property panel's layout control (12002) to message 1210 in
// answer; 1 when the set has a document window that was asked, 0 (answer
// untouched) without one.
inline int32_t winPanelLayoutSelection(LAYOUTSETSTR* set, LRESULT* answer) {
  return docServices.panelLayoutSelection && answer ? docServices.panelLayoutSelection(set, answer) : 0;
}
// For the background dialog: its "apply at once" switch (1 on, 0 off),
// read with a negative value, else set (the settings are saved when it
// changes) and answered. Without the frame the switch lasts for the run.
inline int32_t appBackgroundAutoApply(int32_t value) {
  static int32_t run = 1;
  if (docServices.backgroundAutoApply) return docServices.backgroundAutoApply(value);
  if (value >= 0) run = value ? 1 : 0;
  return run;
}
// For wrapping: 0 when the adaptive designs keep the object out of text
// wrapping (mfObjectWrapsToLabel: a generated second-layer object of a row
// that does not wrap to the label), so that it is no obstacle to text;
// else 1. Without the adaptive designs every object takes part.
inline int32_t mfObjectMayMove(DOCUMENTSTR* document, const OBJECTSTR* object) {
  if (!object) return 0;
  return docServices.objectMayMove ? docServices.objectMayMove(document, object) : 1;
}
// 1 when the object shows nothing a label or a merge record changes, so
// that it draws and lays out alike on every label of a print (wrapMoves:
// an object the text wraps round changes from label to label, so no text
// counts as alike; mfObjectDrawsAlike). Without the adaptive designs 0:
// every object counts as changing.
inline int32_t mfObjectDrawsAlikeOnLabels(DOCUMENTSTR* document, OBJECTSTR* object, int32_t wrapMoves) {
  if (!object) return 0;
  return docServices.objectDrawsAlike ? docServices.objectDrawsAlike(document, object, wrapMoves) : 0;
}
// 1 when the outline text wraps round the object is the same on every
// label of a print (mfObjectOutlineAlike). Without the adaptive designs 0.
inline int32_t mfObjectOutlineAlikeOnLabels(DOCUMENTSTR* document, OBJECTSTR* object) {
  if (!object) return 0;
  return docServices.objectOutlineAlike ? docServices.objectOutlineAlike(document, object) : 0;
}
// The design undo steps of a document dropped together with its ordinary
// undo steps (mfClearDesignUndo), after a change those steps cannot
// follow. Without the adaptive designs nothing is dropped.
inline void mfDropDocumentUndo(DOCUMENTSTR* document) {
  if (docServices.clearDesignUndo) docServices.clearDesignUndo(document);
}
// For grouping: an object that stands for its part of a design row (its
// design flag 0x1) marks that row as edited by hand, so that regenerating
// the design asks first. 1 to go on; 0 when the document is no label
// document (and without the adaptive designs, which keep no rows).
inline int32_t mfMarkRowEdited(DOCUMENTSTR* document, VIEWSTR* view, OBJECTSTR* object) {
  return docServices.markRowEdited ? docServices.markRowEdited(document, view, object) : 0;
}
// Non-zero when the object can be selected and edited in the view.
inline int32_t mfObjectEditable(VIEWSTR* view, DOCUMENTSTR* document, const OBJECTSTR* object) {
  return docServices.objectEditable ? docServices.objectEditable(view, document, object) : 0;
}
// In a label document the current design cell (and field) is brought up
// to date with the selected object, unless skip is set; always 1.
inline int32_t mfSyncCellOnSelect(VIEWSTR* view, int32_t skip) {
  return docServices.syncCellOnSelect ? docServices.syncCellOnSelect(view, skip) : 1;
}
// When the caret of a text frame's store is scrolled to and the frame lies
// in another design cell of a label document, that cell becomes current.
// Without the adaptive designs nothing changes (0).
inline int32_t mfFollowObjectCell(VIEWSTR* view, TEXTSTORESTR* store) {
  return docServices.followObjectCell ? docServices.followObjectCell(view, store) : 0;
}
// The colours of the current design side for objects that adaptive designs
// generate: mfSideColourPair copies the side's colour block into out (1),
// else leaves it (0); mfFillColour stores the side's fill colour in the
// picture record (1), else leaves the record's own colour (0). Without the
// adaptive designs objects keep their own colours.
inline int32_t mfSideColourPair(VIEWSTR* view, OBJECTSTR* object, SHADESTR* out) {
  return docServices.sideColourPair ? docServices.sideColourPair(view, object, out) : 0;
}
inline int32_t mfFillColour(VIEWSTR* view, OBJECTSTR* object, GXPICSTR* record) {
  return docServices.fillColour ? docServices.fillColour(view, object, record) : 0;
}

// For the board (stocks): paints the background of a design's side into
// its label on the sheet (label: the label's rectangle as the sheet shows
// it, turned by rotation), before the design's objects. 0 when nothing was
// painted; without the adaptive designs nothing is.
inline int32_t mfDrawLabelBackground(HDC dc, DOCUMENTSTR* document, LAYOUTSETSTR* set, int32_t layout,
                                     int32_t block, int32_t design, int32_t side, const RECT* label,
                                     int32_t rotation) {
  return docServices.drawLabelBackground
             ? docServices.drawLabelBackground(dc, document, set, layout, block, design, side, label, rotation)
             : 0;
}

// For the board (stocks): the safe-margin outlines of a design row (the
// outlines its text wraps inside), drawn when the row keeps a safe margin;
// the focus frame of the view's current design on a page of it (drawn in
// the inverting write mode, so a second call takes it away). 0; without
// the adaptive designs nothing is drawn.
inline int32_t mfDrawSafeMargins(HDC dc, BLOCKSTR* block, const LABELDESIGNSTR* row) {
  return docServices.drawSafeMargins ? docServices.drawSafeMargins(dc, block, row) : 0;
}
inline int32_t mfDrawCellFocus(LAYOUTSETSTR* set, DOCUMENTSTR* document, VIEWSTR* view, int32_t page, HDC dc) {
  return docServices.drawCellFocus ? docServices.drawCellFocus(set, document, view, page, dc) : 0;
}

// Document windows (the design shell's tool cursor table): the cursor of a
// tool mode; without the document windows none.
inline const GXCURSORSTR* winToolCursor(int32_t tool) {
  return docServices.toolCursor ? docServices.toolCursor(tool) : nullptr;
}

// Document windows: switches the view to a tool mode (an undo step goes back
// to the tool of its edit). 1, or 0 without the document windows (nothing
// done).
inline int32_t docSetViewTool(VIEWSTR* view, int32_t mode) {
  if (!view || !docServices.setToolMode) return 0;
  docServices.setToolMode(view, mode);
  return 1;
}

// Document windows: a message handled by the design view's own handler (the
// text frame's keys pass the arrows and Ctrl+Tab on to it). 1 with the
// handler's answer in *answer (above 0xFFFF when handled); 0 without the
// document windows (nothing done).
inline int32_t docViewMessage(DOCUMENTSTR* document, VIEWSTR* view, uint32_t message, WPARAM first, LPARAM second,
                              uint32_t* answer) {
  if (!docServices.viewMessage) return 0;
  const uint32_t r = docServices.viewMessage(document, view, message, first, second);
  if (answer) *answer = r;
  return 1;
}

// Canvas, for table and frame layout: the inline objects of a store laid
// out again (1, or 0 on failure) and the text around an object reflowed
// (canvas/objinline.cpp); an object's area invalidated in a view
// (canvas/marks.cpp).
int32_t objRelayoutInlineObjects(TEXTSTORESTR* store);
void objReflowAround(DOCUMENTSTR* document, OBJECTSTR* object);
// The range an object's place may take on a page of the view and the
// origin the property dialogs count places from (canvas/objselect.cpp).
int32_t objGetPositionLimits(VIEWSTR* view, const OBJECTSTR* object, int16_t limits[4], int32_t origin[2],
                             int32_t page, int32_t keepCell);
// The properties dialog of an object's type (canvas/objects.cpp), for the
// table properties command of the text engine; 1 when it changed the
// object.
int32_t objEditProperties(DOCUMENTSTR* document, VIEWSTR* view, OBJECTSTR* object, int32_t verb, int32_t flag);
void viewInvalidateObject(VIEWSTR* view, OBJECTSTR* object);
// viewInvalidateObject for each of n objects (null entries skipped), the
// view's window context taken once for them all.
void viewInvalidateObjects(VIEWSTR* view, OBJECTSTR* const* objects, int32_t n);
// A rectangle in design units of a page invalidated in the view's window
// (canvas/marks.cpp).
void viewInvalidateDesignRect(VIEWSTR* view, int32_t page, const RECT* rect);
// Text engine (canvas/objservices.cpp until the caret lands): the caret of
// the view shown again at its place.
void txtShowCaret(VIEWSTR* view);
// Adaptive designs (designs/compatfile.cpp), for the adaptive-design files
// (store): read the compatibility file at path (".dsb" backgrounds, ".dss"
// stock catalogue ids) into the design's background names, stock keys and
// each layout's bit sets. A missing file offers every layout for the
// default entry. 1; 0 when the seam is empty (nothing read: every layout is
// offered).
inline int32_t mfReadBackgroundLayouts(const GXCHAR* path, MFDESIGNSTR* design) {
  return docServices.readBackgroundLayouts ? docServices.readBackgroundLayouts(path, design) : 0;
}
inline int32_t mfReadStockLayouts(const GXCHAR* path, MFDESIGNSTR* design) {
  return docServices.readStockLayouts ? docServices.readStockLayouts(path, design) : 0;
}
// The application frame's services to the design view (the control
// strips, the short menu, the start-up document): seams of
// doc/frameservices.h.
// Dialogs (dialogs/insertfielddlg.cpp, dialogs/symboldlg.cpp): the
// modeless dialogs follow a document and view (both null: none).
void dlgRefreshInsertField(DOCUMENTSTR* document, VIEWSTR* view, int32_t reset);
void dlgRefreshInsertSymbol(DOCUMENTSTR* document, VIEWSTR* view);
// For the board windows the document windows create and destroy: their
// entries in the application frame's window-selection list (added, made
// current, removed; the text may be null), the mark of a window being
// closed by the frame, and whether the control strips are switched off.
// Without the frame there is no list: nothing is kept, and the strips are
// not hidden.
inline int32_t appWinSelAdd(HWND window, const char16_t* title, const char16_t* text) {
  return docServices.winSelAdd ? docServices.winSelAdd(window, title, text) : 0;
}
inline int32_t appWinSelActivate(HWND window) {
  return docServices.winSelActivate ? docServices.winSelActivate(window) : 0;
}
inline int32_t appWinSelRemove(HWND window) {
  return docServices.winSelRemove ? docServices.winSelRemove(window) : 0;
}
inline void appMarkWindowClosing(HWND window) {
  if (docServices.markWindowClosing) docServices.markWindowClosing(window);
}
inline int32_t appControlStripsHidden() {
  return docServices.controlStripsHidden ? docServices.controlStripsHidden() : 0;
}

// Text engine (text/layout.cpp), for the field values: the layout pass
// that is laying out the store now. 1 and the context filled while the
// layout machine lays out that store; 0 and a context of nulls otherwise.
struct TXTFIELDCONTEXT;
int32_t txtFieldContext(TEXTSTORESTR* store, TXTFIELDCONTEXT* context);
// Data (data/outlinenum.cpp), for the page and automatic number
// fields: the value in upper-case Roman numerals (subtractive pairs, as
// many M as thousands; 0 gives the empty text) with its terminator: 1, or
// 0 when the text and terminator do not fit capacity (then the units
// written so far stand without a terminator).
int32_t txtRomanNumeral(int32_t value, GXCHAR* buffer, int32_t capacity);
// The list marker of a counter value at outline level 1 to 16 (any other
// level: the empty text), cut to length - 1 units and terminated.
void txtFormatOutlineNumber(int32_t level, int32_t value, GXCHAR* text, int32_t length);
// Text engine (text/reformat.cpp), for the merge field list: every object
// and the main flow laid out again, so each merge field shows its new text.
int32_t txtReformatDocument(DOCUMENTSTR* document, VIEWSTR* view);
// Text engine (text/textedit.cpp), for the field insert commands: replaces
// the view's selection by the units at the caret of the store (a field
// element); with relayout the store is laid out again at once. 1, or 0
// when nothing was inserted.
int32_t txtInsertText(TEXTSTORESTR* store, VIEWSTR* view, const GXCHAR* units, uint32_t count, int32_t format,
                      int32_t relayout);

// Data (data/datepicture.cpp), for date and time fields: a date and a
// time of day through a picture.
struct PICDATESTR {
  int32_t month;      // 1 to 12
  int32_t day;        // 1 to 31
  int32_t year;       // years since 1900
  int32_t dayOfWeek;  // 0 Sunday .. 6 Saturday (7 Sunday too)
};
struct PICTIMESTR {
  int32_t hour, minute, second;
};
// Formats the date and time by the picture ("autodate_short" and
// "autodate_long" stand for the country's pictures). With a capacity the
// result is written into *result, cut at capacity - 1 characters; with
// capacity 0 *result (a block or null) is grown from the pool (the general
// heap without one) and receives the final block. braced and bracketed,
// when given, receive the last {...} and [...] groups (blocks the caller
// frees with vmFree; null when none). 0, or 1 when memory ran out; then
// *result still names the caller's block when it was not moved, and is
// null when a growth had moved it.
int32_t objFormatDateTime(const GXCHAR* picture, GXCHAR** result, GXCHAR** braced, GXCHAR** bracketed,
                          int32_t capacity, GXPOOL* pool, const PICDATESTR* date, const PICTIMESTR* time,
                          int32_t allowAmPm);
