// The output devices behind the Print dialog's device list: printers and
// engine devices listed and chosen alike, the dialog's device texts, and
// several drives for one job.
#include "printing/devices.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "gxwin/dlgdraw.h"
#include "gxwin/frameui.h"
#include "gxwin/gxres.h"
#include "gxwin/gxwin.h"
#include "gxwin/print.h"
#include "kvos/trace.h"
#include "printing/addons.h"
#include "printing/addonstock.h"
#include "printing/calibration.h"
#include "printing/printing.h"

namespace {

// Only the letters A to Z are folded, so names that differ in the case of an accented or non-Latin
// letter stay different.
char16_t Fold(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

// The lengths are compared first, which keeps b[i] in range in the loop below.
bool SameText(const std::u16string& a, const std::u16string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Fold(a[i]) != Fold(b[i])) return false;
  return true;
}

// Null turns into an empty text, so callers can compare and copy names without a null check of
// their own.
std::u16string Text(const GXCHAR* s) { return s ? std::u16string(s) : std::u16string(); }

// Text that doesn't fit is cut to capacity - 1 units and still ended with a NUL: "Tray12" into a
// capacity of 4 gives "Tra". The answer is 1 even then; 0 means there was no buffer to write to.
int32_t CopyOut(GXCHAR* out, int32_t capacity, const std::u16string& text) {
  if (!out || capacity <= 0) return 0;
  const size_t n = std::min(text.size(), static_cast<size_t>(capacity - 1));
  std::copy_n(text.c_str(), n, out);
  out[n] = 0;
  return 1;
}

// The buffer starts empty and its first unit decides, not the loader's result: a text left empty
// gives the built-in wording instead.
std::u16string LoadedString(uint32_t id, const char16_t* otherwise) {
  char16_t text[256] = {0};
  gxLoadString(gxGetAppRes(), id, text, 256);
  return text[0] ? std::u16string(text) : std::u16string(otherwise);
}

// The engine's functions take the owner window as a plain integer; calls made without a window
// pass 0.
uintptr_t Owner(HWND owner) { return static_cast<uintptr_t>(owner.id); }

// Both tests can fail, as for a PDF export, so code that rules out one kind must still check for
// the other. IsEngine reads through s, so callers check s for null first.
bool IsEngine(const PRINTSETSTR* s) { return s->outputKind == PRN_OUT_ENGINE; }
bool IsPrinter(const PRINTSETSTR* s) { return prnOutputKind(s) == PRN_OUT_PRINTER; }

// Carries the caller's callback and context through the printer library's or the engine's own
// enumeration. With each null the devices are only counted, which is how prnCheckDevice looks for
// a printer.
struct Listing {
  PRNDEVICEPROC each;
  intptr_t context;
  int32_t count = 0;
};

// The entry is counted before the callback sees it, so an entry that the callback skips or stops
// at is in the count too.
int32_t EachPrinter(const char16_t* name, const char16_t* display, LPARAM user) {
  auto* l = reinterpret_cast<Listing*>(user);
  ++l->count;
  return l->each ? l->each(name, display, l->context) : 0;
}

// An engine device has one name, which serves both as its name and as what the list shows.
int32_t EachEngineDevice(const char16_t* name, const char16_t*, intptr_t user) {
  auto* l = reinterpret_cast<Listing*>(user);
  ++l->count;
  return l->each ? l->each(name, name, l->context) : 0;
}

// Adds an entry to a list state.
int32_t AddToList(const char16_t* name, const char16_t* display, intptr_t context) {
  // names is a run of NUL-ended strings closed by one more NUL, as in "A\0B\0\0". Each name goes
  // in before that closing NUL, so the vector must already hold it: end() - 1 of an empty vector
  // is undefined. An entry of no name adds a lone NUL.
  auto* list = reinterpret_cast<PRINTDLGSTR*>(context);
  // Names are cut to the length that prnCurrentDeviceEntry's buffer holds, because the two are
  // later compared for exact equality.
  const std::u16string n = Text(name).substr(0, GX_PRINTER_NAME_UNITS);
  list->names.insert(list->names.end() - 1, n.begin(), n.end());
  list->names.insert(list->names.end() - 1, u'\0');
  list->displays.emplace_back(display && display[0] ? std::u16string(display) : n);
  ++list->count;
  return 0;
}


bool Listed(const std::vector<std::u16string>& names, const std::u16string& name) {
  return std::any_of(names.begin(), names.end(), [&](const std::u16string& n) { return SameText(n, name); });
}

// The several devices dialog's state while it runs.
struct SEVERALSTATE {
  // Borrowed from prnChooseSeveralDevices, which frees the fields once the dialog has closed.
  GXGENDIALOGSTR* fields = nullptr;
  int32_t entries = 0;
};

// Whether a device is chosen in the list's marks.
bool AnyChosen(const GXGENDIALOGSTR& list, int32_t entries) {
  // The scan ends at the number of entries, the end of the buffer or the first NUL, whichever
  // comes first, so marks shorter than the list are read no further than they go.
  if (!list.text) return false;
  for (int32_t i = 0; i < entries && i < list.textSize - 1 && list.text[i]; ++i)
    if (list.text[i] == u'1') return true;
  return false;
}

// Bit 0x100000 keeps OK off. The item is flagged as changed only when that bit really flips, so a
// click that leaves at least one device chosen doesn't touch OK.
void EnableOk(GXGENDIALOGSTR* fields, int32_t entries) {
  GXGENDIALOGSTR& ok = fields[PRN_SEVERAL_OK];
  const uint32_t before = ok.flags;
  if (AnyChosen(fields[PRN_SEVERAL_LIST], entries)) ok.flags &= ~0x100000u;
  else ok.flags |= 0x100000u;
  if (ok.flags != before) ok.flags |= GXDLG_CHANGED;
}

}  // namespace

