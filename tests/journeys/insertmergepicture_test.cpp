// A picture bound to a merge field through Insert Picture: the sample's disc
// gets a merge file of its own attached (two records, each naming a picture
// file of one colour), Insert Picture's file dialog switches to the field
// list and the "Photo" field is chosen. Each record shown in the designer
// paints its own picture; printed, each record's page shows its own colour
// and not the other's; saved, reopened and printed again, the same.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "canvas/paint.h"
#include "doc/objtypes.h"
#include "gxwin/gdi.h"
#include "gxwin/picture.h"
#include "kvpictures.h"
#include "samplejourney.h"
#include "windows/tests/shellboard.h"

namespace {

const std::string kBin = std::string(KV_BIN_DIR);

// Two colours the sample's artwork does not use, 0xRRGGBB.
constexpr uint32_t kColours[2] = {0xC81185, 0x11C885};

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
  // each page drawn by pdftoppm, the pixels of each record's colour.
  std::vector<std::vector<int32_t>> PrintEachRecord(const std::string& project, const std::string& name) {
    const std::string pdf = dir_ + "/" + name + ".pdf", control = dir_ + "/" + name + ".xml";
    EXPECT_TRUE(kvtest::WriteFile(control, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Korvaline-Control><Filename>" +
                                               project + "</Filename><Print><ToFile>" + pdf +
                                               "</ToFile><HidePrintingDialog/></Print></Korvaline-Control>\n"));
    const std::string err = dir_ + "/" + name + ".err";
    const int status =
        std::system(("timeout 300 '" + kBin + "/kvl' '-@:" + control + "' >/dev/null 2>'" + err + "'").c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << kvtest::ReadFile(err);
    const std::string pages = dir_ + "/" + name;
    EXPECT_EQ(std::system(("pdftoppm -r 30 '" + pdf + "' '" + pages + "' 2>/dev/null").c_str()), 0);
    std::vector<std::vector<int32_t>> counts;
    for (int i = 1; i <= 9; ++i) {
      for (const char* form : {"%s-%d.ppm", "%s-%02d.ppm"}) {
        char file[512];
        std::snprintf(file, sizeof file, form, pages.c_str(), i);
        if (std::filesystem::exists(file)) counts.push_back({CountInPpm(file, kColours[0]), CountInPpm(file, kColours[1])});
      }
    }
    return counts;
  }
  // Each record's page shows its own picture and not the other's.
  void ExpectEachPageItsOwn(const std::vector<std::vector<int32_t>>& pages) {
    ASSERT_EQ(pages.size(), 2u);
    for (size_t page = 0; page < 2; ++page)
      for (size_t c = 0; c < 2; ++c) {
        if (c == page) EXPECT_GT(pages[page][c], 50) << "page " << page + 1 << ": its record's picture";
        else EXPECT_EQ(pages[page][c], 0) << "page " << page + 1 << ": the other record's picture";
      }
  }
  kvtest::ShellBoard tree_;
};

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
  ASSERT_TRUE(kvtest::WriteFile(csv, "Name,Photo\r\nAda," + names[0] + "\r\nBo," + names[1] + "\r\n"));

  ASSERT_TRUE(kvtest::OpenShellBoard(project, u"KVINSERTMERGEPICTURE", &tree_));
  VIEWSTR* v = tree_.view;
  // Attach Merge File, its first line holding the names.
  Answer("dialog 2115: text 0 " + csv + "; set 2 1; ok");
  Command(622);
  ASSERT_EQ(gxScriptPending(), 0u);
  ASSERT_EQ(v->document->fieldCount, 2);
  // Insert Picture: the file dialog's merge switch, then the second field.
  Answer("dialog 2117: press 19; ok");
  Answer("dialog 2090: set 0 1; ok");
  Command(202);
  ASSERT_EQ(gxScriptPending(), 0u);
  ASSERT_NE(v->currentObject, nullptr);
  ASSERT_EQ(v->currentObject->type, 3);
  auto* p = static_cast<PICTURESTR*>(v->currentObject);
  ASSERT_NE(p->mergeName, nullptr);
  EXPECT_EQ(kvos::ToUtf8(p->mergeName), "{Photo}");
  EXPECT_EQ(p->flags & 0x3000, 0u) << "the file changes with the record: nothing is kept";
  EXPECT_EQ(p->picture->flags & GXPIC_TEMPORARY, 0);


  // Each record shown: its own file, painted in its colour.
  for (int record = 1; record <= 2; ++record) {
    SCOPED_TRACE("record " + std::to_string(record));
    Answer("dialog 2169: set 0 1; set 1 " + std::to_string(record) + "; ok");
    Command(504);
    ASSERT_EQ(gxScriptPending(), 0u);
    ASSERT_EQ(v->document->previewRecord, record);
    EXPECT_EQ(kvos::ToUtf8(p->picture->fileName), dir_ + "/" + names[record - 1]);
    EXPECT_EQ(Painted(v, p), kColours[record - 1]);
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
  EXPECT_EQ(kvos::ToUtf8(again->document->mergeSourceName), csv);
  const std::string resaved = dir_ + "/photos2.kvd";
  ASSERT_EQ(Save(again, resaved), 1);
  ExpectEachPageItsOwn(PrintEachRecord(resaved, "second"));
}

}  // namespace
