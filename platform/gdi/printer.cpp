// The printer family: the current printer, the list of printers (CUPS
// destinations, then the PDF and PNG file printers), printer facts, and
// print jobs drawn on printer contexts.
//
// A job's document is written as it is drawn: a CUPS job streams its PDF
// to the printer page by page; a file job writes a locked temporary file
// beside its target (fileout.cpp), moved into place only when the job
// closes. An aborted or failed job therefore leaves nothing under the
// target name and no temporary file; one killed outright leaves its
// temporary file, which the next job to the same target removes. A target
// that is a link, no regular file, read only, or a file the job was told
// to keep (gxPrinterProtectFile) is never replaced. Every failure keeps
// its cause for gxPrinterLastError. The PDF bytes of a page are collected while the drawing
// lock is held and sent after it is released, so a slow printer never
// holds up measuring on other threads.
#include <cairo-pdf.h>
#include <cairo.h>
#include <fcntl.h>
#include <malloc.h>
#include <png.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <map>
#include <mutex>
#include <string_view>
#include <utility>

#include "gdi_internal.h"
#include "gxwin/print.h"
#include "gxwin/printdriver.h"
#include "kvos/fileio.h"
#include "kvos/trace.h"
#include "kvos/utf.h"
#include "printer_internal.h"

using namespace kvgdi;

namespace kvgdi {
void SetPrintError(int32_t code, const std::string& why);
}

struct GXPRINTJOB {
  enum Kind { kCups, kPdfFile, kPngFiles } kind = kPdfFile;
  std::u16string printer;
  GXABORTPROC abort = nullptr;
  // CUPS: the job. Both kinds: the PDF bytes not yet sent or written.
  CupsJob* cups = nullptr;
  std::string pending;
  // Files: the target and the temporary file(s) written beside it.
  std::string target;
  std::string temp;  // the PDF being written
  int fd = -1;
  std::vector<std::string> pageTemps;  // PNG pages written so far
  std::vector<int> pageLocks;          // their descriptors, holding their locks
  // Files the job must not replace (device, inode).
  std::vector<std::pair<dev_t, ino_t>> keep;
  // The cause of the job's failure (GX_PRINT_ERR_ and its line).
  int32_t errorCode = 0;
  std::string errorWhy;
  bool discard = false;  // dropping the job: bytes cairo still writes go nowhere
  bool failed = false;
  bool inPage = false;
  int32_t pages = 0;
  double widthPt = 0, heightPt = 0;
  int32_t dpi = 1200;
};

namespace {

void TraceLine(const std::string& line) {
  if (kvos::TraceOn()) kvos::Trace("printer: " + line);
}

std::string U8(std::u16string_view s) { return kvos::ToUtf8(std::u16string(s)); }

int32_t CopyOut(std::u16string_view text, char16_t* buffer, int32_t size) {
  if (!buffer || size <= 0) return static_cast<int32_t>(text.size());
  size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
  for (size_t i = 0; i < n; ++i) buffer[i] = text[i];
  buffer[n] = 0;
  return static_cast<int32_t>(n);
}

bool IsFilePrinter(std::u16string_view name) { return name == GX_PDF_PRINTER || name == GX_PNG_PRINTER; }

thread_local int32_t t_errorCode = 0;
thread_local std::string t_errorWhy;

// A job's first failure is the one kept.
void JobError(GXPRINTJOB* job, int32_t code, const std::string& why) {
  job->failed = true;
  if (job->errorCode) return;
  job->errorCode = code;
  job->errorWhy = why;
}

// ---------------------------------------------------------------------------
// The current printer

std::mutex g_currentMutex;
std::u16string g_chosen;  // empty: the system default

std::u16string DefaultPrinter() { return kvos::ToUtf16(CupsDefault()); }

std::u16string CurrentPrinter(bool* isDefault) {
  std::u16string chosen;
  {
    std::lock_guard<std::mutex> lock(g_currentMutex);
    chosen = g_chosen;
  }
  if (isDefault) *isDefault = chosen.empty();
  return chosen.empty() ? DefaultPrinter() : chosen;
}

}  // namespace

int32_t gxGetCurrentPrinter(char16_t* buffer, int32_t size) {
  const std::u16string name = CurrentPrinter(nullptr);
  if (!buffer || size <= 0) return 0;
  return CopyOut(name, buffer, size);
}

BOOL gxSetCurrentPrinter(const char16_t* name) {
  std::u16string n = name ? name : u"";
  if (n == u"Display") n.clear();
  if (n.size() > static_cast<size_t>(GX_PRINTER_NAME_UNITS)) n.resize(GX_PRINTER_NAME_UNITS);
  {
    std::lock_guard<std::mutex> lock(g_currentMutex);
    g_chosen = n;
  }
  TraceLine(n.empty() ? std::string("the system default") : U8(n));
  return TRUE;
}

BOOL gxIsUsingDefaultPrinter(char16_t* buffer, int32_t size) {
  if (!buffer || size <= 0) {
    // Without a buffer the default's name is not looked up: asking whether
    // a printer was chosen never starts the printer system.
    std::lock_guard<std::mutex> lock(g_currentMutex);
    return g_chosen.empty() ? TRUE : FALSE;
  }
  bool isDefault = false;
  const std::u16string name = CurrentPrinter(&isDefault);
  if (buffer && size > 0) CopyOut(name, buffer, size);
  return isDefault ? TRUE : FALSE;
}

int32_t gxGetDefaultPrinter(char16_t* buffer, int32_t size) {
  const std::u16string name = DefaultPrinter();
  if (!buffer || size <= 0) return 0;
  return CopyOut(name, buffer, size);
}

int32_t gxEnumPrintersSetup(BOOL withDefault, GXPRINTERENUMPROC proc, LPARAM user) {
  if (!proc) return 0;
  std::string def;
  const std::vector<std::string> dests = CupsDestinations(&def);
  int32_t count = 0;
  if (withDefault && !def.empty()) {
    const std::u16string display = u"Default Printer (" + kvos::ToUtf16(def) + u")";
    ++count;
    if (proc(u"", display.c_str(), user)) return count;
  }
  std::vector<std::u16string> names;
  for (const std::string& d : dests) names.push_back(kvos::ToUtf16(d));
  names.push_back(GX_PDF_PRINTER);
  names.push_back(GX_PNG_PRINTER);
  for (const std::u16string& n : names) {
    ++count;
    if (proc(n.c_str(), n.c_str(), user)) break;
  }
  return count;
}

