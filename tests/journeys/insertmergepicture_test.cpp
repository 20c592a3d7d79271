// A picture bound to a merge field through Insert Picture: the sample's disc
// gets a merge file of its own attached (two records, each naming a picture
// file of one colour), Insert Picture's file dialog switches to the field
// list and the "Photo" field is chosen. Each record shown in the designer
// paints its own picture; printed, each record's page shows its own colour
// and not the other's; saved, reopened and printed again, the same. A third
// record leaves the cell empty: the designer shows the program's grey
// placeholder for it, and its printed page has no picture at all; a fourth
// names a file too long for a path: its page has none either, and the
// print says why on standard error. The
// chooser's option (the picture fills its frame) is kept in the picture
// object's options word and written with its record.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "canvas/objselect.h"
#include "canvas/objtrack.h"
#include "canvas/paint.h"
#include "canvas/picturecreate.h"
#include "doc/objtypes.h"
#include "gxwin/gdi.h"
#include "gxmemman/stream.h"
#include "gxwin/picture.h"
#include "kvpictures.h"
#include "printing/printing.h"
#include "samplejourney.h"
#include "store/objrecords.h"
#include "text/layout.h"
#include "windows/tests/shellboard.h"

namespace {

const std::string kBin = std::string(KV_BIN_DIR);

// Two colours the sample's artwork does not use, 0xRRGGBB.
constexpr uint32_t kColours[2] = {0xC81185, 0x11C885};
// The placeholder's fill and its lines (tools/artbuild).
constexpr uint32_t kPlaceholderGrey[2] = {0xE6E6E6, 0x8C8C8C};

// Little-endian bytes, field by field.
struct Golden {
  std::string b;
  Golden& u8(uint8_t v) {
    b.push_back(static_cast<char>(v));
    return *this;
  }
  Golden& u16(uint16_t v) { return u8(static_cast<uint8_t>(v)).u8(static_cast<uint8_t>(v >> 8)); }
  Golden& i16(int32_t v) { return u16(static_cast<uint16_t>(v)); }
  Golden& u32(uint32_t v) { return u16(static_cast<uint16_t>(v)).u16(static_cast<uint16_t>(v >> 16)); }
  Golden& zeros(size_t n) {
    b.append(n, '\0');
    return *this;
  }
};

// The bytes the store's writer gives for one object.
std::string Written(DOCUMENTSTR* d, OBJECTSTR* o) {
  GXFILE mem = gxOpen(nullptr, "wm");
  if (!mem) return {};
  std::string bytes;
  if (docWriteObject(d, o, mem) == 1) {
    gxSeek(mem, 0, SEEK_END);
    const int32_t n = gxTell(mem);
    gxSeek(mem, 0, SEEK_SET);
    bytes.assign(static_cast<size_t>(n), '\0');
    if (gxRead(bytes.data(), 1, static_cast<uint32_t>(n), mem) != n) bytes.clear();
  }
  gxClose(mem);
  return bytes;
}

int Red(uint32_t c) { return static_cast<int>((c >> 16) & 0xFF); }
int Green(uint32_t c) { return static_cast<int>((c >> 8) & 0xFF); }
int Blue(uint32_t c) { return static_cast<int>(c & 0xFF); }
bool Near(int r, int g, int b, uint32_t c) {
  return std::abs(r - Red(c)) <= 3 && std::abs(g - Green(c)) <= 3 && std::abs(b - Blue(c)) <= 3;
}

// The pixels of a binary PPM (P6, 8 bits) of one colour.
int32_t CountInPpm(const std::string& path, uint32_t colour) {
  const std::string bytes = kvtest::ReadFile(path);
  int w = 0, h = 0, maxval = 0, used = 0;
  if (std::sscanf(bytes.c_str(), "P6 %d %d %d%n", &w, &h, &maxval, &used) != 3 || maxval != 255) return -1;
  const size_t start = static_cast<size_t>(used) + 1, n = static_cast<size_t>(w) * static_cast<size_t>(h) * 3;
  if (bytes.size() < start + n) return -1;
  int32_t count = 0;
  for (size_t i = start; i + 2 < start + n; i += 3)
    count += Near(static_cast<uint8_t>(bytes[i]), static_cast<uint8_t>(bytes[i + 1]),
                  static_cast<uint8_t>(bytes[i + 2]), colour);
  return count;
}

class InsertMergePictureJourney : public SampleJourney {
 protected:
  InsertMergePictureJourney() : SampleJourney("insertmergepicture") {}
  void TearDown() override {
    SampleJourney::TearDown();
    if (tree_.board) kvtest::CloseShellBoard(&tree_);
  }
  void Answer(const std::string& line) { ASSERT_TRUE(gxScriptAdd(line.c_str())) << line; }
  void Command(uint32_t id) { SendMessage(tree_.board, WM_COMMAND, id, 0); }
  // The colour painted at the middle of the object, 0xRRGGBB, with the
  // project's current record shown.
  uint32_t Painted(VIEWSTR* view, const OBJECTSTR* o) {
    HDC dc = gxGetDIBDC(1200, 1000);
    EXPECT_NE(dc, nullptr);
    if (!dc) return 0;
    EXPECT_EQ(viewSetupPageDC(nullptr, view, tree_.page, dc), 1);
    viewPaintPage(view->document, view, tree_.page, dc, DF_NO_MARKS, 0);
    const POINT at = tree_.Device(POINT{o->x + o->width / 2, o->y + o->height / 2});
    const COLORREF c = gxGetPixel(dc, at.x, at.y);
    gxDeleteDC(dc);
    return (c & 0xFF) << 16 | (c & 0xFF00) | ((c >> 16) & 0xFF);
  }
  // Prints the project through a control file to a PDF and counts, on
  // each page drawn by pdftoppm, the pixels of each colour of `counted_`
  // (each record's colour and the placeholder's two greys unless a test
  // says otherwise).
  std::vector<std::vector<int32_t>> PrintEachRecord(const std::string& project, const std::string& name) {
    const std::string pdf = dir_ + "/" + name + ".pdf", control = dir_ + "/" + name + ".xml";
    EXPECT_TRUE(kvtest::WriteFile(control, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Korvaline-Control><Filename>" +
                                               project + "</Filename><Print><ToFile>" + pdf +
                                               "</ToFile><HidePrintingDialog/></Print></Korvaline-Control>\n"));
    const std::string err = dir_ + "/" + name + ".err";
    const int status =
        std::system(("timeout 300 '" + kBin + "/kvl' '-@:" + control + "' >/dev/null 2>'" + err + "'").c_str());
    printed_ = kvtest::ReadFile(err);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << printed_;
    return CountOnPages(pdf, name);
  }
  // The pixels of each colour of `counted_` on each page of a PDF file,
  // drawn by pdftoppm into files named after `name`.
  std::vector<std::vector<int32_t>> CountOnPages(const std::string& pdf, const std::string& name) {
    const std::string pages = dir_ + "/" + name;
    EXPECT_EQ(std::system(("pdftoppm -r 30 '" + pdf + "' '" + pages + "' 2>/dev/null").c_str()), 0);
    std::vector<std::vector<int32_t>> counts;
    for (int i = 1; i <= 9; ++i) {
      for (const char* form : {"%s-%d.ppm", "%s-%02d.ppm"}) {
        char file[512];
        std::snprintf(file, sizeof file, form, pages.c_str(), i);
        if (!std::filesystem::exists(file)) continue;
        counts.emplace_back();
        for (uint32_t c : counted_) counts.back().push_back(CountInPpm(file, c));
      }
    }
    return counts;
  }
  // Each record's page shows its own picture and not the other's; the
  // third and fourth records', which name no file that can be used,
  // neither of them nor the placeholder. No page shows the placeholder;
  // the fourth record's name is said to be too long.
  void ExpectEachPageItsOwn(const std::vector<std::vector<int32_t>>& pages) {
    EXPECT_NE(printed_.find("record 4: the merge field \"Photo\" names a file of"), std::string::npos) << printed_;
    ASSERT_EQ(pages.size(), 4u);
    for (size_t page = 0; page < 4; ++page) {
      for (size_t c = 0; c < 2; ++c) {
        if (c == page) EXPECT_GT(pages[page][c], 50) << "page " << page + 1 << ": its record's picture";
        else EXPECT_EQ(pages[page][c], 0) << "page " << page + 1 << ": another record's picture";
      }
      EXPECT_EQ(pages[page][2], 0) << "page " << page + 1 << ": the placeholder's fill";
      EXPECT_EQ(pages[page][3], 0) << "page " << page + 1 << ": the placeholder's lines";
    }
  }
  // Each page shows the colour of its own record (`counted_` in record
  // order) and none of the others'.
  static void ExpectOneColourAPage(const std::vector<std::vector<int32_t>>& pages, size_t records) {
    ASSERT_EQ(pages.size(), records);
    for (size_t page = 0; page < records; ++page) {
      for (size_t c = 0; c < records; ++c) {
        if (c == page) EXPECT_GT(pages[page][c], 50) << "page " << page + 1 << ": its record's picture";
        else EXPECT_EQ(pages[page][c], 0) << "page " << page + 1 << ": record " << c + 1 << "'s picture";
      }
    }
  }
  // Insert Picture bound to the "Photo" field, filling its frame; the new
  // picture object.
  PICTURESTR* InsertPhoto() {
    Answer("dialog 2117: press 19; ok");
    Answer("dialog 2090: set 0 1; set 1 1; ok");
    Command(202);
    EXPECT_EQ(gxScriptPending(), 0u);
    OBJECTSTR* o = tree_.view->currentObject;
    return o && o->type == 3 ? static_cast<PICTURESTR*>(o) : nullptr;
  }
  // Display Record: the record shown on the design.
  void ShowRecord(int32_t record) {
    Answer("dialog 2169: set 0 1; set 1 " + std::to_string(record) + "; ok");
    Command(504);
    ASSERT_EQ(gxScriptPending(), 0u);
    ASSERT_EQ(tree_.view->document->previewRecord, record);
  }
  kvtest::ShellBoard tree_;
  std::string printed_;  // what the last print said on standard error
  std::vector<uint32_t> counted_ = {kColours[0], kColours[1], kPlaceholderGrey[0], kPlaceholderGrey[1]};
};

// Merge pictures inside groups: every record's label shows its own
// record's picture, printed in the designer and through a control file, and
// a print leaves the design showing the record it showed before, grouped
// or not: on screen and in the records the pictures and their group save.
// The third record's picture has other proportions, so that a picture left
// as the last printed record had it is seen in the saved bytes too. (The
// project as a whole is saved with its serial-number counter moved on by
// the print, as a print does.)
TEST_F(InsertMergePictureJourney, GroupedPicturesFollowEachRecordAndThePrintLeavesTheShownOne) {
  const std::string project = dir_ + "/summer.kvd";
  ASSERT_TRUE(kvtest::WriteFile(project, sample_));
  constexpr uint32_t kThree[3] = {0xC81185, 0x11C885, 0x8511C8};
  const uint32_t widths[3] = {40, 40, 80};
  std::string csv = "Name,Photo\r\n";
  for (int i = 0; i < 3; ++i) {
    const uint32_t c = kThree[i];
    const std::string name = "photo" + std::to_string(i + 1) + ".png";
    ASSERT_TRUE(kvtest::WriteFile(
        dir_ + "/" + name, kvtest::MakePng(widths[i], 40, [c](uint32_t, uint32_t) { return 0xFF000000u | c; }, 96)));
    csv += "R" + std::to_string(i + 1) + "," + name + "\r\n";
  }
  ASSERT_TRUE(kvtest::WriteFile(dir_ + "/photos.csv", csv));
  counted_.assign(kThree, kThree + 3);

  ASSERT_TRUE(kvtest::OpenShellBoard(project, u"KVINSERTMERGEPICTURE", &tree_));
  VIEWSTR* v = tree_.view;
  DOCUMENTSTR* d = v->document;
  Answer("dialog 2115: text 0 " + dir_ + "/photos.csv; set 2 1; ok");
  Command(622);
  ASSERT_EQ(gxScriptPending(), 0u);
  // Two pictures of the field grouped by the Group command, that group
  // grouped again with a third beside it; a fourth stays on its own, beside
  // them too.
  PICTURESTR* first = InsertPhoto();
  PICTURESTR* second = InsertPhoto();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  ASSERT_NE(first, second);
  viewSelectObject(v, nullptr, 0);
  viewSelectObject(v, first, 1);
  viewSelectObject(v, second, 1);
  Command(549);
  OBJECTSTR* inner = d->pages[tree_.page].firstObject;
  ASSERT_NE(inner, nullptr);
  ASSERT_EQ(inner->type, OBJ_GROUP);
  ASSERT_NE(first->flags & OF_GROUP_MEMBER, 0u);
  ASSERT_NE(second->flags & OF_GROUP_MEMBER, 0u);
  const auto besides = [&](PICTURESTR* p, int32_t dx, int32_t dy) {
    viewSelectObject(v, nullptr, 0);
    viewSelectObject(v, p, 1);
    ASSERT_EQ(objMoveSelectionBy(v, dx, dy, 29), 1);
  };
  PICTURESTR* third = InsertPhoto();
  ASSERT_NE(third, nullptr);
  besides(third, 0, 1800);
  viewSelectObject(v, nullptr, 0);
  viewSelectObject(v, inner, 1);
  viewSelectObject(v, third, 1);
  Command(549);
  OBJECTSTR* group = d->pages[tree_.page].firstObject;
  ASSERT_NE(group, nullptr);
  ASSERT_EQ(group->type, OBJ_GROUP);
  ASSERT_NE(group, inner);
  ASSERT_NE(inner->flags & OF_GROUP_MEMBER, 0u);
  ASSERT_NE(third->flags & OF_GROUP_MEMBER, 0u);
  PICTURESTR* alone = InsertPhoto();
  ASSERT_NE(alone, nullptr);
  besides(alone, 1800, 0);
  ASSERT_EQ(alone->flags & OF_GROUP_MEMBER, 0u);
  const std::vector<PICTURESTR*> pictures = {first, second, third, alone};

  // The second record shown: every picture shows its file.
  ShowRecord(2);
  for (PICTURESTR* p : pictures) {
    EXPECT_EQ(kvos::ToUtf8(p->picture->fileName), dir_ + "/photo2.png");
    EXPECT_EQ(Painted(v, p), kThree[1]);
  }
  const std::string saved = dir_ + "/grouped.kvd";
  ASSERT_EQ(Save(v, saved), 1);
  const std::string groupBefore = Written(d, group), aloneBefore = Written(d, alone);
  ASSERT_FALSE(groupBefore.empty());
  ASSERT_FALSE(aloneBefore.empty());

  // Printed here: one page a record, each with its own pictures.
  const std::string pdf = dir_ + "/inside.pdf";
  ASSERT_EQ(prnExportPdf(v, kvos::ToUtf16(pdf).c_str(), 30, 1), 1);
  ExpectOneColourAPage(CountOnPages(pdf, "inside"), 3);

  // The design shows the second record again, as before the print.
  EXPECT_EQ(d->previewRecord, 2);
  for (PICTURESTR* p : pictures) {
    EXPECT_EQ(kvos::ToUtf8(p->picture->fileName), dir_ + "/photo2.png");
    EXPECT_EQ(p->picture->naturalWidth, 40);
    EXPECT_EQ(Painted(v, p), kThree[1]);
  }
  EXPECT_TRUE(Written(d, group) == groupBefore) << "the group's record differs from before the print";
  EXPECT_TRUE(Written(d, alone) == aloneBefore) << "the picture's record differs from before the print";
  ASSERT_EQ(Save(v, saved), 1);

  // Printed by the program from a control file: the same.
  ExpectOneColourAPage(PrintEachRecord(saved, "outside"), 3);
}

TEST_F(InsertMergePictureJourney, EachRecordShowsAndPrintsItsOwnPicture) {
  const std::string project = dir_ + "/summer.kvd";
  ASSERT_TRUE(kvtest::WriteFile(project, sample_));
  // The pictures lie beside the merge file, which names them without a
  // folder; the second record names a file whose name has a blank.
  const std::string names[2] = {"first.png", "second photo.png"};
  for (int i = 0; i < 2; ++i) {
    const uint32_t c = kColours[i];
    ASSERT_TRUE(kvtest::WriteFile(dir_ + "/" + names[i],
                                  kvtest::MakePng(40, 40, [c](uint32_t, uint32_t) { return 0xFF000000u | c; }, 96)));
  }
  const std::string csv = dir_ + "/photos.csv";
  // The third record's cell is empty; the fourth names a file of 304
  // characters, more than a path holds.
  ASSERT_TRUE(kvtest::WriteFile(csv, "Name,Photo\r\nAda," + names[0] + "\r\nBo," + names[1] + "\r\nCy,\r\nDi," +
                                         std::string(300, 'd') + ".png\r\n"));

  ASSERT_TRUE(kvtest::OpenShellBoard(project, u"KVINSERTMERGEPICTURE", &tree_));
  VIEWSTR* v = tree_.view;
  // Attach Merge File, its first line holding the names.
  Answer("dialog 2115: text 0 " + csv + "; set 2 1; ok");
  Command(622);
  ASSERT_EQ(gxScriptPending(), 0u);
  ASSERT_EQ(v->document->fieldCount, 2);
  // Insert Picture: the file dialog's merge switch, then the second field
  // with the chooser's option on.
  Answer("dialog 2117: press 19; ok");
  Answer("dialog 2090: set 0 1; set 1 1; ok");
  Command(202);
  ASSERT_EQ(gxScriptPending(), 0u);
  ASSERT_NE(v->currentObject, nullptr);
  ASSERT_EQ(v->currentObject->type, 3);
  auto* p = static_cast<PICTURESTR*>(v->currentObject);
  ASSERT_NE(p->mergeName, nullptr);
  EXPECT_EQ(kvos::ToUtf8(p->mergeName), "{Photo}");
  EXPECT_EQ(p->flags & 0x3000, 0u) << "the file changes with the record: nothing is kept";
  EXPECT_EQ(p->picture->flags & GXPIC_TEMPORARY, 0);
  EXPECT_EQ(p->options & 0x4000, 0x4000u) << "the option: the picture fills its frame";

  // Until a record is displayed the program's placeholder shows (96 x 96
  // pixels without a resolution: 300 dots per inch, under two inches
  // together, so one inch square), 900 units into the label; the object is
  // that rectangle grown by its margin of 120. Its record, field by field:
  {
    const int32_t x = tree_.label.left + 900 - 120, y = tree_.label.top + 900 - 120;
    Golden g;
    g.u8(0).u16(3).u16(0x1000);                                      // marker, type, flags: the picture mark
    g.i16(x).i16(y).i16(1440).i16(1440).i16(tree_.page).i16(0);      // rectangle, page, the value after the link
    g.u16(0).u16(0).u16(0).u16(0);                                   // design, block, second flag word, layout
    g.i16(120).i16(120).i16(120).i16(120).zeros(8).zeros(40);        // margins, border widths, frame border
    g.u16(0x0008 | 0x1000 | 0x0400).u8(0).u8(0).u8(0).u8(7);         // 56: flag word, bytes A and B, colours
    g.zeros(8).u32(8);                                               // 62: crop values; 70: "{Photo}" and its end
    g.i16(120).i16(120).i16(1200).i16(1200);                         // 74: placement inside the margins
    g.u16(0).u16(0).u16(96).u16(96).u16(0);                          // 82: rotation, word A, natural size, word B
    g.u32(0x00FFFFFF).u16(0).u16(0);                                 // 92: second colour (white), words C and D
    g.u16(0x4000).u16(0).u16(0);                                     // 100: options bits, words E and F
    for (char16_t c : std::u16string(u"{Photo}")) g.u16(c);
    g.u16(0);
    EXPECT_EQ(Written(v->document, p), g.b);
  }

  // Each record shown: its own file, painted in its colour.
  for (int record = 1; record <= 2; ++record) {
    SCOPED_TRACE("record " + std::to_string(record));
    Answer("dialog 2169: set 0 1; set 1 " + std::to_string(record) + "; ok");
    Command(504);
    ASSERT_EQ(gxScriptPending(), 0u);
    ASSERT_EQ(v->document->previewRecord, record);
    EXPECT_EQ(kvos::ToUtf8(p->picture->fileName), dir_ + "/" + names[record - 1]);
    EXPECT_EQ(Painted(v, p), kColours[record - 1]);
    EXPECT_EQ(p->picture->displayFlags & 0x200, 0);
  }

  // Inserted again while the second record is shown: the chooser still
  // offers the field names, not the shown record's values.
  Answer("dialog 2117: press 19; ok");
  Answer("dialog 2090: set 0 1; ok");
  Command(202);
  ASSERT_EQ(gxScriptPending(), 0u);
  ASSERT_NE(v->currentObject, nullptr);
  ASSERT_NE(v->currentObject, static_cast<OBJECTSTR*>(p));
  ASSERT_EQ(v->currentObject->type, 3);
  auto* again_inserted = static_cast<PICTURESTR*>(v->currentObject);
  ASSERT_NE(again_inserted->mergeName, nullptr);
  EXPECT_EQ(kvos::ToUtf8(again_inserted->mergeName), "{Photo}");
  EXPECT_EQ(kvos::ToUtf8(again_inserted->picture->fileName), dir_ + "/" + names[1]);
  // The third record's empty cell names no file: the placeholder shows,
  // marked as standing in for the record's picture.
  {
    Answer("dialog 2169: set 0 1; set 1 3; ok");
    Command(504);
    ASSERT_EQ(gxScriptPending(), 0u);
    ASSERT_EQ(v->document->previewRecord, 3);
    EXPECT_EQ(p->picture->displayFlags & 0x200, 0x200);
    EXPECT_EQ(again_inserted->picture->displayFlags & 0x200, 0x200);
    const uint32_t shown = Painted(v, p);
    EXPECT_TRUE(shown == kPlaceholderGrey[0] || shown == kPlaceholderGrey[1]) << std::hex << shown;
  }

  const std::string saved = dir_ + "/photos.kvd";
  ASSERT_EQ(Save(v, saved), 1);
  ASSERT_EQ(Save(v, saved), 1) << "saved again";
  ExpectEachPageItsOwn(PrintEachRecord(saved, "first"));

  // Reopened: the reference is kept, the picture follows the record.
  VIEWSTR* again = Open(saved);
  ASSERT_NE(again, nullptr);
  PICTURESTR* kept = nullptr;
  for (OBJECTSTR* o = again->document->pages[tree_.page].firstObject; o; o = o->next)
    if (o->type == 3 && static_cast<PICTURESTR*>(o)->mergeName) kept = static_cast<PICTURESTR*>(o);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kvos::ToUtf8(kept->mergeName), "{Photo}");
  EXPECT_EQ(kept->options & 0x4000, 0x4000u);
  EXPECT_EQ(kvos::ToUtf8(again->document->mergeSourceName), csv);
  const std::string resaved = dir_ + "/photos2.kvd";
  ASSERT_EQ(Save(again, resaved), 1);
  ExpectEachPageItsOwn(PrintEachRecord(resaved, "second"));

