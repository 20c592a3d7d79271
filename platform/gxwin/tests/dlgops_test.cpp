// Acting on a running data-driven dialog through its handle: the title,
// radio groups, showing the items again, control rectangles and their
// invalidation; and the small library services the dialogs call: the
// owner-drawn button face, fixed-point numbers, data resources and the
// per-user program folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "gxmemman/pool.h"
#include "gxwin/binres.h"
#include "gxwin/dlgdraw.h"
#include "gxwin/dlgitems.h"
#include "gxwin/dlglist.h"
#include "gxwin/dlgres.h"
#include "gxwin/gdi.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"
#include "gxwin/userfolder.h"

namespace {

// A dialog of five items: a label (control 10), radio buttons 21, 22, 23,
// an owner-drawn item (control 30, 40 x 20 pixels) and an owner-drawn list
// of three entries (control 40, each 12 pixels high).
struct Dialog {
  GXGENDIALOGSTR items[6]{};
  std::function<void(HWND)> onPress;  // what the procedure does for "press 99"
  int32_t draws = 0;                  // WM_DRAWITEM of control 30
  Dialog() {
    items[0].kind = GXDLG_KIND_NONE;
    items[0].control = 10;
    for (int32_t i = 0; i < 3; ++i) {
      items[1 + i].kind = GXDLG_KIND_CHECK;
      items[1 + i].control = 21 + i;
    }
    items[2].value = 1;
    items[4].kind = GXDLG_OWNERDRAWN;
    items[4].control = 30;
    items[4].lower = 40;
    items[4].upper = 20;
    items[5].kind = GXDLG_KIND_LIST;
    items[5].flags = GXDLG_OWNERDRAWFIXED;
    items[5].control = 40;
    items[5].entryCount = 3;
  }
};
Dialog* g_dialog = nullptr;

LRESULT Proc(HWND dialog, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message == GXDLG_MEASUREITEM) {
    reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = 12;
    return 1;
  }
  if (message == WM_DRAWITEM && wParam == 4) ++g_dialog->draws;
  if (message == WM_COMMAND && LOWORD(wParam) == 99 && g_dialog->onPress) g_dialog->onPress(dialog);
  return message == GXDLG_DRAWITEM ? 1 : 0;
}

// Runs the dialog with one press of control 99, during which `during` acts
// on it through the null handle of the running modal dialog.
int32_t RunWith(Dialog& d, std::function<void(HWND)> during) {
  d.onPress = std::move(during);
  g_dialog = &d;
  gxScriptClear();
  EXPECT_TRUE(gxScriptAdd("dialog 777: press 99; ok"));
  const int32_t ok = gxGenDialogBox(nullptr, 777, HWND(), Proc, d.items, 6, 0);
  gxScriptClear();
  g_dialog = nullptr;
  return ok;
}

class DialogOps : public ::testing::Test {
 protected:
  void SetUp() override { gxTraceCapture(true); }
  void TearDown() override {
    gxTraceCapture(false);
    gxTestSetDlgInvalidateHook(nullptr, nullptr);
  }
};

TEST_F(DialogOps, TheTitleOfTheRunningDialog) {
  Dialog d;
  std::u16string read;
  ASSERT_EQ(RunWith(d,
                    [&](HWND dialog) {
                      EXPECT_EQ(SetWindowTextW(dialog, u"Outline Line"), 1);
                      char16_t buffer[8] = {};
                      // Read back, cut at the buffer's size.
                      EXPECT_EQ(GetWindowTextW(dialog, buffer, 8), 7);
                      read = buffer;
                    }),
            1);
  EXPECT_EQ(read, u"Outline");
  bool traced = false;
  for (const std::string& line : gxTraceLines()) traced = traced || line == "dialog 777: title \"Outline Line\"";
  EXPECT_TRUE(traced);
  // With no dialog running the null handle names nothing.
  char16_t buffer[8] = {u'x'};
  EXPECT_EQ(SetWindowTextW(HWND(), u"Lost"), 0);
  EXPECT_EQ(GetWindowTextW(HWND(), buffer, 8), 0);
  EXPECT_EQ(buffer[0], 0);
}

