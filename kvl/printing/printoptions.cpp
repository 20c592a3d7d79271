// More Options: the merge records, sides and options pages of the Print
// dialog. Headless, a script answers it ("dialog 1211: press 203; set 4 2;
// set 5 3; ok"); pressed buttons and changed items reach the procedure.
#include "printing/printoptions.h"

#include <algorithm>
#include <memory>
#include <string>

#include "data/merge.h"
#include "data/mergecmds.h"
#include "data/mergefields.h"
#include "data/mergeselect.h"
#include "doc/document.h"
#include "doc/frameservices.h"
#include "doc/layoutset.h"
#include "doc/view.h"
#include "gxmemman/pool.h"
#include "gxwin/dlgdraw.h"
#include "gxwin/gxres.h"
#include "gxwin/gxwin.h"
#include "kvos/trace.h"
#include "printing/addons.h"
#include "printing/calibration.h"
#include "printing/preview.h"
#include "printing/printdialog.h"
#include "printing/printing.h"
#include "printing/printmanager.h"
#include "stocks/artclip.h"
#include "stocks/layoutgeom.h"

#ifndef MB_ICONSTOP
#define MB_ICONSTOP 0x0010
#endif

struct PRNOPTIONSSTATE {
  PRINTSETSTR* settings = nullptr;
  VIEWSTR* view = nullptr;
  DOCUMENTSTR* document = nullptr;
  GXGENDIALOGSTR* fields = nullptr;
  HWND window = HWND();
  MERGESRCSTR* source = nullptr;  // the document's merge source, open while the dialog is
  int32_t mergePage = 0;          // the merge page is offered
  int32_t sidesPage = 0;          // the sides page is offered (two-sided stock)
  int32_t managerReachable = 0;
};

namespace {

constexpr uint32_t kDisabled = 0x100000u;
constexpr uint32_t kHidden = 0x200000u;
constexpr int32_t kMaxRefusals = 20;

void SetFlag(GXGENDIALOGSTR& f, uint32_t flag, bool on) {
  const uint32_t before = f.flags;
  f.flags = on ? (f.flags | flag) : (f.flags & ~flag);
  if (f.flags != before) f.flags |= GXDLG_CHANGED;
}

void SetValue(GXGENDIALOGSTR& f, int64_t value) {
  if (f.value != value) f.flags |= GXDLG_CHANGED;
  f.value = value;
}

bool On(const GXGENDIALOGSTR& f) { return f.value != 0 && !(f.flags & kDisabled); }

int32_t JobSides(PRINTSETSTR* s) {
  auto job = std::make_unique<PRINTJOBSTR>();
  *job = PRINTJOBSTR{};
  job->settings = *s;
  job->layoutSet = s->layoutSet;
  job->view = s->view;
  job->document = s->view ? s->view->document : nullptr;
  return stkJobSides(job.get());
}

// Whether the layout's stock carries artwork of its own (the sheet's or a
// block's) and none of it lets the background print under it (flag 4).
bool ArtworkHidesBackground(PRINTSETSTR* s) {
  LAYOUTSETSTR* set = s->layoutSet;
  const int32_t layout = s->layoutIndex;
  if (!set || layout < 0 || layout >= set->layoutCount) return false;
  bool art = stkLayoutArtRef(set, layout) != nullptr;
  const int32_t blocks = std::min<int32_t>(stkBlockCount(set, layout), LAYOUT_MAX_BLOCKS);
  for (int32_t b = 0; b < blocks && !art; ++b) art = stkBlockArtRef(set, b, layout) != nullptr;
  return art && !(stkArtFlags(set, -1, layout) & 4);
}

// The data records of the source: the first one left out when it holds
// the field names.
int32_t DataRecords(const PRINTSETSTR* s) { return std::max(0, s->recordsInSource - s->recordBase + 1); }

// ---------------------------------------------------------------------------
// Merge records page.

}  // namespace

