// The print preview's frame dialog as its procedure answers it: the
// buttons' results, the zoom's range, the label borders check box and its
// flag, the page buttons and caption, and the size kept between openings.
#include "printing/preview.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "gxwin/gxwin.h"
#include "printing/printing.h"

namespace {

constexpr const char16_t* kDialogClass = u"KVTestPreviewFrame";
constexpr const char16_t* kPageClass = u"KVTestPreviewPage";

// Searches the window's direct children for the control id and gives a null handle when none has
// it; the check on children covers a window that has no child list.
HWND Item(HWND window, int32_t id) {
  int32_t count = 0;
  const HWND* children = gxGetChildren(window, &count);
  for (int32_t i = 0; children && i < count; ++i)
    if (gxGetWindowId(children[i]) == id) return children[i];
  return HWND();
}

// Packs a WM_COMMAND parameter with the control id in the low word and notification code 5 in the
// high word, the code the dialog takes as a click.
WPARAM Clicked(int32_t id) { return static_cast<WPARAM>(MAKEWPARAM(static_cast<uint16_t>(id), 5)); }

// A preview frame as the preview makes it: its buttons and check box, and
// the page area holding the job.
class PreviewDialog : public ::testing::Test {
 protected:
  // The settings file is opened before the sizes are written to it, and the program's print flags
  // are saved before a test can change them. The job reaches the dialog through the page area's
  // window data, so that child must exist and hold the pointer before messages are sent.
  void SetUp() override {
    ASSERT_TRUE(gxCfgOpen(u"KVPREVIEWDIALOGTEST"));
    // 640 x 480 differs from the 400 x 300 the frame is created with, so a test can tell that the
    // stored size was applied.
    gxWriteCfgInt(u"PrintPreview", u"Width", 640);
    gxWriteCfgInt(u"PrintPreview", u"Height", 480);
    gxRegisterButtonClass();
    // A class stays registered after a test ends, so later tests in the same process must not
    // register it again.
    if (!gxClassExists(kDialogClass)) {
      GXWNDCLASS c{0, prnPreviewDialogProc, 0, nullptr, kDialogClass};
      ASSERT_TRUE(gxRegisterClass(&c));
    }
    if (!gxClassExists(kPageClass)) {
      GXWNDCLASS c{0, DefWindowProc, 1, nullptr, kPageClass};
      ASSERT_TRUE(gxRegisterClass(&c));
    }
    prnProgramPrintFlags(&flags_, &flags2_);
    job_ = std::make_unique<PRINTJOBSTR>();
    // copy writes no terminating null; the text ends properly because make_unique zeroed the job.
    std::u16string(u"Office Laser").copy(job_->outputName, 511);
    std::u16string(u"Page %d of %d").copy(job_->pageLabelFormat, 63);
    const RECT frame{0, 0, 400, 300};
    dialog_ = gxCreateWindow(kDialogClass, u"Print Preview", WS_VISIBLE, &frame, HWND(), 0, nullptr, nullptr);
    ASSERT_TRUE(dialog_);
    // Leaves 100 units to the frame's right edge and 50 to its bottom, the distances the size test
    // expects to be kept.
    const RECT page{10, 10, 300, 250};
    HWND area = gxCreateWindow(kPageClass, u"", WS_CHILD | WS_VISIBLE, &page, dialog_, PRN_PV_PAGE, nullptr, nullptr);
    ASSERT_TRUE(area);
    // The window only borrows the job: job_ owns it and outlives the dialog, which TearDown
    // destroys first.
    gxSetWindowData(area, 0, reinterpret_cast<intptr_t>(job_.get()));
    for (int32_t id : {PRN_PV_PRINT, PRN_PV_CLOSE, PRN_PV_NEXT, PRN_PV_PREVIOUS, PRN_PV_ZOOM_IN, PRN_PV_ZOOM_OUT,
                       PRN_PV_DIALOG, PRN_PV_BORDERS}) {
      const RECT at{310, 10 + id * 20, 390, 28 + id * 20};
      ASSERT_TRUE(gxCreateWindow(u"BCBUTTON", u"", WS_CHILD | WS_VISIBLE, &at, dialog_, id, nullptr, nullptr));
    }
    job_->previewWindow = dialog_;
  }
  // A test may already have destroyed the dialog, hence the IsWindow check. The window goes before
  // the settings are closed because destroying it stores its size there.
  void TearDown() override {
    if (dialog_ && IsWindow(dialog_)) DestroyWindow(dialog_);
    prnSetProgramPrintFlags(flags_, flags2_);
    prnSetPrintState(0);
    gxCfgClose(0);
  }
  HWND dialog_ = HWND();
  std::unique_ptr<PRINTJOBSTR> job_;
  uint16_t flags_ = 0;
  uint32_t flags2_ = 0;
};

TEST_F(PreviewDialog, ButtonsAnswerWithTheirResults) {
  SendMessage(dialog_, WM_INITDIALOG, 0, 0);
  const struct {
    int32_t control, result;
  } cases[] = {{PRN_PV_PRINT, 1}, {PRN_PV_CLOSE, 2}, {PRN_PV_NEXT, 3}, {PRN_PV_PREVIOUS, 4}, {PRN_PV_DIALOG, 5}};
  for (const auto& c : cases) {
    // Cleared before each click, so the result read back cannot be left over from the previous
    // button.
    prnSetPrintState(0);
    EXPECT_EQ(SendMessage(dialog_, WM_COMMAND, Clicked(c.control), 0), 1) << c.control;
    EXPECT_EQ(prnPrintCancelled(nullptr), c.result) << c.control;
  }
  // Another notification of the same control is not a click.
  prnSetPrintState(0);
  SendMessage(dialog_, WM_COMMAND, MAKEWPARAM(PRN_PV_PRINT, 1), 0);
  EXPECT_EQ(prnPrintCancelled(nullptr), 0);
  // Print is enabled while the job has an output.
  EXPECT_TRUE(IsWindowEnabled(Item(dialog_, PRN_PV_PRINT)));
  job_->outputName[0] = 0;
  // Emptying the name sends the window nothing; setting the caption is what makes the dialog look
  // at the job's output again.
  SendMessage(dialog_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"Page 1 of 1"));
  EXPECT_FALSE(IsWindowEnabled(Item(dialog_, PRN_PV_PRINT)));
}

