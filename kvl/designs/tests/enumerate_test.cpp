// The adaptive-design type directories of two stock files of our own (a
// current one and an older one without key lists) walked for a type's
// compatible type, description and key list (the first file decides), for
// the designs of a quick-start key (hidden ones and older files' left
// out) and for the designs of a compatible type; a design no catalogued
// stock uses is never collected.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "designs/enumerate.h"
#include "gxwin/gxwin.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "stockbuild.h"
#include "stocks/catalogues.h"
#include "stocks/catsearch.h"
#include "stocks/stocks.h"

namespace {

namespace fs = std::filesystem;

std::string A(const char16_t* s) { return s ? kvos::ToUtf8(s) : std::string("<null>"); }
std::u16string U(const std::string& s) { return kvos::ToUtf16(s); }

std::vector<uint8_t> Build(const std::string& text, uint32_t version) {
  stockbuild::Description d;
  std::string error;
  EXPECT_TRUE(stockbuild::Parse(text, &d, &error)) << error;
  d.version = version;
  d.utf16 = true;
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(stockbuild::Write(d, &bytes, &error)) << error;
  return bytes;
}

// The first file: a disc label and a case front of one compatible type,
// a design hidden from quick start and one that no stock uses.
const char* kCurrent = R"(title Current
type DiscLabel
  description Disc label
  group Disc;Case
  compatible DiscCompat
type CaseFront
  description Case front
  group case
  compatible DiscCompat
type Hidden
  description Hidden
  group Disc
  compatible DiscCompat
  flags 0x8
type Unused
  description Unused
  group Disc
  compatible DiscCompat
stock Disc sheet
  id 9100
  category Labels\Discs
  description Disc sheet
  page 210mm 297mm
part Disc
  type DiscLabel
  size 117mm 117mm
part Front
  type CaseFront
  size 120mm 120mm
part Secret
  type Hidden
  size 50mm 50mm
)";

// The second, older file: another entry named DiscLabel (the first file's
// wins) and a design with no key list.
const char* kOlder = R"(title Older
type DiscLabel
  description Another disc
  compatible Elsewhere
type OldOne
  description Old one
  compatible DiscCompat
stock Old sheet
  id 9101
  category Labels\Older
  description Old sheet
  page 210mm 297mm
part Old
  type OldOne
  size 100mm 100mm
)";

class Enumerators : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::path(kvtest::NewTempDir("enumerate"));
    fs::create_directories(root_ / "TEMPLATE");
    fs::create_directories(root_ / "index");
    Save(Build(kCurrent, 0x50010), "a.dbx");
    Save(Build(kOlder, 0x50006), "b.dbx");
    gxCfgOpen(u"EnumerateTest");
    stkResetStockFilesForTest();
    const std::u16string templates = U((root_ / "TEMPLATE").string() + "/");
    ASSERT_EQ(stkScanStockFolder(templates.c_str()), 1);
    const std::u16string index = U((root_ / "index").string() + "/");
    catSetFolders(templates.c_str(), u"", u"", index.c_str());
    catDefineAll();
    // The templates catalogue, which the collectors walk, is the stock
    // catalogue's copy.
    ASSERT_TRUE(catLoad(0, 0));
    ASSERT_TRUE(catLoad(5, 0));
  }
  void TearDown() override {
    catFree(5);
    catFree(0);
    catDefineAll();
    catSetFolders(nullptr, nullptr, nullptr, nullptr);
    stkResetStockFilesForTest();
    gxCfgClose(0);
  }
  void Save(const std::vector<uint8_t>& bytes, const std::string& name) {
    ASSERT_TRUE(kvtest::WriteFile((root_ / "TEMPLATE" / name).string(), std::string(bytes.begin(), bytes.end())));
  }
  static std::string Joined(const GXSTRLIST& list) {
    std::string out;
    for (uint32_t i = 0; i < list.count; ++i) out += (i ? "|" : "") + A(list.index[i]);
    return out;
  }
  fs::path root_;
};

TEST_F(Enumerators, CompatibleTypeOfTheFirstEntryOfTheName) {
  struct Case {
    const char16_t* type;
    const char* compatible;
    const char* description;
    const char* group;
  } cases[] = {
      {u"discLABEL", "DiscCompat", "Disc label", "Disc;Case"},
      {u"OldOne", "DiscCompat", "Old one", "<null>"},  // an older file keeps no key list
      {u"Nothing", "<null>", "<null>", "<null>"},
      {u"Disc", "<null>", "<null>", "<null>"},  // whole names only
  };
  for (const Case& c : cases) {
    cEnumerateMFGetCompatType e(c.type);
    EXPECT_EQ(A(e.GetCompatType()), c.compatible) << A(c.type);
    EXPECT_EQ(A(e.GetDescription()), c.description) << A(c.type);
    EXPECT_EQ(A(e.GetGroup()), c.group) << A(c.type);
  }
}

