// Control strips: parts made from a words resource, their messages and the
// state they keep, resources with bad counts refused, the owner's draw and
// measure requests and a click's command.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gxmemman/pool.h"
#include "gxwin/ctlstrip.h"
#include "gxwin/frameui.h"
#include "gxwin/menubar.h"
#include "gxwin/usercolours.h"
#include "gxwin/gxtest.h"
#include "gxwin/gdi.h"
#include "gxwin/gxres.h"
#include "gxwin/icon.h"

namespace {

// Strip 500: a row of a list with an edit part, two buttons and a group;
// strip 501: a column holding part 10 again and an owner-drawn list.
const uint16_t kRow[] = {0, 4, 10, 3, 60, 20, 11, 1, 22, 22, 12, 1, 22, 22, 13, 2, 66, 22};
const uint16_t kColumn[] = {1, 2, 10, 3, 60, 20, 14, 5, 40, 24};
// Refused: a count beyond the words, no parts, an unknown kind, a zero
// width, one part id twice, unknown flags, a count of parts past the limit.
const uint16_t kShort[] = {0, 3, 10, 1, 22, 22};
const uint16_t kEmpty[] = {0, 0};
const uint16_t kBadKind[] = {0, 1, 10, 9, 22, 22};
const uint16_t kNoWidth[] = {0, 1, 10, 1, 0, 22};
const uint16_t kTwice[] = {0, 2, 10, 1, 22, 22, 10, 1, 22, 22};
const uint16_t kFlags[] = {6, 1, 10, 1, 22, 22};
const uint16_t kHuge[] = {0, 0xFFFF, 10, 1, 22, 22};
// ... and words left over after the parts counted.
const uint16_t kLong[] = {0, 1, 10, 1, 22, 22, 11, 1, 22, 22};

// Tips: the texts of parts 11 and 13 (10 and 12 have none).
const char16_t kTip11[] = u"Bold";
const char16_t kTip13[] = u"Alignment";

const GXRESENTRY kEntries[] = {
    {GXRES_STRING, 11, 4, kTip11},                     {GXRES_STRING, 13, 9, kTip13},
    {GXRES_WORDS, 500, sizeof kRow / 2, kRow},         {GXRES_WORDS, 501, sizeof kColumn / 2, kColumn},
    {GXRES_WORDS, 510, sizeof kShort / 2, kShort},     {GXRES_WORDS, 511, sizeof kEmpty / 2, kEmpty},
    {GXRES_WORDS, 512, sizeof kBadKind / 2, kBadKind}, {GXRES_WORDS, 513, sizeof kNoWidth / 2, kNoWidth},
    {GXRES_WORDS, 514, sizeof kTwice / 2, kTwice},     {GXRES_WORDS, 515, sizeof kFlags / 2, kFlags},
    {GXRES_WORDS, 516, sizeof kHuge / 2, kHuge},       {GXRES_WORDS, 517, sizeof kLong / 2, kLong},
};
const GXRESTABLE kTable{"ctlstriptest", sizeof kEntries / sizeof kEntries[0], kEntries};

// The picture of command 11: a red square of 16 pixels (its top left
// pixel clear) and a blue one of 1 pixel.
constexpr uint16_t kPicture11[] = {
    2,
    16, 16, 2, 0, 0, 0xFFFF, 0x0000,
    0x0111, 0x1111, 0x1111, 0x1111, 0x1111, 0x1111, 0x1111, 0x1111, 0x1111, 0x1111, 0x1111, 0x1111, 0x1111,
    0x1111, 0x1111, 0x1111, 0x1111, 0x1111, 0x1111, 0x1111, 0x1111, 0x1111, 0x1111, 0x1111, 0x1111, 0x1111,
    0x1111, 0x1111, 0x1111, 0x1111, 0x1111, 0x1111, 0x1111, 0x1111, 0x1111, 0x1111, 0x1111, 0x1111, 0x1111,
    0x1111, 0x1111, 0x1111, 0x1111, 0x1111, 0x1111, 0x1111, 0x1111, 0x1111, 0x1111, 0x1111, 0x1111, 0x1111,
    0x1111, 0x1111, 0x1111, 0x1111, 0x1111, 0x1111, 0x1111, 0x1111, 0x1111, 0x1111, 0x1111, 0x1111,
      1, 1, 1, 0xFF00, 0x00FF, 0};
const GXRESENTRY kPictureEntries[] = {{GXRES_PICTURE, 11, sizeof kPicture11 / 2, kPicture11}};
const GXRESTABLE kPictures{"ctlstrippictures", 1, kPictureEntries};

std::vector<std::string> g_owner;
LRESULT g_drawAnswer = 0;

LRESULT Owner(HWND w, uint32_t msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_COMMAND) g_owner.push_back("command " + std::to_string(LOWORD(wp)) + " " + std::to_string(HIWORD(wp)));
  if (msg == GXCTL_MSG_DRAWITEM) {
    const auto* d = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
    g_owner.push_back("draw " + std::to_string(d->CtlID) + " " + std::to_string(static_cast<int32_t>(d->itemID)));
    HBRUSH red = gxCreateSolidBrush(0x0000FF);
    gxFillRect(d->hDC, &d->rcItem, red);
    gxDeleteBrush(red);
    return g_drawAnswer;
  }
  if (msg == GXCTL_MSG_MEASUREITEM) {
    auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
    if (m->itemHeight < 30) m->itemHeight = 30;
    return 1;
  }
  return DefWindowProc(w, msg, wp, lp);
}

