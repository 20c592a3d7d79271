// The serial-number counter dialogs.
#include "dialogs/counterdlg.h"

#include <cstdio>
#include <cstring>

#include "text/fieldinsert.h"
#include "doc/document.h"
#include "doc/fieldservices.h"
#include "doc/objects.h"
#include "doc/objtypes.h"
#include "doc/textstore.h"
#include "doc/services.h"
#include "doc/view.h"
#include "gxmemman/pool.h"
#include "gxwin/dlgdraw.h"
#include "gxwin/gxwin.h"
#include "dialogs/refusedok.h"


namespace {

constexpr int32_t kUndoInsertField = 51;
constexpr uint32_t kStopIcon = 0x10;
constexpr uint32_t kQuestionYesNoCancel = 0x20 | 3;
constexpr uint32_t kPressed = 5;

HINSTANCE Res() { return gxGetAppRes(); }

void Box(HWND owner, uint32_t text, uint32_t title, uint32_t style) {
  gxMessageBoxHelp(owner, GXMAKEINTRESOURCE(text), GXMAKEINTRESOURCE(title), style, 0);
}

// A 64-bit value as the "%lld" text of an item.
void SetNumberText(GXGENDIALOGSTR& item, int64_t value) {
  // textSize counts units including the terminator: with a size of 4, the value 12345 is cut to
  // "123".
  if (!item.text || item.textSize <= 0) return;
  char digits[32];
  std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(value));
  int32_t i = 0;
  for (; digits[i] && i < item.textSize - 1; ++i) item.text[i] = static_cast<char16_t>(digits[i]);
  item.text[i] = 0;
  // A number written here is a definite value, so the two indeterminate bits are cleared as the
  // item is marked changed.
  item.flags = (item.flags & ~0x30000000u) | GXDLG_CHANGED;
}

// A null text empties the item, and a long one is cut to textSize - 1 units. Unlike SetNumberText,
// this leaves the indeterminate bits alone.
void SetText(GXGENDIALOGSTR& item, GXCSTR text) {
  if (!item.text || item.textSize <= 0) return;
  int32_t i = 0;
  for (; text && text[i] && i < item.textSize - 1; ++i) item.text[i] = text[i];
  item.text[i] = 0;
  item.flags |= GXDLG_CHANGED;
}

void CopyText(GXGENDIALOGSTR& to, const GXGENDIALOGSTR& from) { SetText(to, from.text); }

// An item's text as a number: 1 with the value when it is made of the
// digits 0-9 only (empty: 1 with 0 and *empty set), else 0.
int32_t ParseDigits(const GXGENDIALOGSTR& item, int64_t* value, bool* empty) {
  *value = 0;
  *empty = true;
  // An item with no text buffer counts as an empty one: 1, with value 0 and *empty set.
  if (!item.text) return 1;
  for (int32_t i = 0; item.text[i]; ++i) {
    const char16_t c = item.text[i];
    // A sign or a space is refused too, so no negative value comes from here. *value then keeps
    // the digits read so far: "12x" answers 0 but leaves 12.
    if (c < u'0' || c > u'9') return 0;
    *empty = false;
    // Values past the 64-bit range are refused as not numbers.
    if (*value > (INT64_MAX - (c - u'0')) / 10) return 0;
    *value = *value * 10 + (c - u'0');
  }
  return 1;
}

// The terminator is written in each case, so size must be at least 1. A null source gives an empty
// name.
void CopyName(GXSTR to, GXCSTR from, int32_t size) {
  int32_t i = 0;
  for (; from && from[i] && i < size - 1; ++i) to[i] = from[i];
  to[i] = 0;
}

// Only a to z are folded, so "Invoice" equals "INVOICE" but accented letters must match exactly.
// Neither name may be null.
bool SameName(GXCSTR a, GXCSTR b) {
  for (;; ++a, ++b) {
    GXCHAR x = *a, y = *b;
    if (x >= u'a' && x <= u'z') x = static_cast<GXCHAR>(x - 32);
    if (y >= u'a' && y <= u'z') y = static_cast<GXCHAR>(y - 32);
    if (x != y) return false;
    if (!x) return true;
  }
}

