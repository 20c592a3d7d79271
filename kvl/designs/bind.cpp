// Field binding of generated objects, the field entries of design rows,
// the samples of marked fields and the capture of old generated objects
// (see generate.h).
//
// The row's values are copied into the objects, never handed over: a
// generation that fails part-way leaves the row's values as they were.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "canvas/objects.h"
#include "canvas/objtypes.h"
#include "data/fields.h"
#include "designs/designs.h"
#include "designs/editingtarget.h"
#include "designs/generate.h"
#include "designs/playlistbind.h"
#include "doc/document.h"
#include "doc/objmarks.h"
#include "doc/objtypes.h"
#include "doc/services.h"
#include "doc/tablegrid.h"
#include "doc/textstore.h"
#include "doc/view.h"
#include "gxwin/gxres.h"
#include "gxwin/gxwin.h"
#include "stocks/layoutgeom.h"
#include "gxmemman/pool.h"
#include "store/fmtcopy.h"
#include "text/fmttables.h"
#include "store/objclone.h"
#include "store/pararecords.h"
#include "edit/playlistshow.h"
#include "edit/undo.h"
#include "text/charfmt.h"
#include "text/colorremap.h"
#include "text/textstore.h"

namespace {

constexpr uint32_t kPlaceholder = 0x0400;  // object flag: a picture that stands for its field
constexpr uint32_t kFitPicture = 0x8000;   // object flag: the picture fits its frame

bool IsPlain(int32_t kind) { return kind == MFKIND_PLAIN || kind == MFKIND_PLAIN2; }

void* Alloc(DOCUMENTSTR* d, uint32_t n) {
  GXPOOL* pool = d ? d->pools[DOCPOOL_MAIN] : nullptr;
  return pool ? vpAlloc(pool, n) : vmAlloc(n, 1);
}

const MFDESIGNFIELDSTR* Definition(const MFGENCTXSTR* c, int32_t n) {
  if (!c->design || !c->design->fields || n < 1 || n > c->design->fieldCount) return nullptr;
  return &c->design->fields[n - 1];
}

template <typename T>
int32_t ListValue(const T* list, const MFGENCTXSTR* c, int32_t n, bool* has) {
  *has = list && n >= 1 && n <= c->design->fieldCount;
  return *has ? static_cast<int32_t>(list[n - 1]) : 0;
}

PARAGRAPHSTR* NewParagraph(DOCUMENTSTR* d, std::u16string_view text) {
  PARAGRAPHSTR* p = docNewParagraph(d, static_cast<uint32_t>(text.size()), 0);
  if (!p) return nullptr;
  for (size_t i = 0; i < text.size(); ++i) p->text[i] = text[i] < 32 ? u' ' : text[i];
  return p;
}

// A chain of the text's lines (a carriage return, a line feed or both end a
// line), closed by an empty end paragraph.
PARAGRAPHSTR* PlainChain(DOCUMENTSTR* d, const char16_t* text) {
  PARAGRAPHSTR* head = nullptr;
  PARAGRAPHSTR* tail = nullptr;
  auto append = [&](PARAGRAPHSTR* p) {
    if (!p) return false;
    p->previous = tail;
    if (tail) tail->next = p; else head = p;
    tail = p;
    return true;
  };
  std::u16string_view rest = text ? std::u16string_view(text) : std::u16string_view();
  if (rest.size() > 0xFFFF * 16) rest = rest.substr(0, 0xFFFF * 16);
  bool ok = true;
  while (ok && !rest.empty()) {
    size_t end = rest.find_first_of(u"\r\n");
    std::u16string_view line = rest.substr(0, end);
    if (line.size() > 0xFFF0) line = line.substr(0, 0xFFF0);
    ok = append(NewParagraph(d, line));
    if (end == std::u16string_view::npos) break;
    const size_t skip = rest[end] == u'\r' && end + 1 < rest.size() && rest[end + 1] == u'\n' ? 2 : 1;
    rest = rest.substr(end + skip);
  }
  ok = ok && append(NewParagraph(d, u""));
  if (!ok) {
    docFreeParagraphChain(d, head);
    return nullptr;
  }
  return head;
}

// The characters of a chain without its control units, lines joined by
// "\r\n" (the end paragraph left out).
std::u16string ChainText(const PARAGRAPHSTR* first) {
  std::u16string out;
  int32_t count = 0;
  for (const PARAGRAPHSTR* p = first; p && count < 0x10000; p = p->next, ++count) {
    if (!p->next && p != first) break;
    if (p != first) out += u"\r\n";
    for (uint32_t i = 0; i < p->length;) {
      const GXCHAR u = p->text[i];
      const uint32_t n = txtElementLength(p->text, i, p->length);
      if (u >= 32 || u == TC_TAB) out += u == TC_TAB ? u'\t' : static_cast<char16_t>(u);
      i += n ? n : 1;
    }
  }
  return out;
}

int32_t ChainLength(const PARAGRAPHSTR* p) {
  int32_t n = 0;
  for (; p && n < 0x10000; p = p->next) ++n;
  return n;
}

// The value of an entry (or a default) as a paragraph chain of the target.
PARAGRAPHSTR* ValueChain(DOCUMENTSTR* target, DOCUMENTSTR* from, int32_t kind, const void* value) {
  if (!value) return nullptr;
  if (IsPlain(kind)) return PlainChain(target, static_cast<const char16_t*>(value));
  if (kind == MFKIND_TEXT)
    return docCopyParagraphChain(target, from, static_cast<const PARAGRAPHSTR*>(value), nullptr, nullptr, 0);
  return nullptr;
}

char16_t* ValueText(DOCUMENTSTR* d, int32_t kind, const void* value) {
  if (!value) return nullptr;
  if (IsPlain(kind)) return mfDupText(d, static_cast<const char16_t*>(value));
  if (kind == MFKIND_TEXT) return mfDupText(d, ChainText(static_cast<const PARAGRAPHSTR*>(value)).c_str());
  return nullptr;
}

void SetChainFormat(PARAGRAPHSTR* p, int32_t format) {
  for (int32_t n = 0; p && n < 0x10000; p = p->next, ++n) p->paraFormat = static_cast<uint16_t>(format);
}

// The paragraph format of a field worked out from the accent's, font's,
// size's and colour's lists, interned in the target: its index, -1 when the
// side has no paragraph-format list, -2 on failure.
int32_t WorkOutFormat(MFGENCTXSTR* c, int32_t n) {
  DOCUMENTSTR* d = c->base.document;
  DOCUMENTSTR* t = c->templateDoc;
  bool has = false;
  const int32_t sourcePf = ListValue(c->paraFormats, c, n, &has);
  if (!has) return -1;
  const int32_t pfIndex = docMapParaFormat(t, d, sourcePf);
  if (pfIndex < 0 || pfIndex >= d->paraFormats.count) return -2;
  PARAFMTSTR pf = d->paraFormats.entries[pfIndex];
  bool hasCf = false;
  const int32_t sourceCf = ListValue(c->charFormats, c, n, &hasCf);
  int32_t cfIndex = hasCf ? docMapCharFormat(t, d, sourceCf) : pf.charFormat;
  if (cfIndex < 0 || cfIndex >= d->charFormats.count) return -2;
  CHARFMTSTR cf = d->charFormats.entries[cfIndex];
  bool changed = false;
  if (pf.charFormat < d->charFormats.count) {
    const uint8_t colour = d->charFormats.entries[pf.charFormat].color;
    changed |= cf.color != colour;
    cf.color = colour;
  }
  bool hasSize = false;
  const int32_t size = ListValue(c->pointSizes, c, n, &hasSize);
  if (hasSize && size > 0 && size != cf.size) {
    cf.size = static_cast<int16_t>(std::min(size, 0x7FFF));
    changed = true;
  }
  bool hasColour = false;
  const uint32_t record = static_cast<uint32_t>(ListValue(c->colours, c, n, &hasColour));
  if (hasColour) {
    // A colour record: the text colour byte of the template's table and
    // the paragraph border of the template's table above it.
    uint8_t colour = static_cast<uint8_t>(record & 0xFF);
    if (colour < t->colours.count && txtRemapColorIndexes(t, d, &colour, 1)) {
      changed |= cf.color != colour;
      cf.color = colour;
    }
    const int32_t border = static_cast<int32_t>(record >> 16);
    if (border > 0 && border < t->paraBorders.count) {
      const int32_t mapped = docMapBorder(t, d, border);
      if (mapped < 0) return -2;
      pf.border = static_cast<uint16_t>(mapped);
      changed = true;
    }
  }
  if (changed || cfIndex != pf.charFormat) {
    const int32_t interned = txtAddCharFormat(d, &cf, cfIndex);
    if (interned < 0) return -2;
    pf.charFormat = static_cast<uint16_t>(interned);
    const int32_t p = docInternParaFormat(d, &pf, pfIndex);
    if (p < 0) return -2;
    return p;
  }
  return pfIndex;
}

void ApplyOverrides(MFGENCTXSTR* c, OBJECTSTR* o, int32_t n) {
  if (o->designFlags & 1u) mfApplyOverrides(&c->base, c->base.layoutName, c->fontName, o, n);
}

void MarkEmpty(MFGENCTXSTR* c, OBJECTSTR* o, const MFFIELDSTR* entry) {
  if (!(entry->flags & MFFIELD_SHOWN)) {
    o->emptyField = 1;
    c->emptySeen = 1;
  } else {
    o->emptyField = 0;
  }
}

// Puts new chains into a frame's store: the old first paragraph's section
// format goes to the new first paragraph; the old chains are freed.
void ReplaceTexts(TEXTSTORESTR* s, PARAGRAPHSTR* first, PARAGRAPHSTR* second) {
  DOCUMENTSTR* d = s->document;
  if (s->first && first) {
    first->sectionFormat = s->first->sectionFormat;
    first->flags = static_cast<uint16_t>((first->flags & ~PF_SECTION) | (s->first->flags & PF_SECTION));
  }
  txtDequeueStore(s);
  docFreeParagraphChain(d, s->first);
  docFreeParagraphChain(d, s->second);
  s->first = first;
  s->second = second;
  s->resume = TEXTPOSSTR{};
  for (uint32_t i = 0; i < s->entryCount && s->layout; ++i) {
    LAYOUTENTRYSTR& e = s->layout[i];
    e.paragraph = nullptr;
    e.sequence = e.offset = e.line = e.pieceOffset = 0;
  }
  s->formatState = 4;
  s->convergeKnown = s->lastSpecial = s->lastInvalidated = 0;
}

// New text takes the row's playlist unless its objects come from a kept
// variation (those keep the texts they were kept with).
bool TakesPlaylist(const MFGENCTXSTR* c) { return c->sourceDoc == c->templateDoc; }

// The values of the row's playlist are put into new text when the
// document shows values, or when the row shows the document's first
// playlist or none (the sample playlist then).
bool ShowsPlaylistValues(const MFGENCTXSTR* c) {
  return c->playlist && (c->base.document->showPlaylistValues || c->row->playlist <= 0);
}

// The new texts of a frame: a playlist frame is written with the columns
// of the row's playlist kind (left as it was when that text cannot be
// made); then the playlist fields of the text show the playlist's values.
// False when memory runs out while the values go in.
bool FramePlaylist(MFGENCTXSTR* c, OBJECTSTR* o, TEXTSTORESTR* s) {
  if (!TakesPlaylist(c)) return true;
  DOCUMENTSTR* d = c->base.document;
  if (o->designFlags & OBJMARK_PLAYLIST) {
    const int32_t kind = c->playlistKind;
    PARAGRAPHSTR* chain = kind == 0 ? mfPlaylistParagraphs(d, c->columnSet, s->first, kind)
                                    : mfPlaylistParagraph(d, c->columnSet, s->first, kind);
    if (chain) ReplaceTexts(s, chain, nullptr);
  }
  if (!ShowsPlaylistValues(c)) return true;
  // The document keeps showing what it showed (codes or values) for its
  // other objects.
  const int32_t shown = d->showPlaylistValues;
  const int32_t ok = plApplyPlaylistToTextFrame(c->base.view, s, &s->first, &s->second, c->playlist,
                                                c->playlistCount, 0, nullptr, (o->options & 0x2) ? 1 : 0);
  d->showPlaylistValues = shown;
  return ok != 0;
}

// The same for the text of a text effect or a circular text: the short
// codes of the columns, then the values.
bool TextPlaylist(MFGENCTXSTR* c, OBJECTSTR* o, char16_t** text, char16_t** second) {
  if (!TakesPlaylist(c)) return true;
  DOCUMENTSTR* d = c->base.document;
  if (o->designFlags & OBJMARK_PLAYLIST) {
    int32_t length = 0;
    if (char16_t* codes = mfBuildPlaylistText(d, c->columnSet, c->playlistKind, 1, &length)) {
      vmFree(*text);
      *text = codes;
      vmFree(*second);
      *second = nullptr;
    }
  }
  if (!ShowsPlaylistValues(c)) return true;
  const int32_t shown = d->showPlaylistValues;
  const int32_t ok =
      o->type == OBJ_TEXTEFFECT
          ? plApplyPlaylistToTextEffect(c->base.view, o, c->playlist, c->playlistCount, 0, nullptr)
          : plApplyPlaylistToCircularText(c->base.view, o, c->playlist, c->playlistCount, 0, nullptr,
                                          (o->options & 0x2) ? 1 : 0);
  d->showPlaylistValues = shown;
  return ok != 0;
}

OBJECTSTR* BindFrame(MFGENCTXSTR* c, OBJECTSTR* o) {
  const int32_t n = o->fieldNumber;
  const MFDESIGNFIELDSTR* def = Definition(c, n);
  auto* f = static_cast<TEXTFRAMESTR*>(o);
  TEXTSTORESTR* s = f->store;
  if (!def || !s) return o;
  DOCUMENTSTR* d = c->base.document;
  MFFIELDSTR* entry = nullptr;
  if (!(def->flags & MFDF_FIXED)) {
    int32_t index = -1;
    entry = mfFindFieldEntry(d, def, c->row, &index);
    if (!entry) return o;
    MarkEmpty(c, o, entry);
    PARAGRAPHSTR* second = entry->secondValue ? ValueChain(d, d, entry->kind, entry->secondValue) : nullptr;
    if (entry->secondValue && !second) return nullptr;
    PARAGRAPHSTR* first = nullptr;
    if (entry->value)
      first = ValueChain(d, d, entry->kind, entry->value);
    else if (def->text)
      first = docCopyParagraphChain(d, c->templateDoc, def->text, nullptr, nullptr, 0);
    else if (def->plainText)
      first = PlainChain(d, def->plainText);
    else
      first = PlainChain(d, u"");
    if (!first) {
      docFreeParagraphChain(d, second);
      return nullptr;
    }
    ReplaceTexts(s, first, second);
    // The row's values are copied, never handed over: the texts are new to
    // the frame and take the playlist.
    if (!FramePlaylist(c, o, s)) return nullptr;
  }
  const int32_t pf = WorkOutFormat(c, n);
  if (pf == -2) return nullptr;
  if (pf >= 0) {
    if (!mfApplyParagraphFormats(c, s->first, n)) SetChainFormat(s->first, pf);
    if (s->second) SetChainFormat(s->second, pf);
  }
  ApplyOverrides(c, o, n);
  if (entry) entry->formatIndex = pf >= 0 ? pf : (s->first ? s->first->paraFormat : -1);
  return o;
}

void FormatGrid(TABLEGRIDSTR* g, int32_t pf, int32_t depth) {
  if (!g || depth >= OBJ_MAX_GRID_NESTING || !g->cellArray) return;
  for (int32_t i = 0; i < g->cells; ++i) {
    TABLECELLSTR& cell = g->cellArray[i];
    if ((cell.flags & TCF_KIND) == TCF_STORE && cell.content) {
      auto* s = static_cast<TEXTSTORESTR*>(cell.content);
      SetChainFormat(s->first, pf);
      SetChainFormat(s->second, pf);
    } else if ((cell.flags & TCF_KIND) == TCF_GRID) {
      FormatGrid(static_cast<TABLEGRIDSTR*>(cell.content), pf, depth + 1);
    }
  }
}

OBJECTSTR* BindTable(MFGENCTXSTR* c, OBJECTSTR* o) {
  if (!Definition(c, o->fieldNumber)) return o;
  const int32_t pf = WorkOutFormat(c, o->fieldNumber);
  if (pf == -2) return nullptr;
  if (pf >= 0) {
    auto* t = static_cast<TABLEOBJSTR*>(o);
    FormatGrid(t->grid, pf, 0);
    FormatGrid(t->secondGrid, pf, 0);
  }
  return o;
}

OBJECTSTR* BindPicture(MFGENCTXSTR* c, OBJECTSTR* o) {
  const int32_t n = o->fieldNumber;
  if (n <= 0) return o;
  const MFDESIGNFIELDSTR* def = Definition(c, n);
  // A picture bound past the design's fields (a damaged or older design)
  // has no value to show: it stays as the template has it, and the rest of
  // the side is generated.
  if (!def) return o;
  DOCUMENTSTR* d = c->base.document;
  int32_t index = -1;
  MFFIELDSTR* entry = mfFindFieldEntry(d, def, c->row, &index);
  if (!entry) return nullptr;
  MarkEmpty(c, o, entry);
  if (!(o->flags & kPlaceholder)) return o;
  // The picture shown: the row's (a copy), the field's default, or the
  // placeholder's own.
  OBJECTSTR* source = nullptr;
  auto* value = static_cast<OBJECTSTR*>(entry->kind == MFKIND_PICTURE ? entry->value : nullptr);
  if (value && value->type == OBJ_PICTURE)
    source = txtCloneObject(d, d, value, 1);
  else if (def->picture && def->picture->type == OBJ_PICTURE)
    source = txtCloneObject(d, c->templateDoc, def->picture, 1);
  else
    return o;
  if (!source) return nullptr;
  auto* p = static_cast<PICTURESTR*>(o);
  auto* from = static_cast<PICTURESTR*>(source);
  // The object takes the source's picture record (keeping its rotation).
  if (from->picture) {
    const int32_t rotation = p->picture ? p->picture->rotation : 0;
    GXPICSTR* old = p->picture;
    p->picture = from->picture;
    p->picture->rotation = rotation;
    from->picture = old;
  }
  p->byteA = from->byteA;
  p->byteB = from->byteB;
  p->colour1 = from->colour1;
  p->wordA = from->wordA;
  if (from->mergeName) {
    vmFree(p->mergeName);
    p->mergeName = mfDupText(d, from->mergeName);
  }
  if ((from->flags & kFitPicture) && p->picture && p->picture->naturalWidth && p->picture->naturalHeight) {
    // The picture keeps its proportions inside the frame.
    const int32_t innerW = std::max(0, o->width - p->insets[0] - p->insets[2]);
    const int32_t innerH = std::max(0, o->height - p->insets[1] - p->insets[3]);
    entry->frameWidth = innerW;
    entry->frameHeight = innerH;
    const int64_t w = p->picture->naturalWidth, h = p->picture->naturalHeight;
    const int64_t fitted = h * innerW / w;
    int32_t newW = innerW, newH = innerH;
    if (innerH < fitted)
      newW = static_cast<int32_t>(w * innerH / h);
    else
      newH = static_cast<int32_t>(fitted);
    o->width = newW + p->insets[0] + p->insets[2];
    o->height = newH + p->insets[1] + p->insets[3];
  }
  o->flags = (o->flags & ~0xBC00u) | (from->flags & 0xB800u);
  p->flagWord = static_cast<uint16_t>((p->flagWord & ~0x200u) | (from->flagWord & 0x200u));
  objFree(d, source);
  return o;
}

// The texts of a text effect or circular text; 0 on failure.
bool BindTexts(MFGENCTXSTR* c, OBJECTSTR* o, char16_t** text, char16_t** second) {
  const MFDESIGNFIELDSTR* def = Definition(c, o->fieldNumber);
  DOCUMENTSTR* d = c->base.document;
  int32_t index = -1;
  MFFIELDSTR* entry = def ? mfFindFieldEntry(d, def, c->row, &index) : nullptr;
  if (!entry) return true;
  MarkEmpty(c, o, entry);
  if (def->flags & MFDF_FIXED) return true;
  if (entry->secondValue) {
    char16_t* s = ValueText(d, entry->kind, entry->secondValue);
    if (!s) return false;
    vmFree(*second);
    *second = s;
  }
  char16_t* t = nullptr;
  if (entry->value)
    t = ValueText(d, entry->kind, entry->value);
  else if (def->plainText)
    t = mfDupText(d, def->plainText);
  else if (def->text)
    t = mfDupText(d, ChainText(def->text).c_str());
  else
    return true;
  if (!t) return false;
  vmFree(*text);
  *text = t;
  return TextPlaylist(c, o, text, second);
}

OBJECTSTR* BindEffect(MFGENCTXSTR* c, OBJECTSTR* o) {
  auto* e = static_cast<TEXTEFFECTSTR*>(o);
  if (!BindTexts(c, o, &e->text, &e->secondText)) return nullptr;
  bool has = false;
  const int32_t k = ListValue(c->charFormats, c, o->fieldNumber, &has);
  if (has && k > 0) {
    const int32_t font = docMapFont(c->templateDoc, c->base.document, k - 1);
    if (font < 0) return nullptr;
    e->font = static_cast<uint16_t>(font);
  }
  objDropEffectBounds(c->base.document, o);
  ApplyOverrides(c, o, o->fieldNumber);
  return o;
}

OBJECTSTR* BindCircText(MFGENCTXSTR* c, OBJECTSTR* o) {
  auto* t = static_cast<CIRCTEXTSTR*>(o);
  if (!BindTexts(c, o, &t->text, &t->secondText)) return nullptr;
  DOCUMENTSTR* d = c->base.document;
  bool has = false;
  const int32_t k = ListValue(c->charFormats, c, o->fieldNumber, &has);
  if (has) {
    const int32_t cf = docMapCharFormat(c->templateDoc, d, k);
    if (cf < 0 || cf >= d->charFormats.count) return nullptr;
    CHARFMTSTR f = d->charFormats.entries[cf];
    if (t->charFormat < d->charFormats.count) f.color = d->charFormats.entries[t->charFormat].color;
    const int32_t interned = txtAddCharFormat(d, &f, cf);
    if (interned < 0) return nullptr;
    t->charFormat = static_cast<uint16_t>(interned);
  }
  ApplyOverrides(c, o, o->fieldNumber);
  return o;
}

}  // namespace

