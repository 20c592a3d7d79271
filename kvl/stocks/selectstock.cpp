// The stock selection dialog and its pieces: which stocks fit the blocks
// being changed, the three-level tree of them (group, subgroup, stock) cut
// from the current template category, the
// remembered choice per group and subgroup, the quick path of the print
// dialog, and the dialog run over its items (a script sets them headless).
// The document's own (embedded) stocks are offered after the catalogue's,
// from the list the document store gives (docListEmbeddedStocks).
#include "stocks/selectstock.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "doc/catentry.h"
#include "doc/services.h"
#include "doc/storeservices.h"
#include "doc/view.h"
#include "gxmemman/strings.h"
#include "gxwin/dlgdraw.h"
#include "gxwin/dlgres.h"
#include "gxwin/gxwin.h"
#include "kvos/trace.h"
#include "kvos/utf.h"
#include "stocks/catalog.h"
#include "stocks/catsearch.h"
#include "stocks/layoutgeom.h"
#include "stocks/sheetpreview.h"
#include "stocks/stocks.h"

namespace {

constexpr const char16_t* kDefaults = u"StockSelDefaults";
constexpr const char16_t* kDefaultKey = u"Default";

STKSELECTOPENHOOK g_openHook = nullptr;
void* g_openUser = nullptr;

// Letters of every script compare without case.
bool SameNoCase(const std::u16string& a, const std::u16string& b) {
  return a.size() == b.size() && gxCompareStrings(a.c_str(), b.c_str(), TRUE) == 0;
}

std::u16string Text(const GXCHAR* s) { return s ? std::u16string(s) : std::u16string(); }

std::u16string BaseName(const GXCHAR* type) {
  GXCHAR base[BLOCK_NAME_CHARS] = {};
  if (type && gxStrLen(type) < BLOCK_NAME_CHARS) stkTypeBaseName(base, type, 0);
  return base;
}

// The working state of one run of the dialog.
struct SELECTSTATESTR {
  SELECTSTOCKSTR* request = nullptr;
  std::vector<int32_t> blocks;  // the listed blocks (block indexes)
  std::vector<bool> selected;
  std::u16string currentRef;
  GXHLISTITEM* current = nullptr;  // the current stock's item
  GXHLISTITEM* found = nullptr;    // the current stock met while the tree was built
  GXHLIST* tree = nullptr;
  int32_t group = 0, subgroup = 0, row = 0;
  int32_t highlighted = 0;
  int32_t partPick = 0;
  SIZE previewSize{STK_SELECT_PREVIEW_SIZE, STK_SELECT_PREVIEW_SIZE};  // control 12
  std::map<std::u16string, std::u16string> pending;  // key path -> value

  SELECTSTATESTR() = default;
  SELECTSTATESTR(const SELECTSTATESTR&) = delete;
  SELECTSTATESTR& operator=(const SELECTSTATESTR&) = delete;
  ~SELECTSTATESTR() { gxFreeHList(tree); }

