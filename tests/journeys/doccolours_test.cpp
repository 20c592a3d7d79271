// The document's colours as a user edits them on the sample project: a
// rectangle drawn with its tool gets a new colour that the Shades dialog's
// first colour list adds through the colour editor; then the Colours
// command (221) changes that colour once more; the project is saved. The
// saved file holds the colour's entry as the store lays it out (30 UTF-16
// units of name, the u16 flag word, the u32 value), the reopened project
// has its value in its table (named by the value: stored names are not
// read), and the renderer paints the rectangle in it. A cancelled editor
// changes no byte.
#include <gtest/gtest.h>

#include <string>

#include "canvas/objselect.h"
#include "doc/document.h"
#include "doc/objtypes.h"
#include "doc/view.h"
#include "gxwin/colortab.h"
#include "gxwin/gdi.h"
#include "gxwin/gxtest.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "pngread.h"
#include "printer_tools.h"
#include "windows/docio.h"
#include "windows/docstore.h"
#include "windows/tests/shellboard.h"

namespace {

LPARAM Point(POINT p) { return MAKELPARAM(static_cast<uint16_t>(p.x), static_cast<uint16_t>(p.y)); }

// A colour entry as the store writes it, built from its layout.
std::string Entry(const std::u16string& name, uint16_t flags, uint32_t rgb) {
  std::string s;
  for (size_t i = 0; i < 30; ++i) {
    const char16_t c = i < name.size() ? name[i] : 0;
    s.push_back(static_cast<char>(c & 0xFF));
    s.push_back(static_cast<char>(c >> 8));
  }
  for (int k = 0; k < 2; ++k) s.push_back(static_cast<char>((flags >> (8 * k)) & 0xFF));
  for (int k = 0; k < 4; ++k) s.push_back(static_cast<char>((rgb >> (8 * k)) & 0xFF));
  return s;
}

class DocColoursJourney : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = kvtest::NewTempDir("doccolours");
    file_ = dir_ + "/summer.kvd";
    ASSERT_TRUE(kvtest::WriteFile(file_, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/samples/summer.kvd")));
    Open();
    gxScriptClear();
  }
  void TearDown() override {
    EXPECT_EQ(gxScriptUnscripted(), 0);
    gxScriptClear();
    Close();
  }
  void Open() {
    ASSERT_TRUE(kvtest::OpenShellBoard(file_, u"KVDOCCOLOURSJOURNEY", &tree_));
    opened_ = true;
  }
  void Close() {
    if (opened_) kvtest::CloseShellBoard(&tree_);
    opened_ = false;
  }
  DOCUMENTSTR* Doc() { return tree_.view->document; }
  std::string Save() {
    EXPECT_EQ(docSaveFile(nullptr, Doc(), tree_.set, kvos::ToUtf16(file_).c_str(), 0, nullptr, 0), 1);
    return kvtest::ReadFile(file_);
  }
  void Command(uint32_t id) { SendMessage(tree_.window, WM_COMMAND, id, 0); }
  void Answer(const std::string& line) { ASSERT_TRUE(gxScriptAdd(line.c_str())) << line; }
  OBJECTSTR* DrawRectangle() {
    const POINT a = tree_.Device(tree_.At(20, 70)), b = tree_.Device(tree_.At(40, 85));
    Command(553);
    SendMessage(tree_.window, WM_LBUTTONDOWN, 1, Point(a));
    for (int32_t step = 1; step <= 4; ++step)
      SendMessage(tree_.window, WM_MOUSEMOVE, 1, Point(POINT{a.x + (b.x - a.x) * step / 4, a.y + (b.y - a.y) * step / 4}));
    SendMessage(tree_.window, WM_LBUTTONUP, 0, Point(b));
    Command(497);
    OBJECTSTR* o = Doc()->pages[tree_.page].firstObject;
    viewSelectObject(tree_.view, nullptr, 0);
    viewSelectObject(tree_.view, o, 0);
    return o;
  }

  std::string dir_, file_;
  kvtest::ShellBoard tree_{};
  bool opened_ = false;
};

TEST_F(DocColoursJourney, AColourAddedInADialogAndChangedByTheColoursCommandIsSavedAndPainted) {
  OBJECTSTR* r = DrawRectangle();
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->type, OBJ_RECTANGLE);
  const int32_t added = Doc()->colours.count;
  ASSERT_GT(added, 0);
  ASSERT_LT(added, 250);
  const std::u16string name = u"Colour " + kvos::ToUtf16(std::to_string(added + 1));

  // The Shades dialog's first list leads to the editor, which adds a
  // colour; the list then offers it and the rectangle is filled with it.
  Answer("dialog 2031: edit 0; pick 0 " + std::to_string(added) + "; ok");
  Answer("dialog 60110: press 105; set 1 16; set 2 32; set 3 200; ok");
  Command(523);
  EXPECT_EQ(gxScriptPending(), 0u);
  ASSERT_EQ(Doc()->colours.count, added + 1);
  EXPECT_EQ(Doc()->colours.entries[added].rgb, 0xC82010u);
  EXPECT_EQ(static_cast<SHAPEOBJSTR*>(r)->fill.color1, added);
  const RECT at{r->x, r->y, r->x + r->width, r->y + r->height};
  const int32_t page = tree_.page;
  const std::string first = Save();

  // A cancelled editor changes nothing.
  Answer("dialog 60110: set 0 " + std::to_string(added) + "; set 2 99; cancel");
  Command(221);
  EXPECT_EQ(Save(), first);

  // The Colours command changes the new colour's green.
  Answer("dialog 60110: set 0 " + std::to_string(added) + "; set 2 180; ok");
  Command(221);
  EXPECT_EQ(gxScriptPending(), 0u);
  const std::string second = Save();
  EXPECT_NE(first.find(Entry(name, 0, 0xC82010)), std::string::npos);
  EXPECT_EQ(second.find(Entry(name, 0, 0xC82010)), std::string::npos);
  EXPECT_NE(second.find(Entry(name, 0, 0xC8B410)), std::string::npos);
  EXPECT_EQ(first.size(), second.size());

  // Reopened, the table has it; painted, the rectangle shows it.
  Close();
  Open();
  ASSERT_GT(Doc()->colours.count, added);
  EXPECT_EQ(Doc()->colours.entries[added].rgb, 0xC8B410u);
  // A read colour is named by its value (the stored name is not read).
  char16_t named[30] = {};
  gxGetColorName(named, 30, 0xC8B410);
  EXPECT_EQ(std::u16string(Doc()->colours.entries[added].name), std::u16string(named));
  Close();
  const std::string png = dir_ + "/r.png";
  const int32_t w = at.right - at.left, h = at.bottom - at.top;
  ASSERT_EQ(kvtest::printer::Run(std::string(KV_BIN_DIR) + "/kvrender --dpi 100 --page " + std::to_string(page) +
                                 " --rect " + std::to_string(at.left) + " " + std::to_string(at.top) + " " +
                                 std::to_string(w) + " " + std::to_string(h) + " '" + file_ + "' '" + png +
                                 "' >/dev/null 2>&1"),
            0);
  int32_t pw = 0, ph = 0;
  HDC dc = LoadPngImage(png, &pw, &ph);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(gxGetPixel(dc, pw / 2, ph / 2), 0xC8B410u);
  gxDeleteDC(dc);
}

}  // namespace
