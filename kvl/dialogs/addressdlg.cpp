// Insert Address Block.
#include "dialogs/addressdlg.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include "text/fieldinsert.h"
#include "data/merge.h"
#include "data/mergecmds.h"
#include "data/mergeselect.h"
#include "doc/document.h"
#include "doc/fieldservices.h"
#include "doc/objects.h"
#include "doc/objtypes.h"
#include "doc/pages.h"
#include "doc/services.h"
#include "doc/textstore.h"
#include "doc/view.h"
#include "gxwin/dlgdraw.h"
#include "gxwin/dlgres.h"
#include "gxwin/gxwin.h"
#include "dialogs/insertfielddlg.h"
#include "dialogs/refusedok.h"
#include "text/textedit.h"

namespace {

// Types a mail-merge address block into the text frames of the current design. dlgAddressBlock
// drives the steps: it takes the document's merge field names, assigns address parts to them from
// the settings cache or else by name patterns, lets the user correct the pairs, stores them and
// fills up to three frames from a template. The steps share one ADDRMAPSTR, whose parts run
// parallel to its names, with -1 for an unmapped field. BeginMapping has to size it before any
// other step indexes it.
constexpr char16_t kSection[] = u"MailMergeMapCache";
constexpr int32_t kNameUnits = 513;   // names in the cache: 512 characters
constexpr int32_t kPatternUnits = 128;  // a pattern set: 127 characters
constexpr uint32_t kPressed = 5;

HINSTANCE Res() { return gxGetAppRes(); }

// Folds ASCII letters only; other characters, such as accented ones, must match exactly in the
// comparisons built on this.
char16_t Up(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; }

bool StartsWith(const std::u16string& name, const std::u16string& prefix) {
  if (name.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (Up(name[i]) != Up(prefix[i])) return false;
  return true;
}

bool EndsWith(const std::u16string& name, const std::u16string& suffix) {
  if (name.size() < suffix.size()) return false;
  const size_t from = name.size() - suffix.size();
  for (size_t i = 0; i < suffix.size(); ++i)
    if (Up(name[from + i]) != Up(suffix[i])) return false;
  return true;
}

// Equal length plus a matching prefix amounts to equality, with the case of ASCII letters ignored.
bool Same(const std::u16string& a, const std::u16string& b) { return a.size() == b.size() && StartsWith(a, b); }

// Builds a settings key: "FieldName%dx%d" with 2 and 0 gives "FieldName2x0". A negative b means
// that the pattern takes one number. The characters are widened one by one, which is enough
// because the keys are plain ASCII.
std::u16string Key(const char* pattern, int32_t a, int32_t b = -1) {
  char buffer[48];
  if (b < 0) std::snprintf(buffer, sizeof buffer, pattern, a);
  else std::snprintf(buffer, sizeof buffer, pattern, a, b);
  return std::u16string(buffer, buffer + std::char_traits<char>::length(buffer));
}

const char16_t* const* List(uint32_t id, int32_t* count) {
  int32_t n = 0;
  const char16_t* const* list = gxLoadStringArray(Res(), id, &n);
  *count = list ? n : 0;
  return list;
}

// Fills the mapping's field list from the document's merge fields.
void BeginMapping(DOCUMENTSTR* d, ADDRMAPSTR* m) {
  // The names stay the document's own and are merely pointed to, so the document's field list must
  // not change while the mapping is in use. A negative count gives an empty parts list.
  m->count = d && d->fieldNames ? d->fieldCount : 0;
  m->names = d ? d->fieldNames : nullptr;
  m->parts.assign(static_cast<size_t>(m->count > 0 ? m->count : 0), -1);
}

// Should two fields carry the same part, as a damaged settings file could bring about, the first
// one counts.
int32_t FieldOfPart(const ADDRMAPSTR* m, int32_t part) {
  for (int32_t i = 0; i < m->count; ++i)
    if (m->parts[i] == part) return i;
  return -1;
}

// Mapping one more pair needs both an unmapped field and a part that no field has taken.
bool AnyFree(const ADDRMAPSTR* m) {
  bool field = false;
  for (int32_t i = 0; i < m->count; ++i) field = field || m->parts[i] < 0;
  if (!field) return false;
  for (int32_t p = 0; p < ADDR_PARTS; ++p)
    if (FieldOfPart(m, p) < 0) return true;
  return false;
}

// The entries point into the strings of texts, so the two must be rebuilt together; the dialog
// list in turn points at entries.
struct MAPDLGSTR {
  ADDRMAPSTR* mapping;
  GXGENDIALOGSTR* items;
  std::vector<std::u16string> texts;
  std::vector<const char16_t*> entries;
  HWND owner;
};

void Refill(MAPDLGSTR* s) {
  s->texts = dlgAddressMapEntries(s->mapping);
  s->entries.clear();
  // The pointers are taken once texts is complete, since growing the vector would move its strings
  // and leave earlier pointers stale.
  for (const auto& t : s->texts) s->entries.push_back(t.c_str());
  GXGENDIALOGSTR* items = s->items;
  items[ADI_LIST].entries = s->entries.empty() ? nullptr : s->entries.data();
  items[ADI_LIST].entryCount = static_cast<int32_t>(s->entries.size());
  items[ADI_LIST].value = 0;
  items[ADI_LIST].flags |= GXDLG_CHANGED;
  auto enable = [](GXGENDIALOGSTR& it, bool on) {
    if (on) it.flags &= ~GXDLG_DISABLED;
    else it.flags |= GXDLG_DISABLED;
    it.flags |= GXDLG_CHANGED;
  };
  enable(items[ADI_MAP], AnyFree(s->mapping));
  enable(items[ADI_UNMAP], !s->entries.empty());
}

// Dialog 2217: one unmapped field and one free part. 1 when a pair was
// chosen and mapped.
int32_t dlgMapOneField(HWND owner, ADDRMAPSTR* m) {
  int32_t partCount = 0;
  const char16_t* const* partNames = List(DLG_LIST_ADDRESS_PARTS, &partCount);
  std::vector<const char16_t*> fields, parts;
  // These lead from a list position back to the field or part number. If fields 0 and 2 of four
  // are mapped, the list offers 1 and 3, and position 1 stands for field 3.
  std::vector<int32_t> fieldIndex, partIndex;
  for (int32_t i = 0; i < m->count; ++i)
    if (m->parts[i] < 0) {
      fields.push_back(m->names[i] ? m->names[i] : u"");
      fieldIndex.push_back(i);
    }
  for (int32_t p = 0; p < ADDR_PARTS && p < partCount; ++p)
    if (FieldOfPart(m, p) < 0) {
      parts.push_back(partNames[p]);
      partIndex.push_back(p);
    }
  if (fields.empty() || parts.empty()) return 0;
  int32_t count = 0;
  GXGENDIALOGSTR* items = gxLoadDialogData(Res(), DLG_ADDRESS_MAP_ONE, &count);
  if (!items || count < 2) {
    gxFreeDialogData(items, count);
    return 0;
  }
  items[0].entries = fields.data();
  items[0].entryCount = static_cast<int32_t>(fields.size());
  items[0].value = 0;
  items[1].entries = parts.data();
  items[1].entryCount = static_cast<int32_t>(parts.size());
  items[1].value = 0;
  int32_t mapped = 0;
  if (gxGenDialogBox(Res(), DLG_ADDRESS_MAP_ONE, owner, nullptr, items, count, 0)) {
    const int64_t f = items[0].value, p = items[1].value;
    // A position outside the lists maps nothing and the result stays 0, so the caller does not
    // refill its list.
    if (f >= 0 && f < static_cast<int64_t>(fields.size()) && p >= 0 && p < static_cast<int64_t>(parts.size())) {
      m->parts[fieldIndex[f]] = partIndex[p];
      mapped = 1;
    }
  }
  gxFreeDialogData(items, count);
  return mapped;
}

// OK and Cancel are answered before lParam is read as the state record. For the other controls it
// must be the MAPDLGSTR passed to gxGenDialogBox.
LRESULT MapProc(HWND dialog, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_COMMAND) return 0;
  const int32_t control = LOWORD(wParam);
  if (control == IDOK || control == IDCANCEL) return 1;
  auto* s = reinterpret_cast<MAPDLGSTR*>(lParam);
  if (!s || HIWORD(wParam) != kPressed) return 0;
  if (control == ADDR_CTL_MAP) {
    if (!(s->items[ADI_MAP].flags & GXDLG_DISABLED) && dlgMapOneField(dialog, s->mapping)) Refill(s);
  } else if (control == ADDR_CTL_UNMAP) {
    // The mapped field at the list's chosen position goes.
    const int64_t chosen = s->items[ADI_LIST].value;
    // Counts mapped fields in field order, the order in which dlgAddressMapEntries lists them.
    // With parts -1, 3, -1, 5 and position 1 chosen, field 1 is counted as 0 and field 3 as 1, so
    // field 3 is unmapped.
    int64_t k = 0;
    for (int32_t i = 0; i < s->mapping->count; ++i) {
      if (s->mapping->parts[i] < 0) continue;
      if (k++ == chosen) {
        s->mapping->parts[i] = -1;
        break;
      }
    }
    Refill(s);
  }
  return 0;
}

// Selects a frame's whole text for editing, so that the block replaces it.
bool EnterFrame(VIEWSTR* view, OBJECTSTR* frame) {
  auto* f = static_cast<TEXTFRAMESTR*>(frame);
  TEXTSTORESTR* store = f->store;
  if (!store || !store->first) return false;
  // Modes 1 to 4 are kept; any other value becomes 1 before the text is selected.
  const int8_t mode = view->toolMode;
  if (mode == 5 || mode == 10 || mode == 16 || mode == 17 || mode == 18 || mode == 21 || mode < 1 || mode > 4)
    view->toolMode = 1;
  view->currentObject = frame;
  view->editStore = store;
  PARAGRAPHSTR* last = store->first;
  while (last->next) last = last->next;
  TEXTPOSSTR anchor{}, caret{};
  anchor.paragraph = store->first;
  // The selection runs from the start of the first paragraph to the end of the last. Both
  // positions are located before they are handed to txtSetSelection.
  anchor.offset = 0;
  caret.paragraph = last;
  caret.offset = last->length;
  txtPosLocateFromOffset(&anchor);
  txtPosLocateFromOffset(&caret);
  txtSetSelection(store, view, &caret, &anchor, 1);
  return true;
}

}  // namespace

