// The preview pane of the Open dialog: the file the user names is loaded
// into the dialog's file preview window, which shows its first label in
// the pane; a file that is no design, or a folder, leaves only the fill.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "doc/document.h"
#include "frame/appframe.h"
#include "frametest.h"
#include "gxwin/dlgdraw.h"
#include "gxwin/gdi.h"
#include "gxwin/gxtest.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "windows/docrec.h"
#include "windows/pendingpreview.h"

namespace {

// What the pane showed after each step of the dialog: the number of its
// pixels that differ from the preview's fill (stock brush 4).
struct PaneLog {
  std::vector<int32_t> inked;
};

void ReadPane(uint32_t id, int32_t item, HDC dc, void* user) {
  if (id != 1055 || item != 4) return;
  HDC fill = gxGetDIBDC(1, 1);
  RECT one{0, 0, 1, 1};
  gxFillRect(fill, &one, gxGetStockBrush(4));
  const COLORREF background = gxGetPixel(fill, 0, 0);
  gxDeleteDC(fill);
  int32_t n = 0;
  for (int32_t y = 0; y < 200; ++y)
    for (int32_t x = 0; x < 160; ++x) n += gxGetPixel(dc, x, y) != background ? 1 : 0;
  static_cast<PaneLog*>(user)->inked.push_back(n);
}

class OpenPreview : public ::testing::Test {
 protected:
  void SetUp() override {
    UseDesignerResources();
    gxScriptClear();
    dir_ = kvtest::NewTempDir("openpreview");
    project_ = dir_ + "/summer.kvd";
    notes_ = dir_ + "/notes.kvd";
    ASSERT_TRUE(
        kvtest::WriteFile(project_, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd")));
    ASSERT_TRUE(kvtest::WriteFile(notes_, "no design in here"));
    gxTestSetDrawnItemHook(ReadPane, &log_);
  }
  void TearDown() override {
    gxTestSetDrawnItemHook(nullptr, nullptr);
    gxScriptClear();
  }
  std::string dir_, project_, notes_;
  PaneLog log_;
};

TEST_F(OpenPreview, ThePaneShowsTheChosenDesignAndOnlyTheFillForAnythingElse) {
  // Opened empty; then the project, a file that is no design, the folder,
  // and the project again.
  const std::string script = "dialog 1055: text 0 " + project_ + "; text 0 " + notes_ + "; text 0 " + dir_ +
                             "; text 0 " + project_ + "; ok";
  ASSERT_TRUE(gxScriptAdd(script.c_str()));
  char16_t name[261] = {0};
  int32_t newWindow = 0, filter = 1, stocks = 0;
  ASSERT_EQ(appOpenFileDialog(HWND(), name, &newWindow, &filter, &stocks), 1);
  EXPECT_EQ(kvos::ToUtf8(name), project_);
  ASSERT_EQ(log_.inked.size(), 5u);
  EXPECT_EQ(log_.inked[0], 0);
  EXPECT_GT(log_.inked[1], 160 * 200 / 20);
  EXPECT_EQ(log_.inked[2], 0);
  EXPECT_EQ(log_.inked[3], 0);
  EXPECT_GT(log_.inked[4], 160 * 200 / 20);
}

// Save As on a document with a pending preview text shows the file it
// proposes at once, before anything is picked; the text is used up when a
// file is chosen and kept when the dialog is cancelled. Without the text
// the pane waits for a pick.
TEST_F(OpenPreview, APendingPreviewTextShowsTheProposedFileAtOnceInSaveAs) {
  const WINPAGEDEF page{};
  DOCUMENTSTR* document = winNewDocument(&page);
  ASSERT_NE(document, nullptr);
  struct Case {
    const char* what;
    const char16_t* pending;
    const char* answer;
    int32_t result;
    bool inkedAtOnce, kept;
  } cases[] = {
      {"no pending text", nullptr, "ok", 1, false, false},
      {"an empty pending text", u"", "ok", 1, false, false},
      {"a pending text, cancelled", u"Summer", "cancel", 0, true, true},
      {"a pending text, chosen", u"Summer", "ok", 1, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(winSetPendingPreviewText(document, c.pending), 1);
    log_.inked.clear();
    // The dialog is only drawn once, as it opens, with the name proposed.
    ASSERT_TRUE(gxScriptAdd((std::string("dialog 1055: ") + c.answer).c_str()));
    char16_t name[261] = {0};
    const std::u16string proposed = kvos::ToUtf16(project_);
    proposed.copy(name, proposed.size());
    int32_t filter = 0;
    EXPECT_EQ(appSaveFileDialog(nullptr, name, &filter, document), c.result);
    ASSERT_EQ(log_.inked.size(), 1u);
    if (c.inkedAtOnce) EXPECT_GT(log_.inked[0], 160 * 200 / 20);
    else EXPECT_EQ(log_.inked[0], 0);
    const char16_t* left = winPendingPreviewText(document);
    if (c.kept) {
      ASSERT_NE(left, nullptr);
      EXPECT_EQ(std::u16string(left), c.pending);
    } else {
      EXPECT_EQ(left, nullptr);
    }
  }
  // A document that goes takes its text with it.
  ASSERT_EQ(winSetPendingPreviewText(document, u"Summer"), 1);
  winFreeDocument(document);
  EXPECT_EQ(winPendingPreviewText(document), nullptr);
}

}  // namespace
