// Application frame services the document windows call directly (the two
// always link together): Open through the frame's open dialog, New back
// to the start page, the web link of a command (the left panel's logo,
// 4013), the command state of a design view's menu as it pops up, and the
// board's left panel.
#pragma once

#include <cstdint>

#include "gxwin/gxwin.h"

struct VIEWSTR;
struct GXMENUOBJ;
struct DOCWINSTR;
struct LAYOUTSETSTR;
struct OBJECTSTR;
struct DOCUMENTSTR;

// frame/appentry.cpp: the program's own resources (the idle procedure
// works with them for its turn).
extern HINSTANCE appInstance;
// frame/appopen.cpp
int32_t appOpenDocument(VIEWSTR* view, HWND owner, const char16_t* file, int32_t asTemplate, int32_t mode,
                        const char16_t* playlist, int32_t startInTemplates);
// frame/appstartpage.cpp
void appShowStartPage();
// The window-selection strip: a retitled board window's entry takes its new
// title (and text, which may be null); 0 when the window has no entry.
int32_t appWinSelUpdate(HWND window, const char16_t* title, const char16_t* text);
// The click handler registered for the notification part (4050) of the
// control strips, called for `window`; nothing without one.
void appInvokeStripNotifier(HWND window);
// frame/appframecmd.cpp
int32_t appOpenWebLink(HWND window, uint32_t command);
// The web page of a link key ("safemargins") in the user's browser; 0 when
// the key has no page or no browser starts.
int32_t appOpenWebLinkKey(const char16_t* key);
// frame/appcopydesign.cpp: copies a design row of one document into a
// design row of another (as appcopydesign.h).
int32_t appCopyDesign(DOCUMENTSTR* source, LAYOUTSETSTR* sourceSet, int32_t sourceRow, int32_t sourceBlock,
                      int32_t sourceLayout, VIEWSTR* targetView, LAYOUTSETSTR* targetSet, int32_t targetRow,
                      int32_t targetBlock, int32_t makeCurrent);
// frame/apppending.cpp: the system offers mail (0: no).
int32_t gxMailEnabled();
// frame/appcmdstate.cpp
void appPrepareMenu(VIEWSTR* view, GXMENUOBJ* menu);
// frame/appinit.cpp: the pop-up menu sets loaded at start (2001: the
// design view's context pop-ups); null when not loaded.
GXMENUOBJ* appPopupSet(uint32_t id);
// frame/appcfg.cpp: writes all the program's settings (brushes made again
// first when asked; the start page told when asked).
void appSaveSettings(int32_t recreateBrushes, int32_t notifyStartPage);
// frame/appcfg.cpp: the design property panel shown (1) or hidden (0) in
// new windows from now on ("View" / "StartupVariationBar"); the settings
// are saved.
void appRememberPropertyPanel(int32_t shown);
// frame/appfolders.cpp: the remembered folder of a file dialog (a user
// folder key) entered before it runs and left after it, remembering the
// chosen file's folder (null: nothing chosen).
int32_t appEnterUserFolderCallback(int32_t key);
int32_t appLeaveUserFolderCallback(int32_t key, const char16_t* file);
// frame/applinks.cpp: opens an http or https address in the user's
// browser; 0 for anything else or when no browser starts.
int32_t appLaunchBrowser(const char16_t* url);
// frame/apppages.cpp: the help contents; the online-service dialog at a
// page of the given link key; an announcement board of a kind.
void appShowHelpContents();
int32_t appTarnwellDialog(VIEWSTR* view, LAYOUTSETSTR* layoutSet, const char16_t* linkKey);
int32_t appShowBoard(HWND owner, const char16_t* kind);
// frame/appoptions.cpp: the Program Options dialog (0: cancelled);
// frame/appuserinfo.cpp: the User Profiles dialog (0);
// frame/appwizard.cpp: the stock wizard (-1). windows/doccommands.cpp: an item a page hands over (0:
// taken, 1: not). windows/onlineconnect.cpp: the online-connect
// preference (1 when on already or accepted now, 0 declined).
int32_t appProgramOptionsDialog(HWND owner);
int32_t appUserInfoDialog(HWND owner);
int32_t stkStockWizard(HWND owner);
int32_t winOpenContentItem(VIEWSTR* view, LPARAM item);
int32_t winOnlineConnectDialog(HWND owner);
// frame/appcfg.cpp: the online-connect option as the frame keeps it for
// its settings; frame/apppages.cpp: the start page, its script hook by
// name and its refresh.
void appSetOnlineConnect(int32_t on);
HWND appStartPage();
int32_t appCallStartPageScript(HWND window, const char* name);
void appRefreshStartPage();
// A picture object that is not linked to an outside file (windows/framemode.cpp).
int32_t winIsPlainPicture(const OBJECTSTR* object);
// The picture editor on a picture object, or with null on the current
// design's background (frame/apppending.cpp until the picture editor is
// bound: 0, nothing edited).
int32_t appEditPicture(VIEWSTR* view, LAYOUTSETSTR* set, OBJECTSTR* object);
// The About board over the frame (frame/appframecmd.cpp).
int32_t appShowAboutBoard();
// The recent files put into a menu before its item at `position` (the
// File menu's Exit; windows/recentmenu.cpp).
void winFillRecentMenu(GXMENUOBJ* menu, int32_t position);
// Whether the view's design can take an album-art collage (always:
// designs/collage.cpp).
int32_t artCollageAvailable(VIEWSTR* view);
// frame/apppanel.cpp: the board's left panel (the tab host and its tabs),
// placed and refreshed by the board, and the tabs' notifications.
int32_t appCreateLeftPanel(DOCWINSTR* documentWindow);
void appLayoutPanelHost(DOCWINSTR* documentWindow);
void appPanelTabCommand(DOCWINSTR* documentWindow, int32_t position, int32_t code);
// Writes a tab position's open state ("LeftPanel\Window<i>", "Open").
void appSavePanelTabOpen(int32_t position, int32_t open);
// A tab opened: its page is made the first time it is shown.
void appPanelTabShown(DOCWINSTR* documentWindow, int32_t position);
// The link states of every tab that has its page, from the window's view.
void appRefreshPanelTabs(DOCWINSTR* documentWindow);
// frame/appdesignpanel.cpp: the design panel brought up to date (0), and
// unlocked with its record.
int32_t appUpdateDesignPanel(LAYOUTSETSTR* set, int32_t refillBlocks, int32_t argument);
void appFreePanelDialog(DOCWINSTR* documentWindow);
LRESULT appDesignPanelMessage(LAYOUTSETSTR* set, int32_t controlId, uint32_t message, WPARAM wParam, LPARAM lParam);
// The design panel's controls are the board's children and drawn by it
// (message 1289): 1 when the record was one of them and it was drawn.
struct DRAWITEMSTRUCT;
int32_t appDrawPanelButton(DOCWINSTR* documentWindow, const DRAWITEMSTRUCT* item);
// The tool strips' pressed buttons and the design panel's field button
// (262) for a view's new tool mode.
void appUpdateToolStrip(VIEWSTR* view, int32_t toolMode);
// The strips' design-tool buttons enabled from a tool permission mask and
// the view's selection (frame/appstripbuttons.cpp).
int32_t mfEnableStripButtons(VIEWSTR* view, uint32_t mask);
