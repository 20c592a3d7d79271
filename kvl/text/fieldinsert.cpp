// Field insert operations and the date and time commands.
#include "text/fieldinsert.h"

#include <vector>

#include "data/counters.h"
#include "data/fields.h"
#include "doc/document.h"
#include "doc/services.h"
#include "doc/textstore.h"
#include "doc/view.h"
#include "gxmemman/pool.h"
#include "gxmemman/strings.h"
#include "gxwin/gxwin.h"

namespace {

// Turns a request for a field into a run of text units and inserts it at a view's caret. Most
// entry points hand a maker callback to BuildAndInsert, which sizes the buffer and passes the
// result to Insert; the indexed field lays out its own units and calls Insert directly. Document
// marks are set only after an insertion succeeded, so a failed one leaves them alone. The date and
// time commands first find a picture, then open an undo step around the same insertion path.
constexpr int32_t kTextUndoInsertField = 51;
constexpr uint32_t kLongDatePicture = 2369;
constexpr uint32_t kTimeSection = 2367, kTimeKey = 2368, kTimeDefault = 2370;
constexpr int32_t kPictureUnits = 41;  // 40 characters and the terminator
constexpr int32_t kMaxIndexedCapacity = 1000;
constexpr uint32_t kQuestionIcon = 0x20;

// Seconds since 1970 of a file time.
uint32_t UnixSeconds(const GXFILETIME& t) {
  // A file time counts 100-nanosecond ticks from 1601, so ten million make a second and kEpoch is
  // the seconds from 1601 to 1970. For example, 116444736010000000 ticks are 11644473601 seconds,
  // which gives 1. Times before 1970 give 0, and times too late for 32 bits give UINT32_MAX.
  const uint64_t ticks = (uint64_t{t.dwHighDateTime} << 32) | t.dwLowDateTime;
  const uint64_t seconds = ticks / 10000000ULL;
  constexpr uint64_t kEpoch = 11644473600ULL;
  if (seconds < kEpoch) return 0;
  const uint64_t s = seconds - kEpoch;
  return s > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(s);
}

// Puts a built element (length units, 0 when it was not built) at the
// view's caret.
int32_t Insert(VIEWSTR* view, const GXCHAR* element, int32_t length) {
  if (!view || !view->editStore || !view->document || length <= 0) return 0;
  return txtInsertText(view->editStore, view, element, static_cast<uint32_t>(length), -1, 1) ? 1 : 0;
}

// Builds an element with `make` into a buffer that grows until it fits.
template <typename Make>
int32_t BuildAndInsert(VIEWSTR* view, Make make) {
  // `make` may run twice, so it must give the same element each time and have no side effects. A
  // result of 0 or less, or one longer than the buffer, leads to the second try.
  std::vector<GXCHAR> buffer(128);
  int32_t length = make(buffer.data(), static_cast<int32_t>(buffer.size()));
  if (length <= 0 || length > static_cast<int32_t>(buffer.size())) {
    // An element's length is one 16-bit unit plus 6, at most 65541 units, so this size holds the
    // longest one and no third try is needed.
    buffer.assign(65536 + 8, 0);
    length = make(buffer.data(), static_cast<int32_t>(buffer.size()));
    if (length <= 0 || length > static_cast<int32_t>(buffer.size())) return 0;
  }
  return Insert(view, buffer.data(), length);
}

int32_t InsertCommand(DOCUMENTSTR* d, VIEWSTR* view, const GXCHAR* picture, int32_t type) {
  if (!d || !view || view->document != d || !view->editStore) return 0;
  // The undo step has to begin before the text changes; without a record nothing is inserted.
  UNDOSTR* record = docBeginTextUndo(view->editStore, view, kTextUndoInsertField);
  if (!record) return 0;
  const int32_t done = mrgInsertDateTimeField(view, picture, type);
  // Called after the insertion, when the caret has moved.
  docUndoNoteCaret(view->editStore, view, record);
  return done;
}

}  // namespace

int32_t mrgInsertPageField(VIEWSTR* view, int32_t variant, int32_t style) {
  return BuildAndInsert(view, [&](GXCHAR* b, int32_t n) { return mrgMakePageElement(b, n, variant, style); });
}

