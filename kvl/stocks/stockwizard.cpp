// The stock wizard: a label sheet of the user's own described page by page
// (sheet, labels, blocks, name), written as a user template holding one
// stock. Each page is a data-driven dialog: OK asks the wizard for the next
// page, Back (control 3) for the previous one without checking, Cancel
// leaves without writing anything.
//
// The blocks page takes its steps as the editor's pages do: for a grid that
// is not staggered a step is the grid's span (the first label's left edge
// to the last label's right edge, or top to bottom), and the labels are
// shared out evenly over it; for a staggered grid it is the distance from
// one label to the next.
#include "stocks/stockwizard.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "doc/layoutset.h"
#include "doc/services.h"
#include "gxmemman/findfile.h"
#include "gxmemman/strings.h"
#include "gxwin/dlgdraw.h"
#include "gxwin/dlgres.h"
#include "gxwin/dlgitems.h"
#include "gxwin/gdi.h"
#include "gxwin/wizard.h"
#include "stocks/catalogues.h"
#include "stocks/chooser.h"

namespace {

constexpr uint16_t kSpan = 0x0100, kRound = 0x2000, kStaggered = 0x4000;
constexpr int32_t kStride = static_cast<int32_t>(sizeof(CUSTOMSTOCKITEM));
constexpr int32_t kBack = 3;

// The pages in order, the control each shows in the list font, and the
// control that takes the focus after a refused check.
struct Page {
  uint32_t id;
  int32_t fontControl;
  GXGENDLGPROC proc;
};

// The wizard whose pages are shown on this thread: under the window
// library's wizard the pages' dialogs carry no state of their own.
thread_local CUSTOMWIZARDSTR* t_wizard = nullptr;

LABELPARTSTR* Geo(CUSTOMWIZARDSTR* w, int32_t i) { return &w->stock.items[i].geometry; }
int32_t Value(CUSTOMWIZARDSTR* w, int32_t item) {
  return item < w->count ? static_cast<int32_t>(w->items[item].value) : 0;
}
void Set(CUSTOMWIZARDSTR* w, int32_t item, int64_t v) {
  if (item >= w->count) return;
  if (w->items[item].value != v) w->items[item].flags |= GXDLG_CHANGED;
  w->items[item].value = v;
}
int16_t I16(int32_t v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }
GXGENDIALOGSTR* ItemOfControl(CUSTOMWIZARDSTR* w, int32_t control) {
  for (int32_t i = 0; i < w->count; ++i)
    if (w->items[i].control == control) return &w->items[i];
  return nullptr;
}

CUSTOMCHECKSTR Check(CUSTOMWIZARDSTR* w, int32_t sheet, int32_t sizes, int32_t spacing) {
  w->stock.layout.blocks = w->stock.layout.items = static_cast<uint32_t>(w->blocks);
  CUSTOMCHECKSTR c{};
  c.sheet = &w->stock.layout;
  c.items = Geo(w, 0);
  c.stride = kStride;
  c.checkSheet = sheet;
  c.checkSizes = sizes;
  c.checkSpacing = spacing;
  stkCheckCustomSheet(&c);
  if (c.message) stkEditorMessage(w->owner, 0, c.message, c.block, c.text, nullptr);
  return c;
}

void AddBlock(CUSTOMWIZARDSTR* w) {
  if (w->blocks > STK_WIZARD_MAX_BLOCKS - 1) return;
  stkWizardApplyBlock(w);
  w->stock.items[w->blocks] = w->stock.items[0];
  w->type[w->blocks] = w->type[0];
  w->current = w->blocks++;
  stkWizardBlockList(w);
  stkWizardShowBlock(w);
}

void RemoveBlock(CUSTOMWIZARDSTR* w) {
  if (w->blocks < 2) return;
  for (int32_t i = w->current; i + 1 < w->blocks; ++i) {
    w->stock.items[i] = w->stock.items[i + 1];
    w->type[i] = w->type[i + 1];
  }
  --w->blocks;
  w->stock.items[w->blocks] = CUSTOMSTOCKITEM{};
  if (w->current >= w->blocks) w->current = w->blocks - 1;
  stkWizardBlockList(w);
  stkWizardShowBlock(w);
}

// Commands every page answers: OK and Cancel are handled, Back marks the
// page for going back.
LRESULT PageCommand(CUSTOMWIZARDSTR* w, WPARAM wParam) {
  const uint32_t control = LOWORD(wParam);
  if (control == kBack && HIWORD(wParam) == 5) w->back = 1;
  return control == 1 || control == 2 || control == kBack ? 1 : 0;
}

// The state a page's message is for: the dialog's own state when it has
// one, else the wizard shown on this thread.
CUSTOMWIZARDSTR* StateOf(uint32_t message, LPARAM lParam) {
  if (message == WM_COMMAND && lParam) return reinterpret_cast<CUSTOMWIZARDSTR*>(lParam);
  if (message == GXDLG_ITEMCHANGED && lParam)
    if (auto* w = reinterpret_cast<CUSTOMWIZARDSTR*>(reinterpret_cast<const GXDLGNOTIFYSTR*>(lParam)->state)) return w;
  return t_wizard;
}

CUSTOMWIZARDSTR* Changed(uint32_t message, LPARAM lParam) {
  if (message != GXDLG_ITEMCHANGED || !lParam) return nullptr;
  return StateOf(message, lParam);
}

// A page about to show (GXWIZ_PREPARE: wParam the item count, lParam the
// items) becomes the shown page and is filled from the state.
void PreparePage(uint32_t id, WPARAM count, LPARAM items);

// A page with no fields of its own to follow: it is prepared, and answers
// OK, Cancel and Back.
LRESULT PlainPage(uint32_t id, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message == GXWIZ_PREPARE) {
    PreparePage(id, wParam, lParam);
    return 1;
  }
  if (message == WM_COMMAND)
    if (CUSTOMWIZARDSTR* w = StateOf(message, lParam)) return PageCommand(w, wParam);
  return 0;
}