// Passes addSeveral 0, which keeps the pseudo device out. Null settings, or an output that lists
// nothing, give an empty vector.
std::vector<std::u16string> prnDeviceNames(PRINTSETSTR* s) {
  std::vector<std::u16string> names;
  prnEnumDevices(
      s,
      [](const char16_t* name, const char16_t*, intptr_t context) {
        auto* v = reinterpret_cast<std::vector<std::u16string>*>(context);
        // Past the limit names are dropped, but the callback still answers 0 and the enumeration
        // runs to its end.
        if (name && name[0] && v->size() < 4096) v->emplace_back(name);
        return 0;
      },
      nullptr, 0, 0, reinterpret_cast<intptr_t>(&names));
  return names;
}

// Takes one of two routes, the printer library or the engine's EnumDevices, both ending in the
// same callback through a Listing. The callback may already have seen devices when an engine
// failure makes the answer -1.
int32_t prnEnumDevices(PRINTSETSTR* s, PRNDEVICEPROC each, PRINTDLGSTR* list, int32_t printerOptions,
                       int32_t addSeveral, intptr_t context) {
  if (!s) return -1;
  // A context of 0 reaches the callback as the settings pointer, so a callback can't use 0 to mean
  // that it has no context.
  if (!context) context = reinterpret_cast<intptr_t>(s);
  Listing listing{each, context};
  if (IsPrinter(s)) {
    if (list) list->engineList = 0;
    gxEnumPrintersSetup(printerOptions ? TRUE : FALSE, EachPrinter, reinterpret_cast<LPARAM>(&listing));
    return listing.count;
  }
  if (!IsEngine(s) || !s->engine) return -1;
  if (list) list->engineList = 1;
  // An engine that has no callbacks yet is given them before it is first asked for devices;
  // callbacks already set are left alone.
  if (!s->engine->callback) s->engine->callback = prnEngineCallbacks();
  PRNCOLLECTORSTR collector{};
  collector.each = EachEngineDevice;
  collector.user = reinterpret_cast<intptr_t>(&listing);
  if (!s->engine->ops->EnumDevices(s->engine, 0, &collector)) return -1;
  // This counts the devices offered to the callback, including those it chose not to list. Two
  // drives that prnAddDeviceName both leaves out still make the count 2.
  int32_t count = listing.count;
  // The pseudo device follows the devices when one job may go to several
  // of them: a drive engine with more than one drive, used through the
  // print manager.
  if (addSeveral && prnCanUseSeveralDevices(s) && count > 1 && s->usePrintManager) {
    const std::u16string text = LoadedString(PRN_TEXT_MULTI_DEVICE, u"Use Multiple Devices");
    // The pseudo device comes last, so the callback's answer has nothing left to stop and is
    // ignored.
    if (each) each(PRN_MULTI_DEVICE, text.c_str(), context);
    ++count;
  }
  return count;
}

