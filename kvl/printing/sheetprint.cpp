// Sheet printing: the sheet loops and the rendering of one sheet.
#include "printing/sheetprint.h"
#include "printing/preview.h"

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <vector>

#include "canvas/objects.h"
#include "canvas/objtypes.h"
#include "canvas/paint.h"
#include "canvas/picturecreate.h"
#include "data/counters.h"
#include "data/merge.h"
#include "doc/document.h"
#include "doc/layoutset.h"
#include "doc/services.h"
#include "doc/view.h"
#include "gxmemman/fileops.h"
#include "gxmemman/path.h"
#include "gxwin/gdiclip.h"
#include "gxwin/gxres.h"
#include "gxwin/gxwin.h"
#include "gxwin/print.h"
#include "kvos/utf.h"
#include "printing/calibration.h"
#include "printing/output.h"
#include "printing/progress.h"
#include "stocks/artclip.h"
#include "stocks/board.h"
#include "stocks/layoutgeom.h"
#include "text/charfmt.h"
#include "text/layout.h"

namespace {

PRNDESIGNDRAWER g_drawer = prnDrawStoredDesign;

int32_t Layout(PRINTJOBSTR* job) { return job->settings.layoutIndex; }

}  // namespace

PRNDESIGNDRAWER prnSetDesignDrawer(PRNDESIGNDRAWER drawer) {
  const PRNDESIGNDRAWER before = g_drawer;
  g_drawer = drawer ? drawer : prnDrawStoredDesign;
  return before;
}

int32_t prnDrawStoredDesign(PRINTJOBSTR* job, HDC dc, int32_t block, int32_t position, int32_t design,
                            int32_t side) {
  // A PDF export has no page context: each design gets a bitmap of its own.
  const bool pdf = job && prnOutputKind(&job->settings) == PRN_OUT_PDF;
  if (!job || (!dc && !pdf) || !job->document || !job->layoutSet) return 0;
  DOCUMENTSTR* d = job->document;
  LAYOUTSETSTR* set = job->layoutSet;
  const int32_t layout = Layout(job);
  const int32_t page = stkDesignPageIndex(set, block, design, side ? 6 : 5, layout);
  // A design without stored objects draws nothing; a PDF export still
  // places its (blank) image, one per design.
  const bool empty = page < 0 || page >= d->pageCount || !d->pages || !d->pages[page].firstObject;
  if (empty && !pdf) return 1;
  RECT onSheet, onPage;
  int32_t angle = 0, unused = 0;
  if (!stkJobLabelRect(job, block, position, side ? 2 : 1, 0, &onSheet, &angle) ||
      !stkLabelRect(set, block, design, side ? 6 : 5, 0, &onPage, &unused, layout))
    return 1;
  RECT bleed{};
  stkJobLabelRect(job, block, position, side ? 2 : 1, 0x2, &bleed, nullptr);
  prnCalibrateLabelRect(job, &onSheet);
  prnCalibrateLabelRect(job, &bleed);
  SIZE holeExtent{0, 0}, labelSize{0, 0};
  stkBlockExtent(set, block, &holeExtent, 0x4 | 0x8, layout);
  stkBlockExtent(set, block, &labelSize, 0x1 | 0x4 | 0x8, layout);
  int32_t hole = 0, holeBleed = 0;
  stkBlockCentreHole(set, block, layout, &hole, &holeBleed);
  POINT shape[512];
  LABELARTREFSTR* art = stkBlockArtRef(set, block, layout);
  const int32_t corners = art ? stkArtClipPolygon(art, shape, &bleed, labelSize, angle) : 0;
  const int64_t key = (int64_t{block} * 2 + (side ? 1 : 0)) * (int64_t{1} << 32) + static_cast<uint32_t>(design);
  if (pdf && prnPdfPlaceKnownDesign(job, key, &bleed)) return 1;
  HDC target = prnBeginPdfDesign(job, dc, &bleed);
  if (!target) return 0;
  gxSaveDC(target);
  if (corners >= 3) gxIntersectClipPolygon(target, shape, corners);
  else if (stkBlockFlags(set, block, layout) & 0x2000) gxIntersectClipEllipse(target, &bleed);
  else gxIntersectClipRect(target, bleed.left, bleed.top, bleed.right, bleed.bottom);
  stkClipCentreHole(target, &onSheet, holeExtent, hole, holeBleed, 1, 1, angle, 1);
  const int32_t ox = (angle == 0 || angle == 270) ? onSheet.left : onSheet.right;
  const int32_t oy = (angle == 0 || angle == 90) ? onSheet.top : onSheet.bottom;
  gxOffsetWindowOrg(target, onPage.left - ox, onPage.top - oy, nullptr);
  if (angle) gxRotateDC(target, angle * 100, onPage.left, onPage.top, nullptr);
  VIEWSTR view{};
  view.document = d;
  view.zoom = 1200;
  view.layout = layout;
  view.block = block;
  view.design = design;
  view.currentPage = -1;
  std::vector<OBJECTSTR*> order;
  for (OBJECTSTR* o = empty ? nullptr : d->pages[page].firstObject; o && order.size() < 100000; o = o->next)
    if (o->layout == layout && o->block == block && o->design == design) order.push_back(o);
  int32_t result = PAINT_DONE;
  const DRAWFLAGS passes[3] = {DF_PRINT | DF_SECOND_LAYER, DF_PRINT, DF_PRINT | DF_SECOND_LAYER | DF_UPPER_LAYER};
  for (DRAWFLAGS pass : passes)
    for (auto it = order.rbegin(); it != order.rend() && result == PAINT_DONE; ++it)
      result = viewDrawObject(d, &view, *it, page, target, pass, -1, nullptr);
  gxRestoreDC(target, -1);
  txtReleaseDCFonts(target);
  if (target != dc) {
    prnEndPdfDesign(job, target);
    if (job->failed) return 0;
    prnPdfKeepDesign(job, key);
  }
  return result == PAINT_FAILED ? 0 : 1;
}

