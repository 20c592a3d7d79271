// The disc-printer engine's operations.
#include "prengine.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "gxmemman/xml.h"
#include "gxwin/gxres.h"
#include "gxwin/gxwin.h"
#include "gxwin/icon.h"
#include "gxwin/shellsvc.h"
#include "kvos/fileio.h"
#include "kvos/utf.h"
#include "prsystem.h"

// Lists printers that have disc setups, lets the user edit those setups and prints disc images,
// all through a table of operations on one reference-counted engine. NewEngine fills in the table
// and the folders; the first operation that needs devices calls prLoadDevices, which merges the
// setup files into the store and builds the device list from it. Device numbers in the operations
// are indexes into that list. Printing and the setup dialog both get a device's settings record
// from prLoadDeviceMode, and printing then patches a copy of it from the XML kept by SetParamsOp.
extern const GXRESTABLE gxres_flashcdprint;

namespace flashcd {

namespace {

HINSTANCE Module() {
  // Registered on first use and kept for the life of the process, as a static local is initialised
  // once.
  static HINSTANCE module = gxRegisterResources(&gxres_flashcdprint);
  return module;
}

// A string that is missing or empty comes back as empty text, which callers such as prDisplayName
// test for.
std::u16string Text(uint32_t id) {
  char16_t buffer[1024] = {0};
  if (gxLoadString(Module(), id, buffer, 1024) <= 0) return std::u16string();
  return buffer;
}

// Cuts the text to fit and always terminates it: "ABCDE" with a capacity of 4 gives "ABC". Returns
// 0 and writes nothing when there is no buffer or no room.
int32_t CopyOut(const std::u16string& text, char16_t* buffer, int32_t capacity) {
  if (!buffer || capacity <= 0) return 0;
  const size_t n = std::min(text.size(), static_cast<size_t>(capacity - 1));
  std::copy_n(text.c_str(), n, buffer);
  buffer[n] = 0;
  return 1;
}

// An unchecked downcast, so every operation must be given an engine that NewEngine made.
PRBitmapPrintEngine* Self(KorvalineBitmapPrintEngine* e) { return static_cast<PRBitmapPrintEngine*>(e); }

// Null until a callback has been set, since NewEngine starts without one; users of it test for
// that.
KorvalineBitmapPrintEngineCallback* Callback(PRBitmapPrintEngine* e) { return e->callback; }

void Stalled(PRBitmapPrintEngine* e) {
  if (auto* c = Callback(e)) c->ops->Stalled(c, nullptr);
}
void Resume(PRBitmapPrintEngine* e) {
  if (auto* c = Callback(e)) c->ops->Resume(c, nullptr);
}

// A folder as the engine keeps it: with a separator at its end.
std::string Folder(const char16_t* folder) {
  std::string f = folder ? kvos::ToUtf8(std::u16string(folder).substr(0, 260)) : std::string();
  if (!f.empty() && f.back() != '/' && f.back() != '\\') f += '/';
  return f;
}

bool StartsWithNoCase(const std::u16string& text, const std::u16string& start) {
  return text.size() >= start.size() && SameNoCase(text.substr(0, start.size()), start);
}

// The print-parameter XML read by paths.
class Params {
 public:
  // Empty or unparsable XML leaves ok_ false, after which every path counts as absent, and Get
  // gives empty text and Int gives 0.
  explicit Params(const std::u16string& xml) {
    ok_ = !xml.empty() && doc_.LoadXML(kvos::ToUtf8(xml).c_str());
  }
  bool Has(const char16_t* path) { return ok_ && doc_.FindPath(path, FALSE) != nullptr; }
  std::u16string Get(const char16_t* path) {
    if (!ok_) return std::u16string();
    TiXmlNode* node = doc_.FindPath(path, FALSE);
    char16_t buffer[256] = {0};
    if (!node || !bcXML::GetText(node, buffer, 256)) return std::u16string();
    return buffer;
  }
  // Reads leading spaces, one sign and then digits up to the first other character, so "12mm" is
  // 12 and "-5" is -5.
  int32_t Int(const char16_t* path) {
    const std::u16string t = Get(path);
    int64_t v = 0;
    size_t i = 0;
    bool negative = false;
    while (i < t.size() && t[i] == u' ') ++i;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) negative = t[i++] == u'-';
    // Capping at 2^30 after each digit keeps a long run of digits from overflowing.
    for (; i < t.size() && t[i] >= u'0' && t[i] <= u'9'; ++i) v = std::min<int64_t>(v * 10 + (t[i] - u'0'), 1 << 30);
    return static_cast<int32_t>(negative ? -v : v);
  }

