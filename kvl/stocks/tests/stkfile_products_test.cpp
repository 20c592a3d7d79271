// The shipped product stocks: every product of the product tables is read
// through the stock reader from the stock file of its maker, and its label
// positions, sizes and page indexes are checked against numbers computed
// here from the published millimetre dimensions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "kvos/utf.h"
#include "stocks/artclip.h"
#include "stocks/layoutgeom.h"
#include "stocks/stocks.h"

namespace {

int32_t Units(double mm) { return static_cast<int32_t>(std::lround(mm * 1200.0 / 25.4)); }

struct Group {
  int cols, rows;
  double x0, y0, dx, dy;
};

struct ProductPart {
  double width, height, holeRadius = 0;
  bool disc;
  double outerRadius = 0;
  std::vector<Group> groups;
};

struct Product {
  std::string maker, part;
  double paperW, paperH;
  std::vector<ProductPart> parts;
  std::string paper, description;
};

std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> out(1);
  for (char c : s) {
    if (c == sep) out.emplace_back();
    else if (c != '\r') out.back() += c;
  }
  return out;
}

// The products of one table, in table order (a part number listed again
// adds a part to its product).
std::vector<Product> ReadTable(const std::string& path) {
  std::ifstream in(path);
  EXPECT_TRUE(in.good()) << path;
  std::vector<Product> out;
  std::string line;
  while (std::getline(in, line)) {
    const auto f = Split(line, '\t');
    if (f.size() != 15 || f[0] == "brand") continue;
    Product* p = nullptr;
    for (auto& q : out)
      if (q.maker == f[0] && q.part == f[1]) p = &q;
    if (!p) {
      out.push_back(Product{f[0], f[1], std::stod(f[4]), std::stod(f[5]), {}, f[3], f[6]});
      p = &out.back();
    }
    ProductPart part{std::stod(f[8]), std::stod(f[9]), f[11].empty() ? 0 : std::stod(f[11]), f[7] == "disc", 0, {}};
    part.outerRadius = f[10].empty() ? 0 : std::stod(f[10]);
    for (const auto& g : Split(f[14], ';')) {
      std::istringstream gs(g);
      Group gr{};
      gs >> gr.cols >> gr.rows >> gr.x0 >> gr.y0 >> gr.dx >> gr.dy;
      part.groups.push_back(gr);
    }
    p->parts.push_back(part);
  }
  return out;
}

std::string FileName(const std::string& maker) {
  std::string out;
  for (char c : maker) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) out += c;
    else if (!out.empty() && out.back() != '-') out += '-';
  }
  while (!out.empty() && out.back() == '-') out.pop_back();
  return out;
}

class ShippedProducts : public ::testing::Test {
 protected:
  static void TearDownTestSuite() {
    for (auto& [name, file] : files_) {
      stkFreeStockFile(file);
      delete file;
    }
    files_.clear();
  }
  // The stock file of a maker, read once.
  static LABELSTOCKFILESTR* File(const std::string& maker) {
    auto it = files_.find(maker);
    if (it != files_.end()) return it->second;
    auto* file = new LABELSTOCKFILESTR{};
    const std::string path = std::string(KV_BIN_DIR) + "/TEMPLATE/" + FileName(maker) + ".dbx";
    EXPECT_EQ(stkReadStockFile(kvos::ToUtf16(path).c_str(), file), 1) << path;
    files_[maker] = file;
    return file;
  }
  // Loads the stock named `name` of the file; false when it is not there.
  static bool Load(LABELSTOCKFILESTR* file, const std::string& name, LABELSTOCKSTR* out) {
    const std::u16string wanted = kvos::ToUtf16(name);
    for (uint32_t i = 0; i < file->catalogue.head.count; ++i) {
      const GXCHAR* n = stkGetCatalogueString(file, file->catalogue.entries[i].name);
      if (!n || wanted != n) continue;
      LABELSTOCKLOCSTR* loc = stkFindStockId(file, static_cast<int32_t>(file->catalogue.entries[i].catalogueId));
      return loc && stkLoadStock(nullptr, file, loc, out) == 1;
    }
    return false;
  }
  static std::map<std::string, LABELSTOCKFILESTR*> files_;
};

std::map<std::string, LABELSTOCKFILESTR*> ShippedProducts::files_;