int32_t prnGoToMergeRecord(PRINTJOBSTR* job, int32_t n) {
  auto* source = job ? static_cast<MERGESRCSTR*>(job->mergeSource) : nullptr;
  if (!source || n < 1) return 0;
  // Each move reads a record: going on from where the source stands keeps
  // a run through many records linear instead of starting over each time.
  if (job->mergeAt < 1 || n < job->mergeAt) {
    job->mergeAt = 0;
    if (!mrgFirstRecord(source, -1)) return 0;
    job->mergeAt = 1;
  }
  for (; job->mergeAt < n; ++job->mergeAt) {
    if (!mrgNextRecord(source)) {
      job->mergeAt = 0;
      return 0;
    }
  }
  return 1;
}

int32_t prnHoldPreviewCounters(PRINTJOBSTR* job) {
  if (!job) return 0;
  if (job->previewCountersHeld) return 1;
  DOCUMENTSTR* d = job->document;
  job->previewCounters = COUNTERLISTSTR{};
  if (!d || d->counterCount <= 0 || !d->counters) return 1;
  const COUNTERLISTSTR list = mrgDocumentCounterList(d);
  if (!mrgCopyCounters(d, &list, &job->previewCounters)) return 0;
  job->previewCountersHeld = 1;
  return 1;
}

int32_t prnReturnPreviewCounters(PRINTJOBSTR* job) {
  if (!job || !job->previewCountersHeld) return 0;
  job->previewCountersHeld = 0;
  DOCUMENTSTR* d = job->document;
  COUNTERLISTSTR& held = job->previewCounters;
  if (d && d->counters && held.counters) {
    // A counter a page's text added meanwhile stays as it was made.
    COUNTERLISTSTR list = mrgDocumentCounterList(d);
    const int32_t n = std::min(list.count, held.count);
    std::copy_n(held.counters, n, list.counters);
    list.highest = held.highest;
    mrgSetDocumentCounterList(d, list);
  }
  mrgFreeCounters(&held);
  return 1;
}

void prnAdvanceDocumentCounters(PRINTJOBSTR* job, int64_t position) {
  DOCUMENTSTR* d = job ? job->document : nullptr;
  if (!d || d->counterCount <= 0 || !d->counters) return;
  COUNTERLISTSTR list = mrgDocumentCounterList(d);
  mrgAdvanceCounters(&list, position);
  mrgSetDocumentCounterList(d, list);
}

