// Fuzz target: field elements in paragraph text as the line breaker meets
// them. The input is a mark byte for the document's field switches, an
// outline level, eight bytes of a label position, the counter "A" (four
// little-endian 64-bit values: current, start, step, high limit, then a
// 16-unit "#" pattern), and then the units (little-endian) of two
// paragraphs split at the first unit 0xFFFF. The text is laid out from the
// top and again resumed at its second paragraph; the counters are advanced
// and rewound.
#include <cstring>
#include <string>

#include "data/counters.h"
#include "data/fields.h"
#include "doc/document.h"
#include "doc/textstore.h"
#include "fuzztarget.h"
#include "gxmemman/pool.h"
#include "text/layout.h"
#include "text/layoutfixture.h"

namespace {

int64_t I64(const uint8_t* p) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
  return static_cast<int64_t>(v);
}

bool SetText(DOCUMENTSTR* d, PARAGRAPHSTR* p, const uint8_t* units, size_t count) {
  auto* text = static_cast<GXCHAR*>(vpAlloc(d->pools[0], static_cast<uint32_t>((count + 1) * sizeof(GXCHAR))));
  if (!text) return false;
  for (size_t i = 0; i < count; ++i) text[i] = static_cast<GXCHAR>(units[2 * i] | (units[2 * i + 1] << 8));
  text[count] = 0;
  p->text = text;
  p->length = static_cast<uint16_t>(count);
  p->runCount = 0;
  p->flags |= PF_REBREAK | PF_NUMBER_FIELD;
  return true;
}

}  // namespace

KV_FUZZ_TARGET(fields) {
  constexpr size_t kHead = 2 + 8 + 32 + 32;
  if (size < kHead || size > 40000) return 0;
  const uint8_t marks = data[0];
  const int level = data[1] & 0x0F;
  std::string error;
  TXTFIXTURE* fx = txtFixtureLoad("pages 2400 2400 100\nsection s 1 0 restart\npara outline=" + std::to_string(level) +
                                      " : x\npara section=s : y\n",
                                  &error);
  if (!fx) return 0;
  DOCUMENTSTR* d = txtFixtureDocument(fx);
  TEXTSTORESTR* store = txtFixtureStore(fx);
  d->fieldMarks = static_cast<uint16_t>((marks & 0x8F) << 4 | (marks & 0x01));
  d->untitledNumber = marks;
  const int64_t position = I64(data + 2);
  if (mrgFindOrAddCounter(d, u"A", 1) == 0) {
    COUNTERSTR& c = d->counters[0];
    c.current = c.working = I64(data + 10);
    c.start = I64(data + 18);
    c.step = I64(data + 26);
    c.limit = I64(data + 34);
    for (int i = 0; i < 16; ++i) c.format[i] = static_cast<GXCHAR>(data[42 + 2 * i] | (data[43 + 2 * i] << 8));
    c.format[16] = 0;
    c.flags = marks & 3;
  }
  const uint8_t* units = data + kHead;
  const size_t count = (size - kHead) / 2;
  size_t split = count;
  for (size_t i = 0; i < count; ++i)
    if (units[2 * i] == 0xFF && units[2 * i + 1] == 0xFF) {
      split = i;
      break;
    }
  PARAGRAPHSTR* first = store->first;
  PARAGRAPHSTR* second = first ? first->next : nullptr;
  if (first && second && second->next && SetText(d, first, units, split) &&
      SetText(d, second, units + 2 * (split < count ? split + 1 : count), split < count ? count - split - 1 : 0)) {
    txtFormatStoreFully(store, nullptr, 0);
    TEXTPOSSTR at{};
    at.paragraph = second;
    at.sequence = second->sequence;
    if (second->runCount > 0 && txtInvalidateFrom(store, &at, 1)) txtFormatStore(store, nullptr);
    COUNTERLISTSTR list = mrgDocumentCounterList(d);
    mrgAdvanceCounters(&list, position);
    mrgRewindCounters(&list);
    mrgSetDocumentCounterList(d, list);
    txtFormatStoreFully(store, nullptr, 0);
  }
  txtDequeueDocument(d);
  txtFixtureFree(fx);
  return 0;
}
