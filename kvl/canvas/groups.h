// Grouping and ungrouping the selected objects, with their undo steps:
// kind 85 Group Objects and 87 Ungroup Objects as the user does them, 86
// and 88 when undo or redo does them again. The store keeps the steps
// (docUndoGroupStep) and performs them through these two halves.
#pragma once

#include <cstdint>

struct OBJECTSTR;
struct VIEWSTR;

enum : int32_t {
  UNDO_GROUP = 85,         // undo of a grouping
  UNDO_REDO_GROUP = 86,
  UNDO_UNGROUP = 87,       // undo of an ungrouping
  UNDO_REDO_UNGROUP = 88,
};

// Groups the selected objects of a page's own list (at least two, or any
// number when a kept group is given): a new group, or `group` (kept by an
// undo step) again, at the head of the list with inner margins of 120
// around the objects; each object leaves the list, in list order, and is
// pushed at the head of the member chain, the object that stood in front
// of it recorded (null for the group). Every member on the second layer
// puts the group and all members on it; otherwise none stays there. The
// step is recorded with `kind` and the group selected. 1, or 0 when
// nothing was grouped.
int32_t objGroupSelection(VIEWSTR* view, int32_t kind, OBJECTSTR* group, int32_t page);
// Ungroups a group of a page's own list: the group leaves the list and
// each member, from the first of the chain, goes into the list behind the
// object `entries` records for it (used from the last towards the first;
// null, or an object no longer in the list, at the head) or, without
// entries, where the group stood. The members are selected and the step
// recorded with `kind`, the group kept by it. 1, or 0 when a member could
// not be placed (the members still chained stay in the group).
int32_t objUngroup(VIEWSTR* view, OBJECTSTR* group, int32_t kind, OBJECTSTR* const* entries, int32_t count);
// The store's record of a grouping or ungrouping step (store/undoobjects
// .cpp): the group, its page and the objects the step puts back (for a
// grouping the object in front of each member, for an ungrouping the
// members); kinds 86 and 87 keep the group, which is out of every list,
// and free it with the step. 1, or 0 when no step could be recorded (the
// change stays, without undo).
int32_t docUndoGroupStep(VIEWSTR* view, int32_t kind, OBJECTSTR* group, int32_t page, OBJECTSTR* const* entries,
                         int32_t count);
// The Group command (549): several objects selected are grouped (kind 85),
// one group selected is ungrouped (kind 87); else 0.
int32_t viewGroupCommand(VIEWSTR* view);