void prnSetRangeFields(GXGENDIALOGSTR* f, MERGESRCSTR* source, PRINTSETSTR* s, int32_t rangeOn, int32_t refillFirst,
                       int32_t refillLast, int32_t selectionOn) {
  if (!f || !s) return;
  for (int32_t i : {PRN_MO_RANGE_THIRD, PRN_MO_FIRST, PRN_MO_LAST}) SetFlag(f[i], kDisabled, rangeOn == 0);
  // The settings' range, counted among the data records (every record
  // while none is set).
  if (refillFirst) SetValue(f[PRN_MO_FIRST], s->firstMergeRecord > 0 ? s->firstMergeRecord - s->recordBase + 1 : 1);
  if (refillLast)
    SetValue(f[PRN_MO_LAST], s->lastMergeRecord > 0 ? s->lastMergeRecord - s->recordBase + 1 : DataRecords(s));
  SetFlag(f[PRN_MO_SELECT], kDisabled, !(selectionOn && source));
}

namespace {

// The Print dialog running under the page follows a changed merge mode:
// its quantity mode (the count starting again) and its counts.
void FollowMergeMode(PRINTSETSTR* s) {
  prnSyncMergeMode(nullptr, s, 1);
  if (s->printDialogFields) prnRecountJob(s, s->printDialogFields, HWND());
}

// The merge choice of the settings' merge mode: 0 -> 1, 1 -> 2, 2 -> 3, 3 -> 4.
void prnMergePageInit(PRNOPTIONSSTATE* st) {
  GXGENDIALOGSTR* f = st->fields;
  PRINTSETSTR* s = st->settings;
  SetValue(f[PRN_MO_FIRST], 1);
  SetValue(f[PRN_MO_LAST], DataRecords(s));
  const int32_t mode = std::clamp(s->mergeMode, 0, 3);
  SetValue(f[PRN_MO_MERGE_CHOICE], mode + 1);
  if (mode == 2) {
    SetValue(f[PRN_MO_FIRST], s->firstMergeRecord - s->recordBase + 1);
    SetValue(f[PRN_MO_LAST], s->lastMergeRecord - s->recordBase + 1);
  }
  prnSetRangeFields(f, st->source, s, mode == 2, 0, 0, mode == 3);
  SetFlag(f[PRN_MO_MERGE], kDisabled, st->source == nullptr);
  FollowMergeMode(s);
}

void ClearStoredSelection(DOCUMENTSTR* d) {
  if (!d) return;
  vmFree(d->selectionList);
  d->selectionList = nullptr;
  d->selectionCount = 0;
  d->selectOnlyListed = 0;
}

// The merge choice made: the settings take it at once.
void ChooseMerge(PRNOPTIONSSTATE* st, int32_t control) {
  GXGENDIALOGSTR* f = st->fields;
  PRINTSETSTR* s = st->settings;
  DOCUMENTSTR* d = st->document;
  switch (control) {
    case PRN_MO_NO_MERGE:
    case PRN_MO_ALL_RECORDS:
      prnSetRangeFields(f, st->source, s, 0, 0, 0, 0);
      ClearStoredSelection(d);
      if (st->source) mrgSelectRecordList(st->source, 0, 0, nullptr);
      if (control == PRN_MO_NO_MERGE) {
        s->mergeMode = 0;
        s->mergeRecords = 0;
        s->mergeChoice = PRN_MERGE_CHOSEN_NONE;
      } else {
        s->mergeMode = 1;
        s->firstMergeRecord = s->recordBase;
        s->lastMergeRecord = s->recordsInSource;
        s->mergeRecords = DataRecords(s);
        s->mergeChoice = PRN_MERGE_CHOSEN_ALL;
      }
      break;
    case PRN_MO_RECORD_RANGE:
      prnSetRangeFields(f, st->source, s, 1, 0, 0, 0);
      if (st->source) mrgSelectRecordList(st->source, 0, 0, nullptr);
      s->mergeMode = 2;
      s->mergeChoice = PRN_MERGE_CHOSEN_RANGE;
      // The range is the one the page shows. The settings' first and last
      // may be positions within a stored selection (the selected records
      // were chosen before), not records of the source; a range the fields
      // cannot give is every data record.
      if (!prnApplyRecordRange(HWND(), f, s)) {
        s->firstMergeRecord = s->recordBase;
        s->lastMergeRecord = s->recordsInSource;
        s->mergeRecords = std::max(0, s->lastMergeRecord - s->firstMergeRecord + 1);
        s->requestedFirstRecord = 1;
        s->requestedLastRecord = s->mergeRecords;
      }
      break;
    case PRN_MO_SELECTED_RECORDS:
      prnSetRangeFields(f, st->source, s, 0, 0, 0, 1);
      s->mergeMode = 3;
      s->mergeChoice = PRN_MERGE_CHOSEN_SELECTED;
      s->firstMergeRecord = 1;
      s->lastMergeRecord = 0;
      if (st->source && d && d->selectionCount > 0 && d->selectionList) {
        mrgSelectRecordList(st->source, d->selectOnlyListed, d->selectionCount, d->selectionList);
        s->lastMergeRecord = mrgSelectedCount(st->source);
      }
      s->mergeRecords = std::max(0, s->lastMergeRecord);
      break;
    default:
      return;
  }
  SetValue(f[PRN_MO_MERGE_CHOICE], control - PRN_MO_NO_MERGE + 1);
  FollowMergeMode(s);
}

}  // namespace