// The sample of the serial-number dialog: the current text through the
// format text with item 5's zero fill.
void SerialSample(DOCUMENTSTR* d, GXGENDIALOGSTR* items) {
  // The sample is left as it stands only when both items carry this flag; with one of them it is
  // still made.
  if ((items[CTI_CURRENT].flags & 0x2000000u) && (items[CTI_END].flags & 0x2000000u)) return;
  int64_t current = 0, end = 0;
  bool empty = false;
  // The results are ignored on purpose of the sample: while a box holds "12x", the sample is made
  // from 12, and the refusal is left to dlgCheckSerialNumberTexts once the box is confirmed.
  ParseDigits(items[CTI_CURRENT], &current, &empty);
  ParseDigits(items[CTI_END], &end, &empty);
  GXCHAR text[MRG_COUNTER_TEXT] = {};
  mrgFormatCounter(d, text, current, end, items[CTI_PAD].value ? 1 : 0, items[CTI_FORMAT].text, 0);
  SetText(items[CTI_SAMPLE], text);
}

// The counters dialog's sample from items 0, 3, 5 and 9.
void CounterSample(COUNTERDLGSTR* s) {
  GXGENDIALOGSTR* items = s->items;
  if ((items[CTI_CURRENT].flags & 0x2000000u) && (items[CTI_END].flags & 0x2000000u)) return;
  // The text is formatted straight into s->sample, which dlgSerialNumbersDialog has made the
  // sample item's buffer, so marking the item changed is all that remains.
  mrgFormatCounter(s->document, s->sample, items[CTI_CURRENT].value, items[CTI_END].value,
                   items[CTI_PAD].value ? 1 : 0, items[CTI_FORMAT].text, 0);
  items[CTI_SAMPLE].flags |= GXDLG_CHANGED;
}

struct SERIALDLGSTR {
  DOCUMENTSTR* document;
  GXGENDIALOGSTR* items;
};

// Keeps the current and start boxes equal while restart is ticked, then makes the sample again.
// The state is the SERIALDLGSTR on the stack of dlgSerialNumberDialog, valid while its box runs.
LRESULT SerialNumberProc(HWND, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message != GXDLG_ITEMCHANGED) return 0;
  const auto* n = reinterpret_cast<const GXDLGNOTIFYSTR*>(lParam);
  auto* s = reinterpret_cast<SERIALDLGSTR*>(n ? n->state : 0);
  if (!s) return 0;
  GXGENDIALOGSTR* items = s->items;
  const bool restart = items[CTI_RESTART].value != 0;
  switch (static_cast<int32_t>(wParam)) {
    case CTI_CURRENT:
      // With restart ticked, 25 typed as the current number also becomes the start, and the next
      // case does the same the other way round.
      if (restart) CopyText(items[CTI_START], items[CTI_CURRENT]);
      break;
    case CTI_START:
      if (restart) CopyText(items[CTI_CURRENT], items[CTI_START]);
      break;
    case CTI_RESTART:
      // Ticking restart takes the current number as the start, so the current number is the one
      // that survives. Unticking changes neither.
      if (restart) CopyText(items[CTI_START], items[CTI_CURRENT]);
      break;
    case CTI_END:
    case CTI_PAD:
    case CTI_FORMAT:
      break;
    default:
      // The step, among others, ends here: it plays no part in the sample.
      return 0;
  }
  SerialSample(s->document, items);
  return 0;
}

// Units of a counter's text fields.
constexpr int32_t kNameUnits = MRG_COUNTER_TEXT;

}  // namespace

// Answers 0 when the four number boxes can be stored, else the message to show, with the offending
// item in *focus. The tests do not stop at the first failure, so the last one that fails decides
// both. dlgCheckCounterValues works the other way: its first failure wins.
uint32_t dlgCheckSerialNumberTexts(const GXGENDIALOGSTR* items, int32_t* focus) {
  int64_t v[4] = {};
  uint32_t message = 0;
  // The items from CTI_CURRENT to CTI_END also index v, so these four must stay numbered 0 to 3.
  for (int32_t i = CTI_CURRENT; i <= CTI_END; ++i) {
    bool empty = false;
    if (!ParseDigits(items[i], &v[i], &empty)) {
      message = DLG_SERIAL_DIGITS;
      if (focus) *focus = i;
    }
  }
  // The comparisons below need four real numbers, so a box that is not a number ends the check
  // here.
  if (message) return message;
  const int64_t current = v[CTI_CURRENT], start = v[CTI_START], step = v[CTI_STEP], end = v[CTI_END];
  auto fail = [&](uint32_t m, int32_t item) {
    message = m;
    if (focus) *focus = item;
  };
  // Start 10, current 5, end 8 and step 1 fails here first, but the next test also fails and its
  // message replaces this one.
  if (start >= end) fail(DLG_SERIAL_START_END, CTI_START);
  if (start > current) fail(DLG_SERIAL_BETWEEN, CTI_CURRENT);
  if (current > end) fail(DLG_SERIAL_BETWEEN, CTI_CURRENT);
  // An empty box counts as 0. With all four empty the start test fails as 0 >= 0, and then this
  // one overrides it with the zero step message.
  if (step == 0) fail(DLG_SERIAL_STEP_ZERO, CTI_STEP);
  else if (step >= end) fail(DLG_SERIAL_STEP_END, CTI_STEP);
  return message;
}

