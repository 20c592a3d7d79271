// The stock wizard: a label sheet of the user's own described page by page
// (sheet, labels, blocks, name), written as a user template holding one
// stock. Each page is a data-driven dialog: OK goes on, Back (control 3)
// goes back without checking, Cancel leaves without writing anything.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "doc/layoutset.h"
#include "doc/services.h"
#include "gxmemman/findfile.h"
#include "gxmemman/strings.h"
#include "gxwin/dlgdraw.h"
#include "stocks/catalogues.h"
#include "stocks/customstock.h"
#include "stocks/stocks.h"

namespace {

constexpr uint16_t kSpan = 0x0100, kRound = 0x2000, kStaggered = 0x4000;
constexpr int32_t kStride = static_cast<int32_t>(sizeof(CUSTOMSTOCKITEM));
constexpr int32_t kTries = 16;
constexpr uint32_t kPages[] = {1111, 1113, 1115, 1116, 1119, 1120};
constexpr int32_t kBack = 3;

struct Wizard {
  HWND owner{};
  CUSTOMSTOCKSTR stock{};
  int32_t blocks = 1, current = 0;
  int32_t type[STK_WIZARD_MAX_BLOCKS];
  int32_t geometryEdited = 0;
  int32_t back = 0;
  int32_t createProject = 0;
  GXSTRLIST descriptions{};
  GXINTLIST numbers{};
  std::vector<std::u16string> blockTexts;
  std::vector<const char16_t*> blockList;
  char16_t blockFormat[256] = {0};
  GXGENDIALOGSTR* items = nullptr;
  int32_t count = 0;
  uint32_t page = 0;
};

LABELPARTSTR* Geo(Wizard* w, int32_t i) { return &w->stock.items[i].geometry; }
int32_t Value(Wizard* w, int32_t item) { return static_cast<int32_t>(w->items[item].value); }
void Set(Wizard* w, int32_t item, int64_t v) {
  if (w->items[item].value != v) w->items[item].flags |= GXDLG_CHANGED;
  w->items[item].value = v;
}
int16_t I16(int32_t v) { return static_cast<int16_t>(std::clamp(v, -32768, 32767)); }

CUSTOMCHECKSTR Check(Wizard* w, int32_t sheet, int32_t sizes, int32_t spacing) {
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

// Sheet page: 0 width, 1 height, 2 feed (0 sideways, 1 upright), 3 parts.
void TakeSheet(Wizard* w) {
  SHEETLAYOUTSTR& s = w->stock.layout;
  s.pageWidth = static_cast<uint32_t>(std::max(0, Value(w, 0)));
  s.pageHeight = static_cast<uint32_t>(std::max(0, Value(w, 1)));
  s.flags = static_cast<uint16_t>(Value(w, 2) == 1 ? (s.flags & ~1u) : (s.flags | 1u));
  s.sides = 2;
  s.sheets = static_cast<uint32_t>(std::max(0, Value(w, 3)));
  if (!w->geometryEdited) {
    // Until the blocks page was applied, block 0 spans the page less half
    // an inch on every side.
    LABELPARTSTR* g = Geo(w, 0);
    g->originX = g->originY = 600;
    g->stepX = I16(static_cast<int32_t>(s.pageWidth) - 1200);
    g->stepY = I16(static_cast<int32_t>(s.pageHeight) - 1200);
  }
}

// Label page: 0 type, 1 width, 2 height, 3 and 4 bleeds, 5 round, 6 text.
void ApplyLabel(Wizard* w) {
  const int32_t hb = Value(w, 3), vb = Value(w, 4);
  TYPEENTRYSTR entry{};
  const int32_t chosen = Value(w, 0);
  const bool typed = chosen >= 0 && chosen < w->numbers.count && stkGetStockEntry(w->numbers.values[chosen], &entry);
  const GXCHAR* text = w->items[6].text ? w->items[6].text : u"";
  for (int32_t b = 0; b < w->blocks; ++b) {
    LABELPARTSTR* g = Geo(w, b);
    g->width = I16(Value(w, 1));
    g->height = I16(Value(w, 2));
    g->offsetX = I16(hb < 0 ? -hb : 0);
    g->marginX = I16(hb < 0 ? 0 : hb);
    g->offsetY = I16(vb < 0 ? -vb : 0);
    g->marginY = I16(vb < 0 ? 0 : vb);
    g->flags = static_cast<uint16_t>(Value(w, 5) ? (g->flags | kRound) : (g->flags & ~kRound));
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
void TypeSize(Wizard* w) {
  TYPEENTRYSTR entry{};
  const int32_t chosen = Value(w, 0);
  if (chosen < 0 || chosen >= w->numbers.count || !stkGetStockEntry(w->numbers.values[chosen], &entry)) return;
  if (entry.hasSize) {
    Set(w, 1, entry.width);
    Set(w, 2, entry.height);
    Geo(w, 0)->width = I16(static_cast<int32_t>(entry.width));
    Geo(w, 0)->height = I16(static_cast<int32_t>(entry.height));
  }
  Set(w, 5, entry.flagBit0 ? 1 : 0);
}

int32_t CheckLabel(Wizard* w) {
  if (Check(w, 0, 1, 0).message) return 0;
  const GXCHAR* text = w->items[6].text;
  if (!text || !text[0]) {
    stkEditorMessage(w->owner, 0, STK_MSG_DESCRIBE, 1, nullptr, nullptr);
    return 0;
  }
  return 1;
}

// Blocks page: 0 block list, 1 columns, 2 rows, 3 and 4 origin, 5 and 6
// steps, 7 staggered.
void BlockList(Wizard* w) {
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
  w->items[0].entries = w->blockList.data();
  w->items[0].entryCount = w->blocks;
  w->items[0].upper = w->blocks - 1;
  Set(w, 0, w->current);
}

void ShowBlock(Wizard* w) {
  const LABELPARTSTR* g = Geo(w, w->current);
  Set(w, 1, g->columns);
  Set(w, 2, g->rows);
  Set(w, 3, g->originX);
  Set(w, 4, g->originY);
  Set(w, 5, g->stepX);
  Set(w, 6, g->stepY);
  Set(w, 7, (g->flags & kStaggered) ? 1 : 0);
}

void ApplyBlock(Wizard* w) {
  w->geometryEdited = 1;
  LABELPARTSTR* g = Geo(w, w->current);
  g->columns = I16(Value(w, 1));
  g->rows = I16(Value(w, 2));
  g->originX = I16(Value(w, 3));
  g->originY = I16(Value(w, 4));
  g->stepX = I16(Value(w, 5));
  g->stepY = I16(Value(w, 6));
  g->flags = static_cast<uint16_t>(Value(w, 7) ? ((g->flags & ~kSpan) | kStaggered) : ((g->flags & ~kStaggered) | kSpan));
}

void AddBlock(Wizard* w) {
  if (w->blocks > STK_WIZARD_MAX_BLOCKS - 1) return;
  ApplyBlock(w);
  w->stock.items[w->blocks] = w->stock.items[0];
  w->type[w->blocks] = w->type[0];
  w->current = w->blocks++;
  BlockList(w);
  ShowBlock(w);
}

void RemoveBlock(Wizard* w) {
  if (w->blocks < 2) return;
  for (int32_t i = w->current; i + 1 < w->blocks; ++i) {
    w->stock.items[i] = w->stock.items[i + 1];
    w->type[i] = w->type[i + 1];
  }
  --w->blocks;
  w->stock.items[w->blocks] = CUSTOMSTOCKITEM{};
  if (w->current >= w->blocks) w->current = w->blocks - 1;
  BlockList(w);
  ShowBlock(w);
}

LRESULT PageProc(HWND, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) {
    auto* w = reinterpret_cast<Wizard*>(lParam);
    if (!w || HIWORD(wParam) != 5) return 0;
    const uint32_t control = LOWORD(wParam);
    if (control == kBack) {
      w->back = 1;
    } else if (w->page == 1116 && control == 262) {
      AddBlock(w);
    } else if (w->page == 1116 && control == 264) {
      RemoveBlock(w);
    }
    return 1;
  }
  if (message != GXDLG_ITEMCHANGED || !lParam) return 0;
  const auto* n = reinterpret_cast<const GXDLGNOTIFYSTR*>(lParam);
  auto* w = reinterpret_cast<Wizard*>(n->state);
  if (!w) return 0;
  const int32_t item = static_cast<int32_t>(wParam);
  if (w->page == 1115) {
    ApplyLabel(w);
    if (item == 0) {
      TypeSize(w);
      ApplyLabel(w);
    }
  } else if (w->page == 1116) {
    if (item == 0) {
      const int32_t to = std::clamp(Value(w, 0), 0, w->blocks - 1);
      ApplyBlock(w);
      w->current = to;
      ShowBlock(w);
    } else {
      ApplyBlock(w);
    }
  }
  return 1;
}

// Fills page `id`'s items from the state as the page opens.
void OpenPage(Wizard* w, uint32_t id) {
  const SHEETLAYOUTSTR& s = w->stock.layout;
  if (id == 1113) {
    w->stock.red = w->stock.green = w->stock.blue = 255;
    if (s.pageWidth) {
      Set(w, 0, s.pageWidth);
      Set(w, 1, s.pageHeight);
      Set(w, 2, (s.flags & 1) ? 0 : 1);
      Set(w, 3, s.sheets);
    }
  } else if (id == 1115) {
    w->items[0].entries = const_cast<const char16_t* const*>(w->descriptions.index);
    w->items[0].entryCount = static_cast<int32_t>(w->descriptions.count);
    w->items[0].upper = std::max<int32_t>(0, static_cast<int32_t>(w->descriptions.count) - 1);
    Set(w, 0, w->type[0]);
    const LABELPARTSTR* g = Geo(w, 0);
    if (g->width > 0) {
      Set(w, 1, g->width);
      Set(w, 2, g->height);
    }
    Set(w, 3, g->offsetX > 0 ? -g->offsetX : g->marginX);
    Set(w, 4, g->offsetY > 0 ? -g->offsetY : g->marginY);
    Set(w, 5, (g->flags & kRound) ? 1 : 0);
    if (w->items[6].text && w->items[6].textSize > 0)
      gxCopyString(w->items[6].text, w->stock.items[0].blockName, w->items[6].textSize);
  } else if (id == 1116) {
    BlockList(w);
    ShowBlock(w);
  } else if (id == 1119) {
    if (w->items[0].text && w->items[0].textSize > 0) gxCopyString(w->items[0].text, w->stock.name, w->items[0].textSize);
  }
}

// Checks and takes the page; 1 when the wizard may go on.
int32_t LeavePage(Wizard* w, uint32_t id) {
  switch (id) {
    case 1113:
      TakeSheet(w);
      return Check(w, 1, 0, 0).message ? 0 : 1;
    case 1115:
      ApplyLabel(w);
      return CheckLabel(w);
    case 1116:
      ApplyBlock(w);
      return Check(w, 0, 0, 1).message ? 0 : 1;
    case 1119: {
      gxCopyString(w->stock.name, w->items[0].text ? w->items[0].text : u"", 384);
      if (!w->stock.name[0]) {
        stkEditorMessage(w->owner, 0, STK_MSG_NO_NAME, 0, nullptr, nullptr);
        return 0;
      }
      char16_t path[261] = {0};
      if (!stkUserTemplatePath(w->stock.name, path, 261)) {
        stkEditorMessage(w->owner, 0, STK_MSG_BAD_NAME, 0, nullptr, nullptr);
        return 0;
      }
      if (gxFileExists(path) && stkEditorMessage(w->owner, 4, STK_MSG_OVERWRITE, 0, nullptr, nullptr) != 6) return 0;
      return 1;
    }
    case 1120:
      w->createProject = Value(w, 0) ? 1 : 0;
      return 1;
    default:
      return 1;
  }
}

}  // namespace

int32_t stkRunStockWizard(HWND owner, char16_t* path, int32_t capacity, int32_t* createProject) {
  if (createProject) *createProject = 0;
  if (path && capacity > 0) path[0] = 0;
  auto state = std::make_unique<Wizard>();
  Wizard* w = state.get();
  w->owner = owner;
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
  // The remembered design type, when it is still offered.
  char16_t remembered[128] = {0};
  gxGetCfgString(u"BCPlumerix", u"TempWizMotiflex", u"", remembered, 128);
  for (uint32_t i = 0; remembered[0] && i < w->descriptions.count; ++i)
    if (gxCompareStrings(w->descriptions.index[i], remembered, TRUE) == 0) w->type[0] = static_cast<int32_t>(i);

  int32_t step = 0, finished = 0, tries = 0;
  const int32_t last = static_cast<int32_t>(std::size(kPages)) - 1;
  while (step >= 0 && step <= last && tries < kTries * 8) {
    ++tries;
    const uint32_t id = kPages[step];
    w->page = id;
    w->items = gxLoadDialogData(gxGetAppRes(), id, &w->count);
    if (!w->items) break;
    OpenPage(w, id);
    w->back = 0;
    const int32_t ok = gxGenDialogBox(gxGetAppRes(), id, owner, PageProc, w->items, w->count,
                                      reinterpret_cast<intptr_t>(w));
    int32_t next = -1;
    if (ok && w->back) {
      // Back never checks; the first page has no page before it.
      next = step > 0 ? step - 1 : step;
    } else if (ok && LeavePage(w, id)) {
      if (step == last) finished = 1;
      next = step + 1;
    } else if (ok && !gxDialogAnsweredByDefault(id)) {
      next = step;  // the refused page stays
    }
    gxFreeDialogData(w->items, w->count);
    w->items = nullptr;
    step = next;
    if (finished) break;
  }
  int32_t written = 0;
  if (finished) {
    // The remembered design type.
    const int32_t t = w->type[0];
    const char16_t* description = t >= 0 && t < static_cast<int32_t>(w->descriptions.count) ? w->descriptions.index[t] : u"";
    char16_t kept[128] = {0};
    gxCopyString(kept, description, 128);
    gxWriteCfgString(u"BCPlumerix", u"TempWizMotiflex", kept);
    // The blocks become one part: block 0 and its chained grids.
    SHEETLAYOUTSTR& s = w->stock.layout;
    s.blocks = 1;
    s.items = static_cast<uint32_t>(w->blocks);
    for (int32_t i = 0; i < w->blocks; ++i) {
      Geo(w, i)->next = 0;
      Geo(w, i)->owner = 0;
      if (i > 0) Geo(w, i - 1)->next = static_cast<int16_t>(i);
    }
    char16_t target[261] = {0};
    if (stkUserTemplatePath(w->stock.name, target, 261)) {
      written = docWriteStockFile(target, &w->stock);
      if (path && capacity > 0) gxCopyString(path, target, capacity);
    }
    catRefreshUser();
    if (createProject) *createProject = w->createProject;
  }
  gxStrListFree(&w->descriptions);
  gxIntListFree(&w->numbers);
  stkFreeCustomStock(&w->stock);
  return finished ? (written ? 1 : 2) : 0;
}