class CtlStrip : public ::testing::Test {
 protected:
  void SetUp() override {
    module_ = gxRegisterResources(&kTable);
    GXWNDCLASS cls{0, Owner, 0, nullptr, u"CtlStripOwner"};
    if (!gxClassExists(cls.className)) gxRegisterClass(&cls);
    const RECT r{0, 0, 800, 600};
    frame_ = gxCreateWindow(cls.className, u"", 0, &r, HWND(), 0, nullptr, nullptr);
    row_ = gxCreateCtlStrip(module_, frame_, 500, 0);
    column_ = gxCreateCtlStrip(module_, frame_, 501, 0);
    ASSERT_TRUE(row_);
    ASSERT_TRUE(column_);
    g_owner.clear();
  }
  void TearDown() override { DestroyWindow(frame_); }
  GXCTLPART Part(HWND strip, int32_t item) {
    GXCTLPART p{};
    EXPECT_TRUE(gxGetCtlStripPart(strip, item, &p));
    return p;
  }
  static std::u16string Text(const GXCTLPART& p) { return std::u16string(p.text); }
  HINSTANCE module_{};
  HWND frame_, row_, column_;
};

TEST_F(CtlStrip, ResourcesWithBadCountsOrPartsAreRefused) {
  for (int32_t id : {510, 511, 512, 513, 514, 515, 516, 517, 518}) EXPECT_FALSE(gxCreateCtlStrip(module_, frame_, id, 0)) << id;
  EXPECT_FALSE(gxCreateCtlStrip(module_, frame_, -1, 0));
  EXPECT_FALSE(gxCreateCtlStrip(module_, frame_, 0x10000 + 500, 0));
}

TEST_F(CtlStrip, PartsAreLaidOutInARowOrAColumnInsideTheMargins) {
  EXPECT_EQ(gxGetCtlStripID(row_), 500);
  EXPECT_EQ(gxGetCtlStripID(frame_), -1);
  // 60 + 22 + 22 + 66 with 2 pixels between: 176 by the tallest, 22.
  SIZE s = gxGetCtlStripSize(row_);
  EXPECT_EQ(s.cx, 176);
  EXPECT_EQ(s.cy, 22);
  const RECT m{3, 4, 5, 6};
  gxSetStripMarginsRect(row_, &m);
  s = gxGetCtlStripSize(row_);
  EXPECT_EQ(s.cx, 176 + 8);
  EXPECT_EQ(s.cy, 22 + 10);
  EXPECT_EQ(Part(row_, 11).rect.left, 3 + 60 + 2);
  EXPECT_EQ(Part(row_, 11).rect.top, 4);
  // The column: 20 + 2 + 24 tall, as wide as its widest part.
  s = gxGetCtlStripSize(column_);
  EXPECT_EQ(s.cx, 60);
  EXPECT_EQ(s.cy, 46);
  EXPECT_EQ(Part(column_, 14).rect.top, 22);
  // Widening a part moves the ones after it.
  RECT r{};
  ASSERT_EQ(gxSendCtlStrip(row_, 10, GXCTL_GETRECT, 0, reinterpret_cast<LPARAM>(&r)), 1);
  r.right += 150;
  EXPECT_EQ(gxSendCtlStrip(row_, 10, GXCTL_SETRECT, 0, reinterpret_cast<LPARAM>(&r)), 1);
  EXPECT_EQ(Part(row_, 11).rect.left, 3 + 210 + 2);
  EXPECT_EQ(gxGetCtlStripSize(row_).cx, 176 + 150 + 8);
  const RECT empty{10, 10, 10, 30};
  EXPECT_EQ(gxSendCtlStrip(row_, 10, GXCTL_SETRECT, 0, reinterpret_cast<LPARAM>(&empty)), 0);
  gxPositionCtlStrip(row_, 7, 9, 300, 30);
  RECT w{};
  GetWindowRect(row_, &w);
  EXPECT_EQ(w.left, 7);
  EXPECT_EQ(w.top, 9);
}

TEST_F(CtlStrip, ListsTakeEntriesSelectionsAndTexts) {
  for (const char16_t* t : {u"8", u"10", u"1", u"12"})
    EXPECT_GE(gxSendCtlStrip(row_, 10, GXCTL_ADDITEM, 0, reinterpret_cast<LPARAM>(t)), 0);
  EXPECT_EQ(Part(row_, 10).count, 4);
  // Exact matches only: "1" is not "10" or "12".
  EXPECT_EQ(gxSendCtlStrip(row_, 10, GXCTL_FINDEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"1")), 2);
  EXPECT_EQ(gxSendCtlStrip(row_, 10, GXCTL_FINDEXACT, 2, reinterpret_cast<LPARAM>(u"1")), -1);
  EXPECT_EQ(gxSendCtlStrip(row_, 10, GXCTL_FINDEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"9")), -1);
  char16_t buffer[GXCTL_TEXT_UNITS];
  EXPECT_EQ(gxSendCtlStrip(row_, 10, GXCTL_GETITEMTEXT, 1, reinterpret_cast<LPARAM>(buffer)), 2);
  EXPECT_EQ(std::u16string(buffer), u"10");
  // Indexes out of range are refused and leave nothing selected.
  struct Case {
    intptr_t index;
    LRESULT answer;
    int32_t selected;
    std::u16string text;
  };
  const Case cases[] = {{3, 3, 3, u"12"}, {4, -1, -1, u""}, {0, 0, 0, u"8"}, {-5, -1, -1, u""}, {-1, 0, -1, u""}};
  for (const Case& c : cases) {
    EXPECT_EQ(gxSendCtlStrip(row_, 10, GXCTL_SELECT, static_cast<WPARAM>(c.index), 0), c.answer) << c.index;
    EXPECT_EQ(gxSendCtlStrip(row_, 10, GXCTL_GETSEL, 0, 0), c.selected) << c.index;
    EXPECT_EQ(Text(Part(row_, 10)), c.text) << c.index;
  }
  EXPECT_EQ(gxSendCtlStrip(row_, 10, GXCTL_GETITEMTEXT, 4, reinterpret_cast<LPARAM>(buffer)), -1);
  EXPECT_EQ(gxSendCtlStrip(row_, 10, GXCTL_GETITEMTEXT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(buffer)), -1);
  // A face record: a word, then the name.
  const char16_t record[] = {32, u'1', u'2', 0};
  EXPECT_EQ(gxSendCtlStrip(row_, 10, GXCTL_SELECTFACE, 0, reinterpret_cast<LPARAM>(record)), 3);
  EXPECT_EQ(Text(Part(row_, 10)), u"12");
  // The edit part's own text and its read with a capacity.
  gxSendCtlStrip(row_, 10, GXCTL_SETTEXT, 0, reinterpret_cast<LPARAM>(u"Typed"));
  EXPECT_EQ(gxSendCtlStrip(row_, 10, GXCTL_GETTEXT, 4, reinterpret_cast<LPARAM>(buffer)), 3);
  EXPECT_EQ(std::u16string(buffer), u"Typ");
  EXPECT_EQ(gxSendCtlStrip(row_, 10, GXCTL_RESET, 0, 0), 1);
  EXPECT_EQ(Part(row_, 10).count, 0);
  EXPECT_EQ(Part(row_, 10).selected, -1);
  // A text past the limit is cut to fit.
  const std::u16string longText(1000, u'x');
  gxSendCtlStrip(row_, 10, GXCTL_ADDITEM, 0, reinterpret_cast<LPARAM>(longText.c_str()));
  EXPECT_EQ(gxSendCtlStrip(row_, 10, GXCTL_GETITEMTEXT, 0, reinterpret_cast<LPARAM>(buffer)), GXCTL_TEXT_UNITS - 1);
  // Buttons take no entries.
  EXPECT_EQ(gxSendCtlStrip(row_, 11, GXCTL_ADDITEM, 0, reinterpret_cast<LPARAM>(u"a")), -1);
}