int32_t prnListDevices(PRINTSETSTR* s, PRINTDLGSTR* list, int32_t addSeveral) {
  if (!list) return -1;
  // AddToList only appends, so the list is cleared before it is filled.
  prnClearDeviceList(list);
  const int32_t count = prnEnumDevices(s, AddToList, list, 0, addSeveral, reinterpret_cast<intptr_t>(list));
  // The entries point into the strings of displays. They are taken only once the list is complete,
  // since growing displays could move the strings and leave the pointers dangling.
  for (const std::u16string& d : list->displays) list->entries.push_back(d.c_str());
  return count;
}

namespace {

// Whether a setup of the add-on is one a stock of the label type names.
bool SetupUsed(const PRNADDONLIST* used, const GXCHAR* addOn, const std::u16string& setup) {
  if (!used || !addOn) return false;
  for (int32_t i = 0; i < used->count; ++i) {
    const ADDONENTRYSTR& e = used->entries[i];
    if (!SameText(Text(e.name), Text(addOn)) || !e.setupNames || !e.setupUsed) continue;
    // The two vectors run in parallel, setupUsed[k] telling whether setupNames[k] is named by a
    // stock, and the shorter one bounds the loop.
    for (size_t k = 0; k < e.setupNames->size() && k < e.setupUsed->size(); ++k)
      if ((*e.setupUsed)[k] && SameText((*e.setupNames)[k], setup)) return true;
  }
  return false;
}

}  // namespace

// Answers 0 both for a device listed and for one left out, so the listing goes on past a device
// that is filtered away. It answers 1, to stop, only when there is no list to fill.
int32_t prnAddDeviceName(const char16_t* name, const char16_t* display, intptr_t context) {
  auto* fill = reinterpret_cast<PRNDEVICEFILL*>(context);
  if (!fill || !fill->list) return 1;
  if (fill->used && name && name[0] && !SameText(Text(name), PRN_MULTI_DEVICE)) {
    GXCHAR setup[128] = {0};
    prnSetupNameOfDevice(fill->settings, name, setup, 128);
    // An empty setup name lets the device through. prnSetupNameOfDevice leaves it empty for
    // printers, so printers are never filtered.
    if (setup[0] && !SetupUsed(fill->used, fill->settings->addOnName, Text(setup))) return 0;
  }
  return AddToList(name, display, reinterpret_cast<intptr_t>(fill->list));
}

int32_t prnFillDeviceNames(PRINTSETSTR* s, PRINTDLGSTR* list, const PRNADDONLIST* used) {
  if (!list) return -1;
  prnClearDeviceList(list);
  PRNDEVICEFILL fill{s, list, used};
  const int32_t listed = prnEnumDevices(s, prnAddDeviceName, list, 1, 1, reinterpret_cast<intptr_t>(&fill));
  for (const std::u16string& d : list->displays) list->entries.push_back(d.c_str());
  // The list's own count is returned because the enumeration also counts devices left out. With
  // three drives, one of them filtered, and the pseudo device added, listed is 4 but the list
  // holds 3.
  return listed < 0 ? -1 : list->count;
}

