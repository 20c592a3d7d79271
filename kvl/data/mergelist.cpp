// The document's merge field list, read from its merge source: what merge
// fields show on screen and the names the dialogs offer.
#include <string>

#include "data/datares.h"
#include "data/merge.h"
#include "data/mergefields.h"
#include "data/mergeselect.h"
#include "doc/document.h"
#include "doc/services.h"
#include "gxmemman/strings.h"
#include "gxwin/gxwin.h"

namespace {

constexpr uint32_t kFieldNumberString = 2247;

// The texts gathered from one or more enumerated records; a field the
// driver gives no text for is named "FIELD <n>".
struct Gathered {
  GXSTR* list = nullptr;
  int32_t count = 0;
  bool failed = false;
};

int32_t AddFieldText(void* context, int32_t field, GXCSTR text) {
  auto* g = static_cast<Gathered*>(context);
  std::u16string made;
  if (!text) {
    char16_t format[64] = {};
    if (gxLoadString(dataResourceModule(), kFieldNumberString, format, 64) <= 0)
      std::u16string(u"FIELD %d").copy(format, 63);
    made = format;
    const size_t mark = made.find(u"%d");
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

int32_t mrgLoadPreviewRecord(DOCUMENTSTR* d, VIEWSTR* view) {
  if (!d) return 0;
  MERGESRCSTR* source = mrgOpenDocumentSource(d);
  d->mergeSource = source;
  if (d->previewRecord < 0) d->previewRecord = 0;
  if (d->fieldNames) gxFreeStringList(d->fieldNames, d->fieldCount);
  if (d->fieldTitles) gxFreeStringList(d->fieldTitles, d->fieldCount);
  d->fieldNames = d->fieldTitles = nullptr;
  d->fieldCount = 0;
  Gathered shown, names;
  if (source) {
    const int32_t records = mrgRecordCount(source);
    const int32_t f = (d->flags & MRG_FLAG_FIRST_NAMES) ? 1 : 0;
    int64_t k = int64_t{d->previewRecord} + f;
    if (k > records) {
      k = records;
      d->previewRecord = records;
    }
    mrgEnumFields(source, AddFieldText, &shown, static_cast<int32_t>(k));
    mrgEnumFields(source, AddFieldText, &names, f);
  }
  d->mergeSource = nullptr;
  // The two halves must pair up: a list cut short by memory, or halves of
  // different lengths, is not used.
  if (!shown.failed && !names.failed && shown.count > 0 && shown.count == names.count) {
    d->fieldNames = shown.list;
    d->fieldTitles = names.list;
    d->fieldCount = shown.count;
  } else {
    if (shown.list) gxFreeStringList(shown.list, shown.count);
    if (names.list) gxFreeStringList(names.list, names.count);
  }
  mrgCloseSource(source);
  d->mergeRecord = -1;
  txtReformatDocument(d, view);
  d->mergeRecord = 0;
  return d->fieldCount > 0 ? 1 : 0;
}
