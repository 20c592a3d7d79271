// The application frame's services to the subsystems below it: the
// document windows (Open through the frame's open dialog, New back to the
// start page, the menus' command state as they pop up, the board's left
// panel and design panel, the strips, the settings and the start-up
// record), the adaptive designs (the design panel, the tool strip, the
// online backgrounds), printing (web links, the settings kept after the
// print dialogs) and the dialogs (the remembered folders of a file dialog).
//
// Each is a seam: the name declared here calls through the table
// docFrameServices, which the frame fills at start-up
// (appInstallFrameServices, frame/frameservices.cpp; every program that
// links the whole designer runs it before main, kvl/services.cpp).
// Unfilled, each call gives its quiet answer: nothing done, 0, null, or
// -1 for the stock wizard (no project started), answers its callers
// already handle.
#pragma once

#include <cstdint>

#include "gxwin/gxwin.h"

struct VIEWSTR;
struct GXMENUOBJ;
struct DOCWINSTR;
struct LAYOUTSETSTR;
struct LAYOUTORIGINSTR;
struct OBJECTSTR;
struct DOCUMENTSTR;
struct DRAWITEMSTRUCT;

// The program's own resources (the idle procedure and the page child work
// with them for their turn): defined by the document windows
// (windows/viewidle.cpp), set by the frame at entry.
extern HINSTANCE appInstance;

struct DOCFRAMESERVICES {
  // frame/appopen.cpp, frame/appstartpage.cpp: Open and New.
  int32_t (*openDocument)(VIEWSTR* view, HWND owner, const char16_t* file, int32_t asTemplate, int32_t mode,
                          const char16_t* playlist, int32_t startInTemplates);
  void (*showStartPage)();
  // frame/appstrips.cpp: the window-selection strip, the notification
  // part of the control strips, the control strips shown or hidden.
  int32_t (*winSelUpdate)(HWND window, const char16_t* title, const char16_t* text);
  void (*invokeStripNotifier)(HWND window);
  void (*showControlStrips)(int32_t show, int32_t leaveStripsAlone);
  // frame/appclasses.cpp: the frame's short menu.
  void (*showShortMenu)();
  // frame/appframecmd.cpp, frame/applinks.cpp: links and help.
  int32_t (*openWebLink)(HWND window, uint32_t command);
  int32_t (*openWebLinkKey)(const char16_t* key);
  int32_t (*launchBrowser)(const char16_t* url);
  void (*showHelpContents)();
  int32_t (*showAboutBoard)();
  // frame/appcopydesign.cpp.
  int32_t (*copyDesign)(DOCUMENTSTR* source, LAYOUTSETSTR* sourceSet, int32_t sourceRow, int32_t sourceBlock,
                        int32_t sourceLayout, VIEWSTR* targetView, LAYOUTSETSTR* targetSet, int32_t targetRow,
                        int32_t targetBlock, int32_t makeCurrent);
  // frame/appcmdstate.cpp, frame/appinit.cpp: menus.
  void (*prepareMenu)(VIEWSTR* view, GXMENUOBJ* menu);
  GXMENUOBJ* (*popupSet)(uint32_t id);
  // frame/appcfg.cpp: the settings and the start-up record.
  void (*saveSettings)(int32_t recreateBrushes, int32_t notifyStartPage);
  void (*rememberPropertyPanel)(int32_t shown);
  void (*setOnlineConnect)(int32_t on);
  void (*useAsStartupDocument)(const char16_t* path, int32_t saveFileType, const LAYOUTORIGINSTR* origin);
  void (*saveStartupRecord)();
  // frame/appfolders.cpp: the remembered folders of file dialogs.
  int32_t (*enterUserFolder)(int32_t key);
  int32_t (*leaveUserFolder)(int32_t key, const char16_t* file);
  // frame/apppages.cpp, frame/appannounce.cpp, frame/appgallery.cpp,
  // frame/appstartpage.cpp: pages, boards and the start page.
  int32_t (*tarnwellDialog)(VIEWSTR* view, LAYOUTSETSTR* layoutSet, const char16_t* linkKey);
  int32_t (*showBoard)(HWND owner, const char16_t* kind);
  HWND (*startPage)();
  int32_t (*callStartPageScript)(HWND window, const char* name);
  void (*refreshStartPage)();
  // frame/appoptions.cpp, frame/appuserinfo.cpp, frame/appwizard.cpp,
  // frame/picedit.cpp: the frame's dialogs.
  int32_t (*programOptionsDialog)(HWND owner);
  int32_t (*userInfoDialog)(HWND owner);
  int32_t (*stockWizard)(HWND owner);
  int32_t (*editPicture)(VIEWSTR* view, LAYOUTSETSTR* set, OBJECTSTR* object);
  // frame/apppanel.cpp: the board's left panel.
  int32_t (*createLeftPanel)(DOCWINSTR* documentWindow);
  void (*layoutPanelHost)(DOCWINSTR* documentWindow);
  void (*panelTabCommand)(DOCWINSTR* documentWindow, int32_t position, int32_t code);
  void (*savePanelTabOpen)(int32_t position, int32_t open);
  void (*panelTabShown)(DOCWINSTR* documentWindow, int32_t position);
  void (*refreshPanelTabs)(DOCWINSTR* documentWindow);
  // frame/appdesignpanel.cpp, frame/appstripbuttons.cpp: the design panel
  // and the tool strips.
  int32_t (*updateDesignPanel)(LAYOUTSETSTR* set, int32_t refillBlocks, int32_t argument);
  void (*freePanelDialog)(DOCWINSTR* documentWindow);
  LRESULT (*designPanelMessage)(LAYOUTSETSTR* set, int32_t controlId, uint32_t message, WPARAM wParam,
                                LPARAM lParam);
  int32_t (*drawPanelButton)(DOCWINSTR* documentWindow, const DRAWITEMSTRUCT* item);
  void (*updateToolStrip)(VIEWSTR* view, int32_t toolMode);
  int32_t (*enableStripButtons)(VIEWSTR* view, uint32_t mask);
};

