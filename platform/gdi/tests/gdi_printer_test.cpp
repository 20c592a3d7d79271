// The printer family without a scheduler: the list of printers, the
// current printer, information contexts of printers, and jobs on the two
// file printers, checked with poppler's tools and by reading the files'
// bytes.
#include "gxwin/print.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "devmode_bytes.h"
#include "gxwin/gdiclip.h"
#include "kvtest.h"
#include "printer_tools.h"

#include <png.h>

namespace fs = std::filesystem;

namespace {

using kvtest::printer::FileNames;
using kvtest::printer::Opts;
using kvtest::printer::PdfInfo;
using kvtest::printer::Gray;

// A PNG file decoded with libpng to grey (the green channel).
Gray ReadPngGray(const std::string& path) {
  Gray g;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return g;
  image.format = PNG_FORMAT_GRAY;
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return g;
  g.width = static_cast<int>(image.width);
  g.height = static_cast<int>(image.height);
  g.pixels = std::move(pixels);
  return g;
}

std::vector<std::u16string> ListPrinters(BOOL withDefault) {
  std::vector<std::u16string> names;
  gxEnumPrintersSetup(withDefault, [](const char16_t* name, const char16_t*, LPARAM user) -> int32_t {
    reinterpret_cast<std::vector<std::u16string>*>(user)->push_back(name);
    return 0;
  }, reinterpret_cast<LPARAM>(&names));
  return names;
}

// Draws a black square of one inch whose top left corner is one inch from
// the page's, on every page.
void DrawInchSquare(HDC dc) {
  HBRUSH black = gxCreateSolidBrush(0);
  RECT r{1200, 1200, 2400, 2400};
  gxFillRect(dc, &r, black);
  gxDeleteBrush(black);
}

TEST(Printers, FilePrintersComeLastAndNeedNoScheduler) {
  // No scheduler answers in tests: only the file printers are there.
  EXPECT_EQ(ListPrinters(FALSE), (std::vector<std::u16string>{GX_PDF_PRINTER, GX_PNG_PRINTER}));
  EXPECT_EQ(ListPrinters(TRUE), (std::vector<std::u16string>{GX_PDF_PRINTER, GX_PNG_PRINTER}));  // no default
  // Printers named by URI are listed before them, sorted.
  setenv("KV_IPP_PRINTERS", "Zeta=ipp://127.0.0.1:1/ipp/print;Alpha=ipp://127.0.0.1:1/a;bad;file=file:///etc/passwd",
         1);
  EXPECT_EQ(ListPrinters(FALSE),
            (std::vector<std::u16string>{u"Alpha", u"Zeta", GX_PDF_PRINTER, GX_PNG_PRINTER}));
  unsetenv("KV_IPP_PRINTERS");
  EXPECT_TRUE(gxPrinterExists(GX_PDF_PRINTER));
  EXPECT_FALSE(gxPrinterExists(u"Nowhere"));
  EXPECT_FALSE(gxPrinterExists(u""));
  EXPECT_FALSE(gxPrinterExists(nullptr));
}

TEST(Printers, CurrentPrinterFallsBackToTheSystemDefault) {
  char16_t name[8];
  // No default printer without a scheduler: nothing is current.
  EXPECT_EQ(gxGetCurrentPrinter(name, 8), 0);
  EXPECT_EQ(gxGetDefaultPrinter(name, 8), 0);
  EXPECT_TRUE(gxIsUsingDefaultPrinter(name, 8));
  EXPECT_TRUE(gxSetCurrentPrinter(u"Office: Laser"));
  EXPECT_EQ(gxGetCurrentPrinter(name, 8), 7);  // cut to the buffer
  EXPECT_EQ(std::u16string(name), u"Office:");
  EXPECT_FALSE(gxIsUsingDefaultPrinter(nullptr, 0));
  for (const char16_t* back : {static_cast<const char16_t*>(nullptr), u"", u"Display"}) {
    gxSetCurrentPrinter(u"Office");
    EXPECT_TRUE(gxSetCurrentPrinter(back));
    EXPECT_EQ(gxGetCurrentPrinter(name, 8), 0);
    EXPECT_TRUE(gxIsUsingDefaultPrinter(nullptr, 0));
  }
}

TEST(Printers, InformationContextsOfPrinters) {
  HDC ic = gxCreateIC(GX_PDF_PRINTER);
  ASSERT_NE(ic, nullptr);
  EXPECT_EQ(gxGetDeviceCaps(ic, GX_LOGPIXELSY), 1200);
  EXPECT_EQ(gxGetDeviceCaps(ic, GX_HORZRES), 10200);  // letter, 8.5 in
  EXPECT_EQ(gxGetDeviceCaps(ic, GX_VERTRES), 13200);
  RECT m{1, 1, 1, 1};
  SIZE page{10200, 13200};
  EXPECT_TRUE(gxPrinterOffsetsEx(ic, TRUE, &page, &m));  // a file has no unprintable margins
  EXPECT_EQ(m.left + m.top + m.right + m.bottom, 0);
  gxDeleteDC(ic);
  EXPECT_EQ(gxCreateIC(u"Nowhere"), nullptr);
  // The device-less measuring context belongs to no printer.
  HDC plain = gxCreateIC(nullptr);
  ASSERT_NE(plain, nullptr);
  EXPECT_FALSE(gxPrinterOffsetsEx(plain, TRUE, &page, &m));
  gxDeleteDC(plain);
}

TEST(PrinterJobs, PdfPrinterWritesEveryPageAtItsSize) {
  const std::string dir = kvtest::NewTempDir("pdf");
  const std::string out = dir + "/labels.pdf";
  tagPRINTOPTS o = Opts(out, 3, 10200, 13200);  // letter
  HDC dc = gxOpenPrinter(GX_PDF_PRINTER, &o, nullptr);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(o.copies, 3);  // a file printer makes no copies itself
  EXPECT_EQ(o.unitsX, 1200);
  EXPECT_TRUE(gxIsPrinterDC(dc));
  EXPECT_EQ(gxGetDeviceCaps(dc, GX_LOGPIXELSX), 1200);
  EXPECT_EQ(gxSetCopyCount(dc, 3), 1);
  for (int page = 0; page < 2; ++page) {
    ASSERT_TRUE(gxStartPage(dc));
    EXPECT_FALSE(gxStartPage(dc));  // one page at a time
    DrawInchSquare(dc);
    ASSERT_TRUE(gxPrintPage(dc));
  }
  EXPECT_FALSE(fs::exists(out));  // nothing under the target name before the end
  ASSERT_TRUE(gxClosePrinter(dc));
  EXPECT_EQ(FileNames(dir), std::vector<std::string>{"labels.pdf"});
  const std::string info = PdfInfo(out);
  EXPECT_EQ(kvtest::printer::PdfField(info, "Pages"), "2") << info;
  EXPECT_EQ(kvtest::printer::PdfField(info, "Page size"), "612 x 792 pts (letter)") << info;
  EXPECT_EQ(kvtest::printer::Run("qpdf --check '" + out + "' >/dev/null 2>&1"), 0);
  // At 72 pixels per inch the square covers pixels 72 to 143 of page 2.
  const auto px = kvtest::printer::RenderPdfGray(out, 2, 72);
  ASSERT_EQ(px.width, 612);
  EXPECT_EQ(px.At(100, 100), 0);
  EXPECT_EQ(px.At(73, 73), 0);
  EXPECT_EQ(px.At(142, 142), 0);
  EXPECT_EQ(px.At(70, 100), 255);
  EXPECT_EQ(px.At(145, 100), 255);
  EXPECT_EQ(px.At(100, 145), 255);
}

// A label's pictures are drawn again on every label of a job. On a PDF
// page each picture is one image of the document however often it is
// placed (a picture decoded once, and a picture file drawn from its bytes
// each time), and a printed label's layer (mode 4) is no layer there; the
// pictures still land where they were placed.
TEST(PrinterJobs, PicturesPlacedOnEveryLabelAreEmbeddedOnce) {
  // A black picture of 8 x 8 pixels as PNG bytes.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = image.height = 8;
  image.format = PNG_FORMAT_GRAY;
  const std::vector<uint8_t> black(64, 0);
  png_alloc_size_t size = 0;
  ASSERT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, black.data(), 0, nullptr));
  std::vector<uint8_t> png(size);
  ASSERT_TRUE(png_image_write_to_memory(&image, png.data(), &size, 0, black.data(), 0, nullptr));
  GXIMAGE* decoded = gxDecodeImage(png.data(), static_cast<uint32_t>(size));
  ASSERT_NE(decoded, nullptr);

  const std::string dir = kvtest::NewTempDir("pdfpictures");
  const std::string out = dir + "/labels.pdf";
  tagPRINTOPTS o = Opts(out, 1, 10200, 13200);
  HDC dc = gxOpenPrinter(GX_PDF_PRINTER, &o, nullptr);
  ASSERT_NE(dc, nullptr);
  for (int page = 0; page < 3; ++page) {
    ASSERT_TRUE(gxStartPage(dc));
    for (int label = 0; label < 2; ++label) {
      // Each label in the layer a printed label asks for: none on a page.
      const RECT whole{0, label * 6000, 10200, label * 6000 + 6000};
      BOOL made = TRUE;
      EXPECT_EQ(gxBeginCosmeticDC(dc, &whole, 4, &made), dc);
      EXPECT_FALSE(made);
      // Half an inch and a third of an inch square, a different size each.
      const RECT a{1200, label * 6000 + 1200, 1800 + page * 60, label * 6000 + 1800};
      const RECT b{3600, label * 6000 + 1200, 4000, label * 6000 + 1600 + page * 40};
      EXPECT_TRUE(gxDrawDecodedImage(dc, decoded, &a, 0));
      EXPECT_TRUE(gxDrawImageFile(dc, png.data(), static_cast<uint32_t>(size), &b, 0));
      if (made) {
        GXCOSMETICDCEX end{};
        end.alpha = 255;
        gxEndCosmeticDCEx(dc, &end);
      }
    }
    ASSERT_TRUE(gxPrintPage(dc));
  }
  ASSERT_TRUE(gxClosePrinter(dc));
  gxFreeImage(decoded);
  // Other layers are still made on a page.
  {
    tagPRINTOPTS o2 = Opts(dir + "/layers.pdf", 1, 10200, 13200);
    HDC layered = gxOpenPrinter(GX_PDF_PRINTER, &o2, nullptr);
    ASSERT_NE(layered, nullptr);
    ASSERT_TRUE(gxStartPage(layered));
    const RECT r{0, 0, 1200, 1200};
    BOOL made = FALSE;
    gxBeginCosmeticDC(layered, &r, 3, &made);
    EXPECT_TRUE(made);
    GXCOSMETICDCEX end{};
    end.alpha = 128;
    gxEndCosmeticDCEx(layered, &end);
    ASSERT_TRUE(gxPrintPage(layered));
    ASSERT_TRUE(gxClosePrinter(layered));
  }

  const std::string bytes = kvtest::ReadFile(out);
  size_t images = 0;
  for (size_t at = bytes.find("/Subtype /Image"); at != std::string::npos; at = bytes.find("/Subtype /Image", at + 1))
    ++images;
  EXPECT_EQ(images, 2u) << "one image per picture, not one per placement";
  // No errors. (A picture placed twice on one page is named twice in the
  // page's resources by the PDF surface, which qpdf reports as a warning.)
  const int check = kvtest::printer::Run("qpdf --check '" + out + "' >/dev/null 2>&1");
  EXPECT_TRUE(check == 0 || check == 3) << check;
  // At 72 pixels per inch, page 3: the pictures cover their squares, and
  // the page is white beside them.
  const auto px = kvtest::printer::RenderPdfGray(out, 3, 72);
  ASSERT_EQ(px.width, 612);
  EXPECT_EQ(px.At(80, 80), 0);             // first label, decoded picture
  EXPECT_EQ(px.At(225, 80), 0);            // first label, picture file
  EXPECT_EQ(px.At(80, 80 + 360), 0);       // second label
  EXPECT_EQ(px.At(225, 80 + 360), 0);
  EXPECT_EQ(px.At(120, 80), 255);          // between the two
  EXPECT_EQ(px.At(80, 130), 255);          // below the first
}