  std::vector<int32_t> SelectedBlocks() const {
    std::vector<int32_t> out;
    for (size_t i = 0; i < blocks.size(); ++i)
      if (selected[i]) out.push_back(blocks[i]);
    return out;
  }
};

// The listed blocks: the visible blocks of the layout, only the marked
// ones with onlyMarked, one at most in print mode. All start selected.
void stkListSelBlocks(SELECTSTATESTR* s) {
  SELECTSTOCKSTR* r = s->request;
  const int32_t count = std::min(stkBlockCount(r->layoutSet, r->layout), static_cast<int32_t>(LAYOUT_MAX_BLOCKS));
  for (int32_t b = 0; b < count; ++b) {
    if (stkBlockHidden(r->layoutSet, b, r->layout)) continue;
    if (r->onlyMarked && !r->blockParts[b]) continue;
    if (r->printMode && !s->blocks.empty()) break;
    s->blocks.push_back(b);
  }
  s->selected.assign(s->blocks.size(), true);
}

// The block of a listed entry (0 when there is no such entry).
int32_t stkListEntryBlock(const SELECTSTATESTR& s, int32_t entry) {
  return entry >= 0 && static_cast<size_t>(entry) < s.blocks.size() ? s.blocks[static_cast<size_t>(entry)] : 0;
}

// Whether the stock of a catalogue item fits the selected blocks.
// The stock in use is noted whatever the mode, so that ticking part-pick
// mode keeps it chosen.
bool stkStockFitsBlocks(SELECTSTATESTR* s, const GXHLISTITEM* item) {
  const auto* entry = reinterpret_cast<const CATENTRYSTR*>(item->data);
  GXCHAR ref[STK_REF_CHARS] = {};
  const bool hasRef = entry && stkFormatEntryRef(entry, ref, STK_REF_CHARS);
  const bool isCurrent = hasRef && !s->currentRef.empty() && SameNoCase(ref, s->currentRef);
  if (s->partPick || !entry) {
    if (isCurrent && !s->found) s->found = const_cast<GXHLISTITEM*>(item);
    return true;
  }
  if (entry->kind == CATENTRY_ONLINE) return false;
  SELECTSTOCKSTR* r = s->request;
  if (entry->kind == CATENTRY_STOCK && r->designSet[0]) {
    const auto* stock = reinterpret_cast<const CATSTOCKENTRYSTR*>(entry);
    if (stock->designSet[0] && !SameNoCase(Text(stock->designSet), Text(r->designSet))) return false;
  }
  if (!hasRef) return false;
  LABELSTOCKFILESTR* file = nullptr;
  LABELSTOCKLOCSTR* loc = stkResolveRef(r->layoutSet, &file, ref);
  if (!loc) return false;
  LABELSTOCKSTR stock{};
  const bool loaded = stkLoadStock(r->layoutSet, file, loc, &stock) == 1;
  stkReleaseLoc(loc);
  if (!loaded) return false;
  bool fits = true;
  if (r->printMode) {
    // The stock's print add-on is the value of its "CustomPrintDLL".
    const std::u16string addOn = Text(stkGetAttribute(&stock, u"CustomPrintDLL", u""));
    const std::u16string filter = Text(r->addOnFilter);
    if (addOn.empty()) fits = filter.empty();
    else fits = filter == u"*" || (!filter.empty() && stkSameCategory(addOn.c_str(), filter.c_str()));
  }
  if (fits && stkIsQuickStart(&stock)) fits = false;
  for (int32_t block : s->SelectedBlocks()) {
    if (!fits) break;
    const GXCHAR* type = stkBlockTypeName(r->layoutSet, block, r->layout);
    if (type && stkIsUniqueBlockName(type) && entry->kind != CATENTRY_EMBEDDED) {
      fits = false;
      break;
    }
    const std::u16string base = BaseName(type);
    bool any = false;
    for (int32_t j = 0; j < stock.parts && !any; ++j) any = SameNoCase(BaseName(stkPartTypeName(&stock, j)), base);
    fits = any;
  }
  stkFreeStock(&stock);
  if (fits && isCurrent && !s->found) s->found = const_cast<GXHLISTITEM*>(item);
  return fits;
}

// Copies the fitting stocks of a group > subgroup > stock tree.
void CopyFitting(SELECTSTATESTR* s, GXHLISTITEM* firstGroup) {
  for (GXHLISTITEM* g = firstGroup; g; g = g->nextSibling) {
    GXHLISTITEM* groupCopy = nullptr;
    for (GXHLISTITEM* sub = g->firstChild; sub; sub = sub->nextSibling) {
      GXHLISTITEM* subCopy = nullptr;
      for (GXHLISTITEM* st = sub->firstChild; st; st = st->nextSibling) {
        GXHLISTITEM* before = s->found;
        if (!stkStockFitsBlocks(s, st)) continue;
        if (!groupCopy) groupCopy = gxAddHListItem(s->tree, nullptr, g->text, g->data, g->flags, 0, g->icon, -1);
        if (groupCopy && !subCopy)
          subCopy = gxAddHListItem(s->tree, groupCopy, sub->text, sub->data, sub->flags, 0, sub->icon, -1);
        if (!subCopy) return;  // no memory: the tree holds what was copied
        GXHLISTITEM* copy = gxAddHListItem(s->tree, subCopy, st->text, st->data, st->flags, 0, st->icon, -1);
        if (before != s->found) s->found = copy;  // the copy stands for the current stock
      }
    }
  }
}

std::vector<GXHLISTITEM*> Children(GXHLISTITEM* first) {
  std::vector<GXHLISTITEM*> out;
  for (GXHLISTITEM* e = first; e; e = e->nextSibling) out.push_back(e);
  return out;
}

GXHLISTITEM* GroupItem(const SELECTSTATESTR& s) {
  const auto groups = Children(gxGetHListRoot(s.tree));
  return s.group >= 0 && s.group < static_cast<int32_t>(groups.size()) ? groups[static_cast<size_t>(s.group)]
                                                                       : nullptr;
}
GXHLISTITEM* SubgroupItem(const SELECTSTATESTR& s) {
  GXHLISTITEM* g = GroupItem(s);
  const auto subs = Children(g ? g->firstChild : nullptr);
  return s.subgroup >= 0 && s.subgroup < static_cast<int32_t>(subs.size()) ? subs[static_cast<size_t>(s.subgroup)]
                                                                           : nullptr;
}
GXHLISTITEM* StockItem(const SELECTSTATESTR& s) {
  GXHLISTITEM* sub = SubgroupItem(s);
  const auto stocks = Children(sub ? sub->firstChild : nullptr);
  return s.row >= 0 && s.row < static_cast<int32_t>(stocks.size()) ? stocks[static_cast<size_t>(s.row)] : nullptr;
}

int32_t IndexOf(GXHLISTITEM* first, const GXHLISTITEM* item) {
  int32_t i = 0;
  for (GXHLISTITEM* e = first; e; e = e->nextSibling, ++i)
    if (e == item) return i;
  return -1;
}

// Builds the tree of fitting stocks and places group, subgroup and row on
// the current stock (the first ones without it).
void stkBuildSelTree(SELECTSTATESTR* s) {
  gxFreeHList(s->tree);
  s->tree = nullptr;
  s->found = s->current = nullptr;
  s->group = s->subgroup = s->row = 0;
  if (s->SelectedBlocks().empty()) return;
  s->tree = gxInitHList(0);
  if (!s->tree) return;
  GXHLISTITEM* root = stkCurrentCategory(nullptr);
  if (root) CopyFitting(s, root->firstChild);
  // The document's own stocks: the list's top item stands as their group.
  // The copies keep the entries, which belong to the layout set.
  if (GXHLIST* own = viaStore::docListEmbeddedStocks(s->request->layoutSet)) {
    CopyFitting(s, gxGetHListRoot(own));
    gxFreeHList(own);
  }
  if (GXHLISTITEM* f = s->found) {
    GXHLISTITEM* sub = f->parent;
    GXHLISTITEM* group = sub ? sub->parent : nullptr;
    if (group) {
      s->group = std::max(0, IndexOf(gxGetHListRoot(s->tree), group));
      s->subgroup = std::max(0, IndexOf(group->firstChild, sub));
      s->row = std::max(0, IndexOf(sub->firstChild, f));
    }
  }
}

std::u16string GroupKey(const std::u16string& group) { return std::u16string(kDefaults) + u"\\" + group; }
std::u16string StockKey(const std::u16string& group, const std::u16string& sub) {
  return std::u16string(kDefaults) + u"\\" + group + u"\\" + sub;
}

// A remembered choice: the pending value when the key path has one, else
// the settings' (empty by default).
std::u16string stkSelDefaultGet(const SELECTSTATESTR& s, const std::u16string& section) {
  const auto it = s.pending.find(section);
  if (it != s.pending.end()) return it->second;
  GXCHAR value[512] = {};
  gxGetCfgString(section.substr(0, 511).c_str(), kDefaultKey, u"", value, 512);
  return value;
}

// Records a choice as pending; only OK writes it to the settings.
void stkSelDefaultPut(SELECTSTATESTR* s, const std::u16string& section, const std::u16string& value) {
  s->pending[section] = value;
}

// Makes the current stock that of the current row.
void TakeStock(SELECTSTATESTR* s, bool resetPart) {
  s->current = StockItem(*s);
  if (resetPart) s->highlighted = 0;
  s->currentRef.clear();
  if (!s->current) return;
  GXCHAR ref[STK_REF_CHARS] = {};
  if (const auto* entry = reinterpret_cast<const CATENTRYSTR*>(s->current->data))
    if (stkFormatEntryRef(entry, ref, STK_REF_CHARS)) s->currentRef = ref;
}

// The current stock becomes the pending default of its group and subgroup.
void RecordStock(SELECTSTATESTR* s) {
  GXHLISTITEM* sub = s->current ? s->current->parent : nullptr;
  GXHLISTITEM* group = sub ? sub->parent : nullptr;
  if (!group) return;
  stkSelDefaultPut(s, GroupKey(group->text), sub->text);
  stkSelDefaultPut(s, StockKey(group->text, sub->text), s->current->text);
}

// The remembered stock of the group and subgroup, made the current row
// (row 0 when it is not there).
void stkSelRestoreStock(SELECTSTATESTR* s) {
  s->row = 0;
  GXHLISTITEM* group = GroupItem(*s);
  GXHLISTITEM* sub = SubgroupItem(*s);
  if (!group || !sub) return;
  const std::u16string name = stkSelDefaultGet(*s, StockKey(group->text, sub->text));
  int32_t i = 0;
  for (GXHLISTITEM* e = sub->firstChild; e; e = e->nextSibling, ++i)
    if (name == e->text) {
      s->row = i;
      return;
    }
}

void ChooseGroup(SELECTSTATESTR* s, int32_t group) {
  s->group = group;
  s->subgroup = 0;
  if (GXHLISTITEM* g = GroupItem(*s)) {
    const std::u16string remembered = stkSelDefaultGet(*s, GroupKey(g->text));
    int32_t i = 0;
    for (GXHLISTITEM* e = g->firstChild; e; e = e->nextSibling, ++i)
      if (remembered == e->text) {
        s->subgroup = i;
        break;
      }
  }
  stkSelRestoreStock(s);
  TakeStock(s, true);
}

void ChooseSubgroup(SELECTSTATESTR* s, int32_t subgroup) {
  s->subgroup = subgroup;
  if (GXHLISTITEM* g = GroupItem(*s))
    if (GXHLISTITEM* sub = SubgroupItem(*s)) stkSelDefaultPut(s, GroupKey(g->text), sub->text);
  stkSelRestoreStock(s);
  TakeStock(s, true);
}

// Part-pick mode needs exactly one selected block.
void stkSelPartPickState(SELECTSTATESTR* s, int32_t box) {
  const auto selected = s->SelectedBlocks();
  s->partPick = selected.size() == 1 ? box : 0;
}

// The preview's sheet: the current stock drawn into the rectangle with its
// artwork, margins 4, the labels coloured by stkSelLabelColours.
SHEETPREVIEWSTR PreviewOf(SELECTSTATESTR* s, HDC dc, const RECT& rect, LABELSTOCKLOCSTR* loc, LABELSTOCKFILESTR* file) {
  SHEETPREVIEWSTR p{};
  p.dc = dc;
  p.rect = rect;
  p.marginX = p.marginY = 4;
  p.owner = s->request->layoutSet;
  p.location = loc;
  p.file = file;
  p.part = 0;
  p.background = gxGetStockBrush(9);
  return p;
}

// A click on the preview: the label's part becomes the highlighted part.
// Returns whether it changed (the preview is drawn again).
bool PreviewClick(SELECTSTATESTR* s, POINT point) {
  if (!s->partPick || !s->current || s->currentRef.empty()) return false;
  LABELSTOCKFILESTR* file = nullptr;
  LABELSTOCKLOCSTR* loc = stkResolveRef(s->request->layoutSet, &file, s->currentRef.c_str());
  if (!loc) return false;
  HDC dc = gxGetDIBDC(s->previewSize.cx, s->previewSize.cy);
  bool changed = false;
  if (dc) {
    gxSetMapMode(dc, GX_MM_TEXT);
    SHEETPREVIEWSTR p = PreviewOf(s, dc, RECT{0, 0, s->previewSize.cx, s->previewSize.cy}, loc, file);
    if (stkHitStockSheet(&p, PREVIEW_ARTWORK, point) && p.part != s->highlighted) {
      s->highlighted = p.part;
      changed = true;
    }
    gxDeleteDC(dc);
  }
  stkReleaseLoc(loc);
  return changed;
}

// The pens and brushes of the preview's labels: the basic palette's blue
// (colour 1) outlines the highlighted part's labels, light grey (colour 15)
// the others.
struct PreviewLook {
  SELECTSTATESTR* state;
  HPEN pickPen, otherPen;
  HBRUSH pickFrame, otherFrame, pickFill;
};

int32_t stkSelLabelColours(SHEETPREVIEWSTR* p, int32_t event, intptr_t) {
  if (event != PREVIEW_EVENT_FILL) return 1;
  // The look travels in the preview's picture slot, which the sheet drawing
  // does not use.
  const auto* look = reinterpret_cast<const PreviewLook*>(p->picture);
  if (!look) return 1;
  if (look->state->partPick && p->part == look->state->highlighted) {
    p->labelBrush = look->pickFill;
    p->outlinePen = look->pickPen;
    p->frameBrush = look->pickFrame;
    p->artColour = 0xFF0000;  // blue (0x00BBGGRR)
  } else {
    p->outlinePen = look->otherPen;
    p->frameBrush = look->otherFrame;
    p->artColour = 0xC0C0C0;
  }
  return 1;
}

// Control 12: the current stock's sheet, or the background alone, inside
// a sunken frame.
void DrawPreview(SELECTSTATESTR* s, HDC dc, const RECT& rect) {
  LABELSTOCKFILESTR* file = nullptr;
  LABELSTOCKLOCSTR* loc = nullptr;
  if (s->current && !s->currentRef.empty()) loc = stkResolveRef(s->request->layoutSet, &file, s->currentRef.c_str());
  if (loc) {
    PreviewLook look{s,
                     gxCreatePen(0, 1, 0xFF0000),
                     gxCreatePen(0, 1, 0xC0C0C0),
                     gxCreateSolidBrush(0xFF0000),
                     gxCreateSolidBrush(0xC0C0C0),
                     stkLabelBrush(0, 255, 255)};
    SHEETPREVIEWSTR p = PreviewOf(s, dc, rect, loc, file);
    p.callback = stkSelLabelColours;
    p.picture = reinterpret_cast<GXPICSTR*>(&look);
    stkDrawStockSheet(&p, PREVIEW_ARTWORK);
    for (HPEN pen : {look.pickPen, look.otherPen})
      if (pen) gxDeletePen(pen);
    for (HBRUSH brush : {look.pickFrame, look.otherFrame, look.pickFill})
      if (brush) gxDeleteBrush(brush);
    stkReleaseLoc(loc);
  } else {
    gxFillRect(dc, &rect, gxGetStockBrush(9));
  }
  // The sunken frame: dark grey above and left, white below and right.
  const RECT top{rect.left, rect.top, rect.right, rect.top + 1};
  const RECT left{rect.left, rect.top, rect.left + 1, rect.bottom};
  const RECT bottom{rect.left, rect.bottom - 1, rect.right, rect.bottom};
  const RECT right{rect.right - 1, rect.top, rect.right, rect.bottom};
  gxFillRect(dc, &bottom, gxGetStockBrush(4));
  gxFillRect(dc, &right, gxGetStockBrush(4));
  gxFillRect(dc, &top, gxGetStockBrush(11));
  gxFillRect(dc, &left, gxGetStockBrush(11));
}

// The controls the template's items must stand for, by index: the
// procedure addresses them by index and a script sets them so.
constexpr int32_t kControls[STK_SELECT_ITEMS] = {10, 15, 20, 18, 11, 12, 19, 16, 17, 1, 2};

// A format's first "%s" replaced with text, the result cut to most units
// and to the item's own buffer.
void FillFormat(GXGENDIALOGSTR* item, const std::u16string& text, size_t most) {
  if (!item->text || item->textSize <= 0) return;
  std::u16string line = item->text;
  const size_t at = line.find(u"%s");
  if (at != std::u16string::npos) line.replace(at, 2, text);
  line.resize(std::min({line.size(), most, static_cast<size_t>(item->textSize - 1)}));
  std::copy(line.begin(), line.end(), item->text);
  item->text[line.size()] = 0;
}

void SetFlag(GXGENDIALOGSTR* item, uint32_t flag, bool on) {
  if (on) item->flags |= flag;
  else item->flags &= ~flag;
}

// The name of the stock on the first block being changed (the first
// marked one with onlyMarked, else block 0): the block's own stock, else
// its layout's.
std::u16string FirstBlockStockName(const SELECTSTATESTR& s) {
  const SELECTSTOCKSTR* r = s.request;
  LAYOUTSETSTR* set = r->layoutSet;
  if (r->layout < 0 || r->layout >= set->layoutCount) return {};
  int32_t block = 0;
  if (r->onlyMarked) {
    block = -1;
    for (int32_t b = 0; b < LAYOUT_MAX_BLOCKS && block < 0; ++b)
      if (r->blockParts[b]) block = b;
    if (block < 0) return {};
  }
  const BLOCKSTR* own = set->blocks[r->layout] ? &set->blocks[r->layout][block] : nullptr;
  const GXCHAR* ref = own && own->stockRef[0] ? own->stockRef : set->layouts[r->layout].stockRef;
  GXCHAR name[512] = {};
  stkStockName(set, ref, name, 512);
  return name;
}

// The dialog's data from its template, or null when the designer's module
// has none or it does not hold the items the procedure expects.
GXGENDIALOGSTR* LoadItems(int32_t* count) {
  GXGENDIALOGSTR* items = gxLoadDialogData(gxGetAppRes(), STK_SELECT_DATA, count);
  bool usable = items && *count == STK_SELECT_ITEMS && items[STK_SELECT_ITEM_PREVIEW].kind == GXDLG_OWNERDRAWN &&
                items[STK_SELECT_ITEM_PREVIEW].lower > 0 && items[STK_SELECT_ITEM_PREVIEW].upper > 0;
  for (int32_t i = 0; usable && i < STK_SELECT_ITEMS; ++i) usable = items[i].control == kControls[i];
  if (!usable) {
    kvos::Trace("stocks: the stock selection dialog's data cannot be loaded");
    gxFreeDialogData(items, *count);
    *count = 0;
    return nullptr;
  }
  return items;
}

// The dialog's initialisation: the items get the state's values, the
// caption and the current stock's line their texts; in print mode the
// block list, its line and the part-pick box are hidden; control 17 is
// off.
void InitItems(SELECTSTATESTR* s, GXGENDIALOGSTR* items, const std::u16string& blockName) {
  int64_t mask = 0;
  for (size_t i = 0; i < s->selected.size() && i < 63; ++i)
    if (s->selected[i]) mask |= int64_t{1} << i;
  items[STK_SELECT_ITEM_BLOCKS].value = mask;
  items[STK_SELECT_ITEM_BLOCKS].entryCount = static_cast<int32_t>(s->blocks.size());
  items[STK_SELECT_ITEM_PARTPICK].value = s->partPick;
  items[STK_SELECT_ITEM_PREVIEW].value = -1;
  s->previewSize = SIZE{items[STK_SELECT_ITEM_PREVIEW].lower, items[STK_SELECT_ITEM_PREVIEW].upper};
  FillFormat(&items[STK_SELECT_ITEM_CAPTION], blockName, 1024);
  FillFormat(&items[STK_SELECT_ITEM_CURRENT], FirstBlockStockName(*s), 1024);
  const bool print = s->request->printMode != 0;
  for (int32_t item : {STK_SELECT_ITEM_BLOCKS, STK_SELECT_ITEM_CURRENT, STK_SELECT_ITEM_PARTPICK})
    SetFlag(&items[item], GXDLG_HIDDEN, print);
  items[STK_SELECT_ITEM_SPARE].flags |= GXDLG_DISABLED | GXDLG_HIDDEN;
  if (s->request->titleId) {
    // Headless there is no window to carry the title; the log shows it.
    GXCHAR title[256] = {};
    gxLoadString(gxGetAppRes(), static_cast<uint32_t>(s->request->titleId), title, 256);
    kvos::Trace("stocks: the stock selection dialog is titled \"" + kvos::ToUtf8(title) + "\"");
  }
}

// The lists and the check box show the state again after a change (the
// dialog refills them), without counting that as a change of the user's.
void SyncItems(const SELECTSTATESTR& s, GXGENDIALOGSTR* items) {
  items[STK_SELECT_ITEM_GROUP].value = s.group;
  items[STK_SELECT_ITEM_SUBGROUP].value = s.subgroup;
  items[STK_SELECT_ITEM_STOCK].value = s.row;
  SetFlag(&items[STK_SELECT_ITEM_PARTPICK], GXDLG_DISABLED, s.SelectedBlocks().size() != 1);
  SetFlag(&items[STK_SELECT_ITEM_OK], GXDLG_DISABLED, s.currentRef.empty());
}

// One change the user made to an item, as its control reports it.
void ApplyItem(SELECTSTATESTR* s, GXGENDIALOGSTR* items, int32_t item) {
  const int64_t value = items[item].value;
  switch (item) {
    case STK_SELECT_ITEM_BLOCKS:
    case STK_SELECT_ITEM_PARTPICK:
      if (item == STK_SELECT_ITEM_BLOCKS)
        for (size_t i = 0; i < s->selected.size(); ++i) s->selected[i] = i < 63 && ((value >> i) & 1);
      stkSelPartPickState(s, items[STK_SELECT_ITEM_PARTPICK].value != 0);
      stkBuildSelTree(s);
      TakeStock(s, true);
      break;
    case STK_SELECT_ITEM_GROUP:
      ChooseGroup(s, static_cast<int32_t>(value));
      break;
    case STK_SELECT_ITEM_SUBGROUP:
      ChooseSubgroup(s, static_cast<int32_t>(value));
      break;
    case STK_SELECT_ITEM_STOCK:
      s->row = static_cast<int32_t>(value);
      TakeStock(s, true);
      RecordStock(s);
      break;
    default:
      break;
  }
}

// The first stock of the tree, depth first.
GXHLISTITEM* stkOnlyLeaf(GXHLISTITEM* e) {
  for (; e; e = e->nextSibling) {
    if (!e->firstChild) return e;
    if (GXHLISTITEM* leaf = stkOnlyLeaf(e->firstChild)) return leaf;
  }
  return nullptr;
}

void CopyOut(GXCHAR* out, size_t units, const std::u16string& text) {
  const size_t n = std::min(text.size(), units - 1);
  std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n), out);
  out[n] = 0;
}

