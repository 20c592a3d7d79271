// Cut, Copy and Paste between two documents as a user works them: a
// formatted paragraph and a group copied from one project with the view's
// Copy command, pasted into a second with Paste, each paste undone and
// redone to the bytes the user's saves write, both projects saved and the
// second reopened with the formats, the group's members and their anchors
// as they were; and the same text edits through kvedit's script of view
// commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "canvas/groupanchor.h"
#include "text/fieldinsert.h"
#include "doc/document.h"
#include "doc/fmttables.h"
#include "doc/objects.h"
#include "doc/objtypes.h"
#include "doc/pages.h"
#include "doc/textstore.h"
#include "doc/view.h"
#include "gxmemman/strings.h"
#include "gxwin/clipboard.h"
#include "gxwin/colortab.h"
#include "samplejourney.h"
#include "gxmemman/pool.h"
#include "text/charstyles.h"
#include "text/fmttables.h"
#include "edit/objclipboard.h"
#include "edit/tablecells.h"
#include "text/tablists.h"
#include "text/charfmt.h"
#include "text/charsel.h"
#include "text/editscript.h"
#include "text/textenter.h"
#include "text/textstore.h"
#include "toolrun.h"
#include "windows/docio.h"
#include "windows/viewcommand.h"

namespace {

enum : uint32_t { kCut = 455, kCopy = 456, kPaste = 457 };

class ClipboardJourney : public SampleJourney {
 protected:
  ClipboardJourney() : SampleJourney("clipboard") {}
  void SetUp() override {
    SampleJourney::SetUp();
    gxClearUndo(nullptr);
    gxTestResetClipboard();
    txtClearClipboard(txtInternalClipboard());
  }
  void TearDown() override {
    gxClearUndo(nullptr);
    txtClearClipboard(txtInternalClipboard());
    gxTestResetClipboard();
    SampleJourney::TearDown();
    EXPECT_EQ(gxScriptUnscripted(), 0);
  }
  // The user's save (the designer's own save of the view), its bytes.
  std::string SaveAs(VIEWSTR* v, const std::string& name) {
    GXCHAR path[GX_MAX_PATH] = {};
    gxCopyString(path, kvos::ToUtf16(dir_ + "/" + name).c_str(), GX_MAX_PATH);
    EXPECT_EQ(winSaveDocument(v, nullptr, path, 0, 0), 1);
    return kvtest::ReadFile(dir_ + "/" + name);
  }
  VIEWSTR* OpenCopy(const std::string& name) {
    if (!kvtest::WriteFile(name, sample_)) return nullptr;
    return Open(name);
  }
  // The n-th text frame of the document, entered with the text tool.
  static OBJECTSTR* EnterFrame(VIEWSTR* v, int32_t n) {
    DOCUMENTSTR* d = v->document;
    for (int32_t p = 0; p < d->pageCount; ++p) {
      for (OBJECTSTR* o = d->pages[p].firstObject; o; o = o->next) {
        if (o->type != OBJ_TEXTFRAME || n-- != 0) continue;
        v->currentPage = p;
        v->design = o->design;
        v->block = o->block;
        v->layout = o->layout;
        v->toolMode = 1;
        txtFrameEnterText(v, o, 0);
        return o;
      }
    }
    return nullptr;
  }
  static OBJECTSTR* FirstGroup(DOCUMENTSTR* d) {
    for (OBJECTSTR* o = d->pages[0].firstObject; o; o = o->next)
      if (o->type == OBJ_GROUP) return o;
    return nullptr;
  }
  // The group alone selected with the pointer.
  static void SelectObject(VIEWSTR* v, OBJECTSTR* object) {
    v->toolMode = 5;
    v->currentPage = 0;
    v->selectionMode = 3;
    for (OBJECTSTR* o = v->document->pages[0].firstObject; o; o = o->next) o->state &= static_cast<uint8_t>(~1u);
    object->state |= 1;
    v->selectedCount = 1;
    v->currentObject = object;
  }
};

// What a format looks like in its document: face, size, attributes and
// colour value, whatever its index there.
std::string FormatSeen(DOCUMENTSTR* d, int32_t index) {
  if (index < 0 || index >= d->charFormats.count) return "none";
  const CHARFMTSTR& f = d->charFormats.entries[index];
  std::string out = std::to_string(f.size) + "/" + std::to_string(f.attributes) + "/";
  if (f.font >= 0 && f.font < d->fonts.count) out += kvos::ToUtf8(d->fonts.entries[f.font].face);
  if (f.color < d->colours.count) out += "/" + std::to_string(d->colours.entries[f.color].rgb);
  return out;
}

// The format of every character of a paragraph from `from` on, with the
// character.
std::vector<std::string> CharFormats(DOCUMENTSTR* d, const PARAGRAPHSTR* p, uint32_t from, uint32_t to) {
  std::vector<std::string> out;
  for (uint32_t i = from; i < to && i < p->length;) {
    const uint32_t n = txtElementLength(p->text, i, p->length);
    if (p->text[i] >= TC_GAP)
      out.push_back(kvos::ToUtf8(std::u16string(1, p->text[i])) + ":" + FormatSeen(d, txtFormatAtOffset(d, p, i + 1)));
    i += n ? n : 1;
  }
  return out;
}

TEST_F(ClipboardJourney, AParagraphAndAGroupGoFromOneProjectIntoAnother) {
  VIEWSTR* a = OpenCopy("a.kvd");
  VIEWSTR* b = OpenCopy("b.kvd");
  ASSERT_TRUE(a && b);
  // The first save settles what loading leaves open; states are compared
  // from the second save on.
  SaveAs(b, "b-settled.kvd");
  const std::string before = SaveAs(b, "b-before.kvd");

  // Copy the whole formatted paragraph of the first frame.
  OBJECTSTR* frameA = EnterFrame(a, 1);
  ASSERT_NE(frameA, nullptr);
  TEXTSTORESTR* sa = static_cast<TEXTFRAMESTR*>(frameA)->store;
  PARAGRAPHSTR* para = sa->first;
  const std::vector<std::string> copied = CharFormats(a->document, para, 0, para->length);
  ASSERT_GT(copied.size(), 20u);
  TEXTPOSSTR from{}, to{};
  from.paragraph = to.paragraph = para;
  to.offset = para->length;
  ASSERT_EQ(txtSetSelection(sa, a, &to, &from, 1), 1);
  winViewCommand(a, kCopy, 0, 0);
  ASSERT_EQ(txtInternalClipboard()->kind, CLIP_TEXT);

  // Paste it at the end of the second project's insert title.
  OBJECTSTR* frameB = EnterFrame(b, 2);
  ASSERT_NE(frameB, nullptr);
  TEXTSTORESTR* sb = static_cast<TEXTFRAMESTR*>(frameB)->store;
  std::string out;
  ASSERT_EQ(txtRunEditScript(b, "key end\n", &out), 1) << out;
  const uint32_t at = sb->first->length;
  winViewCommand(b, kPaste, 0, 0);
  ASSERT_EQ(sb->first->length, at + para->length);
  const std::string pasted = SaveAs(b, "b-pasted.kvd");
  EXPECT_NE(pasted, before);
  ASSERT_EQ(gxUndo(nullptr), 1);
  EXPECT_EQ(SaveAs(b, "b-undone.kvd"), before);
  ASSERT_EQ(gxUndo(nullptr), 1);  // redo
  EXPECT_EQ(SaveAs(b, "b-redone.kvd"), pasted);

  // Copy the group with the pointer and paste it into the second project.
  OBJECTSTR* groupA = FirstGroup(a->document);
  ASSERT_NE(groupA, nullptr);
  // The group gets an anchoring table: its second member's left edge
  // follows the first member's left edge, as the relation tool draws it.
  auto* anchoredA = static_cast<GROUPSTR*>(groupA);
  ASSERT_GE(anchoredA->memberCount, 2);
  ASSERT_EQ(objSetAnchorRule(a, anchoredA->firstMember, 1, anchoredA->firstMember->next, 1), 1);
  ASSERT_NE(anchoredA->anchors, nullptr);
  SelectObject(a, groupA);
  winViewCommand(a, kCopy, 0, 0);
  ASSERT_EQ(txtInternalClipboard()->kind, CLIP_OBJECT);
  b->toolMode = 5;
  b->currentPage = 0;
  b->selectionMode = 0;
  winViewCommand(b, kPaste, 0, 0);
  OBJECTSTR* groupB = b->currentObject;
  ASSERT_NE(groupB, nullptr);
  ASSERT_EQ(groupB->type, OBJ_GROUP);
  const std::string withGroup = SaveAs(b, "b-group.kvd");
  ASSERT_EQ(gxUndo(nullptr), 1);
  EXPECT_EQ(SaveAs(b, "b-group-undone.kvd"), pasted);
  ASSERT_EQ(gxUndo(nullptr), 1);  // redo
  EXPECT_EQ(SaveAs(b, "b-group-redone.kvd"), withGroup);
  SaveAs(a, "a-final.kvd");
  SaveAs(b, "b-final.kvd");

  // The group's members and anchors as a group of a document shows them,
  // relative to the group.
  auto seen = [](const OBJECTSTR* group) {
    std::vector<std::string> out;
    const auto* g = static_cast<const GROUPSTR*>(group);
    const OBJECTSTR* m = g->firstMember;
    for (int32_t i = 0; i < g->memberCount && m; ++i, m = m->next) {
      std::string line = std::to_string(m->type) + " " + std::to_string(m->x - group->x) + "," +
                         std::to_string(m->y - group->y) + " " + std::to_string(m->width) + "x" +
                         std::to_string(m->height);
      const int32_t at = g->anchors ? objFindAnchorEntry(g->anchors, g->memberCount, m) : -1;
      line += " anchors";
      for (int side = 0; at >= 0 && side < 4; ++side)
        for (int k = 0; k < 3; ++k) line += " " + std::to_string(g->anchors[at].rules[side][k]);
      out.push_back(line);
    }
    return out;
  };
  const std::vector<std::string> groupSeen = seen(groupA);
  // The source reopens with its group as it was copied.
  VIEWSTR* ra = Open("a-final.kvd");
  ASSERT_NE(ra, nullptr);
  OBJECTSTR* groupRA = FirstGroup(ra->document);
  ASSERT_NE(groupRA, nullptr);
  ASSERT_NE(static_cast<GROUPSTR*>(groupRA)->anchors, nullptr);
  EXPECT_EQ(seen(groupRA), groupSeen);

  // Reopened: the paragraph's characters with their formats, the group's
  // members and their anchors.
  VIEWSTR* r = Open("b-final.kvd");
  ASSERT_NE(r, nullptr);
  OBJECTSTR* frameR = EnterFrame(r, 2);
  ASSERT_NE(frameR, nullptr);
  PARAGRAPHSTR* pr = static_cast<TEXTFRAMESTR*>(frameR)->store->first;
  EXPECT_EQ(CharFormats(r->document, pr, at, pr->length), copied);
  OBJECTSTR* groupR = nullptr;
  for (OBJECTSTR* o = r->document->pages[0].firstObject; o; o = o->next)
    if (o->type == OBJ_GROUP && o->x == groupB->x && o->y == groupB->y) groupR = o;
  ASSERT_NE(groupR, nullptr);
  const auto* ga = static_cast<GROUPSTR*>(groupA);
  const auto* gr = static_cast<GROUPSTR*>(groupR);
  ASSERT_EQ(gr->memberCount, ga->memberCount);
  EXPECT_EQ(groupR->width, groupA->width);
  EXPECT_EQ(groupR->height, groupA->height);
  const OBJECTSTR* ma = ga->firstMember;
  const OBJECTSTR* mr = gr->firstMember;
  for (int32_t i = 0; i < ga->memberCount && ma && mr; ++i, ma = ma->next, mr = mr->next) {
    SCOPED_TRACE(i);
    EXPECT_EQ(mr->type, ma->type);
    EXPECT_EQ(mr->x - groupR->x, ma->x - groupA->x);
    EXPECT_EQ(mr->y - groupR->y, ma->y - groupA->y);
    EXPECT_EQ(mr->width, ma->width);
    EXPECT_EQ(mr->height, ma->height);
  }
  ASSERT_NE(gr->anchors, nullptr);
  for (int32_t i = 0; i < ga->memberCount; ++i)
    for (int side = 0; side < 4; ++side)
      for (int k = 0; k < 3; ++k) EXPECT_EQ(gr->anchors[i].rules[side][k], ga->anchors[i].rules[side][k]);
  EXPECT_EQ(seen(groupR), groupSeen);
}

TEST_F(ClipboardJourney, TextCutOfAClosedProjectPastesIntoAnother) {
  VIEWSTR* a = OpenCopy("a.kvd");
  VIEWSTR* b = OpenCopy("b.kvd");
  ASSERT_TRUE(a && b);
  OBJECTSTR* frameA = EnterFrame(a, 1);
  ASSERT_NE(frameA, nullptr);
  std::string out;
  // "Mix, volume two" selected from the end and cut.
  ASSERT_EQ(txtRunEditScript(a, "key end\nkey shift+left 15\n", &out), 1) << out;
  PARAGRAPHSTR* pa = static_cast<TEXTFRAMESTR*>(frameA)->store->first;
  const std::vector<std::string> cut = CharFormats(a->document, pa, 33, pa->length);
  ASSERT_EQ(cut.size(), 15u);
  winViewCommand(a, kCut, 0, 0);
  ASSERT_EQ(txtInternalClipboard()->kind, CLIP_TEXT);
  EXPECT_EQ(a->document->modified, 1);
  // The cut project is closed without saving: the clipboard keeps the text.
  for (VIEWSTR*& v : views_)
    if (v == a) v = nullptr;
  winFreeLoadedDocument(a);
  EXPECT_EQ(txtInternalClipboard()->scratch, 1);
  OBJECTSTR* frameB = EnterFrame(b, 3);
  ASSERT_NE(frameB, nullptr);
  ASSERT_EQ(txtRunEditScript(b, "key end\ntype \\u0020and\\u0020\n", &out), 1) << out;
  PARAGRAPHSTR* pb = static_cast<TEXTFRAMESTR*>(frameB)->store->first;
  const uint32_t at = pb->length;
  winViewCommand(b, kPaste, 0, 0);
  // The characters with the formats they had.
  EXPECT_EQ(CharFormats(b->document, pb, at, pb->length), cut);
  // Other programs were offered the plain text.
  ASSERT_TRUE(gxOpenClipboard(HWND()));
  ASSERT_TRUE(gxOpenClipboardFormat(GXCF_TEXT));
  std::u16string text;
  for (int32_t c = gxReadClipboardChar(); c > 0; c = gxReadClipboardChar()) text.push_back(static_cast<char16_t>(c));
  gxCloseClipboard();
  EXPECT_EQ(text, u"Mix, volume two");
}

// What a user sets on a paragraph of one project survives Copy, closing
// that project and Paste into another: a character style in a colour of
// the project's own, a tab list, a bullet and a bordered, shaded
// paragraph. The second project is saved and reopened, and the pasted
// paragraph is checked against the values set here.
TEST_F(ClipboardJourney, FormatsOfAClosedProjectsTextReachTheSavedPaste) {
  VIEWSTR* a = OpenCopy("a.kvd");
  VIEWSTR* b = OpenCopy("b.kvd");
  ASSERT_TRUE(a && b);
  DOCUMENTSTR* da = a->document;
  OBJECTSTR* frameA = EnterFrame(a, 1);
  ASSERT_NE(frameA, nullptr);
  TEXTSTORESTR* sa = static_cast<TEXTFRAMESTR*>(frameA)->store;
  std::string out;
  ASSERT_EQ(txtRunEditScript(a, "key end\nkey enter\ntype Tracks\\u0009one\nkey enter\ntype end\n", &out), 1) << out;
  PARAGRAPHSTR* before = sa->first;
  ASSERT_TRUE(before && before->next && before->next->next);
  PARAGRAPHSTR* tracks = before->next;

  // Two colours of this project's own (colours are named by their value):
  // the formats use the second, so that it has another index in any
  // document that takes only what the text uses.
  constexpr uint32_t kTeal = 0x7E8A3C;
  const int32_t teal = da->colours.count + 1;
  for (const uint32_t value : {0x203040u, kTeal}) {
    const int32_t n = da->colours.count;
    auto* grown = static_cast<GXCOLORTAB*>(vpRealloc(da->colours.entries, (n + 1) * sizeof(GXCOLORTAB)));
    ASSERT_NE(grown, nullptr);
    da->colours.entries = grown;
    grown[n] = GXCOLORTAB{};
    grown[n].rgb = value;
    gxGetColorName(grown[n].name, 30, value);
    da->colours.count = n + 1;
  }
  // The character style, given to "Tracks".
  CHARFMTSTR loud;
  txtDefaultCharFormat(&loud);
  loud.font = 0;
  loud.size = 360;
  loud.attributes = static_cast<uint16_t>((loud.attributes & ~CF_WEIGHT) | 7 | CF_ITALIC);
  loud.color = static_cast<uint8_t>(teal);
  CHARSTYLESTR style{};
  gxCopyString(style.name, u"Loud tracks", 24);
  style.baseStyle = -1;
  const int32_t styleIndex = dlgStoreCharStyle(da, &style, &loud);
  ASSERT_GE(styleIndex, 0);
  TEXTPOSSTR from{}, to{};
  from.paragraph = to.paragraph = tracks;
  from.sequence = to.sequence = tracks->sequence;
  to.offset = 6;
  ASSERT_EQ(txtSetSelection(sa, a, &to, &from, 1), 1);
  ASSERT_EQ(txtApplyCharAttribute(sa, a, 0, styleIndex, 0), 1);
  // The paragraph's tab list, bullet and border.
  const TABSTOPSTR stops[2] = {{1, 0, 1800}, {2, 1, 4200}};
  TABLISTSTR tabs{2, 600, const_cast<TABSTOPSTR*>(stops)};
  const BULLETSTR bullet{4, 0, 360, 180, static_cast<uint16_t>(teal), 0x25CF, 0};
  BORDERSTR border;
  txtDefaultBorderSpec(&border);
  border.outline = BORDERLINESTR{2, static_cast<uint8_t>(teal), {20, 40, 60}};
  border.distances[0] = border.distances[2] = 90;
  // A full-strength fill: the reader turns a weaker one into a blended
  // colour of its own.
  border.shade = SHADESTR{0, 1, 100, 0, static_cast<uint8_t>(teal), 0};
  border.flags = 1;
  PARAFMTSTR pf = da->paraFormats.entries[tracks->paraFormat];
  const int32_t tabIndex = dlgInternTabList(da, &tabs);
  const int32_t bulletIndex = docInternBullet(da, &bullet);
  const int32_t borderIndex = docInternBorder(da, &border);
  ASSERT_TRUE(tabIndex >= 0 && bulletIndex >= 0 && borderIndex >= 0);
  pf.tabList = static_cast<uint16_t>(tabIndex);
  pf.bullet = static_cast<uint16_t>(bulletIndex);
  pf.border = static_cast<uint16_t>(borderIndex);
  const int32_t pfIndex = docInternParaFormat(da, &pf, -1);
  ASSERT_GE(pfIndex, 0);
  tracks->paraFormat = static_cast<uint16_t>(pfIndex);
  // A paragraph style the copied text does not use: the clipboard keeps
  // the project's styles all the same, as the project defines them.
  PARASTYLESTR notes = da->paraStyles.entries[0];
  gxCopyString(notes.name, u"Liner notes", 24);
  notes.paraFormat = static_cast<uint16_t>(pfIndex);
  ASSERT_GE(docStoreParaStyle(da, &notes), 0);

  // Copied from the first paragraph's end to the last one's start: the
  // middle paragraph goes whole.
  TEXTPOSSTR anchor{}, caret{};
  anchor.paragraph = before;
  anchor.sequence = before->sequence;
  anchor.offset = before->length;
  caret.paragraph = tracks->next;
  caret.sequence = tracks->next->sequence;
  ASSERT_EQ(txtSetSelection(sa, a, &caret, &anchor, 1), 1);
  winViewCommand(a, kCopy, 0, 0);
  ASSERT_EQ(txtInternalClipboard()->kind, CLIP_TEXT);
  // The styles the project defines, as the clipboard must keep them.
  auto names = [](DOCUMENTSTR* d) {
    std::vector<std::u16string> out;
    for (int32_t i = 0; i < d->charStyles.count; ++i) out.push_back(d->charStyles.entries[i].name);
    out.push_back(u"|");
    for (int32_t i = 0; i < d->paraStyles.count; ++i) out.push_back(d->paraStyles.entries[i].name);
    return out;
  };
  const std::vector<std::u16string> styles = names(da);

  // The project is closed without saving.
  for (VIEWSTR*& v : views_)
    if (v == a) v = nullptr;
  winFreeLoadedDocument(a);
  CLIPBOARDSTR* clip = txtInternalClipboard();
  ASSERT_EQ(clip->scratch, 1);
  ASSERT_NE(clip->source, nullptr);
  EXPECT_EQ(names(clip->source), styles);

  // Pasted at the end of the second project's insert title, saved,
  // reopened.
  OBJECTSTR* frameB = EnterFrame(b, 2);
  ASSERT_NE(frameB, nullptr);
  ASSERT_EQ(txtRunEditScript(b, "key end\n", &out), 1) << out;
  winViewCommand(b, kPaste, 0, 0);
  SaveAs(b, "b-formats.kvd");
  VIEWSTR* r = Open("b-formats.kvd");
  ASSERT_NE(r, nullptr);
  DOCUMENTSTR* d = r->document;
  OBJECTSTR* frameR = EnterFrame(r, 2);
  ASSERT_NE(frameR, nullptr);
  const PARAGRAPHSTR* p = static_cast<TEXTFRAMESTR*>(frameR)->store->first;
  auto text = [](const PARAGRAPHSTR* q) {
    std::u16string t;
    for (uint32_t i = 0; i < q->length;) {
      const uint32_t n = txtElementLength(q->text, i, q->length);
      if (q->text[i] >= TC_GAP || q->text[i] == TC_TAB) t.push_back(q->text[i]);
      i += n ? n : 1;
    }
    return t;
  };
  while (p && text(p) != u"Tracks\tone") p = p->next;
  ASSERT_NE(p, nullptr);
  auto rgb = [&](uint32_t index) -> int64_t {
    return static_cast<int32_t>(index) < d->colours.count ? d->colours.entries[index].rgb : -1;
  };
  ASSERT_LT(p->paraFormat, d->paraFormats.count);
  const PARAFMTSTR& f = d->paraFormats.entries[p->paraFormat];
  ASSERT_LT(f.tabList, d->tabLists.count);
  const TABLISTSTR& t = d->tabLists.entries[f.tabList];
  ASSERT_EQ(t.count, 2);
  EXPECT_EQ(t.defaultDistance, 600);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(t.stops[i].kind, stops[i].kind);
    EXPECT_EQ(t.stops[i].leader, stops[i].leader);
    EXPECT_EQ(t.stops[i].position, stops[i].position);
  }
  ASSERT_LT(f.bullet, d->bullets.count);
  const BULLETSTR& bu = d->bullets.entries[f.bullet];
  EXPECT_EQ(bu.kind, 4);
  EXPECT_EQ(bu.value4, 360);
  EXPECT_EQ(bu.value6, 180);
  EXPECT_EQ(bu.value10, 0x25CF);
  EXPECT_EQ(rgb(bu.color), kTeal);
  ASSERT_LT(f.border, d->paraBorders.count);
  const BORDERSTR& bo = d->paraBorders.entries[f.border];
  EXPECT_EQ(bo.outline.kind, 2);
  EXPECT_EQ(bo.outline.width[0], 20);
  EXPECT_EQ(bo.outline.width[2], 60);
  EXPECT_EQ(rgb(bo.outline.color), kTeal);
  EXPECT_EQ(bo.distances[0], 90);
  EXPECT_EQ(bo.shade.kind, 1);
  EXPECT_EQ(bo.shade.value1, 100);
  EXPECT_EQ(rgb(bo.shade.color1), kTeal);
  EXPECT_EQ(bo.flags & 1, 1);
  // "Tracks" in the style, "one" not.
  auto styleAt = [&](uint32_t offset) -> std::u16string {
    const int32_t cf = txtFormatAtOffset(d, p, offset);
    if (cf < 0 || cf >= d->charFormats.count) return u"?";
    const int32_t s = d->charFormats.entries[cf].style;
    return s >= 0 && s < d->charStyles.count ? d->charStyles.entries[s].name : u"-";
  };
  uint32_t at = 0;
  while (at < p->length && p->text[at] != u'T') at += std::max<uint32_t>(1, txtElementLength(p->text, at, p->length));
  ASSERT_LT(at, p->length);
  EXPECT_EQ(styleAt(at + 1), u"Loud tracks");
  EXPECT_NE(styleAt(p->length), u"Loud tracks");
  const int32_t cf = txtFormatAtOffset(d, p, at + 1);
  ASSERT_GE(cf, 0);
  const CHARFMTSTR& c = d->charFormats.entries[cf];
  EXPECT_EQ(c.size, 360);
  EXPECT_EQ(c.attributes & CF_WEIGHT, 7);
  EXPECT_NE(c.attributes & CF_ITALIC, 0);
  EXPECT_EQ(rgb(c.color), kTeal);
  const int32_t loudR = dlgFindCharStyle(d, u"Loud tracks");
  ASSERT_GE(loudR, 0);
  const CHARFMTSTR& sf = d->charFormats.entries[d->charStyles.entries[loudR].charFormat];
  EXPECT_EQ(sf.size, 360);
  EXPECT_EQ(rgb(sf.color), kTeal);
}

