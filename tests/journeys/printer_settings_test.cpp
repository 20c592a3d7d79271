// A user sets a printer up before printing: Printer Setup picks the
// printer from the list, its settings button opens the printer's own
// settings (A4 on both sides, in high quality), and the sample project
// printed afterwards reaches the printer with those settings. The printer
// is a real IPP printer of the test's own; what arrives is read back from
// the printer's job and its PDF.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "doc/view.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "gxwin/print.h"
#include "ipp_printer.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "printing/printing.h"
#include "printing/printsetup.h"
#include "windows/docio.h"
#include "windows/winerror.h"

extern const GXRESTABLE gxres_kvl;

namespace {

std::string Sample() {
  return std::filesystem::canonical(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd").string();
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(PrinterSettingsJourney, SettingsChosenInPrinterSetupReachThePrintedJob) {
  kvtest::printer::IppPrinter printer;
  ASSERT_TRUE(printer.Ok()) << printer.StartLog();
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  winInstallStoreUi();
  gxScriptClear();
  VIEWSTR* view = winLoadDocument(kvos::ToUtf16(Sample()).c_str());
  ASSERT_NE(view, nullptr);

  // Printer Setup: the list's first printer (the CUPS one comes before the
  // file printers), its settings opened and answered, then OK.
  ASSERT_TRUE(gxScriptAdd("dialog 2006: set 3 2; pick 0 0; press 13; ok"));
  ASSERT_TRUE(gxScriptAdd("dialog 60100: pick 0 2; pick 1 1; pick 2 2; ok"));
  ASSERT_EQ(prnPrinterSetupCommand(HWND()), 1);
  EXPECT_EQ(gxScriptPending(), 0u);
  EXPECT_EQ(gxScriptUnscripted(), 0);
  char16_t current[GX_PRINTER_NAME_UNITS + 1] = {0};
  gxGetCurrentPrinter(current, GX_PRINTER_NAME_UNITS + 1);
  EXPECT_EQ(std::u16string(current), printer.Name16());

  PRINTREQSTR r{};
  r.copies = 1;
  r.hideProgressDialog = 1;
  ASSERT_EQ(prnPrintDocument(nullptr, view->document, view, -1, 0, &r, nullptr, nullptr), 1);
  EXPECT_EQ(printer.WaitForJobEnd(1), 9);
  const std::string attributes = printer.JobAttributes(1);
  for (const char* expected : {"media (keyword) = iso_a4_210x297mm", "sides (keyword) = two-sided-long-edge",
                               "print-quality (enum) = high", "copies (integer) = 1"})
    EXPECT_TRUE(Has(attributes, expected)) << expected << "\n" << attributes;
  const std::vector<std::string> files = printer.JobFiles(1);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(kvtest::printer::Run("qpdf --check '" + files[0] + "' >/dev/null 2>&1"), 0);
  EXPECT_FALSE(kvtest::printer::PdfField(kvtest::printer::PdfInfo(files[0]), "Pages").empty());

  // Back to the printer's defaults: the next job carries none of them.
  ASSERT_TRUE(gxScriptAdd("dialog 2006: press 13; ok"));
  ASSERT_TRUE(gxScriptAdd("dialog 60100: pick 0 0; pick 1 0; pick 2 1; ok"));
  ASSERT_EQ(prnPrinterSetupCommand(HWND()), 1);
  ASSERT_EQ(prnPrintDocument(nullptr, view->document, view, -1, 0, &r, nullptr, nullptr), 1);
  EXPECT_EQ(printer.WaitForJobEnd(2), 9);
  const std::string plain = printer.JobAttributes(2);
  EXPECT_FALSE(Has(plain, "two-sided")) << plain;
  EXPECT_FALSE(Has(plain, "iso_a4")) << plain;
  winFreeLoadedDocument(view);
  gxSetCurrentPrinter(nullptr);
  gxScriptClear();
}

}  // namespace
