// Catalogues: entries placed under their categories, the stocks catalogue
// built from the shipped stock files, written to its index file and read
// back without building, and built again when a stock file changes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "gxmemman/pool.h"
#include "gxmemman/strings.h"
#include "gxwin/gxwin.h"
#include "gxwin/hlistctl.h"
#include "kvos/utf.h"
#include "stocks/catalog.h"
#include "stocks/catalogues.h"
#include "stocks/catindex.h"
#include "stocks/stocks.h"
#include "kvtest.h"
#include "stktest.h"

namespace fs = std::filesystem;

namespace {

std::u16string U(const std::string& s) { return kvos::ToUtf16(s); }
std::string A(const char16_t* s) { return s ? kvos::ToUtf8(s) : std::string("<null>"); }

std::string Shape(GXHLISTITEM* first) {
  std::string out;
  for (GXHLISTITEM* e = first; e; e = e->nextSibling) {
    if (!out.empty()) out += ",";
    out += A(e->text);
    if (e->firstChild) out += "[" + Shape(e->firstChild) + "]";
  }
  return out;
}

class CatalogueAdd : public ::testing::Test {
 protected:
  void SetUp() override {
    catDefine(catCatalogue(0), 0);
    c_ = catCatalogue(0);
    c_->tree = gxInitHList(1);
  }
  void TearDown() override { catDefine(c_, 0); }
  CATSTOCKENTRYSTR* Entry() {
    auto* e = static_cast<CATSTOCKENTRYSTR*>(vpAlloc(gxHListPool(c_->tree), sizeof(CATSTOCKENTRYSTR)));
    e->head.kind = CATENTRY_STOCK;
    return e;
  }
  CATALOGSTR* c_ = nullptr;
};

TEST_F(CatalogueAdd, CategoriesSortedTwinsAndUniqueNames) {
  CATSTOCKENTRYSTR* first = Entry();
  ASSERT_EQ(catAddEntry(c_, 0, u"N", u"#1,0", u"A\\B", &first->head, 1130), 1);
  ASSERT_EQ(catAddEntry(c_, 0, u"N", u"#2,0", u"A\\B", &Entry()->head, 1130), 1);
  ASSERT_EQ(catAddEntry(c_, 0, u"C1", u"#3,0", u"A\\(sorted by product)\\C", &Entry()->head, 1130), 1);
  ASSERT_EQ(catAddEntry(c_, 0, u"Top", u"#4,0", nullptr, &Entry()->head, 1130), 1);
  EXPECT_EQ(Shape(gxGetHListRoot(c_->tree)), "A[B[N,N (2)],(sorted by product)[N,N (2),C[C1]]],Top");
  // One entry shared by both items; its name is the reference text.
  GXHLISTITEM* sorted = gxGetHListItemByName(c_->tree, u"A\\(sorted by product)", 0, 0);
  EXPECT_EQ(reinterpret_cast<CATSTOCKENTRYSTR*>(sorted->firstChild->data), first);
  EXPECT_EQ(first->head.item, gxGetHListItemByName(c_->tree, u"A\\B\\N", 0, 0));
  EXPECT_EQ(A(catPoolText(0, 0, first->head.nameOffset)), "#1,0");
  // Lookups by reference and name.
  EXPECT_EQ(catFindStockItem(u"#2,0", u"N (2)"), gxGetHListItemByName(c_->tree, u"A\\B\\N (2)", 0, 0));
  EXPECT_EQ(catFindStockItem(u"#2,0", u"other"), sorted->firstChild->nextSibling);  // the last found
  EXPECT_EQ(catFindStockItem(u"#9,0", u"N"), nullptr);
  EXPECT_EQ(catFindStockItem(u"", u"N"), nullptr);
}

// Under a hidden root ("$") the stocks are listed once, so that child n of
// the root is the n-th quick pick.
TEST_F(CatalogueAdd, AHiddenRootListsItsStocksOnce) {
  ASSERT_EQ(catAddEntry(c_, 0, u"Discs", u"#1,0", u"A\\B", &Entry()->head, 1130), 1);
  ASSERT_EQ(catAddEntry(c_, 0, u"Discs", u"#1,0", u"$Quick", &Entry()->head, 1130), 1);
  ASSERT_EQ(catAddEntry(c_, 0, u"Cases", u"#2,0", u"$Quick", &Entry()->head, 1130), 1);
  ASSERT_EQ(catAddEntry(c_, 0, u"Deep", u"#3,0", u"$Quick\\Sub", &Entry()->head, 1130), 1);
  EXPECT_EQ(Shape(gxGetHListRoot(c_->tree)), "A[B[Discs],(sorted by product)[Discs]],$Quick[Discs,Cases,Sub[Deep]]");
}

// Thousands of stocks with one name (copies of one stock file): numbered
// up to 511, then all "(512)".
TEST_F(CatalogueAdd, ManyEqualNames) {
  for (int i = 0; i < 3000; ++i) ASSERT_EQ(catAddEntry(c_, 0, u"N", u"#1,0", u"(sorted by product)", &Entry()->head, 1), 1);
  GXHLISTITEM* e = gxGetHListRoot(c_->tree)->firstChild;
  std::vector<std::string> names;
  for (; e; e = e->nextSibling) names.push_back(A(e->text));
  ASSERT_EQ(names.size(), 3000u);
  EXPECT_EQ(names[0], "N");
  EXPECT_EQ(names[1], "N (2)");
  EXPECT_EQ(names[509], "N (510)");
  EXPECT_EQ(names[510], "N (511)");
  EXPECT_EQ(names[511], "N (512)");
  EXPECT_EQ(names[2999], "N (512)");
}

TEST_F(CatalogueAdd, AliasMakesItsCategorySelectable) {
  CATSTOCKENTRYSTR* alias = Entry();
  alias->head.kind = CATENTRY_ALIAS;
  ASSERT_EQ(catAddEntry(c_, CATENTRY_ALIAS, nullptr, u"/x/maker.dbx", u"Maker\\Discs", &alias->head, 1130), 1);
  GXHLISTITEM* cat = gxGetHListItemByName(c_->tree, u"Maker\\Discs", 0, 0);
  ASSERT_TRUE(cat);
  EXPECT_EQ(reinterpret_cast<CATSTOCKENTRYSTR*>(cat->data), alias);
  EXPECT_EQ(A(catPoolText(0, 0, alias->head.nameOffset)), "maker");
  EXPECT_EQ(Shape(gxGetHListRoot(c_->tree)), "Maker[Discs]");
}

// Personal Favorites from the settings: pairs whose stock is gone are
// dropped and the rest renumbered from 0; the category shares the listed
// items' entries and lists an entry once.
TEST_F(CatalogueAdd, PersonalFavoritesFromTheSettings) {
  gxCfgOpen(u"CatalogueFavouritesTest");
  CATSTOCKENTRYSTR* one = Entry();
  CATSTOCKENTRYSTR* two = Entry();
  ASSERT_EQ(catAddEntry(c_, 0, u"One", u"#1,0", u"A", &one->head, 1130), 1);
  ASSERT_EQ(catAddEntry(c_, 0, u"Two", u"#2,0", u"A", &two->head, 1130), 1);
  const char16_t* pairs[][2] = {{u"#2,0", u"two"}, {u"#9,0", u"Gone"}, {u"#1,0", u"One"}, {u"#2,0", u"Two"}, {u"", u"x"}};
  for (int n = 0; n < 5; ++n) {
    gxWriteCfgString(u"UserStock", (u"Stock" + U(std::to_string(n))).c_str(), pairs[n][0]);
    gxWriteCfgString(u"UserStock", (u"StockName" + U(std::to_string(n))).c_str(), pairs[n][1]);
  }
  gxWriteCfgInt(u"UserStock", u"nItems", 5);
  ASSERT_EQ(catAddFavourites(), 1);
  GXHLISTITEM* favourites = gxGetHListItemByName(c_->tree, u"Personal Favorites", 0, 0);
  ASSERT_TRUE(favourites);
  EXPECT_EQ(favourites->icon, 1130);
  EXPECT_EQ(Shape(favourites->firstChild), "Two,One");
  EXPECT_EQ(reinterpret_cast<CATSTOCKENTRYSTR*>(favourites->firstChild->data), two);
  EXPECT_EQ(one->head.flags & 1, 1u);
  EXPECT_EQ(two->head.flags & 1, 1u);
  // The settings keep the three pairs that still find a stock, from 0.
  EXPECT_EQ(gxGetCfgInt(u"UserStock", u"nItems", 0), 3);
  GXCHAR text[64];
  const char* kept[][2] = {{"#2,0", "two"}, {"#1,0", "One"}, {"#2,0", "Two"}};
  for (int n = 0; n < 3; ++n) {
    gxGetCfgString(u"UserStock", (u"Stock" + U(std::to_string(n))).c_str(), u"", text, 64);
    EXPECT_EQ(A(text), kept[n][0]) << n;
    gxGetCfgString(u"UserStock", (u"StockName" + U(std::to_string(n))).c_str(), u"", text, 64);
    EXPECT_EQ(A(text), kept[n][1]) << n;
  }
  for (int n = 3; n < 5; ++n) {
    gxGetCfgString(u"UserStock", (u"Stock" + U(std::to_string(n))).c_str(), u"<none>", text, 64);
    EXPECT_EQ(A(text), "<none>") << n;
  }
  gxCfgClose(0);
}

// A count in the settings far beyond the pairs written does not drive the
// walk: the missing pairs are dropped and no category is made.
TEST_F(CatalogueAdd, FavouritesCountFromTheSettingsIsBounded) {
  gxCfgOpen(u"CatalogueFavouritesTest2");
  ASSERT_EQ(catAddEntry(c_, 0, u"One", u"#1,0", u"A", &Entry()->head, 1130), 1);
  gxWriteCfgInt(u"UserStock", u"nItems", 2000000000);
  ASSERT_EQ(catAddFavourites(), 1);
  EXPECT_EQ(gxGetHListItemByName(c_->tree, u"Personal Favorites", 0, 0), nullptr);
  EXPECT_EQ(gxGetCfgInt(u"UserStock", u"nItems", -1), 0);
  gxCfgClose(0);
}

TEST(CatalogueTree, OpenPathRowsAndFirstItem) {
  GXHLIST* tree = gxInitHList(1);
  GXHLISTITEM* a = gxAddHListItem(tree, nullptr, u"A", 0, 0, 0, 0, -1);
  gxAddHListItem(tree, a, u"x", 0, 0, 0, 0, -1);
  gxAddHListItem(tree, a, u"y", 0, 0, 0, 0, -1);
  gxAddHListItem(tree, nullptr, u"B", 0, 0, 0, 0, -1);
  struct Case {
    const char16_t* path;
    int32_t row;
  } cases[] = {{u"A\\y", 2}, {u"A\\B", 2}, {u"B", 1}, {u"a", 1}, {u"A", 0}};
  for (const Case& c : cases) EXPECT_EQ(catOpenPath(tree, c.path), c.row) << A(c.path);
  // The last walk left A closed; a path into it opens it.
  EXPECT_EQ(a->flags & GX_HLIST_OPENED, 0);
  catOpenPath(tree, u"A\\x");
  EXPECT_EQ(a->flags & GX_HLIST_OPENED, GX_HLIST_OPENED);
  catTreeOpenFirst(tree);  // two top-level items: nothing
  EXPECT_EQ(gxGetHListRoot(tree)->nextSibling->flags & GX_HLIST_OPENED, 0);
  gxFreeHList(tree);
}

// The row catOpenPath answers is the row the list control shows the item
// at; a lone top-level item is opened by the fill.
TEST(CatalogueTree, FillListControlShowsTheOpenedPath) {
  ASSERT_TRUE(gxRegisterHListControlClass());
  GXWNDCLASS cls{0, DefWindowProc, 0, nullptr, u"CatListOwner"};
  gxRegisterClass(&cls);
  HWND owner = gxCreateWindow(u"CatListOwner", u"", 0, nullptr, HWND(), 0, nullptr, nullptr);
  HWND list = gxCreateWindow(u"GXHLISTCTL", u"", WS_CHILD, nullptr, owner, 300, nullptr, nullptr);
  GXHLIST* tree = gxInitHList(1);
  GXHLISTITEM* root = gxAddHListItem(tree, nullptr, u"Root", 0, 0, 0, 0, -1);
  GXHLISTITEM* g1 = gxAddHListItem(tree, root, u"G1", 0, 0, 0, 0, -1);
  gxAddHListItem(tree, g1, u"s1", 0, 0, 0, 0, -1);
  gxAddHListItem(tree, g1, u"s2", 0, 0, 0, 0, -1);
  gxAddHListItem(tree, root, u"G2", 0, 0, 0, 0, -1);
  auto rows = [&] {
    std::string out;
    for (int32_t r = 0; r < gxHListControlRowCount(list); ++r) out += (r ? "," : "") + A(gxHListControlRow(list, r, nullptr)->text);
    return out;
  };
  EXPECT_EQ(catFillListControl(tree, owner, 300, -1, -1), 3);
  EXPECT_EQ(rows(), "Root,G1,G2");
  const int32_t row = catOpenPath(tree, u"Root\\G1\\s2");
  EXPECT_EQ(catFillListControl(tree, owner, 300, -1, 0), 5);  // one number negative: the whole list
  ASSERT_EQ(row, 3);
  EXPECT_EQ(A(gxHListControlRow(list, row, nullptr)->text), "s2");
  EXPECT_EQ(catFillListControl(tree, owner, 300, 1, 2), 2);
  EXPECT_EQ(rows(), "G1,s1");
  EXPECT_EQ(catFillListControl(tree, owner, 301, -1, -1), -1);
  DestroyWindow(owner);
  gxFreeHList(tree);
  gxUnregisterClass(u"CatListOwner");
}

TEST(CatalogueTree, FindMotiflexByTypeName) {
  CATALOGSTR* c = catCatalogue(4);
  catDefine(c, 4);
  c->tree = gxInitHList(1);
  for (const char16_t* name : {u"Swirl", u"Swirl-Blue", u"Cards"}) gxAddHListItem(c->tree, nullptr, name, 0, 0, 0, 0, -1);
  struct Case {
    const char16_t* name;
    const char* found;
  } cases[] = {{u"Swirl-2", "Swirl"}, {u"cards", "Cards"}, {u"Box", "<null>"}};
  for (const Case& k : cases) {
    auto* item = static_cast<GXHLISTITEM*>(catFindMotiflex(k.name));
    EXPECT_EQ(item ? A(item->text) : "<null>", k.found) << A(k.name);
  }
  gxDeleteHlistItem(c->tree, gxGetHListRoot(c->tree));  // without "Swirl"
  EXPECT_EQ(A(static_cast<GXHLISTITEM*>(catFindMotiflex(u"Swirl-2"))->text), "Swirl-Blue");
  catDefine(c, 4);
  EXPECT_EQ(catFindMotiflex(u"Swirl"), nullptr);
}

// The shipped stock files in a folder of the test's own, so that a file
// can be touched.
class StockCatalogue : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::path(getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp") / "catalogues";
    fs::remove_all(root_);
    fs::create_directories(root_ / "TEMPLATE");
    fs::create_directories(root_ / "index");
    for (const auto& f : fs::directory_iterator(fs::path(KV_BIN_DIR) / "TEMPLATE"))
      if (f.path().extension() == ".dbx") fs::copy_file(f.path(), root_ / "TEMPLATE" / f.path().filename());
    gxCfgOpen(u"CatalogueTest");
    stkResetStockFilesForTest();
    const std::u16string templates = U((root_ / "TEMPLATE").string() + "/");
    ASSERT_EQ(stkScanStockFolder(templates.c_str()), 1);
    const std::u16string index = U((root_ / "index").string() + "/");
    catSetFolders(templates.c_str(), u"", u"", index.c_str());
    catDefineAll();
  }
  void TearDown() override {
    catDefineAll();
    catSetFolders(nullptr, nullptr, nullptr, nullptr);
    stkResetStockFilesForTest();
    gxCfgClose(0);
  }
  // Distinct stock entries of the tree, and the leaves that hold them.
  static void Count(GXHLIST* tree, std::set<int32_t>* entries, int32_t* leaves) {
    struct Ctx {
      std::set<int32_t>* entries;
      int32_t* leaves;
    } ctx{entries, leaves};
    gxEnumHList(
        tree,
        [](GXHLISTITEM* item, intptr_t user) -> int32_t {
          auto* c = reinterpret_cast<Ctx*>(user);
          auto* e = reinterpret_cast<const CATENTRYSTR*>(item->data);
          if (e && e->kind == CATENTRY_STOCK) {
            c->entries->insert(e->nameOffset);  // items read back hold copies of one entry
            ++*c->leaves;
          }
          return 1;
        },
        0, reinterpret_cast<intptr_t>(&ctx));
  }
  fs::path root_;
};

