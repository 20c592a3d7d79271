// The undo store (steps, performing, menu text, clearing) and tree lists
// (building and depth-first enumeration).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gxwin/gxwin.h"

namespace {

// What the callbacks were asked, as "command:kind" words.
std::vector<std::string> g_calls;
// Recorder's answer to GX_UNDO_BUSY; while it is true, gxUndo returns 0 and leaves the step in the
// store.
bool g_busy = false;
int32_t g_redoKind = 0;  // a perform of this kind registers kind + 1 again

// The command goes in as its number, so the expected words below read "3:4" for GX_UNDO_BUSY on
// kind 4, "0:4" for GX_UNDO_PERFORM and "1:4" for the call made when a step is freed.
std::string Word(int32_t command, int32_t kind) { return std::to_string(command) + ":" + std::to_string(kind); }

// Logs before the switch, so commands that end in the default branch, such as the one for freeing,
// are recorded too.
int32_t Recorder(GXUNDOENTRY* entry, int32_t command, int32_t size, char16_t* buffer) {
  g_calls.push_back(Word(command, entry->kind));
  switch (command) {
    case GX_UNDO_BUSY: return g_busy ? 1 : 0;
    case GX_UNDO_PERFORM:
      // The step has left the store already.
      EXPECT_NE(gxGetNextUndo(nullptr), entry);
      // A callback may register a step while its own is being performed: kind 4 puts kind 5 in the
      // store. Zero turns this off, as the tests number their kinds from 1.
      if (entry->kind == g_redoKind) {
        EXPECT_TRUE(gxSetUndo(entry->kind + 1, entry->data, Recorder));
      }
      return 1;
    case GX_UNDO_TEXT: {
      // Takes the last digit of the kind, so the text stays six characters long: kind 7 gives
      // "Undo 7", kind 12 would give "Undo 2".
      std::u16string text = u"Undo " + std::u16string(1, static_cast<char16_t>(u'0' + entry->kind % 10));
      int32_t n = 0;
      // One place is kept for the terminator: size 4 copies 3 characters and returns 3.
      for (; n < size - 1 && n < static_cast<int32_t>(text.size()); ++n) buffer[n] = text[n];
      buffer[n] = 0;
      return n;
    }
    default: return 0;
  }
}

class UndoStore : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  // The store outlives a test, so it is emptied before and after each one. It has to be cleared
  // before g_calls, because freeing leftover steps calls Recorder and would leave "1:kind" words
  // in the log.
  static void Reset() {
    gxClearUndo(nullptr);
    g_calls.clear();
    g_busy = false;
    g_redoKind = 0;
  }
  // Null asks for the newest step, and each entry then leads to the next older one. The walk calls
  // no callback, so it can stand between checks of g_calls.
  static std::vector<int32_t> Kinds() {
    std::vector<int32_t> kinds;
    for (GXUNDOENTRY* e = gxGetNextUndo(nullptr); e; e = gxGetNextUndo(e)) kinds.push_back(e->kind);
    return kinds;
  }
};

TEST_F(UndoStore, KeepsStepsNewestFirstWithTheirData) {
  int a = 0, b = 0;
  EXPECT_EQ(gxSetUndo(1, &a, nullptr), 0);  // no callback, no step
  ASSERT_TRUE(gxSetUndo(1, &a, Recorder));
  ASSERT_TRUE(gxSetUndo(2, &b, Recorder));
  EXPECT_EQ(Kinds(), (std::vector<int32_t>{2, 1}));
  GXUNDOENTRY* newest = gxGetNextUndo(nullptr);
  EXPECT_EQ(newest->data, &b);
  EXPECT_EQ(newest->callback, &Recorder);
  GXUNDOENTRY stranger{};
  EXPECT_EQ(gxGetNextUndo(&stranger), nullptr);
  EXPECT_TRUE(g_calls.empty());
}

TEST_F(UndoStore, MenuTextComesFromTheNewestStep) {
  char16_t buffer[16];
  // A non-zero start shows that an empty store still writes the terminator.
  buffer[0] = u'x';
  EXPECT_EQ(gxGetUndoCommand(buffer, 16), 0);
  EXPECT_EQ(buffer[0], 0);
  ASSERT_TRUE(gxSetUndo(3, nullptr, Recorder));
  ASSERT_TRUE(gxSetUndo(7, nullptr, Recorder));
  EXPECT_EQ(gxGetUndoCommand(buffer, 16), 6);
  EXPECT_EQ(std::u16string(buffer), u"Undo 7");
  // A short buffer gets what fits.
  EXPECT_EQ(gxGetUndoCommand(buffer, 4), 3);
  EXPECT_EQ(std::u16string(buffer), u"Und");
  EXPECT_EQ(gxGetUndoCommand(buffer, 0), 0);
  EXPECT_EQ(Kinds(), (std::vector<int32_t>{7, 3}));  // asking changes nothing
}

