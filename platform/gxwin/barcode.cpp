// Barcodes: the text is checked against the symbology's rules here (so that
// every refusal carries its code), encoded by libzint into bars, and the
// bars are laid into the caller's rectangle (gxFillBars).
#include "gxwin/barcode.h"
#include "gxwin/gdiclip.h"

#include <zint.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "kvos/utf.h"

namespace {

thread_local uint32_t lastError = 0;

constexpr float kBarHeight = 50.0f;  // a full bar in the encoder's units
constexpr int32_t kDefaultBar = 130;  // 13 mil
constexpr int32_t kPostnetBar = 227;  // half the pitch of 22 bars an inch
constexpr int32_t kPostnetHeight = 1250;  // 1/8 inch, 1/10,000 inch

bool Fail(uint32_t code) {
  lastError = GX_BC_ERROR_BIT | code;
  return false;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool AllDigits(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), IsDigit);
}

int32_t Check10(const std::string& digits) {  // the UPC and EAN check digit
  int32_t sum = 0;
  const size_t n = digits.size();
  for (size_t i = 0; i < n; ++i) sum += (digits[n - 1 - i] - '0') * (i % 2 == 0 ? 3 : 1);
  return (10 - sum % 10) % 10;
}

// The zero-suppressed form (six digits) of an 11-digit UPC-A number of
// number system 0, or empty when it has none.
std::string UpcEFromUpcA(const std::string& a) {
  const std::string m = a.substr(1, 5), p = a.substr(6, 5);
  if ((m.substr(2) == "000" || m.substr(2) == "100" || m.substr(2) == "200") && p.substr(0, 2) == "00")
    return m.substr(0, 2) + p.substr(2) + m[2];
  if (m.substr(3) == "00" && p.substr(0, 3) == "000") return m.substr(0, 3) + p.substr(3) + "3";
  if (m[4] == '0' && p.substr(0, 4) == "0000") return m.substr(0, 4) + p[4] + "4";
  if (p.substr(0, 4) == "0000" && p[4] >= '5') return m + p[4];
  return std::string();
}

// The ten digits behind the number system of the UPC-A form of six UPC-E
// digits.
std::string UpcAFromUpcE(const std::string& d) {
  switch (d[5]) {
    case '0': case '1': case '2': return d.substr(0, 2) + d[5] + "0000" + d.substr(2, 3);
    case '3': return d.substr(0, 3) + "00000" + d.substr(3, 2);
    case '4': return d.substr(0, 4) + "00000" + d[4];
    default: return d.substr(0, 5) + "0000" + d[5];
  }
}

struct Symbol {
  int32_t symbology = 0;
  std::string data;  // UTF-8
  int32_t option2 = 0;
};

