// The LightScribe engine against the stand-in system software and its
// simulated drives: what a print hands the drive (cropped to the disc),
// progress and cancelling, the media check, the geometry, previews and the
// error reports.
#include "lsengine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "fake_logind.h"
#include "gxwin/dlgitems.h"
#include "gxwin/gxstatus.h"
#include "gxwin/gxtest.h"
#include "kvtest.h"
#include "session_bus.h"
#include "win32/registry.h"

namespace etchcd {
namespace {

std::string Bmp(int32_t w, int32_t h, uint32_t (*pixel)(int32_t x, int32_t y)) {
  // BMP rows are padded to a multiple of four bytes: a width of 10 gives 30 bytes of pixels and a
  // stride of 32.
  const uint32_t stride = (static_cast<uint32_t>(w) * 3 + 3) & ~3u, size = stride * static_cast<uint32_t>(h);
  std::string out;
  auto u16 = [&](uint32_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
  };
  auto u32 = [&](uint32_t v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  };
  out += "BM";
  // With the two letters before them these six fields fill bytes 0 to 25: file size, reserved,
  // offset of the pixels (54), length of the info header (40), width and height. The tests read
  // some of them back by offset, such as the width at 18 and the height at 22.
  for (uint32_t v : {54 + size, 0u, 54u, 40u, static_cast<uint32_t>(w), static_cast<uint32_t>(h)}) u32(v);
  u16(1);
  u16(24);
  for (uint32_t v : {0u, size, 11811u, 11811u, 0u, 0u}) u32(v);
  // Row 0 is the first row stored, which in a BMP of positive height is the bottom of the picture.
  // Pixel() counts stored rows too, so the tests never have to flip anything.
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      const uint32_t c = pixel(x, y);  // 0xRRGGBB
      // BMP stores blue first, so the lowest byte of 0xRRGGBB goes out first.
      out += {static_cast<char>(c & 0xFF), static_cast<char>((c >> 8) & 0xFF), static_cast<char>((c >> 16) & 0xFF)};
    }
    out.append(stride - static_cast<uint32_t>(w) * 3, '\0');
  }
  return out;
}

// Copies the bytes as they lie, so the value is right on a little-endian machine and the offset
// need not be aligned. Four bytes must exist at the offset; nothing here checks it.
uint32_t Le32(const std::string& b, size_t at) {
  uint32_t v = 0;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}
// The pixel of a stored row (0xRRGGBB).
uint32_t Pixel(const std::string& bmp, int32_t x, int32_t row) {
  const uint32_t w = Le32(bmp, 18), stride = (w * 3 + 3) & ~3u;
  const size_t at = Le32(bmp, 10) + static_cast<size_t>(row) * stride + static_cast<size_t>(x) * 3;
  // Each byte passes through uint8_t first: where char is signed, a byte of 0x80 or more would
  // otherwise be sign-extended and spill into the higher colours.
  return static_cast<uint8_t>(bmp[at]) | (static_cast<uint8_t>(bmp[at + 1]) << 8) |
         (static_cast<uint32_t>(static_cast<uint8_t>(bmp[at + 2])) << 16);
}

TEST(LightScribeTexts, DurationsAndTheErrorTable) {
  const struct {
    int32_t seconds;
    // The hours appear only when there are some, and the minutes then take two digits. A day and
    // 61 seconds gives "1:01", so whole days drop out of the text.
    std::u16string text;
  } durations[] = {{3725, u"1:02:05"}, {65, u"1:05"}, {0, u"0:00"}, {86400 + 61, u"1:01"}};
  for (const auto& d : durations) EXPECT_EQ(lsFormatDuration(d.seconds), d.text) << d.seconds;
  const struct {
    uint32_t code;
    uint32_t message;
    bool fatal, retryable, update;
  } rows[] = {
      {lscapi::LSCAPI_E_LOADLIBRARY_ERROR, 215, true, false, false},
      {lscapi::LSCAPI_E_NO_MEDIA, 206, false, true, false},
      {lscapi::LSCAPI_E_UNSUPPORTED_MEDIA, 203, false, true, true},
      {lscapi::LSCAPI_E_ABORTPRINT, 207, false, false, false},
      {lscapi::LSCAPI_E_FACILITY, 211, true, false, false},
      {0xC0049999, 211, true, false, false},  // not in the table: the last row
  };
  for (const auto& r : rows) {
    const LSERRORSTR& row = lsErrorRow(r.code);
    EXPECT_EQ(row.message, r.message) << std::hex << r.code;
    EXPECT_EQ(row.fatal, r.fatal) << std::hex << r.code;
    EXPECT_EQ(row.retryable, r.retryable) << std::hex << r.code;
    EXPECT_EQ(row.update, r.update) << std::hex << r.code;
  }
}

