// Where printed labels land on the paper, in millimetres, against the
// stock's own table (kvl/stocks/data/products/*.tsv, read here as a user
// reads a maker's sheet): a project whose every label is filled black is
// printed through the designer's control file to the PDF file printer and
// through the render tool's print pass, and poppler's pdftoppm draws the
// page, in which each label's ink is measured: its centre (the centroid of
// the ink, exact for a symmetric shape) and, through its centre, its width
// and height (the ink's coverage summed along the row and the column). The
// smallest thing checked is a printed position: 0.05 mm.
//
// The printer calibration (settings section "Calibrate") moves and scales
// what a printer prints: a scale correction of 20 parts per 2,000 spreads
// the labels by 1 % of their distance from the page's top-left corner,
// whether the print names its printer or is a print to a file, which the
// PDF file printer writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "gxwin/gxres.h"
#include "gxwin/gxwin.h"
#include "kvtest.h"
#include "windows/tests/sampleproject.h"
#include "windows/winerror.h"

extern const GXRESTABLE gxres_kvl;

namespace {

namespace fs = std::filesystem;

constexpr int kDpi = 600;
constexpr double kTolerance = 0.05;  // mm

std::string Quote(const std::string& s) { return "'" + s + "'"; }

// One label as the maker's table gives it: its top-left corner and size,
// and whether it is a disc.
struct Label {
  double x, y, w, h;
  bool disc;
  double waste;
};

// The labels of a part number, every row of the tables that names it (a
// sheet of two kinds of label has a row per kind), from the tables'
// columns: shape, width, height, waste and the layout groups
// "nx ny x0 y0 dx dy". The paper's width and height come back in `paper`.
std::vector<Label> TableLabels(const std::string& part, double paper[2]) {
  std::vector<Label> out;
  for (const auto& e : fs::directory_iterator(std::string(KV_SOURCE_DIR) + "/kvl/stocks/data/products")) {
    if (e.path().extension() != ".tsv") continue;
    std::ifstream in(e.path());
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
      std::vector<std::string> f;
      std::stringstream ss(line);
      for (std::string cell; std::getline(ss, cell, '\t');) f.push_back(cell);
      if (f.size() < 15 || f[1] != part) continue;
      paper[0] = std::stod(f[4]);
      paper[1] = std::stod(f[5]);
      const double w = std::stod(f[8]), h = std::stod(f[9]);
      const double waste = f[13].empty() ? 0 : std::stod(f[13]);
      std::stringstream groups(f[14]);
      for (std::string g; std::getline(groups, g, ';');) {
        std::stringstream gs(g);
        int nx = 0, ny = 0;
        double x0 = 0, y0 = 0, dx = 0, dy = 0;
        gs >> nx >> ny >> x0 >> y0 >> dx >> dy;
        for (int r = 0; r < ny; ++r)
          for (int c = 0; c < nx; ++c) out.push_back(Label{x0 + c * dx, y0 + r * dy, w, h, f[7] == "disc", waste});
      }
    }
  }
  return out;
}

// The ink of a window of a page (millimetres from the page's top-left
// corner) as pdftoppm draws it in grey: its centroid, and its coverage
// summed along the row and the column through the centroid.
struct Ink {
  double cx = 0, cy = 0, width = 0, height = 0, total = 0;
};