  // Printed twice in this program: each print says the fourth record's
  // name is too long, not only the first.
  for (int print = 1; print <= 2; ++print) {
    SCOPED_TRACE("print " + std::to_string(print));
    const std::string pdf = dir_ + "/inside" + std::to_string(print) + ".pdf";
    testing::internal::CaptureStderr();
    const int32_t ok = prnExportPdf(again, kvos::ToUtf16(pdf).c_str(), 30, 1);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(ok, 1) << said;
    EXPECT_NE(said.find("record 4: the merge field \"Photo\" names a file of"), std::string::npos) << said;
  }
}

// A record that names no picture shows the program's placeholder: it is
// decoded once, not again at every layout or for every record without a
// picture; a damaged file is decoded once while it stays as it is, and
// read afresh once it changed.
TEST_F(InsertMergePictureJourney, ThePlaceholderIsDecodedOnceNotAtEveryLayout) {
  const std::string project = dir_ + "/summer.kvd";
  ASSERT_TRUE(kvtest::WriteFile(project, sample_));
  ASSERT_TRUE(kvtest::WriteFile(dir_ + "/damaged.png", "\x89PNG\r\n\x1a\n not a picture"));
  ASSERT_TRUE(kvtest::WriteFile(dir_ + "/photos.csv", "Name,Photo\r\nAda,\r\nBo,damaged.png\r\nCy,\r\n"));
  ASSERT_TRUE(kvtest::OpenShellBoard(project, u"KVINSERTMERGEPICTURE", &tree_));
  VIEWSTR* v = tree_.view;
  DOCUMENTSTR* d = v->document;
  Answer("dialog 2115: text 0 " + dir_ + "/photos.csv; set 2 1; ok");
  Command(622);
  ASSERT_EQ(gxScriptPending(), 0u);
  PICTURESTR* p = InsertPhoto();
  ASSERT_NE(p, nullptr);
  // Laid out again and again, each record in turn: the placeholder
  // shows for each and nothing is decoded again.
  ShowRecord(1);
  ASSERT_EQ(p->picture->displayFlags & 0x200, 0x200);
  ShowRecord(2);
  ASSERT_EQ(p->picture->displayFlags & 0x200, 0x200);
  const int32_t decoded = objMergePictureDecodes();
  for (int32_t record : {1, 2, 3, 1}) {
    SCOPED_TRACE("record " + std::to_string(record));
    ShowRecord(record);
    for (int layout = 0; layout < 3; ++layout) ASSERT_EQ(txtReformatDocument(d, v), 1);
    EXPECT_EQ(p->picture->displayFlags & 0x200, 0x200);
    const uint32_t shown = Painted(v, p);
    EXPECT_TRUE(shown == kPlaceholderGrey[0] || shown == kPlaceholderGrey[1]) << std::hex << shown;
    EXPECT_EQ(objMergePictureDecodes(), decoded) << "a picture decoded again";
  }
  // The damaged file replaced by a picture: the second record shows it.
  const auto colour = [](uint32_t, uint32_t) { return 0xFF000000u | kColours[0]; };
  ASSERT_TRUE(kvtest::WriteFile(dir_ + "/damaged.png", kvtest::MakePng(40, 40, colour, 96)));
  ShowRecord(2);
  EXPECT_EQ(p->picture->displayFlags & 0x200, 0);
  EXPECT_EQ(kvos::ToUtf8(p->picture->fileName), dir_ + "/damaged.png");
  EXPECT_EQ(Painted(v, p), kColours[0]);
  EXPECT_EQ(objMergePictureDecodes(), decoded + 1);
}

