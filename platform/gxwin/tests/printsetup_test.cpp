// A printer's own settings dialog: what it offers comes from the printer
// (a real IPP printer on loopback, started for each test by
// tools/ipp_printer.sh), a script answers it as a user would, and the
// device settings it leaves reach the printer's jobs; printers with nothing
// to ask show no dialog; on the desktop its user operates it as a window.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "../driver.h"
#include "devmode_bytes.h"
#include "dialogprobe.h"
#include "gxwin/edit.h"
#include "gxwin/gxtest.h"
#include "gxwin/keys.h"
#include "gxwin/print.h"
#include "gxwin/windialog.h"
#include "ipp_fixture.h"
#include "ipp_printer.h"

namespace {

using kvtest::printer::IppPrinter;
using kvtest::printer::DrawPageMark;
using kvtest::printer::Ipp;
using kvtest::printer::Opts;

// Device settings with no printer system to ask: a printer named by URI
// that nothing answers (as with no CUPS at all) refuses its settings
// dialog without showing it and keeps its settings; the file printers and
// unknown printers have none.
TEST(PrinterSettings, APrinterThatCannotBeAskedKeepsItsSettings) {
  using kvtest::devmode::Record;
  setenv("KV_IPP_PRINTERS", "Gone=ipp://127.0.0.1:1/ipp/print", 1);
  gxScriptClear();
  const std::vector<uint8_t> chosen = Record(0x100, 3, 0, 0, "", {"print-quality=5", "media=iso_a4_210x297mm"});
  ASSERT_TRUE(gxSetPrinterDevMode(u"Gone", chosen.data(), static_cast<int32_t>(chosen.size())));
  // Kept in the printer's order of options: media first.
  const std::vector<uint8_t> kept = Record(0x100 | 0x400 | 0x10000, 3, -4, 0, "iso_a4_210x297mm",
                                           {"media=iso_a4_210x297mm", "print-quality=5"});
  std::vector<uint8_t> bytes(kept.size() + 8, 0xEE);
  ASSERT_EQ(gxGetPrinterDevMode(u"Gone", nullptr, 0), static_cast<int32_t>(kept.size()));
  EXPECT_EQ(gxGetPrinterDevMode(u"Gone", bytes.data(), static_cast<int32_t>(kept.size()) - 1),
            static_cast<int32_t>(kept.size()));
  EXPECT_EQ(bytes[0], 0xEE);  // too small a buffer is left alone
  ASSERT_EQ(gxGetPrinterDevMode(u"Gone", bytes.data(), static_cast<int32_t>(bytes.size())),
            static_cast<int32_t>(kept.size()));
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(kept.size())), kept);

  ASSERT_TRUE(gxScriptAdd("dialog 60100: pick 0 0; ok"));
  EXPECT_EQ(gxDoPrinterSetup(HWND(), u"Gone"), 0);
  EXPECT_EQ(gxScriptPending(), 1u);  // the dialog never opened
  bytes.assign(kept.size(), 0);
  gxGetPrinterDevMode(u"Gone", bytes.data(), static_cast<int32_t>(bytes.size()));
  EXPECT_EQ(bytes, kept);
  for (const char16_t* none : {GX_PDF_PRINTER, GX_PNG_PRINTER, u"Nobody", u""}) {
    EXPECT_EQ(gxDoPrinterSetup(HWND(), none), 0);
    EXPECT_EQ(gxGetPrinterDevMode(none, nullptr, 0), 0);
    EXPECT_FALSE(gxSetPrinterDevMode(none, chosen.data(), static_cast<int32_t>(chosen.size())));
  }
  EXPECT_EQ(gxDoPrinterSetup(HWND(), nullptr), 0);
  EXPECT_EQ(gxScriptPending(), 1u);
  gxScriptClear();
  const std::vector<uint8_t> untouched = kvtest::devmode::Untouched();
  ASSERT_TRUE(gxSetPrinterDevMode(u"Gone", untouched.data(), static_cast<int32_t>(untouched.size())));
  unsetenv("KV_IPP_PRINTERS");
}

std::vector<uint8_t> DevMode(const std::u16string& printer) {
  std::vector<uint8_t> bytes(static_cast<size_t>(gxGetPrinterDevMode(printer.c_str(), nullptr, 0)));
  if (!bytes.empty()) {
    EXPECT_EQ(gxGetPrinterDevMode(printer.c_str(), bytes.data(), static_cast<int32_t>(bytes.size())),
              static_cast<int32_t>(bytes.size()));
  }
  return bytes;
}

