// A merge field put in at the caret by name or by the user's choice in the
// field chooser, and the column field as wide as the merge source shows it.
#include <cstdint>

#include "data/fieldcodes.h"
#include "text/fieldinsert.h"
#include "data/merge.h"
#include "data/mergecmds.h"
#include "data/mergeselect.h"
#include "doc/document.h"
#include "doc/fieldservices.h"
#include "doc/services.h"
#include "doc/view.h"
#include "gxmemman/strings.h"

namespace {

constexpr int32_t kTextUndoInsertField = 51;
constexpr int32_t kMinMergeWidth = 24, kNoSourceWidth = 80;
// The chooser shows only its merge-field page (page 1).
constexpr int32_t kMergePageMask = 1 << 1;
constexpr int32_t kCodeUnits = 261;

// The column of a field name among the document's field names (without
// case), or -1.
int32_t ColumnOfName(const DOCUMENTSTR* d, const char16_t* name) {
  if (!name || !name[0] || d->fieldCount <= 0) return -1;
  for (char16_t** list : {d->fieldTitles, d->fieldNames}) {
    if (!list) continue;
    const int32_t i = gxFindStringInList(name, list, d->fieldCount, FALSE);
    if (i >= 0 && i < d->fieldCount) return i;
  }
  return -1;
}

// The column a merge field code names: "#n" (optionally "=name") gives n,
// a plain name is looked up. -1 for any other code.
int32_t ColumnOfCode(DOCUMENTSTR* d, const char16_t* code) {
  MRGCODEREPORT report{};
  mrgFormatFieldText(d, nullptr, code, nullptr, &report, 1, 1);
  if (report.kind != MRG_CODE_MERGE) return -1;
  const char16_t* p = report.parameter;
  if (*p != u'#') return ColumnOfName(d, p);
  int32_t column = 0, digits = 0;
  for (++p; *p >= u'0' && *p <= u'9' && digits < 6; ++p, ++digits) column = column * 10 + (*p - u'0');
  if (!digits || (*p && *p != u'=')) return -1;
  return column;
}

}  // namespace

int32_t mrgInsertColumnField(DOCUMENTSTR* document, VIEWSTR* view, int32_t column) {
  if (!view || !document) return 0;
  int32_t width = kNoSourceWidth;
  if (MERGESRCSTR* source = mrgOpenDocumentSource(document)) {
    width = mrgFieldWidth(source, mrgFieldByIndex(column));
    if (width < kMinMergeWidth) width = kMinMergeWidth;
    mrgCloseSource(source);
  }
  return mrgInsertIndexedField(view, column, width, 1, 0, 0);
}

int32_t mrgInsertMergeField(VIEWSTR* view, const char16_t* name) {
  if (!view || !view->document || !view->editStore) return 0;
  DOCUMENTSTR* d = view->document;
  int32_t column = -1;
  if (name) {
    column = ColumnOfName(d, name);
  } else {
    // Nobody to ask without the dialogs: nothing is inserted.
    if (!dlgFieldHooks.chooseFieldCode) return 0;
    char16_t code[kCodeUnits] = {};
    if (!dlgFieldHooks.chooseFieldCode(view->window, d, kMergePageMask, code, kCodeUnits)) return 0;
    column = ColumnOfCode(d, code);
  }
  if (column < 0) return 0;
  UNDOSTR* record = docBeginTextUndo(view->editStore, view, kTextUndoInsertField);
  if (!record) return 0;
  const int32_t done = mrgInsertColumnField(d, view, column);
  docUndoNoteCaret(view->editStore, view, record);
  return done;
}
