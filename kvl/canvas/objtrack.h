// The design canvas's mouse machine: the press, drag and release of the
// pointer tools. A press selects (click, Shift-click, Ctrl-click cycling
// through stacked objects), then a drag moves or resizes the selection with
// snapping, drags a guide, or draws a rubber band. One drag runs at a time
// in the program, so its state is global.
//
// Points of the *At functions are design units on the drag's page; the
// device-unit entries turn window points into them first.
#pragma once

#include <cstdint>

#include "doc/objects.h"
#include "doc/view.h"
#include "win32/wintypes.h"

// Tracking kinds.
enum : int32_t {
  TRACK_IDLE = 0,
  TRACK_PRESSED = 1,
  TRACK_HORZ_GUIDE = 17,
  TRACK_VERT_GUIDE = 18,
  TRACK_OBJECT = 21,
};
// Drag kinds of TRACKSTR (hit parts): 1 move, 2-9 resize handles (2 top
// left, then clockwise: 3 top, 4 top right, 5 right, 6 bottom right, 7
// bottom, 8 bottom left, 9 left), 6 with no object a rubber band.
enum : int32_t { DRAG_MOVE = 1, DRAG_RUBBER_BAND = 6, HIT_HORZ_GUIDE = 19, HIT_VERT_GUIDE = 20 };
// Key bits of the mouse handlers.
enum : int32_t { TRACK_KEY_SHIFT = 0x0004, TRACK_KEY_CTRL = 0x0008 };

struct DRAGSTATESTR {
  int32_t centreX, centreY;
  int32_t trackingKind;
  int32_t dragRect[4];  // x0 y0 x1 y1
  int32_t page;
  int32_t part;
  int32_t rulerValue;
  int32_t allowedRight, allowedLeft, allowedBottom, allowedTop;
  int32_t pressX, pressY;
  int32_t value;        // guide index of a guide drag (0x8000: master record)
  int32_t deviceX, deviceY;
  int32_t keyFlags;
  void* pointer;
  VIEWSTR* view;        // the view the drag runs in
};

struct TRACKMOVESTR {
  int32_t x, y;
  OBJECTSTR* object;
};

struct TRACKSTR {
  int32_t kind;
  OBJECTSTR* object;
  int32_t moved;
  int32_t page;
  int32_t startX, startY;
  int32_t currentX, currentY;
  TRACKMOVESTR* moveList;
  int32_t moveCount;
  RECT startBounds;
  RECT startRect;  // the rectangle a resize changes, as it was at the start
  int32_t dx, dy;  // the offset of the last move step
};

DRAGSTATESTR* viewDragState();
TRACKSTR* viewTrackState();
// Frees the move list and returns the machine to idle (for a view that
// closes while a drag runs, and between tests).
void viewResetTracking();

// The drag threshold in design units for the view (3 pixels at its zoom).
int32_t viewDragThreshold(const VIEWSTR* view, int32_t vertical);

// The press of the pointer tools at a point of page: the part pressed
// (0 nothing, 1 body, 2-9 a handle, 19 or 20 a guide).
int32_t viewPointerDownAt(VIEWSTR* view, int32_t x, int32_t y, int32_t page, int32_t keys);
// The press on a known object.
int32_t objPointerDown(VIEWSTR* view, OBJECTSTR* object, int32_t x, int32_t y, int32_t page, int32_t keys);
// Starts an object drag (object set) or a rubber band (null).
void dragStart(VIEWSTR* view, OBJECTSTR* object, int32_t page, int32_t x, int32_t y, int32_t part, int32_t keys);
// The pointer moved with the button held (design units).
void viewPointerMoveAt(VIEWSTR* view, int32_t x, int32_t y, int32_t keys);
// The button was released (design units).
void viewPointerUpAt(VIEWSTR* view, int32_t x, int32_t y, int32_t keys);
// The device-unit entries of the view's mouse handlers.
int32_t viewPointerDown(VIEWSTR* view, int32_t deviceX, int32_t deviceY, int32_t page, int32_t keys);
void viewPointerMove(VIEWSTR* view, int32_t deviceX, int32_t deviceY, int32_t keys);
void viewPointerUp(VIEWSTR* view, int32_t deviceX, int32_t deviceY, int32_t keys);
// The capture was lost during a drag: the drag ends where it stands, with
// the undo of what it already moved.
void viewCancelTracking(VIEWSTR* view);

// Moves every selected object of the view's list by (dx, dy), recording an
// undo of kind (29 a move, 30 its redo) first. 1, or 0 when the undo
// could not be recorded (nothing moves then).
int32_t objMoveSelectionBy(VIEWSTR* view, int32_t dx, int32_t dy, int32_t kind);

// A line drawn with Shift: the smaller offset becomes 0 when it is at most
// 60 % of the larger, else equal to the larger, signs kept.
void objConstrainLine(int32_t* dx, int32_t* dy);
