// The stock chooser of the new-document dialog: the group, subgroup and
// stock lists of the current template category (a copy of the templates
// catalogue, or of a keyword search's result), the quick picks, the find
// button, the remembered choices and the request the choice fills.
#include "stocks/chooser.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "doc/catentry.h"
#include "gxmemman/findfile.h"
#include "gxmemman/strings.h"
#include "gxwin/dlgdraw.h"
#include "gxwin/dlgfocus.h"
#include "gxwin/dlgitems.h"
#include "gxwin/dlgres.h"
#include "gxwin/gdi.h"
#include "gxwin/gxwin.h"
#include "kvos/trace.h"
#include "stocks/catalog.h"
#include "stocks/catsearch.h"
#include "stocks/sheetpreview.h"
#include "stocks/stocks.h"

namespace {

constexpr const char16_t* kDefaults = u"StockSelDefaults";
constexpr const char16_t* kDefaultKey = u"Default";
constexpr size_t kEntryChars = 80;  // a list entry's name is cut there

// The controls the template's items stand for, by index.
constexpr int32_t kControls[STK_CHOOSER_ITEMS] = {103, 1,   2,   100, 201, 202, 203, 204, 205, 206,
                                                  207, 208, 209, 210, 301, 306, 300, 307, 308, 302};

struct Entry {
  std::u16string name;
  GXHLISTITEM* item;
};

struct Chooser {
  GXHLIST* tree = nullptr;    // the chooser tree
  GXHLIST* search = nullptr;  // the last search's result
  GXHLISTITEM* root = nullptr;  // the category shown, in the chooser tree
  std::vector<Entry> groups, subgroups;
  int32_t group = 0, subgroup = 0;
  int32_t filled = -1;  // the subgroup the stock rows were filled for
  GXHLISTITEM* rows = nullptr;  // the first stock row (the subgroup's first child)
  // A stock filed right under its group stands as its own subgroup and is
  // that subgroup's only row.
  bool singleRow = false;
  int32_t row = 0;
  GXHLISTITEM* current = nullptr;  // the current item
  const CATENTRYSTR* entry = nullptr;  // its entry when it has no children
  GXHLISTITEM* previewed = nullptr;
  std::u16string parentName;
  bool quickPicked = false;
  std::vector<std::pair<std::u16string, std::u16string>> pending;
  // The names the dialog's lists show, and the font they show them in.
  std::vector<const char16_t*> groupNames, subgroupNames, rowNames;
  HFONT listFont = nullptr;
};

constexpr int32_t kListItems[] = {STK_CHOOSER_ITEM_GROUP, STK_CHOOSER_ITEM_SUBGROUP, STK_CHOOSER_ITEM_STOCK};

Chooser* Of(const STKCHOOSERSTATE* s) { return s ? static_cast<Chooser*>(s->chooser) : nullptr; }

// The stock rows the list shows.
std::vector<GXHLISTITEM*> Rows(const Chooser& c) {
  std::vector<GXHLISTITEM*> out;
  for (GXHLISTITEM* e = c.rows; e; e = c.singleRow ? nullptr : e->nextSibling) out.push_back(e);
  return out;
}

std::u16string Text(const GXCHAR* s) { return s ? std::u16string(s) : std::u16string(); }

bool SameNoCase(const std::u16string& a, const std::u16string& b) {
  return a.size() == b.size() && gxCompareStrings(a.c_str(), b.c_str(), 1) == 0;
}

std::u16string stkChooserGroupKey(const std::u16string& group) { return std::u16string(kDefaults) + u"\\" + group; }
std::u16string stkChooserStockKey(const std::u16string& group, const std::u16string& sub) {
  return stkChooserGroupKey(group) + u"\\" + sub;
}

// The remembered value of a section: pending first, then the settings.
std::u16string DefaultGet(const Chooser& c, const std::u16string& section, size_t units) {
  for (const auto& [key, value] : c.pending)
    if (SameNoCase(key, section)) return value.substr(0, units - 1);
  std::vector<GXCHAR> buffer(units, 0);
  gxGetCfgString(section.c_str(), kDefaultKey, u"", buffer.data(), static_cast<int32_t>(units));
  return buffer.data();
}

void DefaultPut(Chooser* c, const std::u16string& section, const std::u16string& value) {
  for (auto& [key, old] : c->pending)
    if (SameNoCase(key, section)) {
      old = value;
      return;
    }
  c->pending.emplace_back(section, value);
}

std::vector<GXHLISTITEM*> Children(GXHLISTITEM* first) {
  std::vector<GXHLISTITEM*> out;
  for (GXHLISTITEM* e = first; e; e = e->nextSibling) out.push_back(e);
  return out;
}

int32_t stkItemIndex(const GXHLISTITEM* item) {
  if (!item) return 0;
  GXHLISTITEM* first = item->parent ? item->parent->firstChild : nullptr;
  int32_t n = 0;
  for (GXHLISTITEM* e = first; e && e != item; e = e->nextSibling) ++n;
  return first ? n : 0;
}

void stkChooserAddEntry(std::vector<Entry>* list, GXHLISTITEM* item) {
  list->push_back(Entry{Text(item->text).substr(0, kEntryChars), item});
}

GXGENDIALOGSTR* Item(STKCHOOSERSTATE* s, int32_t index) {
  return s->items && s->itemCount == STK_CHOOSER_ITEMS ? &s->items[index] : nullptr;
}

// The lists' names and chosen positions on the dialog's items.
void SyncItems(STKCHOOSERSTATE* s) {
  Chooser* c = Of(s);
  const auto names = [](std::vector<const char16_t*>* out, const std::vector<Entry>& from) {
    out->clear();
    for (const Entry& e : from) out->push_back(e.name.c_str());
  };
  names(&c->groupNames, c->groups);
  names(&c->subgroupNames, c->subgroups);
  c->rowNames.clear();
  for (GXHLISTITEM* e : Rows(*c)) c->rowNames.push_back(e->text ? e->text : u"");
  const auto list = [s](int32_t index, const std::vector<const char16_t*>& entries, int32_t value) {
    if (GXGENDIALOGSTR* it = Item(s, index)) {
      it->entries = entries.empty() ? nullptr : entries.data();
      it->entryCount = static_cast<int32_t>(entries.size());
      it->value = value;
    }
  };
  list(STK_CHOOSER_ITEM_GROUP, c->groupNames, c->group);
  list(STK_CHOOSER_ITEM_SUBGROUP, c->subgroupNames, c->subgroup);
  list(STK_CHOOSER_ITEM_STOCK, c->rowNames, c->row);
  if (GXGENDIALOGSTR* ok = Item(s, STK_CHOOSER_ITEM_OK)) {
    if (c->entry) ok->flags &= ~GXDLG_DISABLED;
    else ok->flags |= GXDLG_DISABLED;
  }
}

// Makes the row-th of firstItem and its siblings the current item.
int32_t stkChooserSelectEntry(STKCHOOSERSTATE* s, GXHLISTITEM* firstItem, int32_t row, bool preview) {
  Chooser* c = Of(s);
  c->row = row;
  GXHLISTITEM* item = firstItem;
  for (int32_t i = 0; item && i < row; ++i) item = c->singleRow ? nullptr : item->nextSibling;
  if (item && item->parent && item->parent->parent == c->root) {
    // A stock right under its group: remembered as the group's subgroup.
    DefaultPut(c, stkChooserGroupKey(Text(item->parent->text)), Text(item->text));
  } else if (item && item->parent && item->parent->parent) {
    GXHLISTITEM* sub = item->parent;
    GXHLISTITEM* group = sub->parent;
    DefaultPut(c, stkChooserGroupKey(Text(group->text)), Text(sub->text));
    DefaultPut(c, stkChooserStockKey(Text(group->text), Text(sub->text)), Text(item->text).substr(0, 511));
  }
  c->current = item;
  c->entry = item && !item->firstChild ? reinterpret_cast<const CATENTRYSTR*>(item->data) : nullptr;
  c->parentName = item && item->parent ? Text(item->parent->text) : std::u16string();
  if (s->parts) s->parts(s, STK_CHOOSER_PARTS_FILL);
  if (preview && item != c->previewed) c->previewed = item;
  return s->items ? 1 : 0;
}

void stkChooserFillSubgroups(STKCHOOSERSTATE* s, int32_t group) {
  Chooser* c = Of(s);
  c->subgroups.clear();
  c->subgroup = 0;
  if (group < 0 || group >= static_cast<int32_t>(c->groups.size())) return;
  const std::u16string remembered = DefaultGet(*c, stkChooserGroupKey(c->groups[static_cast<size_t>(group)].name), 512);
  for (GXHLISTITEM* e : Children(c->groups[static_cast<size_t>(group)].item->firstChild)) stkChooserAddEntry(&c->subgroups, e);
  for (size_t i = 0; i < c->subgroups.size(); ++i)
    if (SameNoCase(Text(c->subgroups[i].item->text), remembered)) {
      c->subgroup = static_cast<int32_t>(i);
      break;
    }
}

void stkChooserFillStocks(STKCHOOSERSTATE* s, int32_t subgroup) {
  Chooser* c = Of(s);
  if (!c->tree) return;
  const bool valid = subgroup >= 0 && subgroup < static_cast<int32_t>(c->subgroups.size());
  GXHLISTITEM* sub = valid ? c->subgroups[static_cast<size_t>(subgroup)].item : nullptr;
  c->singleRow = sub && !sub->firstChild;
  c->rows = sub ? (sub->firstChild ? sub->firstChild : sub) : nullptr;
  if (subgroup != c->filled) {
    c->filled = subgroup;
    c->row = 0;
    if (sub && sub->parent) {
      const std::u16string remembered = DefaultGet(*c, stkChooserStockKey(Text(sub->parent->text), Text(sub->text)), 512);
      int32_t n = 0;
      for (GXHLISTITEM* e : Rows(*c)) {
        if (SameNoCase(Text(e->text), remembered)) {
          c->row = n;
          break;
        }
        ++n;
      }
    }
  }
}

// The root of the chooser tree named like the current category, else the
// first visible root.
GXHLISTITEM* CategoryRoot(GXHLIST* tree) {
  GXHLISTITEM* first = nullptr;
  const std::u16string category = Text(stkGetCurrentCategory());
  for (GXHLISTITEM* r = gxGetHListRoot(tree); r; r = r->nextSibling) {
    if (r->text && r->text[0] == u'$') continue;
    if (SameNoCase(Text(r->text), category)) return r;
    if (!first) first = r;
  }
  return first;
}

// The entry at the end of a single path down from root's first group:
// every item on the way below the group is an only child; null when the
// path forks or ends without an entry.
GXHLISTITEM* stkSinglePathEntry(GXHLISTITEM* root) {
  GXHLISTITEM* e = root ? root->firstChild : nullptr;
  bool single = e != nullptr;
  while (e && e->firstChild && single) {
    single = e->nextSibling == nullptr || e == root->firstChild;
    e = e->firstChild;
    if (e->nextSibling) single = false;
  }
  return single && e && !e->firstChild ? e : nullptr;
}

// The chooser tree and its group entries from tree (the templates
// catalogue when none); outSingle: whether the first group leads down a
// single path to one entry, which then becomes current.
int32_t stkFillChooserTree(STKCHOOSERSTATE* s, GXHLIST* tree, int32_t* outSingle) {
  Chooser* c = Of(s);
  if (c->tree) gxFreeHList(c->tree);
  c->tree = nullptr;
  c->root = nullptr;
  c->groups.clear();
  c->subgroups.clear();
  c->group = c->subgroup = 0;
  c->filled = -1;
  c->rows = nullptr;
  c->singleRow = false;
  if (!tree) {
    stkListCategories(nullptr);
    GXHLIST* templates = nullptr;
    stkCurrentCategory(&templates);
    tree = templates;
  }
  if (!tree || !gxGetHListRoot(tree)) return 0;
  c->tree = gxClonePartialHList(tree, gxGetHListRoot(tree), stkFilterHiddenItems, 0);
  if (!c->tree) return 0;
  c->root = CategoryRoot(c->tree);
  if (!c->root) return 0;
  const std::u16string remembered = DefaultGet(*c, kDefaults, 255);
  for (GXHLISTITEM* g = c->root->firstChild; g; g = g->nextSibling) {
    stkChooserAddEntry(&c->groups, g);
    if (SameNoCase(Text(g->text), remembered)) c->group = static_cast<int32_t>(c->groups.size()) - 1;
  }
  if (outSingle) {
    *outSingle = 0;
    if (GXHLISTITEM* e = stkSinglePathEntry(c->root)) {
      *outSingle = 1;
      c->current = e;
      c->entry = reinterpret_cast<const CATENTRYSTR*>(e->data);
      c->parentName = e->parent ? Text(e->parent->text) : std::u16string();
    }
  }
  return 1;
}

// Chooses group, subgroup and row as the lists would.
void stkChooserSelectAt(STKCHOOSERSTATE* s, int32_t group, int32_t subgroup, int32_t row) {
  Chooser* c = Of(s);
  if (group >= 0) {
    c->group = group;
    stkChooserFillSubgroups(s, group);
  }
  c->subgroup = subgroup;
  stkChooserFillStocks(s, subgroup);
  stkChooserSelectEntry(s, c->rows, row, true);
}

// The group's subgroups with the remembered one, its stocks with the
// remembered row, that row current.
void ChooseGroup(STKCHOOSERSTATE* s, int32_t group) {
  Chooser* c = Of(s);
  c->group = group;
  stkChooserFillSubgroups(s, group);
  c->filled = -1;
  stkChooserFillStocks(s, c->subgroup);
  stkChooserSelectEntry(s, c->rows, c->row, true);
}

void ChooseSubgroup(STKCHOOSERSTATE* s, int32_t subgroup) {
  Chooser* c = Of(s);
  c->subgroup = subgroup;
  stkChooserFillStocks(s, subgroup);
  stkChooserSelectEntry(s, c->rows, c->row, true);
}

void stkSearchRefresh(STKCHOOSERSTATE* s, const GXCHAR* text) {
  Chooser* c = Of(s);
  if (c->search) gxFreeHList(c->search);
  c->search = stkSearchTree(text, 0);
  stkFillChooserTree(s, c->search, nullptr);
  stkChooserSelectAt(s, 0, 0, 0);
}

// The next item after item in depth-first order inside its category root,
// wrapping from the end back to the root's first child.
GXHLISTITEM* stkNextItemInCategory(GXHLISTITEM* item, GXHLISTITEM* root) {
  if (item->firstChild) return item->firstChild;
  for (GXHLISTITEM* e = item; e && e != root; e = e->parent)
    if (e->nextSibling) return e->nextSibling;
  return root->firstChild;
}

void stkChooserFindNext(STKCHOOSERSTATE* s, const GXCHAR* text) {
  Chooser* c = Of(s);
  if (!c->root || !c->root->firstChild || !text || !text[0]) return;
  GXHLISTITEM* start = c->current ? c->current : c->root->firstChild;
  GXHLISTITEM* found = nullptr;
  for (GXHLISTITEM* e = stkNextItemInCategory(start, c->root);; e = stkNextItemInCategory(e, c->root)) {
    if (e->text && gxStristr(e->text, text)) {
      found = e;
      break;
    }
    if (e == start) break;
  }
  if (!found) return;
  while (found->firstChild) found = found->firstChild;
  // Group, subgroup and row of the leaf (a leaf right under a group is
  // shown as that group's subgroup).
  std::vector<GXHLISTITEM*> chain;
  for (GXHLISTITEM* e = found; e && e != c->root; e = e->parent) chain.insert(chain.begin(), e);
  if (chain.size() >= 3)
    stkChooserSelectAt(s, stkItemIndex(chain[0]), stkItemIndex(chain[1]), stkItemIndex(chain[2]));
  else if (chain.size() == 2)
    stkChooserSelectAt(s, stkItemIndex(chain[0]), stkItemIndex(chain[1]), 0);
}

void stkQuickPick(STKCHOOSERSTATE* s, int32_t n) {
  Chooser* c = Of(s);
  GXHLISTITEM* pick = stkHiddenRootItem(n);
  if (!stkHiddenRoot() || !pick) return;
  if (GXGENDIALOGSTR* toggle = Item(s, STK_CHOOSER_ITEM_TOGGLE)) toggle->flags |= GXDLG_HIDDEN;
  c->current = pick;
  c->entry = pick->firstChild ? nullptr : reinterpret_cast<const CATENTRYSTR*>(pick->data);
  c->parentName = pick->parent ? Text(pick->parent->text) : std::u16string();
  c->row = n;
  if (s->parts) s->parts(s, STK_CHOOSER_PARTS_FILL);
  c->quickPicked = c->entry != nullptr;
}

// The page switch: its caption names the other page.
void stkChooserToggleCaption(STKCHOOSERSTATE* s) {
  GXGENDIALOGSTR* toggle = Item(s, STK_CHOOSER_ITEM_TOGGLE);
  if (!toggle || !toggle->text || toggle->textSize <= 0) return;
  gxLoadString(gxGetAppRes(), s->page == 0 ? 1815u : 1816u, toggle->text, toggle->textSize);
}

void TogglePage(STKCHOOSERSTATE* s) {
  s->page = s->page == 0 ? 1 : 0;
  if (GXGENDIALOGSTR* page = Item(s, STK_CHOOSER_ITEM_PAGE)) page->value = s->page;
  if (GXGENDIALOGSTR* ok = Item(s, STK_CHOOSER_ITEM_OK)) {
    if (s->page == 1) ok->flags &= ~GXDLG_HIDDEN;
    else ok->flags |= GXDLG_HIDDEN;
  }
  stkChooserToggleCaption(s);
}

// Control 302: the current entry's stock sheet inside a sunken frame; the
// background alone when the entry has no stock.
void DrawPreview(STKCHOOSERSTATE* s, HDC dc, const RECT& rect) {
  Chooser* c = Of(s);
  const CATENTRYSTR* entry = c->entry ? c->entry
                             : c->current ? reinterpret_cast<const CATENTRYSTR*>(c->current->data)
                                          : nullptr;
  // The pane is cleared as the list control clears an item, then the
  // entry's preview drawn into it.
  gxFillRect(dc, &rect, gxGetStockBrush(9));
  DRAWITEMSTRUCT item{};
  item.CtlID = 302;
  item.itemAction = ODA_DRAWENTIRE;
  item.hDC = dc;
  item.rcItem = rect;
  winDrawStockPreviewItem(0, &item, entry);
  const RECT top{rect.left, rect.top, rect.right, rect.top + 1};
  const RECT left{rect.left, rect.top, rect.left + 1, rect.bottom};
  const RECT bottom{rect.left, rect.bottom - 1, rect.right, rect.bottom};
  const RECT right{rect.right - 1, rect.top, rect.right, rect.bottom};
  gxFillRect(dc, &bottom, gxGetStockBrush(4));
  gxFillRect(dc, &right, gxGetStockBrush(4));
  gxFillRect(dc, &top, gxGetStockBrush(11));
  gxFillRect(dc, &left, gxGetStockBrush(11));
}

// A quick-pick button: the window library's button face, then the stock
// sheet of its entry centred in a square of the button's smaller side less
// 8 pixels.
void DrawQuickPick(STKCHOOSERSTATE* s, int32_t n, HDC dc, const RECT& rect) {
  gxOwnerDrawButton(dc, &rect, 0);
  GXHLISTITEM* pick = stkHiddenRootItem(n);
  const auto* entry = pick ? reinterpret_cast<const CATENTRYSTR*>(pick->data) : nullptr;
  LABELSTOCKFILESTR* file = nullptr;
  LABELSTOCKLOCSTR* loc = entry ? stkLocateCatalogueEntry(entry, &file) : nullptr;
  if (!loc) return;
  const int32_t w = rect.right - rect.left, h = rect.bottom - rect.top;
  const int32_t side = std::min(w, h) - 8;
  if (side > 0) {
    SHEETPREVIEWSTR p{};
    p.dc = dc;
    p.rect = RECT{rect.left + (w - side) / 2, rect.top + (h - side) / 2, rect.left + (w + side) / 2,
                  rect.top + (h + side) / 2};
    p.location = loc;
    p.file = file;
    p.background = gxGetStockBrush(15);
    stkDrawStockSheet(&p, PREVIEW_ARTWORK);
  }
  (void)s;
  stkReleaseLoc(loc);
}

bool UsableItems(const STKCHOOSERSTATE* s) {
  if (!s->items || s->itemCount != STK_CHOOSER_ITEMS) return false;
  for (int32_t i = 0; i < STK_CHOOSER_ITEMS; ++i)
    if (s->items[i].control != kControls[i]) return false;
  return true;
}

void CommitDefaults(const Chooser& c) {
  if (c.group < 0 || c.group >= static_cast<int32_t>(c.groups.size())) return;
  const std::u16string group = Text(c.groups[static_cast<size_t>(c.group)].item->text);
  gxWriteCfgString(kDefaults, kDefaultKey, group.substr(0, 254).c_str());
  if (c.subgroup < 0 || c.subgroup >= static_cast<int32_t>(c.subgroups.size())) return;
  const std::u16string sub = Text(c.subgroups[static_cast<size_t>(c.subgroup)].item->text);
  gxWriteCfgString(stkChooserGroupKey(group).c_str(), kDefaultKey, sub.c_str());
  if (c.current && c.current->parent == c.subgroups[static_cast<size_t>(c.subgroup)].item)
    gxWriteCfgString(stkChooserStockKey(group, sub).c_str(), kDefaultKey, Text(c.current->text).substr(0, 511).c_str());
}

}  // namespace