 private:
  bcXMLDocument doc_;
  bool ok_ = false;
};

// Adds the devices of every printer whose driver has setups.
void EnumPrinters(PRBitmapPrintEngine* e) {
  // Each printer adds one device per distinct setup name found for its driver. A printer whose
  // driver cannot be loaded, or has no setups, adds none.
  for (const auto& [printer, value] : e->sys->Printers()) {
    std::u16string driver, path;
    Bytes dm;
    if (prLoadPrinterDriver(e->sys.get(), printer, &driver, &path, &dm) != PR_OK) continue;
    // Marks where this printer's devices begin, so duplicates are looked for only among its own
    // entries and two printers can share a setup name.
    const size_t first = e->devices.size();
    // Find continues after the index it is given; -1 starts from the beginning, and the other -1
    // values leave version and sizes open.
    for (int32_t r = e->store.Find(-1, driver, nullptr, -1, -1, -1); r >= 0;
         r = e->store.Find(r, driver, nullptr, -1, -1, -1)) {
      const std::u16string& setup = e->store.records[static_cast<size_t>(r)].setupName;
      bool seen = false;
      for (size_t i = first; i < e->devices.size(); ++i)
        if (SameNoCase(e->devices[i].setup, setup)) seen = true;
      if (seen) continue;
      PRDEVICESTR d;
      // The device refers to its setup by index into store.records, so the records must keep their
      // places while the device list is in use.
      d.record = r;
      d.printer = printer;
      d.driver = e->store.records[static_cast<size_t>(r)].driverName;
      // The part before the first comma, or the whole value when it has none.
      d.spooler = value.substr(0, value.find(u','));
      d.setup = setup;
      d.hasSetup = true;
      d.driverName = driver;
      d.driverPath = path;
      e->devices.push_back(std::move(d));
    }
    // A printer with a single setup is shown by its printer name alone. The setup's own name is
    // still reachable through record, which is why SetupNameOp and IsAvailableOp read it there.
    if (e->devices.size() == first + 1) {
      e->devices.back().setup.clear();
      e->devices.back().hasSetup = false;
    }
  }
}

bool InRange(PRBitmapPrintEngine* e, int32_t device) {
  return device >= 0 && static_cast<size_t>(device) < e->devices.size();
}

std::u16string DisplayName(PRBitmapPrintEngine* e, int32_t device) {
  const PRDEVICESTR& d = e->devices[static_cast<size_t>(device)];
  return prDisplayName(d.printer, d.setup, d.hasSetup);
}

// A saved name matches a display name equal to it, or its start followed
// by "_".
bool NameMatches(const std::u16string& name, const std::u16string& display) {
  if (SameNoCase(name, display)) return true;
  return !name.empty() && name.size() < display.size() && StartsWithNoCase(display, name) &&
         display[name.size()] == u'_';
}

// The first form at least w x l (thousandths of a millimetre) and at most
// 1000 larger each way, applied to the DEVMODE; false when the printer has
// no forms or none fits.
bool ApplyForm(PRBitmapPrintEngine* e, const std::u16string& printer, Bytes* dm, int32_t w, int32_t l) {
  std::vector<PRFORM> forms;
  if (!e->sys->Forms(printer, &forms) || forms.empty()) return false;
  for (size_t i = 0; i < forms.size(); ++i) {
    const PRFORM& f = forms[i];
    if (f.width >= w && f.length >= l && f.width <= w + 1000 && f.length <= l + 1000) {
      // Paper numbers count from 1 in the order of the form list. Sizes are rounded from
      // thousandths to tenths of a millimetre: 119950 becomes (119950 + 50) / 100 = 1200.
      ApplyPaper(*dm, static_cast<int32_t>(i) + 1, f.name, (f.width + 50) / 100, (f.length + 50) / 100);
      return true;
    }
  }
  return false;
}

// The 24-bit image of a BMP file: width, height, rows bottom-up.
struct Dib {
  int32_t width = 0, height = 0, stride = 0;
  std::vector<uint8_t> rows;
};

// Fills out only after all checks have passed; any failure returns false and leaves it unchanged.
bool ReadBmp(const std::u16string& file, Dib* out) {
  std::string b;
  // 54 bytes are the 14-byte file header and the 40-byte info header, so the fixed header offsets
  // read below are all inside the data.
  if (!kvos::ReadFileCapped(kvos::ToUtf8(file), 512u << 20, &b) || b.size() < 54) return false;
  const auto u32 = [&](size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(b[at]) | (static_cast<uint8_t>(b[at + 1]) << 8) |
                                 (static_cast<uint8_t>(b[at + 2]) << 16) |
                                 (static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24));
  };
  const auto u16 = [&](size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(b[at]) | (static_cast<uint8_t>(b[at + 1]) << 8));
  };
  // Accepts only uncompressed 24-bit images with the 40-byte info header.
  if (b[0] != 'B' || b[1] != 'M' || u32(14) != 40 || u16(28) != 24 || u32(30) != 0) return false;
  const int32_t width = static_cast<int32_t>(u32(18)), height = static_cast<int32_t>(u32(22));
  if (width <= 0 || width > 32767 || height == 0 || height < -32767 || height > 32767) return false;
  // A negative height marks a file stored top-down. Its rows are turned round in the loop below:
  // with 3 rows, output row 0 comes from file row 2.
  const int32_t h = height < 0 ? -height : height;
  // Rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes, and (15 + 3) & ~3 gives
  // 16.
  const size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
  const size_t offset = u32(10), need = stride * static_cast<size_t>(h);
  size_t size = u32(34);
  // Uncompressed files may leave the image size at 0. A stated size may be larger than needed, but
  // not smaller.
  if (size == 0) size = need;
  // The offset is tested before the subtraction, which would wrap if the offset lay beyond the end
  // of the file.
  if (size < need || offset > b.size() || b.size() - offset < need) return false;
  out->width = width;
  out->height = h;
  out->stride = static_cast<int32_t>(stride);
  out->rows.resize(need);
  for (int32_t y = 0; y < h; ++y) {
    // Rows bottom-up, as most BMP files keep them.
    const int32_t from = height < 0 ? h - 1 - y : y;
    std::memcpy(out->rows.data() + static_cast<size_t>(y) * stride,
                b.data() + offset + static_cast<size_t>(from) * stride, stride);
  }
  return true;
}

