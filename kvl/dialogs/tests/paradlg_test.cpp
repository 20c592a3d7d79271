// The Paragraph dialog run from a script on the selected paragraphs: the
// edited fields reach them as one undo step, fields that differ between
// them stay unless set, and indents that leave no room in the text area
// are refused with their messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "dialogs/bulletdlg.h"
#include "dialogs/paradlg.h"
#include "dialogs/selparas.h"
#include "doc/document.h"
#include "doc/fmtservices.h"
#include "doc/fmttables.h"
#include "text/fmttables.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"
#include "text/charfmt.h"
#include "text/parasel.h"
#include "text/tests/edittest.h"
#include "text/tests/tablefixture.h"
#include "text/charsel.h"
#include "text/textedit.h"
#include "text/textenter.h"

extern const GXRESTABLE gxres_kvl;

namespace {

// Each paragraph as "L<left> R<right> F<first> S<spacing> A<alignment>".
std::string Paras(EditSession& s) {
  DOCUMENTSTR* d = s.v.document;
  std::string out;
  for (PARAGRAPHSTR* p = s.l.s->first; p && p->next; p = p->next) {
    if (p != s.l.s->first) out += "|";
    const PARAFMTSTR& f = d->paraFormats.entries[p->paraFormat];
    out += "L" + std::to_string(f.values[PV_LEFT]) + " R" + std::to_string(f.values[PV_RIGHT]) + " F" +
           std::to_string(f.values[PV_FIRST]) + " S" + std::to_string(f.values[PV_SPACING]) + " A" +
           std::to_string(f.flags & PF_ALIGN_BITS);
  }
  return out;
}

TEST(ParagraphDialog, TheConfirmedFieldsReachTheSelectedParagraphs) {
  const struct {
    const char* what;
    const char* script;
    const char* result;
  } cases[] = {
      {"indents and centred", "dialog 2021: set 0 300; set 1 150; set 7 3; ok",
       "L300 R150 F0 S100 A2|L300 R150 F0 S100 A2"},
      {"a hanging indent", "dialog 2021: set 0 600; set 2 -600; ok", "L600 R0 F-600 S100 A0|L600 R0 F-600 S100 A0"},
      {"line spacing only: the different left indents stay", "dialog 2021: set 5 150; ok",
       "L300 R0 F0 S150 A0|L600 R0 F0 S150 A0"},
      {"cancelled", "dialog 2021: set 0 900; cancel", "L300 R0 F0 S100 A0|L600 R0 F0 S100 A0"},
      {"left and right indents that overlap are refused",
       "dialog 2021: set 0 2000; set 1 1200; ok\nbox 2226 -> 1", "L300 R0 F0 S100 A0|L600 R0 F0 S100 A0"},
      {"a first line left of the area is refused", "dialog 2021: set 0 0; set 2 -100; ok\nbox 2227 -> 1",
       "L300 R0 F0 S100 A0|L600 R0 F0 S100 A0"},
      {"right up to the left indent is accepted", "dialog 2021: set 0 1500; set 1 1500; ok",
       "L1500 R1500 F0 S100 A0|L1500 R1500 F0 S100 A0"},
  };
  for (const auto& c : cases) {
    EditSession s("pages 3000 4000 0\npara left=300 spacing=100 : ab\npara left=600 spacing=100 : cd\n");
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    s.Run("key shift+down\nkey shift+end");
    const std::string before = Paras(s);
    gxScriptClear();
    std::string script = c.script;
    for (size_t at = 0; at <= script.size();) {
      const size_t end = std::min(script.find('\n', at), script.size());
      const std::string line = script.substr(at, end - at);
      if (!line.empty()) { EXPECT_TRUE(gxScriptAdd(line.c_str())) << line; }
      at = end + 1;
    }
    EXPECT_EQ(dlgParagraphCommand(s.v.document, &s.v, s.v.editStore, DLG_PARA_PAGE), 1) << c.what;
    EXPECT_EQ(gxScriptPending(), 0u) << c.what;
    EXPECT_EQ(Paras(s), c.result) << c.what;
    std::string why;
    EXPECT_TRUE(txtCheckEditInvariants(&s.v, &why)) << c.what << ": " << why;
    s.Run("undo\nlayout");
    EXPECT_EQ(Paras(s), before) << c.what;
  }
}

// Pages past the style page run nothing; a negative page fails.
TEST(ParagraphDialog, PagesPastTheLastRunNothing) {
  EditSession s("pages 3000 4000 0\npara left=300 : ab\n");
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  gxScriptClear();
  EXPECT_EQ(dlgParagraphCommand(s.v.document, &s.v, s.v.editStore, 7), 1);
  EXPECT_EQ(dlgParagraphCommand(s.v.document, &s.v, s.v.editStore, -1), 0);
  EXPECT_EQ(gxScriptUnscripted(), 0);
  EXPECT_EQ(Paras(s), "L300 R0 F0 S100 A0");
}

// Each paragraph's border as "<top kind>/<top width> <bottom ...> <left
// ...> <right ...> b<between kind> D<distances> E<extent> S<shade kind>/<colour>",
// or "none" for border 0.
std::string Borders(EditSession& s) {
  DOCUMENTSTR* d = s.v.document;
  std::string out;
  for (PARAGRAPHSTR* p = s.l.s->first; p && p->next; p = p->next) {
    if (p != s.l.s->first) out += "|";
    const uint16_t n = d->paraFormats.entries[p->paraFormat].border;
    if (n == 0) {
      out += "none";
      continue;
    }
    const BORDERSTR& b = d->paraBorders.entries[n];
    for (const BORDERLINESTR& l : b.sides) out += std::to_string(l.kind) + "/" + std::to_string(l.width[0]) + " ";
    out += "b" + std::to_string(b.outline.kind) + " D";
    for (int i = 0; i < 4; ++i) out += std::to_string(b.distances[i]) + (i < 3 ? "," : "");
    out += " E" + std::to_string(b.shadeChoice) + " S" + std::to_string(b.shade.kind) + "/" +
           std::to_string(b.shade.color1);
  }
  return out;
}

// Paragraph border n of the document (interned) given to paragraph p.
void GiveBorder(DOCUMENTSTR* d, PARAGRAPHSTR* p, const BORDERSTR& b) {
  const int32_t n = docInternBorder(d, &b);
  ASSERT_GT(n, 0);
  PARAFMTSTR f = d->paraFormats.entries[p->paraFormat];
  f.border = static_cast<uint16_t>(n);
  const int32_t index = docInternParaFormat(d, &f, -1);
  ASSERT_GE(index, 0);
  p->paraFormat = static_cast<uint16_t>(index);
}

TEST(ParagraphDialog, TheBordersAndShadesButtonsBorderTheSelectedParagraphs) {
  const struct {
    const char* what;
    int32_t page;
    int ownBorders;  // 1: the two paragraphs start with different top lines; 2: only the first has one
    std::vector<std::string> script;
    const char* result;
  } cases[] = {
      {"a box from the border page, inset on both sides", DLG_PARA_PAGE,
       false,
       {"dialog 2021: press 48; ok", "dialog 2026: set 5 1; set 17 1; set 13 30; ok"},
       "1/17 1/17 1/17 1/17 b0 D30,50,50,50 E2 S0/0|1/17 1/17 1/17 1/17 b0 D30,50,50,50 E2 S0/0"},
      {"a shade from the shade page", DLG_PARA_PAGE, false, {"dialog 2021: press 49; ok", "dialog 2031: set 0 3; ok"},
       "0/17 0/17 0/17 0/17 b0 D50,50,50,50 E2 S1/3|0/17 0/17 0/17 0/17 b0 D50,50,50,50 E2 S1/3"},
      {"both pages: the border keeps what each gave", DLG_PARA_PAGE, false,
       {"dialog 2021: press 48; press 49; ok", "dialog 2026: set 0 1; set 6 1; ok", "dialog 2031: set 0 4; ok"},
       "1/33 0/17 0/17 0/17 b0 D50,50,50,50 E2 S1/4|1/33 0/17 0/17 0/17 b0 D50,50,50,50 E2 S1/4"},
      {"the paragraph dialog cancelled drops the border", DLG_PARA_PAGE, false,
       {"dialog 2021: press 48; cancel", "dialog 2026: set 5 1; ok"}, "none|none"},
      {"the border page cancelled changes nothing", DLG_PARA_PAGE, false,
       {"dialog 2021: press 48; ok", "dialog 2026: set 5 1; cancel"}, "none|none"},
      {"the border page on its own", DLG_PARA_PAGE_BORDERS, false, {"dialog 2026: set 0 7; set 6 1; ok"},
       "0/17 0/17 0/17 0/17 b1 D50,50,50,50 E2 S0/0|0/17 0/17 0/17 0/17 b1 D50,50,50,50 E2 S0/0"},
      {"differing paragraphs: a colour leaves each its own top line", DLG_PARA_PAGE_BORDERS, true,
       {"dialog 2026: set 0 1; set 2 5; ok"},
       "1/17 0/17 0/17 0/17 b0 D50,50,50,50 E2 S0/0|1/33 0/17 0/17 0/17 b0 D50,50,50,50 E2 S0/0"},
      {"differing paragraphs: a new bottom line reaches both", DLG_PARA_PAGE_BORDERS, true,
       {"dialog 2026: set 0 2; set 7 1; ok"},
       "1/17 1/50 0/17 0/17 b0 D50,50,50,50 E2 S0/0|1/33 1/50 0/17 0/17 b0 D50,50,50,50 E2 S0/0"},
      // A border without lines is border 0 whatever its distances (they
      // place no line and take no room), so the plain paragraph keeps it.
      {"a boxed and a plain paragraph: a distance reaches the one with a line", DLG_PARA_PAGE_BORDERS, 2,
       {"dialog 2026: set 13 30; ok"}, "1/17 0/17 0/17 0/17 b0 D30,50,50,50 E2 S0/0|none"},
      {"the shade page on its own", DLG_PARA_PAGE_SHADES, false, {"dialog 2031: set 0 2; set 4 3; ok"},
       "0/17 0/17 0/17 0/17 b0 D50,50,50,50 E2 S241/2|0/17 0/17 0/17 0/17 b0 D50,50,50,50 E2 S241/2"},
  };
  for (const auto& c : cases) {
    EditSession s("pages 3000 4000 0\npara : ab\npara : cd\n");
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    DOCUMENTSTR* d = s.v.document;
    // Border 0 of every document: no lines.
    BORDERSTR plain;
    txtDefaultBorderSpec(&plain);
    ASSERT_EQ(docInternBorder(d, &plain), 0);
    if (c.ownBorders) {
      BORDERSTR a = plain, b = plain;
      a.sides[0] = BORDERLINESTR{1, 0, {17, 0, 0}};
      b.sides[0] = BORDERLINESTR{1, 0, {33, 0, 0}};
      GiveBorder(d, s.l.s->first, a);
      if (c.ownBorders == 1) GiveBorder(d, s.l.s->first->next, b);
    }
    s.Run("key shift+down\nkey shift+end");
    const std::string before = Borders(s);
    gxScriptClear();
    for (const std::string& line : c.script) EXPECT_TRUE(gxScriptAdd(line.c_str())) << line;
    EXPECT_EQ(dlgParagraphCommand(d, &s.v, s.v.editStore, c.page), 1) << c.what;
    EXPECT_EQ(gxScriptPending(), 0u) << c.what;
    EXPECT_EQ(Borders(s), c.result) << c.what;
    std::string why;
    EXPECT_TRUE(txtCheckEditInvariants(&s.v, &why)) << c.what << ": " << why;
    s.Run("undo\nlayout");
    EXPECT_EQ(Borders(s), before) << c.what;
  }
}

// A style defined with the border page open takes the border.
TEST(ParagraphDialog, AStyleTakesTheBorderPagesBorder) {
  EditSession s("pages 3000 4000 0\npara : ab\n");
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  DOCUMENTSTR* d = s.v.document;
  BORDERSTR plain;
  txtDefaultBorderSpec(&plain);
  ASSERT_EQ(docInternBorder(d, &plain), 0);
  gxScriptClear();
  for (const char* line : {"dialog 2021: press 45; text 6 Boxed; press 48; press 43; cancel", "dialog 2026: set 6 2; ok"})
    EXPECT_TRUE(gxScriptAdd(line));
  EXPECT_EQ(dlgParagraphCommand(d, &s.v, s.v.editStore, DLG_PARA_PAGE), 1);
  EXPECT_EQ(gxScriptPending(), 0u);
  int32_t style = -1;
  for (int32_t n = 0; n < d->paraStyles.count; ++n)
    if (!(d->paraStyles.entries[n].flags & STYLE_DELETED) && std::u16string(d->paraStyles.entries[n].name) == u"Boxed")
      style = n;
  ASSERT_GE(style, 0);
  const PARAFMTSTR& f = d->paraFormats.entries[d->paraStyles.entries[style].paraFormat];
  ASSERT_GT(f.border, 0);
  EXPECT_EQ(d->paraBorders.entries[f.border].sides[2].kind, 1);
  EXPECT_EQ(d->paraBorders.entries[f.border].sides[2].width[0], 33);
}

// The style named "Quote" as "L<left> A<alignment> B<base> N<next is itself>",
// or "none".
std::string Quote(EditSession& s) {
  DOCUMENTSTR* d = s.v.document;
  for (int32_t n = 0; n < d->paraStyles.count; ++n) {
    const PARASTYLESTR& p = d->paraStyles.entries[n];
    if ((p.flags & STYLE_DELETED) || std::u16string(p.name) != u"Quote") continue;
    const PARAFMTSTR& f = d->paraFormats.entries[p.paraFormat];
    return "L" + std::to_string(f.values[PV_LEFT]) + " A" + std::to_string(f.flags & PF_ALIGN_BITS) + " B" +
           std::to_string(p.baseStyle) + " N" + (p.nextStyle == n ? "self" : std::to_string(p.nextStyle));
  }
  return "none";
}

TEST(ParagraphDialog, StyleModeDefinesAStyleFromTheItems) {
  const struct {
    const char* what;
    int32_t page;
    const char* script;
    const char* quote;
  } cases[] = {
      {"Define Styles, then Add", DLG_PARA_PAGE, "dialog 2021: press 45; text 6 Quote; set 0 900; set 7 3; press 43; cancel",
       "L900 A2 B0 Nself"},
      {"opened in style mode", DLG_PARA_PAGE_STYLES, "dialog 2021: text 6 Quote; set 0 450; press 43; ok",
       "L450 A0 B0 Nself"},
      {"changed after it was added", DLG_PARA_PAGE,
       "dialog 2021: press 45; text 6 Quote; set 0 900; press 43; set 0 1200; press 43; cancel", "L1200 A0 B0 Nself"},
      {"Add outside style mode does nothing", DLG_PARA_PAGE, "dialog 2021: text 6 Quote; press 43; cancel", "none"},
      {"indents that overlap are refused", DLG_PARA_PAGE,
       "dialog 2021: press 45; text 6 Quote; set 0 2900; set 1 1200; press 43; cancel\nbox 2226 -> 1", "none"},
  };
  for (const auto& c : cases) {
    EditSession s("pages 3000 4000 0\npara left=300 spacing=100 : ab\npara left=600 spacing=100 : cd\n");
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    s.Run("key shift+down\nkey shift+end");
    const std::string before = Paras(s);
    const int32_t styles = s.v.document->paraStyles.count;
    gxScriptClear();
    std::string script = c.script;
    for (size_t at = 0; at <= script.size();) {
      const size_t end = std::min(script.find('\n', at), script.size());
      const std::string line = script.substr(at, end - at);
      if (!line.empty()) { EXPECT_TRUE(gxScriptAdd(line.c_str())) << line; }
      at = end + 1;
    }
    EXPECT_EQ(dlgParagraphCommand(s.v.document, &s.v, s.v.editStore, c.page), 1) << c.what;
    EXPECT_EQ(gxScriptPending(), 0u) << c.what;
    EXPECT_EQ(gxScriptUnscripted(), 0) << c.what;
    EXPECT_EQ(Quote(s), c.quote) << c.what;
    EXPECT_EQ(Paras(s), before) << c.what << ": the paragraphs keep their formats";
    std::string why;
    EXPECT_TRUE(txtCheckEditInvariants(&s.v, &why)) << c.what << ": " << why;
    if (std::string(c.quote) != "none") {
      s.Run("undo\nlayout");
      EXPECT_EQ(Quote(s), "none") << c.what << ": undone";
      EXPECT_EQ(s.v.document->paraStyles.count, styles) << c.what;
    }
  }
}

}  // namespace