LRESULT stkWizardIntroProc(HWND, uint32_t message, WPARAM wParam, LPARAM lParam) {
  return PlainPage(STK_WIZ_INTRO, message, wParam, lParam);
}

LRESULT stkWizardSheetProc(HWND, uint32_t message, WPARAM wParam, LPARAM lParam) {
  return PlainPage(STK_WIZ_SHEET, message, wParam, lParam);
}

LRESULT stkWizardLabelProc(HWND, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message != GXDLG_ITEMCHANGED) return PlainPage(STK_WIZ_LABEL, message, wParam, lParam);
  CUSTOMWIZARDSTR* w = Changed(message, lParam);
  if (!w) return 0;
  stkWizardApplyLabel(w);
  if (static_cast<int32_t>(wParam) == STK_WIZ_LABEL_TYPE) {
    stkWizardTypeSize(w);
    stkWizardApplyLabel(w);
  }
  return 1;
}

LRESULT stkWizardBlocksProc(HWND, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message == GXWIZ_PREPARE) return PlainPage(STK_WIZ_BLOCKS, message, wParam, lParam);
  if (message == WM_COMMAND) {
    CUSTOMWIZARDSTR* w = StateOf(message, lParam);
    if (!w) return 0;
    if (HIWORD(wParam) == 5 && LOWORD(wParam) == 262) {
      AddBlock(w);
      return 1;
    }
    if (HIWORD(wParam) == 5 && LOWORD(wParam) == 264) {
      RemoveBlock(w);
      return 1;
    }
    return PageCommand(w, wParam);
  }
  CUSTOMWIZARDSTR* w = Changed(message, lParam);
  if (!w) return 0;
  if (static_cast<int32_t>(wParam) == STK_WIZ_BLOCK_LIST) {
    const int32_t to = std::clamp(Value(w, STK_WIZ_BLOCK_LIST), 0, w->blocks - 1);
    stkWizardApplyBlock(w);
    w->current = to;
    stkWizardShowBlock(w);
  } else {
    stkWizardApplyBlock(w);
  }
  return 1;
}

LRESULT stkWizardNameProc(HWND, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message != GXDLG_ITEMCHANGED) return PlainPage(STK_WIZ_NAME, message, wParam, lParam);
  CUSTOMWIZARDSTR* w = Changed(message, lParam);
  if (!w) return 0;
  stkWizardNameCheck(w);
  return 1;
}

