// OLE objects of the window library: object data read in its parts,
// pictures drawn, extents, containers and their links, data kept unchanged
// through a stream, damaged data refused, and every operation that needs a
// server answering that none is there.
#include "gxwin/ole.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <initializer_list>
#include <utility>
#include <string>

#include "gxwin/clipboard.h"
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

// Objects on the system clipboard.

std::string Le32(uint32_t v) {
  std::string s;
  kvtest::PutLe32(s, v);
  return s;
}

std::string Bytes(const GXOLEOBJECT* o) { return std::string(reinterpret_cast<const char*>(o->data), o->length); }

std::string ClipboardBytes(uint32_t format) {
  if (!gxOpenClipboard(HWND())) return "(not open)";
  uint32_t n = 0;
  const uint8_t* b = gxGetClipboardData(format, &n);
  std::string out = b ? std::string(reinterpret_cast<const char*>(b), n) : "(none)";
  gxCloseClipboard();
  return out;
}

// Puts formats as another program does (the clipboard then has no owner).
void PutForeign(std::initializer_list<std::pair<uint32_t, std::string>> formats) {
  gxTestResetClipboard();
  ASSERT_TRUE(gxOpenClipboard(HWND()));
  gxEmptyClipboard();
  for (const auto& [format, bytes] : formats) gxSetClipboardData(format, bytes.data(), static_cast<uint32_t>(bytes.size()));
  gxCloseClipboard();
}

TEST(OleClipboard, ACopiedObjectIsCreatedAgainWithItsBytes) {
  gxTestResetClipboard();
  const std::string bytes = kvtest::MakeOleObject(Sketch());
  GXOLECONTAINER* from = gxOleDocCreate(nullptr, u"from", nullptr);
  GXOLECONTAINER* to = gxOleDocCreate(nullptr, u"to", nullptr);
  GXOLEOBJECT* o = Object(bytes);
  EXPECT_EQ(gxOleIsClipboardFormatAvailable(nullptr), 0);
  EXPECT_EQ(gxOleObjCreateFromClipboard(to), nullptr);
  // The object goes in beside what the clipboard holds.
  ASSERT_TRUE(gxTestSetForeignClipboardText("beside"));
  ASSERT_EQ(gxOleObjCopyToClipboard(from, o), 1);
  EXPECT_EQ(gxOleIsClipboardFormatAvailable(nullptr), 1);
  EXPECT_TRUE(gxIsClipboardFormatAvailable(GXCF_TEXT));
  // No picture is offered with it: a picture-first reader takes the object.
  EXPECT_FALSE(gxIsClipboardFormatAvailable(GXCF_DIB));
  EXPECT_FALSE(gxIsClipboardFormatAvailable(GXCF_BITMAP));
  EXPECT_EQ(ClipboardBytes(gxOleEmbeddedObjectFormat()), bytes);
  // The descriptor: its size, the extent and the class name.
  std::string descriptor = Le32(32) + Le32(5080) + Le32(2540) + Le32(8);
  for (char c : std::string("KvSketch")) descriptor += std::string(1, c) + std::string(1, '\0');
  EXPECT_EQ(ClipboardBytes(gxOleObjectDescriptorFormat()), descriptor);
  gxOleObjDestroy(o);  // the clipboard keeps its own copy

  GXOLEOBJECT* pasted = gxOleObjCreateFromClipboard(to);
  ASSERT_NE(pasted, nullptr);
  EXPECT_EQ(Bytes(pasted), bytes);
  EXPECT_EQ(pasted->container, to);
  GXOLEOBJECT* again = gxOleObjCreateFromClipboard(to);  // pasting leaves it there
  ASSERT_NE(again, nullptr);
  EXPECT_NE(again, pasted);
  EXPECT_EQ(Bytes(again), bytes);
  gxOleObjDestroy(again);
  gxOleObjDestroy(pasted);
  gxOleDocDestroy(from);
  gxOleDocDestroy(to);
  gxTestResetClipboard();
}