HFONT stkCreateListFont() {
  int32_t dpi = 96;
  if (HDC screen = gxGetScreenDC()) {
    if (const int32_t y = gxGetDeviceCaps(screen, GX_LOGPIXELSY); y > 0) dpi = y;
    gxReleaseDC(HWND(), screen);
  }
  GXFONTSPEC spec{};
  spec.height = static_cast<uint16_t>(12 * dpi / 72);
  spec.style = 0x4007;  // bold, of the standard face's kind
  spec.spacing = spec.width = 50;
  const GXCHAR* face = gxGetStandardFace();
  gxCopyString(spec.face, face ? face : u"", GX_FACE_UNITS);
  return gxCreateFont(nullptr, &spec);
}

int32_t stkChooserInit(STKCHOOSERSTATE* s) {
  if (!s || !Of(s)) return 0;
  Chooser* c = Of(s);
  if (!c->listFont) c->listFont = stkCreateListFont();
  if (s->items && c->listFont)
    for (int32_t list : kListItems) gxDlgSetItemFont(&s->items[list], c->listFont);
  // The groups and the chooser tree; the remembered group, its subgroups
  // and the remembered stock row chosen.
  const int32_t filled = stkFillChooserTree(s, nullptr, nullptr);
  if (filled) ChooseGroup(s, c->group);
  if (s->items) {
    SyncItems(s);
    // Typing goes into the search box.
    gxSetGenDlgFocus(s->items, s->itemCount, kControls[STK_CHOOSER_ITEM_SEARCH]);
  }
  return filled;
}

