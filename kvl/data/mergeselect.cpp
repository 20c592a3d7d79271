// Select Merge Records: reading the rows, the check-box rules and storing
// the choice in the document.
#include "data/mergeselect.h"

#include <cstdlib>
#include <cstring>

#include "data/datares.h"
#include "data/mergefields.h"
#include "doc/document.h"
#include "doc/view.h"
#include "gxmemman/pool.h"
#include "gxmemman/strings.h"
#include "gxwin/gxwin.h"

namespace {

// Holds the user's choice of merge records as a mode and a list of record indexes: mode 1 lists
// the records to use, mode 0 the records to leave out. mrgSelectBegin loads the stored choice and
// the cell texts, and the dialog then edits one tick per row. mrgSelectCollect turns the ticks
// back into a list, and mrgSelectStore puts that into the document. A row's record index is its
// row number plus names, which is 1 when the first record holds field names. mrgSelectEnd releases
// the working state, also after a failed start.
bool InList(const MRGSELECTSTR* s, int32_t index) {
  for (int32_t i = 0; i < s->listCount; ++i)
    if (s->list[i] == index) return true;
  return false;
}

// Adds an index to the chosen list unless it is there already.
bool AddToList(MRGSELECTSTR* s, int32_t index) {
  if (InList(s, index)) return true;
  // The result is checked before s->list is replaced, so a failure leaves list and listCount as
  // they were.
  auto* grown = static_cast<int32_t*>(vmRealloc(s->list, uint32_t(s->listCount + 1) * sizeof(int32_t), 0));
  if (!grown) return false;
  s->list = grown;
  s->list[s->listCount++] = index;
  return true;
}

void ClearList(MRGSELECTSTR* s) {
  vmFree(s->list);
  s->list = nullptr;
  s->listCount = 0;
}

// A null text becomes an empty string of its own, so headings and first cells are freed like the
// others.
GXSTR CopyText(GXCSTR text) { return gxCloneString(nullptr, text ? text : u""); }

}  // namespace

// Answers null when the document names no source or the source is marked missing. Opening can
// clear MRG_FLAG_FIRST_NAMES in the document, so callers test that flag afterwards.
MERGESRCSTR* mrgOpenDocumentSource(DOCUMENTSTR* d) {
  if (!d || !d->mergeSourceName || !d->mergeSourceName[0] || d->sourceMissing) return nullptr;
  MERGESRCSTR* source = mrgOpenSource(nullptr, d->mergeSourceName, d->mergeDriver);
  // Only a delimited text can begin with a record of field names: a dBASE
  // table or an ODBC result names its fields itself, and its first record
  // is data, whatever the document was told.
  if (source && source->driver != MRG_DRIVER_TEXT && source->driver != MRG_DRIVER_TEXT_TAB &&
      source->driver != MRG_DRIVER_TEXT_NAMES && source->driver != MRG_DRIVER_TEXT_TAB_NAMES)
    d->flags = static_cast<uint16_t>(d->flags & ~MRG_FLAG_FIRST_NAMES);
  return source;
}

