// Journey: a user looks at what the stock chooser would offer with
// kvcatalog. The shipped stock files are indexed on the first run and the
// index file is read on the second without building; a changed stock file
// or a damaged index file makes the next run build again; the keyword
// search "cd label" lists the products the makers' tables file under
// "CD Labels".
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../../kvl/store/tests/designfixture.h"
#include "gxwin/gdi.h"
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

  // The result keeps the catalogue's levels: paper > maker > product name
  // > part number. Under the product name "CD Labels" every product the
  // tables describe so; the reference of each follows its name.
  const std::set<std::string> wanted = PartsDescribed("CD Labels");
  ASSERT_FALSE(wanted.empty());
  std::set<std::string> listed;
  bool inCategory = false;
  auto depth = [](const std::string& l) { return l.find_first_not_of(' ') / 2; };
  for (const std::string& l : first.lines) {
    if (l.rfind("  ", 0) != 0) continue;
    if (depth(l) <= 3) inCategory = l == "      CD Labels";
    else if (inCategory && depth(l) == 4 && l.find("  [#") != std::string::npos)
      listed.insert(l.substr(8, l.find("  [#") - 8));
  }
  EXPECT_EQ(listed, wanted);
  // Nothing without both words: "DVD case cover" products are not found.
  for (const std::string& l : first.lines) EXPECT_EQ(l.find("DVD case cover"), std::string::npos) << l;

  const ToolRun second = Kvcatalog(args + "cd label");
  ASSERT_EQ(second.status, 0);
  EXPECT_NE(StocksLine(second).find("read from its index file"), std::string::npos) << StocksLine(second);
  // The second run opens no stock; the first opened every one it indexed.
  EXPECT_NE(StocksLine(second).find("sources opened: 0"), std::string::npos) << StocksLine(second);
  EXPECT_EQ(StocksLine(first).find("sources opened: 0"), std::string::npos) << StocksLine(first);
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

// A stock folder as users' machines hold them: two files whose names differ
// only in case (written at different times), an empty, a cut and a foreign
// file, a folder and a link to nothing under stock file names. It is indexed
// without a failure, and a later start reads the index file instead of
// building the catalogue again.
TEST(CatalogueJourney, OddStockFolderIsReadFromItsIndexAfterwards) {
  const std::string dir = kvtest::NewTempDir("kvcatalog");
  const std::string program = dir + "/program/";
  fs::create_directories(program);
  const fs::path shipped = fs::path(KV_BIN_DIR) / "TEMPLATE";
  fs::copy_file(shipped / "avery.dbx", program + "avery.dbx");
  fs::copy_file(shipped / "avery.dbx", program + "AVERY.DBX");
  fs::copy_file(shipped / "desmat.dbx", program + "desmat.dbx");
  fs::last_write_time(program + "AVERY.DBX", fs::last_write_time(program + "avery.dbx") - std::chrono::hours(5));
  { std::ofstream(program + "empty.dbx", std::ios::binary); }
  {
    std::ifstream in(shipped / "herma.dbx", std::ios::binary);
    std::string head(300, '\0');
    in.read(head.data(), 300);
    std::ofstream(program + "cut.dbx", std::ios::binary) << head;
  }
  { std::ofstream(program + "foreign.dbx", std::ios::binary) << std::string(4096, '\x5a'); }
  fs::create_directories(program + "folder.dbx");
  fs::create_symlink(dir + "/nowhere", program + "gone.dbx");
  const std::string args = "--program " + program + " --user " + dir + "/user --index " + dir + "/index ";

  const ToolRun first = Kvcatalog(args);
  ASSERT_EQ(first.status, 0);
  EXPECT_NE(StocksLine(first).find("built from its sources"), std::string::npos) << StocksLine(first);
  Kvcatalog(args);  // the times of the files may be recorded only now
  for (int run = 0; run < 2; ++run) {
    const ToolRun later = Kvcatalog(args);
    ASSERT_EQ(later.status, 0);
    EXPECT_NE(StocksLine(later).find("read from its index file"), std::string::npos) << run << ": " << StocksLine(later);
  }
  // Either of the two files written again is still noticed, though they
  // share one recorded time.
  for (const char* name : {"AVERY.DBX", "avery.dbx"}) {
    fs::last_write_time(program + name, fs::last_write_time(program + name) + std::chrono::hours(1));
    EXPECT_NE(StocksLine(Kvcatalog(args)).find("built from its sources"), std::string::npos) << name;
    EXPECT_NE(StocksLine(Kvcatalog(args)).find("read from its index file"), std::string::npos) << name;
  }
}

