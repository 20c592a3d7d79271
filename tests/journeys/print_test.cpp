// Printing a project as a user does from the command line: a control file
// with a Print element writing a PDF, the -p: and -q: items, and the ways a
// print is refused. Every run is the real designer, headless, bounded by a
// time limit; the PDF is read back with the poppler tools and compared with
// what the stock says and with kvrender's print pass of the same sheet.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "doc/document.h"
#include "doc/view.h"
#include "gxmemman/path.h"
#include "gxwin/gdi.h"
#include "ipp_printer.h"
#include "gxwin/gxres.h"
#include "gxwin/gxwin.h"
#include "gxwin/print.h"
#include "kvos/fileio.h"
#include "kvos/trace.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "printing/printing.h"
#include "render.h"
#include "stocks/layoutgeom.h"
#include "windows/docio.h"
#include "windows/docstore.h"
#include "windows/winerror.h"

extern char** environ;
extern const GXRESTABLE gxres_kvl;

namespace {

const std::string kBin = std::string(KV_BIN_DIR);

// Runs a program with its standard error into `errors`; the exit code, or
// -1 when it had to be killed after `limitSeconds`. The window library's
// settings (GX_...) are not inherited: `settings` gives the run its own.
// A program started with GX_TRACE=1 and the test's environment (its own
// GX_ variables aside), standard error to `errors`; -1 when it cannot be.
pid_t StartProgram(const std::string& program, const std::vector<std::string>& args, const std::string& errors,
                   const std::vector<std::string>& settings = {}) {
  std::vector<std::string> all = {program};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env = {"GX_TRACE=1"};
  env.insert(env.end(), settings.begin(), settings.end());
  for (char** e = environ; *e; ++e)
    if (std::string(*e).rfind("GX_", 0) != 0) env.push_back(*e);
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&fa, 1, (errors + ".out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, program.c_str(), &fa, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  return spawned == 0 ? pid : -1;
}

int RunProgram(const std::string& program, const std::vector<std::string>& args, const std::string& errors,
        int limitSeconds = 120, const std::vector<std::string>& settings = {}) {
  const pid_t pid = StartProgram(program, args, errors, settings);
  if (pid < 0) return -1;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(limitSeconds);
  int status = 0;
  for (;;) {
    const pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) break;
    if (r < 0 || std::chrono::steady_clock::now() > end) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::string Sample() {
  return std::filesystem::canonical(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd").string();
}

std::string ControlFile(const std::string& dir, const std::string& document, const std::string& print) {
  const std::string path = dir + "/control.xml";
  kvtest::WriteFile(path, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Korvaline-Control><Filename>" + document +
                              "</Filename><Print>" + print + "</Print></Korvaline-Control>\n");
  return path;
}

// A binary PPM (P6) as pdftoppm writes it.
struct Image {
  int width = 0, height = 0;
  std::string rgb;
  // 0x00BBGGRR as the window library's pixels; white outside.
  uint32_t At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0xFFFFFF;
    const size_t i = (static_cast<size_t>(y) * width + x) * 3;
    const auto c = [&](size_t k) { return static_cast<uint32_t>(static_cast<uint8_t>(rgb[i + k])); };
    return c(0) | (c(1) << 8) | (c(2) << 16);
  }
};

Image ReadPpm(const std::string& path) {
  Image im;
  const std::string b = kvtest::ReadFile(path);
  int maxval = 0, used = 0;
  if (std::sscanf(b.c_str(), "P6 %d %d %d%n", &im.width, &im.height, &maxval, &used) != 3 || maxval != 255)
    return Image{};
  const size_t at = static_cast<size_t>(used) + 1;
  if (b.size() < at + static_cast<size_t>(im.width) * im.height * 3) return Image{};
  im.rgb = b.substr(at, static_cast<size_t>(im.width) * im.height * 3);
  return im;
}

bool Red(uint32_t c) { return (c & 0xFF) > 200 && ((c >> 8) & 0xFF) < 60 && ((c >> 16) & 0xFF) < 60; }
bool White(uint32_t c) { return (c & 0xFF) > 240 && ((c >> 8) & 0xFF) > 240 && ((c >> 16) & 0xFF) > 240; }
bool Ink(uint32_t c) { return (c & 0xFF) < 90 && ((c >> 8) & 0xFF) < 90 && ((c >> 16) & 0xFF) < 90; }

// The sample's stock as the stock table gives it (the product row the
// shipped stock #10177 is built from): each disc's centre on the sheet,
// its radius and its hole's radius, in millimetres.
struct StockDisc {
  double cx, cy, radius, hole;
};
std::vector<StockDisc> SampleStockDiscs() {
  const std::string table =
      kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/kvl/stocks/data/products/korvaline-products.tsv");
  std::istringstream in(table);
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> f;
    std::istringstream cells(line);
    std::string cell;
    while (std::getline(cells, cell, '\t')) f.push_back(cell);
    if (f.size() != 15 || f[1] != "KV-FF2-A4") continue;
    const double width = std::stod(f[8]), height = std::stod(f[9]);
    const double radius = std::stod(f[10]), hole = std::stod(f[11]);
    int nx = 0, ny = 0;
    double x0 = 0, y0 = 0, dx = 0, dy = 0;
    if (std::sscanf(f[14].c_str(), "%d %d %lf %lf %lf %lf", &nx, &ny, &x0, &y0, &dx, &dy) != 6) return {};
    std::vector<StockDisc> discs;
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i) discs.push_back({x0 + width / 2 + i * dx, y0 + height / 2 + j * dy, radius, hole});
    return discs;
  }
  return {};
}

// A disc as printed on a page image, in millimetres: its outer edges on
// the row and the column through its centre (to a fraction of a pixel,
// from how much of each edge pixel the disc's colour covers), and its hole
// from the ring's width along them. The disc is printed on white paper;
// it is the one in rows [y0, y1).
StockDisc MeasureDisc(const Image& page, int y0, int y1, double dpi) {
  // Anything printed counts, whatever its colour: the weakest channel of a
  // pixel says how far it is from the paper's white (yellow lettering on
  // the disc covers it as much as the red does).
  auto cover = [&](int x, int y) {
    const uint32_t p = page.At(x, y);
    const uint32_t least = std::min({(p >> 16) & 0xFFu, (p >> 8) & 0xFFu, p & 0xFFu});
    return 1.0 - static_cast<double>(least) / 255.0;
  };
  struct Edges {
    double first = -1, last = -1, sum = 0;
  };
  auto edges = [](const std::vector<double>& v) {
    Edges e;
    for (size_t i = 0; i < v.size(); ++i) {
      e.sum += v[i];
      if (v[i] <= 0.02) continue;
      if (e.first < 0) e.first = static_cast<double>(i) + (1 - v[i]);
      e.last = static_cast<double>(i) + v[i];
    }
    return e;
  };
  // The rows the disc covers, for a first centre row.
  int top = -1, bottom = -1;
  for (int y = y0; y < y1; ++y)
    for (int x = 0; x < page.width; x += 5)
      if (cover(x, y) > 0.5) {
        if (top < 0) top = y;
        bottom = y;
        break;
      }
  if (top < 0) return StockDisc{};
  auto row = [&](int y) {
    std::vector<double> v(static_cast<size_t>(page.width));
    for (int x = 0; x < page.width; ++x) v[static_cast<size_t>(x)] = cover(x, y);
    return edges(v);
  };
  Edges across = row((top + bottom) / 2);
  const double cx = (across.first + across.last) / 2;
  std::vector<double> v(static_cast<size_t>(y1 - y0));
  for (int y = y0; y < y1; ++y) v[static_cast<size_t>(y - y0)] = cover(static_cast<int>(cx), y);
  const Edges down = edges(v);
  const double cy = y0 + (down.first + down.last) / 2;
  across = row(static_cast<int>(cy));
  const double mm = 25.4 / dpi;
  const double radius = (across.last - across.first + down.last - down.first) / 4;
  // Along each line the ring is covered twice, radius less hole each time.
  const double hole = radius - (across.sum + down.sum) / 4;
  return StockDisc{(across.first + across.last) / 2 * mm, cy * mm, radius * mm, hole * mm};
}

// The discs of the printed page (pdftoppm at 300 dpi) lie where the stock
// table puts them, as large as it says, within a tenth of a millimetre:
// the first `count` of them.
void ExpectDiscsWhereTheStockPutsThem(const std::string& pdf, const std::string& dir, size_t count = 2) {
  constexpr double dpi = 300;
  ASSERT_EQ(RunProgram("pdftoppm", {"-r", "300", "-f", "1", "-l", "1", pdf, dir + "/fine"}, dir + "/fine.err"), 0);
  const Image page = ReadPpm(dir + "/fine-1.ppm");
  ASSERT_GT(page.width, 0);
  const std::vector<StockDisc> stock = SampleStockDiscs();
  ASSERT_EQ(stock.size(), 2u) << "the stock table's row of the sample's stock";
  for (size_t i = 0; i < std::min(count, stock.size()); ++i) {
    SCOPED_TRACE("disc " + std::to_string(i + 1));
    const StockDisc& want = stock[i];
    // Each disc alone: the rows from its top to its bottom.
    const int y0 = static_cast<int>((want.cy - want.radius - 2) / 25.4 * dpi);
    const int y1 = static_cast<int>((want.cy + want.radius + 2) / 25.4 * dpi);
    const StockDisc got = MeasureDisc(page, std::max(0, y0), std::min(page.height, y1), dpi);
    EXPECT_NEAR(got.cx, want.cx, 0.1);
    EXPECT_NEAR(got.cy, want.cy, 0.1);
    EXPECT_NEAR(got.radius, want.radius, 0.1);
    EXPECT_NEAR(got.hole, want.hole, 0.1);
  }
}

class PrintJourney : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = kvtest::NewTempDir("print"); }
  std::string dir_;
};

