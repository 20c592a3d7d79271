// New picture objects: a picture file chosen by the user (or a picture
// record handed in) loaded, sized to the rectangle it is made for and
// turned into a picture object; the picture tool's end of a drag.
#pragma once

#include <cstdint>

#include "win32/wintypes.h"

struct DOCUMENTSTR;
struct VIEWSTR;
struct PICTURESTR;
struct OBJECTSTR;
struct GXPICSTR;

// Fit flags of a new picture.
enum : int32_t {
  OBJ_PICFIT_NATURAL = 1,      // natural size, no wider than the rectangle
  OBJ_PICFIT_PROPORTIONS = 2,  // keep the picture's proportions
  OBJ_PICFIT_EMBED = 4,        // the picture's data goes into the document
};

// Makes a picture object of the loaded picture record for rect (left, top,
// right, bottom in design units; right and bottom come back fitted) on
// page, with the same inner margin on every side. The record's display
// size and colours are set on the way. The object is in the document's
// picture list but on no page. Null when no memory.
PICTURESTR* objCreatePictureObject(DOCUMENTSTR* document, VIEWSTR* view, GXPICSTR* record, int32_t rect[4],
                                   int32_t page, int32_t margin, int32_t fit);
// Asks for a picture file (or takes the given record), loads it and makes
// the object for rect; fit nonzero sizes the picture to its natural size
// within the rectangle's width. Null when cancelled or when the picture
// cannot be had (the user was told why).
PICTURESTR* objNewPictureObject(DOCUMENTSTR* document, VIEWSTR* view, int32_t rect[4], int32_t page,
                                int32_t margin, int32_t fit, const GXPICSTR* record);
// A path on a removable drive is replaced by a temporary copy of the file
// (isCopy 1). 1, or 0 after an error box when the copy cannot be made.
int32_t objCopyFromRemovable(char16_t* path, int32_t* isCopy);
// The notice that a picture file cannot be loaded; with the file's path
// the same is said on standard error, naming it.
void objShowPictureLoadError(HWND parent, const char16_t* path = nullptr);

// Pictures whose file comes from a merge field. objFindMergeField: the
// index among names of the field a reference names (between its last "{"
// and its final "}", without case), -1 for none. objResolveMergePicturePath:
// the file (261 units) the field gives for the record shown or printed, a
// relative name taken beside the merge file, else beside the document (an
// untitled document has no folder: nothing); the program's placeholder
// picture when the document has no merge fields; an empty path when the
// field is unknown, its value empty or still the field's name, or the name
// longer than a path can hold (said on standard error while printing).
// objRefreshMergePicture: a picture object with a merge reference takes the
// current record's file, or the placeholder marked with display flag 0x200
// (left out of print) when that gives none or does not load; a picture that
// fills its frame (options 0x4000) is cropped equally on both sides of its
// overflowing direction to cover it, else one that keeps its proportions
// has its height follow its width. 1 when the record's picture shows, 0 for
// no merge picture or the placeholder.
int32_t objFindMergeField(const char16_t* text, const char16_t* const* names, int32_t count);
void objResolveMergePicturePath(DOCUMENTSTR* document, OBJECTSTR* object, char16_t* path, const char16_t* text);
int32_t objRefreshMergePicture(DOCUMENTSTR* document, OBJECTSTR* object);
// objRefreshMergePicture for the object and, in a group, for every member
// however deeply nested; objRefreshDocumentMergePictures for every picture
// of the document's picture list (wherever it sits: on a page, in a group,
// in a text). The number of merge pictures refreshed.
int32_t objRefreshMergePictures(DOCUMENTSTR* document, OBJECTSTR* object);
int32_t objRefreshDocumentMergePictures(DOCUMENTSTR* document);
// How many picture files the merge pictures of this run decoded. A file is
// decoded once while it stays unchanged (the placeholder shown for every
// record without a picture above all), however often the layout asks.
int32_t objMergePictureDecodes();
// A print starting: a name too long for a path is said again, once for each
// record and field in a row, in this print as in the one before; a record's
// picture file, or a linked picture's, that cannot be read (no such file,
// not a regular file, not a picture) is said once for each file in each
// print.
void objStartMergePictureNotes();
// A linked picture (a file of its own, neither data kept in the document
// nor a merge reference) that did not paint or load: when its file cannot
// be read (no such file, not a regular file, no right to read it, not a
// picture it can read) that is said on standard error, "PROGRAM: the
// picture file "FILE" cannot be read (WHY): its picture is left out",
// once for each file until the next print starts, shared with the merge
// pictures' notes. 1 when the file cannot be read; 0 when it reads (the
// failure was of another kind) or the record is no linked picture.
int32_t objNoteUnreadPicture(const GXPICSTR* picture);

// The picture file dialog, which the format and insert dialogs install
// (dialogs/picfiledlg.h: dlgOpenPictureDialog): path (261 units) in and
// out, embed (save with the document) in and out, the format of the chosen
// picture (-1 none); newPicture starts from an empty path; folderKey -1
// the user's picture folder; titleId 0 the default title. 1 when a file
// was chosen; without the dialogs nothing is (0).
using OBJOPENPICTUREPROC = int32_t (*)(HWND owner, DOCUMENTSTR* document, VIEWSTR* view, char16_t* path,
                                       int32_t* embed, int32_t* format, int32_t newPicture, int32_t folderKey,
                                       int32_t titleId, int32_t* mergeOption);
inline OBJOPENPICTUREPROC objOpenPictureHook = nullptr;
inline int32_t dlgOpenPicture(HWND owner, DOCUMENTSTR* document, VIEWSTR* view, char16_t* path, int32_t* embed,
                              int32_t* format, int32_t newPicture, int32_t folderKey, int32_t titleId,
                              int32_t* mergeOption) {
  return objOpenPictureHook ? objOpenPictureHook(owner, document, view, path, embed, format, newPicture, folderKey,
                                                 titleId, mergeOption)
                            : 0;
}

// The picture dialogs, which the format and insert dialogs install
// (dialogs/picpropsdlg.h): the properties of a picture object (1 when
// changed) and the prompt for a picture file missing while a document is
// read (0 cancel, 1 skip, 2 skip all, 3 another file chosen). Unset, the
// properties change nothing and the prompt cancels.
struct OBJPICTUREDIALOGS {
  int32_t (*properties)(DOCUMENTSTR* document, VIEWSTR* view, OBJECTSTR* picture);
  int32_t (*missing)(HWND frame, DOCUMENTSTR* document, GXPICSTR* picture);
};
inline OBJPICTUREDIALOGS objPictureDialogs{};

// Application frame: the designer's option word (bit 0x80: new pictures
// are saved with the document).
int32_t appOptionWord();
