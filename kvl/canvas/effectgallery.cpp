// The two galleries of the text effect dialog: the shapes (one cell per
// effect file in the program folder, a second level for a file of several
// envelopes) and the appearance presets (resource 2000), shown only as
// far as they differ in the attributes whose apply check is on.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "canvas/effect.h"
#include "canvas/effectdlg.h"
#include "canvas/paint.h"
#include "doc/document.h"
#include "gxmemman/findfile.h"
#include "gxmemman/pool.h"
#include "gxmemman/strings.h"
#include "gxwin/dlgdraw.h"
#include "gxwin/binres.h"
#include "gxwin/dlgitems.h"
#include "gxwin/dlgres.h"
#include "gxwin/gdi.h"
#include "gxwin/gxres.h"

namespace {

// The record size is counted in file bytes, as objLoadStylePresets reads every field by its offset
// and never copies a record whole.
constexpr uint32_t kPresetBytes = 26;  // one EFFECTPRESETSTR as stored
constexpr int32_t kMaxPresets = 256;
constexpr uint16_t kNoCheck = 0;

// Filled once and shared by every dialog. Nothing changes it after a successful load, so pointers
// handed out by objStylePresets stay valid.
std::vector<EFFECTPRESETSTR> g_presets;
// Set only at the end of a complete load, so a failed load is tried again at the next call.
bool g_presetsLoaded = false;

// Compares raw bytes, so every member of the shade counts, not only its kind and colours.
bool SameShade(const SHADESTR& a, const SHADESTR& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

int32_t PageSize(const GALLERYSTR* g) { return std::max(1, g->columns * g->rows); }

// The number of cells over all pages, which is the upper bound for clicks, paging and drawing. The
// style gallery counts the presets left after objDedupeStylePresets, not all those loaded.
int32_t Count(const GALLERYSTR* g) {
  if (g->style == 0) return g->shown ? g->shown->count : 0;
  return g->state ? static_cast<int32_t>(g->state->distinct.size()) : 0;
}
int32_t Current(const GALLERYSTR* g) { return g->style == 0 ? (g->shown ? g->shown->current : 0) : g->current; }
int32_t FirstVisible(const GALLERYSTR* g) { return g->style == 0 ? (g->shown ? g->shown->firstVisible : 0) : g->firstVisible; }
// Each shape list stores its own first visible cell, so going back from a second level finds the
// first level on the page where it was left.
void SetFirstVisible(GALLERYSTR* g, int32_t v) {
  if (g->style == 0) {
    if (g->shown) g->shown->firstVisible = v;
  } else {
    g->firstVisible = v;
  }
}
// The page that shows the current cell.
void ShowCurrent(GALLERYSTR* g) {
  // Rounds the current cell down to a page start: with 5 columns and 2 rows, cell 13 gives 13 / 10
  // * 10 = 10. A negative current cell counts as 0.
  const int32_t p = PageSize(g);
  SetFirstVisible(g, std::max(0, Current(g)) / p * p);
}

// Without items every check counts as off, so objMaskPresetByChecks then switches off all five
// attributes.
bool Checked(const EFFECTDLGSTR* s, int32_t item) { return s->items && s->items[item].value != 0; }

// The copy's envelope becomes the chosen entry's.
void TakeEnvelope(EFFECTDLGSTR* s, const GALLERYENTRYSTR* entry) {
  if (!entry || !entry->envelope || entry->count <= 0) return;
  // The clone is made before the old envelope is freed, so a failed clone leaves the description
  // as it was. The entry keeps its own envelope, which the gallery's destructor frees; sharing the
  // pointer would free it twice.
  GXENVELOPE* copy = objCloneEnvelopes(s->document, entry->envelope, entry->count);
  if (!copy) return;
  vmFree(s->copy.envelope);
  s->copy.envelope = copy;
  s->copy.envelopeCount = entry->count;
  s->copy.envelopeId = static_cast<uint16_t>(entry->id);
  // The mode choice and size items depend on the envelope, so they are set up again only once the
  // new one is in place.
  objEnableEffectControls(s);
}

// A first click on a file makes it current and takes its first envelope; a click on it again opens
// its second level, if it has one. Within a second level a double selection just takes the
// envelope again.
void ShapeSelected(GALLERYSTR* g, int32_t index, int32_t twice) {
  EFFECTDLGSTR* s = g->state;
  GALLERYLISTSTR* list = g->shown;
  if (!list || index < 0 || index >= list->count) return;
  list->current = index;
  GALLERYITEMSTR& item = list->items[static_cast<size_t>(index)];
  if (twice && !list->secondLevel && item.hasSecondLevel && item.secondLevel) {
    // A double selection of a file of several envelopes opens them.
    g->shown = item.secondLevel;
    ShowCurrent(g);
    // The second level opens on its own current cell, which need not be the first, so the envelope
    // is taken again from there. The index is valid because a second-level list is built with at
    // least two items.
    const GALLERYITEMSTR& inner = g->shown->items[static_cast<size_t>(std::max(0, g->shown->current))];
    TakeEnvelope(s, inner.entry);
  } else {
    TakeEnvelope(s, item.entry);
  }
  if (twice && s->items) s->items[EDI_DOUBLE_MARK].value = 1;
}

// A cell number is not a preset number: with distinct holding 0, 2 and 5, cell 1 stands for preset
// 2. currentPreset must be set before objApplyStylePreset, which reads the preset from there.
void StyleSelected(GALLERYSTR* g, int32_t index, int32_t twice) {
  EFFECTDLGSTR* s = g->state;
  if (index < 0 || index >= static_cast<int32_t>(s->distinct.size())) return;
  g->current = index;
  s->currentPreset = s->distinct[static_cast<size_t>(index)];
  objApplyStylePreset(g, twice);
}

// Maps the device pixels of a box of the frame's proportions inside the
// rectangle (less `inset` pixels a side) to the frame's design units.
bool MapFrameBox(HDC dc, const RECT& r, int32_t inset, int32_t fw, int32_t fh) {
  const int32_t aw = r.right - r.left - 2 * inset, ah = r.bottom - r.top - 2 * inset;
  if (aw <= 0 || ah <= 0) return false;
  int32_t bw = aw, bh = static_cast<int32_t>(int64_t{aw} * fh / fw);
  if (bh > ah) {
    bh = ah;
    bw = static_cast<int32_t>(int64_t{ah} * fw / fh);
  }
  // The mode comes first, since GDI ignores extents set under a fixed mapping mode.
  gxSetMapMode(dc, GX_MM_ANISOTROPIC);
  gxSetWindowOrg(dc, 0, 0, nullptr);
  gxSetWindowExt(dc, fw, fh, nullptr);
  gxSetViewportOrg(dc, r.left + inset + (aw - std::max(bw, 1)) / 2, r.top + inset + (ah - std::max(bh, 1)) / 2, nullptr);
  // A very flat frame can round to nothing (100 pixels wide for 1000 by 5 units gives a height of
  // 0), so each extent is kept at one pixel or more.
  gxSetViewportExt(dc, std::max(bw, 1), std::max(bh, 1), nullptr);
  return true;
}


}  // namespace

// ---------------------------------------------------------------------------
// Presets

int32_t objLoadStylePresets() {
  if (g_presetsLoaded) return 1;
  uint32_t size = 0;
  auto* data = static_cast<unsigned char*>(gxLoadBinaryResource(gxGetAppRes(), OBJ_EFFECT_PRESETS, &size));
  if (!data) return 0;
  // Words are stored low byte first: bytes 0x34, 0x12 give 0x1234. Putting them together by hand
  // makes the result independent of alignment.
  const auto word = [&](uint32_t at) { return static_cast<uint16_t>(data[at] | (data[at + 1] << 8)); };
  const uint32_t n = size >= 2 ? word(0) : 0;
  // The count must fit the bytes present and the limit.
  if (n == 0 || n > static_cast<uint32_t>(kMaxPresets) || size < 2 + n * kPresetBytes) {
    vmFree(data);
    return 0;
  }
  g_presets.clear();
  for (uint32_t i = 0; i < n; ++i) {
    // The records follow the two-byte count, so record 2 starts at 2 + 2 * 26 = 54.
    const uint32_t at = 2 + i * kPresetBytes;
    const auto shade = [&](uint32_t from) {
      return SHADESTR{data[from], data[from + 1], data[from + 2], data[from + 3], data[from + 4], data[from + 5]};
    };
    // Eight bytes of widths, colours and offsets come first, then three shades of six bytes at 8,
    // 14 and 20, which makes up the 26.
    EFFECTPRESETSTR p{};
    p.borderWidth = static_cast<int16_t>(word(at));
    p.borderColour = data[at + 2];
    p.outlineColour = data[at + 3];
    p.outlineWidth = static_cast<int16_t>(word(at + 4));
    p.shadowDx = static_cast<int8_t>(data[at + 6]);
    p.shadowDy = static_cast<int8_t>(data[at + 7]);
    p.textFill = shade(at + 8);
    p.shadowFill = shade(at + 14);
    p.backShade = shade(at + 20);
    g_presets.push_back(p);
  }
  vmFree(data);
  g_presetsLoaded = true;
  return 1;
}

// The count is written even when null is returned; it is 0 until the presets are loaded.
const EFFECTPRESETSTR* objStylePresets(int32_t* count) {
  if (count) *count = static_cast<int32_t>(g_presets.size());
  return g_presetsLoaded ? g_presets.data() : nullptr;
}

// Only the kind and the two colours come from the preset; the other members get the same fixed
// values for every preset.
void objCopyPresetShade(SHADESTR* target, const SHADESTR* preset) {
  if (!target || !preset) return;
  *target = SHADESTR{0, preset->kind, 100, 100, preset->color1, preset->color2};
}

// Compares only the attributes whose flag is set. With all five flags off any two presets are
// equal, which folds the style gallery down to a single cell.
int32_t objStylePresetsEqual(const EFFECTPRESETSTR* a, const EFFECTPRESETSTR* b, int32_t fill, int32_t outline,
                             int32_t shadow, int32_t border, int32_t background) {
  if (!a || !b) return 0;
  if (border && (a->borderWidth != b->borderWidth || a->borderColour != b->borderColour)) return 0;
  if (outline && (a->outlineColour != b->outlineColour || a->outlineWidth != b->outlineWidth)) return 0;
  if (shadow && (a->shadowDx != b->shadowDx || a->shadowDy != b->shadowDy || !SameShade(a->shadowFill, b->shadowFill)))
    return 0;
  if (fill && !SameShade(a->textFill, b->textFill)) return 0;
  if (background && !SameShade(a->backShade, b->backShade)) return 0;
  return 1;
}

// Finds the preset closest to the copy and sets the five apply checks from the copy as a side
// effect. No match gives count + 1, so callers must test the result against count before using it
// as an index.
int32_t objMatchStylePreset(EFFECTDLGSTR* s) {
  int32_t count = 0;
  const EFFECTPRESETSTR* presets = objStylePresets(&count);
  if (!s || !presets) return count + 1;
  const TEXTEFFECTSTR& c = s->copy;
  const TEXTFXSTR& a = c.appearance;
  int32_t best = count + 1, bestScore = 0;
  for (int32_t i = 0; i < count; ++i) {
    const EFFECTPRESETSTR& p = presets[i];
    // Each of the five attributes that agrees scores a point. One that differs rules the preset
    // out, unless the copy has that attribute switched off (kind or width 0); then it merely
    // scores nothing, because its check will be off and mask it.
    int32_t score = 0;
    if (SameShade(a.textFill, p.textFill)) ++score;
    else if (a.textFill.kind != 0) continue;
    if (a.outlineWidth == p.outlineWidth && a.outlineColour == p.outlineColour) ++score;
    else if (a.outlineWidth != 0) continue;
    if (SameShade(a.shadowFill, p.shadowFill) && a.shadowDx == p.shadowDx && a.shadowDy == p.shadowDy) ++score;
    else if (a.shadowFill.kind != 0) continue;
    if (c.lineWidth == p.borderWidth && c.lineColour == p.borderColour) ++score;
    else if (c.lineWidth != 0) continue;
    if (SameShade(c.backFill, p.backShade)) ++score;
    else if (c.backFill.kind != 0) continue;
    // The strict comparison gives a tie to the earlier preset, and a preset with no point at all
    // is never chosen.
    if (score > bestScore) {
      bestScore = score;
      best = i;
    }
  }
  if (s->items) {
    GXGENDIALOGSTR* it = s->items;
    if (best <= count - 1)
      for (int32_t i = EDI_APPLY_FILL; i <= EDI_APPLY_SHADE; ++i) it[i].flags &= ~GXDLG_DISABLED;
    // The checks follow the copy whether or not a preset matched. Only the enabling above depends
    // on a match.
    it[EDI_APPLY_FILL].value = a.textFill.kind != 0;
    it[EDI_APPLY_OUTLINE].value = a.outlineWidth != 0;
    it[EDI_APPLY_SHADOW].value = a.shadowFill.kind != 0;
    it[EDI_APPLY_BORDER].value = c.lineWidth != 0;
    it[EDI_APPLY_SHADE].value = c.backFill.kind != 0;
  }
  return best;
}

// Only the kind or the width is cleared. Colours and shadow offsets stay in the description,
// though the attribute is off.
void objMaskPresetByChecks(const EFFECTDLGSTR* s, TEXTEFFECTSTR* e) {
  if (!s || !e) return;
  if (!Checked(s, EDI_APPLY_FILL)) e->appearance.textFill.kind = kNoCheck;
  if (!Checked(s, EDI_APPLY_OUTLINE)) e->appearance.outlineWidth = 0;
  if (!Checked(s, EDI_APPLY_SHADOW)) e->appearance.shadowFill.kind = kNoCheck;
  if (!Checked(s, EDI_APPLY_BORDER)) e->lineWidth = 0;
  if (!Checked(s, EDI_APPLY_SHADE)) e->backFill.kind = kNoCheck;
}

// A description of the copy with a preset applied and masked by the
// checks (the style cells' preview).
void objStylePresetSpec(const EFFECTDLGSTR* s, const EFFECTPRESETSTR& p, TEXTEFFECTSTR* out) {
  *out = s->copy;
  out->lineWidth = p.borderWidth;
  out->lineColour = p.borderColour;
  out->appearance.outlineColour = p.outlineColour;
  out->appearance.outlineWidth = p.outlineWidth;
  out->appearance.shadowDx = p.shadowDx;
  out->appearance.shadowDy = p.shadowDy;
  // The preset record holds no value for these two, so every preset gets the same ones.
  out->appearance.shadowValue = 30;
  out->appearance.shadowOpacity = 128;
  objCopyPresetShade(&out->appearance.textFill, &p.textFill);
  objCopyPresetShade(&out->appearance.shadowFill, &p.shadowFill);
  objCopyPresetShade(&out->backFill, &p.backShade);
  // Masking comes last, as the preset's kinds and widths written above would otherwise switch
  // unchecked attributes on again.
  objMaskPresetByChecks(s, out);
}

// Rebuilds the list of cells for the checks as they stand, then finds the current cell and page in
// the new list, since old cell numbers no longer apply.
void objDedupeStylePresets(GXGENDIALOGSTR* it, EFFECTDLGSTR* s) {
  int32_t count = 0;
  const EFFECTPRESETSTR* presets = objStylePresets(&count);
  if (!s || !it || !presets) return;
  const int32_t fill = it[EDI_APPLY_FILL].value != 0, outline = it[EDI_APPLY_OUTLINE].value != 0;
  const int32_t shadow = it[EDI_APPLY_SHADOW].value != 0, border = it[EDI_APPLY_BORDER].value != 0;
  const int32_t back = it[EDI_APPLY_SHADE].value != 0;
  auto equal = [&](int32_t a, int32_t b) {
    return objStylePresetsEqual(&presets[a], &presets[b], fill, outline, shadow, border, back) != 0;
  };
  std::vector<int32_t> kept;
  for (int32_t i = 0; i < count; ++i) {
    bool seen = false;
    // Comparing with all earlier presets, kept or not, is enough: a preset equal to a dropped one
    // also equals the kept one that replaced it. The lowest index of each equal group therefore
    // survives, and kept stays in ascending order.
    for (int32_t j = 0; j < i && !seen; ++j) seen = equal(i, j);
    if (!seen) kept.push_back(i);
  }
  GALLERYSTR* g = s->styleGallery.get();
  const size_t before = s->distinct.size();
  // The preset shown in the first visible cell is noted before the list is replaced, because
  // afterwards the cell number would mean another preset.
  const int32_t firstShown =
      g && g->firstVisible < static_cast<int32_t>(before) ? s->distinct[static_cast<size_t>(g->firstVisible)] : 0;
  s->distinct = kept;
  if (!g) return;
  // The selected cell stays the preset applied: a preset folded into an
  // earlier one it now equals is shown by that one.
  int32_t current = -1;
  if (s->currentPreset >= 0 && s->currentPreset < count)
    for (size_t k = 0; k < kept.size() && current < 0; ++k)
      if (equal(kept[k], s->currentPreset)) current = static_cast<int32_t>(k);
  // Reached when no preset is applied, as an applied one always has an equal among those kept. The
  // gallery then stays near the place it showed: if the page began at preset 10 and the kept ones
  // are 0, 4 and 12, the cell of 12 becomes current.
  if (current < 0 && kept.size() != before)
    for (size_t k = 0; k < kept.size() && current < 0; ++k)
      if (kept[k] >= firstShown) current = static_cast<int32_t>(k);
  if (current < 0) current = std::min<int32_t>(g->current, static_cast<int32_t>(kept.size()) - 1);
  g->current = std::max(0, current);
  // The applied preset becomes the one its cell stands for: when 7 now equals 2, currentPreset
  // turns from 7 to 2. With none applied it stays -1.
  if (s->currentPreset >= 0 && !kept.empty()) s->currentPreset = kept[static_cast<size_t>(g->current)];
  ShowCurrent(g);
}

// Writes the preset in currentPreset into the dialog's copy, masked by the apply checks. A
// currentPreset of -1 or presets not loaded leave everything unchanged.
void objApplyStylePreset(GALLERYSTR* g, int32_t twice) {
  if (!g || !g->state) return;
  EFFECTDLGSTR* s = g->state;
  int32_t count = 0;
  const EFFECTPRESETSTR* presets = objStylePresets(&count);
  if (!presets || s->currentPreset < 0 || s->currentPreset >= count) return;
  const TEXTEFFECTSTR before = s->copy;
  objStylePresetSpec(s, presets[s->currentPreset], &s->copy);
  // The copy keeps its own text and envelope.
  s->copy.text = before.text;
  s->copy.envelope = before.envelope;
  s->copy.envelopeCount = before.envelopeCount;
  if (!s->items) return;
  GXGENDIALOGSTR* it = s->items;
  for (int32_t i = EDI_APPLY_FILL; i <= EDI_APPLY_SHADE; ++i) it[i].flags &= ~GXDLG_DISABLED;
  if (twice) it[EDI_DOUBLE_MARK].value = 1;
  // The shadow offsets exist both in the copy and as items, so the items are brought into line
  // with the preset here.
  it[EDI_SHADOW_DX].value = s->copy.appearance.shadowDx;
  it[EDI_SHADOW_DY].value = s->copy.appearance.shadowDy;
  // The running dialog (the modal one the gallery lives in) shows them.
  gxSetDialogData(HWND(), 1, 0);
}

GALLERYSTR* gxAllocGraphSelectData(int32_t control, EFFECTDLGSTR* state, int32_t style, int32_t columns,
                                   int32_t rows) {
  auto* g = new (std::nothrow) GALLERYSTR{};
  if (!g) return nullptr;
  g->control = control;
  g->style = style;
  g->columns = columns;
  g->rows = rows;
  g->state = state;
  return g;
}

// Deleting runs the destructor, which frees the envelopes; a null gallery is allowed.
void gxFreeGraphSelectData(GALLERYSTR* gallery) { delete gallery; }

GALLERYSTR* objBuildStyleGallery(int32_t control, EFFECTDLGSTR* s) {
  if (!s || !objLoadStylePresets()) return nullptr;
  GALLERYSTR* g = gxAllocGraphSelectData(control, s, 1, 5, 2);
  if (!g) return nullptr;
  int32_t count = 0;
  objStylePresets(&count);
  const int32_t match = objMatchStylePreset(s);
  // No match is turned into -1 here, so no preset counts as applied until a cell is clicked,
  // although cell 0 is shown as current.
  s->currentPreset = match < count ? match : -1;
  // The cells are the distinct presets; the current one is the match.
  s->distinct.clear();
  // At first every preset has its cell, so cell and preset numbers agree and currentPreset can
  // serve as the current cell. objDedupeStylePresets thins the list out later.
  for (int32_t i = 0; i < count; ++i) s->distinct.push_back(i);
  g->current = std::max(0, s->currentPreset);
  return g;
}

// ---------------------------------------------------------------------------
// Shapes

GALLERYENTRYSTR* objLoadGalleryEntry(const char16_t* file, const char16_t* path, const char16_t* second, int32_t id) {
  // The caller owns the entry returned, and with it the envelope. Storing it in the gallery's
  // entries hands both over. Null means missing names or an envelope without entries.
  if (!file || !path) return nullptr;
  int32_t count = 0;
  GXENVELOPE* envelope = gxGetEffectEnvelopes(path, id, &count, nullptr);
  if (!envelope || count <= 0) {
    vmFree(envelope);
    return nullptr;
  }
  auto* e = new GALLERYENTRYSTR{};
  gxCopyString(e->file, file, 513);
  gxCopyString(e->second, second ? second : u"", 80);
  e->id = id;
  e->envelope = envelope;
  e->count = count;
  return e;
}

// Orders by plain code units, so capitals sort before small letters. An item without an entry
// counts as an empty name and comes first.
int32_t objCompareGalleryItems(const GALLERYITEMSTR* a, const GALLERYITEMSTR* b) {
  const char16_t* x = a && a->entry ? a->entry->second : u"";
  const char16_t* y = b && b->entry ? b->entry->second : u"";
  return std::u16string_view(x).compare(std::u16string_view(y));
}

GALLERYSTR::~GALLERYSTR() {
  // The envelopes are raw heap pointers, so they are freed by hand while the entries still exist;
  // the entries and lists themselves then go with their unique pointers.
  for (auto& e : entries) vmFree(e->envelope);
}

GALLERYSTR* objBuildShapeGallery(int32_t control, EFFECTDLGSTR* s, int32_t style) {
  if (!s) return nullptr;
  // The guard frees the partly built gallery, with the envelopes loaded so far, on every early
  // return below.
  std::unique_ptr<GALLERYSTR, void (*)(GALLERYSTR*)> g(gxAllocGraphSelectData(control, s, 0, 4, 2),
                                                     gxFreeGraphSelectData);
  if (!g) return nullptr;
  g->top = std::make_unique<GALLERYLISTSTR>();
  (void)style;
  const std::u16string folder = objEffectFolder();
  const std::u16string pattern = folder + u"*.fx";
  GXFFSTR found{};
  const GALLERYENTRYSTR* currentEntry = nullptr;
  GALLERYLISTSTR* currentList = nullptr;
  for (int32_t r = gxFindFirst(pattern.c_str(), &found, 0); r == 0; r = gxFindNext(&found)) {
    const std::u16string name = found.foundName[0] ? found.foundName : found.name;
    const std::u16string path = folder + name;
    GXFILE f = gxOpen(path.c_str(), "rb");
    if (!f) continue;
    GXFILE_EFFECT_HEADER header{};
    GXFILE_EFFECT_STRINGS strings{};
    // A file without a readable header, a display name or any entry is only skipped, unlike one
    // whose entries fail later on.
    if (!gxReadEffectHeader(f, &header, &strings) || !strings.displayName[0] || header.entryCount <= 0) {
      gxClose(f);
      continue;
    }
    GALLERYITEMSTR item{};
    gxCopyString(item.name, strings.displayName, 128);
    GALLERYLISTSTR* second = nullptr;
    if (header.entryCount > 1) {
      // The list is held by pointer in levels, so its address stays the same while levels grows
      // and while the items that point to it are copied and sorted.
      g->levels.push_back(std::make_unique<GALLERYLISTSTR>());
      second = g->levels.back().get();
      second->secondLevel = 1;
      item.hasSecondLevel = 1;
      item.secondLevel = second;
    }
    bool failed = false;
    for (int32_t i = 0; i < header.entryCount && !failed; ++i) {
      GXFILE_EFFECT_ENTRY entry{};
      if (!gxReadEffectEntry(f, &header, &entry)) {
        failed = true;
        break;
      }
      GALLERYENTRYSTR* loaded = objLoadGalleryEntry(name.c_str(), path.c_str(), strings.sortName, entry.id);
      if (!loaded) {
        failed = true;
        break;
      }
      g->entries.emplace_back(loaded);
      // The first envelope stands for the whole file at the first level, both as preview and as
      // what a single click takes.
      if (i == 0) item.entry = loaded;
      if (second) {
        GALLERYITEMSTR inner{};
        gxCopyString(inner.name, entry.name[0] ? entry.name : strings.displayName, 128);
        inner.entry = loaded;
        second->items.push_back(inner);
        second->count = static_cast<int32_t>(second->items.size());
      }
      // The effect's envelope is recognised by its id alone, and the first match in the order the
      // files are found wins. A copy without an envelope matches nothing.
      if (!currentEntry && s->copy.envelope && loaded->id == s->copy.envelopeId) {
        currentEntry = loaded;
        currentList = second;
        if (second) second->current = i;
      }
    }
    gxClose(f);
    if (failed) {
      // One file that cannot be read empties the gallery.
      gxFindClose(&found);
      return nullptr;
    }
    // The file joins the list only after all its envelopes were read, so no half-filled item gets
    // in.
    g->top->items.push_back(item);
  }
  if (g->top->items.empty()) return nullptr;
  g->top->count = static_cast<int32_t>(g->top->items.size());
  for (GALLERYITEMSTR& item : g->top->items)
    if (item.secondLevel) item.secondLevel->parent = g->top.get();
  // Files with equal sort names keep the order in which they were found.
  std::stable_sort(g->top->items.begin(), g->top->items.end(),
                   [](const GALLERYITEMSTR& a, const GALLERYITEMSTR& b) { return objCompareGalleryItems(&a, &b) < 0; });
  // The current item after sorting: the file holding the effect's envelope.
  g->top->current = 0;
  // Sorting has moved the items, so the file is looked up again by pointer: by its second-level
  // list when it has one, otherwise by its only entry.
  for (size_t i = 0; i < g->top->items.size(); ++i) {
    const GALLERYITEMSTR& item = g->top->items[i];
    const bool holds = currentList ? item.secondLevel == currentList : item.entry == currentEntry;
    if (currentEntry && holds) g->top->current = static_cast<int32_t>(i);
  }
  // When the effect's envelope is one of several in its file, the gallery opens directly on that
  // second level, and paging back leads to the first.
  g->shown = currentList ? currentList : g->top.get();
  ShowCurrent(g.get());
  return g.release();
}

const GALLERYITEMSTR* objGalleryCurrent(const GALLERYSTR* g) {
  if (!g || g->style != 0 || !g->shown || g->shown->current < 0 || g->shown->current >= g->shown->count) return nullptr;
  return &g->shown->items[static_cast<size_t>(g->shown->current)];
}

// A list does not know its own name, so the parent's items are searched for the cell that leads to
// it. The pointer returned belongs to that item and lives as long as the gallery.
const char16_t* objGalleryLevelName(const GALLERYSTR* g) {
  if (!g || g->style != 0 || !g->shown || !g->shown->secondLevel || !g->shown->parent) return u"";
  for (const GALLERYITEMSTR& item : g->shown->parent->items)
    if (item.secondLevel == g->shown) return item.name;
  return u"";
}

RECT objGalleryCellRect(const GALLERYSTR* g, const RECT* r, int32_t n) {
  if (!g || !r) return RECT{};
  // Whole-pixel cells can leave a strip unused at the right and bottom: a width of 103 in 4
  // columns gives cells of 25 and 3 pixels over.
  const int32_t w = (r->right - r->left) / std::max(1, g->columns), h = (r->bottom - r->top) / std::max(1, g->rows);
  const int32_t col = n % std::max(1, g->columns), row = n / std::max(1, g->columns);
  return RECT{r->left + col * w, r->top + row * h, r->left + (col + 1) * w, r->top + (row + 1) * h};
}

int32_t objGalleryClick(GALLERYSTR* g, POINT p, const RECT* r) {
  if (!g || !r || p.x < r->left || p.y < r->top || p.x >= r->right || p.y >= r->bottom) return 0;
  const int32_t w = std::max(1, (r->right - r->left) / std::max(1, g->columns));
  const int32_t h = std::max(1, (r->bottom - r->top) / std::max(1, g->rows));
  const int32_t col = (p.x - r->left) / w, row = (p.y - r->top) / h;
  // A click in the leftover strip hits no cell: in the 103-pixel case, offset 101 gives column 101
  // / 25 = 4, which is past the last.
  if (col >= g->columns || row >= g->rows) return 0;
  // On a page starting at cell 10 with 5 columns, row 1 and column 2 give cell 10 + 5 + 2 = 17.
  const int32_t index = FirstVisible(g) + row * g->columns + col;
  if (index >= Count(g)) return 0;
  // Must be worked out before the selection below, which makes this cell the current one. No time
  // is measured, so the first click on a cell that is already current counts as double.
  const int32_t twice = index == Current(g) ? 1 : 0;
  if (g->style == 0) ShapeSelected(g, index, twice);
  else StyleSelected(g, index, twice);
  return 1;
}

// Paging moves only the view; the current cell and the description stay as they are and may be out
// of sight. Forward stops at the last page: 18 cells at 10 a page go from 0 to 10 and no further.
void objGalleryPage(GALLERYSTR* g, int32_t direction) {
  if (!g) return;
  const int32_t p = PageSize(g), first = FirstVisible(g);
  if (direction == 1) {
    if (first >= p) SetFirstVisible(g, first - p);
    else if (g->style == 0 && g->shown && g->shown->secondLevel && g->shown->parent) g->shown = g->shown->parent;
  } else if (direction == 2 && first + p < Count(g)) {
    SetFirstVisible(g, first + p);
  }
}

void objDrawGalleryCell(HDC dc, const RECT* cell, int32_t n, GALLERYSTR* g, uint32_t flags) {
  if (!dc || !cell || !g || !g->state) return;
  const int32_t index = FirstVisible(g) + n;
  if (index < 0 || index >= Count(g)) return;
  if (flags == ODA_FOCUS) {
    gxDrawFocusRect(dc, cell);
    return;
  }
  EFFECTDLGSTR* s = g->state;
  // At least 1 each, because MapFrameBox divides by both.
  const int32_t fw = std::max(1, s->frameWidth), fh = std::max(1, s->frameHeight);
  TEXTEFFECTSTR description{};
  // Holds the preview's envelope for the whole paint, since the description only points into it.
  std::vector<GXENVELOPE> envelope;
  if (g->style == 0) {
    const GALLERYITEMSTR& item = g->shown->items[static_cast<size_t>(index)];
    description = s->copy;
    // A shape cell shows the dialog's current appearance on the entry's envelope; a style cell
    // does the reverse, a preset's appearance on the dialog's own envelope.
    if (item.entry) envelope.assign(item.entry->envelope, item.entry->envelope + item.entry->count);
  } else {
    int32_t count = 0;
    const EFFECTPRESETSTR* presets = objStylePresets(&count);
    const int32_t preset = s->distinct[static_cast<size_t>(index)];
    if (!presets || preset >= count) return;
    objStylePresetSpec(s, presets[preset], &description);
    if (s->copy.envelope) envelope.assign(s->copy.envelope, s->copy.envelope + s->copy.envelopeCount);
  }
  const int32_t saved = gxSaveDC(dc);
  if (!envelope.empty() && MapFrameBox(dc, *cell, 1, fw, fh)) {
    description.envelope = envelope.data();
    description.envelopeCount = static_cast<int32_t>(envelope.size());
    DOCFONTSTR face{};
    if (s->items && s->items[EDI_FACE].text) gxCopyString(face.face, s->items[EDI_FACE].text, DOCFONT_FACE_UNITS);
    GXEFFECT record{};
    if (objFillEffectRecord(s->document, &description, &record, &face, 0, 1, nullptr)) {
      int32_t value = 0;
      const int32_t kind = objFirstEnvelopeKind(record.envelope, record.envelopeCount, &value);
      // For these kinds the values from the file give way to the dialog's size in every entry, so
      // the preview shows the size being edited.
      if (kind == GX_ENV_SIZE || kind == GX_ENV_SIZE2)
        for (int32_t i = 0; i < record.envelopeCount; ++i) gxEnvSetValue(record.envelope[i], s->copy.size);
      gxPaintEffect(dc, 0, 0, fw, fh, &record);
      // The text that objFillEffectRecord put in the record is released here, after painting has
      // used it.
      vmFree(const_cast<GXCHAR*>(record.text));
    }
  }
  // The mapping has to be undone before the frame is drawn, because the cell's rectangle is in the
  // coordinates the DC had on entry.
  gxRestoreDC(dc, saved);
  // The current cell: framed in the selection colour, and with the focus
  // rectangle inside the frame while its control has the focus.
  if (index == Current(g)) {
    gxFrame(dc, cell, 1, 1, gxGetStockBrush(39));
    if (flags & ODA_SELECT) {
      // Two pixels in, the focus rectangle keeps clear of the one-pixel frame.
      const RECT inner{cell->left + 2, cell->top + 2, cell->right - 2, cell->bottom - 2};
      gxDrawFocusRect(dc, &inner);
    }
  }
}