int32_t prnLayOutMergeLabel(PRINTJOBSTR* job, int32_t block, int32_t design, int32_t side, int32_t record) {
  if (!job || !job->document || !job->layoutSet) return 0;
  DOCUMENTSTR* d = job->document;
  const int32_t layout = Layout(job);
  d->printing = 1;
  d->mergeRecord = record;
  const int32_t page = stkDesignPageIndex(job->layoutSet, block, design, side ? 6 : 5, layout);
  if (page < 0 || page >= d->pageCount || !d->pages) return 1;
  // Text wraps round obstacles: while one that changes could move its
  // outline, no text counts as alike.
  bool wrapMoves = false;
  int32_t guard = 0;
  for (OBJECTSTR* o = d->pages[page].firstObject; o && guard < 100000 && !wrapMoves; o = o->next, ++guard)
    if (o->layout == layout && o->block == block && o->design == design && (o->flags & OF_WRAP_MASK) &&
        !mfObjectOutlineAlikeOnLabels(d, o))
      wrapMoves = true;
  int32_t ok = 1;
  guard = 0;
  for (OBJECTSTR* o = d->pages[page].firstObject; o && guard < 100000; o = o->next, ++guard) {
    if (o->layout != layout || o->block != block || o->design != design) continue;
    // An object alike on every label keeps the layout an earlier label of
    // this job gave it.
    const bool alike = mfObjectDrawsAlikeOnLabels(d, o, wrapMoves ? 1 : 0) != 0;
    if (alike) {
      if (std::find(job->laidOutAlike.begin(), job->laidOutAlike.end(), o) != job->laidOutAlike.end()) continue;
      job->laidOutAlike.push_back(o);
    }
    if (o->type == OBJ_TEXTFRAME) {
      TEXTSTORESTR* store = static_cast<TEXTFRAMESTR*>(o)->store;
      if (!store || store == d->mainText || static_cast<TEXTFRAMESTR*>(o)->width == 0) continue;
      if (!txtFormatStoreFully(store, nullptr, 1)) ok = 0;
      txtAlignAllLines(store);
    } else if (o->type == OBJ_PICTURE) {
      objRefreshMergePicture(d, o);  // a merge picture takes the record's file
    } else {
      // The members of a group take the record's files too, before the
      // group's text is laid out (the layout has no view to do it).
      objRefreshMergePictures(d, o);
      if (!txtReformatObject(nullptr, o, 3)) ok = 0;
    }
  }
  return ok;
}

int32_t prnBuildSheetPlan(PRINTJOBSTR* job, PRNSHEETPLAN* plan) {
  if (!job || !plan || !job->layoutSet) return 0;
  *plan = PRNSHEETPLAN{};
  LAYOUTSETSTR* set = job->layoutSet;
  const int32_t layout = Layout(job);
  if (layout < 0 || layout >= set->layoutCount || !set->blocks[layout]) return 0;
  plan->blocks = std::clamp(stkJobBlockCount(job), 0, static_cast<int32_t>(PRN_MAX_BLOCKS));
  plan->sheetsPerPage = std::max(1, stkLayoutSheetsPerStock(set, layout));
  for (int32_t b = 0; b < plan->blocks; ++b) {
    plan->labelsPerSheet[b] = std::max(0, stkJobBlockLabelCount(job, b));
    plan->designs[b] = std::max(0, set->blocks[layout][b].designCount);
    plan->skip[b] = stkJobBlockHidden(job, b) ? 1 : 0;
  }
  // Serial-number counters change from label to label: no two sheets are
  // then alike.
  plan->hasCounters = job->document && job->document->counterCount > 0 ? 1 : 0;
  return 1;
}

HDC prnNewLabelBitmap(PRINTJOBSTR* job, int32_t width, int32_t height, int32_t dpi, const RECT* label) {
  if (!label || dpi < 1) return nullptr;
  HDC dc = gxGetDIBDC(width, height);
  if (!dc) return nullptr;
  gxSetPseudoPrintDC(dc, TRUE);
  // White over the whole bitmap, in its pixels (a fresh context maps 1,200
  // units an inch, not pixels).
  gxSetMapMode(dc, GX_MM_TEXT);
  RECT all{0, 0, width, height};
  gxFillRect(dc, &all, gxGetStockBrush(4));
  // The bitmap is a medium of `dpi` dots per inch: what the drawing asks of
  // the context's resolution (hairlines, picture detail) answers that.
  gxSetDCLogPixels(dc, dpi, dpi);
  // A view context (window extent from the view's zoom, baseline text, no
  // background), then the print mapping: 1200 design units to `dpi`
  // pixels, the label's top-left at the bitmap's.
  winSetupViewDC(dc, job ? job->view : nullptr);
  gxSetMapMode(dc, GX_MM_ANISOTROPIC);
  gxSetWindowExt(dc, PRN_UNITS, PRN_UNITS, nullptr);
  gxSetViewportExt(dc, dpi, dpi, nullptr);
  gxSetTextAlign(dc, 24);
  gxSetWindowOrg(dc, label->left, label->top, nullptr);
  return dc;
}

