// The Export Design command and its file dialog, the PDF target chooser,
// the export of cells for print engines and the tip after printing: the
// file type codes and extensions, the sizes the dialog computes (fitted to
// the largest image), the dialog run through the document dispatcher
// (scripted): an image of the chosen type and size written, a width past
// the largest refused with its message and the dialog shown again, an
// unreadable width, a folder that does not exist.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>
#include <sys/stat.h>

#include "doc/document.h"
#include "doc/layoutset.h"
#include "doc/view.h"
#include "gxwin/dlgdraw.h"
#include "gxwin/filedlg.h"
#include "gxwin/gdi.h"
#include "gxwin/gxtest.h"
#include "gxwin/imagefile.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "newdocfixture.h"
#include "printing/printjob.h"
#include "sampleproject.h"
#include "windows/doccommands.h"
#include "windows/docexport.h"
#include "windows/viewcommand.h"
#include "windows/winmsg.h"

namespace {

TEST(ExportFileTypes, CodesAndExtensionsOfTheList) {
  const int32_t codes[][2] = {{1, 8}, {2, 15}, {3, 19}, {4, 28}, {5, 30}, {6, 31}, {0, 22}, {7, 22}, {-1, 22}};
  for (const auto& c : codes) EXPECT_EQ(winExportFileTypeCode(c[0]), c[1]) << c[0];
  struct Case {
    const char16_t* name;
    const char16_t* entry;
    const char16_t* result;
  } cases[] = {
      {u"/home/u/Summer.kvd", u"PNG Image (*.png)", u"/home/u/Summer.png"},
      {u"/home/u/Summer.kvd", u"JPEG Image (*.jpg;*.jpeg)", u"/home/u/Summer.jpg"},
      {u"Untitled 1", u"Windows Bitmap (*.bmp)", u"Untitled 1.bmp"},
      {u"/home/u.v/Summer", u"PDF Document (*.pdf)", u"/home/u.v/Summer.pdf"},  // a dot in a folder is not an extension
      {u"/home/u/Summer.kvd", u"All files (*.*)", u"/home/u/Summer"},           // no extension named: removed
      {u"/home/u/Summer.kvd", u"Plain", u"/home/u/Summer"},
  };
  for (const Case& c : cases) {
    char16_t name[261] = {};
    gxCopyString(name, c.name, 261);
    winApplyExportExtension(name, 261, c.entry);
    EXPECT_EQ(std::u16string(name), std::u16string(c.result));
  }
}

TEST(ExportSizes, FromTheResolutionAndFittedToTheLargest) {
  struct Case {
    int32_t designWidth, designHeight, resolution, fit;
    int32_t width, height, resolutionAfter;
  } cases[] = {
      {5700, 5700, 200, 1, 950, 950, 200},     // a 4.75 in square at 200 dpi
      {5700, 5700, 600, 1, 2850, 2850, 600},
      {5700, 5700, 2000, 1, 7000, 7000, 1473},  // past the largest: fitted, the resolution follows
      {5700, 5700, 2000, 0, 9500, 9500, 2000},  // without fitting as asked
      {12000, 6000, 1000, 1, 9899, 4949, 989},  // wider than high: the width is held to its maximum
      {6000, 12000, 1000, 1, 4949, 9898, 989},  // higher than wide: the height to its maximum
  };
  for (const Case& c : cases) {
    WINEXPORTREQSTR r{};
    r.designWidth = c.designWidth;
    r.designHeight = c.designHeight;
    r.resolution = c.resolution;
    const RECT cell{0, 0, c.designWidth, c.designHeight};
    winExportMaxSize(cell, &r.maxWidth, &r.maxHeight);
    winExportComputeSizes(&r, c.fit);
    EXPECT_EQ(r.width, c.width) << c.designWidth << "x" << c.designHeight << " at " << c.resolution;
    EXPECT_EQ(r.height, c.height) << c.designWidth << "x" << c.designHeight << " at " << c.resolution;
    EXPECT_EQ(r.resolution, c.resolutionAfter) << c.designWidth << "x" << c.designHeight << " at " << c.resolution;
  }
}

// The width and height of a PNG file (its header), 0 when it is none.
void PngSize(const std::string& path, int32_t* w, int32_t* h) {
  const std::string b = kvtest::ReadFile(path);
  *w = *h = 0;
  if (b.size() < 24 || b.compare(1, 3, "PNG") != 0) return;
  auto be = [&](size_t at) {
    return static_cast<int32_t>((uint32_t(uint8_t(b[at])) << 24) | (uint32_t(uint8_t(b[at + 1])) << 16) |
                                (uint32_t(uint8_t(b[at + 2])) << 8) | uint32_t(uint8_t(b[at + 3])));
  };
  *w = be(16);
  *h = be(20);
}

bool Exists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0;
}

