// The Print dialog: its fields come from the dialog's template (data 2002
// of the designer's resources) and the window library runs it; headless, a
// script answers it ("dialog 2002: set 0 3; pick 2 1; ok"), a pressed
// Preview (control 3) reaching the procedure.
#include "printing/printdialog.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "canvas/picturecreate.h"
#include "data/merge.h"
#include "data/mergefields.h"
#include "data/mergeselect.h"
#include "data/counters.h"
#include "doc/fieldservices.h"
#include "doc/document.h"
#include "doc/frameservices.h"
#include "doc/layoutset.h"
#include "doc/services.h"
#include "doc/view.h"
#include "gxwin/dlgdraw.h"
#include "gxwin/dlgitems.h"
#include "gxwin/dlgwindow.h"
#include "gxwin/gxres.h"
#include "gxwin/gxwin.h"
#include "gxwin/print.h"
#include "gxwin/waitcursor.h"
#include "kvos/trace.h"
#include "kvos/utf.h"
#include "printing/addons.h"
#include "printing/addonstock.h"
#include "printing/calibration.h"
#include "printing/devices.h"
#include "printing/output.h"
#include "printing/preview.h"
#include "printing/printdlgsize.h"
#include "printing/printing.h"
#include "printing/printmanager.h"
#include "printing/printoptions.h"
#include "printing/printsetup.h"
#include "printing/sheetprint.h"
#include "stocks/layoutgeom.h"
#include "stocks/selectstock.h"
#include "stocks/stocks.h"
#include "stocks/sheetpreview.h"
#include "text/layout.h"

#ifndef MB_ICONSTOP
#define MB_ICONSTOP 0x0010
#endif

namespace {

constexpr int32_t kMaxCopies = 9999;
constexpr const char16_t* kOptionsSection = u"PrintOptions";
constexpr int32_t kMaxRefusals = 20;

}  // namespace

// What the procedure works on while the dialog is open: the design range
// the user is choosing (the settings take it when the dialog is confirmed)
// and whether the whole dialog shows.
struct PRNDIALOGSTATE {
  PRINTSETSTR* settings = nullptr;
  GXGENDIALOGSTR* fields = nullptr;
  // The device list of the chosen output (printers, or the add-on's
  // devices) and the entry last chosen from it.
  PRINTDLGSTR devices;
  int64_t appliedDevice = -1;
  int32_t previewPressed = 0;
  int32_t exportChosen = 0;  // Export to PDF chose a file: the job is a PDF export
  PRINTSETSTR exportTarget{};
  HWND owner = HWND();
  PRNDESIGNRANGE range{};
  int32_t expanded = 0;
  int32_t mergeSets = 0;  // the document's merge source has records: merge sets are printed
  int32_t mergeRecords = 0;
  int32_t count = 0;  // fields of the dialog
  // The outputs (the standard printer, then the add-ons offered) and,
  // while an add-on is chosen, its devices and qualities. With `narrowed`
  // the add-ons are those the label type's stocks name (addOnList), and
  // only the device setups those stocks name are listed; otherwise every
  // available add-on is offered for a disc label (ownAddOns), none for
  // other labels.
  PRNADDONLIST addOnList;
  int32_t narrowed = 0;
  ADDONENTRYSTR* ownAddOns = nullptr;
  ADDONENTRYSTR* addOns = nullptr;
  int32_t addOnCount = 0;
  std::vector<std::u16string> outputNames, qualities;
  std::vector<const char16_t*> outputEntries, qualityEntries;
  int32_t copies[PRN_MAX_BLOCKS] = {0};  // copies of each design per block, as last counted
  int32_t sheetPlan = 0;                 // labels per sheet known (the counts ran)
  PRNDLGSIZESTR size;                    // the window's heights, measured as it opens
  int32_t printChecked = 0;              // Print passed its checks and ended the dialog
};

