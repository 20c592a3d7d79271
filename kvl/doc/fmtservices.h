// Services of the document store that the text engine's formatting
// commands call (a lower subsystem calling the store, as for the services
// of doc/services.h; docs/architecture.md lists them with the others).
#pragma once

#include <cstdint>

#include "doc/editservices.h"

struct BORDERLINESTR;
struct BORDERSTR;
struct BULLETSTR;
struct CELLBORDERSTR;
struct DOCUMENTSTR;
struct OBJECTSTR;
struct TABLEGRIDSTR;
struct CHARFMTSTR;
struct SHADESTR;
struct TEXTSTORESTR;
struct UNDOSTR;
struct VIEWSTR;

// Text engine (text/celldefaults.cpp), for the format dialogs: the program-wide
// default cell border box with its shade, from which new tables start.
// All zero until it is given values: an uninitialised default, for which
// a new table takes the reset border.
CELLBORDERSTR* objDefaultBoxBorder();
// The default fill of new objects (the default box's shade, which new
// tables give every cell), held while the program runs: all zero until the
// program's start gives it the initial shade (kind none, values 100 and
// 100, colours 0 and 7); the Shades command without a selection edits it.
SHADESTR* objDefaultShade();
// The line of new objects, held while the program runs (kind none, colour
// 0, widths 17, 33, 50 at start): new rectangles and ellipses take a copy
// of it, new line objects its first width as their pen. The Lines command
// without a selection edits it.
BORDERLINESTR* objDefaultLine();

// Text engine (text/charstyles.cpp): a character change record
// applied to a copy of format `index` and interned (the new index, -1 on
// failure); a character style found by name (-1 none); for the paragraph
// style propagation, the fields of a format equal to a style's old format
// taking its new one, and a source applied to a format except the fields
// of a difference mask, sizes scaled by percent.
int32_t dlgApplyCharChange(DOCUMENTSTR* document, const CHARFMTSTR* summary, int32_t index);
int32_t dlgFindCharStyle(DOCUMENTSTR* document, const char16_t* name);
void dlgCarryCharStyleChange(const CHARFMTSTR* oldFormat, const CHARFMTSTR* newFormat, CHARFMTSTR* format);
void dlgApplyCharFormatMasked(const CHARFMTSTR* source, CHARFMTSTR* destination, uint32_t mask, int32_t percent);

// Text engine (text/charchanges.cpp): change lists, the format-change
// elements (1, code, value, 0, 1) that turn one character format into
// another in a paragraph.
// - dlgCharFormatToCodes: each field of a format (or change record) in a
//   table of DLG_CHANGE_CODES values indexed by change code (0 style, 1
//   font, 2 size, 3 colour, 4 spacing, 5 pitch, 6 baseline offset, 7 size
//   percentage, 8 weight, 9 underline, 10 attribute 0x0040, 12 italic, 13
//   attribute 0x0800, 14 all capitals, 15 small-capitals percentage, 16
//   the fourth 16-bit field); mixed fields, and code 11, DLG_CODE_MIXED.
// - dlgParaDefaultCharFormat: the paragraph's default character format
//   copied out, and its index (-1, and the default format, when the
//   paragraph format names none).
// - dlgDiffCharFormats: the change list from `from` to `to` written to
//   out (room for DLG_CHANGE_LIST_UNITS units); the units written. A
//   change of style comes first (its value the style's format, or 0x8000
//   for the style of the paragraph's default format); then font, size,
//   the fourth field, the five bytes, the offset and the attribute fields
//   that differ and are mixed on neither side, each value 0x8000 when it
//   equals what the style gives in the paragraph.
enum : int32_t { DLG_CHANGE_CODES = 17, DLG_CODE_MIXED = -32768, DLG_CHANGE_LIST_UNITS = 16 * 5 };
struct PARAGRAPHSTR;
void dlgCharFormatToCodes(const CHARFMTSTR* format, int32_t* codes);
int32_t dlgParaDefaultCharFormat(DOCUMENTSTR* document, const PARAGRAPHSTR* paragraph, CHARFMTSTR* out);
int32_t dlgDiffCharFormats(DOCUMENTSTR* document, const PARAGRAPHSTR* paragraph, const CHARFMTSTR* from,
                           const CHARFMTSTR* to, char16_t* out);

// The undo steps of a character change, a paragraph change, a replace, an
// object's text, object copies and inserted table rows, and the newest
// step sealed: seams of the editing layer, doc/editservices.h.
struct PARAGRAPHSTR;

