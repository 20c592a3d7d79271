// The adaptive design a block takes from the design catalogue: among a
// catalogue item's designs, the one of a name, else the preferred one of a
// type, else the preferred one that suits any type.
#include <cstdint>
#include <string>
#include <vector>

#include "doc/catentry.h"
#include "gxmemman/strings.h"
#include "gxwin/gxwin.h"
#include "stocks/catalog.h"
#include "stocks/catalogues.h"
#include "windows/layoutsetup.h"

namespace {

// Letters of every script compare without case.
bool SameName(const char16_t* a, const char16_t* b) {
  if (!a || !b) return false;
  const size_t n = std::char_traits<char16_t>::length(a);
  return n == std::char_traits<char16_t>::length(b) && gxCompareStrings(a, b, TRUE) == 0;
}

const CATDESIGNENTRYSTR* DesignOf(const GXHLISTITEM* item) {
  const auto* head = reinterpret_cast<const CATENTRYSTR*>(item->data);
  return head && head->kind == CATENTRY_DESIGN ? reinterpret_cast<const CATDESIGNENTRYSTR*>(head) : nullptr;
}

// The leaves under a list of items, depth first: an item with children
// stands for them. The walk keeps its own stack, so a deep tree costs no
// recursion.
std::vector<GXHLISTITEM*> Leaves(GXHLISTITEM* first, bool siblings) {
  std::vector<GXHLISTITEM*> out, stack;
  for (GXHLISTITEM* i = first; i; i = siblings ? i->nextSibling : nullptr) {
    stack.push_back(i);
    while (!stack.empty()) {
      GXHLISTITEM* item = stack.back();
      stack.pop_back();
      if (!item->firstChild) {
        out.push_back(item);
        continue;
      }
      // Children in their order: pushed from the last.
      std::vector<GXHLISTITEM*> children;
      for (GXHLISTITEM* c = item->firstChild; c; c = c->nextSibling) children.push_back(c);
      for (auto c = children.rbegin(); c != children.rend(); ++c) stack.push_back(*c);
    }
    if (!siblings) break;
  }
  return out;
}

// The leaf of the greatest preference (above 0) that `fits`; the first in
// tree order among equals.
template <typename Fits>
GXHLISTITEM* Preferred(const std::vector<GXHLISTITEM*>& leaves, Fits fits) {
  GXHLISTITEM* best = nullptr;
  int32_t bestPreference = 0;
  for (GXHLISTITEM* leaf : leaves) {
    const CATDESIGNENTRYSTR* e = DesignOf(leaf);
    if (!e || !fits(*e) || e->preference <= bestPreference) continue;
    best = leaf;
    bestPreference = e->preference;
  }
  return best;
}

// The three passes over the leaves.
GXHLISTITEM* Choose(const std::vector<GXHLISTITEM*>& leaves, int32_t type, const GXCHAR* name) {
  if (name && name[0])
    for (GXHLISTITEM* leaf : leaves)
      if (SameName(leaf->text, name)) return leaf;
  const int32_t wanted = type < 0 ? 0 : type;
  if (GXHLISTITEM* of = Preferred(leaves, [&](const CATDESIGNENTRYSTR& e) { return e.type == wanted; })) return of;
  return Preferred(leaves, [&](const CATDESIGNENTRYSTR& e) { return type < 0 || e.type == 0; });
}

// The first child of `parent` named `name` ignoring case.
GXHLISTITEM* ChildNamed(GXHLISTITEM* parent, const std::u16string& name) {
  for (GXHLISTITEM* c = parent ? parent->firstChild : nullptr; c; c = c->nextSibling)
    if (c->text && SameName(c->text, name.c_str())) return c;
  return nullptr;
}

// The first item below `parent` (depth first) named `name` ignoring case.
GXHLISTITEM* FindNamedBelow(GXHLISTITEM* parent, const std::u16string& name) {
  for (GXHLISTITEM* c = parent ? parent->firstChild : nullptr; c; c = c->nextSibling) {
    if (c->text && SameName(c->text, name.c_str())) return c;
    if (GXHLISTITEM* found = FindNamedBelow(c, name)) return found;
  }
  return nullptr;
}

// The place a category path ("group\\design", names ignoring case) names
// below an item: followed from the item down; when the groups differ (the
// designs of another label type are filed under groups of their own) the
// path's last name anywhere below the item. Null when neither is there.
GXHLISTITEM* InCategory(GXHLISTITEM* item, const std::u16string& path) {
  std::vector<std::u16string> names;
  for (size_t at = 0; at <= path.size();) {
    const size_t end = std::min(path.find(u'\\', at), path.size());
    if (end > at) names.push_back(path.substr(at, end - at));
    at = end + 1;
  }
  if (names.empty()) return nullptr;
  GXHLISTITEM* place = item;
  for (const std::u16string& n : names)
    if (!(place = ChildNamed(place, n))) break;
  return place ? place : FindNamedBelow(item, names.back());
}

}  // namespace