// Empty until the frame fills it; constant-initialised, so it is empty
// before any code of the program runs.
inline DOCFRAMESERVICES docFrameServices{};

// Open through the frame's open dialog (or the file given); 0 when nothing
// opened. New: back to the start page.
inline int32_t appOpenDocument(VIEWSTR* view, HWND owner, const char16_t* file, int32_t asTemplate, int32_t mode,
                               const char16_t* playlist, int32_t startInTemplates) {
  return docFrameServices.openDocument
             ? docFrameServices.openDocument(view, owner, file, asTemplate, mode, playlist, startInTemplates)
             : 0;
}
inline void appShowStartPage() {
  if (docFrameServices.showStartPage) docFrameServices.showStartPage();
}
// The window-selection strip: a retitled board window's entry takes its new
// title (and text, which may be null); 0 when the window has no entry.
inline int32_t appWinSelUpdate(HWND window, const char16_t* title, const char16_t* text) {
  return docFrameServices.winSelUpdate ? docFrameServices.winSelUpdate(window, title, text) : 0;
}
// The click handler registered for the notification part (4050) of the
// control strips, called for `window`; nothing without one.
inline void appInvokeStripNotifier(HWND window) {
  if (docFrameServices.invokeStripNotifier) docFrameServices.invokeStripNotifier(window);
}
// The control strips shown or hidden as the active view asks.
inline void appShowControlStrips(int32_t show, int32_t leaveStripsAlone) {
  if (docFrameServices.showControlStrips) docFrameServices.showControlStrips(show, leaveStripsAlone);
}
// The frame's short menu (900), its menu while no document is active.
inline void appShowShortMenu() {
  if (docFrameServices.showShortMenu) docFrameServices.showShortMenu();
}
// The web page of a command (the left panel's logo, 4013) or of a link key
// ("safemargins") in the user's browser, and an http or https address
// opened there; 0 when there is no page or no browser starts.
inline int32_t appOpenWebLink(HWND window, uint32_t command) {
  return docFrameServices.openWebLink ? docFrameServices.openWebLink(window, command) : 0;
}
inline int32_t appOpenWebLinkKey(const char16_t* key) {
  return docFrameServices.openWebLinkKey ? docFrameServices.openWebLinkKey(key) : 0;
}
inline int32_t appLaunchBrowser(const char16_t* url) {
  return docFrameServices.launchBrowser ? docFrameServices.launchBrowser(url) : 0;
}
// The help contents; the About board over the frame (0 when not shown).
inline void appShowHelpContents() {
  if (docFrameServices.showHelpContents) docFrameServices.showHelpContents();
}
inline int32_t appShowAboutBoard() { return docFrameServices.showAboutBoard ? docFrameServices.showAboutBoard() : 0; }
// Copies a design row of one document into a design row of another (as
// frame/appcopydesign.h); 0 when nothing was copied.
inline int32_t appCopyDesign(DOCUMENTSTR* source, LAYOUTSETSTR* sourceSet, int32_t sourceRow, int32_t sourceBlock,
                             int32_t sourceLayout, VIEWSTR* targetView, LAYOUTSETSTR* targetSet, int32_t targetRow,
                             int32_t targetBlock, int32_t makeCurrent) {
  return docFrameServices.copyDesign ? docFrameServices.copyDesign(source, sourceSet, sourceRow, sourceBlock,
                                                                   sourceLayout, targetView, targetSet, targetRow,
                                                                   targetBlock, makeCurrent)
                                     : 0;
}
// The command state of a design view's menu as it pops up; the pop-up
// menu sets loaded at start (2001: the design view's context pop-ups),
// null when not loaded.
inline void appPrepareMenu(VIEWSTR* view, GXMENUOBJ* menu) {
  if (docFrameServices.prepareMenu) docFrameServices.prepareMenu(view, menu);
}
inline GXMENUOBJ* appPopupSet(uint32_t id) { return docFrameServices.popupSet ? docFrameServices.popupSet(id) : nullptr; }
// Writes all the program's settings (brushes made again first when asked;
// the start page told when asked).
inline void appSaveSettings(int32_t recreateBrushes, int32_t notifyStartPage) {
  if (docFrameServices.saveSettings) docFrameServices.saveSettings(recreateBrushes, notifyStartPage);
}
// The design property panel shown (1) or hidden (0) in new windows from
// now on ("View" / "StartupVariationBar"); the settings are saved.
inline void appRememberPropertyPanel(int32_t shown) {
  if (docFrameServices.rememberPropertyPanel) docFrameServices.rememberPropertyPanel(shown);
}
// The online-connect option as the frame keeps it for its settings.
inline void appSetOnlineConnect(int32_t on) {
  if (docFrameServices.setOnlineConnect) docFrameServices.setOnlineConnect(on);
}
// A document made the start-up document of the next start (see
// frame/appcfg.h), and the start-up record written to the settings.
inline void appUseAsStartupDocument(const char16_t* path, int32_t saveFileType, const LAYOUTORIGINSTR* origin) {
  if (docFrameServices.useAsStartupDocument) docFrameServices.useAsStartupDocument(path, saveFileType, origin);
}
inline void appSaveStartupRecord() {
  if (docFrameServices.saveStartupRecord) docFrameServices.saveStartupRecord();
}
// The remembered folder of a file dialog (a user folder key) entered
// before it runs and left after it, remembering the chosen file's folder
// (null: nothing chosen). Without the frame the current folder stays and
// nothing is remembered (0).
inline int32_t appEnterUserFolderCallback(int32_t key) {
  return docFrameServices.enterUserFolder ? docFrameServices.enterUserFolder(key) : 0;
}
inline int32_t appLeaveUserFolderCallback(int32_t key, const char16_t* file) {
  return docFrameServices.leaveUserFolder ? docFrameServices.leaveUserFolder(key, file) : 0;
}
// The online-service dialog at a page of the given link key; an
// announcement board of a kind; the start page, its script hook by name
// and its refresh.
inline int32_t appTarnwellDialog(VIEWSTR* view, LAYOUTSETSTR* layoutSet, const char16_t* linkKey) {
  return docFrameServices.tarnwellDialog ? docFrameServices.tarnwellDialog(view, layoutSet, linkKey) : 0;
}
inline int32_t appShowBoard(HWND owner, const char16_t* kind) {
  return docFrameServices.showBoard ? docFrameServices.showBoard(owner, kind) : 0;
}
inline HWND appStartPage() { return docFrameServices.startPage ? docFrameServices.startPage() : HWND(); }
inline int32_t appCallStartPageScript(HWND window, const char* name) {
  return docFrameServices.callStartPageScript ? docFrameServices.callStartPageScript(window, name) : 0;
}
inline void appRefreshStartPage() {
  if (docFrameServices.refreshStartPage) docFrameServices.refreshStartPage();
}
// The Program Options dialog (0: cancelled); the User Profiles dialog (0);
// the stock wizard (-1).
inline int32_t appProgramOptionsDialog(HWND owner) {
  return docFrameServices.programOptionsDialog ? docFrameServices.programOptionsDialog(owner) : 0;
}
inline int32_t appUserInfoDialog(HWND owner) {
  return docFrameServices.userInfoDialog ? docFrameServices.userInfoDialog(owner) : 0;
}
inline int32_t stkStockWizard(HWND owner) { return docFrameServices.stockWizard ? docFrameServices.stockWizard(owner) : -1; }
// The picture editor on a picture object, or with null on the current
// design's background (0: nothing edited).
inline int32_t appEditPicture(VIEWSTR* view, LAYOUTSETSTR* set, OBJECTSTR* object) {
  return docFrameServices.editPicture ? docFrameServices.editPicture(view, set, object) : 0;
}
// The board's left panel (the tab host and its tabs), placed and refreshed
// by the board, and the tabs' notifications; 0 when no panel was made.
inline int32_t appCreateLeftPanel(DOCWINSTR* documentWindow) {
  return docFrameServices.createLeftPanel ? docFrameServices.createLeftPanel(documentWindow) : 0;
}
inline void appLayoutPanelHost(DOCWINSTR* documentWindow) {
  if (docFrameServices.layoutPanelHost) docFrameServices.layoutPanelHost(documentWindow);
}
inline void appPanelTabCommand(DOCWINSTR* documentWindow, int32_t position, int32_t code) {
  if (docFrameServices.panelTabCommand) docFrameServices.panelTabCommand(documentWindow, position, code);
}
// Writes a tab position's open state ("LeftPanel\Window<i>", "Open").
inline void appSavePanelTabOpen(int32_t position, int32_t open) {
  if (docFrameServices.savePanelTabOpen) docFrameServices.savePanelTabOpen(position, open);
}
// A tab opened: its page is made the first time it is shown.
inline void appPanelTabShown(DOCWINSTR* documentWindow, int32_t position) {
  if (docFrameServices.panelTabShown) docFrameServices.panelTabShown(documentWindow, position);
}
// The link states of every tab that has its page, from the window's view.
inline void appRefreshPanelTabs(DOCWINSTR* documentWindow) {
  if (docFrameServices.refreshPanelTabs) docFrameServices.refreshPanelTabs(documentWindow);
}
// The design panel brought up to date (0), and unlocked with its record;
// a message to one of its controls (0 without a panel).
inline int32_t appUpdateDesignPanel(LAYOUTSETSTR* set, int32_t refillBlocks, int32_t argument) {
  return docFrameServices.updateDesignPanel ? docFrameServices.updateDesignPanel(set, refillBlocks, argument) : 0;
}
inline void appFreePanelDialog(DOCWINSTR* documentWindow) {
  if (docFrameServices.freePanelDialog) docFrameServices.freePanelDialog(documentWindow);
}
inline LRESULT appDesignPanelMessage(LAYOUTSETSTR* set, int32_t controlId, uint32_t message, WPARAM wParam,
                                     LPARAM lParam) {
  return docFrameServices.designPanelMessage
             ? docFrameServices.designPanelMessage(set, controlId, message, wParam, lParam)
             : 0;
}
// The design panel's controls are the board's children and drawn by it
// (message 1289): 1 when the record was one of them and it was drawn.
inline int32_t appDrawPanelButton(DOCWINSTR* documentWindow, const DRAWITEMSTRUCT* item) {
  return docFrameServices.drawPanelButton ? docFrameServices.drawPanelButton(documentWindow, item) : 0;
}
// The tool strips' pressed buttons and the design panel's field button
// (262) for a view's new tool mode.
inline void appUpdateToolStrip(VIEWSTR* view, int32_t toolMode) {
  if (docFrameServices.updateToolStrip) docFrameServices.updateToolStrip(view, toolMode);
}
// The strips' design-tool buttons enabled from a tool permission mask and
// the view's selection (0: no control strip exists to tell).
inline int32_t mfEnableStripButtons(VIEWSTR* view, uint32_t mask) {
  return docFrameServices.enableStripButtons ? docFrameServices.enableStripButtons(view, mask) : 0;
}

// Defined by the subsystems below the frame and called by it and by the
// document windows: the system offers mail (0: no; windows/mail.cpp); an
// item a page hands over opened (0: taken, 1: not;
// windows/doccommands.cpp); the online-connect preference (1 when on
// already or accepted now, 0 declined; windows/onlineconnect.cpp); a
// picture object that is not linked to an outside file
// (windows/framemode.cpp); the recent files put into a menu before its
// item at `position` (the File menu's Exit; windows/recentmenu.cpp);
// whether the view's design can take an album-art collage (always:
// designs/collage.cpp).
int32_t gxMailEnabled();
int32_t winOpenContentItem(VIEWSTR* view, LPARAM item);
int32_t winOnlineConnectDialog(HWND owner);
int32_t winIsPlainPicture(const OBJECTSTR* object);
void winFillRecentMenu(GXMENUOBJ* menu, int32_t position);
int32_t artCollageAvailable(VIEWSTR* view);
