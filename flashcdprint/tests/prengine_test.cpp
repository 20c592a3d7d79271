// The disc-printer engine over a printing system of the tests' own: its
// devices and their names, the host's operations, and what a print hands
// the printer (the setup's record with the stock's patches, once per call).
#include "prengine.h"

#include <gtest/gtest.h>

#include <cstring>

#include "devmode_bytes.h"
#include "fakeprinters.h"
#include "gxwin/gxtest.h"
#include "kvtest.h"

namespace flashcd {
namespace {

using test::FakePrinters;

// Drives the engine through its table of operations, as a host does, and checks its answers, its
// callbacks and the records that reach the printer. A test first fills printers_, then calls Make,
// which writes the shipped setups to a database in a temporary folder and hands the engine a copy
// of the printers; from then on sys_ is the way to the copy in use. The callbacks log into
// g_calls, and dialogs are answered by a script that must be queued before the call that opens
// them.
std::vector<uint8_t> Dm(const std::string& media = "") {
  return kvtest::devmode::Record(0x100, 1, 0, 0, media,
                                 media.empty() ? std::vector<std::string>{} : std::vector<std::string>{"media=" + media});
}

// Serves for the user's own setups as well; which kind a setup is depends only on the database it
// is written to.
PRSETUPSTR Shipped(const std::u16string& name, const std::u16string& driver, const std::vector<uint8_t>& dm) {
  PRSETUPSTR r;
  r.setupName = name;
  r.driverName = driver;
  r.devMode = dm;
  return r;
}

// A 24-bit BMP of w x h pixels, each row filled with one colour (blue,
// green, red bytes), rows stored bottom-up.
std::string Bmp(int32_t w, int32_t h, uint8_t b, uint8_t g, uint8_t r) {
  // Rows are padded to a multiple of four bytes, as BMP requires: 3 pixels take 9 bytes and are
  // stored in 12, so a 3 x 2 image has 24 bytes of pixels.
  const uint32_t stride = (static_cast<uint32_t>(w) * 3 + 3) & ~3u, size = stride * static_cast<uint32_t>(h);
  std::string out;
  // Writes the low byte first whatever the machine's own byte order, since BMP fields are
  // little-endian.
  auto u16 = [&](uint32_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
  };
  auto u32 = [&](uint32_t v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  };
  out += "BM";
  // The whole file's length: 14 bytes of file header, 40 of info header, then the pixels. For 3 x
  // 2 pixels that is 54 + 24 = 78.
  u32(54 + size);
  u32(0);
  u32(54);
  u32(40);
  u32(static_cast<uint32_t>(w));
  // A positive height is what marks the rows as stored bottom-up.
  u32(static_cast<uint32_t>(h));
  u16(1);
  // Bits per pixel, which land at byte 28 of the file; a later test overwrites that byte to make
  // an unsupported image.
  u16(24);
  u32(0);
  u32(size);
  // Pixels per metre, across and then down: 300 per inch / 0.0254 = 11811.
  u32(11811);
  u32(11811);
  u32(0);
  u32(0);
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) out += {static_cast<char>(b), static_cast<char>(g), static_cast<char>(r)};
    out.append(stride - static_cast<uint32_t>(w) * 3, '\0');
  }
  return out;
}