TEST(OleClipboard, WhatIsNoObjectOrCannotBeReadIsNotPasted) {
  const uint32_t embedded = gxOleEmbeddedObjectFormat();
  const std::string bytes = kvtest::MakeOleObject(Sketch());
  GXOLEOBJECT* o = Object(bytes);
  struct Case {
    const char* name;
    std::function<void()> setUp;
    bool pasted;
  } cases[] = {
      {"another program's object", [&] { PutForeign({{embedded, bytes}}); }, true},
      {"an empty object", [&] { PutForeign({{embedded, ""}}); }, false},
      {"a picture alone", [&] { PutForeign({{GXCF_DIB, HalvesDib()}}); }, false},
      {"open for another window",
       [&] {
         PutForeign({{embedded, bytes}});
         ASSERT_TRUE(gxOpenClipboard(HWND(uint32_t{77})));
       },
       false},
  };
  for (const Case& c : cases) {
    c.setUp();
    GXOLEOBJECT* made = gxOleObjCreateFromClipboard(nullptr);
    EXPECT_EQ(made != nullptr, c.pasted) << c.name;
    if (made) {
      EXPECT_EQ(Bytes(made), bytes) << c.name;
    }
    gxOleObjDestroy(made);
    gxTestResetClipboard();
  }
  // Copying needs the clipboard closed or open for its owner.
  PutForeign({{GXCF_DIB, HalvesDib()}});
  ASSERT_TRUE(gxOpenClipboard(HWND(uint32_t{77})));
  EXPECT_EQ(gxOleObjCopyToClipboard(nullptr, o), 0);
  gxCloseClipboard();
  EXPECT_EQ(gxOleIsClipboardFormatAvailable(nullptr), 0);
  gxOleObjDestroy(o);
  gxTestResetClipboard();
}

TEST(OleClipboard, PasteSpecialChoosesTheObjectOrAPictureFormat) {
  static const GXOLECLIPFORMAT kTable[] = {{GXCF_METAFILEPICT, u"Picture (Metafile)", u"a static picture"},
                                          {GXCF_DIB, u"Picture (DIB)", u"a static picture"},
                                          {GXCF_BITMAP, u"Picture (Bitmap)", u"a static picture"},
                                          {0, nullptr, nullptr}};
  const uint32_t embedded = gxOleEmbeddedObjectFormat();
  const std::string bytes = kvtest::MakeOleObject(Sketch());
  struct Case {
    const char* name;
    bool object, picture;
    const char* script;  // null: no dialog opens
    bool made;
    uint32_t chosen;
  } cases[] = {
      {"the object", true, true, "dialog 60120: pick 0 0; ok", true, 0},
      // The list: the object, then DIB and Bitmap (a metafile is never offered).
      {"the DIB under the object", true, true, "dialog 60120: pick 0 1; ok", false, GXCF_DIB},
      {"the bitmap", true, true, "dialog 60120: pick 0 2; ok", false, GXCF_BITMAP},
      {"the first picture without an object", false, true, "dialog 60120: pick 0 0; ok", false, GXCF_DIB},
      {"cancelled", true, true, "dialog 60120: pick 0 1; cancel", false, 0},
      {"nothing offered", false, false, nullptr, false, 0},
  };
  for (const Case& c : cases) {
    gxScriptClear();
    if (c.object && c.picture) {
      PutForeign({{embedded, bytes}, {GXCF_DIB, HalvesDib()}});
    } else if (c.picture) {
      PutForeign({{GXCF_DIB, HalvesDib()}});
    } else {
      PutForeign({{GXCF_TEXT, std::string("text", 5)}});
    }
    if (c.script) {
      ASSERT_TRUE(gxScriptAdd(c.script));
    }
    uint32_t chosen = 99;
    GXOLEOBJECT* made = gxOleObjCreateFromClipboardSpecial(HWND(), nullptr, kTable, 4, &chosen);
    EXPECT_EQ(made != nullptr, c.made) << c.name;
    if (made) {
      EXPECT_EQ(Bytes(made), bytes) << c.name;
    }
    EXPECT_EQ(chosen, c.chosen) << c.name;
    EXPECT_EQ(gxScriptPending(), 0u) << c.name;
    gxOleObjDestroy(made);
  }
  EXPECT_EQ(gxScriptUnscripted(), 0);
  gxScriptClear();
  gxTestResetClipboard();
}

}  // namespace