// Names must match exactly, case included, unlike in prnFindListEntry.
int32_t prnDeviceEntryOf(const PRINTDLGSTR* list, const GXCHAR* name, int32_t usingDefault) {
  if (!list || list->count <= 0) return -1;
  // Entry 0 of a printer list may be the system default's (no name).
  const GXCHAR* first = list->names.data();
  const bool defaultEntry = !list->engineList && !first[0];
  // Without an unnamed entry 0 the default printer is looked up by its own name like any other.
  if (!list->engineList && usingDefault && defaultEntry) return 0;
  if (!name || !name[0]) return -1;
  for (int32_t i = defaultEntry ? 1 : 0; i < list->count; ++i) {
    const GXCHAR* entry = prnListEntry(list, i);
    if (entry && Text(entry) == Text(name)) return i;
  }
  return -1;
}

int32_t prnCurrentDeviceEntry(HWND owner, PRINTSETSTR* s, const PRINTDLGSTR* list) {
  if (!s || !list) return -1;
  GXCHAR name[GX_PRINTER_NAME_UNITS + 1] = {0};
  const int32_t usingDefault = prnCurrentDeviceName(owner, s, name, GX_PRINTER_NAME_UNITS + 1);
  // prnCurrentDeviceName also answers 1 for several devices, so its answer counts as "default
  // printer" only when the output is a printer.
  return prnDeviceEntryOf(list, name, IsPrinter(s) ? usingDefault : 0);
}

// The pointer returned leads into list->names and is good only until the list is next filled or
// cleared.
const GXCHAR* prnListEntry(const PRINTDLGSTR* list, int64_t n) {
  if (!list || n < 0 || n >= list->count) return nullptr;
  const GXCHAR* p = list->names.data();
  const GXCHAR* end = p + list->names.size();
  // Each step skips one name and its NUL. In "\0B\0\0" entry 0 is the lone NUL, which gives null
  // below, and one step leads to "B", entry 1.
  for (int64_t i = 0; i < n && p < end; ++i) p += std::char_traits<char16_t>::length(p) + 1;
  return p < end && *p ? p : nullptr;
}

int32_t prnFindListEntry(const PRINTDLGSTR* list, const GXCHAR* name) {
  if (!list || !name) return -1;
  for (int32_t i = 0; i < list->count; ++i) {
    const GXCHAR* entry = prnListEntry(list, i);
    if (entry && SameText(entry, name)) return i;
  }
  return -1;
}

int32_t prnCurrentDeviceName(HWND owner, PRINTSETSTR* s, GXCHAR* text, int32_t capacity) {
  if (!s || !text || capacity <= 0) return 0;
  text[0] = 0;
  // Checked before the kind of output, so the pseudo device's name hides the single device still
  // kept in deviceIndex.
  if (s->severalDevices) return CopyOut(text, capacity, PRN_MULTI_DEVICE);
  if (IsPrinter(s)) return gxIsUsingDefaultPrinter(text, capacity) ? 1 : 0;
  if (IsEngine(s) && s->engine)
    s->engine->ops->GetDeviceDisplayName(s->engine, Owner(owner), s->deviceIndex, text, capacity);
  return 0;
}

// The answer tells whether the output can have setup names at all, not whether one was found:
// printers, and an engine output without an engine or a name, give 1 with empty text.
int32_t prnSetupNameOfDevice(PRINTSETSTR* s, const GXCHAR* name, GXCHAR* text, int32_t capacity) {
  if (!s || !text || capacity <= 0) return 0;
  text[0] = 0;
  if (IsPrinter(s)) return 1;
  if (!IsEngine(s)) return 0;
  if (s->engine && name) {
    const int32_t device = s->engine->ops->FindDeviceByDisplayName(s->engine, 0, name);
    s->engine->ops->GetDeviceSetupName(s->engine, device, text, capacity);
    // The engine writes this buffer itself, so the last unit is set to NUL in case the name filled
    // it completely.
    text[capacity - 1] = 0;
  }
  return 1;
}

