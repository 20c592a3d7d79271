// Barcodes that a scanner reads: a barcode is dragged out with the barcode
// tool on a label of the sample project, then set in turn to each
// symbology and a text; each state is saved, painted by kvrender at 300
// dpi and printed to PDF, and zbarimg reads the bars from the PNG and from
// pdftoppm's picture of the PDF. POSTNET, which zbarimg does not read, is
// read back from the bar heights of the PNG by the postal table.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "canvas/barcode.h"
#include "canvas/barcodedlg.h"
#include "canvas/objects.h"
#include "canvas/objservices.h"
#include "doc/document.h"
#include "doc/objtypes.h"
#include "doc/view.h"
#include "gxwin/gxres.h"
#include "gxmemman/pool.h"
#include "gxmemman/strings.h"
#include "gxwin/dlgres.h"
#include "gxwin/gdi.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "pngread.h"
#include "windows/docio.h"
#include "windows/docstore.h"
#include "windows/tests/shellboard.h"

extern const GXRESTABLE gxres_kvl;

namespace {

constexpr int32_t kDpi = 300;

LPARAM Point(int32_t x, int32_t y) { return MAKELPARAM(static_cast<uint16_t>(x), static_cast<uint16_t>(y)); }
std::string Bin(const char* name) { return std::string(KV_BIN_DIR) + "/" + name; }

std::string Shell(const std::string& command) {
  std::string out;
  std::unique_ptr<FILE, int (*)(FILE*)> p(popen(command.c_str(), "r"), pclose);
  if (!p) return out;
  std::array<char, 512> buf{};
  while (size_t n = fread(buf.data(), 1, buf.size(), p.get())) out.append(buf.data(), n);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

// What zbarimg reads from a picture (UPC-A and UPC-E reported as such).
std::string Scan(const std::string& png) {
  return Shell("zbarimg -q --raw -Supca.enable -Supce.enable -Si25.enable -Scodabar.enable -Scode93.enable '" + png +
             "' 2>/dev/null");
}

// POSTNET from a picture of the object: the columns of dark pixels inside
// its bars' rectangle (`inset` pixels in from each side), tall when they
// reach the top third of the dark rows.
std::string ReadPostnet(const std::string& png, int32_t inset) {
  int32_t w = 0, h = 0;
  HDC dc = LoadPngImage(png, &w, &h);
  if (!dc) return "(no picture)";
  auto dark = [&](int32_t x, int32_t y) {
    return x >= inset && y >= inset && x < w - inset && y < h - inset && (gxGetPixel(dc, x, y) & 0xFF) < 0x80;
  };
  int32_t top = h, bottom = -1;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      if (dark(x, y)) top = std::min(top, y), bottom = std::max(bottom, y);
  std::vector<bool> bars;  // tall or short, left to right
  bool inBar = false, tall = false;
  for (int32_t x = 0; x <= w; ++x) {
    bool any = false, high = false;
    for (int32_t y = top; x < w && y <= bottom; ++y)
      if (dark(x, y)) any = true, high = high || y < top + (bottom - top) / 3;
    if (any) {
      tall = tall || high;
      inBar = true;
    } else if (inBar) {
      bars.push_back(tall);
      inBar = tall = false;
    }
  }
  gxDeleteDC(dc);
  if (bars.size() < 7 || (bars.size() - 2) % 5) return "(" + std::to_string(bars.size()) + " bars)";
  std::string digits;
  const int weights[5] = {7, 4, 2, 1, 0};
  int sum = 0;
  for (size_t i = 1; i + 1 < bars.size(); i += 5) {
    int v = 0;
    for (int k = 0; k < 5; ++k) v += bars[i + k] ? weights[k] : 0;
    if (v == 11) v = 0;
    if (v > 9) return "(bad digit)";
    sum += v;
    digits += static_cast<char>('0' + v);
  }
  if (sum % 10) return "(bad check)";
  digits.pop_back();
  return digits;
}

TEST(BarcodeJourney, EverySymbologyScansFromPngAndPdf) {
  const std::string dir = kvtest::NewTempDir("barcodes");
  const std::string original = dir + "/summer.kvd";
  ASSERT_TRUE(kvtest::WriteFile(original, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd")));
  kvtest::ShellBoard tree;
  ASSERT_TRUE(kvtest::OpenShellBoard(original, u"KVBARCODEJOURNEY", &tree));
  VIEWSTR* view = tree.view;
  HWND window = tree.window;
  // The barcode tool, dragged across the middle of the label.
  SendMessage(window, WM_COMMAND, 497, 0);
  SendMessage(window, WM_COMMAND, 568, 0);
  const POINT from = tree.Device(tree.At(15, 40)), to = tree.Device(tree.At(85, 62));
  SendMessage(window, WM_LBUTTONDOWN, 1, Point(from.x, from.y));
  for (int step = 1; step <= 4; ++step)
    SendMessage(window, WM_MOUSEMOVE, 1, Point(from.x + (to.x - from.x) * step / 4, from.y + (to.y - from.y) * step / 4));
  SendMessage(window, WM_LBUTTONUP, 0, Point(to.x, to.y));
  ASSERT_NE(view->currentObject, nullptr);
  ASSERT_EQ(view->currentObject->type, OBJ_BARCODE);
  auto* b = static_cast<BARCODESTR*>(view->currentObject);
  EXPECT_EQ(std::u16string(b->text), u"012345678905");
  EXPECT_EQ(b->flags & 1, 1u) << "the text is printed";

  struct Case {
    int32_t type;
    const char16_t* text;
    const char* scanned;  // null: POSTNET, read by its table
  } cases[] = {
      {GX_BC_UPCA, u"012345678905", "012345678905"}, {GX_BC_UPCE, u"0120067", "01200676"},
      {GX_BC_CODE39, u"CODE 39", "CODE 39"},         {GX_BC_I2OF5, u"12345678", "12345678"},
      {GX_BC_CODE128, u"Label 128", "Label 128"},    {GX_BC_CODABAR, u"A40156B", "A40156B"},
      {GX_BC_CODE93, u"CODE93 TEST", "CODE93 TEST"}, {GX_BC_EAN13, u"590123412345", "5901234123457"},
      {GX_BC_EAN8, u"9638507", "96385074"},
      // Last: it takes its own size.
      {GX_BC_POSTNET, u"12345-6789", nullptr},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    b->settings[0] = static_cast<int16_t>(c.type);
    const std::u16string text(c.text);
    auto* copy = static_cast<char16_t*>(vpAlloc(view->document->pools[DOCPOOL_MAIN], (text.size() + 1) * 2));
    ASSERT_NE(copy, nullptr);
    std::copy(text.begin(), text.end(), copy);
    copy[text.size()] = 0;
    vmFree(b->text);
    b->text = copy;
    // POSTNET follows its bars when laid out: an eighth of an inch high.
    if (c.type == GX_BC_POSTNET) {
      objBarcodeFlags(b) |= GX_BCF_AUTOSIZE;
      objBarcodeFitSize(view->document, b);
      EXPECT_EQ(b->content.height - b->insets[1] - b->insets[3], 150);
      EXPECT_EQ(b->height, b->content.height + b->marginTop + b->marginBottom);
    }
    const std::string saved = dir + "/code" + std::to_string(n) + ".kvd";
    ASSERT_EQ(docSaveFile(nullptr, view->document, tree.set, kvos::ToUtf16(saved).c_str(), 0, nullptr, 0), 1);
    const std::string rect = std::to_string(b->x) + " " + std::to_string(b->y) + " " +
                             std::to_string(b->width) + " " + std::to_string(b->height);
    const std::string png = dir + "/code" + std::to_string(n) + ".png", pdf = dir + "/code" + std::to_string(n) + ".pdf";
    const std::string page = std::to_string(tree.page);
    ASSERT_EQ(std::system((Bin("kvrender") + " --dpi 300 --print --page " + page + " --rect " + rect + " '" + saved +
                           "' '" + png + "' > /dev/null")
                              .c_str()),
              0);
    ASSERT_EQ(std::system((Bin("kvrender") + " --dpi 300 --print --page " + page + " --rect " + rect + " '" + saved +
                           "' '" + pdf + "' > /dev/null")
                              .c_str()),
              0);
    const std::string fromPdf = dir + "/pdf" + std::to_string(n);
    ASSERT_EQ(std::system(("pdftoppm -png -singlefile -r 300 '" + pdf + "' '" + fromPdf + "'").c_str()), 0);
    if (c.scanned) {
      EXPECT_EQ(Scan(png), c.scanned);
      EXPECT_EQ(Scan(fromPdf + ".png"), c.scanned);
    } else {
      const int32_t inset = 240 * kDpi / 1200;
      EXPECT_EQ(ReadPostnet(png, inset), "123456789");
      EXPECT_EQ(ReadPostnet(fromPdf + ".png", inset), "123456789");
    }
    ++n;
  }
  kvtest::CloseShellBoard(&tree);
}

}  // namespace

namespace {

// A Code 128 barcode of the field "Name" on the sample's first disc design,
// below its centre hole, printed for 100 records of a CSV file through the
// designer's control file to PDF: each page, drawn by pdftoppm, scans as
// its own record's name, in the records' order.
TEST(BarcodeJourney, MergeFieldBarcodePrintsEachRecord) {
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  const std::string dir = kvtest::NewTempDir("barcodemerge");
  const std::string project = dir + "/merge.kvd", csv = dir + "/people.csv", pdf = dir + "/merged.pdf";
  {
    VIEWSTR* v = winLoadDocument(kvos::ToUtf16(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd").c_str());
    ASSERT_NE(v, nullptr);
    DOCUMENTSTR* d = v->document;
    const RECT area{6500, 10000, 10300, 11400};
    BARCODESTR* b = objNewBarcode(v, &area, 0);
    ASSERT_NE(b, nullptr);
    // The field in its stored form: unit 1, merge kind + 32, column + 32, unit 1.
    const std::u16string field{1, 5 + 32, 0 + 32, 1};
    auto* text = static_cast<char16_t*>(vpAlloc(d->pools[DOCPOOL_MAIN], (field.size() + 1) * 2));
    ASSERT_NE(text, nullptr);
    std::copy(field.begin(), field.end(), text);
    text[field.size()] = 0;
    vmFree(b->text);
    b->text = text;
    b->settings[0] = GX_BC_CODE128;
    b->layout = b->block = b->design = 0;
    ASSERT_EQ(objLinkToPage(d, b, nullptr, 0, 0), 1);
    ASSERT_EQ(docSaveFile(nullptr, d, d->layoutSet, kvos::ToUtf16(project).c_str(), 0, nullptr, 0), 1);
    winFreeLoadedDocument(v);
  }
  std::string rows = "Name,City\r\n";
  for (int i = 0; i < 100; ++i) rows += "Person " + std::to_string(i * 7) + ",Town\r\n";
  ASSERT_TRUE(kvtest::WriteFile(csv, rows));
  const std::string control = dir + "/control.xml";
  ASSERT_TRUE(kvtest::WriteFile(control, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Korvaline-Control><Filename>" +
                                             project + "</Filename><Print><ToFile>" + pdf +
                                             "</ToFile><HidePrintingDialog/><Merge><File>" + csv +
                                             "</File><FileHasFieldNames>YES</FileHasFieldNames><Type>CSV</Type>"
                                             "</Merge></Print></Korvaline-Control>\n"));
  ASSERT_EQ(std::system(("timeout 600 '" + Bin("kvl") + "' '-@:" + control + "' >/dev/null 2>&1").c_str()), 0);
  // The pages in grey at 150 dpi, read by one zbarimg run in page order.
  ASSERT_EQ(std::system(("pdftoppm -gray -r 150 '" + pdf + "' '" + dir + "/page'").c_str()), 0);
  std::string pages;
  for (int i = 0; i < 100; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/page-%03d.pgm", i + 1);
    pages += " '" + dir + name + "'";
  }
  const std::string all = Shell("zbarimg -q --raw" + pages + " 2>/dev/null");
  std::vector<std::string> scanned;
  size_t from = 0;
  while (from <= all.size()) {
    const size_t end = all.find('\n', from);
    scanned.push_back(all.substr(from, end == std::string::npos ? std::string::npos : end - from));
    if (end == std::string::npos) break;
    from = end + 1;
  }
  ASSERT_EQ(scanned.size(), 100u) << all;
  int decoded = 0;
  for (int i = 0; i < 100; ++i) {
    EXPECT_EQ(scanned[i], "Person " + std::to_string(i * 7)) << "page " << i + 1;
    decoded += scanned[i] == "Person " + std::to_string(i * 7);
  }
  EXPECT_EQ(decoded, 100);
}

}  // namespace

namespace {

// The barcode dialog, opened by a double click on a barcode with the object
// tool and answered by script: first a text EAN-13 cannot encode (the
// refusal is shown and the dialog stays open, then is cancelled: nothing
// changes), then EAN-13 chosen in the type list with a valid number. The
// saved project scans as that number.
TEST(BarcodeJourney, DialogChangesTheSymbology) {
  const std::string dir = kvtest::NewTempDir("barcodedialog");
  const std::string original = dir + "/summer.kvd", saved = dir + "/dialog.kvd", png = dir + "/dialog.png";
  ASSERT_TRUE(kvtest::WriteFile(original, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd")));
  kvtest::ShellBoard tree;
  ASSERT_TRUE(kvtest::OpenShellBoard(original, u"KVBARCODEDIALOG", &tree));
  VIEWSTR* view = tree.view;
  HWND window = tree.window;
  SendMessage(window, WM_COMMAND, 497, 0);
  SendMessage(window, WM_COMMAND, 568, 0);
  const POINT from = tree.Device(tree.At(15, 40)), to = tree.Device(tree.At(85, 62));
  SendMessage(window, WM_LBUTTONDOWN, 1, Point(from.x, from.y));
  SendMessage(window, WM_MOUSEMOVE, 1, Point(to.x, to.y));
  SendMessage(window, WM_LBUTTONUP, 0, Point(to.x, to.y));
  ASSERT_NE(view->currentObject, nullptr);
  auto* b = static_cast<BARCODESTR*>(view->currentObject);
  ASSERT_EQ(b->type, OBJ_BARCODE);
  const POINT centre = tree.Device(POINT{b->x + b->width / 2, b->y + b->height / 2});
  auto doubleClick = [&] {
    SendMessage(window, WM_COMMAND, 497, 0);
    SendMessage(window, WM_LBUTTONDOWN, 1, Point(centre.x, centre.y));
    SendMessage(window, WM_LBUTTONUP, 0, Point(centre.x, centre.y));
    SendMessage(window, WM_LBUTTONDBLCLK, 1, Point(centre.x, centre.y));
    SendMessage(window, WM_LBUTTONUP, 0, Point(centre.x, centre.y));
  };

  gxScriptClear();
  ASSERT_TRUE(gxScriptAdd("dialog 2179: set 22 7; text 14 59012A; ok"));
  ASSERT_TRUE(gxScriptAdd("box 2629 -> 1"));
  ASSERT_TRUE(gxScriptAdd("dialog 2179: cancel"));
  doubleClick();
  EXPECT_EQ(gxScriptPending(), 0u) << "refused, shown, then cancelled";
  EXPECT_EQ(gxScriptUnscripted(), 0);
  EXPECT_EQ(std::u16string(b->text), u"012345678905");
  EXPECT_EQ(b->settings[0], GX_BC_UPCA);

  gxScriptClear();
  ASSERT_TRUE(gxScriptAdd("dialog 2179: set 22 7; text 14 5901234123457; ok"));
  doubleClick();
  EXPECT_EQ(gxScriptPending(), 0u);
  EXPECT_EQ(gxScriptUnscripted(), 0);
  EXPECT_EQ(std::u16string(b->text), u"5901234123457");
  EXPECT_EQ(b->settings[0], GX_BC_EAN13);
  ASSERT_EQ(docSaveFile(nullptr, view->document, tree.set, kvos::ToUtf16(saved).c_str(), 0, nullptr, 0), 1);
  const std::string rect = std::to_string(b->x) + " " + std::to_string(b->y) + " " + std::to_string(b->width) + " " +
                           std::to_string(b->height);
  ASSERT_EQ(std::system((Bin("kvrender") + " --dpi 300 --print --page " + std::to_string(tree.page) + " --rect " +
                         rect + " '" + saved + "' '" + png + "' > /dev/null 2>&1")
                            .c_str()),
            0);
  EXPECT_EQ(Scan(png), "5901234123457");
  kvtest::CloseShellBoard(&tree);
}

// Each parameter group of the symbology page has its own type list: a type
// chosen there, with that group's settings, reaches the barcode's record
// in the saved document exactly as built here by hand (the 46 bytes of the
// record: type, parameters A to D, flags, bar width, parameters E and F,
// parameter G, colour, angle, text length, text format, the word and the
// two transparencies).
TEST(BarcodeJourney, EachGroupsTypeListReachesTheSavedRecord) {
  struct Case {
    const char* what;
    const char* script;
    const char16_t* text;
    int16_t type, c, d;  // parameters A and B stay 0
    uint32_t flags;
    int32_t barWidth;
    int16_t e, f;
    int32_t g;
  } cases[] = {
      {"UPC group, UPC-E", "pick 43 1; set 17 1; set 16 130; set 26 150; set 27 2; set 28 8", u"0123456512",
       GX_BC_UPCE, 2, 8, 0x01, 130, 0, 0, 150},
      {"EAN group, EAN-13", "pick 44 0; set 17 1; set 16 140; set 30 180; set 31 2; set 32 11", u"590123412345712",
       GX_BC_EAN13, 2, 11, 0x01, 140, 0, 0, 180},
      // One barcode is edited case after case: a type without parameters
      // C, D and G of its own keeps the record's (EAN-13's above), and
      // Codabar keeps Code 128's E and F.
      {"Code 39 to Code 128 group, Code 128", "pick 45 2; set 17 1; set 16 150; set 39 2; set 40 3", u"ABC",
       GX_BC_CODE128, 2, 11, 0x01, 150, 2, 3, 180},
      {"Codabar, Code 93 and POSTNET group, Codabar with its check", "pick 46 0; set 17 1; set 16 160; set 41 1",
       u"A1234B", GX_BC_CODABAR, 2, 11, 0x11, 160, 2, 3, 180},
  };
  const std::string dir = kvtest::NewTempDir("barcodegroups");
  const std::string original = dir + "/summer.kvd";
  ASSERT_TRUE(kvtest::WriteFile(original, kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd")));
  kvtest::ShellBoard tree;
  ASSERT_TRUE(kvtest::OpenShellBoard(original, u"KVBARCODEGROUPS", &tree));
  VIEWSTR* view = tree.view;
  HWND window = tree.window;
  SendMessage(window, WM_COMMAND, 497, 0);
  SendMessage(window, WM_COMMAND, 568, 0);
  const POINT from = tree.Device(tree.At(15, 40)), to = tree.Device(tree.At(85, 62));
  SendMessage(window, WM_LBUTTONDOWN, 1, Point(from.x, from.y));
  SendMessage(window, WM_MOUSEMOVE, 1, Point(to.x, to.y));
  SendMessage(window, WM_LBUTTONUP, 0, Point(to.x, to.y));
  ASSERT_NE(view->currentObject, nullptr);
  auto* b = static_cast<BARCODESTR*>(view->currentObject);
  ASSERT_EQ(b->type, OBJ_BARCODE);
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Auto size gives the barcode the bars' own size: its middle moves.
    const POINT centre = tree.Device(POINT{b->x + b->width / 2, b->y + b->height / 2});
    gxScriptClear();
    ASSERT_TRUE(gxScriptAdd((std::string("dialog 2179: ") + c.script + "; text 14 " + kvos::ToUtf8(c.text) + "; ok").c_str()));
    SendMessage(window, WM_COMMAND, 497, 0);
    SendMessage(window, WM_LBUTTONDOWN, 1, Point(centre.x, centre.y));
    SendMessage(window, WM_LBUTTONUP, 0, Point(centre.x, centre.y));
    SendMessage(window, WM_LBUTTONDBLCLK, 1, Point(centre.x, centre.y));
    SendMessage(window, WM_LBUTTONUP, 0, Point(centre.x, centre.y));
    EXPECT_EQ(gxScriptPending(), 0u);
    EXPECT_EQ(gxScriptUnscripted(), 0);
    const std::string saved = dir + "/group" + std::to_string(n++) + ".kvd";
    ASSERT_EQ(docSaveFile(nullptr, view->document, tree.set, kvos::ToUtf16(saved).c_str(), 0, nullptr, 0), 1);
    // The record as the file format lays it out, little-endian.
    std::string want;
    auto put = [&want](uint32_t v, int bytes) {
      for (int i = 0; i < bytes; ++i) want.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    put(static_cast<uint16_t>(c.type), 2);
    put(0, 2);  // parameter A
    put(0, 2);  // parameter B
    put(static_cast<uint16_t>(c.c), 2);
    put(static_cast<uint16_t>(c.d), 2);
    put(c.flags, 4);
    put(static_cast<uint32_t>(c.barWidth), 4);
    put(static_cast<uint16_t>(c.e), 2);
    put(static_cast<uint16_t>(c.f), 2);
    put(static_cast<uint32_t>(c.g), 4);
    put(static_cast<uint32_t>(b->values[3]), 4);  // the bars' colour, not the dialog's here
    put(0, 4);                                      // no angle
    put(static_cast<uint32_t>(std::char_traits<char16_t>::length(c.text)), 2);
    put(static_cast<uint16_t>(b->settings[7]), 2);  // the text's format
    put(1, 4);                                      // the word
    put(0, 2);
    put(0, 2);
    ASSERT_EQ(want.size(), 46u);
    const std::string file = kvtest::ReadFile(saved);
    std::string stored;
    for (int i = 0; i < 10; ++i) stored += " s" + std::to_string(i) + "=" + std::to_string(b->settings[i]);
    for (int i = 0; i < 6; ++i) stored += " v" + std::to_string(i) + "=" + std::to_string(b->values[i]);
    EXPECT_NE(file.find(want), std::string::npos) << "the saved document holds no such record; the barcode has"
                                                  << stored;
  }
  kvtest::CloseShellBoard(&tree);
}

// The dialog's reactions on its items: a size change fits the bar width
// and leaves the size and auto size alone; a bar width change with auto
// size measures the size; POSTNET turns the size items off and UPC-A on
// again; parameter D follows parameter C; the painter's codes choose the
// message, anything past 3 "Error in barcode".
TEST(BarcodeJourney, DialogReactions) {
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  VIEWSTR* v = winLoadDocument(kvos::ToUtf16(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd").c_str());
  ASSERT_NE(v, nullptr);
  const RECT area{2400, 2400, 4800, 3600};
  BARCODESTR* b = objNewBarcode(v, &area, 0);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->width, 2640);
  EXPECT_EQ(b->height, 1440);
  int32_t count = 0;
  GXGENDIALOGSTR* items = gxLoadDialogData(gxGetAppRes(), 2179, &count);
  ASSERT_NE(items, nullptr);
  ASSERT_GE(count, BDI_COUNT);
  BARCODEDLGSTR s{};
  s.view = v;
  s.document = v->document;
  s.object = b;
  s.items = items;
  items[BDI_TYPE].value = 0;
  items[BDI_QUIET].value = 1;
  items[BDI_WIDTH].value = 2160;
  items[BDI_HEIGHT].value = 960;
  items[BDI_BAR_WIDTH].value = 100;
  gxCopyString(items[BDI_TEXT].text, u"012345678905", items[BDI_TEXT].textSize);
  // Bars of 2160 units: the width that fits, in 1/10,000 inch.
  EXPECT_EQ(objBarcodeDialogControl(nullptr, &s, items, 13, 9), 1);
  EXPECT_GT(items[BDI_BAR_WIDTH].value, 100);
  EXPECT_EQ(items[BDI_WIDTH].value, 2160);
  EXPECT_EQ(items[BDI_HEIGHT].value, 960);
  EXPECT_EQ(items[BDI_AUTOSIZE].value, 0);
  // A bar width of 10 mil: the measured size comes back.
  items[BDI_BAR_WIDTH].value = 100;
  EXPECT_EQ(objBarcodeDialogControl(nullptr, &s, items, 25, 9), 1);
  EXPECT_LT(items[BDI_WIDTH].value, 2160);
  EXPECT_EQ(items[BDI_AUTOSIZE].value, 0);
  // POSTNET and back.
  items[BDI_TYPE].value = 9;
  gxCopyString(items[BDI_TEXT].text, u"12345", items[BDI_TEXT].textSize);
  objBarcodeDialogControl(nullptr, &s, items, 21, 24);
  EXPECT_TRUE(items[BDI_WIDTH].flags & GXDLG_DISABLED);
  EXPECT_TRUE(items[BDI_HEIGHT].flags & GXDLG_DISABLED);
  items[BDI_TYPE].value = 0;
  objBarcodeDialogControl(nullptr, &s, items, 21, 24);
  EXPECT_FALSE(items[BDI_WIDTH].flags & GXDLG_DISABLED);
  EXPECT_FALSE(items[BDI_HEIGHT].flags & GXDLG_DISABLED);
  items[objBarcodePageItem(BDS_C0)].value = 0;
  objBarcodeDialogControl(nullptr, &s, items, 200, 5);
  EXPECT_TRUE(items[objBarcodePageItem(BDS_D0)].flags & GXDLG_DISABLED);
  items[objBarcodePageItem(BDS_C0)].value = 2;
  objBarcodeDialogControl(nullptr, &s, items, 200, 5);
  EXPECT_FALSE(items[objBarcodePageItem(BDS_D0)].flags & GXDLG_DISABLED);
  // The messages by the painter's code (no add-on digits taken off).
  items[objBarcodePageItem(BDS_C0)].value = 0;
  struct Case {
    int32_t typeIndex;
    const char* text;
    const char* box;
  } cases[] = {
      {0, "01234A678905", "box 2629 -> 1"},
      {1, "1234567", "box 2630 -> 1"},
      {1, "01234567890", "box 2631 -> 1"},
      {0, "0123456789052", "box 2632 -> 1"},
      {0, "012345678904", "box 2628 -> 1"},  // a wrong check digit
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    gxScriptClear();
    ASSERT_TRUE(gxScriptAdd(c.box));
    items[BDI_TYPE].value = c.typeIndex;
    const std::u16string text = kvos::ToUtf16(c.text);
    gxCopyString(items[BDI_TEXT].text, text.c_str(), items[BDI_TEXT].textSize);
    EXPECT_EQ(objBarcodeDialogCheck(nullptr, &s, items), 0);
    EXPECT_EQ(gxScriptPending(), 0u);
    EXPECT_EQ(gxScriptUnscripted(), 0);
  }
  gxScriptClear();
  gxFreeDialogData(items, count);
  objFree(v->document, b);
  winFreeLoadedDocument(v);
}

}  // namespace
