// Anchoring the members of a group to each other: each edge of a member
// follows a rule of the group's anchor table (GROUPANCHORSTR, one entry per
// member: left, top, right and bottom rule, each a mode, the index of the
// reference member's entry and a value). The rules are applied whenever the
// group is fitted to its members (objFitGroupToMembers), and drawn with the
// group relation tool (tool 17), from an edge of one member to an edge or
// the centre of another.
#pragma once

#include <cstdint>

struct DOCUMENTSTR;
struct GROUPANCHORSTR;
struct GROUPSTR;
struct OBJECTSTR;
struct VIEWSTR;

// Rule modes: where an edge is placed.
enum : int32_t {
  ANCHOR_KEEP = 0,     // its own place plus the value
  ANCHOR_SIZE = 1,     // keeps the member's width (height) from the opposite edge
  ANCHOR_START = 2,    // the reference's left (top) edge plus the value
  ANCHOR_CENTRE = 3,   // centred on the reference's middle, plus the value
  ANCHOR_END = 4,      // the reference's right (bottom) edge plus the value
};
// Anchor parts (hit-test results and rule targets): edges 1-4 (left, top,
// right, bottom) and the two centres; odd parts are horizontal positions.
enum : int32_t {
  ANCHOR_PART_LEFT = 1,
  ANCHOR_PART_TOP = 2,
  ANCHOR_PART_RIGHT = 3,
  ANCHOR_PART_BOTTOM = 4,
  ANCHOR_PART_HCENTRE = 5,
  ANCHOR_PART_VCENTRE = 6,
};
// Cursors of the relation tool: no target; over part 1-6 before a drag
// (first + part - 1); over part 1-6 during a drag.
enum : uint32_t { ANCHOR_CURSOR_NONE = 2123, ANCHOR_CURSOR_PART = 2124, ANCHOR_CURSOR_DRAG = 2130 };

// The entries a group's table holds: its member count, bounded by the
// table's block (a table read from a file may be shorter).
int32_t objAnchorCount(const GROUPSTR* group);
// Places every member of the group by its rules, the entries in index
// order, each placing the entries it refers to first; an entry already
// placed in this pass is read as it stands, so rules that refer to each
// other end. A member whose rectangle changes is resized (objResizeTo). 1,
// or 0 without a table.
int32_t objApplyGroupAnchors(DOCUMENTSTR* document, GROUPSTR* group);
// Places one entry (and first the entries it refers to).
void objApplyMemberAnchors(DOCUMENTSTR* document, GROUPSTR* group, GROUPANCHORSTR* table, int32_t count,
                           int32_t index);
// Whether a member keeps its height (width) when its rules are applied:
// false for a text frame with height (width) fitting, true otherwise.
int32_t objHeightIsFixed(const OBJECTSTR* object);
int32_t objWidthIsFixed(const OBJECTSTR* object);
// The index of the member's entry, -1 when absent.
int32_t objFindAnchorEntry(const GROUPANCHORSTR* table, int32_t count, const OBJECTSTR* member);
// Sets the rule of the anchored member's edge (1-4) from a relation drawn
// to a part (1-6) of a reference member of the same group: the table is
// made when missing, the rule becomes {mode, reference entry, 0} and the
// group is fitted. Refused (0, nothing changed): no reference, members of
// different groups, a centre of the member itself, an edge across the
// reference part's direction on the member itself.
int32_t objSetAnchorRule(VIEWSTR* view, OBJECTSTR* reference, int32_t referencePart, OBJECTSTR* anchored,
                         int32_t edge);
// The member and part an edge's rule refers to (the member itself with the
// opposite edge for mode 1); null for mode 0, a member outside any group or
// a group without a table.
OBJECTSTR* objGetAnchorRule(OBJECTSTR* member, int32_t edge, int32_t* part);
// The anchor part of the members from `first` (chain order) under a point
// of their page: x and y move to the snapped point. While an edge is being
// drawn (the drag state's press part, 1-4) only parts of its direction are hit,
// and the centres only then and only on a member other than the view's
// current object. Null when no member matches.
OBJECTSTR* objHitAnchorPart(VIEWSTR* view, OBJECTSTR* first, int32_t* x, int32_t* y, int32_t* part);
// The same over the group of the view's current object for a device point
// (converted to design units on that member's page); null unless the
// current object is a group member.
OBJECTSTR* viewHitAnchorPart(VIEWSTR* view, int32_t* x, int32_t* y, int32_t* part);

// The relation tool's mouse move and button press at device points.
int32_t viewRelationToolMove(VIEWSTR* view, int32_t x, int32_t y);
int32_t viewRelationToolClick(VIEWSTR* view, int32_t x, int32_t y);