int32_t prnApplyRecordRange(HWND, const GXGENDIALOGSTR* fields, PRINTSETSTR* s) {
  if (!fields || !s) return 0;
  const int64_t typedFirst = fields[PRN_MO_FIRST].value, typedLast = fields[PRN_MO_LAST].value;
  const int64_t first = int64_t{s->recordBase} + typedFirst - 1, last = int64_t{s->recordBase} + typedLast - 1;
  // Counted among the data records: a first of 0 would be the line of
  // field names of a source that has one.
  if (typedFirst < 1 || first <= 0 || last < first || last > s->recordsInSource) return 0;
  s->firstMergeRecord = static_cast<int32_t>(first);
  s->lastMergeRecord = static_cast<int32_t>(last);
  s->mergeRecords = static_cast<int32_t>(last - first + 1);
  s->requestedFirstRecord = static_cast<int32_t>(typedFirst);
  s->requestedLastRecord = static_cast<int32_t>(typedLast);
  // The Print dialog under the page counts the sets of the new range.
  if (s->printDialogFields) prnRecountJob(s, s->printDialogFields, HWND());
  return 1;
}

namespace {

// A first or last record typed: the choice becomes the range (the other
// number from the settings) and the typed range applies.
void RecordTyped(PRNOPTIONSSTATE* st, int32_t item) {
  GXGENDIALOGSTR* f = st->fields;
  PRINTSETSTR* s = st->settings;
  if (f[PRN_MO_MERGE_CHOICE].value != 3) {
    ChooseMerge(st, PRN_MO_RECORD_RANGE);
    prnSetRangeFields(f, st->source, s, 1, item == PRN_MO_LAST, item == PRN_MO_FIRST, 0);
  }
  prnApplyRecordRange(st->window, st->fields, st->settings);
}

// Another merge file attached: the document's new source opened, every
// record of it chosen; merge printing off when it does not open.
void AttachMergeFile(PRNOPTIONSSTATE* st) {
  DOCUMENTSTR* d = st->document;
  if (!d || !st->view) return;
  char16_t buffer[261] = {0};
  if (!mrgAttachMergeFileDialog(d, st->view, st->window, buffer)) return;
  if (st->source) mrgCloseSource(st->source);
  st->source = mrgOpenDocumentSource(d);
  GXGENDIALOGSTR* f = st->fields;
  PRINTSETSTR* s = st->settings;
  if (st->source) {
    s->recordsInSource = mrgRecordCount(st->source);
    s->recordBase = (d->flags & MRG_FLAG_FIRST_NAMES) ? 2 : 1;
    s->mergeMode = 1;
    s->mergeChoice = PRN_MERGE_CHOSEN_ALL;
    s->firstMergeRecord = s->recordBase;
    s->lastMergeRecord = s->recordsInSource;
    s->mergeRecords = DataRecords(s);
    SetValue(f[PRN_MO_MERGE_CHOICE], 2);
    SetValue(f[PRN_MO_FIRST], 1);
    SetValue(f[PRN_MO_LAST], DataRecords(s));
  } else {
    s->mergeMode = 0;
    s->mergeRecords = 0;
    s->mergeChoice = PRN_MERGE_CHOSEN_NONE;
    SetValue(f[PRN_MO_MERGE_CHOICE], 1);
  }
  for (int32_t i : {PRN_MO_MERGE, PRN_MO_MERGE_CHOICE}) SetFlag(f[i], kDisabled, !st->source);
  prnSetRangeFields(f, st->source, s, 0, 0, 0, 1);
  FollowMergeMode(s);
}

// OK on the merge page: a chosen range must lie within the source. 0 when
// it does not (the user is told; the dialog stays).
int32_t MergePageCheck(PRNOPTIONSSTATE* st) {
  if (!st->mergePage) return 1;
  PRINTSETSTR* s = st->settings;
  const int64_t choice = st->fields[PRN_MO_MERGE_CHOICE].value;
  if (choice == 3) {
    const int64_t first = st->fields[PRN_MO_FIRST].value, last = st->fields[PRN_MO_LAST].value;
    if (first <= 0 || last < first || int64_t{s->recordBase} + last - 1 > s->recordsInSource) {
      gxMessageBoxHelp(st->window, GXMAKEINTRESOURCE(2152), GXMAKEINTRESOURCE(2257), MB_OK | MB_ICONSTOP, 0);
      return 0;
    }
    prnApplyRecordRange(st->window, st->fields, st->settings);
  } else if (choice == 4) {
    s->firstMergeRecord = 1;
    s->lastMergeRecord = st->source ? mrgSelectedCount(st->source) : 0;
  } else if (choice == 2) {
    s->firstMergeRecord = s->recordBase;
    s->lastMergeRecord = s->recordsInSource;
  }
  if (choice >= 2) s->mergeRecords = std::max(0, s->lastMergeRecord - s->firstMergeRecord + 1);
  return 1;
}

void prnMergePageSave(PRNOPTIONSSTATE* st) {
  if (st->settings->mergeMode != 3) ClearStoredSelection(st->document);
}

// ---------------------------------------------------------------------------
// Sides page.

void prnSidesPageInit(PRNOPTIONSSTATE* st) {
  GXGENDIALOGSTR* f = st->fields;
  const PRINTSETSTR* s = st->settings;
  if (st->sidesPage) {
    SetValue(f[PRN_MO_BACK], (s->printFlags & PRN_FLAG_2_INSIDE) ? 1 : 0);
    SetValue(f[PRN_MO_FRONT], (s->printFlags & PRN_FLAG_2_OUTSIDE) ? 1 : 0);
    SetValue(f[PRN_MO_REVERSE], (s->sideFlags & PRN_SIDE_REVERSE_BACK) ? 1 : 0);
    SetValue(f[PRN_MO_PAUSE], (s->sideFlags & PRN_SIDE_TURN_PROMPT) ? 1 : 0);
    SetValue(f[PRN_MO_FRONTS_FIRST], (s->sideFlags & PRN_SIDE_ONE_AT_A_TIME) ? 1 : 0);
    return;
  }
  for (int32_t i = PRN_MO_BACK; i <= PRN_MO_PAUSE; ++i) {
    SetFlag(f[i], kDisabled, true);
    SetValue(f[i], i == PRN_MO_FRONT ? 1 : 0);
  }
}

int16_t SideFlagsOf(const GXGENDIALOGSTR* f) {
  return static_cast<int16_t>((f[PRN_MO_REVERSE].value ? PRN_SIDE_REVERSE_BACK : 0) |
                              (f[PRN_MO_PAUSE].value ? PRN_SIDE_TURN_PROMPT : 0) |
                              (f[PRN_MO_FRONTS_FIRST].value ? PRN_SIDE_ONE_AT_A_TIME : 0));
}

// The sides ticked: the first and end side at once; the buttons that need
// a side (OK: one of them; reverse: the back; pause and fronts first:
// both). Answers whether OK may be pressed.
int32_t prnSidesEnable(PRNOPTIONSSTATE* st) {
  GXGENDIALOGSTR* f = st->fields;
  PRINTSETSTR* s = st->settings;
  const bool back = f[PRN_MO_BACK].value != 0, front = f[PRN_MO_FRONT].value != 0;
  s->firstSide = front ? 0 : 1;
  s->endSide = back ? 2 : 1;
  SetFlag(f[PRN_MO_REVERSE], kDisabled, !back);
  SetFlag(f[PRN_MO_PAUSE], kDisabled, !(back && front));
  SetFlag(f[PRN_MO_FRONTS_FIRST], kDisabled, !(back && front));
  return back || front ? 1 : 0;
}

void prnSidesPageSave(PRNOPTIONSSTATE* st) {
  const GXGENDIALOGSTR* f = st->fields;
  PRINTSETSTR* s = st->settings;
  const bool back = f[PRN_MO_BACK].value != 0, front = f[PRN_MO_FRONT].value != 0;
  uint16_t flags = static_cast<uint16_t>(s->printFlags & 0x7FF);
  if (front) flags |= PRN_FLAG_2_OUTSIDE;
  if (back) flags |= PRN_FLAG_2_INSIDE;
  if (f[PRN_MO_REVERSE].value) flags |= PRN_FLAG_2_REVERSE;
  if (f[PRN_MO_PAUSE].value) flags |= PRN_FLAG_2_PROMPT;
  if (f[PRN_MO_FRONTS_FIRST].value) flags |= PRN_FLAG_2_LAST;
  s->printFlags = flags;
  s->firstSide = front ? 0 : 1;
  s->endSide = back ? 2 : 1;
  s->sideFlags = SideFlagsOf(f);
}

// ---------------------------------------------------------------------------
// Options page.

void prnOptionsPageInit(PRNOPTIONSSTATE* st) {
  GXGENDIALOGSTR* f = st->fields;
  PRINTSETSTR* s = st->settings;
  const bool marks = s->labelMarks != PRN_MARKS_NONE;
  SetValue(f[PRN_MO_MARKS], marks ? 1 : 0);
  // The type: label outlines ticked (and fixed while there are no marks).
  SetValue(f[PRN_MO_OUTLINES], !marks || s->labelMarks == PRN_MARKS_OUTLINES ? 1 : 0);
  SetFlag(f[PRN_MO_OUTLINES], kDisabled, !marks);
  SetValue(f[PRN_MO_BACKGROUND], s->printBackgrounds ? 1 : 0);
  SetValue(f[PRN_MO_TO_FILE], s->printToFile ? 1 : 0);
  SetValue(f[PRN_MO_OVERFLOW], s->checkOverflow ? 1 : 0);
  SetValue(f[PRN_MO_CLIP], s->clipPrinting ? 1 : 0);
  const bool hideClip = (s->printFlags2 & PRN_FLAG2_HIDE_CLIP) != 0;
  SetFlag(f[PRN_MO_CLIP], kDisabled | kHidden, hideClip);
  SetValue(f[PRN_MO_MANAGER], st->managerReachable && s->usePrintManager ? 1 : 0);
  SetFlag(f[PRN_MO_MANAGER], kDisabled, !st->managerReachable);
  if (ArtworkHidesBackground(s)) {
    SetValue(f[PRN_MO_BACKGROUND], 0);
    SetFlag(f[PRN_MO_BACKGROUND], kDisabled, true);
  }
  // An add-on stock prints through its engine, never into a file.
  if (prnJobAddOnMask(s) & 8) {
    SetValue(f[PRN_MO_TO_FILE], 0);
    SetFlag(f[PRN_MO_TO_FILE], kDisabled, true);
  }
}

void prnOptionsPageSave(PRNOPTIONSSTATE* st) {
  const GXGENDIALOGSTR* f = st->fields;
  PRINTSETSTR* s = st->settings;
  auto bit2 = [&](uint32_t bit, bool on) { s->printFlags2 = on ? (s->printFlags2 | bit) : (s->printFlags2 & ~bit); };
  auto bit = [&](uint32_t b, bool on) {
    s->printFlags = static_cast<uint16_t>(on ? (s->printFlags | b) : (s->printFlags & ~b));
  };
  s->printToFile = On(f[PRN_MO_TO_FILE]) ? 1 : 0;
  s->checkOverflow = On(f[PRN_MO_OVERFLOW]) ? 1 : 0;
  bit2(PRN_FLAG2_TO_FILE, s->printToFile != 0);
  bit2(PRN_FLAG2_CHECK_OVERFLOW, s->checkOverflow != 0);
  if (prnCurrentCalibration()->printer[0]) prnStoreCalibration();
  const bool marksOff = (f[PRN_MO_MARKS].flags & kDisabled) != 0;
  const bool marks = On(f[PRN_MO_MARKS]);
  const bool outlines = f[PRN_MO_OUTLINES].value != 0;
  s->labelMarks = !marks ? PRN_MARKS_NONE : outlines ? PRN_MARKS_OUTLINES : PRN_MARKS_CROP;
  if (!marksOff) {
    bit(PRN_FLAG_LABEL_MARKS, marks);
    bit2(PRN_FLAG2_CROP_MARKS, marks && !outlines);
  }
  if (!(f[PRN_MO_CLIP].flags & kDisabled)) {
    s->clipPrinting = f[PRN_MO_CLIP].value ? 1 : 0;
    bit2(PRN_FLAG2_CLIP, s->clipPrinting != 0);
  }
  const bool backgroundOff = (f[PRN_MO_BACKGROUND].flags & kDisabled) != 0;
  s->printBackgrounds = !backgroundOff && f[PRN_MO_BACKGROUND].value ? 1 : 0;
  if (!backgroundOff) bit(PRN_FLAG_BACKGROUND, s->printBackgrounds != 0);
  s->usePrintManager = st->managerReachable && On(f[PRN_MO_MANAGER]) ? 1 : 0;
}

}  // namespace