// A label with a curved outline on a PDF page: however much is drawn in
// it, the page holds the outline once. (cairo's PDF surface writes a clip
// that is not made of rectangles out again, whole, with every operation
// under it.) For each way of setting such a clip, two labels of 36
// squares each: one clip path that is not a lone rectangle per label, and
// the squares show inside the outline only.
TEST(PrinterJobs, ALabelsCurvedOutlineIsWrittenOnceHoweverMuchIsDrawnInIt) {
  enum How { kPathCircle, kPathPolygon, kSavedEllipse, kSavedPolygon, kSavedHole };
  struct Case {
    const char* name;
    How how;
    int centre, corner;  // grey at the label's centre and near its corner
  };
  const Case cases[] = {
      {"clip path: circle", kPathCircle, 0, 255},
      {"clip path: octagon", kPathPolygon, 0, 255},
      {"saved level: ellipse", kSavedEllipse, 0, 255},
      {"saved level: octagon", kSavedPolygon, 0, 255},
      {"saved level: a round hole taken out", kSavedHole, 255, 0},
  };
  HBRUSH black = gxCreateSolidBrush(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string out = kvtest::NewTempDir("outline") + "/labels.pdf";
    tagPRINTOPTS o = Opts(out, 1, 10200, 13200);
    HDC dc = gxOpenPrinter(GX_PDF_PRINTER, &o, nullptr);
    ASSERT_NE(dc, nullptr);
    ASSERT_TRUE(gxStartPage(dc));
    for (int label = 0; label < 2; ++label) {
      // Three inches square, one inch from the page's left edge.
      const int32_t top = 1200 + label * 4800;
      const RECT box{1200, top, 4800, top + 3600};
      const int32_t in = 1054;  // an octagon's corner cut
      const POINT octagon[8] = {{1200 + in, top},        {4800 - in, top},        {4800, top + in},
                                {4800, top + 3600 - in}, {4800 - in, top + 3600}, {1200 + in, top + 3600},
                                {1200, top + 3600 - in}, {1200, top + in}};
      const RECT hole{2400, top + 1200, 3600, top + 2400};
      int32_t handle = 0;
      if (c.how == kPathCircle || c.how == kPathPolygon) {
        ASSERT_TRUE(gxClipPathStart(dc));
        if (c.how == kPathCircle) {
          ASSERT_TRUE(gxCircleClip(dc, &box));
        } else {
          ASSERT_TRUE(gxPolygonClip(dc, octagon, 8));
        }
        handle = gxClipPathDefine(dc);
        ASSERT_GT(handle, 0);
      } else {
        ASSERT_GT(gxSaveDC(dc), 0);
        if (c.how == kSavedEllipse) {
          ASSERT_TRUE(gxIntersectClipEllipse(dc, &box));
        }
        if (c.how == kSavedPolygon) {
          ASSERT_TRUE(gxIntersectClipPolygon(dc, octagon, 8));
        }
        if (c.how == kSavedHole) {
          ASSERT_TRUE(gxIntersectClipRect(dc, box.left, box.top, box.right, box.bottom));
          ASSERT_TRUE(gxExcludeClipEllipse(dc, &hole));
        }
      }
      // Squares of half an inch over the whole box, one operation each.
      for (int32_t y = box.top; y < box.bottom; y += 600) {
        for (int32_t x = box.left; x < box.right; x += 600) {
          const RECT square{x, y, x + 600, y + 600};
          ASSERT_TRUE(gxFillRect(dc, &square, black));
        }
      }
      if (handle) {
        ASSERT_TRUE(gxClipPathEnd(dc, handle));
      } else {
        ASSERT_TRUE(gxRestoreDC(dc, -1));
      }
    }
    ASSERT_TRUE(gxPrintPage(dc));
    ASSERT_TRUE(gxClosePrinter(dc));
    const kvtest::printer::PdfDrawing drawn = kvtest::printer::ReadPdfDrawing(kvtest::printer::UncompressedPdf(out));
    EXPECT_EQ(drawn.clipShapes, 2) << "one outline per label, not one per square";
    // At 72 pixels per inch a label covers pixels 72 to 287 across and
    // from 72 (288 lower for the second) down.
    const auto px = kvtest::printer::RenderPdfGray(out, 1, 72);
    ASSERT_EQ(px.width, 612);
    for (int label = 0; label < 2; ++label) {
      const int top = 72 + label * 288;
      EXPECT_EQ(px.At(180, top + 108), c.centre) << "label " << label;
      EXPECT_EQ(px.At(80, top + 8), c.corner) << "label " << label;
      EXPECT_EQ(px.At(180, top + 220), 255) << "below label " << label;
    }
  }
  gxDeleteBrush(black);
}