TEST(LightScribeImages, CropKeepsTheMiddleSquareOfTheDisc) {
  // 11812 dots per metre and an outer radius of 254 microns: a side of
  // 11812 x 508 / 1,000,000 = 6 pixels, cut from the middle of 10 x 9
  // (11811 would give 5: the side is truncated).
  const std::string dir = kvtest::NewTempDir("ls");
  // Each pixel holds its own position, x in the green byte and y in the blue one, so a crop that
  // is off by a single row or column shows up in the comparison below.
  kvtest::WriteFile(dir + "/in.bmp", Bmp(10, 9, [](int32_t x, int32_t y) { return static_cast<uint32_t>(x << 8 | y); }));
  ASSERT_TRUE(lsCropToDisc(dir + "/in.bmp", dir + "/out.bmp", 11812, 254));
  const std::string out = kvtest::ReadFile(dir + "/out.bmp");
  EXPECT_EQ(Le32(out, 18), 6u);
  EXPECT_EQ(Le32(out, 22), 6u);
  // For rows of 18 bytes this is 3 - (21 % 4) = 2, making 20 bytes a row, 120 for the image and
  // 174 for the file.
  const uint32_t padding = 3 - ((3 * 6 + 3) % 4);  // 2
  EXPECT_EQ(Le32(out, 34), 6 * (18 + padding));
  EXPECT_EQ(out.size(), 54u + 6 * (18 + padding));
  EXPECT_EQ(Le32(out, 2), out.size());
  // Rows from (9 - 6) / 2 = 1, columns from (10 - 6) / 2 = 2.
  for (int32_t row = 0; row < 6; ++row)
    for (int32_t x = 0; x < 6; ++x) ASSERT_EQ(Pixel(out, x, row), static_cast<uint32_t>((x + 2) << 8 | (row + 1)));
  // Too small, or not 24 bits: nothing written.
  EXPECT_FALSE(lsCropToDisc(dir + "/in.bmp", dir + "/big.bmp", 11811, 500));
  // The side would be 11811 x 1000 / 1,000,000 = 11 pixels, more than the 10 x 9 source has. The
  // size must therefore be checked before the target is created.
  EXPECT_FALSE(std::filesystem::exists(dir + "/big.bmp"));
  std::string eight = Bmp(10, 9, [](int32_t, int32_t) { return 0u; });
  // Byte 28 is the low byte of the bits per pixel, which goes from 24 to 8 while the rest of the
  // file stays as built. The side asked for below is 5 pixels and would fit, so size is not the
  // reason for the refusal.
  eight[28] = 8;
  kvtest::WriteFile(dir + "/eight.bmp", eight);
  EXPECT_FALSE(lsCropToDisc(dir + "/eight.bmp", dir + "/e.bmp", 11811, 254));
}

