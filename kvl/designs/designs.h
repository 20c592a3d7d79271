// Adaptive designs: the design rows of the blocks of a layout set, their
// overrides of generated objects and design object links, and the stored
// form of the rows inside the layouts section of a document file.
#pragma once

#include <cstdint>

#include "doc/designrows.h"
#include "doc/layoutset.h"
#include "doc/services.h"
#include "gxmemman/stream.h"
#include "gxwin/gdi.h"

struct DOCUMENTSTR;
struct MFDESIGNSTR;

// ---------------------------------------------------------------------------
// Blocks, rows and their defaults.

int32_t mfLayoutSetUsable(LAYOUTSETSTR* set);
void mfLayoutSetDone(LAYOUTSETSTR* set);
// The block record; a negative block gives the layout's first block; null
// without a set or for a layout or block out of range.
BLOCKSTR* mfBlock(LAYOUTSETSTR* set, int32_t layout, int32_t block);
MFDESIGNSTR* mfBlockDesign(LAYOUTSETSTR* set, int32_t layout, int32_t block);
// The design property panel's seven properties (label template,
// background, layout, accent, font, point size, colour) as the current
// design offers them: the control's command id, the design panel's button,
// the current choice (0-based; -1 when the side's background is not among
// the choices), the number of choices, the largest number over every
// adaptive design of the document (mfPanelListSizes), the property's bit in
// the panel masks, the caption's label string and, when item n >= 1 is
// asked for, that item's entry (a layout, accent, font, point size or
// colour of the adaptive design). Any other property is all zero (0).
enum { MF_PANEL_PROPERTIES = 7 };
struct MFPROPDESCSTR {
  int32_t command;
  int32_t button;
  int32_t current;
  int32_t count;
  int32_t largest;
  uint16_t bit;
  int32_t labelId;
  int32_t mode;
  const void* entry;
};
int32_t mfDescribePanelProperty(int32_t property, LAYOUTSETSTR* set, BLOCKSTR* block, MFDESIGNSTR* design,
                                LABELDESIGNSTR* row, MFPROPDESCSTR* out, int32_t layout, int32_t blockIndex,
                                int32_t item, int32_t side);
// The five largest counts (layouts, accents, fonts, point sizes and
// colours, the last plus one) over every adaptive design of every layout's
// blocks, into the set's panelLargest; 0.
int32_t mfPanelListSizes(LAYOUTSETSTR* set);
// The query form for a cell (the caller's view's layout, block, design row
// and side): the property's design panel button, its number of choices and
// its bit; 1 for a property 0-6, else 0 with all three 0.
int32_t mfDrawPanelItem(int32_t property, LAYOUTSETSTR* set, int32_t layout, int32_t block, int32_t design,
                        int32_t side, int32_t* control, int32_t* choices, uint32_t* bit);
// The property's largest count as the panel counts it: 0 while its bit is
// clear in the set's shown mask (the panel groups' mask), else the label
// templates of the layout, the Background list's entries, or the largest
// count over every adaptive design (mfPanelListSizes first).
int32_t mfPanelLargest(LAYOUTSETSTR* set, int32_t property, int32_t layout);
// Whether the property gets a control: its largest count is above 1 (the
// Background's above 0).
int32_t mfPanelVisible(LAYOUTSETSTR* set, int32_t property, int32_t layout);
// Columns of the panel for a usable width: the visible properties (at
// least 1), columns (width + 6) / 110 held to 1 and that count, control
// width (width + 6) / columns - 6 held to 104..250, and the gaps before
// each column (gaps[0] 0; one column: gaps[1] the width left over; else the
// spare width spread over the gaps between controls, the later ones
// taking the remainder). gaps holds MF_PANEL_PROPERTIES + 1 entries (may
// be null). Answers the column count.
int32_t mfPanelColumns(LAYOUTSETSTR* set, int32_t width, int32_t* controlWidth, int32_t* gaps, int32_t layout = 0);
// Whether the Background control must be filled again: 0 when the library
// and folder are those last filled and the library was not rebuilt since;
// else they are remembered and 1 (always 1 without a library).
int32_t mfPanelLibraryChanged(LAYOUTSETSTR* set, LABELDESIGNSTR* row, int32_t layout, BLOCKSTR* block, int32_t side,
                              int32_t count);
// The name of a panel list entry that is a text of its own ("No Background"):
// a record whose first member is the name, as the entries of layouts,
// accents, fonts, sizes and colours begin with theirs.
struct MFPANELTEXTSTR {
  const char16_t* name;
};
// Number of layouts of an adaptive design (0 for none).
int32_t mfDesignLayoutCount(MFDESIGNSTR* design);
// The block's design-option value: its vary-all switch (0 off, also for a
// missing block).
int32_t mfDesignOptionValue(LAYOUTSETSTR* set, int32_t layout, int32_t block);
// The document that holds the block's template objects: a negative layout
// or block is taken from the document's current view; the template
// document of the block's adaptive design when it has one, else the set's
// own document. Null without a set.
DOCUMENTSTR* mfBlockTextDoc(LAYOUTSETSTR* set, int32_t layout, int32_t block);
// mfAddPages (adding pages to a document): doc/services.h.

// A row with the defaults of a reset: flags 0x0006, wrap margin 120, no
// playlist, side flags 12, scale and zoom 100 on both sides, empty lists.
void mfInitDesignRow(LABELDESIGNSTR* row);
// Defaults of one side.
void mfInitDesignSide(LABELSIDESTR* side);
// Frees every list of the row (fields and their values, variations,
// overrides, links, collage lists, names) and zeroes it.
void mfFreeDesignRow(DOCUMENTSTR* document, LABELDESIGNSTR* row);
void mfFreeDesignSide(DOCUMENTSTR* document, LABELSIDESTR* side);
// Deep copy of `from` into the zeroed record `to` (lists from the
// document's pool). On failure `to` holds nothing and 0 is returned.
int32_t mfCloneDesignRow(DOCUMENTSTR* document, LABELDESIGNSTR* to, const LABELDESIGNSTR* from);
int32_t mfCloneDesignSide(DOCUMENTSTR* document, LABELSIDESTR* to, const LABELSIDESTR* from);
// Frees the rows of a block and leaves it with none.
void mfFreeBlockRows(DOCUMENTSTR* document, BLOCKSTR* block);
// Gives a block `count` default rows in place of its rows. 1 or 0.
int32_t mfSetDefaultRows(DOCUMENTSTR* document, BLOCKSTR* block, int32_t count);
// The wrap margin as shown: a user's value is kept as its complement.
int32_t mfWrapMargin(const LABELDESIGNSTR* row);