TEST_F(UndoStore, PerformingTakesTheStepOutWithoutFreeingIt) {
  ASSERT_TRUE(gxSetUndo(1, nullptr, Recorder));
  ASSERT_TRUE(gxSetUndo(4, nullptr, Recorder));
  g_redoKind = 4;  // performing 4 registers its redo step 5
  EXPECT_EQ(gxUndo(nullptr), 1);
  // Busy is asked before the step is performed. No "1:4" follows, so a callback that owns its data
  // has to release it while performing.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"3:4", "0:4"}));
  EXPECT_EQ(Kinds(), (std::vector<int32_t>{5, 1}));

  // A named step is performed even when it is not the newest.
  g_calls.clear();
  // The inner call finds kind 5, the outer one the step after it, kind 1. g_redoKind is still 4,
  // so no new step is registered this time.
  EXPECT_EQ(gxUndo(gxGetNextUndo(gxGetNextUndo(nullptr))), 1);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"3:1", "0:1"}));
  EXPECT_EQ(Kinds(), (std::vector<int32_t>{5}));

  GXUNDOENTRY stranger{9, nullptr, Recorder, nullptr};
  EXPECT_EQ(gxUndo(&stranger), 0);
}

TEST_F(UndoStore, ABusyStepStays) {
  ASSERT_TRUE(gxSetUndo(6, nullptr, Recorder));
  g_busy = true;
  EXPECT_EQ(gxUndo(nullptr), 0);
  // A busy answer ends the attempt: neither a perform nor a free call follows.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"3:6"}));
  EXPECT_EQ(Kinds(), (std::vector<int32_t>{6}));
  g_busy = false;
  EXPECT_EQ(gxUndo(nullptr), 1);
  EXPECT_EQ(gxUndo(nullptr), 0);  // nothing left
}

TEST_F(UndoStore, ClearingFreesEachStepOnce) {
  for (int32_t k = 1; k <= 3; ++k) ASSERT_TRUE(gxSetUndo(k, nullptr, Recorder));
  // The order is 3, 2, 1, so the second entry is kind 2; taking it out must join its two
  // neighbours.
  GXUNDOENTRY* middle = gxGetNextUndo(gxGetNextUndo(nullptr));
  gxClearUndo(middle);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"1:2"}));
  EXPECT_EQ(Kinds(), (std::vector<int32_t>{3, 1}));
  GXUNDOENTRY stranger{9, nullptr, Recorder, nullptr};
  gxClearUndo(&stranger);
  EXPECT_EQ(g_calls.size(), 1u);
  gxClearUndo(nullptr);
  // Clearing with null goes from the newest step to the oldest, and kind 2, freed earlier, is not
  // called again.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"1:2", "1:3", "1:1"}));
  EXPECT_TRUE(Kinds().empty());
  char16_t buffer[8];
  EXPECT_EQ(gxGetUndoCommand(buffer, 8), 0);
}

TEST_F(UndoStore, TheOldestStepIsFreedBeyondTheDepth) {
  // Two steps more than the store holds: kinds 1 and 2 are freed as they drop off the old end,
  // which leaves kind 3 as the oldest.
  for (int32_t k = 1; k <= GX_UNDO_DEPTH + 2; ++k) ASSERT_TRUE(gxSetUndo(k, nullptr, Recorder));
  EXPECT_EQ(g_calls, (std::vector<std::string>{"1:1", "1:2"}));
  std::vector<int32_t> kinds = Kinds();
  ASSERT_EQ(kinds.size(), static_cast<size_t>(GX_UNDO_DEPTH));
  EXPECT_EQ(kinds.front(), GX_UNDO_DEPTH + 2);
  EXPECT_EQ(kinds.back(), 3);
}

// --- tree lists ---------------------------------------------------------

struct Visit {
  std::u16string order;
  // With -1 the walk runs to its end, since no length equals it.
  int32_t stopAfter = -1;
};

