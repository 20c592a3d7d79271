// The sample project as a newcomer first sees it: printed to a PDF file by
// the designer from a control file (read back with pdftoppm) and rendered
// by the renderer. Where each object lies is taken from the stock table
// (the label's rectangle on its sheet, in 1/1200 inch) and the objects'
// places on the label; the pixels there show the text effect lettered in
// its own fill colour (not as boxes of ink in black), the curved text
// apart from every other text, the ring round the centre hole clear, the
// jewel-case front showing its blended picture and lettering rather than
// one flat colour, the second disc blended from its middle out, the
// table's songs in its cells, and the frame the disc's adaptive design
// generated drawn on each disc.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "canvas/objects.h"
#include "designs/designs.h"
#include "designs/generate.h"
#include "doc/tablegrid.h"
#include "doc/document.h"
#include "doc/objtypes.h"
#include "doc/services.h"
#include "gxwin/gdi.h"
#include "gxwin/gxres.h"
#include "gxwin/gxwin.h"
#include "kvtest.h"
#include "render.h"
#include "stocks/layoutgeom.h"

extern char** environ;
extern const GXRESTABLE gxres_kvl;

namespace {

constexpr int32_t kDpi = 100;

int RunArgs(const std::vector<std::string>& args, const std::string& errors) {
  std::vector<std::string> all = args;
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&fa, 1, (errors + ".out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (spawned != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A binary PPM (P6) as pdftoppm writes it; pixels as 0x00BBGGRR, white
// outside.
struct Ppm {
  int width = 0, height = 0;
  std::string rgb;
  uint32_t At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0xFFFFFF;
    const size_t i = (static_cast<size_t>(y) * width + x) * 3;
    const auto c = [&](size_t k) { return static_cast<uint32_t>(static_cast<uint8_t>(rgb[i + k])); };
    return c(0) | (c(1) << 8) | (c(2) << 16);
  }
};

Ppm ReadPpm(const std::string& path) {
  Ppm im;
  const std::string b = kvtest::ReadFile(path);
  int maxval = 0, used = 0;
  if (std::sscanf(b.c_str(), "P6 %d %d %d%n", &im.width, &im.height, &maxval, &used) != 3 || maxval != 255)
    return Ppm{};
  const size_t at = static_cast<size_t>(used) + 1;
  if (b.size() < at + static_cast<size_t>(im.width) * im.height * 3) return Ppm{};
  im.rgb = b.substr(at, static_cast<size_t>(im.width) * im.height * 3);
  return im;
}

uint32_t Red(uint32_t c) { return c & 0xFF; }
uint32_t Green(uint32_t c) { return (c >> 8) & 0xFF; }
uint32_t Blue(uint32_t c) { return (c >> 16) & 0xFF; }
bool Yellow(uint32_t c) { return Red(c) > 200 && Green(c) > 200 && Blue(c) < 100; }
bool Dark(uint32_t c) { return Red(c) < 0x60 && Green(c) < 0x60 && Blue(c) < 0x60; }
bool Lime(uint32_t c) { return Green(c) > 200 && Red(c) < 60 && Blue(c) < 60; }
bool Paper(uint32_t c) { return Red(c) > 240 && Green(c) > 240 && Blue(c) > 240; }
// The white of the lettering on the blends (no blend is that light).
bool Lettering(uint32_t c) { return Red(c) > 200 && Green(c) > 200 && Blue(c) > 200; }
// The sunset picture: honey, coral and plum, red over green throughout.
bool Sunset(uint32_t c) { return Red(c) >= 100 && Red(c) > Green(c) + 20 && !Lettering(c); }
// The second disc's blend: lagoon blue to night, blue over red.
bool Night(uint32_t c) { return Blue(c) > Red(c) + 40 && !Lettering(c); }
int Distance(uint32_t a, uint32_t b) {
  return std::abs(int(Red(a)) - int(Red(b))) + std::abs(int(Green(a)) - int(Green(b))) +
         std::abs(int(Blue(a)) - int(Blue(b)));
}

using Pixels = std::function<uint32_t(int, int)>;

// The pixels of a sheet rectangle (1/1200 inch) at kDpi.
struct Area {
  int l, t, r, b;
  explicit Area(const RECT& u)
      : l(int(int64_t{u.left} * kDpi / 1200)), t(int(int64_t{u.top} * kDpi / 1200)),
        r(int(int64_t{u.right} * kDpi / 1200)), b(int(int64_t{u.bottom} * kDpi / 1200)) {}
  int Count(const Pixels& at, bool (*kind)(uint32_t)) const {
    int n = 0;
    for (int y = t; y < b; ++y)
      for (int x = l; x < r; ++x) n += kind(at(x, y));
    return n;
  }
  int Size() const { return (r - l) * (b - t); }
};

class SamplePixelsJourney : public ::testing::Test {
 protected:
  void SetUp() override {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    dir_ = kvtest::NewTempDir("samplepixels");
    sample_ = std::filesystem::canonical(std::string(KV_SOURCE_DIR) + "/samples/summer.kvd").string();
    std::string error;
    loaded_ = kvrender::LoadDocument(sample_, false, &error);
    ASSERT_NE(loaded_, nullptr) << error;
    d_ = kvrender::Document(loaded_);
    ASSERT_NE(d_->layoutSet, nullptr);
  }
  void TearDown() override {
    if (loaded_) kvrender::FreeDocument(loaded_);
  }

  // A label of block 0 of a layout on its sheet (the first, or the one
  // showing design `design`), from the stock table.
  RECT Label(int32_t layout, int32_t design = 0) const {
    RECT r{};
    int32_t angle = 0;
    EXPECT_TRUE(stkLabelRect(d_->layoutSet, 0, design, 1, 0, &r, &angle, layout));
    EXPECT_EQ(angle, 0);
    return r;
  }

  // The objects of a design of block 0 of a layout (front side); every
  // kind with type 0.
  std::vector<OBJECTSTR*> Objects(int32_t layout, uint8_t type, int32_t design = 0) const {
    std::vector<OBJECTSTR*> out;
    const int32_t page = stkDesignPageIndex(d_->layoutSet, 0, design, 5, layout);
    if (page < 0 || page >= d_->pageCount) return out;
    for (OBJECTSTR* o = d_->pages[page].firstObject; o; o = o->next)
      if ((type == 0 || o->type == type) && o->layout == layout && o->block == 0 && o->design == design)
        out.push_back(o);
    return out;
  }

  // Renders the sheet of a layout as printed with the objects given taken
  // off their page (and put back as they were afterwards).
  HDC RenderWithout(int32_t layout, const std::vector<OBJECTSTR*>& gone) {
    struct Place {
      OBJECTSTR* object;
      OBJECTSTR* previous;
      int32_t page;
    };
    std::vector<Place> places;
    for (OBJECTSTR* o : gone) {
      places.push_back({o, o->previous, o->page});
      EXPECT_EQ(objUnlinkFromPage(d_, o), 1);
    }
    HDC dc = Render(layout, true);
    for (auto it = places.rbegin(); it != places.rend(); ++it)
      EXPECT_EQ(objLinkToPage(d_, it->object, it->previous, it->page, 0), 1);
    return dc;
  }

  // An object's box on the sheet: its place on the label's design page
  // moved to the label.
  static RECT OnSheet(const RECT& label, const OBJECTSTR* o) {
    const int32_t x = label.left + o->x - STK_DESIGN_ORIGIN, y = label.top + o->y - STK_DESIGN_ORIGIN;
    return RECT{x, y, x + o->width, y + o->height};
  }

  HDC Render(int32_t layout, bool print) {
    kvrender::Options o;
    o.dpi = kDpi;
    o.print = print;
    o.layout = layout;
    std::string error;
    HDC dc = kvrender::Render(loaded_, o, &error);
    EXPECT_NE(dc, nullptr) << error;
    return dc;
  }

  // The sample printed from a control file, its first sheet read back.
  Ppm Print() {
    const std::string pdf = dir_ + "/summer.pdf", control = dir_ + "/control.xml";
    EXPECT_TRUE(kvtest::WriteFile(control, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Korvaline-Control><Filename>" +
                                               sample_ + "</Filename><Print><ToFile>" + pdf +
                                               "</ToFile><HidePrintingDialog/></Print></Korvaline-Control>\n"));
    EXPECT_EQ(RunArgs({std::string(KV_BIN_DIR) + "/kvl", "-@:" + control}, dir_ + "/kvl.err"), 0)
        << kvtest::ReadFile(dir_ + "/kvl.err");
    const std::string stem = dir_ + "/sheet";
    EXPECT_EQ(RunArgs({"pdftoppm", "-r", std::to_string(kDpi), "-f", "1", "-l", "1", pdf, stem}, dir_ + "/ppm.err"), 0);
    return ReadPpm(stem + "-1.ppm");
  }

  std::string dir_, sample_;
  kvrender::Loaded* loaded_ = nullptr;
  DOCUMENTSTR* d_ = nullptr;
};

// The disc's text effect, printed and rendered: its box shows the yellow
// of its fill, and the black of its outline stays a thin edge. Six black
// boxes (the test face's cells, or any fill painted in the text colour)
// show no yellow at all.
TEST_F(SamplePixelsJourney, TheTextEffectIsLetteredInItsFillColourInPrintAndRender) {
  const RECT label = Label(0);
  const auto effects = Objects(0, OBJ_TEXTEFFECT);
  ASSERT_EQ(effects.size(), 1u);
  const Area box(OnSheet(label, effects[0]));
  const Ppm printed = Print();
  ASSERT_GT(printed.width, 0);
  HDC rendered = Render(0, true);
  ASSERT_NE(rendered, nullptr);
  const std::pair<const char*, Pixels> sources[] = {
      {"printed", [&](int x, int y) { return printed.At(x, y); }},
      {"rendered", [&](int x, int y) { return gxGetPixel(rendered, x, y); }},
  };
  for (const auto& [what, at] : sources) {
    SCOPED_TRACE(what);
    const int yellow = box.Count(at, Yellow), dark = box.Count(at, Dark);
    EXPECT_GT(yellow, box.Size() / 20) << "the effect's letters lack their fill colour";
    EXPECT_LT(dark, yellow) << "the effect is mostly black";
  }
  gxDeleteDC(rendered);
}

// No other text shares a pixel with the curved text (the sheet drawn with
// and without it is the same over every other text's ink), and the ring
// round the centre hole shows nothing but the disc's background: rendered,
// the same pixels as the disc drawn without any object; printed, within
// the difference of two rasterisers.
TEST_F(SamplePixelsJourney, TheCurvedTextKeepsOffOtherTextAndTheHoleIsClear) {
  const RECT label = Label(0);
  const auto rings = Objects(0, OBJ_CIRCTEXT);
  ASSERT_EQ(rings.size(), 1u);
  std::vector<OBJECTSTR*> texts;
  for (uint8_t type : {OBJ_TEXTFRAME, OBJ_TEXTEFFECT, OBJ_TABLE})
    for (OBJECTSTR* o : Objects(0, type)) texts.push_back(o);
  ASSERT_GE(texts.size(), 4u);
  HDC with = Render(0, true);
  HDC without = RenderWithout(0, rings);
  std::vector<OBJECTSTR*> noText = texts;
  noText.push_back(rings[0]);
  HDC bare = RenderWithout(0, noText);
  HDC background = RenderWithout(0, Objects(0, 0));
  ASSERT_TRUE(with && without && bare && background);
  int ringInk = 0;
  const Area disc(label);
  for (int y = disc.t; y < disc.b; ++y)
    for (int x = disc.l; x < disc.r; ++x) ringInk += gxGetPixel(with, x, y) != gxGetPixel(without, x, y);
  EXPECT_GT(ringInk, 500) << "the curved text draws nothing";
  // Each other text's ink: what it adds inside its box to the sheet drawn
  // without the curved text (an empty frame has none).
  int inked = 0;
  for (OBJECTSTR* o : texts) {
    const RECT t = OnSheet(label, o);
    const Area a(t);
    Area ink = a;
    ink.l = ink.t = INT32_MAX;
    ink.r = ink.b = INT32_MIN;
    for (int y = a.t; y < a.b; ++y)
      for (int x = a.l; x < a.r; ++x)
        if (gxGetPixel(without, x, y) != gxGetPixel(bare, x, y)) {
          ink.l = std::min(ink.l, x), ink.t = std::min(ink.t, y);
          ink.r = std::max(ink.r, x + 1), ink.b = std::max(ink.b, y + 1);
        }
    if (ink.l > ink.r) continue;
    ++inked;
    int shared = 0;
    for (int y = ink.t; y < ink.b; ++y)
      for (int x = ink.l; x < ink.r; ++x) shared += gxGetPixel(with, x, y) != gxGetPixel(without, x, y);
    EXPECT_EQ(shared, 0) << "the curved text covers the text at " << t.left << ", " << t.top;
  }
  // The title, the edition the adaptive design generated, the text effect
  // and the table.
  EXPECT_GE(inked, 4);

  // The ring from half a millimetre to three millimetres outside the hole.
  int32_t hole = 0, bleed = 0;
  stkBlockCentreHole(d_->layoutSet, 0, 0, &hole, &bleed);
  ASSERT_GT(hole, 0);
  const double cx = (label.left + label.right) / 2.0 * kDpi / 1200, cy = (label.top + label.bottom) / 2.0 * kDpi / 1200;
  const double inner = (hole / 2.0 + 24) * kDpi / 1200, outer = (hole / 2.0 + 142) * kDpi / 1200;
  const Ppm printed = Print();
  ASSERT_GT(printed.width, 0);
  int printedOther = 0, renderedOther = 0, ring = 0;
  for (int y = int(cy - outer); y <= int(cy + outer); ++y)
    for (int x = int(cx - outer); x <= int(cx + outer); ++x) {
      const double r2 = (x + 0.5 - cx) * (x + 0.5 - cx) + (y + 0.5 - cy) * (y + 0.5 - cy);
      if (r2 < inner * inner || r2 > outer * outer) continue;
      ++ring;
      const uint32_t ground = gxGetPixel(background, x, y);
      printedOther += Distance(printed.At(x, y), ground) > 48;
      renderedOther += gxGetPixel(with, x, y) != ground;
    }
  EXPECT_GT(ring, 100);
  EXPECT_EQ(printedOther, 0) << "printed: something lies on the ring round the hole";
  EXPECT_EQ(renderedOther, 0) << "rendered: something lies on the ring round the hole";
  for (HDC dc : {with, without, bare, background}) gxDeleteDC(dc);
}

// The jewel-case front as the renderer shows it: the picture covers it
// (no band of the side's fill colour, no paper), blended from honey at the
// top to plum at the bottom, and its text effect is lettered on it.
TEST_F(SamplePixelsJourney, TheJewelCaseFrontShowsItsPictureAndLettering) {
  const RECT label = Label(1);
  HDC rendered = Render(1, false);
  ASSERT_NE(rendered, nullptr);
  const Pixels at = [&](int x, int y) { return gxGetPixel(rendered, x, y); };
  const Area front(label);
  ASSERT_GT(front.Size(), 10000);
  EXPECT_GT(front.Count(at, Sunset), front.Size() * 3 / 5) << "the picture does not cover the front";
  EXPECT_EQ(front.Count(at, Lime), 0) << "the side's fill shows beside the picture";
  EXPECT_EQ(front.Count(at, Paper), 0) << "paper shows on the front";
  const int mid = (front.l + front.r) / 2;
  const uint32_t top = at(mid, front.t + 2), bottom = at(mid, front.b - 3);
  EXPECT_GT(Green(top), 150u) << "no honey at the top";
  EXPECT_GT(Blue(bottom), Green(bottom) + 40) << "no plum at the bottom";
  const auto effects = Objects(1, OBJ_TEXTEFFECT);
  ASSERT_EQ(effects.size(), 1u);
  const Area box(OnSheet(label, effects[0]));
  EXPECT_GT(box.Count(at, Yellow), box.Size() / 20);
  gxDeleteDC(rendered);
}

// The printed disc sheet's second disc: blended from lagoon blue at its
// middle to night at its rim (two points on one radius differ; a flat fill
// would not), lettered in white where its title frame lies.
TEST_F(SamplePixelsJourney, TheSecondDiscIsBlendedAndLettered) {
  const RECT label = Label(0, 1);
  const Ppm printed = Print();
  ASSERT_GT(printed.width, 0);
  const Pixels at = [&](int x, int y) { return printed.At(x, y); };
  const Area disc(label);
  const int cx = (disc.l + disc.r) / 2, cy = (disc.t + disc.b) / 2, radius = (disc.r - disc.l) / 2;
  const uint32_t inner = at(cx - radius * 3 / 10, cy), rim = at(cx - radius * 9 / 10, cy);
  EXPECT_TRUE(Night(inner) && Night(rim)) << std::hex << inner << " " << rim;
  EXPECT_GT(Distance(inner, rim), 60) << "the second disc is one flat colour";
  EXPECT_GT(disc.Count(at, Night), disc.Size() / 2);
  int lettered = 0;
  for (OBJECTSTR* o : Objects(0, OBJ_TEXTFRAME, 1))
    if (!(o->designFlags & 1) && Area(OnSheet(label, o)).Count(at, Lettering) > 20) ++lettered;
  // Its title, the merge field's line and the line below it.
  EXPECT_EQ(lettered, 3);
}

// The first disc's table, printed: every cell the document gives it shows
// the white lettering of its song inside the cell's box.
TEST_F(SamplePixelsJourney, TheTableShowsItsSongsInItsCells) {
  const RECT label = Label(0);
  const auto tables = Objects(0, OBJ_TABLE);
  ASSERT_EQ(tables.size(), 1u);
  const TABLEGRIDSTR* grid = static_cast<TABLEOBJSTR*>(tables[0])->grid;
  ASSERT_NE(grid, nullptr);
  ASSERT_GE(grid->rows, 2);
  const Ppm printed = Print();
  ASSERT_GT(printed.width, 0);
  const Pixels at = [&](int x, int y) { return printed.At(x, y); };
  const RECT box = OnSheet(label, tables[0]);
  int32_t top = box.top;
  for (int32_t r = 0; r < grid->rows; ++r) {
    const TABLEROWSTR& row = grid->rowArray[r];
    ASSERT_EQ(row.cellCount, 3);
    for (int32_t c = 0; c < row.cellCount; ++c) {
      const TABLECELLSTR& cell = row.firstCell[c];
      const int32_t left = box.left + cell.x - row.firstCell[0].x;
      const Area a(RECT{left, top, left + cell.width, top + row.height});
      // Inside the rule across the row's top (as light as the lettering).
      Area inside = a;
      inside.t += 4;
      EXPECT_GT(inside.Count(at, Lettering), 5) << "row " << r << " cell " << c << " is empty";
      EXPECT_GT(a.Count(at, Sunset), a.Size() / 3) << "row " << r << " cell " << c << " hides the disc";
    }
    top += row.height;
  }
}

// The disc block's adaptive design is found beside the sample; every row
// was generated from it when the sample was made, so opening generates
// nothing (the sample's own text stays as it was written) and the document
// is unchanged. Printed, each disc shows the generated frame's text.
TEST_F(SamplePixelsJourney, TheAdaptiveDesignsFrameIsDrawnOnEachDisc) {
  LAYOUTSETSTR* set = d_->layoutSet;
  ASSERT_NE(set->designs[0], nullptr);
  const MFDESIGNSTR* design = set->designs[0][0];
  ASSERT_NE(design, nullptr) << "the sample's design was not found beside it";
  EXPECT_EQ(d_->modified, 0);
  const BLOCKSTR* block = mfBlock(set, 0, 0);
  ASSERT_EQ(block->designCount, 2);
  const Ppm printed = Print();
  ASSERT_GT(printed.width, 0);
  const Pixels at = [&](int x, int y) { return printed.At(x, y); };
  for (int32_t r = 0; r < block->designCount; ++r) {
    SCOPED_TRACE("disc " + std::to_string(r));
    EXPECT_EQ(mfRowNeedsGenerating(set, d_, 0, 0, r), 0);
    std::vector<OBJECTSTR*> generated;
    for (OBJECTSTR* o : Objects(0, 0, r))
      if (o->designFlags & 1) generated.push_back(o);
    ASSERT_EQ(generated.size(), 1u);
    EXPECT_EQ(generated[0]->type, OBJ_TEXTFRAME);
    EXPECT_EQ(generated[0]->fieldNumber, 1);
    const Area box(OnSheet(Label(0, r), generated[0]));
    EXPECT_GT(box.Count(at, Lettering), 40) << "the generated frame shows no text";
  }
  // The file itself holds the generated frames: copied without its design
  // (the project mailed on its own), it opens with them in place.
  const std::string alone = dir_ + "/alone.kvd";
  std::filesystem::copy_file(sample_, alone);
  std::string error;
  kvrender::Loaded* copy = kvrender::LoadDocument(alone, false, &error);
  ASSERT_NE(copy, nullptr) << error;
  DOCUMENTSTR* d = kvrender::Document(copy);
  EXPECT_TRUE(!d->layoutSet->designs[0] || !d->layoutSet->designs[0][0]);
  int32_t kept = 0;
  for (int32_t p = 0; p < d->pageCount; ++p)
    for (OBJECTSTR* o = d->pages[p].firstObject; o; o = o->next) kept += (o->designFlags & 1) && o->fieldNumber == 1;
  EXPECT_EQ(kept, block->designCount);
  kvrender::FreeDocument(copy);
}

}  // namespace

// The main command's print (tools/print-sample.sh, as tools/run.sh runs
// it): one PDF file with the sheets of each of the sample's layouts, the
// disc sheet and then the jewel-case insert's, each showing its own labels.
TEST_F(SamplePixelsJourney, TheMainCommandPrintsEveryLayout) {
  const std::string pdf = dir_ + "/main.pdf";
  ASSERT_EQ(RunArgs({"bash", std::string(KV_SOURCE_DIR) + "/tools/print-sample.sh", KV_BIN_DIR, sample_,
                     std::to_string(d_->layoutSet->layoutCount), pdf},
                    dir_ + "/print.err"),
            0)
      << kvtest::ReadFile(dir_ + "/print.err");
  ASSERT_EQ(d_->layoutSet->layoutCount, 2);
  const std::string stem = dir_ + "/page";
  ASSERT_EQ(RunArgs({"pdftoppm", "-r", std::to_string(kDpi), pdf, stem}, dir_ + "/ppm.err"), 0)
      << kvtest::ReadFile(dir_ + "/ppm.err");
  // The disc sheet's first page (both rows fit on it; the sample's merge
  // source beside it gives one such page per record), then the insert's
  // first sheet, the first page with its track list.
  int insert = 0;
  for (int k = 2; k < 100 && !insert; ++k) {
    const std::string text = dir_ + "/page.txt";
    if (RunArgs({"pdftotext", "-f", std::to_string(k), "-l", std::to_string(k), pdf, text}, dir_ + "/txt.err") != 0)
      break;
    if (kvtest::ReadFile(text).find("track list") != std::string::npos) insert = k;
  }
  ASSERT_GT(insert, 1) << "no page of the insert";
  // pdftoppm numbers its files with as many digits as the last page needs.
  const auto file = [&](int k) {
    for (const char* format : {"%s-%d.ppm", "%s-%02d.ppm", "%s-%03d.ppm"}) {
      char name[4096];
      std::snprintf(name, sizeof name, format, stem.c_str(), k);
      if (std::filesystem::exists(name)) return std::string(name);
    }
    return stem + "-" + std::to_string(k) + ".ppm";
  };
  const Ppm pages[2] = {ReadPpm(file(1)), ReadPpm(file(insert))};
  for (int32_t layout = 0; layout < 2; ++layout) {
    SCOPED_TRACE("layout " + std::to_string(layout));
    const Ppm& page = pages[layout];
    ASSERT_GT(page.width, 0);
    const Pixels at = [&](int x, int y) { return page.At(x, y); };
    // The label's front shows the shared picture, and its text effect is
    // lettered in yellow where that layout puts it.
    const RECT label = Label(layout);
    const Area front(label);
    EXPECT_GT(front.Count(at, Sunset), front.Size() / 3) << "no picture on the first label";
    const auto effects = Objects(layout, OBJ_TEXTEFFECT);
    ASSERT_EQ(effects.size(), 1u);
    const Area box(OnSheet(label, effects[0]));
    EXPECT_GT(box.Count(at, Yellow), box.Size() / 20) << "the text effect is not where this layout has it";
  }
  // The two pages are two sheets, not one sheet twice.
  EXPECT_TRUE(pages[0].rgb != pages[1].rgb) << "the insert's page repeats the disc sheet";
}
