// Overrides of generated objects at work: what generation made is
// remembered when an object is bound, the user's changes are recorded
// before it is replaced, and only the changed fields come back on the next
// object of the same (layout, font) pair.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "designs/designs.h"
#include "doc/document.h"
#include "doc/objtypes.h"
#include "doc/textstore.h"
#include "gxmemman/pool.h"
#include "gxmemman/stream.h"
#include "gxwin/gxres.h"
#include "gxwin/gxwin.h"
#include "text/charstyles.h"
#include "store/pararecords.h"
#include "text/charfmt.h"

extern const GXRESTABLE gxres_kvl;

namespace {

CHARFMTSTR Format(int16_t font, int16_t size) {
  CHARFMTSTR f{};
  f.font = font;
  f.size = size;
  f.attributes = 4;
  f.spacing = 50;
  f.pitch = 50;
  return f;
}

class Overrides : public ::testing::Test {
 protected:
  void SetUp() override {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    for (auto& p : doc_.pools) p = vpCreatePool(0, 0, 4096, 1024, 1);
    // Paragraph format 0 writes in format 0: font 1 at 200; format 1 is the
    // same font at 300 (the row's next point size).
    doc_.charFormats.entries = static_cast<CHARFMTSTR*>(vpAlloc(doc_.pools[DOCPOOL_FORMAT], 2 * sizeof(CHARFMTSTR)));
    doc_.charFormats.entries[0] = Format(1, 200);
    doc_.charFormats.entries[1] = Format(1, 300);
    doc_.charFormats.count = 2;
    doc_.paraFormats.entries = static_cast<PARAFMTSTR*>(vpAlloc(doc_.pools[DOCPOOL_FORMAT], 2 * sizeof(PARAFMTSTR)));
    std::memset(doc_.paraFormats.entries, 0, 2 * sizeof(PARAFMTSTR));
    doc_.paraFormats.entries[1].charFormat = 1;
    doc_.paraFormats.count = 2;
    context_ = MFGENCONTEXTSTR{&doc_, nullptr, &overrides_, nullptr, nullptr, nullptr, 0, 0, 0, 0};
  }
  void TearDown() override {
    mfFreeOverrides(&overrides_);
    for (TEXTSTORESTR& s : stores_)
      if (s.first) docFreeParagraphChain(&doc_, s.first);
    for (auto& p : doc_.pools) vpFreePool(p);
  }
  PARAGRAPHSTR* Paragraph(const std::u16string& text, uint16_t paraFormat) {
    PARAGRAPHSTR* p = docNewParagraph(&doc_, static_cast<uint32_t>(text.size()), 1);
    EXPECT_NE(p, nullptr);
    std::memcpy(p->text, text.data(), text.size() * 2);
    EXPECT_EQ(docSetParaLength(p, static_cast<uint32_t>(text.size())), 1);
    p->paraFormat = paraFormat;
    return p;
  }
  // A text frame whose store holds the paragraphs and the end paragraph.
  void Frame(TEXTFRAMESTR* frame, int slot, std::initializer_list<std::u16string> texts, uint16_t paraFormat) {
    *frame = TEXTFRAMESTR{};
    frame->type = OBJ_TEXTFRAME;
    TEXTSTORESTR& store = stores_[slot];
    store = TEXTSTORESTR{};
    store.document = &doc_;
    store.flags = TS_KIND_FRAME;
    PARAGRAPHSTR* last = nullptr;
    for (const std::u16string& t : texts) {
      PARAGRAPHSTR* p = Paragraph(t, paraFormat);
      if (last) {
        last->next = p;
        p->previous = last;
      } else {
        store.first = p;
      }
      last = p;
    }
    PARAGRAPHSTR* end = Paragraph(u"", paraFormat);
    last->next = end;
    end->previous = last;
    frame->store = &store;
  }
  // The format in effect just before the last unit of a paragraph.
  CHARFMTSTR FormatOfText(const PARAGRAPHSTR* p) {
    const int32_t at = txtFormatAtOffset(&doc_, p, p->length);
    EXPECT_GE(at, 0);
    return doc_.charFormats.entries[at];
  }
  DOCUMENTSTR doc_{};
  MFOVERRIDELISTSTR* overrides_ = nullptr;
  MFGENCONTEXTSTR context_{};
  TEXTSTORESTR stores_[3]{};
};

TEST_F(Overrides, AFramesFontStaysTheUsersWhileItsSizeFollowsTheRow) {
  TEXTFRAMESTR old;
  Frame(&old, 0, {u"Side A", u"Track"}, 0);
  // Binding: nothing to apply yet; what generation made is remembered.
  EXPECT_EQ(mfApplyOverrides(&context_, u"Classic", u"Serif", &old, 3), 0);
  MFOVERRIDESTR* o = mfFindOverride(nullptr, mfFindOverrideList(nullptr, &overrides_, u"Classic", u"Serif", 0), 3,
                                    OBJ_TEXTFRAME, 0);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->changedFormat, 0u);
  // The stored format: font at offset 2, size at offset 4.
  EXPECT_EQ(gxle::Get16(o->generatedFormat + 2), 1);
  EXPECT_EQ(gxle::Get16(o->generatedFormat + 4), 200);