TEST(CatalogueJourney, RefusesUnknownOptionsAndEmptyProgramFolder) {
  const std::string dir = kvtest::NewTempDir("kvcatalog");
  EXPECT_EQ(Kvcatalog("--bogus").status, 2);
  EXPECT_EQ(Kvcatalog("--program " + dir + " --index " + dir + "/i").status, 1);
}

// Index files that are FIFOs with no writer ("user.dsx", read at every
// start; "template.dsx", only written) or links to a file of the user's:
// the start neither waits nor writes through the link. Each catalogue is
// built and its index file put in place of what stood there.
TEST(CatalogueJourney, FifosAndLinksAmongTheIndexFilesAreReplaced) {
  const std::string dir = kvtest::NewTempDir("kvcatalog");
  fs::create_directories(dir + "/program");
  fs::create_directories(dir + "/index");
  fs::copy_file(fs::path(KV_BIN_DIR) / "TEMPLATE" / "standard.dbx", dir + "/program/standard.dbx");
  const std::string args = "--program " + dir + "/program --user " + dir + "/user --index " + dir + "/index ";
  for (const char* name : {"user.dsx", "template.dsx", "dbx.dsx"})
    ASSERT_EQ(mkfifo((dir + "/index/" + name).c_str(), 0600), 0) << name;
  ASSERT_TRUE(kvtest::WriteFile(dir + "/notes.txt", "mine"));
  fs::create_symlink(dir + "/notes.txt", dir + "/index/motiflexs.dsx");
  const ToolRun run = Kvcatalog(args);
  ASSERT_EQ(run.status, 0);
  EXPECT_NE(StocksLine(run).find("built from its sources"), std::string::npos) << StocksLine(run);
  for (const char* name : {"user.dsx", "template.dsx", "dbx.dsx", "motiflexs.dsx"})
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir + "/index/" + name))) << name;
  EXPECT_EQ(kvtest::ReadFile(dir + "/notes.txt"), "mine");
  // The files put there are read at the next start.
  EXPECT_NE(StocksLine(Kvcatalog(args)).find("read from its index file"), std::string::npos);
}