int32_t stkChooserPrepare(STKCHOOSERSTATE* s) {
  if (!s) return 0;
  if (!s->chooser) s->chooser = new Chooser();
  if (s->items && !UsableItems(s)) {
    kvos::Trace("stocks: the stock chooser's dialog data does not hold its items");
    s->items = nullptr;
    s->itemCount = 0;
  }
  s->useDesign = 1;
  s->fillDialogType = -1;
  // The frame: OK only on the advanced page, the page switch naming the
  // other page; then the advanced page is filled.
  if (GXGENDIALOGSTR* ok = Item(s, STK_CHOOSER_ITEM_OK)) {
    if (s->page == 0) ok->flags |= GXDLG_HIDDEN;
    else ok->flags &= ~GXDLG_HIDDEN;
  }
  stkChooserToggleCaption(s);
  return stkChooserInit(s);
}

namespace {

// The state of a dialog message: the state itself for commands, the
// notification's state otherwise.
STKCHOOSERSTATE* StateOf(uint32_t message, LPARAM lParam) {
  if (message == WM_COMMAND) return reinterpret_cast<STKCHOOSERSTATE*>(lParam);
  if (message != WM_DRAWITEM && message != GXDLG_ITEMCHANGED && message != GXDLG_POINTER) return nullptr;
  const auto* n = reinterpret_cast<const GXDLGNOTIFYSTR*>(lParam);
  return n ? reinterpret_cast<STKCHOOSERSTATE*>(n->state) : nullptr;
}

bool QuickPickControl(int32_t control) { return control >= 201 && control <= 210; }

}  // namespace

