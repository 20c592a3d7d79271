// Body records of the format tables: golden bytes of every record, the forms
// of older bodies, the older shade forms, the free marks through a write and
// a read, and refused truncated records.
#include <gtest/gtest.h>

#include <functional>

#include "canvas/objects.h"
#include "canvas/objtypes.h"
#include "doc/pages.h"
#include "text/sectionfmt.h"
#include "gxwin/ole.h"
#include "store/tests/fmttest.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"

extern const GXRESTABLE gxres_kvl;

using namespace fmttest;

namespace {

void SetVersion(Doc& doc, int32_t major, int32_t minor, int32_t encoding = 1) {
  doc->bodyMajor = major;
  doc->bodyMinor = minor;
  doc->bodyEncoding = encoding;
}

// ---------------------------------------------------------------------------
// Golden bytes of the current forms, each written from a record and read
// back into the same record.

const Bytes kFontBytes = Cat({Name16(u"Arial", 30), Hex("81 02")});
const Bytes kCharFmtBytes = Hex("01 00 02 00 f0 00 ff ff 84 00 00 4b 03 32 32 3c df 00");
const Bytes kParaFmtBytes =
    Hex("12 00 00 03 64 00 ce ff 00 00 00 00 00 00 78 00 01 00 02 00 03 00 04 00 05 00 06 00");
const Bytes kCharStyleBytes = Cat({Name16(u"Emphasis", 24), Hex("00 00 45 02 00 40 07 00 78 00 45 23 01 00")});
const Bytes kParaStyleBytes =
    Cat({Name16(u"Heading 1", 24), Hex("00 00 02 00 11 00 00 20 03 00 40 00 08 00 81 00 00 00")});
const Bytes kTabListBytes = Hex("02 00 58 02 01 02 b0 04 00 00 9c ff 00 80 00 80");
const Bytes kBulletBytes = Hex("04 00 00 00 0a 00 fe ff 03 00 22 20 05 00");
const Bytes kBorderBytes = Hex(
    "01 02 11 00 21 00 32 00  02 03 0a 00 14 00 1e 00  00 00 11 00 21 00 32 00  00 00 11 00 21 00 32 00"
    "00 00 11 00 21 00 32 00  05 01  28 00 29 00 2a 00 2b 00  00 f1 1e 46 04 05  02 01");
const Bytes kSectionBytes =
    Hex("51 00 02 00 02 00 2c 01 ff 7f 00 00 00 00 00 00 fb ff ff ff 01 04 11 00 21 00 32 00");
const Bytes kCellBorderBytes = Hex(
    "01 02 11 00 21 00 32 00  00 00 11 00 21 00 32 00  00 00 11 00 21 00 32 00  00 00 11 00 21 00 32 00"
    "00 00  00 01 64 00 00 00");
const Bytes kColourBytes = Cat({Name16(u"Red", 30), Hex("09 00 ff 00 00 00")});

BORDERLINESTR Line(uint8_t kind, uint8_t colour, uint16_t a, uint16_t b, uint16_t c) {
  return BORDERLINESTR{kind, colour, {a, b, c}};
}

void FillFont(Doc& doc) {
  DOCFONTSTR& f = Add(doc, doc->fonts);
  std::u16string face = u"Arial";
  for (size_t i = 0; i < face.size(); ++i) f.face[i] = face[i];
  f.flags = 0x81;
  f.kind = 2;
}
void FillCharFmt(Doc& doc) { Add(doc, doc->charFormats) = CHARFMTSTR{1, 2, 240, -1, 0x84, 0, 75, 3, 50, 50, 60, -33, 0}; }
void FillParaFmt(Doc& doc) {
  Add(doc, doc->paraFormats) = PARAFMTSTR{0x12, 0, 3, {100, -50, 0, 0, 0, 120}, 1, 2, 3, 4, 5, 6};
}
void FillCharStyle(Doc& doc) {
  CHARSTYLESTR& s = Add(doc, doc->charStyles);
  std::u16string name = u"Emphasis";
  for (size_t i = 0; i < name.size(); ++i) s.name[i] = name[i];
  s.baseStyle = 0;
  s.shortcut = 0x245;
  s.flags = 0x4000;
  s.charFormat = 7;
  s.relativeSize = 120;
  s.mask = 0x12345;
}
void FillParaStyle(Doc& doc) {
  PARASTYLESTR& s = Add(doc, doc->paraStyles);
  std::u16string name = u"Heading 1";
  for (size_t i = 0; i < name.size(); ++i) s.name[i] = name[i];
  s.baseStyle = 0;
  s.nextStyle = 2;
  s.valueWord = 0x11;
  s.flags = 0x2000;
  s.paraFormat = 3;
  s.paraMask = 0x80040;
  s.charMask = 0x81;
}
void FillTabLists(Doc& doc) {
  TABLISTSTR& a = Add(doc, doc->tabLists);
  a.count = 2;
  a.defaultDistance = 600;
  a.stops = static_cast<TABSTOPSTR*>(vpAlloc(doc->pools[0], 2 * sizeof(TABSTOPSTR)));
  a.stops[0] = TABSTOPSTR{1, 2, 1200};
  a.stops[1] = TABSTOPSTR{0, 0, -100};
  TABLISTSTR& b = Add(doc, doc->tabLists);
  b.count = static_cast<int16_t>(0x8001);  // free, with its old stop count
  b.defaultDistance = 0x8000;
}
void FillBullet(Doc& doc) { Add(doc, doc->bullets) = BULLETSTR{4, 0, 10, 0xFFFE, 3, 0x2022, 5}; }
void FillBorder(Doc& doc) {
  BORDERSTR& b = Add(doc, doc->paraBorders);
  b.outline = Line(1, 2, 17, 33, 50);
  b.sides[0] = Line(2, 3, 10, 20, 30);
  for (int i = 1; i < 4; ++i) b.sides[i] = Line(0, 0, 17, 33, 50);
  b.sideWord = 0x105;
  for (int i = 0; i < 4; ++i) b.distances[i] = static_cast<uint16_t>(40 + i);
  b.shade = SHADESTR{0, 241, 30, 70, 4, 5};
  b.shadeChoice = 2;
  b.flags = 1;
}
void FillSection(Doc& doc) {
  SECTIONFMTSTR& s = Add(doc, doc->sectionFormats);
  s = SECTIONFMTSTR{0x51, 2, 2, 300, 0x7FFF, 0, -5, Line(1, 4, 17, 33, 50)};
}
void FillCellBorder(Doc& doc) {
  CELLBORDERSTR& b = Add(doc, doc->cellBorders);
  b.sides[0] = Line(1, 2, 17, 33, 50);
  for (int i = 1; i < 4; ++i) b.sides[i] = Line(0, 0, 17, 33, 50);
  b.shade = SHADESTR{0, 1, 100, 0, 0, 0};  // a solid shade as reading leaves it
}
void FillColour(Doc& doc) {
  GXCOLORTAB& c = Add(doc, doc->colours);
  std::u16string name = u"Red";
  for (size_t i = 0; i < name.size(); ++i) c.name[i] = name[i];
  c.flags = 9;
  c.rgb = 0xFF;
}

struct RecordCase {
  const char* name;
  std::function<void(Doc&)> fill;
  std::function<int32_t(DOCUMENTSTR*, GXFILE)> write;
  std::function<int32_t(DOCUMENTSTR*, int32_t, GXFILE)> read;
  const Bytes* golden;
  int32_t count;
};

std::vector<RecordCase> Cases() {
  return {
      {"fonts", FillFont, docWriteFontRecord, docReadFontRecord, &kFontBytes, 1},
      {"character formats", FillCharFmt, docWriteCharFormatRecord, docReadCharFormatRecord, &kCharFmtBytes, 1},
      {"paragraph formats", FillParaFmt, docWriteParaFormatRecord, docReadParaFormatRecord, &kParaFmtBytes, 1},
      {"character styles", FillCharStyle, docWriteCharStyleRecord, docReadCharStyleRecord, &kCharStyleBytes, 1},
      {"paragraph styles", FillParaStyle, docWriteParaStyleRecord, docReadParaStyleRecord, &kParaStyleBytes, 1},
      {"tab lists", FillTabLists, docWriteTabListRecord, docReadTabListRecord, &kTabListBytes, 2},
      {"bullets", FillBullet, docWriteBulletRecord, docReadBulletRecord, &kBulletBytes, 1},
      {"paragraph borders", FillBorder, docWriteBorderRecord, docReadBorderRecord, &kBorderBytes, 1},
      {"section formats", FillSection, docWriteSectionFormatRecord, docReadSectionFormatRecord, &kSectionBytes, 1},
      {"cell borders", FillCellBorder, docWriteCellBorderRecord, docReadCellBorderRecord, &kCellBorderBytes, 1},
      {"colours", FillColour, docWriteColorRecord, docReadColorRecord, &kColourBytes, 1},
  };
}

class FormatRecords : public ::testing::Test {
 protected:
  void SetUp() override {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));  // the error boxes' texts
    gxScriptClear();
  }
  void TearDown() override { EXPECT_EQ(gxScriptUnscripted(), 0); }
};

