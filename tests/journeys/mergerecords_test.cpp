// Choosing the merge records to print, as a user does it: the sample
// project with a text frame of two merge fields and a CSV file of three
// people attached, the Select Merge Records command sent to the design
// view (from the menu, 4017, and from the merge strip, 4063), the dialog
// answered with the records ticked, the project saved by kvedit, and the
// saved project printed by the designer from a control file. pdftotext
// reads back whose labels were printed; the names come from the CSV the
// test wrote.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "doc/document.h"
#include "gxmemman/strings.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "labelframe.h"
#include "printer_tools.h"
#include "windows/tests/sampleproject.h"
#include "windows/viewcommand.h"
#include "windows/docio.h"
#include "windows/docrec.h"
#include "data/mergefields.h"

extern const GXRESTABLE gxres_kvl;

namespace {

const std::string kBin = std::string(KV_BIN_DIR);

// The sample with "<Name> <City>" in a frame on its first disc design and
// `csv` attached as its merge source (delimited text whose first record
// names the fields), saved as `path`.
bool SaveSampleWithMergeSource(const std::string& path, const std::string& csv) {
  const std::string sample = std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd";
  VIEWSTR* v = winLoadDocument(kvos::ToUtf16(sample).c_str());
  if (!v) return false;
  DOCUMENTSTR* d = v->document;
  bool ok = AddLabelTextFrame(d, MergeFieldElement(0) + u" " + MergeFieldElement(1), 7700, 10300, 3400, 300);
  vmFree(d->mergeSourceName);
  d->mergeSourceName = gxCloneString(winMainPool(d), kvos::ToUtf16(csv).c_str());
  d->mergeDriver = 3;  // delimited text
  d->sourceMissing = 0;
  d->flags |= DOCF_FIELD_NAMES;
  ok = ok && d->mergeSourceName && docSaveFile(nullptr, d, d->layoutSet, kvos::ToUtf16(path).c_str(), 0, nullptr, 0) == 1;
  winFreeLoadedDocument(v);
  return ok;
}

// The text of the whole PDF as pdftotext reads it.
std::string PdfText(const std::string& pdf, const std::string& dir) {
  const std::string out = dir + "/pages.txt";
  if (std::system(("pdftotext -layout '" + pdf + "' '" + out + "' 2>/dev/null").c_str()) != 0) return {};
  return kvtest::ReadFile(out);
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(MergeRecordsJourney, TheRecordsChosenInTheDialogAreWhatPrints) {
  struct Case {
    const char* name;
    int command;
    std::string answers;
    std::vector<std::string> printed, absent;
  };
  // The dialog's rows are the records after the line of field names, one
  // check box each; all start ticked.
  const Case cases[] = {
      {"the menu's command, the second record only", 4017, "dialog 2215: set 0 0; set 2 0; ok\n", {"Bergstrom"},
       {"Alvarez", "Chakraborty"}},
      {"the strip's command, the first and the last", 4063, "dialog 2215: set 1 0; ok\n", {"Alvarez", "Chakraborty"},
       {"Bergstrom"}},
      {"cancelled, every record", 4017, "dialog 2215: set 0 0; set 1 0; cancel\n",
       {"Alvarez", "Bergstrom", "Chakraborty"}, {}},
  };
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  gxScriptClear();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = kvtest::NewTempDir("mergerecords");
    const std::string csv = dir + "/people.csv", project = dir + "/merge.kvd", chosen = dir + "/chosen.kvd";
    ASSERT_TRUE(kvtest::WriteFile(csv, "Name,City\r\nAlvarez,Quito\r\nBergstrom,Malmo\r\nChakraborty,Pune\r\n"));
    ASSERT_TRUE(SaveSampleWithMergeSource(project, csv));
    // The command reaches the design view through kvedit; the dialog is
    // answered from the window library's script.
    kvtest::WriteFile(dir + "/edit.txt", "view-command " + std::to_string(c.command) + "\n");
    kvtest::WriteFile(dir + "/answers.txt", c.answers);
    const std::string edited = kvtest::printer::Output("GX_SCRIPT='" + dir + "/answers.txt' '" + kBin + "/kvedit' '" +
                                                       project + "' '" + dir + "/edit.txt' '" + chosen + "' 2>&1");
    ASSERT_TRUE(Has(edited, "saved " + chosen)) << edited;
    // The saved project prints its chosen records, the merge source being
    // the one it carries.
    const std::string pdf = dir + "/chosen.pdf", control = dir + "/control.xml";
    kvtest::WriteFile(control, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Korvaline-Control><Filename>" + chosen +
                                   "</Filename><Print><ToFile>" + pdf +
                                   "</ToFile><HidePrintingDialog/></Print></Korvaline-Control>\n");
    const int status =
        std::system(("timeout 300 '" + kBin + "/kvl' '-@:" + control + "' >/dev/null 2>'" + dir + "/kvl.err'").c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << kvtest::ReadFile(dir + "/kvl.err");
    const std::string text = PdfText(pdf, dir);
    ASSERT_FALSE(text.empty());
    for (const std::string& name : c.printed) EXPECT_TRUE(Has(text, name)) << name << " is not printed:\n" << text;
    for (const std::string& name : c.absent) EXPECT_FALSE(Has(text, name)) << name << " is printed:\n" << text;
  }
}

}  // namespace

namespace {

// Display Merge Record, from the menu (504) and the merge strip (4070): the
// record chosen in the dialog is the one the design shows.
TEST(MergeRecordsJourney, TheRecordChosenToDisplayIsShown) {
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  for (const uint32_t command : {504u, 4070u}) {
    SCOPED_TRACE(command);
    gxScriptClear();
    const std::string dir = kvtest::NewTempDir("mergedisplay");
    const std::string csv = dir + "/people.csv", project = dir + "/merge.kvd";
    ASSERT_TRUE(kvtest::WriteFile(csv, "Name,City\r\nAlvarez,Quito\r\nBergstrom,Malmo\r\nChakraborty,Pune\r\n"));
    ASSERT_TRUE(SaveSampleWithMergeSource(project, csv));
    VIEWSTR* view = winLoadDocument(kvos::ToUtf16(project).c_str());
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(gxScriptAdd("dialog 2169: set 0 1; set 1 2; ok"));
    winViewCommand(view, command, 0, 0);
    EXPECT_EQ(gxScriptPending(), 0u) << "the dialog opened";
    EXPECT_NE(view->document->flags & MRG_FLAG_SHOW_VALUES, 0);
    EXPECT_EQ(view->document->previewRecord, 2);
    winFreeLoadedDocument(view);
  }
  gxScriptClear();
}

}  // namespace