// Alternatives are separated by bars and tried from left to right. With "ZIP|POST*CODE" the name
// "Postcode" fails the first and fits the second, having both the prefix and the suffix. Without
// exact, an alternative lacking a star needs to match just the start, so "ZIP" also takes "Zip
// Code".
int32_t dlgMatchFieldPattern(const char16_t* name, const char16_t* patterns, int32_t exact) {
  if (!name || !patterns) return 0;
  const std::u16string n = name;
  std::u16string set;
  for (int32_t i = 0; patterns[i] && i < kPatternUnits - 1; ++i) set += patterns[i];
  size_t at = 0;
  while (at <= set.size()) {
    size_t bar = set.find(u'|', at);
    if (bar == std::u16string::npos) bar = set.size();
    const std::u16string alt = set.substr(at, bar - at);
    if (alt.empty()) break;  // an empty alternative ends the set
    // Only the first star is a wildcard; a later one is an ordinary character of the suffix.
    // Prefix and suffix are tested separately and may overlap, so "AB*B" accepts "AB".
    const size_t star = alt.find(u'*');
    if (star != std::u16string::npos) {
      const std::u16string prefix = alt.substr(0, star), suffix = alt.substr(star + 1);
      if (StartsWith(n, prefix) && (suffix.empty() || EndsWith(n, suffix))) return 1;
    } else if (exact ? Same(n, alt) : StartsWith(n, alt)) {
      return 1;
    }
    at = bar + 1;
  }
  return 0;
}