BOOL gxPrinterExists(const char16_t* name) {
  if (!name || !name[0]) return FALSE;
  const std::u16string n = name;
  if (IsFilePrinter(n)) return TRUE;
  return CupsExists(U8(n)) ? TRUE : FALSE;
}

// ---------------------------------------------------------------------------
// Device settings: what a printer's own settings dialog chose for it (the
// copies it makes of each job and the CUPS options media, sides and
// print-quality), kept per printer for the run and given to its jobs. A
// printer nothing was chosen for prints with its own defaults.

namespace {

struct DeviceSettings {
  int32_t copies = 1;
  // (option, value) in the order of kCupsEditedOptions, each at most once.
  std::vector<std::pair<std::string, std::string>> options;
  bool operator==(const DeviceSettings&) const = default;
};

std::mutex g_settingsMutex;
std::map<std::u16string, DeviceSettings> g_settings;

DeviceSettings SettingsOf(std::u16string_view printer) {
  std::lock_guard<std::mutex> lock(g_settingsMutex);
  auto it = g_settings.find(std::u16string(printer));
  return it == g_settings.end() ? DeviceSettings{} : it->second;
}

void StoreSettings(std::u16string_view printer, const DeviceSettings& settings) {
  std::lock_guard<std::mutex> lock(g_settingsMutex);
  if (settings == DeviceSettings{}) g_settings.erase(std::u16string(printer));
  else g_settings[std::u16string(printer)] = settings;
}

std::string OptionOf(const DeviceSettings& s, std::string_view option) {
  for (const auto& [name, value] : s.options)
    if (name == option) return value;
  return std::string();
}

int EditedOptionIndex(std::string_view name) {
  for (size_t i = 0; i < std::size(kCupsEditedOptions); ++i)
    if (name == kCupsEditedOptions[i]) return static_cast<int>(i);
  return -1;
}

bool IsOptionValue(std::string_view v) {
  if (v.empty() || v.size() > kCupsOptionValueMax) return false;
  for (char c : v)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
          c == '.'))
      return false;
  return true;
}

void Put16(std::string& out, uint16_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8));
}
void Put32(std::string& out, uint32_t v) {
  Put16(out, static_cast<uint16_t>(v & 0xFFFF));
  Put16(out, static_cast<uint16_t>(v >> 16));
}
uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// The record's public fields follow the options: the print quality as the
// device-settings scale has it (draft -1, normal -3, high -4) and the
// sides as its duplex values (1 one-sided, 2 long edge, 3 short edge).
int16_t QualityField(const std::string& v) {
  return v == "3" ? -1 : v == "4" ? -3 : v == "5" ? -4 : 0;
}
int16_t DuplexField(const std::string& v) {
  return v == "one-sided" ? 1 : v == "two-sided-long-edge" ? 2 : v == "two-sided-short-edge" ? 3 : 0;
}

std::string Serialise(const DeviceSettings& s) {
  std::string out;
  uint32_t fields = GX_DM_COPIES;
  const std::string media = OptionOf(s, "media");
  const int16_t quality = QualityField(OptionOf(s, "print-quality"));
  const int16_t duplex = DuplexField(OptionOf(s, "sides"));
  if (!media.empty()) fields |= GX_DM_FORMNAME;
  if (quality) fields |= GX_DM_PRINTQUALITY;
  if (duplex) fields |= GX_DM_DUPLEX;
  std::string pairs;
  Put16(pairs, static_cast<uint16_t>(s.options.size()));
  for (const auto& [name, value] : s.options) {
    const std::string pair = name + "=" + value;
    Put16(pairs, static_cast<uint16_t>(pair.size()));
    pairs += pair;
  }
  Put16(out, GX_DEVMODE_STORED_SIZE);
  Put16(out, GX_DEVMODE_VERSION);
  Put16(out, static_cast<uint16_t>(pairs.size()));
  Put16(out, 0);
  Put32(out, fields);
  Put16(out, static_cast<uint16_t>(s.copies));
  Put16(out, 0);  // paper size: by form name
  Put16(out, 0);  // paper length and width: the form's own
  Put16(out, 0);
  Put16(out, static_cast<uint16_t>(quality));
  Put16(out, static_cast<uint16_t>(duplex));
  for (int i = 0; i < GX_DEVMODE_FORM_UNITS; ++i)
    Put16(out, i < GX_DEVMODE_FORM_UNITS - 1 && static_cast<size_t>(i) < media.size()
                   ? static_cast<uint16_t>(static_cast<unsigned char>(media[static_cast<size_t>(i)]))
                   : 0);
  return out + pairs;
}