// The README's command: the sample's disc sheet printed to a PDF file.
TEST_F(PrintJourney, ControlFilePrintsTheSampleToAPdfThatMatchesTheRender) {
  const std::string pdf = dir_ + "/summer.pdf";
  const std::string control = ControlFile(dir_, Sample(), "<ToFile>" + pdf + "</ToFile><HidePrintingDialog/>");
  ASSERT_EQ(RunProgram(kBin + "/kvl", {"-@:" + control}, dir_ + "/kvl.err"), 0) << kvtest::ReadFile(dir_ + "/kvl.err");
  EXPECT_TRUE(Has(kvtest::ReadFile(dir_ + "/kvl.err"), "-> printed"));
  // No temporary file is left beside it.
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir_)) files += Has(e.path().string(), ".pdf") ? 1 : 0;
  EXPECT_EQ(files, 1);

  // The sheet is the stock's A4 page: 210 x 297 mm in points.
  ASSERT_EQ(RunProgram("pdfinfo", {pdf}, dir_ + "/info.err"), 0);
  const std::string info = kvtest::ReadFile(dir_ + "/info.err.out");
  double w = 0, h = 0;
  const size_t at = info.find("Page size:");
  ASSERT_NE(at, std::string::npos) << info;
  ASSERT_EQ(std::sscanf(info.c_str() + at, "Page size: %lf x %lf pts", &w, &h), 2);
  EXPECT_NEAR(w, 210 / 25.4 * 72, 0.1);
  EXPECT_NEAR(h, 297 / 25.4 * 72, 0.1);
  EXPECT_TRUE(Has(info, "Pages:           1"));

  // Page 1 at 100 pixels per inch against kvrender's print pass of the
  // same sheet.
  constexpr int dpi = 100;
  ASSERT_EQ(RunProgram("pdftoppm", {"-r", std::to_string(dpi), "-f", "1", "-l", "1", pdf, dir_ + "/page"}, dir_ + "/ppm.err"),
            0);
  const Image page = ReadPpm(dir_ + "/page-1.ppm");
  ASSERT_GT(page.width, 0);
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  std::string error;
  kvrender::Loaded* loaded = kvrender::LoadDocument(Sample(), false, &error);
  ASSERT_NE(loaded, nullptr) << error;
  kvrender::Options o;
  o.dpi = dpi;
  o.print = true;
  o.layout = 0;
  HDC dc = kvrender::Render(loaded, o, &error);
  ASSERT_NE(dc, nullptr) << error;
  // The first disc: the first run of rows with red in kvrender's render
  // (the second disc, below it, is red as well), then the red area's
  // bounds on the row through its middle.
  const int rw = gxGetDeviceCaps(dc, GX_HORZRES), rh = gxGetDeviceCaps(dc, GX_VERTRES);
  EXPECT_NEAR(page.width, rw, 1);
  EXPECT_NEAR(page.height, rh, 1);
  int top = -1, bottom = -1;
  for (int y = 0; y < rh; ++y) {
    bool red = false;
    for (int x = 0; x < rw && !red; x += 2) red = Red(gxGetPixel(dc, x, y));
    if (red) {
      if (top < 0) top = y;
      bottom = y;
    } else if (top >= 0) {
      break;
    }
  }
  ASSERT_GE(top, 0);
  const int cy = (top + bottom) / 2;
  int left = -1, right = -1;
  for (int x = 0; x < rw; ++x)
    if (Red(gxGetPixel(dc, x, cy))) {
      if (left < 0) left = x;
      right = x;
    }
  const int cx = (left + right) / 2;
  // The discs' places and sizes come from the stock table, not from our
  // drawing.
  ExpectDiscsWhereTheStockPutsThem(pdf, dir_);
  struct Point {
    const char* what;
    int x, y;
    bool (*is)(uint32_t);
  };
  const Point points[] = {
      {"centre hole", cx, cy, White},
      {"inside the disc's left edge", left + 4, cy, Red},
      {"outside the disc's left edge", left - 4, cy, White},
      {"inside the disc's right edge", right - 4, cy, Red},
      {"outside the disc's right edge", right + 4, cy, White},
      {"inside the disc's bottom edge", cx, bottom - 4, Red},
      {"below the disc", cx, bottom + 4, White},
      {"ring around the hole", cx + (right - left) / 5, cy, Red},
  };
  for (const Point& p : points) {
    SCOPED_TRACE(p.what);
    EXPECT_TRUE(p.is(gxGetPixel(dc, p.x, p.y))) << std::hex << gxGetPixel(dc, p.x, p.y);
    EXPECT_TRUE(p.is(page.At(p.x, p.y))) << std::hex << page.At(p.x, p.y);
  }
  // Text ink: every clearly inked pixel of the render has ink within a
  // pixel in the PDF, and the PDF has about as much ink.
  int rendered = 0, matched = 0, printed = 0;
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x) {
      if (Ink(page.At(x, y))) ++printed;
      if (!Ink(gxGetPixel(dc, x, y))) continue;
      ++rendered;
      bool near = false;
      for (int dy = -1; dy <= 1 && !near; ++dy)
        for (int dx = -1; dx <= 1 && !near; ++dx) near = Ink(page.At(x + dx, y + dy));
      matched += near ? 1 : 0;
    }
  EXPECT_GT(rendered, 50);
  EXPECT_GE(matched, rendered * 95 / 100);
  EXPECT_NEAR(printed, rendered, rendered / 4 + 10);
  gxDeleteDC(dc);
  kvrender::FreeDocument(loaded);
}