TEST_F(DialogOps, RadioButtonsCheckOneOfTheirGroup) {
  struct Case {
    int32_t first, last, checked;
    BOOL result;
    int64_t values[3];  // controls 21, 22, 23 afterwards (22 starts checked)
    bool changed[3];
  };
  const Case cases[] = {
      {21, 23, 23, 1, {0, 0, 1}, {false, true, true}},
      {21, 23, 22, 1, {0, 1, 0}, {false, false, false}},
      {21, 22, 21, 1, {1, 0, 0}, {true, true, false}},  // 23 lies outside the group
      {22, 23, 21, 0, {0, 1, 0}, {false, false, false}},  // checked outside the group
      {21, 25, 25, 0, {0, 1, 0}, {false, false, false}},  // no such control
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.checked);
    Dialog d;
    d.items[3].value = 0;
    RunWith(d, [&](HWND dialog) { EXPECT_EQ(gxCheckRadioButton(dialog, c.first, c.last, c.checked), c.result); });
    for (int32_t i = 0; i < 3; ++i) {
      EXPECT_EQ(d.items[1 + i].value, c.values[i]) << i;
      EXPECT_EQ((d.items[1 + i].flags & GXDLG_CHANGED) != 0, c.changed[i]) << i;
    }
  }
  EXPECT_EQ(gxCheckRadioButton(HWND(), 21, 23, 22), 0);
}

TEST_F(DialogOps, ControlsHaveTheSizeTheyAreDrawnAtUntilMoved) {
  struct Want {
    int32_t control;
    BOOL found;
    RECT rect;
  };
  const Want wants[] = {
      {30, 1, {0, 0, 40, 20}},                          // owner-drawn: its width and height
      {40, 1, {0, 0, GXDLG_OWNERLISTWIDTH, 3 * 12}},   // three entries of 12
      {10, 1, {0, 0, 0, 0}},                           // a label: drawn by nobody
      {55, 0, {0, 0, 0, 0}},                           // no such control
  };
  Dialog d;
  std::vector<std::pair<int32_t, RECT>> invalid;
  gxTestSetDlgInvalidateHook(
      [](uint32_t dialog, int32_t control, const RECT* rect, void* user) {
        EXPECT_EQ(dialog, 777u);
        static_cast<std::vector<std::pair<int32_t, RECT>>*>(user)->push_back({control, *rect});
      },
      &invalid);
  RunWith(d, [&](HWND dialog) {
    for (const Want& w : wants) {
      RECT r{-1, -1, -1, -1};
      EXPECT_EQ(gxGetDlgItemRect(dialog, w.control, &r), w.found) << w.control;
      if (!w.found) continue;
      EXPECT_EQ(r.left, w.rect.left) << w.control;
      EXPECT_EQ(r.top, w.rect.top) << w.control;
      EXPECT_EQ(r.right, w.rect.right) << w.control;
      EXPECT_EQ(r.bottom, w.rect.bottom) << w.control;
    }
    // The list made one entry high, then a moved rectangle read back; the
    // repaint flag invalidates the control whole.
    RECT r{};
    ASSERT_EQ(gxGetDlgItemRect(dialog, 40, &r), 1);
    r.bottom = r.top + 12;
    EXPECT_EQ(gxMoveDlgItemEx(dialog, 40, &r, 1), 1);
    RECT back{};
    ASSERT_EQ(gxGetDlgItemRect(dialog, 40, &back), 1);
    EXPECT_EQ(back.bottom - back.top, 12);
    const RECT moved{5, 6, 25, 16};
    EXPECT_EQ(gxMoveDlgItemEx(dialog, 30, &moved, 0), 1);
    const RECT inverted{10, 10, 5, 20};
    EXPECT_EQ(gxMoveDlgItemEx(dialog, 30, &inverted, 1), 0);
    EXPECT_EQ(gxMoveDlgItemEx(dialog, 55, &moved, 1), 0);
    ASSERT_EQ(gxGetDlgItemRect(dialog, 30, &back), 1);
    EXPECT_EQ(back.left, 5);
    EXPECT_EQ(back.bottom, 16);
    const RECT strip{5, 6, 25, 8};
    EXPECT_EQ(gxInvalidateDlgItemRect(dialog, 30, &strip), 1);
    EXPECT_EQ(gxInvalidateDlgItemRect(dialog, 55, nullptr), 0);
  });
  ASSERT_EQ(invalid.size(), 2u);
  EXPECT_EQ(invalid[0].first, 40);
  EXPECT_EQ(invalid[0].second.right, GXDLG_OWNERLISTWIDTH);
  EXPECT_EQ(invalid[0].second.bottom, 12);
  EXPECT_EQ(invalid[1].first, 30);
  EXPECT_EQ(invalid[1].second.bottom, 8);
  // A new run starts from the drawn sizes again.
  Dialog again;
  RunWith(again, [&](HWND dialog) {
    RECT r{};
    ASSERT_EQ(gxGetDlgItemRect(dialog, 40, &r), 1);
    EXPECT_EQ(r.bottom, 36);
  });
  RECT r{};
  EXPECT_EQ(gxGetDlgItemRect(HWND(), 30, &r), 0);
}