// The encoder's input for the record, or false with the error set.
bool Prepare(const GXBARCODE& c, Symbol* s) {
  if (!c.text || !c.text[0]) return Fail(GX_BCE_OTHER);
  std::u16string wide(c.text);
  std::string t;
  for (char16_t ch : wide) {
    // ASCII only, Code 128 too: its letters past ASCII ride on a shift
    // that scanners commonly drop, so that "\u00e9" would read as "i".
    if (ch >= 0x80) return Fail(GX_BCE_INVALID);
    t += static_cast<char>(ch);
  }
  // UPC and EAN: the add-on digits at the end.
  std::string addon;
  const bool upcEan = c.type == GX_BC_UPCA || c.type == GX_BC_UPCE || c.type == GX_BC_EAN13 || c.type == GX_BC_EAN8;
  if (upcEan) {
    if (!AllDigits(t)) return Fail(GX_BCE_INVALID);
    if ((c.paramC == 2 || c.paramC == 5) && t.size() > static_cast<size_t>(c.paramC)) {
      addon = t.substr(t.size() - c.paramC);
      t.resize(t.size() - c.paramC);
    }
    if (c.paramD) s->option2 = std::clamp(c.paramD, 7, 12);
  }
  auto withCheck = [&](std::string digits, size_t full) -> bool {
    // digits: full - 1 digits (the check is added) or full (verified).
    // Fewer digits are no number of the symbology: padded with zeros they
    // would encode a number nobody typed.
    if (digits.size() > full) return Fail(GX_BCE_TOO_LONG);
    if (digits.size() < full - 1) return Fail(GX_BCE_LENGTH);
    if (digits.size() == full) {
      if (Check10(digits.substr(0, full - 1)) != digits.back() - '0') return Fail(GX_BCE_CHECK);
      digits.pop_back();
    }
    s->data = digits;
    return true;
  };
  switch (c.type) {
    case GX_BC_UPCA:
      s->symbology = BARCODE_UPCA;
      if (!withCheck(t, 12)) return false;
      break;
    case GX_BC_EAN13:
      s->symbology = BARCODE_EANX;
      if (!withCheck(t, 13)) return false;
      break;
    case GX_BC_EAN8:
      s->symbology = BARCODE_EANX;
      if (!withCheck(t, 8)) return false;
      break;
    case GX_BC_UPCE: {
      s->symbology = BARCODE_UPCE;
      std::string e;
      if (t.size() > 12) return Fail(GX_BCE_TOO_LONG);
      if (t.size() >= 11) {
        if (t[0] != '0') return Fail(GX_BCE_UPCE_SYSTEM);
        if (t.size() == 12 && Check10(t.substr(0, 11)) != t[11] - '0') return Fail(GX_BCE_CHECK);
        e = UpcEFromUpcA(t.substr(0, 11));
        if (e.empty()) return Fail(GX_BCE_UPCE_CONVERT);
      } else if (t.size() >= 9) {
        return Fail(GX_BCE_UPCE_CONVERT);
      } else if (t.size() >= 7) {
        if (t[0] != '0') return Fail(GX_BCE_UPCE_SYSTEM);
        e = t.substr(1, 6);
        if (t.size() == 8 && Check10("0" + UpcAFromUpcE(e)) != t[7] - '0') return Fail(GX_BCE_CHECK);
      } else {
        e = std::string(6 - t.size(), '0') + t;
      }
      s->data = e;
      break;
    }
    case GX_BC_CODE39: {
      const bool full = c.flags & GX_BCF_FULLASCII;
      s->symbology = full ? BARCODE_EXCODE39 : BARCODE_CODE39;
      for (char ch : t) {
        const bool plain = IsDigit(ch) || (ch >= 'A' && ch <= 'Z') || std::strchr(" -.$/+%", ch);
        if (!plain && !full) return Fail(GX_BCE_INVALID);
      }
      if (t.size() > (full ? 42u : 80u)) return Fail(GX_BCE_TOO_LONG);
      s->option2 = (c.flags & GX_BCF_CHECK) ? 1 : 0;
      s->data = t;
      break;
    }
    case GX_BC_I2OF5:
      s->symbology = BARCODE_C25INTER;
      if (!AllDigits(t)) return Fail(GX_BCE_INVALID);
      if (t.size() > 80) return Fail(GX_BCE_TOO_LONG);
      s->option2 = std::clamp(c.paramB, 0, 2);
      s->data = t;
      break;
    case GX_BC_CODE128: {
      s->symbology = c.paramE == 1 ? BARCODE_GS1_128 : c.paramE == 2 ? BARCODE_CODE128B : BARCODE_CODE128;
      if (wide.size() > 80) return Fail(GX_BCE_TOO_LONG);
      s->data = kvos::ToUtf8(wide);
      break;
    }
    case GX_BC_POSTNET: {
      s->symbology = BARCODE_POSTNET;
      std::string d;
      for (char ch : t) {
        if (ch == '-' || ch == ' ') continue;
        if (!IsDigit(ch)) return Fail(GX_BCE_INVALID);
        d += ch;
      }
      if (d.size() > 11) return Fail(GX_BCE_TOO_LONG);
      if (d.size() != 5 && d.size() != 9 && d.size() != 11) return Fail(GX_BCE_LENGTH);
      s->data = d;
      break;
    }
    case GX_BC_CODABAR: {
      s->symbology = BARCODE_CODABAR;
      std::string d = t;
      for (char& ch : d)
        if (ch >= 'a' && ch <= 'd') ch = static_cast<char>(ch - 'a' + 'A');
      auto startStop = [](char ch) { return ch >= 'A' && ch <= 'D'; };
      if (d.empty() || !startStop(d.front()) || !startStop(d.back()) || d.size() < 2) d = "A" + d + "A";
      for (size_t i = 1; i + 1 < d.size(); ++i)
        if (!IsDigit(d[i]) && !std::strchr("-$:/.+", d[i])) return Fail(GX_BCE_INVALID);
      if (d.size() > 60) return Fail(GX_BCE_TOO_LONG);
      s->option2 = (c.flags & GX_BCF_CHECK) ? 1 : 0;
      s->data = d;
      break;
    }
    case GX_BC_CODE93:
      s->symbology = BARCODE_CODE93;
      if (t.size() > 80) return Fail(GX_BCE_TOO_LONG);
      s->data = t;
      break;
    default:
      return Fail(GX_BCE_OTHER);
  }
  if (!addon.empty()) s->data += "+" + addon;
  return true;
}

struct Text {
  float x;     // bar units
  int32_t align;  // 0 centre, 1 left, 2 right
  bool small;
  std::u16string text;
};

struct Encoded {
  std::vector<GXBARCODEBAR> bars;
  std::vector<Text> texts;
  float width = 0;   // bar units, quiet zones included
  float top = 0;     // the top of the full bars
  float height = kBarHeight;  // full bars, bearer bars included
};

