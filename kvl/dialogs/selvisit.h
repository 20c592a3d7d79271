// The selected objects a format command works on: the selected ones among
// the first `count` objects of a list (a view's current list, or an inline
// object's list of one), visited front to back.
#pragma once

#include <cstdint>

#include "doc/objects.h"

// Calls visit(object) for each selected object among the first `count`
// of the list that begins at first; the walk ends after `count` selected
// objects or at the end of the list. Answers how many were visited.
template <typename Visit>
int32_t dlgVisitSelected(OBJECTSTR* first, int32_t count, Visit&& visit) {
  int32_t visited = 0;
  for (OBJECTSTR* o = first; o && visited < count; o = o->next) {
    if (!(o->state & OS_SELECTED)) continue;
    ++visited;
    visit(o);
  }
  return visited;
}
