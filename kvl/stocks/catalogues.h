// Catalogue services: the catalogues' set-up and loading, their entry
// sources, the lookups of stock and adaptive-design items, and the board
// renderer's page hook.
#pragma once

#include <cstdint>
#include <string>

#include "gxmemman/gxbase.h"
#include "gxwin/gdi.h"

struct CATALOGSTR;
struct CATENTRYSTR;
struct DOCUMENTSTR;
struct GXHLIST;
struct GXHLISTITEM;
struct GXSTRLIST;
struct LABELSTOCKLOCSTR;
struct LABELSTOCKSTR;
struct VIEWSTR;

// The folders the catalogues use, each ending in a separator: the program
// folder's template subfolder (stock files, adaptive designs), the user's
// templates, the online service's templates, and the folder of the index
// files. Set once the settings are read, before catDefineAll.
void catSetFolders(const GXCHAR* templateFolder, const GXCHAR* userFolder, const GXCHAR* tarnwellFolder,
                   const GXCHAR* indexFolder);
// Fills the six catalogue records (order 1, 2, 0, 4, 3, 5); catDefine one.
void catDefineAll();
void catDefine(CATALOGSTR* catalogue, int32_t kind);
// The catalogue's tree: read from its index file when the check finds its
// sources unchanged, else built from the sources and written again. Null
// only when no tree list can be made.
GXHLIST* catLoad(int32_t kind, int32_t showProgress);
// Frees and loads again, building from the sources; true with a tree.
int32_t catReload(int32_t kind);
// Frees the pools and the tree.
void catFree(int32_t kind);
// How many times a catalogue was built from its sources in this process.
int32_t catBuildCount(int32_t kind);
// How many source files its builds opened in this process: each stock the
// stocks catalogue loaded, each file handed to another catalogue's entry
// source. A load from the index file opens none.
int32_t catSourcesOpened(int32_t kind);
void catNoteSourceOpened(int32_t kind);

// Adds an entry under its category path (made when missing; a stock also
// under "first component\(sorted by product)"), naming it uniquely among
// its siblings; without a display name (aliases) the category itself takes
// the entry. The entry's name is the file title of source. 0 on failure.
int32_t catAddEntry(CATALOGSTR* catalogue, int32_t entryKind, const GXCHAR* displayName, const GXCHAR* source,
                    const GXCHAR* categoryPath, CATENTRYSTR* entry, int32_t icon);
// A path's file name without folder and extension; 0 when it does not fit.
int32_t catFileTitle(const GXCHAR* path, GXCHAR* out, int32_t length);
// The catalogue's folder, "*" and its extension; 0 when undefined.
int32_t catSearchPattern(int32_t kind, GXCHAR* out, int32_t length);
// The stocks tree's leaf whose entry name is reference (ignoring case):
// the first also named name, else the last found; null for none or an
// empty argument.
GXHLISTITEM* catFindStockItem(const GXCHAR* reference, const GXCHAR* name);
// Sets the opened bit of a tree's only top-level item.
void catTreeOpenFirst(GXHLIST* tree);
// Opens a lone top-level item and fills the tree-list control controlId of
// window with the tree's rows; with first and count both 0 or more, only
// count rows from row first. The rows filled, -1 without such a control.
int32_t catFillListControl(GXHLIST* tree, HWND window, int32_t controlId, int32_t first, int32_t count);
// Opens the items along a backslash path (names compared exactly) and
// answers the shown row of the last one matched (the last item of the
// level where a name was not found); -1 for an empty tree.
int32_t catOpenPath(GXHLIST* tree, const GXCHAR* path);