TEST_F(CtlStrip, AListIsFullAtItsLimit) {
  for (int32_t i = 0; i < GXCTL_MAX_ITEMS; ++i)
    ASSERT_EQ(gxSendCtlStrip(row_, 10, GXCTL_ADDITEM, 0, reinterpret_cast<LPARAM>(u"x")), i);
  EXPECT_EQ(gxSendCtlStrip(row_, 10, GXCTL_ADDITEM, 0, reinterpret_cast<LPARAM>(u"x")), -1);
}

TEST_F(CtlStrip, MessagesReachEveryStripWithThePart) {
  EXPECT_EQ(gxEnumCtlStripsForItem(10, HWND()), row_);
  EXPECT_EQ(gxEnumCtlStripsForItem(10, row_), column_);
  EXPECT_FALSE(gxEnumCtlStripsForItem(10, column_));
  EXPECT_EQ(gxEnumCtlStripsForItem(14, HWND()), column_);
  EXPECT_FALSE(gxEnumCtlStripsForItem(99, HWND()));
  gxSendCtlStrips(10, GXCTL_ENABLE, 0, 0x7FFF);
  EXPECT_EQ(Part(row_, 10).enabled, 0);
  EXPECT_EQ(Part(column_, 10).enabled, 0);
  EXPECT_FALSE(IsWindowEnabled(gxGetCtlStripPartWindow(column_, 10)));
  EXPECT_EQ(Part(row_, 11).enabled, 1);
  // Parts and strips that do not exist answer 0.
  EXPECT_EQ(gxSendCtlStrips(99, GXCTL_ENABLE, 1, 0), 0);
  EXPECT_EQ(gxSendCtlStrip(frame_, 10, GXCTL_ENABLE, 1, 0), 0);
  GXCTLPART p{};
  EXPECT_FALSE(gxGetCtlStripPart(row_, 99, &p));
  // Buttons, groups, number boxes and pop-up parts keep what they are told.
  gxSendCtlStrips(11, GXCTL_SETSTATE, static_cast<WPARAM>(-1), 0);
  gxSendCtlStrip(row_, 13, GXCTL_SETSTATE, 3, 0);
  gxSendCtlStrip(row_, 10, GXCTL_RANGE, 1, 0x640000);
  gxSendCtlStrip(row_, 10, GXCTL_FORMAT, 0, reinterpret_cast<LPARAM>(u"%d%%"));
  gxSendCtlStrip(row_, 12, GXCTL_POPUPARROW, 0, 1);
  EXPECT_EQ(Part(row_, 11).state, -1);
  EXPECT_EQ(Part(row_, 13).state, 3);
  EXPECT_EQ(Part(row_, 10).rangeLow, 0);
  EXPECT_EQ(Part(row_, 10).rangeHigh, 100);
  EXPECT_EQ(std::u16string(Part(row_, 10).format), u"%d%%");
  EXPECT_EQ(Part(row_, 12).popupArrow[1], 1);
  EXPECT_TRUE(gxCtlSetupColor(column_, 14, 1));
  EXPECT_EQ(Part(column_, 14).colour, 1);
  EXPECT_FALSE(gxCtlSetupColor(row_, 11, 1));  // a button is no list
  // The focus and the drop-down of a part.
  EXPECT_TRUE(gxSetCtlFocus(row_, 10));
  gxSendCtlStrip(row_, 10, GXCTL_DROPDOWN, 1, 0);
  EXPECT_EQ(Part(row_, 10).focused, 1);
  EXPECT_EQ(Part(row_, 10).dropped, 1);
  EXPECT_FALSE(gxSetCtlFocus(row_, 99));
  // The notification icon of a part, and its removal.
  gxCtlStripOverridePartID(12, 7);
  EXPECT_EQ(gxCtlStripPartOverride(12), 7);
  gxCtlStripOverridePartID(12, -1);
  EXPECT_EQ(gxCtlStripPartOverride(12), -1);
  // Shown state.
  gxShowCtlStrip(row_, 1);
  EXPECT_TRUE(gxIsCtlStripShown(row_));
  gxShowCtlStrip(row_, 0);
  EXPECT_FALSE(gxIsCtlStripShown(row_));
}

