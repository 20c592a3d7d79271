// Overrides of generated objects: per side and (layout, font) pair, the
// format, fill and line changes the user made to generated objects; found,
// copied, dropped and freed here, and stored with their row.
#include <cstring>

#include "designs/designs.h"
#include "designs/mfinternal.h"
#include "gxmemman/pool.h"
#include "gxmemman/strings.h"
#include "gxwin/gxwin.h"
#include "store/docfile.h"
#include "store/fmttables.h"
#include "store/objrecords.h"
#include "doc/document.h"
#include "doc/view.h"

namespace {

constexpr uint32_t kDefaultPrefix = 1784;  // "Default"
constexpr uint32_t kOverrideBytes = 12 + 18 + 18 + 4 + 11 + 11;

void* Alloc(DOCUMENTSTR* d, uint32_t n) {
  GXPOOL* pool = d ? d->pools[DOCPOOL_MAIN] : nullptr;
  return pool ? vpAlloc(pool, n) : vmAlloc(n, 1);
}

char16_t Lower(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }

bool EqualNoCase(const char16_t* a, const char16_t* b) {
  if (!a || !b) return a == b;
  while (*a && Lower(*a) == Lower(*b)) ++a, ++b;
  return Lower(*a) == Lower(*b);
}

// A font name without the leading "Default: " prefix.
const char16_t* FontKey(const char16_t* font) {
  if (!font) return nullptr;
  char16_t prefix[64] = {};
  gxLoadString(nullptr, kDefaultPrefix, prefix, 60);
  if (!prefix[0]) return font;
  const int32_t n = gxStrLen(prefix);
  prefix[n] = u':';
  prefix[n + 1] = u' ';
  prefix[n + 2] = 0;
  const int32_t m = n + 2;
  for (int32_t i = 0; i < m; ++i)
    if (!font[i] || Lower(font[i]) != Lower(prefix[i])) return font;
  return font + m;
}

void PutFillLine(uint8_t* p, const MFFILLLINESTR& f) {
  gxle::Put16(p, f.transparency1);
  gxle::Put16(p + 2, f.transparency2);
  p[4] = f.line;
  gxle::Put32(p + 5, f.fill);
  gxle::Put16(p + 9, f.fillHigh);
}

void GetFillLine(const uint8_t* p, MFFILLLINESTR* f) {
  f->transparency1 = gxle::Get16(p);
  f->transparency2 = gxle::Get16(p + 2);
  f->line = p[4];
  f->fill = gxle::Get32(p + 5);
  f->fillHigh = gxle::Get16(p + 9);
}

// The stored changed-format word of an override whose first 12 bytes would
// otherwise all be zero (field 0, type 0, no format change) but that holds
// fill-and-line changes: a zero group ends the run, so the record carries
// this bit, which names no format field; reading clears it.
constexpr uint32_t kStoredMark = 0x80000000u;

// A stored format may name only fonts and colours of the document's tables
// (0x8000 and 255: unchanged): applying it puts them on objects.
bool FormatFitsTables(const DOCUMENTSTR* d, const uint8_t* format) {
  const uint16_t font = gxle::Get16(format + 2);
  const uint8_t colour = format[12];
  if (font != 0x8000 && (!d || !d->fonts.entries || font >= d->fonts.count)) return false;
  if (colour != 255 && (!d || !d->colours.entries || colour >= d->colours.count)) return false;
  return true;
}

// The font and colour a stored format names stay in the document's tables
// when it is saved, though no object may use them.
void MarkFormatUsed(DOCUMENTSTR* d, const uint8_t* format) {
  // The font field at offset 2, the colour byte at offset 12.
  const uint16_t font = gxle::Get16(format + 2);
  const uint8_t colour = format[12];
  if (font != 0x8000) docUseFont(d, static_cast<int16_t>(font));
  if (colour != 255) docMarkColorUsed(d, &colour, 1);
}

void FreeList(MFOVERRIDELISTSTR* list) {
  for (MFOVERRIDESTR* o = list->first; o;) {
    MFOVERRIDESTR* next = o->next;
    vmFree(o);
    o = next;
  }
  vmFree(list->layoutName);
  vmFree(list->fontName);
  vmFree(list);
}

}  // namespace

