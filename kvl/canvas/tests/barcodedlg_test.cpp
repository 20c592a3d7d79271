// The barcode dialog's character button: the Character dialog edits the
// dialog's copy of the printed text's format, and only OK after a
// confirmed Character dialog gives the barcode the edited format.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "canvas/barcode.h"
#include "canvas/barcodedlg.h"
#include "canvas/objservices.h"
#include "doc/services.h"
#include "gxmemman/strings.h"
#include "gxwin/dlgitems.h"
#include "gxwin/dlgres.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "painttest.h"
#include "text/charfmt.h"

extern const GXRESTABLE gxres_kvl;

namespace {

// What the Character dialog was asked and answers.
int32_t g_answer = 1;
int32_t g_options = -1;
int32_t g_calls = 0;

int32_t CharacterDialog(HWND, DOCUMENTSTR*, CHARFMTSTR* format, int32_t options) {
  ++g_calls;
  g_options = options;
  if (g_answer > 0) format->size = 600;
  return g_answer;
}

TEST(BarcodeDialog, CharacterButtonGivesTheTextItsEditedFormat) {
  struct Case {
    const char* what;
    const char* script;
    int32_t answer;    // the Character dialog's answer
    int32_t result;    // the barcode dialog's
    bool takesFormat;  // the barcode's text gets a format of size 600
  } cases[] = {
      {"confirmed, then OK", "dialog 2179: press 30; ok", 1, 1, true},
      {"confirmed, then Cancel", "dialog 2179: press 30; cancel", 1, 0, false},
      {"cancelled, then OK", "dialog 2179: press 30; ok", 0, 1, false},
      {"could not run, then OK", "dialog 2179: press 30; ok", -1, 1, false},
  };
  const auto saved = docServices.characterFormat;
  docServices.characterFormat = CharacterDialog;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    painttest::Page page("pages 4800 4800 0\npara : \n", 4800, 4800);
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    page.view.currentPage = 0;
    const RECT r{1200, 1200, 3600, 2400};
    BARCODESTR* b = objNewBarcode(&page.view, &r, 0);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(objLinkToPage(page.d, b, nullptr, 0, 0), 1);
    const int16_t before = objBarcodeCharFormat(b);
    const int16_t beforeSize = page.d->charFormats.entries[static_cast<uint16_t>(before)].size;
    ASSERT_NE(beforeSize, 600);
    g_answer = c.answer;
    g_calls = 0;
    g_options = -1;
    gxScriptClear();
    ASSERT_TRUE(gxScriptAdd(c.script));
    EXPECT_EQ(objBarcodeDialog(&page.view, b), c.result);
    EXPECT_EQ(gxScriptPending(), 0u);
    gxScriptClear();
    EXPECT_EQ(g_calls, 1);
    EXPECT_EQ(g_options, 3);
    const int32_t after = static_cast<uint16_t>(objBarcodeCharFormat(b));
    ASSERT_LT(after, page.d->charFormats.count);
    EXPECT_EQ(page.d->charFormats.entries[after].size == 600, c.takesFormat);
    if (!c.takesFormat) {
      EXPECT_EQ(objBarcodeCharFormat(b), before);
    }
  }
  docServices.characterFormat = saved;
}

}  // namespace

// Fitting a POSTNET barcode's rectangle to its bars only measures: the
// bar width the measurement finds for the rectangle stays out of the
// barcode's own record, which the document saves.
TEST(BarcodeFitSize, MeasuringLeavesTheBarcodesSettingsAsTheyWere) {
  painttest::Page page("pages 4800 4800 0\npara : \n", 4800, 4800);
  page.view.currentPage = 0;
  const RECT r{1200, 1200, 3600, 2400};
  BARCODESTR* b = objNewBarcode(&page.view, &r, 0);
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(objLinkToPage(page.d, b, nullptr, 0, 0), 1);
  b->settings[0] = GX_BC_POSTNET;
  vmFree(b->text);
  b->text = gxCloneString(page.d->pools[DOCPOOL_MAIN], u"12345");
  ASSERT_NE(b->text, nullptr);
  for (const int32_t flags : {0, int32_t{GX_BCF_AUTOSIZE}}) {
    SCOPED_TRACE(flags);
    b->values[0] = flags;
    b->values[1] = 7;  // a bar width no measurement of this rectangle gives
    int32_t before[6];
    std::copy(std::begin(b->values), std::end(b->values), before);
    objBarcodeFitSize(page.d, b);
    EXPECT_TRUE(std::equal(std::begin(before), std::end(before), std::begin(b->values)));
  }
}