// ---------------------------------------------------------------------------
// Label outlines: the shape a design's text frames wrap inside.

// What a label's outline is made from: its rectangle on the design page,
// its nominal size, disc flag, centre hole and artwork with its flags.
struct MFLABELSHAPESTR {
  RECT rect;
  SIZE nominal;
  int32_t disc;
  int32_t hole;
  LABELARTREFSTR* artwork;  // null without readable artwork
  int32_t artFlags;
};
// The shape of the labels of a block; 0 for a layout or block out of range.
int32_t mfLabelShapeOf(LAYOUTSETSTR* set, int32_t layout, int32_t block, int32_t design, MFLABELSHAPESTR* out);
// The outline chain of a shape with a wrap margin: the label's edge (from
// the artwork's shape records, else its rectangle or disc) inset by the
// margin, the artwork's free areas and the centre hole grown by it. Its
// first outline, or null when none could be made.
OBJECTSTR* mfBuildLabelOutline(GXPOOL* pool, const MFLABELSHAPESTR& shape, int32_t margin);
// A copy of the points (relative to rect's top-left) each moved by distance
// toward half rect's width and height (away from it without inset); null
// for no points.
POINT* mfInsetPoints(GXPOOL* pool, const POINT* points, int32_t count, const RECT* rect, int32_t inset,
                     int32_t distance);
int32_t mfShiftToward(int32_t value, int32_t centre, int32_t inset, int32_t distance);
// The points' bounding rectangle; the points become relative to its
// top-left corner. 0.
int32_t mfPointsBounds(RECT* out, POINT* points, int32_t count);
// Keeps chain under the two keys: replaces an entry's chain (freeing the
// old one; 1) or appends an entry (0; when the cache cannot grow the chain
// is not kept and stays the caller's).
int32_t mfCacheOutline(GXPOOL* pool, MFOUTLINECACHESTR* cache, int32_t key1, int32_t key2, OBJECTSTR* chain);
OBJECTSTR* mfFindCachedOutline(const MFOUTLINECACHESTR* cache, int32_t key1, int32_t key2);
// Frees every cached chain and the entries; the count becomes 0.
int32_t mfFreeOutlineCache(DOCUMENTSTR* document, MFOUTLINECACHESTR* cache);
// A block's object references (its outline cache), freed.
void mfFreeObjectRefs(DOCUMENTSTR* document, MFOUTLINECACHESTR* list);
// Command 134, Wrap to Label Bounds: the view's current design row wraps
// its text frames inside the label (or stops); the document is formatted
// again and the window repainted. 0.
int32_t mfToggleWrapToLabel(HWND window, LAYOUTSETSTR* set, DOCUMENTSTR* document, VIEWSTR* view);
// Command 135, the wrap margin dialog (1139) of the view's current design
// row: OK turns wrapping on and keeps a changed margin as the user's value.
// The document is formatted again either way. 0.
int32_t mfWrapMarginDialog(HWND window, LAYOUTSETSTR* set, DOCUMENTSTR* document, VIEWSTR* view);
// Draws the bands of the outline chain the block keeps for the row's wrap
// margin: a line at each band's left and right over its height. Nothing
// while the row does not wrap or no chain is cached yet. 0.
int32_t mfDrawWrapOutline(HDC dc, BLOCKSTR* block, const LABELDESIGNSTR* row);
// Whether the object takes part in text wrapping: not a second-layer
// object that design generation made for a row that does not wrap to the
// label, nor a playlist text frame its row hides. 1 or 0.
int32_t mfObjectWrapsToLabel(DOCUMENTSTR* document, const OBJECTSTR* object);
// A text copy from the document's pool; null for null or on failure.
char16_t* mfDupText(DOCUMENTSTR* document, const char16_t* text);

// ---------------------------------------------------------------------------
// Overrides of generated objects.

// The list of (layout name, font name) of a side; with add 1 a missing list
// is added at the head. A font name's leading "Default: " prefix is ignored.
MFOVERRIDELISTSTR* mfFindOverrideList(DOCUMENTSTR* document, MFOVERRIDELISTSTR** head, const char16_t* layout,
                                      const char16_t* font, int32_t add);
MFOVERRIDESTR* mfFindOverride(DOCUMENTSTR* document, MFOVERRIDELISTSTR* list, int32_t field, int32_t type,
                              int32_t add);
void mfDropOverridesForLayout(LABELDESIGNSTR* row, const char16_t* layout);

// What generation hands the override steps: the target document, the view
// its text is laid out in (may be null), and the override pointer of the
// side being generated.
struct OBJECTSTR;
struct VIEWSTR;
// The link steps also take the side's two link lists, the name of the
// layout being generated and the cell whose objects are generated.
struct MFGENCONTEXTSTR {
  DOCUMENTSTR* document;
  VIEWSTR* view;
  MFOVERRIDELISTSTR** overrides;
  LINKGROUPSTR** liveLinks;
  LINKGROUPSTR** keptLinks;
  const char16_t* layoutName;
  int32_t layout, block, design;
  int32_t rebuild;
};
// While a new generated object is bound: finds or adds the override of
// (layout entry, font entry) and (field, object type), puts the user's
// changed format, transparency, fill and line fields back on the object and
// remembers what generation made (with those fields). The entries begin
// with their names. 1 when something was applied, 0 otherwise or when the
// layout has no name.
int32_t mfApplyOverrides(MFGENCONTEXTSTR* context, const char16_t* layoutEntry, const char16_t* fontEntry,
                         OBJECTSTR* object, int32_t field);
// Before an old generated object is replaced: adds to its override the
// fields in which the object now differs from what was generated and keeps
// its current values as the user's. 1 when the override existed, else 0
// (nothing recorded).
int32_t mfRecordObjectOverride(MFGENCONTEXTSTR* context, const char16_t* layoutEntry, const char16_t* fontEntry,
                               OBJECTSTR* object, int32_t field);
void mfFreeOverrides(MFOVERRIDELISTSTR** head);
MFOVERRIDELISTSTR* mfCloneOverrides(DOCUMENTSTR* document, const MFOVERRIDELISTSTR* first, int32_t* ok);
int32_t mfWriteRowOverrides(GXFILE stream, DOCUMENTSTR* document, LABELDESIGNSTR* row);
int32_t mfReadRowOverrides(GXFILE stream, DOCUMENTSTR* document, LABELDESIGNSTR* row, int32_t fillLine);

