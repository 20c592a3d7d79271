// The print progress window. The window library draws nothing in this
// build, so the window is a record of what a print shows: its items are
// child windows holding their texts and the bar's range and position, and
// Cancel is the button's WM_COMMAND, as a test or a script posts it.
#include "printing/progress.h"
#include "printing/printmanager.h"

#include <algorithm>
#include <string>

#include "gxwin/dlgdraw.h"
#include "gxwin/gxres.h"
#include "gxwin/gxwin.h"
#include "printing/output.h"
#include "printing/printing.h"

namespace {

constexpr const char16_t* kWindowClass = u"KVPrintProgress";
constexpr const char16_t* kItemClass = u"KVPrintProgressItem";
// Window slots of an item: the bar's lower and upper bound and position.
enum { kLower = 0, kUpper = 1, kPosition = 2, kItemSlots = 3 };

HWND g_window = HWND();  // the progress window open now (one per process)

LRESULT ItemProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case PRN_PBM_SETRANGE32:
      gxSetWindowData(window, kLower, static_cast<intptr_t>(wParam));
      gxSetWindowData(window, kUpper, static_cast<intptr_t>(lParam));
      return 1;
    case PRN_PBM_SETPOS: {
      // The position stays inside the range, as a bar shows it.
      const intptr_t lower = gxGetWindowData(window, kLower), upper = gxGetWindowData(window, kUpper);
      const intptr_t old = gxGetWindowData(window, kPosition);
      gxSetWindowData(window, kPosition, std::clamp(static_cast<intptr_t>(wParam), lower, std::max(lower, upper)));
      return old;
    }
    case PRN_PBM_GETRANGE: return gxGetWindowData(window, wParam ? kLower : kUpper);
    case PRN_PBM_GETPOS: return gxGetWindowData(window, kPosition);
    default: return DefWindowProc(window, message, wParam, lParam);
  }
}

bool RegisterClasses() {
  if (!gxClassExists(kWindowClass)) {
    GXWNDCLASS c{0, prnProgressDialogProc, 0, nullptr, kWindowClass};
    if (!gxRegisterClass(&c)) return false;
  }
  if (!gxClassExists(kItemClass)) {
    GXWNDCLASS c{0, ItemProc, kItemSlots, nullptr, kItemClass};
    if (!gxRegisterClass(&c)) return false;
  }
  return true;
}

HWND Item(HWND window, int32_t id) {
  int32_t count = 0;
  const HWND* children = gxGetChildren(window, &count);
  for (int32_t i = 0; children && i < count; ++i)
    if (gxGetWindowId(children[i]) == id) return children[i];
  return HWND();
}

// A string of the designer's resources with its one %s replaced.
std::u16string Format(uint32_t id, const std::u16string& value) {
  char16_t format[256] = {0};
  gxLoadString(gxGetAppRes(), id, format, 256);
  std::u16string text(format);
  const size_t at = text.find(u"%s");
  if (at != std::u16string::npos) text.replace(at, 2, value);
  return text;
}

// The document's name as the window's title shows it: "&" doubled, so that
// it is shown once and makes no mnemonic.
std::u16string DocumentName(const PRINTJOBSTR* job) {
  std::u16string name(job->options.title, std::find(job->options.title, job->options.title + 260, u'\0'));
  if (name.empty()) name = u"[Untitled]";
  std::u16string doubled;
  for (char16_t c : name) {
    doubled += c;
    if (c == u'&') doubled += u'&';
  }
  return doubled;
}

}  // namespace

LRESULT prnProgressDialogProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      // Cancel: the next pump between labels stops the job.
      if (LOWORD(wParam) == PRN_PROGRESS_CANCEL && HIWORD(wParam) == PRN_PROGRESS_CLICKED) prnCancelPrinting();
      return 0;
    case WM_SIZE:
      // Minimising the window minimises the frame it stands over.
      if (wParam == 1) {
        const HWND owner(static_cast<uint32_t>(GetProp(window, u"KVPrintOwner")));
        if (owner && IsWindow(owner)) ShowWindow(owner, SW_MINIMIZE);
      }
      return 0;
    case 1289: {
      // The output's picture (control 14), from the window's property.
      const auto* n = reinterpret_cast<const GXDLGNOTIFYSTR*>(lParam);
      if (!n || n->control != PRN_PROGRESS_ICON) return 0;
      prnDrawOutputIcon(n->dc, &n->rect, GetProp(window, PRN_PROGRESS_ICON_PROP), gxGetStockBrush(9), 0);
      return 1;
    }
    case WM_DESTROY:
      RemoveProp(window, PRN_PROGRESS_ICON_PROP);
      RemoveProp(window, u"KVPrintOwner");
      if (g_window == window) g_window = HWND();
      return 0;
    default: return DefWindowProc(window, message, wParam, lParam);
  }
}