// Two jobs on the document's global counter. With insert nonzero, a field for it is put into the
// view's text without a dialog, and the result is that of the insertion. Otherwise its values are
// edited, and 1 means they were confirmed and stored.
int32_t dlgSerialNumberDialog(HWND owner, DOCUMENTSTR* document, VIEWSTR* view, int32_t insert) {
  if (!document || !document->layoutSet) return 0;
  if (insert) {
    if (!view) return 0;
    GXCHAR name[kNameUnits];
    // The name and the counter are both looked up before the undo is cleared, so a failure here
    // leaves the undo as it was.
    if (!dlgGlobalCounterName(document, name, kNameUnits) || !dlgGlobalCounter(document)) return 0;
    gxClearUndo(nullptr);
    // In text editing the insertion gets an undo record, begun before the text changes. In other
    // modes the placeholder hook must first succeed, and no record is made here.
    const bool editsText = view->toolMode >= 1 && view->toolMode <= 4 && view->selectionMode != 3;
    UNDOSTR* record = nullptr;
    if (editsText) {
      record = docBeginTextUndo(view->editStore, view, kUndoInsertField);
      if (!record) return 0;
    } else if (!dlgFieldHooks.insertPlaceholderText || !dlgFieldHooks.insertPlaceholderText(view, 0)) {
      return 0;
    }
    const int32_t inserted = mrgInsertCounterField(view, name);
    // This has to follow the insertion, so that the record notes the caret where the new field has
    // left it.
    if (record) docUndoNoteCaret(view->editStore, view, record);
    return inserted;
  }
  COUNTERSTR* c = dlgGlobalCounter(document);
  if (!c) return 0;
  int32_t count = 0;
  GXGENDIALOGSTR* items = gxLoadDialogData(Res(), DLG_SERIAL_NUMBER, &count);
  // The items are reached by fixed index below, so a template with fewer than CTI_COUNT of them
  // cannot be used.
  if (!items || count < CTI_COUNT) {
    gxFreeDialogData(items, count);
    return 0;
  }
  SetNumberText(items[CTI_CURRENT], c->current);
  // A restarting counter shows its current number as the start, the same pairing SerialNumberProc
  // keeps while the box is open.
  SetNumberText(items[CTI_START], (c->flags & MRG_COUNTER_RESTART) ? c->current : c->start);
  SetNumberText(items[CTI_STEP], c->step);
  SetNumberText(items[CTI_END], c->limit);
  items[CTI_RESTART].value = (c->flags & MRG_COUNTER_RESTART) ? 1 : 0;
  // Zero fill is shown through the format instead of the box: an end value of 5000 has four
  // digits, so the format reads "####" and the box starts unticked.
  items[CTI_PAD].value = 0;
  if (c->flags & MRG_COUNTER_PAD) {
    // The format shown: one '#' per digit of the end value.
    char digits[32];
    const int32_t n = std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(c->limit));
    GXCHAR pattern[kNameUnits] = {};
    for (int32_t i = 0; i < n && i < kNameUnits - 1; ++i) pattern[i] = u'#';
    SetText(items[CTI_FORMAT], pattern);
  } else {
    SetText(items[CTI_FORMAT], c->format);
  }
  SERIALDLGSTR s{document, items};
  SerialSample(document, items);
  int32_t confirmed = 0;
  DLGVALUESSTR refused;
  bool wasRefused = false;
  for (;;) {
    if (!gxGenDialogBox(Res(), DLG_SERIAL_NUMBER, owner, SerialNumberProc, items, count,
                        reinterpret_cast<intptr_t>(&s)))
      break;
    // Confirming again with exactly the values just refused ends the loop unconfirmed, instead of
    // showing the same message over and over.
    if (wasRefused && dlgItemValues(items, count) == refused) break;
    int32_t focus = 0;
    const uint32_t message = dlgCheckSerialNumberTexts(items, &focus);
    if (!message) {
      confirmed = 1;
      break;
    }
    // The dialog stays open on the refused value.
    Box(owner, message, DLG_SERIAL_DIGITS, kStopIcon);
    // Kept for comparison with what the next round brings back.
    refused = dlgItemValues(items, count);
    wasRefused = true;
  }
  if (confirmed) {
    // The counter may have moved while the dialog ran (a field made one).
    c = dlgGlobalCounter(document);
    if (c) {
      int64_t v = 0;
      bool empty = false;
      int64_t* fields[4] = {&c->current, &c->start, &c->step, &c->limit};
      // An empty box leaves the counter's stored value as it is.
      for (int32_t i = CTI_CURRENT; i <= CTI_END; ++i)
        if (ParseDigits(items[i], &v, &empty) && !empty) *fields[i] = v;
      CopyName(c->format, items[CTI_FORMAT].text, kNameUnits);
      // Both bits are cleared first so that an unticked box turns its option off; the other flags
      // are kept.
      c->flags &= ~(MRG_COUNTER_RESTART | MRG_COUNTER_PAD);
      if (items[CTI_RESTART].value) c->flags |= MRG_COUNTER_RESTART;
      if (items[CTI_PAD].value) c->flags |= MRG_COUNTER_PAD;
      // The working number starts again from the confirmed one before the reformat below.
      c->working = c->current;
      document->modified = 1;
      txtReformatDocument(document, view);
    } else {
      // The counter is gone, so nothing was stored and the caller must not be told otherwise.
      confirmed = 0;
    }
  }
  gxFreeDialogData(items, count);
  return confirmed;
}

