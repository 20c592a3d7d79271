// How many sheets a print needs and which labels of which block land on
// which sheet: the quantity rules, the counters at the start of a sheet,
// the order of sides and sheets, and the identical-sheet groups.
#include <algorithm>
#include <string>

#include "printing/printjob.h"

namespace {

bool Merging(const PRINTSETSTR* s) { return s->mergeMode > 0; }
// Answers 1 when nothing is merged or the record count isn't positive, so callers can multiply and
// divide by it unconditionally.
int32_t MergeRecords(const PRINTSETSTR* s) { return Merging(s) && s->mergeRecords > 0 ? s->mergeRecords : 1; }

// Products of counts from outside (entered quantities, stock label counts)
// are taken in 64 bits and kept to what a 32-bit count holds.
int32_t Clamp32(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

}  // namespace

// With a mode set, only the range's own block counts, and both ends belong to the range: first 2,
// last 4 gives 3 designs. The range is not checked against blockDesigns. *first becomes 0 whenever
// the block is not the range's.
int32_t prnRangeDesignCount(const PRNDESIGNRANGE& r, int32_t block, int32_t blockDesigns, int32_t* first) {
  if (first) *first = 0;
  if (r.mode) {
    if (block != r.block) return 0;
    if (first) *first = r.first;
    return std::max(0, r.last - r.first + 1);
  }
  return std::max(0, blockDesigns);
}

int32_t prnBlockDesignCount(const PRINTSETSTR* s, int32_t block, int32_t blockDesigns, int32_t* first) {
  if (first) *first = 0;
  if (!s) return 0;
  return prnRangeDesignCount(s->designRange, block, blockDesigns, first);
}

// Works in two directions: entered sheets (mode 1) yield the copies per design, otherwise the
// quantity yields the sheets. The results overwrite the settings, and prnSeekSheet, prnSheetStep
// and prnIdenticalGroups read them there, so this has to run before them.
int32_t prnComputeQuantities(PRINTSETSTR* s, const PRNSHEETPLAN* plan, int32_t* raised) {
  if (raised) *raised = 0;
  if (!s || !plan) return 0;
  const int32_t spp = std::max(1, plan->sheetsPerPage);
  // The slot of the first page where printing begins; the slots before it stay empty and reduce
  // that page's room for every block.
  const int32_t offset = std::clamp(s->firstSheetSlot, 0, spp - 1);
  const int32_t blocks = std::clamp(plan->blocks, 0, static_cast<int32_t>(PRN_MAX_BLOCKS));
  const bool sheetsEntered = s->quantityMode == 1;
  const bool identicalPossible = !Merging(s) && !plan->hasCounters;
  int64_t quantity = std::max(1, s->quantity);
  int64_t sheets = sheetsEntered ? std::max(1, s->sheets) : 0;
  if (sheetsEntered) quantity = 1;
  else if (Merging(s)) quantity *= MergeRecords(s);
  bool identical = identicalPossible, leading = offset > 0, trailing = false;
  bool wasRaised = false;
  // Raising the entered sheet count starts the computation again; the count
  // only grows, so this ends, and a bound keeps odd input from looping on.
  for (int32_t round = 0; round < 64; ++round) {
    bool again = false;
    identical = identicalPossible;
    leading = offset > 0;
    trailing = false;
    int64_t needed = 0, printedPages = 0;
    for (int32_t b = 0; b < blocks && !again; ++b) {
      const int64_t e = plan->labelsPerSheet[b];
      if (plan->skip[b] || e <= 0) {
        s->copiesPerDesign[b] = 0;
        continue;
      }
      const int64_t L = e * spp;
      const int64_t start = std::clamp<int64_t>(s->startPositions[b], 0, e - 1);
      const int64_t h = prnBlockDesignCount(s, b, plan->designs[b], nullptr);
      // Pages repeat only when the cycle of designs ends exactly at a page's end. With 10 labels a
      // page, 5 designs repeat, but 3 designs make the second page begin with the second design.
      if (h > 0 && (h > L || L % h != 0)) identical = false;
      if (start > 0) leading = true;
      if (sheetsEntered) {
        // Places left for the block once the skipped slots and start positions are taken off: 2
        // pages of 10 with start 3 leave 17, so 4 designs get 4 copies each and one place stays
        // empty.
        const int64_t t = sheets * L - offset * e - start;
        if (h > t) {
          // Every design must print at least once, so the count rises to the rounded-up need: 12
          // designs from position 3 at 10 a page need 2 pages. The blocks before this one got
          // their copies from the old count, hence the new round.
          sheets = (offset * e + h + start + L - 1) / L;
          wasRaised = again = true;
          break;
        }
        const int64_t copies = h ? t / h : 0;
        s->copiesPerDesign[b] = Clamp32(copies);
        quantity = std::max(quantity, copies);
      } else {
        s->copiesPerDesign[b] = Clamp32(quantity);
        const int64_t total = quantity * h;
        // Labels left over after the first page. With 10 a page, one sheet per page, start 3 and
        // 25 labels, 18 are left: the last page is partial and the need is 2 + 1 = 3 pages. A
        // negative value means the first page isn't filled, which also counts as trailing.
        const int64_t o = total + start - (spp - offset) * e;
        if (o % L != 0) trailing = true;
        const int64_t need = o <= 0 ? 1 : (o + L - 1) / L + 1;
        needed = std::max(needed, need);
        // Copies of one page are alike only when every block that prints
        // runs to the same last page: a block that ends sooner leaves the
        // later pages without its labels.
        if (h > 0) {
          if (printedPages && printedPages != need) identical = false;
          printedPages = need;
        }
      }
    }
    if (again) continue;
    if (!sheetsEntered) sheets = needed;
    break;
  }
  if (sheetsEntered) {
    // Rounding the copies down can leave whole pages empty, so the sheets are counted again from
    // the copies. 4 pages of 2 labels hold 5 designs once, and those 5 labels need only 3 pages.
    int64_t most = 0;
    for (int32_t b = 0; b < blocks; ++b) {
      const int64_t e = plan->labelsPerSheet[b];
      if (plan->skip[b] || e <= 0) continue;
      const int64_t L = e * spp;
      const int64_t start = std::clamp<int64_t>(s->startPositions[b], 0, e - 1);
      const int64_t h = prnBlockDesignCount(s, b, plan->designs[b], nullptr);
      most = std::max(most, (offset * e + start + h * s->copiesPerDesign[b] + L - 1) / L);
    }
    if (most > 0) sheets = most;
  }
  // The sheets were counted with the quantity multiplied by the merge records; mode 2 stores it
  // per record again, and prnSeekSheet multiplies the copies back. 4 copies of 25 records count as
  // 100 above and are stored as 4.
  if (s->quantityMode == 2 && Merging(s)) {
    const int32_t m = MergeRecords(s);
    for (int32_t b = 0; b < blocks; ++b)
      if (s->copiesPerDesign[b]) s->copiesPerDesign[b] /= m;
    quantity /= m;
  }
  s->quantity = Clamp32(quantity);
  s->sheets = Clamp32(sheets);
  // Both sides printed sheet by sheet alternate, so no sheet repeats.
  if (s->endSide - s->firstSide > 1 && !(s->sideFlags & PRN_SIDE_ONE_AT_A_TIME)) identical = false;
  if (identical) {
    int32_t whole = s->sheets;
    s->leadingPartial = leading ? 1 : 0;
    s->trailingPartial = trailing ? 1 : 0;
    if (leading) {
      --whole;
      // The leading page is the only one, so it must not be counted a second time as the trailing
      // page.
      if (whole <= 0) {
        whole = 0;
        s->trailingPartial = 0;
      } else if (trailing) {
        --whole;
      }
    } else if (trailing) {
      --whole;
    }
    s->wholeSheets = std::max(0, whole);
  } else {
    // All three at zero tell prnIdenticalCopies and prnIdenticalGroups that there are no groups.
    s->leadingPartial = s->wholeSheets = s->trailingPartial = 0;
  }
  if (raised) *raised = wasRaised ? 1 : 0;
  return 0;
}

int32_t prnQuantityCaption(const PRINTSETSTR* s, const PRNSHEETPLAN* plan) {
  if (!s) return PRN_TEXT_LABELS;
  if (s->quantityMode == 1) return PRN_TEXT_SHEETS;
  if (Merging(s)) return PRN_TEXT_MERGE_SETS;
  // Several designs in a used block: the quantity counts sets of them.
  const int32_t blocks = plan ? std::clamp(plan->blocks, 0, static_cast<int32_t>(PRN_MAX_BLOCKS)) : 0;
  // The design range counts here too: a block of several designs narrowed to one no longer makes
  // sets.
  for (int32_t b = 0; b < blocks; ++b) {
    if (plan->skip[b] || plan->labelsPerSheet[b] <= 0) continue;
    if (prnBlockDesignCount(s, b, plan->designs[b], nullptr) > 1) return PRN_TEXT_LABEL_SETS;
  }
  return PRN_TEXT_LABELS;
}

std::u16string prnSheetsText(const PRINTSETSTR* s) {
  if (!s) return u"0";
  const int32_t sides = s->endSide - s->firstSide;
  const std::string sheets = std::to_string(sides > 0 ? s->sheets : 0);
  const std::string text = sides > 1 ? sheets + "/" + std::to_string(sides) : sheets;
  return std::u16string(text.begin(), text.end());
}

// Works the counters out from the sheet number alone, without stepping through earlier sheets, so
// sheets may be printed in any order or left out. The sheet is a single sheet counted from 0, not
// a page holding several.
int32_t prnSeekSheet(const PRINTSETSTR* s, const PRNSHEETPLAN* plan, int32_t sheet, PRNBLOCKCOUNTERS* counters) {
  if (!s || !plan || !counters) return 1;
  const int32_t blocks = std::clamp(plan->blocks, 0, static_cast<int32_t>(PRN_MAX_BLOCKS));
  for (int32_t b = 0; b < blocks; ++b) {
    PRNBLOCKCOUNTERS& c = counters[b];
    const int64_t e = plan->labelsPerSheet[b];
    if (plan->skip[b] || e <= 0) {
      c = PRNBLOCKCOUNTERS{};
      continue;
    }
    const int64_t designs = prnBlockDesignCount(s, b, plan->designs[b], nullptr);
    const int64_t total = int64_t{std::max(0, s->copiesPerDesign[b])} * MergeRecords(s) * designs;
    const int64_t start = std::clamp<int64_t>(s->startPositions[b], 0, e - 1);
    // The first sheet holds only the places from the start position on. With 10 labels a sheet and
    // start 3, sheet 2 begins after 7 + 10 = 17 labels, at position 0, and with 4 designs at
    // design 1.
    const int64_t done = sheet <= 0 ? 0 : int64_t{sheet - 1} * e + (e - start);
    // On the first sheet this can exceed the places after the start position; prnPrintSheet limits
    // it by firstPosition. Past the end of the run it is 0.
    c.labelsOnSheet = Clamp32(std::max<int64_t>(0, std::min(total - done, e)));
    c.currentDesign = designs ? Clamp32(done % designs) : 0;
    c.firstPosition = Clamp32((start + done) % e);
    const int64_t span = int64_t{s->lastMergeRecord} - s->firstMergeRecord + 1;
    // A record serves one label of each design, and the records start again after the last. With 2
    // designs, records 5 to 7 and 9 labels done: 9 / 2 = 4, 4 % 3 = 1, so record 6. 0 means no
    // record.
    c.mergeRecord = Merging(s) && designs && span > 0 ? Clamp32((done / designs) % span + s->firstMergeRecord) : 0;
    c.labelsDone = done;
  }
  return 1;
}

void prnSheetStep(const PRINTSETSTR* s, int32_t sheetsPerPage, int32_t i, PRNSHEETSTEP* st) {
  if (!s || !st) return;
  const int32_t sides = std::max(1, s->endSide - s->firstSide);
  const int32_t sheets = std::max(1, s->sheets);
  int32_t d, c;
  // One side at a time prints all pages of a side before the next; otherwise the sides alternate.
  // With 3 pages and 2 sides, step 4 is page 1 of the second side in the first case and page 2 of
  // the first side in the other.
  if (s->sideFlags & PRN_SIDE_ONE_AT_A_TIME) {
    d = i / sheets;
    c = i % sheets;
  } else {
    d = i % sides;
    c = i / sides;
  }
  d += s->firstSide;
  if (d == 1 && (s->sideFlags & PRN_SIDE_REVERSE_BACK)) c = sheets - 1 - c;
  const int32_t spp = std::max(1, sheetsPerPage);
  const int32_t slot = std::clamp(s->firstSheetSlot, 0, spp - 1);
  st->side = d;
  st->page = c;
  // The first page holds fewer sheets when it begins at a later slot, and later pages shift by as
  // much. With 4 sheets a page and slot 1, page 0 takes sheets 0 to 2 and page 1 sheets 3 to 6.
  st->firstSheet = c == 0 ? 0 : Clamp32(int64_t{c} * spp - slot);
  st->endSheet = c == 0 ? spp - slot : Clamp32(int64_t{st->firstSheet} + spp);
  // Devices take the steps in turn: with 3 devices, index 1 prints steps 1, 4 and 7. An index
  // outside the count skips every step. Since skipOutput turns sharing off, prnPrintSheetsBySide
  // restores it before each step.
  const bool share = !s->skipOutput && s->deviceShareCount > 0;
  st->skip = share && (s->deviceShareIndex >= s->deviceShareCount || i % s->deviceShareCount != s->deviceShareIndex)
                 ? 1
                 : 0;
}

int32_t prnSheetSteps(const PRINTSETSTR* s, int32_t sheetsPerPage, PRNSHEETSTEP* steps, int32_t max) {
  if (!s) return 0;
  const int64_t count = int64_t{std::max(0, s->endSide - s->firstSide)} * std::max(0, s->sheets);
  if (count == 0) return 0;
  // Too small a table gets nothing written, not a part of the steps.
  if (count > max || !steps) return -1;
  for (int32_t i = 0; i < count; ++i) prnSheetStep(s, sheetsPerPage, i, &steps[i]);
  return static_cast<int32_t>(count);
}

// The copy count all groups share, 1 without groups, or -1 when they differ: a leading page beside
// 5 whole ones gives -1.
int32_t prnIdenticalCopies(const PRINTSETSTR* s) {
  if (!s || !(s->leadingPartial || s->wholeSheets || s->trailingPartial)) return 1;
  int32_t copies = 0;
  auto take = [&](int32_t n) {
    if (copies == 0) copies = n;
    else if (copies != n) copies = -1;
  };
  if (s->leadingPartial) take(1);
  if (s->wholeSheets) take(s->wholeSheets);
  if (s->trailingPartial) take(1);
  return copies;
}

// Writes up to three groups, so the caller's array needs room for three. Each names the sheets of
// one page and its copies; the first whole page stands for all of them.
int32_t prnIdenticalGroups(const PRINTSETSTR* s, int32_t sheetsPerPage, int32_t side, PRNSHEETGROUP* groups) {
  if (!s || !groups) return 0;
  const int32_t spp = std::max(1, sheetsPerPage);
  const int32_t slot = std::clamp(s->firstSheetSlot, 0, spp - 1);
  PRNSHEETGROUP g[3];
  int32_t n = 0;
  int32_t next = 0;
  if (s->leadingPartial) {
    g[n++] = PRNSHEETGROUP{0, spp - slot, 1};
    next = spp - slot;
  }
  if (s->wholeSheets > 0) g[n++] = PRNSHEETGROUP{next, next + spp, s->wholeSheets};
  if (s->trailingPartial) {
    if (s->sheets < 2) {
      g[n++] = PRNSHEETGROUP{0, spp - slot, 1};
    } else {
      // The last page's sheets, past all the whole pages: with 4 sheets a page, slot 1 and 5
      // pages, it begins at 4 * 4 - 1 = 15.
      const int32_t first = Clamp32(int64_t{spp} * (s->sheets - 1) - slot);
      g[n++] = PRNSHEETGROUP{first, first + spp, 1};
    }
  }
  const bool reverse = side == 1 && (s->sideFlags & PRN_SIDE_REVERSE_BACK);
  for (int32_t i = 0; i < n; ++i) groups[i] = reverse ? g[n - 1 - i] : g[i];
  return n;
}
