// Tree lists: items linked as first child and next sibling, shared by
// reference count, with a memory pool of their own for item payloads.
#include <algorithm>
#include <new>
#include <vector>

#include "gxmemman/pool.h"
#include "gxwin/gxwin.h"
#include "kvos/utf.h"

struct GXHLIST {
  uint32_t flags = 0;
  int32_t references = 1;
  GXHLISTITEM* first = nullptr;
  GXPOOL* pool = nullptr;
  // The item last appended at the end of its siblings, so that appending
  // to the same parent again does not walk every sibling (catalogues put
  // thousands of items under one category). Dropped by every operation
  // that removes or reorders items.
  GXHLISTITEM* lastAppended = nullptr;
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

void FreeItem(GXHLISTITEM* item) {
  delete[] item->text;
  delete item;
}

// Frees first, its following siblings and every descendant.
void FreeItems(GXHLISTITEM* first) {
  // An explicit stack, so a deep tree cannot exhaust the call stack.
  std::vector<GXHLISTITEM*> pending;
  if (first) pending.push_back(first);
  while (!pending.empty()) {
    GXHLISTITEM* item = pending.back();
    pending.pop_back();
    if (item->nextSibling) pending.push_back(item->nextSibling);
    if (item->firstChild) pending.push_back(item->firstChild);
    FreeItem(item);
  }
}

char16_t Fold(char16_t c) { return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c; }

// Compares two texts ignoring the case of ASCII letters over at most n
// units of b (n < 0: all of b); a must end where b's part ends.
bool SameName(const char16_t* a, const char16_t* b, ptrdiff_t n) {
  ptrdiff_t i = 0;
  for (; n < 0 ? b[i] != 0 : i < n; ++i) {
    if (Fold(a[i]) != Fold(b[i])) return false;
  }
  return a[i] == 0;
}

int32_t CompareNames(const char16_t* a, const char16_t* b) {
  size_t i = 0;
  for (; a[i] && Fold(a[i]) == Fold(b[i]); ++i) {
  }
  if (Fold(a[i]) != Fold(b[i])) return Fold(a[i]) < Fold(b[i]) ? -1 : 1;
  for (i = 0; a[i] && a[i] == b[i]; ++i) {
  }
  return a[i] == b[i] ? 0 : (a[i] < b[i] ? -1 : 1);
}

GXHLISTITEM* NewItem(const char16_t* text, size_t len, intptr_t data, uint16_t flags, int32_t icon) {
  auto* copy = new (std::nothrow) char16_t[len + 1];
  if (!copy) return nullptr;
  for (size_t i = 0; i < len; ++i) copy[i] = text[i];
  copy[len] = 0;
  auto* item = new (std::nothrow) GXHLISTITEM{copy, data, flags, icon, nullptr, nullptr, nullptr};
  if (!item) delete[] copy;
  return item;
}

GXHLISTITEM* AddItem(GXHLIST* tree, GXHLISTITEM* parent, const char16_t* text, size_t len, intptr_t data,
                     uint16_t flags, int32_t icon, int32_t position) {
  GXHLISTITEM* item = NewItem(text ? text : u"", text ? len : 0, data, flags, icon);
  if (!item) return nullptr;
  item->parent = parent;
  GXHLISTITEM** link = parent ? &parent->firstChild : &tree->first;
  GXHLISTITEM* last = tree->lastAppended;
  if (position < 0 && last && last->parent == parent && !last->nextSibling) link = &last->nextSibling;
  for (int32_t i = 0; *link && (position < 0 || i < position); ++i) link = &(*link)->nextSibling;
  if (!item->nextSibling && !*link) tree->lastAppended = item;
  item->nextSibling = *link;
  *link = item;
  if (parent) parent->flags |= GX_HLIST_HASCHILDREN;
  return item;
}

// Copies source and its following siblings, with their descendants, under
// parent of target (null: top level), skipping what the filter refuses.
// Iterative so that deep trees cannot exhaust the call stack.
bool CopyLevel(GXHLIST* source, GXHLIST* target, GXHLISTITEM* first, GXHLISTFILTERPROC filter, intptr_t user) {
  struct Step {
    GXHLISTITEM* from;  // the next source item at this level
    GXHLISTITEM* to;    // the parent of its copy
  };
  std::vector<Step> pending;
  if (first) pending.push_back({first, nullptr});
  while (!pending.empty()) {
    Step step = pending.back();
    pending.pop_back();
    GXHLISTITEM* item = step.from;
    if (item->nextSibling) pending.push_back({item->nextSibling, step.to});
    if (filter && !filter(source, item, user)) continue;
    // Copies are appended last; the pending siblings come after children,
    // so order is kept: children are pushed after the sibling and run first.
    GXHLISTITEM* copy = AddItem(target, step.to, item->text, kvos::U16Len(item->text), item->data,
                                static_cast<uint16_t>(item->flags & ~GX_HLIST_HASCHILDREN), item->icon, -1);
    if (!copy) return false;
    if (item->firstChild) pending.push_back({item->firstChild, copy});
  }
  return true;
}

}  // namespace

GXHLIST* gxInitHList(uint32_t flags) {
  auto* tree = new (std::nothrow) GXHLIST;
  if (tree) tree->flags = flags;
  return tree;
}

GXHLIST* gxHListAddRef(GXHLIST* tree) {
  if (tree) ++tree->references;
  return tree;
}

GXPOOL* gxHListPool(GXHLIST* tree) {
  if (!tree) return nullptr;
  if (!tree->pool) tree->pool = vpCreatePool(0, 0, 4096, 1024, 1);
  return tree->pool;
}

