// Text on the clipboard and the system clipboard exchange, on the rich test
// document: ranges copied with the format in effect at their start, text
// published for other programs and read back from them, the private
// format's descriptor read as outside data, content kept in the scratch
// document when its document closes, and pictures from other programs.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "canvas/objects.h"
#include "doc/document.h"
#include "doc/objects.h"
#include "doc/objtypes.h"
#include "doc/pages.h"
#include "doc/textstore.h"
#include "doc/view.h"
#include "gxmemman/pool.h"
#include "gxwin/clipboard.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"
#include "gxwin/ole.h"
#include "gxwin/picture.h"
#include "kvos/utf.h"
#include "kvpictures.h"
#include "kvtest.h"
#include "store/tests/storetest.h"
#include "edit/objclipboard.h"
#include "store/objclone.h"
#include "edit/tablecells.h"
#include "edit/undo.h"
#include "text/editscript.h"
#include "text/layout.h"
#include "text/textenter.h"
#include "text/textstore.h"
#include "windows/docio.h"
#include "windows/docrec.h"

extern const GXRESTABLE gxres_kvl;

namespace {

// A chain's paragraphs as the edit dump shows them: control elements as
// {f} format, {o} object, {F} field, {-} optional hyphen; '|' between.
std::string Show(const PARAGRAPHSTR* chain) {
  std::string out;
  for (const PARAGRAPHSTR* p = chain; p; p = p->next) {
    if (p != chain) out += '|';
    for (uint32_t i = 0; i < p->length;) {
      const uint32_t n = txtElementLength(p->text, i, p->length);
      switch (p->text[i]) {
        case TC_FORMAT: out += "{f}"; break;
        case TC_OBJECT: out += "{o}"; break;
        case TC_FIELD: out += "{F}"; break;
        case TC_HYPHEN: out += "{-}"; break;
        case TC_LINEBREAK: out += "\\n"; break;
        default: out += kvos::ToUtf8(std::u16string(1, p->text[i]));
      }
      i += n ? n : 1;
    }
  }
  return out;
}

// What another program reads from the system clipboard as text.
std::u16string SystemText() {
  std::u16string out;
  if (!gxOpenClipboard(HWND())) return u"(not opened)";
  if (gxOpenClipboardFormat(GXCF_UNICODETEXT))
    for (int32_t c = gxReadClipboardChar(); c > 0; c = gxReadClipboardChar()) out.push_back(static_cast<char16_t>(c));
  gxCloseClipboard();
  return out;
}

class ClipText : public ::testing::Test {
 protected:
  void SetUp() override {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    gxScriptClear();
    gxClearUndo(nullptr);
    gxTestResetClipboard();
    txtClearClipboard(txtInternalClipboard());
    dir_ = kvtest::NewTempDir("cliptext");
    sample_ = kvtest::ReadFile(std::string(KV_SOURCE_DIR) + "/tests/fixtures/summer.kvd");
    ASSERT_FALSE(sample_.empty());
  }
  void TearDown() override {
    gxClearUndo(nullptr);
    txtClearClipboard(txtInternalClipboard());
    gxTestResetClipboard();
    for (VIEWSTR* v : views_)
      if (v) winFreeLoadedDocument(v);
    EXPECT_EQ(gxScriptUnscripted(), 0);
  }
  VIEWSTR* Open(const std::string& name) {
    const std::string path = dir_ + "/" + name;
    if (!kvtest::WriteFile(path, sample_)) return nullptr;
    VIEWSTR* v = winLoadDocument(kvos::ToUtf16(path).c_str());
    views_.push_back(v);
    return v;
  }
  void Close(VIEWSTR* v) {
    for (VIEWSTR*& k : views_)
      if (k == v) k = nullptr;
    winFreeLoadedDocument(v);
  }
  // The caret at the start of the n-th text frame's text, in the text
  // tool, as a click into it puts it.
  static TEXTSTORESTR* EnterFrame(VIEWSTR* v, int32_t n) {
    DOCUMENTSTR* d = v->document;
    for (int32_t p = 0; p < d->pageCount; ++p) {
      for (OBJECTSTR* o = d->pages[p].firstObject; o; o = o->next) {
        if (o->type != OBJ_TEXTFRAME || !static_cast<TEXTFRAMESTR*>(o)->store || n-- != 0) continue;
        v->currentPage = p;
        v->design = o->design;
        v->block = o->block;
        v->layout = o->layout;
        v->toolMode = 1;
        txtFrameEnterText(v, o, 0);
        return static_cast<TEXTFRAMESTR*>(o)->store;
      }
    }
    return nullptr;
  }
  static void Select(VIEWSTR* v, TEXTSTORESTR* s, PARAGRAPHSTR* a, uint16_t from, PARAGRAPHSTR* b, uint16_t to) {
    TEXTPOSSTR anchor{}, caret{};
    anchor.paragraph = a;
    anchor.offset = from;
    caret.paragraph = b;
    caret.offset = to;
    ASSERT_EQ(txtSetSelection(s, v, &caret, &anchor, 1), 1);
  }
  static std::string Script(VIEWSTR* v, const std::string& script) {
    std::string out;
    EXPECT_EQ(txtRunEditScript(v, script, &out), 1) << out;
    return out;
  }
  static std::string StoreText(VIEWSTR* v) {
    const std::string dump = txtDumpEditState(v);
    return dump.substr(0, dump.find('\n'));
  }

