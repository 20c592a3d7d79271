// Tool mode 23 of a design view: the background picture of the current
// design side moved and scaled on the board. Dragging inside the label
// pans the picture, dragging one of the label frame's eight sizing handles
// scales it, the wheel scales it about the pointer, the arrow keys nudge
// it; Enter, Escape or a press outside the view end the mode.
#pragma once

#include <cstdint>

#include "gxwin/gxwin.h"

struct LAYOUTSETSTR;
struct LABELDESIGNSTR;
struct LABELSIDESTR;
struct VIEWSTR;

enum : int32_t { WIN_TOOL_BACKGROUND = 23 };
// The view window's timer that ends the draft painting after a wheel step.
enum : uint32_t { WIN_TIMER_BACKGROUND_HINT = 100 };
// Hit zones of the mode: 3 the label (pan), 4-11 the sizing handles from
// the top-left corner clockwise (4 top-left, 5 top, 6 top-right, 7 right,
// 8 bottom-right, 9 bottom, 10 bottom-left, 11 left).
enum : int32_t { WIN_BGZONE_PAN = 3 };

// Switches the mode on (the mouse captured) or back to the pointer; the
// view is repainted and its board's panels marked stale.
void winToggleBackgroundMode(HWND designView, VIEWSTR* view, LAYOUTSETSTR* set);
// The view window's mouse, wheel and key messages (WM_MOUSEMOVE,
// WM_LBUTTONDOWN, WM_LBUTTONUP, WM_MOUSEWHEEL, 1125) while the view is in
// the mode: 1 taken; 0 for any message outside the mode.
int32_t winBackgroundModeMessage(HWND window, VIEWSTR* view, uint32_t message, WPARAM wParam, LPARAM lParam);
// The steps of the mode, by message. A press at a client point: outside the
// client area it leaves the mode (to the pointer when the tool before was
// pointer-like, else to text), inside it starts a drag of the zone under
// the point. A move: without a drag the zone's cursor; a pan or a handle
// drag to the point. A wheel turn by delta (120 a notch; part of a notch
// does nothing) at a screen point scales about that point.
void winBackgroundModeButtonDown(HWND window, VIEWSTR* view, int32_t x, int32_t y);
void winBackgroundModeMouseMove(HWND window, VIEWSTR* view, int32_t x, int32_t y);
void winBackgroundModeWheel(HWND window, VIEWSTR* view, int32_t delta, int32_t screenX, int32_t screenY);
// The zone under a client point of the view window.
int32_t winBackgroundHitZone(VIEWSTR* view, int32_t x, int32_t y);
// New scale of the current side: a wheel step in percent (step not 0) at
// the client point, or the drag of a handle to the point (step 0); kept
// within 5 to 500 percent; the picture keeps the point under the pointer
// (wheel) or the label edge opposite the handle in place, unless tiled.
// 1 when the scale changed.
int32_t winScaleBackground(LAYOUTSETSTR* set, HWND window, VIEWSTR* view, LABELDESIGNSTR* row, int32_t x, int32_t y,
                           int32_t step);
// A tiled side's offsets brought into 0 to its picture's extent.
void winWrapTileOffset(LABELDESIGNSTR* row, int32_t side);
// Makes a picture file the background of the view's current side with the
// side's placement: 1 done, 0 without a current block or when the picture
// is not installed.
int32_t winApplyBackgroundFile(VIEWSTR* view, const char16_t* path, int32_t value);
// Whether the background is painted as a draft (while a drag lasts and for
// half a second after a wheel step), and its clearing by the view window's
// timer.
int32_t winBackgroundDraft();
void winEndBackgroundDraft(HWND window);
// The scale of a side as its placement keeps it (modes 0 and 3 in the
// second percentage, the others in the first).
int32_t winBackgroundScale(const LABELSIDESTR* side);
