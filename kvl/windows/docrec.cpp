// Documents and views in memory: pools, clearing and freeing a document,
// creating, placing and freeing views.
#include "windows/docrec.h"
#include "windows/shellstate.h"
#include "windows/viewui.h"

#include <cstring>
#include <unordered_set>

#include "gxmemman/arith.h"
#include "gxmemman/pool.h"
#include "gxmemman/stream.h"
#include "gxmemman/strings.h"
#include "gxwin/frameui.h"
#include "gxwin/gdi.h"
#include "gxwin/gxwin.h"
#include "gxwin/picture.h"
#include "text/find.h"
#include "gxwin/ole.h"
#include "edit/objclipboard.h"
#include "text/charfmt.h"
#include "text/textenter.h"
#include "text/objtable.h"
#include "canvas/piccache.h"
#include "doc/objtypes.h"
#include "doc/services.h"
#include "windows/docpending.h"
#include "windows/pendingpreview.h"

namespace {

// Head of the program-wide list of views.
VIEWSTR* g_firstView = nullptr;
// The view flags new views start with.
uint16_t g_viewFlags = 0;
// Numbers untitled documents; grows when a document is made untitled.
int32_t g_untitledCounter = 0;
// The default tab step when the page defaults of the settings give none.
constexpr int32_t kDefaultTabStep = 600;

// The three pools: leading values (unused by the pool library), segment
// size and large-block threshold; all with pool flags 1.
struct PoolSpec {
  int32_t x;
  int32_t y;
  uint32_t segmentSize;
  uint32_t threshold;
};
constexpr PoolSpec kPoolSpecs[DOCPOOL_COUNT] = {
    {1024, 1024, 4096, 1024},   // format pool
    {2048, 2048, 32768, 2048},  // main pool
    {1, 0, 4096, 1024},         // small pool
};

void FreePools(DOCUMENTSTR* document) {
  for (GXPOOL*& pool : document->pools) {
    if (pool) vpFreePool(pool);
    pool = nullptr;
  }
}

}  // namespace

int32_t winCreateDocPools(DOCUMENTSTR* document) {
  if (!document) return 0;
  for (int32_t i = 0; i < DOCPOOL_COUNT; ++i) {
    const PoolSpec& s = kPoolSpecs[i];
    document->pools[i] = vpCreatePool(s.x, s.y, s.segmentSize, s.threshold, 1);
    if (!document->pools[i]) {
      FreePools(document);
      return 0;
    }
  }
  return 1;
}

int32_t winFreeDocPictures(DOCUMENTSTR* document) {
  if (!document) return 1;
  std::unordered_set<const PICTURESTR*> seen;
  for (PICTURESTR* p = document->pictures; p && seen.insert(p).second; p = p->nextPicture) {
    if (!p->picture) continue;
    gxFreePicture(p->picture);
    // Released: the copy is gone and no later release deletes a file
    // written under its name since.
    p->picture->flags = static_cast<uint16_t>(p->picture->flags & ~GXPIC_TEMPORARY);
  }
  return 1;
}

void winClearDocument(DOCUMENTSTR* document) {
  if (!document) return;
  txtDequeueDocument(document);
  docClearUndoOfDocument(document);
  txtDetachClipboard(document);
  // The OLE container goes with the document (its objects are freed with
  // their records).
  gxOleDocDestroy(document->oleContainer);
  document->oleContainer = nullptr;
  txtEndFindReplace(document);
  txtFreeFontCache(document);
  winReleaseDocAccel(document);
  winFreeDocPictures(document);
  objForgetDocumentPictures(document);
  txtFreeObjectTable(document);
  if (document->state & DOCS_OWN_IC) {
    if (document->infoContext) gxDeleteDC(document->infoContext);
    document->infoContext = nullptr;
    document->state &= static_cast<uint16_t>(~DOCS_OWN_IC);
  }
  FreePools(document);
  if (document->stream) gxClose(document->stream);
  document->stream = nullptr;
  // The merge field names are not pool memory.
  if (document->fieldNames) gxFreeStringList(document->fieldNames, document->fieldCount);
  document->fieldNames = nullptr;
  if (document->fieldTitles) gxFreeStringList(document->fieldTitles, document->fieldCount);
  document->fieldTitles = nullptr;
  document->fieldCount = 0;
  winDropPendingPreviewText(document);

  VIEWSTR* firstView = document->firstView;
  char16_t path[261];
  std::memcpy(path, document->path, sizeof path);
  std::memset(static_cast<void*>(document), 0, sizeof *document);
  document->firstView = firstView;
  std::memcpy(document->path, path, sizeof path);
}