// Carries the caller's arguments into NoSetupProc and the answer back. It lives on NoSetupDialog's
// stack, so it is valid only while that dialog runs.
struct NoSetupState {
  PRBitmapPrintEngine* engine;
  uintptr_t window;
  int32_t device;
  const char16_t* setupName;
  int32_t result;
};

// Declared ahead because NoSetupProc calls these two operations, which are defined further down.
int32_t SetupDialogOp(KorvalineBitmapPrintEngine* self, uintptr_t window, int32_t device, int32_t* quality,
                      const char16_t* setupName);
int32_t SetupNameOp(KorvalineBitmapPrintEngine* self, int32_t index, char16_t* buffer, int32_t capacity);

LRESULT NoSetupProc(HWND dialog, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_COMMAND) return 0;
  auto* st = reinterpret_cast<NoSetupState*>(lParam);
  if (!st) return 0;
  const uint32_t control = LOWORD(wParam);
  if (control == 1015) {
    // Control 1015 runs the setup dialog for the same device and setup name. A confirmed setup
    // sets the result to 1, and a later cancelled attempt does not take that back.
    int32_t quality = 0;
    if (SetupDialogOp(st->engine, static_cast<uintptr_t>(dialog.id), st->device, &quality, st->setupName) == 1)
      st->result = 1;
    return 1;
  }
  if (control == 1020) {
    // Control 1020 opens a help page: the callback turns "inkcdprint_" plus the setup name into a
    // link. Without a callback, a name or a link nothing is opened, but the command still counts
    // as handled.
    char16_t name[256] = {0};
    if (SetupNameOp(st->engine, st->device, name, 256) && name[0] && Callback(st->engine)) {
      char16_t link[1024] = {0};
      const std::u16string key = u"inkcdprint_" + std::u16string(name);
      KorvalineBitmapPrintEngineCallback* c = Callback(st->engine);
      if (c->ops->GetLink(c, key.c_str(), link, 1024) && link[0]) gxLaunchBrowser(link);
    }
    return 1;
  }
  return 0;
}

// "No suitable setup": 1 when the user ran Setup and it was confirmed.
int32_t NoSetupDialog(PRBitmapPrintEngine* e, uintptr_t window, int32_t device, const char16_t* setupName) {
  int32_t count = 0;
  GXGENDIALOGSTR* items = gxLoadDialogData(Module(), 100, &count);
  // The result starts at 0, so closing the dialog without a confirmed setup counts as a refusal.
  NoSetupState st{e, window, device, setupName, 0};
  if (auto* c = Callback(e)) {
    c->ops->SetWindow(c, window);
    c->ops->Stalled(c, nullptr);
  }
  gxGenDialogBox(Module(), 100, HWND(static_cast<uint32_t>(window)), NoSetupProc, items, count,
                 reinterpret_cast<intptr_t>(&st));
  if (items) gxFreeDialogData(items, count);
  Resume(e);
  return st.result;
}

// ---------------------------------------------------------------------------
// Operations.

int32_t AddRefOp(KorvalineBitmapPrintEngine* self) { return Self(self)->refs++; }
int32_t ReleaseOp(KorvalineBitmapPrintEngine* self) {
  PRBitmapPrintEngine* e = Self(self);
  const int32_t n = --e->refs;
  if (n == 0) delete e;
  return n;
}

