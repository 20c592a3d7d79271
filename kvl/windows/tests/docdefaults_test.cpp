// The values of a new document, renewing a document, master-page records
// and the initial scroll position of a view.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "canvas/objects.h"
#include "canvas/objtypes.h"
#include "doc/pages.h"
#include "text/sectionfmt.h"
#include "gxmemman/pool.h"
#include "gxwin/gdi.h"
#include "gxwin/gxres.h"
#include "gxwin/gxwin.h"
#include "printing/measuring.h"
#include "text/fmttables.h"
#include "store/frameattrs.h"
#include "text/charfmt.h"
#include "text/tests/textdoc.h"
#include "text/textstore.h"
#include "windows/docrec.h"
#include "windows/layoutsetup.h"
#include "designs/designs.h"
#include "designs/tests/designtest.h"
#include "stocks/layoutgeom.h"

extern const GXRESTABLE gxres_kvl;

namespace {

const auto* const g_fonts = ::testing::AddGlobalTestEnvironment(new texttest::PinnedFonts);

struct DocDeleter {
  void operator()(DOCUMENTSTR* d) const { winFreeDocument(d); }
};
using DocPtr = std::unique_ptr<DOCUMENTSTR, DocDeleter>;

class NewDocument : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { gxSetAppRes(gxRegisterResources(&gxres_kvl)); }
  void SetUp() override {
    // A new document takes its colours from list 2030 of the window
    // library's resources and cannot be made without it.
    if (!gxFindResource(gxSysRes(), GXRES_LIST, 2030)) {
      GTEST_SKIP() << "the window library's resources have no colour list 2030";
    }
  }
};

// A document with its pools and one page format (a letter page with
// one-inch margins) and nothing else.
DocPtr BareDocument() {
  DocPtr d(static_cast<DOCUMENTSTR*>(vmAlloc(sizeof(DOCUMENTSTR), 1)));
  if (!d || !winCreateDocPools(d.get())) return nullptr;
  PAGEFMTSTR format{};
  const WINPAGEDEF letter = {0, 0, 10200, 13200, 1200, 1200, 1200, 1200};
  winPageDefToFormat(&letter, &format);
  if (docAddPageFormat(d.get(), &format) != 0) return nullptr;
  return d;
}

// The 16-bit value at position i of two packed members.
int16_t Short(const int32_t* packed, int i) {
  uint32_t v = static_cast<uint32_t>(packed[i / 2]);
  return static_cast<int16_t>(i % 2 ? v >> 16 : v & 0xFFFFu);
}

