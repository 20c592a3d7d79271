// Object copies: a copy of every kind of object stands on its own. The
// document is written with its objects, the objects are replaced by their
// copies and the originals freed, and the document written again must give
// the same bytes; edits of a copy leave the source alone; copies into
// another document carry their fonts and colours over.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "canvas/objects.h"
#include "canvas/objtypes.h"
#include "doc/sectionpage.h"
#include "gxmemman/compress.h"
#include "gxmemman/pool.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "gxwin/ole.h"
#include "gxwin/picture.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "sampledoc.h"
#include "sampleobjects.h"
#include "store/objclone.h"
#include "store/objrecords.h"
#include "store/pageobjects.h"
#include "edit/undo.h"
#include "store/tests/storetest.h"
#include "text/tablegrid.h"
#include "text/tests/textdoc.h"

extern const GXRESTABLE gxres_kvl;

namespace {

const auto* const g_fonts = ::testing::AddGlobalTestEnvironment(new texttest::PinnedFonts);

using storetest::kPng;

bool WriteDocument(DOCUMENTSTR* d, const std::u16string& path) {
  GXFILE f = gxOpen(path.c_str(), "wb");
  if (!f) return false;
  docClearPictureSaveState(d);
  bool ok = sampledoc::WriteContainerTo(d, f);
  gxClose(f);
  return ok;
}

// The bytes one object writes as a page object record.
std::string ObjectBytes(DOCUMENTSTR* d, OBJECTSTR* o) {
  GXFILE mem = gxOpen(nullptr, "wm");
  if (!mem) return "no stream";
  const bool ok = docWriteObject(d, o, mem) == 1;
  const auto b = storetest::Contents(mem);
  gxClose(mem);
  return ok ? std::string(b.begin(), b.end()) : std::string("write failed");
}

class ObjClone : public ::testing::Test {
 protected:
  void SetUp() override {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    gxScriptClear();
    docResetBodyRecordIO();
    dir_ = kvos::ToUtf16(kvtest::NewTempDir("objclone"));
    image_ = dir_ + u"/art.png";
    ASSERT_TRUE(kvtest::WriteFile(kvos::ToUtf8(image_), std::string(kPng.begin(), kPng.end())));
    ASSERT_TRUE(sampledoc::Build(&doc_.d));
    ASSERT_TRUE(sampleobjects::AddObjects(&doc_.d, image_, true));
  }
  void TearDown() override {
    txtFreeObjectChain(&doc_.d, doc_.d.pages[0].firstObject);
    doc_.d.pages[0].firstObject = nullptr;
  }
  std::vector<OBJECTSTR*> Objects() {
    std::vector<OBJECTSTR*> v;
    for (OBJECTSTR* o = doc_.d.pages[0].firstObject; o; o = o->next) v.push_back(o);
    return v;
  }
  OBJECTSTR* OfType(uint8_t type) {
    for (OBJECTSTR* o : Objects())
      if (o->type == type) return o;
    return nullptr;
  }