Ink Measure(const std::string& pdf, int page, double left, double top, double right, double bottom,
            const std::string& dir) {
  const auto px = [](double mm) { return static_cast<int>(std::lround(mm * kDpi / 25.4)); };
  const int x0 = std::max(0, px(left)), y0 = std::max(0, px(top));
  const int w = px(right) - x0, h = px(bottom) - y0;
  const std::string out = dir + "/window";
  const std::string command = "pdftoppm -gray -r " + std::to_string(kDpi) + " -f " + std::to_string(page) + " -l " +
                              std::to_string(page) + " -x " + std::to_string(x0) + " -y " + std::to_string(y0) +
                              " -W " + std::to_string(w) + " -H " + std::to_string(h) + " -singlefile " + Quote(pdf) +
                              " " + Quote(out);
  Ink ink;
  if (std::system(command.c_str()) != 0) return ink;
  const std::string b = kvtest::ReadFile(out + ".pgm");
  int width = 0, height = 0, maxval = 0, used = 0;
  if (std::sscanf(b.c_str(), "P5 %d %d %d%n", &width, &height, &maxval, &used) != 3 || maxval != 255) return ink;
  const size_t at = static_cast<size_t>(used) + 1;
  if (b.size() < at + static_cast<size_t>(width) * height) return ink;
  const auto dark = [&](int x, int y) {
    return (255 - static_cast<unsigned char>(b[at + static_cast<size_t>(y) * width + x])) / 255.0;
  };
  double sx = 0, sy = 0, s = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const double d = dark(x, y);
      s += d;
      sx += d * (x + 0.5);
      sy += d * (y + 0.5);
    }
  if (s <= 0) return ink;
  const int row = static_cast<int>(sy / s), column = static_cast<int>(sx / s);
  for (int x = 0; x < width; ++x) ink.width += dark(x, row);
  for (int y = 0; y < height; ++y) ink.height += dark(column, y);
  const double mm = 25.4 / kDpi;
  ink.cx = (sx / s + x0) * mm;
  ink.cy = (sy / s + y0) * mm;
  ink.width *= mm;
  ink.height *= mm;
  ink.total = s;
  return ink;
}

// A project on the stock `ref` (one layout), each label of every block a
// design of its own whose front is filled black: what prints is the shape
// of each label grown by its bleed, nothing else.
// With `editable` the first label's front also holds an empty text frame,
// which prints nothing but lets kvedit open the project.
bool MakeBlackLabels(const std::u16string& ref, const std::string& path, bool editable = false) {
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  winInstallStoreUi();
  VIEWSTR* view = winLoadDocument(nullptr);
  if (!view || !view->document) return false;
  DOCUMENTSTR* d = view->document;
  LAYOUTSETSTR* set = winSetupLayoutSet(nullptr, nullptr, d, view, ref.c_str(), -1, 0, 0, nullptr, nullptr, nullptr,
                                        0, 0, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, nullptr, 0, 1);
  bool ok = set != nullptr;
  int32_t designs = 0;
  for (int32_t b = 0; ok && b < stkBlockCount(set, 0); ++b) {
    BLOCKSTR* block = mfBlock(set, 0, b);
    const int32_t labels = std::max(1, stkBlockLabelCount(set, b, 0));
    ok = block && mfSetDefaultRows(d, block, labels) != 0;
    for (int32_t r = 0; ok && r < labels; ++r) {
      LABELDESIGNSTR& row = block->rows[r];
      row.sides[0].flags = MFSIDE_FILL;
      const uint8_t fill[6] = {0, 1, 100, 0, sampleproject::NearestColour(d, 0), 0};
      std::memcpy(row.sides[0].colourFill, fill, 6);
      mfApplyColourScheme(set, &row, mfBlockDesign(set, 0, b), b, 0, 0, row.sides[0].flags);
    }
    if (ok) designs = std::max(designs, block->designCount);
  }
  ok = ok && (d->pageCount >= 2 * designs || mfAddPages(d, 2 * designs - d->pageCount));
  ok = ok && (!editable || sampleproject::AddDesignFrame(d, 0, 0, 0, 0, u"", 120, 120, 1200, 600, 0));
  ok = ok && docSaveFile(nullptr, d, set, kvos::ToUtf16(path).c_str(), 0, nullptr, 0) == 1;
  winFreeLoadedDocument(view);
  return ok;
}

// Fills the front of every design a saved project has black, in place;
// the number of designs is left as the project has it.
bool BlackenDesigns(const std::string& path) {
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  winInstallStoreUi();
  VIEWSTR* view = winLoadDocument(kvos::ToUtf16(path).c_str());
  if (!view || !view->document || !view->document->layoutSet) return false;
  DOCUMENTSTR* d = view->document;
  LAYOUTSETSTR* set = d->layoutSet;
  bool ok = true;
  for (int32_t b = 0; ok && b < stkBlockCount(set, 0); ++b) {
    BLOCKSTR* block = mfBlock(set, 0, b);
    ok = block && block->rows && block->designCount > 0;
    for (int32_t r = 0; ok && r < block->designCount; ++r) {
      LABELDESIGNSTR& row = block->rows[r];
      row.sides[0].flags = MFSIDE_FILL;
      const uint8_t fill[6] = {0, 1, 100, 0, sampleproject::NearestColour(d, 0), 0};
      std::memcpy(row.sides[0].colourFill, fill, 6);
      mfApplyColourScheme(set, &row, mfBlockDesign(set, 0, b), b, 0, 0, row.sides[0].flags);
    }
  }
  ok = ok && docSaveFile(nullptr, d, set, kvos::ToUtf16(path).c_str(), 0, nullptr, 0) == 1;
  winFreeLoadedDocument(view);
  return ok;
}