struct SymbolFree {
  void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};

bool Encode(const GXBARCODE& c, bool withText, Encoded* out) {
  Symbol in;
  if (!Prepare(c, &in)) return false;
  std::unique_ptr<zint_symbol, SymbolFree> s(ZBarcode_Create());
  if (!s) return Fail(GX_BCE_OTHER);
  s->symbology = in.symbology;
  s->input_mode = UNICODE_MODE;
  s->option_2 = in.option2;
  s->show_hrt = withText ? 1 : 0;
  s->scale = 0.5f;  // vector units of one bar
  s->height = kBarHeight;
  s->whitespace_width = std::clamp(c.paramA, 0, 100);
  s->output_options = (c.flags & GX_BCF_NOQUIET) ? BARCODE_NO_QUIET_ZONES : BARCODE_QUIET_ZONES;
  if (c.flags & GX_BCF_BEARERS) {
    s->output_options |= BARCODE_BIND;
    s->border_width = 2;
  }
  const int err = ZBarcode_Encode_and_Buffer_Vector(s.get(), reinterpret_cast<const unsigned char*>(in.data.data()),
                                                   static_cast<int>(in.data.size()), 0);
  if (err >= ZINT_ERROR) {
    if (err == ZINT_ERROR_TOO_LONG) return Fail(GX_BCE_TOO_LONG);
    if (err == ZINT_ERROR_INVALID_DATA) return Fail(GX_BCE_INVALID);
    if (err == ZINT_ERROR_INVALID_CHECK) return Fail(GX_BCE_CHECK);
    return Fail(GX_BCE_OTHER);
  }
  const zint_vector* v = s->vector;
  if (!v) return Fail(GX_BCE_OTHER);
  out->width = v->width;
  float top = 1e9f;
  for (const zint_vector_rect* r = v->rectangles; r; r = r->next) {
    out->bars.push_back(GXBARCODEBAR{r->x, r->y, r->width, r->height});
    top = std::min(top, r->y);
  }
  if (out->bars.empty()) return Fail(GX_BCE_OTHER);
  out->top = top;
  out->height = kBarHeight + ((c.flags & GX_BCF_BEARERS) ? 4.0f : 0.0f);
  if (in.symbology == BARCODE_POSTNET) {
    float bottom = 0;
    for (const auto& b : out->bars) bottom = std::max(bottom, b.y + b.height);
    out->height = bottom - top;
  }
  if (withText) {
    float largest = 0;
    for (const zint_vector_string* t = v->strings; t; t = t->next) largest = std::max(largest, t->fsize);
    for (const zint_vector_string* t = v->strings; t; t = t->next) {
      std::string utf8(reinterpret_cast<const char*>(t->text));
      out->texts.push_back(Text{t->x, t->halign, t->fsize < largest, kvos::ToUtf16(utf8)});
    }
  }
  return true;
}

// Rounded and kept well inside 32 bits, so that sums of coordinates
// cannot overflow whatever a stored record asks for.
int32_t Round(double v) { return static_cast<int32_t>(std::lround(std::clamp(v, -1e9, 1e9))); }

// A coordinate of the caller's rectangle moved by an offset, held inside
// 32 bits however close to their ends the rectangle lies.
int32_t At(int32_t base, int64_t offset) {
  return static_cast<int32_t>(std::clamp<int64_t>(int64_t{base} + offset, INT32_MIN, INT32_MAX));
}

}  // namespace

uint32_t gxBarCodeLastError() { return lastError; }

int32_t gxBarCodeBars(const GXBARCODE* code, GXBARCODEBAR* bars, int32_t max, float* width, char16_t* text,
                      int32_t textSize) {
  if (!code) {
    Fail(GX_BCE_OTHER);
    return -1;
  }
  Encoded e;
  if (!Encode(*code, true, &e)) return -1;
  int32_t n = 0;
  for (const auto& b : e.bars) {
    if (n >= max || !bars) break;
    bars[n++] = GXBARCODEBAR{b.x, b.y - e.top, b.width, b.height};
  }
  if (width) *width = e.width;
  if (text && textSize > 0) {
    std::u16string all;
    for (const auto& t : e.texts) all += t.text;
    const size_t n16 = std::min(all.size(), static_cast<size_t>(textSize - 1));
    std::copy_n(all.begin(), n16, text);
    text[n16] = 0;
  }
  return n;
}

