// The zoom dialog: the view's zoom asked for in percent.
#include "windows/zoomdlg.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "designs/designs.h"
#include "doc/view.h"
#include "gxmemman/arith.h"
#include "windows/doccommands.h"
#include "windows/winerror.h"

namespace {

constexpr uint32_t kZoomDialog = 2012;
constexpr uint32_t kActualSizeText = 1415, kRangeError = 2072;
constexpr int32_t kMinPercent = 30, kMaxPercent = 400;
// "Actual Size" and the steps of the program's zoom table (the steps Zoom
// In and Zoom Out walk).
constexpr int32_t kSteps = static_cast<int32_t>(std::size(winZoomTable));
constexpr int32_t kChoices = 1 + kSteps;
// The zoom value of 100 percent.
constexpr uint32_t kActualZoom = 1200;

std::u16string Percent(int32_t p) {
  char b[16];
  std::snprintf(b, sizeof b, "%d%%", p);
  return std::u16string(b, b + std::char_traits<char>::length(b));
}

// The dialog's state while it runs: its items.
struct ZoomState {
  GXGENDIALOGSTR* items;
  int32_t count;
};

bool Acceptable(const GXGENDIALOGSTR& item) {
  if (item.value == 0) return true;
  const int32_t p = winZoomTextPercent(item.text);
  return p >= kMinPercent && p <= kMaxPercent;
}

}  // namespace

int32_t winZoomTextPercent(const char16_t* text) {
  if (!text) return 0;
  int32_t i = 0;
  while (text[i] == u' ' || text[i] == u'\t') ++i;
  bool negative = false;
  if (text[i] == u'-' || text[i] == u'+') negative = text[i++] == u'-';
  if (text[i] < u'0' || text[i] > u'9') return 0;
  int64_t n = 0;
  for (; text[i] >= u'0' && text[i] <= u'9'; ++i)
    if (n < 100000) n = n * 10 + (text[i] - u'0');  // far past the range: stays out of it
  return static_cast<int32_t>(negative ? -n : n);
}

int32_t winZoomChoiceCount() { return kChoices; }

std::u16string winZoomChoiceText(int32_t index) {
  if (index == 0) {
    char16_t actual[65] = {};
    gxLoadString(gxGetAppRes(), kActualSizeText, actual, 65);
    return actual;
  }
  if (index < 0 || index >= kChoices) return {};
  return Percent(winZoomTable[index - 1]);
}

LRESULT winZoomDialogCheck(HWND dialog, uint32_t message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_COMMAND) return 0;
  const uint32_t command = LOWORD(wParam);
  if (command == IDCANCEL) return 1;
  if (command != IDOK) return 0;
  const auto* state = reinterpret_cast<const ZoomState*>(lParam);
  if (!state || !state->items || state->count < 1) return 1;
  if (Acceptable(state->items[0])) return 1;
  winErrorBox(dialog, kRangeError);
  return 0;
}

int32_t winZoomDialog(LAYOUTSETSTR*, int32_t, VIEWSTR* view) {
  if (!view) return 0;
  // "Actual Size" and the steps, each its own text.
  std::u16string texts[kChoices];
  for (int32_t i = 0; i < kChoices; ++i) texts[i] = winZoomChoiceText(i);
  const char16_t* entries[kChoices];
  for (int32_t i = 0; i < kChoices; ++i) entries[i] = texts[i].c_str();
  int32_t count = 0;
  GXGENDIALOGSTR* items = gxLoadDialogData(gxGetAppRes(), kZoomDialog, &count);
  if (!items) return 0;
  if (count < 1 || !items[0].text || items[0].textSize < 2) {
    gxFreeDialogData(items, count);
    return 0;
  }
  // The template declares its list with one entry more than it shows;
  // the choices take the place of its entries.
  GXGENDIALOGSTR& list = items[0];
  const char16_t* const* declared = list.entries;
  const int32_t declaredCount = list.entryCount;
  list.entries = entries;
  list.entryCount = std::clamp(declaredCount - 1, 0, kChoices);
  list.value = -1;
  // The zoom in force, as a fixed or fitted percentage.
  if (view->zoomMode <= 2 && view->zoom > 0) {
    const std::u16string now = Percent(static_cast<int32_t>(gxUMulDiv(kActualZoom, 100, view->zoom)));
    const size_t n = std::min(now.size(), static_cast<size_t>(list.textSize - 1));
    std::char_traits<char16_t>::copy(list.text, now.data(), n);
    list.text[n] = 0;
  }
  ZoomState state{items, count};
  const intptr_t stateWord = reinterpret_cast<intptr_t>(&state);
  int32_t percent = 0;
  // A refused OK keeps the dialog open: the check procedure refuses the
  // OK pressed in the dialog, and an OK that closed it with a value the
  // check refuses opens it again with what the user typed, until it is
  // accepted or cancelled. When the window library would answer the
  // dialog on its own (nobody is there to correct the value), the refused
  // OK ends it, as cancelled.
  for (;;) {
    const bool answeredByDefault = gxDialogAnsweredByDefault(kZoomDialog) != 0;
    if (!gxGenDialogBox(gxGetAppRes(), kZoomDialog, view->window, winZoomDialogCheck, items, count, stateWord)) break;
    if (!winZoomDialogCheck(view->window, WM_COMMAND, IDOK, stateWord)) {
      if (answeredByDefault) break;
      continue;
    }
    percent = list.value == 0 ? 100 : winZoomTextPercent(list.text);
    break;
  }
  // The entries were ours: the items get the template's back.
  list.entries = declared;
  list.entryCount = declaredCount;
  gxFreeDialogData(items, count);
  if (percent <= 0) return 0;
  mfSetZoomPercent(view, static_cast<int32_t>(gxUMulDiv(kActualZoom, 100, static_cast<uint32_t>(percent))));
  return 1;
}