// Answers 0 as soon as something cannot be had, with the state partly built; mrgSelectEnd must
// follow either way.
int32_t mrgSelectBegin(MRGSELECTSTR* s, DOCUMENTSTR* d, MERGESRCSTR* source) {
  *s = MRGSELECTSTR{};
  s->document = d;
  s->source = source;
  s->names = d && (d->flags & MRG_FLAG_FIRST_NAMES) ? 1 : 0;
  s->mode = d && d->selectOnlyListed ? 1 : 0;
  for (int32_t i = 0; d && d->selectionList && i < d->selectionCount; ++i)
    if (!AddToList(s, d->selectionList[i])) return 0;
  if (!source) return 0;
  // Column 0 has no field behind it and stays blank, so column c shows field c - 1.
  s->columns = source->fieldCount + 1;
  s->headings = static_cast<GXSTR*>(vmAlloc(uint32_t(s->columns) * sizeof(GXSTR), 0));
  if (!s->headings) return 0;
  for (int32_t c = 0; c < s->columns; ++c) {
    const bool named = c > 0 && d && d->fieldTitles && c - 1 < d->fieldCount;
    s->headings[c] = CopyText(named ? d->fieldTitles[c - 1] : nullptr);
    if (!s->headings[c]) return 0;
  }
  // Every record once, in order; the header record is stepped over.
  int32_t ok = mrgFirstRecord(source, MRG_SELECT_ALL);
  int32_t rows = mrgRecordCount(source);
  // The record count includes the record of names: 11 records give 10 rows.
  if (s->names && ok) {
    ok = mrgNextRecord(source);
    --rows;
  }
  if (rows > MRG_SELECT_MAX_ROWS) rows = MRG_SELECT_MAX_ROWS;
  if (rows < 0) rows = 0;
  s->rows = static_cast<GXSTR**>(vmAlloc(uint32_t(rows > 0 ? rows : 1) * sizeof(GXSTR*), 0));
  s->ticked = static_cast<uint8_t*>(vmAlloc(uint32_t(rows > 0 ? rows : 1), 0));
  if (!s->rows || !s->ticked) return 0;
  // Ends at the row limit or when the source has no next record, whichever comes first; rowCount
  // is the number of rows really read.
  for (int32_t r = 0; r < rows && ok; ++r) {
    GXSTR* cells = static_cast<GXSTR*>(vmAlloc(uint32_t(s->columns) * sizeof(GXSTR), 0));
    if (!cells) return 0;
    s->rows[s->rowCount++] = cells;
    cells[0] = CopyText(nullptr);
    for (int32_t c = 1; c < s->columns; ++c) {
      const int32_t need = mrgFieldTextLength(source, mrgFieldByIndex(c - 1));
      cells[c] = static_cast<GXSTR>(vmAlloc(uint32_t(need > 0 ? need : 1) * sizeof(GXCHAR), 0));
      if (!cells[c]) return 0;
      if (need > 0) mrgFieldText(source, mrgFieldByIndex(c - 1), cells[c], need);
    }
    if (!cells[0]) return 0;
    ok = mrgNextRecord(source);
  }
  mrgSelectRefresh(s);
  return 1;
}

void mrgSelectEnd(MRGSELECTSTR* s) {
  if (!s) return;
  for (int32_t r = 0; r < s->rowCount; ++r) {
    for (int32_t c = 0; c < s->columns; ++c) vmFree(s->rows[r][c]);
    vmFree(s->rows[r]);
  }
  vmFree(s->rows);
  if (s->headings)
    for (int32_t c = 0; c < s->columns; ++c) vmFree(s->headings[c]);
  vmFree(s->headings);
  vmFree(s->ticked);
  ClearList(s);
  s->rows = nullptr;
  s->headings = nullptr;
  s->ticked = nullptr;
  s->rowCount = 0;
}

// With names 1, mode 0 and the list 0, 2, row 0 is record 1, not listed and so ticked, while row 1
// is record 2, listed and so not ticked.
int32_t mrgSelectRowTicked(const MRGSELECTSTR* s, int32_t row) {
  const bool listed = InList(s, row + s->names);
  return listed ? (s->mode == 1 ? 1 : 0) : (s->mode == 1 ? 0 : 1);
}

// Works the ticks out from mode and list, so ticks not yet collected are overwritten.
void mrgSelectRefresh(MRGSELECTSTR* s) {
  s->filling = 1;
  for (int32_t r = 0; r < s->rowCount; ++r) s->ticked[r] = uint8_t(mrgSelectRowTicked(s, r));
  s->filling = 0;
}

// Mode 0 with an empty list leaves nothing out.
void mrgSelectAll(MRGSELECTSTR* s) {
  s->mode = 0;
  ClearList(s);
  mrgSelectRefresh(s);
}