namespace {

// A text of the designer's strings with each "%s" filled in turn.
std::u16string Formatted(uint32_t id, std::initializer_list<std::u16string> values) {
  char16_t format[256] = {0};
  gxLoadString(gxGetAppRes(), id, format, 256);
  std::u16string text(format), out;
  auto value = values.begin();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'%' && i + 1 < text.size() && text[i + 1] == u's' && value != values.end()) {
      out += *value++;
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

// A reference as compared: ASCII letters in lower case.
std::u16string Folded(const GXCHAR* text) {
  std::u16string out = text ? std::u16string(text) : std::u16string();
  for (char16_t& c : out)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return out;
}

std::u16string LoadedString(uint32_t id, const char16_t* otherwise = u"") {
  std::u16string text = Formatted(id, {});
  return text.empty() ? std::u16string(otherwise) : text;
}

// The designs of a block of the settings' layout; 0 when there is none.
int32_t BlockDesigns(const PRINTSETSTR* s, int32_t block) {
  const LAYOUTSETSTR* set = s->layoutSet;
  const int32_t layout = s->layoutIndex;
  if (!set || layout < 0 || layout >= set->layoutCount || !set->blocks[layout]) return 0;
  if (block < 0 || block >= stkBlockCount(const_cast<LAYOUTSETSTR*>(set), layout)) return 0;
  return std::max(0, set->blocks[layout][block].designCount);
}

// The sides a print starts with, counted on the job stock the settings
// hold (see prnStartSides).
void LoadSides(PRINTSETSTR* s, int32_t block) {
  auto job = std::make_unique<PRINTJOBSTR>();
  *job = PRINTJOBSTR{};
  job->settings = *s;
  job->layoutSet = s->layoutSet;
  job->view = s->view;
  job->document = s->view ? s->view->document : nullptr;
  prnStartSides(s, s->layoutSet, stkJobSides(job.get()), block);
}

void SetFlag(GXGENDIALOGSTR& field, uint32_t flag, bool on) {
  const uint32_t before = field.flags;
  field.flags = on ? (field.flags | flag) : (field.flags & ~flag);
  if (field.flags != before) field.flags |= GXDLG_CHANGED;
}

// The range's fields from the range: its mode, its numbers counted from
// 1, the collapsed dialog's box; the numbers only take input for a range.
void ShowRange(GXGENDIALOGSTR* f, const PRNDESIGNRANGE& r) {
  f[PRN_PD_RANGE_MODE].value = r.mode + 1;
  f[PRN_PD_RANGE_FIRST].value = r.first + 1;
  f[PRN_PD_RANGE_LAST].value = r.last + 1;
  const bool range = r.mode == 2;
  if (range) {
    SetFlag(f[PRN_PD_CURRENT_ONLY], PRN_FIELD_INDETERMINATE, true);
  } else {
    SetFlag(f[PRN_PD_CURRENT_ONLY], PRN_FIELD_INDETERMINATE, false);
    f[PRN_PD_CURRENT_ONLY].value = r.mode;
  }
  for (int32_t i : {PRN_PD_RANGE_FIRST, PRN_PD_RANGE_LAST, PRN_PD_RANGE_THIRD})
    SetFlag(f[i], PRN_FIELD_DISABLED, !range);
  for (int32_t i : {PRN_PD_RANGE_MODE, PRN_PD_RANGE_FIRST, PRN_PD_RANGE_LAST, PRN_PD_CURRENT_ONLY})
    f[i].flags |= GXDLG_CHANGED;
}

// The typed first and last designs become the range when they make one
// (1 <= first <= last <= designs); 1 when taken.
int32_t TakeTypedRange(PRNDIALOGSTATE* state) {
  const int64_t first = state->fields[PRN_PD_RANGE_FIRST].value, last = state->fields[PRN_PD_RANGE_LAST].value;
  if (first < 1 || first > last || last > state->range.count) return 0;
  state->range.first = static_cast<int32_t>(first - 1);
  state->range.last = static_cast<int32_t>(last - 1);
  return 1;
}

// The design range's buttons: all designs, the current one, a range, and
// the collapsed dialog's box (ticked: the current design, else all).
void ChooseRange(PRNDIALOGSTATE* state, int32_t control) {
  GXGENDIALOGSTR* f = state->fields;
  PRNDESIGNRANGE& r = state->range;
  if (control == PRN_PD_CURRENT_BOX)
    control = f[PRN_PD_CURRENT_ONLY].value && !(f[PRN_PD_CURRENT_ONLY].flags & PRN_FIELD_INDETERMINATE)
                  ? PRN_PD_CURRENT_DESIGN
                  : PRN_PD_ALL_DESIGNS;
  if (control == PRN_PD_CURRENT_DESIGN) {
    r.mode = 1;
    r.first = r.last = std::clamp(r.currentDesign, 0, std::max(0, r.count - 1));
  } else if (control == PRN_PD_DESIGN_RANGE) {
    r.mode = 2;
    TakeTypedRange(state);
  } else {
    r.mode = 0;
    r.first = 0;
    r.last = std::max(0, r.count - 1);
  }
  ShowRange(f, r);
}

// The design range the print takes from the open dialog: the one chosen,
// or none while merge sets print (the range's controls are off then, so a
// range chosen earlier must not narrow the sets).
PRNDESIGNRANGE PrintedRange(const PRNDIALOGSTATE* state) {
  PRNDESIGNRANGE r = state->range;
  if (state->mergeSets) {
    r.mode = 0;
    r.first = 0;
    r.last = std::max(0, r.count - 1);
  }
  return r;
}

// The records a merge set prints: those the merge page chose (at once,
// while More Options is still open), else every data record of the
// source the dialog found.
int32_t MergeSetRecords(const PRNDIALOGSTATE* state) {
  const PRINTSETSTR* s = state->settings;
  return std::max(1, s->mergeMode > 0 && s->mergeRecords > 0 ? s->mergeRecords : state->mergeRecords);
}

void SetText(GXGENDIALOGSTR& field, const std::u16string& text) {
  if (!field.text || field.textSize <= 0) return;
  const size_t n = std::min(text.size(), static_cast<size_t>(field.textSize - 1));
  std::copy_n(text.c_str(), n, field.text);
  field.text[n] = 0;
  field.flags |= GXDLG_CHANGED;
}

}  // namespace

// The quantity's caption and the sheets the print takes, from what the
// settings hold now (the quantity or sheets entered, by quantity mode) and
// what the dialog is choosing (the design range; merge sets in quantity
// mode 2); an entered sheet count too small for one set of the designs
// grows to what they need.
void prnRecountJob(PRINTSETSTR* s, GXGENDIALOGSTR* f, HWND) {
  PRNDIALOGSTATE* state = s ? s->printDialogState : nullptr;
  if (!state || !f || state->fields != f || state->count <= PRN_PD_SHEETS_TEXT) return;
  auto job = std::make_unique<PRINTJOBSTR>();
  *job = PRINTJOBSTR{};
  job->settings = *s;
  job->layoutSet = s->layoutSet;
  job->view = s->view;
  job->document = s->view ? s->view->document : nullptr;
  PRINTSETSTR& c = job->settings;
  const bool sheets = s->quantityMode == 1;
  c.quantity = std::clamp(s->quantity, 1, kMaxCopies);
  c.sheets = std::clamp(s->sheets, 1, kMaxCopies);
  c.designRange = PrintedRange(state);
  c.mergeMode = 0;
  if (s->quantityMode == 2) {
    // Merge sets: the records the merge page chose, else every data
    // record of the source the dialog found.
    c.mergeMode = 1;
    c.mergeRecords = MergeSetRecords(state);
  }
  PRNSHEETPLAN plan{};
  prnBuildSheetPlan(job.get(), &plan);
  int32_t raised = 0;
  prnComputeQuantities(&c, &plan, &raised);
  std::copy_n(c.copiesPerDesign, PRN_MAX_BLOCKS, state->copies);
  state->sheetPlan = 1;
  if (raised && sheets) {
    f[PRN_PD_QUANTITY].value = c.sheets;
    f[PRN_PD_QUANTITY].flags |= GXDLG_CHANGED;
  }
  char16_t caption[64] = {0};
  gxLoadString(gxGetAppRes(), static_cast<uint32_t>(prnQuantityCaption(&c, &plan)), caption, 64);
  SetText(f[PRN_PD_CAPTION], caption);
  SetText(f[PRN_PD_SHEETS_TEXT], prnSheetsText(&c));
}

// Field 0 read by the quantity mode (field 3; merge sets while the
// dialog prints them): the sheets in mode 1, else the quantity; then the
// recount.
void prnRecountByMode(HWND window, GXGENDIALOGSTR* f, PRINTSETSTR* s) {
  PRNDIALOGSTATE* state = s ? s->printDialogState : nullptr;
  if (!state || !f || state->fields != f) return;
  const int32_t entered = static_cast<int32_t>(std::clamp<int64_t>(f[PRN_PD_QUANTITY].value, 1, kMaxCopies));
  const bool sheets = f[PRN_PD_MODE].value == 2 && !(f[PRN_PD_MODE].flags & PRN_FIELD_DISABLED);
  s->quantityMode = state->mergeSets ? 2 : sheets ? 1 : 0;
  if (s->quantityMode == 1) s->sheets = entered;
  else s->quantity = entered;
  prnRecountJob(s, f, window);
}


namespace {
// Print dialogs open now (the Print dialog, printer calibration): while
// one is, a change of the printer's settings does not rebuild the
// measuring context under it.
int32_t g_openPrinterDialogs = 0;
}  // namespace

void prnSetOpenPrinterDialogs(int32_t count) { g_openPrinterDialogs = count < 0 ? 0 : count; }
int32_t prnOpenPrinterDialogs() { return g_openPrinterDialogs; }

int32_t prnStockAddOnName(PRINTSETSTR* s, GXCHAR* name, int32_t capacity) {
  if (!name || capacity <= 1) return 0;
  name[0] = 0;
  if (!s || !s->jobStock.inUse) return 0;
  LABELSTOCKSTR* stock = &s->jobStock.record;
  const GXCHAR* type = stkGetAttribute(stock, u"CustomPrintType", nullptr);
  const GXCHAR* addOn = stkGetAttribute(stock, u"CustomPrintDLL", nullptr);
  if (!prnIsBitmapType(type) || !addOn || !addOn[0]) return 0;
  const std::u16string text(addOn);
  const size_t n = std::min(text.size(), static_cast<size_t>(capacity - 1));
  std::copy_n(text.c_str(), n, name);
  name[n] = 0;
  return 1;
}

namespace {

// Whether the job stock names the add-on (its "CustomPrintDLL", whatever
// its print type): it is a stock of that add-on's own.
bool JobStockNamesAddOn(PRINTSETSTR* s, const GXCHAR* addOn) {
  if (!s || !s->jobStock.inUse || !addOn || !addOn[0]) return false;
  const GXCHAR* own = stkGetAttribute(&s->jobStock.record, u"CustomPrintDLL", nullptr);
  if (!own || !own[0]) return false;
  GXCHAR name[262] = {0};
  prnDllNameOfRef(own, name, 262);
  return Folded(name) == Folded(addOn);
}

// The stock and output check; `shown`: the Print dialog is open (it then
// settles an add-on stock on the standard printer as plain paper).
int32_t CheckStockOutput(HWND window, bool shown, PRINTSETSTR* s) {
  if (!s) return 0;
  // A plain-paper print takes any stock, and a PDF export draws every
  // design itself.
  if (s->outputKind == PRN_OUT_PLAIN_PAPER || s->outputKind == PRN_OUT_PDF) return 1;
  GXCHAR stockAddOn[262] = {0};
  const bool addOnChosen = s->outputKind == PRN_OUT_ENGINE && s->addOnName[0];
  if (!prnStockAddOnName(s, stockAddOn, 262)) {
    // A stock that names no add-on to print through prints on a printer
    // and on a disc printer; an engine that prints only its own stocks
    // takes it when the stock is one of them (its add-on named).
    if (!addOnChosen || !s->engine || !prnEngineNeedsItsStocks(s->engine)) return 1;
    if (JobStockNamesAddOn(s, s->addOnName)) return 1;
  } else if (addOnChosen) {
    std::u16string chosen(s->addOnName);
    if (s->deviceSetupName[0]) chosen += u"\\" + std::u16string(s->deviceSetupName);
    if (stkSameCategory(stockAddOn, chosen.c_str())) return 1;
  } else if (shown) {
    // The standard printer prints an add-on stock as plain paper.
    s->outputKind = PRN_OUT_PLAIN_PAPER;
    return 1;
  }
  if (shown) {
    // The output's own words: its disc-type and device captions (an
    // output without them names the stock and the add-on instead).
    GXCHAR discType[128] = {0}, device[128] = {0};
    prnDialogText(window, s, 9, discType, 128);
    prnDialogText(window, s, 2, device, 128);
    std::u16string what = discType[0]              ? std::u16string(discType)
                          : s->jobStock.name[0]   ? std::u16string(s->jobStock.name)
                                                  : std::u16string(stockAddOn);
    std::u16string with = device[0]     ? std::u16string(device)
                          : addOnChosen ? std::u16string(s->addOnName)
                                        : std::u16string(u"printer");
    for (std::u16string* t : {&what, &with})
      t->erase(std::remove_if(t->begin(), t->end(), [](char16_t c) { return c == u'&' || c == u':'; }), t->end());
    const std::u16string text = Formatted(1837, {what, with});
    gxMessageBoxHelp(window, text.c_str(), LoadedString(2257, u"Error").c_str(), MB_OK | MB_ICONSTOP, 0);
  }
  return 0;
}

}  // namespace

int32_t prnCheckStockOutput(HWND window, PRINTSETSTR* s) { return CheckStockOutput(window, window != HWND(), s); }

int32_t prnCheckMergeFields(HWND window, PRINTSETSTR* s) {
  if (!s || s->mergeMode <= 0 || !s->layoutSet || !s->view || !s->view->document) return 0;
  DOCUMENTSTR* d = s->view->document;
  // The designs are laid out as a print would lay them out; a merge field
  // met on the way marks the document.
  auto job = std::make_unique<PRINTJOBSTR>();
  *job = PRINTJOBSTR{};
  job->settings = *s;
  job->layoutSet = s->layoutSet;
  job->document = d;
  job->view = s->view;
  const uint16_t marks = d->fieldMarks2;
  const int32_t savedRecord = d->mergeRecord, savedPrinting = d->printing;
  const int32_t sides = std::max(1, stkJobSides(job.get()));
  const int32_t blocks = std::min<int32_t>(stkJobBlockCount(job.get()), PRN_MAX_BLOCKS);
  bool found = false, laidOut = false;
  for (int32_t side = 0; side < sides && !found; ++side) {
    for (int32_t b = 0; b < blocks && !found; ++b) {
      if (stkJobBlockHidden(job.get(), b)) continue;
      int32_t first = 0;
      const int32_t designs = prnBlockDesignCount(s, b, BlockDesigns(s, b), &first);
      for (int32_t k = 0; k < designs && !found; ++k) {
        d->fieldMarks2 &= static_cast<uint16_t>(~DOCM2_TEXT_MERGE);
        prnLayOutMergeLabel(job.get(), b, first + k, side, 0);
        laidOut = true;
        found = (d->fieldMarks2 & DOCM2_TEXT_MERGE) != 0;
      }
    }
  }
  d->fieldMarks2 = static_cast<uint16_t>(marks | (found ? DOCM2_TEXT_MERGE : 0));
  d->mergeRecord = savedRecord;
  d->printing = savedPrinting;
  // What the screen shows is laid out again as it was, its merge pictures
  // with it.
  if (laidOut) {
    objRefreshDocumentMergePictures(d);
    txtReformatDocument(d, nullptr);
  }
  if (found) return 0;
  const int32_t answer = gxMessageBoxHelp(window, GXMAKEINTRESOURCE(1335), GXMAKEINTRESOURCE(1334), MB_OKCANCEL, 0);
  return answer == IDCANCEL ? 1 : 0;
}

int32_t prnIsFilePrinter(const GXCHAR* name) {
  if (!name) return 0;
  const std::u16string n(name);
  return n == GX_PDF_PRINTER || n == GX_PNG_PRINTER ? 1 : 0;
}

void prnLoadPrintOptions(PRINTSETSTR* s, DOCUMENTSTR*) {
  if (!s || s->optionsLoaded) return;
  prnLoadPrintFlags(s);
  s->quantity = std::max(1, s->requestedCopies);
  s->sheets = 1;
  // Sheets are entered rather than labels when the user prefers it.
  if (s->quantityMode != 2) s->quantityMode = gxGetCfgInt(u"BCPlumerix", u"DefaultToPrintPages", 0) ? 1 : 0;
  // "PrintToFile": the job goes to a file, asked for before it prints.
  if (s->printFlags2 & PRN_FLAG2_TO_FILE) s->printToFile = 1;
  // The design range of the view's current block: all its designs, or as
  // the last print chose (the current design, or a range of them).
  PRNDESIGNRANGE& r = s->designRange;
  r.block = s->view && s->view->block > 0 ? s->view->block : 0;
  LoadSides(s, r.block);
  r.count = BlockDesigns(s, r.block);
  r.currentDesign = s->view && s->view->design > 0 ? std::min(s->view->design, std::max(0, r.count - 1)) : 0;
  r.mode = 0;
  r.first = 0;
  r.last = std::max(0, r.count - 1);
  const int32_t mode = r.count > 0 ? gxGetCfgInt(kOptionsSection, u"DesignRangeEnable", 0) : 0;
  if (mode == 1) {
    r.mode = 1;
    r.first = r.last = r.currentDesign;
  } else if (mode == 2) {
    r.mode = 2;
    r.last = std::clamp(gxGetCfgInt(kOptionsSection, u"DesignRangeTo", r.count - 1), 0, r.count - 1);
    r.first = std::clamp(gxGetCfgInt(kOptionsSection, u"DesignRangeFrom", 0), 0, r.last);
  }
  s->optionsLoaded = 1;
}

namespace {

// The sheet the preview shows: the job stock's sheet built from its record
// when the job prints on a stock of its own (the drawing's part index is
// then a part of that stock), else the layout's own sheet and parts (the
// part index is the block index).
struct PreviewSheet {
  const SHEETLAYOUTSTR* sheet = nullptr;
  const LABELPARTSTR* parts = nullptr;
  int32_t stride = 0;
  bool stockParts = false;  // the part index is the job stock's part
  SHEETLAYOUTSTR built{};
  LABELPARTSTR items[PRN_MAX_BLOCKS]{};
  bool owned = false;
  PreviewSheet() = default;
  PreviewSheet(const PreviewSheet&) = delete;
  PreviewSheet& operator=(const PreviewSheet&) = delete;
  ~PreviewSheet() {
    if (owned) stkFreeSheetLayout(&built);
  }
};

void SheetOf(PRINTSETSTR* s, PreviewSheet* p) {
  if (s && s->jobStock.inUse && s->jobStock.file && s->jobStock.record.parts > 0 &&
      s->jobStock.record.parts <= PRN_MAX_BLOCKS &&
      stkBuildSheetLayout(nullptr, &s->jobStock.record, &p->built, p->items)) {
    p->owned = true;
    p->sheet = &p->built;
    p->parts = p->items;
    p->stride = static_cast<int32_t>(sizeof(LABELPARTSTR));
    p->stockParts = true;
    return;
  }
  const LAYOUTSETSTR* set = s ? s->layoutSet : nullptr;
  const int32_t layout = s ? s->layoutIndex : -1;
  if (!set || layout < 0 || layout >= set->layoutCount || !set->layouts[layout].blockDefs) return;
  p->sheet = &set->layouts[layout].sheet[0];
  p->parts = &set->layouts[layout].blockDefs[0].geometry[0];
  p->stride = static_cast<int32_t>(sizeof(BLOCKDEFSTR));
}

// The block a part of the drawing stands for: the first block printed on
// a job stock's part (-1 when none is), or the part itself.
int32_t BlockOfPart(const PRINTSETSTR* s, bool stockParts, int32_t part) {
  if (!stockParts) return part;
  for (int32_t b = 0; b < PRN_MAX_BLOCKS; ++b)
    if (s->jobStock.parts[b] == part + 1) return b;
  return -1;
}

struct PreviewDraw {
  SHEETPREVIEWSTR preview{};  // first: the renderer's record
  PRNDIALOGSTATE* state = nullptr;
  bool stockParts = false;
  HBRUSH yellow = nullptr;
  HBRUSH grey = nullptr;
};

// Whether a label of the drawing is printed: the labels the block prints
// (its designs in the range times the copies of each, times the merge
// records for merge sets) counted from the start label of the start sheet.
int32_t LabelPrinted(const PRNDIALOGSTATE* st, bool stockParts, int32_t block, int32_t sheet, int32_t label) {
  const PRINTSETSTR* s = st->settings;
  if (block < 0 || block >= PRN_MAX_BLOCKS || !s) return 0;
  // The designs of the range the dialog is choosing (the settings take it
  // only when Print is pressed), as the counts are made.
  int64_t count = int64_t{prnRangeDesignCount(PrintedRange(st), block, BlockDesigns(s, block), nullptr)} *
                  std::max(0, st->copies[block]);
  if (st->mergeSets) count *= MergeSetRecords(st);
  // The block's labels a sheet: on the job stock's part when the preview
  // shows the job stock, else on the layout's own sheet.
  const int32_t part = s->jobStock.parts[block] - 1;
  const int32_t perSheet =
      stockParts && part >= 0 && part < s->jobStock.record.parts
          ? stkStockPartLabelCount(const_cast<LABELSTOCKSTR*>(&s->jobStock.record), part)
          : stkBlockLabelCount(s->layoutSet, block, s->layoutIndex);
  const int32_t startSheet = s->firstSheetSlot, startLabel = s->startPositions[block];
  if (sheet < startSheet || count <= 0) return 0;
  int64_t distance = 0;
  if (sheet > startSheet) {
    count += startLabel - int64_t{perSheet} * (sheet - startSheet);
    distance = label;
  } else {
    if (label < startLabel) return 0;
    distance = label - startLabel;
  }
  return distance < count ? 1 : 0;
}

int32_t prnPreviewLabelColour(SHEETPREVIEWSTR* p, int32_t event, intptr_t argument) {
  auto* d = reinterpret_cast<PreviewDraw*>(p);
  const LAYOUTSETSTR* set = d->state->settings->layoutSet;
  const int32_t layout = d->state->settings->layoutIndex;
  if (event == PREVIEW_EVENT_PART) {
    // Blocks hidden in the layout are not drawn, nor parts no block prints
    // on.
    const int32_t block = BlockOfPart(d->state->settings, d->stockParts, static_cast<int32_t>(argument));
    if (!set || block < 0 || block >= PRN_MAX_BLOCKS || layout < 0 || layout >= set->layoutCount ||
        !set->layouts[layout].blockDefs)
      return 0;
    return (set->layouts[layout].blockDefs[block].geometry[0].flags & (GEO_HIDDEN | GEO_HIDDEN_BLOCK)) ? 0 : 1;
  }
  if (event != PREVIEW_EVENT_FILL) return 1;
  const int32_t block = BlockOfPart(d->state->settings, d->stockParts, p->part);
  const bool printed = LabelPrinted(d->state, d->stockParts, block, p->sheet, p->label) != 0;
  p->labelBrush = printed ? d->yellow : d->grey;
  return 1;
}

// The sheet preview (control 28): the sheet with the labels the print
// takes in yellow and the others grey.
void prnDrawSheetPreview(PRNDIALOGSTATE* st, HDC dc, const RECT& rect) {
  PreviewSheet sheet;
  SheetOf(st->settings, &sheet);
  if (!dc || !sheet.sheet) return;
  PreviewDraw d;
  d.state = st;
  d.stockParts = sheet.stockParts;
  d.preview.dc = dc;
  d.preview.rect = RECT{rect.left + 2, rect.top + 2, rect.right - 2, rect.bottom - 2};
  d.preview.marginX = d.preview.marginY = 2;
  d.preview.owner = st->settings->layoutSet;
  d.preview.background = gxGetStockBrush(9);
  d.preview.callback = prnPreviewLabelColour;
  d.yellow = stkLabelBrush(0, 255, 255);
  d.grey = stkLabelBrush(0xC0, 0xC0, 0xC0);
  stkDrawSheetPreview(&d.preview, sheet.sheet, sheet.parts, sheet.stride, PREVIEW_FEED_TURN);
  gxDeleteBrush(d.yellow);
  gxDeleteBrush(d.grey);
}

// A click in the sheet preview: the label under it becomes where printing
// starts (its sheet the start sheet, its block's start label), unless it
// belongs to a block hidden in the layout.
int32_t prnPickStartLabel(PRNDIALOGSTATE* st, const RECT& rect, POINT point) {
  PreviewSheet sheet;
  SheetOf(st->settings, &sheet);
  HDC dc = gxGetScreenDC();
  if (!sheet.sheet || !dc) return 0;
  PreviewDraw d;
  d.state = st;
  d.stockParts = sheet.stockParts;
  d.preview.dc = dc;
  d.preview.rect = RECT{rect.left + 2, rect.top + 2, rect.right - 2, rect.bottom - 2};
  d.preview.marginX = d.preview.marginY = 2;
  d.preview.owner = st->settings->layoutSet;
  d.preview.callback = prnPreviewLabelColour;
  const int32_t hit =
      stkHitSheetLabels(&d.preview, sheet.sheet, sheet.parts, sheet.stride, PREVIEW_FEED_TURN, point);
  const int32_t block = hit ? BlockOfPart(st->settings, sheet.stockParts, d.preview.part) : -1;
  if (block < 0 || block >= PRN_MAX_BLOCKS) return 0;
  st->settings->firstSheetSlot = d.preview.sheet;
  st->settings->startPositions[block] = d.preview.label;
  return 1;
}

// The paper sources of the current printer: its default bin, then each of
// its bins by name (entry n is bin n); none for a printer without bins.
constexpr uint32_t kDefaultBinText = 1314;  // "Printer's default bin"
std::vector<std::u16string> PaperSources(PRNDIALOGSTATE* st) {
  std::vector<std::u16string> names = prnDeviceChoices(st->owner, st->settings, nullptr);
  if (!names.empty()) names.insert(names.begin(), LoadedString(kDefaultBinText, u"Default"));
  return names;
}

void Entries(const std::vector<std::u16string>& names, std::vector<const char16_t*>* entries) {
  entries->clear();
  for (const std::u16string& n : names) entries->push_back(n.c_str());
}

// The device list (field 2) and the quality list (field 1) of the chosen
// output: an add-on's devices (with "Use Multiple Devices" when one job
// may go to several of them) and their qualities, or the printers; the
// device texts of the output; Print on while the device can print.
void prnFillDeviceList(PRNDIALOGSTATE* st) {
  GXGENDIALOGSTR* f = st->fields;
  PRINTSETSTR* s = st->settings;
  KorvalineBitmapPrintEngine* e = s->outputKind == PRN_OUT_ENGINE ? s->engine : nullptr;
  prnFillDeviceNames(s, &st->devices, st->narrowed ? &st->addOnList : nullptr);
  // A choice of several devices the list does not offer (one drive, or
  // the print manager off) does not hold.
  const int32_t several = prnFindListEntry(&st->devices, PRN_MULTI_DEVICE);
  if (s->severalDevices && several < 0) s->severalDevices = 0;
  st->qualities.clear();
  f[PRN_PD_DEVICE].entries = st->devices.entries.empty() ? nullptr : st->devices.entries.data();
  f[PRN_PD_DEVICE].entryCount = static_cast<int32_t>(st->devices.entries.size());
  if (e) {
    // The device in use, by its name (a device whose setup no stock of the
    // label type names is not listed).
    f[PRN_PD_DEVICE].value = s->severalDevices ? several : prnCurrentDeviceEntry(st->owner, s, &st->devices);
    // The qualities of the device (several devices: those the engine
    // offers for all).
    GXCHAR device[512] = {0};
    if (s->severalDevices) std::copy_n(PRN_MULTI_DEVICE, std::char_traits<char16_t>::length(PRN_MULTI_DEVICE), device);
    else prnCurrentDeviceName(st->owner, s, device, 512);
    st->qualities = prnDeviceChoices(st->owner, s, device);
  } else {
    // The printer chosen before, else the printer in use (the system
    // default's entry while the default is), by its exact name.
    f[PRN_PD_DEVICE].value = s->chosenDevice[0] ? prnDeviceEntryOf(&st->devices, s->chosenDevice, 0)
                                                : prnCurrentDeviceEntry(st->owner, s, &st->devices);
    if (prnOutputIsPrinter(s)) {
      // The printer's calibration (its paper bin) for the job's paper.
      prnLoadJobCalibration(s->layoutSet, s);
      st->qualities = PaperSources(st);
    }
  }
  st->appliedDevice = f[PRN_PD_DEVICE].value;
  Entries(st->qualities, &st->qualityEntries);
  f[PRN_PD_SOURCE].entries = st->qualityEntries.empty() ? nullptr : st->qualityEntries.data();
  f[PRN_PD_SOURCE].entryCount = static_cast<int32_t>(st->qualityEntries.size());
  // A printer's paper source is the bin of the current calibration; an
  // engine's quality its own.
  int32_t choice = s->deviceQuality;
  if (!e) {
    int32_t bin = 255;
    prnCalibrationFeed(&bin, nullptr);
    choice = bin == 255 || bin >= f[PRN_PD_SOURCE].entryCount ? 0 : bin;
  }
  f[PRN_PD_SOURCE].value = st->qualities.empty() ? -1 : std::clamp(choice, 0, f[PRN_PD_SOURCE].entryCount - 1);
  SetFlag(f[PRN_PD_SOURCE], PRN_FIELD_DISABLED, st->qualities.empty());
  f[PRN_PD_DEVICE].flags |= GXDLG_CHANGED;
  f[PRN_PD_SOURCE].flags |= GXDLG_CHANGED;
  prnApplyDialogTexts(s, &st->devices);
  prnApplyOutputHelpTopic(s);
  if (st->count > PRN_PD_PRINT_ITEM) SetFlag(f[PRN_PD_PRINT_ITEM], PRN_FIELD_DISABLED, !prnCheckDevice(st->owner, s));
}

void ShowStockName(PRNDIALOGSTATE* st);

// Another entry of the device list, chosen at once: a printer becomes the
// current printer (text measured on it, its calibration loaded), an
// add-on's device the settings' device, "Use Multiple Devices" several
// devices; the lists follow.
int32_t DeviceChanged(PRNDIALOGSTATE* st) {
  PRINTSETSTR* s = st->settings;
  if (s->printOrigin == 2) return 0;
  const int64_t at = st->fields[PRN_PD_DEVICE].value;
  // An entry of no name is the system default's (a printer list's first).
  if (at < 0 || at >= st->devices.count || (!prnListEntry(&st->devices, at) && st->devices.engineList)) return 0;
  prnChooseListedDevice(st->owner, s, &st->devices, at);
  // A device of a setup of its own prints on the stock remembered for that
  // setup.
  if (s->outputKind == PRN_OUT_ENGINE && s->deviceSetupName[0] && !s->severalDevices) {
    prnChooseJobStock(st->owner, s, nullptr, 0, 0, 1);
    ShowStockName(st);
  }
  prnFillDeviceList(st);  // with the calibration of the printer now chosen
  prnRecountByMode(st->owner, st->fields, st->settings);
  return 1;
}

// Whether the view's current block is a disc label.
bool DiscLabel(const PRINTSETSTR* s) {
  const LAYOUTSETSTR* set = s->layoutSet;
  const int32_t layout = s->layoutIndex, block = s->view && s->view->block > 0 ? s->view->block : 0;
  if (!set || layout < 0 || layout >= set->layoutCount || !set->layouts[layout].blockDefs) return false;
  if (block >= stkBlockCount(const_cast<LAYOUTSETSTR*>(set), layout)) return false;
  return (set->layouts[layout].blockDefs[block].geometry[0].flags & GEO_DISC) != 0;
}

// The add-ons the output list offers: those the stocks of the label type
// name, when any does (their devices then filtered by the setups those
// stocks name); otherwise, as no stock asks for a particular one, every
// available add-on for a disc label and none for any other label.
void ListAddOns(PRNDIALOGSTATE* st) {
  if (prnBuildAddOnList(st->settings, &st->addOnList)) {
    st->narrowed = 1;
    st->addOns = st->addOnList.entries;
    st->addOnCount = st->addOnList.count;
    return;
  }
  st->narrowed = 0;
  st->addOnCount = 0;
  if (DiscLabel(st->settings)) st->ownAddOns = prnListAddOns(&st->addOnCount);
  st->addOns = st->ownAddOns;
  if (!st->addOns) st->addOnCount = 0;
  // No stock names an add-on to print through: an engine that prints only
  // its own stocks is offered only for one of them.
  int32_t kept = 0;
  for (int32_t i = 0; i < st->addOnCount; ++i) {
    KorvalineBitmapPrintEngine* engine = prnCreateEngine(st->addOns[i].name);
    const bool offered =
        engine && (!prnEngineNeedsItsStocks(engine) || JobStockNamesAddOn(st->settings, st->addOns[i].name));
    if (engine) engine->ops->Release(engine);
    if (!offered) {
      delete st->addOns[i].setupNames;
      delete st->addOns[i].setupUsed;
      st->addOns[i].setupNames = nullptr;
      st->addOns[i].setupUsed = nullptr;
      continue;
    }
    if (kept != i) {
      st->addOns[kept] = st->addOns[i];
      st->addOns[i].setupNames = nullptr;
      st->addOns[i].setupUsed = nullptr;
    }
    ++kept;
  }
  st->addOnCount = kept;
}

// The output list (field 5): "Standard Printer", then each add-on
// offered; the chosen add-on selected.
void prnFillAddOnList(PRNDIALOGSTATE* st) {
  GXGENDIALOGSTR& item = st->fields[PRN_PD_OUTPUT];
  st->outputNames.assign(1, LoadedString(1836, u"Standard Printer"));
  int32_t chosen = 0;
  for (int32_t i = 0; i < st->addOnCount; ++i) {
    st->outputNames.emplace_back(st->addOns[i].displayName);
    if (st->settings->outputKind == PRN_OUT_ENGINE && st->settings->addOnName[0] &&
        std::u16string(st->addOns[i].name) == std::u16string(st->settings->addOnName))
      chosen = i + 1;
  }
  Entries(st->outputNames, &st->outputEntries);
  item.entries = st->outputEntries.data();
  item.entryCount = static_cast<int32_t>(st->outputEntries.size());
  item.value = chosen;
  item.flags |= GXDLG_CHANGED;
}

// Another output chosen: its add-on attached (none for the standard
// printer), the devices and qualities listed again. 0 when the add-on
// cannot be attached (the output list goes back to the standard printer).
int32_t prnOutputChanged(PRNDIALOGSTATE* st) {
  const int64_t at = st->fields[PRN_PD_OUTPUT].value;
  if (at < 0 || at > st->addOnCount) return 0;
  const GXCHAR* reference = at == 0 ? nullptr : st->addOns[at - 1].name;
  const int32_t ok = prnSelectAddOn(st->settings, &st->devices, reference);
  if (!ok) prnSelectAddOn(st->settings, &st->devices, nullptr);
  // The stock that goes with the output: the one remembered for it, the
  // design's own for the standard printer, else one of the add-on's.
  if (ok) prnChooseJobStock(st->owner, st->settings, reference, 0, 0, 1);
  if (!prnCanUseSeveralDevices(st->settings)) st->settings->severalDevices = 0;
  prnFillAddOnList(st);
  prnFillDeviceList(st);
  ShowStockName(st);
  prnRecountByMode(st->owner, st->fields, st->settings);
  return ok;
}

}  // namespace

// The quantity mode and the Print dialog's fields in line with the merge
// mode: merge sets are counted in sets, with no quantity mode and no
// design range to choose; leaving them the quantity mode goes back to
// labels. With resetCount a change of counting starts again from the
// copies asked (one sheet). Without fields (More Options, over the open
// dialog) only the settings follow.
void prnSyncMergeMode(GXGENDIALOGSTR* f, PRINTSETSTR* s, int32_t resetCount) {
  if (!s) return;
  const bool merging = s->mergeMode != 0;
  const bool changes = merging != (s->quantityMode == 2);
  if (changes && resetCount) {
    s->quantity = std::clamp(s->requestedCopies, 1, kMaxCopies);
    s->sheets = 1;
  }
  if (merging) s->quantityMode = 2;
  else if (s->quantityMode == 2) s->quantityMode = 0;
  if (!f) return;
  const bool addOnStock = (prnJobAddOnMask(s) & 16) != 0;
  SetFlag(f[PRN_PD_MODE], PRN_FIELD_HIDDEN, merging);
  SetFlag(f[PRN_PD_MODE], PRN_FIELD_DISABLED, merging || addOnStock);
  if (!merging) f[PRN_PD_MODE].value = s->quantityMode == 1 ? 2 : 1;
  // The range as the dialog shows it (its mode field counts from 1).
  const bool designs = s->designRange.count > 0;
  const bool range = f[PRN_PD_RANGE_MODE].value == 3;
  for (int32_t i : {PRN_PD_RANGE_MODE, PRN_PD_CURRENT_ONLY}) SetFlag(f[i], PRN_FIELD_DISABLED, merging || !designs);
  for (int32_t i : {PRN_PD_RANGE_FIRST, PRN_PD_RANGE_LAST, PRN_PD_RANGE_THIRD})
    SetFlag(f[i], PRN_FIELD_DISABLED, merging || !designs || !range);
  for (int32_t i : {PRN_PD_MODE, PRN_PD_RANGE_MODE, PRN_PD_RANGE_FIRST, PRN_PD_RANGE_LAST, PRN_PD_RANGE_THIRD,
                    PRN_PD_CURRENT_ONLY})
    f[i].flags |= GXDLG_CHANGED;
  prnShowDialogSizeFields(f, f[PRN_PD_EXPANDED].value ? 1 : 0);
  f[PRN_PD_QUANTITY].value = s->quantityMode == 1 ? std::max(1, s->sheets) : s->quantity;
  f[PRN_PD_QUANTITY].flags |= GXDLG_CHANGED;
}

namespace {

// What the dialog prints after the merge mode changed: merge sets of the
// records chosen, or none.
void TakeMergeMode(PRNDIALOGSTATE* st) {
  st->mergeSets = st->settings->mergeMode > 0 ? 1 : 0;
  st->mergeRecords = std::max(1, st->settings->mergeRecords);
}

// The document's serial-number counter as the dialog shows it: its value
// now; a document without one shows where a new one starts.
void ShowSerialNumber(PRNDIALOGSTATE* st) {
  if (st->count <= PRN_PD_SERIAL) return;
  DOCUMENTSTR* d = st->settings->view ? st->settings->view->document : nullptr;
  if (!d) return;
  GXCHAR name[MRG_COUNTER_TEXT] = {0};
  COUNTERSTR fresh{};
  const COUNTERSTR* c = nullptr;
  const int32_t at = dlgGlobalCounterName(d, name, MRG_COUNTER_TEXT) ? mrgFindOrAddCounter(d, name, 0) : -1;
  const COUNTERLISTSTR list = mrgDocumentCounterList(d);
  if (at >= 0 && at < list.count && list.counters) {
    c = &list.counters[at];
  } else {
    mrgInitCounter(&fresh, name);
    c = &fresh;
  }
  SetText(st->fields[PRN_PD_SERIAL], kvos::ToUtf16(std::to_string(static_cast<long long>(c->current))));
}

// A serial number typed: it becomes the counter's current and start value.
int32_t TakeSerialNumber(PRNDIALOGSTATE* st) {
  DOCUMENTSTR* d = st->settings->view ? st->settings->view->document : nullptr;
  const GXGENDIALOGSTR& f = st->fields[PRN_PD_SERIAL];
  if (!d || !f.text) return 0;
  const std::string text = kvos::ToUtf8(std::u16string(f.text, std::find(f.text, f.text + f.textSize, u'\0')));
  size_t i = 0;
  bool negative = false;
  while (i < text.size() && text[i] == ' ') ++i;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  int64_t value = 0;
  size_t digits = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && digits < 18; ++i, ++digits)
    value = value * 10 + (text[i] - '0');
  if (!digits) return 0;
  if (!dlgGlobalCounter(d)) return 0;
  dlgSerialNumberSet(d, negative ? -value : value);
  d->modified = 1;
  return 1;
}

// The name of the stock the job prints on (its first part's name).
void ShowStockName(PRNDIALOGSTATE* st) {
  if (st->count <= PRN_PD_STOCK_NAME) return;
  PRINTSETSTR* s = st->settings;
  GXCHAR name[128] = {0};
  if (s->jobStock.inUse && !stkStockFirstName(s->layoutSet, s->jobStock.reference, name, 128)) {
    std::copy_n(s->jobStock.name, 127, name);
    name[127] = 0;
  }
  SetText(st->fields[PRN_PD_STOCK_NAME], name);
}

// Change stock (control 24): the stock selection dialog for the view's
// current block, offering the stocks the chosen output prints (the
// add-on's, or plain ones for a printer); the stock chosen becomes the
// job's, its blocks matched to the stock's parts, and is remembered for
// the output.
int32_t prnChangeStock(PRNDIALOGSTATE* st) {
  PRINTSETSTR* s = st->settings;
  if (!s->view || !s->layoutSet) return 0;
  GXCHAR path[200] = {0};
  prnAddOnPath(s, path, 200);
  const int32_t chosen = prnChooseJobStock(st->owner, s, path[0] ? path : nullptr, 1, 0, 0);
  ShowStockName(st);
  prnRecountByMode(st->owner, st->fields, st->settings);
  return chosen;
}

// The chosen device's own setup: the printer's settings dialog (the
// printer chosen in the list, else the current one), or the engine's for
// its device, whose quality it may change (the add-on's settings kept).
int32_t prnSetupButton(PRNDIALOGSTATE* st) {
  PRINTSETSTR* s = st->settings;
  if (s->severalDevices) {
    // Several devices: which ones.
    if (!prnChooseSeveralDevices(st->owner, s)) return 0;
    prnSaveAddOnSettings(s);
    prnFillDeviceList(st);
    return 1;
  }
  // The printer chosen in the list (the system default for its entry, or
  // with none chosen), or the engine's device; its paper sources or
  // qualities are listed again after.
  const GXCHAR* printer = s->outputKind == PRN_OUT_ENGINE ? nullptr
                                                          : prnListEntry(&st->devices, st->fields[PRN_PD_DEVICE].value);
  if (!prnSetupDevice(st->owner, s, printer)) return 0;
  prnFillDeviceList(st);
  return 1;
}

}  // namespace

