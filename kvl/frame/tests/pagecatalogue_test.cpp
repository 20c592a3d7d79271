// The catalogue page commands: "GetDBXItems", the templates catalogue (or
// a keyword search of it) as the JSON object a page lists, with the
// entries' handles opaque to the page; "GetDBXPreview", a stock's preview
// picture as a file the page shows.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "frame/appframe.h"
#include "frametest.h"
#include "gxmemman/json.h"
#include "gxmemman/pool.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"
#include "gxwin/webbrowser.h"
#include "kvos/utf.h"
#include "stocks/catalog.h"
#include "stocks/catalogues.h"
#include "stocks/catsearch.h"
#include "stocks/treecache.h"
#include "windows/tests/sampleproject.h"

namespace {

const bool kResources = (UseDesignerResources(), true);

// A templates catalogue built by hand:
//   CD[Discs[CD Labels, Other]], DVD[Case Insert]
// with "Other" a stock entry whose keywords say "label sheet".
class CatalogueCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    catDefine(catCatalogue(0), 0);
    catDefine(catCatalogue(5), 5);
    stocks_ = catCatalogue(0);
    stocks_->tree = gxInitHList(1);
    c_ = catCatalogue(5);
    c_->tree = gxInitHList(1);
    GXHLISTITEM* cd = gxAddHListItem(c_->tree, nullptr, u"CD", 0, 0, 0, 0, -1);
    GXHLISTITEM* discs = gxAddHListItem(c_->tree, cd, u"Discs", 0, 0, 0, 0, -1);
    entries_.push_back(Stock(nullptr));
    gxAddHListItem(c_->tree, discs, u"CD Labels", entries_.back(), 0, 0, 0, -1);
    entries_.push_back(Stock(u"label sheet"));
    gxAddHListItem(c_->tree, discs, u"Other", entries_.back(), 0, 0, 0, -1);
    GXHLISTITEM* dvd = gxAddHListItem(c_->tree, nullptr, u"DVD", 0, 0, 0, 0, -1);
    entries_.push_back(Stock(nullptr));
    gxAddHListItem(c_->tree, dvd, u"Case Insert", entries_.back(), 0, 0, 0, -1);
    stkSetCurrentCategory(u"CD");

    gxRegisterWebBrowserClass();
    appRegisterPageCommands();
    RECT r{0, 0, 100, 100};
    browser_ = gxCreateWindow(u"BCWebBrowserClass", u"", 0, &r, HWND(), 0, nullptr, nullptr);
    const std::string page = "<html><body><p>templates</p></body></html>";
    ASSERT_TRUE(gxWebLoadPage(browser_, page.data(), page.size()));
  }
  void TearDown() override {
    DestroyWindow(browser_);
    gxPump();
    stkTreeCache().Clear();
    catDefine(c_, 5);
    catDefine(stocks_, 0);
  }
  intptr_t Stock(const char16_t* keywords) {
    auto* e = static_cast<CATSTOCKENTRYSTR*>(vpAlloc(gxHListPool(stocks_->tree), sizeof(CATSTOCKENTRYSTR)));
    e->head.kind = CATENTRY_STOCK;
    if (keywords) {
      const uint32_t bytes = static_cast<uint32_t>((std::char_traits<char16_t>::length(keywords) + 1) * 2);
      catPoolAppend(stocks_, 3, bytes, keywords);  // offset 0 means "none": start behind it
      e->keywords = catPoolAppend(stocks_, 3, bytes, keywords);
    }
    return reinterpret_cast<intptr_t>(e);
  }
  std::string Ask(const std::string& request) {
    std::u16string answer;
    if (!gxWebPageRequest(browser_, request.data(), request.size(), &answer)) return "(refused)";
    return kvos::ToUtf8(answer);
  }

  CATALOGSTR* stocks_ = nullptr;
  CATALOGSTR* c_ = nullptr;
  std::vector<intptr_t> entries_;
  HWND browser_;
};