int32_t CheckDeviceOp(KorvalineBitmapPrintEngine* self, uintptr_t, int32_t) {
  prLoadDevices(Self(self));
  return 1;
}

int32_t PrintImageOp(KorvalineBitmapPrintEngine* self, uintptr_t window, int32_t device, int32_t quality,
                     const char16_t* imageFile, const RECT* page, void* job, int32_t copy, int32_t total,
                     int32_t nextDisc, const char16_t* setupName, int32_t* copies, const char16_t* documentName) {
  PRBitmapPrintEngine* e = Self(self);
  prLoadDevices(e);
  if (auto* c = Callback(e)) c->ops->SetDeviceName(c, Text(202).c_str());
  if (!InRange(e, device) || !imageFile || !page) return 0;
  // An empty setup name is none: any setup of the driver will do.
  if (setupName && !setupName[0]) setupName = nullptr;
  bool found = false;
  // Two outcomes are kept apart here: false means there is no settings record at all, while true
  // with found unset means only the driver's defaults are there, with no usable setup.
  if (!prLoadDeviceMode(e, device, setupName, &found)) return 0;
  if (!found) {
    if (NoSetupDialog(e, window, device, setupName) != 1) return 0;
    // SetupDialogOp has stored the confirmed settings, so they are looked up again. Printing goes
    // on only if they now match the driver and their paper resolves.
    if (!prLoadDeviceMode(e, device, setupName, &found) || !found) return 0;
  }
  Dib dib;
  if (!ReadBmp(imageFile, &dib)) return 0;
  PRDEVICESTR& d = e->devices[static_cast<size_t>(device)];
  // Works on a copy, so the copy count and the XML patch never reach the record kept with the
  // device.
  Bytes dm = d.devMode;
  // A null copies pointer, or a count of 0 or less, leaves the record's own copy count in force.
  const int32_t asked = copies ? *copies : 0;
  if (asked > 0) {
    SetFields(dm, Fields(dm) | DM_COPIES);
    SetField16(dm, DMO_COPIES, asked);
  }
  PRRESTORESTR restore;
  if (e->hasXml) prApplySetupXml(e, &dm, d.printer, &restore);
  const int32_t rect[4] = {page->left, page->top, page->right, page->bottom};
  const int32_t answer = e->sys->PrintBitmap(d.printer, dm, dib.rows.data(), dib.width, dib.height, dib.stride, rect,
                                             documentName ? documentName : u"");
  // The patch and the copies belong to this print alone; every copy asked
  // was made by the printer in this one call.
  prUndoSetupXml(&dm, &restore);
  // With no count asked for, the caller is told that one copy was made; a positive count is left
  // as it came in.
  if (copies && asked <= 0) *copies = 1;
  return answer;
}

int32_t CreatePreviewOp(KorvalineBitmapPrintEngine* self, uintptr_t, int32_t, int32_t, const char16_t*,
                        const char16_t*, void*) {
  prLoadDevices(Self(self));
  return 0;
}

int32_t SetupDialogOp(KorvalineBitmapPrintEngine* self, uintptr_t window, int32_t device, int32_t*,
                      const char16_t* setupName) {
  PRBitmapPrintEngine* e = Self(self);
  prLoadDevices(e);
  // From here on every path must reach Resume at the end, so failures fall through instead of
  // returning early.
  Stalled(e);
  int32_t answer = 0;
  if (InRange(e, device) && e->sys->Exists(e->devices[static_cast<size_t>(device)].printer)) {
    bool found = false;
    const char16_t* name = setupName && setupName[0] ? setupName : nullptr;
    // The found flag is not tested: without a matching setup the dialog opens on the driver's
    // default record, which is how a first setup gets made.
    if (prLoadDeviceMode(e, device, name, &found)) {
      PRDEVICESTR& d = e->devices[static_cast<size_t>(device)];
      Bytes dm = d.devMode;
      if (e->sys->PropertiesDialog(window, d.printer, &dm)) {
        // Reached only when the dialog was confirmed. The record goes into the store under the
        // given name, and the user folder is created before the store is written there, as it may
        // not exist yet.
        e->store.Store(e->sys.get(), d.printer, d.driverName, d.driverPath, dm, name);
        kvos::MakeFolders(e->userFolder);
        e->store.Write(e->userFolder + "prsetup.db", true);
        answer = 1;
      }
    }
  }
  Resume(e);
  return answer;
}