TEST_F(FormatRecords, EachRecordWritesItsGoldenBytesAndReadsThemBackUnchanged) {
  for (const RecordCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    Doc doc;
    c.fill(doc);
    int32_t result = 0;
    Bytes bytes = Written(doc, c.write, &result);
    EXPECT_EQ(result, c.count);
    EXPECT_EQ(bytes, *c.golden);

    Doc back;
    ASSERT_EQ(ReadFrom(back, c.read, c.count, *c.golden), 1);
    EXPECT_EQ(Written(back, c.write), *c.golden);
  }
}

TEST_F(FormatRecords, ReadFieldsLandInTheirPlaces) {
  Doc doc;
  ASSERT_EQ(ReadFrom(doc, docReadCharFormatRecord, 1, kCharFmtBytes), 1);
  const CHARFMTSTR& f = doc->charFormats.entries[0];
  EXPECT_EQ(f.size, 240);
  EXPECT_EQ(f.value, -1);
  EXPECT_EQ(f.attributes, 0x84);
  EXPECT_EQ(f.smallCaps, 75);
  EXPECT_EQ(f.superSize, 60);
  EXPECT_EQ(f.offset, -33);

  ASSERT_EQ(ReadFrom(doc, docReadSectionFormatRecord, 1, kSectionBytes), 1);
  const SECTIONFMTSTR& s = doc->sectionFormats.entries[0];
  EXPECT_EQ(s.height, 0x7FFF);
  EXPECT_EQ(s.setTop, -5);
  EXPECT_EQ(s.separator.color, 4);

  ASSERT_EQ(ReadFrom(doc, docReadTabListRecord, 2, kTabListBytes), 1);
  EXPECT_EQ(doc->tabLists.entries[0].stops[1].position, -100);
  EXPECT_LT(doc->tabLists.entries[1].count, 0);  // the free list stays free
  EXPECT_EQ(doc->tabLists.entries[1].stops, nullptr);

  ASSERT_EQ(ReadFrom(doc, docReadBorderRecord, 1, kBorderBytes), 1);
  const BORDERSTR& b = doc->paraBorders.entries[0];
  EXPECT_EQ(b.sides[0].width[2], 30);
  EXPECT_EQ(b.shade.kind, 241);
  EXPECT_EQ(b.flags, 1);
}

// A truncated record is refused with the read-error message and leaves the
// table as it was.
TEST_F(FormatRecords, TruncatedRecordsAreRefusedAndLeaveTheTable) {
  for (const RecordCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    Doc doc;
    c.fill(doc);
    Bytes cut(c.golden->begin(), c.golden->end() - 1);
    gxScriptAdd("box 2093 -> 1");
    void* before = nullptr;
    int32_t count = 0;
    auto snapshot = [&](auto& table) {
      before = table.entries;
      count = table.count;
    };
    auto check = [&](auto& table) {
      EXPECT_EQ(static_cast<void*>(table.entries), before);
      EXPECT_EQ(table.count, count);
    };
    std::string n = c.name;
    auto apply = [&](auto fn) {
      if (n == "fonts") fn(doc->fonts);
      if (n == "character formats") fn(doc->charFormats);
      if (n == "paragraph formats") fn(doc->paraFormats);
      if (n == "character styles") fn(doc->charStyles);
      if (n == "paragraph styles") fn(doc->paraStyles);
      if (n == "tab lists") fn(doc->tabLists);
      if (n == "bullets") fn(doc->bullets);
      if (n == "paragraph borders") fn(doc->paraBorders);
      if (n == "section formats") fn(doc->sectionFormats);
      if (n == "cell borders") fn(doc->cellBorders);
      if (n == "colours") fn(doc->colours);
    };
    apply(snapshot);
    EXPECT_EQ(ReadFrom(doc, c.read, c.count, cut), 0);
    EXPECT_EQ(gxScriptPending(), 0u);
    apply(check);
    // A count larger than the record is refused the same way.
    gxScriptAdd("box 2093 -> 1");
    EXPECT_EQ(ReadFrom(doc, c.read, c.count + 3, *c.golden), 0);
    apply(check);
  }
}

// A tab list whose stop count runs past the record is refused, and the
// stops of the lists read before it are not kept.
TEST_F(FormatRecords, TabListWithTooManyStopsIsRefused) {
  Doc doc;
  gxScriptAdd("box 2093 -> 1");
  Bytes bytes = Hex("01 00 58 02 01 00 10 00  ff 7f 58 02 01 00 20 00");
  EXPECT_EQ(ReadFrom(doc, docReadTabListRecord, 2, bytes), 0);
  EXPECT_EQ(doc->tabLists.count, 0);
  EXPECT_EQ(doc->tabLists.entries, nullptr);
}

// ---------------------------------------------------------------------------
// Older bodies.

