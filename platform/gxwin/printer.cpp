// The process's current printer. This build has no printer back end, so the
// system's default printer is not known: the current printer is the name a
// caller made current, or empty for the system default.
#include <mutex>
#include <string>

#include "internal.h"
#include "kvos/utf.h"

namespace {
std::mutex g_mutex;
std::u16string g_current;
}  // namespace

int32_t gxGetCurrentPrinter(char16_t* buffer, int32_t size) {
  std::lock_guard<std::mutex> lock(g_mutex);
  return gxw::CopyOut(g_current, buffer, size);
}

BOOL gxSetCurrentPrinter(const char16_t* name) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_current = name ? name : u"";
  gxw::TraceLine(g_current.empty() ? std::string("printer: the system default")
                                   : "printer: " + kvos::ToUtf8(g_current));
  return 1;
}
