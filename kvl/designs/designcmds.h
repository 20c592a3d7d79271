// The design, background, picture and clip-art commands of the adaptive
// designs and artwork that the document command dispatcher calls, each
// with the view's current cell. Each answers 1 when it changed something
// (or, where said, its own code), 0 when it was cancelled or did nothing.
#pragma once

#include <cstdint>

#include "gxwin/gxwin.h"

struct BLOCKSTR;
struct DOCUMENTSTR;
struct LABELDESIGNSTR;
struct LAYOUTSETSTR;
struct OBJECTSTR;
struct VIEWSTR;

// Design dialogs: the parts of the design shown (Show/Hide items), the
// arrangement of designs per block, the layouts browser, the design
// picture, the stock of the current block (block -1: the view's).
int32_t mfDesignPartsCommand(HWND owner, LAYOUTSETSTR* set, DOCUMENTSTR* document, VIEWSTR* view);
// The project label types dialog (defined with the document windows,
// windows/arrangedlg.cpp, as it builds the left panel again).
int32_t mfArrangeDesignsDialog(HWND owner, VIEWSTR* view, LAYOUTSETSTR* set);
int32_t mfSelectLayoutDialog(HWND owner, VIEWSTR* view, LAYOUTSETSTR* set);
int32_t mfDesignPictureDialog(HWND owner, LAYOUTSETSTR* set, DOCUMENTSTR* document, VIEWSTR* view);
int32_t mfChooseStockForBlock(HWND owner, VIEWSTR* view, LAYOUTSETSTR* set, int32_t block);
// Whether the view's layout lets its designs be arranged per block (the
// block list then ends with an entry that opens the arrangement): the
// project label types dialog would list at least two label types.
int32_t mfLayoutAllowsArrange(VIEWSTR* view, LAYOUTSETSTR* set);
// The colour scheme of the current design: -2 automatic, -1 dark, 0 mixed,
// 1 light, 2 no background.
int32_t mfSetColourScheme(VIEWSTR* view, LAYOUTSETSTR* set, int32_t scheme);
// The background properties dialog of the current design.
int32_t mfBackgroundDialog(HWND owner, VIEWSTR* view);

// Backgrounds of the current design: a picture file of the user's own, the
// background library, removed, a plain shade, the library's folders.
int32_t artChooseBackgroundFile(VIEWSTR* view, LAYOUTSETSTR* set);
int32_t artBackgroundLibraryDialog(VIEWSTR* view);
int32_t artRemoveBackground(VIEWSTR* view);
int32_t artSetBackgroundShade(VIEWSTR* view);
int32_t artBackgroundFolderList(VIEWSTR* view);
// The album-art collage of the current design.
int32_t artCollageCommand(HWND owner, VIEWSTR* view);
// A scanned picture as a new picture or, with asBackground, as the
// background of the current design of a layout.
int32_t artTwainAcquire(DOCUMENTSTR* document, LAYOUTSETSTR* set, int32_t layout, int32_t asBackground);
// The clip-art browser (mode 0 the library, 1 a folder with its title
// string and path): 1 inserted, 2 the online content is to be opened
// instead, 0 nothing.
int32_t artClipArtBrowser(VIEWSTR* view, int32_t mode, int32_t titleId, const char16_t* folder);
// A new text frame in the visible part of the current label, holding
// "Your Text Here" when asked, with the caret in it; its creation is one
// undo step. 1 when made.
int32_t artInsertPlaceholderText(VIEWSTR* view, int32_t withText);
// A text frame on the view's current design page holding text (may be
// null): at the rectangle given relative to the label's top-left corner,
// cut to the visible part of the label, or with no rectangle at the default
// place. The new frame (null when none was made) goes into result. 0.
int32_t artCreateTextFrame(VIEWSTR* view, const RECT* rect, const GXCHAR* text, OBJECTSTR** result);
// The text frames of the current design side by their role (4, 8, 12; the
// last of each role wins); without any, a new empty frame takes role 4 and
// is the first. 1 when the frames were found or made.
int32_t artFindDesignTextFrames(VIEWSTR* view, OBJECTSTR** first, OBJECTSTR** second, OBJECTSTR** third);
// A new barcode at the default place of the current label (its object to
// result); 0. The address block's barcode of the current design side (role
// bit 4), made when missing; null when it cannot be made.
int32_t artCreateBarcodeObject(VIEWSTR* view, OBJECTSTR** result);
OBJECTSTR* artAddressBlockObject(VIEWSTR* view);
// A picture file inserted into the current design at (900, 900) from the
// label's corner, sized by its resolution: temporary (the file is a copy
// of the program's), the picture object's second and first option. 1 when
// inserted.
int32_t artInsertPictureFile(VIEWSTR* view, const char16_t* path, int32_t temporary, int32_t secondOption,
                             int32_t firstOption);

// Picture libraries of the backgrounds: a library by its number (null when
// there is none), the library of a block's design side, and its picture
// at an index of a folder (1 with the picture's folder and file name,
// buffers of 261 units).
struct MFPICLIBSTR;
MFPICLIBSTR* mfPictureLibrary(int32_t number);
MFPICLIBSTR* mfBlockLibrary(LAYOUTSETSTR* set, LABELDESIGNSTR* row, BLOCKSTR* block, int32_t layout, int32_t side);
int32_t mfLibraryPictureCount(const MFPICLIBSTR* library);
int32_t mfLibraryDefaultFolder(const MFPICLIBSTR* library);
int32_t mfLibraryPictureAt(const MFPICLIBSTR* library, int32_t index, int32_t folder, char16_t* folderPath,
                           char16_t* fileName);
// Pictures of a folder of a library (folder 0, or a negative one: all).
int32_t mfLibraryFolderPictureCount(const MFPICLIBSTR* library, int32_t folder);
// The library's index of the picture at a position (0-based) among the
// pictures of a folder, or -1. A list asked in order is walked once.
int32_t mfLibraryPictureIndexAt(const MFPICLIBSTR* library, int32_t index, int32_t folder);
// The 1-based position, among the pictures of a folder, of the picture of
// that file name (without regard to case), or -1. Asking again for the
// same picture or a neighbour does not walk the library.
int32_t mfLibraryPictureIndex(const MFPICLIBSTR* library, const char16_t* fileName, int32_t folder);

