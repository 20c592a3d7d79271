// Fuzz target: disc-printer setup databases. Every record read is written
// out again and must read back the same.
#include <cstdlib>

#include "fuzztarget.h"
#include "prsetupdb.h"

// Parses the input into one store, serialises that store's records and parses the result into a
// second, then compares the two by index, so count and order must survive too.
KV_FUZZ_TARGET(setupdb) {
  if (size > (4u << 20)) return 0;
  flashcd::prSetupStore store;
  uint16_t minor = 0, major = 0;
  // The result is not checked: whatever records the store holds afterwards are tested, and an
  // empty set must also serialise to something that parses.
  store.Parse(data, size, &minor, &major);
  std::vector<const flashcd::PRSETUPSTR*> all;
  for (const flashcd::PRSETUPSTR& r : store.records) all.push_back(&r);
  const std::string again = flashcd::prSetupStore::Serialise(all);
  flashcd::prSetupStore back;
  if (back.Parse(reinterpret_cast<const uint8_t*>(again.data()), again.size()) != flashcd::PR_OK) std::abort();
  if (back.records.size() != store.records.size()) std::abort();
  // The counts are equal here, so i is valid in both stores.
  for (size_t i = 0; i < back.records.size(); ++i)
    if (back.records[i].devMode != store.records[i].devMode ||
        back.records[i].setupName != store.records[i].setupName ||
        back.records[i].paperName != store.records[i].paperName)
      std::abort();
  return 0;
}
