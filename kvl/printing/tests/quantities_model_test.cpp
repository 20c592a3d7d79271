// The quantity rules against a small model of what a print must put on
// paper: each block's labels (copies per design x designs) run one after
// another over the label positions of the sheets, from the first sheet
// slot and the block's start position on, the designs in turn. Whatever
// loop the job takes (page by page, or identical pages with copies), the
// pages that come out must be exactly the model's pages.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <tuple>
#include <vector>

#include "printing/printjob.h"

namespace {

// One printed label: block, sheet slot on the page, position, design.
using Label = std::tuple<int32_t, int32_t, int32_t, int32_t>;
using Page = std::set<Label>;

struct PrintSetup {
  PRNSHEETPLAN plan{};
  int32_t quantity = 1, offset = 0;
  int32_t starts[PRN_MAX_BLOCKS] = {};
};

std::string Describe(const PrintSetup& u) {
  std::ostringstream o;
  o << "quantity " << u.quantity << ", sheets per page " << u.plan.sheetsPerPage << ", first slot " << u.offset;
  for (int32_t b = 0; b < u.plan.blocks; ++b)
    o << "; block " << b << ": " << u.plan.labelsPerSheet[b] << " labels, " << u.plan.designs[b] << " designs, start "
      << u.starts[b];
  return o.str();
}

// The model: the pages a quantity-entered print of one side must make.
std::vector<Page> ModelPages(const PrintSetup& u) {
  std::map<int64_t, Page> pages;
  const int32_t spp = u.plan.sheetsPerPage;
  int64_t last = 0;
  for (int32_t b = 0; b < u.plan.blocks; ++b) {
    const int64_t e = u.plan.labelsPerSheet[b], h = u.plan.designs[b], L = e * spp;
    const int64_t total = int64_t{u.quantity} * h;
    for (int64_t i = 0; i < total; ++i) {
      const int64_t g = u.offset * e + u.starts[b] + i;
      pages[g / L].insert(Label{b, static_cast<int32_t>((g % L) / e), static_cast<int32_t>(g % e),
                                static_cast<int32_t>(i % h)});
      last = std::max(last, g / L);
    }
  }
  std::vector<Page> out(static_cast<size_t>(last + 1));
  for (auto& [n, p] : pages) out[static_cast<size_t>(n)] = p;
  return out;
}

// The labels one sheet prints, from the counters the seek gives it.
void PrintSheet(const PRINTSETSTR& s, const PRNSHEETPLAN& plan, int32_t sheet, Page* page) {
  PRNBLOCKCOUNTERS c[PRN_MAX_BLOCKS] = {};
  prnSeekSheet(&s, &plan, sheet, c);
  const int32_t slot = (sheet + s.firstSheetSlot) % plan.sheetsPerPage;
  for (int32_t b = 0; b < plan.blocks; ++b) {
    const int32_t e = plan.labelsPerSheet[b], d = plan.designs[b];
    if (d <= 0) continue;
    const int32_t labels = std::max(0, std::min(e - c[b].firstPosition, c[b].labelsOnSheet));
    for (int32_t k = 0; k < labels; ++k) {
      page->insert(Label{b, slot, c[b].firstPosition, c[b].currentDesign});
      c[b].currentDesign = (c[b].currentDesign + 1) % d;
      c[b].firstPosition = (c[b].firstPosition + 1) % e;
    }
  }
}

// The pages the job prints with the settings the quantity rules left, by
// the loop the job chooses for them.
std::vector<Page> PrintedPages(const PRINTSETSTR& s, const PRNSHEETPLAN& plan) {
  std::vector<Page> out;
  const bool identical = s.wholeSheets > 0 && !s.leadingPartial && !s.trailingPartial;
  if (identical) {
    PRNSHEETGROUP groups[3];
    const int32_t n = prnIdenticalGroups(&s, plan.sheetsPerPage, 0, groups);
    for (int32_t g = 0; g < n; ++g) {
      Page page;
      for (int32_t j = groups[g].firstSheet; j < groups[g].endSheet; ++j) PrintSheet(s, plan, j, &page);
      for (int32_t k = 0; k < groups[g].copies; ++k) out.push_back(page);
    }
    return out;
  }
  for (int32_t i = 0; i < s.sheets; ++i) {
    PRNSHEETSTEP st{};
    prnSheetStep(&s, plan.sheetsPerPage, i, &st);
    Page page;
    for (int32_t j = st.firstSheet; j < st.endSheet; ++j) PrintSheet(s, plan, j, &page);
    out.push_back(page);
  }
  return out;
}

PRINTSETSTR Compute(const PrintSetup& u) {
  PRINTSETSTR s{};
  s.quantity = u.quantity;
  s.firstSide = 0;
  s.endSide = 1;
  s.firstSheetSlot = u.offset;
  for (int32_t b = 0; b < u.plan.blocks; ++b) s.startPositions[b] = u.starts[b];
  prnComputeQuantities(&s, &u.plan, nullptr);
  return s;
}

// Two blocks of different label counts, one design each, 4 labels asked:
// the two-label block fills two pages, the one-label block four. Pages 3
// and 4 carry no label of the first block, so they are not copies of the
// first page.
TEST(QuantityModel, BlocksOfDifferentLabelCountsPrintOnlyTheLabelsAsked) {
  PrintSetup u;
  u.quantity = 4;
  u.plan.blocks = 2;
  u.plan.sheetsPerPage = 1;
  u.plan.labelsPerSheet[0] = 2;
  u.plan.labelsPerSheet[1] = 1;
  u.plan.designs[0] = u.plan.designs[1] = 1;
  const PRINTSETSTR s = Compute(u);
  EXPECT_EQ(s.sheets, 4);
  EXPECT_EQ(PrintedPages(s, u.plan), ModelPages(u));
}

// Random settings for a bounded time: one to three blocks, one to three
// sheets per page, any first slot and start positions.
TEST(QuantityModel, RandomSettingsPrintTheModelsPages) {
  std::mt19937 rng(20261214);
  auto pick = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng); };
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  int32_t failures = 0;
  for (int32_t round = 0; std::chrono::steady_clock::now() < end && failures < 5; ++round) {
    PrintSetup u;
    u.plan.blocks = pick(1, 3);
    u.plan.sheetsPerPage = pick(1, 3);
    u.offset = pick(0, u.plan.sheetsPerPage - 1);
    u.quantity = pick(1, 30);
    for (int32_t b = 0; b < u.plan.blocks; ++b) {
      u.plan.labelsPerSheet[b] = pick(1, 12);
      u.plan.designs[b] = pick(1, 4);
      u.starts[b] = pick(0, 3) == 0 ? pick(0, u.plan.labelsPerSheet[b] - 1) : 0;
    }
    const PRINTSETSTR s = Compute(u);
    const std::vector<Page> model = ModelPages(u);
    EXPECT_EQ(s.sheets, static_cast<int32_t>(model.size())) << Describe(u);
    if (PrintedPages(s, u.plan) != model) {
      ++failures;
      ADD_FAILURE() << "printed pages differ from the model: " << Describe(u);
    }
  }
}

