// Entry sources of the adaptive-design and template catalogues: design
// files (hand-built, as the shipped ones are laid out) listed under their
// catalogue category, template files listed by their title under their
// category, and both catalogues read from their index files until a
// source is touched, removed or added.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "../../store/tests/designfixture.h"
#include "doc/services.h"
#include "gxmemman/pool.h"
#include "gxwin/gxwin.h"
#include "kvos/utf.h"
#include "stocks/catalog.h"
#include "stocks/catalogues.h"

namespace fs = std::filesystem;

namespace {

std::u16string U(const std::string& s) { return kvos::ToUtf16(s); }
std::string A(const char16_t* s) { return s ? kvos::ToUtf8(s) : std::string("<null>"); }

// The name that section 18 of the sample project holds (u16 length 18,
// then "Summer Mix project" in UTF-16), which the template is listed under.
constexpr const char* kSampleCategory = "Summer Mix project";

std::string Shape(GXHLISTITEM* first) {
  std::string out;
  for (GXHLISTITEM* e = first; e; e = e->nextSibling) {
    if (!out.empty()) out += ",";
    out += A(e->text);
    if (e->firstChild) out += "[" + Shape(e->firstChild) + "]";
  }
  return out;
}

class SourceCatalogues : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::path(getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp") / "catsources";
    fs::remove_all(root_);
    for (const char* d : {"TEMPLATE", "user", "online", "index"}) fs::create_directories(root_ / d);
    gxCfgOpen(u"CatalogueSourceTest");
    catSetFolders(Folder("TEMPLATE").c_str(), Folder("user").c_str(), Folder("online").c_str(),
                  Folder("index").c_str());
    catDefineAll();
  }
  void TearDown() override {
    catDefineAll();
    catSetFolders(nullptr, nullptr, nullptr, nullptr);
    gxCfgClose(0);
  }
  std::u16string Folder(const char* name) const { return U((root_ / name).string() + "/"); }
  fs::path Write(const char* folder, const char* name, const designfixture::Bytes& bytes) {
    const fs::path p = root_ / folder / name;
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return p;
  }
  static designfixture::Bytes Design(const std::u16string& name, uint16_t type, uint16_t preference) {
    using namespace designfixture;
    return Container({Version(8, 95), Catalogue(name, true, type, preference)});
  }
  // Loads a catalogue again from scratch (index file or sources) and says
  // whether it was built.
  bool Rebuilt(int32_t kind) {
    const int32_t before = catBuildCount(kind);
    catFree(kind);
    EXPECT_TRUE(catLoad(kind, 0));
    return catBuildCount(kind) != before;
  }
  fs::path root_;
};

TEST_F(SourceCatalogues, DesignFilesListedUnderTheirCategory) {
  const fs::path swirl = Write("TEMPLATE", "swirl.DST", Design(u"Cards\\Swirl", 7, 90));
  // The search ignores the extension's case; the file is opened as found.
  Write("TEMPLATE", "blue.dst", Design(u"Cards\\Swirl-Blue", 7, 100));
  Write("TEMPLATE", "party.DST", Design(u"Party\\Fun\\Balloons", 3, 100));
  Write("TEMPLATE", "notes.txt", Design(u"Cards\\Notes", 7, 100));
  GXHLIST* tree = catLoad(4, 0);
  ASSERT_TRUE(tree);
  EXPECT_EQ(Shape(gxGetHListRoot(tree)), "Cards[Swirl,Swirl-Blue],Party[Fun[Balloons]]");
  GXHLISTITEM* item = gxGetHListItemByName(tree, u"Cards\\Swirl", 0, 0);
  ASSERT_TRUE(item);
  const auto* e = reinterpret_cast<const CATDESIGNENTRYSTR*>(item->data);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->head.kind, CATENTRY_DESIGN);
  EXPECT_EQ(e->type, 7);
  EXPECT_EQ(e->preference, 90);
  EXPECT_EQ(A(catPoolText(4, 0, e->head.nameOffset)), "swirl");
  EXPECT_EQ(e->head.fileSize[0], fs::file_size(swirl));
  EXPECT_EQ(e->head.fileSize[1], 0u);
  EXPECT_NE(e->head.writeTime[0] | e->head.writeTime[1], 0u);
  // The type name of a block finds its category.
  EXPECT_EQ(catFindMotiflex(u"Cards"), gxGetHListItemByName(tree, u"Cards", 0, 0));
  EXPECT_EQ(catFindMotiflex(u"Party-Large"), gxGetHListItemByName(tree, u"Party", 0, 0));

  // An unchanged folder is read from the index file; the entries come back.
  EXPECT_FALSE(Rebuilt(4));
  tree = catCatalogue(4)->tree;
  EXPECT_EQ(Shape(gxGetHListRoot(tree)), "Cards[Swirl,Swirl-Blue],Party[Fun[Balloons]]");
  e = reinterpret_cast<const CATDESIGNENTRYSTR*>(gxGetHListItemByName(tree, u"Cards\\Swirl", 0, 0)->data);
  EXPECT_EQ(e->preference, 90);
  EXPECT_EQ(A(catPoolText(4, 0, e->head.nameOffset)), "swirl");
}

