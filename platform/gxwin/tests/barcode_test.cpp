// The barcode painter: what each symbology refuses and with which code,
// check digits added or verified, the size it measures, and bars that land
// on whole pixels. POSTNET (which no scanner of the test machine reads) is
// decoded from its bar heights by the table of the postal standard.
#include "gxwin/barcode.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "gxwin/gdi.h"

namespace {

GXBARCODE Record(int32_t type, const char16_t* text, uint32_t flags = 0) {
  GXBARCODE r{};
  r.type = type;
  r.text = text;
  r.flags = flags;
  r.unitsPerInch = 1200;
  r.word = 1;
  return r;
}

uint32_t Code() { return gxBarCodeLastError() & ~GX_BC_ERROR_BIT; }

std::u16string HumanText(const GXBARCODE& r) {
  char16_t text[128] = {};
  float width = 0;
  if (gxBarCodeBars(&r, nullptr, 0, &width, text, 128) < 0) return u"(failed)";
  return text;
}

TEST(BarCode, RefusalsCarryTheirCodes) {
  struct Case {
    const char* name;
    int32_t type;
    const char16_t* text;
    uint32_t flags;
    int32_t code;  // -1: encodes
  } cases[] = {
      {"UPC-A 11 digits", GX_BC_UPCA, u"01234567890", 0, -1},
      {"UPC-A 12 digits, right check", GX_BC_UPCA, u"012345678905", 0, -1},
      {"UPC-A wrong check", GX_BC_UPCA, u"012345678904", 0, GX_BCE_CHECK},
      {"UPC-A letter", GX_BC_UPCA, u"01234A678905", 0, GX_BCE_INVALID},
      {"UPC-A 13 digits", GX_BC_UPCA, u"0123456789052", 0, GX_BCE_TOO_LONG},
      {"UPC-A 8 digits", GX_BC_UPCA, u"12345670", 0, GX_BCE_LENGTH},
      {"UPC-A 10 digits", GX_BC_UPCA, u"1234567890", 0, GX_BCE_LENGTH},
      {"UPC-E six digits", GX_BC_UPCE, u"123456", 0, -1},
      {"UPC-E system 1", GX_BC_UPCE, u"1234567", 0, GX_BCE_UPCE_SYSTEM},
      {"UPC-E from UPC-A", GX_BC_UPCE, u"01200000067", 0, -1},
      {"UPC-E from UPC-A system 1", GX_BC_UPCE, u"11200000067", 0, GX_BCE_UPCE_SYSTEM},
      {"UPC-E from UPC-A, no short form", GX_BC_UPCE, u"01234567890", 0, GX_BCE_UPCE_CONVERT},
      {"UPC-E nine digits", GX_BC_UPCE, u"012345678", 0, GX_BCE_UPCE_CONVERT},
      {"UPC-E wrong check", GX_BC_UPCE, u"01200675", 0, GX_BCE_CHECK},
      {"UPC-E too long", GX_BC_UPCE, u"0123456789012", 0, GX_BCE_TOO_LONG},
      {"Code 39", GX_BC_CODE39, u"CODE 39-$/+%.", 0, -1},
      {"Code 39 lower case", GX_BC_CODE39, u"code", 0, GX_BCE_INVALID},
      {"Code 39 full ASCII", GX_BC_CODE39, u"code", GX_BCF_FULLASCII, -1},
      {"Code 39 too long", GX_BC_CODE39, u"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA", 0,
       GX_BCE_TOO_LONG},
      {"2 of 5", GX_BC_I2OF5, u"1234567890", 0, -1},
      {"2 of 5 letter", GX_BC_I2OF5, u"12A4", 0, GX_BCE_INVALID},
      {"Code 128 ASCII", GX_BC_CODE128, u"Koln 50667~", 0, -1},
      // Letters past ASCII would scan as other letters (the shift that
      // carries them is dropped by common readers): refused.
      {"Code 128 Latin-1", GX_BC_CODE128, u"K\u00f6ln 50667", 0, GX_BCE_INVALID},
      {"Code 128 beyond Latin-1", GX_BC_CODE128, u"\u20ac", 0, GX_BCE_INVALID},
      {"POSTNET ZIP+4", GX_BC_POSTNET, u"12345-6789", 0, -1},
      {"POSTNET six digits", GX_BC_POSTNET, u"123456", 0, GX_BCE_LENGTH},
      {"POSTNET twelve digits", GX_BC_POSTNET, u"123456789012", 0, GX_BCE_TOO_LONG},
      {"POSTNET letter", GX_BC_POSTNET, u"1234A", 0, GX_BCE_INVALID},
      {"Codabar", GX_BC_CODABAR, u"A40156B", 0, -1},
      {"Codabar start and stop added", GX_BC_CODABAR, u"40156", 0, -1},
      {"Codabar letter", GX_BC_CODABAR, u"A4X56B", 0, GX_BCE_INVALID},
      {"Code 93", GX_BC_CODE93, u"Code 93!", 0, -1},
      {"Code 93 beyond ASCII", GX_BC_CODE93, u"\u00e9", 0, GX_BCE_INVALID},
      {"EAN-13 12 digits", GX_BC_EAN13, u"590123412345", 0, -1},
      {"EAN-13 wrong check", GX_BC_EAN13, u"5901234123458", 0, GX_BCE_CHECK},
      {"EAN-13 11 digits", GX_BC_EAN13, u"59012341234", 0, GX_BCE_LENGTH},
      {"EAN-8", GX_BC_EAN8, u"9638507", 0, -1},
      {"EAN-8 nine digits", GX_BC_EAN8, u"963850745", 0, GX_BCE_TOO_LONG},
      {"EAN-8 six digits", GX_BC_EAN8, u"963850", 0, GX_BCE_LENGTH},
      {"type outside the list", 10, u"1", 0, GX_BCE_OTHER},
      {"no text", GX_BC_CODE128, u"", 0, GX_BCE_OTHER},
  };
  for (const Case& c : cases) {
    GXBARCODE r = Record(c.type, c.text, c.flags | GX_BCF_AUTOSIZE);
    RECT rect{0, 0, 0, 600};
    const BOOL ok = gxPaintBarCode(nullptr, nullptr, &r, &rect);
    if (c.code < 0) {
      EXPECT_TRUE(ok) << c.name << " code " << Code();
    } else {
      EXPECT_FALSE(ok) << c.name;
      EXPECT_EQ(gxBarCodeLastError() & GX_BC_ERROR_BIT, GX_BC_ERROR_BIT) << c.name;
      EXPECT_EQ(Code(), static_cast<uint32_t>(c.code)) << c.name;
    }
  }
}

// The printed text carries the check digit the symbology adds.
TEST(BarCode, CheckDigitsInTheText) {
  struct Case {
    int32_t type;
    const char16_t* text;
    uint32_t flags;
    const char16_t* printed;
  } cases[] = {
      {GX_BC_UPCA, u"01234567890", 0, u"012345678905"},
      {GX_BC_EAN13, u"590123412345", 0, u"5901234123457"},
      {GX_BC_EAN8, u"9638507", 0, u"96385074"},
      // Zero suppression (12000 00067 -> 120670), the check of the UPC-A form.
      {GX_BC_UPCE, u"01200000067", 0, u"01206706"},
      {GX_BC_UPCE, u"0120067", 0, u"01200676"},
      {GX_BC_UPCE, u"01200676", 0, u"01200676"},
      {GX_BC_CODE39, u"ABC", GX_BCF_CHECK, u"*ABCX*"},  // mod 43: 10+11+12 = 33, X
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HumanText(Record(c.type, c.text, c.flags)), std::u16string(c.printed))
        << static_cast<int>(c.type);
  }
}