// ---------------------------------------------------------------------------
// Design object links.

LINKGROUPSTR* mfFindLinkGroup(DOCUMENTSTR* document, LINKGROUPSTR** list, const char16_t* name, int32_t create);
void mfRemoveLinkGroup(LINKGROUPSTR** list, LINKGROUPSTR* group);
LINKGROUPSTR* mfCopyLinkList(DOCUMENTSTR* document, const LINKGROUPSTR* list);
void mfFreeLinkList(LINKGROUPSTR** list);
int32_t mfClearLinkGroups(LABELDESIGNSTR* row);
int32_t mfWriteObjectLinks(GXFILE stream, LABELDESIGNSTR* row);
int32_t mfReadObjectLinks(GXFILE stream, DOCUMENTSTR* document, LABELDESIGNSTR* row);
// Generation steps, in the order design generation calls them for one
// side (see linkgen.cpp): prepare (rebuilds only), each old generated
// object, close, each new generated object, finish.
int32_t mfPrepareLinks(MFGENCONTEXTSTR* context, int32_t page);
int32_t mfLinkOldObject(MFGENCONTEXTSTR* context, OBJECTSTR* object);
int32_t mfCloseLinkGroup(MFGENCONTEXTSTR* context);
int32_t mfLinkNewObject(MFGENCONTEXTSTR* context, OBJECTSTR* object);
int32_t mfFinishLinks(MFGENCONTEXTSTR* context, int32_t page);
// Before the objects marked empty are deleted: their live links are kept
// aside, as an object's of another layout, not taken as user deletions.
int32_t mfSetAsideEmptyLinks(MFGENCONTEXTSTR* context, int32_t page);

// The link id of an object: 0 unless generated; a text frame's field
// number kept with its store; a generated group without a field number is
// given the next negative id of this generation.
int32_t mfObjectLinkId(OBJECTSTR* object);
// 1 when the link stands for the object: same type, and the same id or
// (loose) both ids negative.
int32_t mfLinkNodeMatches(const LINKNODESTR* link, OBJECTSTR* object, int32_t loose);
// Copies the object's state into the link state (apply 0) or the state
// back onto the object (apply 1).
void mfTransferLinkState(OBJECTSTR* object, LINKSTATESTR* state, int32_t apply);
void mfCaptureLinkState(OBJECTSTR* object, LINKSTATESTR* state);
void mfApplyLinkState(OBJECTSTR* object, const LINKSTATESTR* state);
// Puts the user's edited state on the object; nothing (0) for a state that
// records a deletion.
int32_t mfApplyEditedState(const LINKNODESTR* link, OBJECTSTR* object);
// A zeroed link for the object: id, type and the generated state as the
// object stands now.
void mfInitLinkNode(LINKNODESTR* link, OBJECTSTR* object, int32_t id);
LINKNODESTR* mfNewLinkNode(DOCUMENTSTR* document, OBJECTSTR* object);
// The first link of the group standing for the object (loose: negative ids
// match and the object must be unchanged; the link then takes the
// object's id). `previous` gets the link before it (null at the head).
LINKNODESTR* mfFindLinkNode(LINKGROUPSTR* group, OBJECTSTR* object, int32_t loose, LINKNODESTR** previous);
// 1 when the object moved or resized by more than 10 units, or any of its
// per-type values differs from what was generated.
int32_t mfLinkStateChanged(const LINKNODESTR* link, OBJECTSTR* object);

// Object list operations of the link steps. A group whose members change
// loses its anchoring rules (they name members by position).
int32_t mfUnlinkObject(DOCUMENTSTR* document, OBJECTSTR* object);
void mfRemoveObject(DOCUMENTSTR* document, OBJECTSTR* object);
// The members take the group's place in order; the group is freed.
void mfDissolveGroup(DOCUMENTSTR* document, OBJECTSTR* group);
// A group member moves to just after its group. 1, or 0 for an object that
// is no member.
int32_t mfMoveOutOfGroup(DOCUMENTSTR* document, OBJECTSTR* object);
// One pass (1 groups, 2 deletions, 3 small groups) of the finish step on
// one object; 1 when it changed something.
int32_t mfApplyLinkDeletions(MFGENCONTEXTSTR* context, OBJECTSTR* object, int32_t pass);
int32_t mfGroupAtMostOne(const OBJECTSTR* object);
// Moves the generated members of a group that is not generated out of it
// (nested such groups likewise) and frees the groups left empty. 1 when
// the group itself was freed.
int32_t mfReleaseGeneratedMembers(DOCUMENTSTR* document, OBJECTSTR* group);

// Stored size of the per-type block of a link state.
int32_t mfLinkTypeBytes(int32_t type);
// 1 for the object types a link can stand for (every design object type).
int32_t mfLinkTypeKnown(int32_t type);

// ---------------------------------------------------------------------------
// Inserting, copying and deleting design rows (rowops.cpp).

// 1 when the blocks of the current view's layout (layout 0 without a view)
// are linked. Blocks whose row counts went apart switch linking off for
// good (not while the Select Layout dialog is open or designs are set up
// from a template).
int32_t mfBlocksLinked(LAYOUTSETSTR* set);
// Clones a side's collage files and its two collage number lists into the
// side `to` (its other members untouched). 1, or 0 with none cloned.
int32_t mfCopySideLists(DOCUMENTSTR* document, LABELSIDESTR* to, const LABELSIDESTR* from);
// Copies `source` over `target` (freeing what the target held): names,
// collage lists and fields are cloned, and unless noLists the allowed
// layouts, history and attached list; links, overrides and variations are
// mfCopyRowData's. With target == source the row is reset to the defaults
// (wrap margin 120, no playlist, side flags 12, scales 100) and its fields
// to shown entries without values. Row flag 0x0004 is set. 1, or 0 when
// memory runs out (the target then unchanged).
int32_t mfCopyDesignRow(LAYOUTSETSTR* set, MFDESIGNSTR* design, int32_t block, LABELDESIGNSTR* target,
                        LABELDESIGNSTR* source, int32_t noLists, int32_t layout);
