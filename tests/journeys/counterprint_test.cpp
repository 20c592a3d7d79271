// Serial numbers on printed labels, as a user prints them from a control
// file: the sample project with a serial-number counter field on its first
// disc designs, five copies of each printed to a PDF file. Each label takes the
// counter's value at its place in the run, read back with poppler's
// pdftotext; the expected numbers follow from the counter's start, step and
// "#####" pattern, not from our own writer.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "labelframe.h"
#include "canvas/objtypes.h"
#include "data/counters.h"
#include "data/fields.h"
#include "doc/document.h"
#include "doc/layoutset.h"
#include "gxmemman/strings.h"
#include "gxwin/gdi.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "stocks/layoutgeom.h"
#include "store/frameattrs.h"
#include "windows/tests/sampleproject.h"

extern const GXRESTABLE gxres_kvl;

namespace {

const std::string kBin = std::string(KV_BIN_DIR);

// Inside the sample's first disc label, below its centre hole.
constexpr int32_t kX = 7700, kY = 10300, kW = 3400, kH = 300;

// The counter "Serial": start 1, step 1, pattern "#####".
bool AddCounter(DOCUMENTSTR* d) {
  const int32_t c = mrgFindOrAddCounter(d, u"Serial", 1);
  if (c < 0) return false;
  COUNTERSTR& counter = d->counters[c];
  counter.current = counter.working = counter.start = 1;
  counter.step = 1;
  gxCopyString(counter.format, u"#####", MRG_COUNTER_TEXT);
  return true;
}

// A text frame on a design of the first disc block showing "No " and the
// counter, in black.
bool AddCounterFrame(DOCUMENTSTR* d, int32_t design) {
  if (d->charFormats.count < 1) return false;
  const CHARFMTSTR base = d->charFormats.entries[0];
  CHARFMTSTR* format = sampleproject::AppendEntry(d, d->charFormats);
  if (!format) return false;
  *format = base;
  format->size = 200;
  for (int32_t i = 0; i < d->colours.count; ++i) {
    if (objGetColorValue(d, i, 1) == 0) {
      format->color = static_cast<uint8_t>(i);
      break;
    }
  }
  const char16_t start[] = {TC_FORMAT, 0, static_cast<char16_t>(d->charFormats.count - 1), 0, TC_FORMAT};
  GXCHAR e[200];
  const int32_t n = mrgMakeCounterElement(e, 200, u"Serial");
  if (n <= 0) return false;
  const std::u16string text = std::u16string(start, 5) + u"No " + std::u16string(e, e + n);

  // On the design's own page (the first design is on page 0).
  const int32_t page = stkDesignPageIndex(d->layoutSet, 0, design, 5, 0);
  return page >= 0 && AddLabelTextFrame(d, text, kX, kY, kW, kH, design, page);
}

// The numbers after "No " in a PDF's text, in reading order.
std::vector<std::string> SerialsIn(const std::string& pdf, const std::string& dir) {
  const std::string out = dir + "/pages.txt";
  const std::string command = "pdftotext -layout '" + pdf + "' '" + out + "' 2>'" + dir + "/pdftotext.err'";
  if (std::system(command.c_str()) != 0) return {};
  const std::string all = kvtest::ReadFile(out);
  std::vector<std::string> serials;
  for (size_t at = all.find("No "); at != std::string::npos; at = all.find("No ", at + 3)) {
    size_t end = at + 3;
    while (end < all.size() && std::isdigit(static_cast<unsigned char>(all[end]))) ++end;
    serials.push_back(all.substr(at + 3, end - at - 3));
  }
  return serials;
}

TEST(CounterPrintJourney, EachLabelShowsTheNextSerialNumber) {
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  gxScriptClear();
  const std::string dir = kvtest::NewTempDir("counterprint");
  const std::string project = dir + "/serials.kvd", pdf = dir + "/serials.pdf";
  int32_t designs = 0;
  {
    const std::string sample = std::string(KV_SOURCE_DIR) + "/samples/summer.kvd";
    VIEWSTR* v = winLoadDocument(kvos::ToUtf16(sample).c_str());
    ASSERT_NE(v, nullptr);
    DOCUMENTSTR* d = v->document;
    // Every design of the block carries the field: the counter steps with
    // each label of the block, whichever design it prints.
    designs = d->layoutSet && d->layoutSet->blocks && d->layoutSet->blocks[0]
                                ? d->layoutSet->blocks[0][0].designCount
                                : 0;
    bool added = designs > 0 && AddCounter(d);
    for (int32_t k = 0; k < designs && added; ++k) added = AddCounterFrame(d, k);
    const int32_t saved =
        added ? docSaveFile(nullptr, d, d->layoutSet, kvos::ToUtf16(project).c_str(), 0, nullptr, 0) : 0;
    winFreeLoadedDocument(v);
    ASSERT_TRUE(added);
    ASSERT_EQ(saved, 1);
  }
  const std::string control = dir + "/control.xml";
  ASSERT_TRUE(kvtest::WriteFile(control, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Korvaline-Control><Filename>" +
                                             project + "</Filename><Print><ToFile>" + pdf +
                                             "</ToFile><HidePrintingDialog/><Copies>5</Copies></Print>"
                                             "</Korvaline-Control>\n"));
  const std::string err = dir + "/kvl.err";
  const int status =
      std::system(("timeout 300 '" + kBin + "/kvl' '-@:" + control + "' >/dev/null 2>'" + err + "'").c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << kvtest::ReadFile(err);
  // Five copies of every design, one label after the other: 00001, 00002,
  // ... (two designs in the sample: ten labels).
  std::vector<std::string> expected;
  for (int32_t n = 1; n <= designs * 5; ++n) {
    char text[8];
    std::snprintf(text, sizeof text, "%05d", n);
    expected.push_back(text);
  }
  EXPECT_EQ(SerialsIn(pdf, dir), expected) << kvtest::ReadFile(dir + "/pdftotext.err");
}

}  // namespace
