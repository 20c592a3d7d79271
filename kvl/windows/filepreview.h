// The file preview window "PxViewWindow" of the Open and Save As dialogs
// (filepreview.cpp).
#pragma once

#include <cstdint>

#include "gxwin/gxwin.h"

struct VIEWSTR;

#define WIN_PREVIEW_CLASS u"PxViewWindow"

// What a preview window keeps: its own document's view (null when none),
// whether the last load succeeded, and the fitted zoom (design units per
// inch of the screen), the design page shown and the design point at the
// window's top left corner.
struct PREVIEWSTR {
  VIEWSTR* view;
  int32_t loaded;
  HWND window;
  int32_t dpi;
  int32_t zoom;
  int32_t page;
  int32_t originX, originY;
};

LRESULT winPreviewProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam);
// Loads the file into the preview and fits its current label; an empty
// path clears it. 1 loaded, 0 not (the window shows its fill).
int32_t winPreviewLoad(HWND window, const char16_t* path);
// Makes the preview's own empty document and its view (shown only); 0
// when either cannot be made.
int32_t winMakePreviewDocument(PREVIEWSTR* record);
// The window's preview record; 0 when it has none.
int32_t winGetPreviewRecord(HWND window, PREVIEWSTR** out);