// Copies the field list, variations, link lists and override lists of row
// `source` of a block into row `target`, replacing the target's. 1 or 0.
int32_t mfCopyRowData(DOCUMENTSTR* document, BLOCKSTR* block, int32_t source, int32_t target);
// The objects of designs [first, end) of a block's cell move n designs
// down (later) or up (earlier), onto their new design pages.
void mfMoveRowObjectsDown(LAYOUTSETSTR* set, int32_t layout, int32_t block, int32_t first, int32_t end, int32_t n);
void mfMoveRowObjectsUp(LAYOUTSETSTR* set, int32_t layout, int32_t block, int32_t first, int32_t end, int32_t n);
// Inserts n rows at the position (at or past the end: appended), adding
// the pages the designs need; the rows are copies of row `source` (old
// numbering; -1: the row that was at the position, or the last row; a
// block without rows gets reset rows). 1, or 0 on failure.
int32_t mfInsertDesignRows(LAYOUTSETSTR* set, MFDESIGNSTR* design, int32_t layout, int32_t block, int32_t position,
                           int32_t n, int32_t source);
// Deletes n rows from first with their objects; later designs move up;
// pages past the last one any block needs go while they are empty. 1 or 0.
int32_t mfDeleteDesignRows(LAYOUTSETSTR* set, int32_t layout, int32_t block, int32_t first, int32_t n,
                           int32_t update, int32_t select);
// The delete on every other block when linked, then on the given one.
int32_t mfApplyToLinkedBlocks(LAYOUTSETSTR* set, int32_t layout, int32_t block, int32_t first, int32_t n,
                              int32_t update);
// Copies the objects of design `source` of a block (the view's layout) onto
// the pages of design `target`, each moved by the difference of the two
// labels' origins, unselected and bound to the target. 1, or 0 when an
// object could not be copied.
int32_t mfCopyRowObjects(DOCUMENTSTR* document, VIEWSTR* view, LAYOUTSETSTR* set, int32_t block, int32_t source,
                         int32_t target);
// Inserts n designs after the last design of the view's block (before the
// view's current design with `before`), each a copy of the current design
// with its fields, variations, links, overrides and objects. With select
// the first new design becomes current. Without playlistFlag, `playlists`
// (may be null) gives the new designs' playlist indexes in order. 1, or 0
// when the rows could not be inserted or a copy failed.
int32_t mfInsertDesigns(LAYOUTSETSTR* set, VIEWSTR* view, int32_t n, int32_t before, int32_t select,
                        int32_t playlistFlag, int32_t* playlists);
// Inserts one row at the position (a copy of row `source`, or a reset row
// in an empty block) and regenerates it from the block's adaptive design
// with the view on the new cell. The result of the regeneration.
int32_t mfInsertRowInBlock(LAYOUTSETSTR* set, int32_t layout, int32_t block, VIEWSTR* view, int32_t position,
                           int32_t source);
// 1 when the layout may be chosen for the row: its allowed-layouts list
// names it, or the list is empty (no restriction).
int32_t mfKeyAllowed(const LABELDESIGNSTR* row, int32_t layout);
// Releases the adaptive designs linked to the blocks of every layout.
void mfFreeDesignLinks(LAYOUTSETSTR* set);

// ---------------------------------------------------------------------------
// Layout-text names, colour schemes, string pairs and printer margins
// (layoutnames.cpp).

// Text outputs hold MF_NAME_CHARS characters with the terminator.
enum { MF_NAME_CHARS = 261 };

// Settings the designs read; the frame fills them when it loads the
// settings: "UnprintableRegion" (safe margins, default 0) and the low four
// bits of "BkPicDefault" (placement of a plain background, default 4).
struct MFSETTINGSSTR {
  int32_t safeMargins;
  int32_t backgroundPlacement;
};
MFSETTINGSSTR* mfSettings();

// The value of at most `max` leading decimal digits (0 when none).
int32_t mfParseDigits(const char16_t* text, int32_t max);
// Splits a background picture's file name "key-schemes.options.title.bcb"
// (folders ignored). 1 for a layout-text name (extension ".bcb"), else 0
// with only the extension filled (whenever the name has a "."). Each
// output may be null and is cleared first.
int32_t mfParseLayoutName(const char16_t* path, char16_t* key, char16_t* schemes, char16_t* options, char16_t* title,
                          char16_t* extension);
void mfLayoutNameKey(const char16_t* path, char16_t* out);
void mfLayoutNameSchemes(const char16_t* path, char16_t* out);
// The title, else the plain file name.
void mfLayoutNameTitle(const char16_t* path, char16_t* out);
// Key, title and extension joined, else the plain file name.
void mfLayoutNameItemText(const char16_t* path, char16_t* out);
// 1 for a layout-text name: out (may be null; cleared first) gets the
// placement kind (0 layout-defined, 1 tiled, 2 covering, 3 inset) and the
// signed brightness number of its options.
int32_t mfParseTextOptions(const char16_t* path, int32_t* out);
// Sets a side's placement mode and inset flag, brightness adjustment (ten
// times the number) and scale and zoom (100) from a picture's name; a name
// without options gets the default placement and no adjustment.
void mfApplyTextOptions(const char16_t* path, uint16_t* placement, int16_t* brightness, int32_t* scale,
                        int32_t* zoom);

// -1 "dark", 0 "other", 2 "nobackground", any other class "light".
const char16_t* mfSchemeName(int32_t colourClass);
// Luminance class of a colour (red in bits 0-7): 2 white, -1 dark, 1 light.
int32_t mfColourClass(uint32_t rgb);
// percentA of a and the rest of b per channel, limited to 255.
uint32_t mfBlendColours(uint32_t a, uint32_t b, int32_t percentA);
// 1 when `name` is one of the "-"-separated names of the list numbered
// below *position (all when negative); *position becomes its number.
int32_t mfMatchSchemeList(const char16_t* name, const char16_t* list, int32_t* position);

// A list of (key, value) texts, each allocated with vmAlloc.
struct MFPAIRSTR {
  char16_t* key;
  char16_t* value;
};
struct MFPAIRLISTSTR {
  MFPAIRSTR* entries;
  int32_t count;
};
MFPAIRLISTSTR* mfClearPair(MFPAIRLISTSTR* pair);
void mfFreeStringPairs(MFPAIRLISTSTR* list);

// Folds how far a block's labels reach into the printer's margins
// (crossing: left, top, right, bottom, each 0 or negative) into its label
// inset (x, y); records in the block whether its labels cross the margin.
void mfPrinterOffsetBounds(LAYOUTSETSTR* set, int32_t layout, int32_t block, int32_t* crossing, int32_t* inset);
// The board area of a design view in device units: the client rectangle
// of the view's parent (the view frame) with its left edge moved right by
// the vertical ruler's thickness and its top down by the horizontal
// ruler's (rulers count only when the document has a layout set). 1; 0
// when the view has no window or the window no parent.
int32_t mfBoardRect(VIEWSTR* view, RECT* out, int32_t* rulerThickness);
// Invalidates (and erases) the board area in the view frame: 1; 0 without
// a board (mfBoardRect).
int32_t mfInvalidateBoard(VIEWSTR* view);