// A model of the UPC/EAN check digit over random numbers: a number given
// with its right check encodes, with any other one it is refused.
TEST(BarCode, Ean13CheckAgainstModel) {
  const unsigned seed = std::random_device{}();
  std::printf("seed %u\n", seed);
  std::mt19937 rng(seed);
  for (int n = 0; n < 200; ++n) {
    std::u16string digits;
    int sum = 0;
    for (int i = 0; i < 12; ++i) {
      const int d = static_cast<int>(rng() % 10);
      digits += static_cast<char16_t>(u'0' + d);
      sum += d * (i % 2 ? 3 : 1);
    }
    const int check = (10 - sum % 10) % 10;
    const int other = (check + 1 + static_cast<int>(rng() % 9)) % 10;
    GXBARCODE good = Record(GX_BC_EAN13, (digits + static_cast<char16_t>(u'0' + check)).c_str());
    std::u16string goodText = digits + static_cast<char16_t>(u'0' + check);
    good.text = goodText.c_str();
    EXPECT_EQ(HumanText(good), goodText) << "seed " << seed;
    std::u16string badText = digits + static_cast<char16_t>(u'0' + other);
    GXBARCODE bad = Record(GX_BC_EAN13, badText.c_str());
    EXPECT_EQ(HumanText(bad), u"(failed)") << "seed " << seed;
    EXPECT_EQ(Code(), GX_BCE_CHECK);
  }
}