void prnEnableField(GXGENDIALOGSTR* fields, int32_t field, int32_t enable) {
  if (!fields || field < 0) return;
  SetFlag(fields[field], kDisabled, enable == 0);
}

void prnLoadMergeRecords(PRINTSETSTR* s, DOCUMENTSTR* d) {
  if (!s) return;
  s->mergeMode = 0;
  s->mergeRecords = s->recordsInSource = 0;
  s->recordBase = 1;
  if (!d || !d->mergeSourceName || !d->mergeSourceName[0]) return;
  MERGESRCSTR* source = mrgOpenDocumentSource(d);
  if (!source) return;
  s->recordsInSource = mrgRecordCount(source);
  s->recordBase = (d->flags & MRG_FLAG_FIRST_NAMES) ? 2 : 1;
  if (s->mergeChoice == PRN_MERGE_CHOSEN_NONE) {
    mrgCloseSource(source);
    return;
  }
  // A record range or every record chosen on these settings holds over a
  // selection the document keeps (cancelled More Options leave it stored).
  if (prnStoredSelectionApplies(s->mergeChoice) && d->selectionCount > 0 && d->selectionList) {
    s->mergeMode = 3;
    mrgSelectRecordList(source, d->selectOnlyListed, d->selectionCount, d->selectionList);
    s->firstMergeRecord = 1;
    s->lastMergeRecord = mrgSelectedCount(source);
  } else if (s->mergeChoice == PRN_MERGE_CHOSEN_RANGE && s->requestedFirstRecord > 0) {
    s->mergeMode = 2;
    s->firstMergeRecord = s->recordBase + s->requestedFirstRecord - 1;
    s->lastMergeRecord = std::min(s->recordsInSource, s->recordBase + s->requestedLastRecord - 1);
  } else {
    s->mergeMode = 1;
    s->firstMergeRecord = s->recordBase;
    s->lastMergeRecord = s->recordsInSource;
  }
  mrgCloseSource(source);
  s->mergeRecords = std::max(0, s->lastMergeRecord - s->firstMergeRecord + 1);
  if (s->mergeRecords <= 0) s->mergeMode = 0;
}