// ---------------------------------------------------------------------------
// Compatible layouts and colour schemes (compat.cpp), the compatibility
// files (compatfile.cpp).

// The working record of a compatible-layout choice, filled from a design
// row (list, count, capacity), its block (stock key index) and one side
// (background index), and stored back after one operation.
struct MFLAYOUTFITSTR {
  int32_t* list;  // ascending layout indexes; null when empty (no restriction)
  int32_t count;
  int32_t capacity;
  int32_t stockKeyIndex;    // 0 = the default stock entry
  int32_t backgroundIndex;  // 0 = the default background entry
  int32_t layoutStockId;    // catalogue id of the layout's stock reference
  GXPOOL* pool;             // the list is allocated from it
};
using MFRENDERCTX = MFLAYOUTFITSTR;

// Refills the list by the first of four rules that gives a layout: the
// background (b != 0), the default background (b != 0), the stock key
// (s != 0), the default stock. None: the list is released. 1.
int32_t mfCompatibleLayouts(MFLAYOUTFITSTR* compat, MFDESIGNSTR* design);
// Appends one index, growing the list by 10 entries when full. 1, or 0 when
// memory runs out (the list then unchanged).
int32_t mfAddCompatibleLayout(MFLAYOUTFITSTR* compat, MFDESIGNSTR* design, int32_t layout);
// Stock key index := the 1-based position of the id among the design's
// stock keys (0 when absent or without a design); then, with a design, the
// list is recomputed. 1.
int32_t mfSelectStockKey(MFLAYOUTFITSTR* compat, MFDESIGNSTR* design, int32_t catalogueId);
// mfCompatibleLayouts when the design is not null. 1.
int32_t mfRecomputeCompatible(MFLAYOUTFITSTR* compat, MFDESIGNSTR* design);
// Sets the side's current scheme name (its override, else the schemes of
// its background's layout-text name, else the automatic scheme) and the
// record's background index (the design's background named by the key of
// that name, else the "$" entry whose scheme stands first in the scheme
// name), then recomputes the list. 1.
int32_t mfChooseColourScheme(DOCUMENTSTR* document, MFLAYOUTFITSTR* compat, MFDESIGNSTR* design,
                             LABELSIDESTR* side);
// The automatic scheme name of a side (MF_NAME_CHARS characters): from the
// brightness of its picture, or the class of its colour fill;
// "nobackground" without either.
void mfComputeColourScheme(DOCUMENTSTR* document, char16_t* outName, LABELSIDESTR* side);
// Records one entry of a compatibility file: bits is a set over layouts
// (MF_COMPAT_WORDS words; bit i = layout i suits the entry). A name is
// looked up by its file-name part without regard to case (added when
// new); an empty or null name and id 0 are the default entry. A repeated
// entry replaces the earlier one's layouts. 1, or 0 when memory runs out.
enum { MF_COMPAT_WORDS = 14, MF_COMPAT_LAYOUTS = 32 * MF_COMPAT_WORDS };
int32_t mfAddBackgroundEntry(MFDESIGNSTR* design, const char16_t* name, const uint32_t* bits);
int32_t mfAddStockEntry(MFDESIGNSTR* design, int32_t catalogueId, const uint32_t* bits);
// The n-th background name (from 1), or null.
const char16_t* mfBackgroundName(const MFDESIGNSTR* design, int32_t n);
// The index of a background name (its file-name part, compared without
// regard to case); 0 when the design does not know it.
int32_t mfBackgroundIndex(const MFDESIGNSTR* design, const char16_t* name);
// 1 when the name is not a layout-text name, or when its brightness number
// times 10 differs from the side's brightness adjustment by more than 500.
int32_t mfTextSizeDiffers(const char16_t* name, const LABELSIDESTR* side);

// The compatibility files beside a design file, ".dsb" (backgrounds) and
// ".dss" (stock catalogue ids): mfReadBackgroundLayouts and
// mfReadStockLayouts in doc/services.h (the document store reads them with
// the design file).
// One line of at most size - 1 characters (the rest of a longer line is
// dropped); a line ends at CR, LF or the end of the file. 1 while a line
// was read, 0 at the end with nothing read.
int32_t mfReadLine(GXFILE stream, char16_t* buffer, int32_t size);

// The render context of the block operations: filled from a layout set,
// layout, block, design row and side (each optional), and stored back.
void mfSaveContext(MFLAYOUTFITSTR* context, LAYOUTSETSTR* set, int32_t layout, BLOCKSTR* block,
                   LABELDESIGNSTR* row, int32_t side);
// 1, or 0 when the layout's stock changed meanwhile (a caller's fault).
int32_t mfRestoreContext(MFLAYOUTFITSTR* context, LAYOUTSETSTR* set, int32_t layout, BLOCKSTR* block,
                         LABELDESIGNSTR* row, int32_t side);

// Applying a stock to blocks of a layout (stockapply.cpp): block -1 means
// every block; the name may be null (then no quick-start default is
// written). Loads the stock, gives each block its part (by adaptive-design
// type), moves the designs onto the new labels and updates the block
// definitions. 1 when the stock was applied, 0 when the reference did not
// resolve or the stock did not load (nothing changed).
int32_t mfApplyStockToLayout(VIEWSTR* view, LAYOUTSETSTR* set, const GXCHAR* reference, const GXCHAR* stockName,
                             int32_t block, int32_t layout);

// ---------------------------------------------------------------------------
// Quick start and template settings (templatesettings.cpp).

enum { MF_TEMPLATE_KEY = 17, MF_TEMPLATE_TEXT = 281 };

// The short key of a template or part name (at most 16 characters): its
// first ten characters that are not spaces, then, when anything is left,
// five hexadecimal digits folded from the rest. Empty for null.
void mfTemplateNameKey(const char16_t* name, char16_t* out);
// "QuickStart\DefaultStock\" and the base of the block's adaptive-design
// type (vmAlloc; the caller frees it); null for type "NOMOTIFLEX" or when
// memory runs out.
char16_t* mfQuickStartKey(LAYOUTSETSTR* set, int32_t block, int32_t layout);
// The block's own stock reference, else the "ID" of its quick-start
// section. 1 when the output is not empty.
int32_t mfBlockStockRef(LAYOUTSETSTR* set, int32_t layout, int32_t block, char16_t* out, int32_t size);