MFOVERRIDELISTSTR* mfFindOverrideList(DOCUMENTSTR* document, MFOVERRIDELISTSTR** head, const char16_t* layout,
                                      const char16_t* font, int32_t add) {
  if (!head || !layout || !layout[0]) return nullptr;
  const char16_t* key = FontKey(font ? font : u"");
  for (MFOVERRIDELISTSTR* l = *head; l; l = l->next)
    if (EqualNoCase(l->layoutName, layout) && EqualNoCase(FontKey(l->fontName), key)) return l;
  if (!add) return nullptr;
  auto* l = static_cast<MFOVERRIDELISTSTR*>(Alloc(document, sizeof(MFOVERRIDELISTSTR)));
  if (!l) return nullptr;
  l->layoutName = mfDupText(document, layout);
  l->fontName = mfDupText(document, key);
  if (!l->layoutName || !l->fontName) {
    FreeList(l);
    return nullptr;
  }
  l->next = *head;
  *head = l;
  return l;
}

MFOVERRIDESTR* mfFindOverride(DOCUMENTSTR* document, MFOVERRIDELISTSTR* list, int32_t field, int32_t type,
                              int32_t add) {
  if (!list) return nullptr;
  for (MFOVERRIDESTR* o = list->first; o; o = o->next)
    if (o->fieldNumber == field && o->objectType == type) return o;
  if (!add) return nullptr;
  auto* o = static_cast<MFOVERRIDESTR*>(Alloc(document, sizeof(MFOVERRIDESTR)));
  if (!o) return nullptr;
  o->fieldNumber = field;
  o->objectType = type;
  o->next = list->first;
  list->first = o;
  return o;
}

void mfDropOverridesForLayout(LABELDESIGNSTR* row, const char16_t* layout) {
  if (!row || !layout) return;
  for (LABELSIDESTR& side : row->sides) {
    MFOVERRIDELISTSTR** link = &side.overrides;
    while (*link) {
      MFOVERRIDELISTSTR* l = *link;
      if (EqualNoCase(l->layoutName, layout)) {
        *link = l->next;
        FreeList(l);
      } else {
        link = &l->next;
      }
    }
  }
}

void mfFreeOverrides(MFOVERRIDELISTSTR** head) {
  if (!head) return;
  for (MFOVERRIDELISTSTR* l = *head; l;) {
    MFOVERRIDELISTSTR* next = l->next;
    FreeList(l);
    l = next;
  }
  *head = nullptr;
}

MFOVERRIDELISTSTR* mfCloneOverrides(DOCUMENTSTR* document, const MFOVERRIDELISTSTR* first, int32_t* ok) {
  MFOVERRIDELISTSTR* head = nullptr;
  MFOVERRIDELISTSTR** tail = &head;
  if (ok) *ok = 1;
  for (const MFOVERRIDELISTSTR* l = first; l; l = l->next) {
    auto* c = static_cast<MFOVERRIDELISTSTR*>(Alloc(document, sizeof(MFOVERRIDELISTSTR)));
    if (!c) goto fail;
    *tail = c;
    tail = &c->next;
    c->layoutName = mfDupText(document, l->layoutName);
    c->fontName = mfDupText(document, l->fontName);
    if ((l->layoutName && !c->layoutName) || (l->fontName && !c->fontName)) goto fail;
    MFOVERRIDESTR** otail = &c->first;
    for (const MFOVERRIDESTR* o = l->first; o; o = o->next) {
      auto* oc = static_cast<MFOVERRIDESTR*>(Alloc(document, sizeof(MFOVERRIDESTR)));
      if (!oc) goto fail;
      *oc = *o;
      oc->next = nullptr;
      *otail = oc;
      otail = &oc->next;
    }
  }
  return head;
fail:
  mfFreeOverrides(&head);
  if (ok) *ok = 0;
  return nullptr;
}

