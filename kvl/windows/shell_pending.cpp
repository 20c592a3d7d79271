// Stand-ins for the design shell until it is built. Each does the least the
// frame's start and end need: nothing is set up that a later call relies
// on, so nothing is pretended either (see docs/placeholders.md).
#include "windows/shell.h"

// Nothing to set up yet: the shell's cursors, rulers and clipboard format
// have no users until the design shell lands, so the start goes on.
int32_t winInitDesignShell(HINSTANCE, HINSTANCE) { return 1; }
void winShellCleanup() {}
// No template preview window is ever created yet, so no class is needed.
int32_t winRegisterPreviewClass(HINSTANCE) { return 1; }
// No theme is drawn in this build: no theme control for any part.
intptr_t winThemeControl(int32_t part) { return part < 0 || part > 27 ? -1 : 0; }
void winSetDocWindowOption(const char16_t*, int32_t) {}
void winSetDefaultColors(uint32_t, uint32_t) {}
// No view frames or view windows are made yet; a window of these classes
// behaves as a plain window.
LRESULT winViewFrameProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(window, message, wParam, lParam);
}
LRESULT winViewWindowProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(window, message, wParam, lParam);
}
// No board brushes are made (winBoardBrush answers null): nothing to free.
void winFreeBoardBrushes() {}
// No view has units of its own yet.
void winApplyUnitsAll() {}
// The user colour list is empty (gxGetGlobalColors): nothing is written.
void winSaveGlobalColors() {}
