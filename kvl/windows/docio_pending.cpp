// Stand-ins for loading and saving whole documents until the document
// reader and writer land (docs/placeholders.md): every call fails.
#include "windows/docio.h"

VIEWSTR* winLoadDocument(const GXCHAR*) { return nullptr; }
void winFreeLoadedDocument(VIEWSTR*) {}
int32_t winRenewDocument(DOCUMENTSTR*, VIEWSTR*, const NEWDOCREQSTR*) { return 0; }
int32_t winSaveDocument(VIEWSTR*, HWND, GXCHAR*, int32_t, int32_t) { return 0; }
int32_t winSavePrompt(DOCUMENTSTR*, VIEWSTR*, int32_t) { return 0; }
int32_t winCloseQuery(HWND, DOCUMENTSTR*, VIEWSTR*) { return 0; }