namespace {

// The styles that are not deleted, as "name:L<left>" with "/<base>" when
// based on another style than the default and ">next" when another style
// follows.
std::string StyleList(DOCUMENTSTR* d) {
  std::string out;
  for (int32_t n = 0; n < d->paraStyles.count; ++n) {
    const PARASTYLESTR& p = d->paraStyles.entries[n];
    if (p.flags & STYLE_DELETED) continue;
    if (!out.empty()) out += ' ';
    for (int32_t k = 0; k < 24 && p.name[k]; ++k) out += static_cast<char>(p.name[k]);
    out += ":L" + std::to_string(d->paraFormats.entries[p.paraFormat].values[PV_LEFT]);
    if (p.baseStyle != 0 && p.baseStyle != n) out += "/" + std::to_string(p.baseStyle);
    if (p.nextStyle != n) out += ">" + std::to_string(p.nextStyle);
  }
  return out;
}

// A session whose document has the default style "Normal" on the first
// paragraph's format, with both paragraphs selected.
struct StyleSession : EditSession {
  StyleSession() : EditSession("pages 3000 4000 0\npara left=300 spacing=100 : ab\npara left=600 spacing=100 : cd\n") {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    DOCUMENTSTR* d = v.document;
    PARASTYLESTR normal{};
    const std::u16string name = u"Normal";
    std::copy(name.begin(), name.end(), normal.name);
    normal.flags = 3;
    normal.paraFormat = l.s->first->paraFormat;
    EXPECT_EQ(docStoreParaStyle(d, &normal), 0);
    Run("key shift+down\nkey shift+end");
  }
  void Script(const std::string& script) {
    gxScriptClear();
    for (size_t at = 0; at <= script.size();) {
      const size_t end = std::min(script.find('\n', at), script.size());
      const std::string line = script.substr(at, end - at);
      if (!line.empty()) { EXPECT_TRUE(gxScriptAdd(line.c_str())) << line; }
      at = end + 1;
    }
  }
};

std::string Text(const char16_t* t) {
  std::string out;
  for (; t && *t; ++t) out += static_cast<char>(*t);
  return out;
}

// Style mode beyond Add: Rename, Delete, Reload, choosing a style and the
// offer to save the edited one, the shortcut key; the labels and Cancel
// reading "&Done" once styles changed.
TEST(ParagraphDialog, StyleModeRenamesDeletesReloadsAndOffersToSave) {
  const struct {
    const char* what;
    const char* script;
    const char* styles;
    int32_t result;
    const char* cancel;
  } cases[] = {
      {"renamed", "dialog 2021: press 45; text 6 Quote; set 0 900; press 43; press 46; cancel\n"
                  "dialog 2052: text 0 Cite; ok",
       "Normal:L300 Cite:L900", 2, "&Done"},
      {"renamed to a name in use keeps its name",
       "dialog 2021: press 45; text 6 Quote; press 43; press 46; cancel\ndialog 2052: text 0 Normal; ok",
       "Normal:L300 Quote:L300", 2, "&Done"},
      {"deleted after the question",
       "dialog 2021: press 45; text 6 Quote; set 0 900; press 43; press 44; cancel\n"
       "box 0 -> 1",
       "Normal:L300", 2, "&Done"},
      {"the question answered Cancel",
       "dialog 2021: press 45; text 6 Quote; set 0 900; press 43; press 44; cancel\nbox * -> 2",
       "Normal:L300 Quote:L900", 2, "&Done"},
      {"the default style is never deleted", "dialog 2021: press 45; text 6 Normal; press 44; cancel", "Normal:L300",
       0, ""},
      {"Delete outside style mode does nothing",
       "dialog 2021: text 6 Normal; press 44; cancel", "Normal:L300", 0, ""},
      {"switching styles offers to save the new one",
       "dialog 2021: press 45; text 6 Fresh; set 0 450; text 6 Normal; cancel\nbox 2098 -> 6",
       "Normal:L300 Fresh:L450", 2, "&Done"},
      {"not saved when answered No",
       "dialog 2021: press 45; text 6 Fresh; set 0 450; text 6 Normal; cancel\nbox 2098 -> 7", "Normal:L300", 0, ""},
      {"a style left as stored is not offered",
       "dialog 2021: press 45; text 6 Quote; set 0 900; press 43; text 6 Normal; cancel",
       "Normal:L300 Quote:L900", 2, "&Done"},
      {"choosing a style loads its format",
       "dialog 2021: press 45; text 6 Quote; set 0 900; press 43; text 6 Normal; text 6 Quote; text 6 Other;"
       " press 43; cancel",
       "Normal:L300 Quote:L900 Other:L900", 2, "&Done"},
      {"Reload shows the stored format again",
       "dialog 2021: press 45; text 6 Quote; set 0 900; press 43; set 0 100; press 47; text 6 Other; press 43;"
       " cancel",
       "Normal:L300 Quote:L900 Other:L900", 2, "&Done"},
      {"based on a style, followed by another",
       "dialog 2021: press 45; text 6 Quote; set 0 900; press 43; text 6 Inner; text 15 Quote; text 16 Normal;"
       " press 43; cancel",
       "Normal:L300 Quote:L900 Inner:L900/1>0", 2, "&Done"},
      {"OK offers the edited style", "dialog 2021: press 45; text 6 Quote; set 0 900; ok\nbox 2098 -> 6",
       "Normal:L300 Quote:L900", 3, "&Done"},
  };
  for (const auto& c : cases) {
    StyleSession s;
    DOCUMENTSTR* d = s.v.document;
    const std::string paras = Paras(s);
    s.Script(c.script);
    PARAFMTSTR summary;
    ASSERT_TRUE(txtGetSelectionParaFormat(d, &s.v, &summary));
    DLGPARASTATE state{};
    state.page = DLG_PARA_PAGE;
    EXPECT_EQ(dlgParagraph(nullptr, d, &s.v, &summary, &state), c.result) << c.what;
    dlgFreeParagraphState(&state);
    docSealUndo();
    EXPECT_EQ(gxScriptPending(), 0u) << c.what;
    EXPECT_EQ(gxScriptUnscripted(), 0) << c.what;
    EXPECT_EQ(StyleList(d), c.styles) << c.what;
    EXPECT_EQ(Text(dlgParagraphFace()->cancel), c.cancel) << c.what;
    EXPECT_EQ(Paras(s), paras) << c.what << ": no paragraph changes";
    std::string why;
    EXPECT_TRUE(txtCheckEditInvariants(&s.v, &why)) << c.what << ": " << why;
  }
}

// Deleting a style the paragraphs use: their formats name the heir (the
// nearest ancestor that is not deleted), styles based on it move to the
// heir, and undo brings the style and the formats back.
TEST(ParagraphDialog, ADeletedStyleHandsItsParagraphsToItsHeir) {
  StyleSession s;
  DOCUMENTSTR* d = s.v.document;
  s.Script("dialog 2021: press 45; text 6 Quote; set 0 900; press 43; text 6 Inner; text 15 Quote; set 7 3;"
           " press 43; cancel");
  ASSERT_EQ(dlgParagraphCommand(d, &s.v, s.v.editStore, DLG_PARA_PAGE), 1);
  // The first paragraph takes Inner, chosen in the dialog.
  s.Run("key ctrl+home");
  s.Script("dialog 2021: text 6 Inner; ok");
  ASSERT_EQ(dlgParagraphCommand(d, &s.v, s.v.editStore, DLG_PARA_PAGE), 1);
  const int32_t quote = docFindParaStyle(d, u"Quote"), inner = docFindParaStyle(d, u"Inner");
  ASSERT_GT(quote, 0);
  ASSERT_GT(inner, quote);
  EXPECT_EQ(d->paraFormats.entries[s.l.s->first->paraFormat].style, inner);
  const std::string before = StyleList(d);
  EXPECT_EQ(before, "Normal:L300 Quote:L900 Inner:L900/1");
  // Delete Quote: Inner is based on Normal now. Then Inner: its paragraph
  // names Normal.
  s.Script("dialog 2021: press 45; text 6 Quote; press 44; text 6 Inner; press 44; cancel\nbox * -> 1\nbox * -> 1");
  ASSERT_EQ(dlgParagraphCommand(d, &s.v, s.v.editStore, DLG_PARA_PAGE), 1);
  EXPECT_EQ(gxScriptPending(), 0u);
  EXPECT_EQ(StyleList(d), "Normal:L300");
  EXPECT_EQ(d->paraFormats.entries[s.l.s->first->paraFormat].style, 0);
  EXPECT_EQ(d->paraStyles.entries[inner].baseStyle, 0) << "the heir of a chain of deleted styles";
  std::string why;
  EXPECT_TRUE(txtCheckEditInvariants(&s.v, &why)) << why;
  s.Run("undo\nlayout");
  EXPECT_EQ(StyleList(d), before);
  EXPECT_EQ(d->paraFormats.entries[s.l.s->first->paraFormat].style, inner);
  EXPECT_TRUE(txtCheckEditInvariants(&s.v, &why)) << why;
}

// The Font button: the character change it confirms reaches the
// paragraphs' default character format when the dialog is confirmed, and
// a style defined with it carries it.
TEST(ParagraphDialog, TheFontButtonChangesTheDefaultCharacterFormat) {
  StyleSession s;
  DOCUMENTSTR* d = s.v.document;
  s.Script("dialog 2021: press 40; ok\ndialog 2022: set 4 1; set 2 18; ok");
  ASSERT_EQ(dlgParagraphCommand(d, &s.v, s.v.editStore, DLG_PARA_PAGE), 1);
  EXPECT_EQ(gxScriptPending(), 0u);
  for (PARAGRAPHSTR* p = s.l.s->first; p && p->next; p = p->next) {
    const CHARFMTSTR& c = d->charFormats.entries[d->paraFormats.entries[p->paraFormat].charFormat];
    EXPECT_EQ(c.attributes & CF_WEIGHT, 7);
    EXPECT_EQ(c.size, 300);
  }
  s.Script("dialog 2021: press 45; text 6 Big; press 40; press 43; cancel\ndialog 2022: set 2 36; ok");
  ASSERT_EQ(dlgParagraphCommand(d, &s.v, s.v.editStore, DLG_PARA_PAGE), 1);
  const int32_t big = docFindParaStyle(d, u"Big");
  ASSERT_GT(big, 0);
  const PARAFMTSTR& f = d->paraFormats.entries[d->paraStyles.entries[big].paraFormat];
  EXPECT_EQ(d->charFormats.entries[f.charFormat].size, 600);
  s.Run("undo\nlayout");
  EXPECT_LT(docFindParaStyle(d, u"Big"), 0);
  const CHARFMTSTR& c = d->charFormats.entries[d->paraFormats.entries[s.l.s->first->paraFormat].charFormat];
  EXPECT_EQ(c.size, 300) << "the earlier change stays";
}

// The chooser: a named style is returned; Define leads into style mode,
// where a new style is made and then shown; a name that is no style gives
// 0; the face of the style mode says what it is.
TEST(ParagraphDialog, TheStyleChooserPicksAndDefinesStyles) {
  const struct {
    const char* what;
    const char* script;
    int32_t result, style;
    const char* styles;
  } cases[] = {
      {"a style chosen", "dialog 2051: text 0 Normal; ok", 1, 0, "Normal:L300"},
      {"a name that is no style", "dialog 2051: text 0 Nothing; ok", 0, 0x8000, "Normal:L300"},
      {"cancelled", "dialog 2051: text 0 Normal; cancel", 0, 0x8000, "Normal:L300"},
      {"defined: the box keeps the style it led in with",
       "dialog 2051: text 0 Normal; press 45; ok\ndialog 2021: text 6 Quote; set 0 900; press 43; cancel", 3, 0,
       "Normal:L300 Quote:L900"},
      {"defined, then cancelled: styles changed all the same",
       "dialog 2051: press 45; cancel\ndialog 2021: text 6 Quote; press 43; ok", 2, 0x8000, "Normal:L300 Quote:L300"},
  };
  for (const auto& c : cases) {
    StyleSession s;
    DOCUMENTSTR* d = s.v.document;
    s.Script(c.script);
    int32_t style = 0x8000;
    EXPECT_EQ(dlgParaStyles(nullptr, d, &s.v, &style), c.result) << c.what;
    docSealUndo();
    EXPECT_EQ(gxScriptPending(), 0u) << c.what;
    EXPECT_EQ(style, c.style) << c.what;
    EXPECT_EQ(StyleList(d), c.styles) << c.what;
    if (c.result & 2) {
      EXPECT_EQ(Text(dlgParagraphFace()->title), "Define Paragraph Style") << c.what;
    }
  }
}

}  // namespace