void mfReplaceStoreTexts(TEXTSTORESTR* store, PARAGRAPHSTR* first, PARAGRAPHSTR* second) {
  if (store) ReplaceTexts(store, first, second);
}

// ---------------------------------------------------------------------------

OBJECTSTR* mfBindFieldObject(MFGENCTXSTR* c, OBJECTSTR* o) {
  if (!c || !o) return nullptr;
  if (mfSkipHiddenItem(o, c->row)) return o;
  switch (o->type) {
    case OBJ_TEXTFRAME: return BindFrame(c, o);
    case OBJ_TABLE: return BindTable(c, o);
    case OBJ_PICTURE: return BindPicture(c, o);
    case OBJ_TEXTEFFECT: return BindEffect(c, o);
    case OBJ_CIRCTEXT: return BindCircText(c, o);
    case OBJ_GROUP:
      if (!mfBindObjectChain(c, static_cast<GROUPSTR*>(o)->firstMember)) return nullptr;
      break;
    default:
      break;
  }
  ApplyOverrides(c, o, o->fieldNumber);
  return o;
}

int32_t mfBindObjectChain(MFGENCTXSTR* c, OBJECTSTR* first) {
  int32_t n = 0;
  for (OBJECTSTR* o = first; o; o = o->next)
    if (++n > 0xFFFF || !mfBindFieldObject(c, o)) return 0;
  return 1;
}

