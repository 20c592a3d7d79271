// The Find and Replace dialog run from its commands on a page with two text
// frames, answered from the script as a user would answer it: the Replace
// form's buttons, the messages for nothing to search and no further hit,
// Replace All, Find Next after a replace, the no-formatting button, the
// length of the texts and the format descriptions.
#include "text/finddlg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "doc/services.h"
#include "framedoc.h"
#include "gxwin/dlgres.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "text/charsel.h"
#include "text/parasel.h"
#include "text/viewcmds.h"

extern const GXRESTABLE gxres_kvl;

namespace {

std::u16string Text(TEXTSTORESTR* s) { return std::u16string(s->first->text, s->first->length); }

// A page with two frames ("the cat sat", "a cat") and "main" in the main
// story; a fresh search state, the settings of a test of their own.
struct FindPage {
  FindPage() {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    gxScriptClear();
    gxCfgOpen(u"KvlFindTest");
    *txtFindState() = TXTFINDSTATE{};
    txtResetFindFormats();
    txtFindState()->ignoreCase = 1;
    txtFindState()->allObjects = 1;
    a = f.Make(100, 100, 4000, 600);
    b = f.Make(100, 1000, 4000, 1500);
    f.Type(a, "the cat sat");
    f.Type(b, "a cat");
    gxClearUndo(nullptr);
  }
  ~FindPage() {
    f.s.v.editStore = nullptr;
    gxScriptClear();
    gxCfgClose(0);
  }
  // Runs the dialog (Find or Replace) with the script's step for it; the
  // boxes shown, as "box ID" lines.
  std::vector<std::string> Run(int32_t replace, const std::string& step, int32_t command = 0) {
    gxScriptClear();
    gxScriptAdd(("dialog 2008: " + step).c_str());
    gxScriptAdd("box * -> 1");
    gxScriptAdd("box * -> 1");
    gxTraceCapture(true);
    if (command) txtFindNextCommand(&f.s.v);
    else txtFindDialogCommand(&f.s.v, replace, 0);
    std::vector<std::string> boxes;
    for (const std::string& line : gxTraceLines())
      if (line.rfind("box ", 0) == 0) boxes.push_back(line.substr(0, line.find(' ', 4)));
    gxTraceCapture(false);
    return boxes;
  }
  FrameDoc f;
  TEXTFRAMESTR* a = nullptr;
  TEXTFRAMESTR* b = nullptr;
};

std::string Ascii(const GXCHAR* s) {
  std::string out;
  for (; s && *s; ++s) out += static_cast<char>(*s);
  return out;
}

}  // namespace

TEST(FindDialog, ReplaceFormWaitsForTheFirstHitThenSkipsAndReplaces) {
  FindPage t;
  // Opened and closed at once: no hit, the Replace button off.
  EXPECT_TRUE(t.Run(1, "text 4 cat; text 5 dog; ok").empty());
  const TXTFINDDLGSHOWN* shown = txtFindDialogShown();
  EXPECT_EQ(shown->replaceMode, 1);
  EXPECT_EQ(shown->hitSelected, 0);
  EXPECT_TRUE(shown->replaceButtonFlags & GXDLG_DISABLED);
  EXPECT_EQ(Ascii(shown->secondButton), "Start");
  EXPECT_EQ(Ascii(shown->title), "Replace");
  EXPECT_EQ(Ascii(shown->findButton), "Replace");
  EXPECT_TRUE(shown->backwardFlags & 0x200000u) << "the direction is off";
  EXPECT_FALSE(shown->replaceAllFlags & GXDLG_HIDDEN) << "Replace All shows";
  EXPECT_EQ(shown->width, 420);
  EXPECT_EQ(shown->height, 300);
  EXPECT_EQ(txtLastFindMode(), TXT_FIND_REPEAT_REPLACE);

  // Start finds the first frame's cat; Replace puts the dog in and finds
  // the second; Skip passes it and finds no more, which ends the dialog.
  const std::vector<std::string> boxes = t.Run(1, "text 4 cat; text 5 dog; press 18; press 15; press 18; ok");
  EXPECT_EQ(boxes, (std::vector<std::string>{"box 2059"}));
  EXPECT_EQ(Text(t.a->store), u"the dog sat");
  EXPECT_EQ(Text(t.b->store), u"a cat");
  EXPECT_EQ(shown->ended, 1);
  EXPECT_EQ(Ascii(shown->secondButton), "Skip");
  EXPECT_FALSE(shown->replaceButtonFlags & GXDLG_DISABLED);
  // The replacement is one undo step.
  ASSERT_EQ(gxUndo(nullptr), 1);
  EXPECT_EQ(Text(t.a->store), u"the cat sat");
}