// What the template chooser remembers of a template, and of one part.
struct TEMPLATEVALSTR {
  char16_t templateName[MF_TEMPLATE_TEXT];
  char16_t value[MF_TEMPLATE_TEXT];
};
struct TEMPLATESETSTR {
  char16_t templateName[MF_TEMPLATE_TEXT];
  char16_t partName[MF_TEMPLATE_TEXT];
  char16_t design[MF_TEMPLATE_TEXT];
  char16_t background[MF_NAME_CHARS];
  int32_t noBackground;
  int32_t useDesign;
  int32_t fillDialogType;
  int32_t layout;
};
// The template's value: kept in the cache, or (persist) written as
// "Template" of the template's section and dropped from the cache. 1.
int32_t mfTemplateSettingsStore(const TEMPLATEVALSTR* record, int32_t persist);
// Fills the part's settings from the cache or its saved section; the
// defaults and 0 when there are none. resetChoices forces "UseMotiflex" 1
// and "FillDlgType" and "Layout" -1.
int32_t mfReadTemplateSettings(TEMPLATESETSTR* record, int32_t resetChoices);
// As the store, for a part: cached, or written with "Set" = 1. 0 with skip.
int32_t mfTemplateSettingsCache(const TEMPLATESETSTR* record, int32_t persist, int32_t skip);
// Frees both caches (the chooser closes). 0.
int32_t mfFreeTemplateSettings();

// ---------------------------------------------------------------------------
// Design undo records (undo.cpp): a header, then entries back to back, each
// a type, a payload length and the payload; entries start on 8-byte
// boundaries.

struct MFUNDOSTR {
  DOCUMENTSTR* document;
  VIEWSTR* view;
  LAYOUTSETSTR* set;
  uint16_t entryCount;
  uint32_t length;  // bytes, header included
};

enum : uint16_t {
  MFUNDO_LAYOUT = 1,
  MFUNDO_BLOCK = 2,
  MFUNDO_ROW = 3,
  MFUNDO_OBJECTS = 4,
  MFUNDO_RANGE = 5,
  MFUNDO_VIEW = 6,
  MFUNDO_SIDES = 7,
};

struct MFUNDOLAYOUTENTRY {
  uint16_t layout, templateNumber, blocks;
};
struct MFUNDOBLOCKENTRY {
  uint16_t layout, block, flags, varyAll;
  int32_t designs;
};
// A kept design row with copies of its lists and names; its font entry
// is the design's and its field list is kept by the objects entry.
struct MFUNDOROWENTRY {
  uint16_t layout, block, design;
  LABELDESIGNSTR row;
};
// The objects of a design's front and back pages and a copy of its fields.
struct MFUNDOOBJECTSENTRY {
  uint16_t layout, block, design;
  OBJECTSTR* chains[2];
  int32_t fieldCount;
  MFFIELDSTR* fields;
};
struct MFUNDORANGEENTRY {
  uint16_t layout, block, first, count, exists;
};
struct MFUNDOVIEWENTRY {
  uint16_t zero, block, side, design, changed;
  OBJECTSTR* current;
  uint16_t state;
};
// Both sides from their flags on; the collage lists are the entry's own.
struct MFUNDOSIDESENTRY {
  uint16_t layout, block, design;
  LABELSIDESTR sides[2];
};

// The state of a record being written (replay 0) or applied (replay 1).
struct MFUNDOCURSOR {
  int32_t kind;
  int32_t lowDesign, highDesign;
  int32_t repaintAll, objectsChanged, cellChanged;
  OBJECTSTR* tracked;
  MFUNDOSTR* record;
  int32_t position;  // byte offset of the next entry
  uint16_t passed;   // entries passed
  uint16_t replay;
  LAYOUTSETSTR* set;
  DOCUMENTSTR* document;
  VIEWSTR* view;
  int32_t side, block, design;
};

// Room for one entry: appended while writing (the record is made on the
// first entry); while applying, the entry at the cursor when it has the
// same type and length, else a new one inserted there. The zero-filled
// payload, or null when memory runs out.
void* mfUndoAddEntry(MFUNDOCURSOR* cursor, uint16_t type, uint32_t length);
void mfUndoReaderInit(MFUNDOCURSOR* cursor, MFUNDOSTR* record);
// The next entry's payload, its type and the low 16 bits of its length;
// null after the last entry.
void* mfUndoReaderNext(MFUNDOCURSOR* cursor, uint16_t* type, uint16_t* length);
// What the entries own: a kept row's lists and names, a design's object
// chains and field copy, a side pair's collage lists.
void mfUndoFreeRows(MFUNDOCURSOR* cursor, MFUNDOROWENTRY* entry);
void mfUndoFreeBlock(MFUNDOCURSOR* cursor, MFUNDOOBJECTSENTRY* entry);
void mfUndoFreePair(MFUNDOCURSOR* cursor, MFUNDOSIDESENTRY* entry);
// Frees a record of the kind with everything its entries own. 0.
int32_t mfUndoFree(int32_t kind, MFUNDOSTR* record);

// Design undo steps (undoapply.cpp). Kinds 0-21: an even kind undoes an
// operation, the odd kind after it redoes it.
//
// Records, before an operation changes anything, what it may change over
// the range (layout -1: every layout; block -1: every block) and registers
// the record in the undo store. pair (may be null) is the first design or
// position flag and the count of the operation. 1 when the store took it;
// 0 when the record could not keep everything (memory, or an object that
// cannot be copied), nothing then registered.
struct GXUNDOENTRY;
int32_t mfRecordDesignUndo(LAYOUTSETSTR* set, int32_t kind, int32_t layout, int32_t block, int32_t design,
                           const int32_t* pair);
// The bookkeeping of a design-row operation before it runs: the design
// undo step of that kind over the range (layout and block -1: all), with
// the operation's (first design or position, count) pair for the row
// operations 4 (delete) and 6 (insert). As mfRecordDesignUndo.
int32_t mfForEachDesignRow(LAYOUTSETSTR* set, int32_t kind, int32_t layout, int32_t block, int32_t design,
                           const int32_t* pair);
// Exchanges what the record keeps with what is current and registers it
// again under the partner kind. 0 done, 1 when the store refused it.
int32_t mfUndoApply(GXUNDOENTRY* undo);
// The callback of every design undo step: perform, free, menu text, busy.
int32_t mfUndoCallback(GXUNDOENTRY* undo, int32_t command, int32_t size, char16_t* text);
// Removes the design undo steps of the document (of every document for
// null), then the document's ordinary undo steps.
void mfClearDesignUndo(DOCUMENTSTR* document);