LRESULT stkChooserFrameProc(HWND dialog, uint32_t message, WPARAM wParam, LPARAM lParam) {
  STKCHOOSERSTATE* s = StateOf(message, lParam);
  if (!s || !Of(s)) return 0;
  int32_t control = 0;
  if (message == WM_COMMAND) {
    control = LOWORD(wParam);
    // The page switch.
    if (control == 103 && HIWORD(wParam) == 5) {
      TogglePage(s);
      if (s->items) SyncItems(s);
      return 1;
    }
  } else {
    control = reinterpret_cast<const GXDLGNOTIFYSTR*>(lParam)->control;
  }
  // The quick-pick buttons are the compact page's; the rest the advanced
  // page's.
  return QuickPickControl(control) ? stkQuickPickProc(dialog, message, wParam, lParam)
                                   : stkChooserProc(dialog, message, wParam, lParam);
}

LRESULT stkQuickPickProc(HWND dialog, uint32_t message, WPARAM wParam, LPARAM lParam) {
  STKCHOOSERSTATE* s = StateOf(message, lParam);
  if (!s || !Of(s)) return 0;
  if (message == WM_COMMAND) {
    const int32_t id = LOWORD(wParam);
    if (QuickPickControl(id) && HIWORD(wParam) == 5 && s->page == 0) {
      // A quick pick is the choice itself: the dialog ends with it at once.
      stkQuickPick(s, id - 201);
      if (Of(s)->quickPicked) gxGenEndDialog(dialog, 1);
      if (s->items) SyncItems(s);
      return 1;
    }
    return id == 1 || id == 2 ? 1 : 0;
  }
  if (message == WM_DRAWITEM) {
    const auto* n = reinterpret_cast<const GXDLGNOTIFYSTR*>(lParam);
    if (n->dc && QuickPickControl(n->control)) DrawQuickPick(s, n->control - 201, n->dc, n->rect);
    return 1;
  }
  return 0;
}