TEST(FindDialog, FindFormSearchesFromTheFirstFrameAndSaysWhenNoneIsLeft) {
  FindPage t;
  // Nothing to search for: the error, and the dialog stays (its next press
  // still runs).
  EXPECT_EQ(t.Run(0, "press 15; text 4 sat; press 15; ok"), (std::vector<std::string>{"box 2058"}));
  const TXTFINDDLGSHOWN* shown = txtFindDialogShown();
  EXPECT_EQ(shown->hitSelected, 1);
  EXPECT_EQ(Ascii(shown->findButton), "Find &Next");
  EXPECT_EQ(t.f.s.v.editStore, t.a->store);
  EXPECT_EQ(t.f.s.v.selEnds[SELEND_ANCHOR].position.offset, 8);
  EXPECT_EQ(txtLastFindMode(), TXT_FIND_REPEAT_FIND);
  // Find Next repeats it from the caret: no further "sat" anywhere.
  EXPECT_EQ(t.Run(0, "ok", 1), (std::vector<std::string>{"box 2059"}));
  // A text that is nowhere: the message, and the dialog ends.
  EXPECT_EQ(t.Run(0, "text 4 zebra; press 15; ok"), (std::vector<std::string>{"box 2059"}));
  EXPECT_EQ(shown->ended, 1);
  // Replace All needs something to search for too.
  EXPECT_EQ(t.Run(1, "text 4 ; press 23; ok"), (std::vector<std::string>{"box 2058"}));
}

TEST(FindDialog, ReplaceAllAndFindNextAfterAReplace) {
  FindPage t;
  EXPECT_TRUE(t.Run(1, "text 4 cat; text 5 dog; press 23; ok").empty());
  EXPECT_EQ(Text(t.a->store), u"the dog sat");
  EXPECT_EQ(Text(t.b->store), u"a dog");
  EXPECT_EQ(txtFindDialogShown()->ended, 1);
  ASSERT_EQ(gxUndo(nullptr), 1);
  EXPECT_EQ(Text(t.a->store), u"the cat sat");
  EXPECT_EQ(Text(t.b->store), u"a cat");
  // Find Next after a replace opens the Replace dialog again and runs its
  // first search at once.
  EXPECT_TRUE(t.Run(0, "ok", 1).empty());
  EXPECT_EQ(txtFindDialogShown()->replaceMode, 1);
  EXPECT_EQ(txtFindDialogShown()->hitSelected, 1);
  EXPECT_EQ(Ascii(txtFindDialogShown()->secondButton), "Skip");
  EXPECT_EQ(t.f.s.v.editStore, t.a->store);
}

TEST(FindDialog, TextsAreHeldToTheirLengthAndIgnoreCaseIsKept) {
  FindPage t;
  const std::string longText(130, 'x');
  t.Run(0, "text 4 " + longText + "; set 1 0; ok");
  EXPECT_EQ(std::u16string(txtFindState()->find.text).size(), static_cast<size_t>(TXT_FIND_CHARS));
  EXPECT_EQ(txtFindState()->ignoreCase, 0);
  EXPECT_EQ(gxGetCfgInt(appSettingsKey, GXMAKEINTRESOURCE(2562), 1), 0);
  // Without ignoring case "CAT" is not found.
  EXPECT_EQ(t.Run(0, "text 4 CAT; press 15; ok"), (std::vector<std::string>{"box 2059"}));
  EXPECT_TRUE(t.Run(0, "text 4 CAT; set 1 1; press 15; ok").empty());
  EXPECT_EQ(gxGetCfgInt(appSettingsKey, GXMAKEINTRESOURCE(2562), 0), 1);
}

TEST(FindDialog, NoFormattingClearsOnlyTheActiveField) {
  FindPage t;
  TXTFINDSTATE* st = txtFindState();
  st->patternDocument = t.f.d();
  st->searchState = TXT_FIND_REPEAT_FIND;
  st->find.chars.size = 240;
  st->replace.chars.color = 1;
  t.Run(1, "text 5 dog; press 19; ok");
  EXPECT_EQ(Ascii(txtFindDialogShown()->findFormats), "14 Points");
  EXPECT_EQ(Ascii(txtFindDialogShown()->replaceFormats), "");
  EXPECT_EQ(st->find.charFlag, 1);
  EXPECT_EQ(st->replace.charFlag, 0);
  EXPECT_EQ(st->replace.chars.color, 255);
  EXPECT_EQ(st->find.chars.size, 240);
  // A search for the format alone finds text of that size: none here.
  EXPECT_EQ(t.Run(0, "press 15; ok"), (std::vector<std::string>{"box 2059"}));
}