int32_t dlgAutoMapAddressFields(DOCUMENTSTR*, ADDRMAPSTR* m) {
  int32_t sets = 0;
  const char16_t* const* patterns = List(DLG_LIST_ADDRESS_PATTERNS, &sets);
  if (!patterns) return 0;
  m->parts.assign(static_cast<size_t>(m->count), -1);
  // Exact names go first, so that a looser match cannot take their part. With the pattern "City"
  // and the fields "City Code" and "City", the first pass gives the part to "City"; a single loose
  // pass would have given it to "City Code".
  for (int32_t pass = 0; pass < 2; ++pass)
    for (int32_t i = 0; i < m->count; ++i) {
      if (m->parts[i] >= 0 || !m->names[i]) continue;
      for (int32_t p = 0; p < ADDR_PARTS && p < sets; ++p) {
        // A part goes to one field at most, so a second field that fits the same pattern moves on
        // to the later parts.
        if (FieldOfPart(m, p) >= 0) continue;
        if (dlgMatchFieldPattern(m->names[i], patterns[p], pass == 0 ? 1 : 0)) {
          m->parts[i] = p;
          break;
        }
      }
    }
  return 1;
}

// Finds the entry with the same field names in the same order, ignoring ASCII case, and returns
// its number. Without one it returns -1, or the number of a new entry when add is set and there
// are fields.
int32_t dlgFindMapCache(ADDRMAPSTR* m, int32_t add) {
  // The entry count comes from the settings file, which may be damaged:
  // the scan ends at the first entry that is not there (entries are
  // numbered from 0 and never removed), and a new entry takes its number.
  constexpr int32_t kAbsent = INT32_MIN;
  const int32_t caches = gxGetCfgInt(kSection, u"nCaches", 0);
  int32_t present = 0;  // entries found so far
  for (int32_t n = 0; n < caches; ++n) {
    const int32_t fields = gxGetCfgInt(kSection, Key("nFields%d", n).c_str(), kAbsent);
    if (fields == kAbsent) break;
    present = n + 1;
    if (fields == 0 || fields != m->count) continue;
    bool same = true;
    for (int32_t j = 0; j < m->count && same; ++j) {
      char16_t name[kNameUnits] = {};
      gxGetCfgString(kSection, Key("FieldName%dx%d", n, j).c_str(), u"", name, kNameUnits);
      same = Same(name, m->names[j] ? m->names[j] : u"");
    }
    if (same) return n;
  }
  if (!add || m->count <= 0) return -1;
  // If the count says 5 but entry 2 is not there, the scan stops with present at 2; the new entry
  // becomes number 2 and the count is written as 3.
  const int32_t n = present;
  gxWriteCfgInt(kSection, Key("nFields%d", n).c_str(), m->count);
  for (int32_t j = 0; j < m->count; ++j)
    gxWriteCfgString(kSection, Key("FieldName%dx%d", n, j).c_str(), m->names[j] ? m->names[j] : u"");
  gxWriteCfgInt(kSection, u"nCaches", n + 1);
  return n;
}