LRESULT stkChooserProc(HWND, uint32_t message, WPARAM wParam, LPARAM lParam) {
  STKCHOOSERSTATE* s = StateOf(message, lParam);
  if (!s || !Of(s)) return 0;
  if (message == WM_COMMAND) {
    // The find button; OK and Cancel are handled.
    if (HIWORD(wParam) != 5) return 0;
    const int32_t id = LOWORD(wParam);
    if (id == 308 && s->page == 1) {
      if (GXGENDIALOGSTR* box = Item(s, STK_CHOOSER_ITEM_SEARCH)) stkChooserFindNext(s, box->text);
      if (s->items) SyncItems(s);
      return 1;
    }
    return id == 1 || id == 2 ? 1 : 0;
  }
  auto* n = reinterpret_cast<GXDLGNOTIFYSTR*>(lParam);
  if (!n->items || n->count != STK_CHOOSER_ITEMS || n->item < 0 || n->item >= n->count) return 0;
  if (message == WM_DRAWITEM) {
    if (n->dc && n->control == 302) DrawPreview(s, n->dc, n->rect);
    return 1;
  }
  if (message == GXDLG_POINTER) return 1;
  Chooser* c = Of(s);
  const int32_t value = static_cast<int32_t>(n->items[n->item].value);
  switch (n->item) {
    case STK_CHOOSER_ITEM_GROUP:
      ChooseGroup(s, value);
      break;
    case STK_CHOOSER_ITEM_SUBGROUP:
      ChooseSubgroup(s, value);
      break;
    case STK_CHOOSER_ITEM_STOCK:
      stkChooserSelectEntry(s, c->rows, value, true);
      break;
    case STK_CHOOSER_ITEM_SEARCH:
      stkSearchRefresh(s, n->items[n->item].text);
      break;
    default:
      return 1;
  }
  SyncItems(s);
  return 1;
}