namespace {

// The device choice of the settings and the current printer, as the Print
// dialog opens: Cancel puts back what the dialog changed at once.
struct DeviceChoice {
  bool defaultPrinter = true;
  std::u16string printer;
  std::u16string chosen;
  std::u16string addOn;
  int32_t deviceIndex = 0;
  int32_t several = 0;
  std::vector<std::u16string> list;
  GXCHAR setup[128] = {0};

  static DeviceChoice Of(const PRINTSETSTR* s) {
    DeviceChoice c;
    char16_t name[GX_PRINTER_NAME_UNITS + 1] = {0};
    c.defaultPrinter = gxIsUsingDefaultPrinter(name, GX_PRINTER_NAME_UNITS + 1) != 0;
    c.printer = name;
    c.chosen = s->chosenDevice;
    c.addOn = s->addOnName;
    c.deviceIndex = s->deviceIndex;
    c.several = s->severalDevices;
    c.list = s->deviceList;
    std::copy_n(s->deviceSetupName, 128, c.setup);
    return c;
  }

  void PutBack(PRINTSETSTR* s) const {
    char16_t name[GX_PRINTER_NAME_UNITS + 1] = {0};
    const bool nowDefault = gxIsUsingDefaultPrinter(name, GX_PRINTER_NAME_UNITS + 1) != 0;
    if (nowDefault != defaultPrinter || (!defaultPrinter && printer != name)) {
      // The printer current before: the default printer by no name.
      const GXCHAR* again = defaultPrinter ? nullptr : printer.c_str();
      gxSetCurrentPrinter(again);
      prnResetInfoContext(again);
    }
    const size_t n = std::min<size_t>(chosen.size(), 511);
    std::copy_n(chosen.c_str(), n, s->chosenDevice);
    s->chosenDevice[n] = 0;
    // The add-on's device, when the add-on is still the one chosen.
    if (addOn == s->addOnName &&
        (s->deviceIndex != deviceIndex || s->severalDevices != several || s->deviceList != list)) {
      s->deviceIndex = deviceIndex;
      s->severalDevices = several;
      s->deviceList = list;
      std::copy_n(setup, 128, s->deviceSetupName);
      prnSaveAddOnSettings(s);
    }
  }
};

}  // namespace