int32_t winFreeDocument(DOCUMENTSTR* document) {
  if (!document) return 0;
  winClearDocument(document);
  vmFree(document);
  return 1;
}

int32_t winOnDocumentLoaded(DOCUMENTSTR*, VIEWSTR*) { return 1; }

VIEWSTR* winNewView(HWND window, DOCUMENTSTR* document) {
  if (!document) return nullptr;
  auto* view = static_cast<VIEWSTR*>(vmAlloc(sizeof(VIEWSTR), 1));
  if (!view) return nullptr;
  view->window = window;
  view->document = document;
  view->zoom = 1200;
  view->caretAllowed = 1;
  view->optionFlags = g_viewFlags;
  if (window) winSetInitialScroll(view);
  // A document whose main flow is not made yet has nothing to activate.
  if (document->mainText && !txtActivateStore(document->mainText, view)) {
    vmFree(view);
    return nullptr;
  }
  view->nextOfDocument = document->firstView;
  document->firstView = view;
  view->next = g_firstView;
  g_firstView = view;
  return view;
}

int32_t winFreeView(VIEWSTR* view) {
  if (!view) return 1;
  if (view->window && view->dc) {
    txtReleaseDCFonts(view->dc);
    gxReleaseDC(view->window, view->dc);
    view->dc = nullptr;
    view->dcHolds = 0;
  }
  // Insert Field and Insert Symbol stay open beside the program and act on
  // the view last activated: they must not keep this one. The next view
  // activated gives them their target again.
  winRetargetModelessDialogs(nullptr, nullptr);
  // Its undo steps would restore this view's selection: they go with it.
  docClearUndoOfView(view);
  // The document's other views stay listed.
  if (DOCUMENTSTR* d = view->document) {
    for (VIEWSTR** link = &d->firstView; *link; link = &(*link)->nextOfDocument) {
      if (*link == view) {
        *link = view->nextOfDocument;
        break;
      }
    }
    view->nextOfDocument = nullptr;
  }
  if (g_firstView == view) {
    g_firstView = view->next;
  } else {
    for (VIEWSTR* v = g_firstView; v; v = v->next) {
      if (v->next == view) {
        v->next = view->next;
        break;
      }
    }
  }
  vmFree(view);
  return 1;
}

VIEWSTR* winFirstView() { return g_firstView; }

int32_t winUntitledCounter() { return g_untitledCounter; }
int32_t winNextUntitledNumber() { return ++g_untitledCounter; }

uint16_t winViewFlags() { return g_viewFlags; }

void winSetViewFlags(uint16_t flags) { g_viewFlags = flags; }

// Read from the page defaults of the settings; a value a tab list cannot
// hold (16 bits, 0x8000 and above meaning mixed) gives the default.
int32_t winDefaultTabStep() {
  const int32_t step = gxGetCfgInt(u"WPDEFDIM", u"DEFTAB", kDefaultTabStep);
  return step >= 0 && step < 0x8000 ? step : kDefaultTabStep;
}

// Design units per pixel of the screen the shell measured; before that, of
// the windows' resolution.
int32_t winPixelDx() {
  const WINSHELLSTR* s = winShell();
  return s->unitsX > 0 ? s->unitsX : winUnitsPerPixels(gxWindowDpi(), 1);
}
int32_t winPixelDy() {
  const WINSHELLSTR* s = winShell();
  return s->unitsY > 0 ? s->unitsY : winUnitsPerPixels(gxWindowDpi(), 1);
}

GXBRUSHOBJ* winBoardBrush() { return winShell()->boardBrush; }
namespace {
// The main menu and its Window sub-menu the frame loaded at start: every
// label document shows them while it is active.
GXMENUOBJ* g_labelMenu = nullptr;
GXMENUOBJ* g_labelWindowMenu = nullptr;
}  // namespace

GXMENUOBJ* winLabelDocumentMenu() { return g_labelMenu; }
GXMENUOBJ* winLabelWindowMenu() { return g_labelWindowMenu; }
void winSetLabelMenus(GXMENUOBJ* menu, GXMENUOBJ* windowMenu) {
  g_labelMenu = menu;
  g_labelWindowMenu = menu ? windowMenu : nullptr;
}
namespace {
GXACCEL* g_programAccelerators = nullptr;
}  // namespace

GXACCEL* winProgramAccelerators() { return g_programAccelerators; }
void winSetProgramAccelerators(GXACCEL* table) { g_programAccelerators = table; }

void winReleaseDocAccel(DOCUMENTSTR* d) {
  // The frame keeps no table of a document that goes while its view is
  // the active one.
  if (d && d->accelerators && d->firstView && d->firstView->active && mnGetAccel() == d->accelerators)
    mnSetAccel(nullptr);
}