// A folder as users leave it: two thousand stock files that all give the
// same stock id, two names that differ only in case, a file that is no
// stock file, a link to a file that is gone and a folder named like a stock
// file. The catalogue is built from what can be read and then read back
// from its index without a source opened.
TEST_F(StockCatalogue, UntidyFolderIsIndexedWithoutACrash) {
  const std::string folder = (root_ / "TEMPLATE").string();
  const std::vector<uint8_t> bytes = stktest::Build(R"(stock Same
  id 7301
  page 10000 14000
part Disc
  type CD
  size 1000 1000
)").bytes;
  for (int32_t i = 0; i < 2000; ++i) stktest::Save(bytes, folder, "copy" + std::to_string(i) + ".dbx");
  stktest::Save(bytes, folder, "Twin.dbx");
  stktest::Save(bytes, folder, "twin.DBX");
  { std::ofstream(root_ / "TEMPLATE" / "broken.dbx", std::ios::binary) << "not a stock file"; }
  fs::create_symlink(root_ / "nowhere.dbx", root_ / "TEMPLATE" / "gone.dbx");
  fs::create_directories(root_ / "TEMPLATE" / "folder.dbx");
  stkResetStockFilesForTest();
  ASSERT_EQ(stkScanStockFolder(U(folder + "/").c_str()), 1);

  const int32_t builds = catBuildCount(0), opened = catSourcesOpened(0);
  GXHLIST* tree = catLoad(0, 0);
  ASSERT_TRUE(tree);
  EXPECT_EQ(catBuildCount(0), builds + 1);
  EXPECT_GT(catSourcesOpened(0), opened);
  std::set<int32_t> entries;
  int32_t leaves = 0;
  Count(tree, &entries, &leaves);
  EXPECT_GT(leaves, 0);
  catFree(0);
  const int32_t openedBefore = catSourcesOpened(0);
  tree = catLoad(0, 0);
  ASSERT_TRUE(tree);
  EXPECT_EQ(catBuildCount(0), builds + 1);  // read from its index
  EXPECT_EQ(catSourcesOpened(0), openedBefore);
  std::set<int32_t> again;
  int32_t leavesAgain = 0;
  Count(tree, &again, &leavesAgain);
  EXPECT_EQ(leavesAgain, leaves);
  // Either of the two names that differ only in case, touched, is noticed:
  // the catalogue is built again.
  for (const char* twin : {"twin.DBX", "Twin.dbx"}) {
    const fs::path file = root_ / "TEMPLATE" / twin;
    fs::last_write_time(file, fs::last_write_time(file) + std::chrono::hours(1));
    const int32_t before = catBuildCount(0);
    catFree(0);
    ASSERT_TRUE(catLoad(0, 0));
    EXPECT_EQ(catBuildCount(0), before + 1) << twin;
  }
}

