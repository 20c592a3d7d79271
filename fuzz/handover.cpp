// Fuzz target: a hand-over message from a second start, as the running
// designer reads it from its channel. A message that reads must be exactly
// what the sending side writes for its items.
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzztarget.h"
#include "gxwin/gxtest.h"

KV_FUZZ_TARGET(handover) {
  std::vector<std::u16string> items;
  size_t used = 0;
  if (!gxHandOverDecode(data, size, &items, &used)) return 0;
  if (used > size) std::abort();
  const std::string again = gxHandOverEncode(items);
  if (again.size() != used || again.compare(0, used, reinterpret_cast<const char*>(data), used) != 0) std::abort();
  return 0;
}