TEST_F(NewDocument, SingleValues) {
  DocPtr d(winNewDocument(nullptr));
  ASSERT_TRUE(d);
  struct Case {
    const char* field;
    int64_t value;
    int64_t expect;
  } cases[] = {
      {"untitled number: counter + 1", d->untitledNumber, winUntitledCounter() + 1},
      {"decimal tab", d->decimalTab, 46},
      {"paper colour", d->paperColour, 0xFFFFFF},
      {"document flags", d->flags, DOCF_DEFAULTS},
      {"state flags", d->state, 0},
      {"preview record", d->previewRecord, 0},
      {"merge option", d->mergeOption, 0},
      {"modified", d->modified, 0},
      {"horizontal grid step", d->gridStepX, 300 * 65536},
      {"vertical grid step", d->gridStepY, 300 * 65536},
      {"snap to grid", d->gridSnap, 0},
      {"view flags", d->viewFlags, 3},
      {"guide snap distance", d->gridDistance, 5},
      {"page spacing", d->pageSpacing, 0},
      {"first page top", d->firstPageTop, 0},
      {"document kind", d->documentKind, DOCKIND_DEFAULT},
      {"paragraph style shown", d->paraStyleShown, -1},
      {"unit ratio denominator", d->unitRatioDen, 1},
      {"unit ratio numerator", d->unitRatioNum, 1},
      {"layout state", d->layoutState, 0},
      {"playlist values shown", d->showPlaylistValues, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.value, c.expect) << c.field;
  ASSERT_TRUE(d->mergeSourceName);
  EXPECT_EQ(d->mergeSourceName[0], 0);
  // Without a source the merge fields offer the default names (both halves).
  ASSERT_EQ(d->fieldCount, 10);
  ASSERT_TRUE(d->fieldNames && d->fieldTitles);
  EXPECT_EQ(std::u16string(d->fieldNames[0]), u"Title");
  EXPECT_EQ(std::u16string(d->fieldTitles[9]), u"Phone");
  EXPECT_EQ(d->path[0], 0);
  for (GXPOOL* pool : d->pools) EXPECT_TRUE(pool);
  EXPECT_EQ(d->infoContext, prnMeasuringContext());
  EXPECT_TRUE(d->infoContext);
  // The main flow belongs to the document.
  ASSERT_TRUE(d->mainText);
  EXPECT_EQ(d->mainText->document, d.get());
  EXPECT_EQ(d->mainText->owner, d.get());
  EXPECT_EQ(d->mainText->flags & TS_KIND, TS_KIND_MAIN);
  // The counter itself does not move.
  DocPtr e(winNewDocument(nullptr));
  ASSERT_TRUE(e);
  EXPECT_EQ(e->untitledNumber, d->untitledNumber);
}

TEST_F(NewDocument, OneEntryInEachFormatTable) {
  DocPtr d(winNewDocument(nullptr));
  ASSERT_TRUE(d);
  struct Case {
    const char* table;
    int32_t count;
  } cases[] = {
      {"fonts", d->fonts.count},
      {"character formats", d->charFormats.count},
      {"character styles", d->charStyles.count},
      {"paragraph formats", d->paraFormats.count},
      {"paragraph styles", d->paraStyles.count},
      {"page formats", d->pageFormats.count},
      {"section formats", d->sectionFormats.count},
      {"tab lists", d->tabLists.count},
      {"paragraph borders", d->paraBorders.count},
      {"cell borders", d->cellBorders.count},
  };
  for (const Case& c : cases) EXPECT_EQ(c.count, 1) << c.table;
}

TEST_F(NewDocument, EntriesOfTheFormatTables) {
  DocPtr d(winNewDocument(nullptr));
  ASSERT_TRUE(d);
  const CHARFMTSTR& cf = d->charFormats.entries[0];
  EXPECT_EQ(cf.size, 10 * 1200 / 72);
  EXPECT_EQ(cf.font, 0);
  EXPECT_EQ(cf.spacing, 50);
  EXPECT_EQ(cf.pitch, 50);
  EXPECT_EQ(cf.color, 0);
  EXPECT_EQ(std::u16string(d->charStyles.entries[0].name), u"Normal");
  EXPECT_EQ(d->charStyles.entries[0].charFormat, 0);
  const PARAFMTSTR& pf = d->paraFormats.entries[0];
  EXPECT_EQ(pf.charFormat, 0);
  EXPECT_EQ(pf.values[5], 100);
  EXPECT_EQ(std::u16string(d->paraStyles.entries[0].name), u"Normal");
  EXPECT_EQ(d->paraStyles.entries[0].paraFormat, 0);
  EXPECT_EQ(d->paraStyles.entries[0].valueWord, 3);

  WINPAGEDEF page;
  winPageFormatToDef(&d->pageFormats.entries[0], &page);
  EXPECT_EQ(page.width, 10200);
  EXPECT_EQ(page.height, 13200);
  EXPECT_EQ(page.left, 1200);
  EXPECT_EQ(page.top, 1200);
  EXPECT_EQ(page.right, 1200);
  EXPECT_EQ(page.bottom, 1200);
  EXPECT_EQ(d->pageFormats.entries[0].flags, 2u);
  EXPECT_EQ(d->pageFormats.entries[0].masterPages, nullptr);

  EXPECT_EQ(d->sectionFormats.entries[0].flags, 16);
  EXPECT_EQ(d->sectionFormats.entries[0].gap, 300);
  EXPECT_EQ(d->sectionFormats.entries[0].height, 10800);
  EXPECT_EQ(d->tabLists.entries[0].count, 0);
  EXPECT_EQ(d->tabLists.entries[0].defaultDistance, winDefaultTabStep());
  const BORDERSTR& bo = d->paraBorders.entries[0];
  for (uint16_t v : bo.distances) EXPECT_EQ(v, 50);
  EXPECT_EQ(bo.shadeChoice, 2);
  EXPECT_EQ(bo.shade.value1, 100);
  EXPECT_EQ(bo.shade.color2, 7);
  EXPECT_EQ(bo.sides[3].width[2], 50);
  const CELLBORDERSTR& cb = d->cellBorders.entries[0];
  EXPECT_EQ(cb.freeWord, 0);
  EXPECT_EQ(cb.sides[0].width[0], 17);
  EXPECT_EQ(cb.shade.value2, 100);
  EXPECT_GT(d->colours.count, 0);
}

// The bullet table starts with its entry of kind 1 (none). Disabled while
// docInternBullet answers 0 for kind 1 without adding the entry to an
// empty table.
// The default tab distance of new documents comes from the page defaults
// of the settings.
TEST_F(NewDocument, DefaultTabDistanceFromTheSettings) {
  ASSERT_TRUE(gxCfgOpen(u"TabDefaults"));
  const struct {
    const char16_t* value;  // null: unset
    uint16_t distance;
  } cases[] = {{nullptr, 600}, {u"720", 720}, {u"0", 0}, {u"-5", 600}, {u"40000", 600}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.distance);
    if (c.value) gxWriteCfgString(u"WPDEFDIM", u"DEFTAB", c.value);
    DocPtr d(winNewDocument(nullptr));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->tabLists.entries[0].defaultDistance, c.distance);
  }
  gxCfgClose(0);
}