HDC prnBeginPdfDesign(PRINTJOBSTR* job, HDC dc, const RECT* design) {
  if (!job || prnOutputKind(&job->settings) != PRN_OUT_PDF || !design) return dc;
  PRINTSETSTR& s = job->settings;
  const int32_t dpi = std::clamp(s.pdfResolution > 0 ? s.pdfResolution : 300, 1, 2400);
  s.pdfDesign = *design;
  // The design is drawn in the sheet's units; on the page it goes where
  // the sheet lies.
  s.pdfPlacement = RECT{design->left + job->pdfSheetOrigin.x, design->top + job->pdfSheetOrigin.y,
                        design->right + job->pdfSheetOrigin.x, design->bottom + job->pdfSheetOrigin.y};
  s.pdfOriginX = design->left;
  s.pdfOriginY = design->top;
  const int64_t w = int64_t{design->right - design->left} * dpi / PRN_UNITS;
  const int64_t h = int64_t{design->bottom - design->top} * dpi / PRN_UNITS;
  if (w < 1 || h < 1 || w > 32767 || h > 32767) {
    job->failed = 1;
    return nullptr;
  }
  s.pdfBitmapWidth = static_cast<int32_t>(w);
  s.pdfBitmapHeight = static_cast<int32_t>(h);
  HDC bitmap = prnNewLabelBitmap(job, s.pdfBitmapWidth, s.pdfBitmapHeight, dpi, design);
  if (!bitmap) {
    job->failed = 1;
    return nullptr;
  }
  job->output = bitmap;
  return bitmap;
}

HDC prnEndPdfDesign(PRINTJOBSTR* job, HDC dc) {
  if (!job || prnOutputKind(&job->settings) != PRN_OUT_PDF || !dc) return nullptr;
  PRINTSETSTR& s = job->settings;
  const RECT& at = s.pdfPlacement;
  // A design drawn for this label only (its fields change from label to
  // label) is never placed again: its pixels go to the page as they are,
  // the image its PNG file would give, without writing and reading the
  // file back.
  if (job->relayoutPerLabel && s.pdf && s.pdf->placePixels) {
    const bool placed =
        s.pdf->placePixels(s.pdf, dc, at.left, at.top, at.right - at.left, at.bottom - at.top) != 0;
    gxDeleteDC(dc);
    job->output = nullptr;
    if (!placed) job->failed = 1;
    return nullptr;
  }
  std::string path;
  bool ok = prnPdfNewImage(job, &path) != 0;
  if (ok && s.pdf && s.pdf->placeBitmap) {
    // The writer encodes the PNG while the loop draws on.
    const int32_t dpi = std::clamp(s.pdfResolution > 0 ? s.pdfResolution : 300, 1, 2400);
    ok = s.pdf->placeBitmap(s.pdf, dc, path.c_str(), dpi, at.left, at.top, at.right - at.left, at.bottom - at.top);
  } else {
    ok = ok && gxSaveDCToPng(dc, path.c_str());
    ok = ok && s.pdf && s.pdf->drawPng(s.pdf, path.c_str(), at.left, at.top, at.right - at.left, at.bottom - at.top);
  }
  gxDeleteDC(dc);
  job->output = nullptr;
  if (!ok) job->failed = 1;
  return nullptr;
}

std::u16string prnExportImagePath(const std::u16string& folder, const std::u16string& displayName, int32_t design,
                                  int32_t type) {
  std::u16string title = displayName;
  if (title.size() >= 2 && title.front() == u'[' && title.back() == u']') title = title.substr(1, title.size() - 2);
  const size_t dot = title.rfind(u'.');
  if (dot != std::u16string::npos && dot > 0) title.resize(dot);
  const std::u16string ext = type == 8 ? u"jpg" : type == 15 ? u"png" : u"";
  std::u16string path = folder + u"/" + title;
  if (design != 0) {
    const std::string n = std::to_string(int64_t{design} + 1);
    path += u" [" + std::u16string(n.begin(), n.end()) + u"]";
  }
  return path + u"." + ext;
}

int32_t prnExportImageRect(const RECT& position, SIZE image, SIZE extent, SIZE margin, RECT* rect, SIZE* scale) {
  const int64_t pw = int64_t{position.right} - position.left, ph = int64_t{position.bottom} - position.top;
  if (pw <= 0 || ph <= 0 || extent.cx <= 0 || extent.cy <= 0) return 0;
  const int64_t sx = int64_t{image.cx} * extent.cx / pw, sy = int64_t{image.cy} * extent.cy / ph;
  const int64_t left = (int64_t{position.left} + margin.cx) * sx / extent.cx;
  const int64_t top = (int64_t{position.top} + margin.cy) * sy / extent.cy;
  auto fit = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
  if (scale) *scale = SIZE{fit(sx), fit(sy)};
  if (rect) *rect = RECT{fit(left), fit(top), fit(left + image.cx), fit(top + image.cy)};
  return 1;
}