int32_t mfWriteRowOverrides(GXFILE stream, DOCUMENTSTR* document, LABELDESIGNSTR* row) {
  for (LABELSIDESTR& side : row->sides) {
    MFOVERRIDELISTSTR* list =
        mfFindOverrideList(nullptr, &side.overrides, row->entryNames[0], row->entryNames[2], 0);
    for (MFOVERRIDESTR* o = list ? list->first : nullptr; o; o = o->next) {
      uint8_t b[kOverrideBytes];
      gxle::Put32(b, static_cast<uint32_t>(o->fieldNumber));
      gxle::Put32(b + 4, static_cast<uint32_t>(o->objectType));
      // A record with nothing changed is left out; one whose first 12
      // bytes would read as the terminator is marked.
      if (o->fieldNumber == 0 && o->objectType == 0 && o->changedFormat == 0 && o->changedFillLine == 0) continue;
      const bool mark = o->fieldNumber == 0 && o->objectType == 0 && o->changedFormat == 0;
      gxle::Put32(b + 8, o->changedFormat | (mark ? kStoredMark : 0));
      std::memcpy(b + 12, o->userFormat, MF_CHARFMT_BYTES);
      std::memcpy(b + 30, o->generatedFormat, MF_CHARFMT_BYTES);
      gxle::Put32(b + 48, o->changedFillLine);
      PutFillLine(b + 52, o->userFillLine);
      PutFillLine(b + 63, o->generatedFillLine);
      if (!docWriteBytes(stream, b, sizeof b)) return 0;
      MarkFormatUsed(document, o->userFormat);
      MarkFormatUsed(document, o->generatedFormat);
    }
    const uint8_t end[12] = {};
    if (!docWriteBytes(stream, end, sizeof end)) return 0;
  }
  return 1;
}

int32_t mfReadRowOverrides(GXFILE stream, DOCUMENTSTR* document, LABELDESIGNSTR* row, int32_t fillLine) {
  for (LABELSIDESTR& side : row->sides) {
    MFOVERRIDELISTSTR* list = nullptr;
    for (;;) {
      uint8_t b[kOverrideBytes] = {};
      if (!docReadBytes(stream, b, 12)) return 0;
      static const uint8_t zero[12] = {};
      if (std::memcmp(b, zero, 12) == 0) break;
      if (!docReadBytes(stream, b + 12, 36 + (fillLine ? 26 : 0))) return 0;
      // Formats naming fonts or colours the document lacks refuse the row.
      if (!FormatFitsTables(document, b + 12) || !FormatFitsTables(document, b + 30)) {
        mfReadError();
        return 0;
      }
      // A row without names (no adaptive design) holds only terminators.
      if (!list) list = mfFindOverrideList(document, &side.overrides, row->entryNames[0], row->entryNames[2], 1);
      if (!list) {
        mfReadError();
        return 0;
      }
      MFOVERRIDESTR* o = mfFindOverride(document, list, static_cast<int32_t>(gxle::Get32(b)),
                                        static_cast<int32_t>(gxle::Get32(b + 4)), 1);
      if (!o) return 0;
      o->changedFormat = gxle::Get32(b + 8) & ~kStoredMark;
      std::memcpy(o->userFormat, b + 12, MF_CHARFMT_BYTES);
      std::memcpy(o->generatedFormat, b + 30, MF_CHARFMT_BYTES);
      if (fillLine) {
        o->changedFillLine = gxle::Get32(b + 48);
        GetFillLine(b + 52, &o->userFillLine);
        GetFillLine(b + 63, &o->generatedFillLine);
      }
    }
  }
  return 1;
}
