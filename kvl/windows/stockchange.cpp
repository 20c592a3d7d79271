// Another stock for the current layout of a label document. The new stock
// is loaded before anything changes; one that cannot be loaded is refused
// with the stock message and the document stays as it was. Each block
// whose adaptive-design type a part of the new stock serves moves there
// with its designs; the others are dropped with their objects, and a part
// no old block moved to gets a fresh block.
#include "windows/stockchange.h"
#include "windows/docservices.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "canvas/objselect.h"
#include "designs/bgchoice.h"
#include "designs/bgfolders.h"
#include "designs/designs.h"
#include "designs/drawing.h"
#include "designs/editingtarget.h"
#include "designs/playlistbind.h"
#include "designs/propchange.h"
#include "designs/quickstart.h"
#include "doc/designrows.h"
#include "doc/document.h"
#include "doc/layoutset.h"
#include "doc/services.h"
#include "doc/objects.h"
#include "doc/pages.h"
#include "doc/view.h"
#include "doc/frameservices.h"
#include "gxmemman/pool.h"
#include "gxmemman/strings.h"
#include "stocks/catalogues.h"
#include "stocks/layoutgeom.h"
#include "stocks/stocks.h"
#include "store/designfiles.h"
#include "text/layout.h"
#include "text/textenter.h"
#include "windows/board.h"
#include "windows/designbar.h"
#include "windows/docwin.h"
#include "windows/layoutsetup.h"
#include "windows/toolmode.h"
#include "windows/viewroute.h"