TEST(LightScribeImages, LocalPreviewColoursTheDiscAndCutsTheHole) {
  LSBitmapPrintEngine* e = NewEngine();
  // A red label, a hole a fifth of the design box.
  e->ops->SetParams(e, 0, u"<xml><dbx><sdtype>fullcd</sdtype></dbx><centerhole><size>200</size></centerhole>"
                          u"<design><bsize><width>1000</width><height>1000</height></bsize></design>"
                          u"<color>FF0000</color></xml>");
  // The type is given in lower case here and in capitals by the fixture; both have to be
  // recognised.
  EXPECT_EQ(e->discType, 1);
  const std::string dir = kvtest::NewTempDir("ls");
  // Left half black, right half white.
  kvtest::WriteFile(dir + "/in.bmp", Bmp(40, 40, [](int32_t x, int32_t) { return x < 20 ? 0u : 0xFFFFFFu; }));
  // The preview takes disc type, design box, hole and colour from the engine, so SetParams has to
  // come first. No drive is involved.
  ASSERT_TRUE(lsLocalPreview(e, dir + "/in.bmp", dir + "/out.bmp"));
  const std::string out = kvtest::ReadFile(dir + "/out.bmp");
  // Outer radius (40 + 40) / 4 = 20, hole radius 40 x 200 / 2000 = 4,
  // centre (20, 20).
  EXPECT_EQ(Pixel(out, 30, 20), 0xFF0000u) << "white becomes the label colour";
  EXPECT_EQ(Pixel(out, 5, 20), 0x000000u) << "black stays black";
  // The source is white here and at (23, 21), which is sqrt(9 + 1) = 3.2 pixels from the centre.
  // Without the hole both would turn red, as (25, 20) does at a distance of 5.
  EXPECT_EQ(Pixel(out, 20, 20), 0xFFFFFFu) << "the hole is white";
  EXPECT_EQ(Pixel(out, 23, 21), 0xFFFFFFu) << "inside the hole";
  EXPECT_EQ(Pixel(out, 25, 20), 0xFF0000u) << "outside the hole";
  // The source is black in this corner, so white here proves that the outside is painted and not
  // just copied. The opposite corner is white in the source and must not take the label colour.
  EXPECT_EQ(Pixel(out, 0, 0), 0xFFFFFFu) << "off the disc";
  EXPECT_EQ(Pixel(out, 39, 39), 0xFFFFFFu);
  e->ops->Release(e);
}

// A simulated drive, written as the stand-in reads it.
class LightScribeEngine : public ::testing::Test {
 protected:
  void SetUp() override {
    // An answer left over from an earlier test would otherwise be given to the first box of this
    // one.
    gxScriptClear();
    dir_ = kvtest::NewTempDir("lsdrive");
    lsSetSystemLibrary(std::string(KV_BIN_DIR) + "/lsstandin.so");
    Drive("");
    // The ready dialog is not asked in these tests.
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Brindlecove\\EtchCDPrintAddOn", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const char16_t one = u'1';
    RegSetValueExW(key, u"NoCheckDialog", 0, REG_SZ, reinterpret_cast<const BYTE*>(&one), 2);
    RegCloseKey(key);
  }
  void TearDown() override {
    // A test that releases the engine itself must set the pointer to null, or the same reference
    // is given back twice.
    if (engine_) engine_->ops->Release(engine_);
    unsetenv("KV_LIGHTSCRIBE_DRIVES");
  }
  // The extra text goes after the base keys. It can repeat a key, where the later value is
  // expected to count (resolution=23622 over 11811 in the geometry cases), or open a second
  // [drive] section.
  void Drive(const std::string& extra) {
    kvtest::WriteFile(dir_ + "/drives.ini", "[drive]\npath=E\nname=Sim Drive\nvendor=Korvaline\nmodel=LS-1\n"
                                            "outer=58000\ninner=21500\nresolution=11811\n" + extra);
    setenv("KV_LIGHTSCRIBE_DRIVES", (dir_ + "/drives.ini").c_str(), 1);
  }
  // The old pointer is overwritten without a release, so a test that calls this again has to
  // release the previous engine first.
  LSBitmapPrintEngine* Make(const char16_t* xml = u"<xml><dbx><sdtype>FULLCD</sdtype></dbx></xml>") {
    engine_ = NewEngine();
    engine_->ops->SetParams(engine_, 0, xml);
    return engine_;
  }
  std::string Log() { return kvtest::ReadFile(dir_ + "/drives.ini.log"); }

  std::string dir_;
  LSBitmapPrintEngine* engine_ = nullptr;
};