// Answers 1 when the field names the global counter, whether or not its dialog was then confirmed,
// and 0 when the field is for another counter and no dialog was shown.
int32_t dlgSerialNumberForFieldDialog(HWND owner, DOCUMENTSTR* document, VIEWSTR* view, const GXCHAR* element) {
  if (!document || !element) return 0;
  GXCHAR global[kNameUnits], name[kNameUnits];
  if (!dlgGlobalCounterName(document, global, kNameUnits)) return 0;
  // The name begins three units into the element, so the element must be at least that long and
  // its name terminated.
  CopyName(name, element + 3, kNameUnits);
  if (!SameName(name, global)) return 0;
  dlgSerialNumberDialog(owner, document, view, 0);
  return 1;
}

// ---------------------------------------------------------------------------
// The counters dialog.

namespace {

// Items 7 and 8 list the counters' names (8 after the no-link entry). The
// lists point into the counter records, so they are made again whenever
// the records may have moved.
int32_t FillLists(COUNTERDLGSTR* s) {
  // The previous arrays are freed before new ones are made, so the items must be pointed at the
  // new ones before the dialog reads them again.
  if (s->names) vmFree(s->names);
  if (s->triggers) vmFree(s->triggers);
  int32_t n = 0, t = 0;
  s->names = dlgCounterNames(s->document, &n, 0);
  // The extra first entry shifts this list by one: trigger value 0 is no link, and value 3 is the
  // counter with index 2.
  s->triggers = dlgCounterNames(s->document, &t, 1);
  if (!s->names || !s->triggers) return 0;
  s->items[CTI_CHOSEN].entries = s->names;
  s->items[CTI_CHOSEN].entryCount = n;
  s->items[CTI_CHOSEN].flags |= GXDLG_CHANGED;
  s->items[CTI_TRIGGER].entries = s->triggers;
  s->items[CTI_TRIGGER].entryCount = t;
  s->items[CTI_TRIGGER].flags |= GXDLG_CHANGED;
  return 1;
}

// Compares a stored format with the shown one. dlgShowCounter puts "#" in the box for an empty
// format, so without the same rule here an untouched counter would seem edited.
bool SameFormat(GXCSTR stored, GXCSTR shown) {
  // An empty stored format reads as "#".
  GXCSTR a = stored && stored[0] ? stored : u"#";
  GXCSTR b = shown ? shown : u"";
  int32_t i = 0;
  for (; a[i] && a[i] == b[i]; ++i) {
  }
  // The loop stops at the first difference or at the end of a, so "##" against "#" compares a '#'
  // with a terminator and is unequal.
  return a[i] == b[i];
}

// Whether the items differ from counter c in a value the user edits.
bool Edited(const COUNTERSTR& c, const GXGENDIALOGSTR* items) {
  // The two options are compared as yes or no, so other bits in the flags and tick values other
  // than 1 make no difference.
  return c.current != items[CTI_CURRENT].value || c.start != items[CTI_START].value ||
         c.step != items[CTI_STEP].value || c.limit != items[CTI_END].value ||
         !SameFormat(c.format, items[CTI_FORMAT].text) ||
         ((c.flags & MRG_COUNTER_RESTART) != 0) != (items[CTI_RESTART].value != 0) ||
         ((c.flags & MRG_COUNTER_PAD) != 0) != (items[CTI_PAD].value != 0);
}

// Control 24 chose another counter.
void dlgSwitchCounter(COUNTERDLGSTR* s, HWND dialog) {
  DOCUMENTSTR* d = s->document;
  GXGENDIALOGSTR* items = s->items;
  const int32_t chosen = static_cast<int32_t>(items[CTI_CHOSEN].value);
  const int32_t previous = s->shown;
  // The shown index is -1 until a counter has been shown, and choosing the same one again is no
  // switch. In both cases there is nothing to ask about.
  if (previous >= 0 && previous < d->counterCount && previous != chosen && Edited(d->counters[previous], items)) {
    const int32_t answer = gxMessageBoxHelp(dialog, GXMAKEINTRESOURCE(DLG_COUNTER_SAVE_ASK),
                                            GXMAKEINTRESOURCE(DLG_COUNTER_TITLE), kQuestionYesNoCancel, 0);
    if (answer == IDCANCEL) {
      // Cancel moves the list back to the previous counter. The other items are not reloaded, so
      // the edits stay in the boxes.
      items[CTI_CHOSEN].value = previous;
      items[CTI_CHOSEN].flags |= GXDLG_CHANGED;
      return;
    }
    if (answer == IDYES) {
      // dlgApplyCounter stores into the counter that the chosen item names, while the boxes still
      // hold the previous one's values. The item therefore names the previous counter for the
      // length of the call; otherwise its values would overwrite the newly chosen counter.
      items[CTI_CHOSEN].value = previous;
      const int32_t stored = dlgApplyCounter(s);
      items[CTI_CHOSEN].value = chosen;
      // The values were refused, with a message already shown, so the previous counter stays up
      // for correction.
      if (!stored) {
        items[CTI_CHOSEN].value = previous;
        items[CTI_CHOSEN].flags |= GXDLG_CHANGED;
        return;
      }
    }
  }
  // Reached after No as well: the edits are dropped as the chosen counter's values replace them.
  dlgShowCounter(s, chosen);
}

// Control 26: New Counter. The name is asked until it is neither empty nor
// taken, or the user cancels.
void NewCounter(COUNTERDLGSTR* s, HWND dialog) {
  DOCUMENTSTR* d = s->document;
  int32_t count = 0;
  GXGENDIALOGSTR* items = gxLoadDialogData(Res(), DLG_NEW_COUNTER, &count);
  if (!items || count < 1 || !items[0].text) {
    gxFreeDialogData(items, count);
    return;
  }
  int32_t made = -1;
  DLGVALUESSTR refused;
  bool wasRefused = false;
  while (gxGenDialogBox(Res(), DLG_NEW_COUNTER, dialog, nullptr, items, count, 0)) {
    if (wasRefused && dlgItemValues(items, count) == refused) break;
    GXCHAR name[kNameUnits];
    CopyName(name, items[0].text, kNameUnits);
    // With 0 as its last argument the lookup does not add the name; an index of 0 or more means
    // that it is taken.
    const uint32_t message = !name[0] ? uint32_t{DLG_NEW_COUNTER_EMPTY}
                             : mrgFindOrAddCounter(d, name, 0) >= 0 ? uint32_t{DLG_NEW_COUNTER_TAKEN}
                                                                    : 0;
    if (message) {
      Box(dialog, message, DLG_NEW_COUNTER_TITLE, kStopIcon);
      refused = dlgItemValues(items, count);
      wasRefused = true;
      continue;
    }
    // Adding may move the counter records, so the new one is reached through d->counters after the
    // call, and the lists that point into the records are made again below.
    made = mrgFindOrAddCounter(d, name, 1);
    if (made >= 0) mrgInitCounter(&d->counters[made], name);
    break;
  }
  gxFreeDialogData(items, count);
  // Cancelling, confirming a refused name unchanged and a failed addition all end here, with the
  // lists and the shown counter untouched.
  if (made < 0) return;
  d->modified = 1;
  FillLists(s);
  s->items[CTI_CHOSEN].value = made;
  dlgShowCounter(s, made);
}

}  // namespace

