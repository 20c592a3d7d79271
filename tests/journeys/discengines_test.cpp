// Printing on disc devices through the print add-ons, as a user does: the
// designer's control file opens the Print dialog, the user chooses the
// add-on as the output, and the label goes to the device.
//
// The disc-printer add-on prints through a printer's driver with a setup
// prepared for it: the setup database beside the add-on (written here by
// hand from the file layout) names the test's IPP printer's driver, and
// the printer receives each label drawn where the stock places it.
//
// The LightScribe add-on burns through the system software's stand-in on a
// simulated drive: a project on a 12 cm LightScribe stock, and what the
// drive recorded (its steps and the label image, cropped to the disc).
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "doc/document.h"
#include "doc/newdocreq.h"
#include "doc/view.h"
#include "gxmemman/strings.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"
#include "gxwin/print.h"
#include "gxwin/printdriver.h"
#include "ipp_printer.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "stocks/stocks.h"
#include "windows/docframe.h"
#include "windows/docio.h"
#include "windows/docrec.h"
#include "windows/docwindow.h"
#include "windows/shell.h"
#include "windows/viewroute.h"

extern char** environ;
extern const GXRESTABLE gxres_kvl;

namespace {

namespace fs = std::filesystem;
const std::string kBin = KV_BIN_DIR;

int RunDesigner(const std::string& program, const std::vector<std::string>& args, const std::string& errors,
        const std::vector<std::string>& settings) {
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
  if (spawned != 0) return -1;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(150);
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

std::string Output(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

std::string ControlFile(const std::string& dir, const std::string& document) {
  const std::string path = dir + "/control.xml";
  kvtest::WriteFile(path, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Korvaline-Control><Filename>" + document +
                              "</Filename><Print></Print></Korvaline-Control>\n");
  return path;
}

// Little-endian fields, written one by one.
struct Out {
  std::string b;
  Out& u16(uint32_t v) {
    b.push_back(static_cast<char>(v & 0xFF));
    b.push_back(static_cast<char>((v >> 8) & 0xFF));
    return *this;
  }
  Out& u32(uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
  Out& wide(const std::u16string& s) {
    for (char16_t c : s) u16(c);
    return *this;
  }
};

// A printer family record asking for one media: the public part (220,
// version 1, the option part's length, the copies field, the form name)
// and the option "media=<name>".
std::string DevMode(const std::string& media) {
  const std::string pair = "media=" + media;
  Out options;
  options.u16(1).u16(static_cast<uint32_t>(pair.size()));
  options.b += pair;
  Out r;
  r.u16(220).u16(1).u16(static_cast<uint32_t>(options.b.size())).u16(0);
  r.u32(0x100 | 0x10000).u16(1).u16(0).u16(0).u16(0).u16(0).u16(0);
  for (size_t i = 0; i < 32; ++i) r.u16(i < media.size() && i < 31 ? static_cast<uint8_t>(media[i]) : 0);
  return r.b + options.b;
}

// The sample's stock as the product table gives it: each disc's centre on
// the A4 sheet and its radius, in millimetres.
struct Disc {
  double cx, cy, radius;
};
std::vector<Disc> SampleDiscs() {
  std::istringstream in(kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/kvl/stocks/data/products/korvaline-products.tsv"));
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> f;
    std::istringstream cells(line);
    std::string cell;
    while (std::getline(cells, cell, '\t')) f.push_back(cell);
    if (f.size() != 15 || f[1] != "KV-FF2-A4") continue;
    const double width = std::stod(f[8]), height = std::stod(f[9]), radius = std::stod(f[10]);
    int nx = 0, ny = 0;
    double x0 = 0, y0 = 0, dx = 0, dy = 0;
    if (std::sscanf(f[14].c_str(), "%d %d %lf %lf %lf %lf", &nx, &ny, &x0, &y0, &dx, &dy) != 6) return {};
    std::vector<Disc> discs;
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i) discs.push_back({x0 + width / 2 + i * dx, y0 + height / 2 + j * dy, radius});
    return discs;
  }
  return {};
}

// The box of what is printed (anything darker than near white) on a PPM
// page image, in pixels; empty when nothing is.
struct Box {
  int left = -1, top = -1, right = -1, bottom = -1;
};
Box InkBox(const std::string& ppm) {
  int w = 0, h = 0, maxval = 0, used = 0;
  Box b;
  if (std::sscanf(ppm.c_str(), "P6 %d %d %d%n", &w, &h, &maxval, &used) != 3) return b;
  const size_t at = static_cast<size_t>(used) + 1;
  if (ppm.size() < at + static_cast<size_t>(w) * h * 3) return b;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const unsigned char* p = reinterpret_cast<const unsigned char*>(ppm.data()) + at + (static_cast<size_t>(y) * w + x) * 3;
      if (std::min({p[0], p[1], p[2]}) > 230) continue;
      if (b.left < 0 || x < b.left) b.left = x;
      if (x > b.right) b.right = x;
      if (b.top < 0) b.top = y;
      b.bottom = y;
    }
  return b;
}

TEST(DiscEngineJourney, TheDiscPrinterAddOnPrintsEachLabelWhereTheStockPlacesIt) {
  kvtest::printer::IppPrinter printer;
  ASSERT_TRUE(printer.Ok()) << printer.StartLog();
  // What drives the printer, as the add-on will ask it.
  char16_t driver[256] = {0}, uri[512] = {0};
  ASSERT_TRUE(gxGetPrinterDriver(printer.Name16().c_str(), driver, 256, uri, 512));
  ASSERT_NE(driver[0], 0);
  GXPRINTERMEDIA media{};
  ASSERT_TRUE(gxGetPrinterMedia(printer.Name16().c_str(), &media));
  const std::string mediaName = kvos::ToUtf8(media.media);
  ASSERT_FALSE(mediaName.empty());

  // A program folder of the user's own (the build's files, linked), with a
  // setup database beside the add-on: one setup, "Yurex", for that driver.
  const std::string dir = kvtest::NewTempDir("flashcd");
  const std::string program = dir + "/program";
  ASSERT_EQ(std::system(("cp -al '" + kBin + "' '" + program + "'").c_str()), 0);
  const std::string dm = DevMode(mediaName);
  const std::u16string setup = u"Yurex", drv = driver, file = u"print";
  Out db;
  db.u32(0xFF004342).u16(12).u16(36).u16(1).u16(2).u32(1);
  db.u32(static_cast<uint32_t>(setup.size())).u32(static_cast<uint32_t>(drv.size())).u32(static_cast<uint32_t>(file.size()));
  db.u32(static_cast<uint32_t>(dm.size())).u32(0).u32(0).u32(0).u32(0).u32(0);
  db.wide(setup).wide(drv).wide(file);
  db.b += dm;
  ASSERT_TRUE(kvtest::WriteFile(program + "/printaddon/inkcd_journey.db", db.b));

  // The sample printed with the Print dialog, the CD/DVD Printer chosen as
  // the output (the first add-on listed after the standard printer).
  const std::string document = dir + "/summer.kvd";
  fs::copy_file(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd", document);
  const std::string script = dir + "/answers.txt";
  kvtest::WriteFile(script, "dialog 2002: pick 5 1; ok\n");
  const int rc = RunDesigner(program + "/kvl", {"-@:" + ControlFile(dir, document)}, dir + "/kvl.err",
                     {"GX_SCRIPT=" + script});
  const std::string err = kvtest::ReadFile(dir + "/kvl.err");
  ASSERT_EQ(rc, 0) << err;
  EXPECT_NE(err.find("dialog 2002"), std::string::npos) << err;

  // One job a label: each a page of the setup's media with the label drawn
  // where the sheet has it.
  const std::vector<Disc> discs = SampleDiscs();
  ASSERT_EQ(discs.size(), 2u);
  std::vector<std::string> pdfs;
  for (int32_t job = 1; job <= 8; ++job) {
    const std::vector<std::string> files = printer.JobFiles(job);
    if (files.empty()) break;
    EXPECT_EQ(printer.WaitForJobEnd(job), 9) << "job " << job << " completed";
    pdfs.insert(pdfs.end(), files.begin(), files.end());
  }
  ASSERT_FALSE(pdfs.empty()) << err;
  ASSERT_LE(pdfs.size(), discs.size());
  for (size_t i = 0; i < pdfs.size(); ++i) {
    SCOPED_TRACE(pdfs[i]);
    const std::string info = Output("pdfinfo '" + pdfs[i] + "'");
    double pw = 0, ph = 0;
    const size_t at = info.find("Page size:");
    ASSERT_NE(at, std::string::npos) << info;
    ASSERT_EQ(std::sscanf(info.c_str() + at, "Page size: %lf x %lf", &pw, &ph), 2);
    EXPECT_NEAR(pw * 25.4 / 72, media.width / 100.0, 1.0);
    EXPECT_NEAR(ph * 25.4 / 72, media.length / 100.0, 1.0);
    const std::string ppm = dir + "/page" + std::to_string(i);
    ASSERT_EQ(std::system(("pdftoppm -r 50 -singlefile '" + pdfs[i] + "' '" + ppm + "'").c_str()), 0);
    const Box box = InkBox(kvtest::ReadFile(ppm + ".ppm"));
    ASSERT_GE(box.left, 0) << "the label is printed";
    // The label's ink lies within the disc the stock places there (50
    // dots per inch: 1.97 per millimetre), and spans most of it.
    const double mm = 25.4 / 50;
    bool inside = false;
    for (const Disc& d : discs) {
      inside = inside || (box.left * mm >= d.cx - d.radius - 3 && (box.right + 1) * mm <= d.cx + d.radius + 3 &&
                          box.top * mm >= d.cy - d.radius - 3 && (box.bottom + 1) * mm <= d.cy + d.radius + 3 &&
                          (box.right - box.left + 1) * mm > d.radius);
    }
    EXPECT_TRUE(inside) << box.left * mm << "," << box.top * mm << " - " << box.right * mm << "," << box.bottom * mm;
  }
}

// A 12 cm LightScribe stock of the user's own.
const char kLightScribeStocks[] =
    "version 0x50010\nstrings utf16\ntitle LightScribe discs\n"
    "type LSDisc\n  description LightScribe disc\n  group Disc\n  compatible LSDisc\n  size 120mm 120mm\n"
    "stock LightScribe disc 12 cm\n  id 9401\n  description A LightScribe disc\n  category LightScribe\n"
    "  page 120mm 120mm\n  attribute CustomPrintDLL = etchcdprint\n  attribute CustomPrintParams = FULLCD\n"
    "part Disc\n  type LSDisc\n  disc\n  size 120mm 120mm\n  origin 0mm 0mm\n  hole 15mm\n";

class LightScribeJourney : public ::testing::Test {
 protected:
  void SetUp() override {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    gxScriptClear();
    dir_ = kvtest::NewTempDir("lsjourney");
    ASSERT_TRUE(kvtest::WriteFile(dir_ + "/stocks.txt", kLightScribeStocks));
    fs::create_directories(dir_ + "/TEMPLATE");
    ASSERT_EQ(std::system(("'" + kBin + "/stockbuild' '" + dir_ + "/stocks.txt' '" + dir_ + "/TEMPLATE/ls.dbx'").c_str()),
              0);
    stkResetStockFilesForTest();
    ASSERT_EQ(stkScanStockFolder(kvos::ToUtf16(dir_ + "/TEMPLATE/").c_str()), 1);
    if (!gxClassExists(WIN_BOARD_CLASS)) winRegisterBoardClass(nullptr);
    GXWNDCLASS frame{0, winViewFrameProc, 3, nullptr, u"KVE_BCPX"};
    GXWNDCLASS view{0, winViewWindowProc, 1, nullptr, u"BCPXCHILD"};
    if (!gxClassExists(frame.className)) gxRegisterClass(&frame);
    if (!gxClassExists(view.className)) gxRegisterClass(&view);
    ASSERT_TRUE(gxCfgOpen(u"KVLSJOURNEY"));
    ASSERT_EQ(winInitDesignShell(nullptr, nullptr), 1);
    client_ = gxTestCreateMdiClient(HWND(), nullptr);
    ASSERT_TRUE(client_);
  }
  void TearDown() override {
    DestroyWindow(client_);
    mnhWndMDIClient = HWND();
    gxPump();
    winShellCleanup();
    gxCfgClose(0);
    stkResetStockFilesForTest();
  }
  HWND client_;
  std::string dir_;
};

TEST_F(LightScribeJourney, TheLabelIsBurntOnTheSimulatedDriveCroppedToTheDisc) {
  // A project on the LightScribe stock, saved.
  NEWDOCREQSTR request{};
  request.layoutCount = 1;
  gxCopyString(request.layouts[0].stockReference, u"#9401,0", NEWDOC_REF_CHARS);
  HWND board = winNewDocWindow(nullptr, nullptr, &request, 0);
  ASSERT_TRUE(board);
  DOCWINSTR* record = winGetDocWin(board);
  ASSERT_NE(record, nullptr);
  const std::string document = dir_ + "/burn.kvd";
  std::u16string name = kvos::ToUtf16(document);
  ASSERT_EQ(winSaveDocument(record->view, HWND(), name.data(), 0, 1), 1);
  SendMessage(board, WM_CLOSE, 0, 0);

  // The simulated drive: a 12 cm disc of 58 mm outer radius, the drive at
  // 11811 dots per metre.
  kvtest::WriteFile(dir_ + "/drives.ini", "[drive]\npath=E\nname=Sim Drive\nvendor=Korvaline\nmodel=LS-1\n"
                                          "outer=58000\ninner=21500\nresolution=11811\ndisc=1\n");
  const std::string script = dir_ + "/answers.txt";
  // The Print dialog with LightScribe as the output; Ready to Print; the
  // finished message.
  kvtest::WriteFile(script, "dialog 2002: pick 5 1; ok\ndialog 11: ok\nbox * -> 1\n");
  // The designer finds its stocks in its program folder: one of the user's
  // own (the build's files, linked) with the LightScribe stock added.
  const std::string program = dir_ + "/program";
  ASSERT_EQ(std::system(("cp -al '" + kBin + "' '" + program + "'").c_str()), 0);
  fs::copy_file(dir_ + "/TEMPLATE/ls.dbx", program + "/TEMPLATE/ls.dbx");
  const int rc = RunDesigner(program + "/kvl", {"-@:" + ControlFile(dir_, document)}, dir_ + "/kvl.err",
                     {"GX_SCRIPT=" + script, "KV_LIGHTSCRIBE_DRIVES=" + dir_ + "/drives.ini"});
  const std::string err = kvtest::ReadFile(dir_ + "/kvl.err");
  ASSERT_EQ(rc, 0) << err;
  EXPECT_NE(err.find("Finished writing to the LightScribe medium."), std::string::npos) << err;

  // The page image is the 120 mm disc at 11811 dots per metre (1417
  // pixels); the drive burns the square of the disc's outer radius:
  // 11811 x 2 x 58000 / 1,000,000 = 1370 pixels.
  const int32_t page = static_cast<int32_t>(std::lround(11811 * 120 / 1000.0));
  ASSERT_EQ(page, 1417);
  const int32_t side = static_cast<int32_t>(int64_t{11811} * 2 * 58000 / 1000000);
  const std::string log = kvtest::ReadFile(dir_ + "/drives.ini.log");
  const std::string burnt = "print E quality 0 level 0 " + std::to_string(side) + "x" + std::to_string(side) + " -> ";
  EXPECT_NE(log.find("exclusive E\n"), std::string::npos) << log;
  EXPECT_NE(log.find("media E level 0\n"), std::string::npos) << log;
  const size_t at = log.find(burnt);
  ASSERT_NE(at, std::string::npos) << log;
  EXPECT_NE(log.find("tray open E\n", at), std::string::npos) << log;
  EXPECT_NE(log.find("release E\n", at), std::string::npos) << log;
  const size_t nameAt = at + burnt.size();
  const std::string label = kvtest::ReadFile(dir_ + "/" + log.substr(nameAt, log.find('\n', nameAt) - nameAt));
  ASSERT_GE(label.size(), 54u);
  uint32_t w = 0, h = 0, offset = 0;
  std::memcpy(&offset, label.data() + 10, 4);
  std::memcpy(&w, label.data() + 18, 4);
  std::memcpy(&h, label.data() + 22, 4);
  EXPECT_EQ(w, static_cast<uint32_t>(side));
  EXPECT_EQ(h, static_cast<uint32_t>(side));
  const uint32_t stride = (w * 3 + 3) & ~3u;
  EXPECT_EQ(label.size(), offset + stride * h) << "every row of the square, each padded to four bytes";
}

// The LightScribe drive burns LightScribe discs, which a stock naming its
// add-on describes; the sample's sheet of two disc labels is none. With a
// drive at hand the Print dialog does not offer it for the sheet: the
// output the user picks second is no output at all, the sheet goes to the
// file asked for and nothing reaches the drive.
TEST_F(LightScribeJourney, TheSampleSheetIsNotOfferedToTheDrive) {
  kvtest::WriteFile(dir_ + "/drives.ini", "[drive]\npath=E\nname=Sim Drive\nvendor=Korvaline\nmodel=LS-1\n"
                                          "outer=58000\ninner=21500\nresolution=11811\ndisc=1\n");
  const std::string document = dir_ + "/summer.kvd";
  fs::copy_file(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd", document);
  const std::string pdf = dir_ + "/summer.pdf";
  const std::string control = dir_ + "/tofile.xml";
  kvtest::WriteFile(control, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Korvaline-Control><Filename>" + document +
                                 "</Filename><Print><ToFile>" + pdf + "</ToFile></Print></Korvaline-Control>\n");
  const std::string script = dir_ + "/answers.txt";
  kvtest::WriteFile(script, "dialog 2002: pick 5 1; ok\n");
  const int rc = RunDesigner(kBin + "/kvl", {"-@:" + control}, dir_ + "/kvl.err",
                             {"GX_SCRIPT=" + script, "KV_LIGHTSCRIBE_DRIVES=" + dir_ + "/drives.ini"});
  const std::string err = kvtest::ReadFile(dir_ + "/kvl.err");
  EXPECT_EQ(err.find("a page could not be printed"), std::string::npos) << err;
  EXPECT_EQ(err.find("LightScribe media"), std::string::npos) << "the drive is never asked: " << err;
  EXPECT_EQ(kvtest::ReadFile(dir_ + "/drives.ini.log").find("print E"), std::string::npos);
  EXPECT_EQ(rc, 0) << err;
  EXPECT_TRUE(fs::exists(pdf)) << err;
}

}  // namespace