int32_t dlgReadMapCache(DOCUMENTSTR*, ADDRMAPSTR* m) {
  const int32_t n = dlgFindMapCache(m, 0);
  if (n < 0) return 0;
  for (int32_t j = 0; j < m->count; ++j) {
    const int32_t part = gxGetCfgInt(kSection, Key("FieldMap%dx%d", n, j).c_str(), 0);
    // A stored number outside the range of parts turns into -1, so that later code can use any
    // part of 0 or more as a list index.
    m->parts[j] = part >= 0 && part < ADDR_PARTS ? part : -1;
  }
  return 1;
}

int32_t dlgWriteMapCache(DOCUMENTSTR*, ADDRMAPSTR* m) {
  // Field names seen before have their stored parts overwritten; new ones get an entry first. The
  // result is 1 either way.
  const int32_t n = dlgFindMapCache(m, 1);
  if (n < 0) return 1;
  for (int32_t j = 0; j < m->count; ++j) gxWriteCfgInt(kSection, Key("FieldMap%dx%d", n, j).c_str(), m->parts[j]);
  return 1;
}

// Gives one line for each mapped field, in field order. MapProc depends on that order to find the
// field behind a list position, so sorting or filtering here would unmap the wrong one.
std::vector<std::u16string> dlgAddressMapEntries(const ADDRMAPSTR* m) {
  int32_t partCount = 0;
  const char16_t* const* parts = List(DLG_LIST_ADDRESS_PARTS, &partCount);
  std::vector<std::u16string> out;
  for (int32_t i = 0; i < m->count; ++i) {
    const int32_t p = m->parts[i];
    if (p < 0) continue;
    out.push_back(std::u16string(m->names[i] ? m->names[i] : u"") + u" -> " +
                  (parts && p < partCount ? parts[p] : u""));
  }
  return out;
}

int32_t dlgAddressMapDialog(VIEWSTR*, HWND owner, ADDRMAPSTR* m) {
  int32_t count = 0;
  GXGENDIALOGSTR* items = gxLoadDialogData(Res(), DLG_ADDRESS_MAP, &count);
  if (!items || count < ADI_COUNT) {
    gxFreeDialogData(items, count);
    return 0;
  }
  MAPDLGSTR s{m, items, {}, {}, owner};
  Refill(&s);
  int32_t ok = 0;
  // OK counts only while some field is mapped (the button is off otherwise).
  DLGVALUESSTR refused;
  bool wasRefused = false;
  while (gxGenDialogBox(Res(), DLG_ADDRESS_MAP, owner, MapProc, items, count, reinterpret_cast<intptr_t>(&s))) {
    if (!s.entries.empty()) {
      ok = 1;
      break;
    }
    // A second OK with the same values as the refused one ends the loop with 0, so a dialog that
    // keeps answering OK without any change cannot be reopened forever.
    if (wasRefused && dlgItemValues(items, count) == refused) break;
    refused = dlgItemValues(items, count);
    wasRefused = true;
  }
  gxFreeDialogData(items, count);
  return ok;
}

