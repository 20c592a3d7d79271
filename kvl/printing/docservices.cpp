/*
 * Connects document code to the printing subsystem by storing function pointers in the shared
 * docServices table. The installer has to run before document code calls through these entries.
 */
#include "printing/docservices.h"

#include "printing/calibration.h"
#include "printing/measuring.h"
#include "printing/progress.h"
#include "printing/printing.h"

void prnInstallDocServices() {
  docServices.measuringContext = prn::MeasuringContext;
  docServices.installedFonts = prn::InstalledFonts;
  docServices.labelOrderTable = prn::LabelOrderTable;
  docServices.jobLayoutSet = prn::JobLayoutSet;
  docServices.stockRefAttribute = prn::StockRefAttribute;
  docServices.sheetOrientation = prnSheetOrientation;
  docServices.progressState = prnProgressWindowState;
  docServices.releaseEngineCache = prnReleaseEngineCache;
  // The table's signature carries a window, which is dropped here, and no title, so a fixed one is
  // supplied.
  docServices.printTestSheet = [](HWND, const SHEETLAYOUTSTR* sheet, const LABELPARTSTR* items, int32_t stride) {
    return prnPrintTestSheet(sheet, items, stride, u"Test Sheet");
  };
}