TEST_F(FormatRecords, OldCharacterFormatsAreConverted) {
  struct Case {
    int32_t major, minor;
    Bytes bytes;
    CHARFMTSTR want;
  };
  const Case cases[] = {
      // 16 bytes; a negative size is a free slot; a mixed font reads as 1;
      // spacing and pitch are lowered by 50.
      {2, 95, Hex("01 00 00 80 10 ff 04 00 00 00 05 64 3c 00 0a 00"),
       CHARFMTSTR{1, 1, 240, 0, 4, 0, 0, 5, 50, 10, 0, 10, 255}},
      // 16 bytes of a body of major 1: the same conversion.
      {1, 10, Hex("00 00 03 00 c8 00 80 00 01 02 03 33 34 00 f6 00"),
       CHARFMTSTR{0, 3, 200, 0, 0x80, 1, 2, 3, 1, 2, 0, -10, 0}},
      // 18 bytes of 2.79: only the mixed size and font are mapped.
      {2, 79, Hex("00 00 00 80 00 80 00 00 04 00 00 00 01 32 32 ff 00 00"),
       CHARFMTSTR{0, 1, 200, 0, 4, 0, 0, 1, 50, 50, 255, 0, 0}},
      // 16 bytes of 2.80: nothing lowered.
      {2, 80, Hex("00 00 01 00 f0 00 04 00 00 00 01 64 64 00 21 00"),
       CHARFMTSTR{0, 1, 240, 0, 4, 0, 0, 1, 100, 100, 0, 33, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.major << "." << c.minor);
    Doc doc;
    SetVersion(doc, c.major, c.minor);
    ASSERT_EQ(ReadFrom(doc, docReadCharFormatRecord, 1, c.bytes), 1);
    const CHARFMTSTR& f = doc->charFormats.entries[0];
    const CHARFMTSTR& w = c.want;
    EXPECT_EQ(f.style, w.style);
    EXPECT_EQ(f.font, w.font);
    EXPECT_EQ(f.size, w.size);
    EXPECT_EQ(f.attributes, w.attributes);
    EXPECT_EQ(f.mixed, w.mixed);
    EXPECT_EQ(f.smallCaps, w.smallCaps);
    EXPECT_EQ(f.color, w.color);
    EXPECT_EQ(f.spacing, w.spacing);
    EXPECT_EQ(f.pitch, w.pitch);
    EXPECT_EQ(f.superSize, w.superSize);
    EXPECT_EQ(f.offset, w.offset);
    EXPECT_EQ(f.freeMark, w.freeMark);
  }
}

TEST_F(FormatRecords, OldParagraphFormatHeadsAreSpreadOverTheFlagWord) {
  Doc doc;
  SetVersion(doc, 2, 88);
  Bytes bytes = Hex("12 01 03 01 64 00 00 00 00 00 00 00 00 00 64 00 00 00 01 00 00 00 00 00 00 00 00 00");
  ASSERT_EQ(ReadFrom(doc, docReadParaFormatRecord, 1, bytes), 1);
  const PARAFMTSTR& f = doc->paraFormats.entries[0];
  EXPECT_EQ(f.flags, 0x8012);
  EXPECT_EQ(f.mixed, 1);
  EXPECT_EQ(f.value, 3);
  EXPECT_EQ(f.values[5], 100);
  EXPECT_EQ(f.charFormat, 1);
}

TEST_F(FormatRecords, AnsiStylesFontsAndColoursReadTheirByteForms) {
  Doc doc;
  SetVersion(doc, 2, 60, 0);
  Bytes name(24, 0);
  std::string text = "Quote";
  std::copy(text.begin(), text.end(), name.begin());
  ASSERT_EQ(ReadFrom(doc, docReadCharStyleRecord, 1, Cat({name, Hex("00 00 00 00 00 00 02 00 00 00 01 00 00 00")})), 1);
  EXPECT_EQ(std::u16string(doc->charStyles.entries[0].name), u"Quote");
  EXPECT_EQ(doc->charStyles.entries[0].charFormat, 2);
  EXPECT_EQ(doc->charStyles.entries[0].mask, 1u);

  ASSERT_EQ(ReadFrom(doc, docReadParaStyleRecord, 1,
                     Cat({name, Hex("00 00 01 00 00 00 00 00 04 00 02 00 00 00 80 00 00 00")})),
            1);
  EXPECT_EQ(std::u16string(doc->paraStyles.entries[0].name), u"Quote");
  EXPECT_EQ(doc->paraStyles.entries[0].paraFormat, 4);
  EXPECT_EQ(doc->paraStyles.entries[0].charMask, 0x80u);

  Bytes face(30, 0);
  std::string times = "Times";
  std::copy(times.begin(), times.end(), face.begin());
  ASSERT_EQ(ReadFrom(doc, docReadFontRecord, 1, Cat({face, Hex("01 02")})), 1);
  EXPECT_EQ(std::u16string(doc->fonts.entries[0].face), u"Times");
  EXPECT_EQ(doc->fonts.entries[0].flags, 1);
  EXPECT_EQ(doc->fonts.entries[0].kind, 2);

  SetVersion(doc, 5, 1, 0);
  ASSERT_EQ(ReadFrom(doc, docReadColorRecord, 1, Cat({Bytes(30, 'x'), Hex("21 00 00 ff 00 00")})), 1);
  EXPECT_EQ(doc->colours.entries[0].rgb, 0xFF00u);
  EXPECT_EQ(std::u16string(doc->colours.entries[0].name), u"Green");
}

TEST_F(FormatRecords, StyleNamesOfOlderBodiesAreCutTo23Units) {
  Doc doc;
  SetVersion(doc, 2, 83);
  std::u16string full(24, u'a');
  ASSERT_EQ(ReadFrom(doc, docReadParaStyleRecord, 1,
                     Cat({Name16(full, 24), Bytes(18, 0)})),
            1);
  EXPECT_EQ(std::u16string(doc->paraStyles.entries[0].name), std::u16string(23, u'a'));
}

TEST_F(FormatRecords, InstalledFontsDecideTheReformatFlag) {
  // No font list is known yet: a live font marks the document, a free one
  // is not looked up.
  Doc doc;
  ASSERT_EQ(ReadFrom(doc, docReadFontRecord, 1, Cat({Name16(u"Nowhere", 30), Hex("80 00")})), 1);
  EXPECT_EQ(doc->flags & 0x4000, 0u);
  ASSERT_EQ(ReadFrom(doc, docReadFontRecord, 1, Cat({Name16(u"Nowhere", 30), Hex("00 00")})), 1);
  EXPECT_EQ(doc->flags & 0x4000, 0x4000u);
}

TEST_F(FormatRecords, OldColourRecordsTakeKindsAndLibraryNames) {
  Doc doc;
  SetVersion(doc, 4, 0);
  Bytes entries;
  for (uint8_t kind : {0, 1, 2}) {
    Bytes e(36, 0);
    e[0] = kind;
    e[1] = 'z';
    e[32] = 0xFF;  // red
    entries.insert(entries.end(), e.begin(), e.end());
  }
  ASSERT_EQ(ReadFrom(doc, docReadColorRecord, 3, entries), 1);
  EXPECT_EQ(doc->colours.entries[0].flags, 0x1);
  EXPECT_EQ(doc->colours.entries[1].flags, 0x2);
  EXPECT_EQ(doc->colours.entries[2].flags, 0x4);
  EXPECT_EQ(std::u16string(doc->colours.entries[2].name), u"Red");
}

TEST_F(FormatRecords, ColoursFrom16WithTheUnusedMarkGetBit1) {
  Doc doc;
  Bytes entries;
  for (int i = 0; i < 18; ++i) entries = Cat({entries, Name16(u"", 30), Hex("20 00 00 00 00 00")});
  ASSERT_EQ(ReadFrom(doc, docReadColorRecord, 18, entries), 1);
  EXPECT_EQ(doc->colours.entries[15].flags, 0x20);
  EXPECT_EQ(doc->colours.entries[16].flags, 0x22);
  EXPECT_EQ(doc->colours.entries[17].flags, 0x22);
}

TEST_F(FormatRecords, OldSectionFormats) {
  Doc doc;
  SetVersion(doc, 3, 5);
  ASSERT_EQ(ReadFrom(doc, docReadSectionFormatRecord, 2, Hex("11 00 05 00 00 00 06 00")), 1);
  EXPECT_EQ(doc->sectionFormats.entries[0].flags, 0x11);
  EXPECT_EQ(doc->sectionFormats.entries[0].number, 5);
  EXPECT_EQ(doc->sectionFormats.entries[0].columns, 0);
  EXPECT_EQ(doc->sectionFormats.entries[1].number, 6);

  // 28-byte entries of 2.78 and older keep double lines with their outer
  // widths the other way round.
  Bytes dbl = Hex("00 00 01 00 01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 02 00 0a 00 14 00 1e 00");
  for (int32_t minor : {78, 79}) {
    Doc d2;
    SetVersion(d2, 2, minor);
    // Major 2 still has 4-byte entries; the wide form starts with major 4.
    SetVersion(d2, 4, minor);
    ASSERT_EQ(ReadFrom(d2, docReadSectionFormatRecord, 1, dbl), 1);
    EXPECT_EQ(d2->sectionFormats.entries[0].separator.width[0], 10);
  }
}

// ---------------------------------------------------------------------------
// The older shade forms.

TEST_F(FormatRecords, PackedShadesUnpack) {
  struct Case {
    Bytes packed;
    SHADESTR want;
  };
  const Case four[] = {
      {Hex("e3 05 14 50"), SHADESTR{0, 5, 20, 80, 3, 254}},
      {Hex("70 f1 0a 5a"), SHADESTR{0, 241, 10, 90, 0, 7}},
  };
  for (const Case& c : four) {
    SHADESTR s = docUnpackShade4(c.packed.data());
    EXPECT_EQ(Bytes({s.reserved, s.kind, s.value1, s.value2, s.color1, s.color2}),
              Bytes({c.want.reserved, c.want.kind, c.want.value1, c.want.value2, c.want.color1, c.want.color2}));
  }
  const Case two[] = {
      {Hex("73 00"), SHADESTR{0, 0, 100, 100, 3, 7}},     // none
      {Hex("73 01"), SHADESTR{0, 1, 0, 100, 3, 7}},       // solid 0
      {Hex("73 29"), SHADESTR{0, 1, 40, 100, 3, 7}},      // solid 40
      {Hex("73 65"), SHADESTR{0, 1, 100, 100, 3, 7}},     // solid 100
      {Hex("e2 66"), SHADESTR{0, 2, 100, 100, 2, 254}},   // pattern 2
      {Hex("12 fa"), SHADESTR{0, 150, 100, 100, 2, 1}},   // kind 150
  };
  for (const Case& c : two) {
    SHADESTR s = docConvertPackedShade(c.packed.data());
    EXPECT_EQ(Bytes({s.reserved, s.kind, s.value1, s.value2, s.color1, s.color2}),
              Bytes({c.want.reserved, c.want.kind, c.want.value1, c.want.value2, c.want.color1, c.want.color2}));
  }
}

TEST_F(FormatRecords, SolidShadesBelowFullStrengthBecomeBlendedColours) {
  Doc doc;
  AddFixedColours(doc);
  // 40 % of colour 3 (blue) over colour 7 (white).
  SHADESTR s{0, 1, 40, 100, 3, 7};
  ASSERT_EQ(docConvertShade(doc.get(), &s), 1);
  ASSERT_EQ(doc->colours.count, 17);
  EXPECT_EQ(doc->colours.entries[16].rgb, 0xFF9999u);
  EXPECT_EQ(s.color1, 16);
  EXPECT_EQ(s.value1, 100);
  EXPECT_EQ(s.value2, 0);
  EXPECT_EQ(s.color2, 0);
  // The same blend again takes the entry made before.
  SHADESTR again{0, 1, 40, 100, 3, 7};
  ASSERT_EQ(docConvertShade(doc.get(), &again), 1);
  EXPECT_EQ(again.color1, 16);
  EXPECT_EQ(doc->colours.count, 17);
  // A blend that equals a fixed colour is that colour.
  SHADESTR grey{0, 1, 50, 100, 0, 7};
  ASSERT_EQ(docConvertShade(doc.get(), &grey), 1);
  EXPECT_EQ(doc->colours.entries[grey.color1].rgb, gxGetHalftone(0, 0xFFFFFF, 50));
  // Strength 0 shows the second colour; other kinds stay as they are.
  SHADESTR empty{0, 1, 0, 100, 3, 5};
  ASSERT_EQ(docConvertShade(doc.get(), &empty), 1);
  EXPECT_EQ(empty.color1, 5);
  EXPECT_EQ(empty.color2, 0);
  SHADESTR blend{0, 241, 40, 60, 3, 5};
  ASSERT_EQ(docConvertShade(doc.get(), &blend), 1);
  EXPECT_EQ(blend.value1, 40);
  EXPECT_EQ(blend.color2, 5);
}

TEST_F(FormatRecords, OldParagraphBordersAreConverted) {
  // 56 bytes of 2.90: 4-byte packed shade; the line colours come from the
  // word after the sides; double lines of the first and third side swap
  // their outer widths.
  Bytes border56 = Hex(
      "01 00 11 00 21 00 32 00  02 00 0a 00 14 00 1e 00  00 00 11 00 21 00 32 00  02 00 0a 00 14 00 1e 00"
      "02 00 0a 00 14 00 1e 00  06 07  01 00 02 00 03 00 04 00  e3 05 14 50  01 00");
  {
    Doc doc;
    AddFixedColours(doc);
    SetVersion(doc, 2, 90);
    ASSERT_EQ(ReadFrom(doc, docReadBorderRecord, 1, border56), 1);
    const BORDERSTR& b = doc->paraBorders.entries[0];
    EXPECT_EQ(b.outline.color, 6);
    EXPECT_EQ(b.sides[3].color, 6);
    EXPECT_EQ(b.sideWord, 0x0700);
    EXPECT_EQ(b.sides[0].width[0], 30);
    EXPECT_EQ(b.sides[0].width[2], 10);
    EXPECT_EQ(b.sides[2].width[0], 30);
    EXPECT_EQ(b.sides[1].width[0], 17);
    EXPECT_EQ(b.sides[3].width[0], 10);  // the fourth side is never swapped
    EXPECT_EQ(b.shade.kind, 5);
    EXPECT_EQ(b.shade.color2, 254);
    EXPECT_EQ(b.distances[3], 4);
    EXPECT_EQ(b.flags, 0);
    EXPECT_EQ(b.shadeChoice, 1);
  }
  // 54 bytes of 2.98: 2-byte packed shade; a solid 40 % shade of colour 3
  // becomes a full shade of the blend over white.
  Bytes border54 = Hex(
      "00 00 11 00 21 00 32 00  00 00 11 00 21 00 32 00  00 00 11 00 21 00 32 00  00 00 11 00 21 00 32 00"
      "00 00 11 00 21 00 32 00  00 00  00 00 00 00 00 00 00 00  73 29  01 00");
  {
    Doc doc;
    AddFixedColours(doc);
    SetVersion(doc, 2, 98);
    ASSERT_EQ(ReadFrom(doc, docReadBorderRecord, 1, border54), 1);
    const SHADESTR& s = doc->paraBorders.entries[0].shade;
    EXPECT_EQ(s.kind, 1);
    EXPECT_EQ(s.value1, 100);
    ASSERT_EQ(doc->colours.count, 17);
    EXPECT_EQ(s.color1, 16);
    EXPECT_EQ(doc->colours.entries[16].rgb, 0xFF9999u);
  }
  // 58 bytes of 2.77: a solid shade gets white as its second colour before
  // the blend; 2.76 keeps its own.
  for (int32_t minor : {77, 76}) {
    Doc doc;
    AddFixedColours(doc);
    SetVersion(doc, 2, minor);
    Bytes b58 = kBorderBytes;
    b58[50 + 1] = 1;   // solid
    b58[50 + 2] = 50;  // 50 %
    b58[50 + 4] = 0;   // black over
    b58[50 + 5] = 0;   // black
    ASSERT_EQ(ReadFrom(doc, docReadBorderRecord, 1, b58), 1);
    uint32_t want = minor == 77 ? gxGetHalftone(0, 0xFFFFFF, 50) : 0;
    EXPECT_EQ(doc->colours.entries[doc->paraBorders.entries[0].shade.color1].rgb, want);
  }
}

TEST_F(FormatRecords, OldCellBordersUnpackTheirShadeAndDropSideColours) {
  Bytes cell38 = Hex(
      "01 05 11 00 21 00 32 00  00 00 11 00 21 00 32 00  00 00 11 00 21 00 32 00  01 09 11 00 21 00 32 00"
      "00 00  e4 0e 10 20");
  struct Case {
    int32_t minor;
    uint8_t sideColour;
  };
  for (Case c : {Case{84, 0}, Case{82, 5}}) {
    Doc doc;
    SetVersion(doc, 2, c.minor);
    ASSERT_EQ(ReadFrom(doc, docReadCellBorderRecord, 1, cell38), 1);
    const CELLBORDERSTR& b = doc->cellBorders.entries[0];
    EXPECT_EQ(b.sides[0].color, c.sideColour);
    EXPECT_EQ(b.shade.kind, 14);
    EXPECT_EQ(b.shade.color1, 4);
    EXPECT_EQ(b.shade.color2, 254);
    EXPECT_EQ(b.shade.value2, 0x20);
  }
}

// ---------------------------------------------------------------------------
// Free marks through a write and a read.

TEST_F(FormatRecords, UnusedEntriesAreWrittenFreeAndReusedFirstAfterReading) {
  Doc doc;
  AddFixedColours(doc);
  GXCOLORTAB& extra = Add(doc, doc->colours);  // 16: used by a bullet
  extra.rgb = 0x123456;
  extra.flags = 2;
  GXCOLORTAB& unused = Add(doc, doc->colours);  // 17: used by nothing
  unused.rgb = 0x654321;
  unused.flags = 2;
  for (int i = 0; i < 3; ++i) Add(doc, doc->fonts).face[0] = static_cast<char16_t>(u'A' + i);
  for (int i = 0; i < 4; ++i) Add(doc, doc->charFormats) = CHARFMTSTR{0, static_cast<int16_t>(i % 3), 240, 0, 4, 0, 0, 0, 50, 50, 0, 0, 0};
  doc->charFormats.entries[1].font = 2;
  doc->charFormats.entries[2].font = 1;
  for (int i = 0; i < 3; ++i) Add(doc, doc->paraFormats).charFormat = static_cast<uint16_t>(i);
  doc->paraFormats.entries[1].bullet = 1;
  doc->paraFormats.entries[1].tabList = 1;
  doc->paraFormats.entries[1].border = 1;
  doc->paraFormats.entries[1].charFormat = 2;
  for (int i = 0; i < 3; ++i) Add(doc, doc->bullets) = BULLETSTR{static_cast<uint16_t>(i ? 2 : 1), 0, 0, 0, 0, 0, 0};
  doc->bullets.entries[1].color = 16;
  for (int i = 0; i < 3; ++i) Add(doc, doc->tabLists).defaultDistance = 600;
  for (int i = 0; i < 3; ++i) winInitLineSpecs(&Add(doc, doc->paraBorders).outline, 1);
  for (int i = 0; i < 3; ++i) docResetCellBorder(&Add(doc, doc->cellBorders));
  for (int i = 0; i < 3; ++i) rulerDefaultSectionFmt(&Add(doc, doc->sectionFormats));
  CHARSTYLESTR& style = Add(doc, doc->charStyles);
  style.charFormat = 1;
  PARASTYLESTR& pstyle = Add(doc, doc->paraStyles);
  pstyle.paraFormat = 0;

  docMarkTablesFree(doc.get());
  // The text uses paragraph format 1, section format 1 and cell border 2.
  docUseParaFormat(doc.get(), 1);
  docUseSectionFormat(doc.get(), 1);
  docUseCellBorder(doc.get(), 2);

  // Written in the body's order: users before what they use.
  Bytes charStyles = Written(doc, docWriteCharStyleRecord);
  Bytes paraStyles = Written(doc, docWriteParaStyleRecord);
  Bytes paraFormats = Written(doc, docWriteParaFormatRecord);
  Bytes bullets = Written(doc, docWriteBulletRecord);
  Bytes charFormats = Written(doc, docWriteCharFormatRecord);
  Bytes fonts = Written(doc, docWriteFontRecord);
  Bytes tabLists = Written(doc, docWriteTabListRecord);
  Bytes borders = Written(doc, docWriteBorderRecord);
  Bytes cellBorders = Written(doc, docWriteCellBorderRecord);
  Bytes sections = Written(doc, docWriteSectionFormatRecord);
  Bytes colours = Written(doc, docWriteColorRecord);

  Doc back;
  ASSERT_EQ(ReadFrom(back, docReadColorRecord, 18, colours), 1);
  ASSERT_EQ(ReadFrom(back, docReadFontRecord, 3, fonts), 1);
  ASSERT_EQ(ReadFrom(back, docReadCharFormatRecord, 4, charFormats), 1);
  ASSERT_EQ(ReadFrom(back, docReadParaFormatRecord, 3, paraFormats), 1);
  ASSERT_EQ(ReadFrom(back, docReadCharStyleRecord, 1, charStyles), 1);
  ASSERT_EQ(ReadFrom(back, docReadParaStyleRecord, 1, paraStyles), 1);
  ASSERT_EQ(ReadFrom(back, docReadTabListRecord, 3, tabLists), 1);
  ASSERT_EQ(ReadFrom(back, docReadBulletRecord, 3, bullets), 1);
  ASSERT_EQ(ReadFrom(back, docReadBorderRecord, 3, borders), 1);
  ASSERT_EQ(ReadFrom(back, docReadCellBorderRecord, 3, cellBorders), 1);
  ASSERT_EQ(ReadFrom(back, docReadSectionFormatRecord, 3, sections), 1);

  // Used: fonts 0 (character format 0), 1 and 2 (formats 2 and 1); not 3.
  EXPECT_EQ(back->fonts.entries[0].flags & 0x80, 0);
  EXPECT_EQ(back->fonts.entries[1].flags & 0x80, 0);
  EXPECT_EQ(back->fonts.entries[2].flags & 0x80, 0);
  EXPECT_EQ(back->charFormats.entries[1].freeMark, 0);    // by the style
  EXPECT_EQ(back->charFormats.entries[2].freeMark, 0);    // by format 1
  EXPECT_EQ(back->charFormats.entries[3].freeMark, 255);  // by nothing
  EXPECT_EQ(back->paraFormats.entries[2].flags & 0x8000, 0x8000);
  EXPECT_EQ(back->bullets.entries[2].kind & 0x80, 0x80);
  EXPECT_LT(back->tabLists.entries[2].count, 0);
  EXPECT_EQ(back->tabLists.entries[1].count, 0);
  EXPECT_EQ(back->paraBorders.entries[2].flags & 0x80, 0x80);
  EXPECT_EQ(back->cellBorders.entries[1].freeWord, 1);
  EXPECT_EQ(back->cellBorders.entries[2].freeWord, 0);
  EXPECT_EQ(back->sectionFormats.entries[2].flags & 0x8000, 0x8000);
  EXPECT_EQ(back->colours.entries[16].flags & 0x22, 0x02);  // used
  EXPECT_EQ(back->colours.entries[17].flags & 0x21, 0x21);  // unused

  // Find-or-add takes the free slots first.
  PARAFMTSTR pf{};
  pf.values[5] = 77;
  EXPECT_EQ(docInternParaFormat(back.get(), &pf, -1), 2);
  BULLETSTR bullet{3, 9, 0, 0, 0, 0, 0};
  EXPECT_EQ(docInternBullet(back.get(), &bullet), 2);
  BORDERSTR border{};
  border.outline = Line(1, 0, 17, 33, 50);
  EXPECT_EQ(docInternBorder(back.get(), &border), 2);
  CELLBORDERSTR cell{};
  cell.sides[0] = Line(1, 0, 40, 33, 50);
  EXPECT_EQ(docInternCellBorder(back.get(), &cell), 1);
  SECTIONFMTSTR section{};
  section.columns = 3;
  EXPECT_EQ(rulerAddSectionFmt(back.get(), &section), 2);
  CHARFMTSTR cf{0, 0, 480, 0, 4, 0, 0, 0, 50, 50, 0, 0, 0};
  EXPECT_EQ(txtAddCharFormat(back.get(), &cf, -1), 3);

  // After a successful save the marks go away in memory.
  docClearUsedMarks(doc.get());
  EXPECT_EQ(doc->charFormats.entries[3].freeMark, 0);
  EXPECT_EQ(doc->paraFormats.entries[2].flags & 0x8000, 0);
  EXPECT_EQ(doc->tabLists.entries[2].count, 0);
  EXPECT_EQ(doc->colours.entries[17].flags, 0x2);
}

}  // namespace

