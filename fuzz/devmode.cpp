// Fuzz target: a printer's device-settings record from outside (as a
// print-data block carries it), made the settings of a printer named by
// URI. A record that is taken must read back as one that is taken again
// unchanged.
#include <cstdlib>
#include <vector>

#include "fuzztarget.h"
#include "gxwin/print.h"

KV_FUZZ_TARGET(devmode) {
  if (size > (1u << 17)) return 0;
  // A printer nothing answers: its settings are kept without asking it.
  setenv("KV_IPP_PRINTERS", "Fuzz=ipp://127.0.0.1:1/ipp/print", 1);
  if (gxSetPrinterDevMode(u"Fuzz", data, static_cast<int32_t>(size))) {
    const int32_t n = gxGetPrinterDevMode(u"Fuzz", nullptr, 0);
    if (n < 90 || n > 65535) std::abort();  // not a record of the layout
    std::vector<uint8_t> kept(static_cast<size_t>(n));
    if (gxGetPrinterDevMode(u"Fuzz", kept.data(), n) != n) std::abort();
    if (!gxSetPrinterDevMode(u"Fuzz", kept.data(), n)) std::abort();  // our own record refused
    std::vector<uint8_t> again(static_cast<size_t>(n));
    if (gxGetPrinterDevMode(u"Fuzz", again.data(), n) != n || again != kept) std::abort();
  }
  unsetenv("KV_IPP_PRINTERS");
  return 0;
}
