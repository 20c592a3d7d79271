// The picture file dialog: every place that asks the user for a picture
// file runs it. It reaches the canvas as dlgOpenPicture, the seam of
// doc/services.h.
#pragma once

#include <cstdint>

#include "gxwin/gxwin.h"

struct DOCUMENTSTR;
struct VIEWSTR;

// Dialog 2117: item 0 the file name (control 1152), item 1 Save with
// Document (control 11).
enum : uint32_t { DLG_PICTURE_FILE = 2117 };
enum : int32_t { PFI_NAME = 0, PFI_EMBED = 1, PFI_COUNT = 2 };

// What the path names: 1 nothing (empty) or a file that cannot be opened,
// -1 a wildcard or a folder, 0 a readable file.
int32_t dlgCheckPicturePath(const char16_t* path);
// Runs the dialog (see dlgOpenPicture in doc/services.h). A wildcard, a
// folder or a file that is not a picture is refused and the dialog asked
// again (a file that does not load as a picture with the load notice); an accepted
// dialog without a name chose nothing.
int32_t dlgOpenPictureDialog(HWND owner, DOCUMENTSTR* document, VIEWSTR* view, char16_t* path, int32_t* embed,
                             int32_t* format, int32_t newPicture, int32_t folderKey, int32_t titleId,
                             int32_t* mergeOption);
