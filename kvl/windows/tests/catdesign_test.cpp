// The adaptive design a block takes from a list of design-catalogue items:
// by name first (ignoring case), else the preferred design of the type,
// else the preferred one that suits any type (type 0; any at all for a
// negative type). Categories are walked, never chosen; a preference of 0
// is never chosen by preference; the first in tree order wins a tie.
#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "doc/catentry.h"
#include "gxwin/gxwin.h"
#include "stocks/catalog.h"
#include "windows/layoutsetup.h"

namespace {

class CatalogueDesign : public ::testing::Test {
 protected:
  void SetUp() override { tree_ = gxInitHList(0); }
  void TearDown() override { gxFreeHList(tree_); }

  GXHLISTITEM* Category(GXHLISTITEM* parent, const char16_t* name) {
    return gxAddHListItem(tree_, parent, name, 0, 0, 0, 0, -1);
  }
  GXHLISTITEM* Design(GXHLISTITEM* parent, const char16_t* name, uint16_t type, uint16_t preference) {
    CATDESIGNENTRYSTR& e = entries_.emplace_back();
    e.head.kind = CATENTRY_DESIGN;
    e.type = type;
    e.preference = preference;
    return gxAddHListItem(tree_, parent, name, reinterpret_cast<intptr_t>(&e), 0, 0, 0, -1);
  }
  static std::u16string Name(const GXHLISTITEM* item) { return item ? std::u16string(item->text) : u"(none)"; }

  GXHLIST* tree_ = nullptr;
  std::deque<CATDESIGNENTRYSTR> entries_;
};

TEST_F(CatalogueDesign, NameThenTypeThenAnyType) {
  // Two top-level items: a category holding designs of types 0, 2 and 3
  // (one nested deeper), and a design of type 2 beside it.
  GXHLISTITEM* disc = Category(nullptr, u"Disc");
  Design(disc, u"Plain", 0, 50);
  GXHLISTITEM* nested = Category(disc, u"Swirls");
  Design(nested, u"Swirl", 2, 80);
  Design(nested, u"Swirl Two", 2, 80);  // the same preference later in the tree
  Design(disc, u"Stars", 3, 0);         // preference 0
  Design(disc, u"Dots", 0, 90);
  Design(nullptr, u"Waves", 2, 95);
  Design(disc, u"\u00C9toile", 5, 0);  // a name with a letter beyond ASCII

  struct Case {
    const char16_t* name;
    int32_t type;
    const char16_t* chosen;
  };
  const Case cases[] = {
      {u"swirl two", 2, u"Swirl Two"},  // by name, ignoring case
      {u"STARS", 9, u"Stars"},          // by name even with a preference of 0
      {u"Disc", 2, u"Waves"},           // a category is no design: by type
      {nullptr, 2, u"Waves"},           // the greatest preference of type 2
      {u"", 3, u"Dots"},                // type 3's only design has preference 0: type 0
      {nullptr, 7, u"Dots"},            // no design of type 7: type 0
      {nullptr, -1, u"Dots"},           // a negative type asks for type 0 first
      {u"\u00E9TOILE", 9, u"\u00C9toile"},  // the case of every letter is ignored
  };
  for (const Case& c : cases)
    EXPECT_EQ(Name(winFindCatalogueDesignIn(disc, c.type, c.name)), c.chosen)
        << (c.name ? std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)) : "no name")
        << " type " << c.type;
}

TEST_F(CatalogueDesign, ATieGoesToTheFirstAndNothingMayBeFound) {
  GXHLISTITEM* top = Category(nullptr, u"Insert");
  GXHLISTITEM* a = Category(top, u"A");
  Design(a, u"First", 4, 60);
  Design(top, u"Second", 4, 60);
  Design(top, u"Unloved", 0, 0);
  EXPECT_EQ(Name(winFindCatalogueDesignIn(top, 4, nullptr)), u"First");
  // A negative type takes any type when type 0 has nothing preferred.
  EXPECT_EQ(Name(winFindCatalogueDesignIn(top, -1, nullptr)), u"First");
  // Type 5: nothing of it, and the only type-0 design is never preferred.
  EXPECT_EQ(winFindCatalogueDesignIn(top, 5, nullptr), nullptr);
  EXPECT_EQ(winFindCatalogueDesignIn(nullptr, -1, u"First"), nullptr);
  // Without a catalogue item there is no file either.
  GXCHAR path[261] = u"x";
  EXPECT_EQ(winFindCatalogueDesign(nullptr, -1, nullptr, nullptr, path), 0);
  EXPECT_EQ(path[0], 0);
}