struct Collected {
  std::vector<std::u16string> texts;
};
// The collector carries the address of a Collected in its user field, so that field must be set
// before an enumeration. The text is copied, as the pointer need not outlive the call.
int32_t AddText(KorvalineBitmapPrintEngineCallback*, int32_t, const char16_t* text, PRNCOLLECTORSTR* c) {
  reinterpret_cast<Collected*>(c->user)->texts.push_back(text);
  return 1;
}
// Logs nothing, so the call lists the tests compare do not depend on how often the engine yields.
int32_t Quiet(KorvalineBitmapPrintEngineCallback*) { return 1; }
// Global because the callbacks are plain functions that do not get at the fixture; SetUp clears
// it, or one test would see the calls of another.
std::vector<std::string> g_calls;
int32_t Stalled(KorvalineBitmapPrintEngineCallback*, const char16_t*) {
  g_calls.push_back("stalled");
  return 1;
}
int32_t Resume(KorvalineBitmapPrintEngineCallback*, const char16_t*) {
  g_calls.push_back("resume");
  return 1;
}
int32_t SetWindow(KorvalineBitmapPrintEngineCallback*, uintptr_t) {
  g_calls.push_back("window");
  return 1;
}
int32_t DeviceName(KorvalineBitmapPrintEngineCallback*, const char16_t* name) {
  // Narrows each UTF-16 unit to one char, which is enough for the ASCII names used here.
  g_calls.push_back("device " + std::string(name, name + std::char_traits<char16_t>::length(name)));
  return 1;
}
const KorvalineBitmapPrintEngineCallbackOps kCallbackOps{
    .AddString = AddText,
    .AddDevice = AddText,
    .Status = nullptr,
    .CheckCancel = nullptr,
    .Yield = Quiet,
    .Stalled = Stalled,
    .Resume = Resume,
    .SetWindow = SetWindow,
    .SetDeviceName = DeviceName,
    .GetPrivateString = nullptr,
    .WritePrivateString = nullptr,
    .GetLink = nullptr,
};
KorvalineBitmapPrintEngineCallback g_callback{&kCallbackOps};

class DiscPrinterEngine : public ::testing::Test {
 protected:
  void SetUp() override {
    gxScriptClear();
    g_calls.clear();
    engineDir_ = kvtest::NewTempDir("addon");
    userDir_ = kvtest::NewTempDir("user");
  }
  void TearDown() override {
    // A test that releases the engine itself must set engine_ to null, or it would be released a
    // second time here.
    if (engine_) engine_->ops->Release(engine_);
  }
  // Ships setups beside the engine and makes it over the printers.
  PRBitmapPrintEngine* Make(const std::vector<PRSETUPSTR>& shipped) {
    // An empty list writes no file, but it does not delete one either: a database from an earlier
    // Make in the same test stays in the folder.
    prSetupStore store;
    store.records = shipped;
    if (!shipped.empty()) {
      EXPECT_EQ(store.Write(engineDir_ + "/inkcd_test.db", false), PR_OK);
    }
    auto sys = std::make_unique<FakePrinters>();
    *sys = printers_;
    // Taken before the move, since the engine owns the object afterwards. Changes to printers_
    // after this point do not reach the engine; a test makes them through sys_, and only while the
    // engine lives.
    sys_ = sys.get();
    // Widens the paths byte by byte, which is right for ASCII paths only.
    const std::u16string folder(engineDir_.begin(), engineDir_.end()), user(userDir_.begin(), userDir_.end());
    engine_ = NewEngine(folder.c_str(), user.c_str(), std::move(sys));
    // Set before the test calls an operation, because printing reports to the host through it.
    engine_->callback = &g_callback;
    return engine_;
  }
  void AddPrinter(const std::u16string& name, const std::u16string& driver, std::vector<uint8_t> dm = Dm()) {
    test::FakePrinter p;
    p.driver = driver;
    p.devMode = std::move(dm);
    // Sizes are in thousandths of a millimetre. The order matters: a form's paper number is its
    // place in this list plus one, so the 120 mm disc is 3 and the 80 mm disc is 4, as the patch
    // test expects. The 119 mm form stands before the 120 mm one to show that a near size is not
    // taken.
    p.forms = {{u"na_letter_8.5x11in", 215900, 279400},
               {u"disc_119mm_119x119mm", 119000, 119000},
               {u"disc_120mm_120x120mm", 120000, 120000},
               {u"disc_80mm_80x80mm", 80000, 80000}};
    printers_.printers.emplace_back(name, p);
  }
  std::vector<std::u16string> Devices() {
    Collected c;
    PRNCOLLECTORSTR collector{nullptr, reinterpret_cast<intptr_t>(&c), nullptr, 0, 0};
    engine_->ops->EnumDevices(engine_, 0, &collector);
    return c.texts;
  }
  std::string Image(const std::string& bytes) {
    // Each call overwrites the same file, so an image has to be printed before the next one is
    // made.
    const std::string path = userDir_ + "/page.bmp";
    kvtest::WriteFile(path, bytes);
    return path;
  }
  int32_t Print(int32_t device, const std::string& image, int32_t* copies, const char16_t* setup = u"") {
    const std::u16string file(image.begin(), image.end());
    // A rectangle away from the origin, so a print that dropped the offset or rescaled it would
    // show in the logged call.
    const RECT page{500, 250, 5224, 4974};
    return engine_->ops->PrintImage(engine_, 0, device, 0, file.c_str(), &page, nullptr, 1, 1, 0, setup, copies,
                                    u"summer.kvd");
  }