TEST_F(PreviewDialog, ZoomStaysWithinItsRange) {
  const struct {
    int32_t from, control, to;
    bool zoomIn, zoomOut;  // enabled afterwards
  } cases[] = {
      {3, PRN_PV_ZOOM_IN, 4, false, true},
      {4, PRN_PV_ZOOM_IN, 4, false, true},
      {1, PRN_PV_ZOOM_OUT, 0, true, false},
      {0, PRN_PV_ZOOM_OUT, 0, true, false},
      {2, PRN_PV_ZOOM_IN, 3, true, true},
  };
  for (const auto& c : cases) {
    job_->previewZoom = c.from;
    // Sent straight to the dialog, so the command arrives even when its button is disabled, as in
    // the second row: zoom in at 4 must stay at 4.
    SendMessage(dialog_, WM_COMMAND, Clicked(c.control), 0);
    EXPECT_EQ(job_->previewZoom, c.to) << c.from << " " << c.control;
    EXPECT_EQ(IsWindowEnabled(Item(dialog_, PRN_PV_ZOOM_IN)) != 0, c.zoomIn) << c.from << " " << c.control;
    EXPECT_EQ(IsWindowEnabled(Item(dialog_, PRN_PV_ZOOM_OUT)) != 0, c.zoomOut) << c.from << " " << c.control;
  }
}

TEST_F(PreviewDialog, BordersCheckBoxFollowsTheProgramFlagAndKeepsIt) {
  // The flag is set before WM_INITDIALOG, since that message is where the check box takes its
  // first state from.
  prnSetProgramPrintFlags(flags_, flags2_ | PRN_FLAG2_PREVIEW_BORDERS);
  SendMessage(dialog_, WM_INITDIALOG, 0, 0);
  HWND borders = Item(dialog_, PRN_PV_BORDERS);
  EXPECT_EQ(SendMessage(borders, 1242, 0, 0), 1);
  SendMessage(dialog_, WM_COMMAND, Clicked(PRN_PV_BORDERS), 0);
  uint32_t flags2 = 0;
  prnProgramPrintFlags(nullptr, &flags2);
  EXPECT_EQ(SendMessage(borders, 1242, 0, 0), 0);
  EXPECT_EQ(flags2 & PRN_FLAG2_PREVIEW_BORDERS, 0u);
  // The default of -1 tells a stored 0 from an entry that was never written.
  EXPECT_EQ(gxGetCfgInt(u"BCPlumerix", u"PrintPreviewBorders", -1), 0);
  SendMessage(dialog_, WM_COMMAND, Clicked(PRN_PV_BORDERS), 0);
  prnProgramPrintFlags(nullptr, &flags2);
  EXPECT_EQ(SendMessage(borders, 1242, 0, 0), 1);
  EXPECT_NE(flags2 & PRN_FLAG2_PREVIEW_BORDERS, 0u);
  EXPECT_EQ(gxGetCfgInt(u"BCPlumerix", u"PrintPreviewBorders", -1), 1);
}