HWND prnOpenProgressWindow(PRINTJOBSTR* job, HWND owner) {
  if (!job || !RegisterClasses()) return HWND();
  prnCloseProgressWindow(job);
  const RECT frame{0, 0, 360, 160};
  HWND window = gxCreateWindow(kWindowClass, u"Print", WS_VISIBLE, &frame, HWND(), 2005, nullptr, nullptr);
  if (!window) return HWND();
  if (owner) SetProp(window, u"KVPrintOwner", static_cast<intptr_t>(owner.id));
  const struct {
    int32_t id;
    RECT at;
  } items[] = {{PRN_PROGRESS_TITLE, {10, 10, 350, 30}},  {PRN_PROGRESS_OUTPUT, {10, 34, 350, 54}},
               {PRN_PROGRESS_BAR, {10, 60, 350, 76}},    {PRN_PROGRESS_ICON, {10, 84, 74, 148}},
               {PRN_PROGRESS_CANCEL, {270, 120, 350, 146}}};
  for (const auto& it : items) {
    if (!gxCreateWindow(kItemClass, it.id == PRN_PROGRESS_CANCEL ? u"Cancel" : u"", WS_CHILD | WS_VISIBLE, &it.at,
                        window, it.id, nullptr, nullptr)) {
      DestroyWindow(window);
      return HWND();
    }
  }
  SetWindowText(Item(window, PRN_PROGRESS_TITLE), Format(2009, DocumentName(job)).c_str());
  job->progressWindow = window;
  prnShowOutputLine(job, 0);
  g_window = window;
  // Headless, the window is answered as the window library's dialogs are:
  // a scripted "cancel" is the user pressing Cancel as the window shows
  // (the click waits for the first pump, while the first label prints);
  // by default nobody presses it.
  if (!gxGenDialogBox(gxGetAppRes(), 2005, window, nullptr, nullptr, 0, 0))
    PostMessage(window, WM_COMMAND, (uint32_t{PRN_PROGRESS_CLICKED} << 16) | PRN_PROGRESS_CANCEL, 0);
  return window;
}

void prnCloseProgressWindow(PRINTJOBSTR* job) {
  if (!job || !job->progressWindow) return;
  if (IsWindow(job->progressWindow)) DestroyWindow(job->progressWindow);
  job->progressWindow = HWND();
}

void prnOutputLineText(PRINTJOBSTR* job, int32_t kind, GXCHAR* text, int32_t size) {
  if (!text || size <= 0) return;
  std::u16string line;
  if (kind == 1) {
    char16_t s[256] = {0};
    gxLoadString(gxGetAppRes(), 1318, s, 256);
    line = s;
  } else if (kind != 2 && job) {
    std::u16string name(job->outputName, std::find(job->outputName, job->outputName + 511, u'\0'));
    if (job->settings.printToFile && job->settings.outputFile[0])
      name = std::u16string(job->settings.outputFile, std::find(job->settings.outputFile, job->settings.outputFile + 260, u'\0'));
    if (!name.empty()) line = Format(2010, name);
  }
  const size_t n = std::min(line.size(), static_cast<size_t>(size - 1));
  std::copy_n(line.c_str(), n, text);
  text[n] = 0;
}

int32_t prnReportProgress(PRINTJOBSTR* job, const GXCHAR* text, int32_t position, int32_t maximum) {
  // A print-manager job reports to its job object instead.
  prnReportJobStatus(job, text, position, maximum);
  if (!job || !job->progressWindow || !IsWindow(job->progressWindow)) return 1;
  if (text) SetWindowText(Item(job->progressWindow, PRN_PROGRESS_OUTPUT), text);
  const HWND bar = Item(job->progressWindow, PRN_PROGRESS_BAR);
  SendMessage(bar, PRN_PBM_SETRANGE32, 0, std::max(0, maximum));
  SendMessage(bar, PRN_PBM_SETPOS, static_cast<WPARAM>(std::max(0, position)), 0);
  // Pending messages get through (Cancel among them); the bound keeps a
  // message that posts itself from stalling the job.
  for (int32_t n = 0; n < 1000 && gxCheckMessage(HWND()); ++n)
    if (!gxDispatch(HWND(), 3, 0, HWND())) break;
  return 1;
}

void prnSetProgressLine(PRINTJOBSTR* job, const GXCHAR* text) {
  if (!job || !job->progressWindow || !IsWindow(job->progressWindow)) return;
  SetWindowText(Item(job->progressWindow, PRN_PROGRESS_OUTPUT), text ? text : u"");
}

void prnShowOutputLine(PRINTJOBSTR* job, int32_t kind) {
  GXCHAR line[600] = {0};
  prnOutputLineText(job, kind, line, 600);
  prnSetProgressLine(job, line);
}

int32_t prnDesignProgress(int32_t part, int32_t parts, const PRNPROGRESSRANGE* range) {
  if (!range || parts <= 0) return 1;
  const int64_t position = range->from + int64_t{part} * (range->to - range->from) / parts;
  return prnReportProgress(range->job, range->text, static_cast<int32_t>(position), range->maximum);
}

int32_t prnProgressWindowState(HWND* window) {
  if (window) *window = g_window;
  return prnPrintCancelled(nullptr);
}
