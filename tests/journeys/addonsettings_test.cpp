// A project on a stock of the disc-drive add-on printed without the Print
// dialog (as a control file asks for it), with the add-on's settings file
// edited by hand: the quality kept for the drive's setup ("DeviceBin") is
// one the drive offers, or something no list holds. The drive is asked to
// print in the kept quality when the drive offers it, else in its default
// quality; nothing the drive never offered reaches it.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "doc/document.h"
#include "doc/newdocreq.h"
#include "doc/view.h"
#include "gxmemman/strings.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "printing/addons.h"
#include "gxmemman/pool.h"
#include "printing/printing.h"
#include "stocks/catalog.h"
#include "stocks/catalogues.h"
#include "stocks/stocks.h"
#include "windows/docframe.h"
#include "windows/docio.h"
#include "windows/docrec.h"
#include "windows/docwindow.h"
#include "windows/shell.h"

extern const GXRESTABLE gxres_kvl;

namespace {

std::string ProgramFolder() {
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return ".";
  path[n] = 0;
  const std::string p(path);
  return p.substr(0, p.rfind('/'));
}

constexpr char16_t kSettingsKey[] = u"KVADDONSETTINGSJOURNEY";

class AddOnSettingsJourney : public ::testing::Test {
 protected:
  void SetUp() override {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    gxScriptClear();
    dir_ = kvtest::NewTempDir("addonsettings");
    if (!gxClassExists(WIN_BOARD_CLASS)) winRegisterBoardClass(nullptr);
    GXWNDCLASS frame{0, winViewFrameProc, 3, nullptr, u"KVE_BCPX"};
    GXWNDCLASS view{0, winViewWindowProc, 1, nullptr, u"BCPXCHILD"};
    if (!gxClassExists(frame.className)) gxRegisterClass(&frame);
    if (!gxClassExists(view.className)) gxRegisterClass(&view);
    ASSERT_TRUE(gxCfgOpen(kSettingsKey));
    ASSERT_EQ(winInitDesignShell(nullptr, nullptr), 1);
    client_ = gxTestCreateMdiClient(HWND(), nullptr);
    ASSERT_TRUE(client_);
    // A disc of the drives' first setup (the add-on's drives offer two
    // qualities, "Fast" and "Best!").
    const std::string stocks = dir_ + "/stocks/";
    std::filesystem::create_directories(stocks);
    ASSERT_TRUE(kvtest::WriteFile(stocks + "drive.txt",
                                  "stock Drive disc\n  id 7641\n  page 120mm 120mm\n"
                                  "  attribute CustomPrintType = USE_BITMAP\n"
                                  "  attribute CustomPrintDLL = kvdrivecdprint\\DiscA\n"
                                  "part Disc\n  type DriveDisc\n  disc\n  origin 0mm 0mm\n  size 118mm 118mm\n"
                                  "  hole 15mm\n"));
    ASSERT_EQ(std::system((std::string(KV_BIN_DIR) + "/stockbuild '" + stocks + "drive.txt' '" + stocks +
                           "drive.dbx' > /dev/null")
                              .c_str()),
              0);
    stkResetStockFilesForTest();
    ASSERT_EQ(stkScanStockFolder(kvos::ToUtf16(stocks).c_str()), 1);
    // The templates catalogue offers it (Labels > Discs > Drives): the
    // add-on is one a stock of the label type names.
    catFree(5);
    catFree(0);
    catDefineAll();
    CATALOGSTR* entries = catCatalogue(0);
    entries->tree = gxInitHList(1);
    CATALOGSTR* templates = catCatalogue(5);
    templates->tree = gxInitHList(1);
    GXHLISTITEM* labels = gxAddHListItem(templates->tree, nullptr, u"Labels", 0, 0, 0, 0, -1);
    GXHLISTITEM* discs = gxAddHListItem(templates->tree, labels, u"Discs", 0, 0, 0, 0, -1);
    GXHLISTITEM* drives = gxAddHListItem(templates->tree, discs, u"Drives", 0, 0, 0, 0, -1);
    auto* e = static_cast<CATSTOCKENTRYSTR*>(vpAlloc(gxHListPool(entries->tree), sizeof(CATSTOCKENTRYSTR)));
    ASSERT_TRUE(e);
    e->head.kind = CATENTRY_STOCK;
    const std::u16string ref = u"#7641,0";
    e->head.nameOffset = catPoolAppend(entries, 0, static_cast<uint32_t>((ref.size() + 1) * 2), ref.c_str());
    e->description = e->printAddOn = e->keywords = -1;
    ASSERT_TRUE(gxAddHListItem(templates->tree, drives, u"Drive disc", reinterpret_cast<intptr_t>(e), 0, 0, 0, -1));
    module_ = dlopen((ProgramFolder() + "/printaddon/kvdrivecdprint.so").c_str(), RTLD_NOW);
    ASSERT_NE(module_, nullptr) << dlerror();
    qualities_ = reinterpret_cast<const char* (*)()>(dlsym(module_, "TestEngineQualities"));
    reset_ = reinterpret_cast<void (*)()>(dlsym(module_, "TestEngineReset"));
    ASSERT_TRUE(qualities_ && reset_);
  }
  void TearDown() override {
    if (client_) DestroyWindow(client_);
    mnhWndMDIClient = HWND();
    gxPump();
    winShellCleanup();
    prnReleaseEngineCache();
    if (module_) dlclose(module_);
    gxCfgClose(0);
    gxScriptClear();
    catFree(5);
    catFree(0);
    catDefineAll();
    stkResetStockFilesForTest();
  }
  // The settings file as a hand would leave it, read as the program starts.
  void WriteSettings(const std::string& text) {
    gxCfgClose(0);
    const std::string folder = std::string(std::getenv("XDG_CONFIG_HOME")) + "/korvaline";
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(kvtest::WriteFile(folder + "/" + kvos::ToUtf8(kSettingsKey) + ".cfg", text));
    ASSERT_TRUE(gxCfgOpen(kSettingsKey));
  }
  std::string dir_;
  HWND client_ = HWND();
  void* module_ = nullptr;
  const char* (*qualities_)() = nullptr;
  void (*reset_)() = nullptr;
};

TEST_F(AddOnSettingsJourney, ASilentPrintAsksTheDriveOnlyForAQualityItOffers) {
  const struct {
    const char* what;
    const char* kept;  // the "DeviceBin" line's value
    const char* asked;  // the quality the drive is asked for
  } cases[] = {
      {"the drive's second quality", "1", "1\n"},
      {"the first", "0", "0\n"},
      {"one past the drive's two", "2", "0\n"},
      {"far past them", "70000", "0\n"},
      {"below them", "-1", "0\n"},
      {"no number", "best", "0\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteSettings(std::string("[Print\\Addon\\kvdrivecdprint\\DiscA]\nDevice=0\nDeviceBin=") + c.kept + "\n");
    NEWDOCREQSTR request{};
    request.layoutCount = 1;
    gxCopyString(request.layouts[0].stockReference, u"#7641,0", NEWDOC_REF_CHARS);
    HWND board = winNewDocWindow(nullptr, nullptr, &request, 0);
    ASSERT_TRUE(board);
    VIEWSTR* view = winGetDocWin(board)->view;
    reset_();
    PRINTREQSTR print{};
    print.showPrintDialog = 0;
    print.hideProgressDialog = 1;
    print.copies = 1;
    EXPECT_EQ(prnPrintDocument(view->document->layoutSet, view->document, view, -1, 0, &print, nullptr, nullptr), 1);
    EXPECT_EQ(gxScriptUnscripted(), 0) << "no dialog on the way";
    EXPECT_EQ(std::string(qualities_()), c.asked);
    view->document->modified = 0;
    SendMessage(board, WM_CLOSE, 0, 0);
    gxPump();
  }
}

}  // namespace