// Records whose picture file cannot be read print without their picture,
// and the print says which record's file it could not read and why: a file
// that is not there, a damaged picture, a folder and a pipe (which is not
// opened, so nothing waits on it). Each file is said once in a print
// however many records name it, and again in the next print; the print
// itself succeeds, and the record whose picture is sound shows it.
TEST_F(InsertMergePictureJourney, APictureThatCannotBeReadIsSaidOnceInEachPrint) {
  const std::string project = dir_ + "/summer.kvd";
  ASSERT_TRUE(kvtest::WriteFile(project, sample_));
  const auto colour = [](uint32_t, uint32_t) { return 0xFF000000u | kColours[0]; };
  ASSERT_TRUE(kvtest::WriteFile(dir_ + "/good.png", kvtest::MakePng(40, 40, colour, 96)));
  // A PNG cut short after its header.
  const std::string whole = kvtest::MakePng(40, 40, colour, 96);
  ASSERT_TRUE(kvtest::WriteFile(dir_ + "/damaged.png", whole.substr(0, 40)));
  ASSERT_TRUE(std::filesystem::create_directory(dir_ + "/folder.png"));
  ASSERT_EQ(mkfifo((dir_ + "/pipe.png").c_str(), 0600), 0);
  // The missing file is named by two records.
  ASSERT_TRUE(kvtest::WriteFile(dir_ + "/photos.csv",
                                "Name,Photo\r\nAda,gone.png\r\nBo,damaged.png\r\nCy,folder.png\r\nDi,pipe.png\r\n"
                                "Ed,good.png\r\nFy,gone.png\r\n"));
  ASSERT_TRUE(kvtest::OpenShellBoard(project, u"KVINSERTMERGEPICTURE", &tree_));
  VIEWSTR* v = tree_.view;
  Answer("dialog 2115: text 0 " + dir_ + "/photos.csv; set 2 1; ok");
  Command(622);
  ASSERT_EQ(gxScriptPending(), 0u);
  ASSERT_NE(InsertPhoto(), nullptr);
  // Shown on screen, a file that cannot be read says nothing: the
  // placeholder stands in for it.
  testing::internal::CaptureStderr();
  ShowRecord(2);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

  const struct {
    std::string note;
  } notes[] = {
      {"record 1: the picture file \"" + dir_ + "/gone.png\" cannot be read (no such file)"},
      {"record 2: the picture file \"" + dir_ + "/damaged.png\" cannot be read (not a picture it can read)"},
      {"record 3: the picture file \"" + dir_ + "/folder.png\" cannot be read (not a regular file)"},
      {"record 4: the picture file \"" + dir_ + "/pipe.png\" cannot be read (not a regular file)"},
  };
  for (int print = 1; print <= 2; ++print) {
    SCOPED_TRACE("print " + std::to_string(print));
    const std::string pdf = dir_ + "/print" + std::to_string(print) + ".pdf";
    testing::internal::CaptureStderr();
    const int32_t ok = prnExportPdf(v, kvos::ToUtf16(pdf).c_str(), 30, 1);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(ok, 1) << said;
    for (const auto& n : notes) {
      const size_t at = said.find(n.note + ": its picture is left out\n");
      EXPECT_NE(at, std::string::npos) << n.note << "\n" << said;
      if (at != std::string::npos) {
        EXPECT_EQ(said.find(n.note, at + 1), std::string::npos) << "said twice\n" << said;
      }
    }
    EXPECT_EQ(said.find("good.png"), std::string::npos) << said;
    EXPECT_EQ(said.find("record 6:"), std::string::npos) << "the missing file said again\n" << said;
    // Only the fifth record's page shows a picture, its own.
    counted_ = {kColours[0], kPlaceholderGrey[0], kPlaceholderGrey[1]};
    const auto pages = CountOnPages(pdf, "print" + std::to_string(print));
    ASSERT_EQ(pages.size(), 6u);
    for (size_t page = 0; page < pages.size(); ++page) {
      EXPECT_EQ(pages[page][0] > 50, page == 4) << "page " << page + 1;
      EXPECT_EQ(pages[page][1], 0) << "page " << page + 1 << ": the placeholder";
    }
  }
}