void prnDrawPrintSheetPreview(PRINTSETSTR* settings, HDC dc, const RECT* rect) {
  if (!settings || !rect) return;
  PRNDIALOGSTATE state;
  state.settings = settings;
  // Without a dialog the settings' own range is the one printed.
  state.range = settings->designRange;
  std::copy_n(settings->copiesPerDesign, PRN_MAX_BLOCKS, state.copies);
  prnDrawSheetPreview(&state, dc, *rect);
}

namespace {

// The checks of Print before the dialog closes: the stock must suit the
// output, the design range is kept for the next print, and printing merge
// sets from designs without merge fields needs the user's word. 1 when
// printing goes ahead.
int32_t RunPrintChecks(PRNDIALOGSTATE* state) {
  PRINTSETSTR* s = state->settings;
  if (!CheckStockOutput(state->owner, true, s)) return 0;
  // The range the dialog shows is kept for the next print; merge sets
  // print every design whatever it shows.
  s->designRange = PrintedRange(state);
  gxWriteCfgInt(kOptionsSection, u"DesignRangeEnable", state->range.mode);
  gxWriteCfgInt(kOptionsSection, u"DesignRangeFrom", state->range.first);
  gxWriteCfgInt(kOptionsSection, u"DesignRangeTo", state->range.last);
  if (state->mergeSets && s->mergeMode <= 0) s->mergeMode = 1;
  return prnCheckMergeFields(state->owner, s) ? 0 : 1;
}

// The file name of the printed document (its display name while it has
// no file).
std::u16string DocumentFileName(const DOCUMENTSTR* d) {
  if (d && d->path[0]) {
    const std::u16string path(d->path, std::find(d->path, d->path + 261, u'\0'));
    const size_t slash = path.find_last_of(u"/\\");
    if (slash == std::u16string::npos) return path;
    if (slash + 1 < path.size()) return path.substr(slash + 1);
  }
  if (d && docServices.docDisplayName) {
    char16_t name[261] = {0};
    docServices.docDisplayName(d, name, 261);
    if (name[0]) return name;
  }
  return u"[Untitled]";
}

// A print that did not start from the document's window (a command line,
// a print-manager job) says in the title which document it prints: the
// dialog's own title (at most 60 characters; "Print" for a template that
// names none), " - " and the document's file name.
void ShowDocumentTitle(HWND dialog, const PRINTSETSTR* s) {
  char16_t own[61] = {0};
  GetWindowTextW(dialog, own, 61);
  std::u16string title = own[0] ? std::u16string(own) : LoadedString(1872, u"Print").substr(0, 60);
  title += u" - " + DocumentFileName(s->view ? s->view->document : nullptr);
  SetWindowTextW(dialog, title.c_str());
}

// The dialog opens: the title, its controls placed, a Print posted to
// itself when the output is to be settled at once, the paper-source list
// opened wider, its two heights measured and the size the last print left.
void InitDialog(HWND dialog, PRNDIALOGSTATE* state) {
  if (state->settings->printOrigin != 0) ShowDocumentTitle(dialog, state->settings);
  prnLayOutPrintDialog(dialog);
  if (state->settings->settleOutput) {
    gxPostDlgCommand(dialog, PRN_PD_PRINT, PRN_PD_PRESSED);
    // Posted once: a dialog shown again after a refused Print waits for
    // the user.
    state->settings->settleOutput = 0;
  }
  prnWidenSourceList(dialog);
  prnMeasurePrintDialog(dialog, &state->size);
  if (state->expanded) prnShowDialogSizeFields(state->fields, 1);
  else prnToggleDialogSize(dialog, &state->size, state->fields, 0);
}

}  // namespace