// The request's result from the state after OK.
int32_t Finish(SELECTSTATESTR* s) {
  SELECTSTOCKSTR* r = s->request;
  CopyOut(r->reference, 262, s->currentRef);
  CopyOut(r->stockName, 512, s->current ? Text(s->current->text) : std::u16string());
  if (s->currentRef.empty()) return 0;
  // A part picked on the preview maps the blocks itself: the caller changes
  // the stock by that map instead of applying it to every block.
  if (s->partPick) r->quick = 0;
  std::fill(std::begin(r->blockParts), std::end(r->blockParts), 0);
  for (size_t i = 0; i < s->selected.size(); ++i)
    if (s->selected[i]) r->blockParts[stkListEntryBlock(*s, static_cast<int32_t>(i))] = s->partPick ? ~s->highlighted : 1;
  return 1;
}

}  // namespace

LRESULT stkSelectStockProc(HWND, uint32_t message, WPARAM, LPARAM lParam) {
  // Presses carry the bare state; this dialog has no buttons of its own.
  if (message != WM_DRAWITEM && message != GXDLG_ITEMCHANGED && message != GXDLG_POINTER) return 0;
  auto* n = reinterpret_cast<GXDLGNOTIFYSTR*>(lParam);
  auto* s = n ? reinterpret_cast<SELECTSTATESTR*>(n->state) : nullptr;
  if (!s || !n->items || n->count != STK_SELECT_ITEMS || n->item < 0 || n->item >= n->count) return 0;
  if (message == WM_DRAWITEM) {
    if (n->control == 12 && n->dc) DrawPreview(s, n->dc, n->rect);
    return 1;
  }
  if (message == GXDLG_POINTER) {
    if (n->control == 12) PreviewClick(s, n->point);
    return 1;
  }
  ApplyItem(s, n->items, n->item);
  SyncItems(*s, n->items);
  return 1;
}

