// Quick-start sections of adaptive-design types, and the template
// settings the template chooser remembers per template and part: cached
// for the chooser's lifetime, written to settings sections whose names are
// short keys of the template and part names.
#include <cstdio>
#include <cstring>

#include "designs/designs.h"
#include "gxmemman/pool.h"
#include "gxmemman/strings.h"
#include "gxwin/gxwin.h"
#include "stocks/layoutgeom.h"

namespace {

// Turns template, part and block type names into section names, and moves records between two
// in-memory tables and those sections. A store call without persist keeps the record in memory
// only; with persist it drops the memory copy and writes the section, so a later lookup is not
// answered by an outdated entry. Reading part settings tries memory first, then the section, and
// does not cache what it reads. Both tables last until mfFreeTemplateSettings, which discards
// whatever was not persisted.
char16_t Lower(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }

// The loop stops at the first difference or at the end of a, so the last comparison is true only
// when both strings end together. Neither pointer may be null.
bool SameText(const char16_t* a, const char16_t* b) {
  while (*a && Lower(*a) == Lower(*b)) ++a, ++b;
  return Lower(*a) == Lower(*b);
}

// Cuts the text at size - 1 characters and terminates it, so size must be at least 1. A null
// source gives an empty string.
void Copy(char16_t* out, const char16_t* from, int32_t size) {
  int32_t i = 0;
  for (; from && from[i] && i < size - 1; ++i) out[i] = from[i];
  out[i] = 0;
}

void Append(char16_t* out, int32_t size, const char16_t* text) {
  int32_t n = 0;
  while (out[n]) ++n;
  Copy(out + n, text, size - n);
}

// A growable cache of records, one added at a time.
template <typename T>
struct Cache {
  T* entries = nullptr;
  int32_t count = 0;

  // Records are moved as raw bytes, so T must be trivially copyable. If the block cannot grow,
  // entries and count stay as they were.
  bool Add(const T& record) {
    auto* grown = static_cast<T*>(vmRealloc(entries, static_cast<uint32_t>(sizeof(T)) * static_cast<uint32_t>(count + 1), 0));
    if (!grown) return false;
    entries = grown;
    entries[count++] = record;
    return true;
  }
  // Closes the gap in order, so indices after i drop by one; the block is not shrunk.
  void Remove(int32_t i) {
    std::memmove(&entries[i], &entries[i + 1], sizeof(T) * static_cast<size_t>(count - i - 1));
    --count;
  }
  void Free() {
    vmFree(entries);
    entries = nullptr;
    count = 0;
  }
};

Cache<TEMPLATEVALSTR> gValues;
Cache<TEMPLATESETSTR> gSets;

// Holds the longest name, "ND-", a key, a backslash and a second key, with its terminator.
enum { kSection = 2 * MF_TEMPLATE_KEY + 8 };

void TemplateSection(char16_t* out, const char16_t* templateName) {
  char16_t key[MF_TEMPLATE_KEY];
  mfTemplateNameKey(templateName, key);
  Copy(out, u"ND-", kSection);
  Append(out, kSection, key);
}

void PartSection(char16_t* out, const char16_t* templateName, const char16_t* partName) {
  char16_t key[MF_TEMPLATE_KEY];
  TemplateSection(out, templateName);
  mfTemplateNameKey(partName, key);
  Append(out, kSection, u"\\");
  Append(out, kSection, key);
}

int32_t FindValue(const char16_t* templateName) {
  for (int32_t i = 0; i < gValues.count; ++i)
    if (SameText(gValues.entries[i].templateName, templateName)) return i;
  return -1;
}

int32_t FindSet(const char16_t* templateName, const char16_t* partName) {
  for (int32_t i = 0; i < gSets.count; ++i)
    if (SameText(gSets.entries[i].templateName, templateName) && SameText(gSets.entries[i].partName, partName))
      return i;
  return -1;
}

void WriteSet(const TEMPLATESETSTR* r) {
  char16_t section[kSection];
  PartSection(section, r->templateName, r->partName);
  gxWriteCfgInt(section, u"Set", 1);
  gxWriteCfgString(section, u"Motiflex", r->design);
  gxWriteCfgString(section, u"Background", r->background);
  gxWriteCfgInt(section, u"NoBackground", r->noBackground);
  gxWriteCfgInt(section, u"FillDlgType", r->fillDialogType);
  gxWriteCfgInt(section, u"UseMotiflex", r->useDesign);
  gxWriteCfgInt(section, u"Layout", r->layout);
}

}  // namespace