// Loads one counter into the items and makes it the shown one, against which dlgSwitchCounter
// later looks for edits. Nothing is stored in the document, and an index out of range changes
// nothing.
void dlgShowCounter(COUNTERDLGSTR* s, int32_t index) {
  DOCUMENTSTR* d = s ? s->document : nullptr;
  if (!d || index < 0 || index >= d->counterCount) return;
  const COUNTERSTR& c = d->counters[index];
  GXGENDIALOGSTR* items = s->items;
  items[CTI_CURRENT].value = c.current;
  items[CTI_START].value = c.start;
  items[CTI_STEP].value = c.step;
  items[CTI_END].value = c.limit;
  items[CTI_RESTART].value = (c.flags & MRG_COUNTER_RESTART) ? 1 : 0;
  items[CTI_PAD].value = (c.flags & MRG_COUNTER_PAD) ? 1 : 0;
  SetText(items[CTI_FORMAT], c.format[0] ? c.format : u"#");
  // The link is stored as a name and shown as a list position: a name found at index 2 gives 3. An
  // empty name, or one no longer found, shows the no-link entry.
  int32_t trigger = 0;
  if (c.trigger[0]) {
    const int32_t t = mrgFindOrAddCounter(d, c.trigger, 0);
    if (t >= 0) trigger = t + 1;
  }
  items[CTI_TRIGGER].value = trigger;
  // The sample starts from the working number; once a box that affects it is edited, CounterSample
  // uses the current number from the items instead.
  mrgFormatCounter(d, s->sample, c.working, c.limit, (c.flags & MRG_COUNTER_PAD) ? 1 : 0, c.format, 0);
  for (int32_t i : {CTI_CURRENT, CTI_START, CTI_STEP, CTI_END, CTI_RESTART, CTI_PAD, CTI_FORMAT, CTI_TRIGGER,
                    CTI_SAMPLE})
    items[i].flags = (items[i].flags & ~0x30000000u) | GXDLG_CHANGED;
  s->shown = index;
}