LRESULT stkWizardFinishProc(HWND, uint32_t message, WPARAM wParam, LPARAM lParam) {
  return PlainPage(STK_WIZ_FINISH, message, wParam, lParam);
}

const Page kPages[STK_WIZ_STEPS] = {
    {STK_WIZ_INTRO, 200, stkWizardIntroProc}, {STK_WIZ_SHEET, 210, stkWizardSheetProc},
    {STK_WIZ_LABEL, 240, stkWizardLabelProc}, {STK_WIZ_BLOCKS, 260, stkWizardBlocksProc},
    {STK_WIZ_NAME, 300, stkWizardNameProc},   {STK_WIZ_FINISH, 310, stkWizardFinishProc},
};

// The font control's item lets go of the list font before the page's
// data is freed.
void ClosePage(CUSTOMWIZARDSTR* w) {
  if (!w->items) return;
  for (int32_t i = 0; i < w->count; ++i)
    if (w->stkWizardFont && gxDlgGetItemFont(&w->items[i]) == w->stkWizardFont)
      gxDlgSetItemFont(&w->items[i], nullptr);
  gxFreeDialogData(w->items, w->count);
  w->items = nullptr;
  w->count = 0;
}

// The shown page's step by its template.
int32_t StepOf(uint32_t id) {
  for (int32_t i = 0; i < STK_WIZ_STEPS; ++i)
    if (kPages[i].id == id) return i;
  return -1;
}

void PreparePage(uint32_t id, WPARAM count, LPARAM items) {
  CUSTOMWIZARDSTR* w = t_wizard;
  if (!w) return;
  w->step = StepOf(id);
  w->items = reinterpret_cast<GXGENDIALOGSTR*>(items);
  w->count = w->items ? static_cast<int32_t>(count) : 0;
  w->back = 0;
  stkWizardOpenPage(w);
}

}  // namespace

void stkWizardStart(CUSTOMWIZARDSTR* w, HWND owner) {
  w->owner = owner;
  w->blocks = 1;
  w->current = 0;
  std::fill(std::begin(w->type), std::end(w->type), -1);
  LABELPARTSTR* g = Geo(w, 0);
  g->columns = g->rows = 1;
  g->flags = kSpan;
  g->width = 3000;
  g->height = 2000;
  w->stock.layout.sides = 2;
  w->stock.layout.sheets = 1;
  stkListStockDescriptions(&w->descriptions, &w->numbers);
  if (!gxLoadString(gxGetAppRes(), 1644, w->blockFormat, 256)) gxCopyString(w->blockFormat, u"Block %d of %d", 256);
  char16_t remembered[128] = {0};
  gxGetCfgString(u"BCPlumerix", u"TempWizMotiflex", u"", remembered, 128);
  // The remembered design type, when it is still offered.
  if (remembered[0]) {
    const int32_t at = stkWizardTypeIndex(w, remembered);
    if (at < static_cast<int32_t>(w->descriptions.count) &&
        gxCompareStrings(w->descriptions.index[at], remembered, TRUE) == 0)
      w->type[0] = at;
  }
  w->stkWizardFont = stkCreateListFont();
}

void stkWizardFree(CUSTOMWIZARDSTR* w) {
  ClosePage(w);
  gxStrListFree(&w->descriptions);
  gxIntListFree(&w->numbers);
  stkFreeCustomStock(&w->stock);
  if (w->stkWizardFont) gxDeleteFont(w->stkWizardFont);
  w->stkWizardFont = nullptr;
}

// Sheet page: width, height, feed (0 sideways, 1 upright), parts.
void stkWizardTakeSheet(CUSTOMWIZARDSTR* w) {
  SHEETLAYOUTSTR& s = w->stock.layout;
  s.pageWidth = static_cast<uint32_t>(std::max(0, Value(w, STK_WIZ_SHEET_WIDTH)));
  s.pageHeight = static_cast<uint32_t>(std::max(0, Value(w, STK_WIZ_SHEET_HEIGHT)));
  s.flags = static_cast<uint16_t>(Value(w, STK_WIZ_SHEET_FEED) == 1 ? (s.flags & ~1u) : (s.flags | 1u));
  s.sides = 2;
  s.sheets = static_cast<uint32_t>(std::max(0, Value(w, STK_WIZ_SHEET_PARTS)));
  if (!w->geometryEdited) {
    // Until the blocks page was applied, block 0 spans the page less half
    // an inch on every side.
    LABELPARTSTR* g = Geo(w, 0);
    g->originX = g->originY = 600;
    g->stepX = I16(static_cast<int32_t>(s.pageWidth) - 1200);
    g->stepY = I16(static_cast<int32_t>(s.pageHeight) - 1200);
  }
}

