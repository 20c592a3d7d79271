// The Paragraph dialog run from a script on the selected paragraphs: the
// edited fields reach them as one undo step, fields that differ between
// them stay unless set, and indents that leave no room in the text area
// are refused with their messages.
#include <gtest/gtest.h>

#include <string>

#include "dialogs/paradlg.h"
#include "doc/document.h"
#include "doc/fmttables.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"
#include "text/parasel.h"
#include "text/tests/edittest.h"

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
      if (!line.empty()) EXPECT_TRUE(gxScriptAdd(line.c_str())) << line;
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

// The pages that are not built answer failure and change nothing.
TEST(ParagraphDialog, PagesThatAreNotBuiltFail) {
  EditSession s("pages 3000 4000 0\npara : ab\n");
  for (int32_t page : {4, 5, 7})
    EXPECT_EQ(dlgParagraphCommand(s.v.document, &s.v, s.v.editStore, page), 0) << page;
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
      if (!line.empty()) EXPECT_TRUE(gxScriptAdd(line.c_str())) << line;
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
