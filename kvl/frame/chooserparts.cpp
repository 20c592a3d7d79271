// The parts of the stock the new-document chooser has current: for each
// part (label kind) what a new project of that template starts with, read
// from the per-part template settings of the adaptive designs (background
// picture, layout index, adaptive design), and written back after OK.
#include "frame/chooserparts.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "designs/chooserblocks.h"
#include "designs/designs.h"
#include "doc/designrows.h"
#include "doc/catentry.h"
#include "frame/appframe.h"
#include "gxmemman/strings.h"
#include "gxmemman/pool.h"
#include "gxmemman/stream.h"
#include "gxwin/binres.h"
#include "gxwin/gxwin.h"
#include "gxwin/picture.h"
#include "stocks/catalog.h"
#include "store/pltext.h"
#include "stocks/catalogues.h"
#include "stocks/chooser.h"
#include "stocks/stocks.h"
#include "windows/layoutsetup.h"

namespace {

// The sample lists by their place in the chooser: resources 1039, 1021
// and 1020, loaded in this order.
constexpr uint32_t kSampleLists[STK_CHOOSER_SAMPLE_LISTS] = {1039, 1021, 1020};

struct ChooserParts {
  std::vector<TEMPLATESETSTR> parts;  // as read for each part of the stock
  std::vector<GXHLISTITEM*> designs;  // the adaptive design each part starts with
  std::vector<GXHLIST*> trees;        // each part's designs of the kind it may take
  // The three sample lists and the pool that holds them.
  GXPOOL* samplePool = nullptr;
  PLSECTIONSTR* samples[STK_CHOOSER_SAMPLE_LISTS] = {};
  int32_t sampleCounts[STK_CHOOSER_SAMPLE_LISTS] = {};
  // Each part's sample list (one of the three, or none).
  int32_t partSample[STK_CHOOSER_PARTS] = {};  // index + 1; 0 none
  int32_t recordedKind = 0;  // part 0's design kind when the lists were last given
  // Each part's background, registered as the open chooser's blocks once
  // one is given a background.
  MFSTYLEBLOCKSTR blocks[STK_CHOOSER_PARTS] = {};
  void ClearBlock(int32_t part) {
    gxFreePicture(&blocks[part].picture);
    blocks[part] = MFSTYLEBLOCKSTR{};
  }
  void Release() {
    for (GXHLIST* t : trees) gxFreeHList(t);
    trees.clear();
  }
  void FreePool() {
    for (int32_t i = 0; i < STK_CHOOSER_SAMPLE_LISTS; ++i) {
      if (samples[i]) plFreeSections(samples[i], sampleCounts[i]);
      samples[i] = nullptr;
      sampleCounts[i] = 0;
    }
    if (samplePool) vpFreePool(samplePool);
    samplePool = nullptr;
    std::fill(std::begin(partSample), std::end(partSample), 0);
  }
  ~ChooserParts() {
    // The chooser closes: its blocks are nobody's to rename any more.
    int32_t registered = 0;
    if (mfOpenChooserBlocks(&registered) == blocks) mfSetOpenChooserBlocks(nullptr, 0);
    for (int32_t i = 0; i < STK_CHOOSER_PARTS; ++i) ClearBlock(i);
    Release();
    FreePool();
  }
};

ChooserParts* Of(const STKCHOOSERSTATE* s) { return s ? static_cast<ChooserParts*>(s->partsData) : nullptr; }

void Copy(char16_t* out, size_t units, const std::u16string& text) {
  const size_t n = std::min(text.size(), units - 1);
  std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n), out);
  out[n] = 0;
}

// What narrows the adaptive designs of the entry's parts: a stock of a
// stock file with a design set of its own passes that set and no names;
// every other entry passes the design names of part 0's type.
struct Narrowing {
  const GXCHAR* names = nullptr;
  const GXCHAR* designSet = nullptr;
};
Narrowing NarrowingOf(const CATENTRYSTR* entry) {
  Narrowing n;
  if (!entry) return n;
  if (entry->kind == CATENTRY_STOCK) {
    const auto* stock = reinterpret_cast<const CATSTOCKENTRYSTR*>(entry);
    if (stock->designSet[0]) {
      n.designSet = stock->designSet;
      return n;
    }
  }
  n.names = catPartDesignNames(entry, 0);
  return n;
}