int32_t stkWizardCheckSheet(CUSTOMWIZARDSTR* w) { return Check(w, 1, 0, 0).message ? 0 : 1; }

void stkWizardShowLabel(CUSTOMWIZARDSTR* w) {
  const LABELPARTSTR* g = Geo(w, 0);
  if (g->width > 0) {
    Set(w, STK_WIZ_LABEL_WIDTH, g->width);
    Set(w, STK_WIZ_LABEL_HEIGHT, g->height);
  }
  Set(w, STK_WIZ_LABEL_HBLEED, g->offsetX > 0 ? -g->offsetX : g->marginX);
  Set(w, STK_WIZ_LABEL_VBLEED, g->offsetY > 0 ? -g->offsetY : g->marginY);
  Set(w, STK_WIZ_LABEL_ROUND, (g->flags & kRound) ? 1 : 0);
  GXGENDIALOGSTR* text = w->count > STK_WIZ_LABEL_TEXT ? &w->items[STK_WIZ_LABEL_TEXT] : nullptr;
  if (text && text->text && text->textSize > 0) gxCopyString(text->text, w->stock.items[0].blockName, text->textSize);
}

// Label page: every block takes the size, bleeds, roundness, type and
// description.
void stkWizardApplyLabel(CUSTOMWIZARDSTR* w) {
  const int32_t hb = Value(w, STK_WIZ_LABEL_HBLEED), vb = Value(w, STK_WIZ_LABEL_VBLEED);
  TYPEENTRYSTR entry{};
  const int32_t chosen = Value(w, STK_WIZ_LABEL_TYPE);
  const bool typed = chosen >= 0 && chosen < w->numbers.count && stkGetStockEntry(w->numbers.values[chosen], &entry);
  const GXCHAR* text = w->count > STK_WIZ_LABEL_TEXT && w->items[STK_WIZ_LABEL_TEXT].text
                           ? w->items[STK_WIZ_LABEL_TEXT].text
                           : u"";
  for (int32_t b = 0; b < w->blocks; ++b) {
    LABELPARTSTR* g = Geo(w, b);
    g->width = I16(Value(w, STK_WIZ_LABEL_WIDTH));
    g->height = I16(Value(w, STK_WIZ_LABEL_HEIGHT));
    g->offsetX = I16(hb < 0 ? -hb : 0);
    g->marginX = I16(hb < 0 ? 0 : hb);
    g->offsetY = I16(vb < 0 ? -vb : 0);
    g->marginY = I16(vb < 0 ? 0 : vb);
    g->flags = static_cast<uint16_t>(Value(w, STK_WIZ_LABEL_ROUND) ? (g->flags | kRound) : (g->flags & ~kRound));
    CUSTOMSTOCKITEM& it = w->stock.items[b];
    w->type[b] = typed ? chosen : -1;
    gxCopyString(it.typeName, typed && entry.name ? entry.name : u"", 128);
    gxCopyString(it.blockName, text, 128);
    it.red = w->stock.red;
    it.green = w->stock.green;
    it.blue = w->stock.blue;
  }
}

// The design type's size and roundness on the page and block 0.
void stkWizardTypeSize(CUSTOMWIZARDSTR* w) {
  TYPEENTRYSTR entry{};
  const int32_t chosen = Value(w, STK_WIZ_LABEL_TYPE);
  if (chosen < 0 || chosen >= w->numbers.count || !stkGetStockEntry(w->numbers.values[chosen], &entry)) return;
  if (entry.hasSize) {
    Set(w, STK_WIZ_LABEL_WIDTH, entry.width);
    Set(w, STK_WIZ_LABEL_HEIGHT, entry.height);
    Geo(w, 0)->width = I16(static_cast<int32_t>(entry.width));
    Geo(w, 0)->height = I16(static_cast<int32_t>(entry.height));
  }
  Set(w, STK_WIZ_LABEL_ROUND, entry.flagBit0 ? 1 : 0);
}

