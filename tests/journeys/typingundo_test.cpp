// Typing and undo on the sample project as a user does them through the
// editing tool (kvedit, a program of its own): the caret keys at the end
// of a frame's text, a Backspace run over a word given a character style
// in the Character dialog, a Backspace at the very start of a frame's
// text, and objects copied and pasted. Each run saves; the saved bytes are
// compared with those of the state the undo or redo gives back, and the
// saved project is opened again to see where typed text went.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "doc/document.h"
#include "doc/objects.h"
#include "doc/objtypes.h"
#include "doc/pages.h"
#include "doc/textstore.h"
#include "samplejourney.h"
#include "toolrun.h"

namespace {

// The Character dialog: Define Styles, a bold 24-point style "Loud" added
// and chosen for the selection.
constexpr const char* kLoudStyle = "dialog 2022: press 45; text 0 Loud; set 4 1; set 2 24; press 43; ok\n";

class TypingUndoJourney : public SampleJourney {
 protected:
  TypingUndoJourney() : SampleJourney("typingundo") {}
  void SetUp() override {
    SampleJourney::SetUp();
    ASSERT_TRUE(kvtest::WriteFile("s.kvd", sample_));
    ASSERT_TRUE(kvtest::WriteFile("answers.txt", kLoudStyle));
  }

  // kvedit's run of the script on the given frame, saved as name.kvd.
  ToolRun Edit(const std::string& script, const std::string& name, int32_t frame) {
    ToolRun run;
    if (!kvtest::WriteFile(name + ".txt", script)) return run;
    // The dialog's answers in the tool's environment only.
    const std::string command = "GX_SCRIPT=answers.txt " + std::string(KV_BIN_DIR) + "/kvedit s.kvd '" + name +
                                ".txt' '" + name + ".kvd' --frame " + std::to_string(frame) + " 2>/dev/null";
    FILE* p = popen(command.c_str(), "r");
    if (!p) return run;
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    const int status = pclose(p);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) run.lines.push_back(line);
    return run;
  }
  // The saved bytes of the run (empty when the tool failed).
  std::string Saved(const std::string& script, const std::string& name, int32_t frame) {
    const ToolRun run = Edit(script, name, frame);
    return run.status == 0 ? kvtest::ReadFile(name + ".kvd") : std::string();
  }
  static std::string FirstText(const ToolRun& run) {
    for (const std::string& line : run.lines)
      if (line.rfind("text: ", 0) == 0) return line;
    return {};
  }

  // The text of a story, paragraphs joined by '|'.
  static std::u16string StoryText(const TEXTSTORESTR* s) {
    std::u16string t;
    for (const PARAGRAPHSTR* p = s ? s->first : nullptr; p; p = p->next)
      t.append(p->text ? p->text : u"", p->length), t += u'|';
    return t;
  }
  static TEXTSTORESTR* FrameStore(DOCUMENTSTR* d, int32_t n) {
    for (int32_t p = 0; p < d->pageCount; ++p)
      for (OBJECTSTR* o = d->pages[p].firstObject; o; o = o->next)
        if (o->type == OBJ_TEXTFRAME && static_cast<TEXTFRAMESTR*>(o)->store && n-- == 0)
          return static_cast<TEXTFRAMESTR*>(o)->store;
    return nullptr;
  }
};

}  // namespace

