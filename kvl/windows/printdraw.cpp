// The print pass's design drawer: each label of a printed sheet is drawn
// through the adaptive designs' drawing (stock artwork, centre hole, the
// side's background, the objects in their three layer passes, all clipped
// to the label), so a printed or exported sheet shows what the designer and
// the render tool show. Printing and the designs may not see each other;
// the document windows, above both, join them here.
#include "windows/printdraw.h"

#include <algorithm>
#include <vector>

#include "designs/drawing.h"
#include "doc/services.h"
#include "doc/document.h"
#include "doc/layoutset.h"
#include "doc/view.h"
#include "layout/doclayout.h"
#include "printing/calibration.h"
#include "printing/output.h"
#include "printing/printjob.h"
#include "printing/progress.h"
#include "printing/sheetprint.h"
#include "stocks/layoutgeom.h"
#include "gxwin/gxwin.h"
#include "printing/printing.h"
#include "text/charfmt.h"
#include "text/layout.h"
#include "windows/docrec.h"

namespace win {

namespace {

// The design drawing's progress, within the label's share of the bar.
void LabelProgress(int32_t value, int32_t total, void* data) {
  prnDesignProgress(value, total, static_cast<const PRNPROGRESSRANGE*>(data));
}

}  // namespace

int32_t DrawPrintedDesign(PRINTJOBSTR* job, HDC dc, int32_t block, int32_t position, int32_t design, int32_t side) {
  // A PDF export has no page context: each design gets a bitmap of its own.
  const bool pdf = job && prnOutputKind(&job->settings) == PRN_OUT_PDF;
  if (!job || (!dc && !pdf) || !job->document || !job->layoutSet) return 0;
  LAYOUTSETSTR* set = job->layoutSet;
  const int32_t layout = job->settings.layoutIndex;
  if (layout < 0 || layout >= set->layoutCount || layout >= LAYOUTSET_MAX_LAYOUTS || !set->blocks[layout] ||
      block < 0 || block >= LAYOUT_MAX_BLOCKS)
    return 0;
  BLOCKSTR& rec = set->blocks[layout][block];
  int32_t first = 0;
  const int32_t designs = prnBlockDesignCount(&job->settings, block, rec.designCount, &first);
  if (designs <= 0 || design < first || design - first >= designs) return 1;
  // The design drawing steps through the block's designs and label
  // positions itself; start it where the sheet loop stands.
  rec.printDesign = design - first;
  rec.printLabel = position;
  RECT outer{};
  if (!stkJobLabelRect(job, block, position, side ? 2 : 1, 0x2, &outer, nullptr)) return 1;
  const int64_t key = (int64_t{block} * 2 + (side ? 1 : 0)) * (int64_t{1} << 32) + static_cast<uint32_t>(design);
  if (pdf && prnPdfPlaceKnownDesign(job, key, &outer)) {
    rec.printDesign = (rec.printDesign + 1) % designs;
    return 1;
  }
  HDC target = prnBeginPdfDesign(job, dc, &outer);
  if (!target) return 0;
  VIEWSTR view{};
  view.document = job->document;
  view.zoom = 1200;
  view.layout = layout;
  view.block = block;
  view.design = design;
  view.currentPage = -1;
  MFDESIGNSTR* adaptive = set->designs[layout] ? set->designs[layout][block] : nullptr;
  // The printer calibration's scale spreads the labels: this one is drawn
  // moved to its corrected corner, its size kept.
  RECT label{};
  stkJobLabelRect(job, block, position, side ? 2 : 1, 0, &label, nullptr);
  RECT calibrated = label;
  const bool moved = target == dc && prnCalibrateLabelRect(job, &calibrated);
  const int32_t dx = calibrated.left - label.left, dy = calibrated.top - label.top;
  if (moved) gxOffsetWindowOrg(target, -dx, -dy, nullptr);
  const int32_t landscape = job->options.portrait ? 0 : 1;
  mfDrawDesignForPrint(job, target, &view, set, adaptive, layout, block, landscape, side, designs, first,
                       job->settings.printBackgrounds, job->labelProgress ? LabelProgress : nullptr,
                       const_cast<PRNPROGRESSRANGE*>(job->labelProgress));
  if (moved) gxOffsetWindowOrg(target, dx, dy, nullptr);
  txtReleaseDCFonts(target);
  if (target != dc) {
    prnEndPdfDesign(job, target);
    if (job->failed) return 0;
    prnPdfKeepDesign(job, key);
  }
  return 1;
}

void ResetViews(HDC measuring) {
  gxSetIdleProc(winIdleProc, 0);
  std::vector<DOCUMENTSTR*> done;
  for (VIEWSTR* v = winFirstView(); v; v = v->next) {
    DOCUMENTSTR* d = v->document;
    if (!d || (d->state & DOCS_OWN_IC) || std::find(done.begin(), done.end(), d) != done.end()) continue;
    done.push_back(d);
    d->infoContext = measuring;
    layLayOutDocument(d, v, LAY_BOARD);
  }
}

void InstallPrintDrawer() {
  prnSetDesignDrawer(DrawPrintedDesign);
  prnSetViewsReset(ResetViews);
}

}  // namespace win