// The sample's second disc has no objects, only its design's colour
// background: the printed sheet shows it as kvrender does, inside the disc
// and not in its centre hole or outside it. The job goes to the PDF file
// printer by name.
TEST_F(PrintJourney, PrintedSheetShowsTheDesignBackgroundAsTheRenderDoes) {
  const std::string pdf = dir_ + "/background.pdf";
  const std::string control =
      ControlFile(dir_, Sample(), "<ToPrinter>Korvaline PDF File</ToPrinter><ToFile>" + pdf + "</ToFile><HidePrintingDialog/>");
  ASSERT_EQ(RunProgram(kBin + "/kvl", {"-@:" + control}, dir_ + "/kvl.err"), 0) << kvtest::ReadFile(dir_ + "/kvl.err");
  constexpr int dpi = 60;
  ASSERT_EQ(RunProgram("pdftoppm", {"-r", std::to_string(dpi), "-f", "1", "-l", "1", pdf, dir_ + "/page"}, dir_ + "/ppm.err"),
            0);
  const Image page = ReadPpm(dir_ + "/page-1.ppm");
  ASSERT_GT(page.width, 0);
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  std::string error;
  kvrender::Loaded* loaded = kvrender::LoadDocument(Sample(), false, &error);
  ASSERT_NE(loaded, nullptr) << error;
  kvrender::Options o;
  o.dpi = dpi;
  o.print = true;
  o.layout = 0;
  HDC dc = kvrender::Render(loaded, o, &error);
  ASSERT_NE(dc, nullptr) << error;
  const int rw = gxGetDeviceCaps(dc, GX_HORZRES), rh = gxGetDeviceCaps(dc, GX_VERTRES);
  ASSERT_NEAR(page.width, rw, 1);
  ASSERT_NEAR(page.height, rh, 1);
  // The second run of rows with the background's red in the render is the
  // second disc.
  int runs = 0, top = -1, bottom = -1;
  bool inRun = false;
  for (int y = 0; y < rh; ++y) {
    bool red = false;
    for (int x = 0; x < rw && !red; ++x) red = Red(gxGetPixel(dc, x, y));
    if (red && !inRun && ++runs == 2) top = y;
    if (red && runs == 2) bottom = y;
    inRun = red;
  }
  ASSERT_EQ(runs, 2) << "two discs on the sheet";
  const int cy = (top + bottom) / 2;
  int left = -1, right = -1;
  for (int x = 0; x < rw; ++x)
    if (Red(gxGetPixel(dc, x, cy))) {
      if (left < 0) left = x;
      right = x;
    }
  ASSERT_GE(left, 0);
  const int cx = (left + right) / 2;
  // Where and how large the stock table says, to a tenth of a millimetre.
  ExpectDiscsWhereTheStockPutsThem(pdf, dir_);
  const int r = (right - left) / 2;
  struct Point {
    const char* what;
    int x, y;
    bool (*is)(uint32_t);
  };
  const Point points[] = {
      {"centre hole", cx, cy, White},
      {"ring around the hole", cx + r / 3, cy, Red},
      {"inside the left edge", left + 3, cy, Red},
      {"inside the top edge", cx, top + 3, Red},
      {"inside, down and right", cx + r / 2, cy + r / 2, Red},
      {"outside the left edge", left - 3, cy, White},
      {"above the disc", cx, top - 3, White},
      // Inside the label's square but outside its circle: cut by the clip.
      {"the square's corner", left + 2, bottom - 2, White},
  };
  for (const Point& p : points) {
    SCOPED_TRACE(p.what);
    EXPECT_TRUE(p.is(gxGetPixel(dc, p.x, p.y))) << std::hex << gxGetPixel(dc, p.x, p.y);
    EXPECT_TRUE(p.is(page.At(p.x, p.y))) << std::hex << page.At(p.x, p.y);
  }
  gxDeleteDC(dc);
  kvrender::FreeDocument(loaded);
}

// The sample's disc design is on the sheet's first label only: each copy
// takes a sheet of its own, a page of the PDF.
TEST_F(PrintJourney, CopiesBecomePages) {
  const std::string pdf = dir_ + "/three.pdf";
  const std::string control =
      ControlFile(dir_, Sample(), "<ToFile>" + pdf + "</ToFile><HidePrintingDialog/><Copies>3</Copies>");
  ASSERT_EQ(RunProgram(kBin + "/kvl", {"-@:" + control}, dir_ + "/kvl.err"), 0) << kvtest::ReadFile(dir_ + "/kvl.err");
  ASSERT_EQ(RunProgram("pdfinfo", {pdf}, dir_ + "/info.err"), 0);
  EXPECT_TRUE(Has(kvtest::ReadFile(dir_ + "/info.err.out"), "Pages:           3"));
  ASSERT_EQ(RunProgram("qpdf", {"--check", pdf}, dir_ + "/qpdf.err"), 0);
}

// A print on the PDF file printer needs no printer system: the run never
// loads the CUPS library (the dynamic loader's own list of the files it
// maps, on standard error, says which were loaded), yet writes its PDF.
// (A print to a file on the current printer does ask the printer system:
// text is measured on the current printer, the system default.) Nor does
// it load what only other runs need, which would only slow its start: the
// compound-file library (the sample is not a compound file), ICU's date
// formatting (no calendar name is printed) or the HTTP client.
TEST_F(PrintJourney, PrintingToAFileLoadsOnlyWhatItUses) {
  const std::string document = dir_ + "/alone.kvd", pdf = dir_ + "/alone.pdf";
  std::filesystem::copy_file(Sample(), document);
  setenv("LD_DEBUG", "files", 1);
  const int rc = RunProgram(kBin + "/kvl", {"-o:2", "-q:" + document + ":Korvaline PDF File"}, dir_ + "/kvl.err");
  unsetenv("LD_DEBUG");
  const std::string errors = kvtest::ReadFile(dir_ + "/kvl.err");
  ASSERT_EQ(rc, 0) << errors;
  EXPECT_TRUE(Has(errors, "libcairo.so")) << "the loader's list is missing";
  EXPECT_FALSE(Has(errors, "libcups.so"));
  for (const char* library : {"libgsf-1.so", "libglib-2.0.so", "libicui18n.so", "libcurl.so"}) {
    EXPECT_FALSE(Has(errors, library)) << library;
  }
  ASSERT_EQ(RunProgram("pdfinfo", {pdf}, dir_ + "/info.err"), 0);
  EXPECT_TRUE(Has(kvtest::ReadFile(dir_ + "/info.err.out"), "Pages:           1"));
}

// The print progress window's Cancel, pressed while a job of three pages
// prints to the PDF file printer (a scripted answer presses it as the
// window shows; the click is taken while the first label prints): the job
// stops, the run says so and fails, and no PDF or temporary file is left,
// neither beside the target nor in the temporary folder.
TEST_F(PrintJourney, CancelInTheProgressWindowLeavesNoFileBehind) {
  namespace fs = std::filesystem;
  const std::string pdf = dir_ + "/cancelled.pdf";
  const std::string control = ControlFile(dir_, Sample(), "<ToFile>" + pdf + "</ToFile><Copies>3</Copies>");
  const std::string script = dir_ + "/answers.txt";
  ASSERT_TRUE(kvtest::WriteFile(script, "dialog 2005: cancel\n"));
  const char* tmp = std::getenv("TMPDIR");
  const fs::path temporary = tmp && *tmp ? tmp : "/tmp";
  const auto listing = [](const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  };
  const std::vector<std::string> before = listing(temporary);
  EXPECT_EQ(RunProgram(kBin + "/kvl", {"-@:" + control}, dir_ + "/kvl.err", 120, {"GX_SCRIPT=" + script}), 2);
  const std::string err = kvtest::ReadFile(dir_ + "/kvl.err");
  EXPECT_TRUE(Has(err, "dialog 2005 -> Cancel (scripted)")) << err;
  EXPECT_TRUE(Has(err, "print: printing was cancelled")) << err;
  EXPECT_FALSE(fs::exists(pdf));
  EXPECT_EQ(listing(dir_), (std::vector<std::string>{"answers.txt", "control.xml", "kvl.err", "kvl.err.out"}));
  EXPECT_EQ(listing(temporary), before);

  // Unanswered, nobody presses Cancel: the same job prints its three pages.
  ASSERT_EQ(RunProgram(kBin + "/kvl", {"-@:" + control}, dir_ + "/kvl.err"), 0) << kvtest::ReadFile(dir_ + "/kvl.err");
  EXPECT_TRUE(Has(kvtest::ReadFile(dir_ + "/kvl.err"), "dialog 2005 -> OK (default)"));
  EXPECT_EQ(kvtest::printer::PdfField(kvtest::printer::PdfInfo(pdf), "Pages"), "3");
}