TEST_F(PreviewDialog, PageButtonsAndCaptionFollowThePage) {
  HWND previous = Item(dialog_, PRN_PV_PREVIOUS), next = Item(dialog_, PRN_PV_NEXT);
  job_->previewPageCount = 3;
  // On the last page the focus leaves next for previous.
  job_->previewPage = 2;
  SetFocus(next);
  // 3 is the result of the next button; updating the controls must clear it, or the preview would
  // go on seeing that click.
  prnSetPrintState(3);
  // previewPage counts from 0 while the caption counts from 1, so page 2 of a count of 3 reads
  // "Page 3 of 3".
  prnPreviewPageControls(job_.get());
  EXPECT_EQ(GetFocus(), previous);
  EXPECT_FALSE(IsWindowEnabled(next));
  EXPECT_TRUE(IsWindowEnabled(previous));
  EXPECT_EQ(prnPrintCancelled(nullptr), 0);
  char16_t caption[256] = {0};
  GetWindowText(dialog_, caption, 256);
  EXPECT_EQ(std::u16string(caption), u"Page 3 of 3");
  // On the first page, from previous to next.
  job_->previewPage = 0;
  prnPreviewPageControls(job_.get());
  EXPECT_EQ(GetFocus(), next);
  EXPECT_FALSE(IsWindowEnabled(previous));
  EXPECT_TRUE(IsWindowEnabled(next));
  // A title text of up to 127 characters is shown whole, its numbers
  // filled in.
  const std::u16string lead(110, u'-');
  (lead + u" %d/%d").copy(job_->pageLabelFormat, 127);
  // The format is 110 dashes plus 6 characters, 116 in all; with the numbers filled in the caption
  // has 114.
  prnPreviewPageControls(job_.get());
  GetWindowText(dialog_, caption, 256);
  EXPECT_EQ(std::u16string(caption), lead + u" 1/3");
}

TEST_F(PreviewDialog, SizeIsKeptBetweenOpenings) {
  SendMessage(dialog_, WM_INITDIALOG, 0, 0);
  RECT box{};
  GetWindowRect(dialog_, &box);
  EXPECT_EQ(box.right - box.left, 640);
  EXPECT_EQ(box.bottom - box.top, 480);
  // The page area grows with the dialog, keeping its distances.
  MoveWindow(dialog_, box.left, box.top, 700, 520, TRUE);
  // Sent by hand with the size just set, so the layout under test runs with known numbers.
  SendMessage(dialog_, WM_SIZE, 0, MAKELPARAM(700, 520));
  RECT page{};
  GetWindowRect(Item(dialog_, PRN_PV_PAGE), &page);
  GetWindowRect(dialog_, &box);
  // In the 700 x 520 dialog the page area now ends at 600 across and 470 down, measured from the
  // dialog's corner.
  EXPECT_EQ(box.right - page.right, 100);
  EXPECT_EQ(box.bottom - page.bottom, 50);
  DestroyWindow(dialog_);
  // Read only after the window is destroyed, which is when the size is stored; the job's window
  // handle is cleared by then too.
  EXPECT_EQ(gxGetCfgInt(u"PrintPreview", u"Width", 0), 700);
  EXPECT_EQ(gxGetCfgInt(u"PrintPreview", u"Height", 0), 520);
  EXPECT_EQ(job_->previewWindow, HWND());
}

TEST(PreviewItems, EveryItemOfThePageIsMarkedDone) {
  // The third item starts out done and must stay so: marking sets the value to 1 and does not
  // toggle it.
  PRNPREVIEWITEM items[3] = {{4, 0}, {5, 0}, {6, 1}};
  PRNPREVIEWPAGE page{3, items};
  prnMarkPreviewItems(&page);
  for (const auto& i : items) EXPECT_EQ(i.done, 1) << i.item;
  // A null page must be accepted and do nothing; the test passes here simply by returning.
  prnMarkPreviewItems(nullptr);
}

}  // namespace