// Search text given in another encoding than UTF-8 (a Latin-1 "é" byte)
// cannot be searched for as meant: kvcatalog says so and lists nothing,
// where it once read it as no text and listed the whole catalogue. The
// same word in UTF-8 is searched.
TEST(CatalogueJourney, SearchTextThatIsNotUtf8IsRefused) {
  const std::string dir = kvtest::NewTempDir("kvcatalog");
  fs::create_directories(dir + "/program");
  fs::copy_file(fs::path(KV_BIN_DIR) / "TEMPLATE" / "standard.dbx", dir + "/program/standard.dbx");
  const std::string args = "--program " + dir + "/program --user " + dir + "/user --index " + dir + "/index ";
  struct Case {
    const char* what;
    std::string more;  // shell words: printf makes the bytes
    int status;
  } cases[] = {
      {"Latin-1 search text", "\"$(printf 'caf\\351')\"", 2},
      {"a cut UTF-8 sequence", "\"$(printf 'disc \\303')\"", 2},
      {"Latin-1 category", "--category \"$(printf 'Cat\\351gorie')\" disc", 2},
      {"the same word in UTF-8", "\"$(printf 'caf\\303\\251')\"", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string command = std::string(KV_BIN_DIR) + "/kvcatalog " + args + c.more + " 2>&1";
    FILE* p = popen(command.c_str(), "r");
    ASSERT_TRUE(p);
    std::string out;
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    const int status = pclose(p);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.status) << out;
    if (c.status == 2) {
      EXPECT_NE(out.find("is not UTF-8 text"), std::string::npos) << out;
      EXPECT_EQ(out.find("search \""), std::string::npos) << out;  // nothing listed
    } else {
      EXPECT_NE(out.find("search \"caf\xC3\xA9\": "), std::string::npos) << out;
    }
  }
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
  fs::copy_file(fs::path(KV_SOURCE_DIR) / "tests" / "fixtures" / "summer.kvd", dir + "/user/mY lAbel.kvt");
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
  EXPECT_EQ(line(first, "catalogue 1 "), "catalogue 1 (user.dsx): built from its sources, 2 items, sources opened: 1");
  EXPECT_EQ(line(first, "catalogue 4 "), "catalogue 4 (motiflexs.dsx): built from its sources, 2 items, sources opened: 1");
  bool found = false;
  for (const std::string& l : first.lines) found = found || l.find("My label") != std::string::npos;
  EXPECT_TRUE(found);
  const ToolRun second = Kvcatalog(args + "my label");
  ASSERT_EQ(second.status, 0);
  EXPECT_EQ(line(second, "catalogue 1 "), "catalogue 1 (user.dsx): read from its index file, 2 items, sources opened: 0");
  EXPECT_EQ(line(second, "catalogue 4 "), "catalogue 4 (motiflexs.dsx): read from its index file, 2 items, sources opened: 0");
  // The template saved again: only its catalogue is built.
  const fs::path saved = dir + "/user/mY lAbel.kvt";
  fs::last_write_time(saved, fs::last_write_time(saved) + std::chrono::seconds(10));
  const ToolRun third = Kvcatalog(args);
  EXPECT_EQ(line(third, "catalogue 1 "), "catalogue 1 (user.dsx): built from its sources, 2 items, sources opened: 1");
  for (const char* other : {"catalogue 0 ", "catalogue 4 "}) {
    EXPECT_NE(line(third, other).find("read from its index file"), std::string::npos) << other;
    EXPECT_NE(line(third, other).find("sources opened: 0"), std::string::npos) << other;
  }
}

// Two templates in the projects folder whose names differ only in case,
// of different sizes and times: the catalogue is built once, later starts
// read its index file and open no template, and either file saved again
// is still noticed.
TEST(CatalogueJourney, TemplatesNamedAlikeAreReadFromTheirIndexAfterwards) {
  const std::string dir = kvtest::NewTempDir("kvcatalog");
  const std::string user = dir + "/user/";
  fs::create_directories(dir + "/program");
  fs::create_directories(user);
  for (const auto& f : fs::directory_iterator(fs::path(KV_BIN_DIR) / "TEMPLATE"))
    if (f.path().extension() == ".dbx") fs::copy_file(f.path(), dir + "/program/" + f.path().filename().string());
  const fs::path sample = fs::path(KV_SOURCE_DIR) / "tests" / "fixtures" / "summer.kvd";
  fs::copy_file(sample, user + "Party.kvt");
  fs::copy_file(sample, user + "PARTY.KVT");
  { std::ofstream(user + "PARTY.KVT", std::ios::binary | std::ios::app) << std::string(64, '\0'); }
  fs::last_write_time(user + "PARTY.KVT", fs::last_write_time(user + "Party.kvt") - std::chrono::hours(3));
  ASSERT_NE(fs::file_size(user + "Party.kvt"), fs::file_size(user + "PARTY.KVT"));
  const std::string args = "--program " + dir + "/program --user " + user + " --index " + dir + "/index ";
  auto line = [](const ToolRun& r) {
    for (const std::string& l : r.lines)
      if (l.rfind("catalogue 1 ", 0) == 0) return l;
    return std::string("<none>");
  };

  const ToolRun first = Kvcatalog(args);
  ASSERT_EQ(first.status, 0);
  EXPECT_NE(line(first).find("built from its sources"), std::string::npos) << line(first);
  EXPECT_EQ(line(first).find("sources opened: 0"), std::string::npos) << line(first);
  for (int run = 0; run < 2; ++run) {
    const ToolRun later = Kvcatalog(args);
    ASSERT_EQ(later.status, 0);
    EXPECT_NE(line(later).find("read from its index file"), std::string::npos) << run << ": " << line(later);
    EXPECT_NE(line(later).find("sources opened: 0"), std::string::npos) << run << ": " << line(later);
  }
  for (const char* name : {"PARTY.KVT", "Party.kvt"}) {
    fs::last_write_time(user + name, fs::last_write_time(user + name) + std::chrono::hours(1));
    EXPECT_NE(line(Kvcatalog(args)).find("built from its sources"), std::string::npos) << name;
    EXPECT_NE(line(Kvcatalog(args)).find("read from its index file"), std::string::npos) << name;
  }
}

