#include "windows/winerror.h"

#include "gxwin/gxwin.h"

void winErrorBox(HWND owner, uint32_t stringId) {
  // MB_ICONHAND: an error, answered with OK.
  gxMessageBoxHelp(owner, GXMAKEINTRESOURCE(stringId), GXMAKEINTRESOURCE(2257), MB_OK | 0x10u, 0);
}
