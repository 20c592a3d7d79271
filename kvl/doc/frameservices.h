// Application frame services the document windows call directly (the two
// always link together): Open through the frame's open dialog, New back
// to the start page, the web link of a command (the left panel's logo,
// 4013), and the command state of a design view's menu as it pops up.
#pragma once

#include <cstdint>

#include "gxwin/gxwin.h"

struct VIEWSTR;
struct GXMENUOBJ;

// frame/appopen.cpp
int32_t appOpenDocument(VIEWSTR* view, HWND owner, const char16_t* file, int32_t asTemplate, int32_t mode,
                        const char16_t* playlist, int32_t startInTemplates);
// frame/appstartpage.cpp
void appShowStartPage();
// frame/appframecmd.cpp
int32_t appOpenWebLink(HWND window, uint32_t command);
// frame/appcmdstate.cpp
void appPrepareMenu(VIEWSTR* view, GXMENUOBJ* menu);