  std::u16string dir_, image_;
  sampledoc::Document doc_;
};

TEST_F(ObjClone, CopiesReplaceTheirFreedSourcesAndTheDocumentWritesTheSameBytes) {
  const std::u16string first = dir_ + u"/first.kvd", second = dir_ + u"/second.kvd";
  ASSERT_TRUE(WriteDocument(&doc_.d, first));

  std::vector<OBJECTSTR*> copies;
  for (OBJECTSTR* o : Objects()) {
    OBJECTSTR* c = txtCloneObject(&doc_.d, &doc_.d, o, 1);
    ASSERT_NE(c, nullptr) << "type " << int(o->type);
    EXPECT_EQ(c->page, -1);
    EXPECT_EQ(c->next, nullptr);
    EXPECT_EQ(c->previous, nullptr);
    copies.push_back(c);
  }
  // The originals go first, so that the copies can point at nothing of theirs.
  txtFreeObjectChain(&doc_.d, doc_.d.pages[0].firstObject);
  doc_.d.pages[0].firstObject = nullptr;
  OBJECTSTR* last = nullptr;
  for (OBJECTSTR* c : copies) {
    ASSERT_EQ(objLinkToPage(&doc_.d, c, last, 0, 0), 1);
    last = c;
  }
  ASSERT_TRUE(WriteDocument(&doc_.d, second));
  const std::string a = kvtest::ReadFile(kvos::ToUtf8(first));
  const std::string b = kvtest::ReadFile(kvos::ToUtf8(second));
  EXPECT_EQ(a.size(), b.size());
  EXPECT_TRUE(a == b);
  EXPECT_EQ(gxScriptUnscripted(), 0);
}

// A frame's own section format (its columns, on its first paragraph, which
// starts no section, as frames read from older projects carry them) goes
// with the frame's store: the freed slot is the next one a format takes,
// so the table grows no further. A copy of the frame has a format of its
// own and keeps it; an undo step's copy names the frame's and, freed,
// leaves it in use.
TEST_F(ObjClone, AFreedFramesOwnSectionFormatIsReleasedAndACopysIsKept) {
  DOCUMENTSTR* d = &doc_.d;
  auto* f = static_cast<TEXTFRAMESTR*>(OfType(OBJ_TEXTFRAME));
  ASSERT_NE(f, nullptr);
  ASSERT_TRUE(rulerInitSectionFormats(d));
  SECTIONFMTSTR two = d->sectionFormats.entries[0];
  two.columns = 2;
  const int32_t own = rulerAddSectionFmt(d, &two);
  ASSERT_GT(own, 0);
  f->store->first->sectionFormat = static_cast<uint16_t>(own);
  const auto format = [&](int32_t i) -> const SECTIONFMTSTR& { return d->sectionFormats.entries[i]; };
  const auto inUse = [&](int32_t i) { return (format(i).flags & SECT_FREE) == 0; };

  auto* copy = static_cast<TEXTFRAMESTR*>(txtCloneObject(d, d, f, 1));
  ASSERT_NE(copy, nullptr);
  const int32_t copied = copy->store->first->sectionFormat;
  EXPECT_NE(copied, own);
  ASSERT_GT(copied, 0);
  EXPECT_EQ(format(copied).columns, 2);

  OBJECTSTR* kept = docCloneObjectForUndo(d, f);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(static_cast<TEXTFRAMESTR*>(kept)->store->first->sectionFormat, own);
  docFreeUndoObject(d, kept);
  EXPECT_TRUE(inUse(own)) << "an undo step's copy leaves the frame's format";

  ASSERT_EQ(objUnlinkFromPage(d, f), 1);
  objFree(d, f);
  EXPECT_FALSE(inUse(own)) << "the frame's own format goes with it";
  EXPECT_TRUE(inUse(copied)) << "the copy's stays";
  const int32_t count = d->sectionFormats.count;
  SECTIONFMTSTR three = two;
  three.columns = 3;
  EXPECT_EQ(rulerAddSectionFmt(d, &three), own) << "the freed slot is taken again";
  EXPECT_EQ(d->sectionFormats.count, count);
  EXPECT_EQ(format(copied).columns, 2);
  objFree(d, copy);
  EXPECT_FALSE(inUse(copied));
}

TEST_F(ObjClone, EditingOrFreeingACopyLeavesItsSourceAsItWas) {
  struct Case {
    uint8_t type;
    void (*edit)(OBJECTSTR*);
  };
  const Case cases[] = {
      {OBJ_TEXTEFFECT, [](OBJECTSTR* o) { static_cast<TEXTEFFECTSTR*>(o)->text[0] = u'W'; }},
      {OBJ_CIRCTEXT, [](OBJECTSTR* o) { static_cast<CIRCTEXTSTR*>(o)->text[0] = u'B'; }},
      {OBJ_BARCODE, [](OBJECTSTR* o) { static_cast<BARCODESTR*>(o)->text[0] = u'9'; }},
      {OBJ_TEXTFRAME,
       [](OBJECTSTR* o) {
         TEXTSTORESTR* s = static_cast<TEXTFRAMESTR*>(o)->store;
         ASSERT_TRUE(docSetParaLength(s->first, 3));
         s->first->text[0] = u'a', s->first->text[1] = u'b', s->first->text[2] = u'c';
       }},
      {OBJ_TABLE,
       [](OBJECTSTR* o) {
         auto* t = static_cast<TABLEOBJSTR*>(o);
         auto* s = static_cast<TEXTSTORESTR*>(t->grid->cellArray[0].content);
         ASSERT_TRUE(docSetParaLength(s->first, 2));
         s->first->text[0] = u'x', s->first->text[1] = u'y';
         txtFreeCellContent(&t->grid->cellArray[1]);  // the nested grid
       }},
      {OBJ_GROUP,
       [](OBJECTSTR* o) {
         auto* g = static_cast<GROUPSTR*>(o);
         static_cast<LINEOBJSTR*>(g->firstMember)->colour = 9;
         g->anchors[0].rules[0][2] = 77;
       }},
      {OBJ_PICTURE, [](OBJECTSTR* o) { static_cast<PICTURESTR*>(o)->picture->fileName[0] = u'#'; }},
      {OBJ_OLE, [](OBJECTSTR* o) { static_cast<GXOLEOBJECT*>(static_cast<OLEOBJSTR*>(o)->oleObject)->data[0] = 99; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.type));
    OBJECTSTR* source = OfType(c.type);
    ASSERT_NE(source, nullptr);
    const std::string before = ObjectBytes(&doc_.d, source);
    OBJECTSTR* copy = txtCloneObject(&doc_.d, &doc_.d, source, 1);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(ObjectBytes(&doc_.d, copy).size(), before.size());
    c.edit(copy);
    EXPECT_NE(ObjectBytes(&doc_.d, copy), before) << "the edit shows in the copy";
    EXPECT_EQ(ObjectBytes(&doc_.d, source), before);
    objFree(&doc_.d, copy);
    EXPECT_EQ(ObjectBytes(&doc_.d, source), before);
  }
  // A group's members belong to the copy: their group link and the
  // anchoring rules name the copies.
  auto* group = static_cast<GROUPSTR*>(OfType(OBJ_GROUP));
  auto* copy = static_cast<GROUPSTR*>(txtCloneObject(&doc_.d, &doc_.d, group, 1));
  ASSERT_NE(copy, nullptr);
  int i = 0;
  for (OBJECTSTR* m = copy->firstMember; m; m = m->next, ++i) {
    EXPECT_EQ(m->previous, copy);
    EXPECT_EQ(copy->anchors[i].member, m);
  }
  EXPECT_EQ(i, 3);
  objFree(&doc_.d, copy);
}

TEST_F(ObjClone, AnUnknownTypeOrNoObjectGivesNoCopy) {
  EXPECT_EQ(txtCloneObject(&doc_.d, &doc_.d, nullptr, 1), nullptr);
  OBJECTSTR odd{};
  odd.type = OBJ_UNUSED;
  EXPECT_EQ(txtCloneObject(&doc_.d, &doc_.d, &odd, 1), nullptr);
}

TEST_F(ObjClone, ATemporaryPictureFileIsCopiedSoEachPictureDeletesOnlyItsOwn) {
  auto* source = static_cast<PICTURESTR*>(OfType(OBJ_PICTURE));
  ASSERT_NE(source, nullptr);
  const std::u16string temp = dir_ + u"/temp.png";
  ASSERT_TRUE(kvtest::WriteFile(kvos::ToUtf8(temp), std::string(kPng.begin(), kPng.end())));
  gxSetPictureName(source->picture, temp.c_str(), 0, 1, 0);
  auto* copy = static_cast<PICTURESTR*>(txtCloneObject(&doc_.d, &doc_.d, source, 1));
  ASSERT_NE(copy, nullptr);
  const std::string copyName = kvos::ToUtf8(copy->picture->fileName);
  EXPECT_NE(copyName, kvos::ToUtf8(temp));
  EXPECT_EQ(kvtest::ReadFile(copyName), std::string(kPng.begin(), kPng.end()));
  objFree(&doc_.d, copy);
  EXPECT_EQ(kvtest::ReadFile(kvos::ToUtf8(temp)), std::string(kPng.begin(), kPng.end()));
  EXPECT_EQ(kvtest::ReadFile(copyName), "");
}

// A picture copy by its flags. The source's data sits at an offset of a
// container file (as in a saved document), plain or compressed, or in a
// file of its own; the copy either names the same data, names nothing, or
// holds the data in a temporary file of its own.
TEST_F(ObjClone, APictureCopyNamesItsDataByItsFlagsAndTheSourceDocument) {
  enum Expect { kSameData, kNoFile, kOwnFile };
  struct Case {
    const char* what;
    int32_t flags;
    bool otherDocument;
    bool embedded;     // object flag 0x2000 with the data at an offset
    bool compressed;
    bool sourceOpen;   // the source document holds its file open
    bool byType;       // through txtCloneObject, which passes bit 0 alone
    Expect expect;
  };
  const Case cases[] = {
      {"same document", 1, false, true, false, false, false, kSameData},
      {"other document, closed source: taken out", 1, true, true, false, false, false, kOwnFile},
      {"compressed data is taken out unpacked", 0, true, true, true, false, false, kOwnFile},
      {"the source's open file still holds the data", 1, true, true, false, true, false, kSameData},
      {"flag 4 leaves the data where it is", 4, true, true, false, false, false, kSameData},
      {"a linked file is named as it is", 1, true, false, false, false, false, kSameData},
      {"flag 2: no file", 2, true, true, false, false, false, kNoFile},
      {"flag 2 in the same document", 3, false, false, false, false, false, kNoFile},
      {"copying by type drops flag 2", 2, true, true, false, false, true, kOwnFile},
  };
  const std::string png(kPng.begin(), kPng.end());
  const std::string prefix = "KVDOC-HEAD-0123456789";
  uint32_t packedLength = 0;
  void* packed = gxCompressMem(png.data(), static_cast<uint32_t>(png.size()), &packedLength, nullptr);
  ASSERT_NE(packed, nullptr);
  const std::string packedBytes(static_cast<const char*>(packed), packedLength);
  vmFree(packed);
  auto* source = static_cast<PICTURESTR*>(OfType(OBJ_PICTURE));
  ASSERT_NE(source, nullptr);
  const uint32_t sourceFlags = source->flags;
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::u16string container = dir_ + u"/doc" + kvos::ToUtf16(std::to_string(n++)) + u".kvd";
    const std::string data = c.compressed ? packedBytes : png;
    ASSERT_TRUE(kvtest::WriteFile(kvos::ToUtf8(container), prefix + data + "TAIL"));
    if (c.embedded) {
      source->flags = sourceFlags | OF_TYPE_2000;
      gxSetPictureName(source->picture, container.c_str(), static_cast<int32_t>(prefix.size()), 0, c.compressed);
      source->embeddedLength = static_cast<int32_t>(data.size());
      source->picture->dataLength = source->embeddedLength;
    } else {
      source->flags = sourceFlags & ~OF_TYPE_2000;
      gxSetPictureName(source->picture, image_.c_str(), 0, 0, 0);
    }
    const GXPICSTR before = *source->picture;
    sampledoc::Document other;
    DOCUMENTSTR* target = c.otherDocument ? &other.d : &doc_.d;
    doc_.d.stream = c.sourceOpen ? gxOpen(container.c_str(), "rb") : nullptr;
    auto* copy = static_cast<PICTURESTR*>(c.byType ? txtCloneObject(target, &doc_.d, source, c.flags)
                                                   : objClonePicture(target, &doc_.d, source, c.flags));
    if (doc_.d.stream) gxClose(doc_.d.stream);
    doc_.d.stream = nullptr;
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->picture, nullptr);
    EXPECT_EQ(target->pictures, copy);  // at the head of the target's list
    const GXPICSTR& pic = *copy->picture;
    EXPECT_EQ(pic.naturalWidth, before.naturalWidth);
    switch (c.expect) {
      case kSameData:
        EXPECT_EQ(std::u16string(pic.fileName), std::u16string(before.fileName));
        EXPECT_EQ(pic.dataPosition, before.dataPosition);
        EXPECT_EQ(copy->flags & 0x2400u, source->flags & 0x2000u);
        EXPECT_EQ(pic.flags & GXPIC_TEMPORARY, 0);
        break;
      case kNoFile:
        EXPECT_EQ(pic.fileName[0], 0);
        EXPECT_EQ(copy->flags & 0x2400u, 0x0400u);
        break;
      case kOwnFile: {
        const std::string name = kvos::ToUtf8(pic.fileName);
        EXPECT_NE(name, kvos::ToUtf8(container));
        EXPECT_EQ(pic.dataPosition, 0);
        EXPECT_NE(pic.flags & GXPIC_TEMPORARY, 0);
        EXPECT_EQ(pic.flags & GXPIC_COMPRESSED, 0);
        EXPECT_EQ(kvtest::ReadFile(name), png);
        EXPECT_EQ(copy->flags & 0x2400u, 0x2000u);
        // The copy's file goes with the copy; the source's stays.
        objFree(target, copy);
        copy = nullptr;
        EXPECT_EQ(kvtest::ReadFile(name), "");
        EXPECT_EQ(kvtest::ReadFile(kvos::ToUtf8(container)), prefix + data + "TAIL");
        break;
      }
    }
    if (copy) objFree(target, copy);
    // The source is left as it was.
    EXPECT_EQ(std::u16string(source->picture->fileName), std::u16string(before.fileName));
    EXPECT_EQ(source->picture->dataPosition, before.dataPosition);
  }
  source->flags = sourceFlags;
  gxSetPictureName(source->picture, image_.c_str(), 0, 0, 0);
}