// With a null view or document nothing is inserted and the result just tells whether the part is
// mapped. dlgFillAddressFrames uses this as a test before it types anything for the part.
int32_t dlgInsertAddressPart(VIEWSTR* view, DOCUMENTSTR* d, int32_t part, ADDRMAPSTR* m) {
  const int32_t field = FieldOfPart(m, part);
  if (field < 0) return 0;
  if (!view || !d) return 1;
  dlgInsertColumnField(view, d, field);
  return 1;
}

int32_t dlgFillAddressFrames(VIEWSTR* view, ADDRMAPSTR* m, OBJECTSTR* const frames[3]) {
  int32_t count = 0;
  const char16_t* const* templ = List(DLG_LIST_ADDRESS_TEMPLATE, &count);
  if (!templ || count < 1 || !view) return 0;
  const std::u16string text = templ[0];
  DOCUMENTSTR* d = view->document;
  for (int32_t f = 0; f < 3; ++f) {
    if (!frames[f] || !EnterFrame(view, frames[f])) continue;
    TEXTSTORESTR* store = view->editStore;
    int32_t line = 0;          // lines with output so far
    bool pending = false;      // a line break waits for the next field
    bool blankAfterField = false, fieldSeen = false, output = false;
    auto receives = [&](int32_t l) { return f == 0 || (f == 1 ? l == 0 : l > 0); };
    // One step past the end acts as a final newline that closes the last line; the size test below
    // keeps it from asking for a break.
    for (size_t i = 0; i <= text.size(); ++i) {
      const char16_t c = i < text.size() ? text[i] : u'\n';
      if (c == u'\n') {
        // A line without output asks for no break, so lines whose parts are all unmapped leave no
        // gap. In "1\n3\n4" with part 3 unmapped, the break after part 1 stays pending and a
        // single one is typed before part 4.
        if (output && i < text.size()) pending = true;
        blankAfterField = fieldSeen = output = false;
        continue;
      }
      if (c >= u'0' && c <= u'9') {
        int32_t part = c - u'0';
        // Takes a second digit along, so "12" is part 12 and not part 1 followed by part 2.
        if (i + 1 < text.size() && text[i + 1] >= u'0' && text[i + 1] <= u'9') part = part * 10 + (text[++i] - u'0');
        // A skipped part leaves a waiting blank in place: "1 2 3" without part 2 puts one space
        // between parts 1 and 3.
        if (!dlgInsertAddressPart(nullptr, d, part, m)) continue;
        if (pending) {
          // The break ends the line before: the name frame's first line
          // ends in it, the frame of the later lines starts without one.
          if (receives(line)) txtTypeChar(store, view, TC_LINEBREAK);
          pending = false;
          ++line;
        }
        if (receives(line)) {
          if (blankAfterField) txtTypeChar(store, view, u' ');
          dlgInsertAddressPart(view, d, part, m);
        }
        // Set even when this frame does not receive the line, so that the line count runs alike in
        // all three frames.
        fieldSeen = true;
        output = true;
        continue;
      }
      if (c == u' ') {
        if (fieldSeen) blankAfterField = true;
        continue;
      }
      if (receives(line)) txtTypeChar(store, view, c);
      output = true;
    }
  }
  return 1;
}

int32_t dlgAddressBlock(VIEWSTR* view, HWND owner) {
  DOCUMENTSTR* d = view ? view->document : nullptr;
  if (!d) return 0;
  if (!d->mergeSourceName || !d->mergeSourceName[0]) {
    char16_t buffer[261] = {};
    if (!mrgAttachMergeFileDialog(d, view, owner, buffer)) return 0;
  }
  ADDRMAPSTR m{};
  BeginMapping(d, &m);
  if (m.count <= 0) return 0;
  // Pairs kept for the same field names come before the patterns, so the user's earlier choices
  // are offered again.
  if (!dlgReadMapCache(d, &m) && !dlgAutoMapAddressFields(d, &m)) return 0;
  if (!dlgAddressMapDialog(view, owner, &m)) return 0;
  // Stored as soon as the user agrees, so the pairs are kept even if no frame is found below.
  dlgWriteMapCache(d, &m);
  // The address frames of the current design side by their role (4, 8,
  // 12); without any, a new frame takes the first role.
  OBJECTSTR* frames[3] = {};
  if (!dlgFieldHooks.findDesignTextFrames ||
      !dlgFieldHooks.findDesignTextFrames(view, &frames[0], &frames[1], &frames[2]))
    return 0;
  gxClearUndo(nullptr);
  dlgFillAddressFrames(view, &m, frames);
  d->modified = 1;
  // The design's address barcode: the command succeeds once it exists.
  if (!dlgFieldHooks.addressBlockObject || !dlgFieldHooks.addressBlockObject(view)) return 0;
  return 1;
}