// A maker's stock file removed from the program folder after the stocks
// were indexed: its stocks are no longer offered (the index that still
// lists them is not trusted; the catalogue is built again).
TEST(CatalogueJourney, AStockFileRemovedIsNoLongerOffered) {
  const std::string dir = kvtest::NewTempDir("kvcatalog");
  fs::create_directories(dir + "/program");
  for (const auto& f : fs::directory_iterator(fs::path(KV_BIN_DIR) / "TEMPLATE"))
    if (f.path().extension() == ".dbx") fs::copy_file(f.path(), dir + "/program/" + f.path().filename().string());
  ASSERT_TRUE(fs::exists(dir + "/program/worldlabel.dbx"));
  const std::string args = "--program " + dir + "/program --user " + dir + "/user --index " + dir + "/index ";
  auto offers = [](const ToolRun& r, const std::string& product) {
    return std::any_of(r.lines.begin(), r.lines.end(),
                       [&](const std::string& l) { return l.find(product) != std::string::npos; });
  };
  const ToolRun first = Kvcatalog(args + "worldlabel");
  ASSERT_EQ(first.status, 0);
  ASSERT_TRUE(offers(first, "WL-1200"));
  const ToolRun second = Kvcatalog(args + "worldlabel");
  ASSERT_NE(StocksLine(second).find("read from its index file"), std::string::npos) << StocksLine(second);
  ASSERT_TRUE(offers(second, "WL-1200"));

  fs::remove(dir + "/program/worldlabel.dbx");
  const ToolRun after = Kvcatalog(args + "worldlabel");
  ASSERT_EQ(after.status, 0);
  EXPECT_NE(StocksLine(after).find("built from its sources"), std::string::npos) << StocksLine(after);
  EXPECT_FALSE(offers(after, "WL-1200"));
}

}  // namespace

// A user looks at a stock's sheet as the chooser previews it: its labels
// in their colour and three feed arrows; a reference that names no stock
// gives no picture.
TEST(CatalogueJourney, SheetPreviewOfAStock) {
  const std::string dir = kvtest::NewTempDir("kvcatalog");
  fs::create_directories(dir + "/program");
  {
    std::ofstream(dir + "/wide.txt") << "stock Wide sheet\n  id 7301\n  page 14000 10000\n  landscape\n"
                                        "part Label\n  type Label\n  grid 2 1\n  origin 1000 2000\n"
                                        "  step 2000 0\n  size 5000 5000\n  colour 255 0 0\n";
  }
  ASSERT_EQ(std::system((std::string(KV_BIN_DIR) + "/stockbuild " + dir + "/wide.txt " + dir +
                         "/program/wide.dbx > /dev/null")
                            .c_str()),
            0);
  const std::string args = "--program " + dir + "/program --user " + dir + "/user --index " + dir + "/index ";
  const std::string png = dir + "/wide.png";
  const ToolRun run = Kvcatalog(args + "--preview '#7301,0' " + png);
  ASSERT_EQ(run.status, 0);
  EXPECT_NE(std::find(run.lines.begin(), run.lines.end(), "preview #7301,0 -> " + png), run.lines.end());
  const std::string bytes = kvtest::ReadFile(png);
  ASSERT_GT(bytes.size(), 24u);
  HDC image = gxGetDIBDC(240, 320);
  gxSetMapMode(image, GX_MM_TEXT);
  const RECT all{0, 0, 240, 320};
  ASSERT_TRUE(gxDrawImageFile(image, reinterpret_cast<const uint8_t*>(bytes.data()),
                              static_cast<uint32_t>(bytes.size()), &all, 0));
  // The two red labels (at least 80 pixels square at this scale, however
  // the printer feeds the sheet) and the blue feed arrows.
  int32_t red = 0, blue = 0;
  for (int32_t y = 0; y < 320; ++y)
    for (int32_t x = 0; x < 240; ++x) {
      const COLORREF c = gxGetPixel(image, x, y);
      const int32_t r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
      red += r > 0xE0 && g < 0x30 && b < 0x30;
      blue += b > 0xC0 && r < 0x60 && g < 0x60;
    }
  EXPECT_GT(red, 2 * 80 * 80);
  EXPECT_GE(blue, 3 * 6);
  gxDeleteDC(image);
  EXPECT_EQ(Kvcatalog(args + "--preview '#9999,0' " + dir + "/none.png").status, 1);
  EXPECT_FALSE(fs::exists(dir + "/none.png"));
}