// ---------------------------------------------------------------------------
// Stored form of design rows (the layouts section, once per block).

// The versioned block that carries the back sides.
enum : int32_t { MF_ROWS_FVB_ID = 4097, MF_ROWS_FVB_VERSION = 2 };

// Writes the block's stock texts and rows. 1, or 0 after message 2001.
int32_t docWriteBlockRows(DOCUMENTSTR* document, GXFILE stream, LAYOUTSETSTR* set, int32_t layout, int32_t block);
// 1 when the side's background picture is written into the document file
// with its rows: a picture marked kept (placement 0x40) whose data can be
// read. A kept picture whose file is gone is written as a link to it.
int32_t mfSideKeepsPicture(const LABELSIDESTR* side);
// Reads them for a file of version major.minor. 1, or 0 after message 2093;
// on failure the block keeps no rows read here.
int32_t docReadBlockRows(DOCUMENTSTR* document, GXFILE stream, LAYOUTSETSTR* set, int32_t layout, int32_t block,
                         int32_t major, int32_t minor);
// The check that follows reading once the document's playlists are read
// (they come after the layouts section): a row bound to a playlist the
// document does not have is unbound (playlist -1), as older files that lost
// a playlist are opened. Answers how many rows were unbound.
int32_t mfCheckRowPlaylists(DOCUMENTSTR* document, LAYOUTSETSTR* set);

// ---------------------------------------------------------------------------
// Generation, backgrounds and the board view (what is not built yet is in
// docs/placeholders.md).

struct VIEWSTR;
// Stores the layout's label-template number (a negative number keeps the
// stored one) and hands the layout's paper colour to the document (white
// when the layout has none).
void mfLayoutPaperBrush(LAYOUTSETSTR* set, int32_t layout, int32_t labelTemplate);
// Makes sure a side's background picture has its natural size: 1 when it
// is known or cannot be computed, 0 when the picture cannot be loaded.
int32_t mfLoadBackgroundSize(LABELSIDESTR* side);
// Regenerates every side of design row `design` of a block (-1: the view's
// block) from the block's adaptive design (designs/generate.cpp). With
// reset the variation kept for the chosen layout and accent is dropped.
// 0 when there is no such block, row or design, or a side could not be
// generated (that side's page is then as it was).
int32_t mfRebuildDesignRow(LAYOUTSETSTR* set, DOCUMENTSTR* document, VIEWSTR* view, int32_t block, int32_t design,
                           int32_t record, int32_t reset);
// Chooses and applies the automatic colour scheme of one side of a row
// (done for every side of the rows read): the row's compatible layouts and
// the side's background index follow. The result of mfChooseColourScheme.
int32_t mfApplyColourScheme(LAYOUTSETSTR* set, LABELDESIGNSTR* row, MFDESIGNSTR* design, int32_t block,
                            int32_t layout, int32_t side, uint16_t sideFlags);
// Makes a design cell (layout, block, design row, side) the view's current
// one: the old cell's focus frames taken off the board and the new one's
// drawn, the guide lines repainted at the old and the new design area,
// the document's design area, the rulers' label origin in label view,
// the scroll limits (keepLimits with scroll: recomputed at once), the
// design property panel filled (with `panel`, without `select`, or with
// keepLimits; never while scrolling without keepLimits), the block's zoom
// when the block changes. The selected objects of other cells
// are let go; with `select` the cell starts with nothing selected in an
// object tool, else with its editing target (mfSelectDesignCell) or, when
// it offers none, with nothing and the pointer. 0 when the block does not
// exist.
int32_t mfSetCurrentCell(LAYOUTSETSTR* set, VIEWSTR* view, int32_t layout, int32_t block, int32_t design,
                         int32_t side, int32_t panel, int32_t select, int32_t keepLimits, int32_t scroll,
                         int32_t zoom);
// The view's current field and design cell follow its selected object:
// the field is the object's design field (0 for another generated object,
// -1 for a user's own, -2 with nothing selected), and the object's cell
// becomes current when it is another. 0 with nothing selected or without
// a layout set.
int32_t mfSyncCellFromObject(DOCUMENTSTR* document, VIEWSTR* view);
// Board view of a design view: sheet (1) or label (0) view, zoom (-1 fits
// the label or sheet), scroll limits from the current design.
void mfToggleSheetView(DOCUMENTSTR* document, VIEWSTR* view, HDC dc, int32_t sheet);
void mfSetZoom(DOCUMENTSTR* document, VIEWSTR* view, HDC dc, int32_t zoom);
void mfSetScrollLimits(LAYOUTSETSTR* set, VIEWSTR* view, int32_t a, int32_t b);
// The zoom tool's end: zooms a label document's view to the rectangle and
// page the drag left in the canvas's drag state.
void mfZoomToRect(DOCUMENTSTR* document, VIEWSTR* view);
// The zoom that fits width x height (design units) into the view's board
// less 20 pixels on every side, raised to a multiple of 25 and held to
// 300..4000; the board's width and height in pixels when asked. 0; 1 when
// the view has no board (the zoom is left unset).
int32_t mfFitZoom(VIEWSTR* view, int32_t width, int32_t height, int32_t* zoom, int32_t* boardWidth,
                  int32_t* boardHeight);