TEST_F(CtlStrip, ClicksBecomeCommandsToTheOwner) {
  gxSendCtlStrip(row_, 10, GXCTL_ADDITEM, 0, reinterpret_cast<LPARAM>(u"a"));
  EXPECT_EQ(gxClickCtlStrip(row_, 11, 0), 1);
  EXPECT_EQ(gxClickCtlStrip(row_, 13, 2), 1);
  EXPECT_EQ(gxClickCtlStrip(row_, 10, 0), 1);
  EXPECT_EQ(gxClickCtlStrip(row_, 10, 1), 0);  // no such entry
  EXPECT_EQ(gxClickCtlStrip(row_, 13, 0), 0);  // a group's buttons count from 1
  gxSendCtlStrip(row_, 12, GXCTL_ENABLE, 0, 0);
  EXPECT_EQ(gxClickCtlStrip(row_, 12, 0), 0);  // disabled
  const std::vector<std::string> want = {"command 11 5", "command 14 5", "command 10 30"};
  EXPECT_EQ(g_owner, want);
}

// A group's buttons are square and carry consecutive commands from the
// group's id: group 13 (66 x 22) holds the buttons 13, 14 and 15.
TEST_F(CtlStrip, EachButtonOfAGroupSendsItsOwnCommand) {
  const struct {
    int32_t index;
    int32_t result;
    const char* command;
  } cases[] = {
      {1, 1, "command 13 5"}, {2, 1, "command 14 5"}, {3, 1, "command 15 5"},
      {0, 0, nullptr},        {4, 0, nullptr},        {-1, 0, nullptr},
  };
  for (const auto& c : cases) {
    g_owner.clear();
    EXPECT_EQ(gxClickCtlStrip(row_, 13, c.index), c.result) << c.index;
    const std::vector<std::string> want = c.command ? std::vector<std::string>{c.command} : std::vector<std::string>{};
    EXPECT_EQ(g_owner, want) << c.index;
  }
}

