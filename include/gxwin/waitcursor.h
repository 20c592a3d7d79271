// The wait cursor over a step: a long step shows it with its own text and,
// as it ends, puts back the wait cursor a caller around it showed (or ends
// it when there was none), so a step run inside another's wait cursor does
// not take that cursor away.
#pragma once

#include "gxmemman/gxbase.h"

#include <cstdint>

#include "gxwin/gxwin.h"

// The wait cursor as it stands: 0 off, else the text id it shows (1 when
// it shows none).
GXAPI int32_t gxWaitCursorText();

// Shows the wait cursor with textId (0: no text) for as long as it lives.
class GXWAITCURSOR {
 public:
  explicit GXWAITCURSOR(int32_t textId) : before_(gxWaitCursorText()) { mnSetWaitCursor(textId); }
  ~GXWAITCURSOR() { mnSetWaitCursor(before_ == 0 ? -1 : before_ == 1 ? 0 : before_); }
  GXWAITCURSOR(const GXWAITCURSOR&) = delete;
  GXWAITCURSOR& operator=(const GXWAITCURSOR&) = delete;

 private:
  int32_t before_;
};
