// Undo of table cells and of typing as a user meets it on the sample
// project: a row of the sample's table copied into two more rows, one cut
// and pasted back in each paste mode, typing in a frame; each step undone
// and redone with saves between, the document closed while its redo is
// offered and the files opened again. The project lister (kvproject, a
// program of its own) opens every saved file under one name and saves it
// once more; the states a step claims to restore are compared by those
// bytes, and the rows of every pasted table are checked against the
// paste-mode table.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "doc/objects.h"
#include "doc/objtypes.h"
#include "doc/pages.h"
#include "doc/tablegrid.h"
#include "doc/textstore.h"
#include "gxwin/gxtest.h"
#include "gxwin/gxwin.h"
#include "samplejourney.h"
#include "store/pararecords.h"
#include "edit/objclipboard.h"
#include "edit/tablecells.h"
#include "edit/undo.h"
#include "text/layout.h"
#include "text/textstore.h"
#include "windows/tests/shellboard.h"

namespace {

class UndoCellsJourney : public SampleJourney {
 protected:
  UndoCellsJourney() : SampleJourney("undocells") {}

  // The file as the lister opens and saves it again (empty when it could
  // not): both states of a step go through the same reader and writer.
  // The file keeps its own name, so every state is listed under one name.
  static std::string Listed(const std::string& file) {
    const std::string bytes = kvtest::ReadFile(file);
    if (bytes.empty() || !kvtest::WriteFile("listed.kvd", bytes)) return {};
    const std::string command =
        std::string(KV_BIN_DIR) + "/kvproject listed.kvd listed-again.kvd >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return {};
    return kvtest::ReadFile("listed-again.kvd");
  }

  // Saved as the designer saves after its idle layout: what an edit or an
  // undo left to lay out is laid out, and every line aligned in its
  // stretch as when the whole document has been looked at, so that states
  // compare by their text and layout alone.
  static void AlignStore(TEXTSTORESTR* store) {
    for (PARAGRAPHSTR* p = store ? store->first : nullptr; p; p = p->next)
      for (uint16_t q = 0; q < p->runCount; ++q)
        if ((p->runs[q].flags & TR_STRETCH_START) && !(p->runs[q].flags & TR_ALIGNED)) txtAlignLine(store, p, q);
  }
  static void AlignObjects(OBJECTSTR* o) {
    for (; o; o = o->next) {
      if (o->type == OBJ_TEXTFRAME) AlignStore(static_cast<TEXTFRAMESTR*>(o)->store);
      if (o->type == OBJ_GROUP) AlignObjects(static_cast<GROUPSTR*>(o)->firstMember);
    }
  }
  static int32_t SaveLaidOut(VIEWSTR* v, const std::string& name) {
    DOCUMENTSTR* d = v->document;
    txtFlushReformatQueue(d, v);
    AlignStore(d->mainText);
    for (int32_t p = 0; p < d->pageCount; ++p) AlignObjects(d->pages[p].firstObject);
    return Save(v, name);
  }
  // Opened and laid out by this layout engine, as the designer's idle
  // layout leaves a document.
  VIEWSTR* OpenLaidOut(const std::string& name) {
    VIEWSTR* v = Open(name);
    if (v && txtReformatDocument(v->document, v) != 1) return nullptr;
    return v;
  }

  // The characters of a paragraph without its format codes and fields
  // (which the layout fills in as it goes).
  static std::u16string Plain(const PARAGRAPHSTR* p) {
    std::u16string out;
    for (uint32_t i = 0; i < p->length;) {
      const uint32_t n = txtElementLength(p->text, i, p->length);
      if (n <= 1) out += p->text[i];
      i += n ? n : 1;
    }
    return out;
  }

  static TABLEOBJSTR* Table(DOCUMENTSTR* d, int32_t* page) {
    for (int32_t p = 0; p < d->pageCount; ++p)
      for (OBJECTSTR* o = d->pages[p].firstObject; o; o = o->next)
        if (o->type == OBJ_TABLE && static_cast<TABLEOBJSTR*>(o)->grid) {
          *page = p;
          return static_cast<TABLEOBJSTR*>(o);
        }
    return nullptr;
  }

