// Setting up a document's layout set from stocks: one layout per stock with
// its geometry, one design row per block, the page format of a label page
// and the hooks through which the canvas reaches the layout set.
#pragma once

#include <cstdint>

#include "doc/layoutset.h"
#include "win32/wintypes.h"

struct DOCUMENTSTR;
struct VIEWSTR;

// Message shown when a stock reference resolves but cannot be installed.
enum : uint32_t { IDS_TEMPLATE_UNSUPPORTED = 1626 };
// Shows that message with the reference over the window.
void winReportUnsupportedStock(HWND frame, const GXCHAR* reference);

LAYOUTSETSTR* winSetupLayoutSet(HWND frame, HWND viewWindow, DOCUMENTSTR* document, VIEWSTR* view,
                                const GXCHAR* reference, int32_t paperChoice, int32_t plainStock, int32_t generate,
                                const GXCHAR* const* designFiles, const SHEETLAYOUTSTR* sheet,
                                const LABELPARTSTR* geometries, intptr_t unused12, intptr_t unused13,
                                const int32_t* designChoices, const GXCHAR* categoryPath, void* fileMode,
                                uint32_t stockOffset, const GXCHAR* stockPath, const GXCHAR* name, intptr_t unused20,
                                LAYOUTSETSTR* set, int32_t n, int32_t linked);
void winFindFirstLayout(LAYOUTSETSTR* set, int32_t* layout, int32_t* block, int32_t* side);
int32_t winLayoutSetHook(int32_t request, VIEWSTR* view, intptr_t value1, intptr_t value2);
int32_t winLayoutSetReady(LAYOUTSETSTR* set);
// Lays out again the objects of one design cell (front or back page) and
// then the main flow, as an export does (layLayOutDocument, LAY_EXPORT).
// Non-zero when everything was laid out.
int32_t winLayoutDesignPage(LAYOUTSETSTR* set, DOCUMENTSTR* document, VIEWSTR* view, int32_t layout, int32_t block,
                            int32_t backSide, int32_t design);
// The program-wide handle-drawing switch of the board: 1 while a view
// scrolls in background size and position mode (the label frame's sizing
// handles are then not drawn), else 0.
extern int32_t& winDrawFrameHandles;
// The layout set of a document window; null when the window has none or
// the set is not usable.
struct DOCWINSTR;
LAYOUTSETSTR* mfWindowLayoutSet(DOCWINSTR* window);

// The adaptive design a block takes from the design catalogue: among the
// designs under `items` (a list of catalogue tree items and their
// descendants; an item with children is not a candidate itself), the first
// of `name` (ignoring case, when a name is given), else the one of greatest
// preference (above 0) of `type` (0 for a negative type), else of greatest
// preference of type 0 (any type for a negative type); the first in tree
// order among equals. Null when none fits.
struct GXHLISTITEM;
GXHLISTITEM* winFindCatalogueDesignIn(GXHLISTITEM* items, int32_t type, const GXCHAR* name);
// The same choice among one catalogue item's designs (catFindMotiflex),
// with the chosen design's file path into out (260 units and the end): 1,
// or 0 with an empty path when none is chosen or its file is not known.
// A category path (names joined with backslashes) makes the choice at that
// place of the item's designs, taking its first design when none is
// preferred; a category the item does not hold changes nothing.
int32_t winFindCatalogueDesign(void* item, int32_t type, const GXCHAR* name, const GXCHAR* categoryPath,
                               GXCHAR* out);
// The adaptive designs of one catalogue item that suit a design kind:
// mfFilterByKey keeps every item with children and, for a key of 0 or
// more, only the leaves whose design entry is of that type or of type 0
// (a negative key keeps everything). mfMotiflexSubtree clones the item's
// children (the item itself when it has none) through it into a tree of
// their own, which the caller frees with gxFreeHList; null without an item.
// A name (the design set when not empty, else the names text) narrows it: its
// part before the first ';', when not empty, is looked for by item name
// below the item (depth first, without regard to case) and the found
// item's children are cloned instead; null when no item has that name.
struct GXHLIST;
int32_t mfFilterByKey(GXHLIST* tree, GXHLISTITEM* item, intptr_t key);
GXHLIST* mfMotiflexSubtree(void* item, int32_t key, const GXCHAR* names = nullptr, const GXCHAR* designSet = nullptr);
// Repaints a view's window.
void winInvalidateView(VIEWSTR* view);
// Refreshes the font boxes of the strips.
void winRefreshFontBoxes(DOCUMENTSTR* document, VIEWSTR* view);