// The designer's print of a control file: 0 when it printed.
int PrintThroughControlFile(const std::string& dir, const std::string& project, const std::string& pdf,
                            const std::string& printer) {
  const std::string control = dir + "/control.xml";
  kvtest::WriteFile(control, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Korvaline-Control><Filename>" + project +
                                 "</Filename><Print>" +
                                 (printer.empty() ? std::string() : "<ToPrinter>" + printer + "</ToPrinter>") +
                                 "<ToFile>" + pdf + "</ToFile><HidePrintingDialog/></Print></Korvaline-Control>\n");
  return std::system((Quote(std::string(KV_BIN_DIR) + "/kvl") + " -@:" + Quote(control) + " >" +
                      Quote(dir + "/kvl.out") + " 2>" + Quote(dir + "/kvl.err"))
                         .c_str());
}

// The settings file the designer reads as it starts, with these lines in
// its "Calibrate" section (none: no calibration).
void WriteCalibration(const std::string& lines) {
  const std::string folder = std::string(std::getenv("XDG_CONFIG_HOME")) + "/korvaline";
  fs::create_directories(folder);
  kvtest::WriteFile(folder + "/BCPlumerix.cfg", lines.empty() ? std::string() : "[Calibrate]\n" + lines);
}

class PrintPlacesJourney : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = kvtest::NewTempDir("printplaces");
    WriteCalibration("");
  }
  void TearDown() override { WriteCalibration(""); }
  // Checks every label of `part` on page 1 of `pdf` against the table,
  // each expected corner passed through `place` first.
  template <typename Place>
  void ExpectLabels(const std::string& part, const std::string& pdf, Place place) {
    double paper[2] = {0, 0};
    const std::vector<Label> labels = TableLabels(part, paper);
    ASSERT_FALSE(labels.empty()) << part;
    SCOPED_TRACE(pdf);
    for (size_t i = 0; i < labels.size(); ++i) {
      const Label& l = labels[i];
      SCOPED_TRACE(part + " label " + std::to_string(i));
      double x = l.x, y = l.y;
      place(&x, &y);
      // The window: the label with its bleed and 2 mm more on every side,
      // less than half of any gap between the labels of these stocks.
      const double margin = l.waste + 2;
      const Ink ink = Measure(pdf, 1, x - margin, y - margin, x + l.w + margin, y + l.h + margin, dir_);
      ASSERT_GT(ink.total, 0) << "the label prints";
      EXPECT_NEAR(ink.cx, x + l.w / 2, kTolerance);
      EXPECT_NEAR(ink.cy, y + l.h / 2, kTolerance);
      if (!l.disc) {
        // A rectangle prints its size, its bleed on either side.
        EXPECT_NEAR(ink.width, l.w + 2 * l.waste, kTolerance);
        EXPECT_NEAR(ink.height, l.h + 2 * l.waste, kTolerance);
      }
    }
  }
  std::string dir_;
};

TEST_F(PrintPlacesJourney, EveryPrintedLabelLiesWhereItsStockTableSays) {
  // Shipped stocks: discs two up on A4 and on letter paper, a maker's disc
  // sheet with a bleed, six small discs, a jewel case's insert and tray
  // card, a DVD cover on a landscape sheet.
  for (const std::string part : {"KV-FF2-A4", "KV-FF2-LTR", "L6043", "KV-MINI6-A4", "KV-JC-A4", "KV-DVD-A4"}) {
    SCOPED_TRACE(part);
    const std::u16string ref = sampleproject::ShippedRef(part);
    ASSERT_FALSE(ref.empty()) << "the stock is shipped";
    const std::string project = dir_ + "/" + part + ".kvd";
    ASSERT_TRUE(MakeBlackLabels(ref, project));
    const std::string printed = dir_ + "/" + part + ".pdf";
    ASSERT_EQ(PrintThroughControlFile(dir_, project, printed, ""), 0) << kvtest::ReadFile(dir_ + "/kvl.err");
    ExpectLabels(part, printed, [](double*, double*) {});
    const std::string rendered = dir_ + "/" + part + "-render.pdf";
    ASSERT_EQ(std::system((Quote(std::string(KV_BIN_DIR) + "/kvrender") + " --print --layout 0 " + Quote(project) +
                           " " + Quote(rendered) + " 2>" + Quote(dir_ + "/render.err"))
                              .c_str()),
              0)
        << kvtest::ReadFile(dir_ + "/render.err");
    ExpectLabels(part, rendered, [](double*, double*) {});
  }
}