// Data that cannot be taken out of a closed document's file gives no copy,
// tells why, and leaves the target's picture list as it was.
TEST_F(ObjClone, APictureWhoseDataCannotBeTakenOutGivesNoCopyAndSaysWhy) {
  struct Case {
    const char* what;
    bool fileThere;
    int32_t length;  // embedded length past the offset
    const char* box;
  };
  const std::string png(kPng.begin(), kPng.end());
  const Case cases[] = {
      {"the document file is gone", false, static_cast<int32_t>(png.size()), "box 2073 -> 1"},
      {"the data runs past the file's end", true, static_cast<int32_t>(png.size()) + 100, "box 2122 -> 1"},
  };
  auto* source = static_cast<PICTURESTR*>(OfType(OBJ_PICTURE));
  ASSERT_NE(source, nullptr);
  const uint32_t sourceFlags = source->flags;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::u16string container = dir_ + u"/short.kvd";
    std::remove(kvos::ToUtf8(container).c_str());
    if (c.fileThere) {
      ASSERT_TRUE(kvtest::WriteFile(kvos::ToUtf8(container), "HEAD" + png));
    }
    source->flags = sourceFlags | OF_TYPE_2000;
    gxSetPictureName(source->picture, container.c_str(), 4, 0, 0);
    source->embeddedLength = c.length;
    sampledoc::Document other;
    PICTURESTR* const listBefore = other.d.pictures;
    gxScriptClear();
    ASSERT_TRUE(gxScriptAdd(c.box));
    EXPECT_EQ(objClonePicture(&other.d, &doc_.d, source, 1), nullptr);
    EXPECT_EQ(gxScriptPending(), 0u);
    EXPECT_EQ(gxScriptUnscripted(), 0);
    EXPECT_EQ(other.d.pictures, listBefore);
  }
  source->flags = sourceFlags;
  gxSetPictureName(source->picture, image_.c_str(), 0, 0, 0);
}

