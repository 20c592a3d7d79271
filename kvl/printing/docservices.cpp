#include "printing/docservices.h"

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
}