  std::string engineDir_, userDir_;
  FakePrinters printers_;
  FakePrinters* sys_ = nullptr;
  PRBitmapPrintEngine* engine_ = nullptr;
};

// Setups match a printer's driver without regard to case or spaces: "disc writer 9" and
// "DiscWriter 9" both meet "Disc Writer 9". A setup name repeated in other case, "YUREX", adds no
// device. A printer with a single setup goes by its own name, a network path turns into "Net on
// srv", and printers without a setup or a readable driver give no device. This makes seven
// devices, 0 to 6.
TEST_F(DiscPrinterEngine, DevicesArePrintersWithTheSetupsOfTheirDrivers) {
  AddPrinter(u"Disc", u"Disc Writer 9");
  AddPrinter(u"Solo", u"Single Driver");
  AddPrinter(u"\\\\srv\\Net", u"DiscWriter 9");
  AddPrinter(u"Photo", u"Photo Driver");
  AddPrinter(u"Office", u"No Setups Here");
  AddPrinter(u"Broken", u"");  // its driver cannot be read
  Make({Shipped(u"Yurex", u"Disc Writer 9", Dm()), Shipped(u"Other", u"disc writer 9", Dm()),
        Shipped(u"YUREX", u"Disc Writer 9", Dm()), Shipped(u"Only", u"Single Driver", Dm()),
        Shipped(u"EpsonPhotoRXXX", u"Photo Driver", Dm()), Shipped(u"Plain", u"Photo Driver", Dm())});
  EXPECT_EQ(Devices(), (std::vector<std::u16string>{u"Disc - Yurex/MFDigital", u"Disc - Other", u"Solo",
                                                    u"Net on srv - Yurex/MFDigital", u"Net on srv - Other", u"Photo",
                                                    u"Photo - Plain"}));
  EXPECT_EQ(engine_->ops->IsAvailable(engine_, nullptr), 1);
  // The name asked for is a setup's, compared without regard to case.
  EXPECT_EQ(engine_->ops->IsAvailable(engine_, u"other"), 1);
  EXPECT_EQ(engine_->ops->IsAvailable(engine_, u"Missing"), 0);
  char16_t name[64];
  const struct {
    int32_t index;
    int32_t answer;
    std::u16string name;
  } setups[] = {{0, 1, u"Yurex"}, {2, 1, u"Only"}, {6, 1, u"Plain"}, {7, 0, u"-"}, {-1, 0, u"-"}};
  // Indexes 7 and -1 lie just outside the seven devices: the answer is 0 and the buffer keeps its
  // "-". Index 0 gives the plain setup name, without the suffix that its display name carries.
  for (const auto& s : setups) {
    SCOPED_TRACE(s.index);
    std::u16string(u"-").copy(name, 2);
    // copy() writes no terminator, so it is added by hand; otherwise the rest of an earlier name
    // would follow the "-".
    name[1] = 0;
    EXPECT_EQ(engine_->ops->GetDeviceSetupName(engine_, s.index, name, 64), s.answer);
    EXPECT_EQ(std::u16string(name), s.name);
  }
  EXPECT_EQ(engine_->ops->FindDeviceBySetupName(engine_, u"only"), 2);
  EXPECT_EQ(engine_->ops->FindDeviceBySetupName(engine_, u"Missing"), -1);
  // An unknown display name gives 0, which is also the first device, so a caller cannot tell the
  // two apart; the search by setup name answers -1 instead.
  EXPECT_EQ(engine_->ops->FindDeviceByDisplayName(engine_, 0, u"SOLO"), 2);
  EXPECT_EQ(engine_->ops->FindDeviceByDisplayName(engine_, 0, u"unknown"), 0) << "not -1";
}