TEST_F(ShippedProducts, EveryProductLiesWhereItsMakerPublishesIt) {
  std::vector<Product> all;
  for (const char* table : {"disc-label-products.tsv", "korvaline-products.tsv"}) {
    auto t = ReadTable(std::string(KV_SOURCE_DIR) + "/kvl/stocks/data/products/" + table);
    all.insert(all.end(), t.begin(), t.end());
  }
  EXPECT_GE(all.size(), 180u);
  for (const Product& p : all) {
    SCOPED_TRACE(p.maker + " " + p.part);
    LABELSTOCKSTR s{};
    ASSERT_TRUE(Load(File(p.maker), p.part, &s));
    SIZE page{};
    ASSERT_EQ(stkStockPageSize(&s, &page), 1);
    EXPECT_EQ(page.cx, Units(p.paperW));
    EXPECT_EQ(page.cy, Units(p.paperH));
    ASSERT_EQ(s.parts, p.parts.size());
    int32_t item = 0;
    for (size_t j = 0; j < p.parts.size(); ++j) {
      const ProductPart& part = p.parts[j];
      SIZE size{};
      ASSERT_EQ(stkStockPartExtent(&s, static_cast<int32_t>(j), &size, 0x4), 1);
      EXPECT_EQ(size.cx, Units(part.width));
      EXPECT_EQ(size.cy, Units(part.height));
      EXPECT_EQ((stkStockPartFlags(&s, static_cast<int32_t>(j)) & GEO_DISC) != 0, part.disc);
      if (part.disc && part.holeRadius > 0) {
        int32_t hole = 0, bleed = 0;
        stkStockCentreHole(&s, static_cast<int32_t>(j), &hole, &bleed);
        EXPECT_EQ(hole, Units(2 * part.holeRadius));
      }
      // Labels in order: the groups one after the other, each row by row.
      std::vector<POINT> expected;
      for (const Group& g : part.groups)
        for (int k = 0; k < g.cols * g.rows; ++k)
          expected.push_back(POINT{Units(g.x0) + (k % g.cols) * Units(g.dx), Units(g.y0) + (k / g.cols) * Units(g.dy)});
      const int32_t total = static_cast<int32_t>(expected.size());
      EXPECT_EQ(stkStockPartLabelCount(&s, static_cast<int32_t>(j)), total);
      // Two sheets' worth: the second sheet repeats the first one's places.
      for (int32_t n = 0; n < 2 * total; ++n) {
        RECT r{};
        int32_t rotation = -1;
        ASSERT_EQ(stkStockLabelRect(&s, static_cast<int32_t>(j), n, 1, 0, &r, &rotation), 1);
        EXPECT_EQ(r.left, expected[n % total].x) << "label " << n;
        EXPECT_EQ(r.top, expected[n % total].y) << "label " << n;
        EXPECT_EQ(rotation, 0);
        EXPECT_GE(r.left, 0);
        EXPECT_GE(r.top, 0);
        EXPECT_LE(r.right, page.cx);
        EXPECT_LE(r.bottom, page.cy);
      }
      item += static_cast<int32_t>(part.groups.size());
    }
    EXPECT_EQ(s.items, item);
    stkFreeStock(&s);
  }
}

// The catalogue files each product by its stock directory description, a
// category path: template category (the paper), group (the maker) and
// subgroup (the product name), so that every product sits at the group >
// subgroup > stock levels the stock lists show. The stock's own description
// stays the product name.
TEST_F(ShippedProducts, EveryProductIsFiledUnderItsPaperMakerAndName) {
  const std::map<std::string, std::string> roots = {{"A4", "A4"}, {"US-Letter", "US Letter"}, {"Other", "Other sizes"}};
  int checked = 0;
  for (const char* table : {"disc-label-products.tsv", "korvaline-products.tsv"}) {
    for (const Product& p : ReadTable(std::string(KV_SOURCE_DIR) + "/kvl/stocks/data/products/" + table)) {
      SCOPED_TRACE(p.maker + " " + p.part);
      ASSERT_EQ(roots.count(p.paper), 1u) << p.paper;
      LABELSTOCKFILESTR* file = File(p.maker);
      const std::u16string wanted = kvos::ToUtf16(p.part);
      const STKCATENTRY* entry = nullptr;
      for (uint32_t i = 0; i < file->catalogue.head.count && !entry; ++i) {
        const GXCHAR* n = stkGetCatalogueString(file, file->catalogue.entries[i].name);
        if (n && wanted == n) entry = &file->catalogue.entries[i];
      }
      ASSERT_TRUE(entry);
      const GXCHAR* path = stkGetCatalogueString(file, entry->description);
      ASSERT_TRUE(path);
      EXPECT_EQ(kvos::ToUtf8(path), roots.at(p.paper) + "\\" + p.maker + "\\" + p.description);
      LABELSTOCKSTR s{};
      ASSERT_TRUE(Load(file, p.part, &s));
      ASSERT_TRUE(s.sheet);
      const GXCHAR* own = stkGetString(&s, stkReadSheetHead(s.sheet).description);
      ASSERT_TRUE(own);
      EXPECT_EQ(kvos::ToUtf8(own), p.description);
      stkFreeStock(&s);
      ++checked;
    }
  }
  EXPECT_GT(checked, 0);
}