GXHLISTITEM* gxAddHListItem(GXHLIST* tree, GXHLISTITEM* parent, const char16_t* text, intptr_t data,
                            uint16_t flags, int32_t /*indent*/, int32_t icon, int32_t position) {
  if (!tree || (parent && !InTree(tree, parent))) return nullptr;
  return AddItem(tree, parent, text, text ? kvos::U16Len(text) : 0, data, flags, icon, position);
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
  if (!tree || --tree->references > 0) return;
  FreeItems(tree->first);
  if (tree->pool) vpFreePool(tree->pool);
  delete tree;
}

int32_t gxDeleteHlistItem(GXHLIST* tree, GXHLISTITEM* item) {
  if (!tree || !item || !InTree(tree, item)) return 0;
  GXHLISTITEM** link = item->parent ? &item->parent->firstChild : &tree->first;
  while (*link && *link != item) link = &(*link)->nextSibling;
  if (!*link) return 0;
  tree->lastAppended = nullptr;
  *link = item->nextSibling;
  if (item->parent && !item->parent->firstChild) item->parent->flags &= ~GX_HLIST_HASCHILDREN;
  FreeItems(item->firstChild);
  FreeItem(item);
  return 1;
}

GXHLIST* gxClonePartialHList(GXHLIST* tree, GXHLISTITEM* first, GXHLISTFILTERPROC filter, intptr_t user) {
  if (!tree || (first && !InTree(tree, first))) return nullptr;
  GXHLIST* copy = gxInitHList(tree->flags);
  if (!copy) return nullptr;
  if (!CopyLevel(tree, copy, first, filter, user)) {
    gxFreeHList(copy);
    return nullptr;
  }
  return copy;
}

GXHLIST* gxCloneHList(GXHLIST* tree) { return tree ? gxClonePartialHList(tree, tree->first, nullptr, 0) : nullptr; }

GXHLISTITEM* gxFindHItemByName(GXHLIST* tree, GXHLISTITEM* parent, const char16_t* name, int32_t flags,
                               int32_t icon) {
  if (!tree || !name || (parent && !InTree(tree, parent))) return nullptr;
  for (GXHLISTITEM* e = parent ? parent->firstChild : tree->first; e; e = e->nextSibling) {
    if (SameName(e->text, name, -1)) return e;
  }
  if (!(flags & GX_HLIST_MAKE)) return nullptr;
  return AddItem(tree, parent, name, kvos::U16Len(name), 0, 0, icon, -1);
}

GXHLISTITEM* gxGetHListItemByName(GXHLIST* tree, const char16_t* path, int32_t flags, int32_t icon) {
  if (!tree || !path) return nullptr;
  GXHLISTITEM* parent = nullptr;
  const char16_t* p = path;
  while (*p) {
    const char16_t* end = p;
    while (*end && *end != u'\\') ++end;
    if (end > p) {
      GXHLISTITEM* found = nullptr;
      for (GXHLISTITEM* e = parent ? parent->firstChild : tree->first; e; e = e->nextSibling) {
        if (SameName(e->text, p, end - p)) {
          found = e;
          break;
        }
      }
      if (!found) {
        if (!(flags & GX_HLIST_MAKE)) return nullptr;
        found = AddItem(tree, parent, p, static_cast<size_t>(end - p), 0, 0, icon, -1);
        if (!found) return nullptr;
      }
      parent = found;
    }
    p = *end ? end + 1 : end;
  }
  return parent;
}

void gxSortHList(GXHLIST* tree) {
  if (!tree) return;
  tree->lastAppended = nullptr;
  std::vector<GXHLISTITEM**> levels;
  levels.push_back(&tree->first);
  std::vector<GXHLISTITEM*> items;
  while (!levels.empty()) {
    GXHLISTITEM** head = levels.back();
    levels.pop_back();
    items.clear();
    for (GXHLISTITEM* e = *head; e; e = e->nextSibling) items.push_back(e);
    std::stable_sort(items.begin(), items.end(),
                     [](const GXHLISTITEM* a, const GXHLISTITEM* b) { return CompareNames(a->text, b->text) < 0; });
    GXHLISTITEM** link = head;
    for (GXHLISTITEM* e : items) {
      *link = e;
      link = &e->nextSibling;
      if (e->firstChild) levels.push_back(&e->firstChild);
    }
    *link = nullptr;
  }
}

void gxCleanHList(GXHLIST* tree) {
  if (!tree) return;
  tree->lastAppended = nullptr;
  std::vector<GXHLISTITEM**> levels;
  levels.push_back(&tree->first);
  while (!levels.empty()) {
    GXHLISTITEM** link = levels.back();
    levels.pop_back();
    GXHLISTITEM* parent = *link ? (*link)->parent : nullptr;
    while (*link) {
      GXHLISTITEM* item = *link;
      if (item->flags & GX_HLIST_MARKED) {
        *link = item->nextSibling;
        FreeItems(item->firstChild);
        FreeItem(item);
        continue;
      }
      if (item->firstChild) levels.push_back(&item->firstChild);
      link = &item->nextSibling;
    }
    if (parent && !parent->firstChild) parent->flags &= ~GX_HLIST_HASCHILDREN;
  }
}

int32_t gxCountHList(GXHLIST* tree) {
  int32_t n = 0;
  gxEnumHList(
      tree,
      [](GXHLISTITEM*, intptr_t user) -> int32_t {
        ++*reinterpret_cast<int32_t*>(user);
        return 1;
      },
      0, reinterpret_cast<intptr_t>(&n));
  return n;
}