std::u16string prnExportImageFolder() {
  std::string base;
  if (const char* pictures = std::getenv("XDG_PICTURES_DIR"); pictures && pictures[0] == '/') base = pictures;
  else if (const char* home = std::getenv("HOME"); home && home[0]) base = std::string(home) + "/Pictures";
  char16_t name[261] = {0};
  gxGetCfgString(u"BCPlumerix", u"DesignWallpaperPath", u"Wallpaper", name, 261);
  return kvos::ToUtf16(base) + u"/" + (name[0] ? std::u16string(name) : std::u16string(u"Wallpaper"));
}

int32_t prnExportDesignImage(PRINTJOBSTR* job, int32_t block, int32_t design, int32_t side, int32_t type,
                             const RECT* position, SIZE size) {
  if (!job || !position || !docServices.exportCellImage) return 0;
  SIZE extent{0, 0}, margin{0, 0};
  stkJobBlockExtent(job, block, &extent, 14);
  stkJobBlockExtent(job, block, &margin, 10);
  RECT image{};
  SIZE scale{0, 0};
  if (!prnExportImageRect(*position, size, extent, margin, &image, &scale)) return 0;
  std::u16string name = u"[Untitled]";
  if (docServices.docDisplayName) {
    char16_t buffer[261] = {0};
    docServices.docDisplayName(job->document, buffer, 261);
    if (buffer[0]) name = buffer;
  }
  const std::u16string folder = prnExportImageFolder();
  const std::u16string path = prnExportImagePath(folder, name, design, type);
  gxCreateDirectoryRecursive(folder.c_str());
  if (!docServices.exportCellImage(job->view, job->layoutSet, -1, block, design, -1, path.c_str(), type, &image,
                                   &scale))
    return 0;
  const size_t fn = std::min<size_t>(folder.size(), 260), pn = std::min<size_t>(path.size(), 260);
  std::copy_n(folder.c_str(), fn, job->exportFolder);
  job->exportFolder[fn] = 0;
  std::copy_n(path.c_str(), pn, job->lastExportFile);
  job->lastExportFile[pn] = 0;
  ++job->exportedImages;
  return 1;
}