// The settings dialog offers what the printer supports (ippeveprinter: five
// media, three sides, three qualities, 1 to 999 copies), answered by script
// as a user would; the record it leaves is compared with one written by
// hand, and the job that follows carries the choice.
TEST_F(Ipp, TheSettingsDialogsChoiceReachesTheJob) {
  using kvtest::devmode::Record;
  using kvtest::devmode::Untouched;
  const std::u16string name = printer_.Name16();
  gxScriptClear();
  ASSERT_EQ(DevMode(name), Untouched());

  const std::vector<uint8_t> a4Duplex =
      Record(0x100 | 0x400 | 0x1000 | 0x10000, 2, -4, 2, "iso_a4_210x297mm",
             {"media=iso_a4_210x297mm", "sides=two-sided-long-edge", "print-quality=5"});
  const struct {
    const char* name;
    const char* script;  // null: unscripted, the dialog keeps what is in effect
    int32_t result;
    std::vector<uint8_t> after;
  } steps[] = {
      {"unscripted: nothing changes", nullptr, 0, Untouched()},
      {"cancelled", "dialog 60100: pick 0 2; pick 1 1; cancel", 0, Untouched()},
      {"A4 on both sides in high quality, two copies", "dialog 60100: pick 0 2; pick 1 1; pick 2 2; set 3 2; ok",
       1, a4Duplex},
      {"unscripted keeps the choice", nullptr, 0, a4Duplex},
      {"confirmed as it stands", "dialog 60100: ok", 0, a4Duplex},
      // A value the printer does not offer drops the whole answer.
      {"a sixth media", "dialog 60100: pick 0 5; pick 2 0; ok", 0, a4Duplex},
      {"a negative side", "dialog 60100: pick 1 -2; ok", 0, a4Duplex},
      {"copies past the printer's", "dialog 60100: set 3 1000; ok", 0, a4Duplex},
      {"no copies", "dialog 60100: set 3 0; ok", 0, a4Duplex},
      {"draft on legal paper", "dialog 60100: pick 0 1; pick 1 0; pick 2 0; set 3 1; ok", 1,
       Record(0x100 | 0x400 | 0x10000, 1, -1, 0, "na_legal_8.5x14in", {"media=na_legal_8.5x14in", "print-quality=3"})},
      // The printer's defaults again: nothing is left to choose.
      {"back to the defaults", "dialog 60100: pick 0 0; pick 2 1; ok", 1, Untouched()},
      {"A4 again", "dialog 60100: pick 0 2; pick 1 1; pick 2 2; set 3 2; ok", 1, a4Duplex},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    if (step.script) { ASSERT_TRUE(gxScriptAdd(step.script)); }
    EXPECT_EQ(gxDoPrinterSetup(HWND(), name.c_str()), step.result);
    EXPECT_EQ(gxScriptPending(), 0u);
    EXPECT_EQ(DevMode(name), step.after);
  }

  // The printer's facts follow the chosen media: A4 with its own margins.
  GXPRINTERMEDIA m{};
  ASSERT_TRUE(gxGetPrinterMedia(name.c_str(), &m));
  EXPECT_EQ(m.width, 21000);
  EXPECT_EQ(m.length, 29700);
  EXPECT_EQ(m.left, 340);
  EXPECT_EQ(std::u16string(m.media), u"iso_a4_210x297mm");

  // Each of the job's three copies is made twice, on A4, both sides, high.
  tagPRINTOPTS o = Opts("", 3, 9921, 14031);
  HDC dc = gxOpenPrinter(name.c_str(), &o, nullptr);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(o.copies, 1);
  const int32_t job = gxPrinterJobId(dc);
  ASSERT_TRUE(gxStartPage(dc));
  DrawPageMark(dc, 0);
  ASSERT_TRUE(gxPrintPage(dc));
  ASSERT_TRUE(gxClosePrinter(dc));
  EXPECT_EQ(printer_.WaitForJobEnd(job), 9);
  const std::string attributes = printer_.JobAttributes(job);
  for (const char* expected : {"copies (integer) = 6", "media (keyword) = iso_a4_210x297mm",
                               "sides (keyword) = two-sided-long-edge", "print-quality (enum) = high"})
    EXPECT_NE(attributes.find(expected), std::string::npos) << expected << "\n" << attributes;

  // More copies than the printer makes once multiplied: no job.
  tagPRINTOPTS many = Opts("", 500, 9921, 14031);
  EXPECT_EQ(gxOpenPrinter(name.c_str(), &many, nullptr), nullptr);

  // A record set from outside is the printer's settings too.
  const std::vector<uint8_t> legal = Record(0x100, 1, 0, 0, "", {"media=na_legal_8.5x14in"});
  ASSERT_TRUE(gxSetPrinterDevMode(name.c_str(), legal.data(), static_cast<int32_t>(legal.size())));
  ASSERT_TRUE(gxGetPrinterMedia(name.c_str(), &m));
  EXPECT_EQ(m.length, 35560);
  const std::vector<uint8_t> none = Untouched();
  ASSERT_TRUE(gxSetPrinterDevMode(name.c_str(), none.data(), static_cast<int32_t>(none.size())));
  EXPECT_EQ(gxScriptUnscripted(), 2);
  gxScriptClear();
}