TEST(FindDialog, FormatDescriptions) {
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  struct Case {
    const char* name;
    void (*set)(TXTFINDPATTERN*);
    int32_t size;
    const char* text;
    int32_t bits;
  };
  const std::vector<Case> cases = {
      {"nothing", [](TXTFINDPATTERN*) {}, 51, "", 0},
      {"size and colour", [](TXTFINDPATTERN* p) { p->chars.size = 240, p->chars.color = 5; }, 51,
       "14 Points,Red", 1},
      {"colour past the names", [](TXTFINDPATTERN* p) { p->chars.color = 9; }, 51, "Color 9", 1},
      {"attributes", [](TXTFINDPATTERN* p) { p->chars.attributes = 0x0097, p->chars.mixed = 0; }, 51,
       "Bold,Cont Under,Italic,No Stike Out,Norm Caps ...", 1},
      {"cut with dots", [](TXTFINDPATTERN* p) { p->chars.attributes = 0x0097, p->chars.mixed = 0; }, 31,
       "Bold,Cont Under,Italic ...", 1},
      {"raised and lowered", [](TXTFINDPATTERN* p) { p->chars.offset = -30, p->chars.superSize = 60; }, 51,
       "Sub 30/60", 1},
      {"small caps", [](TXTFINDPATTERN* p) { p->chars.smallCaps = 0; }, 51, "No SmlCap", 1},
      {"paragraph measures", [](TXTFINDPATTERN* p) { p->para.values[0] = 1800, p->para.values[2] = -600; }, 51,
       "1.5\" Left,-0.5\" First", 2},
      {"paragraph flags", [](TXTFINDPATTERN* p) { p->para.flags = 0x0082, p->para.mixed = 0x02 | 0x04 | 0x10 | 0x40 | 0x80; }, 51,
       "Center,Next", 2},
      {"both parts", [](TXTFINDPATTERN* p) { p->chars.size = 120, p->para.values[5] = 150; }, 51,
       "7 Points,150% Leading", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TXTFINDPATTERN p{};
    txtResetPatternFormats(&p);
    c.set(&p);
    GXCHAR buffer[64];
    EXPECT_EQ(txtDescribeFormats(nullptr, &p, buffer, c.size, u","), c.bits);
    EXPECT_EQ(Ascii(buffer), c.text);
  }
}

// The description of a pattern pair goes into its own control's item and
// replaces what that showed; the other control and other items stay.
TEST(FindDialog, ShowFormatDescriptionWritesTheNamedControl) {
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  GXCHAR texts[FDI_COUNT][TXT_FORMAT_DESCRIPTION_CHARS + 1] = {};
  GXGENDIALOGSTR items[FDI_COUNT] = {};
  for (int32_t k = 0; k < FDI_COUNT; ++k) {
    items[k].text = texts[k];
    items[k].textSize = TXT_FORMAT_DESCRIPTION_CHARS + 1;
    texts[k][0] = u'x';
  }
  CHARFMTSTR chars{};
  txtInitCharFormatMask(&chars);
  chars.size = 240;
  chars.color = 5;
  PARAFMTSTR para{};
  txtInitParaFormatMask(&para);
  para.values[5] = 150;
  EXPECT_EQ(txtShowFormatDescription(items, FDC_REPLACE_FORMATS, nullptr, &chars, nullptr, nullptr), 1);
  EXPECT_EQ(Ascii(texts[FDI_REPLACE_FORMATS]), "14 Points,Red");
  EXPECT_TRUE(items[FDI_REPLACE_FORMATS].flags & GXDLG_CHANGED);
  EXPECT_EQ(Ascii(texts[FDI_FIND_FORMATS]), "x");
  EXPECT_EQ(txtShowFormatDescription(items, FDC_FIND_FORMATS, nullptr, &chars, &para, nullptr), 3);
  EXPECT_EQ(Ascii(texts[FDI_FIND_FORMATS]), "14 Points,Red,150% Leading");
  EXPECT_EQ(txtShowFormatDescription(items, FDC_FIND_FORMATS, nullptr, nullptr, &para, nullptr), 2);
  EXPECT_EQ(Ascii(texts[FDI_FIND_FORMATS]), "150% Leading");
  // Nothing given: the description is emptied.
  EXPECT_EQ(txtShowFormatDescription(items, FDC_REPLACE_FORMATS, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(Ascii(texts[FDI_REPLACE_FORMATS]), "");
  // A control that holds no description is left alone.
  EXPECT_EQ(txtShowFormatDescription(items, FDC_FIND_TEXT, nullptr, &chars, nullptr, nullptr), 0);
  for (int32_t k = 0; k < FDI_COUNT; ++k)
    if (k != FDI_FIND_FORMATS && k != FDI_REPLACE_FORMATS) EXPECT_EQ(Ascii(texts[k]), "x") << k;
}

TEST(FindDialog, SelectAllTakesTheWholeStory) {
  FindPage t;
  txtFrameEnterText(&t.f.s.v, t.a, 0);
  ASSERT_EQ(txtSelectAllText(t.a->store, &t.f.s.v), 1);
  EXPECT_EQ(t.f.s.v.selectionMode, 1);
  TEXTPOSSTR first{}, second{};
  txtGetSelectionRange(&t.f.s.v, &first, &second, 0);
  EXPECT_EQ(first.offset, 0);
  EXPECT_EQ(second.paragraph, t.a->store->first);
  EXPECT_EQ(second.offset, t.a->store->first->length);
}