int32_t prnFeedCorrection(int32_t feedOffsetMm, int32_t calibrationBin, int32_t calibrationFeed, int32_t printer,
                          int32_t placement, int32_t* apply) {
  if (apply) *apply = 1;
  const int64_t feed = int64_t{feedOffsetMm} * 12000 / 254;
  enum { kNone, kCentre, kEdge } where = kNone;
  if (calibrationBin != 0) {
    const int32_t mode = calibrationFeed & 0x3;
    where = mode == 1 ? kCentre : mode == 2 ? kEdge : kNone;
  } else if (printer) {
    if (placement < 0 || placement > 7) {
      if (apply) *apply = 0;
      return 0;
    }
    where = placement == 2 || placement == 6 ? kCentre : placement == 3 || placement == 7 ? kEdge : kNone;
  }
  const int64_t v = where == kCentre ? feed / 2 : where == kEdge ? feed : 0;
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

int32_t prnPrintSheet(PRINTJOBSTR* job, const PRNSHEETPLAN* plan, int32_t sheet, int32_t copies, int32_t side) {
  if (!job || !plan) return 0;
  PRINTSETSTR& s = job->settings;
  prnSeekSheet(&s, plan, sheet, job->counters);
  const int32_t spp = std::max(1, plan->sheetsPerPage);
  const int32_t slot = static_cast<int32_t>((int64_t{sheet} + s.firstSheetSlot) % spp);
  SIZE sheetSize{0, 0};
  stkLayoutPageSize(job->layoutSet, &sheetSize, 0x4, Layout(job));
  POINT position{0, static_cast<int32_t>(std::min<int64_t>(int64_t{slot} * sheetSize.cy, INT32_MAX))};
  const bool skip = s.skipOutput != 0;
  const bool pdf = prnOutputKind(&s) == PRN_OUT_PDF;
  const bool printer = prnOutputKind(&s) == PRN_OUT_PRINTER;
  // The printer's calibration moves the sheet and corrects its scale
  // (never on a preview page).
  const int32_t landscape = job->options.portrait ? 0 : 1;
  POINT offset{0, 0};
  const SIZE page{job->options.pageWidth, job->options.pageHeight};
  const bool calibrated = !skip && !job->previewDrawing && printer && prnCalibrationOrigin(&offset, landscape, page);
  if (calibrated) prnApplyCalibrationScale(&position, landscape);
  // Each label of the sheet has its own place scaled the same way.
  job->calibratedSheet = calibrated ? 1 : 0;
  job->calibrationLandscape = landscape;
  position.x -= offset.x;
  position.y -= offset.y;
  // The paper feed's offset, placed as the bin feeds the sheet.
  if (!skip) {
    int32_t calBin = 0, calFeed = 0;
    prnCalibrationFeed(&calBin, &calFeed);
    const int32_t placement = printer ? gxGetPaperBinPlacement(job->outputName, job->options.paperBin) : 0;
    int32_t apply = 0;
    const int32_t feed =
        prnFeedCorrection(job->feedOffset, s.feedCorrection, calFeed, printer ? 1 : 0, placement, &apply);
    if (apply) {
      if (landscape) position.y += feed;
      else position.x += feed;
    }
  }
  HDC dc = skip ? nullptr : job->output;
  job->pdfSheetOrigin = pdf ? position : POINT{0, 0};
  if (dc) {
    gxOffsetWindowOrg(dc, -position.x, -position.y, nullptr);
    gxSetTextAlign(dc, 24);
  }
  int32_t ok = 1;
  // The sheet's share of the progress bar goes to its labels, each
  // weighing 50 for every design of its block.
  const int32_t from = job->sheetProgressFrom, to = job->sheetProgressTo;
  const bool progress = !skip && !job->previewDrawing && to > from;
  int64_t total = 0, done = 0;
  for (int32_t b = 0; b < plan->blocks; ++b) {
    const PRNBLOCKCOUNTERS& c = job->counters[b];
    const int32_t e = plan->labelsPerSheet[b];
    if (plan->skip[b] || e <= 0) continue;
    int32_t first = 0;
    const int64_t labels = std::max(0, std::min(e - c.firstPosition, c.labelsOnSheet));
    total += labels * std::max(0, prnBlockDesignCount(&s, b, plan->designs[b], &first)) * 50;
  }
  auto at = [&](int64_t part) {
    return static_cast<int32_t>(from + (total > 0 ? std::min(part, total) * (to - from) / total : 0));
  };
  for (int32_t b = 0; b < plan->blocks && ok; ++b) {
    PRNBLOCKCOUNTERS& c = job->counters[b];
    const int32_t e = plan->labelsPerSheet[b];
    if (plan->skip[b] || e <= 0) continue;
    int32_t first = 0;
    const int32_t designs = prnBlockDesignCount(&s, b, plan->designs[b], &first);
    const int32_t labels = std::max(0, std::min(e - c.firstPosition, c.labelsOnSheet));
    // A merge print stands the source on the block's record; each record
    // takes one label of every design before the next record follows.
    const bool merging = job->mergeSource && designs > 0 && c.mergeRecord > 0;
    // Counters and fields that change per label make each label a layout
    // of its own, with or without a merge source.
    const bool perLabel = merging || (job->relayoutPerLabel && designs > 0);
    // The block's export-image settings: each label's design is also
    // written as an image file (also when the sheet is only counted).
    int32_t exportType = 0;
    RECT exportAt{};
    SIZE exportSize{0, 0};
    const bool exporting = prnReadExportImageXml(job, b, &exportType, &exportAt, &exportSize) != 0;
    int32_t turn = merging ? c.currentDesign % designs : 0;
    if (merging && !prnGoToMergeRecord(job, c.mergeRecord)) ok = 0;
    for (int32_t k = 0; k < labels && ok; ++k) {
      if (perLabel) {
        // The counters show their values for this label's place in the
        // block's run before its text is laid out.
        prnAdvanceDocumentCounters(job, c.labelsDone);
        if (!prnLayOutMergeLabel(job, b, c.currentDesign + first, side, merging ? c.mergeRecord : 0)) ok = 0;
      }
      if (ok && exporting && designs > 0 && !job->previewDrawing)
        prnExportDesignImage(job, b, c.currentDesign + first, side, exportType, &exportAt, exportSize);
      if (ok && !skip && (dc || pdf) && designs > 0) {
        RECT unused{};
        job->pdfLabelAngle = 0;
        if (pdf) stkJobLabelRect(job, b, c.firstPosition, side ? 2 : 1, 0, &unused, &job->pdfLabelAngle);
        // The label's share of the bar, filled by the design drawing.
        PRNPROGRESSRANGE range{job, nullptr, at(done), at(done + int64_t{designs} * 50), 1000};
        if (progress) {
          prnReportProgress(job, nullptr, range.from, 1000);
          job->labelProgress = &range;
        }
        if (!g_drawer(job, dc, b, c.firstPosition, c.currentDesign + first, side)) ok = 0;
        job->labelProgress = nullptr;
        done += int64_t{designs} * 50;
        if (progress) prnReportProgress(job, nullptr, range.to, 1000);
      }
      if (ok && merging && ++turn == designs) {
        turn = 0;
        // Past the last record of the range the records start again.
        if (c.mergeRecord >= s.lastMergeRecord) c.mergeRecord = s.firstMergeRecord;
        else ++c.mergeRecord;
        if (!prnGoToMergeRecord(job, c.mergeRecord)) ok = 0;
      }
      if (designs > 0) c.currentDesign = (c.currentDesign + 1) % designs;
      c.firstPosition = (c.firstPosition + 1) % e;
      ++c.labelsDone;
      if (ok && !skip && !job->previewDrawing && !prnAbortCallback()) ok = 0;
    }
    c.labelsOnSheet = static_cast<int32_t>(
        std::max<int64_t>(0, c.labelsOnSheet - int64_t{labels} * std::max(1, copies)));
    // The run has reached the block's labels done: a later print starts
    // its counters from there.
    prnAdvanceDocumentCounters(job, c.labelsDone);
  }
  if (ok && progress) prnReportProgress(job, nullptr, to, 1000);
  if (ok && !skip && s.labelMarks != PRN_MARKS_NONE) {
    // On a PDF page the marks are placed at the sheet's place on the page
    // (the job's sheet origin), as the designs are.
    if (pdf || dc) prnDrawLabelMarks(job, s.labelMarks == PRN_MARKS_CROP);
  }
  if (job->document) job->document->printing = 0;
  if (dc) gxOffsetWindowOrg(dc, position.x, position.y, nullptr);
  job->pdfSheetOrigin = POINT{0, 0};
  job->calibratedSheet = 0;
  return ok;
}

int32_t prnTurnPaperPrompt(PRINTJOBSTR* job) {
  if (!job) return 0;
  if (!(job->settings.sideFlags & PRN_SIDE_TURN_PROMPT)) return 1;
  // The pages printed so far come out before the user turns them over; the
  // next page opens the printer again.
  prnCloseOutput(job, 0);
  if (job->failed) return 0;
  // Dialog 1053 asks to turn the paper and put it back (OK goes on, Cancel
  // stops the job); headless, a script answers it and unscripted it is OK.
  int32_t count = 0;
  GXGENDIALOGSTR* items = gxLoadDialogData(gxGetAppRes(), 1053, &count);
  const int32_t ok = gxGenDialogBox(gxGetAppRes(), 1053, job->progressWindow, nullptr, items, count, 0);
  gxFreeDialogData(items, count);
  return ok ? 1 : 0;
}

int32_t prnPrintSheetsBySide(PRINTJOBSTR* job, const PRNSHEETPLAN* plan) {
  if (!job || !plan) return 0;
  PRINTSETSTR& s = job->settings;
  const int64_t count = int64_t{std::max(0, s.endSide - s.firstSide)} * std::max(0, s.sheets);
  const bool wholeSkip = s.skipOutput != 0;
  // The preview shows one page at a time and paints it itself.
  const bool preview = job->preview && !wholeSkip;
  if (preview) {
    if (count > INT32_MAX || !prnAllocPreviewPages(job, static_cast<int32_t>(count))) return 0;
    // Painting a page moves the document's counters to the page's labels;
    // the job's end gives the document back the counters kept here.
    if (!prnHoldPreviewCounters(job)) {
      prnFreePreviewPages(job);
      return 0;
    }
    job->previewPlan = plan;
  }
  int32_t lastSide = -1;  // the side of the last page printed
  for (int64_t i = 0; i < count; ++i) {
    // One step at a time, so a job of many sheets needs no table of them.
    PRNSHEETSTEP st{};
    s.skipOutput = wholeSkip;  // the share applies only when the whole loop prints
    prnSheetStep(&s, plan->sheetsPerPage, static_cast<int32_t>(i), &st);
    if (preview) {
      const int32_t answer =
          prnShowPreviewPage(job, st.firstSheet, st.endSheet, st.side, static_cast<int32_t>(i), static_cast<int32_t>(count));
      if (answer == PRN_PV_RESULT_PREVIOUS) i = std::max<int64_t>(-1, i - 2);
      if (answer == PRN_PV_RESULT_PRINT || answer == PRN_PV_RESULT_CLOSE || answer == PRN_PV_RESULT_DIALOG) {
        job->previewPlan = nullptr;
        prnFreePreviewPages(job);
        return 0;
      }
      continue;
    }
    const bool skip = wholeSkip || st.skip;
    s.skipOutput = skip ? 1 : 0;
    if (!skip) {
      // A back side after a front side: the fronts come out first and the
      // user turns the paper.
      const bool turn = st.side == 1 && lastSide == 0;
      lastSide = st.side;
      if (turn && !prnTurnPaperPrompt(job)) {
        s.skipOutput = wholeSkip;
        return 0;
      }
      if (!prnOpenOutput(job) || !prnStartPage(job)) {
        s.skipOutput = wholeSkip;
        return 0;
      }
      // The bar of the progress window runs over the pages, in thousandths.
      prnReportProgress(job, nullptr, static_cast<int32_t>(i * 1000 / count), 1000);
    }
    for (int32_t j = st.firstSheet; j < st.endSheet; ++j) {
      // The page's share of the bar, split between its sheets.
      const int64_t sheets = std::max(1, st.endSheet - st.firstSheet);
      job->sheetProgressFrom = static_cast<int32_t>((int64_t{i} * sheets + (j - st.firstSheet)) * 1000 / (count * sheets));
      job->sheetProgressTo = static_cast<int32_t>((int64_t{i} * sheets + (j - st.firstSheet) + 1) * 1000 / (count * sheets));
      if (skip) job->sheetProgressTo = job->sheetProgressFrom;
      if (!prnPrintSheet(job, plan, j, 1, st.side)) {
        s.skipOutput = wholeSkip;
        return 0;
      }
    }
    if (!skip && !prnEndPage(job)) {
      s.skipOutput = wholeSkip;
      return 0;
    }
  }
  s.skipOutput = wholeSkip;
  if (preview) {
    job->previewPlan = nullptr;
    prnFreePreviewPages(job);
  }
  return 1;
}

int32_t prnPrintIdenticalSheets(PRINTJOBSTR* job, const PRNSHEETPLAN* plan) {
  if (!job || !plan) return 0;
  PRINTSETSTR& s = job->settings;
  // The bar runs over every sheet the job puts out, copies included: each
  // side holds the same groups, only their order changes.
  int64_t total = 0;
  {
    PRNSHEETGROUP groups[3];
    const int32_t n = prnIdenticalGroups(&s, plan->sheetsPerPage, s.firstSide, groups);
    for (int32_t g = 0; g < n; ++g)
      total += int64_t{std::max(0, groups[g].endSheet - groups[g].firstSheet)} * std::max(0, groups[g].copies);
    total *= std::max(0, s.endSide - s.firstSide);
  }
  int64_t done = 0;
  auto report = [&] {
    const int64_t at = total > 0 ? std::min<int64_t>(done, total) * 1000 / total : 0;
    prnReportProgress(job, nullptr, static_cast<int32_t>(at), 1000);
  };
  for (int32_t side = s.firstSide; side < s.endSide; ++side) {
    if (side == 1 && side > s.firstSide && !prnTurnPaperPrompt(job)) return 0;
    PRNSHEETGROUP groups[3];
    const int32_t n = prnIdenticalGroups(&s, plan->sheetsPerPage, side, groups);
    for (int32_t g = 0; g < n; ++g) {
      int32_t remaining = groups[g].copies;
      while (remaining > 0) {
        if (!prnOpenOutput(job)) return 0;
        int32_t copies = prnPageCopies(job, remaining);
        if (copies <= 0) copies = 1;
        remaining -= copies;
        if (!prnStartPage(job)) return 0;
        report();
        for (int32_t j = groups[g].firstSheet; j < groups[g].endSheet; ++j) {
          job->sheetProgressFrom = total > 0 ? static_cast<int32_t>(std::min<int64_t>(done, total) * 1000 / total) : 0;
          job->sheetProgressTo =
              total > 0 ? static_cast<int32_t>(std::min<int64_t>(done + copies, total) * 1000 / total) : 0;
          if (!prnPrintSheet(job, plan, j, copies, side)) return 0;
          done += copies;
          report();
        }
        if (!prnEndPage(job)) return 0;
      }
    }
  }
  return 1;
}