TEST(BarCode, MeasuresAndFits) {
  // Auto size: 13 mil bars; a UPC-A symbol is 95 bars and 9 on each side
  // for the quiet zones (and the outer digits).
  GXBARCODE r = Record(GX_BC_UPCA, u"01234567890", GX_BCF_AUTOSIZE);
  float width = 0;
  ASSERT_GE(gxBarCodeBars(&r, nullptr, 0, &width, nullptr, 0), 0);
  RECT rect{100, 200, 100, 200};
  ASSERT_TRUE(gxPaintBarCode(nullptr, nullptr, &r, &rect));
  EXPECT_EQ(rect.left, 100);
  EXPECT_EQ(rect.right - rect.left, static_cast<int32_t>(std::lround(width * 130 * 1200 / 10000.0)));
  EXPECT_EQ(rect.bottom - rect.top, 600) << "half an inch without text";
  // Without auto size the bar width that fills the rectangle comes back.
  r.flags = 0;
  rect = RECT{0, 0, 2400, 1200};
  ASSERT_TRUE(gxPaintBarCode(nullptr, nullptr, &r, &rect));
  EXPECT_EQ(r.barWidth, static_cast<int32_t>(2400 * 10000.0 / (1200 * width)));
  EXPECT_EQ(rect.right, 2400);
  // POSTNET follows its own height: an eighth of an inch.
  GXBARCODE p = Record(GX_BC_POSTNET, u"12345", GX_BCF_AUTOSIZE);
  rect = RECT{0, 0, 5000, 5000};
  ASSERT_TRUE(gxPaintBarCode(nullptr, nullptr, &p, &rect));
  EXPECT_EQ(rect.bottom, 150);
  EXPECT_EQ(p.barWidth, 227);
}

// POSTNET read back from the bars: each digit is five bars, two of them
// tall, weighted 7 4 2 1 0 (11 stands for 0); a check digit brings the sum
// to a multiple of ten; a tall frame bar at each end.
TEST(BarCode, PostnetDecodesByItsTable) {
  for (const char16_t* zip : {u"12345", u"123456789", u"98765432101"}) {
    GXBARCODE r = Record(GX_BC_POSTNET, zip);
    GXBARCODEBAR bars[200];
    float width = 0;
    const int32_t n = gxBarCodeBars(&r, bars, 200, &width, nullptr, 0);
    ASSERT_GT(n, 0);
    // Bars by x: tall when any piece of it reaches the top.
    std::vector<std::pair<float, bool>> columns;
    for (int32_t i = 0; i < n; ++i) {
      bool found = false;
      for (auto& c : columns)
        if (c.first == bars[i].x) {
          c.second = c.second || bars[i].y < 1.0f;
          found = true;
        }
      if (!found) columns.push_back({bars[i].x, bars[i].y < 1.0f});
    }
    std::sort(columns.begin(), columns.end());
    ASSERT_EQ((columns.size() - 2) % 5, 0u);
    EXPECT_TRUE(columns.front().second && columns.back().second);
    std::u16string digits;
    int sum = 0;
    const int weights[5] = {7, 4, 2, 1, 0};
    for (size_t i = 1; i + 1 < columns.size(); i += 5) {
      int value = 0, tall = 0;
      for (int k = 0; k < 5; ++k)
        if (columns[i + k].second) value += weights[k], ++tall;
      EXPECT_EQ(tall, 2);
      if (value == 11) value = 0;
      digits += static_cast<char16_t>(u'0' + value);
      sum += value;
    }
    EXPECT_EQ(sum % 10, 0);
    digits.pop_back();  // the check digit
    EXPECT_EQ(digits, std::u16string(zip));
  }
}

