/*
 * Connects the subsystems below the frame to the frame's own functions by storing function
 * pointers in the shared table docFrameServices. Control goes through an entry of that table at
 * call time, so the installer has to run before the first such call. It runs no service itself,
 * and a second run just stores the same pointers again.
 */
#include "frame/frameservices.h"

#include "frame/appcfg.h"

namespace {
// The start-up record as it stands, written to the settings (a closing
// document window makes itself the start-up document first).
void SaveStartupRecord() { appSaveStartupSettings(&appStartupFile); }
}  // namespace

void appInstallFrameServices() {
  // A reference, so the assignments below change the shared table itself; with a copy they would
  // be lost on return.
  DOCFRAMESERVICES& s = docFrameServices;
  s.openDocument = app::OpenDocument;
  s.showStartPage = app::ShowStartPage;
  s.winSelUpdate = app::WinSelUpdate;
  s.invokeStripNotifier = app::InvokeStripNotifier;
  s.showControlStrips = app::ShowControlStrips;
  s.showShortMenu = app::ShowShortMenu;
  s.openWebLink = app::OpenWebLink;
  s.openWebLinkKey = app::OpenWebLinkKey;
  s.launchBrowser = app::LaunchBrowser;
  s.showHelpContents = app::ShowHelpContents;
  s.showAboutBoard = app::ShowAboutBoard;
  s.copyDesign = app::CopyDesign;
  s.prepareMenu = app::PrepareMenu;
  s.popupSet = app::PopupSet;
  s.saveSettings = app::SaveSettings;
  s.rememberPropertyPanel = app::RememberPropertyPanel;
  s.setOnlineConnect = app::SetOnlineConnect;
  s.useAsStartupDocument = app::UseAsStartupDocument;
  // The local wrapper supplies the argument: it passes the address of appStartupFile when it is
  // called, so what is saved is the record at that moment, not at installation.
  s.saveStartupRecord = SaveStartupRecord;
  // The same two user folder functions are also put into docServices by appInstallDocServices, so
  // both tables lead to one implementation.
  s.enterUserFolder = app::EnterUserFolder;
  s.leaveUserFolder = app::LeaveUserFolder;
  s.tarnwellDialog = app::TarnwellDialog;
  s.showBoard = app::ShowBoard;
  s.startPage = app::StartPage;
  s.callStartPageScript = app::CallStartPageScript;
  s.refreshStartPage = app::RefreshStartPage;
  s.programOptionsDialog = app::ProgramOptionsDialog;
  s.userInfoDialog = app::UserInfoDialog;
  s.stockWizard = app::StockWizard;
  s.editPicture = app::EditPicture;
  s.createLeftPanel = app::CreateLeftPanel;
  s.layoutPanelHost = app::LayoutPanelHost;
  s.panelTabCommand = app::PanelTabCommand;
  s.savePanelTabOpen = app::SavePanelTabOpen;
  s.panelTabShown = app::PanelTabShown;
  s.refreshPanelTabs = app::RefreshPanelTabs;
  s.updateDesignPanel = app::UpdateDesignPanel;
  s.freePanelDialog = app::FreePanelDialog;
  s.designPanelMessage = app::DesignPanelMessage;
  s.drawPanelButton = app::DrawPanelButton;
  s.updateToolStrip = app::UpdateToolStrip;
  s.enableStripButtons = app::EnableStripButtons;
}