// Runs of text inside a curved outline on a PDF page each start at their
// own place: a text matrix of their own. (Written one after another into
// one text object, cairo would place each run after the first by a step
// rounded to a thousandth of the em, up to three thousandths off.) No
// run takes a clip of its own for it: a clip per run costs cairo dear on
// every page of a long print.
TEST(PrinterJobs, TextRunsInsideACurvedOutlineEachStartAtTheirOwnPlace) {
  const std::string out = kvtest::NewTempDir("outlinetext") + "/label.pdf";
  tagPRINTOPTS o = Opts(out, 1, 10200, 13200);
  HDC dc = gxOpenPrinter(GX_PDF_PRINTER, &o, nullptr);
  ASSERT_NE(dc, nullptr);
  ASSERT_TRUE(gxStartPage(dc));
  GXFONTSPEC spec{};
  spec.height = 120;
  const std::u16string face = u"DejaVu Sans";
  face.copy(spec.face, face.size());
  HFONT font = gxCreateFont(dc, &spec);
  ASSERT_NE(font, nullptr);
  HFONT old = gxSelectFont(dc, font);
  const RECT box{1200, 1200, 4800, 4800};
  ASSERT_TRUE(gxClipPathStart(dc));
  ASSERT_TRUE(gxCircleClip(dc, &box));
  const int32_t handle = gxClipPathDefine(dc);
  ASSERT_GT(handle, 0);
  const char16_t* runs[] = {u"Label", u" ", u"one", u" of", u" four"};
  int32_t x = 1600;
  for (const char16_t* run : runs) {
    const int32_t n = static_cast<int32_t>(std::char_traits<char16_t>::length(run));
    ASSERT_TRUE(gxExtTextOut(dc, x, 3000, 0, nullptr, run, n, nullptr));
    SIZE extent{};
    ASSERT_TRUE(gxGetTextExtent(dc, run, n, &extent));
    x += extent.cx;
  }
  ASSERT_TRUE(gxClipPathEnd(dc, handle));
  gxSelectFont(dc, old);
  gxDeleteFont(font);
  ASSERT_TRUE(gxPrintPage(dc));
  ASSERT_TRUE(gxClosePrinter(dc));
  const kvtest::printer::PdfDrawing drawn = kvtest::printer::ReadPdfDrawing(kvtest::printer::UncompressedPdf(out));
  EXPECT_EQ(drawn.textMatrices, 5);
  EXPECT_EQ(drawn.clipCurves, 0) << "no run reaches the outline: it is not written";
  EXPECT_EQ(drawn.clipShapes, 0);
  const std::string text = kvtest::printer::Output("pdftotext '" + out + "' -");
  EXPECT_NE(text.find("Label one of four"), std::string::npos) << text;
}

// The glyphs of a line are written where the layout puts them, each at the
// sum of the widths before it, whatever steps cairo writes between them:
// a line of 60 glyphs (30 one-letter words, so that pdftotext gives every
// letter's origin) at sizes whose thousandth of the em is narrower and
// wider than a hundredth of a millimetre, every letter within 0.01 mm.
TEST(PrinterJobs, EveryGlyphOfALineLandsWithinAHundredthOfAMillimetreOfItsPlace) {
  struct Case {
    const char* name;
    int32_t height;  // 1/1200 inch
  };
  const Case cases[] = {{"7 pt", 117}, {"10 pt", 166}, {"15 pt", 250}, {"24 pt", 400}, {"48 pt", 800}};
  const std::u16string letters = u"WiMljaKftqrZxyeBcNsPodhUgVnkTu";
  std::u16string line;
  for (char16_t c : letters) {
    if (!line.empty()) line += u' ';
    line += c;
  }
  line += u'.';
  ASSERT_EQ(line.size(), 60u);
  constexpr double kMm = 72 / 25.4;  // points
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string out = kvtest::NewTempDir("glyphplaces") + "/line.pdf";
    tagPRINTOPTS o = Opts(out, 1, 30000, 6000);
    HDC dc = gxOpenPrinter(GX_PDF_PRINTER, &o, nullptr);
    ASSERT_NE(dc, nullptr);
    ASSERT_TRUE(gxStartPage(dc));
    GXFONTSPEC spec{};
    spec.height = c.height;
    const std::u16string face = u"DejaVu Sans";
    face.copy(spec.face, face.size());
    HFONT font = gxCreateFont(dc, &spec);
    ASSERT_NE(font, nullptr);
    HFONT old = gxSelectFont(dc, font);
    const int32_t x0 = 601;
    ASSERT_TRUE(gxExtTextOut(dc, x0, 3000, 0, nullptr, line.data(), static_cast<int32_t>(line.size()), nullptr));
    // The layout's places: the widths the context gives, summed.
    std::vector<double> places;
    int64_t at = x0;
    for (char16_t u : line) {
      if (u != u' ' && u != u'.') places.push_back(double(at) * 72 / 1200);
      const int32_t w = gxGetCharWidth(dc, nullptr, u);
      ASSERT_GT(w, 0);
      at += w;
    }
    gxSelectFont(dc, old);
    gxDeleteFont(font);
    ASSERT_TRUE(gxPrintPage(dc));
    ASSERT_TRUE(gxClosePrinter(dc));
    const std::vector<kvtest::printer::PdfWord> words = kvtest::printer::PdfWords(out, 1);
    ASSERT_EQ(words.size(), letters.size());
    double worst = 0;
    for (size_t i = 0; i < words.size(); ++i) {
      std::string expected(1, char(letters[i]));
      if (i + 1 == words.size()) expected += '.';
      EXPECT_EQ(words[i].text, expected);
      worst = std::max(worst, std::fabs(words[i].xMin - places[i]));
    }
    EXPECT_LE(worst / kMm, 0.01) << "mm off at worst";
  }
}

