// Fields in a label's text, as a user makes them: a text frame on the
// sample project's first page with a page number, a date, the file name,
// an automatic number and a serial-number counter; the project is saved,
// opened again, laid out and rendered by kvrender. The values are read back
// from the laid-out elements: the text each shows and the width of the
// test face's fixed advances; the rendered page shows each character's ink
// where the layout put it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <string>

#include "canvas/objtypes.h"
#include "data/counters.h"
#include "data/fields.h"
#include "doc/document.h"
#include "gxmemman/strings.h"
#include "gxwin/gdi.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "kvtest.h"
#include "labelframe.h"
#include "render.h"
#include "store/frameattrs.h"
#include "text/textenter.h"
#include "windows/viewcommand.h"
#include "windows/tests/sampleproject.h"

extern const GXRESTABLE gxres_kvl;

namespace {

// 2026-12-13 09:30:15 UTC, the time the date field was inserted.
constexpr uint32_t kInserted = 1797154215u;
// Inside the sample's disc label (its design page shows only what lies in
// the label's shape: the page view clips to the label), below the centre
// hole and in front of the label's other objects.
constexpr int32_t kX = 7700, kY = 10300, kW = 3400, kH = 300;

const char kShown[] = "1 2026-12-13 fields.kvd 1. A-042";

// A text frame on page 0 in the test face with the five fields.
bool AddFieldFrame(DOCUMENTSTR* d) {
  // The test face as a font of the document and a character format of it.
  DOCFONTSTR* font = sampleproject::AppendEntry(d, d->fonts);
  if (!font || d->charFormats.count < 1) return false;
  gxCopyString(font->face, u"KV Test Fixed", 30);
  const CHARFMTSTR base = d->charFormats.entries[0];
  CHARFMTSTR* fixed = sampleproject::AppendEntry(d, d->charFormats);
  if (!fixed) return false;
  *fixed = base;
  fixed->font = static_cast<int16_t>(d->fonts.count - 1);
  fixed->size = 200;
  // Black ink, whichever entry of the document's colours holds it.
  for (int32_t i = 0; i < d->colours.count; ++i) {
    if (objGetColorValue(d, i, 1) == 0) {
      fixed->color = static_cast<uint8_t>(i);
      break;
    }
  }
  const char16_t format[] = {TC_FORMAT, 0, static_cast<char16_t>(d->charFormats.count - 1), 0, TC_FORMAT};
  // The serial-number counter the field names.
  const int32_t c = mrgFindOrAddCounter(d, u"Disc", 1);
  if (c < 0) return false;
  COUNTERSTR& counter = d->counters[c];
  counter.current = counter.working = 42;
  gxCopyString(counter.format, u"A-###", MRG_COUNTER_TEXT);

  std::u16string text(format, 5);
  GXCHAR e[400];
  auto field = [&](int32_t n) {
    text.append(e, e + n);
    return n > 0;
  };
  bool ok = field(mrgMakePageElement(e, 400, 0, 0));
  text += u" ";
  ok = ok && field(mrgMakeDateTimeElement(e, 400, u"yyyy-mm-dd", MRG_DATE, kInserted));
  text += u" ";
  ok = ok && field(mrgMakeFileNameElement(e, 400, 0));
  text += u" ";
  ok = ok && field(mrgMakeNumberElement(e, 400, 0));
  text += u" ";
  ok = ok && field(mrgMakeCounterElement(e, 400, u"disc"));
  if (!ok) return false;

  return AddLabelTextFrame(d, text, kX, kY, kW, kH);
}

bool Dark(COLORREF c) { return (c & 0xFF) < 0x80 && ((c >> 8) & 0xFF) < 0x80 && ((c >> 16) & 0xFF) < 0x80; }

// The frame added above, found again in an opened document.
TEXTFRAMESTR* FieldFrame(DOCUMENTSTR* d) {
  for (OBJECTSTR* o = d->pageCount > 0 ? d->pages[0].firstObject : nullptr; o; o = o->next) {
    if (o->type != OBJ_TEXTFRAME || o->x != kX || o->y != kY) continue;
    return static_cast<TEXTFRAMESTR*>(o);
  }
  return nullptr;
}

// The value texts of a paragraph's field elements, joined as they show.
std::string ShownText(const PARAGRAPHSTR* p) {
  std::string out;
  for (uint32_t i = 0; p && p->text && i < p->length;) {
    const GXCHAR u = p->text[i];
    if (u == TC_FORMAT) {
      i += 5;
    } else if (u == TC_FIELD) {
      const GXCHAR* q = p->text + i + 3;
      const GXCHAR* v = nullptr;
      switch (p->text[i + 2]) {
        case 1: v = q + 2; break;
        case 2: v = q + q[0]; break;
        case 3: v = q + 32; break;
        case 4: v = q + 12; break;
        case 5: v = q + 1; break;
        default: break;
      }
      for (; v && *v; ++v) out += static_cast<char>(*v);
      i += p->text[i + 1] + 6u;
    } else {
      out += static_cast<char>(u);
      ++i;
    }
  }
  return out;
}

TEST(FieldsJourney, FrameWithFieldsIsSavedOpenedLaidOutAndRendered) {
  setenv("TZ", "UTC", 1);
  tzset();
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  gxScriptClear();
  const std::string dir = kvtest::NewTempDir("fields-journey");
  const std::string path = dir + "/fields.kvd";

  // Made from the sample project and saved.
  {
    const std::string sample = std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd";
    VIEWSTR* v = winLoadDocument(kvos::ToUtf16(sample).c_str());
    ASSERT_NE(v, nullptr);
    DOCUMENTSTR* d = v->document;
    ASSERT_GT(d->pageCount, 0);
    const bool added = AddFieldFrame(d);
    const int32_t saved =
        added ? docSaveFile(nullptr, d, d->layoutSet, kvos::ToUtf16(path).c_str(), 0, nullptr, 0) : 0;
    winFreeLoadedDocument(v);
    ASSERT_TRUE(added);
    ASSERT_EQ(saved, 1);
  }

  // Opened again as kvrender opens it (laid out on opening).
  std::string error;
  kvrender::Loaded* loaded = kvrender::LoadDocument(path, false, &error);
  ASSERT_NE(loaded, nullptr) << error;
  DOCUMENTSTR* d = kvrender::Document(loaded);
  TEXTFRAMESTR* frame = FieldFrame(d);
  ASSERT_NE(frame, nullptr);
  ASSERT_NE(frame->store, nullptr);
  PARAGRAPHSTR* p = frame->store->first;
  EXPECT_EQ(ShownText(p), kShown);
  // One line of the test face at size 200: every character, field values
  // included, advances 100 units.
  ASSERT_GT(p->runCount, 0);
  int32_t right = 0;
  for (uint16_t r = 0; r < p->runCount; ++r) {
    EXPECT_EQ(p->runs[r].y, p->runs[0].y) << "piece " << r << " on another line";
    if (p->runs[r].length > 0) right = std::max<int32_t>(right, p->runs[r].x + p->runs[r].width);
  }
  EXPECT_EQ(right, 100 * int32_t(sizeof kShown - 1));
  EXPECT_NE(d->fieldMarks & DOCM_FILE_NAME, 0);
  EXPECT_NE(d->fieldMarks2 & DOCM2_COUNTERS, 0);

  // The page as kvrender --page shows it (the designer's page view, clipped
  // to the label): every character of the test face inks a box from 1/10
  // to 9/10 of its advance, from the baseline (ascent 160 at size 200) up
  // to 7/10 of the ascent; a blank inks nothing. 200 dpi: 6 units a pixel.
  {
    kvrender::Options o;
    o.dpi = 200;
    o.pages = true;
    o.page = 0;
    std::string renderError;
    HDC dc = kvrender::Render(loaded, o, &renderError, nullptr);
    ASSERT_NE(dc, nullptr) << renderError;
    const int32_t y = (kY + 160 - 56) / 6;  // halfway up the ink
    for (int32_t i = 0; i < int32_t(sizeof kShown - 1); ++i) {
      const int32_t x = (kX + 100 * i + 50) / 6;
      int32_t dark = 0;
      for (int32_t dy = -2; dy <= 2; ++dy)
        for (int32_t dx = -2; dx <= 2; ++dx) dark += Dark(gxGetPixel(dc, x + dx, y + dy)) ? 1 : 0;
      if (kShown[i] == ' ') EXPECT_EQ(dark, 0) << "ink at the blank " << i;
      else EXPECT_EQ(dark, 25) << "character " << i << " '" << kShown[i] << "' not inked";
    }
    gxDeleteDC(dc);
  }

  kvrender::FreeDocument(loaded);

  // The program itself renders the file to a picture.
  const std::string png = dir + "/fields.png";
  const std::string command = std::string(KV_BIN_DIR) + "/kvrender --page 0 --dpi 50 '" + path + "' '" + png + "'";
  EXPECT_EQ(std::system(command.c_str()), 0);
  EXPECT_GT(kvtest::ReadFile(png).size(), 100u);
}

// The clock the date fields read, moved by the test: a date field shows
// the time it was inserted until its document is opened again from the
// file, and from then on the time it was opened at.
int64_t g_now = 0;
void TestClock(GXFILETIME* now) {
  const uint64_t ticks = uint64_t(g_now + 11644473600LL) * 10000000ULL;
  now->dwLowDateTime = uint32_t(ticks);
  now->dwHighDateTime = uint32_t(ticks >> 32);
}

// The time (seconds since 1970) and shown text of the first date element
// of a paragraph; time -1 when there is none.
struct DateShown {
  int64_t time = -1;
  std::string text;
};
DateShown FirstDate(const PARAGRAPHSTR* p) {
  DateShown out;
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
    const GXCHAR* q = p->text + i + 3;
    if (p->text[i + 2] == MRG_FIELD_DATETIME) {
      out.time = int64_t(uint32_t(q[2]) | (uint32_t(q[3]) << 16));
      for (const GXCHAR* v = q + q[0]; *v; ++v) out.text += static_cast<char>(*v);
      return out;
    }
    i += p->text[i + 1] + 6u;
  }
  return out;
}

