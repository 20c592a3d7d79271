// The background commands' helpers: colour fills of the current design,
// favourite backgrounds, copying a background library, the background
// browser and the extra background libraries of section "BackgroundDirs"
// with the question asked when one's disc or folder is missing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gxwin/gxwin.h"

struct GXPICSTR;
struct LAYOUTSETSTR;
struct MFPICLIBSTR;
struct VIEWSTR;

// One extra background library: name, disc name, marker file, base path,
// sub-folder, listed even when missing (mountable).
struct ARTBGLIBSTR {
  char16_t name[128], cdName[128], fileMarker[261], basePath[261], subDir[261];
  int32_t mountable;
};
std::vector<ARTBGLIBSTR> artExtraLibraries();
// The sub-folders of an extra library (base path / sub-folder) serving a
// type; null when the path cannot be made.
char16_t* artLibraryFolders(ARTBGLIBSTR* library, const char16_t* type);
// 1 when the library's marker file is there; with ask, the user is asked
// for the library's folder until it is or they give up (0).
int32_t artCheckMountedLibrary(ARTBGLIBSTR* library, HWND owner, int32_t ask);
// The folder of extra library n (1 to the number of libraries) for a type:
// its marker file checked (with ask, the user is asked for the library's
// folder until the file is there or they give up), then the first of its
// background folders serving the type into result (261 units). 1 on
// success, 0 otherwise (result empty).
int32_t artLibraryFolderCallback(HWND window, int32_t n, char16_t* result, const char16_t* type, int32_t ask);
// The question about a design side's picture whose file is missing while
// a document is read: it is not asked, and the picture not looked for
// (0): the reader goes on as for a picture that failed to load.
int32_t docAskMissingPicture(HWND window, GXPICSTR* picture, GXPICSTR* second);
// Dialog 1062: the library's base path confirmed or replaced (1), or
// cancelled (0, the path as it was).
int32_t artAskMissingFolder(ARTBGLIBSTR* library, HWND owner);

// Sets (or, with null, clears) the colour fill of the current design side,
// of every side of every block when the blocks are linked.
void artSetBackgroundColour(VIEWSTR* view, LAYOUTSETSTR* set, const uint8_t* colour);

// The favourites folder in the user's program folder (made from the
// shipped one the first time).
std::u16string artFavouritesFolder();
int32_t artIsFavourite(const char16_t* file, const char16_t* favourites);
// The browser's favourites button (its dialog item): "Remove from
// favorites" (string 1628) when the selected picture has a copy in the
// favourites folder, else "Add to favorites" (1627); enabled only with a
// picture selected (selected null or empty: none). 1 for "Remove".
int32_t artUpdateFavouriteButton(GXGENDIALOGSTR* button, const char16_t* selected, const char16_t* favourites);
// 1 added, 0 removed (sides showing the removed file get a copy of it).
int32_t artToggleFavourite(const char16_t* file, const char16_t* favourites);
// Sides of the layout set showing oldPath as a file of its own show newPath;
// with no set, those of every open document and the open stock chooser's
// background blocks.
void artReplacePictureEverywhere(LAYOUTSETSTR* set, const char16_t* newPath, const char16_t* oldPath);
// The program's views, first to last through their next links: the
// document windows install it (no view without them).
inline VIEWSTR* (*artFirstViewHook)() = nullptr;
int32_t artCopyBackgroundLibrary(const char16_t* destination, const char16_t* source);
// The names the browser shows for a picture file: its item text and, when
// asked for, its display name (261 units each).
void artBrowseItemNames(const char16_t* file, char16_t* text, char16_t* display);
// The folder list's entries, one per folder of the library in its order:
// the first ("<All Backgrounds>") as it is, every other by the last
// component of its name, indented two spaces a level below its parent.
void artAddFolderItems(const MFPICLIBSTR* library, std::vector<std::u16string>* texts);
// The library folder index of a folder below one of the roots, else -1.
int32_t artFolderIndexInList(const char16_t* folder, const char16_t* roots, const MFPICLIBSTR* library);

// The background browser (dialog 1122): 0 cancelled, 1 chosen (an empty
// result asks for no background), 2 switch between library and folder
// mode, 3 online backgrounds. Mode, library number and folder index are
// in and out.
// The page of previews shows the pictures in the shape of the label given
// (none: a plain rectangle).
struct ARTPREVIEWSTR;
int32_t artBackgroundBrowser(HWND owner, char16_t* result, const char16_t* startPath, const char16_t* folders,
                             int32_t* libraryMode, int32_t* libraryNumber, int32_t* folderIndex,
                             const char16_t* typeName, const char16_t* backgroundName,
                             const ARTPREVIEWSTR* shape = nullptr);
// The browser's page of previews: columns and rows of cells of this size
// in pixels (dialog 1122's item 3).
enum : int32_t { ART_PREVIEW_COLUMNS = 4, ART_PREVIEW_ROWS = 3, ART_PREVIEW_CELL = 100 };

// The clip-art browser: the picture browser over named folders (dialog
// 1122 with the places given, the background browser's favourites, mode
// and no-background buttons hidden): 1 with the chosen file in result (261
// units), 0 cancelled, -4 online content asked for.
struct ARTBROWSEROOT {
  std::u16string label, folder;
};
// It opens at the folder remembered under user folder startKey (99
// "ClipartSelectDir", 0 for 161 "UserPictureDir") when a root holds it, and
// remembers the chosen picture's folder there.
int32_t artPictureBrowser(HWND owner, const std::vector<ARTBROWSEROOT>& roots, int32_t titleId, char16_t* result,
                          int32_t startKey = 0);