TEST_F(StockCatalogue, BuiltOnceThenReadFromItsIndex) {
  const int32_t builds = catBuildCount(0);
  GXHLIST* tree = catLoad(0, 0);
  ASSERT_TRUE(tree);
  EXPECT_EQ(catBuildCount(0), builds + 1);
  EXPECT_TRUE(fs::exists(root_ / "index" / "dbx.dsx"));
  std::set<int32_t> entries;
  int32_t leaves = 0;
  Count(tree, &entries, &leaves);
  // Every stock of every shipped file, once.
  size_t stocks = 0;
  const STKFILETABLE* table = stkStockFileTable();
  for (int32_t i = 0; i < table->count; ++i) stocks += table->entries[i].file->catalogue.head.count;
  EXPECT_GE(stocks, 180u);
  EXPECT_EQ(entries.size(), stocks);

  // The next load reads the index file: nothing is built.
  catFree(0);
  tree = catLoad(0, 0);
  ASSERT_TRUE(tree);
  EXPECT_EQ(catBuildCount(0), builds + 1);
  std::set<int32_t> again;
  int32_t leavesAgain = 0;
  Count(tree, &again, &leavesAgain);
  EXPECT_EQ(again.size(), stocks);
  EXPECT_EQ(leavesAgain, leaves);

  // A stock file written later: built again.
  const fs::path file = *fs::directory_iterator(root_ / "TEMPLATE");
  fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(5));
  catFree(0);
  ASSERT_TRUE(catLoad(0, 0));
  EXPECT_EQ(catBuildCount(0), builds + 2);
  // A damaged index file is refused and built again.
  fs::resize_file(root_ / "index" / "dbx.dsx", 200);
  catFree(0);
  ASSERT_TRUE(catLoad(0, 0));
  EXPECT_EQ(catBuildCount(0), builds + 3);
  catFree(0);
  ASSERT_TRUE(catLoad(0, 0));
  EXPECT_EQ(catBuildCount(0), builds + 3);
}

