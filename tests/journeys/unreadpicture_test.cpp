// Journey: a linked picture whose file cannot be read when the project is
// drawn (removed after it was chosen, damaged, a folder put at its name).
// A user places the same picture file twice with the picture tool through
// kvedit and saves; the file is then spoiled, and the project is drawn
// through every door that draws it: kvrender on screen, in the print pass
// and into a PDF file, and the designer printing from a control file to a
// PDF file and exporting a design as a picture. Each leaves the picture out
// and goes on (exit status 0), and standard error names the file and why,
// once however many objects show it and however many labels repeat it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "gxwin/gdi.h"
#include "kvpictures.h"
#include "kvtest.h"
#include "pngread.h"

namespace {

std::string Bin(const std::string& name) { return std::string(KV_BIN_DIR) + "/" + name; }

int Status(const std::string& command) {
  const int st = std::system(command.c_str());
  return st != -1 && WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

// The picture's colour, found nowhere else in the sample's designs.
constexpr uint32_t kMagenta = 0xFF00FF;

// The pixels of exactly the picture's colour in a PNG file (-1 when it does
// not read).
int32_t Magenta(const std::string& png) {
  int32_t w = 0, h = 0;
  HDC dc = LoadPngImage(png, &w, &h);
  if (!dc) return -1;
  int32_t n = 0;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      if ((gxGetPixel(dc, x, y) & 0xFFFFFF) == kMagenta) ++n;
  gxDeleteDC(dc);
  return n;
}

class UnreadPictureJourney : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = kvtest::NewTempDir("unreadpicture");
    picture_ = dir_ + "/magenta.png";
    good_ = kvtest::MakePng(16, 16, [](uint32_t, uint32_t) { return 0xFFFF00FFu; });
    ASSERT_TRUE(kvtest::WriteFile(picture_, good_));
    ASSERT_TRUE(kvtest::WriteFile(dir_ + "/summer.kvd",
                                  kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/samples/summer.kvd")));
    // Two pictures of the one file, each placed with the picture tool and
    // its file named in the Open Picture dialog.
    ASSERT_TRUE(kvtest::WriteFile(dir_ + "/place.txt",
                                  "view-command 546\nview-drag 8400 11400 9600 12000\n"
                                  "view-command 546\nview-drag 9700 11400 10900 12000\n"));
    const std::string answer = "dialog 2117: text 0 " + picture_ + "; ok\n";
    ASSERT_TRUE(kvtest::WriteFile(dir_ + "/answers.txt", answer + answer));
    ASSERT_EQ(Status("cd '" + dir_ + "' && GX_SCRIPT=answers.txt timeout 300 '" + Bin("kvedit") +
                     "' summer.kvd place.txt pictures.kvd --frame 21 >place.out 2>&1"),
              0)
        << kvtest::ReadFile(dir_ + "/place.out");
    const std::string placed = kvtest::ReadFile(dir_ + "/place.out");
    ASSERT_NE(placed.find("object 1 picture"), std::string::npos) << placed;
    // The print to a PDF file and the export of the pictures' design (the
    // first layout's block 0, design 1).
    const std::string project = dir_ + "/pictures.kvd";
    ASSERT_TRUE(kvtest::WriteFile(dir_ + "/print.xml",
                                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Korvaline-Control><Filename>" +
                                      project + "</Filename><Print><ToFile>" + dir_ +
                                      "/print.pdf</ToFile><HidePrintingDialog/></Print></Korvaline-Control>\n"));
    ASSERT_TRUE(kvtest::WriteFile(
        dir_ + "/export.xml",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Korvaline-Control><Filename>" + project +
            "</Filename><Print><Select><Stock>0</Stock><Block>0</Block><Design>1</Design></Select><PreviewBmp>"
            "<Type>png</Type><DPI>50</DPI><Filename>" +
            dir_ + "/export.png</Filename></PreviewBmp></Print></Korvaline-Control>\n"));
  }

  struct Drawn {
    int status = -1;
    std::string said;   // standard error
    int32_t magenta = -1;  // the picture's pixels in what was drawn
  };

  // Draws the project through one door; `out` is the file it writes (a
  // PDF file is drawn into a PNG file by pdftoppm to be looked at).
  Drawn Draw(const std::string& command, const std::string& out) {
    std::remove((dir_ + "/" + out).c_str());
    Drawn d;
    d.status = Status("cd '" + dir_ + "' && timeout 300 " + command + " >door.out 2>door.err");
    d.said = kvtest::ReadFile(dir_ + "/door.err");
    std::string png = dir_ + "/" + out;
    if (out.size() > 4 && out.substr(out.size() - 4) == ".pdf") {
      std::remove((dir_ + "/page-1.png").c_str());
      EXPECT_EQ(Status("pdftoppm -r 50 -f 1 -l 1 -png '" + png + "' '" + dir_ + "/page' 2>/dev/null"), 0) << out;
      png = dir_ + "/page-1.png";
    }
    d.magenta = Magenta(png);
    return d;
  }

  std::string dir_, picture_, good_;
};

TEST_F(UnreadPictureJourney, EveryDoorLeavesThePictureOutAndSaysWhyOnce) {
  const struct {
    const char* name;
    std::string command, out;
  } doors[] = {
      {"kvrender on screen", "'" + Bin("kvrender") + "' --dpi 50 pictures.kvd screen.png", "screen.png"},
      {"kvrender's print pass", "'" + Bin("kvrender") + "' --print --dpi 50 pictures.kvd print.png", "print.png"},
      {"kvrender into a PDF file", "'" + Bin("kvrender") + "' --print pictures.kvd render.pdf", "render.pdf"},
      {"the designer printing to a PDF file", "'" + Bin("kvl") + "' '-@:print.xml'", "print.pdf"},
      {"the designer exporting the design", "'" + Bin("kvl") + "' '-@:export.xml'", "export.png"},
  };
  const struct {
    const char* name;
    const char* why;  // empty: the picture reads
  } states[] = {
      {"readable", ""},
      {"removed", "no such file"},
      {"damaged", "not a picture it can read"},
      {"a folder in its place", "not a regular file"},
  };
  for (const auto& s : states) {
    std::filesystem::remove_all(picture_);
    const std::string state = s.name;
    if (state == "readable") ASSERT_TRUE(kvtest::WriteFile(picture_, good_));
    if (state == "damaged") ASSERT_TRUE(kvtest::WriteFile(picture_, good_.substr(0, good_.size() / 2)));
    if (state == "a folder in its place") ASSERT_TRUE(std::filesystem::create_directory(picture_));
    for (const auto& door : doors) {
      SCOPED_TRACE(std::string(door.name) + ", the picture " + s.name);
      const Drawn d = Draw(door.command, door.out);
      EXPECT_EQ(d.status, 0) << d.said;
      const std::string note =
          "the picture file \"" + picture_ + "\" cannot be read (" + s.why + "): its picture is left out\n";
      if (!s.why[0]) {
        EXPECT_GT(d.magenta, 20) << "the picture shows";
        EXPECT_EQ(d.said.find("cannot be read"), std::string::npos) << d.said;
        continue;
      }
      EXPECT_EQ(d.magenta, 0) << "the picture is left out";
      const size_t at = d.said.find(note);
      ASSERT_NE(at, std::string::npos) << d.said;
      EXPECT_EQ(d.said.find(note, at + 1), std::string::npos) << "said twice\n" << d.said;
      // The program names itself, as in its other messages.
      const std::string program = door.command.find("kvrender") != std::string::npos ? "kvrender: " : "kvl: ";
      EXPECT_EQ(d.said.rfind(program, at), at - program.size()) << d.said;
    }
  }
}

}  // namespace
