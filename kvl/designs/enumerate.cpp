// Walks over the adaptive-design type directories of the loaded stock
// files (enumerate.h).
#include "designs/enumerate.h"

#include <iterator>
#include <vector>

#include "gxwin/gxwin.h"
#include "stocks/catalogues.h"
#include "stocks/catsearch.h"
#include "stocks/stocks.h"

namespace {

// A null on either side compares unequal, so two entries that both lack a string do not match each
// other.
bool SameNoCase(const char16_t* a, const char16_t* b) { return a && b && gxCompareStrings(a, b, TRUE) == 0; }

const char16_t* NonEmpty(const char16_t* s) { return s && s[0] ? s : nullptr; }

}  // namespace

// Moves a cursor (file_, entry_, detail_, older_ and the two indexes) over every directory entry
// of the loaded files and calls Visit for each. The Entry accessors read that cursor, so they are
// meant for use inside Visit. A 0 from Visit ends the walk and is passed on; 1 means the walk ran
// to its end or there was no file table.
int32_t cEnumerateMotiflexs::Walk() {
  const STKFILETABLE* t = stkStockFileTable();
  if (!t) return 1;
  for (int32_t i = 0; i < t->count; ++i) {
    LABELSTOCKFILESTR* f = t->entries[i].file;
    if (!f || !f->loaded || !f->typeDir.entries) continue;
    fileIndex_ = i;
    file_ = f;
    for (uint32_t e = 0; e < f->typeDir.head.count; ++e) {
      entryIndex_ = static_cast<int32_t>(e);
      entry_ = &f->typeDir.entries[e];
      // The detail table and the older table run parallel to the
      // directory; a shorter table leaves the missing entries without.
      detail_ = f->typeDetails && e < f->typeDetailsHead.count ? &f->typeDetails[e] : nullptr;
      // The older table counts only in a file without a detail table, so detail_ and older_ are
      // never both set. typeDetailsHead.count bounds whichever table is present.
      older_ = !f->typeDetails && f->typeCompat && e < f->typeDetailsHead.count ? &f->typeCompat[e] : nullptr;
      if (!Visit()) return 0;
    }
  }
  return 1;
}

const char16_t* cEnumerateMotiflexs::EntryName() const { return stkGetDirString(file_, entry_->name); }
const char16_t* cEnumerateMotiflexs::EntryDescription() const {
  return stkGetDirString(file_, entry_->description);
}
uint32_t cEnumerateMotiflexs::EntryFlags() const { return entry_->flags; }

const char16_t* cEnumerateMotiflexs::EntryCompatible() const {
  if (detail_) {
    const char16_t* s = NonEmpty(stkGetTypeString(file_, detail_->compatible));
    if (s) return s;
  }
  if (older_) return stkGetTypeString(file_, *older_);
  return nullptr;
}

const char16_t* cEnumerateMotiflexs::EntryKeys() const {
  return detail_ ? stkGetTypeString(file_, detail_->group) : nullptr;
}

// The walk runs inside the constructor, so the answer is ready once the object exists. At that
// point the call of Visit reaches this class's own version, not one from a class derived from it.
cEnumerateMFGetCompatType::cEnumerateMFGetCompatType(const char16_t* typeName) : wanted_(typeName) {
  if (wanted_) Walk();
}

int32_t cEnumerateMFGetCompatType::Visit() {
  if (!SameNoCase(EntryName(), wanted_)) return 1;
  // The first entry of that name decides, whatever it holds.
  description_ = NonEmpty(EntryDescription());
  keys_ = NonEmpty(EntryKeys());
  compatible_ = NonEmpty(EntryCompatible());
  return 0;
}

cEnumerateMFCollector::~cEnumerateMFCollector() { Clear(); }

void cEnumerateMFCollector::Clear() {
  gxStrListFree(&names_);
  gxStrListFree(&descriptions_);
  gxIntListFree(&marks_);
  names_ = GXSTRLIST{};
  descriptions_ = GXSTRLIST{};
  marks_ = GXINTLIST{};
}

// False means only that a list could not grow; an entry without a name or with a name already
// listed is passed over with true, so the first of several equal names supplies the description.
bool cEnumerateMFCollector::AddCurrent() {
  const char16_t* name = EntryName();
  if (!name || !name[0] || gxStrListGetIdxNoCase(&names_, name) >= 0) return true;
  const char16_t* description = EntryDescription();
  // The descriptions set the order. Names and marks go in at the index returned here, which keeps
  // the three lists parallel.
  const int32_t at = gxStrListAddSorted(&descriptions_, description ? description : u"");
  if (at < 0) return false;
  if (gxStrListAddIndexed(&names_, name, at) < 0 || gxIntListAddIndexed(&marks_, 0, at) < 0) return false;
  return true;
}