TEST_F(LightScribeEngine, GeometryIsTheDiscAtTheDrivesResolution) {
  // The side is the disc's width at the drive's resolution, rounded: 11811 dots per metre x 0.12 m
  // = 1417.3 gives 1417, and x 0.08 m = 944.9 gives 945 for the small disc. The dpi is truncated
  // instead: 11811 x 0.0254 = 299.99 gives 299. A resolution of 5000 yields the same numbers as
  // 11811, which shows the lower limit.
  const struct {
    const char16_t* xml;
    const char* drive;
    int32_t silent, answer, side, dpi;
  } cases[] = {
      {u"<xml><dbx><sdtype>FULLCD</sdtype></dbx></xml>", "", 0, 1, 1417, 299},
      {u"<xml><dbx><sdtype>minicd</sdtype></dbx></xml>", "disc=2\n", 0, 1, 945, 299},
      {u"<xml><dbx><sdtype>FULLCD</sdtype></dbx></xml>", "resolution=5000\n", 0, 1, 1417, 299},  // raised
      {u"<xml><dbx><sdtype>FULLCD</sdtype></dbx></xml>", "resolution=23622\n", 0, 1, 2835, 599},
      // A preview's question with no disc in the drive: the default
      // resolution.
      {u"<xml><dbx><sdtype>FULLCD</sdtype></dbx></xml>", "media=0\nresolution=23622\n", 1, 1, 1417, 299},
      // The stock's disc type unknown: no geometry, whatever the drive says.
      {u"<xml><dbx><sdtype>DVD</sdtype></dbx></xml>", "", 1, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.drive);
    Drive(c.drive);
    Make(c.xml);
    IMAGEGEOMSTR g{};
    EXPECT_EQ(engine_->ops->GetImageGeometry(engine_, 0, 0, 0, &g, 0, c.silent), c.answer);
    if (c.answer) {
      EXPECT_EQ(g.right, c.side);
      EXPECT_EQ(g.bottom, c.side);
      EXPECT_EQ(g.resolution, c.dpi);
      EXPECT_EQ(g.imageType, 22);
    }
    engine_->ops->Release(engine_);
    engine_ = nullptr;
  }
}

TEST_F(LightScribeEngine, APrintBurnsTheCroppedLabelAndReportsProgress) {
  Make();
  IMAGEGEOMSTR g{};
  ASSERT_EQ(engine_->ops->GetImageGeometry(engine_, 0, 0, 0, &g, 0, 0), 1);
  // Queued before the print because the box opens inside PrintImage. The check for nothing pending
  // at the end proves that it did open.
  ASSERT_TRUE(gxScriptAdd("box * -> 1"));  // "Finished writing"
  const std::string image = dir_ + "/page.bmp";
  // The edge between black and white lies at column 700, so its place in the burnt label shows how
  // far the crop moved the picture.
  kvtest::WriteFile(image, Bmp(1417, 1417, [](int32_t x, int32_t) { return x < 700 ? 0u : 0xFFFFFFu; }));
  // Widens the path byte by byte, which is right for ASCII paths only.
  const std::u16string file(image.begin(), image.end());
  int32_t copies = 3;
  const RECT page{0, 0, 4724, 4724};
  ASSERT_EQ(engine_->ops->PrintImage(engine_, 0, 0, 1, file.c_str(), &page, nullptr, 1, 1, 0, u"", &copies, u"d"), 1);
  EXPECT_EQ(copies, 1) << "one disc a call";
  // The crop: 11811 x 2 x 58000 / 1,000,000 = 1370 pixels square.
  const std::string log = Log();
  EXPECT_NE(log.find("exclusive E\n"), std::string::npos) << log;
  EXPECT_NE(log.find("print E quality 1 level 0 1370x1370 -> E-label-"), std::string::npos) << log;
  // Searched for as one string, so the tray has to open while the drive is still held, with no
  // other entry before the release.
  EXPECT_NE(log.find("tray open E\nrelease E\n"), std::string::npos) << log;
  const size_t at = log.find("E-label-");
  const std::string label = kvtest::ReadFile(dir_ + "/" + log.substr(at, log.find('\n', at) - at));
  EXPECT_EQ(Le32(label, 18), 1370u);
  // (1417 - 1370) / 2 = 23 columns are cut on the left, so the edge moves from 700 to 677: column
  // 676 is the last black one and 677 the first white one.
  const int32_t left = (1417 - 1370) / 2;
  EXPECT_EQ(Pixel(label, 700 - left - 1, 500), 0x000000u);
  EXPECT_EQ(Pixel(label, 700 - left, 500), 0xFFFFFFu);
  EXPECT_EQ(gxScriptPending(), 0u);
}