// Names of a tree with each stock entry's reference: what a user is shown.
std::string Names(GXHLISTITEM* first) {
  std::string out;
  for (GXHLISTITEM* e = first; e; e = e->nextSibling) {
    out += A(e->text);
    if (const auto* entry = reinterpret_cast<const CATENTRYSTR*>(e->data))
      out += " <" + A(catPoolText(0, 0, entry->nameOffset)) + ">";
    if (e->firstChild) out += "[" + Names(e->firstChild) + "]";
    out += ";";
  }
  return out;
}

// An index file damaged in a few bytes, keeping its time (so that only its
// contents can give it away), is either refused and the catalogue built
// again, or read to the very names of the clean file; never shown with
// damaged names. Fixed seeds and one fresh seed a run (printed, to be kept
// as a fixed one if it ever fails).
TEST_F(StockCatalogue, DamagedIndexIsRebuiltNeverTrusted) {
  ASSERT_TRUE(catLoad(0, 0));
  const std::string clean = Names(gxGetHListRoot(catCatalogue(0)->tree));
  const fs::path index = root_ / "index" / "dbx.dsx";
  const std::string bytes = kvtest::ReadFile(index.string());
  ASSERT_GT(bytes.size(), 1000u);
  const auto written = fs::last_write_time(index);
  // Read back once untouched: the file is trusted as it stands.
  catFree(0);
  int32_t builds = catBuildCount(0);
  ASSERT_TRUE(catLoad(0, 0));
  ASSERT_EQ(catBuildCount(0), builds);
  std::vector<uint32_t> seeds = {1, 2, 3, 4, 5, 6, 7, 8};
  seeds.push_back(std::random_device{}());
  std::printf("fresh seed: %u\n", seeds.back());
  for (uint32_t seed : seeds) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    std::string damaged = bytes;
    const int flips = 1 + static_cast<int>(rng() % 4);
    for (int i = 0; i < flips; ++i) damaged[rng() % damaged.size()] ^= static_cast<char>(1 + rng() % 255);
    ASSERT_TRUE(kvtest::WriteFile(index.string(), damaged));
    fs::last_write_time(index, written);
    catFree(0);
    builds = catBuildCount(0);
    ASSERT_TRUE(catLoad(0, 0));
    EXPECT_EQ(catBuildCount(0), builds + 1);  // every damaged byte is found
    EXPECT_EQ(Names(gxGetHListRoot(catCatalogue(0)->tree)), clean);
    // The rebuilt file is whole again.
    EXPECT_EQ(kvtest::ReadFile(index.string()), bytes);
  }
}