class ExportCommand : public NewDocWindowTest {
 protected:
  ExportCommand() : NewDocWindowTest(u"KVEXPORTCMDTEST", sampleproject::ShippedRef("KV-FF2-A4")) {}
  void SetUp() override {
    NewDocWindowTest::SetUp();
    dir_ = kvtest::NewTempDir("exportcmd");
    ASSERT_TRUE(winCellRect(view_, record_->layoutSet, -1, -1, -1, -1, &cell_));
  }
  int32_t Send(uint32_t id) {
    int32_t result = 0;
    return winDocCommand(view_->dc, record_, view_->document, view_, id, 0, 0, &result);
  }
  // The cell's size in pixels at a resolution.
  int32_t At(int32_t dpi) const { return (cell_.right - cell_.left) * dpi / 1200; }
  std::string dir_;
  RECT cell_{};
};

TEST_F(ExportCommand, WritesTheChosenTypeAndSizeAndRemembersThem) {
  const std::string path = dir_ + "/disc.png";
  // PNG (position 2) at 300 dpi: the sizes follow the resolution.
  ASSERT_TRUE(gxScriptAdd(("dialog 1123: text 0 " + path + "; pick 1 1; set 2 300; ok").c_str()));
  EXPECT_EQ(Send(128), 0);
  int32_t w = 0, h = 0;
  PngSize(path, &w, &h);
  EXPECT_EQ(w, At(300));
  EXPECT_EQ(h, At(300));
  EXPECT_EQ(gxGetCfgInt(u"Export", u"Type", 0), 2);
  EXPECT_EQ(gxGetCfgInt(u"Export", u"DPI", 0), 300);
  // The next export starts at what was remembered; a width typed in sets
  // the height and the resolution with it.
  const std::string second = dir_ + "/second.png";
  ASSERT_TRUE(gxScriptAdd(("dialog 1123: text 0 " + second + "; text 3 500; ok").c_str()));
  EXPECT_EQ(Send(128), 0);
  PngSize(second, &w, &h);
  EXPECT_EQ(w, 500);
  EXPECT_EQ(h, 500);
  EXPECT_EQ(gxGetCfgInt(u"Export", u"DPI", 0), 500 * 1200 / (cell_.right - cell_.left));
  EXPECT_FALSE(view_->document->modified);
}

TEST_F(ExportCommand, RefusedWidthsAndAMissingFolderWriteNothing) {
  gxTraceCapture(true);
  // A width past the largest image: the message names 10 and 7000, the
  // dialog shows again; cancelled there, nothing is written.
  const std::string path = dir_ + "/big.png";
  ASSERT_TRUE(gxScriptAdd(("dialog 1123: text 0 " + path + "; pick 1 1; text 3 7001; ok").c_str()));
  ASSERT_TRUE(gxScriptAdd("box * -> 1"));
  ASSERT_TRUE(gxScriptAdd("dialog 1123: cancel"));
  EXPECT_EQ(Send(128), 0);
  EXPECT_FALSE(Exists(path));
  bool told = false;
  for (const std::string& line : gxTraceLines())
    if (line.find("Width must be between 10 and 7000") != std::string::npos) told = true;
  EXPECT_TRUE(told);
  EXPECT_EQ(gxScriptPending(), 0u);
  // Unreadable: "Invalid width specified", then a width below 10.
  ASSERT_TRUE(gxScriptAdd(("dialog 1123: text 0 " + path + "; text 3 12x; ok").c_str()));
  ASSERT_TRUE(gxScriptAdd("box 1634 -> 1"));
  ASSERT_TRUE(gxScriptAdd(("dialog 1123: text 0 " + path + "; text 3 9; ok").c_str()));
  ASSERT_TRUE(gxScriptAdd("box * -> 1"));
  ASSERT_TRUE(gxScriptAdd("dialog 1123: cancel"));
  EXPECT_EQ(Send(128), 0);
  EXPECT_FALSE(Exists(path));
  EXPECT_EQ(gxScriptPending(), 0u);
  // A folder that does not exist: "Cannot save image".
  const std::string missing = dir_ + "/no/such/disc.png";
  ASSERT_TRUE(gxScriptAdd(("dialog 1123: text 0 " + missing + "; pick 1 1; ok").c_str()));
  ASSERT_TRUE(gxScriptAdd("box 1637 -> 1"));
  EXPECT_EQ(Send(128), 0);
  EXPECT_FALSE(Exists(missing));
  EXPECT_EQ(gxScriptPending(), 0u);
  EXPECT_FALSE(view_->document->modified);
  gxTraceCapture(false);
}