TEST_F(CatalogueCommand, ListsTheTreeWithOpaqueHandles) {
  struct Case {
    const char* request;
    std::vector<std::string> holds;    // parts of the JSON text the page reads
    std::vector<std::string> lacks;
  } cases[] = {
      // No search text: the catalogue's top-level items (the children of
      // the tree's root), their children and theirs.
      {R"j(["GetDBXItems",""])j",
       {"{\"items\":[{\"name\":\"CD\"", "\"name\":\"Discs\"", "\"name\":\"CD Labels\"", "\"name\":\"Other\"",
        "\"keywords\":\"label sheet\"", "\"items\":[{\"name\":\"CD Labels\"", "\"name\":\"Case Insert\""},
       {}},
      // A search keeps the hits with their categories.
      {R"j(["GetDBXItems","sheet"])j", {"\"name\":\"Other\"", "\"keywords\":\"label sheet\""}, {"CD Labels"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    const std::string json = Ask(c.request);
    for (const std::string& part : c.holds) EXPECT_NE(json.find(part), std::string::npos) << part << "\n" << json;
    for (const std::string& part : c.lacks) EXPECT_EQ(json.find(part), std::string::npos) << part << "\n" << json;
    // The handle of an entry is an id of ours, never the entry's address
    // in memory.
    for (intptr_t address : entries_) {
      const std::string leaked = "\"pxinvitemptr\":\"" + std::to_string(static_cast<long>(address)) + "\"";
      EXPECT_EQ(json.find(leaked), std::string::npos) << json;
    }
  }
}

// The whole JSON text a page reads, as the catalogue command builds it
// from the tree: one object per child of the root with its name, handle,
// the entry's stock reference when it has one, the stock entry's texts
// when their offsets are set, and its children under "items". Handles are
// the command's own numbers: written here as H, the category nodes (no
// entry) as 0.
TEST_F(CatalogueCommand, AnswersTheWholeJsonText) {
  auto handlesHidden = [](std::string json) {
    const std::string key = "\"pxinvitemptr\":\"";
    for (size_t at = json.find(key); at != std::string::npos; at = json.find(key, at + 1)) {
      const size_t from = at + key.size(), to = json.find('"', from);
      if (json.compare(from, to - from, "0") != 0) json.replace(from, to - from, "H");
    }
    return json;
  };
  struct Case {
    const char16_t* category;
    const char* request;
    const char* json;
  } cases[] = {
      // The whole catalogue, whatever the current category.
      {u"CD", R"j(["GetDBXItems",""])j",
       R"j({"items":[{"name":"CD","pxinvitemptr":"0","items":[{"name":"Discs","pxinvitemptr":"0","items":[)j"
       R"j({"name":"CD Labels","pxinvitemptr":"H"},{"name":"Other","pxinvitemptr":"H","keywords":"label sheet"}]}]},)j"
       R"j({"name":"DVD","pxinvitemptr":"0","items":[{"name":"Case Insert","pxinvitemptr":"H"}]}]})j"},
      // A search in the current category: its best hit under the "Top Hit"
      // heading, then the hits under their subcategories.
      {u"CD", R"j(["GetDBXItems","sheet"])j",
       R"j({"items":[{"name":"Top Hit","pxinvitemptr":"0","items":[{"name":"Discs","pxinvitemptr":"0","items":[)j"
       R"j({"name":"Other","pxinvitemptr":"H","keywords":"label sheet"}]}]},)j"
       R"j({"name":"Discs","pxinvitemptr":"0","items":[{"name":"Other","pxinvitemptr":"H","keywords":"label sheet"}]}]})j"},
      // Nothing found: a tree without items.
      {u"CD", R"j(["GetDBXItems","zzz"])j", R"j({"items":[]})j"},
      {u"DVD", R"j(["GetDBXItems","sheet"])j", R"j({"items":[]})j"},
  };
  for (const Case& c : cases) {
    stkSetCurrentCategory(c.category);
    EXPECT_EQ(handlesHidden(Ask(c.request)), c.json) << c.request;
  }
}

// An entry whose text offsets are -1 (or lie outside its pool) has null
// texts: the page gets no "description" or "keywords" for it, not empty
// ones.
TEST_F(CatalogueCommand, TextOffsetsOfMinusOneGiveNullTexts) {
  GXHLISTITEM* discs = gxGetHListRoot(c_->tree)->firstChild;
  ASSERT_TRUE(discs);
  struct Case {
    const char16_t* name;
    int32_t description, keywords;
  } cases[] = {{u"Minus One", -1, -1}, {u"Past The Pool", 1 << 20, 1 << 20}};
  for (const Case& c : cases) {
    auto* e = static_cast<CATSTOCKENTRYSTR*>(vpAlloc(gxHListPool(stocks_->tree), sizeof(CATSTOCKENTRYSTR)));
    e->head.kind = CATENTRY_STOCK;
    e->description = c.description;
    e->keywords = c.keywords;
    gxAddHListItem(c_->tree, discs, c.name, reinterpret_cast<intptr_t>(e), 0, 0, 0, -1);
  }
  const std::string json = Ask(R"j(["GetDBXItems",""])j");
  for (const Case& c : cases) {
    const std::string name = "{\"name\":\"" + kvos::ToUtf8(c.name) + "\"";
    const size_t at = json.find(name);
    ASSERT_NE(at, std::string::npos) << json;
    const std::string item = json.substr(at, json.find('}', at) - at);
    EXPECT_EQ(item.find("description"), std::string::npos) << item;
    EXPECT_EQ(item.find("keywords"), std::string::npos) << item;
    EXPECT_NE(item.find("pxinvitemptr"), std::string::npos) << item;
  }
}

}  // namespace

// "GetDBXPreview": a shipped stock's preview drawn once into a file the
// page can show, the same file for the same reference, and every such
// file gone at the end of the run.
TEST(PreviewCommand, DrawsOneFilePerReferenceAndRemovesItAtTheEnd) {
  const std::u16string ref = sampleproject::ShippedRef("KV-FF2-A4");
  ASSERT_FALSE(ref.empty());
  gxRegisterWebBrowserClass();
  appRegisterPageCommands();
  RECT r{0, 0, 100, 100};
  HWND browser = gxCreateWindow(u"BCWebBrowserClass", u"", 0, &r, HWND(), 0, nullptr, nullptr);
  const std::string page = "<html><body><p>preview</p></body></html>";
  ASSERT_TRUE(gxWebLoadPage(browser, page.data(), page.size()));
  auto filepath = [&](const std::u16string& reference) {
    const std::string request = "[\"GetDBXPreview\",\"" + kvos::ToUtf8(reference) + "\"]";
    std::u16string answer;
    EXPECT_TRUE(gxWebPageRequest(browser, request.data(), request.size(), &answer));
    GXJson json;
    EXPECT_TRUE(json.Create(answer.c_str())) << kvos::ToUtf8(answer);
    GXJsonString path;
    const char16_t* p = json.GetValueStr("filepath", &path);
    EXPECT_NE(json.GetValueStr("stockname", &path), nullptr);
    return p ? kvos::ToUtf8(json.GetValueStr("filepath", &path)) : std::string();
  };
  const std::string first = filepath(ref);
  ASSERT_FALSE(first.empty());
  struct stat st;
  ASSERT_EQ(::stat(first.c_str(), &st), 0);
  EXPECT_GT(st.st_size, 0);
  EXPECT_EQ(filepath(ref), first);
  appReleasePageCommands();
  EXPECT_NE(::stat(first.c_str(), &st), 0);
  appRegisterPageCommands();
  DestroyWindow(browser);
  gxPump();
}