// The host's side of a print: the status lines it is given and its
// answer to the cancel question.
std::vector<std::u16string> g_status;
int32_t g_cancel = 0;
// Keeps the text as it arrives, with its %d unfilled, because the disc numbers come as separate
// arguments that are ignored here. The expected strings below therefore contain "%d/%d".
int32_t Status(KorvalineBitmapPrintEngineCallback*, const char16_t* text, int32_t, int32_t, void*) {
  g_status.push_back(text);
  return 1;
}
// A reset call gets 0 even while g_cancel is 1, so only a real question can cancel the print.
int32_t CheckCancel(KorvalineBitmapPrintEngineCallback*, int32_t reset, void*) { return reset ? 0 : g_cancel; }
int32_t Fine(KorvalineBitmapPrintEngineCallback*, const char16_t*) { return 1; }
int32_t Window(KorvalineBitmapPrintEngineCallback*, uintptr_t) { return 1; }
// The entries left null must not be called during these prints; a new call in the engine needs a
// function here or a null check there.
const KorvalineBitmapPrintEngineCallbackOps kHost{.AddString = nullptr,
                                                  .AddDevice = nullptr,
                                                  .Status = Status,
                                                  .CheckCancel = CheckCancel,
                                                  .Yield = nullptr,
                                                  .Stalled = Fine,
                                                  .Resume = Fine,
                                                  .SetWindow = Window,
                                                  .SetDeviceName = Fine,
                                                  .GetPrivateString = nullptr,
                                                  .WritePrivateString = nullptr,
                                                  .GetLink = nullptr};
KorvalineBitmapPrintEngineCallback g_host{&kHost};

TEST_F(LightScribeEngine, ProgressReachesTheHostAndACancelBeforeTheLabelNeedsNoQuestion) {
  const std::string image = dir_ + "/page.bmp";
  // This page is far smaller than the 1370 pixels a crop would need, and no geometry is asked
  // before the print, yet the uncancelled round is expected to succeed.
  kvtest::WriteFile(image, Bmp(20, 20, [](int32_t, int32_t) { return 0xFFFFFFu; }));
  const std::u16string file(image.begin(), image.end());
  const RECT page{0, 0, 4724, 4724};
  for (int32_t cancel : {0, 1}) {
    SCOPED_TRACE(cancel);
    Make();
    engine_->callback = &g_host;
    g_status.clear();
    g_cancel = cancel;
    // The round without a cancel leaves its box answer unused. If that stayed queued, the second
    // round would end with one pending instead of none.
    gxScriptClear();
    gxTraceCapture(true);
    ASSERT_TRUE(gxScriptAdd("box * -> 1"));
    int32_t copies = 1;
    // Disc 1 of 2 is printed, so in the uncancelled round the finished message is not due yet.
    EXPECT_EQ(engine_->ops->PrintImage(engine_, 0, 0, 0, file.c_str(), &page, nullptr, 1, 2, 0, u"", &copies, u"d"),
              cancel ? 0 : 1);
    bool question = false, cancelled = false;
    for (const std::string& l : gxTraceLines()) {
      question = question || l.find("Cancel Printing Process") != std::string::npos;
      cancelled = cancelled || l.find("Your LightScribe labeling has been canceled") != std::string::npos;
    }
    gxTraceCapture(false);
    // The cancel takes effect before the label is being burnt, so the notice alone appears and the
    // user is not asked to confirm.
    EXPECT_FALSE(question);
    EXPECT_EQ(cancelled, cancel == 1);
    ASSERT_FALSE(g_status.empty());
    EXPECT_EQ(g_status.front(), u"Preparing to print Disc (%d/%d)");
    if (!cancel) {
      // 120 s estimated; a quarter burnt leaves 90 s.
      EXPECT_NE(std::find(g_status.begin(), g_status.end(), u"Printing on disc (Disc %d/%d)\nEst. Time Remaining: 1:30"),
                g_status.end());
      EXPECT_EQ(g_status.back(), u"Printing on disc (Disc %d/%d)");
    }
    // The cancel notice uses up the queued answer and leaves 0. A completed first disc of two
    // shows no box, so the answer is still there.
    EXPECT_EQ(gxScriptPending(), cancel ? 0u : 1u) << "no finished message before the last disc";
    engine_->ops->Release(engine_);
    engine_ = nullptr;
  }
}

