#include "windows/winerror.h"

#include "canvas/objservices.h"
#include "gxwin/gxwin.h"
#include "store/docfile.h"
#include "store/docui.h"
#include "windows/winmsg.h"

int32_t winErrorBox(HWND owner, uint32_t stringId) {
  // 16: the stop icon of an error, answered with OK.
  return winMessageBox(owner, stringId, DOC_MSG_ERROR_TITLE, MB_OK | 0x10u);
}

namespace {

void StoreErrorBox(uint32_t stringId) { winErrorBox(0, stringId); }

}  // namespace

void winInstallStoreUi() {
  const DOCUIHOOKS hooks{StoreErrorBox, dlgMissingPicture};
  docSetUiHooks(&hooks);
}