GXHLISTITEM* winFindCatalogueDesignIn(GXHLISTITEM* items, int32_t type, const GXCHAR* name) {
  return items ? Choose(Leaves(items, true), type, name) : nullptr;
}

int32_t winFindCatalogueDesign(void* item, int32_t type, const GXCHAR* name, const GXCHAR* categoryPath,
                               GXCHAR* out) {
  if (out) out[0] = 0;
  if (!item || !out) return 0;
  // The catalogue item and its descendants; its siblings are the designs
  // of other types.
  GXHLISTITEM* from = static_cast<GXHLISTITEM*>(item);
  GXHLISTITEM* found = nullptr;
  if (categoryPath && categoryPath[0]) {
    // A category names a place among the item's designs (a design chosen
    // for a new document): the choice is made there, and where no design
    // is preferred the first one there is taken. A category the item
    // does not hold is no choice: the item's own choice stands.
    if (GXHLISTITEM* place = InCategory(from, categoryPath)) {
      const std::vector<GXHLISTITEM*> leaves = Leaves(place, false);
      found = Choose(leaves, type, name);
      for (size_t i = 0; !found && i < leaves.size(); ++i)
        if (const CATDESIGNENTRYSTR* e = DesignOf(leaves[i]); e && (type < 0 || e->type == type || e->type == 0))
          found = leaves[i];
    }
  }
  if (!found) found = Choose(Leaves(from, false), type, name);
  const CATDESIGNENTRYSTR* e = found ? DesignOf(found) : nullptr;
  return e && catMotiflexPath(&e->head, out, 261) ? 1 : 0;
}

int32_t mfFilterByKey(GXHLIST*, GXHLISTITEM* item, intptr_t key) {
  if (!item) return 0;
  if (item->firstChild || key < 0) return 1;
  const CATDESIGNENTRYSTR* e = DesignOf(item);
  return e && (e->type == key || e->type == 0) ? 1 : 0;
}

namespace {

// The first item below `parent` (depth first) named `name` ignoring case.
GXHLISTITEM* FindBelow(GXHLISTITEM* parent, const std::u16string& name) {
  for (GXHLISTITEM* c = parent ? parent->firstChild : nullptr; c; c = c->nextSibling) {
    if (c->text && gxCompareStrings(c->text, name.c_str(), TRUE) == 0) return c;
    if (GXHLISTITEM* found = FindBelow(c, name)) return found;
  }
  return nullptr;
}

}  // namespace

GXHLIST* mfMotiflexSubtree(void* item, int32_t key, const GXCHAR* names, const GXCHAR* designSet) {
  auto* from = static_cast<GXHLISTITEM*>(item);
  if (!from) return nullptr;
  const GXCHAR* narrowing = designSet && designSet[0] ? designSet : names;
  std::u16string name = narrowing ? narrowing : u"";
  name = name.substr(0, name.find(u';'));
  if (!name.empty()) {
    from = FindBelow(from, name);
    if (!from) return nullptr;
  }
  // The item is one of the adaptive-design catalogue's.
  const CATALOGSTR* designs = catCatalogue(4);
  if (!designs || !designs->tree) return nullptr;
  return gxClonePartialHList(designs->tree, from->firstChild ? from->firstChild : from, mfFilterByKey, key);
}
