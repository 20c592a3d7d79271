// The picture file dialog: every place that asks the user for a picture
// file runs it. It reaches the canvas as dlgOpenPicture, the seam of
// canvas/picturecreate.h. Instead of a file the user may bind the picture to
// a merge field: the path then comes back as the field's reference, "{name}".
#pragma once

#include <cstdint>

#include "gxwin/gxwin.h"

struct DOCUMENTSTR;
struct VIEWSTR;

// Dialog 2117: item 0 the file name (control 1152), 1 Save with Document
// (11), 2 Always Preview (30), 3 the preview box (18, drawn here), 4 the
// merge switch (19, a button), 5 the file type (1136), 6 the file list
// (1121). Buttons 14 Preview and 31 Browse.
enum : uint32_t { DLG_PICTURE_FILE = 2117, DLG_PICTURE_MERGE_FIELD = 2090 };
// The picture browser the Browse button opens, and the file-type list
// whose first entry chooses the pictures it shows.
enum : uint32_t { DLG_PICTURE_BROWSER = 1122, DLG_PICTURE_TYPES = 2045 };
enum : int32_t {
  PFI_NAME = 0,
  PFI_EMBED = 1,
  PFI_ALWAYS_PREVIEW = 2,
  PFI_PREVIEW_BOX = 3,
  PFI_MERGE = 4,
  PFI_TYPE = 5,
  PFI_FILES = 6,
  PFI_COUNT = 7,
};
enum : int32_t { PFC_PREVIEW = 14, PFC_MERGE = 19, PFC_BROWSE = 31 };
// The merge field chooser: item 0 the field names, 1 the merge option, 2
// the way back to the file dialog (control 13).
enum : int32_t { PMI_NAMES = 0, PMI_OPTION = 1, PMI_BACK = 2, PMI_COUNT = 3 };
enum : int32_t { PMC_BACK = 13 };
// Titles and captions.
enum : uint32_t {
  DLG_STR_PICTURE_FILE = 2125,
  DLG_STR_NEW_PICTURE = 2457,
  DLG_STR_USE_MERGE_FIELD = 2650,
  DLG_STR_SAVE_WITH_DOCUMENT = 2651,
};

// What the path names: 1 nothing (empty) or a file that cannot be opened,
// -1 a wildcard or a folder, 0 a readable file.
int32_t dlgCheckPicturePath(const char16_t* path);
// The preview of a width x height picture in a box: fitted without being
// enlarged and centred.
RECT dlgFitPicturePreview(int32_t width, int32_t height, const RECT& box);

// Runs the dialog (see dlgOpenPicture in canvas/picturecreate.h): 1 when a
// file or a merge field was chosen, 0 when cancelled. A wildcard, a folder
// or a file that is not a picture is refused and the dialog asked again (a
// file that does not load as a picture with the load notice); an accepted
// dialog without a name chose nothing. In merge mode the path comes back
// as the field's reference and *embed as 0. *format is the chosen file's
// picture format (1 PNG, 2 JPEG), -1 when no file was loaded.
int32_t dlgOpenPictureDialog(HWND owner, DOCUMENTSTR* document, VIEWSTR* view, char16_t* path, int32_t* embed,
                             int32_t* format, int32_t newPicture, int32_t folderKey, int32_t titleId,
                             int32_t* mergeOption);
// The merge field chooser: text (count units) becomes "{name}" of the
// chosen field, *mergeOption (when given) the option item. The way back to
// the file dialog, offered when mergeMode is given, clears *mergeMode and
// answers 1 with the text as it was. 0 when cancelled or the document has
// no merge field names.
int32_t dlgPictureMergeField(DOCUMENTSTR* document, VIEWSTR* view, HWND owner, char16_t* text, int32_t count,
                             int32_t* mergeOption, int32_t* mergeMode);

// What the last picture file dialog showed: its title, the merge switch's
// caption, and the name its preview showed last (empty: blank).
struct DLGPICFILEFACE {
  char16_t title[64];
  char16_t mergeCaption[128];
  char16_t previewName[261];
  RECT previewRect;  // where the picture was painted in the box (empty: not painted)
};
const DLGPICFILEFACE* dlgPictureFileFace();