// Gathers the entries Visit accepts, then keeps those whose name is the type of some part in the
// current catalogue. The output lists are freed first, so they must hold valid or zeroed lists on
// entry; after a failure they are empty.
int32_t cEnumerateMFCollector::Collect(GXSTRLIST* outNames, GXSTRLIST* outDescriptions) {
  if (outNames) {
    gxStrListFree(outNames);
    *outNames = GXSTRLIST{};
  }
  if (outDescriptions) {
    gxStrListFree(outDescriptions);
    *outDescriptions = GXSTRLIST{};
  }
  Clear();
  failed_ = false;
  Walk();
  // An insertion that failed halfway leaves the lists with different lengths, and an index would
  // no longer mean the same entry in each.
  if (failed_ || names_.count != descriptions_.count || static_cast<uint32_t>(marks_.count) != names_.count) {
    Clear();
    return 0;
  }
  // Mark the designs that a part of a catalogued stock names.
  GXHLIST* tree = nullptr;
  std::vector<GXHLISTITEM*> stack;
  // With no names to mark, the costly loading of every catalogued stock is skipped.
  if (GXHLISTITEM* root = names_.count ? stkCurrentCategory(&tree) : nullptr) stack.push_back(root);
  while (!stack.empty()) {
    GXHLISTITEM* item = stack.back();
    stack.pop_back();
    if (item->firstChild) {
      for (GXHLISTITEM* c = item->firstChild; c; c = c->nextSibling) stack.push_back(c);
      continue;
    }
    const auto* entry = reinterpret_cast<const CATENTRYSTR*>(item->data);
    GXCHAR ref[STK_REF_CHARS] = {};
    if (!entry || !stkFormatEntryRef(entry, ref, STK_REF_CHARS) || !ref[0]) continue;
    LABELSTOCKFILESTR* file = nullptr;
    LABELSTOCKLOCSTR* loc = stkResolveRef(nullptr, &file, ref);
    if (!loc) continue;
    LABELSTOCKSTR stock{};
    const bool loaded = stkLoadStock(nullptr, file, loc, &stock) == 1;
    // Released before the result is looked at, so that a failed load gives the location back too.
    stkReleaseLoc(loc);
    if (!loaded) continue;
    for (int32_t p = 0; p < stock.parts; ++p) {
      const GXCHAR* type = stkPartTypeName(&stock, p);
      if (!type || !type[0]) continue;
      const int32_t at = gxStrListGetIdx(&names_, type);
      if (at >= 0 && at < marks_.count) marks_.values[at] = 1;
    }
    stkFreeStock(&stock);
  }
  // Runs from the end so that a removal shifts only entries already checked: marks 1, 0, 0, 1 lose
  // index 2, then index 1, and the two marked entries remain.
  for (int32_t i = marks_.count - 1; i >= 0; --i) {
    if (marks_.values[i]) continue;
    gxStrListRemove(&names_, i);
    gxStrListRemove(&descriptions_, i);
    gxIntListRemove(&marks_, i);
  }
  // The caller takes the lists over.
  if (outNames) *outNames = names_;
  else gxStrListFree(&names_);
  if (outDescriptions) *outDescriptions = descriptions_;
  else gxStrListFree(&descriptions_);
  // Emptied without freeing: the caller may own the storage now, and the destructor's Clear would
  // otherwise free it a second time.
  names_ = GXSTRLIST{};
  descriptions_ = GXSTRLIST{};
  gxIntListFree(&marks_);
  marks_ = GXINTLIST{};
  return 1;
}

// Looks for key as a whole item of a list separated by semicolons, ignoring case for A to Z only
// and trimming no spaces. Key "ab" in "abc;AB" fails on the first item by length and matches the
// second.
int32_t cEnumerateMFGetQSMF::HasKey(const char16_t* key, const char16_t* list) {
  if (!key || !list) return 0;
  size_t keyLength = 0;
  while (key[keyLength]) ++keyLength;
  for (const char16_t* item = list;;) {
    const char16_t* end = item;
    while (*end && *end != u';') ++end;
    if (static_cast<size_t>(end - item) == keyLength) {
      bool same = true;
      for (size_t i = 0; i < keyLength && same; ++i) {
        char16_t a = item[i], b = key[i];
        if (a >= u'A' && a <= u'Z') a = static_cast<char16_t>(a + 32);
        if (b >= u'A' && b <= u'Z') b = static_cast<char16_t>(b + 32);
        same = a == b;
      }
      if (same) return 1;
    }
    if (!*end) return 0;
    item = end + 1;
  }
}

