// A new project on a stock, through the designer's new-document window:
// made on a shipped stock, saved, and listed by another process (kvproject)
// with the stock's blocks as the stock table describes them; saved again
// over a file the user may not write ("File is read only", the file as it
// was). Then the design images of a 4.75 in disc label exported by the
// designer's control file (kvl -@): their size at a resolution, the disc
// transparent outside the disc and inside its centre hole, read back by
// libpng's own decoder; and exports that cannot happen (past the largest
// image, a missing or read-only folder) leave no file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "doc/document.h"
#include "doc/layoutset.h"
#include "doc/newdocreq.h"
#include "doc/view.h"
#include "gxmemman/strings.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "pngalpha.h"
#include "stocks/layoutgeom.h"
#include "stocks/stocks.h"
#include "toolrun.h"
#include "windows/docexport.h"
#include "windows/docframe.h"
#include "windows/docio.h"
#include "windows/docrec.h"
#include "windows/docwindow.h"
#include "windows/shell.h"
#include "windows/viewroute.h"

extern const GXRESTABLE gxres_kvl;

namespace {

const std::string kBin = KV_BIN_DIR;

// Lets a user other than the owner into every folder on the way.
void OpenFolders(std::string folder) {
  for (; folder.size() > 1; folder = folder.substr(0, folder.rfind('/'))) chmod(folder.c_str(), 0755);
}

// Runs body in a child as an unprivileged user (root writes anywhere);
// the child's exit status.
template <typename F>
int AsUser(F body) {
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(90);
    _exit(body());
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

class NewDocJourney : public ::testing::Test {
 protected:
  void SetUp() override {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    gxScriptClear();
    dir_ = kvtest::NewTempDir("newdoc");
    if (!gxClassExists(WIN_BOARD_CLASS)) winRegisterBoardClass(nullptr);
    GXWNDCLASS frame{0, winViewFrameProc, 3, nullptr, u"KVE_BCPX"};
    GXWNDCLASS view{0, winViewWindowProc, 1, nullptr, u"BCPXCHILD"};
    if (!gxClassExists(frame.className)) gxRegisterClass(&frame);
    if (!gxClassExists(view.className)) gxRegisterClass(&view);
    ASSERT_TRUE(gxCfgOpen(u"KVNEWDOCJOURNEY"));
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
  }
  static VIEWSTR* ViewOf(HWND board) {
    DOCWINSTR* r = winGetDocWin(board);
    return r ? r->view : nullptr;
  }
  HWND client_;
  std::string dir_;
};

// The shipped standard stock 2001 as its table describes it: "Disc labels,
// 2 per sheet (A4)", two disc parts of type DiscLabel.
TEST_F(NewDocJourney, ANewProjectOnAShippedStockSavesAndReopensElsewhere) {
  NEWDOCREQSTR request{};
  request.layoutCount = 1;
  gxCopyString(request.layouts[0].stockReference, u"#2001,0", NEWDOC_REF_CHARS);
  HWND board = winNewDocWindow(nullptr, nullptr, &request, 0);
  ASSERT_TRUE(board);
  VIEWSTR* view = ViewOf(board);
  ASSERT_NE(view, nullptr);
  DOCUMENTSTR* d = view->document;
  ASSERT_NE(d->layoutSet, nullptr);
  EXPECT_EQ(d->path[0], 0) << "a new project has no file yet";
  EXPECT_EQ(d->untitledNumber > 0, true);

  const std::string path = dir_ + "/discs.kvd";
  std::u16string name = kvos::ToUtf16(path);
  ASSERT_EQ(winSaveDocument(view, HWND(), name.data(), 0, 1), 1);
  EXPECT_EQ(d->modified, 0);

  // Another process reads the file.
  const ToolRun listed = RunTool("kvproject", "'" + path + "'");
  ASSERT_EQ(listed.status, 0);
  std::vector<std::string> layouts, blocks;
  for (const std::string& l : listed.lines) {
    if (l.rfind("layout ", 0) == 0) layouts.push_back(l);
    if (l.rfind("  block ", 0) == 0) blocks.push_back(l);
  }
  ASSERT_EQ(layouts.size(), 1u);
  // A one-sided sheet is kept with two sides (the back unused).
  EXPECT_EQ(layouts[0], "layout 0: stock #2001,0 \"Disc labels, 2 per sheet (A4)\", 2 blocks, 2 sides per label");
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[0], "  block 0 \"Disc label, large hole\" (DiscLabel): 1 designs");
  EXPECT_EQ(blocks[1], "  block 1 \"Disc label, small hole\" (DiscLabel): 1 designs");

  // Saved again over a file the user may not write (in a folder the user
  // may write): the message, and the file as it was.
  const std::string before = kvtest::ReadFile(path);
  ASSERT_FALSE(before.empty());
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  OpenFolders(dir_);
  ASSERT_EQ(chmod(dir_.c_str(), 0777), 0);
  d->modified = 1;
  const int status = AsUser([&] {
    gxTraceCapture(true);
    gxScriptAdd("box * -> 1");
    const int32_t saved = winSaveDocument(view, HWND(), name.data(), 0, 1);
    bool told = false;
    for (const std::string& line : gxTraceLines()) told = told || line.find("File is read only") != std::string::npos;
    return saved ? 1 : told ? 0 : 2;
  });
  EXPECT_EQ(status, 0) << (status == 1 ? "the save reported success" : "no \"File is read only\" message");
  EXPECT_EQ(kvtest::ReadFile(path), before);
  chmod(path.c_str(), 0644);
  d->modified = 0;
  SendMessage(board, WM_CLOSE, 0, 0);
}

// Every shipped stock: a new project on it, saved, opened again and saved
// under the same name, gives the same bytes: opening a project adds
// nothing its first save left out (the sides' colour-scheme names were).
TEST_F(NewDocJourney, EveryShippedStockSavesTheSameAfterReopening) {
  ASSERT_EQ(stkScanStockFiles(), 1);
  const STKFILETABLE* files = stkStockFileTable();
  ASSERT_NE(files, nullptr);
  std::vector<int32_t> ids;
  for (int32_t f = 0; f < files->count; ++f) {
    const LABELSTOCKFILESTR* file = files->entries[f].file;
    for (uint16_t i = 0; file && file->ids && i < file->idCount; ++i) ids.push_back(file->ids[i].kind);
  }
  ASSERT_GE(ids.size(), 186u);
  const std::string path = dir_ + "/stock.kvd";
  std::u16string name = kvos::ToUtf16(path);
  int32_t differing = 0;
  for (const int32_t id : ids) {
    SCOPED_TRACE("stock #" + std::to_string(id));
    NEWDOCREQSTR request{};
    request.layoutCount = 1;
    const std::u16string ref = u"#" + kvos::ToUtf16(std::to_string(id)) + u",0";
    gxCopyString(request.layouts[0].stockReference, ref.c_str(), NEWDOC_REF_CHARS);
    HWND board = winNewDocWindow(nullptr, nullptr, &request, 0);
    ASSERT_TRUE(board);
    VIEWSTR* view = ViewOf(board);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(winSaveDocument(view, HWND(), name.data(), 0, 1), 1);
    SendMessage(board, WM_CLOSE, 0, 0);
    const std::string first = kvtest::ReadFile(path);
    VIEWSTR* again = winLoadDocument(name.c_str());
    ASSERT_NE(again, nullptr);
    ASSERT_EQ(winSaveDocument(again, HWND(), name.data(), 0, 1), 1);
    winFreeLoadedDocument(again);
    const std::string second = kvtest::ReadFile(path);
    if (second != first) {
      size_t at = 0;
      while (at < first.size() && at < second.size() && first[at] == second[at]) ++at;
      ADD_FAILURE() << "the reopened project saves differently from byte " << at << " of " << first.size() << " ("
                    << second.size() << " now)";
      ++differing;
    }
  }
  EXPECT_EQ(differing, 0) << "of " << ids.size() << " stocks";
}

// A 4.75 in disc label (5700 units) with a 1.5 in centre hole (1800 units)
// on a sheet of its own size, made by the new-document window from the
// geometry a custom stock gives.
class ExportJourney : public NewDocJourney {
 protected:
  void MakeDiscProject(const std::string& path) {
    static LABELPARTSTR parts[1] = {
        {GEO_DISC | GEO_FRONT_USED, 1, 1, 0, 0, 5700, 5700, 0, 0, 0, 0, 0, 0, 0, 0, 1800, 0},
    };
    NEWDOCREQSTR request{};
    request.layoutCount = 1;
    request.layouts[0].ownGeometry = 1;
    request.layouts[0].sheet = SHEETLAYOUTSTR{0, nullptr, 0, 5700, 5700, 1, 1, 1, 1};
    request.layouts[0].parts = parts;
    HWND board = winNewDocWindow(nullptr, nullptr, &request, 0);
    ASSERT_TRUE(board);
    VIEWSTR* view = ViewOf(board);
    ASSERT_NE(view, nullptr);
    std::u16string name = kvos::ToUtf16(path);
    ASSERT_EQ(winSaveDocument(view, HWND(), name.data(), 0, 1), 1);
    SendMessage(board, WM_CLOSE, 0, 0);
  }
  // kvl -@ with a control file that exports the project's design.
  int Export(const std::string& project, const std::string& out, const std::string& type, int dpi) {
    const std::string control = dir_ + "/export.xml";
    const std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Korvaline-Control><Filename>" + project +
                            "</Filename><Print><PreviewBmp><Type>" + type + "</Type><DPI>" + std::to_string(dpi) +
                            "</DPI><Filename>" + out + "</Filename></PreviewBmp></Print></Korvaline-Control>\n";
    if (!kvtest::WriteFile(control, xml)) return -1;
    const std::string command =
        "timeout 300 '" + kBin + "/kvl' '-@:" + control + "' >/dev/null 2>'" + dir_ + "/kvl.err'";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

TEST_F(ExportJourney, ExportsTheDiscAtItsSizeWithItsMask) {
  const std::string project = dir_ + "/disc.kvd";
  MakeDiscProject(project);
  ASSERT_TRUE(std::filesystem::exists(project));

  // PNG at 200 dpi: 4.75 in x 200 = 950 pixels a side.
  const std::string png = dir_ + "/disc.png";
  ASSERT_EQ(Export(project, png, "png", 200), 0) << kvtest::ReadFile(dir_ + "/kvl.err");
  RgbaImage image;
  ASSERT_TRUE(ReadPngRgba(png, &image));
  EXPECT_EQ(image.width, 950);
  EXPECT_EQ(image.height, 950);
  // The hole is 1.5 in across: 150 pixels from the centre; the disc 475.
  struct Point {
    int32_t x, y;
    uint8_t alpha;
    const char* where;
  } points[] = {
      {0, 0, 0, "corner, outside the disc"},          {949, 949, 0, "far corner"},
      {475, 475, 0, "centre, inside the hole"},        {475 + 140, 475, 0, "just inside the hole"},
      {475 + 160, 475, 255, "just outside the hole"},  {475, 475 - 300, 255, "on the disc"},
      {475 + 470, 475, 255, "just inside the rim"},    {60, 60, 0, "between the rim and the corner"},
  };
  for (const Point& p : points) EXPECT_EQ(image.Alpha(p.x, p.y), p.alpha) << p.where;

  // The same at 600 dpi: 2850 pixels.
  ASSERT_EQ(Export(project, png, "png", 600), 0) << kvtest::ReadFile(dir_ + "/kvl.err");
  ASSERT_TRUE(ReadPngRgba(png, &image));
  EXPECT_EQ(image.width, 2850);
  EXPECT_EQ(image.height, 2850);

  // BMP: its header gives the size, its pixels per metre the resolution.
  const std::string bmp = dir_ + "/disc.bmp";
  ASSERT_EQ(Export(project, bmp, "bmp", 200), 0) << kvtest::ReadFile(dir_ + "/kvl.err");
  const std::string b = kvtest::ReadFile(bmp);
  ASSERT_GE(b.size(), 54u);
  auto le32 = [&](size_t at) {
    return static_cast<int32_t>(uint8_t(b[at]) | (uint8_t(b[at + 1]) << 8) | (uint8_t(b[at + 2]) << 16) |
                                (uint32_t(uint8_t(b[at + 3])) << 24));
  };
  EXPECT_EQ(b.substr(0, 2), "BM");
  EXPECT_EQ(le32(18), 950);
  EXPECT_EQ(le32(22), 950);
  EXPECT_EQ(le32(38), 7874);  // 200 dpi in pixels per metre

  // Past the largest image (7000 pixels a side): 1500 dpi gives 7125.
  const std::string big = dir_ + "/big.png";
  EXPECT_NE(Export(project, big, "png", 1500), 0);
  EXPECT_FALSE(std::filesystem::exists(big));
  // A folder that is not there.
  EXPECT_NE(Export(project, dir_ + "/missing/disc.png", "png", 200), 0);
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/missing"));
}

// A folder the user may not write: the export says it cannot save, and
// nothing lands there.
TEST_F(ExportJourney, ARefusedFolderGetsNoFile) {
  const std::string project = dir_ + "/disc.kvd";
  MakeDiscProject(project);
  VIEWSTR* view = winLoadDocument(kvos::ToUtf16(project).c_str());
  ASSERT_NE(view, nullptr);
  const std::string folder = dir_ + "/locked";
  ASSERT_TRUE(std::filesystem::create_directory(folder));
  ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
  OpenFolders(dir_);
  const std::u16string out = kvos::ToUtf16(folder + "/disc.png");
  const int status = AsUser([&] {
    int32_t error = 0;
    const int32_t done =
        winExportDesignImage(view, view->document->layoutSet, out.c_str(), WIN_EXPORT_PNG, 200, -1, -1, 0, &error);
    return done ? 1 : error == WIN_EXPORT_CANNOT_SAVE ? 0 : 2;
  });
  EXPECT_EQ(status, 0);
  chmod(folder.c_str(), 0755);
  EXPECT_TRUE(std::filesystem::is_empty(folder));
  winFreeLoadedDocument(view);
}

}  // namespace