// -q: names a real IPP printer on loopback; -o: before it asks for two
// sets of the sample's two designs. The sample has a serial-number
// counter, so no two sheets are alike: one job of two pages arrives, and
// the printer is not asked for copies of its own on top of them.
TEST_F(PrintJourney, NamedPrinterGetsTheJob) {
  kvtest::printer::IppPrinter printer;
  ASSERT_TRUE(printer.Ok()) << printer.StartLog();
  ASSERT_EQ(RunProgram(kBin + "/kvl", {"-o:0,2", "-q:" + Sample() + ":" + printer.Name()}, dir_ + "/kvl.err"), 0)
      << kvtest::ReadFile(dir_ + "/kvl.err");
  std::vector<std::string> files;
  for (int i = 0; i < 300 && files.empty(); ++i) {
    files = printer.JobFiles(1);
    if (files.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_EQ(printer.WaitForJobEnd(1), 9);
  files = printer.JobFiles(1);
  ASSERT_EQ(files.size(), 1u);
  ASSERT_EQ(RunProgram("pdfinfo", {files[0]}, dir_ + "/info.err"), 0);
  const std::string info = kvtest::ReadFile(dir_ + "/info.err.out");
  EXPECT_TRUE(Has(info, "Pages:           2")) << info;
  EXPECT_FALSE(Has(printer.JobAttributes(1), "copies (integer) = 2")) << printer.JobAttributes(1);
  ASSERT_EQ(RunProgram("qpdf", {"--check", files[0]}, dir_ + "/qpdf.err"), 0);
}

// The progress window's Cancel, taken before the first page reaches the
// named IPP printer: the job is cancelled there (not left to be aborted),
// and the run says so and fails.
TEST_F(PrintJourney, CancelBeforeTheFirstPageCancelsTheJobOnThePrinter) {
  kvtest::printer::IppPrinter printer;
  ASSERT_TRUE(printer.Ok()) << printer.StartLog();
  const std::string script = dir_ + "/answers.txt";
  ASSERT_TRUE(kvtest::WriteFile(script, "dialog 2005: cancel\n"));
  EXPECT_EQ(RunProgram(kBin + "/kvl", {"-q:" + Sample() + ":" + printer.Name()}, dir_ + "/kvl.err", 120,
                       {"GX_SCRIPT=" + script}),
            2);
  const std::string err = kvtest::ReadFile(dir_ + "/kvl.err");
  EXPECT_TRUE(Has(err, "print: printing was cancelled")) << err;
  EXPECT_EQ(printer.WaitForJobEnd(1), 7) << printer.JobAttributes(1);
}

// A designer killed (SIGKILL, nothing can clean up) in the middle of a
// document it prints on the IPP printer, once it has drawn its second
// sheet: the printer never completes a job with a part of the document
// (the job had no document yet and ends without one), and once that job has
// ended the next print completes with the whole document.
TEST_F(PrintJourney, ADesignerKilledMidDocumentLeavesNoPartOfItPrinted) {
  kvtest::printer::IppPrinter printer;
  ASSERT_TRUE(printer.Ok()) << printer.StartLog();
  // Far more sheets than are drawn before the kill.
  const pid_t pid = StartProgram(kBin + "/kvl", {"-o:0,9999", "-q:" + Sample() + ":" + printer.Name()}, dir_ + "/kvl.err");
  ASSERT_GT(pid, 0);
  const std::string drawn = "printer: page 2 of job 1 on " + printer.Name();
  int status = 0;
  bool ended = false;
  for (int i = 0; i < 12000 && !Has(kvtest::ReadFile(dir_ + "/kvl.err"), drawn); ++i) {
    if (waitpid(pid, &status, WNOHANG) == pid) {
      ended = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (!ended) {
    kill(pid, SIGKILL);
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
  }
  ASSERT_FALSE(ended) << kvtest::ReadFile(dir_ + "/kvl.err");
  ASSERT_TRUE(Has(kvtest::ReadFile(dir_ + "/kvl.err"), drawn)) << kvtest::ReadFile(dir_ + "/kvl.err");
  // The job waits for its document until the printer gives it up.
  int end = 0;
  for (int wait = 0; wait < 4 && end == 0; ++wait) end = printer.WaitForJobEnd(1);
  EXPECT_NE(end, 0) << printer.JobAttributes(1);
  EXPECT_NE(end, 9) << printer.JobAttributes(1);
  EXPECT_TRUE(printer.JobFiles(1).empty());
  ASSERT_EQ(RunProgram(kBin + "/kvl", {"-o:0,2", "-q:" + Sample() + ":" + printer.Name()}, dir_ + "/next.err"), 0)
      << kvtest::ReadFile(dir_ + "/next.err");
  EXPECT_EQ(printer.WaitForJobEnd(2), 9);
  const std::vector<std::string> files = printer.JobFiles(2);
  ASSERT_EQ(files.size(), 1u);
  ASSERT_EQ(RunProgram("pdfinfo", {files[0]}, dir_ + "/info.err"), 0);
  EXPECT_TRUE(Has(kvtest::ReadFile(dir_ + "/info.err.out"), "Pages:           2"));
  ASSERT_EQ(RunProgram("qpdf", {"--check", files[0]}, dir_ + "/qpdf.err"), 0);
}

// A printer busy with another job (the test printer takes one at a time;
// this process holds one open): the run says the printer is busy, not that
// it cannot be opened, and fails.
TEST_F(PrintJourney, ABusyPrinterIsSaidToBeBusy) {
  kvtest::printer::IppPrinter printer;
  ASSERT_TRUE(printer.Ok()) << printer.StartLog();
  tagPRINTOPTS o{};
  o.copies = 1;
  o.portrait = 1;
  o.pageWidth = 10200;
  o.pageHeight = 13200;
  HDC held = gxOpenPrinter(printer.Name16().c_str(), &o, nullptr);
  ASSERT_NE(held, nullptr);
  ASSERT_TRUE(gxStartPage(held));
  ASSERT_TRUE(gxPrintPage(held));
  EXPECT_EQ(RunProgram(kBin + "/kvl", {"-q:" + Sample() + ":" + printer.Name()}, dir_ + "/kvl.err"), 2);
  const std::string err = kvtest::ReadFile(dir_ + "/kvl.err");
  EXPECT_TRUE(Has(err, "print: the printer " + printer.Name() + " is busy")) << err;
  EXPECT_FALSE(Has(err, "cannot be opened")) << err;
  EXPECT_TRUE(gxAbortPrinter(held));
}

// The output's folder takes no file (read only for the run: the superuser
// is run without the right to ignore permissions): the run says so, not
// that the printer cannot be opened.
TEST_F(PrintJourney, AReadOnlyOutputFolderIsNamedAsTheCause) {
  const std::string folder = dir_ + "/locked";
  ASSERT_TRUE(std::filesystem::create_directory(folder));
  ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
  const std::string pdf = folder + "/out.pdf";
  const std::string control = ControlFile(dir_, Sample(), "<ToFile>" + pdf + "</ToFile><HidePrintingDialog/>");
  std::vector<std::string> args = {kBin + "/kvl", "-@:" + control};
  std::string program = args[0];
  if (geteuid() == 0) {
    program = "setpriv";
    args.insert(args.begin(), {"--inh-caps", "-dac_override,-dac_read_search", "--bounding-set",
                               "-dac_override,-dac_read_search"});
  } else {
    args.erase(args.begin());
  }
  EXPECT_EQ(RunProgram(program, args, dir_ + "/kvl.err"), 2);
  const std::string err = kvtest::ReadFile(dir_ + "/kvl.err");
  EXPECT_TRUE(Has(err, "print: the folder " + folder + " cannot be written to")) << err;
  EXPECT_FALSE(Has(err, "cannot be opened")) << err;
  EXPECT_FALSE(std::filesystem::exists(pdf));
  chmod(folder.c_str(), 0755);
}

// A print asked for with a number of copies no printer job takes (outside
// 1 to 9,999), from a caller other than the command line (which keeps its
// numbers in range itself), prints nothing: no file appears and the call
// fails. The PDF export, which takes the same request, is refused alike.
TEST_F(PrintJourney, CopiesOutsideTheirRangePrintNothing) {
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  winInstallStoreUi();
  VIEWSTR* view = winLoadDocument(kvos::ToUtf16(Sample()).c_str());
  ASSERT_NE(view, nullptr);
  for (const int32_t copies : {0, -1, 10000, INT32_MIN}) {
    SCOPED_TRACE(copies);
    const std::string pdf = dir_ + "/copies.pdf";
    PRINTREQSTR r{};
    r.copies = copies;
    r.hideProgressDialog = 1;
    kvos::ToUtf16(pdf).copy(r.printToFile, 260);
    EXPECT_EQ(prnPrintDocument(nullptr, view->document, view, -1, 0, &r, nullptr, nullptr), 0);
    EXPECT_FALSE(std::filesystem::exists(pdf));
    EXPECT_EQ(prnExportPdf(view, kvos::ToUtf16(pdf).c_str(), 72, copies), 0);
    EXPECT_FALSE(std::filesystem::exists(pdf));
  }
  // One in range prints.
  PRINTREQSTR r{};
  r.copies = 2;
  r.hideProgressDialog = 1;
  kvos::ToUtf16(dir_ + "/two.pdf").copy(r.printToFile, 260);
  EXPECT_EQ(prnPrintDocument(nullptr, view->document, view, -1, 0, &r, nullptr, nullptr), 1);
  EXPECT_TRUE(std::filesystem::exists(dir_ + "/two.pdf"));
  winFreeLoadedDocument(view);
}

// A disk that fills up under a file output, at its first byte or part
// way: the print names the full disk as the cause, not the printer, fails,
// and leaves neither its file nor a temporary file beside it. (The writes
// of the file outputs go through one writer that a test can make fail as
// a full disk does.)
TEST_F(PrintJourney, AFullDiskIsNamedAsTheCause) {
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  winInstallStoreUi();
  VIEWSTR* view = winLoadDocument(kvos::ToUtf16(Sample()).c_str());
  ASSERT_NE(view, nullptr);
  char16_t current[512] = {0};
  if (!gxIsUsingDefaultPrinter(nullptr, 0)) gxGetCurrentPrinter(current, 512);
  enum Output { kPdfPrinter, kPngPrinter, kPdfExport };
  const struct {
    const char* what;
    Output output;
    const char* name;
  } outputs[] = {
      {"the PDF file printer", kPdfPrinter, "labels.pdf"},
      {"the PNG file printer", kPngPrinter, "labels.png"},
      {"a PDF export", kPdfExport, "labels.pdf"},
  };
  const auto print = [&](Output output, const std::string& file) {
    gxSetCurrentPrinter(output == kPngPrinter ? GX_PNG_PRINTER : GX_PDF_PRINTER);
    prnResetInfoContext(nullptr);
    if (output == kPdfExport) return prnExportPdf(view, kvos::ToUtf16(file).c_str(), 72, 1);
    PRINTREQSTR r{};
    r.copies = 1;
    r.hideProgressDialog = 1;
    kvos::ToUtf16(file).copy(r.printToFile, 260);
    return prnPrintDocument(nullptr, view->document, view, -1, 0, &r, nullptr, nullptr);
  };
  int n = 0;
  for (const auto& o : outputs) {
    for (const uint64_t after : {uint64_t{0}, uint64_t{2000}}) {
      SCOPED_TRACE(std::string(o.what) + ", full after " + std::to_string(after) + " bytes");
      const std::string folder = dir_ + "/full" + std::to_string(++n);
      ASSERT_TRUE(std::filesystem::create_directory(folder));
      kvos::TraceCapture(true);
      kvos::TestFailWrites(ENOSPC, after);
      const int32_t ok = print(o.output, folder + "/" + o.name);
      kvos::TestFailWrites(0);
      std::string said;
      for (const std::string& line : kvos::TraceLines()) said += line + "\n";
      kvos::TraceCapture(false);
      EXPECT_EQ(ok, 0);
      EXPECT_TRUE(Has(said, "print: ") && Has(said, "the disk is full")) << said;
      EXPECT_FALSE(Has(said, "did not take the job")) << said;
      EXPECT_TRUE(std::filesystem::is_empty(folder)) << std::filesystem::directory_iterator(folder)->path();
    }
    // With room on the disk the same output is written.
    const std::string folder = dir_ + "/room" + std::to_string(++n);
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    EXPECT_EQ(print(o.output, folder + "/" + o.name), 1) << o.what;
    EXPECT_TRUE(std::filesystem::exists(folder + "/" + o.name)) << o.what;
  }
  gxSetCurrentPrinter(current[0] ? current : nullptr);
  prnResetInfoContext(nullptr);
  winFreeLoadedDocument(view);
}

// The entries below a folder, as paths relative to it.
std::set<std::string> TreeOf(const std::string& root) {
  std::set<std::string> names;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
    names.insert(std::filesystem::relative(it->path(), root).string());
  return names;
}

// A PDF export killed midway (SIGKILL, so nothing can clean up) leaves
// nothing in the temporary folder that stays there: the document grows
// beside its target as a locked temporary file, which the next export to
// that file removes, and the design pictures' folder goes with the next
// export.
TEST_F(PrintJourney, AKilledPdfExportLeavesNothingBehindForGood) {
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  winInstallStoreUi();
  VIEWSTR* view = winLoadDocument(kvos::ToUtf16(Sample()).c_str());
  ASSERT_NE(view, nullptr);
  const std::string out = dir_ + "/out", pdf = out + "/labels.pdf";
  ASSERT_TRUE(std::filesystem::create_directory(out));
  // The private temporary folder is made before it is looked at.
  GXCHAR probe[261] = {0};
  ASSERT_EQ(gxGetTempFileNameEx(nullptr, 261, probe, 0), 1);
  std::filesystem::remove(kvos::ToUtf8(probe));
  const std::string temporary = std::getenv("TMPDIR");
  const std::set<std::string> before = TreeOf(temporary);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // Far more sheets than are written before the kill.
    _exit(prnExportPdf(view, kvos::ToUtf16(pdf).c_str(), 72, 9999) == 1 ? 0 : 1);
  }
  // Killed once the export has begun writing (its files are there).
  int status = 0;
  bool ended = false;
  for (int i = 0; i < 6000 && std::filesystem::is_empty(out); ++i) {
    if (waitpid(pid, &status, WNOHANG) == pid) {
      ended = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (!ended) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    kill(pid, SIGKILL);
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
  }
  ASSERT_FALSE(ended) << "the export ended before it was killed";
  // Left: the temporary beside the target, under the target's name.
  std::vector<std::string> left;
  for (const auto& e : std::filesystem::directory_iterator(out)) left.push_back(e.path().filename().string());
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].rfind(".labels.pdf.print-", 0), 0u) << left[0];
  // The next export to the same file removes what the killed one left.
  ASSERT_EQ(prnExportPdf(view, kvos::ToUtf16(pdf).c_str(), 72, 1), 1);
  left.clear();
  for (const auto& e : std::filesystem::directory_iterator(out)) left.push_back(e.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"labels.pdf"});
  EXPECT_EQ(TreeOf(temporary), before);
  winFreeLoadedDocument(view);
}

// A PDF export: each design of the sheet rasterised at the chosen
// resolution and placed where it prints, one image per design.
TEST_F(PrintJourney, PdfExportHasOneImagePerDesignAtTheChosenResolution) {
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  winInstallStoreUi();
  VIEWSTR* view = winLoadDocument(kvos::ToUtf16(Sample()).c_str());
  ASSERT_NE(view, nullptr);
  const std::string pdf = dir_ + "/export.pdf";
  struct Case {
    int dpi, copies, pages;
  };
  const std::vector<StockDisc> stock = SampleStockDiscs();
  ASSERT_FALSE(stock.empty());
  for (const Case c : {Case{300, 1, 1}, Case{150, 1, 1}, Case{72, 2, 2}}) {
    SCOPED_TRACE(c.dpi);
    ASSERT_EQ(prnExportPdf(view, kvos::ToUtf16(pdf).c_str(), c.dpi, c.copies), 1);
    ASSERT_EQ(RunProgram("pdfimages", {"-list", pdf}, dir_ + "/img.err"), 0);
    // "page num type width height color comp bpc enc interp object ID x-ppi y-ppi size ratio"
    std::istringstream list(kvtest::ReadFile(dir_ + "/img.err.out"));
    std::string line;
    std::getline(list, line);
    std::getline(list, line);
    int images = 0, lastPage = 0;
    while (std::getline(list, line)) {
      std::istringstream row(line);
      std::string type, color, enc, interp;
      int page = 0, num = 0, width = 0, height = 0, comp = 0, bpc = 0, object = 0, id = 0, xppi = 0, yppi = 0;
      row >> page >> num >> type >> width >> height >> color >> comp >> bpc >> enc >> interp >> object >> id >> xppi >>
          yppi;
      if (type != "image") continue;
      ++images;
      lastPage = page;
      EXPECT_NEAR(xppi, c.dpi, 1) << line;
      EXPECT_NEAR(yppi, c.dpi, 1) << line;
      // The stock table's label across at the resolution: within a tenth
      // of a millimetre and the rounding to whole pixels.
      EXPECT_NEAR(width, 2 * stock[0].radius / 25.4 * c.dpi, 0.5 + 0.1 / 25.4 * c.dpi) << line;
    }
    // Placed where the stock table puts the labels, both discs drawn.
    if (c.dpi == 300) ExpectDiscsWhereTheStockPutsThem(pdf, dir_);
    // Two designs on the sheet, each placed once per sheet.
    EXPECT_EQ(images, 2 * c.pages);
    EXPECT_EQ(lastPage, c.pages);
  }
  winFreeLoadedDocument(view);
}

TEST_F(PrintJourney, PrintsThatCannotHappenPrintNothingAndSayWhy) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* says;
  };
  const std::string missing = dir_ + "/missing.kvd";
  const Case cases[] = {
      // The test runs see no CUPS scheduler: the only printers are the
      // file printers, and -p: prints on the current printer.
      {"no printer at all", {"-p:" + Sample()}, "there is no printer to print on"},
      {"an empty -p: item", {"-p:"}, "-p: names no document to print"},
      {"a named printer that does not exist", {"-q:" + Sample() + ":No Such Printer"}, "\"No Such Printer\" cannot be opened"},
      {"a missing document", {"-p:" + missing}, "missing.kvd"},
      {"options with nothing after them", {"-p:" + Sample(), "-o:2"}, "-o: item with nothing to print after it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RunProgram(kBin + "/kvl", c.args, dir_ + "/kvl.err"), 2);
    const std::string err = kvtest::ReadFile(dir_ + "/kvl.err");
    EXPECT_TRUE(Has(err, c.says)) << err;
    EXPECT_TRUE(Has(err, "print: ")) << err;
  }
  // Control files whose Filename names no document that exists: the
  // document is named, or the control file when it names none.
  const struct {
    std::string document, says;
  } controls[] = {{missing, "missing.kvd"}, {"", "control.xml"}};
  for (const auto& c : controls) {
    SCOPED_TRACE("control file naming \"" + c.document + "\"");
    const std::string control = ControlFile(dir_, c.document, "<ToFile>" + dir_ + "/never.pdf</ToFile>");
    EXPECT_EQ(RunProgram(kBin + "/kvl", {"-@:" + control}, dir_ + "/kvl.err"), 2);
    const std::string err = kvtest::ReadFile(dir_ + "/kvl.err");
    EXPECT_TRUE(Has(err, "print: ") && Has(err, c.says)) << err;
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/never.pdf"));
  }
  // A project whose disc layout names a stock the program does not have
  // (its UTF-16 reference "#10177" changed to "#19999" in the file).
  std::string bytes = kvtest::ReadFile(Sample());
  const std::string ref("#\0" "1\0" "0\0" "1\0" "7\0" "7\0", 12);
  size_t at = 0, changed = 0;
  while ((at = bytes.find(ref, at)) != std::string::npos) {
    for (size_t k : {4u, 6u, 8u, 10u}) bytes[at + k] = '9';
    ++changed;
  }
  ASSERT_GT(changed, 0u);
  const std::string damaged = dir_ + "/nostock.kvd";
  ASSERT_TRUE(kvtest::WriteFile(damaged, bytes));
  const std::string stockless = ControlFile(dir_, damaged, "<ToFile>" + dir_ + "/nostock.pdf</ToFile>");
  EXPECT_EQ(RunProgram(kBin + "/kvl", {"-@:" + stockless}, dir_ + "/kvl.err"), 2);
  EXPECT_TRUE(Has(kvtest::ReadFile(dir_ + "/kvl.err"), "print: ")) << kvtest::ReadFile(dir_ + "/kvl.err");
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/nostock.pdf"));

  // A PDF target in a folder that does not exist: nothing is written.
  const std::string pdf = dir_ + "/no/such/folder/out.pdf";
  const std::string control = ControlFile(dir_, Sample(), "<ToFile>" + pdf + "</ToFile>");
  EXPECT_EQ(RunProgram(kBin + "/kvl", {"-@:" + control}, dir_ + "/kvl.err"), 2);
  EXPECT_FALSE(std::filesystem::exists(pdf));
  // It says that the folder is missing, not that a printer cannot open.
  const std::string err = kvtest::ReadFile(dir_ + "/kvl.err");
  EXPECT_TRUE(Has(err, "print: ") && Has(err, "the folder " + dir_ + "/no/such/folder does not exist")) << err;
  EXPECT_FALSE(Has(err, "cannot be opened")) << err;
}