LRESULT prnPrintDialogProc(HWND dialog, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* state = reinterpret_cast<PRNDIALOGSTATE*>(lParam);
    if (!state) return 0;
    InitDialog(dialog, state);
    return 1;
  }
  if (message == WM_DRAWITEM || message == GXDLG_POINTER) {
    const auto* n = reinterpret_cast<const GXDLGNOTIFYSTR*>(lParam);
    auto* state = n ? reinterpret_cast<PRNDIALOGSTATE*>(n->state) : nullptr;
    if (state && message == WM_DRAWITEM && n->control == PRN_PD_OUTPUT_ICON) {
      // The chosen output's picture in a 3-D border.
      prnDrawOutputIcon(n->dc, &n->rect, prnOutputIcon(state->settings), gxGetStockBrush(8), 1);
      return 1;
    }
    if (!state || n->control != PRN_PD_SHEET_PREVIEW) return 0;
    if (message == WM_DRAWITEM) {
      prnDrawSheetPreview(state, n->dc, n->rect);
      return 1;
    }
    const GXGENDIALOGSTR& item = n->items[n->item];
    const RECT rect{0, 0, item.lower, item.upper};
    if (!prnPickStartLabel(state, rect, n->point)) return 0;
    prnRecountByMode(state->owner, state->fields, state->settings);
    return 1;
  }
  if (message == GXDLG_ITEMCHANGED) {
    // A first or last design typed: the range takes them when they make one.
    const auto* n = reinterpret_cast<const GXDLGNOTIFYSTR*>(lParam);
    auto* state = n ? reinterpret_cast<PRNDIALOGSTATE*>(n->state) : nullptr;
    if (!state) return 0;
    if (n->item == PRN_PD_QUANTITY) {
      prnRecountByMode(state->owner, state->fields, state->settings);
      return 1;
    }
    if (n->item == PRN_PD_OUTPUT) return prnOutputChanged(state);
    if (n->item == PRN_PD_DEVICE) return DeviceChanged(state);
    if (n->item == PRN_PD_SOURCE && state->settings->outputKind == PRN_OUT_ENGINE)
      return prnSetDeviceChoice(state->settings,
                                static_cast<int32_t>(std::max<int64_t>(0, state->fields[PRN_PD_SOURCE].value)), nullptr);
    if (n->item == PRN_PD_SOURCE && prnOutputIsPrinter(state->settings)) {
      // A printer's paper source: the bin of its current calibration,
      // stored at once (entry 0, the printer's default bin, is 255).
      const int64_t bin = state->fields[PRN_PD_SOURCE].value;
      if (bin < 0 || bin >= state->fields[PRN_PD_SOURCE].entryCount) return 0;
      return prnSetDeviceChoice(state->settings, bin == 0 ? 255 : static_cast<int32_t>(bin), prnCurrentCalibration());
    }
    if (n->item == PRN_PD_SERIAL) {
      TakeSerialNumber(state);
      ShowSerialNumber(state);
      return 1;
    }
    if (n->item != PRN_PD_RANGE_FIRST && n->item != PRN_PD_RANGE_LAST) return 0;
    if (state->fields[n->item].flags & PRN_FIELD_DISABLED) return 0;
    if (state->range.mode != 2 || !TakeTypedRange(state)) return 0;
    ShowRange(state->fields, state->range);
    prnRecountByMode(state->owner, state->fields, state->settings);
    return 1;
  }
  if (message != WM_COMMAND) return 0;
  auto* state = reinterpret_cast<PRNDIALOGSTATE*>(lParam);
  if (!state) return 0;
  GXGENDIALOGSTR* f = state->fields;
  switch (static_cast<int32_t>(wParam & 0xFFFF)) {
    case PRN_PD_PREVIEW:
      state->previewPressed = 1;
      return 1;
    case PRN_PD_LABELS:
    case PRN_PD_SHEETS:
      if (f[PRN_PD_MODE].flags & PRN_FIELD_DISABLED) return 0;
      f[PRN_PD_MODE].value = (wParam & 0xFFFF) == PRN_PD_SHEETS ? 2 : 1;
      f[PRN_PD_MODE].flags |= GXDLG_CHANGED;
      prnRecountByMode(state->owner, state->fields, state->settings);
      return 1;
    case PRN_PD_ALL_DESIGNS:
    case PRN_PD_CURRENT_DESIGN:
    case PRN_PD_DESIGN_RANGE:
    case PRN_PD_CURRENT_BOX:
      if (f[PRN_PD_RANGE_MODE].flags & PRN_FIELD_DISABLED) return 0;
      ChooseRange(state, static_cast<int32_t>(wParam & 0xFFFF));
      prnRecountByMode(state->owner, state->fields, state->settings);
      return 1;
    case PRN_PD_PRINT:
      // Print (pressed, or posted by the dialog itself to settle the
      // output): the checks, and the dialog closes when they pass. A Print
      // that is off does nothing.
      if (state->count > PRN_PD_PRINT_ITEM && (f[PRN_PD_PRINT_ITEM].flags & PRN_FIELD_DISABLED)) return 0;
      if (!RunPrintChecks(state)) return 0;
      state->printChecked = 1;
      gxGenEndDialog(dialog, 1);
      return 1;
    case PRN_PD_SIZE_SWITCH:
      state->expanded = state->expanded ? 0 : 1;
      prnToggleDialogSize(dialog, &state->size, f, state->expanded);
      return 1;
    case PRN_PD_MORE_OPTIONS: {
      PRINTSETSTR* s = state->settings;
      const int32_t manager = s->usePrintManager;
      prnLoadMergeRecords(s, s->view ? s->view->document : nullptr);
      const int32_t confirmed = prnPrintOptionsDialog(state->owner, s->view, s);
      if (s->usePrintManager != manager) {
        // Several devices go only through the print manager.
        s->severalDevices = 0;
        prnFillDeviceList(state);
      }
      if (!confirmed) {
        // What the pages applied at once stays (merge choices, sides).
        prnLoadMergeRecords(s, s->view ? s->view->document : nullptr);
      }
      prnSyncMergeMode(state->fields, s, 0);
      TakeMergeMode(state);
      prnRecountByMode(state->owner, state->fields, s);
      return 1;
    }
    case PRN_PD_SETUP:
      return prnSetupButton(state);
    case PRN_PD_CHANGE_STOCK:
      return prnChangeStock(state);
    case PRN_PD_ORDER_LABELS:
      return appOpenWebLink(state->owner, 113) ? 1 : 0;
    case PRN_PD_SERIAL_DIALOG: {
      PRINTSETSTR* s = state->settings;
      if (!s->view || !s->view->document) return 0;
      dlgSerialNumberDialog(state->owner, s->view->document, s->view, 0);
      ShowSerialNumber(state);
      return 1;
    }
    case PRN_PD_EXPORT_PDF: {
      // The file and resolution of a PDF export; confirmed, Print's checks
      // run, and when they pass the dialog ends with the job that export.
      if (!docServices.exportPdfDialog || !state->settings) return 0;
      PRINTSETSTR& target = state->exportTarget;
      target.pdfResolution = state->settings->pdfResolution;
      std::copy_n(state->settings->pdfFile, 261, target.pdfFile);
      if (!docServices.exportPdfDialog(state->owner, state->settings->layoutSet, &target)) return 0;
      if (!RunPrintChecks(state)) return 0;
      state->exportChosen = 1;
      state->printChecked = 1;
      gxGenEndDialog(dialog, 1);
      return 1;
    }
    default:
      return 0;
  }
}

