// Tree lists: items linked as first child and next sibling.
#include <new>
#include <vector>

#include "gxwin/gxwin.h"
#include "kvos/utf.h"

struct GXHLIST {
  uint32_t flags = 0;
  GXHLISTITEM* first = nullptr;
};

namespace {

// The tree an item belongs to: its top-level ancestor is among the tree's
// top-level items.
bool InTree(GXHLIST* tree, GXHLISTITEM* item) {
  while (item->parent) item = item->parent;
  for (GXHLISTITEM* e = tree->first; e; e = e->nextSibling) {
    if (e == item) return true;
  }
  return false;
}

void FreeItems(GXHLISTITEM* first) {
  // An explicit stack, so a deep tree cannot exhaust the call stack.
  std::vector<GXHLISTITEM*> pending;
  if (first) pending.push_back(first);
  while (!pending.empty()) {
    GXHLISTITEM* item = pending.back();
    pending.pop_back();
    if (item->nextSibling) pending.push_back(item->nextSibling);
    if (item->firstChild) pending.push_back(item->firstChild);
    delete[] item->text;
    delete item;
  }
}

}  // namespace

GXHLIST* gxInitHList(uint32_t flags) {
  auto* tree = new (std::nothrow) GXHLIST;
  if (tree) tree->flags = flags;
  return tree;
}

GXHLISTITEM* gxAddHListItem(GXHLIST* tree, GXHLISTITEM* parent, const char16_t* text, intptr_t data,
                            uint16_t flags, int32_t /*indent*/, int32_t icon, int32_t position) {
  if (!tree || (parent && !InTree(tree, parent))) return nullptr;
  const size_t len = text ? kvos::U16Len(text) : 0;
  auto* copy = new (std::nothrow) char16_t[len + 1];
  if (!copy) return nullptr;
  for (size_t i = 0; i < len; ++i) copy[i] = text[i];
  copy[len] = 0;
  auto* item = new (std::nothrow) GXHLISTITEM{copy, data, flags, icon, parent, nullptr, nullptr};
  if (!item) {
    delete[] copy;
    return nullptr;
  }
  GXHLISTITEM** link = parent ? &parent->firstChild : &tree->first;
  for (int32_t i = 0; *link && (position < 0 || i < position); ++i) link = &(*link)->nextSibling;
  item->nextSibling = *link;
  *link = item;
  if (parent) parent->flags |= GX_HLIST_HASCHILDREN;
  return item;
}

GXHLISTITEM* gxGetHListRoot(GXHLIST* tree) { return tree ? tree->first : nullptr; }

int32_t gxEnumHList(GXHLIST* tree, GXHLISTENUMPROC step, int32_t /*mode*/, intptr_t user) {
  if (!tree || !step) return 0;
  // An explicit stack, so a deep tree cannot exhaust the call stack.
  std::vector<GXHLISTITEM*> pending;
  if (tree->first) pending.push_back(tree->first);
  while (!pending.empty()) {
    GXHLISTITEM* item = pending.back();
    pending.pop_back();
    // Read the links first: the step may change the item's flags or data.
    GXHLISTITEM* next = item->nextSibling;
    GXHLISTITEM* child = item->firstChild;
    if (!step(item, user)) return 0;
    if (next) pending.push_back(next);
    if (child) pending.push_back(child);
  }
  return 1;
}

void gxFreeHList(GXHLIST* tree) {
  if (!tree) return;
  FreeItems(tree->first);
  delete tree;
}