MFFIELDSTR* mfFindFieldEntry(DOCUMENTSTR* document, const MFDESIGNFIELDSTR* field, LABELDESIGNSTR* row,
                             int32_t* index) {
  if (index) *index = -1;
  if (!row || !field) return nullptr;
  const std::u16string_view name = field->name ? std::u16string_view(field->name) : std::u16string_view();
  for (int32_t i = 0; i < row->fieldCount && row->fields; ++i) {
    MFFIELDSTR& e = row->fields[i];
    const std::u16string_view own = e.name ? std::u16string_view(e.name) : std::u16string_view();
    if (own == name && e.kind == field->kind) {
      if (index) *index = i;
      return &e;
    }
  }
  if (!document || row->fieldCount < 0 || row->fieldCount >= 0xFFFF) return nullptr;
  const int32_t count = row->fieldCount;
  auto* grown = static_cast<MFFIELDSTR*>(Alloc(document, static_cast<uint32_t>(sizeof(MFFIELDSTR) * (count + 1))));
  if (!grown) return nullptr;
  MFFIELDSTR& e = grown[count];
  e = MFFIELDSTR{};
  e.formatIndex = -1;
  e.kind = field->kind;
  e.flags = MFFIELD_SHOWN | ((field->flags & MFDF_CONTENTS) ? MFFIELD_PLAYLIST : 0u);
  if (field->name && !(e.name = mfDupText(document, field->name))) {
    vmFree(grown);
    return nullptr;
  }
  if (count > 0 && row->fields) std::memcpy(grown, row->fields, sizeof(MFFIELDSTR) * count);
  vmFree(row->fields);
  row->fields = grown;
  row->fieldCount = count + 1;
  mfFieldHasContent(&e, field);
  return &e;
}

