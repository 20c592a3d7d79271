// Test support for the table operations: an editing session on a page
// with two cell border boxes, tables built by hand (free, or inline in the
// story's second paragraph), the trace of message boxes, and the check
// that a table keeps its invariants and survives a write and read of its
// object record, as a document saves and opens it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "text/objtable.h"
#include "canvas/objtypes.h"
#include "doc/services.h"
#include "edittest.h"
#include "gxmemman/pool.h"
#include "gxmemman/stream.h"
#include "gxwin/gxres.h"
#include "gxwin/gxtest.h"
#include "store/objrecords.h"
#include "store/tests/storetest.h"
#include "text/layout.h"
#include "text/tablegrid.h"
#include "text/tablelayout.h"
#include "text/tablestruct.h"

extern const GXRESTABLE gxres_kvl;

namespace tablefixture {

using storetest::Bytes;
using storetest::Contents;

constexpr char kPages[] = "pages 6000 8000 200\npara : x\npara : y\n";

// A session on the fixture's main flow with two cell border boxes (0 none,
// 1 single lines of 20), a body version the object records are written
// in, and the trace of message boxes.
struct TableSession {
  EditSession s;
  DOCUMENTSTR* d = nullptr;
  std::vector<std::string> trace;
  TableSession() : TableSession(kPages) {}
  // A session on another story.
  explicit TableSession(const std::string& pages) : s(pages) {
    gxSetAppRes(gxRegisterResources(&gxres_kvl));
    gxScriptClear();
    d = s.v.document;
    auto* boxes = static_cast<CELLBORDERSTR*>(vpAlloc(d->pools[0], 2 * sizeof(CELLBORDERSTR)));
    for (BORDERLINESTR& l : boxes[1].sides) l = BORDERLINESTR{1, 0, {20, 0, 0}};
    d->cellBorders.entries = boxes;
    d->cellBorders.count = 2;
    d->bodyMajor = 8;
    d->bodyMinor = 3;
    d->bodyEncoding = 1;
  }
  // A free table at (400, 400) whose row r has the given cell count; cell
  // widths are 100 + r so that copies show which row they came from.
  TABLEOBJSTR* FreeTable(const std::vector<int32_t>& cellsPerRow) {
    int32_t cells = 0;
    for (int32_t n : cellsPerRow) cells += n;
    auto* t = static_cast<TABLEOBJSTR*>(objAllocate(d, OBJ_TABLE));
    TABLEGRIDSTR* g = txtAllocTableGrid(d, static_cast<int32_t>(cellsPerRow.size()), cells);
    EXPECT_TRUE(t && g);
    if (!t || !g) return t;
    t->grid = g;
    g->ownerKind = TG_OWNER_TABLE;
    g->owner = t;
    g->left = 400;
    for (size_t r = 0; r < cellsPerRow.size(); ++r) g->rowArray[r].cellCount = static_cast<int16_t>(cellsPerRow[r]);
    docLinkTableRows(g);
    for (int32_t r = 0; r < g->rows; ++r) {
      TABLEROWSTR& row = g->rowArray[r];
      row.minHeight = row.height = 360;
      row.top = static_cast<int16_t>(400 + 360 * r);
      row.left = 400;
      int32_t x = 400;
      for (int32_t c = 0; c < row.cellCount; ++c) {
        TABLECELLSTR& cell = row.firstCell[c];
        cell.width = static_cast<int16_t>(100 + r);
        cell.x = static_cast<int16_t>(x);
        cell.contentHeight = 360;
        cell.border = 1;
        x += cell.width;
      }
      g->width = std::max(g->width, x - 400);
    }
    t->x = t->y = 400;
    t->width = g->width;
    t->height = 360 * g->rows;
    t->page = 0;
    return t;
  }
  // The same table inline in the story's second paragraph, one element a
  // row.
  TABLEOBJSTR* InlineTable(const std::vector<int32_t>& cellsPerRow) {
    TABLEOBJSTR* t = FreeTable(cellsPerRow);
    PARAGRAPHSTR* p = s.l.Para(1);
    t->flags |= OF_INLINE;
    t->page = -1;
    t->holdingStore = s.l.s;
    t->holdingParagraph = p;
    // An inline table's rows stand in the text; its height stays the one
    // it was made with, 360 a row (as the Insert Table command makes it).
    p->flags |= PF_TABLE | PF_OBJECTS;
    EXPECT_EQ(txtBuildTableRowAnchors(d, t), 1);
    return t;
  }
  // Runs an operation with the trace of message boxes captured (boxes
  // answered with OK).
  template <typename F>
  int32_t Traced(F f) {
    gxScriptClear();
    gxScriptAdd("box * -> 1");
    gxTraceCapture(true);
    const int32_t r = f();
    trace = gxTraceLines();
    gxTraceCapture(false);
    gxScriptClear();
    return r;
  }
  bool Shown(const std::string& prefix) const {
    for (const std::string& l : trace)
      if (l.rfind(prefix, 0) == 0) return true;
    return false;
  }
  // A message box whose text holds the words.
  bool ShownText(const std::string& words) const {
    for (const std::string& l : trace)
      if (l.rfind("box ", 0) == 0 && l.find(words) != std::string::npos) return true;
    return false;
  }
  // The table laid out as a save lays it out (an inline table with the
  // text that holds it), its grid's invariants, then a write and read of
  // the object record: the read grid keeps them and writes the same bytes.
  void CheckSaved(TABLEOBJSTR* t, const std::string& step) {
    SCOPED_TRACE(step);
    if (t->flags & OF_INLINE) {
      ASSERT_TRUE(t->holdingStore);
      ASSERT_TRUE(txtFormatStoreFully(t->holdingStore, &s.v, 1));
    } else {
      ASSERT_EQ(txtRelayoutTable(d, t, -1), 1);
    }
    std::string why;
    ASSERT_EQ(txtCheckGridInvariants(t->grid, &why), 1) << why;
    GXFILE mem = gxOpen(nullptr, "wm");
    ASSERT_EQ(docWriteObject(d, t, mem), 1);
    const Bytes b = Contents(mem);
    gxClose(mem);
    GXFILE in = gxOpenMem(b.data(), static_cast<uint32_t>(b.size()));
    auto* back = static_cast<TABLEOBJSTR*>(docReadObject(d, in, u"/tmp/t.kvd"));
    gxClose(in);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(txtCheckGridInvariants(back->grid, &why), 1) << why;
    EXPECT_EQ(back->grid->rows, t->grid->rows);
    EXPECT_EQ(back->grid->cells, t->grid->cells);
    for (int32_t r = 0; r < t->grid->rows; ++r)
      EXPECT_EQ(back->grid->rowArray[r].cellCount, t->grid->rowArray[r].cellCount) << "row " << r;
    GXFILE again = gxOpen(nullptr, "wm");
    ASSERT_EQ(docWriteObject(d, back, again), 1);
    const Bytes b2 = Contents(again);
    size_t at = 0;
    while (at < b.size() && at < b2.size() && b[at] == b2[at]) ++at;
    EXPECT_TRUE(b2 == b) << "the bytes written again differ from byte " << at << " of " << b.size();
    gxClose(again);
    objFree(d, back);
  }
};

}  // namespace tablefixture
