// The picture properties dialog, the picture change and the missing-picture
// prompt run from scripts on a picture object of 600 x 300 pixels at 300
// pixels per inch (a natural size of 2400 x 1200): sizes and scales that
// follow each other, crops that keep the size and move the scale, the OK
// checks that keep the dialog open, another file or a merge field through
// Change…, the options and the frame's lines; Cancel changes nothing.
#include "dialogs/picpropsdlg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "canvas/objtypes.h"
#include "canvas/paint.h"
#include "canvas/picturecreate.h"
#include "designs/generate.h"
#include "doc/fieldservices.h"
#include "doc/objects.h"
#include "doc/objtypes.h"
#include "gxwin/dlgres.h"
#include "gxwin/gdi.h"
#include "gxwin/gxtest.h"
#include "gxwin/picture.h"
#include "insertdoc.h"
#include "kvjpeg.h"
#include "kvos/utf.h"
#include "kvtest.h"

namespace {

std::string Png(const std::string& dir, const std::string& name, int32_t w, int32_t h) {
  const std::string path = dir + "/" + name;
  HDC dc = gxGetDIBDC(w, h);
  EXPECT_TRUE(dc);
  if (!dc) return path;
  EXPECT_TRUE(gxSaveDCToPng(dc, path.c_str()));
  gxDeleteDC(dc);
  return path;
}

void Script(const std::vector<std::string>& lines) {
  gxScriptClear();
  for (const std::string& line : lines) ASSERT_TRUE(gxScriptAdd(line.c_str())) << line;
}

TEST(PictureArithmetic, SizesScalesCropsAndTurns) {
  // 600 pixels at 300 per inch: 2400 units at 100 %.
  EXPECT_EQ(dlgSizeFromScale(600, 300, 0, 0, 100), 2400);
  EXPECT_EQ(dlgScaleFromSize(600, 300, 0, 0, 1200), 50);
  EXPECT_EQ(dlgSizeFromScale(300, 300, 0, 0, 50), 600);
  // A quarter cropped away: 1200 units show 67 % of what is left.
  EXPECT_EQ(dlgCroppedPixelsOf(600, 2500, 0), 450);
  EXPECT_EQ(dlgScaleFromSize(600, 300, 2500, 0, 1200), 67);
  // Crops are held within 0 and 9900 each; no pixels give no scale.
  EXPECT_EQ(dlgCroppedPixelsOf(600, 12000, 0), 6);
  EXPECT_EQ(dlgScaleFromSize(0, 300, 0, 0, 1200), 0);
  const struct {
    int32_t rotation, quarter;
  } turns[] = {{4490, 0}, {4500, 9000}, {13499, 9000}, {13500, 18000}, {35999, 36000}};
  for (const auto& t : turns) EXPECT_EQ(dlgQuarterTurn(t.rotation), t.quarter) << t.rotation;
  // A 200 x 100 rectangle turned a quarter about its centre (100, 50): its
  // reference point moves to (150, -50) and back.
  const POINT p = dlgRotatedCorner(POINT{0, 0}, 200, 100, 0, 9000);
  EXPECT_EQ(p.x, 150);
  EXPECT_EQ(p.y, -50);
  const POINT q = dlgRotatedCorner(p, 200, 100, 9000, 0);
  EXPECT_EQ(q.x, 0);
  EXPECT_EQ(q.y, 0);
}

TEST(PictureArithmetic, FormatOfAFile) {
  const std::string dir = kvtest::NewTempDir("picformat");
  const std::string png = Png(dir, "a.png", 2, 2), jpg = dir + "/b.jpg", txt = dir + "/c.txt";
  ASSERT_TRUE(kvtest::WriteFile(jpg, kvtest::MakeGreyJpeg(4, 4)));
  ASSERT_TRUE(kvtest::WriteFile(txt, "plain"));
  EXPECT_EQ(dlgPictureFormatOf(kvos::ToUtf16(png).c_str()), GXPIC_PNG);
  EXPECT_EQ(dlgPictureFormatOf(kvos::ToUtf16(jpg).c_str()), GXPIC_JPEG);
  EXPECT_EQ(dlgPictureFormatOf(kvos::ToUtf16(txt).c_str()), -1);
  EXPECT_EQ(dlgPictureFormatOf(kvos::ToUtf16(dir).c_str()), -1) << "a folder is no file";
  EXPECT_EQ(dlgPictureFormatOf(u""), -1);
}

// Which items the enabling rules leave on, for the format and the two
// checks (recolour, item 40; a transparent colour, item 33).
TEST(PicturePropertiesDialog, EnablingRulesFollowFormatAndChecks) {
  const struct {
    int32_t format, recolour, transparent;
    std::vector<int32_t> on;        // among 12, 13, 33 to 36, 40, 45
    int32_t transparentAfter;
  } cases[] = {
      {GXPIC_PNG, 0, 0, {PPI_COLOUR1, PPI_COLOUR2, PPI_TRANSPARENT}, 0},
      {GXPIC_PNG, 1, 0, {PPI_COLOUR2, PPI_TRANSPARENT}, 0},
      {GXPIC_PNG, 0, 1, {PPI_COLOUR1, PPI_TRANSPARENT}, 1},
      {GXPIC_JPEG, 0, 1, {PPI_COLOUR1, PPI_COLOUR2, PPI_RECOLOUR, PPI_TENTHS}, 0},
      {GXPIC_JPEG, 1, 0, {PPI_TRANSPARENT, PPI_RECOLOUR, PPI_TENTHS}, 0},
      {GXPIC_JPEG, 1, 1, {PPI_TRANSPARENT, PPI_RED, PPI_GREEN, PPI_BLUE, PPI_RECOLOUR, PPI_TENTHS}, 1},
  };
  for (const auto& c : cases) {
    GXGENDIALOGSTR items[PPI_COUNT] = {};
    for (auto& it : items) it.flags = GXDLG_DISABLED;
    items[PPI_RECOLOUR].value = c.recolour;
    items[PPI_TRANSPARENT].value = c.transparent;
    items[PPI_TENTHS].value = 7;
    dlgPicturePropsEnable(items, c.format);
    std::vector<int32_t> on;
    for (int32_t i : {PPI_COLOUR1, PPI_COLOUR2, PPI_TRANSPARENT, PPI_RED, PPI_GREEN, PPI_BLUE, PPI_RECOLOUR, PPI_TENTHS})
      if (!(items[i].flags & GXDLG_DISABLED)) on.push_back(i);
    std::sort(on.begin(), on.end());
    std::vector<int32_t> expected = c.on;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(on, expected) << c.format << " " << c.recolour << " " << c.transparent;
    EXPECT_EQ(items[PPI_TRANSPARENT].value, c.transparentAfter);
    EXPECT_EQ(items[PPI_TENTHS].value, c.format == GXPIC_PNG ? 0 : 7);
  }
}

// A picture object of 600 x 300 pixels, 1200 x 600 units shown at 50 %,
// with margins of 10, on no page; a document of eight colours.
struct PictureDoc : insertdoc::Doc {
  std::string dir, file;
  GXPICSTR record{};
  PICTURESTR* p = nullptr;
  GXCOLORTAB colours[8] = {};
  DOCTABLE<GXCOLORTAB> saved{};
  PictureDoc() {
    if (!d) return;
    dir = kvtest::NewTempDir("picprops");
    file = Png(dir, "wide.png", 600, 300);
    gxSetPictureName(&record, kvos::ToUtf16(file).c_str(), 0, 0, 0);
    EXPECT_EQ(gxLoadPicture(nullptr, &record), 0);
    for (int32_t i = 0; i < 8; ++i) colours[i].rgb = static_cast<uint32_t>(i * 0x111111);
    saved = d->colours;
    d->colours.entries = colours;
    d->colours.count = 8;
    p = static_cast<PICTURESTR*>(objAllocate(d, OBJ_PICTURE));
    p->picture = &record;
    p->page = -1;
    p->marginLeft = p->marginTop = p->marginRight = p->marginBottom = 10;
    p->x = 1000, p->y = 2000;
    p->pictureX = p->pictureY = 10;
    p->pictureWidth = 1200, p->pictureHeight = 600;
    p->width = 1220, p->height = 620;
    p->flags = OF_TYPE_8000;  // keep proportions
    p->colour2 = 7;
  }
  ~PictureDoc() {
    if (d) d->colours = saved;
    gxScriptClear();
  }
  int32_t Run(const std::vector<std::string>& script) {
    Script(script);
    const int32_t r = dlgPicturePropertiesDialog(d, &view, p);
    EXPECT_EQ(gxScriptPending(), 0u) << "every scripted dialog ran";
    EXPECT_EQ(gxScriptUnscripted(), 0);
    return r;
  }
};

TEST(PicturePropertiesDialog, SizesScalesAndCropsFollowEachOther) {
  const struct {
    const char* what;
    std::vector<std::string> script;
    int32_t width, height, crop[4];
  } cases[] = {
      {"the width: with proportions kept the height follows", {"dialog 2013: set 4 2400; ok"}, 2400, 1200, {}},
      {"the vertical scale sets both", {"dialog 2013: set 3 25; ok"}, 600, 300, {}},
      {"without proportions the other axis stays", {"dialog 2013: set 6 0; set 4 2400; ok"}, 2400, 600, {}},
      {"keep proportions switched on takes the horizontal scale",
       {"dialog 2013: set 6 0; set 5 300; set 6 1; ok"}, 1200, 600, {}},
      {"a crop keeps the size", {"dialog 2013: set 29 2500; ok"}, 1200, 600, {2500, 0, 0, 0}},
      {"a crop moves the scale: proportions taken again from it",
       {"dialog 2013: set 29 2500; set 6 0; set 6 1; ok"}, 1200, 804, {2500, 0, 0, 0}},
      {"a top crop moves the vertical scale only", {"dialog 2013: set 6 0; set 31 5000; ok"}, 1200, 600, {0, 5000, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PictureDoc doc;
    ASSERT_NE(doc.p, nullptr);
    EXPECT_EQ(doc.Run(c.script), 1);
    EXPECT_EQ(doc.p->pictureWidth, c.width);
    EXPECT_EQ(doc.p->pictureHeight, c.height);
    EXPECT_EQ((std::vector<int32_t>(doc.record.crop, doc.record.crop + 4)),
              (std::vector<int32_t>(c.crop, c.crop + 4)));
    // The place stays: the content's top-left corner is where it was.
    EXPECT_EQ(doc.p->x + doc.p->pictureX, 1000 + 10);
    EXPECT_EQ(doc.p->y + doc.p->pictureY, 2000 + 10);
  }
}

TEST(PicturePropertiesDialog, RefusedValuesKeepTheDialogOpen) {
  const struct {
    const char* what;
    std::string values;
    uint32_t message;  // 0: accepted
  } cases[] = {
      {"left and right crop of 50 % each", "set 29 5000; set 30 5000", 2237},
      {"49.5 % each", "set 29 4950; set 30 4950", 0},
      {"top and bottom crop of 50 % each", "set 31 5000; set 32 5000", 2238},
      {"room for lines wider than the picture", "set 25 700; set 26 600", 2218},
      {"room for lines as wide as the picture", "set 25 600; set 26 600", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PictureDoc doc;
    ASSERT_NE(doc.p, nullptr);
    std::vector<std::string> script{"dialog 2013: " + c.values + "; ok"};
    if (c.message) {
      script.push_back("box " + std::to_string(c.message) + " -> 1");
      script.push_back("dialog 2013: cancel");  // shown again, then given up
    }
    EXPECT_EQ(doc.Run(script), c.message ? 0 : 1);
    EXPECT_EQ(doc.record.crop[0] + doc.record.crop[2] + doc.record.crop[1] + doc.record.crop[3] > 0 ||
                  doc.p->insets[0] > 0,
              c.message == 0);
  }
}

TEST(PicturePropertiesDialog, CancelChangesNothing) {
  PictureDoc doc;
  ASSERT_NE(doc.p, nullptr);
  const PICTURESTR before = *doc.p;
  const GXPICSTR record = doc.record;
  EXPECT_EQ(doc.Run({"dialog 2013: set 4 2400; set 8 100; set 15 900; set 43 1; set 33 1; cancel"}), 0);
  EXPECT_EQ(std::memcmp(&before, doc.p, sizeof before), 0);
  EXPECT_EQ(std::memcmp(&record, &doc.record, sizeof record), 0);
}

TEST(PicturePropertiesDialog, ConfirmedItemsReachTheObject) {
  PictureDoc doc;
  ASSERT_NE(doc.p, nullptr);
  EXPECT_EQ(doc.Run({"dialog 2013: set 8 40; set 11 50; set 12 3; set 14 2; set 43 1; set 33 1; set 34 10; "
                     "set 35 20; set 36 30; set 24 9; set 48 2; press 30; ok",
                     "dialog 2039: set 0 5; set 1 6; ok"}),
            1);
  PICTURESTR* p = doc.p;
  EXPECT_EQ(p->marginLeft, 40);
  EXPECT_EQ(p->marginBottom, 50);
  EXPECT_EQ(p->colour1, 3);
  EXPECT_EQ(doc.record.colour1, 0x333333u);
  EXPECT_EQ(p->flags & OF_WRAP_MASK, 2u);
  EXPECT_EQ(doc.record.displayFlags & 0x30, 0x10);
  // A PNG's transparent colour: its red, green and blue stay off (black).
  EXPECT_EQ(doc.record.colour2, 0x80000000u);
  EXPECT_EQ(p->values[0], 9);
  EXPECT_EQ(p->byteA, 5);
  EXPECT_EQ(p->byteB, 6);
  // The page shown is offered again next time.
  EXPECT_EQ(doc.Run({"dialog 2013: ok"}), 1);
  // Rotation in tenths, kept in hundredths.
  EXPECT_EQ(doc.Run({"dialog 2013: set 15 300; ok"}), 1);
  EXPECT_EQ(p->rotation, 3000);
}

// The transparent colour round the dialog: bit 31 of the second colour
// says one is set, so black (0x80000000) is kept as it was; without bit 31
// the second colour comes from the colour list (entry 7 is 0x777777; 254,
// past the table, gives entry 0).
TEST(PicturePropertiesDialog, TheTransparentColourKeepsBlack) {
  const struct {
    const char* what;
    uint32_t before;
    uint8_t listIndex;
    const char* items;
    uint32_t after;
  } cases[] = {
      {"black kept", 0x80000000u, 7, "", 0x80000000u},
      {"a colour kept", 0x80302010u, 7, "", 0x80302010u},
      {"black switched off", 0x80000000u, 7, "set 33 0; ", 0x777777u},
      {"none set: the list's colour", 0x00000000u, 7, "", 0x777777u},
      {"the list's no-colour entry is not transparent black", 0x00000000u, 254, "", 0x000000u},
      {"black switched on", 0x00000000u, 7, "set 33 1; ", 0x80000000u},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PictureDoc doc;
    ASSERT_NE(doc.p, nullptr);
    doc.record.colour2 = c.before;
    doc.p->colour2 = c.listIndex;
    EXPECT_EQ(doc.Run({std::string("dialog 2013: ") + c.items + "ok"}), 1);
    EXPECT_EQ(doc.record.colour2, c.after);
  }
}

TEST(PicturePropertiesDialog, ChangeTakesAnotherFileOrAMergeField) {
  const std::string jpgDir = kvtest::NewTempDir("picchange");
  const std::string jpg = jpgDir + "/photo.jpg";
  ASSERT_TRUE(kvtest::WriteFile(jpg, kvtest::MakeGreyJpeg(300, 300)));
  const std::string png = Png(jpgDir, "square.png", 300, 300);
  const struct {
    const char* what;
    std::vector<std::string> script;
    std::u16string name;   // the picture's file or merge reference after
    int32_t rotation;      // hundredths
    bool embedded;
  } cases[] = {
      {"a JPEG: the rotation goes to the nearest quarter below 45 degrees",
       {"dialog 2013: set 15 449; press 31; ok", "dialog 2117: text 0 " + jpg + "; ok"}, kvos::ToUtf16(jpg), 0, false},
      {"a JPEG: 45 degrees turns a quarter",
       {"dialog 2013: set 15 450; press 31; ok", "dialog 2117: text 0 " + jpg + "; ok"}, kvos::ToUtf16(jpg), 9000,
       false},
      {"a PNG keeps its rotation",
       {"dialog 2013: set 15 449; press 31; ok", "dialog 2117: text 0 " + png + "; ok"}, kvos::ToUtf16(png), 4490,
       false},
      {"a merge field: not saved with the document",
       {"dialog 2013: set 7 1; press 31; set 7 1; ok", "dialog 2117: press 19; ok", "dialog 2090: set 0 1; ok"},
       u"{Photo}", 0, false},
      {"the file dialog cancelled: the file stays",
       {"dialog 2013: press 31; set 7 1; ok", "dialog 2117: cancel"}, u"", 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PictureDoc doc;
    ASSERT_NE(doc.p, nullptr);
    std::vector<std::u16string> names{u"City", u"Photo"};
    std::vector<char16_t*> list{names[0].data(), names[1].data()};
    doc.d->fieldNames = list.data();
    doc.d->fieldCount = 2;
    EXPECT_EQ(doc.Run(c.script), 1);
    doc.d->fieldNames = nullptr;
    doc.d->fieldCount = 0;
    const std::u16string now = doc.p->mergeName ? doc.p->mergeName : doc.record.fileName;
    EXPECT_EQ(now, c.name.empty() ? kvos::ToUtf16(doc.file) : c.name);
    EXPECT_EQ(doc.p->rotation, c.rotation);
    EXPECT_EQ((doc.p->flags & OF_TYPE_2000) != 0, c.embedded);
    if (c.name == kvos::ToUtf16(jpg) || c.name == kvos::ToUtf16(png)) {
      // A new file of 300 x 300 pixels: its scale follows the width kept.
      EXPECT_EQ(doc.record.naturalWidth, 300);
      EXPECT_EQ(doc.p->pictureWidth, 1200);
      EXPECT_EQ(doc.p->pictureHeight, 1200) << "proportions kept";
    }
  }
}

// A picture bound to an adaptive design's field box of 600 x 900 units
// (the designs' answer, replaced here) takes a new file at the largest
// scale that fits the box with proportions kept: a square picture fills
// the box's width. Without a box the width kept gives the scale. Both
// roads to a new file: Change… in the properties dialog, and the file
// dialog a placeholder picture offers at once.
TEST(PicturePropertiesDialog, ANewFileFitsTheDesignFieldBoxItIsBoundTo) {
  // The designer asks the adaptive designs for the box.
  EXPECT_EQ(dlgFieldHooks.objectFieldState, &mfObjectFieldState);
  const auto real = dlgFieldHooks.objectFieldState;
  static int32_t box[2];
  dlgFieldHooks.objectFieldState = [](DOCUMENTSTR*, const OBJECTSTR*, int32_t* w, int32_t* h) -> int32_t {
    *w = box[0], *h = box[1];
    return box[0] > 0 ? 1 : 0;
  };
  const struct {
    const char* what;
    int32_t boxWidth, boxHeight;
    bool placeholder;
    int32_t width, height;  // the content after
  } cases[] = {
      {"Change… with a box", 600, 900, false, 600, 600},
      {"Change… without a box: the width is kept", 0, 0, false, 1200, 1200},
      {"a placeholder's file dialog with a box", 600, 900, true, 600, 600},
      {"a box lower than wide gives the height", 2000, 480, true, 480, 480},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PictureDoc doc;
    ASSERT_NE(doc.p, nullptr);
    const std::string square = Png(doc.dir, "square.png", 300, 300);
    box[0] = c.boxWidth, box[1] = c.boxHeight;
    if (c.placeholder) {
      doc.record.flags |= 0x200;
      EXPECT_EQ(doc.Run({"dialog 2117: text 0 " + square + "; ok"}), 1);
    } else {
      EXPECT_EQ(doc.Run({"dialog 2013: press 31; ok", "dialog 2117: text 0 " + square + "; ok"}), 1);
    }
    EXPECT_EQ(kvos::ToUtf8(doc.record.fileName), square);
    EXPECT_EQ(doc.p->pictureWidth, c.width);
    EXPECT_EQ(doc.p->pictureHeight, c.height);
    EXPECT_EQ(doc.p->width, 10 + c.width + 10) << "the margins stay round the content";
  }
  dlgFieldHooks.objectFieldState = real;
}

TEST(PicturePropertiesDialog, BorderLinesWidenTheRoomKeptForThem) {
  PictureDoc doc;
  ASSERT_NE(doc.p, nullptr);
  doc.p->insets[0] = 5;
  // A single line on every side of the box.
  EXPECT_EQ(doc.Run({"dialog 2013: press 27; ok", "dialog 2019: set 0 0; set 1 1; ok"}), 1);
  const int32_t w = objBorderWidth(&doc.p->border.sides[2]);
  EXPECT_GT(w, 0);
  EXPECT_EQ(doc.p->insets[0], 5 + w);
  EXPECT_EQ(doc.p->insets[1], objBorderWidth(&doc.p->border.sides[0]));
}

// A picture to be chosen again (its record's flag 0x20 or 0x200) offers the
// file dialog at once.
TEST(PicturePropertiesDialog, APictureToChooseAgainOffersTheFileDialog) {
  const struct {
    const char* what;
    uint16_t flags;
  } cases[] = {
      {"chosen again", 0x20},
      {"a placeholder file", 0x200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PictureDoc doc;
    ASSERT_NE(doc.p, nullptr);
    const std::string other = Png(doc.dir, "other.png", 30, 60);
    doc.record.flags |= c.flags;
    EXPECT_EQ(doc.Run({"dialog 2117: text 0 " + other + "; ok"}), 1);
    EXPECT_EQ(kvos::ToUtf8(doc.record.fileName), other);
    EXPECT_EQ(doc.record.naturalWidth, 30);
    EXPECT_EQ(doc.record.flags & 0x220, 0);
  }
}

// A merge picture whose record gives no file shows the program's
// placeholder (display flag 0x200), before any record is shown too: it is
// no missing picture and no picture to choose again, and its properties
// open as any other's, not the file dialog.
TEST(PicturePropertiesDialog, AMergePictureWithoutARecordOpensItsProperties) {
  PictureDoc doc;
  ASSERT_NE(doc.p, nullptr);
  std::vector<std::u16string> names{u"City", u"Photo"};
  std::vector<char16_t*> list{names[0].data(), names[1].data()};
  doc.d->fieldNames = list.data();
  doc.d->fieldCount = 2;
  std::u16string reference = u"{Photo}";
  doc.p->mergeName = reference.data();
  // No record is shown: the field gives no file and the placeholder stands in.
  EXPECT_EQ(objRefreshMergePicture(doc.d, doc.p), 0);
  EXPECT_EQ(doc.record.displayFlags & 0x200, 0x200);
  EXPECT_EQ(doc.Run({"dialog 2013: set 8 40; ok"}), 1);
  EXPECT_EQ(doc.p->marginLeft, 40);
  EXPECT_EQ(std::u16string(doc.p->mergeName), u"{Photo}") << "the field stays";
  doc.p->mergeName = nullptr;
  doc.d->fieldNames = nullptr;
  doc.d->fieldCount = 0;
}

TEST(MissingPicturePrompt, AnswersByButton) {
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  const std::string dir = kvtest::NewTempDir("picmissing");
  const std::string found = Png(dir, "found.png", 4, 4);
  const struct {
    const char* what;
    std::vector<std::string> script;
    int32_t answer;
    bool renamed;
  } cases[] = {
      {"go on", {"dialog 2041: press 10; ok"}, 1, false},
      {"go on, ask no more", {"dialog 2041: press 11; ok"}, 2, false},
      {"stop reading", {"dialog 2041: press 13; ok"}, 0, false},
      {"closed", {"dialog 2041: cancel"}, 0, false},
      {"another file", {"dialog 2041: press 12; ok", "dialog 2117: text 0 " + found + "; ok"}, 3, true},
      {"the file dialog cancelled asks again",
       {"dialog 2041: press 12; ok", "dialog 2117: cancel", "dialog 2041: press 10; ok"}, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Script(c.script);
    GXPICSTR pic{};
    gxSetPictureName(&pic, u"/gone/away/sunset.png", 0, 0, 0);
    EXPECT_EQ(dlgMissingPictureDialog(HWND(), nullptr, &pic), c.answer);
    EXPECT_EQ(gxScriptPending(), 0u);
    EXPECT_EQ(gxScriptUnscripted(), 0);
    EXPECT_EQ(kvos::ToUtf8(pic.fileName), c.renamed ? found : std::string("/gone/away/sunset.png"));
  }
  gxScriptClear();
}

}  // namespace