namespace {

// Values a script gives that no control would: each field stays within
// what the format holds, and the text stays consistent.
TEST(ParagraphDialog, OutOfRangeValuesAreHeldToTheFormat) {
  const struct {
    const char* what;
    const char* script;
    const char* result;
  } cases[] = {
      {"alignment past its end", "dialog 2021: set 7 99; ok", "L300 R0 F0 S100 A4|L600 R0 F0 S100 A4"},
      {"alignment below its start", "dialog 2021: set 7 -3; ok", "L300 R0 F0 S100 A0|L600 R0 F0 S100 A0"},
      {"line spacing far past the limit", "dialog 2021: set 5 9999999; ok", "L300 R0 F0 S32767 A0|L600 R0 F0 S32767 A0"},
      {"a left indent far left is refused", "dialog 2021: set 0 -99999; ok\nbox * -> 1",
       "L300 R0 F0 S100 A0|L600 R0 F0 S100 A0"},
  };
  for (const auto& c : cases) {
    StyleSession s;
    s.Script(c.script);
    EXPECT_EQ(dlgParagraphCommand(s.v.document, &s.v, s.v.editStore, DLG_PARA_PAGE), 1) << c.what;
    EXPECT_EQ(gxScriptPending(), 0u) << c.what;
    EXPECT_EQ(gxScriptUnscripted(), 0) << c.what;
    EXPECT_EQ(Paras(s), c.result) << c.what;
    std::string why;
    EXPECT_TRUE(txtCheckEditInvariants(&s.v, &why)) << c.what << ": " << why;
  }
}

// Two paragraph styles based on each other through the dialog: a change
// to one goes around the cycle once, and deleting both ends at the
// default style.
TEST(ParagraphDialog, StylesBasedOnEachOtherStayConsistent) {
  StyleSession s;
  DOCUMENTSTR* d = s.v.document;
  s.Script("dialog 2021: press 45; text 6 A; set 0 450; press 43; text 6 B; text 15 A; press 43;"
           " text 6 A; text 15 B; set 0 900; press 43; cancel");
  ASSERT_EQ(dlgParagraphCommand(d, &s.v, s.v.editStore, DLG_PARA_PAGE), 1);
  EXPECT_EQ(gxScriptPending(), 0u);
  const int32_t a = docFindParaStyle(d, u"A"), b = docFindParaStyle(d, u"B");
  ASSERT_GT(a, 0);
  ASSERT_GT(b, 0);
  EXPECT_EQ(d->paraStyles.entries[a].baseStyle, b);
  EXPECT_EQ(d->paraStyles.entries[b].baseStyle, a);
  EXPECT_EQ(StyleList(d), "Normal:L300 A:L900/2 B:L900/1");
  s.Script("dialog 2021: press 45; text 6 A; press 44; text 6 B; press 44; cancel\nbox 0 -> 1\nbox 0 -> 1");
  ASSERT_EQ(dlgParagraphCommand(d, &s.v, s.v.editStore, DLG_PARA_PAGE), 1);
  EXPECT_EQ(StyleList(d), "Normal:L300");
  EXPECT_EQ(d->paraStyles.entries[a].baseStyle, 0);
  EXPECT_EQ(d->paraStyles.entries[b].baseStyle, 0);
  std::string why;
  EXPECT_TRUE(txtCheckEditInvariants(&s.v, &why)) << why;
}

}  // namespace