  static std::vector<int32_t> Rows(DOCUMENTSTR* d) {
    int32_t page = -1;
    std::vector<int32_t> out;
    TABLEOBJSTR* t = Table(d, &page);
    if (!t) return out;
    for (int32_t r = 0; r < t->grid->rows; ++r) out.push_back(t->grid->rowArray[r].cellCount);
    return out;
  }

  // The rows of the table of a saved file, as the loader reads it.
  std::vector<int32_t> RowsOfFile(const std::string& file) {
    VIEWSTR* v = winLoadDocument(kvos::ToUtf16(file).c_str());
    if (!v) return {};
    std::vector<int32_t> out = Rows(v->document);
    winFreeLoadedDocument(v);
    return out;
  }

  // The cells (row, column) of the table of a saved file whose text starts
  // with `mark`, as the loader reads it.
  using Cells = std::vector<std::pair<int32_t, int32_t>>;
  Cells MarkedCellsOfFile(const std::string& file, char16_t mark) {
    VIEWSTR* v = winLoadDocument(kvos::ToUtf16(file).c_str());
    if (!v) return {{-1, -1}};
    Cells out;
    int32_t page = -1;
    if (TABLEOBJSTR* t = Table(v->document, &page))
      for (int32_t r = 0; r < t->grid->rows; ++r)
        for (int32_t k = 0; k < t->grid->rowArray[r].cellCount; ++k)
          if (const PARAGRAPHSTR* p = CellText(t->grid, r, k); p && p->length > 0 && p->text[0] == mark)
            out.emplace_back(r, k);
    winFreeLoadedDocument(v);
    return out;
  }

  // The first paragraph of a cell, when the cell holds text.
  static PARAGRAPHSTR* CellText(TABLEGRIDSTR* g, int32_t row, int32_t column) {
    if (!g || row < 0 || row >= g->rows || column < 0 || column >= g->rowArray[row].cellCount) return nullptr;
    const TABLECELLSTR& cell = g->rowArray[row].firstCell[column];
    if ((cell.flags & TCF_KIND) != TCF_STORE || !cell.content) return nullptr;
    return static_cast<TEXTSTORESTR*>(cell.content)->first;
  }

  // Selects cells (row, first column) .. (row, last column) of the table as
  // a drag over them would, with the anchor at the first.
  static void SelectCells(VIEWSTR* v, int32_t row, int32_t first, int32_t last) {
    int32_t page = -1;
    TABLEOBJSTR* t = Table(v->document, &page);
    v->currentPage = page;
    v->currentObject = t;
    v->selectionMode = 2;
    v->cellGrid = t->grid;
    v->cellRows = v->cellEndRow = row;
    v->cellColumns = first;
    v->cellEndColumn = last;
  }

  // Pastes the clipboard at (row, column), answering the mode question
  // with the given mode.
  static int32_t Paste(VIEWSTR* v, CLIPBOARDSTR* clip, int32_t row, int32_t column, int32_t mode) {
    SelectCells(v, row, column, column);
    const std::string answer = "dialog 2017: pick 0 " + std::to_string(mode - 1) + "; ok";
    gxScriptAdd(answer.c_str());
    const int32_t done = docPasteCells(v->document, v, clip);
    return done && gxScriptPending() == 0 ? done : 0;
  }
};

}  // namespace