// A frame whose text holds a counter field is cut or deleted only after
// the user confirms it: "no" leaves the frame and the clipboard alone,
// Copy never asks, and the saved project shows what was confirmed.
TEST_F(ClipboardJourney, CuttingOrDeletingACounterFrameAsksFirst) {
  VIEWSTR* v = OpenCopy("a.kvd");
  ASSERT_NE(v, nullptr);
  OBJECTSTR* frame = EnterFrame(v, 1);
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(mrgInsertCounterField(v, nullptr), 1);
  const std::string before = SaveAs(v, "counter.kvd");
  auto onPage = [&](const OBJECTSTR* object) {
    for (const OBJECTSTR* o = v->document->pages[0].firstObject; o; o = o->next)
      if (o == object) return true;
    return false;
  };
  const struct {
    const char* what;
    uint32_t command;     // 455 Cut, 456 Copy, 0 the Delete key
    const char* answer;   // null: not asked
    bool gone;
  } steps[] = {
      {"copy", kCopy, nullptr, false},
      {"cut refused", kCut, "dialog 1220: cancel", false},
      {"delete refused", 0, "dialog 1220: cancel", false},
      {"cut confirmed", kCut, "dialog 1220: ok", true},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    txtClearClipboard(txtInternalClipboard());
    SelectObject(v, frame);
    if (step.answer) { ASSERT_TRUE(gxScriptAdd(step.answer)); }
    if (step.command) winViewCommand(v, step.command, 0, 0);
    else txtCutCopyCommand(v, 2);
    EXPECT_EQ(gxScriptPending(), 0u);
    EXPECT_EQ(onPage(frame), !step.gone);
    const int32_t kind = txtInternalClipboard()->kind;
    EXPECT_EQ(kind, step.command == kCopy || step.gone ? CLIP_OBJECT : CLIP_EMPTY);
    if (!step.gone && step.command != kCopy) {
      EXPECT_EQ(SaveAs(v, "refused.kvd"), before);
    }
  }
  EXPECT_NE(SaveAs(v, "cut.kvd"), before);
  ASSERT_EQ(gxUndo(nullptr), 1);
  EXPECT_EQ(SaveAs(v, "undone.kvd"), before);
}

