// Design property changes: a command of the property panel (label
// template, layout, accent, font, point size, colour, background) turned
// into new choice sets of the design rows it affects, which rows are
// regenerated, whether the old designs are kept as variations, layout and
// font changes carried to the same design of every linked block, and the
// reset of a design to its adaptive design's defaults (propchange.cpp).
#pragma once

#include <cstdint>

#include "designs/designs.h"
#include "doc/designfile.h"
#include "doc/designrows.h"
#include "gxwin/gxwin.h"

struct VIEWSTR;

// Property commands; the value of each is the new index (label-template
// number for the first; ignored for the background re-check).
enum : int32_t {
  MFCMD_VARY_ALL = -1,       // the block now varies all: every row follows the current one
  MFCMD_TEMPLATE = 12001,    // every row of every block tested against its allowed layouts
  MFCMD_LAYOUT = 12002,
  MFCMD_ACCENT = 12003,
  MFCMD_FONT = 12004,
  MFCMD_SIZE = 12005,
  MFCMD_COLOUR = 12006,      // 0: the adaptive design's own colours
  MFCMD_BACKGROUND = 12007,  // the background changed: re-check the layout
};

// Results of a property change.
enum : int32_t {
  MFPROP_DONE = 0,
  MFPROP_STILL_BEST = 2,  // the background re-check kept the layout
  MFPROP_NOTHING = 3,     // nothing changed, no rows, bad input or regeneration failed
};

// Block flags of a property change: what changed for the current row
// (0x003E) and which proposed choices the rows take (0x3D00).
enum : uint32_t {
  MFBLK_LAYOUT = 0x0002,
  MFBLK_ACCENT = 0x0004,
  MFBLK_FONT = 0x0008,
  MFBLK_SIZE = 0x0010,
  MFBLK_COLOUR = 0x0020,
  MFBLK_SHOWN = 0x0040,   // a part was switched on in another row
  MFBLK_HIDDEN = 0x0080,  // a part was switched off (or an object went empty)
  MFBLK_TAKE_LAYOUT = 0x0100,
  MFBLK_TAKE_ACCENT = 0x0400,
  MFBLK_TAKE_FONT = 0x0800,
  MFBLK_TAKE_SIZE = 0x1000,
  MFBLK_TAKE_COLOUR = 0x2000,
  MFBLK_CHOICES = 0x3D00,
};

// The view flag raised while a property change runs.
enum : uint16_t { MFVIEW_PROPERTY_CHANGE = 0x0200 };

// Routes a command for the view's cell: with linked blocks a layout or
// font change goes to every block, anything else to the view's block.
// MFCMD_VARY_ALL, for a block whose vary-all switch is on: every design of
// the view's block takes the current design's part states and is generated
// again (MFPROP_NOTHING when the block has no adaptive design, no rows or
// the switch is off, or a design could not be generated).
int32_t mfDispatchPropertyChange(LAYOUTSETSTR* set, DOCUMENTSTR* document, VIEWSTR* view, VIEWSTR* second,
                                 int32_t command, int32_t value);
// Applies one command to the cell (layout, design, block, back side) and
// regenerates what it changed. MFPROP_* results. A command, layout, block,
// design or value out of range, or a block without an adaptive design,
// gives MFPROP_NOTHING with the document as it was.
int32_t mfApplyPropertyChange(LAYOUTSETSTR* set, DOCUMENTSTR* document, VIEWSTR* view, VIEWSTR* second,
                              int32_t command, int32_t value, int32_t layout, int32_t design, int32_t block,
                              int32_t back);
// A layout change on every block: each other block's row of the same
// design takes its allowed layout of the name (or of its design's
// alternative name); the view's block then takes `index`. Without a name
// the name of `index` in the view's block is used. MFPROP_NOTHING when the
// view's row, its design or the layout is missing.
int32_t mfApplyLayoutToLinked(LAYOUTSETSTR* set, DOCUMENTSTR* document, VIEWSTR* view, VIEWSTR* second,
                              int32_t command, int32_t index, const char16_t* name);