// What is drawn under a curved outline on a PDF page and lies inside it
// goes on the page as it is, with no clip; what reaches outside is clipped
// to the outline: at the outline's own level the rest of the level goes
// into a group painted through it once, deeper down the drawing is clipped
// on its own. A stamp drawn under the outline holds what showed and is
// placed on later labels of the same outline as it is; one drawn without
// it is clipped when placed under it. Each case draws on two pages (the
// circle three inches across, an inch from the page's top left corner):
// at 72 pixels per inch the bar's ends beyond the circle stay white.
TEST(PrinterJobs, WhatLiesInsideACurvedOutlineIsDrawnWithoutIt) {
  enum How { kInside, kAtTheLevel, kDeeper, kStampUnder, kStampWithout };
  struct Case {
    const char* name;
    How how;
    int clipShapes;  // in the whole file
    bool bar;        // the bar across the circle's top shows on both pages
  };
  const Case cases[] = {
      {"a square inside", kInside, 0, false},
      {"a bar reaching outside, at the outline's level", kAtTheLevel, 2, true},
      {"a bar reaching outside, in a saved level", kDeeper, 2, true},
      {"a stamp drawn under the outline, placed under it again", kStampUnder, 1, true},
      {"a stamp drawn without the outline, placed under it", kStampWithout, 1, true},
  };
  HBRUSH black = gxCreateSolidBrush(0);
  const std::string key = "bar";
  const RECT box{1200, 1200, 4800, 4800};
  const RECT square{2400, 2400, 3600, 3600};
  const RECT bar{1200, 1300, 4800, 1500};  // pixels 78 to 90 down
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string out = kvtest::NewTempDir("inside") + "/labels.pdf";
    tagPRINTOPTS o = Opts(out, 1, 10200, 13200);
    HDC dc = gxOpenPrinter(GX_PDF_PRINTER, &o, nullptr);
    ASSERT_NE(dc, nullptr);
    for (int page = 0; page < 2; ++page) {
      ASSERT_TRUE(gxStartPage(dc));
      if (c.how == kStampWithout && page == 0) {
        ASSERT_TRUE(gxBeginStamp(dc));
        ASSERT_TRUE(gxFillRect(dc, &bar, black));
        ASSERT_TRUE(gxEndStamp(dc, key.data(), static_cast<uint32_t>(key.size())));
        ASSERT_TRUE(gxPrintPage(dc));
        continue;
      }
      ASSERT_TRUE(gxClipPathStart(dc));
      ASSERT_TRUE(gxCircleClip(dc, &box));
      const int32_t handle = gxClipPathDefine(dc);
      ASSERT_GT(handle, 0);
      ASSERT_TRUE(gxFillRect(dc, &square, black));
      switch (c.how) {
        case kInside:
          break;
        case kAtTheLevel:
          ASSERT_TRUE(gxFillRect(dc, &bar, black));
          break;
        case kDeeper:
          ASSERT_GT(gxSaveDC(dc), 0);
          ASSERT_TRUE(gxFillRect(dc, &bar, black));
          ASSERT_TRUE(gxRestoreDC(dc, -1));
          break;
        case kStampUnder:
        case kStampWithout:
          if (!gxPlaceStamp(dc, key.data(), static_cast<uint32_t>(key.size()))) {
            ASSERT_TRUE(gxBeginStamp(dc));
            ASSERT_TRUE(gxFillRect(dc, &bar, black));
            ASSERT_TRUE(gxEndStamp(dc, key.data(), static_cast<uint32_t>(key.size())));
          }
          break;
      }
      ASSERT_TRUE(gxClipPathEnd(dc, handle));
      ASSERT_TRUE(gxPrintPage(dc));
    }
    ASSERT_TRUE(gxClosePrinter(dc));
    const kvtest::printer::PdfDrawing drawn = kvtest::printer::ReadPdfDrawing(kvtest::printer::UncompressedPdf(out));
    EXPECT_EQ(drawn.clipShapes, c.clipShapes);
    for (int page = (c.how == kStampWithout ? 2 : 1); page <= 2; ++page) {
      SCOPED_TRACE(page);
      const auto px = kvtest::printer::RenderPdfGray(out, page, 72);
      ASSERT_EQ(px.width, 612);
      EXPECT_EQ(px.At(180, 180), 0);  // the square
      EXPECT_EQ(px.At(180, 84), c.bar ? 0 : 255);
      EXPECT_EQ(px.At(80, 84), 255) << "the bar's end, beyond the circle";
      EXPECT_EQ(px.At(280, 84), 255);
    }
  }
  gxDeleteBrush(black);
}