int32_t GeometryOp(KorvalineBitmapPrintEngine* self, uintptr_t, int32_t device, int32_t quality, IMAGEGEOMSTR* g,
                   int32_t, int32_t) {
  PRBitmapPrintEngine* e = Self(self);
  prLoadDevices(e);
  if (!g) return 0;
  int32_t dpi = 300;
  // Only quality 0 follows the device's own settings; other qualities, unknown devices and records
  // without a positive print quality use 300.
  if (quality == 0 && InRange(e, device)) {
    const PRDEVICESTR& d = e->devices[static_cast<size_t>(device)];
    bool found = false;
    // Reloading changes the device's devMode but not its setup text, so the pointer passed here
    // stays valid during the call.
    if (prLoadDeviceMode(e, device, d.hasSetup ? d.setup.c_str() : nullptr, &found)) {
      const Bytes& dm = e->devices[static_cast<size_t>(device)].devMode;
      // Held between 150 and 720: a record asking for 1200 gives 720, and one asking for 600 stays
      // at 600.
      if ((Fields(dm) & DM_PRINTQUALITY) && Field16(dm, DMO_QUALITY) > 0)
        dpi = std::clamp<int32_t>(Field16(dm, DMO_QUALITY), 150, 720);
    }
  }
  const int32_t dpm = kvEngineDpiToDpm(dpi, true);
  *g = IMAGEGEOMSTR{0, 0, 0, 0, 22, kvEngineDpmToDpi(dpm, true), dpm};
  return 1;
}

int32_t NoOp2(KorvalineBitmapPrintEngine* self, uintptr_t, int32_t) {
  prLoadDevices(Self(self));
  return 0;
}

int32_t DisplayNameOp(KorvalineBitmapPrintEngine* self, uintptr_t, int32_t device, char16_t* buffer,
                      int32_t capacity) {
  PRBitmapPrintEngine* e = Self(self);
  prLoadDevices(e);
  if (!InRange(e, device)) return 0;
  CopyOut(DisplayName(e, device), buffer, capacity);
  return 1;
}

int32_t DeviceIndexOp(KorvalineBitmapPrintEngine* self, uintptr_t, int32_t saved, const char16_t* name) {
  PRBitmapPrintEngine* e = Self(self);
  prLoadDevices(e);
  const int32_t count = static_cast<int32_t>(e->devices.size());
  // A saved index past the end moves to the last device: with 3 devices, 5 becomes 2. With no
  // devices it becomes -1, and a negative index is passed through unchanged.
  int32_t index = saved < count ? saved : count - 1;
  // The saved position is tried before the search, so among several devices matching the same name
  // the one chosen earlier wins. If no device matches, the index is returned all the same.
  if (name && InRange(e, index) && NameMatches(name, DisplayName(e, index))) return index;
  if (name)
    for (int32_t i = 0; i < count; ++i)
      if (NameMatches(name, DisplayName(e, i))) return i;
  return index;
}

int32_t DeviceIndexNoNameOp(KorvalineBitmapPrintEngine* self, uintptr_t window, int32_t saved) {
  return DeviceIndexOp(self, window, saved, nullptr);
}

int32_t GetStringOp(KorvalineBitmapPrintEngine*, uintptr_t, int32_t kind, char16_t* buffer, int32_t capacity) {
  // Kinds 1 to 9 map to the strings 201 to 209.
  if (kind < 1 || kind > 9) return 0;
  return CopyOut(Text(200 + static_cast<uint32_t>(kind)), buffer, capacity);
}

// Wants the whole display name, not the start that DeviceIndexOp accepts. No match and a null name
// both give 0, which is also the index of the first device.
int32_t FindByDisplayNameOp(KorvalineBitmapPrintEngine* self, uintptr_t, const char16_t* name) {
  PRBitmapPrintEngine* e = Self(self);
  prLoadDevices(e);
  for (int32_t i = 0; name && i < static_cast<int32_t>(e->devices.size()); ++i)
    if (SameNoCase(DisplayName(e, i), name)) return i;
  return 0;
}

uintptr_t GetIconOp(KorvalineBitmapPrintEngine*) { return reinterpret_cast<uintptr_t>(gxLoadIcon(Module(), 100)); }

int32_t EnumQualitiesOp(KorvalineBitmapPrintEngine* self, uintptr_t, int32_t, PRNCOLLECTORSTR* collector) {
  PRBitmapPrintEngine* e = Self(self);
  if (auto* c = Callback(e)) {
    // The numbers 0 and 1 come back as the quality argument of other operations; GeometryOp reads
    // the device's resolution for 0 only.
    c->ops->AddString(c, 0, Text(212).c_str(), collector);
    c->ops->AddString(c, 1, Text(213).c_str(), collector);
  }
  return 1;
}