// Ctrl+End at the end of a frame's text keeps the caret there: the label's
// main story is never drawn or printed, and what is typed goes into the
// frame, also when the frame is empty (frame 0) or Ctrl+End comes twice.
TEST_F(TypingUndoJourney, CtrlEndKeepsTheCaretInTheFramesText) {
  VIEWSTR* opened = Open("s.kvd");
  ASSERT_NE(opened, nullptr);
  const std::u16string main = StoryText(opened->document->mainText);
  const struct {
    const char* name;
    int32_t frame;
    const char* script;
  } cases[] = {
      {"twice in the empty frame", 0, "key ctrl+end\nkey ctrl+end\ntype zzzzzz\n"},
      {"twice at a frame's end", 1, "key ctrl+end\nkey ctrl+end\ntype zzzzzz\n"},
      {"at the end already, then Ctrl+Home", 1, "key end\nkey ctrl+end\nkey ctrl+home\ntype zzzzzz\n"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string tag = "end" + std::to_string(n++);
    const ToolRun run = Edit(c.script, tag, c.frame);
    ASSERT_EQ(run.status, 0);
    VIEWSTR* v = Open(tag + ".kvd");
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(StoryText(v->document->mainText) == main) << "the main story took text";
    const std::u16string frame = StoryText(FrameStore(v->document, c.frame));
    EXPECT_NE(frame.find(u"zzzzzz"), std::u16string::npos);
  }
}

// "rdb" typed at the start of frame 1, "db" given the style "Loud", three
// Backspaces behind it: one step, whose undo gives back all three letters
// and the styled word, and whose redo takes them again.
TEST_F(TypingUndoJourney, ABackspaceRunOverAStyledWordIsOneStep) {
  const std::string styled = "type rdb\nkey shift+left 2\nview-command 507\nkey right\n";
  const std::string withStyle = Saved(styled, "styled", 1);
  ASSERT_FALSE(withStyle.empty());
  const std::string deleted = Saved(styled + "key back 3\n", "deleted", 1);
  ASSERT_FALSE(deleted.empty());
  EXPECT_TRUE(deleted != withStyle);

  const ToolRun undone = Edit(styled + "key back 3\nundo\ndump\n", "undone", 1);
  ASSERT_EQ(undone.status, 0);
  EXPECT_EQ(FirstText(undone), "text: |r{f}db{f}Summer{f} bold{f} large{f} Mix, volume two||");
  EXPECT_TRUE(kvtest::ReadFile("undone.kvd") == withStyle) << "undo gives the bytes before the Backspaces";
  EXPECT_TRUE(Saved(styled + "key back 3\nundo\nredo\n", "redone", 1) == deleted) << "redo takes them again";
  // Typed one key at a time, with the view laid out between them, the
  // Backspaces are still one step.
  const ToolRun apart = Edit(styled + "key back\ndump\nkey back\ndump\nkey back\nundo\ndump\n", "apart", 1);
  ASSERT_EQ(apart.status, 0);
  EXPECT_NE(apart.lines.size(), 0u);
  EXPECT_TRUE(kvtest::ReadFile("apart.kvd") == withStyle);
}

// A Backspace that deletes nothing (at the start of the text) leaves the
// step before it: Undo then gives back the character the first Backspace
// took; so does a Delete at the very end.
TEST_F(TypingUndoJourney, AKeyThatDeletesNothingLeavesTheStepBeforeIt) {
  const std::string opened = Saved("", "opened", 1);
  ASSERT_FALSE(opened.empty());
  const struct {
    const char* name;
    const char* script;
  } cases[] = {
      {"Backspace at the start", "key end\nkey back 1\nkey home\nkey back 1\nundo\n"},
      {"Delete at the end", "key del 1\nkey end\nkey del 1\nundo\n"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string tag = "nothing" + std::to_string(n++);
    const ToolRun run = Edit(std::string(c.script) + "dump\n", tag, 1);
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(FirstText(run), "text: |Summer{f} bold{f} large{f} Mix, volume two||");
    EXPECT_TRUE(kvtest::ReadFile(tag + ".kvd") == opened) << "undo gives the bytes as opened";
  }
}

// Objects copied and pasted with the view's commands, then the paste
// undone: the project saves as it was opened (the frame whose text the
// view was in keeps its marks), and redo gives the paste's bytes again.
TEST_F(TypingUndoJourney, AnUndonePasteOfObjectsSavesTheOpenedBytes) {
  const std::string opened = Saved("", "opened", 1);
  ASSERT_FALSE(opened.empty());
  const std::string pick = "tool 5\nselect-all\nview-command 456\nview-command 457\n";
  const std::string pasted = Saved(pick, "pasted", 1);
  ASSERT_FALSE(pasted.empty());
  EXPECT_TRUE(pasted != opened);
  EXPECT_TRUE(Saved(pick + "undo\n", "undone", 1) == opened) << "undo gives the bytes as opened";
  EXPECT_TRUE(Saved(pick + "undo\nredo\n", "redone", 1) == pasted) << "redo gives the paste's bytes";
  // After typing in the frame first, the paste's undo keeps the typing.
  const std::string typed = Saved("type abc\n", "typed", 1);
  EXPECT_TRUE(Saved("type abc\n" + pick + "undo\n", "typedundone", 1) == typed);
}

// A picture put into the text without picture data saves (it used to fail
// with the disk-full box): it is kept as a picture that names no file,
// and the project opens again with it in the text, without anyone being
// asked for its file, and saves again.
TEST_F(TypingUndoJourney, APictureWithoutDataInTheTextSavesAndOpensAgain) {
  const ToolRun put = Edit("inline-object 600 400 0\ninline\n", "pic", 1);
  ASSERT_EQ(put.status, 0);
  ASSERT_FALSE(put.lines.empty());
  EXPECT_EQ(put.lines[0].rfind("inline 0:0 picture", 0), 0u) << put.lines[0];
  ASSERT_TRUE(kvtest::WriteFile("look.txt", "inline\n"));
  const std::string tool = std::string(KV_BIN_DIR) + "/kvedit ";
  ASSERT_EQ(std::system((tool + "pic.kvd look.txt again.kvd --frame 1 >again.txt 2>/dev/null").c_str()), 0);
  const std::string again = kvtest::ReadFile("again.txt");
  EXPECT_EQ(again.rfind("inline 0:0 picture 0 0 600 400", 0), 0u) << again;
  // Opened here too, with no dialog answered.
  VIEWSTR* v = Open("again.kvd");
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(gxScriptUnscripted(), 0);
}
