// OLE objects of the window library: object data read in its parts,
// pictures drawn, extents, containers and their links, data kept unchanged
// through a stream, damaged data refused, and every operation that needs a
// server answering that none is there.
#include "gxwin/ole.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "gxwin/gdi.h"
#include "gxwin/gxstatus.h"
#include "gxwin/gxtest.h"
#include "gxwin/olelinks.h"
#include "kvole.h"

namespace {

// A 4 x 2 picture: red on the left half, blue on the right.
std::string HalvesDib() {
  return kvtest::MakeDib(4, 2, [](uint32_t x, uint32_t) { return x < 2 ? 0xFF0000u : 0x0000FFu; });
}

kvtest::OleForm Sketch() {
  kvtest::OleForm f;
  f.native = std::string("\x00\x01native\xFFsketch", 14);
  f.width = 5080;  // 2 inches
  f.height = 2540;
  f.presentation = HalvesDib();
  return f;
}

GXOLEOBJECT* Object(const std::string& bytes) {
  return gxOleObjCreate(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

TEST(Ole, ObjectDataReadsInItsParts) {
  const kvtest::OleForm f = Sketch();
  const std::string bytes = kvtest::MakeOleObject(f);
  GXOLEPARTS parts;
  ASSERT_EQ(gxOleParse(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint32_t>(bytes.size()), &parts), 1);
  EXPECT_EQ(parts.formatId, 2);
  EXPECT_EQ(bytes.substr(parts.classOffset, parts.classLength), "KvSketch");
  EXPECT_EQ(bytes.substr(parts.nativeOffset, parts.nativeLength), f.native);
  EXPECT_EQ(parts.presentation, 1);
  EXPECT_EQ(bytes.substr(parts.presClassOffset, parts.presClassLength), "DIB");
  EXPECT_EQ(parts.width, 5080);
  EXPECT_EQ(parts.height, 2540);  // stored negative
  EXPECT_EQ(bytes.substr(parts.presOffset, parts.presLength), f.presentation);

  GXOLEOBJECT* o = Object(bytes);
  SIZE extent{};
  ASSERT_EQ(gxOleObjGetExtent(o, &extent), 1);
  EXPECT_EQ(extent.cx, 5080);
  EXPECT_EQ(extent.cy, 2540);
  char16_t name[16];
  ASSERT_EQ(gxOleObjClassName(o, name, 16), 1);
  EXPECT_EQ(std::u16string(name), u"KvSketch");
  // A new extent is kept with the object; its data stays as it was.
  const SIZE doubled{10160, 5080};
  ASSERT_EQ(gxOleObjSetExtent(o, &doubled), 1);
  ASSERT_EQ(gxOleObjGetExtent(o, &extent), 1);
  EXPECT_EQ(extent.cx, 10160);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(o->data), o->length), bytes);
  gxOleObjDestroy(o);
}

TEST(Ole, ThePictureIsDrawnOverTheRectangle) {
  GXOLEOBJECT* o = Object(kvtest::MakeOleObject(Sketch()));
  HDC dc = gxGetDIBDC(40, 20);
  ASSERT_NE(dc, nullptr);
  gxSetMapMode(dc, GX_MM_TEXT);
  const RECT r{0, 0, 40, 20};
  ASSERT_EQ(gxOleObjDraw(nullptr, o, dc, &r), 1);
  // Colours as the context reads them (0x00BBGGRR).
  EXPECT_EQ(gxGetPixel(dc, 5, 10), 0x0000FFu);
  EXPECT_EQ(gxGetPixel(dc, 34, 10), 0xFF0000u);
  gxDeleteDC(dc);
  // Pictures of other classes, or none, draw nothing.
  for (const char* cls : {"METAFILEPICT", ""}) {
    kvtest::OleForm f = Sketch();
    f.presClass = cls;
    GXOLEOBJECT* other = Object(kvtest::MakeOleObject(f));
    HDC c = gxGetDIBDC(8, 8);
    const RECT rr{0, 0, 8, 8};
    EXPECT_EQ(gxOleObjDraw(nullptr, other, c, &rr), 0) << cls;
    gxDeleteDC(c);
    gxOleObjDestroy(other);
  }
  gxOleObjDestroy(o);
}

TEST(Ole, DataIsKeptUnchangedThroughAStreamAndACopy) {
  const std::string bytes = kvtest::MakeOleObject(Sketch());
  GXOLECONTAINER* c = gxOleDocCreate(nullptr, u"sketches", nullptr);
  GXOLEOBJECT* o = Object(bytes);
  GXFILE s = gxOpen(nullptr, "wm");
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(gxOleObjSave(c, o, s), 1);
  gxSeek(s, 0, SEEK_SET);
  GXOLEOBJECT* back = gxOleObjLoad(c, s);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->container, c);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(back->data), back->length), bytes);
  GXOLEOBJECT* copy = gxOleObjClone(c, back, c);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(copy->data), copy->length), bytes);
  gxClose(s);
  gxOleObjDestroy(copy);
  gxOleObjDestroy(back);
  gxOleObjDestroy(o);
  gxOleDocDestroy(c);
}

