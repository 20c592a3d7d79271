// The slots of the start-up record as far as the frame is built: what the
// designer answers now, with the least behaviour that lets a run proceed
// where the subsystems behind a slot come later.
#include <cstring>

#include "appentry.h"
#include "appframe.h"
#include "printing/printsetup.h"
#include "windows/shell.h"

namespace {
bool EqualNoCase(const char16_t* a, const char16_t* b) {
  for (;; ++a, ++b) {
    char16_t x = (*a >= u'A' && *a <= u'Z') ? static_cast<char16_t>(*a + 32) : *a;
    char16_t y = (*b >= u'A' && *b <= u'Z') ? static_cast<char16_t>(*b + 32) : *b;
    if (x != y) return false;
    if (!x) return true;
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Parts of the frame that come later, with the least the start and the end
// need (docs/placeholders.md).

// Hosted web pages: no web window class and no page commands yet.
int32_t appRegisterWebWindowClass(HINSTANCE) { return 0; }
void appRegisterPageCommands() {}
// The start page: none is made (so nothing is told it loaded or refreshed).
HWND appCreateStartPage(const char16_t*, intptr_t) { return HWND(); }
void appSetPageLoadedNotice(HWND, int32_t) {}
void appRefreshStartPage() {}
// Announcement boards: no announcements are read and no board is shown, so
// waiting for the start-up board ends at once.
void appInitAnnouncements(APPBOARDSTR*, int32_t) {}
HWND appRunBoard(APPBOARDSTR*) { return HWND(); }
void appWaitForBoard(APPBOARDSTR*) {}
// The gallery monitor and the picture-edit pool are never made yet.
void appReleaseGalleryMonitor() {}
void appPicEditCleanup() {}
// The menu's item texts stay as the resource gives them.
void appPrepareMenu(GXMENUOBJ*) {}

// The remembered close question needs the document windows' question
// dialog; until then no answer is given (0).
int32_t appAskRememberedClose(HWND /*window*/) { return 0; }

int32_t appAlwaysAgree() { return 1; }

void appNoEffect() {}

// Every view takes the measurement unit of the new locale.
void appOnLocaleChange() { winApplyUnitsAll(); }


// The file-association variables come with the frame commands: none known.
int32_t appRegistryScriptVars(const char16_t* /*name*/, char16_t* out, int32_t size) {
  if (out && size > 0) out[0] = 0;
  return 0;
}

// Frame commands come with the frame command handler: only Printer Setup is
// handled yet.
LRESULT appFrameCommand(HWND frame, uint32_t command, LPARAM /*lParam*/, uint32_t /*code*/) {
  if (command == PRN_CMD_PRINTER_SETUP) {
    prnPrinterSetupCommand(frame);
    return 1;
  }
  return 0;
}


// Painting comes with the drawing layer; the slot's result is 1.
int32_t appPaintFrameClient(HWND, uint32_t, void*, intptr_t, HWND) { return 1; }

int32_t appIsDocumentClass(intptr_t /*ignored*/, const char16_t* className) {
  if (!className) return 0;
  return EqualNoCase(className, u"BCPXBOARD") || EqualNoCase(className, u"BCDesignBar") ? 1 : 0;
}

