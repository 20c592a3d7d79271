// A whole document with a design object of every kind on its page: written
// through the container and the body, read back from the file and written
// again byte for byte.
#include <gtest/gtest.h>

#include <string>

#include "canvas/objects.h"
#include "canvas/objtypes.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "gxwin/ole.h"
#include "gxwin/picture.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "sampledoc.h"
#include "store/frameattrs.h"
#include "store/objrecords.h"
#include "store/tests/storetest.h"
#include "text/tablegrid.h"
#include "text/tests/textdoc.h"

extern const GXRESTABLE gxres_kvl;

namespace {

const auto* const g_fonts = ::testing::AddGlobalTestEnvironment(new texttest::PinnedFonts);

using sampledoc::Bytes;

using storetest::kPng;

// Writes the document into a file as a container of kind 18 with the
// versioned data block the document writer opens (version 4).
bool WriteDocument(DOCUMENTSTR* d, const std::u16string& path) {
  GXFILE f = gxOpen(path.c_str(), "wb");
  if (!f) return false;
  docClearPictureSaveState(d);
  bool ok = sampledoc::WriteContainerTo(d, f);
  gxClose(f);
  return ok;
}

bool ReadDocument(DOCUMENTSTR* d, const std::u16string& path) {
  GXFILE s = gxOpen(path.c_str(), "rb");
  if (!s) return false;
  DOCDIRENTRYSTR* dir = nullptr;
  DOCVERSIONSTR vh = {};
  bool ok = docReadFileHeader(s, &dir, &vh, 0) != 0;
  uint32_t bodyAt = 0;
  for (uint32_t i = 0; ok && i < vh.count; ++i) {
    if (dir[i].type == DOCSEC_FVB_HEADER)
      ok = gxSeek(s, dir[i].offset, SEEK_SET) == 0 && gxFVBReadHeader(s, DOC_BODY_FVB_ID, 4);
    else if (dir[i].type == DOCSEC_BODY && !bodyAt)
      bodyAt = dir[i].offset;
  }
  ok = ok && bodyAt && gxSeek(s, bodyAt, SEEK_SET) == 0 &&
       docReadBody(d, s, path.c_str(), 0, 1, 0);
  vmFree(dir);
  gxFVBCloseHeaders(s, DOC_BODY_FVB_ID);
  gxClose(s);
  return ok;
}

char16_t* PoolText(DOCUMENTSTR* d, const std::u16string& s) {
  auto* t = static_cast<char16_t*>(vpAlloc(d->pools[0], static_cast<uint32_t>(s.size() + 1) * 2));
  std::memcpy(t, s.data(), s.size() * 2);
  return t;
}

TEXTSTORESTR* NewStore(DOCUMENTSTR* d, int32_t kind, void* owner) {
  auto* store = static_cast<TEXTSTORESTR*>(vpAlloc(d->pools[0], sizeof(TEXTSTORESTR)));
  const RECT rect{0, 0, 2000, 360};
  EXPECT_EQ(txtInitStore(d, store, kind, &rect, 1, owner, 0), 1);
  return store;
}

// One object of every kind, appended to page 0.
void AddObjects(DOCUMENTSTR* d, const std::u16string& image) {
  OBJECTSTR* last = nullptr;
  auto add = [&](OBJECTSTR* o, int32_t x) {
    o->x = x;
    o->y = 100;
    o->width = 2400;
    o->height = 1200;
    ASSERT_EQ(objLinkToPage(d, o, last, 0, 0), 1);
    last = o;
  };
  // A table whose cells hold a text store and a nested grid.
  auto* table = static_cast<TABLEOBJSTR*>(objAllocate(d, OBJ_TABLE));
  table->grid = txtAllocTableGrid(d, 1, 2);
  table->grid->ownerKind = TG_OWNER_TABLE;
  table->grid->owner = table;
  table->grid->width = 2400 - 240;
  table->marginLeft = table->marginRight = 120;
  table->grid->rowArray[0].cellCount = 2;
  docLinkTableRows(table->grid);
  TABLECELLSTR* cells = table->grid->cellArray;
  cells[0].width = cells[1].width = 1080;
  cells[1].x = 1080;
  cells[1].border = 1;
  cells[0].content = NewStore(d, TS_KIND_CELL, table->grid);
  cells[0].flags = TCF_STORE;
  TABLEGRIDSTR* nested = txtAllocTableGrid(d, 1, 1);
  nested->ownerKind = TG_OWNER_GRID;
  nested->owner = table->grid;
  nested->width = 1080;
  nested->rowArray[0].cellCount = 1;
  cells[1].content = nested;
  cells[1].flags = TCF_GRID;
  add(table, 0);
  // A group of a line, a rectangle and an ellipse with anchoring rules.
  auto* group = static_cast<GROUPSTR*>(objAllocate(d, OBJ_GROUP));
  OBJECTSTR* prev = nullptr;
  for (uint8_t type : {OBJ_LINE, OBJ_RECTANGLE, OBJ_ELLIPSE}) {
    OBJECTSTR* m = objAllocate(d, type);
    m->flags = OF_GROUP_MEMBER;
    m->previous = group;
    if (prev) prev->next = m; else group->firstMember = m;
    prev = m;
    ++group->memberCount;
  }
  static_cast<LINEOBJSTR*>(group->firstMember)->colour = 5;
  static_cast<SHAPEOBJSTR*>(group->firstMember->next)->fill = SHADESTR{0, 2, 100, 100, 6, 7};
  group->anchors =
      static_cast<GROUPANCHORSTR*>(vpAlloc(d->pools[0], 3 * sizeof(GROUPANCHORSTR)));
  OBJECTSTR* m = group->firstMember;
  for (int i = 0; i < 3; ++i, m = m->next) {
    group->anchors[i].member = m;
    for (auto& rule : group->anchors[i].rules) rule[0] = 1, rule[1] = i;
  }
  add(group, 3000);
  // A text frame, a text effect, a barcode and circular text.
  auto* frame = static_cast<TEXTFRAMESTR*>(objAllocate(d, OBJ_TEXTFRAME));
  frame->store = NewStore(d, TS_KIND_FRAME, frame);
  frame->content = OBJROTRECT{0, 0, 2400, 1200};
  winInitFrameSpec(&frame->attrs);
  docConvertShade(d, &frame->attrs.shade1);  // as a read keeps it
  add(frame, 6000);
  auto* effect = static_cast<TEXTEFFECTSTR*>(objAllocate(d, OBJ_TEXTEFFECT));
  effect->text = PoolText(d, u"Summer");
  effect->font = 1;
  effect->envelope = static_cast<GXENVELOPE*>(vpAlloc(d->pools[0], sizeof(GXENVELOPE)));
  effect->envelopeCount = 1;
  effect->wordH = 30;
  effect->wordI = 128;
  add(effect, 9000);
  auto* barcode = static_cast<BARCODESTR*>(objAllocate(d, OBJ_BARCODE));
  barcode->text = PoolText(d, u"12345670");
  barcode->areaWidth = 2000;
  barcode->areaHeight = 900;
  add(barcode, 12000);
  auto* circ = static_cast<CIRCTEXTSTR*>(objAllocate(d, OBJ_CIRCTEXT));
  circ->text = PoolText(d, u"Around the disc");
  circ->charFormat = 1;
  winInitFrameSpec(&circ->attrs);
  docConvertShade(d, &circ->attrs.shade1);  // as a read keeps it
  add(circ, 15000);
  // The bytes of an OLE object, a linked and an embedded picture.
  auto* ole = static_cast<OLEOBJSTR*>(objAllocate(d, OBJ_OLE));
  const uint8_t oleBytes[] = {1, 2, 3, 4, 5, 0, 0xFF};
  ole->oleObject = gxOleObjCreate(oleBytes, sizeof(oleBytes));
  add(ole, 18000);
  for (bool embedded : {false, true}) {
    auto* picture = static_cast<PICTURESTR*>(objAllocate(d, OBJ_PICTURE));
    picture->picture = static_cast<GXPICSTR*>(vpAlloc(d->pools[0], sizeof(GXPICSTR)));
    gxSetPictureName(picture->picture, image.c_str(), 0, 0, 0);
    ASSERT_EQ(gxLoadPicture(nullptr, picture->picture), 0);
    picture->colour2 = 254;
    picture->picture->colour2 = 0x80000000u;
    picture->flags = embedded ? 0x3800 : 0x0800;
    objAddToPictureList(d, picture);
    add(picture, embedded ? 24000 : 21000);
  }
}

TEST(ObjDocFile, EveryObjectKindIsWrittenReadBackAndWrittenAgainByteForByte) {
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  gxScriptClear();
  docResetBodyRecordIO();
  const std::u16string dir = kvos::ToUtf16(kvtest::NewTempDir("objdoc"));
  const std::u16string image = dir + u"/art.png";
  ASSERT_TRUE(kvtest::WriteFile(kvos::ToUtf8(image), std::string(kPng.begin(), kPng.end())));

  sampledoc::Document doc;
  ASSERT_TRUE(sampledoc::Build(&doc.d));
  AddObjects(&doc.d, image);
  const std::u16string first = dir + u"/first.kvd", second = dir + u"/second.kvd";
  ASSERT_TRUE(WriteDocument(&doc.d, first));

  sampledoc::Document back;
  doc.d.missingPicturePrompt = 1;
  ASSERT_TRUE(ReadDocument(&back.d, first));
  std::string kinds;
  for (OBJECTSTR* o = back.d.pages[0].firstObject; o; o = o->next)
    kinds += std::to_string(o->type) + " ";
  EXPECT_EQ(kinds, "2 7 1 8 11 12 10 3 3 ");
  auto* barcode = static_cast<BARCODESTR*>(back.d.pages[0].firstObject->next->next->next->next);
  ASSERT_EQ(barcode->type, OBJ_BARCODE);
  EXPECT_EQ(barcode->areaWidth, 2000);  // from the versioned data block
  ASSERT_TRUE(WriteDocument(&back.d, second));
  const std::string a = kvtest::ReadFile(kvos::ToUtf8(first));
  const std::string b = kvtest::ReadFile(kvos::ToUtf8(second));
  EXPECT_EQ(a.size(), b.size());
  EXPECT_TRUE(a == b);
  EXPECT_EQ(gxScriptUnscripted(), 0);

  // Free the pages' objects of both documents before their pools go.
  for (DOCUMENTSTR* d : {&doc.d, &back.d}) {
    objFreeChain(d, d->pages[0].firstObject);
    d->pages[0].firstObject = nullptr;
  }
}

}  // namespace
