// Overrides of generated objects: per side and (layout, font) pair, the
// format, fill and line changes the user made to generated objects; found,
// copied, dropped and freed here, and stored with their row.
#include <cstring>

#include "designs/designs.h"
#include "designs/mfinternal.h"
#include "designs/rowrecords.h"
#include "gxmemman/pool.h"
#include "gxmemman/strings.h"
#include "gxwin/gxwin.h"
#include "store/docfile.h"
#include "store/fmtfields.h"
#include "text/fmttables.h"
#include "store/objrecords.h"
#include "doc/document.h"
#include "doc/view.h"

namespace {

constexpr uint32_t kDefaultPrefix = 1784;  // "Default"
static_assert(MF_CHARFMT_BYTES == FMT_CHARFMT_SIZE, "an override's formats are character-format records");
constexpr uint32_t kOverrideBytes = MF_OVERRIDE_KEY_BYTES + MF_OVERRIDE_FORMAT_BYTES + MF_OVERRIDE_FILL_LINE_BYTES;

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

// The stored changed-format word of an override whose first 12 bytes would
// otherwise all be zero (field 0, type 0, no format change) but that holds
// fill-and-line changes: a zero group ends the run, so the record carries
// this bit, which names no format field; reading clears it.
constexpr uint32_t kStoredMark = 0x80000000u;

// A stored format: a character-format record (its font and colour name
// entries of the document's tables; font 0x8000 and colour 255 name none).
CHARFMTSTR StoredFormat(const uint8_t* bytes) {
  CHARFMTSTR f{};
  gxle::Reader r(bytes, MF_CHARFMT_BYTES);
  docCharFormatFields(r, f);
  return f;
}
bool NamesFont(const CHARFMTSTR& f) { return static_cast<uint16_t>(f.font) != 0x8000; }
bool NamesColour(const CHARFMTSTR& f) { return f.color != 255; }

// A stored format may name only fonts and colours of the document's
// tables: applying it puts them on objects.
bool FormatFitsTables(const DOCUMENTSTR* d, const uint8_t* format) {
  const CHARFMTSTR f = StoredFormat(format);
  const uint16_t font = static_cast<uint16_t>(f.font);
  if (NamesFont(f) && (!d || !d->fonts.entries || font >= d->fonts.count)) return false;
  if (NamesColour(f) && (!d || !d->colours.entries || f.color >= d->colours.count)) return false;
  return true;
}

// The font and colour a stored format names stay in the document's tables
// when it is saved, though no object may use them.
void MarkFormatUsed(DOCUMENTSTR* d, const uint8_t* format) {
  const CHARFMTSTR f = StoredFormat(format);
  if (NamesFont(f)) docUseFont(d, f.font);
  if (NamesColour(f)) docMarkColorUsed(d, &f.color, 1);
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
  uint8_t b[kOverrideBytes];
  for (LABELSIDESTR& side : row->sides) {
    MFOVERRIDELISTSTR* list =
        mfFindOverrideList(nullptr, &side.overrides, row->entryNames[0], row->entryNames[2], 0);
    for (MFOVERRIDESTR* o = list ? list->first : nullptr; o; o = o->next) {
      // A record with nothing changed is left out; one whose first 12
      // bytes would read as the terminator is marked.
      if (o->fieldNumber == 0 && o->objectType == 0 && o->changedFormat == 0 && o->changedFillLine == 0) continue;
      MFOVERRIDESTR stored = *o;
      if (o->fieldNumber == 0 && o->objectType == 0 && o->changedFormat == 0) stored.changedFormat = kStoredMark;
      gxle::Writer w(b, sizeof b);
      const MFOVERRIDESTR& r = stored;
      mfOverrideKeyFields(w, r);
      mfOverrideFormatFields(w, r);
      mfOverrideFillLineFields(w, r);
      if (!w.ok() || !docWriteBytes(stream, b, sizeof b)) return 0;
      MarkFormatUsed(document, o->userFormat);
      MarkFormatUsed(document, o->generatedFormat);
    }
    // The terminator: a key of zeros.
    gxle::Writer w(b, sizeof b);
    const MFOVERRIDESTR end{};
    mfOverrideKeyFields(w, end);
    if (!docWriteBytes(stream, b, MF_OVERRIDE_KEY_BYTES)) return 0;
  }
  return 1;
}

int32_t mfReadRowOverrides(GXFILE stream, DOCUMENTSTR* document, LABELDESIGNSTR* row, int32_t fillLine) {
  for (LABELSIDESTR& side : row->sides) {
    MFOVERRIDELISTSTR* list = nullptr;
    MFOVERRIDESTR* last = nullptr;  // the list's last override, once known
    for (;;) {
      uint8_t b[kOverrideBytes];
      MFOVERRIDESTR rec{};
      if (!docReadBytes(stream, b, MF_OVERRIDE_KEY_BYTES)) return 0;
      gxle::Reader key(b, MF_OVERRIDE_KEY_BYTES);
      mfOverrideKeyFields(key, rec);
      if (rec.fieldNumber == 0 && rec.objectType == 0 && rec.changedFormat == 0) break;
      const uint32_t rest = MF_OVERRIDE_FORMAT_BYTES + (fillLine ? uint32_t{MF_OVERRIDE_FILL_LINE_BYTES} : 0u);
      if (!docReadBytes(stream, b, rest)) return 0;
      gxle::Reader r(b, rest);
      mfOverrideFormatFields(r, rec);
      if (fillLine) mfOverrideFillLineFields(r, rec);
      // Formats naming fonts or colours the document lacks refuse the row.
      if (!FormatFitsTables(document, rec.userFormat) || !FormatFitsTables(document, rec.generatedFormat)) {
        mfReadError();
        return 0;
      }
      // A row without names (no adaptive design) holds only terminators.
      if (!list) list = mfFindOverrideList(document, &side.overrides, row->entryNames[0], row->entryNames[2], 1);
      if (!list) {
        mfReadError();
        return 0;
      }
      // An override read goes after the ones read before it: the list keeps
      // the order it was written in, so a project saved, opened and saved
      // again writes the same bytes.
      MFOVERRIDESTR* o = mfFindOverride(document, list, rec.fieldNumber, rec.objectType, 0);
      if (!o) {
        o = mfFindOverride(document, list, rec.fieldNumber, rec.objectType, 1);
        if (!o) return 0;
        if (o->next) {
          if (!last)
            for (last = o->next; last->next;) last = last->next;
          list->first = o->next;
          last->next = o;
          o->next = nullptr;
        }
        last = o;
      }
      o->changedFormat = rec.changedFormat & ~kStoredMark;
      std::memcpy(o->userFormat, rec.userFormat, MF_CHARFMT_BYTES);
      std::memcpy(o->generatedFormat, rec.generatedFormat, MF_CHARFMT_BYTES);
      if (fillLine) {
        o->changedFillLine = rec.changedFillLine;
        o->userFillLine = rec.userFillLine;
        o->generatedFillLine = rec.generatedFillLine;
      }
    }
  }
  return 1;
}
