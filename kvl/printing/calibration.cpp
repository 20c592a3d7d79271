// Printer calibration: the stored list of calibrations (settings section
// "Calibrate"), the current calibration and what it does to a printed
// sheet, the Calibrate Printer dialog and the calibration sheet.
#include "printing/calibration.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "doc/layoutset.h"
#include "gxmemman/arith.h"
#include "gxwin/dlgdraw.h"
#include "gxwin/gdi.h"
#include "gxwin/gxres.h"
#include "gxwin/gxwin.h"
#include "gxwin/largeicon.h"
#include "gxwin/print.h"
#include "gxwin/waitcursor.h"
#include "kvos/trace.h"
#include "kvos/utf.h"
#include "printing/devices.h"
#include "printing/output.h"
#include "printing/printdialog.h"
#include "printing/printing.h"
#include "printing/printsetup.h"
#include "stocks/layoutgeom.h"

namespace {

constexpr const char16_t* kSection = u"Calibrate";
// Longest printer name an entry keeps; with its terminator it fills 32 units, so CopyName must be
// given a buffer at least that long.
constexpr int32_t kNameChars = 31;
constexpr int32_t kUnitsPerInch = 1200;
// Offsets are counted in these steps, so one step is 1200 / 40 = 30 units, the same distance as
// one ruler tick on the calibration sheet.
constexpr int32_t kStepsPerInch = 40;
// A scale value counts in 1/2000 of a length: 20 is one percent, and 1000, the dialog's limit, is
// a half.
constexpr int32_t kScaleBase = 2000;

// The calibration in force, a working copy of the first stored entry. An empty printer name means
// there is none. Changes made to it, by the dialog for instance, reach the settings only through
// prnStoreCalibration.
CALIBRATIONSTR g_current{};

// Only A to Z are folded; any other letter has to match exactly.
char16_t Fold(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

// Equal over the first `limit` characters, case ignored.
bool SameName(const char16_t* a, const char16_t* b, int32_t limit) {
  for (int32_t i = 0; i < limit; ++i) {
    if (Fold(a[i]) != Fold(b[i])) return false;
    // Both names end here, since the characters were just found equal. Without this test the loop
    // would read on past the terminators.
    if (!a[i]) return true;
  }
  return true;
}

// Cuts the name at 31 characters and always ends it with a zero, whatever the length of the input.
void CopyName(char16_t* out, const std::u16string& name) {
  const size_t n = std::min<size_t>(name.size(), kNameChars);
  std::copy_n(name.c_str(), n, out);
  out[n] = 0;
}

// Entries are numbered from 1, so the first one in the list is "CData1".
std::u16string Key(int32_t number) {
  const std::string key = "CData" + std::to_string(number);
  return std::u16string(key.begin(), key.end());
}

// The current printer's name; empty when there is no current printer.
std::u16string CurrentPrinterName() {
  char16_t buffer[GX_PRINTER_NAME_UNITS + 1] = {0};
  if (gxGetCurrentPrinter(buffer, GX_PRINTER_NAME_UNITS + 1) <= 0) return {};
  return buffer;
}

// A divisor of zero gives 0 instead of reaching the division.
int32_t RoundedMulDiv(int32_t a, int32_t b, int32_t c) { return c ? gxSMulDiv(a, b, c) : 0; }

bool Current() { return g_current.printer[0] != 0; }

// Reads one numeric field: every digit counts, a "-" anywhere makes it
// negative, other characters are ignored; no digit gives the default.
int32_t NumberField(const std::u16string& field, int32_t otherwise) {
  // Sixty-four bits leave room for value * 10 plus a digit before the cap is applied, so a long
  // run of digits cannot overflow.
  int64_t value = 0;
  bool digits = false, negative = false;
  for (char16_t c : field) {
    if (c >= u'0' && c <= u'9') {
      digits = true;
      // Kept to one past the largest value, so that the smallest negative
      // one an entry can hold reads back as itself.
      value = std::min<int64_t>(value * 10 + (c - u'0'), int64_t{INT32_MAX} + 1);
    } else if (c == u'-') {
      negative = true;
    }
  }
  if (!digits) return otherwise;
  // The cap of 2147483648 is valid only as a negative number; a positive value is brought down to
  // INT32_MAX. For example, "-2147483648" reads back exactly and "2147483648" becomes 2147483647.
  return static_cast<int32_t>(negative ? -value : std::min<int64_t>(value, INT32_MAX));
}

}  // namespace

CALIBRATIONSTR* prnCurrentCalibration() { return &g_current; }

// Reads the quoted name, then up to nine numbers separated by commas.
// "Office",1,-2,20,0,255,0,10200,13200,1 gives vertical offset 1, horizontal offset -2, vertical
// scale 20, the default bin and a paper of 10200 by 13200. Null or empty text gives an entry with
// no printer name, which prnReadCalibrations skips.
CALIBRATIONSTR prnParseCalibration(const char16_t* text) {
  CALIBRATIONSTR e{};
  std::u16string t = text ? std::u16string(text) : std::u16string();
  if (t.size() > PRN_CAL_TEXT_CHARS) t.resize(PRN_CAL_TEXT_CHARS);
  size_t pos = 0;
  const size_t open = t.find(u'"');
  // Searching for commas resumes at the closing quote, so a comma inside the name does not split
  // it. With no closing quote the name takes the rest of the text and every number keeps its
  // default.
  if (open != std::u16string::npos) {
    const size_t close = t.find(u'"', open + 1);
    const size_t end = close == std::u16string::npos ? t.size() : close;
    CopyName(e.printer, t.substr(open + 1, end - open - 1));
    pos = end;
  }
  // The name's field ends at the next comma; each further field at its own.
  size_t comma = t.find(u',', pos);
  pos = comma == std::u16string::npos ? t.size() : comma + 1;
  // Defaults in the stored order: vertical and horizontal offset, vertical and horizontal scale,
  // bin, feed, paper width, paper height, version. A missing or digitless field keeps its default;
  // the bin's -1 lies outside a byte on purpose, so that it turns into 255 below.
  int32_t values[9] = {0, 0, 0, 0, -1, 0, PRN_CAL_DEFAULT_WIDTH, PRN_CAL_DEFAULT_HEIGHT, 0};
  for (int32_t i = 0; i < 9 && pos < t.size(); ++i) {
    comma = t.find(u',', pos);
    const size_t end = comma == std::u16string::npos ? t.size() : comma;
    values[i] = NumberField(t.substr(pos, end - pos), values[i]);
    pos = comma == std::u16string::npos ? t.size() : comma + 1;
  }
  e.vOffset = values[0];
  e.hOffset = values[1];
  e.vScale = values[2];
  e.hScale = values[3];
  // The bin and the feed options are bytes: a stored value no byte holds
  // (a damaged entry) is the printer's default bin and no feed option,
  // never the byte it would wrap to.
  e.paperBin = static_cast<uint8_t>(values[4] >= 0 && values[4] <= 255 ? values[4] : 255);
  e.feed = static_cast<uint8_t>(values[5] >= 0 && values[5] <= 255 ? values[5] : 0);
  e.paperWidth = values[6];
  e.paperHeight = values[7];
  e.version = values[8];
  // A text that ends before the version field also arrives here with 0 and is treated as an older
  // entry.
  if (e.version == 0) {
    // An older entry: its offsets and scales counted half as much.
    for (int32_t* v : {&e.vOffset, &e.hOffset, &e.vScale, &e.hScale})
      *v = static_cast<int32_t>(std::clamp<int64_t>(int64_t{*v} * 2, INT32_MIN, INT32_MAX));
    // Marking the entry as version 1 keeps it from being doubled again after it is written back:
    // an offset of 3 becomes 6 once and then stays 6.
    e.version = 1;
  }
  return e;
}

// Must write the fields in the order in which prnParseCalibration reads them. The version goes out
// as it stands, so an entry built by hand needs version 1 or its values are doubled on the next
// read.
std::u16string prnFormatCalibration(const CALIBRATIONSTR& e) {
  std::string numbers;
  for (int32_t v : {e.vOffset, e.hOffset, e.vScale, e.hScale, static_cast<int32_t>(e.paperBin),
                    static_cast<int32_t>(e.feed), e.paperWidth, e.paperHeight, e.version})
    numbers += "," + std::to_string(v);
  return u"\"" + std::u16string(e.printer) + u"\"" + std::u16string(numbers.begin(), numbers.end());
}

// Collects the usable entries in stored order. Blank ones are skipped and the list closes up, so
// an entry's index need not match its number in the settings until the list is written again.
std::vector<CALIBRATIONSTR> prnReadCalibrations() {
  std::vector<CALIBRATIONSTR> list;
  const int32_t count =
      std::clamp(gxGetCfgInt(kSection, u"NumberCalibrations", PRN_CAL_DEFAULT_COUNT), 0, 4096);
  for (int32_t i = 1; i <= count; ++i) {
    char16_t text[PRN_CAL_TEXT_CHARS + 1] = {0};
    gxGetCfgString(kSection, Key(i).c_str(), u"", text, PRN_CAL_TEXT_CHARS + 1);
    const CALIBRATIONSTR e = prnParseCalibration(text);
    if (!e.printer[0]) continue;
    // Of several entries for the same printer and paper the first wins. ChooseFor puts the entry
    // last chosen at the front, so that is the one kept.
    const bool repeat = std::any_of(list.begin(), list.end(), [&](const CALIBRATIONSTR& k) {
      return SameName(k.printer, e.printer, 32) && k.paperWidth == e.paperWidth && k.paperHeight == e.paperHeight;
    });
    if (!repeat) list.push_back(e);
  }
  return list;
}

// Renumbers the whole list from 1. Higher-numbered entries left from a longer list are not erased;
// the smaller count keeps them from being read.
void prnWriteCalibrations(const std::vector<CALIBRATIONSTR>& list) {
  gxWriteCfgInt(kSection, u"NumberCalibrations", static_cast<int32_t>(list.size()));
  for (size_t i = 0; i < list.size(); ++i)
    gxWriteCfgString(kSection, Key(static_cast<int32_t>(i + 1)).c_str(), prnFormatCalibration(list[i]).c_str());
}

namespace {

// The entry of a printer for a paper size made current (see
// prnChooseCalibration).
// A printer's name as calibrations know it: the name before a comma (a
// "name,driver,port" text), at most 31 characters.
int32_t ChooseFor(std::u16string printer, int32_t width, int32_t height) {
  // With no comma, find gives npos and the whole name is kept. Cutting to 31 characters next makes
  // the name comparable with stored ones, which were cut the same way.
  printer = printer.substr(0, printer.find(u','));
  printer = printer.substr(0, kNameChars);
  if (printer.empty()) return 0;
  GXWAITCURSOR wait(1311);
  std::vector<CALIBRATIONSTR> list = prnReadCalibrations();
  // `found` is the entry for exactly this paper; `other` is the printer's first entry with a
  // usable paper size, needed only when there is no exact one.
  int32_t found = -1, other = -1;
  for (size_t i = 0; i < list.size(); ++i) {
    if (!SameName(list[i].printer, printer.c_str(), kNameChars)) continue;
    // A zero paper size cannot serve as the divisor when offsets are scaled below, so such an
    // entry is passed over.
    if (list[i].paperWidth == 0 || list[i].paperHeight == 0) continue;
    if (other < 0) other = static_cast<int32_t>(i);
    if (list[i].paperWidth == width && list[i].paperHeight == height) {
      found = static_cast<int32_t>(i);
      break;
    }
  }
  // An entry already at index 0 needs no move. For a list A, B, C, D with C found, the result is
  // C, B, D, A.
  if (found > 0) {
    // The entry goes to the front and the former first to the end.
    std::vector<CALIBRATIONSTR> moved{list[static_cast<size_t>(found)]};
    for (size_t i = 1; i < list.size(); ++i)
      if (static_cast<int32_t>(i) != found) moved.push_back(list[i]);
    moved.push_back(list[0]);
    list = std::move(moved);
  } else if (found < 0) {
    CALIBRATIONSTR e{};
    CopyName(e.printer, printer);
    e.paperWidth = width;
    e.paperHeight = height;
    // 255 stands for the printer's default bin. The feed options stay 0, because bin and feed are
    // not taken over from the entry for another paper.
    e.paperBin = 255;
    e.version = 1;
    if (other >= 0) {
      // The printer's entry for another paper: its scales, and its offsets
      // scaled to this paper.
      const CALIBRATIONSTR& o = list[static_cast<size_t>(other)];
      // Scales are proportions and hold for any paper size, so they are copied unchanged. Offsets
      // follow the size: a vertical offset of 10 on a height of 13200 becomes 5 on a height of
      // 6600.
      e.vScale = o.vScale;
      e.hScale = o.hScale;
      e.vOffset = RoundedMulDiv(o.vOffset, height, o.paperHeight);
      e.hOffset = RoundedMulDiv(o.hOffset, width, o.paperWidth);
    }
    list.insert(list.begin(), e);
  }
  // Written even when nothing moved, which also removes blanks and repeats from the stored list.
  // The current calibration has to be the entry at the front, because prnStoreCalibration writes
  // to number 1 without looking for it.
  prnWriteCalibrations(list);
  g_current = list.front();
  return 1;
}

}  // namespace

// Returns 0 when there is no current printer; the calibration that was current before then stays
// in force.
int32_t prnChooseCalibration(int32_t width, int32_t height) { return ChooseFor(CurrentPrinterName(), width, height); }

// Overwrites stored entry 1 only. This is right as long as ChooseFor made the calibration current,
// since it puts that entry first and writes the count.
int32_t prnStoreCalibration() {
  if (!Current()) return 0;
  GXWAITCURSOR wait(1312);
  gxWriteCfgString(kSection, Key(1).c_str(), prnFormatCalibration(g_current).c_str());
  return 1;
}

// Makes current the calibration for the job's own printer and page size, which may differ from the
// current printer. On a 0 return from the checks here the former calibration remains in force, so
// the result matters to the caller.
int32_t prnLoadJobCalibration(LAYOUTSETSTR* set, PRINTSETSTR* s) {
  if (!set || !s) return 0;
  SIZE page{0, 0};
  stkLayoutPageSize(set, &page, 0x4, s->layoutIndex);
  if (page.cx <= 0 || page.cy <= 0) return 0;
  // The job's printer: the one chosen for it, else the current printer,
  // else the file printer a print to a file goes to.
  GXCHAR printer[512] = {0};
  if (!prnSettingsPrinterName(s, printer, 512)) return 0;
  return ChooseFor(printer, page.cx, page.cy);
}

// Same as for a job, but for the current printer and a layout given by index. A bad index or an
// empty page size returns 0 and changes nothing.
int32_t prnLoadBlockCalibration(LAYOUTSETSTR* set, int32_t layout, int32_t) {
  if (!set || layout < 0 || layout >= set->layoutCount) return 0;
  SIZE page{0, 0};
  stkLayoutPageSize(set, &page, 0x4, layout);
  if (page.cx <= 0 || page.cy <= 0) return 0;
  return prnChooseCalibration(page.cx, page.cy);
}

// Adds the shift of the sheet's origin to the point passed in, so the caller sets its starting
// value. In portrait, a page width of 10200 with horizontal scale 20 and offset 2 gives 10200 * 20
// / 2000 - 2 * 30 = 42. Without a current calibration the point is untouched.
int32_t prnCalibrationOrigin(POINT* p, int32_t landscape, SIZE page) {
  if (!p || !Current()) return 0;
  const CALIBRATIONSTR& c = g_current;
  // In landscape the vertical values act on the horizontal axis and the
  // horizontal ones on the vertical axis.
  const int32_t xScale = landscape ? c.vScale : c.hScale, yScale = landscape ? c.hScale : c.vScale;
  const int32_t xOffset = landscape ? c.vOffset : c.hOffset, yOffset = landscape ? c.hOffset : c.vOffset;
  const int64_t step = kUnitsPerInch / kStepsPerInch;
  // The offset is subtracted because this moves the origin, not the content. The sum is formed in
  // 64 bits and clamped when it is stored.
  const int64_t dx = int64_t{RoundedMulDiv(page.cx, xScale, kScaleBase)} - int64_t{xOffset} * step;
  const int64_t dy = int64_t{RoundedMulDiv(page.cy, yScale, kScaleBase)} - int64_t{yOffset} * step;
  p->x = static_cast<int32_t>(std::clamp<int64_t>(p->x + dx, INT32_MIN, INT32_MAX));
  p->y = static_cast<int32_t>(std::clamp<int64_t>(p->y + dy, INT32_MIN, INT32_MAX));
  return 1;
}

// Stretches a position in proportion to its distance from zero: x = 2400 with a scale of 50
// becomes 2400 + 60 = 2460. Offsets are left to prnCalibrationOrigin, and the axes swap in
// landscape as they do there.
int32_t prnApplyCalibrationScale(POINT* p, int32_t landscape) {
  if (!p || !Current()) return 0;
  const int32_t xScale = landscape ? g_current.vScale : g_current.hScale;
  const int32_t yScale = landscape ? g_current.hScale : g_current.vScale;
  p->x = static_cast<int32_t>(
      std::clamp<int64_t>(int64_t{p->x} + RoundedMulDiv(p->x, xScale, kScaleBase), INT32_MIN, INT32_MAX));
  p->y = static_cast<int32_t>(
      std::clamp<int64_t>(int64_t{p->y} + RoundedMulDiv(p->y, yScale, kScaleBase), INT32_MIN, INT32_MAX));
  return 1;
}

// Moves the label by the distance its top left corner is scaled, so its size stays the same. With
// a horizontal scale of 50, a label from 2400 to 4800 goes to 2460 to 4860. Returns 0 and leaves
// the rectangle alone when the job is not on a calibrated sheet.
int32_t prnCalibrateLabelRect(PRINTJOBSTR* job, RECT* label) {
  if (!job || !label || !job->calibratedSheet) return 0;
  POINT at{label->left, label->top};
  if (!prnApplyCalibrationScale(&at, job->calibrationLandscape)) return 0;
  const int64_t dx = int64_t{at.x} - label->left, dy = int64_t{at.y} - label->top;
  auto moved = [](int32_t v, int64_t by) {
    return static_cast<int32_t>(std::clamp<int64_t>(v + by, INT32_MIN, INT32_MAX));
  };
  *label = RECT{moved(label->left, dx), moved(label->top, dy), moved(label->right, dx), moved(label->bottom, dy)};
  return 1;
}

// Either pointer may be null. The bin is handed out as stored, so a caller can receive 255 for the
// printer's default; without a calibration both values are 0.
int32_t prnCalibrationFeed(int32_t* bin, int32_t* feed) {
  const bool current = Current();
  if (bin) *bin = current ? g_current.paperBin : 0;
  if (feed) *feed = current ? g_current.feed : 0;
  return current ? 1 : 0;
}

// ---------------------------------------------------------------------------
// The calibration sheet.

namespace {

constexpr int32_t kRulerTick = 30;  // 1/40 inch
// Forty ticks of 30 units make each half of a ruler 1200 units, one inch, which covers the range
// of offsets the dialog accepts.
constexpr int32_t kRulerSteps = 40;
constexpr int32_t kLongTick = 120, kShortTick = 60;
constexpr int32_t kCross = 120;
// Heights in 1/1200 inch: about 8 and 16 points.
constexpr int32_t kSmallFont = 133, kLargeFont = 266;
constexpr uint32_t kDefaultBinText = 1314;  // "Printer's default bin"

std::u16string AppString(uint32_t id, const char16_t* otherwise) {
  char16_t text[1024] = {0};
  gxLoadString(gxGetAppRes(), id, text, 1024);
  // An empty buffer after the load counts as a missing string and gives the fallback.
  return text[0] ? std::u16string(text) : std::u16string(otherwise);
}

std::u16string Digits(int32_t v) {
  const std::string s = std::to_string(v);
  return std::u16string(s.begin(), s.end());
}

void Text(HDC dc, int32_t x, int32_t y, const std::u16string& text) {
  gxExtTextOut(dc, x, y, 0, nullptr, text.c_str(), static_cast<int32_t>(text.size()), nullptr);
}

// The caller owns the font and has to delete it.
HFONT SheetFont(HDC dc, const std::u16string& face, int32_t height, int32_t turned) {
  GXFONTSPEC spec{};
  spec.height = static_cast<uint16_t>(height);
  spec.spacing = 50;
  spec.width = 50;
  // One unit is held back so that the zero already in the cleared spec ends a face name that was
  // cut.
  const size_t n = std::min<size_t>(face.size(), GX_FACE_UNITS - 1);
  std::copy_n(face.c_str(), n, spec.face);
  (void)turned;
  return gxCreateFont(dc, &spec);
}

// A ruler through the page centre: ticks every 1/40 inch for 40 steps each
// way; tens long and numbered, fives long, the rest short.
void Ruler(HDC dc, POINT centre, bool horizontal, bool reversed, const std::u16string& caption) {
  const int32_t half = kRulerTick * kRulerSteps;
  if (horizontal) {
    gxMoveTo(dc, centre.x - half, centre.y, nullptr);
    gxLineTo(dc, centre.x + half + 1, centre.y);
  } else {
    gxMoveTo(dc, centre.x, centre.y - half, nullptr);
    gxLineTo(dc, centre.x, centre.y + half + 1);
  }
  for (int32_t step = -kRulerSteps; step <= kRulerSteps; ++step) {
    const int32_t at = step * kRulerTick;
    const int32_t length = step % 5 == 0 ? kLongTick : kShortTick;
    if (horizontal) {
      gxMoveTo(dc, centre.x + at, centre.y, nullptr);
      gxLineTo(dc, centre.x + at, centre.y + length);
    } else {
      gxMoveTo(dc, centre.x, centre.y + at, nullptr);
      gxLineTo(dc, centre.x + length, centre.y + at);
    }
    // The centre itself gets no number, as the two rulers cross there.
    if (step != 0 && step % 10 == 0) {
      // Reversing changes the printed sign only; the ticks stay where they are, so the tick at +10
      // reads -10.
      const std::u16string number = Digits(reversed ? -step : step);
      if (horizontal) Text(dc, centre.x + at, centre.y + length + kRulerTick + kSmallFont, number);
      else Text(dc, centre.x + length + kRulerTick, centre.y + at, number);
    }
  }
  if (horizontal) Text(dc, centre.x + half + kRulerTick, centre.y, caption);
  else Text(dc, centre.x, centre.y + half + kRulerTick + kSmallFont, caption);
}

// The instructions: the first line large, the rest small, wrapped at
// `width` with continuation lines indented.
void Instructions(HDC dc, HFONT large, HFONT small, int32_t width) {
  const std::u16string all = AppString(1013, u"");
  int32_t y = kUnitsPerInch;
  size_t start = 0;
  // With an empty text the loop runs once and draws nothing. An empty line within the text takes
  // no height, because y advances only when a piece is drawn.
  for (int32_t line = 0; start <= all.size(); ++line) {
    const size_t end = std::min(all.find(u'\n', start), all.size());
    std::u16string text = all.substr(start, end - start);
    start = end + 1;
    gxSelectFont(dc, line == 0 ? large : small);
    const int32_t height = line == 0 ? kLargeFont : kSmallFont;
    int32_t indent = 0;
    while (!text.empty()) {
      // As many words as fit the width (at least one).
      size_t cut = text.size();
      SIZE extent{0, 0};
      // Starts with the whole text and drops one word at a time from its end until the rest fits.
      // For "one two three" where only "one two" fits, cut goes from 13 to 7 and "three" is left
      // for the next line. A single word too wide for the line is drawn as it is.
      while (cut > 0) {
        gxGetTextExtent(dc, text.c_str(), static_cast<int32_t>(cut), &extent);
        if (extent.cx + indent <= width) break;
        const size_t blank = text.rfind(u' ', cut - 1);
        if (blank == std::u16string::npos || blank == 0) break;
        cut = blank;
      }
      if (cut == 0) cut = text.size();
      y += height;
      Text(dc, kUnitsPerInch + indent, y, text.substr(0, cut));
      // Skips the blank at the cut as well. The min keeps substr in range when the whole text was
      // drawn, as it throws for a start beyond the end.
      text = text.substr(std::min(text.size(), cut + 1));
      indent = 300;
    }
    if (end >= all.size()) break;
  }
}

void Outlines(HDC dc, const PRNCALSHEETSTR* s) {
  const SHEETLAYOUTSTR* sheet = s->sheet;
  // At least one sheet is drawn even if the layout says 0, and the counts are capped at 16 sheets
  // and 25 parts.
  const int32_t sheets = std::max<int32_t>(1, static_cast<int32_t>(std::min<uint32_t>(sheet->sheets, 16)));
  const int32_t parts = static_cast<int32_t>(std::min<uint32_t>(sheet->blocks, 25));
  const auto* base = reinterpret_cast<const uint8_t*>(s->items);
  HPEN pen = gxGetStockPen(21);
  HPEN oldPen = gxSelectPen(dc, pen);
  HBRUSH oldBrush = gxSelectBrush(dc, nullptr);
  for (int32_t page = 0; page < sheets; ++page) {
    for (int32_t part = 0; part < parts; ++part) {
      // The stride is in bytes, because a part may sit inside a larger record; PrintSheet, for
      // one, steps by whole BLOCKDEFSTR records.
      const auto* item = reinterpret_cast<const LABELPARTSTR*>(base + static_cast<size_t>(part) * s->itemStride);
      if (item->flags & (GEO_HIDDEN | GEO_NO_OUTLINE)) continue;
      const int32_t labels = stkPartLabelCount(sheet, s->items, part, s->itemStride);
      for (int32_t n = 0; n < labels; ++n) {
        POINT at{0, 0};
        int32_t rotation = 0;
        if (!stkLabelPosition(sheet, s->items, part, s->itemStride, n, 0, &at, &rotation)) continue;
        // Only the position is scaled, not the width and height, in keeping with
        // prnCalibrateLabelRect.
        prnApplyCalibrationScale(&at, s->landscape);
        // Sheets lie one below the other on one tall page. The step is added after scaling, so a
        // scale does not build up from sheet to sheet.
        at.y += page * static_cast<int32_t>(sheet->pageHeight);
        int32_t w = item->width, h = item->height;
        if (item->flags & GEO_ROT90) std::swap(w, h);
        if (item->flags & GEO_DISC) {
          gxEllipse(dc, at.x, at.y, at.x + w, at.y + h);
        } else {
          gxMoveTo(dc, at.x, at.y, nullptr);
          gxLineTo(dc, at.x + w, at.y);
          gxLineTo(dc, at.x + w, at.y + h);
          gxLineTo(dc, at.x, at.y + h);
          gxLineTo(dc, at.x, at.y);
        }
      }
    }
  }
  gxSelectBrush(dc, oldBrush);
  gxSelectPen(dc, oldPen);
}

BOOL GoOn(HDC, int32_t) { return 1; }

// A calibration sheet that cannot be printed says why: on standard error,
// in the trace and in a message box.
int32_t SheetRefused(const std::u16string& why) {
  const std::string text = kvos::ToUtf8(why);
  std::fprintf(stderr, "print: the calibration sheet: %s\n", text.c_str());
  kvos::Trace("print: the calibration sheet: " + text);
  gxMessageBoxHelp(HWND(), why.c_str(), u"Print", MB_OK, 0);
  // Zero is also the failure result of prnPrintCalibrationSheet, which can therefore return this
  // call directly.
  return 0;
}

}  // namespace

// Prints with whatever g_current holds, so a caller with edited values must put them there first.
// It fills in the landscape and page fields of `s` itself. The result is 1 only if the page was
// printed and the printer closed without failure.
int32_t prnPrintCalibrationSheet(PRNCALSHEETSTR* s) {
  if (!s || !s->sheet || !s->items || s->itemStride <= 0) return 0;
  char16_t printer[GX_PRINTER_NAME_UNITS + 1] = {0};
  if (gxGetCurrentPrinter(printer, GX_PRINTER_NAME_UNITS + 1) <= 0) return 0;
  s->landscape = s->sheet->flags & 1;
  // The page height goes into a 16-bit option, hence the limit: three sheets of 13200 make 39600
  // and are cut to 32767. A width beyond that is refused instead.
  const int64_t height = int64_t{s->sheet->pageHeight} * std::max<uint32_t>(1, s->sheet->sheets);
  s->page = SIZE{static_cast<int32_t>(s->sheet->pageWidth), static_cast<int32_t>(std::min<int64_t>(height, 32767))};
  if (s->page.cx <= 0 || s->page.cx > 32767 || s->page.cy <= 0) return 0;
  GXWAITCURSOR wait(1310);
  tagPRINTOPTS o{};
  const size_t t = std::min<size_t>(std::char_traits<char16_t>::length(s->title), 260);
  std::copy_n(s->title, t, o.title);
  o.unitsX = o.unitsY = kUnitsPerInch;
  o.copies = 1;
  o.portrait = static_cast<int16_t>(s->landscape ? 0 : 1);
  o.pageWidth = static_cast<int16_t>(s->page.cx);
  o.pageHeight = static_cast<int16_t>(s->page.cy);
  // The stored 255 for the default bin becomes 0 in the print options.
  o.paperBin = static_cast<int16_t>(g_current.paperBin == 255 ? 0 : g_current.paperBin);
  if (prnIsFilePrinter(printer)) {
    // A file printer writes the sheet into the file the user names.
    auto file = std::make_unique<PRINTSETSTR>();
    *file = PRINTSETSTR{};
    // Giving up the file question ends the print without a message.
    if (!prnAskPrintFile(HWND(), file.get())) return 0;
    std::copy_n(file->outputFile, 261, o.outputFile);
    o.outputFile[260] = 0;
    // The sheet never replaces an open document, a read-only file or a
    // file reached through a link.
    std::u16string why;
    // Checked before the printer is opened, so nothing has been written when the file is refused.
    if (prnRefuseOutputPath(o.outputFile, nullptr, &why)) return SheetRefused(why);
  }
  HDC dc = gxOpenPrinter(printer, &o, GoOn);
  if (!dc) {
    char16_t why[512] = {0};
    gxPrinterLastError(why, 512);
    return SheetRefused(why[0] ? std::u16string(why) : u"the printer " + std::u16string(printer) + u" cannot be opened");
  }
  HFONT small = nullptr, large = nullptr;
  // From here on `ok` carries the outcome and there is no early return, so the fonts are deleted
  // and the printer is closed or aborted on each path.
  int32_t ok = gxStartPage(dc);
  // Rulers, cross and instructions belong to the calibration sheet only; prnPrintTestSheet leaves
  // marks at 0 and gets the outlines alone.
  if (ok && s->marks) {
    char16_t face[GX_FACE_UNITS] = {0};
    gxGetCfgString(kSection, u"Font", u"Arial", face, GX_FACE_UNITS);
    small = SheetFont(dc, face, kSmallFont, s->landscape);
    large = SheetFont(dc, face, kLargeFont, s->landscape);
    gxSetTextAlign(dc, 0);
    HFONT old = gxSelectFont(dc, small);
    const POINT centre{s->page.cx / 2, s->page.cy / 2};
    const std::u16string vertical = AppString(1307, u"Vertical"), horizontal = AppString(1308, u"Horizontal");
    // The captions swap in landscape because the vertical values then act on the horizontal axis,
    // as in prnCalibrationOrigin.
    Ruler(dc, centre, false, false, s->landscape ? horizontal : vertical);
    Ruler(dc, centre, true, s->landscape != 0, s->landscape ? vertical : horizontal);
    // The cross where the calibration puts the centre.
    const int32_t step = kUnitsPerInch / kStepsPerInch;
    const POINT cross{centre.x + g_current.hOffset * step, centre.y + g_current.vOffset * step};
    HPEN oldPen = gxSelectPen(dc, gxGetStockPen(27));
    gxMoveTo(dc, cross.x - kCross / 2, cross.y, nullptr);
    gxLineTo(dc, cross.x + kCross / 2, cross.y);
    gxMoveTo(dc, cross.x, cross.y - kCross / 2, nullptr);
    gxLineTo(dc, cross.x, cross.y + kCross / 2);
    gxSelectPen(dc, oldPen);
    Instructions(dc, large, small, (s->landscape ? s->page.cy : s->page.cx) - 2 * kUnitsPerInch);
    // The earlier font goes back into the context before the sheet's own fonts are deleted below.
    gxSelectFont(dc, old);
    const int32_t square = 2 * kUnitsPerInch;
    // Keeps the outlines out of a square reaching two inches each way from the centre, so they do
    // not run through the rulers. It has to come after the marks are drawn, or they would be
    // clipped too.
    gxExcludeClipRect(dc, centre.x - square, centre.y - square, centre.x + square, centre.y + square);
  }
  if (ok) {
    POINT origin{0, 0};
    prnCalibrationOrigin(&origin, s->landscape, s->page);
    // Moved only after the marks are drawn: the rulers stay at the uncalibrated centre while the
    // outlines take the calibrated place.
    gxOffsetWindowOrg(dc, origin.x, origin.y, nullptr);
    Outlines(dc, s);
    ok = gxPrintPage(dc);
  }
  if (small) gxDeleteFont(small);
  if (large) gxDeleteFont(large);
  // A page that failed is aborted, not closed; a failure while closing also makes the whole print
  // fail.
  if (ok) ok = gxClosePrinter(dc);
  else gxAbortPrinter(dc);
  return ok ? 1 : 0;
}

// Prints the label outlines with the current calibration but no marks. `stride` is the distance in
// bytes between parts, and a null title leaves the title empty.
int32_t prnPrintTestSheet(const SHEETLAYOUTSTR* sheet, const LABELPARTSTR* items, int32_t stride,
                          const char16_t* title) {
  PRNCALSHEETSTR s{};
  s.sheet = sheet;
  s.items = items;
  s.itemStride = stride;
  if (title) {
    const size_t n = std::min<size_t>(std::char_traits<char16_t>::length(title), 256);
    std::copy_n(title, n, s.title);
  }
  return prnPrintCalibrationSheet(&s);
}

// ---------------------------------------------------------------------------
// The Calibrate Printer dialog.

namespace {

// Lives on the stack of prnCalibrateDialog for as long as the dialog runs. The dialog's list items
// point into these vectors, so refilling one means setting the item's entries again.
struct CALDIALOGSTATE {
  GXGENDIALOGSTR* items = nullptr;
  LAYOUTSETSTR* set = nullptr;
  int32_t layout = 0, block = 0;
  PRNPRINTERLIST printers;
  std::vector<std::u16string> binNames;
  std::vector<const char16_t*> bins;
};

void Mark(GXGENDIALOGSTR& item, int64_t value) {
  item.value = value;
  item.flags |= GXDLG_CHANGED;
}

// The dialog's values from the current calibration.
void ShowValues(CALDIALOGSTATE* st) {
  GXGENDIALOGSTR* f = st->items;
  const CALIBRATIONSTR& c = g_current;
  // Limits match the rulers: 40 steps are one inch either way. The scale limit of 1000 is half the
  // length. Clamping changes what is shown, not g_current, until TakeValues runs.
  Mark(f[PRN_CAL_H_OFFSET], std::clamp(c.hOffset, -40, 40));
  Mark(f[PRN_CAL_V_OFFSET], std::clamp(c.vOffset, -40, 40));
  Mark(f[PRN_CAL_H_SCALE], std::clamp(c.hScale, -1000, 1000));
  Mark(f[PRN_CAL_V_SCALE], std::clamp(c.vScale, -1000, 1000));
  // The two low bits, 0 to 3, show as choices 1 to 4, and bit 0x4 is the box. A feed of 6 shows as
  // choice 3 with the box set.
  Mark(f[PRN_CAL_FEED], (c.feed & 0x3) + 1);
  Mark(f[PRN_CAL_FEED_BOX], (c.feed & 0x4) ? 1 : 0);
}

// The current calibration from the dialog's values.
void TakeValues(const CALDIALOGSTATE* st) {
  // The bin is not read here; CalibrateProc stores it as soon as another one is picked.
  const GXGENDIALOGSTR* f = st->items;
  CALIBRATIONSTR& c = g_current;
  c.hOffset = static_cast<int32_t>(std::clamp<int64_t>(f[PRN_CAL_H_OFFSET].value, -40, 40));
  c.vOffset = static_cast<int32_t>(std::clamp<int64_t>(f[PRN_CAL_V_OFFSET].value, -40, 40));
  c.hScale = static_cast<int32_t>(std::clamp<int64_t>(f[PRN_CAL_H_SCALE].value, -1000, 1000));
  c.vScale = static_cast<int32_t>(std::clamp<int64_t>(f[PRN_CAL_V_SCALE].value, -1000, 1000));
  // The bits above these three have no control in the dialog and are carried over. With no choice
  // made, a value of 0 or less, the two low bits stay as they were too.
  int32_t feed = c.feed & ~0x7;
  if (f[PRN_CAL_FEED].value > 0) feed |= static_cast<int32_t>((f[PRN_CAL_FEED].value - 1) & 0x3);
  else feed |= c.feed & 0x3;
  if (f[PRN_CAL_FEED_BOX].value) feed |= 0x4;
  c.feed = static_cast<uint8_t>(feed);
}

// The paper bins of the current printer (entry 0 the printer's default),
// at the calibration's bin.
void FillBins(CALDIALOGSTATE* st) {
  GXGENDIALOGSTR& item = st->items[PRN_CAL_BINS];
  st->binNames.assign(1, AppString(kDefaultBinText, u"Default"));
  char16_t printer[GX_PRINTER_NAME_UNITS + 1] = {0};
  gxGetCurrentPrinter(printer, GX_PRINTER_NAME_UNITS + 1);
  char16_t* table = nullptr;
  const int32_t count = printer[0] ? gxGetPaperBinInfo(printer, 1, 0, &table) : 0;
  for (int32_t i = 0; table && i < count; ++i) {
    const char16_t* name = table + static_cast<size_t>(i) * GX_BIN_NAME_UNITS;
    // Names sit in cells of fixed width, and the search stops at the cell's end in case a name
    // fills it without a terminator.
    st->binNames.emplace_back(name, std::find(name, name + GX_BIN_NAME_UNITS, u'\0'));
  }
  if (table) gxFreePrinterTable(table);
  // The pointers are collected only once all names are in place, since a growing vector moves its
  // strings and would leave earlier pointers dangling.
  st->bins.clear();
  for (const std::u16string& n : st->binNames) st->bins.push_back(n.c_str());
  item.entries = st->bins.data();
  item.entryCount = static_cast<int32_t>(st->bins.size());
  const int32_t bin = g_current.paperBin;
  // A bin this printer does not list shows as the default entry, while g_current keeps its number
  // until another bin is picked.
  Mark(item, bin == 255 || bin >= item.entryCount ? 0 : bin);
}

void FillPrinters(CALDIALOGSTATE* st) {
  GXGENDIALOGSTR& item = st->items[PRN_CAL_PRINTERS];
  const int32_t current = prnFillPrinterList(HWND(), &st->printers);
  // The entries belong to st->printers, so that list must stay unchanged and alive while the
  // dialog shows them.
  item.entries = st->printers.entries.empty() ? nullptr : st->printers.entries.data();
  item.entryCount = st->printers.count;
  item.value = current;
  item.flags &= ~GXDLG_CHANGED;
}

void PrintSheet(CALDIALOGSTATE* st) {
  // Lets the sheet show the values now in the dialog; nothing is written to the settings by this.
  TakeValues(st);
  LAYOUTSETSTR* set = st->set;
  if (!set || st->layout < 0 || st->layout >= set->layoutCount || !set->layouts[st->layout].blockDefs) return;
  PRNCALSHEETSTR s{};
  s.sheet = &set->layouts[st->layout].sheet[0];
  s.items = &set->layouts[st->layout].blockDefs[0].geometry[0];
  // The geometry is a member of each block definition, so the next part lies one whole BLOCKDEFSTR
  // further on.
  s.itemStride = static_cast<int32_t>(sizeof(BLOCKDEFSTR));
  s.marks = 1;
  std::u16string title = AppString(1309, u"%s Calibration Sheet");
  // Plain replacement of the first "%s" by string 900, so any other percent sign in the title
  // stays as text.
  const size_t at = title.find(u"%s");
  if (at != std::u16string::npos) title.replace(at, 2, AppString(900, u""));
  const size_t n = std::min<size_t>(title.size(), 256);
  std::copy_n(title.c_str(), n, s.title);
  if (!prnPrintCalibrationSheet(&s)) kvos::Trace("print: the calibration sheet could not be printed");
}

// lParam differs by message: a notification record for drawing and item changes, the dialog state
// itself for commands.
LRESULT CalibrateProc(HWND, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DRAWITEM) {
    // The pictures beside the values (controls 23 to 25: 1203 to 1205).
    const auto* n = reinterpret_cast<const GXDLGNOTIFYSTR*>(lParam);
    if (!n || n->control < PRN_CAL_PICTURE_CONTROL ||
        n->control >= PRN_CAL_PICTURE_CONTROL + int32_t{PRN_CAL_PICTURE_COUNT})
      return 0;
    const uint32_t id = PRN_CAL_PICTURE_FIRST + static_cast<uint32_t>(n->control - PRN_CAL_PICTURE_CONTROL);
    HSIZEDICON icon = gxLoadSizedIcon(gxGetAppRes(), id, PRN_CAL_PICTURE_SIZE, PRN_CAL_PICTURE_SIZE);
    prnDrawOutputIcon(n->dc, &n->rect, reinterpret_cast<intptr_t>(icon), nullptr, 0);
    return 1;
  }
  if (message == GXDLG_ITEMCHANGED) {
    const auto* n = reinterpret_cast<const GXDLGNOTIFYSTR*>(lParam);
    auto* st = n ? reinterpret_cast<CALDIALOGSTATE*>(n->state) : nullptr;
    if (!st) return 0;
    if (n->item == PRN_CAL_PRINTERS) {
      // Another printer: its calibration for the block's paper.
      const int64_t i = st->items[PRN_CAL_PRINTERS].value;
      if (i < 0 || i >= st->printers.count) return 0;
      // The printer becomes current at once, and text is measured on it.
      const char16_t* chosen = st->printers.names.data() + st->printers.starts[static_cast<size_t>(i)];
      gxSetCurrentPrinter(chosen);
      prnResetInfoContext(chosen);
      // Has to follow gxSetCurrentPrinter, because the calibration is looked up by the current
      // printer's name. The stored entry replaces g_current, and with it any edits not yet saved.
      prnLoadBlockCalibration(st->set, st->layout, st->block);
      ShowValues(st);
      FillBins(st);
      return 1;
    }
    if (n->item == PRN_CAL_BINS) {
      const int64_t bin = st->items[PRN_CAL_BINS].value;
      // Entry 0 means the default bin, stored as 255. Numbers above 254 do not fit beside that
      // mark and become the default as well.
      g_current.paperBin = static_cast<uint8_t>(bin <= 0 || bin > 254 ? 255 : bin);
      return 1;
    }
    return 0;
  }
  if (message != WM_COMMAND) return 0;
  auto* st = reinterpret_cast<CALDIALOGSTATE*>(lParam);
  if (!st) return 0;
  switch (static_cast<int32_t>(wParam & 0xFFFF)) {
    case PRN_CAL_SETUP_BUTTON: {
      const int64_t i = st->items[PRN_CAL_PRINTERS].value;
      // Without a valid selection the setup is called with a null name.
      const char16_t* name = i >= 0 && i < st->printers.count
                                 ? st->printers.names.data() + st->printers.starts[static_cast<size_t>(i)]
                                 : nullptr;
      gxDoPrinterSetup(HWND(), name);
      // Setup can leave things changed, so calibration, values and bins are loaded again in the
      // same order as after a change of printer.
      prnLoadBlockCalibration(st->set, st->layout, st->block);
      ShowValues(st);
      FillBins(st);
      return 1;
    }
    case PRN_CAL_PRINT_BUTTON:
      PrintSheet(st);
      return 1;
    default:
      return 0;
  }
}

}  // namespace