TEST_F(DialogOps, ShowingTheItemsAgainPaintsWhenAsked) {
  Dialog d;
  int32_t before = 0, afterQuiet = 0, afterPaint = 0;
  RunWith(d, [&](HWND dialog) {
    before = d.draws;
    EXPECT_EQ(gxSetDialogData(dialog, 1, 0), 1);
    afterQuiet = d.draws;
    EXPECT_EQ(gxSetDialogData(dialog, 0, 1), 1);
    afterPaint = d.draws;
  });
  EXPECT_GE(before, 1);
  EXPECT_EQ(afterQuiet, before);
  EXPECT_EQ(afterPaint, before + 1);
  EXPECT_EQ(gxSetDialogData(HWND(), 1, 1), 0);
}

// A modeless dialog is named by its window: the same operations act on it,
// and its title is its window's text.
TEST_F(DialogOps, AModelessDialogIsNamedByItsWindow) {
  Dialog d;
  g_dialog = &d;
  gxScriptClear();
  const HWND window = gxGenCreateDialog(nullptr, 778, HWND(), Proc, d.items, 6, 0);
  ASSERT_TRUE(window);
  EXPECT_EQ(gxCheckRadioButton(window, 21, 23, 21), 1);
  EXPECT_EQ(d.items[1].value, 1);
  EXPECT_EQ(d.items[2].value, 0);
  EXPECT_EQ(SetWindowTextW(window, u"Modeless"), 1);
  char16_t buffer[16] = {};
  EXPECT_EQ(GetWindowTextW(window, buffer, 16), 8);
  RECT r{};
  EXPECT_EQ(gxGetDlgItemRect(window, 30, &r), 1);
  EXPECT_EQ(r.right, 40);
  EXPECT_EQ(gxCheckRadioButton(HWND(), 21, 23, 21), 0) << "no modal dialog runs";
  EXPECT_EQ(gxGenEndDialog(window, 2), 1);
  g_dialog = nullptr;
}

// ---------------------------------------------------------------------------
// The owner-drawn button face.

