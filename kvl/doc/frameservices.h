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

// frame/appopen.cpp
int32_t appOpenDocument(VIEWSTR* view, HWND owner, const char16_t* file, int32_t asTemplate, int32_t mode,
                        const char16_t* playlist, int32_t startInTemplates);
// frame/appstartpage.cpp
void appShowStartPage();
// frame/appframecmd.cpp
int32_t appOpenWebLink(HWND window, uint32_t command);
// frame/appcmdstate.cpp
void appPrepareMenu(VIEWSTR* view, GXMENUOBJ* menu);
// frame/apppanel.cpp: the board's left panel (the tab host and its tabs),
// placed and refreshed by the board, and the tabs' notifications.
int32_t appCreateLeftPanel(DOCWINSTR* documentWindow);
void appLayoutPanelHost(DOCWINSTR* documentWindow);
void appPanelTabCommand(DOCWINSTR* documentWindow, int32_t position, int32_t code);
// Writes a tab position's open state ("LeftPanel\Window<i>", "Open").
void appSavePanelTabOpen(int32_t position, int32_t open);
// frame/appdesignpanel.cpp: the design panel brought up to date (0), and
// unlocked with its record.
int32_t appUpdateDesignPanel(LAYOUTSETSTR* set, int32_t refillBlocks, int32_t argument);
void appFreePanelDialog(DOCWINSTR* documentWindow);
LRESULT appDesignPanelMessage(LAYOUTSETSTR* set, int32_t controlId, uint32_t message, WPARAM wParam, LPARAM lParam);
