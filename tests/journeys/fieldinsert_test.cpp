// Journey: a user puts a merge field and a date into a text frame on a
// label of the sample with the insert commands, saves the project, opens it
// again and prints it once per record of a CSV file through a control
// file. pdftotext reads each record's name on its own page after the
// frame's own text; a record whose name is empty prints the line without
// it. The date field is still in the reopened frame.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "canvas/objtypes.h"
#include "text/fieldinsert.h"
#include "data/fields.h"
#include "doc/document.h"
#include "doc/view.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "labelframe.h"
#include "windows/docio.h"
#include "windows/docstore.h"
#include "windows/tests/sampleproject.h"

extern const GXRESTABLE gxres_kvl;

namespace {

const std::string kBin = std::string(KV_BIN_DIR);

// Inside the sample's first disc label, below its centre hole.
constexpr int32_t kX = 7700, kY = 10300, kW = 3400, kH = 300;

bool Has(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

// The text frame this journey put on the label: the one holding `lead`.
TEXTSTORESTR* FrameStore(DOCUMENTSTR* d, const std::u16string& lead) {
  for (int32_t page = 0; page < d->pageCount; ++page)
    for (OBJECTSTR* o = d->pages[page].firstObject; o; o = o->next) {
      if (o->type != OBJ_TEXTFRAME) continue;
      TEXTSTORESTR* s = static_cast<TEXTFRAMESTR*>(o)->store;
      for (PARAGRAPHSTR* p = s ? s->first : nullptr; p; p = p->next)
        if (p->text && std::u16string(p->text, p->length).find(lead) != std::u16string::npos) return s;
    }
  return nullptr;
}

// The kinds of the field elements of a store's text, in order.
std::vector<int32_t> FieldKinds(TEXTSTORESTR* s) {
  std::vector<int32_t> kinds;
  for (PARAGRAPHSTR* p = s ? s->first : nullptr; p; p = p->next)
    for (uint32_t i = 0; p->text && i + 2 < p->length;) {
      const GXCHAR u = p->text[i];
      if (u == 3) {
        kinds.push_back(p->text[i + 2]);
        i += p->text[i + 1] + 6u;
      } else {
        i += u == 1 ? 5 : u == 2 ? 6 : 1;  // a format code, an inline object, a character
      }
    }
  return kinds;
}

// The text of each page of a PDF, as pdftotext reads it.
std::vector<std::string> PageTexts(const std::string& pdf, const std::string& dir) {
  const std::string out = dir + "/pages.txt";
  if (std::system(("pdftotext -layout '" + pdf + "' '" + out + "' 2>/dev/null").c_str()) != 0) return {};
  std::vector<std::string> pages(1);
  for (char c : kvtest::ReadFile(out)) {
    if (c == '\f') pages.emplace_back();
    else pages.back() += c;
  }
  if (pages.back().empty()) pages.pop_back();
  return pages;
}

// A text frame on the first disc design holding `body` after a change to a
// new 10-point black format.
bool AddFrame(DOCUMENTSTR* d, const std::u16string& body) {
  if (d->charFormats.count < 1) return false;
  const CHARFMTSTR base = d->charFormats.entries[0];
  CHARFMTSTR* format = sampleproject::AppendEntry(d, d->charFormats);
  if (!format) return false;
  *format = base;
  format->size = 200;
  for (int32_t i = 0; i < d->colours.count; ++i)
    if (objGetColorValue(d, i, 1) == 0) {
      format->color = static_cast<uint8_t>(i);
      break;
    }
  const char16_t start[] = {TC_FORMAT, 0, static_cast<char16_t>(d->charFormats.count - 1), 0, TC_FORMAT};
  return AddLabelTextFrame(d, std::u16string(start, 5) + body, kX, kY, kW, kH);
}

class FieldInsertJourney : public ::testing::Test {
 protected:
  void SetUp() override {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    gxScriptClear();
    dir_ = kvtest::NewTempDir("fieldinsert");
  }
  std::string dir_;
};

TEST_F(FieldInsertJourney, AnInsertedMergeFieldPrintsEveryRecordAfterSaveAndReopen) {
  const std::string project = dir_ + "/inserted.kvd", csv = dir_ + "/people.csv";
  ASSERT_TRUE(kvtest::WriteFile(csv, "Name,City\r\nAlvarez,Quito\r\n,Nowhere\r\nChakraborty,Pune\r\n"));
  {
    VIEWSTR* v = winLoadDocument(kvos::ToUtf16(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd").c_str());
    ASSERT_NE(v, nullptr);
    DOCUMENTSTR* d = v->document;
    ASSERT_TRUE(AddFrame(d, u"Guest "));
    TEXTSTORESTR* s = FrameStore(d, u"Guest ");
    ASSERT_NE(s, nullptr);
    // The caret at the end of the frame's first paragraph.
    PARAGRAPHSTR* p = s->first;
    v->editStore = s;
    for (SELENDSTR& e : v->selEnds) e = SELENDSTR{};
    for (int k : {SELEND_ANCHOR, SELEND_CARET}) {
      v->selEnds[k].position.paragraph = p;
      v->selEnds[k].position.offset = static_cast<uint16_t>(p->length);
    }
    v->selectionMode = 0;
    EXPECT_EQ(mrgInsertIndexedField(v, 0, 24, 1, 0, 0), 1);
    EXPECT_EQ(mrgInsertDateField(d, v), 1);
    EXPECT_EQ(FieldKinds(s), (std::vector<int32_t>{MRG_FIELD_MERGE, MRG_FIELD_DATETIME}));
    EXPECT_TRUE(d->fieldMarks & DOCM_DATE_TIME);
    ASSERT_EQ(docSaveFile(nullptr, d, d->layoutSet, kvos::ToUtf16(project).c_str(), 0, nullptr, 0), 1);
    winFreeLoadedDocument(v);
  }
  {
    VIEWSTR* v = winLoadDocument(kvos::ToUtf16(project).c_str());
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(FieldKinds(FrameStore(v->document, u"Guest ")),
              (std::vector<int32_t>{MRG_FIELD_MERGE, MRG_FIELD_DATETIME}));
    winFreeLoadedDocument(v);
  }
  const std::string control = dir_ + "/control.xml", pdf = dir_ + "/merged.pdf";
  ASSERT_TRUE(kvtest::WriteFile(
      control, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Korvaline-Control><Filename>" + project +
                   "</Filename><Print><ToFile>" + pdf + "</ToFile><HidePrintingDialog/><Merge><File>" + csv +
                   "</File><FileHasFieldNames>YES</FileHasFieldNames><Type>CSV</Type></Merge></Print>"
                   "</Korvaline-Control>\n"));
  const std::string command = "timeout 300 '" + kBin + "/kvl' '-@:" + control + "' >/dev/null 2>'" + dir_ + "/kvl.err'";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << kvtest::ReadFile(dir_ + "/kvl.err");
  const std::vector<std::string> pages = PageTexts(pdf, dir_);
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_TRUE(Has(pages[0], "Guest Alvarez")) << pages[0];
  EXPECT_TRUE(Has(pages[1], "Guest")) << pages[1];
  EXPECT_FALSE(Has(pages[1], "Alvarez") || Has(pages[1], "Chakraborty")) << pages[1];
  EXPECT_TRUE(Has(pages[2], "Guest Chakraborty")) << pages[2];
  for (const std::string& page : pages) EXPECT_FALSE(Has(page, "Name")) << page;
}

}  // namespace
