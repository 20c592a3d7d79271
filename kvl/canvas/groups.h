// Grouping and ungrouping the selected objects, with their undo steps:
// kind 85 Group Objects and 87 Ungroup Objects as the user does them, 86
// and 88 when undo or redo does them again. The store keeps the steps
// (docUndoGroupStep) and performs them through these two halves.
#pragma once

#include <cstdint>

#include "doc/editservices.h"

struct DOCUMENTSTR;
struct GROUPANCHORSTR;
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
// Puts an object on the second layer (flag 0x200) or takes it off; a
// group with every member, however deeply nested.
void objSetGroupSecondLayer(OBJECTSTR* object, int32_t on);
// Ungroups a group of a page's own list: the group leaves the list and
// each member, from the first of the chain, goes into the list behind the
// object `entries` records for it (used from the last towards the first;
// null, or an object no longer in the list, at the head) or, without
// entries, where the group stood. The members are selected and the step
// recorded with `kind`, the group kept by it. 1, or 0 when a member could
// not be placed (the members still chained stay in the group).
int32_t objUngroup(VIEWSTR* view, OBJECTSTR* group, int32_t kind, OBJECTSTR* const* entries, int32_t count);
// The record of a grouping or ungrouping step (docUndoGroupStep): a seam
// of the editing layer, doc/editservices.h.
// The Group command (549): several objects selected are grouped (kind 85),
// one group selected is ungrouped (kind 87); else 0.
int32_t viewGroupCommand(VIEWSTR* view);

// Fit modes of a group's frame (bits 0-6 of its horizontal and vertical fit
// bytes; bit 7 gives every text-frame member the whole content limit).
enum : int32_t {
  GROUP_FIT_FOLLOW = 0,  // the frame follows the members
  GROUP_FIT_START = 1,   // keeps its left (top) edge: the members move to it
  GROUP_FIT_CENTRE = 2,  // keeps its centre
  GROUP_FIT_END = 3,     // keeps its right (bottom) edge
  GROUP_FIT_WHOLE_LIMIT = 0x80,
};

// Fits a group's frame to its members: the anchor rules placed first
// (canvas/groupanchor.h), the content origin set to the union of the
// members' outer rectangles, the frame sized around it with its margins and
// moved by the fit modes, the content limits handed to the members; when
// the frame moved off the content origin the members follow
// (objMoveGroupChildren), and a nested group's own group is fitted in turn.
// A fit of a group already running (object flag 0x1000) returns at once.
// A group without members keeps its frame. 1, or 0 without a group.
int32_t objFitGroupToMembers(DOCUMENTSTR* document, OBJECTSTR* group);
// After a group's frame moved: every member moves by the change of the
// content origin (frame corner plus its left and top margins), takes the
// page and is laid out again (without full layout, reflow or group fit;
// invalidated with redraw). 1, or 0 without a group.
int32_t objMoveGroupChildren(DOCUMENTSTR* document, OBJECTSTR* group, int32_t page, int32_t redraw);
// Hands a group's content width and height limits to its members (text
// frames' width and height limits, nested groups' own limits); limits of 0
// are not passed on.
void objApplyGroupContentLimits(OBJECTSTR* group);

// Links an object at the head of a group's member chain (flag 0x10, the
// group's page, its previous link the group). 1, or 0 when either is
// missing or the object is the group.
int32_t objAddGroupMember(OBJECTSTR* group, OBJECTSTR* object);
// Unlinks a member from its group's chain and clears its flag 0x10; with
// updateTable its anchor entry goes too (later entries move down and every
// reference at or above the removed index drops by one), its group link is
// cleared and the member count falls by one. 1, or 0 when it was not a
// member.
int32_t objRemoveGroupMember(OBJECTSTR* group, OBJECTSTR* object, int32_t updateTable);
// Sets the design, block and layout identifiers of every member (into
// nested groups); with flagBits non-zero sets (set) or clears them in the
// members' design flags, clearing also their design field number.
void objSetGroupDesignIds(OBJECTSTR* group, int32_t layout, int32_t design, int32_t block, uint32_t flagBits,
                          int32_t set);
// Fills a fresh anchor table of `count` entries: entry i belongs to the
// group's i-th member in chain order (null when the chain is shorter), and
// all four of its rules are {mode 1, reference i, value 0}. 1, or 0 without
// a table.
int32_t objInitGroupAnchors(OBJECTSTR* group, GROUPANCHORSTR* table, int32_t count);
