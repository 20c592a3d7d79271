// The stored overrides of a row: saving keeps the fonts and colours that
// their formats name in the document's tables.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "designs/designs.h"
#include "doc/objects.h"
#include "doc/document.h"
#include "gxmemman/pool.h"
#include "gxmemman/stream.h"
#include "gxwin/colortab.h"
#include "gxwin/gxres.h"
#include "gxwin/gxwin.h"
#include "text/fmttables.h"

extern const GXRESTABLE gxres_kvl;

namespace {

TEST(StoredOverrides, SavingKeepsTheFontsAndColoursTheirFormatsName) {
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  DOCUMENTSTR doc{};
  DOCFONTSTR fonts[4] = {};
  GXCOLORTAB colours[5] = {};
  doc.fonts = {fonts, 4};
  doc.colours = {colours, 5};
  for (GXCOLORTAB& c : colours) c.flags = 0x2;  // used when last saved
  docMarkTablesFree(&doc);

  LABELDESIGNSTR row{};
  mfInitDesignRow(&row);
  char16_t layout[] = u"Classic";
  char16_t font[] = u"Serif";
  row.entryNames[0] = layout;
  row.entryNames[2] = font;
  MFOVERRIDELISTSTR* list = mfFindOverrideList(nullptr, &row.sides[1].overrides, layout, font, 1);
  MFOVERRIDESTR* o = mfFindOverride(nullptr, list, 4, 1, 1);
  ASSERT_NE(o, nullptr);
  o->changedFormat = 1;
  // Stored formats: the font at offset 2, the colour byte at offset 12.
  gxle::Put16(o->userFormat + 2, 2);
  o->userFormat[12] = 3;
  gxle::Put16(o->generatedFormat + 2, 0x8000);  // unchanged: names no font
  o->generatedFormat[12] = 255;                 // names no colour

  GXFILE s = gxOpen(nullptr, "wm");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(mfWriteRowOverrides(s, &doc, &row), 1);
  vmFree(gxCloseMem(s));
  for (int i = 0; i < 4; ++i) EXPECT_EQ((fonts[i].flags & 0x80) == 0, i == 2) << "font " << i;
  for (int i = 0; i < 5; ++i) EXPECT_EQ((colours[i].flags & 0x1) == 0, i == 3) << "colour " << i;
  row.entryNames[0] = row.entryNames[2] = nullptr;
  mfFreeDesignRow(&doc, &row);
}

// Overrides read back as written, whatever their keys: one whose field,
// type and format bits are all 0 but whose fill or line changed is kept too
// (a zero 12-byte group ends the run, so it is stored marked), and the
// records after it still read. One with nothing changed is left out.
TEST(StoredOverrides, EveryOverrideWithAChangeReadsBack) {
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  DOCUMENTSTR doc{};
  DOCFONTSTR fonts[4] = {};
  GXCOLORTAB colours[5] = {};
  doc.fonts = {fonts, 4};
  doc.colours = {colours, 5};
  char16_t layout[] = u"Classic";
  char16_t font[] = u"Serif";
  struct Case {
    int32_t field, type;
    uint32_t format, fillLine;
    bool kept;
  } cases[] = {
      {4, OBJ_TEXTFRAME, 0x1, 0x0, true},
      {0, 0, 0x0, 0x4, true},  // fill changed, nothing else
      {0, 0, 0x0, 0x8, true},  // line byte changed
      {0, OBJ_RECTANGLE, 0x0, 0x0, true},
      {-3, 0, 0x0, 0x0, true},
      {0, 0, 0x2, 0x0, true},
      {0, 0, 0x0, 0x0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.field) + " " + std::to_string(c.type) + " " + std::to_string(c.format) + " " +
                 std::to_string(c.fillLine));
    LABELDESIGNSTR row{};
    mfInitDesignRow(&row);
    row.entryNames[0] = layout;
    row.entryNames[2] = font;
    MFOVERRIDELISTSTR* list = mfFindOverrideList(nullptr, &row.sides[0].overrides, layout, font, 1);
    // Written in list order: the case's record first, then another.
    MFOVERRIDESTR* after = mfFindOverride(nullptr, list, 9, OBJ_ELLIPSE, 1);
    after->changedFillLine = 0x1;
    MFOVERRIDESTR* o = mfFindOverride(nullptr, list, c.field, c.type, 1);
    o->changedFormat = c.format;
    o->changedFillLine = c.fillLine;
    o->userFillLine = MFFILLLINESTR{1, 2, 0x30405060, 7, 8};
    ASSERT_EQ(list->first, o);

    GXFILE w = gxOpen(nullptr, "wm");
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(mfWriteRowOverrides(w, &doc, &row), 1);
    const uint32_t size = gxTell(w);
    void* bytes = gxCloseMem(w);
    GXFILE r = gxOpenMem(bytes, size);
    LABELDESIGNSTR back{};
    mfInitDesignRow(&back);
    back.entryNames[0] = layout;
    back.entryNames[2] = font;
    EXPECT_EQ(mfReadRowOverrides(r, &doc, &back, 1), 1);
    EXPECT_EQ(gxTell(r), static_cast<int32_t>(size));
    gxClose(r);
    vmFree(bytes);
    MFOVERRIDELISTSTR* read = mfFindOverrideList(nullptr, &back.sides[0].overrides, layout, font, 0);
    ASSERT_NE(read, nullptr);
    EXPECT_NE(mfFindOverride(nullptr, read, 9, OBJ_ELLIPSE, 0), nullptr);
    const MFOVERRIDESTR* got = mfFindOverride(nullptr, read, c.field, c.type, 0);
    ASSERT_EQ(got != nullptr, c.kept);
    if (got) {
      EXPECT_EQ(got->changedFormat, c.format);
      EXPECT_EQ(got->changedFillLine, c.fillLine);
      EXPECT_EQ(got->userFillLine.fill, 0x30405060u);
      EXPECT_EQ(got->userFillLine.line, 8);
    }
    for (LABELDESIGNSTR* x : {&row, &back}) {
      x->entryNames[0] = x->entryNames[2] = nullptr;
      mfFreeDesignRow(&doc, x);
    }
  }
}