namespace {

bool ObjectTool(int32_t mode) {
  return mode == 5 || mode == 10 || mode == 16 || mode == 17 || mode == 18 || mode == 21;
}

// The objects of layout `layout` on the document's pages follow their
// blocks: a block that maps to part k - 1 (k > 0) gives its objects block
// k - 1; the objects of a block that maps to 0 are dropped.
void MoveObjects(DOCUMENTSTR* d, int32_t layout, const int32_t* map, int32_t oldBlocks) {
  for (int32_t p = 0; p < d->pageCount; ++p) {
    OBJECTSTR* o = d->pages ? d->pages[p].firstObject : nullptr;
    int32_t guard = 0;
    while (o && guard++ < 1000000) {
      OBJECTSTR* next = o->next;
      if (o->layout == layout && o->block >= 0 && o->block < oldBlocks) {
        const int32_t k = map[o->block];
        if (k > 0) {
          o->block = k - 1;
        } else {
          objUnlinkFromPage(d, o);
          objFree(d, o);
        }
      }
      o = next;
    }
  }
}

// Both selection ends of the view at the start of the main flow.
void SelectStartOfFlow(DOCUMENTSTR* d, VIEWSTR* view) {
  if (!d->mainText) return;
  TEXTPOSSTR start{};
  if (txtStartOfFlow(d->mainText, view, &start)) txtSetSelection(d->mainText, view, &start, &start, 0);
}

char16_t Fold(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

bool SameName(const char16_t* a, const char16_t* b) {
  if (!a || !b || !a[0]) return false;
  for (; *a && *b; ++a, ++b)
    if (Fold(*a) != Fold(*b)) return false;
  return *a == *b;
}

// The background of a side of block 0 on the same side of a new block k:
// a picture of block 0's background folders is looked up in the same
// folder below block k's background folders by its display name (block 0's
// own picture when none holds it) and installed with block 0's placement,
// scale, zoom, brightness and offsets. A picture kept in the document file
// is taken as it is. A side without a picture leaves the new side as it is.
void TakeBackground(LAYOUTSETSTR* set, VIEWSTR* view, int32_t layout, BLOCKSTR* blocks, int32_t k, int32_t i,
                    int32_t side) {
  const LABELDESIGNSTR& source = blocks[0].rows[i];
  LABELDESIGNSTR& row = blocks[k].rows[i];
  const LABELSIDESTR& from = source.sides[side];
  if (!(from.flags & MFSIDE_PICTURE) || !from.picture.fileName[0]) return;
  if (from.picture.dataPosition) {
    LABELSIDESTR* to = &row.sides[side];
    to->flags = static_cast<uint16_t>(to->flags | MFSIDE_PICTURE);
    to->picture = from.picture;
    to->placement = static_cast<uint16_t>(from.placement & ~MFPLACE_NATURAL);
    to->scale = from.scale;
    to->zoom = from.zoom;
    to->brightness = from.brightness;
    to->offset[0] = from.offset[0];
    to->offset[1] = from.offset[1];
    std::memcpy(to->backgroundName, from.backgroundName, sizeof to->backgroundName);
    return;
  }
  char16_t path[261] = {};
  uint16_t placement = 0;
  int32_t scale = 100, zoom = 100, brightness = 0, offsets[2] = {0, 0};
  mfSideBackgroundInfo(mfBlockDesign(set, layout, 0), 0, const_cast<LABELDESIGNSTR*>(&source), side, path, &placement,
                       &scale, &zoom, nullptr, &brightness, offsets, nullptr);
  // The folder below block 0's background folder that holds the picture,
  // and the picture's display name.
  std::u16string relative;
  char16_t* folders = mfBlockBackgroundFolders(nullptr, set, 0, layout);
  const std::u16string p = path;
  for (const char16_t* f = folders; f && *f; f += std::char_traits<char16_t>::length(f) + 1) {
    std::u16string root = f;
    while (!root.empty() && (root.back() == u'/' || root.back() == u'\\')) root.pop_back();
    if (p.size() <= root.size() + 1 || !(p[root.size()] == u'/' || p[root.size()] == u'\\') ||
        gxCompareStrings(p.substr(0, root.size()).c_str(), root.c_str(), TRUE) != 0)
      continue;
    const size_t slash = p.find_last_of(u"/\\");
    if (slash > root.size()) relative = p.substr(root.size() + 1, slash - root.size() - 1);
    break;
  }
  vmFree(folders);
  char16_t display[261] = {}, found[261] = {};
  mfBackgroundDisplayName(path, display);
  mfFindBackgroundFile(view, set, k, path, relative.c_str(), display, found, layout);
  mfApplyBackgroundChoice(set, mfBlockDesign(set, layout, k), &blocks[k], k, &row, side, found, placement,
                          scale ? scale : 100, zoom ? zoom : 100, 0, brightness, 0, offsets, layout);
}

// Row i of a new block k takes over the choices of row i of block 0: its
// playlist, its background pictures, and the layout and font of the same
// names in block k's adaptive design (property changes 12002 and 12004).
void TakeLinkedChoices(LAYOUTSETSTR* set, DOCUMENTSTR* d, VIEWSTR* view, int32_t layout, BLOCKSTR* blocks, int32_t k,
                       int32_t i) {
  const BLOCKSTR& first = blocks[0];
  if (!first.rows || i >= first.designCount || !blocks[k].rows || i >= blocks[k].designCount) return;
  const LABELDESIGNSTR& source = first.rows[i];
  LABELDESIGNSTR& row = blocks[k].rows[i];
  row.playlist = source.playlist;
  for (int32_t side = 0; side < 2; ++side) TakeBackground(set, view, layout, blocks, k, i, side);
  MFDESIGNSTR* from = mfBlockDesign(set, layout, 0);
  MFDESIGNSTR* to = mfBlockDesign(set, layout, k);
  if (!from || !to || !to->layouts) return;
  const MFLAYOUTSTR* chosen = mfDesignLayoutAt(from, &source.chosen);
  int32_t found = -1;
  for (int32_t j = 0; chosen && j < to->layoutCount && found < 0; ++j)
    if (SameName(to->layouts[j].name, chosen->name)) found = j;
  if (found < 0) return;
  VIEWSTR* target = view && view->document == d ? view : nullptr;
  if (!target) return;
  // The property changes work on the view's block; it is the new block
  // while it is set up.
  const int32_t block = target->block;
  target->block = k;
  mfApplyPropertyChange(set, d, target, nullptr, MFCMD_LAYOUT, found, layout, i, k, 0);
  const char16_t* font = mfFontEntryName(mfDesignFontAt(from, &source.chosen));
  const MFLAYOUTSTR& taken = to->layouts[found];
  for (int32_t f = 0; font && font[0] && taken.fonts && f < taken.fontCount; ++f)
    if (SameName(mfFontEntryName(&taken.fonts[f]), font)) {
      mfApplyPropertyChange(set, d, target, nullptr, MFCMD_FONT, f, layout, i, k, 0);
      break;
    }
  target->block = block;
}

// The label a design type is printed on: the first part of that type
// among the stocks of the type's own stock file.
bool TypeLabel(const TYPEENTRYSTR& entry, const GXCHAR* type, LABELPARTSTR* out) {
  LABELSTOCKFILESTR* f = entry.file;
  if (!f || !f->ids) return false;
  bool found = false;
  for (uint32_t i = 0; i < f->idCount && !found; ++i) {
    LABELSTOCKSTR s{};
    if (!stkLoadStock(nullptr, f, &f->ids[i], &s)) continue;
    SHEETLAYOUTSTR sheet{};
    LABELPARTSTR items[STK_MAX_ITEMS] = {};
    if (s.parts > 0 && stkBuildSheetLayout(nullptr, &s, &sheet, items)) {
      const int32_t parts = std::min(static_cast<int32_t>(s.parts), static_cast<int32_t>(STK_MAX_ITEMS));
      for (int32_t p = 0; p < parts && !found; ++p) {
        if (!SameName(stkPartTypeName(&s, p), type)) continue;
        *out = items[p];
        found = true;
      }
      stkFreeSheetLayout(&sheet);
    }
    stkFreeStock(&s);
  }
  return found;
}

}  // namespace

int32_t winChangeStock(VIEWSTR* view, LAYOUTSETSTR* set, int32_t* mapping, const GXCHAR* reference) {
  DOCUMENTSTR* d = view ? view->document : nullptr;
  if (!d || !set || d->layoutSet != set || !reference || !reference[0]) return 1;
  const int32_t layout = view->layout >= 0 ? view->layout : 0;
  if (layout >= set->layoutCount || layout >= LAYOUTSET_MAX_LAYOUTS || !set->layouts[layout].blockDefs ||
      !set->blocks[layout])
    return 1;
  DOCWINSTR* record = set->window;
  const HWND owner = record ? record->designView : HWND();
  // The stock, loaded before anything changes: one that cannot be loaded
  // changes nothing.
  LABELSTOCKFILESTR* file = nullptr;
  LABELSTOCKLOCSTR* loc = stkResolveRef(set, &file, reference);
  LABELSTOCKSTR stock{};
  const bool loaded = loc && stkLoadStock(set, file, loc, &stock);
  SHEETLAYOUTSTR sheet{};
  LABELPARTSTR items[STK_MAX_ITEMS] = {};
  const bool built = loaded && stock.parts > 0 && stkBuildSheetLayout(nullptr, &stock, &sheet, items);
  const int32_t parts = built ? std::min<int32_t>(static_cast<int32_t>(stock.parts), LAYOUT_MAX_BLOCKS) : 0;
  const int32_t oldBlocks = std::min<int32_t>(stkBlockCount(set, layout), LAYOUT_MAX_BLOCKS);
  // The mapping the stock selection left, completed: k > 0 moves a block
  // to part k - 1, 0 drops it.
  int32_t map[LAYOUT_MAX_BLOCKS] = {};
  if (mapping) std::memcpy(map, mapping, sizeof(int32_t) * static_cast<size_t>(oldBlocks));
  int32_t designKind = 0;
  const bool withDesign = built && (stkMatchBlocks(set, layout, &stock, map, &designKind) & 2) != 0;
  for (int32_t b = 0; b < oldBlocks; ++b)
    if (map[b] < 0 || map[b] > parts) map[b] = 0;
  // The designs move onto their new labels while the old geometry is
  // still installed; pages that cannot be added leave everything as it was.
  const bool moved = built && stkRelayoutToStock(set, &sheet, items, static_cast<int32_t>(sizeof(LABELPARTSTR)),
                                                 layout, map) >= 0;
  if (built) stkFreeSheetLayout(&sheet);
  if (loaded) stkFreeStock(&stock);
  if (loc) stkReleaseLoc(loc);
  if (!moved || !stkApplyStockRef(nullptr, set, reference, 0, layout)) {
    winReportUnsupportedStock(owner, reference);
    return 1;
  }
  if (mapping) std::memcpy(mapping, map, sizeof(int32_t) * static_cast<size_t>(oldBlocks));
  // Nothing stays selected while objects are dropped, and both selection
  // ends stand at the start of the main flow.
  viewSelectObject(view, nullptr, 0);
  SelectStartOfFlow(d, view);
  BLOCKSTR* blocks = set->blocks[layout];
  MFDESIGNSTR** designs = set->designs[layout];
  // The label outlines every old block kept were cut for its old label.
  for (int32_t b = 0; b < oldBlocks; ++b) mfFreeObjectRefs(d, &blocks[b].outlines);
  MoveObjects(d, layout, map, oldBlocks);
  // The blocks: part p takes the first old block mapped to it, with its
  // design rows and adaptive design; a part without one gets a fresh block.
  std::vector<BLOCKSTR> next(LAYOUT_MAX_BLOCKS);
  std::vector<MFDESIGNSTR*> nextDesigns(LAYOUT_MAX_BLOCKS, nullptr);
  bool used[LAYOUT_MAX_BLOCKS] = {};
  int32_t current = 0;
  for (int32_t p = 0; p < parts; ++p) {
    int32_t source = -1;
    for (int32_t b = 0; b < oldBlocks && source < 0; ++b)
      if (map[b] == p + 1) source = b;
    if (source >= 0) {
      next[static_cast<size_t>(p)] = blocks[source];
      if (designs) nextDesigns[static_cast<size_t>(p)] = designs[source];
      used[source] = true;
      if (source == view->block) current = p;
    }
  }
  // Old blocks no part took: their rows and adaptive designs go. Only
  // their own rows: the designs of the blocks that stay are kept whether
  // or not the blocks are linked.
  for (int32_t b = 0; b < oldBlocks; ++b) {
    if (used[b]) continue;
    mfFreeBlockRows(d, &blocks[b]);
    if (designs && designs[b]) docReleaseDesignFile(designs[b]);
  }
  for (int32_t p = 0; p < LAYOUT_MAX_BLOCKS; ++p) {
    blocks[p] = next[static_cast<size_t>(p)];
    if (designs) designs[p] = nextDesigns[static_cast<size_t>(p)];
  }
  // A block that moved prints on the new stock: a reference it kept to its
  // old stock would place its labels (and their print offsets) by a part
  // of that stock.
  GXCHAR stockName[BLOCK_REF_CHARS] = {};
  stkStockName(set, reference, stockName, BLOCK_REF_CHARS);
  for (int32_t b = 0; b < oldBlocks; ++b) {
    if (map[b] < 1 || map[b] > parts) continue;
    BLOCKSTR& moved = blocks[map[b] - 1];
    gxCopyString(moved.stockRef, reference, BLOCK_REF_CHARS);
    gxCopyString(moved.secondText, stockName, BLOCK_REF_CHARS);
  }
  // Fresh blocks take the adaptive design of their part's type when a
  // matched block carried one.
  for (int32_t p = 0; p < parts; ++p) {
    bool sourced = false;
    for (int32_t b = 0; b < oldBlocks && !sourced; ++b) sourced = map[b] == p + 1;
    if (sourced) continue;
    const GXCHAR* type = withDesign ? stkBlockTypeName(set, p, layout) : nullptr;
    const GXCHAR* name = stkBlockDef(set, p, layout) ? stkBlockDef(set, p, layout)->name : nullptr;
    winSetupNewBlock(set, d, view, blocks, p, name && name[0] ? type : nullptr, designKind, p, nullptr);
  }
  for (int32_t p = 0; p < parts; ++p) blocks[p].flags &= ~BLKF_INSERTING;
  // The adaptive designs learn the new stock; the paper colour follows it.
  view->block = current;
  for (int32_t b = 0; b < parts; ++b) {
    MFDESIGNSTR* design = designs ? designs[b] : nullptr;
    if (!design) continue;
    for (int32_t side = 0; side < 2; ++side) mfApplyStockKey(set, design, b, reference, layout, side);
  }
  mfDispatchPropertyChange(set, d, view, nullptr, MFCMD_TEMPLATE, 0);
  // The view moves to the first design of its block's part.
  view->design = -1;
  SelectStartOfFlow(d, view);
  mfSetCurrentCell(set, view, layout, current, 0, 0, 0, 1, 1, 1, 1);
  txtReformatDocument(d, view);
  mfScrollToDesign(set, d, view);
  // The panels of the window are built again for the new blocks.
  if (record) {
    appCreateLeftPanel(record);
    winDestroyLeftPanel(record);
    winBuildLeftPanel(record);
    appUpdateDesignPanel(set, 1, 1);
    if (record->boardWindow) {
      InvalidateRect(record->boardWindow, nullptr, 1);
      SendMessage(record->boardWindow, WIN_MSG_RELAYOUT, 0, 0);
    }
    mfScrollToDesign(set, d, view);
    winFillBlockList(record, 1);
    winUpdateDesignBar(record);
  }
  winSetToolMode(view, WIN_TOOL_TEXT, 0);
  // The new stock's cell starts with nothing selected in an object tool,
  // else with its editing target (or with nothing when it offers none).
  if (ObjectTool(view->toolMode)) {
    viewSelectObject(view, nullptr, 0);
    winShowSelection(view, 1);
  } else if (!mfSelectDesignCell(set, view, 1, 1)) {
    mfResetDesignSelection(view);
  }
  d->modified = 1;
  return 0;
}

int32_t winSetupNewBlock(LAYOUTSETSTR* set, DOCUMENTSTR* document, VIEWSTR* view, BLOCKSTR* blocks, int32_t k,
                         const GXCHAR* typeName, int32_t designKind, int32_t definition, const GXCHAR* categoryPath) {
  if (!set || !document || !blocks || k < 0 || k >= LAYOUT_MAX_BLOCKS) return 1;
  const int32_t layout = view && view->layout >= 0 ? view->layout : 0;
  // As many designs as block 0 when the blocks are linked, else one.
  const bool linked = set->linked && k > 0 && blocks[0].designCount > 0;
  const int32_t n = linked ? blocks[0].designCount : 1;
  if (BLOCKDEFSTR* def = stkBlockDef(set, definition, layout)) def->scale[0] = def->scale[1] = 100;
  blocks[k] = BLOCKSTR{};
  blocks[k].zoom = -1;
  blocks[k].flags |= BLKF_INSERTING;
  if (set->designs[layout]) set->designs[layout][k] = nullptr;
  // The adaptive design of the block's type (the "Default" entry's when the
  // type has none in the catalogue), of the design kind the blocks that
  // stayed carry (any kind for a negative one).
  if (typeName && typeName[0] && set->designs[layout]) {
    void* item = catFindMotiflex(typeName);
    if (!item) item = catFindMotiflex(u"Default");
    GXCHAR path[261] = {};
    if (item) winFindCatalogueDesign(item, designKind, nullptr, categoryPath, path);
    if (path[0]) set->designs[layout][k] = docOpenDesignFile(path, stkBlockDef(set, k, layout), 0);
  }
  if (view) view->block = k;
  if (!mfSetDefaultRows(document, &blocks[k], n)) return 1;
  MFDESIGNSTR* design = set->designs[layout] ? set->designs[layout][k] : nullptr;
  for (int32_t i = 0; i < n; ++i) {
    LABELDESIGNSTR* row = &blocks[k].rows[i];
    for (LABELSIDESTR& side : row->sides) {
      side.flags = MFSIDE_DEFAULT_FLAGS;
      side.scale = side.zoom = 100;
    }
    mfCopyDesignRow(set, design, k, row, row, 1, layout);
    row->playlist = -1;
  }
  if (linked)
    for (int32_t i = 0; i < n; ++i) {
      TakeLinkedChoices(set, document, view, layout, blocks, k, i);
      // A design with a playlist gets its playlist fields, on row i of the
      // new block.
      if (i < blocks[0].designCount && blocks[0].rows[i].playlist >= 0 && view && view->document == document) {
        const int32_t design = view->design;
        view->block = k;
        view->design = i;
        mfSetDesignPlaylistFields(set, document, view, 0, 1);
        view->design = design;
      }
    }
  // Rows whose design the choices above did not generate are generated
  // now, so that the new label shows its design at once (a row keeps no
  // objects until it is generated).
  for (int32_t i = 0; design && i < n; ++i) {
    bool generated = false;
    const int32_t sides = stkLayoutSides(set, layout) > 1 ? 2 : 1;
    for (int32_t side = 0; side < sides && !generated; ++side) {
      const int32_t page = stkDesignPageIndex(set, k, i, side == 1 ? 6 : 5, layout);
      for (OBJECTSTR* o = document->pages && page >= 0 && page < document->pageCount ? document->pages[page].firstObject
                                                                                     : nullptr;
           o && !generated; o = o->next)
        generated = o->layout == layout && o->block == k && o->design == i;
    }
    if (!generated) mfRebuildDesignRow(set, document, view, k, i, 0, 0);
  }
  return 1;
}

int32_t winInsertBlock(VIEWSTR* view, DOCUMENTSTR* document, LAYOUTSETSTR* set, const GXCHAR* stockName,
                       const GXCHAR* blockName, uint32_t flags, const GXCHAR* categoryPath) {
  if (!view || !document || !set || !stockName || !stockName[0]) return 0;
  TYPEENTRYSTR entry{};
  if (!stkFindStockByName(stockName, &entry)) return 0;
  const int32_t layout = view->layout >= 0 ? view->layout : 0;
  if (layout >= set->layoutCount || layout >= LAYOUTSET_MAX_LAYOUTS || !set->layouts[layout].blockDefs ||
      !set->blocks[layout])
    return 0;
  LAYOUTSLOTSTR& slot = set->layouts[layout];
  const int32_t k = static_cast<int32_t>(slot.sheet[0].blocks);
  const int32_t items = static_cast<int32_t>(slot.sheet[0].items);
  // The new block takes the place after the parts; the chained items move
  // up one. A layout that is full stays as it is.
  if (k < 0 || items < k || items + 1 > LAYOUT_MAX_BLOCKS) return 0;
  BLOCKDEFSTR* defs = slot.blockDefs;
  for (int32_t i = items; i > k; --i) defs[i] = defs[i - 1];
  for (int32_t i = 0; i <= items; ++i)
    for (LABELPARTSTR& g : defs[i].geometry)
      if (i != k && g.next != 0) g.next = static_cast<int16_t>(g.next + 1);
  for (SHEETLAYOUTSTR& sheet : slot.sheet) {
    ++sheet.blocks;
    ++sheet.items;
  }
  // Its label: the type's size at the place of the first part of that
  // type, disc-shaped with that part's centre hole when the part is.
  LABELPARTSTR label{};
  const bool known = TypeLabel(entry, stockName, &label);
  BLOCKDEFSTR& def = defs[k];
  def = BLOCKDEFSTR{};
  def.scale[0] = def.scale[1] = 1;
  gxCopyString(def.typeName, stockName, BLOCK_NAME_CHARS);
  if (blockName) gxCopyString(def.name, blockName, BLOCK_NAME_CHARS);
  LABELPARTSTR& g = def.geometry[0];
  g.columns = g.rows = 1;
  if (known) {
    g.originX = label.originX;
    g.originY = label.originY;
    g.width = label.width;
    g.height = label.height;
    g.flags = static_cast<uint16_t>(label.flags & (GEO_DISC | GEO_ROT90));
  }
  if (entry.hasSize && entry.width > 0 && entry.height > 0 && entry.width <= INT16_MAX && entry.height <= INT16_MAX) {
    const bool turned = (g.flags & GEO_ROT90) != 0;
    g.width = static_cast<int16_t>(turned ? entry.height : entry.width);
    g.height = static_cast<int16_t>(turned ? entry.width : entry.height);
  }
  g.flags = static_cast<uint16_t>(g.flags | flags);
  if (known && (g.flags & GEO_DISC) && label.holeSize > 0) {
    g.holeSize = label.holeSize;
    g.holeBleed = label.holeBleed;
  }
  if (entry.hasExtra) {
    if (entry.extraName1) gxCopyString(def.frontName, entry.extraName1, BLOCK_NAME_CHARS);
    if (entry.extraName2) gxCopyString(def.backName, entry.extraName2, BLOCK_NAME_CHARS);
  }
  def.geometry[1] = g;
  winSetupNewBlock(set, document, view, set->blocks[layout], k, stockName, -1, k, categoryPath);
  mfApplyQuickStartDefaults(view, document, set, nullptr, k, layout, 0);
  set->blocks[layout][k].flags &= ~BLKF_INSERTING;
  document->modified = 1;
  return 1;
}

int32_t winMayEditSelection(VIEWSTR* view) { return dlgCheckSerialNumberEdit(view); }

int32_t win::InstallEditedStock(VIEWSTR* view, LAYOUTSETSTR* set, const GXCHAR* reference, const GXCHAR*,
                                int32_t layout) {
  if (!view || !set || !reference || layout != view->layout) return 0;
  // Block b keeps part b (the edited stock has the parts of the old one in
  // their order); blocks beyond its parts go.
  int32_t mapping[LAYOUT_MAX_BLOCKS] = {};
  const int32_t blocks = std::min<int32_t>(stkBlockCount(set, layout), LAYOUT_MAX_BLOCKS);
  const int32_t parts = std::min<int32_t>(static_cast<int32_t>(set->layouts[layout].sheet[0].blocks), blocks);
  for (int32_t b = 0; b < blocks; ++b) mapping[b] = b < parts ? ~b : 0;
  return winChangeStock(view, set, mapping, reference) == 0 ? 1 : 0;
}