// The printing subsystem's list of the print add-ons found usable (names
// upper-cased): printing adds to it, and it is emptied at start-up and
// whenever the stocks catalogue is built from its sources.
GXSTRLIST* catUsableAddOns();
// Start-up: scans the stock files and loads the catalogues 0, 1 (then
// Personal Favorites), 2, 5 and 4, each only while the ones before gave a
// tree, with progress; freeFirst frees 1, 2 and 0 first. 1 when every load
// gave a tree.
int32_t catRebuildAll(int32_t freeFirst);
// After a template was saved: reloads 1 and 2 and, when both gave a tree,
// rebuilds 5 (its result, 1 when rebuilt).
int32_t catRefreshUser();
// The user template file of a stock name: the user templates folder and
// the name made safe (stkSafeFileName) with the template extension. 1, or 0
// (out empty) for an empty name, no folder or a path too long.
int32_t stkUserTemplatePath(const GXCHAR* name, GXCHAR* out, int32_t capacity);
// The Personal Favorites category of the stocks tree from the settings
// (section "UserStock"); pairs whose stock is gone are dropped from the
// settings and the rest renumbered from 0. 0 when an item cannot be added.
int32_t catAddFavourites();
// The ".DST" file of an adaptive-design entry (the file as the folder
// spells it); an empty text and 0 for no entry.
int32_t catMotiflexPath(const CATENTRYSTR* entry, GXCHAR* out, int32_t length);
// For part n of an entry's stock: the design type group (adaptive-design
// type names separated by ";") its type name has in the stock files, and
// the adaptive-design item catFindMotiflex finds for that name. Null when
// the part does not exist, has no name or nothing is found.
const GXCHAR* catPartDesignNames(const CATENTRYSTR* entry, int32_t n);
void* catPartMotiflex(const CATENTRYSTR* entry, int32_t n);
// A free name "~pxNNNN.kvd" (NNNN four lower-case hex digits counted down
// from 7cff) in the temporary folder; 0 (out unchanged) when none is free.
int32_t catTempDocumentPath(GXCHAR* out, int32_t length);

// Entry sources (called as kind, path, write time low and high, size low
// and high). The stocks' source walks the loaded stock files itself.
int32_t catAddStockFile(int32_t kind, const GXCHAR* path, uint32_t writeLow, uint32_t writeHigh, uint32_t sizeLow,
                        uint32_t sizeHigh);
// The adaptive designs' source: the design file's catalogue name
// category\name gives one entry (kind 4) named name under category; a file
// whose name cannot be read or has no category adds nothing.
int32_t catAddDesignFile(int32_t kind, const GXCHAR* path, uint32_t writeLow, uint32_t writeHigh, uint32_t sizeLow,
                         uint32_t sizeHigh);
int32_t catAddDesignEntry(CATALOGSTR* catalogue, const CATENTRYSTR& head, int32_t preference, int32_t type,
                          const GXCHAR* name, const GXCHAR* path, const GXCHAR* category);
// The template catalogues' source (kinds 1 and 2): the file is opened as a
// document; its entry is named by the file's title (first character upper
// case, the rest lower case) under the category its layout set names, else
// "Templates". A file that does not open adds nothing.
int32_t catAddTemplateFile(int32_t kind, const GXCHAR* path, uint32_t writeLow, uint32_t writeHigh, uint32_t sizeLow,
                           uint32_t sizeHigh);
int32_t catLoadTemplateFile(int32_t kind, const GXCHAR* path, uint32_t writeLow, uint32_t writeHigh,
                            uint32_t sizeLow, uint32_t sizeHigh);
int32_t catAddTemplateEntry(CATALOGSTR* catalogue, const CATENTRYSTR& head, const GXCHAR* displayName,
                            const GXCHAR* path, const GXCHAR* category, uint32_t stockOffset, int32_t hasDesigns);
// What a stock directory entry gives a stock's catalogue entry besides the
// stock itself: its display name and category path, and from the
// directory's extension the design set, keywords, hidden mark, variant and
// alias value.
struct CATSTOCKSOURCE {
  std::u16string display;
  std::u16string category;
  std::u16string designSet;
  std::u16string keywords;
  uint16_t directoryFlag = 0;
  int16_t variant = 0;
  uint32_t aliasValue = 0;
};
// Makes the stock entry (kind 0) of a loaded stock, referenced "#id,variant",
// and adds it to the stocks catalogue; 0 (nothing added) when it cannot be.
int32_t catAddStockEntry(CATALOGSTR* catalogue, LABELSTOCKSTR* stock, const LABELSTOCKLOCSTR* loc,
                         int32_t catalogueId, const CATSTOCKSOURCE& source);
// Makes the alias entry (kind 6) of a stock file's alias: the category
// named by aliasName becomes selectable as the whole file with the alias
// value as variant. 0 when nothing was added (no name, no memory).
int32_t catAddAliasEntry(CATALOGSTR* catalogue, const GXCHAR* path, const GXCHAR* aliasName, uint32_t value);
// Pool offsets of a stock's description and print add-on pair (-1 none).
int32_t catStockDescription(CATALOGSTR* catalogue, LABELSTOCKSTR* stock);
int32_t catPrintAddOnPair(CATALOGSTR* catalogue, LABELSTOCKSTR* stock);

// The catalogue item of the adaptive designs of a type name, or null.
void* catFindMotiflex(const GXCHAR* typeName);
// The page-paint hook of a label document (board rendering).
int32_t stkBoardPageHook(int32_t type, DOCUMENTSTR* document, VIEWSTR* view, HDC* dc, int32_t page, int32_t active,
                         int32_t finish);