TEST_F(NewDocument, BulletTableHoldsTheNoneEntry) {
  DocPtr d(winNewDocument(nullptr));
  ASSERT_TRUE(d);
  ASSERT_EQ(d->bullets.count, 1);
  const BULLETSTR& bu = d->bullets.entries[0];
  EXPECT_EQ(bu.kind, 1);
  EXPECT_EQ(bu.value2, 67);
  EXPECT_EQ(bu.value4, 300);
  EXPECT_EQ(bu.value10, 43);
}

TEST_F(NewDocument, TextFrameDefaults) {
  struct Case {
    const char* name;
    WINPAGEDEF page;
    int32_t widthLimit;
    int32_t heightLimit;
  } cases[] = {
      {"letter page", {0, 0, 10200, 13200, 1200, 1200, 1200, 1200}, 10200, 13200},
      {"large page capped", {0, 0, 26400, 26400, 0, 0, 0, 0}, 13200, 13200},
      {"wide page", {0, 0, 14000, 9000, 0, 0, 0, 0}, 13200, 9000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DocPtr d(winNewDocument(&c.page));
    ASSERT_TRUE(d);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Short(d->frameMargins, i), 120) << "margin " << i;
    EXPECT_EQ(Short(d->frameInsets, 0), winPixelDx());
    EXPECT_EQ(Short(d->frameInsets, 1), winPixelDy());
    EXPECT_EQ(Short(d->frameInsets, 2), winPixelDx());
    EXPECT_EQ(Short(d->frameInsets, 3), winPixelDy());
    const uint16_t words[8] = {0, 0, static_cast<uint16_t>(c.widthLimit), 300,
                               static_cast<uint16_t>(c.heightLimit), 0, 0, 0};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(d->frameWords[i], words[i]) << "word " << i;
    for (BORDERLINESTR* line : d->frameSideLines) {
      ASSERT_TRUE(line);
      EXPECT_EQ(line->kind, 0);
      EXPECT_EQ(line->width[1], 33);
    }
    ASSERT_TRUE(d->frameShade);
    EXPECT_EQ(d->frameShade->value1, 100);
    EXPECT_EQ(d->frameShade->color2, 7);
    ASSERT_TRUE(d->frameAttributes);
    const FRAMEATTRSTR& a = *d->frameAttributes;
    EXPECT_EQ(a.flags, 1);
    // The solid shade in the form reading a document gives it (values 100
    // and 0, no second colour), so that the first save writes what a save
    // after reopening writes.
    const SHADESTR solid = {0, 1, 100, 0, 0, 0}, plain = {0, 0, 100, 100, 0, 7};
    EXPECT_EQ(std::memcmp(&a.shade1, &solid, sizeof solid), 0);
    EXPECT_EQ(std::memcmp(&a.shade2, &plain, sizeof plain), 0);
    const uint16_t after[6] = {0, 0, 17, 17, 17, 128};  // two words, three widths, the flag byte
    const uint16_t held[6] = {a.values[0], a.values[1], a.values[2], a.values[3], a.trailing[0], a.trailing[1]};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(held[i], after[i]) << "word " << i;
  }
}