namespace {
// Whether every block of the layout already shows the job stock (its own
// stock, else the layout's, is the job stock's reference).
bool LayoutShowsStock(const PRINTSETSTR* s, int32_t layout) {
  const LAYOUTSETSTR* set = s->layoutSet;
  if (!set || layout < 0 || layout >= set->layoutCount || !set->blocks[layout] || !s->jobStock.reference[0])
    return false;
  const std::u16string job = Folded(s->jobStock.reference);
  const int32_t blocks = stkBlockCount(const_cast<LAYOUTSETSTR*>(set), layout);
  for (int32_t b = 0; b < blocks; ++b) {
    const GXCHAR* own = set->blocks[layout][b].stockRef;
    if (Folded(own[0] ? own : set->layouts[layout].stockRef) != job) return false;
  }
  return true;
}
}  // namespace

void prnSavePrintOptions(GXGENDIALOGSTR* fields, PRINTSETSTR* s, int32_t writeSettings) {
  if (!s) return;
  // The program's print flags and settings (the preview's label borders
  // switch keeps its own state).
  uint32_t now2 = 0;
  prnProgramPrintFlags(nullptr, &now2);
  prnSetProgramPrintFlags(s->printFlags, (s->printFlags2 & ~PRN_FLAG2_PREVIEW_BORDERS) |
                                             (now2 & PRN_FLAG2_PREVIEW_BORDERS));
  if (writeSettings) appSaveSettings(0, 0);
  // The print-manager choice, unless this is a job of the print manager
  // (off when the print manager cannot be reached).
  if (!s->printManagerJob) {
    if (!prnConnectPrintManager()) s->usePrintManager = 0;
    gxWriteCfgInt(u"BCPlumerix", u"UserPrintManager", s->usePrintManager);
  }
  // The dialog's size.
  if (fields) gxWriteCfgInt(kOptionsSection, u"IsFullSized", fields[PRN_PD_EXPANDED].value ? 1 : 0);
}

