// Playlist fields of documents written before format 8.2: their field
// numbers counted differently per playlist kind and their codes in plain
// strings used older names. Each object read from such a document is
// brought to the current numbering and names.
#include "store/pllegacy.h"

#include <cstring>
#include <string>
#include <vector>

#include "canvas/objservices.h"
#include "data/datares.h"
#include "data/fieldcodes.h"
#include "data/playlist.h"
#include "doc/document.h"
#include "doc/objects.h"
#include "doc/objtypes.h"
#include "doc/tablegrid.h"
#include "doc/textstore.h"
#include "gxmemman/pool.h"
#include "gxwin/gxwin.h"

namespace {

// Offsets in units from a field's opening TC_FIELD: unit 1 holds the variable length, 2 the field
// kind, 3 must hold 6, 4 is the capacity of the name buffer, 7 the field number, and the buffer
// itself starts at 3 + 6 = 9.
constexpr GXCHAR kHead = 3, kParams = 6, kPlaylistKind = 12;
constexpr int32_t kMaxNesting = 16;

// The old numbers 0 to 10 of each kind in today's numbering.
constexpr int32_t kDataNumbers[11] = {5, 3, 2, 10, 12, 9, 11, 15, 14, 13, 10};
constexpr int32_t kAudioNumbers[11] = {5, 3, 4, 8, 2, 15, 11, 12, 9, 13, 14};

// The aliases of list 2055 and, at the same index, their current names as
// field numbers.
struct LegacyNames {
  std::vector<std::u16string> aliases;
  // Points into the strings of aliases, so it is filled only after that vector has stopped
  // growing; a later push_back could move the strings and leave these pointers dangling.
  std::vector<const GXCHAR*> aliasPtrs;
  std::vector<int32_t> numbers;
};

// Reads the list on the first call and keeps it. An entry "5,x!Title,Name" gives the aliases
// "Title" and "Name", both with number 5. The loaded flag is set before reading, so a list that
// fails to load stays empty and is not tried again.
const LegacyNames& Names() {
  static LegacyNames names;
  static bool loaded = false;
  if (loaded) return names;
  loaded = true;
  int32_t n = 0;
  const char16_t* const* entries = gxLoadStringArray(dataResourceModule(), PL_LIST_LEGACY_NAMES, &n);
  for (int32_t i = 0; entries && i < n; ++i) {
    if (!entries[i]) continue;
    const std::u16string entry = entries[i];
    size_t comma = entry.find(u',');
    const std::u16string current = entry.substr(0, comma);
    int32_t number = 0;
    // At most five digits, so the number stays within 99999 and cannot overflow. An entry that
    // does not start with a plain number is skipped whole.
    bool digits = !current.empty() && current.size() < 6;
    for (char16_t c : current) {
      if (c < u'0' || c > u'9') digits = false;
      else number = number * 10 + (c - u'0');
    }
    if (!digits) continue;
    while (comma != std::u16string::npos) {
      const size_t next = entry.find(u',', comma + 1);
      std::u16string alias = entry.substr(comma + 1, next == std::u16string::npos ? std::u16string::npos
                                                                                    : next - comma - 1);
      const size_t bang = alias.find(u'!');
      if (bang != std::u16string::npos) alias.erase(0, bang + 1);
      if (!alias.empty()) {
        names.aliases.push_back(alias);
        names.numbers.push_back(number);
      }
      comma = next;
    }
  }
  for (const std::u16string& a : names.aliases) names.aliasPtrs.push_back(a.c_str());
  return names;
}

// Units to step over from i, which must be below p->length or left would wrap. An element cut off
// by the end of the text counts as one unit, so a scan always advances and never leaves the text.
uint32_t ElementUnits(const PARAGRAPHSTR* p, uint32_t i) {
  const GXCHAR c = p->text[i];
  const uint32_t left = p->length - i;
  if (c == TC_FORMAT && left >= TC_FORMAT_UNITS) return TC_FORMAT_UNITS;
  if (c == TC_OBJECT && left >= TC_OBJECT_UNITS) return TC_OBJECT_UNITS;
  if (c == TC_FIELD && left >= 3) {
    const uint32_t total = uint32_t(p->text[i + 1]) + TC_FIELD_EXTRA;
    if (total <= left && p->text[i + total - 1] == TC_FIELD) return total;
  }
  return 1;
}

bool IsPlaylistField(const PARAGRAPHSTR* p, uint32_t i, uint32_t units) {
  // The size test comes first: it ensures that unit 1 is at least kParams, so the subtraction
  // below cannot wrap, and that the parameters lie inside the field.
  if (units < TC_FIELD_EXTRA + kParams || p->text[i] != TC_FIELD || p->text[i + 2] != kPlaylistKind) return false;
  const GXCHAR* e = p->text + i;
  return e[kHead] == kParams && uint32_t(e[kHead + 1]) <= uint32_t(e[1]) - kParams;
}

void ConvertChain(DOCUMENTSTR* d, PARAGRAPHSTR* chain) {
  for (PARAGRAPHSTR* p = chain; p; p = p->next) plRenumberLegacyFields(d, p);
}

// A table's own grid has depth 0; grids up to 16 levels below it are converted and deeper ones are
// left as they are.
void ConvertGrid(DOCUMENTSTR* d, TABLEGRIDSTR* g, int32_t depth) {
  if (!g || !g->cellArray || depth > kMaxNesting) return;
  for (int32_t c = 0; c < g->cells; ++c) {
    TABLECELLSTR& cell = g->cellArray[c];
    if ((cell.flags & TCF_KIND) == TCF_STORE && cell.content) {
      auto* s = static_cast<TEXTSTORESTR*>(cell.content);
      ConvertChain(d, s->first);
      ConvertChain(d, s->second);
    } else if ((cell.flags & TCF_KIND) == TCF_GRID) {
      ConvertGrid(d, static_cast<TABLEGRIDSTR*>(cell.content), depth + 1);
    }
  }
}

// One string of a text effect or circular text: its old names turned into
// today's codes. False when the new string cannot be made (it is then
// null).
bool ConvertString(DOCUMENTSTR* d, OBJECTSTR* object, GXSTR* text) {
  if (!*text) return true;
  const LegacyNames& n = Names();
  GXSTR converted = mrgEnglishCodesToShort(d, d->pools[DOCPOOL_MAIN], object, *text, n.aliasPtrs.data(),
                                           static_cast<int32_t>(n.aliasPtrs.size()), n.numbers.data(),
                                           static_cast<int32_t>(n.numbers.size()));
  // The old string is the input of the conversion, so it is freed only afterwards. Storing the
  // result even when null keeps the object from pointing at freed memory.
  vmFree(*text);
  *text = converted;
  return converted != nullptr;
}

int32_t ConvertObject(DOCUMENTSTR* d, OBJECTSTR* o, int32_t depth) {
  if (!o || depth > kMaxNesting) return 1;
  switch (o->type) {
    case OBJ_TEXTFRAME: {
      auto* f = static_cast<TEXTFRAMESTR*>(o);
      if (f->store) {
        ConvertChain(d, f->store->first);
        ConvertChain(d, f->store->second);
      }
      return 1;
    }
    case OBJ_TABLE: {
      auto* t = static_cast<TABLEOBJSTR*>(o);
      ConvertGrid(d, t->grid, 0);
      ConvertGrid(d, t->secondGrid, 0);
      return 1;
    }
    case OBJ_GROUP: {
      int32_t ok = 1;
      // A failed member does not stop the loop: the others are still converted and the group
      // reports 0.
      for (OBJECTSTR* m = static_cast<GROUPSTR*>(o)->firstMember; m; m = m->next)
        if (!ConvertObject(d, m, depth + 1)) ok = 0;
      return ok;
    }
    case OBJ_TEXTEFFECT: {
      auto* e = static_cast<TEXTEFFECTSTR*>(o);
      // Both strings are converted before the results are combined; && on the calls themselves
      // would skip the second after a failed first.
      const bool a = ConvertString(d, o, &e->text);
      const bool b = ConvertString(d, o, &e->secondText);
      return a && b ? 1 : 0;
    }
    case OBJ_CIRCTEXT: {
      auto* c = static_cast<CIRCTEXTSTR*>(o);
      const bool a = ConvertString(d, o, &c->text);
      const bool b = ConvertString(d, o, &c->secondText);
      return a && b ? 1 : 0;
    }
    default:
      return 1;
  }
}

}  // namespace

