// Keyboard edits of a frame's text undone and redone as a user does it:
// the editing tool (kvedit, a program of its own) opens the sample, runs a
// script of keys and saves. Undoing an edit must save the bytes of the
// project as it was opened, and redoing it the bytes of the edit itself,
// for every key that edits.
#include <gtest/gtest.h>

#include <string>

#include "samplejourney.h"
#include "toolrun.h"

namespace {

class UndoKeysJourney : public SampleJourney {
 protected:
  UndoKeysJourney() : SampleJourney("undokeys") {}

  // The saved bytes after the script (empty when the tool failed).
  std::string Edited(const std::string& script, const std::string& name) {
    if (!kvtest::WriteFile(name + ".txt", script)) return {};
    const ToolRun run = RunTool("kvedit", "s.kvd '" + name + ".txt' '" + name + ".kvd'");
    if (run.status != 0) return {};
    return kvtest::ReadFile(name + ".kvd");
  }
};

}  // namespace

TEST_F(UndoKeysJourney, EachKeyEditUndoesToTheOpenedBytesAndRedoesToItself) {
  ASSERT_TRUE(kvtest::WriteFile("s.kvd", sample_));
  const std::string opened = Edited("", "opened");
  ASSERT_FALSE(opened.empty());
  const struct {
    const char* name;
    const char* keys;
    bool edits;  // false: the key finds nothing to take in the empty frame
  } cases[] = {
      {"three typed characters", "type abc\n", true},
      {"a typed character and backspace", "type abc\nkey back\n", true},
      {"delete three times in the empty text", "key del 3\n", false},
      {"a line break", "key shift+enter\n", true},
      {"a paragraph break", "key enter\n", true},
      {"three paragraph breaks", "key enter 3\n", true},
      {"a column break", "key shift+ctrl+enter\n", true},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string tag = "case" + std::to_string(n++);
    const std::string edited = Edited(c.keys, tag);
    ASSERT_FALSE(edited.empty());
    EXPECT_EQ(edited != opened, c.edits);
    EXPECT_TRUE(Edited(std::string(c.keys) + "undo\n", tag + "u") == opened) << "undo gives the bytes as opened";
    EXPECT_TRUE(Edited(std::string(c.keys) + "undo\nredo\n", tag + "ur") == edited) << "redo gives the edit's bytes";
  }
}