int32_t stkWizardCheckLabel(CUSTOMWIZARDSTR* w) {
  if (Check(w, 0, 1, 0).message) return 0;
  const GXCHAR* text = w->count > STK_WIZ_LABEL_TEXT ? w->items[STK_WIZ_LABEL_TEXT].text : nullptr;
  if (!text || !text[0]) {
    stkEditorMessage(w->owner, 0, STK_MSG_DESCRIBE, 1, nullptr, nullptr);
    return 0;
  }
  return 1;
}

// Blocks page: the block list's texts "Block i of n".
void stkWizardBlockList(CUSTOMWIZARDSTR* w) {
  w->blockTexts.clear();
  w->blockList.clear();
  for (int32_t i = 1; i <= w->blocks; ++i) {
    std::u16string t;
    int32_t used = 0;
    for (const char16_t* p = w->blockFormat; *p; ++p) {
      if (p[0] == u'%' && p[1] == u'd') {
        const std::string n = std::to_string(used++ == 0 ? i : w->blocks);
        t.append(n.begin(), n.end());
        ++p;
      } else {
        t.push_back(*p);
      }
    }
    w->blockTexts.push_back(t);
  }
  for (const std::u16string& t : w->blockTexts) w->blockList.push_back(t.c_str());
  if (w->count <= STK_WIZ_BLOCK_LIST) return;
  w->items[STK_WIZ_BLOCK_LIST].entries = w->blockList.data();
  w->items[STK_WIZ_BLOCK_LIST].entryCount = w->blocks;
  w->items[STK_WIZ_BLOCK_LIST].upper = w->blocks - 1;
  Set(w, STK_WIZ_BLOCK_LIST, w->current);
}

void stkWizardShowBlock(CUSTOMWIZARDSTR* w) {
  const LABELPARTSTR* g = Geo(w, w->current);
  Set(w, STK_WIZ_BLOCK_COLUMNS, g->columns);
  Set(w, STK_WIZ_BLOCK_ROWS, g->rows);
  Set(w, STK_WIZ_BLOCK_X, g->originX);
  Set(w, STK_WIZ_BLOCK_Y, g->originY);
  Set(w, STK_WIZ_BLOCK_STEP_X, g->stepX);
  Set(w, STK_WIZ_BLOCK_STEP_Y, g->stepY);
  Set(w, STK_WIZ_BLOCK_STAGGERED, (g->flags & kStaggered) ? 1 : 0);
}

// The typed steps are kept as typed: a span for a span-layout grid, the
// label pitch for a staggered one.
void stkWizardApplyBlock(CUSTOMWIZARDSTR* w) {
  w->geometryEdited = 1;
  LABELPARTSTR* g = Geo(w, w->current);
  g->columns = I16(Value(w, STK_WIZ_BLOCK_COLUMNS));
  g->rows = I16(Value(w, STK_WIZ_BLOCK_ROWS));
  g->originX = I16(Value(w, STK_WIZ_BLOCK_X));
  g->originY = I16(Value(w, STK_WIZ_BLOCK_Y));
  g->stepX = I16(Value(w, STK_WIZ_BLOCK_STEP_X));
  g->stepY = I16(Value(w, STK_WIZ_BLOCK_STEP_Y));
  g->flags = static_cast<uint16_t>(Value(w, STK_WIZ_BLOCK_STAGGERED) ? ((g->flags & ~kSpan) | kStaggered)
                                                                     : ((g->flags & ~kStaggered) | kSpan));
}

int32_t stkWizardCheckSpacing(CUSTOMWIZARDSTR* w) { return Check(w, 0, 0, 1).message ? 0 : 1; }

// Name page: Next only with a name.
void stkWizardNameCheck(CUSTOMWIZARDSTR* w) {
  GXGENDIALOGSTR* next = ItemOfControl(w, 1);
  const GXCHAR* name = w->count > 0 ? w->items[0].text : nullptr;
  if (!next) return;
  if (name && name[0]) next->flags &= ~GXDLG_DISABLED;
  else next->flags |= GXDLG_DISABLED;
}