// A control file that is there but cannot be read (a folder, a pipe) asked
// for something that cannot happen: the run prints nothing, says why and
// fails, and never starts the designer in its place. A control file that
// is not there at all is treated as absent: the designer starts, says that
// it could not read it, and ends with 2 as a run with a failed item.
TEST_F(PrintJourney, AControlFileThatCannotBeReadPrintsNothingAndFails) {
  const std::string folder = dir_ + "/folder.xml";
  ASSERT_TRUE(std::filesystem::create_directory(folder));
  const std::string pipe = dir_ + "/pipe.xml";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const struct {
    std::string path, says;
  } cases[] = {{folder, "it is a folder"}, {pipe, "it is not a regular file"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(RunProgram(kBin + "/kvl", {"-@:" + c.path}, dir_ + "/kvl.err", 60), 2);
    const std::string err = kvtest::ReadFile(dir_ + "/kvl.err");
    EXPECT_TRUE(Has(err, "print: " + c.path + ": the control file cannot be read: " + c.says)) << err;
    EXPECT_FALSE(Has(err, "appInit")) << err;
  }
  const std::string missing = dir_ + "/missing.xml";
  EXPECT_EQ(RunProgram(kBin + "/kvl", {"-@:" + missing}, dir_ + "/kvl.err", 60), 2);
  const std::string err = kvtest::ReadFile(dir_ + "/kvl.err");
  EXPECT_TRUE(Has(err, "The control file " + missing + " could not be read")) << err;
  EXPECT_FALSE(Has(err, "print: ")) << err;
}

// -q: naming the PDF file printer, which needs a file: the sheet goes to a
// PDF named after the document, beside it, and the run says where. Copies
// asked outside 1 to 9999 are kept within them: 0 prints one copy.
TEST_F(PrintJourney, FilePrinterNamedWithoutAFileWritesOneNamedAfterTheDocument) {
  const std::string copy = dir_ + "/my labels.kvd";
  std::filesystem::copy_file(Sample(), copy);
  ASSERT_EQ(RunProgram(kBin + "/kvl", {"-q:" + copy + ":Korvaline PDF File"}, dir_ + "/kvl.err"), 0)
      << kvtest::ReadFile(dir_ + "/kvl.err");
  const std::string pdf = dir_ + "/my labels.pdf";
  ASSERT_TRUE(std::filesystem::exists(pdf)) << kvtest::ReadFile(dir_ + "/kvl.err");
  EXPECT_TRUE(Has(kvtest::ReadFile(dir_ + "/kvl.err.out"), "-> " + pdf)) << kvtest::ReadFile(dir_ + "/kvl.err.out");
  const std::string info = kvtest::printer::PdfInfo(pdf);
  EXPECT_EQ(kvtest::printer::PdfField(info, "Pages"), "1");
  EXPECT_TRUE(Has(info, "595.26 x 841.86 pts")) << info;  // the stock's A4 sheet

  // With the Print dialog (-o:1) the user exports to a PDF file of
  // another name: that file is written, and the run names it.
  std::filesystem::remove(pdf);
  const std::string chosen = dir_ + "/chosen.pdf";
  const std::string answers = dir_ + "/answers.txt";
  kvtest::WriteFile(answers, "dialog 2002: press 52; ok\ndialog 1234: text 0 " + chosen + "; set 2 100; ok\n");
  ASSERT_EQ(RunProgram(kBin + "/kvl", {"-o:1", "-q:" + copy + ":Korvaline PDF File"}, dir_ + "/kvl.err", 120,
                       {"GX_SCRIPT=" + answers}),
            0)
      << kvtest::ReadFile(dir_ + "/kvl.err");
  EXPECT_TRUE(std::filesystem::exists(chosen)) << kvtest::ReadFile(dir_ + "/kvl.err");
  EXPECT_FALSE(std::filesystem::exists(pdf));
  const std::string said = kvtest::ReadFile(dir_ + "/kvl.err.out");
  EXPECT_TRUE(Has(said, "-> " + chosen + "\n")) << said;
  EXPECT_FALSE(Has(said, "-> " + pdf)) << said;

  const std::string control =
      ControlFile(dir_, copy, "<ToFile>" + pdf + "</ToFile><HidePrintingDialog/><Copies>0</Copies>");
  ASSERT_EQ(RunProgram(kBin + "/kvl", {"-@:" + control}, dir_ + "/kvl.err"), 0) << kvtest::ReadFile(dir_ + "/kvl.err");
  EXPECT_EQ(kvtest::printer::PdfField(kvtest::printer::PdfInfo(pdf), "Pages"), "1");
}

// No print replaces the project it comes from, nor a read-only file: a
// file printer whose file (named after the document) is the document, a
// Print\ToFile naming the document or a second name of it, a link to it,
// or a read-only target. Each run says why and fails, and the file keeps
// its bytes and its mode; no temporary file is left beside it.
TEST_F(PrintJourney, AnOutputThatIsTheDocumentOrReadOnlyIsNeverReplaced) {
  namespace fs = std::filesystem;
  const std::string sample = kvtest::ReadFile(Sample());
  struct Case {
    const char* name;
    std::string document;  // a copy of the sample
    std::string target;    // the file that must stay as it is
    std::string setup;     // "link" (hard link to the document), "symlink", "readonly" (a file of its own,
                           // 0444), "named" (a project named on the command line besides the print item)
    std::string item;      // "pdf", "png" (-q: with that file printer) or "control"
    const char* says;
  };
  const Case cases[] = {
      {"-q: on a project named *.pdf", "proj.pdf", "proj.pdf", "", "pdf", "is the document being printed"},
      {"-q: with the PNG printer on a project named *.png", "proj.png", "proj.png", "", "png",
       "is the document being printed"},
      {"ToFile naming the document", "proj.kvd", "proj.kvd", "", "control", "is the document being printed"},
      {"ToFile naming a second name of the document", "proj.kvd", "alias.pdf", "link", "control",
       "is the document being printed"},
      {"-q: whose file is a link to the document", "linked.kvd", "linked.pdf", "symlink", "pdf",
       "is the document being printed"},
      {"ToFile naming a read-only file", "proj.kvd", "locked.pdf", "readonly", "control", "File is read only"},
      {"-q: whose file is read only", "mine.kvd", "mine.pdf", "readonly", "pdf", "File is read only"},
      {"-q: with the PNG printer whose file is read only", "mine.kvd", "mine.png", "readonly", "png",
       "File is read only"},
      {"ToFile naming a project named on the command line", "proj.kvd", "other.kvd", "named", "control",
       "is a document named on the command line"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = kvtest::NewTempDir("replace");
    const std::string document = dir + "/" + c.document, target = dir + "/" + c.target;
    ASSERT_TRUE(kvtest::WriteFile(document, sample));
    if (c.setup == "link") { ASSERT_EQ(link(document.c_str(), target.c_str()), 0); }
    if (c.setup == "symlink") { ASSERT_EQ(symlink(document.c_str(), target.c_str()), 0); }
    if (c.setup == "named") { ASSERT_TRUE(kvtest::WriteFile(target, sample)); }
    if (c.setup == "readonly") {
      ASSERT_TRUE(kvtest::WriteFile(target, "kept"));
      ASSERT_EQ(chmod(target.c_str(), 0444), 0);
    }
    struct stat before {};
    ASSERT_EQ(stat(target.c_str(), &before), 0);
    const std::string bytes = kvtest::ReadFile(target);
    std::vector<std::string> args;
    if (c.item == "control")
      args = {"-@:" + ControlFile(dir, document, "<ToFile>" + target + "</ToFile><HidePrintingDialog/>")};
    else
      args = {"-q:" + document + (c.item == "pdf" ? ":Korvaline PDF File" : ":Korvaline PNG Files")};
    // A project given by name besides the print item: not opened, never replaced.
    if (c.setup == "named") args.insert(args.begin(), target);
    const std::vector<std::string> files = [&] {
      std::vector<std::string> names;
      for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
      std::sort(names.begin(), names.end());
      return names;
    }();
    const std::string errors = kvtest::NewTempDir("replace-log") + "/kvl.err";
    EXPECT_EQ(RunProgram(kBin + "/kvl", args, errors), 2);
    const std::string err = kvtest::ReadFile(errors);
    EXPECT_TRUE(Has(err, "print: ") && Has(err, c.says)) << err;
    EXPECT_TRUE(kvtest::ReadFile(target) == bytes) << "the target was replaced";
    EXPECT_TRUE(kvtest::ReadFile(document) == sample) << "the document was replaced";
    struct stat after {};
    ASSERT_EQ(stat(target.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_ino, before.st_ino);
    std::vector<std::string> now;
    for (const auto& e : fs::directory_iterator(dir)) now.push_back(e.path().filename().string());
    std::sort(now.begin(), now.end());
    EXPECT_EQ(now, files);
  }
}

// The PDF export (the Print dialog's PDF target) is refused alike: onto
// the document it exports, or onto a read-only file, nothing is written.
TEST_F(PrintJourney, PdfExportNeverReplacesTheDocumentOrAReadOnlyFile) {
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  winInstallStoreUi();
  const std::string document = dir_ + "/export.pdf";
  ASSERT_TRUE(kvtest::WriteFile(document, kvtest::ReadFile(Sample())));
  VIEWSTR* view = winLoadDocument(kvos::ToUtf16(document).c_str());
  ASSERT_NE(view, nullptr);
  const std::string locked = dir_ + "/locked.pdf";
  ASSERT_TRUE(kvtest::WriteFile(locked, "kept"));
  ASSERT_EQ(chmod(locked.c_str(), 0444), 0);
  for (const std::string& target : {document, locked}) {
    SCOPED_TRACE(target);
    const std::string bytes = kvtest::ReadFile(target);
    EXPECT_EQ(prnExportPdf(view, kvos::ToUtf16(target).c_str(), 72, 1), 0);
    EXPECT_TRUE(kvtest::ReadFile(target) == bytes) << "the target was replaced";
  }
  struct stat st {};
  ASSERT_EQ(stat(locked.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0444u);
  winFreeLoadedDocument(view);
}

// Copies given on the command line (-o:flags,copies) that no printer can
// make print nothing: the run says why and fails, and no file is written.
// (A control file's Copies element is kept to 1..9999 instead, as its own
// rule says; -o: has no such rule.) In range, the copies become pages.
TEST_F(PrintJourney, CommandLineCopiesOutOfRangePrintNothingAndSayWhy) {
  const std::string copy = dir_ + "/copies.kvd", pdf = dir_ + "/copies.pdf";
  std::filesystem::copy_file(Sample(), copy);
  const struct {
    const char* options;
    int exit;
    const char* pages;  // null: no file
  } cases[] = {{"-o:2,0", 2, nullptr}, {"-o:2,-3", 2, nullptr}, {"-o:2,10000", 2, nullptr}, {"-o:2,2", 0, "2"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    std::filesystem::remove(pdf);
    EXPECT_EQ(RunProgram(kBin + "/kvl", {c.options, "-q:" + copy + ":Korvaline PDF File"}, dir_ + "/kvl.err"), c.exit);
    const std::string err = kvtest::ReadFile(dir_ + "/kvl.err");
    if (!c.pages) {
      EXPECT_FALSE(std::filesystem::exists(pdf));
      EXPECT_TRUE(Has(err, "print: ") && Has(err, "copies")) << err;
    } else {
      ASSERT_TRUE(std::filesystem::exists(pdf)) << err;
      EXPECT_EQ(kvtest::printer::PdfField(kvtest::printer::PdfInfo(pdf), "Pages"), c.pages);
    }
  }
}

// A control file whose Print values cannot be used (a number past 32 bits)
// prints nothing; the run ends with 2 and says on standard error which
// element of which control file stopped it, as every other print that
// cannot happen does: a message box nobody sees is not enough.
TEST_F(PrintJourney, AControlFileValueThatStopsThePrintSaysWhyOnStandardError) {
  const std::string pdf = dir_ + "/never.pdf";
  const struct {
    const char* print;
    const char* element;
  } cases[] = {{"<Copies>4294967297</Copies>", "Copies"}, {"<Copies>-4294967297</Copies>", "Copies"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.print);
    const std::string control =
        ControlFile(dir_, Sample(), "<ToFile>" + pdf + "</ToFile><HidePrintingDialog/>" + std::string(c.print));
    EXPECT_EQ(RunProgram(kBin + "/kvl", {"-@:" + control}, dir_ + "/kvl.err"), 2);
    const std::string err = kvtest::ReadFile(dir_ + "/kvl.err");
    EXPECT_TRUE(Has(err, "print: ") && Has(err, "control.xml") && Has(err, c.element)) << err;
    EXPECT_FALSE(std::filesystem::exists(pdf));
  }
}

// Every print stamps the document's print time, the time its print date
// and print time fields show: a print later in the session shows when it
// printed, not when the document first needed the time. The document's
// time is set to the first day of 2001 and must be later after the print.
TEST_F(PrintJourney, APrintStampsTheDocumentsPrintTime) {
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  winInstallStoreUi();
  VIEWSTR* view = winLoadDocument(kvos::ToUtf16(Sample()).c_str());
  ASSERT_NE(view, nullptr);
  // 1 January 2001 in 100-nanosecond steps since 1601.
  const uint64_t old = 126227808000000000ull;
  view->document->printTime.dwLowDateTime = static_cast<uint32_t>(old);
  view->document->printTime.dwHighDateTime = static_cast<uint32_t>(old >> 32);
  PRINTREQSTR r{};
  r.copies = 1;
  r.hideProgressDialog = 1;
  kvos::ToUtf16(dir_ + "/stamped.pdf").copy(r.printToFile, 260);
  EXPECT_EQ(prnPrintDocument(nullptr, view->document, view, -1, 0, &r, nullptr, nullptr), 1);
  const uint64_t after = (uint64_t{view->document->printTime.dwHighDateTime} << 32) |
                         view->document->printTime.dwLowDateTime;
  EXPECT_GT(after, old);
  winFreeLoadedDocument(view);
}

// A document that is there but damaged (cut short) prints nothing from any
// print item and says why on standard error; the file printer never
// announces a file it does not write.
TEST_F(PrintJourney, ADamagedDocumentPrintsNothingAndSaysWhy) {
  const std::string bytes = kvtest::ReadFile(Sample());
  const std::string damaged = dir_ + "/damaged.kvd", pdf = dir_ + "/damaged.pdf";
  ASSERT_TRUE(kvtest::WriteFile(damaged, bytes.substr(0, bytes.size() / 2)));
  const std::vector<std::string> runs[] = {
      {"-p:" + damaged},
      {"-q:" + damaged + ":Korvaline PDF File"},
      {"-@:" + ControlFile(dir_, damaged, "<ToFile>" + pdf + "</ToFile><HidePrintingDialog/>")}};
  for (const auto& args : runs) {
    SCOPED_TRACE(args[0]);
    EXPECT_EQ(RunProgram(kBin + "/kvl", args, dir_ + "/kvl.err"), 2);
    const std::string err = kvtest::ReadFile(dir_ + "/kvl.err");
    EXPECT_TRUE(Has(err, "print: ") && Has(err, "damaged.kvd")) << err;
    EXPECT_FALSE(Has(kvtest::ReadFile(dir_ + "/kvl.err.out"), "-> ")) << kvtest::ReadFile(dir_ + "/kvl.err.out");
    EXPECT_FALSE(std::filesystem::exists(pdf));
  }
}

// A project whose layout names no stock keeps the geometry it was made
// with: printed through kvl to the PDF file printer, its sheet comes out
// as that geometry places it, as it is drawn. The sample saved with
// its disc layout's stock references taken away is such a project; its
// geometry is still the stock table's.
TEST_F(PrintJourney, ALayoutOfItsOwnGeometryPrintsWhereItsGeometryPutsTheLabels) {
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  winInstallStoreUi();
  const std::string project = dir_ + "/own-geometry.kvd";
  {
    VIEWSTR* view = winLoadDocument(kvos::ToUtf16(Sample()).c_str());
    ASSERT_NE(view, nullptr);
    LAYOUTSETSTR* set = view->document->layoutSet;
    set->layouts[0].stockRef[0] = 0;
    for (int32_t b = 0; b < stkBlockCount(set, 0); ++b) set->blocks[0][b].stockRef[0] = 0;
    EXPECT_EQ(docSaveFile(nullptr, view->document, set, kvos::ToUtf16(project).c_str(), 0, nullptr, 0), 1);
    winFreeLoadedDocument(view);
  }
  {
    // It opens again with no stock for the layout.
    VIEWSTR* view = winLoadDocument(kvos::ToUtf16(project).c_str());
    ASSERT_NE(view, nullptr);
    LAYOUTSETSTR* set = view->document->layoutSet;
    EXPECT_EQ(set->layouts[0].stockRef[0], 0);
    EXPECT_GT(stkBlockCount(set, 0), 0);
    winFreeLoadedDocument(view);
  }
  const std::string pdf = dir_ + "/own-geometry.pdf";
  const std::string control = ControlFile(dir_, project, "<ToFile>" + pdf + "</ToFile><HidePrintingDialog/>");
  ASSERT_EQ(RunProgram(kBin + "/kvl", {"-@:" + control}, dir_ + "/kvl.err"), 0) << kvtest::ReadFile(dir_ + "/kvl.err");
  EXPECT_TRUE(Has(kvtest::ReadFile(dir_ + "/kvl.err"), "-> printed")) << kvtest::ReadFile(dir_ + "/kvl.err");
  ASSERT_EQ(RunProgram("pdfinfo", {pdf}, dir_ + "/info.err"), 0);
  const std::string info = kvtest::ReadFile(dir_ + "/info.err.out");
  EXPECT_TRUE(Has(info, "Pages:           1")) << info;
  double w = 0, h = 0;
  const size_t at = info.find("Page size:");
  ASSERT_NE(at, std::string::npos) << info;
  ASSERT_EQ(std::sscanf(info.c_str() + at, "Page size: %lf x %lf pts", &w, &h), 2);
  EXPECT_NEAR(w, 210 / 25.4 * 72, 0.1);
  EXPECT_NEAR(h, 297 / 25.4 * 72, 0.1);
  // Both discs where the geometry puts them, with their text.
  ExpectDiscsWhereTheStockPutsThem(pdf, dir_);
  ASSERT_EQ(RunProgram("pdftotext", {pdf, dir_ + "/words.txt"}, dir_ + "/words.err"), 0);
  const std::string words = kvtest::ReadFile(dir_ + "/words.txt");
  EXPECT_TRUE(Has(words, "Summer") && Has(words, "Mix, volume two")) << words;
}

// A stock whose page holds two sheets, one below the other: a PDF export
// places the second sheet's designs a sheet lower, as the PDF file printer
// draws them, never on top of the first sheet's. The sample's disc sheet
// is given two sheets per page in memory; two copies fill both sheets of
// the one page.
TEST_F(PrintJourney, PdfExportPlacesASecondSheetOfAPageBelowTheFirst) {
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  winInstallStoreUi();
  VIEWSTR* view = winLoadDocument(kvos::ToUtf16(Sample()).c_str());
  ASSERT_NE(view, nullptr);
  LAYOUTSETSTR* set = view->document->layoutSet;
  SHEETLAYOUTSTR* sheet = stkLayoutSheet(set, view->layout);
  ASSERT_NE(sheet, nullptr);
  ASSERT_EQ(sheet->sheets, 1u);
  sheet->sheets = 2;
  struct Case {
    const char* name;
    bool exportPdf;
  };
  for (const Case c : {Case{"PDF file printer", false}, Case{"PDF export", true}}) {
    SCOPED_TRACE(c.name);
    const std::string pdf = dir_ + "/two-sheets.pdf";
    std::filesystem::remove(pdf);
    if (c.exportPdf) {
      ASSERT_EQ(prnExportPdf(view, kvos::ToUtf16(pdf).c_str(), 50, 2), 1);
    } else {
      PRINTREQSTR r{};
      r.copies = 2;
      r.hideProgressDialog = 1;
      kvos::ToUtf16(pdf).copy(r.printToFile, 260);
      ASSERT_EQ(prnPrintDocument(nullptr, view->document, view, -1, 0, &r, nullptr, nullptr), 1);
    }
    ASSERT_EQ(kvtest::printer::PdfField(kvtest::printer::PdfInfo(pdf), "Pages"), "1");
    ASSERT_EQ(RunProgram("pdftoppm", {"-r", "20", "-f", "1", "-l", "1", pdf, dir_ + "/two"}, dir_ + "/ppm.err"), 0);
    const Image page = ReadPpm(dir_ + "/two-1.ppm");
    ASSERT_GT(page.height, 0);
    // Red disc ink in each half of the page: the first sheet above, the
    // second below.
    int upper = 0, lower = 0;
    for (int y = 0; y < page.height; ++y)
      for (int x = 0; x < page.width; ++x)
        if (Red(page.At(x, y))) ++(y < page.height / 2 ? upper : lower);
    EXPECT_GT(upper, 0);
    EXPECT_GT(lower, upper / 2) << "upper " << upper << ", lower " << lower;
  }
  sheet->sheets = 1;
  winFreeLoadedDocument(view);
}

}  // namespace