  std::string dir_, sample_;
  std::vector<VIEWSTR*> views_;
};

// The frame's first paragraph: "Summer{f} bold{f} large{f} Mix, volume two"
// (format elements at 6, 16 and 27, five units each).
TEST_F(ClipText, ACopiedRangeStartsWithTheFormatInEffectThere) {
  VIEWSTR* v = Open("a.kvd");
  ASSERT_NE(v, nullptr);
  TEXTSTORESTR* s = EnterFrame(v, 1);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(Show(s->first), "Summer{f} bold{f} large{f} Mix, volume two|");
  struct Case {
    uint16_t from, to;
    const char* want;
  } const cases[] = {
      {0, 6, "Summer"},
      {12, 16, "{f}bold"},
      {22, 27, "{f}{f}large"},
      {33, 48, "{f}{f}{f}Mix, volume two"},
      {0, 48, "Summer{f} bold{f} large{f} Mix, volume two"},
      {6, 11, "{f}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want);
    Select(v, s, s->first, c.from, s->first, c.to);
    ASSERT_EQ(txtCutCopyCommand(v, 0), 1);
    const CLIPBOARDSTR* clip = txtInternalClipboard();
    ASSERT_EQ(clip->kind, CLIP_TEXT);
    EXPECT_EQ(clip->source, v->document);
    EXPECT_EQ(Show(static_cast<PARAGRAPHSTR*>(clip->data)), c.want);
  }
  // The text is unchanged by copying, and nothing was made undoable.
  EXPECT_EQ(Show(s->first), "Summer{f} bold{f} large{f} Mix, volume two|");
}

TEST_F(ClipText, ThreeParagraphsGoOutAsLinesOfPlainText) {
  VIEWSTR* v = Open("a.kvd");
  ASSERT_NE(v, nullptr);
  TEXTSTORESTR* s = EnterFrame(v, 1);
  ASSERT_NE(s, nullptr);
  Script(v, "key end\nkey enter\ntype second\\nline\nkey enter\ntype third\n");
  PARAGRAPHSTR* a = s->first;
  ASSERT_TRUE(a->next && a->next->next);
  Select(v, s, a, 33, a->next->next, 3);
  ASSERT_EQ(txtCutCopyCommand(v, 0), 1);
  const CLIPBOARDSTR* clip = txtInternalClipboard();
  ASSERT_EQ(clip->kind, CLIP_TEXT);
  EXPECT_EQ(Show(static_cast<PARAGRAPHSTR*>(clip->data)), "{f}{f}{f}Mix, volume two|second\\nline|thi");
  EXPECT_TRUE(txtClipboardIsOwn(txtPrivateClipboardFormat()));
  // Other programs read the characters alone, CR LF between paragraphs.
  EXPECT_EQ(SystemText(), u"Mix, volume two\r\nsecond\nline\r\nthi");
  // Once another program puts text there, the clipboard is no longer the
  // designer's.
  ASSERT_TRUE(gxTestSetForeignClipboardText("other"));
  EXPECT_FALSE(txtClipboardIsOwn(txtPrivateClipboardFormat()));
}

TEST_F(ClipText, ElementsAreLeftOutOfThePublishedText) {
  VIEWSTR* v = Open("a.kvd");
  ASSERT_NE(v, nullptr);
  DOCUMENTSTR* d = v->document;
  // Element units that are letters must not leak into the text, and the
  // characters around an element must all arrive.
  const std::u16string format{TC_FORMAT, 0, u'x', u'y', TC_FORMAT};
  const std::u16string object{TC_OBJECT, 0, u'i', u'h', u'h', TC_OBJECT};
  const std::u16string field{TC_FIELD, 2, u'k', u'Q', u'R', 255, 2, TC_FIELD};
  struct Case {
    const char* name;
    std::vector<std::u16string> paragraphs;
    std::u16string want;
  };
  const std::vector<Case> cases = {
      {"format between characters", {u"ab" + format + u"cd"}, u"abcd"},
      {"elements at both ends", {format + u"mid" + object}, u"mid"},
      {"field and optional hyphen", {u"a" + field + u"b" + std::u16string(1, TC_HYPHEN) + u"c"}, u"abc"},
      {"elements back to back", {object + format + field}, u""},
      {"tab and line break kept", {u"a\tb\nc"}, u"a\tb\nc"},
      {"element cut short at the end", {u"ab" + format.substr(0, 3)}, u"ab"},
      {"paragraphs", {u"one" + format, u"", format + u"two"}, u"one\r\n\r\ntwo"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PARAGRAPHSTR* head = nullptr;
    PARAGRAPHSTR* tail = nullptr;
    for (const std::u16string& text : c.paragraphs) {
      PARAGRAPHSTR* p = docNewParagraph(d, static_cast<uint32_t>(text.size()), 0);
      ASSERT_NE(p, nullptr);
      std::memcpy(p->text, text.data(), text.size() * sizeof(GXCHAR));
      p->previous = tail;
      if (tail) tail->next = p;
      else head = p;
      tail = p;
    }
    CLIPBOARDSTR* clip = txtInternalClipboard();
    txtClearClipboard(clip);
    clip->kind = CLIP_TEXT;
    clip->data = head;
    clip->source = d;
    ASSERT_EQ(txtPublishClipboard(v, GXCF_TEXT, 0), 1);
    EXPECT_EQ(SystemText(), c.want);
  }
}

TEST_F(ClipText, AnotherProgramsTextArrivesAsPlainParagraphs) {
  struct Case {
    const char* name;
    std::string text;
    const char* want;  // the frame's text after the paste at the end of its first paragraph
  } const cases[] = {
      {"one line", "plain", "Summer{f} bold{f} large{f} Mix, volume twoplain|"},
      {"CR LF and CR end lines", "a\r\nb\rc", "Summer{f} bold{f} large{f} Mix, volume twoa|b|c|"},
      {"a lone LF stays in its line", "a\nb", "Summer{f} bold{f} large{f} Mix, volume twoa\\nb|"},
      {"control units are left out", std::string("x\x01\x02y\x03\x04\x05z\tw"),
       "Summer{f} bold{f} large{f} Mix, volume twoxyz\tw|"},
      {"non-ASCII text", "K\xc3\xb6ln \xe2\x82\xac", "Summer{f} bold{f} large{f} Mix, volume twoK\xc3\xb6ln \xe2\x82\xac|"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VIEWSTR* v = Open(std::string("t") + std::to_string(&c - cases) + ".kvd");
    ASSERT_NE(v, nullptr);
    TEXTSTORESTR* s = EnterFrame(v, 1);
    ASSERT_NE(s, nullptr);
    Script(v, "key end\n");
    ASSERT_TRUE(gxTestSetForeignClipboardText(c.text.c_str()));
    ASSERT_EQ(txtPasteCommand(v, 0), 1);
    EXPECT_EQ(Show(s->first), c.want);
    EXPECT_EQ(txtInternalClipboard()->kind, CLIP_EMPTY);  // used up by the paste
    std::string why;
    EXPECT_EQ(txtCheckEditInvariants(v, &why), 1) << why;
    // One undo step puts the text back.
    ASSERT_EQ(gxUndo(nullptr), 1);
    EXPECT_EQ(Show(s->first), "Summer{f} bold{f} large{f} Mix, volume two|");
    Close(v);
  }
}

TEST_F(ClipText, ALineLongerThanAParagraphGoesOnInTheNext) {
  VIEWSTR* v = Open("a.kvd");
  ASSERT_NE(v, nullptr);
  ASSERT_NE(EnterFrame(v, 1), nullptr);
  const std::string line(70000, 'x');
  ASSERT_TRUE(gxTestSetForeignClipboardText(line.c_str()));
  ASSERT_EQ(txtTakeSystemClipboardText(HWND(), v->document), 1);
  const CLIPBOARDSTR* clip = txtInternalClipboard();
  ASSERT_EQ(clip->kind, CLIP_SYSTEM_TEXT);
  size_t total = 0;
  int paragraphs = 0;
  for (const PARAGRAPHSTR* p = static_cast<PARAGRAPHSTR*>(clip->data); p; p = p->next) {
    total += p->length;
    ++paragraphs;
  }
  EXPECT_EQ(total, line.size());
  EXPECT_EQ(paragraphs, 2);
  // Not the designer's own content: the pasting document frees it.
  docFreeParagraphChain(v->document, static_cast<PARAGRAPHSTR*>(clip->data));
  *txtInternalClipboard() = CLIPBOARDSTR{};
}

TEST_F(ClipText, TextCopiedFromAClosedDocumentStillPastes) {
  VIEWSTR* a = Open("a.kvd");
  VIEWSTR* b = Open("b.kvd");
  ASSERT_TRUE(a && b);
  TEXTSTORESTR* s = EnterFrame(a, 1);
  ASSERT_NE(s, nullptr);
  Select(a, s, s->first, 12, s->first, 48);
  ASSERT_EQ(txtCutCopyCommand(a, 0), 1);
  Close(a);
  const CLIPBOARDSTR* clip = txtInternalClipboard();
  ASSERT_EQ(clip->kind, CLIP_TEXT);
  EXPECT_EQ(clip->scratch, 1);
  EXPECT_TRUE(txtClipboardIsOwn(txtPrivateClipboardFormat()));
  TEXTSTORESTR* t = EnterFrame(b, 2);
  ASSERT_NE(t, nullptr);
  Script(b, "key end\n");
  ASSERT_EQ(txtPasteCommand(b, 0), 1);
  EXPECT_EQ(Show(t->first), "Summer{f} bold{f} large{f} Mix, the insert{f}bold{f} large{f} Mix, volume two|");
  // Pasting again gives the same text again: the clipboard is not used up.
  ASSERT_EQ(txtPasteCommand(b, 0), 1);
  EXPECT_EQ(Show(t->first),
            "Summer{f} bold{f} large{f} Mix, the insert{f}bold{f} large{f} Mix, volume two{f}bold{f} large{f} Mix, "
            "volume two|");
}

TEST_F(ClipText, ObjectsCopiedFromAClosedDocumentStillPaste) {
  VIEWSTR* a = Open("a.kvd");
  VIEWSTR* b = Open("b.kvd");
  ASSERT_TRUE(a && b);
  // The group of the first page, selected with the pointer.
  OBJECTSTR* group = nullptr;
  for (OBJECTSTR* o = a->document->pages[0].firstObject; o; o = o->next)
    if (o->type == OBJ_GROUP) group = o;
  ASSERT_NE(group, nullptr);
  const int32_t members = static_cast<GROUPSTR*>(group)->memberCount;
  const int32_t groupX = group->x;
  a->toolMode = 5;
  a->currentPage = 0;
  group->state |= OS_SELECTED;
  a->selectedCount = 1;
  a->currentObject = group;
  ASSERT_EQ(txtCutCopyCommand(a, 0), 1);
  Close(a);
  const CLIPBOARDSTR* clip = txtInternalClipboard();
  ASSERT_EQ(clip->kind, CLIP_OBJECT);
  EXPECT_EQ(clip->scratch, 1);
  b->toolMode = 5;
  b->currentPage = 0;
  int before = 0;
  for (OBJECTSTR* o = b->document->pages[0].firstObject; o; o = o->next) ++before;
  ASSERT_EQ(txtPasteCommand(b, 0), 1);
  int after = 0;
  OBJECTSTR* pasted = b->currentObject;
  for (OBJECTSTR* o = b->document->pages[0].firstObject; o; o = o->next) ++after;
  EXPECT_EQ(after, before + 1);
  ASSERT_NE(pasted, nullptr);
  ASSERT_EQ(pasted->type, OBJ_GROUP);
  EXPECT_EQ(static_cast<GROUPSTR*>(pasted)->memberCount, members);
  // Copy moved the copy 600 units right and down, and the paste put it
  // there (no window limits the place).
  EXPECT_EQ(pasted->x, clip->bounds[0]);
  EXPECT_EQ(pasted->y, clip->bounds[1]);
  EXPECT_EQ(clip->bounds[0], groupX + 600);
}

// Objects copied in the designer, then text copied in another program:
// Paste in a text frame takes the other program's text, the newer
// content on the system clipboard, and leaves the page's objects alone.
TEST_F(ClipText, AnotherProgramsTextCopiedAfterObjectsIsWhatTextPastes) {
  VIEWSTR* v = Open("a.kvd");
  ASSERT_NE(v, nullptr);
  OBJECTSTR* group = nullptr;
  for (OBJECTSTR* o = v->document->pages[0].firstObject; o; o = o->next)
    if (o->type == OBJ_GROUP) group = o;
  ASSERT_NE(group, nullptr);
  v->toolMode = 5;
  v->currentPage = 0;
  group->state |= OS_SELECTED;
  v->selectedCount = 1;
  v->currentObject = group;
  ASSERT_EQ(txtCutCopyCommand(v, 0), 1);
  group->state &= static_cast<uint8_t>(~OS_SELECTED);
  v->selectedCount = 0;
  v->currentObject = nullptr;
  ASSERT_EQ(txtInternalClipboard()->kind, CLIP_OBJECT);
  ASSERT_TRUE(gxTestSetForeignClipboardText("plain"));
  TEXTSTORESTR* s = EnterFrame(v, 1);
  ASSERT_NE(s, nullptr);
  Script(v, "key end\n");
  auto count = [&] {
    int n = 0;
    for (int32_t p = 0; p < v->document->pageCount; ++p)
      for (OBJECTSTR* o = v->document->pages[p].firstObject; o; o = o->next) ++n;
    return n;
  };
  const int before = count();
  ASSERT_EQ(txtPasteCommand(v, 0), 1);
  EXPECT_EQ(Show(s->first), "Summer{f} bold{f} large{f} Mix, volume twoplain|");
  EXPECT_EQ(count(), before);
}

// In a label project each object belongs to a layout, label block and
// design row; a pasted copy belongs to the one the view shows, wherever
// the original came from.
TEST_F(ClipText, PastedObjectsBelongToTheDesignTheViewShows) {
  VIEWSTR* a = Open("a.kvd");
  VIEWSTR* b = Open("b.kvd");
  ASSERT_TRUE(a && b);
  ASSERT_EQ(a->document->documentKind, DOCKIND_LABEL);
  OBJECTSTR* frame = nullptr;
  for (OBJECTSTR* o = a->document->pages[0].firstObject; o; o = o->next)
    if (o->type == OBJ_TEXTFRAME && o->layout == 1 && o->block == 1) frame = o;
  ASSERT_NE(frame, nullptr);
  a->toolMode = 5;
  a->currentPage = 0;
  a->layout = 1;
  a->block = 1;
  a->design = 0;
  frame->state |= OS_SELECTED;
  a->selectedCount = 1;
  a->currentObject = frame;
  ASSERT_EQ(txtCutCopyCommand(a, 0), 1);
  b->toolMode = 5;
  b->currentPage = 0;
  b->layout = 0;
  b->block = 0;
  b->design = 0;
  ASSERT_EQ(txtPasteCommand(b, 0), 1);
  OBJECTSTR* pasted = b->currentObject;
  ASSERT_NE(pasted, nullptr);
  EXPECT_EQ(pasted->layout, 0);
  EXPECT_EQ(pasted->block, 0);
  EXPECT_EQ(pasted->design, 0);
}

namespace {

std::vector<OBJECTSTR*> Chain(OBJECTSTR* first) {
  std::vector<OBJECTSTR*> out;
  for (OBJECTSTR* o = first; o; o = o->next) out.push_back(o);
  return out;
}

bool Holds(const std::vector<OBJECTSTR*>& chain, const OBJECTSTR* o) {
  return std::find(chain.begin(), chain.end(), o) != chain.end();
}

}  // namespace

// Taking an object for the clipboard. Copy makes a copy 600 units right
// and down and leaves the page, the selection and the current object as
// they were; Cut takes the object itself off its page and out of the
// selection, and the view lets go of it when it was the current object.
// Either way the playlist-frame mark stays behind and the bounds grow by
// the rectangle of what was taken.
TEST_F(ClipText, AnObjectTakenForTheClipboardIsCopiedOrUnlinked) {
  const struct {
    const char* name;
    int32_t cut;
    bool current;  // the taken object is the view's current object
  } cases[] = {{"copy", 0, true}, {"cut-current", 1, true}, {"cut-other", 1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    VIEWSTR* v = Open(std::string(c.name) + ".kvd");
    ASSERT_NE(v, nullptr);
    DOCUMENTSTR* d = v->document;
    v->toolMode = 5;
    v->currentPage = 0;
    OBJECTSTR* o = d->pages[0].firstObject;
    ASSERT_TRUE(o && o->next);
    OBJECTSTR* other = o->next;
    o->state |= OS_SELECTED;
    o->designFlags |= 0x2;
    v->selectedCount = 1;
    v->currentObject = c.current ? o : other;
    const int32_t x = o->x, y = o->y, w = o->width, h = o->height;
    // An object far up and left was taken before this one.
    int32_t bounds[4] = {-5000, -5000, -4000, -4000};
    OBJECTSTR* taken = txtTakeObjectForClipboard(d, v, o, c.cut, bounds);
    ASSERT_NE(taken, nullptr);
    const int32_t shift = c.cut ? 0 : 600;
    EXPECT_EQ(taken->x, x + shift);
    EXPECT_EQ(taken->y, y + shift);
    EXPECT_EQ(taken->designFlags & 0x2, 0u);
    EXPECT_FALSE(taken->state & OS_SELECTED);
    EXPECT_FALSE(taken->flags & OF_INLINE);
    EXPECT_FALSE(Holds(Chain(d->pages[0].firstObject), taken));
    EXPECT_EQ(bounds[0], -5000);
    EXPECT_EQ(bounds[1], -5000);
    EXPECT_EQ(bounds[2], x + shift + w);
    EXPECT_EQ(bounds[3], y + shift + h);
    if (c.cut) {
      EXPECT_EQ(taken, o);
      EXPECT_EQ(v->selectedCount, 0);
      EXPECT_EQ(v->currentObject, c.current ? nullptr : other);
    } else {
      EXPECT_NE(taken, o);
      EXPECT_TRUE(Holds(Chain(d->pages[0].firstObject), o)) << "the original stays";
      EXPECT_TRUE(o->state & OS_SELECTED);
      EXPECT_EQ(o->designFlags & 0x2, 0x2u) << "the original keeps its mark";
      EXPECT_EQ(v->selectedCount, 1);
      EXPECT_EQ(v->currentObject, o);
    }
    objFree(d, taken);
    Close(v);
  }
}

// An array of objects is copied into another document whole, or not at
// all: an object that cannot be copied (a record of no known type) fails
// the array and leaves no copies behind; the originals stay where they are.
TEST_F(ClipText, ObjectArraysAreCopiedWholeOrNotAtAll) {
  VIEWSTR* a = Open("a.kvd");
  VIEWSTR* b = Open("b.kvd");
  ASSERT_TRUE(a && b);
  const std::vector<OBJECTSTR*> page = Chain(a->document->pages[0].firstObject);
  ASSERT_GE(page.size(), 2u);
  OBJECTSTR* copies = nullptr;
  {
    OBJECTSTR** made = txtCloneObjectArray(b->document, a->document, page.data(), 2);
    ASSERT_NE(made, nullptr);
    for (int32_t i = 0; i < 2; ++i) {
      ASSERT_NE(made[i], nullptr);
      EXPECT_NE(made[i], page[static_cast<size_t>(i)]);
      EXPECT_EQ(made[i]->type, page[static_cast<size_t>(i)]->type);
      EXPECT_EQ(made[i]->page, -1);
      EXPECT_EQ(made[i]->next, nullptr);
    }
    copies = made[0];
    txtFreeObjectArray(b->document, made, 2);
  }
  EXPECT_NE(copies, nullptr);
  OBJECTSTR unknown{};
  unknown.type = 99;
  OBJECTSTR* mixed[] = {page[0], page[1], &unknown};
  EXPECT_EQ(txtCloneObjectArray(b->document, a->document, mixed, 3), nullptr);
  OBJECTSTR* withGap[] = {page[0], nullptr};
  EXPECT_EQ(txtCloneObjectArray(b->document, a->document, withGap, 2), nullptr);
  EXPECT_EQ(txtCloneObjectArray(b->document, a->document, page.data(), 0), nullptr);
  EXPECT_EQ(Chain(a->document->pages[0].firstObject), page);
  // Freeing takes null entries and a null array.
  OBJECTSTR** sparse = static_cast<OBJECTSTR**>(vmAlloc(2 * sizeof(OBJECTSTR*), 1));
  ASSERT_NE(sparse, nullptr);
  sparse[1] = txtCloneObject(b->document, a->document, page[0], 1);
  txtFreeObjectArray(b->document, sparse, 2);
  txtFreeObjectArray(b->document, nullptr, 3);
}

// Pasting one object: a copy of the clipboard's object (which stays the
// clipboard's and keeps its marks; the copy is the user's own, not made by
// an adaptive design) or the object given, moved, linked after the given
// object and selected in place of the selection or added to it. An object
// the adaptive designs refuse is not pasted: a copy made for it is freed,
// an object given stays the caller's, and the selection stays.
TEST_F(ClipText, OneObjectPastedIsMovedLinkedAndSelected) {
  VIEWSTR* a = Open("a.kvd");
  VIEWSTR* b = Open("b.kvd");
  ASSERT_TRUE(a && b);
  OBJECTSTR* group = nullptr;
  for (OBJECTSTR* o = a->document->pages[0].firstObject; o; o = o->next)
    if (o->type == OBJ_GROUP) group = o;
  ASSERT_NE(group, nullptr);
  a->toolMode = 5;
  a->currentPage = 0;
  group->state |= OS_SELECTED;
  a->selectedCount = 1;
  a->currentObject = group;
  ASSERT_EQ(txtCutCopyCommand(a, 0), 1);
  CLIPBOARDSTR* clip = txtInternalClipboard();
  ASSERT_EQ(clip->kind, CLIP_OBJECT);
  auto* held = static_cast<OBJECTSTR*>(clip->data);
  held->designFlags |= 1u;
  DOCUMENTSTR* d = b->document;
  b->toolMode = 5;
  b->currentPage = 0;
  OBJECTSTR* first = d->pages[0].firstObject;
  ASSERT_NE(first, nullptr);
  first->state |= OS_SELECTED;
  b->selectedCount = 1;
  static int32_t refuse = 0;
  auto* const savedRebind = txtRebindPastedObject;
  txtRebindPastedObject = [](DOCUMENTSTR*, VIEWSTR*, OBJECTSTR*) { return refuse; };
  const struct {
    const char* name;
    int32_t clone, replace, refused;
  } cases[] = {{"copy of the clipboard's, added", 1, 0, 0},
               {"copy of the clipboard's, replacing", 1, 1, 0},
               {"copy refused", 1, 1, 1},
               {"given, refused", 0, 1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    refuse = c.refused;
    const std::vector<OBJECTSTR*> before = Chain(d->pages[0].firstObject);
    auto selection = [&] {
      std::vector<OBJECTSTR*> out;
      for (OBJECTSTR* o : Chain(d->pages[0].firstObject))
        if (o->state & OS_SELECTED) out.push_back(o);
      return out;
    };
    const std::vector<OBJECTSTR*> selectedBefore = selection();
    const int32_t selected = b->selectedCount;
    OBJECTSTR* given = c.clone ? held : txtCloneObject(d, clip->source, held, 1);
    ASSERT_NE(given, nullptr);
    const int32_t x = given->x, y = given->y;
    OBJECTSTR* pasted = txtPasteObject(d, b, given, first, 0, 100, -50, c.clone, 0, c.replace);
    EXPECT_EQ(held->designFlags & 1u, 1u) << "the clipboard's object keeps its mark";
    EXPECT_EQ(held->page, -1) << "the clipboard's object is never linked";
    if (c.refused) {
      EXPECT_EQ(pasted, nullptr);
      EXPECT_EQ(Chain(d->pages[0].firstObject), before);
      EXPECT_EQ(b->selectedCount, selected);
      EXPECT_EQ(selection(), selectedBefore);
      if (!c.clone) {
        EXPECT_EQ(given->page, -1);
        objFree(d, given);
      }
      continue;
    }
    ASSERT_NE(pasted, nullptr);
    EXPECT_NE(pasted, held);
    EXPECT_EQ(pasted->designFlags & 1u, 0u);
    EXPECT_EQ(pasted->x, x + 100);
    EXPECT_EQ(pasted->y, y - 50);
    EXPECT_EQ(first->next, pasted) << "linked after the object given";
    EXPECT_EQ(pasted->page, 0);
    EXPECT_TRUE(pasted->state & OS_SELECTED);
    EXPECT_EQ(b->currentObject, pasted);
    // Added: the page's first object stays selected beside the new one.
    const std::vector<OBJECTSTR*> want =
        c.replace ? std::vector<OBJECTSTR*>{pasted} : std::vector<OBJECTSTR*>{first, pasted};
    EXPECT_EQ(selection(), want);
    EXPECT_EQ(b->selectedCount, c.replace ? 1 : selected + 1);
    EXPECT_EQ(Chain(d->pages[0].firstObject).size(), before.size() + 1);
  }
  txtRebindPastedObject = savedRebind;
  // A page the document does not have takes nothing.
  EXPECT_EQ(txtPasteObject(d, b, held, nullptr, d->pageCount + 5, 0, 0, 1, 0, 1), nullptr);
}

// Cut and copy of a text range into a clipboard record: the range as a
// chain of the view's document; a cut takes it out of the store; without a
// range nothing is taken and the record keeps what it held.
TEST_F(ClipText, TextTakenIntoAClipboardRecord) {
  const struct {
    const char* name;
    int32_t cut;
    uint16_t from, to;
    int32_t done;
    const char* taken;
    const char* left;
  } cases[] = {
      {"copy", 0, 0, 6, 1, "Summer", "Summer{f} bold{f} large{f} Mix, volume two|"},
      {"cut", 1, 0, 6, 1, "Summer", "{f} bold{f} large{f} Mix, volume two|"},
      {"no range", 1, 3, 3, 0, "held", "Summer{f} bold{f} large{f} Mix, volume two|"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    VIEWSTR* v = Open(std::string(c.name) + ".kvd");
    ASSERT_NE(v, nullptr);
    TEXTSTORESTR* s = EnterFrame(v, 1);
    ASSERT_NE(s, nullptr);
    Select(v, s, s->first, c.from, s->first, c.to);
    // A record of its own holding a chain already.
    CLIPBOARDSTR record{};
    PARAGRAPHSTR* mark = docNewParagraph(v->document, 4, 0);
    ASSERT_NE(mark, nullptr);
    std::memcpy(mark->text, u"held", 4 * sizeof(char16_t));
    record.kind = CLIP_TEXT;
    record.data = mark;
    record.source = v->document;
    EXPECT_EQ(txtCutCopyText(v, c.cut, &record), c.done);
    EXPECT_EQ(record.kind, CLIP_TEXT);
    EXPECT_EQ(record.source, v->document);
    EXPECT_EQ(Show(static_cast<PARAGRAPHSTR*>(record.data)), c.taken);
    EXPECT_EQ(Show(s->first), c.left);
    EXPECT_EQ(txtInternalClipboard()->kind, CLIP_EMPTY) << "the program's clipboard is not touched";
    EXPECT_EQ(SystemText(), u"") << "nothing is published";
    txtClearClipboard(&record);
    Close(v);
  }
}

// The private format's descriptor, built by hand from its layout.
TEST_F(ClipText, DescriptorBytesAreWrittenFieldByField) {
  CLIPDESCSTR d{};
  d.version = 1;
  d.kind = 4;
  d.process = 0x01020304;
  d.generation = 0xA0B0C0D0;
  d.count = 3;
  d.bounds[0] = -2;
  d.bounds[1] = 100;
  d.bounds[2] = 300;
  d.bounds[3] = 0x12345;
  d.windowX = 7;
  d.windowY = -1;
  uint8_t got[CLIPDESC_BYTES];
  txtWriteClipboardDescriptor(&d, got);
  const uint8_t want[CLIPDESC_BYTES] = {
      'K',  'V',  'C',  'B',                       // magic
      1,    0,                                     // version
      4,    0,                                     // kind
      4,    3,    2,    1,                         // process
      0xD0, 0xC0, 0xB0, 0xA0,                      // generation
      3,    0,    0,    0,                         // count
      0xFE, 0xFF, 0xFF, 0xFF, 100, 0, 0, 0,        // left, top
      0x2C, 1,    0,    0,    0x45, 0x23, 1, 0,    // right, bottom
      7,    0,    0,    0,                         // window x
      0xFF, 0xFF, 0xFF, 0xFF,                      // window y
  };
  EXPECT_EQ(std::memcmp(got, want, CLIPDESC_BYTES), 0);
  CLIPDESCSTR back{};
  ASSERT_EQ(txtReadClipboardDescriptor(want, CLIPDESC_BYTES, &back), 1);
  EXPECT_EQ(back.count, 3);
  EXPECT_EQ(back.bounds[3], 0x12345);
  EXPECT_EQ(back.windowY, -1);
}

TEST_F(ClipText, DescriptorsOfAnotherProcessOrVersionAreChecked) {
  CLIPDESCSTR good{};
  good.version = 1;
  good.kind = CLIP_OBJECTS;
  good.count = 2;
  good.bounds[2] = good.bounds[3] = 10;
  uint8_t base[CLIPDESC_BYTES];
  txtWriteClipboardDescriptor(&good, base);
  struct Case {
    const char* name;
    size_t offset;  // byte changed (or the size cut there)
    int value;      // -1: cut the size to offset
    int32_t ok;
  } const cases[] = {
      {"sound", 0, -2, 1},
      {"short", CLIPDESC_BYTES - 1, -1, 0},
      {"empty", 0, -1, 0},
      {"magic", 0, 'X', 0},
      {"version 2", 4, 2, 0},
      {"kind 0", 6, 0, 0},
      {"kind 6", 6, 6, 0},
      {"kind 3 with two objects", 6, 3, 0},
      {"no objects", 16, 0, 0},
      {"count past the limit", 19, 0x7F, 0},
      {"left beyond right", 20, 11, 0},
      {"top beyond bottom", 24, 11, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bytes(base, base + CLIPDESC_BYTES);
    if (c.value == -1) bytes.resize(c.offset);
    else if (c.value >= 0) bytes[c.offset] = static_cast<uint8_t>(c.value);
    EXPECT_EQ(txtReadClipboardDescriptor(bytes.data(), static_cast<uint32_t>(bytes.size()), nullptr), c.ok);
  }
  std::vector<uint8_t> longer(base, base + CLIPDESC_BYTES);
  longer.push_back(0);
  EXPECT_EQ(txtReadClipboardDescriptor(longer.data(), static_cast<uint32_t>(longer.size()), nullptr), 0);

  // A sound descriptor of another process is not this clipboard's content.
  VIEWSTR* v = Open("a.kvd");
  ASSERT_NE(v, nullptr);
  TEXTSTORESTR* s = EnterFrame(v, 1);
  Select(v, s, s->first, 0, s->first, 6);
  ASSERT_EQ(txtCutCopyCommand(v, 0), 1);
  ASSERT_TRUE(txtClipboardIsOwn(txtPrivateClipboardFormat()));
  uint32_t size = 0;
  ASSERT_TRUE(gxOpenClipboard(HWND()));
  const uint8_t* own = gxGetClipboardData(txtPrivateClipboardFormat(), &size);
  ASSERT_EQ(size, CLIPDESC_BYTES);
  CLIPDESCSTR mine{};
  ASSERT_EQ(txtReadClipboardDescriptor(own, size, &mine), 1);
  gxCloseClipboard();
  EXPECT_EQ(mine.process, static_cast<uint32_t>(getpid()));
  mine.process ^= 1;
  uint8_t other[CLIPDESC_BYTES];
  txtWriteClipboardDescriptor(&mine, other);
  ASSERT_TRUE(gxOpenClipboard(HWND()));
  ASSERT_TRUE(gxSetClipboardData(txtPrivateClipboardFormat(), other, CLIPDESC_BYTES));
  gxCloseClipboard();
  EXPECT_FALSE(txtClipboardIsOwn(txtPrivateClipboardFormat()));
}

TEST_F(ClipText, RandomDescriptorBytesNeverReadPastTheirEnd) {
  const uint32_t seed = std::random_device{}();
  std::printf("descriptor seed %u\n", seed);
  std::mt19937 rng(seed);
  CLIPDESCSTR d{};
  d.version = 1;
  d.kind = CLIP_OBJECT;
  d.count = 1;
  uint8_t base[CLIPDESC_BYTES];
  txtWriteClipboardDescriptor(&d, base);
  for (int i = 0; i < 20000; ++i) {
    std::vector<uint8_t> bytes(base, base + CLIPDESC_BYTES);
    const int flips = 1 + static_cast<int>(rng() % 4);
    for (int k = 0; k < flips; ++k) bytes[rng() % bytes.size()] = static_cast<uint8_t>(rng());
    bytes.resize(rng() % (CLIPDESC_BYTES + 4));
    // A small model of the rules: exact size, magic, version 1, kind 1-5,
    // a count that fits the kind, ordered bounds.
    bool ok = bytes.size() == CLIPDESC_BYTES && std::memcmp(bytes.data(), "KVCB", 4) == 0;
    auto i32 = [&](size_t at) {
      return static_cast<int32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
                                  static_cast<uint32_t>(bytes[at + 3]) << 24);
    };
    if (ok) {
      const int kind = bytes[6] | bytes[7] << 8;
      const int32_t count = i32(16);
      ok = (bytes[4] | bytes[5] << 8) == 1 && kind >= 1 && kind <= 5 &&
           (kind == 3 ? count == 1 : kind == 4 ? count >= 1 && count <= 1000000 : count == 0) &&
           i32(20) <= i32(28) && i32(24) <= i32(32);
    }
    ASSERT_EQ(txtReadClipboardDescriptor(bytes.data(), static_cast<uint32_t>(bytes.size()), nullptr), ok ? 1 : 0)
        << "seed " << seed << " round " << i;
  }
}

TEST_F(ClipText, APictureOfAnotherProgramBecomesAPictureObject) {
  VIEWSTR* v = Open("a.kvd");
  ASSERT_NE(v, nullptr);
  v->toolMode = 5;
  v->currentPage = 0;
  // A 3 x 2 picture naming no resolution: 300 dpi, 12 x 8 design units.
  const auto& png = storetest::kPng;
  ASSERT_TRUE(gxTestSetForeignClipboardData(GXCF_DIB, png.data(), static_cast<uint32_t>(png.size())));
  ASSERT_EQ(txtPasteCommand(v, 0), 1);
  OBJECTSTR* o = v->currentObject;
  ASSERT_NE(o, nullptr);
  ASSERT_EQ(o->type, OBJ_PICTURE);
  const auto* p = static_cast<PICTURESTR*>(o);
  ASSERT_NE(p->picture, nullptr);
  EXPECT_EQ(p->picture->naturalWidth, 3);
  EXPECT_TRUE(o->flags & OF_TYPE_2000);
  // Natural size inside a 120-unit margin.
  EXPECT_EQ(o->width, 12 + 240);
  EXPECT_EQ(o->height, 8 + 240);
  EXPECT_EQ(txtInternalClipboard()->kind, CLIP_OBJECT);

  // Bytes that are no picture: an error box says why, nothing changes.
  ASSERT_TRUE(gxTestSetForeignClipboardData(GXCF_DIB, "BMnone", 6));
  gxScriptAdd("box 2287 -> 1");
  const OBJECTSTR* held = static_cast<OBJECTSTR*>(txtInternalClipboard()->data);
  EXPECT_EQ(txtPastePictureFromClipboard(v->document, v, 0), 0);
  EXPECT_EQ(gxScriptPending(), 0u);
  EXPECT_EQ(txtInternalClipboard()->data, held);

  // Only a metafile picture on offer: Paste tries it and says it cannot
  // be read, rather than doing nothing.
  txtClearClipboard(txtInternalClipboard());
  ASSERT_TRUE(gxTestSetForeignClipboardData(GXCF_METAFILEPICT, "meta", 4));
  gxScriptAdd("box 2287 -> 1");
  EXPECT_EQ(txtPasteCommand(v, 0), 0);
  EXPECT_EQ(gxScriptPending(), 0u);
  EXPECT_EQ(txtInternalClipboard()->kind, CLIP_EMPTY);
}

// An OLE object another program put on the system clipboard: Paste in the
// pointer tool makes an OLE object of it with its bytes; a picture offered
// beside it is what Paste takes first; in the text tool nothing is pasted.
TEST_F(ClipText, AnOleObjectOfAnotherProgramIsPastedOutsideTextOnly) {
  VIEWSTR* v = Open("a.kvd");
  ASSERT_NE(v, nullptr);
  // Bytes that do not read as an object's parts are still kept as its data.
  const std::string object("opaque object bytes\0\xFF", 21);
  const uint32_t embedded = gxOleEmbeddedObjectFormat();
  const auto& png = storetest::kPng;
  auto offer = [&](bool picture) {
    gxTestResetClipboard();
    ASSERT_TRUE(gxOpenClipboard(HWND()));
    gxEmptyClipboard();
    gxSetClipboardData(embedded, object.data(), static_cast<uint32_t>(object.size()));
    if (picture) gxSetClipboardData(GXCF_DIB, png.data(), static_cast<uint32_t>(png.size()));
    gxCloseClipboard();
  };
  struct Case {
    const char* name;
    bool textTool, picture;
    int32_t pasted;
    int32_t type;
  } cases[] = {
      {"pointer tool", false, false, 1, OBJ_OLE},
      {"a picture beside it", false, true, 1, OBJ_PICTURE},
      {"text tool", true, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    txtClearClipboard(txtInternalClipboard());
    offer(c.picture);
    if (c.textTool) {
      ASSERT_NE(EnterFrame(v, 0), nullptr);
    } else {
      v->toolMode = 5;
      v->currentPage = 0;
    }
    OBJECTSTR* before = v->currentObject;
    ASSERT_EQ(txtPasteCommand(v, 0), c.pasted);
    if (!c.pasted) {
      EXPECT_EQ(v->currentObject, before);
      EXPECT_EQ(txtInternalClipboard()->kind, CLIP_EMPTY);
      continue;
    }
    OBJECTSTR* o = v->currentObject;
    ASSERT_NE(o, nullptr);
    ASSERT_EQ(o->type, c.type);
    EXPECT_EQ(o->page, 0);
    EXPECT_EQ(v->toolMode, 5);
    if (c.type == OBJ_OLE) {
      const auto* ole = static_cast<const GXOLEOBJECT*>(static_cast<OLEOBJSTR*>(o)->oleObject);
      ASSERT_NE(ole, nullptr);
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(ole->data), ole->length), object);
      // Data that does not read as an object has no extent: 300 x 300
      // units inside margins of 120.
      EXPECT_EQ(o->width, 300 + 240);
      EXPECT_EQ(o->height, 300 + 240);
    }
  }
}

// Damaged data on the system clipboard taken through Paste itself, in the
// text tool and in the pointer tool, with and without the designer's own
// objects held: descriptors of the private format that lie about their
// content, text in both forms cut short or holding what is no text, and
// pictures whose heads promise more than their bytes hold. Nothing is
// pasted from a lie, nothing huge is made, and the text and page stay
// whole; a picture that cannot be read says so.
TEST_F(ClipText, DamagedClipboardDataThroughPaste) {
  // The designer's own descriptor, to lie with.
  CLIPDESCSTR lie{};
  lie.version = 1;
  lie.kind = CLIP_OBJECTS;
  lie.process = static_cast<uint32_t>(getpid());
  lie.count = 1000000;
  lie.bounds[2] = lie.bounds[3] = 0x7FFFFFFF;
  uint8_t lying[CLIPDESC_BYTES];
  txtWriteClipboardDescriptor(&lie, lying);
  const std::string lyingBytes(reinterpret_cast<const char*>(lying), CLIPDESC_BYTES);
  // Pictures: a bitmap head of 100,000 x 100,000 pixels over no pixels, a
  // file head whose pixels start past the end, a PNG of 65,535 x 65,535
  // with a few bytes of data, and a sound PNG cut in its data.
  std::string hugeDib;
  kvtest::PutLe32(hugeDib, 40);
  kvtest::PutLe32(hugeDib, 100000);
  kvtest::PutLe32(hugeDib, 100000);
  kvtest::PutLe16(hugeDib, 1);
  kvtest::PutLe16(hugeDib, 24);
  for (int i = 0; i < 6; ++i) kvtest::PutLe32(hugeDib, 0);
  std::string farBmp = kvtest::MakeBmpFrom(kvtest::MakeDib(3, 2, [](uint32_t, uint32_t) { return 0x102030u; }));
  farBmp[10] = '\xF0';
  farBmp[11] = '\xFF';
  std::string hugePng("\x89PNG\r\n\x1a\n", 8);
  {
    std::string ihdr;
    kvtest::PutBe32(ihdr, 65535);
    kvtest::PutBe32(ihdr, 65535);
    ihdr += std::string("\x08\x06\x00\x00\x00", 5);
    kvtest::PngChunk(hugePng, "IHDR", ihdr);
    kvtest::PngChunk(hugePng, "IDAT", std::string("\x78\x9c\x63\x00\x00\x00\x01\x00\x01", 9));
    kvtest::PngChunk(hugePng, "IEND", "");
  }
  std::string cutPng = kvtest::MakePng(40, 40, [](uint32_t x, uint32_t y) { return 0xFF000000u | (x * 977 + y * 131); });
  cutPng.resize(cutPng.size() / 2);
  // Text: 16-bit units cut in half, a lone surrogate, a 0 in the middle,
  // control units, and UTF-8 that is no UTF-8.
  const std::string oddWide("a\0b\0\x00\xD8" "c\0" "\0\0" "z\0" "d", 13);
  const std::string controls("x\x01\x02\x03\x04\x05\x06\x07\x08y", 10);
  const std::string badUtf8("K\xC3\xff\x80\xE2\x82 end", 10);

  struct Case {
    const char* name;
    uint32_t format;  // 0: the private format
    std::string bytes;
    bool textTool;
    const char* text;  // the frame's text after the paste (text tool), or null when it stays
    uint32_t box;      // the message box shown, 0 none
  };
  const std::vector<Case> cases = {
      {"descriptor lying about its count", 0, lyingBytes, false, nullptr, 0},
      {"descriptor cut short", 0, lyingBytes.substr(0, 20), false, nullptr, 0},
      {"descriptor far too long", 0, std::string(1 << 20, 'K'), true, nullptr, 0},
      {"16-bit text cut and holding a lone surrogate", GXCF_UNICODETEXT, oddWide, true,
       "Summer{f} bold{f} large{f} Mix, volume twoab\xEF\xBF\xBD" "c|", 0},
      {"text of control units", GXCF_TEXT, controls, true, "Summer{f} bold{f} large{f} Mix, volume two" "xy|", 0},
      {"UTF-8 that is none", GXCF_TEXT, badUtf8, true, nullptr, 0},
      {"bitmap head of 100,000 x 100,000 pixels", GXCF_DIB, hugeDib, false, nullptr, 2287},
      {"bitmap file whose pixels start past its end", GXCF_DIB, farBmp, false, nullptr, 2287},
      {"PNG of 65,535 x 65,535 pixels", GXCF_DIB, hugePng, false, nullptr, 2287},
      {"PNG cut in its data", GXCF_DIB, cutPng, true, nullptr, 2287},
  };
  for (const bool held : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (held ? ", objects held" : ""));
      VIEWSTR* v = Open("damaged.kvd");
      ASSERT_NE(v, nullptr);
      DOCUMENTSTR* d = v->document;
      auto count = [&] {
        int n = 0;
        for (int32_t p = 0; p < d->pageCount; ++p)
          for (OBJECTSTR* o = d->pages[p].firstObject; o; o = o->next) ++n;
        return n;
      };
      txtClearClipboard(txtInternalClipboard());
      if (held) {
        // The group of the first page copied with the pointer.
        OBJECTSTR* group = nullptr;
        for (OBJECTSTR* o = d->pages[0].firstObject; o; o = o->next)
          if (o->type == OBJ_GROUP) group = o;
        ASSERT_NE(group, nullptr);
        v->toolMode = 5;
        v->currentPage = 0;
        group->state |= OS_SELECTED;
        v->selectedCount = 1;
        v->currentObject = group;
        ASSERT_EQ(txtCutCopyCommand(v, 0), 1);
        group->state &= static_cast<uint8_t>(~OS_SELECTED);
        v->selectedCount = 0;
        v->currentObject = nullptr;
      }
      const void* heldData = txtInternalClipboard()->data;
      const int32_t heldKind = txtInternalClipboard()->kind;
      const uint32_t format = c.format ? c.format : txtPrivateClipboardFormat();
      ASSERT_TRUE(gxTestSetForeignClipboardData(format, c.bytes.data(), static_cast<uint32_t>(c.bytes.size())));
      TEXTSTORESTR* s = nullptr;
      if (c.textTool) {
        s = EnterFrame(v, 1);
        ASSERT_NE(s, nullptr);
        Script(v, "key end\n");
      } else {
        v->toolMode = 5;
        v->currentPage = 0;
      }
      const std::string textBefore = s ? Show(s->first) : "";
      const int objectsBefore = count();
      if (c.box) gxScriptAdd(("box " + std::to_string(c.box) + " -> 1").c_str());
      const int32_t done = txtPasteCommand(v, 0);
      EXPECT_EQ(gxScriptPending(), 0u);
      if (s) {
        if (c.text) {
          EXPECT_EQ(Show(s->first), c.text);
        } else if (c.format != GXCF_TEXT) {
          EXPECT_EQ(Show(s->first), textBefore);
        }
        std::string why;
        EXPECT_EQ(txtCheckEditInvariants(v, &why), 1) << why;
      }
      // Under a private format that is not the designer's the held
      // objects are still what Paste offers (one group); another program's
      // text or picture is newer than them and goes first. Nothing else is
      // ever pasted.
      const int added = count() - objectsBefore;
      const bool privateFormat = c.format == 0;
      EXPECT_EQ(added, held && privateFormat ? 1 : 0);
      if (privateFormat || c.box) {
        EXPECT_EQ(done, held && privateFormat ? 1 : 0);
      }
      if (c.box) {
        // A picture that cannot be read leaves the designer's clipboard.
        EXPECT_EQ(txtInternalClipboard()->kind, heldKind);
        EXPECT_EQ(txtInternalClipboard()->data, heldData);
      }
      Close(v);
      txtClearClipboard(txtInternalClipboard());
      gxTestResetClipboard();
    }
  }
}

// Cut or Delete of objects hands the caret back to the main story, at the
// start of the text laid on the current page, or of the nearest earlier
// page whose layout entry holds text; label documents keep the caret off.
// The main story's entries are set as a layout leaves them: entry i is
// page i, an entry without a paragraph holds no text.
TEST_F(ClipText, CutOrDeleteOfObjectsPutsTheCaretInTheMainStory) {
  const struct {
    const char* name;
    int32_t mode;
    bool label;
    bool pageHoldsText;  // else page 1 is empty and page 0 is taken
  } cases[] = {
      {"cut-label-own", 1, true, true},   {"cut-label-earlier", 1, true, false},
      {"cut-plain-own", 1, false, true},  {"cut-plain-earlier", 1, false, false},
      {"del-label-own", 2, true, true},   {"del-label-earlier", 2, true, false},
      {"del-plain-own", 2, false, true},  {"del-plain-earlier", 2, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    VIEWSTR* v = Open(std::string(c.name) + ".kvd");
    ASSERT_NE(v, nullptr);
    DOCUMENTSTR* d = v->document;
    TEXTSTORESTR* main = d->mainText;
    ASSERT_TRUE(main && main->layout && main->entryCount >= 2 && main->first && main->first->next);
    if (!c.label) d->flags &= ~static_cast<decltype(d->flags)>(DOCF_LABEL | DOCF_LABEL_B);
    ASSERT_EQ((d->flags & (DOCF_LABEL | DOCF_LABEL_B)) != 0, c.label);
    // Page 0 starts with the story's second paragraph, so that neither
    // case lands where activating the story alone puts the caret.
    PARAGRAPHSTR* second = main->first->next;
    for (int32_t e = 0; e < main->entryCount; ++e) main->layout[e].paragraph = nullptr;
    main->layout[0].paragraph = second;
    main->layout[0].sequence = second->sequence;
    if (c.pageHoldsText) {
      main->layout[1].paragraph = main->first;
      main->layout[1].sequence = main->first->sequence;
    }
    PARAGRAPHSTR* expected = c.pageHoldsText ? main->first : second;
    // Editing a frame's text, then the object on page 1 selected.
    TEXTSTORESTR* frame = EnterFrame(v, 0);
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(frame, main);
    v->toolMode = 5;
    v->selectionMode = 0;
    v->currentPage = 1;
    v->caretAllowed = 1;
    OBJECTSTR* o = d->pages[1].firstObject;
    ASSERT_NE(o, nullptr);
    for (int32_t p = 0; p < d->pageCount; ++p)
      for (OBJECTSTR* k = d->pages[p].firstObject; k; k = k->next) k->state &= static_cast<uint8_t>(~OS_SELECTED);
    o->state |= OS_SELECTED;
    v->selectedCount = 1;
    v->currentObject = o;
    ASSERT_EQ(txtCutCopyCommand(v, c.mode), 1);
    EXPECT_EQ(d->pages[1].firstObject, nullptr);
    EXPECT_EQ(v->editStore, main);
    EXPECT_EQ(v->selEnds[SELEND_CARET].position.paragraph, expected);
    EXPECT_EQ(v->selEnds[SELEND_CARET].position.offset, 0);
    EXPECT_EQ(v->selectionMode, 0);
    EXPECT_EQ(v->caretAllowed, c.label ? 0 : 1);
    // The objects stay recoverable: undo puts the object back.
    EXPECT_EQ(gxUndo(nullptr), 1);
    EXPECT_EQ(d->pages[1].firstObject, o);
    Close(v);
    gxClearUndo(nullptr);
    txtClearClipboard(txtInternalClipboard());
  }
}

// Paste marks the document changed also when it finds nothing to paste.
TEST_F(ClipText, PasteOfNothingStillMarksTheDocumentChanged) {
  VIEWSTR* v = Open("a.kvd");
  ASSERT_NE(v, nullptr);
  DOCUMENTSTR* d = v->document;
  ASSERT_EQ(txtInternalClipboard()->kind, CLIP_EMPTY);
  v->toolMode = 5;
  v->currentPage = 0;
  TEXTSTORESTR* store = v->editStore;
  ASSERT_NE(store, nullptr);
  store->flags &= ~TS_CHANGED;
  d->modified = 0;
  EXPECT_EQ(txtPasteCommand(v, 0), 0);
  EXPECT_EQ(d->modified, 1);
  EXPECT_TRUE(store->flags & TS_CHANGED);
}

}  // namespace
