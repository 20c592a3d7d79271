// Undo as a user meets it: objects deleted from the sample project and
// brought back, with saves in between and the document closed while the
// step is still offered. What the files hold is read back by the project
// lister (kvproject), a program of its own, against its listing of the
// rich test document.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "doc/objects.h"
#include "doc/pages.h"
#include "edit/undo.h"
#include "samplejourney.h"

namespace {

// The lines of the lister's output that count the objects of each page.
std::vector<std::string> PageLines(const std::string& file, const std::string& saveTo) {
  const std::string command =
      std::string(KV_BIN_DIR) + "/kvproject '" + file + "' '" + saveTo + "' 2>/dev/null";
  std::vector<std::string> out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char line[512];
  while (std::fgets(line, sizeof line, p)) {
    std::string s(line);
    if (s.rfind("page ", 0) == 0) out.push_back(s);
  }
  pclose(p);
  return out;
}

class UndoJourney : public SampleJourney {
 protected:
  UndoJourney() : SampleJourney("undo") {}
  // Selects the first n objects of the page as a click and shift-clicks would.
  static void Select(VIEWSTR* v, int32_t page, int32_t n) {
    v->currentPage = page;
    v->selectedCount = 0;
    for (OBJECTSTR* o = v->document->pages[page].firstObject; o && v->selectedCount < n; o = o->next) {
      o->state |= OS_SELECTED;
      ++v->selectedCount;
      v->currentObject = o;
    }
  }
};

}  // namespace

TEST_F(UndoJourney, DeletedObjectsComeBackThroughSavesAndTheStepGoesWithTheDocument) {
  ASSERT_TRUE(kvtest::WriteFile("summer.kvd", sample_));
  const std::vector<std::string> shipped = PageLines("summer.kvd", "listed.kvd");
  ASSERT_GE(shipped.size(), 1u);
  ASSERT_NE(shipped[0].find("page 0: 12 objects"), std::string::npos) << shipped[0];

  VIEWSTR* v = Open("summer.kvd");
  ASSERT_NE(v, nullptr);
  Select(v, 0, 3);
  ASSERT_EQ(txtDeleteSelectedObjects(v->document, v, 2, UNDO_DELETE_OBJECTS), 1);
  ASSERT_EQ(Save(v, "deleted.kvd"), 1);
  // Saving leaves the step offered: undo after the save, save again.
  ASSERT_EQ(gxUndo(nullptr), 1);
  ASSERT_EQ(Save(v, "undone.kvd"), 1);
  ASSERT_EQ(gxUndo(nullptr), 1);  // the redo
  ASSERT_EQ(Save(v, "redone.kvd"), 1);

  const std::vector<std::string> deleted = PageLines("deleted.kvd", "d2.kvd");
  ASSERT_GE(deleted.size(), 1u);
  EXPECT_EQ(deleted[0].rfind("page 0: 9 objects", 0), 0u) << deleted[0];
  EXPECT_EQ(PageLines("undone.kvd", "u2.kvd"), shipped);
  EXPECT_EQ(PageLines("redone.kvd", "r2.kvd"), deleted);

  // Closed while its redo is offered: the step is freed with it, and no
  // other document's step is touched by it.
  ASSERT_NE(gxGetNextUndo(nullptr), nullptr);
  VIEWSTR* other = Open("undone.kvd");
  ASSERT_NE(other, nullptr);
  views_.erase(views_.begin());
  winFreeLoadedDocument(v);
  EXPECT_EQ(gxGetNextUndo(nullptr), nullptr);
  EXPECT_EQ(gxUndo(nullptr), 0);
  Select(other, 0, 1);
  ASSERT_EQ(txtDeleteSelectedObjects(other->document, other, 2, UNDO_DELETE_OBJECTS), 1);
  ASSERT_EQ(gxUndo(nullptr), 1);
  ASSERT_EQ(Save(other, "other.kvd"), 1);
  EXPECT_EQ(PageLines("other.kvd", "o2.kvd"), shipped);
}
