// Merge sources: opening a source with its driver, the operations that
// dispatch to the drivers, two-part source texts and the record-selection
// walk.
#include "data/merge.h"

#include <cstring>

#include "data/mergedbf.h"
#include "data/mergetext.h"
#include "data/odbc.h"
#include "gxmemman/strings.h"
#include "doc/document.h"

// Adds 1 for each terminator, so "ab", 0, "c", 0 gives 2 + 1 + 1 + 1 = 5. The second length is
// read from just past the first zero, so the text must hold both terminators even when a part is
// empty.
int32_t mrgSourceTextLength(GXCSTR text) {
  if (!text) return 0;
  const int32_t a = gxStrLen(text);
  const int32_t b = gxStrLen(text + a + 1);
  return a + 1 + b + 1;
}

void mrgSplitSourceText(GXCSTR text, GXCSTR* connection, GXCSTR* statement) {
  // Both results point into the text itself and nothing is copied, so they hold only as long as
  // the caller keeps that text.
  GXCSTR c = nullptr, s = nullptr;
  if (text) {
    c = text;
    s = text + gxStrLen(text) + 1;
    if (!*c) c = nullptr;
    if (!*s) s = nullptr;
  }
  if (connection) *connection = c;
  if (statement) *statement = s;
}

GXSTR mrgJoinSourceText(GXPOOL* pool, GXCSTR connection, GXCSTR statement) {
  const int32_t a = gxStrLen(connection);
  const int32_t b = gxStrLen(statement);
  // The 2 extra units are the terminators, written even for empty parts, so that
  // mrgSplitSourceText can always step over the first zero to a second string.
  auto* out = static_cast<GXSTR>(vpAlloc(pool, uint32_t(a + b + 2) * sizeof(GXCHAR)));
  if (!out) return nullptr;
  if (a) std::memcpy(out, connection, size_t(a) * sizeof(GXCHAR));
  out[a] = 0;
  if (b) std::memcpy(out + a + 1, statement, size_t(b) * sizeof(GXCHAR));
  out[a + 1 + b] = 0;
  return out;
}

// Splits and joins again because the statement lies behind the first zero, where a copy that ends
// at the first terminator would lose it.
GXSTR mrgCloneSourceText(GXPOOL* pool, GXCSTR text) {
  if (!text) return nullptr;
  GXCSTR c, s;
  mrgSplitSourceText(text, &c, &s);
  return mrgJoinSourceText(pool, c, s);
}

int32_t mrgRecordCount(MERGESRCSTR* source) {
  if (!source) return 0;
  // A count of 0 also stands for "not counted yet", so an ODBC source that really has no rows is
  // counted again on each call.
  if (source->recordCount == 0 && mrgIsOdbcDriver(source->driver)) mrgOdbcCountRows(source);
  return source->recordCount;
}

namespace {

// List entries naming a record of the source (0 <= entry < count); a
// repeated entry counts each time.
int32_t ListedBelow(const MERGESRCSTR* source, int32_t count) {
  int32_t n = 0;
  if (source->list)
    for (int32_t i = 0; i < source->listCount; ++i)
      if (source->list[i] >= 0 && source->list[i] < count) ++n;
  return n;
}

// Scans the whole list in any order, so the list need not be sorted; the selection walk pays for
// one scan per record it tests.
bool Listed(const MERGESRCSTR* source, int64_t index) {
  if (!source->list) return false;
  for (int32_t i = 0; i < source->listCount; ++i)
    if (source->list[i] == index) return true;
  return false;
}

}  // namespace

int32_t mrgSelectedCount(MERGESRCSTR* source) {
  if (!source) return 0;
  const int32_t count = mrgRecordCount(source);
  switch (source->selectionMode) {
    case MRG_SELECT_RANGE: {
      // Cuts the range to the records there are: 3 to 10 in a source of 7 becomes 3 to 7, which is
      // 5 records. With no records, last is 0 and the answer is 0.
      int32_t last = source->rangeLast < count ? source->rangeLast : count;
      int32_t first = source->rangeFirst < last ? source->rangeFirst : last;
      if (last < 1 || first < 1) return 0;
      return last - first + 1;
    }
    case MRG_SELECT_LISTED:
      return ListedBelow(source, count);
    case MRG_SELECT_UNLISTED: {
      const int32_t n = count - ListedBelow(source, count);
      // Repeated entries are subtracted each time, so the difference can fall below zero: 2
      // records with the list 0, 1, 1 give -1, answered as 0.
      return n > 0 ? n : 0;
    }
    default:
      return count;
  }
}

int32_t mrgSelectRange(MERGESRCSTR* source, int32_t first, int32_t last) {
  if (!source) return 0;
  const int32_t count = mrgRecordCount(source);
  if (first < 1 || first > last || last > count) return 0;
  // A list from an earlier selection stays allocated but is not consulted in this mode;
  // mrgSelectRecordList or mrgCloseSource frees it.
  source->selectionMode = MRG_SELECT_RANGE;
  source->rangeFirst = first;
  source->rangeLast = last;
  return 1;
}

