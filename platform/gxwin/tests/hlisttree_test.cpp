// Tree lists beyond building: references, the tree's pool, deleting,
// cloning (whole and filtered), finding and making by name and path,
// sorting and cleaning marked items.
#include <gtest/gtest.h>

#include <string>

#include "gxmemman/pool.h"
#include "gxwin/gxwin.h"

namespace {

// The tree as text: each item "name" and its children in brackets,
// siblings separated by commas.
std::u16string Shape(GXHLISTITEM* first) {
  std::u16string out;
  for (GXHLISTITEM* e = first; e; e = e->nextSibling) {
    if (!out.empty()) out += u",";
    out += e->text;
    if (e->firstChild) out += u"[" + Shape(e->firstChild) + u"]";
  }
  return out;
}

std::u16string Shape(GXHLIST* tree) { return Shape(gxGetHListRoot(tree)); }

// A[B,C[D]],E
GXHLIST* Sample() {
  GXHLIST* tree = gxInitHList(0);
  GXHLISTITEM* a = gxAddHListItem(tree, nullptr, u"A", 1, 0, 0, 10, -1);
  gxAddHListItem(tree, a, u"B", 2, 0, 0, 11, -1);
  GXHLISTITEM* c = gxAddHListItem(tree, a, u"C", 3, 0, 0, 12, -1);
  gxAddHListItem(tree, c, u"D", 4, 0, 0, 13, -1);
  gxAddHListItem(tree, nullptr, u"E", 5, 0, 0, 14, -1);
  return tree;
}

TEST(TreeListRefs, LastReferenceFreesTreeAndPool) {
  GXHLIST* tree = Sample();
  ASSERT_EQ(gxHListAddRef(tree), tree);
  GXPOOL* pool = gxHListPool(tree);
  ASSERT_TRUE(pool);
  EXPECT_EQ(gxHListPool(tree), pool);
  void* payload = vpAlloc(pool, 64);
  ASSERT_TRUE(payload);
  gxFreeHList(tree);  // one reference left: the tree stays usable
  EXPECT_EQ(Shape(tree), u"A[B,C[D]],E");
  gxFreeHList(tree);  // the sanitizer build reports a leak if the pool stayed
  gxFreeHList(nullptr);
  EXPECT_EQ(gxHListAddRef(nullptr), nullptr);
  EXPECT_EQ(gxHListPool(nullptr), nullptr);
}

TEST(TreeListEdit, DeleteRemovesItemWithChildren) {
  GXHLIST* tree = Sample();
  GXHLISTITEM* a = gxGetHListRoot(tree);
  GXHLISTITEM* c = a->firstChild->nextSibling;
  EXPECT_EQ(gxDeleteHlistItem(tree, c), 1);
  EXPECT_EQ(Shape(tree), u"A[B],E");
  EXPECT_EQ(gxDeleteHlistItem(tree, a->firstChild), 1);
  EXPECT_EQ(Shape(tree), u"A,E");
  EXPECT_EQ(a->flags & GX_HLIST_HASCHILDREN, 0);
  // An item of another tree is refused.
  GXHLIST* other = Sample();
  EXPECT_EQ(gxDeleteHlistItem(tree, gxGetHListRoot(other)), 0);
  EXPECT_EQ(gxDeleteHlistItem(tree, nullptr), 0);
  EXPECT_EQ(gxCountHList(other), 5);
  gxFreeHList(other);
  gxFreeHList(tree);
}

TEST(TreeListClone, CopiesItemsAndSharesData) {
  GXHLIST* tree = Sample();
  GXHLIST* copy = gxCloneHList(tree);
  ASSERT_TRUE(copy);
  EXPECT_EQ(Shape(copy), u"A[B,C[D]],E");
  GXHLISTITEM* d = gxGetHListItemByName(copy, u"A\\C\\D", 0, 0);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->data, 4);
  EXPECT_EQ(d->icon, 13);
  EXPECT_EQ(d->parent->parent, gxGetHListRoot(copy));
  EXPECT_NE(d, gxGetHListItemByName(tree, u"A\\C\\D", 0, 0));
  // The copy lives on its own.
  gxFreeHList(tree);
  EXPECT_EQ(gxCountHList(copy), 5);
  gxFreeHList(copy);
  EXPECT_EQ(gxCloneHList(nullptr), nullptr);
}

// Leaves out every item whose data is the value given.
int32_t DropData(GXHLIST*, GXHLISTITEM* item, intptr_t user) { return item->data != user; }

TEST(TreeListClone, PartialCloneStartsAtItemAndFilters) {
  GXHLIST* tree = Sample();
  GXHLISTITEM* a = gxGetHListRoot(tree);
  struct Case {
    GXHLISTITEM* first;
    intptr_t drop;
    const char16_t* shape;
  } cases[] = {
      {a, 0, u"A[B,C[D]],E"},       // nothing dropped
      {a, 3, u"A[B],E"},            // a folder goes with its children
      {a, 1, u"E"},                 // a top item too
      {a->firstChild, 0, u"B,C[D]"},  // from an item and its following siblings
      {a->firstChild, 2, u"C[D]"},
      {nullptr, 0, u""},
  };
  for (const Case& c : cases) {
    GXHLIST* part = gxClonePartialHList(tree, c.first, DropData, c.drop);
    ASSERT_TRUE(part);
    EXPECT_EQ(Shape(part), c.shape) << c.drop;
    gxFreeHList(part);
  }
  GXHLIST* other = Sample();
  EXPECT_EQ(gxClonePartialHList(tree, gxGetHListRoot(other), nullptr, 0), nullptr);
  gxFreeHList(other);
  gxFreeHList(tree);
}