// Renewing starts again from the defaults; it keeps the first view, and
// the path only when asked.
TEST_F(NewDocument, RenewKeepsFirstViewAndOptionallyThePath) {
  for (uint32_t flags : {0u, static_cast<uint32_t>(WIN_INIT_KEEP_PATH)}) {
    SCOPED_TRACE(flags);
    DocPtr d(winNewDocument(nullptr));
    ASSERT_TRUE(d);
    std::unique_ptr<VIEWSTR, int32_t (*)(VIEWSTR*)> owned(winNewView(HWND(), d.get()), winFreeView);
    VIEWSTR* view = owned.get();
    ASSERT_TRUE(view);
    std::memcpy(d->path, u"/home/u/a.kvd", sizeof(u"/home/u/a.kvd"));
    d->modified = 1;
    d->flags = DOCF_NEW_WINDOW;
    PARAFMTSTR extra = d->paraFormats.entries[0];
    extra.values[5] = 150;
    EXPECT_EQ(docInternParaFormat(d.get(), &extra, -1), 1);

    ASSERT_EQ(winInitDocument(d.get(), nullptr, 9, flags), 1);
    EXPECT_EQ(d->firstView, view);
    EXPECT_EQ(std::u16string(d->path), flags ? u"/home/u/a.kvd" : u"");
    EXPECT_EQ(d->modified, 0);
    EXPECT_EQ(d->flags, DOCF_DEFAULTS);
    EXPECT_EQ(d->untitledNumber, 9);
    EXPECT_EQ(d->paraFormats.count, 1);
    EXPECT_EQ(d->paraFormats.entries[0].values[5], 100);
    EXPECT_TRUE(winMainPool(d.get()));
    EXPECT_TRUE(d->mainText);
  }
}

// A failing default step leaves a cleared record with its pools freed
// (the leak checker sees anything left behind) and keeps the first view
// and the path. The colour list is the step that can be made to fail: the
// test points new documents at a resource module without it.
TEST(NewDocumentFailure, ClearedRecordAndNoDocument) {
  static const GXRESTABLE kNoColours = {"no-colours", 0, nullptr};
  HINSTANCE empty = gxRegisterResources(&kNoColours);
  ASSERT_TRUE(empty);
  txtSetColorTableModule(empty);
  struct Restore {
    ~Restore() { txtSetColorTableModule(nullptr); }
  } restore;
  EXPECT_EQ(winNewDocument(nullptr), nullptr);
  DocPtr d = BareDocument();
  ASSERT_TRUE(d);
  std::unique_ptr<VIEWSTR, int32_t (*)(VIEWSTR*)> owned(winNewView(HWND(), d.get()), winFreeView);
  ASSERT_TRUE(owned);
  std::memcpy(d->path, u"/a.kvd", sizeof(u"/a.kvd"));
  EXPECT_EQ(winInitDocument(d.get(), nullptr, 3, 0), 0);
  EXPECT_EQ(d->firstView, owned.get());
  EXPECT_EQ(std::u16string(d->path), u"/a.kvd");
  for (GXPOOL* pool : d->pools) EXPECT_EQ(pool, nullptr);
  EXPECT_EQ(d->fonts.count, 0);
  EXPECT_EQ(d->fonts.entries, nullptr);
  EXPECT_EQ(d->untitledNumber, 0);
}