// Sets a fixed zoom (0 keeps the zoom and only refreshes): the rulers
// follow, the top of the window stays on a screen pixel.
void mfSetZoomPercent(VIEWSTR* view, int32_t zoom);
// The rulers' top offsets (command 13: the horizontal ruler's origin
// shift, the vertical ruler's free pixels at its top), then both zero
// points from the view's scroll and zoom; both rulers repaint.
void mfSetRulerOrigins(HWND viewWindow, VIEWSTR* view, int32_t horizontal, int32_t vertical);
// Both rulers' redraw on or off; off also takes their selection marks away.
void mfRulerRedraw(VIEWSTR* view, int32_t on);
// The label's corner (x, y on its page, snapped to a screen pixel at the
// view's zoom) as the rulers' object zero, and the label's page as the
// vertical ruler's design page; both zero points follow.
void mfSetRulerLabelOrigin(HWND viewWindow, VIEWSTR* view, int32_t x, int32_t y, int32_t page);
// Lets go of the selected objects of the view's page that belong to
// another cell (layout, block or design) than the current one. 1.
int32_t mfDeselectOutsideCell(VIEWSTR* view);
// The focus frames of the view's current design: on each side's page that
// the block shows and the view shows, drawn in the inverting mode on the
// view's context (so drawing them again takes them away); nothing when the
// document's first view does not track its cell. Then the context is set
// up for the current side's page: its answer (0 when it cannot be).
int32_t mfDrawCellFocusAll(LAYOUTSETSTR* set, VIEWSTR* view);
// Invalidates the labels of a design of the view's block (each shown and
// visible side's label with its bleed, 20 pixels around); -1 invalidates
// the whole view.
void mfInvalidateCellLabels(LAYOUTSETSTR* set, VIEWSTR* view, int32_t design);
// 1 when a page of the document lies (partly) in the view's window at its
// scroll position; 0 for one that does not or does not exist.
int32_t mfPageVisible(VIEWSTR* view, int32_t page);
// Invalidates the guide lines of the document's design area (the guides of
// its page and master page, one pixel across the area) in the document's
// active view, when that view shows the area's page.
void mfInvalidateCellGuides(DOCUMENTSTR* document);
// Invalidates the lines of a guide list (i16 count, then positions) on the
// view's context set up for their page: each position plus `across` gives
// a line from alongStart over alongLength, horizontal or vertical.
void mfInvalidateGuideLines(VIEWSTR* view, const int16_t* guides, int32_t across, int32_t alongStart,
                            int32_t alongLength, int32_t horizontal);
// Scrolls the sheet view to the view's current design.
void mfScrollToDesign(LAYOUTSETSTR* set, DOCUMENTSTR* document, VIEWSTR* view);
// The fitted zooms kept across a change of the window's size: the page in
// view fitted whole (zoom mode 1), the first page's width less its margins
// (zoom mode 2); with scroll, the view goes to that page first. 1 when the
// view was fitted.
int32_t mfScrollToPage(VIEWSTR* view, int32_t scroll);
int32_t mfScrollToFirstPage(VIEWSTR* view, int32_t scroll);
// Moves the view's current cell. Without a block (block 0, not absolute)
// in the view's layout: by `step` designs of the current block, clamped to
// the first and last (a forward step past the last appends a design to
// every block of the layout when `append` is set). With a block (absolute,
// or a step of blocks from the current one; one that does not exist beeps)
// or another layout: to the design that block showed last, or the current
// design number when the blocks are linked. The view's side is kept.
// 1 when the cell changed; 0 when nothing moved or the target does not
// exist.
int32_t mfMoveToDesign(DOCUMENTSTR* document, VIEWSTR* view, int32_t step, int32_t block, int32_t append,
                       int32_t absoluteBlock, int32_t refresh, int32_t layout);
// Whether a design row hides its playlist text frames: by the user's
// choice (row flag 0x40, hidden with 0x80), else by its layout's (0x100).
int32_t mfRowHidesPlaylist(const LABELDESIGNSTR* row);
// 1 for a playlist text frame (design flag 0x2) of a label document whose
// design row hides its playlist frames; else 0.
int32_t mfObjectHiddenByPlaylist(VIEWSTR* view, DOCUMENTSTR* document, const OBJECTSTR* object);
// mfObjectInCurrentCell and mfFollowObjectCell: doc/services.h.
// The layout option of the playlist text frames of the view's current
// cell (their store's flag TS_GAP_UNIT): action 1 sets it, 0 clears it,
// -1 only reports; changed frames are laid out again. report: 2 without
// frames, else the frames' option, -1 when they differ. 1 when the cell
// has a playlist text frame.
int32_t mfSetPlaylistFrameOption(LAYOUTSETSTR* set, VIEWSTR* view, DOCUMENTSTR* document, int32_t* report,
                                 int32_t action);
// 1 when an object of the current cell's page carries the playlist mark.
int32_t mfCellHasPlaylistFrame(LAYOUTSETSTR* set, VIEWSTR* view, DOCUMENTSTR* document);
// The label of the view's current design side grown by its bleed, on its
// design page (empty without a cell). 1.
int32_t mfCurrentLabelRect(VIEWSTR* view, RECT* out);
// With designPage: the design page of the current side and, when asked,
// the label on it; without: the sheet page that shows the design as a
// label position. 0 when the view has no context or window.
int32_t mfCurrentPageRect(VIEWSTR* view, int32_t* page, RECT* label, int32_t designPage);
// The current block's label with twice its bleed in screen pixels at the
// view's zoom, a part of a pixel counted whole. 1 (0 without a block).
int32_t mfLabelPixelSize(LAYOUTSETSTR* set, VIEWSTR* view, SIZE* out);
// The zoom that fits width x height into the board, set (label documents).
void mfZoomToFit(VIEWSTR* view, int32_t width, int32_t height, int32_t flag);
// The re-fit of zoom mode 3: nothing.
int32_t mfNoOp(VIEWSTR* view, int32_t flag);
// The ends of a view-mode switch (fromToggle) or of a zoom change: the
// view frame laid out again, scroll bars hidden where the content fits,
// the scroll limits of the mode; sheet view from the switch starts at
// (0, 0). 0 without a layout set.
int32_t mfShowLabelView(LAYOUTSETSTR* set, VIEWSTR* view, int32_t fromToggle);
int32_t mfShowSheetView(LAYOUTSETSTR* set, VIEWSTR* view, int32_t fromToggle);
// Selects in the view the first object of `chain` that belongs to the
// given design (with pickFirst, the text frame or table that comes first
// in order) and scrolls to it: when the view must move, the object's top
// comes to the window's top (with scroll 0 the view stays where it is).
// Outside the object tools the object is made current in selection mode 6
// with toolFlag, 0 without (neither adds to the selection). In the object
// tools the selection display is hidden while the object is chosen;
// keepTool, or a failure, shows it again here, otherwise the caller shows
// it with the rest of its work. 0 when nothing could be selected.
int32_t mfSelectObjectInView(VIEWSTR* view, OBJECTSTR* chain, int32_t design, int32_t pickFirst, int32_t toolFlag,
                             int32_t keepTool, int32_t scroll = 1);
// Makes the catalogue id of the stock reference the design's current stock
// key (the block's stock key index) and recomputes the compatible layouts
// of the block's rows. The result of mfSelectStockKey.
int32_t mfApplyStockKey(LAYOUTSETSTR* set, MFDESIGNSTR* design, int32_t block, const GXCHAR* reference,
                        int32_t layout, int32_t side);
