// The document command dispatcher of a design view: the table of the
// commands that concern the document as a whole (file, print, export,
// designs and blocks, zoom, the display switches, backgrounds, playlists,
// the panels), what each needs before it acts, and the zoom steps.
#pragma once

#include <cstdint>

#include "gxwin/gdi.h"
#include "gxwin/gxwin.h"

struct DOCUMENTSTR;
struct DOCWINSTR;
struct LAYOUTSETSTR;
struct OBJECTSTR;
struct TEXTSTORESTR;
struct VIEWSTR;

// What a command needs before it acts. Without it the command is consumed
// (answer 0) and nothing happens.
enum : uint8_t {
  WIN_DOCCMD_NEEDS_CODE5 = 0x1,      // a strip button: only notification code 5 acts
  WIN_DOCCMD_NEEDS_DESIGN = 0x2,     // the current block has an adaptive design
  WIN_DOCCMD_NEEDS_SELECTION = 0x4,  // the view has a selected object
};

// One row of the table: the ids first..last and what they need.
struct WINDOCCMDROW {
  uint32_t first, last;
  uint8_t needs;
};

// The row of a command id, or null when the dispatcher does not take it
// (it is then declined and the view dispatcher sees it).
const WINDOCCMDROW* winFindDocCommand(uint32_t id);

// The dispatcher behind winDocCommand for every command but those that
// function keeps itself (Close, the window kind, the Insert Field button).
// Answers as winDocCommand: -1 declined, 0 handled, 1 handled and the
// window may be gone, 2 re-routed as command *windowResult.
int32_t winDispatchDocCommand(HDC dc, DOCWINSTR* record, DOCUMENTSTR* document, VIEWSTR* view, uint32_t id,
                              uint32_t code, LPARAM control, int32_t* windowResult);

// The program's zoom table in percent (50, 100, 150, 200, 300, 400 unless
// the settings give others): the steps of Zoom In and Zoom Out and the
// choices of the zoom dialog. And the program's default zoom percentage
// (100; 0 counts as 100), the zoom of command 404 in a view that fits.
extern int32_t winZoomTable[6];
extern int32_t winDefaultZoomPercent;
// The next zoom step from `percent`: larger, the first entry above it (400
// when none is); smaller, the entry before the first one at or above it
// (the first entry itself when that is entry 0; 400 when every entry is
// below it).
int32_t winZoomStep(const int32_t* table, int32_t count, int32_t percent, int32_t larger);
// The view's zoom as a percentage (1200 is 100 %) and its neighbouring
// steps. 1; 0 without a view (all three 100).
int32_t winGetZoomRange(VIEWSTR* view, LAYOUTSETSTR* set, int32_t* larger, int32_t* smaller, int32_t* current);
// The zoom value a zoom command sets from the view's zoom value and the
// current block's stored zoom (-1 fitting): 1 with *zoom to hand to
// mfSetZoom (-1 fit, 0 the zoom dialog, else 1200 x 100 / percent), 0 when
// the command changes nothing (Zoom In at 400 %, Zoom Out at 50 %) or is
// no zoom command.
int32_t winZoomCommandValue(uint32_t id, int32_t viewZoom, int32_t blockZoom, int32_t* zoom);

// Stores the view option flags that new views start with (flags & 0xBB)
// and writes all the program's settings.
void winKeepViewFlags(uint16_t flags);

// Plays a sound of the module (1000 a design-panel value being chosen, 1001
// chosen) when the sound switch (command 293) is on; 0 when nothing was
// played, which is always so without an audio output.
int32_t winPlaySound(HINSTANCE module, int32_t flags, uint32_t id);
// The sound switch: 1 on, 0 off (the start of a run).
int32_t winSoundsOn();
// Shows or hides a group of the design panel's buttons (a bit of the
// layout set's group mask; with the single-group flag the group becomes
// the only one shown, nothing when it already is), shows the design panel
// and lays the board out again when its panels changed.
void winTogglePanelGroup(VIEWSTR* view, uint8_t bit);
// The announcements board over the frame; the board's answer.
int32_t winShowAnnouncements(HWND frame);
// The n-th (from 0) block side of the first layout, as the block list
// counts them (hidden blocks and skipped sides left out): 1 with its block,
// side and layout (0); 0 when there are not that many.
int32_t winNthLabelSide(LAYOUTSETSTR* set, int32_t n, int32_t* block, int32_t* side, int32_t* layout);
// Next Design: the next design of the view's block; at the last one,
// dialog 1151 asks for a new design (item 0 set: on every linked block,
// else in the view's layout after the last) and the view moves to it.
// 1 when the view moved, 0 when it did not (declined, or no block).
int32_t winNextDesign(VIEWSTR* view);
// Vary All of the view's block, with design undo step 10: switched on,
// every design of the block takes the current design's parts and is
// generated again (off again when that fails). 0 when the block has no
// adaptive design, else 1.
int32_t winToggleVaryAll(HWND designView, LAYOUTSETSTR* set, DOCUMENTSTR* document, VIEWSTR* view,
                         DOCWINSTR* record);

// Paste Background: the picture on the designer's clipboard (a picture
// taken from the system clipboard when the designer's holds nothing)
// becomes the background of the current design. Nothing happens unless the
// clipboard then holds one picture object.
int32_t winPasteBackground(VIEWSTR* view, LAYOUTSETSTR* set);
// The document's colour table in the library's colour editor; an accepted
// table is stored into the document (marked changed, redrawn). 1 when the
// table changed.
int32_t winEditDocColors(VIEWSTR* view);
// Vertical alignment of text (247 top, 248 centre, 249 bottom, 250 flush)
// on the frames of an object list (the selected ones, or all with `all`;
// groups walked) and on one story.
void winSetObjectsVAlign(DOCUMENTSTR* document, OBJECTSTR* list, uint32_t id, int32_t all);
void winSetFrameVAlign(DOCUMENTSTR* document, TEXTSTORESTR* store, uint32_t id);