// An answer of 0 is not always a failure: turning several devices on also gives 0, though the
// choice is made and saved.
int32_t prnChooseDevice(HWND owner, PRINTSETSTR* s, const GXCHAR* name, int32_t checkSeveral) {
  if (!s) return 0;
  int32_t answer = 0;
  if (!name || !SameText(name, PRN_MULTI_DEVICE)) {
    // Cleared before the output is looked at, so naming a single device ends a several-device
    // choice even where 0 is returned just below.
    s->severalDevices = 0;
    if (IsPrinter(s)) {
      // The printer becomes current at once, and text is measured on it.
      s->deviceSetupName[0] = 0;
      CopyOut(s->chosenDevice, 512, Text(name));
      // An empty name is handed on as null, the same value prnListEntry gives for the system
      // default's entry. The printer is made current before the measuring context is reset to it.
      gxSetCurrentPrinter(name && name[0] ? name : nullptr);
      prnResetInfoContext(name && name[0] ? name : nullptr);
      return 1;
    }
    if (!IsEngine(s) || !s->engine) return 0;
    s->deviceIndex = s->engine->ops->FindDeviceByDisplayName(s->engine, Owner(owner), name ? name : u"");
    char16_t setup[128] = {0};
    // The setup name is asked for by the index just found, so deviceIndex and deviceSetupName
    // describe the same device when they are saved.
    s->engine->ops->GetDeviceSetupName(s->engine, s->deviceIndex, setup, 128);
    setup[127] = 0;
    CopyOut(s->deviceSetupName, 128, setup);
    answer = 1;
  } else {
    s->severalDevices = 1;
    // The check may replace the device list, so it comes before the settings are saved.
    if (checkSeveral) prnValidateDeviceList(owner, s);
  }
  prnSaveAddOnSettings(s);
  return answer;
}

int32_t prnChooseListedDevice(HWND owner, PRINTSETSTR* s, const PRINTDLGSTR* list, int64_t n) {
  // n must be an entry of the list: prnListEntry also gives null for an n out of range, and
  // prnChooseDevice would take that for the unnamed default entry.
  return prnChooseDevice(owner, s, prnListEntry(list, n), 1);
}

int32_t prnCheckDevice(HWND owner, PRINTSETSTR* s) {
  if (!s) return 0;
  // A null callback is enough here, since only the number of printers matters.
  if (IsPrinter(s)) return prnEnumDevices(s, nullptr, nullptr, 0, 0, 0) > 0 ? 1 : 0;
  if (!IsEngine(s) || !s->engine) return 0;
  return s->engine->ops->CheckDevice(s->engine, Owner(owner), s->deviceIndex) ? 1 : 0;
}

int32_t prnCanUseSeveralDevices(PRINTSETSTR* s) {
  return s && IsEngine(s) && s->engine && s->engine->ops->GetEngineType(s->engine) == 1 ? 1 : 0;
}

int32_t prnValidateDeviceList(HWND, PRINTSETSTR* s) {
  if (!s) return 1;
  const std::vector<std::u16string> present = prnDeviceNames(s);
  // An empty list is tested for separately because all_of is true of an empty range, and with
  // nothing saved the present devices are to be taken.
  const bool allThere = !s->deviceList.empty() && std::all_of(s->deviceList.begin(), s->deviceList.end(),
                                                              [&](const std::u16string& d) { return Listed(present, d); });
  if (!allThere) {
    // One missing device replaces the whole list: with A, B and C saved and B gone, the job gets
    // every device present, up to the limit, including ones never chosen. With no device present
    // the list ends up empty.
    s->deviceList.assign(present.begin(),
                         present.begin() + std::min<std::ptrdiff_t>(present.size(), PRN_MAX_SEVERAL_DEVICES));
  }
  return 1;
}

// The state arrives with the notification, from the last argument of gxGenDialogBox. Changes of
// items other than the list are left unhandled.
LRESULT prnSeveralDevicesProc(HWND, uint32_t message, WPARAM, LPARAM lParam) {
  if (message != GXDLG_ITEMCHANGED) return 0;
  const auto* n = reinterpret_cast<const GXDLGNOTIFYSTR*>(lParam);
  auto* state = n ? reinterpret_cast<SEVERALSTATE*>(n->state) : nullptr;
  if (!state || n->item != PRN_SEVERAL_LIST) return 0;
  EnableOk(state->fields, state->entries);
  return 1;
}

