// Add-on stocks: the add-ons the stocks of a label type name, the stock
// that goes with each output and the way out when an add-on finds no
// device for a stock.
#include "printing/addonstock.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "doc/catentry.h"
#include "doc/frameservices.h"
#include "doc/view.h"
#include "gxmemman/pool.h"
#include "gxwin/gxres.h"
#include "gxwin/gxwin.h"
#include "printing/calibration.h"
#include "printing/devices.h"
#include "printing/docservices.h"
#include "stocks/layoutgeom.h"
#include "stocks/selectstock.h"
#include "stocks/stocks.h"

#ifndef MB_ICONQUESTION
#define MB_ICONQUESTION 0x0020
#endif

namespace {

constexpr int32_t kMaxTreeItems = 100000;  // a walk of the stock tree stops there

// Folds only A to Z, one code unit at a time, so accented letters must match exactly and a folded
// text keeps its length.
char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

// Null gives an empty text, and reading stops at capacity, so a fixed field without a terminator
// is not read past its end. The result is a copy and stays valid after the source is freed or
// overwritten.
std::u16string Text(const GXCHAR* s, size_t capacity = 4096) {
  if (!s) return {};
  size_t n = 0;
  while (n < capacity && s[n]) ++n;
  return std::u16string(s, n);
}

bool SameText(const std::u16string& a, const std::u16string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

// Orders by folded code units. When one text is the beginning of the other, the shorter comes
// first: "Tray" against "tray2" gives -1.
int32_t CompareText(const std::u16string& a, const std::u16string& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const char16_t x = Lower(a[i]), y = Lower(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Cuts the text to capacity - 1 characters so that the terminator still fits.
void CopyOut(GXCHAR* out, size_t capacity, const std::u16string& text) {
  if (!out || capacity == 0) return;
  const size_t n = std::min(text.size(), capacity - 1);
  std::copy_n(text.c_str(), n, out);
  out[n] = 0;
}

// The add-on name of a path: the text before its first backslash.
std::u16string AddOnOf(const std::u16string& path) { return path.substr(0, path.find(u'\\')); }

// An empty result means the reference names no add-on stock. The path is copied out before vmFree,
// so callers own nothing.
std::u16string StockPathOf(LAYOUTSETSTR* set, const GXCHAR* reference) {
  GXCHAR* path = prnStockRefAddOnName(set, reference);
  std::u16string out = Text(path);
  vmFree(path);
  return out;
}

// Reads the stock remembered for the chosen output into the block stock.
void ReadRememberedStock(PRINTSETSTR* s) {
  GXCHAR key[600] = {0};
  // Both fields are emptied first, so without a key the caller finds no stock instead of the
  // previous one.
  s->blockStockRef[0] = 0;
  s->blockStockName[0] = 0;
  if (!prnAddOnStockKey(s, key, 600)) return;
  gxGetCfgString(key, u"StockID", u"", s->blockStockRef, 262);
  gxGetCfgString(key, u"StockName", u"", s->blockStockName, 512);
  s->blockStockRef[261] = 0;
  s->blockStockName[511] = 0;
}

// All three are needed: an engine output may have no engine attached, and callers go on to use the
// engine's ops and build settings keys from the add-on's name.
bool AddOnChosen(const PRINTSETSTR* s) { return s->outputKind == PRN_OUT_ENGINE && s->engine && s->addOnName[0]; }

// The block stock becomes the job stock: the stock already in use for it
// is kept with its map; a layout of its own geometry prints on it.
int32_t TakeBlockStockAsJobStock(PRINTSETSTR* s) {
  const std::u16string ref = Text(s->blockStockRef, 262);
  if (ref.empty()) {
    // An own stock held with an empty reference is a layout that names no stock. It can supply the
    // job stock from its own geometry, but only while no add-on is chosen.
    if (s->ownStockHeld && !s->ownStockRef[0] && !AddOnChosen(s))
      return prnSetJobStockFromLayout(s, s->layoutSet, s->layoutIndex);
    return 0;
  }
  if (s->jobStock.inUse && SameText(Text(s->jobStock.reference, 262), ref)) return 1;
  const LAYOUTSETSTR* set = s->layoutSet;
  // When the current layout names this very stock, the job stock is taken from the layout and not
  // from the block stock.
  if (set && s->layoutIndex >= 0 && s->layoutIndex < set->layoutCount &&
      SameText(Text(set->layouts[s->layoutIndex].stockRef, 262), ref))
    return prnSetJobStockFromLayout(s, s->layoutSet, s->layoutIndex);
  if (!prnSetJobStockFromBlock(s)) return 0;
  CopyOut(s->jobStock.name, 262, Text(s->blockStockName, 512));
  return 1;
}

// The stock selection dialog for the view's current block, offering the
// stocks of the chosen output. 1 with the choice made the job stock.
int32_t SelectStock(HWND owner, PRINTSETSTR* s, const GXCHAR* addOnPath, int32_t forced) {
  if (!s->layoutSet || !s->view) return 0;
  auto r = std::make_unique<SELECTSTOCKSTR>();
  *r = SELECTSTOCKSTR{};
  CopyOut(r->reference, 262, Text(s->blockStockRef, 262));
  CopyOut(r->stockName, 512, Text(s->blockStockName, 512));
  // The block indexes blockParts below, so it is forced into 0 to PRN_MAX_BLOCKS - 1.
  const int32_t block = std::clamp(s->view->block, 0, PRN_MAX_BLOCKS - 1);
  r->blockParts[block] = 1;
  r->onlyMarked = 1;
  r->view = s->view;
  r->layoutSet = s->layoutSet;
  r->layout = s->layoutIndex;
  r->parent = owner;
  r->titleId = PRN_TEXT_SELECT_TEMPLATE;
  r->printMode = 1;
  CopyOut(r->addOnFilter, 128, Text(addOnPath, 128));
  r->quick = forced ? 0 : 1;
  // The first call works on the record itself and may change it, so the second attempt starts
  // again from this copy.
  auto keep = std::make_unique<SELECTSTOCKSTR>(*r);
  int32_t chosen = stkSelectStockDialog(r.get());
  // A quick pick that cannot decide between several stocks asks the user.
  if (!chosen && !forced) {
    *r = *keep;
    r->quick = 0;
    chosen = stkSelectStockDialog(r.get());
  }
  if (!chosen || !r->reference[0]) return 0;
  // The job stock is set before the block stock fields are written, so a refusal here leaves them
  // unchanged.
  if (!prnSetJobStock(s, s->layoutSet, s->layoutIndex, r->reference, r->blockParts)) return 0;
  CopyOut(s->blockStockRef, 262, Text(r->reference, 262));
  CopyOut(s->blockStockName, 512, Text(r->stockName, 512));
  CopyOut(s->jobStock.name, 262, Text(r->stockName, 512));
  // Reads the add-on path from the job stock's record, so it has to follow prnSetJobStock.
  prnStockSetupName(s);
  // The settings key depends on label type and output, not on the document. A stock that is found
  // embedded in this layout set is therefore not remembered, as other documents would read it
  // back.
  if (!stkEmbeddedStockVariant(s->layoutSet, r->reference)) {
    GXCHAR key[600] = {0};
    if (prnAddOnStockKey(s, key, 600)) {
      gxWriteCfgString(key, u"StockID", r->reference);
      gxWriteCfgString(key, u"StockName", r->stockName);
    }
  }
  return 1;
}

// What the device dialogs' procedure works on: whether the link was asked.
struct DEVICECHOICESTATE {
  // The link button also ends the dialog with 1, so this flag is what tells a link request from a
  // confirmed choice.
  int32_t link = 0;
  int32_t linkControl = 0;
};

}  // namespace

PRNADDONLIST::~PRNADDONLIST() { prnFreeAddOnStockList(this); }

// Clearing the fields lets the destructor run after an explicit call without releasing anything
// twice, and resetting built allows the list to be built again.
void prnFreeAddOnStockList(PRNADDONLIST* list) {
  if (!list) return;
  prnFreeAddOnList(list->entries, list->count);
  gxFreeHList(list->stockTree);
  list->entries = nullptr;
  list->stockTree = nullptr;
  list->count = 0;
  list->built = 0;
}

// The whole text has to match, so "USE_BITMAP_V5" gives 0.
int32_t prnIsBitmapType(const GXCHAR* text) { return text && SameText(Text(text), u"USE_BITMAP") ? 1 : 0; }

const GXCHAR* prnStockAddOnName(LABELSTOCKSTR* stock) {
  if (!stock || !prnIsBitmapType(stkGetAttribute(stock, u"CustomPrintType", nullptr))) return nullptr;
  return stkGetAttribute(stock, u"CustomPrintDLL", nullptr);
}

GXCHAR* prnStockRefAddOnName(LAYOUTSETSTR* set, const GXCHAR* reference) {
  GXCHAR* type = prn::StockRefAttribute(set, reference, u"CustomPrintType", u"");
  const bool bitmap = prnIsBitmapType(type) != 0;
  vmFree(type);
  if (!bitmap) return nullptr;
  GXCHAR* path = prn::StockRefAttribute(set, reference, u"CustomPrintDLL", u"");
  // An empty path is turned into null, so callers have one test for a stock without an add-on.
  if (path && !path[0]) {
    vmFree(path);
    return nullptr;
  }
  return path;
}

void prnAddOnPath(const PRINTSETSTR* s, GXCHAR* buffer, int32_t length) {
  if (!buffer || length <= 0) return;
  buffer[0] = 0;
  if (!s || !AddOnChosen(s)) return;
  // At most 32 characters of add-on name, a backslash and 128 of setup name make 161, which fits
  // the 200-character buffers used in this file.
  std::u16string path = Text(s->addOnName, 32);
  if (s->deviceSetupName[0]) path += u"\\" + Text(s->deviceSetupName, 128);
  CopyOut(buffer, static_cast<size_t>(length), path);
}

int32_t prnAddOnStockKey(const PRINTSETSTR* s, GXCHAR* buffer, int32_t length) {
  if (!buffer || length <= 0) return 0;
  buffer[0] = 0;
  if (!s || !s->layoutSet) return 0;
  // Without a view, or with a negative block, the label type of block 0 is used.
  const int32_t block = s->view ? s->view->block : 0;
  const GXCHAR* type = stkBlockTypeName(s->layoutSet, block < 0 ? 0 : block, s->layoutIndex);
  if (!type || !type[0]) return 0;
  GXCHAR path[200] = {0};
  prnAddOnPath(s, path, 200);
  // For label type "CD" and the output "flashcdprint\Tray" this gives
  // "Print\Addon\CD\flashcdprint\Tray"; for the standard printer it gives "Print\Addon\CD\Paper".
  const std::u16string key = u"Print\\Addon\\" + Text(type, 256) + u"\\" + (path[0] ? Text(path) : u"Paper");
  // A key that does not fit is refused, because a shortened one could coincide with the key of
  // another output.
  if (key.size() >= static_cast<size_t>(length)) return 0;
  CopyOut(buffer, static_cast<size_t>(length), key);
  return 1;
}

void prnRememberAddOnStock(const GXCHAR* stockId, const GXCHAR* blockTypeName, const GXCHAR* stockName) {
  if (!blockTypeName || !blockTypeName[0]) return;
  // Has to stay the same as the key prnAddOnStockKey builds for the standard printer, since
  // ReadRememberedStock looks there. Null texts are written as empty ones, which makes the
  // remembered stock read as none.
  const std::u16string key = u"Print\\Addon\\" + Text(blockTypeName, 256) + u"\\Paper";
  gxWriteCfgString(key.c_str(), u"StockID", stockId ? stockId : u"");
  gxWriteCfgString(key.c_str(), u"StockName", stockName ? stockName : u"");
}

void prnStockSetupName(PRINTSETSTR* s) {
  if (!s) return;
  s->stockSetupName[0] = 0;
  if (!s->jobStock.inUse) return;
  // With a null add-on name the path is empty, no backslash is found and the setup name stays
  // empty. "inkcdprint\Tray" gives "Tray".
  const std::u16string path = Text(prnStockAddOnName(&s->jobStock.record));
  const size_t at = path.find(u'\\');
  if (at != std::u16string::npos) CopyOut(s->stockSetupName, 128, path.substr(at + 1));
}

int32_t prnSetupNameMatch(const GXCHAR* stockSetup, const GXCHAR* deviceSetup) {
  const std::u16string a = Text(stockSetup), b = Text(deviceSetup);
  const int32_t order = CompareText(a, b);
  // "Tray" fits "TRAY_2" but not "Tray2", which gives -1. An empty stock name is kept out of the
  // prefix rule, so callers that accept any device for it must test for empty themselves.
  if (order == 0) return 0;
  // A device setup made from the stock's: its name, "_" and more.
  if (!a.empty() && b.size() > a.size() && b[a.size()] == u'_' && SameText(b.substr(0, a.size()), a)) return 0;
  return order;
}

void prnMarkStockAddOns(PRINTSETSTR* s, PRNADDONLIST* list, void* first) {
  if (!s || !list || !list->entries) return;
  // Depth first without recursion: a node with children is entered, a leaf
  // is a stock.
  std::vector<GXHLISTITEM*> pending;
  for (auto* e = static_cast<GXHLISTITEM*>(first); e; e = e->nextSibling) pending.push_back(e);
  // The stack is taken from its end, so siblings go on in reverse to be visited in tree order.
  std::reverse(pending.begin(), pending.end());
  int32_t visited = 0;
  // Groups count towards the limit as well as stocks. When it is reached, the add-ons named only
  // by the remaining stocks stay unmarked.
  while (!pending.empty() && visited++ < kMaxTreeItems) {
    GXHLISTITEM* item = pending.back();
    pending.pop_back();
    if (item->firstChild) {
      std::vector<GXHLISTITEM*> children;
      for (GXHLISTITEM* c = item->firstChild; c; c = c->nextSibling) children.push_back(c);
      pending.insert(pending.end(), children.rbegin(), children.rend());
      continue;
    }
    const auto* entry = reinterpret_cast<const CATENTRYSTR*>(item->data);
    GXCHAR ref[STK_REF_CHARS] = {0};
    if (!entry || !stkFormatEntryRef(entry, ref, STK_REF_CHARS)) continue;
    const std::u16string path = StockPathOf(s->layoutSet, ref);
    if (path.empty()) continue;
    const std::u16string addOn = AddOnOf(path);
    const size_t at = path.find(u'\\');
    const std::u16string setup = at == std::u16string::npos ? std::u16string() : path.substr(at + 1);
    for (int32_t i = 0; i < list->count; ++i) {
      ADDONENTRYSTR& e = list->entries[i];
      const std::u16string name = Text(e.name, 261);
      // The stock's add-on name only has to begin the module's name: "flashcdprint" marks a module
      // "flashcdprint" and also one called "flashcdprint2". One stock can therefore mark several
      // entries.
      if (addOn.empty() || name.size() < addOn.size() || !SameText(name.substr(0, addOn.size()), addOn)) continue;
      e.used = 1;
      if (setup.empty()) continue;
      // The setup names are loaded once per entry, when the first stock names a setup. setupUsed
      // gets the same length because both lists are read with the same index below.
      if (!e.setupNames) {
        auto names = std::make_unique<std::vector<std::u16string>>();
        prnListSetupNames(e.name, names.get());
        e.setupUsed = new std::vector<int32_t>(names->size(), 0);
        e.setupCount = static_cast<int32_t>(names->size());
        e.setupNames = names.release();
      }
      for (size_t k = 0; k < e.setupNames->size(); ++k)
        if (SameText((*e.setupNames)[k], setup)) (*e.setupUsed)[k] = 1;
    }
  }
}

int32_t prnBuildAddOnList(PRINTSETSTR* s, PRNADDONLIST* list) {
  if (!s || !list) return 0;
  if (list->built) return list->count > 0 ? 1 : 0;
  // Set before any work, so a build that finds nothing is not repeated. Later calls answer from
  // this result, even for another label type, until prnFreeAddOnStockList resets it.
  list->built = 1;
  int32_t count = 0;
  ADDONENTRYSTR* all = prnListAddOns(&count);
  if (!all || count <= 0) {
    prnFreeAddOnList(all, count);
    return 0;
  }
  list->entries = all;
  list->count = count;
  if (!list->stockTree) list->stockTree = stkBuildChooserTree(s->view, s->layoutSet);
  if (list->stockTree) prnMarkStockAddOns(s, list, gxGetHListRoot(list->stockTree));
  // Only the used entries stay, in their order.
  int32_t kept = 0;
  // Used entries move down over the dropped ones: with A unused and B and C used, B goes to 0 and
  // C to 1. The source's pointers are cleared after a move, so each name list keeps a single
  // owner.
  for (int32_t i = 0; i < count; ++i) {
    if (all[i].used) {
      if (kept != i) {
        all[kept] = all[i];
        all[i].setupNames = nullptr;
        all[i].setupUsed = nullptr;
      }
      ++kept;
    } else {
      delete all[i].setupNames;
      delete all[i].setupUsed;
      all[i].setupNames = nullptr;
      all[i].setupUsed = nullptr;
    }
  }
  // The array keeps its allocated length, but the entries from kept on no longer hold any lists,
  // so freeing with the smaller count loses none of them.
  list->count = kept;
  return kept > 0 ? 1 : 0;
}

int32_t prnChooseJobStock(HWND owner, PRINTSETSTR* s, const GXCHAR* addOnPath, int32_t forceDialog, int32_t recheck,
                          int32_t useRemembered) {
  if (!s) return 0;
  // The add-on is attached first because AddOnChosen, the settings key and the stock filter all
  // depend on it. Failing here returns before the block stock is touched.
  if (addOnPath && addOnPath[0] && !prnSelectAddOn(s, nullptr, addOnPath)) return 0;
  if (!addOnPath || !addOnPath[0]) addOnPath = nullptr;
  // A choice that fails leaves the block stock as it was.
  const std::u16string refBefore = Text(s->blockStockRef, 262), nameBefore = Text(s->blockStockName, 512);
  // Puts back the block stock only; an attached add-on, the job stock and the own stock kept aside
  // are not undone.
  auto failed = [&] {
    CopyOut(s->blockStockRef, 262, refBefore);
    CopyOut(s->blockStockName, 512, nameBefore);
    return 0;
  };
  if (recheck) {
    // Another stock is needed only for an add-on stock the output cannot
    // print, or for a plain stock when an add-on is chosen.
    const std::u16string stockPath = StockPathOf(s->layoutSet, s->blockStockRef);
    // A recheck replaces the caller's useRemembered with its own answer.
    useRemembered = 0;
    if (!stockPath.empty()) {
      // Whole paths are compared, setup included: a stock naming "inkcdprint\Tray" with
      // "inkcdprint" chosen counts as different, and the remembered stock is read. On plain paper
      // an add-on stock is kept.
      if (s->outputKind != PRN_OUT_PLAIN_PAPER)
        useRemembered = !(addOnPath && SameText(stockPath, Text(addOnPath))) ? 1 : 0;
    } else {
      // A plain stock is the design's own: kept aside for the standard
      // printer.
      s->ownStockHeld = 1;
      CopyOut(s->ownStockRef, 262, Text(s->blockStockRef, 262));
      CopyOut(s->ownStockName, 512, Text(s->blockStockName, 512));
      useRemembered = addOnPath ? 1 : 0;
    }
  }
  if (useRemembered) {
    // With an add-on chosen, or no own stock kept aside, the settings supply the stock; otherwise
    // the standard printer gets the design's own stock back.
    if (AddOnChosen(s) || !s->ownStockHeld) {
      ReadRememberedStock(s);
    } else {
      CopyOut(s->blockStockRef, 262, Text(s->ownStockRef, 262));
      CopyOut(s->blockStockName, 512, Text(s->ownStockName, 512));
    }
  }
  int32_t ok = 0;
  // An own stock held lets an empty reference through, since TakeBlockStockAsJobStock can still
  // use the layout's geometry. If it cannot, control goes on to the selection.
  if (!forceDialog && (s->blockStockRef[0] || s->ownStockHeld) && TakeBlockStockAsJobStock(s)) {
    prnStockSetupName(s);
    ok = 1;
  } else {
    // SelectStock starts from the block stock, so a reference that has just failed is cleared. A
    // forced dialog keeps it as its starting choice.
    if (!forceDialog) s->blockStockRef[0] = 0;
    GXCHAR path[200] = {0};
    prnAddOnPath(s, path, 200);
    ok = SelectStock(owner, s, path, forceDialog);
  }
  if (!ok) return failed();
  // The device must suit the stock's setup; another device of the engine
  // may, else the add-on's own way out. A stock that names no setup suits
  // every device.
  if (AddOnChosen(s) && s->stockSetupName[0] && prnSetupNameMatch(s->stockSetupName, s->deviceSetupName) != 0) {
    const int32_t device = s->engine->ops->FindDeviceBySetupName(s->engine, s->stockSetupName);
    if (device < 0) return prnChooseAddOnDevice(owner, s, nullptr);
    s->deviceIndex = device;
    // The device may carry a longer name than the stock asks for, such as "Tray_2" for "Tray". Its
    // own name is read back because prnAddOnPath and the settings keys are built from it.
    char16_t setup[128] = {0};
    s->engine->ops->GetDeviceSetupName(s->engine, device, setup, 128);
    setup[127] = 0;
    CopyOut(s->deviceSetupName, 128, setup);
  }
  return 1;
}

int32_t prnPrepareAddOnStock(HWND owner, PRINTSETSTR* s) {
  if (!s) return 0;
  std::u16string path;
  if (s->outputKind != PRN_OUT_PLAIN_PAPER) path = StockPathOf(s->layoutSet, s->blockStockRef);
  if (!path.empty()) {
    const std::u16string name = AddOnOf(path);
    PRNADDONLIST list;
    prnBuildAddOnList(s, &list);
    bool found = false;
    // Here the name must match completely, unlike the prefix rule used to mark entries.
    for (int32_t i = 0; i < list.count && !found; ++i) found = SameText(Text(list.entries[i].name, 261), name);
    if (!found) {
      // With the module in the folder the user is asked, and declining stops printing. Without it
      // the output changes to the standard printer with no question.
      if (prnAddOnDllExists(name.c_str()) && !prnChooseAddOnDevice(owner, s, name.c_str())) return 0;
      // The add-on stock prints on the standard printer.
      s->outputKind = PRN_OUT_PLAIN_PAPER;
      // An empty path makes the call below pass null, so no add-on is attached.
      path.clear();
    }
  }
  // Because recheck is set, the last argument has no effect; prnChooseJobStock works out its own
  // value.
  return prnChooseJobStock(owner, s, path.empty() ? nullptr : path.c_str(), 0, 1, 1);
}

LRESULT prnAddOnDeviceProc(HWND dialog, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_COMMAND) return 0;
  auto* state = reinterpret_cast<DEVICECHOICESTATE*>(lParam);
  // The control number comes from the state, so one procedure serves both dialogs. Other commands
  // return 0 and leave the dialog open.
  if (!state || static_cast<int32_t>(wParam & 0xFFFF) != state->linkControl) return 0;
  state->link = 1;
  gxGenEndDialog(dialog, 1);
  return 1;
}

namespace {

int32_t RunDeviceDialog(HWND owner, uint32_t id, int32_t linkControl, GXGENDIALOGSTR* fields, int32_t count,
                        int32_t* link) {
  // The dialog procedure writes to this local through the pointer passed below, so it must not be
  // used once this function has returned.
  DEVICECHOICESTATE state;
  state.linkControl = linkControl;
  const int32_t answer =
      gxGenDialogBox(gxGetAppRes(), id, owner, prnAddOnDeviceProc, fields, count, reinterpret_cast<intptr_t>(&state));
  *link = state.link;
  return answer;
}

std::u16string LoadedString(uint32_t id, const char16_t* otherwise) {
  char16_t text[256] = {0};
  gxLoadString(gxGetAppRes(), id, text, 256);
  // The fallback is used when the resource text is missing or empty, so the list entry is not
  // blank.
  return text[0] ? std::u16string(text) : std::u16string(otherwise);
}

}  // namespace

int32_t prnChooseAddOnDevice(HWND owner, PRINTSETSTR* s, const GXCHAR* addOnName) {
  if (!s) return 0;
  const std::u16string addOn = addOnName ? Text(addOnName, 261) : Text(s->addOnName, 32);
  // The disc printers' add-on: stocks name it "inkcdprint"; the add-on
  // delivered for them is "flashcdprint".
  if (SameText(addOn, u"inkcdprint") || SameText(addOn, u"flashcdprint")) {
    int32_t count = 0;
    GXGENDIALOGSTR* fields = gxLoadDialogData(gxGetAppRes(), PRN_INK_DEVICE_DIALOG, &count);
    // Item 0 is written to below, so at least one item must exist. The etching dialog touches no
    // item and only needs its data.
    if (!fields || count < 1) {
      gxFreeDialogData(fields, count);
      return 0;
    }
    // The engine's devices (when the attached add-on is asked about), then
    // the manual setup.
    std::vector<std::u16string> names;
    // When a name is passed, the engine's devices are not listed and the manual setup is the only
    // entry.
    if (!addOnName) names = prnDeviceNames(s);
    names.push_back(LoadedString(PRN_TEXT_CONFIGURE_MANUALLY, u"Configure Manually"));
    std::vector<const char16_t*> entries;
    // The pointers are collected only after the last name has been added, because a growing vector
    // moves its strings and would leave them dangling.
    for (const std::u16string& n : names) entries.push_back(n.c_str());
    fields[0].entries = entries.data();
    fields[0].entryCount = static_cast<int32_t>(entries.size());
    fields[0].value = 0;
    int32_t link = 0;
    const int32_t answer = RunDeviceDialog(owner, PRN_INK_DEVICE_DIALOG, PRN_INK_LINK, fields, count, &link);
    const int64_t chosen = fields[0].value;
    // The entries belong to the local vector, so they are detached before the dialog data is
    // freed.
    fields[0].entries = nullptr;
    fields[0].entryCount = 0;
    gxFreeDialogData(fields, count);
    if (!answer) return 0;
    // Following the link is not a choice of device, so the caller sees the same 0 as for a
    // cancelled dialog.
    if (link) {
      appOpenWebLinkKey(u"discprinterupdate");
      return 0;
    }
    if (chosen < 0 || chosen >= static_cast<int64_t>(names.size())) return 0;
    // The manual setup was added last: with two devices the list has three entries and index 2
    // means manual.
    if (chosen == static_cast<int64_t>(names.size()) - 1) {
      s->outputKind = PRN_OUT_PLAIN_PAPER;
      prnLoadAddOnSettings(owner, s);
      return 1;
    }
    prnChooseDevice(owner, s, names[static_cast<size_t>(chosen)].c_str(), 0);
    if (s->stockSetupName[0]) {
      // The settings key contains the device's setup name, so the remembered stock is looked up
      // again once the device is chosen, and the stock's setup name is refreshed if that stock is
      // taken.
      ReadRememberedStock(s);
      if (s->blockStockRef[0] && TakeBlockStockAsJobStock(s)) prnStockSetupName(s);
    }
    prnLoadJobCalibration(s->layoutSet, s);
    return 1;
  }
  if (SameText(addOn, u"etchcdprint")) {
    int32_t count = 0;
    GXGENDIALOGSTR* fields = gxLoadDialogData(gxGetAppRes(), PRN_ETCH_DEVICE_DIALOG, &count);
    if (!fields) return 0;
    int32_t link = 0;
    const int32_t answer = RunDeviceDialog(owner, PRN_ETCH_DEVICE_DIALOG, PRN_ETCH_LINK, fields, count, &link);
    gxFreeDialogData(fields, count);
    if (!answer) return 0;
    if (link) {
      appOpenWebLinkKey(u"lightscribehost");
      return 0;
    }
    // Confirming the notice changes no setting; printing goes on with the output as it was.
    return 1;
  }
  const int32_t answer = gxMessageBoxHelp(owner, GXMAKEINTRESOURCE(PRN_TEXT_NO_COMPATIBLE_DEVICE),
                                          GXMAKEINTRESOURCE(PRN_TEXT_PRINT_TITLE), MB_YESNO | MB_ICONQUESTION, 0);
  // Every other add-on offers only the standard printer: Yes switches to it, and any other answer
  // stops with the output unchanged.
  if (answer != IDYES) return 0;
  s->outputKind = PRN_OUT_PLAIN_PAPER;
  return 1;
}