// The machine is kept awake for each burn (a stand-in logind on the test's
// own system bus sees the request), and the request is given back once the
// disc is done.
TEST_F(LightScribeEngine, TheMachineStaysAwakeWhileALabelIsBurnt) {
  // Declared before the logind, so the bus starts first and, as locals are destroyed in reverse
  // order, also goes last.
  kvtest::SessionBus bus("DBUS_SYSTEM_BUS_ADDRESS");
  ASSERT_TRUE(bus.Ok()) << "dbus-daemon did not start";
  kvtest::FakeLogind logind;
  ASSERT_TRUE(logind.Ok());
  Make();
  // While the drive burns, the host is asked about cancelling: the lock is
  // held then.
  static kvtest::FakeLogind* watched = nullptr;
  // Static, like `watched`, because the callback is a plain function pointer: its lambda can
  // capture nothing but may use statics.
  static int32_t heldWhileBurning = 0;
  watched = &logind;
  static const KorvalineBitmapPrintEngineCallbackOps ops = [] {
    // Starts from a copy of the usual host table and replaces one entry, so the other callbacks
    // behave as in the tests above.
    KorvalineBitmapPrintEngineCallbackOps o = kHost;
    o.CheckCancel = [](KorvalineBitmapPrintEngineCallback*, int32_t, void*) -> int32_t {
      // Adds one for each question that arrives while exactly one lock exists and has not been
      // given back; a question outside that time adds nothing.
      heldWhileBurning += watched->Locks().size() == 1 && !watched->Released(0, 0);
      return 0;
    };
    return o;
  }();
  KorvalineBitmapPrintEngineCallback host{&ops};
  engine_->callback = &host;
  IMAGEGEOMSTR g{};
  ASSERT_EQ(engine_->ops->GetImageGeometry(engine_, 0, 0, 0, &g, 0, 0), 1);
  EXPECT_TRUE(logind.Locks().empty());  // nothing burnt yet
  ASSERT_TRUE(gxScriptAdd("box * -> 1"));
  const std::string image = dir_ + "/page.bmp";
  kvtest::WriteFile(image, Bmp(1417, 1417, [](int32_t, int32_t) { return 0xFFFFFFu; }));
  const std::u16string file(image.begin(), image.end());
  int32_t copies = 1;
  const RECT page{0, 0, 4724, 4724};
  ASSERT_EQ(engine_->ops->PrintImage(engine_, 0, 0, 1, file.c_str(), &page, nullptr, 1, 1, 0, u"", &copies, u"d"), 1);
  const auto locks = logind.Locks();
  ASSERT_EQ(locks.size(), 1u);
  EXPECT_EQ(locks[0].what, "sleep:idle");
  EXPECT_EQ(locks[0].mode, "block");
  EXPECT_EQ(locks[0].who, "Korvaline");
  // The lock list alone would look the same for a lock dropped before the burn; this demands at
  // least one question answered while it was held.
  EXPECT_GT(heldWhileBurning, 0);
  EXPECT_TRUE(logind.Released(0, 5000));
}

TEST_F(LightScribeEngine, ADiscOfTheWrongSizeOpensTheTrayAndAsksAgain) {
  // The geometry cases pair disc=2 with "minicd", while the engine made below keeps the FULLCD
  // default, so disc and label do not match.
  Drive("disc=2\n");
  Make();
  ASSERT_TRUE(gxScriptAdd("box * -> 2"));  // the user gives up
  IMAGEGEOMSTR g{};
  EXPECT_EQ(engine_->ops->GetImageGeometry(engine_, 0, 0, 0, &g, 0, 0), 0);
  char16_t text[256] = {0};
  gxLastMessageBoxText(text, 256);
  EXPECT_EQ(std::u16string(text), u"Please load the appropriate LightScribe media, face down into the LightScribe burner");
  // The whole log is compared, so the order counts: the drive is taken, the tray closed and the
  // disc read before the tray opens again, and the drive is released even though the user gave up.
  EXPECT_EQ(Log(), "exclusive E\ntray close E\nmedia E level 0\ntray open E\nrelease E\n");
}