// A FIFO named as the index file, with no writer, neither holds the load
// nor the writer: the catalogue is built and the FIFO replaced by the file.
TEST_F(StockCatalogue, FifoAsIndexFileIsBuiltOverWithoutWaiting) {
  const fs::path index = root_ / "index" / "dbx.dsx";
  ASSERT_EQ(mkfifo(index.c_str(), 0600), 0);
  const int32_t builds = catBuildCount(0);
  ASSERT_TRUE(catLoad(0, 0));
  EXPECT_EQ(catBuildCount(0), builds + 1);
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(index)));
}

// The usable print add-ons are forgotten at start and whenever the stocks
// catalogue is built, and kept while it is read from its index.
TEST_F(StockCatalogue, UsableAddOnsEmptiedWhenTheStocksAreBuilt) {
  GXSTRLIST* usable = catUsableAddOns();
  ASSERT_TRUE(usable);
  gxStrListAdd(usable, u"ETCHCDPRINT");
  ASSERT_EQ(catRebuildAll(0), 1);  // start-up: built from the stock files
  EXPECT_EQ(usable->count, 0u);
  gxStrListAdd(usable, u"ETCHCDPRINT");
  catFree(0);
  ASSERT_TRUE(catLoad(0, 0));  // read from the index: nothing changed
  EXPECT_EQ(usable->count, 1u);
  ASSERT_EQ(catReload(0), 1);  // built again
  EXPECT_EQ(usable->count, 0u);
  gxStrListAdd(usable, u"FLASHCDPRINT");
  ASSERT_EQ(catRebuildAll(1), 1);  // every catalogue read again
  EXPECT_EQ(usable->count, 0u);
}