TEST(OwnerDrawButton, FaceEdgesAndFocus) {
  const COLORREF face = gxGetSysColor(GX_COLOR_BTNFACE);
  constexpr COLORREF kWhite = 0xFFFFFF, kDark = 0x808080;
  struct Case {
    uint32_t state;
    COLORREF topLeft, bottomRight;
    bool focus;
  };
  const Case cases[] = {
      {0, kWhite, kDark, false},
      {ODS_SELECTED, kDark, kWhite, false},
      {ODS_FOCUS, kWhite, kDark, true},
      {ODS_SELECTED | ODS_FOCUS, kDark, kWhite, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    HDC dc = gxGetDIBDC(30, 20);
    ASSERT_NE(dc, nullptr);
    gxSetMapMode(dc, GX_MM_TEXT);
    const RECT all{0, 0, 30, 20};
    HBRUSH black = gxGetStockBrush(16);
    gxFillRect(dc, &all, black);
    const RECT button{2, 2, 28, 18};
    ASSERT_EQ(gxOwnerDrawButton(dc, &button, c.state), 1);
    EXPECT_EQ(gxGetPixel(dc, 1, 1), 0u) << "nothing outside the rectangle";
    EXPECT_EQ(gxGetPixel(dc, 10, 2), c.topLeft);
    EXPECT_EQ(gxGetPixel(dc, 2, 10), c.topLeft);
    EXPECT_EQ(gxGetPixel(dc, 10, 17), c.bottomRight);
    EXPECT_EQ(gxGetPixel(dc, 27, 10), c.bottomRight);
    EXPECT_EQ(gxGetPixel(dc, 14, 10), face);
    EXPECT_EQ(gxGetPixel(dc, 5, 5) != face, c.focus) << "the focus rectangle 3 pixels in";
    EXPECT_EQ(gxGetPixel(dc, 4, 4), face);
    gxDeleteDC(dc);
  }
  HDC dc = gxGetDIBDC(4, 4);
  const RECT empty{2, 2, 2, 3};
  EXPECT_EQ(gxOwnerDrawButton(dc, &empty, 0), 0);
  EXPECT_EQ(gxOwnerDrawButton(dc, nullptr, 0), 0);
  EXPECT_EQ(gxOwnerDrawButton(nullptr, &empty, 0), 0);
  gxDeleteDC(dc);
}

// ---------------------------------------------------------------------------
// Fixed-point numbers.

TEST(FormatFixedDim, RoundsAndRefuses) {
  struct Case {
    int64_t value;
    int32_t scale, decimals, unit, size;
    const char16_t* text;  // empty: refused
  };
  const Case cases[] = {
      {120, 1200, 3, 0, 32, u"0.100"},
      {26400, 1200, 3, 0, 32, u"22.000"},
      {1, 1200, 3, 0, 32, u"0.001"},          // 0.000833 rounds up
      {-1, 1200, 3, 0, 32, u"-0.001"},        // half away from zero on either side
      {6, 12000, 3, 0, 32, u"0.001"},         // exactly half a unit of the last place
      {-6, 12000, 3, 0, 32, u"-0.001"},
      {-5, 12000, 3, 0, 32, u"0.000"},        // no "-0.000"
      {2400, 1200, 0, 0, 32, u"2"},
      {1799, 1200, 0, 0, 32, u"1"},
      {1800, 1200, 0, 0, 32, u"2"},
      {INT64_MAX, 1, 6, 0, 64, u"9223372036854775807.000000"},
      {INT64_MIN, 1, 0, 0, 64, u"-9223372036854775808"},
      {120, 1200, 3, 0, 6, u"0.100"},         // exactly fits with its terminator
      {120, 1200, 3, 0, 5, u""},              // one unit short
      {120, 0, 3, 0, 32, u""},
      {120, 1200, 7, 0, 32, u""},
      {120, 1200, -1, 0, 32, u""},
      // Lengths in inches shown in each unit (worked by hand: 22 in is
      // 55.88 cm, 558.8 mm and 1584 pt; 0.1 in is 2.54 mm; 1/1200 in is
      // 0.0212 mm and 0.06 pt).
      {26400, 1200, 3, 1, 32, u"22.000\""},
      {26400, 1200, 3, 2, 32, u"55.880 cm"},
      {26400, 1200, 3, 3, 32, u"558.800 mm"},
      {26400, 1200, 0, 4, 32, u"1584 pt"},
      {120, 1200, 1, 3, 32, u"2.5 mm"},
      {120, 1200, 2, 3, 32, u"2.54 mm"},
      {1, 1200, 3, 3, 32, u"0.021 mm"},
      {1, 1200, 1, 4, 32, u"0.1 pt"},         // 0.06 rounds up
      {-600, 1200, 1, 2, 32, u"-1.3 cm"},     // -1.27, half away from zero
      {-1, 1200, 2, 2, 32, u"0.00 cm"},       // -0.0021: no "-0.00"
      {120, 1200, 2, 3, 8, u"2.54 mm"},       // the mark fits with the terminator
      {120, 1200, 2, 3, 7, u""},              // one unit short for the mark
      {120, 1200, 3, 5, 32, u""},             // no such unit
      {120, 1200, 3, -1, 32, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << "/" << c.scale << " places " << c.decimals << " size " << c.size);
    char16_t buffer[64];
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    const int32_t n = gxFormatFixedDim(c.value, c.scale, c.decimals, c.unit, buffer, c.size);
    EXPECT_EQ(std::u16string(buffer), std::u16string(c.text));
    EXPECT_EQ(n, static_cast<int32_t>(std::u16string(c.text).size()));
  }
  EXPECT_EQ(gxFormatFixedDim(120, 1200, 3, 0, nullptr, 32), 0);
}

// ---------------------------------------------------------------------------
// Data resources.

const unsigned char kPlaylist[] = "[Playlist]\nTitle=One\n";
const unsigned char kWords[] = {2, 0, 1, 1};
const char16_t kText[] = u"not data";
const GXRESENTRY kEntries[] = {
    {GXRES_STRING, 1039, 8, kText},
    {GXRES_DATA, 1020, 0, kWords},
    {GXRES_DATA, 1021, sizeof kPlaylist - 1, kPlaylist},
    {GXRES_DATA, 2000, sizeof kWords, kWords},
};
const GXRESTABLE kTable = {"dlgops_data", 4, kEntries};

TEST(BinaryResource, ACopyOfTheBytesOrNothing) {
  HINSTANCE module = gxRegisterResources(&kTable);
  ASSERT_NE(module, nullptr);
  struct Case {
    uint32_t id;
    bool found;
    std::string bytes;
  };
  const Case cases[] = {
      {1021, true, std::string(reinterpret_cast<const char*>(kPlaylist))},
      {2000, true, std::string("\x02\x00\x01\x01", 4)},
      {1020, true, std::string()},  // empty: a block all the same
      {1039, false, {}},            // a string of that id is no data
      {4242, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    uint32_t size = 99;
    auto* block = static_cast<unsigned char*>(gxLoadBinaryResource(module, c.id, &size));
    ASSERT_EQ(block != nullptr, c.found);
    if (!block) {
      EXPECT_EQ(size, 0u);
      continue;
    }
    ASSERT_EQ(size, c.bytes.size());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(block), size), c.bytes);
    EXPECT_EQ(block[size], 0) << "a zero byte after the data";
    // A copy of its own: writing it leaves the resource as it was.
    if (size) block[0] ^= 0xFF;
    vmFree(block);
  }
  uint32_t size = 0;
  void* again = gxLoadBinaryResource(module, 1021, &size);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(std::memcmp(again, kPlaylist, size), 0);
  vmFree(again);
}