// A design file may list several catalogue names, one after the other:
// each name with a category is one entry of the same file; a name without
// a category is skipped.
TEST_F(SourceCatalogues, EveryListedDesignNameIsOneEntry) {
  using namespace std::string_literals;
  struct Case {
    std::u16string names;  // as stored, the texts separated by terminators
    const char* shape;
  } cases[] = {
      {u"Cards\\Swirl\0Swirl2"s, "Cards[Swirl]"},
      {u"Cards\\Swirl\0Party\\Fun\\Balloons\0"s, "Cards[Swirl],Party[Fun[Balloons]]"},
      {u"Cards\\Swirl\0\0Cards\\Swirl-Blue"s, "Cards[Swirl,Swirl-Blue]"},
      {u"Swirl2\0Cards\\"s, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shape);
    for (const char* d : {"TEMPLATE", "index"}) {
      fs::remove_all(root_ / d);
      fs::create_directories(root_ / d);
    }
    Write("TEMPLATE", "list.DST", Design(c.names, 7, 90));
    catFree(4);
    GXHLIST* tree = catLoad(4, 0);
    ASSERT_TRUE(tree);
    EXPECT_EQ(Shape(gxGetHListRoot(tree)), c.shape);
  }
  // Both entries of one file name the file and carry its type and preference.
  fs::remove_all(root_ / "index");
  fs::create_directories(root_ / "index");
  Write("TEMPLATE", "list.DST", Design(u"Cards\\Swirl\0Party\\Fun"s, 7, 90));
  catFree(4);
  GXHLIST* tree = catLoad(4, 0);
  ASSERT_TRUE(tree);
  for (const char16_t* name : {u"Cards\\Swirl", u"Party\\Fun"}) {
    GXHLISTITEM* item = gxGetHListItemByName(tree, name, 0, 0);
    ASSERT_TRUE(item) << A(name);
    const auto* e = reinterpret_cast<const CATDESIGNENTRYSTR*>(item->data);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->type, 7);
    EXPECT_EQ(e->preference, 90);
    EXPECT_EQ(A(catPoolText(4, 0, e->head.nameOffset)), "list");
  }
}

TEST_F(SourceCatalogues, DesignFolderChangesRebuild) {
  Write("TEMPLATE", "swirl.DST", Design(u"Cards\\Swirl", 7, 90));
  const fs::path blue = Write("TEMPLATE", "blue.DST", Design(u"Cards\\Blue", 7, 90));
  ASSERT_TRUE(catLoad(4, 0));
  EXPECT_FALSE(Rebuilt(4));
  struct Step {
    const char* what;
    std::function<void()> change;
    const char* shape;
  } steps[] = {
      {"touched", [&] { fs::last_write_time(blue, fs::last_write_time(blue) + std::chrono::seconds(5)); },
       "Cards[Blue,Swirl]"},
      {"grown", [&] { Write("TEMPLATE", "blue.DST", Design(u"Cards\\Blue Sky", 7, 90)); }, "Cards[Blue Sky,Swirl]"},
      {"removed", [&] { fs::remove(blue); }, "Cards[Swirl]"},
      {"added", [&] { Write("TEMPLATE", "gold.DST", Design(u"Gold\\Star", 2, 100)); }, "Cards[Swirl],Gold[Star]"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.change();
    EXPECT_TRUE(Rebuilt(4));
    EXPECT_EQ(Shape(gxGetHListRoot(catCatalogue(4)->tree)), s.shape);
    EXPECT_FALSE(Rebuilt(4));
  }
  // Files that list nothing: a name without a category, a damaged file.
  // Their entries are missing, so every load builds again, without a crash.
  Write("TEMPLATE", "plain.DST", Design(u"Swirl2", 7, 100));
  Write("TEMPLATE", "damaged.DST", designfixture::Bytes(40, 0xEE));
  EXPECT_TRUE(Rebuilt(4));
  EXPECT_EQ(Shape(gxGetHListRoot(catCatalogue(4)->tree)), "Cards[Swirl],Gold[Star]");
  EXPECT_TRUE(Rebuilt(4));
}

TEST_F(SourceCatalogues, TemplateFilesListedByTitle) {
  const fs::path sample = fs::path(KV_SOURCE_DIR) / "tests" / "fixtures" / "summer.kvd";
  fs::copy_file(sample, root_ / "user" / "mY lAbel.kvt");
  fs::copy_file(sample, root_ / "online" / "party.kvt");
  Write("user", "broken.kvt", designfixture::Bytes(64, 0x42));
  Write("user", "other.kvd", designfixture::Bytes(64, 0x42));
  for (int32_t kind : {1, 2}) {
    SCOPED_TRACE(kind);
    GXHLIST* tree = catLoad(kind, 0);
    ASSERT_TRUE(tree);
    GXHLISTITEM* category = gxGetHListRoot(tree);
    ASSERT_TRUE(category);
    EXPECT_EQ(category->nextSibling, nullptr);
    EXPECT_EQ(A(category->text), kSampleCategory);
    GXHLISTITEM* leaf = category->firstChild;
    ASSERT_TRUE(leaf);
    EXPECT_EQ(leaf->nextSibling, nullptr);
    EXPECT_EQ(A(leaf->text), kind == 1 ? "My label" : "Party");
    const auto* e = reinterpret_cast<const CATTEMPLATEENTRYSTR*>(leaf->data);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->head.kind, kind);
    EXPECT_EQ(e->hasDesigns, 1);
    EXPECT_EQ(A(catPoolText(kind, 0, e->head.nameOffset)), kind == 1 ? "mY lAbel" : "party");
    const fs::path file = root_ / (kind == 1 ? "user/mY lAbel.kvt" : "online/party.kvt");
    EXPECT_EQ(A(catPoolText(kind, 1, e->path)), file.string());
    EXPECT_EQ(e->head.fileSize[0], fs::file_size(file));
  }
}