// Both sides: the fronts and backs come in the order the side flags ask
// (all fronts first, or front and back in turn; backs reversed with bit 0),
// each back the same labels as its front. One block, so the pages are
// those of the one-sided print.
TEST(QuantityModel, BothSidesComeInTheOrderTheSideFlagsAsk) {
  std::mt19937 rng(1214);
  auto pick = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng); };
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  int32_t failures = 0;
  while (std::chrono::steady_clock::now() < end && failures < 5) {
    PrintSetup u;
    u.plan.blocks = 1;
    u.plan.sheetsPerPage = pick(1, 2);
    u.offset = pick(0, u.plan.sheetsPerPage - 1);
    u.quantity = pick(1, 30);
    u.plan.labelsPerSheet[0] = pick(1, 10);
    u.plan.designs[0] = pick(1, 3);
    u.starts[0] = pick(0, u.plan.labelsPerSheet[0] - 1);
    const int16_t flags = static_cast<int16_t>(pick(0, 1) * PRN_SIDE_REVERSE_BACK + pick(0, 1) * PRN_SIDE_ONE_AT_A_TIME);
    PRINTSETSTR s{};
    s.quantity = u.quantity;
    s.firstSide = 0;
    s.endSide = 2;
    s.sideFlags = flags;
    s.firstSheetSlot = u.offset;
    s.startPositions[0] = u.starts[0];
    prnComputeQuantities(&s, &u.plan, nullptr);
    const std::vector<Page> pages = ModelPages(u);
    const int32_t n = static_cast<int32_t>(pages.size());
    // The model's order: (side, page number).
    std::vector<std::pair<int32_t, int32_t>> order;
    for (int32_t i = 0; i < 2 * n; ++i) {
      int32_t side, c;
      if (flags & PRN_SIDE_ONE_AT_A_TIME) {
        side = i / n;
        c = i % n;
      } else {
        side = i % 2;
        c = i / 2;
      }
      if (side == 1 && (flags & PRN_SIDE_REVERSE_BACK)) c = n - 1 - c;
      order.emplace_back(side, c);
    }
    // What the job prints, by the loop it takes.
    std::vector<std::pair<int32_t, Page>> printed;
    const bool identical = s.wholeSheets > 0 && !s.leadingPartial && !s.trailingPartial;
    if (identical) {
      for (int32_t side = 0; side < 2; ++side) {
        PRNSHEETGROUP groups[3];
        const int32_t k = prnIdenticalGroups(&s, u.plan.sheetsPerPage, side, groups);
        for (int32_t g = 0; g < k; ++g) {
          Page page;
          for (int32_t j = groups[g].firstSheet; j < groups[g].endSheet; ++j) PrintSheet(s, u.plan, j, &page);
          for (int32_t c = 0; c < groups[g].copies; ++c) printed.emplace_back(side, page);
        }
      }
    } else {
      for (int32_t i = 0; i < 2 * s.sheets; ++i) {
        PRNSHEETSTEP st{};
        prnSheetStep(&s, u.plan.sheetsPerPage, i, &st);
        Page page;
        for (int32_t j = st.firstSheet; j < st.endSheet; ++j) PrintSheet(s, u.plan, j, &page);
        printed.emplace_back(st.side, page);
      }
    }
    std::vector<std::pair<int32_t, Page>> expected;
    for (const auto& [side, c] : order) expected.emplace_back(side, pages[static_cast<size_t>(c)]);
    if (printed != expected) {
      ++failures;
      ADD_FAILURE() << "side flags " << flags << ": " << Describe(u);
    }
  }
}