int32_t stkChooserResult(intptr_t, STKCHOOSERSTATE* s, NEWDOCREQSTR* request, int32_t* sizeFlag) {
  if (sizeFlag) *sizeFlag = 1;
  Chooser* c = Of(s);
  if (!c || !request || !c->entry || !c->current) return -1;
  // OK stands only on the advanced page; the compact page ends with a pick.
  if (s->page != 1 && !c->quickPicked) return -1;
  if (s->page == 1 && !c->quickPicked) CommitDefaults(*c);
  // A quick pick starts quickly unless its name asks for the template.
  int32_t quickStart = 0;
  GXHLISTITEM* parent = c->current->parent;
  if (parent && parent->text && parent->text[0] == u'$') {
    quickStart = gxStristr(c->current->text ? c->current->text : u"", u"[forcetemplate]") ? 0 : 1;
  } else {
    LABELSTOCKFILESTR* file = nullptr;
    if (LABELSTOCKLOCSTR* loc = stkLocateCatalogueEntry(c->entry, &file)) {
      LABELSTOCKSTR stock{};
      if (stkLoadStock(nullptr, file, loc, &stock) == 1) {
        quickStart = stkIsQuickStart(&stock) ? 1 : 0;
        stkFreeStock(&stock);
      }
      stkReleaseLoc(loc);
    }
  }
  GXCHAR reference[NEWDOC_REF_CHARS] = {};
  if (!stkFormatEntryRef(c->entry, reference, NEWDOC_REF_CHARS)) return -1;
  if (s->parts) s->parts(s, STK_CHOOSER_PARTS_SAVE);
  request->layoutCount = std::max(request->layoutCount, 1);
  NEWDOCLAYOUTSTR& first = request->layouts[0];
  std::copy(reference, reference + NEWDOC_REF_CHARS, first.stockReference);
  first.firstDesignValue = 0;
  first.optionValue = s->useDesign == 1 ? 0 : 1;
  request->playlistStepKind = s->useDesign && s->fillDialogType != 0 ? s->designKind : 0;
  request->playlistStepSource = s->useDesign ? s->audioLaunch : 0;
  request->openStockFile = 0;
  if (c->entry->kind == CATENTRY_USER || c->entry->kind == CATENTRY_ONLINE) {
    const auto* t = reinterpret_cast<const CATTEMPLATEENTRYSTR*>(c->entry);
    request->openStockFile = t->hasDesigns ? 1 : 0;
  }
  request->quickStartStock = quickStart;
  // The design the user left on part 0 goes with the request: the new
  // document's blocks take the design of that place in their designs.
  if (s->useDesign == 1 && s->designPath[0]) {
    const size_t n = std::min<size_t>(std::u16string_view(s->designPath, std::size(s->designPath)).find(u'\0'),
                                      NEWDOC_CATEGORY_CHARS - 1);
    std::copy_n(s->designPath, n, request->categoryPath);
    request->categoryPath[n] = 0;
  }
  return 0;
}