void mfFieldHasContent(MFFIELDSTR* entry, const MFDESIGNFIELDSTR* field) {
  if (!entry || !field || field->kind != MFKIND_TEXT) return;
  bool content = false;
  int32_t count = 0;
  for (const PARAGRAPHSTR* p = field->text; p && !content && count < 0x10000; p = p->next, ++count) {
    for (uint32_t i = 0; i < p->length && !content;) {
      const GXCHAR u = p->text[i];
      const uint32_t n = txtElementLength(p->text, i, p->length);
      if (u == TC_OBJECT) {
        content = true;
      } else if (u == TC_FIELD) {
        // Field codes show content, except kinds the designer does not
        // show; user information (kind 6) shows content once the item it
        // names (its second parameter) has a value in the user's details.
        const GXCHAR kind = i + 2 < p->length ? p->text[i + 2] : 0xFFFF;
        if (kind == 6)
          content = i + 4 < p->length && p->text[i + 1] >= 2 && mrgUserInfoFilled(p->text[i + 4]);
        else
          content = kind <= 5 || kind == 10 || kind == 11 || kind == 12;
      } else if (u != TC_FORMAT && u != 9 && u != 10 && u != 13 && u != 32 && u != TC_END && u != TC_GAP &&
                 u != TC_HYPHEN) {
        content = true;
      }
      i += n ? n : 1;
    }
  }
  if (content)
    entry->flags |= MFFIELD_SHOWN;
  else
    entry->flags &= ~MFFIELD_SHOWN;
}