TEST_F(ObjClone, CopiesIntoAnotherDocumentTakeTheirFontsFormatsAndColoursAlong) {
  sampledoc::Document other;
  // The target knows one colour and no fonts or formats.
  GXCOLORTAB& black = sampledoc::Append(&other.d, other.d.colours);
  black.rgb = 0;
  black.flags = 8;
  gxGetColorName(black.name, 30, 0);
  CHARFMTSTR base;
  txtDefaultCharFormat(&base);
  sampledoc::Append(&other.d, other.d.charFormats) = base;

  auto* line = static_cast<LINEOBJSTR*>(static_cast<GROUPSTR*>(OfType(OBJ_GROUP))->firstMember);
  line->colour = 16;  // the sample's own colour, 0x336699
  auto* group = static_cast<GROUPSTR*>(txtCloneObject(&other.d, &doc_.d, OfType(OBJ_GROUP), 1));
  ASSERT_NE(group, nullptr);
  const uint8_t mapped = static_cast<LINEOBJSTR*>(group->firstMember)->colour;
  ASSERT_LT(mapped, other.d.colours.count);
  EXPECT_EQ(other.d.colours.entries[mapped].rgb, 0x336699u);

  auto* effect = static_cast<TEXTEFFECTSTR*>(txtCloneObject(&other.d, &doc_.d, OfType(OBJ_TEXTEFFECT), 1));
  ASSERT_NE(effect, nullptr);
  ASSERT_LT(effect->font, other.d.fonts.count);
  EXPECT_EQ(std::u16string(other.d.fonts.entries[effect->font].face), u"KV Test Fixed");

  auto* circ = static_cast<CIRCTEXTSTR*>(txtCloneObject(&other.d, &doc_.d, OfType(OBJ_CIRCTEXT), 1));
  ASSERT_NE(circ, nullptr);
  ASSERT_LT(circ->charFormat, other.d.charFormats.count);
  const CHARFMTSTR& format = other.d.charFormats.entries[circ->charFormat];
  EXPECT_EQ(format.attributes, 0x0700);
  ASSERT_LT(format.color, other.d.colours.count);
  EXPECT_EQ(other.d.colours.entries[format.color].rgb, 0x336699u);

  // A barcode's printed text takes the circular text's format; its bars
  // the sample's own colour.
  auto* source = static_cast<BARCODESTR*>(OfType(OBJ_BARCODE));
  source->settings[7] = 1;
  source->values[3] = 16;
  auto* barcode = static_cast<BARCODESTR*>(txtCloneObject(&other.d, &doc_.d, source, 1));
  ASSERT_NE(barcode, nullptr);
  const int32_t barcodeFormat = static_cast<uint16_t>(barcode->settings[7]);
  ASSERT_LT(barcodeFormat, other.d.charFormats.count);
  EXPECT_EQ(other.d.charFormats.entries[barcodeFormat].attributes, 0x0700);
  ASSERT_GE(barcode->values[3], 0);
  ASSERT_LT(barcode->values[3], other.d.colours.count);
  EXPECT_EQ(other.d.colours.entries[barcode->values[3]].rgb, 0x336699u);

  auto* frame = static_cast<TEXTFRAMESTR*>(txtCloneObject(&other.d, &doc_.d, OfType(OBJ_TEXTFRAME), 1));
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->store->document, &other.d);
  EXPECT_EQ(frame->store->owner, frame);
  for (OBJECTSTR* o : {static_cast<OBJECTSTR*>(group), static_cast<OBJECTSTR*>(effect),
                       static_cast<OBJECTSTR*>(circ), static_cast<OBJECTSTR*>(barcode),
                       static_cast<OBJECTSTR*>(frame)})
    objFree(&other.d, o);
}

}  // namespace