TEST_F(ExportCommand, ThePdfTargetGoesIntoThePrintSettings) {
  PRINTSETSTR settings{};
  const std::string path = dir_ + "/labels.pdf";
  ASSERT_TRUE(gxScriptAdd(("dialog 1234: text 0 " + path + "; set 2 300; ok").c_str()));
  EXPECT_EQ(winExportDialog(HWND(), record_->layoutSet, &settings), 1);
  EXPECT_EQ(settings.pdfResolution, 300);
  EXPECT_EQ(std::u16string(settings.pdfFile), std::u16string(path.begin(), path.end()));
  EXPECT_EQ(gxGetCfgInt(u"Export", u"PDFDPI", 0), 300);
  // Cancelled: the settings keep what they had.
  ASSERT_TRUE(gxScriptAdd("dialog 1234: cancel"));
  settings.pdfResolution = 77;
  EXPECT_EQ(winExportDialog(HWND(), record_->layoutSet, &settings), 0);
  EXPECT_EQ(settings.pdfResolution, 77);
}

// Both dialogs are the window library's file dialog with an extension:
// each shows its own title, button text and types, and has an identity
// of its own.
TEST_F(ExportCommand, EachDialogShowsItsTextsTypesAndIdentity) {
  ASSERT_TRUE(gxScriptAdd("dialog 1234: cancel"));
  PRINTSETSTR settings{};
  EXPECT_EQ(winExportDialog(HWND(), record_->layoutSet, &settings), 0);
  GXFILEDLGFACE pdf{};
  ASSERT_TRUE(gxLastFileDialog(&pdf));
  ASSERT_TRUE(gxScriptAdd("dialog 1123: cancel"));
  EXPECT_EQ(Send(128), 0);
  GXFILEDLGFACE image{};
  ASSERT_TRUE(gxLastFileDialog(&image));
  EXPECT_EQ(pdf.dialog, WIN_EXPORT_PDF_DIALOG);
  EXPECT_EQ(std::u16string(pdf.title), u"Export to PDF");
  EXPECT_EQ(std::u16string(pdf.button), u"Export");
  EXPECT_EQ(pdf.types, 1);
  EXPECT_EQ(image.dialog, WIN_EXPORT_DIALOG);
  EXPECT_EQ(std::u16string(image.title), u"Export Design");
  EXPECT_EQ(std::u16string(image.button), u"Export");
  EXPECT_EQ(image.types, 3);
  EXPECT_NE(std::vector<uint8_t>(pdf.client, pdf.client + 16), std::vector<uint8_t>(image.client, image.client + 16));
  EXPECT_EQ(gxScriptPending(), 0u);
}

TEST_F(ExportCommand, ACellForAPrintEngineIsCroppedFromTheBottom) {
  const std::string path = dir_ + "/cell.png";
  const RECT crop{10, 20, 110, 70};  // 100 x 50 pixels, rows counted from the image's bottom
  EXPECT_EQ(winExportCellImage(view_, record_->layoutSet, -1, -1, -1, -1, std::u16string(path.begin(), path.end()).c_str(),
                               15, &crop, SIZE{200, 200}),
            1);
  int32_t w = 0, h = 0;
  PngSize(path, &w, &h);
  EXPECT_EQ(w, 100);
  EXPECT_EQ(h, 50);
  // Saved at 150 dpi: the pHYs chunk holds 5906 pixels per metre.
  const std::string b = kvtest::ReadFile(path);
  const size_t phys = b.find("pHYs");
  ASSERT_NE(phys, std::string::npos);
  EXPECT_EQ((uint8_t(b[phys + 6]) << 8) | uint8_t(b[phys + 7]), 5906);
  // A crop outside the image writes nothing.
  const RECT outside{300, 300, 400, 400};
  const std::string none = dir_ + "/none.png";
  EXPECT_EQ(winExportCellImage(view_, record_->layoutSet, -1, -1, -1, -1, std::u16string(none.begin(), none.end()).c_str(),
                               15, &outside, SIZE{200, 200}),
            0);
  EXPECT_FALSE(Exists(none));
}