// The design of kind `kind` (any kind for -1) the part's catalogue item
// offers under `name`, else its best one; the part's tree becomes the
// item's designs that suit the kind, narrowed as the entry says.
GXHLISTITEM* PartDesign(ChooserParts* p, const CATENTRYSTR* entry, int32_t part, int32_t kind, const char16_t* name) {
  GXHLIST*& tree = p->trees[static_cast<size_t>(part)];
  gxFreeHList(tree);
  tree = nullptr;
  void* item = catPartMotiflex(entry, part);
  if (!item) return nullptr;
  const Narrowing n = NarrowingOf(entry);
  tree = mfMotiflexSubtree(item, kind, n.names, n.designSet);
  return tree ? winFindCatalogueDesignIn(gxGetHListRoot(tree), kind, name && name[0] ? name : nullptr) : nullptr;
}

int32_t DesignKind(const GXHLISTITEM* design) {
  const auto* e = design ? reinterpret_cast<const CATENTRYSTR*>(design->data) : nullptr;
  if (!e || e->kind != CATENTRY_DESIGN) return 0;
  return reinterpret_cast<const CATDESIGNENTRYSTR*>(e)->type;
}

// One part's adaptive designs (part > 0) and every part's sample list, by
// the kind of part 0's chosen design. Unless forced, nothing changes while
// that kind is the one the lists were last given for.
void stkChooserPartDesigns(STKCHOOSERSTATE* s, int32_t force, int32_t part, const char16_t* name) {
  ChooserParts* p = Of(s);
  const int32_t kind = p->designs.empty() ? 0 : DesignKind(p->designs[0]);
  if (!force && kind == p->recordedKind) return;
  if (part > 0 && static_cast<size_t>(part) < p->designs.size())
    p->designs[static_cast<size_t>(part)] = PartDesign(p, stkChooserEntry(s), part, kind, name);
  // Kind 3 shows the audio sample (1020), kind 4 the data sample (1021).
  const int32_t list = kind == 3 ? 3 : kind == 4 ? 2 : 0;
  std::fill(std::begin(p->partSample), std::end(p->partSample), list);
  p->recordedKind = kind;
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
  // No entry: no part has a background. An entry whose stock cannot be
  // read keeps the previous choices.
  if (!entry)
    for (int32_t i = 0; i < STK_CHOOSER_PARTS; ++i) p->ClearBlock(i);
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
    if (r.noBackground) p->ClearBlock(i);
    else stkChooserSetBackground(s, r.background, i);
    s->layoutIndex[i] = std::max(r.layout, 0);
    if (i == 0) {
      p->designs[0] = PartDesign(p, entry, 0, -1, r.design);
      s->useDesign = r.useDesign;
      s->fillDialogType = r.fillDialogType;
      s->designKind = DesignKind(p->designs[0]);
      stkChooserPartDesigns(s, 0, 0, nullptr);
    } else {
      // The other parts take a design of part 0's kind.
      stkChooserPartDesigns(s, 1, i, r.design);
    }
  }
  // Parts the stock does not have keep no background of another entry's.
  for (int32_t i = count; i < STK_CHOOSER_PARTS; ++i) p->ClearBlock(i);
  stkFreeStock(&stock);
}

// One part's settings handed to the settings cache; with remove they are
// written to the settings store.
int32_t stkSaveChooserPart(STKCHOOSERSTATE* s, size_t part, int32_t remove) {
  ChooserParts* p = Of(s);
  if (part >= p->parts.size()) return 0;
  TEMPLATESETSTR r = p->parts[part];
  // The background is the part's block's picture, under the name it has
  // now (a rename while the chooser was open included).
  const MFSTYLEBLOCKSTR& b = p->blocks[part];
  const bool picture = (b.flags & MFSIDE_PICTURE) != 0;
  r.noBackground = picture ? 0 : 1;
  Copy(r.background, MF_NAME_CHARS, picture ? std::u16string(b.picture.fileName) : std::u16string());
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

// Where a design stands in its part's tree: the names from the tree's top
// down to the design, joined with backslashes; empty when it does not fit.
std::u16string DesignPath(const GXHLISTITEM* design) {
  std::u16string path;
  int32_t depth = 0;
  for (const GXHLISTITEM* i = design; i && i->text && depth < 64; i = i->parent, ++depth) {
    path = path.empty() ? std::u16string(i->text) : std::u16string(i->text) + u"\\" + path;
  }
  return path.size() < sizeof(STKCHOOSERSTATE::designPath) / sizeof(GXCHAR) ? path : u"";
}

void Save(STKCHOOSERSTATE* s) {
  // Part 0's design is handed on to the new document (stkChooserResult).
  const GXHLISTITEM* first = Of(s)->designs.empty() ? nullptr : Of(s)->designs[0];
  Copy(s->designPath, std::size(s->designPath), DesignPath(first));
  for (size_t i = 0; i < Of(s)->parts.size(); ++i) stkSaveChooserPart(s, i, 1);
  if (s->backgroundDefaults) appBgDefaultsCommit(static_cast<BGDEFAULTSSTR*>(s->backgroundDefaults));
}

}  // namespace

