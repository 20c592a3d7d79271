// The values of a new document: winNewDocument and winInitDocument.
#include <cstring>

#include "text/sectionfmt.h"
#include "data/merge.h"
#include "store/fmtrecords.h"
#include "text/charstyles.h"
#include "text/tablists.h"
#include "gxmemman/pool.h"
#include "gxmemman/strings.h"
#include "gxwin/gxwin.h"
#include "printing/measuring.h"
#include "canvas/oleobjects.h"
#include "text/fmttables.h"
#include "store/frameattrs.h"
#include "text/charfmt.h"
#include "text/textstore.h"
#include "windows/docpending.h"
#include "windows/docrec.h"

namespace {

// The page of a document made without one: letter size with one-inch
// margins.
constexpr WINPAGEDEF kDefaultPage = {0, 0, 10200, 13200, 1200, 1200, 1200, 1200};
// Text frame layout values are capped at this size.
constexpr int32_t kFrameLimit = 13200;
// Margins of new text frames.
constexpr int16_t kFrameMargin = 120;
// Name of the default character and paragraph style.
constexpr uint32_t kNormalStyleString = 2300;

// Two 16-bit values in one 32-bit member, the first in the low half.
int32_t PackShorts(int16_t first, int16_t second) {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(first)) |
                              (static_cast<uint32_t>(static_cast<uint16_t>(second)) << 16));
}

// The name of the default styles (at most 24 characters with the end).
void NormalStyleName(char16_t* name, int32_t size) {
  name[0] = 0;
  gxLoadString(gxGetAppRes(), kNormalStyleString, name, size);
}

// One entry in each format table, the colour table and the main flow.
bool InitTables(DOCUMENTSTR* d, const WINPAGEDEF* page) {
  // Font and character format.
  DOCFONTSTR font{};
  gxGetCfgString(u"DefaultCharSpec", u"Face", u"Arial", font.face, DOCFONT_FACE_UNITS);
  font.face[DOCFONT_FACE_UNITS - 1] = 0;
  int32_t fontIndex = txtAddFont(d, &font);
  if (d->fonts.count <= 0) return false;
  CHARFMTSTR cf;
  txtDefaultCharFormat(&cf);
  cf.font = static_cast<int16_t>(fontIndex);
  int32_t cfIndex = txtAddCharFormat(d, &cf, -1);
  if (cfIndex < 0) return false;

  // Character style.
  CHARSTYLESTR cs{};
  NormalStyleName(cs.name, 24);
  cs.charFormat = static_cast<uint16_t>(cfIndex);
  if (dlgStoreCharStyle(d, &cs, &cf) < 0) return false;

  // Paragraph format and style.
  PARAFMTSTR pf{};
  pf.charFormat = static_cast<uint16_t>(cfIndex);
  pf.values[5] = 100;  // line spacing in percent
  int32_t pfIndex = docInternParaFormat(d, &pf, -1);
  if (pfIndex < 0) return false;
  PARASTYLESTR ps{};
  NormalStyleName(ps.name, 24);
  ps.paraFormat = static_cast<uint16_t>(pfIndex);
  ps.valueWord = 3;
  if (docStoreParaStyle(d, &ps) < 0) return false;

  // Page format.
  PAGEFMTSTR pg{};
  winPageDefToFormat(page, &pg);
  // No leading pages without master objects, first page number 1, running
  // number 1; the first page may be odd or even.
  pg.oddEvenOffset = 0;
  pg.value = 1;
  pg.values[0] = 0;
  pg.values[1] = 1;
  pg.values[2] = 1;
  pg.flags = 2;
  if (docAddPageFormat(d, &pg) < 0) return false;

  // Section format.
  SECTIONFMTSTR sf{};
  rulerDefaultSectionFmt(&sf);
  if (rulerAddSectionFmt(d, &sf) < 0) return false;
  d->layoutState = 0;

  // Tab list: no stops, the program's default tab distance.
  TABLISTSTR tl{};
  tl.defaultDistance = static_cast<uint16_t>(winDefaultTabStep());
  if (dlgInternTabList(d, &tl) < 0) return false;

  // Bullet: none.
  BULLETSTR bu{};
  bu.kind = 1;
  bu.value2 = 67;
  bu.value4 = 300;
  bu.value10 = 43;
  if (docInternBullet(d, &bu) < 0) return false;

  // Paragraph border and cell border.
  BORDERSTR bo;
  txtDefaultBorderSpec(&bo);
  if (docInternBorder(d, &bo) < 0) return false;
  CELLBORDERSTR cb;
  docResetCellBorder(&cb);
  winInitShadeSpec(&cb.shade);
  if (docInternCellBorder(d, &cb) < 0) return false;

  if (!txtLoadDefaultColorTable(d)) return false;

  // The main flow, owned by the document, its first entry on the text
  // area of the page.
  auto* flow = static_cast<TEXTSTORESTR*>(vpAlloc(winMainPool(d), sizeof(TEXTSTORESTR)));
  if (!flow) return false;
  RECT area{page->left, page->top, page->width - page->right, page->height - page->bottom};
  if (!txtInitStore(d, flow, TS_KIND_MAIN, &area, 1, d, 0)) return false;
  d->mainText = flow;
  d->textScaleNum = 1;
  d->textScaleDen = 1;
  return true;
}

