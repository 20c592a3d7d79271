// Fuzz target: the print attributes a stock carries, read by the print
// code: the export-image settings ("PrintExportImage", XML with lengths),
// the custom print parameters' short forms ("CustomPrintParams") and
// lengths alone. The input is the attribute's text in UTF-8.
#include <cstdlib>
#include <string>

#include "fuzztarget.h"
#include "kvos/utf.h"
#include "printing/printjob.h"

KV_FUZZ_TARGET(printattr) {
  if (size > (1u << 16)) return 0;
  const std::u16string text = kvos::ToUtf16(std::string(reinterpret_cast<const char*>(data), size));
  int32_t type = 0;
  RECT r{};
  SIZE s{0, 0};
  if (prnParseExportImageXml(text.c_str(), &type, &r, &s)) {
    // Usable settings always describe a real rectangle and image.
    if (r.right <= r.left || r.bottom <= r.top || s.cx <= 0 || s.cy <= 0 || (type != 8 && type != 15)) std::abort();
  }
  const std::u16string dbx = prnCustomParamsContent(nullptr, text.c_str());
  // A short form is cut to its buffer; the plain word keeps its text.
  if (dbx.size() > 511) std::abort();
  if (prnLengthToUnits(text.c_str(), 1200) < 0) std::abort();
  return 0;
}