namespace {

// Runs the Paragraph dialog on the selection with one scripted step.
void RunParagraph(EditSession& s, const std::string& step, int32_t page = DLG_PARA_PAGE) {
  gxScriptClear();
  EXPECT_TRUE(gxScriptAdd(step.c_str())) << step;
  EXPECT_EQ(dlgParagraphCommand(s.v.document, &s.v, s.v.editStore, page), 1) << step;
  EXPECT_EQ(gxScriptPending(), 0u) << step;
}

}  // namespace

TEST(ParagraphDialog, TheSpacingListFollowsTypedPercentages) {
  const struct {
    const char* what;
    const char* step;
    int32_t choice;
    const char* paras;
  } cases[] = {
      {"opened on 100: the first entry", "dialog 2021: ok", 0, "L0 R0 F0 S100 A0"},
      {"typing 150 selects the second entry", "dialog 2021: set 5 150; ok", 1, "L0 R0 F0 S150 A0"},
      {"typing 135 leaves the choice", "dialog 2021: set 5 135; ok", 0, "L0 R0 F0 S135 A0"},
      {"choosing the fifth entry writes 80", "dialog 2021: pick 5 4; ok", 4, "L0 R0 F0 S80 A0"},
      {"typing 120 after 135", "dialog 2021: set 5 135; set 5 120; ok", 3, "L0 R0 F0 S120 A0"},
  };
  for (const auto& c : cases) {
    EditSession s("pages 3000 4000 0\npara spacing=100 : ab\n");
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    RunParagraph(s, c.step);
    EXPECT_EQ(dlgParagraphFace()->spacingChoice, c.choice) << c.what;
    EXPECT_EQ(dlgParagraphFace()->spacingTextCount, 5) << c.what;
    EXPECT_EQ(Paras(s), c.paras) << c.what;
  }
  // Paragraphs with different spacings: no entry.
  EditSession s("pages 3000 4000 0\npara spacing=100 : ab\npara spacing=150 : cd\n");
  s.Run("key shift+down\nkey shift+end");
  RunParagraph(s, "dialog 2021: ok");
  EXPECT_EQ(dlgParagraphFace()->spacingChoice, -1);
}