// The designs of a catalogue item cloned for a stock whose part takes
// designs of one kind: categories stay, leaves stay when they are of the
// kind or of kind 0; a leaf with no design entry goes; a negative kind
// keeps everything.
TEST_F(CatalogueDesign, TheKindsFilterKeepsCategoriesAndTheKindsOwnAndGeneralDesigns) {
  GXHLISTITEM* disc = Category(nullptr, u"Disc");
  Design(disc, u"Plain", 0, 50);
  GXHLISTITEM* nested = Category(disc, u"Swirls");
  Design(nested, u"Swirl", 2, 80);
  Design(nested, u"Stars", 3, 10);
  Category(disc, u"Empty");  // no children, no entry: a leaf without a design
  Design(disc, u"Dots", 3, 90);
  const struct {
    int32_t key;
    std::u16string kept;  // every item of the clone, depth first
  } cases[] = {
      {-1, u"Plain Swirls Swirl Stars Empty Dots "},
      {3, u"Plain Swirls Stars Dots "},
      {2, u"Plain Swirls Swirl "},
      {0, u"Plain Swirls "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    GXHLIST* clone = gxClonePartialHList(tree_, disc->firstChild, mfFilterByKey, c.key);
    ASSERT_NE(clone, nullptr);
    std::u16string kept;
    gxEnumHList(
        clone,
        [](GXHLISTITEM* item, intptr_t user) -> int32_t {
          *reinterpret_cast<std::u16string*>(user) += std::u16string(item->text) + u" ";
          return 1;
        },
        0, reinterpret_cast<intptr_t>(&kept));
    EXPECT_EQ(kept, c.kept);
    gxFreeHList(clone);
  }
}

// The designs of one catalogue item, narrowed by a name: the design set
// when it is not empty, else the names text, each up to its first ';',
// found anywhere below the item without regard to case; its children are
// what is cloned, filtered by the kind. A name found nowhere gives none.
TEST_F(CatalogueDesign, TheSubtreeIsNarrowedByTheDesignSetOrTheNames) {
  GXHLISTITEM* disc = Category(nullptr, u"Disc");
  GXHLISTITEM* kids = Category(disc, u"Kids");
  Design(kids, u"Balloons", 3, 10);
  Design(kids, u"Blocks", 0, 10);
  GXHLISTITEM* wedding = Category(disc, u"Wedding");
  GXHLISTITEM* classic = Category(wedding, u"Classic");
  Design(classic, u"Rings", 3, 10);
  Design(wedding, u"Doves", 2, 10);
  Design(disc, u"Plain", 0, 10);
  CATALOGSTR* designs = catCatalogue(4);
  ASSERT_NE(designs, nullptr);
  GXHLIST* saved = designs->tree;
  designs->tree = tree_;
  const struct {
    int32_t key;
    const char16_t* names;
    const char16_t* designSet;
    const char16_t* kept;  // null: no subtree
  } cases[] = {
      {-1, nullptr, nullptr, u"Kids Balloons Blocks Wedding Classic Rings Doves Plain "},
      {-1, u"wedding", nullptr, u"Classic Rings Doves "},
      {3, u"Wedding;Kids", nullptr, u"Classic Rings "},
      {-1, u"classic", nullptr, u"Rings "},           // found deeper down
      {-1, u"Kids", u"Classic", u"Rings "},           // the design set wins
      {-1, u"Kids", u"", u"Balloons Blocks "},        // an empty set passes the names
      {-1, u";Kids", nullptr, u"Kids Balloons Blocks Wedding Classic Rings Doves Plain "},
      {-1, u"Nowhere", nullptr, nullptr},
      {-1, nullptr, u"Nowhere", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.key << " " << (c.names ? "names" : "-") << " "
                                    << (c.designSet ? "set" : "-"));
    GXHLIST* clone = mfMotiflexSubtree(disc, c.key, c.names, c.designSet);
    if (!c.kept) {
      EXPECT_EQ(clone, nullptr);
      gxFreeHList(clone);
      continue;
    }
    ASSERT_NE(clone, nullptr);
    std::u16string kept;
    gxEnumHList(
        clone,
        [](GXHLISTITEM* item, intptr_t user) -> int32_t {
          *reinterpret_cast<std::u16string*>(user) += std::u16string(item->text) + u" ";
          return 1;
        },
        0, reinterpret_cast<intptr_t>(&kept));
    EXPECT_EQ(kept, c.kept);
    gxFreeHList(clone);
  }
  designs->tree = saved;
}

}  // namespace
