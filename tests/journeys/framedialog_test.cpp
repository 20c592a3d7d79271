// The text-frame properties dialog as a user runs it on the sample
// project: the shadow command on the second text frame, then its
// properties dialog answered from a script (a wider left text margin, the
// shadow moved right and down with its buttons, Make default answered
// Yes), saved and painted by the renderer. The painted frame shows its
// text moved right by the margin and a grey shadow beside the glyphs; the
// shadow undone by the undo command leaves the frame as shipped.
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

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
};

// The selected object of an "objects" dump ("obj I TYPE x y w h sel",
// the type one word or more).
bool SelectedRect(const std::string& out, Rect* r) {
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("obj ", 0) != 0 || line.size() < 4 || line.compare(line.size() - 4, 4, " sel") != 0) continue;
    std::vector<std::string> words;
    std::istringstream ls(line);
    for (std::string w; ls >> w;) words.push_back(w);
    if (words.size() < 7) continue;
    const size_t n = words.size();
    r->x = std::stoi(words[n - 5]);
    r->y = std::stoi(words[n - 4]);
    r->w = std::stoi(words[n - 3]);
    r->h = std::stoi(words[n - 2]);
    return true;
  }
  return false;
}

// What the painted frame shows: the leftmost column holding a dark pixel
// (the text's left edge) and the pixels of the shadow: black at half
// opacity over the label's background, so half the background's colour.
struct Look {
  int leftmostDark = -1;
  int grey = 0;
  bool ok = false;
};

Look Paint(const std::string& file, const Rect& r) {
  Look look;
  const std::string png = file + ".png";
  // 100 dpi: 12 design units a pixel.
  const std::string command = Bin("kvrender") + " --dpi 100 --page 0 --rect " + std::to_string(r.x) + " " +
                              std::to_string(r.y) + " " + std::to_string(r.w + 240) + " " + std::to_string(r.h + 240) +
                              " '" + file + "' '" + png + "' >/dev/null 2>&1";
  if (kvtest::printer::Run(command) != 0) return look;
  int32_t w = 0, h = 0;
  HDC dc = LoadPngImage(png, &w, &h);
  if (!dc) return look;
  look.ok = true;
  // The background: the most common colour.
  std::map<COLORREF, int> counts;
  for (int32_t x = 0; x < w; ++x)
    for (int32_t y = 0; y < h; ++y) ++counts[gxGetPixel(dc, x, y)];
  COLORREF background = 0;
  int most = 0;
  for (const auto& [colour, n] : counts)
    if (n > most) {
      most = n;
      background = colour;
    }
  auto near = [](int a, int b) { return a >= b - 24 && a <= b + 24; };
  const int br = (background & 0xFF) / 2, bg = ((background >> 8) & 0xFF) / 2, bb = ((background >> 16) & 0xFF) / 2;
  for (int32_t x = 0; x < w; ++x)
    for (int32_t y = 0; y < h; ++y) {
      const COLORREF c = gxGetPixel(dc, x, y);
      const int r8 = c & 0xFF, g8 = (c >> 8) & 0xFF, b8 = (c >> 16) & 0xFF;
      if (r8 < 60 && g8 < 60 && b8 < 60 && look.leftmostDark < 0) look.leftmostDark = x;
      if (near(r8, br) && near(g8, bg) && near(b8, bb)) ++look.grey;
    }
  gxDeleteDC(dc);
  return look;
}

std::string Edit(const std::string& dir, const std::string& input, const std::string& script,
                const std::string& dialogScript, const std::string& saved) {
  kvtest::WriteFile(dir + "/edit.txt", script);
  kvtest::WriteFile(dir + "/answers.txt", dialogScript);
  return kvtest::printer::Output("GX_SCRIPT='" + dir + "/answers.txt' " + Bin("kvedit") + " '" + input + "' '" + dir +
                                 "/edit.txt' '" + saved + "' --frame 1");
}

