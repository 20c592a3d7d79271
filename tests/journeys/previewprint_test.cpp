// Journey: Print Preview from the Print dialog, as a user runs it: the
// dialog's Preview button opens the preview of the mailing sample (three
// pages, one a merge record), the preview's buttons page through it and
// its Print button prints the job with the dialog's settings; its Close
// button ends the job with nothing printed. The same from the design
// view's Print Preview command in kvedit. Each page shown takes one
// scripted step of the preview (window 1064), whose presses click its
// buttons.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "gxwin/print.h"
#include "kvtest.h"
#include "printer_tools.h"
#include "printing/printsetup.h"

namespace {

std::string Bin(const std::string& name) { return std::string(KV_BIN_DIR) + "/" + name; }

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(PreviewPrintJourney, ThePreviewPagesAndPrintsOrCloses) {
  struct Case {
    const char* what;
    std::string steps;  // the preview's steps, one a page shown
    size_t taken;       // steps the preview takes
    int status;
    int pages;  // printed; 0 none
  } cases[] = {
      {"next, next, back, Print", "press 11; ok\npress 11; ok\npress 12; ok\npress 1; ok\n", 4, 0, 3},
      {"Print from the first page", "press 1; ok\n", 1, 0, 3},
      {"next, then Close", "press 11; ok\npress 2; ok\n", 2, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = kvtest::NewTempDir("previewprint");
    for (const char* name : {"mailing.kvd", "mailing.csv"})
      ASSERT_TRUE(kvtest::WriteFile(dir + "/" + name,
                                    kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/samples/" + name)));
    const std::string pdf = dir + "/out.pdf";
    kvtest::WriteFile(dir + "/control.xml",
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Korvaline-Control><Filename>" + dir +
                          "/mailing.kvd</Filename><Print><ToFile>" + pdf + "</ToFile></Print></Korvaline-Control>\n");
    std::string answers = "dialog 2002: press 3; ok\n";
    for (size_t at = 0; at < c.steps.size();) {
      const size_t end = c.steps.find('\n', at);
      answers += "dialog 1064: " + c.steps.substr(at, end - at) + "\n";
      at = end + 1;
    }
    kvtest::WriteFile(dir + "/answers.txt", answers);
    const int status = std::system(("cd '" + dir + "' && GX_TRACE=1 GX_SCRIPT='" + dir +
                                    "/answers.txt' timeout 300 " + Bin("kvl") + " '-@:" + dir +
                                    "/control.xml' >'" + dir + "/out.txt' 2>&1")
                                       .c_str());
    const std::string out = kvtest::ReadFile(dir + "/out.txt");
    ASSERT_TRUE(WIFEXITED(status)) << out;
    EXPECT_EQ(WEXITSTATUS(status), c.status) << out;
    EXPECT_EQ(Count(out, "dialog 1064 -> "), c.taken) << out;
    if (c.pages == 0) {
      EXPECT_FALSE(std::filesystem::exists(pdf)) << out;
      continue;
    }
    const std::string info = kvtest::printer::PdfInfo(pdf);
    EXPECT_NE(info.find("Pages:           " + std::to_string(c.pages) + "\n"), std::string::npos) << info << out;
  }
}

TEST(PreviewPrintJourney, ThePreviewCommandOfTheDesignViewPagesAndPrints) {
  // Print Preview (122) from kvedit: the Print dialog with the PDF file
  // printer picked, the preview paged forward and printed, the file named
  // in the file printer's dialog (2990).
  PRNPRINTERLIST list;
  prnFillPrinterList(HWND(), &list);
  int32_t pdfPrinter = -1;
  for (int32_t i = 0; i < list.count; ++i)
    if (std::u16string(list.names.data() + list.starts[i]) == GX_PDF_PRINTER) pdfPrinter = i;
  ASSERT_GE(pdfPrinter, 0);
  const std::string dir = kvtest::NewTempDir("previewprint-kvedit");
  for (const char* name : {"mailing.kvd", "mailing.csv"})
    ASSERT_TRUE(
        kvtest::WriteFile(dir + "/" + name, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/samples/" + name)));
  const std::string pdf = dir + "/out.pdf";
  kvtest::WriteFile(dir + "/edit.txt", "view-command 122\n");
  kvtest::WriteFile(dir + "/answers.txt", "dialog 2002: pick 2 " + std::to_string(pdfPrinter) +
                                              "; ok\ndialog 1064: press 11; ok\ndialog 1064: press 1; ok\n"
                                              "dialog 2990: text 0 " + pdf + "; ok\ndialog 2005: ok\n");
  const int status = std::system(("cd '" + dir + "' && GX_TRACE=1 GX_SCRIPT=answers.txt timeout 300 " +
                                  Bin("kvedit") + " mailing.kvd edit.txt >out.txt 2>&1")
                                     .c_str());
  const std::string out = kvtest::ReadFile(dir + "/out.txt");
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
  EXPECT_EQ(Count(out, "dialog 1064 -> "), 2u) << out;
  EXPECT_EQ(Count(out, "(default)"), 0u) << out;
  const std::string info = kvtest::printer::PdfInfo(pdf);
  EXPECT_NE(info.find("Pages:           3\n"), std::string::npos) << info << out;
}

}  // namespace
