// The barcode dialog's character button: the Character dialog edits the
// dialog's copy of the printed text's format, and only OK after a
// confirmed Character dialog gives the barcode the edited format.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "canvas/barcode.h"
#include "canvas/barcodedlg.h"
#include "canvas/objservices.h"
#include "doc/services.h"
#include "gxmemman/strings.h"
#include "gxwin/dlgres.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "painttest.h"

extern const GXRESTABLE gxres_kvl;

namespace {

// What the Character dialog was asked and answers.
int32_t g_answer = 1;
int32_t g_options = -1;
int32_t g_calls = 0;

int32_t CharacterDialog(HWND, DOCUMENTSTR*, CHARFMTSTR* format, int32_t options) {
  ++g_calls;
  g_options = options;
  if (g_answer > 0) format->size = 600;
  return g_answer;
}

TEST(BarcodeDialog, CharacterButtonGivesTheTextItsEditedFormat) {
  struct Case {
    const char* what;
    const char* script;
    int32_t answer;    // the Character dialog's answer
    int32_t result;    // the barcode dialog's
    bool takesFormat;  // the barcode's text gets a format of size 600
  } cases[] = {
      {"confirmed, then OK", "dialog 2179: press 30; ok", 1, 1, true},
      {"confirmed, then Cancel", "dialog 2179: press 30; cancel", 1, 0, false},
      {"cancelled, then OK", "dialog 2179: press 30; ok", 0, 1, false},
      {"could not run, then OK", "dialog 2179: press 30; ok", -1, 1, false},
  };
  const auto saved = docServices.characterFormat;
  docServices.characterFormat = CharacterDialog;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    painttest::Page page("pages 4800 4800 0\npara : \n", 4800, 4800);
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    page.view.currentPage = 0;
    const RECT r{1200, 1200, 3600, 2400};
    BARCODESTR* b = objCreateBarcode(&page.view, &r, 0);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(objLinkToPage(page.d, b, nullptr, 0, 0), 1);
    const int16_t before = objBarcodeCharFormat(b);
    const int16_t beforeSize = page.d->charFormats.entries[static_cast<uint16_t>(before)].size;
    ASSERT_NE(beforeSize, 600);
    g_answer = c.answer;
    g_calls = 0;
    g_options = -1;
    gxScriptClear();
    ASSERT_TRUE(gxScriptAdd(c.script));
    EXPECT_EQ(objBarcodeDialog(&page.view, b), c.result);
    EXPECT_EQ(gxScriptPending(), 0u);
    gxScriptClear();
    EXPECT_EQ(g_calls, 1);
    EXPECT_EQ(g_options, 3);
    const int32_t after = static_cast<uint16_t>(objBarcodeCharFormat(b));
    ASSERT_LT(after, page.d->charFormats.count);
    EXPECT_EQ(page.d->charFormats.entries[after].size == 600, c.takesFormat);
    if (!c.takesFormat) {
      EXPECT_EQ(objBarcodeCharFormat(b), before);
    }
  }
  docServices.characterFormat = saved;
}

}  // namespace

// Fitting a POSTNET barcode's rectangle to its bars only measures: the
// bar width the measurement finds for the rectangle stays out of the
// barcode's own record, which the document saves.
TEST(BarcodeFitSize, MeasuringLeavesTheBarcodesSettingsAsTheyWere) {
  painttest::Page page("pages 4800 4800 0\npara : \n", 4800, 4800);
  page.view.currentPage = 0;
  const RECT r{1200, 1200, 3600, 2400};
  BARCODESTR* b = objCreateBarcode(&page.view, &r, 0);
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(objLinkToPage(page.d, b, nullptr, 0, 0), 1);
  b->settings[0] = GX_BC_POSTNET;
  vmFree(b->text);
  b->text = gxCloneString(page.d->pools[DOCPOOL_MAIN], u"12345");
  ASSERT_NE(b->text, nullptr);
  for (const int32_t flags : {0, int32_t{GX_BCF_AUTOSIZE}}) {
    SCOPED_TRACE(flags);
    b->values[0] = flags;
    b->values[1] = 7;  // a bar width no measurement of this rectangle gives
    int32_t before[6];
    std::copy(std::begin(b->values), std::end(b->values), before);
    objBarcodeFitSize(page.d, b);
    EXPECT_TRUE(std::equal(std::begin(before), std::end(before), std::begin(b->values)));
  }
}
