// A paragraph style as a user makes one on the sample project: the
// Paragraph dialog opened from the design view's menu on the first frame's
// paragraph, Define Styles, a style "Quote" (left indent 450, centred)
// added, renamed "Cite" and confirmed for the paragraph; the project saved
// and reopened. Then the style deleted, with and without undo. The stored
// style table is checked against entries built here from the record's
// layout: 66 bytes each, name in 24 UTF-16 units, base, next, value word,
// flags, format index, then the paragraph and character difference masks.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "gxwin/gdi.h"
#include "kvtest.h"
#include "pngread.h"
#include "printer_tools.h"

namespace {

std::string Bin(const std::string& name) { return std::string(KV_BIN_DIR) + "/" + name; }

// kvedit on "summer.kvd" of folder `from` (opened by that name), saved as
// `saved`.
std::string Edit(const std::string& dir, const std::string& from, const std::string& script,
                 const std::string& answers, const std::string& saved) {
  kvtest::WriteFile(dir + "/edit.txt", script);
  kvtest::WriteFile(dir + "/answers.txt", answers);
  return kvtest::printer::Output("cd '" + from + "' && GX_SCRIPT='" + dir + "/answers.txt' " + Bin("kvedit") +
                                 " summer.kvd '" + dir + "/edit.txt' '" + saved + "' --frame 1");
}

std::string Dump(const std::string& file) { return kvtest::printer::Output(Bin("kvddump") + " '" + file + "'"); }

// The stored paragraph style table: the body slot of type 5 gives the
// entry count and the file offset of the array.
std::string StyleTable(const std::string& file) {
  std::istringstream lines(Dump(file));
  for (std::string line; std::getline(lines, line);) {
    if (line.find("type  5 paragraph styles") == std::string::npos) continue;
    std::istringstream in(line.substr(line.find("length")));
    std::string word;
    size_t count = 0, offset = 0;
    in >> word >> count >> word >> offset;
    const std::string bytes = kvtest::ReadFile(file);
    if (offset + count * 66 > bytes.size()) return {};
    return bytes.substr(offset, count * 66);
  }
  return {};
}

// The index of the first paragraph format listed with `what` in its line.
int32_t FormatIndex(const std::string& file, const std::string& what) {
  std::istringstream lines(Dump(file));
  bool inFormats = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("paragraph formats", 0) == 0) inFormats = true;
    else if (!line.empty() && line[0] != ' ') inFormats = false;
    if (inFormats && line.find(what) != std::string::npos) return std::stoi(line);
  }
  return -1;
}

void Put16(std::string* s, uint32_t v) {
  s->push_back(static_cast<char>(v & 0xFF));
  s->push_back(static_cast<char>((v >> 8) & 0xFF));
}
void Put32(std::string* s, uint32_t v) {
  Put16(s, v & 0xFFFF);
  Put16(s, v >> 16);
}
std::string Entry(const std::u16string& name, uint16_t base, uint16_t next, uint16_t value, uint16_t flags,
                  uint16_t format, uint32_t paraMask, uint32_t charMask) {
  std::string s;
  for (size_t i = 0; i < 24; ++i) Put16(&s, i < name.size() ? name[i] : 0);
  for (uint16_t w : {base, next, value, flags, format}) Put16(&s, w);
  Put32(&s, paraMask);
  Put32(&s, charMask);
  return s;
}

std::string Hex(const std::string& s) {
  std::string out;
  char b[4];
  for (unsigned char c : s) {
    std::snprintf(b, sizeof b, "%02X ", c);
    out += b;
  }
  return out;
}

// The leftmost column holding a dark pixel in the upper half of a render,
// -1 when there is none.
int32_t LeftmostDark(const std::string& png) {
  int32_t w = 0, h = 0;
  HDC dc = LoadPngImage(png, &w, &h);
  if (!dc) return -2;
  int32_t left = -1;
  for (int32_t x = 0; x < w && left < 0; ++x)
    for (int32_t y = 0; y < h; ++y) {
      const COLORREF c = gxGetPixel(dc, x, y);
      if ((c & 0xFF) < 96 && ((c >> 8) & 0xFF) < 96 && ((c >> 16) & 0xFF) < 96) {
        left = x;
        break;
      }
    }
  gxDeleteDC(dc);
  return left;
}

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
};

// The object being edited, from an "objects" dump ("current N", then
// its line "obj N TYPE x y w h").
bool CurrentRect(const std::string& out, Rect* r) {
  const size_t at = out.find(" current ");
  if (at == std::string::npos) return false;
  const std::string prefix = "obj " + std::to_string(std::stoi(out.substr(at + 9))) + " ";
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(prefix, 0) != 0) continue;
    std::vector<std::string> words;
    std::istringstream ls(line);
    for (std::string w; ls >> w;) words.push_back(w);
    if (words.size() < 6) return false;
    const size_t n = words.size();
    *r = Rect{std::stoi(words[n - 4]), std::stoi(words[n - 3]), std::stoi(words[n - 2]), std::stoi(words[n - 1])};
    return true;
  }
  return false;
}

