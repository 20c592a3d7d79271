// The wizard frame over data-driven dialogs: one page shown at a time, its
// Back button watched, the wizard's procedure asked where each step leads.
#include "gxwin/wizard.h"

#include <string>
#include <vector>

#include "internal.h"

namespace {

// The pages being shown on this thread, innermost last (a page may run a
// wizard of its own).
struct Showing {
  const GXWIZARDPAGE* page;
  bool back;
};
thread_local std::vector<Showing*> t_showing;

LRESULT PageFrameProc(HWND dialog, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (t_showing.empty()) return 0;
  Showing* s = t_showing.back();
  const bool back = message == WM_COMMAND && static_cast<int32_t>(wParam & 0xFFFF) == GXWIZ_BACK_BUTTON;
  if (back) s->back = true;
  const LRESULT r = s->page->proc ? s->page->proc(dialog, message, wParam, lParam) : 0;
  // Back leaves the page at once, as Next does with the page's values.
  if (back) gxGenEndDialog(dialog, 1);
  return r;
}

int32_t IndexOf(const GXWIZARDPAGE* pages, int32_t count, uint32_t id) {
  for (int32_t i = 0; i < count; ++i)
    if (pages[i].id == id) return i;
  return -1;
}

}  // namespace

int32_t gxWizard(HINSTANCE module, uint32_t id, HWND owner, const GXWIZARDPAGE* pages, int32_t count,
                 GXWIZARDPROC proc) {
  if (!pages || count <= 0 || count > GXWIZ_MAX_PAGES) return -1;
  const std::string name = "wizard " + std::to_string(id);
  int32_t at = 0;
  for (int32_t showing = 0; showing < GXWIZ_MAX_SHOWINGS; ++showing) {
    const GXWIZARDPAGE& page = pages[at];
    int32_t n = 0;
    GXGENDIALOGSTR* items = gxLoadDialogData(module, page.id, &n);
    if (!items) {
      gxw::TraceLine(name + ": page " + std::to_string(page.id) + " cannot be shown");
      return -1;
    }
    Showing s{&page, false};
    t_showing.push_back(&s);
    if (page.proc) {
      page.proc(nullptr, GXWIZ_PREPARE, static_cast<WPARAM>(n), reinterpret_cast<LPARAM>(items));
      page.proc(nullptr, GXWIZ_SHOW, 0, reinterpret_cast<LPARAM>(items));
    }
    const int32_t confirmed = gxGenDialogBox(module, page.id, owner, PageFrameProc, items, n, 0);
    t_showing.pop_back();
    if (!confirmed) {
      gxFreeDialogData(items, n);
      gxw::TraceLine(name + " -> Cancel");
      return 0;
    }
    const bool back = s.back;
    // The page is asked before it is left; the items are still there.
    if (proc && !proc(nullptr, GXWIZ_MAYLEAVE, reinterpret_cast<WPARAM>(&page), back ? -1 : 1)) {
      gxFreeDialogData(items, n);
      continue;
    }
    GXWIZARDNAV nav{};
    if (back) {
      nav.page = pages[at > 0 ? at - 1 : at].id;
    } else if (at + 1 < count) {
      nav.page = pages[at + 1].id;
    } else {
      nav.page = page.id;
      nav.finish = 1;
    }
    if (proc) proc(nullptr, back ? GXWIZ_BACK : GXWIZ_NEXT, reinterpret_cast<WPARAM>(&page), reinterpret_cast<LPARAM>(&nav));
    gxFreeDialogData(items, n);
    if (nav.finish) {
      gxw::TraceLine(name + " -> Finish");
      return 1;
    }
    const int32_t next = IndexOf(pages, count, nav.page);
    if (next >= 0) at = next;
  }
  gxw::TraceLine(name + " -> Cancel (never finished)");
  return 0;
}