TEST_F(DiscPrinterEngine, WithoutShippedSetupsThereIsNoDevice) {
  AddPrinter(u"Disc", u"Disc Writer 9");
  // The user's own setups alone do not make the engine available.
  prSetupStore user;
  user.records = {Shipped(u"Mine", u"Disc Writer 9", Dm())};
  ASSERT_EQ(user.Write(userDir_ + "/prsetup.db", false), PR_OK);
  // A file that is no database, though named like a shipped one, must neither add a device nor
  // stop the engine from being made.
  kvtest::WriteFile(engineDir_ + "/inkcd_broken.db", "not a database");
  Make({});
  EXPECT_EQ(engine_->ops->IsAvailable(engine_, nullptr), 0);
  EXPECT_TRUE(Devices().empty());
  char16_t buffer[8] = {u'x', 0};
  EXPECT_EQ(engine_->ops->GetDeviceDisplayName(engine_, 0, 0, buffer, 8), 0);
}

TEST_F(DiscPrinterEngine, TheUsersSetupsJoinTheShippedOnes) {
  AddPrinter(u"Disc", u"Disc Writer 9");
  prSetupStore user;
  user.records = {Shipped(u"Mine", u"Disc Writer 9", Dm())};
  ASSERT_EQ(user.Write(userDir_ + "/prsetup.db", false), PR_OK);
  Make({Shipped(u"Yurex", u"Disc Writer 9", Dm())});
  // Shipped setups come before the user's, so a user's new setup does not shift the indexes of the
  // shipped ones.
  EXPECT_EQ(Devices(), (std::vector<std::u16string>{u"Disc - Yurex/MFDigital", u"Disc - Mine"}));
}

TEST_F(DiscPrinterEngine, SavedChoicesFindTheirDevice) {
  AddPrinter(u"Disc", u"Disc Writer 9");
  Make({Shipped(u"Yurex", u"Disc Writer 9", Dm()), Shipped(u"Other", u"Disc Writer 9", Dm()),
        Shipped(u"Third", u"Disc Writer 9", Dm())});
  // All three devices start with "Disc - ", with indexes 0 to 2. Without a name the saved index
  // counts, held to the last device, so 7 becomes 2. A name that matches a device decides over the
  // index, without regard to case; one that matches none leaves the saved index in force.
  const struct {
    int32_t saved;
    const char16_t* name;
    int32_t want;
  } cases[] = {
      {1, nullptr, 1},
      {7, nullptr, 2},                       // past the end: the last
      {0, u"disc - other", 1},               // the name wins
      {2, u"Disc - Third", 2},               // the saved index when its name matches
      {0, u"Disc", 0},                       // "Disc" starts every name but "_" does not follow
      {0, u"Nothing", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.saved);
    EXPECT_EQ(engine_->ops->DeviceIndex(engine_, 0, c.saved, c.name), c.want);
  }
  // Make overwrites engine_, so the old engine has to be released first; TearDown releases only
  // the last one.
  engine_->ops->Release(engine_);
  engine_ = nullptr;
  printers_.printers.clear();
  AddPrinter(u"Disc_A", u"Disc Writer 9");
  Make({Shipped(u"Yurex", u"Disc Writer 9", Dm())});
  EXPECT_EQ(engine_->ops->DeviceIndex(engine_, 0, 5, u"Disc"), 0) << "a name followed by \"_\" matches";
  engine_->ops->Release(engine_);
  engine_ = nullptr;
  printers_.printers.clear();
  // The shipped database of the Make before is still in the folder. It is the empty printer list
  // that leaves no devices here.
  Make({});
  EXPECT_EQ(engine_->ops->DeviceIndex(engine_, 0, 0, nullptr), -1) << "no devices";
}