int32_t prnCalibrateDialog(HWND owner, LAYOUTSETSTR* set, int32_t layout, int32_t block) {
  int32_t count = 0;
  GXGENDIALOGSTR* items = gxLoadDialogData(gxGetAppRes(), PRN_CALIBRATE_DIALOG, &count);
  if (!items || count < PRN_CAL_ITEMS) {
    kvos::Trace("print: the Calibrate Printer dialog cannot be loaded");
    gxFreeDialogData(items, count);
    return 0;
  }
  // Raised only after the dialog data has loaded, so the early return above needs no matching
  // decrease; the one near the end balances it.
  prnSetOpenPrinterDialogs(prnOpenPrinterDialogs() + 1);
  char16_t before[GX_PRINTER_NAME_UNITS + 1] = {0};
  // Taken before the dialog can switch printers, so that Cancel has something to return to.
  // Whether the default printer was in use is kept apart from the name, because it is restored
  // with a null name.
  const BOOL usingDefault = gxIsUsingDefaultPrinter(before, GX_PRINTER_NAME_UNITS + 1);
  CALDIALOGSTATE st;
  st.items = items;
  st.set = set;
  st.layout = layout;
  st.block = block;
  // Comes before the values and bins are filled in, since both are read from g_current.
  prnLoadBlockCalibration(set, layout, block);
  FillPrinters(&st);
  ShowValues(&st);
  FillBins(&st);
  {
    // The dialog's output reads as a printer: the link to the paper-feed
    // tips and printing's help topic.
    auto output = std::make_unique<PRINTSETSTR>();
    *output = PRINTSETSTR{};
    output->outputKind = PRN_OUT_PLAIN_PAPER;
    GXGENDIALOGSTR& tips = items[PRN_CAL_FEED_TIPS];
    if (count > PRN_CAL_FEED_TIPS && tips.text && tips.textSize > 0) {
      prnFeedTipsText(output.get(), tips.text, tips.textSize);
      tips.flags |= GXDLG_CHANGED;
    }
    prnApplyOutputHelpTopic(output.get());
  }
  const int32_t ok = gxGenDialogBox(gxGetAppRes(), PRN_CALIBRATE_DIALOG, owner, CalibrateProc, items, count,
                                    reinterpret_cast<intptr_t>(&st));
  int32_t saved = 0;
  if (ok) {
    // The edited values must be in g_current before they are stored, as prnStoreCalibration writes
    // from there.
    TakeValues(&st);
    saved = prnStoreCalibration();
  } else {
    // Cancel gives the printer chosen before back, and text is measured
    // on it again when another was picked meanwhile.
    char16_t now[GX_PRINTER_NAME_UNITS + 1] = {0};
    const BOOL nowDefault = gxIsUsingDefaultPrinter(now, GX_PRINTER_NAME_UNITS + 1);
    // The same name can be current as the default or by choice, so both the flag and the name are
    // compared.
    const bool changed = (nowDefault != 0) != (usingDefault != 0) || std::u16string(now) != std::u16string(before);
    gxSetCurrentPrinter(usingDefault ? nullptr : before);
    if (changed) prnResetInfoContext(usingDefault ? nullptr : before);
  }
  // These entries point into `st`, not into the dialog data, so they are detached before that data
  // is freed.
  items[PRN_CAL_PRINTERS].entries = nullptr;
  items[PRN_CAL_PRINTERS].entryCount = 0;
  items[PRN_CAL_BINS].entries = nullptr;
  items[PRN_CAL_BINS].entryCount = 0;
  gxFreeDialogData(items, count);
  prnSetOpenPrinterDialogs(prnOpenPrinterDialogs() - 1);
  // OK still yields 0 if nothing could be stored, which happens when no calibration is current.
  return ok && saved ? 1 : 0;
}