int32_t EnumDevicesOp(KorvalineBitmapPrintEngine* self, uintptr_t, PRNCOLLECTORSTR* collector) {
  PRBitmapPrintEngine* e = Self(self);
  prLoadDevices(e);
  if (auto* c = Callback(e))
    for (int32_t i = 0; i < static_cast<int32_t>(e->devices.size()); ++i)
      c->ops->AddDevice(c, i, DisplayName(e, i).c_str(), collector);
  return 1;
}

int32_t SetParamsOp(KorvalineBitmapPrintEngine* self, uintptr_t, const char16_t* xml) {
  PRBitmapPrintEngine* e = Self(self);
  // Keeps the first 2048 units until the next call. The text is parsed at each print, not here.
  e->xml = xml ? std::u16string(xml).substr(0, 2048) : std::u16string();
  // Set even for null, in which case the empty text matches no path and printing goes ahead
  // unpatched.
  e->hasXml = true;
  return 0;
}

int32_t CanCloseOp(KorvalineBitmapPrintEngine*, uintptr_t, int32_t) { return 1; }
int32_t EngineTypeOp(KorvalineBitmapPrintEngine*) { return 3; }
int32_t FaceCountOp(KorvalineBitmapPrintEngine*) { return 1; }
int32_t FaceNameOp(KorvalineBitmapPrintEngine*, int32_t face, char16_t* buffer) {
  if (!buffer) return 0;
  // The buffer must hold 32 units. Faces other than 0 get an empty name and the answer 0.
  CopyOut(face == 0 ? u"CD FACE" : u"", buffer, 32);
  return face == 0 ? 1 : 0;
}
int32_t CategoryOp(KorvalineBitmapPrintEngine*, char16_t* buffer) { return CopyOut(u"CDDVDPrinters", buffer, 128); }
int32_t MenuEntryOp(KorvalineBitmapPrintEngine* self, uintptr_t* icon, char16_t* buffer) {
  if (icon) *icon = GetIconOp(self);
  // The buffer is taken to hold 128 units, terminator included.
  CopyOut(Text(211), buffer, 128);
  return 1;
}

int32_t IsAvailableOp(KorvalineBitmapPrintEngine* self, const char16_t* name) {
  PRBitmapPrintEngine* e = Self(self);
  prLoadDevices(e);
  // Without a name, one device of any kind is enough; with one, some device's stored setup name
  // must equal it, ignoring case.
  if (!name) return e->devices.empty() ? 0 : 1;
  for (const PRDEVICESTR& d : e->devices)
    if (SameNoCase(e->store.records[static_cast<size_t>(d.record)].setupName, name)) return 1;
  return 0;
}

int32_t SetupNameOp(KorvalineBitmapPrintEngine* self, int32_t index, char16_t* buffer, int32_t capacity) {
  PRBitmapPrintEngine* e = Self(self);
  prLoadDevices(e);
  if (!InRange(e, index)) return 0;
  CopyOut(e->store.records[static_cast<size_t>(e->devices[static_cast<size_t>(index)].record)].setupName, buffer,
          capacity);
  return 1;
}

int32_t FindBySetupNameOp(KorvalineBitmapPrintEngine* self, const char16_t* name) {
  PRBitmapPrintEngine* e = Self(self);
  prLoadDevices(e);
  if (!name) return -1;
  for (int32_t i = 0; i < static_cast<int32_t>(e->devices.size()); ++i) {
    const PRDEVICESTR& d = e->devices[static_cast<size_t>(i)];
    // Each setup of that name for the printer's driver is tried in turn, because one whose paper
    // this printer cannot offer does not count. Unlike the display name search, no match gives -1.
    for (int32_t r = e->store.Find(-1, d.driverName, name, -1, -1, -1); r >= 0;
         r = e->store.Find(r, d.driverName, name, -1, -1, -1)) {
      const PRSETUPSTR& rec = e->store.records[static_cast<size_t>(r)];
      // Resolving the paper may change the record, so it is done on a copy and the store stays as
      // loaded.
      Bytes dm = rec.devMode;
      if (prResolvePaper(e->sys.get(), d.printer, &dm, rec.paperName, rec.paperWidth, rec.paperLength)) return i;
    }
  }
  return -1;
}

