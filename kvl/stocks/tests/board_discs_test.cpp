// The board around business-card discs of the shipped stocks: a disc wider
// than its label, cut straight at the label's sides. Checked by pixels at
// one design unit per pixel against the published millimetre dimensions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "doc/document.h"
#include "doc/view.h"
#include "gxmemman/pool.h"
#include "gxwin/gdi.h"
#include "gxwin/gxres.h"
#include "gxwin/gxwin.h"
#include "kvos/utf.h"
#include "stocks/board.h"
#include "stocks/layoutgeom.h"
#include "stocks/stocks.h"

extern const GXRESTABLE gxres_kvl;

namespace {

constexpr COLORREF kRed = 0x0000FF, kGrey = 0xC0C0C0, kDesk = 0x808080;

int32_t Units(double mm) { return static_cast<int32_t>(std::lround(mm * 1200.0 / 25.4)); }

std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> out(1);
  for (char c : s) {
    if (c == sep) out.emplace_back();
    else if (c != '\r') out.back() += c;
  }
  return out;
}

// The product's row of the shipped disc-label table.
std::vector<std::string> Row(const std::string& part) {
  std::ifstream in(std::string(KV_SOURCE_DIR) + "/kvl/stocks/data/products/disc-label-products.tsv");
  std::string line;
  while (std::getline(in, line)) {
    const auto f = Split(line, '\t');
    if (f.size() == 15 && f[1] == part) return f;
  }
  return {};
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

// The record offset of the stock named part in the stock file.
uint32_t RecordOffset(const std::u16string& path, const std::string& part) {
  LABELSTOCKFILESTR file{};
  if (stkReadStockFile(path.c_str(), &file) != 1) return 0;
  uint32_t offset = 0;
  const std::u16string wanted = kvos::ToUtf16(part);
  for (uint32_t i = 0; i < file.catalogue.head.count && !offset; ++i) {
    const GXCHAR* n = stkGetCatalogueString(&file, file.catalogue.entries[i].name);
    if (!n || wanted != n) continue;
    if (LABELSTOCKLOCSTR* loc = stkFindStockId(&file, static_cast<int32_t>(file.catalogue.entries[i].catalogueId)))
      offset = loc->offset;
  }
  stkFreeStockFile(&file);
  return offset;
}

// Whether the colour lies within two pixels left or right of (x, y): the
// outline is one pixel wide, and its column depends on how its stroke
// meets the pixel grid.
bool NearX(HDC dc, int32_t x, int32_t y, COLORREF colour) {
  for (int32_t dx = -2; dx <= 2; ++dx)
    if (gxGetPixel(dc, x + dx, y) == colour) return true;
  return false;
}

// On screen a label shown alone on its design page: what the page's objects
// paint stays inside the label's shape, and the label is outlined after
// them. A point inside the circle of the outer radius but outside the
// ellipse of the label's width and height is inside the label; the straight
// cut edges are its outline; the label's corners lie outside it.
TEST(ClippedDiscBoard, ShapeIsTheCircleCutAtTheLabelsSides) {
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  for (const char* product : {"HandiCD-R", "OL5575"}) {
    SCOPED_TRACE(product);
    const std::vector<std::string> f = Row(product);
    ASSERT_EQ(f.size(), 15u);
    const int32_t w = Units(std::stod(f[8])), h = Units(std::stod(f[9]));
    const double radius = Units(std::stod(f[10]));
    const std::u16string path = kvos::ToUtf16(std::string(KV_BIN_DIR) + "/TEMPLATE/" + FileName(f[0]) + ".dbx");
    const uint32_t offset = RecordOffset(path, product);
    ASSERT_NE(offset, 0u);

    DOCUMENTSTR doc{};
    for (auto& p : doc.pools) p = vpCreatePool(0, 0, 4096, 1024, 1);
    doc.documentKind = DOCKIND_LABEL;
    doc.paperColour = 0xFFFFFF;
    LAYOUTSETSTR* set = stkNewLayoutSet(nullptr, &doc, 0);
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(stkApplyStockFile(nullptr, set, path.c_str(), offset, 0), 1);
    doc.layoutSet = set;
    set->viewMode = 2;
    VIEWSTR view{};
    view.document = &doc;
    view.layout = view.block = view.design = 0;

    // The label's corner (design page origin) at (m, m) of the surface.
    const int32_t m = 200;
    HDC dc = gxGetDIBDC(w + 2 * m, h + 2 * m);
    gxSetDCLogPixels(dc, 1200, 1200);
    gxSetMapMode(dc, GX_MM_TEXT);
    HBRUSH desk = gxCreateSolidBrush(kDesk), red = gxCreateSolidBrush(kRed);
    const RECT all{0, 0, w + 2 * m, h + 2 * m};
    gxFillRect(dc, &all, desk);
    gxSetWindowOrg(dc, STK_DESIGN_ORIGIN - m, STK_DESIGN_ORIGIN - m, nullptr);
    stkBoardPageHook(BOARD_SCREEN_BEFORE, &doc, &view, &dc, 0, 1, 0);
    const RECT page{0, 0, STK_DESIGN_PAGE, STK_DESIGN_PAGE};
    gxFillRect(dc, &page, red);  // the page's objects
    stkBoardPageHook(BOARD_SCREEN_AFTER, &doc, &view, &dc, 0, 1, 0);
    gxSetWindowOrg(dc, 0, 0, nullptr);

    const double cx = m + w / 2.0, cy = m + h / 2.0, a = w / 2.0, b = h / 2.0;
    // Inside the circle, outside the ellipse: at 0.8 of the radius above
    // the centre, between the ellipse's and the circle's right edges.
    const double y = 0.8 * radius;
    const double ellipseX = a * std::sqrt(std::max(0.0, 1 - (y / b) * (y / b)));
    const double circleX = std::min(a, std::sqrt(radius * radius - y * y));
    ASSERT_GT(circleX - ellipseX, 40.0) << "the point lies well clear of both edges";
    const int32_t insideX = static_cast<int32_t>(cx + (ellipseX + circleX) / 2), insideY = static_cast<int32_t>(cy - y);
    EXPECT_EQ(gxGetPixel(dc, insideX, insideY), kRed) << "inside the circle, outside the ellipse";
    EXPECT_NE(gxGetPixel(dc, m + 10, m + 10), kRed) << "the label's corner";
    EXPECT_NE(gxGetPixel(dc, m + w - 10, m + h - 10), kRed) << "the label's corner";
    // The straight cut edges: the chord of the circle at the label's sides.
    const double half = std::sqrt(radius * radius - a * a);
    for (double along : {-0.75, -0.5, 0.0, 0.5, 0.75}) {
      const int32_t ey = static_cast<int32_t>(cy + along * half);
      EXPECT_TRUE(NearX(dc, m, ey, kGrey)) << "left edge at " << along;
      EXPECT_TRUE(NearX(dc, m + w, ey, kGrey)) << "right edge at " << along;
    }
    gxDeleteBrush(desk);
    gxDeleteBrush(red);
    gxDeleteDC(dc);
    doc.layoutSet = nullptr;
    stkFreeLayoutSet(set);
    for (auto& p : doc.pools) vpFreePool(p);
  }
}

}  // namespace