// Runs of text whose ink lies inside the clip are written without it on a
// PDF page: lines that start at a frame's left edge share one text object,
// each at its own place. (cairo judges a run by its font's largest glyph
// and would write the frame's clip again for each line.) What reaches out
// of the clip stays clipped: beyond the frame's right edge, and in a strip
// taken out of the frame. Each case draws four lines in a frame from one
// inch to three across; at 150 pixels per inch no ink shows where the clip
// leaves none.
TEST(PrinterJobs, TextInsideARectangularClipIsWrittenWithoutIt) {
  enum How { kInside, kPastTheRight, kStripTakenOut };
  struct Case {
    const char* name;
    How how;
    const char16_t* line;
    int clipBoxes, textObjects;  // -1: not counted
    int blankFrom, blankTo;      // pixels across with no ink
  };
  const Case cases[] = {
      {"lines at the frame's left edge", kInside, u"MMMM", 0, 1, 452, 600},
      {"lines reaching past the frame's right edge", kPastTheRight, u"MMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMM", -1, -1,
       452, 600},
      {"lines across a strip taken out", kStripTakenOut, u"MMMMMMMMMMMM", -1, -1, 252, 298},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string out = kvtest::NewTempDir("frametext") + "/label.pdf";
    tagPRINTOPTS o = Opts(out, 1, 10200, 13200);
    HDC dc = gxOpenPrinter(GX_PDF_PRINTER, &o, nullptr);
    ASSERT_NE(dc, nullptr);
    ASSERT_TRUE(gxStartPage(dc));
    GXFONTSPEC spec{};
    spec.height = 120;
    const std::u16string face = u"DejaVu Sans";
    face.copy(spec.face, face.size());
    HFONT font = gxCreateFont(dc, &spec);
    ASSERT_NE(font, nullptr);
    HFONT old = gxSelectFont(dc, font);
    ASSERT_GT(gxSaveDC(dc), 0);
    ASSERT_TRUE(gxIntersectClipRect(dc, 1200, 1200, 3600, 3600));
    // A strip from 2000 to 2400: pixels 250 to 300 across.
    if (c.how == kStripTakenOut) ASSERT_TRUE(gxExcludeClipRect(dc, 2000, 1200, 2400, 3600));
    const int32_t n = static_cast<int32_t>(std::char_traits<char16_t>::length(c.line));
    for (int k = 0; k < 4; ++k) ASSERT_TRUE(gxExtTextOut(dc, 1200, 1400 + 200 * k, 0, nullptr, c.line, n, nullptr));
    ASSERT_TRUE(gxRestoreDC(dc, -1));
    gxSelectFont(dc, old);
    gxDeleteFont(font);
    ASSERT_TRUE(gxPrintPage(dc));
    ASSERT_TRUE(gxClosePrinter(dc));
    const kvtest::printer::PdfDrawing drawn = kvtest::printer::ReadPdfDrawing(kvtest::printer::UncompressedPdf(out));
    if (c.clipBoxes >= 0) EXPECT_EQ(drawn.clipBoxes, c.clipBoxes);
    if (c.textObjects >= 0) EXPECT_EQ(drawn.textObjects, c.textObjects);
    EXPECT_EQ(drawn.textMatrices + drawn.textMoves, 4) << "each line starts afresh";
    // Each line at its own place: an inch from the left, a line (200 units,
    // 12 pt) below the last, to a hundredth of a millimetre.
    const std::vector<kvtest::printer::PdfWord> words = kvtest::printer::PdfWords(out, 1);
    ASSERT_EQ(words.size(), 4u);
    for (size_t k = 0; k < words.size(); ++k) {
      EXPECT_NEAR(words[k].xMin, 72.0, 0.0283) << k;
      EXPECT_NEAR(words[k].yMin - words[0].yMin, 12.0 * double(k), 0.0283) << k;
    }
    // At 150 pixels per inch the frame covers pixels 150 to 450 across and
    // the lines lie between 150 and 300 down.
    const auto px = kvtest::printer::RenderPdfGray(out, 1, 150);
    ASSERT_EQ(px.width, 1275);
    int inside = 0, blank = 0;
    for (int y = 150; y < 300; ++y) {
      for (int x = 150; x < 240; ++x) inside += px.At(x, y) < 128;
      for (int x = c.blankFrom; x < c.blankTo; ++x) blank += px.At(x, y) < 128;
    }
    EXPECT_GT(inside, 0);
    EXPECT_EQ(blank, 0);
  }
}

// Stamps: drawn once on a PDF page, placed on the pages after, held once
// by the file. Three pages each place a stamp of 36 squares drawn on the
// first, beside a square of their own; one form holds the squares, and
// every page shows them. Keys name their stamps: an unknown key places
// nothing; a context that is no PDF page keeps none; a stamp whose saves
// do not balance is not ended; a turn set inside a stamp stays after it.
TEST(PrinterJobs, AStampIsDrawnOnceAndPlacedOnEveryPage) {
  const std::string out = kvtest::NewTempDir("stamps") + "/labels.pdf";
  tagPRINTOPTS o = Opts(out, 1, 10200, 13200);
  HDC dc = gxOpenPrinter(GX_PDF_PRINTER, &o, nullptr);
  ASSERT_NE(dc, nullptr);
  HBRUSH black = gxCreateSolidBrush(0);
  const std::string key = "squares", other = "circles";
  for (int page = 0; page < 3; ++page) {
    SCOPED_TRACE(page);
    ASSERT_TRUE(gxStartPage(dc));
    if (page == 0) {
      EXPECT_FALSE(gxPlaceStamp(dc, key.data(), static_cast<uint32_t>(key.size())));
      ASSERT_TRUE(gxBeginStamp(dc));
      for (int32_t y = 1200; y < 4800; y += 600)
        for (int32_t x = 1200; x < 4800; x += 600) {
          const RECT square{x, y, x + 300, y + 300};
          ASSERT_TRUE(gxFillRect(dc, &square, black));
        }
      ASSERT_TRUE(gxEndStamp(dc, key.data(), static_cast<uint32_t>(key.size())));
    } else {
      EXPECT_TRUE(gxPlaceStamp(dc, key.data(), static_cast<uint32_t>(key.size())));
    }
    EXPECT_FALSE(gxPlaceStamp(dc, other.data(), static_cast<uint32_t>(other.size())));
    const RECT own{6000 + page * 600, 1200, 6300 + page * 600, 1500};
    ASSERT_TRUE(gxFillRect(dc, &own, black));
    ASSERT_TRUE(gxPrintPage(dc));
  }
  // Saves that do not balance leave the stamp open.
  ASSERT_TRUE(gxStartPage(dc));
  ASSERT_TRUE(gxBeginStamp(dc));
  ASSERT_GT(gxSaveDC(dc), 0);
  EXPECT_FALSE(gxEndStamp(dc, other.data(), static_cast<uint32_t>(other.size())));
  ASSERT_TRUE(gxRestoreDC(dc, -1));
  const RECT last{1200, 1200, 1500, 1500};
  ASSERT_TRUE(gxFillRect(dc, &last, black));
  EXPECT_TRUE(gxEndStamp(dc, other.data(), static_cast<uint32_t>(other.size())));
  ASSERT_TRUE(gxPrintPage(dc));
  // A turn set while a stamp is drawn stays after it: a half turn about
  // (3000, 3000) puts the top left square down at the bottom right.
  ASSERT_TRUE(gxStartPage(dc));
  const std::string turned = "turned";
  ASSERT_TRUE(gxBeginStamp(dc));
  ASSERT_TRUE(gxFillRect(dc, &last, black));
  ASSERT_TRUE(gxRotateDC(dc, 18000, 3000, 3000, nullptr));
  ASSERT_TRUE(gxEndStamp(dc, turned.data(), static_cast<uint32_t>(turned.size())));
  ASSERT_TRUE(gxFillRect(dc, &last, black));
  ASSERT_TRUE(gxRotateDC(dc, 0, 0, 0, nullptr));
  ASSERT_TRUE(gxPrintPage(dc));
  ASSERT_TRUE(gxClosePrinter(dc));
  {
    const auto px = kvtest::printer::RenderPdfGray(out, 5, 72);
    EXPECT_EQ(px.At(80, 80), 0);    // in the stamp, before the turn
    EXPECT_EQ(px.At(279, 279), 0);  // after it
  }
  const std::string uncompressed = kvtest::printer::UncompressedPdf(out);
  size_t forms = 0;
  for (size_t at = uncompressed.find("/Subtype /Form"); at != std::string::npos;
       at = uncompressed.find("/Subtype /Form", at + 1))
    ++forms;
  EXPECT_EQ(forms, 3u) << "the squares and the two later stamps, each once";
  for (int page = 1; page <= 3; ++page) {
    SCOPED_TRACE(page);
    const auto px = kvtest::printer::RenderPdfGray(out, page, 72);
    ASSERT_EQ(px.width, 612);
    EXPECT_EQ(px.At(80, 80), 0);     // the first square
    EXPECT_EQ(px.At(260, 260), 0);   // the last
    EXPECT_EQ(px.At(100, 100), 255); // between squares
    EXPECT_EQ(px.At(363 + (page - 1) * 36, 80), 0);  // the page's own square
  }
  // An image context keeps no stamps.
  HDC image = gxGetDIBDC(10, 10);
  EXPECT_FALSE(gxBeginStamp(image));
  EXPECT_FALSE(gxPlaceStamp(image, key.data(), static_cast<uint32_t>(key.size())));
  gxDeleteDC(image);
  gxDeleteBrush(black);
}

