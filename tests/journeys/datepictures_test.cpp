// Date pictures as a user places them: the country's long date form set to
// day, full month and four-digit year, a text frame added to the sample, the
// long date chosen in Insert Field at a fixed time; the field shows the date
// in that form,
// the project is saved, opened again a year later (the field follows the
// day it is opened on), and printed to a PDF file. The clock is the test's:
// nothing depends on the machine's time or locales.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "canvas/objtypes.h"
#include "data/fields.h"
#include "dialogs/insertfielddlg.h"
#include "doc/document.h"
#include "doc/textstore.h"
#include "gxwin/country.h"
#include "gxwin/gdi.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "labelframe.h"
#include "render.h"
#include "text/layout.h"
#include "text/textenter.h"
#include "windows/docio.h"
#include "windows/docstore.h"

extern const GXRESTABLE gxres_kvl;

namespace {

constexpr int32_t kX = 7700, kY = 10300, kW = 3400, kH = 300;

int64_t g_now = 0;
void TestClock(GXFILETIME* now) {
  const uint64_t ticks = uint64_t(g_now + 11644473600LL) * 10000000ULL;
  now->dwLowDateTime = uint32_t(ticks);
  now->dwHighDateTime = uint32_t(ticks >> 32);
}

TEXTFRAMESTR* DateFrame(DOCUMENTSTR* d) {
  for (OBJECTSTR* o = d->pageCount > 0 ? d->pages[0].firstObject : nullptr; o; o = o->next)
    if (o->type == OBJ_TEXTFRAME && o->x == kX && o->y == kY) return static_cast<TEXTFRAMESTR*>(o);
  return nullptr;
}

// The shown text of the first date element of a paragraph ("" when none).
std::string FirstDate(const PARAGRAPHSTR* p) {
  for (uint32_t i = 0; p && p->text && i + 3 < p->length;) {
    const GXCHAR u = p->text[i];
    if (u == TC_FORMAT) {
      i += 5;
      continue;
    }
    if (u != TC_FIELD) {
      ++i;
      continue;
    }
    if (p->text[i + 2] == MRG_FIELD_DATETIME) {
      std::string out;
      const GXCHAR* q = p->text + i + 3;
      for (const GXCHAR* v = q + q[0]; *v; ++v) out += static_cast<char>(*v);
      return out;
    }
    i += p->text[i + 1] + 6u;
  }
  return std::string();
}

TEST(DatePictureJourney, InsertedDateFollowsTheCountrysLongFormSavedReopenedAndPrinted) {
  setenv("TZ", "UTC", 1);
  setenv("LC_ALL", "C", 1);
  tzset();
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  gxScriptClear();
  mrgSetFieldClock(TestClock);
  // Day, full month, four-digit year, in that order, between blanks.
  GXCOUNTRYDATES country{};
  country.flags = (2 << 13) | 0x0040 | 0x0800 | 0x1000;
  country.shortSeparator = u'.';
  country.longSeparator1[0] = u' ';
  country.longSeparator2[0] = u' ';
  gxSetCountryDates(&country);

  const std::string dir = kvtest::NewTempDir("date-picture-journey");
  const std::string path = dir + "/dated.kvd", pdf = dir + "/dated.pdf";
  g_now = 1797154215;  // 2026-12-13 09:30:15 UTC
  {
    const std::string sample = std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd";
    VIEWSTR* v = winLoadDocument(kvos::ToUtf16(sample).c_str());
    ASSERT_NE(v, nullptr);
    DOCUMENTSTR* d = v->document;
    ASSERT_TRUE(AddLabelTextFrame(d, u"x", kX, kY, kW, kH));
    TEXTFRAMESTR* frame = DateFrame(d);
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(txtActivateStore(frame->store, v), 1);
    v->toolMode = 1;
    // Insert Field, field page: the date kind (1) in its long form (the
    // second entry of the date forms).
    ASSERT_TRUE(gxScriptAdd("dialog 2133: set 5 1; set 6 1; press 1; cancel"));
    ASSERT_EQ(dlgInsertFieldDialog(d, v, 0), 1);
    EXPECT_EQ(gxScriptPending(), 0u);
    txtFormatStoreFully(frame->store, v, 0);
    EXPECT_EQ(FirstDate(frame->store->first), "13 December 2026");
    const int32_t saved = docSaveFile(nullptr, d, d->layoutSet, kvos::ToUtf16(path).c_str(), 0, nullptr, 0);
    gxClearUndo(nullptr);
    winFreeLoadedDocument(v);
    ASSERT_EQ(saved, 1);
  }
  // A year later the reopened field shows that day, in the same form, and
  // the project prints.
  g_now = 1830000000;  // 2027-12-28 10:40:00 UTC
  std::string error;
  kvrender::Loaded* loaded = kvrender::LoadDocument(path, false, &error);
  ASSERT_NE(loaded, nullptr) << error;
  TEXTFRAMESTR* frame = DateFrame(kvrender::Document(loaded));
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(FirstDate(frame->store->first), "28 December 2027");
  kvrender::Options options;
  options.print = true;
  options.pages = true;
  options.dpi = 72;
  HDC printed = kvrender::Render(loaded, options, &error, pdf.c_str());
  ASSERT_NE(printed, nullptr) << error;
  gxDeleteDC(printed);
  kvrender::FreeDocument(loaded);
  EXPECT_EQ(kvtest::ReadFile(pdf).substr(0, 5), "%PDF-");
  gxSetCountryDates(nullptr);
  mrgSetFieldClock(nullptr);
}

}  // namespace