void stkChooserRelease(STKCHOOSERSTATE* s) {
  Chooser* c = Of(s);
  if (!c) return;
  if (s->parts) s->parts(s, STK_CHOOSER_PARTS_FREE);
  if (c->tree) gxFreeHList(c->tree);
  if (c->search) gxFreeHList(c->search);
  if (c->listFont) {
    if (s->items && s->itemCount == STK_CHOOSER_ITEMS)
      for (int32_t list : kListItems)
        if (gxDlgGetItemFont(&s->items[list]) == c->listFont) gxDlgSetItemFont(&s->items[list], nullptr);
    gxDeleteFont(c->listFont);
  }
  delete c;
  s->chooser = nullptr;
}

const CATENTRYSTR* stkChooserEntry(const STKCHOOSERSTATE* s) { return Of(s) ? Of(s)->entry : nullptr; }
GXHLISTITEM* stkChooserItem(const STKCHOOSERSTATE* s) { return Of(s) ? Of(s)->current : nullptr; }
std::u16string stkChooserTemplateKey(const STKCHOOSERSTATE* s) { return Of(s) ? Of(s)->parentName : u""; }

std::vector<std::u16string> stkChooserGroups(const STKCHOOSERSTATE* s) {
  std::vector<std::u16string> out;
  if (Of(s))
    for (const Entry& e : Of(s)->groups) out.push_back(e.name);
  return out;
}
std::vector<std::u16string> stkChooserSubgroups(const STKCHOOSERSTATE* s) {
  std::vector<std::u16string> out;
  if (Of(s))
    for (const Entry& e : Of(s)->subgroups) out.push_back(e.name);
  return out;
}
std::vector<std::u16string> stkChooserRows(const STKCHOOSERSTATE* s) {
  std::vector<std::u16string> out;
  if (Of(s))
    for (GXHLISTITEM* e : Rows(*Of(s))) out.push_back(Text(e->text));
  return out;
}