// A stamp that draws nothing (steps that put no ink on this label) is
// still kept and placed, but the file holds no form for it and no page
// names one: cairo would weigh an empty form on every page.
// Bars of three widths (3, 6 and 9 pixels at 300 dpi; one bar taller):
// on an image each is filled on whole pixels, on a PDF page the bars of
// one top and bottom go out as one dashed stroke, a dash a bar, and both
// show the same pixels.
TEST(PrinterJobs, BarsArePixelsOnImagesAndDashedStrokesOnPages) {
  const std::vector<RECT> bars{{120, 120, 132, 600}, {144, 120, 168, 600}, {180, 120, 192, 660},
                               {204, 120, 240, 600}, {252, 120, 264, 600}, {276, 120, 300, 600}};
  // Whether pixel (x, y) at 300 dpi lies in a bar (4 design units a pixel).
  auto inBar = [&](int x, int y) {
    for (const RECT& r : bars)
      if (x * 4 >= r.left && x * 4 < r.right && y * 4 >= r.top && y * 4 < r.bottom) return true;
    return false;
  };
  HBRUSH black = gxCreateSolidBrush(0);
  HDC image = gxGetDIBDC(100, 200);
  ASSERT_NE(image, nullptr);
  gxSetDCLogPixels(image, 300, 300);
  ASSERT_TRUE(gxFillBars(image, bars.data(), static_cast<int32_t>(bars.size()), black));
  const std::string pdf = kvtest::NewTempDir("bars") + "/bars.pdf";
  HDC page = gxCreatePdfDC(pdf.c_str(), 72, 72, 300);
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(gxFillBars(page, bars.data(), static_cast<int32_t>(bars.size()), black));
  gxDeleteDC(page);
  const auto px = kvtest::printer::RenderPdfGray(pdf, 1, 300);
  ASSERT_EQ(px.width, 300);
  for (int y : {40, 100, 155, 162}) {
    std::string want, fromImage, fromPage;
    for (int x = 25; x < 80; ++x) {
      want += inBar(x, y) ? '#' : '.';
      fromImage += gxGetPixel(image, x, y) == 0 ? '#' : '.';
      fromPage += px.At(x, y) < 128 ? '#' : '.';
    }
    EXPECT_EQ(fromImage, want) << "row " << y;
    EXPECT_EQ(fromPage, want) << "row " << y;
  }
  const auto drawn = kvtest::printer::ReadPdfDrawing(kvtest::printer::UncompressedPdf(pdf));
  EXPECT_EQ(drawn.filledPaths, 0);
  EXPECT_EQ(drawn.strokedPaths, 2) << "one stroke for each top and bottom";
  EXPECT_EQ(drawn.lineSegments, 2) << "one dashed segment a stroke";
  gxDeleteDC(image);
  gxDeleteBrush(black);
}

TEST(PrinterJobs, AStampOfNoInkIsPlacedAsNothing) {
  const std::string out = kvtest::NewTempDir("emptystamp") + "/labels.pdf";
  tagPRINTOPTS o = Opts(out, 1, 10200, 13200);
  HDC dc = gxOpenPrinter(GX_PDF_PRINTER, &o, nullptr);
  ASSERT_NE(dc, nullptr);
  HBRUSH black = gxCreateSolidBrush(0);
  const std::string key = "nothing";
  for (int page = 0; page < 3; ++page) {
    SCOPED_TRACE(page);
    ASSERT_TRUE(gxStartPage(dc));
    if (page == 0) {
      ASSERT_TRUE(gxBeginStamp(dc));
      ASSERT_TRUE(gxEndStamp(dc, key.data(), static_cast<uint32_t>(key.size())));
    } else {
      EXPECT_TRUE(gxPlaceStamp(dc, key.data(), static_cast<uint32_t>(key.size())));
    }
    const RECT own{1200, 1200, 1500, 1500};
    ASSERT_TRUE(gxFillRect(dc, &own, black));
    ASSERT_TRUE(gxPrintPage(dc));
  }
  ASSERT_TRUE(gxClosePrinter(dc));
  gxDeleteBrush(black);
  const std::string uncompressed = kvtest::printer::UncompressedPdf(out);
  EXPECT_EQ(uncompressed.find("/Subtype /Form"), std::string::npos);
  EXPECT_EQ(uncompressed.find(" Do"), std::string::npos);
  for (int page = 1; page <= 3; ++page) {
    const auto px = kvtest::printer::RenderPdfGray(out, page, 72);
    EXPECT_EQ(px.At(87, 87), 0) << "page " << page;
  }
}

TEST(PrinterJobs, PngPrinterWritesOneImagePerPageWithItsResolution) {
  const std::string dir = kvtest::NewTempDir("png");
  const std::string out = dir + "/sheet.png";
  tagPRINTOPTS o = Opts(out, 1, 2400, 1200);  // 2 x 1 inch
  HDC dc = gxOpenPrinter(GX_PNG_PRINTER, &o, nullptr);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(gxGetDeviceCaps(dc, GX_LOGPIXELSX), GX_PNG_PRINTER_DPI);
  for (int page = 0; page < 2; ++page) {
    ASSERT_TRUE(gxStartPage(dc));
    if (page == 1) DrawInchSquare(dc);  // from (1, 1) in: off the page but for nothing
    HBRUSH black = gxCreateSolidBrush(0);
    RECT r{0, 0, 600, 600};  // half an inch: 150 pixels
    if (page == 0) gxFillRect(dc, &r, black);
    gxDeleteBrush(black);
    ASSERT_TRUE(gxPrintPage(dc));
  }
  ASSERT_TRUE(gxClosePrinter(dc));
  EXPECT_EQ(FileNames(dir), (std::vector<std::string>{"sheet-2.png", "sheet.png"}));
  const std::string png = kvtest::ReadFile(out);
  // IHDR: 600 x 300 pixels, 8-bit RGB; pHYs: 11811 pixels per metre (300
  // dpi) on both axes, unit 1 (metre).
  const std::string ihdr("\x00\x00\x00\x0DIHDR\x00\x00\x02\x58\x00\x00\x01\x2C\x08\x02", 18);
  EXPECT_EQ(png.substr(8, 18), ihdr);
  const size_t phys = png.find("pHYs");
  ASSERT_NE(phys, std::string::npos);
  EXPECT_EQ(png.substr(phys - 4, 17), std::string("\x00\x00\x00\x09pHYs\x00\x00\x2E\x23\x00\x00\x2E\x23\x01", 17));
  // Page one's half-inch square, page two left white: each page starts clean.
  const auto first = ReadPngGray(out);
  ASSERT_EQ(first.width, 600);
  EXPECT_EQ(first.At(10, 10), 0);
  EXPECT_EQ(first.At(149, 149), 0);
  EXPECT_EQ(first.At(151, 10), 255);
  const auto second = ReadPngGray(dir + "/sheet-2.png");
  EXPECT_EQ(second.At(10, 10), 255);
  EXPECT_EQ(second.At(400, 200), 255);
}