TEST_F(CtlStrip, TheOwnerDrawsAndMeasuresItems) {
  gxSendCtlStrip(column_, 14, GXCTL_ADDITEM, 0, reinterpret_cast<LPARAM>(u"a"));
  HDC dc = gxGetDIBDC(40, 24);
  ASSERT_TRUE(dc);
  gxSetMapMode(dc, GX_MM_TEXT);
  const RECT r{0, 0, 40, 24};
  g_drawAnswer = 1;
  EXPECT_EQ(gxDrawCtlStripItem(column_, 14, 0, dc, &r, 0), 1);
  EXPECT_EQ(gxGetPixel(dc, 20, 12) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(gxDrawCtlStripItem(column_, 14, 1, dc, &r, 0), 0);  // no entry 1
  EXPECT_EQ(gxMeasureCtlStripItem(column_, 14, 0), 30);
  const std::vector<std::string> want = {"draw 14 0"};
  EXPECT_EQ(g_owner, want);
  gxDeleteDC(dc);
}

TEST_F(CtlStrip, ColourListsAndColourItems) {
  const GXCOLORTAB colours[] = {{u"Black", 0, 0x000000}, {u"Red", 0, 0x0000FF}, {u"Blue", 0, 0xFF0000}};
  EXPECT_EQ(gxCtlFillColorList(column_, 14, GXCTL_ADDITEM, colours, 3, 0, 1, 1, 0), 3);
  EXPECT_EQ(Part(column_, 14).selected, 1);
  EXPECT_EQ(Text(Part(column_, 14)), u"Red");
  gxSendCtlStrip(column_, 14, GXCTL_RESET, 0, 0);
  EXPECT_EQ(gxCtlFillColorList(column_, 14, GXCTL_ADDITEM, colours, 3, 0, 5, 1, 0), 3);
  EXPECT_EQ(Part(column_, 14).selected, -1);
  HDC dc = gxGetDIBDC(60, 20);
  gxSetMapMode(dc, GX_MM_TEXT);
  DRAWITEMSTRUCT d{};
  d.CtlID = 14;
  d.itemID = 2;
  d.hDC = dc;
  d.rcItem = RECT{0, 0, 60, 20};
  EXPECT_EQ(gxCtlDrawColorItem(&d, colours, 3, u"Blue", 0, 0), 1);
  EXPECT_EQ(gxGetPixel(dc, 10, 10) & 0xFFFFFF, 0xFF0000u);  // the swatch
  EXPECT_EQ(gxGetPixel(dc, 2, 2) & 0xFFFFFF, 0x404040u);    // its frame
  d.itemID = 7;  // beyond the table: no swatch
  EXPECT_EQ(gxCtlDrawColorItem(&d, colours, 3, nullptr, 0, 0), 1);
  EXPECT_EQ(gxGetPixel(dc, 10, 10) & 0xFFFFFF, 0xFFFFFFu);
  gxDeleteDC(dc);
}

// A number box (a range, no entries) keeps its place and size when given
// a rectangle: that is where its drop-down opens, and it moves with the
// box when the strip lays its parts out again. A list with entries is
// resized as before; a rectangle too far from the box is refused.
TEST_F(CtlStrip, ANumberBoxsRectangleIsItsDropDown) {
  gxSendCtlStrip(row_, 10, GXCTL_RANGE, 1, 0x640000);
  GXCTLPART p = Part(row_, 10);
  EXPECT_EQ(p.dropRect.left, p.rect.left);
  EXPECT_EQ(p.dropRect.right, p.rect.right);
  const RECT drop{-60, 0, 120, 28};
  ASSERT_EQ(gxSendCtlStrip(row_, 10, GXCTL_SETRECT, 0, reinterpret_cast<LPARAM>(&drop)), 1);
  p = Part(row_, 10);
  EXPECT_EQ(p.rect.right - p.rect.left, 60);
  EXPECT_EQ(p.dropRect.left, -60);
  EXPECT_EQ(p.dropRect.bottom, 28);
  EXPECT_EQ(Part(row_, 11).rect.left, 62) << "the parts after it stay";
  const RECT m{3, 4, 0, 0};
  gxSetStripMarginsRect(row_, &m);
  p = Part(row_, 10);
  EXPECT_EQ(p.dropRect.left, -57);
  EXPECT_EQ(p.dropRect.top, 4);
  EXPECT_EQ(p.dropRect.right, 123);
  const RECT far{100000, 0, 100010, 10};
  EXPECT_EQ(gxSendCtlStrip(row_, 10, GXCTL_SETRECT, 0, reinterpret_cast<LPARAM>(&far)), 0);
  EXPECT_EQ(Part(row_, 10).dropRect.left, -57);
  // With entries it is a list again: the rectangle sizes the part.
  gxSendCtlStrip(row_, 10, GXCTL_ADDITEM, 0, reinterpret_cast<LPARAM>(u"1"));
  const RECT wide{3, 4, 103, 24};
  ASSERT_EQ(gxSendCtlStrip(row_, 10, GXCTL_SETRECT, 0, reinterpret_cast<LPARAM>(&wide)), 1);
  EXPECT_EQ(Part(row_, 10).rect.right - Part(row_, 10).rect.left, 100);
}

// The colour chosen in a colour drop-down: the entry the user picked, -1
// for none, for an entry past the table and for a part that is no colour
// drop-down.
TEST_F(CtlStrip, TheColourChoiceIsTheEntryPicked) {
  const GXCOLORTAB colours[] = {{u"Black", 0, 0x000000}, {u"Red", 0, 0x0000FF}, {u"Blue", 0, 0xFF0000}};
  ASSERT_TRUE(gxCtlSetupColor(column_, 14, 1));
  gxCtlFillColorList(column_, 14, GXCTL_ADDITEM, colours, 3, 0, -1, 1, 0);
  EXPECT_EQ(gxColorSelMade(frame_, column_, 14, colours, 3, 0, 0, nullptr, nullptr), -1);
  ASSERT_EQ(gxClickCtlStrip(column_, 14, 2), 1);
  EXPECT_EQ(gxColorSelMade(frame_, column_, 14, colours, 3, 0, 0, nullptr, nullptr), 2);
  EXPECT_EQ(gxColorSelMade(frame_, column_, 14, colours, 2, 0, 0, nullptr, nullptr), -1);
  EXPECT_EQ(gxColorSelMade(frame_, row_, 10, colours, 3, 0, 0, nullptr, nullptr), -1);
}

// The editor's entry after the colours opens the colour editor: an edit
// confirmed goes to the caller's callback (propagated, with its data) and
// answers -3; cancelled, refused by the callback (the library frees the
// table) or without a callback, -1. A list filled without the entry keeps
// every pick past the table at -1.
struct EditSeen {
  int32_t calls = 0, count = 0, value = 0, take = 1;
  void* user = nullptr;
  uint32_t firstRgb = 0;
};
void* SeeEdit(GXCOLORTAB* table, int32_t count, int32_t value, void* user) {
  auto* seen = static_cast<EditSeen*>(user);
  ++seen->calls;
  seen->count = count;
  seen->value = value;
  seen->user = user;
  seen->firstRgb = table[0].rgb;
  if (!seen->take) return nullptr;
  vmFree(table);
  return seen;
}

TEST_F(CtlStrip, TheEditorsEntryEditsTheColourTable) {
  const GXCOLORTAB colours[] = {{u"Black", 0, 0x000000}, {u"Red", 0, 0x0000FF}};
  ASSERT_TRUE(gxCtlSetupColor(column_, 14, 1));
  EXPECT_EQ(gxCtlFillColorList(column_, 14, GXCTL_ADDITEM, colours, 2, 0, 1, 1, GX_COLORLIST_EDITOR), 2);
  GXCTLPART p{};
  ASSERT_TRUE(gxGetCtlStripPart(column_, 14, &p));
  ASSERT_EQ(p.count, 3);
  EXPECT_EQ(p.selected, 1);
  ASSERT_EQ(gxClickCtlStrip(column_, 14, 2), 1);
  const struct {
    const char* what;
    const char* script;
    int32_t take;
    bool callback;
    int32_t answer, calls;
  } cases[] = {
      {"confirmed", "dialog 60110: set 0 0; set 1 200; ok", 1, true, -3, 1},
      {"cancelled", "dialog 60110: set 1 200; cancel", 1, true, -1, 0},
      {"refused by the callback", "dialog 60110: set 0 0; set 1 200; ok", 0, true, -1, 1},
      {"without a callback", "dialog 60110: set 0 0; set 1 200; ok", 1, false, -1, 0},
  };
  for (const auto& c : cases) {
    EditSeen seen;
    seen.take = c.take;
    ASSERT_TRUE(gxScriptAdd(c.script)) << c.what;
    EXPECT_EQ(gxColorSelMade(frame_, column_, 14, colours, 2, 0, 0, &seen, c.callback ? SeeEdit : nullptr),
              c.answer)
        << c.what;
    EXPECT_EQ(gxScriptPending(), 0u) << c.what;
    EXPECT_EQ(seen.calls, c.calls) << c.what;
    if (seen.calls) {
      EXPECT_EQ(seen.count, 2) << c.what;
      EXPECT_EQ(seen.value, 1) << c.what;
      EXPECT_EQ(seen.user, &seen) << c.what;
      EXPECT_EQ(seen.firstRgb, 200u) << c.what;
    }
  }
  // The same pick on a list without the editor's entry is past the table.
  gxSendCtlStrip(column_, 14, GXCTL_RESET, 0, 0);
  gxCtlFillColorList(column_, 14, GXCTL_ADDITEM, colours, 2, 0, -1, 1, 0);
  gxSendCtlStrip(column_, 14, GXCTL_ADDITEM, 0, reinterpret_cast<LPARAM>(u"Other"));
  ASSERT_EQ(gxClickCtlStrip(column_, 14, 2), 1);
  EXPECT_EQ(gxColorSelMade(frame_, column_, 14, colours, 2, 0, 0, nullptr, SeeEdit), -1);
  EXPECT_EQ(gxScriptUnscripted(), 0);
}

TEST_F(CtlStrip, AStripLeavesTheListWithItsWindow) {
  DestroyWindow(column_);
  EXPECT_EQ(gxGetCtlStripID(column_), -1);
  EXPECT_FALSE(gxEnumCtlStripsForItem(10, row_));
  EXPECT_EQ(gxSendCtlStrip(column_, 14, GXCTL_ENABLE, 1, 0), 0);
}

}  // namespace