// Drawn on an image: every bar edge lies on a pixel edge (no grey), and a
// failure draws nothing.
TEST(BarCode, BarsAreCrispAndFailuresDrawNothing) {
  HDC dc = gxGetDIBDC(400, 200);
  ASSERT_NE(dc, nullptr);
  gxSetDCLogPixels(dc, 300, 300);
  GXBARCODE r = Record(GX_BC_CODE128, u"Crisp 128");
  RECT rect{120, 120, 1320, 600};
  ASSERT_TRUE(gxPaintBarCode(dc, dc, &r, &rect));
  int32_t dark = 0;
  for (int32_t y = 0; y < 200; ++y)
    for (int32_t x = 0; x < 400; ++x) {
      const COLORREF c = gxGetPixel(dc, x, y);
      EXPECT_TRUE(c == 0 || c == 0xFFFFFF) << x << "," << y << " " << std::hex << c;
      if (c == 0) ++dark;
      if (c != 0 && c != 0xFFFFFF) return;
    }
  EXPECT_GT(dark, 0);
  gxDeleteDC(dc);
  HDC blank = gxGetDIBDC(100, 100);
  GXBARCODE bad = Record(GX_BC_EAN8, u"ABC");
  RECT r2{0, 0, 1200, 1200};
  EXPECT_FALSE(gxPaintBarCode(blank, blank, &bad, &r2));
  for (int32_t y = 0; y < 100; ++y)
    for (int32_t x = 0; x < 100; ++x) ASSERT_EQ(gxGetPixel(blank, x, y), 0xFFFFFFu);
  gxDeleteDC(blank);
}

// Rectangles at either end of the 32-bit range: measuring and drawing keep
// every coordinate inside 32 bits (the undefined-behaviour check stops the
// run on an overflow) and a measured rectangle never turns inside out.
TEST(BarCode, RectanglesAtTheEndsOfTheRange) {
  HDC dc = gxGetDIBDC(64, 32);
  ASSERT_NE(dc, nullptr);
  gxSetDCLogPixels(dc, 300, 300);
  const RECT rects[] = {{INT32_MAX - 10, INT32_MAX - 10, INT32_MAX, INT32_MAX},
                        {INT32_MIN, INT32_MIN, INT32_MIN + 10, INT32_MIN + 10},
                        {INT32_MAX - 2400, 0, INT32_MAX, 1200}};
  for (uint32_t flags : {0u, uint32_t{GX_BCF_AUTOSIZE}, uint32_t{GX_BCF_AUTOSIZE | GX_BCF_TEXTABOVE}})
    for (const RECT& at : rects) {
      GXBARCODE r = Record(GX_BC_CODE128, u"Edge", flags);
      r.barWidth = 32767;
      RECT measured = at;
      ASSERT_TRUE(gxPaintBarCode(nullptr, dc, &r, &measured));
      EXPECT_GE(measured.right, measured.left);
      EXPECT_GE(measured.bottom, measured.top);
      RECT drawn = at;
      r = Record(GX_BC_CODE128, u"Edge", flags);
      gxPaintBarCode(dc, dc, &r, &drawn);
    }
  gxDeleteDC(dc);
}

}  // namespace
