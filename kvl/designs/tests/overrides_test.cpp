// The stored overrides of a row: saving keeps the fonts and colours that
// their formats name in the document's tables.
#include <gtest/gtest.h>

#include <cstring>

#include "designs/designs.h"
#include "doc/document.h"
#include "gxmemman/pool.h"
#include "gxmemman/stream.h"
#include "gxwin/colortab.h"
#include "gxwin/gxres.h"
#include "gxwin/gxwin.h"
#include "store/fmttables.h"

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

}  // namespace