// kvedit runs the view's Cut, Copy and Paste from a script against one
// project and saves it; the saved project reopens with the pasted text.
TEST_F(ClipboardJourney, KveditCutsCopiesAndPastesThroughTheViewCommands) {
  ASSERT_TRUE(kvtest::WriteFile("summer.kvd", sample_));
  ASSERT_TRUE(kvtest::WriteFile("edit.txt",
                                "key shift+end\n"
                                "view-command 456\n"
                                "key end\n"
                                "view-command 457\n"
                                "key shift+home\n"
                                "view-command 455\n"
                                "view-command 457\n"
                                "view-command 457\n"
                                "undo\n"
                                "dump\n"));
  const ToolRun run = RunTool("kvedit", "summer.kvd edit.txt edited.kvd --frame 1");
  ASSERT_EQ(run.status, 0);
  ASSERT_FALSE(run.lines.empty());
  EXPECT_EQ(run.lines[0],
            "text: |Summer{f} bold{f} large{f} Mix, volume twoSummer{f} bold{f} large{f} Mix, volume two||");
  // The saved project reopens with the text as the script left it.
  VIEWSTR* v = Open("edited.kvd");
  ASSERT_NE(v, nullptr);
  OBJECTSTR* frame = EnterFrame(v, 1);
  ASSERT_NE(frame, nullptr);
  const std::string dump = txtDumpEditState(v);
  EXPECT_EQ(dump.substr(0, dump.find('\n')), run.lines[0]);
}

}  // namespace