TEST(ParagraphDialog, ThePageShownIsRememberedAndTheStylePageOnlyInStyleMode) {
  EditSession s("pages 3000 4000 0\npara : ab\n");
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  const struct {
    const char* what;
    const char* step;
    int32_t page;
    int32_t nextPage;  // how the dialog opens next
    int32_t opened;    // the page it shows then
  } steps[] = {
      {"the tab page, cancelled", "dialog 2021: set 20 2; cancel", DLG_PARA_PAGE, DLG_PARA_PAGE, 2},
      {"kept", "dialog 2021: ok", DLG_PARA_PAGE, DLG_PARA_PAGE_STYLES, 2},
      {"the style page outside style mode is not kept", "dialog 2021: set 20 3; ok", DLG_PARA_PAGE,
       DLG_PARA_PAGE_STYLES, 1},
      {"the style page in style mode", "dialog 2021: set 20 3; cancel", DLG_PARA_PAGE_STYLES, DLG_PARA_PAGE_STYLES, 3},
      {"not shown outside style mode", "dialog 2021: set 20 3; cancel", DLG_PARA_PAGE_STYLES, DLG_PARA_PAGE, 1},
  };
  for (const auto& c : steps) {
    RunParagraph(s, c.step, c.page);
    RunParagraph(s, "dialog 2021: cancel", c.nextPage);
    EXPECT_EQ(dlgParagraphFace()->page, c.opened) << c.what;
  }
}