// Sheets entered: each block gets as many whole sets of its designs as fit
// on the sheets from its start position on (the sheets grow when not even
// one set fits), and the sheets printed are those the sets fill.
TEST(QuantityModel, SheetsEnteredHoldTheWholeSetsThatFit) {
  std::mt19937 rng(2026);
  auto pick = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng); };
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  int32_t failures = 0;
  while (std::chrono::steady_clock::now() < end && failures < 5) {
    PrintSetup u;
    u.plan.blocks = pick(1, 3);
    u.plan.sheetsPerPage = pick(1, 3);
    u.offset = pick(0, u.plan.sheetsPerPage - 1);
    for (int32_t b = 0; b < u.plan.blocks; ++b) {
      u.plan.labelsPerSheet[b] = pick(1, 12);
      u.plan.designs[b] = pick(1, 6);
      u.starts[b] = pick(0, u.plan.labelsPerSheet[b] - 1);
    }
    const int32_t entered = pick(1, 6);
    PRINTSETSTR s{};
    s.quantityMode = 1;
    s.sheets = entered;
    s.firstSide = 0;
    s.endSide = 1;
    s.firstSheetSlot = u.offset;
    for (int32_t b = 0; b < u.plan.blocks; ++b) s.startPositions[b] = u.starts[b];
    prnComputeQuantities(&s, &u.plan, nullptr);
    // The fewest pages that hold one set of every block, at least as many
    // as entered.
    int64_t pagesNeeded = entered;
    for (int32_t b = 0; b < u.plan.blocks; ++b) {
      const int64_t e = u.plan.labelsPerSheet[b], L = e * u.plan.sheetsPerPage;
      pagesNeeded = std::max(pagesNeeded, (u.offset * e + u.starts[b] + u.plan.designs[b] + L - 1) / L);
    }
    // The sheets printed are those the sets fill: a last sheet with no
    // room for a whole set is not printed.
    bool ok = true;
    int64_t filled = 0;
    for (int32_t b = 0; b < u.plan.blocks; ++b) {
      const int64_t e = u.plan.labelsPerSheet[b], L = e * u.plan.sheetsPerPage;
      const int64_t room = pagesNeeded * L - u.offset * e - u.starts[b];
      const int64_t sets = room / u.plan.designs[b];
      if (s.copiesPerDesign[b] != sets) ok = false;
      filled = std::max(filled, (u.offset * e + u.starts[b] + sets * u.plan.designs[b] + L - 1) / L);
    }
    if (s.sheets != filled) ok = false;
    if (!ok) {
      ++failures;
      ADD_FAILURE() << entered << " sheets entered gave " << s.sheets << ": " << Describe(u);
    }
  }
}

}  // namespace