int32_t prnPrintDialog(HWND owner, VIEWSTR* view, PRINTSETSTR* s, int32_t silent, int32_t previewOnly) {
  if (!s) return 0;
  int32_t count = 0;
  GXGENDIALOGSTR* fields = gxLoadDialogData(gxGetAppRes(), PRN_PRINT_DIALOG, &count);
  if (!fields || count < PRN_PD_FIELDS) {
    kvos::Trace("print: the Print dialog cannot be loaded");
    gxFreeDialogData(fields, count);
    return 0;
  }
  prnLoadPrintOptions(s, view ? view->document : nullptr);
  // Local jobs go to the print manager when the user keeps it on and it can
  // be reached; a print-manager job itself is never sent on again.
  s->usePrintManager = !s->printManagerJob && gxGetCfgInt(u"BCPlumerix", u"UserPrintManager", 1) != 0 &&
                       prnConnectPrintManager();
  PRNDIALOGSTATE state;
  state.settings = s;
  state.fields = fields;
  state.owner = owner;
  // More Options reaches the dialog through the settings while it runs.
  s->printDialogFields = fields;
  s->printDialogState = &state;
  // The counts as the dialog opens: a cancel leaves them so.
  const int32_t openQuantity = s->quantity, openSheets = s->sheets, openMode = s->quantityMode;
  const bool sheetsEntered = s->quantityMode == 1;
  fields[PRN_PD_QUANTITY].value = sheetsEntered ? std::max(1, s->sheets) : s->quantity;
  fields[PRN_PD_MODE].value = sheetsEntered ? 2 : 1;
  fields[PRN_PD_OFF].flags |= PRN_FIELD_DISABLED;
  state.range = s->designRange;
  ShowRange(fields, state.range);
  // Without designs there is no range to choose.
  if (state.range.count <= 0)
    for (int32_t i : {PRN_PD_RANGE_MODE, PRN_PD_RANGE_FIRST, PRN_PD_RANGE_LAST, PRN_PD_RANGE_THIRD, PRN_PD_CURRENT_ONLY})
      SetFlag(fields[i], PRN_FIELD_DISABLED, true);
  // Printing merge sets (the document's source opens and has records):
  // the quantity counts sets, with no quantity mode and no design range.
  DOCUMENTSTR* document = view ? view->document : nullptr;
  if (document && document->mergeSourceName && document->mergeSourceName[0]) {
    if (MERGESRCSTR* source = mrgOpenDocumentSource(document)) {
      // The records printed: every one but a first one of field names. A
      // source with none (a file of only its names line) merges nothing.
      const int32_t data = mrgRecordCount(source) - ((document->flags & MRG_FLAG_FIRST_NAMES) ? 1 : 0);
      const bool records = data > 0;
      mrgCloseSource(source);
      state.mergeSets = records ? 1 : 0;
      state.mergeRecords = std::max(1, data);
      if (records) {
        SetFlag(fields[PRN_PD_MODE], PRN_FIELD_HIDDEN, true);
        for (int32_t i : {PRN_PD_MODE, PRN_PD_RANGE_MODE, PRN_PD_RANGE_FIRST, PRN_PD_RANGE_LAST, PRN_PD_RANGE_THIRD,
                          PRN_PD_CURRENT_ONLY})
          SetFlag(fields[i], PRN_FIELD_DISABLED, true);
      }
    }
  }
  state.expanded = gxGetCfgInt(kOptionsSection, u"IsFullSized", 0) ? 1 : 0;
  prnShowDialogSizeFields(fields, state.expanded);
  state.count = count;
  // A merge choice made earlier on these settings (the options, a second
  // run of the dialog) holds.
  if (s->mergeChoice != PRN_MERGE_UNCHOSEN) {
    prnLoadMergeRecords(s, document);
    prnSyncMergeMode(fields, s, 0);
    TakeMergeMode(&state);
  }
  // The lists are filled (the printers asked, the printer's calibration
  // loaded) under the wait cursor; it ends before the dialog shows.
  std::optional<GXWAITCURSOR> wait;
  if (!silent) wait.emplace(2260);
  ShowSerialNumber(&state);
  ShowStockName(&state);
  // Counted from the quantity and sheets the settings hold, then as the
  // fields enter them.
  prnRecountJob(s, fields, owner);
  prnRecountByMode(owner, fields, s);
  // The device list and the device texts it decides.
  state.devices.fields = fields;
  state.devices.fieldCount = count;
  if (count >= int32_t{PRN_PD_TEXT_FIRST} + int32_t{PRN_DEVICE_TEXTS})
    for (int32_t i = 0; i < PRN_DEVICE_TEXTS; ++i) state.devices.textItems[i] = PRN_PD_TEXT_FIRST + i;
  // What Cancel puts back: the printer current as the dialog opens and the
  // device chosen.
  const DeviceChoice opening = DeviceChoice::Of(s);
  // The outputs: the standard printer and the add-ons offered.
  ListAddOns(&state);
  prnFillAddOnList(&state);
  prnFillDeviceList(&state);
  state.devices.selectionAtOpening = static_cast<int32_t>(fields[PRN_PD_DEVICE].value);
  // Without a window, or to a printer named by the caller, the printer is
  // not chosen here.
  if (!owner || s->printOrigin == 2) fields[PRN_PD_DEVICE].flags |= PRN_FIELD_DISABLED | PRN_FIELD_HIDDEN;
  if (s->printOrigin == 2) fields[PRN_PD_OUTPUT].flags |= PRN_FIELD_DISABLED;
  wait.reset();
  // Without a dialog the stock must suit the output; when it does not, the
  // dialog shows after all so the user settles the output.
  if (silent && !previewOnly && !prnCheckStockOutput(HWND(), s)) {
    s->settleOutput = 1;
    silent = 0;
  }
  int32_t ok = 1;
  if (!silent) {
    prnSetOpenPrinterDialogs(prnOpenPrinterDialogs() + 1);
    gxSetDialogInitHandler(fields, count, 1);
    // Print runs the checks before the dialog closes: a stock the output
    // cannot print, or merge sets without merge fields that the user does
    // not want, keep the dialog open (shown again, with the user's
    // choices). The bound only keeps a run nobody answers from turning
    // for ever.
    for (int32_t shown = 0;; ++shown) {
      if (shown == kMaxRefusals) {
        kvos::Trace("print: the Print dialog's checks refused every answer");
        ok = 0;
        break;
      }
      state.printChecked = 0;
      ok = gxGenDialogBox(gxGetAppRes(), PRN_PRINT_DIALOG, owner, prnPrintDialogProc, fields, count,
                          reinterpret_cast<intptr_t>(&state));
      if (!ok) break;
      // The entry the list shows is the device (a list picked without a
      // change told nobody).
      if (fields[PRN_PD_DEVICE].value != state.appliedDevice && !(fields[PRN_PD_DEVICE].flags & PRN_FIELD_DISABLED))
        DeviceChanged(&state);
      // Print is off while the device cannot print: no such answer counts
      // (a PDF export needs no device).
      if (!state.exportChosen && count > PRN_PD_PRINT_ITEM && (fields[PRN_PD_PRINT_ITEM].flags & PRN_FIELD_DISABLED)) {
        if (gxDialogAnsweredByDefault(PRN_PRINT_DIALOG)) {
          ok = 0;
          break;
        }
        continue;
      }
      // A Print that passed its checks in the dialog is not checked again.
      if (!state.printChecked && !RunPrintChecks(&state)) continue;
      break;
    }
    s->settleOutput = 0;
    prnSetOpenPrinterDialogs(prnOpenPrinterDialogs() - 1);
    if (!ok) opening.PutBack(s);
  }
  if (ok && !silent) {
    const int64_t quantity = fields[PRN_PD_QUANTITY].value;
    const bool sheets = fields[PRN_PD_MODE].value == 2 && !(fields[PRN_PD_MODE].flags & PRN_FIELD_DISABLED);
    if (quantity < 1 || quantity > kMaxCopies) {
      kvos::Trace("print: the Print dialog's quantity " + std::to_string(quantity) + " is out of range");
      ok = 0;
    } else if (sheets) {
      // Sheets entered: the labels follow from them.
      s->quantityMode = 1;
      s->sheets = static_cast<int32_t>(quantity);
    } else {
      if (s->quantityMode == 1) s->quantityMode = 0;
      s->quantity = s->requestedCopies = static_cast<int32_t>(quantity);
    }
    if (ok && state.exportChosen) {
      s->outputKind = PRN_OUT_PDF;
      s->pdfResolution = state.exportTarget.pdfResolution;
      std::copy_n(state.exportTarget.pdfFile, 261, s->pdfFile);
      s->pdfFile[260] = 0;
    }
    if (ok && s->outputKind == PRN_OUT_ENGINE && s->engine) {
      // The add-on's device and quality, kept for the next print.
      if (fields[PRN_PD_SOURCE].value >= 0) s->deviceQuality = static_cast<int32_t>(fields[PRN_PD_SOURCE].value);
      prnSaveAddOnSettings(s);
    }
  }
  if (ok) {
    s->preview = (silent && previewOnly) || (!silent && state.previewPressed) ? 1 : 0;
    // The options are kept for the next print, with the size the dialog
    // was left at.
    fields[PRN_PD_EXPANDED].value = state.expanded;
    prnSavePrintOptions(fields, s, !silent);
    // The layout shows the stock it is printed on.
    if (!s->preview && s->jobStock.inUse && view && s->layoutSet && !LayoutShowsStock(s, view->layout) &&
        docServices.applyStockToLayout)
      docServices.applyStockToLayout(view, s->layoutSet, s->jobStock.reference,
                                     s->jobStock.name[0] ? s->jobStock.name : nullptr, -1, view->layout);
  }
  if (!ok) {
    s->quantity = openQuantity;
    s->sheets = openSheets;
    s->quantityMode = openMode;
  }
  if (s->quantityMode == 2) s->quantityMode = 0;
  for (int32_t i : {PRN_PD_DEVICE, PRN_PD_SOURCE, PRN_PD_OUTPUT}) {
    fields[i].entries = nullptr;
    fields[i].entryCount = 0;
  }
  if (state.ownAddOns) prnFreeAddOnList(state.ownAddOns, state.addOnCount);
  s->printDialogFields = nullptr;
  s->printDialogState = nullptr;
  gxFreeDialogData(fields, count);
  return ok ? 1 : 0;
}