TEST(Ole, LinkedObjectsAreCountedByTheirContainer) {
  GXOLECONTAINER* c = gxOleDocCreate(nullptr, u"links", nullptr);
  kvtest::OleForm linked = Sketch();
  linked.linked = true;
  GXOLEOBJECT* embedded = Object(kvtest::MakeOleObject(Sketch()));
  GXOLEOBJECT* a = gxOleObjClone(nullptr, embedded, c);
  gxOleObjDestroy(embedded);
  EXPECT_EQ(gxOleDocHasLinks(c), 0);
  GXOLEOBJECT* source = Object(kvtest::MakeOleObject(linked));
  GXOLEOBJECT* b = gxOleObjClone(nullptr, source, c);
  gxOleObjDestroy(source);
  EXPECT_EQ(gxOleDocGetLinkCount(c), 1);
  EXPECT_EQ(gxOleDocHasLinks(c), 1);
  gxOleObjDestroy(b);  // leaves its container
  EXPECT_EQ(gxOleDocGetLinkCount(c), 0);
  gxOleDocDestroy(c);  // the objects stay, in no container
  EXPECT_EQ(a->container, nullptr);
  gxOleObjDestroy(a);
}

// Every count is checked against the bytes present: a cut anywhere, or a
// count claiming more than there is, gives no parts (and no extent).
TEST(Ole, DamagedDataHasNoPartsButIsKept) {
  const std::string bytes = kvtest::MakeOleObject(Sketch());
  for (size_t keep = 0; keep < bytes.size(); ++keep) {
    const std::string cut = bytes.substr(0, keep);
    GXOLEPARTS parts;
    const int32_t ok = gxOleParse(reinterpret_cast<const uint8_t*>(cut.data()), static_cast<uint32_t>(cut.size()), &parts);
    // The object without its presentation is whole; any other cut is not.
    const size_t withoutPicture = bytes.size() - (4 + 4 + 4 + 4 + 4 + 4 + 4 + HalvesDib().size());
    EXPECT_EQ(ok, keep == withoutPicture ? 1 : 0) << keep;
  }
  std::string huge = bytes;
  huge[8] = '\xFF';  // the class name's length
  huge[9] = '\xFF';
  huge[10] = '\xFF';
  huge[11] = '\x7F';
  GXOLEOBJECT* o = Object(huge);
  SIZE extent{};
  EXPECT_EQ(gxOleObjGetExtent(o, &extent), 0);
  HDC dc = gxGetDIBDC(4, 4);
  const RECT r{0, 0, 4, 4};
  EXPECT_EQ(gxOleObjDraw(nullptr, o, dc, &r), 0);
  gxDeleteDC(dc);
  GXFILE s = gxOpen(nullptr, "wm");
  ASSERT_EQ(gxOleObjSave(nullptr, o, s), 1);
  EXPECT_EQ(gxTell64(s), static_cast<int64_t>(4 + huge.size()));
  gxClose(s);
  gxOleObjDestroy(o);
  // A stream announcing more bytes than it holds gives no object.
  std::string head("\x00\x00\x00\x10", 4);
  GXFILE shortStream = gxOpenMem(head.data(), 4);
  EXPECT_EQ(gxOleObjLoad(nullptr, shortStream), nullptr);
  gxClose(shortStream);
}

TEST(Ole, WhatNeedsAServerSaysThatNoneIsThere) {
  gxScriptClear();
  GXOLECONTAINER* c = gxOleDocCreate(nullptr, u"doc", nullptr);
  GXOLEOBJECT* source = Object(kvtest::MakeOleObject(Sketch()));
  GXOLEOBJECT* o = gxOleObjClone(nullptr, source, c);
  gxOleObjDestroy(source);
  const uint32_t before = gxMessageBoxCount();
  EXPECT_EQ(gxOleObjEdit(HWND(), c, o, 0), 0);
  EXPECT_EQ(gxOleGetLastError(), GX_OLE_NO_SERVER);
  EXPECT_EQ(gxMessageBoxCount(), before + 1);
  char16_t text[256];
  gxLastMessageBoxText(text, 256);
  EXPECT_NE(std::u16string(text).find(u"KvSketch"), std::u16string::npos);
  EXPECT_EQ(gxOleObjConvert(HWND(), c, o), 0);
  EXPECT_EQ(gxMessageBoxCount(), before + 2);
  // No links: the links editor has nothing to say.
  EXPECT_EQ(gxOleDocEditLinks(HWND(), c), 0);
  EXPECT_EQ(gxMessageBoxCount(), before + 2);
  // Insert Object offers nothing: the caller tells the user.
  EXPECT_EQ(gxOleObjCreate(c), nullptr);
  EXPECT_EQ(gxOleGetLastError(), GX_OLE_NO_SERVER);
  EXPECT_EQ(gxMessageBoxCount(), before + 2);
  EXPECT_EQ(gxOleIsClipboardFormatAvailable(nullptr), 0);
  gxOleObjDestroy(o);
  gxOleDocDestroy(c);
}

}  // namespace
