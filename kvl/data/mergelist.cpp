// The document's merge field list, read from its merge source: what merge
// fields show on screen and the names the dialogs offer.
#include <string>

#include "data/datares.h"
#include "data/merge.h"
#include "data/mergefields.h"
#include "data/mergeselect.h"
#include "doc/document.h"
#include "doc/services.h"
#include "doc/textservices.h"
#include "gxmemman/strings.h"
#include "gxwin/gxwin.h"

namespace {

// Builds a document's two parallel field lists, the display entries in fieldNames and the names in
// fieldTitles, which share fieldCount. mrgLoadPreviewRecord opens the source, runs mrgEnumFields
// once for each list with mrgAddFieldText as the callback, stores the pair and reformats the text.
// Where the source yields no usable pair, the list in the program's string resources takes its
// place. mrgGetFieldNames follows the same path but hands a single list of names to its caller.
constexpr uint32_t kFieldNumberString = 2247;
constexpr uint32_t kDefaultFieldNames = 2017;


// The texts gathered from one or more enumerated records; a field the
// driver gives no text for is named "FIELD <n>".
struct Gathered {
  GXSTR* list = nullptr;
  int32_t count = 0;
  bool failed = false;
};

// The context is a Gathered. Field numbers count from 0, so field 0 without a text becomes "FIELD
// 1". When the list cannot grow, failed is set so that the caller discards what was gathered so
// far.
int32_t mrgAddFieldText(void* context, int32_t field, GXCSTR text) {
  auto* g = static_cast<Gathered*>(context);
  // Declared outside the branch because text points into it until the string has been added.
  std::u16string made;
  if (!text) {
    char16_t format[64] = {};
    if (gxLoadString(dataResourceModule(), kFieldNumberString, format, 64) <= 0)
      std::u16string(u"FIELD %d").copy(format, 63);
    made = format;
    const size_t mark = made.find(u"%d");
    // Widened before adding 1, so the largest field number does not overflow.
    const std::string n = std::to_string(int64_t{field} + 1);
    if (mark != std::u16string::npos) made.replace(mark, 2, std::u16string(n.begin(), n.end()));
    text = made.c_str();
  }
  if (!gxAddStringToList(text, nullptr, &g->list, &g->count)) {
    g->failed = true;
    return 0;
  }
  return 1;
}

}  // namespace

// Answers 1 when the lists came from the source, 0 when the default list was asked for instead or
// there is no document.
int32_t mrgLoadPreviewRecord(DOCUMENTSTR* d, VIEWSTR* view) {
  if (!d) return 0;
  MERGESRCSTR* source = mrgOpenDocumentSource(d);
  d->mergeSource = source;
  if (d->previewRecord < 0) d->previewRecord = 0;
  mrgFreeFieldList(d);
  Gathered shown, names;
  if (source) {
    const int32_t records = mrgRecordCount(source);
    // Read only after the source is open, since mrgOpenDocumentSource may clear the flag.
    const int32_t f = (d->flags & MRG_FLAG_FIRST_NAMES) ? 1 : 0;
    // The preview record counts data records, so a leading record of names shifts it by one:
    // preview record 3 is then record 4 of the source. With preview record 0 both passes below ask
    // for the same record.
    int64_t k = int64_t{d->previewRecord} + f;
    if (k > records) {
      k = records;
      d->previewRecord = records;
    }
    mrgEnumFields(source, mrgAddFieldText, &shown, static_cast<int32_t>(k));
    mrgEnumFields(source, mrgAddFieldText, &names, f);
  }
  d->mergeSource = nullptr;
  // The two halves must pair up: a list cut short by memory, or halves of
  // different lengths, is not used.
  const bool gathered = !shown.failed && !names.failed && shown.count > 0 && shown.count == names.count;
  if (gathered) {
    d->fieldNames = shown.list;
    d->fieldTitles = names.list;
    d->fieldCount = shown.count;
  } else {
    if (shown.list) gxFreeStringList(shown.list, shown.count);
    if (names.list) gxFreeStringList(names.list, names.count);
    mrgSetDefaultFieldList(d);
  }
  mrgCloseSource(source);
  // At -1 mrgIndexedFieldValue refills each merge field it meets from the new list and stamps it
  // with record 0. Setting 0 afterwards matches that stamp, so later layouts reuse the buffers.
  d->mergeRecord = -1;
  viaText::txtReformatDocument(d, view);
  d->mergeRecord = 0;
  return gathered ? 1 : 0;
}

