// The Character dialog run from a script on the selected text: the edited
// fields reach the selection as one undo step, fields the selection has
// mixed stay as they were unless the user sets them, the dialog's own
// reactions (small capitals, positions) fill their percentages, and a bad
// size is refused with its message.
#include <gtest/gtest.h>

#include <string>

#include "dialogs/chardlg.h"
#include "doc/document.h"
#include "doc/fmttables.h"
#include "gxwin/dlgdraw.h"
#include "gxwin/gdi.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"
#include "text/charfmt.h"
#include "text/charsel.h"
#include "text/tests/edittest.h"

extern const GXRESTABLE gxres_kvl;

namespace {

const char* const kText = "pages 3000 4000 0\npara : abcd efgh\n";

struct Session : EditSession {
  Session() : EditSession(kText) { gxSetAppRes(gxRegisterResources(&gxres_kvl)); }
  CHARFMTSTR Selected(const std::string& selection) {
    Run("key home\n" + selection);
    FMTSUMMARYSTR s;
    txtGetSelectionCharFormat(v.document, &v, &s);
    return s.chars;
  }
  int32_t Dialog(const std::string& script) {
    gxScriptClear();
    std::string line;
    for (size_t at = 0; at <= script.size();) {
      const size_t end = std::min(script.find('\n', at), script.size());
      line = script.substr(at, end - at);
      if (!line.empty()) EXPECT_TRUE(gxScriptAdd(line.c_str())) << line;
      at = end + 1;
    }
    const int32_t r = dlgCharacterCommand(v.editStore, &v);
    EXPECT_EQ(gxScriptPending(), 0u) << script;
    return r;
  }
};

int32_t Weight(const CHARFMTSTR& c) { return (c.mixed & CFM_WEIGHT) ? -1 : c.attributes & CF_WEIGHT; }

TEST(CharacterDialog, TheConfirmedFieldsReachTheSelection) {
  const struct {
    const char* what;
    const char* script;
    int16_t size;
    int32_t weight;
    uint8_t smallCaps, superSize;
    int8_t offset;
  } cases[] = {
      {"bold", "dialog 2022: set 4 1; ok", 100, 7, 0, 0, 0},
      {"14 points", "dialog 2022: set 2 14; ok", 233, 4, 0, 0, 0},
      {"raised: 30 percent up at 80 percent", "dialog 2022: set 14 2; ok", 100, 4, 0, 80, 30},
      {"lowered: 25 percent down", "dialog 2022: set 14 3; ok", 100, 4, 0, 80, -25},
      {"small capitals at 75 percent", "dialog 2022: set 10 1; ok", 100, 4, 75, 0, 0},
      {"cancelled", "dialog 2022: set 4 1; set 2 20; cancel", 100, 4, 0, 0, 0},
      {"a size of 0 is refused", "dialog 2022: set 2 0; ok\nbox 2089 -> 1", 100, 4, 0, 0, 0},
      {"a size of 1000 is refused", "dialog 2022: set 2 1000; ok\nbox 2089 -> 1", 100, 4, 0, 0, 0},
  };
  for (const auto& c : cases) {
    Session s;
    s.Run("key shift+end");
    EXPECT_EQ(s.Dialog(c.script), 1) << c.what;
    const CHARFMTSTR f = s.Selected("key shift+end");
    EXPECT_EQ(f.size, c.size) << c.what;
    EXPECT_EQ(Weight(f), c.weight) << c.what;
    EXPECT_EQ(f.smallCaps, c.smallCaps) << c.what;
    EXPECT_EQ(f.superSize, c.superSize) << c.what;
    EXPECT_EQ(f.offset, c.offset) << c.what;
    std::string why;
    EXPECT_TRUE(txtCheckEditInvariants(&s.v, &why)) << c.what << ": " << why;
  }
}

// Bold in the first word only: the bold check shows indeterminate, and a
// size set in the dialog leaves each word's weight as it was; setting the
// check makes all of it bold. Undo gives the text back as it was.
TEST(CharacterDialog, MixedFieldsStayUnlessSet) {
  Session s;
  s.Run("key shift+right 4\ncommand 510\nkey home\nkey shift+end");
  EXPECT_EQ(Weight(s.Selected("key shift+end")), -1);
  s.Run("key home\nkey shift+end");
  EXPECT_EQ(s.Dialog("dialog 2022: set 2 12; ok"), 1);
  EXPECT_EQ(Weight(s.Selected("key shift+right 4")), 7);
  EXPECT_EQ(Weight(s.Selected("key right 5\nkey shift+end")), 4);
  EXPECT_EQ(s.Selected("key shift+end").size, 200);
  s.Run("key home\nkey shift+end");
  EXPECT_EQ(s.Dialog("dialog 2022: set 4 1; ok"), 1);
  EXPECT_EQ(Weight(s.Selected("key shift+end")), 7);
  s.Run("undo\nlayout");
  EXPECT_EQ(Weight(s.Selected("key shift+right 4")), 7);
  EXPECT_EQ(Weight(s.Selected("key right 5\nkey shift+end")), 4);
  std::string why;
  EXPECT_TRUE(txtCheckEditInvariants(&s.v, &why)) << why;
}

// A face that is not in the document is added to its fonts and given to
// the selection.
TEST(CharacterDialog, ANewFaceJoinsTheDocumentsFonts) {
  Session s;
  int32_t before = 0;
  txtFonts(s.v.document, &before);
  s.Run("key shift+end");
  EXPECT_EQ(s.Dialog("dialog 2022: text 1 Nowhere Sans; ok"), 1);
  int32_t after = 0;
  DOCFONTSTR* fonts = txtFonts(s.v.document, &after);
  ASSERT_EQ(after, before + 1);
  const CHARFMTSTR f = s.Selected("key shift+end");
  ASSERT_EQ(f.font, after - 1);
  EXPECT_EQ(std::u16string(fonts[f.font].face), u"Nowhere Sans");
}

// What the sample showed last: the rows holding a dark pixel (a written
// sample has many, the baseline alone one), the first of them, and the
// dark pixels.
struct SampleLook {
  int32_t rows = 0, top = -1, dark = 0, drawn = 0;
};
void ReadSample(uint32_t dialog, int32_t item, HDC dc, void* user) {
  if (dialog != DLG_CHARACTER || item != CDI_SAMPLE) return;
  auto* look = static_cast<SampleLook*>(user);
  *look = SampleLook{};
  look->drawn = 1;
  int32_t w = 0, h = 0, stride = 0;
  const uint8_t* px = gxGetDCImage(dc, &w, &h, &stride);
  if (!px) return;
  for (int32_t y = 2; y < h - 2; ++y) {
    int32_t inRow = 0;
    for (int32_t x = 2; x < w - 2; ++x) {
      const uint8_t* p = px + y * stride + x * 4;
      if (p[0] < 64 && p[1] < 64 && p[2] < 64) ++inRow;
    }
    look->dark += inRow;
    if (inRow) {
      ++look->rows;
      if (look->top < 0) look->top = y;
    }
  }
}

TEST(CharacterDialog, TheSampleShowsTheSettings) {
  const auto look = [](const std::string& selection, const std::string& script) {
    Session s;
    s.Selected(selection);
    SampleLook seen;
    gxTestSetDrawnItemHook(ReadSample, &seen);
    s.Dialog(script);
    gxTestSetDrawnItemHook(nullptr, nullptr);
    return seen;
  };
  const SampleLook plain = look("key shift+end", "dialog 2022: set 2 24; cancel");
  ASSERT_EQ(plain.drawn, 1);
  EXPECT_GT(plain.rows, 10) << "24-point text";
  const SampleLook underlined = look("key shift+end", "dialog 2022: set 2 24; set 5 2; cancel");
  EXPECT_GT(underlined.dark, plain.dark + 20) << "a line under the text";
  const SampleLook raised = look("key shift+end", "dialog 2022: set 2 24; set 14 2; cancel");
  EXPECT_LT(raised.top, plain.top) << "raised text stands higher";
  // Sizes that differ: the baseline alone.
  Session mixed;
  mixed.Run("key home\nkey shift+right");
  gxScriptClear();
  ASSERT_TRUE(gxScriptAdd("dialog 2022: set 2 30; ok"));
  dlgCharacterCommand(mixed.v.editStore, &mixed.v);
  const SampleLook none = [&] {
    mixed.Selected("key shift+end");
    SampleLook seen;
    gxTestSetDrawnItemHook(ReadSample, &seen);
    mixed.Dialog("dialog 2022: cancel");
    gxTestSetDrawnItemHook(nullptr, nullptr);
    return seen;
  }();
  EXPECT_EQ(none.rows, 1) << "no text while the size is mixed";
}

}  // namespace