int32_t plLegacyFieldNumber(int32_t kind, int32_t old) {
  if (old < 0 || old > 10) return old;
  if (kind == PL_KIND_DATA) return kDataNumbers[old];
  if (kind == PL_KIND_AUDIO) return kAudioNumbers[old];
  return old;
}

int32_t plRenumberLegacyFields(DOCUMENTSTR* d, PARAGRAPHSTR* p) {
  if (!d || !p || !p->text) return 1;
  const int32_t kind = d->playlistKind;
  for (uint32_t i = 0; i < p->length;) {
    const uint32_t units = ElementUnits(p, i);
    if (IsPlaylistField(p, i, units)) {
      GXCHAR* number = p->text + i + kHead + 4;
      // Read as signed, so 0xFFFF is -1; a negative number leaves both the number and the shown
      // name untouched.
      const int32_t old = int16_t(*number);
      if (old >= 0) {
        const int32_t now = plLegacyFieldNumber(kind, old);
        *number = static_cast<GXCHAR>(now);
        const GXCSTR name = plFieldName(kind, now, 0);
        const int32_t capacity = p->text[i + kHead + 1];
        if (name) {
          const std::u16string shown = u"{" + std::u16string(name) + u"}";
          // Strictly less, so that a terminating zero remains: "{Title}" has 7 units and needs a
          // capacity of 8. When the name does not fit, the number is still changed and the old
          // name stays.
          if (static_cast<int32_t>(shown.size()) < capacity) {
            GXCHAR* buffer = p->text + i + kHead + kParams;
            for (int32_t k = 0; k < capacity; ++k) buffer[k] = 0;
            std::memcpy(buffer, shown.data(), shown.size() * sizeof(GXCHAR));
          }
        }
      }
    }
    // Stepping by whole elements keeps units inside a field or object from being taken for the
    // start of another one.
    i += units;
  }
  return 1;
}

// Convert an object only once: the new numbers overlap the old ones, so a second pass would move
// them again. In a data playlist 0 becomes 5, and 5 would then become 9.
int32_t plConvertLegacyFields(DOCUMENTSTR* document, OBJECTSTR* object) {
  if (!document || !object) return 1;
  return ConvertObject(document, object, 0);
}

int32_t mrgMapLegacyObjectFields(DOCUMENTSTR* document, OBJECTSTR* object) {
  return plConvertLegacyFields(document, object);
}