int32_t mfObjectFieldState(DOCUMENTSTR* document, const OBJECTSTR* object, int32_t* width, int32_t* height) {
  if (width) *width = 0;
  if (height) *height = 0;
  if (!document || !object || document->documentKind != DOCKIND_LABEL || !(object->designFlags & 1u)) return 0;
  LAYOUTSETSTR* set = document->layoutSet;
  if (!mfLayoutSetUsable(set)) return 0;
  BLOCKSTR* block = mfBlock(set, object->layout, object->block);
  MFDESIGNSTR* design = mfBlockDesign(set, object->layout, object->block);
  const int32_t n = object->fieldNumber;
  if (!block || !block->rows || !design || !design->fields || object->design < 0 ||
      object->design >= block->designCount || n < 1 || n > design->fieldCount)
    return 0;
  int32_t index = -1;
  const MFFIELDSTR* entry = mfFindFieldEntry(nullptr, &design->fields[n - 1], &block->rows[object->design], &index);
  if (!entry) return 0;
  if (width) *width = entry->frameWidth;
  if (height) *height = entry->frameHeight;
  return 1;
}

int32_t mfApplyParagraphFormats(MFGENCTXSTR* c, PARAGRAPHSTR* chain, int32_t field) {
  if (!c || !c->choice || c->choice->reset || !c->choice->entry || field < 1) return 0;
  MFVARENTRYSTR* e = c->choice->entry;
  if (!e->slots || field > e->slotCount) return 0;
  MFFORMATSLOTSTR& s = e->slots[field - 1];
  if (!s.formats || s.count <= 0) return 0;
  DOCUMENTSTR* d = c->base.document;
  if (ChainLength(chain) < s.count) s.count = 1;
  int32_t i = 0;
  for (PARAGRAPHSTR* p = chain; p && i < 0x10000; p = p->next, ++i) {
    const uint16_t f = s.formats[std::min(i, s.count - 1)];
    if (f < d->paraFormats.count) p->paraFormat = f;
  }
  return 1;
}

// ---------------------------------------------------------------------------
// Samples of marked fields

namespace {

struct SampleWalk {
  DOCUMENTSTR* templ;
  MFDESIGNFIELDSTR* field;
  int32_t number;
  bool first;
  bool ok;
};

void TakeSample(SampleWalk& w, OBJECTSTR* o, int32_t depth) {
  for (int32_t n = 0; o && n < 0xFFFF; o = o->next, ++n) {
    if (o->type == OBJ_GROUP) {
      if (depth < OBJ_MAX_NESTING) TakeSample(w, static_cast<GROUPSTR*>(o)->firstMember, depth + 1);
      continue;
    }
    if (o->fieldNumber != w.number) continue;
    if (o->type == OBJ_TEXTFRAME) {
      TEXTSTORESTR* s = static_cast<TEXTFRAMESTR*>(o)->store;
      if (!s) continue;
      if (w.first) {
        // The first frame's text becomes the field's default text.
        w.field->text = s->first;
        s->first = nullptr;
        w.first = false;
      } else {
        docFreeParagraphChain(w.templ, s->first);
        s->first = nullptr;
      }
      docFreeParagraphChain(w.templ, s->second);
      s->second = nullptr;
      // The frame keeps an empty store (a store's chain is never empty).
      s->first = PlainChain(w.templ, u"");
      for (uint32_t i = 0; i < s->entryCount && s->layout; ++i) s->layout[i].paragraph = nullptr;
      s->resume = TEXTPOSSTR{};
      if (!s->first) w.ok = false;
    } else if (o->type == OBJ_TEXTEFFECT || o->type == OBJ_CIRCTEXT) {
      if (!w.first) continue;
      const char16_t* text = o->type == OBJ_TEXTEFFECT ? static_cast<TEXTEFFECTSTR*>(o)->text
                                                       : static_cast<CIRCTEXTSTR*>(o)->text;
      if (text && !(w.field->plainText = mfDupText(w.templ, text))) w.ok = false;
      w.first = false;
    }
  }
}

}  // namespace

int32_t mfTakeFieldSample(DOCUMENTSTR* templ, MFDESIGNSTR* design, int32_t field) {
  if (!templ || !design || !design->fields || field < 0 || field >= design->fieldCount) return 0;
  MFDESIGNFIELDSTR& f = design->fields[field];
  if (!(f.flags & MFDF_FIXED)) return 0;
  if (f.text) {
    // A default text that came with the file stays the field's.
    f.flags = (f.flags & ~MFDF_FIXED) | MFDF_SAMPLE_TAKEN;
    return 1;
  }
  SampleWalk w{templ, &f, field + 1, true, true};
  for (int32_t l = 0; l < design->layoutCount && design->layouts; ++l) {
    const MFLAYOUTSTR& layout = design->layouts[l];
    for (int32_t a = 0; a < layout.accentCount && layout.accents; ++a)
      for (int32_t s = 0; s < design->slotCount && layout.accents[a].objects; ++s)
        TakeSample(w, layout.accents[a].objects[s], 0);
  }
  f.flags = (f.flags & ~MFDF_FIXED) | MFDF_SAMPLE_TAKEN;
  return w.ok ? 1 : 0;
}

int32_t mfTakeFieldSamples(MFDESIGNSTR* design) {
  if (!design) return 0;
  DOCUMENTSTR* templ = docDesignTemplate(design);
  int32_t ok = 1;
  for (int32_t i = 0; i < design->fieldCount && design->fields; ++i)
    if ((design->fields[i].flags & MFDF_FIXED) && !mfTakeFieldSample(templ, design, i)) ok = 0;
  return ok;
}

// ---------------------------------------------------------------------------
// Capture of old objects

