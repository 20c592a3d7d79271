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
#include "gxwin/gdi.h"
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
// bottom, 8 bottom left, 9 left), 6 with no object a rubber band (with an
// object, 6 is the bottom-right handle).
enum : int32_t { DRAG_MOVE = 1, DRAG_RUBBER_BAND = 6, HIT_HORZ_GUIDE = 19, HIT_VERT_GUIDE = 20 };
// Key bits of the mouse handlers.
enum : int32_t { TRACK_KEY_SHIFT = 0x0004, TRACK_KEY_CTRL = 0x0008 };

struct GXPICPREVIEW;
struct GXPICSTR;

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
  // A reduced image of the picture being resized, cropped or turned, made
  // at the drag's start and freed however the drag ends.
  GXPICPREVIEW* preview;
  TRACKMOVESTR* moveList;
  int32_t moveCount;
  RECT startBounds;
  RECT startRect;  // the rectangle a resize changes, as it was at the start
  int32_t dx, dy;  // the offset of the last move step
  int32_t subMode;            // 0 resize, 1 wrap margins, 2 crop, 3 inner margins
  RECT innerRect;             // the fixed rectangle of sub-modes 2 and 3
  int32_t startInside;        // a circular text's inside diameter at the start
  int32_t startExtent;        // its arc extent at the start (1 to 36000)
  int32_t pointerStartAngle;  // the press point's angle from the centre (1/100 degree)
  int32_t objectStartAngle;   // the object's angle at the start
  int32_t currentAngle;       // the last pointer-derived angle
};
// Sub-modes of a resize.
enum : int32_t { TRACK_SUB_RESIZE = 0, TRACK_SUB_WRAP = 1, TRACK_SUB_CROP = 2, TRACK_SUB_INSETS = 3 };

DRAGSTATESTR* viewDragState();
TRACKSTR* viewTrackState();
// Frees the move list and returns the machine to idle (for a view that
// closes while a drag runs, and between tests).
void viewResetTracking();
// An object (or a group holding it) leaves its page or is freed while a
// drag may hold it: it leaves the moved objects, and a drag of the object
// itself ends without another step.
void viewDropFromDrag(const OBJECTSTR* object);
// Whether a drag holds any object (viewDropFromDrag has something to let
// go of).
int32_t viewDragHoldsObjects();

// The pressed-moved flag: set once the pointer, held down after a press
// that started no drag, has moved the drag threshold away from the press
// on either axis (the document window reads it); dx and dy get the offset
// from the press ((0, 0) until then). Cleared by the next press.
int32_t viewPressedMoved(int32_t* dx, int32_t* dy);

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
// The move of an object drag or rubber band (tracking kind 21) at a
// device point of the view, and in design units of the drag's page; the
// end of such a drag at a point of its page.
void trackMove(VIEWSTR* view, int32_t deviceX, int32_t deviceY, int32_t keys);
void trackMoveAt(VIEWSTR* view, int32_t x, int32_t y, int32_t keys);
void trackEnd(VIEWSTR* view, int32_t x, int32_t y, int32_t keys);
// The guide under a point of page (design units): 0 none, 19 a horizontal
// guide, 20 a vertical one; the page's own guides first, then unless the
// document keeps master objects from being hit, the master record's (its
// index then carries 0x8000). The index goes into the drag state's value,
// the guide's strip across the design cell into its drag rectangle. Only
// the current design cell's page has guides to hit. viewHitGuideList
// tests one record (index without the master bit).
int32_t viewHitGuide(DOCUMENTSTR* document, VIEWSTR* view, int32_t page, int32_t x, int32_t y);
int32_t viewHitGuideList(DOCUMENTSTR* document, VIEWSTR* view, PAGESTR* record, int32_t page, int32_t x, int32_t y);
// The capture was lost during a drag: the drag ends where it stands, with
// the undo of what it already moved.
void viewCancelTracking(VIEWSTR* view);

// Moves every selected object of the view's list by (dx, dy), recording an
// undo of kind (29 a move, 30 its redo) first. 1, or 0 when the undo
// could not be recorded (nothing moves then).
int32_t objMoveSelectionBy(VIEWSTR* view, int32_t dx, int32_t dy, int32_t kind);

// Keeps a resized rectangle in proportion aspectW : aspectH (both above 0;
// else nothing) for a handle kind 2-9: a corner dragged mostly across
// (|dx| > |dy|) sets the height from the width, else the width from the
// height, moving the dragged edge; the top and bottom handles set the
// width, the side handles the height.
void objKeepProportions(RECT* rect, int32_t kind, int64_t dx, int64_t dy, int32_t aspectW, int32_t aspectH);

// A line drawn with Shift: the smaller offset becomes 0 when it is at most
// 60 % of the larger, else equal to the larger, signs kept.
void objConstrainLine(int32_t* dx, int32_t* dy);

