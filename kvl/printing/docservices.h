// The printing subsystem's side of the seams in doc/services.h: the
// functions behind them (callers below use the names doc/services.h
// declares) and the installer that puts them into the table.
#pragma once

#include <cstdint>

#include "doc/services.h"

namespace prn {
HDC MeasuringContext();
const DOCFONTSTR* InstalledFonts(int32_t* count);
const int32_t* LabelOrderTable(PRINTJOBSTR* job, LABELSTOCKSTR** record, int32_t* appearance,
                               LABELSTOCKFILESTR** file);
LAYOUTSETSTR* JobLayoutSet(PRINTJOBSTR* job, int32_t* layout);
GXCHAR* StockRefAttribute(LAYOUTSETSTR* set, const GXCHAR* reference, const GXCHAR* name, const GXCHAR* def);
}  // namespace prn

// Fills the printing entries of docServices.
void prnInstallDocServices();
