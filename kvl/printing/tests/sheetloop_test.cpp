// The sheet loops end to end on a recording printer: which label of which
// design lands at which position of which page, how many pages a number of
// copies makes, the device share, reversed backs, cancelling; and the label
// marks as the paths a PDF page receives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "canvas/pageappend.h"
#include "gxwin/gdi.h"
#include "gxwin/gxres.h"
#include "gxwin/gxwin.h"
#include "kvos/utf.h"
#include "kvtest.h"
#include "printing/calibration.h"
#include "printing/output.h"
#include "printing/printjob.h"
#include "printing/progress.h"
#include "printing/sheetprint.h"
#include "stockbuild.h"
#include "stocks/stocks.h"

extern const GXRESTABLE gxres_kvl;

namespace {

// What the printer and the design drawer saw.
struct Label {
  int32_t page, block, position, design, side;
  int64_t done;  // labels of the block printed or counted before this one
  int32_t from = -1, to = -1;  // the label's share of the progress bar (-1: none given)
  int32_t barWhileDrawn = -1;  // the bar once the drawing reported half its work
};
struct Record {
  int32_t opened = 0, pages = 0, closed = 0, aborted = 0;
  int32_t openCopies = 0;      // the copy count the job asked for
  int32_t leaveCopies = -1;    // what the printer leaves in the options (-1: as asked)
  std::vector<Label> labels;
  std::vector<int32_t> pageSides;
  std::vector<int32_t> barAtPageStart;  // the progress bar as each page starts
};
Record* g_rec = nullptr;
HDC g_dc = nullptr;
HWND g_bar = HWND();

HDC Open(const GXCHAR*, PRNPRINTOPTS* o, int32_t (*)()) {
  ++g_rec->opened;
  g_rec->openCopies = o->copies;
  if (g_rec->leaveCopies >= 0) o->copies = static_cast<int16_t>(g_rec->leaveCopies);
  g_dc = gxGetDIBDC(8, 8);
  return g_dc;
}
int32_t StartPage(HDC) {
  ++g_rec->pages;
  if (g_bar) g_rec->barAtPageStart.push_back(static_cast<int32_t>(SendMessage(g_bar, PRN_PBM_GETPOS, 0, 0)));
  return 1;
}
int32_t EndPage(HDC) { return 1; }
int32_t Close(HDC dc) {
  ++g_rec->closed;
  gxDeleteDC(dc);
  return 1;
}
int32_t Abort(HDC dc) {
  ++g_rec->aborted;
  gxDeleteDC(dc);
  return 1;
}
int32_t CopyCount(HDC, int32_t) { return 0; }
const PRNPRINTERAPI kRecorder{Open, StartPage, EndPage, Close, Abort, CopyCount};

int32_t Draw(PRINTJOBSTR* job, HDC, int32_t block, int32_t position, int32_t design, int32_t side) {
  Label label{g_rec->pages, block, position, design, side, job->counters[block].labelsDone};
  if (const PRNPROGRESSRANGE* r = job->labelProgress) {
    label.from = r->from;
    label.to = r->to;
    prnDesignProgress(1, 2, r);
    if (g_bar) label.barWhileDrawn = static_cast<int32_t>(SendMessage(g_bar, PRN_PBM_GETPOS, 0, 0));
  }
  g_rec->labels.push_back(label);
  return 1;
}

class SheetLoops : public ::testing::Test {
 protected:
  void SetUp() override {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    g_rec = &rec_;
    prnSetPrinterApi(&kRecorder);
    prnSetDesignDrawer(Draw);
    job_.settings.firstSide = 0;
    job_.settings.endSide = 1;
    // The loops run here without a job run, which starts every job with
    // the print state cleared.
    prnSetPrintState(0);
  }
  void TearDown() override {
    prnCloseOutput(&job_, 1);
    prnSetPrinterApi(nullptr);
    prnSetDesignDrawer(nullptr);
    viewSetPrintPumpHook(nullptr, nullptr);
    g_rec = nullptr;
  }
  // Computes the quantities and runs the loop the job runner would choose.
  int32_t Print(int32_t quantity, int32_t labels, int32_t designs) {
    plan_.blocks = 1;
    plan_.labelsPerSheet[0] = labels;
    plan_.designs[0] = designs;
    plan_.sheetsPerPage = 1;
    job_.settings.quantity = quantity;
    prnComputeQuantities(&job_.settings, &plan_, nullptr);
    job_.options.copies = static_cast<int16_t>(std::max(1, prnIdenticalCopies(&job_.settings)));
    job_.copiesVary = prnIdenticalCopies(&job_.settings) < 0;
    const PRINTSETSTR& s = job_.settings;
    const bool identical = s.wholeSheets > 0 && !s.leadingPartial && !s.trailingPartial && !s.deviceShareCount;
    const int32_t ok = identical ? prnPrintIdenticalSheets(&job_, &plan_) : prnPrintSheetsBySide(&job_, &plan_);
    prnCloseOutput(&job_, ok ? 0 : 1);
    return ok;
  }
  Record rec_;
  PRINTJOBSTR job_{};
  PRNSHEETPLAN plan_{};
};

TEST_F(SheetLoops, ThreeDesignsOnTenLabelsCycleAcrossThreeSheets) {
  ASSERT_EQ(Print(10, 10, 3), 1);
  EXPECT_EQ(rec_.pages, 3);
  EXPECT_EQ(rec_.closed, 1);
  ASSERT_EQ(rec_.labels.size(), 30u);
  for (size_t i = 0; i < rec_.labels.size(); ++i) {
    EXPECT_EQ(rec_.labels[i].page, static_cast<int32_t>(i / 10 + 1)) << i;
    EXPECT_EQ(rec_.labels[i].position, static_cast<int32_t>(i % 10)) << i;
    EXPECT_EQ(rec_.labels[i].design, static_cast<int32_t>(i % 3)) << i;
  }
}

TEST_F(SheetLoops, StartPositionFourFillsTheRestThenTheNextSheet) {
  job_.settings.startPositions[0] = 4;
  ASSERT_EQ(Print(10, 10, 1), 1);
  EXPECT_EQ(rec_.pages, 2);
  ASSERT_EQ(rec_.labels.size(), 10u);
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(rec_.labels[i].page, 1);
    EXPECT_EQ(rec_.labels[i].position, static_cast<int32_t>(4 + i));
  }
  for (size_t i = 6; i < 10; ++i) {
    EXPECT_EQ(rec_.labels[i].page, 2);
    EXPECT_EQ(rec_.labels[i].position, static_cast<int32_t>(i - 6));
  }
}

