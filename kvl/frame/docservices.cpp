#include "frame/docservices.h"

#include "frame/appcfg.h"
#include "frame/appframe.h"
#include "windows/recentmenu.h"

namespace {
// Entry n of the recent-files list for the document windows' menus.
const char16_t* RecentFile(int32_t n, int32_t* kind) {
  if (n < 0 || n >= appRecentFiles.count || n >= APP_RECENT_MAX) return nullptr;
  if (kind) *kind = appRecentFiles.files[n].type;
  return appRecentFiles.files[n].name;
}
}  // namespace

void appInstallDocServices() {
  winRecentFileHook = RecentFile;
  docServices.winSelAdd = app::WinSelAdd;
  docServices.winSelActivate = app::WinSelActivate;
  docServices.winSelRemove = app::WinSelRemove;
  docServices.markWindowClosing = app::MarkWindowClosing;
  docServices.controlStripsHidden = app::ControlStripsHidden;
  docServices.webLink = appBuildWebLink;
  docServices.boardMessage = app::BoardMessage;
  docServices.boardProgress = app::BoardProgress;
  docServices.boardEndProgress = app::BoardEndProgress;
  docServices.enterUserFolder = appEnterUserFolderCallback;
  docServices.leaveUserFolder = appLeaveUserFolderCallback;
}