// A name of up to ten non-space characters is its own key. A longer one keeps those ten and adds
// five digits, so out needs 16 characters: "LetterheadAB" folds A (0x41) and B (0x42) to 0x452 and
// gives "Letterhead00452".
void mfTemplateNameKey(const char16_t* name, char16_t* out) {
  out[0] = 0;
  if (!name) return;
  int32_t copied = 0, i = 0;
  for (; name[i] && copied < 10; ++i)
    if (name[i] != u' ') out[copied++] = name[i];
  out[copied] = 0;
  if (!name[i]) return;
  // What is left (spaces included) folds into five hexadecimal digits.
  uint32_t fold = 0;
  // Each step shifts by four bits and 20 bits are kept, so only the last five non-space characters
  // count. Names that agree in those and in the first ten share a key.
  for (; name[i]; ++i)
    if (name[i] != u' ') fold = (fold << 4) | name[i];
  char digits[8];
  std::snprintf(digits, sizeof digits, "%5.5X", static_cast<unsigned>(fold & 0xFFFFF));
  for (int32_t k = 0; k < 5; ++k) out[copied + k] = static_cast<char16_t>(digits[k]);
  out[copied + 5] = 0;
}

// The caller frees the result with vmFree. Null means the type takes no quick-start default or
// memory ran out; a missing or overlong type name gives the bare head.
char16_t* mfQuickStartKey(LAYOUTSETSTR* set, int32_t block, int32_t layout) {
  const GXCHAR* type = stkBlockTypeName(set, block, layout);
  if (type && SameText(type, u"NOMOTIFLEX")) return nullptr;
  GXCHAR base[MF_NAME_CHARS] = {};
  if (type && gxStrLen(type) < MF_NAME_CHARS) stkTypeBaseName(base, type, 0);
  static const char16_t kHead[] = u"QuickStart\\DefaultStock\\";
  // The array size of kHead already counts the terminator, so head and base fit exactly.
  const int32_t size = static_cast<int32_t>(sizeof kHead / 2) + gxStrLen(base);
  auto* out = static_cast<char16_t*>(vmAlloc(static_cast<uint32_t>(size) * 2, 0));
  if (!out) return nullptr;
  Copy(out, kHead, size);
  Append(out, size, base);
  return out;
}

// The block's own reference wins; the quick-start default of its type is asked only when that is
// empty. Note that mfQuickStartKey takes block before layout, mfBlock the reverse.
int32_t mfBlockStockRef(LAYOUTSETSTR* set, int32_t layout, int32_t block, char16_t* out, int32_t size) {
  if (!out || size <= 0) return 0;
  out[0] = 0;
  if (const BLOCKSTR* b = mfBlock(set, layout, block); b && b->stockRef[0]) {
    Copy(out, b->stockRef, size);
  } else if (char16_t* section = mfQuickStartKey(set, block, layout)) {
    gxGetCfgString(section, u"ID", u"", out, size);
    vmFree(section);
  }
  return out[0] ? 1 : 0;
}

int32_t mfTemplateSettingsStore(const TEMPLATEVALSTR* record, int32_t persist) {
  const int32_t at = FindValue(record->templateName);
  if (at >= 0 && !persist) {
    gValues.entries[at] = *record;
    return 1;
  }
  if (at >= 0) gValues.Remove(at);
  if (persist) {
    char16_t section[kSection];
    TemplateSection(section, record->templateName);
    gxWriteCfgString(section, u"Template", record->value);
  } else {
    gValues.Add(*record);
  }
  return 1;
}

// The two names in the record are the input. When nothing is stored the result is 0, but the other
// fields still receive their defaults.
int32_t mfReadTemplateSettings(TEMPLATESETSTR* record, int32_t resetChoices) {
  const int32_t at = FindSet(record->templateName, record->partName);
  bool found = at >= 0;
  if (found) {
    *record = gSets.entries[at];
  } else {
    char16_t section[kSection];
    PartSection(section, record->templateName, record->partName);
    // WriteSet puts "Set" into each section it writes, which tells stored settings from a section
    // that was never written.
    found = gxGetCfgInt(section, u"Set", 0) != 0;
    record->design[0] = record->background[0] = 0;
    if (found) {
      gxGetCfgString(section, u"Motiflex", u"", record->design, MF_TEMPLATE_TEXT);
      gxGetCfgString(section, u"Background", u"", record->background, MF_NAME_CHARS);
    }
    record->noBackground = found ? gxGetCfgInt(section, u"NoBackground", 1) : 1;
    record->useDesign = found ? gxGetCfgInt(section, u"UseMotiflex", 1) : 1;
    record->fillDialogType = found ? gxGetCfgInt(section, u"FillDlgType", -1) : -1;
    record->layout = found ? gxGetCfgInt(section, u"Layout", -1) : -1;
  }
  if (!found) return 0;
  // Changes the caller's copy alone; a cached entry keeps its choices.
  if (resetChoices) {
    record->useDesign = 1;
    record->fillDialogType = -1;
    record->layout = -1;
  }
  return 1;
}

int32_t mfTemplateSettingsCache(const TEMPLATESETSTR* record, int32_t persist, int32_t skip) {
  if (skip) return 0;
  const int32_t at = FindSet(record->templateName, record->partName);
  if (at >= 0 && !persist) {
    gSets.entries[at] = *record;
    return 1;
  }
  if (at >= 0) gSets.Remove(at);
  if (persist)
    WriteSet(record);
  else
    gSets.Add(*record);
  return 1;
}

int32_t mfFreeTemplateSettings() {
  gValues.Free();
  gSets.Free();
  return 0;
}