// Reads a device-settings record. Everything is checked against the bytes
// given: the stored size and version, the option part's length, each
// pair's length, its option (one the settings dialog edits, at most once)
// and its value's characters, and nothing left over. The public fields
// other than the copies are only a view of the options and are not read.
bool Parse(const uint8_t* bytes, int32_t size, DeviceSettings* out, std::string* why) {
  auto fail = [&](const char* what) {
    *why = what;
    return false;
  };
  if (!bytes || size < GX_DEVMODE_PUBLIC_BYTES || size > GX_DEVMODE_MAX_BYTES) return fail("size out of range");
  if (Get16(bytes) != GX_DEVMODE_STORED_SIZE || Get16(bytes + 2) != GX_DEVMODE_VERSION)
    return fail("not a settings record of this version");
  const uint32_t extra = Get16(bytes + 4);
  if (extra != static_cast<uint32_t>(size - GX_DEVMODE_PUBLIC_BYTES)) return fail("option part length");
  DeviceSettings s;
  s.copies = static_cast<int16_t>(Get16(bytes + 12));
  if (s.copies < 1 || s.copies > GX_MAX_COPIES) return fail("copies out of range");
  const uint8_t* p = bytes + GX_DEVMODE_PUBLIC_BYTES;
  const uint8_t* end = bytes + size;
  if (end - p < 2) return fail("no option count");
  const uint32_t count = Get16(p);
  p += 2;
  if (count > std::size(kCupsEditedOptions)) return fail("too many options");
  bool seen[std::size(kCupsEditedOptions)] = {};
  for (uint32_t i = 0; i < count; ++i) {
    if (end - p < 2) return fail("option cut short");
    const uint32_t length = Get16(p);
    p += 2;
    if (static_cast<uint32_t>(end - p) < length) return fail("option cut short");
    const std::string pair(reinterpret_cast<const char*>(p), length);
    p += length;
    const size_t eq = pair.find('=');
    if (eq == std::string::npos) return fail("option without a value");
    const std::string name = pair.substr(0, eq), value = pair.substr(eq + 1);
    const int index = EditedOptionIndex(name);
    if (index < 0 || seen[index]) return fail("unknown or repeated option");
    if (!IsOptionValue(value)) return fail("bad option value");
    seen[index] = true;
    s.options.emplace_back(name, value);
  }
  if (p != end) return fail("bytes after the options");
  std::sort(s.options.begin(), s.options.end(),
            [](const auto& a, const auto& b) { return EditedOptionIndex(a.first) < EditedOptionIndex(b.first); });
  *out = std::move(s);
  return true;
}

}  // namespace

int32_t gxGetPrinterDevMode(const char16_t* printer, uint8_t* buffer, int32_t size) {
  // The file printers have no settings; a printer that is not there has
  // none either.
  if (!printer || !printer[0] || IsFilePrinter(printer) || !gxPrinterExists(printer)) return 0;
  const std::string bytes = Serialise(SettingsOf(printer));
  const int32_t n = static_cast<int32_t>(bytes.size());
  if (buffer && size >= n) std::memcpy(buffer, bytes.data(), bytes.size());
  return n;
}

BOOL gxSetPrinterDevMode(const char16_t* printer, const uint8_t* bytes, int32_t size) {
  if (!printer || !printer[0] || IsFilePrinter(printer) || !gxPrinterExists(printer)) return FALSE;
  DeviceSettings s;
  std::string why;
  if (!Parse(bytes, size, &s, &why)) {
    TraceLine("settings of " + U8(printer) + " refused: " + why);
    return FALSE;
  }
  StoreSettings(printer, s);
  return TRUE;
}

// What a printer's settings dialog offers, asked of the printer once per
// dialog, with the settings in effect when it was asked.
struct GXPRINTERCHOICES {
  std::u16string printer;
  CupsOptionSet offered;
  DeviceSettings before;
  int32_t copiesLower = 1, copiesUpper = 1;
};

static_assert(std::size(kCupsEditedOptions) == GX_PRINTER_OPTIONS_COPIES,
              "the dialog's option items are the edited options, in their order");

GXPRINTERCHOICES* gxQueryPrinterChoices(const char16_t* printer) {
  if (!gxPrinterExists(printer)) {
    TraceLine("properties: no printer " + (printer ? U8(printer) : std::string()));
    return nullptr;
  }
  const std::u16string name = printer;
  if (IsFilePrinter(name)) {
    TraceLine("properties of " + U8(name) + ": none to show");
    return nullptr;
  }
  auto* c = new (std::nothrow) GXPRINTERCHOICES;
  if (!c) return nullptr;
  c->printer = name;
  if (!CupsQueryOptions(U8(name), &c->offered)) {
    TraceLine("properties of " + U8(name) + ": the printer cannot be asked");
    delete c;
    return nullptr;
  }
  c->before = SettingsOf(name);
  // The copies are ours (every job sends its count), within what the
  // printer makes and what a job may ask.
  c->copiesLower = std::max<int32_t>(1, c->offered.copiesMin);
  c->copiesUpper = std::max<int32_t>(c->copiesLower, std::min<int32_t>(c->offered.copiesMax, GX_MAX_COPIES));
  return c;
}

void gxFreePrinterChoices(GXPRINTERCHOICES* choices) { delete choices; }

namespace {

const CupsOptionChoices* OptionAt(const GXPRINTERCHOICES* c, int32_t option) {
  if (!c || option < 0 || static_cast<size_t>(option) >= c->offered.lists.size()) return nullptr;
  return &c->offered.lists[static_cast<size_t>(option)];
}

}  // namespace

int32_t gxPrinterChoiceCount(const GXPRINTERCHOICES* choices, int32_t option) {
  const CupsOptionChoices* c = OptionAt(choices, option);
  return c ? static_cast<int32_t>(c->values.size()) : -1;
}

const char* gxPrinterChoiceValue(const GXPRINTERCHOICES* choices, int32_t option, int32_t index) {
  const CupsOptionChoices* c = OptionAt(choices, option);
  if (!c || index < 0 || static_cast<size_t>(index) >= c->values.size()) return nullptr;
  return c->values[static_cast<size_t>(index)].c_str();
}

int32_t gxPrinterChoiceCurrent(const GXPRINTERCHOICES* choices, int32_t option) {
  const CupsOptionChoices* c = OptionAt(choices, option);
  if (!c) return -1;
  // The settings' choice, else the printer's default.
  std::string current = OptionOf(choices->before, c->name);
  if (current.empty()) current = c->defaultValue;
  auto at = std::find(c->values.begin(), c->values.end(), current);
  return at == c->values.end() ? -1 : static_cast<int32_t>(at - c->values.begin());
}

void gxPrinterChoiceCopies(const GXPRINTERCHOICES* choices, int32_t* lower, int32_t* upper, int32_t* current) {
  if (lower) *lower = choices ? choices->copiesLower : 1;
  if (upper) *upper = choices ? choices->copiesUpper : 1;
  if (current) *current = choices ? choices->before.copies : 1;
}