// Text engine (text/fmttables.cpp), for the cell borders of tables: a
// cell border record found or added (its index, -1 when memory runs out),
// change records whose four sides or shade are all mixed (nothing
// changes), and a change record's sides and shade applied to a record
// (mixed parts keep their old values).
int32_t docInternCellBorder(DOCUMENTSTR* document, const CELLBORDERSTR* record);
void docSetSideLineSpecsMixed(BORDERLINESTR* lines);
void docSetShadeSpecMixed(SHADESTR* shade);
void docApplySideLineSpecs(const BORDERLINESTR* summary, BORDERLINESTR* lines);
// A shade folded into a summary of shades: the bytes that differ become
// mixed (text/fmttables.cpp).
void docMergeShadeSpec(const SHADESTR* shade, SHADESTR* summary);
void docApplyShadeSpec(const SHADESTR* summary, SHADESTR* shade);

// docDeleteCells (the cells of the view's cell range deleted): a seam of
// the editing layer, doc/editservices.h.

// Text engine (text/fmttables.cpp): a bullet entry changed by a bullet
// change record (fields holding 0x8000, and kind 0, stay) and interned; the
// new index, -1 on failure.
int32_t docChangeBullet(DOCUMENTSTR* document, int32_t index, const BULLETSTR* change);
// Border n with a change over it (lines, distances, extent, flags and
// shade, each kept where the change holds its mark), interned: the new
// index, or -1.
int32_t docApplyBorderChange(DOCUMENTSTR* document, int32_t index, const BORDERSTR* change);

// Format and insert dialogs: the bullet the bullet dialog remembers for the
// bullet command, for the run of the program: kind (0 until the user keeps
// one, 2 dot, 3 diamond, 4 character), size (points for a character
// bullet, else design units), horizontal position, vertical offset,
// colour, character and face. The record lives with the text engine's
// bullet command (text/parasel.cpp), which reads it; the bullet dialog
// sets it.
struct DLGBULLETSTR {
  uint16_t kind;
  int16_t size;
  int16_t position;
  int16_t offset;
  int16_t colour;
  int16_t character;
  char16_t face[30];
};
DLGBULLETSTR* dlgRememberedBullet();

// Text engine (text/tablists.cpp): tab lists handed between the tab
// editors and the text engine, each a single allocation (the header, then
// its stops; freed with dlgFreeTabList). A copy (null gives an empty list
// whose default distance is mixed; null when memory runs out); the first
// stop within distance of a position taken out (its position, kind and
// leader; DLG_TABS_END when none); a stop added in position order, or, to
// a stop within 12 units, mode 0 nothing, mode 1 replacing it, mode 2
// marking it 128 (same kind and leader) or 4 (different) - the list
// possibly moved, null when it cannot grow (the list is then as it was);
// and an edit merged into the document's list `index`: the edit's stops,
// then the list's own except those cleared (a cleared position less than
// 12 units away, or every one), a mixed default distance taking the
// list's; the interned index, -1 on failure. A cleared-positions list is
// 32-bit positions in ascending order ended by DLG_TABS_END, or
// DLG_ALL_TABS_CLEARED alone.
enum : int32_t { DLG_TABS_END = -32768, DLG_ALL_TABS_CLEARED = 0x7FFFFFFF };
struct TABLISTSTR;
struct TABSTOPSTR;
TABLISTSTR* dlgCloneTabList(const TABLISTSTR* list);
void dlgFreeTabList(TABLISTSTR* list);
int32_t dlgRemoveTabStop(TABLISTSTR* list, int32_t position, int32_t distance, int32_t* kind, int32_t* leader);
TABLISTSTR* dlgAddTabStop(TABLISTSTR* list, const TABSTOPSTR* stop, int32_t mode);
int32_t dlgMergeTabList(DOCUMENTSTR* document, int32_t index, const TABLISTSTR* edited, const int32_t* cleared);

// What the paragraph pages hand back besides the edited format: the view
// and page they ran for, whether styles changed, and the further changes
// they made, each null when absent: a bullet change (BULLETSTR whose
// 16-bit fields hold 0x8000 and kind 0 where they keep the paragraph's
// own), and a tab-list edit with the positions it clears (merged into
// each paragraph's own list). Owned by the caller of the pages, zeroed before first use and
// freed with dlgFreeParagraphState; the text engine applies the further
// changes with the edited format.
struct DLGPARASTATE {
  VIEWSTR* view;
  int32_t page;
  int32_t stylesChanged;
  BULLETSTR* bullet;
  TABLISTSTR* tabs;
  int32_t* clearedTabs;
  // A change of the paragraphs' default character format (the Paragraph
  // dialog's Font button; a summary whose fields hold their marks where
  // the paragraphs keep their own), null when absent.
  CHARFMTSTR* chars;
  // A border change (the Borders and Shades pages: lines, distances,
  // extent and shade, with their marks where the paragraphs keep their
  // own), null when absent.
  BORDERSTR* border;
};