// The files' recorded times are read in one pass and matched in folder
// order; keys kept in another order or spelling still match by name, and a
// wrong time among them is still found.
TEST_F(StockCatalogue, RecordedTimesMatchInAnyOrder) {
  const int32_t builds = catBuildCount(0);
  ASSERT_TRUE(catLoad(0, 0));
  catFree(0);
  ASSERT_TRUE(catLoad(0, 0));  // the build recorded every file's time
  ASSERT_EQ(catBuildCount(0), builds + 1);
  std::vector<std::pair<std::u16string, std::u16string>> keys;
  gxEnumCfgSection(
      u"DBXDSXtimes",
      [](const GXCHAR* key, const GXCHAR* value, intptr_t user) -> int32_t {
        reinterpret_cast<decltype(keys)*>(user)->emplace_back(key, value);
        return 1;
      },
      reinterpret_cast<intptr_t>(&keys));
  ASSERT_GT(keys.size(), 3u);
  // Written again backwards, file names in capitals.
  for (const auto& [key, value] : keys) gxWriteCfgString(u"DBXDSXtimes", key.c_str(), nullptr);
  for (auto it = keys.rbegin(); it != keys.rend(); ++it) {
    std::u16string upper = it->first;
    for (char16_t& c : upper) c = (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
    gxWriteCfgString(u"DBXDSXtimes", upper.c_str(), it->second.c_str());
  }
  catFree(0);
  ASSERT_TRUE(catLoad(0, 0));
  EXPECT_EQ(catBuildCount(0), builds + 1);
  // One file's time wrong, in the middle of the folder's order.
  const std::u16string& middle = keys[keys.size() / 2].first;
  ASSERT_NE(middle, u"DSXIndexTime");
  gxWriteCfgInt(u"DBXDSXtimes", middle.c_str(), 12345);
  catFree(0);
  ASSERT_TRUE(catLoad(0, 0));
  EXPECT_EQ(catBuildCount(0), builds + 2);
}

// The start-up: every catalogue gives a tree (the template folders have
// no template, the program folder no adaptive design), the templates
// catalogue holds the stocks, and the next start reads the stocks from
// their index file.
TEST_F(StockCatalogue, StartUpLoadsEveryCatalogue) {
  const int32_t builds = catBuildCount(0);
  ASSERT_EQ(catRebuildAll(0), 1);
  for (int32_t kind : {0, 1, 2, 4, 5}) EXPECT_TRUE(catCatalogue(kind)->tree) << kind;
  EXPECT_EQ(catBuildCount(0), builds + 1);
  EXPECT_EQ(gxCountHList(catCatalogue(5)->tree), gxCountHList(catCatalogue(0)->tree));
  ASSERT_EQ(catRebuildAll(1), 1);
  EXPECT_EQ(catBuildCount(0), builds + 1);
  // A saved template: the user catalogues are reloaded and the templates
  // catalogue made again.
  EXPECT_EQ(catRefreshUser(), 1);
}

}  // namespace
