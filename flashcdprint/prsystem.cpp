// The disc-printer engine's printers: the window library's printer family.
#include "prsystem.h"

#include <algorithm>
#include <ctime>

#include "gxwin/gdi.h"
#include "gxwin/print.h"
#include "gxwin/printdriver.h"

namespace flashcd {

namespace {

// The papers of a printer are its media, in the order the printer lists
// them; their numbers start above the system's own paper numbers, as a
// driver's own papers do.
constexpr int32_t kFirstPaperNumber = 256;

// Answers the engine's questions about printers through the window library's print calls. Papers
// and Forms both take their names from MediaNames and their sizes from PwgMediaSize, which reads
// the dimensions out of the media name. PrintBitmap and PropertiesDialog store the given DEVMODE
// as the printer's own settings, do their work and then put the earlier settings back. That state
// sits with the printer, not in the class, which has no fields. The library's PDF and PNG printers
// are left out of the list and reported as not existing.
bool MediaNames(const std::u16string& printer, std::vector<std::u16string>* out) {
  GXPRINTERCHOICES* c = gxQueryPrinterChoices(printer.c_str());
  if (!c) return false;
  const int32_t n = gxPrinterChoiceCount(c, GX_PRINTER_OPTIONS_MEDIA);
  for (int32_t i = 0; i < n; ++i)
    if (const char* v = gxPrinterChoiceValue(c, GX_PRINTER_OPTIONS_MEDIA, i)) {
      const std::string s(v);
      out->emplace_back(s.begin(), s.end());
    }
  gxFreePrinterChoices(c);
  return true;
}

// Enumeration callback: user carries the address of the vector that Printers passes in, so the two
// casts must agree on its type.
int32_t PrintEnum(const char16_t* name, const char16_t*, LPARAM user) {
  auto* list = reinterpret_cast<std::vector<std::u16string>*>(user);
  const std::u16string n = name ? name : u"";
  if (!n.empty() && n != GX_PDF_PRINTER && n != GX_PNG_PRINTER) list->push_back(n);
  return 0;
}

class SystemPrinters : public PRPRINTERSYS {
 public:
  std::vector<std::pair<std::u16string, std::u16string>> Printers() override {
    std::vector<std::u16string> names;
    gxEnumPrintersSetup(FALSE, PrintEnum, reinterpret_cast<LPARAM>(&names));
    std::vector<std::pair<std::u16string, std::u16string>> out;
    // The text has the form "spooler,port"; the port after the comma is empty.
    for (const std::u16string& n : names) out.emplace_back(n, u"CUPS,");
    return out;
  }
  bool Exists(const std::u16string& printer) override {
    return !printer.empty() && printer != GX_PDF_PRINTER && printer != GX_PNG_PRINTER &&
           gxPrinterExists(printer.c_str());
  }
  bool Driver(const std::u16string& printer, std::u16string* name, std::u16string* path) override {
    char16_t driver[256] = {0}, uri[1024] = {0};
    if (!gxGetPrinterDriver(printer.c_str(), driver, 256, uri, 1024)) return false;
    *name = driver;
    *path = uri;
    // A driver without a name counts as unreadable, while an empty path is accepted.
    return !name->empty();
  }
  bool DefaultDevMode(const std::u16string& printer, Bytes* out) override {
    // The first call asks for the size, the second fills the buffer. A different count the second
    // time means failure, not a partly filled DEVMODE.
    const int32_t n = gxGetPrinterDevMode(printer.c_str(), nullptr, 0);
    if (n <= 0) return false;
    out->assign(static_cast<size_t>(n), 0);
    return gxGetPrinterDevMode(printer.c_str(), out->data(), n) == n;
  }
  bool Papers(const std::u16string& printer, std::vector<PRPAPER>* out) override {
    std::vector<std::u16string> names;
    if (!MediaNames(printer, &names)) return false;
    for (size_t i = 0; i < names.size(); ++i) {
      PRPAPER p;
      // The number is only the position in the list: the third media gets 258. All of them lie
      // above 41, so the setup store treats them as driver-specific and also keeps name and size.
      p.number = kFirstPaperNumber + static_cast<int32_t>(i);
      // Cut to 64 characters as in prSetupStore::Store, so that a stored name still equals the
      // listed one.
      p.name = names[i].substr(0, 64);
      int32_t w = 0, l = 0;
      if (PwgMediaSize(names[i], &w, &l)) {
        // Thousandths to tenths of a millimetre, rounded to nearest: 92075 becomes 921. A name
        // without a readable size keeps 0 by 0.
        p.width = (w + 50) / 100;
        p.length = (l + 50) / 100;
      }
      out->push_back(p);
    }
    return true;
  }
  bool Forms(const std::u16string& printer, std::vector<PRFORM>* out) override {
    std::vector<std::u16string> names;
    if (!MediaNames(printer, &names)) return false;
    for (const std::u16string& n : names) {
      PRFORM f;
      f.name = n;
      // Forms keep the full name and the unrounded thousandths; a name without a size is still
      // listed, as 0 by 0.
      PwgMediaSize(n, &f.width, &f.length);
      out->push_back(f);
    }
    return true;
  }
  int32_t PrintBitmap(const std::u16string& printer, const Bytes& devMode, const uint8_t* pixels, int32_t width,
                      int32_t height, int32_t stride, const int32_t rect[4], const std::u16string& document) override {
    // The job takes the setup's settings; the printer's own come back
    // afterwards whatever happened.
    Bytes saved;
    // When the current settings cannot be read the job still goes ahead, but nothing can be put
    // back at the end.
    const bool hadSettings = DefaultDevMode(printer, &saved);
    if (!gxSetPrinterDevMode(printer.c_str(), devMode.data(), static_cast<int32_t>(devMode.size()))) return 0;
    int32_t answer = 0;
    // The page is the setup's paper, else the printer's default media.
    int32_t w = 0, l = 0;
    const std::string media = MediaOption(devMode);
    if (!PwgMediaSize(std::u16string(media.begin(), media.end()), &w, &l)) {
      GXPRINTERMEDIA m{};
      if (gxGetPrinterMedia(printer.c_str(), &m)) {
        // The media size is in hundredths of a millimetre, hence the factor 10. If this fails too,
        // w and l stay 0 and no job is opened.
        w = m.width * 10;
        l = m.length * 10;
      }
    }
    tagPRINTOPTS o{};
    const size_t n = std::min<size_t>(document.size(), 260);
    std::copy_n(document.c_str(), n, o.title);
    o.unitsX = o.unitsY = 1200;
    o.copies = 1;
    o.portrait = 1;
    // Thousandths of a millimetre to 1/1200 inch.
    o.pageWidth = static_cast<int16_t>(std::clamp<int64_t>(int64_t{w} * 1200 / 25400, 0, 32767));
    // An A4 length of 297000 gives 14031. The product is made in 64 bits, and the clamp keeps the
    // result within the 16-bit field, at most about 27.3 inches.
    o.pageHeight = static_cast<int16_t>(std::clamp<int64_t>(int64_t{l} * 1200 / 25400, 0, 32767));
    HDC dc = o.pageWidth > 0 && o.pageHeight > 0 ? gxOpenPrinter(printer.c_str(), &o, nullptr) : nullptr;
    if (dc) {
      if (gxStartPage(dc)) {
        // The image as the drawing layer takes it: ARGB, rows top down.
        std::vector<uint8_t> argb(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
        for (int32_t y = 0; y < height; ++y) {
          // Row 0 of the output is the last row in memory. Source rows advance by stride, which
          // may include padding; output rows are packed.
          const uint8_t* src = pixels + static_cast<size_t>(height - 1 - y) * static_cast<size_t>(stride);
          uint8_t* dst = argb.data() + static_cast<size_t>(y) * static_cast<size_t>(width) * 4;
          for (int32_t x = 0; x < width; ++x) {
            dst[4 * x + 0] = src[3 * x + 0];
            dst[4 * x + 1] = src[3 * x + 1];
            dst[4 * x + 2] = src[3 * x + 2];
            // The source has no alpha, so each pixel is made opaque.
            dst[4 * x + 3] = 0xFF;
          }
        }
        // 1/1000 inch from the paper's corner to the context's 1/1200.
        const RECT r{rect[0] * 6 / 5, rect[1] * 6 / 5, rect[2] * 6 / 5, rect[3] * 6 / 5};
        const bool drawn = gxDrawImage(dc, argb.data(), width, height, width * 4, &r, 0) != 0;
        // 1 needs the image drawn, the page printed and, below, the printer closed without error.
        // Closing is done even after a failed draw.
        answer = drawn && gxPrintPage(dc) ? 1 : 0;
        if (!gxClosePrinter(dc)) answer = 0;
      } else {
        gxAbortPrinter(dc);
      }
    }
    // Every path after the settings were changed has to reach this line, so do not return early
    // above it.
    if (hadSettings) gxSetPrinterDevMode(printer.c_str(), saved.data(), static_cast<int32_t>(saved.size()));
    return answer;
  }
  bool PropertiesDialog(uintptr_t window, const std::u16string& printer, Bytes* devMode) override {
    Bytes saved;
    // Unlike PrintBitmap, this gives up when the current settings cannot be saved, before anything
    // is changed.
    if (!DefaultDevMode(printer, &saved)) return false;
    if (!gxSetPrinterDevMode(printer.c_str(), devMode->data(), static_cast<int32_t>(devMode->size()))) return false;
    const bool ok = gxDoPrinterSetup(HWND(static_cast<uint32_t>(window)), printer.c_str()) != 0;
    // The user's choices must be read back before the next line overwrites them with the saved
    // settings. On cancel the caller's DEVMODE stays as it was.
    if (ok) DefaultDevMode(printer, devMode);
    gxSetPrinterDevMode(printer.c_str(), saved.data(), static_cast<int32_t>(saved.size()));
    return ok;
  }
  uint64_t LocalFileTime() override {
    const time_t now = time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    // time counts from 1970 in UTC: tm_gmtoff shifts it to local time (3600 for one hour east) and
    // the constant is the number of seconds from 1601 to 1970.
    const int64_t seconds = static_cast<int64_t>(now) + local.tm_gmtoff + 11644473600LL;
    return static_cast<uint64_t>(seconds) * 10000000ULL;
  }
};

// A decimal number ("8.5") in thousandths; false when it is none.
bool Thousandths(const std::u16string& s, int64_t* out) {
  // For "8.5" whole is 8, the 5 is weighted with scale 100 to give 500, and the result is 8500.
  int64_t whole = 0, frac = 0, scale = 1000;
  bool digits = false, point = false;
  for (char16_t c : s) {
    if (c == u'.' && !point) {
      point = true;
    } else if (c >= u'0' && c <= u'9') {
      digits = true;
      if (!point) {
        whole = whole * 10 + (c - u'0');
        // Bounds the number so that a long run of digits cannot overflow.
        if (whole > 100000) return false;
      } else if (scale > 1) {
        scale /= 10;
        frac += (c - u'0') * scale;
      }
    } else {
      // A second point ends here too.
      return false;
    }
  }
  *out = whole * 1000 + frac;
  // An empty text or a lone point has no digit and is refused.
  return digits;
}

}  // namespace

// Gives thousandths of a millimetre: "iso_a4_210x297mm" is 210000 by 297000 and
// "na_letter_8.5x11in" is 215900 by 279400. Both outputs are 0 on failure, which the callers above
// rely on.
bool PwgMediaSize(const std::u16string& name, int32_t* width, int32_t* length) {
  *width = *length = 0;
  // The size follows the last underscore, as the name before it may hold some of its own. Without
  // one the whole name is tried.
  const size_t us = name.rfind(u'_');
  std::u16string size = us == std::u16string::npos ? name : name.substr(us + 1);
  int64_t per = 0;  // thousandths of a millimetre per unit
  if (size.size() > 2 && size.compare(size.size() - 2, 2, u"mm") == 0) per = 1000;
  else if (size.size() > 2 && size.compare(size.size() - 2, 2, u"in") == 0) per = 25400;
  else return false;
  size.resize(size.size() - 2);
  // Splits at the first x; another one in the second half makes Thousandths refuse it.
  const size_t x = size.find(u'x');
  if (x == std::u16string::npos) return false;
  int64_t w = 0, l = 0;
  if (!Thousandths(size.substr(0, x), &w) || !Thousandths(size.substr(x + 1), &l) || w <= 0 || l <= 0) return false;
  *width = static_cast<int32_t>(w * per / 1000);
  *length = static_cast<int32_t>(l * per / 1000);
  return true;
}

std::unique_ptr<PRPRINTERSYS> NewSystemPrinters() { return std::make_unique<SystemPrinters>(); }

}  // namespace flashcd