// ---------------------------------------------------------------------------
// Page formats and pages.

namespace {

int16_t* Guides(Doc& doc, std::initializer_list<int16_t> positions) {
  auto* list = static_cast<int16_t*>(vpAlloc(doc->pools[0], static_cast<uint32_t>(positions.size() + 1) * 2));
  list[0] = static_cast<int16_t>(positions.size());
  int i = 1;
  for (int16_t p : positions) list[i++] = p;
  return list;
}

const Bytes kPageFormatBytes = Cat({
    Hex("e0 2e 00 00 f0 3c 00 00 58 02 00 00 bc 02 00 00 64 00 02 00 03 00 04 00 01 00 01 00 81 00"
        "05 00 06 00 07 00 08 00"),
    Hex("00 00 00 00 00 00 02 00 00 00 ff ff 2c 01 58 02"),  // its master page
});

const Bytes kPagesBytes = Hex(
    "00 00 00 00 00 00 00 00 00 00 00 00"
    "10 27 00 00 00 00 01 00 01 00 03 00 b0 04 60 09");

}  // namespace

TEST_F(FormatRecords, PageFormatsAndPagesWriteTheirGoldenBytes) {
  Doc doc;
  PAGEFMTSTR& f = Add(doc, doc->pageFormats);
  f = PAGEFMTSTR{{12000, 15600, 600, 700}, 100, 2, nullptr, 0, {3, 4, 1}, 0x81, 55, {5, 6, 7, 8}};
  f.masterPages = static_cast<PAGESTR*>(vpAlloc(doc->pools[0], sizeof(PAGESTR)));
  f.masterCount = 1;
  f.masterPages[0].horizontalGuides = Guides(doc, {300, 600});
  f.masterPages[0].value = -1;
  EXPECT_EQ(Written(doc, docWritePageFormatRecord), kPageFormatBytes);

  doc->pages = static_cast<PAGESTR*>(vpAlloc(doc->pools[0], 2 * sizeof(PAGESTR)));
  doc->pageCount = 2;
  doc->pages[1].top = 10000;
  doc->pages[1].value = 3;
  doc->pages[1].horizontalGuides = Guides(doc, {1200});
  doc->pages[1].verticalGuides = Guides(doc, {2400});
  EXPECT_EQ(Written(doc, docWritePageRecord), kPagesBytes);

  Doc back;
  auto readFormats = [](DOCUMENTSTR* d, int32_t n, GXFILE s) { return docReadPageFormatRecord(d, n, s, u""); };
  auto readPages = [](DOCUMENTSTR* d, int32_t n, GXFILE s) { return docReadPageRecord(d, n, s, u""); };
  ASSERT_EQ(ReadFrom(back, readFormats, 1, kPageFormatBytes), 1);
  EXPECT_EQ(back->pageFormats.entries[0].layoutPage, -1);
  ASSERT_EQ(back->pageFormats.entries[0].masterCount, 1);
  EXPECT_EQ(back->pageFormats.entries[0].masterPages[0].horizontalGuides[2], 600);
  EXPECT_EQ(back->pageFormats.entries[0].masterPages[0].value, -1);
  ASSERT_EQ(ReadFrom(back, readPages, 2, kPagesBytes), 1);
  ASSERT_EQ(back->pageCount, 2);
  EXPECT_EQ(back->pages[1].top, 10000);
  EXPECT_EQ(back->pages[1].verticalGuides[1], 2400);
  EXPECT_EQ(Written(back, docWritePageFormatRecord), kPageFormatBytes);
  EXPECT_EQ(Written(back, docWritePageRecord), kPagesBytes);

  // A truncated guide list is refused and the pages read before stay.
  PAGESTR* before = back->pages;
  gxScriptAdd("box 2093 -> 1");
  Bytes cut(kPagesBytes.begin(), kPagesBytes.end() - 1);
  EXPECT_EQ(ReadFrom(back, readPages, 2, cut), 0);
  EXPECT_EQ(back->pages, before);
  EXPECT_EQ(back->pageCount, 2);
}