TEST(FieldsJourney, InsertedDateShowsTheTimeTheFileIsOpenedAt) {
  setenv("TZ", "UTC", 1);
  tzset();
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  gxScriptClear();
  mrgSetFieldClock(TestClock);
  const std::string dir = kvtest::NewTempDir("date-reopen-journey");
  const std::string path = dir + "/dated.kvd", again = dir + "/dated-again.kvd";
  constexpr int64_t kInsertedAt = 1797154215;  // 2026-12-13 09:30:15 UTC
  constexpr int64_t kOpenedAt = 1830000000;    // 2027-12-28 10:40:00 UTC
  constexpr int64_t kOpenedLater = 1861920000;  // 2029-01-01 00:00:00 UTC

  // Insert Date (command 420) in a frame of the sample, then saved.
  g_now = kInsertedAt;
  {
    const std::string sample = std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd";
    VIEWSTR* v = winLoadDocument(kvos::ToUtf16(sample).c_str());
    ASSERT_NE(v, nullptr);
    DOCUMENTSTR* d = v->document;
    ASSERT_TRUE(AddLabelTextFrame(d, u"x", kX, kY, kW, kH));
    TEXTFRAMESTR* frame = FieldFrame(d);
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(txtActivateStore(frame->store, v), 1);
    v->toolMode = 1;
    winViewCommand(v, 420, 0, 0);
    const DateShown inserted = FirstDate(frame->store->first);
    EXPECT_EQ(inserted.time, kInsertedAt);
    EXPECT_NE(d->flags & DOCF_FIELDS_400, 0);
    const int32_t saved = docSaveFile(nullptr, d, d->layoutSet, kvos::ToUtf16(path).c_str(), 0, nullptr, 0);
    gxClearUndo(nullptr);
    winFreeLoadedDocument(v);
    ASSERT_EQ(saved, 1);
  }

  // Opened a year later, as kvrender opens it: the field shows that day;
  // saved again and opened later still, it follows again.
  struct Round {
    const char* what;
    const std::string* file;
    const std::string* saveAs;
    int64_t now;
    const char* year;
  } rounds[] = {
      {"opened", &path, &again, kOpenedAt, "2027"},
      {"saved again and opened", &again, nullptr, kOpenedLater, "2029"},
  };
  for (const Round& r : rounds) {
    SCOPED_TRACE(r.what);
    g_now = r.now;
    std::string error;
    kvrender::Loaded* loaded = kvrender::LoadDocument(*r.file, false, &error);
    ASSERT_NE(loaded, nullptr) << error;
    DOCUMENTSTR* d = kvrender::Document(loaded);
    TEXTFRAMESTR* frame = FieldFrame(d);
    ASSERT_NE(frame, nullptr);
    const DateShown shown = FirstDate(frame->store->first);
    EXPECT_EQ(shown.time, r.now);
    EXPECT_NE(shown.text.find(r.year), std::string::npos) << shown.text;
    if (r.saveAs) {
      EXPECT_EQ(docSaveFile(nullptr, d, d->layoutSet, kvos::ToUtf16(*r.saveAs).c_str(), 0, nullptr, 0), 1);
    }
    kvrender::FreeDocument(loaded);
  }
  mrgSetFieldClock(nullptr);
}

}  // namespace