// Mode 1 with an empty list uses nothing.
void mrgSelectNone(MRGSELECTSTR* s) {
  s->mode = 1;
  ClearList(s);
  mrgSelectRefresh(s);
}

int32_t mrgSelectOkEnabled(const MRGSELECTSTR* s) {
  for (int32_t r = 0; r < s->rowCount; ++r)
    if (s->ticked[r]) return 1;
  return 0;
}

// Rebuilds the list from the ticks and keeps the mode. With names 1, mode 0 and only row 1
// unticked the list becomes 0, 2; in mode 1 with only row 1 ticked it becomes 2.
int32_t mrgSelectCollect(MRGSELECTSTR* s) {
  ClearList(s);
  // In mode 0 an unlisted record is used, so the record of names must be listed or it would count
  // as data. Mode 1 leaves it out by not listing it.
  if (s->mode == 0 && s->names && !AddToList(s, 0)) return 0;
  for (int32_t r = 0; r < s->rowCount; ++r) {
    const bool ticked = s->ticked[r] != 0;
    if ((s->mode == 1 && ticked) || (s->mode == 0 && !ticked))
      if (!AddToList(s, r + s->names)) return 0;
  }
  return 1;
}

int32_t mrgSelectStore(MRGSELECTSTR* s) {
  DOCUMENTSTR* d = s->document;
  if (!d) return 0;
  // The copy is made before the old list is freed, so running out of memory leaves the document's
  // choice untouched. An empty choice is stored as a null list with count 0.
  int32_t* list = nullptr;
  if (s->listCount > 0) {
    list = static_cast<int32_t*>(vpAlloc(d->pools[0], uint32_t(s->listCount) * sizeof(int32_t)));
    if (!list) return 0;
    std::memcpy(list, s->list, size_t(s->listCount) * sizeof(int32_t));
  }
  vmFree(d->selectionList);
  d->selectionList = list;
  d->selectionCount = s->listCount;
  d->selectOnlyListed = static_cast<uint16_t>(s->mode);
  d->modified = 1;
  return 1;
}

// Answers 1 only when a choice was confirmed and stored.
int32_t mrgSelectRecordsDialog(VIEWSTR* view, HWND owner) {
  DOCUMENTSTR* d = view ? view->document : nullptr;
  if (!d) return 0;
  MERGESRCSTR* source = static_cast<MERGESRCSTR*>(d->mergeSource);
  // A source the document already has open is borrowed; only one opened here is closed at the end.
  const bool own = source == nullptr;
  if (own) source = mrgOpenDocumentSource(d);
  if (!source) return 0;  // no source: no dialog
  MRGSELECTSTR s;
  int32_t result = 0;
  if (mrgSelectBegin(&s, d, source)) {
    s.ownSource = own ? 1 : 0;
    // Headless, each row's check box is one item of the dialog, its value
    // the check state.
    const int32_t count = s.rowCount;
    // At least one item is asked for, because calloc of zero items may answer null and look like a
    // failure.
    auto* items = static_cast<GXGENDIALOGSTR*>(std::calloc(size_t(count > 0 ? count : 1), sizeof(GXGENDIALOGSTR)));
    if (items) {
      for (int32_t r = 0; r < count; ++r) {
        items[r].control = 200;
        items[r].value = s.ticked[r];
      }
      if (gxGenDialogBox(dataResourceModule(), MRG_SELECT_DIALOG, owner, nullptr, items, count,
                         reinterpret_cast<intptr_t>(&s))) {
        // The ticks go back into the state first, since the OK test and the collecting both read
        // them from there.
        for (int32_t r = 0; r < count; ++r) s.ticked[r] = items[r].value ? 1 : 0;
        // OK is disabled while no row is ticked: nothing to confirm then.
        if (mrgSelectOkEnabled(&s) && mrgSelectCollect(&s) && mrgSelectStore(&s)) result = 1;
      }
      gxFreeDialogData(items, count);
    }
  }
  mrgSelectEnd(&s);
  if (own) mrgCloseSource(source);
  return result;
}