TEST_F(PrintPlacesJourney, ATrayCardTypedInPageSetupPrintsItsTypedSize) {
  // A jewel case's insert and tray card, the card given a size of its own
  // in Page Setup (kvedit picks the command, the editor is answered from
  // the dialog script): 119.99 x 60.01 mm, the nearest design units 5669 x
  // 2835, from (30, 150) mm, 1417 and 7087 units. The editor saves the
  // stock as a user template, then OK embeds it in the project. The
  // project kvedit saved and a project made on the template are printed by
  // the designer, exported to PDF from its Print dialog and printed by the
  // render tool: the card prints the size and place typed, the insert stays
  // where its table puts it.
  // The maker's sheet, and the shipped sheet whose blocks carry the
  // designs made for their kind of label (the card's for 151 x 118 mm).
  const std::string stocks[] = {"KV-JC-A4", "Jewel case insert and tray card (A4)"};
  for (size_t k = 0; k < std::size(stocks); ++k) {
    const std::string& stock = stocks[k];
    SCOPED_TRACE(stock);
    const std::string templateName = "Tray card " + std::to_string(k + 1);
    const std::string project = dir_ + "/jewel.kvd";
    const std::u16string shipped = sampleproject::ShippedRef(stock);
    ASSERT_FALSE(shipped.empty()) << "the stock is shipped";
    ASSERT_TRUE(MakeBlackLabels(shipped, project, true));
    kvtest::WriteFile(dir_ + "/edit.txt", "view-command 132\n");
    kvtest::WriteFile(dir_ + "/answers.txt",
                      "dialog 1058: text 0 " + templateName + "; pick 1 1; set 3 1; set 4 1; set 5 5669; set 6 2835; "
                      "set 8 1417; set 9 7087; set 10 5669; set 11 2835; set 13 0; set 14 0; press 18; ok\n"
                      "box * -> 1\n");
    ASSERT_EQ(std::system(("cd " + Quote(dir_) + " && GX_TRACE=1 GX_SCRIPT=answers.txt " +
                           Quote(std::string(KV_BIN_DIR) + "/kvedit") + " jewel.kvd edit.txt jewel-edited.kvd" +
                           " >edit.out 2>&1")
                              .c_str()),
              0)
        << kvtest::ReadFile(dir_ + "/edit.out");
    const std::string said = kvtest::ReadFile(dir_ + "/edit.out");
    ASSERT_NE(said.find("dialog 1058 -> OK (scripted)"), std::string::npos) << said;
    const std::string saved =
        std::string(std::getenv("HOME")) + "/Documents/My Korvaline Projects/" + templateName + ".kvt";
    ASSERT_TRUE(fs::exists(saved)) << said;
    GXCHAR ref[STK_REF_CHARS] = {};
    ASSERT_TRUE(stkFormatPathRef(ref, STK_REF_CHARS, kvos::ToUtf16(saved).c_str()));
    ASSERT_TRUE(MakeBlackLabels(ref, dir_ + "/on-template.kvd"));

    const double unit = 25.4 / 1200;
    const double card[4] = {1417 * unit, 7087 * unit, 5669 * unit, 2835 * unit};
    for (const std::string name : {"jewel-edited", "on-template"}) {
      SCOPED_TRACE(name);
      const std::string file = dir_ + "/" + name + ".kvd";
      const std::string printed = dir_ + "/" + name + ".pdf", rendered = dir_ + "/" + name + "-render.pdf";
      const std::string exported = dir_ + "/" + name + "-export.pdf";
      ASSERT_EQ(PrintThroughControlFile(dir_, file, printed, ""), 0) << kvtest::ReadFile(dir_ + "/kvl.err");
      // The Print dialog's Export to PDF, which draws each design itself.
      kvtest::WriteFile(dir_ + "/control.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Korvaline-Control>"
                                               "<Filename>" + file + "</Filename><Print/></Korvaline-Control>\n");
      kvtest::WriteFile(dir_ + "/export.txt", "dialog 2002: press 52; ok\ndialog 1234: text 0 " + exported + "; ok\n");
      ASSERT_EQ(std::system(("GX_SCRIPT=" + Quote(dir_ + "/export.txt") + " " +
                             Quote(std::string(KV_BIN_DIR) + "/kvl") + " -@:" + Quote(dir_ + "/control.xml") +
                             " >/dev/null 2>" + Quote(dir_ + "/kvl.err"))
                                .c_str()),
                0)
          << kvtest::ReadFile(dir_ + "/kvl.err");
      ASSERT_EQ(std::system((Quote(std::string(KV_BIN_DIR) + "/kvrender") + " --print --layout 0 " + Quote(file) +
                             " " + Quote(rendered) + " 2>" + Quote(dir_ + "/render.err"))
                                .c_str()),
                0)
          << kvtest::ReadFile(dir_ + "/render.err");
      for (const std::string& pdf : {printed, rendered, exported}) {
        SCOPED_TRACE(pdf);
        const Ink ink = Measure(pdf, 1, card[0] - 5, card[1] - 5, card[0] + card[2] + 5, card[1] + card[3] + 5, dir_);
        ASSERT_GT(ink.total, 0) << "the card prints";
        EXPECT_NEAR(ink.cx, card[0] + card[2] / 2, kTolerance);
        EXPECT_NEAR(ink.cy, card[1] + card[3] / 2, kTolerance);
        EXPECT_NEAR(ink.width, card[2], kTolerance);
        EXPECT_NEAR(ink.height, card[3], kTolerance);
        const Ink insert = Measure(pdf, 1, 43, 13, 167, 137, dir_);
        EXPECT_NEAR(insert.cx, 105, kTolerance);
        EXPECT_NEAR(insert.cy, 75, kTolerance);
        EXPECT_NEAR(insert.width, 120, kTolerance);
        EXPECT_NEAR(insert.height, 120, kTolerance);
      }
    }
  }
}

