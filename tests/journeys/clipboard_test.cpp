// Cut, Copy and Paste between two documents as a user works them: a
// formatted paragraph and a group copied from one project with the view's
// Copy command, pasted into a second with Paste, each paste undone and
// redone to the bytes the user's saves write, both projects saved and the
// second reopened with the formats, the group's members and their anchors
// as they were; and the same text edits through kvedit's script of view
// commands.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "canvas/groupanchor.h"
#include "data/fieldinsert.h"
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
#include "store/objclipboard.h"
#include "store/tablecells.h"
#include "text/charfmt.h"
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