void stkChooserSetBackground(STKCHOOSERSTATE* s, const char16_t* pictureName, int32_t part) {
  if (!s || part < 0 || part >= STK_CHOOSER_PARTS) return;
  if (!s->partsData) s->partsData = new ChooserParts();
  ChooserParts* p = Of(s);
  MFSTYLEBLOCKSTR& b = p->blocks[part];
  const char16_t* name = pictureName ? pictureName : u"";
  gxFreePicture(&b.picture);
  b.picture = GXPICSTR{};
  b.flags = MF_STYLE_BLOCK_FLAGS;
  b.placement = static_cast<uint16_t>(b.placement & ~MFPLACE_NATURAL);
  // The placement, scale and zoom the picture's name carries.
  int16_t brightness = 0;
  mfApplyTextOptions(name, &b.placement, &brightness, &b.scale, &b.zoom);
  b.library = 0;
  b.offset[0] = b.offset[1] = 0;
  b.reserved = 0;
  mfSetOpenChooserBlocks(p->blocks, STK_CHOOSER_PARTS);
  GXPICSTR picture{};
  gxSetPictureName(&picture, name, 0, 0, 0);
  if (!picture.fileName[0] || gxLoadPicture(nullptr, &picture) != 0) return;  // the part keeps no picture
  picture.flags |= 0x8;
  picture.displayFlags |= 0x4;
  b.picture = picture;
  b.flags |= MFSIDE_PICTURE;
}

const MFSTYLEBLOCKSTR* stkChooserStyleBlock(const STKCHOOSERSTATE* s, int32_t part) {
  const ChooserParts* p = Of(s);
  return p && part >= 0 && part < STK_CHOOSER_PARTS ? &p->blocks[part] : nullptr;
}

int32_t stkLoadChooserLists(STKCHOOSERSTATE* s) {
  if (!s) return 0;
  if (!s->partsData) s->partsData = new ChooserParts();
  ChooserParts* p = Of(s);
  p->FreePool();
  p->samplePool = vpCreatePool(1024, 1024, 32000, 32000, 0);
  if (!p->samplePool) return 0;
  int32_t loaded = 0;
  for (int32_t i = 0; i < STK_CHOOSER_SAMPLE_LISTS; ++i) {
    // A missing list stays empty.
    uint32_t size = 0;
    void* data = gxLoadBinaryResource(gxGetAppRes(), kSampleLists[i], &size);
    if (!data) continue;
    if (GXFILE stream = gxOpenMem(data, size)) {
      p->samples[i] = plReadPlaylistText(stream, p->samplePool, &p->sampleCounts[i]);
      gxClose(stream);
      if (p->samples[i]) ++loaded;
    }
    vmFree(data);
  }
  return loaded;
}

void stkFreeChooserPool(STKCHOOSERSTATE* s) {
  if (ChooserParts* p = Of(s)) p->FreePool();
}

const PLSECTIONSTR* stkChooserSampleList(const STKCHOOSERSTATE* s, int32_t list, int32_t* count) {
  if (count) *count = 0;
  const ChooserParts* p = Of(s);
  if (!p || list < 0 || list >= STK_CHOOSER_SAMPLE_LISTS) return nullptr;
  if (count) *count = p->sampleCounts[list];
  return p->samples[list];
}

const PLSECTIONSTR* stkChooserPartSamples(const STKCHOOSERSTATE* s, int32_t part, int32_t* count) {
  if (count) *count = 0;
  const ChooserParts* p = Of(s);
  if (!p || part < 0 || part >= STK_CHOOSER_PARTS || part >= s->partCount || !p->partSample[part]) return nullptr;
  return stkChooserSampleList(s, p->partSample[part] - 1, count);
}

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