// Goes on after a failed insertion; Collect reads failed_ once the walk is over.
int32_t cEnumerateMFGetQSMF::Visit() {
  if (!detail_ || (EntryFlags() & STKTYPE_NOT_QUICKSTART)) return 1;
  const char16_t* keys = NonEmpty(EntryKeys());
  if (keys && HasKey(key_, keys) && !AddCurrent()) failed_ = true;
  return 1;
}

int32_t cEnumerateMFGetCompatMF::Visit() {
  if (SameNoCase(EntryCompatible(), compatible_) && !AddCurrent()) failed_ = true;
  return 1;
}

// Tells the tree clone whether to keep an item: 1 for a folder or for a stock with at least one
// part of the wanted type, 0 for a stock that cannot be resolved or loaded.
int32_t mfFilterCompatible(GXHLIST*, GXHLISTITEM* item, intptr_t data) {
  const auto* chooser = reinterpret_cast<const MFCOMPATCHOOSERSTR*>(data);
  if (!item) return 0;
  const auto* entry = reinterpret_cast<const CATENTRYSTR*>(item->data);
  if (!entry) return 1;  // a folder
  if (!chooser || !chooser->wanted[0]) return 0;
  GXCHAR ref[STK_REF_CHARS] = {};
  if (!stkFormatEntryRef(entry, ref, STK_REF_CHARS) || !ref[0]) return 0;
  LABELSTOCKFILESTR* file = nullptr;
  LABELSTOCKLOCSTR* loc = stkResolveRef(nullptr, &file, ref);
  if (!loc) return 0;
  LABELSTOCKSTR stock{};
  const bool loaded = stkLoadStock(nullptr, file, loc, &stock) == 1;
  stkReleaseLoc(loc);
  if (!loaded) return 0;
  int32_t keep = 0;
  for (int32_t p = 0; p < stock.parts && !keep; ++p)
    if (SameNoCase(stkPartTypeName(&stock, p), chooser->wanted)) keep = 1;
  stkFreeStock(&stock);
  return keep;
}

// Filters by chooser->wanted, which must be set beforehand. The old tree goes first, so after a
// failure the chooser holds none.
int32_t mfRebuildCompatTree(MFCOMPATCHOOSERSTR* chooser) {
  if (!chooser) return 0;
  gxFreeHList(chooser->tree);
  chooser->tree = nullptr;
  GXHLIST* catalogue = nullptr;
  GXHLISTITEM* root = stkCurrentCategory(&catalogue);
  if (!catalogue) return 0;
  chooser->tree = gxClonePartialHList(catalogue, root, mfFilterCompatible, reinterpret_cast<intptr_t>(chooser));
  if (!chooser->tree) return 0;
  GXHLISTITEM* top = gxGetHListRoot(chooser->tree);
  // A single top item is shown opened; with several, their state is left alone.
  if (top && !top->nextSibling) top->flags |= GX_HLIST_OPENED;
  return 1;
}

// An index outside the list, such as -1, empties the wanted name, and the filter then rejects
// every stock entry.
int32_t mfSelectCompatEntry(MFCOMPATCHOOSERSTR* chooser, int32_t n) {
  if (!chooser) return 0;
  const bool listed = n >= 0 && static_cast<uint32_t>(n) < chooser->names.count && chooser->names.index;
  gxCopyString(chooser->wanted, listed ? chooser->names.index[n] : u"",
               static_cast<int32_t>(std::size(chooser->wanted)));
  return mfRebuildCompatTree(chooser);
}

int32_t mfFillCompatList(MFCOMPATCHOOSERSTR* chooser) {
  if (!chooser) return 0;
  if (!cEnumerateMFGetCompatMF(chooser->compatible).Collect(&chooser->names, &chooser->descriptions)) {
    mfSelectCompatEntry(chooser, -1);
    return 0;
  }
  // With an empty list, index 0 is out of range too and selects nothing.
  return mfSelectCompatEntry(chooser, 0);
}

// Leaves lists, tree and wanted name empty, so the chooser can be filled again.
void mfFreeCompatChooser(MFCOMPATCHOOSERSTR* chooser) {
  if (!chooser) return;
  gxStrListFree(&chooser->names);
  gxStrListFree(&chooser->descriptions);
  chooser->names = GXSTRLIST{};
  chooser->descriptions = GXSTRLIST{};
  gxFreeHList(chooser->tree);
  chooser->tree = nullptr;
  chooser->wanted[0] = 0;
}