TEST_F(FormatRecords, OldPageFormatsAndPageHeads) {
  Doc doc;
  SetVersion(doc, 2, 93);  // 26-byte page formats and 10-byte page heads
  Bytes bytes = Cat({Hex("e0 2e 00 00 f0 3c 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 01 00"),
                     Hex("64 00 00 00 00 00 01 00 00 00 58 02")});
  auto readFormats = [](DOCUMENTSTR* d, int32_t n, GXFILE s) { return docReadPageFormatRecord(d, n, s, u""); };
  ASSERT_EQ(ReadFrom(doc, readFormats, 1, bytes), 1);
  const PAGEFMTSTR& f = doc->pageFormats.entries[0];
  EXPECT_EQ(f.values[2], 1);
  EXPECT_EQ(f.flags, 2u);
  ASSERT_EQ(f.masterCount, 1);
  EXPECT_EQ(f.masterPages[0].top, 100);
  EXPECT_EQ(f.masterPages[0].horizontalGuides[1], 600);
  EXPECT_EQ(f.masterPages[0].value, 0);
}

// A page holding an object its record cannot hold (behind one that fits)
// is refused before its head: nothing of the page record is written, and
// the message names the cause, not a full disk.
TEST_F(FormatRecords, APageWithAnObjectOutOfRangeWritesNothing) {
  Doc doc;
  doc->pages = static_cast<PAGESTR*>(vpAlloc(doc->pools[0], 2 * sizeof(PAGESTR)));
  doc->pageCount = 2;
  OBJECTSTR* fine = objAllocate(doc.get(), OBJ_LINE);
  OBJECTSTR* far = objAllocate(doc.get(), OBJ_LINE);
  far->x = 40000;
  fine->next = far;
  doc->pages[1].firstObject = fine;
  gxScriptClear();
  gxScriptAdd("box 2003 -> 1");
  gxTraceCapture(true);
  int32_t result = -1;
  EXPECT_TRUE(Written(doc, docWritePageRecord, &result).empty());
  const std::vector<std::string> trace = gxTraceLines();
  gxTraceCapture(false);
  EXPECT_EQ(result, 0);
  std::string boxes;
  for (const std::string& l : trace)
    if (l.rfind("box ", 0) == 0) boxes += l.substr(0, 8) + ";";
  EXPECT_EQ(boxes, "box 2003;");
  EXPECT_EQ(gxScriptPending(), 0u);
  doc->pages[1].firstObject = nullptr;
  objFree(doc.get(), fine);
  objFree(doc.get(), far);
}