namespace {

void FreeValue(DOCUMENTSTR* d, int32_t kind, void* value) {
  if (!value) return;
  if (kind == MFKIND_TEXT)
    docFreeParagraphChain(d, static_cast<PARAGRAPHSTR*>(value));
  else if (kind == MFKIND_PICTURE) {
    auto* o = static_cast<OBJECTSTR*>(value);
    if (o->page >= 0) objUnlinkFromPage(d, o);
    objFree(d, o);
  } else
    vmFree(value);
}

// The value of an entry's kind made from a chain; null for none or failure
// (*ok false).
void* ChainValue(DOCUMENTSTR* d, int32_t kind, const PARAGRAPHSTR* chain, bool* ok) {
  if (!chain) return nullptr;
  void* v = nullptr;
  if (kind == MFKIND_TEXT)
    v = docCopyParagraphChain(d, d, chain, nullptr, nullptr, 0);
  else if (IsPlain(kind))
    v = mfDupText(d, ChainText(chain).c_str());
  else
    return nullptr;
  if (!v) *ok = false;
  return v;
}

void* TextValue(DOCUMENTSTR* d, int32_t kind, const char16_t* text, bool* ok) {
  if (!text) return nullptr;
  void* v = nullptr;
  if (IsPlain(kind))
    v = mfDupText(d, text);
  else if (kind == MFKIND_TEXT)
    v = PlainChain(d, text);
  else
    return nullptr;
  if (!v) *ok = false;
  return v;
}

std::u16string ValueString(int32_t kind, const void* value) {
  if (!value) return std::u16string();
  if (IsPlain(kind)) return static_cast<const char16_t*>(value);
  if (kind == MFKIND_TEXT) return ChainText(static_cast<const PARAGRAPHSTR*>(value));
  return std::u16string();
}

// The group of a field name: what comes before its first ":" (none without).
std::u16string_view GroupOf(const char16_t* name) {
  if (!name) return {};
  const std::u16string_view n(name);
  const size_t colon = n.find(u':');
  return colon == std::u16string_view::npos ? std::u16string_view() : n.substr(0, colon);
}

// A changed text goes to every other field of the same group (the fields
// left alone, flag 0x2, excepted). 0 when memory runs out.
bool HandOnToGroup(DOCUMENTSTR* d, MFGENCTXSTR* c, const MFFIELDSTR* from, const std::u16string& text,
                   const std::u16string* second) {
  LABELDESIGNSTR* row = c->row;
  const std::u16string_view group = GroupOf(from->name);
  if (group.empty()) return true;
  for (int32_t i = 0; i < row->fieldCount && row->fields; ++i) {
    MFFIELDSTR& e = row->fields[i];
    if (&e == from || (e.flags & 0x2) || e.kind != from->kind || GroupOf(e.name) != group) continue;
    bool ok = true;
    void* value = TextValue(d, e.kind, text.c_str(), &ok);
    void* secondValue = second ? TextValue(d, e.kind, second->c_str(), &ok) : nullptr;
    if (!ok) {
      FreeValue(d, e.kind, value);
      FreeValue(d, e.kind, secondValue);
      return false;
    }
    FreeValue(d, e.kind, e.value);
    FreeValue(d, e.kind, e.secondValue);
    e.value = value;
    e.secondValue = secondValue;
    if (c->handed && static_cast<size_t>(i) < c->handed->size()) (*c->handed)[static_cast<size_t>(i)] = 1;
  }
  return true;
}

// The field entry being given a value from another row while its row is
// generated again: the capture leaves it alone.
struct Held {
  const LABELDESIGNSTR* row = nullptr;
  std::u16string name;
};
Held& HeldNow() {
  static Held held;
  return held;
}

bool HeldEntry(const LABELDESIGNSTR* row, const char16_t* name) {
  const Held& h = HeldNow();
  return h.row && h.row == row && name && h.name == name;
}

}  // namespace

std::u16string mfFieldValueText(int32_t kind, const void* value) { return ValueString(kind, value); }

int32_t mfCaptureOldObject(MFGENCTXSTR* c, OBJECTSTR* o) {
  if (!c || !o || !c->design) return 1;
  DOCUMENTSTR* d = c->base.document;
  if (o->type == OBJ_GROUP) {
    int32_t n = 0;
    for (OBJECTSTR* m = static_cast<GROUPSTR*>(o)->firstMember; m && n < 0xFFFF; m = m->next, ++n)
      if (!mfCaptureOldObject(c, m)) return 0;
  }
  const int32_t n = o->fieldNumber;
  const MFDESIGNFIELDSTR* def = Definition(c, n);
  // The object was made with the row's generated layout and font: the
  // user's changes to it belong to that pair's overrides.
  if (n > 0 && (o->designFlags & 1u))
    mfRecordObjectOverride(&c->base, c->generatedLayoutName, c->generatedFontName, o, n);
  if (!def || (def->flags & MFDF_FIXED) || o->emptyField) return 1;
  // A value just handed on from another row stays: the object still shows
  // the one it replaces.
  if (HeldEntry(c->row, def->name)) return 1;
  void* value = nullptr;
  void* second = nullptr;
  bool ok = true;
  int32_t index = -1;
  MFFIELDSTR* entry = nullptr;
  switch (o->type) {
    case OBJ_TEXTFRAME: {
      const TEXTSTORESTR* s = static_cast<TEXTFRAMESTR*>(o)->store;
      if (!s) return 1;
      entry = mfFindFieldEntry(d, def, c->row, &index);
      if (!entry) return 0;
      value = ChainValue(d, entry->kind, s->first, &ok);
      second = ChainValue(d, entry->kind, s->second, &ok);
      break;
    }
    case OBJ_TEXTEFFECT:
    case OBJ_CIRCTEXT: {
      entry = mfFindFieldEntry(d, def, c->row, &index);
      if (!entry) return 0;
      const bool effect = o->type == OBJ_TEXTEFFECT;
      const char16_t* t = effect ? static_cast<TEXTEFFECTSTR*>(o)->text : static_cast<CIRCTEXTSTR*>(o)->text;
      const char16_t* t2 =
          effect ? static_cast<TEXTEFFECTSTR*>(o)->secondText : static_cast<CIRCTEXTSTR*>(o)->secondText;
      value = TextValue(d, entry->kind, t, &ok);
      second = TextValue(d, entry->kind, t2, &ok);
      break;
    }
    case OBJ_PICTURE: {
      if (static_cast<PICTURESTR*>(o)->flagWord & 0x200) return 1;
      entry = mfFindFieldEntry(d, def, c->row, &index);
      if (!entry) return 0;
      if (entry->kind != MFKIND_PICTURE) return 1;
      value = txtCloneObject(d, d, o, 1);
      if (!value) return 0;
      static_cast<OBJECTSTR*>(value)->state &= static_cast<uint8_t>(~OS_SELECTED);
      // The copy stands for the picture shown, not for a placeholder.
      static_cast<OBJECTSTR*>(value)->flags &= ~kPlaceholder;
      break;
    }
    default:
      return 1;
  }
  if (!ok) {
    FreeValue(d, entry->kind, value);
    FreeValue(d, entry->kind, second);
    return 0;
  }
  if (o->type == OBJ_PICTURE) {
    FreeValue(d, entry->kind, entry->value);
    entry->value = value;
    return 1;
  }
  // Changed against what the entry held before this generation: a text
  // handed on from its group stays unless the entry's own object changed.
  bool changed = !entry->value || ValueString(entry->kind, entry->value) != ValueString(entry->kind, value) ||
                 ValueString(entry->kind, entry->secondValue) != ValueString(entry->kind, second);
  const size_t at = static_cast<size_t>(entry - c->row->fields);
  if (c->before) {
    // An entry without a text showed the field's default.
    std::u16string was, wasSecond;
    if (at * 2 + 1 < c->before->size()) was = (*c->before)[at * 2], wasSecond = (*c->before)[at * 2 + 1];
    if (was.empty() && wasSecond.empty())
      was = def->plainText ? std::u16string(def->plainText) : def->text ? ChainText(def->text) : std::u16string();
    changed = was != ValueString(entry->kind, value) || wasSecond != ValueString(entry->kind, second);
    if (!changed && c->handed && at < c->handed->size() && (*c->handed)[at]) {
      FreeValue(d, entry->kind, value);
      FreeValue(d, entry->kind, second);
      return 1;
    }
  }
  FreeValue(d, entry->kind, entry->value);
  FreeValue(d, entry->kind, entry->secondValue);
  entry->value = value;
  entry->secondValue = second;
  if (changed) {
    const std::u16string text = ValueString(entry->kind, value);
    const std::u16string secondText = ValueString(entry->kind, second);
    if (!HandOnToGroup(d, c, entry, text, second ? &secondText : nullptr)) return 0;
  }
  return 1;
}