TEST_F(DiscPrinterEngine, FixedAnswersAndTexts) {
  // No printers and no setups: the texts and fixed answers below must not depend on a device, even
  // where device 0 is passed.
  Make({});
  char16_t buffer[128] = {u'k', 0};
  // Kinds run from 1 to 9, so 0 and 10 are the values just outside on either side.
  EXPECT_EQ(engine_->ops->GetString(engine_, 0, 0, buffer, 128), 0);
  EXPECT_EQ(engine_->ops->GetString(engine_, 0, 10, buffer, 128), 0);
  EXPECT_EQ(std::u16string(buffer), u"k") << "the buffer stays untouched";
  const std::u16string texts[] = {u"CD/DVD Printer(s)", u"Printer:", u"Optimize for:", u"Options...", u"Copies:",
                                  u"CD/DVD Printer",    u"Discs Required:", u"CD/DVD Printer", u"Disc Type"};
  for (int32_t kind = 1; kind <= 9; ++kind) {
    ASSERT_EQ(engine_->ops->GetString(engine_, 0, kind, buffer, 128), 1);
    EXPECT_EQ(std::u16string(buffer), texts[kind - 1]) << kind;
  }
  // Unlike GetString, a face out of range empties the buffer as well as answering 0.
  EXPECT_EQ(engine_->ops->GetFaceName(engine_, 1, buffer), 0);
  EXPECT_EQ(std::u16string(buffer), u"");
  EXPECT_EQ(engine_->ops->GetFaceName(engine_, 0, buffer), 1);
  EXPECT_EQ(std::u16string(buffer), u"CD FACE");
  EXPECT_EQ(engine_->ops->GetCategory(engine_, buffer), 1);
  EXPECT_EQ(std::u16string(buffer), u"CDDVDPrinters");
  uintptr_t icon = 0;
  EXPECT_EQ(engine_->ops->GetMenuEntry(engine_, &icon, buffer), 1);
  EXPECT_EQ(std::u16string(buffer), u"Use CD/DVD Printer");
  EXPECT_NE(icon, 0u);
  EXPECT_EQ(engine_->ops->GetEngineType(engine_), 3);
  EXPECT_EQ(engine_->ops->GetFaceCount(engine_), 1);
  EXPECT_EQ(engine_->ops->CanClose(engine_, 0, 1), 1);
  EXPECT_EQ(engine_->ops->SupportsPreview(engine_, 0, 0), 0);
  EXPECT_EQ(engine_->ops->TestDevice(engine_, 0, 0), 0);
  EXPECT_EQ(engine_->ops->SetParams(engine_, 0, u"<xml/>"), 0);
  Collected q;
  PRNCOLLECTORSTR collector{nullptr, reinterpret_cast<intptr_t>(&q), nullptr, 0, 0};
  EXPECT_EQ(engine_->ops->EnumQualities(engine_, 0, 0, &collector), 1);
  EXPECT_EQ(q.texts, (std::vector<std::u16string>{u"Quality", u"Speed"}));
  IMAGEGEOMSTR g{};
  ASSERT_EQ(engine_->ops->GetImageGeometry(engine_, 0, 0, 1, &g, 0, 0), 1);
  EXPECT_EQ(g.resolution, 300);
  // The same 300 per inch in pixels per metre: 300 / 0.0254 = 11811, rounded.
  EXPECT_EQ(g.resolutionPerMetre, 11811);
  EXPECT_EQ(g.imageType, 22);
  EXPECT_EQ(g.right, 0) << "the host sizes the image";
  // The pair leaves the engine held once, as Make left it, so the Release in TearDown is still
  // due.
  EXPECT_EQ(engine_->ops->AddRef(engine_), 1);
  EXPECT_EQ(engine_->ops->Release(engine_), 1);
}

