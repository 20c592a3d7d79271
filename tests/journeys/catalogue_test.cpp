// Journey: a user looks at what the stock chooser would offer with
// kvcatalog. The shipped stock files are indexed on the first run and the
// index file is read on the second without building; a changed stock file
// or a damaged index file makes the next run build again; the keyword
// search "cd label" lists the products the makers' tables file under
// "CD Labels".
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../../kvl/store/tests/designfixture.h"
#include "kvtest.h"
#include "toolrun.h"

namespace fs = std::filesystem;

namespace {

ToolRun Kvcatalog(const std::string& args) { return RunTool("kvcatalog", args); }

std::string StocksLine(const ToolRun& r) {
  for (const std::string& l : r.lines)
    if (l.rfind("catalogue 0 ", 0) == 0) return l;
  return "<none>";
}

// Parts the makers' product tables file under the description given.
std::set<std::string> PartsDescribed(const std::string& description) {
  std::set<std::string> parts;
  for (const char* table : {"disc-label-products.tsv", "korvaline-products.tsv"}) {
    std::ifstream in(std::string(KV_SOURCE_DIR) + "/kvl/stocks/data/products/" + table);
    std::string line;
    std::getline(in, line);  // the heading
    while (std::getline(in, line)) {
      std::vector<std::string> f;
      std::stringstream s(line);
      for (std::string cell; std::getline(s, cell, '\t');) f.push_back(cell);
      if (f.size() > 6 && f[6] == description) parts.insert(f[1]);
    }
  }
  return parts;
}

TEST(CatalogueJourney, IndexedOnceReadAfterwardsAndSearched) {
  const std::string dir = kvtest::NewTempDir("kvcatalog");
  fs::create_directories(dir + "/program");
  for (const auto& f : fs::directory_iterator(fs::path(KV_BIN_DIR) / "TEMPLATE"))
    if (f.path().extension() == ".dbx") fs::copy_file(f.path(), dir + "/program/" + f.path().filename().string());
  const std::string args = "--program " + dir + "/program --user " + dir + "/user --index " + dir + "/index ";

  const ToolRun first = Kvcatalog(args + "cd label");
  ASSERT_EQ(first.status, 0);
  EXPECT_NE(StocksLine(first).find("built from its sources"), std::string::npos) << StocksLine(first);
  EXPECT_TRUE(fs::exists(dir + "/index/dbx.dsx"));

  // Under "CD Labels" (top level of the result) every product the tables
  // describe so; the reference of each follows its name.
  const std::set<std::string> wanted = PartsDescribed("CD Labels");
  ASSERT_FALSE(wanted.empty());
  std::set<std::string> listed;
  bool inCategory = false;
  for (const std::string& l : first.lines) {
    if (l.rfind("  ", 0) == 0 && l[2] != ' ') inCategory = l == "  CD Labels";
    else if (inCategory && l.rfind("    ", 0) == 0 && l[4] != ' ' && l.find("  [#") != std::string::npos)
      listed.insert(l.substr(4, l.find("  [#") - 4));
  }
  EXPECT_EQ(listed, wanted);
  // Nothing without both words: "DVD case cover" products are not found.
  for (const std::string& l : first.lines) EXPECT_EQ(l.find("DVD case cover"), std::string::npos) << l;

  const ToolRun second = Kvcatalog(args + "cd label");
  ASSERT_EQ(second.status, 0);
  EXPECT_NE(StocksLine(second).find("read from its index file"), std::string::npos) << StocksLine(second);
  EXPECT_EQ(std::vector<std::string>(second.lines.begin() + 5, second.lines.end()),
            std::vector<std::string>(first.lines.begin() + 5, first.lines.end()));

  // A stock file written again: built once, then read again.
  const fs::path one = *fs::directory_iterator(dir + "/program");
  fs::last_write_time(one, fs::last_write_time(one) + std::chrono::seconds(10));
  EXPECT_NE(StocksLine(Kvcatalog(args)).find("built from its sources"), std::string::npos);
  EXPECT_NE(StocksLine(Kvcatalog(args)).find("read from its index file"), std::string::npos);

  // A damaged index file is never trusted.
  { std::ofstream(dir + "/index/dbx.dsx", std::ios::binary | std::ios::trunc) << "BCKV"; }
  EXPECT_NE(StocksLine(Kvcatalog(args)).find("built from its sources"), std::string::npos);
  EXPECT_NE(StocksLine(Kvcatalog(args)).find("read from its index file"), std::string::npos);
}

TEST(CatalogueJourney, RefusesUnknownOptionsAndEmptyProgramFolder) {
  const std::string dir = kvtest::NewTempDir("kvcatalog");
  EXPECT_EQ(Kvcatalog("--bogus").status, 2);
  EXPECT_EQ(Kvcatalog("--program " + dir + " --index " + dir + "/i").status, 1);
}

// A user keeps a template in the projects folder and has an adaptive
// design beside the stock files: both are listed on the first run, read
// from their index files on the second, and the template is found by its
// name in the chooser's search.
TEST(CatalogueJourney, TemplatesAndDesignsIndexedBesideTheStocks) {
  const std::string dir = kvtest::NewTempDir("kvcatalog");
  fs::create_directories(dir + "/program");
  fs::create_directories(dir + "/user");
  for (const auto& f : fs::directory_iterator(fs::path(KV_BIN_DIR) / "TEMPLATE"))
    if (f.path().extension() == ".dbx") fs::copy_file(f.path(), dir + "/program/" + f.path().filename().string());
  fs::copy_file(fs::path(KV_SOURCE_DIR) / "samples" / "summer.kvd", dir + "/user/mY lAbel.kvt");
  {
    using namespace designfixture;
    const Bytes design = Container({Version(8, 95), Catalogue(u"Cards\\Swirl", true, 7, 90)});
    std::ofstream(dir + "/program/swirl.DST", std::ios::binary)
        .write(reinterpret_cast<const char*>(design.data()), static_cast<std::streamsize>(design.size()));
  }
  const std::string args = "--program " + dir + "/program --user " + dir + "/user --index " + dir + "/index ";
  auto line = [](const ToolRun& r, const char* head) {
    for (const std::string& l : r.lines)
      if (l.rfind(head, 0) == 0) return l;
    return std::string("<none>");
  };
  const ToolRun first = Kvcatalog(args + "my label");
  ASSERT_EQ(first.status, 0);
  // A category and its entry in each.
  EXPECT_EQ(line(first, "catalogue 1 "), "catalogue 1 (user.dsx): built from its sources, 2 items");
  EXPECT_EQ(line(first, "catalogue 4 "), "catalogue 4 (motiflexs.dsx): built from its sources, 2 items");
  bool found = false;
  for (const std::string& l : first.lines) found = found || l.find("My label") != std::string::npos;
  EXPECT_TRUE(found);
  const ToolRun second = Kvcatalog(args + "my label");
  ASSERT_EQ(second.status, 0);
  EXPECT_EQ(line(second, "catalogue 1 "), "catalogue 1 (user.dsx): read from its index file, 2 items");
  EXPECT_EQ(line(second, "catalogue 4 "), "catalogue 4 (motiflexs.dsx): read from its index file, 2 items");
  // The template saved again: only its catalogue is built.
  const fs::path saved = dir + "/user/mY lAbel.kvt";
  fs::last_write_time(saved, fs::last_write_time(saved) + std::chrono::seconds(10));
  const ToolRun third = Kvcatalog(args);
  EXPECT_EQ(line(third, "catalogue 1 "), "catalogue 1 (user.dsx): built from its sources, 2 items");
  EXPECT_NE(line(third, "catalogue 0 ").find("read from its index file"), std::string::npos);
  EXPECT_NE(line(third, "catalogue 4 ").find("read from its index file"), std::string::npos);
}

}  // namespace