// The progress board while a catalogue is built from its sources: the
// catalogue's name, a percentage after each file, then cleared; nothing
// when the catalogue is read from its index file or progress is not asked.
std::vector<std::string> g_board;
TEST_F(SourceCatalogues, ProgressWhileBuilding) {
  for (const char* name : {"a.DST", "b.DST", "c.DST"})
    Write("TEMPLATE", name, Design(u"Cards\\" + U(name).substr(0, 1), 7, 100));
  const DOCSERVICES saved = docServices;
  g_board.clear();
  docServices.boardMessage = [](const GXCHAR* text) -> int32_t {
    g_board.push_back(A(text));
    return 0;
  };
  docServices.boardProgress = [](intptr_t, int32_t percent) -> int32_t {
    g_board.push_back(std::to_string(percent));
    return 0;
  };
  docServices.boardEndProgress = []() -> int32_t {
    g_board.push_back("end");
    return 0;
  };
  ASSERT_TRUE(catLoad(4, 1));
  EXPECT_EQ(g_board, (std::vector<std::string>{"Building the Motiflex index", "33", "67", "100", "end"}));
  g_board.clear();
  catFree(4);
  ASSERT_TRUE(catLoad(4, 1));  // from the index file
  catCatalogue(4)->invalid = 1;
  catFree(4);
  ASSERT_TRUE(catLoad(4, 0));  // built, without progress
  docServices = saved;
  EXPECT_TRUE(g_board.empty());
}

TEST_F(SourceCatalogues, DesignPathOfAnEntry) {
  Write("TEMPLATE", "swirl.DST", Design(u"Cards\\Swirl", 7, 90));
  Write("TEMPLATE", "blue.dst", Design(u"Cards\\Blue", 7, 90));
  GXHLIST* tree = catLoad(4, 0);
  ASSERT_TRUE(tree);
  GXCHAR path[GX_MAX_PATH];
  for (const char* name : {"swirl.DST", "blue.dst"}) {
    GXHLISTITEM* item = gxGetHListItemByName(tree, name[0] == 's' ? u"Cards\\Swirl" : u"Cards\\Blue", 0, 0);
    ASSERT_TRUE(item);
    EXPECT_EQ(catMotiflexPath(reinterpret_cast<CATENTRYSTR*>(item->data), path, GX_MAX_PATH), 1);
    EXPECT_EQ(A(path), (root_ / "TEMPLATE" / name).string());
  }
  path[0] = u'x';
  EXPECT_EQ(catMotiflexPath(nullptr, path, GX_MAX_PATH), 0);
  EXPECT_EQ(path[0], 0);
}

// Free names for a temporary document counted down from ~px7cff.
TEST(CatalogueTemp, DocumentPathSkipsNamesInUse) {
  GXCHAR first[GX_MAX_PATH] = {};
  ASSERT_EQ(catTempDocumentPath(first, GX_MAX_PATH), 1);
  const fs::path taken = A(first);
  EXPECT_EQ(taken.filename().string(), "~px7cff.kvd");
  EXPECT_FALSE(fs::exists(taken));
  std::ofstream(taken).put('x');
  GXCHAR second[GX_MAX_PATH] = {};
  ASSERT_EQ(catTempDocumentPath(second, GX_MAX_PATH), 1);
  EXPECT_EQ(fs::path(A(second)).filename().string(), "~px7cfe.kvd");
  EXPECT_EQ(fs::path(A(second)).parent_path(), taken.parent_path());
  fs::remove(taken);
  GXCHAR small[8] = {u'k', 0};
  EXPECT_EQ(catTempDocumentPath(small, 8), 0);
}

}  // namespace