TEST(TreeListNames, FindOrMakeChildAndPath) {
  GXHLIST* tree = Sample();
  GXHLISTITEM* a = gxGetHListRoot(tree);
  EXPECT_EQ(gxFindHItemByName(tree, nullptr, u"e", 0, 0), a->nextSibling);  // case ignored
  EXPECT_EQ(gxFindHItemByName(tree, a, u"E", 0, 0), nullptr);              // only the parent's children
  EXPECT_EQ(gxFindHItemByName(tree, nullptr, u"D", 0, 0), nullptr);
  GXHLISTITEM* made = gxFindHItemByName(tree, a, u"New", GX_HLIST_MAKE, 77);
  ASSERT_TRUE(made);
  EXPECT_EQ(made->parent, a);
  EXPECT_EQ(made->icon, 77);
  EXPECT_EQ(gxFindHItemByName(tree, a, u"NEW", GX_HLIST_MAKE, 0), made);
  EXPECT_EQ(Shape(tree), u"A[B,C[D],New],E");

  EXPECT_EQ(gxGetHListItemByName(tree, u"a\\c\\d", 0, 0)->data, 4);
  EXPECT_EQ(gxGetHListItemByName(tree, u"A\\X", 0, 0), nullptr);
  EXPECT_EQ(gxCountHList(tree), 6);  // a failed find makes nothing
  GXHLISTITEM* deep = gxGetHListItemByName(tree, u"\\A\\X\\\\Y", GX_HLIST_MAKE, GX_HLIST_FOLDER_ICON);
  ASSERT_TRUE(deep);
  EXPECT_EQ(Shape(tree), u"A[B,C[D],New,X[Y]],E");
  EXPECT_EQ(deep->icon, GX_HLIST_FOLDER_ICON);
  EXPECT_EQ(gxGetHListItemByName(tree, u"", 0, 0), nullptr);
  gxFreeHList(tree);
}

TEST(TreeListOrder, SortEveryLevelAndCleanMarked) {
  GXHLIST* tree = gxInitHList(0);
  GXHLISTITEM* z = gxAddHListItem(tree, nullptr, u"z", 0, 0, 0, 0, -1);
  gxAddHListItem(tree, z, u"b", 1, 0, 0, 0, -1);
  gxAddHListItem(tree, z, u"B", 2, 0, 0, 0, -1);
  gxAddHListItem(tree, z, u"a", 3, 0, 0, 0, -1);
  gxAddHListItem(tree, z, u"b", 4, 0, 0, 0, -1);
  gxAddHListItem(tree, nullptr, u"Y", 0, 0, 0, 0, -1);
  gxAddHListItem(tree, nullptr, u"a10", 0, 0, 0, 0, -1);
  gxAddHListItem(tree, nullptr, u"A1", 0, 0, 0, 0, -1);
  gxSortHList(tree);
  EXPECT_EQ(Shape(tree), u"A1,a10,Y,z[a,B,b,b]");
  // Equal names keep their order.
  GXHLISTITEM* firstB = gxGetHListItemByName(tree, u"z\\a", 0, 0)->nextSibling->nextSibling;
  EXPECT_EQ(firstB->data, 1);
  EXPECT_EQ(firstB->nextSibling->data, 4);

  GXHLISTITEM* zz = firstB->parent;
  zz->firstChild->flags |= GX_HLIST_MARKED;        // a
  firstB->nextSibling->flags |= GX_HLIST_MARKED;  // the second b
  gxGetHListRoot(tree)->flags |= GX_HLIST_MARKED;  // A1
  gxCleanHList(tree);
  EXPECT_EQ(Shape(tree), u"a10,Y,z[B,b]");
  for (GXHLISTITEM* e = zz->firstChild; e; e = e->nextSibling) e->flags |= GX_HLIST_MARKED;
  gxCleanHList(tree);
  EXPECT_EQ(Shape(tree), u"a10,Y,z");
  EXPECT_EQ(zz->flags & GX_HLIST_HASCHILDREN, 0);
  gxFreeHList(tree);
}

}  // namespace

namespace {

// Appending goes on at the end of the right parent whatever was appended,
// inserted, deleted or sorted before.
TEST(TreeListEdit, AppendsStayInOrderAcrossParentsAndEdits) {
  GXHLIST* tree = gxInitHList(0);
  GXHLISTITEM* a = gxAddHListItem(tree, nullptr, u"A", 0, 0, 0, 0, -1);
  GXHLISTITEM* b = gxAddHListItem(tree, nullptr, u"B", 0, 0, 0, 0, -1);
  gxAddHListItem(tree, a, u"1", 0, 0, 0, 0, -1);
  gxAddHListItem(tree, b, u"x", 0, 0, 0, 0, -1);
  GXHLISTITEM* two = gxAddHListItem(tree, a, u"2", 0, 0, 0, 0, -1);
  gxAddHListItem(tree, a, u"0", 0, 0, 0, 0, 0);  // first
  gxAddHListItem(tree, a, u"3", 0, 0, 0, 0, -1);
  EXPECT_EQ(Shape(tree), u"A[0,1,2,3],B[x]");
  GXHLISTITEM* three = two->nextSibling;
  gxDeleteHlistItem(tree, three);
  gxAddHListItem(tree, a, u"4", 0, 0, 0, 0, -1);
  EXPECT_EQ(Shape(tree), u"A[0,1,2,4],B[x]");
  gxSortHList(tree);
  gxAddHListItem(tree, nullptr, u"C", 0, 0, 0, 0, -1);
  gxAddHListItem(tree, a, u"5", 0, 0, 0, 0, -1);
  EXPECT_EQ(Shape(tree), u"A[0,1,2,4,5],B[x],C");
  gxFreeHList(tree);
}

}  // namespace
