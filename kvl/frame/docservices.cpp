#include "frame/docservices.h"

#include "frame/appcfg.h"
#include "canvas/optionword.h"
#include "frame/appframe.h"
#include "frame/frameservices.h"
#include "printing/printmanager.h"
#include "windows/recentmenu.h"

namespace {
// Entry n of the recent-files list for the document windows' menus.
const char16_t* RecentFile(int32_t n, int32_t* kind) {
  if (n < 0 || n >= appRecentFiles.count || n >= APP_RECENT_MAX) return nullptr;
  if (kind) *kind = appRecentFiles.files[n].type;
  return appRecentFiles.files[n].name;
}
}  // namespace

namespace app {
int32_t OptionWord() {
  // Bit 0x80 (new pictures embedded by default) is read by the canvas, but
  // no control of the Program Options dialog and no setting sets it: it
  // stays clear, and the picture file dialog's Save with Document chooses.
  return (appOptions.docBackup ? 0x1 : 0) | (appOptions.stickyTools ? 0x8 : 0);
}
const char16_t* PictureFolder() { return appOptions.pictureDir; }
// The background dialog's "apply at once" switch: set in the options and
// saved with the settings when it changes.
int32_t BackgroundAutoApply(int32_t value) {
  if (value >= 0 && (value ? 1 : 0) != appOptions.backgroundAutoApply) {
    appOptions.backgroundAutoApply = value ? 1 : 0;
    appSaveSettings(0, 0);
  }
  return appOptions.backgroundAutoApply ? 1 : 0;
}
}  // namespace app

void appInstallDocServices() {
  winRecentFileHook = RecentFile;
  prnJobDocumentHooks.runArguments = appRunJobArguments;
  appOptionWordHook = app::OptionWord;
  appPictureFolderHook = app::PictureFolder;
  docServices.winSelAdd = app::WinSelAdd;
  docServices.winSelActivate = app::WinSelActivate;
  docServices.winSelRemove = app::WinSelRemove;
  docServices.markWindowClosing = app::MarkWindowClosing;
  docServices.controlStripsHidden = app::ControlStripsHidden;
  docServices.webLink = appBuildWebLink;
  docServices.boardMessage = app::BoardMessage;
  docServices.boardProgress = app::BoardProgress;
  docServices.boardEndProgress = app::BoardEndProgress;
  docServices.enterUserFolder = app::EnterUserFolder;
  docServices.leaveUserFolder = app::LeaveUserFolder;
  docServices.backgroundAutoApply = app::BackgroundAutoApply;
}