TEST(LightScribeTexts, FirmwareRevisionIsTheNamesLastWord) {
  // Trailing blanks have to go first, or the text after the last space of the first name would be
  // empty. Of several separators the last one counts, and a name that ends in "-" has no revision.
  const struct {
    std::u16string name, revision;
  } cases[] = {{u"HL-DT-ST DVDRAM GH22LS30 1.02  ", u"1.02"}, {u"Burner-HL05", u"HL05"}, {u"Burner", u""},
               {u"Burner -", u""}, {u"", u""}};
  for (const auto& c : cases) EXPECT_EQ(lsFirmwareRevision(c.name), c.revision);
}

// The setup button's drive information: the drives by name (drive last),
// the facts of the drive passed in, those of another drive once it is
// chosen; with the host's diagnostics file, the tree of drives, media and
// components instead. Neither opens without a drive in the list.
TEST_F(LightScribeEngine, DiagnosticsShowTheDrivesAndTheirMedia) {
  // The second drive has a manufacturer number but no disc, so the 9 must not turn up as its media
  // value below.
  Drive("[drive]\npath=F\nname=Other Burner HL05\nvendor=Acme\nmodel=X-2\nmanufacturer=9\nmedia=0\n");
  Make();
  // The device list is filled by EnumDevices; until that has run there is no drive to show and the
  // dialog stays closed.
  EXPECT_EQ(lsDriveInfoDialog(engine_, 0, 0), 0);  // no list made yet
  ASSERT_EQ(engine_->ops->EnumDevices(engine_, 0, nullptr), 1);
  struct Shown {
    std::vector<std::u16string> drives, values;
    int64_t chosen = -1;
  } shown;
  gxTestSetDialogShownHook(
      [](uint32_t id, const GXGENDIALOGSTR* items, int32_t count, void* user) {
        auto* s = static_cast<Shown*>(user);
        // Items 0 to 5 are read below: the drive list and then the five facts.
        if (id != 10 || count < 6) return;
        for (int32_t i = 0; i < items[0].entryCount; ++i) s->drives.push_back(items[0].entries[i]);
        s->chosen = items[0].value;
        for (int32_t i = 1; i <= 5; ++i) s->values.push_back(items[i].text);
      },
      &shown);
  // Opened on the second drive, then the first chosen.
  ASSERT_TRUE(gxScriptAdd("dialog 10: pick 0 0; ok"));
  LSDRIVEINFO last;
  // The hook records the dialog as it opens, with the second drive's facts, while `last` receives
  // those present when it closes, after the script has picked the first drive.
  EXPECT_EQ(lsDriveInfoDialog(engine_, 0, 1, &last), 1);
  // The hook holds a pointer to the local `shown`, so it is taken off before another dialog can
  // write there.
  gxTestSetDialogShownHook(nullptr, nullptr);
  EXPECT_EQ(shown.drives, (std::vector<std::u16string>{u"Sim Drive (E:)", u"Other Burner HL05 (F:)"}));
  EXPECT_EQ(shown.chosen, 1);
  // No disc in the second drive: no media number.
  EXPECT_EQ(shown.values, (std::vector<std::u16string>{u"Acme", u"X-2", u"HL05", u"1.0.0.1", u""}));
  EXPECT_EQ(last.vendor, u"Korvaline");
  EXPECT_EQ(last.model, u"LS-1");
  // The revision is simply the last word of the name, so "Sim Drive" yields "Drive".
  EXPECT_EQ(last.firmware, u"Drive");
  EXPECT_EQ(last.media, u"7");
  EXPECT_EQ(gxScriptPending(), 0u);
  // The tree: both drives, the first with its disc, the second without;
  // the stand-in's one component.
  std::vector<std::u16string> tree;
  // Each level of depth becomes one ">", so a single comparison covers both the nesting and the
  // texts.
  for (const LSTREELINE& l : lsDiagnosticsTree(engine_, 0))
    tree.push_back(std::u16string(static_cast<size_t>(l.depth), u'>') + l.text);
  const std::vector<std::u16string> want = {
      u"LightScribe Drives",
      u">Sim Drive",
      u">>Manufacturer: Korvaline",
      u">>Model: LS-1",
      u">>Path: E",
      u">>Current Media",
      u">>>Manufacturer Info: 7",
      u">>>Disc Type: 12cm (full) CD/DVD",
      u">>>Outer Radius (microns): 58000",
      u">>>Inner Radius (microns): 21500",
      u">>>Foreground Color (RGB): 20 20 20",
      u">>>Background Color (RGB): D0 A0 40",
      u">Other Burner HL05",
      u">>Manufacturer: Acme",
      u">>Model: X-2",
      u">>Path: F",
      u">>Current Media",
      u">>>No media currently loaded",
      u"LightScribe Components",
      u">All needed components are installed",
      u">Stand-in system software",
      u">>Driver Version: 1.0.0.1",
      u">>Path: lsstandin.so",
  };
  EXPECT_EQ(tree, want);
  // The tree's dialog lists it as indented lines, built again by Refresh.
  std::vector<std::u16string> lines;
  gxTestSetDialogShownHook(
      [](uint32_t id, const GXGENDIALOGSTR* items, int32_t count, void* user) {
        if (id != 9 || count < 1) return;
        for (int32_t i = 0; i < items[0].entryCount; ++i)
          static_cast<std::vector<std::u16string>*>(user)->push_back(items[0].entries[i]);
      },
      &lines);
  ASSERT_TRUE(gxScriptAdd("dialog 9: press 1012; ok"));
  EXPECT_EQ(lsDiagnosticsDialog(engine_, 0), 1);
  gxTestSetDialogShownHook(nullptr, nullptr);
  // The hook appends on every call, so an equal count means it ran once: these are the lines as
  // the dialog opened, not those after Refresh.
  ASSERT_EQ(lines.size(), want.size());
  EXPECT_EQ(lines[0], u"LightScribe Drives");
  // Four blanks stand for each level, and this line is at depth 2.
  EXPECT_EQ(lines[2], u"        Manufacturer: Korvaline");
  EXPECT_EQ(gxScriptPending(), 0u);
  // The setup button shows the drive information and keeps the quality.
  int32_t quality = 2;
  // No answer is queued for this dialog, and the call still has to report that it was shown.
  EXPECT_EQ(engine_->ops->SetupDialog(engine_, 0, 0, &quality, nullptr), 1);
  EXPECT_EQ(quality, 2);
}