// Answers the message for the first rule broken, or 0. The order needed is start < end and start
// <= current <= end, with a nonzero step smaller in size than the end.
uint32_t dlgCheckCounterValues(const GXGENDIALOGSTR* items) {
  const int64_t current = items[CTI_CURRENT].value, start = items[CTI_START].value;
  const int64_t step = items[CTI_STEP].value, end = items[CTI_END].value;
  if (!(start < end)) return DLG_COUNTER_START_END;
  if (!(current >= start)) return DLG_COUNTER_BELOW_START;
  if (!(current <= end)) return DLG_COUNTER_ABOVE_END;
  if (step == 0) return DLG_COUNTER_STEP_ZERO;
  // The step's size; the most negative step counts as too large.
  const int64_t size = step == INT64_MIN ? INT64_MAX : (step < 0 ? -step : step);
  // A step of -5 passes with an end of 100, since its size is 5; with an end of 5 it is refused,
  // as 5 < 5 fails.
  if (!(size < end)) return DLG_COUNTER_STEP_END;
  return 0;
}

// Stores the items into the counter that the chosen item names, which need not be the shown one.
// The values are checked first, so 0 means that the counter is unchanged.
int32_t dlgApplyCounter(COUNTERDLGSTR* s) {
  DOCUMENTSTR* d = s ? s->document : nullptr;
  if (!d) return 0;
  GXGENDIALOGSTR* items = s->items;
  const int32_t index = static_cast<int32_t>(items[CTI_CHOSEN].value);
  if (index < 0 || index >= d->counterCount) return 0;
  if (const uint32_t message = dlgCheckCounterValues(items)) {
    Box(nullptr, message, DLG_COUNTER_TITLE, kStopIcon);
    return 0;
  }
  COUNTERSTR& c = d->counters[index];
  c.current = items[CTI_CURRENT].value;
  c.start = items[CTI_START].value;
  c.step = items[CTI_STEP].value;
  c.limit = items[CTI_END].value;
  c.working = c.current;
  CopyName(c.format, items[CTI_FORMAT].text, kNameUnits);
  c.flags &= ~(MRG_COUNTER_RESTART | MRG_COUNTER_PAD);
  if (items[CTI_RESTART].value) c.flags |= MRG_COUNTER_RESTART;
  if (items[CTI_PAD].value) c.flags |= MRG_COUNTER_PAD;
  // Undoes the shift of the trigger list: value 3 links to the counter with index 2. The link is
  // kept as a copy of that counter's name, so it does not depend on where the records lie.
  const int32_t trigger = static_cast<int32_t>(items[CTI_TRIGGER].value) - 1;
  if (trigger >= 0 && trigger < d->counterCount) CopyName(c.trigger, d->counters[trigger].name, kNameUnits);
  else c.trigger[0] = 0;
  d->modified = 1;
  // Tells dlgSerialNumbersDialog to reformat the document once its box has closed, even if the
  // user then cancels.
  s->changed = 1;
  return 1;
}

