#include "windows/docservices.h"

#include <algorithm>
#include <cstdint>

#include "doc/fieldservices.h"
#include "canvas/oleobjects.h"
#include "canvas/viewscroll.h"
#include "doc/idleupdate.h"
#include "doc/viewhooks.h"
#include "doc/zoomask.h"
#include "text/layout.h"
#include "windows/board.h"
#include "windows/docexport.h"
#include "windows/docio.h"
#include "printing/printmanager.h"
#include "store/doccolors.h"
#include "doc/view.h"
#include "windows/docrec.h"
#include "windows/pagewin.h"
#include "windows/docwindow.h"
#include "windows/docstore.h"

#include "windows/printdraw.h"
#include "windows/proppanel.h"
#include "windows/printpump.h"
#include "windows/stripboxes.h"
#include "windows/shellstate.h"
#include "windows/toolmode.h"
#include "windows/viewole.h"
#include "windows/viewroute.h"
#include "designs/bgcommands.h"
#include "windows/zoomdlg.h"

namespace {
// A print-manager job's copy of a document: written whole without touching
// the document's own file name or state.
int32_t SaveJobCopy(DOCUMENTSTR* document, LAYOUTSETSTR* set, const GXCHAR* path) {
  return document && path && path[0] ? docSaveFile(HWND(), document, set, path, 0, nullptr, 0) : 0;
}
// dlgSyncAllViewColors (doc/viewhooks.h): every view but `skip` takes the
// global colours into its document's table and is redrawn; 0 when a
// view's drawing context cannot be had (the walk stops there), else 1.
int32_t SyncAllViewColors(VIEWSTR* skip) {
  for (VIEWSTR* v = winFirstView(); v; v = v->next) {
    if (!winGetViewDC(v)) return 0;
    if (v != skip && v->document) {
      dlgSyncDocColors(v->document, 0);
      if (v->window) InvalidateRect(v->window, nullptr, 1);
    }
    winReleaseViewDC(v);
  }
  return 1;
}
}  // namespace

void winInstallDocServices() {
  prnJobDocumentHooks.saveCopy = SaveJobCopy;
  prnJobDocumentHooks.load = winLoadDocument;
  prnJobDocumentHooks.free = winFreeLoadedDocument;
  docServices.findFont = win::FindFont;
  winZoomDialogHook = ::winZoomDialog;
  objOleDropHook = viewOleDropEvent;
  docServices.getPageRecord = win::GetPageRecord;
  docServices.setPageStatus = win::SetPageStatus;
  docServices.updateScrollRanges = viewUpdateScrollBars;
  docServices.idleProc = win::IdleProc;
  winScheduleIdleUpdateHook = win::ScheduleIdleUpdate;
  winSyncAllViewColorsHook = SyncAllViewColors;
  artFirstViewHook = winFirstView;
  winFillStyleBoxesHook = winFillFontCombo;
  docServices.setStatusText = win::SetStatusText;
  docServices.setStatusTextId = win::SetStatusTextId;
  docServices.statusText = win::StatusText;
  docServices.deviceToLogical = win::DeviceToLogical;
  docServices.refreshMarginButtons = win::RefreshMarginButtons;
  docServices.installEditedStock = win::InstallEditedStock;
  docServices.saveStockFile = ::docSaveStockFile;
  docServices.refreshBlocks = win::RefreshBlocks;
  docServices.markPanelDirty = [](VIEWSTR* view) -> int32_t {
    DOCWINSTR* record = view && view->window ? winGetDocWin(view->window) : nullptr;
    if (!record) return 0;
    record->panelsStale = 1;
    return 1;
  };
  docServices.blockListMessage = [](LAYOUTSETSTR* set, uint32_t message, WPARAM wParam, LPARAM lParam) -> LRESULT {
    return set && set->window ? winBlockListMessage(set->window, message, wParam, lParam) : 0;
  };
  docServices.panelCloseLists = [](LAYOUTSETSTR* set) { mfPanelSendAll(set, WIN_PANEL_CLOSE, 0, 0); };
  docServices.panelFill = [](VIEWSTR* view, int32_t full, int32_t update) {
    if (DOCWINSTR* record = view && view->window ? winGetDocWin(view->window) : nullptr)
      mfPanelFill(record, full, update);
  };
  docServices.panelLayoutSelection = mfPanelLayoutSelection;
  docServices.hasMarginsButton = win::HasMarginsButton;
  docServices.printPump = win::PrintPump;
  docServices.printAbortCallback = win::PrintAbortCallback;
  docServices.setupViewDC = win::SetupViewDC;
  docServices.docDisplayName = [](const DOCUMENTSTR* d, char16_t* buffer, int32_t capacity) {
    winGetDocName(d, buffer, capacity, 1);
  };
  // The design images a print exports on the way: the print pass names the
  // part of the design it wants as a rectangle of the design rendered at
  // `scale` pixels, rows counted from the top; the cell export counts the
  // crop's rows from the image's bottom, as the print engines do.
  docServices.exportCellImage = [](VIEWSTR* view, LAYOUTSETSTR* set, int32_t layout, int32_t block, int32_t design,
                                   int32_t side, const char16_t* path, int32_t type, const RECT* image,
                                   const SIZE* scale) -> int32_t {
    if (!image || !scale) return 0;
    auto fit = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    const RECT crop{image->left, fit(int64_t{scale->cy} - image->bottom), image->right,
                    fit(int64_t{scale->cy} - image->top)};
    return winExportCellImage(view, set, layout, block, design, side, path, type, &crop, *scale);
  };
  // The tip after such a print shows the last image, and its button opens
  // the folder the images went to.
  docServices.printedTipOnce = [](HWND owner, const char16_t* folder, const char16_t* file, int32_t) {
    winPrintedTipOnce(owner, folder, file);
  };
  docServices.exportPdfDialog = winExportDialog;
  // A print never replaces an open document.
  docServices.openDocumentFiles = winOpenDocumentFiles;
  docServices.toolCursor = win::ToolCursor;
  docServices.setToolMode = [](VIEWSTR* view, int32_t mode) { winSetToolMode(view, mode, 0); };
  docServices.viewMessage = winViewMessage;
  winShowSelectionHook = winShowSelection;
  docServices.peekTemplateFile = win::PeekTemplateFile;
  docServices.newScratchDocument = []() -> DOCUMENTSTR* {
    DOCUMENTSTR* d = winNewDocument(nullptr);
    if (!d) return nullptr;
    txtDequeueDocument(d);
    d->accelerators = nullptr;
    return d;
  };
  docServices.freeDocument = [](DOCUMENTSTR* d) { winFreeDocument(d); };
  // Printed labels are drawn as the designer draws them.
  win::InstallPrintDrawer();
}
