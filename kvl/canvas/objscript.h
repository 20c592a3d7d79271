// Scripted object editing: the text engine's editing script extended with
// object commands run against the view's current page, so that selecting,
// moving, resizing, aligning and snapping objects read as short scripts.
#pragma once

#include <cstdint>
#include <string>

struct VIEWSTR;

// Runs a script: the object commands below; every other line is a command
// of the text engine's script (text/editscript.h), run in order with them.
// Points are design units on the view's current page.
//   obj-page N                  the page the object commands act on
//   tool N                      the view's tool mode (5 the pointer tool)
//   obj-click X Y [shift] [ctrl]      press and release of the pointer
//                               (of the rotation tool's own in tool 18)
//   obj-press X Y [shift] [ctrl] | obj-move X Y | obj-release X Y
//   obj-drag X1 Y1 X2 Y2 [shift] [ctrl]   press, one move, release
//   obj-create TOOL X1 Y1 X2 Y2 [shift]   a new object's rectangle drawn
//                               with a tool; appends "drag rect X0 Y0 X1 Y1
//                               page P" or "drag refused"
//   obj-lose-capture            the drag loses the mouse capture
//   select-all | deselect-all
//   group                       the Group command: several selected objects
//                               grouped, one selected group ungrouped
//   align left|hcenter|hdesign|right|top|vcenter|vdesign|bottom
//   order front|back            brings the selection to front or back
//   move-by DX DY               moves the selection (as an arrow-key move)
//   grid STEP | grid off        grid snapping with a step in design units
//   guide-snap off|on|centres   snapping to guides (and centres)
//   snap-distance N             the guide snap distance in pixels
//   design X Y W H [ALLOWANCE]  the current design cell; its minimum lies
//                               the allowance before it (default none)
//   snap x|y VALUE [SIZE]       appends "snap N": the value (an edge, or a
//                               box of SIZE) snapped as a drag snaps it
//   guide-add h|v POS           a guide dropped from a ruler (page position)
//   guide-drag h|v FROM TO      a guide pressed at FROM and released at TO
//   guides-dialog h|v [GUIDE]   the guides dialog on the page's horizontal or
//                               vertical guides, GUIDE chosen first (answered
//                               from the dialog script); appends
//                               "guides-dialog refused" when it cannot open
//   shadow on|off               the shadow command on the text frame being edited
//   frame-dialog                the properties dialog of the text frame being
//                               edited (answered from the dialog script)
//   circ-add X Y W H [START FLAGS]   a new circular text over the rectangle
//                               (made square), front of the page, selected
//   line-colour C | line-width I | line-style S | fill C   the strip's
//                               line colour (-3 none), width preset (0-7),
//                               style (0-4) and fill colour (-3 none) on the
//                               selected objects; "WORD refused" when not taken
//   objects                     appends the objects of the page and the selection
//   guides                      appends the guides of the page (own and master)
//   inline-object W H OPTIONS   a picture of W x H put into the text at the
//                               caret as an inline object (undo kind 49)
//   inline                      appends the inline objects of the edit store
// Answers 1, or 0 with a message in out at the first bad line.
int32_t objRunEditScript(VIEWSTR* view, const std::string& script, std::string* out);
// "obj I TYPE x y w h [sel]" per object of the page front to back, then
// "selection: N current I" (-1 for none).
std::string objDumpObjects(VIEWSTR* view);
// "inline P:O TYPE x y w h page N line L" per object element of the view's
// edit store (paragraph number and offset of the element).
std::string objDumpInlineObjects(VIEWSTR* view);

// The object lists' invariants: the view's page list linked both ways with
// every object on that page, and the selection count equal to the selected
// objects of the list (and a selected inline current object). 1, or 0
// with the first broken one in why.
int32_t objCheckInvariants(VIEWSTR* view, std::string* why);
// Replays two-byte events: with bit 7 of byte 0 clear, an event of the text
// engine (txtRunEventBytes); with it set, an object event: bits 4-6 pick
// press, move, release, lost capture, select or deselect all, an alignment
// (byte 1 mod 8), a guide dropped from a ruler (with bit 3: a new object's
// rectangle drawn with a tool instead), or a move by arrow keys (with bit
// 2: a drag started on a handle of the current object; with bit 3: a
// picture put into the text at the caret as an inline object);
// bit 0 is Shift and bit 1 Ctrl; byte 1 gives the point: x = (low nibble)
// x 400 - 800, y = (high nibble) x 400 - 800 (so points fall before, on
// and past the page). The store's and the lists' invariants are checked
// after each event. 1, or 0 with the event and the broken one in why.
int32_t objRunEventBytes(VIEWSTR* view, const uint8_t* data, size_t size, std::string* why);