TEST(PrinterJobs, AnAbortedJobLeavesNothingBehind) {
  for (const char16_t* printer : {GX_PDF_PRINTER, GX_PNG_PRINTER}) {
    const std::string dir = kvtest::NewTempDir("abort");
    const std::string out = dir + "/half.out";
    tagPRINTOPTS o = Opts(out, 1, 2400, 2400);
    HDC dc = gxOpenPrinter(printer, &o, nullptr);
    ASSERT_NE(dc, nullptr);
    ASSERT_TRUE(gxStartPage(dc));
    DrawInchSquare(dc);
    ASSERT_TRUE(gxPrintPage(dc));
    ASSERT_TRUE(gxStartPage(dc));
    EXPECT_FALSE(FileNames(dir).empty());  // the job is being written
    EXPECT_TRUE(gxAbortPrinter(dc));
    EXPECT_TRUE(FileNames(dir).empty());
    EXPECT_FALSE(gxClosePrinter(dc));  // the context is gone
  }
  // The abort procedure stops a job between pages; deleting the context of
  // an open job abandons it as well.
  const std::string dir = kvtest::NewTempDir("stop");
  tagPRINTOPTS o = Opts(dir + "/stop.pdf", 1, 2400, 2400);
  HDC dc = gxOpenPrinter(GX_PDF_PRINTER, &o, [](HDC, int32_t) -> BOOL { return FALSE; });
  ASSERT_NE(dc, nullptr);
  ASSERT_TRUE(gxStartPage(dc));
  EXPECT_FALSE(gxPrintPage(dc));
  EXPECT_TRUE(gxDeleteDC(dc));
  EXPECT_TRUE(FileNames(dir).empty());
}

TEST(PrinterJobs, BadRequestsOpenNothing) {
  const std::string dir = kvtest::NewTempDir("bad");
  struct Case {
    const char* what;
    const char16_t* printer;
    int16_t copies, width, height;
    std::string file;
  } cases[] = {
      {"missing printer", u"Nowhere", 1, 2400, 2400, ""},
      {"missing printer, to a file", u"Nowhere", 1, 2400, 2400, dir + "/x.pdf"},
      {"no copies", GX_PDF_PRINTER, 0, 2400, 2400, dir + "/x.pdf"},
      {"negative copies", GX_PDF_PRINTER, -3, 2400, 2400, dir + "/x.pdf"},
      {"too many copies", GX_PDF_PRINTER, GX_MAX_COPIES + 1, 2400, 2400, dir + "/x.pdf"},
      {"no page width", GX_PDF_PRINTER, 1, 0, 2400, dir + "/x.pdf"},
      {"negative page height", GX_PNG_PRINTER, 1, 2400, -1, dir + "/x.png"},
      {"no output file", GX_PDF_PRINTER, 1, 2400, 2400, ""},
      {"folder missing", GX_PDF_PRINTER, 1, 2400, 2400, dir + "/none/x.pdf"},
      {"folder missing, png", GX_PNG_PRINTER, 1, 2400, 2400, dir + "/none/x.png"},
  };
  for (const Case& c : cases) {
    tagPRINTOPTS o = Opts(c.file, c.copies, c.width, c.height);
    if (c.printer == std::u16string(u"Nowhere") && !c.file.empty()) o.printToFile = 1;
    EXPECT_EQ(gxOpenPrinter(c.printer, &o, nullptr), nullptr) << c.what;
  }
  EXPECT_EQ(gxOpenPrinter(nullptr, nullptr, nullptr), nullptr);
  EXPECT_TRUE(FileNames(dir).empty());
  // A job that printed no page delivers nothing.
  tagPRINTOPTS o = Opts(dir + "/empty.pdf", 1, 2400, 2400);
  HDC dc = gxOpenPrinter(GX_PDF_PRINTER, &o, nullptr);
  ASSERT_NE(dc, nullptr);
  EXPECT_FALSE(gxClosePrinter(dc));
  EXPECT_TRUE(FileNames(dir).empty());
  // Page calls on contexts that are no job.
  HDC ic = gxCreateIC(nullptr);
  EXPECT_FALSE(gxStartPage(ic));
  EXPECT_FALSE(gxPrintPage(ic));
  EXPECT_FALSE(gxClosePrinter(ic));
  EXPECT_FALSE(gxAbortPrinter(ic));
  EXPECT_EQ(gxSetCopyCount(ic, 2), 0);
  gxDeleteDC(ic);
}

TEST(PrinterJobs, AJobWhoseFileCannotBeWrittenFailsAndLeavesNothing) {
  // The file size limit makes the disk refuse bytes past it, as a full disk
  // would: once in the middle of a long job (its bytes are written in blocks
  // while it runs) and once only when the last bytes of a short job go out
  // at the close.
  struct Case {
    const char* what;
    rlim_t limit;
    int pages;
  } cases[] = {{"refused midway", 64 * 1024, 120}, {"refused at the close", 512, 1}};
  struct sigaction ignore {}, old {};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(sigaction(SIGXFSZ, &ignore, &old), 0);
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  for (const Case& c : cases) {
    const std::string dir = kvtest::NewTempDir("full");
    tagPRINTOPTS o = Opts(dir + "/big.pdf", 1, 10200, 13200);
    HDC dc = gxOpenPrinter(GX_PDF_PRINTER, &o, nullptr);
    ASSERT_NE(dc, nullptr) << c.what;
    rlimit small = saved;
    small.rlim_cur = c.limit;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool printed = true;
    uint32_t seed = 7;
    for (int page = 0; page < c.pages && printed; ++page) {
      printed = gxStartPage(dc);
      // Scattered squares of many colours: numbers that do not compress away.
      for (int i = 0; i < 400 && printed; ++i) {
        seed = seed * 1103515245u + 12345u;
        HBRUSH b = gxCreateSolidBrush(seed & 0xFFFFFF);
        const int32_t x = static_cast<int32_t>((seed >> 8) % 9000), y = static_cast<int32_t>((seed >> 3) % 12000);
        RECT r{x, y, x + 37 + static_cast<int32_t>(seed % 400), y + 41 + static_cast<int32_t>((seed >> 5) % 400)};
        gxFillRect(dc, &r, b);
        gxDeleteBrush(b);
      }
      printed = printed && gxPrintPage(dc);
    }
    const bool closed = printed ? gxClosePrinter(dc) != 0 : false;
    // The cause is named: the file would pass the limit.
    char16_t why[512] = {0};
    const int32_t code = gxPrinterLastError(why, 512);
    if (!printed) gxAbortPrinter(dc);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
    EXPECT_FALSE(closed) << c.what;
    EXPECT_EQ(code, GX_PRINT_ERR_TOO_LARGE) << c.what;
    EXPECT_NE(std::u16string(why).find(u"file size limit"), std::u16string::npos) << c.what;
    EXPECT_TRUE(FileNames(dir).empty()) << c.what;
  }
  sigaction(SIGXFSZ, &old, nullptr);
}