void stkReadRecentImportFiles(std::vector<std::u16string>* names, std::vector<std::u16string>* paths) {
  names->clear();
  paths->clear();
  const int32_t n = std::min(gxGetCfgInt(u"ImportWizard", u"nItems", 0), 4);
  for (int32_t i = 1; i <= n; ++i) {
    GXCHAR path[261] = {};
    const std::u16string key = u"File" + std::u16string(1, static_cast<char16_t>(u'0' + i));
    gxGetCfgString(u"ImportWizard", key.c_str(), u"", path, 261);
    if (!path[0] || !gxFileExists(path)) continue;
    const std::u16string full = path;
    const size_t slash = full.find_last_of(u"/\\");
    names->push_back(slash == std::u16string::npos ? full : full.substr(slash + 1));
    paths->push_back(full);
  }
  GXCHAR more[256] = {};
  gxLoadString(gxGetAppRes(), 1746, more, 256);
  names->push_back(more);
  paths->push_back(u"");
}

int32_t stkAddRecentImportFile(const GXCHAR* path) {
  if (!path || !path[0] || gxIsRemovable(path) || !gxFileExists(path)) return 1;
  std::vector<std::u16string> names, paths;
  stkReadRecentImportFiles(&names, &paths);
  const size_t listed = std::min<size_t>(names.size() - 1, 4);
  for (size_t i = 0; i < listed; ++i)
    if (SameNoCase(paths[i], path)) return 1;
  const int32_t count = static_cast<int32_t>(std::min<size_t>(listed + 1, 4));
  gxWriteCfgString(u"ImportWizard", u"File1", path);
  for (int32_t i = 2; i <= count; ++i) {
    const std::u16string key = u"File" + std::u16string(1, static_cast<char16_t>(u'0' + i));
    gxWriteCfgString(u"ImportWizard", key.c_str(), paths[static_cast<size_t>(i - 2)].c_str());
  }
  gxWriteCfgInt(u"ImportWizard", u"nItems", count);
  return 0;
}