BOOL gxPaintBarCode(HDC dc, HDC referenceDc, GXBARCODE* code, RECT* rect) {
  if (!code || !rect) return Fail(GX_BCE_OTHER);
  GXBARCODE& c = *code;
  const bool withText = c.textFont != nullptr && c.type != GX_BC_POSTNET;
  Encoded e;
  if (!Encode(c, withText, &e)) return FALSE;
  const double upi = c.unitsPerInch > 0 ? std::min(c.unitsPerInch, 100000) : 1200;
  HDC measure = dc ? dc : referenceDc;

  // The text band: the text font's height, for UPC and EAN at least G.
  int32_t band = 0;
  if (withText && !e.texts.empty()) {
    SIZE extent{0, 0};
    if (measure) {
      HFONT old = gxSelectFont(measure, c.textFont);
      gxGetTextExtent(measure, u"0", 1, &extent);
      gxSelectFont(measure, old);
    }
    band = extent.cy;
    const bool upcEan = c.type == GX_BC_UPCA || c.type == GX_BC_UPCE || c.type == GX_BC_EAN13 || c.type == GX_BC_EAN8;
    if (upcEan) band = std::max(band, std::clamp(c.paramG, 0, 32767));
  }

  const bool postnet = c.type == GX_BC_POSTNET;
  const bool autoSize = c.flags & GX_BCF_AUTOSIZE;
  const int64_t wide = int64_t{rect->right} - rect->left, high = int64_t{rect->bottom} - rect->top;
  if (wide > 1000000000 || high > 1000000000 || wide < -1000000000 || high < -1000000000) return Fail(GX_BCE_OTHER);
  const int32_t rw = static_cast<int32_t>(wide), rh = static_cast<int32_t>(high);
  double bar;  // the narrowest bar in the rectangle's units
  if (autoSize) {
    if (c.barWidth <= 0) c.barWidth = postnet ? kPostnetBar : kDefaultBar;
    c.barWidth = std::min(c.barWidth, 32767);
    bar = c.barWidth * upi / 10000.0;
    int32_t height = rh;
    if (postnet)
      height = Round(kPostnetHeight * upi / 10000.0);
    else if (height <= 0)
      height = Round(upi / 2) + band;
    if (!dc) {
      rect->right = At(rect->left, std::max(1, Round(e.width * bar)));
      rect->bottom = At(rect->top, height);
      return TRUE;
    }
  } else {
    if (rw <= 0) return Fail(GX_BCE_OTHER);
    bar = rw / e.width;
    c.barWidth = std::max(1, static_cast<int32_t>(std::min(rw * 10000.0 / (upi * e.width), 2e9)));
    if (!dc) return TRUE;
  }

  // Drawing. The bars take the rectangle's height less the text band
  // (a POSTNET symbol its own height when it follows its bars).
  const bool above = c.flags & GX_BCF_TEXTABOVE;
  const int32_t barsTop = At(rect->top, above ? band : 0);
  int32_t barsHeight = rh - band;
  if (postnet && autoSize) barsHeight = std::min(rh, Round(kPostnetHeight * upi / 10000.0));
  if (barsHeight <= 0) return TRUE;  // nothing of the bars fits
  const double scaleY = barsHeight / static_cast<double>(e.height);
  const int32_t saved = gxSaveDC(dc);
  gxIntersectClipRect(dc, rect->left, rect->top, rect->right, rect->bottom);
  HBRUSH brush = gxCreateSolidBrush(c.barColour);
  // The painter fills whole pixels on images; on a printed page (PDF) the
  // bars go out as strokes grouped by width.
  std::vector<RECT> rects;
  rects.reserve(e.bars.size());
  for (const auto& b : e.bars) {
    RECT r{At(rect->left, Round(b.x * bar)), At(barsTop, Round((b.y - e.top) * scaleY)),
           At(rect->left, Round((b.x + b.width) * bar)), At(barsTop, Round((b.y - e.top + b.height) * scaleY))};
    if (!above) r.bottom = std::min<int32_t>(r.bottom, rect->bottom);
    if (r.right <= r.left || r.bottom <= r.top) continue;
    rects.push_back(r);
  }
  if (!rects.empty()) gxFillBars(dc, rects.data(), static_cast<int32_t>(rects.size()), brush);
  gxDeleteBrush(brush);
  if (withText) {
    gxSetTextColor(dc, c.textColour);
    gxSetTextAlign(dc, 0);
    const int32_t y = above ? rect->top : At(rect->bottom, -int64_t{band});
    for (const auto& t : e.texts) {
      HFONT font = t.small && c.smallFont ? c.smallFont : c.textFont;
      gxSelectFont(dc, font);
      SIZE size{0, 0};
      gxGetTextExtent(dc, t.text.c_str(), static_cast<int32_t>(t.text.size()), &size);
      int64_t shift = Round(t.x * bar);
      if (t.align == 0) shift -= size.cx / 2;
      if (t.align == 2) shift -= size.cx;
      const int32_t x = At(rect->left, shift);
      gxExtTextOut(dc, x, y, 0, nullptr, t.text.c_str(), static_cast<int32_t>(t.text.size()), nullptr);
    }
  }
  gxRestoreDC(dc, saved);
  return TRUE;
}