namespace {

// The border and bullet summaries of a cell selection read every cell of
// the selected rectangle (ends in any order, held to the grid): a cell
// without text its own paragraph format, a cell with text each of its
// paragraphs. A 2 x 2 table whose cells carry top lines of 17, except
// where a case gives one cell (or its second paragraph) 33: the range
// over it shows the width mixed, the ranges beside it the value.
TEST(ParagraphBorderSummary, ACellRangeFoldsEveryCellsBorder) {
  const struct {
    const char* what;
    int32_t differs;      // the cell (row * 2 + column) whose top line is 33; -1 none
    bool secondPara;      // the difference is in that cell's second paragraph
    int32_t r0, c0, r1, c1;
    uint16_t topWidth;    // 0x8000 mixed
    int32_t bullet;       // the bullet summary's kind (0 mixed)
  } cases[] = {
      {"equal borders give the value", -1, false, 0, 0, 1, 1, 17, 2},
      {"a differing cell in the range makes the width mixed", 3, false, 0, 0, 1, 1, 0x8000, 0},
      {"the column beside it gives the value", 3, false, 1, 0, 0, 0, 17, 2},
      {"the range dragged up and left over it", 3, false, 1, 1, 0, 0, 0x8000, 0},
      {"rows past the grid are held to it", 1, false, 0, 1, 9, 1, 0x8000, 0},
      {"a cell's second paragraph counts", 0, true, 0, 0, 0, 0, 0x8000, 0},
      {"an empty cell's own format counts", 2, false, 1, 0, 1, 0, 33, 3},
  };
  for (const auto& c : cases) {
    tablefixture::TableSession t;
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    TABLEOBJSTR* table = t.FreeTable({2, 2});
    ASSERT_NE(table, nullptr);
    TABLEGRIDSTR* g = table->grid;
    VIEWSTR& v = t.s.v;
    DOCUMENTSTR* d = t.d;
    // The top row's cells have text (the first two paragraphs), the bottom
    // row's none.
    for (int32_t col = 0; col < 2; ++col) ASSERT_NE(txtGetCellStore(d, &v, g, 0, col), nullptr) << c.what;
    const auto format = [&](uint16_t top, uint16_t bulletKind) {
      BORDERSTR b;
      txtDefaultBorderSpec(&b);
      b.sides[0] = BORDERLINESTR{1, 0, {top, 0, 0}};
      const int32_t border = docInternBorder(d, &b);
      BULLETSTR bullet{};
      bullet.kind = bulletKind;
      const int32_t bulletIndex = docInternBullet(d, &bullet);
      PARAFMTSTR f = d->paraFormats.entries[0];
      f.border = static_cast<uint16_t>(border);
      f.bullet = static_cast<uint16_t>(bulletIndex);
      return static_cast<uint16_t>(docInternParaFormat(d, &f, -1));
    };
    const uint16_t plain = format(17, 2), other = format(33, 3);
    for (int32_t cell = 0; cell < 4; ++cell) {
      TABLECELLSTR& tc = g->rowArray[cell / 2].firstCell[cell % 2];
      const uint16_t mine = cell == c.differs && !c.secondPara ? other : plain;
      if ((tc.flags & TCF_KIND) == TCF_STORE) {
        auto* store = static_cast<TEXTSTORESTR*>(tc.content);
        if (cell == c.differs && c.secondPara) {
          // A second paragraph: the first one split.
          ASSERT_TRUE(store->first);
          TEXTPOSSTR at{};
          at.paragraph = store->first;
          at.sequence = store->first->sequence;
          ASSERT_EQ(txtSplitParagraph(store, &at, 0), 1) << c.what;
        }
        int32_t n = 0;
        for (PARAGRAPHSTR* p = store->first; p; p = p->next, ++n)
          p->paraFormat = cell == c.differs && c.secondPara && n == 1 ? other : mine;
      } else {
        tc.paraFormat = static_cast<int16_t>(mine);
      }
    }
    v.currentObject = table;
    v.cellGrid = g;
    v.selectionMode = SELMODE_CELLS;
    v.cellRows = c.r0;
    v.cellColumns = c.c0;
    v.cellEndRow = c.r1;
    v.cellEndColumn = c.c1;
    BORDERSTR sum{};
    EXPECT_EQ(dlgSummarizeBorders(d, &v, 0, 0x8000, &sum), 1) << c.what;
    EXPECT_EQ(sum.sides[0].kind, 1) << c.what;
    EXPECT_EQ(sum.sides[0].width[0], c.topWidth) << c.what;
    EXPECT_EQ(sum.sides[1].kind, 0) << c.what << ": the other sides agree";
    BULLETSTR bullets{};
    EXPECT_EQ(dlgSummarizeBullets(d, &v, 0x8000, &bullets), 1) << c.what;
    EXPECT_EQ(bullets.kind, c.bullet) << c.what;
    gxClearUndo(nullptr);
    objFree(d, table);
  }
}

// The selection widened to whole paragraphs, as "first-end" with each end
// as paragraph:offset (paragraphs counted along the chain, the closing one
// being 3): from the first selected paragraph's start to the start of the
// paragraph after the last one, a selection stopping at the start of a
// paragraph leaving that one out, in either direction.
TEST(ParagraphRange, TheSelectionWidenedToWholeParagraphs) {
  const struct {
    const char* what;
    const char* keys;
    const char* range;
  } cases[] = {
      {"the caret alone", "", "0:0-1:0"},
      {"inside one paragraph", "key right\nkey shift+right", "0:0-1:0"},
      {"into the second", "key right\nkey shift+down", "0:0-2:0"},
      {"stopping at the third's start", "key down\nkey shift+down", "1:0-2:0"},
      {"dragged backwards", "key down\nkey down\nkey right\nkey shift+up", "1:0-3:0"},
      {"to the end of the text", "key ctrl+shift+end", "0:0-3:0"},
  };
  for (const auto& c : cases) {
    EditSession s("pages 3000 4000 0\npara : ab\npara : cd\npara : ef\n");
    if (*c.keys) s.Run(c.keys);
    const auto at = [&](const TEXTPOSSTR& t) {
      int32_t n = 0;
      for (PARAGRAPHSTR* p = s.l.s->first; p && p != t.paragraph; p = p->next) ++n;
      return std::to_string(t.paragraph ? n : -1) + ":" + std::to_string(t.offset);
    };
    TEXTPOSSTR first{}, end{};
    EXPECT_EQ(dlgParagraphRange(&s.v, &first, &end), 1) << c.what;
    EXPECT_EQ(at(first) + "-" + at(end), c.range) << c.what;
  }
  EXPECT_EQ(dlgParagraphRange(nullptr, nullptr, nullptr), 0);
}

// The cell-range border summary against a small model: a 3 x 3 table of
// empty cells, each given a top line of 17, 33 or 50 at random, and a
// range whose ends come in any order: the summary's top width is the
// cells' common width, or mixed when any two cells of the range differ.
// A fixed seed, then a fresh one each run (printed; keep one that fails as
// a fixed seed).
TEST(ParagraphBorderSummary, MatchesAFoldOverTheRangesCells) {
  tablefixture::TableSession t;
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  TABLEOBJSTR* table = t.FreeTable({3, 3, 3});
  ASSERT_NE(table, nullptr);
  TABLEGRIDSTR* g = table->grid;
  DOCUMENTSTR* d = t.d;
  VIEWSTR& v = t.s.v;
  const uint16_t widths[3] = {17, 33, 50};
  uint16_t formats[3];
  for (int32_t i = 0; i < 3; ++i) {
    BORDERSTR b;
    txtDefaultBorderSpec(&b);
    b.sides[0] = BORDERLINESTR{1, 0, {widths[i], 0, 0}};
    PARAFMTSTR f = d->paraFormats.entries[0];
    f.border = static_cast<uint16_t>(docInternBorder(d, &b));
    formats[i] = static_cast<uint16_t>(docInternParaFormat(d, &f, -1));
  }
  v.currentObject = table;
  v.cellGrid = g;
  v.selectionMode = SELMODE_CELLS;
  std::vector<uint32_t> seeds = {12345};
  seeds.push_back(std::random_device{}());
  std::printf("fresh seed %u\n", seeds.back());
  for (const uint32_t first : seeds) {
    uint32_t seed = first;
    const auto next = [&](uint32_t n) {
      seed = seed * 1103515245u + 12345u;
      return static_cast<int32_t>((seed >> 16) % n);
    };
    for (int32_t round = 0; round < 300; ++round) {
      int32_t cellWidth[3][3];
      for (int32_t r = 0; r < 3; ++r)
        for (int32_t c = 0; c < 3; ++c) {
          const int32_t k = next(3);
          cellWidth[r][c] = widths[k];
          g->rowArray[r].firstCell[c].paraFormat = static_cast<int16_t>(formats[k]);
        }
      v.cellRows = next(3);
      v.cellColumns = next(3);
      v.cellEndRow = next(3);
      v.cellEndColumn = next(3);
      int32_t expected = -1;
      for (int32_t r = std::min(v.cellRows, v.cellEndRow); r <= std::max(v.cellRows, v.cellEndRow); ++r)
        for (int32_t c = std::min(v.cellColumns, v.cellEndColumn); c <= std::max(v.cellColumns, v.cellEndColumn);
             ++c)
          expected = expected < 0 || expected == cellWidth[r][c] ? cellWidth[r][c] : 0x8000;
      BORDERSTR sum{};
      ASSERT_EQ(dlgSummarizeBorders(d, &v, 0, 0x8000, &sum), 1);
      ASSERT_EQ(sum.sides[0].width[0], expected)
          << "seed " << first << " round " << round << " rows " << v.cellRows << "-" << v.cellEndRow
          << " columns " << v.cellColumns << "-"
          << v.cellEndColumn;
    }
  }
  gxClearUndo(nullptr);
  objFree(d, table);
}

}  // namespace

