// The status strip's text: kept once, sent only when it changes, cleared
// by none, and loaded from the program's strings by id. The page field:
// the page shown against the pages of the document's main flow.
#include <gtest/gtest.h>

#include <string>

#include "doc/document.h"
#include "doc/services.h"
#include "gxwin/ctlstrip.h"
#include "gxwin/frameui.h"
#include "gxwin/gxres.h"
#include "gxwin/gxwin.h"
#include "windows/docservices.h"

extern const GXRESTABLE gxres_kvl;

namespace {

TEST(WinSetStatusText, SendsOnlyChangesAndClearsWithNone) {
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  winSetStatusText(static_cast<const char16_t*>(nullptr));
  const struct {
    const char16_t* text;  // null: none
    uint32_t id;           // used when not 0
    int32_t changed;
    const char16_t* kept;
  } steps[] = {
      {nullptr, 0, 0, u""},                                          // none kept: nothing to clear
      {u"", 0, 1, u""},                                              // an empty text is a text
      {u"", 0, 0, u""},
      {u"Moving", 0, 1, u"Moving"},
      {u"Moving", 0, 0, u"Moving"},                                  // the same text twice
      {nullptr, 0, 1, u""},                                          // cleared once
      {nullptr, 0, 0, u""},
      {nullptr, 2417, 1, u"Click or drag to select object(s)"},      // by string id
      {u"Click or drag to select object(s)", 0, 0, u"Click or drag to select object(s)"},
      {nullptr, 65000, 1, u""},                                      // a missing string: an empty text
  };
  for (const auto& s : steps) {
    const int32_t changed = s.id ? winSetStatusText(s.id) : winSetStatusText(s.text);
    EXPECT_EQ(changed, s.changed) << (s.text ? "text" : "none") << " " << s.id;
    EXPECT_EQ(std::u16string(winStatusText()), s.kept) << s.id;
  }
}

// A status strip made current after the text was sent (the frame's strip
// made again, or another window's) is given the kept text when the same
// text comes again; after that the same text is not sent twice.
TEST(WinSetStatusText, AStripMadeCurrentSinceIsGivenTheSameTextAgain) {
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  static const uint16_t kStatus[] = {0, 2, 1, 1, 300, 20, 21077, 1, 60, 20};
  static const GXRESENTRY kStrips[] = {{GXRES_WORDS, 702, sizeof kStatus / 2, kStatus}};
  static const GXRESTABLE kTable{"statustextstrips", 1, kStrips};
  static bool registered = false;
  if (!registered) {
    GXWNDCLASS cls{0, [](HWND w, uint32_t m, WPARAM wp, LPARAM lp) -> LRESULT { return DefWindowProc(w, m, wp, lp); },
                   0, nullptr, u"StatusTextFrame"};
    registered = gxRegisterClass(&cls) != 0;
  }
  const RECT frameRect{0, 0, 400, 300};
  HWND frame = gxCreateWindow(u"StatusTextFrame", u"", 0, &frameRect, HWND(), 0, nullptr, nullptr);
  ASSERT_TRUE(frame);
  const auto help = [](HWND strip) {
    GXCTLPART p{};
    gxGetCtlStripPart(strip, GX_STATUS_HELP_PART, &p);
    return std::u16string(p.text);
  };
  HWND first = gxCreateCtlStrip(gxRegisterResources(&kTable), frame, 702, 0);
  ASSERT_TRUE(first);
  mnShowStatusStrip(first);
  winSetStatusText(u"Moving");
  EXPECT_EQ(help(first), u"Moving");
  DestroyWindow(first);
  HWND second = gxCreateCtlStrip(gxRegisterResources(&kTable), frame, 702, 0);
  ASSERT_TRUE(second);
  mnShowStatusStrip(second);
  EXPECT_EQ(winSetStatusText(u"Moving"), 1);
  EXPECT_EQ(help(second), u"Moving");
  EXPECT_EQ(winSetStatusText(u"Moving"), 0);
  mnShowStatusStrip(HWND());
  winSetStatusText(static_cast<const char16_t*>(nullptr));
  DestroyWindow(frame);
}

TEST(WinSetPageStatus, ShowsThePageAgainstTheMainFlowsPages) {
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  static const uint16_t kStatus[] = {0, 2, 1, 1, 300, 20, 21077, 1, 60, 20};
  static const GXRESENTRY kStrips[] = {{GXRES_WORDS, 701, sizeof kStatus / 2, kStatus}};
  static const GXRESTABLE kTable{"pagestatusstrips", 1, kStrips};
  static bool registered = false;
  if (!registered) {
    GXWNDCLASS cls{0, [](HWND w, uint32_t m, WPARAM wp, LPARAM lp) -> LRESULT { return DefWindowProc(w, m, wp, lp); },
                   0, nullptr, u"PageStatusFrame"};
    registered = gxRegisterClass(&cls) != 0;
  }
  const RECT frameRect{0, 0, 400, 300};
  HWND frame = gxCreateWindow(u"PageStatusFrame", u"", 0, &frameRect, HWND(), 0, nullptr, nullptr);
  ASSERT_TRUE(frame);
  HWND status = gxCreateCtlStrip(gxRegisterResources(&kTable), frame, 701, 0);
  ASSERT_TRUE(status);
  mnShowStatusStrip(status);
  auto field = [&] {
    GXCTLPART p{};
    gxGetCtlStripPart(status, 21077, &p);
    return std::u16string(p.text);
  };
  DOCUMENTSTR document{};
  const struct {
    int32_t pages, page, value, update;
    const char16_t* shown;
  } steps[] = {
      {3, 1, 1, 1, u"Pg 1 of 3"},
      {3, 2, 7, 0, u"Pg 2 of 3"},
      {12, 12, 12, 1, u"Pg 12 of 12"},  // a page added to the main flow
  };
  for (const auto& s : steps) {
    document.pageCount = s.pages;
    winSetPageStatus(&document, s.page, s.value, s.update);
    EXPECT_EQ(field(), s.shown);
    int32_t page = 0, value = 0;
    win::LastPageStatus(&page, &value);
    EXPECT_EQ(page, s.page);
    EXPECT_EQ(value, s.value);
  }
  // Without a status strip only the kept page changes.
  mnShowStatusStrip(HWND());
  winSetPageStatus(&document, 4, 4, 1);
  EXPECT_EQ(field(), u"Pg 12 of 12");
  int32_t page = 0;
  win::LastPageStatus(&page, nullptr);
  EXPECT_EQ(page, 4);
  DestroyWindow(status);
  DestroyWindow(frame);
}

}  // namespace