// Two kinds of message bring the dialog's state in different places: a command has it in lParam
// itself, an item change inside the notification that lParam points to.
LRESULT dlgCountersProc(HWND dialog, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) {
    const int32_t control = LOWORD(wParam);
    if (control == IDOK || control == IDCANCEL) return 1;
    auto* s = reinterpret_cast<COUNTERDLGSTR*>(lParam);
    if (s && control == DLG_COUNTER_NEW_BUTTON && HIWORD(wParam) == kPressed) NewCounter(s, dialog);
    return 0;
  }
  if (message != GXDLG_ITEMCHANGED) return 0;
  const auto* n = reinterpret_cast<const GXDLGNOTIFYSTR*>(lParam);
  auto* s = reinterpret_cast<COUNTERDLGSTR*>(n ? n->state : 0);
  if (!s) return 0;
  switch (static_cast<int32_t>(wParam)) {
    case CTI_CURRENT:
    case CTI_END:
    case CTI_PAD:
    case CTI_FORMAT:
      // These four feed the sample. Start, step and restart do not, so they fall to the default.
      CounterSample(s);
      break;
    case CTI_CHOSEN:
      dlgSwitchCounter(s, dialog);
      break;
    default:
      break;
  }
  return 0;
}

// Answers the index of the counter confirmed with OK, or -1. Counters stored on the way, when the
// user switched and answered Yes, stay stored after Cancel.
int32_t dlgSerialNumbersDialog(HWND owner, VIEWSTR* view, int32_t index) {
  DOCUMENTSTR* d = view ? view->document : nullptr;
  if (!d) return -1;
  int32_t count = 0;
  GXGENDIALOGSTR* items = gxLoadDialogData(Res(), DLG_COUNTERS, &count);
  if (!items || count < CTI_COUNT || !items[CTI_FORMAT].text) {
    gxFreeDialogData(items, count);
    return -1;
  }
  COUNTERDLGSTR s{};
  s.document = d;
  // No counter is shown yet, so dlgSwitchCounter has no earlier values to compare.
  s.shown = -1;
  s.view = view;
  s.items = items;
  // The sample shows the dialog's own buffer.
  char16_t* templateSample = items[CTI_SAMPLE].text;
  items[CTI_SAMPLE].text = s.sample;
  items[CTI_SAMPLE].textSize = MRG_COUNTER_TEXT;
  int32_t result = -1;
  if (FillLists(&s)) {
    // An index out of range opens the dialog on the first counter.
    if (index < 0 || index >= d->counterCount) index = 0;
    items[CTI_CHOSEN].value = index;
    dlgShowCounter(&s, index);
    DLGVALUESSTR refused;
    bool wasRefused = false;
    while (gxGenDialogBox(Res(), DLG_COUNTERS, owner, dlgCountersProc, items, count, reinterpret_cast<intptr_t>(&s))) {
      // The same guard as in dlgSerialNumberDialog: refused values confirmed again unchanged close
      // the dialog with -1.
      if (wasRefused && dlgItemValues(items, count) == refused) break;
      // OK ends the dialog only when the counter could be stored.
      if (dlgApplyCounter(&s)) {
        result = static_cast<int32_t>(items[CTI_CHOSEN].value);
        break;
      }
      refused = dlgItemValues(items, count);
      wasRefused = true;
    }
  }
  // One reformat serves however many counters were stored while the dialog ran.
  if (s.changed) txtReformatDocument(d, view);
  if (s.names) vmFree(s.names);
  if (s.triggers) vmFree(s.triggers);
  // The template's own buffer goes back before the items are freed, since s.sample lies on this
  // function's stack and must not be handed to the release.
  items[CTI_SAMPLE].text = templateSample;
  gxFreeDialogData(items, count);
  return result;
}

// ---------------------------------------------------------------------------
// The question before text holding a counter field is changed.

int32_t dlgConfirmSerialFieldEdit(HWND owner) {
  int32_t count = 0;
  GXGENDIALOGSTR* items = gxLoadDialogData(Res(), DLG_CONFIRM_SERIAL_EDIT, &count);
  // Without the dialog the edit is refused.
  if (!items) return 0;
  const int32_t answer = gxGenDialogBox(Res(), DLG_CONFIRM_SERIAL_EDIT, owner, nullptr, items, count, 0);
  gxFreeDialogData(items, count);
  // Any answer other than 1, a cancelled box included, refuses the edit.
  return answer == 1 ? 1 : 0;
}