// Non-zero goes on, zero stops. The text is added before the test, so the item that stops the walk
// is still in the order; with one-letter texts the length is the number of items visited.
int32_t Collect(GXHLISTITEM* item, intptr_t user) {
  auto* v = reinterpret_cast<Visit*>(user);
  v->order += item->text;
  return static_cast<int32_t>(v->order.size()) != v->stopAfter;
}

TEST(TreeList, VisitsParentsBeforeChildrenInSiblingOrder) {
  GXHLIST* tree = gxInitHList(0);
  ASSERT_TRUE(tree);
  Visit empty;
  EXPECT_EQ(gxEnumHList(tree, Collect, 0, reinterpret_cast<intptr_t>(&empty)), 1);
  EXPECT_TRUE(empty.order.empty());

  // The last argument is the place among the siblings, -1 meaning the end. Items are added as A,
  // E, C, B, D, F and form A(B, C(D)), E, F, so the expected order cannot come from the order of
  // adding.
  GXHLISTITEM* a = gxAddHListItem(tree, nullptr, u"A", 1, 0, 8, 1254, -1);
  GXHLISTITEM* e = gxAddHListItem(tree, nullptr, u"E", 5, 0, 8, 0, -1);
  ASSERT_TRUE(a && e);
  GXHLISTITEM* c = gxAddHListItem(tree, a, u"C", 3, 0, 8, 0, -1);
  ASSERT_TRUE(gxAddHListItem(tree, a, u"B", 2, 0, 8, 0, 0));  // first among a's children
  ASSERT_TRUE(gxAddHListItem(tree, c, u"D", 4, 0, 8, 0, 7));  // beyond the end: last
  ASSERT_TRUE(gxAddHListItem(tree, nullptr, u"F", 6, 0, 8, 0, -1));
  EXPECT_EQ(a->flags & GX_HLIST_HASCHILDREN, GX_HLIST_HASCHILDREN);
  EXPECT_EQ(e->flags & GX_HLIST_HASCHILDREN, 0);
  EXPECT_EQ(a->icon, 1254);
  EXPECT_EQ(c->parent, a);

  Visit all;
  EXPECT_EQ(gxEnumHList(tree, Collect, 0, reinterpret_cast<intptr_t>(&all)), 1);
  EXPECT_EQ(all.order, u"ABCDEF");

  Visit part;
  part.stopAfter = 4;
  // The stop comes at D, two levels down, and has to end the walk on every level: E and F stay
  // unvisited and the result is 0.
  EXPECT_EQ(gxEnumHList(tree, Collect, 0, reinterpret_cast<intptr_t>(&part)), 0);
  EXPECT_EQ(part.order, u"ABCD");

  EXPECT_EQ(gxEnumHList(nullptr, Collect, 0, 0), 0);
  EXPECT_EQ(gxEnumHList(tree, nullptr, 0, 0), 0);

  // An item of another tree is no parent here.
  GXHLIST* other = gxInitHList(0);
  ASSERT_TRUE(other);
  EXPECT_EQ(gxAddHListItem(other, c, u"X", 0, 0, 8, 0, -1), nullptr);
  EXPECT_EQ(gxGetHListRoot(other), nullptr);
  gxFreeHList(other);
  gxFreeHList(tree);
}

// Callers keep record addresses as item data: all of a pointer survives.
TEST(TreeList, ItemDataHoldsAPointer) {
  GXHLIST* tree = gxInitHList(0);
  ASSERT_TRUE(tree);
  static int record;
  GXHLISTITEM* item = gxAddHListItem(tree, nullptr, u"R", reinterpret_cast<intptr_t>(&record), 0, 8, 0, -1);
  ASSERT_TRUE(item);
  EXPECT_EQ(reinterpret_cast<int*>(item->data), &record);
  gxFreeHList(tree);
}

TEST(TreeList, DeepTreesAreWalkedWithoutRecursion) {
  GXHLIST* tree = gxInitHList(0);
  ASSERT_TRUE(tree);
  GXHLISTITEM* parent = nullptr;
  // Each item becomes the parent of the next, giving a chain 2000 levels deep.
  for (int i = 0; i < 2000; ++i) {
    parent = gxAddHListItem(tree, parent, u"x", i, 0, 8, 0, -1);
    ASSERT_TRUE(parent);
  }
  Visit v;
  EXPECT_EQ(gxEnumHList(tree, Collect, 0, reinterpret_cast<intptr_t>(&v)), 1);
  EXPECT_EQ(v.order.size(), 2000u);
  gxFreeHList(tree);
}

}  // namespace
