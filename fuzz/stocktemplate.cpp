// Fuzz target: a user template file (one stock behind a document head, as
// the custom stock editor and the stock wizard write it) opened through its
// "$" reference, its stock loaded and laid out, and the layout put through
// the editor's sheet, size and spacing checks.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzztarget.h"
#include "kvos/utf.h"
#include "stocks/customstock.h"
#include "stocks/layoutgeom.h"
#include "stocks/stocks.h"

KV_FUZZ_TARGET(stocktemplate) {
  if (size > (1u << 20)) return 0;
  const char* base = std::getenv("TMPDIR");
  std::string path = std::string(base && *base ? base : "/tmp") + "/kvfuzz-template-XXXXXX";
  char* name = path.data();
  const int fd = mkstemp(name);
  if (fd < 0) return 0;
  const bool written = write(fd, data, size) == static_cast<ssize_t>(size);
  close(fd);
  if (written) {
    char16_t ref[300] = {0};
    stkFormatPathRef(ref, 300, kvos::ToUtf16(name).c_str());
    LABELSTOCKFILESTR* file = nullptr;
    LABELSTOCKLOCSTR* loc = stkResolveRef(nullptr, &file, ref);
    LABELSTOCKSTR stock{};
    if (loc && stkLoadStock(nullptr, file, loc, &stock)) {
      SHEETLAYOUTSTR sheet{};
      LABELPARTSTR items[STK_MAX_ITEMS] = {};
      if (stkBuildSheetLayout(nullptr, &stock, &sheet, items)) {
        CUSTOMCHECKSTR check{};
        check.sheet = &sheet;
        check.items = items;
        check.stride = static_cast<int32_t>(sizeof(LABELPARTSTR));
        check.checkSheet = check.checkSizes = check.checkSpacing = 1;
        stkCheckCustomSheet(&check);
        for (int32_t p = 0; p < static_cast<int32_t>(sheet.blocks) && p < static_cast<int32_t>(STK_MAX_ITEMS); ++p) {
          stkChainLength(&sheet, items, p, check.stride);
          stkLabelGridIndex(&sheet, items, p, check.stride, 3);
        }
        stkTurnSheet(&sheet, items, check.stride);
        stkFreeSheetLayout(&sheet);
      }
      stkFreeStock(&stock);
    }
    if (loc) stkReleaseLoc(loc);
  }
  std::remove(name);
  return 0;
}