namespace {

// The indents and spaces must lie within the text area (3000 by 4000,
// no insets): the left and right indents from the inset to the width,
// the first-line indent the width either way, the spaces up to the
// height; a value outside is refused with the range message and nothing
// changes.
TEST(ParagraphDialog, IndentsAndSpacesOutsideTheTextAreaAreRefused) {
  const struct {
    const char* what;
    const char* script;
    const char* result;  // "B<before> A<after>" of each paragraph, or "same"
  } cases[] = {
      {"space before up to the height", "dialog 2021: set 3 4000; set 4 120; ok", "B4000 A120|B4000 A120"},
      {"space before past the height", "dialog 2021: set 3 4001; ok\nbox * -> 1", "same"},
      {"space after past the height", "dialog 2021: set 4 4001; ok\nbox * -> 1", "same"},
      {"a negative space before", "dialog 2021: set 3 -1; ok\nbox * -> 1", "same"},
      {"a right indent left of the area", "dialog 2021: set 1 -1; ok\nbox * -> 1", "same"},
      {"a first-line indent past the width", "dialog 2021: set 0 0; set 2 3001; ok\nbox * -> 1", "same"},
  };
  const auto spaces = [](EditSession& s) {
    DOCUMENTSTR* d = s.v.document;
    std::string out;
    for (PARAGRAPHSTR* p = s.l.s->first; p && p->next; p = p->next) {
      const PARAFMTSTR& f = d->paraFormats.entries[p->paraFormat];
      out += std::string(p == s.l.s->first ? "" : "|") + "B" + std::to_string(f.values[PV_BEFORE]) + " A" +
             std::to_string(f.values[PV_AFTER]);
    }
    return out;
  };
  for (const auto& c : cases) {
    StyleSession s;
    const std::string before = spaces(s) + " " + Paras(s);
    s.Script(c.script);
    EXPECT_EQ(dlgParagraphCommand(s.v.document, &s.v, s.v.editStore, DLG_PARA_PAGE), 1) << c.what;
    EXPECT_EQ(gxScriptPending(), 0u) << c.what;
    EXPECT_EQ(gxScriptUnscripted(), 0) << c.what;
    if (std::string(c.result) == "same") {
      EXPECT_EQ(spaces(s) + " " + Paras(s), before) << c.what;
    } else {
      EXPECT_EQ(spaces(s), c.result) << c.what;
    }
  }
}

}  // namespace