// Answers 1 when a counter field starts between from, inclusive, and to, exclusive. A null last
// searches to the end of the chain, and to is then unused. The offset from must lie on the start
// of a unit or code, not inside one.
int32_t dlgFindCounterField(const PARAGRAPHSTR* first, uint32_t from, const PARAGRAPHSTR* last, uint32_t to) {
  for (const PARAGRAPHSTR* p = first; p; p = p->next) {
    // The end is held to the paragraph's length: to = 10 in a last paragraph of 8 units stops at
    // 8.
    const uint32_t end = p == last ? (to < p->length ? to : p->length) : p->length;
    uint32_t i = p == first ? from : 0;
    while (p->text && i < end) {
      const GXCHAR u = p->text[i];
      // Codes are stepped over whole, so that their data units are not taken for text or for the
      // start of another code.
      if (u == TC_FORMAT) {
        i += TC_FORMAT_UNITS;
      } else if (u == TC_OBJECT) {
        i += TC_OBJECT_UNITS;
      } else if (u == TC_FIELD) {
        // The third unit of a field is its kind, and 3 marks a counter. The bound keeps a field
        // cut short by the paragraph's end from being read past it.
        if (i + 2 < p->length && p->text[i + 2] == 3) return 1;
        // The second unit counts the field's variable part, and TC_FIELD_EXTRA covers the rest, so
        // the next step lands just after the field.
        i += (i + 1 < p->length ? p->text[i + 1] : 0) + TC_FIELD_EXTRA;
      } else {
        ++i;
      }
    }
    if (p == last) break;
  }
  return 0;
}

namespace {

// Whether paragraph a comes before b in their chain (or is b).
bool NotAfter(const PARAGRAPHSTR* a, const PARAGRAPHSTR* b) {
  // Only the forward links are followed, so the answer is false when b lies before a.
  for (const PARAGRAPHSTR* p = a; p; p = p->next)
    if (p == b) return true;
  return false;
}

}  // namespace

int32_t dlgCheckSerialNumberEditDialog(VIEWSTR* view) {
  // Without a view the caller found the field itself.
  if (!view) return dlgConfirmSerialFieldEdit(mnhWndFrame);
  const TEXTPOSSTR& caret = view->selEnds[SELEND_CARET].position;
  const TEXTPOSSTR& anchor = view->selEnds[SELEND_ANCHOR].position;
  // Answer 1 lets the edit go ahead. With no caret there is no text to ask about.
  if (!caret.paragraph) return 1;
  int32_t found = 0;
  if (view->selectionMode == 1) {
    // An empty range covers no unit, so no field can be touched.
    if (caret.paragraph == anchor.paragraph && caret.offset == anchor.offset) return 1;
    // The selection may have been made backwards, while the search runs forwards. Offsets decide
    // within one paragraph, and the chain's order decides between two.
    const bool caretFirst = caret.paragraph == anchor.paragraph ? caret.offset < anchor.offset
                                                                : NotAfter(caret.paragraph, anchor.paragraph);
    const TEXTPOSSTR& a = caretFirst ? caret : anchor;
    const TEXTPOSSTR& b = caretFirst ? anchor : caret;
    found = dlgFindCounterField(a.paragraph, a.offset, b.paragraph, b.offset);
  } else {
    // No range: the unit at the caret.
    found = dlgFindCounterField(caret.paragraph, caret.offset, caret.paragraph, caret.offset + 1u);
  }
  return found ? dlgConfirmSerialFieldEdit(view->window) : 1;
}

// Answers 1 when the object may be changed. *found tells the two reasons apart: 0 when there was
// no counter field to ask about, 1 when the user was asked.
int32_t dlgCheckSerialNumberSel(VIEWSTR* view, OBJECTSTR* object, int32_t* found) {
  if (found) *found = 0;
  if (!object || object->type != OBJ_TEXTFRAME) return 1;
  const TEXTSTORESTR* store = static_cast<TEXTFRAMESTR*>(object)->store;
  // The null last makes the search cover the store's whole chain, not just the part the frame
  // shows.
  if (!store || !dlgFindCounterField(store->first, 0, nullptr, 0)) return 1;
  if (found) *found = 1;
  return dlgConfirmSerialFieldEdit(view ? view->window : nullptr);
}