LRESULT prnOptionsDialogProc(HWND dialog, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message == GXDLG_ITEMCHANGED) {
    const auto* n = reinterpret_cast<const GXDLGNOTIFYSTR*>(lParam);
    auto* st = n ? reinterpret_cast<PRNOPTIONSSTATE*>(n->state) : nullptr;
    if (!st) return 0;
    st->window = dialog;
    // Items that are off take no input.
    if (n->item < 0 || n->item >= PRN_MO_ITEMS || (st->fields[n->item].flags & kDisabled)) return 0;
    switch (n->item) {
      case PRN_MO_MERGE_CHOICE: {
        const int64_t v = st->fields[PRN_MO_MERGE_CHOICE].value;
        if (v < 1 || v > 4) return 0;
        ChooseMerge(st, PRN_MO_NO_MERGE + static_cast<int32_t>(v) - 1);
        return 1;
      }
      case PRN_MO_FIRST:
      case PRN_MO_LAST:
        RecordTyped(st, n->item);
        return 1;
      case PRN_MO_BACK:
      case PRN_MO_FRONT:
        prnSidesEnable(st);
        return 1;
      case PRN_MO_REVERSE:
      case PRN_MO_PAUSE:
      case PRN_MO_FRONTS_FIRST:
        st->settings->sideFlags = SideFlagsOf(st->fields);
        return 1;
      case PRN_MO_MARKS:
        SetFlag(st->fields[PRN_MO_OUTLINES], kDisabled, st->fields[PRN_MO_MARKS].value == 0);
        return 1;
      default:
        return 0;
    }
  }
  if (message != WM_COMMAND) return 0;
  auto* st = reinterpret_cast<PRNOPTIONSSTATE*>(lParam);
  if (!st) return 0;
  st->window = dialog;
  GXGENDIALOGSTR* f = st->fields;
  const int32_t control = static_cast<int32_t>(wParam & 0xFFFF);
  switch (control) {
    case PRN_MO_NO_MERGE:
    case PRN_MO_ALL_RECORDS:
    case PRN_MO_RECORD_RANGE:
    case PRN_MO_SELECTED_RECORDS:
      if (!st->mergePage || (f[PRN_MO_MERGE_CHOICE].flags & kDisabled)) return 0;
      ChooseMerge(st, control);
      return 1;
    case PRN_MO_SELECT_CONTROL:
      if (!st->mergePage || (f[PRN_MO_SELECT].flags & kDisabled) || !st->view) return 0;
      if (mrgSelectRecordsDialog(st->view, dialog)) ChooseMerge(st, PRN_MO_SELECTED_RECORDS);
      return 1;
    case PRN_MO_ATTACH_CONTROL:
      AttachMergeFile(st);
      return 1;
    case PRN_MO_BACK_CONTROL:
    case PRN_MO_FRONT_CONTROL: {
      // A click turns the box over.
      GXGENDIALOGSTR& box = f[control == PRN_MO_BACK_CONTROL ? PRN_MO_BACK : PRN_MO_FRONT];
      if (!st->sidesPage || (box.flags & kDisabled)) return 0;
      SetValue(box, box.value ? 0 : 1);
      prnSidesEnable(st);
      return 1;
    }
    case PRN_MO_REVERSE_CONTROL:
    case PRN_MO_PAUSE_CONTROL:
    case PRN_MO_FRONTS_FIRST_CONTROL: {
      GXGENDIALOGSTR& box = f[control == PRN_MO_REVERSE_CONTROL ? PRN_MO_REVERSE
                              : control == PRN_MO_PAUSE_CONTROL  ? PRN_MO_PAUSE
                                                                 : PRN_MO_FRONTS_FIRST];
      if (!st->sidesPage || (box.flags & kDisabled)) return 0;
      SetValue(box, box.value ? 0 : 1);
      st->settings->sideFlags = SideFlagsOf(f);
      return 1;
    }
    case PRN_MO_MARKS_CONTROL:
      SetValue(f[PRN_MO_MARKS], f[PRN_MO_MARKS].value ? 0 : 1);
      SetFlag(f[PRN_MO_OUTLINES], kDisabled, f[PRN_MO_MARKS].value == 0);
      return 1;
    default:
      return 0;
  }
}