TEST_F(Enumerators, KeyListsHoldWholeItemsIgnoringCase) {
  struct Case {
    const char16_t* key;
    const char16_t* list;
    int32_t held;
  } cases[] = {
      {u"bc", u"a;bc", 1}, {u"b", u"a;bc", 0}, {u"c", u"a;bc", 0}, {u"A", u"a;bc", 1},
      {u"a;", u"a", 0},    {u"ab", u"a", 0},   {u"x", u"", 0},     {nullptr, u"a", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(cEnumerateMFGetQSMF::HasKey(c.key, c.list), c.held) << A(c.key) << " in " << A(c.list);
}

TEST_F(Enumerators, CollectorsKeepUsedDesignsInDescriptionOrder) {
  struct Case {
    const char* what;
    bool quickStart;
    const char16_t* wanted;
    const char* names;
    const char* descriptions;
  } cases[] = {
      // Hidden is hidden from quick start, Unused is in no stock, OldOne
      // has no key list.
      {"quick start Disc", true, u"disc", "DiscLabel", "Disc label"},
      {"quick start Case", true, u"CASE", "CaseFront|DiscLabel", "Case front|Disc label"},
      {"compatible DiscCompat", false, u"DiscCompat", "CaseFront|DiscLabel|Hidden|OldOne",
       "Case front|Disc label|Hidden|Old one"},
      // The older file's DiscLabel entry names another compatible type.
      {"compatible Elsewhere", false, u"elsewhere", "DiscLabel", "Another disc"},
      {"no such key", true, u"none", "", ""},
  };
  for (const Case& c : cases) {
    GXSTRLIST names{}, descriptions{};
    gxStrListAdd(&names, u"left over");
    int32_t done = 0;
    if (c.quickStart) done = cEnumerateMFGetQSMF(c.wanted).Collect(&names, &descriptions);
    else done = cEnumerateMFGetCompatMF(c.wanted).Collect(&names, &descriptions);
    EXPECT_EQ(done, 1) << c.what;
    EXPECT_EQ(Joined(names), c.names) << c.what;
    EXPECT_EQ(Joined(descriptions), c.descriptions) << c.what;
    gxStrListFree(&names);
    gxStrListFree(&descriptions);
  }
}

// The tree as text: each item's name, its children in brackets, a "+"
// before an item shown opened.
std::string TreeText(GXHLISTITEM* first) {
  std::string out;
  for (GXHLISTITEM* i = first; i; i = i->nextSibling) {
    if (!out.empty()) out += ",";
    out += (i->flags & GX_HLIST_OPENED ? "+" : "") + A(i->text);
    if (i->firstChild) out += "[" + TreeText(i->firstChild) + "]";
  }
  return out;
}

// The design chooser's compatible designs and the stock catalogue kept to
// the stocks with a part of the chosen one: folders stay (emptied when
// none of their stocks qualifies), a stock qualifies by a whole type name
// ignoring case, and a choice beyond the list keeps no stock.
TEST_F(Enumerators, ChooserKeepsTheStocksOfTheChosenCompatibleDesign) {
  MFCOMPATCHOOSERSTR chooser{};
  gxCopyString(chooser.compatible, u"disccompat", 128);
  ASSERT_EQ(mfFillCompatList(&chooser), 1);
  EXPECT_EQ(Joined(chooser.names), "CaseFront|DiscLabel|Hidden|OldOne");
  EXPECT_EQ(Joined(chooser.descriptions), "Case front|Disc label|Hidden|Old one");
  EXPECT_EQ(A(chooser.wanted), "CaseFront") << "the first design is chosen";
  ASSERT_NE(chooser.tree, nullptr);
  const std::string first = TreeText(gxGetHListRoot(chooser.tree));
  struct Case {
    int32_t n;
    const char* wanted;
    const char* tree;
  } cases[] = {
      {0, "CaseFront", "+Labels[(sorted by product)[Disc sheet],Discs[Disc sheet],Older]"},
      {1, "DiscLabel", "+Labels[(sorted by product)[Disc sheet],Discs[Disc sheet],Older]"},
      {3, "OldOne", "+Labels[(sorted by product)[Old sheet],Discs,Older[Old sheet]]"},
      {4, "", "+Labels[(sorted by product),Discs,Older]"},
      {-1, "", "+Labels[(sorted by product),Discs,Older]"},
  };
  EXPECT_EQ(first, cases[0].tree);
  for (const Case& c : cases) {
    ASSERT_EQ(mfSelectCompatEntry(&chooser, c.n), 1) << c.n;
    EXPECT_EQ(A(chooser.wanted), c.wanted) << c.n;
    ASSERT_NE(chooser.tree, nullptr) << c.n;
    EXPECT_EQ(TreeText(gxGetHListRoot(chooser.tree)), c.tree) << c.n;
  }
  // The filter alone: a folder stays, a stock without the design goes.
  gxCopyString(chooser.wanted, u"oldone", 128);
  GXHLIST* catalogue = nullptr;
  GXHLISTITEM* root = stkCurrentCategory(&catalogue);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(mfFilterCompatible(catalogue, root, reinterpret_cast<intptr_t>(&chooser)), 1);
  for (GXHLISTITEM* folder = root->firstChild; folder; folder = folder->nextSibling)
    for (GXHLISTITEM* stock = folder->firstChild; stock; stock = stock->nextSibling)
      EXPECT_EQ(mfFilterCompatible(catalogue, stock, reinterpret_cast<intptr_t>(&chooser)),
                A(stock->text) == "Old sheet" ? 1 : 0)
          << A(stock->text);
  mfFreeCompatChooser(&chooser);
  EXPECT_EQ(chooser.tree, nullptr);
  EXPECT_EQ(chooser.names.count, 0u);

  // A compatible type no catalogued stock uses: empty lists, no stock.
  gxCopyString(chooser.compatible, u"Nowhere", 128);
  ASSERT_EQ(mfFillCompatList(&chooser), 1);
  EXPECT_EQ(chooser.names.count, 0u);
  EXPECT_EQ(A(chooser.wanted), "");
  EXPECT_EQ(TreeText(gxGetHListRoot(chooser.tree)), "+Labels[(sorted by product),Discs,Older]");
  mfFreeCompatChooser(&chooser);
}

}  // namespace
