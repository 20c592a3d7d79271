// Fuzz target: a registry hive file parsed from text and written back;
// the written form must read back to itself.
#include <cstdlib>
#include <string>

#include "fuzztarget.h"
#include "win32/registry.h"

KV_FUZZ_TARGET(registry) {
  if (size > (1u << 20)) return 0;
  std::string once;
  if (RegParseHiveText(reinterpret_cast<const char*>(data), size, &once) != ERROR_SUCCESS) return 0;
  std::string twice;
  if (RegParseHiveText(once.data(), once.size(), &twice) != ERROR_SUCCESS) return 0;
  if (once != twice) std::abort();  // what the store writes does not read back the same
  return 0;
}