// The default text-frame attributes.
bool InitFrameDefaults(DOCUMENTSTR* d, const WINPAGEDEF* page) {
  std::memset(d->frameMargins, 0, sizeof d->frameMargins);
  std::memset(d->frameInsets, 0, sizeof d->frameInsets);
  std::memset(d->frameWords, 0, sizeof d->frameWords);
  d->frameSideWord = 0;
  d->frameMargins[0] = PackShorts(kFrameMargin, kFrameMargin);
  d->frameMargins[1] = PackShorts(kFrameMargin, kFrameMargin);
  int16_t dx = static_cast<int16_t>(winPixelDx());
  int16_t dy = static_cast<int16_t>(winPixelDy());
  d->frameInsets[0] = PackShorts(dx, dy);
  d->frameInsets[1] = PackShorts(dx, dy);
  d->frameWords[2] = static_cast<uint16_t>(page->width < kFrameLimit ? page->width : kFrameLimit);
  d->frameWords[3] = 300;
  d->frameWords[4] = static_cast<uint16_t>(page->height < kFrameLimit ? page->height : kFrameLimit);

  GXPOOL* pool = winMainPool(d);
  CELLBORDERSTR border;
  docResetCellBorder(&border);
  for (int i = 0; i < 4; ++i) {
    auto* line = static_cast<BORDERLINESTR*>(vpAlloc(pool, sizeof(BORDERLINESTR)));
    if (!line) return false;
    *line = border.sides[i];
    d->frameSideLines[i] = line;
  }
  d->frameSideWord = border.freeWord;
  auto* shade = static_cast<SHADESTR*>(vpAlloc(pool, sizeof(SHADESTR)));
  auto* attrs = static_cast<FRAMEATTRSTR*>(vpAlloc(pool, sizeof(FRAMEATTRSTR)));
  if (!shade || !attrs) return false;
  winInitShadeSpec(shade);
  winInitFrameSpec(attrs);
  // The shades in the form reading a document gives them (a solid shade
  // keeps its values 100 and 0 and no second colour), so that a new
  // document's first save writes what its save after reopening writes.
  if (!docConvertShade(d, &attrs->shade1) || !docConvertShade(d, &attrs->shade2)) return false;
  d->frameShade = shade;
  d->frameAttributes = attrs;
  return true;
}

}  // namespace

int32_t winInitDocument(DOCUMENTSTR* d, const WINPAGEDEF* page, int32_t number, uint32_t flags) {
  if (!d) return 0;
  if (!page) page = &kDefaultPage;
  // A clean record with its pools.
  winClearDocument(d);
  d->unitRatioDen = 1;
  d->unitRatioNum = 1;
  bool ok = winCreateDocPools(d) != 0;
  if (ok) {
    // Measuring context, decimal tab, board background.
    d->infoContext = prnMeasuringContext();
    d->decimalTab = 46;
    d->backgroundBrush = winBoardBrush();
    // Format tables, colours, main flow.
    ok = InitTables(d, page);
  }
  if (ok) {
    // Single values.
    d->paperColour = 0x00FFFFFF;
    d->untitledNumber = number;
    d->flags = DOCF_DEFAULTS;
    d->previewRecord = 0;
    d->mergeOption = 0;
    if (!(flags & WIN_INIT_KEEP_PATH)) d->path[0] = 0;
    d->mergeSourceName = gxCloneString(winMainPool(d), u"");
    ok = d->mergeSourceName != nullptr;
    d->modified = 0;
    d->gridStepX = 300 << 16;
    d->gridStepY = 300 << 16;
    d->gridSnap = 0;
    d->viewFlags = 3;
    d->gridDistance = 5;
    d->pageSpacing = 0;
    d->firstPageTop = 0;
    d->documentMenu = winLabelDocumentMenu();
    d->windowMenu = winLabelWindowMenu();
    d->documentKind = DOCKIND_DEFAULT;
    d->paraStyleShown = -1;
  }
  // Text frame defaults.
  if (ok) ok = InitFrameDefaults(d, page);
  if (!ok) {
    winClearDocument(d);
    return 0;
  }
  // Accelerators, merge fields, OLE container.
  d->accelerators = winProgramAccelerators();
  mrgSetDefaultFieldList(d);
  d->oleContainer = static_cast<GXOLECONTAINER*>(objCreateOleDocument(d));
  return 1;
}

DOCUMENTSTR* winNewDocument(const WINPAGEDEF* page) {
  auto* d = static_cast<DOCUMENTSTR*>(vmAlloc(sizeof(DOCUMENTSTR), 1));
  if (!d) return nullptr;
  if (!winInitDocument(d, page, winUntitledCounter() + 1, 0)) {
    winFreeDocument(d);
    return nullptr;
  }
  return d;
}