// A file job never replaces a file it may not: a read-only file, a link
// (not even to write through it), or a file it was told to keep (the
// document printed), whatever name leads to it; with the PNG printer that
// holds for every page's file, checked before any page is put in place.
TEST(PrinterJobs, AJobNeverReplacesAReadOnlyLinkedOrKeptFile) {
  struct Case {
    const char* what;
    const char16_t* printer;
    const char* target;   // the job's file
    const char* guarded;  // the file that must stay as it is
    const char* kind;     // "readonly", "symlink" or "kept" (a second name of the kept file)
    int32_t code;
    bool opens;           // the refusal comes only at the close
  } cases[] = {
      {"read-only PDF file", GX_PDF_PRINTER, "out.pdf", "out.pdf", "readonly", GX_PRINT_ERR_READ_ONLY, false},
      {"PDF file that is a link", GX_PDF_PRINTER, "out.pdf", "out.pdf", "symlink", GX_PRINT_ERR_NOT_A_FILE, false},
      {"PDF file that is the kept file", GX_PDF_PRINTER, "out.pdf", "out.pdf", "kept", GX_PRINT_ERR_PROTECTED, true},
      {"read-only second PNG page", GX_PNG_PRINTER, "out.png", "out-2.png", "readonly", GX_PRINT_ERR_READ_ONLY, true},
      {"second PNG page that is the kept file", GX_PNG_PRINTER, "out.png", "out-2.png", "kept",
       GX_PRINT_ERR_PROTECTED, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = kvtest::NewTempDir("guard");
    const std::string doc = dir + "/doc.kvd", guarded = dir + "/" + c.guarded;
    ASSERT_TRUE(kvtest::WriteFile(doc, "the document"));
    const std::string kind = c.kind;
    if (kind == "readonly") {
      ASSERT_TRUE(kvtest::WriteFile(guarded, "kept"));
      ASSERT_EQ(chmod(guarded.c_str(), 0444), 0);
    } else if (kind == "symlink") {
      ASSERT_EQ(symlink(doc.c_str(), guarded.c_str()), 0);
    } else {
      ASSERT_EQ(link(doc.c_str(), guarded.c_str()), 0);
    }
    const std::string before = kvtest::ReadFile(guarded);
    const std::vector<std::string> files = FileNames(dir);
    tagPRINTOPTS o = Opts(dir + "/" + c.target, 1, 2400, 2400);
    HDC dc = gxOpenPrinter(c.printer, &o, nullptr);
    if (!c.opens) {
      EXPECT_EQ(dc, nullptr);
      EXPECT_EQ(gxPrinterLastError(nullptr, 0), c.code);
    } else {
      ASSERT_NE(dc, nullptr);
      EXPECT_TRUE(gxPrinterProtectFile(dc, std::u16string(doc.begin(), doc.end()).c_str()));
      for (int page = 0; page < 2; ++page) {
        ASSERT_TRUE(gxStartPage(dc));
        DrawInchSquare(dc);
        ASSERT_TRUE(gxPrintPage(dc));
      }
      EXPECT_FALSE(gxClosePrinter(dc));
      EXPECT_EQ(gxPrinterLastError(nullptr, 0), c.code);
    }
    EXPECT_EQ(kvtest::ReadFile(guarded), before);
    EXPECT_EQ(kvtest::ReadFile(doc), "the document");
    EXPECT_EQ(FileNames(dir), files);
  }
}

// A record from outside is read field by field against its own bytes: a
// damaged one is refused whole and the settings stay as they were.
TEST(PrinterSettings, DamagedRecordsAreRefused) {
  using kvtest::devmode::Record;
  setenv("KV_IPP_PRINTERS", "Gone=ipp://127.0.0.1:1/ipp/print", 1);
  const std::vector<uint8_t> good = Record(0x100, 2, 0, 0, "", {"sides=two-sided-short-edge"});
  ASSERT_TRUE(gxSetPrinterDevMode(u"Gone", good.data(), static_cast<int32_t>(good.size())));
  const auto patched = [&](size_t at, std::vector<uint8_t> with) {
    std::vector<uint8_t> b = good;
    std::copy(with.begin(), with.end(), b.begin() + static_cast<ptrdiff_t>(at));
    return b;
  };
  // A byte past the last option, counted in the option part's length.
  std::vector<uint8_t> trailing = good;
  trailing.push_back(0);
  ++trailing[4];
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"empty", {}},
      {"the public part cut short", std::vector<uint8_t>(good.begin(), good.begin() + 87)},
      {"no option count", std::vector<uint8_t>(good.begin(), good.begin() + 88)},
      {"another stored size", patched(0, {0xDD, 0})},
      {"another version", patched(2, {2, 0})},
      {"option part longer than the bytes", patched(4, {0xFF, 0})},
      {"option part shorter than the bytes", patched(4, {1, 0})},
      {"no copies", patched(12, {0, 0})},
      {"negative copies", patched(12, {0xFF, 0xFF})},
      {"a thousand copies", patched(12, {0xE8, 0x03})},
      {"more options than there are", Record(0x100, 1, 0, 0, "", {"media=a", "sides=b", "print-quality=3", "media=c"})},
      {"an option past the end", patched(90, {0xFF, 0})},
      {"an option without a value", Record(0x100, 1, 0, 0, "", {"media"})},
      {"an option no dialog sets", Record(0x100, 1, 0, 0, "", {"job-sheets=standard"})},
      {"an option twice", Record(0x100, 1, 0, 0, "", {"media=a", "media=b"})},
      {"an empty value", Record(0x100, 1, 0, 0, "", {"media="})},
      {"a value with a separator", Record(0x100, 1, 0, 0, "", {"media=a,b"})},
      {"a value with a space", Record(0x100, 1, 0, 0, "", {"media=a b"})},
      {"a value too long", Record(0x100, 1, 0, 0, "", {"media=" + std::string(128, 'a')})},
      {"bytes after the options", trailing},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(gxSetPrinterDevMode(u"Gone", c.bytes.data(), static_cast<int32_t>(c.bytes.size())));
    std::vector<uint8_t> now(good.size());
    ASSERT_EQ(gxGetPrinterDevMode(u"Gone", now.data(), static_cast<int32_t>(now.size())),
              static_cast<int32_t>(good.size()));
    EXPECT_EQ(now, Record(0x100 | 0x1000, 2, 0, 3, "", {"sides=two-sided-short-edge"}));
  }
  EXPECT_FALSE(gxSetPrinterDevMode(u"Gone", nullptr, 90));
  EXPECT_FALSE(gxSetPrinterDevMode(u"Gone", good.data(), 70000));
  // The longest value there is is taken.
  const std::vector<uint8_t> longest = Record(0x100, 1, 0, 0, "", {"media=" + std::string(127, 'a')});
  EXPECT_TRUE(gxSetPrinterDevMode(u"Gone", longest.data(), static_cast<int32_t>(longest.size())));
  const std::vector<uint8_t> untouched = kvtest::devmode::Untouched();
  ASSERT_TRUE(gxSetPrinterDevMode(u"Gone", untouched.data(), static_cast<int32_t>(untouched.size())));
  unsetenv("KV_IPP_PRINTERS");
}

}  // namespace