namespace {

// Opened for a mixed selection (page 1, as the find-and-replace formats
// open it), the Bullets and Borders buttons start from records of which
// nothing is known: what the page sets is all its result holds.
TEST(ParagraphDialog, AMixedSelectionsPagesStartFromFullyMixedRecords) {
  EditSession s("pages 3000 4000 0\nbullet star 4 200\npara bullet=star : ab\npara bullet=star : cd\n");
  gxSetAppRes(gxRegisterResources(&gxres_kvl));
  s.Run("key shift+down\nkey shift+end");
  PARAFMTSTR summary;
  txtInitParaFormatMask(&summary);
  DLGPARASTATE state{};
  gxScriptClear();
  for (const char* line : {"dialog 2021: press 41; press 48; ok", "dialog 2004: set 5 3; ok",
                           "dialog 2026: set 0 2; set 7 1; ok"})
    EXPECT_TRUE(gxScriptAdd(line)) << line;
  EXPECT_EQ(dlgRunParagraphPage(nullptr, s.v.document, &s.v, &summary, DLG_PARA_PAGE_MIXED, &state) & 1, 1);
  EXPECT_EQ(gxScriptPending(), 0u);
  ASSERT_NE(state.bullet, nullptr);
  EXPECT_EQ(state.bullet->kind, 0) << "the kind stays mixed, not the selection's character bullet";
  EXPECT_EQ(state.bullet->value4, 0x8000) << "so does the position";
  EXPECT_EQ(state.bullet->color, 3);
  ASSERT_NE(state.border, nullptr);
  EXPECT_EQ(state.border->sides[0].kind, FMT_MIXED_LINEKIND) << "the top line stays mixed";
  EXPECT_EQ(state.border->sides[1].kind, 1) << "the bottom line set";
  dlgFreeParagraphState(&state);
}

}  // namespace

namespace {

// The style, based-on and next-style boxes list the styles that are not
// deleted, made again after a style is added or deleted.
TEST(ParagraphDialog, TheStyleBoxesListTheStylesNotDeleted) {
  const struct {
    const char* what;
    const char* script;
    int32_t listed;
  } cases[] = {
      {"as it opens", "dialog 2021: cancel", 2},
      {"a style added joins the list", "dialog 2021: press 45; text 6 Verse; press 43; cancel", 3},
      {"a style deleted leaves it", "dialog 2021: press 45; text 6 Quote; press 44; cancel\nbox 0 -> 1", 1},
  };
  for (const auto& c : cases) {
    StyleSession s;
    DOCUMENTSTR* d = s.v.document;
    for (const char16_t* name : {u"Quote", u"Gone"}) {
      PARASTYLESTR st{};
      std::copy(name, name + std::char_traits<char16_t>::length(name), st.name);
      st.flags = 3;
      st.paraFormat = s.l.s->first->paraFormat;
      ASSERT_GT(docStoreParaStyle(d, &st), 0);
    }
    d->paraStyles.entries[docFindParaStyle(d, u"Gone")].flags |= STYLE_DELETED;
    s.Script(c.script);
    EXPECT_EQ(dlgParagraphCommand(d, &s.v, s.v.editStore, DLG_PARA_PAGE), 1) << c.what;
    EXPECT_EQ(gxScriptPending(), 0u) << c.what;
    EXPECT_EQ(dlgParagraphFace()->listedStyles, c.listed) << c.what;
  }
}

}  // namespace