// Taking a picture's data out of a file into a temporary file of its own:
// a range of a container file (plain or packed), the rest of the file from
// the data's position when no length is known, or a whole file; a file
// missing or shorter than the range is refused with the message that says
// so.
TEST_F(ObjClone, PictureDataTakenOutIsTheRangeItNames) {
  const std::string png(kPng.begin(), kPng.end());
  uint32_t packedLength = 0;
  void* packed = gxCompressMem(png.data(), static_cast<uint32_t>(png.size()), &packedLength, nullptr);
  ASSERT_NE(packed, nullptr);
  const std::string packedBytes(static_cast<const char*>(packed), packedLength);
  vmFree(packed);
  struct Case {
    const char* what;
    std::string file;  // null: no file
    int32_t position;
    int32_t length;
    bool compressed;
    int32_t error;
    std::string taken;
  };
  const Case cases[] = {
      {"a range in the middle", "HEAD" + png + "TAIL", 4, static_cast<int32_t>(png.size()), false, 0, png},
      {"no length: to the file's end", "HEAD" + png + "TAIL", 4, 0, false, 0, png + "TAIL"},
      {"packed data comes out unpacked", "HEAD" + packedBytes, 4, static_cast<int32_t>(packedBytes.size()), true,
       0, png},
      {"packed, no length", "HEAD" + packedBytes, 4, 0, true, 0, png},
      {"a whole file", png, 0, 0, false, 0, png},
      {"the range runs past the end", "HEAD" + png, 4, static_cast<int32_t>(png.size()) + 100, false, 2122, ""},
      {"the position lies past the end", "HEAD", 40, 0, false, 2122, ""},
      {"a negative length", "HEAD" + png, 4, -5, false, 2122, ""},
      {"no file", "", 4, 10, false, 2073, ""},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::u16string name = dir_ + u"/extract" + kvos::ToUtf16(std::to_string(n++)) + u".kvd";
    if (!c.file.empty()) {
      ASSERT_TRUE(kvtest::WriteFile(kvos::ToUtf8(name), c.file));
    }
    GXPICSTR pic{};
    gxSetPictureName(&pic, name.c_str(), c.position, 0, c.compressed);
    char16_t path[261] = {};
    std::memcpy(path, pic.fileName, sizeof path);
    ASSERT_EQ(objExtractToTempFile(path, &pic, c.length), c.error);
    if (c.error) {
      EXPECT_EQ(std::u16string(path), name) << "the path is left as it was";
      continue;
    }
    const std::string temp = kvos::ToUtf8(path);
    EXPECT_NE(temp, kvos::ToUtf8(name));
    EXPECT_EQ(kvtest::ReadFile(temp), c.taken);
    EXPECT_EQ(kvtest::ReadFile(kvos::ToUtf8(name)), c.file) << "the source is left as it was";
    std::remove(temp.c_str());
  }
}
