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
#include "sampleobjects.h"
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

TEST(ObjDocFile, EveryObjectKindIsWrittenReadBackAndWrittenAgainByteForByte) {
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  gxScriptClear();
  docResetBodyRecordIO();
  const std::u16string dir = kvos::ToUtf16(kvtest::NewTempDir("objdoc"));
  const std::u16string image = dir + u"/art.png";
  ASSERT_TRUE(kvtest::WriteFile(kvos::ToUtf8(image), std::string(kPng.begin(), kPng.end())));

  sampledoc::Document doc;
  ASSERT_TRUE(sampledoc::Build(&doc.d));
  ASSERT_TRUE(sampleobjects::AddObjects(&doc.d, image, true));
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
    txtFreeObjectChain(d, d->pages[0].firstObject);
    d->pages[0].firstObject = nullptr;
  }
}

// The text format and bar colour a barcode alone uses are written in use:
// a free slot would be handed to the next new format or colour of the
// document read back, changing the barcode's text and bars.
TEST(ObjDocFile, ABarcodesOwnFormatAndColourAreNotWrittenFree) {
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  gxScriptClear();
  docResetBodyRecordIO();
  const std::u16string dir = kvos::ToUtf16(kvtest::NewTempDir("barcodemarks"));
  const std::u16string image = dir + u"/art.png";
  ASSERT_TRUE(kvtest::WriteFile(kvos::ToUtf8(image), std::string(kPng.begin(), kPng.end())));
  sampledoc::Document doc;
  ASSERT_TRUE(sampledoc::Build(&doc.d));
  ASSERT_TRUE(sampleobjects::AddObjects(&doc.d, image, false));
  // A colour of the document's own (not linked to a global one) that only
  // the barcode uses, and the format nothing else uses.
  GXCOLORTAB& own = sampledoc::Append(&doc.d, doc.d.colours);
  own.rgb = 0x123456;
  own.flags = 0;
  gxGetColorName(own.name, 30, own.rgb);
  const int32_t colour = doc.d.colours.count - 1;
  constexpr int32_t kUnusedFormat = 3;
  BARCODESTR* barcode = nullptr;
  for (OBJECTSTR* o = doc.d.pages[0].firstObject; o; o = o->next)
    if (o->type == OBJ_BARCODE) barcode = static_cast<BARCODESTR*>(o);
  ASSERT_NE(barcode, nullptr);
  barcode->settings[7] = kUnusedFormat;
  barcode->values[3] = colour;
  const std::u16string path = dir + u"/barcode.kvd";
  ASSERT_TRUE(WriteDocument(&doc.d, path));
  sampledoc::Document back;
  ASSERT_TRUE(ReadDocument(&back.d, path));
  ASSERT_GT(back.d.charFormats.count, kUnusedFormat);
  EXPECT_NE(back.d.charFormats.entries[kUnusedFormat].freeMark, 255);
  ASSERT_GT(back.d.colours.count, colour);
  EXPECT_EQ(back.d.colours.entries[colour].flags & 0x21, 0);  // neither free nor unreferenced
  EXPECT_EQ(back.d.colours.entries[colour].rgb, 0x123456u);
  for (DOCUMENTSTR* d : {&doc.d, &back.d}) {
    txtFreeObjectChain(d, d->pages[0].firstObject);
    d->pages[0].firstObject = nullptr;
  }
}

}  // namespace
