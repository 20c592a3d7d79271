// A window's clipping region: the part of its client area the window keeps
// for its own drawing (what lies outside belongs to what the window hosts,
// e.g. panels that draw themselves). The window's paint (BeginPaint) is
// clipped to it, where the window lies in what it paints into.
#pragma once

#include "gxwin/gdiclip.h"
#include "gxwin/gxwin.h"

// The window takes the region (null: none, the whole window); a region it
// had before is deleted. With redraw the whole window is invalidated. 0 for
// an unknown window (the region then stays the caller's).
GXAPI BOOL gxSetWindowRgn(HWND window, HRGN region, BOOL redraw);
// Copies the window's region into `into` (made by the caller) and answers
// its kind (GX_NULLREGION, GX_SIMPLEREGION, GX_COMPLEXREGION); GX_RGN_ERROR
// when the window has none or is unknown.
GXAPI int32_t gxGetWindowRgn(HWND window, HRGN into);

// Copies the window's update area (what its next paint covers, in client
// coordinates: the union of what was invalidated, not its bounds) into
// `into` (made by the caller) and answers its kind, GX_NULLREGION when
// nothing is to be painted; GX_RGN_ERROR for an unknown window. A paint
// (BeginPaint) is clipped to that area less, with WS_CLIPSIBLINGS, the
// shown siblings above the window.
GXAPI int32_t gxGetUpdateRgn(HWND window, HRGN into, BOOL erase);