// The tip's picture (control 27, 160 x 120): a sunken border on the
// control's edge and the picture fitted 3 pixels inside it, proportions
// kept and centred. A 40 x 20 green picture becomes 154 x 77 from (3, 21).
TEST_F(ExportCommand, TheTipsPictureIsFittedInsideItsSunkenBorder) {
  const uint16_t prefs = winWarnPrefs(), answers = winWarnPrefAnswers();
  winSaveWarnPrefs(static_cast<uint16_t>(prefs & ~0x8000), static_cast<uint16_t>(answers & ~0x8000));
  const std::string path = dir_ + "/last.png";
  HDC source = gxGetDIBDC(40, 20);
  ASSERT_NE(source, nullptr);
  gxSetMapMode(source, GX_MM_TEXT);
  HBRUSH green = gxCreateSolidBrush(0x00FF00);
  const RECT all{0, 0, 40, 20};
  gxFillRect(source, &all, green);
  gxDeleteBrush(green);
  ASSERT_TRUE(gxSaveDCImage(source, GX_IMG_PNG, kvos::ToUtf16(path).c_str(), 96, nullptr, nullptr));
  gxDeleteDC(source);
  struct Look {
    int32_t drawn = 0;
    std::vector<std::pair<POINT, uint32_t>> probes;
    std::vector<uint32_t> seen;
  } look;
  // The picture's top-left corner, its right and bottom edges, the pixels
  // just outside it, the border's two lines on the left and bottom.
  look.probes = {{{3, 21}, 0x00FF00},   {{156, 50}, 0x00FF00}, {{80, 97}, 0x00FF00}, {{80, 20}, 0xFFFFFF}, {{80, 98}, 0xFFFFFF},
                 {{2, 50}, 0xFFFFFF},   {{0, 50}, 0x808080},   {{1, 50}, 0x000000},  {{80, 119}, 0xFFFFFF},
                 {{80, 118}, 0xC0C0C0}, {{157, 50}, 0xFFFFFF}};
  gxTestSetDrawnItemHook(
      [](uint32_t dialog, int32_t item, HDC dc, void* user) {
        auto* l = static_cast<Look*>(user);
        if (dialog != 1221 || item != 1) return;
        ++l->drawn;
        l->seen.clear();
        for (const auto& p : l->probes) l->seen.push_back(gxGetPixel(dc, p.first.x, p.first.y) & 0xFFFFFF);
      },
      &look);
  ASSERT_TRUE(gxScriptAdd("dialog 1221: ok"));
  EXPECT_EQ(winPrintedTipOnce(HWND(), u"https://example.invalid/tips", kvos::ToUtf16(path).c_str()), 1);
  ASSERT_GT(look.drawn, 0);
  ASSERT_EQ(look.seen.size(), look.probes.size());
  for (size_t i = 0; i < look.probes.size(); ++i)
    EXPECT_EQ(look.seen[i], look.probes[i].second) << look.probes[i].first.x << "," << look.probes[i].first.y;
  // A path that names no picture leaves the frame empty inside its border.
  ASSERT_TRUE(gxScriptAdd("dialog 1221: ok"));
  EXPECT_EQ(winPrintedTipOnce(HWND(), u"https://example.invalid/tips", kvos::ToUtf16(dir_ + "/none.png").c_str()), 1);
  ASSERT_EQ(look.seen.size(), look.probes.size());
  EXPECT_EQ(look.seen[0], 0xFFFFFFu);
  EXPECT_EQ(look.seen[6], 0x808080u);
  gxTestSetDrawnItemHook(nullptr, nullptr);
  winSaveWarnPrefs(prefs, answers);
}

TEST_F(ExportCommand, TheTipAfterPrintingIsShownUntilItsBoxIsTicked) {
  const uint16_t prefs = winWarnPrefs(), answers = winWarnPrefAnswers();
  winSaveWarnPrefs(static_cast<uint16_t>(prefs & ~0x8000), static_cast<uint16_t>(answers & ~0x8000));
  // Shown, not ticked: asked again next time.
  ASSERT_TRUE(gxScriptAdd("dialog 1221: ok"));
  EXPECT_EQ(winPrintedTipOnce(HWND(), u"https://example.invalid/tips", nullptr), 1);
  EXPECT_EQ(winWarnPrefs() & 0x8000, 0);
  // Ticked and confirmed: remembered with its answer, and not shown again.
  ASSERT_TRUE(gxScriptAdd("dialog 1221: set 0 1; ok"));
  EXPECT_EQ(winPrintedTipOnce(HWND(), u"https://example.invalid/tips", nullptr), 1);
  EXPECT_NE(winWarnPrefs() & 0x8000, 0);
  EXPECT_NE(winWarnPrefAnswers() & 0x8000, 0);
  EXPECT_EQ(winPrintedTipOnce(HWND(), u"https://example.invalid/tips", nullptr), 1);
  EXPECT_EQ(gxScriptPending(), 0u);
  // Ticked and cancelled: the remembered answer is 0.
  winSaveWarnPrefs(static_cast<uint16_t>(prefs & ~0x8000), 0);
  ASSERT_TRUE(gxScriptAdd("dialog 1221: set 0 1; cancel"));
  EXPECT_EQ(winPrintedTipOnce(HWND(), u"https://example.invalid/tips", nullptr), 0);
  EXPECT_EQ(winPrintedTipOnce(HWND(), u"https://example.invalid/tips", nullptr), 0);
  winSaveWarnPrefs(prefs, answers);
}

}  // namespace
