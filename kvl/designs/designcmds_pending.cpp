// Stand-ins for the design, background and clip-art commands whose dialogs
// and libraries are not built yet (docs/placeholders.md): each does
// nothing and answers 0, as a cancelled dialog does.
#include "designs/designcmds.h"

int32_t mfDesignPictureDialog(HWND, LAYOUTSETSTR*, DOCUMENTSTR*, VIEWSTR*) { return 0; }
int32_t mfSetColourScheme(VIEWSTR*, LAYOUTSETSTR*, int32_t) { return 0; }
int32_t mfBackgroundDialog(HWND, VIEWSTR*) { return 0; }

int32_t artChooseBackgroundFile(VIEWSTR*, LAYOUTSETSTR*) { return 0; }
int32_t artBackgroundLibraryDialog(VIEWSTR*) { return 0; }
int32_t artRemoveBackground(VIEWSTR*) { return 0; }
int32_t artSetBackgroundShade(VIEWSTR*) { return 0; }
int32_t artBackgroundFolderList(VIEWSTR*) { return 0; }
int32_t artCollageCommand(HWND, VIEWSTR*) { return 0; }
int32_t artTwainAcquire(DOCUMENTSTR*, LAYOUTSETSTR*, int32_t, int32_t) { return 0; }
int32_t artClipArtBrowser(VIEWSTR*, int32_t, int32_t, const char16_t*) { return 0; }
int32_t artInsertPictureFile(VIEWSTR*, const char16_t*, int32_t, int32_t, int32_t) { return 0; }

MFPICLIBSTR* mfPictureLibrary(int32_t) { return nullptr; }
MFPICLIBSTR* mfBlockLibrary(LAYOUTSETSTR*, LABELDESIGNSTR*, BLOCKSTR*, int32_t, int32_t) { return nullptr; }
int32_t mfLibraryPictureCount(const MFPICLIBSTR*) { return 0; }
int32_t mfLibraryDefaultFolder(const MFPICLIBSTR*) { return 0; }
int32_t mfLibraryPictureAt(const MFPICLIBSTR*, int32_t, int32_t, char16_t* folderPath, char16_t* fileName) {
  if (folderPath) folderPath[0] = 0;
  if (fileName) fileName[0] = 0;
  return 0;
}