TEST_F(PrintPlacesJourney, AProjectOnTheWizardsStockPrintsALabelForEachDesignAndCopy) {
  // A letter sheet described in the stock wizard (the frame's command 330,
  // its pages answered from the dialog script) with a start of a project on
  // it: labels 3 x 2 inches, two across and three down from (0.75, 1.25)
  // inches spanning 7 by 7.5 inches, and one more at (3.25, 8.75) inches.
  // kvedit runs the wizard on a project it opened, then saves the new
  // project as made (one design) and again with six designs added (Add
  // Designs). Each design is filled black, and each label's middle is
  // looked at in what the designer prints: a print prints one label for
  // each design and copy, from the sheet's first label on, the quantity
  // being the one confirmed in the Print dialog that a control file or -q:
  // shows, not the copies it opened with.
  const std::string bin = std::string(KV_BIN_DIR);
  fs::copy_file(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd", dir_ + "/summer.kvd");
  const std::string one = dir_ + "/pantry-one.kvd", seven = dir_ + "/pantry.kvd";
  kvtest::WriteFile(dir_ + "/edit.txt", "view-command 330\nview-command 443\nview-command 167\nview-command 443\n");
  kvtest::WriteFile(dir_ + "/answers.txt",
                    "dialog 1111: ok\n"
                    "dialog 1113: set 0 10200; set 1 13200; set 2 1; set 3 1; ok\n"
                    "dialog 1115: set 1 3600; set 2 2400; set 3 0; set 4 0; set 5 0; text 6 Shelf; ok\n"
                    "dialog 1116: set 1 2; set 2 3; set 3 900; set 4 1500; set 5 8400; set 6 9000; set 7 0; "
                    "press 262; set 1 1; set 2 1; set 3 3900; set 4 10500; set 5 0; set 6 0; set 7 0; ok\n"
                    "dialog 1119: text 0 Pantry shelves; ok\n"
                    "dialog 1120: set 0 1; ok\n"
                    "dialog 1305: text 0 " + one + "; ok\n"
                    "dialog 1065: set 1 6; ok\n"
                    "dialog 1305: text 0 " + seven + "; ok\n");
  ASSERT_EQ(std::system(("cd " + Quote(dir_) + " && GX_TRACE=1 GX_SCRIPT=answers.txt " + Quote(bin + "/kvedit") +
                         " summer.kvd edit.txt >edit.out 2>&1")
                            .c_str()),
            0)
      << kvtest::ReadFile(dir_ + "/edit.out");
  ASSERT_TRUE(BlackenDesigns(one));
  ASSERT_TRUE(BlackenDesigns(seven));

  // The labels in the order the sheet counts them, in design units.
  const int32_t labels[7][2] = {{900, 1500}, {5700, 1500}, {900, 4800}, {5700, 4800},
                                {900, 8100}, {5700, 8100}, {3900, 10500}};
  // Which labels of a page of `pdf` carry ink: the middle half of each
  // label, all but covered, prints; untouched, it does not.
  const auto printed = [&](const std::string& pdf, int page) {
    std::string out;
    const double unit = 25.4 / 1200, w = 3600 * unit, h = 2400 * unit;
    for (const auto& l : labels) {
      const double x = l[0] * unit + w / 4, y = l[1] * unit + h / 4;
      const Ink ink = Measure(pdf, page, x, y, x + w / 2, y + h / 2, dir_);
      const double cover = ink.total / ((w / 2) * (h / 2) * (kDpi / 25.4) * (kDpi / 25.4));
      out += cover > 0.9 ? '#' : cover < 0.01 ? '.' : '?';
    }
    return out;
  };
  // The designer printing `project` with the Print dialog answered by
  // `answers` (empty: nobody answers it, its defaults print), through a
  // control file that writes `pdf` or, without one, through -q: to the PDF
  // file printer, which writes beside the project.
  const auto print = [&](const std::string& project, const std::string& answers, const std::string& pdf) {
    kvtest::WriteFile(dir_ + "/print.txt", answers);
    std::string items;
    if (pdf.empty()) {
      items = Quote("-q:" + project + ":Korvaline PDF File");
    } else {
      kvtest::WriteFile(dir_ + "/control.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Korvaline-Control>"
                                               "<Filename>" + project + "</Filename><Print><ToFile>" + pdf +
                                               "</ToFile></Print></Korvaline-Control>\n");
      items = "-@:" + Quote(dir_ + "/control.xml");
    }
    return std::system(("GX_TRACE=1 GX_SCRIPT=" + Quote(dir_ + "/print.txt") + " " + Quote(bin + "/kvl") + " " + items +
                        " >/dev/null 2>" + Quote(dir_ + "/kvl.err"))
                           .c_str());
  };
  struct Case {
    const char* what;
    std::string project, answers, pdf, labels;
  } cases[] = {
      {"seven designs, the Print dialog's defaults, -q:", seven, "", "", "#######"},
      {"seven designs, the Print dialog's defaults, a control file", seven, "dialog 2002: ok\n",
       dir_ + "/defaults.pdf", "#######"},
      {"seven designs, printed from the preview", seven, "dialog 2002: press 3; ok\ndialog 1064: press 1; ok\n",
       dir_ + "/preview.pdf", "#######"},
      {"designs 2 to 4", seven, "dialog 2002: press 42; set 8 2; set 9 4; ok\n", dir_ + "/range.pdf", "###...."},
      {"seven designs, two copies", seven, "dialog 2002: set 0 2; ok\n", dir_ + "/copies.pdf", "#######/#######"},
      {"one design, one label", one, "dialog 2002: ok\n", dir_ + "/one.pdf", "#......"},
      {"one design, four labels", one, "dialog 2002: set 0 4; ok\n", dir_ + "/four.pdf", "####..."},
      {"one design, three labels, -q:", one, "dialog 2002: set 0 3; ok\n", "", "###...."},
      {"one design, a sheet", one, "dialog 2002: press 15; set 0 1; ok\n", dir_ + "/sheet.pdf", "#######"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each print starts from settings of its own: a design range confirmed
    // is where the next print starts.
    WriteCalibration("");
    const std::string pdf = c.pdf.empty() ? c.project.substr(0, c.project.size() - 4) + ".pdf" : c.pdf;
    ASSERT_EQ(print(c.project, c.answers, c.pdf), 0) << kvtest::ReadFile(dir_ + "/kvl.err");
    // The labels of each page, the pages parted by "/".
    std::string seen;
    for (int page = 1; page <= 1 + static_cast<int>(std::count(c.labels.begin(), c.labels.end(), '/')); ++page)
      seen += (page > 1 ? "/" : "") + printed(pdf, page);
    EXPECT_EQ(seen, c.labels) << kvtest::ReadFile(dir_ + "/kvl.err");
  }
}

TEST_F(PrintPlacesJourney, ASheetOfTwoKindsOfLabelPrintsBothForEachCopyTypedInThePrintDialog) {
  // A jewel case's insert and tray card, one design each: the Print
  // dialog a control file shows, answered with two copies, prints two
  // pages, each with both labels; its defaults print one page.
  const std::string project = dir_ + "/jewel.kvd";
  ASSERT_TRUE(MakeBlackLabels(sampleproject::ShippedRef("KV-JC-A4"), project));
  const std::string control = dir_ + "/control.xml";
  struct Case {
    std::string answers;
    int pages;
  } cases[] = {{"dialog 2002: ok\n", 1}, {"dialog 2002: set 0 2; ok\n", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answers);
    const std::string pdf = dir_ + "/jewel" + std::to_string(c.pages) + ".pdf";
    kvtest::WriteFile(control, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Korvaline-Control><Filename>" +
                                   project + "</Filename><Print><ToFile>" + pdf + "</ToFile></Print>"
                                   "</Korvaline-Control>\n");
    kvtest::WriteFile(dir_ + "/answers.txt", c.answers);
    ASSERT_EQ(std::system(("GX_SCRIPT=" + Quote(dir_ + "/answers.txt") + " " +
                           Quote(std::string(KV_BIN_DIR) + "/kvl") + " -@:" + Quote(control) + " >/dev/null 2>" +
                           Quote(dir_ + "/kvl.err"))
                              .c_str()),
              0)
        << kvtest::ReadFile(dir_ + "/kvl.err");
    // Page n of the PDF, and the one after the last, by their labels' ink.
    for (int page = 1; page <= c.pages + 1; ++page) {
      SCOPED_TRACE(page);
      const bool printed = page <= c.pages;
      const Ink insert = Measure(pdf, page, 43, 13, 167, 137, dir_);
      const Ink card = Measure(pdf, page, 27.5, 148, 182.5, 270, dir_);
      EXPECT_EQ(insert.total > 0, printed);
      EXPECT_EQ(card.total > 0, printed);
      if (printed) {
        EXPECT_NEAR(insert.width, 120, kTolerance);
        EXPECT_NEAR(card.width, 151, kTolerance);
      }
    }
  }
}

TEST_F(PrintPlacesJourney, ACalibratedPrinterSpreadsTheLabelsByItsScaleCorrection) {
  // The two discs of the sample's sheet, 136 mm apart; the PDF file
  // printer's calibration for A4 (9921 x 14031 units): no offsets, a scale
  // correction of 20 / 2,000 each way. Each label's corner moves to 1.01
  // times its place, less the page's 1 % (2.1 mm across, 2.97 mm down):
  // the discs print 137.36 mm apart.
  const std::string part = "KV-FF2-A4";
  const std::string project = dir_ + "/discs.kvd";
  ASSERT_TRUE(MakeBlackLabels(sampleproject::ShippedRef(part), project));
  WriteCalibration("NumberCalibrations=1\nCData1=\"Korvaline PDF File\",0,0,20,20,255,0,9921,14031,1\n");
  // Named as the printer, and as the printer a print to a file goes to.
  for (const std::string printer : {"Korvaline PDF File", ""}) {
    SCOPED_TRACE(printer.empty() ? "a print to a file" : printer);
    const std::string pdf = dir_ + "/calibrated" + std::to_string(printer.size()) + ".pdf";
    ASSERT_EQ(PrintThroughControlFile(dir_, project, pdf, printer), 0) << kvtest::ReadFile(dir_ + "/kvl.err");
    ExpectLabels(part, pdf, [](double* x, double* y) {
      *x = *x * 1.01 - 9921 * 25.4 / 1200 * 0.01;
      *y = *y * 1.01 - 14031 * 25.4 / 1200 * 0.01;
    });
    const Ink first = Measure(pdf, 1, 40, 15, 170, 145, dir_);
    const Ink second = Measure(pdf, 1, 40, 151, 170, 281, dir_);
    EXPECT_NEAR(second.cy - first.cy, 137.36, kTolerance);
  }
}

}  // namespace