// Designated initialisers must stand in the order in which the struct declares its members, so a
// new operation has to be placed here accordingly.
const KorvalineBitmapPrintEngineOps kOps{.AddRef = AddRefOp,
                                         .Release = ReleaseOp,
                                         .CheckDevice = CheckDeviceOp,
                                         .PrintImage = PrintImageOp,
                                         .CreatePreview = CreatePreviewOp,
                                         .SetupDialog = SetupDialogOp,
                                         .GetImageGeometry = GeometryOp,
                                         .SupportsPreview = NoOp2,
                                         .GetDeviceDisplayName = DisplayNameOp,
                                         .DeviceIndexNoName = DeviceIndexNoNameOp,
                                         .DeviceIndex = DeviceIndexOp,
                                         .GetString = GetStringOp,
                                         .TestDevice = NoOp2,
                                         .FindDeviceByDisplayName = FindByDisplayNameOp,
                                         .GetIcon = GetIconOp,
                                         .EnumQualities = EnumQualitiesOp,
                                         .EnumDevices = EnumDevicesOp,
                                         .SetParams = SetParamsOp,
                                         .CanClose = CanCloseOp,
                                         .GetEngineType = EngineTypeOp,
                                         .GetFaceCount = FaceCountOp,
                                         .GetFaceName = FaceNameOp,
                                         .GetCategory = CategoryOp,
                                         .GetMenuEntry = MenuEntryOp,
                                         .IsAvailable = IsAvailableOp,
                                         .GetDeviceSetupName = SetupNameOp,
                                         .FindDeviceBySetupName = FindBySetupNameOp};

}  // namespace

PRBitmapPrintEngine* NewEngine(const char16_t* engineFolder, const char16_t* userFolder,
                               std::unique_ptr<PRPRINTERSYS> sys) {
  // Returns null when memory runs out, which the callers in the module's exports have to handle.
  // No files or printers are read yet; that waits for the first operation that calls
  // prLoadDevices.
  auto* e = new (std::nothrow) PRBitmapPrintEngine;
  if (!e) return nullptr;
  e->ops = &kOps;
  e->callback = nullptr;
  e->engineFolder = Folder(engineFolder);
  e->userFolder = Folder(userFolder);
  // A caller can supply its own printer access, and the engine takes ownership of it; otherwise
  // the system's printers are used.
  e->sys = sys ? std::move(sys) : NewSystemPrinters();
  return e;
}