// ---- on the desktop ----

struct Display : gxw::Driver {
  bool HasDisplay() const override { return true; }
};

// The user's keys, posted to the window's controls once its loop has
// nothing else to do (control 0: the control with the focus).
struct Key {
  int32_t control;
  uint32_t message;
  WPARAM wParam;
};
std::vector<Key> g_keys;
void PostTheKeys() {
  gxClearIdleProc(PostTheKeys);
  HWND focus = GetFocus();
  HWND dialog = focus ? GetParent(focus) : HWND();
  if (!dialog || !gxIsDialogWindow(dialog)) return;
  for (const Key& k : g_keys) {
    HWND to = k.control ? dialogprobe::ChildWithId(dialog, k.control) : focus;
    if (k.message == GX_EM_SETSEL) PostMessage(to, k.message, 0, -1);
    else PostMessage(to, k.message, k.wParam, 0);
  }
}

// Each option a drop-down list the keys choose in, the copies typed, OK by
// Enter; Escape and copies out of range change nothing.
TEST_F(Ipp, OnTheDesktopTheSettingsAreAWindowItsUserOperates) {
  using kvtest::devmode::Record;
  using kvtest::devmode::Untouched;
  const std::u16string name = printer_.Name16();
  gxScriptClear();
  Display display;
  gxw::UseDriverForTests(&display);
  const std::vector<uint8_t> a4Duplex =
      Record(0x100 | 0x400 | 0x1000 | 0x10000, 2, -4, 2, "iso_a4_210x297mm",
             {"media=iso_a4_210x297mm", "sides=two-sided-long-edge", "print-quality=5"});
  constexpr int32_t kMedia = GX_PRINTER_OPTIONS_FIRST_CONTROL, kSides = kMedia + 1, kQuality = kMedia + 2,
                    kCopies = kMedia + 3;
  const std::vector<Key> a4 = {{kMedia, WM_KEYDOWN, GX_VK_HOME},   {kMedia, WM_KEYDOWN, GX_VK_DOWN},
                               {kMedia, WM_KEYDOWN, GX_VK_DOWN},   {kSides, WM_KEYDOWN, GX_VK_HOME},
                               {kSides, WM_KEYDOWN, GX_VK_DOWN},   {kQuality, WM_KEYDOWN, GX_VK_HOME},
                               {kQuality, WM_KEYDOWN, GX_VK_DOWN}, {kQuality, WM_KEYDOWN, GX_VK_DOWN},
                               {kCopies, GX_EM_SETSEL, 0},         {kCopies, WM_CHAR, u'2'}};
  auto with = [](std::vector<Key> keys, std::vector<Key> more) {
    keys.insert(keys.end(), more.begin(), more.end());
    return keys;
  };
  const struct {
    const char* what;
    std::vector<Key> keys;
    int32_t result;
    std::vector<uint8_t> after;
  } cases[] = {
      {"chosen and cancelled by Escape", with(a4, {{kCopies, WM_KEYDOWN, GX_VK_ESCAPE}}), 0, Untouched()},
      {"too many copies keep it open", with(a4, {{kCopies, WM_CHAR, u'0'}, {kCopies, WM_CHAR, u'0'},
                                                  {kCopies, WM_CHAR, u'0'}, {kCopies, WM_KEYDOWN, GX_VK_RETURN}}),
       0, Untouched()},
      {"A4 on both sides in high quality, two copies, by Enter", with(a4, {{kCopies, WM_KEYDOWN, GX_VK_RETURN}}), 1,
       a4Duplex},
      {"nobody there to answer", {}, 0, a4Duplex},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    g_keys = c.keys;
    gxSetIdleProc(PostTheKeys, 0);
    EXPECT_EQ(gxDoPrinterSetup(HWND(), name.c_str()), c.result);
    EXPECT_EQ(DevMode(name), c.after);
    gxClearIdleProc(PostTheKeys);
  }
  gxw::UseDriverForTests(nullptr);
  gxScriptClear();
}

}  // namespace
