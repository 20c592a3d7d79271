// The paragraph controls of the strips and the horizontal ruler follow the
// selection: the selection's indents (mixed where paragraphs differ) with
// the caret paragraph's own, its tab stops (merged, stops some paragraphs
// lack marked), the alignment and vertical alignment; a value is sent
// again only when it changed, and a paragraph change queues the refresh.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gxwin/gxwin.h"
#include "doc/view.h"
#include "framedoc.h"
#include "stripfixture.h"
#include "text/fmtstrip.h"
#include "text/parasel.h"
#include "text/textedit.h"

namespace {

// A stand-in ruler that keeps what it was sent.
struct SentRuler {
  int32_t indents[4][2] = {};
  int32_t width = 0, textLeft = 0, margins[2] = {}, origin = 0;
  std::string tabs;
  int32_t sends = 0;
};
SentRuler g_ruler;

void Record(int32_t command, int32_t a, int32_t b) {
  ++g_ruler.sends;
  if (command >= 1 && command <= 3) {
    g_ruler.indents[command][0] = a;
    g_ruler.indents[command][1] = b;
  } else if (command == 4) {
    g_ruler.textLeft = a;
  } else if (command == 5) {
    g_ruler.width = a;
  } else if (command == 6) {
    g_ruler.origin = a;
  } else if (command == 15) {
    g_ruler.margins[0] = a;
    g_ruler.margins[1] = b;
  }
}
LRESULT RulerProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message == TXT_RULER_COMMAND) {
    const int32_t* v = reinterpret_cast<const int32_t*>(lParam);
    Record(static_cast<int32_t>(wParam), v[0], v[1]);
    return 1;
  }
  if (message == TXT_RULER_TABS) {
    ++g_ruler.sends;
    const TABLISTSTR* list = reinterpret_cast<const TABLISTSTR*>(lParam);
    g_ruler.tabs.clear();
    for (int32_t i = 0; list && i < list->count; ++i)
      g_ruler.tabs += (i ? " " : "") + std::to_string(list->stops[i].position) + ":" +
                      std::to_string(list->stops[i].kind);
    return 1;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

// A window that keeps what a ruler is sent, for the view's ruler.
struct RulerWindow {
  HWND window = nullptr;
  RulerWindow() {
    g_ruler = SentRuler{};
    static const bool registered = [] {
      GXWNDCLASS c{0, RulerProc, 1, nullptr, u"TestParaRuler"};
      return gxClassExists(u"TestParaRuler") || gxRegisterClass(&c);
    }();
    (void)registered;
    const RECT r{0, 0, 100, 20};
    window = gxCreateWindow(u"TestParaRuler", u"", 0, &r, nullptr, 0, nullptr, nullptr);
  }
  ~RulerWindow() { DestroyWindow(window); }
};

constexpr const char* kTwoParagraphs =
    "pages 4000 4000 0\n"
    "tabs a 600 L 300 R 900\n"
    "tabs b 600 C 310 L 1500\n"
    "para left=300 right=100 first=50 tabs=a : ab\n"
    "para left=600 right=100 align=c tabs=b : cd\n";

struct Session {
  StripFixture strips;
  RulerWindow ruler;
  EditSession s{kTwoParagraphs};
  Session() {
    s.v.active = 1;
    s.v.horizontalRuler = ruler.window;
    txtForceParaStripUpdate();
  }
  ~Session() { s.v.horizontalRuler = nullptr; }
};

TEST(ParaStrip, TheRulerAndButtonsShowTheSelectedParagraphs) {
  const struct {
    const char* what;
    const char* keys;
    int32_t left, leftOwn, first, right;
    const char* tabs;
    int32_t alignment;
  } cases[] = {
      {"the caret in the first paragraph", "", 300, 300, 50, 100, "300:0 900:1", 1},
      {"the caret in the second", "key down", 600, 600, 0, 100, "310:2 1500:0", 2},
      // 310 is within 12 of 300 but of another kind: marked; 900 and 1500
      // are each in one list only.
      {"both: mixed indents, the stops merged", "key shift+down\nkey shift+end", 0x8000, 600, 0x8000, 100, "300:4 900:5 1500:4",
       -1},
  };
  for (const auto& c : cases) {
    Session t;
    if (*c.keys) t.s.Run(c.keys);
    ASSERT_EQ(txtRefreshParaStrip(t.s.v.document, &t.s.v), 1) << c.what;
    EXPECT_EQ(g_ruler.indents[1][0], c.left) << c.what;
    EXPECT_EQ(g_ruler.indents[1][1], c.leftOwn) << c.what;
    EXPECT_EQ(g_ruler.indents[2][0], c.first) << c.what;
    EXPECT_EQ(g_ruler.indents[3][0], c.right) << c.what;
    EXPECT_EQ(g_ruler.tabs, c.tabs) << c.what;
    EXPECT_EQ(StripFixture::State(21036), c.alignment) << c.what;
    EXPECT_EQ(g_ruler.width, 4000) << c.what << ": the page has no margins";
  }
}

TEST(ParaStrip, OnlyChangedValuesAreSentAgainAndChangesQueueTheRefresh) {
  Session t;
  ASSERT_EQ(txtRefreshParaStrip(t.s.v.document, &t.s.v), 1);
  const int32_t sends = g_ruler.sends;
  const uint32_t stripSends = txtParaStripState()->sends;
  ASSERT_EQ(txtRefreshParaStrip(t.s.v.document, &t.s.v), 1);
  EXPECT_EQ(g_ruler.sends, sends) << "nothing changed: nothing sent";
  EXPECT_EQ(txtParaStripState()->sends, stripSends);
  EXPECT_FALSE(txtParaStripPending(&t.s.v));

  // A new left indent and alignment: the refresh is queued, and only the
  // left indent goes to the ruler.
  PARAFMTSTR change;
  txtInitParaFormatMask(&change);
  change.values[PV_LEFT] = 900;
  change.flags = 3;
  change.mixed = static_cast<uint8_t>(change.mixed & ~PFM_ALIGN);
  ASSERT_EQ(txtApplyParaChangeToSelection(&t.s.v, &change, nullptr), 1);
  EXPECT_TRUE(txtParaStripPending(&t.s.v));
  ASSERT_EQ(txtRefreshParaStrip(t.s.v.document, &t.s.v), 1);
  EXPECT_FALSE(txtParaStripPending(&t.s.v));
  EXPECT_EQ(g_ruler.indents[1][0], 900);
  EXPECT_EQ(g_ruler.sends, sends + 1);
  EXPECT_EQ(StripFixture::State(21036), 4) << "justified";

  // The caret moved into the second paragraph: queued, and its indent shown.
  t.s.Run("key down");
  EXPECT_TRUE(txtParaStripPending(&t.s.v));
  ASSERT_EQ(txtRefreshParaStrip(t.s.v.document, &t.s.v), 1);
  EXPECT_EQ(g_ruler.indents[1][0], 600);
  EXPECT_EQ(StripFixture::State(21036), 2) << "centred";

  // A forced refresh sends the buttons again; the ruler still only what changed.
  txtForceParaStripUpdate();
  ASSERT_EQ(txtRefreshParaStrip(t.s.v.document, &t.s.v), 1);
  EXPECT_GT(txtParaStripState()->sends, stripSends + 1);
}

TEST(ParaStrip, VerticalAlignmentOfTheStoreOrOfTheSelectedFrames) {
  const struct {
    const char* what;
    int32_t alignA, alignB;
    uint8_t fitA;
    bool objects;
    int32_t state, enabled;
  } cases[] = {
      {"text of a frame aligned at the bottom", 2, 0, 0, false, 3, 1},
      {"text of a frame that fits its height", 2, 0, 1, false, 0, 0},
      {"two frames alike", 1, 1, 0, true, 2, 1},
      {"two frames that differ", 1, 2, 0, true, 0, 1},
  };
  StripFixture strips;
  for (const auto& c : cases) {
    txtForceParaStripUpdate();
    FrameDoc doc;
    TEXTFRAMESTR* a = doc.Make(1000, 1000, 3000, 2000);
    TEXTFRAMESTR* b = doc.Make(4000, 1000, 5000, 2000);
    doc.Type(b, "b");
    doc.Type(a, "a");
    a->store->flags = (a->store->flags & ~TS_VALIGN) | (c.alignA << 11);
    b->store->flags = (b->store->flags & ~TS_VALIGN) | (c.alignB << 11);
    a->heightMode = static_cast<uint8_t>((a->heightMode & ~7) | c.fitA);
    if (c.objects) {
      doc.s.v.toolMode = 5;
      doc.s.v.selectionMode = 3;
      doc.s.v.currentPage = 0;
      a->state |= OS_SELECTED;
      b->state |= OS_SELECTED;
    }
    txtRefreshParaStrip(doc.d(), &doc.s.v);
    EXPECT_EQ(StripFixture::State(247), c.state) << c.what;
    EXPECT_EQ(StripFixture::Part(247).enabled, c.enabled) << c.what;
  }
}

}  // namespace
