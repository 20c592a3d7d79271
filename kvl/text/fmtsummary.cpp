// Format summaries over a run of paragraphs (see fmtsummary.h).
#include "text/fmtsummary.h"

#include <vector>

#include "doc/document.h"
#include "doc/fmtservices.h"
#include "text/charsel.h"
#include "text/parasel.h"

namespace {

const PARAFMTSTR* Format(const DOCUMENTSTR* d, int32_t n) {
  return d && d->paraFormats.entries && n >= 0 && n < d->paraFormats.count ? &d->paraFormats.entries[n] : nullptr;
}

// The paragraphs from start's to end's, both included; an end that is not
// reached from the start ends the run at the chain's last paragraph.
std::vector<PARAGRAPHSTR*> Run(const TEXTPOSSTR* start, const TEXTPOSSTR* end) {
  std::vector<PARAGRAPHSTR*> out;
  if (!start) return out;
  const PARAGRAPHSTR* last = end ? end->paragraph : nullptr;
  for (PARAGRAPHSTR* p = start->paragraph; p; p = p->next) {
    out.push_back(p);
    if (p == last) break;
  }
  return out;
}

}  // namespace

int32_t txtGatherParaFormats(DOCUMENTSTR* d, const TEXTPOSSTR* start, const TEXTPOSSTR* end, PARAFMTSTR* summary,
                             int32_t flags) {
  if (!d || !summary) return 0;
  PARAFMTSTR s{};
  bool first = true;
  for (const PARAGRAPHSTR* p : Run(start, end)) {
    const PARAFMTSTR* f = Format(d, p->paraFormat);
    if (!f) continue;
    if (first) {
      s = *f;
      s.mixed = 0;
      first = false;
      continue;
    }
    const uint16_t align = s.flags & PF_ALIGN_BITS;
    txtMergeParaFormat(f, &s);
    if (flags & TXT_GATHER_ALIGN_FIRST) {
      s.mixed = static_cast<uint8_t>(s.mixed & ~PFM_ALIGN);
      s.flags = static_cast<uint16_t>((s.flags & ~PF_ALIGN_BITS) | align);
    }
  }
  if (first) return 0;
  *summary = s;
  return 1;
}

int32_t txtGatherCharFormats(DOCUMENTSTR* d, const TEXTPOSSTR* start, const TEXTPOSSTR* end, CHARFMTSTR* summary) {
  if (!d || !summary || !start || !start->paragraph) return 0;
  return txtCollectRangeCharFormats(d, start, end, summary, 1, 0);
}

int32_t txtApplyFormatSummary(DOCUMENTSTR* d, const TEXTPOSSTR* start, const TEXTPOSSTR* end,
                              const PARAFMTSTR* summary, const DLGPARASTATE* state) {
  if (!d || !summary) return 0;
  const std::vector<PARAGRAPHSTR*> run = Run(start, end);
  // Every new index is made before any paragraph takes one, so that a
  // failure leaves the run as it was.
  std::vector<uint16_t> made(run.size());
  int32_t from = -1, hint = -1;
  for (size_t i = 0; i < run.size(); ++i) {
    const int32_t own = run[i]->paraFormat;
    if (!Format(d, own)) {
      // A paragraph without a format of the table keeps what it has.
      made[i] = static_cast<uint16_t>(own);
      continue;
    }
    const int32_t index = own == from ? hint : txtApplyParaChange(d, summary, own, hint, state);
    if (index < 0 || index > 0xFFFF) return 0;
    from = own;
    hint = index;
    made[i] = static_cast<uint16_t>(index);
  }
  for (size_t i = 0; i < run.size(); ++i) run[i]->paraFormat = made[i];
  if (!run.empty()) d->modified = 1;
  return 1;
}