int32_t mrgSelectRecordList(MERGESRCSTR* source, int32_t onlyListed, int32_t count, const int32_t* list) {
  if (!source) return 0;
  // Called for its effect only: an ODBC source gets its rows counted now, because mrgSelectedAfter
  // reads recordCount directly.
  mrgRecordCount(source);
  // The old list goes before the new one is copied, so the caller must not pass the source's own
  // list. If the allocation then fails, the source is left selecting all records with no list.
  vmFree(source->list);
  source->list = nullptr;
  source->listCount = 0;
  source->selectionMode = MRG_SELECT_ALL;
  if (count > 0 && list) {
    auto* copy = static_cast<int32_t*>(vmAlloc(uint32_t(count) * sizeof(int32_t), 0));
    if (copy) {
      std::memcpy(copy, list, size_t(count) * sizeof(int32_t));
      source->list = copy;
      source->listCount = count;
      source->selectionMode = onlyListed ? MRG_SELECT_LISTED : MRG_SELECT_UNLISTED;
    }
  }
  return 0;
}

int32_t mrgSelectedAfter(MERGESRCSTR* source, int32_t n) {
  if (!source) return -1;
  // Read without counting, so an ODBC source must have been through mrgRecordCount first;
  // otherwise a count of 0 ends the walk at once.
  const int64_t count = source->recordCount;
  // Records count from 1 but list entries from 0, hence the k - 1 below. With 5 records and the
  // list 1, 3, a call with n = 2 rejects 3 and answers 4; a call with n = 4 runs to 6 and answers
  // -1. The 64-bit type keeps n + 1 from overflowing.
  int64_t k = int64_t(n) + 1;
  switch (source->selectionMode) {
    case MRG_SELECT_RANGE:
      // Only the upper end is tested; the walk is expected to have started at rangeFirst through
      // mrgFirstSelected.
      if (k > source->rangeLast) k = -1;
      break;
    case MRG_SELECT_LISTED:
      while (k <= count && !Listed(source, k - 1)) ++k;
      break;
    case MRG_SELECT_UNLISTED:
      while (k <= count && Listed(source, k - 1)) ++k;
      break;
    default:
      break;
  }
  return k > count ? -1 : static_cast<int32_t>(k);
}

int32_t mrgFirstSelected(MERGESRCSTR* source) {
  if (!source) return -1;
  switch (source->selectionMode) {
    case MRG_SELECT_RANGE:
      return source->rangeFirst;
    case MRG_SELECT_LISTED:
    case MRG_SELECT_UNLISTED:
      // Starts from 0 so that record 1 is itself tested against the list.
      return mrgSelectedAfter(source, 0);
    default:
      return 1;
  }
}

int32_t mrgNextSelected(MERGESRCSTR* source) {
  return source ? mrgSelectedAfter(source, source->currentRecord) : -1;
}

// Clears the selection stored in the document; an open source keeps its own list and mode.
void mrgClearRecordSelection(DOCUMENTSTR* document) {
  if (!document) return;
  vmFree(document->selectionList);
  document->selectionList = nullptr;
  document->selectionCount = 0;
  document->selectOnlyListed = 0;
}

namespace {

bool IsDbf(const MERGESRCSTR* s) { return s->driver == MRG_DRIVER_DBF || s->driver == MRG_DRIVER_DBF_NAMES; }

}  // namespace

MERGESRCSTR* mrgOpenSource(HWND owner, GXCSTR sourceText, int32_t driver) {
  if (!sourceText) return nullptr;
  auto* s = static_cast<MERGESRCSTR*>(vmAlloc(sizeof(MERGESRCSTR), 0));
  if (!s) return nullptr;
  s->owner = owner;
  // An ODBC text has two parts and needs the two-part copy; a path is a single string.
  s->sourceText = mrgIsOdbcDriver(driver) ? mrgCloneSourceText(nullptr, sourceText) : gxCloneString(nullptr, sourceText);
  if (!s->sourceText || !mrgOpenDriver(s, driver)) {
    vmFree(s->sourceText);
    vmFree(s);
    return nullptr;
  }
  // Set once the driver has opened, so a new source starts with all records whatever mode was
  // there before.
  s->selectionMode = MRG_SELECT_ALL;
  return s;
}

int32_t mrgOpenDriver(MERGESRCSTR* source, int32_t driver) {
  if (!source) return 0;
  source->plain = MRGPLAINRECORD{};  // only the delimited-text driver sets it
  if (mrgIsOdbcDriver(driver)) return mrgOdbcConnect(source, driver);
  // A dBASE table is tried first whatever the code; a file that is none
  // opens as delimited text, dBASE codes falling back to the locale's
  // separator.
  const int32_t dbfCode = driver < MRG_DRIVER_TEXT_NAMES ? MRG_DRIVER_DBF : MRG_DRIVER_DBF_NAMES;
  // The answer keeps the code's family: a dBASE file opened with code 3 answers 5, and one opened
  // with 64 answers 66. Callers must therefore store the returned code, not the one they passed.
  if (mrgDbfOpen(source, dbfCode)) return dbfCode;
  int32_t textCode = driver;
  // The TAB codes 4 and 65 pass through unchanged; only 5 becomes 3 and 66 becomes 64.
  if (driver == MRG_DRIVER_DBF) textCode = MRG_DRIVER_TEXT;
  if (driver == MRG_DRIVER_DBF_NAMES) textCode = MRG_DRIVER_TEXT_NAMES;
  if (mrgTextOpen(source, textCode)) return textCode;
  // Drops whatever the failed open may have left here, since mrgFieldText reads this record
  // without checking driverState.
  source->plain = MRGPLAINRECORD{};
  return 0;
}

