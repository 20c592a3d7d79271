// Journey: a user opens a project, the whole document is formatted again
// (as generation, a change of styles or of the stock do), the stock of a
// layout is changed, the project is saved and opened again. No page and no
// object may be lost on the way. The objects expected are those of the
// document as it was opened, before anything reformatted or wrote it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "designs/designs.h"
#include "designs/tests/designtest.h"
#include "doc/document.h"
#include "doc/layoutset.h"
#include "doc/objects.h"
#include "doc/objtypes.h"
#include "doc/pages.h"
#include "doc/services.h"
#include "doc/textstore.h"
#include "doc/view.h"
#include "canvas/objects.h"
#include "canvas/objtypes.h"
#include "gxmemman/strings.h"
#include "kvos/utf.h"
#include "stocks/stocks.h"
#include "text/layout.h"
#include "windows/docio.h"

namespace {

// One object as the user sees it: what it is, where, on which design, and
// the text it shows. A table's height follows its rows, which layout
// measures again: it is not part of what identifies the table.
struct Seen {
  int32_t page, type, x, y, width, height, design, block, layout;
  std::u16string text;
  auto key() const { return std::tie(page, type, design, block, layout, x, y, width, height, text); }
  bool operator<(const Seen& o) const { return key() < o.key(); }
  bool operator==(const Seen& o) const { return key() == o.key(); }
};

std::ostream& operator<<(std::ostream& out, const Seen& s) {
  return out << "{page " << s.page << " type " << s.type << " at " << s.x << "," << s.y << " size " << s.width
             << "x" << s.height << " design " << s.design << "/" << s.block << "/" << s.layout << " text \""
             << kvos::ToUtf8(s.text) << "\"}";
}

// The characters a frame shows, paragraph by paragraph. Format changes
// (five units: 1, selector, value, cached format, 1) and object elements
// (six units) are left out: layout rewrites a format change's cached index.
std::u16string TextOf(const OBJECTSTR* o) {
  if (o->type != OBJ_TEXTFRAME) return {};
  const TEXTSTORESTR* s = static_cast<const TEXTFRAMESTR*>(o)->store;
  std::u16string out;
  for (const PARAGRAPHSTR* p = s ? s->first : nullptr; p; p = p->next) {
    for (uint32_t i = 0; p->text && i < p->length; ++i) {
      const char16_t u = p->text[i];
      if (u == TC_FORMAT) i += 4;
      else if (u == TC_OBJECT) i += 5;
      else if (u >= 0x20 || u == TC_TAB) out += u;
    }
    out += u'\n';
  }
  return out;
}

std::vector<Seen> ObjectsOf(const DOCUMENTSTR* d) {
  std::vector<Seen> out;
  for (int32_t k = 0; k < d->pageCount; ++k)
    for (const OBJECTSTR* o = d->pages[k].firstObject; o; o = o->next)
      out.push_back({k, o->type, o->x, o->y, o->width, o->type == OBJ_TABLE ? 0 : o->height, o->design, o->block,
                     o->layout, TextOf(o)});
  std::sort(out.begin(), out.end());
  return out;
}

// The last page that holds the main flow's text.
int32_t LastTextPage(const DOCUMENTSTR* d) {
  int32_t last = 0;
  for (const PARAGRAPHSTR* p = d->mainText ? d->mainText->first : nullptr; p; p = p->next)
    for (int32_t q = 0; q < p->runCount; ++q) last = std::max<int32_t>(last, p->runs[q].entry & TR_ENTRY_MASK);
  return last;
}

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class Reformat : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / "reformat-journey";
    std::filesystem::create_directories(dir_);
    const std::string sample = Slurp(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd");
    ASSERT_FALSE(sample.empty());
    std::ofstream(dir_ / "summer.kvd", std::ios::binary) << sample;
  }
  void TearDown() override {
    for (VIEWSTR* v : views_) winFreeLoadedDocument(v);
  }
  VIEWSTR* Open(const std::string& name) {
    const std::u16string path = kvos::ToUtf16((dir_ / name).string());
    VIEWSTR* v = winLoadDocument(path.c_str());
    if (v) views_.push_back(v);
    return v;
  }
  // Save as the user's Save does: into the document's own file.
  bool SaveAs(VIEWSTR* v, const std::string& name) {
    const std::u16string path = kvos::ToUtf16((dir_ / name).string());
    gxCopyString(v->document->path, path.c_str(), 261);
    return winSaveDocument(v, nullptr, nullptr, 0, 1) == 1;
  }
  std::filesystem::path dir_;
  std::vector<VIEWSTR*> views_;
};