int32_t gxApplyPrinterChoices(const GXPRINTERCHOICES* choices, const int64_t* chosen, int32_t count, int64_t copies) {
  if (!choices) return 0;
  const std::u16string& name = choices->printer;
  const CupsOptionSet& offered = choices->offered;
  // The answer is taken whole or not at all: a value the printer does not
  // offer changes nothing.
  DeviceSettings after;
  std::string refused;
  if (!chosen || count < 0 || static_cast<size_t>(count) != offered.lists.size()) refused = "no answer";
  for (size_t i = 0; refused.empty() && i < offered.lists.size(); ++i) {
    const CupsOptionChoices& c = offered.lists[i];
    const int64_t v = chosen[i];
    // No entry selected (-1, also where the printer's default is none of
    // its values): the printer's default.
    if (c.values.empty() || v == -1) continue;
    if (v < 0 || v >= static_cast<int64_t>(c.values.size())) {
      refused = "no " + c.name + " " + std::to_string(v) + " offered";
      continue;
    }
    // A value equal to the printer's default is the printer's to keep.
    const std::string& value = c.values[static_cast<size_t>(v)];
    if (value != c.defaultValue) after.options.emplace_back(c.name, value);
  }
  if (refused.empty() && (copies < choices->copiesLower || copies > choices->copiesUpper))
    refused = "copies " + std::to_string(copies) + " out of range";
  if (!refused.empty()) {
    TraceLine("properties of " + U8(name) + ": " + refused);
    return 0;
  }
  after.copies = static_cast<int32_t>(copies);
  if (after == choices->before) {
    TraceLine("properties of " + U8(name) + ": unchanged");
    return 0;
  }
  StoreSettings(name, after);
  std::string text = "copies=" + std::to_string(after.copies);
  for (const auto& [option, value] : after.options) text += " " + option + "=" + value;
  TraceLine("properties of " + U8(name) + ": " + text);
  return 1;
}

// ---------------------------------------------------------------------------
// Facts

namespace {

// The media facts of a printer; the file printers offer a letter page
// without margins at their own resolution.
bool PrinterFacts(std::u16string_view name, CupsFacts* facts) {
  if (name.empty()) return false;
  if (IsFilePrinter(name)) {
    facts->width = 21590;
    facts->length = 27940;
    facts->media = "na_letter_8.5x11in";
    facts->dpi = name == GX_PNG_PRINTER ? GX_PNG_PRINTER_DPI : 1200;
    facts->copiesMin = 1;
    facts->copiesMax = GX_MAX_COPIES;
    facts->mediaCount = 1;
    return true;
  }
  return CupsQuery(U8(name), OptionOf(SettingsOf(name), "media"), facts);
}

}  // namespace

int32_t gxGetPrinterPaperCount(const char16_t* printer) {
  if (!printer) return 0;
  CupsFacts f;
  if (!PrinterFacts(printer, &f)) return 0;
  return f.mediaCount;
}

BOOL gxGetPrinterMedia(const char16_t* printer, GXPRINTERMEDIA* media) {
  if (!printer || !media) return FALSE;
  CupsFacts f;
  if (!PrinterFacts(printer, &f)) return FALSE;
  *media = GXPRINTERMEDIA{};
  media->width = f.width;
  media->length = f.length;
  media->left = f.left;
  media->top = f.top;
  media->right = f.right;
  media->bottom = f.bottom;
  media->dpi = f.dpi;
  media->copiesMin = f.copiesMin;
  media->copiesMax = f.copiesMax;
  CopyOut(kvos::ToUtf16(f.media), media->media, 64);
  return TRUE;
}

BOOL gxGetPrinterDriver(const char16_t* printer, char16_t* driver, int32_t driverSize, char16_t* path,
                        int32_t pathSize) {
  if (!printer || !printer[0] || IsFilePrinter(printer)) return FALSE;
  std::string model, uri;
  if (!CupsQueryDriver(U8(printer), &model, &uri)) {
    TraceLine("driver of " + U8(printer) + ": the printer cannot be asked");
    return FALSE;
  }
  if (driver && driverSize > 0) CopyOut(kvos::ToUtf16(model), driver, driverSize);
  if (path && pathSize > 0) CopyOut(kvos::ToUtf16(uri), path, pathSize);
  return TRUE;
}

BOOL gxPrinterOffsetsEx(HDC dc, BOOL portrait, const SIZE* /*page*/, RECT* margins) {
  if (!margins) return FALSE;
  *margins = RECT{};
  std::u16string printer;
  int32_t ppiX = 0, ppiY = 0, wExtX = 0, wExtY = 0, vExtX = 0, vExtY = 0;
  {
    std::lock_guard<std::mutex> lock(Lock());
    if (!IsDC(dc) || dc->printer.empty()) return FALSE;
    printer = dc->printer;
    ppiX = dc->logPixelsX;
    ppiY = dc->logPixelsY;
    wExtX = dc->windowExtX;
    wExtY = dc->windowExtY;
    vExtX = dc->viewportExtX;
    vExtY = dc->viewportExtY;
  }
  CupsFacts f;
  if (!PrinterFacts(printer, &f)) return FALSE;
  // Hundredths of a millimetre to device pixels, then to logical units.
  auto logical = [](int32_t v, int32_t ppi, int32_t wExt, int32_t vExt) -> LONG {
    if (vExt == 0) return 0;
    const int64_t device = MulDivRound(v, ppi, 2540);
    return static_cast<LONG>(std::llabs(MulDivRound(device, wExt, vExt)));
  };
  int32_t l = f.left, t = f.top, r = f.right, b = f.bottom;
  if (!portrait) {  // the sheet is turned: its left edge is the media's bottom
    l = f.bottom;
    t = f.left;
    r = f.top;
    b = f.right;
  }
  margins->left = logical(l, ppiX, wExtX, vExtX);
  margins->right = logical(r, ppiX, wExtX, vExtX);
  margins->top = logical(t, ppiY, wExtY, vExtY);
  margins->bottom = logical(b, ppiY, wExtY, vExtY);
  return TRUE;
}

