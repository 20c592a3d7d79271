// Small helpers the format dialogs share for the items of a generic
// dialog: whether an item still shows indeterminate, showing a value that
// may be mixed across the selection, and enabling an item.
#pragma once

#include <cstdint>

#include "dialogs/chardlg.h"
#include "gxwin/dlgres.h"
#include "gxwin/gxwin.h"

namespace dlgitems {

// An item is indeterminate while it carries the flag and nobody stored a
// value into it.
inline bool Indeterminate(const GXGENDIALOGSTR& it) {
  return (it.flags & DLG_ITEM_INDETERMINATE) && !(it.flags & GXDLG_CHANGED);
}
// Shows the value, or indeterminate (value -1) when the selection mixes it;
// either way the item counts as unchanged.
inline void ShowValue(GXGENDIALOGSTR* it, int64_t value, bool mixed) {
  it->flags &= ~(DLG_ITEM_MIXED | GXDLG_CHANGED);
  if (mixed) {
    it->flags |= DLG_ITEM_MIXED;
    it->value = -1;
  } else {
    it->value = value;
  }
}
inline void Enable(GXGENDIALOGSTR* it, bool on) {
  if (on) it->flags &= ~GXDLG_DISABLED;
  else it->flags |= GXDLG_DISABLED;
}

}  // namespace dlgitems