// Identical whole sheets: a printer that makes the copies itself gets one
// page; one that leaves the count asked gets a page per copy; never more
// copies than asked.
TEST_F(SheetLoops, PageCopiesFollowWhatThePrinterLeft) {
  struct Case {
    const char* name;
    int32_t leave;
    int32_t pages;
  };
  const Case cases[] = {{"printer makes the copies", 1, 1}, {"a page per copy", -1, 3}, {"a count it cannot make", 2, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rec_ = Record{};
    rec_.leaveCopies = c.leave;
    job_ = PRINTJOBSTR{};
    job_.settings.endSide = 1;
    ASSERT_EQ(Print(30, 10, 1), 1);
    EXPECT_EQ(job_.settings.wholeSheets, 3);
    EXPECT_EQ(rec_.openCopies, 3);
    EXPECT_EQ(rec_.pages, c.pages);
    EXPECT_EQ(static_cast<int32_t>(rec_.labels.size()), 10 * c.pages);
  }
}

HWND ProgressBar(HWND window) {
  int32_t count = 0;
  const HWND* children = gxGetChildren(window, &count);
  for (int32_t i = 0; children && i < count; ++i)
    if (gxGetWindowId(children[i]) == PRN_PROGRESS_BAR) return children[i];
  return HWND();
}

// Identical sheets move the progress bar by the copies each printed sheet
// stands for, over every side: it reaches the end with the last sheet
// whether the printer or the loop makes the copies.
TEST_F(SheetLoops, IdenticalSheetsAdvanceTheBarByTheCopiesEachSheetStandsFor) {
  struct Case {
    const char* name;
    int32_t leave, endSide;
    std::vector<int32_t> atPageStart;
  };
  const Case cases[] = {
      {"a page per copy", -1, 1, {0, 333, 666}},
      {"printer makes the copies", 1, 1, {0}},
      {"both sides, a page per copy", -1, 2, {0, 166, 333, 500, 666, 833}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rec_ = Record{};
    rec_.leaveCopies = c.leave;
    job_ = PRINTJOBSTR{};
    job_.settings.endSide = c.endSide;
    job_.settings.sideFlags = PRN_SIDE_ONE_AT_A_TIME;  // keeps both sides identical
    HWND window = prnOpenProgressWindow(&job_, HWND());
    ASSERT_TRUE(window);
    g_bar = ProgressBar(window);
    ASSERT_TRUE(g_bar);
    const int32_t ok = Print(30, 10, 1);
    const int32_t end = static_cast<int32_t>(SendMessage(g_bar, PRN_PBM_GETPOS, 0, 0));
    const int32_t range = static_cast<int32_t>(SendMessage(g_bar, PRN_PBM_GETRANGE, 0, 0));
    g_bar = HWND();
    prnCloseProgressWindow(&job_);
    ASSERT_EQ(ok, 1);
    EXPECT_EQ(job_.settings.wholeSheets, 3);
    EXPECT_EQ(rec_.barAtPageStart, c.atPageStart);
    EXPECT_EQ(range, 1000);
    EXPECT_EQ(end, 1000);
  }
}

// Each label is drawn within its share of its sheet's part of the bar
// (the shares follow each other and fill the sheet's part), and the
// design drawing moves the bar within that share.
TEST_F(SheetLoops, EachLabelDrawsWithinItsShareOfTheBar) {
  struct Case {
    const char* name;
    int32_t quantity, labels, designs, start;
    std::vector<int32_t> sheetEnds;  // where the bar stands after each sheet
  };
  const Case cases[] = {
      {"identical sheets, a page per copy", 30, 10, 1, 0, {333, 666, 1000}},
      {"a partial first sheet, two designs (20 labels on three sheets)", 10, 10, 2, 4, {333, 666, 1000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rec_ = Record{};
    job_ = PRINTJOBSTR{};
    job_.settings.endSide = 1;
    job_.settings.startPositions[0] = c.start;
    HWND window = prnOpenProgressWindow(&job_, HWND());
    ASSERT_TRUE(window);
    g_bar = ProgressBar(window);
    ASSERT_TRUE(g_bar);
    const int32_t ok = Print(c.quantity, c.labels, c.designs);
    g_bar = HWND();
    prnCloseProgressWindow(&job_);
    ASSERT_EQ(ok, 1);
    ASSERT_FALSE(rec_.labels.empty());
    std::vector<int32_t> ends;
    int32_t sheetStart = 0;
    for (size_t i = 0; i < rec_.labels.size(); ++i) {
      const Label& l = rec_.labels[i];
      SCOPED_TRACE(i);
      const bool firstOfSheet = i == 0 || rec_.labels[i - 1].page != l.page;
      EXPECT_EQ(l.from, firstOfSheet ? sheetStart : rec_.labels[i - 1].to);
      EXPECT_GT(l.to, l.from);
      EXPECT_EQ(l.barWhileDrawn, l.from + (l.to - l.from) / 2);
      const bool lastOfSheet = i + 1 == rec_.labels.size() || rec_.labels[i + 1].page != l.page;
      if (lastOfSheet) {
        ends.push_back(l.to);
        sheetStart = l.to;
      }
    }
    EXPECT_EQ(ends, c.sheetEnds);
  }
}

TEST_F(SheetLoops, DeviceShareThreeIndexOnePrintsEveryThirdSheetAndCountsTheRest) {
  job_.settings.deviceShareCount = 3;
  job_.settings.deviceShareIndex = 1;
  ASSERT_EQ(Print(90, 10, 1), 1);
  EXPECT_EQ(job_.settings.sheets, 9);
  EXPECT_EQ(rec_.pages, 3);
  ASSERT_EQ(rec_.labels.size(), 30u);
  // The pages hold sheets 1, 4 and 7: the block's counters stood where the
  // skipped sheets left them, and ran on to the end of the job.
  EXPECT_EQ(rec_.labels[0].done, 10);
  EXPECT_EQ(rec_.labels[10].done, 40);
  EXPECT_EQ(rec_.labels[20].done, 70);
  EXPECT_EQ(job_.counters[0].labelsDone, 90);
  EXPECT_EQ(job_.settings.skipOutput, 0);
}

TEST_F(SheetLoops, BacksComeInReverseAfterAllFronts) {
  job_.settings.endSide = 2;
  job_.settings.sideFlags = PRN_SIDE_REVERSE_BACK | PRN_SIDE_ONE_AT_A_TIME;
  ASSERT_EQ(Print(1, 1, 3), 1);
  ASSERT_EQ(rec_.labels.size(), 6u);
  const int32_t designs[] = {0, 1, 2, 2, 1, 0};
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(rec_.labels[i].side, i < 3 ? 0 : 1) << i;
    EXPECT_EQ(rec_.labels[i].design, designs[i]) << i;
  }
}

// With the turn-paper flag, the pages printed so far come out before each
// back side that follows a front side (the printer is closed, the user is
// asked to turn the paper, and the next page opens the printer again);
// unscripted, the question is answered OK. Each case gives, per label
// drawn, how many times the printer had been closed by then.
std::vector<int32_t>* g_closedAtLabel = nullptr;
int32_t DrawNotingCloses(PRINTJOBSTR* job, HDC dc, int32_t block, int32_t position, int32_t design, int32_t side) {
  g_closedAtLabel->push_back(g_rec->closed);
  return Draw(job, dc, block, position, design, side);
}

TEST_F(SheetLoops, TurningThePaperLetsTheFrontsOutBeforeEachBack) {
  struct Case {
    const char* name;
    int32_t flags, quantity, labels, leave;
    std::vector<int32_t> sides, closedAtLabel;
    int32_t opened;
  };
  const Case cases[] = {
      {"all fronts, then all backs", PRN_SIDE_TURN_PROMPT | PRN_SIDE_ONE_AT_A_TIME, 2, 1, -1, {0, 0, 1, 1}, {0, 0, 1, 1}, 2},
      {"sides in turn: every back follows a front", PRN_SIDE_TURN_PROMPT, 2, 1, -1, {0, 1, 0, 1}, {0, 1, 1, 2}, 3},
      {"identical sheets, copies made by the printer", PRN_SIDE_TURN_PROMPT | PRN_SIDE_ONE_AT_A_TIME, 4, 2, 1,
       {0, 0, 1, 1}, {0, 0, 1, 1}, 2},
      {"no turn asked", PRN_SIDE_ONE_AT_A_TIME, 2, 1, -1, {0, 0, 1, 1}, {0, 0, 0, 0}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rec_ = Record{};
    rec_.leaveCopies = c.leave;
    job_ = PRINTJOBSTR{};
    job_.settings.endSide = 2;
    job_.settings.sideFlags = c.flags;
    std::vector<int32_t> closed;
    g_closedAtLabel = &closed;
    prnSetDesignDrawer(DrawNotingCloses);
    const int32_t ok = Print(c.quantity, c.labels, 1);
    g_closedAtLabel = nullptr;
    ASSERT_EQ(ok, 1);
    std::vector<int32_t> sides;
    for (const Label& l : rec_.labels) sides.push_back(l.side);
    EXPECT_EQ(sides, c.sides);
    EXPECT_EQ(closed, c.closedAtLabel);
    EXPECT_EQ(rec_.opened, c.opened);
  }
}

int32_t StopAfter(void* data, int32_t) {
  auto* left = static_cast<int32_t*>(data);
  return --*left <= 0 ? 1 : 0;
}

TEST_F(SheetLoops, ACancelMidwayAbortsThePrinter) {
  int32_t left = 15;
  viewSetPrintPumpHook(StopAfter, &left);
  EXPECT_EQ(Print(30, 10, 3), 0);
  EXPECT_EQ(rec_.labels.size(), 15u);
  EXPECT_EQ(rec_.aborted, 1);
  EXPECT_EQ(rec_.closed, 0);
}

// The paper feed's offset moves a sheet by all of it (edge feed), half of
// it (centre feed) or not at all: a calibration bin decides by its feed
// choice, else the placement code of the printer's bin; an unknown code
// leaves the sheet where it is.
TEST(FeedCorrection, PlacementDecidesHowMuchOfTheOffsetMovesTheSheet) {
  struct Case {
    int32_t mm, calibrationBin, calibrationFeed, printer, placement;
    int32_t feed, apply;
  } cases[] = {
      {254, 0, 0, 1, 2, 6000, 1},   {254, 0, 0, 1, 6, 6000, 1},  {254, 0, 0, 1, 3, 12000, 1},
      {254, 0, 0, 1, 7, 12000, 1},  {254, 0, 0, 1, 0, 0, 1},     {254, 0, 0, 1, 1, 0, 1},
      {254, 0, 0, 1, 4, 0, 1},      {254, 0, 0, 1, 5, 0, 1},     {254, 0, 0, 1, 8, 0, 0},
      {254, 0, 0, 1, -1, 0, 0},     {254, 3, 1, 1, 3, 6000, 1},  {254, 3, 2, 1, 2, 12000, 1},
      {254, 3, 0, 1, 3, 0, 1},      {254, 3, 3, 1, 3, 0, 1},     {254, 3, 6, 1, 0, 12000, 1},
      {254, 0, 0, 0, 3, 0, 1},      {1, 0, 0, 1, 3, 47, 1},      {1, 0, 0, 1, 2, 23, 1},
      {-10, 0, 0, 1, 3, -472, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mm << " mm, bin " << c.calibrationBin << " feed " << c.calibrationFeed
                                    << ", printer " << c.printer << " placement " << c.placement);
    int32_t apply = -1;
    EXPECT_EQ(prnFeedCorrection(c.mm, c.calibrationBin, c.calibrationFeed, c.printer, c.placement, &apply), c.feed);
    EXPECT_EQ(apply, c.apply);
  }
}

TEST(PageCopies, ByOutputKind) {
  PRINTJOBSTR job{};
  job.settings.outputKind = PRN_OUT_ENGINE;
  EXPECT_EQ(prnPageCopies(&job, 5), 5);
  EXPECT_EQ(job.settings.pageCopies, 5);
  job.settings.outputKind = PRN_OUT_PDF;
  EXPECT_EQ(prnPageCopies(&job, 5), 1);
  job.settings.outputKind = PRN_OUT_PRINTER;
  EXPECT_EQ(prnPageCopies(&job, 5), 0);  // nothing open
}

// A PDF writer that keeps the paths it is given.
struct PathRecorder : PRNPDFWRITER {
  struct Segment {
    double x0, y0, x1, y1;
  };
  std::vector<RECT> excluded;
  std::vector<Segment> segments;
  std::vector<int32_t> pointsPerStroke;
  double x = 0, y = 0;
  int32_t points = 0;
};

PathRecorder* Rec(PRNPDFWRITER* w) { return static_cast<PathRecorder*>(w); }

PathRecorder MakeRecorder() {
  PathRecorder r{};
  r.addPage = [](PRNPDFWRITER*, double, double) { return 1; };
  r.drawPng = [](PRNPDFWRITER*, const char*, double, double, double, double) { return 1; };
  r.moveTo = [](PRNPDFWRITER* w, double x, double y) {
    Rec(w)->x = x;
    Rec(w)->y = y;
    Rec(w)->points = 1;
  };
  r.lineTo = [](PRNPDFWRITER* w, double x, double y) {
    Rec(w)->segments.push_back({Rec(w)->x, Rec(w)->y, x, y});
    Rec(w)->x = x;
    Rec(w)->y = y;
    ++Rec(w)->points;
  };
  r.stroke = [](PRNPDFWRITER* w) { Rec(w)->pointsPerStroke.push_back(Rec(w)->points); };
  r.excludeClipRect = [](PRNPDFWRITER* w, double l, double t, double rr, double b) {
    Rec(w)->excluded.push_back(RECT{static_cast<int32_t>(l), static_cast<int32_t>(t), static_cast<int32_t>(rr),
                                    static_cast<int32_t>(b)});
  };
  r.saveState = nullptr;
  r.restoreState = nullptr;
  r.saveToFile = [](PRNPDFWRITER*, const GXCHAR*) { return 1; };
  r.destroy = [](PRNPDFWRITER*) {};
  return r;
}

// Label marks on a PDF page, for a stock of two labels side by side with
// margins.
class LabelMarks : public ::testing::Test {
 protected:
  void SetUp() override {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    const std::string folder = kvtest::NewTempDir();
    stockbuild::Description d;
    std::string error;
    ASSERT_TRUE(stockbuild::Parse("stock Marks\n  id 7400\n  page 12000 9000\npart Card\n  type Card\n"
                                  "  grid 2 1\n  origin 1000 2000\n  step 500 0\n  size 3000 2000\n  margin 100 50\n",
                                  &d, &error))
        << error;
    std::vector<uint8_t> bytes;
    stockbuild::Layout layout;
    ASSERT_TRUE(stockbuild::Write(d, &bytes, &error, &layout)) << error;
    ASSERT_TRUE(kvtest::WriteFile(folder + "/m.dbx", std::string(bytes.begin(), bytes.end())));
    stkResetStockFilesForTest();
    ASSERT_EQ(stkScanStockFolder(kvos::ToUtf16(folder + "/").c_str()), 1);
    int32_t map[PRN_MAX_BLOCKS];
    for (int32_t b = 0; b < PRN_MAX_BLOCKS; ++b) map[b] = b == 0 ? ~0 : 0;
    ASSERT_EQ(prnSetJobStock(&job_.settings, nullptr, 0, u"#7400,0", map), 1);
    job_.settings.copiesPerDesign[0] = 1;
    job_.settings.outputKind = PRN_OUT_PDF;
    job_.settings.pdf = &pdf_;
  }
  void TearDown() override {
    prnReleaseJobStock(&job_.settings);
    stkResetStockFilesForTest();
  }
  PathRecorder pdf_ = MakeRecorder();
  PRINTJOBSTR job_{};
};

TEST_F(LabelMarks, OutlinesAreClosedPathsAroundEachLabel) {
  prnDrawLabelMarks(&job_, 0);
  EXPECT_TRUE(pdf_.excluded.empty());
  ASSERT_EQ(pdf_.pointsPerStroke.size(), 2u);
  EXPECT_EQ(pdf_.pointsPerStroke[0], 5);
  ASSERT_EQ(pdf_.segments.size(), 8u);
  // The first label: 1000..4000 by 2000..4000, clockwise from top-left.
  const double expected[4][4] = {{1000, 2000, 4000, 2000}, {4000, 2000, 4000, 4000}, {4000, 4000, 1000, 4000},
                                 {1000, 4000, 1000, 2000}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(pdf_.segments[i].x0, expected[i][0]) << i;
    EXPECT_EQ(pdf_.segments[i].y0, expected[i][1]) << i;
    EXPECT_EQ(pdf_.segments[i].x1, expected[i][2]) << i;
    EXPECT_EQ(pdf_.segments[i].y1, expected[i][3]) << i;
  }
  EXPECT_EQ(pdf_.segments[4].x0, 4500);  // the second label, 500 to the right
}

TEST_F(LabelMarks, CropMarksAreInchLongSegmentsClippedOutOfEveryLabelAndMargin) {
  prnDrawLabelMarks(&job_, 1);
  // Each label with its margins is excluded before any mark is drawn.
  ASSERT_EQ(pdf_.excluded.size(), 2u);
  EXPECT_EQ(pdf_.excluded[0].left, 900);
  EXPECT_EQ(pdf_.excluded[0].top, 1950);
  EXPECT_EQ(pdf_.excluded[0].right, 4100);
  EXPECT_EQ(pdf_.excluded[0].bottom, 4050);
  EXPECT_EQ(pdf_.excluded[1].left, 4400);
  // Sixteen segments of one inch, each its own stroked path, each leaving a
  // corner of its label outwards along one of its edges.
  ASSERT_EQ(pdf_.segments.size(), 16u);
  ASSERT_EQ(pdf_.pointsPerStroke.size(), 16u);
  for (size_t i = 0; i < pdf_.segments.size(); ++i) {
    const auto& s = pdf_.segments[i];
    EXPECT_EQ(pdf_.pointsPerStroke[i], 2);
    EXPECT_EQ(std::abs(s.x1 - s.x0) + std::abs(s.y1 - s.y0), 1200) << i;
    EXPECT_TRUE(s.x0 == s.x1 || s.y0 == s.y1) << i;
    const RECT& label = i < 8 ? RECT{1000, 2000, 4000, 4000} : RECT{4500, 2000, 7500, 4000};
    // The far end lies outside the label, the near end on its corner.
    EXPECT_TRUE(s.x1 < label.left || s.x1 > label.right || s.y1 < label.top || s.y1 > label.bottom) << i;
    EXPECT_TRUE((s.x0 == label.left || s.x0 == label.right) && (s.y0 == label.top || s.y0 == label.bottom)) << i;
  }
}

// The second sheet of a PDF page lies lower on the page: its marks and
// the labels they exclude move with it.
TEST_F(LabelMarks, MarksOfALowerSheetOfAPdfPageMoveWithIt) {
  job_.pdfSheetOrigin = POINT{0, 9000};
  prnDrawLabelMarks(&job_, 1);
  ASSERT_EQ(pdf_.excluded.size(), 2u);
  EXPECT_EQ(pdf_.excluded[0].top, 1950 + 9000);
  EXPECT_EQ(pdf_.excluded[0].bottom, 4050 + 9000);
  ASSERT_FALSE(pdf_.segments.empty());
  EXPECT_EQ(pdf_.segments[0].y0, 2000 + 9000);
}

// A back side on the preview shows the sheet turned over: its labels, and
// so their marks, lie mirrored across the sheet's width (12000 here). A
// printed back and any front keep the marks where the labels lie.
TEST_F(LabelMarks, APreviewedBackSideMarksTheMirroredLabels) {
  struct Case {
    const char* name;
    int32_t previewDrawing, side;
    double firstLeft;  // left edge of the first label's outline
    int32_t excludedLeft;
  };
  const Case cases[] = {{"previewed back", 1, 1, 8000, 7900},
                        {"previewed front", 1, 0, 1000, 900},
                        {"printed page after a back was previewed", 0, 1, 1000, 900}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pdf_ = MakeRecorder();
    job_.previewDrawing = c.previewDrawing;
    job_.previewSide = c.side;
    prnDrawLabelMarks(&job_, 0);
    ASSERT_EQ(pdf_.segments.size(), 8u);
    EXPECT_EQ(pdf_.segments[0].x0, c.firstLeft);
    EXPECT_EQ(pdf_.segments[0].x1, c.firstLeft + 3000);
    prnDrawLabelMarks(&job_, 1);
    ASSERT_EQ(pdf_.excluded.size(), 2u);
    EXPECT_EQ(pdf_.excluded[0].left, c.excludedLeft);
  }
}

}  // namespace