// The frame's rectangle of page 0 painted at 100 dpi.
std::string Render(const std::string& file, const Rect& r) {
  const std::string png = file + ".png";
  const std::string command = Bin("kvrender") + " --dpi 100 --page 0 --rect " + std::to_string(r.x) + " " +
                              std::to_string(r.y) + " " + std::to_string(r.w) + " " + std::to_string(r.h) + " '" +
                              file + "' '" + png + "' >/dev/null 2>&1";
  if (kvtest::printer::Run(command) != 0) return {};
  return png;
}

// Normal as the sample ships it: based on itself, followed by itself,
// value word 3, format 0.
const std::string kNormal = Entry(u"Normal", 0, 0, 3, 0, 0, 0, 0);

TEST(ParaStyleJourney, AStyleMadeRenamedAppliedSavedReopenedAndDeletedWithUndo) {
  const std::string dir = kvtest::NewTempDir("parastyle");
  kvtest::WriteFile(dir + "/summer.kvd", kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd"));
  ASSERT_EQ(StyleTable(dir + "/summer.kvd"), kNormal) << Hex(StyleTable(dir + "/summer.kvd"));

  // Made, renamed and applied in one opening of the dialog.
  const std::string styledDir = kvtest::NewTempDir("parastyle-styled");
  const std::string styled = styledDir + "/summer.kvd";
  const std::string made = Edit(dir, dir, "view-command 514\n",
                                "dialog 2021: press 45; text 6 Quote; set 0 450; set 7 3; press 43; press 46; ok\n"
                                "dialog 2052: text 0 Cite; ok\n",
                                styled);
  ASSERT_NE(made.find("saved " + styled), std::string::npos) << made;
  // The style's format: centred (alignment 2), left indent 450, style 1.
  const int32_t format = FormatIndex(styled, "flags 0x0002 values 450 0 0 0 0 100 style 1 ");
  ASSERT_GT(format, 0) << Dump(styled);
  // It differs from Normal in the left indent (0x1), the style (0x40) and
  // the alignment group (0x2000); it follows itself.
  const std::string cite = Entry(u"Cite", 0, 1, 0, 3, static_cast<uint16_t>(format), 0x2041, 0);
  EXPECT_EQ(Hex(StyleTable(styled)), Hex(kNormal + cite));

  // Reopened and saved: the same table; the paragraph still carries it.
  const std::string againDir = kvtest::NewTempDir("parastyle-again");
  const std::string again = againDir + "/summer.kvd";
  const std::string reopened = Edit(dir, styledDir, "objects\n", "", again);
  ASSERT_NE(reopened.find("saved " + again), std::string::npos) << reopened;
  Rect frame;
  ASSERT_TRUE(CurrentRect(reopened, &frame)) << reopened;
  EXPECT_EQ(Hex(StyleTable(again)), Hex(kNormal + cite));

  // The paragraph moved right of where the sample has it.
  const std::string shipped = Render(dir + "/summer.kvd", frame), moved = Render(again, frame);
  ASSERT_FALSE(shipped.empty());
  ASSERT_FALSE(moved.empty());
  EXPECT_GT(LeftmostDark(moved), LeftmostDark(shipped) + 10);

  // Deleted, deleted and undone, and left alone, each from the reopened
  // project opened by the same name.
  const std::string remove = "dialog 2021: press 45; text 6 Cite; press 44; cancel\nbox 0 -> 1\n";
  const struct {
    const char* what;
    const char* script;
    std::string answers;
  } runs[] = {{"unchanged", "dump\n", ""},
              {"deleted", "view-command 514\n", remove},
              {"undone", "view-command 514\nundo\n", remove}};
  std::map<std::string, std::string> saved;
  for (const auto& r : runs) {
    const std::string out = dir + "/" + r.what + ".kvd";
    const std::string run = Edit(dir, againDir, r.script, r.answers, out);
    ASSERT_NE(run.find("saved " + out), std::string::npos) << r.what << run;
    saved[r.what] = out;
  }
  // Deleted: the entry stays, marked deleted, with Normal's format, Normal
  // as its base and no masks; no paragraph format names it any more.
  const std::string deleted = Entry(u"Cite", 0, 1, 0, 3 | 0x2000, 0, 0, 0);
  EXPECT_EQ(Hex(StyleTable(saved["deleted"])), Hex(kNormal + deleted));
  EXPECT_EQ(FormatIndex(saved["deleted"], " style 1 "), -1) << Dump(saved["deleted"]);
  // Undone: the project as it was.
  EXPECT_EQ(Hex(StyleTable(saved["undone"])), Hex(kNormal + cite));
  EXPECT_TRUE(kvtest::ReadFile(saved["undone"]) == kvtest::ReadFile(saved["unchanged"]));
}

}  // namespace