int32_t prnAskPrintFile(HWND owner, PRINTSETSTR* s) {
  if (!s) return 0;
  int32_t count = 0;
  GXGENDIALOGSTR* fields = gxLoadDialogData(gxGetAppRes(), PRN_PRINT_FILE_DIALOG, &count);
  if (!fields || count < 1 || !fields[0].text || fields[0].textSize <= 1) {
    gxFreeDialogData(fields, count);
    return 0;
  }
  const int32_t ok = gxGenDialogBox(gxGetAppRes(), PRN_PRINT_FILE_DIALOG, owner, nullptr, fields, count, 0);
  int32_t result = 0;
  if (ok && fields[0].text[0]) {
    const std::u16string name(fields[0].text, std::find(fields[0].text, fields[0].text + fields[0].textSize, u'\0'));
    const size_t n = std::min<size_t>(name.size(), 260);
    std::copy_n(name.c_str(), n, s->outputFile);
    s->outputFile[n] = 0;
    s->printToFile = 1;
    result = 1;
  }
  gxFreeDialogData(fields, count);
  return result;
}


void prnStartSides(PRINTSETSTR* s, LAYOUTSETSTR* set, int32_t jobSides, int32_t block) {
  if (!s) return;
  s->firstSide = 0;
  s->endSide = std::max(1, jobSides);
  s->printFlags = static_cast<uint16_t>(s->printFlags | PRN_FLAG_2_INSIDE | PRN_FLAG_2_OUTSIDE);
  const int32_t layout = s->layoutIndex;
  if (!set || layout < 0 || layout >= set->layoutCount) return;
  const bool blockKnown = block >= 0 && block < stkBlockCount(set, layout);
  const uint16_t flags = blockKnown ? stkBlockFlags(set, block, layout) : 0;
  if ((flags & GEO_TWO_SIDED) && !(flags & GEO_FRONT_USED)) {
    s->firstSide = 1;
    s->printFlags = static_cast<uint16_t>(s->printFlags & ~PRN_FLAG_2_OUTSIDE);
  }
  if (!blockKnown || !(flags & GEO_TWO_SIDED) || !(flags & GEO_BACK_USED) || stkLayoutSides(set, layout) < 2) {
    s->endSide = 1;
    s->printFlags = static_cast<uint16_t>(s->printFlags & ~PRN_FLAG_2_INSIDE);
  }
}
