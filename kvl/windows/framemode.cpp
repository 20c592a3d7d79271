// The text frame mode commands.
#include "windows/framemode.h"

#include "doc/document.h"
#include "doc/objects.h"
#include "doc/objtypes.h"
#include "doc/view.h"

uint32_t winFrameModeOfCommand(uint32_t command) {
  if (command < WIN_FRAME_MODE_FIRST || command > WIN_FRAME_MODE_LAST) return 0;
  // Command 696 gives (696 - 695 + 1) * 4 = 8, already in place at bits 2-3; no mode command gives
  // 0, so callers can test for it.
  return (command - WIN_FRAME_MODE_FIRST + 1) * 4;
}

int32_t winSetFrameModeBits(VIEWSTR* view, uint32_t command) {
  const uint32_t mode = winFrameModeOfCommand(command);
  if (!view || !mode) return 0;
  OBJECTSTR* o = view->currentObject;
  if (!o || o->type != OBJ_TEXTFRAME || !(o->state & OS_SELECTED)) return 0;
  // Choosing the mode in force switches it off.
  const uint32_t now = o->flags & WIN_FRAME_MODE_MASK;
  // The old mode must go first: setting 8 over a stored 4 would otherwise leave 12, the mode of
  // command 697.
  o->flags &= ~uint32_t{WIN_FRAME_MODE_MASK};
  if (now != mode) o->flags |= mode;
  if (view->document) view->document->modified = 1;
  return 1;
}

int32_t winIsPlainPicture(const OBJECTSTR* object) {
  if (!object || object->type != OBJ_PICTURE) return 0;
  const auto* picture = static_cast<const PICTURESTR*>(object);
  // An empty merge name counts the same as a null one.
  return !picture->mergeName || !picture->mergeName[0] ? 1 : 0;
}