void prLoadDevices(PRBitmapPrintEngine* e) {
  if (e->loaded) return;
  // Set before the work starts, so the list is built at most once per engine, and a failed or
  // empty load is not tried again.
  e->loaded = true;
  std::vector<std::string> files;
  if (DIR* dir = opendir(e->engineFolder.empty() ? "." : e->engineFolder.c_str())) {
    while (dirent* ent = readdir(dir)) {
      const std::string name = ent->d_name;
      // "inkcd_*.db", neither hidden nor a folder.
      if (name.size() < 9 || name.rfind("inkcd_", 0) != 0 || name.compare(name.size() - 3, 3, ".db") != 0) continue;
      struct stat st {};
      if (stat((e->engineFolder + name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
      files.push_back(name);
    }
    closedir(dir);
  }
  // Directory order is not defined, so sorting gives the same merge order on each run.
  std::sort(files.begin(), files.end());
  bool any = false;
  for (const std::string& f : files)
    if (e->store.Merge(e->engineFolder + f, e->sys.get()) == PR_OK) any = true;
  // Without at least one engine setup file there are no devices, even if the user has saved
  // setups.
  if (!any) return;
  // Merged after the engine's files and before EnumPrinters, which takes its devices from the
  // finished store.
  e->store.Merge(e->userFolder + "prsetup.db", e->sys.get());
  EnumPrinters(e);
}

std::u16string prDisplayName(const std::u16string& printer, const std::u16string& setup, bool hasSetup) {
  std::u16string name = printer;
  // "\\server\printer" is shown as "printer on server".
  if (printer.size() > 2 && printer[0] == u'\\' && printer[1] == u'\\') {
    const size_t slash = printer.find(u'\\', 2);
    if (slash != std::u16string::npos)
      name = printer.substr(slash + 1) + Text(136) + printer.substr(2, slash - 2);
  }
  if (!hasSetup) return name;
  std::u16string part = setup;
  // Known setup names in strings 1022 to 1040 have their display text 20 numbers higher: a setup
  // equal to string 1022 is shown as string 1042. Other names are shown as they are.
  for (uint32_t id = 1022; id <= 1040; ++id) {
    const std::u16string known = Text(id);
    if (!known.empty() && SameNoCase(known, setup)) {
      part = Text(id + 20);
      break;
    }
  }
  return part.empty() ? name : name + u" - " + part;
}

bool prLoadDeviceMode(PRBitmapPrintEngine* e, int32_t device, const char16_t* setupName, bool* found) {
  if (found) *found = false;
  if (!InRange(e, device)) return false;
  PRDEVICESTR& d = e->devices[static_cast<size_t>(device)];
  Bytes def;
  std::u16string driver, path;
  // The driver is asked afresh each time, so changed printer defaults and a replaced driver are
  // noticed.
  if (prLoadPrinterDriver(e->sys.get(), d.printer, &driver, &path, &def) == PR_OK) {
    d.driverName = driver;
    d.driverPath = path;
    d.devMode = def;
  }
  // If the driver could not be read, the record from an earlier call still serves; only a device
  // without one fails.
  if (d.devMode.empty()) return false;
  // The setup has to fit the driver's current version and record sizes. A null name accepts any
  // setup of the driver, and a private size key of -1 any private size.
  const int32_t r =
      e->store.Find(-1, d.driverName, setupName, DriverVersion(def), PublicSize(def), PrivateSizeKey(def));
  if (r >= 0) {
    const PRSETUPSTR& rec = e->store.records[static_cast<size_t>(r)];
    Bytes dm = rec.devMode;
    // The setup replaces the driver's default only if its paper resolves on this printer.
    // Otherwise the default stays, found stays false and the result is still true.
    if (prResolvePaper(e->sys.get(), d.printer, &dm, rec.paperName, rec.paperWidth, rec.paperLength)) {
      d.devMode = dm;
      if (found) *found = true;
    }
  }
  return true;
}

void prApplySetupXml(PRBitmapPrintEngine* e, Bytes* devMode, const std::u16string& printer, PRRESTORESTR* restore) {
  // Marked as unchanged first, so prUndoSetupXml can be called whichever way this returns.
  restore->kind = -1;
  if (!e->hasXml) return;
  Params xml(e->xml);
  Bytes& dm = *devMode;
  // Converts 1200ths of an inch to millimetres: a size of 1000 gives about 21.17, cut to 21 below.
  const double hole = xml.Int(u"xml\\centerhole\\size") * 25.4 / 1200.0;
  if (xml.Has(u"xml\\dbx\\devmode")) {
    const size_t extra = static_cast<size_t>(PrivateSize(dm));
    if (!SameNoCase(xml.Get(u"xml\\dbx\\devmode\\type"), u"elesys") || extra <= 2000 || extra > dm.size()) return;
    // The patched block is the last 2000 bytes of the private part. The size test above guarantees
    // that it lies inside the record and after the start of that part.
    const size_t block = dm.size() - 2000;
    const bool marked = std::memcmp(dm.data() + block, "AYLE", 4) == 0 || std::memcmp(dm.data() + block, "ABYD", 4) == 0 ||
                        Get(dm, block + 4, 4) == 8;
    if (!marked) return;
    // The record is saved before the first change, and also when no layout name matches below.
    restore->kind = 1;
    restore->before = dm;
    int32_t mm = static_cast<int32_t>(hole);
    // 0 means no hole size was given and leaves the field alone; other values are brought into
    // range, so 19 becomes 20 and 42 becomes 40.
    if (mm != 0) mm = std::clamp(mm, 20, 40);
    const std::u16string setting = xml.Get(u"xml\\dbx\\devmode\\setting");
    struct Layout {
      const char16_t* name;
      uint32_t layout;
      int32_t size;
      size_t holeAt;
    };
    // Each layout has its own hole field, given as an offset into the block. A size of 119500 lets
    // ApplyForm accept forms from 119.5 to 120.5 mm.
    static const Layout kLayouts[] = {{u"120mm_full", 3, 119500, 48},
                                      {u"120mm_part", 4, 119500, 56},
                                      {u"80mm_full", 1, 79500, 32},
                                      {u"80mm_part", 2, 79500, 40}};
    for (const Layout& l : kLayouts) {
      if (setting != l.name) continue;
      Put(dm, block + 28, 4, l.layout);
      if (mm != 0) Put(dm, block + l.holeAt, 4, static_cast<uint32_t>(mm));
      ApplyForm(e, printer, &dm, l.size, l.size);
      break;
    }
    // The size element is not looked at once a devmode element is present, even if nothing was
    // patched.
    return;
  }
  if (xml.Has(u"xml\\dbx\\size")) {
    // Half a millimetre is taken off so that forms within 0.5 mm either way fit: 120 gives 119500,
    // and ApplyForm accepts up to 120500. A missing size gives -500 and ends here.
    const int32_t w = xml.Int(u"xml\\dbx\\size\\width") * 1000 - 500;
    const int32_t l = xml.Int(u"xml\\dbx\\size\\height") * 1000 - 500;
    if (w <= 0 || l <= 0) return;
    // Copied before ApplyForm, which changes the record in place; it is kept for undoing only if a
    // form was applied.
    Bytes before = dm;
    if (ApplyForm(e, printer, &dm, w, l)) {
      restore->kind = 0;
      restore->before = std::move(before);
    }
  }
}

void prUndoSetupXml(Bytes* devMode, PRRESTORESTR* restore) {
  // Resetting the kind afterwards makes a second call do nothing to the record.
  if (restore->kind >= 0) *devMode = restore->before;
  restore->kind = -1;
  restore->before.clear();
}

std::u16string prMenuText() { return Text(210); }

}  // namespace flashcd