// 1 when a layout choice of `index` (a layout of the view's block's design)
// would change a row: the view's own row shows another layout, or, with
// linked blocks, a row of the same design in another block would take a
// layout it does not show yet. 0 when every row it reaches shows it already
// (or nothing is there to change).
int32_t mfLayoutChoiceChanges(LAYOUTSETSTR* set, const VIEWSTR* view, int32_t index);
// A font change on every block, matched by name in each row's chosen
// layout; the view's block last with `index`.
int32_t mfApplyFontToLinked(LAYOUTSETSTR* set, DOCUMENTSTR* document, VIEWSTR* view, VIEWSTR* second,
                            int32_t command, int32_t index, const char16_t* name);
// Marks the rows the user changed (row flag 0x0001, block flag 0x0002) in
// the scope (block, design: -1 for all) and decides whether the old
// designs are kept: 1 when they are to be recorded as variations (the
// user declined, or was not asked, to replace a changed design, or a
// fixed text was edited), else 0. Declined, the choice bits of that block
// and of every later block in scope are cleared. `declined`, when given,
// is set to 1 when a changed design was met and is not to be replaced
// (the user said no, or was not asked), else 0.
int32_t mfMarkRowsForRegen(LAYOUTSETSTR* set, int32_t layout, int32_t block, int32_t design, int32_t countHidden,
                           int32_t ask, int32_t* declined = nullptr);
// Asks whether changed designs may be replaced (dialog 1051) or a design
// reset (dialog 1125): 6 for yes, 7 for no.
int32_t mfConfirmReplace(LAYOUTSETSTR* set, HWND parent, int32_t reset);
// Asks (dialog 1125), then resets the view's design: every part shown, no
// hidden items, and the links, variations and overrides of its chosen
// layout dropped before it is generated anew. 1 when reset; 0 when
// declined, when there is no such design, or when generation failed.
int32_t mfResetDesignToDefault(HWND window, LAYOUTSETSTR* set, DOCUMENTSTR* document, VIEWSTR* view);

// Entries of a choice set in an adaptive design, clamped (null without
// layouts, or without fonts).
const MFLAYOUTSTR* mfDesignLayoutAt(const MFDESIGNSTR* design, const MFSELECTIONSTR* choice);
const MFFONTSTR* mfDesignFontAt(const MFDESIGNSTR* design, const MFSELECTIONSTR* choice);
// The font of the index in the row's chosen layout (clamped); null without
// layouts or fonts.
const MFFONTSTR* mfDesignFontEntry(const MFDESIGNSTR* design, const LABELDESIGNSTR* row, int32_t font);
// A font entry's name as the user sees it: empty for the unnamed default
// entry and for null.
const char16_t* mfFontEntryName(const MFFONTSTR* font);

// The names of the last layout and font the user chose (63 characters at
// most; empty when none yet).
const char16_t* mfLastLayoutName();
const char16_t* mfLastFontName();

// The rules a property change follows on one row of an adaptive design.
// Note layout: the row takes the layout's name when it has none; when the
// names match (without regard to case) the index joins the layout history.
int32_t mfNoteLayout(DOCUMENTSTR* document, LABELDESIGNSTR* row, const MFDESIGNSTR* design, int32_t layout);
// The first history entry the row allows, else the first allowed layout of
// the row's chosen layout name, else the first allowed one; 0 when the row
// allows every layout.
int32_t mfCompatibleLayout(const LABELDESIGNSTR* row, const MFDESIGNSTR* design);
// The first font of the layout whose name is `name` (without regard to
// case); 0 for no name or no match.
int32_t mfFontByName(const MFDESIGNSTR* design, int32_t layout, const char16_t* name);

// Copies the field states and hidden items of row `source` to every other
// of the `count` rows (the block gains flag 0x0040 where a part comes on,
// 0x0080 where one goes off). 0; -1 when memory ran out (the rows copied
// so far keep their copy).
int32_t mfSyncPartStates(DOCUMENTSTR* document, LABELDESIGNSTR* rows, int32_t count, int32_t source, BLOCKSTR* block,
                         const MFDESIGNSTR* design);