// ---------------------------------------------------------------------------
// A text typed into one label reaching the project's other labels

namespace {

// Set while typed texts are handed on or a hand-on is undone: the rows
// generated on the way are no typing of the user's.
bool handingOn = false;

// The step's kind in the undo store and the menu texts of typing.
constexpr int32_t kHandOnUndoKind = 8;
constexpr uint32_t kUndoTypingText = 2101, kRedoTypingText = 2102;

bool TextKind(int32_t kind) { return kind == MFKIND_TEXT || IsPlain(kind); }

// The text a field shows while its row keeps no value of it.
std::u16string DefaultText(const MFDESIGNFIELDSTR* def) {
  return def->plainText ? std::u16string(def->plainText) : def->text ? ChainText(def->text) : std::u16string();
}

// The text a row's field shows: its value, else the design's default
// (*own false then).
std::u16string ShownText(LABELDESIGNSTR* row, const MFDESIGNFIELDSTR* def, bool* own) {
  const MFFIELDSTR* e = mfFindFieldEntry(nullptr, def, row, nullptr);
  *own = e && e->value;
  return *own ? ValueString(e->kind, e->value) : DefaultText(def);
}

// The design's text field of that name a user types into (fixed texts and
// playlist contents excepted); null without one.
const MFDESIGNFIELDSTR* TypedField(const MFDESIGNSTR* design, std::u16string_view name) {
  for (int32_t f = 0; design && design->fields && f < design->fieldCount; ++f) {
    const MFDESIGNFIELDSTR& def = design->fields[f];
    if (def.name && name == def.name && TextKind(def.kind) && !(def.flags & (MFDF_FIXED | MFDF_CONTENTS)))
      return &def;
  }
  return nullptr;
}

bool CellHolds(const OBJECTSTR* o, int32_t layout, int32_t block, int32_t design) {
  return o && o->layout == layout && o->block == block && o->design == design;
}

// One row a hand-on changed: the text it exchanges with the row's entry
// (kept as text, so that a step outliving its document frees nothing of
// it; has false: the row kept no value).
struct HandOnRow {
  int32_t layout, block, design, kind;
  bool has;
  std::u16string text;
  bool regenerate;  // the edited row's objects show the text already
};

// The undo step of a hand-on. It joins the text step right below it (the
// typing it came from), so that one undo takes the typing and its hand-on
// back and one redo brings both.
struct HandOnStep {
  DOCUMENTSTR* document;
  VIEWSTR* view;
  std::u16string field;
  bool joined;
  bool undone;
  std::vector<HandOnRow> rows;
};

void FreeStep(HandOnStep* s) {
  if (!s) return;
  delete s;
}

// Generates a row again from its values, its entry of the field keeping the
// value it was just given.
bool RegenerateHolding(LAYOUTSETSTR* set, VIEWSTR* view, const HandOnRow& r, LABELDESIGNSTR* row,
                       const std::u16string& field) {
  Held& held = HeldNow();
  held.row = row;
  held.name = field;
  const int32_t layout = view->layout;
  view->layout = r.layout;
  const int32_t done = mfRebuildDesignRow(set, set->document, view, r.block, r.design, 0, 0);
  view->layout = layout;
  held = Held{};
  return done != 0;
}

// Exchanges each row's value with the step's and generates the other rows
// again; 1 when every row was generated.
bool ExchangeRows(HandOnStep* s) {
  DOCUMENTSTR* d = s->document;
  LAYOUTSETSTR* set = d->layoutSet;
  VIEWSTR* view = s->view;
  if (!mfLayoutSetUsable(set) || !view) return false;
  bool ok = true;
  for (HandOnRow& r : s->rows) {
    BLOCKSTR* b = mfBlock(set, r.layout, r.block);
    const MFDESIGNFIELDSTR* f = TypedField(mfBlockDesign(set, r.layout, r.block), s->field);
    if (!b || !b->rows || r.design < 0 || r.design >= b->designCount || !f || f->kind != r.kind) continue;
    LABELDESIGNSTR* row = &b->rows[r.design];
    MFFIELDSTR* e = mfFindFieldEntry(d, f, row, nullptr);
    if (!e) {
      ok = false;
      continue;
    }
    bool made = true;
    void* value = r.has ? TextValue(d, e->kind, r.text.c_str(), &made) : nullptr;
    if (!made) {
      ok = false;
      continue;
    }
    const bool had = e->value != nullptr;
    std::u16string text = ValueString(e->kind, e->value);
    FreeValue(d, e->kind, e->value);
    e->value = value;
    r.has = had;
    r.text = std::move(text);
    if (e->value) e->flags |= MFFIELD_SHOWN;
    else mfFieldHasContent(e, f);
    if (!r.regenerate) continue;
    // The selected object of a row made anew goes with it.
    if (CellHolds(view->currentObject, r.layout, r.block, r.design)) mfResetDesignSelection(view);
    if (!RegenerateHolding(set, view, r, row, s->field)) ok = false;
  }
  d->modified = 1;
  if (view->window) InvalidateRect(view->window, nullptr, 1);
  return ok;
}

bool TextStepBelow(DOCUMENTSTR* d) {
  const UNDOSTR* below = docNewestUndo(nullptr);
  return below && below->document == d;
}

int32_t HandOnCallback(GXUNDOENTRY* undo, int32_t command, int32_t size, char16_t* text) {
  auto* s = undo ? static_cast<HandOnStep*>(undo->data) : nullptr;
  switch (command) {
    case GX_UNDO_PERFORM: {
      if (!s) return 0;
      // The typing first (its step is the newest now), then the rows; the
      // view of the document now (the one recorded may have closed).
      handingOn = true;
      if (s->joined && TextStepBelow(s->document)) gxUndo(nullptr);
      if (s->document->firstView) s->view = s->document->firstView;
      if (!ExchangeRows(s)) std::fprintf(stderr, "kvl: a label could not be generated again\n");
      handingOn = false;
      s->undone = !s->undone;
      if (!gxSetUndo(undo->kind, s, HandOnCallback)) FreeStep(s);
      return 1;
    }
    case GX_UNDO_FREE:
      FreeStep(s);
      return 0;
    case GX_UNDO_TEXT: {
      if (text && size > 0) text[0] = 0;
      if (!s || !text || size <= 0) return 0;
      // The menu names the typing the step joins.
      GXUNDOENTRY* below = s->joined ? gxGetNextUndo(undo) : nullptr;
      if (below && below->callback && TextStepBelow(s->document))
        return below->callback(below, GX_UNDO_TEXT, size, text);
      return gxLoadString(nullptr, s->undone ? kRedoTypingText : kUndoTypingText, text, size);
    }
    default:
      return 0;
  }
}

// A text typed into a bound frame of the row, against what the row's
// entry gave it.
struct Typed {
  const MFDESIGNFIELDSTR* field;
  std::u16string was, typed;
};

// Hands the typed text of the field on to every other row of the project
// whose design has a field of that name and that shows what the edited row
// showed (or its design's own default); the rows generated again and one
// undo step recorded. 1 when some row took it.
int32_t HandOn(VIEWSTR* view, int32_t layout, int32_t block, int32_t design, const Typed& t) {
  DOCUMENTSTR* d = view->document;
  LAYOUTSETSTR* set = d->layoutSet;
  const std::u16string name(t.field->name);
  auto* s = new (std::nothrow) HandOnStep{d, view, name, false, false, {}};
  if (!s) return 0;
  bool ok = true;
  auto take = [&](int32_t l, int32_t b, int32_t k, int32_t kind, bool regenerate) {
    try {
      s->rows.push_back(HandOnRow{l, b, k, kind, true, t.typed, regenerate});
    } catch (const std::bad_alloc&) {
      ok = false;
    }
  };
  for (int32_t l = 0; ok && l < set->layoutCount && l < LAYOUTSET_MAX_LAYOUTS; ++l)
    for (int32_t b = 0; ok && b < stkBlockCount(set, l) && b < LAYOUT_MAX_BLOCKS; ++b) {
      BLOCKSTR* other = mfBlock(set, l, b);
      const MFDESIGNFIELDSTR* f = TypedField(mfBlockDesign(set, l, b), name);
      for (int32_t k = 0; ok && f && other && other->rows && k < other->designCount; ++k) {
        if (l == layout && b == block && k == design) continue;
        bool own = false;
        const std::u16string shown = ShownText(&other->rows[k], f, &own);
        // A text of the row's own stays.
        if (shown == t.typed || (own && shown != t.was && shown != DefaultText(f))) continue;
        take(l, b, k, f->kind, true);
      }
    }
  if (ok && !s->rows.empty()) take(layout, block, design, t.field->kind, false);
  if (!ok || s->rows.empty()) {
    if (!ok) std::fprintf(stderr, "kvl: no memory to hand the typed text on to the other labels\n");
    FreeStep(s);
    return 0;
  }
  s->joined = TextStepBelow(d);
  if (!ExchangeRows(s)) std::fprintf(stderr, "kvl: a label could not be generated again\n");
  // Without room for the step the change stays, with no undo.
  if (!gxSetUndo(kHandOnUndoKind, s, HandOnCallback)) FreeStep(s);
  return 1;
}

}  // namespace