namespace {

// The owner refuses a closed box's value when its text is "bad"; it may
// also destroy the strip it was told about.
bool g_refuseBad = false;
HWND g_destroyOnClose;

LRESULT RefusingOwner(HWND w, uint32_t msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_COMMAND) {
    g_owner.push_back("command " + std::to_string(LOWORD(wp)) + " " + std::to_string(HIWORD(wp)));
    if (HIWORD(wp) == GXCTL_EDITCLOSED) {
      HWND strip = GetParent(HWND(static_cast<uint32_t>(lp)));
      char16_t text[GXCTL_TEXT_UNITS] = {};
      gxSendCtlStrip(strip, LOWORD(wp), GXCTL_GETTEXT, GXCTL_TEXT_UNITS, reinterpret_cast<LPARAM>(text));
      if (g_refuseBad && std::u16string(text) == u"bad") gxCtlStripRefuseValue();
      if (g_destroyOnClose) {
        DestroyWindow(g_destroyOnClose);
        g_destroyOnClose = HWND();
      }
    }
    return 0;
  }
  return DefWindowProc(w, msg, wp, lp);
}

}  // namespace

// Closing the open strip boxes: what a click elsewhere does. A box typed
// into tells its owner (code 28); a refused value is reported so that the
// click is ignored, and only once.
TEST_F(CtlStrip, ClosingTheOpenBoxesTellsTheOwnerOfTypedValues) {
  GXWNDCLASS cls{0, RefusingOwner, 0, nullptr, u"CtlStripRefusingOwner"};
  if (!gxClassExists(cls.className)) gxRegisterClass(&cls);
  const RECT r{0, 0, 800, 600};
  HWND owner = gxCreateWindow(cls.className, u"", 0, &r, HWND(), 0, nullptr, nullptr);
  HWND strip = gxCreateCtlStrip(module_, owner, 500, 0);
  ASSERT_TRUE(strip);
  const struct {
    const char* what;
    bool drop;            // the drop-down list opened (GXCTL_DROPDOWN)
    const char16_t* typed;  // typed into the edit part (null: nothing)
    bool refuse;
    int32_t closed;       // gxCloseCombo's answer
    std::vector<std::string> told;
  } cases[] = {
      {"nothing open", false, nullptr, true, 0, {}},
      {"a list dropped down only", true, nullptr, true, 0, {}},
      {"a typed value taken", false, u"12", true, 0, {"command 10 28"}},
      {"a typed value refused", true, u"bad", true, 1, {"command 10 28"}},
      {"the owner takes every value", false, u"bad", false, 0, {"command 10 28"}},
  };
  for (const auto& c : cases) {
    g_owner.clear();
    g_refuseBad = c.refuse;
    if (c.drop) gxSendCtlStrip(strip, 10, GXCTL_DROPDOWN, 1, 0);
    if (c.typed) {
      ASSERT_EQ(gxTypeCtlStrip(strip, 10, c.typed), 1);
      GXCTLPART p = Part(strip, 10);
      EXPECT_EQ(p.edited, 1) << c.what;
      EXPECT_EQ(p.focused, 1) << c.what;
      EXPECT_EQ(Text(p), c.typed) << c.what;
    }
    EXPECT_EQ(gxIsComboOpen(), c.drop || c.typed ? TRUE : FALSE) << c.what;
    EXPECT_EQ(gxCloseCombo(), c.closed) << c.what;
    EXPECT_EQ(g_owner, c.told) << c.what;
    const GXCTLPART p = Part(strip, 10);
    EXPECT_EQ(p.dropped, 0) << c.what;
    EXPECT_EQ(p.edited, 0) << c.what;
    EXPECT_FALSE(gxIsComboOpen()) << c.what;
    // Closed, a second close tells nobody and reports nothing.
    g_owner.clear();
    EXPECT_EQ(gxCloseCombo(), 0) << c.what;
    EXPECT_TRUE(g_owner.empty()) << c.what;
  }
  // A refusal raised outside a close is not reported by the next close.
  gxCtlStripRefuseValue();
  ASSERT_EQ(gxTypeCtlStrip(strip, 10, u"12"), 1);
  EXPECT_EQ(gxCloseCombo(), 0);
  // Only lists have an edit part to type into; a disabled one takes nothing.
  EXPECT_EQ(gxTypeCtlStrip(strip, 11, u"1"), 0);
  EXPECT_EQ(gxTypeCtlStrip(strip, 99, u"1"), 0);
  EXPECT_EQ(gxTypeCtlStrip(HWND(), 10, u"1"), 0);
  gxSendCtlStrip(strip, 10, GXCTL_ENABLE, 0, 0);
  EXPECT_EQ(gxTypeCtlStrip(strip, 10, u"1"), 0);
  EXPECT_FALSE(gxIsComboOpen());
  gxSendCtlStrip(strip, 10, GXCTL_ENABLE, 1, 0);
  // The owner destroys the strip while it is told: the close ends cleanly.
  g_refuseBad = true;
  ASSERT_EQ(gxTypeCtlStrip(strip, 10, u"bad"), 1);
  g_destroyOnClose = strip;
  EXPECT_EQ(gxCloseCombo(), 1);
  EXPECT_FALSE(IsWindow(strip));
  EXPECT_FALSE(gxIsComboOpen());
  g_refuseBad = false;
  DestroyWindow(owner);
}