// ---------------------------------------------------------------------------
// Drags that change one object (objdrag.cpp): line ends, wrap margins and
// rotation. Each start records its undo (kind 33) first and answers 0 when
// that fails (nothing is tracked then); each step answers 1 when the object
// changed.
int32_t dragStartLineEnd(VIEWSTR* view, OBJECTSTR* line, int32_t part);
int32_t dragStepLineEnd(VIEWSTR* view, int32_t x, int32_t y, int32_t keys);
int32_t dragStartWrap(VIEWSTR* view, OBJECTSTR* object);
int32_t dragStepWrap(VIEWSTR* view, int32_t x, int32_t y);
int32_t dragStartRotate(VIEWSTR* view, OBJECTSTR* object);
int32_t dragStepRotate(VIEWSTR* view, int32_t x, int32_t y);
// A circular text's drags: its outer ring (handle 3), inner ring (7), the
// start (9) and end (5) of its text's arc, its start angle turned by a
// rotation handle (21), and with flag 0x8000 its ring pressed on the body
// (22: turned and sized together, the ring's band kept). The start keeps
// the box, the inside diameter, the arc extent and the start angle.
int32_t dragStartRing(VIEWSTR* view, OBJECTSTR* object);
// The sizing step of kinds 3, 5, 7, 9 and 22, and the turn of kinds 21
// and 22; 1 when the object changed.
int32_t dragStepRing(VIEWSTR* view, int32_t x, int32_t y);
int32_t dragStepRingTurn(VIEWSTR* view, int32_t x, int32_t y);
// The types a rotation drag turns (text frames, pictures, text effects,
// barcodes) and those that have wrap handles.
int32_t objRotatable(const OBJECTSTR* object);
int32_t objHasWrapHandles(const OBJECTSTR* object);
// The angle of (dx, dy) in hundredths of a degree, 0 to 35999, measured
// from the x axis towards the y axis (downwards on the page).
int32_t objPointAngle(int64_t dy, int64_t dx);

// The XOR strip of a guide being dragged (the drag rectangle, one pixel
// high for a horizontal guide, one wide for a vertical one), inverted:
// drawing it twice erases it. Nothing while no guide drag runs.
void viewDrawGuideDrag(HDC dc);

// The XOR outline of a rectangle given by two corners in any order: a
// rectangle without width or height is a one-pixel line, inverted; any
// other a frame one pixel thick, inverted. Drawing it twice erases it.
void xorDragRect(HDC dc, const RECT* rect);

// Resizes an object to a rectangle about a pivot: a line takes the corners
// as its end points; with Shift a text frame, picture, OLE object or barcode
// takes the change from its insets; with Ctrl alone a picture is cropped
// (objCropPicture). The object is laid out again (fully when its content
// size changed) and, with reformat, its text formatted again. 1.
int32_t objResizeTo(DOCUMENTSTR* document, OBJECTSTR* object, POINT pivot, const RECT* rect, int32_t keys,
                    int32_t reformat);

// Drawing a new object's rectangle with a tool (text frame 1-4 text tools
// and 6, picture, table, text effect, zoom 9, line 11, rectangle 12,
// rounded rectangle 13, ellipse 14): the press at a point of a page (0
// when it lies outside the page's limits: the view returns to the pointer
// tool and nothing is tracked), the moves with the keys, and the end,
// which gives the rectangle (start and current corner) and page that the
// tool's creating step takes (0 when no such drag ran).
int32_t viewCreateDragStartAt(VIEWSTR* view, int32_t x, int32_t y, int32_t page, int32_t tool);
void viewCreateDragMoveAt(VIEWSTR* view, int32_t x, int32_t y, int32_t keys, int32_t tool);
int32_t viewCreateDragEnd(VIEWSTR* view, RECT* rect, int32_t* page);
// The same press and move at device points of the view's window: the
// press on the page under the point with the view's tool, the move on the
// drag's page.
int32_t viewCreateDragStart(DOCUMENTSTR* document, VIEWSTR* view, int32_t deviceX, int32_t deviceY);
void viewCreateDragMove(DOCUMENTSTR* document, VIEWSTR* view, int32_t deviceX, int32_t deviceY, int32_t keys,
                        int32_t tool);

// The outline of a new object's drag running in the view drawn once more
// on a context already set up for the drag's page (drawn twice it is
// gone); 0 when no such drag runs.
int32_t viewDrawCreateFeedback(VIEWSTR* view, HDC dc);
// The exclusive-or feedback of the drag running in the view (the outline
// of a new object, the rubber band) drawn once more on a context of the
// view's window: the context is set up for the drag's page, and its clip
// is kept. The view's paint calls it last, so that a repaint during the
// drag leaves the feedback on the screen as it was. 1 when something was
// drawn.
int32_t viewDrawTrackFeedback(VIEWSTR* view, HDC dc);

// Paints a picture while a drag or the design picture dialog changes it:
// the drag's preview painted over the content rectangle less the insets
// (in the crops of the record given), or, without a preview or when it
// cannot paint that part, the picture's own image there. 1 when painted.
int32_t objPaintPicturePreview(HDC dc, OBJECTSTR* picture, const GXPICSTR* record, const RECT* rect);
// The preview held by the drag (null when none): made from the picture
// record with its longest side at most maxPixels; the old one is freed.
// objFreeTrackPreview frees it.
GXPICPREVIEW* objMakeTrackPreview(const GXPICSTR* record, int32_t maxPixels);
void objFreeTrackPreview();

// A rectangle of design units on a page invalidated in the view
// (canvas/marks.cpp).
void viewInvalidateDesignRect(VIEWSTR* view, int32_t page, const RECT* rect);