  // The user gives the whole text font 5: every paragraph opens with a
  // whole format of font 5 at 200.
  CHARFMTSTR user = Format(5, 200);
  const int32_t userIndex = txtAddCharFormat(&doc_, &user, -1);
  for (PARAGRAPHSTR* p = old.store->first; p; p = p->next) {
    const std::u16string t(p->text, p->length);
    const std::u16string code{TC_FORMAT, 0, static_cast<char16_t>(userIndex), static_cast<char16_t>(userIndex), TC_FORMAT};
    const std::u16string text = code + t;
    PARAGRAPHSTR* q = Paragraph(text, 0);
    std::swap(p->text, q->text);
    std::swap(p->length, q->length);
    q->next = nullptr;
    docFreeParagraph(&doc_, q, 0);
  }
  // Before regeneration the difference is recorded: the font only.
  EXPECT_EQ(mfRecordObjectOverride(&context_, u"Classic", u"Serif", &old, 3), 1);
  EXPECT_EQ(o->changedFormat, static_cast<uint32_t>(CDIFF_FONT));

  // Regenerated at the row's new size 300 (paragraph format 1): the new
  // frame takes the user's font and keeps the new size.
  TEXTFRAMESTR fresh;
  Frame(&fresh, 1, {u"Side A", u"Track"}, 1);
  EXPECT_EQ(mfApplyOverrides(&context_, u"Classic", u"Serif", &fresh, 3), 1);
  for (const PARAGRAPHSTR* p = fresh.store->first; p->next; p = p->next) {
    const CHARFMTSTR f = FormatOfText(p);
    EXPECT_EQ(f.font, 5);
    EXPECT_EQ(f.size, 300);
  }
  EXPECT_EQ(gxle::Get16(o->generatedFormat + 2), 5);
  EXPECT_EQ(gxle::Get16(o->generatedFormat + 4), 300);
  EXPECT_EQ(gxle::Get16(o->userFormat + 2), 5);
  // Recording the unchanged new frame adds nothing.
  EXPECT_EQ(mfRecordObjectOverride(&context_, u"Classic", u"Serif", &fresh, 3), 1);
  EXPECT_EQ(o->changedFormat, static_cast<uint32_t>(CDIFF_FONT));
}