TEST_F(UndoCellsJourney, ARowCutAndPastedInEachModeComesBackThroughSavesAndAReopen) {
  ASSERT_TRUE(kvtest::WriteFile("summer.kvd", sample_));
  VIEWSTR* v = OpenLaidOut("summer.kvd");
  ASSERT_NE(v, nullptr);
  DOCUMENTSTR* d = v->document;
  const std::vector<int32_t> shipped = Rows(d);
  ASSERT_EQ(shipped.size(), 1u) << "the sample's table has one row";
  const int32_t c = shipped[0];
  ASSERT_GE(c, 2);

  // Copy the row and paste it twice after the last row: three rows.
  CLIPBOARDSTR clip{};
  SelectCells(v, 0, 0, c - 1);
  ASSERT_EQ(docCutCopyCells(d, v, 0, &clip), 1);
  ASSERT_EQ(Paste(v, &clip, 0, 0, CELLPASTE_ROWS_AT_END), 1);
  ASSERT_EQ(Paste(v, &clip, 0, 0, CELLPASTE_ROWS_AT_END), 1);
  ASSERT_EQ(Rows(d), (std::vector<int32_t>{c, c, c}));
  // The row that is cut below gets a mark at the start of its first cell,
  // so the rows each paste mode puts it in show in the saved files: the
  // copies are otherwise alike.
  {
    int32_t page = -1;
    TABLEOBJSTR* t = Table(d, &page);
    PARAGRAPHSTR* p = CellText(t->grid, 0, 0);
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(docSetParaLength(p, p->length + 1u));
    std::memmove(p->text + 1, p->text, (p->length - 1u) * sizeof(GXCHAR));
    p->text[0] = u'#';
    TEXTSTORESTR* cellStore = static_cast<TEXTSTORESTR*>(t->grid->rowArray[0].firstCell[0].content);
    TEXTPOSSTR from{};
    from.paragraph = p;
    from.sequence = p->sequence;
    txtInvalidateFrom(cellStore, &from, 0);
  }
  // The first save settles what loading leaves open; states compare from
  // the second on.
  ASSERT_EQ(SaveLaidOut(v, "settled.kvd"), 1);
  ASSERT_EQ(SaveLaidOut(v, "three.kvd"), 1);

  // Cut the first row: two rows stay, the clipboard holds one of c cells.
  SelectCells(v, 0, 0, c - 1);
  ASSERT_EQ(docCutCopyCells(d, v, 1, &clip), 1);
  ASSERT_EQ(SaveLaidOut(v, "cut.kvd"), 1);
  ASSERT_EQ(gxUndo(nullptr), 1);
  ASSERT_EQ(SaveLaidOut(v, "uncut.kvd"), 1);
  ASSERT_EQ(gxUndo(nullptr), 1);
  ASSERT_EQ(SaveLaidOut(v, "recut.kvd"), 1);
  EXPECT_EQ(RowsOfFile("cut.kvd"), (std::vector<int32_t>{c, c}));
  EXPECT_EQ(RowsOfFile("uncut.kvd"), (std::vector<int32_t>{c, c, c}));
  const std::string cut = Listed("cut.kvd");
  ASSERT_FALSE(cut.empty());
  EXPECT_TRUE(Listed("uncut.kvd") == Listed("three.kvd")) << "undo gives the three rows back";
  EXPECT_TRUE(Listed("recut.kvd") == cut) << "redo cuts the row again";

  // Each paste mode at row 1, column 1 of the two rows left; the rows the
  // mode table gives for one clipboard row of c cells.
  // The marked cell is the clipboard's first: `marked` is where each mode
  // puts it.
  EXPECT_EQ(MarkedCellsOfFile("cut.kvd", u'#'), Cells{});
  EXPECT_EQ(MarkedCellsOfFile("uncut.kvd", u'#'), (Cells{{0, 0}}));
  struct Case {
    int32_t mode;
    std::vector<int32_t> rows;
    Cells marked;
  };
  const Case cases[] = {
      {CELLPASTE_ROWS_BEFORE, {c, c, c}, {{1, 0}}},
      {CELLPASTE_ROWS_AT_END, {c, c, c}, {{2, 0}}},
      {CELLPASTE_INSERT, {c, 2 * c}, {{1, 1}}},
      {CELLPASTE_APPEND, {c, 2 * c}, {{1, c}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE("mode " + std::to_string(k.mode));
    const std::string m = std::to_string(k.mode);
    ASSERT_EQ(Paste(v, &clip, 1, 1, k.mode), 1);
    ASSERT_EQ(SaveLaidOut(v, "paste" + m + ".kvd"), 1);
    ASSERT_EQ(gxUndo(nullptr), 1);
    ASSERT_EQ(SaveLaidOut(v, "unpaste" + m + ".kvd"), 1);
    ASSERT_EQ(gxUndo(nullptr), 1);
    ASSERT_EQ(SaveLaidOut(v, "repaste" + m + ".kvd"), 1);
    ASSERT_EQ(SaveLaidOut(v, "repaste" + m + "b.kvd"), 1);  // saved twice, no step between
    EXPECT_EQ(RowsOfFile("paste" + m + ".kvd"), k.rows);
    EXPECT_EQ(MarkedCellsOfFile("paste" + m + ".kvd", u'#'), k.marked);
    const std::string pasted = Listed("paste" + m + ".kvd");
    ASSERT_FALSE(pasted.empty());
    EXPECT_FALSE(pasted == cut);
    EXPECT_TRUE(Listed("unpaste" + m + ".kvd") == cut) << "undo takes the pasted cells out";
    EXPECT_TRUE(Listed("repaste" + m + ".kvd") == pasted) << "redo pastes them again";
    EXPECT_TRUE(Listed("repaste" + m + "b.kvd") == pasted);
    ASSERT_EQ(gxUndo(nullptr), 1);  // back to the two rows for the next mode
  }
  // Modes 1 and 2 give the same counts; the cells went to different rows.
  EXPECT_FALSE(Listed("paste1.kvd") == Listed("paste2.kvd"));
  EXPECT_FALSE(Listed("paste3.kvd") == Listed("paste4.kvd"));

  // Closed while the redo of the last paste is offered: the step goes with
  // the document; the file opens as the two rows it holds.
  ASSERT_EQ(SaveLaidOut(v, "closed.kvd"), 1);
  txtClearClipboard(&clip);
  winFreeLoadedDocument(v);
  views_.clear();
  EXPECT_EQ(gxGetNextUndo(nullptr), nullptr);
  EXPECT_EQ(gxUndo(nullptr), 0);
  VIEWSTR* again = Open("closed.kvd");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(Rows(again->document), (std::vector<int32_t>{c, c}));
  EXPECT_EQ(gxUndo(nullptr), 0);
}

TEST_F(UndoCellsJourney, ThreeTypedCharactersComeBackThroughSavesAndAReopen) {
  ASSERT_TRUE(kvtest::WriteFile("summer.kvd", sample_));
  VIEWSTR* v = OpenLaidOut("summer.kvd");
  ASSERT_NE(v, nullptr);
  DOCUMENTSTR* d = v->document;
  // The first save settles what loading leaves open; states compare from
  // the second on.
  ASSERT_EQ(SaveLaidOut(v, "settled.kvd"), 1);
  ASSERT_EQ(SaveLaidOut(v, "opened.kvd"), 1);
  TEXTSTORESTR* s = nullptr;
  for (OBJECTSTR* o = d->pages[0].firstObject; o && !s; o = o->next)
    if (o->type == OBJ_TEXTFRAME && static_cast<TEXTFRAMESTR*>(o)->store &&
        static_cast<TEXTFRAMESTR*>(o)->store->first->length > 0)
      s = static_cast<TEXTFRAMESTR*>(o)->store;
  ASSERT_NE(s, nullptr);
  PARAGRAPHSTR* p = s->first;
  const std::u16string was = Plain(p);

  // A click at the start of the frame's text, then "xyz" typed there.
  v->editStore = s;
  for (SELENDSTR& e : v->selEnds) {
    e = SELENDSTR{};
    e.position.paragraph = p;
    e.goalHeight = 0x7FFF;
  }
  v->selectionMode = 0;
  for (char16_t ch : std::u16string(u"xyz")) {
    UNDOSTR* r = docBeginTextUndo(s, v, UNDO_TYPING);
    ASSERT_NE(r, nullptr);
    TEXTPOSSTR& caret = v->selEnds[SELEND_CARET].position;
    const uint16_t at = caret.offset;
    ASSERT_TRUE(docSetParaLength(p, p->length + 1u));
    std::memmove(p->text + at + 1, p->text + at, (p->length - at - 1u) * sizeof(GXCHAR));
    p->text[at] = ch;
    caret.offset = static_cast<uint16_t>(at + 1);
    v->selEnds[SELEND_ANCHOR].position = caret;
    TEXTPOSSTR from{};
    from.paragraph = p;
    from.sequence = p->sequence;
    txtInvalidateFrom(s, &from, 0);
    docUndoNoteCaret(s, v, r);
  }
  int32_t steps = 0;
  for (GXUNDOENTRY* e = gxGetNextUndo(nullptr); e; e = gxGetNextUndo(e)) ++steps;
  EXPECT_EQ(steps, 1) << "one typing run is one step";
  ASSERT_EQ(SaveLaidOut(v, "typed.kvd"), 1);
  ASSERT_EQ(gxUndo(nullptr), 1);
  EXPECT_EQ(Plain(s->first), was);
  ASSERT_EQ(SaveLaidOut(v, "untyped.kvd"), 1);
  ASSERT_EQ(SaveLaidOut(v, "untyped2.kvd"), 1);
  ASSERT_EQ(gxUndo(nullptr), 1);
  EXPECT_EQ(Plain(s->first), u"xyz" + was);
  ASSERT_EQ(SaveLaidOut(v, "retyped.kvd"), 1);

  const std::string typed = Listed("typed.kvd");
  ASSERT_FALSE(typed.empty());
  EXPECT_FALSE(typed == Listed("opened.kvd"));
  EXPECT_TRUE(Listed("untyped.kvd") == Listed("opened.kvd")) << "undo takes the three characters out";
  EXPECT_TRUE(Listed("untyped2.kvd") == Listed("opened.kvd"));
  EXPECT_TRUE(Listed("retyped.kvd") == typed) << "redo types them again";

  // The typed file read back: the frame's first paragraph starts "xyz".
  winFreeLoadedDocument(v);
  views_.clear();
  EXPECT_EQ(gxUndo(nullptr), 0);
  VIEWSTR* again = Open("retyped.kvd");
  ASSERT_NE(again, nullptr);
  TEXTSTORESTR* t = nullptr;
  for (OBJECTSTR* o = again->document->pages[0].firstObject; o && !t; o = o->next)
    if (o->type == OBJ_TEXTFRAME && static_cast<TEXTFRAMESTR*>(o)->store &&
        static_cast<TEXTFRAMESTR*>(o)->store->first->length > 0)
      t = static_cast<TEXTFRAMESTR*>(o)->store;
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(Plain(t->first), u"xyz" + was);
}

// The same row cut and pasted from the design view's menu commands, in the
// project's board window: Copy and Paste (the mode question answered) grow
// the table to three rows, Cut takes the first and leaves the caret in the
// first cell, Undo and Redo come from the menu too, and the Paste of mode 3
// puts the row's cells before the second cell of the first row. Each state
// is saved, opened by the lister and compared with the state it claims.
TEST_F(UndoCellsJourney, ARowCutAndPastedFromTheMenuCommandsOfTheDesignView) {
  ASSERT_TRUE(kvtest::WriteFile("summer.kvd", sample_));
  kvtest::ShellBoard board{};
  // The tree goes down however the journey ends.
  struct Closer {
    kvtest::ShellBoard* b;
    ~Closer() {
      gxClearUndo(nullptr);
      txtClearClipboard(txtInternalClipboard());
      if (b->client) kvtest::CloseShellBoard(b);
    }
  } closer{&board};
  ASSERT_TRUE(kvtest::OpenShellBoard("summer.kvd", u"KVUNDOCELLSJOURNEY", &board));
  VIEWSTR* v = board.view;
  DOCUMENTSTR* d = v->document;
  ASSERT_EQ(txtReformatDocument(d, v), 1);
  const std::vector<int32_t> shipped = Rows(d);
  ASSERT_EQ(shipped.size(), 1u);
  const int32_t c = shipped[0];
  ASSERT_GE(c, 2);
  auto command = [&](uint32_t id) { SendMessage(board.window, WM_COMMAND, id, 0); };
  auto pasteAt = [&](int32_t row, int32_t column, int32_t mode) {
    SelectCells(v, row, column, column);
    const std::string answer = "dialog 2017: pick 0 " + std::to_string(mode - 1) + "; ok";
    gxScriptAdd(answer.c_str());
    command(457);
    return gxScriptPending() == 0;
  };
  v->toolMode = 1;  // the text tool, where cells are selected

  // Copy the row, paste it after the last row twice.
  SelectCells(v, 0, 0, c - 1);
  command(456);
  // The whole of a one-row table goes to the clipboard as the table.
  ASSERT_EQ(txtInternalClipboard()->kind, CLIP_OBJECT);
  ASSERT_TRUE(pasteAt(0, 0, CELLPASTE_ROWS_AT_END));
  ASSERT_TRUE(pasteAt(0, 0, CELLPASTE_ROWS_AT_END));
  ASSERT_EQ(Rows(d), (std::vector<int32_t>{c, c, c}));
  ASSERT_EQ(SaveLaidOut(v, "settled.kvd"), 1);
  ASSERT_EQ(SaveLaidOut(v, "three.kvd"), 1);

  // Cut the first row: the caret goes to the first cell of what is left.
  SelectCells(v, 0, 0, c - 1);
  command(455);
  ASSERT_EQ(Rows(d), (std::vector<int32_t>{c, c}));
  EXPECT_EQ(v->selectionMode, 0);
  {
    int32_t page = -1;
    TABLEOBJSTR* t = Table(d, &page);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(v->editStore, static_cast<TEXTSTORESTR*>(t->grid->rowArray[0].firstCell[0].content))
        << "the caret is in the first cell";
  }
  ASSERT_EQ(SaveLaidOut(v, "cut.kvd"), 1);
  command(336);
  ASSERT_EQ(SaveLaidOut(v, "uncut.kvd"), 1);
  command(336);
  ASSERT_EQ(SaveLaidOut(v, "recut.kvd"), 1);
  EXPECT_EQ(RowsOfFile("cut.kvd"), (std::vector<int32_t>{c, c}));
  EXPECT_EQ(RowsOfFile("uncut.kvd"), (std::vector<int32_t>{c, c, c}));
  const std::string cut = Listed("cut.kvd");
  ASSERT_FALSE(cut.empty());
  EXPECT_TRUE(Listed("uncut.kvd") == Listed("three.kvd")) << "undo gives the three rows back";
  EXPECT_TRUE(Listed("recut.kvd") == cut) << "redo cuts the row again";

  // Paste in mode 3 before the second cell of the first row.
  ASSERT_TRUE(pasteAt(0, 1, CELLPASTE_INSERT));
  EXPECT_EQ(Rows(d), (std::vector<int32_t>{2 * c, c}));
  ASSERT_EQ(SaveLaidOut(v, "pasted.kvd"), 1);
  command(336);
  ASSERT_EQ(SaveLaidOut(v, "unpasted.kvd"), 1);
  command(336);
  ASSERT_EQ(SaveLaidOut(v, "repasted.kvd"), 1);
  EXPECT_EQ(RowsOfFile("pasted.kvd"), (std::vector<int32_t>{2 * c, c}));
  const std::string pasted = Listed("pasted.kvd");
  ASSERT_FALSE(pasted.empty());
  EXPECT_FALSE(pasted == cut);
  EXPECT_TRUE(Listed("unpasted.kvd") == cut) << "undo of the paste gives the cut state back";
  EXPECT_TRUE(Listed("repasted.kvd") == pasted) << "redo pastes the row again";

}
