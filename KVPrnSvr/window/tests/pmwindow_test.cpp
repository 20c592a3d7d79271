// The print manager's window drawn headless to PNG: each job's entry with
// its state icon, its lines and its progress bar in proportion (an empty bar
// without a maximum), the separator, the selected entry's frame, and the
// button's text following the selected job.
#include <gtest/gtest.h>

#include <string>

#include "gxwin/gdi.h"
#include "kvtest.h"
#include "window/pmwindow.h"

namespace pm {
namespace {

PMJOBARGS Args(const std::u16string& printer, const std::u16string& name) {
  PMJOBARGS a;
  a.jobName = name;
  a.printerName = printer;
  a.progPath = u"/opt/kv/kvl";
  return a;
}

class Window : public ::testing::Test {
 protected:
  void SetUp() override {
    manager.AddJob(Args(u"Lab", u"Summer"), nullptr, nullptr);
    manager.AddJob(Args(u"Office", u"Winter"), nullptr, nullptr);
    manager.GetNextJob(u"/opt/kv/kvl", u"Lab", &printing);
    printing->SetStatus(u"Printing sheet 3");
    printing->SetProgress(3, 10);
  }
  PMHOST host;
  CKVPrintManager manager{&host};
  PMJOBREF printing;
};

// Reads a pixel of the PNG back through a fresh image context.
struct Picture {
  HDC dc = nullptr;
  explicit Picture(int32_t width, int32_t height, const CKVPrintManager& m) {
    dc = gxGetDIBDC(width, height);
    GXFONTSPEC spec{};
    spec.height = 13;
    std::u16string(GX_TEST_FACE).copy(spec.face, GX_FACE_UNITS - 1);
    HFONT font = gxCreateFont(dc, &spec);
    gxSelectFont(dc, font);
    for (int32_t i = 0; i < m.Count(); ++i)
      pmDrawJob(dc, m, i, RECT{0, i * kPmEntryHeight, width, (i + 1) * kPmEntryHeight}, i == m.Selected());
  }
  ~Picture() { gxDeleteDC(dc); }
  COLORREF At(int32_t x, int32_t y) const { return gxGetPixel(dc, x, y) & 0xFFFFFF; }
};

TEST_F(Window, EntriesShowStateLinesAndProgress) {
  const int32_t width = 400;
  Picture p(width, 2 * kPmEntryHeight, manager);
  // The bar of the first entry: from 32 to width - 10, below the two text
  // lines (13 units each: the second at 4 + 13 + 2 ... ) to 6 above the
  // bottom; 3 of 10 done.
  const int32_t left = 32, right = width - 10, done = (right - left) * 3 / 10;
  const int32_t barY = kPmEntryHeight - 8;
  EXPECT_EQ(p.At(left + 1, barY), kPmProgressDone);
  EXPECT_EQ(p.At(left + done - 1, barY), kPmProgressDone);
  EXPECT_EQ(p.At(left + done + 1, barY), kPmProgressLeft);
  EXPECT_EQ(p.At(right - 1, barY), kPmProgressLeft);
  EXPECT_NE(p.At(right + 1, barY), kPmProgressLeft);
  // The second job has no maximum: an empty bar.
  EXPECT_EQ(p.At(left + 1, kPmEntryHeight + barY), kPmProgressLeft);
  // The separator under an entry; the selected (first) entry's frame
  // covers its own.
  EXPECT_EQ(p.At(200, 2 * kPmEntryHeight - 1), 0u);
  EXPECT_NE(p.At(200, kPmEntryHeight - 1), 0u);
  EXPECT_EQ(p.At(200, kPmEntryHeight - 1), p.At(1, 20));
  // The state icons: printing is filled, waiting is open in its middle.
  EXPECT_EQ(p.At(16, kPmEntryHeight / 2), 0u);
  EXPECT_NE(p.At(16, kPmEntryHeight + kPmEntryHeight / 2), 0u);
  EXPECT_EQ(p.At(9, kPmEntryHeight + kPmEntryHeight / 2), 0u);
  // Text on both lines of the first entry (the test face draws ink boxes).
  bool line1 = false, line2 = false;
  for (int32_t x = left; x < left + 80; ++x) {
    line1 = line1 || p.At(x, 4 + 8) != p.At(right + 2, 4 + 8);
    line2 = line2 || p.At(x, 4 + 13 + 2 + 8) != p.At(right + 2, 4 + 13 + 2 + 8);
  }
  EXPECT_TRUE(line1);
  EXPECT_TRUE(line2);
}

TEST_F(Window, SelectionFrameAndButtonText) {
  manager.Select(1);
  Picture p(300, 2 * kPmEntryHeight, manager);
  const COLORREF highlight = p.At(1, kPmEntryHeight + 20);
  EXPECT_NE(highlight, p.At(1, 20));  // only the selected entry is framed
  EXPECT_EQ(p.At(298, kPmEntryHeight + 20), highlight);
  EXPECT_EQ(manager.ButtonText(), PMS_CANCEL_JOB);
  manager.CancelOrDeleteJob(0);
  EXPECT_EQ(manager.ButtonText(), PMS_DELETE_JOB);
  const std::string png = kvtest::NewTempDir("window") + "/window.png";
  ASSERT_EQ(pmRenderWindow(manager, 300, png, GX_TEST_FACE), 1);
  const std::string bytes = kvtest::ReadFile(png);
  ASSERT_GT(bytes.size(), 8u);
  EXPECT_EQ(bytes.substr(1, 3), "PNG");
}

}  // namespace
}  // namespace pm