// Business-card discs: a disc wider than its label is cut straight at the
// label's sides. Its stock carries that shape as the label's outline, a
// circle of the published outer radius about the label's centre clipped to
// the label's width; a plain disc carries none (its shape is its ellipse).
TEST_F(ShippedProducts, ClippedDiscsKeepTheirOuterRadius) {
  // Rounding of the table (0.5 mm) and of the arc's points (a design unit
  // each way) against a radius of some 1,800 units.
  constexpr double kTableRoundingMm = 0.5;
  constexpr double kPointTolerance = 2.0;
  std::vector<std::string> clipped;
  for (const char* table : {"disc-label-products.tsv", "korvaline-products.tsv"}) {
    for (const Product& p : ReadTable(std::string(KV_SOURCE_DIR) + "/kvl/stocks/data/products/" + table)) {
      SCOPED_TRACE(p.maker + " " + p.part);
      LABELSTOCKFILESTR* file = File(p.maker);
      LABELSTOCKSTR s{};
      ASSERT_TRUE(Load(file, p.part, &s));
      for (size_t j = 0; j < p.parts.size(); ++j) {
        const ProductPart& part = p.parts[j];
        if (!part.disc) continue;
        const int32_t w = Units(part.width), h = Units(part.height);
        LABELARTREFSTR ref{};
        ref.data = stkStockPartArt(&s, file, 0, static_cast<int32_t>(j));
        std::vector<POINT> points(512);
        const RECT label{0, 0, w, h};
        const int32_t n = ref.data ? stkArtClipPolygon(&ref, points.data(), &label, SIZE{w, h}, 0) : 0;
        if (2 * part.outerRadius <= part.width + kTableRoundingMm) {
          EXPECT_EQ(n, 0) << "a plain disc has no shape outline";
          continue;
        }
        clipped.push_back(p.part);
        ASSERT_GT(n, 4);
        const double cx = w / 2.0, cy = h / 2.0, radius = Units(part.outerRadius);
        const double half = std::sqrt(radius * radius - cx * cx);  // half a straight edge
        double farthest = 0;
        int32_t left = w, right = 0, top = h;
        for (int32_t i = 0; i < n; ++i) {
          const POINT q = points[i];
          farthest = std::max(farthest, std::hypot(q.x - cx, q.y - cy));
          left = std::min(left, q.x);
          right = std::max(right, q.x);
          top = std::min(top, q.y);
          // On the circle, or on a straight edge no longer than the chord.
          if (q.x == 0 || q.x == w) EXPECT_LE(std::fabs(q.y - cy), half + kPointTolerance) << i;
          else EXPECT_NEAR(std::hypot(q.x - cx, q.y - cy), radius, kPointTolerance) << i;
        }
        EXPECT_NEAR(farthest, radius, kPointTolerance);
        EXPECT_EQ(left, 0);
        EXPECT_EQ(right, w);
        EXPECT_NEAR(top, cy - radius, kPointTolerance);
      }
      stkFreeStock(&s);
    }
  }
  for (const char* part : {"HandiCD-R", "OL5575"})
    EXPECT_NE(std::find(clipped.begin(), clipped.end(), part), clipped.end()) << part;
}