int32_t stkWizardTemplatePath(const GXCHAR* name, GXCHAR* out, int32_t capacity) {
  return stkUserTemplatePath(name, out, capacity);
}

int32_t stkWizardTypeIndex(const CUSTOMWIZARDSTR* w, const GXCHAR* description) {
  for (uint32_t i = 0; description && description[0] && i < w->descriptions.count; ++i)
    if (gxCompareStrings(w->descriptions.index[i], description, TRUE) == 0) return static_cast<int32_t>(i);
  return 0;
}

void stkWizardRememberType(const CUSTOMWIZARDSTR* w) {
  const int32_t t = w->type[0];
  const char16_t* description =
      t >= 0 && t < static_cast<int32_t>(w->descriptions.count) ? w->descriptions.index[t] : u"";
  char16_t kept[128] = {0};
  gxCopyString(kept, description, 128);
  gxWriteCfgString(u"BCPlumerix", u"TempWizMotiflex", kept);
}

void stkWizardOpenPage(CUSTOMWIZARDSTR* w) {
  if (w->step < 0 || w->step >= STK_WIZ_STEPS || !w->items) return;
  const Page& page = kPages[w->step];
  if (GXGENDIALOGSTR* caption = ItemOfControl(w, page.fontControl); caption && w->stkWizardFont)
    gxDlgSetItemFont(caption, w->stkWizardFont);
  const SHEETLAYOUTSTR& s = w->stock.layout;
  switch (page.id) {
    case STK_WIZ_SHEET:
      w->stock.red = w->stock.green = w->stock.blue = 255;
      if (s.pageWidth) {
        Set(w, STK_WIZ_SHEET_WIDTH, s.pageWidth);
        Set(w, STK_WIZ_SHEET_HEIGHT, s.pageHeight);
        Set(w, STK_WIZ_SHEET_FEED, (s.flags & 1) ? 0 : 1);
        Set(w, STK_WIZ_SHEET_PARTS, s.sheets);
      }
      break;
    case STK_WIZ_LABEL:
      if (w->count > STK_WIZ_LABEL_TYPE) {
        GXGENDIALOGSTR& list = w->items[STK_WIZ_LABEL_TYPE];
        list.entries = const_cast<const char16_t* const*>(w->descriptions.index);
        list.entryCount = static_cast<int32_t>(w->descriptions.count);
        list.upper = std::max<int32_t>(0, static_cast<int32_t>(w->descriptions.count) - 1);
      }
      Set(w, STK_WIZ_LABEL_TYPE, w->type[0]);
      stkWizardShowLabel(w);
      break;
    case STK_WIZ_BLOCKS:
      stkWizardBlockList(w);
      stkWizardShowBlock(w);
      break;
    case STK_WIZ_NAME:
      if (w->count > 0 && w->items[0].text && w->items[0].textSize > 0)
        gxCopyString(w->items[0].text, w->stock.name, w->items[0].textSize);
      stkWizardNameCheck(w);
      break;
    default:
      break;
  }
}

// Checks and takes the shown page; 1 when the wizard may go on.
static int32_t TakePage(CUSTOMWIZARDSTR* w) {
  switch (kPages[w->step].id) {
    case STK_WIZ_SHEET:
      stkWizardTakeSheet(w);
      return stkWizardCheckSheet(w);
    case STK_WIZ_LABEL:
      // The page as it stands goes to every block, and is checked there.
      stkWizardApplyLabel(w);
      return stkWizardCheckLabel(w);
    case STK_WIZ_BLOCKS:
      // The spacing is checked on the page as it stands.
      stkWizardApplyBlock(w);
      return stkWizardCheckSpacing(w);
    case STK_WIZ_NAME: {
      gxCopyString(w->stock.name, w->count > 0 && w->items[0].text ? w->items[0].text : u"", 384);
      if (!w->stock.name[0]) {
        stkEditorMessage(w->owner, 0, STK_MSG_NO_NAME, 0, nullptr, nullptr);
        return 0;
      }
      if (!stkWizardTemplatePath(w->stock.name, w->path, 261)) {
        stkEditorMessage(w->owner, 0, STK_MSG_BAD_NAME, 0, nullptr, nullptr);
        return 0;
      }
      if (gxFileExists(w->path) && stkEditorMessage(w->owner, 4, STK_MSG_OVERWRITE, 0, nullptr, nullptr) != 6)
        return 0;
      return 1;
    }
    case STK_WIZ_FINISH:
      w->createProject = Value(w, 0) ? 1 : 0;
      return 1;
    default:
      return 1;
  }
}