// The sample holds objects on pages after the last page of its text.
TEST_F(Reformat, TheSampleKeepsEveryPageAndObject) {
  VIEWSTR* v = Open("summer.kvd");
  ASSERT_NE(v, nullptr);
  DOCUMENTSTR* d = v->document;
  const std::vector<Seen> opened = ObjectsOf(d);
  const int32_t pages = d->pageCount;
  ASSERT_FALSE(opened.empty());
  txtReformatDocument(d, v);
  const int32_t lastText = LastTextPage(d);
  ASSERT_LT(lastText + 1, pages) << "the sample must hold pages past its text";
  EXPECT_TRUE(std::any_of(opened.begin(), opened.end(), [&](const Seen& s) { return s.page > lastText; }));
  EXPECT_EQ(d->pageCount, pages);
  EXPECT_EQ(ObjectsOf(d), opened);
  ASSERT_TRUE(SaveAs(v, "reformatted.kvd"));
  VIEWSTR* back = Open("reformatted.kvd");
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->document->pageCount, pages);
  EXPECT_EQ(ObjectsOf(back->document), opened);
}

// Objects added by the user on a page far past the text (a design side of a
// later label) survive reformatting and a save.
TEST_F(Reformat, ObjectsOnAPageFarPastTheTextSurvive) {
  VIEWSTR* v = Open("summer.kvd");
  ASSERT_NE(v, nullptr);
  DOCUMENTSTR* d = v->document;
  const int32_t page = d->pageCount + 3;
  ASSERT_EQ(mfAddPages(d, page + 1 - d->pageCount), 1);
  OBJECTSTR* o = objAllocate(d, OBJ_RECTANGLE);
  ASSERT_NE(o, nullptr);
  o->x = 7000;
  o->y = 7100;
  o->width = 1200;
  o->height = 300;
  ASSERT_EQ(objLinkToPage(d, o, nullptr, page, 0), 1);
  const std::vector<Seen> expected = ObjectsOf(d);
  txtReformatDocument(d, v);
  EXPECT_EQ(d->pageCount, page + 1);
  ASSERT_TRUE(SaveAs(v, "far.kvd"));
  VIEWSTR* back = Open("far.kvd");
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->document->pageCount, page + 1);
  EXPECT_EQ(ObjectsOf(back->document), expected);
}

// The stock of layout 0 changes to the one it already has and then to
// another shipped stock (as the designer's stock change does, reformatting
// the document): the objects stay, each design's objects move together.
TEST_F(Reformat, ChangingTheStockKeepsEveryObject) {
  VIEWSTR* v = Open("summer.kvd");
  ASSERT_NE(v, nullptr);
  DOCUMENTSTR* d = v->document;
  LAYOUTSETSTR* set = d->layoutSet;
  ASSERT_NE(set, nullptr);
  const std::vector<Seen> opened = ObjectsOf(d);
  BLOCKSTR* block = mfBlock(set, 0, 0);
  ASSERT_NE(block, nullptr);
  std::u16string current = block->stockRef[0] ? block->stockRef : set->layouts[0].stockRef;
  ASSERT_FALSE(current.empty());
  ASSERT_EQ(mfApplyStockToLayout(v, set, current.c_str(), nullptr, -1, 0), 1);
  EXPECT_EQ(ObjectsOf(d), opened);
  ASSERT_TRUE(SaveAs(v, "samestock.kvd"));
  VIEWSTR* back = Open("samestock.kvd");
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(ObjectsOf(back->document), opened);
}

// Another stock with labels of another size: every object stays, on its
// page and cell, and the objects of one design side move together (each
// design stays centred on its label).
TEST_F(Reformat, ChangingToAnotherStockMovesDesignsWhole) {
  VIEWSTR* v = Open("summer.kvd");
  ASSERT_NE(v, nullptr);
  DOCUMENTSTR* d = v->document;
  const std::vector<Seen> opened = ObjectsOf(d);
  const std::u16string other = designtest::ShippedRef("A4ST-3CD");
  ASSERT_FALSE(other.empty());
  ASSERT_EQ(mfApplyStockToLayout(v, d->layoutSet, other.c_str(), u"A4ST-3CD", -1, 0), 1);
  ASSERT_TRUE(SaveAs(v, "otherstock.kvd"));
  VIEWSTR* back = Open("otherstock.kvd");
  ASSERT_NE(back, nullptr);
  // Matched by what does not move: page, type, cell, size and text.
  const auto still = [](Seen s) {
    s.x = s.y = 0;
    return s;
  };
  std::vector<Seen> before, after;
  for (const Seen& s : opened) before.push_back(still(s));
  const std::vector<Seen> reopened = ObjectsOf(back->document);
  for (const Seen& s : reopened) after.push_back(still(s));
  std::sort(before.begin(), before.end());
  std::sort(after.begin(), after.end());
  EXPECT_EQ(after, before);
  // One shift per design side.
  std::map<std::tuple<int32_t, int32_t, int32_t, int32_t>, std::pair<int32_t, int32_t>> shift;
  for (const Seen& a : opened) {
    const auto match = std::find_if(reopened.begin(), reopened.end(), [&](const Seen& b) { return still(a) == still(b); });
    ASSERT_NE(match, reopened.end()) << a;
    const auto key = std::make_tuple(a.page, a.design, a.block, a.layout);
    const std::pair<int32_t, int32_t> moved{match->x - a.x, match->y - a.y};
    if (!shift.count(key)) shift[key] = moved;
    EXPECT_EQ(moved, shift[key]) << a;
  }
}

}  // namespace