TEST_F(DiscPrinterEngine, APrintAsksThePrinterOnceForEveryCopyAndRestoresTheSetup) {
  AddPrinter(u"Disc", u"Disc Writer 9");
  Make({Shipped(u"Yurex", u"Disc Writer 9", Dm("disc_120mm_120x120mm"))});
  int32_t copies = 5;
  ASSERT_EQ(Print(0, Image(Bmp(3, 2, 10, 20, 30)), &copies), 1);
  EXPECT_EQ(copies, 5);
  ASSERT_EQ(sys_->prints.size(), 1u);
  const test::PrintCall& c = sys_->prints[0];
  EXPECT_EQ(c.printer, u"Disc");
  EXPECT_EQ(c.document, u"summer.kvd");
  // Five copies travel as a number in the record of a single print call; the bitmap is not sent
  // five times.
  EXPECT_EQ(Field16(c.devMode, DMO_COPIES), 5);
  EXPECT_TRUE(Fields(c.devMode) & DM_COPIES);
  EXPECT_EQ(MediaOption(c.devMode), "disc_120mm_120x120mm");
  EXPECT_EQ((std::vector<int32_t>{c.rect[0], c.rect[1], c.rect[2], c.rect[3]}),
            (std::vector<int32_t>{500, 250, 5224, 4974}));
  EXPECT_EQ(c.width, 3);
  EXPECT_EQ(c.height, 2);
  // The pixels arrive as the file stores them, blue, green, red, starting with the bottom row.
  EXPECT_EQ(std::vector<uint8_t>(c.firstRow.begin(), c.firstRow.begin() + 3), (std::vector<uint8_t>{10, 20, 30}));
  EXPECT_EQ(engine_->devices[0].devMode, Dm("disc_120mm_120x120mm")) << "the copies were for that print alone";
  // The host is told the device first, before other logged callbacks, with the same text GetString
  // gives for kind 2.
  EXPECT_EQ(g_calls.front(), "device Printer:");

  // A count of 0 is replaced: the print goes out with one copy and the number used is written back
  // to the host.
  copies = 0;
  ASSERT_EQ(Print(0, Image(Bmp(3, 2, 0, 0, 0)), &copies), 1);
  EXPECT_EQ(copies, 1);
  EXPECT_EQ(Field16(sys_->prints[1].devMode, DMO_COPIES), 1);

  // Each image fails a different check. The first is longer than the 54 header bytes, so its
  // signature has to be what turns it away. The last is cut to 200 of its 1894 bytes: 30 pixels
  // take 92 bytes a row, times 20 rows, plus 54, so only 146 bytes of pixels are left.
  const struct {
    const char* what;
    std::string bytes;
  } bad[] = {{"no BMP", "GIF89a and more bytes than a header holds................................"},
             {"8 bits per pixel", [] {
                std::string b = Bmp(3, 2, 0, 0, 0);
                // The low byte of the bits per pixel; the rest of the header stays that of a
                // 24-bit image.
                b[28] = 8;
                return b;
              }()},
             {"pixels cut short", Bmp(30, 20, 0, 0, 0).substr(0, 200)}};
  for (const auto& b : bad) {
    SCOPED_TRACE(b.what);
    copies = 1;
    EXPECT_EQ(Print(0, Image(b.bytes), &copies), 0);
  }
  // Still the two good prints: a bad image is refused before the printer is called.
  EXPECT_EQ(sys_->prints.size(), 2u);
  // Through sys_, as the engine works on its own copy of printers_.
  sys_->printAnswer = 0;
  copies = 1;
  EXPECT_EQ(Print(0, Image(Bmp(3, 2, 0, 0, 0)), &copies), 0) << "the printer's failure is the answer";
}

