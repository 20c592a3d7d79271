// Fuzz target: a resource file (.gxr) as the resource compiler reads it,
// dialog templates included: it is compiled whole or refused with a
// message, never trusted in part.
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzztarget.h"
#include "gxrescomp.h"

KV_FUZZ_TARGET(gxres) {
  if (size > (1u << 18)) return 0;
  const std::vector<gxres::Source> sources{{"fuzz.gxr", std::string(reinterpret_cast<const char*>(data), size)}};
  std::string cpp, error;
  const bool ok = gxres::Compile(sources, "fuzz", &cpp, &error);
  if (ok && !error.empty()) std::abort();  // a compiled table with a message
  if (!ok && error.rfind("fuzz.gxr:", 0) != 0) std::abort();  // a refusal that names no line
  if (ok && cpp.find("const GXRESTABLE gxres_fuzz") == std::string::npos) std::abort();
  return 0;
}