int32_t mrgInsertDateTimeField(VIEWSTR* view, GXCSTR format, int32_t type) {
  if (type < 0 || type > 3) return 0;
  GXFILETIME now{};
  mrgFieldNow(&now);
  const uint32_t time = UnixSeconds(now);
  const int32_t done = BuildAndInsert(
      view, [&](GXCHAR* b, int32_t n) { return mrgMakeDateTimeElement(b, n, format ? format : u"", type, time); });
  // A nonzero result also proves that view and its document are not null, since Insert checks
  // both; the lines below rely on it.
  if (done) {
    // Also kept in the stored document flags, so that the document opened
    // again knows it holds date or time fields.
    view->document->flags |= DOCF_FIELDS_400;
    view->document->fieldMarks |= DOCM_DATE_TIME;
    // The print types 2 and 3 carry both marks, types 0 and 1 only DOCM_DATE_TIME.
    if (type >= 2) view->document->fieldMarks |= DOCM_PRINT_DATE;
  }
  return done;
}

int32_t mrgInsertCounterField(VIEWSTR* view, GXCSTR name) {
  if (!view || !view->document) return 0;
  DOCUMENTSTR* d = view->document;
  // A field without a name shows the document's first counter (its global
  // counter, made now when it has none).
  GXCHAR first[MRG_COUNTER_TEXT] = {};
  if (!name) {
    int32_t n = 0;
    GXCSTR* names = dlgCounterNames(d, &n, 0);
    // The name is copied out before the array is freed, because `name` is still read while the
    // element is built.
    if (names && n > 0) gxCopyString(first, names[0], MRG_COUNTER_TEXT);
    vmFree(names);
    if (!first[0]) return 0;
    name = first;
  }
  const int32_t done = BuildAndInsert(view, [&](GXCHAR* b, int32_t n) { return mrgMakeCounterElement(b, n, name); });
  if (done) d->fieldMarks2 |= DOCM2_COUNTERS;
  return done;
}

int32_t mrgInsertNumberField(VIEWSTR* view, int32_t style) {
  return BuildAndInsert(view, [&](GXCHAR* b, int32_t n) { return mrgMakeNumberElement(b, n, style); });
}

int32_t mrgInsertFileNameField(DOCUMENTSTR* document, VIEWSTR* view, int32_t fullPath) {
  // The mark below is set on `document` while the text goes into the view's document, so the two
  // must be the same.
  if (!document || !view || view->document != document) return 0;
  const int32_t done =
      BuildAndInsert(view, [&](GXCHAR* b, int32_t n) { return mrgMakeFileNameElement(b, n, fullPath); });
  if (done) document->fieldMarks |= DOCM_FILE_NAME;
  return done;
}

int32_t mrgInsertUserInfoField(DOCUMENTSTR* document, VIEWSTR* view, int32_t item, int32_t capacity) {
  if (!document || !view || view->document != document) return 0;
  const int32_t done =
      BuildAndInsert(view, [&](GXCHAR* b, int32_t n) { return mrgMakeUserInfoElement(b, n, item, capacity); });
  if (done) document->fieldMarks |= DOCM_USER_INFO;
  return done;
}

int32_t mrgInsertIndexedField(VIEWSTR* view, int32_t column, int32_t capacity, int32_t blankLine, int32_t playlist,
                              int32_t option) {
  // Column and capacity are each stored in one 16-bit unit, and the length unit holds capacity +
  // 6, so the ranges are checked before the casts.
  if (!view || !view->document || column < 0 || column > 0xFFFF || capacity < 1 || capacity > kMaxIndexedCapacity)
    return 0;
  // Playlist fields go in only while the document shows them as fields:
  // the user may switch to the fields, and then inserts again.
  if (playlist && view->document->showPlaylistValues) {
    plConfirmShowFields(view->window, view);
    return 0;
  }
  // The length unit is 6 less than the whole element: 9 head units, the value buffer and 3 closing
  // units. A capacity of 24 gives a length of 30 and 36 units in all.
  const GXCHAR length = static_cast<GXCHAR>(capacity + 6);
  std::vector<GXCHAR> e = {3,
                           length,
                           static_cast<GXCHAR>(playlist ? 12 : 0),
                           6,
                           static_cast<GXCHAR>(capacity),
                           0x8001,
                           static_cast<GXCHAR>((blankLine ? 1 : 0) | ((option & 0xFF) << 8)),
                           static_cast<GXCHAR>(column),
                           0};
  // The value buffer starts as zeros, directly behind the head; the closing units repeat the
  // length, so the element can be checked from its end.
  e.resize(e.size() + static_cast<size_t>(capacity), 0);
  e.insert(e.end(), {255, length, 3});
  if (!Insert(view, e.data(), static_cast<int32_t>(e.size()))) return 0;
  // The caret stands behind the new field, in its paragraph.
  if (playlist) plSetFieldOptions(view->selEnds[SELEND_CARET].position.paragraph, option);
  return 1;
}