// Only deviceList is changed here. Turning several devices on is left to prnChooseDevice, and the
// add-on's settings are not saved by this function.
int32_t prnChooseSeveralDevices(HWND owner, PRINTSETSTR* s) {
  if (!s) return 0;
  int32_t count = 0;
  GXGENDIALOGSTR* fields = gxLoadDialogData(gxGetAppRes(), PRN_SEVERAL_DEVICES_DIALOG, &count);
  // A mark buffer of one unit has room for the NUL only, so the dialog couldn't show or return any
  // choice.
  if (!fields || count < PRN_SEVERAL_ITEMS || !fields[PRN_SEVERAL_LIST].text ||
      fields[PRN_SEVERAL_LIST].textSize <= 1) {
    kvos::Trace("print: the several devices dialog cannot be loaded");
    gxFreeDialogData(fields, count);
    return 0;
  }
  PRINTDLGSTR list;
  prnListDevices(s, &list, 0);
  GXGENDIALOGSTR& item = fields[PRN_SEVERAL_LIST];
  // One mark per device: as many devices as the marks can hold are offered.
  const int32_t entries = std::min(list.count, item.textSize - 1);
  std::u16string marks;
  for (int32_t i = 0; i < entries; ++i) {
    const GXCHAR* name = prnListEntry(&list, i);
    // The marks follow the list's order: with drives A, B and C listed and only C saved, the text
    // is "001". Saved devices that are no longer present get no mark.
    marks += name && Listed(s->deviceList, name) ? u'1' : u'0';
  }
  CopyOut(item.text, item.textSize, marks);
  item.entries = list.entries.empty() ? nullptr : list.entries.data();
  item.entryCount = entries;
  item.flags |= GXDLG_CHANGED;
  SEVERALSTATE state;
  state.fields = fields;
  state.entries = entries;
  // Sets OK's first state before the dialog opens, as the procedure runs EnableOk only on a later
  // change of the list.
  EnableOk(fields, entries);
  const int32_t ok = gxGenDialogBox(gxGetAppRes(), PRN_SEVERAL_DEVICES_DIALOG, owner, prnSeveralDevicesProc, fields,
                                    count, reinterpret_cast<intptr_t>(&state));
  // OK is off while no device is chosen: such a dialog cannot be confirmed.
  int32_t result = 0;
  if (ok && AnyChosen(item, entries)) {
    std::vector<std::u16string> chosen;
    for (int32_t i = 0; i < entries && item.text[i]; ++i)
      if (item.text[i] == u'1' && prnListEntry(&list, i)) chosen.emplace_back(prnListEntry(&list, i));
    // Devices beyond the limit are dropped from the end, so the first ones in list order are kept.
    if (chosen.size() > PRN_MAX_SEVERAL_DEVICES) chosen.resize(PRN_MAX_SEVERAL_DEVICES);
    s->deviceList = chosen;
    result = 1;
  }
  // The entries belong to the local list, not to the dialog data, so they are detached before the
  // fields are freed.
  item.entries = nullptr;
  item.entryCount = 0;
  gxFreeDialogData(fields, count);
  return result;
}

int32_t prnDialogText(HWND owner, PRINTSETSTR* s, int32_t kind, GXCHAR* text, int32_t capacity) {
  if (!s || !text || capacity <= 0) return 0;
  text[0] = 0;
  if (IsEngine(s)) {
    if (!s->engine) return 0;
    const int32_t got = s->engine->ops->GetString(s->engine, Owner(owner), kind, text, capacity);
    text[capacity - 1] = 0;
    return got ? 1 : 0;
  }
  // For printers the captions come from the texts that prnApplyDialogTexts kept, so that function
  // has to run first. Kind 9 is found at index 0 of the kinds table and kind 2 at index 1.
  if (!IsPrinter(s) || (kind != 2 && kind != 9)) return 0;
  for (int32_t i = 0; i < PRN_DEVICE_TEXTS; ++i)
    if (prnDeviceTextKinds[i] == kind) return CopyOut(text, capacity, Text(s->dialogTexts[i]));
  return 0;
}