int32_t prnPrintOptionsDialog(HWND window, VIEWSTR* view, PRINTSETSTR* s) {
  if (!s) return 0;
  int32_t count = 0;
  GXGENDIALOGSTR* fields = gxLoadDialogData(gxGetAppRes(), PRN_OPTIONS_DIALOG, &count);
  if (!fields || count < PRN_MO_ITEMS) {
    kvos::Trace("print: the More Options dialog cannot be loaded");
    gxFreeDialogData(fields, count);
    return 0;
  }
  PRNOPTIONSSTATE st;
  st.settings = s;
  st.view = view;
  st.document = view ? view->document : nullptr;
  st.fields = fields;
  st.window = window;
  fields[PRN_MO_PAGES].value = 3;
  if (st.document && st.document->mergeSourceName && st.document->mergeSourceName[0])
    st.source = mrgOpenDocumentSource(st.document);
  st.mergePage = st.source ? 1 : 0;
  st.sidesPage = JobSides(s) > 1 ? 1 : 0;
  st.managerReachable = prnConnectPrintManager() ? 1 : 0;
  // A page not offered has its items off.
  auto offer = [&](int32_t first, int32_t last, bool on) {
    for (int32_t i = first; i <= last; ++i) SetFlag(fields[i], kDisabled | kHidden, !on);
  };
  offer(PRN_MO_MERGE, PRN_MO_SELECT, st.mergePage != 0);
  offer(PRN_MO_BACK, PRN_MO_PAUSE, st.sidesPage != 0);
  if (st.mergePage) prnMergePageInit(&st);
  prnSidesPageInit(&st);
  prnOptionsPageInit(&st);
  // The sides ticked apply at once; a dialog left with no side ticked
  // (which cannot be confirmed) leaves the sides printed before.
  const int32_t firstSide = s->firstSide, endSide = s->endSide;
  int32_t ok = 0;
  for (int32_t shown = 0; shown < kMaxRefusals; ++shown) {
    ok = gxGenDialogBox(gxGetAppRes(), PRN_OPTIONS_DIALOG, window, prnOptionsDialogProc, fields, count,
                        reinterpret_cast<intptr_t>(&st));
    if (!ok) break;
    // Unticking both sides leaves OK disabled: the dialog stays.
    if (st.sidesPage && !fields[PRN_MO_BACK].value && !fields[PRN_MO_FRONT].value) {
      ok = 0;
      if (gxDialogAnsweredByDefault(PRN_OPTIONS_DIALOG)) break;
      continue;
    }
    if (MergePageCheck(&st)) break;
    ok = 0;
    if (gxDialogAnsweredByDefault(PRN_OPTIONS_DIALOG)) break;
  }
  if (ok) {
    if (st.mergePage) prnMergePageSave(&st);
    if (st.sidesPage) prnSidesPageSave(&st);
    prnOptionsPageSave(&st);
    // (The preview's label borders switch keeps its own state.)
    uint32_t now2 = 0;
    prnProgramPrintFlags(nullptr, &now2);
    prnSetProgramPrintFlags(s->printFlags, (s->printFlags2 & ~PRN_FLAG2_PREVIEW_BORDERS) |
                                               (now2 & PRN_FLAG2_PREVIEW_BORDERS));
    appSaveSettings(0, 0);
  }
  if (!ok && s->endSide <= s->firstSide) {
    s->firstSide = firstSide;
    s->endSide = endSide;
  }
  if (st.source) mrgCloseSource(st.source);
  gxFreeDialogData(fields, count);
  return ok;
}
