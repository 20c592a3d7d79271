// The sample project as a newcomer first sees it: printed to a PDF file by
// the designer from a control file (read back with pdftoppm) and rendered
// by the renderer. Where each object lies is taken from the stock table
// (the label's rectangle on its sheet, in 1/1200 inch) and the objects'
// places on the label; the pixels there show the text effect lettered in
// its own fill colour (not as boxes of ink in black), the curved text
// apart from every other text, the ring round the centre hole clear, and
// the jewel-case front showing its picture and lettering rather than one
// flat colour.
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
bool Scarlet(uint32_t c) { return Red(c) > 200 && Green(c) < 60 && Blue(c) < 60; }
bool Lime(uint32_t c) { return Green(c) > 200 && Red(c) < 60 && Blue(c) < 60; }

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

  // The first label of block 0 of a layout on its sheet, from the stock
  // table.
  RECT Label(int32_t layout) const {
    RECT r{};
    int32_t angle = 0;
    EXPECT_TRUE(stkLabelRect(d_->layoutSet, 0, 0, 1, 0, &r, &angle, layout));
    EXPECT_EQ(angle, 0);
    return r;
  }

  // The objects of the first design of block 0 of a layout (front side).
  std::vector<OBJECTSTR*> Objects(int32_t layout, uint8_t type) const {
    std::vector<OBJECTSTR*> out;
    for (int32_t p = 0; p < d_->pageCount; ++p)
      for (OBJECTSTR* o = d_->pages[p].firstObject; o; o = o->next)
        if (o->type == type && o->layout == layout && o->block == 0 && o->design == 0 &&
            p == stkDesignPageIndex(d_->layoutSet, 0, 0, 5, layout))
          out.push_back(o);
    return out;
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
// and without it is the same over every other text's box), and the ring
// round the centre hole shows nothing but the disc's background.
TEST_F(SamplePixelsJourney, TheCurvedTextKeepsOffOtherTextAndTheHoleIsClear) {
  const RECT label = Label(0);
  const auto rings = Objects(0, OBJ_CIRCTEXT);
  ASSERT_EQ(rings.size(), 1u);
  std::vector<RECT> texts;
  for (uint8_t type : {OBJ_TEXTFRAME, OBJ_TEXTEFFECT, OBJ_TABLE})
    for (OBJECTSTR* o : Objects(0, type)) texts.push_back(OnSheet(label, o));
  ASSERT_GE(texts.size(), 3u);
  HDC with = Render(0, true);
  ASSERT_NE(with, nullptr);
  const int32_t page = rings[0]->page;
  ASSERT_EQ(objUnlinkFromPage(d_, rings[0]), 1);
  HDC without = Render(0, true);
  ASSERT_NE(without, nullptr);
  // Linked again so that the document frees it.
  ASSERT_EQ(objLinkToPage(d_, rings[0], nullptr, page, 0), 1);
  int ringInk = 0;
  const Area disc(label);
  for (int y = disc.t; y < disc.b; ++y)
    for (int x = disc.l; x < disc.r; ++x) ringInk += gxGetPixel(with, x, y) != gxGetPixel(without, x, y);
  EXPECT_GT(ringInk, 500) << "the curved text draws nothing";
  // Each other text's ink: what differs from the disc's background inside
  // its box, drawn without the curved text (an empty frame has none).
  int inked = 0;
  for (const RECT& t : texts) {
    const Area a(t);
    Area ink = a;
    ink.l = ink.t = INT32_MAX;
    ink.r = ink.b = INT32_MIN;
    for (int y = a.t; y < a.b; ++y)
      for (int x = a.l; x < a.r; ++x)
        if (!Scarlet(gxGetPixel(without, x, y))) {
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
  // The title, the text effect and the table's lines.
  EXPECT_GE(inked, 3);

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
      printedOther += !Scarlet(printed.At(x, y));
      renderedOther += !Scarlet(gxGetPixel(with, x, y));
    }
  EXPECT_GT(ring, 100);
  EXPECT_EQ(printedOther, 0) << "printed: something lies on the ring round the hole";
  EXPECT_EQ(renderedOther, 0) << "rendered: something lies on the ring round the hole";
  gxDeleteDC(with);
  gxDeleteDC(without);
}

// The jewel-case front as the renderer shows it: the picture covers it
// (no band of the side's fill colour), and its text effect is lettered on
// it.
TEST_F(SamplePixelsJourney, TheJewelCaseFrontShowsItsPictureAndLettering) {
  const RECT label = Label(1);
  HDC rendered = Render(1, false);
  ASSERT_NE(rendered, nullptr);
  const Pixels at = [&](int x, int y) { return gxGetPixel(rendered, x, y); };
  const Area front(label);
  ASSERT_GT(front.Size(), 10000);
  EXPECT_GT(front.Count(at, Scarlet), front.Size() * 3 / 5) << "the picture does not cover the front";
  EXPECT_EQ(front.Count(at, Lime), 0) << "the side's fill shows beside the picture";
  const auto effects = Objects(1, OBJ_TEXTEFFECT);
  ASSERT_EQ(effects.size(), 1u);
  const Area box(OnSheet(label, effects[0]));
  EXPECT_GT(box.Count(at, Yellow), box.Size() / 20);
  gxDeleteDC(rendered);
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
  // The disc sheet's one page (both rows fit on it), then the insert's
  // first sheet.
  const Ppm pages[2] = {ReadPpm(stem + "-1.ppm"), ReadPpm(stem + "-2.ppm")};
  for (int32_t layout = 0; layout < 2; ++layout) {
    SCOPED_TRACE("layout " + std::to_string(layout));
    const Ppm& page = pages[layout];
    ASSERT_GT(page.width, 0);
    const Pixels at = [&](int x, int y) { return page.At(x, y); };
    // The label's front shows the shared picture, and its text effect is
    // lettered in yellow where that layout puts it.
    const RECT label = Label(layout);
    const Area front(label);
    EXPECT_GT(front.Count(at, Scarlet), front.Size() / 3) << "no picture on the first label";
    const auto effects = Objects(layout, OBJ_TEXTEFFECT);
    ASSERT_EQ(effects.size(), 1u);
    const Area box(OnSheet(label, effects[0]));
    EXPECT_GT(box.Count(at, Yellow), box.Size() / 20) << "the text effect is not where this layout has it";
  }
  // The two pages are two sheets, not one sheet twice.
  EXPECT_TRUE(pages[0].rgb != pages[1].rgb) << "the insert's page repeats the disc sheet";
}
