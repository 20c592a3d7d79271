// The rotation tool (tool mode 18): a corner of a rotatable object (text
// frame, picture, text effect, barcode, circular text; not a group member)
// dragged turns it, its body dragged moves it. The drag runs on the
// pointer tools' machine (canvas/objtrack.h) as a rotation (part 21) or a
// move (part 1); a selected circular text keeps the pointer tool's
// handling. Points are design units on the page.
#pragma once

#include <cstdint>

struct DOCUMENTSTR;
struct OBJECTSTR;
struct VIEWSTR;

// Status texts and cursors of the tool.
enum : uint32_t {
  ROT_STATUS_ROTATABLE = 2426,  // "Select a corner to rotate current object"
  ROT_STATUS_OTHER = 2427,      // "Select a rotatable object (Text Frame/Text Effect/Picture)"
  ROT_STATUS_CORNER = 2428,     // "Click and drag to rotate object"
  ROT_CURSOR_MOVE = 2097,
  ROT_CURSOR_FIRST = 2137,      // 2137 to 2144: pointing into i x 45 degrees
};

// Whether the tool turns the object.
int32_t rotToolRotatable(const OBJECTSTR* object);
// The part of the object under the point as the tool sees it: 1 the body,
// 2, 4, 6 or 8 a corner of its content, 0 anything else; shows the cursor
// and the status text that go with it. *cursorId, when given, receives the
// cursor's resource (0: the tool cursor table's entry 18 over a rotatable
// object, 19 over any other).
int32_t rotToolHit(DOCUMENTSTR* document, VIEWSTR* view, OBJECTSTR* object, int32_t x, int32_t y,
                   uint32_t* cursorId = nullptr);
// The press: a corner of the current object (or of the object under the
// point, which becomes the selection) starts a rotation, its body a move;
// on empty space the view goes back to the pointer tool and the press is
// the pointer tool's. Answers the part pressed.
int32_t rotToolDownAt(VIEWSTR* view, int32_t x, int32_t y, int32_t page, int32_t keys);
void rotToolMoveAt(VIEWSTR* view, int32_t x, int32_t y, int32_t keys);
void rotToolUpAt(VIEWSTR* view, int32_t x, int32_t y, int32_t keys);