// The mouse over a part shows the part's tip, centred below it, once while
// it stays there; a part without a text shows none; between the parts, a
// press on a part or with pop-up help off the tip goes.
TEST_F(CtlStrip, TheMouseOnAPartShowsItsTip) {
  const HINSTANCE before = gxGetAppRes();
  gxSetAppRes(module_);
  gxPositionCtlStrip(row_, 10, 40, 300, 30);
  auto partWindow = [&](int32_t id) {
    int32_t n = 0;
    const HWND* kids = gxGetChildren(row_, &n);
    for (int32_t i = 0; i < n; ++i)
      if (gxGetWindowId(kids[i]) == id) return kids[i];
    return HWND();
  };
  auto move = [&](HWND w) {
    SendMessage(w, WM_MOUSEMOVE, 0, MAKELPARAM(3, 3));
    return gxTestTip();
  };
  // The strip itself hears the mouse over its parts (theirs are not
  // shown windows): at a point of its own.
  auto moveOnStrip = [&](int32_t x, int32_t y) {
    SendMessage(row_, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
    return gxTestTip();
  };
  gxPopupHide();
  const int32_t count = gxTestTip().count;
  RECT bold{};
  ASSERT_EQ(gxSendCtlStrip(row_, 11, GXCTL_GETRECT, 0, reinterpret_cast<LPARAM>(&bold)), 1);
  GXTESTTIP tip = move(partWindow(11));
  ASSERT_TRUE(tip.shown);
  EXPECT_EQ(tip.owner, row_);
  EXPECT_EQ(tip.text, kTip11);
  POINT below{(bold.left + bold.right) / 2, bold.bottom + 2};
  ClientToScreen(row_, &below);
  EXPECT_EQ(tip.x, below.x);
  EXPECT_EQ(tip.y, below.y);
  EXPECT_EQ(tip.flags, GX_TIP_CENTRED);
  EXPECT_EQ(move(partWindow(11)).count, count + 1) << "shown once while the mouse stays on the part";
  EXPECT_FALSE(move(partWindow(12)).shown) << "a part without a text";
  EXPECT_EQ(move(partWindow(13)).text, kTip13);
  EXPECT_FALSE(moveOnStrip(bold.left - 1, bold.top + 3).shown) << "between the parts";
  EXPECT_EQ(moveOnStrip(bold.left + 1, bold.top + 3).text, kTip11) << "on a part, in the strip's coordinates";
  EXPECT_FALSE(moveOnStrip(bold.right + 1, bold.top + 3).shown) << "between the next two";
  move(partWindow(13));
  SendMessage(partWindow(13), WM_LBUTTONDOWN, 1, MAKELPARAM(3, 3));
  EXPECT_FALSE(gxTestTip().shown) << "pressed";
  gxPopupEnable(0);
  EXPECT_FALSE(move(partWindow(11)).shown) << "pop-up help off";
  gxPopupEnable(1);
  EXPECT_TRUE(move(partWindow(11)).shown);
  gxPopupHide();
  gxSetAppRes(before);
}

// The strip draws its parts with their states, against where the layout
// puts them (the row: the list 10 at 0-60, the buttons 11 at 62-84 and 12
// at 86-108, the group 13's three squares from 110): flat buttons raised
// under the mouse, sunken while pressed or down (inside lighter when down),
// disabled ones neither; the group's square down; the list's box, its
// text in the test face and its drop button. A click (press and release on
// the same button) tells the owner; a release elsewhere or a disabled
// button does not.
TEST_F(CtlStrip, DrawnWithThePartsStatesAndClickedByTheMouse) {
  gxTestMenuFace(GX_TEST_FACE);
  gxPositionCtlStrip(row_, 0, 0, 180, 22);
  gxShowCtlStrip(row_, 1);
  gxSendCtlStrip(row_, 10, GXCTL_SETTEXT, 0, reinterpret_cast<LPARAM>(u"Arial"));
  gxSendCtlStrip(row_, 12, GXCTL_SETSTATE, 1, 0);
  gxSendCtlStrip(row_, 13, GXCTL_SETSTATE, 2, 0);
  HDC dc = gxGetDIBDC(180, 22);
  ASSERT_NE(dc, nullptr);
  auto mouse = [&](uint32_t message, int32_t x, int32_t y) {
    SendMessage(row_, message, message == WM_LBUTTONDOWN ? 1 : 0, MAKELPARAM(x, y));
  };
  struct Point {
    int32_t x, y, colour;
    const char* what;
  };
  auto check = [&](const char* when, std::initializer_list<Point> points) {
    SCOPED_TRACE(when);
    gxTestPaintInto(row_, dc);
    for (const Point& p : points) EXPECT_EQ(gxGetPixel(dc, p.x, p.y), gxGetSysColor(p.colour)) << p.what;
  };
  check("as set", {{62, 0, GX_COLOR_BTNFACE, "11 flat"},
                   {86, 0, GX_COLOR_GRAYTEXT, "12 down: sunken"},
                   {96, 10, GX_COLOR_WINDOW, "12 down: lighter inside"},
                   {107, 21, GX_COLOR_WINDOW, "12 down: light below"},
                   {110, 0, GX_COLOR_BTNFACE, "13's first square flat"},
                   {132, 0, GX_COLOR_GRAYTEXT, "13's second square down"},
                   {0, 0, GX_COLOR_GRAYTEXT, "the list's frame"},
                   {30, 4, GX_COLOR_WINDOW, "the list's box"},
                   {6, 10, GX_COLOR_WINDOWTEXT, "the text's A"},
                   {41, 1, GX_COLOR_WINDOW, "the drop button raised"},
                   {50, 9, GX_COLOR_WINDOWTEXT, "its arrow"}});
  mouse(WM_MOUSEMOVE, 70, 10);
  check("the mouse on 11", {{62, 0, GX_COLOR_WINDOW, "raised: light above"}, {83, 21, GX_COLOR_GRAYTEXT, "dark below"}});
  mouse(WM_LBUTTONDOWN, 70, 10);
  check("11 pressed", {{62, 0, GX_COLOR_GRAYTEXT, "sunken"}, {70, 10, GX_COLOR_BTNFACE, "not lighter: not down"}});
  mouse(WM_LBUTTONUP, 70, 10);
  EXPECT_EQ(g_owner, std::vector<std::string>{"command 11 5"});
  check("released", {{62, 0, GX_COLOR_WINDOW, "raised again under the mouse"}});
  g_owner.clear();
  mouse(WM_LBUTTONDOWN, 70, 10);
  mouse(WM_MOUSEMOVE, 150, 10);
  mouse(WM_LBUTTONUP, 150, 10);
  mouse(WM_LBUTTONDOWN, 140, 10);
  mouse(WM_LBUTTONUP, 140, 10);
  EXPECT_EQ(g_owner, std::vector<std::string>{"command 14 5"}) << "released elsewhere; then 13's second square";
  g_owner.clear();
  gxSendCtlStrip(row_, 11, GXCTL_ENABLE, 0, 0);
  gxSendCtlStrip(row_, 10, GXCTL_ENABLE, 0, 0);
  mouse(WM_MOUSEMOVE, 70, 10);
  mouse(WM_LBUTTONDOWN, 70, 10);
  check("disabled", {{62, 0, GX_COLOR_BTNFACE, "11 neither raised nor pressed"},
                     {30, 4, GX_COLOR_BTNFACE, "the list's box greyed"},
                     {6, 10, GX_COLOR_GRAYTEXT, "its text greyed"}});
  mouse(WM_LBUTTONUP, 70, 10);
  EXPECT_TRUE(g_owner.empty());
  gxDeleteDC(dc);
  gxTestMenuFace(nullptr);
}

// A button shows the picture of its command centred on it (16 pixels on a
// 22-pixel button): as it is while up, one pixel down and right while
// pressed, greyed while disabled.
TEST_F(CtlStrip, AButtonShowsThePictureOfItsCommandInEachState) {
  const HINSTANCE before = gxGetAppRes();
  gxSetAppRes(gxRegisterResources(&kPictures));
  EXPECT_EQ(gxPictureSize(nullptr, 11, 16), 16);
  EXPECT_EQ(gxPictureSize(nullptr, 11, 8), 1) << "nothing fits: the smallest";
  EXPECT_EQ(gxPictureSize(nullptr, 12, 16), 0);
  gxPositionCtlStrip(row_, 0, 0, 180, 22);
  gxShowCtlStrip(row_, 1);
  HDC dc = gxGetDIBDC(180, 22);
  ASSERT_NE(dc, nullptr);
  const COLORREF red = 0x0000FF, face = gxGetSysColor(GX_COLOR_BTNFACE);
  auto at = [&](int32_t x, int32_t y) { return gxGetPixel(dc, x, y) & 0xFFFFFF; };
  // Button 11 spans 62-84: its picture from (65, 3) to (81, 19).
  gxTestPaintInto(row_, dc);
  EXPECT_EQ(at(65, 3), face) << "the clear pixel";
  EXPECT_EQ(at(66, 3), red);
  EXPECT_EQ(at(80, 18), red);
  EXPECT_EQ(at(81, 19), face) << "past the picture";
  SendMessage(row_, WM_MOUSEMOVE, 0, MAKELPARAM(70, 10));
  SendMessage(row_, WM_LBUTTONDOWN, 1, MAKELPARAM(70, 10));
  gxTestPaintInto(row_, dc);
  EXPECT_EQ(at(81, 19), red) << "pressed: moved down and right";
  EXPECT_EQ(at(66, 3), face);
  SendMessage(row_, WM_LBUTTONUP, 0, MAKELPARAM(70, 10));
  gxSendCtlStrip(row_, 11, GXCTL_SETSTATE, 1, 0);
  gxTestPaintInto(row_, dc);
  EXPECT_EQ(at(81, 19), red) << "down (checked): moved as pressed";
  gxSendCtlStrip(row_, 11, GXCTL_SETSTATE, 0, 0);
  gxSendCtlStrip(row_, 11, GXCTL_ENABLE, 0, 0);
  gxTestPaintInto(row_, dc);
  const COLORREF greyed = at(72, 10);
  EXPECT_NE(greyed, red) << "disabled: greyed";
  EXPECT_NE(greyed, face);
  EXPECT_EQ(greyed & 0xFF, (greyed >> 8) & 0xFF);
  EXPECT_EQ(greyed & 0xFF, (greyed >> 16) & 0xFF);
  EXPECT_EQ(at(81, 19), face) << "not moved";
  // The strip part with id 12 has no picture: its face stays plain.
  EXPECT_EQ(at(97, 11), face);
  gxDeleteDC(dc);
  gxSetAppRes(before);
}