// An object read onto a page of the main flow lies on that page, whatever
// its head says (another page, the master-page bit, the inline bit): taking
// it off the page empties the page's list.
TEST_F(FormatRecords, ObjectsTakeThePageTheyAreReadInto) {
  Doc doc;
  doc->pages = static_cast<PAGESTR*>(vpAlloc(doc->pools[0], 2 * sizeof(PAGESTR)));
  doc->pageCount = 2;
  OBJECTSTR* onFirst = objAllocate(doc.get(), OBJ_LINE);
  onFirst->page = -1;
  onFirst->flags |= OF_MASTER | OF_INLINE;
  OBJECTSTR* onSecond = objAllocate(doc.get(), OBJ_LINE);
  onSecond->page = 0;
  doc->pages[0].firstObject = onFirst;
  doc->pages[1].firstObject = onSecond;
  const Bytes bytes = Written(doc, docWritePageRecord);
  objFree(doc.get(), onFirst);
  objFree(doc.get(), onSecond);

  Doc back;
  auto readPages = [](DOCUMENTSTR* d, int32_t n, GXFILE s) { return docReadPageRecord(d, n, s, u""); };
  ASSERT_EQ(ReadFrom(back, readPages, 2, bytes), 1);
  for (int32_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    OBJECTSTR* o = back->pages[i].firstObject;
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->page, i);
    EXPECT_EQ(o->flags & (OF_MASTER | OF_INLINE), 0u);
    EXPECT_EQ(objUnlinkFromPage(back.get(), o), 1);
    EXPECT_EQ(back->pages[i].firstObject, nullptr);
    objFree(back.get(), o);
  }
}