int32_t mfHandOnTypedFields(VIEWSTR* view, int32_t editedToo) {
  DOCUMENTSTR* d = view ? view->document : nullptr;
  if (handingOn || !d || d->documentKind != DOCKIND_LABEL) return 0;
  LAYOUTSETSTR* set = d->layoutSet;
  if (!mfLayoutSetUsable(set)) return 0;
  const int32_t layout = view->layout >= 0 ? view->layout : 0, block = view->block, design = view->design;
  BLOCKSTR* b = mfBlock(set, layout, block);
  const MFDESIGNSTR* own = mfBlockDesign(set, layout, block);
  if (!b || !b->rows || !own || !own->fields || design < 0 || design >= b->designCount) return 0;
  LABELDESIGNSTR* row = &b->rows[design];
  // What was typed is found first: handing it on generates other rows,
  // whose objects may share the pages.
  std::vector<Typed> typed;
  const int32_t sides = std::clamp(stkLayoutSides(set, layout), 1, 2);
  for (int32_t side = 0; side < sides; ++side) {
    PAGESTR* page = objPageRecord(d, stkDesignPageIndex(set, block, design, side == 0 ? 5 : 6, layout));
    int32_t guard = 0;
    for (OBJECTSTR* o = page ? page->firstObject : nullptr; o && ++guard < 0xFFFF; o = o->next) {
      if (!CellHolds(o, layout, block, design) || o->type != OBJ_TEXTFRAME || !(o->designFlags & OBJMARK_GENERATED) ||
          (o->designFlags & OBJMARK_PLAYLIST) || o->emptyField)
        continue;
      const int32_t n = o->fieldNumber;
      if (n < 1 || n > own->fieldCount) continue;
      const MFDESIGNFIELDSTR* def = &own->fields[n - 1];
      const TEXTSTORESTR* store = static_cast<TEXTFRAMESTR*>(o)->store;
      // A text still being typed into is handed on once the user leaves it
      // (or saves it).
      if (!store || (store == view->editStore && !editedToo) || !def->name || TypedField(own, def->name) != def)
        continue;
      const MFFIELDSTR* entry = mfFindFieldEntry(nullptr, def, row, nullptr);
      if (entry && (entry->flags & MFFIELD_PLAYLIST)) continue;
      bool ownValue = false;
      Typed t{def, ShownText(row, def, &ownValue), ChainText(store->first)};
          if (t.typed == t.was) continue;
      try {
        typed.push_back(std::move(t));
      } catch (const std::bad_alloc&) {
        return 0;
      }
    }
  }
  handingOn = true;
  int32_t handed = 0;
  for (const Typed& t : typed) handed += HandOn(view, layout, block, design, t);
  handingOn = false;
  return handed ? 1 : 0;
}

void mfDropHandOnSteps(DOCUMENTSTR* document) {
  for (GXUNDOENTRY* e = gxGetNextUndo(nullptr); e;) {
    GXUNDOENTRY* next = gxGetNextUndo(e);
    if (e->callback == HandOnCallback &&
        (!document || (e->data && static_cast<HandOnStep*>(e->data)->document == document)))
      gxClearUndo(e);
    e = next;
  }
}