void mrgCloseSource(MERGESRCSTR* source) {
  if (!source) return;
  // The driver is closed first, while the source's text and list still exist. The stored driver
  // code picks the close function, so it must still match the driver that made driverState.
  if (source->driverState) {
    if (mrgIsOdbcDriver(source->driver))
      mrgOdbcDisconnect(source);
    else if (IsDbf(source))
      mrgDbfClose(source);
    else
      mrgTextClose(source);
  }
  vmFree(source->list);
  vmFree(source->sourceText);
  vmFree(source);
}

int32_t mrgFirstRecord(MERGESRCSTR* source, int32_t mode) {
  if (!source || !source->driverState) return 0;
  // The mode is stored before the check below, so it stays changed even when the call answers 0.
  if (mode >= 0) source->selectionMode = static_cast<int16_t>(mode);
  // Besides rejecting an empty selection, this gets an ODBC source's rows counted before the
  // driver moves.
  if (mrgSelectedCount(source) <= 0) return 0;
  if (mrgIsOdbcDriver(source->driver)) return mrgOdbcFirst(source);
  return IsDbf(source) ? mrgDbfFirst(source) : mrgTextFirst(source);
}

int32_t mrgNextRecord(MERGESRCSTR* source) {
  if (!source || !source->driverState) return 0;
  if (mrgIsOdbcDriver(source->driver)) return mrgOdbcNext(source);
  return IsDbf(source) ? mrgDbfNext(source) : mrgTextNext(source);
}

namespace {

// mrgFieldText for every value but the delimited-text driver's usual one.
[[gnu::noinline]] int32_t FieldTextOfDriver(MERGESRCSTR* source, MRGFIELD field, GXSTR buffer, int32_t size) {
  // Done before any return, so the caller finds a terminated empty string even when the source is
  // not open.
  if (buffer && size > 0) buffer[0] = 0;
  if (!source || !source->driverState) return 0;
  int32_t n;
  if (mrgIsOdbcDriver(source->driver))
    n = mrgOdbcFieldText(source, field, buffer, size);
  else if (IsDbf(source))
    n = mrgDbfFieldText(source, field, buffer, size);
  else
    return mrgTextFieldText(source, field, buffer, size);  // never below 0
  // A negative driver result becomes 0, so a failure here looks the same as an empty value.
  return n > 0 ? n : 0;
}

}  // namespace

int32_t mrgFieldText(MERGESRCSTR* source, MRGFIELD field, GXSTR buffer, int32_t size) {
  // The delimited-text driver's usual value, read here without a call
  // (the rest in a function of its own, so that this path saves no
  // registers).
  if (source && buffer && !field.name) {  // the size is checked there
    int32_t n;
    if (mrgTextPlainText(source->plain, field.index, buffer, size, &n)) return n;
  }
  return FieldTextOfDriver(source, field, buffer, size);
}

int32_t mrgFieldTextLength(MERGESRCSTR* source, MRGFIELD field) {
  if (!source || !source->driverState) return -1;
  if (mrgIsOdbcDriver(source->driver)) return mrgOdbcFieldLength(source, field);
  return IsDbf(source) ? mrgDbfFieldLength(source, field) : mrgTextFieldLength(source, field);
}

int32_t mrgFieldWidth(MERGESRCSTR* source, MRGFIELD field) {
  if (!source || !source->driverState) return 0;
  if (mrgIsOdbcDriver(source->driver)) return mrgOdbcFieldWidth(source, field);
  return IsDbf(source) ? mrgDbfFieldWidth(source, field) : mrgTextFieldWidth(source, field);
}

void mrgEnumFields(MERGESRCSTR* source, MRGENUMPROC callback, void* context, int32_t record) {
  if (!source || !source->driverState || !callback) return;
  // The clamp runs before the dispatch: record 9 of 7 becomes 7. In a source without records any
  // number becomes 0, which asks for the field names instead of values.
  const int32_t count = mrgRecordCount(source);
  if (record > count) record = count;
  if (record < 0) record = 0;
  if (mrgIsOdbcDriver(source->driver)) {
    mrgOdbcEnumFields(source, callback, context, record);
  } else if (IsDbf(source)) {
    // The dBASE driver has separate functions for names and values; the other two receive record 0
    // and tell the cases apart themselves.
    if (record == 0)
      mrgDbfEnumNames(source, callback, context);
    else
      mrgDbfEnumValues(source, callback, context, record);
  } else {
    mrgTextEnumFields(source, callback, context, record);
  }
}

int32_t mrgSourceReady(MERGESRCSTR*) { return 1; }
