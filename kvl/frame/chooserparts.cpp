// The parts of the stock the new-document chooser has current: for each
// part (label kind) what a new project of that template starts with, read
// from the per-part template settings of the adaptive designs (background
// picture, layout index, adaptive design), and written back after OK.
#include "frame/chooserparts.h"

#include <algorithm>
#include <string>
#include <vector>

#include "designs/designs.h"
#include "doc/catentry.h"
#include "frame/appframe.h"
#include "gxmemman/strings.h"
#include "gxwin/gxwin.h"
#include "stocks/catalog.h"
#include "stocks/catalogues.h"
#include "stocks/chooser.h"
#include "stocks/stocks.h"
#include "windows/layoutsetup.h"

namespace {

struct ChooserParts {
  std::vector<TEMPLATESETSTR> parts;  // as read for each part of the stock
  std::vector<GXHLISTITEM*> designs;  // the adaptive design each part starts with
  std::vector<GXHLIST*> trees;        // each part's designs of the kind it may take
  void Release() {
    for (GXHLIST* t : trees) gxFreeHList(t);
    trees.clear();
  }
  ~ChooserParts() { Release(); }
};

ChooserParts* Of(STKCHOOSERSTATE* s) { return static_cast<ChooserParts*>(s->partsData); }

void Copy(char16_t* out, size_t units, const std::u16string& text) {
  const size_t n = std::min(text.size(), units - 1);
  std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n), out);
  out[n] = 0;
}

// The design of kind `kind` (any kind for -1) the part's catalogue item
// offers under `name`, else its best one; the part's tree becomes the
// item's designs that suit the kind.
GXHLISTITEM* stkChooserPartDesigns(ChooserParts* p, const CATENTRYSTR* entry, int32_t part, int32_t kind, const char16_t* name) {
  GXHLIST*& tree = p->trees[static_cast<size_t>(part)];
  gxFreeHList(tree);
  tree = nullptr;
  void* item = catPartMotiflex(entry, part);
  if (!item) return nullptr;
  tree = mfMotiflexSubtree(item, kind);
  return tree ? winFindCatalogueDesignIn(gxGetHListRoot(tree), kind, name && name[0] ? name : nullptr) : nullptr;
}

int32_t DesignKind(const GXHLISTITEM* design) {
  const auto* e = design ? reinterpret_cast<const CATENTRYSTR*>(design->data) : nullptr;
  if (!e || e->kind != CATENTRY_DESIGN) return 0;
  return reinterpret_cast<const CATDESIGNENTRYSTR*>(e)->type;
}

// The current entry's stock into stock: 1 when it was located and read.
int32_t stkChooserLoadStock(STKCHOOSERSTATE* s, LABELSTOCKSTR* stock) {
  const CATENTRYSTR* entry = stkChooserEntry(s);
  LABELSTOCKFILESTR* file = nullptr;
  LABELSTOCKLOCSTR* loc = entry ? stkLocateCatalogueEntry(entry, &file) : nullptr;
  const bool loaded = loc && stkLoadStock(nullptr, file, loc, stock) == 1;
  if (loc) stkReleaseLoc(loc);
  return loaded ? 1 : 0;
}

// Every part's settings and adaptive design, read for the current entry.
void stkChooserFillParts(STKCHOOSERSTATE* s) {
  ChooserParts* p = Of(s);
  const CATENTRYSTR* entry = stkChooserEntry(s);
  LABELSTOCKSTR stock{};
  // An entry whose stock cannot be read keeps the previous choices.
  if (!stkChooserLoadStock(s, &stock)) return;
  const std::u16string key = stkChooserTemplateKey(s);
  const int32_t count = std::min<int32_t>(static_cast<int32_t>(stock.parts), STK_CHOOSER_PARTS);
  p->parts.assign(static_cast<size_t>(count), TEMPLATESETSTR{});
  p->designs.assign(static_cast<size_t>(count), nullptr);
  p->Release();
  p->trees.assign(static_cast<size_t>(count), nullptr);
  s->partCount = count;
  for (int32_t i = 0; i < count; ++i) {
    TEMPLATESETSTR& r = p->parts[static_cast<size_t>(i)];
    Copy(r.templateName, MF_TEMPLATE_TEXT, key);
    const GXCHAR* type = stkPartTypeName(&stock, i);
    Copy(r.partName, MF_TEMPLATE_TEXT, type ? type : u"");
    mfReadTemplateSettings(&r, 0);
    if (r.noBackground) r.background[0] = 0;
    s->layoutIndex[i] = std::max(r.layout, 0);
    if (i == 0) {
      p->designs[0] = stkChooserPartDesigns(p, entry, 0, -1, r.design);
      s->useDesign = r.useDesign;
      s->fillDialogType = r.fillDialogType;
      s->designKind = DesignKind(p->designs[0]);
    } else {
      // The other parts take a design of part 0's kind.
      p->designs[static_cast<size_t>(i)] = stkChooserPartDesigns(p, entry, i, s->designKind, r.design);
    }
  }
  stkFreeStock(&stock);
}

// One part's settings handed to the settings cache; with remove they are
// written to the settings store.
int32_t stkSaveChooserPart(STKCHOOSERSTATE* s, size_t part, int32_t remove) {
  ChooserParts* p = Of(s);
  if (part >= p->parts.size()) return 0;
  TEMPLATESETSTR r = p->parts[part];
  r.noBackground = r.background[0] ? 0 : 1;
  if (GXHLISTITEM* design = p->designs[part]) {
    r.fillDialogType = s->fillDialogType;
    Copy(r.design, MF_TEMPLATE_TEXT, design->text ? design->text : u"");
    r.layout = s->layoutIndex[part];
  } else {
    r.fillDialogType = -1;
    r.layout = -1;
  }
  r.useDesign = s->useDesign ? 1 : 0;
  return mfTemplateSettingsCache(&r, remove, 0);
}

void Save(STKCHOOSERSTATE* s) {
  for (size_t i = 0; i < Of(s)->parts.size(); ++i) stkSaveChooserPart(s, i, 1);
  if (s->backgroundDefaults) appBgDefaultsCommit(static_cast<BGDEFAULTSSTR*>(s->backgroundDefaults));
}

}  // namespace

void appChooserParts(STKCHOOSERSTATE* s, int32_t command) {
  if (!s) return;
  if (!s->partsData) s->partsData = new ChooserParts();
  switch (command) {
    case STK_CHOOSER_PARTS_FILL:
      stkChooserFillParts(s);
      break;
    case STK_CHOOSER_PARTS_SAVE:
      Save(s);
      break;
    default:
      delete Of(s);
      s->partsData = nullptr;
      mfFreeTemplateSettings();
      break;
  }
}