// --- master-page records -----------------------------------------------

class PageRecords : public ::testing::Test {
 protected:
  void SetUp() override {
    d = BareDocument();
    ASSERT_TRUE(d);
    // A second page format with facing pages.
    PAGEFMTSTR facing = d->pageFormats.entries[0];
    facing.flags |= 0x80;
    facing.masterPages = nullptr;
    facing.masterCount = 0;
    ASSERT_EQ(docAddPageFormat(d.get(), &facing), 1);
    // Pages 0-1 on the plain format, 2-5 on the facing one.
    d->pages = static_cast<PAGESTR*>(vpAlloc(winMainPool(d.get()), sizeof(PAGESTR) * 6));
    ASSERT_TRUE(d->pages);
    d->pageCount = 6;
    for (int i = 0; i < 6; ++i) d->pages[i].pageFormat = i < 2 ? 0 : 1;
  }
  DocPtr d;
};

TEST_F(PageRecords, MissingUntilCreated) {
  EXPECT_EQ(winGetPageRecord(d.get(), 0, 0), nullptr);
  EXPECT_EQ(winGetPageRecord(d.get(), 3, 0), nullptr);
  EXPECT_EQ(d->pageFormats.entries[0].masterPages, nullptr);
  PAGESTR* made = winGetPageRecord(d.get(), 0, 1);
  ASSERT_TRUE(made);
  EXPECT_EQ(d->pageFormats.entries[0].masterCount, 1);
  EXPECT_EQ(made->pageFormat, 0);
  // Found afterwards without creating, for every page of the format.
  EXPECT_EQ(winGetPageRecord(d.get(), 0, 0), made);
  EXPECT_EQ(winGetPageRecord(d.get(), 1, 0), made);
  EXPECT_EQ(winGetPageRecord(d.get(), 1, -1), made);
  // The facing format is still without records.
  EXPECT_EQ(winGetPageRecord(d.get(), 2, 0), nullptr);
}

TEST_F(PageRecords, FacingPagesAlternate) {
  ASSERT_TRUE(winGetPageRecord(d.get(), 2, 1));
  const PAGEFMTSTR& f = d->pageFormats.entries[1];
  ASSERT_EQ(f.masterCount, 2);
  PAGESTR* first = &f.masterPages[0];
  PAGESTR* second = &f.masterPages[1];
  EXPECT_EQ(first->pageFormat, 1);
  EXPECT_EQ(second->pageFormat, 1);
  struct Case {
    int32_t page;
    int32_t mode;
    PAGESTR* expect;
  } cases[] = {
      {2, 0, first}, {3, 0, second}, {4, 1, first},  {5, 1, second},
      {2, -1, second}, {3, -1, first}, {4, -1, second}, {5, -1, first},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(winGetPageRecord(d.get(), c.page, c.mode), c.expect) << c.page << " mode " << c.mode;
  }
}

TEST_F(PageRecords, FacingFormatWithOneRecordAlwaysYieldsIt) {
  PAGEFMTSTR& f = d->pageFormats.entries[1];
  f.masterPages = static_cast<PAGESTR*>(vpAlloc(winMainPool(d.get()), sizeof(PAGESTR)));
  ASSERT_TRUE(f.masterPages);
  f.masterCount = 1;
  for (int32_t page : {2, 3}) {
    for (int32_t mode : {0, 1, -1}) EXPECT_EQ(winGetPageRecord(d.get(), page, mode), f.masterPages);
  }
}