int32_t prnApplyDialogTexts(PRINTSETSTR* s, PRINTDLGSTR* list) {
  if (!s || !list) return 0;
  // Gives null for a text the dialog has no usable item for, which lets the callers below run over
  // all the texts without checks.
  auto item = [&](int32_t i) -> GXGENDIALOGSTR* {
    const int32_t at = list->textItems[i];
    if (!list->fields || at < 0 || at >= list->fieldCount) return nullptr;
    GXGENDIALOGSTR* f = &list->fields[at];
    return f->text && f->textSize > 0 ? f : nullptr;
  };
  auto show = [&](int32_t i, const std::u16string& text) {
    if (GXGENDIALOGSTR* f = item(i)) {
      CopyOut(f->text, f->textSize, text);
      f->flags |= GXDLG_CHANGED;
    }
  };
  // The first time, the dialog's own texts are kept.
  if (!s->dialogTexts[PRN_DEVICE_TEXT_QUALITY][0]) {
    for (int32_t i = 0; i < PRN_DEVICE_TEXTS; ++i)
      if (GXGENDIALOGSTR* f = item(i); f && !s->dialogTexts[i][0])
        CopyOut(s->dialogTexts[i], 128, std::u16string(f->text, std::find(f->text, f->text + f->textSize, u'\0')));
  }
  const std::u16string select = LoadedString(PRN_TEXT_SELECT_DEVICES, u"Select Devices...");
  if (IsEngine(s)) {
    if (!s->engine) return 0;
    for (int32_t i = 0; i < PRN_DEVICE_TEXTS; ++i) {
      char16_t text[128] = {0};
      const bool got = s->engine->ops->GetString(s->engine, 0, prnDeviceTextKinds[i], text, 128) != 0;
      text[127] = 0;
      show(i, got ? std::u16string(text) : Text(s->dialogTexts[i]));
    }
    // Comes after the loop, because the loop has just written the engine's own options text into
    // the same item.
    if (s->severalDevices) show(PRN_DEVICE_TEXT_OPTIONS, select);
    list->engineList = 1;
    return 1;
  }
  // Puts the kept texts back, which undoes an engine's wording after a switch of output.
  for (int32_t i = 0; i < PRN_DEVICE_TEXTS; ++i) show(i, Text(s->dialogTexts[i]));
  if (s->severalDevices) show(PRN_DEVICE_TEXT_OPTIONS, select);
  list->engineList = 0;
  return 1;
}

int32_t prnOutputHelpTopic(PRINTSETSTR* s) { return prnEngineType(s) == 1 ? PRN_HELP_ETCHING : PRN_HELP_PRINT; }

int32_t prnApplyOutputHelpTopic(PRINTSETSTR* s) {
  const int32_t now = gxGetHelpTopic();
  // A topic other than these two belongs to someone else and is returned unchanged.
  if (now != PRN_HELP_PRINT && now != PRN_HELP_ETCHING) return now;
  const int32_t topic = prnOutputHelpTopic(s);
  if (topic != now) gxSetHelpTopic(topic);
  return topic;
}

int32_t prnFeedTipsText(PRINTSETSTR* s, GXCHAR* text, int32_t capacity) {
  if (!text || capacity <= 0) return 0;
  text[0] = 0;
  if (prnEngineType(s) == 1) return 0;
  const std::u16string tips = LoadedString(PRN_TEXT_FEED_TIPS, u"Paper Feed Tips");
  CopyOut(text, capacity, tips);
  // The length is that of the text as cut: the 15 units of "Paper Feed Tips" in a capacity of 10
  // give 9.
  return static_cast<int32_t>(std::min(tips.size(), static_cast<size_t>(capacity - 1)));
}