// Read back, a list keeps the order it was written in: written again, it
// gives the very bytes it was read from.
TEST(StoredOverrides, AListReadBackKeepsItsOrder) {
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  DOCUMENTSTR doc{};
  DOCFONTSTR fonts[4] = {};
  GXCOLORTAB colours[5] = {};
  doc.fonts = {fonts, 4};
  doc.colours = {colours, 5};
  char16_t layout[] = u"Classic";
  char16_t font[] = u"Serif";
  const auto write = [&](LABELDESIGNSTR* r) {
    GXFILE w = gxOpen(nullptr, "wm");
    EXPECT_NE(w, nullptr);
    if (!w) return std::string();
    EXPECT_EQ(mfWriteRowOverrides(w, &doc, r), 1);
    const uint32_t size = gxTell(w);
    void* bytes = gxCloseMem(w);
    std::string out(static_cast<const char*>(bytes), size);
    vmFree(bytes);
    return out;
  };
  LABELDESIGNSTR row{}, back{};
  for (LABELDESIGNSTR* r : {&row, &back}) {
    mfInitDesignRow(r);
    r->entryNames[0] = layout;
    r->entryNames[2] = font;
  }
  MFOVERRIDELISTSTR* list = mfFindOverrideList(nullptr, &row.sides[0].overrides, layout, font, 1);
  ASSERT_NE(list, nullptr);
  const int32_t fields[] = {-10, -11, 3};
  for (int32_t f : fields) mfFindOverride(nullptr, list, f, OBJ_LINE, 1)->changedFillLine = 0x8;
  const std::string first = write(&row);
  ASSERT_FALSE(first.empty());
  GXFILE r = gxOpenMem(first.data(), static_cast<uint32_t>(first.size()));
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(mfReadRowOverrides(r, &doc, &back, 1), 1);
  gxClose(r);
  std::vector<int32_t> order;
  const MFOVERRIDELISTSTR* read = mfFindOverrideList(nullptr, &back.sides[0].overrides, layout, font, 0);
  ASSERT_NE(read, nullptr);
  for (const MFOVERRIDESTR* o = read->first; o; o = o->next) order.push_back(o->fieldNumber);
  EXPECT_EQ(order, (std::vector<int32_t>{3, -11, -10})) << "the order written: the last added first";
  EXPECT_EQ(write(&back), first);
  for (LABELDESIGNSTR* x : {&row, &back}) {
    x->entryNames[0] = x->entryNames[2] = nullptr;
    mfFreeDesignRow(&doc, x);
  }
}

}  // namespace