void stkTestSetSelectOpenHook(STKSELECTOPENHOOK hook, void* user) {
  g_openHook = hook;
  g_openUser = user;
}

int32_t stkSameCategory(const GXCHAR* a, const GXCHAR* b) {
  // Each path in at most three components of at most 127 characters.
  const auto split = [](const GXCHAR* p) {
    std::vector<std::u16string> parts;
    std::u16string part;
    for (const GXCHAR* c = p ? p : u""; *c; ++c) {
      if (*c == u'\\' && parts.size() < 2) {
        parts.push_back(part.substr(0, 127));
        part.clear();
      } else {
        part += *c;
      }
    }
    parts.push_back(part.substr(0, 127));
    parts.resize(3);
    return parts;
  };
  const auto pa = split(a), pb = split(b);
  return SameNoCase(pa[0], pb[0]) && SameNoCase(pa[1], pb[1]) ? 1 : 0;
}

int32_t stkSelectStockDialog(SELECTSTOCKSTR* request) {
  if (!request || !request->layoutSet) return 0;
  stkScanStockFiles();
  SELECTSTATESTR s;
  s.request = request;
  s.currentRef = Text(request->reference);
  stkListSelBlocks(&s);
  stkBuildSelTree(&s);
  if (request->printMode && request->quick) {
    GXHLISTITEM* pick = s.found ? s.found : stkOnlyLeaf(gxGetHListRoot(s.tree));
    if (!pick) return 0;
    GXCHAR ref[STK_REF_CHARS] = {};
    const auto* entry = reinterpret_cast<const CATENTRYSTR*>(pick->data);
    if (!entry || !stkFormatEntryRef(entry, ref, STK_REF_CHARS)) return 0;
    s.current = pick;
    s.currentRef = ref;
    for (int32_t& v : request->blockParts) v = 0;
    return Finish(&s);
  }
  if (!s.tree || !gxGetHListRoot(s.tree)) return 0;  // nothing fits
  // The caption names the view's current block.
  std::u16string caption;
  if (request->view && request->view->block >= 0) {
    if (const GXCHAR* name = stkBlockName(request->layoutSet, request->view->block, request->layout))
      caption = name;
  }
  caption.resize(std::min<size_t>(caption.size(), 1024));
  TakeStock(&s, false);
  if (s.found) RecordStock(&s);
  int32_t count = 0;
  GXGENDIALOGSTR* items = LoadItems(&count);
  if (!items) return 0;
  InitItems(&s, items, caption);
  SyncItems(s, items);
  if (g_openHook) g_openHook(items, count, g_openUser);
  const int32_t answer = gxGenDialogBox(gxGetAppRes(), STK_SELECT_DIALOG, request->parent, stkSelectStockProc, items,
                                        count, reinterpret_cast<intptr_t>(&s));
  gxFreeDialogData(items, count);
  if (answer <= 0) return 0;
  // OK writes the two remembered choices of the stock finally chosen.
  if (s.current && s.current->parent && s.current->parent->parent) {
    GXHLISTITEM* sub = s.current->parent;
    GXHLISTITEM* group = sub->parent;
    gxWriteCfgString(GroupKey(group->text).substr(0, 511).c_str(), kDefaultKey, sub->text);
    gxWriteCfgString(StockKey(group->text, sub->text).substr(0, 511).c_str(), kDefaultKey, s.current->text);
  }
  return Finish(&s);
}

GXHLIST* stkBuildChooserTree(VIEWSTR* view, LAYOUTSETSTR* layoutSet) {
  if (!view || !layoutSet || view->block < 0 || view->block >= LAYOUT_MAX_BLOCKS) return nullptr;
  SELECTSTOCKSTR request{};
  request.layoutSet = layoutSet;
  request.layout = view->layout;
  request.view = view;
  request.printMode = 1;
  request.onlyMarked = 1;
  request.blockParts[view->block] = 1;
  request.addOnFilter[0] = u'*';
  stkScanStockFiles();
  SELECTSTATESTR s;
  s.request = &request;
  stkListSelBlocks(&s);
  stkBuildSelTree(&s);
  GXHLIST* tree = s.tree;
  s.tree = nullptr;
  if (tree && !gxGetHListRoot(tree)) {
    gxFreeHList(tree);
    return nullptr;
  }
  return tree;
}