std::vector<std::u16string> prnDeviceChoices(HWND owner, PRINTSETSTR* s, const GXCHAR* deviceName) {
  std::vector<std::u16string> choices;
  if (!s) return choices;
  if (IsPrinter(s)) {
    char16_t printer[GX_PRINTER_NAME_UNITS + 1] = {0};
    if (deviceName && deviceName[0]) CopyOut(printer, GX_PRINTER_NAME_UNITS + 1, deviceName);
    else gxGetCurrentPrinter(printer, GX_PRINTER_NAME_UNITS + 1);
    char16_t* table = nullptr;
    const int32_t count = printer[0] ? gxGetPaperBinInfo(printer, 1, 0, &table) : 0;
    // The limit keeps every bin's index within the byte that holds the paper bin and clear of 255,
    // the default bin.
    for (int32_t i = 0; table && i < count && i < 254; ++i) {
      const char16_t* name = table + static_cast<size_t>(i) * GX_BIN_NAME_UNITS;
      // A bin name may fill its slot without a NUL, so the search for its end stops at the slot's
      // edge. The names are copied, which lets the table be freed below.
      choices.emplace_back(name, std::find(name, name + GX_BIN_NAME_UNITS, u'\0'));
    }
    if (table) gxFreePrinterTable(table);
    return choices;
  }
  if (!IsEngine(s) || !s->engine) return choices;
  KorvalineBitmapPrintEngine* e = s->engine;
  // Index -1 stands for no single device, used when several devices are chosen or no name is
  // given.
  const int32_t device = !deviceName || Text(deviceName) == PRN_MULTI_DEVICE
                             ? -1
                             : e->ops->FindDeviceByDisplayName(e, Owner(owner), deviceName);
  // Two passes: counted (the longest name known), then copied into one
  // table of that many names of that length.
  PRNCOLLECTORSTR q{};
  e->ops->EnumQualities(e, Owner(owner), device, &q);
  // The engine's figures size the table below, so they are bounded first: at most 1,000 names of
  // 4,096 units.
  if (q.count <= 0 || q.longest <= 0 || q.count > 1000 || q.longest > 4096) return choices;
  std::vector<char16_t> table(static_cast<size_t>(q.count) * static_cast<size_t>(q.longest), u'\0');
  const int32_t count = q.count;
  q.buffer = table.data();
  // The count starts again from 0 for the second pass; the first pass's count is kept because the
  // table was sized by it.
  q.count = 0;
  e->ops->EnumQualities(e, Owner(owner), device, &q);
  // The smaller of the two counts is used, so a second pass that reports more names can't lead the
  // loop past the table.
  for (int32_t i = 0; i < std::min(count, q.count); ++i) {
    const char16_t* name = table.data() + static_cast<size_t>(i) * static_cast<size_t>(q.longest);
    choices.emplace_back(name, std::find(name, name + q.longest, u'\0'));
  }
  return choices;
}

int32_t prnSetDeviceChoice(PRINTSETSTR* s, int32_t value, CALIBRATIONSTR* paperChoice) {
  if (!s) return 0;
  if (IsEngine(s)) {
    s->deviceQuality = std::max(0, value);
    prnSaveAddOnSettings(s);
    return 1;
  }
  if (!IsPrinter(s) || !paperChoice) return 0;
  // -1, 255 and 300 all become 255, the default bin, while 3 stays 3. Without the range test the
  // cast to a byte would turn 300 into bin 44.
  paperChoice->paperBin = static_cast<uint8_t>(value < 0 || value > 254 ? 255 : value);
  // The record itself is compared, not its contents: a copy of the current calibration is changed
  // but not stored. A record without a printer name isn't stored either.
  if (paperChoice == prnCurrentCalibration() && paperChoice->printer[0]) prnStoreCalibration();
  return 1;
}

// deviceName matters for printers only; an engine sets up the device at deviceIndex.
int32_t prnSetupDevice(HWND owner, PRINTSETSTR* s, const GXCHAR* deviceName) {
  if (!s) return 0;
  if (IsPrinter(s)) return gxDoPrinterSetup(owner, deviceName && deviceName[0] ? deviceName : nullptr) ? 1 : 0;
  if (!IsEngine(s) || !s->engine) return 0;
  // The dialog works on a copy, so cancelling leaves the quality in the settings as it was.
  int32_t quality = s->deviceQuality;
  if (!s->engine->ops->SetupDialog(s->engine, Owner(owner), s->deviceIndex, &quality, s->stockSetupName)) return 0;
  s->deviceQuality = quality;
  prnSaveAddOnSettings(s);
  return 1;
}