GXSTR* mrgGetFieldNames(DOCUMENTSTR* d, int32_t* count) {
  if (count) *count = 0;
  if (!d) return nullptr;
  Gathered names;
  if (MERGESRCSTR* source = d->mergeSourceName && d->mergeSourceName[0] ? mrgOpenDocumentSource(d) : nullptr) {
    mrgEnumFields(source, mrgAddFieldText, &names, (d->flags & MRG_FLAG_FIRST_NAMES) ? 1 : 0);
    mrgCloseSource(source);
    if (names.failed || names.count <= 0) {
      if (names.list) gxFreeStringList(names.list, names.count);
      // Clears failed as well, otherwise the loop over the default list would not run.
      names = Gathered{};
    }
  }
  if (!names.list) {
    // The default list: its second half holds the names.
    int32_t n = 0;
    GXSTR* both = mrgDefaultFieldList(&n);
    // n is the length of one half: with n = 3 the names are entries 3 to 5, and all 6 must be
    // freed.
    for (int32_t i = 0; both && i < n && !names.failed; ++i)
      names.failed = !gxAddStringToList(both[n + i], nullptr, &names.list, &names.count);
    if (both) gxFreeStringList(both, 2 * n);
    if (names.failed) {
      if (names.list) gxFreeStringList(names.list, names.count);
      return nullptr;
    }
  }
  if (count) *count = names.count;
  return names.list;
}

// Answers 1 only if both lists have the default's length and match it entry by entry.
int32_t mrgHasDefaultFieldList(const DOCUMENTSTR* d) {
  if (!d || d->fieldCount <= 0 || !d->fieldNames || !d->fieldTitles) return 0;
  int32_t n = 0;
  const char16_t* const* names = gxLoadStringArray(dataResourceModule(), kDefaultFieldNames, &n);
  if (!names || n != d->fieldCount) return 0;
  for (int32_t i = 0; i < n; ++i) {
    const GXCSTR name = names[i] ? names[i] : u"";
    if (!d->fieldNames[i] || !d->fieldTitles[i] || gxCompareStrings(d->fieldNames[i], name, FALSE) != 0 ||
        gxCompareStrings(d->fieldTitles[i], name, FALSE) != 0)
      return 0;
  }
  return 1;
}

// One count serves both lists, so they must be of equal length. The zero count left behind is what
// mrgColumnFieldText takes as having no field list.
void mrgFreeFieldList(DOCUMENTSTR* d) {
  if (!d) return;
  if (d->fieldNames) gxFreeStringList(d->fieldNames, d->fieldCount);
  if (d->fieldTitles) gxFreeStringList(d->fieldTitles, d->fieldCount);
  d->fieldNames = d->fieldTitles = nullptr;
  d->fieldCount = 0;
}

// Answers the default names twice over in one list while count gets the length of one half: names
// A and B give A, B, A, B and count 2. The caller frees twice the count.
GXSTR* mrgDefaultFieldList(int32_t* count) {
  if (count) *count = 0;
  int32_t n = 0;
  const char16_t* const* names = gxLoadStringArray(dataResourceModule(), kDefaultFieldNames, &n);
  GXSTR* list = nullptr;
  int32_t made = 0;
  for (int32_t half = 0; names && half < 2; ++half)
    for (int32_t i = 0; i < n; ++i)
      if (!gxAddStringToList(names[i] ? names[i] : u"", nullptr, &list, &made)) {
        if (list) gxFreeStringList(list, made);
        return nullptr;
      }
  if (made != 2 * n || n == 0) {
    if (list) gxFreeStringList(list, made);
    return nullptr;
  }
  if (count) *count = n;
  return list;
}

DOCUMENTSTR* mrgSetDefaultFieldList(DOCUMENTSTR* d) {
  if (!d) return d;
  // The old lists go first, so a failure further down leaves the document with no field list.
  mrgFreeFieldList(d);
  int32_t n = 0;
  GXSTR* both = mrgDefaultFieldList(&n);
  if (!both) return d;
  // The document keeps the halves as two lists.
  GXSTR* shown = nullptr;
  GXSTR* names = nullptr;
  int32_t a = 0, b = 0;
  bool ok = true;
  for (int32_t i = 0; ok && i < n; ++i)
    ok = gxAddStringToList(both[i], nullptr, &shown, &a) && gxAddStringToList(both[n + i], nullptr, &names, &b);
  gxFreeStringList(both, 2 * n);
  // The first add that fails ends the loop, so a may be one ahead of b; each half is freed by its
  // own count.
  if (!ok || a != n || b != n) {
    if (shown) gxFreeStringList(shown, a);
    if (names) gxFreeStringList(names, b);
    return d;
  }
  d->fieldNames = shown;
  d->fieldTitles = names;
  d->fieldCount = n;
  return d;
}
