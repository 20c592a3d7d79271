// The online-connect preference: whether the designer may reach the
// online service for content. Asked once; an accepted answer is kept in
// the settings and the start page hears of it.
#include "doc/frameservices.h"
#include "gxwin/gdi.h"
#include "gxwin/gxwin.h"
#include "windows/winmsg.h"

namespace {

constexpr const char16_t* kMainSection = u"BCPlumerix";
constexpr const char16_t* kConnectKey = u"KorvalineConnect";
constexpr uint32_t kConnectDialog = 1235;
// The library's initialisation message of a generated dialog, and the
// font given to its text (control 10).
constexpr uint32_t kInitDialog = 1140, kMsgSetFont = 1133;
constexpr intptr_t kTextControl = 10;

HFONT g_connectFont = nullptr;

}  // namespace

LRESULT winOnlineConnectDialogCheck(HWND dialog, uint32_t message, WPARAM wParam, LPARAM) {
  if (message == kInitDialog) {
    int32_t n = 0;
    const HWND* children = dialog ? gxGetChildren(dialog, &n) : nullptr;
    for (int32_t i = 0; children && i < n; ++i)
      if (gxGetWindowId(children[i]) == kTextControl)
        SendMessage(children[i], kMsgSetFont, reinterpret_cast<WPARAM>(g_connectFont), 0);
    return 0;
  }
  // OK and Cancel end the dialog.
  if (message == WM_COMMAND) return LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL ? 1 : 0;
  return 0;
}

int32_t winOnlineConnectDialog(HWND parent) {
  // Unset, the preference is off: the user is asked first.
  if (gxGetCfgInt(kMainSection, kConnectKey, 0)) return 1;
  int32_t count = 0;
  GXGENDIALOGSTR* items = gxLoadDialogData(nullptr, kConnectDialog, &count);
  if (!items) return 0;
  g_connectFont = winConnectDialogFont();
  const int32_t result =
      gxGenDialogBox(nullptr, kConnectDialog, parent, winOnlineConnectDialogCheck, items, count, 0);
  if (result) {
    appSetOnlineConnect(1);
    gxWriteCfgInt(kMainSection, kConnectKey, 1);
    appCallStartPageScript(appStartPage(), "korvalineconnect_changed");
    appRefreshStartPage();
  }
  gxFreeDialogData(items, count);
  if (g_connectFont) gxDeleteFont(g_connectFont);
  g_connectFont = nullptr;
  return result;
}