TEST_F(Overrides, AFillComesBackWithItsLayoutAndFontOnly) {
  const SHADESTR generatedFill{0, 1, 10, 0, 2, 0};
  const SHADESTR userFill{0, 1, 80, 0, 7, 0};
  auto rectangle = [&]() {
    SHAPEOBJSTR r{};
    r.type = OBJ_RECTANGLE;
    r.fill = generatedFill;
    r.outline.kind = 1;
    return r;
  };
  SHAPEOBJSTR first = rectangle();
  EXPECT_EQ(mfApplyOverrides(&context_, u"Classic", u"Default: Serif", &first, 0), 0);
  // The user changes fill and transparency; the outline stays.
  first.fill = userFill;
  first.wordA = 128;
  EXPECT_EQ(mfRecordObjectOverride(&context_, u"Classic", u"Default: Serif", &first, 0), 1);
  // Another layout: a new pair, nothing comes back.
  SHAPEOBJSTR other = rectangle();
  EXPECT_EQ(mfApplyOverrides(&context_, u"Bold", u"Serif", &other, 0), 0);
  EXPECT_EQ(std::memcmp(&other.fill, &generatedFill, sizeof(SHADESTR)), 0);
  EXPECT_EQ(mfRecordObjectOverride(&context_, u"Bold", u"Serif", &other, 0), 1);
  // Back to the first layout (the font named without its default prefix
  // shares the list): fill and transparency return, the outline follows
  // generation.
  SHAPEOBJSTR back = rectangle();
  back.outline.kind = 2;
  EXPECT_EQ(mfApplyOverrides(&context_, u"classic", u"Serif", &back, 0), 1);
  EXPECT_EQ(std::memcmp(&back.fill, &userFill, sizeof(SHADESTR)), 0);
  EXPECT_EQ(back.wordA, 128);
  EXPECT_EQ(back.outline.kind, 2);
  const MFOVERRIDESTR* o =
      mfFindOverride(nullptr, mfFindOverrideList(nullptr, &overrides_, u"Classic", u"Serif", 0), 0, OBJ_RECTANGLE, 0);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->changedFillLine, 0x1u | 0x4u);
  EXPECT_EQ(o->generatedFillLine.line, 2);
}

TEST_F(Overrides, EachTypeCarriesItsOwnFormatFillAndLine) {
  // Circular text: its format index moves to one with the user's size.
  CIRCTEXTSTR circ{};
  circ.type = OBJ_CIRCTEXT;
  circ.charFormat = 0;
  EXPECT_EQ(mfApplyOverrides(&context_, u"Round", u"Serif", &circ, 2), 0);
  circ.charFormat = 1;  // the user picks size 300
  circ.shade.color1 = 9;
  EXPECT_EQ(mfRecordObjectOverride(&context_, u"Round", u"Serif", &circ, 2), 1);
  CIRCTEXTSTR again{};
  again.type = OBJ_CIRCTEXT;
  again.charFormat = 0;
  EXPECT_EQ(mfApplyOverrides(&context_, u"Round", u"Serif", &again, 2), 1);
  EXPECT_EQ(doc_.charFormats.entries[again.charFormat].size, 300);
  EXPECT_EQ(again.shade.color1, 9);
  // A line: only its line byte.
  LINEOBJSTR line{};
  line.type = OBJ_LINE;
  line.colour = 3;
  EXPECT_EQ(mfApplyOverrides(&context_, u"Round", u"Serif", &line, 0), 0);
  line.colour = 6;
  EXPECT_EQ(mfRecordObjectOverride(&context_, u"Round", u"Serif", &line, 0), 1);
  LINEOBJSTR line2{};
  line2.type = OBJ_LINE;
  line2.colour = 3;
  EXPECT_EQ(mfApplyOverrides(&context_, u"Round", u"Serif", &line2, 0), 1);
  EXPECT_EQ(line2.colour, 6);
  // Overrides are kept per field number and type: another field of the
  // same type starts afresh.
  LINEOBJSTR line3{};
  line3.type = OBJ_LINE;
  line3.colour = 3;
  EXPECT_EQ(mfApplyOverrides(&context_, u"Round", u"Serif", &line3, 1), 0);
  EXPECT_EQ(line3.colour, 3);
}

TEST_F(Overrides, NothingIsRecordedOrAddedWithoutAnOverrideOrALayoutName) {
  SHAPEOBJSTR r{};
  r.type = OBJ_ELLIPSE;
  EXPECT_EQ(mfRecordObjectOverride(&context_, u"Classic", u"Serif", &r, 0), 0);
  EXPECT_EQ(overrides_, nullptr);
  EXPECT_EQ(mfApplyOverrides(&context_, u"", u"Serif", &r, 0), 0);
  EXPECT_EQ(mfApplyOverrides(&context_, nullptr, u"Serif", &r, 0), 0);
  EXPECT_EQ(overrides_, nullptr);
  EXPECT_EQ(mfApplyOverrides(nullptr, u"Classic", u"Serif", &r, 0), 0);
  EXPECT_EQ(mfApplyOverrides(&context_, u"Classic", u"Serif", nullptr, 0), 0);
  EXPECT_EQ(overrides_, nullptr);
}

}  // namespace