TEST(FrameDialogJourney, MarginsShadowAndMakeDefaultThroughTheScriptedDialog) {
  const std::string dir = kvtest::NewTempDir("framedialog");
  const std::string sample = dir + "/summer.kvd";
  kvtest::WriteFile(sample, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd"));

  // The frame as shipped, selected to find its place.
  const std::string plainRun = Edit(dir, sample, "shadow off\nobjects\n", "", dir + "/plain.kvd");
  Rect frame;
  ASSERT_TRUE(SelectedRect(plainRun, &frame)) << plainRun;

  std::string presses;
  for (int i = 0; i < 12; ++i) presses += " press 107; press 106;";
  const std::string edited = Edit(dir, sample, "shadow on\nframe-dialog\nobjects\n",
                                 "dialog 2014: set 4 600;" + presses + " press 69; ok\nbox 2610 -> 6\n",
                                 dir + "/edited.kvd");
  Rect after;
  ASSERT_TRUE(SelectedRect(edited, &after)) << edited;
  EXPECT_NE(edited.find("saved " + dir + "/edited.kvd"), std::string::npos) << edited;

  const Look before = Paint(dir + "/plain.kvd", frame);
  const Look look = Paint(dir + "/edited.kvd", after);
  ASSERT_TRUE(before.ok && look.ok);
  ASSERT_GE(before.leftmostDark, 0);
  ASSERT_GE(look.leftmostDark, 0);
  // 600 units of margin are 50 pixels at 100 dpi; the frame's own left
  // margin is its text's, so the text moves by about that much.
  EXPECT_GE(look.leftmostDark - before.leftmostDark, 45) << before.leftmostDark << " " << look.leftmostDark;
  EXPECT_LE(look.leftmostDark - before.leftmostDark, 55) << before.leftmostDark << " " << look.leftmostDark;
  // The shadow, 96 units (8 pixels) right and down of the glyphs.
  EXPECT_GT(look.grey, before.grey + 100) << before.grey << " " << look.grey;

  // The saved project opens again with the frame as the dialog left it.
  const std::string reopened = Edit(dir, dir + "/edited.kvd", "objects\n", "", dir + "/again.kvd");
  EXPECT_NE(reopened.find("saved " + dir + "/again.kvd"), std::string::npos) << reopened;
}

// The text colour chosen through the text fill's linked second colour
// (the sample's text fill keeps its own colours): the glyphs paint in the
// chosen colour, also once the saved project is reopened and saved again.
// Colour 2 of the sample is cyan.
int CyanPixels(const std::string& file, const Rect& r) {
  const std::string png = file + ".png";
  const std::string command = Bin("kvrender") + " --dpi 100 --page 0 --rect " + std::to_string(r.x) + " " +
                              std::to_string(r.y) + " " + std::to_string(r.w) + " " + std::to_string(r.h) + " '" +
                              file + "' '" + png + "' >/dev/null 2>&1";
  if (kvtest::printer::Run(command) != 0) return -1;
  int32_t w = 0, h = 0;
  HDC dc = LoadPngImage(png, &w, &h);
  if (!dc) return -1;
  int cyan = 0;
  for (int32_t x = 0; x < w; ++x)
    for (int32_t y = 0; y < h; ++y) {
      const COLORREF c = gxGetPixel(dc, x, y);
      if ((c & 0xFF) < 60 && ((c >> 8) & 0xFF) > 200 && ((c >> 16) & 0xFF) > 200) ++cyan;
    }
  gxDeleteDC(dc);
  return cyan;
}

TEST(FrameDialogJourney, TheTextColourChosenThroughTheTextFillPaints) {
  const std::string dir = kvtest::NewTempDir("framecolour");
  const std::string sample = dir + "/summer.kvd";
  kvtest::WriteFile(sample, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd"));
  const Rect frame{7000, 8500, 4800, 1200};
  const struct {
    const char* what;
    const char* shades;
  } cases[] = {
      {"the second colour linked", "dialog 2031: set 6 1; set 1 2; ok\n"},
      {"the first colour linked", "dialog 2031: set 5 1; set 0 2; ok\n"},
  };
  for (const auto& c : cases) {
    const std::string edited = Edit(dir, sample, "frame-dialog\n", std::string("dialog 2014: press 101; ok\n") + c.shades,
                                   dir + "/coloured.kvd");
    ASSERT_NE(edited.find("saved " + dir + "/coloured.kvd"), std::string::npos) << c.what << edited;
    const std::string again = Edit(dir, dir + "/coloured.kvd", "objects\n", "", dir + "/again.kvd");
    ASSERT_NE(again.find("saved " + dir + "/again.kvd"), std::string::npos) << c.what << again;
    EXPECT_EQ(CyanPixels(sample, frame), 0) << c.what;
    // The frame's text, several words of it, in the chosen colour.
    EXPECT_GT(CyanPixels(dir + "/coloured.kvd", frame), 200) << c.what;
    EXPECT_GT(CyanPixels(dir + "/again.kvd", frame), 200) << c.what;
  }
}

// The shadow command changes the frame, and undo takes the change back:
// the frame paints as shipped.
TEST(FrameDialogJourney, TheShadowCommandUndoes) {
  const std::string dir = kvtest::NewTempDir("shadowundo");
  const std::string sample = dir + "/summer.kvd";
  kvtest::WriteFile(sample, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd"));
  std::string presses;
  for (int i = 0; i < 12; ++i) presses += " press 107;";
  // The dialog moves the shadow first (off, so nothing shows), then the
  // shadow command turns it on and undo turns it off again.
  const std::string run = Edit(dir, sample, "frame-dialog\nshadow on\nobjects\n",
                              "dialog 2014:" + presses + " ok\n", dir + "/on.kvd");
  Rect frame;
  ASSERT_TRUE(SelectedRect(run, &frame)) << run;
  const std::string undone = Edit(dir, sample, "frame-dialog\nshadow on\nundo\nobjects\n",
                                 "dialog 2014:" + presses + " ok\n", dir + "/undone.kvd");
  const Look on = Paint(dir + "/on.kvd", frame);
  const Look off = Paint(dir + "/undone.kvd", frame);
  const Look shipped = Paint(sample, frame);
  ASSERT_TRUE(on.ok && off.ok && shipped.ok);
  EXPECT_GT(on.grey, shipped.grey + 50) << shipped.grey << " " << on.grey;
  EXPECT_EQ(off.grey, shipped.grey);
  EXPECT_EQ(off.leftmostDark, shipped.leftmostDark);
}

}  // namespace
