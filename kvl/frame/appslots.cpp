// The slots of the start-up record as far as the frame is built: what the
// designer answers now, with the least behaviour that lets a run proceed
// where the subsystems behind a slot come later.
#include <cstring>

#include "appentry.h"
#include "stocks/stocks.h"
#include "windows/winerror.h"

namespace {
const char16_t kSettingsKey[] = u"BCPlumerix";

bool EqualNoCase(const char16_t* a, const char16_t* b) {
  for (;; ++a, ++b) {
    char16_t x = (*a >= u'A' && *a <= u'Z') ? static_cast<char16_t>(*a + 32) : *a;
    char16_t y = (*b >= u'A' && *b <= u'Z') ? static_cast<char16_t>(*b + 32) : *b;
    if (x != y) return false;
    if (!x) return true;
  }
}

bool StartsNoCase(const char16_t* text, const char16_t* prefix) {
  for (; *prefix; ++text, ++prefix) {
    char16_t x = (*text >= u'A' && *text <= u'Z') ? static_cast<char16_t>(*text + 32) : *text;
    char16_t y = (*prefix >= u'A' && *prefix <= u'Z') ? static_cast<char16_t>(*prefix + 32) : *prefix;
    if (x != y) return false;
  }
  return true;
}
}  // namespace

// No announcement board is shown yet (the boards come with the start page).
HWND appShowStartupBoard() { return HWND(); }

// Opening files handed to the frame comes with document opening; nothing is
// opened yet. The slot's result is 0 either way.
int32_t appOpenFileCallback(const char16_t* /*file*/) { return 0; }

// The remembered close question needs the document windows' question
// dialog; until then no answer is given (0).
int32_t appAskRememberedClose(HWND /*window*/) { return 0; }

int32_t appAlwaysAgree() { return 1; }

// Application initialisation: of the subsystems it starts only the stock
// files exist yet. The document store's messages are routed to the document
// windows first. The stock files are scanned where the catalogues are built
// (the catalogues come later); without any stock file the scan shows "DBX
// Error" and ends the program.
int32_t appInit(HINSTANCE /*instance*/, HINSTANCE /*previous*/, int32_t /*show*/, char16_t** /*items*/) {
  winInstallStoreUi();
  stkScanStockFiles();
  return 1;
}

// No document window can exist yet, so every document may close.
int32_t appQueryCloseAll(int32_t /*ask*/) { return 1; }
int32_t appQueryCloseSlot(int32_t ask) { return appQueryCloseAll(ask); }

void appNoEffect() {}

// The program-wide settings are not read or written field by field yet; the
// store itself is loaded with the record's application key and written here.
void appLoadSettings() {
  char path[GX_MAX_PATH * 3];
  if (!gxCfgFilePath(path, sizeof path)) gxCfgOpen(kSettingsKey);
}
void appSaveState() { gxCfgSave(); }

// No pending New or Open command and no start page yet.
void appAfterStart() {}
// No views yet whose units could change.
void appOnLocaleChange() {}

// Shutdown: of the subsystems it frees only the frame exists so far.
void appExit() {
  if (mnhWndFrame) DestroyWindow(mnhWndFrame);
}

void appCloseStartupBoard() {}

// No control strips yet: the MDI client gets the whole client rectangle.
RECT* appThemeControlStrips(RECT* rect) { return rect; }

// Print switches: -p: -q: -o: -u: -v: (either case) and "-kvprnsvr:". A
// control file (-@:) asks for printing when it has a Print element; control
// files are not read yet, so it does not count as a print argument.
int32_t appIsPrintArgument(const char16_t* item) {
  if (!item) return 0;
  if (item[0] == u'-' && item[1] && item[2] == u':') {
    switch (item[1]) {
      case u'p': case u'P': case u'q': case u'Q': case u'o': case u'O':
      case u'u': case u'U': case u'v': case u'V':
        return 1;
      default:
        break;
    }
  }
  return StartsNoCase(item, u"-kvprnsvr:") ? 1 : 0;
}

// The file-association variables come with the frame commands: none known.
int32_t appRegistryScriptVars(const char16_t* /*name*/, char16_t* out, int32_t size) {
  if (out && size > 0) out[0] = 0;
  return 0;
}

// Frame commands come with the frame command handler: none handled yet.
LRESULT appFrameCommand(HWND /*frame*/, uint32_t /*command*/, LPARAM /*lParam*/, uint32_t /*code*/) { return 0; }

// The hook on every frame message ends in the default frame procedure.
LRESULT appFrameMessage(HWND frame, uint32_t message, WPARAM wParam, LPARAM lParam) {
  return gxDefFrameProc(frame, message, wParam, lParam);
}

// The seven control strips come later; there is nothing that could fail.
int32_t appCreateControlStrips(HINSTANCE /*instance*/) { return 1; }

// Painting comes with the drawing layer; the slot's result is 1.
int32_t appPaintFrameClient(HWND, uint32_t, void*, intptr_t, HWND) { return 1; }

int32_t appIsDocumentClass(intptr_t /*ignored*/, const char16_t* className) {
  if (!className) return 0;
  return EqualNoCase(className, u"BCPXBOARD") || EqualNoCase(className, u"BCDesignBar") ? 1 : 0;
}

// Web links come later: no link can be built yet.
int32_t appWebLinkCallback(char16_t* out, int32_t capacity, const char16_t* /*key*/) {
  if (out && capacity > 0) out[0] = 0;
  return 0;
}
