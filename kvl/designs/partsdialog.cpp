// The design parts dialog (partsdialog.h): the fields of the current
// design's adaptive design listed by display name, those shown selected;
// on OK the selection goes back into the row's field entries.
#include "designs/partsdialog.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "designs/designparts.h"
#include "designs/designs.h"
#include "designs/generate.h"
#include "doc/designfile.h"
#include "doc/designrows.h"
#include "gxmemman/pool.h"
#include "gxwin/dlgres.h"
#include "gxwin/dlgwindow.h"
#include "kvos/trace.h"

namespace {

constexpr int32_t kMaxListed = 63;  // fields the list's selection mask holds

// The row's entry of field f (0-based), made when `document` is given.
MFFIELDSTR* Entry(DOCUMENTSTR* document, const MFDESIGNSTR* design, LABELDESIGNSTR* row, int32_t f) {
  if (!design || !design->fields || f < 0 || f >= design->fieldCount || !row) return nullptr;
  return mfFindFieldEntry(document, &design->fields[f], row, nullptr);
}

}  // namespace

int32_t mfDesignPartsCaret(const int32_t* order, int32_t listed, int32_t fieldCount, int32_t caretField) {
  if (!order || caretField < 1 || caretField > fieldCount) return -1;
  for (int32_t p = 0; p < listed; ++p)
    if (order[p] == caretField - 1) return p;
  return -1;
}

LRESULT mfDesignPartsProc(HWND dialog, uint32_t message, WPARAM, LPARAM lParam) {
  if (message != WM_INITDIALOG) return 0;
  const auto* run = reinterpret_cast<const MFPARTSDIALOGSTR*>(lParam);
  if (run && run->caret >= 0)
    gxSendGenDlgItemMessage(dialog, MF_PARTS_LIST_CONTROL, GX_DLM_SETCARET, static_cast<WPARAM>(run->caret), 0);
  return 1;
}

int32_t* mfDesignPartsDialog(HWND owner, const MFDESIGNSTR* design, BLOCKSTR*, DOCUMENTSTR* document,
                             LABELDESIGNSTR* row, uint32_t mask, int32_t missingIsSet, int32_t caretField,
                             int32_t* count) {
  if (count) *count = 0;
  if (!design || !row) return nullptr;
  const int32_t fields = design->fields ? std::max(design->fieldCount, 0) : 0;
  // The fields by display name: each goes before the first listed name
  // that is not smaller.
  auto shown = [&](int32_t f) {
    const MFDESIGNFIELDSTR& d = design->fields[f];
    return std::u16string_view(d.secondName && d.secondName[0] ? d.secondName : d.name ? d.name : u"");
  };
  std::vector<int32_t> order;
  for (int32_t f = 0; f < fields; ++f) {
    auto at = std::find_if(order.begin(), order.end(), [&](int32_t g) { return !(shown(g) < shown(f)); });
    order.insert(at, f);
  }
  std::vector<const char16_t*> names;
  for (int32_t f : order) names.push_back(shown(f).data());
  int32_t itemCount = 0;
  GXGENDIALOGSTR* items = gxLoadDialogData(gxGetAppRes(), MF_DESIGN_PARTS_DIALOG, &itemCount);
  if (!items || itemCount < 1 || items[0].kind != GXDLG_KIND_LIST) {
    kvos::Trace("designs: the design parts dialog's data cannot be loaded");
    gxFreeDialogData(items, itemCount);
    return nullptr;
  }
  const int32_t listed = std::min<int32_t>(static_cast<int32_t>(order.size()), kMaxListed);
  int64_t selected = 0;
  for (int32_t p = 0; p < listed; ++p) {
    const MFFIELDSTR* e = Entry(nullptr, design, row, order[static_cast<size_t>(p)]);
    if (e ? (e->flags & mask) != 0 : missingIsSet != 0) selected |= int64_t{1} << p;
  }
  items[0].entries = names.data();
  items[0].entryCount = listed;
  items[0].value = selected;
  // The list's caret stands on the view's current part.
  MFPARTSDIALOGSTR run{mfDesignPartsCaret(order.data(), listed, fields, caretField)};
  gxSetDialogInitHandler(items, itemCount, 1);
  const int32_t ok = gxGenDialogBox(gxGetAppRes(), MF_DESIGN_PARTS_DIALOG, owner, mfDesignPartsProc, items,
                                    itemCount, reinterpret_cast<intptr_t>(&run));
  selected = items[0].value;
  items[0].entries = nullptr;
  gxFreeDialogData(items, itemCount);
  if (!ok) return nullptr;
  auto* out = static_cast<int32_t*>(vmAlloc(static_cast<uint32_t>(sizeof(int32_t) * (listed + 1)), 1));
  if (!out) return nullptr;
  int32_t n = 0;
  for (int32_t p = 0; p < listed; ++p) {
    const int32_t f = order[static_cast<size_t>(p)];
    MFFIELDSTR* e = Entry(nullptr, design, row, f);
    if ((selected >> p) & 1) {
      out[n++] = p;
      if (!e && !missingIsSet) e = Entry(document, design, row, f);
      if (e) e->flags |= mask;
    } else {
      if (!e && missingIsSet) e = Entry(document, design, row, f);  // a new entry starts shown
      if (e) e->flags &= ~mask;
    }
  }
  if (count) *count = n;
  return out;
}