TEST_F(LightScribeEngine, WithoutTheSystemSoftwareNothingIsOffered) {
  // SetUp has already set the library path and the variable. Taking the variable away is enough
  // for the engine to report that the API does not exist.
  unsetenv("KV_LIGHTSCRIBE_DRIVES");
  Make();
  EXPECT_EQ(engine_->ops->IsAvailable(engine_, nullptr), 0);
  char16_t name[64];
  // The call succeeds although no drive can be reached: the message takes the place of the device
  // name.
  EXPECT_EQ(engine_->ops->GetDeviceDisplayName(engine_, 0, 0, name, 64), 1);
  EXPECT_EQ(std::u16string(name), u"LightScribe API does not exist");
  IMAGEGEOMSTR g{};
  EXPECT_EQ(engine_->ops->GetImageGeometry(engine_, 0, 0, 0, &g, 0, 1), 0);
  EXPECT_EQ(engine_->ops->FindDeviceBySetupName(engine_, u"x"), -1);
  EXPECT_EQ(engine_->ops->GetEngineType(engine_), 1);
  int32_t quality = 0;
  EXPECT_EQ(engine_->ops->SetupDialog(engine_, 0, 0, &quality, nullptr), 0);
  std::vector<std::u16string> tree;
  for (const LSTREELINE& l : lsDiagnosticsTree(engine_, 0)) tree.push_back(l.text);
  // Both headings stay in the tree, each followed by its reason. Only the texts are compared here,
  // not the depths.
  EXPECT_EQ(tree, (std::vector<std::u16string>{u"LightScribe Drives", u"LightScribe API does not exist",
                                                u"LightScribe Components", u"Could not create diagnostic interface"}));
}

}  // namespace
}  // namespace etchcd