// A master-page object moved to a page whose master record is another one
// (facing pages) moves into that record's list; within one record only its
// page index changes. Otherwise the old list would keep pointing at it.
TEST_F(PageRecords, MasterObjectsFollowTheirPagesRecord) {
  ASSERT_TRUE(winGetPageRecord(d.get(), 0, 1));
  ASSERT_TRUE(winGetPageRecord(d.get(), 2, 1));
  PAGESTR* plain = winGetPageRecord(d.get(), 0, 0);
  PAGESTR* first = winGetPageRecord(d.get(), 2, 0);
  PAGESTR* second = winGetPageRecord(d.get(), 3, 0);
  ASSERT_NE(first, second);
  OBJECTSTR* a = objAllocate(d.get(), OBJ_RECTANGLE);
  OBJECTSTR* b = objAllocate(d.get(), OBJ_RECTANGLE);
  ASSERT_TRUE(a && b);
  ASSERT_EQ(objLinkToPage(d.get(), a, nullptr, 0, 1), 1);
  ASSERT_EQ(plain->firstObject, a);
  ASSERT_EQ(objMoveToPage(d.get(), a, 1), 1);  // same record: stays put
  EXPECT_EQ(plain->firstObject, a);
  EXPECT_EQ(a->page, 1);

  ASSERT_EQ(objLinkToPage(d.get(), b, nullptr, 2, 1), 1);
  ASSERT_EQ(first->firstObject, b);
  ASSERT_EQ(objMoveToPage(d.get(), b, 3), 1);  // the facing page's record
  EXPECT_EQ(first->firstObject, nullptr);
  EXPECT_EQ(second->firstObject, b);
  EXPECT_EQ(objListOf(d.get(), b), second);
  ASSERT_EQ(objMoveToPage(d.get(), b, 4), 1);
  EXPECT_EQ(second->firstObject, nullptr);
  EXPECT_EQ(first->firstObject, b);
  EXPECT_EQ(b->page, 4);
}

TEST_F(PageRecords, PagesWithoutAFormatHaveNone) {
  d->pages[5].pageFormat = 7;  // no such format
  for (int32_t page : {-1, 6, 5}) EXPECT_EQ(winGetPageRecord(d.get(), page, 1), nullptr) << page;
  EXPECT_EQ(winEnsurePageGuides(d.get(), 5), 0);
}

// --- initial scroll ---------------------------------------------------

LRESULT PlainProc(HWND w, uint32_t m, WPARAM wp, LPARAM lp) { return DefWindowProc(w, m, wp, lp); }