// The stock's parameters patch the setup for one print: the disc size
// chooses a form, and a driver block of the "elesys" kind takes the disc
// layout and the centre hole.
TEST_F(DiscPrinterEngine, TheStocksParametersPatchTheSetupForOnePrint) {
  // A driver record with a 2400-byte private part whose last 2000 bytes
  // are the driver block.
  std::vector<uint8_t> elesys = Dm();
  // 88 bytes of public record, then the private part. Its length has to be written into bytes 4
  // and 5 too, low byte first: 2400 is 0x60, 0x09.
  elesys.resize(88 + 2400, 0);
  elesys[4] = 2400 & 0xFF;
  elesys[5] = 2400 >> 8;
  // The block starts 2400 - 2000 = 400 bytes into the private part, and this mark stands at its
  // start.
  std::memcpy(elesys.data() + 88 + 400, "AYLE", 4);
  // Carries the same mark, but its private part is the 2000-byte block and nothing more. The
  // record must come through unpatched, so 2000 bytes are not enough and 2400 are.
  std::vector<uint8_t> small = Dm();
  small.resize(88 + 2000, 0);
  small[4] = 2000 & 0xFF;
  small[5] = 2000 >> 8;
  std::memcpy(small.data() + 88, "AYLE", 4);
  auto u32 = [](const std::vector<uint8_t>& d, size_t at) {
    return static_cast<uint32_t>(d[at] | (d[at + 1] << 8) | (d[at + 2] << 16) | (d[at + 3] << 24));
  };
  // Centre holes in 1/1200 inch: 15 mm, 30 mm, 45 mm.
  const int32_t h15 = 709, h30 = 1418, h45 = 2126;
  // The setting picks the layout number, the offset of the hole field within the block and the
  // disc form: "120mm_full" gives layout 3 with the hole at 48, "80mm_part" 2 at 40, "120mm_part"
  // 4 at 56. The hole is written in whole millimetres held to 20 up to 40, so 15 becomes 20, 45
  // becomes 40 and 30 stays. "Elesys" and "elesys" count as the same type.
  const struct {
    const char* what;
    std::vector<uint8_t> setup;
    std::string xml;
    size_t holeAt;
    uint32_t layout, hole;
    std::u16string form;
    int32_t paper;
  } cases[] = {
      {"12 cm full, small hole held to 20", elesys,
       "<xml><dbx><devmode><type>Elesys</type><setting>120mm_full</setting></devmode></dbx><centerhole><size>" +
           std::to_string(h15) + "</size></centerhole></xml>",
       48, 3, 20, u"disc_120mm_120x120mm", 3},
      {"8 cm partial, large hole held to 40", elesys,
       "<xml><dbx><devmode><type>elesys</type><setting>80mm_part</setting></devmode></dbx><centerhole><size>" +
           std::to_string(h45) + "</size></centerhole></xml>",
       40, 2, 40, u"disc_80mm_80x80mm", 4},
      {"12 cm partial, hole as it is", elesys,
       "<xml><dbx><devmode><type>elesys</type><setting>120mm_part</setting></devmode></dbx><centerhole><size>" +
           std::to_string(h30) + "</size></centerhole></xml>",
       56, 4, 30, u"disc_120mm_120x120mm", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    AddPrinter(u"Disc", u"Disc Writer 9", c.setup);
    // The shipped setup has the printer's own record, so the two match and the print does not stop
    // to ask the user.
    Make({Shipped(u"Yurex", u"Disc Writer 9", c.setup)});
    const std::u16string xml(c.xml.begin(), c.xml.end());
    engine_->ops->SetParams(engine_, 0, xml.c_str());
    int32_t copies = 1;
    ASSERT_EQ(Print(0, Image(Bmp(2, 2, 0, 0, 0)), &copies), 1);
    ASSERT_EQ(sys_->prints.size(), 1u);
    const std::vector<uint8_t>& sent = sys_->prints[0].devMode;
    // Byte 488 of the record; the offsets in the table count from here.
    const size_t block = 88 + 400;
    EXPECT_EQ(u32(sent, block + 28), c.layout);
    EXPECT_EQ(u32(sent, block + c.holeAt), c.hole);
    EXPECT_EQ(FormName(sent), c.form);
    EXPECT_EQ(Field16(sent, DMO_PAPER), c.paper) << "the form's place in the list + 1";
    EXPECT_TRUE(Fields(sent) & DM_PAPERSIZE);
    EXPECT_EQ(engine_->devices[0].devMode, c.setup) << "undone after the print";
    engine_->ops->Release(engine_);
    engine_ = nullptr;
    printers_.printers.clear();
  }

  // Other settings, other types and short private parts change nothing.
  const struct {
    const char* what;
    std::vector<uint8_t> setup;
    std::string xml;
  } unchanged[] = {
      {"2000 bytes of driver data", small,
       "<xml><dbx><devmode><type>elesys</type><setting>120mm_full</setting></devmode></dbx></xml>"},
      {"another driver type", elesys,
       "<xml><dbx><devmode><type>other</type><setting>120mm_full</setting></devmode></dbx></xml>"},
      {"a devmode patch leaves the disc size alone", Dm(),
       "<xml><dbx><devmode><type>elesys</type></devmode><size><width>120</width><height>120</height></size></dbx></xml>"},
      {"no form near the size", Dm(), "<xml><dbx><size><width>60</width><height>60</height></size></dbx></xml>"},
  };
  for (const auto& c : unchanged) {
    SCOPED_TRACE(c.what);
    AddPrinter(u"Disc", u"Disc Writer 9", c.setup);
    Make({Shipped(u"Yurex", u"Disc Writer 9", c.setup)});
    const std::u16string xml(c.xml.begin(), c.xml.end());
    engine_->ops->SetParams(engine_, 0, xml.c_str());
    // The number of copies is written into the record that is sent, so another count here would
    // break the comparison with c.setup below.
    int32_t copies = 1;
    ASSERT_EQ(Print(0, Image(Bmp(2, 2, 0, 0, 0)), &copies), 1);
    ASSERT_EQ(sys_->prints.size(), 1u);
    EXPECT_EQ(sys_->prints[0].devMode, c.setup);
    engine_->ops->Release(engine_);
    engine_ = nullptr;
    printers_.printers.clear();
  }

  // The disc size alone: 120 x 120 mm fits the 120 mm form (119.5 mm up
  // to 120.5 mm), not the 119 mm one.
  AddPrinter(u"Disc", u"Disc Writer 9");
  Make({Shipped(u"Yurex", u"Disc Writer 9", Dm())});
  engine_->ops->SetParams(engine_, 0, u"<xml><dbx><size><width>120</width><height>120</height></size></dbx></xml>");
  int32_t copies = 1;
  ASSERT_EQ(Print(0, Image(Bmp(2, 2, 0, 0, 0)), &copies), 1);
  const std::vector<uint8_t>& sent = sys_->prints[0].devMode;
  EXPECT_EQ(FormName(sent), u"disc_120mm_120x120mm");
  EXPECT_EQ(MediaOption(sent), "disc_120mm_120x120mm") << "the printer's jobs take their paper from the option";
  // The record holds sizes in tenths of a millimetre and the forms in thousandths: 120000 / 100 =
  // 1200.
  EXPECT_EQ(Field16(sent, DMO_WIDTH), 1200);
  EXPECT_EQ(Field16(sent, DMO_LENGTH), 1200);
  EXPECT_EQ(engine_->devices[0].devMode, Dm());
}

TEST_F(DiscPrinterEngine, WithoutAMatchingSetupTheUserIsAskedToMakeOne) {
  // The printer's record is a driver's own of another size than the
  // shipped setup's: no setup matches it.
  std::vector<uint8_t> own = Dm();
  own.resize(88 + 40, 0);
  own[4] = 40;
  AddPrinter(u"Disc", u"Disc Writer 9", own);
  // Set before Make, which copies printers_ into the engine's printing system.
  printers_.dialogResult = own;
  printers_.dialogResult[12] = 3;  // the user chose three copies
  Make({Shipped(u"Yurex", u"Disc Writer 9", Dm())});
  // Cancelled: nothing printed.
  ASSERT_TRUE(gxScriptAdd("dialog 100: cancel"));
  int32_t copies = 0;
  EXPECT_EQ(Print(0, Image(Bmp(2, 2, 0, 0, 0)), &copies, u"Yurex"), 0);
  EXPECT_TRUE(sys_->prints.empty());
  // Stalled and resume come as a pair even when the dialog is cancelled, so a host that paused its
  // progress display is set going again.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"device Printer:", "window", "stalled", "resume"}));
  // Setup confirmed: the setup is kept in the user's database and printed
  // with.
  g_calls.clear();
  // Queued ahead of Print, since the dialog opens and closes within that call.
  ASSERT_TRUE(gxScriptAdd("dialog 100: press 1015; ok"));
  EXPECT_EQ(Print(0, Image(Bmp(2, 2, 0, 0, 0)), &copies, u"Yurex"), 1);
  // Nothing left over means the dialog really was shown and took the script.
  EXPECT_EQ(gxScriptPending(), 0u);
  ASSERT_EQ(sys_->prints.size(), 1u);
  // The count comes from the record the properties dialog returned, not from the host.
  EXPECT_EQ(Field16(sys_->prints[0].devMode, DMO_COPIES), 3);
  prSetupStore saved;
  // Reads the file anew, so this checks what was stored and not what the engine holds in memory.
  ASSERT_EQ(saved.Read(userDir_ + "/prsetup.db"), PR_OK);
  // The shipped setup was merged, so it is saved too; then the new one.
  ASSERT_EQ(saved.records.size(), 2u);
  // The new setup has the same name as the shipped one and is added after it, not written over it;
  // the two differ in their records.
  EXPECT_EQ(saved.records[1].setupName, u"Yurex");
  EXPECT_EQ(saved.records[1].devMode, printers_.dialogResult);
}

}  // namespace
}  // namespace flashcd