// The file the shown record names is changed between two prints: replaced
// by a picture of other proportions, or removed. The next print's first
// label takes the file as it now is, although the design still shows that
// record by the same name: the taller picture fills the square frame
// cropped to its middle third (pink; the green above and below is cut
// off), and a removed file leaves the label without a picture, said on
// standard error. Afterwards the design shows the record's file as it is.
TEST_F(InsertMergePictureJourney, TheShownRecordsFileChangedBetweenPrintsIsReadAgain) {
  constexpr uint32_t kPink = 0xC81185, kGreen = 0x11C885, kBlue = 0x3060F0;
  const auto one = [](uint32_t c) { return [c](uint32_t, uint32_t) { return 0xFF000000u | c; }; };
  const struct {
    const char* what;
    bool removed;  // else replaced by a 30 x 90 picture: green, pink in the middle third, green
  } cases[] = {{"replaced", false}, {"removed", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string folder = dir_ + "/" + c.what;
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    const std::string project = folder + "/summer.kvd", photo = folder + "/photo.png";
    ASSERT_TRUE(kvtest::WriteFile(project, sample_));
    ASSERT_TRUE(kvtest::WriteFile(photo, kvtest::MakePng(40, 40, one(kPink), 96)));
    ASSERT_TRUE(kvtest::WriteFile(folder + "/other.png", kvtest::MakePng(40, 40, one(kBlue), 96)));
    ASSERT_TRUE(kvtest::WriteFile(folder + "/photos.csv", "Name,Photo\r\nAda,photo.png\r\nBo,other.png\r\n"));
    ASSERT_TRUE(kvtest::OpenShellBoard(project, u"KVINSERTMERGEPICTURE", &tree_));
    VIEWSTR* v = tree_.view;
    Answer("dialog 2115: text 0 " + folder + "/photos.csv; set 2 1; ok");
    Command(622);
    ASSERT_EQ(gxScriptPending(), 0u);
    PICTURESTR* p = InsertPhoto();  // a square frame the picture fills
    ASSERT_NE(p, nullptr);
    ShowRecord(1);
    ASSERT_EQ(p->picture->naturalWidth, 40);
    counted_ = {kPink, kGreen, kBlue};

    for (int print = 1; print <= 2; ++print) {
      SCOPED_TRACE("print " + std::to_string(print));
      if (print == 2) {
        if (c.removed) {
          ASSERT_EQ(std::remove(photo.c_str()), 0);
        } else {
          // Written beside and renamed over the old file, as an editor saves.
          const auto bands = [](uint32_t, uint32_t y) { return 0xFF000000u | (y >= 30 && y < 60 ? kPink : kGreen); };
          ASSERT_TRUE(kvtest::WriteFile(photo + ".new", kvtest::MakePng(30, 90, bands, 96)));
          ASSERT_EQ(std::rename((photo + ".new").c_str(), photo.c_str()), 0);
        }
      }
      const std::string name = std::string(c.what) + std::to_string(print);
      const std::string pdf = folder + "/" + name + ".pdf";
      testing::internal::CaptureStderr();
      const int32_t ok = prnExportPdf(v, kvos::ToUtf16(pdf).c_str(), 30, 1);
      const std::string said = testing::internal::GetCapturedStderr();
      EXPECT_EQ(ok, 1) << said;
      const auto pages = CountOnPages(pdf, name);
      ASSERT_EQ(pages.size(), 2u);
      EXPECT_EQ(pages[1][0], 0) << "page 2: record 1's picture";
      EXPECT_GT(pages[1][2], 50) << "page 2: its own picture";
      EXPECT_EQ(pages[0][2], 0) << "page 1: record 2's picture";
      EXPECT_EQ(pages[0][1], 0) << "page 1: the new picture squeezed whole into the frame";
      const bool removed = print == 2 && c.removed;
      if (removed) {
        EXPECT_EQ(pages[0][0], 0) << "page 1: the removed picture";
        EXPECT_NE(said.find("record 1: the picture file \"" + photo + "\" cannot be read (no such file)"),
                  std::string::npos)
            << said;
      } else {
        EXPECT_GT(pages[0][0], 50) << "page 1: its picture";
        EXPECT_EQ(said.find("cannot be read"), std::string::npos) << said;
      }
    }
    // The design shows the first record again, its file as it now is.
    ASSERT_EQ(v->document->previewRecord, 1);
    if (c.removed) {
      EXPECT_EQ(p->picture->displayFlags & 0x200, 0x200) << "the placeholder stands in";
    } else {
      EXPECT_EQ(kvos::ToUtf8(p->picture->fileName), photo);
      EXPECT_EQ(p->picture->naturalWidth, 30);
      EXPECT_EQ(p->picture->naturalHeight, 90);
      EXPECT_EQ(Painted(v, p), kPink);
    }
    kvtest::CloseShellBoard(&tree_);
    tree_ = kvtest::ShellBoard{};
  }
}

}  // namespace