// Painting a barcode that prints its text, on screen and for print,
// leaves the document's format table as it was: the smaller digits of UPC
// and EAN are drawn in a passing font, not in a format added to the file.
TEST(BarcodePaint, ViewingLeavesTheDocumentsFormatsAsTheyWere) {
  const struct {
    int32_t type;
    const char16_t* text;
  } cases[] = {{GX_BC_UPCA, u"012345678905"}, {GX_BC_EAN13, u"4006381333931"}, {GX_BC_EAN8, u"96385074"},
               {GX_BC_CODE128, u"Label 42"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    painttest::Page page("pages 4800 4800 0\npara : \n", 4800, 4800);
    page.view.currentPage = 0;
    const RECT r{600, 600, 4200, 2400};
    BARCODESTR* b = objNewBarcode(&page.view, &r, 0);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(objLinkToPage(page.d, b, nullptr, 0, 0), 1);
    b->settings[0] = static_cast<int16_t>(c.type);
    vmFree(b->text);
    b->text = gxCloneString(page.d->pools[DOCPOOL_MAIN], c.text);
    ASSERT_NE(b->text, nullptr);
    const int32_t count = page.d->charFormats.count;
    const std::vector<CHARFMTSTR> before(page.d->charFormats.entries, page.d->charFormats.entries + count);
    page.d->modified = 0;
    for (const uint32_t flags : {0u, uint32_t{DF_PRINT}}) {
      objDrawBarcode(page.d, &page.view, b, page.dc, flags);
      EXPECT_EQ(page.d->charFormats.count, count);
      for (int32_t i = 0; i < count && i < page.d->charFormats.count; ++i)
        EXPECT_TRUE(txtCharFormatsEqual(&before[i], &page.d->charFormats.entries[i])) << i;
      EXPECT_EQ(page.d->modified, 0);
    }
    // The digits were drawn: ink in the text band under the bars.
    bool ink = false;
    for (int32_t y = 2200; y < 2400 && !ink; y += 4) ink = page.FirstInk(y, 600, 4200) >= 0;
    EXPECT_TRUE(ink);
  }
}

// The type list is drawn by the dialog entry by entry: each entry shows its
// own symbology's bars in window text on the window colour, the chosen
// one on the highlight with a focus rectangle, as the dialog opens and
// after the script chooses POSTNET.
TEST(BarcodeDialog, TheTypeListDrawsEachSymbologysOwnBars) {
  painttest::Page page("pages 4800 4800 0\npara : \n", 4800, 4800);
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  page.view.currentPage = 0;
  const RECT r{1200, 1200, 3600, 2400};
  BARCODESTR* b = objNewBarcode(&page.view, &r, 0);
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(objLinkToPage(page.d, b, nullptr, 0, 0), 1);
  struct Drawn {
    int32_t width = 0, height = 0;
    std::vector<int32_t> chosen;            // rows on the highlight
    std::vector<std::string> middles;       // each row's middle line: '#' bar, '.' ground
    std::vector<std::string> upper;         // the same a quarter down the row
    bool focusOnChosen = false;
  };
  std::vector<Drawn> draws;
  gxTestSetDrawnItemHook(
      [](uint32_t dialog, int32_t item, HDC dc, void* user) {
        if (dialog != 2179 || item != BDI_TYPE) return;
        Drawn d;
        d.width = gxGetDeviceCaps(dc, GX_HORZRES);
        d.height = gxGetDeviceCaps(dc, GX_VERTRES);
        const COLORREF highlight = gxGetSysColor(GX_COLOR_HIGHLIGHT), window = gxGetSysColor(GX_COLOR_WINDOW);
        for (int32_t row = 0; row * kBarcodeTypeItemHeight < d.height; ++row) {
          const int32_t top = row * kBarcodeTypeItemHeight;
          const COLORREF ground = gxGetPixel(dc, 3, top + 3);
          if (ground == highlight) {
            d.chosen.push_back(row);
            d.focusOnChosen = gxGetPixel(dc, 0, top) != highlight;
          } else if (ground != window) {
            d.chosen.push_back(-1);  // neither colour: a fault
          }
          auto line = [&](int32_t y) {
            std::string s;
            for (int32_t x = 0; x < d.width; ++x) s += gxGetPixel(dc, x, y) == ground ? '.' : '#';
            return s;
          };
          d.middles.push_back(line(top + kBarcodeTypeItemHeight * 3 / 4));
          d.upper.push_back(line(top + kBarcodeTypeItemHeight / 3));
        }
        static_cast<std::vector<Drawn>*>(user)->push_back(d);
      },
      &draws);
  gxScriptClear();
  ASSERT_TRUE(gxScriptAdd("dialog 2179: set 22 9; ok"));
  objBarcodeDialog(&page.view, b);
  gxScriptClear();
  gxTestSetDrawnItemHook(nullptr, nullptr);
  ASSERT_GE(draws.size(), 2u);
  EXPECT_EQ(draws.front().chosen, std::vector<int32_t>{0}) << "UPC-A as the dialog opens";
  EXPECT_EQ(draws.back().chosen, std::vector<int32_t>{9}) << "POSTNET after the script";
  const Drawn& last = draws.back();
  EXPECT_EQ(last.height, 10 * kBarcodeTypeItemHeight);
  EXPECT_TRUE(last.focusOnChosen);
  ASSERT_EQ(last.middles.size(), 10u);
  for (size_t row = 0; row < last.middles.size(); ++row) {
    SCOPED_TRACE(row);
    EXPECT_GE(std::count(last.middles[row].begin(), last.middles[row].end(), '#'), 10) << last.middles[row];
    for (size_t other = 0; other < row; ++other) EXPECT_NE(last.middles[row], last.middles[other]) << other;
  }
  // POSTNET's half bars leave the upper line with fewer bars than the lower.
  EXPECT_LT(std::count(last.upper[9].begin(), last.upper[9].end(), '#'),
            std::count(last.middles[9].begin(), last.middles[9].end(), '#'));
}

// Each parameter group's list draws its own types' bars and shows the
// chosen type only when that type is the group's; choosing in one group's
// list takes the others' choice away and sets the type list.
TEST(BarcodeDialog, EachGroupListShowsItsOwnTypesAndOnlyItsOwnChoice) {
  painttest::Page page("pages 4800 4800 0\npara : \n", 4800, 4800);
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  page.view.currentPage = 0;
  const RECT r{1200, 1200, 3600, 2400};
  BARCODESTR* b = objNewBarcode(&page.view, &r, 0);
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(objLinkToPage(page.d, b, nullptr, 0, 0), 1);
  struct Image {
    int32_t rows = 0;
    std::vector<int32_t> chosen;
    std::vector<std::string> middles;
  };
  std::map<int32_t, Image> last;  // by item, the list as last drawn
  gxTestSetDrawnItemHook(
      [](uint32_t dialog, int32_t item, HDC dc, void* user) {
        if (dialog != 2179 || item < objBarcodePageItem(BDS_LIST_UPC) || item > objBarcodePageItem(BDS_LIST_OTHER))
          return;
        Image im;
        const int32_t width = gxGetDeviceCaps(dc, GX_HORZRES), height = gxGetDeviceCaps(dc, GX_VERTRES);
        im.rows = height / kBarcodeTypeItemHeight;
        for (int32_t row = 0; row < im.rows; ++row) {
          const int32_t top = row * kBarcodeTypeItemHeight;
          const COLORREF ground = gxGetPixel(dc, 3, top + 3);
          if (ground == gxGetSysColor(GX_COLOR_HIGHLIGHT)) im.chosen.push_back(row);
          std::string line;
          for (int32_t x = 0; x < width; ++x) line += gxGetPixel(dc, x, top + kBarcodeTypeItemHeight * 3 / 4) == ground ? '.' : '#';
          im.middles.push_back(line);
        }
        (*static_cast<std::map<int32_t, Image>*>(user))[item] = im;
      },
      &last);
  gxScriptClear();
  ASSERT_TRUE(gxScriptAdd("dialog 2179: pick 44 0; pick 45 1; ok"));
  EXPECT_EQ(objBarcodeDialog(&page.view, b), 1);
  gxScriptClear();
  gxTestSetDrawnItemHook(nullptr, nullptr);
  EXPECT_EQ(b->settings[0], GX_BC_I2OF5) << "the last choice, in the Code 39 to Code 128 group";
  struct Want {
    int32_t item, rows;
    std::vector<int32_t> chosen;
  } wants[] = {
      {objBarcodePageItem(BDS_LIST_UPC), 2, {}},
      {objBarcodePageItem(BDS_LIST_EAN), 2, {}},
      {objBarcodePageItem(BDS_LIST_LINEAR), 3, {1}},
      {objBarcodePageItem(BDS_LIST_OTHER), 3, {}},
  };
  std::vector<std::string> all;
  for (const Want& w : wants) {
    SCOPED_TRACE(w.item);
    ASSERT_EQ(last.count(w.item), 1u);
    const Image& im = last[w.item];
    EXPECT_EQ(im.rows, w.rows);
    EXPECT_EQ(im.chosen, w.chosen);
    for (const std::string& m : im.middles) {
      EXPECT_GE(std::count(m.begin(), m.end(), '#'), 10) << m;
      all.push_back(m);
    }
  }
  // Ten types, ten different pictures.
  ASSERT_EQ(all.size(), 10u);
  for (size_t i = 0; i < all.size(); ++i)
    for (size_t j = 0; j < i; ++j) EXPECT_NE(all[i], all[j]) << i << " " << j;
}

namespace {

// Each symbology group of the dialog's page has its own items: a script
// that sets the items of the chosen type's group (and, as a decoy, those
// of another group) gives the barcode the chosen group's values only.
// As the dialog opens, each parameter group's list is made one entry
// high; a new type in the type list has the dialog show its items again.
TEST(BarcodeDialog, GroupListsAreOneEntryHighAndATypeChangeShowsTheItems) {
  painttest::Page page("pages 4800 4800 0\npara : \n", 4800, 4800);
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  page.view.currentPage = 0;
  const RECT r{1200, 1200, 3600, 2400};
  BARCODESTR* b = objNewBarcode(&page.view, &r, 0);
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(objLinkToPage(page.d, b, nullptr, 0, 0), 1);
  std::map<int32_t, int32_t> heights;  // by control, as the dialog shows it
  gxTestSetDialogShownHook(
      [](uint32_t dialog, const GXGENDIALOGSTR*, int32_t, void* user) {
        if (dialog != 2179) return;
        for (int32_t control : {202, 302, 402, 502}) {
          RECT rc{};
          if (gxGetDlgItemRect(HWND(), control, &rc))
            (*static_cast<std::map<int32_t, int32_t>*>(user))[control] = rc.bottom - rc.top;
        }
      },
      &heights);
  gxTraceCapture(true);
  gxScriptClear();
  // POSTNET chosen in the type list (whether the barcode's text then
  // passes OK does not matter here).
  ASSERT_TRUE(gxScriptAdd("dialog 2179: set 22 9; ok"));
  objBarcodeDialog(&page.view, b);
  gxScriptClear();
  gxTestSetDialogShownHook(nullptr, nullptr);
  const std::vector<std::string> lines = gxTraceLines();
  gxTraceCapture(false);
  EXPECT_EQ(heights, (std::map<int32_t, int32_t>{{202, 46}, {302, 46}, {402, 46}, {502, 46}}));
  const auto shown = std::find(lines.begin(), lines.end(), "dialog 2179: items shown");
  const auto set = std::find(lines.begin(), lines.end(), "dialog 2179: set 22 9");
  ASSERT_NE(set, lines.end());
  EXPECT_NE(shown, lines.end());
  EXPECT_GT(shown - lines.begin(), set - lines.begin()) << "shown again after the type changed";
}

TEST(BarcodeDialog, EachSymbologyGroupStoresItsOwnItems) {
  struct Case {
    const char* what;
    const char* script;  // after the type list's index
    int32_t type;
    int32_t g, c, d;   // parameters G, C and D
    uint32_t flags;    // of 0x02, 0x10 and 0x20
    int32_t b, e, f;   // parameters B, E and F
  } cases[] = {
      {"UPC-A", "set 22 0; set 23 200; set 24 2; set 25 10; set 26 99; set 27 5; set 28 7; text 14 01234567890512",
       GX_BC_UPCA, 200, 2, 10, 0, 0, 0, 0},
      {"UPC-E", "set 22 1; set 26 150; set 27 2; set 28 8; set 23 99; set 24 5; set 25 7; text 14 0123456512",
       GX_BC_UPCE, 150, 2, 8, 0, 0, 0, 0},
      {"EAN-13", "set 22 7; set 30 180; set 31 2; set 32 11; set 23 99; set 24 5; text 14 590123412345712",
       GX_BC_EAN13, 180, 2, 11, 0, 0, 0, 0},
      {"EAN-8", "set 22 8; set 33 170; set 34 2; set 35 12; set 30 99; set 31 5; text 14 9638507412",
       GX_BC_EAN8, 170, 2, 12, 0, 0, 0, 0},
      {"Code 39, check and full ASCII, text above", "set 22 2; set 36 1; set 37 1; set 29 1; set 41 0; text 14 Code39",
       GX_BC_CODE39, 120, 0, 0, 0x32, 0, 0, 0},
      {"Code 39 takes no check from the Codabar item", "set 22 2; set 41 1; text 14 CODE39", GX_BC_CODE39, 120, 0, 0,
       0, 0, 0, 0},
      {"Interleaved 2 of 5", "set 22 3; set 38 1; text 14 1234", GX_BC_I2OF5, 120, 0, 0, 0, 1, 0, 0},
      {"Code 128", "set 22 4; set 39 2; set 40 3; text 14 ABC", GX_BC_CODE128, 120, 0, 0, 0, 0, 2, 3},
      {"Codabar, check", "set 22 5; set 41 1; set 36 0; text 14 A1234B", GX_BC_CODABAR, 120, 0, 0, 0x10, 0, 0, 0},
      {"Codabar takes no check from the Code 39 item", "set 22 5; set 36 1; text 14 A1234B", GX_BC_CODABAR, 120, 0,
       0, 0, 0, 0, 0},
      {"Code 93", "set 22 6; text 14 CODE93", GX_BC_CODE93, 120, 0, 0, 0, 0, 0, 0},
      {"POSTNET", "set 22 9; text 14 12345", GX_BC_POSTNET, 120, 0, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    painttest::Page page("pages 4800 4800 0\npara : \n", 4800, 4800);
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    page.view.currentPage = 0;
    const RECT r{1200, 1200, 3600, 2400};
    BARCODESTR* b = objNewBarcode(&page.view, &r, 0);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(objLinkToPage(page.d, b, nullptr, 0, 0), 1);
    gxScriptClear();
    ASSERT_TRUE(gxScriptAdd((std::string("dialog 2179: ") + c.script + "; ok").c_str()));
    EXPECT_EQ(objBarcodeDialog(&page.view, b), 1);
    EXPECT_EQ(gxScriptPending(), 0u);
    EXPECT_EQ(gxScriptUnscripted(), 0);
    gxScriptClear();
    GXBARCODE rec{};
    objBarcodeToRecord(b, &rec);
    EXPECT_EQ(rec.type, c.type);
    EXPECT_EQ(rec.paramG, c.g);
    EXPECT_EQ(rec.paramC, c.c);
    EXPECT_EQ(rec.paramD, c.d);
    EXPECT_EQ(rec.flags & 0x32u, c.flags);
    EXPECT_EQ(rec.paramB, c.b);
    EXPECT_EQ(rec.paramE, c.e);
    EXPECT_EQ(rec.paramF, c.f);
  }
}

// Parameter D of each UPC and EAN group follows that group's parameter C
// through the group's own control; the page shows the chosen type's group.
TEST(BarcodeDialog, EachAddOnFollowsItsOwnGroupsParameterC) {
  painttest::Page page("pages 4800 4800 0\npara : \n", 4800, 4800);
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  page.view.currentPage = 0;
  const RECT r{1200, 1200, 3600, 2400};
  BARCODESTR* b = objNewBarcode(&page.view, &r, 0);
  ASSERT_NE(b, nullptr);
  int32_t count = 0;
  GXGENDIALOGSTR* items = gxLoadDialogData(gxGetAppRes(), 2179, &count);
  ASSERT_NE(items, nullptr);
  ASSERT_EQ(count, BDI_COUNT + 2);  // then the character format and field buttons
  BARCODEDLGSTR s{};
  s.view = &page.view;
  s.document = page.d;
  s.object = b;
  s.items = items;
  struct Group {
    int32_t control, gcd;
  } groups[] = {{200, BDS_G0}, {201, BDS_G1}, {300, BDS_G8}, {301, BDS_G9}};
  for (const Group& g : groups) {
    SCOPED_TRACE(g.control);
    for (const Group& other : groups) items[objBarcodePageItem(other.gcd + 1)].value = 2;
    for (const Group& other : groups) items[objBarcodePageItem(other.gcd + 2)].flags &= ~0x100000u;
    items[objBarcodePageItem(g.gcd + 1)].value = 0;
    EXPECT_EQ(objBarcodeDialogControl(nullptr, &s, items, g.control, 5), 1);
    for (const Group& other : groups)
      EXPECT_EQ((items[objBarcodePageItem(other.gcd + 2)].flags & 0x100000u) != 0, other.control == g.control);
    items[objBarcodePageItem(g.gcd + 1)].value = 5;
    EXPECT_EQ(objBarcodeDialogControl(nullptr, &s, items, g.control, 5), 1);
    EXPECT_EQ(items[objBarcodePageItem(g.gcd + 2)].flags & 0x100000u, 0u);
  }
  // The type list shows the group of the type chosen.
  items[BDI_TYPE].value = 9;  // POSTNET
  gxCopyString(items[BDI_TEXT].text, u"12345", items[BDI_TEXT].textSize);
  objBarcodeDialogControl(nullptr, &s, items, 21, 24);
  EXPECT_EQ(items[objBarcodePageItem(BDS_GROUP)].value, GX_BC_POSTNET);
  gxFreeDialogData(items, count);
}

}  // namespace
