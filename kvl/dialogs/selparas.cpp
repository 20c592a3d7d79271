// The paragraph formats of the selection (see selparas.h).
#include "dialogs/selparas.h"

#include <algorithm>

#include "doc/document.h"
#include "doc/fmttables.h"
#include "doc/tablegrid.h"
#include "doc/textstore.h"
#include "doc/view.h"
#include "text/charsel.h"
#include "text/textedit.h"
#include "text/tablegrid.h"

namespace {

// Nested tables deeper than this are not walked.
constexpr int32_t kMaxDepth = 64;

struct Walk {
  DOCUMENTSTR* document;
  const std::function<void(const PARAFMTSTR&)>& visit;
  int32_t count = 0;

  void Format(uint32_t n) {
    const auto& t = document->paraFormats;
    if (!t.entries || n >= static_cast<uint32_t>(t.count)) return;
    visit(t.entries[n]);
    ++count;
  }

  // Every paragraph of a store but the chain's closing one (unless it is
  // the only one).
  void Store(const TEXTSTORESTR* store) {
    if (!store) return;
    for (const PARAGRAPHSTR* p = store->first; p; p = p->next)
      if (p->next || p == store->first) Format(p->paraFormat);
  }

  void Cells(TABLEGRIDSTR* g, int32_t r0, int32_t c0, int32_t r1, int32_t c1, int32_t depth) {
    if (!g || !g->rowArray || g->rows <= 0 || depth > kMaxDepth) return;
    txtTableBeginAccess(g);
    txtForEachCell(g, r0, c0, r1, c1, [&](const TABLECELLSTR& cell) {
      switch (cell.flags & TCF_KIND) {
        case TCF_STORE: Store(static_cast<const TEXTSTORESTR*>(cell.content)); break;
        case TCF_GRID:
          if (auto* inner = static_cast<TABLEGRIDSTR*>(cell.content))
            Cells(inner, 0, 0, inner->rows - 1, 0x7FFF, depth + 1);
          break;
        default:
          if (cell.paraFormat >= 0) Format(static_cast<uint32_t>(cell.paraFormat));
          break;
      }
      return true;
    });
    txtTableEndAccess(g);
  }
};

}  // namespace

int32_t dlgForEachSelectedParaFormat(DOCUMENTSTR* d, VIEWSTR* view,
                                     const std::function<void(const PARAFMTSTR&)>& visit) {
  if (!d || !view || !visit) return 0;
  Walk walk{d, visit};
  if (view->selectionMode == SELMODE_CELLS) {
    walk.Cells(static_cast<TABLEGRIDSTR*>(view->cellGrid), view->cellRows, view->cellColumns, view->cellEndRow,
               view->cellEndColumn, 0);
    return walk.count;
  }
  TEXTPOSSTR first{}, end{};
  if (!dlgParagraphRange(view, &first, &end)) return 0;
  for (const PARAGRAPHSTR* p = first.paragraph; p; p = p->next) {
    if (p == end.paragraph && end.offset == 0 && p != first.paragraph) break;
    walk.Format(p->paraFormat);
    if (p == end.paragraph) break;
  }
  return walk.count;
}

int32_t dlgParagraphRange(VIEWSTR* view, TEXTPOSSTR* first, TEXTPOSSTR* end) {
  if (!view || !first || !end) return 0;
  *first = TEXTPOSSTR{};
  *end = TEXTPOSSTR{};
  TEXTPOSSTR a{}, b{};
  txtGetSelectionRange(view, &a, &b, 1);
  if (!a.paragraph) return 0;
  // The last paragraph taken in: the second end's, unless the selection
  // stops at the very start of a later paragraph. Without a second end in
  // the chain after the first, the first's paragraph alone.
  PARAGRAPHSTR* last = a.paragraph;
  for (PARAGRAPHSTR* p = a.paragraph; p; p = p->next) {
    if (p == b.paragraph) {
      last = p != a.paragraph && b.offset == 0 && p->previous ? p->previous : p;
      break;
    }
  }
  first->paragraph = a.paragraph;
  first->sequence = a.paragraph->sequence;
  if (PARAGRAPHSTR* after = last->next) {
    end->paragraph = after;
    end->sequence = after->sequence;
  } else {
    // The chain's last paragraph: the range runs to its end.
    end->paragraph = last;
    end->sequence = last->sequence;
    end->offset = last->length;
  }
  return 1;
}
