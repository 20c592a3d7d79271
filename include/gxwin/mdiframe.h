// The frames the library draws around the MDI children that are neither
// maximised nor minimised.
#pragma once

#include <cstdint>

#include "gxmemman/gxbase.h"
#include "gxwin/gxwin.h"

// A child of the MDI client created with a caption (WS_CAPTION) has its
// frame drawn in the client around its rectangle (which stays its client
// area): a border GXMDI_FRAME_BORDER pixels wide on each side and, above the
// child, a caption bar GXMDI_FRAME_CAPTION pixels high with the child's
// text, in the active colours for the active child (the last in the
// client's z-order) and the inactive ones for the others. At the caption's
// right end lie the close button (WS_SYSMENU), the maximise button
// (WS_MAXIMIZEBOX) and the minimise button (WS_MINIMIZEBOX), each
// GXMDI_FRAME_BUTTON_W x GXMDI_FRAME_BUTTON_H, GXMDI_FRAME_GAP apart and
// from the caption's right end. A maximised child fills the client and
// shows no frame; while it is the active child, its minimise, restore and
// close buttons (as its styles give them) stand at the right end of the
// frame's menu bar, in that order, the same size and GXMDI_FRAME_GAP apart
// and from the bar's right end, centred in the bar's height, and act as the
// caption's buttons do (restore: SC_RESTORE). A minimised child is its caption bar, GXMDI_FRAME_ICON_W
// wide, along the client's bottom edge (one after the other), with a
// restore button in place of the minimise button.
//
// A press of the left button on a frame (the MDI client's WM_LBUTTONDOWN)
// brings its child forward (WM_MDIACTIVATE); on a button, letting go over
// the same button sends the child WM_SYSCOMMAND with SC_CLOSE, SC_MAXIMIZE
// or SC_MINIMIZE; a drag of the caption moves the child, a drag of a border
// of a child with a sizing frame (WS_THICKFRAME) resizes it from that edge
// or corner (never below GXMDI_FRAME_MIN_W x 0 for its client area), and a
// double click on the caption maximises it. A moved or resized child hears
// WM_MOVE and WM_SIZE. The pointer over a border shows the sizing cursor of
// its edge.
//
// The default MDI child procedure's SC_MAXIMIZE gives the child the
// client's whole area (remembering where it stood), SC_MINIMIZE makes it
// its caption bar (WM_SIZE with SIZE_MINIMIZED and no height), SC_RESTORE
// puts it back there (or, when its frame would not fit in the client, just inside the
// client's edges), each with WM_SIZE; a maximised child follows the client
// when the frame's layout resizes the client.
#ifndef WS_CAPTION
#define WS_CAPTION 0x00C00000u
#define WS_SYSMENU 0x00080000u
#define WS_THICKFRAME 0x00040000u
#define WS_MINIMIZEBOX 0x00020000u
#define WS_MAXIMIZEBOX 0x00010000u
#endif
#ifndef WM_MOUSEACTIVATE
#define WM_MOUSEACTIVATE 0x0021
#define MA_ACTIVATE 1
#endif
enum : int32_t {
  GXMDI_FRAME_BORDER = 4,
  GXMDI_FRAME_CAPTION = 20,
  GXMDI_FRAME_BUTTON_W = 16,
  GXMDI_FRAME_BUTTON_H = 14,
  GXMDI_FRAME_GAP = 2,
  GXMDI_FRAME_MIN_W = 64,
  GXMDI_FRAME_ICON_W = 160,
};
