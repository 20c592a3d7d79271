// Adaptive designs: the design rows of the blocks of a layout set, their
// overrides of generated objects and design object links, and the stored
// form of the rows inside the layouts section of a document file.
#pragma once

#include <cstdint>

#include "doc/designrows.h"
#include "doc/layoutset.h"
#include "doc/services.h"
#include "gxmemman/stream.h"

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
struct MFGENCONTEXTSTR {
  DOCUMENTSTR* document;
  VIEWSTR* view;
  MFOVERRIDELISTSTR** overrides;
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
// Stored size of the per-type block of a link state.
int32_t mfLinkTypeBytes(int32_t type);
// 1 for the object types a link can stand for (every design object type).
int32_t mfLinkTypeKnown(int32_t type);

// ---------------------------------------------------------------------------
// Stored form of design rows (the layouts section, once per block).

// The versioned block that carries the back sides.
enum : int32_t { MF_ROWS_FVB_ID = 4097, MF_ROWS_FVB_VERSION = 2 };

// Writes the block's stock texts and rows. 1, or 0 after message 2001.
int32_t docWriteBlockRows(DOCUMENTSTR* document, GXFILE stream, LAYOUTSETSTR* set, int32_t layout, int32_t block);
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
// Generation and the board view (not built yet: see docs/placeholders.md).

struct VIEWSTR;
void mfLayoutPaperBrush(LAYOUTSETSTR* set, int32_t layout, int32_t paperChoice);
int32_t mfDesignLayoutCount(MFDESIGNSTR* design);
int32_t mfRebuildDesignRow(LAYOUTSETSTR* set, DOCUMENTSTR* document, VIEWSTR* view, int32_t a, int32_t b, int32_t c,
                           int32_t d);
// Chooses and applies the automatic colour scheme of one side of a row
// (done for every side of the rows read).
void mfApplyColourScheme(LAYOUTSETSTR* set, LABELDESIGNSTR* row, MFDESIGNSTR* design, int32_t block, int32_t layout,
                         int32_t side, uint16_t sideFlags);
int32_t mfSetCurrentCell(LAYOUTSETSTR* set, VIEWSTR* view, int32_t layout, int32_t block, int32_t design,
                         int32_t side, int32_t s1, int32_t s2, int32_t s3, int32_t s4, int32_t s5);