int32_t gxGetPaperBinInfo(const char16_t* printer, int32_t kind, int32_t bin, char16_t** names) {
  if (names) *names = nullptr;
  if (!printer) return 0;
  CupsFacts f;
  if (!PrinterFacts(printer, &f)) return 0;
  const int32_t count = static_cast<int32_t>(std::min<size_t>(f.bins.size(), 1000));
  switch (kind) {
    case 0: return count;
    case 1: {
      if (!names || count == 0) return 0;
      auto* table = new (std::nothrow) char16_t[static_cast<size_t>(count) * GX_BIN_NAME_UNITS]();
      if (!table) return 0;
      for (int32_t i = 0; i < count; ++i)
        CopyOut(kvos::ToUtf16(f.bins[i]), table + static_cast<size_t>(i) * GX_BIN_NAME_UNITS, GX_BIN_NAME_UNITS);
      *names = table;
      return count;
    }
    case 2: return bin >= 1 && bin <= count ? 1 : 0;
    default: return 0;
  }
}

void gxFreePrinterTable(char16_t* table) { delete[] table; }

int32_t gxGetPaperBinPlacement(const char16_t*, int32_t) { return 0; }

int32_t gxGetPaperSizeOrientation(const char16_t*, int32_t, int32_t, BOOL landscape) {
  return landscape ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Information contexts of printers (gxCreateIC with a name, dc.cpp)

namespace kvgdi {

// The measuring context of a printer: 1200 pixels per inch over the
// printable part of its default media. Null for a printer that does not
// exist or cannot be asked.
HDC NewPrinterIC(std::u16string_view printer) {
  CupsFacts f;
  if (!PrinterFacts(printer, &f)) return nullptr;
  const int64_t w = std::max<int64_t>(1, MulDivRound(f.width - f.left - f.right, GX_MEASURE_DPI, 2540));
  const int64_t h = std::max<int64_t>(1, MulDivRound(f.length - f.top - f.bottom, GX_MEASURE_DPI, 2540));
  std::lock_guard<std::mutex> lock(Lock());
  auto* dc = new GXDC;
  dc->kind = 1;
  dc->logPixelsX = dc->logPixelsY = GX_MEASURE_DPI;
  dc->horzRes = static_cast<int32_t>(std::min<int64_t>(w, INT32_MAX));
  dc->vertRes = static_cast<int32_t>(std::min<int64_t>(h, INT32_MAX));
  dc->viewportExtX = dc->viewportExtY = GX_MEASURE_DPI;
  dc->font = StockFont();
  dc->printer = std::u16string(printer);
  Contexts().insert(dc);
  return dc;
}

}  // namespace kvgdi

// ---------------------------------------------------------------------------
// Jobs

namespace {

// The PDF surface hands over its output a few bytes at a time (each
// operator, each number): a file job collects them and writes them in
// blocks of this size, instead of making a system call for each.
constexpr size_t kFileBlock = 256 * 1024;

// Writes what a file job has collected so far; a failed write fails the
// job, with its cause (a full disk, the file size limit).
bool FlushToFile(GXPRINTJOB* job) {
  if (job->pending.empty()) return !job->failed;
  if (job->fd < 0 ||
      !kvos::WriteAll(job->fd, job->pending.data(), job->pending.size())) {
    std::string why;
    const int32_t code = WriteErrorCode(errno, job->target, &why);
    JobError(job, code, why);
  }
  job->pending.clear();  // keeps its capacity for the next block
  return !job->failed;
}

cairo_status_t WriteJob(void* closure, const unsigned char* data, unsigned int length) {
  auto* job = static_cast<GXPRINTJOB*>(closure);
  if (job->discard) return CAIRO_STATUS_SUCCESS;
  if (job->failed) return CAIRO_STATUS_WRITE_ERROR;
  job->pending.append(reinterpret_cast<const char*>(data), length);
  if (job->kind == GXPRINTJOB::kPdfFile && job->pending.size() >= kFileBlock && !FlushToFile(job))
    return CAIRO_STATUS_WRITE_ERROR;
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

// The PDF surface makes a compressor for every stream it writes (each
// page, each label's layer) and frees it again, and image pages and label
// bitmaps are megabytes each: all of them stay in the heap, reused from
// one page or label to the next, instead of being mapped and unmapped
// again thousands of times in a long job.
void kvgdi::HoldLargeBuffersInHeap() {
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
}

namespace {

// Sends what the PDF surface produced so far to the printer (lock not
// held).
bool FlushToPrinter(GXPRINTJOB* job) {
  if (job->kind != GXPRINTJOB::kCups || job->pending.empty()) return !job->failed;
  std::string bytes;
  bytes.swap(job->pending);
  if (!CupsWrite(job->cups, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()))
    JobError(job, GX_PRINT_ERR_REFUSED, "the printer " + U8(job->printer) + " stopped taking the job");
  return !job->failed;
}

// The file name of a PNG page: the target for the first page, then
// "name-2.png", "name-3.png", ... beside it.
std::string PngPageName(const std::string& target, int32_t page) {
  if (page <= 1) return target;
  const size_t slash = target.rfind('/');
  const size_t dot = target.rfind('.');
  const bool hasExt = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
  const std::string stem = hasExt ? target.substr(0, dot) : target;
  const std::string ext = hasExt ? target.substr(dot) : std::string();
  return stem + "-" + std::to_string(page) + ext;
}

// Writes the page image of the PNG printer into a new temporary file
// (lock held).
bool WritePngPage(GXDC* dc) {
  GXPRINTJOB* job = dc->job;
  std::string temp;
  const std::string page = PngPageName(job->target, job->pages + 1);
  int error = 0;
  const int fd = MakeOutputTemp(page, &temp, &error);
  if (fd < 0) {
    std::string why;
    JobError(job, WriteErrorCode(error, page, &why), why);
    return false;
  }
  job->pageTemps.push_back(temp);
  // The lock goes with the last descriptor: a copy holds it until the page
  // is moved into place.
  const int lock = dup(fd);
  if (lock >= 0) job->pageLocks.push_back(lock);
  cairo_surface_flush(dc->surface);
  const int w = cairo_image_surface_get_width(dc->surface);
  const int h = cairo_image_surface_get_height(dc->surface);
  const int stride = cairo_image_surface_get_stride(dc->surface);
  const unsigned char* data = cairo_image_surface_get_data(dc->surface);
  // Both live across libpng's setjmp, so they are kept in memory.
  kvos::TakeWriteError();  // a cause left from another file is not this one's
  FILE* volatile f = kvos::OpenWriteStream(fd, "wb");
  if (!f) {
    close(fd);
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  volatile bool ok = false;
  std::vector<unsigned char> row(static_cast<size_t>(w) * 3);
  if (png && info && !setjmp(png_jmpbuf(png))) {
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    const png_uint_32 ppm = static_cast<png_uint_32>((job->dpi * 10000 + 127) / 254);
    png_set_pHYs(png, info, ppm, ppm, PNG_RESOLUTION_METER);
    png_write_info(png, info);
    for (int y = 0; y < h; ++y) {
      const uint32_t* src = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
      for (int x = 0; x < w; ++x) {
        // Pages are opaque (painted white when started).
        row[x * 3] = static_cast<unsigned char>(src[x] >> 16);
        row[x * 3 + 1] = static_cast<unsigned char>(src[x] >> 8);
        row[x * 3 + 2] = static_cast<unsigned char>(src[x]);
      }
      png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    ok = true;
  }
  // A write that failed inside libpng left its cause (a full disk, the
  // file size limit) in errno; later calls may not.
  int failure = ok ? 0 : kvos::TakeWriteError();
  if (!ok && !failure) failure = errno;
  png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
  errno = 0;
  if (fflush(f) != 0 || fsync(fd) != 0) ok = false;
  error = failure ? failure : errno;
  if (fclose(f) != 0) {
    ok = false;
    if (!error) error = errno;
  }
  if (!ok) {
    std::string why;
    JobError(job, WriteErrorCode(error ? error : EIO, page, &why), why);
  }
  return ok;
}

void ClearImage(GXDC* dc) {
  cairo_save(dc->cr);
  cairo_identity_matrix(dc->cr);
  cairo_reset_clip(dc->cr);
  cairo_set_operator(dc->cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_rgb(dc->cr, 1, 1, 1);
  cairo_paint(dc->cr);
  cairo_restore(dc->cr);
}

void RemoveOutputs(GXPRINTJOB* job) {
  if (job->fd >= 0) {
    close(job->fd);
    job->fd = -1;
  }
  if (!job->temp.empty()) unlink(job->temp.c_str());
  for (const std::string& t : job->pageTemps)
    if (!t.empty()) unlink(t.c_str());
  for (int fd : job->pageLocks) close(fd);
  job->temp.clear();
  job->pageTemps.clear();
  job->pageLocks.clear();
}

// Whether the file a name stands for (links followed) is one the job must
// not replace.
bool IsKept(const GXPRINTJOB* job, const std::string& path) {
  struct stat st {};
  if (job->keep.empty() || stat(path.c_str(), &st) != 0) return false;
  for (const auto& [dev, ino] : job->keep)
    if (st.st_dev == dev && st.st_ino == ino) return true;
  return false;
}

// Checks a file a finished job is about to replace: it may not be a kept
// file, and (it may have changed since the job opened) it must still be
// one the job may write.
bool MayReplace(GXPRINTJOB* job, const std::string& path) {
  if (IsKept(job, path)) {
    JobError(job, GX_PRINT_ERR_PROTECTED, path + " is an open document (or the one printed); it is not replaced");
    return false;
  }
  std::string why;
  if (const int32_t code = CheckOutputTarget(path, &why)) {
    JobError(job, code, why);
    return false;
  }
  return true;
}

// Takes a job context out of the registry (lock held), leaving its
// surface to the caller.
GXDC* TakeJobDC(HDC dc) {
  if (!IsDC(dc) || !dc->job) return nullptr;
  Contexts().erase(dc);
  return dc;
}

void DeleteTakenDC(GXDC* dc) {
  std::lock_guard<std::mutex> lock(Lock());
  DropStamps(dc);
  if (dc->cr) cairo_destroy(dc->cr);
  if (dc->surface) cairo_surface_destroy(dc->surface);
  dc->cr = nullptr;
  dc->surface = nullptr;
  delete dc->job;
  dc->job = nullptr;
  delete dc;
}

}  // namespace

namespace kvgdi {

void DropPrintJob(GXDC* dc) {
  GXPRINTJOB* job = dc->job;
  job->discard = true;
  if (dc->surface) cairo_surface_finish(dc->surface);
  if (job->cups) CupsCancelJob(job->cups);
  job->cups = nullptr;
  RemoveOutputs(job);
  delete job;
  dc->job = nullptr;
}

}  // namespace kvgdi

namespace {

// A failed open: its cause for gxPrinterLastError and the trace.
HDC OpenFails(int32_t code, const std::string& why) {
  SetPrintError(code, why);
  TraceLine(why);
  return nullptr;
}

}  // namespace

HDC gxOpenPrinter(const char16_t* printer, tagPRINTOPTS* options, GXABORTPROC abort) {
  SetPrintError(GX_PRINT_OK, std::string());
  if (!printer || !printer[0] || !options) return OpenFails(GX_PRINT_ERR_PRINTER, "no printer named");
  const std::u16string name = printer;
  if (options->copies < 1 || options->copies > GX_MAX_COPIES)
    return OpenFails(GX_PRINT_ERR_PRINTER, "copies " + std::to_string(options->copies) + " out of range for " + U8(name));
  if (options->pageWidth <= 0 || options->pageHeight <= 0)
    return OpenFails(GX_PRINT_ERR_PRINTER, "no page size for " + U8(name));
  auto job = std::make_unique<GXPRINTJOB>();
  job->printer = name;
  job->abort = abort;
  job->widthPt = options->pageWidth * 72.0 / 1200.0;
  job->heightPt = options->pageHeight * 72.0 / 1200.0;
  const std::u16string outFile(options->outputFile,
                               std::find(options->outputFile, options->outputFile + 261, u'\0'));
  const bool toFile = IsFilePrinter(name) || options->printToFile;
  if (toFile) {
    if (outFile.empty()) return OpenFails(GX_PRINT_ERR_NOT_A_FILE, "no output file for " + U8(name));
    job->target = kvos::ToUtf8(outFile);
    job->kind = name == GX_PNG_PRINTER ? GXPRINTJOB::kPngFiles : GXPRINTJOB::kPdfFile;
    if (!IsFilePrinter(name) && !gxPrinterExists(printer))
      return OpenFails(GX_PRINT_ERR_PRINTER, "no printer named " + U8(name));
    // The target must be a file this job may replace, in a folder that
    // takes files, before anything is made.
    std::string why;
    if (const int32_t code = CheckOutputTarget(job->target, &why)) return OpenFails(code, why);
    IgnoreFileSizeSignal();
    RemoveStaleOutputTemps(job->target);
  } else {
    job->kind = GXPRINTJOB::kCups;
    // The printer's settings: each copy the job asks for is printed as
    // many times as the settings say, on their media, sides and quality.
    const DeviceSettings settings = SettingsOf(name);
    CupsFacts facts;
    if (!CupsQuery(U8(name), OptionOf(settings, "media"), &facts))
      return OpenFails(GX_PRINT_ERR_PRINTER, "no printer named " + U8(name) + " can be reached");
    const int32_t copies = options->copies * settings.copies;
    if (copies < facts.copiesMin || copies > facts.copiesMax)
      return OpenFails(GX_PRINT_ERR_PRINTER, "copies " + std::to_string(copies) + " out of range for " + U8(name));
    CupsJobOptions o;
    o.settings = settings.options;
    const std::u16string title(options->title, std::find(options->title, options->title + 261, u'\0'));
    o.title = kvos::ToUtf8(title);
    o.copies = copies;
    o.landscape = !options->portrait;
    if (options->paperBin >= 1 && static_cast<size_t>(options->paperBin) <= facts.bins.size())
      o.source = facts.bins[options->paperBin - 1];
    std::string error;
    int32_t code = GX_PRINT_ERR_PRINTER;
    job->cups = CupsStartJob(U8(name), o, &error, &code);
    if (!job->cups) return OpenFails(code, error);
    options->copies = 1;  // the printer makes the copies
  }
  options->unitsX = options->unitsY = 1200;
  options->feedOffset = 0;

  GXPRINTJOB* raw = job.get();
  HoldLargeBuffersInHeap();
  cairo_surface_t* surface = nullptr;
  int kind = 4;
  int32_t dpi = 1200;
  if (raw->kind == GXPRINTJOB::kPdfFile) {
    int error = 0;
    raw->fd = MakeOutputTemp(raw->target, &raw->temp, &error);
    if (raw->fd < 0) {
      std::string why;
      return OpenFails(WriteErrorCode(error, raw->target, &why), why);
    }
  }
  if (raw->kind == GXPRINTJOB::kPngFiles) {
    kind = 3;
    dpi = GX_PNG_PRINTER_DPI;
    const int64_t w = MulDivRound(options->pageWidth, dpi, 1200), h = MulDivRound(options->pageHeight, dpi, 1200);
    surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(std::max<int64_t>(1, w)),
                                         static_cast<int>(std::max<int64_t>(1, h)));
  } else {
    surface = cairo_pdf_surface_create_for_stream(WriteJob, raw, raw->widthPt, raw->heightPt);
  }
  raw->dpi = dpi;
  HDC dc = nullptr;
  {
    std::lock_guard<std::mutex> lock(Lock());
    dc = NewDrawingDC(surface, kind, static_cast<int32_t>(MulDivRound(options->pageWidth, dpi, 1200)),
                      static_cast<int32_t>(MulDivRound(options->pageHeight, dpi, 1200)), dpi);
    if (dc) {
      dc->printer = name;
      dc->job = job.release();
      if (kind == 3) ClearImage(dc);
    }
  }
  if (!dc) {
    if (raw->cups) CupsCancelJob(raw->cups);
    raw->cups = nullptr;
    RemoveOutputs(raw);
    return OpenFails(GX_PRINT_ERR_PRINTER, "no drawing context for " + U8(name));
  }
  TraceLine("open " + U8(name) + (toFile ? " -> " + raw->target : std::string()));
  return dc;
}

namespace {

// The cause of a failed page or close: the job's own, else a line naming
// its printer.
void JobFails(GXPRINTJOB* job) {
  if (job->errorCode) SetPrintError(job->errorCode, job->errorWhy);
  else if (job->kind == GXPRINTJOB::kCups)
    SetPrintError(GX_PRINT_ERR_REFUSED, "the printer " + U8(job->printer) + " did not accept the job");
  else SetPrintError(GX_PRINT_ERR_WRITE, job->target + " could not be written");
}

}  // namespace

BOOL gxStartPage(HDC dc) {
  std::lock_guard<std::mutex> lock(Lock());
  if (!IsDC(dc) || !dc->job || dc->job->inPage) return FALSE;
  if (dc->job->failed) {
    JobFails(dc->job);
    return FALSE;
  }
  SetPrintError(GX_PRINT_OK, std::string());
  dc->job->inPage = true;
  if (dc->kind == 4) cairo_pdf_surface_set_size(dc->surface, dc->job->widthPt, dc->job->heightPt);
  return TRUE;
}

BOOL gxPrintPage(HDC dc) {
  GXPRINTJOB* job = nullptr;
  GXABORTPROC abort = nullptr;
  {
    std::lock_guard<std::mutex> lock(Lock());
    if (!IsDC(dc) || !dc->job || !dc->job->inPage) return FALSE;
    job = dc->job;
    job->inPage = false;
    if (dc->kind == 4) {
      cairo_show_page(dc->cr);
      if (cairo_surface_status(dc->surface) != CAIRO_STATUS_SUCCESS) job->failed = true;
    } else {
      if (!WritePngPage(dc)) job->failed = true;
      ClearImage(dc);
    }
    if (!job->failed) ++job->pages;
    abort = job->abort;
  }
  if (!FlushToPrinter(job) || job->failed) {
    JobFails(job);
    return FALSE;
  }
  if (job->kind == GXPRINTJOB::kCups)
    TraceLine("page " + std::to_string(job->pages) + " of job " + std::to_string(CupsJobId(job->cups)) + " on " +
              U8(job->printer));
  SetPrintError(GX_PRINT_OK, std::string());
  if (abort && !abort(dc, 0)) return FALSE;
  return TRUE;
}

BOOL gxClosePrinter(HDC dc) {
  GXDC* taken = nullptr;
  {
    std::lock_guard<std::mutex> lock(Lock());
    taken = TakeJobDC(dc);
    if (!taken) return FALSE;
    GXPRINTJOB* job = taken->job;
    if (job->inPage) {
      job->inPage = false;
      if (taken->kind == 4) cairo_show_page(taken->cr);
      else if (!WritePngPage(taken)) job->failed = true;
      if (!job->failed) ++job->pages;
    }
    if (taken->kind == 4) {
      cairo_surface_finish(taken->surface);
      if (cairo_surface_status(taken->surface) != CAIRO_STATUS_SUCCESS) job->failed = true;
    }
  }
  GXPRINTJOB* job = taken->job;
  if (job->kind == GXPRINTJOB::kPdfFile) FlushToFile(job);
  bool ok = FlushToPrinter(job) && !job->failed && job->pages > 0;
  if (job->kind == GXPRINTJOB::kCups) {
    if (ok) ok = CupsFinishJob(job->cups);
    else CupsCancelJob(job->cups);
    job->cups = nullptr;
  } else if (ok && job->kind == GXPRINTJOB::kPdfFile) {
    errno = 0;
    ok = fsync(job->fd) == 0;
    if (!ok) {
      std::string why;
      JobError(job, WriteErrorCode(errno, job->target, &why), why);
    }
    // The temporary file keeps its descriptor (and its lock) until it has
    // taken the target's place.
    ok = ok && MayReplace(job, job->target) && CommitOutput(job->temp, job->target);
    if (ok) job->temp.clear();
    else if (!job->errorCode) JobError(job, GX_PRINT_ERR_WRITE, job->target + " could not be put in place");
    ok = close(job->fd) == 0 && ok;
    job->fd = -1;
  } else if (ok && job->kind == GXPRINTJOB::kPngFiles) {
    // Every page's file is checked before any is moved into place.
    for (size_t i = 0; ok && i < job->pageTemps.size(); ++i)
      ok = MayReplace(job, PngPageName(job->target, static_cast<int32_t>(i + 1)));
    for (size_t i = 0; ok && i < job->pageTemps.size(); ++i) {
      const std::string final = PngPageName(job->target, static_cast<int32_t>(i + 1));
      ok = CommitOutput(job->pageTemps[i], final);
      if (ok) job->pageTemps[i].clear();
      else JobError(job, GX_PRINT_ERR_WRITE, final + " could not be put in place");
    }
    if (!ok) {
      // Pages already moved into place are part of a failed job: take them back.
      for (size_t i = 0; i < job->pageTemps.size(); ++i)
        if (job->pageTemps[i].empty()) unlink(PngPageName(job->target, static_cast<int32_t>(i + 1)).c_str());
    }
  }
  if (ok) SetPrintError(GX_PRINT_OK, std::string());
  else JobFails(job);
  RemoveOutputs(job);
  TraceLine("close " + U8(job->printer) +
            (ok ? " -> " + std::to_string(job->pages) + " page(s)" : " -> failed: " + job->errorWhy));
  DeleteTakenDC(taken);
  return ok ? TRUE : FALSE;
}

BOOL gxAbortPrinter(HDC dc) {
  GXDC* taken = nullptr;
  {
    std::lock_guard<std::mutex> lock(Lock());
    taken = TakeJobDC(dc);
    if (!taken) return FALSE;
    taken->job->discard = true;
    if (taken->kind == 4) cairo_surface_finish(taken->surface);
  }
  GXPRINTJOB* job = taken->job;
  if (job->cups) CupsCancelJob(job->cups);
  job->cups = nullptr;
  RemoveOutputs(job);
  TraceLine("abort " + U8(job->printer));
  DeleteTakenDC(taken);
  return TRUE;
}

BOOL gxPrinterProtectFile(HDC dc, const char16_t* path) {
  if (!path || !path[0]) return FALSE;
  struct stat st {};
  const bool known = stat(kvos::ToUtf8(std::u16string(path)).c_str(), &st) == 0;
  std::lock_guard<std::mutex> lock(Lock());
  if (!IsDC(dc) || !dc->job || dc->job->kind == GXPRINTJOB::kCups) return FALSE;
  // A name with no file behind it cannot be replaced by anything but a new
  // file of its own.
  if (known) dc->job->keep.emplace_back(st.st_dev, st.st_ino);
  return TRUE;
}

int32_t gxPrinterLastError(char16_t* why, int32_t size) {
  if (why && size > 0) CopyOut(kvos::ToUtf16(t_errorWhy), why, size);
  return t_errorCode;
}

int32_t gxCheckOutputFile(const char16_t* path, char16_t* why, int32_t size) {
  std::string text;
  const int32_t code =
      path && path[0] ? CheckOutputTarget(kvos::ToUtf8(std::u16string(path)), &text) : GX_PRINT_ERR_NOT_A_FILE;
  if (code && text.empty()) text = "no output file";
  if (why && size > 0) CopyOut(kvos::ToUtf16(text), why, size);
  return code;
}

namespace kvgdi {

void SetPrintError(int32_t code, const std::string& why) {
  t_errorCode = code;
  t_errorWhy = why;
}

}  // namespace kvgdi

int32_t gxSetCopyCount(HDC dc, int32_t /*copies*/) {
  std::lock_guard<std::mutex> lock(Lock());
  return IsDC(dc) && dc->job ? 1 : 0;
}

int32_t gxPrinterJobId(HDC dc) {
  std::lock_guard<std::mutex> lock(Lock());
  return IsDC(dc) && dc->job ? CupsJobId(dc->job->cups) : 0;
}

int32_t gxPrinterPageCount(HDC dc) {
  std::lock_guard<std::mutex> lock(Lock());
  return IsDC(dc) && dc->job ? dc->job->pages : 0;
}