void plSetFieldOptions(PARAGRAPHSTR* p, int32_t value) {
  if (!p || !p->text) return;
  // Steps over whole elements, so that a unit inside a format code, an object or a field's value
  // is not taken for the start of an element.
  for (uint32_t i = 0; i < p->length;) {
    uint32_t units = 1;
    const GXCHAR c = p->text[i];
    if (c == TC_FORMAT) {
      units = TC_FORMAT_UNITS;
    } else if (c == TC_OBJECT) {
      units = TC_OBJECT_UNITS;
    } else if (c == TC_FIELD && i + 2 < p->length) {
      const uint32_t total = uint32_t(p->text[i + 1]) + TC_FIELD_EXTRA;
      // A field whose stated end lies outside the paragraph or has no closing mark is stepped over
      // as a single unit, and its option is not touched.
      if (i + total <= p->length && p->text[i + total - 1] == TC_FIELD) {
        units = total;
        // A playlist field: kind 12 with the merge field head (p0 = 6).
        if (p->text[i + 2] == 12 && total >= 12 && p->text[i + 3] == 6) {
          GXCHAR& word = p->text[i + 6];
          // Only the high byte changes; the low byte keeps the blank-line flag that
          // mrgInsertIndexedField put there. A word of 0x0001 with value 3 becomes 0x0301.
          word = static_cast<GXCHAR>((word & 0xFF) | ((value & 0xFF) << 8));
        }
      }
    }
    // An element cut off by the paragraph's end stops the walk.
    if (i + units > p->length) break;
    i += units;
  }
}

int32_t plConfirmShowFields(HWND window, VIEWSTR* view) {
  if (!view || !view->document) return 0;
  // Every answer but Yes, a closed box included, leaves the document as it is.
  if (gxMessageBoxHelp(window, GXMAKEINTRESOURCE(PL_CONFIRM_SHOW_STRING), GXMAKEINTRESOURCE(PL_CONFIRM_SHOW_TITLE),
                       MB_YESNO | kQuestionIcon, 0) != IDYES)
    return 0;
  return plShowPlaylistFields(view, 1, nullptr) ? 1 : 0;
}

int32_t mrgInsertDateField(DOCUMENTSTR* document, VIEWSTR* view) {
  GXCHAR picture[kPictureUnits] = {};
  gxLoadString(nullptr, kLongDatePicture, picture, kPictureUnits);
  return InsertCommand(document, view, picture, MRG_DATE);
}

int32_t mrgInsertTimeField(DOCUMENTSTR* document, VIEWSTR* view) {
  GXCHAR section[64] = {}, key[64] = {}, fallback[kPictureUnits] = {}, picture[kPictureUnits] = {};
  gxLoadString(nullptr, kTimeSection, section, 64);
  gxLoadString(nullptr, kTimeKey, key, 64);
  gxLoadString(nullptr, kTimeDefault, fallback, kPictureUnits);
  // The fallback must be filled before the settings are read, since it is passed to them as the
  // default.
  if (!fallback[0]) gxCopyString(fallback, u"H:MM AM", kPictureUnits);
  // The fallback is also copied when the section or key name is empty, the read returns 0, or the
  // stored picture is empty, so the time field always gets a picture.
  if (!section[0] || !key[0] || !gxGetCfgString(section, key, fallback, picture, kPictureUnits) || !picture[0])
    gxCopyString(picture, fallback, kPictureUnits);
  return InsertCommand(document, view, picture, MRG_TIME);
}