// ---------------------------------------------------------------------------
// The per-user program folder.

class EnvGuard {
 public:
  explicit EnvGuard(const char* name) : name_(name) {
    if (const char* v = std::getenv(name)) old_ = v;
  }
  ~EnvGuard() {
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
  }
  void Set(const char* value) {
    if (value) setenv(name_, value, 1);
    else unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(UserProgPath, FollowsTheBaseDirectoryRules) {
  EnvGuard data("XDG_DATA_HOME"), home("HOME");
  struct Case {
    const char* dataHome;
    const char* home;
    int32_t size;
    const char16_t* want;  // null: from the password database
  };
  const Case cases[] = {
      {"/srv/d", "/home/u", 64, u"/srv/d/korvaline"},
      {"/srv/d/", "/home/u", 64, u"/srv/d/korvaline"},        // no doubled '/'
      {"", "/home/u", 64, u"/home/u/.local/share/korvaline"},
      {nullptr, "/home/u", 64, u"/home/u/.local/share/korvaline"},
      {"rel/d", "/home/u", 64, u"/home/u/.local/share/korvaline"},  // a relative data home is not used
      {"/", "/home/u", 64, u"/korvaline"},
      {"/srv/d", "/home/u", 17, u"/srv/d/korvaline"},          // fits with its terminator
      {"/srv/d", "/home/u", 16, u""},                          // cut short: none
      {nullptr, "rel/home", 64, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.dataHome ? c.dataHome : "(unset)") << " " << c.home << " " << c.size);
    data.Set(c.dataHome);
    home.Set(c.home);
    char16_t buffer[64] = {u'#'};
    const int32_t n = gxGetUserProgPath(buffer, c.size);
    const std::u16string got(buffer);
    if (c.want) {
      EXPECT_EQ(got, c.want);
      EXPECT_EQ(n, static_cast<int32_t>(got.size()));
    } else if (n) {
      // The home folder of the password database: absolute, never the
      // relative HOME.
      EXPECT_EQ(got.front(), u'/');
      EXPECT_EQ(got.find(u"rel/home"), std::u16string::npos);
      EXPECT_EQ(got.substr(got.size() - 23), u"/.local/share/korvaline");
    }
  }
  data.Set("/srv/d");
  EXPECT_EQ(gxGetUserProgPath(nullptr, 64), 0);
  char16_t one[1] = {u'#'};
  EXPECT_EQ(gxGetUserProgPath(one, 1), 0);
  EXPECT_EQ(one[0], 0);
}

}  // namespace
