// Attributes of a stock named by reference, for the block questions of the
// label geometry (print engine of a block's stock and the like).
#include "doc/services.h"
#include "printing/docservices.h"
#include "gxmemman/pool.h"
#include "gxmemman/strings.h"
#include "stocks/stocks.h"

GXCHAR* prn::StockRefAttribute(LAYOUTSETSTR* set, const GXCHAR* reference, const GXCHAR* name, const GXCHAR* def) {
  if (!reference || !reference[0] || !name) return nullptr;
  LABELSTOCKFILESTR* file = nullptr;
  LABELSTOCKLOCSTR* loc = stkResolveRef(set, &file, reference);
  if (!loc) return nullptr;
  LABELSTOCKSTR record{};
  GXCHAR* out = nullptr;
  if (stkLoadStock(set, file, loc, &record)) {
    const GXCHAR* value = stkGetAttribute(&record, name, def);
    out = value ? gxCloneString(nullptr, value) : nullptr;
    stkFreeStock(&record);
  }
  stkReleaseLoc(loc);
  return out;
}
