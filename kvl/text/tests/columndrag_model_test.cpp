// Widths after a column drag against a plain model, over seeded random
// rows of cells, borders and release points: the cell before the border
// reaches the new x, the next cell takes the difference, and no cell of
// the pair ends below 150 units.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <vector>

#include "tablefixture.h"
#include "text/tableformat.h"

namespace {

using tablefixture::TableSession;

constexpr int32_t kLeft = 400;

std::vector<int32_t> ModelDrag(std::vector<int32_t> w, int32_t border, int32_t x) {
  const int32_t n = static_cast<int32_t>(w.size());
  if (border == 0) {
    w[0] = std::max(150, w[0] - std::max(0, x - kLeft));
    return w;
  }
  int32_t cellX = kLeft;
  for (int32_t c = 0; c < border - 1; ++c) cellX += w[c];
  int32_t before = std::max(150, x - cellX);
  if (border < n) {
    const int32_t pair = w[border - 1] + w[border];
    int32_t next = pair - before;
    if (next < 150) {
      next = 150;
      before = std::max(150, pair - 150);
    }
    w[border] = next;
  }
  w[border - 1] = before;
  return w;
}

TEST(ColumnDragModel, WidthsMatchThePlainModel) {
  TableSession t;
  std::mt19937 random(4136);
  auto pick = [&](int32_t a, int32_t b) { return std::uniform_int_distribution<int32_t>(a, b)(random); };
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  int rounds = 0;
  while (rounds < 100 || std::chrono::steady_clock::now() < until) {
    ++rounds;
    const int32_t n = pick(1, 5);
    TABLEOBJSTR* table = t.FreeTable({n});
    ASSERT_TRUE(table && table->grid);
    std::vector<int32_t> widths;
    TABLECELLSTR* cells = table->grid->rowArray[0].firstCell;
    int32_t x = kLeft;
    for (int32_t c = 0; c < n; ++c) {
      widths.push_back(pick(150, 2500));
      cells[c].width = static_cast<int16_t>(widths.back());
      cells[c].x = static_cast<int16_t>(x);
      x += widths.back();
    }
    table->grid->width = table->width = x - kLeft;
    const int32_t border = pick(0, n);
    const int32_t release = pick(kLeft, x + 1000);
    ASSERT_EQ(txtApplyColumnDrag(&t.s.v, table->grid, border, 0, 0, release, kLeft), 1);
    std::vector<int32_t> got;
    for (int32_t c = 0; c < n; ++c) got.push_back(table->grid->rowArray[0].firstCell[c].width);
    ASSERT_EQ(got, ModelDrag(widths, border, release)) << "border " << border << " at " << release;
    objFree(t.d, table);
  }
}

}  // namespace