// Objects of a master page are master-page objects on a page that shows
// that master page, whatever page their heads name: taking one out of its
// list empties that list, so that freeing the document later touches no
// freed object. Format 0 has facing master pages (even and odd pages),
// format 1 one master page; pages 0 to 2 are of format 0, page 3 of
// format 1.
TEST_F(FormatRecords, MasterPageObjectsTakeAPageThatShowsTheirList) {
  struct Case {
    const char* what;
    int32_t format, master;  // the list the object is stored in
    int32_t storedPage;
    int32_t page;  // the page it reads back with
    bool formatsFirst;  // the order in which the two records are read
  } cases[] = {
      {"no page", 0, 0, -1, 0, true},
      {"no page, pages read first", 0, 0, -1, 0, false},
      {"a page of the other side", 0, 1, 2, 1, true},
      {"its own side stays", 0, 1, 1, 1, true},
      {"a later page of its own side stays", 0, 0, 2, 2, false},
      {"a page of another format", 1, 0, 0, 3, true},
      {"a page beyond the last", 1, 0, 700, 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Doc doc;
    PAGEFMTSTR& facing = Add(doc, doc->pageFormats);
    facing.flags = 0x80;
    facing.masterPages = static_cast<PAGESTR*>(vpAlloc(doc->pools[0], 2 * sizeof(PAGESTR)));
    facing.masterCount = 2;
    PAGEFMTSTR& single = Add(doc, doc->pageFormats);
    single.masterPages = static_cast<PAGESTR*>(vpAlloc(doc->pools[0], sizeof(PAGESTR)));
    single.masterCount = 1;
    OBJECTSTR* o = objAllocate(doc.get(), OBJ_LINE);
    o->page = c.storedPage;
    o->flags |= OF_INLINE;  // stored flags the reader must not keep
    doc->pageFormats.entries[c.format].masterPages[c.master].firstObject = o;
    doc->pages = static_cast<PAGESTR*>(vpAlloc(doc->pools[0], 4 * sizeof(PAGESTR)));
    doc->pageCount = 4;
    const Bytes formats = Written(doc, docWritePageFormatRecord);
    const Bytes pages = Written(doc, docWritePageRecord);
    doc->pageFormats.entries[c.format].masterPages[c.master].firstObject = nullptr;
    objFree(doc.get(), o);

    Doc back;
    auto readFormats = [](DOCUMENTSTR* d, int32_t n, GXFILE s) { return docReadPageFormatRecord(d, n, s, u""); };
    auto readPages = [](DOCUMENTSTR* d, int32_t n, GXFILE s) { return docReadPageRecord(d, n, s, u""); };
    // The pages' formats are not stored; layout gives them. Here they are
    // given as soon as the pages exist, as layout would.
    auto givePageFormats = [&] {
      for (int32_t p = 0; p < back->pageCount; ++p) back->pages[p].pageFormat = p == 3 ? 1 : 0;
    };
    if (c.formatsFirst) {
      ASSERT_EQ(ReadFrom(back, readFormats, 2, formats), 1);
      ASSERT_EQ(ReadFrom(back, readPages, 4, pages), 1);
      givePageFormats();
      docSettleMasterObjects(back.get());
    } else {
      ASSERT_EQ(ReadFrom(back, readPages, 4, pages), 1);
      givePageFormats();
      ASSERT_EQ(ReadFrom(back, readFormats, 2, formats), 1);
    }
    PAGESTR& list = back->pageFormats.entries[c.format].masterPages[c.master];
    OBJECTSTR* read = list.firstObject;
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->page, c.page);
    EXPECT_EQ(read->flags & (OF_MASTER | OF_INLINE), static_cast<uint32_t>(OF_MASTER));
    EXPECT_EQ(objUnlinkFromPage(back.get(), read), 1);
    EXPECT_EQ(list.firstObject, nullptr);
    objFree(back.get(), read);
  }
}

