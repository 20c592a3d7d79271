#include "windows/winerror.h"

#include "canvas/objservices.h"
#include "gxwin/gxwin.h"
#include "store/docfile.h"
#include "store/docui.h"

void winErrorBox(HWND owner, uint32_t stringId) {
  // MB_ICONHAND: an error, answered with OK.
  gxMessageBoxHelp(owner, GXMAKEINTRESOURCE(stringId), GXMAKEINTRESOURCE(DOC_MSG_ERROR_TITLE), MB_OK | 0x10u, 0);
}

namespace {

void StoreErrorBox(uint32_t stringId) { winErrorBox(0, stringId); }

}  // namespace

void winInstallStoreUi() {
  const DOCUIHOOKS hooks{StoreErrorBox, dlgMissingPicture};
  docSetUiHooks(&hooks);
}
