// The application frame's side of the seams in doc/services.h: the
// functions behind them (the document windows, below the frame, use the
// names doc/services.h declares) and the installer that puts them into the
// table.
#pragma once

#include <cstdint>

#include "doc/services.h"

namespace app {
int32_t WinSelAdd(HWND window, const char16_t* title, const char16_t* text);
int32_t WinSelActivate(HWND window);
int32_t WinSelRemove(HWND window);
void MarkWindowClosing(HWND window);
int32_t ControlStripsHidden();
// The progress page of long operations (appannounce.cpp).
int32_t BoardMessage(const GXCHAR* text);
int32_t BoardProgress(intptr_t handle, int32_t percent);
int32_t BoardEndProgress();
}  // namespace app

// Fills the application frame's entries of docServices.
void appInstallDocServices();

namespace app {
// The designer's option word (appOptionWord) from the program options.
int32_t OptionWord();
}  // namespace app
