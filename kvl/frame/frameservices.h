// The application frame's side of the seams in doc/frameservices.h: the
// functions behind them (the subsystems below the frame, and the frame
// itself, call the names doc/frameservices.h declares) and the installer
// that puts them into the table.
#pragma once

#include <cstdint>

#include "doc/frameservices.h"

namespace app {
// appInstallFrameServices stores the address of each function in this block in docFrameServices,
// so a changed parameter or result type has to be changed in the table's entry as well.
int32_t OpenDocument(VIEWSTR* view, HWND owner, const char16_t* file, int32_t asTemplate, int32_t mode,
                     const char16_t* playlist, int32_t startInTemplates);
void ShowStartPage();
// Goes into docFrameServices, while WinSelAdd, WinSelActivate and WinSelRemove are declared in
// frame/docservices.h and go into docServices.
int32_t WinSelUpdate(HWND window, const char16_t* title, const char16_t* text);
void InvokeStripNotifier(HWND window);
void ShowControlStrips(int32_t show, int32_t leaveStripsAlone);
void ShowShortMenu();
int32_t OpenWebLink(HWND window, uint32_t command);
int32_t OpenWebLinkKey(const char16_t* key);
int32_t LaunchBrowser(const char16_t* url);
void ShowHelpContents();
int32_t ShowAboutBoard();
int32_t CopyDesign(DOCUMENTSTR* source, LAYOUTSETSTR* sourceSet, int32_t sourceRow, int32_t sourceBlock,
                   int32_t sourceLayout, VIEWSTR* targetView, LAYOUTSETSTR* targetSet, int32_t targetRow,
                   int32_t targetBlock, int32_t makeCurrent);
void PrepareMenu(VIEWSTR* view, GXMENUOBJ* menu);
GXMENUOBJ* PopupSet(uint32_t id);
void SaveSettings(int32_t recreateBrushes, int32_t notifyStartPage);
void RememberPropertyPanel(int32_t shown);
void SetOnlineConnect(int32_t on);
void UseAsStartupDocument(const char16_t* path, int32_t saveFileType, const LAYOUTORIGINSTR* origin);
int32_t EnterUserFolder(int32_t key);
int32_t LeaveUserFolder(int32_t key, const char16_t* file);
int32_t TarnwellDialog(VIEWSTR* view, LAYOUTSETSTR* layoutSet, const char16_t* linkKey);
int32_t ShowBoard(HWND owner, const char16_t* kind);
HWND StartPage();
int32_t CallStartPageScript(HWND window, const char* name);
void RefreshStartPage();
int32_t ProgramOptionsDialog(HWND owner);
int32_t UserInfoDialog(HWND owner);
int32_t StockWizard(HWND owner);
// With an object, which must be a picture, set is not used; with null, the background picture of
// the side that view's layout, block, design and side select in set is edited. Answers 1 only once
// the edited file has replaced the picture and the document is marked modified; a cancelled dialog
// or an empty result file gives 0 and keeps the old picture. A picture object is scaled with its
// natural size: 200 wide, with the natural width going from 400 to 300, becomes 150.
int32_t EditPicture(VIEWSTR* view, LAYOUTSETSTR* set, OBJECTSTR* object);
int32_t CreateLeftPanel(DOCWINSTR* documentWindow);
void LayoutPanelHost(DOCWINSTR* documentWindow);
void PanelTabCommand(DOCWINSTR* documentWindow, int32_t position, int32_t code);
// Takes no document window, unlike PanelTabCommand and PanelTabShown: the tab is given by its
// position alone.
void SavePanelTabOpen(int32_t position, int32_t open);
void PanelTabShown(DOCWINSTR* documentWindow, int32_t position);
void RefreshPanelTabs(DOCWINSTR* documentWindow);
int32_t UpdateDesignPanel(LAYOUTSETSTR* set, int32_t refillBlocks, int32_t argument);
void FreePanelDialog(DOCWINSTR* documentWindow);
LRESULT DesignPanelMessage(LAYOUTSETSTR* set, int32_t controlId, uint32_t message, WPARAM wParam, LPARAM lParam);
int32_t DrawPanelButton(DOCWINSTR* documentWindow, const DRAWITEMSTRUCT* item);
void UpdateToolStrip(VIEWSTR* view, int32_t toolMode);
int32_t EnableStripButtons(VIEWSTR* view, uint32_t mask);
}  // namespace app

// Fills docFrameServices.
void appInstallFrameServices();