// Page indexes through a layout: installed products give design n of a
// block the sheet n / labels per sheet, front and back as the sides say.
TEST_F(ShippedProducts, PageIndexesFollowTheLabelsOfASheet) {
  // A two-up disc sheet (Letter) and a three-up one (A4) with one chained
  // label.
  struct Case {
    const char* maker;
    const char* part;
    int32_t perSheet;
  } cases[] = {{"Avery", "5931-Disc", 2}, {"Desmat", "A4ST-3CD", 3}, {"Korvaline", "KV-MINI6-A4", 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.part);
    LABELSTOCKSTR s{};
    ASSERT_TRUE(Load(File(c.maker), c.part, &s));
    SHEETLAYOUTSTR sheet{};
    LABELPARTSTR items[STK_MAX_ITEMS] = {};
    ASSERT_EQ(stkBuildSheetLayout(nullptr, &s, &sheet, items), 1);
    // A record without side names reads with two sides per label: every
    // design has a front and a back page.
    const int32_t S = 2;
    EXPECT_EQ(sheet.sides, static_cast<uint32_t>(S));
    const int32_t stride = sizeof(LABELPARTSTR);
    EXPECT_EQ(stkPartLabelCount(&sheet, items, 0, stride), c.perSheet);
    for (int32_t n = 0; n < 3 * c.perSheet; ++n) {
      const int32_t sheetNo = n / c.perSheet;
      EXPECT_EQ(stkPartPageIndex(&sheet, items, 0, stride, n, 1), sheetNo * S);
      EXPECT_EQ(stkPartPageIndex(&sheet, items, 0, stride, n, 2), sheetNo * S + S - 1);
      // Option 0 counts the pages up to and with the label's sheet.
      EXPECT_EQ(stkPartPageIndex(&sheet, items, 0, stride, n, 0), (sheetNo + 1) * S);
      // Design-page mode: each design has its own pages.
      EXPECT_EQ(stkPartPageIndex(&sheet, items, 0, stride, n, 5), n * S);
      EXPECT_EQ(stkPartPageIndex(&sheet, items, 0, stride, n, 6), n * S + S - 1);
    }
    stkFreeSheetLayout(&sheet);
    stkFreeStock(&s);
  }
}

// The same for every shipped product and every part of it: design n of a
// part lies on sheet n / (labels of that part on a sheet, counted from the
// published grids), its front and back pages as the sheet's sides give.
TEST_F(ShippedProducts, EveryProductsPageIndexesFollowItsPublishedGrids) {
  std::vector<Product> all;
  for (const char* table : {"disc-label-products.tsv", "korvaline-products.tsv"}) {
    auto t = ReadTable(std::string(KV_SOURCE_DIR) + "/kvl/stocks/data/products/" + table);
    all.insert(all.end(), t.begin(), t.end());
  }
  for (const Product& p : all) {
    SCOPED_TRACE(p.maker + " " + p.part);
    LABELSTOCKSTR s{};
    ASSERT_TRUE(Load(File(p.maker), p.part, &s));
    SHEETLAYOUTSTR sheet{};
    LABELPARTSTR items[STK_MAX_ITEMS] = {};
    ASSERT_EQ(stkBuildSheetLayout(nullptr, &s, &sheet, items), 1);
    const int32_t S = static_cast<int32_t>(sheet.sides);
    ASSERT_GE(S, 1);
    const int32_t stride = sizeof(LABELPARTSTR);
    for (size_t j = 0; j < p.parts.size(); ++j) {
      int32_t perSheet = 0;
      for (const Group& g : p.parts[j].groups) perSheet += g.cols * g.rows;
      const int32_t part = static_cast<int32_t>(j);
      EXPECT_EQ(stkPartLabelCount(&sheet, items, part, stride), perSheet) << "part " << j;
      for (int32_t n = 0; n < 2 * perSheet; ++n) {
        const int32_t sheetNo = n / perSheet;
        EXPECT_EQ(stkPartPageIndex(&sheet, items, part, stride, n, 1), sheetNo * S) << "part " << j << " label " << n;
        EXPECT_EQ(stkPartPageIndex(&sheet, items, part, stride, n, 2), sheetNo * S + S - 1)
            << "part " << j << " label " << n;
        EXPECT_EQ(stkPartPageIndex(&sheet, items, part, stride, n, 5), n * S) << "part " << j << " label " << n;
      }
    }
    stkFreeSheetLayout(&sheet);
    stkFreeStock(&s);
  }
}

}  // namespace
