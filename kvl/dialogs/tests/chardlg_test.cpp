// The Character dialog run from a script on the selected text: the edited
// fields reach the selection as one undo step, fields the selection has
// mixed stay as they were unless the user sets them, the dialog's own
// reactions (small capitals, positions) fill their percentages, and a bad
// size is refused with its message.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/chardlg.h"
#include "dialogs/dlgitems.h"
#include "../../../platform/gxwin/driver.h"
#include "doc/document.h"
#include "doc/fmtservices.h"
#include "doc/fmttables.h"
#include "doc/textstore.h"
#include "doc/services.h"
#include "gxwin/controlpaint.h"
#include "gxwin/dlgdraw.h"
#include "gxwin/gdi.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"
#include "text/charfmt.h"
#include "text/charsel.h"
#include "text/charstyles.h"
#include "text/tests/edittest.h"

extern const GXRESTABLE gxres_kvl;

namespace {

const char* const kText = "pages 3000 4000 0\npara : abcd efgh\n";

struct Session : EditSession {
  explicit Session(const char* fixture = kText) : EditSession(fixture) {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
  }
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
      if (!line.empty()) { EXPECT_TRUE(gxScriptAdd(line.c_str())) << line; }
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

// All capitals and small capitals exclude each other: whichever the user
// turns on last wins, on a selection that starts with either or neither.
TEST(CharacterDialog, AllCapitalsAndSmallCapitalsExcludeEachOther) {
  const struct {
    const char* what;
    const char* start;  // edit commands giving the selection its capitals first
    const char* script;
    bool caps;
    uint8_t smallCaps;
  } cases[] = {
      {"small capitals, then all capitals", "", "dialog 2022: set 10 1; set 7 1; ok", true, 0},
      {"all capitals, then small capitals", "", "dialog 2022: set 7 1; set 10 1; ok", false, 75},
      {"all capitals on a small-capitals selection", "dialog 2022: set 10 1; ok", "dialog 2022: set 7 1; ok", true,
       0},
      {"small capitals on an all-capitals selection", "dialog 2022: set 7 1; ok", "dialog 2022: set 10 1; ok", false,
       75},
  };
  for (const auto& c : cases) {
    Session s;
    s.Run("key shift+end");
    if (*c.start) {
      ASSERT_EQ(s.Dialog(c.start), 1) << c.what;
      s.Run("key home\nkey shift+end");
    }
    EXPECT_EQ(s.Dialog(c.script), 1) << c.what;
    const CHARFMTSTR f = s.Selected("key shift+end");
    EXPECT_EQ((f.attributes & CF_CAPS) != 0, c.caps) << c.what;
    EXPECT_EQ(f.mixed & CFM_CAPS, 0) << c.what;
    EXPECT_EQ(f.smallCaps, c.smallCaps) << c.what;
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

namespace {

// The document's character styles that are not deleted, as
// "name:weight" (the weight of the style's format) with "/base" when based
// on another style than the default.
std::string Styles(DOCUMENTSTR* d) {
  std::string out;
  for (int32_t i = 0; i < d->charStyles.count; ++i) {
    const CHARSTYLESTR& st = d->charStyles.entries[i];
    if (st.flags & STYLE_DELETED) continue;
    if (!out.empty()) out += ' ';
    for (int32_t k = 0; k < 24 && st.name[k]; ++k) out += static_cast<char>(st.name[k]);
    out += ':' + std::to_string(d->charFormats.entries[st.charFormat].attributes & CF_WEIGHT);
    if (st.baseStyle != 0 && st.baseStyle != i) out += "/" + std::to_string(st.baseStyle);
  }
  return out;
}

// The default style every document begins with, on the text's format.
void AddDefaultStyle(DOCUMENTSTR* d) {
  CHARSTYLESTR st{};
  std::u16string name = u"Default";
  std::copy(name.begin(), name.end(), st.name);
  st.baseStyle = -1;
  CHARFMTSTR f = d->charFormats.entries[0];
  f.style = 0;
  ASSERT_EQ(dlgStoreCharStyle(d, &st, &f), 0);
}

// Style mode, run from a script on the first word: what styles the
// document has afterwards and what the dialog answered.
TEST(CharacterDialog, StyleModeDefinesChangesRenamesAndDeletesStyles) {
  const struct {
    const char* what;
    const char* script;
    const char* styles;
    int32_t result;
  } cases[] = {
      {"Define Styles, then Add a bold style", "dialog 2022: press 45; text 0 Strong; set 4 1; press 43; cancel",
       "Default:4 Strong:7", 2},
      {"Add outside style mode does nothing", "dialog 2022: text 0 Strong; set 4 1; press 43; cancel", "Default:4", 0},
      {"a bad size is refused by Add",
       "dialog 2022: press 45; text 0 Strong; set 2 0; press 43; cancel\nbox 2089 -> 1", "Default:4", 0},
      {"changed after it was added",
       "dialog 2022: press 45; text 0 Strong; set 4 1; press 43; set 4 0; press 43; cancel", "Default:4 Strong:4", 2},
      {"based on another style",
       "dialog 2022: press 45; text 0 Strong; set 4 1; press 43; text 0 Loud; text 18 Strong; press 43; cancel",
       "Default:4 Strong:7 Loud:7/1", 2},
      {"renamed", "dialog 2022: press 45; text 0 Strong; set 4 1; press 43; press 46; cancel\n"
                  "dialog 2052: text 0 Heavy; ok",
       "Default:4 Heavy:7", 2},
      {"renamed to a name in use keeps its name",
       "dialog 2022: press 45; text 0 Strong; press 43; text 0 Loud; press 43; press 46; cancel\n"
       "dialog 2052: text 0 Strong; ok",
       "Default:4 Strong:4 Loud:4", 2},
      {"deleted after the question", "dialog 2022: press 45; text 0 Strong; set 4 1; press 43; press 44; cancel\n"
                                     "box 0 -> 1",
       "Default:4", 2},
      {"the question answered Cancel", "dialog 2022: press 45; text 0 Strong; set 4 1; press 43; press 44; cancel\n"
                                       "box 0 -> 2",
       "Default:4 Strong:7", 2},
      {"the default style is never deleted", "dialog 2022: press 45; text 0 Default; press 44; cancel", "Default:4",
       0},
      {"switching styles offers to save the new one",
       "dialog 2022: press 45; text 0 Fresh; set 4 1; text 0 Default; cancel\nbox 2098 -> 6", "Default:4 Fresh:7", 2},
      {"not saved when answered No",
       "dialog 2022: press 45; text 0 Fresh; set 4 1; text 0 Default; cancel\nbox 2098 -> 7", "Default:4", 0},
      {"choosing a style loads its format",
       "dialog 2022: press 45; text 0 Strong; set 4 1; press 43; text 0 Default; text 0 Strong; text 0 Other;"
       " press 43; cancel",
       "Default:4 Strong:7 Other:7", 2},
      {"OK offers the edited style too",
       "dialog 2022: press 45; text 0 Strong; set 4 1; ok\nbox 2098 -> 6", "Default:4 Strong:7", 3},
  };
  for (const auto& c : cases) {
    Session s;
    AddDefaultStyle(s.v.document);
    s.Run("key shift+right 4");
    FMTSUMMARYSTR summary;
    txtGetSelectionCharFormat(s.v.document, &s.v, &summary);
    const std::string before = Styles(s.v.document);
    gxScriptClear();
    std::string script = c.script;
    for (size_t at = 0; at <= script.size();) {
      const size_t end = std::min(script.find('\n', at), script.size());
      const std::string line = script.substr(at, end - at);
      if (!line.empty()) { EXPECT_TRUE(gxScriptAdd(line.c_str())) << line; }
      at = end + 1;
    }
    EXPECT_EQ(dlgCharacter(nullptr, s.v.document, &s.v, &summary.chars, 0), c.result) << c.what;
    EXPECT_EQ(gxScriptPending(), 0u) << c.what;
    EXPECT_EQ(gxScriptUnscripted(), 0) << c.what;
    EXPECT_EQ(Styles(s.v.document), c.styles) << c.what;
    docSealUndo();
    std::string why;
    EXPECT_TRUE(txtCheckEditInvariants(&s.v, &why)) << c.what << ": " << why;
  }
}

// A style defined in the dialog and then chosen for the selection: the
// word takes the style and its bold; the rest keeps the default style.
// Deleting the style moves the word back to the default style.
TEST(CharacterDialog, AChosenStyleReachesTheSelection) {
  Session s;
  AddDefaultStyle(s.v.document);
  s.Run("key shift+right 4");
  EXPECT_EQ(s.Dialog("dialog 2022: press 45; text 0 Strong; set 4 1; press 43; cancel"), 1);
  s.Run("key home\nkey shift+right 4");
  EXPECT_EQ(s.Dialog("dialog 2022: text 0 Strong; ok"), 1);
  const int32_t strong = dlgFindCharStyle(s.v.document, u"Strong");
  ASSERT_GT(strong, 0);
  CHARFMTSTR word = s.Selected("key shift+right 4");
  EXPECT_EQ(word.style, strong);
  EXPECT_EQ(Weight(word), 7);
  CHARFMTSTR rest = s.Selected("key right 5\nkey shift+end");
  EXPECT_EQ(rest.style, 0);
  EXPECT_EQ(Weight(rest), 4);
  s.Run("key home\nkey shift+right 4");
  EXPECT_EQ(s.Dialog("dialog 2022: press 45; text 0 Strong; press 44; cancel\nbox 0 -> 1"), 1);
  EXPECT_EQ(s.Selected("key shift+right 4").style, 0);
  std::string why;
  EXPECT_TRUE(txtCheckEditInvariants(&s.v, &why)) << why;
}

}  // namespace

namespace {

std::string Narrow(const char16_t* t) {
  std::string out;
  for (; t && *t; ++t) out += static_cast<char>(*t);
  return out;
}

std::string SizeList(const DLGFACESTR* f) {
  std::string out;
  for (int32_t i = 0; i < f->sizeCount; ++i) out += (i ? "," : "") + std::to_string(f->sizes[i]);
  return out;
}

constexpr const char* kStandard = "6,8,9,10,11,12,13,14,15,16,18,24,36,48,72";

// What the dialog shows besides its items: the note on the kind of face
// and the size list follow the face typed (an installed outline face, one
// that is not installed, none); style mode changes the title; the first
// style change turns Cancel into "&Done". A size picked from the list is
// the size confirmed.
TEST(CharacterDialog, TheFaceNoteSizeListTitleAndDoneLabelFollowTheDialog) {
  kvgdiTestListTestFont(1);
  const struct {
    const char* what;
    const char* script;
    const char* note;
    const char* sizes;
    const char* title;
    const char* cancel;
    int16_t size;  // of the selection afterwards
  } cases[] = {
      {"an installed outline face", "dialog 2022: cancel",
       "This is a TrueType font.  The same font will be used on both your printer and your screen.", kStandard, "",
       "", 100},
      {"a face that is not installed", "dialog 2022: text 1 Nowhere Sans; cancel", "", "", "", "", 100},
      {"no face: the standard sizes", "dialog 2022: text 1 ; cancel", "", kStandard, "", "", 100},
      {"a size picked from the list", "dialog 2022: pick 2 7; ok",
       "This is a TrueType font.  The same font will be used on both your printer and your screen.", kStandard, "",
       "", 233},
      {"style mode", "dialog 2022: press 45; cancel",
       "This is a TrueType font.  The same font will be used on both your printer and your screen.", kStandard,
       "Define Character Style", "", 100},
      {"a style added", "dialog 2022: press 45; text 0 Strong; press 43; cancel",
       "This is a TrueType font.  The same font will be used on both your printer and your screen.", kStandard,
       "Define Character Style", "&Done", 100},
  };
  for (const auto& c : cases) {
    Session s;
    AddDefaultStyle(s.v.document);
    s.Run("key shift+end");
    s.Dialog(c.script);
    const DLGFACESTR* f = dlgCharacterFace();
    EXPECT_EQ(Narrow(f->note), c.note) << c.what;
    EXPECT_EQ(SizeList(f), c.sizes) << c.what;
    EXPECT_EQ(Narrow(f->title), c.title) << c.what;
    EXPECT_EQ(Narrow(f->cancel), c.cancel) << c.what;
    EXPECT_EQ(s.Selected("key shift+end").size, c.size) << c.what;
  }
  kvgdiTestListTestFont(0);
}

// Options 0x10 and 0x20 switch the underline and the position items off:
// what a script still sets there does not reach the text.
TEST(CharacterDialog, ItemsSwitchedOffLeaveTheirFields) {
  const struct {
    const char* what;
    int32_t options;
    uint16_t underline;
    int8_t offset;
  } cases[] = {
      {"all items on", 0, 0x10, 30},
      {"no underline items", DLG_CHAR_NO_UNDERLINE, 0, 30},
      {"no position items", DLG_CHAR_NO_POSITION, 0x10, 0},
      {"neither", DLG_CHAR_NO_UNDERLINE | DLG_CHAR_NO_POSITION, 0, 0},
  };
  for (const auto& c : cases) {
    Session s;
    s.Run("key shift+end");
    FMTSUMMARYSTR summary;
    txtGetSelectionCharFormat(s.v.document, &s.v, &summary);
    gxScriptClear();
    ASSERT_TRUE(gxScriptAdd("dialog 2022: set 5 2; set 9 1; set 14 2; set 4 1; ok"));
    ASSERT_EQ(dlgCharacter(nullptr, s.v.document, &s.v, &summary.chars, c.options), 1) << c.what;
    txtApplyCharChangeToSelection(s.v.editStore, &s.v, &summary.chars, CHRESET_NONE);
    docSealUndo();
    const CHARFMTSTR f = s.Selected("key shift+end");
    EXPECT_EQ(f.attributes & CF_UNDERLINE, c.underline) << c.what;
    EXPECT_EQ((f.attributes & CF_DOUBLE) != 0, c.underline != 0) << c.what;
    EXPECT_EQ(f.offset, c.offset) << c.what;
    EXPECT_EQ(Weight(f), 7) << c.what << ": the items left on still work";
  }
}

// The chooser: a named style is returned; Define leads into style mode
// (its title says so); a name that is no style gives 0.
TEST(CharacterDialog, TheStyleChooserPicksAndDefinesStyles) {
  const struct {
    const char* what;
    const char* script;
    int32_t result, style;
    const char* styles;
  } cases[] = {
      {"a style chosen", "dialog 2050: text 0 Default; ok", 1, 0, "Default:4"},
      {"a style with its bracketed key", "dialog 2050: text 0 Default [Ctrl+D]; ok", 1, 0, "Default:4"},
      {"a name that is no style", "dialog 2050: text 0 Nothing; ok", 0, 0x8000, "Default:4"},
      {"cancelled", "dialog 2050: text 0 Default; cancel", 0, 0x8000, "Default:4"},
      {"defined through Define", "dialog 2050: press 45; ok\ndialog 2022: text 0 Loud; set 4 1; press 43; cancel", 2,
       0x8000, "Default:4 Loud:7"},
      {"a style defined and then typed", "dialog 2050: press 45; text 0 Loud; ok\n"
                                         "dialog 2022: text 0 Loud; set 4 1; press 43; cancel",
       3, 1, "Default:4 Loud:7"},
  };
  for (const auto& c : cases) {
    Session s;
    AddDefaultStyle(s.v.document);
    gxScriptClear();
    for (const std::string& line : {std::string(c.script)}) {
      for (size_t at = 0; at <= line.size();) {
        const size_t end = std::min(line.find('\n', at), line.size());
        if (end > at) { EXPECT_TRUE(gxScriptAdd(line.substr(at, end - at).c_str())); }
        at = end + 1;
      }
    }
    int32_t style = 0x8000;
    EXPECT_EQ(dlgCharStyles(nullptr, s.v.document, &s.v, &style), c.result) << c.what;
    docSealUndo();
    EXPECT_EQ(gxScriptPending(), 0u) << c.what;
    EXPECT_EQ(style, c.style) << c.what;
    EXPECT_EQ(Styles(s.v.document), c.styles) << c.what;
    if (c.result & 2) {
      EXPECT_EQ(Narrow(dlgCharacterFace()->title), "Define Character Style") << c.what;
    }
  }
}

// Values a script gives that no control would: each field stays within
// what the format can hold, sizes outside 1 to 999 are refused with the
// message, and the text stays consistent.
TEST(CharacterDialog, OutOfRangeValuesAreHeldToTheFormat) {
  const struct {
    const char* what;
    const char* script;
    int16_t size;
    uint8_t spacing, pitch;
    uint16_t underline;
    int8_t offset;
  } cases[] = {
      {"size 0 refused", "dialog 2022: set 2 0; ok\nbox 2089 -> 1", 100, 50, 50, 0, 0},
      {"negative size refused", "dialog 2022: set 2 -12; ok\nbox 2089 -> 1", 100, 50, 50, 0, 0},
      {"size past the limit refused", "dialog 2022: set 2 100000; ok\nbox 2089 -> 1", 100, 50, 50, 0, 0},
      {"largest size", "dialog 2022: set 2 999; ok", 16650, 50, 50, 0, 0},
      {"spacing and width below and above", "dialog 2022: set 12 -400; set 13 99999; ok", 100, 0, 254, 0, 0},
      {"underline choice past its end", "dialog 2022: set 5 77; ok", 100, 50, 50, 0x30, 0},
      {"position past its end is normal", "dialog 2022: set 14 9; ok", 100, 50, 50, 0, 0},
      {"offset past 100", "dialog 2022: set 14 2; set 15 5000; ok", 100, 50, 50, 0, 100},
  };
  for (const auto& c : cases) {
    Session s;
    s.Run("key shift+end");
    EXPECT_EQ(s.Dialog(c.script), 1) << c.what;
    EXPECT_EQ(gxScriptUnscripted(), 0) << c.what;
    const CHARFMTSTR f = s.Selected("key shift+end");
    EXPECT_EQ(f.size, c.size) << c.what;
    EXPECT_EQ(f.spacing, c.spacing) << c.what;
    EXPECT_EQ(f.pitch, c.pitch) << c.what;
    EXPECT_EQ(f.attributes & CF_UNDERLINE, c.underline) << c.what;
    EXPECT_EQ(f.offset, c.offset) << c.what;
    std::string why;
    EXPECT_TRUE(txtCheckEditInvariants(&s.v, &why)) << c.what << ": " << why;
  }
}

// Styles based on each other through the dialog: the change propagates
// once around the cycle, and deleting one of them ends at the default.
TEST(CharacterDialog, StylesBasedOnEachOtherStayConsistent) {
  Session s;
  AddDefaultStyle(s.v.document);
  s.Run("key shift+right 4");
  EXPECT_EQ(s.Dialog("dialog 2022: press 45; text 0 A; set 4 1; press 43; text 0 B; text 18 A; press 43;"
                     " text 0 A; text 18 B; set 6 1; press 43; cancel"),
            1);
  DOCUMENTSTR* d = s.v.document;
  const int32_t a = dlgFindCharStyle(d, u"A"), b = dlgFindCharStyle(d, u"B");
  ASSERT_GT(a, 0);
  ASSERT_GT(b, 0);
  EXPECT_EQ(d->charStyles.entries[a].baseStyle, b);
  EXPECT_EQ(d->charStyles.entries[b].baseStyle, a);
  EXPECT_TRUE(d->charFormats.entries[d->charStyles.entries[a].charFormat].attributes & CF_ITALIC);
  EXPECT_EQ(s.Dialog("dialog 2022: press 45; text 0 A; press 44; text 0 B; press 44; cancel\nbox 0 -> 1\nbox 0 -> 1"),
            1);
  EXPECT_EQ(Styles(d), "Default:4");
  EXPECT_EQ(d->charStyles.entries[a].baseStyle, 0);
  EXPECT_EQ(d->charStyles.entries[b].baseStyle, 0);
  std::string why;
  EXPECT_TRUE(txtCheckEditInvariants(&s.v, &why)) << why;
}

}  // namespace

namespace {

// A size the box shows in whole points comes back in the units the text
// had unless the box was set: 298 units show as 18 points, and a change
// of weight leaves them 298; setting 18 or 17 points gives 300 or 283.
TEST(CharacterDialog, ASizeLeftAsShownKeepsItsUnits) {
  const struct {
    const char* what;
    const char* script;
    int16_t size;
    int32_t weight;
  } cases[] = {
      {"bold only", "dialog 2022: set 4 1; ok", 298, 7},
      {"the size box set to what it shows", "dialog 2022: set 2 18; set 2 18; ok", 298, 4},
      {"the size box set to 17 points", "dialog 2022: set 2 17; ok", 283, 4},
      {"the size box set away and back", "dialog 2022: set 2 17; set 2 18; ok", 298, 4},
  };
  for (const auto& c : cases) {
    Session s;
    s.v.document->charFormats.entries[0].size = 298;
    s.Run("layout\nkey shift+end");
    EXPECT_EQ(s.Dialog(c.script), 1) << c.what;
    const CHARFMTSTR f = s.Selected("key shift+end");
    EXPECT_EQ(f.size, c.size) << c.what;
    EXPECT_EQ(Weight(f), c.weight) << c.what;
  }
}

// The page the dialog showed last is the page it opens on while the
// program runs; the style page only in style mode (Define Styles pressed
// or option 4).
TEST(CharacterDialog, ThePageShownIsRememberedAndTheStylePageOnlyInStyleMode) {
  const struct {
    const char* what;
    const char* step;
    int32_t options;
    int32_t nextOptions;  // how the dialog opens next
    int32_t opened;       // the page it shows then
  } steps[] = {
      {"the second page, cancelled", "dialog 2022: set 24 2; cancel", 0, 0, 2},
      {"kept", "dialog 2022: ok", 0, DLG_CHAR_NO_DEFINE, 2},
      {"the style page after Define Styles", "dialog 2022: press 45; set 24 3; cancel", 0, DLG_CHAR_STYLE_MODE, 3},
      {"not shown outside style mode", "dialog 2022: cancel", DLG_CHAR_STYLE_MODE, 0, 1},
      {"the first page again", "dialog 2022: set 24 1; cancel", 0, DLG_CHAR_STYLE_MODE, 1},
  };
  Session s;
  AddDefaultStyle(s.v.document);
  s.Run("key shift+end");
  const auto run = [&](const char* script, int32_t options) {
    FMTSUMMARYSTR summary;
    txtGetSelectionCharFormat(s.v.document, &s.v, &summary);
    gxScriptClear();
    EXPECT_TRUE(gxScriptAdd(script)) << script;
    dlgCharacter(nullptr, s.v.document, &s.v, &summary.chars, options);
    docSealUndo();
    EXPECT_EQ(gxScriptPending(), 0u) << script;
  };
  for (const auto& c : steps) {
    run(c.step, c.options);
    run("dialog 2022: cancel", c.nextOptions);
    EXPECT_EQ(dlgCharacterFace()->page, c.opened) << c.what;
  }
}

}  // namespace

namespace {

// The style boxes list the styles that are neither hidden nor deleted,
// made again after every style change; the font box the installed fonts.
TEST(CharacterDialog, TheStyleBoxesListTheStylesNeitherHiddenNorDeleted) {
  const struct {
    const char* what;
    const char* script;
    int32_t listed;
  } cases[] = {
      {"as it opens", "dialog 2022: cancel", 2},
      {"a style added joins the list", "dialog 2022: press 45; text 0 Loud; press 43; cancel", 3},
      {"a style deleted leaves it", "dialog 2022: press 45; text 0 Strong; press 44; cancel\nbox 0 -> 1", 1},
  };
  for (const auto& c : cases) {
    Session s;
    DOCUMENTSTR* d = s.v.document;
    AddDefaultStyle(d);
    for (const char16_t* name : {u"Strong", u"Quiet", u"Gone"}) {
      CHARSTYLESTR st{};
      std::copy(name, name + std::char_traits<char16_t>::length(name), st.name);
      st.baseStyle = -1;
      CHARFMTSTR f = d->charFormats.entries[0];
      ASSERT_GT(dlgStoreCharStyle(d, &st, &f), 0);
    }
    d->charStyles.entries[dlgFindCharStyle(d, u"Quiet")].flags |= STYLE_HIDDEN;
    d->charStyles.entries[dlgFindCharStyle(d, u"Gone")].flags |= STYLE_DELETED;
    s.Run("key shift+end");
    s.Dialog(c.script);
    EXPECT_EQ(dlgCharacterFace()->listedStyles, c.listed) << c.what;
    int32_t installed = 0;
    prnInstalledFonts(&installed);
    EXPECT_GT(installed, 0);
    EXPECT_EQ(dlgCharacterFace()->listedFonts, installed) << c.what;
  }
}

}  // namespace

namespace {

// Reload shows the named style's stored format again, over what was
// changed since; for a mixed selection (option 8) it does nothing.
TEST(CharacterDialog, ReloadShowsTheStylesFormatUnlessTheSelectionIsMixed) {
  const struct {
    const char* what;
    int32_t options;
    const char* script;
    int32_t weight;  // of the summary handed back
  } cases[] = {
      {"reloaded after the check was cleared", 0, "dialog 2022: text 0 Strong; set 4 0; press 47; ok", 7},
      {"not reloaded", 0, "dialog 2022: text 0 Strong; set 4 0; ok", 4},
      {"a mixed selection: Reload is off", DLG_CHAR_MIXED, "dialog 2022: text 0 Strong; set 4 0; press 47; ok", 4},
  };
  for (const auto& c : cases) {
    Session s;
    DOCUMENTSTR* d = s.v.document;
    AddDefaultStyle(d);
    CHARSTYLESTR st{};
    std::u16string name = u"Strong";
    std::copy(name.begin(), name.end(), st.name);
    st.baseStyle = -1;
    CHARFMTSTR bold = d->charFormats.entries[0];
    bold.attributes = static_cast<uint16_t>((bold.attributes & ~CF_WEIGHT) | 7);
    ASSERT_EQ(dlgStoreCharStyle(d, &st, &bold), 1);
    s.Run("key shift+end");
    FMTSUMMARYSTR summary;
    txtGetSelectionCharFormat(d, &s.v, &summary);
    gxScriptClear();
    ASSERT_TRUE(gxScriptAdd(c.script));
    EXPECT_EQ(dlgCharacter(nullptr, d, &s.v, &summary.chars, c.options), 1) << c.what;
    EXPECT_EQ(gxScriptPending(), 0u) << c.what;
    EXPECT_EQ(summary.chars.style, 1) << c.what;
    EXPECT_EQ(Weight(summary.chars), c.weight) << c.what;
  }
}

}  // namespace

namespace {

std::vector<uint16_t> Units(const PARAGRAPHSTR* p) { return std::vector<uint16_t>(p->text, p->text + p->length); }

// The units with the fourth unit of every format element (the layout's
// cache of the format it leaves) shown as 0.
std::vector<uint16_t> Uncached(std::vector<uint16_t> units) {
  for (size_t i = 0; i + TC_FORMAT_UNITS <= units.size(); ++i)
    if (units[i] == TC_FORMAT && units[i + 4] == TC_FORMAT) {
      units[i + 3] = 0;
      i += TC_FORMAT_UNITS - 1;
    }
  return units;
}

// Format Character over two runs of different sizes, from inside the first
// to inside the second, giving 14 points and italic: the size element
// inside the range gives way; the change list at the range's start sets
// the size and italic; the one at its end gives the old size back and
// takes italic back to what the paragraph's style gives (0x8000). Undo
// gives every unit back.
TEST(CharacterDialog, AChangeOverMixedRunsWritesItsChangeLists) {
  Session s("pages 3000 4000 0\npara : abc\\s300def\n");
  PARAGRAPHSTR* p = s.v.editStore->first;
  const std::vector<uint16_t> before = Units(p);
  ASSERT_EQ(Uncached(before), (std::vector<uint16_t>{'a', 'b', 'c', 1, 2, 300, 0, 1, 'd', 'e', 'f'}));
  s.Run("key home\nkey right\nkey shift+right 4");
  EXPECT_EQ(s.Dialog("dialog 2022: set 2 14; set 6 1; ok"), 1);
  constexpr uint16_t M = 0x8000;
  EXPECT_EQ(Uncached(Units(p)), (std::vector<uint16_t>{'a', 1, 2, 233, 0, 1, 1, 12, 1, 0, 1, 'b', 'c', 'd', 'e', 1, 2,
                                                        300, 0, 1, 1, 12, M, 0, 1, 'f'}));
  const CHARFMTSTR changed = s.Selected("key right\nkey shift+right 4");
  EXPECT_EQ(changed.size, 233);
  EXPECT_EQ(changed.attributes & CF_ITALIC, CF_ITALIC);
  const CHARFMTSTR after = s.Selected("key end\nkey shift+left");
  EXPECT_EQ(after.size, 300);
  EXPECT_EQ(after.attributes & CF_ITALIC, 0);
  std::string why;
  EXPECT_TRUE(txtCheckEditInvariants(&s.v, &why)) << why;

  s.Run("undo\nlayout");
  EXPECT_EQ(Units(s.v.editStore->first), before);
}

// On the desktop with no script the dialog is a window its user
// operates: what the user does there applies as the scripted run of the
// same change does, on a selection of two sizes. The fields holding no
// value (the size, the percentages) are no changes of the user's, so no
// size check refuses a tick; a size the check refuses shows its message
// and the dialog again, where the corrected size is taken.
struct Display : gxw::Driver {
  bool HasDisplay() const override { return true; }
};
constexpr uint32_t kUserActs = 0x8001;
// One list of acts each time the user looks at what shows: "space ID" on
// a control, "typein ID TEXT", "enter" to the control with the keyboard,
// "box" a message box in front closed with its default button.
std::vector<std::vector<std::string>> g_turns;
int32_t g_boxes = 0;  // message boxes its user had to close

LRESULT ActsProc(HWND w, uint32_t m, WPARAM wp, LPARAM lp) {
  if (m != kUserActs) return DefWindowProc(w, m, wp, lp);
  HWND focus = GetFocus();
  HWND shown = focus ? GetParent(focus) : HWND();
  if (!shown || wp >= g_turns.size()) return 0;
  auto child = [&](int32_t id) {
    int32_t n = 0;
    const HWND* children = gxGetChildren(shown, &n);
    for (int32_t i = 0; i < n; ++i)
      if (gxGetWindowId(children[i]) == id) return children[i];
    return HWND();
  };
  auto key = [](HWND to, WPARAM k) {
    PostMessage(to, WM_KEYDOWN, k, 0);
    PostMessage(to, 0x0101, k, 0);
  };
  for (const std::string& act : g_turns[wp]) {
    if (act.rfind("space ", 0) == 0) {
      key(child(std::stoi(act.substr(6))), 0x20);
    } else if (act.rfind("typein ", 0) == 0) {
      const size_t space = act.find(' ', 7);
      HWND to = child(std::stoi(act.substr(7, space - 7)));
      for (char c : act.substr(space + 1)) PostMessage(to, WM_CHAR, static_cast<WPARAM>(c), 0);
    } else if (act == "enter" || act == "box") {
      if (act == "box") ++g_boxes;
      key(focus, 13);
    }
  }
  PostMessage(w, kUserActs, wp + 1, 0);  // whatever shows next
  return 0;
}

TEST(CharacterDialog, WhatItsUserDoesInTheWindowAppliesAsTheScriptedRun) {
  const char* const twoSizes = "pages 3000 4000 0\npara : abc\\s300def\n";
  const struct {
    const char* what;
    std::vector<std::vector<std::string>> turns;
    const char* script;  // the same change scripted
    int32_t boxes;
  } cases[] = {
      {"Italic ticked", {{"space 22", "enter"}}, "dialog 2022: set 6 1; ok", 0},
      {"a size of 0 refused, then 14", {{"typein 12 0", "enter"}, {"box"}, {"typein 12 14", "enter"}},
       "dialog 2022: set 2 14; ok", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Session scripted(twoSizes);
    scripted.Run("key shift+end");
    EXPECT_EQ(scripted.Dialog(c.script), 1);
    const std::vector<uint16_t> want = Uncached(Units(scripted.v.editStore->first));

    Session s(twoSizes);
    s.Run("key shift+end");
    gxScriptClear();
    gxTestSetUIFace(GX_TEST_FACE);
    gxSetScreenMetrics(96, 96, 1280, 1024);
    GXWNDCLASS cls{};
    cls.proc = ActsProc;
    cls.className = u"CharDlgActs";
    gxRegisterClass(&cls);
    const RECT place{0, 0, 10, 10};
    HWND acts = gxCreateWindow(u"CharDlgActs", u"", 0, &place, HWND(), 0, HINSTANCE(), nullptr);
    ASSERT_TRUE(acts);
    Display display;
    gxw::UseDriverForTests(&display);
    g_turns = c.turns;
    g_boxes = 0;
    PostMessage(acts, kUserActs, 0, 0);
    EXPECT_EQ(dlgCharacterCommand(s.v.editStore, &s.v), 1);
    gxw::UseDriverForTests(nullptr);
    while (gxDispatch(HWND(), 3, 0, HWND())) {
    }
    DestroyWindow(acts);
    gxTestSetUIFace(nullptr);
    EXPECT_EQ(g_boxes, c.boxes);
    EXPECT_EQ(Uncached(Units(s.v.editStore->first)), want);
    std::string why;
    EXPECT_TRUE(txtCheckEditInvariants(&s.v, &why)) << why;
  }
}

}  // namespace
