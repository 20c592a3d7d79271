// Fuzz target: a settings file parsed from text and written back; the
// written form must read back to itself.
#include <cstdlib>
#include <string>

#include "fuzztarget.h"
#include "gxwin/gxwin.h"

KV_FUZZ_TARGET(settings) {
  if (size > (1u << 20)) return 0;
  std::string once;
  if (!gxCfgParseText(reinterpret_cast<const char*>(data), static_cast<uint32_t>(size), &once)) return 0;
  std::string twice;
  if (!gxCfgParseText(once.data(), static_cast<uint32_t>(once.size()), &twice)) return 0;
  if (once != twice) std::abort();  // what the store writes does not read back the same
  return 0;
}