// A master-page object whose page has since taken another format (layout
// gives pages their formats) is still taken out of the list that holds it.
TEST_F(FormatRecords, MasterPageObjectsLeaveTheirListAfterTheirPageChangedFormat) {
  Doc doc;
  for (int i = 0; i < 2; ++i) {
    PAGEFMTSTR& f = Add(doc, doc->pageFormats);
    f.masterPages = static_cast<PAGESTR*>(vpAlloc(doc->pools[0], sizeof(PAGESTR)));
    f.masterCount = 1;
  }
  doc->pages = static_cast<PAGESTR*>(vpAlloc(doc->pools[0], 2 * sizeof(PAGESTR)));
  doc->pageCount = 2;
  doc->pages[1].pageFormat = 1;
  OBJECTSTR* first = objAllocate(doc.get(), OBJ_LINE);
  OBJECTSTR* second = objAllocate(doc.get(), OBJ_LINE);
  ASSERT_EQ(objLinkToPage(doc.get(), second, nullptr, 1, 1), 1);
  ASSERT_EQ(objLinkToPage(doc.get(), first, nullptr, 1, 1), 1);
  PAGESTR& list = doc->pageFormats.entries[1].masterPages[0];
  ASSERT_EQ(list.firstObject, first);
  doc->pages[1].pageFormat = 0;  // page 1 now shows format 0's master page
  EXPECT_EQ(objUnlinkFromPage(doc.get(), first), 1);
  EXPECT_EQ(list.firstObject, second);
  EXPECT_EQ(second->previous, nullptr);
  objFree(doc.get(), first);
  EXPECT_EQ(objUnlinkFromPage(doc.get(), second), 1);
  EXPECT_EQ(list.firstObject, nullptr);
  objFree(doc.get(), second);
}

// Pages holding objects wait for the object records: such a page is
// refused, never half read.
TEST_F(FormatRecords, PagesWithDamagedObjectsAreRefused) {
  Doc doc;
  // One object whose record ends after its first bytes: a short read.
  Bytes bytes = Hex("00 00 00 00 01 00 00 00 00 00 00 00  00 01 00");
  gxScriptAdd("box 2093 -> 1");
  auto readPages = [](DOCUMENTSTR* d, int32_t n, GXFILE s) { return docReadPageRecord(d, n, s, u""); };
  EXPECT_EQ(ReadFrom(doc, readPages, 1, bytes), 0);
  EXPECT_EQ(doc->pages, nullptr);
  EXPECT_EQ(doc->pageCount, 0);
}

// A page or master page whose guides are cut after its objects were read:
// the record is refused and the objects read so far are freed with their
// pages, an OLE object's bytes included (the leak checker sees the rest).
TEST_F(FormatRecords, ObjectsOfARefusedPageAreFreedWithIt) {
  Doc doc;
  auto* ole = static_cast<OLEOBJSTR*>(objAllocate(doc.get(), OBJ_OLE));
  const uint8_t data[] = {1, 2, 3, 4, 5};
  ole->oleObject = gxOleObjCreate(data, sizeof data);
  PAGEFMTSTR& f = Add(doc, doc->pageFormats);
  f.masterPages = static_cast<PAGESTR*>(vpAlloc(doc->pools[0], sizeof(PAGESTR)));
  f.masterCount = 1;
  f.masterPages[0].firstObject = ole;
  f.masterPages[0].horizontalGuides = Guides(doc, {300});
  doc->pages = f.masterPages;
  doc->pageCount = 1;
  struct Case {
    const char* name;
    std::function<int32_t(DOCUMENTSTR*, int32_t, GXFILE)> read;
    Bytes bytes;
  } cases[] = {
      {"pages", [](DOCUMENTSTR* d, int32_t n, GXFILE s) { return docReadPageRecord(d, n, s, u""); },
       Written(doc, docWritePageRecord)},
      {"page formats", [](DOCUMENTSTR* d, int32_t n, GXFILE s) { return docReadPageFormatRecord(d, n, s, u""); },
       Written(doc, docWritePageFormatRecord)},
  };
  doc->pages = nullptr;
  doc->pageCount = 0;
  objFree(doc.get(), ole);
  f.masterPages[0].firstObject = nullptr;
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_GT(c.bytes.size(), 2u);
    c.bytes.pop_back();
    Doc back;
    gxScriptClear();
    gxScriptAdd("box 2093 -> 1");
    EXPECT_EQ(ReadFrom(back, c.read, 1, c.bytes), 0);
    EXPECT_EQ(gxScriptPending(), 0u);
    EXPECT_EQ(back->pages, nullptr);
    EXPECT_EQ(back->pageFormats.count, 0);
  }
}

// Every reader, in every body form, over damaged bytes: a cut anywhere is
// refused with the read-error message, and any bytes of full length read
// without touching memory outside the record (checked by the sanitizers).
TEST_F(FormatRecords, DamagedRecordsOfEveryFormAreReadSafely) {
  struct Version {
    int32_t major, minor, encoding;
  };
  const Version versions[] = {{8, 3, 1}, {8, 3, 0}, {4, 0, 1}, {3, 5, 1}, {2, 98, 0},
                              {2, 90, 1}, {2, 84, 1}, {2, 77, 1}, {1, 5, 0}};
  auto readFormats = [](DOCUMENTSTR* d, int32_t n, GXFILE s) { return docReadPageFormatRecord(d, n, s, u""); };
  auto readPages = [](DOCUMENTSTR* d, int32_t n, GXFILE s) { return docReadPageRecord(d, n, s, u""); };
  std::vector<std::function<int32_t(DOCUMENTSTR*, int32_t, GXFILE)>> readers;
  for (const RecordCase& c : Cases()) readers.push_back(c.read);
  readers.push_back(readFormats);
  readers.push_back(readPages);
  uint32_t seed = 12345;
  auto next = [&seed]() {
    seed = seed * 1103515245u + 12345u;
    return static_cast<uint8_t>(seed >> 16);
  };
  for (const Version& v : versions) {
    for (size_t r = 0; r < readers.size(); ++r) {
      SCOPED_TRACE(testing::Message() << v.major << "." << v.minor << " enc " << v.encoding << " reader " << r);
      Doc doc;
      AddFixedColours(doc);
      SetVersion(doc, v.major, v.minor, v.encoding);
      for (int round = 0; round < 40; ++round) {
        Bytes bytes(next() % 200);
        for (uint8_t& b : bytes) b = next();
        // Guide and stop counts kept small so that most records are whole.
        if (bytes.size() > 9 && round % 2) bytes[5] = bytes[7] = bytes[9] = 0;
        gxScriptClear();
        gxScriptAdd("box 2093 -> 1");
        int32_t result = ReadFrom(doc, readers[r], 1 + round % 3, bytes);
        EXPECT_TRUE(result == 0 || result == 1);
        if (result == 0 && gxScriptPending() != 0) {
          // Refused without a read error: only an object record does that.
          EXPECT_GE(r, readers.size() - 2);
        }
      }
      gxScriptClear();
    }
  }
}

TEST_F(FormatRecords, TableCountsAboveTheIndexLimitAreRefused) {
  Doc doc;
  FillBullet(doc);
  Bytes bytes(0x8000 * 14, 0);
  gxScriptAdd("box 2093 -> 1");
  EXPECT_EQ(ReadFrom(doc, docReadBulletRecord, 0x8000, bytes), 0);
  EXPECT_EQ(gxScriptPending(), 0u);
  EXPECT_EQ(doc->bullets.count, 1);
  EXPECT_EQ(ReadFrom(doc, docReadBulletRecord, 0x7FFF, bytes), 1);
  EXPECT_EQ(doc->bullets.count, 0x7FFF);
}