// The chooser's preview of shipped stocks, whose parts carry no colour of
// their own: the labels are white inside their outlines, as a project made
// on the stock shows them, never solid black; and a business-card disc
// (cut straight at its sides) shows its straight sides rather than an
// ellipse squeezed into its rectangle.
TEST(CatalogueJourney, ShippedStocksPreviewWhiteLabelsInTheirShapes) {
  const std::string dir = kvtest::NewTempDir("kvcatalogshipped");
  const std::string args = "--user " + dir + "/user --index " + dir + "/index ";
  struct Case {
    const char* reference;
    int32_t straightSides;  // vertical or horizontal outline runs the labels' cut sides give, at least
  } cases[] = {
      {"#2001,0", 0},  // two 117 mm discs on A4
      {"#2002,0", 0},
      {"#10134,0", 0},
      {"#10103,0", 18},  // nine business-card discs, two cut sides each
      {"#10120,0", 2},
  };
  constexpr int32_t kW = 240, kH = 320;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reference);
    const std::string png = dir + "/preview.png";
    fs::remove(png);
    const ToolRun run = Kvcatalog(args + "--preview '" + c.reference + "' " + png);
    ASSERT_EQ(run.status, 0);
    const std::string bytes = kvtest::ReadFile(png);
    ASSERT_GT(bytes.size(), 24u);
    HDC image = gxGetDIBDC(kW, kH);
    gxSetMapMode(image, GX_MM_TEXT);
    const RECT all{0, 0, kW, kH};
    ASSERT_TRUE(gxDrawImageFile(image, reinterpret_cast<const uint8_t*>(bytes.data()),
                                static_cast<uint32_t>(bytes.size()), &all, 0));
    std::vector<std::vector<bool>> dark(kH, std::vector<bool>(kW, false));
    int32_t darkCount = 0, white = 0;
    for (int32_t y = 0; y < kH; ++y)
      for (int32_t x = 0; x < kW; ++x) {
        const COLORREF p = gxGetPixel(image, x, y);
        const int32_t r = p & 0xFF, g = (p >> 8) & 0xFF, b = (p >> 16) & 0xFF;
        dark[y][x] = r < 0x40 && g < 0x40 && b < 0x40;
        darkCount += dark[y][x];
        white += r > 0xF0 && g > 0xF0 && b > 0xF0;
      }
    gxDeleteDC(image);
    // Outlines only: a few per cent of the picture is dark.
    EXPECT_LT(darkCount, kW * kH / 10);
    EXPECT_GT(white, kW * kH / 2);
    // Straight outline runs longer than an ellipse's side but shorter than
    // the sheet's frame.
    int32_t runs = 0;
    auto count = [&](int32_t length) { runs += length >= 30 && length < 150; };
    for (int32_t x = 0; x < kW; ++x) {
      int32_t length = 0;
      for (int32_t y = 0; y < kH; ++y) {
        if (dark[y][x]) {
          ++length;
        } else {
          count(length);
          length = 0;
        }
      }
      count(length);
    }
    for (int32_t y = 0; y < kH; ++y) {
      int32_t length = 0;
      for (int32_t x = 0; x < kW; ++x) {
        if (dark[y][x]) {
          ++length;
        } else {
          count(length);
          length = 0;
        }
      }
      count(length);
    }
    EXPECT_GE(runs, c.straightSides);
  }
}