int32_t stkWizardNavigate(CUSTOMWIZARDSTR* w, int32_t direction) {
  if (!w || w->step < 0 || w->step >= STK_WIZ_STEPS) return direction < 0 ? 0 : -1;
  if (direction == 0) return w->step > 0 ? w->step - 1 : -1;  // Back never checks
  const int32_t passed = TakePage(w);
  if (direction < 0) return passed;
  return passed ? w->step + 1 : -1;
}

LRESULT stkWizardProc(HWND, uint32_t message, WPARAM wParam, LPARAM lParam) {
  CUSTOMWIZARDSTR* w = t_wizard;
  const auto* page = reinterpret_cast<const GXWIZARDPAGE*>(wParam);
  if (!w || (message != WM_COMMAND && (!page || StepOf(page->id) != w->step))) return 0;
  switch (message) {
    case GXWIZ_MAYLEAVE:
      // Going on checks and takes the page (check only); Back never checks.
      return lParam < 0 ? 1 : stkWizardNavigate(w, -1);
    case GXWIZ_NEXT:
    case GXWIZ_BACK: {
      auto* nav = reinterpret_cast<GXWIZARDNAV*>(lParam);
      if (!nav) return 0;
      // Next follows a passed check; Back names the step before, none
      // before the first (the page stays).
      const int32_t next = message == GXWIZ_NEXT ? w->step + 1 : stkWizardNavigate(w, 0);
      nav->finish = next >= STK_WIZ_STEPS ? 1 : 0;
      nav->page = kPages[next >= 0 && next < STK_WIZ_STEPS ? next : w->step].id;
      // The page's data goes with the page.
      w->items = nullptr;
      w->count = 0;
      return 1;
    }
    case WM_COMMAND:
      return LOWORD(wParam) == 1 || LOWORD(wParam) == 2 ? 1 : 0;
    default:
      return 0;
  }
}

int32_t stkWizardWriteStock(CUSTOMWIZARDSTR* w) {
  // The blocks become one part: block 0 and its chained grids.
  SHEETLAYOUTSTR& s = w->stock.layout;
  s.blocks = 1;
  s.items = static_cast<uint32_t>(w->blocks);
  for (int32_t i = 0; i < w->blocks; ++i) {
    Geo(w, i)->next = 0;
    Geo(w, i)->owner = 0;
    if (i > 0) Geo(w, i - 1)->next = static_cast<int16_t>(i);
  }
  if (!w->path[0] && !stkWizardTemplatePath(w->stock.name, w->path, 261)) return 0;
  return docWriteStockFile(w->path, &w->stock) ? 1 : 0;
}

int32_t stkRunStockWizard(HWND owner, char16_t* path, int32_t capacity, int32_t* createProject) {
  if (createProject) *createProject = 0;
  if (path && capacity > 0) path[0] = 0;
  if (t_wizard) return 0;  // one stock wizard at a time
  auto state = std::make_unique<CUSTOMWIZARDSTR>();
  CUSTOMWIZARDSTR* w = state.get();
  stkWizardStart(w, owner);
  GXWIZARDPAGE pages[STK_WIZ_STEPS];
  for (int32_t i = 0; i < STK_WIZ_STEPS; ++i) pages[i] = GXWIZARDPAGE{kPages[i].id, i, kPages[i].proc};
  t_wizard = w;
  const int32_t finished = gxWizard(gxGetAppRes(), STK_WIZ_DATA, owner, pages, STK_WIZ_STEPS, stkWizardProc) == 1;
  t_wizard = nullptr;
  // The window library freed the last page's data.
  w->items = nullptr;
  w->count = 0;
  int32_t written = 0;
  if (finished) {
    stkWizardRememberType(w);
    written = stkWizardWriteStock(w);
    if (path && capacity > 0) gxCopyString(path, w->path, capacity);
    catRefreshUser();
    if (createProject) *createProject = w->createProject;
  }
  stkWizardFree(w);
  return finished ? (written ? 1 : 2) : 0;
}