TEST(InitialScroll, FromTheFirstPageFormatAndTheWindowWidth) {
  static bool registered = false;
  if (!registered) {
    GXWNDCLASS cls{0, PlainProc, 0, nullptr, u"DocRecView"};
    registered = gxRegisterClass(&cls) != 0;
  }
  ASSERT_TRUE(registered);
  DocPtr d = BareDocument();  // 10,200 wide, margins 1,200
  ASSERT_TRUE(d);
  struct Case {
    const char* name;
    bool context;
    int32_t clientWidth;  // pixels of the screen at 100 %: 12.5 design units each
    int32_t x;
    int32_t y;
  } cases[] = {
      {"no context: the margins", false, 1600, 1200 - 120, 1200 - 120},
      {"window narrower than the text", true, 400, 1200 - 120, 1200 - 120},
      {"window as wide as the text", true, 624, 1200 - 120, 1200 - 120},
      {"wider: centred text, half the top", true, 784, 1200 - 1000 - 120, 600 - 120},
      {"much wider: clamped at 0", true, 1600, 0 - 120, 600 - 120},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RECT r{0, 0, c.clientWidth, 3000};
    HWND w = gxCreateWindow(u"DocRecView", u"", 0, &r, HWND(), 0, nullptr, nullptr);
    ASSERT_TRUE(w);
    VIEWSTR* view = winNewView(w, d.get());
    ASSERT_TRUE(view);
    HDC ic = nullptr;
    if (c.context) {
      // Measured as the screen shows the view: 96 pixels an inch.
      view->dc = ic = gxCreateIC(nullptr);
      gxSetMapMode(ic, GX_MM_ANISOTROPIC);
      gxSetWindowExt(ic, 1200, 1200, nullptr);
      gxSetViewportExt(ic, GX_SCREEN_DPI, GX_SCREEN_DPI, nullptr);
      view->dcHolds = 1;
      winSetInitialScroll(view);
    }
    EXPECT_EQ(view->scrollX, c.x);
    EXPECT_EQ(view->scrollY, c.y);
    winFreeView(view);
    if (ic) { EXPECT_TRUE(gxDeleteDC(ic)); }  // the view only released it
    DestroyWindow(w);
  }

  // The width is measured through the context's mapping: at 50 % (2,400
  // design units per inch) 392 pixels of the screen are 9,800 design
  // units, wider than the text.
  RECT r{0, 0, 392, 3000};
  HWND w = gxCreateWindow(u"DocRecView", u"", 0, &r, HWND(), 0, nullptr, nullptr);
  ASSERT_TRUE(w);
  VIEWSTR* view = winNewView(w, d.get());
  ASSERT_TRUE(view);
  HDC ic = gxCreateIC(nullptr);
  gxSetMapMode(ic, GX_MM_ANISOTROPIC);
  ASSERT_TRUE(gxSetWindowExt(ic, 2400, 2400, nullptr));
  gxSetViewportExt(ic, GX_SCREEN_DPI, GX_SCREEN_DPI, nullptr);
  view->zoom = 2400;
  view->dc = ic;
  view->dcHolds = 1;
  winSetInitialScroll(view);
  EXPECT_EQ(view->scrollX, 1200 - 1000 - 120);
  EXPECT_EQ(view->scrollY, 600 - 120);
  winFreeView(view);
  EXPECT_TRUE(gxDeleteDC(ic));
  DestroyWindow(w);
}

}  // namespace

namespace {

// A new document set up on a shipped two-up disc sheet: label pages, and
// the objects of one design cell laid out again with the main flow.
TEST_F(NewDocument, LayoutSetOnANewDocumentLaysOutADesignPage) {
  DocPtr d(winNewDocument(nullptr));
  ASSERT_NE(d, nullptr);
  const std::u16string ref = designtest::ShippedRef("KV-FF2-A4");
  LAYOUTSETSTR* set = winSetupLayoutSet(nullptr, nullptr, d.get(), nullptr, ref.c_str(), -1, 0, 0, nullptr, nullptr,
                                        nullptr, 0, 0, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, nullptr, 0, 1);
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(d->layoutSet, set);
  WINPAGEDEF def{};
  winPageFormatToDef(&d->pageFormats.entries[0], &def);
  EXPECT_EQ(def.width, STK_DESIGN_PAGE);
  EXPECT_EQ(def.height, STK_DESIGN_PAGE);
  ASSERT_GE(d->pageCount, 2);
  // A rectangle on the back page of design 0.
  OBJECTSTR* o = objAllocate(d.get(), OBJ_RECTANGLE);
  o->x = o->y = 7000;
  o->width = o->height = 600;
  const int32_t back = stkDesignPageIndex(set, 0, 0, 6, 0);
  ASSERT_EQ(objLinkToPage(d.get(), o, nullptr, back, 0), 1);
  EXPECT_EQ(winLayoutDesignPage(set, d.get(), nullptr, 0, 0, 1, 0), 1);
  EXPECT_EQ(o->page, back);
  EXPECT_EQ(o->x, 7000);
  mfFreeBlockRows(d.get(), mfBlock(set, 0, 0));
  d->layoutSet = nullptr;
  stkFreeLayoutSet(set);
}

}  // namespace
